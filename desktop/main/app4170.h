// C4170App: the application object of this instrument family. It says which documents and
// report sets exist, makes the main frame and sets it up, and starts the instrument link;
// theApp is its one instance. InstallShellHooks gives the lower folders their ways to the
// dialogs and managers above them before the application runs.
#pragma once

#include "baseapp.h"

class C4170App : public CBaseApp
{
public:
    enum : int
    {
        eStatusMaskSample = 7,
        eStartupValue = 1020,
        eUnitsTemplate = 30002,
        eUnitsFirstRadio = 210
    };

    CCoordSubset* CreateDefaultSample(CFileManager& manager, CFileSpec const& file,
                                      int iOpenMode) override;
    void RegisterModel() override;
    CMainFrameBase* CreateMainFrame() override;
    CFileSubsystem* CreateFileSubsystem() override;
    bool SetUpDefaultReports(CFileSubsystem* pSubsystem) override;
    void SetUpMainFrame(CMainFrameBase* pFrame) override;
    void StartInstruments() override;
    int ExitInstance() override;
};

extern C4170App theApp;

void InstallShellHooks();
