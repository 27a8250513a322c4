// The options files: the module's and "common" of every version read back into the right
// options, version 8 written byte for byte, the atomic replacement, damaged files reported
// and kept aside, and the lock of the shared file.
#include "directory.h"
#include "optionsfile_ref.inc"
#include "pctestsupport.h"
#include "reportlines.h"
#include "setupscope.h"
#include "sysroot.h"
#include "versionheader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using NPcTest::CTempFolder;

namespace
{
namespace fs = std::filesystem;

// The serial number is also the module's file name. The literals "0123.damaged" and ".0123.tmp"
// further down repeat it and have to change with it.
constexpr char s_szModel[] = "4175";
constexpr char s_szSerial[] = "0123";

// The options as the reference lists them.
std::vector<double> Flatten(SSetupOptions const& o)
{
    // Codes, counts, flags and measured values all become double so that one vector compare covers
    // them. The order must match m_vdExpected: element 14, counted from 0, is the display mode.
    // The compare has no tolerance, so a volume has to parse to exactly the same double.
    SAnalysisParametersSetup const& a = o.m_AnalysisParameters;
    SReportOptionsSetup const& r = o.m_ReportOptions;
    SCalibrationDataSetup const& c = o.m_CalibrationData;
    std::vector<double> v = {double(a.m_tAnalysisMethod.GetValue()),
                             a.m_tCellWallDensity.GetValue(),
                             double(a.m_tSampleVolumeBy.GetValue()),
                             double(a.m_tShapeType.GetValue()),
                             double(a.m_tMeasureCellBy.GetValue()),
                             double(a.m_tPurgeCount.GetValue()),
                             a.m_tPurgeFillPressure.GetValue(),
                             double(a.m_tCycleCount.GetValue()),
                             a.m_tCycleFillPressure.GetValue(),
                             double(a.m_tEquilibrationMode.GetValue()),
                             a.m_tEquilibrationRate.GetValue(),
                             double(a.m_tIntervalTime.GetValue()),
                             double(a.m_tUseRunPrecision.GetValue()),
                             a.m_tRunPrecision.GetValue(),
                             double(r.m_tDisplayMode.GetValue()),
                             double(r.m_tRequestSampleID.GetValue()),
                             double(r.m_tRequestDescription.GetValue()),
                             double(r.m_tPrintReport.GetValue()),
                             double(r.m_tTransmitReport.GetValue()),
                             double(r.m_tEMailReport.GetValue()),
                             double(r.m_tTransmissionFormat.GetValue()),
                             double(r.m_tRequestInsert.GetValue()),
                             double(r.m_tRequestCupMass.GetValue()),
                             double(c.m_iNominalCellVolume),
                             double(c.m_eSampleCup)};
    // Each array goes in whole, so its declared length decides how many values arrive. A longer
    // array shifts everything behind it, and the reference lists have to grow with it.
    auto const add = [&v](auto const& at)
    {
        for (auto const& t : at)
            v.push_back(t.GetValue());
    };
    add(c.m_atCellVolume);
    add(c.m_atExpansionVolume);
    add(c.m_atReferenceVolume);
    add(c.m_atCal1CellVolume);
    add(c.m_atCal1ExpansionVolume);
    add(c.m_atCal2CellVolume);
    add(c.m_atCal2ExpansionVolume);
    v.push_back(c.m_fReversedPlumbing ? 1.0 : 0.0);
    return v;
}

// The order must match s_aiCommonExpected. The mail address is text and is compared on its own.
std::vector<int> CommonCodes(SSharedSetup const& s)
{
    return {s.m_eBaudRate, s.m_eDataBits,     s.m_eStopBits,       s.m_eParity,
            s.m_eXonXoff,  s.m_ePressureUnit, s.m_eSampleSizeUnit, s.m_eLanguage};
}

std::string ReadAll(fs::path const& path)
{
    // Binary mode keeps the compare byte for byte. A file that cannot be opened gives an empty
    // string, just as an empty file does, so tests that care about existence ask fs::exists.
    std::ifstream is(path, std::ios::binary);
    std::ostringstream os;
    os << is.rdbuf();
    return os.str();
}

void Write(fs::path const& path, std::string const& sText)
{
    // An empty text still leaves a file of length 0, which the damaged-file cases rely on. The
    // stream does not create folders; SetUp has done that.
    std::ofstream os(path, std::ios::binary | std::ios::trunc);
    os << sText;
}

// A fresh, bound instance, a root folder of its own and the foam build's rules.
class OptionsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With an empty path Folder() would be relative, and the tests would write below the
        // working directory.
        ASSERT_FALSE(m_folder.Path().empty());
        *SSetupOptions::Instance() = SSetupOptions();
        // The binding follows the reset so that it is made on the fresh object. Tests that reset
        // the instance again repeat the two steps in this order.
        Options().Bind(&m_shared);
        // The flag is a global that outlives the test, so its value is saved before it is changed
        // and put back in TearDown. Without that, later tests in the same process would run under
        // the foam rules.
        m_fWasSpumex = g_fIsSpumex;
        g_fIsSpumex = true;
        fs::create_directories(Folder());
    }
    void TearDown() override { g_fIsSpumex = m_fWasSpumex; }

    SSetupOptions& Options() const { return m_scope.Options(); }
    // The part after the temporary folder must not begin with a slash: path's operator/ drops the
    // left side when the right side is absolute, and the tests would then work on the real
    // /var/opt/lib.
    fs::path Folder() const { return m_folder.Path() / "var/opt/lib" / s_szModel / "setup"; }
    fs::path ModuleFile() const { return Folder() / s_szSerial; }
    fs::path CommonFile() const { return Folder() / "common"; }
    // Load and Save get the same temporary folder as their root, so the files they use are the
    // ones that ModuleFile() and CommonFile() name.
    CSysRoot Root() const { return CSysRoot(m_folder.Path().string()); }

    bool Load(std::string* psProblem = nullptr)
    {
        return Options().Load(s_szModel, s_szSerial, Root(), psProblem);
    }
    // Version 0 leaves the choice to Save, which then writes a "Version 8" header; another number,
    // such as 11, goes into the headers as given.
    bool Save(int iVersion = 0) { return Options().Save(s_szModel, s_szSerial, iVersion, Root()); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> vs;
        // The iterator also returns names that begin with a dot, so a leftover lock or temporary
        // file shows up in the list.
        for (fs::directory_entry const& entry : fs::directory_iterator(Folder()))
            vs.push_back(entry.path().filename().string());
        // Directory order is unspecified. Sorted by bytes, '.' comes before '0' and '0' before
        // 'c', which is the order the expected lists use.
        std::sort(vs.begin(), vs.end());
        return vs;
    }

    CSetupScope const m_scope;
    CTempFolder const m_folder;
    // Bind gets the address of this member, so it has to live as long as the test uses the
    // options; a local in SetUp would be gone by then.
    SSharedSetup m_shared;
    bool m_fWasSpumex = false;
};
} // namespace

// Runs one load for each reference case, each from fresh options, so that a value left from the
// previous version cannot stand in for one that was not read.
TEST_F(OptionsFile, EveryVersionReadsIntoTheRightOptions)
{
    for (SOptionsFileCase const& c : s_aOptionsFiles)
    {
        SCOPED_TRACE("version " + std::to_string(c.m_iVersion));
        *SSetupOptions::Instance() = SSetupOptions();
        Options().Bind(&m_shared);
        // Resetting the instance does not reset m_shared, which is a separate object, so it gets
        // its defaults here.
        m_shared.SetDefaults();
        // A known address is in place before the load, so that the check against m_sExpectedMail
        // can tell an address taken from the file from one that was left alone.
        std::strcpy(m_shared.m_szEMailAddress, s_szKeptMail);
        Write(ModuleFile(), c.m_sModule);
        Write(CommonFile(), c.m_sCommon);

        std::string sProblem;
        EXPECT_TRUE(Load(&sProblem)) << sProblem;
        EXPECT_EQ(Flatten(Options()), c.m_vdExpected);
        EXPECT_STREQ(m_shared.m_szEMailAddress, c.m_sExpectedMail.c_str());
        // One list serves every version: codes stored in an older numbering have to come out as
        // the same current codes.
        EXPECT_EQ(CommonCodes(m_shared),
                  std::vector<int>(std::begin(s_aiCommonExpected), std::end(s_aiCommonExpected)));
        // A 2000 cm3 cell reads with the large cell's types.
        EXPECT_TRUE(Options().m_CalibrationData.HasLargeCell());
        // The exact list also proves that a good file is not moved aside, since no ".damaged" name
        // may appear. The lock file stays in the folder after use.
        EXPECT_EQ(Names(), (std::vector<std::string>{".common.lock", s_szSerial, "common"}));
    }
}

// Loads the reference files and saves over them. A field that is lost on reading or formatted
// differently on writing changes the bytes, so this checks reader and writer against each other
// and against the reference.
TEST_F(OptionsFile, VersionEightIsWrittenByteForByte)
{
    Write(ModuleFile(), s_sModuleV8);
    Write(CommonFile(), s_sCommonV8English);
    ASSERT_TRUE(Load());
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadAll(ModuleFile()), s_sModuleV8);
    EXPECT_EQ(ReadAll(CommonFile()), s_sCommonV8English);
    // Nothing of the replacement is left behind.
    EXPECT_EQ(Names(), (std::vector<std::string>{".common.lock", s_szSerial, "common"}));
}

TEST_F(OptionsFile, DefaultsOfATenCubicCentimetreModule)
{
    // Nothing is loaded here, so the saved files consist of the built-in defaults plus the values
    // set below: cell volumes of 10, 3.5 and 1, and 5 for each expansion volume.
    SCalibrationDataSetup& c = Options().m_CalibrationData;
    c.SetNominalCellVolume(10);
    c.m_atCellVolume[0].SetValue(10);
    c.m_atCellVolume[1].SetValue(3.5);
    c.m_atCellVolume[2].SetValue(1);
    for (auto& t : c.m_atExpansionVolume)
        t.SetValue(5);
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadAll(ModuleFile()), s_sModuleDefaults);
    EXPECT_EQ(ReadAll(CommonFile()), s_sCommonDefaults);
}

TEST_F(OptionsFile, AVersionOtherThanZeroGoesIntoBothHeaders)
{
    ASSERT_TRUE(Save(11));
    for (fs::path const& path : {ModuleFile(), CommonFile()})
    {
        // Only the start is compared: the version line, a blank line and the beginning of the
        // first heading.
        std::string const sText = ReadAll(path);
        EXPECT_TRUE(sText.starts_with("Setup Options Version 11\n\n# ")) << sText;
    }
    // A newer version reads with the current layout.
    Options().m_ReportOptions.m_tDisplayMode.SetValue(NNamedValues::EValue(104));
    // The display mode in memory was moved to 104 after the save, so the 102 expected below can
    // only come from the load. Version 11 by itself is no reason to report damage.
    ASSERT_TRUE(Load());
    EXPECT_EQ(Options().m_ReportOptions.m_tDisplayMode.GetValue(), 102);
}

TEST_F(OptionsFile, HeadingsFollowTheLanguageAndAreNotRead)
{
    m_shared.m_eLanguage = NNamedValues::EValue(901);
    Options().m_AnalysisParameters.m_tPurgeCount.SetValue(33);
    ASSERT_TRUE(Save());
    std::string const sGerman = ReadAll(ModuleFile());
    // The expected heading is built from string 1501 in language 901 instead of being spelled out,
    // so a change of wording does not break the test.
    std::string const sHeading = MakeSectionHeading(
        NNamedValues::String(NNamedValues::EValue(1501), NNamedValues::EValue(901)).GetStringPtr());
    EXPECT_NE(sGerman.find(sHeading), std::string::npos);

    *SSetupOptions::Instance() = SSetupOptions();
    Options().Bind(&m_shared);
    // Memory now says 900 while the headings in the file are in language 901. A reader that
    // matched heading text would fail here; the 901 checked at the end comes from the "common"
    // file.
    m_shared.m_eLanguage = NNamedValues::EValue(900);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Options().m_AnalysisParameters.m_tPurgeCount.GetValue(), 33);
    EXPECT_EQ(m_shared.m_eLanguage, 901);
}

TEST_F(OptionsFile, MissingFilesGiveTheDefaults)
{
    // Purge count, baud rate and mail address are moved off their defaults first, so that the load
    // must visibly put back 10, 608 and an empty address. A missing file counts as success, not as
    // damage.
    Options().m_AnalysisParameters.m_tPurgeCount.SetValue(5);
    m_shared.m_eBaudRate = NNamedValues::EValue(602);
    std::strcpy(m_shared.m_szEMailAddress, "x@y");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Options().m_AnalysisParameters.m_tPurgeCount.GetValue(), 10);
    EXPECT_EQ(m_shared.m_eBaudRate, 608);
    EXPECT_STREQ(m_shared.m_szEMailAddress, "");

    // Only the module's file missing: "common" still sets the shared part.
    Write(CommonFile(), s_sCommonV8English);
    ASSERT_TRUE(Load());
    // The default is 608, so 609 shows that "common" was read although the module's file is
    // absent.
    EXPECT_EQ(m_shared.m_eBaudRate, 609);
}

TEST_F(OptionsFile, WithoutTheFoamMethodsTheStandardMethodAndCentimetres)
{
    // SetUp has turned the flag on and TearDown restores it, so it can simply be cleared here. The
    // rule reaches both parts: the method belongs to the module, the sample size unit to the
    // shared setup.
    g_fIsSpumex = false;
    Write(ModuleFile(), s_sModuleV8);
    Write(CommonFile(), s_sCommonV8English);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Options().m_AnalysisParameters.m_tAnalysisMethod.GetValue(), 4200);
    EXPECT_EQ(m_shared.m_eSampleSizeUnit, 802);
}

TEST_F(OptionsFile, OldCodesOutsideTheirRangeAndUnknownCommonCodes)
{
    // Version 0: display mode 6 and method 250 in the old numbering.
    std::string sModule = s_aOptionsFiles[0].m_sModule;
    // The newlines on both sides make the search match a whole line, not digits inside a longer
    // number. If the line were absent, replace would throw std::out_of_range, so a changed
    // reference file cannot pass unnoticed.
    sModule.replace(sModule.find("\n252\n"), 5, "\n250\n");
    // The search takes the first line that holds just 7, so the reference file must not have such
    // a line before the display mode.
    sModule.replace(sModule.find("\n7\n"), 3, "\n6\n");
    Write(ModuleFile(), sModule);
    // Version 4: baud 48 is beyond the old run and stays beyond the new one.
    std::string sCommon = s_aOptionsFiles[4].m_sCommon;
    sCommon.replace(sCommon.find("\n47\n"), 4, "\n48\n");
    Write(CommonFile(), sCommon);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Options().m_AnalysisParameters.m_tAnalysisMethod.GetValue(), 4201);
    EXPECT_EQ(Options().m_ReportOptions.m_tDisplayMode.GetValue(), 103);
    // The code is shifted, not limited to a known one: 48 + 562 = 610, and the load still
    // succeeds.
    EXPECT_EQ(m_shared.m_eBaudRate, 610);
}

TEST_F(OptionsFile, DamagedFilesAreReportedAndMovedAside)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sModule;
        std::string m_sCommon;
        // Exactly one of the two is true in each row. It selects the path that the problem text
        // must contain and the file that must have been moved.
        bool m_fModuleDamaged, m_fCommonDamaged;
    };
    std::string const sModule = s_sModuleV8;
    std::string const sCommon = s_sCommonV8English;
    // Keeps what stands before the first match. If the text were not found, the whole file would
    // stay and the case would fail on EXPECT_FALSE(Load()), so a stale search text is noticed.
    auto const cut = [](std::string const& s, char const* pszFrom)
    { return s.substr(0, s.find(pszFrom)); };
    // The text is taken by value, so the shared originals stay intact for the other rows.
    auto const swap = [](std::string s, char const* pszOld, char const* pszNew)
    { return s.replace(s.find(pszOld), std::strlen(pszOld), pszNew); };
    std::vector<SCase> const vCases = {
        {"cut in the report section", cut(sModule, "501\n"), sCommon, true, false},
        {"empty", "", sCommon, true, false},
        {"a word for a number", swap(sModule, "1.234", "dense"), sCommon, true, false},
        {"a vector of 99 entries", swap(sModule, "3 [ 2000.5", "99 [ 2000.5"), sCommon, true,
         false},
        {"a vector without its bracket", swap(sModule, "3 [ 1000.5", "3 1000.5"), sCommon, true,
         false},
        {"a version that is no number", swap(sModule, "Version 8", "Version x"), sCommon, true,
         false},
        {"a mail address without its end", sModule, swap(sCommon, "com\"", "com"), false, true},
        {"common cut after the baud rate", sModule, cut(sCommon, "700\n"), false, true},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Each case needs an empty folder. A "0123.damaged" left from the row before would push
        // the new one to another name, and the content check would read the old file.
        for (fs::directory_entry const& entry : fs::directory_iterator(Folder()))
            fs::remove(entry.path());
        Write(ModuleFile(), c.m_sModule);
        Write(CommonFile(), c.m_sCommon);
        std::string sProblem;
        EXPECT_FALSE(Load(&sProblem));
        // The message has to name the full path of the file that is damaged, not just say that
        // loading failed.
        EXPECT_NE(sProblem.find(c.m_fModuleDamaged ? ModuleFile().string() : CommonFile().string()),
                  std::string::npos)
            << sProblem;
        // The damaged file is kept as it was; start-up then saves afresh.
        if (c.m_fModuleDamaged)
        {
            EXPECT_FALSE(fs::exists(ModuleFile()));
            EXPECT_EQ(ReadAll(Folder() / "0123.damaged"), c.m_sModule);
        }
        if (c.m_fCommonDamaged)
        {
            EXPECT_FALSE(fs::exists(CommonFile()));
            EXPECT_EQ(ReadAll(Folder() / "common.damaged"), c.m_sCommon);
        }
        // A failed load must leave options that can be saved, and the new file must then read
        // without a complaint.
        ASSERT_TRUE(Save());
        EXPECT_TRUE(Load());
    }
    // A second damaged file does not replace the first one kept.
    Write(ModuleFile(), "");
    // The last case of the loop damaged "common" and began with an empty folder, so there is no
    // "0123.damaged" yet: this load creates it, and the next one has to use "-2".
    EXPECT_FALSE(Load());
    Write(ModuleFile(), "");
    EXPECT_FALSE(Load());
    EXPECT_TRUE(fs::exists(Folder() / "0123.damaged"));
    EXPECT_TRUE(fs::exists(Folder() / "0123.damaged-2"));
}

TEST_F(OptionsFile, ALongMailAddressKeepsTheFieldTerminated)
{
    std::string sCommon = s_sCommonV8English;
    std::size_t const uiOpen = sCommon.find('"');
    // The count is the distance between the quotes less one, so both quotes stay and only the text
    // between them is replaced. With quotes at 10 and 14, three characters from position 11 on are
    // exchanged.
    sCommon.replace(uiOpen + 1, sCommon.find('"', uiOpen + 1) - uiOpen - 1, std::string(400, 'm'));
    Write(CommonFile(), sCommon);
    ASSERT_TRUE(Load());
    // Of the 400 characters 319 are kept, which with the terminator makes 320 bytes. The excess is
    // dropped without the file being treated as damaged.
    EXPECT_EQ(std::strlen(m_shared.m_szEMailAddress), 319u);
    EXPECT_EQ(m_shared.m_eBaudRate, 609);
}

TEST_F(OptionsFile, AFailedSaveKeepsThePreviousFile)
{
    ASSERT_TRUE(Save());
    std::string const sBefore = ReadAll(ModuleFile());
    // A folder where the temporary file would go: the save fails, the file stays.
    fs::create_directory(Folder() / ".0123.tmp");
    // The value differs from the one saved before, so a save that did get through would change the
    // bytes compared below.
    Options().m_AnalysisParameters.m_tPurgeCount.SetValue(44);
    EXPECT_FALSE(Save());
    EXPECT_EQ(ReadAll(ModuleFile()), sBefore);
}

TEST_F(OptionsFile, AFileThatCannotBeSavedIsToldOnce)
{
    // The collector has to exist before the first save, or the line it should catch would be
    // missed.
    CReportLines const lines;
    fs::create_directory(Folder() / ".0123.tmp");
    EXPECT_FALSE(Save());
    EXPECT_FALSE(Save());
    // This is an ASSERT because the next check reads element 0. Both saves fail, but only one line
    // may be reported.
    ASSERT_EQ(lines.Lines().size(), 1u);
    // "File exists" is the system text for EEXIST, the error an exclusive create gives when the
    // name is taken, even by a folder.
    EXPECT_EQ(lines.Lines()[0], "vtr_app: options file " + ModuleFile().string() +
                                    " cannot be written: File exists");
}

TEST_F(OptionsFile, TheCommonLockIsReleasedAfterUse)
{
    ASSERT_TRUE(Save());
    ASSERT_TRUE(Load());
    // There is no O_CREAT, so the lock file must already be there from the save and load above.
    int const fd = ::open((Folder() / ".common.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An flock belongs to the open file description, so this new one would conflict with a lock
    // still held even by the same process. LOCK_NB turns that into a failure instead of a hang.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}
