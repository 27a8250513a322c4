// The data files of the controller: the current file byte for byte against an independent
// reference and read back, the older versions with their old codes, the names of new runs,
// pruning and start-up loading by the order in which runs began (not by file times), later
// saves into the run's own file, the replacement through a hidden temporary file, and the
// damaged files that are reported without harm.
#include "collecteddata.h"
#include "pctestsupport.h"
#include "setupscope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utime.h>
#include <vector>

namespace
{
// One row of the reference table s_asRefDataFiles: the text of a data file and the values expected
// after it has been loaded. The struct has to stand before datafile_ref.inc, because the include
// is expanded inside this namespace.
struct SRefDataFile
{
    char const* m_pszName;
    char const* m_pszText;
    char const *m_pszSampleID, *m_pszDescription1, *m_pszDescription2;
    double m_dSampleMass, m_dCupMass, m_dCupDensity;
    char const* m_pszSerial;
    // The cycle count is compared as it was read and may be negative. The second number says how
    // many entries of the three arrays below are compared, so it may be at most 3.
    int m_iCycles, m_iElements;
    double m_adP1[3], m_adTemperature[3];
    unsigned m_auiElapsed[3];
    // Compared with the cycle count, taken as at least 0, minus IncludedCycles().
    int m_iExcluded;
    double m_dEndTemperature;
    int m_iStartDay, m_iEndSecond;
    int m_aiCodes[6]; // method, volume by, shape, measure by, end by, operation
};
#include "datafile_ref.inc"

namespace fs = std::filesystem;
using NNamedValues::EValue;
using NPcTest::CTempFolder;

using NPcTest::ReadText;

// Binary mode keeps the line ends as given, and opening truncates the file, so a loop can reuse
// one path for case after case.
void WriteText(std::string const& sPath, std::string const& sText)
{
    std::ofstream(sPath, std::ios::binary) << sText;
}

// Changes only the first occurrence. When sFrom does not occur, the expectation fails and the text
// comes back unchanged, so a case can't pass unnoticed on an undamaged file.
std::string Replaced(std::string s, std::string const& sFrom, std::string const& sTo)
{
    std::size_t const uiAt = s.find(sFrom);
    EXPECT_NE(uiAt, std::string::npos) << sFrom;
    if (uiAt != std::string::npos)
        s.replace(uiAt, sFrom.size(), sTo);
    return s;
}

// The iteration order of a directory is unspecified, hence the sort. Hidden names are listed too,
// and in byte order they come first: ".data-order", "S-17-2", "_.hidden", "offset-calibration".
std::vector<std::string> Names(std::string const& sPlace)
{
    std::vector<std::string> vs;
    for (fs::directory_entry const& e : fs::directory_iterator(sPlace))
        vs.push_back(e.path().filename().string());
    std::sort(vs.begin(), vs.end());
    return vs;
}

// Sets access and modification time to the same whole second. The assertion leaves only this
// helper, not the calling test.
void SetModified(std::string const& sPath, std::time_t t)
{
    utimbuf const times{t, t};
    ASSERT_EQ(utime(sPath.c_str(), &times), 0) << sPath;
}

// The data set of the two-cycle example run.
CCollectedData ExampleRun(std::string const& sSampleID = "S-17",
                          CCollectedData::EAnalysisType eType = CCollectedData::eAnalysis)
{
    // Model, serial number and volume match what Place() and the start-up loads use, so that they
    // all meet in one folder.
    CCollectedData data("4175", "1234", 10, eType);
    SAnalysisParameters p;
    p.m_tSampleID.SetValue(sSampleID);
    p.m_tDescription1.SetValue("");
    p.m_tDescription2.SetValue("");
    p.m_tSampleMass.SetValue(4.5);
    p.m_tCupMass.SetValue(0);
    p.m_tCupDensity.SetValue(2.7);
    p.m_tCalStdVolume.SetValue(1);
    p.m_eSampleCup = 0;
    p.m_tAnalysisMethod.SetValue(EValue(4200));
    p.m_tShapeType.SetValue(EValue(4400));
    p.m_tSampleVolumeBy.SetValue(EValue(4300));
    p.m_tMeasureCellBy.SetValue(EValue(4500));
    for (DLength* pt : {&p.m_tEdgeLength, &p.m_tCylinderDiameter, &p.m_tCylinderHeight,
                        &p.m_tLongestEdge, &p.m_tShortestEdge, &p.m_tRemainingEdge})
        pt->SetValue(2.54);
    for (TFormattedValue<int>* pt : {&p.m_tNumberOfPieces, &p.m_tCubeSkins, &p.m_tCylinderSkins,
                                     &p.m_tSmallSkins, &p.m_tLargeSkins, &p.m_tRemainingSkins})
        pt->SetValue(1);
    p.m_tGeometricVolume.SetValue(50);
    p.m_tActiveArea.SetValue(10);
    p.m_tChordLength.SetValue(0.1);
    p.m_tCellDiameter.SetValue(0.1);
    p.m_tInitialPressure.SetValue(2);
    p.m_tPressureIncrement.SetValue(10);
    p.m_tFinalPressure.SetValue(15);
    p.m_tLowPressure.SetValue(2);
    p.m_tFracturePressure.SetValue(10);
    data.SetAnalysisParameters(p);
    data.m_tPurgeCount.SetValue(3);
    data.m_tEquilibrationMode.SetValue(EValue(400));
    data.m_tEquilibrationRate.SetValue(0.005);
    data.m_tIntervalTime.SetValue(120);
    data.m_tStartDate = CDate(15, 3, 24);
    data.m_tStartTime = CTime(9, 30, 5);
    data.m_tEndDate = CDate(15, 3, 24);
    data.m_tEndTime = CTime(9, 41, 12);
    data.m_dEndTemperature = 21.4;
    // The arguments are P1, P2, temperature and elapsed time. The tests read them back by cycle:
    // P2(1) is 6.89885 and the last elapsed time is 611460.
    data.CCollectedCycles::AddDataPoint(19.4123, 6.90214, 21.3, 305112);
    data.CCollectedCycles::AddDataPoint(19.4011, 6.89885, 21.4, 611460);
    data.m_eOperation = NOperation::eNone;
    return data;
}

// The target for loading. Its empty serial number and zero volume differ from the example run, so
// a serial number of "1234" after a load can only have come from the file.
CCollectedData Blank()
{
    return CCollectedData("4175", "", 0, CCollectedData::eAnalysis);
}

// The rule that must hold after every load, failed or not: all five vectors have exactly one entry
// for each cycle. Without it an access by cycle number could run past the end of a vector.
void ExpectConsistent(CCollectedData const& data)
{
    // A negative count stands for no cycles. Cast directly, -1 would become 4294967295 and no
    // vector could match it.
    auto const n = static_cast<std::uint32_t>(std::max(data.m_nCycles, 0));
    EXPECT_EQ(data.m_vP1.Size(), n);
    EXPECT_EQ(data.m_vP2.Size(), n);
    EXPECT_EQ(data.m_vTemperature.Size(), n);
    EXPECT_EQ(data.m_vElapsedTime.Size(), n);
    EXPECT_EQ(data.m_vExcluded.Size(), n);
}

class DataFile : public ::testing::Test
{
protected:
    // Takes the run by value and gives the copy the temporary root, so that a save without an
    // explicit path stays inside the test's folder.
    CCollectedData InFolder(CCollectedData data)
    {
        data.SetRoot(m_root);
        return data;
    }
    // The folder for the same model and serial number as the example run, under the same root, so
    // these paths are the ones a run without a given path is saved to.
    std::string Place() const { return CDataDirectory("4175", "1234", m_root).GetPlace(); }
    std::string PathOf(std::string const& sName) const { return Place() + "/" + sName; }

    CSetupScope m_scope;
    CTempFolder m_folder;
    // Must be declared after m_folder: members are initialised in the order of their declaration,
    // and this one takes its path from the folder.
    CSysRoot m_root{m_folder.Path().string()};
};
} // namespace

TEST_F(DataFile, TheExampleRunIsWrittenByteForByteAndReadBack)
{
    std::string const sPath = m_folder / "run";
    CCollectedData const data = ExampleRun();
    // Version 0 asks for the current format, so it has to give the same bytes as an explicit 3.
    for (int iVersion : {3, 0})
    {
        ASSERT_TRUE(data.SaveDataFile(sPath, iVersion));
        EXPECT_EQ(ReadText(sPath), s_szRefExampleFile) << iVersion;
    }
    // Saving is possible on a const data set and still records where the run was written; later
    // saves depend on that path.
    EXPECT_EQ(data.GetDataFilePath(), sPath);
    CCollectedData read = Blank();
    ASSERT_TRUE(read.LoadDataFile(sPath));
    // Formatting the loaded data again compares every written field at once: a field lost or
    // altered in reading would change the text.
    EXPECT_EQ(read.FormatDataFile(3), s_szRefExampleFile);
    EXPECT_EQ(read.m_Parameters.m_tSampleID.GetValue(), "S-17");
    EXPECT_EQ(read.m_sSerialNumber, "1234");
    EXPECT_EQ(read.m_nCycles, 2);
    EXPECT_DOUBLE_EQ(read.P2(1), 6.89885);
    // A negative index counts from the end, so -1 is the second of the two cycles.
    EXPECT_EQ(read.ElapsedTime(-1), 611460u);
    EXPECT_TRUE(read.m_tEndTime == CTime(9, 41, 12));
    EXPECT_EQ(read.GetDataFilePath(), sPath);

    ASSERT_TRUE(data.SaveDataFile(sPath, 2));
    EXPECT_EQ(ReadText(sPath), s_szRefExampleFileV2);
    // The replacement leaves nothing beside the file.
    EXPECT_EQ(Names(m_folder.Path().string()), std::vector<std::string>{"run"});
}

TEST_F(DataFile, EveryVersionReadsWithItsOldCodesMapped)
{
    for (SRefDataFile const& r : s_asRefDataFiles)
    {
        SCOPED_TRACE(r.m_pszName);
        std::string const sPath = m_folder / "old";
        WriteText(sPath, r.m_pszText);
        CCollectedData data = Blank();
        // The cup values start at zero, so that the comparison below does not hang on the defaults
        // of a new data set if a file carries none.
        data.m_Parameters.m_tCupMass.SetValue(0);
        data.m_Parameters.m_tCupDensity.SetValue(0);
        ASSERT_TRUE(data.LoadDataFile(sPath));
        SAnalysisParameters const& p = data.m_Parameters;
        EXPECT_EQ(p.m_tSampleID.GetValue(), r.m_pszSampleID);
        EXPECT_EQ(p.m_tDescription1.GetValue(), r.m_pszDescription1);
        EXPECT_EQ(p.m_tDescription2.GetValue(), r.m_pszDescription2);
        EXPECT_DOUBLE_EQ(p.m_tSampleMass.GetValue(), r.m_dSampleMass);
        EXPECT_DOUBLE_EQ(p.m_tCupMass.GetValue(), r.m_dCupMass);
        EXPECT_DOUBLE_EQ(p.m_tCupDensity.GetValue(), r.m_dCupDensity);
        EXPECT_EQ(data.m_sSerialNumber, r.m_pszSerial);
        EXPECT_EQ(data.m_nCycles, r.m_iCycles);
        // The vector sizes are checked before the loop below reads from the vectors by index.
        ExpectConsistent(data);
        for (int i = 0; i < r.m_iElements; ++i)
        {
            EXPECT_DOUBLE_EQ(data.P1(i), r.m_adP1[i]);
            EXPECT_DOUBLE_EQ(data.Temperature(i), r.m_adTemperature[i]);
            EXPECT_EQ(data.ElapsedTime(i), r.m_auiElapsed[i]);
        }
        EXPECT_EQ(std::max(data.m_nCycles, 0) - data.IncludedCycles(), r.m_iExcluded);
        EXPECT_DOUBLE_EQ(data.m_dEndTemperature, r.m_dEndTemperature);
        EXPECT_EQ(data.m_tStartDate.GetDay(), r.m_iStartDay);
        EXPECT_EQ(data.m_tEndTime.GetSecond(), r.m_iEndSecond);
        // The codes are compared as plain numbers, in the order given at m_aiCodes; the reference
        // holds the present codes, also for files that were written with old ones.
        EXPECT_EQ(static_cast<int>(p.m_tAnalysisMethod.GetValue()), r.m_aiCodes[0]);
        EXPECT_EQ(static_cast<int>(p.m_tSampleVolumeBy.GetValue()), r.m_aiCodes[1]);
        EXPECT_EQ(static_cast<int>(p.m_tShapeType.GetValue()), r.m_aiCodes[2]);
        EXPECT_EQ(static_cast<int>(p.m_tMeasureCellBy.GetValue()), r.m_aiCodes[3]);
        EXPECT_EQ(static_cast<int>(data.m_tEquilibrationMode.GetValue()), r.m_aiCodes[4]);
        EXPECT_EQ(static_cast<int>(data.m_eOperation), r.m_aiCodes[5]);
    }
}

TEST_F(DataFile, DamagedFilesAreReportedAndLeaveAConsistentDataSet)
{
    std::string const sExample = s_szRefExampleFile;
    struct SCase
    {
        char const* m_pszName;
        std::string m_sText;
        // The count left after the failed load. It is 0 where reading ended before the count or
        // the count was refused, and 2 where the count had been accepted before the failure. With
        // 3 cycles but vectors of 2, the count stays 3 and the vectors must have been brought to 3
        // entries. The vector count 4000000000 fits 32 unsigned bits but not a signed int.
        int m_iCycles;
    } const aCases[] = {
        {"an element short", Replaced(sExample, "2 [ 19.4123 19.4011 ]", "2 [ 19.4 ]"), 2},
        {"a vector count beyond the file",
         Replaced(sExample, "2 [ 19.4123 19.4011 ]", "4000000000 [ 19.4123 ]"), 2},
        {"a cycle count beyond the file", Replaced(sExample, "# Data\n2\n", "# Data\n2000000000\n"),
         0},
        {"cut short", sExample.substr(0, sExample.find("# Data")), 0},
        {"a text not closed", Replaced(sExample, "\"S-17\"", "\"S-17"), 0},
        {"a number that is none", Replaced(sExample, "\n4.5\n", "\nfour\n"), 0},
        {"a date that is none", Replaced(sExample, "15/03/24\n09:30", "15-03\n09:30"), 2},
        {"a missing bracket", Replaced(sExample, "2 [ 0 0 ]", "2 0 0 ]"), 2},
        {"a version to come", Replaced(sExample, "Version 3", "Version 9"), 2},
        {"cycles and vectors disagree", Replaced(sExample, "# Data\n2\n", "# Data\n3\n"), 3},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::string const sPath = m_folder / "damaged";
        WriteText(sPath, c.m_sText);
        CCollectedData data = Blank();
        data.m_eOperation = NOperation::eAnalysis;
        // Every case must report failure, even the one with version 9, whose two cycles are read
        // all the same.
        EXPECT_FALSE(data.LoadDataFile(sPath));
        EXPECT_EQ(data.m_nCycles, c.m_iCycles);
        ExpectConsistent(data);
        // The volumes are computed only for the accesses they make: a sanitizer build stops here
        // if a vector is shorter than the cycle count. The values themselves don't matter.
        for (int i = 0; i < data.m_nCycles; ++i)
            (void)data.Volume(i);
    }

    // The edge case of the short vector: the vectors after it keep their zeros, the
    // operation its value.
    std::string const sPath = m_folder / "short";
    WriteText(sPath, aCases[0].m_sText);
    CCollectedData data = Blank();
    // The example run was written with eNone. Starting from eAnalysis therefore shows whether the
    // load got as far as the operation.
    data.m_eOperation = NOperation::eAnalysis;
    EXPECT_FALSE(data.LoadDataFile(sPath));
    // The damaged vector says 2 but holds one element. That element, 19.4, is kept, although the
    // load as a whole fails.
    EXPECT_DOUBLE_EQ(data.P1(0), 19.4);
    EXPECT_DOUBLE_EQ(data.P2(0), 0.0);
    EXPECT_DOUBLE_EQ(data.Temperature(1), 0.0);
    EXPECT_EQ(data.m_eOperation, NOperation::eAnalysis);

    // A file that can't be opened must not become the run's own file, or a later save would go to
    // that path.
    CCollectedData missing = Blank();
    EXPECT_FALSE(missing.LoadDataFile(m_folder / "none"));
    EXPECT_TRUE(missing.GetDataFilePath().empty());
}

// Texts stand between quotes in the file, so 12" pipe would end at its inner quote and the rest
// would be read as something else. Each of the three texts is tried in turn.
TEST_F(DataFile, AQuoteInATextIsRefusedAndNothingIsWritten)
{
    for (int iText = 0; iText < 3; ++iText)
    {
        CCollectedData data = InFolder(ExampleRun());
        // The pointers are into this round's data set, so the array has to be built anew in each
        // round.
        SZDescription* apt[] = {&data.m_Parameters.m_tSampleID, &data.m_Parameters.m_tDescription1,
                                &data.m_Parameters.m_tDescription2};
        apt[iText]->SetValue("12\" pipe");
        // Both ways of saving must refuse: the one to a given path and the one that finds a name
        // for a new run.
        EXPECT_FALSE(data.SaveDataFile(m_folder / "quoted", 0));
        EXPECT_FALSE(data.SaveDataFile(true, 0));
        EXPECT_TRUE(data.GetDataFilePath().empty());
    }
    EXPECT_FALSE(fs::exists(m_folder / "quoted"));
    // Even the hidden order file is absent, so the refusal comes before the new run is entered
    // there.
    EXPECT_TRUE(Names(Place()).empty());
}

// The two calibrations have fixed names and don't count among the five runs. That leaves eight
// names at the end: five runs, two calibrations and the order file.
TEST_F(DataFile, NewRunsGetNamesOfTheirOwnAndOnlyTheFiveNewestAreKept)
{
    CCollectedData const offset = InFolder(ExampleRun("x", CCollectedData::eOffsetCalibration));
    CCollectedData const slope = InFolder(ExampleRun("x", CCollectedData::eSlopeCalibration));
    ASSERT_TRUE(offset.SaveDataFile(true, 0));
    ASSERT_TRUE(slope.SaveDataFile(true, 0));
    EXPECT_EQ(offset.GetDataFilePath(), PathOf("offset-calibration"));
    EXPECT_EQ(slope.GetDataFilePath(), PathOf("slope-calibration"));

    std::vector<std::string> vPaths;
    for (std::string const sID :
         {"S-17", "S-17", "S-17", "                    ", ".hidden", "S-17"})
    {
        CCollectedData const run = InFolder(ExampleRun(sID));
        ASSERT_TRUE(run.SaveDataFile(true, 0));
        vPaths.push_back(run.GetDataFilePath());
    }
    // A repeated ID gets the next number, a blank one becomes "untitled", and a leading dot gets
    // an underscore in front. The last run is S-17-4 because S-17 still exists when the name is
    // chosen; if the oldest were deleted first, the name S-17 would be free again.
    EXPECT_EQ(vPaths,
              (std::vector<std::string>{PathOf("S-17"), PathOf("S-17-2"), PathOf("S-17-3"),
                                        PathOf("untitled"), PathOf("_.hidden"), PathOf("S-17-4")}));
    // The sixth run is named first and then deletes the oldest run.
    EXPECT_EQ(Names(Place()),
              (std::vector<std::string>{".data-order", "S-17-2", "S-17-3", "S-17-4", "_.hidden",
                                        "offset-calibration", "slope-calibration", "untitled"}));
    // Only the file name is replaced; the blank ID itself is stored unchanged. It is the first
    // value after the heading, so its opening quote is found at exactly the length of the heading.
    EXPECT_EQ(ReadText(PathOf("untitled")).find("\"                    \""),
              std::string("Collected Data Version 3\n\n# Analysis Parameters\n").size());
}

TEST_F(DataFile, TheClockSetBackNeitherOverwritesNorDeletesTheNewestRuns)
{
    // The data sets are kept because each one carries the path of its own file, which the later
    // save of run "c" needs.
    std::vector<CCollectedData> vRuns;
    for (std::string const sID : {"a", "b", "c", "d", "e"})
    {
        vRuns.push_back(InFolder(ExampleRun(sID)));
        ASSERT_TRUE(vRuns.back().SaveDataFile(true, 0));
    }
    // The clock went back after the first run: the newer files look older.
    SetModified(PathOf("a"), 2000000000);
    for (std::string const sName : {"b", "c", "d", "e"})
        SetModified(PathOf(sName), 1000);

    // A later save of run "c" goes to its own file, not to the newest by time.
    vRuns[2].CCollectedCycles::AddDataPoint(19.5, 6.9, 21.5, 900000);
    // False means no new run: the data set goes back to the file it was first saved to. A choice
    // by time would have overwritten "a", so "c" must now have 3 cycles and "a" still 2.
    ASSERT_TRUE(vRuns[2].SaveDataFile(false, 0));
    CCollectedData c = Blank();
    ASSERT_TRUE(c.LoadDataFile(PathOf("c")));
    EXPECT_EQ(c.m_nCycles, 3);
    CCollectedData a = Blank();
    ASSERT_TRUE(a.LoadDataFile(PathOf("a")));
    EXPECT_EQ(a.m_nCycles, 2);

    // A sixth run deletes the oldest run "a", whatever its time.
    CCollectedData const f = InFolder(ExampleRun("f"));
    ASSERT_TRUE(f.SaveDataFile(true, 0));
    EXPECT_FALSE(fs::exists(PathOf("a")));
    for (std::string const sName : {"b", "c", "d", "e", "f"})
        EXPECT_TRUE(fs::exists(PathOf(sName))) << sName;

    // Start-up loads the two runs begun last.
    CCollectedData current("4175", "1234", 10, CCollectedData::eAnalysis);
    current.SetRoot(m_root);
    // Index 0 is the run begun last and 1 the one before it.
    ASSERT_TRUE(current.LoadDataFile(0));
    EXPECT_EQ(current.m_Parameters.m_tSampleID.GetValue(), "f");
    CCollectedData previous("4175", "1234", 10, CCollectedData::eAnalysis);
    previous.SetRoot(m_root);
    ASSERT_TRUE(previous.LoadDataFile(1));
    EXPECT_EQ(previous.m_Parameters.m_tSampleID.GetValue(), "e");
    // Five runs remain, "b" to "f", with the indices 0 to 4, so 5 finds nothing.
    EXPECT_FALSE(previous.LoadDataFile(5));
}

TEST_F(DataFile, FilesFromBeforeTheOrderAreTakenByTheirTimes)
{
    // WriteText makes no folders, so the place has to exist before the files are written into it.
    ASSERT_FALSE(Place().empty());
    WriteText(PathOf("older"), s_szRefExampleFile);
    // The changed sample ID is what tells the two files apart after loading.
    WriteText(PathOf("newer"), Replaced(s_szRefExampleFile, "\"S-17\"", "\"newer\""));
    SetModified(PathOf("older"), 1000);
    SetModified(PathOf("newer"), 2000);
    // A folder is not a run. Just made, it has the newest time, so if it counted it would take
    // index 0, and index 2 would not be out of range.
    fs::create_directory(PathOf("folder"));
    CCollectedData data("4175", "1234", 10, CCollectedData::eAnalysis);
    data.SetRoot(m_root);
    ASSERT_TRUE(data.LoadDataFile(0));
    EXPECT_EQ(data.m_Parameters.m_tSampleID.GetValue(), "newer");
    ASSERT_TRUE(data.LoadDataFile(1));
    EXPECT_EQ(data.m_Parameters.m_tSampleID.GetValue(), "S-17");
    EXPECT_FALSE(data.LoadDataFile(2));

    // A new run comes after both, and a later save without a file of its own goes to it.
    CCollectedData run = InFolder(ExampleRun("run"));
    ASSERT_TRUE(run.SaveDataFile(true, 0));
    ASSERT_TRUE(data.LoadDataFile(0));
    EXPECT_EQ(data.m_Parameters.m_tSampleID.GetValue(), "run");
}
