// What the tests of the log's windows share: a main frame under a fresh application log,
// and the log interface with the shell's windows, closed while the model is still there.
#pragma once

#include "appmainwnd.h"
#include "dialogfont.h"
#include "errorlogframe.h"
#include "logger.h"
#include "logwindows.h"
#include "mainframe.h"

#include <memory>

class CLogWindowsScene
{
public:
    CLogWindowsScene(CWinModel& model, SRect const& rcMain)
        : m_model(model), m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>())),
          m_pMain(CreateMainFrame(model, rcMain))
    {
        SetAppMainWnd(m_pMain);
        auto pWindows = std::make_unique<CLogWindows>();
        m_pWindows = pWindows.get();
        m_pUI = std::make_unique<CLogUI>(CFileSpec(L"/x/4175.LOG"), CFileSpec(L"/x/4175.INI"),
                                         std::move(pWindows));
    }
    ~CLogWindowsScene()
    {
        m_pUI.reset();
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CLogger::SetInstance(m_pPreviousLogger);
    }
    CLogWindowsScene(CLogWindowsScene const&) = delete;
    CLogWindowsScene& operator=(CLogWindowsScene const&) = delete;

    CErrorLogFrame* LogFrame() const { return m_pWindows->GetLogFrame(); }

    CWinModel& m_model;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWnd* m_pMain;
    CLogWindows* m_pWindows = nullptr;
    std::unique_ptr<CLogUI> m_pUI;
};
