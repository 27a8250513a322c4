#include "spcopt.h"

#include "appmainwnd.h"
#include "checkfield.h"
#include "datetime.h"
#include "defaults.h"
#include "filelistrow.h"
#include "filelistselector.h"
#include "filemanager.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "formdialog.h"
#include "inifile.h"
#include "msgbox.h"
#include "parametertable.h"
#include "programpath.h"
#include "reportdelivery.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "spcreport.h"
#include "storedform.h"
#include "subsetfile.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace
{
wchar_t const s_szSamplePattern[] = L"*.SMP";

std::shared_ptr<CSPCData> const& EmptyRecord()
{
    static std::shared_ptr<CSPCData> const s_pEmpty = std::make_shared<CSPCData>();
    return s_pEmpty;
}

// The question before the store is saved with the options; its box says "do not ask again".
class CSPCSaveMessageBox : public CVXFormDialog
{
public:
    explicit CSPCSaveMessageBox(CWnd* pParent)
        : CVXFormDialog(pParent, CSPCReportOpt::eSaveTemplate)
    {
        AddField(new CVXCheckField(CSPCReportOpt::eSaveCheckId, &m_uwDontAsk));
    }

    std::uint16_t m_uwDontAsk = 0;
};
} // namespace

CSPCSampleList::CSPCSampleList(std::int32_t lInstrumentKind) : m_lInstrumentKind(lInstrumentKind) {}

CSPCSampleList::~CSPCSampleList() = default;

void CSPCSampleList::Clear()
{
    m_uwWholeFolder = 0;
    m_Files.clear();
}

std::uint32_t CSPCSampleList::GetSize()
{
    std::uint32_t ul = 5;
    for (CFileSpec& file : m_Files)
        ul += file.GetSize();
    return ul;
}

std::int16_t CSPCSampleList::ReadBody(std::istream& is)
{
    m_Files.clear();
    std::uint16_t uwCount = 0;
    if (!NStored::ReadU16(is, m_uwWholeFolder))
        return 0;
    if (GetStoredVersion() < 3)
    {
        CStr sIgnored;
        if (GetStoredVersion() == 1)
            sIgnored.Read(is);
        std::uint8_t ubIgnored = 0;
        std::uint16_t uwIgnored = 0;
        CFileSpec ignored;
        if (!NStored::ReadU8(is, ubIgnored) || !NStored::ReadU16(is, uwCount) ||
            !NStored::ReadU16(is, uwIgnored) || ignored.ReadBody(is) == 0)
            return 0;
    }
    else if (!NStored::ReadU16(is, uwCount))
        return 0;
    if (!NStored::CanHold(is, uwCount, eMinFileBytes))
        return 0;
    m_Files.resize(uwCount);
    for (CFileSpec& file : m_Files)
        if (file.ReadBody(is) == 0)
            return 0;
    return is.good() ? 1 : 0;
}

std::int16_t CSPCSampleList::WriteBody(std::ostream& os)
{
    if (m_Files.size() > 0xFFFF)
        return 0;
    NStored::WriteU16(os, m_uwWholeFolder);
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_Files.size()));
    for (CFileSpec& file : m_Files)
        file.WriteBody(os);
    return os.good() ? 1 : 0;
}

std::vector<CFileSpec> CSPCSampleList::ResolveFiles() const
{
    if (m_uwWholeFolder != 0 && !m_Files.empty())
        return ListFolderSamples(CFileSpec(m_Files.front().GetFolder()), m_lInstrumentKind);
    return m_Files;
}

std::vector<CFileSpec> CSPCSampleList::ListFolderSamples(CFileSpec const& folder,
                                                         std::int32_t lInstrumentKind)
{
    std::vector<CFileSpec> files;
    CFileManager* const pManager = GetDocumentFileManager();
    if (!pManager || !folder.FolderExists())
        return files;
    std::vector<SFileAttribute> excluded{SFileAttribute(3, L"8")};
    for (SFileAttribute const& filter : pManager->GetAttributeFilters())
        if (filter.m_lKind >= 1 && filter.m_lKind <= 7 && filter.m_lKind != lInstrumentKind)
            excluded.push_back(filter);
    CFileSpec listed;
    listed.SetFolder(folder.GetFolder());
    std::vector<SFileListRow> rows;
    pManager->ListFileAttributes(listed, rows, {}, excluded);
    CFileSpec const pattern{CStr(s_szSamplePattern)};
    for (SFileListRow const& row : rows)
    {
        CFileSpec file;
        file.SetFolder(row.m_sFolder.IsEmpty() ? folder.GetFolder() : row.m_sFolder);
        file.SetFileName(row.m_sFileName);
        if (!row.m_fFolder && file.MatchesPattern(pattern))
            files.push_back(file);
    }
    return files;
}

CSPCAllData::CSPCAllData(CSPCReportOpt* pOwner) : m_pOwner(pOwner) {}

CSPCAllData::~CSPCAllData() = default;

void CSPCAllData::Clear()
{
    m_ByTime.clear();
    m_ByFile.clear();
    m_tFirst = 0;
    m_tLast = 0;
}

std::uint32_t CSPCAllData::GetSize()
{
    std::uint32_t ul = 3;
    for (auto const& p : m_ByFile)
        ul += p->GetSize();
    return ul;
}

std::int16_t CSPCAllData::ReadBody(std::istream& is)
{
    if (!m_pOwner)
        return 0;
    Clear();
    std::uint16_t uwCount = 0;
    if (!NStored::ReadU16(is, uwCount) || !NStored::CanHold(is, uwCount, CSPCData::eMinStoredSize))
        return 0;
    for (std::uint16_t uw = 0; uw < uwCount; ++uw)
    {
        auto pRecord = std::make_shared<CSPCData>();
        pRecord->Read(is);
        m_ByFile.push_back(std::move(pRecord));
    }
    SortByTime();
    return is.good() ? 1 : 0;
}

std::int16_t CSPCAllData::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_ByFile.size()));
    std::uint16_t uw = 0;
    for (auto const& p : m_ByFile)
        if (uw++ == 0xFFFF || p->Write(os) == 0)
            return 0;
    return os.good() ? 1 : 0;
}

std::shared_ptr<CSPCData> CSPCAllData::GetRecord(std::size_t uiIndex, int iOrder) const
{
    if (uiIndex >= m_ByFile.size() || m_ByFile.size() != m_ByTime.size())
        return EmptyRecord();
    return Order(iOrder)[uiIndex];
}

CStr CSPCAllData::GetSampleText(std::size_t uiIndex, int iOrder) const
{
    return GetRecord(uiIndex, iOrder)->GetText();
}

CFileSpec CSPCAllData::GetSampleFile(std::size_t uiIndex, int iOrder) const
{
    return GetRecord(uiIndex, iOrder)->GetFileSpec();
}

TTime64 CSPCAllData::GetSampleTime(std::size_t uiIndex, int iOrder) const
{
    return GetRecord(uiIndex, iOrder)->GetTime();
}

bool CSPCAllData::HasValue(std::size_t uiIndex, CBaseSPCVariable const* pVariable, int iOrder) const
{
    return pVariable && GetRecord(uiIndex, iOrder)->GetValue(*pVariable).first;
}

TFormattedNumeric<double> CSPCAllData::GetNumericValue(std::size_t uiIndex,
                                                       CBaseSPCVariable const* pVariable,
                                                       int iOrder) const
{
    if (!pVariable)
        return NKyn::CSPCVariable().GetValue();
    TFormattedNumeric<double> value = pVariable->GetValue();
    auto const [fHas, dValue] = GetRecord(uiIndex, iOrder)->GetValue(*pVariable);
    value.SetValue(fHas ? dValue : 0.0);
    return value;
}

std::size_t CSPCAllData::CountValues(CBaseSPCVariable const* pVariable) const
{
    if (!pVariable)
        return 0;
    return static_cast<std::size_t>(std::count_if(m_ByFile.begin(), m_ByFile.end(),
                                                  [pVariable](auto const& p)
                                                  { return p->GetValue(*pVariable).first; }));
}

std::size_t CSPCAllData::ConvertIndex(std::size_t uiIndex, int iFrom, int iTo) const
{
    if (iFrom == iTo)
        return uiIndex;
    auto const& other = Order(iTo == eByFile ? eByFile : eByTime);
    if (other.empty())
        return 0;
    auto const pRecord = GetRecord(uiIndex, iFrom);
    auto const it = std::find(other.begin(), other.end(), pRecord);
    return it == other.end() ? 0 : static_cast<std::size_t>(it - other.begin());
}

double CSPCAllData::GetAxisValue(std::size_t uiIndex, int iKind) const
{
    // A record's time goes through the local time zone: only the time axes read it.
    if (iKind == 0 || iKind == 1)
        return static_cast<double>(uiIndex) + 1;
    double const t =
        static_cast<double>(GetRecord(uiIndex, iKind == eByFile ? eByFile : eByTime)->GetTime());
    double const dFirst = static_cast<double>(m_tFirst);
    switch (iKind)
    {
    case 2:
        return (t - 63072000.0) / 86400.0 / 365.25 + 1972;
    case 3:
        return (t - dFirst) / 60.0 + 1;
    case 4:
        return (t - dFirst) / 86400.0 + 1;
    default:
        return 0;
    }
}

void CSPCAllData::InsertByFile(std::shared_ptr<CSPCData> pRecord)
{
    // The vector is in order: the first name not less than the new one is its lower bound.
    CStr const sName = pRecord->GetFile().GetName();
    auto const it =
        std::lower_bound(m_ByFile.begin(), m_ByFile.end(), sName,
                         [](auto const& p, CStr const& s) { return p->GetFile().GetName() < s; });
    m_ByFile.insert(it, std::move(pRecord));
}

void CSPCAllData::SortByTime()
{
    // Each record's time once: it goes through the local-time conversion.
    std::vector<TTime64> times;
    times.reserve(m_ByFile.size());
    m_ByTime.clear();
    m_ByTime.reserve(m_ByFile.size());
    for (auto const& pRecord : m_ByFile)
    {
        TTime64 const t = pRecord->GetTime();
        auto const it = std::lower_bound(times.begin(), times.end(), t);
        m_ByTime.insert(m_ByTime.begin() + (it - times.begin()), pRecord);
        times.insert(it, t);
    }
    m_tFirst = times.empty() ? 0 : times.front();
    m_tLast = times.empty() ? 0 : times.back();
}

bool CSPCAllData::Rebuild()
{
    if (!m_pOwner || m_pOwner->IsLoaded() == 0)
        return false;
    Clear();
    for (CFileSpec const& file : m_pOwner->GetSampleList().ResolveFiles())
    {
        if (!file.FolderExists() || !file.IsComplete() || !file.FileExists())
            continue;
        for (auto& pRecord : m_pOwner->ExtractSPCData(file, m_pOwner->GetVarList().GetVariables()))
            if (pRecord)
                InsertByFile(std::move(pRecord));
    }
    SortByTime();
    return true;
}

CSPCReportOpt::CSPCReportOpt(CFileManager* pHub, CFileSpec const& path, int iMode,
                             std::unique_ptr<CBaseSPCVarList> pVarList)
    : CReportOptionsBase(pHub, path, iMode, 1), m_pVarList(std::move(pVarList)),
      m_SampleList(m_pVarList->GetInstrumentKind()),
      m_pReportDest(std::make_unique<CReportDest>(CReportDest::eDestScreen, CFileSpec(), 1, 1,
                                                  CReportDest::eFileXls, 1)),
      m_AllData(this)
{
}

CSPCReportOpt::~CSPCReportOpt() = default;

bool CSPCReportOpt::KeepStoreOnSave()
{
    if (m_AllData.GetCount() == 0 || m_uwRecalc != 0)
        return false;
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    int iAsk = 1;
    int iWrite = 1;
    ini.ReadInt(CIniFile::ePublic, CStr(L"AskAboutSPCWrite"), iAsk, 1);
    ini.ReadInt(CIniFile::ePublic, CStr(L"WriteSPCRecalc"), iWrite, 1);
    if (iAsk != 1)
        return iWrite == 1;
    CSPCSaveMessageBox box(GetAppMainWnd());
    bool const fConfirmed = box.RunModal();
    ini.WriteInt(CIniFile::ePublic, CStr(L"AskAboutSPCWrite"), box.m_uwDontAsk != 0 ? 0 : 1);
    ini.WriteInt(CIniFile::ePublic, CStr(L"WriteSPCRecalc"), fConfirmed ? 1 : 0);
    return fConfirmed;
}

int CSPCReportOpt::Save(CFileSpec const& path)
{
    if (!KeepStoreOnSave())
        m_AllData.Clear();
    return CReportOptionsBase::Save(path);
}

int CSPCReportOpt::SaveAs(CFileSpec const& path)
{
    if (m_AllData.GetCount() != 0)
    {
        CVXFormDialog dlg(GetAppMainWnd(), eSaveAsTemplate);
        if (!dlg.RunModal())
            return 1;
    }
    int const iSaved = CCoordSubset::Save(path);
    m_AllData.Clear();
    return iSaved;
}

std::int16_t CSPCReportOpt::Reload(CSubsetFile* pFile)
{
    return CReportOptionsBase::Reload(pFile) != 0 && IsLoaded() ? 1 : 0;
}

std::int16_t CSPCReportOpt::WriteSegment(CSubsetFile* pFile)
{
    std::int16_t const iWritten = CReportOptionsBase::WriteSegment(pFile);
    if (iWritten != 0 && pFile && !m_pParent)
    {
        CFileManager* const pManager = GetFileManager();
        pFile->SetAttribute(0, pManager ? pManager->GetApplicationName(GetSubsetId()) : CStr());
        pFile->SetAttribute(1, CStr(L"V01.00"));
        pFile->SetAttribute(2, CStr(L"SPCOpts"));
        pFile->SetAttribute(4, GetTitle());
        pFile->Commit();
    }
    return iWritten;
}

void CSPCReportOpt::Clear()
{
    CReportOptionsBase::Clear();
    m_uwRecalc = 1;
    m_uwLabelPoints = 0;
    m_SampleList.Clear();
    m_pVarList->Clear();
    if (m_pReportDest)
        m_pReportDest->Clear();
    m_AllData.Clear();
    CSubsetFile* const pFile = m_pParent ? nullptr : GetRootFile();
    CFileManager* const pManager = GetFileManager();
    if (pFile && pManager && IsEditable() && pFile->GetAttribute(0).IsEmpty())
        pFile->SetAttribute(0, pManager->GetApplicationName(GetSubsetId()));
}

std::uint32_t CSPCReportOpt::GetSize()
{
    return CReportOptionsBase::GetSize() + 4 + m_SampleList.GetSize() + m_pVarList->GetSize() +
           m_pReportDest->GetSize() + m_AllData.GetSize();
}

std::int16_t CSPCReportOpt::ReadBody(std::istream& is)
{
    if (CReportOptionsBase::ReadBody(is) == 0 || !NStored::ReadU16(is, m_uwRecalc) ||
        !NStored::ReadU16(is, m_uwLabelPoints) || m_SampleList.Read(is) == 0 ||
        m_pVarList->Read(is) == 0 || m_pReportDest->Read(is) == 0 || m_AllData.Read(is) == 0)
        return 0;
    return 1;
}

std::int16_t CSPCReportOpt::WriteBody(std::ostream& os)
{
    if (CReportOptionsBase::WriteBody(os) == 0)
        return 0;
    NStored::WriteU16(os, m_uwRecalc);
    NStored::WriteU16(os, m_uwLabelPoints);
    if (m_SampleList.Write(os) == 0 || m_pVarList->Write(os) == 0 ||
        m_pReportDest->Write(os) == 0 || m_AllData.Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}

CReportDest& CSPCReportOpt::GetReportDest()
{
    if (m_pReportDest)
        return *m_pReportDest;
    static CReportDest s_Default(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls,
                                 1);
    return s_Default;
}

std::vector<std::shared_ptr<CSPCData>> CSPCReportOpt::ExtractSPCData(CFileSpec const& file,
                                                                     TSPCVariables const& variables)
{
    return {ExtractSampleData(file, variables)};
}

void CSPCReportOpt::NumberGraphSets()
{
    std::vector<CSPCGraphSet*> sets;
    CReportListBase& list = GetReportList();
    for (std::uint16_t uw = 0; uw < list.GetCount(); ++uw)
        if (auto* p = dynamic_cast<CSPCGraphSet*>(list.GetAt(uw)))
            sets.push_back(p);
    for (std::size_t i = 0; i < sets.size(); ++i)
    {
        std::uint16_t uwSame = 0;
        std::uint16_t uwPlace = 0;
        for (std::size_t j = 0; j < sets.size(); ++j)
            if (sets[i]->HasSameVariables(sets[j]))
            {
                ++uwSame;
                if (j <= i)
                    ++uwPlace;
            }
        sets[i]->m_uwDuplicate = uwSame <= 1 ? 0 : uwPlace;
    }
}

namespace NKyn
{
CSPCOpt::CSPCOpt(CFileManager* pHub, CFileSpec const& path, int iMode,
                 CReportListBase const* pDefaultReports)
    : CSPCReportOpt(pHub, path, iMode, std::make_unique<CSPCVarList>())
{
    if (pDefaultReports)
        CopyReportList(*pDefaultReports, this);
    // A new file has no options yet: nothing to read, no error to show.
    if (!ConnectAndLoadIfStored(*this))
        Clear();
    NumberGraphSets();
    m_Overlays.SetTypeAndFlags(CSPCVarList::eInstrumentKind, 5);
}

CSPCOpt::~CSPCOpt() = default;
} // namespace NKyn

void CSPCReportOpt::AddOwnParameters(CParameterTable& table)
{
    table.AddBlankRow();
    table.AddRowById(eTextSamples, CStr());
    for (CFileSpec const& file : m_SampleList.ResolveFiles())
        table.AddRow(CStr(), file.GetPath());
    table.AddBlankRow();
    table.AddRowById(eTextVariables, CStr());
    for (auto const& pVariable : m_pVarList->GetVariables())
        if (pVariable && pVariable->GetId() != 0)
            table.AddRow(CStr(), pVariable->GetLabel(1));
    table.AddBlankRow();
    table.AddYesNoRowById(eTextRecalc, m_uwRecalc != 0);
    table.AddYesNoRowById(eTextLabelPoints, m_uwLabelPoints != 0);
}

namespace
{
CStr TimeText(TTime64 t)
{
    return t == 0 ? CStr(static_cast<unsigned int>(CSPCReportOpt::eTextNoTime))
                  : SDateTime(t).GetDateTimeText();
}
} // namespace

void CSPCReportOpt::AddReportHeader(CReportTypeData* pPage, TTime64 tFirst, TTime64 tLast)
{
    auto* const pHeader = pPage ? dynamic_cast<CReportHeaderData*>(pPage->GetHeader()) : nullptr;
    if (!pHeader)
        return;
    pHeader->SetHeaderText(GetHeaderText());
    pHeader->m_bShowText = IsHeaderTextShown() ? 1 : 0;
    CFileSpec logo(GetLogoFile());
    if (!logo.FileExists())
    {
        CFileSpec inProgram(GetProgramFileSpec());
        inProgram.SetFileName(logo.GetFileName());
        logo = inProgram;
    }
    pHeader->m_bShowLogo = 0;
    if (!logo.GetFileName().IsEmpty() && logo.FileExists() && pHeader->SetLogoFile(logo.GetPath()))
    {
        pHeader->SetLogoSize(GetLogoHeight().GetValue(), GetLogoWidth().GetValue());
        pHeader->m_bShowLogo = 1;
    }
    pHeader->SetTopCell1(GetApplicationName());
    pHeader->SetTopCell2Numbers(CStr(), CStr(), 0, 0);
    pHeader->SetTopCell3Number(1);
    pHeader->AddParameter(CStr(static_cast<unsigned int>(eTextFirstTime)), TimeText(tFirst));
    pHeader->AddParameter(CStr(static_cast<unsigned int>(eTextLastTime)), TimeText(tLast));
    pHeader->AddParameter(CStr(static_cast<unsigned int>(eTextNow)), SDateTime().GetDateTimeText());
}

void CSPCReportOpt::BuildReport(CReportModel& model)
{
    if (m_uwRecalc != 0 || m_AllData.GetCount() == 0)
        m_AllData.Rebuild();
    if (m_AllData.GetCount() == 0)
    {
        CMsgBox().Show(static_cast<unsigned int>(eTextNoSamples));
        return;
    }
    CReportListBase& list = GetReportList();
    for (std::uint16_t uw = 0; uw < list.GetCount(); ++uw)
    {
        auto* const pReport = dynamic_cast<CSPCReport*>(list.GetAt(uw));
        if (!pReport)
            continue;
        pReport->ClearErrors();
        int const iPages = pReport->GetPageCount();
        if (iPages == 0)
            pReport->AddError(static_cast<unsigned int>(eTextNoReport));
        for (int iPage = 0; iPage < std::max(iPages, 1); ++iPage)
        {
            bool const fError = iPages == 0;
            CStr const sTitle = fError
                                    ? CStr(boost::wformat(L"%s : %s") % pReport->GetName().Text() %
                                           CStr(static_cast<unsigned int>(eTextErrorPage)).Text())
                                    : pReport->GetPageTitle(iPage);
            CReportTypeData* const pPage = model.AddReportType(sTitle);
            if (!pPage || !pPage->AddHeaderItem())
                return;
            AddReportHeader(pPage, m_AllData.GetFirstTime(), m_AllData.GetLastTime());
            if (fError)
                pReport->DoError(pPage, model, nullptr);
            else
                pReport->GenerateReport(iPage, m_AllData, &m_SampleList, model, pPage);
        }
    }
}

void CSPCReportOpt::ShowReports()
{
    CWnd* const pMain = GetAppMainWnd();
    std::unique_ptr<CWaitCursor> pWait;
    if (pMain)
        pWait = std::make_unique<CWaitCursor>(pMain->GetModel());
    auto pModel = std::make_shared<CReportModel>();
    std::vector<CFileSpec> const files = m_SampleList.ResolveFiles();
    if (files.empty())
    {
        CMsgBox().Show(static_cast<unsigned int>(eTextNoSamples));
        return;
    }
    CFileSpec nameSpec(files.front());
    if (nameSpec.FolderExists())
        nameSpec.SetName(CStr(L"SPC"));
    CFileSpec const own(GetFileSpec());
    pModel->SetTitle(CStr(CStr(static_cast<unsigned int>(eTextModelTitle)).Text() +
                          own.GetCompactText(54).Text()));
    BuildReport(*pModel);
    if (pModel->GetReportTypes().empty())
    {
        CMsgBox().Show(CStr(CStr(static_cast<unsigned int>(eTextNoReport)).Text() + L"\n" +
                            files.front().GetFolder().Text()));
        return;
    }
    ShowReportAtDestination(pMain ? pMain->GetHandle() : 0, pModel, GetReportDest(), nameSpec);
}

bool CSPCSampleList::SelectSamples(CStr const& sTitle)
{
    enum : int
    {
        eSampleInfoKind = 1,
        eParamsKind = 11
    };
    SFileSelectParams params = GetFileSelectParams(eParamsKind);
    params.m_lDialogId = CFileListSelector::eTemplateId;
    params.SetTitle(sTitle);
    params.SetPattern(CStr(s_szSamplePattern));
    CFileSelectorInfo* const pInfo =
        g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfo(eSampleInfoKind) : nullptr;
    CFileSpec folder;
    if (pInfo)
        folder.SetFolder(pInfo->GetDirectoryText());
    folder.SetFileName(CStr(s_szSamplePattern));
    std::vector<CStr> chosen;
    for (CFileSpec const& file : m_Files)
        chosen.push_back(file.GetPath());
    std::int16_t iWhole = static_cast<std::int16_t>(m_uwWholeFolder);
    // No cap on the samples: a limit of 0 would leave Add disabled, and only a negative one
    // offers the whole-folder box.
    CFileListSelector selector(params, &chosen, &iWhole, 0, folder.GetPath(), pInfo, -1);
    for (std::int32_t lKind = 1; lKind <= 7; ++lKind)
        if (lKind != m_lInstrumentKind)
            selector.AddExcludedKind(lKind);
    if (!selector.Run())
        return false;
    m_uwWholeFolder = iWhole != 0 ? 1 : 0;
    m_Files.clear();
    if (m_uwWholeFolder != 0)
    {
        CFileSpec listed;
        if (pInfo)
            listed.SetFolder(pInfo->GetDirectoryText());
        m_Files = ListFolderSamples(listed, m_lInstrumentKind);
    }
    else
        for (CStr const& sPath : chosen)
            m_Files.emplace_back(sPath);
    return true;
}
