// The main frame in the program's loop: the messages of the instrument system, the commands
// of the menu, the close with its questions, the menu's states, the report windows and the
// client's background.
#include "mainframetesting.h"

#include "localdelivery.h"
#include "windc.h"
#include "winpaint.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace
{
constexpr unsigned int s_uCommand = 1234; // bound by nobody but the tests
constexpr TColorRef s_crSystemDarkShadow = s_crDarkShadow;

// A report window as the frame lists it.
class CFakeReport : public CReportFrameIf
{
public:
    // The window is borrowed, not owned, and must outlive the use of this entry by the frame.
    explicit CFakeReport(CWnd* pWnd) : m_pWnd(pWnd) {}
    CWnd* GetReportWnd() override { return m_pWnd; }

private:
    CWnd* m_pWnd;
};

// Steps given to m_input.Call run inside Run(), while the frame exists. What is checked after
// Run() is the state once the program's loop has ended, when GetMainFrame() is null again.
TEST_F(MainFrameTest, StartUpGivesTheInterpreterItsHomeAndTheOpenCommandItsPattern)
{
    m_input.Call(
        [&]
        {
            EXPECT_EQ(InstrumentRecord().m_sInterpreterHome, CStr(m_Dir.Folder() + L"python/"));
            EXPECT_EQ(Frame().GetDefaultSampleSpec().GetPath(), CStr(L"*.SMP"));
            EXPECT_EQ(GetMainFrame(), &Frame());
            // Without a setting the link waits ten seconds.
            m_model.SendMessage(FrameHandle(), CMainFrameBase::eFirstCommTimeoutMessage);
            // The timeout is recorded in milliseconds, so ten seconds read as 10000. The message
            // starts the manager with index 0.
            EXPECT_EQ(InstrumentRecord().m_vecTimeouts, std::vector<std::uint32_t>{10000});
            EXPECT_EQ(InstrumentRecord().m_vecStarted, std::vector<int>{0});
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(GetMainFrame(), nullptr);
}

// Each row sends one message to the frame and names the managers it starts, the frame events it
// fires and whether the local delivery handler gets it.
TEST_F(MainFrameTest, PrivateMessagesStartManagersRunDeliveriesOrBecomeFrameEvents)
{
    struct SCase
    {
        unsigned int m_uMsg;
        TLParam m_lParam;
        std::vector<int> m_vecStarted;
        std::vector<std::uint32_t> m_vecEvents;
        bool m_fDelivered;
    };
    // A started manager's index is the message number less 1334, so 1344 starts 10, while 1345
    // starts none and is just an event. The rows at the edges show where events begin and end:
    // 0x7FFE fires but 0x7FFF does not, 0xC000 does not but 0xC001 does. 1543 is still a delivery,
    // 1544 an ordinary event.
    SCase const aCases[] = {
        {1334, 0, {0}, {1334}, false},
        {1335, 0, {1}, {1335}, false},
        {1344, 0, {10}, {1344}, false},
        {1345, 0, {}, {1345}, false},
        {1350, 0, {}, {1350}, false},
        // The loop-back link's deliveries; an end id of 0 is none.
        {1524, 0, {}, {}, false},
        {1524, 5, {}, {}, true},
        {1543, 5, {}, {}, true},
        {1544, 5, {}, {1544}, false},
        {0x400, 0, {}, {}, false},
        {0x7FFE, 0, {}, {0x7FFE}, false},
        {0x7FFF, 0, {}, {}, false},
        {0xC000, 0, {}, {}, false},
        {0xC001, 0, {}, {0xC001}, false},
    };
    // Static, because the handler below captures nothing and can reach only variables of static
    // duration.
    static std::vector<std::pair<unsigned int, TLParam>> s_vecDeliveries;
    NLocalDelivery::SetHandler([](unsigned int uMsg, TLParam lEnd)
                               { s_vecDeliveries.emplace_back(uMsg, lEnd); });
    // The setting is in seconds and must be written before Run() starts the program. 3 becomes the
    // 3000 milliseconds expected for every start.
    WriteSettings("CommTimeout=3\n");
    m_input.Call(
        [&]
        {
            for (SCase const& c : aCases)
            {
                SCOPED_TRACE(testing::Message() << c.m_uMsg << " with " << c.m_lParam);
                // The records last through the whole loop, so they are emptied to judge each row
                // alone.
                InstrumentRecord().m_vecStarted.clear();
                InstrumentRecord().m_vecTimeouts.clear();
                s_vecDeliveries.clear();
                CEventRecorder events;
                Frame().AddHandler(&events, &CEventRecorder::OnEvent, eEventFrameMessage, 0);
                m_model.SendMessage(FrameHandle(), c.m_uMsg, 7, c.m_lParam);
                // The recorder lives for one turn of the loop. Its handler must be removed before
                // it goes out of scope, or the frame would keep a pointer to a dead object.
                Frame().RemoveOwnerHandlers(&events, eEventFrameMessage);
                EXPECT_EQ(InstrumentRecord().m_vecStarted, c.m_vecStarted);
                // One timeout is recorded per started manager, so a row that starts none must
                // record none.
                EXPECT_EQ(InstrumentRecord().m_vecTimeouts.size(), c.m_vecStarted.size());
                for (std::uint32_t ulMs : InstrumentRecord().m_vecTimeouts)
                    EXPECT_EQ(ulMs, 3000u);
                EXPECT_EQ(events.m_vecIds, c.m_vecEvents);
                // The 7 sent as the message's first parameter must arrive as the event's
                // parameter.
                for (std::uint32_t ulParam : events.m_vecParams)
                    EXPECT_EQ(ulParam, 7u);
                EXPECT_EQ(s_vecDeliveries,
                          (c.m_fDelivered
                               ? std::vector<std::pair<unsigned int, TLParam>>{{c.m_uMsg, 5}}
                               : std::vector<std::pair<unsigned int, TLParam>>{}));
            }
        });
    EXPECT_EQ(Run(), 0);
    // The handler is set for the whole process, so it is taken away again before other tests run.
    NLocalDelivery::SetHandler(nullptr);
}

// The code is the high word of a command message: 0 for a menu, 1 for an accelerator, higher
// values for a control's notification. An id of 0 fires nothing, even with code 0.
TEST_F(MainFrameTest, MenuCommandsAndAcceleratorsAreFiredControlNotificationsAreNot)
{
    struct SCase
    {
        unsigned int m_uId;
        unsigned int m_uCode;
        bool m_fFired;
    };
    SCase const aCases[] = {
        {s_uCommand, 0, true}, {s_uCommand, 1, true}, {s_uCommand, 2, false}, {0, 0, false}};
    m_input.Call(
        [&]
        {
            for (SCase const& c : aCases)
            {
                SCOPED_TRACE(testing::Message() << c.m_uId << " code " << c.m_uCode);
                CEventRecorder commands;
                // Registered with id 0, the recorder hears commands of whatever id, so a command
                // fired under a wrong id would show up too.
                Menu().AddCommandHandler(&commands, &CEventRecorder::OnEvent, 0);
                SendCommand(c.m_uId, c.m_uCode);
                Menu().RemoveOwnerHandlers(&commands, eEventCommand);
                EXPECT_EQ(commands.m_vecIds, c.m_fFired ? std::vector<std::uint32_t>{c.m_uId}
                                                        : std::vector<std::uint32_t>{});
            }
        });
    EXPECT_EQ(Run(), 0);
}

// The first step posts the close, the second looks at what the refusal left behind and then allows
// a second close, and the third must never be reached because the loop has ended by then.
TEST_F(MainFrameTest, ARefusedCloseFiresItsEventStoresThePlacementAndLeavesAllRunning)
{
    InstrumentRecord().m_fMayClose = false;
    CEventRecorder frameEvents;
    CEventRecorder commands;
    m_input
        .Call(
            [&]
            {
                Frame().AddHandler(&frameEvents, &CEventRecorder::OnEvent, eEventFrameMessage, 0);
                Menu().AddCommandHandler(&commands, &CEventRecorder::OnEvent, s_uCommand);
                // Posted, not sent, so the step returns to the loop first and the close is handled
                // there, as it would be for a person's click.
                m_model.PostMessage(FrameHandle(), eWmClose);
            })
        .Call(
            [&]
            {
                // 16 is the number of eWmClose: the close is fired as a frame event even though it
                // is refused afterwards.
                EXPECT_EQ(frameEvents.m_vecIds, std::vector<std::uint32_t>{16});
                EXPECT_EQ(InstrumentRecord().m_iCloseQuestions, 1);
                EXPECT_EQ(InstrumentRecord().m_iShutDowns, 0);
                EXPECT_EQ(g_fClosing, 0);
                EXPECT_TRUE(Boxes().empty());
                EXPECT_NE(SettingsText().find("MainWinPos"), std::string::npos);
                // After a refusal g_fClosing is still 0 and commands must go on reaching their
                // handlers.
                SendCommand(s_uCommand);
                EXPECT_EQ(commands.m_vecIds, std::vector<std::uint32_t>{s_uCommand});
                InstrumentRecord().m_fMayClose = true;
                m_model.PostMessage(FrameHandle(), eWmClose);
            })
        .Call([] { ADD_FAILURE() << "the frame stayed open"; });
    EXPECT_EQ(Run(), 0);
    // Both attempts fired their event, but the shutdown ran once, for the attempt that was
    // allowed.
    EXPECT_EQ(frameEvents.m_vecIds, (std::vector<std::uint32_t>{16, 16}));
    EXPECT_EQ(InstrumentRecord().m_iShutDowns, 1);
    EXPECT_EQ(g_fClosing, 1);
}

// The instruments refuse here as well, yet RequestClose with a text answers 1 and the program
// ends. They are still asked once, and the text is the one box shown.
TEST_F(MainFrameTest, AForcedCloseShowsItsTextThenClosesOverTheInstrumentsRefusal)
{
    InstrumentRecord().m_fMayClose = false;
    m_input.Call([&] { EXPECT_EQ(Frame().RequestClose(CMainFrameBase::eNoInstrumentText), 1); })
        .Call([] { ADD_FAILURE() << "the frame stayed open"; });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{CStr(1990).Text()});
    EXPECT_EQ(InstrumentRecord().m_iCloseQuestions, 1);
    EXPECT_EQ(InstrumentRecord().m_iShutDowns, 1);
}

// The commands are sent from within the shutdown itself, when closing has begun but the frame and
// its menu still exist. A menu command, an accelerator and the frame's own close-reports command
// must all be dropped.
TEST_F(MainFrameTest, OnceClosingHasBegunNoCommandReachesAnyOwnersHandler)
{
    CEventRecorder commands;
    // These are declared outside the step because the hook, the handler and the frame's report
    // list use them during the shutdown, after the step has returned.
    std::vector<TWndHandle> closesPosted;
    CWnd* pReportWnd = nullptr;
    std::unique_ptr<CFakeReport> pReport;
    m_input.Call(
        [&]
        {
            Menu().AddCommandHandler(&commands, &CEventRecorder::OnEvent, s_uCommand);
            SCreateParams p;
            p.m_uStyle = eWsPopup;
            pReportWnd = m_model.CreateWindow(p);
            pReport = std::make_unique<CFakeReport>(pReportWnd);
            Frame().AddReportFrame(pReport.get());
            // The hook must be in place before the close is posted. It notes posted closes for
            // whatever window, so the list can hold more than the report's handle.
            m_model.AddMessageHook(
                [&](SMessageRecord const& r)
                {
                    if (r.m_fPosted && r.m_msg.m_uMsg == eWmClose)
                        closesPosted.push_back(r.m_msg.m_hWnd);
                });
            InstrumentRecord().m_fnDuringShutDown = [&]
            {
                SendCommand(s_uCommand);
                SendCommand(s_uCommand, 1);
                SendCommand(CMainFrameBase::eCloseReportsCommand);
                // Had a close been posted to the report window, pumping would bring it through
                // before the shutdown goes on.
                m_model.PumpMessages();
            };
            m_model.PostMessage(FrameHandle(), eWmClose);
        });
    EXPECT_EQ(Run(), 0);
    // The model outlives this test's local variables, which the hook holds by reference, so the
    // hook is removed before they go.
    m_model.ClearMessageHooks();
    // Shows that the shutdown callback had its chance to run; without it the empty records below
    // would prove nothing.
    EXPECT_EQ(InstrumentRecord().m_iShutDowns, 1);
    EXPECT_TRUE(commands.m_vecIds.empty());
    // Counts the report's handle instead of asking for an empty list, since the frame's own posted
    // close may be noted as well.
    EXPECT_EQ(std::count(closesPosted.begin(), closesPosted.end(), pReportWnd->GetHandle()), 0);
}

// The frame's list decides who gets a close and in which order. The result is read in a later
// step, after the command's posts have been made.
TEST_F(MainFrameTest, TheCloseReportsCommandPostsACloseToEveryListedReportWindow)
{
    std::vector<TWndHandle> closesPosted;
    std::vector<std::unique_ptr<CFakeReport>> reports;
    std::vector<TWndHandle> handles;
    m_input
        .Call(
            [&]
            {
                for (int i = 0; i < 3; ++i)
                {
                    SCreateParams p;
                    p.m_uStyle = eWsPopup;
                    CWnd* pWnd = m_model.CreateWindow(p);
                    handles.push_back(pWnd->GetHandle());
                    reports.push_back(std::make_unique<CFakeReport>(pWnd));
                    Frame().AddReportFrame(reports.back().get());
                }
                // The first of two entries goes; the others keep their order.
                Frame().AddReportFrame(reports[0].get());
                // Traced by index: the list is 0, 1, 2, 0. Removing 0 takes its first entry and
                // leaves 1, 2, 0; removing 1 leaves 2, 0.
                Frame().RemoveReportFrame(reports[0].get());
                Frame().RemoveReportFrame(reports[1].get());
                EXPECT_EQ(Frame().GetReportFrames(),
                          (std::vector<CReportFrameIf*>{reports[2].get(), reports[0].get()}));
                m_model.AddMessageHook(
                    [&](SMessageRecord const& r)
                    {
                        if (r.m_fPosted && r.m_msg.m_uMsg == eWmClose)
                            closesPosted.push_back(r.m_msg.m_hWnd);
                    });
                SendCommand(CMainFrameBase::eCloseReportsCommand);
            })
        .Call(
            [&]
            {
                EXPECT_EQ(closesPosted, (std::vector<TWndHandle>{handles[2], handles[0]}));
                // The frame holds plain pointers to the fakes, so they are taken off its list
                // while they are still alive.
                Frame().RemoveReportFrame(reports[2].get());
                Frame().RemoveReportFrame(reports[0].get());
            });
    EXPECT_EQ(Run(), 0);
    m_model.ClearMessageHooks();
}

// With a report window active, the file menu's Save, Save As, Print and Print Preview and
// the keys Ctrl+S and Ctrl+P reach that window as its own commands; they are greyed while
// no report window is active.
TEST_F(MainFrameTest, TheFileMenuSavesAndPrintsTheActiveReportWindow)
{
    std::vector<unsigned int> received;
    std::unique_ptr<CFakeReport> pReport;
    TWndHandle hReport = 0;
    auto const grey = [this](unsigned int uId)
    { return (Menu().GetMenuState(uId) & CMenu::eGrayed) != 0; };
    // The greying is checked for these two commands; Save and Save As are checked further down by
    // their arrival at the report window.
    unsigned int const auItems[] = {CMainFrameBase::ePrintCommand,
                                    CMainFrameBase::ePrintPreviewCommand};
    m_input
        .Call(
            [&]
            {
                // Opening a menu makes the frame bring the item states up to date. No report
                // window exists yet, so both items must be grey.
                m_model.SendMessage(FrameHandle(), eWmInitMenuPopup, 0, 0);
                for (unsigned int uId : auItems)
                    EXPECT_TRUE(grey(uId)) << uId;
                SCreateParams params;
                params.m_uStyle = eWsVisible | eWsSysMenu;
                CWnd* pWnd = m_model.CreateMdiChild(FrameHandle(), params);
                // A fatal failure leaves just this step; the later steps of the script would still
                // run.
                ASSERT_NE(pWnd, nullptr);
                hReport = pWnd->GetHandle();
                pReport = std::make_unique<CFakeReport>(pWnd);
                Frame().AddReportFrame(pReport.get());
                // The frame picks its target by the active report window, so the new child needs
                // to be active as well as listed.
                m_model.SetFocus(hReport);
                // Keeps the low word, which is the command id. The high word tells a menu from an
                // accelerator, so dropping it lets both kinds be compared in one list.
                m_model.AddMessageHook(
                    [&](SMessageRecord const& r)
                    {
                        if (r.m_msg.m_hWnd == hReport && r.m_msg.m_uMsg == eWmCommand)
                            received.push_back(static_cast<unsigned int>(r.m_msg.m_wParam) &
                                               0xFFFF);
                    });
                m_model.SendMessage(FrameHandle(), eWmInitMenuPopup, 0, 0);
                // As the file subsystem's menu update does it in the program.
                Frame().UpdateFileMenu(false);
                for (unsigned int uId : auItems)
                    EXPECT_FALSE(grey(uId)) << uId;
                for (unsigned int uId : {unsigned{CMainFrameBase::eSaveCommand},
                                         unsigned{CMainFrameBase::eSaveAsCommand},
                                         unsigned{CMainFrameBase::ePrintCommand},
                                         unsigned{CMainFrameBase::ePrintPreviewCommand}})
                    SendCommand(uId);
            })
        .Key('S', false, true)
        .Key('P', false, true)
        .Call(
            [&]
            {
                m_model.ClearMessageHooks();
                // The first four come from SendCommand in the order Save, Save As, Print, Print
                // Preview. The last two come from Ctrl+S and Ctrl+P and repeat the ids of Save and
                // Print.
                EXPECT_EQ(received,
                          (std::vector<unsigned int>{57603, 57604, 57607, 57609, 57603, 57607}));
                Frame().RemoveReportFrame(pReport.get());
            });
    EXPECT_EQ(Run(), 0);
}

// The flag takes effect when a menu opens, not when it is set: changing m_fRestricted alone leaves
// the items as the last update made them.
TEST_F(MainFrameTest, RestrictedModeGreysItsItemsWhenAMenuOpens)
{
    unsigned int const auItems[] = {1100, 1304, 1031, 1097, 1017, 1101};
    auto const grey = [this](unsigned int uId)
    { return (Menu().GetMenuState(uId) & CMenu::eGrayed) != 0; };
    CEventRecorder updates;
    m_input.Call(
        [&]
        {
            // The items of commands that come with later versions.
            for (unsigned int uId : {1304u, 1017u, 1101u})
                if (!Menu().FindItem(uId))
                    Menu().AppendItem(uId, L"later");
            // Counts the updates. With id 0 the handler is called for each menu opening that
            // brings the items up to date, so the count also tells when no update took place.
            Menu().AddUpdateHandler(&updates, &CEventRecorder::OnEvent, 0);

            g_pFileSubsystem->m_fRestricted = 1;
            m_model.SendMessage(FrameHandle(), eWmInitMenuPopup, 0, 0);
            for (unsigned int uId : auItems)
                EXPECT_TRUE(grey(uId)) << uId;
            EXPECT_EQ(updates.m_vecIds, std::vector<std::uint32_t>{0});

            // The system menu leaves the items as they are.
            g_pFileSubsystem->m_fRestricted = 0;
            // A high word of 1 in the last parameter marks the system menu. The restriction is
            // already off, so items that are still grey and an unchanged count show that no update
            // ran.
            m_model.SendMessage(FrameHandle(), eWmInitMenuPopup, 0, TLParam{1} << 16);
            for (unsigned int uId : auItems)
                EXPECT_TRUE(grey(uId)) << uId;
            EXPECT_EQ(updates.m_vecIds.size(), 1u);

            // An ordinary menu opens now, and the update clears the grey of the items below and
            // fires the second event.
            m_model.SendMessage(FrameHandle(), eWmInitMenuPopup, 0, 0);
            for (unsigned int uId : {1100u, 1304u, 1031u, 1097u, 1017u})
                EXPECT_FALSE(grey(uId)) << uId;
            EXPECT_EQ(updates.m_vecIds.size(), 2u);
            Menu().RemoveOwnerHandlers(&updates, eEventCommandUpdate);
        });
    EXPECT_EQ(Run(), 0);
}

// A unit's update handler as the calibration commands have one: greys the command while
// the unit is busy and says why.
struct SBusyUnit
{
    int OnUpdate(zEvent*)
    {
        // The text is set on every update, empty when the unit is idle; otherwise the reason of an
        // earlier busy time would stay on the command.
        m_pMenu->EnableMenuItem(s_uCommand, !m_fBusy);
        m_pMenu->SetGreyedText(s_uCommand, m_fBusy ? CStr(L"Busy with a run.") : CStr());
        return 0;
    }
    // Must be set before the first update arrives, since OnUpdate uses it unchecked.
    zMenu* m_pMenu = nullptr;
    bool m_fBusy = true;
};

TEST_F(MainFrameTest, TheStatusBarSaysWhyAnOpenPopUpsCommandsAreGreyed)
{
    SBusyUnit unit;
    m_input.Call(
        [&]
        {
            unit.m_pMenu = &Menu();
            Menu().AppendPopup(L"Unit").AppendItem(s_uCommand, L"Calibrate");
            // The new popup was appended last, so its position is the count less one, and this
            // must be read after the append.
            std::size_t const iPopup = Menu().GetItemCount() - 1;
            Menu().AddUpdateHandler(&unit, &SBusyUnit::OnUpdate, 0);
            CWnd const& bar = *Frame().GetStatusBar();
            std::wstring const sIdle = bar.GetText();

            // Opening the popup runs the unit's update handler first and then shows the reason it
            // gave, so the text is in the bar as soon as the call returns.
            ASSERT_TRUE(m_model.OpenMenuPopup(FrameHandle(), iPopup));
            EXPECT_EQ(bar.GetText(), L"Busy with a run.");
            m_model.CloseMenu();
            // Closing the menu must restore the text that stood there before, not leave the bar
            // empty or the reason standing.
            EXPECT_EQ(bar.GetText(), sIdle);
            // The unit idle: nothing greyed, nothing said.
            unit.m_fBusy = false;
            ASSERT_TRUE(m_model.OpenMenuPopup(FrameHandle(), iPopup));
            EXPECT_EQ(bar.GetText(), sIdle);
            m_model.CloseMenu();
            // An update without an open menu, as an accelerator brings one, says nothing.
            unit.m_fBusy = true;
            // The message comes directly, without OpenMenuPopup, so the handler greys the command
            // and sets its text, but with no menu open the status bar must stay as it was.
            m_model.SendMessage(FrameHandle(), eWmInitMenuPopup,
                                reinterpret_cast<TWParam>(Menu().GetSubMenu(iPopup)), 0);
            EXPECT_EQ(bar.GetText(), sIdle);
            // The unit is a local of the test and the menu keeps a pointer to it, so the handler
            // is taken off while both exist.
            Menu().RemoveOwnerHandlers(&unit, eEventCommandUpdate);
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(MainFrameTest, AMenuDismissedGivesTheFocusBackToTheMainWindow)
{
    m_input.Call(
        [&]
        {
            TWndHandle const hBar = Frame().GetStatusBar()->GetHandle();
            // The focus is first put somewhere other than the main window, or its return could not
            // be seen.
            m_model.SetFocus(hBar);
            // A menu still shown (its handle given) leaves the focus where it is.
            m_model.SendMessage(FrameHandle(), eWmMenuSelect, 0xFFFFu << 16, 1);
            EXPECT_EQ(m_model.GetFocus(), hBar);
            // A high word of 0xFFFF together with a menu handle of 0 is how Windows reports that a
            // menu was closed; the same flags with a handle, as above, do not count.
            m_model.SendMessage(FrameHandle(), eWmMenuSelect, 0xFFFFu << 16, 0);
            EXPECT_EQ(m_model.GetFocus(), FrameHandle());
        });
    EXPECT_EQ(Run(), 0);
}

// No picture file is put into the folder, so the frame falls back to a plain fill.
TEST_F(MainFrameTest, WithoutPicturesTheClientIsOneFlatSystemColour)
{
    m_input.Call(
        [&]
        {
            EXPECT_FALSE(Frame().HasBackground());
            EXPECT_FALSE(Frame().HasCenterPicture());
            CWnd* pClient = Frame().GetMdiClient();
            ASSERT_NE(pClient, nullptr);
            SRect const rc = pClient->GetClientRect();
            CRecordingDC dc;
            PaintWindow(*pClient, dc);
            // The whole list of drawing operations is compared with this one fill, so a second
            // operation or a different rectangle or colour fails the test.
            SDrawOp fill;
            fill.m_eKind = SDrawOp::eFill;
            fill.m_rect = SRect{0, 0, rc.Width(), rc.Height()};
            fill.m_cr = s_crSystemDarkShadow;
            EXPECT_EQ(dc.Ops(), std::vector<SDrawOp>{fill}) << dc.Listing();
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(MainFrameTest, TheBackgroundPictureCoversTheClientAtEverySize)
{
    // Written before Run(), so the picture is there when the program starts. The temporary stream
    // closes at the end of the statement, which puts the bytes on disk at once.
    std::ofstream(Narrow(m_Dir.Folder() + L"Bkgnd.png")) << "picture";
    SWinDriver driver;
    driver.m_fnDecodePicture = [](std::string_view bytes, SPicture& picture)
    {
        // Accepts exactly the bytes written above, so a background can exist only if the file's
        // content reached the decoder.
        if (bytes != "picture")
            return false;
        picture.m_iWidth = 2;
        picture.m_iHeight = 2;
        // Two by two pixels need four values. The picture is far smaller than the client, so
        // covering the client means more than copying it once.
        picture.m_pixels.assign(4, 0xFF0000FFu);
        return true;
    };
    // The driver has to be in place before the program starts and loads its picture.
    m_model.SetDriver(driver);
    auto const paint = [this]
    {
        CWnd* pClient = Frame().GetMdiClient();
        SRect const rc = pClient->GetClientRect();
        CRecordingDC dc;
        PaintWindow(*pClient, dc);
        // One operation in all: the canvas covers the client by itself, with no separate fill
        // beneath. The check is fatal because the next lines read the first entry.
        ASSERT_EQ(dc.Ops().size(), 1u) << dc.Listing();
        EXPECT_EQ(dc.Ops()[0].m_eKind, SDrawOp::eCanvas);
        EXPECT_EQ(dc.Ops()[0].m_rect, (SRect{0, 0, rc.Width(), rc.Height()}));
    };
    m_input.Call(
        [&]
        {
            EXPECT_TRUE(Frame().HasBackground());
            paint();
            // The client keeps the frame's client above the status line.
            CWnd* pFrameWnd = Frame().GetSafeWnd();
            pFrameWnd->MoveWindow(SRect{0, 0, 640, 480});
            // Read after the move, so the expected sizes follow from the frame's real client area
            // and not from the 640 by 480 asked for. A client height of 440, for instance, would
            // leave 417 above the status line.
            SRect const rcFrame = pFrameWnd->GetClientRect();
            SRect const rcClient = Frame().GetMdiClient()->GetRect();
            EXPECT_EQ(rcClient.Width(), rcFrame.Width());
            EXPECT_EQ(rcClient.Height(), rcFrame.Height() - 23);
            SStripSize const strip = CalcStripSize(pFrameWnd);
            EXPECT_EQ(strip.m_iWidth, rcFrame.Width());
            EXPECT_EQ(strip.m_iHeight, 23);
            // Paints again at the new size; a canvas kept from the first painting would no longer
            // match the client's rectangle.
            paint();
        });
    EXPECT_EQ(Run(), 0);
}
} // namespace
