// The report tables of the analysis conditions, the cup and the sample information: which
// rows each shows for which values, labels shown and hidden, and the geometry rows that only
// documents with the foam option have.
#include "analcond4170.h"
#include "optionkeys.h"
#include "partfiletest.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "sampleinfo4170.h"
#include "units.h"

#include <gtest/gtest.h>

namespace
{
using NKyn::CAnalysisCond4170;
using NKyn::CSampleGeometry;
using NKyn::CSampleInfo4170;

using TRows = std::vector<std::pair<std::wstring, std::wstring>>;

// Flattens a two-column report table into label and value pairs. A null item, an item that is not
// a table and a table of another width all give an empty list, so a test that expects a row fails
// on its own comparison instead of on a bad pointer.
TRows Rows(CReportDataItemBase* pItem)
{
    TRows rows;
    auto* pTable = dynamic_cast<CReportTableData*>(pItem);
    if (!pTable || pTable->GetColumnCount() != 2)
        return rows;
    STableColumnInfo* pLabels = pTable->GetColumn(0);
    STableColumnInfo* pValues = pTable->GetColumn(1);
    // The label column sets the number of rows and the same index reads both columns, so the value
    // column must have at least as many entries as the label column.
    for (std::size_t i = 0; i < pLabels->GetEntryCount(); ++i)
        rows.emplace_back(pLabels->GetCellText(i).Text(), pValues->GetCellText(i).Text());
    return rows;
}

// Expected texts are looked up by id in the same way as a label built from an id, so the tests
// don't depend on the wording of the string table.
std::wstring Text(unsigned int uiId)
{
    return CStr(uiId).Text();
}

// The labels of the rows, as text ids where they are one.
bool HasLabel(TRows const& rows, unsigned int uiId)
{
    // The comparison is between resolved texts, not ids. Two ids with the same text would count as
    // the same row here.
    for (auto const& row : rows)
        if (row.first == Text(uiId))
            return true;
    return false;
}

// The first row with the label wins. A missing row gives the marker "(none)", so it can't be
// mistaken for a row whose value is empty, and the failure output shows which of the two happened.
std::wstring ValueOf(TRows const& rows, unsigned int uiId)
{
    for (auto const& row : rows)
        if (row.first == Text(uiId))
            return row.second;
    return L"(none)";
}

class ReportTables : public CPartFileTest
{
protected:
    // The registered and selected options live outside the fixture. Without this reset, a test
    // that calls UseFoamOption would hand the foam option on to the tests that run after it.
    ~ReportTables() override { ResetSubsetOptions(); }

    // Documents made after this have the foam option.
    static void UseFoamOption()
    {
        // The set is registered under a name first and then selected by that same name, and both
        // steps have to come before the document that should have the option is made.
        auto pSet = std::make_shared<CSubsetOptions>();
        pSet->m_Options[g_lInstrumentDocumentOption] = 1;
        RegisterSubsetOptions(CStr(L"Foam"), pSet);
        SelectSubsetOptions(CStr(L"Foam"));
    }

    CReportModel m_Model;
    // Members are initialised in the order they are declared, so m_Model has to stay above this
    // line, which already calls into it.
    CReportTypeData* m_pType = m_Model.AddReportType(CStr(L"test"));
};
} // namespace

TEST_F(ReportTables, ConditionsShowTimeOrRateByTheEquilibrationMode)
{
    // Every quantity with its unit, in the units the user chose (here the defaults).
    UnitDefaultsSetup();
    CAnalysisCond4170 part(nullptr, CFileSpec(), 0);
    auto& d = part.GetData();
    d.m_uEquilMode = NKyn::eEquilByTime;
    // The table is built anew from the part's current data on each call, so the test can change
    // one field and ask the same part again.
    TRows rows = Rows(part.AddReportParameters(m_Model, m_pType, nullptr, nullptr));
    EXPECT_TRUE(HasLabel(rows, 23128));
    EXPECT_FALSE(HasLabel(rows, 23127));
    // A literal on purpose: it pins the default time together with its unit, where a value
    // formatted by the same code would agree with any default.
    EXPECT_EQ(ValueOf(rows, 23128), L"10 s");

    d.m_uEquilMode = NKyn::eEquilByRate;
    rows = Rows(part.AddReportParameters(m_Model, m_pType, nullptr, nullptr));
    EXPECT_FALSE(HasLabel(rows, 23128));
    // Here the expected text comes from the value's own formatting, so the row is tied to the
    // field and not to a particular default.
    EXPECT_EQ(ValueOf(rows, 23127), d.m_EquilRate.GetTextWithUnit(0).Text());
    EXPECT_EQ(ValueOf(rows, 23180), d.m_PurgeFillPressure.GetTextWithUnit(0).Text());
    EXPECT_EQ(ValueOf(rows, 23182), L"19.500 psig");
    EXPECT_EQ(ValueOf(rows, 23185), Text(1481));
    // Row 23186 depends on m_uUseRunPrecision, which this part leaves at its default. The next
    // test sets it and finds the row.
    EXPECT_FALSE(HasLabel(rows, 23186));
}

TEST_F(ReportTables, ConditionsShowTracesOrFoamValuesByTheAnalysisType)
{
    CAnalysisCond4170 part(nullptr, CFileSpec(), 0);
    auto& d = part.GetData();
    d.m_uUseRunPrecision = 1;
    d.m_uCollectP1Traces = 1;
    d.m_P1TraceCycles = UKynEquilDataCycles(3);
    TRows rows = Rows(part.AddReportParameters(m_Model, m_pType, nullptr, nullptr));
    EXPECT_EQ(ValueOf(rows, 23186), d.m_RunPrecision.FormatUnpadded().Text() + L"%");
    EXPECT_EQ(ValueOf(rows, 23195), Text(23196));
    // The trace row puts the cycle count into a format text: with 3 cycles, text 23190 is filled
    // with 3.
    EXPECT_EQ(ValueOf(rows, 23189), CStr(FormatFromStringId(23190) % 3).Text());
    EXPECT_EQ(ValueOf(rows, 23188), Text(1481));
    EXPECT_FALSE(HasLabel(rows, 23207));

    // A case names rows that must appear and rows that must not. A row in neither list is not
    // checked for that type.
    struct SCase
    {
        NKyn::EAnalType m_eType;
        std::vector<unsigned int> m_Shown;
        std::vector<unsigned int> m_Absent;
        std::wstring m_sTypeText;
    };
    SCase const aCases[] = {
        {NKyn::eAnalFoam4, {23202, 23203, 23204, 23207}, {23205, 23187}, Text(23200)},
        {NKyn::eAnalFoam5, {23205, 23206, 23207}, {23202, 23187}, Text(23201)},
        {NKyn::eAnalFoam1, {23207}, {23202, 23205, 23187, 23189}, Text(23197)},
        // A type this program does not know shows the placeholder, not a neighbour's text.
        {static_cast<NKyn::EAnalType>(9), {23207}, {23202, 23205}, Text(3433)},
    };
    // The precision and trace settings from above stay on throughout the loop. Row 23189 is
    // therefore missing for eAnalFoam1 because of the analysis type, not because the traces were
    // switched off.
    for (SCase const& c : aCases)
    {
        d.m_uAnalysisType = c.m_eType;
        rows = Rows(part.AddReportParameters(m_Model, m_pType, nullptr, nullptr));
        EXPECT_EQ(ValueOf(rows, 23195), c.m_sTypeText) << c.m_eType;
        for (unsigned int uiId : c.m_Shown)
            EXPECT_TRUE(HasLabel(rows, uiId)) << c.m_eType << " " << uiId;
        for (unsigned int uiId : c.m_Absent)
            EXPECT_FALSE(HasLabel(rows, uiId)) << c.m_eType << " " << uiId;
    }
}

TEST_F(ReportTables, NothingWithoutAReportType)
{
    CAnalysisCond4170 part(nullptr, CFileSpec(), 0);
    // A real previous item is passed so that the result can be told from null: with no report type
    // the caller gets back the item it gave and can go on chaining from there.
    CReportDataItemBase* pPrevious = m_pType->AddTableItem();
    EXPECT_EQ(part.AddReportParameters(m_Model, nullptr, nullptr, pPrevious), pPrevious);
}

TEST_F(ReportTables, TheCupShowsItsStoredMassWhateverFlag27Says)
{
    // With the key cleared, the three rows below show that the table does not depend on it.
    ClearOptionKey(eOptionCupProperties);
    CCupProperties cup(nullptr, CFileSpec(), 0);
    cup.SetTitle(CStr(L"Steel"));
    cup.SetMass(DKynSampleMass(5.4));
    TRows const rows = Rows(cup.AddReportParameters(m_Model, m_pType, nullptr, nullptr));
    // This stops the test before the indexed reads below if the table is shorter.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::make_pair(Text(23901), std::wstring(L"Steel")));
    EXPECT_EQ(rows[1].second, DKynSampleMass(5.4).GetTextWithUnit(0).Text());
    // The test sets no density, so 2.7 is the value a new cup starts with.
    EXPECT_EQ(rows[2].second, DKynDensity(2.7).GetTextWithUnit(0).Text());
}

TEST_F(ReportTables, SampleInformationUserParametersAndLabels)
{
    auto host = Create<CCupProperties>(CCupProperties::eType, L"host.smp");
    ASSERT_NE(host, nullptr);
    CSampleInfo4170 info(host.get());
    info.m_sInfoValue1 = CStr(L"S-1");
    // One name already ends in a colon, one does not, and the third belongs to the parameter that
    // is hidden below. The values become 1.25, 2.5 and 3.75.
    wchar_t const* apszNames[] = {L"Ash:", L"Moisture", L"Secret"};
    for (unsigned int i = 0; i < 3; ++i)
    {
        info.m_UserParameters.GetParameter(i).SetName(CStr(apszNames[i]));
        info.m_UserParameters.GetParameter(i).SetValue(1.25 * (i + 1));
        info.m_UserParameters.GetParameter(i).SetHiddenFlag(i == 2 ? 1 : 0);
    }
    TRows rows = Rows(info.AddInfoTable(m_Model, m_pType, true, nullptr));
    // User parameter names are free text without an id, so HasLabel can't look for them.
    auto const has = [&rows](std::wstring const& sLabel)
    {
        for (auto const& row : rows)
            if (row.first == sLabel)
                return true;
        return false;
    };
    EXPECT_TRUE(has(L"Ash:"));
    // The table adds a colon where the name lacks one: "Moisture" becomes "Moisture:", while
    // "Ash:" stays as it is.
    EXPECT_FALSE(has(L"Ash::"));
    EXPECT_TRUE(has(L"Moisture:"));
    EXPECT_FALSE(has(L"Secret:"));
    EXPECT_TRUE(has(info.GetInfoFieldLabel(1).Text()));
    EXPECT_TRUE(HasLabel(rows, 23152));
    // Without the foam option the table ends with the four densities.
    EXPECT_EQ(rows.back().first, Text(23155));
    EXPECT_FALSE(HasLabel(rows, 23156));

    rows = Rows(info.AddInfoTable(m_Model, m_pType, false, nullptr));
    // Only the shown identification fields, the mass and the status flag as a number.
    std::size_t uiShown = 0;
    // The count follows the document's own answer for fields 1 to 4. If all four are shown, six
    // rows are expected, with the mass at index 4 and the status flag at index 5.
    for (int n = 1; n <= 4; ++n)
        uiShown += info.IsInfoFieldHidden(n) ? 0 : 1;
    ASSERT_EQ(rows.size(), uiShown + 2);
    EXPECT_EQ(rows[0].second, L"S-1");
    EXPECT_EQ(rows[uiShown].second, info.GetMass().GetTextWithUnit(0).Text());
    EXPECT_EQ(rows[uiShown + 1].second, L"0");
    info.m_fHideInfo2 = 1;
    EXPECT_EQ(Rows(info.AddInfoTable(m_Model, m_pType, false, nullptr)).size(),
              info.IsInfoFieldHidden(2) ? uiShown + 1 : uiShown + 2);
}

TEST_F(ReportTables, GeometryRowsOnlyWithTheFoamOption)
{
    // This has to precede Create, because the host takes its options when it is made.
    UseFoamOption();
    auto host = Create<CCupProperties>(CCupProperties::eType, L"foam.smp");
    ASSERT_NE(host, nullptr);
    CSampleInfo4170 info(host.get());
    CSampleGeometry& g = info.m_Geometry;
    g.m_Pieces = UKynNumberOfPieces(7);

    // With an entered volume the table shows the volume itself in row 23160 and leaves out the
    // shape in row 23162. The loop below checks the opposite case.
    g.m_eComputeVolume = CSampleGeometry::eEntered;
    TRows rows = Rows(info.AddInfoTable(m_Model, m_pType, true, nullptr));
    EXPECT_EQ(ValueOf(rows, 23157), Text(23158));
    EXPECT_EQ(ValueOf(rows, 23160), g.m_Volume.GetTextWithUnit(0).Text());
    EXPECT_TRUE(HasLabel(rows, 23161));
    EXPECT_FALSE(HasLabel(rows, 23162));
    EXPECT_EQ(rows.back().first, Text(23178));

    struct SCase
    {
        CSampleGeometry::EShape m_eShape;
        unsigned int m_uiShapeText;
        std::vector<unsigned int> m_Rows;
    };
    // The last case is a value outside the enumeration: it gets the same shape text as a block but
    // none of the three dimension rows looked for below.
    SCase const aCases[] = {
        {CSampleGeometry::eCube, 23163, {23166, 23167}},
        {CSampleGeometry::eCylinder, 23164, {23168, 23169, 23167}},
        {CSampleGeometry::eBlock, 23165, {23170, 23173, 23171, 23174, 23172, 23175}},
        {static_cast<CSampleGeometry::EShape>(5), 23165, {}},
    };
    g.m_eComputeVolume = CSampleGeometry::eFromShape;
    for (SCase const& c : aCases)
    {
        g.m_eShape = c.m_eShape;
        rows = Rows(info.AddInfoTable(m_Model, m_pType, true, nullptr));
        EXPECT_EQ(ValueOf(rows, 23157), Text(23159));
        EXPECT_EQ(ValueOf(rows, 23162), Text(c.m_uiShapeText)) << c.m_eShape;
        EXPECT_FALSE(HasLabel(rows, 23160));
        // These are the first dimension rows of cube, cylinder and block. One of them appears for
        // a known shape and none for the unknown one, so dimensions of a shape tried earlier can't
        // linger in the table.
        for (unsigned int uiId : {23166u, 23168u, 23170u})
            EXPECT_EQ(HasLabel(rows, uiId),
                      std::find(c.m_Rows.begin(), c.m_Rows.end(), uiId) != c.m_Rows.end())
                << c.m_eShape << " " << uiId;
        // The number of pieces is never reported.
        for (auto const& row : rows)
            EXPECT_NE(row.first, Text(23947));
    }
    // Changing how the piece is measured swaps one label for another: 23177 is shown in place of
    // 23176.
    g.m_eMeasureBy = CSampleGeometry::eMeasureLength1;
    rows = Rows(info.AddInfoTable(m_Model, m_pType, true, nullptr));
    EXPECT_TRUE(HasLabel(rows, 23177));
    EXPECT_FALSE(HasLabel(rows, 23176));
}
