// The unit's schematic in the window model on a unit model whose manual endpoint is on a
// simulated link: the layout its configuration asks for, valve requests with their bytes at
// the far end, pictures that change only with the unit's report, the readouts' texts and
// what each manual record repaints.
#include "appmainwnd.h"
#include "defaults.h"
#include "dialogfont.h"
#include "instconfig4170.h"
#include "instrumentquantities.h"
#include "linkharness.h"
#include "mainframe.h"
#include "manualcontrolview4170.h"
#include "schematictesting.h"
#include "units.h"
#include "viewframe.h"
#include "windc.h"
#include "wininput.h"
#include "winmenu.h"
#include "winmodel.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using SManualRecord = CInstrument::SManualRecord;
using TBytes = std::vector<unsigned char>;

// A frame that sets up no panes of its own, so the schematic a test adds is the only view in it.
class CSchematicFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
};

// The record a test starts from. MakeView uses the same default values, so reporting Manual()
// again describes no change, while a copy with one valve opened differs in that valve alone.
SManualRecord Manual(float fPressure = 1.5f, float fTemperature = 20.0f)
{
    SManualRecord r;
    r.Set(SManualRecord::cfPressure, fPressure);
    r.Set(SManualRecord::cfTemperature, fTemperature);
    return r;
}

// The three settings that decide the layout. The defaults give layout A; a volume of 2000 or high
// pressure adds the bypass valve, and reversed plumbing turns A into D and B into C.
struct SUnitKind
{
    std::uint16_t m_nVolume = 100;
    bool m_fHighPressure = false;
    bool m_fReversed = false;
};

class Schematic4170Test : public ::testing::Test
{
protected:
    Schematic4170Test()
        : m_Medium(NLinkTest::CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {1, 2, 3}, false)
    {
        // These defaults are process-wide singletons, so they point into the temporary folder
        // before any window or unit is made, and the destructor sets them back to empty for the
        // tests that follow.
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder() + L"data"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before anything reads it. The section number matches unit 2 in MakeView.
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 2]\nSerial=S200\n";
        NSchematicTest::UseProgramResources(m_model);
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 1000, 700});
        SetAppMainWnd(m_pMain);
        m_model.SetInputSource(&m_input);
        m_pFrame = new CSchematicFrame;
        m_pFrame->CreateFrame(SRect{0, 0, 900, 300});
        m_Link.Init();
        // The requests travel over this link, so it has to be up before a test begins. A fatal
        // assertion cannot be used in a constructor, hence EXPECT: a link that stays down is
        // reported, but the test body still runs.
        EXPECT_TRUE(NLinkTest::RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp > 0; }, 5000));
        // The selected units are global and one test changes the pressure unit, so this runs both
        // here and in the destructor.
        UnitDefaultsSetup();
    }
    ~Schematic4170Test() override
    {
        // The frame's window goes first, while the unit and the link its schematic works with
        // still exist.
        if (m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        NLinkTest::RunFor(m_Medium, 200);
        // Released here rather than with the other members, which are destroyed only after this
        // body, when the defaults have already been put back.
        m_pUnit.reset();
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        UnitDefaultsSetup();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }

    // Unit 2, module byte 1; the view is built on it with the manual-control switch as given.
    void MakeView(SUnitKind const& kind = {}, bool fManual = true,
                  SManualRecord const& manual = Manual())
    {
        // The configuration is complete before the view is constructed, because the view takes its
        // layout, valves and fixed texts from it.
        m_pConfig = std::make_shared<CInstConfig4170>(2, 0);
        m_pConfig->SetNominalCellVolume(kind.m_nVolume);
        m_pConfig->SetHighPressure(kind.m_fHighPressure);
        m_pConfig->SetOptionBit1(kind.m_fReversed);
        m_pConfig->SetUnitState(fManual ? 1 : 0);
        m_pUnit = std::make_shared<CInstrument>(m_pInit, m_pManual, m_pOper, nullptr, m_pConfig,
                                                nullptr, manual, CInstrument::SOperRecord());
        m_pView = new CManualControlView4170(m_pFrame, SRect{0, 0, 480, 232}, m_pConfig, m_pUnit);
        m_pFrame->AddView(m_pView);
        Paint(); // sizes the bitmap pieces
        // Throws away whatever was sent while the unit and view were set up, so a test's first
        // Sent() holds only its own requests.
        Sent();
    }

    // What reached the manual channel of the far end since the last call: id, then payload.
    std::vector<TBytes> Sent() { return NLinkTest::TakeReceived(m_Medium, m_Far, 2); }

    std::vector<SDrawOp> Paint()
    {
        CRecordingDC dc;
        m_pView->Draw(dc);
        return dc.Ops();
    }
    TColorRef PaintedColour(int iValve)
    {
        return NSchematicTest::PaintedColour(*m_pView, *m_pView->GetValveControl(iValve));
    }
    // A point to click on the valve. It depends on the size of the valve's picture, which is known
    // only after the paint in MakeView.
    SPoint Inside(int iValve) const
    {
        return NSchematicTest::Inside(*m_pView->GetValveControl(iValve));
    }
    int IndexOf(CMCControl const* p) const { return m_pView->IndexOf(p); }
    void Play()
    {
        // The script counts as used up once its last event is taken, so the pump afterwards
        // handles messages that event may have left in the queue.
        m_model.RunUntil([this] { return m_input.Remaining() == 0; });
        m_model.PumpMessages();
    }
    TWndHandle View() const { return m_pView->GetWnd()->GetHandle(); }
    // Hands the record straight to the unit instead of sending it over the link, so a test decides
    // exactly when the unit "answers".
    void Report(SManualRecord const& r) { m_pUnit->OnHardwareState(r); }

    // Members are destroyed in reverse order: the folder outlives all the others, the medium
    // outlives the link, and the link outlives the endpoints that hold its address.
    CTempDir m_Dir;
    NLinkTest::CSimMedium m_Medium;
    CCommDataLink m_Link;
    NLinkTest::CRecordingMonitor m_Monitor;
    NLinkTest::SStack m_Far;
    std::shared_ptr<CComInitFE> m_pInit = std::make_shared<CComInitFE>(&m_Link);
    std::shared_ptr<CComManualFE> m_pManual = std::make_shared<CComManualFE>(&m_Link);
    std::shared_ptr<CComOperFE> m_pOper = std::make_shared<CComOperFE>(&m_Link);
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CSchematicFrame* m_pFrame = nullptr;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    CManualControlView4170* m_pView = nullptr;
};
} // namespace

TEST_F(Schematic4170Test, TheConfigurationChoosesTheLayoutAndItsValves)
{
    struct
    {
        SUnitKind m_kind;
        EManualLayout m_eLayout;
        int m_nControls;
    } const aCases[] = {
        {{100, false, false}, EManualLayout::eA, 70}, {{2000, false, false}, EManualLayout::eB, 71},
        {{100, true, false}, EManualLayout::eB, 71},  {{2000, false, true}, EManualLayout::eC, 74},
        {{100, false, true}, EManualLayout::eD, 72},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(static_cast<int>(c.m_eLayout));
        MakeView(c.m_kind);
        EXPECT_EQ(m_pView->GetLayout(), c.m_eLayout);
        EXPECT_EQ(m_pView->GetControlCount(), c.m_nControls);
        // Valves 0 to 2 are in every layout; the bypass, valve 3, is only in B and C. The
        // assertions are fatal because the pointers are used right after them.
        for (int iValve = 0; iValve < 3; ++iValve)
        {
            ASSERT_TRUE(m_pView->GetValveControl(iValve));
            EXPECT_EQ(m_pView->GetValveControl(iValve)->GetValve(), iValve);
        }
        bool const fBypass = c.m_eLayout == EManualLayout::eB || c.m_eLayout == EManualLayout::eC;
        ASSERT_EQ(m_pView->GetValveControl(3) != nullptr, fBypass);
        if (c.m_eLayout == EManualLayout::eC)
        {
            EXPECT_EQ(m_pView->GetValveControl(3)->GetPosition(), (SPoint{272, 168}));
        }
        // Removes this case's view so the next one is alone in the frame. m_pView must not be used
        // again until MakeView replaces it.
        m_model.DestroyWindow(View());
    }
}

TEST_F(Schematic4170Test, AValveAsksTheUnitAndTurnsOnlyWithItsReport)
{
    MakeView();
    CMCCtrlValve41* pFill = m_pView->GetValveControl(0);
    // Colours hold red in the low byte: 0x80FFFF is red 255, green 255, blue 128, a light yellow,
    // and 0x00C000 is a mid green.
    EXPECT_EQ(PaintedColour(0), 0x80FFFFu); // closed and armed
    // Twice before the unit answers: two requests, the valve still closed on screen.
    m_input.DoubleClickAt(Inside(0), View());
    Play();
    m_pView->OnKeyDown(eVkSpace);
    // The first byte is the request (1 opens, 2 closes), the second the valve, and the last the
    // module byte. Space sends a second open rather than a close, because the choice follows the
    // reported state, which is still closed.
    EXPECT_EQ(Sent(), (std::vector<TBytes>{{1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}}));
    EXPECT_EQ(m_pView->GetCurrent(), IndexOf(pFill));
    EXPECT_EQ(pFill->GetState(), 0u);
    EXPECT_EQ(PaintedColour(0), 0x80FFFFu);

    int const nFlushes = m_pView->FlushCount();
    // Apart from valve 0 this equals the record the view was built on, so the single flush below
    // may contain only the fill valve.
    SManualRecord open = Manual();
    open.SetValveOpen(0, true);
    Report(open);
    EXPECT_EQ(pFill->GetState(), 1u);
    EXPECT_EQ(PaintedColour(0), 0x00C000u);
    EXPECT_EQ(m_pView->FlushCount(), nFlushes + 1);
    EXPECT_EQ(m_pView->LastFlushed(), (std::vector<CMCControl*>{pFill}));

    // The open valve's menu: open grayed, close enabled; close asks for request 2.
    NSchematicTest::SValveMenu menu;
    // The answer is arranged before the click is played, since the menu asks for its choice while
    // the right click is being handled.
    menu.AnswerWithClose(m_model);
    m_input.RightClickAt(Inside(0), View());
    Play();
    EXPECT_TRUE(menu.OpenGrayedCloseEnabled());
    EXPECT_EQ(Sent(), (std::vector<TBytes>{{2, 0, 0, 0, 0, 1}}));
    EXPECT_EQ(pFill->GetState(), 1u);
    // P and the further command change nothing.
    m_pView->OnKeyDown('P');
    m_pView->GetWnd()->SendMessage(eWmCommand, eIdValveAux);
    EXPECT_TRUE(Sent().empty());

    // A unit that is gone is not asked.
    m_pUnit.reset();
    // The fixture's pointer was the owner given up above. If the view also owned the unit, the
    // unit would live on and this key would still send a request.
    m_pView->OnKeyDown(eVkSpace);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Schematic4170Test, WithManualControlOffAClickOnlyMakesAValveCurrent)
{
    MakeView({}, false);
    EXPECT_EQ(m_pView->GetCurrent(), -1);
    EXPECT_EQ(PaintedColour(1), 0xFFFFFFu);
    unsigned int nMenus = 0;
    // The responder would choose "open", so a menu shown by mistake would be caught twice: by the
    // count and by a request at the far end.
    m_model.SetMenuResponder(
        [&](CMenu const&, SPoint) -> unsigned int
        {
            ++nMenus;
            return eIdValveOpen;
        });
    m_input.ClickAt(Inside(1), View())
        .DoubleClickAt(Inside(1), View())
        .RightClickAt(Inside(1), View());
    Play();
    m_pView->OnKeyDown(eVkSpace);
    m_pView->OnKeyDown('P');
    EXPECT_EQ(m_pView->GetCurrent(), IndexOf(m_pView->GetValveControl(1)));
    EXPECT_EQ(nMenus, 0u);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(PaintedColour(1), 0xFFFFFFu);

    // Switched on: armed, and the first valve takes the keys.
    m_pConfig->SetUnitState(1);
    // The same view follows the switch without being rebuilt; each colour check paints it in full,
    // so it reads the state of that moment.
    EXPECT_EQ(PaintedColour(1), 0x80FFFFu);
    EXPECT_TRUE(m_pView->IsInteractive());
    // Valve 1 is made current explicitly, as switching on may have moved the current control. Its
    // number then shows as the second byte of the request.
    m_pView->SelectIfSelectable(IndexOf(m_pView->GetValveControl(1)));
    m_pView->OnKeyDown(eVkSpace);
    EXPECT_EQ(Sent(), (std::vector<TBytes>{{1, 1, 0, 0, 0, 1}}));
    m_pConfig->SetUnitState(0);
    EXPECT_FALSE(m_pView->IsInteractive());
    EXPECT_EQ(PaintedColour(1), 0xFFFFFFu);
}

TEST_F(Schematic4170Test, EachRecordRepaintsOnceAndOnlyWhatChanged)
{
    MakeView();
    int const nFlushes = m_pView->FlushCount();
    // The same values again: nothing queued, nothing drawn.
    Report(Manual());
    EXPECT_EQ(m_pView->FlushCount(), nFlushes);
    // Pressure and temperature in one record: one flush of both readouts.
    Report(Manual(2.5f, 21.0f));
    EXPECT_EQ(m_pView->FlushCount(), nFlushes + 1);
    // The list keeps the order of queueing, so this also pins that the unit announces temperature
    // before pressure.
    EXPECT_EQ(m_pView->LastFlushed(), (std::vector<CMCControl*>{m_pView->GetTemperatureControl(),
                                                                m_pView->GetPressureControl()}));
    EXPECT_EQ(m_pView->GetPressureControl()->GetText().Text(),
              DKynFillPressure(2.5).GetTextWithUnit(0).Text());
    EXPECT_EQ(m_pView->GetTemperatureControl()->GetText().Text(),
              DKynTemperature(21.0).GetTextWithUnit(0).Text());
    // Layout A has no bypass valve: its report changes and paints nothing.
    SManualRecord bypass = Manual(2.5f, 21.0f);
    // Pressure and temperature repeat the previous record, which leaves valve 3 as the only
    // difference.
    bypass.SetValveOpen(3, true);
    Report(bypass);
    EXPECT_EQ(m_pView->FlushCount(), nFlushes + 1);
    // Numbers outside the valves are ignored.
    m_pView->OnValve(4, true);
    m_pView->OnValve(-1, true);
    // Ends the update as a record would, so anything the two calls had queued would raise the
    // flush count. Valid numbers are 0 to 3; 4 and -1 lie just past either end.
    m_pView->OnUpdateDone();
    EXPECT_EQ(m_pView->FlushCount(), nFlushes + 1);
}

TEST_F(Schematic4170Test, CellVolumeAndMaximumPressureTexts)
{
    // Volumes of 1000 and more are shown in litres with one decimal, 100 and less in the plain
    // cell-volume unit. The maximum depends on high pressure alone: 20.5 without it, 520 with it.
    struct
    {
        SUnitKind m_kind;
        std::wstring m_sVolume;
        double m_dMax;
    } const aCases[] = {
        {{1000, false, false}, L"1.0 L", 20.5},
        {{100, false, false}, L"100 " + g_fmtKynCellVolume.GetUnitLabel().Text(), 20.5},
        {{2000, false, true}, L"2.0 L", 20.5},
        {{10, true, false}, L"10 " + g_fmtKynCellVolume.GetUnitLabel().Text(), 520},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_kind.m_nVolume);
        MakeView(c.m_kind);
        EXPECT_EQ(m_pView->GetCellVolumeControl()->GetText().Text(), c.m_sVolume);
        // The expected text is built from the program's own string resource and the current
        // pressure unit, so it holds whichever unit is selected.
        EXPECT_EQ(
            m_pView->GetMaxPressureControl()->GetText().Text(),
            CStr(FormatFromStringId(30160) % DKynFillPressure(c.m_dMax).GetTextWithUnit(0).Text())
                .Text());
        m_model.DestroyWindow(View());
    }
}

TEST_F(Schematic4170Test, APressureUnitChangeRewritesPressureAndMaximumAnotherOnlyTheMaximum)
{
    MakeView({}, true, Manual(12.5f));
    std::wstring const sPressure = m_pView->GetPressureControl()->GetText().Text();
    std::wstring const sMax = m_pView->GetMaxPressureControl()->GetText().Text();
    EXPECT_EQ(sPressure, DKynFillPressure(12.5).GetTextWithUnit(0).Text());

    // Another kind: only the maximum is shown again; the pressure unit: the unit replays
    // its whole state (the valves queue again), then the maximum.
    m_pView->UnitSelectionChanged(AbsTemp.GetIndex(), 0);
    EXPECT_EQ(m_pView->LastFlushed(), (std::vector<CMCControl*>{m_pView->GetMaxPressureControl()}));
    int const nFlushes = m_pView->FlushCount();

    // Picks whichever of the two units is not selected, so the selection really changes whatever
    // the default is.
    GaugePressure.SelectUnit(GaugePressure.GetUnit() == 12 ? 21 : 12);
    EXPECT_NE(m_pView->GetPressureControl()->GetText().Text(), sPressure);
    EXPECT_EQ(m_pView->GetPressureControl()->GetText().Text(),
              DKynFillPressure(12.5).GetTextWithUnit(0).Text());
    EXPECT_NE(m_pView->GetMaxPressureControl()->GetText().Text(), sMax);
    // One flush comes from the replay of the unit's state and one from rewriting the maximum.
    EXPECT_EQ(m_pView->FlushCount(), nFlushes + 2);
}

TEST_F(Schematic4170Test, ValveNamesSitUnderTheValvesAndLeftOfTheBypass)
{
    MakeView({2000, false, false});
    std::vector<SDrawOp> const ops = Paint();
    CRecordingDC measure;
    // Widths must be measured in the font the view draws with, or the computed positions would be
    // off.
    measure.SelectFont(ManualControlFont());
    for (int iValve = 0; iValve < 4; ++iValve)
    {
        SCOPED_TRACE(iValve);
        CMCCtrlValve41 const* p = m_pView->GetValveControl(iValve);
        std::wstring const sName = CStr(30161u + static_cast<unsigned int>(iValve)).Text();
        int const cx = measure.TextWidth(sName);
        SPoint const pt = p->GetPosition();
        // The bypass name ends 3 pixels left of its valve. The others are centred with each half
        // rounded down separately: a valve 24 wide and a name 21 wide give an offset of 12 - 10 =
        // 2, where halving the difference would give 1.
        SPoint const at = iValve == 3 ? SPoint{pt.m_x - cx - 3, pt.m_y + 3}
                                      : SPoint{pt.m_x + p->GetSize().m_cx / 2 - cx / 2,
                                               pt.m_y + p->GetSize().m_cy};
        auto const it = std::find_if(
            ops.begin(), ops.end(),
            [&](SDrawOp const& op) { return op.m_eKind == SDrawOp::eText && op.m_sText == sName; });
        ASSERT_NE(it, ops.end());
        EXPECT_EQ((SPoint{it->m_rect.m_left, it->m_rect.m_top}), at);
    }
}
