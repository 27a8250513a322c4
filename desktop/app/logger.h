// CLogger: the application log. One logger serves the whole program; it exists from
// static initialisation to the end and is reached through CMsgBox. It writes a time-stamped
// line per message to the log file beside the executable and hands the message to its
// user interface (CLogUIInterface), which shows it. Messages given before the log is
// opened are queued and delivered when it opens.
//
// Log file (the executable's path with the extension "LOG"):
//   - UTF-16LE, beginning with the byte-order mark FF FE;
//   - one entry per message: "%s  %s" of the fixed date and time (06/30/24 14:05:09) and
//     the text, then one line feed (U+000A), no carriage return;
//   - a text of several lines keeps them as continuation lines, each beginning with a tab,
//     so that no continuation line can look like an entry of its own;
//   - when the file reaches the maximum size plus 50,000 bytes it is cut back to about the
//     maximum, at a line boundary;
//   - a log cut inside a code unit (a crash, a copy) is written on from its last whole
//     unit, and a new entry always starts a line of its own;
//   - an older log in single-byte text (no byte-order mark) is converted on opening, each
//     byte to the code unit of the same value (0x80 gives U+0080).
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "loguiinterface.h"

#include <functional>
#include <memory>
#include <vector>

enum EMsgKind : int
{
    eMsgLog = 0,
    eMsgPostUnique = 1,
    eMsgPost = 2,
    eMsgShow = 3,
    eMsgAskYesNo = 4,
    eMsgAskYesNoCancel = 5,
    eMsgAskOkCancel = 6
};

enum EMsgAnswer : int
{
    eAnswerOkYes = 0,
    eAnswerNo = 1,
    eAnswerCancel = 2,
    eAnswerNone = 3
};

struct SPendingMessage
{
    CStr m_sText;
    int m_iKind;
};

class CLogger
{
public:
    enum : unsigned int
    {
        eCutMargin = 50000,
        eOpenFailedText = 1565
    };

    // Makes the user interface of the log from the log file and the settings file.
    using TLogUIFactory = std::function<std::unique_ptr<CLogUIInterface>(
        CFileSpec const& log, CFileSpec const& settings)>;

    CLogger();
    ~CLogger();
    CLogger(CLogger const&) = delete;
    CLogger& operator=(CLogger const&) = delete;

    static CLogger& Instance();
    // Puts another logger in place of the program's (a fresh start in tests); returns the
    // one it replaces.
    static std::shared_ptr<CLogger> SetInstance(std::shared_ptr<CLogger> pLogger);

    // Creates the user interface and opens the file; true when the file is open.
    bool Open();
    void Write(CStr const& sText);
    // Logs and shows a message, or queues it; the answer.
    int Report(CStr const& sText, int iKind, CWnd* pParent, bool fPostStyle);
    // Opens (converting or cutting) the log file; 0 or the C runtime error number.
    int OpenFile();

    bool IsOpen() const { return m_bOpen; }
    CLogUIInterface* GetLogUI() const { return m_pLogUI.get(); }
    std::vector<SPendingMessage> const& GetPending() const { return m_Pending; }
    // The factory Open uses; without one it makes a CLogUI.
    void SetLogUIFactory(TLogUIFactory factory) { m_Factory = std::move(factory); }

private:
    void CloseFile();
    int ReopenAtEnd(std::string const& sPath);

    int m_iFd = -1;
    bool m_bOpen = false;
    std::unique_ptr<CLogUIInterface> m_pLogUI;
    std::vector<SPendingMessage> m_Pending;
    TLogUIFactory m_Factory;
};
