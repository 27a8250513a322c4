// The foam methods' reports in their three forms (paged, unpaged, serial in both formats)
// byte for byte against the independent layout script, the results the methods are known
// by, and the fracture test's pressure column in every console language.
#include "collecteddata.h"
#include "reporttesting.h"
#include "setupscope.h"
#include "sharedsetup.h"
#include "spumexopencellreports.h"
#include "spumexpressurereports.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace NSpumexRef
{
// Pointer and length together give the exact bytes, which matters here because the texts hold form
// feeds and bytes above 0x7F.
struct SText
{
    char const* m_psz;
    std::size_t m_uiSize;
    std::string Str() const { return std::string(m_psz, m_uiSize); }
};

// The cycles of one data set and the way it ended. The namespace keeps this type apart from the
// SRefRun of the analysis report's test, which has other members; two definitions under one name
// in one program would break C++'s one definition rule.
struct SRefRun
{
    int m_nCycles;
    int m_nPurges;
    double m_dEndTemperature;
    int m_iEndHour;
    int m_iEndMinute;
    int m_iEndSecond;
    // Five parallel arrays with m_nCycles entries each; MakeData reads them all up to that count.
    double const* m_pdP1;
    double const* m_pdP2;
    double const* m_pdT;
    unsigned const* m_pulMs;
    int const* m_piExcluded;
};

// One foam case: the sample and its geometry, the units, one or two data sets, and the three texts
// expected from them.
struct SRefFoam
{
    char const* m_pszName;
    int m_iMethod;
    char const* m_pszSampleID;
    char const* m_pszDescription1;
    char const* m_pszDescription2;
    double m_dSampleMass;
    double m_dCellWallDensity;
    int m_iFormat;
    // True selects unit 801 and false 800; m_fInches chooses between 803 and 802 in the same way.
    // CFoamSetup makes both choices.
    bool m_fKPag;
    bool m_fInches;
    int m_iVolumeBy;
    int m_iShape;
    double m_dGeometricVolume;
    double m_dActiveArea;
    // MakeData picks the entries by position, so the order here and in m_aiSkins is fixed.
    double m_adDimensions[6]; // edge, cylinder diameter and height, longest, shortest, rest
    int m_nPieces;
    int m_aiSkins[5]; // cube, cylinder, small, large, remaining
    int m_iMeasureCellBy;
    double m_dChordLength;
    double m_dCellDiameter;
    SRefRun m_First;
    SRefRun m_Second;
    // Tells whether m_Second counts. When false, the report gets a null pointer in its place and
    // m_Second is not read.
    bool m_fSecond;
    SText m_Printed;
    SText m_Unpaged;
    SText m_Serial;
};
} // namespace NSpumexRef

#include "spumexreport_ref.inc"

namespace
{
using namespace NSpumexRef;
using NNamedValues::EValue;

// All foam cases share these two volumes, and the expected texts go with them, so changing either
// one means making the reference texts anew.
constexpr double cdCell = 11.8427;
constexpr double cdExpansion = 8.5913;

// The set-up of the module and the unit and language selections of the shared block.
class CFoamSetup
{
public:
    // The shared block is filled before it is attached, and attached before any parameter is set,
    // so that the values set below already find their units. The default language is 900.
    explicit CFoamSetup(SRefFoam const& r, EValue eLanguage = EValue(900))
    {
        m_Shared.m_eLanguage = eLanguage;
        m_Shared.m_ePressureUnit = EValue(r.m_fKPag ? 801 : 800);
        m_Shared.m_eSampleSizeUnit = EValue(r.m_fInches ? 803 : 802);
        SUnitSelections::Instance()->m_pSharedSetup = &m_Shared;
        SSetupOptions& s = m_Scope.Options();
        // Must come before the settings below, which it would otherwise overwrite.
        s.SetDefaults();
        s.m_CalibrationData.m_atCellVolume[0].SetValue(cdCell);
        s.m_CalibrationData.m_atExpansionVolume[0].SetValue(cdExpansion);
        s.m_CalibrationData.m_fReversedPlumbing = false;
        s.m_ReportOptions.m_tTransmissionFormat.SetValue(EValue(r.m_iFormat));
        s.m_AnalysisParameters.m_tCellWallDensity.SetValue(r.m_dCellWallDensity);
        s.m_AnalysisParameters.m_tMeasureCellBy.SetValue(EValue(r.m_iMeasureCellBy));
    }
    // Detaches the block while it still exists: a destructor's body runs before the members are
    // destroyed, so the global pointer is not left pointing at a dead m_Shared.
    ~CFoamSetup() { SUnitSelections::Instance()->m_pSharedSetup = nullptr; }
    // A copy's destructor would detach the block while the original was still in use, so copying
    // is ruled out.
    CFoamSetup(CFoamSetup const&) = delete;
    CFoamSetup& operator=(CFoamSetup const&) = delete;

private:
    CSetupScope m_Scope;
    SSharedSetup m_Shared;
};

// Made after the shared block is attached, so that its values follow the unit selections.
std::unique_ptr<CCollectedData> MakeData(SRefFoam const& r, SRefRun const& run)
{
    // Kept on the heap so that the address handed to the report stays the same when the owning
    // pointer is moved.
    auto pData = std::make_unique<CCollectedData>("4175", "0815", 10, CCollectedData::eAnalysis);
    CCollectedData& data = *pData;
    SAnalysisParameters p;
    p.m_tSampleID.SetValue(r.m_pszSampleID);
    p.m_tDescription1.SetValue(r.m_pszDescription1);
    p.m_tDescription2.SetValue(r.m_pszDescription2);
    p.m_tSampleMass.SetValue(r.m_dSampleMass);
    p.m_tCupMass.SetValue(0.0);
    // Cup 0 goes with slot 0 of the volumes, the one CFoamSetup fills.
    p.m_eSampleCup = 0;
    p.m_tAnalysisMethod.SetValue(EValue(r.m_iMethod));
    p.m_tSampleVolumeBy.SetValue(EValue(r.m_iVolumeBy));
    p.m_tShapeType.SetValue(EValue(r.m_iShape));
    p.m_tGeometricVolume.SetValue(r.m_dGeometricVolume);
    p.m_tActiveArea.SetValue(r.m_dActiveArea);
    // All the dimensions are set whatever the shape, and m_tShapeType tells which of them apply.
    p.m_tEdgeLength.SetValue(r.m_adDimensions[0]);
    p.m_tCylinderDiameter.SetValue(r.m_adDimensions[1]);
    p.m_tCylinderHeight.SetValue(r.m_adDimensions[2]);
    p.m_tLongestEdge.SetValue(r.m_adDimensions[3]);
    p.m_tShortestEdge.SetValue(r.m_adDimensions[4]);
    p.m_tRemainingEdge.SetValue(r.m_adDimensions[5]);
    p.m_tNumberOfPieces.SetValue(r.m_nPieces);
    p.m_tCubeSkins.SetValue(r.m_aiSkins[0]);
    p.m_tCylinderSkins.SetValue(r.m_aiSkins[1]);
    p.m_tSmallSkins.SetValue(r.m_aiSkins[2]);
    p.m_tLargeSkins.SetValue(r.m_aiSkins[3]);
    p.m_tRemainingSkins.SetValue(r.m_aiSkins[4]);
    p.m_tChordLength.SetValue(r.m_dChordLength);
    p.m_tCellDiameter.SetValue(r.m_dCellDiameter);
    data.SetAnalysisParameters(p);
    data.SetBeginningOfAnalysis(NOperation::eAnalysis);
    for (int i = 0; i < run.m_nCycles; ++i)
        data.AddDataPoint(run.m_pdP1[i], run.m_pdP2[i], run.m_pdT[i],
                          CTimeInterval(run.m_pulMs[i]));
    // Set after all points have been added, so that these flags are the last to be written.
    for (int i = 0; i < run.m_nCycles; ++i)
        data.m_vExcluded[static_cast<std::uint32_t>(i)] = run.m_piExcluded[i] != 0;
    data.m_tPurgeCount.SetValue(run.m_nPurges);
    data.m_tEquilibrationMode.SetValue(EValue(400));
    data.m_tEquilibrationRate.SetValue(0.005);
    data.m_fUseRunPrecision = true;
    data.m_dRunPrecisionTolerance = 0.05;
    data.m_tStartDate = CDate(14, 3, 26);
    data.m_tStartTime = CTime(9, 5, 7);
    data.m_tEndDate = CDate(14, 3, 26);
    // Only the end differs between data sets; every start is 9:05:07. The two analyses of a case
    // for method B can thus be told apart by their completion time.
    data.m_tEndTime = CTime(run.m_iEndHour, run.m_iEndMinute, run.m_iEndSecond);
    data.m_dEndTemperature = run.m_dEndTemperature;
    data.m_eOperation = NOperation::eNone;
    return pData;
}

// The data sets of a case and its report, as the dispatch picks it by method.
struct SFoamReport
{
    // The second data set is made only when the case has one. The constructor needs a CFoamSetup
    // already in place, because MakeData runs here.
    explicit SFoamReport(SRefFoam const& r)
        : m_pFirst(MakeData(r, r.m_First)),
          m_pSecond(r.m_fSecond ? MakeData(r, r.m_Second) : nullptr)
    {
        switch (r.m_iMethod)
        {
        case 4201:
            m_pReport = std::make_unique<CSpumexMethodAReport>(m_pFirst.get());
            break;
        case 4202:
            // The only report that takes two data sets. The second pointer may be null, for a case
            // in which just the first analysis was done.
            m_pReport = std::make_unique<CSpumexMethodBReport>(m_pFirst.get(), m_pSecond.get());
            break;
        case 4203:
            m_pReport = std::make_unique<CSpumexMethodCReport>(m_pFirst.get());
            break;
        case 4204:
            m_pReport = std::make_unique<CSpumexMethodDReport>(m_pFirst.get());
            break;
        // Method E, and also any number outside 4201 to 4204.
        default:
            m_pReport = std::make_unique<CSpumexMethodEReport>(m_pFirst.get());
            break;
        }
    }

    // The order matters: members are destroyed from last to first, so the report goes before the
    // data sets it points to.
    std::unique_ptr<CCollectedData> m_pFirst;
    std::unique_ptr<CCollectedData> m_pSecond;
    std::unique_ptr<CReport> m_pReport;
};

// Finds a case by its full name. An unknown name marks the test as failed but does not stop it, so
// the first case is returned to give the caller a valid reference.
SRefFoam const& Case(std::string const& sName)
{
    for (SRefFoam const& r : s_asRefFoams)
        if (sName == r.m_pszName)
            return r;
    ADD_FAILURE() << "no case " << sName;
    return s_asRefFoams[0];
}
} // namespace

TEST(SpumexReports, TextsMatchTheReferenceLayout)
{
    for (SRefFoam const& r : s_asRefFoams)
    {
        SCOPED_TRACE(r.m_pszName);
        // Must stand before foam, so that the units are attached when the data sets are made and
        // remain so until the report is gone.
        CFoamSetup const setup(r);
        SFoamReport const foam(r);
        // A const unique_ptr still gives access to a report that can change, which printing needs.
        CReport& report = *foam.m_pReport;
        std::string const sPrinted = Printed(report, false);
        EXPECT_EQ(sPrinted, r.m_Printed.Str()) << FirstDifference(sPrinted, r.m_Printed.Str());
        std::string const sUnpaged = Printed(report, true);
        EXPECT_EQ(sUnpaged, r.m_Unpaged.Str()) << FirstDifference(sUnpaged, r.m_Unpaged.Str());
        // Printing again starts over, with the first data set of a two-phase report.
        EXPECT_EQ(Printed(report, false), sPrinted);
        std::string const sSent = Sent(report);
        EXPECT_EQ(sSent, r.m_Serial.Str()) << FirstDifference(sSent, r.m_Serial.Str());
    }
}

// The numbers each method is known by, written out here rather than taken from the script.
TEST(SpumexReports, TheMethodsGiveTheirKnownResults)
{
    struct
    {
        char const* m_pszCase;
        // Each entry may span several lines, which also fixes their order. The figures can be
        // checked by hand: in case B, 1.0000 open and 9.0000 closed make 10 cm3, hence 10% and
        // 90%; in case D, -0.0100 cm3/psig on 5 cm3 is -0.20 %/psig. The literal with the degree
        // byte is split because the C after \xB0 is a hex digit and would be read as part of the
        // escape.
        std::vector<char const*> m_vpszLines;
    } const asCases[] = {
        {"A, entered geometry, an excluded cycle",
         {"        Open Cell Percentage:  15.00%\n",
          "        Cell Wall + Closed Cell Percentage:  85.00%\n",
          "Cell Wall Density:  1.2000 g/cm3        Active Area: 5.7000 cm2\n"
          "Chord Length: 0.1000 cm\nNumber of Skins: 1\n\n\n"}},
        {"A, rectangular solid over two pages", {"Cell Diameter: 0.0079 in\nNumber of Skins: 3\n"}},
        {"C, the same volumes",
         {"        Open Cell Percentage:  20.00%\n",
          "        Cell Wall + Closed Cell Percentage:  80.00%\n"}},
        {"C, no geometry",
         {"Geometric Volume:   0.0000 cm3", "        Cell Wall Volume:   0.0000 cm3\n",
          "        Cell Wall Volume Percentage:   0.00%\n",
          "        Open Cell Percentage:   0.00%\n",
          "        Cell Wall + Closed Cell Percentage: 100.00%\n"}},
        {"B, both analyses",
         {"        Open Cell Volume:   1.0000 cm3\n", "        Open Cell Percentage:  10.00%\n",
          "        Cell Wall + Closed Cell Volume:   9.0000 cm3\n",
          "        Cell Wall + Closed Cell Percentage:  90.00%\n",
          "Completed: 14/03/26  11:30:15\nTemperature: 22.6 \xB0"
          "C"}},
        {"D, the compressibility",
         {"        Avg. Vol. Change per Unit Increase of P1:  -0.0100 cm3/psig\n",
          "        % Change Compared to Geometric Volume: -0.20 %/psig\n"}},
        {"E, four cycles",
         {"       1 (lower P1)*  ", "       2 (higher P1)  ", "       3 (lower P1)   ",
          "       4 (lower P1)   ",
          "        Change in Volume Between Phases 1 and 3:  -0.0400 cm3\n"}},
    };
    for (auto const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszCase);
        SRefFoam const& r = Case(c.m_pszCase);
        CFoamSetup const setup(r);
        SFoamReport const foam(r);
        std::string const sPrinted = Printed(*foam.m_pReport, false);
        // Each missing line is reported by its own text, and the search goes on with the next.
        for (char const* psz : c.m_vpszLines)
            EXPECT_NE(sPrinted.find(psz), std::string::npos) << psz;
    }
}

// The phase labels before the pressure differ in length from language to language, yet the column
// must not move. Each row of the unpaged text is cut at a fixed place and compared with the
// pressure of its cycle.
TEST(SpumexReports, TheFractureTestsPressureColumnStandsAt28InEveryLanguage)
{
    SRefFoam const& r = Case("E, four cycles");
    for (int iLanguage = 900; iLanguage <= 904; ++iLanguage)
    {
        SCOPED_TRACE(iLanguage);
        CFoamSetup const setup(r, EValue(iLanguage));
        SFoamReport const foam(r);
        std::istringstream is(Printed(*foam.m_pReport, true));
        int nRows = 0;
        for (std::string sLine; std::getline(is, sLine);)
        {
            // Picks out the table rows, which have blanks in front and the cycle's digit at index
            // 7. The length is tested first, so that index 7 exists. Lines indented by eight
            // blanks have a blank there and are passed over.
            if (sLine.size() < 9 || sLine.compare(0, 5, "     ") != 0 || sLine[7] < '1' ||
                sLine[7] > '9')
                continue;
            // Turns the printed number into an array index: '3' gives 2, the third cycle.
            int const i = sLine[7] - '1';
            ++nRows;
            // The cut below ends at 27 + 8 = 35. A shorter row stops the test here, since substr
            // throws when its start lies beyond the end.
            ASSERT_GE(sLine.size(), 35u) << sLine;
            // The eight characters are one blank at index 27 and the value from index 28 on, which
            // is why a blank is put before the expected text.
            EXPECT_EQ(sLine.substr(27, 8),
                      DPressure(r.m_First.m_pdP1[i]).GetValueString(false, 1).insert(0, 1, ' '))
                << sLine;
        }
        // Without this count the test would pass if no row had been recognised. It holds for cases
        // of up to nine cycles, as only one digit is read.
        EXPECT_EQ(nRows, r.m_First.m_nCycles);
    }
}

// The title block names the foam program in every build; the transmission names the build.
TEST(SpumexReports, TheTitleBlockAlwaysNamesTheFoamProgram)
{
    SRefFoam const& r = Case("C, the same volumes");
    CFoamSetup const setup(r);
    SFoamReport const foam(r);
    // The flag is global to the program, so its value is kept and put back at the end; otherwise
    // later tests would run under the last build tried. EXPECT does not leave the test early, so
    // the restoring line is reached after a mismatch too.
    bool const fWasSpumex = g_fIsSpumex;
    // The report was made before the flag changes, so the name must be looked up at each print or
    // transmission and not stored when the report is built.
    for (bool fSpumex : {false, true})
    {
        g_fIsSpumex = fSpumex;
        EXPECT_NE(Printed(*foam.m_pReport, true).find("SpumexTwo 4175 V4.00\n"), std::string::npos);
        std::string const sSent = Sent(*foam.m_pReport);
        // Compares just the first line sent, up to its CR LF: a quoted program name that follows
        // the flag, while the printed title stays the same.
        EXPECT_EQ(sSent.substr(0, sSent.find("\r\n")),
                  fSpumex ? "\"SpumexTwo 4175 V4.00\"" : "\"DensoraXT 4175 V4.00\"");
    }
    g_fIsSpumex = fWasSpumex;
}

// Without a data set, or with a method the foam calculator does not know, nothing divides
// by a missing geometry and the report is the no-data line or plain zeros.
TEST(SpumexReports, NoDataSetGivesTheOneLine)
{
    // The plain scope is enough here: no data set is made, so no shared block with units is
    // attached.
    CSetupScope const scope;
    std::string const sLine = "No collected data to report, or all cycles excluded.";
    CSpumexMethodAReport a(nullptr);
    // Both data sets are missing, so there is no first analysis to fall back on either.
    CSpumexMethodBReport b(nullptr, nullptr);
    CSpumexMethodDReport d(nullptr);
    for (CReport* p :
         {static_cast<CReport*>(&a), static_cast<CReport*>(&b), static_cast<CReport*>(&d)})
    {
        // The same line and endings as for the analysis report without data: a newline and form
        // feed on paper, and CR LF with the 0x1A byte on the serial line.
        EXPECT_EQ(Printed(*p, false), sLine + "\n\f");
        EXPECT_EQ(Sent(*p), sLine + "\r\n\x1A");
    }
}
