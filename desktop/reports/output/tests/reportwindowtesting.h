// What the report window's tests share: the program's resources in a model, and the newest
// report window among its top-level windows.
#pragma once

#include "reportframe.h"
#include "resources.h"
#include "winmodel.h"

inline void UseProgramResources(CWinModel& model)
{
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    source.m_pfnFindMenu = &FindMenuResource;
    model.SetResourceSource(source);
}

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
