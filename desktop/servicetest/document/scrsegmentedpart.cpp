#include "scrsegmentedpart.h"

#include "parametertable.h"

#include "datacontainer.h"
#include "seqsegment.h"
#include "storedform.h"
#include "subsetfile.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <string>

CScrSegmentedPart::CScrSegmentedPart(std::uint32_t iFamily, CCoordSubset* pDocument)
    : CCoordSubset(pDocument), m_iFamily(iFamily)
{
}

CScrSegmentedPart::CScrSegmentedPart(std::uint32_t iFamily, CFileManager* pHub,
                                     CFileSpec const& path, int iMode)
    : CCoordSubset(pHub, path, iMode, 1), m_iFamily(iFamily)
{
}

void CScrSegmentedPart::Load()
{
    Clear();
    // The record came in while binding; the content follows from its segment.
    if (ConnectAndLoadIfStored(*this) && GetStoredVersion() >= 2)
        if (CSubsetFile* pRoot = GetRootFile(); !pRoot || !ReadContent(*pRoot))
            Clear();
}

std::uint32_t CScrSegmentedPart::GetSize()
{
    return static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) + 3;
}

std::int16_t CScrSegmentedPart::ReadBody(std::istream& is)
{
    std::uint8_t const ubVersion = GetStoredVersion();
    if (ubVersion >= 3)
        m_sTitle.Read(is);
    else
        m_sTitle.ReadAscii(is, eTitleBytesV2);
    if (!is)
        return 0;
    if (ubVersion == 1)
    {
        m_uwSegment = 0;
        return Content().Read(is) != 0 && is ? 1 : 0;
    }
    return NStored::ReadU16(is, m_uwSegment) ? 1 : 0;
}

std::int16_t CScrSegmentedPart::WriteBody(std::ostream& os)
{
    m_sTitle.Write(os);
    NStored::WriteU16(os, m_uwSegment);
    return os ? 1 : 0;
}

bool CScrSegmentedPart::ReadContent(CSubsetFile& file)
{
    if (m_uwSegment == 0)
        return false;
    std::shared_ptr<CReadSegment> pReader =
        file.OpenReader(GetRoot(), static_cast<std::int16_t>(m_uwSegment), false);
    if (!pReader || !pReader->IsOk())
        return false;
    // Whole, so that the readers can weigh their counts against the bytes there are.
    std::string sBytes(pReader->GetDataLength(), '\0');
    std::uint32_t ulGot = 0;
    if (!sBytes.empty() &&
        (!pReader->Read(sBytes.data(), static_cast<std::uint32_t>(sBytes.size()), &ulGot).IsOk() ||
         ulGot != sBytes.size()))
        return false;
    std::istringstream is(sBytes);
    return Content().Read(is) != 0;
}

std::uint16_t CScrSegmentedPart::WriteContent(CSubsetFile& file)
{
    std::shared_ptr<CWriteSegment> pWriter = file.OpenWriter(GetRoot(), eSegmentBase);
    if (!pWriter || !pWriter->IsOk())
        return 0;
    auto const uwId = static_cast<std::uint16_t>(pWriter->GetId());
    bool fOk = false;
    {
        CSeqSegmentStreambuff buffer(pWriter, ContentSizeHint());
        std::ostream os(&buffer);
        fOk = Content().Write(os) != 0 && os.flush();
    }
    fOk = fOk && pWriter->IsOk();
    pWriter.reset();
    if (fOk)
        return uwId;
    file.DeleteSegment(static_cast<std::int16_t>(uwId));
    return 0;
}

std::int16_t CScrSegmentedPart::Reload(CSubsetFile* pFile)
{
    if (!m_fLoaded || !pFile)
        return 0;
    std::uint16_t const uwOwn = m_uwSegment;
    bool fOk = pFile->ReadSubset(this, true) != 0;
    if (fOk && GetStoredVersion() >= 2)
        fOk = ReadContent(*pFile);
    // Read from another file, the part still keeps its content in its own file's segment.
    if (pFile != GetRootFile())
        m_uwSegment = uwOwn;
    if (!fOk)
        Clear();
    return fOk ? 1 : 0;
}

std::int16_t CScrSegmentedPart::WriteSegment(CSubsetFile* pFile)
{
    if (!m_fLoaded || !pFile)
        return 0;
    bool const fOwn = pFile == GetRootFile();
    std::uint16_t const uwOld = m_uwSegment;
    std::uint16_t const uwNew = WriteContent(*pFile);
    if (uwNew == 0)
        return 0;
    m_uwSegment = uwNew;
    bool const fOk = CCoordSubset::WriteSegment(pFile) != 0;
    if (!fOk)
        pFile->DeleteSegment(static_cast<std::int16_t>(uwNew));
    else if (fOwn && uwOld != 0 && uwOld != uwNew)
        pFile->DeleteSegment(static_cast<std::int16_t>(uwOld));
    if (!fOk || !fOwn)
        m_uwSegment = uwOld;
    if (fOk && IsStandAlone())
    {
        CFileManager* pManager = GetFileManager();
        pFile->SetAttribute(0, pManager ? pManager->GetApplicationName(GetSubsetId()) : CStr());
        pFile->SetAttribute(2, CStr(KindText()));
        pFile->SetAttribute(4, m_sTitle);
    }
    pFile->Commit();
    return fOk ? 1 : 0;
}

int CScrSegmentedPart::Save(CFileSpec const& path)
{
    CSubsetFile* pBefore = GetRootFile();
    int const iSaved = CCoordSubset::Save(path);
    // Saved as another file that the part now keeps: its segment id is that file's.
    if (iSaved != 0 && GetRootFile() != pBefore)
        Reload(GetRootFile());
    return iSaved;
}

int CScrSegmentedPart::LoadFrom(CFileSpec const& path, int iMode)
{
    // The record's snapshot holds only the title and the segment id: the content takes its own.
    PushUndo();
    Content().PushUndo();
    int const iLoaded = CCoordSubset::LoadFrom(path, iMode);
    if (iLoaded == 0)
    {
        Content().RestoreUndo();
        RestoreUndo();
    }
    Content().PopUndo();
    PopUndo();
    return iLoaded;
}

CReportDataItemBase* CScrSegmentedPart::AddTitleTable(unsigned int uiTableTitle,
                                                      unsigned int uiTitleRow, CReportModel& model,
                                                      CReportTypeData* pReportType,
                                                      CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(pReportType, &pLast, CStr(uiTableTitle), 75, 775, model);
    table.AddRowById(uiTitleRow, m_sTitle);
    return table.GetTable();
}
