/*
 * Connects the file subsystem to dialogs and the main frame through function pointers.
 * InstallFileSubsystemHooks fills four entries of the hooks that CFileSubsystem::GetHooks returns
 * by reference, and RemoveFileSubsystemHooks sets the same four to null. The functions behind them
 * take what they need, such as the main window, at the time of the call.
 */
#include "filesubsystemcommands.h"

#include "appmainwnd.h"
#include "commbalanceeditor.h"
#include "filesubsystem.h"
#include "mainframebase.h"
#include "optionspassword.h"
#include "selectiveadssignaleditor.h"

namespace
{
bool AskOptionPassword(int iMode)
{
    COptionsPassword dlg(GetAppMainWnd(), iMode);
    dlg.RunModal();
    return dlg.IsAccepted();
}

// Both editors show themselves while they are made; run again, they would come back after
// the person had closed them.
void EditBalance()
{
    CCommBalanceEditor const editor;
}

void EditSignalNames()
{
    CSelectiveAdsSignalEditor const editor;
}

void UpdateFileMenuOfMainFrame(bool fRestricted)
{
    if (CMainFrameBase* pFrame = GetMainFrame())
        pFrame->UpdateFileMenu(fRestricted);
}
} // namespace

// A hook added here also needs its reset in RemoveFileSubsystemHooks, or its pointer stays set
// after removal.
void InstallFileSubsystemHooks()
{
    CFileSubsystem::SHooks& hooks = CFileSubsystem::GetHooks();
    hooks.m_pfnAskOptionPassword = &AskOptionPassword;
    hooks.m_pfnEditBalance = &EditBalance;
    hooks.m_pfnEditSignalNames = &EditSignalNames;
    hooks.m_pfnUpdateFileMenu = &UpdateFileMenuOfMainFrame;
}

void RemoveFileSubsystemHooks()
{
    CFileSubsystem::SHooks& hooks = CFileSubsystem::GetHooks();
    hooks.m_pfnAskOptionPassword = nullptr;
    hooks.m_pfnEditBalance = nullptr;
    hooks.m_pfnEditSignalNames = nullptr;
    hooks.m_pfnUpdateFileMenu = nullptr;
}
