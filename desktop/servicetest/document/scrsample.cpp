#include "scrsample.h"

#include "filesubsystem.h"
#include "formdialog.h"
#include "formtemplate.h"
#include "framehooks.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "parametertable.h"
#include "reportfilecommands.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "safefilename.h"
#include "samplelog.h"
#include "scranalysiscond.h"
#include "scrcollecteddata.h"
#include "scrdocumenteditors.h"
#include "scrfamily.h"
#include "scrreportopt.h"
#include "scrrpt.h"
#include "scrsampleinfo.h"
#include "subsetfile.h"

#include <algorithm>

namespace
{
bool IsOwnPath(CSubsetFile const* pRoot, CFileSpec const& path)
{
    return path.IsEmpty() || (pRoot && path == pRoot->GetPath());
}
} // namespace

CScrSample::CScrSample(std::uint32_t iFamily, CFileManager* pHub, CFileSpec const& path, int iMode,
                       bool fReportErrors)
    : CSampleBase(pHub, path, iMode), m_iFamily(iFamily)
{
    if (!HasOpenError() && GetRootFile())
    {
        m_pInfo = new CScrSampleInfo(iFamily, this);
        if (m_pInfo->IsLoaded())
            m_pCond = new CScrAnalysisCond(iFamily, this);
        if (m_pCond && m_pCond->IsLoaded())
            m_pReportOpt = new CScrReportOpt(iFamily, this);
        if (m_pReportOpt && m_pReportOpt->IsLoaded())
            m_pCollected = new CScrCollectedData(this);
        if (m_pCollected && m_pCollected->IsLoaded() && CreateSampleLog())
        {
            m_pInfo->SetSampleLog(m_pSampleLog);
            m_pReportOpt->GetList().SetTableList(&m_pCond->GetScript().GetTableList());
        }
        ConnectAndLoadIfStored(*this);
    }
    m_fOpened = IsLoaded() && HasAllParts() && m_pCollected->IsLoaded() && m_pSampleLog &&
                m_pSampleLog->IsLoaded();
    if (!m_fOpened && fReportErrors)
        ShowOpenError();
}

CScrSample::~CScrSample()
{
    delete m_pCollected;
    delete m_pReportOpt;
    delete m_pCond;
    delete m_pInfo;
}

std::int16_t CScrSample::GetSubsetId()
{
    return static_cast<std::int16_t>(GetServiceTestDocCode(m_iFamily));
}

int CScrSample::ShowOpenError()
{
    if (m_fOpened)
        return 0;
    if (HasOpenError())
        return CSampleBase::ShowOpenError();
    CFileManager* pManager = GetFileManager();
    int iCode = pManager ? pManager->GetLastError() : 0;
    if (iCode == 0)
        iCode = GetRootFileError();
    CMsgBox().Show(
        CStr(FormatFromStringId(eTextOpenFailed) % GetFileSpec().GetPath().Text() % iCode));
    return 1;
}

int CScrSample::Save(CFileSpec const& path)
{
    if (!m_fOpened)
        return 0;
    CSubsetFile* pRoot = GetRootFile();
    if (IsOwnPath(pRoot, path))
    {
        int const iMode = GetOpenMode();
        if (iMode == eModeFurther || iMode == eModeEditOwn)
        {
            m_uStoredStatus = 0;
            return WriteSegment(pRoot) != 0 ? 1 : 0;
        }
        if (iMode == eModeRun)
        {
            m_uStoredStatus = 0;
            bool const fOk =
                SaveCollectedData(pRoot) != 0 && m_pSampleLog->WriteSegment(pRoot) != 0;
            if (fOk && IsTopLevel())
                pRoot->Commit();
            return fOk ? 1 : 0;
        }
    }
    int const iSaved = CSampleBase::Save(path);
    // Saved as another file that the document now keeps: the separate segments' ids are
    // that file's.
    if (iSaved != 0 && GetRootFile() != pRoot && GetRootFile())
    {
        m_pCond->Reload(GetRootFile());
        m_pReportOpt->Reload(GetRootFile());
    }
    return iSaved;
}

std::int16_t CScrSample::Reload(CSubsetFile* pFile)
{
    bool const fOk = HasAllParts() && m_pSampleLog && CCoordSubset::Reload(pFile) != 0 &&
                     m_pInfo->Reload(pFile) != 0 && m_pCond->Reload(pFile) != 0 &&
                     m_pReportOpt->Reload(pFile) != 0 && m_pCollected->Reload(pFile) != 0 &&
                     m_pSampleLog->Reload(pFile) != 0;
    if (!fOk)
        Clear();
    return fOk ? 1 : 0;
}

std::int16_t CScrSample::WriteSegment(CSubsetFile* pFile)
{
    if (!pFile || !HasAllParts() || !m_pSampleLog)
        return 0;
    bool const fOk = CCoordSubset::WriteSegment(pFile) != 0 && m_pInfo->WriteSegment(pFile) != 0 &&
                     m_pCond->WriteSegment(pFile) != 0 && m_pReportOpt->WriteSegment(pFile) != 0 &&
                     SaveCollectedData(pFile) != 0 && m_pSampleLog->WriteSegment(pFile) != 0;
    if (IsTopLevel())
    {
        CFileManager* pManager = GetFileManager();
        pFile->SetAttribute(0, pManager ? pManager->GetApplicationName(GetSubsetId()) : CStr());
        pFile->SetAttribute(4, m_pInfo->GetTitle());
    }
    if (!fOk)
    {
        pFile->Commit();
        return 0;
    }
    return CSampleBase::WriteSegment(pFile);
}

void CScrSample::Clear()
{
    CSampleBase::Clear();
    for (CCoordSubset* p :
         {static_cast<CCoordSubset*>(m_pInfo), static_cast<CCoordSubset*>(m_pCond),
          static_cast<CCoordSubset*>(m_pReportOpt), static_cast<CCoordSubset*>(m_pCollected)})
        if (p)
            p->Clear();
}

int CScrSample::CreateEditors(CContainer* pFrame)
{
    if (!HasAllParts() || !HasFormTemplate(pFrame, CScrSmpInfoEditor::eTemplateId))
        return 0;
    new CScrSmpInfoEditor(pFrame, *m_pInfo);
    for (CScrSegmentedPart* pPart :
         {static_cast<CScrSegmentedPart*>(m_pCond), static_cast<CScrSegmentedPart*>(m_pReportOpt)})
    {
        if (!HasFormTemplate(pFrame, CScrPartTitleEditor::TemplateOf(*pPart)))
            return 0;
        new CScrPartTitleEditor(pFrame, *pPart);
    }
    return 1;
}

int CScrSample::CreateBasicEditor(CContainer* pFrame)
{
    if (!HasAllParts() || !HasFormTemplate(pFrame, CScrSimpleSampleEditor::eTemplateId))
        return 0;
    new CScrSimpleSampleEditor(pFrame, *this);
    return 1;
}

CSampleInformationBase* CScrSample::GetSampleInformation()
{
    return m_pInfo;
}

CSampleInformationBase const* CScrSample::GetSampleInformation() const
{
    return m_pInfo;
}

CollectedDataBase* CScrSample::GetCollectedData()
{
    return m_pCollected;
}

CollectedDataBase const* CScrSample::GetCollectedData() const
{
    return m_pCollected;
}

std::int16_t CScrSample::SaveCollectedData(CSubsetFile* pFile)
{
    return m_pCollected && m_pCollected->SaveTo(pFile) ? 1 : 0;
}

bool CScrSample::LoadPartsFrom(CFileSpec const& path)
{
    if (!m_fOpened || m_uStatus != eStatusNotAnalysed)
        return false;
    return m_pInfo->LoadFrom(path, eModeReadOnly) != 0 &&
           m_pCond->LoadFrom(path, eModeReadOnly) != 0 &&
           m_pReportOpt->LoadFrom(path, eModeReadOnly) != 0;
}

std::uint16_t CScrSample::CountEnabledReports() const
{
    return m_pReportOpt ? m_pReportOpt->GetList().CountEnabled() : 0;
}

CReportDataItemBase* CScrSample::GenerateReports(CReportModel& model)
{
    if (!m_fOpened)
        return nullptr;
    AddSummaryPage(model);
    CScrRptList& list = m_pReportOpt->GetList();
    CScrRecTableList const& tables = m_pCond->GetScript().GetTableList();
    CReportDataItemBase* pLast = nullptr;
    for (std::uint16_t i = 0; i < list.GetCount(); ++i)
    {
        CScrRpt* p = list.GetReport(i);
        pLast = nullptr;
        if (!p->IsEnabled() || !p->IsShown(m_pCollected))
            continue;
        CReportTypeData* pType =
            model.AddReportType(CStr(MakeFormat(L"%s - %d") % p->GetTitle().Text() % (i + 1)));
        AddReportHeader(*pType, i == 0);
        pLast = p->Generate(pType, model, nullptr, tables, *m_pCollected, m_pSampleLog.get());
    }
    return pLast;
}

void CScrSample::AddReportHeader(CReportTypeData& type, bool fFirstPage)
{
    auto* pHeader = dynamic_cast<CReportHeaderData*>(type.AddHeaderItem());
    if (!pHeader)
        return;
    pHeader->SetHeaderText(CStr(eTextReportsHeader));
    pHeader->m_bShowText = 1;
    pHeader->SetTopCell1(GetApplicationName());
    pHeader->SetTopCell2(m_pCollected->GetInstrumentText(), CStr(), CStr(), CStr());
    pHeader->SetTopCell3Number(1);
    for (int n = 1; n <= 3; ++n)
        if (n == 1 || !m_pInfo->IsInfoFieldHidden(n))
            pHeader->AddSecondTableRow(m_pInfo->GetInfoFieldLabel(n),
                                       m_pInfo->GetInfoFieldValue(n));
    pHeader->AddParameterById(eTextStartLabel, m_pCollected->GetStartTimeText());
    pHeader->AddParameterById(eTextEndLabel, m_pCollected->GetEndTimeText());
    pHeader->AddParameterById(eTextPrintedLabel, SDateTime().GetDateTimeText());
    pHeader->AddFileRow(GetFileSpec(), CStr(eTextFileLabel));
    pHeader->SetNoteText(fFirstPage ? m_pInfo->m_sComments : CStr());
}

void CScrSample::AddSummaryPage(CReportModel& model)
{
    if (!m_fOpened)
        return;
    CScrRptList& list = m_pReportOpt->GetList();
    CScrRecTableList const& tables = m_pCond->GetScript().GetTableList();
    std::vector<SScrEvalTable> kept;
    for (std::uint16_t i = 0; i < list.GetCount(); ++i)
    {
        CScrRpt* p = list.GetReport(i);
        if (!p->IsEnabled() || !p->IsShown(m_pCollected))
            continue;
        SScrEvalTable table = p->BuildReportTable(tables, *m_pCollected);
        if (table.HasResults())
            kept.push_back(std::move(table));
    }
    if (kept.empty())
        return;
    CReportTypeData* pType = model.AddReportType(CStr(eTextSummaryTitle));
    AddReportHeader(*pType, true);
    CReportDataItemBase* pLast = AddScrHeading(pType, nullptr, CStr(eTextSummaryTitle));
    auto const passed = [](CParameterTable& table)
    {
        table.SetNarrowLabels(true);
        table.SetCenterValues(true);
        table.AddRow(CStr(), CStr(eTextAllPassed));
    };
    bool const fAllPassed =
        std::all_of(kept.begin(), kept.end(), [](SScrEvalTable const& t) { return t.AllPassed(); });
    // The one table of results only when it has its row: one without rows would say so.
    if (fAllPassed)
    {
        CParameterTable summary(pType, &pLast, CStr(eTextSummaryTable), 75, 775, model);
        passed(summary);
        return;
    }
    for (SScrEvalTable const& t : kept)
    {
        CParameterTable table(pType, &pLast, t.m_sTitle, 75, 775, model);
        if (t.AllPassed())
        {
            passed(table);
            continue;
        }
        for (SScrEvalResult const& r : t.m_vResults)
        {
            if (!r.HasFlags())
                continue;
            unsigned int uiText = eTextWithin;
            if (r.m_fOutside1 && r.m_fOutside2)
                uiText = eTextOutsideBoth;
            else if (r.m_fOutside1)
                uiText = eTextOutside1;
            else if (r.m_fOutside2)
                uiText = eTextOutside2;
            else if (r.m_fNoData)
                uiText = eTextNotEvaluated;
            table.AddRow(r.m_sName + CStr(L":"), CStr(uiText));
        }
    }
}

CReportDataItemBase* CScrSample::AddParameterTables(CReportModel& model, CReportTypeData& type,
                                                    CStr const& sFileLabel)
{
    auto* pHeader = dynamic_cast<CReportHeaderData*>(type.AddHeaderItem());
    if (!pHeader)
        return nullptr;
    pHeader->SetHeaderText(CStr(eTextParametersHeader));
    pHeader->m_bShowText = 1;
    pHeader->SetTopCell1(GetApplicationName());
    pHeader->SetTopCell2(m_pCollected->GetInstrumentText(), CStr(), CStr(), CStr());
    pHeader->AddSecondTableRow(m_pInfo->GetInfoFieldLabel(1), m_pInfo->GetInfoFieldValue(1));
    pHeader->AddFileRow(GetFileSpec(), sFileLabel);
    pHeader->AddParameterById(eTextPrintedLabel, SDateTime().GetDateTimeText());
    CReportDataItemBase* pLast = pHeader;
    pLast = m_pInfo->AddReportTable(model, &type, nullptr, pLast);
    pLast = m_pCond->AddReportTable(model, &type, nullptr, pLast);
    pLast = m_pReportOpt->AddReportTable(model, &type, nullptr, pLast);
    // A document that has not run has no collected data to describe.
    if (m_uStatus != eStatusNotAnalysed && m_uStatus != 32 && m_uStatus != 64)
        pLast = m_pCollected->AddReportTable(model, &type, nullptr, pLast);
    if (m_pSampleLog)
        pLast = m_pSampleLog->AddLogTable(&type, pLast, model);
    return pLast;
}

CReportDataItemBase* CScrSample::AddReportParameters(CReportModel& model,
                                                     CReportTypeData* pReportType,
                                                     CExportOptions* /*pOptions*/,
                                                     CReportDataItemBase* pPrevious)
{
    if (!m_fOpened || !pReportType)
        return pPrevious;
    return AddParameterTables(model, *pReportType, CStr());
}

void CScrSample::BuildParameterReport(CReportModel& model)
{
    if (!m_fOpened)
        return;
    CStr const sName(MakeFormat(L"%s  :  %s") % CStr(eTextParameterReport).Text() %
                     GetFileSpec().GetFileName().Text());
    model.SetTitle(sName);
    AddParameterTables(model, *model.AddReportType(sName), CStr(eTextFileLabel));
}

CCoordSubset* CreateScrSample(CFileSpec const& path, int iMode)
{
    return new CScrSample(0, GetDocumentFileManager(), path, iMode, true);
}

CCoordSubset* CreateScrSample067(CFileSpec const& path, int iMode)
{
    return new CScrSample(1, GetDocumentFileManager(), path, iMode, true);
}

void RegisterServiceTestDocuments(std::uint32_t iFamily)
{
    if (iFamily > 1)
        return;
    bool const f1 = iFamily == 1;
    std::uint16_t const uwDocument = GetServiceTestDocCode(iFamily);
    if (CMainFrameBase* pFrame = GetMainFrame())
    {
        pFrame->RegisterDocumentKind(uwDocument, uwDocument, GetServiceTestPattern(iFamily), false,
                                     false);
        pFrame->RegisterDocumentKind(uwDocument, GetAnalysisCondCode(iFamily),
                                     GetAnalysisCondPattern(iFamily), false, false);
        pFrame->RegisterDocumentKind(uwDocument, GetReportOptCode(iFamily),
                                     GetReportOptPattern(iFamily), false, false);
    }
    RegisterSubsetClass(uwDocument, f1 ? &CreateScrSample067 : &CreateScrSample, 3);
    RegisterSubsetClass(GetAnalysisCondCode(iFamily),
                        f1 ? &CreateScrAnalysisCond067 : &CreateScrAnalysisCond, 2);
    RegisterSubsetClass(GetReportOptCode(iFamily),
                        f1 ? &CreateScrReportOpt067 : &CreateScrReportOpt, 1);
}

void OpenServiceTestDocuments(int iFamily)
{
    auto const uiFamily = static_cast<std::uint32_t>(iFamily);
    SReportFileChoice choice;
    choice.m_uiTitleText = CScrSample::eTextChooseDocuments;
    choice.m_iKind = 3;
    choice.m_sPattern = GetServiceTestPattern(uiFamily);
    choice.m_fMustExist = true;
    for (CFileSpec const& file : ChooseReportFiles(choice))
    {
        auto* pDocument =
            new CScrSample(uiFamily, GetDocumentFileManager(), file, CCoordSubset::eModeEdit, true);
        // The frame owns a document it opened.
        if (!pDocument->IsOpened() || !pDocument->OpenEditor())
            delete pDocument;
    }
}

bool BuildServiceTestFileName(CScrSample const& document, CFileSpec& path,
                              std::uint16_t& uwSequence, CStr const& sSerial, CStr const& sFolder)
{
    CStr sDirectory = sFolder;
    if (sDirectory.IsEmpty() && g_pFileSubsystem)
        sDirectory = g_pFileSubsystem->GetTypeDirectory(4);
    CSampleInformationBase const* pInfo = document.GetSampleInformation();
    CStr const sPrefix = pInfo ? MakeSafeFileName(pInfo->m_sShortText) : CStr();
    CStr const sSerial4 = MakeSafeFileName(sSerial.Left(4));
    for (std::uint32_t ul = uwSequence; ul <= CScrSample::eLastSequence; ++ul)
    {
        CFileSpec candidate;
        candidate.SetFolder(sDirectory);
        candidate.SetFileName(
            CStr(MakeFormat(L"%s%s%05d.ZEZ") % sPrefix.Text() % sSerial4.Text() % ul));
        if (!candidate.FileExists())
        {
            path = candidate;
            uwSequence = static_cast<std::uint16_t>(ul);
            return true;
        }
    }
    CMsgBox().Show(CStr(FormatFromStringId(CScrSample::eTextNoFreeName) %
                        (sPrefix + sSerial4 + CStr(L"00000.ZEZ")).Text()));
    return false;
}

namespace
{
class CScrFrameSamples : public CFrameSamples
{
public:
    CFrameSamples* m_pPrevious = nullptr;

    bool IsSample(CCoordSubset& part) override
    {
        return Own(part) || (m_pPrevious && m_pPrevious->IsSample(part));
    }
    int GetStatus(CCoordSubset& part) override
    {
        if (m_pPrevious)
            return m_pPrevious->GetStatus(part);
        CScrSample* p = Own(part);
        return p ? p->GetStatus() : int(CSampleBase::eStatusNotAnalysed);
    }
    CStr GetSampleTitle(CCoordSubset& part) override
    {
        return m_pPrevious ? m_pPrevious->GetSampleTitle(part) : part.GetTitle();
    }
    bool IsReportAvailable(CCoordSubset& part) override
    {
        if (m_pPrevious)
            return m_pPrevious->IsReportAvailable(part);
        CScrSample* p = Own(part);
        return p && p->CanRun();
    }
    bool LogEvent(CCoordSubset& part, CStr const& sText, std::time_t tWhen) override
    {
        if (m_pPrevious)
            return m_pPrevious->LogEvent(part, sText, tWhen);
        CScrSample* p = Own(part);
        return p && p->LogEvent(SDateTime(static_cast<TTime64>(tWhen)), sText);
    }
    CStr GetOwnFolder(CCoordSubset& part) override
    {
        return m_pPrevious ? m_pPrevious->GetOwnFolder(part) : CStr();
    }
    void ReportSampleFile(CFileSpec const& path, CReportDest& destination, bool fAtCommand) override
    {
        if (m_pPrevious)
            m_pPrevious->ReportSampleFile(path, destination, fAtCommand);
        else
            CSampleBase::ReportSampleFile(path, destination, false, fAtCommand);
    }
    void SetDefaultFileName(CFileSpec& path, std::uint16_t uwType) override
    {
        if (m_pPrevious)
            m_pPrevious->SetDefaultFileName(path, uwType);
    }
    void AdvanceSampleId(CCoordSubset& defaultDocument) override
    {
        if (m_pPrevious)
            m_pPrevious->AdvanceSampleId(defaultDocument);
    }
    void TakeDefaultSettings(CCoordSubset& sample, CCoordSubset& defaultDocument) override
    {
        if (m_pPrevious)
            m_pPrevious->TakeDefaultSettings(sample, defaultDocument);
    }
    void ApplySequenceId(CCoordSubset& part, CStr const& sText) override
    {
        if (m_pPrevious)
            m_pPrevious->ApplySequenceId(part, sText);
    }
    CStr GetDefaultName(CCoordSubset& part) override
    {
        return m_pPrevious ? m_pPrevious->GetDefaultName(part) : CStr();
    }
    void ResetSampleIdControl(CCoordSubset& part) override
    {
        if (m_pPrevious)
            m_pPrevious->ResetSampleIdControl(part);
    }
    std::uint16_t ImportSample(CCoordSubset& part, CStr& sError, CFileSpec const& source,
                               std::uint16_t uwIndex) override
    {
        return m_pPrevious ? m_pPrevious->ImportSample(part, sError, source, uwIndex) : 0;
    }

private:
    static CScrSample* Own(CCoordSubset& part) { return dynamic_cast<CScrSample*>(&part); }
};
} // namespace

CFrameSamples& WrapFrameSamples(CFrameSamples* pPrevious)
{
    static CScrFrameSamples s_samples;
    if (pPrevious != &s_samples)
        s_samples.m_pPrevious = pPrevious;
    return s_samples;
}
