// The analysis report in its three forms (paged, unpaged, serial in both formats) and its
// HTML file byte for byte against an independent layout, the page model's corner cases and
// the text helpers.
#include "analysisreport.h"
#include "analyzerreports.h"
#include "calibrationcalculator.h"
#include "calibrationreports.h"
#include "collecteddata.h"
#include "reporttesting.h"
#include "setupscope.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace NReportRef
{
// The size is kept beside the pointer, so Str() copies exactly that many bytes and does not depend
// on a terminator.
struct SText
{
    char const* m_psz;
    std::size_t m_uiSize;
    std::string Str() const { return std::string(m_psz, m_uiSize); }
};

// One analysis case: the inputs from which MakeData and SetUpModule build the run, then the four
// texts expected from it.
struct SRefReport
{
    char const* m_pszName;
    // The number of the report form, handed to CAnalysisReport as an EValue; 103 is the density
    // form.
    int m_iKind;
    char const* m_pszSampleID;
    char const* m_pszDescription1;
    char const* m_pszDescription2;
    double m_dSampleMass;
    double m_dCupMass;
    double m_dCupDensity;
    double m_dCell;
    double m_dExpansion;
    int m_nPurges;
    bool m_fEnded;
    int m_iFormat;
    int m_nCycles;
    // These five arrays run in parallel, one entry per cycle. MakeData reads indexes 0 to
    // m_nCycles - 1 of each, so an array shorter than m_nCycles would be read past its end.
    double const* m_pdP1;
    double const* m_pdP2;
    double const* m_pdT;
    unsigned const* m_pulMs;
    // Nonzero marks the cycle as excluded from the results.
    int const* m_piExcluded;
    SText m_Printed;
    SText m_Unpaged;
    SText m_Serial;
    SText m_HTML;
};

// One calibration run with its expected texts. It has no arrays for temperature and time, because
// MakeRunData gives every cycle the same 22.0 and a zero interval.
struct SRefRun
{
    char const* m_pszName;
    int m_iKind;
    // Used both as the sample cup of the run and as the index into the cell and expansion volume
    // arrays, so it must be a valid index there.
    int m_iInsert;
    double m_dCell;
    double m_dExpansion;
    double m_dCupMass;
    double m_dCupDensity;
    double m_dStandard;
    int m_iFormat;
    int m_nCycles;
    // Index into s_asRefRuns of the run to pass as the previous calibration; a negative value
    // means there is none.
    int m_iPrevious;
    double const* m_pdP1;
    double const* m_pdP2;
    int const* m_piExcluded;
    SText m_Printed;
    SText m_Unpaged;
    SText m_Serial;
};
} // namespace NReportRef

#include "report_ref.inc"

namespace
{
using namespace NReportRef;
using NNamedValues::EValue;

// The defaults go in first, because they would overwrite the case's values if they were set later.
// Only slot 0 of the volumes is filled, which matches the m_eSampleCup of 0 that MakeData records.
void SetUpModule(SSetupOptions& s, SRefReport const& r)
{
    s.SetDefaults();
    s.m_CalibrationData.m_atCellVolume[0].SetValue(r.m_dCell);
    s.m_CalibrationData.m_atExpansionVolume[0].SetValue(r.m_dExpansion);
    s.m_CalibrationData.m_fReversedPlumbing = false;
    s.m_ReportOptions.m_tTransmissionFormat.SetValue(EValue(r.m_iFormat));
}

// Builds the data set of an analysis case by hand: parameters first, then the start of the
// analysis, the cycles, and last the values that a finished or running analysis would carry.
CCollectedData MakeData(SRefReport const& r)
{
    CCollectedData data("4175", "0815", 10, CCollectedData::eAnalysis);
    SAnalysisParameters p;
    p.m_tSampleID.SetValue(r.m_pszSampleID);
    p.m_tDescription1.SetValue(r.m_pszDescription1);
    p.m_tDescription2.SetValue(r.m_pszDescription2);
    p.m_tSampleMass.SetValue(r.m_dSampleMass);
    p.m_tCupMass.SetValue(r.m_dCupMass);
    p.m_tCupDensity.SetValue(r.m_dCupDensity);
    p.m_eSampleCup = 0;
    p.m_tAnalysisMethod.SetValue(EValue(4200));
    data.SetAnalysisParameters(p);
    data.SetBeginningOfAnalysis(NOperation::eAnalysis);
    for (int i = 0; i < r.m_nCycles; ++i)
        data.AddDataPoint(r.m_pdP1[i], r.m_pdP2[i], r.m_pdT[i], CTimeInterval(r.m_pulMs[i]));
    // The flags are written in a second pass, after all points are in, so the case's own choice
    // stands whatever adding a point leaves in the map.
    for (int i = 0; i < r.m_nCycles; ++i)
        data.m_vExcluded[static_cast<std::uint32_t>(i)] = r.m_piExcluded[i] != 0;
    data.m_tPurgeCount.SetValue(r.m_nPurges);
    data.m_tEquilibrationMode.SetValue(EValue(400));
    data.m_tEquilibrationRate.SetValue(0.005);
    data.m_fUseRunPrecision = true;
    data.m_dRunPrecisionTolerance = 0.05;
    // The arguments are day, month and year: this date prints as 14/03/26.
    data.m_tStartDate = CDate(14, 3, 26);
    data.m_tStartTime = CTime(9, 5, 7);
    data.m_tEndDate = CDate(14, 3, 26);
    data.m_tEndTime = CTime(10, 47, 59);
    // A case that has not ended keeps an end temperature of 0.0 and the running operation. The two
    // lines go together, so that both of the report's sources for the state agree.
    data.m_dEndTemperature = r.m_fEnded ? 21.4 : 0.0;
    data.m_eOperation = r.m_fEnded ? NOperation::eNone : NOperation::eAnalysis;
    return data;
}

// The counterpart of MakeData for calibration runs: the kind of run comes from the case, and the
// standard's volume takes the place of the sample's name and mass.
CCollectedData MakeRunData(SRefRun const& r)
{
    CCollectedData data("4175", "0815", 10, CCollectedData::EAnalysisType(r.m_iKind));
    SAnalysisParameters p;
    p.m_tCupMass.SetValue(r.m_dCupMass);
    p.m_tCupDensity.SetValue(r.m_dCupDensity);
    p.m_tCalStdVolume.SetValue(r.m_dStandard);
    p.m_eSampleCup = r.m_iInsert;
    p.m_tAnalysisMethod.SetValue(EValue(4200));
    data.SetAnalysisParameters(p);
    data.SetBeginningOfAnalysis(NOperation::eAnalysis);
    for (int i = 0; i < r.m_nCycles; ++i)
        data.AddDataPoint(r.m_pdP1[i], r.m_pdP2[i], 22.0, CTimeInterval(0));
    for (int i = 0; i < r.m_nCycles; ++i)
        data.m_vExcluded[static_cast<std::uint32_t>(i)] = r.m_piExcluded[i] != 0;
    // The run records 2 purges, while the calibration test puts 4 into the module's set-up. The
    // differing numbers let a text show which of the two was read.
    data.m_tPurgeCount.SetValue(2);
    data.m_tEquilibrationMode.SetValue(EValue(401));
    data.m_tIntervalTime.SetValue(10);
    data.m_tEquilibrationRate.SetValue(0.005);
    data.m_tStartDate = CDate(2, 11, 26);
    data.m_tStartTime = CTime(16, 20, 0);
    data.m_tEndDate = CDate(2, 11, 26);
    data.m_tEndTime = CTime(16, 41, 30);
    data.m_dEndTemperature = 22.0;
    data.m_eOperation = NOperation::eNone;
    return data;
}
} // namespace

// Each case is printed paged, then unpaged, then paged again, and sent last, all from one report
// object, so state left over from one form would show up in the next.
TEST(AnalysisReport, TextsMatchTheReferenceLayout)
{
    CSetupScope const scope;
    for (SRefReport const& r : s_asRefReports)
    {
        SCOPED_TRACE(r.m_pszName);
        SetUpModule(scope.Options(), r);
        CCollectedData const data = MakeData(r);
        // The report is given the address of data, which is declared before it and so outlives it.
        CAnalysisReport report(&data, EValue(r.m_iKind));
        // The second argument of Printed chooses the form: false gives pages that end in form
        // feeds, true gives one continuous text.
        std::string const sPrinted = Printed(report, false);
        EXPECT_EQ(sPrinted, r.m_Printed.Str()) << FirstDifference(sPrinted, r.m_Printed.Str());
        std::string const sUnpaged = Printed(report, true);
        EXPECT_EQ(sUnpaged, r.m_Unpaged.Str()) << FirstDifference(sUnpaged, r.m_Unpaged.Str());
        // The HTML file's form, as the dispatch writes it.
        EXPECT_EQ("<pre>\n" + EscapeHTML(sUnpaged) + "</pre>\n", r.m_HTML.Str());
        // A second print starts again at page 1.
        EXPECT_EQ(Printed(report, false), sPrinted);
        std::string const sSent = Sent(report);
        EXPECT_EQ(sSent, r.m_Serial.Str()) << FirstDifference(sSent, r.m_Serial.Str());
    }
}

// Reads only the reference texts, not the program's output. It checks that the reference itself
// breaks pages at the right row; the test above ties the program to that reference.
TEST(AnalysisReport, FortyCyclesBreakAfterRow34AndThirtySevenStayOnOnePage)
{
    CSetupScope const scope;
    for (SRefReport const& r : s_asRefReports)
    {
        if (r.m_nCycles != 40 && r.m_nCycles != 37)
            continue;
        std::string const s = r.m_Printed.Str();
        std::size_t const uiFeed = s.find('\f');
        // Must stop the test here: with npos, uiFeed + 1 would wrap round to 0 and the whole text
        // would pass for page 2.
        ASSERT_NE(uiFeed, std::string::npos);
        if (r.m_nCycles == 37)
        {
            // The first form feed is also the last byte, so there is exactly one page.
            EXPECT_EQ(uiFeed, s.size() - 1);
            continue;
        }
        // A row starts with its number set to the right: a newline, five blanks, two digits and a
        // blank. Row 34 must be before the feed and row 35 must not, which places the break
        // exactly between them.
        EXPECT_NE(s.substr(0, uiFeed).find("\n     34 "), std::string::npos);
        EXPECT_EQ(s.substr(0, uiFeed).find("\n     35 "), std::string::npos);
        std::string const sPage2 = s.substr(uiFeed + 1);
        // The new page opens with four empty lines and then repeats the page heading and the
        // sample block before the remaining rows.
        EXPECT_EQ(sPage2.substr(0, 4), "\n\n\n\n");
        EXPECT_NE(sPage2.find("Page 2\n"), std::string::npos);
        EXPECT_NE(sPage2.find("Sample ID:"), std::string::npos);
        EXPECT_NE(sPage2.find("\n     40 "), std::string::npos);
    }
}

// Any number that names no form of its own must fall back to density, so 102, 0 and 105 have to
// print the same bytes as 103.
TEST(AnalysisReport, KindsOutsideTheThreeAreTheDensityForm)
{
    CSetupScope const scope;
    SRefReport const& r = s_asRefReports[0];
    SetUpModule(scope.Options(), r);
    CCollectedData const data = MakeData(r);
    CAnalysisReport density(&data, EValue(103));
    for (int iKind : {102, 0, 105})
    {
        CAnalysisReport other(&data, EValue(iKind));
        EXPECT_EQ(Printed(other, false), Printed(density, false)) << iKind;
    }
}

// A null data set must not be followed. The line gets the ending of its form: a newline and form
// feed when paged, a newline alone when unpaged, and CR LF with the closing 0x1A byte on the
// serial line.
TEST(AnalysisReport, NoDataGivesTheOneLine)
{
    CSetupScope const scope;
    CAnalysisReport report(nullptr, EValue(103));
    std::string const sLine = "No collected data to report, or all cycles excluded.";
    EXPECT_EQ(Printed(report, false), sLine + "\n\f");
    EXPECT_EQ(Printed(report, true), sLine + "\n");
    EXPECT_EQ(Sent(report), sLine + "\r\n\x1A");
}

TEST(ReportHelpers, PaddingNeverGoesNegative)
{
    struct
    {
        // The padding is 37 less half the length, with the half rounded down. For "abc" that is 37
        // - 1 = 36 blanks, the same as for "ab". At 74 characters it reaches 0, and at 90 it would
        // be -8, which must count as 0.
        std::string m_sText, m_sCentered;
    } const asCenter[] = {
        {"", std::string(37, ' ')},
        {"ab", std::string(36, ' ') + "ab"},
        {"abc", std::string(36, ' ') + "abc"},
        {std::string(74, 'x'), std::string(74, 'x')},
        {std::string(90, 'x'), std::string(90, 'x')},
    };
    for (auto const& c : asCenter)
        EXPECT_EQ(Center(c.m_sText), c.m_sCentered) << c.m_sText.size();
    // The right column starts at index 40. A left text of 40 characters or more leaves no gap and
    // is not cut, so the right text follows it directly.
    EXPECT_EQ(TwoColumn(std::string(40, 'l'), "r"), std::string(40, 'l') + "r");
    EXPECT_EQ(TwoColumn(std::string(45, 'l'), "r"), std::string(45, 'l') + "r");
    EXPECT_EQ(TwoColumn("l", "r"), "l" + std::string(39, ' ') + "r");
    // A quote inside the text is passed through without doubling. The flag tells whether the field
    // is the last of its line: false ends it with a comma and blank, true with CR LF.
    EXPECT_EQ(Quote("a\"b", false), "\"a\"b\", ");
    EXPECT_EQ(Quote("", true), "\"\"\r\n");
    EXPECT_EQ(Line(""), "\r\n");
    // Numbers come out with six significant digits, so a third is cut to 0.333333, while 2.5 gets
    // no trailing zeros.
    EXPECT_EQ(Line(1.0 / 3), "0.333333\r\n");
    EXPECT_EQ(Column(2.5), "2.5, ");
}

// The replacement is laid over the text around the token's middle instead of being inserted, so
// the columns after it keep their place. In "ab[P]cd" the middle is index 3; "psig" begins two
// before it, at index 1, and covers the b. A shorter replacement leaves blanks where the token
// stood.
TEST(ReportHelpers, SubstituteCenteredWritesOverTheToken)
{
    struct
    {
        char const* m_pszText;
        char const* m_pszToken;
        char const* m_pszReplacement;
        char const* m_pszResult;
    } const asCases[] = {
        {"ab[P]cd", "[P]", "x", "ab x cd"},
        {"ab[P]cd", "[P]", "psig", "apsigcd"},  // longer: starts left of the token
        {"[P]", "[P]", "kPag/min", "kPag/min"}, // before the start: from the start
        {"a [P]", "[P]", "psig", "apsig"},      // past the end: lengthened
        {"[V] [V]", "[V]", "in3", "in3 in3"},
        {"no token", "[P]", "psig", "no token"},
        {"[P]", "[P]", "[P]x", "[P]x"}, // holds the token: no endless loop
    };
    // The "[P]x" case shows that the search goes on behind the text just written, so a replacement
    // that holds its own token is not replaced again.
    for (auto const& c : asCases)
        EXPECT_EQ(SubstituteCentered(c.m_pszText, c.m_pszToken, c.m_pszReplacement), c.m_pszResult)
            << c.m_pszText << " / " << c.m_pszReplacement;
}

// Each run is printed by the report its kind calls for, but sent by the calibration report in all
// cases.
TEST(CalibrationReports, TextsMatchTheReferenceLayout)
{
    CSetupScope const scope;
    for (SRefRun const& r : s_asRefRuns)
    {
        SCOPED_TRACE(r.m_pszName);
        SSetupOptions& s = scope.Options();
        s.SetDefaults();
        // The volumes go into the slot of the run's own insert, which MakeRunData also records as
        // the sample cup; the other slots keep their defaults.
        auto const uiInsert = static_cast<std::size_t>(r.m_iInsert);
        s.m_CalibrationData.m_atCellVolume[uiInsert].SetValue(r.m_dCell);
        s.m_CalibrationData.m_atExpansionVolume[uiInsert].SetValue(r.m_dExpansion);
        s.m_CalibrationData.m_fReversedPlumbing = false;
        s.m_AnalysisParameters.m_tPurgeCount.SetValue(4);
        s.m_ReportOptions.m_tTransmissionFormat.SetValue(EValue(r.m_iFormat));
        CCollectedData const data = MakeRunData(r);
        // Holds the previous run for the whole pass of the loop, because both calibration reports
        // get a pointer into it. Without a previous run they get null.
        std::optional<CCollectedData> previous;
        if (r.m_iPrevious >= 0)
            previous.emplace(MakeRunData(s_asRefRuns[r.m_iPrevious]));
        // The calculator takes the address of data, and the reports take the address of the
        // calculator, so the three must be declared in this order to be destroyed in the reverse
        // one.
        CCalibrationCalculator const calculator(10, r.m_dStandard, data.m_Parameters.GetCupVolume(),
                                                &data);
        // Printing picks the report by the run's kind; transmission always the calibration's.
        std::unique_ptr<CReport> const pPrinted =
            r.m_iKind == CCollectedData::eOffsetCalibration
                ? std::unique_ptr<CReport>(new CZeroCellVolumeReport(&calculator))
                : std::unique_ptr<CReport>(
                      new CCalibrationReport(previous ? &*previous : nullptr, &calculator));
        CCalibrationReport sent(previous ? &*previous : nullptr, &calculator);
        std::string const sPrinted = Printed(*pPrinted, false);
        EXPECT_EQ(sPrinted, r.m_Printed.Str()) << FirstDifference(sPrinted, r.m_Printed.Str());
        std::string const sUnpaged = Printed(*pPrinted, true);
        EXPECT_EQ(sUnpaged, r.m_Unpaged.Str()) << FirstDifference(sUnpaged, r.m_Unpaged.Str());
        std::string const sSent = Sent(sent);
        EXPECT_EQ(sSent, r.m_Serial.Str()) << FirstDifference(sSent, r.m_Serial.Str());
        // The zero-volume report has no serial form of its own.
        CZeroCellVolumeReport zero(&calculator);
        std::ostringstream os;
        // Called directly, past Sent, to show that neither the header nor the data part writes a
        // byte.
        zero.SendSerialHeader(os);
        zero.SendSerialData(os);
        EXPECT_EQ(os.str(), "");
        // Nor do its runs get the common header lines: a run of type 2 sends nothing at all.
        if (r.m_iKind == CCollectedData::eOffsetCalibration && zero.HasData())
        {
            // Only the closing 0x1A byte remains. The HasData condition keeps this to runs that
            // have something to report.
            EXPECT_EQ(Sent(zero), "\x1A");
        }
    }
}

// The name depends on the module's nominal size as well as on the insert: insert 1 is "0.1 cm3" at
// size 1 but "35 cm3" at 100. A size without names, such as 50, gives the insert's number as text.
TEST(CalibrationReports, InsertNamesFollowTheModule)
{
    CSetupScope const scope;
    struct
    {
        int m_iNominal, m_iInsert;
        char const* m_pszName;
    } const asCases[] = {
        {1, 1, "0.1 cm3"}, {10, 2, "1.0 cm3"}, {100, 1, "35 cm3"}, {2000, 2, "Small"}, {50, 1, "1"},
    };
    for (auto const& c : asCases)
        EXPECT_EQ(ChamberInsertName(c.m_iNominal, c.m_iInsert), c.m_pszName) << c.m_iNominal;
    // Inserts 1 and 2 change places in the code: 1 gives 2 and 2 gives 1. Both 0 and the
    // out-of-range 3 give 0.
    int const aiCodes[] = {0, 2, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(InsertCode(i), aiCodes[i]) << i;
}
