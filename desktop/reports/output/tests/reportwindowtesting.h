// What the report window's tests share: the program's resources in a model, and the newest
// report window among its top-level windows.
#pragma once

#include "logger.h"
#include "reportframe.h"
#include "resources.h"
#include "winlistbase.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline void UseProgramResources(CWinModel& model)
{
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    source.m_pfnFindMenu = &FindMenuResource;
    model.SetResourceSource(source);
}

// A main window on the program's resources, the input scripted, a logger of the test's own.
class CProgramWindowTest : public testing::Test
{
public:
    CProgramWindowTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        UseProgramResources(m_model);
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 800, 600};
        m_pMain = m_model.CreateWindow(main);
    }
    ~CProgramWindowTest() override { CLogger::SetInstance(m_pPreviousLogger); }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
};

// Null when no report window is open.
inline CReportFrame* NewestReportFrame(CWinModel& model)
{
    for (TWndHandle h : model.GetTopLevelWindows())
        if (CWnd* p = model.FromHandle(h))
            for (CWndHook* pHook : p->GetHooks())
                if (auto* pFrame = dynamic_cast<CReportFrame*>(pHook))
                    return pFrame;
    return nullptr;
}

// The texts of a list view's rows (column 0); none without the list.
inline std::vector<std::wstring> ListViewTexts(CWnd* pList)
{
    std::vector<std::wstring> rows;
    int const n = pList ? static_cast<int>(pList->SendMessage(eLvmGetItemCount)) : 0;
    for (int i = 0; i < n; ++i)
    {
        wchar_t ac[128] = {};
        SLvItem get;
        get.m_pszText = ac;
        get.m_cchTextMax = 128;
        pList->SendMessage(eLvmGetItemText, static_cast<TWParam>(i),
                           reinterpret_cast<TLParam>(&get));
        rows.emplace_back(ac);
    }
    return rows;
}
