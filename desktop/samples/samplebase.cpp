#include "samplebase.h"

#include "collecteddatabase.h"
#include "container.h"
#include "defaults.h"
#include "fileattr.h"
#include "filesubsystem.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "reportdelivery.h"
#include "reportitem.h"
#include "sampleevents.h"
#include "sampleinformation.h"
#include "samplelog.h"
#include "subsetfile.h"

#include <cwctype>
#include <limits>

namespace
{
// Attribute 3's leading digits; 0 when there are none.
std::uint16_t LeadingNumber(CStr const& s)
{
    std::uint32_t ul = 0;
    for (wchar_t const c : s.Text())
    {
        if (c < L'0' || c > L'9')
            break;
        ul = ul * 10 + static_cast<std::uint32_t>(c - L'0');
        if (ul > std::numeric_limits<std::uint16_t>::max())
            return std::numeric_limits<std::uint16_t>::max();
    }
    return static_cast<std::uint16_t>(ul);
}

std::uint16_t StatusOfAttribute(CSubsetFile const& file)
{
    std::uint16_t const u = LeadingNumber(file.GetAttribute(3));
    return u != 0 ? u : std::uint16_t(CSampleBase::eStatusNotAnalysed);
}

CStr StatusText(std::uint16_t u)
{
    return CStr(MakeFormat(L"%d") % u);
}

SSubsetKey FileKey(CFileSpec const& path)
{
    return SSubsetKey{0, path.GetPath()};
}

TWndHandle MainWindowHandle()
{
    CMainFrameBase* pMain = GetMainFrame();
    CWnd* pWnd = pMain ? pMain->GetSafeWnd() : nullptr;
    return pWnd ? pWnd->GetHandle() : TWndHandle{};
}

CSampleBase* DefaultDocumentOf(std::uint16_t uwType)
{
    return g_pFileSubsystem ? dynamic_cast<CSampleBase*>(g_pFileSubsystem->GetTypeData(uwType))
                            : nullptr;
}

// Whether a document of this open mode m may be opened beside one open in mode b; -1 for the
// part base's own answer.
int OpenAnswer(int m, int b, bool fInEditor)
{
    int const iRefuse = CBaseRequest::eRefuse;
    int const iAccept = CBaseRequest::eAccept;
    switch (m)
    {
    case 4:
        return (b == 4 || b == 7) ? iRefuse : -1;
    case 5:
        if (b == 5)
            return iRefuse;
        if (b == 4)
            return fInEditor ? iAccept : iRefuse;
        return iAccept;
    case 7:
        if (b == 4)
            return fInEditor ? iAccept : iRefuse;
        return b == 7 ? iRefuse : iAccept;
    case 9:
        return (b == 9 || b == 7) ? iRefuse : -1;
    default:
        return -1;
    }
}
} // namespace

unsigned int GetSampleStatusTextId(std::uint16_t uStatus)
{
    switch (uStatus)
    {
    case 0:
        return 1505;
    case 1:
        return 1506;
    case 2:
        return 1507;
    case 4:
        return 1508;
    case 8:
        return 1509;
    default:
        return 0;
    }
}

CSampleBase::CSampleBase(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CCoordSubset(pHub, path, iMode, 1), m_SampleIdControl(this)
{
    m_OpenResult.Set(SResultCode::eKindOkMore, 0);
    if (m_pFile || !pHub)
        return;
    bool const fRun = iMode == eModeRun || iMode == eModeFurther;
    bool const fEdit = iMode == eModeEdit || iMode == eModeEditOwn;
    if (!fRun && !fEdit)
        return;
    // The mode goes with the question, so that the holder answers by its own rules.
    CBaseRequest request(fRun ? eKindOpenForRun : eKindOpenForEdit, iMode,
                         CBaseRequest::ePayloadNone);
    if (pHub->AskClients(this, FileKey(path), request) == CBaseRequest::eRefuse)
        m_OpenResult.Set(eFailureKind, fRun ? eOpenRefusedRun : eOpenRefusedEdit);
}

CSampleBase::~CSampleBase()
{
    // A status that was never saved in place goes back to what the file held.
    CSubsetFile* pRoot = GetRootFile();
    if (m_uStoredStatus != 0 && IsTopLevel() && pRoot)
    {
        pRoot->SetAttribute(3, StatusText(m_uStoredStatus));
        pRoot->Commit();
    }
}

int CSampleBase::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    SSubsetKey const rootKey = GetRootKey();
    if (!m_fLoaded || rootKey.IsEmpty() || key != rootKey)
        return CCoordSubset::OnRequest(key, request);
    int const b = GetOpenMode();
    switch (request.m_lKind)
    {
    case CBaseRequest::eKindConnect:
    case eKindOpenForRun:
    case eKindOpenForEdit:
    {
        int const iAnswer = OpenAnswer(request.m_lMode, b, IsInEditor());
        if (iAnswer >= 0)
            return iAnswer;
        return request.m_lKind == CBaseRequest::eKindConnect ? CCoordSubset::OnRequest(key, request)
                                                             : int(CBaseRequest::eNotConcerned);
    }
    case eKindStatusQuery:
    case eKindStatusChange:
    {
        auto* pCode = dynamic_cast<CodeRequest*>(&request);
        if (!pCode || request.m_lPayload != eStatusRequestType ||
            (b != eModeEdit && b != eModeEditShared))
            return CBaseRequest::eNotConcerned;
        if (request.m_lKind == eKindStatusQuery)
            pCode->m_lCode = m_uStatus;
        else
        {
            SetStatus(static_cast<std::uint16_t>(pCode->m_lCode));
            // The run that sent it owns the status now: closing this copy must not put the
            // old number back under the run.
            m_uStoredStatus = 0;
        }
        return CBaseRequest::eAccept;
    }
    default:
        return CCoordSubset::OnRequest(key, request);
    }
}

int CSampleBase::ShowOpenError()
{
    if (m_OpenResult.IsOk())
        return CCoordSubset::ShowOpenError();
    int const iCode = m_OpenResult.GetCode();
    if (iCode != eOpenRefusedRun && iCode != eOpenRefusedEdit)
        return CCoordSubset::ShowOpenError();
    unsigned int const uiText =
        iCode == eOpenRefusedRun ? eTextOpenRefusedRun : eTextOpenRefusedEdit;
    CMsgBox().Show(CStr(FormatFromStringId(uiText) % GetFileSpec().GetPath().Text()));
    return 0;
}

int CSampleBase::Save(CFileSpec const& path)
{
    if (!m_fLoaded)
        return 0;
    CSubsetFile* pRoot = GetRootFile();
    if (path.IsEmpty())
    {
        m_uStoredStatus = 0;
        int const iMode = GetOpenMode();
        if (iMode == eModeFurther)
            return WriteSegment(pRoot) != 0 ? 1 : 0;
        if (iMode == eModeRun)
        {
            bool const fSaved = SaveCollectedData(pRoot) != 0;
            if (fSaved && IsTopLevel() && pRoot)
                pRoot->Commit();
            return fSaved ? 1 : 0;
        }
    }
    return CCoordSubset::Save(path);
}

int CSampleBase::CommitIfWritable()
{
    CSubsetFile* pRoot = GetRootFile();
    int const iMode = GetOpenMode();
    if (!m_fLoaded || !pRoot || (iMode != eModeEdit && iMode != eModeRun && iMode != eModeEditOwn))
        return 0;
    return pRoot->FlushAndRewind() ? 1 : 0;
}

void CSampleBase::WriteSampleAttributes(CSubsetFile& file, bool fStatus)
{
    if (fStatus)
        file.SetAttribute(3, StatusText(m_uStatus));
    CSampleInformationBase const* pInfo = GetSampleInformation();
    file.SetAttribute(4, pInfo ? pInfo->m_sInfoValue1 : CStr());
    file.SetAttribute(1, CStr(L"V01.00"));
    file.SetAttribute(2, CStr(L"Sample"));
    file.SetAttribute(9, pInfo ? pInfo->m_sMethod : CStr());
}

std::int16_t CSampleBase::WriteSegment(CSubsetFile* pFile)
{
    if (!pFile)
        return 0;
    if (IsTopLevel())
    {
        int const iMode = GetOpenMode();
        bool const fStatus = (m_uStatus == eStatusAnalysing && iMode == eModeRun) ||
                             iMode == eModeEdit || iMode == eModeEditOwn;
        WriteSampleAttributes(*pFile, fStatus);
        pFile->Commit();
    }
    if (m_pHub)
    {
        CBaseRequest written(eKindSaved, 1, CBaseRequest::ePayloadNone);
        m_pHub->Broadcast(this, FileKey(pFile->GetPath()), written);
    }
    CSampleEvtNotify::NotifySaved(GetFileSpec(), pFile);
    return 1;
}

CStr const& CSampleBase::GetTitle()
{
    CSampleInformationBase* pInfo = GetSampleInformation();
    return pInfo ? pInfo->GetTitle() : CCoordSubset::GetTitle();
}

void CSampleBase::SetTitle(CStr const& sText)
{
    if (CSampleInformationBase* pInfo = GetSampleInformation())
        pInfo->SetTitle(sText);
    else
        CCoordSubset::SetTitle(sText);
}

void CSampleBase::Clear()
{
    m_uStatus = eStatusNotAnalysed;
    CSubsetFile* pRoot = GetRootFile();
    if (IsTopLevel() && pRoot && GetOpenMode() == eModeEdit)
        WriteSampleAttributes(*pRoot, true);
    if (m_pSampleLog)
        m_pSampleLog->Clear();
}

std::int16_t CSampleBase::ReadBody(std::istream& /*is*/)
{
    ReadStatusAttribute(GetRootFile());
    return 1;
}

std::int16_t CSampleBase::WriteBody(std::ostream& os)
{
    return os.good() ? 1 : 0;
}

void CSampleBase::ReadStatusAttribute(CSubsetFile* pFile)
{
    if (pFile)
        m_uStatus = StatusOfAttribute(*pFile);
}

bool CSampleBase::CanRun()
{
    CMainFrameBase* pMain = GetMainFrame();
    int const iMask = pMain ? pMain->GetStatusMaskAll() : 0;
    if ((GetStatus() & iMask) != 0)
        return true;
    CSubsetFile* pRoot = GetRootFile();
    return pRoot && (GetApplicationVersionNumber(pRoot->GetAttribute(0), pRoot->GetAttribute(3)) &
                     iMask) != 0;
}

SDateTime CSampleBase::GetStartTime() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetStartTime() : SDateTime(0);
}

SDateTime CSampleBase::GetEndTime() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetEndTime() : SDateTime(0);
}

std::uint16_t CSampleBase::GetUnitNumber() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetUnit() : 0;
}

wchar_t CSampleBase::GetCodeLetter() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetLetter() : L' ';
}

CStr CSampleBase::GetSerialText() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetSerial() : CStr();
}

std::uint16_t CSampleBase::GetFlagWord() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetFlag() : 0;
}

void CSampleBase::SetStatus(std::uint16_t uStatus)
{
    m_uStatus = uStatus;
    int const iMode = GetOpenMode();
    CSubsetFile* pRoot = GetRootFile();
    if (!pRoot || !m_pHub)
        return;
    SSubsetKey const key = GetRootKey();
    if (iMode == eModeEdit || iMode == eModeFurther || iMode == eModeEditOwn)
    {
        if (IsTopLevel())
        {
            // A file without a status shows 8, and 8 is what it goes back to.
            if (m_uStoredStatus == 0)
                m_uStoredStatus = StatusOfAttribute(*pRoot);
            pRoot->SetAttribute(3, StatusText(uStatus));
        }
        CodeRequest broadcast(1, eKindStatusBroadcast);
        broadcast.SetCode(uStatus, 0, nullptr);
        m_pHub->Broadcast(this, key, broadcast);
    }
    else if (iMode == eModeRun)
    {
        CodeRequest change(1, eKindStatusChange);
        change.SetCode(uStatus, 0, nullptr);
        int const iAnswer = m_pHub->Request(this, key, change);
        if (iAnswer != CBaseRequest::eRefuse && IsTopLevel())
            pRoot->SetAttribute(3, StatusText(uStatus));
    }
}

void CSampleBase::SetStartTime(TTime64 const& t)
{
    if (CollectedDataBase* p = GetCollectedData())
        p->SetStartTime(SDateTime(t));
}

void CSampleBase::SetEndTime(TTime64 const& t)
{
    if (CollectedDataBase* p = GetCollectedData())
        p->SetEndTime(SDateTime(t));
}

void CSampleBase::SetUnitNumber(std::uint16_t uw)
{
    if (CollectedDataBase* p = GetCollectedData())
        p->SetUnit(uw);
}

void CSampleBase::SetCode(std::uint8_t ub)
{
    if (CollectedDataBase* p = GetCollectedData())
        p->SetCode(ub);
}

void CSampleBase::SetSerialText(CStr const& s)
{
    if (CollectedDataBase* p = GetCollectedData())
        p->SetSerial(s);
}

void CSampleBase::SetFlagWord()
{
    if (CollectedDataBase* p = GetCollectedData())
        p->SetFlag(1);
}

bool CSampleBase::CreateSampleLog()
{
    m_pSampleLog = std::make_shared<CSampleLog>(this);
    // A new sample has no log yet: nothing to read, and nothing to tell the user about.
    CSubsetFile* pRoot = GetRootFile();
    if (pRoot && pRoot->GetSegmentIds().count(CSampleLog::eLogType) != 0)
        m_pSampleLog->ConnectAndLoad();
    else
        m_pSampleLog->Connect();
    return m_pSampleLog->IsLoaded() != 0;
}

bool CSampleBase::LogEvent(SDateTime const& time, CStr const& sText)
{
    bool const fAdded = m_pSampleLog && m_pSampleLog->AddItem(time, sText);
    if (IsOptionKey(eOptionSignIn))
        CMsgBox().Log(CStr(MakeFormat(L"%s: %s") %
                           GetFileSpec().GetCompactText(eCompactPathChars).Text() % sText.Text()));
    return fAdded;
}

void CSampleBase::ApplySequenceId(CStr const& sText)
{
    CSampleInformationBase* pInfo = GetSampleInformation();
    if (!pInfo)
        return;
    CStr const sId = sText.IsEmpty() ? m_SampleIdControl.BuildSampleId() : sText;
    for (int n = 1; n <= 3; ++n)
        pInfo->ReplaceIdPlaceholder(n, sId);
}

CStr CSampleBase::NextFileName(bool fAdvance, CStr const& sPattern)
{
    CStr const sName = m_SampleIdControl.NextFileName(fAdvance, sPattern);
    if (fAdvance)
        Save(CFileSpec());
    return sName;
}

std::uint32_t CSampleBase::SetDefaultFileName(CFileSpec& spec, std::uint16_t uwType)
{
    CSampleBase* pDefault = DefaultDocumentOf(uwType);
    return MakeUniqueFileName(spec, pDefault, pDefault);
}

std::uint32_t CSampleBase::MakeUniqueFileName(CFileSpec& spec, CSampleBase* pCounter,
                                              CSampleBase* pPatternSource)
{
    if (!pCounter)
        pCounter = DefaultDocumentOf(0);
    if (!pPatternSource)
        pPatternSource = DefaultDocumentOf(0);
    if (!pCounter || !pPatternSource)
        return 0;
    CStr const sPattern = pPatternSource->m_SampleIdControl.m_sFileNameTemplate;
    spec.SetName(pCounter->NextFileName(false, sPattern));
    CFileSpec const first = spec;
    CFileSpec last;
    // A folder that holds every name of the sequence ends the search when it comes round.
    while (spec.IsComplete() && spec.FileExists() && !(spec == last))
    {
        last = spec;
        spec.SetName(pCounter->NextFileName(true, sPattern));
        if (spec == first)
            break;
    }
    return pCounter->m_SampleIdControl.m_nSequence;
}

bool CSampleBase::ApplyMethodFile(CFileSpec const& method, bool fNewSample)
{
    if (ApplyMethod(method, false) == 0)
        return false;
    auto const uwType = static_cast<std::uint16_t>(GetSubsetId());
    CSampleBase* pDefault = DefaultDocumentOf(uwType);
    if (pDefault && method == pDefault->GetFileSpec())
        ResetMethodToDefault();
    else
    {
        CSampleInformationBase* pInfo = GetSampleInformation();
        CFileManager* pManager = GetFileManager();
        if (pInfo && pManager)
            pInfo->m_sMethod = pManager->GetCachedAttribute(method, 4);
        CFileSpec target = GetFileSpec();
        if (fNewSample && !m_SampleIdControl.HasSequenceFor(method))
            target = CFileSpec(CStr(L"*.SMP"));
        NewSampleIDControl built;
        BuildNewSampleId(built, target, method);
        m_SampleIdControl.CopySettings(built);
        CFileSpec source = method;
        std::uint32_t ulNumber = built.m_nSequence;
        // Only a method that numbers its own samples keeps the number; otherwise the type's
        // default document hands them out.
        if ((built.m_fAutoNumber == 0 || built.m_fUseFolder == 0) && pDefault)
        {
            m_SampleIdControl.SetIdTemplate(pDefault->m_SampleIdControl.GetIdTemplate());
            source = pDefault->GetFileSpec();
            ulNumber = pDefault->m_SampleIdControl.m_nSequence;
        }
        m_SampleIdControl.SetSequence(source, ulNumber);
    }
    ApplySequenceId(CStr());
    return true;
}

void CSampleBase::ResetMethodToDefault()
{
    if (CSampleInformationBase* pInfo = GetSampleInformation())
        pInfo->m_sMethod = CStr(eTextDefaultMethod);
    CFileSpec source;
    auto const pfn = CCoordSubset::GetHooks().m_pfnGetDefaultDocumentPath;
    if (pfn && pfn(static_cast<std::uint16_t>(GetSubsetId()), source))
        if (CSampleBase* pDefault = DefaultDocumentOf(static_cast<std::uint16_t>(GetSubsetId())))
            m_SampleIdControl.SetSequence(source, pDefault->m_SampleIdControl.m_nSequence);
}

void CSampleBase::SetSequenceSource(NewSampleIDControl const& control)
{
    m_SampleIdControl.SetIdTemplate(control.GetIdTemplate());
    m_SampleIdControl.SetSequence(GetFileSpec(), control.m_nSequence);
}

void CSampleBase::ResetSampleIdFolder()
{
    m_SampleIdControl.m_sFolder = CDefaults::Instance().GetDataFolder();
}

void CSampleBase::SetInfoValue2(CStr const& s)
{
    if (CSampleInformationBase* pInfo = GetSampleInformation())
        pInfo->SetInfoFieldValue(2, s);
}

void CSampleBase::SetInfoValue3(CStr const& s)
{
    if (CSampleInformationBase* pInfo = GetSampleInformation())
        pInfo->SetInfoFieldValue(3, s);
}

CStr CSampleBase::GetEndTimeText() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetEndTimeText() : CStr();
}

CStr CSampleBase::GetStartTimeText() const
{
    CollectedDataBase const* p = GetCollectedData();
    return p ? p->GetStartTimeText() : CStr();
}

void CSampleBase::SetSecondText(CStr const& s)
{
    // The text the run's wizard stamps into its samples: the user who starts the run.
    if (CollectedDataBase* p = GetCollectedData())
        p->SetUser(s);
}

void CSampleBase::ReportSample(CSampleBase* pSample, CReportDest const& destination, bool fAskFirst,
                               bool fAtCommand)
{
    if (!pSample)
        return;
    std::unique_ptr<CSampleBase> const pOwned(pSample);
    if (fAskFirst && !pSample->ChooseReports())
        return;
    CFileSpec const path = pSample->GetFileSpec();
    if (pSample->GetSelectedReportCount() == 0)
    {
        CMsgBox().Post(CStr(FormatFromStringId(eTextNoReportChosen) % path.GetFileName().Text()));
        return;
    }
    CMainFrameBase* pMain = GetMainFrame();
    CWinModel* pModel = pMain ? pMain->GetModel() : nullptr;
    if (pModel)
        pModel->BeginWaitCursor();
    auto pReport = std::make_shared<CReportModel>();
    CStr const sShort = path.GetCompactText(eCompactPathChars);
    pReport->SetTitle(CStr(eTextSampleReport) + sShort);
    if (IsOptionKey(eOptionSignIn))
    {
        CSubsetFile* pRoot = pSample->GetRootFile();
        bool const fRunning =
            pRoot && GetApplicationVersionNumber(pRoot->GetAttribute(0), pRoot->GetAttribute(3)) ==
                         eStatusAnalysing;
        CContainer* pFrame = pMain ? pMain->FindOpenDocument(path) : nullptr;
        if (fRunning || (pFrame && pFrame->IsModified()))
        {
            pReport->SetTitle(CStr(eTextProvisionalReport) + sShort);
            pReport->SetPreliminary();
        }
    }
    pSample->GenerateReports(*pReport,
                             fAtCommand && destination.m_eDestKind == CReportDest::eDestScreen);
    if (!pReport->GetReportTypes().empty())
        ShowReportAtDestination(MainWindowHandle(), pReport, destination, path);
    else
        CMsgBox().Show(CStr(FormatFromStringId(eTextNoReportMade) % path.GetPath().Text()));
    if (pModel)
        pModel->EndWaitCursor();
}

CReportDataItemBase* CSampleBase::AddHeading(unsigned int uiTextId, CReportModel& /*model*/,
                                             CReportTypeData& type, CReportDataItemBase* pPrevious)
{
    auto* pItem = static_cast<CReportTextData*>(type.AddTextItem());
    pItem->SetText(CStr(uiTextId));
    SRptFont font = pItem->GetFont();
    font.m_nSize = eHeadingFontSize;
    font.m_byEffects |= SRptFont::eBold;
    font.m_bUseStyle = 0;
    pItem->SetFont(font);
    pItem->m_byFlags = 1;
    pItem->SetRect(SRect{30, 0, 775, 20}, false);
    if (pPrevious)
        pItem->LinkTo(pPrevious, eHeadingLink);
    else
        pItem->ResetLinks();
    return pItem;
}

void CSampleBase::ReportToDestination(CReportDest const& destination)
{
    auto pReport = std::make_shared<CReportModel>();
    CStr const sTitle(FormatFromStringId(eTextReportTitle) % GetFileSpec().GetFileName().Text());
    pReport->SetTitle(sTitle);
    CReportTypeData* pType = pReport->AddReportType(sTitle);
    ReportForDestination(pType, pReport.get(), destination);
    ShowReportAtDestination(MainWindowHandle(), pReport, destination, GetFileSpec());
}

void CSampleBase::ReportSampleFile(CFileSpec const& path, CReportDest const& destination,
                                   bool fAskFirst, bool fAtCommand)
{
    CCoordSubset* pPart = OpenDocumentFile(path, eModeReadOnly, 1);
    auto* pSample = dynamic_cast<CSampleBase*>(pPart);
    if (pSample && pSample->IsLoaded())
    {
        ReportSample(pSample, destination, fAskFirst, fAtCommand);
        return;
    }
    delete pPart;
    CMsgBox().Post(CStr(FormatFromStringId(eTextNotASample) % path.GetFileName().Text()));
}
