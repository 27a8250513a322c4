#include "baseapp.h"

#include "accountprompt.h"
#include "appmainwnd.h"
#include "apptimer.h"
#include "crashhandler.h"
#include "debugshowstate.h"
#include "defaults.h"
#include "filemanager.h"
#include "fileversioninfo.h"
#include "formdialog.h"
#include "idlequeue.h"
#include "instancemutex.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "pictureexdlg.h"
#include "programpath.h"
#include "shelldefaults.h"
#include "winmodel.h"
#include "zmenu.h"

namespace
{
CBaseApp* g_pApp = nullptr;

// Platform idle work wants its two rounds (interface updates, then clean-up) before the
// application's own queues get theirs.
constexpr long s_lPlatformIdleRounds = 2;
// The version data's strings by index.
constexpr int s_iProductNameString = 9;
constexpr int s_iProductVersionString = 10;
} // namespace

CBaseApp* GetBaseApp()
{
    return g_pApp;
}

CBaseApp::CBaseApp() : m_pCrashHandler(std::make_unique<CCrashHandler>())
{
    g_pApp = this;
    m_pCrashHandler->InstallProcessHandlers();
    m_pCrashHandler->InstallThreadHandlers();
}

CBaseApp::~CBaseApp()
{
    CloseInstanceMutex();
    if (g_pApp == this)
        g_pApp = nullptr;
}

int CBaseApp::RunApplication(CWinModel& model)
{
    m_pModel = &model;
    if (!InitInstance())
    {
        ExitInstance();
        return 1; // a start-up that ended early is no success
    }
    int const iLoop = Run();
    int const iExit = ExitInstance();
    return iLoop != 0 ? iLoop : iExit;
}

void CBaseApp::ShowPlatformMessage(unsigned int uiTextId)
{
    if (!m_pModel)
        return;
    // The program ends after the message: a signal ends the message as its OK does, also one
    // that came before it.
    m_pCrashHandler->SetCloseRequest([pModel = m_pModel] { pModel->EndMessageBoxesFromThread(); });
    m_pModel->MessageBox(0, CStr(uiTextId).Text(), GetApplicationName().Text(),
                         eMbOk | eMbIconWarning);
    m_pCrashHandler->SetCloseRequest({});
}

void CBaseApp::CloseInstanceMutex()
{
    ::CloseInstanceMutex(m_pInstanceMutex);
    m_pInstanceMutex = nullptr;
}

CDefaults* CBaseApp::CreateDefaults()
{
    return ::CreateDefaults();
}

bool CBaseApp::InitInstance()
{
    if (!m_pModel)
        return false;
    CWinModel& model = *m_pModel;
    m_sRegistryKey = CStr(L"Veltrana");
    // A close asked for by a signal waits until there is a main window to close.
    m_pCrashHandler->SetCloseRequest({});
    // The platform's own start: the one-shot timers' tick and the idle work.
    m_pAppTimer = std::make_unique<CAppTimer>(model);
    m_iIdleToken = model.AddIdleHandler([this](int iCount) { return OnIdle(iCount); });

    // In sign-in mode the person signs in before anything else starts.
    if (!SignInStep(*this))
        return false;

    if (!CMsgBox::IsLogOpen() && !CMsgBox::OpenLog())
        return false;

    CFileSpec const program = GetProgramFileSpec();
    CCrashHandler::SetProgramFolder(program.GetFolder());
    CStr sExecutable = program.GetFileName();
    if (int const iDot = sExecutable.ReverseFind(L'.'); iDot > 0)
        sExecutable = sExecutable.Left(iDot);
    m_pInstanceMutex = CreateInstanceMutex(GetInstanceLockFolder(), sExecutable);
    if (m_pInstanceMutex->m_dwError == SInstanceMutex::eAlreadyExists)
    {
        CloseInstanceMutex();
        ShowPlatformMessage(eAlreadyRunningText);
        return false;
    }

    // Sockets need no start of their own here.
    m_sHelpFilePath = program.GetFolder() + CStr(eHelpFileText);
    m_sProfileName = program.GetFolder() + sExecutable + CStr(L".INI");

    CFileVersionInfo info;
    wchar_t szName[256] = {};
    wchar_t szVersion[256] = {};
    if (info.Open())
    {
        info.GetString(s_iProductNameString, szName, 256);
        info.GetString(s_iProductVersionString, szVersion, 256);
    }
    m_sAppName = CStr(MakeFormat(CStr(eTitleText).Text()) % szName % szVersion);
    SetApplicationName(m_sAppName);

    g_pDefaults = CreateDefaults();
    if (!g_pDefaults || !g_pDefaults->m_bValid)
    {
        delete g_pDefaults;
        g_pDefaults = nullptr;
        ShowPlatformMessage(eNoSettingsText);
        return false;
    }

    RegisterModel();

    m_pMainFrame.reset(CreateMainFrame());
    if (!m_pMainFrame || !m_pMainFrame->Create(model, SRect{0, 0, 1024, 720}))
        return false;
    SetAppMainWnd(m_pMainFrame->GetSafeWnd());
    m_pMainFrame->GetSafeWnd()->SetWindowText(m_sAppName.Text());
    // SIGTERM, SIGINT and SIGHUP close the main window as its close box does, so that
    // documents are asked to be saved; the request comes from the handler's watcher thread.
    m_pCrashHandler->SetCloseRequest([&model, hMain = m_pMainFrame->GetSafeHwnd()]
                                     { model.PostFromThread(hMain, eWmClose); });

    m_pMainMenu = new zMenu;
    if (!m_pMainMenu->LoadMenu(model, eMainResourceId))
        return false;
    model.SetMenu(m_pMainFrame->GetSafeHwnd(), m_pMainMenu);

    CreateDebugStateTable(eDebugStateCommand);

    g_pFileSubsystem = CreateFileSubsystem();
    if (g_pFileSubsystem)
    {
        g_pFileSubsystem->SetUp();
        if (!SetUpDefaultReports(g_pFileSubsystem))
            g_pFileSubsystem->m_fSetUp = 0;
    }
    if (!g_pFileSubsystem || !g_pFileSubsystem->IsSetUp())
    {
        delete g_pDefaults;
        g_pDefaults = nullptr;
        ShowPlatformMessage(eNoFileSubsystemText);
        delete g_pFileSubsystem;
        g_pFileSubsystem = nullptr;
        return false;
    }

    if (m_pMainFrame->SetUpFrame() == 0)
        return false;
    SetUpMainFrame(m_pMainFrame.get());
    if (IsOptionKey(eSignInOptionKey))
        UpdateDeveloperFlag();

    g_pFileSubsystem->BindMenuCommands();
    g_pDefaults->BindCommands();

    bool const fDefaults = g_pFileSubsystem->CreateDefaultDocuments(*this);
    int const iLastError = g_pFileSubsystem->GetFileManager().GetLastError();

    if (g_pFileSubsystem->IsSplashWanted())
    {
        CPictureExDlg splash(nullptr, g_pDefaults->m_strProgramFolder);
        splash.RunModal();
    }

    StartInstruments();
    m_pMainFrame->RestoreMainWindowPos();

    CFileSpec const defaultSample = g_pDefaults->GetDefaultSampleSpec();
    if (iLastError == 13)
    {
        CMsgBox().Show(CStr(MakeFormat(CStr(eDefaultSampleLockedText).Text()) %
                            defaultSample.GetPath().Text()));
        return false;
    }
    if (!fDefaults)
    {
        CMsgBox().Show(CStr(MakeFormat(CStr(eNoDefaultDocumentsText).Text()) %
                            defaultSample.GetPath().Text()));
        return false;
    }
    return true;
}

int CBaseApp::Run()
{
    if (!m_pModel || !m_pMainFrame)
        return 1;
    TWndHandle const hMain = m_pMainFrame->GetSafeHwnd();
    try
    {
        m_pModel->RunUntil([&] { return !m_pModel->FromHandle(hMain); });
    }
    catch (...)
    {
        CloseInstanceMutex();
        ShowPlatformMessage(eFailedText);
        return 1;
    }
    return 0;
}

bool CBaseApp::OnIdle(long lCount)
{
    bool const fPlatformMore = lCount < s_lPlatformIdleRounds;
    bool fQueuesMore = false;
    if (lCount >= s_lPlatformIdleRounds)
        fQueuesMore = RunIdleQueues() != 0;
    return fPlatformMore || fQueuesMore;
}

int CBaseApp::ExitInstance()
{
    // No request may reach the frame or the model once they go.
    m_pCrashHandler->SetCloseRequest({});
    DeleteDebugStateTable();
    // The frame's window goes before the menu it is bound to and the subsystems it reads.
    if (m_pMainFrame)
    {
        if (m_pModel && m_pModel->FromHandle(m_pMainFrame->GetSafeHwnd()))
        {
            m_pModel->SetMenu(m_pMainFrame->GetSafeHwnd(), nullptr);
            m_pModel->DestroyWindow(m_pMainFrame->GetSafeHwnd());
        }
        SetAppMainWnd(nullptr);
        m_pMainFrame.reset();
    }
    delete g_pFileSubsystem;
    g_pFileSubsystem = nullptr;
    delete m_pMainMenu;
    m_pMainMenu = nullptr;
    delete g_pDefaults;
    g_pDefaults = nullptr;
    CloseInstanceMutex();
    if (m_pModel && m_iIdleToken)
        m_pModel->RemoveIdleHandler(m_iIdleToken);
    m_iIdleToken = 0;
    m_pAppTimer.reset();
    return 0;
}
