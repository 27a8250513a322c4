// The report file and the XML form of the model and its report types.
#include "reportmodel.h"
#include "reportstream.h"

#include "xmlstream.h"

#include <sstream>

using namespace NReportStream;

namespace
{
// Four 32-bit words, 16 bytes, go before the body: the tag, the body's length and two zeros. The
// kind sits in the upper half of the first word and eChunkTag in the lower; ReadReportFile takes
// them apart with >> 16 and & 0xFFFF.
void WriteChunk(std::ostream& os, std::uint32_t ulKind, std::string const& sBody)
{
    WriteU32(os, CReportModel::eChunkTag | (ulKind << 16));
    WriteU32(os, static_cast<std::uint32_t>(sBody.size()));
    WriteU32(os, 0);
    WriteU32(os, 0);
    os.write(sBody.data(), static_cast<std::streamsize>(sBody.size()));
}

// The fewest bytes an item entry takes: key, kind and the common fields.
constexpr std::uint64_t kMinItemBytes = 7 + 4 + CReportDataItemBase::eMinBaseBytes;
} // namespace

void CReportTypeData::WriteBinary(std::ostream& os) const
{
    WriteStamp(os, m_uwCode, m_uwVersion);
    WriteText(os, m_sName);
    WriteText(os, m_sCaption);
    WriteU32(os, static_cast<std::uint32_t>(m_lstItems.size()));
    for (SItemEntry const& e : m_lstItems)
    {
        WriteText(os, e.m_sKey);
        e.m_pItem->WriteKind(os);
        e.m_pItem->WriteBinary(os);
    }
}

bool CReportTypeData::ReadBinary(std::istream& is)
{
    std::uint32_t ulCount = 0;
    if (!ReadStamp(is, m_uwReadVersion) || !ReadText(is, m_sName) || !ReadText(is, m_sCaption) ||
        !ReadU32(is, ulCount))
        return false;
    // Refuses a count that the remaining bytes cannot hold before any item is read; failbit shows
    // the failure to callers that look only at the stream.
    if (!CanHold(is, ulCount, kMinItemBytes))
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    // m_pHeader points at an item of the list, so it is dropped before the items are destroyed.
    m_pHeader = nullptr;
    m_lstItems.clear();
    bool bOk = true;
    BeginUpdate();
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    {
        CStr sKey;
        if (!ReadText(is, sKey))
        {
            // Leaves by break and not by return, so that EndUpdate still matches BeginUpdate; the
            // items read before the failure stay in the list.
            bOk = false;
            break;
        }
        std::unique_ptr<CReportDataItemBase> pItem = ReadReportItem(is);
        if (!pItem)
        {
            bOk = false;
            break;
        }
        // The first header item counts. The pointer stays valid after the push below, because only
        // the item's owner changes and not its address.
        if (!m_pHeader && pItem->GetKind() == CReportDataItemBase::eHeader)
            m_pHeader = pItem.get();
        m_lstItems.push_back({sKey, std::move(pItem)});
    }
    EndUpdate();
    return bOk;
}

void CReportTypeData::WriteXml(CXmlStream& xml) const
{
    xml.Open("reporttype");
    xml.Attribute("name", m_sCaption);
    for (SItemEntry const& e : m_lstItems)
        e.m_pItem->WriteXml(xml);
    xml.Close();
}

bool CReportModel::WriteReportFile(std::ostream& os) const
{
    WriteU32(os, eMagic);
    for (CDataSetColumnMap::SEntry const& e : m_mapColumns.Entries())
    {
        // Written to a string first, because the chunk header needs the body's length before the
        // body. Columns precede report types, as a type is bound to the column map while its chunk
        // is read.
        std::ostringstream body;
        e.m_pColumn->Write(body);
        WriteChunk(os, eChunkColumn, body.str());
    }
    for (STypeEntry const& e : m_lstReportTypes)
    {
        std::ostringstream body;
        e.m_pType->WriteBinary(body);
        if (!body)
            return false;
        WriteChunk(os, eChunkReportType, body.str());
    }
    std::ostringstream title;
    WriteText(title, m_sTitle);
    WriteChunk(os, eChunkTitle, title.str());
    return os.good();
}

bool CReportModel::ReadColumnChunk(std::istream& is)
{
    auto pColumn = std::make_unique<CDataSetColumn>(m_mapColumns.GetFreeId());
    if (!pColumn->Read(is))
        return false;
    if (CDataSetColumn* const pExisting = m_mapColumns.FindColumn(pColumn->GetId()))
    {
        // The existing column takes the body; the new one is dropped.
        *pExisting = *pColumn;
        return true;
    }
    // Taken before the move: the order in which a call's arguments are evaluated is not fixed, so
    // pColumn could already be empty.
    int const nId = pColumn->GetId();
    m_mapColumns.Add(nId, std::move(pColumn));
    return true;
}

bool CReportModel::ReadReportFile(std::istream& is)
{
    std::uint32_t ulMagic = 0;
    if (!ReadU32(is, ulMagic) || ulMagic != eMagic)
        return false;
    // Cleared only once the magic has matched, so a stream of another kind leaves the model as it
    // was.
    m_lstReportTypes.clear();
    m_mapColumns.Clear();
    for (;;)
    {
        std::int64_t const iLeft = BytesLeft(is);
        // Only a header with something after it starts another chunk.
        if (!is.good() || (iLeft >= 0 && iLeft <= eChunkHeaderBytes))
            break;
        std::uint32_t ulTag = 0;
        std::uint32_t ulLength = 0;
        std::uint32_t ulZero = 0;
        // A negative iLeft gives no count to test above, so there the end shows only as a header
        // that cannot be read, and is a normal end. With a known count the same failure is an
        // error.
        if (!ReadU32(is, ulTag) || !ReadU32(is, ulLength) || !ReadU32(is, ulZero) ||
            !ReadU32(is, ulZero))
            return iLeft < 0 && is.eof();
        if ((ulTag & 0xFFFF) != eChunkTag)
            return false;
        switch (ulTag >> 16)
        {
        // The kinds known here do not use ulLength: the next header is read from where the body's
        // reader stopped, so that reader must take exactly the bytes its writer put in.
        case eChunkColumn:
            if (!ReadColumnChunk(is))
                return false;
            break;
        case eChunkReportType:
        {
            auto pType = std::make_unique<CReportTypeData>();
            if (!pType->ReadBinary(is))
                return false;
            pType->BindToColumns(&m_mapColumns);
            AppendType(std::move(pType));
            break;
        }
        case eChunkTitle:
            if (!ReadText(is, m_sTitle))
                return false;
            break;
        default:
            // A chunk of a kind this program does not write is skipped by its length.
            if (!CanHold(is, ulLength, 1))
                return false;
            is.seekg(ulLength, std::ios::cur);
            break;
        }
    }
    return true;
}

void CReportModel::WriteXml(CXmlStream& xml) const
{
    xml.Open("reportmodel");
    xml.Element("title", m_sTitle);
    for (STypeEntry const& e : m_lstReportTypes)
        e.m_pType->WriteXml(xml);
    xml.Close();
}
