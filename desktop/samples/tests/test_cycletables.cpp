// The report tables of the collected data: which tables a run gives, the cycle table's
// times, pressures and volumes (against tests/fixtures/collecteddata4170_ref.py), damaged
// arrays, labels off, and the trace tables of new and old parts.
#include "calcdensora.h"
#include "collecteddata4170.h"
#include "cycletables.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "samplebase.h"
#include "seqsegment.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"
#include "tracesegment.h"
#include "units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

#include "collecteddata4170_ref.inc"

namespace
{
using NKyn::CCollectedData4170;

// Title, headings and rows of one table.
struct STable
{
    std::wstring m_sTitle;
    std::vector<std::wstring> m_Headings;
    std::vector<std::vector<std::wstring>> m_Rows;
};

// A sample document holding only the collected data.
class CDataSample : public CSampleBase
{
public:
    CDataSample(CFileManager* pHub, CFileSpec const& path) : CSampleBase(pHub, path, 4)
    {
        // m_pData is created only after the load, so GetCollectedData() returns null while the
        // base class loads, and the collected data start out empty whatever the file holds.
        ConnectAndLoad();
        m_pData = std::make_unique<CCollectedData4170>(this);
    }
    std::int16_t GetSubsetId() override { return 1401; }
    CSampleInformationBase* GetSampleInformation() override { return nullptr; }
    CSampleInformationBase const* GetSampleInformation() const override { return nullptr; }
    CollectedDataBase* GetCollectedData() override { return m_pData.get(); }
    CollectedDataBase const* GetCollectedData() const override { return m_pData.get(); }
    std::int16_t SaveCollectedData(CSubsetFile* pFile) override
    {
        return m_pData->WriteSegment(pFile);
    }
    void BuildNewSampleId(NewSampleIDControl&, CFileSpec const&, CFileSpec const&) override {}
    // Owned here but built with this sample as its parent, so it must not outlive the sample; as a
    // member it is destroyed before the base class.
    std::unique_ptr<CCollectedData4170> m_pData;
};

// The export functions append items to m_pType, and Tables() turns them back into plain strings
// that the tests can compare. The tests thus see the finished cell text, not the numbers behind
// it.
class CycleTables : public ::testing::Test
{
protected:
    // The export reader is set globally and not per fixture, so it is removed here before another
    // test runs.
    ~CycleTables() override { NKyn::SetCollDataExportReader(nullptr); }

    // Rebuilds the tables from their columns. Report items of other kinds are skipped, so the
    // indices count tables only.
    std::vector<STable> Tables()
    {
        std::vector<STable> tables;
        for (auto& entry : m_pType->GetItems())
        {
            auto* pTable = dynamic_cast<CReportTableData*>(entry.m_pItem.get());
            if (!pTable)
                continue;
            STable t;
            t.m_sTitle = pTable->GetTitle().Text();
            std::size_t uiRows = 0;
            for (std::size_t ui = 0; ui < pTable->GetColumnCount(); ++ui)
            {
                STableColumnInfo* pColumn = pTable->GetColumn(static_cast<int>(ui));
                t.m_Headings.push_back(pColumn->m_sHeading.Text());
                // The longest column decides the number of rows.
                uiRows = std::max(uiRows, pColumn->GetEntryCount());
            }
            for (std::size_t uiRow = 0; uiRow < uiRows; ++uiRow)
            {
                std::vector<std::wstring> row;
                for (std::size_t ui = 0; ui < pTable->GetColumnCount(); ++ui)
                {
                    STableColumnInfo* pColumn = pTable->GetColumn(static_cast<int>(ui));
                    // A column that ends early is filled with "-", which keeps unequal columns
                    // visible in a comparison and avoids reading past their end.
                    row.push_back(uiRow < pColumn->GetEntryCount()
                                      ? pColumn->GetCellText(uiRow).Text()
                                      : std::wstring(L"-"));
                }
                t.m_Rows.push_back(row);
            }
            tables.push_back(t);
        }
        return tables;
    }

    static void Load(CCollectedData4170& data, SBytes const& b)
    {
        // Built from pointer and size, because the stored form is binary and may contain zero
        // bytes.
        std::istringstream is(std::string(b.m_pBytes, b.m_uiSize));
        // A failed ASSERT leaves only this function and not the calling test, and it needs the
        // function to return void.
        ASSERT_NE(data.Read(is), 0);
    }

    // Widens character by character, which is enough for the ASCII numbers of the reference
    // tables.
    static std::wstring Wide(char const* psz) { return std::wstring(psz, psz + std::strlen(psz)); }

    CReportModel m_Model;
    // Must stay declared after m_Model, since the initialiser calls into it. The pointer is not
    // owned here.
    CReportTypeData* m_pType = m_Model.AddReportType(CStr(L"test"));
};
} // namespace

TEST_F(CycleTables, ARepeatRunGivesTheCalibrationAndTwoCycleTables)
{
    CCollectedData4170 data(nullptr);
    Load(data, s_V6Run);
    CReportDataItemBase* pLast = NKyn::ExportCycleTables(data, m_pType, m_Model, true, nullptr);
    std::vector<STable> const tables = Tables();
    ASSERT_EQ(tables.size(), 3u);
    // The last item written is returned, so that a caller can pass it on as the previous item of
    // the next export.
    EXPECT_EQ(pLast, m_pType->GetItems().back().m_pItem.get());

    TFormatter<double> const& cell = g_fmtKynCellVolume;
    ASSERT_EQ(tables[0].m_Rows.size(), 3u);
    EXPECT_EQ(tables[0].m_Rows[0][1], L"Set A");
    EXPECT_EQ(tables[0].m_Rows[1][0], CStr(23238u).Text());
    // The cell volume is shown in the user's unit with the unit's label behind it.
    EXPECT_EQ(tables[0].m_Rows[1][1], CStr(MakeFormat(L"%f %s") % cell.ToDisplayUnit(s_adCells[1]) %
                                           cell.GetUnitLabel().Text())
                                          .Text());

    EXPECT_EQ(tables[1].m_sTitle, CStr(23226u).Text());
    EXPECT_EQ(tables[2].m_sTitle, CStr(23227u).Text());
    ASSERT_EQ(tables[1].m_Headings.size(), 5u);
    EXPECT_EQ(tables[1].m_Headings[0], CStr(23230u).Text());
    // The heading text from the resources has a place for the unit, filled in before the
    // comparison.
    EXPECT_EQ(tables[1].m_Headings[3],
              CStr(MakeFormat(CStr(23233u)) % g_fmtKynVolume.GetUnitLabel().Text()).Text());
    // Times as minutes past 59; the excluded second cycle is listed; P1 = P2 gives 0.
    std::wstring const asTimes[] = {L"0:59", L"2:05", L"62:05"};
    // Minutes are not folded into hours: 59 s reads 0:59, 125 s reads 2:05 and 3725 s reads 62:05.
    ASSERT_EQ(tables[1].m_Rows.size(), 3u);
    for (std::size_t ui = 0; ui < 3; ++ui)
    {
        EXPECT_EQ(tables[1].m_Rows[ui][0], asTimes[ui]);
        EXPECT_EQ(tables[1].m_Rows[ui][2], Wide(s_apszRunP2[ui]));
        EXPECT_EQ(tables[1].m_Rows[ui][3], Wide(s_apszRunVolumes[ui]));
    }
    // The repeat part of the run has a table of its own with two cycles, so its rows start again
    // at the beginning.
    ASSERT_EQ(tables[2].m_Rows.size(), 2u);
    for (std::size_t ui = 0; ui < 2; ++ui)
        EXPECT_EQ(tables[2].m_Rows[ui][3], Wide(s_apszRepeatVolumes[ui]));
}

namespace
{
// Grouping by threes with a decimal comma, as a program's global locale may have it.
class CGroupingPunct : public std::numpunct<wchar_t>
{
protected:
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    // A group size is given as a character value, not as a digit: "\3" means three. With the
    // separator above, 1234567 would be grouped as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

// Writes the same awkward numbers in three passes and compares every cell with the text the
// general formatter gives for the same value. The table may get its text in any way it likes, as
// long as the result is the same to the character.
TEST_F(CycleTables, CellsReadAsTheirFormatsWriteThemUnderEitherLocale)
{
    float const fNan = std::numeric_limits<float>::quiet_NaN();
    float const fInf = std::numeric_limits<float>::infinity();
    // Halfway and rounding edges of six decimals, signs, zeros, extremes and non-numbers.
    float const afValues[] = {
        0.0f,  -0.0f,   0.0000005f, 0.0000015f, -0.0000005f, 0.4999995f, 1.9999995f,
        2.5f,  -2.5f,   1e-7f,      -1e-7f,     999.9999f,   1234567.0f, -98765.43f,
        1e30f, 3.4e38f, 1e-45f,     fInf,       -fInf,       fNan,       -fNan};
    // Edges of the minute split: 59 gives 0:59, 60 gives 1:00, 3599 gives 59:59, and the largest
    // 32-bit value gives 71582788:15.
    std::uint32_t const aulSeconds[] = {0, 59, 60, 61, 3599, 3600000, 4294967295u};
    std::uint32_t const ulCount = std::size(afValues);
    CNumVector<std::uint32_t> elapsed(ulCount);
    CNumVector<float> p1(ulCount);
    CNumVector<float> p2(ulCount);
    CNumVector<float> temperature(ulCount);
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    {
        // Seven times over 21 rows, so each time is used three times.
        elapsed[ul] = aulSeconds[ul % std::size(aulSeconds)];
        p1[ul] = afValues[ul];
        // The second pressure is the same list shifted by three and wrapped round, the temperature
        // the list read backwards. Row 0 thus pairs 0.0 with 0.0000015, and row 18 pairs minus
        // infinity with 0.0.
        p2[ul] = afValues[(ul + 3) % ulCount];
        temperature[ul] = afValues[ulCount - 1 - ul];
    }
    CCollectedData4170 data(nullptr);
    data.PutAnalysisCycle(19.5f, 8.25f, 22.0f, 59, 0, 0);
    CCalcDensoraCore const calculator = data.MakeVolumeCalculator();
    // Returns the previous global locale, kept so that it can be put back at the end.
    std::locale const old = std::locale::global(std::locale::classic());
    // A pressure unit other than the stored one: the table converts as the formatter does.
    std::int16_t const nStoredUnit = GaugePressure.GetUnit();
    std::int16_t const nKilopascals = 21;
    // The first two passes differ in the locale only, the third in the pressure unit only. The
    // locale takes over the facet made with new and deletes it.
    std::pair<std::locale, std::int16_t> const aPasses[] = {
        {std::locale::classic(), nStoredUnit},
        {std::locale(std::locale::classic(), new CGroupingPunct), nStoredUnit},
        {std::locale::classic(), nKilopascals}};
    for (auto const& [locale, nPressureUnit] : aPasses)
    {
        // Set before the table is written, because streams take the global locale at the time they
        // are created.
        std::locale::global(locale);
        GaugePressure.SelectUnit(nPressureUnit);
        // Each pass starts with an empty report, so that exactly one table is found below.
        m_pType->GetItems().clear();
        NKyn::WriteCycleTable(calculator, m_pType, m_Model, true, nullptr, 23228, elapsed, p1, p2,
                              temperature);
        std::vector<STable> const tables = Tables();
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_EQ(tables[0].m_Rows.size(), ulCount);
        // Evaluated under the locale of the current pass, so the expected text changes with it
        // just as the cells must.
        auto fixed = [](double d) { return CStr(MakeFormat(L"%f") % d).Text(); };
        for (std::uint32_t ul = 0; ul < ulCount; ++ul)
        {
            std::vector<std::wstring> const& row = tables[0].m_Rows[ul];
            SCOPED_TRACE(testing::Message() << "row " << ul << " " << fixed(p1[ul]));
            EXPECT_EQ(
                row[0],
                CStr(MakeFormat(L"%u:%02u") % (elapsed[ul] / 60) % (elapsed[ul] % 60)).Text());
            EXPECT_EQ(row[1], fixed(g_fmtKynFillPressure.ToDisplayUnit(p1[ul])));
            EXPECT_EQ(row[2], fixed(g_fmtKynFillPressure.ToDisplayUnit(p2[ul])));
            // The volume is worked out by the same calculator from the stored pressures and
            // converted afterwards. Infinite and non-number results have to come out as the
            // formatter writes them too.
            EXPECT_EQ(row[3],
                      fixed(g_fmtKynVolume.ToDisplayUnit(calculator.Volume(p1[ul], p2[ul]))));
            EXPECT_EQ(row[4], fixed(g_fmtKynTemperature.ToDisplayUnit(temperature[ul])));
        }
    }
    // Unit and locale are global, so both go back to their earlier values for the tests that
    // follow.
    GaugePressure.SelectUnit(nStoredUnit);
    std::locale::global(old);
}

TEST_F(CycleTables, TheReversedFormulaGivesItsOwnVolumes)
{
    CCollectedData4170 data(nullptr);
    Load(data, s_V6Run);
    // The same run as in the repeat test with only the formula changed, so any difference in the
    // volumes comes from the formula.
    data.SetReversedFormula(1);
    NKyn::ExportCycleTables(data, m_pType, m_Model, true, nullptr);
    std::vector<STable> const tables = Tables();
    ASSERT_EQ(tables.size(), 3u);
    ASSERT_EQ(tables[1].m_Rows.size(), 3u);
    for (std::size_t ui = 0; ui < 3; ++ui)
        EXPECT_EQ(tables[1].m_Rows[ui][3], Wide(s_apszRunVolumesReversed[ui]));
}

TEST_F(CycleTables, AnotherAnalysisTypeGivesOneTableAndUnequalArraysNone)
{
    CCollectedData4170 data(nullptr);
    // One cycle put in directly, without the repeat analysis of the loaded run: the calibration
    // table is followed by a single cycle table with a title of its own.
    data.PutAnalysisCycle(19.5f, 8.25f, 22.0f, 59, 0, 0);
    NKyn::ExportCycleTables(data, m_pType, m_Model, true, nullptr);
    std::vector<STable> tables = Tables();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1].m_sTitle, CStr(23228u).Text());

    CNumVector<std::uint32_t> elapsed(2);
    CNumVector<float> p(2);
    CNumVector<float> shorter(1);
    for (std::uint32_t ul = 0; ul < 2; ++ul)
    {
        elapsed[ul] = ul;
        p[ul] = 1.0f;
    }
    shorter[0] = 1.0f;
    // Passed as the previous item below. Getting this same pointer back is how the caller sees
    // that no table was added.
    CReportDataItemBase* pPrevious = m_pType->GetItems().back().m_pItem.get();
    CCalcDensoraCore const calculator = data.MakeVolumeCalculator();
    // Two times and first pressures against one second pressure: nothing is written, not even the
    // one row that would be complete.
    EXPECT_EQ(NKyn::WriteCycleTable(calculator, m_pType, m_Model, true, pPrevious, 23228, elapsed,
                                    p, shorter, p),
              pPrevious);
    // The same rule for the temperature array, when both pressure arrays have the full length.
    EXPECT_EQ(NKyn::WriteCycleTable(calculator, m_pType, m_Model, true, pPrevious, 23228, elapsed,
                                    p, p, shorter),
              pPrevious);
    // Still the two tables of the export above, so neither refused call left a partial table
    // behind.
    EXPECT_EQ(Tables().size(), 2u);
}

TEST_F(CycleTables, LabelsOffGiveOneRowOfTwoNumbersAndBlankHeadings)
{
    CCollectedData4170 data(nullptr);
    Load(data, s_V6Run);
    NKyn::ExportCycleTables(data, m_pType, m_Model, false, nullptr);
    std::vector<STable> const tables = Tables();
    ASSERT_EQ(tables.size(), 3u);
    // With labels the calibration table has three rows of label and value; without them the two
    // volumes stand side by side in one row, with no unit.
    ASSERT_EQ(tables[0].m_Rows.size(), 1u);
    ASSERT_EQ(tables[0].m_Rows[0].size(), 2u);
    EXPECT_EQ(tables[0].m_Rows[0][0],
              CStr(MakeFormat(L"%f") % g_fmtKynCellVolume.ToDisplayUnit(s_adCells[1])).Text());
    for (STable const& t : tables)
    {
        // A single blank and not an empty string: titles and headings are still there, but show
        // nothing.
        EXPECT_EQ(t.m_sTitle, L" ");
        for (std::wstring const& s : t.m_Headings)
            EXPECT_EQ(s, L" ");
    }
}

TEST_F(CycleTables, ASampleGivesTablesOnlyWhenAnalysedWithCyclesAndTheOptionsAsk)
{
    // Switches on all three instrument options and reports success, so that only status and data
    // decide in the first half of the test.
    NKyn::SetCollDataExportReader(
        [](CExportOptions*, NKyn::SCollDataExportFlags& flags)
        {
            flags.m_afInstrument[0] = flags.m_afInstrument[1] = flags.m_afInstrument[2] = true;
            return true;
        });
    CTempDir dir;
    CFileManager manager{CStr(L"4175"), true};
    CDataSample sample(&manager, CFileSpec(CStr(dir.Folder() + L"s.SMP")));
    CCollectedData4170& data = *sample.m_pData;
    data.PutAnalysisCycle(19.5f, 8.25f, 22.0f, 59, 0, 0);
    // A trace of kind 2 only, with three readings; its kind 1 counterpart is left out on purpose
    // for the table count below.
    data.AddEquilibrationTrace(0, 59, 2, CNumVector<float>(3));
    sample.SetStatus(CSampleBase::eStatusNotAnalysed);
    // Cycles and options are both present here, so the status alone holds the tables back.
    EXPECT_EQ(data.AddReportParameters(m_Model, m_pType, nullptr, nullptr), nullptr);
    sample.SetStatus(CSampleBase::eStatusAnalysed);
    CReportDataItemBase* pLast = data.AddReportParameters(m_Model, m_pType, nullptr, nullptr);
    // Calibration, cycles, and the P2 trace's two tables; no P1 trace is stored.
    EXPECT_EQ(Tables().size(), 4u);
    EXPECT_EQ(pLast, m_pType->GetItems().back().m_pItem.get());

    m_pType->GetItems().clear();
    // Now the status is right and the options are on, but without cycles there is nothing to
    // report.
    data.Clear();
    EXPECT_EQ(data.AddReportParameters(m_Model, m_pType, nullptr, nullptr), nullptr);
    // Without the instrument's export options nothing is written.
    data.PutAnalysisCycle(19.5f, 8.25f, 22.0f, 59, 0, 0);
    // The cycle was put back first, so the absent reader is the only reason left for writing
    // nothing.
    NKyn::SetCollDataExportReader(nullptr);
    EXPECT_EQ(data.AddReportParameters(m_Model, m_pType, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Tables().empty());
}

TEST_F(CycleTables, NoTablesWithoutASampleParentOrWithoutTheExportOptions)
{
    NKyn::SetCollDataExportReader(
        [](CExportOptions*, NKyn::SCollDataExportFlags& flags)
        {
            flags.m_afInstrument[0] = flags.m_afInstrument[1] = flags.m_afInstrument[2] = true;
            return true;
        });
    // Data without a parent. The options are on and the loaded run has cycles, so the missing
    // sample is what stops the export.
    CCollectedData4170 data(nullptr);
    Load(data, s_V6Run);
    EXPECT_EQ(data.AddReportParameters(m_Model, m_pType, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Tables().empty());
}

TEST_F(CycleTables, TraceTablesOfNewAndOldParts)
{
    CTempDir dir;
    CFileManager manager{CStr(L"4175"), true};
    // A plain document is enough as the parent here, because the trace export is called directly
    // and not by way of AddReportParameters().
    CTextDocument doc(1401, &manager, CFileSpec(CStr(dir.Folder() + L"t.SMP")), 4);
    doc.ConnectAndLoad();
    CCollectedData4170 data(&doc);
    CNumVector<float> readings(2);
    readings[0] = 1.5f;
    readings[1] = 2.25f;
    // Arguments are the cycle index counted from 0, the elapsed seconds, the kind (1 for P1, 2 for
    // P2) and the readings. The report shows index 0 as cycle 1.
    data.AddEquilibrationTrace(0, 59, 1, readings);
    data.AddEquilibrationTrace(0, 59, 2, readings);
    data.AddEquilibrationTrace(1, 3725, 1, readings);

    NKyn::ExportEquilibrationTraces(data, 1, m_pType, m_Model, true, nullptr);
    std::vector<STable> tables = Tables();
    // Kind 1 has two traces and each gives two tables, so the second trace starts at index 2.
    ASSERT_EQ(tables.size(), 4u); // per trace: its labels and its readings
    EXPECT_EQ(tables[0].m_sTitle, CStr(MakeFormat(CStr(23820u)) % CStr(23087u).Text()).Text());
    ASSERT_EQ(tables[2].m_Rows.size(), 3u);
    EXPECT_EQ(tables[2].m_Rows[1][1], L"2"); // cycle number
    EXPECT_EQ(tables[2].m_Rows[2][1], L"62:05");
    ASSERT_EQ(tables[3].m_Rows.size(), 2u);
    // Readings are converted from the stored to the display unit before they are written with six
    // decimals.
    EXPECT_EQ(tables[3].m_Rows[1][0],
              CStr(MakeFormat(L"%.6f") % g_fmtKynFillPressure.ToDisplayUnit(2.25)).Text());
    // Kinds other than 1 and 2 write nothing.
    EXPECT_EQ(NKyn::ExportEquilibrationTraces(data, 3, m_pType, m_Model, true, nullptr), nullptr);

    // Labels off: two rows of the count and of the cycle with its time.
    m_pType->GetItems().clear();
    NKyn::ExportEquilibrationTraces(data, 2, m_pType, m_Model, false, nullptr);
    tables = Tables();
    // Kind 2 has one trace, hence one pair of tables.
    ASSERT_EQ(tables.size(), 2u);
    ASSERT_EQ(tables[0].m_Rows.size(), 2u);
    // The first row holds the number of readings. Its second cell is empty, so that both rows have
    // two columns.
    EXPECT_EQ(tables[0].m_Rows[0], (std::vector<std::wstring>{L"2", L""}));
    EXPECT_EQ(tables[0].m_Rows[1], (std::vector<std::wstring>{L"1", L"0:59"}));

    // An old part's records have no kinds: no P1 tables, every record under P2.
    std::string const part =
        PartWithTraces(doc, std::string(s_V3Nominal100.m_pBytes, s_V3Nominal100.m_uiSize),
                       std::string(s_TracesOld.m_pBytes, s_TracesOld.m_uiSize));
    std::istringstream is(part);
    data.Clear(); // an old body read over a part keeps its flag; a cleared one has none
    ASSERT_NE(data.Read(is), 0);
    m_pType->GetItems().clear();
    // Null went in as the previous item and comes back, which shows that no table was added.
    EXPECT_EQ(NKyn::ExportEquilibrationTraces(data, 1, m_pType, m_Model, true, nullptr), nullptr);
    NKyn::ExportEquilibrationTraces(data, 2, m_pType, m_Model, true, nullptr);
    // Two tables for each of the two old records, although neither says which kind it is.
    EXPECT_EQ(Tables().size(), 4u);
}
