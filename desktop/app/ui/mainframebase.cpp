#include "mainframebase.h"

#include "appmainwnd.h"
#include "container.h"
#include "defaults.h"
#include "dialogfont.h"
#include "dirattrcache.h"
#include "filecombos.h"
#include "filesubsystem.h"
#include "formdialog.h"
#include "hookregistry.h"
#include "inifile.h"
#include "localdelivery.h"
#include "msgbox.h"
#include "shelllibrary.h"
#include "windc.h"
#include "zmenu.h"

#include <algorithm>
#include <clocale>
#include <fstream>
#include <iterator>

std::uint8_t g_fClosing = 0;

namespace
{
CMainFrameBase* g_pMainFrame = nullptr;

// Greyed while the user is restricted; 1101 also without libraries to manage.
unsigned int const s_auRestrictedItems[] = {1100, 1304, 1031, 1097, 1017};
unsigned int const s_uLibraryManagerItem = 1101;

bool IsAppMessage(unsigned int uMsg)
{
    return (uMsg > 0x400 && uMsg < 0x7FFF) || (uMsg >= 0xC001 && uMsg <= 0xFFFE);
}

// A picture file beside the program, decoded by the window layer's driver; empty when it is
// missing or cannot be read.
SPicture LoadPicture(CWinModel& model, CFileSpec const& file)
{
    std::ifstream is(file.GetNativePath(), std::ios::binary);
    if (!is)
        return {};
    std::string const bytes{std::istreambuf_iterator<char>(is), {}};
    SPicture picture;
    if (!model.DecodePicture(bytes, picture))
        return {};
    return picture;
}
} // namespace

SMainFrameHooks& GetMainFrameHooks()
{
    static SMainFrameHooks s_Hooks;
    return s_Hooks;
}

namespace
{
// Each member by its own name: start-up fills them one by one.
NHooks::CRegistration const
    s_hookSetRetransmitTimeout("SMainFrameHooks::m_pfnSetRetransmitTimeout",
                               &GetMainFrameHooks().m_pfnSetRetransmitTimeout);
NHooks::CRegistration const
    s_hookStartInstrumentManager("SMainFrameHooks::m_pfnStartInstrumentManager",
                                 &GetMainFrameHooks().m_pfnStartInstrumentManager);
NHooks::CRegistration const
    s_hookCanInstrumentsClose("SMainFrameHooks::m_pfnCanInstrumentsClose",
                              &GetMainFrameHooks().m_pfnCanInstrumentsClose);
NHooks::CRegistration const
    s_hookShutDownInstruments("SMainFrameHooks::m_pfnShutDownInstruments",
                              &GetMainFrameHooks().m_pfnShutDownInstruments);
NHooks::CRegistration const s_hookSetInterpreterHome("SMainFrameHooks::m_pfnSetInterpreterHome",
                                                     &GetMainFrameHooks().m_pfnSetInterpreterHome);
NHooks::CRegistration const s_hookIsUserAllowed("SMainFrameHooks::m_pfnIsUserAllowed",
                                                &GetMainFrameHooks().m_pfnIsUserAllowed);
} // namespace

namespace
{
// The file combos' browse entry asks which document the user works on.
CCoordSubset* ActiveDocumentOfMainFrame()
{
    CContainer* pFrame = g_pMainFrame ? g_pMainFrame->GetActiveDocumentFrame(0, false) : nullptr;
    return pFrame ? pFrame->GetSubset() : nullptr;
}

bool IsMainFrameTheMainWindow()
{
    return g_pMainFrame && g_pMainFrame->GetSafeWnd() &&
           g_pMainFrame->GetSafeWnd() == GetAppMainWnd();
}

// A document that is not saved yet has its attributes only here.
CStr PendingAttributeOfMainFrame(CFileSpec const& path, std::int16_t iId)
{
    return g_pMainFrame ? g_pMainFrame->GetPendingAttribute(path.GetPath(), iId) : CStr();
}
} // namespace

SStripSize CalcStripSize(CWnd* pWnd)
{
    return SStripSize{pWnd ? pWnd->GetClientRect().Width() : 0, 23};
}

CMainFrameBase* GetMainFrame()
{
    return g_pMainFrame;
}

CMainFrameBase::CMainFrameBase(int iIconId, TFrameCommand pfnFrameCommand)
    : m_nIconId(iIconId), m_pfnFrameCommand(pfnFrameCommand), m_DefaultSampleSpec(CStr(L"*.SMP")),
      m_ClientHook(*this)
{
    std::setlocale(LC_ALL, "");
    if (auto const pfn = GetMainFrameHooks().m_pfnSetInterpreterHome)
        pfn(CDefaults::Instance().m_strProgramFolder + CStr(L"python/"));
    g_pMainFrame = this;
    SetFrameMainWindow(this);
    SetActiveDocumentHook(&ActiveDocumentOfMainFrame);
    CCoordSubset::GetHooks().m_pfnIsMainFrame = &IsMainFrameTheMainWindow;
    CDirAttrCache::SetPendingAttributeSource(&PendingAttributeOfMainFrame);
}

CMainFrameBase::~CMainFrameBase()
{
    ReleaseFonts();
    if (m_pBoundMenu && m_pBoundMenu == GetMainMenu())
        m_pBoundMenu->RemoveOwnerHandlers(this, eEventCommand);
    m_vecDocFrames.clear();
    m_vecReportFrames.clear();
    m_lstWindowMenu.clear();
    if (g_pMainFrame == this)
    {
        g_pMainFrame = nullptr;
        SetActiveDocumentHook(nullptr);
        CCoordSubset::GetHooks().m_pfnIsMainFrame = nullptr;
        CDirAttrCache::SetPendingAttributeSource(nullptr);
    }
    if (GetFrameMainWindow() == this)
        SetFrameMainWindow(nullptr);
}

bool CMainFrameBase::Create(CWinModel& model, SRect const& rect)
{
    // The pictures lie in the program's folder, beside the help file.
    CStr const sFolder = CDefaults::Instance().m_strProgramFolder.IsEmpty()
                             ? CDefaults::Instance().GetDataFolder()
                             : CDefaults::Instance().m_strProgramFolder;
    m_imgBackground = LoadPicture(model, CFileSpec(sFolder + CStr(L"Bkgnd.png")));
    m_fNoBackground = m_imgBackground.IsEmpty() ? 1 : 0;
    // The window layer reads only the metafiles of stretched bitmaps (the program's own); a
    // centre picture in other records may lie beside them as a PNG.
    m_imgCenter = LoadPicture(model, CFileSpec(sFolder + CStr(L"VtrCenterIcon.emf")));
    if (m_imgCenter.IsEmpty())
        m_imgCenter = LoadPicture(model, CFileSpec(sFolder + CStr(L"VtrCenterIcon.png")));
    m_fNoCenterPicture = m_imgCenter.IsEmpty() ? 1 : 0;

    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsSysMenu | eWsMinimizeBox | eWsHScroll | eWsVScroll;
    main.m_sText = GetApplicationName().Text();
    main.m_rect = rect;
    if (!CreateWindow(model, main))
        return false;
    SCreateParams client;
    client.m_eKind = EWndKind::eMdiClient;
    client.m_uStyle = eWsChild | eWsVisible;
    client.m_rect = SRect{0, 0, rect.Width(), rect.Height()};
    client.m_hParent = GetSafeHwnd();
    CWnd* pClient = model.CreateWindow(client);
    if (!pClient)
        return false;
    m_ClientHook.SubclassWindow(model, pClient->GetHandle());
    // The frame's accelerators, shown beside their items of menu 128.
    model.SetAccelerators(GetSafeHwnd(), {{'L', true, false, false, eShowLogCommand},
                                          {'S', true, false, false, eSaveCommand},
                                          {'P', true, false, false, ePrintCommand},
                                          {eVkF1, false, false, false, eManualCommand}});
    SCreateParams bar;
    bar.m_eKind = EWndKind::eStatusBar;
    bar.m_iId = eStatusBarId;
    bar.m_uStyle = eWsChild | eWsVisible;
    bar.m_hParent = GetSafeHwnd();
    if (CWnd* pBar = model.CreateWindow(bar))
        pBar->SendMessage(eSbSimple, 1);
    SetStatusText(CStr());
    LayOutChildren();
    NLocalDelivery::SetMainWindow(GetSafeHwnd());
    return true;
}

CWnd* CMainFrameBase::GetStatusBar() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? pWnd->GetDlgItem(eStatusBarId) : nullptr;
}

void CMainFrameBase::SetStatusText(CStr const& sText)
{
    CWnd* pBar = GetStatusBar();
    if (!pBar)
        return;
    CStr const s = sText.IsEmpty() ? CStr(static_cast<unsigned int>(eIdleStatusText)) : sText;
    if (pBar->GetText() != s.Text())
        pBar->SendMessage(eSbSetText, 255, reinterpret_cast<TLParam>(s.GetStringPtr()));
}

void CMainFrameBase::LayOutChildren()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rc = pWnd->GetClientRect();
    int iBarHeight = 0;
    if (CWnd* pBar = GetStatusBar())
    {
        iBarHeight = std::min(static_cast<int>(eStatusBarHeight), rc.Height());
        pBar->MoveWindow(SRect{0, rc.Height() - iBarHeight, rc.Width(), rc.Height()});
    }
    if (CWnd* pClient = GetMdiClient())
        pClient->MoveWindow(SRect{0, 0, rc.Width(), rc.Height() - iBarHeight});
}

CWnd* CMainFrameBase::GetMdiClient() const
{
    CWinModel* pModel = GetModel();
    return pModel && GetSafeHwnd() ? pModel->GetMdiClient(GetSafeHwnd()) : nullptr;
}

zMenu* CMainFrameBase::GetMainMenu() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? dynamic_cast<zMenu*>(pWnd->GetModel().GetMenu(pWnd->GetHandle())) : nullptr;
}

int CMainFrameBase::SetUpFrame()
{
    BindFrameCommands();
    LoadToolsMenu();
    AddHandler(this, &CMainFrameBase::OnCommTimeoutMessage, eEventFrameMessage,
               eFirstCommTimeoutMessage, eLastCommTimeoutMessage);
    return 1;
}

void CMainFrameBase::BindFrameCommands()
{
    zMenu* pMenu = GetMainMenu();
    if (!pMenu)
        return;
    m_pBoundMenu = pMenu;
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnCloseReportsCommand, eCloseReportsCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnShowLogCommand, eShowLogCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnHelpFile, eHelpCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnManual, eManualCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnVideoPage, eVideoPageCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnProductPage, eProductPageCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnMakerWebSite, eMakerWebSiteCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnAbout, eAboutCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnLibraryManager, eLibraryManagerCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnNewFolder, eNewFolderCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnNextWindow, eNextWindowCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnSaveDocument, eSaveCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnSaveAllDocuments, eSaveAllCommand);
    // Bound from the start: an editor's Save As posts the command before the File menu was
    // ever opened.
    if (!m_fSaveAsBound)
    {
        m_fSaveAsBound = true;
        pMenu->AddCommandHandler(this, &CMainFrameBase::OnSaveDocumentAs, eSaveAsCommand);
    }
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnPrintReport, ePrintCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnPreviewReport, ePrintPreviewCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnCloseDocument, eCloseCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnCloseAllDocuments, eCloseAllCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnEditDefaultDocument, eEditDefaultCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnOpenReports, eOpenReportsCommand);
    pMenu->AddCommandHandler(this, &CMainFrameBase::OnImportDataFiles, eImportCommand);
}

bool CMainFrameBase::IsUserAllowed() const
{
    auto const pfn = GetMainFrameHooks().m_pfnIsUserAllowed;
    return !pfn || pfn();
}

int CMainFrameBase::OnShowLogCommand(zEvent*)
{
    CMsgBox::ShowLogWindow(true);
    return 0; // older handlers of the command run too
}

int CMainFrameBase::OnCloseReportsCommand(zEvent*)
{
    for (CReportFrameIf* p : m_vecReportFrames)
        if (CWnd* pWnd = p ? p->GetReportWnd() : nullptr)
            pWnd->PostMessage(eWmClose);
    return 1;
}

int CMainFrameBase::OnFrameCommandEvent(zEvent*)
{
    return RunFrameCommand(0);
}

int CMainFrameBase::RunFrameCommand(int iArg)
{
    if (m_pfnFrameCommand)
        if (CContainer* pFrame = m_pfnFrameCommand(this, iArg))
            CreateDocumentFrameWindow(pFrame);
    return 1;
}

int CMainFrameBase::OnCommTimeoutMessage(zEvent* pEvent)
{
    int iSeconds = 10;
    if (CDefaults::Instance().m_pIni)
        CDefaults::Instance().m_pIni->ReadInt(CIniFile::ePrivate, CStr(L"CommTimeout"), iSeconds,
                                              10);
    SMainFrameHooks const& hooks = GetMainFrameHooks();
    if (hooks.m_pfnSetRetransmitTimeout)
        hooks.m_pfnSetRetransmitTimeout(static_cast<std::uint32_t>(iSeconds) * 1000u);
    if (hooks.m_pfnStartInstrumentManager)
        hooks.m_pfnStartInstrumentManager(static_cast<int>(pEvent->m_nId) -
                                          static_cast<int>(eFirstCommTimeoutMessage));
    return 1;
}

int CMainFrameBase::RequestClose(std::uint16_t uwMessageId)
{
    m_nCloseMessageId = uwMessageId;
    m_fForcedClose = 1;
    CWnd* pWnd = GetSafeWnd();
    return pWnd && pWnd->PostMessage(eWmClose) ? 1 : 0;
}

void CMainFrameBase::AddDocumentFrame(CContainer* pFrame)
{
    if (pFrame &&
        std::find(m_vecDocFrames.begin(), m_vecDocFrames.end(), pFrame) == m_vecDocFrames.end())
        m_vecDocFrames.push_back(pFrame);
}

void CMainFrameBase::RemoveDocumentFrame(CContainer* pFrame)
{
    auto const it = std::find(m_vecDocFrames.begin(), m_vecDocFrames.end(), pFrame);
    if (it != m_vecDocFrames.end())
        m_vecDocFrames.erase(it);
}

void CMainFrameBase::AddReportFrame(CReportFrameIf* pFrame)
{
    m_vecReportFrames.push_back(pFrame);
}

void CMainFrameBase::RemoveReportFrame(CReportFrameIf* pFrame)
{
    auto const it = std::find(m_vecReportFrames.begin(), m_vecReportFrames.end(), pFrame);
    if (it != m_vecReportFrames.end())
        m_vecReportFrames.erase(it);
}

CReportFrameIf* CMainFrameBase::GetActiveReportFrame() const
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || m_vecReportFrames.empty())
        return nullptr;
    TWndHandle const hActive = pWnd->GetModel().GetMdiActive(pWnd->GetHandle());
    for (CReportFrameIf* p : m_vecReportFrames)
        if (CWnd* pReport = p ? p->GetReportWnd() : nullptr;
            pReport && hActive && pReport->GetHandle() == hActive)
            return p;
    return nullptr;
}

void CMainFrameBase::RestoreMainWindowPos()
{
    m_Placement.Init(CDefaults::Instance().m_SettingsFile, CStr(L"private"), CStr(L"MainWinPos"),
                     0);
    m_Placement.Attach(GetSafeWnd(), true);
    if (CWnd* pWnd = GetSafeWnd())
    {
        pWnd->Invalidate();
        // A main window shown is the active one, as the window system makes it, unless a
        // box that came first holds the keys.
        CWinModel& model = pWnd->GetModel();
        if (pWnd->IsWindowVisible() && !model.GetActiveWindow())
            model.SetFocus(pWnd->GetHandle());
    }
}

void CMainFrameBase::UpdateMenuStates()
{
    zMenu* pMenu = GetMainMenu();
    if (!pMenu)
        return;
    bool const fRestricted = g_pFileSubsystem && g_pFileSubsystem->m_fRestricted != 0;
    for (unsigned int uId : s_auRestrictedItems)
        pMenu->EnableMenuItem(uId, !fRestricted);
    bool fLibraryKinds = false;
    for (int iGroup = 0; iGroup <= eLastLibraryGroup; ++iGroup)
        fLibraryKinds = fLibraryKinds || (UseShellLibraries(iGroup) && LibraryFileExists(iGroup));
    bool const fNoLibraries = AnyShellLibraryAvailable() && !fLibraryKinds;
    pMenu->EnableMenuItem(s_uLibraryManagerItem, !fRestricted && !fNoLibraries);
    bool const fReport = GetActiveReportFrame() != nullptr;
    pMenu->EnableMenuItem(ePrintCommand, fReport);
    pMenu->EnableMenuItem(ePrintPreviewCommand, fReport);
}

void CMainFrameBase::OnInitMenu(TWParam wMenu)
{
    zMenu* pMenu = GetMainMenu();
    if (!pMenu || reinterpret_cast<CMenu*>(wMenu) != static_cast<CMenu*>(pMenu))
        return;
    BuildWindowList();
    UpdateMenuStates();
    pMenu->FireEvent(this, eEventCommandUpdate, 0);
}

void CMainFrameBase::OnInitMenuPopup(TWParam wPopup, bool fSystemMenu)
{
    if (fSystemMenu)
        return;
    UpdateMenuStates();
    zMenu* pMenu = GetMainMenu();
    if (pMenu)
        pMenu->FireEvent(this, eEventCommandUpdate, 0);
    // While a person has the pop-up open, the status bar says why its commands are greyed;
    // an accelerator opens none.
    CWinModel* pModel = GetModel();
    if (pMenu && wPopup && pModel && pModel->GetMenuWindow() == GetSafeHwnd())
        SetStatusText(pMenu->GetGreyedText(*reinterpret_cast<CMenu const*>(wPopup)));
    // A field being edited commits its text before a command of the menu runs.
    if (CWinModel* pModel = GetModel())
        if (TWndHandle const hFocus = pModel->GetFocus())
            pModel->PostMessage(hFocus, eWmKillFocus);
}

bool CMainFrameBase::OnClose()
{
    m_Placement.Detach(true);
    if (m_fForcedClose && m_nCloseMessageId != 0)
        CMsgBox().Show(static_cast<unsigned int>(m_nCloseMessageId));
    bool const fForced = m_fForcedClose != 0;
    if (!CloseAllDocuments(true) && !fForced)
        return false;
    SMainFrameHooks const& hooks = GetMainFrameHooks();
    if (hooks.m_pfnCanInstrumentsClose && !hooks.m_pfnCanInstrumentsClose(0) && !fForced)
        return false;
    g_fClosing = 1;
    if (g_pDefaults)
        g_pDefaults->SaveGraphDefaults();
    if (zMenu* pMenu = GetMainMenu())
        pMenu->RemoveOwnerHandlers(this, eEventCommand);
    if (hooks.m_pfnShutDownInstruments)
        hooks.m_pfnShutDownInstruments();
    return true;
}

bool CMainFrameBase::OnEraseMDIClientBackground(IDeviceContext& dc)
{
    CWnd* pClient = GetMdiClient();
    if (!pClient)
        return false;
    SRect const rc = pClient->GetClientRect();
    if (m_fNoBackground && m_fNoCenterPicture)
    {
        dc.FillRect(SRect{0, 0, rc.Width(), rc.Height()}, s_cr3dDarkShadow);
        return true;
    }
    CCanvas canvas(rc.Width(), rc.Height(), s_cr3dDarkShadow);
    if (!m_fNoBackground)
        canvas.DrawPicture(SRect{0, 0, rc.Width(), rc.Height()}, m_imgBackground);
    if (!m_fNoCenterPicture)
    {
        int const x = rc.Width() / 2 - m_imgCenter.m_iWidth / 2;
        int const y = rc.Height() / 2 - m_imgCenter.m_iHeight / 2;
        canvas.DrawPicture(SRect{x, y, x + m_imgCenter.m_iWidth, y + m_imgCenter.m_iHeight},
                           m_imgCenter, s_iCenterAlpha);
    }
    dc.DrawCanvas(SPoint{0, 0}, canvas);
    return true;
}

TLResult CMainFrameBase::CClientHook::WindowProc(CWnd& wnd, SMessage const& msg,
                                                 CNextHook const& next)
{
    if (msg.m_uMsg == eWmEraseBkgnd && msg.m_wParam)
        if (m_frame.OnEraseMDIClientBackground(*reinterpret_cast<IDeviceContext*>(msg.m_wParam)))
            return 1;
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

TLResult CMainFrameBase::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    unsigned int const uMsg = msg.m_uMsg;
    if (IsAppMessage(uMsg))
    {
        if (NLocalDelivery::IsDeliveryMessage(uMsg))
        {
            // An end id of 0 is no delivery; the message goes to the platform only.
            NLocalDelivery::Deliver(uMsg, msg.m_wParam, msg.m_lParam);
        }
        else
            FireEvent(this, eEventFrameMessage, uMsg, static_cast<std::uint32_t>(msg.m_wParam), 0);
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
    switch (uMsg)
    {
    case eWmClose:
        FireEvent(this, eEventFrameMessage, eCloseEventId, 0, 0);
        if (!OnClose())
            return 0;
        break;
    case eWmCommand:
    {
        TLResult const r = CSubclassWnd::WindowProc(wnd, msg, next);
        unsigned int const uCode = static_cast<unsigned int>(msg.m_wParam >> 16) & 0xFFFF;
        unsigned int const uId = static_cast<unsigned int>(msg.m_wParam) & 0xFFFF;
        bool const fWindowCommand = uId >= eFirstWindowCommand && uId <= eMoreWindowsCommand;
        if (fWindowCommand && (uCode == eCmdMenu || uCode == eCmdAccelerator) && !g_fClosing)
            OnWindowCommand(uId);
        else if ((uCode == eCmdMenu || uCode == eCmdAccelerator) && !g_fClosing && uId != 0)
            if (zMenu* pMenu = GetMainMenu())
                pMenu->FireEvent(this, eEventCommand, uId);
        // The platform's own exit command asks the frame to close, as its close box does.
        if (uId == eAppExitCommand && (uCode == eCmdMenu || uCode == eCmdAccelerator))
            wnd.PostMessage(eWmClose);
        (void)r;
        return 1;
    }
    case eWmHelp:
        OnManual(nullptr);
        return 1;
    case eWmInitMenu:
        OnInitMenu(msg.m_wParam);
        break;
    case eWmInitMenuPopup:
        OnInitMenuPopup(msg.m_wParam, (msg.m_lParam >> 16) != 0);
        break;
    case eWmTimer:
        if (msg.m_wParam == eServiceTimerId && g_pDefaults)
            g_pDefaults->CheckServiceModeTimeout();
        return 0;
    case eWmSize:
    {
        TLResult const r = CSubclassWnd::WindowProc(wnd, msg, next);
        LayOutChildren();
        if (CWnd* pClient = GetMdiClient())
            pClient->Invalidate();
        return r;
    }
    case eWmMenuSelect:
        if (HighWord(msg.m_wParam) == eMfClosed && msg.m_lParam == 0)
        {
            SetStatusText(CStr());
            if (CWinModel* pModel = GetModel())
                pModel->SetFocus(wnd.GetHandle());
        }
        break;
    case eWmDestroy:
        NLocalDelivery::SetMainWindow(0);
        break;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
