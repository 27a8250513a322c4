#include "scrcollecteddata.h"

#include "msgbox.h"
#include "parametertable.h"
#include "storedform.h"
#include "subsetfile.h"

#include <algorithm>
#include <cstring>

namespace
{
std::uint32_t PointSize(std::uint16_t uiValues)
{
    return 4u * (uiValues + 1u);
}

bool ReadU16Array(std::istream& is, std::uint16_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!NStored::ReadU16(is, p[i]))
            return false;
    return true;
}
} // namespace

// ---- data block ----

CScrCollDataBlock::CScrCollDataBlock(std::uint16_t uiId, std::uint16_t nPoints,
                                     CCoordSubset* pOwner)
    : CCoordSubset(pOwner), m_uiId(uiId)
{
    if (nPoints != 0)
        ConnectAndLoadIfStored(*this);
    else
        Connect();
}

CScrCollDataBlock::~CScrCollDataBlock() = default;

void CScrCollDataBlock::Clear()
{
    m_pBuffer.reset();
    m_uiUsed = m_uiCapacity = m_uiValues = m_nPoints = 0;
    m_fDirty = false;
}

std::int16_t CScrCollDataBlock::ReadBody(std::istream& is)
{
    std::uint16_t nPoints = 0, uiValues = 0;
    if (!NStored::ReadU16(is, nPoints) || !NStored::ReadU16(is, uiValues))
        return 0;
    std::uint32_t const ulBytes = nPoints * PointSize(uiValues);
    if (uiValues > eMaxValues || ulBytes > eMaxBytes || !NStored::CanHold(is, ulBytes, 1))
        return 0;
    std::unique_ptr<char[]> p(ulBytes ? new char[ulBytes] : nullptr);
    for (std::uint32_t ul = 0; ul < ulBytes; ul += ePiece)
        if (!is.read(p.get() + ul, std::min<std::uint32_t>(ePiece, ulBytes - ul)))
            return 0;
    m_pBuffer = std::move(p);
    m_nPoints = nPoints;
    m_uiValues = uiValues;
    m_uiUsed = m_uiCapacity = static_cast<std::uint16_t>(ulBytes);
    m_fDirty = false;
    return 1;
}

std::int16_t CScrCollDataBlock::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_nPoints);
    NStored::WriteU16(os, m_uiValues);
    for (std::uint32_t ul = 0; ul < m_uiUsed; ul += ePiece)
        os.write(m_pBuffer.get() + ul, std::min<std::uint32_t>(ePiece, m_uiUsed - ul));
    return os.good() ? 1 : 0;
}

int CScrCollDataBlock::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    int const iBase = CCoordSubset::OnRequest(key, request);
    if (iBase != CBaseRequest::eNotConcerned ||
        request.m_lKind != CollectedDataBase::eKindSegmentWritten || m_Key.IsEmpty() ||
        key != m_Key)
        return iBase;
    return CScrCollectedData::KeepsBlocksInFile(GetOpenMode()) ? CBaseRequest::eRefuse
                                                               : CBaseRequest::eAccept;
}

void CScrCollDataBlock::OnNotify(SSubsetKey const& key, CBaseRequest& notification)
{
    if (notification.m_lKind != CollectedDataBase::eKindSegmentWritten || m_Key.IsEmpty() ||
        key != m_Key)
        return;
    int const iMode = GetOpenMode();
    if (iMode == eModeEdit || iMode == CollectedDataBase::eModeReread)
        Reload(GetRootFile());
}

std::int16_t CScrCollDataBlock::WriteSegment(CSubsetFile* pFile)
{
    if (!pFile)
        return 0;
    CSegmentClaim claim(*this, *pFile);
    if (claim.GetKey().IsEmpty())
        return 0;
    claim.Ask(); // the run is the one writer of its blocks
    std::int16_t const iWritten = CCoordSubset::WriteSegment(pFile);
    if (iWritten != 0 && claim.IsOwnKey())
        m_fDirty = false;
    return iWritten;
}

bool CScrCollDataBlock::AppendPoint(CScrRecPoint const& point, std::uint16_t uiValues)
{
    std::uint32_t const s = PointSize(uiValues);
    if (uiValues > eMaxValues || (m_nPoints != 0 && uiValues != m_uiValues))
        return false;
    m_uiValues = uiValues;
    if (m_uiCapacity < m_uiUsed + s)
    {
        if (m_uiCapacity > eFullBytes)
            return false;
        std::unique_ptr<char[]> p(new char[m_uiCapacity + eGrowth]);
        if (m_uiUsed)
            std::memcpy(p.get(), m_pBuffer.get(), m_uiUsed);
        m_pBuffer = std::move(p);
        m_uiCapacity = static_cast<std::uint16_t>(m_uiCapacity + eGrowth);
    }
    CScrRecPoint target(m_pBuffer.get() + m_uiUsed);
    target.SetTime(point.GetTime());
    for (std::uint16_t i = 0; i < uiValues; ++i)
        target.Set(i, point.Get(i));
    ++m_nPoints;
    m_uiUsed = static_cast<std::uint16_t>(m_uiUsed + s);
    m_fDirty = true;
    return true;
}

CScrRecPoint CScrCollDataBlock::GetPoint(std::uint16_t i) const
{
    if (i >= m_nPoints)
        return CScrRecPoint();
    return CScrRecPoint(m_pBuffer.get() + i * PointSize(m_uiValues));
}

// ---- table ----

CScrCollTableData::~CScrCollTableData() = default;

void CScrCollTableData::Clear()
{
    m_vBlocks.clear();
    m_pLoaded.reset();
    m_nPoints = 0;
    m_uiValues = 0;
    m_uiLoaded = 0;
}

std::int16_t CScrCollTableData::ReadBody(std::istream& is)
{
    std::uint16_t nBlocks = 0;
    if (!NStored::ReadU16(is, nBlocks) || nBlocks > eMaxBlocks || !NStored::CanHold(is, nBlocks, 4))
        return 0;
    std::vector<SBlock> v(nBlocks);
    std::uint64_t ullPoints = 0;
    for (SBlock& b : v)
    {
        if (!NStored::ReadU16(is, b.m_uiId) || !NStored::ReadU16(is, b.m_nPoints) ||
            b.m_uiId < CScrCollDataBlock::eFirstId || b.m_uiId >= CScrCollDataBlock::eEndId)
            return 0;
        ullPoints += b.m_nPoints;
    }
    std::uint32_t nPoints = 0;
    std::uint16_t uiValues = 0;
    if (!NStored::ReadU32(is, nPoints) || !NStored::ReadU16(is, uiValues) ||
        uiValues > CScrCollDataBlock::eMaxValues || nPoints != ullPoints)
        return 0;
    for (SBlock const& b : v)
        if (b.m_nPoints * PointSize(uiValues) > CScrCollDataBlock::eMaxBytes)
            return 0;
    m_pLoaded.reset();
    m_uiLoaded = 0;
    m_vBlocks = std::move(v);
    m_nPoints = nPoints;
    m_uiValues = uiValues;
    return 1;
}

std::int16_t CScrCollTableData::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_vBlocks.size()));
    for (SBlock const& b : m_vBlocks)
    {
        NStored::WriteU16(os, b.m_uiId);
        NStored::WriteU16(os, b.m_nPoints);
    }
    NStored::WriteU32(os, m_nPoints);
    NStored::WriteU16(os, m_uiValues);
    return os.good() ? 1 : 0;
}

void CScrCollTableData::Load(std::uint16_t i)
{
    if (m_pLoaded && m_pLoaded->IsDirty() && m_pOwner)
        m_pOwner->SaveBeforeSwitch();
    m_pLoaded.reset();
    m_pLoaded =
        std::make_unique<CScrCollDataBlock>(m_vBlocks[i].m_uiId, m_vBlocks[i].m_nPoints, m_pOwner);
    m_uiLoaded = i;
}

bool CScrCollTableData::AppendPoint(CScrRecPoint const& point, std::uint16_t uiValues)
{
    if (uiValues > CScrCollDataBlock::eMaxValues || (m_nPoints != 0 && uiValues != m_uiValues))
        return false;
    std::uint32_t const s = PointSize(uiValues);
    if (m_vBlocks.empty() || s * m_vBlocks.back().m_nPoints > CScrCollDataBlock::eFullBytes)
    {
        std::uint16_t const uiId =
            m_pOwner ? m_pOwner->NextBlockId()
                     : static_cast<std::uint16_t>(m_vBlocks.empty() ? CScrCollDataBlock::eFirstId
                                                                    : m_vBlocks.back().m_uiId + 1);
        if (uiId >= CScrCollDataBlock::eEndId)
        {
            if (m_pOwner)
                m_pOwner->OnPointDropped(0);
            return false;
        }
        m_vBlocks.push_back(SBlock{uiId, 0});
    }
    m_uiValues = uiValues;
    std::uint16_t const uiLast = static_cast<std::uint16_t>(m_vBlocks.size() - 1);
    if (!m_pLoaded || m_uiLoaded != uiLast)
        Load(uiLast);
    if (!m_pLoaded->AppendPoint(point, uiValues))
        return false;
    ++m_vBlocks.back().m_nPoints;
    ++m_nPoints;
    return true;
}

CScrRecPoint CScrCollTableData::GetRecord(std::uint32_t i)
{
    if (i >= m_nPoints)
        return CScrRecPoint();
    for (std::uint16_t b = 0; b < m_vBlocks.size(); ++b)
    {
        if (i < m_vBlocks[b].m_nPoints)
        {
            if (!m_pLoaded || m_uiLoaded != b)
                Load(b);
            return m_pLoaded->GetPoint(static_cast<std::uint16_t>(i));
        }
        i -= m_vBlocks[b].m_nPoints;
    }
    return CScrRecPoint();
}

std::uint32_t CScrCollTableData::FindRecordAtOrAfter(std::uint32_t ulTimeMs)
{
    for (std::uint32_t i = 0; i < m_nPoints; ++i)
    {
        CScrRecPoint const p = GetRecord(i);
        if (p.IsValid() && p.GetTime().m_ulMs >= ulTimeMs)
            return i;
    }
    return m_nPoints;
}

void CScrCollTableData::AddNotify(CScrCollTableDataNotify* p)
{
    if (m_nNotify < eMaxObservers)
        m_apNotify[m_nNotify++] = p;
}

void CScrCollTableData::RemoveNotify(CScrCollTableDataNotify* p)
{
    for (std::uint16_t i = 0; i < m_nNotify; ++i)
        if (m_apNotify[i] == p)
        {
            m_apNotify[i] = m_apNotify[--m_nNotify];
            m_apNotify[m_nNotify] = nullptr;
            return;
        }
}

void CScrCollTableData::TellObservers()
{
    for (std::uint16_t i = 0; i < m_nNotify; ++i)
        m_apNotify[i]->OnTableChanged();
}

// ---- collected data ----

CScrCollectedData::CScrCollectedData(CCoordSubset* pOwner) : CollectedDataBase(pOwner, eSegment)
{
    for (auto& p : m_apTables)
        p = std::make_unique<CScrCollTableData>(this);
    if (CSubsetFile* const pRoot = GetRootFile())
        OnLoad(*pRoot);
    ConnectAndLoadIfStored(*this);
}

void CScrCollectedData::OnLoad(CSubsetFile& rootFile)
{
    // The data blocks are records of their own, not sequential segments.
    rootFile.SetRecordIdLimit(CScrCollDataBlock::eEndId);
    CollectedDataBase::OnLoad(rootFile);
}

CScrCollectedData::~CScrCollectedData()
{
    for (auto& p : m_apTables)
        p.reset(); // their blocks are children of this part
}

bool CScrCollectedData::KeepsBlocksInFile(int iMode)
{
    return iMode == eModeEdit || iMode == eModeRun || iMode == eModeReread || iMode == eModeEditOwn;
}

void CScrCollectedData::Clear()
{
    for (auto& p : m_apTables)
        if (p)
            p->Clear();
    m_auiValues.fill(0);
    m_auiBlock.fill(0);
    m_auiTaken.fill(0);
    m_sInstrument.Clear();
    SDateTime none;
    none.Clear();
    SetStartTime(none);
    SetEndTime(none);
    m_Markers.clear();
    m_fDropNoted = false;
}

std::uint32_t CScrCollectedData::GetSize()
{
    std::uint32_t ul = 769 + static_cast<std::uint32_t>(m_sInstrument.GetStoredSize()) + 40 +
                       6 * static_cast<std::uint32_t>(m_Markers.size());
    for (auto& p : m_apTables)
        ul += p->GetSize();
    return ul;
}

std::int16_t CScrCollectedData::ReadBody(std::istream& is)
{
    std::size_t const n = m_ubVersion == 1 ? eTablesV1 : eTables;
    std::array<std::uint16_t, eTables> auiValues{}, auiBlock{}, auiTaken{};
    if (!ReadU16Array(is, auiValues.data(), n) || !ReadU16Array(is, auiBlock.data(), n) ||
        !ReadU16Array(is, auiTaken.data(), n))
        return 0;
    CStr sInstrument;
    if (m_ubVersion <= 2)
    {
        if (!NStored::CanHold(is, 1, 64))
            return 0;
        sInstrument.ReadAscii(is, 64);
    }
    else
        sInstrument.Read(is);
    if (!is)
        return 0;
    for (auto& p : m_apTables)
        p->Clear();
    for (std::size_t i = 0; i < n; ++i)
        if (!m_apTables[i]->Read(is))
            return 0;
    SDateTime start, end;
    start.Read(is);
    end.Read(is);
    if (!is)
        return 0;
    if (m_ubVersion >= 4)
    {
        std::uint32_t nMarkers = 0;
        if (!NStored::ReadU32(is, nMarkers) || !NStored::CanHold(is, nMarkers, 6))
            return 0;
        for (std::uint32_t i = 0; i < nMarkers; ++i)
        {
            std::uint32_t ulKey = 0;
            std::uint16_t uiMarker = 0;
            if (!NStored::ReadU32(is, ulKey) || !NStored::ReadU16(is, uiMarker))
                return 0;
            m_Markers[ulKey] = uiMarker;
        }
    }
    m_auiValues = auiValues;
    m_auiBlock = auiBlock;
    m_auiTaken = auiTaken;
    m_sInstrument = sInstrument;
    SetStartTime(start);
    SetEndTime(end);
    return 1;
}

std::int16_t CScrCollectedData::WriteBody(std::ostream& os)
{
    for (auto const* pa : {&m_auiValues, &m_auiBlock, &m_auiTaken})
        for (std::uint16_t const ui : *pa)
            NStored::WriteU16(os, ui);
    m_sInstrument.Write(os);
    for (auto& p : m_apTables)
        if (!p->Write(os))
            return 0;
    GetStartTime().Write(os);
    GetEndTime().Write(os);
    NStored::WriteU32(os, static_cast<std::uint32_t>(m_Markers.size()));
    for (auto const& [ulKey, uiMarker] : m_Markers)
    {
        NStored::WriteU32(os, ulKey);
        NStored::WriteU16(os, uiMarker);
    }
    return os.good() ? 1 : 0;
}

std::int16_t CScrCollectedData::Reload(CSubsetFile* pFile)
{
    std::int16_t const iRead = CollectedDataBase::Reload(pFile);
    if (iRead == 0)
        Clear();
    return iRead;
}

bool CScrCollectedData::SaveTo(CSubsetFile* pFile)
{
    if (!pFile || WriteSegment(pFile) == 0)
        return false;
    bool const fOwn = pFile == GetRootFile();
    for (auto& p : m_apTables)
    {
        if (fOwn)
        {
            if (CScrCollDataBlock* pBlock = p->GetLoadedBlock();
                pBlock && pBlock->IsDirty() && pBlock->WriteSegment(pFile) == 0)
                return false;
            continue;
        }
        // Into another file: every block of the table, each read from the own file.
        for (CScrCollTableData::SBlock const& b : p->GetBlocks())
        {
            CScrCollDataBlock* const pLoaded = p->GetLoadedBlock();
            CScrCollDataBlock block(b.m_uiId, b.m_nPoints, this);
            CScrCollDataBlock& src =
                pLoaded && pLoaded->GetSubsetId() == b.m_uiId ? *pLoaded : block;
            if (src.IsLoaded() && KeepsBlocksInFile(GetOpenMode()))
            {
                if (src.WriteSegment(pFile) == 0)
                    return false;
                pFile->FlushAndRewind();
            }
        }
    }
    return true;
}

int CScrCollectedData::Save(CFileSpec const& path)
{
    CSubsetFile* const pRoot = GetRootFile();
    if (path.IsEmpty() || (pRoot && path == pRoot->GetPath()))
        return SaveTo(pRoot) ? 1 : 0;
    return CollectedDataBase::Save(path);
}

void CScrCollectedData::SaveBeforeSwitch()
{
    CSubsetFile* const pRoot = GetRootFile();
    if (pRoot && KeepsBlocksInFile(GetOpenMode()))
    {
        SaveTo(pRoot);
        pRoot->FlushAndRewind();
    }
}

std::uint16_t CScrCollectedData::NextBlockId() const
{
    std::uint32_t ulId = CScrCollDataBlock::eFirstId;
    for (auto const& p : m_apTables)
        if (!p->GetBlocks().empty())
            ulId = std::max<std::uint32_t>(ulId, p->GetBlocks().back().m_uiId + 1u);
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(ulId, CScrCollDataBlock::eEndId));
}

void CScrCollectedData::OnPointDropped(std::uint32_t)
{
    if (m_fDropNoted)
        return;
    m_fDropNoted = true;
    if (m_fnNote)
        m_fnNote(CStr(eTextTableFull));
}

void CScrCollectedData::MergeBlock(CScrRecBlock const& block)
{
    std::uint16_t const t = block.GetTable();
    if (t >= eTables)
        return;
    CScrCollTableData& table = *m_apTables[t];
    std::uint16_t const v = block.GetValues();
    if (v > CScrCollDataBlock::eMaxValues ||
        (table.GetPointCount() != 0 && v != table.GetValuesPerPoint()))
    {
        CMsgBox().Log(CStr((FormatFromStringId(eTextDroppedBlock) % t % v).str()));
        return;
    }
    // A block behind the expected one was taken whole, or is gone from the module: a run
    // taken up after a restart asks from the cursors its wizard last saved, which may lag.
    if (table.GetPointCount() != 0 &&
        static_cast<std::uint16_t>(block.GetBlockNumber() - m_auiBlock[t]) >= 0x8000u)
        return;
    if (table.GetPointCount() == 0)
    {
        m_auiValues[t] = v;
        m_auiBlock[t] = 0;
        m_auiTaken[t] = 0;
    }
    if (block.GetBlockNumber() != m_auiBlock[t])
    {
        m_auiBlock[t] = block.GetBlockNumber();
        m_auiTaken[t] = 0;
    }
    std::uint16_t const n = block.GetNumPoints();
    for (std::uint16_t i = m_auiTaken[t]; i < n; ++i)
        table.AppendPoint(block.GetPoint(i), v);
    m_auiTaken[t] = n;
    table.TellObservers();
    for (CScrCollDataNotify* p : m_vNotify)
        p->OnCollDataChanged();
    if (block.IsFull())
    {
        ++m_auiBlock[t];
        m_auiTaken[t] = 0;
    }
}

void CScrCollectedData::CopyMarkers(std::map<std::uint32_t, std::uint16_t> const& markers)
{
    for (auto const& e : markers)
        m_Markers.insert(e);
}

std::uint16_t CScrCollectedData::GetItemMarker(std::uint32_t ulKey) const
{
    auto const it = m_Markers.find(ulKey);
    return it == m_Markers.end() ? 0 : it->second;
}

void CScrCollectedData::RemoveNotify(CScrCollDataNotify* p)
{
    auto const it = std::find(m_vNotify.begin(), m_vNotify.end(), p);
    if (it != m_vNotify.end())
        m_vNotify.erase(it);
}

CReportDataItemBase* CScrCollectedData::AddReportTable(CReportModel& model,
                                                       CReportTypeData* pReportType,
                                                       CExportOptions* /*pOptions*/,
                                                       CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = pPrevious;
    {
        CParameterTable table(pReportType, &pLast, CStr(eTextReportTitle), 75, 775, model);
        table.AddRowById(eTextReportInstrument, m_sInstrument);
        table.AddRowById(eTextReportStart, GetStartTimeText());
        table.AddRowById(eTextReportEnd, GetEndTimeText());
    }
    return pLast;
}
