// The report dispatch of an analyzer: an analysis with print, transmit and mail set gives
// one lpr job per queue and one mailer call; Escape cancels a job; a missing port is
// reported but spooled; the HTML file is escaped, rewritten in place, pruned to five, and
// the mail failures each leave their error in the output queue.
#include "analyzerreports.h"

#include "analyzertestsupport.h"
#include "crashtest.h"
#include "directory.h"
#include "sharedsetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <sstream>
#include <vector>

using namespace NAnalyzerTest;
using NPcTest::CScopedEnv;
using NPcTest::ReadRecordedCalls;
using NPcTest::ReadText;
using NPcTest::SRecordedCall;
using NPcTest::WriteFile;

namespace
{
namespace fs = std::filesystem;

// The ampersand is decoded last: done first, "&amp;lt;" would become "&lt;" and then "<", although
// the escaped text was "&lt;". The search goes on one character behind each replacement, so a
// decoded "&" does not start a second match.
std::string UnescapeHTML(std::string s)
{
    for (auto const& [pszEntity, pszText] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}})
        for (std::size_t i = s.find(pszEntity); i != std::string::npos;
             i = s.find(pszEntity, i + 1))
            s.replace(i, std::string(pszEntity).size(), pszText);
    return s;
}

// Runs the analyzer with a real report dispatch inside a temporary folder. The ports are plain
// files there, and lpr and the mailer are both replaced by one recording command, so a test judges
// a job by the arguments and input found in the log. Errors are read from the output queue, which
// is a process-wide instance, so loops over cases clear it first.
class ReportDispatch : public CAnalyzerFixture
{
protected:
    void SetUp() override
    {
        if (m_sStandIn.empty())
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
        fs::create_directories(m_Folder.Path() / "root");
        fs::create_directories(m_Folder.Path() / "dev/usb");
        // The two ports count as present because these files exist; a test takes the printer away
        // by removing its file.
        WriteFile(m_Folder / "dev/usb/lp0", "");
        WriteFile(m_Folder / "dev/ttyAM0", "");
        // Both commands name the same program, so the tests can tell a print job from a mail only
        // by its arguments. The spool folders are looked up below "root", while the HTML files go
        // below the folder itself.
        WriteFile(m_Folder / "test.settings", "root = root\n"
                                              "command.lpr = " +
                                                  m_sStandIn +
                                                  "\ncommand.sendmail = " + m_sStandIn +
                                                  "\ndevice.printer = dev/usb/lp0\n"
                                                  "device.terminal = dev/ttyAM0\n"
                                                  "mail.domain = lab.example\n"
                                                  "clock.system = off\n");
        std::string sError;
        ASSERT_TRUE(m_Settings.Load(m_Folder / "test.settings", &sError)) << sError;
        m_pReports =
            std::make_unique<CAnalyzerReports>(m_Settings, CSysRoot(m_Folder.Path().string()));
        m_Analyzer.SetReportDispatch(m_pReports.get());
        Options().Bind(&m_Shared);
        std::strcpy(m_Shared.m_szEMailAddress, "lab@example.org");
        m_Shared.m_NetworkInterface.SetEMailServer("127.0.0.1");
        m_Analyzer.GetParameters().m_tSampleMass.SetValue(10.0);
        m_Module.m_dSample = 5.0;
    }
    // The options are bound to m_Shared, a member of this fixture, and must let go of it before it
    // is destroyed.
    void TearDown() override { Options().Bind(nullptr); }

    // Reads the whole log again at each call, so the calls add up over a test; a later check has
    // to allow for those made before.
    std::vector<SRecordedCall> Calls() const { return ReadRecordedCalls(m_sLog); }
    std::deque<CMessage> const& Output() const
    {
        return CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueOutput];
    }
    std::string HTMLFolder() const { return (m_Folder.Path() / "var/opt/html/0000").string(); }

    std::string const m_sStandIn = VTR_RECORDING_COMMAND;
    std::string const m_sLog = m_Folder / "calls.log";
    // Stands behind m_sLog because members are initialised in the order of their declaration, and
    // this one needs the finished path.
    CScopedEnv m_envLog{"VTR_RECORDING_LOG", m_sLog};
    CPcSettings m_Settings;
    SSharedSetup m_Shared;
    std::unique_ptr<CAnalyzerReports> m_pReports;
};
} // namespace

// Analyze alone has to lead to all three outputs; the test calls neither Print, Transmit nor the
// mail function itself. The sample ID holds "<", ">" and "&", so that it also shows where escaping
// takes place and where it does not.
TEST_F(ReportDispatch, AnAnalysisPrintsTransmitsAndMailsOnce)
{
    SReportOptionsSetup& r = Options().m_ReportOptions;
    r.m_tPrintReport.SetValue(NNamedValues::eYes);
    r.m_tTransmitReport.SetValue(NNamedValues::eYes);
    r.m_tEMailReport.SetValue(NNamedValues::eYes);
    m_Analyzer.GetParameters().m_tSampleID.SetValue("Ore <7> & co");
    m_Analyzer.Analyze(m_Console);

    std::vector<SRecordedCall> const vCalls = Calls();
    ASSERT_EQ(vCalls.size(), 3u);
    int nPrint = 0, nSerial = 0, nMail = 0;
    std::string sMailInput;
    for (SRecordedCall const& c : vCalls)
    {
        // The two lpr jobs differ in their queue argument. The mail is known by having exactly two
        // arguments, the program and the recipient, so an extra option passed to the mailer would
        // make the count of mails fail.
        auto const Has = [&c](char const* psz)
        { return std::find(c.m_vsArgv.begin(), c.m_vsArgv.end(), psz) != c.m_vsArgv.end(); };
        if (Has("-PPrint"))
            ++nPrint;
        else if (Has("-PSerial_Transmission"))
            ++nSerial;
        else if (c.m_vsArgv.size() == 2 && c.m_vsArgv[1] == "lab@example.org")
            ++nMail, sMailInput = c.m_sInput;
    }
    EXPECT_EQ(nPrint, 1);
    EXPECT_EQ(nSerial, 1);
    ASSERT_EQ(nMail, 1);
    std::string const sPath = m_pReports->HTMLFilePath(m_Analyzer);
    ASSERT_FALSE(sPath.empty());
    std::string const sFile = ReadText(sPath);
    // The subject carries the sample ID as typed, while the body is the HTML file byte for byte,
    // in which the same ID is escaped. The sender's domain comes from the settings file written in
    // SetUp.
    EXPECT_EQ(sMailInput, "From: 4175@lab.example\nContent-type: text/html\nSubject: 4175 SN: " +
                              Data().m_sSerialNumber + " ID: Ore <7> & co\n\n" + sFile + "\n\n");

    // The file: the unpaged report, escaped, in its <pre> block.
    std::ostringstream os;
    m_pReports->SendReport(m_Analyzer, os, true);
    // 13 is the length of the two tags with their line feeds, 6 and 7. A shorter file would make
    // the length in the substr below wrap around, so the test stops here.
    ASSERT_GE(sFile.size(), 13u);
    EXPECT_EQ(sFile.substr(0, 6), "<pre>\n");
    EXPECT_EQ(sFile.substr(sFile.size() - 7), "</pre>\n");
    std::string const sBody = sFile.substr(6, sFile.size() - 13);
    // No "<" may be left between the tags, although the sample ID has one. Decoding then has to
    // give back exactly the report that SendReport writes, which shows that escaping neither loses
    // nor adds text.
    EXPECT_EQ(sBody.find('<'), std::string::npos);
    EXPECT_EQ(UnescapeHTML(sBody), os.str());
    EXPECT_TRUE(Output().empty());
}

TEST_F(ReportDispatch, EscapeCancelsAndAMissingPortIsReportedButSpooled)
{
    // None of the three report options is set in this test, so the run itself starts no command,
    // and the calls counted below come from the explicit Print and Transmit.
    m_Analyzer.Analyze(m_Console);
    ASSERT_TRUE(Calls().empty());

    int nKeys = 0;
    // Escape comes at the third key poll and not at the first, so the job has already been waiting
    // for a while when it is cancelled.
    m_Console.m_fnKey = [&] { return ++nKeys == 3 ? eKeyEscape : eKeyNone; };
    m_Analyzer.Print(m_Console);
    EXPECT_TRUE(Calls().empty()) << "cancelled";
    m_Console.m_fnKey = nullptr;

    fs::remove(m_Folder.Path() / "dev/usb/lp0");
    m_Console.m_vMessages.clear();
    m_Analyzer.Print(m_Console);
    // The job reaches lpr although the port is gone. The operator is told twice: on the console at
    // once, and by the error left in the output queue.
    ASSERT_EQ(Calls().size(), 1u);
    ASSERT_FALSE(m_Console.m_vMessages.empty());
    EXPECT_EQ(m_Console.m_vMessages.front().GetFirstLine(), "Printer port");
    EXPECT_EQ(m_Console.m_vMessages.front().GetSecondLine(), "not responding");
    ASSERT_EQ(Output().size(), 1u);
    EXPECT_EQ(Output().front().GetFirstLine(), "PRT_ERR: Timeout,");

    // lpr refusing the job is the port's failure, not a full queue.
    CScopedEnv const exit("VTR_RECORDING_EXIT", "1");
    // The terminal's device file is still there, so the failing command alone accounts for the
    // timeout text. The queue was not cleared, which is why this error is the second one and is
    // read from the back.
    m_Analyzer.Transmit(m_Console);
    ASSERT_EQ(Output().size(), 2u);
    EXPECT_EQ(Output().back().GetFirstLine(), "TRN_ERR: Timeout,");
}

TEST_F(ReportDispatch, MailFailuresAreReportedInTheOutputQueue)
{
    // The empty ID is for the last check of this test, on the subject line of the one mail that
    // gets as far as the mailer.
    m_Analyzer.GetParameters().m_tSampleID.SetValue("");
    m_Analyzer.Analyze(m_Console);
    // Each case spoils one thing that a mail needs: the address, the server, the file, the
    // mailer's success, or the form of the recipient. The last two addresses are refused before a
    // process is started, because a leading dash could be read as an option and a blank could part
    // two recipients.
    struct
    {
        char const* m_pszName;
        std::function<void()> m_fnBreak;
        char const* m_pszFirst;
        char const* m_pszSecond;
    } const asCases[] = {
        {"no address", [&] { m_Shared.m_szEMailAddress[0] = '\0'; }, "TRN_ERR: No e-mail",
         "address specified"},
        {"no server", [&] { m_Shared.m_NetworkInterface.SetEMailServer(""); }, "TRN_ERR: No e-mail",
         "server specified"},
        {"file removed", [&] { fs::remove(m_pReports->HTMLFilePath(m_Analyzer)); },
         "TRN_ERR: Error", "sending e-mail"},
        {"mailer fails", [] { setenv("VTR_RECORDING_EXIT", "1", 1); }, "TRN_ERR: Error",
         "sending e-mail"},
        {"option as recipient", [&] { std::strcpy(m_Shared.m_szEMailAddress, "-oQ/tmp"); },
         "TRN_ERR: Error", "sending e-mail"},
        {"two recipients", [&] { std::strcpy(m_Shared.m_szEMailAddress, "a@b.c d@e.f"); },
         "TRN_ERR: Error", "sending e-mail"},
    };
    for (auto const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CMessageQueue::Instance().Clear();
        // Puts everything back that an earlier case may have spoiled. The file is written again as
        // well, since one case removes it, and all of this has to come before m_fnBreak.
        std::strcpy(m_Shared.m_szEMailAddress, "lab@example.org");
        m_Shared.m_NetworkInterface.SetEMailServer("127.0.0.1");
        m_pReports->PrintHTMLReport(m_Analyzer, false);
        c.m_fnBreak();
        m_Analyzer.SendEMailReport(m_Console);
        // Cleared before the assertion, which may leave the test: a value left behind would make
        // the commands of later cases and tests fail too.
        unsetenv("VTR_RECORDING_EXIT");
        ASSERT_EQ(Output().size(), 1u);
        EXPECT_EQ(Output().front().GetFirstLine(), c.m_pszFirst);
        EXPECT_EQ(Output().front().GetSecondLine(), c.m_pszSecond);
    }
    // Only the failing mailer was started; an empty sample ID leaves " ID: " out.
    std::vector<SRecordedCall> const vCalls = Calls();
    ASSERT_EQ(vCalls.size(), 1u);
    // The blank line follows the serial number directly, so neither " ID: " nor a trailing space
    // is in the subject.
    EXPECT_NE(vCalls[0].m_sInput.find("SN: " + Data().m_sSerialNumber + "\n\n<pre>"),
              std::string::npos);
}

// Line breaks in the serial number or sample ID must not end the subject line, or the rest would
// be read as a header of its own, here a further recipient. Each such character becomes one space:
// "08\n15" gives "08 15", and the pair "\r\n" gives two spaces before "Bcc".
TEST_F(ReportDispatch, HeaderTextsCannotAddHeaderLines)
{
    m_Analyzer.Analyze(m_Console);
    m_pReports->PrintHTMLReport(m_Analyzer, false);
    ASSERT_TRUE(
        m_pReports->SendMail("08\n15", "a\r\nBcc: x@y.z", m_pReports->HTMLFilePath(m_Analyzer)));
    std::vector<SRecordedCall> const vCalls = Calls();
    ASSERT_EQ(vCalls.size(), 1u);
    EXPECT_NE(vCalls[0].m_sInput.find("Subject: 4175 SN: 08 15 ID: a  Bcc: x@y.z\n\n"),
              std::string::npos);
}

TEST_F(ReportDispatch, EachRunGetsItsFileAndTheFiveNewestStay)
{
    std::vector<std::string> vPaths;
    for (int i = 0; i < 7; ++i)
    {
        // Seven runs are made, two more than are kept. The first file is dated one hour back and
        // the last seven, so the order by time is the reverse of the order of writing.
        m_Analyzer.GetParameters().m_tSampleID.SetValue("run");
        m_Analyzer.Analyze(m_Console);
        vPaths.push_back(m_pReports->HTMLFilePath(m_Analyzer));
        // Later runs' files look older, as after the clock was set back.
        fs::last_write_time(vPaths.back(),
                            fs::file_time_type::clock::now() - std::chrono::hours(i + 1));
    }
    int nLeft = 0;
    // Counts just the files ending in .html, so anything else in the folder does not disturb the
    // number.
    for (fs::directory_entry const& e :
         fs::directory_iterator(fs::path(vPaths.back()).parent_path()))
        nLeft += e.path().extension() == ".html" ? 1 : 0;
    EXPECT_EQ(nLeft, 5);
    EXPECT_TRUE(fs::exists(vPaths.back())) << "the file just written stays";
    // A rewrite goes to the run's own file, however old it looks.
    m_pReports->PrintHTMLReport(m_Analyzer, false);
    // The path must not change with the rewrite: the file belongs to the run, not to the moment of
    // writing.
    EXPECT_EQ(m_pReports->HTMLFilePath(m_Analyzer), vPaths.back());
}

TEST_F(ReportDispatch, AFullQueueCancelsTheJobWithItsOwnText)
{
    m_Analyzer.Analyze(m_Console);
    struct
    {
        char const* m_pszQueue;
        bool m_fTransmit;
        char const* m_pszFirst;
        char const* m_pszSecond;
    } const asCases[] = {
        {"root/var/spool/lpd/lp", false, "PRT_ERR: Queue full", "Print cancelled"},
        {"root/var/spool/lpd/serial", true, "TRN_ERR: Queue full", "Trans. cancelled"},
    };
    for (auto const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszQueue);
        fs::create_directories(m_Folder.Path() / c.m_pszQueue);
        // Fills the queue's spool folder with 90 empty files, enough for the dispatch to take it
        // as full. The printer's folder is filled in the first case and the serial one in the
        // second, so each case meets its own full queue.
        for (int i = 0; i < 90; ++i)
            WriteFile((m_Folder.Path() / c.m_pszQueue / ("job" + std::to_string(i))).string(), "");
        CMessageQueue::Instance().Clear();
        if (c.m_fTransmit)
            m_Analyzer.Transmit(m_Console);
        else
            m_Analyzer.Print(m_Console);
        ASSERT_EQ(Output().size(), 1u);
        EXPECT_EQ(Output().front().GetFirstLine(), c.m_pszFirst);
        EXPECT_EQ(Output().front().GetSecondLine(), c.m_pszSecond);
    }
    // Checked after both cases: a full queue has to be noticed before lpr is started, not from its
    // answer.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ReportDispatch, CalibrationRunsPickTheirReports)
{
    SCalibrationDataSetup& group = Options().m_CalibrationData;
    group.ResetNominalVolumes(10, true);
    // Declined at the standard: the offset run is the current data set.
    m_Console.m_dqStarts = {eKeyDone, eKeyEscape};
    m_Analyzer.Calibrate(m_Console);
    std::ostringstream osPrinted, osSent;
    m_pReports->SendReport(m_Analyzer, osPrinted, false);
    m_pReports->SendData(m_Analyzer, osSent);
    EXPECT_NE(osPrinted.str().find("Zero Cell Volume Report"), std::string::npos);
    // An offset run has a printed report but nothing to transmit. The receiver still gets a
    // sentence that says so and the closing \x1A, so it does not wait for more.
    EXPECT_EQ(osSent.str(), "No collected data to report, or all cycles excluded.\r\n\x1A");
    CHTMLDirectory const html("4175", m_Analyzer.GetStorageName(),
                              CSysRoot(m_Folder.Path().string()));
    EXPECT_NE(ReadText(html.OffsetCalibrationFilePath()).find("Zero Cell Volume Report"),
              std::string::npos);

    // The whole calibration: its report printed and transmitted.
    m_Analyzer.GetParameters().m_tCalStdVolume.SetValue(3.0);
    m_Console.m_dqStarts = {eKeyEnter};
    bool fInserted = false;
    // The standard goes into the cell at the first key poll of the scale part, not earlier, since
    // the offset runs come before it. Its 3.0 equals the standard volume entered above, and the
    // flag keeps it from being set again at later polls.
    m_Console.m_fnKey = [&]
    {
        if (!fInserted && m_Analyzer.GetOperation() == NOperation::eScaleCalibration)
        {
            fInserted = true;
            m_Module.m_dSample = 3.0;
        }
        return eKeyNone;
    };
    m_Analyzer.Calibrate(m_Console);
    std::ostringstream osPrinted2, osSent2;
    m_pReports->SendReport(m_Analyzer, osPrinted2, false);
    m_pReports->SendData(m_Analyzer, osSent2);
    EXPECT_NE(osPrinted2.str().find("Calibration Report"), std::string::npos);
    EXPECT_NE(osPrinted2.str().find("Average Scale Factor:"), std::string::npos);
    EXPECT_NE(osSent2.str().find("\"Calibration\"\r\n"), std::string::npos);
    // The closing \x1A ends a full transmission just as it ended the one without data.
    EXPECT_EQ(osSent2.str().back(), '\x1A');
    EXPECT_NE(ReadText(html.SlopeCalibrationFilePath()).find("Calibration Report"),
              std::string::npos);
}

// A recutting run reports only once its repeat analysis has run, and then both analyses:
// the printed report and the HTML file show the two tables, the transmission both cycle
// tables.
TEST_F(ReportDispatch, ARecuttingRunReportsBothAnalysesAfterTheRepeat)
{
    SReportOptionsSetup& r = Options().m_ReportOptions;
    r.m_tPrintReport.SetValue(NNamedValues::eYes);
    r.m_tTransmitReport.SetValue(NNamedValues::eYes);
    r.m_tTransmissionFormat.SetValue(NNamedValues::EValue(501));
    m_Analyzer.GetParameters().m_tAnalysisMethod.SetValue(NNamedValues::EValue(4202));
    m_Analyzer.GetParameters().m_tSampleVolumeBy.SetValue(NNamedValues::EValue(4301));
    m_Analyzer.GetParameters().m_tGeometricVolume.SetValue(10.0);
    int nRepeatKeys = 0;
    m_Console.m_fnKey = [&]
    {
        // Nothing is queued while the operator still has to cut the sample.
        if (m_Analyzer.GetOperation() == NOperation::eRepeatAnalysis && nRepeatKeys++ == 0)
        {
            EXPECT_TRUE(Calls().empty());
        }
        return eKeyNone;
    };
    m_Analyzer.Analyze(m_Console);
    ASSERT_GT(nRepeatKeys, 0) << "the repeat analysis ran";

    std::vector<SRecordedCall> const vCalls = Calls();
    ASSERT_EQ(vCalls.size(), 2u);
    // The printed job is recorded first and the transmission second. Each call's last argument is
    // the path of the spooled file, from which the text is read.
    std::string const sPrinted = ReadText(vCalls[0].m_vsArgv.back());
    std::string const sSent = ReadText(vCalls[1].m_vsArgv.back());
    std::string const sHTML = ReadText(m_pReports->HTMLFilePath(m_Analyzer));
    for (std::string const* p : {&sPrinted, &sHTML})
    {
        std::size_t const uiFirst = p->find("Analysis Prior to Recutting");
        std::size_t const uiRepeat = p->find("Repeat Analysis After Recutting");
        ASSERT_NE(uiFirst, std::string::npos);
        ASSERT_NE(uiRepeat, std::string::npos);
        EXPECT_LT(uiFirst, uiRepeat);
        // Three rows in each table, and the summary of the two.
        EXPECT_NE(p->find("\n   3 ", uiFirst), std::string::npos);
        // Row 3 has to turn up before the second heading, otherwise it would be the repeat's row
        // and the first table would be short. The search from uiRepeat then asks for a row 3 of
        // its own.
        EXPECT_LT(p->find("\n   3 ", uiFirst), uiRepeat);
        EXPECT_NE(p->find("\n   3 ", uiRepeat), std::string::npos);
        EXPECT_NE(p->find("Open Cell Volume:", uiRepeat), std::string::npos);
    }
    // The method's lines, then each analysis' cycle count and table.
    ASSERT_NE(m_Analyzer.GetPreviousData(), nullptr);
    EXPECT_NE(sSent.find("\"Corr. by recutting\"\r\n"), std::string::npos);
    // Three line ends and then the first row, so the text marks the start of a cycle table. The
    // second search begins one byte further on, or it would find the same table again.
    char const szTable[] = "\r\n\r\n\r\n1, ";
    std::size_t const uiTable1 = sSent.find(szTable);
    ASSERT_NE(uiTable1, std::string::npos);
    std::size_t const uiTable2 = sSent.find(szTable, uiTable1 + 1);
    ASSERT_NE(uiTable2, std::string::npos);
    // The three bytes in front of the table are the end of the line before it, here the repeat's
    // count of 3 cycles.
    EXPECT_EQ(sSent.substr(uiTable2 - 3, 3), "3\r\n");
    for (auto const& [uiTable, pData] :
         {std::pair{uiTable1, m_Analyzer.GetPreviousData()}, std::pair{uiTable2, &Data()}})
    {
        std::ostringstream os;
        os << "1, " << pData->P1(0) << ", " << pData->P2(0) << ", ";
        // The row starts 6 bytes behind the match, after three line ends of two bytes each.
        // Comparing the first cycle's pressures with each data set shows that the first analysis
        // is sent first and that neither table is sent twice.
        EXPECT_EQ(sSent.find(os.str(), uiTable), uiTable + 6) << os.str();
    }
    EXPECT_EQ(sSent.back(), '\x1A');
}

// After a restart the analyzer holds the two runs begun last. A recutting report joins them
// only when the older is the first part of the newer, of the same sample: never a first part
// whose repeat never ran with the next sample's.
TEST_F(ReportDispatch, ARecuttingReportAfterARestartJoinsOnlyTheSameSample)
{
    struct SRun
    {
        char const* m_pszSample;
        bool m_fRepeated; // else the cut sample is declined and the repeat never runs
    };
    struct SCase
    {
        char const* m_pszName;
        std::vector<SRun> m_vRuns;
        bool m_fJoined;
    };
    // In the second case both runs are first parts, of different samples. The older one is
    // therefore at hand as the previous data set but must not be printed as if it belonged to the
    // newer.
    SCase const aCases[] = {
        {"a run and its repeat", {{"A-1", true}}, true},
        {"the next sample after a repeat that never ran", {{"A-1", false}, {"B-2", false}}, false},
    };
    SAnalysisParameters& p = m_Analyzer.GetParameters();
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        for (SRun const& run : c.m_vRuns)
        {
            p.m_tAnalysisMethod.SetValue(NNamedValues::EValue(4202));
            p.m_tSampleVolumeBy.SetValue(NNamedValues::EValue(4301));
            p.m_tGeometricVolume.SetValue(10.0);
            p.m_tSampleID.SetValue(run.m_pszSample);
            m_Console.m_dqStarts.clear();
            // The Escape answers the request to put in the cut sample, so the repeat is declined.
            // The list is emptied before each run, so that no answer is left over from the run
            // before.
            if (!run.m_fRepeated)
                m_Console.m_dqStarts.push_back(eKeyEscape);
            m_Analyzer.Analyze(m_Console);
        }
        // Reads the data sets back from disk, so the report has to tell from the stored runs alone
        // whether they belong together.
        m_Analyzer.LoadDataSetsFromDisk();
        // Holds in both cases, so the joining below cannot depend merely on whether a previous
        // data set exists.
        ASSERT_NE(m_Analyzer.GetPreviousData(), nullptr);
        EXPECT_EQ(Data().m_Parameters.m_tSampleID.GetValue(), c.m_vRuns.back().m_pszSample);
        std::ostringstream os;
        m_pReports->SendReport(m_Analyzer, os, false);
        EXPECT_NE(os.str().find("Analysis Prior to Recutting"), std::string::npos);
        EXPECT_EQ(os.str().find("Repeat Analysis After Recutting") != std::string::npos,
                  c.m_fJoined);
    }
}

// The other foam methods pick their own reports; an unknown method queues an empty job.
TEST_F(ReportDispatch, TheFoamMethodsPickTheirReports)
{
    // A null text marks the method that has no report. The printed and transmitted names differ in
    // wording, so each is looked for on its own.
    struct
    {
        int m_iMethod;
        char const* m_pszPrinted;
        char const* m_pszSent;
    } const asCases[] = {
        {4201, "Correction using Cell Dimensions", "\"Corr. by cell dims\"\r\n"},
        {4202, "Analysis Prior to Recutting", "\"Corr. by recutting\"\r\n"},
        {4203, "No Correction", "\"No correction\"\r\n"},
        {4204, "Compressibility Test", "\"Compressibility test\"\r\n"},
        {4205, "Cell Fracture Test", "\"Cell fracture test\"\r\n"},
        {4206, nullptr, nullptr},
    };
    for (auto const& c : asCases)
    {
        SCOPED_TRACE(c.m_iMethod);
        m_Analyzer.GetParameters().m_tAnalysisMethod.SetValue(NNamedValues::EValue(c.m_iMethod));
        // No cut sample asked for: the repeat of method B is declined.
        m_Console.m_dqStarts = {eKeyEscape};
        m_Analyzer.Analyze(m_Console);
        std::ostringstream osPrinted, osSent;
        m_pReports->SendReport(m_Analyzer, osPrinted, false);
        m_pReports->SendData(m_Analyzer, osSent);
        if (c.m_pszPrinted == nullptr)
        {
            EXPECT_EQ(osPrinted.str(), "");
            EXPECT_EQ(osSent.str(), "");
            // The runs before this one may have left calls in the log, so the new job is found by
            // counting from here. Its spooled file exists but is empty.
            std::size_t const nBefore = Calls().size();
            m_Analyzer.Print(m_Console);
            std::vector<SRecordedCall> const vCalls = Calls();
            ASSERT_EQ(vCalls.size(), nBefore + 1);
            EXPECT_EQ(ReadText(vCalls.back().m_vsArgv.back()), "");
            continue;
        }
        // The title is the same for all foam methods; it is the subtitle checked next that tells
        // which report was picked.
        EXPECT_NE(osPrinted.str().find("Corrected Volume Report"), std::string::npos);
        EXPECT_NE(osPrinted.str().find(c.m_pszPrinted), std::string::npos);
        EXPECT_NE(osSent.str().find(c.m_pszSent), std::string::npos);
    }
}

// The run's HTML file is rewritten in place after each cycle: whenever the operator could
// look, it holds the rows of the cycles so far.
TEST_F(ReportDispatch, TheHTMLFileFollowsEachCycle)
{
    Options().m_AnalysisParameters.m_tCycleCount.SetValue(4);
    std::string sPath;
    int nSeen = 0;
    // The key polls serve as looks at the file while the analysis is running. A look counts just
    // when the number of cycles has changed since the last one, so the file is not read again at
    // each poll.
    m_Console.m_fnKey = [&]
    {
        CCollectedData const* pData = m_Analyzer.GetCurrentData();
        std::string const sNow = m_pReports->HTMLFilePath(m_Analyzer);
        if (pData == nullptr || sNow.empty() || pData->m_nCycles == nSeen)
            return eKeyNone;
        nSeen = pData->m_nCycles;
        if (sPath.empty())
            sPath = sNow;
        EXPECT_EQ(sNow, sPath) << "one file for the whole run";
        std::string const sFile = ReadText(sNow);
        // Goes one row past the finished cycles: after 2 cycles, rows 1 and 2 must be there and
        // row 3 must not. That catches a file that lags behind as well as one that shows a cycle
        // too early.
        for (int i = 1; i <= nSeen + 1; ++i)
        {
            char acRow[16];
            std::snprintf(acRow, sizeof acRow, "\n    %3d", i);
            EXPECT_EQ(sFile.find(acRow) != std::string::npos, i <= nSeen)
                << "row " << i << " after " << nSeen << " cycles";
        }
        return eKeyNone;
    };
    m_Analyzer.Analyze(m_Console);
    // Shows that the polls met the file up to the last cycle; had the function returned early each
    // time, the checks inside it would never have run.
    EXPECT_EQ(nSeen, 4);
    EXPECT_EQ(m_pReports->HTMLFilePath(m_Analyzer), sPath);
}

// A run's report rewritten again and again (a new sample ID each time) by a child killed as
// it enters its Nth write or rename (crashtest.h): the file is always a whole report, the
// one last reported written or the next.
TEST_F(ReportDispatch, AKilledRewriteLeavesTheLastReportOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    constexpr int ciGenerations = 3;
    m_Analyzer.Analyze(m_Console);
    std::string const sPath = m_pReports->HTMLFilePath(m_Analyzer);
    ASSERT_FALSE(sPath.empty());
    // Changes the sample ID in the current data set and writes the file again, so the text
    // "generation N" tells which of the writes a file came from.
    auto const fnWrite = [&](int iGeneration)
    {
        m_Analyzer.GetCurrentData()->m_Parameters.m_tSampleID.SetValue("generation " +
                                                                       std::to_string(iGeneration));
        m_pReports->PrintHTMLReport(m_Analyzer, false);
    };
    fnWrite(1);
    ASSERT_NE(ReadText(sPath).find("generation 1"), std::string::npos) << "the ID is reported";
    // The functions handed over are, in order, the one that puts generation 0 into the file, the
    // writes made by the child that gets killed, and the check of what it left behind.
    long const lSteps = NCrashTest::RunEveryStep(
        fs::canonical(fs::path(sPath).parent_path()).string() + "/", [&] { fnWrite(0); },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= ciGenerations; ++i)
            {
                fnWrite(i);
                // Reported after the new ID has been read back from the file, so a number that
                // arrives stands for a write that was really finished.
                if (ReadText(sPath).find("generation " + std::to_string(i)) != std::string::npos)
                    r.Report(std::to_string(i));
            }
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            // No report means 0, the generation written before the child began. If the last report
            // is 2, the child may have been killed before or after generation 3 took its place, so
            // the file may hold either, but not 1.
            int const iSaved = run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
            std::string const sFile = ReadText(sPath);
            // Both tags are needed: a file cut short would still begin correctly, and an empty one
            // would have neither.
            bool const fWhole = sFile.starts_with("<pre>\n") && sFile.ends_with("</pre>\n");
            EXPECT_TRUE(fWhole) << sFile.size() << " bytes";
            bool const fSaved =
                sFile.find("generation " + std::to_string(iSaved)) != std::string::npos;
            bool const fNext =
                sFile.find("generation " + std::to_string(iSaved + 1)) != std::string::npos;
            EXPECT_TRUE(fSaved || fNext) << iSaved;
            // A child that was not killed must have reported all three generations, or the runs
            // would prove nothing about finished writes.
            EXPECT_TRUE(!run.m_fCompleted || iSaved == ciGenerations);
        });
    // More steps than generations means that a rewrite takes more than one step on average, so
    // that kills also fall between the steps of a single rewrite.
    EXPECT_GT(lSteps, ciGenerations);
}
