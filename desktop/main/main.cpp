// 4175, the desktop program. Without --show it is the application: one instance per
// machine, its log, settings and files, the main window with its menus until it is closed
// (C4170App). The --show options open one window of the shell on its own instead. The
// splash's sound is played by the program that the setting "SplashSoundPlayer" (section
// "private" of the program's settings file) names, silently without one.
// When the program fails beyond recovery its crash message is shown by the program that the
// setting "CrashMessageProgram" (section "private") names, with the text as its argument;
// without one the text goes to standard error. The dump is in "Log" beside the program.
//
// Options (Qt's own, such as -platform, are taken first):
//   --show log          opens the application log and shows its error log window, with the
//                       newest entries of the log file, in a main frame; closing the main
//                       frame ends the program
//   --show message      shows the message form of the form framework until it is closed
//   --show units        opens the display units dialog (the main menu's units command)
//                       over a main frame; closing the dialog ends the program
//   --show service      asks for the service access code (the service mode command of the
//                       main menu) over a main frame, as the settings beside the program
//                       hold it; prints whether service mode came on; closing the question
//                       ends the program
//   --show balance      opens the balance settings over a main frame; closing the dialog
//                       ends the program (OK keeps the settings in the INI file)
//   --show selector     opens the file selector to open a sample (mode 3) on the data
//                       folder over a main frame; prints each chosen path on its own line
//                       ("chosen: PATH"); closing the dialog ends the program
//   --show signin       asks for the credentials of the account running the program (the
//                       sign-in prompt) over the main frame and checks them; prints
//                       "signed in: yes" or "signed in: no"; closing the prompt ends the
//                       program
//   --show splash       plays the splash picture ("splash.gif" with "splash.wav") of the
//                       folder given by --folder, else of the program's folder; it ends
//                       after its last frame or at a click, and the program with it
//   --folder PATH       where --show splash finds its files
//   --screenshot PATH   writes a PNG of the window once it is shown
//   --close-after MS    closes the window after that many milliseconds, as its close box
//   --version           writes the product name and version of the program's version data
//                       and ends
// Options for tests:
//   --answer-messages PATH  answers every message box as carefully as it can (OK, else
//                       Cancel or No) without showing it, and appends its text to PATH
//   --confirm-messages PATH  the same, answering OK or Yes
//   --fail-after MS     a command handler throws after that many milliseconds
//   --crash-after MS    a command handler meets a fatal fault (SIGSEGV) after that many
//                       milliseconds
//   --keys-after MS KEYS  presses the comma-separated keys (such as "alt+f,x" or "return")
//                       as a person would, the first after MS milliseconds and each next
//                       one MS later, into an open menu, a message box or the focus; prints
//                       "key KEY: RECEIVER" for each. "click=ID" clicks the control ID of the
//                       active window (or of one that a modeless window lies above) with
//                       the mouse, once it is there and enabled (an edit
//                       with a browse button on its button); "focus=ID" waits until the
//                       control ID has the keyboard; "rclick" right-clicks the middle of
//                       what is seen of the window that has the keyboard; "drag=X1:Y1:X2:Y2"
//                       drags the left button across it between those client pixels
//                       ("shift+drag=..." holds Shift); "started" presses nothing and waits
//                       until the instrument units have started and none is busy (a run has
//                       ended); "dialog" waits until a dialog with an OK button is the active
//                       window (such as a run's prompt) and prints "dialog CAPTION:" and its
//                       controls' texts, each in brackets; "shot=NAME" writes a PNG of the
//                       active window (a report window, a document's page) as NAME.png beside
//                       the program; "exclude=N" Ctrl-clicks point N (from 1) of the range
//                       pane of the interactive report page shown, once it is drawn;
//                       "items=ID" writes the items of the shown combo box ID ("items ID:
//                       TEXT" each), once it has some
//   --units-report PATH once the instrument units have started, writes one line per unit
//                       that came up ("unit INDEX SERIAL"), the main menu's captions
//                       ("menu POSITION CAPTION") and the open unit windows ("window KEY X Y
//                       CLIENT-WIDTH CLIENT-HEIGHT CAPTION"), the ports of the channels'
//                       terminal sockets ("terminal PORT"), each hook that a library
//                       declares for the program to fill ("hook NAME installed|missing"),
//                       then closes the main window
//   --unit-window-close KEY  first closes that window of the first unit by its close box
//   --unit-command ID   first chooses the menu command ID, as the menu does (given again,
//                       the next command after it), and waits for the keys of
//                       --keys-after; the report then also lists each unit's
//                       busy flag ("busy INDEX 0|1"), the items of its menu ("item ID
//                       enabled|grayed TEXT"), the state of its analysis commands
//                       ("command ID enabled|grayed") and the status panes of its open
//                       windows ("status KEY ITEM TEXT") and the tabs of the report
//                       windows ("report tab TEXT")
//   --units-screenshot PATH  a PNG of the main window with the unit windows, with the report
//   --open-report PATH  opens the report file in a report window once the main window is up
//   --clipboard-report PATH  when the program ends, writes the text on the system's
//                       clipboard to PATH (UTF-8), and a metafile there to PATH.emf
//   --menu-walk PATH REPORT  once the units have started, chooses every command of the
//                       menus and of the selection bar of REPORT's window and writes what each
//                       did to PATH (menuwalk.h), then ends the program by its Exit
// The setting "ShellOpenProgram" (section "private") names the program that opens files and
// web pages for the Help menu, "xdg-open" without one.
#include "accountinfo.h"
#include "accountprompt.h"
#include "accountsystem.h"
#include "analysiscontroller.h"
#include "app4170.h"
#include "appmainwnd.h"
#include "apptimer.h"
#include "commbalanceeditor.h"
#include "crashhandler.h"
#include "defaults.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "fileversioninfo.h"
#include "formdialog.h"
#include "hookregistry.h"
#include "inifile.h"
#include "instinitstartup.h"
#include "instrumentcontroller.h"
#include "instrumentmanager.h"
#include "instrumentsystembase.h"
#include "instrumentsystemframe.h"
#include "logwindows.h"
#include "mainframe.h"
#include "mainframebase.h"
#include "menuwalk.h"
#include "msgbox.h"
#include "passwordhash.h"
#include "pictureexdlg.h"
#include "programpath.h"
#include "qtprinter.h"
#include "qtwindowsystem.h"
#include "reportcommands.h"
#include "reportdestdlg.h"
#include "reportframe.h"
#include "reportgraphrangewin.h"
#include "servicepassword.h"
#include "shelldefaults.h"
#include "shellopen.h"
#include "statusview.h"
#include "tcptermsocket.h"
#include "units.h"
#include "unitseldlg.h"
#include "utf8.h"
#include "zmenu.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct SOptions
{
    std::string m_sShow;
    std::string m_sScreenshot;
    std::string m_sFolder;
    std::string m_sAnswerMessages;
    bool m_fConfirmMessages = false; // OK or Yes, not the careful answer
    std::string m_sUnitsReport;
    std::string m_sUnitsScreenshot;
    std::string m_sUnitWindowClose;
    std::vector<int> m_aUnitCommands;
    bool m_fCommandChosen = false;
    bool m_fKeysSettled = false; // the keys were all pressed by the last check
    std::string m_sOpenReport;
    std::string m_sMenuWalk;
    std::string m_sClipboardReport;
    std::string m_sMenuWalkReport;
    int m_iCloseAfterMs = -1;
    int m_iFailAfterMs = -1;
    int m_iCrashAfterMs = -1;
    int m_iKeysAfterMs = -1;
    std::vector<std::string> m_keys;
    bool m_fVersion = false;
};

// A number of milliseconds up to an hour, or -1.
int ParseMilliseconds(char const* psz)
{
    char* pEnd = nullptr;
    long const l = std::strtol(psz, &pEnd, 10);
    return *pEnd != '\0' || l < 0 || l > 3600000 ? -1 : static_cast<int>(l);
}

bool ParseOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        bool const fHasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--show") == 0 && fHasValue)
        {
            options.m_sShow = argv[++i];
            if (options.m_sShow != "log" && options.m_sShow != "message" &&
                options.m_sShow != "units" && options.m_sShow != "service" &&
                options.m_sShow != "balance" && options.m_sShow != "selector" &&
                options.m_sShow != "splash" && options.m_sShow != "signin")
                return false;
        }
        else if (std::strcmp(argv[i], "--version") == 0)
            options.m_fVersion = true;
        else if (std::strcmp(argv[i], "--folder") == 0 && fHasValue)
            options.m_sFolder = argv[++i];
        else if (std::strcmp(argv[i], "--screenshot") == 0 && fHasValue)
            options.m_sScreenshot = argv[++i];
        else if (std::strcmp(argv[i], "--close-after") == 0 && fHasValue)
        {
            if ((options.m_iCloseAfterMs = ParseMilliseconds(argv[++i])) < 0)
                return false;
        }
        else if (std::strcmp(argv[i], "--crash-after") == 0 && fHasValue)
        {
            if ((options.m_iCrashAfterMs = ParseMilliseconds(argv[++i])) < 0)
                return false;
        }
        else if (std::strcmp(argv[i], "--fail-after") == 0 && fHasValue)
        {
            if ((options.m_iFailAfterMs = ParseMilliseconds(argv[++i])) < 0)
                return false;
        }
        else if (std::strcmp(argv[i], "--answer-messages") == 0 && fHasValue)
            options.m_sAnswerMessages = argv[++i];
        else if (std::strcmp(argv[i], "--confirm-messages") == 0 && fHasValue)
        {
            options.m_sAnswerMessages = argv[++i];
            options.m_fConfirmMessages = true;
        }
        else if (std::strcmp(argv[i], "--keys-after") == 0 && i + 2 < argc)
        {
            if ((options.m_iKeysAfterMs = ParseMilliseconds(argv[++i])) < 0)
                return false;
            std::string const sKeys = argv[++i];
            for (std::size_t iFrom = 0; iFrom <= sKeys.size();)
            {
                std::size_t const iComma = std::min(sKeys.find(',', iFrom), sKeys.size());
                options.m_keys.push_back(sKeys.substr(iFrom, iComma - iFrom));
                iFrom = iComma + 1;
            }
        }
        else if (std::strcmp(argv[i], "--units-report") == 0 && fHasValue)
            options.m_sUnitsReport = argv[++i];
        else if (std::strcmp(argv[i], "--units-screenshot") == 0 && fHasValue)
            options.m_sUnitsScreenshot = argv[++i];
        else if (std::strcmp(argv[i], "--unit-window-close") == 0 && fHasValue)
            options.m_sUnitWindowClose = argv[++i];
        else if (std::strcmp(argv[i], "--unit-command") == 0 && fHasValue)
        {
            int const iCommand = ParseMilliseconds(argv[++i]);
            if (iCommand < 0)
                return false;
            options.m_aUnitCommands.push_back(iCommand);
        }
        else if (std::strcmp(argv[i], "--open-report") == 0 && fHasValue)
            options.m_sOpenReport = argv[++i];
        else if (std::strcmp(argv[i], "--clipboard-report") == 0 && fHasValue)
            options.m_sClipboardReport = argv[++i];
        else if (std::strcmp(argv[i], "--menu-walk") == 0 && i + 2 < argc)
        {
            options.m_sMenuWalk = argv[++i];
            options.m_sMenuWalkReport = argv[++i];
        }
        else
            return false;
    }
    return true;
}

// A program named by the settings file (section "private"), as a native path; empty when
// the setting is not there.
std::string ReadProgramSetting(wchar_t const* pszKey)
{
    CStr sValue;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadString(CIniFile::ePrivate, CStr(pszKey), sValue, 1024, CStr());
    return sValue.IsEmpty() ? std::string() : CFileSpec(sValue).GetNativePath();
}

// The first unit's window of that kind, when it is open.
CWnd* FindUnitWindow(CInstrumentSystemBase& unit, std::string const& sKey)
{
    for (auto const& p : unit.GetControllers())
        if (ToUtf8(p->GetKind().m_pszKey) == sKey && p->GetFrame())
            return p->GetFrame()->GetWnd();
    return nullptr;
}

// Manager 0 has started its units: its count read, no start-up running, and none of them
// busy (a run or a scheduled series has ended).
bool UnitsStarted()
{
    CInitStartupType* pManager = GetInstrumentManager(0);
    if (!theApp.GetMainFrame() || !pManager || pManager->GetUnitCount() == 0 || IsRunOnceLocked())
        return false;
    for (int i = 0; i < CInitStartupType::eMaxPlaces; ++i)
        if (CInstrumentSystemBase* p = pManager->GetUnit(i); p && p->GetConfig()->IsBusy())
            return false;
    return true;
}

// The shown range window under hWnd whose points carry flags (an interactive report page's
// range pane), with its window.
std::pair<CReportGraphRangeWin*, TWndHandle> FindRangePane(CWinModel& model, TWndHandle hWnd)
{
    CWnd* pWnd = model.FromHandle(hWnd);
    if (!pWnd || !pWnd->IsWindowVisible())
        return {nullptr, 0};
    for (CWndHook* pHook : pWnd->GetHooks())
        if (auto* p = dynamic_cast<CReportGraphRangeWin*>(pHook); p && !p->GetPointFlags().empty())
            return {p, hWnd};
    for (TWndHandle h : pWnd->GetChildren())
        if (auto const found = FindRangePane(model, h); found.first)
            return found;
    return {nullptr, 0};
}

// A person's Ctrl-click on point i of that pane, once the pane has drawn it.
bool CtrlClickRangePoint(CQtWindowSystem& system, CWinModel& model, std::size_t i)
{
    auto const [pPane, hPane] = FindRangePane(model, model.GetActiveWindow());
    std::optional<SPoint> const pt = pPane ? pPane->GetPointPixel(i) : std::nullopt;
    if (!pt)
        return false;
    for (SInputEvent::EKind eKind : {SInputEvent::eMouseDown, SInputEvent::eMouseUp})
    {
        SInputEvent e;
        e.m_eKind = eKind;
        e.m_hWnd = hPane;
        e.m_pt = *pt;
        e.m_fControl = true;
        system.PostInputAfter(0, e);
    }
    return true;
}

// The shown control iId under hWnd, the first found.
CWnd* FindShownControl(CWinModel& model, TWndHandle hWnd, int iId)
{
    CWnd* pWnd = model.FromHandle(hWnd);
    if (!pWnd || !pWnd->IsWindowVisible())
        return nullptr;
    if (pWnd->GetDlgCtrlId() == iId && pWnd->GetParent())
        return pWnd;
    for (TWndHandle h : pWnd->GetChildren())
        if (CWnd* p = FindShownControl(model, h, iId))
            return p;
    return nullptr;
}

// Once the shown combo box iId of the active window holds items, writes each ("items ID:
// TEXT"), so that a test reads the list a person drops down.
bool ReportComboItems(CWinModel& model, int iId)
{
    CWnd* pCombo = FindShownControl(model, model.GetActiveWindow(), iId);
    int const n = pCombo ? static_cast<int>(pCombo->SendMessage(eCbGetCount)) : 0;
    if (n <= 0)
        return false;
    for (int i = 0; i < n; ++i)
    {
        std::wstring s(static_cast<std::size_t>(pCombo->SendMessage(eCbGetLbTextLen, i)) + 1,
                       L'\0');
        pCombo->SendMessage(eCbGetLbText, i, reinterpret_cast<TLParam>(s.data()));
        s.resize(s.size() - 1);
        std::printf("items %d: %s\n", iId, ToUtf8(s).c_str());
    }
    std::fflush(stdout);
    return true;
}

// Each unit's busy flag, its analysis commands as the menu would show them now, and the
// status panes of its open windows.
void ReportUnitStates(CInitStartupType& manager, CMainFrameBase* pFrame, std::ostream& out)
{
    zMenu* pMenu = pFrame->GetMainMenu();
    for (int i = 0; i < CInitStartupType::eMaxPlaces; ++i)
    {
        CInstrumentSystemBase* p = manager.GetUnit(i);
        if (!p)
            continue;
        out << "busy " << i << ' ' << (p->GetConfig()->IsBusy() ? 1 : 0) << '\n';
        std::size_t uRow = 0;
        CMenu const* pPopup =
            pMenu ? pMenu->FindTopPopupOf(static_cast<unsigned int>(p->GetConfig()->GetIdBase()),
                                          uRow)
                  : nullptr;
        if (pPopup)
        {
            pMenu->FireEvent(pFrame, eEventCommandUpdate, 0); // as the pop-up opening does
            for (std::size_t uItem = 0; uItem < pPopup->GetItemCount(); ++uItem)
                if (CMenu::SItem const& item = pPopup->GetItem(uItem); item.m_uId != 0)
                    out << "item " << item.m_uId << ' '
                        << ((item.m_uFlags & CMenu::eGrayed) != 0 ? "grayed" : "enabled") << ' '
                        << ToUtf8(item.m_sText) << '\n';
        }
        for (auto const& pController : p->GetControllers())
        {
            unsigned int const uId = pController->GetCommandId();
            if (pMenu && dynamic_cast<CAnalysisController*>(pController.get()))
            {
                pController->UpdateCommand(uId);
                int const iState = pMenu->GetMenuState(uId);
                out << "command " << uId << ' '
                    << (iState != -1 && (iState & CMenu::eGrayed) != 0 ? "grayed" : "enabled")
                    << '\n';
            }
            CInstrumentSystemFrame const* pUnitFrame = pController->GetFrame();
            auto const* pStatus =
                pUnitFrame ? dynamic_cast<CStatusView const*>(pUnitFrame->GetStatusView())
                           : nullptr;
            if (pStatus)
                for (int iItem = 0; iItem <= CStatusView::eCyclesItem; ++iItem)
                    out << "status " << ToUtf8(pController->GetKind().m_pszKey) << ' ' << iItem
                        << ' ' << ToUtf8(pStatus->GetValue(iItem).Text()) << '\n';
        }
    }
    for (CReportFrameIf* pIf : pFrame->GetReportFrames())
        if (auto* pReport = dynamic_cast<CReportFrame*>(pIf); pReport && pReport->GetView())
        {
            CRptTabCtrl& tabs = pReport->GetView()->GetTabCtrl();
            for (int i = 0; i < tabs.GetItemCount(); ++i)
                if (auto* pType = reinterpret_cast<CReportTypeData*>(tabs.GetParamAt(i)))
                    out << "report tab " << ToUtf8(pType->GetName().Text()) << '\n';
        }
}

// The keys of --keys-after not pressed yet: a chosen command's report waits for them, so
// that they can work in a window the command left open.
std::size_t g_nKeysLeft = 0;

// Once manager 0 has started its units (its count read, no start-up running): the asked
// window closed and the asked command chosen, each followed by a wait, then the units, the
// main menu and the unit windows into the file and the main window closed; asked again
// every 100 ms.
void ReportUnitsWhenStarted(CQtWindowSystem& system, SOptions options)
{
    SInputEvent check;
    check.m_eKind = SInputEvent::eCall;
    check.m_fnCall = [&system, options]() mutable
    {
        CInitStartupType* pManager = GetInstrumentManager(0);
        CMainFrameBase* pFrame = theApp.GetMainFrame();
        // A window chosen may hold the lock for its run; only the start-up is waited for.
        if (!pFrame || pManager->GetUnitCount() == 0 ||
            (!options.m_fCommandChosen && IsRunOnceLocked()))
        {
            ReportUnitsWhenStarted(system, options);
            return;
        }
        // A chosen command's dialog is waited for: it disables the main window while it runs.
        // The last key's own input (a click's) may be queued behind this check: the report
        // waits one more round, which comes after it.
        if (options.m_fCommandChosen)
        {
            bool const fSettled =
                (!pFrame->GetSafeWnd() || pFrame->GetSafeWnd()->IsEnabled()) && g_nKeysLeft == 0;
            if (!fSettled || !options.m_fKeysSettled)
            {
                options.m_fKeysSettled = fSettled;
                ReportUnitsWhenStarted(system, options);
                return;
            }
        }
        CInstrumentSystemBase* pFirst = pManager->GetUnit(0);
        if (!options.m_sUnitWindowClose.empty())
        {
            if (CWnd* pWnd = pFirst ? FindUnitWindow(*pFirst, options.m_sUnitWindowClose) : nullptr)
                pWnd->SendMessage(eWmClose);
            options.m_sUnitWindowClose.clear();
            ReportUnitsWhenStarted(system, options);
            return;
        }
        if (!options.m_aUnitCommands.empty())
        {
            if (CWnd* pWnd = pFrame->GetSafeWnd())
                pWnd->PostMessage(eWmCommand,
                                  static_cast<TWParam>(options.m_aUnitCommands.front()));
            options.m_aUnitCommands.erase(options.m_aUnitCommands.begin());
            options.m_fCommandChosen = true;
            ReportUnitsWhenStarted(system, options);
            return;
        }
        std::ofstream out(options.m_sUnitsReport);
        for (int i = 0; i < CInitStartupType::eMaxPlaces; ++i)
            if (CInstrumentSystemBase* p = pManager->GetUnit(i))
                out << "unit " << i << ' ' << ToUtf8(p->GetConfig()->GetSerial().Text()) << '\n';
        if (zMenu* pMenu = pFrame->GetMainMenu())
            for (std::size_t i = 0; i < pMenu->GetItemCount(); ++i)
                out << "menu " << i << ' ' << ToUtf8(pMenu->GetItem(i).m_sText) << '\n';
        for (int i = 0; i < CInitStartupType::eMaxPlaces; ++i)
            if (CInstrumentSystemBase* p = pManager->GetUnit(i))
                for (auto const& pController : p->GetControllers())
                    if (CWnd* pWnd = FindUnitWindow(*p, ToUtf8(pController->GetKind().m_pszKey)))
                        out << "window " << ToUtf8(pController->GetKind().m_pszKey) << ' '
                            << pWnd->GetFrameRect().m_left << ' ' << pWnd->GetFrameRect().m_top
                            << ' ' << pWnd->GetClientRect().Width() << ' '
                            << pWnd->GetClientRect().Height() << ' ' << ToUtf8(pWnd->GetText())
                            << '\n';
        for (unsigned short uiPort : CTCPTermSocket::GetPorts())
            out << "terminal " << uiPort << '\n';
        for (NHooks::SHookState const& hook : NHooks::GetHookStates())
            out << "hook " << hook.m_sName << (hook.m_fInstalled ? " installed\n" : " missing\n");
        if (options.m_fCommandChosen)
            ReportUnitStates(*pManager, pFrame, out);
        out.close();
        TWndHandle const h = pFrame->GetSafeHwnd();
        if (!options.m_sUnitsScreenshot.empty() &&
            (!h || !system.WaitUntilExposed(h, 10000) ||
             !system.SaveScreenshot(h, options.m_sUnitsScreenshot)))
            std::fprintf(stderr, "cannot write %s\n", options.m_sUnitsScreenshot.c_str());
        // The windows of the chosen commands go first by their close boxes, which end their
        // runs' selections, so that no unit is busy when the main window asks.
        if (options.m_fCommandChosen)
            for (int i = 0; i < CInitStartupType::eMaxPlaces; ++i)
                if (CInstrumentSystemBase* p = pManager->GetUnit(i))
                    for (auto const& pController : p->GetControllers())
                        if (dynamic_cast<CAnalysisController*>(pController.get()) &&
                            pController->GetFrame() && pController->GetFrame()->GetWnd())
                            pController->GetFrame()->GetWnd()->SendMessage(eWmClose);
        if (CWnd* pWnd = pFrame->GetSafeWnd())
            pWnd->PostMessage(eWmClose);
    };
    system.PostInputAfter(100, check);
}

// "ProductName ProductVersion" as the program's own version data has them.
int ReportVersion()
{
    CFileVersionInfo info;
    wchar_t szName[256];
    wchar_t szVersion[256];
    if (!info.Open() || !info.GetString(9, szName, 256) || !info.GetString(10, szVersion, 256))
    {
        std::fprintf(stderr, "the program's version data cannot be read\n");
        return 1;
    }
    std::printf("%s %s\n", ToUtf8(szName).c_str(), ToUtf8(szVersion).c_str());
    return 0;
}

// The newest entries the log file holds from earlier runs go to the log's window, as if
// logged now (a continuation line joins its entry); the file is not written.
void ShowEarlierEntries()
{
    CLogUIInterface* pUI = CLogger::Instance().GetLogUI();
    if (!pUI)
        return;
    std::ifstream is(pUI->GetLogFile().GetNativePath(), std::ios::binary);
    constexpr std::streamoff s_tail = 64 * 1024; // more than the window's 100 lines need
    is.seekg(0, std::ios::end);
    std::streamoff const size = is.tellg();
    std::streamoff const from = size > s_tail ? (size - s_tail) & ~std::streamoff(1) : 2;
    is.seekg(from);
    std::string const sBytes((std::istreambuf_iterator<char>(is)),
                             std::istreambuf_iterator<char>());
    std::vector<std::wstring> entries{std::wstring()};
    for (std::size_t i = 0; i + 1 < sBytes.size(); i += 2)
    {
        auto const c = static_cast<wchar_t>(static_cast<unsigned char>(sBytes[i]) |
                                            static_cast<unsigned char>(sBytes[i + 1]) << 8);
        if (c == L'\n')
            entries.emplace_back();
        else if (c == L'\t' && entries.back().empty() && entries.size() > 1)
        {
            entries.pop_back();
            entries.back() += L' ';
        }
        else
            entries.back() += c;
    }
    if (from > 2)
        entries.erase(entries.begin()); // cut inside an entry
    for (std::wstring const& sEntry : entries)
        if (!sEntry.empty())
            pUI->AddLine(CStr(sEntry));
}

// The log's own lines of this start, so that its window tells what the program did.
void LogStart()
{
    CLogUIInterface* pUI = CLogger::Instance().GetLogUI();
    CMsgBox().Log(CStr(L"4175 started"));
    CMsgBox().Log(CStr(L"Application log: ") + CMsgBox::GetLogFileSpec().GetPath());
    if (pUI)
        CMsgBox().Log(
            CStr(MakeFormat(L"The log is cut back beyond %u bytes") % pUI->GetMaxLogSize()));
    CMsgBox().Log(CStr(L"Error log window shown (--show log)"));
}
} // namespace

int main(int argc, char** argv)
{
    // Asked alone, the version needs no window system (and no display).
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return ReportVersion();
    CQtWindowSystem system(argc, argv);
    SOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr,
                     "usage: %s [--show log|message|units|service|balance|selector|splash|signin] "
                     "[--folder PATH] [--screenshot PATH] [--close-after MS] [--version] "
                     "[--answer-messages PATH] [--confirm-messages PATH] [--fail-after MS] "
                     "[--crash-after MS] [--keys-after MS KEYS] [--units-report PATH] "
                     "[--units-screenshot PATH] "
                     "[--unit-window-close KEY] [--unit-command ID] [--open-report PATH] "
                     "[--clipboard-report PATH] [--menu-walk PATH REPORT]\n",
                     argv[0]);
        return 2;
    }
    if (options.m_fVersion)
        return ReportVersion();
    InstallShellHooks();
    // Reports print on the system's print spooler while the program runs.
    CQtPrinterBackend printers;
    struct SPrinterInstall
    {
        explicit SPrinterInstall(IPrinterBackend* p) { SetPrinterBackend(p); }
        ~SPrinterInstall() { SetPrinterBackend(nullptr); }
    } const printerInstall(&printers);
    if (std::string const sPlayer = ReadProgramSetting(L"SplashSoundPlayer"); !sPlayer.empty())
        CPictureEx::SetSoundPlayer({sPlayer});
    if (std::string const sOpener = ReadProgramSetting(L"ShellOpenProgram"); !sOpener.empty())
        SetShellOpenProgram(sOpener);
    CCrashHandler::SetMessageProgram(ReadProgramSetting(L"CrashMessageProgram"));
    int iResult = 0;
    {
        CWinModel model;
        system.Attach(model);
        if (!options.m_sAnswerMessages.empty())
            model.SetResponder(
                [sFile = options.m_sAnswerMessages,
                 fConfirm = options.m_fConfirmMessages](SMessageBoxRequest const& request)
                {
                    std::ofstream(sFile, std::ios::app) << ToUtf8(request.m_sText) << '\n';
                    if (!fConfirm)
                        return 0; // the careful answer
                    unsigned int const uButtons = request.m_uType & eMbTypeMask;
                    return uButtons == eMbYesNo || uButtons == eMbYesNoCancel ? int(eIdYes)
                                                                              : int(eIdOk);
                });
        g_nKeysLeft = options.m_iKeysAfterMs >= 0 ? options.m_keys.size() : 0;
        std::map<std::string, std::function<bool()>> keyWaits = {
            {"started", UnitsStarted},
            {"dialog", [&model]
             {
                 CWnd const* p = model.FromHandle(model.GetActiveWindow());
                 // A form inside a frame is no dialog of its own,
                 // and one without OK (a unit's start-up) asks nothing.
                 CWnd const* pOk = p ? p->GetDlgItem(1) : nullptr;
                 if (!p || p->GetKind() != EWndKind::eDialog || (p->GetStyle() & eWsChild) != 0 ||
                     !pOk || !pOk->IsWindowVisible())
                     return false;
                 // What the dialog says, for the tests to read.
                 std::string sTexts;
                 for (TWndHandle h : p->GetChildren())
                     if (CWnd const* pChild = model.FromHandle(h))
                         sTexts += " [" + ToUtf8(pChild->GetText()) + "]";
                 std::printf("dialog %s:%s\n", ToUtf8(p->GetText()).c_str(), sTexts.c_str());
                 return true;
             }}};
        for (std::string const& sKey : options.m_keys)
            if (unsigned int uPoint = 0; std::sscanf(sKey.c_str(), "exclude=%u", &uPoint) == 1 &&
                                         uPoint > 0 && sKey == "exclude=" + std::to_string(uPoint))
                keyWaits[sKey] = [&system, &model, uPoint]
                { return CtrlClickRangePoint(system, model, uPoint - 1); };
            else if (int iId = 0; std::sscanf(sKey.c_str(), "items=%d", &iId) == 1 && iId > 0 &&
                                  sKey == "items=" + std::to_string(iId))
                keyWaits[sKey] = [&model, iId] { return ReportComboItems(model, iId); };
        system.SetShotFolder(ToUtf8(GetProgramFileSpec().GetFolder().Text()));
        if (options.m_iKeysAfterMs >= 0 &&
            !system.PressKeysAfter(
                options.m_iKeysAfterMs, options.m_keys,
                [](std::string const& sKey, std::string const& sReceiver)
                {
                    g_nKeysLeft -= g_nKeysLeft != 0 ? 1 : 0;
                    std::printf("key %s: %s\n", sKey.c_str(), sReceiver.c_str());
                    std::fflush(stdout);
                },
                keyWaits))
        {
            std::fprintf(stderr, "unknown key in --keys-after\n");
            system.Detach();
            return 2;
        }
        if (options.m_iFailAfterMs >= 0)
        {
            SInputEvent fail;
            fail.m_eKind = SInputEvent::eCall;
            fail.m_fnCall = [] { throw std::runtime_error("a command handler failed"); };
            system.PostInputAfter(options.m_iFailAfterMs, fail);
        }
        if (options.m_iCrashAfterMs >= 0)
        {
            SInputEvent crash;
            crash.m_eKind = SInputEvent::eCall;
            crash.m_fnCall = [] { ::raise(SIGSEGV); };
            system.PostInputAfter(options.m_iCrashAfterMs, crash);
        }
        if (options.m_sShow.empty())
        {
            if (!options.m_sOpenReport.empty())
                system.WhenWaiting(
                    [&]
                    {
                        bool const fOpened = OpenReportFile(CStr(FromUtf8(options.m_sOpenReport)));
                        CMainFrameBase* pFrame = theApp.GetMainFrame();
                        std::printf("report opened: %s, report windows: %zu\n",
                                    fOpened ? "yes" : "no",
                                    pFrame ? pFrame->GetReportFrames().size() : std::size_t{0});
                        std::fflush(stdout);
                    });
            if (!options.m_sScreenshot.empty())
                system.WhenWaiting(
                    [&]
                    {
                        CMainFrameBase* pFrame = theApp.GetMainFrame();
                        TWndHandle const h = pFrame ? pFrame->GetSafeHwnd() : 0;
                        if (!h || !system.WaitUntilExposed(h, 10000) ||
                            !system.SaveScreenshot(h, options.m_sScreenshot))
                            std::fprintf(stderr, "cannot write %s\n",
                                         options.m_sScreenshot.c_str());
                    });
            if (options.m_iCloseAfterMs >= 0)
            {
                SInputEvent close;
                close.m_eKind = SInputEvent::eCall;
                close.m_fnCall = []
                {
                    if (CMainFrameBase* pFrame = theApp.GetMainFrame())
                        if (CWnd* pWnd = pFrame->GetSafeWnd())
                            pWnd->PostMessage(eWmClose);
                };
                system.PostInputAfter(options.m_iCloseAfterMs, close);
            }
            if (!options.m_sUnitsReport.empty())
                ReportUnitsWhenStarted(system, options);
            if (!options.m_sMenuWalk.empty())
                WalkMenusWhenStarted(system, options.m_sMenuWalk, options.m_sMenuWalkReport);
            iResult = theApp.RunApplication(model);
            if (!options.m_sClipboardReport.empty())
            {
                std::ofstream(options.m_sClipboardReport, std::ios::binary)
                    << ToUtf8(system.ClipboardText());
                if (std::string const sMetafile = system.ClipboardMetafile(); !sMetafile.empty())
                    std::ofstream(options.m_sClipboardReport + ".emf", std::ios::binary)
                        << sMetafile;
            }
            CLogger::SetInstance(nullptr);
            system.Detach();
            return iResult;
        }
        CAppTimer const appTimer(model);
        CVXPostErrorDlg dlg(nullptr, CStr(L"The message form of the program, shown on its own."),
                            false, false);
        TWndHandle hShown = 0;
        if (options.m_sShow == "log")
        {
            if (!CMsgBox::OpenLog())
            {
                std::fprintf(stderr, "cannot open the application log\n");
                iResult = 1;
            }
            ShowEarlierEntries();
            CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 760, 520});
            hShown = pMain->GetHandle();
            SetAppMainWnd(pMain);
            LogStart();
            CMsgBox::ShowLogWindow(true);
        }
        zMenu menu;
        if (options.m_sShow == "units")
        {
            CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 760, 520});
            SetAppMainWnd(pMain);
            model.SetMenu(pMain->GetHandle(), &menu);
            UnitDefaultsSetup();
            // The one quantity kind this instrument offers: gauge pressure, psig or kPag.
            SUnitSelectionEntry const group{&GaugePressure, 210, {12, 21}};
            BindUnitsCommand(30002, 1, &group);
            // As the main frame hands on the menu's command.
            menu.FireEvent(pMain, eEventCommand, CBaseUnitsDialogHandler::eUnitsCommand);
            for (TWndHandle h : model.GetTopLevelWindows())
                if (CWnd* p = model.FromHandle(h); p && p->GetDlgItem(210))
                    hShown = h;
            if (!hShown)
            {
                std::fprintf(stderr, "cannot open the display units dialog\n");
                iResult = 1;
            }
        }
        std::unique_ptr<CPictureExDlg> pSplash;
        if (options.m_sShow == "splash")
        {
            CStr sFolder = GetProgramFileSpec().GetFolder();
            if (!options.m_sFolder.empty())
            {
                CFileSpec folder;
                folder.SetFolder(CStr(FromUtf8(options.m_sFolder)));
                sFolder = folder.GetFolder();
            }
            pSplash = std::make_unique<CPictureExDlg>(nullptr, sFolder);
        }
        // A modal dialog of the shell: found once it is up by a control of its own.
        int iModalControl = 0;
        std::unique_ptr<CDefaults> pHub;
        CWnd* pServiceMain = nullptr;
        if (options.m_sShow == "service")
        {
            pServiceMain = CreateMainFrame(model, SRect{0, 0, 760, 520});
            SetAppMainWnd(pServiceMain);
            model.SetMenu(pServiceMain->GetHandle(), &menu);
            pHub.reset(CreateDefaults());
            g_pDefaults = pHub.get();
            pHub->BindCommands();
            iModalControl = CTestPasswordDlg::eCodeId;
            if (!pHub->m_bValid || ReadServiceCodeHash().IsEmpty())
            {
                std::fprintf(stderr, "no service access code in %s\n",
                             pHub->m_AppSettingsFile.GetNativePath().c_str());
                iResult = 1;
            }
        }
        if (options.m_sShow == "balance")
        {
            CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 760, 520});
            SetAppMainWnd(pMain);
            iModalControl = CCommBalanceEditor::ePortId;
        }
        CWnd* pSignInMain = nullptr;
        if (options.m_sShow == "signin")
        {
            pSignInMain = CreateMainFrame(model, SRect{0, 0, 760, 520});
            SetAppMainWnd(pSignInMain);
            iModalControl = CCredentialPromptDlg::ePasswordId;
        }
        std::unique_ptr<CFileSubsystem> pFiles;
        if (options.m_sShow == "selector")
        {
            CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 760, 520});
            SetAppMainWnd(pMain);
            // Not set up: its records would report each missing folder of their kind, and
            // it would write them into the settings beside the program when it goes.
            pFiles = std::make_unique<CFileSubsystem>(CStr(L"4175"));
            iModalControl = CFileSelector::eListId;
        }
        auto const shownWindow = [&]() -> TWndHandle
        {
            if (hShown)
                return hShown;
            if (iModalControl)
            {
                for (TWndHandle h : model.GetTopLevelWindows())
                    if (CWnd* p = model.FromHandle(h); p && p->GetDlgItem(iModalControl))
                        return h;
                return 0;
            }
            if (pSplash)
                return pSplash->GetSafeHwnd();
            return dlg.GetWnd() ? dlg.GetWnd()->GetHandle() : 0;
        };
        // The splash is taken once its worker has drawn the first frame: each wait until
        // then asks again (bounded).
        auto const shotDue = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::function<void()> fnShot = [&]
        {
            // Loaded but not drawn yet: the worker may not have begun.
            if (pSplash && pSplash->GetPicture().IsLoaded() &&
                pSplash->GetPicture().GetFramesDrawn() == 0 &&
                std::chrono::steady_clock::now() < shotDue)
            {
                system.WhenWaiting(fnShot);
                return;
            }
            TWndHandle const h = shownWindow();
            if (!system.WaitUntilExposed(h, 10000) ||
                !system.SaveScreenshot(h, options.m_sScreenshot))
            {
                std::fprintf(stderr, "cannot write %s\n", options.m_sScreenshot.c_str());
                iResult = 1;
            }
        };
        if (!options.m_sScreenshot.empty())
            system.WhenWaiting(fnShot);
        if (options.m_iCloseAfterMs >= 0)
        {
            SInputEvent close;
            close.m_eKind = SInputEvent::eClose;
            close.m_hWnd = hShown;
            system.PostInputAfter(options.m_iCloseAfterMs, close);
        }
        if (hShown)
            model.RunUntil([&] { return !model.FromHandle(hShown); });
        else if (pServiceMain)
        {
            if (iResult == 0)
            {
                // As the main frame hands on the menu's command.
                menu.FireEvent(pServiceMain, eEventCommand, CShellDefaults::eServiceModeCommand);
                std::printf("service mode %s\n", pHub->IsServiceMode() ? "on" : "off");
            }
        }
        else if (options.m_sShow == "balance")
        {
            CCommBalanceEditor const editor;
        }
        else if (pSignInMain)
        {
            CStr sUser = CAccountSystem::Instance().GetUserName();
            CStr sDomain = CAccountSystem::Instance().GetComputerName();
            CStr sPassword;
            bool const fSignedIn = PromptCredentials(sUser, sPassword, sDomain, pSignInMain);
            NPasswordHash::Wipe(sPassword);
            std::printf("signed in: %s\n", fSignedIn ? "yes" : "no");
        }
        else if (pFiles)
        {
            CFileSpec start;
            start.SetFolder(CDefaults::Instance().GetDataFolder());
            start.SetFileName(CStr(L"*.SMP"));
            std::unique_ptr<CFileSelector> pSelector =
                MakeFileSelector(GetFileSelectParams(3), start.GetPath());
            if (pSelector->Run())
                for (CStr const& sPath : pSelector->GetSelectedPaths())
                    std::printf("chosen: %s\n", ToUtf8(sPath.Text()).c_str());
            pSelector.reset();
            pFiles.reset();
        }
        else if (pSplash)
        {
            pSplash->RunModal();
            if (!pSplash->GetPicture().IsLoaded())
            {
                std::fprintf(stderr, "no splash to show: %s needs splash.gif and splash.wav\n",
                             pSplash->GetPicture().GetFile().GetNativeFolder().c_str());
                iResult = 1;
            }
        }
        else
            dlg.RunModal();
        // The log's windows go while their model is there; later messages are only logged.
        CLogger::SetInstance(nullptr);
        // The hub unbinds its commands from the main window's menu while both are there.
        pHub.reset();
        if (CWnd* pMain = GetAppMainWnd())
            model.SetMenu(pMain->GetHandle(), nullptr);
        SetAppMainWnd(nullptr);
        system.Detach();
    }
    return iResult;
}
