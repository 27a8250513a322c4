// The graph records against the forms tests/fixtures/reportfile_ref.py builds: a file with
// every kind read back and bound, each older record version with the defaults it lacks,
// versions the reader does not know, chains too deep to follow, and the style rules of
// linked curves.
#include "reportfile_ref.inc"
#include "reportfilemodels.h"

#include "numpolynomial.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Reads reference bytes into graph records and checks fields, bindings and stream state, then
// writes some records again and compares the bytes. ReadModel and GraphAt serve whole files,
// ReadInto a single record, and Stored turns a curve with its chain into bytes, so two chains can
// be compared at once. Older versions are read into records that already hold other values, which
// shows that a field missing from the bytes gets its default. The last tests build curves directly
// to check how styles, visibility and emptiness work along a chain.
std::unique_ptr<CReportModel> ReadModel(std::string const& bytes)
{
    CReportItemIdentity::Reset();
    auto p = std::make_unique<CReportModel>();
    std::istringstream is(bytes);
    EXPECT_TRUE(p->ReadReportFile(is));
    return p;
}

// Looks in the first report type only, so the model must have one, and ui must not exceed its item
// count. An item of another kind gives null, which callers check before use.
CReportGraphData* GraphAt(CReportModel& model, std::size_t ui)
{
    auto& items = model.GetReportTypes().front().m_pType->GetItems();
    auto it = items.begin();
    std::advance(it, static_cast<long>(ui));
    return dynamic_cast<CReportGraphData*>(it->m_pItem.get());
}

template <typename TRecord, std::size_t N>
bool ReadInto(TRecord& record, unsigned char const (&a)[N])
{
    std::istringstream is(RefBytes(a));
    bool const bOk = record.Read(is);
    // Peeking at a failed stream also gives EOF, so this check proves nothing alone; the result of
    // Read, taken before it, has to be tested too.
    EXPECT_EQ(is.peek(), EOF) << "the whole record is read";
    return bOk;
}

std::string Stored(CRSGraphCurveData const& curve)
{
    std::ostringstream os;
    curve.Write(os);
    return os.str();
}
} // namespace

TEST(GraphRecords, AFileWithEveryRecordReadsBackBoundByIdAndHeading)
{
    auto p = ReadModel(RefBytes(kRefGraphRecordsModel));
    CDataSetColumnMap& columns = p->GetColumns();
    CReportGraphData* pLog = GraphAt(*p, 0);
    CReportGraphData* pLinear = GraphAt(*p, 1);
    ASSERT_TRUE(pLog && pLinear);
    ASSERT_EQ(pLog->GetAxes().size(), 3u);
    CRSGraphAxisData const* pY = pLog->FindAxis(2);
    ASSERT_NE(pY, nullptr);
    EXPECT_FALSE(pY->m_bLinear);
    EXPECT_EQ(pY->m_dMinSpan, 0.5);
    EXPECT_EQ(pY->m_nMinorGrid, 1);
    EXPECT_EQ(pY->m_crAxis, 0x00102030u);
    // Angles of Windows fonts are in tenths of a degree, so 900 is a title turned by 90 degrees
    // along the left axis.
    EXPECT_EQ(pY->m_TitleFont.m_nEscapement, 900);
    // Reading marks the saved range as valid, which RestoreRange depends on.
    EXPECT_TRUE(pY->m_bSavedValid);

    // The graph lists only the head of the chain; the other two curves are reached, and owned,
    // through the links.
    ASSERT_EQ(pLog->GetCurves().size(), 1u);
    CRSGraphCurveData const* pFirst = pLog->GetCurves()[0].get();
    CRSGraphCurveData const* pSecond = pFirst->GetLinkedCurve();
    ASSERT_NE(pSecond, nullptr);
    CRSGraphCurveData const* pThird = pSecond->GetLinkedCurve();
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->GetLinkedCurve(), nullptr);
    EXPECT_EQ(pFirst->m_nLineWidth, 3);
    EXPECT_FALSE(pFirst->m_bSmoothed);
    EXPECT_EQ(pFirst->m_LabelFont.m_byBlue, 0x33);
    EXPECT_EQ(pFirst->GetSlot(0).m_pColumn, columns.FindColumn(0));
    EXPECT_EQ(pFirst->GetSlot(1).m_pColumn, columns.FindColumn(1));
    EXPECT_EQ(pThird->GetSlot(4).m_pColumn, columns.FindColumn(2));
    EXPECT_TRUE(pSecond->m_bLegendSameLine);
    ASSERT_NE(pSecond->GetOverlay(), nullptr);
    // The overlay was built with slope 2 and intercept 1, so 2 * 3 + 1 is 7.
    EXPECT_DOUBLE_EQ(pSecond->GetOverlay()->GetCurve().Value(3.0), 7.0);
    ASSERT_EQ(pLog->GetOverlays().size(), 1u);
    EXPECT_EQ(pLog->GetOverlays()[0]->m_nYAxisId, 2u);

    CRSGraphSurfaceData const* pSurface = pLinear->GetSurface();
    ASSERT_NE(pSurface, nullptr);
    EXPECT_EQ(pSurface->m_pXColumn, columns.FindColumn(0));
    EXPECT_EQ(pSurface->m_pZColumn, columns.FindColumn(2));
    ASSERT_EQ(pSurface->GetYColumns().size(), 2u);
    // The surface stores the y column ids 1 and 3, so its second column is the model's Trace.
    EXPECT_EQ(pSurface->GetYColumns()[1], columns.FindColumn(3));

    // A column found by its id but under another heading is not the curve's column.
    columns.FindColumn(1)->SetHeading(L"Renamed");
    pLog->BindToColumns(&columns);
    EXPECT_EQ(pFirst->GetSlot(1).m_pColumn, nullptr);
    // Binding decides slot by slot: the slot whose heading still matches keeps its column when
    // another one loses its own.
    EXPECT_EQ(pFirst->GetSlot(0).m_pColumn, columns.FindColumn(0));
}

TEST(GraphRecords, OlderAxesReadWithoutSpanAndMinorGridAndSaveWhatTheyRead)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sBytes;
        double m_dSpan;
    } const aCases[] = {{"axis 1", RefBytes(kRefAxisV1), 0.0},
                        {"axis 2", RefBytes(kRefAxisV2), 0.25}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CRSGraphAxisData axis;
        // Neither value is a default, so the checks below fail if Read leaves a field alone.
        // Version 1 has no span and must give 0, version 2 brings 0.25, and neither has a minor
        // grid.
        axis.m_dMinSpan = 9;
        axis.m_nMinorGrid = 2;
        std::istringstream is(c.m_sBytes);
        ASSERT_TRUE(axis.Read(is));
        EXPECT_EQ(axis.m_nKind, 2);
        EXPECT_EQ(axis.m_nId, 7u);
        EXPECT_EQ(axis.m_sTitle, CStr(L"Old"));
        EXPECT_EQ(axis.m_dMinSpan, c.m_dSpan);
        EXPECT_EQ(axis.m_nMinorGrid, 0);
        EXPECT_EQ(axis.m_nMajorGrid, 1);
        // The live range is spoilt on purpose. RestoreRange must bring back 2 to 50 and the fixed
        // lower end from the copy that Read saved.
        axis.m_dMin = 0;
        axis.m_dMax = 0;
        axis.m_bAutoMin = true;
        axis.RestoreRange();
        EXPECT_EQ(axis.m_dMin, 2.0);
        EXPECT_EQ(axis.m_dMax, 50.0);
        EXPECT_FALSE(axis.m_bAutoMin);
        EXPECT_TRUE(axis.m_bAutoMax);
    }
    CRSGraphAxisData fresh;
    fresh.m_dMin = 3;
    fresh.RestoreRange(); // nothing saved yet
    EXPECT_EQ(fresh.m_dMin, 3.0);
}

TEST(GraphRecords, OlderCurvesGetTheDefaultsTheyLack)
{
    struct SCase
    {
        int m_nVersion;
        std::string m_sBytes;
    } const aCases[] = {{1, RefBytes(kRefCurveV1)},
                        {2, RefBytes(kRefCurveV2)},
                        {3, RefBytes(kRefCurveV3)},
                        {4, RefBytes(kRefCurveV4)},
                        {5, RefBytes(kRefCurveV5)}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_nVersion);
        CRSGraphCurveData curve;
        CDataSetColumn column(9);
        // Slot 4 and the two flags start opposite to what an old record should leave. The old
        // forms have four slots, so the fifth must come out unused, with id 0 and no heading.
        curve.SetColumn(4, &column, 9);
        curve.m_bUseDefaultWidth = false;
        curve.m_bLegendSameLine = true;
        std::istringstream is(c.m_sBytes);
        ASSERT_TRUE(curve.Read(is));
        EXPECT_EQ(is.peek(), EOF);
        EXPECT_EQ(curve.m_sName, CStr(L"old"));
        EXPECT_EQ(curve.m_crLine, 0x00445566u);
        EXPECT_EQ(curve.GetSlot(3).m_nColumnId, 7);
        EXPECT_EQ(curve.GetSlot(3).m_sHeading, CStr(L"D"));
        EXPECT_FALSE(curve.GetSlot(4).m_bInUse);
        EXPECT_EQ(curve.GetSlot(4).m_nColumnId, 0);
        EXPECT_TRUE(curve.GetSlot(4).m_sHeading.IsEmpty());
        // Each version adds to the one before: the linked curve comes with 2, the overlay with 3,
        // the widths with 4 and the legend flag with 5. Version 3, for example, has a tail and an
        // overlay but still the default width of 1.
        bool const bWidths = c.m_nVersion >= 4;
        EXPECT_EQ(curve.m_bUseDefaultHatch, !bWidths);
        EXPECT_EQ(curve.m_bUseDefaultWidth, !bWidths);
        EXPECT_EQ(curve.m_nLineWidth, bWidths ? 7 : 1);
        EXPECT_EQ(curve.m_bLegendSameLine, c.m_nVersion >= 5);
        CRSGraphCurveData const* pLinked = curve.GetLinkedCurve();
        EXPECT_EQ(pLinked != nullptr, c.m_nVersion >= 2);
        if (pLinked)
            EXPECT_EQ(pLinked->m_sName, CStr(L"tail"));
        EXPECT_EQ(curve.GetOverlay() != nullptr, c.m_nVersion >= 3);
    }
}

TEST(GraphRecords, OlderOverlaysAreTheirSlopeAndIntercept)
{
    struct SCase
    {
        int m_nVersion;
        std::string m_sBytes;
        // Version 1 stores neither kind nor position, so both must be 0; version 2 brings 1 and
        // 2.5.
        std::uint16_t m_nKind;
        double m_dPosition;
    } const aCases[] = {{1, RefBytes(kRefOverlayV1), 0, 0.0}, {2, RefBytes(kRefOverlayV2), 1, 2.5}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_nVersion);
        CRSGraphOverlayData overlay;
        std::istringstream is(c.m_sBytes);
        ASSERT_TRUE(overlay.Read(is));
        EXPECT_EQ(is.peek(), EOF);
        EXPECT_EQ(overlay.m_nKind, c.m_nKind);
        EXPECT_EQ(overlay.m_dPosition, c.m_dPosition);
        EXPECT_DOUBLE_EQ(overlay.GetCurve().Value(2.0), 1.0); // 4 - 1.5 x
        // The older forms hold no limits, so the line runs on without a lower bound.
        EXPECT_EQ(overlay.GetCurve().GetLowMode(), CNumPolyCurve::eNoBound);
        EXPECT_EQ(overlay.m_crColor, 0x00FF00u);
        EXPECT_EQ(overlay.m_nPenStyle, 2u);
        EXPECT_EQ(overlay.m_nYAxisId, 4u);
    }
}

TEST(GraphRecords, SurfacesOfVersionOneHaveNoDepthColumnAndKeepTheirCapacity)
{
    CRSGraphSurfaceData old;
    ASSERT_TRUE(ReadInto(old, kRefSurfaceV1));
    EXPECT_EQ(old.m_nXColumnId, 9);
    EXPECT_EQ(old.m_nZColumnId, 0);
    EXPECT_EQ(old.GetYCount(), 2);

    CRSGraphSurfaceData surface;
    // Five ids set the capacity to 5. Reading three changes the count but does not shrink the
    // capacity.
    surface.SetYColumnIds({1, 2, 3, 4, 5});
    ASSERT_TRUE(ReadInto(surface, kRefSurface3Ids));
    EXPECT_EQ(surface.GetCapacity(), 5u);
    EXPECT_EQ(surface.GetYCount(), 3);
    EXPECT_EQ(surface.GetYColumnIds()[2], 6);
    std::ostringstream os;
    surface.Write(os);
    // Equal bytes show that the count of 3 is written, not the capacity, so a file does not depend
    // on what the record held before.
    EXPECT_EQ(os.str(), RefBytes(kRefSurface3Ids));
}

TEST(GraphRecords, UnknownVersionsFailTheStreamAndKeepTheRecord)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint8_t m_nVersion;
        // Each function returns true if something is wrong: the read was accepted or, where a
        // field was set first, that field changed. One EXPECT_FALSE thus covers both. The lambdas
        // capture nothing, which lets them convert to this pointer type.
        bool (*m_pfnRead)(std::istream&);
    } const aCases[] = {
        {"axis", 4,
         [](std::istream& is)
         {
             CRSGraphAxisData axis(1, 5);
             return axis.Read(is) || axis.m_nId != 5;
         }},
        {"axis 0", 0, [](std::istream& is) { return CRSGraphAxisData().Read(is); }},
        {"curve", 7,
         [](std::istream& is)
         {
             CRSGraphCurveData curve;
             curve.m_sName = L"kept";
             return curve.Read(is) || curve.m_sName != CStr(L"kept");
         }},
        {"overlay", 4, [](std::istream& is) { return CRSGraphOverlayData().Read(is); }},
        {"surface", 3, [](std::istream& is) { return CRSGraphSurfaceData().Read(is); }},
        {"legend", 2, [](std::istream& is) { return SRSGraphLegendData().Read(is); }},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Zero bytes follow the version, so the stream is not at its end right after it, and a
        // reader that went on would find data to take.
        std::istringstream is(std::string(1, static_cast<char>(c.m_nVersion)) +
                              std::string(64, '\0'));
        EXPECT_FALSE(c.m_pfnRead(is));
        EXPECT_TRUE(is.fail());
    }
}

// A crafted file may nest linked curves without end: reading stops at the chain limit, and
// neither reading, writing nor destroying a long chain recurses.
TEST(GraphRecords, LongChainsAreReadAndDestroyedWithoutRecursion)
{
    // Returns n curves in all, the head and n - 1 linked ones.
    auto const chain = [](std::size_t n)
    {
        auto p = std::make_unique<CRSGraphCurveData>();
        for (std::size_t ui = 1; ui < n; ++ui)
            p->LinkCurve(std::make_unique<CRSGraphCurveData>());
        return p;
    };
    // Together with the chain one longer below, this pins the limit exactly: eMaxChain curves are
    // read and written back alike, one more is refused.
    std::string const sLimit = Stored(*chain(CRSGraphCurveData::eMaxChain));
    {
        CRSGraphCurveData back;
        std::istringstream is(sLimit);
        EXPECT_TRUE(back.Read(is));
        EXPECT_EQ(Stored(back), sLimit);
    }
    // Writing has no such limit, so the overlong bytes can be made with the ordinary Write.
    std::string const sDeep = Stored(*chain(CRSGraphCurveData::eMaxChain + 1));
    CRSGraphCurveData back;
    std::istringstream is(sDeep);
    EXPECT_FALSE(back.Read(is));
    EXPECT_TRUE(is.fail());
    // Far deeper than any stack holds nested destructors.
    chain(100000);
}

TEST(GraphRecords, StylesRunDownTheChainWhileTheOldValueIsShared)
{
    // These colours have red in the low byte and blue in the third, as Windows colour values do.
    constexpr std::uint32_t crBlue = 0x00FF0000;
    constexpr std::uint32_t crRed = 0x000000FF;
    constexpr std::uint32_t crGreen = 0x0000FF00;
    struct SCase
    {
        char const* m_pszName;
        std::uint32_t m_aBefore[3];
        bool m_aLocked[3];
        // A locked curve is passed over and the walk goes on, so the third still turns red. A
        // curve with another colour ends the walk, so in the second case the third stays blue
        // although it had the old value. In the last case the locked head keeps its blue but still
        // starts the change.
        std::uint32_t m_aAfter[3];
    } const aCases[] = {
        {"second locked", {crBlue, crBlue, crBlue}, {false, true, false}, {crRed, crBlue, crRed}},
        {"second differs", {crBlue, crGreen, crBlue}, {}, {crRed, crGreen, crBlue}},
        {"first locked", {crBlue, crBlue, crGreen}, {true, false, false}, {crBlue, crRed, crGreen}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CRSGraphCurveData first;
        CRSGraphCurveData* apCurves[3] = {&first};
        for (int i = 2; i >= 1; --i)
            first.LinkCurve(std::make_unique<CRSGraphCurveData>());
        // The chain owns these curves; the pointers are good while first lives.
        apCurves[1] = first.GetLinkedCurve();
        apCurves[2] = apCurves[1]->GetLinkedCurve();
        for (int i = 0; i < 3; ++i)
        {
            // The fields are set directly, because SetLineColor would already run down the chain
            // and spoil the starting colours.
            apCurves[i]->m_crLine = c.m_aBefore[i];
            apCurves[i]->m_bStyleLocked = c.m_aLocked[i];
        }
        first.SetLineColor(crRed);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(apCurves[i]->m_crLine, c.m_aAfter[i]) << i;
    }

    // Visibility is no style: it reaches every curve and overlay, locked or not.
    CRSGraphCurveData first;
    auto pSecond = std::make_unique<CRSGraphCurveData>();
    pSecond->m_bStyleLocked = true;
    pSecond->m_bShown = false;
    CRSGraphOverlayData* pOverlay = pSecond->SetOverlayLine(1, 0);
    // Both plain pointers are taken before the move, which empties pSecond but leaves the curve
    // and its overlay where they are.
    CRSGraphCurveData* p = pSecond.get();
    first.LinkCurve(std::move(pSecond));
    EXPECT_TRUE(p->m_bShown) << "a linked curve takes the chain's flag";
    first.Hide();
    EXPECT_FALSE(p->m_bShown);
    EXPECT_FALSE(pOverlay->m_bShown);
    first.Show();
    EXPECT_TRUE(pOverlay->m_bShown);
}

TEST(GraphRecords, EmptyCurvesAndSlots)
{
    CDataSetColumn none(1);
    CDataSetColumn four(2);
    AddNumbers(four, {1, 2, 3, 4});
    struct SCase
    {
        char const* m_pszName;
        CDataSetColumn* m_pX;
        CDataSetColumn* m_pLinkedX;
        bool m_bAlone;
        // A curve is empty only if it has an x column and that column holds no points; without an
        // x column it does not count as empty. For the chain, one linked curve with points is
        // enough: none linked with four is empty alone but not as a chain.
        bool m_bChain;
    } const aCases[] = {
        {"no x column", nullptr, nullptr, false, false},
        {"no points", &none, nullptr, true, true},
        {"no points, linked with four", &none, &four, true, false},
        {"no points, linked without", &none, &none, true, true},
        {"four points", &four, &none, false, false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CRSGraphCurveData curve;
        curve.SetColumn(0, c.m_pX, 1);
        if (c.m_pLinkedX)
        {
            auto pLinked = std::make_unique<CRSGraphCurveData>();
            pLinked->SetColumn(0, c.m_pLinkedX, 1);
            curve.LinkCurve(std::move(pLinked));
        }
        EXPECT_EQ(curve.IsEmpty(false), c.m_bAlone);
        EXPECT_EQ(curve.IsEmpty(true), c.m_bChain);
    }
    CRSGraphCurveData curve;
    // Slots run from 0 to 4. An index outside returns 0 and must leave every slot unused, which
    // the loop checks before slot 4, the last valid one, is set.
    EXPECT_EQ(curve.SetColumn(5, &four, 1), 0);
    EXPECT_EQ(curve.SetColumn(-1, &four, 1), 0);
    for (int i = 0; i < CRSGraphCurveData::eSlotCount; ++i)
        EXPECT_FALSE(curve.GetSlot(i).m_bInUse);
    EXPECT_EQ(curve.SetColumn(4, &four, 1), 1);
    // The id kept is the column's own, 2, and not the 1 passed as the third argument.
    EXPECT_EQ(curve.GetSlot(4).m_nColumnId, 2);
}
