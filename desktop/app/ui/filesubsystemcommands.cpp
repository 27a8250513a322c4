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

void EditBalance()
{
    CCommBalanceEditor().RunModal();
}

void EditSignalNames()
{
    CSelectiveAdsSignalEditor().RunModal();
}

void UpdateFileMenuOfMainFrame(bool fRestricted)
{
    if (CMainFrameBase* pFrame = GetMainFrame())
        pFrame->UpdateFileMenu(fRestricted);
}
} // namespace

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
