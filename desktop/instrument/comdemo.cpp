#include "comdemo.h"

CComInitDemo::CComInitDemo(CCommDataLink* pLink, int iModules)
    : CComInitBaseBE(pLink), m_iModules(iModules)
{
}

CComManualDemo::CComManualDemo(CCommDataLink* pLink, int iModules)
    : CComManualBaseBE(pLink), m_iModules(iModules)
{
}

CComOperDemo::CComOperDemo(CCommDataLink* pLink, int iModules)
    : CComOperBaseBE(pLink), m_iModules(iModules)
{
}
