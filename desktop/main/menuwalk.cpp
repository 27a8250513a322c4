#include "menuwalk.h"

#include "app4170.h"
#include "defaults.h"
#include "instinitstartup.h"
#include "instrumentmanager.h"
#include "instrumentsystembase.h"
#include "mainframebase.h"
#include "programpath.h"
#include "qtwindowsystem.h"
#include "reportcommands.h"
#include "reportframe.h"
#include "tbrptsel.h"
#include "utf8.h"
#include "winlistbase.h"
#include "winmenu.h"
#include "zmenu.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using TClock = std::chrono::steady_clock;
using TFiles = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

// A line of the walk holds no tab of its own but the ones between its fields.
std::string Field(std::wstring const& s)
{
    std::string r = ToUtf8(s);
    for (char& c : r)
        if (c == '\t' || c == '\n')
            c = ' ';
    return r;
}

class CMenuWalk
{
public:
    CMenuWalk(CQtWindowSystem& system, std::string sOut, std::string sReport)
        : m_system(system), m_sOut(std::move(sOut)), m_sReport(std::move(sReport))
    {
    }

    // Asked every 100 ms until the units are up and no start-up runs.
    void WaitForUnits()
    {
        SInputEvent check;
        check.m_eKind = SInputEvent::eCall;
        check.m_fnCall = [this]
        {
            CInitStartupType* pManager = GetInstrumentManager(0);
            CMainFrameBase* pFrame = theApp.GetMainFrame();
            CWnd* pMain = pFrame ? pFrame->GetSafeWnd() : nullptr;
            if (!pMain || !pManager || pManager->GetUnitCount() == 0 || IsRunOnceLocked() ||
                !pMain->IsEnabled())
                WaitForUnits();
            else
                Walk(*pFrame, *pMain);
        };
        m_system.PostInputAfter(100, check);
    }

private:
    // What a command is judged by: taken before it and compared after it.
    struct SBefore
    {
        std::size_t m_uBoxes = 0;
        TFiles m_files;
        std::string m_sState;
        std::set<TWndHandle> m_shown;
        off_t m_errorBytes = 0;
    };

    void Walk(CMainFrameBase& frame, CWnd& main)
    {
        m_pFrame = &frame;
        m_pModel = &main.GetModel();
        m_hMain = main.GetHandle();
        m_folder = std::filesystem::path(GetProgramFileSpec().GetNativeFolder());
        m_pModel->AddMessageHook(
            [this](SMessageRecord const& r)
            {
                if (r.m_msg.m_uMsg == eWmCreate && m_fInCommand)
                    if (CWnd* p = m_pModel->FromHandle(r.m_msg.m_hWnd); p && IsWatched(*p))
                        m_created.emplace_back(p->GetHandle(), p->GetText());
            });
        // A question about what a window that goes holds is answered No (nothing is saved);
        // every other box gets the answer that changes least.
        m_pModel->SetResponder(
            [this](SMessageBoxRequest const& request) {
                return m_fClosing && (request.m_uType & eMbTypeMask) == eMbYesNoCancel ? int(eIdNo)
                                                                                       : 0;
            });
        Tick();
        m_out.open(m_sOut);
        // The unit's windows that start-up opened go, so that their commands open them.
        if (CWnd* pClient = frame.GetMdiClient())
            for (TWndHandle h : std::vector<TWndHandle>(pClient->GetChildren()))
                if (CWnd* p = m_pModel->FromHandle(h); p && p->GetKind() == EWndKind::eMdiChild)
                    p->SendMessage(eWmClose);
        m_pModel->PumpMessages();

        WalkAll(main);
        // Last, as it ends the program.
        m_out << "exit\t" << CMainFrameBase::eAppExitCommand << '\n';
        m_out.close();
        m_fDone = true;
        // Nothing open is saved on the way out.
        m_fClosing = true;
        m_pModel->ChooseMenuItem(m_hMain, CMainFrameBase::eAppExitCommand);
    }

    void WalkAll(CWnd& main)
    {
        // The Window menu is walked last, where there are windows.
        std::size_t iFile = 0;
        std::size_t iWindow = 0;
        zMenu* pMenu = m_pFrame->GetMainMenu();
        if (!pMenu || !pMenu->FindTopPopupOf(CMainFrameBase::eAppExitCommand, iFile) ||
            !pMenu->FindTopPopupOf(CMainFrameBase::eNextWindowCommand, iWindow))
        {
            m_out << "no File or Window menu\n";
            return;
        }
        std::vector<std::size_t> popups;
        for (std::size_t i = 0; i < pMenu->GetItemCount(); ++i)
            if (i != iWindow)
                popups.push_back(i);
        WalkMainMenu("menu", popups, {});
        // The File menu's commands that act on the active document, a new sample's.
        WalkMainMenu("document", {iFile}, [this] { ActivateDocument(); });
        CloseAsked(m_hDocument);
        if (!OpenReportFile(CStr(FromUtf8(m_sReport))))
        {
            m_out << "no report window\n";
            return;
        }
        WalkSelectionBar();
        // The File menu's commands that act on the active report window, and the Window
        // menu's with the first unit's instrument window beside it.
        if (CInstrumentSystemBase* pUnit = GetInstrumentManager(0)->GetUnit(0))
            main.SendMessage(eWmCommand,
                             MakeWParam(static_cast<unsigned>(pUnit->GetConfig()->GetIdBase()) +
                                            CInstrumentSystemBase::eInstrumentWindowOffset,
                                        eCmdMenu));
        m_pModel->PumpMessages();
        WalkMainMenu("report", {iFile, iWindow}, [this] { ActivateReport(); });
    }

    // Every command item of the pop-ups given, each in its pop-up as that shows it when
    // opened then (a command may change the menu); fnBefore readies each command.
    void WalkMainMenu(char const* pszPass, std::vector<std::size_t> const& popups,
                      std::function<void()> const& fnBefore)
    {
        CMenu* pBar = nullptr;
        for (std::size_t iPopup : popups)
        {
            pBar = m_pModel->GetMenu(m_hMain);
            if (!pBar || iPopup >= pBar->GetItemCount())
                continue;
            m_out << pszPass << '\t' << Field(pBar->GetItem(iPopup).m_sText) << '\n';
            std::set<unsigned int> done = {CMainFrameBase::eAppExitCommand};
            for (;;)
            {
                if (fnBefore)
                    fnBefore();
                CMenu::SItem const* pItem = NextItem(iPopup, done);
                if (!pItem)
                    break;
                unsigned int const uId = pItem->m_uId;
                std::wstring const sText = pItem->m_sText;
                bool const fGrayed = (pItem->m_uFlags & (CMenu::eGrayed | CMenu::eDisabled)) != 0;
                // The window list's mark stands at the window that is active already.
                bool const fActive = uId >= CMainFrameBase::eFirstWindowCommand &&
                                     uId <= CMainFrameBase::eMoreWindowsCommand &&
                                     (pItem->m_uFlags & CMenu::eChecked) != 0;
                m_pModel->CloseMenu();
                done.insert(uId);
                m_out << uId << '\t'
                      << (fGrayed   ? "grayed"
                          : fActive ? "active"
                                    : "enabled")
                      << '\t' << Field(sText);
                if (!fGrayed && !fActive)
                    m_out << '\t'
                          << Invoke(
                                 [&]
                                 {
                                     m_pModel->OpenMenuPopup(m_hMain, iPopup);
                                     m_pModel->ChooseMenuItem(m_hMain, uId);
                                 });
                m_out << std::endl;
            }
        }
    }

    // The pop-up opened as a person opens it, and its first command not walked yet.
    CMenu::SItem const* NextItem(std::size_t iPopup, std::set<unsigned int> const& done)
    {
        m_pModel->OpenMenuPopup(m_hMain, iPopup);
        CMenu* pBar = m_pModel->GetMenu(m_hMain);
        CMenu const* pPopup =
            pBar && iPopup < pBar->GetItemCount() ? pBar->GetSubMenu(iPopup) : nullptr;
        for (std::size_t i = 0; pPopup && i < pPopup->GetItemCount(); ++i)
            if (CMenu::SItem const& item = pPopup->GetItem(i);
                item.m_uId != 0 && !item.m_pPopup && !done.count(item.m_uId))
                return &item;
        m_pModel->CloseMenu();
        return nullptr;
    }

    CReportFrame* Report() const
    {
        for (CReportFrameIf* p : m_pFrame->GetReportFrames())
            if (auto* pReport = dynamic_cast<CReportFrame*>(p); pReport && pReport->GetSafeWnd())
                return pReport;
        return nullptr;
    }

    // The report window shown and active; made again when a command closed it.
    void ActivateReport()
    {
        if (!Report())
            OpenReportFile(CStr(FromUtf8(m_sReport)));
        if (CReportFrame* p = Report())
            m_pModel->MdiActivate(p->GetSafeHwnd());
        m_pModel->PumpMessages();
    }

    // A new sample's frame shown and active; made again when a command closed it.
    void ActivateDocument()
    {
        if (!m_pModel->FromHandle(m_hDocument))
        {
            std::set<TWndHandle> const before = Shown();
            m_pModel->PostMessage(m_hMain, eWmCommand,
                                  MakeWParam(CMainFrameBase::eNewCommand, eCmdMenu));
            m_pModel->PumpMessages();
            for (TWndHandle h : Shown())
                if (!before.count(h) && m_pModel->FromHandle(h)->GetKind() == EWndKind::eMdiChild)
                    m_hDocument = h;
        }
        if (m_pModel->FromHandle(m_hDocument))
            m_pModel->MdiActivate(m_hDocument);
        m_pModel->PumpMessages();
    }

    // The window goes by its close box; what it holds is not saved.
    void CloseAsked(TWndHandle h)
    {
        m_fClosing = true;
        m_pModel->SendMessage(h, eWmClose);
        m_pModel->PumpMessages();
        m_fClosing = false;
    }

    // Each button of the selection bar clicked with every row chosen; Close last.
    void WalkSelectionBar()
    {
        m_out << "bar\n";
        for (int iButton :
             {CTBRptSel::eHideButton, CTBRptSel::eShowButton, CTBRptSel::eSaveAsButton,
              CTBRptSel::ePrintButton, CTBRptSel::ePreviewButton, CTBRptSel::eStylesButton,
              CTBRptSel::eDeleteButton, CTBRptSel::eCloseButton})
        {
            ActivateReport();
            CTBRptSel* pBar = Report() ? Report()->GetSelBar() : nullptr;
            CWnd* pBarWnd = pBar ? pBar->GetSafeWnd() : nullptr;
            CWnd* pButton = pBarWnd ? pBarWnd->GetDlgItem(iButton) : nullptr;
            if (!pButton)
            {
                m_out << iButton << "\tmissing\t(no such button)\n";
                continue;
            }
            if (CWnd* pList = pBarWnd->GetDlgItem(CTBRptSel::eListId))
            {
                SLvItem all;
                all.m_uState = eLvisSelected;
                all.m_uStateMask = eLvisSelected;
                pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(-1),
                                   reinterpret_cast<TLParam>(&all));
            }
            bool const fEnabled = pButton->IsEnabled() && pButton->IsWindowVisible();
            m_out << iButton << '\t' << (fEnabled ? "enabled" : "grayed") << '\t'
                  << Field(pButton->GetText());
            if (fEnabled)
                m_out << '\t'
                      << Invoke(
                             [&, h = pButton->GetHandle()]
                             {
                                 SInputEvent click;
                                 click.m_eKind = SInputEvent::eClick;
                                 click.m_hWnd = h;
                                 m_pModel->ApplyInput(click);
                             });
            m_out << std::endl;
        }
    }

    // Runs the command with its dialogs closed as they come, waits a little for what it
    // does later (a report made aside), closes what it left open, and tells what it did.
    std::string Invoke(std::function<void()> const& fnCommand)
    {
        SBefore const before = Take();
        m_created.clear();
        m_closes.clear();
        m_fInCommand = true;
        fnCommand();
        m_pModel->PumpMessages();
        std::string sOutcome;
        auto nextLook = TClock::now();
        WaitUntil(
            [&]
            {
                if (TClock::now() < nextLook)
                    return false;
                nextLook = TClock::now() + std::chrono::milliseconds(50);
                sOutcome = Outcome(before);
                return !sOutcome.empty();
            },
            5000);
        sOutcome = Outcome(before);
        std::string const sNote = CloseLeftovers(before);
        m_fInCommand = false;
        return (sOutcome.empty() ? "nothing" : sOutcome) + sNote;
    }

    // Top-level windows and MDI children; no tips, dropped lists or message-only windows.
    static bool IsWatched(CWnd const& wnd)
    {
        EWndKind const e = wnd.GetKind();
        if (e == EWndKind::eToolTip || e == EWndKind::eComboList || wnd.IsMessageOnly())
            return false;
        return !wnd.GetParent() || e == EWndKind::eMdiChild;
    }

    std::set<TWndHandle> Shown() const
    {
        std::set<TWndHandle> shown;
        for (TWndHandle h : m_pModel->GetTopLevelWindows())
            if (CWnd* p = m_pModel->FromHandle(h); p && IsWatched(*p) && p->IsWindowVisible())
                shown.insert(h);
        if (CWnd* pClient = m_pFrame->GetMdiClient())
            for (TWndHandle h : pClient->GetChildren())
                if (CWnd* p = m_pModel->FromHandle(h); p && IsWatched(*p) && p->IsWindowVisible())
                    shown.insert(h);
        return shown;
    }

    TFiles Files() const
    {
        TFiles files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_folder, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        {
            std::error_code ecEntry;
            // Everything the program does goes to its log: that is no work of its own.
            if (!it->is_regular_file(ecEntry) || it->path().filename() == "4175.LOG")
                continue;
            files[it->path().lexically_relative(m_folder).string()] = {
                it->file_size(ecEntry), it->last_write_time(ecEntry)};
        }
        return files;
    }

    // The menu's items as their pop-ups show them, the windows shown and the active ones,
    // and the report windows' shown types.
    std::string State() const
    {
        std::ostringstream os;
        if (CMenu* pBar = m_pModel->GetMenu(m_hMain))
            for (std::size_t i = 0; i < pBar->GetItemCount(); ++i)
            {
                m_pModel->OpenMenuPopup(m_hMain, i);
                if (CMenu const* pPopup = pBar->GetSubMenu(i))
                    for (std::size_t j = 0; j < pPopup->GetItemCount(); ++j)
                        os << pPopup->GetItem(j).m_uId << ':' << pPopup->GetItem(j).m_uFlags << ' ';
            }
        m_pModel->CloseMenu();
        os << "| " << m_pModel->GetActiveWindow() << ' ' << m_pModel->GetMdiActive(m_hMain) << " |";
        for (TWndHandle h : Shown())
            os << ' ' << h << ToUtf8(m_pModel->FromHandle(h)->GetText());
        for (CReportFrameIf* p : m_pFrame->GetReportFrames())
            if (auto* pReport = dynamic_cast<CReportFrame*>(p))
                for (int i = 0; CReportTypeData* pType = pReport->TypeAt(i); ++i)
                    os << ' ' << pReport->IsTypeShown(pType);
        // The settings hub's defaults that commands change without a mark in the menu.
        CDefaults const& hub = CDefaults::Instance();
        os << " | " << hub.m_bFillHist << hub.IsServiceMode() << hub.m_eMajorGridStyle
           << hub.m_eMinorGridStyle;
        for (int i = 0; i < 4; ++i)
            os << hub.m_abGridHorz[i] << hub.m_abGridVert[i];
        return os.str();
    }

    SBefore Take() const
    {
        return {m_pModel->GetMessageBoxes().size(), Files(), State(), Shown(), ErrorBytes()};
    }

    // How much standard error holds when it is a file (the debugger output of this
    // platform); 0 otherwise.
    static off_t ErrorBytes()
    {
        struct stat st = {};
        return ::fstat(2, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
    }

    // The first line written to standard error since then that is not one of the offscreen
    // platform's own notices; empty when there is none.
    static std::string ErrorLine(off_t from)
    {
        off_t const to = ErrorBytes();
        std::string sText(static_cast<std::size_t>(to > from ? to - from : 0), '\0');
        // Opened again for reading: the program's own descriptor may be write-only.
        std::ifstream file("/proc/self/fd/2", std::ios::binary);
        file.seekg(from);
        file.read(sText.data(), static_cast<std::streamsize>(sText.size()));
        sText.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
        std::istringstream is(sText);
        for (std::string sLine; std::getline(is, sLine);)
            if (!sLine.empty() && sLine.rfind("This plugin does not support", 0) != 0)
                return sLine;
        return {};
    }

    // What the command did so far, each kind once; empty when nothing yet.
    std::string Outcome(SBefore const& before)
    {
        std::vector<std::string> parts;
        std::set<TWndHandle> seen;
        for (auto& [h, sTitle] : m_created)
        {
            if (CWnd* p = m_pModel->FromHandle(h); p && !p->GetText().empty())
                sTitle = p->GetText();
            if (seen.insert(h).second)
                parts.push_back("window " + Field(sTitle));
        }
        for (TWndHandle h : Shown())
            if (!before.m_shown.count(h) && seen.insert(h).second)
                parts.push_back("window " + Field(m_pModel->FromHandle(h)->GetText()));
        TFiles const files = Files();
        for (auto const& [sPath, stamp] : files)
            if (auto it = before.m_files.find(sPath);
                it == before.m_files.end() || it->second != stamp)
                parts.push_back("file " + sPath);
        auto const& boxes = m_pModel->GetMessageBoxes();
        for (std::size_t i = before.m_uBoxes; i < boxes.size(); ++i)
            parts.push_back("message " + Field(boxes[i].m_sText));
        if (std::string const sLine = ErrorLine(before.m_errorBytes); !sLine.empty())
            parts.push_back("output " + sLine);
        if (parts.empty() && State() != before.m_sState)
            parts.push_back("state");
        std::string s;
        for (std::string const& sPart : parts)
            s += (s.empty() ? "" : "; ") + sPart;
        return s;
    }

    // The windows the command made or showed go by their close boxes; what will not go
    // (a question answered to keep it) is destroyed after a while.
    // What stayed open, destroyed.
    std::string CloseLeftovers(SBefore const& before)
    {
        std::string sNote;
        std::vector<TWndHandle> open;
        for (auto const& entry : m_created)
            open.push_back(entry.first);
        for (TWndHandle h : Shown())
            if (!before.m_shown.count(h))
                open.push_back(h);
        auto const gone = [&]
        {
            for (TWndHandle h : open)
                if (m_pModel->FromHandle(h))
                    return false;
            return true;
        };
        m_fClosing = true;
        for (TWndHandle h : open)
            if (CWnd* p = m_pModel->FromHandle(h))
                p->PostMessage(eWmClose);
        m_pModel->PumpMessages();
        if (!WaitUntil(gone, 10000))
            for (TWndHandle h : open)
                if (m_pModel->FromHandle(h))
                {
                    sNote += "; stayed open: " + Field(m_pModel->FromHandle(h)->GetText());
                    m_pModel->DestroyWindow(h);
                }
        m_pModel->PumpMessages();
        m_fClosing = false;
        return sNote;
    }

    // Every 50 ms while the walk runs: the newest window a command made that waits for a
    // person (a dialog, a question) is closed by its close box; one that stays is ended.
    void Tick()
    {
        if (m_fInCommand)
            for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
            {
                CWnd* p = m_pModel->FromHandle(it->first);
                if (!p || p->IsDestroying() || p->GetParent() || !p->IsWindowVisible() ||
                    !p->IsEnabled())
                    continue;
                if (!p->GetText().empty())
                    it->second = p->GetText();
                int const iCloses = ++m_closes[it->first];
                if (iCloses > 20)
                    m_pModel->DestroyWindow(it->first);
                else if (iCloses > 10 && p->GetKind() == EWndKind::eDialog)
                    m_pModel->EndDialog(it->first, eIdCancel);
                else
                    p->PostMessage(eWmClose);
                break;
            }
        if (m_fDone)
            return;
        SInputEvent tick;
        tick.m_eKind = SInputEvent::eCall;
        tick.m_fnCall = [this] { Tick(); };
        m_system.PostInputAfter(50, tick);
    }

    // Runs the program's loop until fDone or the time is up; the ticks keep input coming.
    bool WaitUntil(std::function<bool()> const& fDone, int iMs)
    {
        auto const deadline = TClock::now() + std::chrono::milliseconds(iMs);
        bool fMet = false;
        m_pModel->RunUntil([&] { return (fMet = fDone()) || TClock::now() > deadline; });
        return fMet;
    }

    CQtWindowSystem& m_system;
    std::string const m_sOut;
    std::string const m_sReport;
    std::ofstream m_out;
    CMainFrameBase* m_pFrame = nullptr;
    CWinModel* m_pModel = nullptr;
    TWndHandle m_hMain = 0;
    TWndHandle m_hDocument = 0;
    std::filesystem::path m_folder;
    bool m_fInCommand = false;
    bool m_fClosing = false;
    bool m_fDone = false;
    std::vector<std::pair<TWndHandle, std::wstring>> m_created;
    std::map<TWndHandle, int> m_closes;
};
} // namespace

void WalkMenusWhenStarted(CQtWindowSystem& system, std::string const& sOut,
                          std::string const& sReport)
{
    // It lives as long as the program: the model's hook keeps it.
    static std::unique_ptr<CMenuWalk> s_pWalk;
    s_pWalk = std::make_unique<CMenuWalk>(system, sOut, sReport);
    s_pWalk->WaitForUnits();
}
