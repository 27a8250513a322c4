// CLogWindows: the log interface's windows on the window layer: top-most message boxes
// under the main window (GetAppMainWnd) captioned with the application's title, posted
// messages (CMessagePost) and the error log window (CErrorLogFrame). Start-up hands the
// logger MakeLogUI as its UI factory.
#pragma once

#include "logui.h"
#include "winmodel.h"

#include <memory>
#include <vector>

class CErrorLogFrame;

class CLogWindows : public CLogUIWindows
{
public:
    CWnd* GetMainWindow() override;
    bool IsMainWindowMinimised() override;
    void RestoreMainWindow() override;
    void OpenPost(CLogUI& rOwner, CStr const& sText, bool fPostStyle) override;
    bool MessageBox(CWnd* pParent, CStr const& sText, EBoxKind eKind, EBoxAnswer& eAnswer) override;
    int CreateLogWindow() override;
    bool HasLogWindow() override { return GetLogFrame() != nullptr; }
    int ShowLogWindow(bool fShow) override;
    void AddLogLine(CStr const& sLine) override;
    void CloseAll() override;

    // The error log window while it exists.
    CErrorLogFrame* GetLogFrame();

private:
    // The window while its model is the current one and the window is there.
    CWnd* Live(TWndHandle hWnd) const;

    CWinModel* m_pModel = nullptr; // of the windows made so far
    TWndHandle m_hLogFrame = 0;
    CErrorLogFrame* m_pLogFrame = nullptr; // valid while m_hLogFrame lives
    std::vector<TWndHandle> m_posts;
};

// The logger's UI factory: a CLogUI with these windows.
std::unique_ptr<CLogUIInterface> MakeLogUI(CFileSpec const& log, CFileSpec const& settings);
