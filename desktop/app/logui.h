// CLogUI: the logger's user interface: the log file, the maximum size from the "public" key
// "LogSize" (KiB, at least 400), the lines that arrive before the error log window exists
// (the newest 100), and how each kind of message appears: a top-most message box, a small
// posted window, or nothing.
//
// The windows themselves (message boxes, posted message windows, the error log frame) sit
// above the form framework, in the shell's window library; start-up hands CLogUI their
// maker (CLogUIWindows) through the logger's UI factory. Without one nothing is shown:
// a warning or post answers 0, a question the answer that changes nothing.
#pragma once

#include "loguiinterface.h"

#include <list>
#include <memory>

// An open posted message window as the interface sees it.
class CLogPost
{
public:
    virtual ~CLogPost() = default;
    virtual CStr const& GetText() const = 0;
    // Shows another text in the open window.
    virtual void SetText(CStr const& sText) = 0;
};

class CLogUI;

// What the interface needs of the window layer.
class CLogUIWindows
{
public:
    // A message box's answer as the window layer gives it.
    enum EBoxAnswer : int
    {
        eBoxOk = 1,
        eBoxCancel = 2,
        eBoxYes = 6,
        eBoxNo = 7
    };
    // The boxes the kinds show.
    enum EBoxKind : int
    {
        eBoxWarning,     // OK, exclamation
        eBoxYesNo,       // question
        eBoxYesNoCancel, // question
        eBoxOkCancel     // question
    };

    virtual ~CLogUIWindows() = default;
    // The application's main window; null while there is none.
    virtual CWnd* GetMainWindow() = 0;
    virtual bool IsMainWindowMinimised() = 0;
    virtual void RestoreMainWindow() = 0;
    // Opens a modeless message window with the text; it joins the interface's posts
    // (AddPost) while it is open.
    virtual void OpenPost(CLogUI& rOwner, CStr const& sText, bool fPostStyle) = 0;
    // A top-most box owned by the parent with the application's title; false when it
    // cannot be shown (no window can own it).
    virtual bool MessageBox(CWnd* pParent, CStr const& sText, EBoxKind eKind,
                            EBoxAnswer& eAnswer) = 0;
    // Makes the error log window (hidden); 0 when it was made.
    virtual int CreateLogWindow() = 0;
    virtual bool HasLogWindow() = 0;
    // Shows or hides the existing window; the platform's result.
    virtual int ShowLogWindow(bool fShow) = 0;
    virtual void AddLogLine(CStr const& sLine) = 0;
    // Closes every window still open (posts and the log window), at the interface's end.
    virtual void CloseAll() = 0;
};

class CLogUI : public CLogUIInterface
{
public:
    enum : unsigned int
    {
        eMinLogSizeKiB = 400,
        eMaxEarlyLines = 100,
        // Keeps the size and the cut margin within 32 bits.
        eMaxLogSizeBytes = 0xFFFFFFFFu - 50000u
    };

    CLogUI(CFileSpec const& logFile, CFileSpec const& settingsFile,
           std::unique_ptr<CLogUIWindows> pWindows = nullptr);
    ~CLogUI() override;
    CLogUI(CLogUI const&) = delete;
    CLogUI& operator=(CLogUI const&) = delete;

    CFileSpec GetLogFile() override { return m_LogFile; }
    unsigned int GetMaxLogSize() override { return m_uMaxLogSize; }
    void AddLine(CStr const& sLine) override;
    int ShowLogWindow(bool fShow) override;
    int Show(CStr const& sText, int iKind, CWnd* pParent, bool fPostStyle) override;
    bool ReplacePostedText(CStr const& sOld, CStr const& sNew) override;

    // The posted message windows join while open and leave as they close.
    void AddPost(CLogPost* pPost);
    void RemovePost(CLogPost* pPost);
    std::list<CLogPost*> const& GetPosts() const { return m_Posts; }

    std::list<CStr> const& GetEarlyLines() const { return m_EarlyLines; }
    CLogUIWindows* GetWindows() const { return m_pWindows.get(); }

private:
    CFileSpec m_LogFile;
    unsigned int m_uMaxLogSize;
    int m_bBoxOpen = 0;
    std::list<CStr> m_EarlyLines; // oldest first
    std::list<CLogPost*> m_Posts; // not owned: each window leaves as it closes
    std::unique_ptr<CLogUIWindows> m_pWindows;
};
