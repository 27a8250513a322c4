// The unit status pane in the window model, drawn into the recording context: the values of
// each report, the items a view does not show, and where the columns and the separator go.
#include "appmainwnd.h"
#include "dialogfont.h"
#include "instconfig4170.h"
#include "instrument.h"
#include "instrumentquantities.h"
#include "mainframe.h"
#include "paneframe.h"
#include "statusview.h"
#include "units.h"
#include "viewframe.h"
#include "windc.h"
#include "winmodel.h"

#include <gtest/gtest.h>

namespace
{

// Each test gets its own window model with a main frame and one pane frame, and puts its status
// views into that frame. Expected texts come from the string table, formats and quantities of the
// program, so the tests fix which text appears where, not its wording.
class StatusViewTest : public ::testing::Test
{
protected:
    StatusViewTest()
    {
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 1000, 700});
        SetAppMainWnd(m_pMain);
        m_pFrame = new CPaneFrame;
        m_pFrame->CreateFrame(SRect{0, 0, 900, 300});
    }
    ~StatusViewTest() override
    {
        // The frame's window goes while m_model still exists, as members are destroyed after this
        // body. The program-wide pointer to the main window is cleared here too, or it would
        // outlive the model.
        if (m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }
    // Takes the item numbers of the left and the right column. The view gets neither configuration
    // nor instrument, so its values come from the reports a test sends.
    CStatusView* Make(std::vector<int> left, std::vector<int> right)
    {
        auto* p = new CStatusView(std::move(left), std::move(right), m_pFrame, nullptr, {});
        m_pFrame->AddView(p);
        return p;
    }
    static std::wstring Text(unsigned int ui) { return CStr(ui).Text(); }

    CWinModel m_model;
    CWnd* m_pMain = nullptr;
    CPaneFrame* m_pFrame = nullptr;
};
} // namespace

// Code 5 gives a single text whatever the other two numbers are, code 0 adds the phase and ignores
// the step, and codes 2 and 4 take all three. The phase text is 30033 plus the phase, the step
// text 30037 plus the step: 1 and 4 give 30034 and 30041. In the last row all three parts are
// empty, yet both separators stay.
TEST_F(StatusViewTest, TheOperationStatusHasOneTwoOrThreeParts)
{
    CStatusView* pView = Make({1}, {5});
    struct
    {
        std::uint32_t m_ulCode, m_ulPhase, m_ulStep;
        std::wstring m_sExpected;
    } const aCases[] = {
        {5, 3, 2, Text(30050)},
        {5, 9, 9, Text(30050)},
        {0, 3, 2, Text(30029) + L", " + Text(30036)},
        {4, 1, 4, Text(30032) + L", " + Text(30034) + L", " + Text(30041)},
        {2, 0, 0, Text(30031) + L", " + Text(30033) + L", " + Text(30037)},
        {3, 7, 5, L", , "},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_ulCode);
        pView->OnOperationStatus(0, c.m_ulCode, c.m_ulPhase, c.m_ulStep);
        EXPECT_EQ(pView->GetValue(1).Text(), c.m_sExpected);
    }
}

TEST_F(StatusViewTest, AViewIgnoresTheItemsItDoesNotShow)
{
    CStatusView* pView = Make({5}, {1});
    pView->OnPrompt(CStr(L"a"), CStr(L"b"), 1);
    pView->OnElapsedTime(3725, true);
    pView->OnEquilibration(1, 2, 0);
    pView->OnCycleCount(1, 2, true);
    pView->OnPressure(1.5f);
    // The items of the first four reports (prompt 0, elapsed time 2, equilibration 3, cycle count
    // 7) are in neither column, so asking for their values must give an empty text.
    for (int i : {0, 2, 3, 7})
        EXPECT_TRUE(pView->GetValue(i).IsEmpty()) << i;
    EXPECT_EQ(pView->GetValue(5).Text(), DKynFillPressure(1.5).GetTextWithUnit(0).Text());
}

TEST_F(StatusViewTest, ReportsBecomeTheirTexts)
{
    CStatusView* pView = CreateStandardStatusView(m_pFrame, nullptr, {});
    m_pFrame->AddView(pView);
    // 3725 s is 1 h (3600), 2 min (120) and 5 s. The same time reported with false must then clear
    // the item, not leave the old text.
    pView->OnElapsedTime(3725, true);
    EXPECT_EQ(pView->GetValue(2).Text(), CStr(FormatFromStringId(30044) % 1 % 2 % 5).Text());
    pView->OnElapsedTime(3725, false);
    EXPECT_TRUE(pView->GetValue(2).IsEmpty());
    pView->OnCycleCount(3, 8, true);
    EXPECT_EQ(pView->GetValue(7).Text(), CStr(FormatFromStringId(30047) % 3 % 8).Text());
    pView->OnPrompt(CStr(L"Close"), CStr(L"the lid"), 1);
    EXPECT_EQ(pView->GetValue(0).Text(),
              CStr(FormatFromStringId(30042) % L"Close" % L"the lid").Text());
    // A last argument of 0 takes the prompt away although both texts are still passed.
    pView->OnPrompt(CStr(L"Close"), CStr(L"the lid"), 0);
    EXPECT_TRUE(pView->GetValue(0).IsEmpty());
    pView->OnEquilibration(0.01, 0.02, 7);
    EXPECT_TRUE(pView->GetValue(3).IsEmpty());
    pView->OnReadings(1.5, 2, true);
    EXPECT_EQ(pView->GetValue(4).Text(), CStr(FormatFromStringId(30049) % L"1.5" % L"2").Text());
    pView->OnTemperature(21.5f);
    EXPECT_EQ(pView->GetValue(6).Text(), DKynTemperature(21.5).GetTextWithUnit(0).Text());
}

// The separator lies at the width less 200, but not below 200: 700 gives 500, 400 gives 200, and
// 399 would give 199 and is held at 200.
TEST_F(StatusViewTest, TheSeparatorStaysAt200UnderFourHundredPixels)
{
    struct
    {
        int m_cx;
        int m_xSeparator;
    } const aCases[] = {{300, 200}, {399, 200}, {400, 200}, {700, 500}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_cx);
        CStatusView* pView = Make({1, 2}, {5});
        pView->GetWnd()->MoveWindow(SRect{0, 0, c.m_cx, 100});
        pView->OnOperationStatus(0, 5, 0, 0);
        CRecordingDC dc;
        pView->Draw(dc);
        std::vector<SDrawOp> const& ops = dc.Ops();
        ASSERT_FALSE(ops.empty());
        // All of it comes through one off-screen surface of the client area.
        EXPECT_EQ(ops[0].m_eKind, SDrawOp::eBuffer);
        EXPECT_EQ(ops[0].m_rect, (SRect{0, 0, c.m_cx, 100}));
        auto const line = std::find_if(
            ops.begin(), ops.end(), [](SDrawOp const& o) { return o.m_eKind == SDrawOp::eLine; });
        ASSERT_NE(line, ops.end());
        EXPECT_EQ(line->m_rect, (SRect{c.m_xSeparator, 0, c.m_xSeparator, 100}));
        std::vector<SDrawOp> texts;
        for (SDrawOp const& o : ops)
            if (o.m_eKind == SDrawOp::eText)
                texts.push_back(o);
        // Three items with a label and a value each. Items 2 and 5 have had no report, so an empty
        // value must still be drawn as a text of its own.
        ASSERT_EQ(texts.size(), 6u);
        for (SDrawOp const& t : texts)
            EXPECT_EQ(t.m_uFormat, static_cast<unsigned int>(eDtWordBreak));
        // Label and value of the first left item, then the next 18 pixels down.
        EXPECT_EQ(texts[0].m_sText, Text(30021));
        EXPECT_EQ(texts[0].m_rect.m_left, 5);
        EXPECT_EQ(texts[0].m_rect.m_top, 5);
        EXPECT_EQ(texts[1].m_sText, Text(30050));
        // Both columns keep 5 pixels free at their sides: with the separator at 500, the left one
        // runs from 5 to 495 and the right one from 505 to 695.
        EXPECT_EQ(texts[1].m_rect.m_right, c.m_xSeparator - 5);
        EXPECT_EQ(texts[2].m_rect.m_top, 23);
        EXPECT_EQ(texts[4].m_sText, Text(30025));
        EXPECT_EQ(texts[4].m_rect.m_left, c.m_xSeparator + 5);
        EXPECT_EQ(texts[5].m_rect.m_right, c.m_cx - 5);
        m_model.DestroyWindow(pView->GetWnd()->GetHandle());
    }
}

TEST_F(StatusViewTest, APressureUnitChangeRewritesPressureAndEquilibrationAtOnce)
{
    auto const pConfig = std::make_shared<CInstConfig4170>(2, 0);
    CInstrument::SManualRecord manual;
    manual.Set(CInstrument::SManualRecord::cfPressure, 12.5f);
    manual.Set(CInstrument::SManualRecord::cfTemperature, 24.0f);
    CInstrument::SOperRecord oper;
    oper.Set(CInstrument::SOperRecord::culOperationKind, 5u);
    oper.Set(CInstrument::SOperRecord::culEquilibrationMode, 0u);
    oper.Set(CInstrument::SOperRecord::cfEquilibrationValue, 0.02f);
    oper.Set(CInstrument::SOperRecord::cfEquilibrationTarget, 0.01f);
    auto const pUnit = std::make_shared<CInstrument>(nullptr, nullptr, nullptr, nullptr, pConfig,
                                                     nullptr, manual, oper);
    UnitDefaultsSetup();
    auto* pView = CreateStandardStatusView(m_pFrame, pConfig, pUnit);
    m_pFrame->AddView(pView);
    // Bound to the unit, the view has every current value at once.
    EXPECT_EQ(pView->GetValue(1).Text(), Text(30050));
    std::wstring const sPressure = pView->GetValue(5).Text();
    std::wstring const sEquilibration = pView->GetValue(3).Text();
    std::wstring const sTemperature = pView->GetValue(6).Text();
    EXPECT_EQ(sPressure, DKynFillPressure(12.5).GetTextWithUnit(0).Text());
    EXPECT_FALSE(sEquilibration.empty());

    // Takes whichever of 12 and 21 is not selected, so this is a real change. No report follows
    // it: the view must renew its texts by itself.
    GaugePressure.SelectUnit(GaugePressure.GetUnit() == 12 ? 21 : 12);
    EXPECT_NE(pView->GetValue(5).Text(), sPressure);
    EXPECT_EQ(pView->GetValue(5).Text(), DKynFillPressure(12.5).GetTextWithUnit(0).Text());
    EXPECT_NE(pView->GetValue(3).Text(), sEquilibration);
    EXPECT_EQ(pView->GetValue(6).Text(), sTemperature);
    // GaugePressure is shared by the whole program, so the units go back to their defaults for the
    // tests that follow.
    UnitDefaultsSetup();
    // The view goes while pUnit and pConfig still hold what it was bound to; the fixture's
    // destructor runs after both are released.
    m_model.DestroyWindow(pView->GetWnd()->GetHandle());
}
