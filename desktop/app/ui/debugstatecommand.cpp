#include "debugstatecommand.h"

#include "appmainwnd.h"
#include "debugshowstate.h"
#include "zmenu.h"

CDebugStateCommandHandler& CDebugStateCommandHandler::Instance()
{
    static CDebugStateCommandHandler s_handler;
    return s_handler;
}

int CDebugStateCommandHandler::OnCommand(zEvent*)
{
    return g_pDebugShowState ? g_pDebugShowState->OnShowStatus() : 1;
}

bool BindDebugStateCommand(std::uint32_t nCommandId)
{
    CWnd* pMain = GetAppMainWnd();
    auto* pMenu =
        pMain ? dynamic_cast<zMenu*>(pMain->GetModel().GetMenu(pMain->GetHandle())) : nullptr;
    if (!pMenu)
        return false;
    pMenu->AddCommandHandler(&CDebugStateCommandHandler::Instance(),
                             &CDebugStateCommandHandler::OnCommand, nCommandId);
    return true;
}

void InstallDebugStateCommand()
{
    SetDebugCommandBinder([](std::uint32_t nCommandId) { BindDebugStateCommand(nCommandId); });
}
