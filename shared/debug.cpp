#include "debug.h"

#include <cstdio>
#include <cstdlib>

CDebugHandler* CDebugHandler::ms_pHandler = nullptr;

CDebugHandler* CDebugHandler::CreateHandler()
{
    static CDebugHandlerCon s_Handler;
    return &s_Handler;
}

CDebugHandler* CDebugHandler::Get()
{
    if (!ms_pHandler)
        ms_pHandler = CreateHandler();
    return ms_pHandler;
}

void CDebugHandlerCon::AssertFailed(int, char const*, int)
{
    std::fputs("Internal Error: Program exiting.\n", stdout);
    std::fflush(stdout);
    std::exit(-1);
}

void CDebugHandlerCon::ShowTestString(char const* psz)
{
    std::fputs(psz, stderr);
}

void CDebugHandlerCon::ShowTraceString(char const* psz)
{
    std::fputs(psz, stderr);
}

void VtrAssertFailed(int iCode, char const* pszSource, int iLine)
{
    CDebugHandler::Get()->AssertFailed(iCode, pszSource, iLine);
}
