// The live graph of a run in the window model, on a real sample file: the graph item as a
// model, how curve data reach its columns, the plotted values of every choice (against
// tests/fixtures/livegraph_ref.py where the formula is plain, against the calculation core
// for the others) in the display units, the stored choice per unit, the y-axis dialog with
// the view going while it is open, the graph defaults followed, and the state page.
#include "formdialog.h"
#include "livegraphtesting.h"
#include "reportdelivery.h"

#include <gtest/gtest.h>

namespace
{
// Counts the layouts, which every redraw runs.
class CCountingGraph : public CLiveGraphBase
{
public:
    explicit CCountingGraph(CVXViewFrame* pFrame, SRect const& rect = SRect{0, 0, 400, 300})
        : CLiveGraphBase(pFrame, 2, rect)
    {
    }
    void LayoutGraph() override
    {
        ++m_nLayouts;
        CLiveGraphBase::LayoutGraph();
    }
    int m_nLayouts = 0;
};

TEST_F(LiveGraphTest, TheGraphIsAOneItemModelOfSixAxesAndColouredCurves)
{
    auto* pBase = new CCountingGraph(m_pFrame);
    CAnalysisGraphView* pGraph = MakeGraph();
    EXPECT_EQ(pBase->GetModel().GetTitle(), CStr(L"Report Model"));
    EXPECT_EQ(pBase->GetModel().GetColumns().GetCount(), 4u);
    EXPECT_EQ(pGraph->GetModel().GetColumns().GetCount(), 8u); // with the companions'
    EXPECT_EQ(pBase->GetGraph().m_byFlags & CReportDataItemBase::eFlagEditable, 0);
    EXPECT_NE(pGraph->GetGraph().m_byFlags & CReportDataItemBase::eFlagEditable, 0);
    EXPECT_EQ(pBase->GetGraph().m_Legend.m_nMode, 2);

    struct SAxis
    {
        std::uint32_t m_nId;
        std::uint8_t m_nKind;
        bool m_fShown;
        std::uint8_t m_nMajor;
        std::uint8_t m_nMinor;
    };
    // Axis 1 from the horizontal-grid defaults (solid, dotted), axis 2 from the vertical ones
    // (none, dotted), the hidden ones as set up.
    SAxis const aAxes[] = {{1, 0, true, 1, 2},  {2, 2, true, 0, 2},  {3, 3, false, 2, 0},
                           {4, 3, false, 2, 0}, {5, 3, false, 2, 0}, {6, 1, false, 2, 0}};
    auto const& axes = pBase->GetGraph().GetAxes();
    ASSERT_EQ(axes.size(), std::size(aAxes));
    auto it = axes.begin();
    for (SAxis const& a : aAxes)
    {
        CRSGraphAxisData const& axis = *(it++)->m_pAxis;
        EXPECT_EQ(axis.m_nId, a.m_nId);
        EXPECT_EQ(axis.m_nKind, a.m_nKind) << a.m_nId;
        EXPECT_EQ(axis.IsVisible(), a.m_fShown) << a.m_nId;
        EXPECT_TRUE(axis.m_bLinear && axis.m_bAutoMin && axis.m_bAutoMax && !axis.m_bReversed);
        EXPECT_EQ(axis.m_nMajorGrid, a.m_nMajor) << a.m_nId;
        EXPECT_EQ(axis.m_nMinorGrid, a.m_nMinor) << a.m_nId;
        EXPECT_EQ(axis.m_crAxis, 0u);
        for (SRptFont const* pFont : {&axis.m_TitleFont, &axis.m_LabelFont})
        {
            EXPECT_EQ(pFont->m_bUseStyle, 0);
            EXPECT_EQ(MakeRgb(pFont->m_byRed, pFont->m_byGreen, pFont->m_byBlue), 0u);
        }
    }

    struct SCurve
    {
        TColorRef m_cr;
        TColorRef m_crCompanion;
        std::uint8_t m_nMarker;
    };
    SCurve const aCurves[] = {{MakeRgb(255, 0, 0), MakeRgb(170, 43, 43), 0},
                              {MakeRgb(0, 225, 0), MakeRgb(38, 150, 38), 1}};
    auto const& curves = pGraph->GetGraph().GetCurves();
    ASSERT_EQ(curves.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        CRSGraphCurveData const& curve = *curves[i];
        CRSGraphCurveData const* pCompanion = curve.GetLinkedCurve();
        ASSERT_TRUE(pCompanion);
        EXPECT_FALSE(pCompanion->GetLinkedCurve());
        for (CRSGraphCurveData const* p : {&curve, pCompanion})
        {
            TColorRef const cr = p == &curve ? aCurves[i].m_cr : aCurves[i].m_crCompanion;
            EXPECT_EQ(p->m_crLine, cr) << i;
            EXPECT_EQ(p->m_crMarker, cr) << i;
            EXPECT_EQ(p->m_nMarker, aCurves[i].m_nMarker);
            EXPECT_EQ(p->m_nGraphType, 3);
            EXPECT_EQ(p->m_nLineStyle, 0u);
            EXPECT_TRUE(!p->m_bSmoothed && p->m_bShown);
            EXPECT_EQ(p->GetSlot(0).m_nAxisId, 1u);
            EXPECT_EQ(p->GetSlot(1).m_nAxisId, 2u);
        }
        EXPECT_NE(pCompanion->GetSlot(0).m_pColumn, curve.GetSlot(0).m_pColumn);
    }
    EXPECT_EQ(pGraph->GetUnitText(), CStr(L"Unit 3"));
    // A rectangle of zero height takes the whole frame.
    auto* pWhole = new CCountingGraph(m_pFrame, SRect{0, 0, 0, 0});
    EXPECT_EQ(pWhole->GetSafeWnd()->GetRect(), m_pFrame->GetWnd()->GetClientRect());
}

TEST_F(LiveGraphTest, CurveDataAppendOnlyWhatIsNewAndOnlyAppendRedraws)
{
    auto* pGraph = new CCountingGraph(m_pFrame);
    CRSGraphCurveData const& curve = *pGraph->GetGraph().GetCurves()[0];
    double const adX[] = {1, 2, 3, 4};
    double const adY[] = {5, 6, 7, 8};
    double const adOtherY[] = {50, 60, 70, 80};
    struct SStep
    {
        int m_iCurve;
        int m_n;
        double const* m_pdY;
        bool m_fAppend;
        std::vector<double> m_expectedY; // of curve 0
        int m_nRedraws;
    };
    SStep const aSteps[] = {
        {0, 2, adY, false, {5, 6}, 0},             // replace: no redraw
        {0, 4, adOtherY, true, {5, 6, 70, 80}, 1}, // append sends only the values beyond
        {0, 4, adY, true, {5, 6, 70, 80}, 1},      // as many as held: nothing, still a redraw
        {0, 0, adY, false, {5, 6, 70, 80}, 0},     // n = 0
        {2, 4, adY, true, {5, 6, 70, 80}, 0},      // no such curve
        {-1, 4, adY, true, {5, 6, 70, 80}, 0},
        {0, 3, adY, false, {5, 6, 7}, 0},
    };
    for (SStep const& s : aSteps)
    {
        int const nBefore = pGraph->m_nLayouts;
        pGraph->SetCurveData(s.m_iCurve, s.m_n, adX, s.m_pdY, s.m_fAppend, {});
        EXPECT_EQ(Numbers(curve, 1), s.m_expectedY) << s.m_iCurve << " " << s.m_n;
        EXPECT_EQ(Numbers(curve, 0).size(), s.m_expectedY.size());
        EXPECT_EQ(pGraph->m_nLayouts - nBefore, s.m_nRedraws) << s.m_iCurve << " " << s.m_n;
    }
    // The values replaced without a redraw show with the next one: the axis range follows.
    EXPECT_NE(Axis(*pGraph, 2).m_dAutoHigh, 7.0);
    pGraph->Redraw();
    EXPECT_EQ(Axis(*pGraph, 2).m_dAutoLow, 5.0);
    EXPECT_EQ(Axis(*pGraph, 2).m_dAutoHigh, 7.0);
}

TEST_F(LiveGraphTest, EveryChoicePlotsItsValuesInTheDisplayUnit)
{
    std::shared_ptr<CSample4170> const pSample = MakeSample(0, s_uCycles);
    SetOptionKey(28);
    CCalcDensora calc(R::s_dCell, R::s_dExpansion, false, R::s_dMass,
                      R::s_dCupMass / R::s_dCupDensity);
    calc.SetBulkDensity(R::s_dEnvelope);
    calc.SetLiquidDensity(R::s_dLiquid);
    calc.SetSolidsDensity(R::s_dSolids);
    CCalcDensora::TVector p1(s_uCycles), p2(s_uCycles), t(s_uCycles);
    for (std::uint32_t i = 0; i < s_uCycles; ++i)
    {
        p1[i] = R::s_afP1[i];
        p2[i] = R::s_afP2[i];
        t[i] = R::s_afT[i];
    }
    auto const vec = [](CCalcDensora::TVector const& v)
    { return std::vector<double>(&v[0], &v[0] + v.Size()); };
    auto const ref = [](double const* p) { return std::vector<double>(p, p + s_uCycles); };
    struct SCase
    {
        CAnalysisGraphView::EYAxis m_eYAxis;
        std::vector<double> m_expected;
        std::wstring m_sTitle;
    };
    SCase const aCases[] = {
        {CAnalysisGraphView::eVolume, ref(R::s_adVolume), L"Volume (cm³)"},
        {CAnalysisGraphView::eDensity, ref(R::s_adDensity), L"Density (g/cm³)"},
        {CAnalysisGraphView::eSpecificGravity, vec(calc.SpecificGravity(p1, p2, t)),
         L"Specific gravity"},
        {CAnalysisGraphView::eTotalPoreVolume, ref(R::s_adTotalPoreVolume),
         L"Total pore volume (cm³)"},
        {CAnalysisGraphView::eSolidsConcentration, ref(R::s_adSolidsConcentration),
         L"Total solids concentration (%)"},
        {CAnalysisGraphView::eAsphaltVolume, vec(calc.AsphaltVolume60F(p1, p2, t)),
         L"Volume at 60 °F (cm³)"},
        {CAnalysisGraphView::eAsphaltDensity, vec(calc.AsphaltDensity60F(p1, p2, t)),
         L"Density at 60 °F (g/cm³)"},
        {CAnalysisGraphView::eAsphaltSpecificGravity,
         vec(calc.AsphaltSpecificGravity60F(p1, p2, t)), L"Specific gravity at 60 °F"},
    };
    for (SCase const& c : aCases)
    {
        std::ofstream(m_Dir.Path() / "4175.INI")
            << "[Unit 3]\nLiveGraphYScale=" << static_cast<int>(c.m_eYAxis) << "\n";
        CAnalysisGraphView* pGraph = MakeGraph();
        ASSERT_EQ(pGraph->GetYAxis(), c.m_eYAxis);
        CRSGraphCurveData const& run = *pGraph->GetGraph().GetCurves()[0];
        std::vector<double> const& y = Numbers(run, 1);
        ASSERT_EQ(y.size(), s_uCycles) << c.m_eYAxis;
        for (std::size_t i = 0; i < s_uCycles; ++i)
        {
            EXPECT_NEAR(y[i], c.m_expected[i], 1e-9 * (1 + std::fabs(c.m_expected[i])))
                << c.m_eYAxis << " cycle " << i;
            EXPECT_EQ(Numbers(run, 0)[i], static_cast<double>(i + 1));
        }
        EXPECT_EQ(Axis(*pGraph, 2).m_sTitle.Text(), c.m_sTitle);
        EXPECT_EQ(Axis(*pGraph, 1).m_sTitle, CStr(L"Cycle"));
        EXPECT_EQ(run.m_sName, CStr(L"Analysis"));
        // The standard method computes no repeat curve.
        EXPECT_TRUE(Numbers(*pGraph->GetGraph().GetCurves()[1], 1).empty());
        m_model.DestroyWindow(pGraph->GetSafeWnd()->GetHandle());
    }
    // P1 = P2 gives density 0 (cycle 4 of the fixture).
    EXPECT_EQ(R::s_adDensity[3], 0.0);
}

TEST_F(LiveGraphTest, TheXAxisSpansTheCyclesAndTheRepeatCurveNeedsAFoamMethod)
{
    struct SCase
    {
        int m_iMethod;
        std::size_t m_n;
        bool m_fRepeat;
        int m_iStored;
        double m_dMin;
        double m_dMax;
        std::size_t m_nRepeat;
    };
    SCase const aCases[] = {
        {0, 1, false, 0, 0, 2, 0}, {0, 7, true, 0, 1, 7, 0}, {2, 7, true, 4, 1, 7, 7},
        {2, 7, true, 5, 1, 7, 7}, // 5 not offered (option 28 off): volume, with its repeat
        {2, 3, false, 1, 1, 3, 0},
    };
    for (SCase const& c : aCases)
    {
        MakeSample(c.m_iMethod, c.m_n, c.m_fRepeat);
        std::ofstream(m_Dir.Path() / "4175.INI")
            << "[Unit 3]\nLiveGraphYScale=" << c.m_iStored << "\n";
        CAnalysisGraphView* pGraph = MakeGraph();
        CRSGraphAxisData const& x = Axis(*pGraph, 1);
        EXPECT_FALSE(x.m_bAutoMin || x.m_bAutoMax);
        EXPECT_TRUE(x.m_bLinear);
        EXPECT_EQ(x.m_dMin, c.m_dMin) << c.m_n;
        EXPECT_EQ(x.m_dMax, c.m_dMax) << c.m_n;
        CRSGraphCurveData const& repeat = *pGraph->GetGraph().GetCurves()[1];
        EXPECT_EQ(Numbers(repeat, 1).size(), c.m_nRepeat) << c.m_iMethod;
        if (c.m_nRepeat)
        {
            EXPECT_EQ(repeat.m_sName, CStr(L"Repeat analysis"));
        }
        m_model.DestroyWindow(pGraph->GetSafeWnd()->GetHandle());
    }
}

TEST_F(LiveGraphTest, TheStoredChoiceIsMappedToWhatTheSampleOffers)
{
    struct SCase
    {
        int m_iStored;
        bool m_fOffered;
        CAnalysisGraphView::EYAxis m_eExpected;
    };
    SCase const aCases[] = {
        {0, false, CAnalysisGraphView::eVolume},
        {4, false, CAnalysisGraphView::eSolidsConcentration},
        {5, false, CAnalysisGraphView::eVolume},
        {6, false, CAnalysisGraphView::eDensity},
        {7, false, CAnalysisGraphView::eSpecificGravity},
        {6, true, CAnalysisGraphView::eAsphaltDensity},
        {9, true, CAnalysisGraphView::eVolume},
        {-1, false, CAnalysisGraphView::eVolume},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(CAnalysisGraphView::MapStoredYAxis(c.m_iStored, c.m_fOffered), c.m_eExpected)
            << c.m_iStored;
    // On a view: the section is the unit's, and option 28 with method 0 offers the asphalt
    // choices, a foam method does not.
    struct SOffer
    {
        bool m_fOption;
        int m_iMethod;
        CAnalysisGraphView::EYAxis m_eExpected;
    };
    for (SOffer const& o : {SOffer{false, 0, CAnalysisGraphView::eDensity},
                            SOffer{true, 0, CAnalysisGraphView::eAsphaltDensity},
                            SOffer{true, 1, CAnalysisGraphView::eDensity}})
    {
        MakeSample(o.m_iMethod, 3);
        o.m_fOption ? SetOptionKey(28) : ClearOptionKey(28);
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 3]\nLiveGraphYScale=6\n";
        CAnalysisGraphView* pGraph = MakeGraph();
        EXPECT_EQ(pGraph->GetYAxis(), o.m_eExpected) << o.m_fOption << o.m_iMethod;
        m_model.DestroyWindow(pGraph->GetSafeWnd()->GetHandle());
    }
}

TEST_F(LiveGraphTest, ADisplayUnitChangeRetitlesAndRescalesAtOnce)
{
    MakeSample(0, 4);
    CAnalysisGraphView* pGraph = MakeGraph();
    CRSGraphCurveData const& run = *pGraph->GetGraph().GetCurves()[0];
    double const dCm3 = Numbers(run, 1)[1];
    EXPECT_DOUBLE_EQ(dCm3, R::s_adVolume[1]);
    ASSERT_TRUE(Volume_cm.SelectUnit(52));
    EXPECT_NEAR(Numbers(run, 1)[1], dCm3 * 0.06102374409473227, 1e-12);
    EXPECT_EQ(Axis(*pGraph, 2).m_sTitle,
              CStr(L"Volume (" + g_fmtKynVolume.GetUnitLabel().Text() + L")"));
    EXPECT_NE(Axis(*pGraph, 2).m_sTitle, CStr(L"Volume (cm³)"));
}

TEST_F(LiveGraphTest, TheYAxisDialogOffersTheChoicesAndSavesTheOneTaken)
{
    struct SCase
    {
        bool m_fOption;
        int m_iMethod;
        int m_iClick;
        bool m_fOk;
        int m_iLastId;
        CAnalysisGraphView::EYAxis m_eExpected;
        int m_iStored;
    };
    SCase const aCases[] = {
        {false, 0, 102, true, 104, CAnalysisGraphView::eSpecificGravity, 2},
        {true, 0, 107, true, 107, CAnalysisGraphView::eAsphaltSpecificGravity, 7},
        {true, 2, 101, false, 104, CAnalysisGraphView::eVolume, 0}, // cancelled
    };
    for (SCase const& c : aCases)
    {
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 3]\nLiveGraphYScale=0\n";
        MakeSample(c.m_iMethod, 3);
        c.m_fOption ? SetOptionKey(28) : ClearOptionKey(28);
        CAnalysisGraphView* pGraph = MakeGraph();
        int iLastShown = 0;
        bool fSecondOpened = false;
        m_input.Call(
            [&]
            {
                CWnd* pDlg = pGraph->GetYAxisDialog()->GetSafeWnd();
                for (int iId = 100; iId <= 107; ++iId)
                    if (pDlg->GetDlgItem(iId))
                        iLastShown = iId;
                pGraph->ChooseYAxis(); // open already: nothing
                fSecondOpened = m_model.GetActiveWindow() != pDlg->GetHandle();
            });
        m_input.Click(c.m_iClick).Click(c.m_fOk ? 1 : 2);
        pGraph->ChooseYAxis();
        EXPECT_EQ(iLastShown, c.m_iLastId);
        EXPECT_FALSE(fSecondOpened);
        EXPECT_FALSE(pGraph->IsChoosingYAxis());
        EXPECT_EQ(pGraph->GetYAxis(), c.m_eExpected);
        EXPECT_EQ(StoredYAxis(), c.m_iStored);
        m_model.DestroyWindow(pGraph->GetSafeWnd()->GetHandle());
    }
}

TEST_F(LiveGraphTest, TheViewGoingWhileTheDialogIsOpenEndsItAndLeavesTheSetting)
{
    MakeSample(0, 3);
    std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 3]\nLiveGraphYScale=1\n";
    auto* pView = new CAnalysisStateView(m_pFrame, m_pCommon.get());
    CAnalysisGraphView* pGraph = pView->GetGraph();
    ASSERT_TRUE(pGraph);
    pGraph->SetUnit(3);
    TWndHandle hDialog = 0;
    // The run ends while the operator looks at the dialog: the wizard drops the page.
    m_input.Call(
        [&]
        {
            hDialog = pGraph->GetYAxisDialog()->GetSafeHwnd();
            m_model.DestroyWindow(pView->GetSafeHwnd());
        });
    // A right click on the graph, as the operator asks for the dialog.
    CReportGraphWin& win = pGraph->GetGraphWin();
    win.GetSafeWnd()->SendMessage(eWmRButtonUp, 0, 0);
    EXPECT_NE(hDialog, 0u);
    EXPECT_FALSE(m_model.FromHandle(hDialog));
    EXPECT_EQ(StoredYAxis(), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_pCommon->GetView(), nullptr);
}

TEST_F(LiveGraphTest, BothGridsFollowTheGraphDefaultsWithoutReopening)
{
    CAnalysisGraphView* pGraph = MakeGraph();
    auto* pOther = new CCountingGraph(m_pFrame);
    SetGrids({false, false, false, false}, {true, false, false, false});
    int const nLayouts = pOther->m_nLayouts;
    m_model.SendMessage(m_pMain->GetSafeHwnd(), CDefaults::eDefaultsChangedMessage);
    for (CLiveGraphBase* p :
         {static_cast<CLiveGraphBase*>(pGraph), static_cast<CLiveGraphBase*>(pOther)})
    {
        EXPECT_EQ(Axis(*p, 1).m_nMajorGrid, 0);
        EXPECT_EQ(Axis(*p, 1).m_nMinorGrid, 0);
        EXPECT_EQ(Axis(*p, 2).m_nMajorGrid, 1);
        EXPECT_EQ(Axis(*p, 2).m_nMinorGrid, 0);
    }
    EXPECT_GT(pOther->m_nLayouts, nLayouts);
    // A view gone takes its handler with it.
    std::size_t const uHandlers = m_pMain->GetHandlerCount();
    m_model.DestroyWindow(pOther->GetSafeHwnd());
    EXPECT_EQ(m_pMain->GetHandlerCount(), uHandlers - 1);
    m_model.SendMessage(m_pMain->GetSafeHwnd(), CDefaults::eDefaultsChangedMessage);
}

TEST_F(LiveGraphTest, PrintingHandsACopyOfTheGraphToThePrinter)
{
    MakeSample(0, 5);
    CAnalysisGraphView* pGraph = MakeGraph();
    GetKeptReportDelivery().m_Deliveries.clear();
    pGraph->Print();
    ASSERT_EQ(GetKeptReportDelivery().m_Deliveries.size(), 1u);
    CKeptReportDelivery::SDelivery const& d = GetKeptReportDelivery().m_Deliveries[0];
    EXPECT_EQ(d.m_Destination.m_eDestKind, CReportDest::eDestPrinter);
    ASSERT_TRUE(d.m_pModel);
    EXPECT_NE(d.m_pModel.get(), &pGraph->GetModel());
    ASSERT_EQ(d.m_pModel->GetReportTypes().size(), 1u);
    auto const& items = d.m_pModel->GetReportTypes().front().m_pType->GetItems();
    ASSERT_EQ(items.size(), 1u);
    auto const* pCopy = dynamic_cast<CReportGraphData const*>(items.front().m_pItem.get());
    ASSERT_TRUE(pCopy);
    ASSERT_EQ(pCopy->GetCurves().size(), 2u);
    CRSGraphCurveData const& run = *pCopy->GetCurves()[0];
    EXPECT_EQ(Numbers(run, 1), Numbers(*pGraph->GetGraph().GetCurves()[0], 1));
    EXPECT_NE(run.GetSlot(1).m_pColumn, pGraph->GetGraph().GetCurves()[0]->GetSlot(1).m_pColumn);
    EXPECT_EQ(run.m_crLine, MakeRgb(255, 0, 0));
    ASSERT_TRUE(run.GetLinkedCurve());
    EXPECT_EQ(run.GetLinkedCurve()->m_crLine, MakeRgb(170, 43, 43));
    EXPECT_EQ(pCopy->GetAxes().size(), 6u);
    EXPECT_EQ(pCopy->FindAxis(2)->m_sTitle, Axis(*pGraph, 2).m_sTitle);
    // The copy stays whole after the view has gone.
    m_model.DestroyWindow(pGraph->GetSafeWnd()->GetHandle());
    EXPECT_EQ(Numbers(run, 1).size(), 5u);
    GetKeptReportDelivery().m_Deliveries.clear();
}

TEST_F(LiveGraphTest, TheStatePageBindsTheGraphToTheHeaderlessStateAndLaysItOut)
{
    MakeSample(0, 3);
    auto* pView = new CAnalysisStateView(m_pFrame, m_pCommon.get());
    EXPECT_EQ(m_pCommon->GetView(), pView);
    CAnalysisGraphView* pGraph = pView->GetGraph();
    ASSERT_TRUE(pGraph);
    pView->GetSafeWnd()->MoveWindow({10, 20, 610, 420});
    SRect const rc = pGraph->GetSafeWnd()->GetRect();
    EXPECT_EQ(rc, (SRect{10, 20, 610, 419})); // the page's place on the frame, one less high
    // The graph window reaches past the view on the right and at the bottom.
    EXPECT_EQ(pGraph->GetGraphWin().GetSafeWnd()->GetRect(), (SRect{0, 0, 620, 419}));
    EXPECT_EQ(pGraph->GetGraph().GetRect(), (SRect{0, 0, 646, 419}));
    TWndHandle const hGraph = pGraph->GetSafeHwnd();
    m_model.DestroyWindow(pView->GetSafeHwnd());
    EXPECT_FALSE(m_model.FromHandle(hGraph));
    EXPECT_EQ(m_pCommon->GetView(), nullptr);
    // A state that goes first (the wizard ends it before it drops the page) is forgotten by
    // the page and its graph, which keep what they show.
    pView = new CAnalysisStateView(m_pFrame, m_pCommon.get());
    pGraph = pView->GetGraph();
    ASSERT_TRUE(pGraph);
    pGraph->SetUnit(3);
    m_pCommon.reset();
    pGraph->RefreshData();
    EXPECT_EQ(pGraph->GetGraph().GetCurves()[0]->GetPointCount(), 3u);
    m_model.DestroyWindow(pView->GetSafeHwnd());
}

// A window handed to the state is shown under the graph at the height it came with, on every
// size and on every page made for the state; it is hidden with the page and closed with the
// state, and a page that outlives it leaves it alone.
TEST_F(LiveGraphTest, TheLowerWindowLiesUnderTheGraphAtItsOwnHeight)
{
    MakeSample(0, 3);
    SCreateParams params;
    params.m_uStyle = eWsChild;
    params.m_rect = SRect{0, 0, 200, 80};
    params.m_hParent = m_pFrame->GetWnd()->GetHandle();
    CWnd* pLower = m_model.CreateWindow(params);
    ASSERT_TRUE(pLower);
    TWndHandle const hLower = pLower->GetHandle();
    m_pCommon->SetLowerWindow(pLower);
    struct SCase
    {
        SRect m_rcPage;
        SRect m_rcGraph;
        SRect m_rcLower;
    };
    // The graph is the page's height less the lower window's and one; the lower window
    // one less than its own height, right under the graph.
    SCase const aCases[] = {
        {{10, 20, 610, 420}, {10, 20, 610, 339}, {10, 339, 610, 418}},
        {{0, 36, 500, 336}, {0, 36, 500, 255}, {0, 255, 500, 334}},
        {{10, 20, 610, 420}, {10, 20, 610, 339}, {10, 339, 610, 418}},
    };
    for (int iPage = 0; iPage < 2; ++iPage)
    {
        auto* pView = new CAnalysisStateView(m_pFrame, m_pCommon.get());
        ASSERT_TRUE(pView->GetGraph());
        EXPECT_TRUE(pLower->GetStyle() & eWsVisible);
        for (SCase const& c : aCases)
        {
            SCOPED_TRACE(testing::Message() << "page " << iPage << " at " << c.m_rcPage.m_left
                                            << "," << c.m_rcPage.m_top);
            pView->GetSafeWnd()->MoveWindow(c.m_rcPage);
            EXPECT_EQ(pView->GetGraph()->GetSafeWnd()->GetRect(), c.m_rcGraph);
            EXPECT_EQ(pLower->GetRect(), c.m_rcLower);
        }
        m_model.DestroyWindow(pView->GetSafeHwnd());
        EXPECT_FALSE(pLower->GetStyle() & eWsVisible);
    }
    // The state goes before its page: the window is closed and the page forgets it.
    auto* pView = new CAnalysisStateView(m_pFrame, m_pCommon.get());
    m_pCommon.reset();
    EXPECT_TRUE(m_model.FromHandle(hLower)); // the close is posted
    m_model.PumpMessages();
    EXPECT_FALSE(m_model.FromHandle(hLower));
    pView->GetSafeWnd()->MoveWindow({0, 0, 400, 300});
    m_model.DestroyWindow(pView->GetSafeHwnd());
}
} // namespace
