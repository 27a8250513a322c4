// CBaseApp: the application object's part that holds nothing of the instrument model: the
// order of start-up and shutdown, the single-instance guard, the application log, the
// settings hub, the main window and its menu, the file subsystem, idle processing and the
// last-resort error handling. The program derives one class from it, which says through
// the virtual operations which documents exist, which main frame is made and how the
// instrument link starts, and runs it once (RunApplication).
#pragma once

#include "accountinfo.h"
#include "cstr.h"
#include "filesubsystem.h"

#include <cstdint>
#include <memory>

class CAppTimer;
class CCrashHandler;
class CDefaults;
class CMainFrameBase;
class CWinModel;
class zMenu;
struct SInstanceMutex;

class CBaseApp : public CFileSubsystemApp, public CSignInApplication
{
public:
    enum : unsigned int
    {
        eAlreadyRunningText = 1000,
        eSocketsFailedText = 1001,
        eHelpFileText = 1020,
        eNoSettingsText = 1558,
        eNoFileSubsystemText = 1559,
        eTitleText = 1573,
        eFailedText = 3034,
        eDefaultSampleLockedText = 3353,
        eNoDefaultDocumentsText = 3355,
        eDebugStateCommand = 1262,
        eSignInOptionKey = 8,
        eFrameStyle = 0xCF8000,
        eMainResourceId = 128
    };

    CBaseApp();
    ~CBaseApp() override;
    CBaseApp(CBaseApp const&) = delete;
    CBaseApp& operator=(CBaseApp const&) = delete;

    // Start-up, message loop and shutdown on the model; the program's exit status.
    int RunApplication(CWinModel& model);

    virtual bool InitInstance();
    // Runs the message loop until the main window is gone; 1 after an exception.
    virtual int Run();
    // From the second idle call of an idle period on the idle queues advance too.
    virtual bool OnIdle(long lCount);
    virtual int ExitInstance();

    virtual void RegisterModel() = 0;
    virtual CDefaults* CreateDefaults();
    virtual CMainFrameBase* CreateMainFrame() = 0;
    virtual CFileSubsystem* CreateFileSubsystem() = 0;
    virtual bool SetUpDefaultReports(CFileSubsystem* /*pSubsystem*/) { return true; }
    virtual void SetUpMainFrame(CMainFrameBase* pFrame) = 0;
    virtual void StartInstruments() = 0;
    bool IsSignInRequiredAtStart() const override { return false; }

    // The platform's members.
    CStr m_sRegistryKey;
    CStr m_sHelpFilePath;
    CStr m_sProfileName;
    CStr m_sAppName;

    CMainFrameBase* GetMainFrame() const { return m_pMainFrame.get(); }
    zMenu* GetMainMenu() const { return m_pMainMenu; }
    bool HoldsInstanceMutex() const { return m_pInstanceMutex != nullptr; }
    CCrashHandler* GetCrashHandler() const { return m_pCrashHandler.get(); }

protected:
    // A box of the platform's own, before the main window exists or after it is gone.
    void ShowPlatformMessage(unsigned int uiTextId);
    void CloseInstanceMutex();

    // First, so that it goes last: its handlers stay in force while the rest is taken down.
    std::unique_ptr<CCrashHandler> m_pCrashHandler;
    CWinModel* m_pModel = nullptr;
    zMenu* m_pMainMenu = nullptr;
    SInstanceMutex* m_pInstanceMutex = nullptr;
    std::unique_ptr<CMainFrameBase> m_pMainFrame;
    std::unique_ptr<CAppTimer> m_pAppTimer;
    int m_iIdleToken = 0;
};

// The application object while it exists, else null.
CBaseApp* GetBaseApp();
