// The calibration windows and the pressure-offset wizard on a scripted unit: a unit model on
// real endpoints whose far end records the requests, fed operation records by the test.
// The steps, buttons and unit flags, the requests, cancel, the part in the unit's state
// file and a restart in every step, the window's command and its frame.
#include "calibpressureoffsetwizard.h"
#include "calibvolumeoffsetwizard.h"
#include "calibvolumescalewizard.h"
#include "calibwindows.h"
#include "calrig.h"
#include "textstateview.h"

#include "appmainwnd.h"
#include "dialogfont.h"
#include "instinitstartup.h"
#include "instrument.h"
#include "instrumentmanager.h"
#include "linkharness.h"
#include "optionkeys.h"
#include "statusview.h"
#include "subsetfile.h"
#include "winmodel.h"
#include "wizzardview.h"
#include "zmenu.h"

#include <cstring>
#include <string>
#include <vector>

using namespace NCalTest;
using namespace NLinkTest;
using SOperRecord = CInstrument::SOperRecord;
using S = CComOperTypes::SCalibration;

namespace
{
// Builds an operation record with just the status set. The tests use 0 for an idle unit, 1 for
// running, 2 for finished and 3 for cancelled.
SOperRecord Oper(std::uint32_t ulStatus)
{
    SOperRecord r;
    r.Set(SOperRecord::culOperationStatus, ulStatus);
    return r;
}

// Stands in for the main window's menu. It registers itself as the menu host on construction and
// withdraws on destruction, so a test makes it before the window under test and drops that window
// before the host goes out of scope.
class CMenuHost : public CUnitMenuHost
{
public:
    CMenuHost()
    {
        // The commands of the three calibration windows: 4034 pressure offset, 4037 volume offset,
        // 4038 volume scale.
        for (unsigned int uId : {4034u, 4037u, 4038u})
            m_Menu.AppendItem(uId, L"item");
        SetInstance(this);
    }
    ~CMenuHost() override { SetInstance(nullptr); }
    zMenu* GetMenu() override { return &m_Menu; }
    bool IsActiveChildMaximised() override { return false; }
    void DrawMenuBar() override {}
    void PostCommand(unsigned int) override {}
    // Bit 0 of a menu item's state is the grayed flag, so a clear bit means the command can be
    // chosen.
    bool Enabled(unsigned int uId) const { return (m_Menu.GetMenuState(uId) & 1u) == 0; }

    zMenu m_Menu;
};

// Joins the desktop side of a simulated link to a far end that records what it receives. Requests
// travel over the link, but the unit's status and the replies are handed straight to the objects
// by the tests, so a test decides exactly when a run ends and what it measured.
class CalWizards : public CCalRig
{
protected:
    // The link takes side 0 of the medium and the far end side 1. Members are built in the order
    // of their declaration, so the medium must stay declared before the link, and the link before
    // the operation front end that is given its address.
    CalWizards()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {1, 2, 3}, false)
    {
        m_Link.Init();
        // No request can get through until the link is up, so the medium is pumped until the
        // monitor has seen that, with 5000 as the limit.
        EXPECT_TRUE(RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp > 0; }, 5000));
        // Writes a state file for the unit that holds no wizard's part yet; the wizards made later
        // open this file and add theirs.
        CSubsetFile(nullptr, m_pConfig->GetHardwareDir(), SSubsetKey{}, 2).Commit();
        m_pCalData = std::make_shared<CCalData>(Stamped(1000), m_pOper, m_pConfig, m_pLog);
        // The unit starts idle, with status 0.
        m_pUnit = std::make_shared<CInstrument>(nullptr, nullptr, m_pOper, nullptr, m_pConfig,
                                                nullptr, CInstrument::SManualRecord(), Oper(0));
        // Drops whatever the set-up itself sent, so that a test's first call of Sent() returns
        // that test's requests alone.
        Sent();
    }
    // Windows and wizards go before the unit they work on, and the medium runs on in between so
    // that requests still under way are delivered. The option key and the run-once lock belong to
    // the process and not to the fixture; left set, they would carry over into the next test.
    ~CalWizards() override
    {
        m_pScaleWindow.reset();
        m_pVolumeWindow.reset();
        m_pWindow.reset();
        m_pWizard.reset();
        RunFor(m_Medium, 200);
        m_pUnit.reset();
        ClearOptionKey(8);
        while (IsRunOnceLocked())
            RunOnceUnlock();
    }

    // Making a wizard is also how a restart is played: the constructor reads the stored part and
    // the unit's present status and may send requests at once.
    std::shared_ptr<CCalibPressureOffsetWizard> MakePressure()
    {
        return std::make_shared<CCalibPressureOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
    }
    // Delivers a status as if the unit had reported it, without using the link. A living wizard
    // reacts inside this call, so its step can be checked directly afterwards, while the requests
    // it sends need Sent() to bring them across.
    void Status(std::uint32_t ulStatus) { m_pUnit->OnOperationState(Oper(ulStatus)); }

    // A main window with its MDI client, for the windows' frames.
    void MakeMainWindow()
    {
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 1200, 900};
        CWnd* pMain = m_Model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = 0xFF00;
        client.m_rect = main.m_rect;
        // The MDI client is a child of the main window and fills it. The main window is announced
        // last, when the client already exists to take the frames.
        client.m_hParent = pMain->GetHandle();
        m_hClient = m_Model.CreateWindow(client)->GetHandle();
        SetAppMainWnd(pMain);
    }
    // The window under test must be reset before this, since its frame lives in the client
    // destroyed here.
    void DropMainWindow()
    {
        m_Model.DestroyWindow(m_hClient);
        SetAppMainWnd(nullptr);
    }
    // The program is killed: nothing more of it runs, and its counts go with it.
    void Kill()
    {
        // The unit, the calibration data and the state file survive, so a wizard made afterwards
        // finds what the killed one had saved. Wizards a test holds in local variables are not
        // reached from here and must be reset by the test first.
        m_pScaleWindow.reset();
        m_pWindow.reset();
        m_pVolumeWindow.reset();
        m_pWizard.reset();
        while (IsRunOnceLocked())
            RunOnceUnlock();
        // Operating is a flag that one call clears, while busy and the run-once lock are counted
        // and have to be released until they read false. A real restart would begin with all three
        // clear.
        if (m_pConfig->IsOperating())
            m_pConfig->SetOperating(false);
        while (m_pConfig->IsBusy())
            m_pConfig->ClearBusy();
        // Requests sent before the kill are thrown away, so the next Sent() shows what the
        // restarted wizard asks for.
        Sent();
    }

    // The requests that reached the far end since the last call, each with the unit byte
    // of unit 1 checked.
    std::vector<std::string> Sent()
    {
        // Requests are queued on the link and arrive only while the medium runs; without this the
        // list would be read too early.
        RunFor(m_Medium, 200);
        std::vector<std::string> a;
        auto& received = m_Far.Channel(3).m_aReceived;
        for (auto const& m : received)
        {
            // The id is turned into a number's text because a byte would print as a character. The
            // order of arrival is kept, so a test can check that 14 comes before 2.
            a.push_back(std::to_string(m.m_ubID));
            EXPECT_FALSE(m.m_Data.empty());
            // The unit byte; an insert byte follows it in some requests.
            bool const fInsert = m.m_ubID == 3 || m.m_ubID == 4 || m.m_ubID == 10 || m.m_ubID == 11;
            // The unit byte is last, or last but one where an insert byte follows. Request 10 with
            // 190 bytes has it at 188 and the insert at 189; request 5 with 109 bytes has it at
            // 108. The size check keeps the index in range for a body that is too short.
            if (m.m_Data.size() >= (fInsert ? 2u : 1u))
            {
                // Units count from 0 on the wire, so unit 1 is sent as 0.
                EXPECT_EQ(m.m_Data[m.m_Data.size() - (fInsert ? 2 : 1)], 0) << int(m.m_ubID);
            }
        }
        // Clearing the far end's own list makes each call return just what is new. A test that
        // needs the bodies reads m_aReceived itself and must clear it, or the next Sent() reports
        // the same requests again.
        received.clear();
        return a;
    }

    CWinModel m_Model;
    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    SStack m_Far;
    // Made from the link's address, so it depends on the link being declared above it.
    std::shared_ptr<CComOperFE> m_pOper = std::make_shared<CComOperFE>(&m_Link);
    std::shared_ptr<CCalData> m_pCalData;
    std::shared_ptr<CInstrument> m_pUnit;
    std::shared_ptr<CCalibPressureOffsetWizard> m_pWizard;
    std::shared_ptr<CCalibPressureOffsetWindow> m_pWindow;
    std::shared_ptr<CCalibVolumeOffsetWindow> m_pVolumeWindow;
    std::shared_ptr<CCalibVolumeScaleWindow> m_pScaleWindow;
    TWndHandle m_hClient = 0;
};
} // namespace

// The undisturbed path through the wizard: step 0, the instruction page in step 1, the zeroing in
// step 2, and back to 0.
TEST_F(CalWizards, PressureOffsetZeroesAcknowledgesAndReadsTheRecord)
{
    // The count of log entries beforehand; a run that succeeds must add none, which the last line
    // checks.
    int const iEntries = m_Entries.m_iCount;
    m_Messages.clear();
    m_pWizard = MakePressure();
    // A state file without the wizard's part is no error.
    EXPECT_TRUE(m_Messages.empty());
    EXPECT_EQ(m_pWizard->GetSubsetId(), 1407);
    EXPECT_EQ(m_pWizard->GetStep(), 0);
    EXPECT_TRUE(m_pWizard->IsButtonVisible(0));
    EXPECT_FALSE(m_pWizard->IsButtonVisible(1));
    EXPECT_FALSE(m_pWizard->IsButtonVisible(2));
    EXPECT_TRUE(m_pWizard->IsButtonVisible(3));
    // Start shows the instruction page and claims the unit as busy and operating, but asks nothing
    // of the instrument and leaves the run-once lock free. Up to here the wizard can be abandoned
    // without a trace.
    m_pWizard->Start();
    EXPECT_EQ(m_pWizard->GetStep(), 1);
    EXPECT_TRUE(m_pConfig->IsBusy());
    EXPECT_TRUE(m_pConfig->IsOperating());
    EXPECT_EQ(m_pWizard->GetButtonText(0).Text(), CStr(2030u).Text());
    EXPECT_EQ(m_pWizard->GetButtonText(3).Text(), CStr(2027u).Text());
    EXPECT_FALSE(IsRunOnceLocked());
    EXPECT_TRUE(Sent().empty());

    // Forward sends request 7, which starts the zeroing. Operating ends because the user has
    // nothing more to do, busy stays because the unit is working, and the lock is taken for as
    // long as the run lasts.
    m_pWizard->OnButton(0);
    EXPECT_EQ(m_pWizard->GetStep(), 2);
    EXPECT_FALSE(m_pWizard->IsButtonEnabled(0));
    EXPECT_FALSE(m_pConfig->IsOperating());
    EXPECT_TRUE(m_pConfig->IsBusy());
    EXPECT_TRUE(IsRunOnceLocked());
    EXPECT_EQ(Sent(), std::vector<std::string>{"7"});
    // Running: nothing; pressing forward again: nothing.
    Status(1);
    m_pWizard->OnButton(0);
    EXPECT_EQ(m_pWizard->GetStep(), 2);
    EXPECT_TRUE(Sent().empty());

    // A finished run is acknowledged with 14 first, and then 2 asks for the calibration record the
    // unit has just changed. Busy and the lock are given back at the same time.
    Status(2);
    EXPECT_EQ(m_pWizard->GetStep(), 0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"14", "2"}));
    EXPECT_FALSE(m_pConfig->IsBusy());
    EXPECT_FALSE(m_pConfig->IsOperating());
    EXPECT_FALSE(IsRunOnceLocked());
    EXPECT_EQ(m_Entries.m_iCount, iEntries);
}

// Two ways for a run to end without a result: the user cancels, or the unit turns out to be idle
// although the wizard believes it is zeroing.
TEST_F(CalWizards, PressureOffsetCancelAndAnIdleUnitEndIt)
{
    struct SCase
    {
        bool m_fCancel;
        std::vector<std::string> m_aSent;
    };
    // A cancel sends 13 when the button is pressed and 14 once the unit reports status 3. An idle
    // unit has nothing to stop or acknowledge, so the second case expects no request.
    for (SCase const& c : {SCase{true, {"13", "14"}}, SCase{false, {}}})
    {
        SCOPED_TRACE(c.m_fCancel);
        m_Messages.clear();
        int const iEntries = m_Entries.m_iCount;
        // The status lives in the unit and outlasts a wizard, so each case sets it to 1 instead of
        // starting from the 3 or 0 that the case before left behind.
        Status(1);
        m_pWizard.reset(); // one part of the state file at a time, as in the program
        m_pWizard = MakePressure();
        m_pWizard->Start();
        m_pWizard->OnButton(0);
        // Takes the start request 7 off the list; what follows is the ending alone.
        Sent();
        if (c.m_fCancel)
        {
            m_pWizard->OnButton(3);
            EXPECT_EQ(m_pWizard->GetStep(), 2); // until the instrument says so
            Status(3);
        }
        else
            Status(0);
        EXPECT_EQ(m_pWizard->GetStep(), 0);
        EXPECT_EQ(Sent(), c.m_aSent);
        // A cancel leaves one log entry and one posted message, 30099. The idle unit ends the
        // wizard silently.
        EXPECT_EQ(m_Entries.m_iCount, iEntries + (c.m_fCancel ? 1 : 0));
        EXPECT_EQ(Count(eMsgPost, 30099), c.m_fCancel ? 1 : 0);
        EXPECT_FALSE(m_pConfig->IsBusy());
        EXPECT_FALSE(IsRunOnceLocked());
    }
    // Cancel on the instruction page ends it at once.
    m_pWizard.reset();
    m_pWizard = MakePressure();
    m_pWizard->Start();
    m_pWizard->OnButton(3);
    EXPECT_EQ(m_pWizard->GetStep(), 0);
    EXPECT_FALSE(m_pConfig->IsBusy());
    EXPECT_FALSE(m_pConfig->IsOperating());
    EXPECT_TRUE(Sent().empty());
}

// A restarted wizard trusts the instrument more than its stored step: the stored step says what
// was begun, the unit's status says what became of it.
TEST_F(CalWizards, PressureOffsetAfterARestartFollowsTheInstrument)
{
    struct SCase
    {
        std::uint16_t m_wStored;
        std::uint32_t m_ulStatus;
        std::uint16_t m_wAfter;
        std::vector<std::string> m_aSent;
    };
    // With step 2 stored: finished gives 14 and 2 as in a normal run, running resumes step 2,
    // cancelled gives 14 alone, and idle ends without a request. A stored step 1 is dropped, since
    // no run had been started.
    for (SCase const& c : {SCase{2, 2, 0, {"14", "2"}}, SCase{2, 1, 2, {}}, SCase{2, 3, 0, {"14"}},
                           SCase{2, 0, 0, {}}, SCase{1, 0, 0, {}}})
    {
        SCOPED_TRACE(testing::Message() << c.m_wStored << " " << c.m_ulStatus);
        m_Messages.clear();
        Status(1);
        m_pWizard.reset(); // one part of the state file at a time, as in the program
        m_pWizard = MakePressure();
        m_pWizard->Start();
        // Step 2 is reached by pressing forward, so the state file is written by the wizard itself
        // and not made up by the test.
        if (c.m_wStored == 2)
            m_pWizard->OnButton(0);
        ASSERT_EQ(m_pWizard->GetStep(), c.m_wStored);
        // The program is killed: nothing more of it runs.
        m_pWizard.reset();
        while (IsRunOnceLocked())
            RunOnceUnlock();
        if (m_pConfig->IsOperating())
            m_pConfig->SetOperating(false);
        while (m_pConfig->IsBusy())
            m_pConfig->ClearBusy();
        Sent();

        // The status changes while no wizard exists, so the next one can learn of it only from the
        // unit when it is constructed.
        Status(c.m_ulStatus);
        m_pWizard.reset(); // one part of the state file at a time, as in the program
        m_pWizard = MakePressure();
        EXPECT_EQ(m_pWizard->GetStep(), c.m_wAfter);
        EXPECT_EQ(Sent(), c.m_aSent);
        // Just the case of a run still going keeps step 2. It must then take busy and the lock
        // again, because both were lost with the old process.
        bool const fGoesOn = c.m_wAfter == 2;
        EXPECT_EQ(m_pConfig->IsBusy(), fGoesOn);
        EXPECT_EQ(IsRunOnceLocked(), fGoesOn);
        EXPECT_FALSE(m_pWizard->IsButtonEnabled(0) && fGoesOn);
        // A cancel found at start-up is acknowledged without a message.
        EXPECT_EQ(Count(eMsgPost, 30099), 0);
        // A resumed run has to end like an uninterrupted one, with the same two requests and the
        // lock released.
        if (fGoesOn)
        {
            Status(2);
            EXPECT_EQ(m_pWizard->GetStep(), 0);
            EXPECT_EQ(Sent(), (std::vector<std::string>{"14", "2"}));
            EXPECT_FALSE(IsRunOnceLocked());
        }
    }
}

// Follows the window from its menu command to its frame, then repeats it on a unit without an
// operation front end, and last makes the window anew in the middle of a run.
TEST_F(CalWizards, TheWindowStartsTheWizardAndItsCommandIsGrayedWhileItMayNotOpen)
{
    CMenuHost host;
    MakeMainWindow();
    m_pWindow =
        std::make_shared<CCalibPressureOffsetWindow>(m_pCalData, m_pLog, m_pConfig, m_pUnit);
    EXPECT_FALSE(m_pWindow->GetFrame()); // nothing in progress: not opened
    EXPECT_EQ(m_pWindow->GetCommandId(), 4034u);
    struct SCase
    {
        bool m_fBusy;
        bool m_fSignIn;
        bool m_fEnabled;
    };
    // The command is open by default and is grayed by a busy unit or by option key 8. Each case
    // undoes its own setting at the end of the loop, so the next begins clean.
    for (SCase const c :
         {SCase{false, false, true}, SCase{true, false, false}, SCase{false, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.m_fBusy << c.m_fSignIn);
        if (c.m_fBusy)
            m_pConfig->SetBusy();
        if (c.m_fSignIn)
            SetOptionKey(8);
        // The update event makes the window set its item's state; the menu does not change until
        // it is fired.
        host.m_Menu.FireEvent(nullptr, eEventCommandUpdate, 4034);
        EXPECT_EQ(host.Enabled(4034), c.m_fEnabled);
        // Greyed for a busy unit, the main window's status bar says why.
        EXPECT_EQ(host.m_Menu.GetGreyedText(host.m_Menu).Text(),
                  c.m_fBusy ? CStr(30142u).Text() : std::wstring());
        if (c.m_fBusy)
            m_pConfig->ClearBusy();
        ClearOptionKey(8);
    }

    // Choosing the command makes the frame and starts the wizard in one go, so the wizard is in
    // step 1 at once and not in step 0.
    host.m_Menu.FireEvent(nullptr, eEventCommand, 4034);
    CInstrumentSystemFrame* pFrame = m_pWindow->GetFrame();
    ASSERT_TRUE(pFrame);
    CCalibWizardBase* pWizard = m_pWindow->GetCalibWizard();
    ASSERT_TRUE(pWizard);
    EXPECT_EQ(pWizard->GetStep(), 1);
    auto* pView = dynamic_cast<CWizzardView*>(pFrame->GetCurrentView());
    ASSERT_TRUE(pView);
    auto* pPage = dynamic_cast<CTextStateView*>(pView->GetContent());
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetText(), CStr(30096u).Text());
    auto* pStatus = dynamic_cast<CStatusView*>(pFrame->GetStatusView());
    ASSERT_TRUE(pStatus);
    EXPECT_EQ(pStatus->GetLeftItems(), std::vector<int>{1});
    EXPECT_EQ(pStatus->GetRightItems(), std::vector<int>{5});
    STextMetrics const& tm = GetDialogTextMetrics();
    SMinMaxInfo info{};
    pFrame->GetTrackSizes(info);
    // The smallest size follows the dialog font: 110 average characters plus the overhang wide and
    // 14 lines high. It is computed from the metrics here so that the test holds for any font.
    EXPECT_EQ(info.m_ptMinTrackSize.m_x, 110 * tm.m_iAveCharWidth + tm.m_iOverhang);
    EXPECT_EQ(info.m_ptMinTrackSize.m_y, 14 * (tm.m_iHeight + tm.m_iExternalLeading));
    // In progress: grayed.
    host.m_Menu.FireEvent(nullptr, eEventCommandUpdate, 4034);
    EXPECT_FALSE(host.Enabled(4034));

    // Forward without the unit's operation front end: the next step all the same.
    std::weak_ptr<CComOperFE> const wpOper = m_pOper;
    // This unit has no operation front end and already reports running. The old window is released
    // after the swap, and the busy count and operating flag it left are cleared by hand, as its
    // wizard was still in step 1.
    m_pUnit = std::make_shared<CInstrument>(nullptr, nullptr, nullptr, nullptr, m_pConfig, nullptr,
                                            CInstrument::SManualRecord(), Oper(1));
    m_pWindow.reset();
    while (m_pConfig->IsBusy())
        m_pConfig->ClearBusy();
    m_pConfig->SetOperating(false);
    m_pWindow =
        std::make_shared<CCalibPressureOffsetWindow>(m_pCalData, m_pLog, m_pConfig, m_pUnit);
    // The stored step 1 is not taken up.
    EXPECT_FALSE(m_pWindow->GetFrame());
    host.m_Menu.FireEvent(nullptr, eEventCommand, 4034);
    ASSERT_TRUE(m_pWindow->GetFrame());
    // The step advances although no request can go out, which the empty list below confirms.
    m_pWindow->GetCalibWizard()->OnButton(0);
    EXPECT_EQ(m_pWindow->GetCalibWizard()->GetStep(), 2);
    pView = dynamic_cast<CWizzardView*>(m_pWindow->GetFrame()->GetCurrentView());
    ASSERT_TRUE(pView);
    pPage = dynamic_cast<CTextStateView*>(pView->GetContent());
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetText(), CStr(30097u).Text());
    EXPECT_TRUE(Sent().empty());

    // Made again while zeroing: the window opens at once on page 30097, button 0 disabled.
    m_pWindow.reset();
    while (IsRunOnceLocked())
        RunOnceUnlock();
    while (m_pConfig->IsBusy())
        m_pConfig->ClearBusy();
    // The stored step is 2 and the unit still says running, so the constructor resumes the run and
    // opens the frame without any menu command.
    m_pWindow =
        std::make_shared<CCalibPressureOffsetWindow>(m_pCalData, m_pLog, m_pConfig, m_pUnit);
    ASSERT_TRUE(m_pWindow->GetFrame());
    EXPECT_FALSE(m_pWindow->GetCalibWizard()->IsButtonEnabled(0));
    pView = dynamic_cast<CWizzardView*>(m_pWindow->GetFrame()->GetCurrentView());
    ASSERT_TRUE(pView);
    pPage = dynamic_cast<CTextStateView*>(pView->GetContent());
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetText(), CStr(30097u).Text());
    // The window goes first, as its frame is a child of the client that DropMainWindow destroys.
    m_pWindow.reset();
    DropMainWindow();
}

namespace
{
// Vectors of n zeros (a new vector's elements are not set).
template <class TVector> TVector Zeros(std::uint32_t n)
{
    TVector v(n);
    for (std::uint32_t i = 0; i < n; ++i)
        v[i] = 0;
    return v;
}

// Copies the list into the link's own array type, one element per cycle of a report.
CComOperFENotify::TFloats Floats(std::initializer_list<float> l)
{
    CComOperFENotify::TFloats v(static_cast<std::uint32_t>(l.size()));
    std::uint32_t i = 0;
    for (float f : l)
        v[i++] = f;
    return v;
}
} // namespace

// A full volume offset run on insert 1. Unlike the pressure offset it has a results page: the user
// sees the new cell volume, may still correct the cup, and nothing reaches the desktop's
// calibration until the last button.
TEST_F(CalWizards, VolumeOffsetRunsShowsTheNewCellVolumeFollowsTheCupAndStoresIt)
{
    SetOptionKey(eOptionCupProperties);
    CMenuHost host;
    MakeMainWindow();
    m_pVolumeWindow =
        std::make_shared<CCalibVolumeOffsetWindow>(m_pCalData, m_pLog, m_pConfig, m_pUnit);
    host.m_Menu.FireEvent(nullptr, eEventCommand, 4037);
    auto* pWizard = dynamic_cast<CCalibVolumeOffsetWizard*>(m_pVolumeWindow->GetCalibWizard());
    ASSERT_TRUE(pWizard);
    EXPECT_EQ(pWizard->GetSubsetId(), 1408);
    ASSERT_EQ(pWizard->GetStep(), 1);
    auto* pPage = Page<CCalibVolumeOffsetView>(*m_pVolumeWindow);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(101), CStr(30103u).Text());
    // Insert 0's volumes as the desktop holds them.
    EXPECT_EQ(pPage->GetControlText(530),
              CalibratedText(DKynCellVolume(10.0).GetTextWithUnit(0), 1000).Text());
    auto* pStatus = dynamic_cast<CStatusView*>(m_pVolumeWindow->GetFrame()->GetStatusView());
    ASSERT_TRUE(pStatus);
    EXPECT_EQ(pStatus->GetLeftItems(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pStatus->GetRightItems(), (std::vector<int>{5, 6, 7}));
    STextMetrics const& tm = GetDialogTextMetrics();
    SMinMaxInfo info{};
    m_pVolumeWindow->GetFrame()->GetTrackSizes(info);
    EXPECT_EQ(info.m_ptMinTrackSize.m_y, 27 * (tm.m_iHeight + tm.m_iExternalLeading));

    // Insert and cup have to be set before forward is pressed, because that press puts them into
    // the request. A mass of 1.35 at density 2.7 gives a cup volume of 0.5.
    pWizard->GetInsert() = 1;
    pWizard->GetCup().SetMass(DKynSampleMass(1.35));
    pWizard->GetCup().SetDensity(DKynDensity(2.7));
    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 2);
    EXPECT_TRUE(IsRunOnceLocked());
    EXPECT_FALSE(m_pConfig->IsOperating());
    RunFor(m_Medium, 200);
    auto& received = m_Far.Channel(3).m_aReceived;
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].m_ubID, 10);
    std::vector<unsigned char> const start(received[0].m_Data.begin(), received[0].m_Data.end());
    // 188 bytes of parameters, then the unit byte and the insert byte.
    ASSERT_EQ(start.size(), 190u);
    EXPECT_EQ(start[188], 0); // unit 1
    EXPECT_EQ(start[189], 1); // insert 1
    EXPECT_EQ(start[0], 1);
    float af[3];
    // Three floats start at offset 4: a 1, the cup's mass and its density. They are copied out
    // because a byte buffer need not be aligned for floats. The bytes from 16 to 91 must be zero.
    std::memcpy(af, start.data() + 4, sizeof af);
    EXPECT_EQ(af[0], 1.0f);
    EXPECT_EQ(af[1], 1.35f);
    EXPECT_EQ(af[2], 2.7f);
    for (std::size_t i = 16; i < 92; ++i)
        EXPECT_EQ(start[i], 0) << i;
    received.clear();
    pPage = Page<CCalibVolumeOffsetView>(*m_pVolumeWindow);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(101), CStr(30104u).Text());

    Status(1);
    EXPECT_TRUE(Sent().empty());
    // The end of the run brings 14 and 2 but no results page yet; the wizard waits in step 2 for
    // the record and then for the report.
    Status(2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"14", "2"}));
    S record = Stamped(2000);
    // A cell volume of 12.5 that differs from what the cycles give, so the checks below can tell
    // which of the two the wizard uses.
    record.Set(S::cfCellVolume, 12.5f, S::CupBase(1));
    record.Set(S::cfPressureScale, 3.0e-6f);
    pWizard->RcvCalibration(record);
    // The wizard takes over the 108 bytes of the record unchanged, and its arrival triggers
    // request 3 for the cycles of the run. The order matters: the report is worked out with the
    // volumes of this record.
    EXPECT_EQ(std::memcmp(pWizard->GetCalibration().m_aubBytes, record.m_aubBytes, 108), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{"3"});
    // Two cycles: 9 * 11 / (20 - 11) + 0.5 = 11.5 and 9 * 11.1 / (20.1 - 11.1) + 0.5 = 11.6, with
    // a mean of 11.55.
    pWizard->RcvZeroVolumeReportData(Floats({20.0f, 20.1f}), Floats({11.0f, 11.1f}),
                                     Floats({20.0f, 20.2f}), Zeros<CComOperFENotify::TWords>(2),
                                     Zeros<CComOperFENotify::TBytes>(2));
    EXPECT_EQ(pWizard->GetStep(), 3);
    // The user is needed again on the results page, so the operating flag is back.
    EXPECT_TRUE(m_pConfig->IsOperating());
    pPage = Page<CCalibVolumeOffsetView>(*m_pVolumeWindow);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(101), CStr(30105u).Text());
    EXPECT_EQ(pWizard->GetButtonText(0).Text(), CStr(2032u).Text());
    EXPECT_TRUE(pWizard->IsButtonEnabled(0));
    // The run's own cell volume, not the module's rounding of it (the record's 12.5 here):
    // each cycle's is the expansion volume 9 times P2 / (P1 - P2) plus the cup's 0.5 cm3,
    // 11.5 and 11.6; the report shows their mean.
    double const dRun = 11.55;
    std::wstring const sFirst = pPage->GetControlText(531);
    EXPECT_EQ(sFirst, CalibratedText(DKynCellVolume(dRun).GetTextWithUnit(0), 2000).Text());
    // The copy no longer holds the 12.5 it was sent; the page and the copy must agree, as the copy
    // is what gets stored.
    EXPECT_FLOAT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(1)),
                    static_cast<float>(dRun));

    // Another cup: the new cell volume moves by the difference of the cup volumes, and back.
    pWizard->GetCup().SetMass(DKynSampleMass(2.7));
    pPage->RefreshFields();
    // The cup grows from 0.5 to 1.0, so the cell volume goes from 11.55 to 12.05.
    double const dShifted = dRun + (2.7 - 1.35) / 2.7;
    EXPECT_EQ(pPage->GetControlText(531),
              CalibratedText(DKynCellVolume(dShifted).GetTextWithUnit(0), 2000).Text());
    EXPECT_FLOAT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(1)),
                    static_cast<float>(dShifted));
    // Setting the first mass again must return exactly to 11.55; a shift added on top of the last
    // one would drift.
    pWizard->GetCup().SetMass(DKynSampleMass(1.35));
    pPage->RefreshFields();
    EXPECT_FLOAT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(1)),
                    static_cast<float>(dRun));

    // Accepting the results writes the record to the desktop's calibration and releases busy,
    // operating and the lock.
    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 0);
    EXPECT_FALSE(m_pConfig->IsBusy());
    EXPECT_FALSE(m_pConfig->IsOperating());
    EXPECT_FALSE(IsRunOnceLocked());
    double dCell = 0;
    int iTime = 0;
    ASSERT_TRUE(m_pCalData->GetCellVolume(1, dCell, iTime));
    EXPECT_FLOAT_EQ(static_cast<float>(dCell), static_cast<float>(dRun));
    CCalVolumeResults stored;
    // The cycles are stored beside the record, under the insert's number, together with the cup
    // they were measured with.
    LoadZeroResults(*m_pCalData, 1, stored);
    EXPECT_TRUE(stored.IsValid());
    EXPECT_EQ(stored.GetP1().Size(), 2u);
    EXPECT_DOUBLE_EQ(stored.GetCupMass(), static_cast<double>(DKynSampleMass(1.35).GetValue()));
    m_pVolumeWindow.reset();
    DropMainWindow();
    ClearOptionKey(eOptionCupProperties);
}

// The ways out of a volume offset run that must leave the desktop's calibration as it was,
// followed by a restart that picks a finished run up again.
TEST_F(CalWizards, VolumeOffsetRefusedCancelledOrRestarted)
{
    S const desktop = m_pCalData->GetCalibration();
    // Takes a wizard from Start to the results page with one cycle. The calls follow the order of
    // the real exchange, since the record has to arrive before the report. The requests made on
    // the way are discarded.
    auto const fnToResults = [&](CCalibVolumeOffsetWizard& w)
    {
        w.Start();
        w.OnButton(0);
        Status(2);
        w.RcvCalibration(Stamped(3000));
        w.RcvZeroVolumeReportData(Floats({20.0f}), Floats({11.0f}), Floats({20.0f}),
                                  Zeros<CComOperFENotify::TWords>(1),
                                  Zeros<CComOperFENotify::TBytes>(1));
        Sent();
    };
    // Refused after the run: the desktop's record goes back, nothing is stored.
    {
        Status(1);
        auto w = std::make_shared<CCalibVolumeOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
        fnToResults(*w);
        ASSERT_EQ(w->GetStep(), 3);
        // Refusing sends request 5 with the desktop's own record, because the instrument has
        // already taken the new volumes after its run and would otherwise disagree with the
        // desktop. The body is 108 bytes of record plus the unit byte.
        w->OnButton(3);
        EXPECT_EQ(w->GetStep(), 0);
        RunFor(m_Medium, 200);
        auto& received = m_Far.Channel(3).m_aReceived;
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].m_ubID, 5);
        ASSERT_EQ(received[0].m_Data.size(), 109u);
        EXPECT_EQ(std::memcmp(received[0].m_Data.data(), desktop.m_aubBytes, 108), 0);
        received.clear();
        EXPECT_EQ(std::memcmp(m_pCalData->GetCalibration().m_aubBytes, desktop.m_aubBytes, 108), 0);
        EXPECT_FALSE(IsRunOnceLocked());
    }
    // Cancelled during the run.
    {
        m_Messages.clear();
        int const iEntries = m_Entries.m_iCount;
        Status(1);
        auto w = std::make_shared<CCalibVolumeOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
        w->Start();
        w->OnButton(0);
        Sent();
        w->OnButton(3);
        EXPECT_EQ(Sent(), std::vector<std::string>{"13"});
        // As with the pressure offset, 14 follows only when the unit confirms the cancel. No
        // record is sent back here: the list holds 14 alone.
        Status(3);
        EXPECT_EQ(Sent(), std::vector<std::string>{"14"});
        EXPECT_EQ(w->GetStep(), 0);
        EXPECT_EQ(Count(eMsgPost, 30107), 1);
        EXPECT_EQ(m_Entries.m_iCount, iEntries + 1);
        EXPECT_FALSE(IsRunOnceLocked());
        EXPECT_FALSE(m_pConfig->IsBusy());
    }
    // Killed on the results page: it starts again at step 0 and stores nothing.
    {
        Status(1);
        auto w = std::make_shared<CCalibVolumeOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
        fnToResults(*w);
        ASSERT_EQ(w->GetStep(), 3);
        // Kill does not know this local wizard, so it is released first.
        w.reset();
        Kill();
        w = std::make_shared<CCalibVolumeOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
        EXPECT_EQ(w->GetStep(), 0);
        EXPECT_FALSE(m_pConfig->IsBusy());
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(std::memcmp(m_pCalData->GetCalibration().m_aubBytes, desktop.m_aubBytes, 108), 0);
    }
    // Killed during the run, which finished meanwhile: acknowledged, the record asked for,
    // and the replies go on as before.
    {
        Status(1);
        auto w = std::make_shared<CCalibVolumeOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
        w->Start();
        // The insert is chosen before forward, so it is saved along with step 2 and must come back
        // as 2 after the restart.
        w->GetInsert() = 2;
        w->OnButton(0);
        w.reset();
        Kill();
        Status(2);
        w = std::make_shared<CCalibVolumeOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
        // The pressure offset ends at once in this situation. This wizard has to stay in step 2,
        // because it still needs the record and the report before it can show a result.
        EXPECT_EQ(w->GetStep(), 2);
        EXPECT_EQ(w->GetInsert(), 2);
        EXPECT_TRUE(m_pConfig->IsBusy());
        EXPECT_TRUE(IsRunOnceLocked());
        EXPECT_FALSE(w->IsButtonEnabled(0));
        EXPECT_EQ(Sent(), (std::vector<std::string>{"14", "2"}));
        w->RcvCalibration(Stamped(4000));
        EXPECT_EQ(Sent(), std::vector<std::string>{"3"});
    }
}

namespace
{
// The requests since the last look, with their bodies.
struct SRequest
{
    int m_iId;
    std::vector<unsigned char> m_Data;
};
} // namespace

// The two modes that need no measurement. Both end with the first forward press, send nothing to
// start a run and do not take the lock.
TEST_F(CalWizards, VolumeScaleShowsOrTakesTypedVolumesWithoutARun)
{
    S const before = m_pCalData->GetCalibration();
    auto w = std::make_shared<CCalibVolumeScaleWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
    EXPECT_EQ(w->GetSubsetId(), 1409);
    EXPECT_EQ(w->GetVersion(), 2);
    // Never stored: the unit's calibration is the wizard's copy.
    EXPECT_EQ(std::memcmp(w->GetCalibration().m_aubBytes, before.m_aubBytes, 108), 0);
    w->Start();
    // Show current leaves the calibration bytes exactly as they were.
    w->GetMode() = CCalibVolumeScaleWizard::ShowCurrent;
    w->OnButton(0);
    EXPECT_EQ(w->GetStep(), 0);
    EXPECT_FALSE(m_pConfig->IsBusy());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(std::memcmp(m_pCalData->GetCalibration().m_aubBytes, before.m_aubBytes, 108), 0);

    w->Start();
    w->GetMode() = CCalibVolumeScaleWizard::EnterVolumes;
    // The typed volumes apply to the chosen insert, 2. All three are exact in a float, so they can
    // be compared for equality after the conversion from double.
    w->GetInsert() = 2;
    w->GetPageCellVolume().SetValue(9.75);
    w->GetPageExpansionVolume().SetValue(7.5);
    w->GetPageStandardVolume().SetValue(3.25);
    w->OnButton(0);
    EXPECT_EQ(w->GetStep(), 0);
    S const after = m_pCalData->GetCalibration();
    EXPECT_EQ(after.Get(S::cfCellVolume, S::CupBase(2)), 9.75f);
    EXPECT_EQ(after.Get(S::cfExpansionVolume, S::CupBase(2)), 7.5f);
    EXPECT_EQ(after.Get(CCalData::cfReferenceVolume, S::CupBase(2)), 3.25f);
    EXPECT_FALSE(IsRunOnceLocked());
}

// The full scale calibration: an empty run in step 2, a pause in step 3 to put in the standard,
// the run with the standard in step 4 and the results in step 5. The empty run's deviation
// corrects the result of the second run.
TEST_F(CalWizards, VolumeScaleCalibratesWithTheStandardAndTheEmptyRunCorrection)
{
    CMenuHost host;
    MakeMainWindow();
    m_pScaleWindow =
        std::make_shared<CCalibVolumeScaleWindow>(m_pCalData, m_pLog, m_pConfig, m_pUnit);
    host.m_Menu.FireEvent(nullptr, eEventCommand, 4038);
    auto* pWizard = dynamic_cast<CCalibVolumeScaleWizard*>(m_pScaleWindow->GetCalibWizard());
    ASSERT_TRUE(pWizard);
    ASSERT_EQ(pWizard->GetStep(), 1);
    STextMetrics const& tm = GetDialogTextMetrics();
    SMinMaxInfo info{};
    m_pScaleWindow->GetFrame()->GetTrackSizes(info);
    EXPECT_EQ(info.m_ptMinTrackSize.m_y, 32 * (tm.m_iHeight + tm.m_iExternalLeading));
    auto* pPage = Page<CCalibVolumeScaleView>(*m_pScaleWindow);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(101), CStr(30103u).Text());
    // The page's standard volume is insert 0's in the copy.
    EXPECT_DOUBLE_EQ(pWizard->GetPageStandardVolume().GetValue(), 1.0);
    pWizard->GetPageStandardVolume().SetValue(4.25);

    // Forward copies the typed standard volume into the wizard's copy of the record and starts the
    // empty run with request 10, the same request as the volume offset.
    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"10"});
    EXPECT_EQ(pWizard->GetCalibration().Get(CCalData::cfReferenceVolume, S::CupBase(0)), 4.25f);
    Status(1);
    Status(2);
    // The empty run is acknowledged but no record is asked for yet; that waits for the end of the
    // second run.
    EXPECT_EQ(Sent(), std::vector<std::string>{"14"});
    EXPECT_EQ(pWizard->GetStep(), 3);
    EXPECT_TRUE(m_pConfig->IsOperating());
    pPage = Page<CCalibVolumeScaleView>(*m_pScaleWindow);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(101), CStr(30112u).Text());
    EXPECT_EQ(pWizard->GetButtonText(0).Text(), CStr(2033u).Text());

    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 4);
    RunFor(m_Medium, 200);
    {
        auto& received = m_Far.Channel(3).m_aReceived;
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].m_ubID, 11);
        // Request 11 carries 188 bytes, the standard volume as a float at 188, the unit at 192 and
        // the insert at 193, which makes 194.
        ASSERT_EQ(received[0].m_Data.size(), 194u);
        float fStandard = 0;
        std::memcpy(&fStandard, received[0].m_Data.data() + 188, 4);
        EXPECT_EQ(fStandard, 4.25f);
        received.clear();
    }
    Status(1);
    Status(2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"14", "2"}));
    // The instrument's record: new volumes, none of the standard volumes it was sent.
    S record = Stamped(5000);
    record.Set(S::cfCellVolume, 10.25f, S::CupBase(0));
    record.Set(S::cfExpansionVolume, 8.5f, S::CupBase(0));
    record.Set(CCalData::cfReferenceVolume, 0.0f, S::CupBase(0));
    pWizard->RcvCalibration(record);
    // Both reports are wanted here: 3 for the empty run and 4 for the run with the standard.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"3", "4"}));
    // The record arrived with 0 for the standard volume, so the wizard puts its own 4.25 back
    // while it takes the new cell volume.
    EXPECT_EQ(pWizard->GetCalibration().Get(CCalData::cfReferenceVolume, S::CupBase(0)), 4.25f);
    EXPECT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(0)), 10.25f);
    // The empty run measured +0.01 (10 - 8 / (P1 / P2 - 1)) in its included cycles; the
    // excluded one would say otherwise.
    float const fP1 = static_cast<float>(10.0 * (1.0 + 8.0 / 9.99));
    auto excluded = Zeros<CComOperFENotify::TBytes>(3);
    excluded[2] = 1;
    pWizard->RcvZeroVolumeReportData(Floats({fP1, fP1, 30.0f}), Floats({10.0f, 10.0f, 10.0f}),
                                     Floats({20.0f, 20.0f, 20.0f}),
                                     Zeros<CComOperFENotify::TWords>(3), excluded);
    // One report is not enough; the results page opens when the second has come as well.
    EXPECT_EQ(pWizard->GetStep(), 4);
    pWizard->RcvScaleVolumeReportData(Floats({20.0f}), Floats({12.0f}), Floats({20.0f}),
                                      Zeros<CComOperFENotify::TWords>(1),
                                      Zeros<CComOperFENotify::TBytes>(1));
    EXPECT_EQ(pWizard->GetStep(), 5);
    // The scale results hold 10 less the 0.01 of the empty run, not the 10.25 of the new record.
    // The tolerance covers P1 having been rounded to a float.
    EXPECT_NEAR(pWizard->GetScaleResults().GetCellVolume(), 10.0 - 0.01, 1e-5);
    EXPECT_DOUBLE_EQ(pWizard->GetScaleResults().GetReferenceVolume(), 4.25);
    pPage = Page<CCalibVolumeScaleView>(*m_pScaleWindow);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(101), CStr(30115u).Text());
    EXPECT_EQ(pPage->GetControlText(112),
              CalibratedText(DKynCellVolume(10.25).GetTextWithUnit(0), 5000).Text());
    // The new volumes are within the frame as it opened, above the buttons.
    CWnd* pLast = pPage->GetWnd()->GetDlgItem(CCalibVolumeScaleView::eResultExpansionId);
    ASSERT_TRUE(pLast);
    EXPECT_LE(pLast->GetRect().m_bottom, m_pScaleWindow->GetFrame()->GetContentRect().Height());

    // Twice the standard: twice the expansion volume and the cell volume's distance from
    // the cup (none here).
    pWizard->GetPageStandardVolume().SetValue(8.5);
    pWizard->OnStandardVolumeChanged(*pPage);
    EXPECT_FLOAT_EQ(pWizard->GetCalibration().Get(S::cfExpansionVolume, S::CupBase(0)), 17.0f);
    EXPECT_FLOAT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(0)), 20.5f);
    // The standard is set back before saving, so that the stored cell volume is the record's 10.25
    // and not the doubled 20.5.
    pWizard->GetPageStandardVolume().SetValue(4.25);
    pWizard->OnStandardVolumeChanged(*pPage);

    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 0);
    RunFor(m_Medium, 200);
    {
        auto& received = m_Far.Channel(3).m_aReceived;
        ASSERT_FALSE(received.empty());
        // The accepted record goes to the instrument too, since the desktop's copy carries the
        // standard volume that the instrument's record lacked.
        EXPECT_EQ(received[0].m_ubID, 5);
        ASSERT_EQ(received[0].m_Data.size(), 109u);
        EXPECT_EQ(std::memcmp(received[0].m_Data.data(), pWizard->GetCalibration().m_aubBytes, 108),
                  0);
        received.clear();
    }
    double dCell = 0;
    int iTime = 0;
    ASSERT_TRUE(m_pCalData->GetCellVolume(0, dCell, iTime));
    EXPECT_DOUBLE_EQ(dCell, 10.25);
    // Both runs are stored for the insert. The empty run keeps all three cycles, the excluded one
    // among them.
    CCalVolumeResults scale;
    LoadScaleResults(*m_pCalData, 0, scale);
    EXPECT_TRUE(scale.IsValid());
    CCalVolumeResults zero;
    LoadZeroResults(*m_pCalData, 0, zero);
    EXPECT_EQ(zero.GetP1().Size(), 3u);
    EXPECT_FALSE(m_pConfig->IsBusy());
    EXPECT_FALSE(IsRunOnceLocked());
    m_pScaleWindow.reset();
    DropMainWindow();
}

// Cancel, refusal and restarts for the scale calibration. The last block kills the program again
// and again, and one calibration must survive it all.
TEST_F(CalWizards, VolumeScaleCancelledRefusedAndRestarted)
{
    S const desktop = m_pCalData->GetCalibration();
    auto const fnMake = [&]
    { return std::make_shared<CCalibVolumeScaleWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit); };
    // A cancelled scale run sends the wizard's copy back.
    {
        m_Messages.clear();
        Status(1);
        auto w = fnMake();
        w->Start();
        w->OnButton(0);
        Status(2);
        w->OnButton(0);
        Sent();
        // Cancelled in step 4, with the empty run already done. After the unit's confirmation come
        // 14 and then 5, where a cancelled volume offset run sends 14 alone.
        w->OnButton(3);
        EXPECT_EQ(Sent(), std::vector<std::string>{"13"});
        Status(3);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"14", "5"}));
        EXPECT_EQ(w->GetStep(), 0);
        EXPECT_EQ(Count(eMsgPost, 30117), 1);
        EXPECT_FALSE(IsRunOnceLocked());
    }
    // Refused with the standard to put in: the desktop's record goes back.
    {
        Status(1);
        auto w = fnMake();
        w->Start();
        w->OnButton(0);
        Status(2);
        Sent();
        ASSERT_EQ(w->GetStep(), 3);
        w->OnButton(3);
        RunFor(m_Medium, 200);
        auto& received = m_Far.Channel(3).m_aReceived;
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].m_ubID, 5);
        // The record sent back is the one the desktop held before the test, compared byte for
        // byte.
        EXPECT_EQ(std::memcmp(received[0].m_Data.data(), desktop.m_aubBytes, 108), 0);
        received.clear();
        EXPECT_EQ(w->GetStep(), 0);
        EXPECT_FALSE(IsRunOnceLocked());
    }
    // Killed in step 3: it keeps step 3 with the unit busy and the lock held.
    {
        Status(1);
        auto w = fnMake();
        w->Start();
        // Insert 1 and a standard volume of 2 are the inputs to watch: they must still be there in
        // the last window, several restarts later.
        w->GetInsert() = 1;
        w->GetPageStandardVolume().SetValue(2.0);
        w->OnButton(0);
        Status(2);
        // Step 3 is saved with the next change only: the page of step 2 was the last saved.
        w.reset();
        Kill();
        // The unit still reports the empty run as finished. As the saved step is 2, the new wizard
        // handles that end once more, sends 14 and moves on to step 3.
        Status(2);
        w = fnMake();
        EXPECT_EQ(w->GetStep(), 3);
        EXPECT_EQ(w->GetInsert(), 1);
        EXPECT_TRUE(m_pConfig->IsBusy());
        EXPECT_TRUE(IsRunOnceLocked());
        EXPECT_EQ(Sent(), std::vector<std::string>{"14"});
        // Again, now stored in step 3.
        w->OnButton(0);
        ASSERT_EQ(w->GetStep(), 4);
        w.reset();
        Kill();
        // The unit is still running the standard, so step 4 is resumed with the forward button
        // disabled, and the normal end of the run follows.
        Status(1);
        w = fnMake();
        EXPECT_EQ(w->GetStep(), 4);
        EXPECT_FALSE(w->IsButtonEnabled(0));
        Status(2);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"14", "2"}));
        w->RcvCalibration(Stamped(6000));
        // Drops the two report requests; the replies are fed in by hand next.
        Sent();
        w->RcvZeroVolumeReportData(Floats({20.0f}), Floats({11.0f}), Floats({20.0f}),
                                   Zeros<CComOperFENotify::TWords>(1),
                                   Zeros<CComOperFENotify::TBytes>(1));
        w->RcvScaleVolumeReportData(Floats({20.0f}), Floats({12.0f}), Floats({20.0f}),
                                    Zeros<CComOperFENotify::TWords>(1),
                                    Zeros<CComOperFENotify::TBytes>(1));
        ASSERT_EQ(w->GetStep(), 5);
        // Killed on the results page: step 5 again, without the empty run's results.
        w.reset();
        Kill();
        w = fnMake();
        EXPECT_EQ(w->GetStep(), 5);
        // The scale run's single cycle is restored from the state file, the empty run's cycles are
        // not.
        EXPECT_EQ(w->GetEmptyResults().GetP1().Size(), 0u);
        EXPECT_EQ(w->GetScaleResults().GetP1().Size(), 1u);
        EXPECT_TRUE(IsRunOnceLocked());
        // Its window opens at once; the page shows the record's volumes as they are,
        // rescaled by nothing.
        w.reset();
        Kill();
        CMenuHost host;
        MakeMainWindow();
        m_pScaleWindow =
            std::make_shared<CCalibVolumeScaleWindow>(m_pCalData, m_pLog, m_pConfig, m_pUnit);
        ASSERT_TRUE(m_pScaleWindow->GetFrame());
        auto* pWizard = dynamic_cast<CCalibVolumeScaleWizard*>(m_pScaleWindow->GetCalibWizard());
        ASSERT_TRUE(pWizard);
        EXPECT_EQ(pWizard->GetStep(), 5);
        // Cell volume 11 and expansion volume 9 are insert 1's values in the record received
        // above, and 2 is the standard volume typed in step 1. Opening the page must not scale
        // them a second time.
        EXPECT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(1)), 11.0f);
        EXPECT_EQ(pWizard->GetCalibration().Get(S::cfExpansionVolume, S::CupBase(1)), 9.0f);
        EXPECT_EQ(pWizard->GetCalibration().Get(CCalData::cfReferenceVolume, S::CupBase(1)), 2.0f);
        // Refusing from a restored results page has to release the lock that the restart took.
        pWizard->OnButton(3);
        EXPECT_EQ(pWizard->GetStep(), 0);
        EXPECT_FALSE(IsRunOnceLocked());
        m_pScaleWindow.reset();
        DropMainWindow();
    }
}

// The three wizards share the unit's state file: each opens it for edit and loads its part.
TEST_F(CalWizards, TheThreeWizardsShareTheUnitsStateFile)
{
    m_pWizard = MakePressure();
    auto pOffset =
        std::make_shared<CCalibVolumeOffsetWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
    auto pScale = std::make_shared<CCalibVolumeScaleWizard>(m_pCalData, m_pConfig, m_pLog, m_pUnit);
    EXPECT_NE(m_pWizard->IsLoaded(), 0);
    EXPECT_NE(pOffset->IsLoaded(), 0);
    EXPECT_NE(pScale->IsLoaded(), 0);
}
