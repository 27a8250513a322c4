#include "sample4170.h"

#include "analcond4170.h"
#include "appmainwnd.h"
#include "basicsampleeditor.h"
#include "container.h"
#include "defaults.h"
#include "exportoptions4170.h"
#include "filesubsystem.h"
#include "mainframebase.h"
#include "method4170.h"
#include "msgbox.h"
#include "reportdest.h"
#include "reportoptionsbase4170.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"
#include "samplelog.h"
#include "samplepartfile.h"
#include "subsetfile.h"
#include "typeregistration.h"

namespace NKyn
{
namespace
{
CStr const& MethodPattern()
{
    static CStr const s(L"*.MTH");
    return s;
}

bool IsMethodPath(CFileSpec const& path)
{
    return path.HasExtensionOf(MethodPattern());
}

CSampleBase* DefaultDocument(std::uint16_t uwType)
{
    return g_pFileSubsystem ? dynamic_cast<CSampleBase*>(g_pFileSubsystem->GetTypeData(uwType))
                            : nullptr;
}

bool SameFile(CSubsetFile const* a, CSubsetFile const* b)
{
    return a == b || (a && b && a->GetPath() == b->GetPath());
}
} // namespace

bool const CSample4170::ms_fDescribed = CSample4170::RegisterDescription();

bool CSample4170::RegisterDescription()
{
    using NMeta::NameOf;
    using T = CSample4170;
    return NMeta::TClassRegistration<T>(NameOf(eClassText))
        .Pointer(&T::m_pSampleInfo, NameOf(eInformationText))
        .Pointer(&T::m_pAnalysisConditions, NameOf(eConditionsText))
        .Pointer(&T::m_pCollectedData, NameOf(eCollectedDataText))
        .Pointer(&T::m_pReportOptions, NameOf(eReportOptionsText))
        .Register();
}

CSample4170::CSample4170(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CSampleBase(pHub, path, iMode)
{
    m_pSampleInfo = new CSampleInfo4170(this);
    m_pAnalysisConditions = new CAnalysisCond4170(this);
    m_pCollectedData = new CCollectedData4170(this);
    m_pReportOptions = CreateReportOptionsPart4170(this);
    CreateSampleLog();
}

CSample4170::~CSample4170()
{
    delete m_pReportOptions;
    delete m_pCollectedData;
    delete m_pAnalysisConditions;
    delete m_pSampleInfo;
}

int CSample4170::Save(CFileSpec const& path)
{
    if (!m_fLoaded)
        return 0;
    CSubsetFile* pRoot = GetRootFile();
    if (path.IsEmpty() && GetOpenMode() == eModeFurther)
    {
        m_uStoredStatus = 0;
        return WriteSegment(pRoot) != 0 ? 1 : 0;
    }
    if (path.IsEmpty() && GetOpenMode() == eModeRun)
    {
        m_uStoredStatus = 0;
        bool const fOk = SaveCollectedData(pRoot) != 0 &&
                         m_pAnalysisConditions->WriteSegment(pRoot) != 0 && m_pSampleLog &&
                         m_pSampleLog->WriteSegment(pRoot) != 0;
        if (fOk && IsTopLevel() && pRoot)
            pRoot->Commit();
        return fOk ? 1 : 0;
    }
    return CSampleBase::Save(path);
}

std::int16_t CSample4170::Reload(CSubsetFile* pFile)
{
    bool const fOk = CCoordSubset::Reload(pFile) != 0 && m_pSampleInfo->Reload(pFile) != 0 &&
                     m_pAnalysisConditions->Reload(pFile) != 0 &&
                     m_pReportOptions->Reload(pFile) != 0 && m_pCollectedData->Reload(pFile) != 0 &&
                     m_pSampleLog && m_pSampleLog->Reload(pFile) != 0;
    if (!fOk)
        Clear();
    if (m_uStatus == eStatusNotAnalysed && m_pSampleInfo->m_fStatusFlag == 1)
    {
        m_uStatus = eStatusMarked;
        if (CSubsetFile* pRoot = GetRootFile())
            pRoot->SetAttribute(3, CStr(L"4"));
    }
    return fOk ? 1 : 0;
}

std::int16_t CSample4170::ReloadSettings(CSubsetFile* pFile)
{
    if (!m_fLoaded)
        return 0;
    bool const fOk = CCoordSubset::Reload(pFile) != 0 && m_pSampleInfo->Reload(pFile) != 0 &&
                     m_pAnalysisConditions->Reload(pFile) != 0 &&
                     m_pReportOptions->Reload(pFile) != 0 && m_SampleIdControl.Reload(pFile) != 0;
    return fOk ? 1 : 0;
}

std::int16_t CSample4170::WriteSegment(CSubsetFile* pFile)
{
    if (!pFile)
        return 0;
    bool fOk = CCoordSubset::WriteSegment(pFile) != 0 && m_pSampleInfo->WriteSegment(pFile) != 0 &&
               m_pAnalysisConditions->WriteSegment(pFile) != 0 &&
               m_pReportOptions->WriteSegment(pFile) != 0;
    CSubsetFile* pRoot = GetRootFile();
    bool const fMethodFile = IsMethodPath(pFile->GetPath());
    std::uint16_t uTargetStatus = m_uStatus;
    if (fMethodFile)
    {
        // A method keeps no run: the default sample's empty data and log go in their place.
        auto* pDefault = dynamic_cast<CSample4170*>(DefaultDocument(eType));
        if (fOk)
            fOk = pDefault && pDefault->m_pCollectedData->WriteSegment(pFile) != 0 &&
                  pDefault->m_pSampleLog && pDefault->m_pSampleLog->WriteSegment(pFile) != 0;
        SetStatus(eStatusNotAnalysed);
        uTargetStatus = eStatusNotAnalysed;
    }
    else
    {
        if (fOk)
            fOk = SaveCollectedData(pFile) != 0 && m_pSampleLog &&
                  m_pSampleLog->WriteSegment(pFile) != 0;
        CFileManager* pManager = GetFileManager();
        if (IsTopLevel() && pRoot && pManager && pManager->IsPlatformApplication(eType))
        {
            CStr const sApplication = pManager->GetApplicationName(eType);
            if (pRoot->GetAttribute(8) != sApplication)
                pRoot->SetAttribute(8, pRoot->GetAttribute(0));
            pFile->SetAttribute(8, pRoot->GetAttribute(8));
        }
        // A copy of a sample under analysis holds what the run had stored when it was made.
        if (m_uStatus == eStatusAnalysing && GetOpenMode() != eModeRun && !SameFile(pFile, pRoot))
            uTargetStatus = m_pCollectedData->GetCycleCount() != 0
                                ? std::uint16_t(eStatusAnalysed)
                                : std::uint16_t(eStatusNotAnalysed);
        if (pRoot && !SameFile(pFile, pRoot))
            for (std::int16_t const iId : pRoot->GetSegmentIds())
                if (iId >= eDynamicFirst && iId <= eDynamicLast)
                    pRoot->CopySegment(iId, this, *pFile);
    }
    if (fOk && IsTopLevel())
    {
        CFileManager* pManager = GetFileManager();
        pFile->SetAttribute(
            0, pManager ? pManager->GetApplicationName(static_cast<std::int16_t>(GetSubsetId()))
                        : CStr());
        pFile->SetAttribute(4, m_pSampleInfo->m_sInfoValue1);
        pFile->Commit();
    }
    bool const fBase = CSampleBase::WriteSegment(pFile) != 0;
    // The base writes this document's own status and kind; the target's are set after it.
    pFile->SetAttribute(3, CStr(std::to_wstring(uTargetStatus)));
    pFile->SetAttribute(2, CStr(fMethodFile ? L"Method" : L"Sample"));
    pFile->Commit();
    return fOk && fBase ? 1 : 0;
}

std::int16_t CSample4170::WriteSettings(CSubsetFile* pFile)
{
    if (!m_fLoaded || !pFile)
        return 0;
    bool const fSample = CSample4170::WriteSegment(pFile) != 0;
    return fSample && m_SampleIdControl.WriteSegment(pFile) != 0 ? 1 : 0;
}

int CSample4170::CreateEditors(CContainer* pFrame)
{
    return CreatePartEditors(pFrame, m_pSampleInfo->CreateSampleEditor(pFrame, this));
}

int CSample4170::CreatePartEditors(CContainer* pFrame, bool fInformation)
{
    bool const fConditions = m_pAnalysisConditions->CreateEditors(pFrame) != 0;
    bool const fReports = m_pReportOptions->CreateEditors(pFrame) != 0;
    return fInformation && fConditions && fReports ? 1 : 0;
}

int CSample4170::CreateBasicEditor(CContainer* pFrame)
{
    if (!pFrame || !FormTemplateExists(pFrame, CBasicSampleEditor::eSampleTemplate))
        return 0;
    new CBasicSampleEditor(CBasicSampleEditor::eSampleTemplate, pFrame, *this);
    return 1;
}

int CSample4170::GetReportCount()
{
    return m_pReportOptions ? m_pReportOptions->GetInteractivePageCount() : 0;
}

CStr CSample4170::GetReportName(int iIndex)
{
    return m_pReportOptions ? m_pReportOptions->GetInteractivePageName(iIndex) : CStr();
}

std::int16_t CSample4170::ShowReport(CContainer* pFrame, int iIndex)
{
    if (m_pReportOptions && m_pReportOptions->OpenInteractivePage(pFrame, *this, iIndex))
        return 1;
    // A missing template or an entry gone after a reload: the document stays open.
    CMsgBox().PostUnique(CVXFormView::eTemplateErrorText);
    return static_cast<std::int16_t>(CreateBasicEditor(pFrame));
}

void CSample4170::Clear()
{
    CSampleBase::Clear();
    if (m_pSampleInfo)
        m_pSampleInfo->Clear();
    if (m_pAnalysisConditions)
        m_pAnalysisConditions->Clear();
    if (m_pReportOptions)
        m_pReportOptions->Clear();
    if (m_pCollectedData)
        m_pCollectedData->Clear();
    CSubsetFile* pRoot = GetRootFile();
    CFileManager* pManager = GetFileManager();
    if (IsTopLevel() && pRoot && pManager && GetOpenMode() == eModeEdit)
        pRoot->SetAttribute(0,
                            pManager->GetApplicationName(static_cast<std::int16_t>(GetSubsetId())));
}

CSampleInformationBase* CSample4170::GetSampleInformation()
{
    return m_pSampleInfo;
}

CSampleInformationBase const* CSample4170::GetSampleInformation() const
{
    return m_pSampleInfo;
}

CollectedDataBase* CSample4170::GetCollectedData()
{
    return m_pCollectedData;
}

CollectedDataBase const* CSample4170::GetCollectedData() const
{
    return m_pCollectedData;
}

bool CSample4170::CanRun()
{
    return CSampleBase::CanRun() && m_pCollectedData->GetCycleCount() != 0;
}

int CSample4170::ApplyMethod(CFileSpec const& path, bool fForce)
{
    if (m_uStatus != eStatusNotAnalysed && !fForce)
        return 0;
    std::uint16_t const fStatusFlag = m_pSampleInfo->m_fStatusFlag;
    bool const fOk = m_pSampleInfo->LoadFrom(path, eModeReadOnly) != 0 &&
                     m_pAnalysisConditions->LoadFrom(path, eModeReadOnly) != 0 &&
                     m_pReportOptions->LoadFrom(path, eModeReadOnly) != 0;
    m_pSampleInfo->m_fStatusFlag = fStatusFlag;
    m_SampleIdControl.LoadFrom(path, eModeReadOnly);
    return fOk ? 1 : 0;
}

bool CSample4170::ChooseReports()
{
    if (!IsStandardAnalysis())
        return true;
    return m_pReportOptions->ChooseReports(GetAppMainWnd());
}

void CSample4170::GenerateReports(CReportModel& model, bool fMayAsk)
{
    m_pReportOptions->GenerateReports(*this, model, fMayAsk);
}

void CSample4170::ReportForDestination(CReportTypeData* pType, CReportModel* pModel,
                                       CReportDest const& destination)
{
    if (!pModel)
        return;
    CExportOptions4170 options;
    options.LoadFlags();
    std::uint16_t const m = destination.m_eContent;
    options.m_afFlags[CExportOptions::eConditionsFlag + 1] = true;
    options.m_afFlags[CExportOptions::eConditionsFlag + 2] = true;
    for (std::size_t i :
         {std::size_t(CExportOptions::eLabelsFlag), std::size_t(CExportOptions::eSampleLogFlag),
          std::size_t(CExportOptions::eConditionsFlag),
          std::size_t(CExportOptions::eFlagCount - 1)})
        options.m_afFlags[i] = m == 0;
    options.m_fCycleTables = m == 0 || m == 2;
    options.m_fP1Traces = m == 0 || m == 1;
    options.m_fP2Traces = m == 0 || m == 1;
    AddReportParameters(*pModel, pType, &options, nullptr);
}

int CSample4170::GetSelectedReportCount()
{
    return m_pReportOptions->GetSelectedReportCount();
}

std::int16_t CSample4170::SaveCollectedData(CSubsetFile* pFile)
{
    return m_pCollectedData->WriteSegment(pFile);
}

void CSample4170::BuildNewSampleId(NewSampleIDControl& out, CFileSpec const& target,
                                   CFileSpec const& source)
{
    NewSampleIDControl control;
    CFileSpec spec = target;
    CSample4170* pDefaultMethod = dynamic_cast<CSample4170*>(DefaultDocument(CMethod4170::eType));
    if (IsMethodPath(source))
    {
        CSample4170* pMethod = nullptr;
        std::unique_ptr<CMethod4170> pCreated;
        if (CMainFrameBase* pMain = GetMainFrame())
            if (CContainer* pFrame = pMain->FindOpenDocument(source))
                pMethod = dynamic_cast<CMethod4170*>(pFrame->GetSubset());
        if (!pMethod && source.IsComplete() && source.FileExists())
        {
            pCreated = std::make_unique<CMethod4170>(GetFileManager(), source, eModeEdit);
            pCreated->ConnectAndLoad();
            if (pCreated->IsLoaded())
                pMethod = pCreated.get();
        }
        if (pMethod)
        {
            NewSampleIDControl& methodControl = pMethod->GetSampleIdControl();
            control.CopySettings(methodControl);
            spec.SetFolder(control.m_fUseFolder != 0 ? control.m_sFolder
                                                     : CDefaults::Instance().GetDataFolder());
            std::uint32_t ulNumber = 0;
            CFileSpec sequenceSource = source;
            if (control.m_fUseFolder != 0 && control.m_fAutoNumber != 0)
            {
                bool const fNamed = !target.GetName().IsEmpty();
                ulNumber = MakeUniqueFileName(spec, pMethod, pMethod);
                if (fNamed)
                {
                    methodControl.SetSequence(source, methodControl.m_nSequence + 1);
                    pMethod->Save(CFileSpec());
                }
            }
            else
            {
                if (pDefaultMethod)
                {
                    control.SetIdTemplate(pDefaultMethod->GetSampleIdControl().GetIdTemplate());
                    sequenceSource = pDefaultMethod->GetFileSpec();
                }
                ulNumber = MakeUniqueFileName(spec, pDefaultMethod, pMethod);
            }
            control.SetSequence(sequenceSource, ulNumber);
        }
        else
            control.SetSequence(CFileSpec(), 0);
    }
    else if (pDefaultMethod && source == pDefaultMethod->GetFileSpec())
    {
        spec.SetFolder(CDefaults::Instance().GetDataFolder());
        std::uint32_t const ulNumber = SetDefaultFileName(spec, CMethod4170::eType);
        control.CopySettings(pDefaultMethod->GetSampleIdControl());
        control.SetSequence(CFileSpec(), ulNumber);
    }
    else
        control.SetSequence(CFileSpec(), 0);
    out.CopySettings(control);
    out.SetSequence(CFileSpec(), control.m_nSequence);
}

CReportDataItemBase* CSample4170::AddReportParameters(CReportModel& model,
                                                      CReportTypeData* pReportType,
                                                      CExportOptions* pOptions,
                                                      CReportDataItemBase* pPrevious)
{
    auto* pExport = dynamic_cast<CExportOptions4170*>(pOptions);
    if (!pExport || !pReportType)
        return pPrevious;
    bool const fHeadings = pExport->ShowsLabels();
    CReportDataItemBase* pLast = pPrevious;
    auto heading = [&](unsigned int uiText)
    {
        if (fHeadings)
            pLast = AddHeading(uiText, model, *pReportType, pLast);
    };
    heading(eTextInformationHeading);
    pLast = m_pSampleInfo->AddReportParameters(model, pReportType, pOptions, pLast);
    heading(eTextCupHeading);
    pLast = m_pSampleInfo->GetCup().AddReportParameters(model, pReportType, pOptions, pLast);
    if (pExport->m_afFlags[CExportOptions::eConditionsFlag])
    {
        heading(eTextConditionsHeading);
        pLast = m_pAnalysisConditions->AddReportParameters(model, pReportType, pOptions, pLast);
        heading(eTextReportOptionsHeading);
        pLast = m_pReportOptions->AddReportParameters(model, pReportType, pOptions, pLast);
    }
    bool const fRun = (m_uStatus & (eStatusAnalysed | eStatusAnalysing | eStatusMarked)) != 0;
    if (fRun && (pExport->m_fCycleTables || pExport->m_fP1Traces || pExport->m_fP2Traces))
    {
        heading(m_pSampleInfo->m_fStatusFlag != 0 ? eTextFlaggedResultsHeading
                                                  : eTextResultsHeading);
        pLast = m_pCollectedData->AddReportParameters(model, pReportType, pOptions, pLast);
    }
    if (pExport->m_afFlags[CExportOptions::eSampleLogFlag] && m_pSampleLog)
    {
        heading(CSampleLog::GetLogTableTitleId());
        pLast = m_pSampleLog->AddReportParameters(model, pReportType, pOptions, pLast);
    }
    return pLast;
}

void CSample4170::NotifyChange(std::uint16_t uwFlags)
{
    if ((uwFlags & eChangeClearsData) != 0)
        m_pCollectedData->Clear();
}

bool CSample4170::IsStandardAnalysis() const
{
    return m_pAnalysisConditions->GetData().m_uAnalysisType == 0;
}

void CSample4170::GetFoamInputs(SFoamInputs& in) const
{
    in.m_dCellVolume = m_pCollectedData->GetCellVolume().GetValue();
    in.m_dExpansionVolume = m_pCollectedData->GetExpansionVolume().GetValue();
    in.m_ubReversedFormula = m_pCollectedData->GetReversedFormula() != 0 ? 1 : 0;
    in.m_dSampleMass = m_pSampleInfo->GetMass().GetValue();
    in.m_dCupVolume = m_pSampleInfo->m_pCup->GetVolume();
    CMaterialProperties const& material = m_pSampleInfo->m_MaterialProperties;
    in.m_dMaterialDensity = material.GetDensity().GetValue();
    in.m_dDensity4 = material.m_Density4.GetValue();
    in.m_dDensity3 = material.m_Density3.GetValue();
}

void CSample4170::ComputeGeometricVolume(SFoamGeometry& g) const
{
    g.m_dExpectedDensity = m_pAnalysisConditions->GetData().m_ExpectedDensity.GetValue();
    g.m_dSampleMass = m_pSampleInfo->GetMass().GetValue();
    ComputeFoamVolume(m_pSampleInfo->m_Geometry, g);
}

void CSample4170::ComputeCutSurface(SFoamGeometry& g) const
{
    ComputeGeometricVolume(g);
    ComputeFoamCutSurface(m_pSampleInfo->m_Geometry, g);
}
} // namespace NKyn
