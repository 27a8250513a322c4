// The main frame's commands of the file menu that work on whole documents: new, open, save,
// save all, save as, close, close all and the editing of a type's default document, with
// the save-as road that a document frame also takes for a new document.
#include "accountinfo.h"
#include "container.h"
#include "coordsubset.h"
#include "defaults.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "filetypes.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "shelllibrary.h"
#include "subsetfile.h"
#include "zmenu.h"

#include <cwchar>
#include <set>

namespace
{
constexpr int s_iSignInOptionKey = 8;
constexpr std::uint16_t s_uwAlwaysSavedType = 300;
constexpr std::uint16_t s_uwMethodPatternType = 338;
constexpr int s_iOpenMode = 3;
constexpr int s_iSaveMainMode = 15;
constexpr int s_iSaveOtherMode = 16;
constexpr int s_iSampleKind = 1;
constexpr int s_iServiceTestKind = 3;
constexpr int s_iSpcKind = 21;
constexpr int s_iCompactChars = 54;
constexpr int s_iServiceModeItem = 22;

CWnd* MainWnd()
{
    return GetMainFrame() ? GetMainFrame()->GetSafeWnd() : nullptr;
}

void ShowFormatted(unsigned int uiTextId, CStr const& sArg)
{
    CMsgBox().Show(CStr(FormatFromStringId(uiTextId) % sArg.Text()), MainWnd());
}

void ShowFormatted2(unsigned int uiTextId, CStr const& sFirst, CStr const& sSecond)
{
    CMsgBox().Show(CStr(FormatFromStringId(uiTextId) % sFirst.Text() % sSecond.Text()), MainWnd());
}

CFrameSamples* SampleOps(CCoordSubset* pPart)
{
    CFrameSamples* p = GetFrameSamples();
    return p && pPart && p->IsSample(*pPart) ? p : nullptr;
}

bool IsMethodPattern(std::uint16_t uwType)
{
    return CDefaults::Instance()
               .GetFilePattern(static_cast<short>(uwType))
               .CompareNoCase(CDefaults::Instance().GetFilePattern(s_uwMethodPatternType)) == 0;
}

// Every file type of a path's extension that the frame's document can be saved as.
void AddLinkedTypes(std::set<int>& types, CCoordSubset* pPart)
{
    for (SLinkedType const& linked : pPart->GetLinkedTypes())
        types.insert(linked.m_uwFileType);
}

// The name of a title for SetName ("title.*": a dot in the title stays in the name); empty
// when there is no title.
CStr NameFromTitle(CCoordSubset* pPart, CFileSpec const& path)
{
    if (path.FileExists() || pPart->GetTitle().IsEmpty())
        return CStr();
    return pPart->GetTitle() + CStr(L".*");
}

// The file subsystem keeps its default documents for the whole run: their frames never delete
// them.
void OpenDefaultDocumentEditor(CCoordSubset& defaultDocument)
{
    if (CContainer* pFrame = defaultDocument.OpenEditor())
        pFrame->SetOwnsSubset(false);
}
} // namespace

int CMainFrameBase::OnNewDocument(zEvent*)
{
    bool fOk = false;
    std::uint16_t const uwType = SelectNewDocumentType(&fOk);
    if (!fOk || uwType == 0)
        return 0;
    if (CCoordSubset* pPart = CreateNewDocument(uwType))
        OpenNewDocumentEditor(pPart);
    return 1;
}

CCoordSubset* CMainFrameBase::CreateNewDocument(std::uint16_t uwType)
{
    CFileSpec path;
    if (g_pFileSubsystem)
        path.SetFolder(g_pFileSubsystem->GetSelectorInfo(s_iSampleKind).GetSpec().GetFolder());
    path.SetFileName(CStr(L"*.SMP"));
    CFrameSamples* pSamples = GetFrameSamples();
    if (pSamples)
        pSamples->SetDefaultFileName(path, uwType);
    CCoordSubset* pDefault = g_pFileSubsystem ? g_pFileSubsystem->GetTypeData(uwType) : nullptr;
    if (pDefault)
        if (CSubsetFile* pRoot = pDefault->GetRootFile())
            pRoot->Reopen();
    CCoordSubset* pPart = CreateDocumentForType(uwType, path, CCoordSubset::eModeEdit, 1);
    if (!pPart)
    {
        ShowFormatted(eCannotCreateText, path.GetName());
        return nullptr;
    }
    if (CFrameSamples* p = pPart->IsLoaded() ? SampleOps(pPart) : nullptr)
    {
        if (pDefault)
        {
            p->AdvanceSampleId(*pDefault);
            p->TakeDefaultSettings(*pPart, *pDefault);
        }
        p->ApplySequenceId(*pPart, CStr());
    }
    return pPart;
}

CContainer* CMainFrameBase::OpenNewDocumentEditor(CCoordSubset* pPart)
{
    if (!pPart)
        return nullptr;
    if (pPart->IsLoaded())
    {
        if (CSubsetFile* pRoot = pPart->GetRootFile())
            RememberAttributes(pPart->GetFileSpec().GetPath(), pRoot->GetAttributes());
        // The frame owns the document once it stands.
        if (CContainer* pFrame = pPart->OpenEditor())
        {
            pFrame->SetNewDocument(true);
            // Named from its default settings, it still exists only in memory: Save must
            // write it.
            pFrame->SetModified(true);
            return pFrame;
        }
    }
    CStr const sName = pPart->GetFileSpec().GetName();
    delete pPart;
    ShowFormatted(eCannotCreateText, sName);
    return nullptr;
}

CContainer* CMainFrameBase::NewDocumentOfType(std::uint16_t uwType)
{
    CCoordSubset* pPart = CreateNewDocument(uwType);
    return pPart ? OpenNewDocumentEditor(pPart) : nullptr;
}

int CMainFrameBase::OnOpenDocuments(zEvent*)
{
    if (!g_pFileSubsystem)
        return 0;
    CFileTypeData const types;
    CFileSpec defaultPath;
    defaultPath.SetFolder(g_pFileSubsystem
                              ->GetSelectorInfoForFileType(
                                  types.FindByExtension(m_DefaultSampleSpec.GetPath()).m_lType)
                              .GetSpec()
                              .GetFolder());
    defaultPath.SetFileName(m_DefaultSampleSpec.GetFileName());
    if (CCoordSubset* pFirst = g_pFileSubsystem->GetTypeData(0))
        if (CFrameSamples* p = GetFrameSamples())
            p->SetDefaultFileName(defaultPath, static_cast<std::uint16_t>(pFirst->GetSubsetId()));

    SFileSelectParams params = GetFileSelectParams(s_iOpenMode);
    params.LoadTitle(eOpenTitleText);
    params.SetShowColumn1640(true);
    params.SetShowColumn1641(true);
    CFileSelector selector(params, defaultPath.GetPath(),
                           &g_pFileSubsystem->GetSelectorInfo(s_iSampleKind), 0, CStr(),
                           GetSafeWnd());
    AddDocumentFilters(&selector);
    if (!selector.Run())
        return 1;
    std::vector<CStr> paths = selector.GetSelectedPaths();
    if (paths.empty() && !selector.GetChosenPath().IsEmpty())
        paths.push_back(selector.GetChosenPath());
    bool const fDefaultChosen = paths.size() == 1 && CFileSpec(paths.front()) == defaultPath;
    for (CStr const& sPath : paths)
        OpenOneDocument(CFileSpec(sPath), fDefaultChosen);
    return 1;
}

void CMainFrameBase::OpenOneDocument(CFileSpec const& path, bool fDefaultChosen)
{
    if (CContainer* pShown = FindOpenDocument(path))
    {
        pShown->Activate();
        return;
    }
    CCoordSubset* pPart = nullptr;
    if (path.IsComplete())
    {
        std::uint16_t const uwDefault = g_pFileSubsystem->GetTypeForDefaultPath(path);
        if (uwDefault != 0)
        {
            CCoordSubset* pDefault = g_pFileSubsystem->GetTypeData(uwDefault);
            if (pDefault && pDefault->IsLoaded())
                OpenDefaultDocumentEditor(*pDefault);
            return;
        }
        pPart = OpenDocumentFile(path, CCoordSubset::eModeEdit, 1);
        if (pPart && pPart->IsLoaded())
        {
            CSubsetFile* pRoot = pPart->GetRootFile();
            if (pRoot && std::wcstol(pRoot->GetAttribute(3).Text().c_str(), nullptr, 10) == 0 &&
                !path.HasExtensionOf(CStr(L"*.SMP")))
            {
                pRoot->SetAttribute(3, CStr(L"8"));
                pRoot->Commit();
                pPart->CommitIfWritable();
            }
        }
        else
        {
            ShowFormatted2(eOpenFailedText, path.GetCompactText(s_iCompactChars),
                           CStr(static_cast<unsigned int>(eNoDocumentText)));
            delete pPart;
            return;
        }
    }
    else
    {
        std::uint16_t uwType = 0;
        if (!ResolveTypeOfPath(&uwType, path) || uwType == 0)
            return;
        pPart = CreateDocumentForType(uwType, path, CCoordSubset::eModeEdit, 1);
        if (!pPart)
            return;
        if (!pPart->IsLoaded())
        {
            delete pPart;
            return;
        }
        if (CSubsetFile* pRoot = pPart->GetRootFile())
            RememberAttributes(path.GetPath(), pRoot->GetAttributes());
    }
    if (CFrameSamples* p = SampleOps(pPart))
    {
        CCoordSubset* pFirst = g_pFileSubsystem->GetTypeData(0);
        if (fDefaultChosen && pFirst && pFirst->GetSubsetId() == pPart->GetSubsetId())
        {
            p->AdvanceSampleId(*pFirst);
            p->TakeDefaultSettings(*pPart, *pFirst);
        }
        if (!IsMethodPattern(static_cast<std::uint16_t>(pPart->GetSubsetId())))
            p->ApplySequenceId(*pPart, CStr());
    }
    // The editor's frame owns the document from here on.
    if (pPart->OpenEditor())
        return;
    // A sample that cannot be edited (held by another editor, say) says so.
    if (SampleOps(pPart))
        ShowFormatted(eCannotCreateText, path.GetName());
    delete pPart;
}

void CMainFrameBase::AddDocumentFilters(CFileSelector* pSelector)
{
    AddRegisteredFilters(pSelector);
    pSelector->AddCombinedFilter(CStr(static_cast<unsigned int>(eCombinedFilterText)));
    pSelector->GetFilters().AddAllFilesFilter();
}

void CMainFrameBase::AddRegisteredFilters(CFileSelector* pSelector)
{
    CFileTypeData const types;
    for (auto const& [uwType, kind] : m_mapKinds)
    {
        SFileTypeEntry const& entry = types.FindByExtension(kind.m_sPattern);
        if (entry.m_lLibraryGroup != CFileTypeData::eNoLibrary)
            pSelector->AddTypeFilter(entry.m_lType);
    }
}

void CMainFrameBase::AddTypeFilters(CFileSelector* pSelector)
{
    CFileTypeData const types;
    for (auto const& [uwType, kind] : m_mapKinds)
    {
        // The table's first row answers an extension it does not know.
        SFileTypeEntry const& entry = types.FindByExtension(kind.m_sPattern);
        if (CFileSpec(entry.m_sPattern).IsSameExtension(CFileSpec(kind.m_sPattern)))
            pSelector->AddTypeFilter(entry.m_lType);
    }
}

void CMainFrameBase::AddSaveAsFilters(CCoordSubset* pPart, CFileSelector* pSelector)
{
    CFileTypeData const types;
    auto const uwOwn = static_cast<std::uint16_t>(pPart->GetSubsetId());
    auto const itOwn = m_mapKinds.find(uwOwn);
    bool const fOwnIsMain = itOwn != m_mapKinds.end() && itOwn->second.m_fMainDocument;
    std::set<int> collected;
    for (auto const& [uwMain, patterns] : m_mapCompanions)
    {
        if (uwMain != uwOwn && fOwnIsMain)
            continue;
        for (auto const& [sPattern, uwType] : patterns)
        {
            CCoordSubset* pChild = pPart->FindChild(uwType);
            if (!pPart->IsType(uwType) && !pChild)
                continue;
            collected.insert(types.FindByExtension(sPattern).m_lType);
            if (uwType == uwOwn && IsMainDocumentPath(pPart->GetFileSpec()))
                AddLinkedTypes(collected, pPart);
            if (pChild)
                AddLinkedTypes(collected, pChild);
        }
    }
    for (int iType : collected)
        pSelector->AddTypeFilter(iType);
}

namespace
{
// The report window answers the command itself (it refuses what a provisional report may
// not do); false when no report window is active.
bool PassToReport(CReportFrameIf* pReport, unsigned int uCommand)
{
    CWnd* pWnd = pReport ? pReport->GetReportWnd() : nullptr;
    if (!pWnd)
        return false;
    pWnd->SendMessage(eWmCommand, uCommand);
    return true;
}
} // namespace

int CMainFrameBase::OnSaveDocument(zEvent*)
{
    if (PassToReport(GetActiveReportFrame(), eReportSaveCommand))
        return 1;
    CContainer* pFrame = GetActiveDocumentFrame(0, false);
    if (!pFrame)
        return 0;
    pFrame->SaveDocument(0);
    return 1;
}

int CMainFrameBase::OnSaveAllDocuments(zEvent*)
{
    // Saving may replace frames; the walk goes over the list as it was.
    std::vector<CContainer*> const frames = m_vecDocFrames;
    for (CContainer* pFrame : frames)
        if (std::find(m_vecDocFrames.begin(), m_vecDocFrames.end(), pFrame) != m_vecDocFrames.end())
            pFrame->SaveDocument(0);
    return 1;
}

int CMainFrameBase::OnCloseDocument(zEvent*)
{
    CContainer* pFrame = GetActiveDocumentFrame(0, false);
    if (!pFrame)
        return 0;
    pFrame->Close(false);
    return 1;
}

int CMainFrameBase::OnCloseAllDocuments(zEvent*)
{
    CloseAllDocuments(false);
    return 1;
}

int CMainFrameBase::OnPrintReport(zEvent*)
{
    PassToReport(GetActiveReportFrame(), ePrintCommand);
    return 1;
}

int CMainFrameBase::OnPreviewReport(zEvent*)
{
    PassToReport(GetActiveReportFrame(), ePrintPreviewCommand);
    return 1;
}

int CMainFrameBase::OnSaveDocumentAs(zEvent*)
{
    if (PassToReport(GetActiveReportFrame(), eReportSaveAsCommand))
        return 1;
    CContainer* pFrame = GetActiveDocumentFrame(0, false);
    if (!pFrame)
        return 1;
    if (pFrame->HasErrors())
    {
        CMsgBox().Show(static_cast<unsigned int>(CContainer::eCannotSaveWithErrorsText),
                       GetSafeWnd());
        return 1;
    }
    CCoordSubset* pPart = pFrame->GetSubset();
    if (!pPart)
        return 1;
    if (!FindKindByExtension(pPart->GetFileSpec().GetPath(), nullptr).m_fFound)
    {
        ShowFormatted(eNoKindText, pPart->GetFileSpec().GetFileName());
        return 1;
    }
    if (CContainer* pExact = GetActiveDocumentFrame(0, true); pExact && pExact->GetSubset())
        pFrame = pExact;
    int const iResult = SaveDocumentAs(pFrame, true);
    if (iResult == 1)
    {
        if (pFrame->IsNewDocument())
            pFrame->SetNewDocument(false);
    }
    else if (iResult == 2)
    {
        pFrame->Close(false);
        if (CWnd* pWnd = GetSafeWnd())
            pWnd->Invalidate();
    }
    return 1;
}

bool CMainFrameBase::SaveRegisteredDocumentAs(CContainer* pFrame, bool fReopen)
{
    CCoordSubset* pPart = pFrame ? pFrame->GetSubset() : nullptr;
    if (!pPart || m_mapKinds.count(static_cast<std::uint16_t>(pPart->GetSubsetId())) == 0)
        return false;
    int const iResult = SaveDocumentAs(pFrame, fReopen);
    return iResult != 0 && iResult != 3;
}

int CMainFrameBase::SaveDocumentAs(CContainer* pFrame, bool fReopen)
{
    if (!pFrame)
        return 0;
    pFrame->Activate();
    CCoordSubset* pPart = pFrame->GetSubset();
    if (!pPart)
        return 0;
    auto const uwOwn = static_cast<std::uint16_t>(pPart->GetSubsetId());
    if (m_mapKinds.count(uwOwn) == 0)
        return 0;
    CFileSpec const oldPath = pPart->GetFileSpec();
    CFileSpec const newPath = ChooseSaveAsPath(pPart);
    if (newPath.IsEmpty())
        return 0;
    if (IsOptionKey(s_iSignInOptionKey))
    {
        SFoundKind const kind = FindKindByExtension(newPath.GetPath(), nullptr);
        if (!MayEditDocumentType(kind.m_uwType) && kind.m_uwType != s_uwAlwaysSavedType)
        {
            CMsgBox().Show(CStr(FormatFromStringId(eMayNotSaveKindText) %
                                newPath.GetFileName().Text() % GetCurrentUserText().Text()),
                           GetSafeWnd());
            return 0;
        }
    }
    CFileManager* pManager = pPart->GetFileManager();
    // A file another window holds is not written under it; its own frame may save again.
    if (pManager && newPath != oldPath &&
        (pManager->IsFileOpen(newPath) || IsDocumentOpen(newPath)))
    {
        ShowFormatted(eOpenElsewhereText, newPath.GetFileName());
        return 0;
    }
    if (pPart->MatchesLinkedType(newPath))
        return pPart->QueryOne(0) ? 3 : 0;
    SFoundKind const found = FindKindByExtension(newPath.GetPath(), pPart);
    if (!found.m_fFound || found.m_uwType == 0)
    {
        ShowFormatted(eNoKindText, newPath.GetFileName());
        return 0;
    }
    std::uint16_t const uwKind = found.m_uwType;
    CCoordSubset* pSaved = pPart->IsType(uwKind) ? pPart : pPart->FindChild(uwKind);
    if (!pSaved)
        return 0;
    if (pSaved->Save(newPath) == 0)
    {
        ShowFormatted(newPath.IsWritable() ? eSaveFailedText : eNotWritableText, newPath.GetPath());
        return 0;
    }
    ForgetAttributes(newPath.GetPath());
    if (newPath == oldPath)
    {
        pFrame->SetModified(false);
        pFrame->FireListenerEvent(eFrameChangedEvent);
        return 1;
    }
    auto const it = m_mapKinds.find(uwKind);
    if (it == m_mapKinds.end())
    {
        pFrame->UpdateTitle(CStr());
        pFrame->RefreshAll();
        pFrame->SetModified(false);
        return 2;
    }
    if (it->second.m_fStampApplication)
        StampApplication(*pSaved, newPath, static_cast<std::int16_t>(pPart->GetSubsetId()));
    if (fReopen)
    {
        std::uint16_t const uwMain = GetMainTypeOf(uwKind);
        CCoordSubset* pDefault = g_pFileSubsystem ? g_pFileSubsystem->GetTypeData(uwMain) : nullptr;
        if (pDefault != pPart && pDefault != pPart->GetParent())
            pPart->MoveToFile(oldPath, CCoordSubset::eModeEditShared);
        CCoordSubset* pReopened = ReopenDocumentAs(pFrame, uwKind, newPath);
        if (pReopened && uwKind != uwOwn)
        {
            pReopened->Save(newPath);
        }
    }
    return 2;
}

void CMainFrameBase::StampApplication(CCoordSubset& saved, CFileSpec const& path,
                                      std::int16_t iType)
{
    CFileManager* pManager = saved.GetFileManager();
    CSubsetFile* pFile = saved.GetRootFile();
    if (!pManager || !pFile || pFile->GetPath() != path)
        return;
    CStr const sName = pManager->GetApplicationName(iType);
    if (sName.IsEmpty())
        return;
    if (pFile->GetAttribute(0) != sName)
    {
        pFile->SetAttribute(0, sName);
        pFile->Commit();
    }
    pManager->SetCachedAttribute(path, 0, sName);
}

CFileSpec CMainFrameBase::ChooseSaveAsPath(CCoordSubset* pPart)
{
    if (!pPart || !g_pFileSubsystem)
        return CFileSpec();
    auto const uwType = static_cast<std::uint16_t>(pPart->GetSubsetId());
    CFileSpec path = pPart->GetFileSpec();
    if (auto const it = m_mapKinds.find(uwType); it != m_mapKinds.end())
        path.SetExtension(CFileSpec(it->second.m_sPattern).GetExtension());
    int iMode = s_iSaveOtherMode;
    CFileSelectorInfo* pInfo = nullptr;
    if (IsMainDocumentPath(path))
    {
        CContainer* pActive = GetActiveDocumentFrame(0, false);
        CFrameSamples* pSamples = SampleOps(pPart);
        if (pActive && pActive->IsNewDocument() && pSamples)
        {
            CFileSpec const own(pSamples->GetOwnFolder(*pPart));
            if (!own.IsEmpty() && own.FolderExists())
                path.SetFolder(own.GetPath());
            // The name keeps the kind's extension: proposed as it stands, it can be saved.
            CStr const sName = pSamples->GetDefaultName(*pPart);
            if (!sName.IsEmpty())
                path.SetName(sName + CStr(L".*"));
        }
        iMode = s_iSaveMainMode;
        pInfo = &g_pFileSubsystem->GetSelectorInfo(s_iSampleKind);
    }
    else if (path.HasExtensionOf(CStr(L"*.ZEZ")) || path.HasExtensionOf(CStr(L"*.ZEZ-067")))
    {
        if (CStr const s = NameFromTitle(pPart, path); !s.IsEmpty())
            path.SetName(s);
        pInfo = &g_pFileSubsystem->GetSelectorInfo(s_iServiceTestKind);
    }
    else if (path.HasExtensionOf(CStr(L"*.SPC")))
    {
        if (CStr const s = NameFromTitle(pPart, path); !s.IsEmpty())
            path.SetName(s);
        pInfo = &g_pFileSubsystem->GetSelectorInfo(s_iSpcKind);
    }
    else
    {
        if (CStr const s = NameFromTitle(pPart, path); !s.IsEmpty())
            path.SetName(s);
        int const iGroup = CFileTypeData().FindByExtension(path.GetPath()).m_lLibraryGroup;
        if (UseShellLibraries(iGroup))
            path.SetFolder(GetLibraryDefaultSaveFolder(iGroup).GetPath());
        pInfo = &g_pFileSubsystem->GetSelectorInfoForKind(iGroup);
        iMode = path.HasExtensionOf(CStr(L"*.MTH")) ? s_iSaveMainMode : s_iSaveOtherMode;
    }
    SFileSelectParams params = GetFileSelectParams(iMode);
    if (iMode == s_iSaveMainMode)
    {
        params.SetShowColumn1640(true);
        params.SetShowColumn1641(true);
    }
    CFileSelector selector(params, path.GetPath(), pInfo, 0, CStr(), GetSafeWnd());
    AddSaveAsFilters(pPart, &selector);
    if (!selector.Run() || selector.GetChosenPath().IsEmpty())
        return CFileSpec();
    std::vector<CStr> const& paths = selector.GetSelectedPaths();
    return CFileSpec(paths.empty() ? selector.GetChosenPath() : paths.front());
}

CCoordSubset* CMainFrameBase::ReopenDocumentAs(CContainer* pFrame, std::uint16_t uwType,
                                               CFileSpec const& path)
{
    SRect rcOld;
    if (CWnd* pOld = pFrame->GetWnd())
        rcOld = pOld->GetRect();
    pFrame->SetModified(false);
    if (pFrame->IsNewDocument() || pFrame->IsForeignApplicationFile())
        pFrame->SetCloseAfterSave(true);
    CCoordSubset* pPart = CreateDocumentForType(uwType, path, CCoordSubset::eModeEdit, 1);
    if (!pPart)
        return nullptr;
    CContainer* pNew = pPart->OpenEditor();
    pFrame->FireListenerEvent(eFrameReplacedEvent);
    if (!pNew)
    {
        delete pPart;
        return nullptr;
    }
    if (CWnd* pWnd = pNew->GetWnd())
    {
        SRect const rc = pWnd->GetRect();
        pWnd->MoveWindow(
            SRect{rcOld.m_left, rcOld.m_top, rcOld.m_left + rc.Width(), rcOld.m_top + rc.Height()});
    }
    if (IsMethodPattern(uwType))
    {
        if (CFrameSamples* p = GetFrameSamples())
            p->ResetSampleIdControl(*pPart);
        pNew->SetPage(std::min(pNew->GetPage(), 1));
    }
    pNew->FireListenerEvent(eFrameChangedEvent);
    return pPart;
}

int CMainFrameBase::OnEditDefaultDocument(zEvent*)
{
    if (!g_pFileSubsystem)
        return 1;
    for (std::uint16_t uwType : g_pFileSubsystem->GetFileManager().GetWellKnownTypes())
    {
        CCoordSubset* pDefault = g_pFileSubsystem->GetTypeData(uwType);
        if (!pDefault || !pDefault->IsLoaded())
            continue;
        if (CContainer* pShown = FindOpenDocument(pDefault->GetFileSpec()))
        {
            pShown->Activate();
            return 1;
        }
    }
    bool fOk = false;
    std::uint16_t const uwType = SelectDefaultDocumentType(&fOk);
    if (!fOk || uwType == 0)
        return 1;
    CCoordSubset* pDefault = g_pFileSubsystem->GetTypeData(uwType);
    if (pDefault && pDefault->IsLoaded())
        OpenDefaultDocumentEditor(*pDefault);
    return 1;
}

void CMainFrameBase::UpdateFileMenu(bool fRestricted)
{
    zMenu* pMenu = GetMainMenu();
    if (!pMenu)
        return;
    if (!m_fSaveAsBound)
    {
        m_fSaveAsBound = true;
        m_pBoundMenu = pMenu;
        pMenu->AddCommandHandler(this, &CMainFrameBase::OnSaveDocumentAs, eSaveAsCommand);
    }
    CContainer* pActive = GetActiveDocumentFrame(0, false);
    CCoordSubset* pA = pActive ? pActive->GetSubset() : nullptr;
    CCoordSubset* pB = nullptr;
    if (CWnd* pWnd = GetSafeWnd(); pWnd && !m_vecDocFrames.empty())
    {
        TWndHandle const hActive = pWnd->GetModel().GetMdiActive(pWnd->GetHandle());
        for (CContainer* p : m_vecDocFrames)
            if (p->IsOwnFrame(hActive))
            {
                pB = p->GetSubset();
                break;
            }
    }
    if (!m_mapKinds.empty())
    {
        bool fEnable = false;
        if (!fRestricted)
            for (auto const& [uwType, kind] : m_mapKinds)
                if ((pA && (pA->IsType(uwType) || pA->FindChild(uwType))) ||
                    (pB && static_cast<std::uint16_t>(pB->GetSubsetId()) == uwType))
                {
                    fEnable = true;
                    break;
                }
        pMenu->EnableMenuItem(eSaveAsCommand, fEnable);
    }
    pMenu->EnableMenuItem(eSaveCommand, pActive != nullptr);
    pMenu->EnableMenuItem(eCloseCommand, pActive != nullptr);
    pMenu->EnableMenuItem(eSaveAllCommand, !m_vecDocFrames.empty());
    pMenu->EnableMenuItem(eCloseAllCommand, !m_vecDocFrames.empty());
    pMenu->EnableMenuItem(s_iServiceModeItem, g_pDefaults && g_pDefaults->IsServiceMode());
    if (IsOptionKey(s_iSignInOptionKey) && pA && !IsDeveloperUser())
    {
        pMenu->EnableMenuItem(eSaveAsCommand, false);
        if (static_cast<std::uint16_t>(pA->GetSubsetId()) != s_uwAlwaysSavedType)
            pMenu->EnableMenuItem(eSaveCommand, false);
    }
    // An active report window is saved as its selection bar does it.
    if (GetActiveReportFrame())
    {
        pMenu->EnableMenuItem(eSaveCommand, true);
        pMenu->EnableMenuItem(eSaveAsCommand, true);
    }
}
