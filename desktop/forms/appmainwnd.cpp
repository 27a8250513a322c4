#include "appmainwnd.h"

namespace
{
struct SMainWnd
{
    CWinModel* m_pModel = nullptr;
    TWndHandle m_hWnd = 0;
};

SMainWnd& MainWnd()
{
    static SMainWnd s_main;
    return s_main;
}
} // namespace

CWnd* GetAppMainWnd()
{
    SMainWnd const& main = MainWnd();
    if (!main.m_pModel || main.m_pModel != CWinModel::Current())
        return nullptr;
    return main.m_pModel->FromHandle(main.m_hWnd);
}

void SetAppMainWnd(CWnd* pWnd)
{
    MainWnd() = pWnd ? SMainWnd{&pWnd->GetModel(), pWnd->GetHandle()} : SMainWnd{};
}
