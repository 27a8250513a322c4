// The program 4175 started as a person would start it: on Qt's offscreen platform, and on a
// virtual X display when Xvfb is installed. It must show its window (a screenshot of it
// is written) and end cleanly when the window is closed. Waits are bounded; a program that
// does not end is killed and the test fails.
#include "pdfcheck.h"
#include "reportmodel.h"
#include "samplelog.h"
#include "scranalysiscond.h"
#include "scranlstep.h"
#include "scrfamily.h"
#include "scrgraphitem.h"
#include "scrhistogram.h"
#include "scrrectablelist.h"
#include "scrreportopt.h"
#include "scrrpt.h"
#include "scrrun.h"
#include "scrsample.h"
#include "scrsampleinfo.h"
#include "scrstat_ref.inc"
#include "scrstatitems.h"
#include "scrsummary.h"
#include "scrtableitem.h"
#include "spcsamples.h"
#include "splash_ref.inc"
#include "testspooler.h"
#include "xlscheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
std::string ProgramText(unsigned int uiId);
void ExpectMainWindowShot(std::pair<std::uint32_t, std::uint32_t> const& size);

class CProgramTest : public testing::Test
{
protected:
    CProgramTest()
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("vtr_4175_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    ~CProgramTest() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // A link to the program in the test's folder, so that what it keeps beside itself (log,
    // settings) goes there; empty when neither a link nor a copy could be made.
    std::filesystem::path LinkProgram(std::string const& sName = "4175") const
    {
        std::filesystem::path const program = m_dir / sName;
        std::error_code ec;
        std::filesystem::create_hard_link(VTR_PROGRAM_4175, program, ec);
        if (ec)
            std::filesystem::copy_file(VTR_PROGRAM_4175, program, ec);
        return ec ? std::filesystem::path() : program;
    }

    // Starts the argument vector with the extra environment; its process id, or -1.
    // Standard output goes to stdoutFile when one is given, standard error to stderrFile.
    static pid_t Spawn(std::vector<std::string> args, std::vector<std::string> const& env,
                       std::filesystem::path const& stdoutFile = {},
                       std::filesystem::path const& stderrFile = {})
    {
        std::vector<std::string> envStrings;
        for (char** p = environ; *p; ++p)
        {
            std::string const s = *p;
            bool fReplaced = false;
            for (std::string const& e : env)
                fReplaced = fReplaced || s.compare(0, e.find('=') + 1, e, 0, e.find('=') + 1) == 0;
            if (!fReplaced)
                envStrings.push_back(s);
        }
        envStrings.insert(envStrings.end(), env.begin(), env.end());
        std::vector<char*> argv;
        for (std::string& s : args)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!stdoutFile.empty())
            ::posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!stderrFile.empty())
            ::posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int const iSpawned =
            ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        return iSpawned == 0 ? pid : -1;
    }

    // The exit status, or -1 when the process had to be killed after that many seconds.
    static int Wait(pid_t pid, int iSeconds = 60)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(iSeconds);
        for (;;)
        {
            int iStatus = 0;
            pid_t const r = ::waitpid(pid, &iStatus, WNOHANG);
            if (r == pid)
                return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &iStatus, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Runs the argument vector with the extra environment; the exit status, -1 when it had
    // to be killed, -2 when it could not start.
    int Run(std::vector<std::string> args, std::vector<std::string> const& env,
            std::filesystem::path const& stdoutFile = {}, int iSeconds = 60)
    {
        pid_t const pid = Spawn(std::move(args), env, stdoutFile);
        return pid < 0 ? -2 : Wait(pid, iSeconds);
    }

    // The program linked into the test's folder with settings of its own there, which keep
    // its single-instance lock in that folder too; empty when it cannot be linked.
    std::filesystem::path PrepareApplication(std::string const& sExtraSettings = {}) const
    {
        std::filesystem::path const program = LinkProgram();
        if (program.empty())
            return program;
        std::ofstream(m_dir / "4175.INI", std::ios::binary)
            << "[private]\nLockFolder=" << m_dir.string() << "\n"
            << sExtraSettings;
        // The folders an installation has.
        std::ifstream is(VTR_DATA_FOLDERS_TXT);
        for (std::string sFolder; std::getline(is, sFolder);)
            if (!sFolder.empty())
                std::filesystem::create_directories(m_dir / sFolder);
        return program;
    }

    // The application with one demo unit of that many simulated modules, and the firmware
    // image the unit's start-up checks; empty when the program cannot be linked.
    std::filesystem::path PrepareDemoUnit(int nModules, std::string const& sSettings = {}) const
    {
        std::filesystem::path const program = PrepareApplication(
            sSettings + "Units=1\n[Unit 1]\nSerial=DEMO1\nDemoModules=" + std::to_string(nModules) +
            "\n");
        if (program.empty())
            return program;
        std::filesystem::create_directories(m_dir / "Hardware");
        std::filesystem::copy_file(VTR_FIRMWARE_IMAGE, m_dir / "Hardware" / "4175.BIN");
        return program;
    }

    // The lock that a program named apart leaves in the shared folder without settings.
    static void RemoveSharedLock(std::filesystem::path const& program)
    {
        std::error_code ec;
        std::filesystem::remove(
            std::filesystem::path("/tmp") /
                ("VeltranaCorporation" + program.filename().string() + "ApplicationRuning.lock"),
            ec);
    }

    std::string ReadFile(std::filesystem::path const& path) const
    {
        std::ifstream is(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
    }

    // Width and height from a PNG's header, or 0 x 0.
    static std::pair<std::uint32_t, std::uint32_t> PngSize(std::filesystem::path const& path)
    {
        std::ifstream is(path, std::ios::binary);
        unsigned char header[24] = {};
        if (!is.read(reinterpret_cast<char*>(header), sizeof header))
            return {0, 0};
        static unsigned char const s_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (!std::equal(std::begin(s_signature), std::end(s_signature), header) ||
            std::string(reinterpret_cast<char*>(header) + 12, 4) != "IHDR")
            return {0, 0};
        auto const be32 = [&](int i)
        {
            return (std::uint32_t(header[i]) << 24) | (std::uint32_t(header[i + 1]) << 16) |
                   (std::uint32_t(header[i + 2]) << 8) | std::uint32_t(header[i + 3]);
        };
        return {be32(16), be32(20)};
    }

    // Starts the application offscreen, its messages answered into the file, and returns
    // once it runs its message loop (its screenshot is there); -1 when it ended first or took
    // more than a minute (it is killed then).
    pid_t SpawnIntoItsLoop(std::filesystem::path const& program,
                           std::filesystem::path const& messages) const
    {
        std::filesystem::path const shot = m_dir / "running.png";
        pid_t const pid = Spawn({program.string(), "--screenshot", shot.string(),
                                 "--answer-messages", messages.string()},
                                {"QT_QPA_PLATFORM=offscreen"});
        if (pid < 0)
            return -1;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (PngSize(shot).first == 0 && std::chrono::steady_clock::now() < deadline &&
               ::waitpid(pid, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (PngSize(shot).first != 0)
            return pid;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }

    // The keys that type a file's name into a file selector that has just opened (Tab three
    // times reaches its name field) and choose it with Enter.
    // The selector takes the keys in its file name field (1430), its text selected, once it
    // is up: the name typed replaces the text, Enter accepts.
    static std::string Backspaces(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += ",backspace";
        return s;
    }
    static std::string TypedIntoTheSelector(std::string const& sName)
    {
        std::string s = "focus=1430";
        for (char c : sName)
            s += c == '.' ? std::string(",period") : std::string(",") + c;
        return s + ",return";
    }

    // The application with the PDF library and the script's sample with a run as
    // data/road.smp; the cycles' volumes go to the file.
    void PrepareReportSample(std::filesystem::path& program, std::filesystem::path const& volumes)
    {
        program = PrepareApplication();
        ASSERT_FALSE(program.empty());
        std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
        std::filesystem::create_directories(m_dir / "data");
        ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_REPORTSAMPLE_FILE_PY, VTR_CONTAINER_REF_PY,
                       VTR_COLLECTEDDATA_REF_PY, (m_dir / "data" / "road.smp").string()},
                      {}, volumes),
                  0);
    }

    // The reference script's report files, in a folder of the test's.
    void WriteReportCorpus(std::filesystem::path const& corpus)
    {
        ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_REPORTFILE_REF_PY, (m_dir / "ref.inc").string(),
                       corpus.string()},
                      {}),
                  0);
    }
    // The reference script's table model as a report file to be shown.
    void WriteShownReport(std::filesystem::path const& report)
    {
        std::filesystem::path const corpus = m_dir / "reports";
        ASSERT_NO_FATAL_FAILURE(WriteReportCorpus(corpus));
        std::filesystem::copy_file(corpus / "TableModel.rep", report);
    }

    // The keys that walk the trend pages of the sample a run on the demo unit analysed
    // (data/road.smp, data/overlay.smp beside it) up to its report through Report Samples,
    // saved as all.pdf, all.xls and all.rep and printed on the spooler's only printer.
    static std::string TrendWalkOfTheRunsSample(bool fSpooler)
    {
        // The page combo (1474), read and dropped; its full page (as on the header text's
        // road), whose report list (1221) gets every entry ticked: the summary and the first
        // tabular report are already. Overlays (1217): the selector's list (1435) runs down
        // by name, overlay.smp last.
        std::string sKeys = ",alt+f,o," + TypedIntoTheSelector("road.smp") +
                            ",items=1474,click=1474,shot=pages,escape,click=1474,up,return,"
                            "click=1043,click=1012,shift+tab,right,right,click=1217,click=1435,"
                            "end,click=1444,click=2124,click=1221,home,space,down,down";
        for (int i = 3; i < 13; ++i)
            sKeys += ",down,space";
        // Back on the first trend page: the reference (106), the sigma (108) and the limit
        // lines (113, 116) at values about the run's volumes.
        std::string const sRetyped = ",end" + Backspaces(6);
        sKeys += ",click=1474,down,return,click=105,click=106" + sRetyped +
                 ",6,period,5,5,click=108,click=111,click=113" + sRetyped +
                 ",6,period,5,3,click=116" + sRetyped +
                 ",6,period,5,8,exclude=2,click=241,home,4,2,click=1422,shot=trend,alt+f,t," +
                 TypedIntoTheSelector("road.smp") + ",click=1360,return";
        for (char const* pszName : {"all.pdf", "all.xls", "all.rep"})
            sKeys += ",click=1025," + TypedIntoTheSelector(pszName);
        return sKeys + (fSpooler ? ",click=1026,click=1" : "") + ",click=1028";
    }

    // What the walk above left: the combo's pages, the reports of all its entries in list
    // order with the trend plot's mean over the volumes left, the report file reopened, and
    // the next opening at the size the settings give.
    void ExpectTheTrendWalksReports(std::filesystem::path const& program,
                                    std::vector<double> const& left,
                                    std::vector<std::filesystem::path> const& jobs,
                                    std::string const& sOut)
    {
        std::filesystem::path const data = m_dir / "data";
        std::string const sTrend = ProgramText(23063) + " vs. " + ProgramText(23053);
        // The combo lists the basic and full pages and the four trend plots, the first shown.
        std::vector<std::string> pages;
        std::istringstream isOut(sOut);
        for (std::string sLine; std::getline(isOut, sLine);)
            if (sLine.rfind("items 1474: ", 0) == 0)
                pages.push_back(sLine.substr(12));
        ASSERT_EQ(pages.size(), 6u) << sOut;
        EXPECT_EQ(pages[2], sTrend);
        EXPECT_EQ(std::count_if(pages.begin() + 2, pages.end(),
                                [](std::string const& s)
                                { return s.find(" vs. ") != std::string::npos; }),
                  4);
        EXPECT_GT(PngSize(m_dir / "pages.png").first, 300u);
        EXPECT_NE(sOut.find("key exclude=2: "), std::string::npos) << sOut;
        EXPECT_NE(sOut.find("key shot=trend: window: "), std::string::npos);
        EXPECT_GT(PngSize(m_dir / "trend.png").first, 300u);
        char szMean[64];
        std::snprintf(szMean, sizeof szMean, "%s %.4f", ProgramText(23807).substr(0, 5).c_str(),
                      std::accumulate(left.begin(), left.end(), 0.0) / double(left.size()));
        // The page kept its size at the close.
        std::string const sIni = ReadFile(m_dir / "4175.INI");
        std::size_t const uSize = sIni.find("KynReportSize=");
        ASSERT_NE(uSize, std::string::npos) << sIni;
        int cx = 0, cy = 0;
        EXPECT_EQ(std::sscanf(sIni.c_str() + uSize, "KynReportSize=%d %d", &cx, &cy), 2) << sIni;
        EXPECT_GT(cx, 100);
        EXPECT_GT(cy, 60);

        // The reports in list order: the combined one, then each chosen report on its own.
        std::vector<std::string> const order = {
            ProgramText(23845), sTrend, ProgramText(23150), ProgramText(3313),
            ProgramText(23850), sTrend, ProgramText(23150), ProgramText(3313)};
        auto expectInOrder = [&](SPdfReading const& pdf)
        {
            std::string sAll;
            for (std::string const& sPage : pdf.m_pages)
                sAll += sPage + "\f";
            std::size_t u = 0;
            for (std::string const& sText : order)
            {
                std::size_t const uNext = sAll.find(sText, u);
                EXPECT_NE(uNext, std::string::npos) << sText << " after " << u << "\n" << sAll;
                if (uNext != std::string::npos)
                    u = uNext + sText.size();
            }
            // The trend plot's subtitle, its lines' legend and the overlaid file; the
            // excluded cycle in the tabular report.
            for (unsigned int uId : {23811u, 23812u, 23813u, 23810u})
                EXPECT_NE(sAll.find(ProgramText(uId)), std::string::npos) << uId;
            for (std::string const& sText : {std::string("overlay: "), std::string(szMean),
                                             std::string("421.0000 g"), std::string("2*")})
                EXPECT_NE(sAll.find(sText), std::string::npos) << sText << "\n" << sAll;
        };
        SPdfReading const pdf = ReadPdf(data / "all.pdf");
        // At least a page a report: the combined one and the twelve others.
        ASSERT_GE(pdf.m_iPages, 13) << pdf.m_sInfo << sOut;
        expectInOrder(pdf);
        if (!jobs.empty())
        {
            ASSERT_EQ(jobs.size(), 1u) << sOut;
            SPdfReading const printed = ReadPdf(jobs[0]);
            EXPECT_EQ(printed.m_iPages, pdf.m_iPages) << printed.m_sInfo;
            expectInOrder(printed);
        }
        std::string sCells;
        EXPECT_EQ(CheckReadersAgree(data / "all.xls", sCells), 0);
        EXPECT_NE(sCells.find(XlsHexUtf8(u"Options Report")), std::string::npos) << sCells;

        // Without the unit from here, whose start-up window would be the active one. The report
        // file reopens with its graphs.
        std::string const sSize =
            "KynReportSize=" + std::to_string(cx - 100) + " " + std::to_string(cy - 60);
        std::ofstream(m_dir / "4175.INI", std::ios::binary)
            << "[private]\nLockFolder=" << m_dir.string() << "\n"
            << sSize << "\n";
        std::filesystem::path const messages = m_dir / "reopened-messages.txt";
        std::filesystem::path const shot = m_dir / "reopened.png";
        std::filesystem::path const reopened = m_dir / "reopened.txt";
        EXPECT_EQ(Run({program.string(), "--open-report", (data / "all.rep").string(),
                       "--screenshot", shot.string(), "--keys-after", "100", "click=1028,alt+f,x",
                       "--answer-messages", messages.string()},
                      {"QT_QPA_PLATFORM=offscreen"}, reopened),
                  0);
        EXPECT_NE(ReadFile(reopened).find("report opened: yes"), std::string::npos)
            << ReadFile(reopened);
        ExpectMainWindowShot(PngSize(shot));

        // The next opening: the page as large as the settings say, the saved exclusion and
        // mass in its report. The page reports its size when laid out and writes it at the
        // close when it differs from the stored one: the page was as large as stored.
        std::filesystem::path const again = m_dir / "again.txt";
        ASSERT_EQ(Run({program.string(), "--keys-after", "20",
                       "alt+f,o," + TypedIntoTheSelector("road.smp") +
                           ",shot=again,click=1428,click=1025," +
                           TypedIntoTheSelector("again.pdf") + ",click=1028,alt+f,x",
                       "--answer-messages", messages.string()},
                      {"QT_QPA_PLATFORM=offscreen"}, again),
                  0)
            << ReadFile(again) << ReadFile(messages);
        EXPECT_EQ(ReadFile(messages), "");
        EXPECT_GT(PngSize(m_dir / "again.png").first, 300u) << ReadFile(again);
        EXPECT_NE(ReadFile(m_dir / "4175.INI").find(sSize), std::string::npos);
        SPdfReading const pdfAgain = ReadPdf(data / "again.pdf");
        std::string sAgain;
        for (std::string const& sPage : pdfAgain.m_pages)
            sAgain += sPage;
        EXPECT_NE(sAgain.find(szMean), std::string::npos) << szMean << "\n" << sAgain;
        EXPECT_NE(sAgain.find("421.0000 g"), std::string::npos);
    }

    std::filesystem::path m_dir;
};

// A text of the program's string table, as a message box shows it.
std::string ProgramText(unsigned int uiId)
{
    std::ifstream is(VTR_STRINGS_TXT);
    std::string sLine;
    std::string const sPrefix = std::to_string(uiId) + "\t";
    while (std::getline(is, sLine))
        if (sLine.rfind(sPrefix, 0) == 0)
            return sLine.substr(sPrefix.size());
    return "(no text " + std::to_string(uiId) + ")";
}

// The main window as start-up makes it, 1024 x 720 pixels under the caption bar and the
// menu bar, whose height is the toolkit's (a line of its font and a margin).
constexpr std::uint32_t s_uWidth = 1024;
constexpr std::uint32_t s_uHeight = 22 + 720;

void ExpectMainWindowShot(std::pair<std::uint32_t, std::uint32_t> const& size)
{
    EXPECT_EQ(size.first, s_uWidth);
    EXPECT_GT(size.second, s_uHeight + 10) << "no menu bar";
    EXPECT_LT(size.second, s_uHeight + 40);
}

// The cells that xlrd read from a workbook (CheckReadersAgree's form): numbers by row and
// column.
std::map<std::pair<int, int>, double> XlsNumbers(std::string const& sCells)
{
    std::map<std::pair<int, int>, double> numbers;
    std::istringstream is(sCells);
    for (std::string sLine; std::getline(is, sLine);)
    {
        int r = 0;
        int c = 0;
        double d = 0;
        if (std::sscanf(sLine.c_str(), "%d\t%d\tN\t%lf", &r, &c, &d) == 3)
            numbers[{r, c}] = d;
    }
    return numbers;
}

// Whether some column holds the values one under the other, each within the rounding of
// both to the report's four decimals.
bool HasColumn(std::map<std::pair<int, int>, double> const& numbers,
               std::vector<double> const& values)
{
    for (auto const& [at, d] : numbers)
    {
        std::size_t i = 0;
        for (; i < values.size(); ++i)
        {
            auto const it = numbers.find({at.first + static_cast<int>(i), at.second});
            if (it == numbers.end() || std::fabs(it->second - values[i]) > 1.01e-4)
                break;
        }
        if (i == values.size())
            return true;
    }
    return false;
}

// CheckReadersAgree on several workbooks in one run (each start of LibreOffice costs
// seconds): the checker's exit code, and each workbook's cells.
int CheckReadersAgreeOnEach(std::vector<std::filesystem::path> const& workbooks,
                            std::vector<std::string>& cells)
{
    std::vector<std::string> args{VTR_PYTHON_EXE, VTR_XLS_CHECK_PY, "agree"};
    for (std::filesystem::path const& workbook : workbooks)
        args.push_back(workbook.string());
    std::string const sOut = workbooks.front().string() + ".cells";
    int const iExit = RunToFile(std::move(args), sOut);
    std::ifstream is(sOut, std::ios::binary);
    std::string const sAll{std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
    cells.assign(workbooks.size(), std::string());
    for (std::size_t i = 0; i < workbooks.size(); ++i)
    {
        std::size_t const uStart = sAll.find(workbooks[i].string() + "\n");
        std::size_t const uEnd =
            i + 1 < workbooks.size() ? sAll.find(workbooks[i + 1].string() + "\n") : sAll.size();
        if (uStart != std::string::npos && uEnd != std::string::npos && uEnd > uStart)
            cells[i] = sAll.substr(uStart, uEnd - uStart);
    }
    return iExit;
}

// An export's cycle volumes as xlrd read them: the numbers under the heading of the volumes,
// one a row.
std::vector<double> ExportedVolumes(std::string const& sCells)
{
    std::string const sHeading = "\tS\t" + XlsHexUtf8(u"Volume (cm\u00B3)") + "\n";
    std::size_t const uHeading = sCells.find(sHeading);
    int iRow = 0;
    int iColumn = 0;
    std::vector<double> volumes;
    if (uHeading == std::string::npos ||
        std::sscanf(sCells.c_str() + sCells.rfind('\n', uHeading) + 1, "%d\t%d", &iRow, &iColumn) !=
            2)
        return volumes;
    auto const numbers = XlsNumbers(sCells);
    for (auto it = numbers.find({iRow + 1, iColumn}); it != numbers.end();
         it = numbers.find({iRow + 1 + static_cast<int>(volumes.size()), iColumn}))
        volumes.push_back(it->second);
    return volumes;
}

// Dialog units are those of the dialog font as the program draws it (DejaVu Sans, 11
// pixels): 7 pixels for 4 units across, 13 for 8 down.

// The message form alone: 220 x 82 dialog units (385 x 133 pixels) under a caption bar of
// 22 pixels.
TEST_F(CProgramTest, ShowsTheMessageFormAndEndsWhenItIsClosed)
{
    std::filesystem::path const shot = m_dir / "message.png";
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--show", "message", "--screenshot", shot.string(),
                   "--close-after", "200"},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(385u, 22u + 133u));
}

// The application starts into its main window with menus and status bar, and a close ends
// it with status 0 and the window's placement kept in the settings, without a message.
TEST_F(CProgramTest, ShowsItsWindowOffscreenAndEndsWhenItIsClosed)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const shot = m_dir / "4175.png";
    std::filesystem::path const messages = m_dir / "messages.txt";
    int const iStatus = Run({program.string(), "--screenshot", shot.string(), "--close-after",
                             "300", "--answer-messages", messages.string()},
                            {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(iStatus, 0);
    ExpectMainWindowShot(PngSize(shot));
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_NE(ReadFile(m_dir / "4175.INI").find("MainWinPos="), std::string::npos);
    EXPECT_EQ(ReadFile(m_dir / "4175.LOG").compare(0, 2, "\xFF\xFE"), 0);
}

// The display unit kept in the settings is the one in force: the program ends with it
// still there, not with the default unit that start-up put in its place.
TEST_F(CProgramTest, TheDisplayUnitOfTheSettingsSurvivesARun)
{
    std::filesystem::path const program = PrepareApplication("GaugePressure=kPag\n");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(Run({program.string(), "--close-after", "300"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
    std::string const sIni = ReadFile(m_dir / "4175.INI");
    EXPECT_NE(sIni.find("GaugePressure=kPag"), std::string::npos) << sIni;
    EXPECT_EQ(sIni.find("psig"), std::string::npos) << sIni;
}

// A person ends the program from its menu: Alt+F opens File, X chooses Exit; the program
// ends with status 0 and keeps the window's placement, as after its close box.
TEST_F(CProgramTest, FileExitChosenWithTheKeysEndsTheProgramAndKeepsItsPlacement)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const shot = m_dir / "4175.png";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    EXPECT_EQ(Run({program.string(), "--screenshot", shot.string(), "--keys-after", "400",
                   "alt+f,x", "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    // The keys reached the main window, then the File menu it opened.
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("key alt+f: window: "), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("key x: menu\n"), std::string::npos) << sOut;
    ExpectMainWindowShot(PngSize(shot));
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_NE(ReadFile(m_dir / "4175.INI").find("MainWinPos="), std::string::npos);
}

// A report of three types shown as a person reaches it: one tab per type, Tab walks from the
// tabs into the item windows (the header, the text, the table), Page Down and the arrows scroll, a
// right click on the table opens its menu (201) and its Copy, chosen by its mnemonic, puts the
// table's text on the system's clipboard; then the bar's Close and File Exit end the program.
TEST_F(CProgramTest, AShownReportsItemWindowsTakeTheFocusScrollAndOfferTheTablesMenu)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_NO_FATAL_FAILURE(WriteReportCorpus(corpus));
    std::filesystem::path const shot = m_dir / "viewer.png";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const clipboard = m_dir / "clipboard.txt";
    EXPECT_EQ(
        Run({program.string(), "--open-report", (corpus / "ViewerModel.rep").string(),
             "--screenshot", shot.string(), "--keys-after", "100",
             "tab,tab,tab,pagedown,down,right,rclick,p,click=1028,alt+f,x", "--answer-messages",
             messages.string(), "--clipboard-report", clipboard.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("report opened: yes, report windows: 1"), std::string::npos) << sOut;
    // The right click reached the table, whose menu took the next key.
    EXPECT_NE(sOut.find("key rclick: window: "), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("key p: menu\n"), std::string::npos) << sOut;
    ExpectMainWindowShot(PngSize(shot));
    EXPECT_EQ(ReadFile(messages), "");
    // The clipboard holds the table's text form, as the reference script of the text form
    // writes it.
    std::filesystem::path const script = m_dir / "textform.py";
    std::ofstream(script) << "import sys\n"
                             "sys.path.insert(0, sys.argv[1])\n"
                             "from reportviewer_ref import text_form\n"
                             "cycles = ['%d' % (r + 1) for r in range(300)]\n"
                             "volumes = ['%.4f' % (10.0 + r * 0.01) for r in range(300)]\n"
                             "open(sys.argv[2], 'w', newline='').write(text_form('Cycles', 9, "
                             "[('Cycle', 1, cycles), ('Volume (cm3)', 1, volumes)]))\n";
    std::filesystem::path const expected = m_dir / "expected.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, script.string(),
                   std::filesystem::path(VTR_REPORTFILE_REF_PY).parent_path().string(),
                   expected.string()},
                  {}),
              0);
    EXPECT_EQ(ReadFile(clipboard), ReadFile(expected));
}

// The cycles of the viewer model's table (number and volume) on the lines of a text, in
// their order.
std::vector<std::pair<int, std::string>> CycleRows(std::string const& sText)
{
    std::vector<std::pair<int, std::string>> rows;
    std::regex const row(R"(^ *(\d+) +(\d+\.\d+) *\r?$)", std::regex::multiline);
    for (auto it = std::sregex_iterator(sText.begin(), sText.end(), row);
         it != std::sregex_iterator(); ++it)
        rows.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    return rows;
}

// The volume of a cycle of the viewer model's table, as its column shows it.
std::string CycleVolume(int iCycle)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.4f", 10.0 + (iCycle - 1) * 0.01);
    return sz;
}

// The bar's Print (1026) of a shown report, its dialog's OK taking the default queue of a
// spooler of the test's own: the queue gets one PDF job where the report's types follow each
// other a page apart, and the 300 cycles of the table run over pages in order, each page
// under the table's title and headings again and holding as many cycles as the next but the
// last, the note linked below the table after the last cycle.
TEST_F(CProgramTest, TheBarsPrintSendsTheShownReportToAPrintQueue)
{
    NTestPrint::CTestSpooler spooler;
    if (!spooler.Start(m_dir))
        GTEST_SKIP() << "no print spooler on this machine";
    if (!NTestPrint::HasProgram("pdftotext") || !NTestPrint::HasProgram("pdfinfo"))
        GTEST_SKIP() << "no PDF tools on this machine";
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_NO_FATAL_FAILURE(WriteReportCorpus(corpus));
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--open-report", (corpus / "ViewerModel.rep").string(),
                   "--keys-after", "50", "click=1026,click=1,click=1028,alt+f,x",
                   "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    EXPECT_EQ(ReadFile(messages), "");
    std::vector<std::filesystem::path> const jobs = spooler.WrittenJobs();
    ASSERT_EQ(jobs.size(), 1u) << ReadFile(out);
    std::string sText;
    ASSERT_EQ(NTestPrint::RunProgram({"pdftotext", "-layout", jobs[0].string(), "-"}, &sText), 0);
    std::vector<std::string> pages{std::string()};
    for (char c : sText)
        if (c == '\f')
            pages.emplace_back();
        else
            pages.back() += c;
    ASSERT_GE(pages.size(), 3u) << sText;
    std::vector<std::size_t> counts; // cycles on each page that holds any
    int iNext = 1;
    std::size_t uLastPage = 0;
    for (std::size_t uPage = 0; uPage < pages.size(); ++uPage)
    {
        std::string const& sPage = pages[uPage];
        std::vector<std::pair<int, std::string>> const rows = CycleRows(sPage);
        if (rows.empty())
            continue;
        for (auto const& row : rows)
        {
            EXPECT_EQ(row, std::make_pair(iNext, CycleVolume(iNext))) << "page " << uPage;
            ++iNext;
        }
        std::size_t const uFirst = sPage.find(rows.front().second);
        EXPECT_LT(sPage.find("Cycles"), uFirst) << sPage;
        EXPECT_LT(sPage.find("Volume (cm3)"), uFirst) << sPage;
        counts.push_back(rows.size());
        uLastPage = uPage;
    }
    EXPECT_EQ(iNext, 301);
    ASSERT_GE(counts.size(), 2u);
    for (std::size_t u = 0; u < counts.size(); ++u)
        if (u == 0 || u + 1 == counts.size())
            EXPECT_LE(counts[u], counts[1]) << u;
        else
            EXPECT_EQ(counts[u], counts[1]) << u;
    std::string const& sLast = pages[uLastPage];
    EXPECT_LT(sLast.find(CycleVolume(300)), sLast.find("End of the cycles")) << sLast;
    // Each further type starts a page of its own.
    ASSERT_LT(uLastPage + 1, pages.size());
    EXPECT_NE(pages[uLastPage + 1].find("The second report"), std::string::npos);
}

// File > Exit chosen by its keys while a table of a report window has the keyboard (a right
// click gave it, Escape closed its menu) ends the program, as from the main window: the
// menu key goes from the table up to the main window's menu bar, and nothing is unsaved.
TEST_F(CProgramTest, FileExitFromATableOfAReportWindowEndsTheProgram)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_NO_FATAL_FAILURE(WriteReportCorpus(corpus));
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    pid_t const pid = Spawn(
        {program.string(), "--open-report", (corpus / "ViewerModel.rep").string(), "--keys-after",
         "50", "tab,tab,tab,rclick,escape,alt+f,x", "--answer-messages", messages.string()},
        {"QT_QPA_PLATFORM=offscreen"}, out);
    ASSERT_GT(pid, 0);
    // Bounded: a program that keeps running is killed.
    EXPECT_EQ(Wait(pid, 20), 0) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("key x: menu\n"), std::string::npos) << ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
}

// A text item of a shown report edited as a person does: a click on the report's first
// text (its line below the header, in the report frame's client pixels) gives it the
// keyboard, End and the typed letters add to it, Shift+Home selects it all, Ctrl+B makes it
// bold, Ctrl+C copies it to the system's clipboard; the edit stays in the window and the
// report is not changed, so File Exit asks nothing.
TEST_F(CProgramTest, ATextItemOfAShownReportIsEditedAndCopied)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_NO_FATAL_FAILURE(WriteReportCorpus(corpus));
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const clipboard = m_dir / "clipboard.txt";
    EXPECT_EQ(
        Run({program.string(), "--open-report", (corpus / "ViewerModel.rep").string(),
             "--keys-after", "50",
             "drag=120:118:120:118,end,space,n,e,w,shift+home,ctrl+b,ctrl+c,alt+f,x",
             "--answer-messages", messages.string(), "--clipboard-report", clipboard.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    EXPECT_EQ(ReadFile(clipboard), "Cycles of the run new") << ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
}

// A shown report's header from the keyboard: Tab from the report window enters its items,
// the header first; the right click's menu (208) opens the header dialog (1060), where the
// logo goes off and the header text grows; the shot shows the header without the logo's
// frame, and the menu's copy writes the new text.
TEST_F(CProgramTest, AShownReportsHeaderIsEditedInItsDialogFromItsMenu)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_NO_FATAL_FAILURE(WriteReportCorpus(corpus));
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const clipboard = m_dir / "clipboard.txt";
    EXPECT_EQ(
        Run({program.string(), "--open-report", (corpus / "ViewerModel.rep").string(),
             "--keys-after", "50",
             "tab,rclick,e,click=1547,click=1548,end,space,l,a,b,click=1,shot=header,"
             "rclick,c,alt+f,x",
             "--answer-messages", messages.string(), "--clipboard-report", clipboard.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("key click=1547: window: " + ProgramText(1060)), std::string::npos) << sOut;
    EXPECT_EQ(ReadFile(clipboard).rfind("Veltrana lab", 0), 0u) << ReadFile(clipboard) << sOut;
    EXPECT_EQ(ReadFile(messages), "");
    ExpectMainWindowShot(PngSize(m_dir / "header.png"));
}

// A report's pictures drawn in their image panes (the screenshot shows the 2 x 2 bitmap
// stretched and the program's own "VtrCenterIcon.emf" played); a click on the bitmap's pane
// (in the report frame's client pixels) and a right click there ask for another picture in
// the chooser of the program's folder, whose Escape leaves the picture as it was; the next
// click and right click take "vtrlogo.emf" there, which the pane shows at once (picked.png beside
// the program) and the report saved afterwards names.
TEST_F(CProgramTest, AReportsMetafilePictureIsDrawnAndARightClickAsksForAnother)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const report = m_dir / "images.rep";
    std::filesystem::path const emf =
        std::filesystem::path(VTR_PROGRAM_4175).parent_path() / "VtrCenterIcon.emf";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_REPORTFILE_REF_PY, "--placed-images", "/nonexistent/a.bmp",
                   emf.string(), report.string()},
                  {}),
              0);
    std::filesystem::copy_file(emf.parent_path() / "vtrlogo.emf", m_dir / "vtrlogo.emf");
    std::filesystem::path const shot = m_dir / "images.png";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::string const sKeys = "drag=280:80:280:80,rclick,escape,drag=280:80:280:80,rclick," +
                              TypedIntoTheSelector("vtrlogo.emf") + ",shot=picked,click=1025," +
                              TypedIntoTheSelector("picked.rep") + ",click=1028,alt+f,x";
    EXPECT_EQ(
        Run({program.string(), "--open-report", report.string(), "--screenshot", shot.string(),
             "--keys-after", "50", sKeys, "--answer-messages", messages.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    ExpectMainWindowShot(PngSize(shot));
    EXPECT_NE(ReadFile(out).find("key escape: window: " + ProgramText(2655)), std::string::npos)
        << ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
    ExpectMainWindowShot(PngSize(m_dir / "picked.png"));
    std::string const sLogo = (m_dir / "vtrlogo.emf").string();
    std::string sUtf16;
    for (char c : sLogo)
        sUtf16 += std::string{c, '\0'};
    EXPECT_NE(ReadFile(m_dir / "picked.rep").find(sUtf16), std::string::npos);
}

TEST_F(CProgramTest, ASecondInstanceShowsItsTextAndEndsAndTheLockGoesWithItsHolder)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const messages = m_dir / "messages.txt";
    pid_t const pidFirst = SpawnIntoItsLoop(program, messages);
    ASSERT_GT(pidFirst, 0);

    EXPECT_EQ(Run({program.string(), "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}),
              1);
    EXPECT_EQ(ReadFile(messages), ProgramText(1000) + "\n");
    EXPECT_EQ(::waitpid(pidFirst, nullptr, WNOHANG), 0) << "the first instance ended";

    ::kill(pidFirst, SIGKILL);
    ::waitpid(pidFirst, nullptr, 0);
    EXPECT_EQ(Run({program.string(), "--close-after", "200"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
}

// A second instance's message waits for no answer when the program is asked to end: SIGTERM
// ends it as it ends the first.
TEST_F(CProgramTest, ASecondInstanceEndsOnSigtermWhileItsTextIsShown)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    pid_t const pidFirst = SpawnIntoItsLoop(program, m_dir / "messages.txt");
    ASSERT_GT(pidFirst, 0);

    // An arrow key answers nothing; its report says that the box is up.
    std::filesystem::path const out = m_dir / "out.txt";
    pid_t const pid =
        Spawn({program.string(), "--keys-after", "50", "up"}, {"QT_QPA_PLATFORM=offscreen"}, out);
    ASSERT_GT(pid, 0);
    std::string const sShown = "key up: message box: " + ProgramText(1000) + "\n";
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadFile(out) != sShown && std::chrono::steady_clock::now() < deadline &&
           ::waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(out), sShown);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Log"));

    ::kill(pidFirst, SIGKILL);
    ::waitpid(pidFirst, nullptr, 0);
}

// Without its settings file the program says so twice and ends before any main window.
TEST_F(CProgramTest, WithoutItsSettingsItSaysSoAndEnds)
{
    // Named apart, so that its lock (in the shared folder without settings) is its own.
    std::filesystem::path const program =
        LinkProgram("4175nosettings" + std::to_string(::getpid()));
    ASSERT_FALSE(program.empty());
    std::filesystem::path const shot = m_dir / "none.png";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--screenshot", shot.string(), "--answer-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}),
              1);
    EXPECT_EQ(ReadFile(messages), ProgramText(1563) + "\n" + ProgramText(1558) + "\n");
    EXPECT_FALSE(std::filesystem::exists(shot));
    RemoveSharedLock(program);
}

// Before the main window, the texts are the platform's message boxes, shown to the person
// and answered with Enter.
TEST_F(CProgramTest, WithoutItsSettingsItShowsItsMessageBoxesBeforeAnyMainWindow)
{
    std::filesystem::path const program =
        LinkProgram("4175nosettingsboxes" + std::to_string(::getpid()));
    ASSERT_FALSE(program.empty());
    std::filesystem::path const out = m_dir / "out.txt";
    EXPECT_EQ(Run({program.string(), "--keys-after", "300", "return,return"},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              1);
    EXPECT_EQ(ReadFile(out), "key return: message box: " + ProgramText(1563) +
                                 "\nkey return: message box: " + ProgramText(1558) + "\n");
    RemoveSharedLock(program);
}

// SIGTERM is no crash: the main window closes as its close box closes it (documents would be
// asked to be saved first), the program ends with status 0 and leaves no dump.
TEST_F(CProgramTest, SigtermClosesTheMainWindowInOrderWithoutADump)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const messages = m_dir / "messages.txt";
    pid_t const pid = SpawnIntoItsLoop(program, messages);
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Log"));
    EXPECT_EQ(ReadFile(messages), "");
    // The frame's own close ran: it keeps its placement.
    EXPECT_NE(ReadFile(m_dir / "4175.INI").find("MainWinPos="), std::string::npos);
}

// A fatal fault leaves its dump in "Log" beside the program, named by the local time, and
// text 3034 is shown by the message program of the settings before the program ends with 1.
TEST_F(CProgramTest, AFatalFaultWritesItsDumpBesideTheProgramAndShowsItsText)
{
    std::filesystem::path const shown = m_dir / "shown.txt";
    std::filesystem::path const shower = m_dir / "show-message";
    std::ofstream(shower) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << shown.string() << "'\n";
    std::filesystem::permissions(shower, std::filesystem::perms::owner_all);
    std::filesystem::path const program =
        PrepareApplication("CrashMessageProgram=" + shower.string() + "\n");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(Run({program.string(), "--crash-after", "200"}, {"QT_QPA_PLATFORM=offscreen"}), 1);
    EXPECT_EQ(ReadFile(shown), ProgramText(3034) + "\n");
    std::vector<std::filesystem::path> dumps;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(m_dir / "Log", ec))
        dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1u);
    static std::regex const s_name(
        "log_[0-2][0-9]\\.[0-5][0-9]_(January|February|March|April|May|June|July|August|"
        "September|October|November|December)-[0-3][0-9]-[0-9]{4}\\.dmp");
    EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), s_name)) << dumps[0];
    std::string const sDump = ReadFile(dumps[0]);
    EXPECT_NE(sDump.find("Signal: 11 SIGSEGV"), std::string::npos);
    EXPECT_NE(sDump.find("Backtrace:\n"), std::string::npos);
    // The lock went with the process.
    EXPECT_EQ(Run({program.string(), "--close-after", "200"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
}

// A command handler that throws ends the program with text 3034 and a failure status; the
// lock is free at once.
TEST_F(CProgramTest, AFailingCommandEndsTheProgramWithItsTextAndFreesTheLock)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--fail-after", "200", "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}),
              1);
    EXPECT_EQ(ReadFile(messages), ProgramText(3034) + "\n");
    EXPECT_EQ(Run({program.string(), "--close-after", "200"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
}

TEST_F(CProgramTest, ShowsItsWindowOnAVirtualDisplay)
{
    char const* const pszXvfb = "/usr/bin/Xvfb";
    if (::access(pszXvfb, X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    // -displayfd: the server takes a free display itself and tells its number, so parallel
    // runs never race for one (as a number chosen beforehand can); no TCP listener.
    int aiPipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(aiPipe), 0);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclose(&actions, aiPipe[0]);
    std::string sFd = std::to_string(aiPipe[1]);
    std::vector<std::string> args = {pszXvfb, "-displayfd", sFd, "-nolisten",
                                     "tcp",   "-screen",    "0", "1280x1024x24"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pidServer = 0;
    int const iSpawn = ::posix_spawn(&pidServer, pszXvfb, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(aiPipe[1]);
    ASSERT_EQ(iSpawn, 0);
    std::string sDisplay;
    char c = 0;
    // The server writes the number and a newline once it accepts clients; bounded by its
    // own exit (the pipe then ends).
    while (::read(aiPipe[0], &c, 1) == 1 && c != '\n')
        sDisplay += c;
    ::close(aiPipe[0]);
    std::filesystem::path const shot = m_dir / "4175.png";
    int iStatus = -3;
    // The X keyboard library calls strndup on buffers without a terminator, which is valid
    // but trips AddressSanitizer's strict string checks: those are off for this one run.
    std::string sAsan = "ASAN_OPTIONS=";
    if (char const* psz = std::getenv("ASAN_OPTIONS"))
    {
        std::string const sAll = psz;
        std::size_t uiAt = 0;
        while (uiAt <= sAll.size())
        {
            std::size_t const uiEnd = std::min(sAll.find(':', uiAt), sAll.size());
            std::string const sOption = sAll.substr(uiAt, uiEnd - uiAt);
            if (!sOption.empty() && sOption.rfind("strict_string_checks", 0) != 0)
                sAsan += sOption + ":";
            uiAt = uiEnd + 1;
        }
    }
    std::filesystem::path const program = PrepareApplication();
    if (!sDisplay.empty() && !program.empty())
        iStatus = Run({program.string(), "--screenshot", shot.string(), "--close-after", "500"},
                      {"QT_QPA_PLATFORM=xcb", "DISPLAY=:" + sDisplay, sAsan});
    ::kill(pidServer, SIGTERM);
    int iServer = 0;
    ::waitpid(pidServer, &iServer, 0);
    ASSERT_FALSE(sDisplay.empty()) << "Xvfb did not start";
    EXPECT_EQ(iStatus, 0);
    ExpectMainWindowShot(PngSize(shot));
}

TEST_F(CProgramTest, ShowsTheErrorLogInItsMainFrameAndWritesItsLogBesideItself)
{
    // Its log goes beside it, in the test's folder.
    std::filesystem::path const program = LinkProgram();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const shot = m_dir / "log.png";
    EXPECT_EQ(Run({program.string(), "--show", "log", "--screenshot", shot.string(),
                   "--close-after", "300"},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(760u, 22u + 520u));
    std::ifstream is(m_dir / "4175.LOG", std::ios::binary);
    std::string const sBytes((std::istreambuf_iterator<char>(is)),
                             std::istreambuf_iterator<char>());
    std::string sStarted;
    for (char c : std::string("4175 started"))
        sStarted += {c, '\0'};
    EXPECT_EQ(sBytes.compare(0, 2, "\xFF\xFE"), 0);
    EXPECT_NE(sBytes.find(sStarted), std::string::npos);
}

// The version the program reports is the one the build gave it (cmake/version.cmake), read
// from its own file; the product it names is the program itself (the window's title says so).
TEST_F(CProgramTest, ReportsTheVersionItWasBuiltWith)
{
    std::filesystem::path const out = m_dir / "version.txt";
    // Without a display: the version needs no window system.
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--version"}, {"QT_QPA_PLATFORM=xcb", "DISPLAY="}, out), 0);
    std::ifstream is(out);
    std::string sLine;
    std::getline(is, sLine);
    EXPECT_EQ(sLine, VTR_PRODUCT_TEXT);
    EXPECT_EQ(sLine.substr(0, sLine.rfind(' ')),
              std::filesystem::path(VTR_PROGRAM_4175).filename().string());
}

TEST_F(CProgramTest, RefusesUnknownOptions)
{
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--show", "everything"}, {"QT_QPA_PLATFORM=offscreen"}), 2);
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--close-after", "soon"}, {"QT_QPA_PLATFORM=offscreen"}), 2);
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--frobnicate"}, {"QT_QPA_PLATFORM=offscreen"}), 2);
}

// The display units dialog: 150 x 82 dialog units (263 x 133 pixels) with its status bar of
// 23 pixels, under the caption bar; closing it ends the program.
TEST_F(CProgramTest, ShowsTheDisplayUnitsDialogAndEndsWhenItIsClosed)
{
    std::filesystem::path const shot = m_dir / "units.png";
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--show", "units", "--screenshot", shot.string(),
                   "--close-after", "300"},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(263u, 22u + 133u + 23u));
}
// The service access question over the main frame, on the settings shipped beside the
// program: 186 x 50 dialog units (326 x 81 pixels) with its status bar, under the caption
// bar; closing it cancels the question and ends the program.
TEST_F(CProgramTest, AsksForTheServiceAccessCodeAndEndsWhenTheQuestionIsClosed)
{
    std::filesystem::path const shot = m_dir / "service.png";
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--show", "service", "--screenshot", shot.string(),
                   "--close-after", "300"},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(326u, 22u + 81u + 23u));
}

// The sign-in prompt over the main frame: 230 x 100 dialog units (403 x 163 pixels) with its
// status bar, under the caption bar; closing it cancels the sign-in and ends the program.
TEST_F(CProgramTest, AsksForTheCredentialsAndEndsWhenThePromptIsClosed)
{
    std::filesystem::path const shot = m_dir / "signin.png";
    EXPECT_EQ(Run({VTR_PROGRAM_4175, "--show", "signin", "--screenshot", shot.string(),
                   "--close-after", "300"},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(403u, 22u + 163u + 23u));
}
} // namespace

namespace
{
// The balance settings: 240 x 98 dialog units (420 x 159 pixels) with the status bar, under
// the caption bar. They read the INI file beside the program; closing the dialog is Cancel
// and leaves the file as it was.
TEST_F(CProgramTest, ShowsTheBalanceSettingsAndEndsWhenTheyAreClosed)
{
    std::filesystem::path const program = LinkProgram();
    ASSERT_FALSE(program.empty());
    std::string const sIni = "[private]\nBalances=1\nBalancePort=COM22\n";
    std::ofstream(m_dir / "4175.INI", std::ios::binary) << sIni;
    std::filesystem::path const shot = m_dir / "balance.png";
    EXPECT_EQ(Run({program.string(), "--show", "balance", "--screenshot", shot.string(),
                   "--close-after", "300"},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(420u, 22u + 159u + 23u));
    std::ifstream is(m_dir / "4175.INI", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()),
              sIni);
}

// The file selector to open a sample, on the data folder (the program's folder here): 420
// x 212 dialog units (735 x 345 pixels) under the caption bar; closing it is Cancel and
// chooses nothing.
TEST_F(CProgramTest, ShowsTheFileSelectorOnTheDataFolder)
{
    std::filesystem::path const program = LinkProgram();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const shot = m_dir / "selector.png";
    std::filesystem::path const out = m_dir / "stdout.txt";
    EXPECT_EQ(Run({program.string(), "--show", "selector", "--screenshot", shot.string(),
                   "--close-after", "300"},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(735u, 22u + 345u));
    std::ifstream is(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()),
              "");
}

// The splash of a folder, 160 x 100 pixels without a caption, with its sound played by the
// program the settings file names (a stand-in that writes its arguments); closing it ends
// the program. Without its files there is nothing to show.
TEST_F(CProgramTest, PlaysTheSplashOfAFolderWithItsSound)
{
    std::filesystem::path const program = LinkProgram();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const player = m_dir / "player.sh";
    std::ofstream(player) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexec sleep 60\n";
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    std::ofstream(m_dir / "4175.INI") << "[private]\nSplashSoundPlayer=" << player.string() << "\n";
    std::filesystem::path const folder = m_dir / "splash";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "splash.gif", std::ios::binary) << s_sShowcaseGif;
    std::ofstream(folder / "splash.wav", std::ios::binary) << "RIFF";

    std::filesystem::path const shot = m_dir / "splash.png";
    EXPECT_EQ(Run({program.string(), "--show", "splash", "--folder", folder.string(),
                   "--screenshot", shot.string(), "--close-after", "300"},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    EXPECT_EQ(PngSize(shot), std::make_pair(160u, 100u));
    std::ifstream is(m_dir / "player.sh.args");
    std::string const sArgs((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sArgs, (folder / "splash.wav").string() + "\n");

    std::filesystem::remove(folder / "splash.wav");
    EXPECT_EQ(Run({program.string(), "--show", "splash", "--folder", folder.string()},
                  {"QT_QPA_PLATFORM=offscreen"}),
              1);
}

// The File menu's road as a person takes it with the keys: New opens a sample's frame; Save
// asks for a name in the save selector (Tab three times reaches its name field); Close; Open
// takes the saved file by its name; Save As a method ("meth.mth") replaces the frame by the
// method's; Exit ends the program without a question. The container's reference script reads
// both files: the sample's parts with its identifier "000-001" and no sample-ID control, the
// method's own segment and sample-ID control besides the sample's, their kinds and statuses,
// and the program's name in attribute 0 of each.
TEST_F(CProgramTest, TheFileMenuSavesOpensAndSavesAsAMethod)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const shot = m_dir / "4175.png";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    auto const typed = TypedIntoTheSelector;
    std::string const sKeys = "alt+f,n,alt+f,s," + typed("first.smp") + ",alt+f,c,alt+f,o," +
                              typed("first.smp") + ",alt+f,a," + typed("meth.mth") + ",alt+f,x";
    EXPECT_EQ(Run({program.string(), "--screenshot", shot.string(), "--keys-after", "200", sKeys,
                   "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("key f: window: Save Sample As"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("key f: window: Open Sample"), std::string::npos) << sOut;
    EXPECT_EQ(ReadFile(messages), "");

    auto const segments = [&](std::filesystem::path const& file)
    {
        std::filesystem::path const listing = m_dir / (file.filename().string() + ".txt");
        EXPECT_EQ(Run({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", file.string()}, {}, listing),
                  0);
        return ReadFile(listing);
    };
    auto const has = [](std::string const& sListing, std::string const& sLine)
    { return sListing.find(sLine + "\n") != std::string::npos; };
    // The own segments carry their version byte alone.
    std::string const sSampleRecord = "segment 1401 1 01";
    std::string const sApplication = "attribute 0 34313735";      // "4175"
    std::string const sIdentifier = "attribute 4 3030302d303031"; // "000-001"
    std::string const sNotAnalysed = "attribute 3 38";            // "8"
    std::string const sSample = segments(m_dir / "data" / "first.smp");
    for (std::string const& sLine : {sSampleRecord, sApplication, sIdentifier, sNotAnalysed,
                                     std::string("attribute 2 53616d706c65")}) // "Sample"
        EXPECT_TRUE(has(sSample, sLine)) << sLine << "\n" << sSample;
    for (char const* pszId : {"1402 ", "1403 ", "1404 ", "1405 ", "705 "})
        EXPECT_NE(sSample.find(std::string("segment ") + pszId), std::string::npos) << pszId;
    EXPECT_EQ(sSample.find("segment 250 "), std::string::npos) << sSample;
    std::string const sMethod = segments(m_dir / "data" / "meth.mth");
    for (std::string const& sLine :
         {sSampleRecord, std::string("segment 1420 1 01"), sApplication, sNotAnalysed,
          std::string("attribute 2 4d6574686f64")}) // "Method"
        EXPECT_TRUE(has(sMethod, sLine)) << sLine << "\n" << sMethod;
    EXPECT_NE(sMethod.find("segment 250 "), std::string::npos) << sMethod;
}

// File, New Folder: the parent folder's browse button opens the folder choice over the
// dialog, Enter takes the folder it starts in (the program's) back into the field, and the
// dialog, which has the keys again, makes the folder typed as its name there.
TEST_F(CProgramTest, TheNewFolderDialogBrowsesForItsParentFolderAndMakesTheFolder)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    EXPECT_EQ(Run({program.string(), "--keys-after", "200",
                   "return,alt+f,f,click=10016,return,tab,m,a,d,e,return,alt+f,x",
                   "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("key click=10016: window: " + ProgramText(30379)), std::string::npos)
        << sOut;
    EXPECT_NE(sOut.find("key return: window: " + ProgramText(3098)), std::string::npos) << sOut;
    EXPECT_NE(sOut.find("key e: window: " + ProgramText(30379)), std::string::npos) << sOut;
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "made")) << ReadFile(messages);
    std::string sMade = ProgramText(3660);
    sMade.replace(sMade.find("%s"), 2, (m_dir / "made").string() + "/");
    EXPECT_EQ(ReadFile(messages), sMade + "\n") << sOut;
}

// A report file that the report file's independent writer made opens in a report window
// of the main frame, which lists it.
TEST_F(CProgramTest, OpensAReportFileInAReportWindow)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_NO_FATAL_FAILURE(WriteReportCorpus(corpus));
    std::filesystem::path const shot = m_dir / "4175.png";
    std::filesystem::path const out = m_dir / "out.txt";
    EXPECT_EQ(Run({program.string(), "--open-report", (corpus / "TableModel.rep").string(),
                   "--screenshot", shot.string(), "--close-after", "1500", "--answer-messages",
                   (m_dir / "messages.txt").string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    EXPECT_NE(ReadFile(out).find("report opened: yes, report windows: 1"), std::string::npos)
        << ReadFile(out);
    ExpectMainWindowShot(PngSize(shot));
    // A file that holds no report says so and opens nothing.
    std::filesystem::path const bad = m_dir / "bad.rep";
    std::ofstream(bad) << "no report";
    EXPECT_EQ(Run({program.string(), "--open-report", bad.string(), "--close-after", "1000",
                   "--answer-messages", (m_dir / "messages.txt").string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    EXPECT_NE(ReadFile(out).find("report opened: no, report windows: 0"), std::string::npos)
        << ReadFile(out);
    EXPECT_NE(ReadFile(m_dir / "messages.txt").find(bad.string()), std::string::npos);
}

// The UTF-16LE bytes of an ASCII text.
std::string Utf16Le(std::string const& s)
{
    std::string r;
    for (char c : s)
        r += std::string{c, '\0'};
    return r;
}

// A fresh installation gets its library files at the first start, each holding the folder
// of its documents, so the second start finds them and has nothing missing to log.
TEST_F(CProgramTest, MakesItsLibraryFilesAtTheFirstStartAndMissesNoneAtTheSecond)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    auto const start = [&]
    {
        return Run({program.string(), "--close-after", "300", "--answer-messages",
                    (m_dir / "messages.txt").string()},
                   {"QT_QPA_PLATFORM=offscreen"});
    };
    ASSERT_EQ(start(), 0);
    for (char const* pszName : {"Analysis Conditions", "Methods", "Report Options",
                                "Sample Information", "SPC Reports", "Sample Cup Properties"})
        EXPECT_NE(ReadFile(m_dir / "Libraries" / (std::string(pszName) + ".library-ms"))
                      .find("<folder path=\"" + m_dir.string() + "/"),
                  std::string::npos)
            << pszName;
    std::size_t const uiFirstLog = ReadFile(m_dir / "4175.LOG").size();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(ReadFile(m_dir / "4175.LOG").find(Utf16Le(ProgramText(3082)), uiFirstLog),
              std::string::npos);
}

// Save As of a shown report as a person reaches it: the selection bar's Save As button
// clicked (it answers no key), the name typed into the dialog, Enter. One program saves
// into each type in turn, closes the window by the bar's Close and ends from its menu; each
// file reads back with a tool made for it.
TEST_F(CProgramTest, SavesAShownReportIntoEachTypeThroughTheSelectionBar)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const data = m_dir / "data";
    ASSERT_NO_FATAL_FAILURE(WriteShownReport(data / "shown.rep"));
    // Cell data is no type of the dialog: a name typed with its extension gets the chosen
    // type's as well.
    std::vector<std::string> const names = {"out.rep", "out.xls", "out.xml",
                                            "out.txt", "out.pdf", "out.ecd"};
    std::string sKeys;
    for (std::string const& sName : names)
        sKeys += "click=1025," + TypedIntoTheSelector(sName) + ",";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--open-report", (data / "shown.rep").string(), "--keys-after",
                   "20", sKeys + "click=1028,alt+f,x", "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_NE(sOut.find("key click=1025: window: "), std::string::npos) << sOut;

    // The report file is the one shown, byte for byte.
    EXPECT_EQ(ReadFile(data / "out.rep"), ReadFile(data / "shown.rep"));
    TXlsCells const cells = {{{0, 0}, u"Results"}, {{2, 0}, u"Pressure"}, {{2, 1}, u"Label"},
                             {{3, 0}, 1.5},        {{3, 1}, u"a"},        {{4, 0}, 0.0005},
                             {{4, 1}, u"b"},       {{5, 0}, 12345.0}};
    for (char const* pszReader : {"xlrd", "soffice"})
        EXPECT_EQ(CheckWorkbook(pszReader, data / "out.xls", cells), 0) << pszReader;
    std::string const sXml = ReadFile(data / "out.xml");
    EXPECT_EQ(sXml.compare(0, 8, "\xEF\xBB\xBF<?xml"), 0);
    for (char const* psz : {"<reportmodel", "Results", "Pressure", "Label"})
        EXPECT_NE(sXml.find(psz), std::string::npos) << psz << "\n" << sXml;
    EXPECT_EQ(Run({"/usr/bin/xmllint", "--noout", (data / "out.xml").string()}, {}), 0);
    std::string const sText = ReadFile(data / "out.txt");
    EXPECT_EQ(sText.compare(0, 2, "\xFF\xFE"), 0);
    EXPECT_NE(sText.find(Utf16Le("Results")), std::string::npos);
    EXPECT_EQ(sText.substr(sText.size() - 4), Utf16Le("\r\n"));
    EXPECT_FALSE(std::filesystem::exists(data / "out.ecd"));
    EXPECT_TRUE(std::filesystem::exists(data / "out.ecd.XLS"));
    SPdfReading const pdf = ReadPdf(data / "out.pdf");
    EXPECT_EQ(pdf.m_iPages, 1) << pdf.m_sInfo;
    EXPECT_TRUE(pdf.m_fA4) << pdf.m_sInfo;
    EXPECT_TRUE(pdf.m_fChecked);
    for (char const* psz : {"Results", "Pressure", "Label"})
        EXPECT_NE(pdf.m_pages.empty() ? std::string::npos : pdf.m_pages[0].find(psz),
                  std::string::npos)
            << psz;
}

// A sample with a finished run (tests/fixtures/reportsample_file.py) opened with File > Open:
// its frame's Report button opens its chosen reports in the report window, the summary first
// with the average volume of the included cycles, and the selection bar saves them as PDF,
// workbook and report file and prints them on a spooler of the test's own.
TEST_F(CProgramTest, TheReportOfASampleWithARunShowsItsChosenReportsAndSavesThem)
{
    std::filesystem::path program;
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::path const volumes = m_dir / "volumes.txt";
    ASSERT_NO_FATAL_FAILURE(PrepareReportSample(program, volumes));
    // The summary's average: the cycles but the first, which the run excluded.
    std::istringstream is(ReadFile(volumes));
    std::vector<double> v;
    for (double d = 0; is >> d;)
        v.push_back(d);
    ASSERT_EQ(v.size(), 8u);
    double const dAverage = std::accumulate(v.begin() + 1, v.end(), 0.0) / 7;
    char szAverage[32];
    std::snprintf(szAverage, sizeof szAverage, "%.4f", dAverage);

    NTestPrint::CTestSpooler spooler;
    bool const fSpooler = spooler.Start(m_dir);
    std::string sKeys = "alt+f,o," + TypedIntoTheSelector("road.smp") + ",click=1428";
    for (char const* pszName : {"road.pdf", "road.xls", "road.rep"})
        sKeys += ",click=1025," + TypedIntoTheSelector(pszName);
    // The bar's Print (1026) on the spooler's only printer.
    if (fSpooler)
        sKeys += ",click=1026,click=1";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    ASSERT_EQ(Run({program.string(), "--keys-after", "20", sKeys + ",click=1028,alt+f,x",
                   "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen", "CUPS_SERVER=" + spooler.GetSocket()}, out),
              0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");
    if (fSpooler)
    {
        std::vector<std::filesystem::path> const jobs = spooler.WrittenJobs();
        ASSERT_EQ(jobs.size(), 1u) << ReadFile(out);
        SPdfReading const printed = ReadPdf(jobs[0]);
        ASSERT_GE(printed.m_iPages, 2) << printed.m_sInfo;
        EXPECT_NE(printed.m_pages[0].find(szAverage), std::string::npos) << printed.m_pages[0];
    }
    SPdfReading const pdf = ReadPdf(data / "road.pdf");
    ASSERT_GE(pdf.m_iPages, 2) << pdf.m_sInfo << ReadFile(out);
    EXPECT_NE(pdf.m_pages[0].find(ProgramText(23850)), std::string::npos) << pdf.m_pages[0];
    EXPECT_NE(pdf.m_pages[0].find(ProgramText(23861)), std::string::npos) << pdf.m_pages[0];
    EXPECT_NE(pdf.m_pages[0].find(szAverage), std::string::npos) << szAverage << "\n"
                                                                 << pdf.m_pages[0];
    // The tabular report: the second cycle's volume and its deviation from the average, the
    // excluded first cycle marked.
    char szVolume[32];
    std::snprintf(szVolume, sizeof szVolume, "%.4f", v[1]);
    char szDeviation[32];
    std::snprintf(szDeviation, sizeof szDeviation, "%.4f", v[1] - dAverage);
    std::string sPages;
    for (std::string const& sPage : pdf.m_pages)
        sPages += sPage;
    for (std::string const& sText :
         {ProgramText(23747), std::string(szVolume), std::string(szDeviation), std::string("1*")})
        EXPECT_NE(sPages.find(sText), std::string::npos) << sText << "\n" << sPages;
    EXPECT_EQ(ReadFile(data / "road.rep").compare(0, 4, "\x0F\x07\x06\x03"), 0);
    std::string sCells;
    EXPECT_EQ(CheckReadersAgree(data / "road.xls", sCells), 0);
    EXPECT_NE(sCells.find(XlsHexUtf8(u"Summary Report")), std::string::npos) << sCells;
    EXPECT_NE(sCells.find(XlsHexUtf8(u"Tabular Report")), std::string::npos) << sCells;
    // The workbook, as xlrd reads it, takes the tabular report's volumes and the included
    // cycles' deviations from their average as numbers.
    auto const numbers = XlsNumbers(sCells);
    EXPECT_TRUE(HasColumn(numbers, v)) << sCells;
    std::vector<double> deviations;
    for (std::size_t i = 1; i < v.size(); ++i)
        deviations.push_back(v[i] - dAverage);
    EXPECT_TRUE(HasColumn(numbers, deviations)) << sCells;
}

// A foam sample of method A (tests/fixtures/reportsample_file.py with method=1) opens on its
// foam report's interactive page (its mass caption 242 is the foam page's), where a sample
// mass is typed and the third cycle Ctrl-clicked in the graph pane, and saved (no question
// at the close); its Report button
// gives the foam report with that mass, the method's results and the cycle table, saved as
// PDF.
TEST_F(CProgramTest, TheReportOfAFoamSampleShowsItsOpenAndClosedCells)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::create_directories(data);
    std::filesystem::path const volumes = m_dir / "volumes.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_REPORTSAMPLE_FILE_PY, VTR_CONTAINER_REF_PY,
                   VTR_COLLECTEDDATA_REF_PY, (data / "foam.smp").string(), "method=1"},
                  {}, volumes),
              0);
    std::istringstream is(ReadFile(volumes));
    std::vector<double> v;
    for (double d = 0; is >> d;)
        v.push_back(d);
    ASSERT_EQ(v.size(), 8u);
    char szVolume[32];
    std::snprintf(szVolume, sizeof szVolume, "%.4f", v[1]);
    std::string const sKeys =
        "alt+f,o," + TypedIntoTheSelector("foam.smp") +
        ",click=242,click=241,home,4,2,exclude=3,click=1422,shot=foam,click=1428" + ",click=1025," +
        TypedIntoTheSelector("foam.pdf") + ",click=1028,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    ASSERT_EQ(
        Run({program.string(), "--keys-after", "20", sKeys, "--answer-messages", messages.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");
    SPdfReading const pdf = ReadPdf(data / "foam.pdf");
    ASSERT_GE(pdf.m_iPages, 1) << pdf.m_sInfo << ReadFile(out);
    std::string sPages;
    for (std::string const& sPage : pdf.m_pages)
        sPages += sPage;
    for (std::string const& sText : {ProgramText(23761), ProgramText(23773), ProgramText(23774),
                                     std::string(szVolume), std::string("1*"), std::string("3*")})
        EXPECT_NE(sPages.find(sText), std::string::npos) << sText << "\n" << sPages;
    // Not the standard list's reports.
    EXPECT_EQ(sPages.find(ProgramText(23850)), std::string::npos) << sPages;
    // The mass typed on the page, in front of the stored 1 g.
    EXPECT_NE(sPages.find("421.0000 g"), std::string::npos) << sPages;
}

// A sample whose run kept its equilibration traces (reportsample_file.py with traces) and
// whose report options choose the P2 equilibration report's table and graph: its Report
// button shows both, saved as PDF.
TEST_F(CProgramTest, TheEquilibrationReportOfASampleWithTracesShowsItsTableAndGraph)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::create_directories(data);
    std::filesystem::path const options = m_dir / "options.bin";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_EQUILOPTIONS_FILE_PY, VTR_REPORTRECORDS_REF_PY,
                   VTR_UDRTYPE_REF_PY, options.string()},
                  {}),
              0);
    ASSERT_EQ(
        Run({VTR_PYTHON_EXE, VTR_REPORTSAMPLE_FILE_PY, VTR_CONTAINER_REF_PY,
             VTR_COLLECTEDDATA_REF_PY, (data / "traces.smp").string(), options.string(), "traces"},
            {}),
        0);
    std::string const sKeys = "alt+f,o," + TypedIntoTheSelector("traces.smp") + ",click=1428" +
                              ",click=1025," + TypedIntoTheSelector("traces.pdf") +
                              ",click=1028,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    ASSERT_EQ(
        Run({program.string(), "--keys-after", "20", sKeys, "--answer-messages", messages.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");
    SPdfReading const pdf = ReadPdf(data / "traces.pdf");
    ASSERT_GE(pdf.m_iPages, 2) << pdf.m_sInfo << ReadFile(out);
    std::string sPages;
    for (std::string const& sPage : pdf.m_pages)
        sPages += sPage;
    for (unsigned uiNote : {23824u, 23825u})
        EXPECT_EQ(sPages.find(ProgramText(uiNote)), std::string::npos) << sPages;
    // The graph: its reading axis and a curve per cycle; the table: a column per cycle.
    for (std::string const& sText :
         {ProgramText(23839), ProgramText(23053) + "8", ProgramText(23700)})
        EXPECT_NE(sPages.find(sText), std::string::npos) << sText << "\n" << sPages;
}

// A person's road on the demo unit: a sample made with File > New and saved, Unit 1 >
// Analysis with the sample browsed for, the end-of-run destinations a screen report and a
// file export, Next. At the run's end the report window shows the sample's chosen reports,
// the summary first with the average of the run's volumes, and saves them as PDF and
// workbook; the export beside the sample holds its tables, the cycles' volumes among them.
// The keys start once the units have started; the first start's calibration message is
// closed as a person closes it.
// The analysed sample then opens with File > Open on its first trend page, whose page combo
// lists the four trend plots. On its report options every report is ticked and another
// sample file overlaid; on the trend page the reference, sigma and limit lines are drawn, the
// second cycle Ctrl-clicked in the range pane, a mass typed and the sample saved. Report
// Samples shows each report in a tab of its own, the combined report with its sub-reports in
// one; printed and saved as PDF, workbook and report file, the pages hold the trend plots
// with the mean of the cycles left, the settings tables and the log, and the report file
// reopens. The next opening keeps the exclusion and the mass, and takes the page's size from
// the settings.
TEST_F(CProgramTest, ARunOnTheDemoUnitEndsInItsChosenReportsAndItsExport)
{
    std::filesystem::path const program = PrepareDemoUnit(1);
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::create_directories(data);
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_REPORTSAMPLE_FILE_PY, VTR_CONTAINER_REF_PY,
                   VTR_COLLECTEDDATA_REF_PY, (data / "overlay.smp").string()},
                  {}),
              0);
    NTestPrint::CTestSpooler spooler;
    bool const fSpooler = spooler.Start(m_dir);
    std::string const sTrendWalk = TrendWalkOfTheRunsSample(fSpooler);
    // Destinations (1460): the report on the screen (1460, its first kind), the export to a
    // file (1461, 1472).
    std::string sKeys = "started,focus=1,return,alt+f,n,alt+f,s," +
                        TypedIntoTheSelector("road.smp") + ",alt+f,c,alt+1,a,return,click=600," +
                        TypedIntoTheSelector("road.smp") +
                        ",click=1460,click=1460,click=1461,click=1472,return,click=501";
    for (char const* pszName : {"shown.pdf", "shown.xls"})
        sKeys += ",click=1025," + TypedIntoTheSelector(pszName);
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    pid_t const pid = Spawn(
        {program.string(), "--keys-after", "20", sKeys + ",click=1028" + sTrendWalk + ",alt+f,x",
         "--answer-messages", messages.string()},
        {"QT_QPA_PLATFORM=offscreen", "CUPS_SERVER=" + spooler.GetSocket()}, out);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, 240), 0) << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");

    // The export's cycle table: the volumes under their heading, one a cycle.
    std::string sCells;
    ASSERT_EQ(CheckReadersAgree(data / "road.XLS", sCells), 0) << sCells << ReadFile(out);
    EXPECT_NE(sCells.find("\t1\tS\t" + XlsHexUtf8(u"000-001") + "\n"), std::string::npos) << sCells;
    std::vector<double> const volumes = ExportedVolumes(sCells);
    ASSERT_EQ(volumes.size(), 10u) << sCells; // the default conditions' ten cycles
    char szAverage[32];
    std::snprintf(szAverage, sizeof szAverage, "%.4f",
                  std::accumulate(volumes.begin(), volumes.end(), 0.0) / 10);

    SPdfReading const pdf = ReadPdf(data / "shown.pdf");
    ASSERT_GE(pdf.m_iPages, 2) << pdf.m_sInfo << ReadFile(out);
    for (std::string const& sText :
         {ProgramText(23850), ProgramText(23861), std::string(szAverage)})
        EXPECT_NE(pdf.m_pages[0].find(sText), std::string::npos) << sText << "\n" << pdf.m_pages[0];
    std::vector<double> left = volumes;
    left.erase(left.begin() + 1);
    ExpectTheTrendWalksReports(
        program, left, fSpooler ? spooler.WrittenJobs() : std::vector<std::filesystem::path>{},
        ReadFile(out));
    std::string sShown;
    EXPECT_EQ(CheckReadersAgree(data / "shown.xls", sShown), 0);
    EXPECT_NE(sShown.find(XlsHexUtf8(u"Summary Report")), std::string::npos) << sShown;
}

// A sample whose conditions collect the P1 and P2 traces of its four cycles
// (reportsample_file.py fresh=4) and whose options choose the tabular report, both
// equilibration reports and, in the second one's graph, another sample file overlaid
// (equiloptions_file.py), measured on the demo unit: File > Report Samples shows its
// equilibration tables and graphs and its tabular report, and then a foam sample's of method
// A. Each report window is photographed, printed and saved as PDF, workbook and report file;
// the report files reopen.
TEST_F(CProgramTest, ARunWithTracesOnTheDemoUnitAndAFoamSampleComeOutInTheirReports)
{
    std::filesystem::path const program = PrepareDemoUnit(1);
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::path const overlay = data / "overlay.smp";
    std::filesystem::path const options = m_dir / "options.bin";
    std::filesystem::path const foamVolumes = m_dir / "foam.txt";
    auto sample = [&](std::vector<std::string> const& args, std::filesystem::path const& printed)
    {
        std::vector<std::string> all = {VTR_PYTHON_EXE, VTR_REPORTSAMPLE_FILE_PY,
                                        VTR_CONTAINER_REF_PY, VTR_COLLECTEDDATA_REF_PY};
        all.insert(all.end(), args.begin(), args.end());
        return Run(all, {}, printed);
    };
    ASSERT_EQ(sample({overlay.string(), "traces"}, m_dir / "overlay.txt"), 0);
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_EQUILOPTIONS_FILE_PY, VTR_REPORTRECORDS_REF_PY,
                   VTR_UDRTYPE_REF_PY, options.string(), overlay.string()},
                  {}),
              0);
    ASSERT_EQ(sample({(data / "run.smp").string(), options.string(), "fresh=4"}, m_dir / "run.txt"),
              0);
    ASSERT_EQ(sample({(data / "foam.smp").string(), "method=1"}, foamVolumes), 0);

    NTestPrint::CTestSpooler spooler;
    bool const fSpooler = spooler.Start(m_dir);
    // The shot once the first save has waited for the report window.
    auto shown = [&](std::string const& sName)
    {
        std::string s = ",click=1025," + TypedIntoTheSelector(sName + ".pdf") + ",shot=" + sName;
        for (char const* pszType : {".xls", ".rep"})
            s += ",click=1025," + TypedIntoTheSelector(sName + pszType);
        return s + (fSpooler ? ",click=1026,click=1" : "") + ",click=1028";
    };
    // As the road's run (1460: the report on the screen; 1461, 1472: the export to a file),
    // its report window closed once it is there; then Report Samples on each sample, its
    // destination the screen (1360).
    auto reported = [&](std::string const& sSample, std::string const& sName)
    { return ",alt+f,t," + TypedIntoTheSelector(sSample) + ",click=1360,return" + shown(sName); };
    std::string const sKeys =
        "started,focus=1,return,alt+1,a,return,click=600," + TypedIntoTheSelector("run.smp") +
        ",click=1460,click=1460,click=1461,click=1472,return,click=501," + "click=1028" +
        reported("run.smp", "equil") + reported("foam.smp", "foam") + ",alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    pid_t const pid = Spawn(
        {program.string(), "--keys-after", "20", sKeys, "--answer-messages", messages.string()},
        {"QT_QPA_PLATFORM=offscreen", "CUPS_SERVER=" + spooler.GetSocket()}, out);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid, 240), 0) << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");
    for (char const* pszShot : {"equil.png", "foam.png"})
        EXPECT_GT(PngSize(m_dir / pszShot).first, 300u) << pszShot;

    auto pagesOf = [](SPdfReading const& pdf)
    {
        std::string sAll;
        for (std::string const& sPage : pdf.m_pages)
            sAll += sPage + "\f";
        return sAll;
    };
    // The run's reports: the cycles' curves, the overlaid file beside this sample's first
    // cycle, the tables, the tabular report; no note of missing traces.
    std::vector<std::string> const equilTexts = {ProgramText(23839), ProgramText(23053) + "4",
                                                 "overlay: ", "at every 50. reading",
                                                 ProgramText(23747)};
    auto expectEquil = [&](SPdfReading const& pdf)
    {
        std::string const sAll = pagesOf(pdf);
        for (std::string const& sText : equilTexts)
            EXPECT_NE(sAll.find(sText), std::string::npos) << sText << "\n" << sAll;
        for (unsigned uiNote : {23824u, 23825u})
            EXPECT_EQ(sAll.find(ProgramText(uiNote)), std::string::npos) << sAll;
    };
    std::istringstream isFoam(ReadFile(foamVolumes));
    std::vector<double> foam;
    for (double d = 0; isFoam >> d;)
        foam.push_back(d);
    ASSERT_EQ(foam.size(), 8u);
    char szFoamVolume[32];
    std::snprintf(szFoamVolume, sizeof szFoamVolume, "%.4f", foam[1]);
    auto expectFoam = [&](SPdfReading const& pdf)
    {
        std::string const sAll = pagesOf(pdf);
        for (std::string const& sText :
             {ProgramText(23761), ProgramText(23773), std::string(szFoamVolume)})
            EXPECT_NE(sAll.find(sText), std::string::npos) << sText << "\n" << sAll;
        EXPECT_EQ(sAll.find(ProgramText(23747)), std::string::npos) << sAll;
    };
    SPdfReading const equil = ReadPdf(data / "equil.pdf");
    ASSERT_GE(equil.m_iPages, 3) << equil.m_sInfo << ReadFile(out);
    expectEquil(equil);
    SPdfReading const foamPdf = ReadPdf(data / "foam.pdf");
    ASSERT_GE(foamPdf.m_iPages, 1) << foamPdf.m_sInfo << ReadFile(out);
    expectFoam(foamPdf);
    if (fSpooler)
    {
        std::vector<std::filesystem::path> const jobs = spooler.WrittenJobs();
        ASSERT_EQ(jobs.size(), 2u) << ReadFile(out);
        SPdfReading const first = ReadPdf(jobs[0]);
        EXPECT_EQ(first.m_iPages, equil.m_iPages) << first.m_sInfo;
        expectEquil(first);
        SPdfReading const second = ReadPdf(jobs[1]);
        EXPECT_EQ(second.m_iPages, foamPdf.m_iPages) << second.m_sInfo;
        expectFoam(second);
    }

    // The workbooks as xlrd reads them: the tabular report's cycle volumes, those of the run's
    // export, with their deviations from the average; the foam sample's volumes as the script
    // made them.
    std::vector<std::string> books;
    ASSERT_EQ(
        CheckReadersAgreeOnEach({data / "run.XLS", data / "equil.xls", data / "foam.xls"}, books),
        0);
    std::string const& sExport = books[0];
    std::string const& sCells = books[1];
    std::string const& sFoamCells = books[2];
    std::vector<double> const volumes = ExportedVolumes(sExport);
    ASSERT_EQ(volumes.size(), 4u) << sExport;
    double const dAverage = std::accumulate(volumes.begin(), volumes.end(), 0.0) / 4;
    std::vector<double> deviations;
    for (double d : volumes)
        deviations.push_back(d - dAverage);
    auto const numbers = XlsNumbers(sCells);
    EXPECT_TRUE(HasColumn(numbers, volumes)) << sCells;
    EXPECT_TRUE(HasColumn(numbers, deviations)) << sCells;
    EXPECT_TRUE(HasColumn(XlsNumbers(sFoamCells), foam)) << sFoamCells;

    // The report files reopen, as the report windows showed them: without the unit, whose
    // start-up window would be the active one.
    std::ofstream(m_dir / "4175.INI", std::ios::binary)
        << "[private]\nLockFolder=" << m_dir.string() << "\n";
    for (char const* pszName : {"equil", "foam"})
    {
        std::filesystem::path const shot = m_dir / (std::string(pszName) + "-reopened.png");
        std::filesystem::path const reopened = m_dir / "reopened.txt";
        EXPECT_EQ(Run({program.string(), "--open-report",
                       (data / (std::string(pszName) + ".rep")).string(), "--screenshot",
                       shot.string(), "--keys-after", "100", "click=1028,alt+f,x",
                       "--answer-messages", messages.string()},
                      {"QT_QPA_PLATFORM=offscreen"}, reopened),
                  0);
        EXPECT_NE(ReadFile(reopened).find("report opened: yes"), std::string::npos)
            << ReadFile(reopened);
        ExpectMainWindowShot(PngSize(shot));
    }
    EXPECT_EQ(ReadFile(messages), "");
}

// A header text typed on the report options' page of a sample opened with File > Open (the
// frame's full page, its third tab) and saved with the sample heads the sample's report above
// its fields and the summary, under the program's logo (rendered, it shows the disc, the bar
// and the name), on the screen as in the PDF.
TEST_F(CProgramTest, AHeaderTextTypedOnTheReportOptionsPageHeadsTheSamplesReport)
{
    std::filesystem::path program;
    std::filesystem::path const data = m_dir / "data";
    ASSERT_NO_FATAL_FAILURE(PrepareReportSample(program, m_dir / "volumes.txt"));
    // The sample's logo, named without a folder, beside the program.
    std::filesystem::copy_file(std::filesystem::path(VTR_PROGRAM_4175).parent_path() /
                                   "vtrlogo.emf",
                               m_dir / "vtrlogo.emf");
    // The page combo (1474) from the first report page, where the frame opens, up to the full
    // page (its comments, 1043, are there once it is); from
    // its first field back to the tabs, two to the right; the header text (1175),
    // saved with Ctrl+S before the frame's Report (1428).
    std::string const sKeys = "alt+f,o," + TypedIntoTheSelector("road.smp") +
                              ",click=1474,up,return,click=1043,click=1012,shift+tab,right,"
                              "right,click=1175,l,a,b,7,ctrl+s,click=1428,shot=road,click=1025," +
                              TypedIntoTheSelector("road.pdf") + ",click=1028,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    ASSERT_EQ(Run({program.string(), "--keys-after", "20", sKeys, "--confirm-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0)
        << ReadFile(out) << ReadFile(messages);
    SPdfReading const pdf = ReadPdf(data / "road.pdf");
    ASSERT_GE(pdf.m_iPages, 1) << pdf.m_sInfo << ReadFile(out);
    std::string const& sPage = pdf.m_pages[0];
    std::size_t const uHeader = sPage.find("lab7");
    ASSERT_NE(uHeader, std::string::npos) << sPage;
    EXPECT_LT(uHeader, sPage.find("000-000")) << sPage;
    EXPECT_LT(uHeader, sPage.find(ProgramText(23850))) << sPage;
    EXPECT_NE(sPage.find(ProgramText(23861)), std::string::npos) << sPage;
    std::string const sSaved = ReadFile(data / "road.smp");
    EXPECT_NE(sSaved.find(std::string("l\0a\0b\0\x37\0", 8)), std::string::npos);
    // The report window as it opened (road.png beside the program).
    ExpectMainWindowShot(PngSize(m_dir / "road.png"));
}

// A sample whose report options came with scripts from elsewhere (tests/fixtures/
// scriptsample_file.py): its frame's Report button asks about each script once, the trusted
// ones show numpy's numbers, the one that never ends is cancelled from the wait dialog, the
// failing one's error dialog is answered; the saved and printed report holds the rest, and a
// second report of the same sample runs them unasked.
TEST_F(CProgramTest, TheScriptsOfASampleFromElsewhereRunOnceTrustedOnTheScreen)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::create_directories(data);
    std::filesystem::path const options = m_dir / "options.bin";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRIPTSAMPLE_FILE_PY, VTR_REPORTRECORDS_REF_PY,
                   VTR_UDRTYPE_REF_PY, options.string()},
                  {}),
              0);
    std::filesystem::path const volumes = m_dir / "volumes.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_REPORTSAMPLE_FILE_PY, VTR_CONTAINER_REF_PY,
                   VTR_COLLECTEDDATA_REF_PY, (data / "udr.smp").string(), options.string()},
                  {}, volumes),
              0);
    // numpy's mean and deviation over every cycle, as the script writes them.
    std::istringstream is(ReadFile(volumes));
    std::vector<double> v;
    for (double d = 0; is >> d;)
        v.push_back(d);
    ASSERT_EQ(v.size(), 8u);
    double const dMean = std::accumulate(v.begin(), v.end(), 0.0) / 8;
    double dSquares = 0;
    for (double d : v)
        dSquares += (d - dMean) * (d - dMean);
    char szMean[32];
    std::snprintf(szMean, sizeof szMean, "mean %.6f", dMean);
    char szSD[32];
    std::snprintf(szSD, sizeof szSD, "sd %.6f", std::sqrt(dSquares / 8));

    // Trust (100) for each of the five; Cancel (2) in the wait of the fourth once it is up;
    // OK (1) on the error dialog; the report saved and closed (1028); then the same sample's
    // report again, which asks nothing.
    std::string const sRun = ",focus=2,click=2,click=1";
    NTestPrint::CTestSpooler spooler;
    bool const fSpooler = spooler.Start(m_dir);
    // The bar's Print (1026) on the spooler's only printer asks nothing.
    std::string const sPrint = fSpooler ? ",click=1026,click=1" : "";
    std::string const sKeys = "alt+f,o," + TypedIntoTheSelector("udr.smp") +
                              ",click=1428,click=100,click=100,click=100,click=100,focus=2,"
                              "click=2,click=100,click=1,click=1025," +
                              TypedIntoTheSelector("udr.pdf") + sPrint + ",click=1028,click=1428" +
                              sRun + ",click=1028,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::vector<std::string> const env = {"QT_QPA_PLATFORM=offscreen",
                                          "XDG_CONFIG_HOME=" + (m_dir / "config").string(),
                                          "CUPS_SERVER=" + spooler.GetSocket()};
    ASSERT_EQ(
        Run({program.string(), "--keys-after", "20", sKeys, "--answer-messages", messages.string()},
            env, out),
        0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");
    // What each key reached: the trust dialog once per script, the wait dialog each run.
    std::vector<std::string> asked;
    int nWaits = 0;
    std::istringstream keys(ReadFile(out));
    for (std::string sLine; std::getline(keys, sLine);)
    {
        std::string const sAsked = "window: " + ProgramText(1786) + " - ";
        if (std::size_t const u = sLine.find(sAsked); u != std::string::npos)
            asked.push_back(sLine.substr(u + sAsked.size()));
        if (sLine == "key click=2: window: " + ProgramText(1787))
            ++nWaits;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"volumes.py", "pressures.py", "spread.py",
                                               "forever.py", "failing.py"}))
        << ReadFile(out);
    EXPECT_EQ(nWaits, 2) << ReadFile(out);
    SPdfReading const pdf = ReadPdf(data / "udr.pdf");
    std::string sAll;
    for (std::string const& sPage : pdf.m_pages)
        sAll += sPage;
    EXPECT_NE(sAll.find(szMean), std::string::npos) << szMean << "\n" << sAll;
    EXPECT_NE(sAll.find(szSD), std::string::npos) << szSD << "\n" << sAll;
    EXPECT_NE(sAll.find("Cycle volumes"), std::string::npos) << sAll;
    // The table's first P1, as the sample stores it (single precision).
    EXPECT_NE(sAll.find("Cycles"), std::string::npos) << sAll;
    EXPECT_NE(sAll.find("18.020000457763672"), std::string::npos) << sAll;
    if (fSpooler)
    {
        std::vector<std::filesystem::path> const jobs = spooler.WrittenJobs();
        ASSERT_EQ(jobs.size(), 1u) << ReadFile(out);
        std::string sPrinted;
        for (std::string const& sPage : ReadPdf(jobs[0]).m_pages)
            sPrinted += sPage;
        EXPECT_NE(sPrinted.find(szMean), std::string::npos) << sPrinted;
    }
}

// A numpy script added on the sample's user-defined report page from the scripts folder,
// chosen for slot 1 under the title Density and saved, reports its graph, table and summary
// under that title with the numbers numpy computes here; edited in the script editor it
// reports the new result. Neither report asks about trust: the user brought the texts in. A
// file in a big-endian encoding is refused with its message and adds nothing.
TEST_F(CProgramTest, AScriptAddedAndEditedOnTheReportPageReportsUnasked)
{
    std::filesystem::path program;
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::path const volumes = m_dir / "volumes.txt";
    ASSERT_NO_FATAL_FAILURE(PrepareReportSample(program, volumes));
    std::istringstream is(ReadFile(volumes));
    std::vector<double> v;
    for (double d = 0; is >> d;)
        v.push_back(d);
    ASSERT_FALSE(v.empty());
    double const dMean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    auto mean = [&](double k)
    {
        char sz[48];
        std::snprintf(sz, sizeof sz, "mean %.6f", k * dMean);
        return std::string(sz);
    };
    // The factor is the text's last character: the editor changes it.
    std::ofstream(m_dir / "scripts" / "density.py", std::ios::binary)
        << "import numpy as np\n"
           "d = pycnometry_sample(0)['data']\n"
           "p1, p2 = np.array(d['p1']), np.array(d['p2'])\n"
           "v = d['cell volume'] - d['expansion volume'] / (p1 / p2 - 1)\n"
           "def out(k):\n"
           "    graph('Cycle volumes', 'Cycle', 'Volume').add('volume', "
           "list(range(1, len(v) + 1)), (k * v).tolist())\n"
           "    t = table('Volumes')\n"
           "    t.addtable('Cycles')\n"
           "    t.addcolumn('V', (k * v).tolist())\n"
           "    summary('Spread').add('Volumes', ['mean %.6f' % (k * v.mean())], "
           "[float(k * v.mean())])\n"
           "out(1)";
    std::ofstream(m_dir / "scripts" / "be.py", std::ios::binary) << std::string("\xFE\xFF\0a", 4);
    // The user-defined report's line of the report options' page (its eleventh), ticked,
    // and its page (1220); from there add (2591) twice, slot 1's script (2565) and title
    // (2550); the slot is a report page of the sample at once, the last of the page list
    // (1474), chosen by End in its dropped list: the interactive view runs the script while
    // the program takes no input, then the keyboard is back on the list, whose Return closes
    // it (the view's caption is 100); saved,
    // reopened, reported to the screen (1428) and saved as PDF; on the page again the script
    // edited (2596: its text 2595, the last character), saved and reported again; then,
    // reopened, the slot's interactive view, the sample's last report page.
    std::string const sOpen = "alt+f,o," + TypedIntoTheSelector("road.smp");
    std::string sPage = ",click=1474,up,return,click=1043,click=1012,shift+tab,right,right,"
                        "click=1221,home";
    for (int i = 0; i < 10; ++i)
        sPage += ",down";
    std::string const sReopen = ",alt+f,c," + sOpen;
    std::string const sKeys =
        sOpen + sPage + ",space,click=1220,click=2591," + TypedIntoTheSelector("be.py") +
        ",click=2591," + TypedIntoTheSelector("density.py") + ",click=2565,down,click=2550,end" +
        Backspaces(8) +
        ",shift+d,e,n,s,i,t,y,tab,click=1474,end,focus=1474,return,click=100,ctrl+s" + sReopen +
        ",click=1428,click=1025," + TypedIntoTheSelector("first.pdf") + ",click=1028" + sPage +
        ",click=1220,click=2596,focus=2592,tab,ctrl+end,left" + Backspaces(1) +
        ",3,click=1,ctrl+s,click=1428,click=1025," + TypedIntoTheSelector("second.pdf") +
        // Reopened, its last report page: the slot's interactive view (its caption 100).
        ",click=1028" + sReopen + ",click=1474,end,focus=1474,return,click=100,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::vector<std::string> const env = {"QT_QPA_PLATFORM=offscreen",
                                          "XDG_CONFIG_HOME=" + (m_dir / "config").string()};
    ASSERT_EQ(
        Run({program.string(), "--keys-after", "20", sKeys, "--answer-messages", messages.string()},
            env, out),
        0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), ProgramText(3052) + "\n") << ReadFile(out);
    EXPECT_EQ(ReadFile(out).find("window: " + ProgramText(1786)), std::string::npos)
        << ReadFile(out);
    for (auto const& [pszFile, k] : {std::pair{"first.pdf", 1.0}, std::pair{"second.pdf", 3.0}})
    {
        SCOPED_TRACE(pszFile);
        std::string sAll;
        for (std::string const& sPage : ReadPdf(data / pszFile).m_pages)
            sAll += sPage;
        EXPECT_NE(sAll.find(mean(k)), std::string::npos) << mean(k) << "\n" << sAll;
        // The graph under the slot's title, the table's section and the summary's.
        for (char const* pszTitle : {"Density : Cycle volumes", "Cycles\nV\n", "Volumes\nmean"})
            EXPECT_NE(sAll.find(pszTitle), std::string::npos) << pszTitle << "\n" << sAll;
    }
    // The sample keeps the edited text.
    EXPECT_NE(ReadFile(data / "road.smp").find(std::string("o\0u\0t\0(\0\x33\0)\0", 12)),
              std::string::npos);
}

// The folder tools/desktopfolder lays out, the one tools/run runs the program from, is an
// installation: Save As of a shown report offers PDF there, so that a name typed with ".pdf"
// is saved as a PDF and not as a workbook under that name.
TEST_F(CProgramTest, AFolderLaidOutAsAnInstallationOffersPdf)
{
    std::ofstream(m_dir / "4175.INI", std::ios::binary)
        << "[private]\nLockFolder=" << m_dir.string() << "\n";
    ASSERT_EQ(Run({"/bin/bash", VTR_DESKTOPFOLDER, VTR_BUILD_DIR, m_dir.string()}, {}), 0);
    std::filesystem::path const data = m_dir / "data";
    ASSERT_NO_FATAL_FAILURE(WriteShownReport(data / "shown.rep"));
    std::string const sKeys =
        "click=1025," + TypedIntoTheSelector("out.pdf") + ",click=1028,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({(m_dir / "4175").string(), "--open-report", (data / "shown.rep").string(),
                   "--keys-after", "20", sKeys, "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_EQ(ReadFile(data / "out.pdf").substr(0, 5), "%PDF-") << ReadFile(out);
    EXPECT_FALSE(std::filesystem::exists(data / "out.pdf.XLS"));
}

// The audit trail sent to a PDF file, as a person does it: File > Audit Trail, in its dialog
// Alt+F for the file destination and Tab twice to its type, which starts at the workbook, two
// down the list (XML, PDF), OK. The report is written beside the program without a window.
TEST_F(CProgramTest, TheAuditTrailGoesToAPdfFileChosenInItsDialog)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::string const sKeys = "alt+f,u,alt+f,tab,tab,down,down,return,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(
        Run({program.string(), "--keys-after", "20", sKeys, "--answer-messages", messages.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    EXPECT_EQ(ReadFile(messages), "");
    SPdfReading const pdf = ReadPdf(m_dir / "audit-trail.PDF");
    EXPECT_GE(pdf.m_iPages, 1) << pdf.m_sInfo << ReadFile(out);
    EXPECT_TRUE(pdf.m_fA4) << pdf.m_sInfo;
    EXPECT_NE(pdf.m_pages.empty() ? std::string::npos : pdf.m_pages[0].find(ProgramText(3674)),
              std::string::npos);
}

// A report of a logarithmic and a linear graph, with every kind of graph record, opens in a
// report window and is saved through the selection bar as a report file (the one opened,
// byte for byte, which opens again with both graphs drawn with their axes), as XML and as a
// workbook.
TEST_F(CProgramTest, AReportOfGraphsIsShownAndSavedIntoEachType)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_EQ(
        Run({VTR_PYTHON_EXE, VTR_REPORTFILE_REF_PY, (m_dir / "ref.inc").string(), corpus.string()},
            {}),
        0);
    std::filesystem::path const shown = corpus / "GraphRecordsShown.rep";
    std::string sKeys;
    for (char const* pszName : {"graphs.rep", "graphs.xml", "graphs.xls"})
        sKeys += "click=1025," + TypedIntoTheSelector(pszName) + ",";
    std::filesystem::path const shot = m_dir / "graphs.png";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--open-report", shown.string(), "--screenshot", shot.string(),
                   "--keys-after", "20", sKeys + "click=1028,alt+f,x", "--answer-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    EXPECT_EQ(ReadFile(messages), "") << ReadFile(out);
    EXPECT_EQ(ReadFile(corpus / "graphs.rep"), ReadFile(shown));
    EXPECT_EQ(Run({"/usr/bin/xmllint", "--noout", (corpus / "graphs.xml").string()}, {}), 0);
    std::string const sXml = ReadFile(corpus / "graphs.xml");
    for (char const* psz : {"<curvedata axistitle=\"Pressure\">", "<number>1e+06</number>",
                            "<title>third</title>", "<title>plain</title>"})
        EXPECT_NE(sXml.find(psz), std::string::npos) << psz << "\n" << sXml;
    // Every cell the workbook holds, as xlrd reads it.
    std::filesystem::path const script = m_dir / "cells.py";
    std::ofstream(script) << "import sys, xlrd\n"
                             "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "for r in range(sheet.nrows):\n"
                             "    for c in range(sheet.ncols):\n"
                             "        v = sheet.cell_value(r, c)\n"
                             "        if v != '':\n"
                             "            print('%d %d %s' % (r, c, v))\n";
    std::filesystem::path const cells = m_dir / "cells.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, script.string(), (corpus / "graphs.xls").string()}, {}, cells),
              0);
    std::string const sCells = ReadFile(cells);
    // The names and axis titles, a linked curve two columns right of its first, the
    // surface's block beside the second graph's curve, its shorter trace ending early.
    for (char const* psz :
         {"0 0 Logarithmic\n", "3 0 first\n", "4 0 Time\n", "4 1 Pressure\n", "7 1 1000000.0\n",
          "3 2 second\n", "5 2 1.5\n", "3 4 third\n", "6 5 6.0\n", "9 0 Linear\n", "12 0 plain\n",
          "18 0 4.0\n", "12 2 0.0\n", "16 2 4.0\n", "14 3 1000000.0\n", "13 4 6.0\n"})
        EXPECT_NE(sCells.find(psz), std::string::npos) << psz << sCells;
    for (char const* psz : {"15 3 ", "14 4 ", "8 0 "})
        EXPECT_EQ(sCells.find(std::string("\n") + psz), std::string::npos) << psz << sCells;
    ExpectMainWindowShot(PngSize(shot));
    // The saved report opens again, its graphs drawn with their axes (graphs-reopened.png).
    std::filesystem::path const reopened = m_dir / "graphs-reopened.png";
    EXPECT_EQ(
        Run({program.string(), "--open-report", (corpus / "graphs.rep").string(), "--screenshot",
             reopened.string(), "--close-after", "500", "--answer-messages", messages.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    EXPECT_NE(ReadFile(out).find("report opened: yes, report windows: 1"), std::string::npos)
        << ReadFile(out);
    ExpectMainWindowShot(PngSize(reopened));
}

// A person works a shown graph: Tab reaches it, a drag across the plot zooms, a short one
// places the cursor, its menu opens the legend dialog, which puts the legend at the right,
// copies the graph as text and then as a picture (a metafile of the graph window, read by
// the published record layout, with the text beside it), and the bar prints the report; the
// report saved afterwards holds the changes.
TEST_F(CProgramTest, AShownGraphZoomsTakesACursorEditsItsLegendAndCopiesItself)
{
    // The bar's Print of the worked graphs, where this machine has a spooler for the test.
    NTestPrint::CTestSpooler spooler;
    bool const bPrint = spooler.Start(m_dir) && NTestPrint::HasProgram("pdftotext");
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const corpus = m_dir / "reports";
    ASSERT_EQ(
        Run({VTR_PYTHON_EXE, VTR_REPORTFILE_REF_PY, (m_dir / "ref.inc").string(), corpus.string()},
            {}),
        0);
    std::filesystem::path const shown = corpus / "GraphRecordsShown.rep";
    // Its curve is hidden through the menu for the save and shown again, and the axis
    // dialog (the third of the Axes submenu, vertical axes first: Time) fixes its limits at
    // 0 and 1,000,000 before the copy as a picture. The drags are in the graph window's
    // client pixels.
    std::string const sAxisLimits = "rclick,x,down,down,return,tab,tab,end" + Backspaces(30) +
                                    ",1,0,0,0,0,0,0,tab,tab,end" + Backspaces(30) + ",0,return";
    std::string const sKeys = "tab,drag=173:104:423:204,drag=323:124:324:174,rclick,l,"
                              "click=1505,click=1,shot=graph,rclick,c,rclick,u,return,"
                              "click=1025," +
                              TypedIntoTheSelector("worked.rep") + ",rclick,u,return," +
                              sAxisLimits + ",rclick,i," + (bPrint ? "click=1026,click=1," : "") +
                              "click=1028,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const clipboard = m_dir / "clipboard.txt";
    EXPECT_EQ(
        Run({program.string(), "--open-report", shown.string(), "--keys-after", "50", sKeys,
             "--answer-messages", messages.string(), "--clipboard-report", clipboard.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0)
        << ReadFile(out);
    std::string const sOut = ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "") << sOut;
    for (char const* psz : {"key drag=173:104:423:204: window: ", "key rclick: window: ",
                            "key l: menu\n", "key click=1505: window: Legend\n", "key c: menu\n"})
        EXPECT_NE(sOut.find(psz), std::string::npos) << psz << "\n" << sOut;
    EXPECT_EQ(ReadFile(clipboard).rfind("Logarithmic\n", 0), 0u) << ReadFile(clipboard) << sOut;
    // The report window as the legend dialog left it (graph.png, beside the program).
    EXPECT_NE(sOut.find("key shot=graph: window: "), std::string::npos) << sOut;
    EXPECT_GT(PngSize(m_dir / "graph.png").first, 300u);
    std::filesystem::path const records = m_dir / "emf.txt";
    EXPECT_EQ(Run({VTR_PYTHON_EXE, VTR_EMF_READ_PY, clipboard.string() + ".emf"}, {}, records), 0)
        << ReadFile(records);
    // The graph window's client pixels, its frame in hundredths of a millimetre at 96 dots
    // per inch, the drawing as records between the header and the end: the title and the
    // tick labels in text records, lines and polygons, no bitmap.
    std::string const sRecords = ReadFile(records);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(sRecords.c_str(), "description meta\nbounds %d %d", &w, &h), 2)
        << sRecords;
    EXPECT_GT(w, 300);
    EXPECT_GT(h, 200);
    for (std::string const& s :
         {"frame " + std::to_string(w * 2540 / 96) + " " + std::to_string(h * 2540 / 96) + "\n",
          std::string("\ntext Logarithmic\n"), std::string("\ntext Pressure\n"),
          std::string("\ntext first\n"), std::string("\ntext 0\n"),
          std::string("\ntext 1,000,000\n"), std::string("\nrecords 1 "), std::string(" 4 "),
          std::string(" 3 "), std::string(" 84 "), std::string(" 14\n")})
        EXPECT_NE(sRecords.find(s), std::string::npos) << s << sRecords;
    EXPECT_EQ(sRecords.find("\nbitmap "), std::string::npos) << sRecords;
    if (bPrint)
    {
        std::vector<std::filesystem::path> const jobs = spooler.WrittenJobs();
        ASSERT_EQ(jobs.size(), 1u) << sOut;
        std::string sText;
        ASSERT_EQ(NTestPrint::RunProgram({"pdftotext", "-layout", jobs[0].string(), "-"}, &sText),
                  0);
        for (char const* psz : {"Logarithmic", "Linear", "Pressure"})
            EXPECT_NE(sText.find(psz), std::string::npos) << psz << "\n" << sText;
    }
    // The zoomed ranges and the legend's new place went into the saved report.
    std::string const sSaved = ReadFile(corpus / "worked.rep");
    EXPECT_FALSE(sSaved.empty());
    EXPECT_NE(sSaved, ReadFile(shown));
    // Opened again it shows the zoomed graph with its legend at the right and its curve
    // hidden (worked.png): copied as text, it has the title and no curve.
    std::filesystem::path const shot = m_dir / "worked.png";
    EXPECT_EQ(
        Run({program.string(), "--open-report", (corpus / "worked.rep").string(), "--screenshot",
             shot.string(), "--keys-after", "50", "tab,rclick,c,alt+f,x", "--answer-messages",
             messages.string(), "--clipboard-report", clipboard.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    ExpectMainWindowShot(PngSize(shot));
    std::string const sWorked = ReadFile(clipboard);
    EXPECT_EQ(sWorked.rfind("Logarithmic\n", 0), 0u) << sWorked << ReadFile(out);
    EXPECT_EQ(sWorked.find("first"), std::string::npos) << sWorked;
}

// Ctrl+S with a report window active saves that report through its Save As dialog.
TEST_F(CProgramTest, CtrlSSavesTheActiveReportWindow)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const data = m_dir / "data";
    ASSERT_NO_FATAL_FAILURE(WriteShownReport(data / "shown.rep"));
    std::string const sKeys = "ctrl+s," + TypedIntoTheSelector("saved.rep") + ",click=1028,alt+f,x";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--open-report", (data / "shown.rep").string(), "--keys-after",
                   "20", sKeys, "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_EQ(ReadFile(data / "saved.rep"), ReadFile(data / "shown.rep")) << ReadFile(out);
}

// A sample exported to a file destination of each type the export dialog offers, as a person
// does it: File > New and Save make the sample; each File > Export Samples chooses it, and in
// the export dialog the file type moves one down its list (Alt+F reaches the file
// destination, Tab twice its type) before OK. The settings start the destination at a file
// in the export folder, of the first type; OK keeps the type chosen for the next export.
// Every file is written under the sample's name without a report window. (Cell data is no
// type of the dialog: only code sets it.)
TEST_F(CProgramTest, ExportsASampleToAFileDestinationOfEachType)
{
    std::filesystem::path const exports = m_dir / "exports";
    std::filesystem::create_directories(exports);
    std::filesystem::path const program = PrepareApplication(
        "ExportDest=2\nExportType=0\nExportDirectory=" + exports.string() + "\n");
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::vector<std::string> const names = {"first.REP", "first.XLS", "first.XML", "first.PDF",
                                            "first.TXT"};
    std::string sKeys = "alt+f,n,alt+f,s," + TypedIntoTheSelector("first.smp") + ",alt+f,c";
    for (std::size_t i = 0; i < names.size(); ++i)
        sKeys += ",alt+f,p," + TypedIntoTheSelector("first.smp") +
                 (i == 0 ? std::string() : std::string(",alt+f,tab,tab,down")) + ",return";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--keys-after", "20", sKeys + ",alt+f,x", "--answer-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
    std::vector<std::string> written;
    for (auto const& entry : std::filesystem::directory_iterator(exports))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(written, sorted) << sOut;

    // Each reads back with its tool and holds the sample's identifier under its label.
    EXPECT_EQ(ReadFile(exports / "first.REP").compare(0, 4, "\x0F\x07\x06\x03"), 0);
    std::string sCells;
    EXPECT_EQ(CheckReadersAgree(exports / "first.XLS", sCells), 0);
    for (auto const& [sCell, sText] :
         {std::pair{"0\t0\tS\t", u"Sample Information"}, std::pair{"4\t0\tS\t", u"Sample"},
          std::pair{"4\t1\tS\t", u"000-001"}})
        EXPECT_NE(sCells.find(std::string(sCell) + XlsHexUtf8(sText) + "\n"), std::string::npos)
            << sCells;
    // Numbers are number cells: the method's purge count stands beside its label as one.
    std::string const sLabel = "\t0\tS\t" + XlsHexUtf8(u"Number of purges") + "\n";
    std::size_t const uLabel = sCells.find(sLabel);
    ASSERT_NE(uLabel, std::string::npos) << sCells;
    std::size_t const uRow = sCells.rfind('\n', uLabel) + 1;
    std::string const sRow = sCells.substr(uRow, uLabel - uRow);
    EXPECT_NE(sCells.find("\n" + sRow + "\t1\tN\t10.0\n"), std::string::npos) << sCells;
    std::string const sXml = ReadFile(exports / "first.XML");
    EXPECT_EQ(sXml.compare(0, 8, "\xEF\xBB\xBF<?xml"), 0);
    EXPECT_NE(sXml.find("<parameter name=\"Sample\">000-001</parameter>"), std::string::npos)
        << sXml;
    EXPECT_EQ(Run({"/usr/bin/xmllint", "--noout", (exports / "first.XML").string()}, {}), 0);
    std::string const sText = ReadFile(exports / "first.TXT");
    EXPECT_EQ(sText.compare(0, 2, "\xFF\xFE"), 0);
    // A fixed-width table: the label, blanks, the identifier, on one line.
    std::size_t const uSample = sText.find(Utf16Le("  Sample  "));
    ASSERT_NE(uSample, std::string::npos);
    std::size_t const uLineEnd = sText.find(Utf16Le("\r\n"), uSample);
    EXPECT_LT(sText.find(Utf16Le("000-001"), uSample), uLineEnd);
    SPdfReading const pdf = ReadPdf(exports / "first.PDF");
    EXPECT_GE(pdf.m_iPages, 1) << pdf.m_sInfo;
    EXPECT_TRUE(pdf.m_fA4) << pdf.m_sInfo;
    EXPECT_TRUE(pdf.m_fChecked);
    for (char const* psz : {"Sample Information", "000-001"})
        EXPECT_NE(pdf.m_pages.empty() ? std::string::npos : pdf.m_pages[0].find(psz),
                  std::string::npos)
            << psz;
}
} // namespace

// Demo mode: one unit of three simulated modules comes up with the modules' serials, their
// menus stand after the first popup of the main menu, and the module count stays written.
TEST_F(CProgramTest, BringsUpItsDemoUnitWithThreeModules)
{
    std::filesystem::path const program = PrepareDemoUnit(3);
    ASSERT_FALSE(program.empty());
    std::filesystem::path const report = m_dir / "units.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--units-report", report.string(), "--answer-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    std::string const sReport = ReadFile(report);
    EXPECT_NE(sReport.find("unit 0 Demo1\nunit 1 Demo2\nunit 2 Demo3\n"), std::string::npos)
        << sReport;
    EXPECT_NE(sReport.find("menu 1 Unit &1\nmenu 2 Unit &2\nmenu 3 Unit &3\n"), std::string::npos)
        << sReport;
    EXPECT_EQ(ReadFile(messages).find("could not be started"), std::string::npos);
    EXPECT_NE(ReadFile(m_dir / "4175.INI").find("DemoModules=3"), std::string::npos);
}

// After start-up on the demo unit every hook that a library declares for the program to
// fill is installed, except those whose feature is not here yet; that list only shrinks.
TEST_F(CProgramTest, InstallsEveryHookOfItsLibrariesAtStartUp)
{
    static std::map<std::string, char const*> const s_notYet = {
        {"CDirAttrCache::SetMessagePump",
         "a folder walk that pumps the window messages, guarded against the cache's re-entry"},
        {"SetFrameUserReports", "the user-defined script reports"},
    };
    std::filesystem::path const program = PrepareDemoUnit(1);
    ASSERT_FALSE(program.empty());
    std::filesystem::path const report = m_dir / "units.txt";
    ASSERT_EQ(Run({program.string(), "--units-report", report.string(), "--answer-messages",
                   (m_dir / "messages.txt").string()},
                  {"QT_QPA_PLATFORM=offscreen"}),
              0);
    std::istringstream is(ReadFile(report));
    std::set<std::string> listed;
    for (std::string sLine; std::getline(is, sLine);)
    {
        std::istringstream line(sLine);
        std::string sWord, sName, sState;
        if (!(line >> sWord >> sName >> sState) || sWord != "hook")
            continue;
        listed.insert(sName);
        auto const it = s_notYet.find(sName);
        if (it == s_notYet.end())
            EXPECT_EQ(sState, "installed") << sName;
        else
            EXPECT_EQ(sState, "missing")
                << sName << " is installed now: take it off the list (" << it->second << ")";
    }
    // A name that the program no longer lists has gone from the code, or is misspelt here.
    for (auto const& [sName, pszWhy] : s_notYet)
        EXPECT_EQ(listed.count(sName), 1u) << sName << " (" << pszWhy << ")";
    EXPECT_GT(listed.size(), s_notYet.size());
}

// The demo unit's instrument window opens at (50, 5), its status window a caption's height
// down and right of it, with their client sizes (the status pane's 102 average character
// widths of its bold font by 7.5 lines; the instrument window 27 lines high, its schematic
// above the status pane) and
// the unit's title in their captions; a window closed by hand stays closed at the next start
// and its command opens it again; the open flags and placements stay in the INI file.
TEST_F(CProgramTest, TheDemoUnitsWindowsOpenWhereTheyWereLeft)
{
    std::filesystem::path const program = PrepareDemoUnit(1);
    ASSERT_FALSE(program.empty());
    std::filesystem::path const report = m_dir / "units.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::string const sInstrument = "window InstrumentWindow 50 5 816 351 Unit 1 (Demo1) - "
                                    "Instrument\n";
    std::string const sStatus = "window StatusWindow 70 25 816 97 Unit 1 (Demo1) - Status\n";
    struct SRun
    {
        std::vector<std::string> m_extra;
        bool m_fStatusListed;
        char m_cStatusOpen; // the flag the INI keeps afterwards
    };
    SRun const aRuns[] = {
        {{"--units-screenshot", (m_dir / "first.png").string()}, true, '1'},
        {{"--unit-window-close", "StatusWindow"}, false, '0'},
        {{}, false, '0'},
        {{"--unit-command", "4002"}, true, '1'},
    };
    for (SRun const& r : aRuns)
    {
        SCOPED_TRACE(r.m_extra.empty() ? "restart" : r.m_extra[0]);
        std::vector<std::string> args = {program.string(), "--units-report", report.string(),
                                         "--answer-messages", messages.string()};
        args.insert(args.end(), r.m_extra.begin(), r.m_extra.end());
        ASSERT_EQ(Run(args, {"QT_QPA_PLATFORM=offscreen"}), 0);
        std::string const sReport = ReadFile(report);
        EXPECT_NE(sReport.find(sInstrument), std::string::npos) << sReport;
        EXPECT_EQ(sReport.find(sStatus) != std::string::npos, r.m_fStatusListed) << sReport;
        std::string const sIni = ReadFile(m_dir / "4175.INI");
        EXPECT_NE(sIni.find("InstrumentWindow=1 "), std::string::npos) << sIni;
        EXPECT_NE(sIni.find(std::string("StatusWindow=") + r.m_cStatusOpen + " "),
                  std::string::npos)
            << sIni;
    }
    EXPECT_EQ(PngSize(m_dir / "first.png").first, s_uWidth);
}

// The demo unit's calibration saved through its menu's Save Calibration under the name the
// selector proposes (serial and today's date), then restored from that file through Restore
// Calibration: the question is asked, the calibration in force is kept as the backup, and
// each save says where it went. The information file is written with the save.
TEST_F(CProgramTest, SavesTheDemoUnitsCalibrationToAFileAndRestoresIt)
{
    std::filesystem::path const program = PrepareDemoUnit(1);
    ASSERT_FALSE(program.empty());
    std::filesystem::path const hardware = m_dir / "Hardware";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    auto const choose = [&](char const* pszCommand, char const* pszKeys)
    {
        std::filesystem::remove(messages);
        return Run({program.string(), "--units-report", (m_dir / "units.txt").string(),
                    "--confirm-messages", messages.string(), "--unit-command", pszCommand,
                    "--keys-after", "50", pszKeys},
                   {"QT_QPA_PLATFORM=offscreen"}, out);
    };
    auto const saved = [&](std::filesystem::path const& file)
    {
        std::string s = ProgramText(30092);
        for (std::string const& sArgument : {file.string(), std::string("Unit 1 (Demo1)")})
            s.replace(s.find("%s"), 2, sArgument);
        return s + "\n";
    };

    ASSERT_EQ(choose("4091", "click=2124"), 0);
    std::vector<std::filesystem::path> files;
    for (auto const& entry : std::filesystem::directory_iterator(hardware))
        if (entry.path().extension() == ".CAL")
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << ReadFile(out);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex(R"(Demo1-\d{4}-\d{2}-\d{2}\.CAL)")))
        << files[0];
    EXPECT_NE(ReadFile(out).find("key click=2124: window: " + ProgramText(2564)), std::string::npos)
        << ReadFile(out);
    EXPECT_EQ(ReadFile(messages), saved(files[0]));
    EXPECT_EQ(ReadFile(hardware / "infoDemo1.dat").substr(0, 2), "\xFF\xFE");

    // The file is the list's only row.
    ASSERT_EQ(choose("4090", "click=1435,down,click=2124"), 0);
    EXPECT_EQ(ReadFile(messages), ProgramText(2277) + "\n" + saved(hardware / "Demo1LAST.CAL"))
        << ReadFile(out);
    EXPECT_TRUE(std::filesystem::exists(hardware / "Demo1LAST.CAL"));
}

// The demo unit's problem-diagnostic package through its menu: five texts typed, two samples
// added, the archive made under the proposed name in the package folder, OK. unzip tests it;
// Python's zipfile lists the user information (UTF-16 with its mark, the headings, "\n" line
// ends alone), the samples, the settings, information, log and calibration files, each as its
// source. Started again, the dialog has the texts back: a second package carries them.
TEST_F(CProgramTest, TheUnitMenuMakesAProblemDiagnosticPackage)
{
    std::filesystem::path const program = PrepareDemoUnit(1);
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_REPORTSAMPLE_FILE_PY, VTR_CONTAINER_REF_PY,
                   VTR_COLLECTEDDATA_REF_PY, (m_dir / "data" / "one.smp").string()},
                  {}, m_dir / "volumes.txt"),
              0);
    std::filesystem::copy_file(m_dir / "data" / "one.smp", m_dir / "data" / "two.smp");
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    auto const typed = [](int iId, std::string const& sText)
    {
        std::string s = "click=" + std::to_string(iId);
        for (char c : sText)
            s += c == ' ' ? std::string(",space") : std::string(",") + c;
        return s + ",";
    };
    std::string const sKeys = typed(2500, "ann") + typed(2503, "it leaks") + typed(2501, "lab") +
                              typed(2502, "555") + typed(2506, "ann") + typed(2508, "note") +
                              "click=2510," + TypedIntoTheSelector("one.smp") + ",click=2510," +
                              TypedIntoTheSelector("two.smp") + ",click=2504,click=2124,click=1";
    ASSERT_EQ(Run({program.string(), "--units-report", (m_dir / "units.txt").string(),
                   "--answer-messages", messages.string(), "--unit-command", "4021", "--keys-after",
                   "50", sKeys},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0)
        << ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_NE(ReadFile(m_dir / "units.txt").find("item 4021 enabled " + ProgramText(30324) + "\n"),
              std::string::npos);
    auto const archives = [&]
    {
        std::vector<std::filesystem::path> v;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(m_dir))
            if (entry.path().extension() == ".zip")
                v.push_back(entry.path());
        return v;
    };
    std::vector<std::filesystem::path> const made = archives();
    ASSERT_EQ(made.size(), 1u) << ReadFile(out);
    EXPECT_TRUE(std::regex_match(made[0].filename().string(),
                                 std::regex(R"(ProblemDiagnostics_Demo1_\d{4}-\d{2}-\d{2}\.zip)")))
        << made[0];
    EXPECT_EQ(made[0].parent_path(), m_dir);
    EXPECT_EQ(Run({"/usr/bin/unzip", "-tq", made[0].string()}, {}), 0);

    std::filesystem::path const lister = m_dir / "list.py";
    std::ofstream(lister) << "import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "z.extractall(sys.argv[2])\n"
                             "for n in z.namelist(): print('entry', n)\n"
                             "raw = z.read('UserInformation.TXT')\n"
                             "print('mark', raw[:2].hex())\n"
                             "text = raw.decode('utf-16')\n"
                             "print('cr', '\\r' in text)\n"
                             "for l in text.split('\\n'): print('line', l)\n";
    auto const list = [&](std::filesystem::path const& archive, std::filesystem::path const& into)
    {
        std::filesystem::path const listing = m_dir / "listing.txt";
        EXPECT_EQ(Run({VTR_PYTHON_EXE, lister.string(), archive.string(), into.string()},
                      {"PYTHONIOENCODING=utf-8"}, listing),
                  0);
        return ReadFile(listing);
    };
    std::string const sListing = list(made[0], m_dir / "unpacked");
    std::string const sLines = "line " + ProgramText(2909) + "ann\nline " + ProgramText(2910) +
                               "it leaks\nline " + ProgramText(2911) + "lab\nline " +
                               ProgramText(2912) + "555\nline " + ProgramText(2913) + "ann\n";
    EXPECT_NE(sListing.find("mark fffe\ncr False\n" + sLines + "line " + ProgramText(2914) +
                            "note\nline \n"),
              std::string::npos)
        << sListing;
    std::filesystem::path const hardware = m_dir / "Hardware";
    std::vector<std::pair<std::string, std::filesystem::path>> const sources = {
        {"one.smp", m_dir / "data" / "one.smp"},
        {"two.smp", m_dir / "data" / "two.smp"},
        {"infoDemo1.dat", hardware / "infoDemo1.dat"},
        {"calDemo1.dat", hardware / "calDemo1.dat"}};
    for (auto const& [sName, source] : sources)
    {
        EXPECT_NE(sListing.find("entry " + sName + "\n"), std::string::npos) << sName << sListing;
        EXPECT_EQ(ReadFile(m_dir / "unpacked" / sName), ReadFile(source)) << sName;
    }
    // The settings as they stood then: the program adds to them when it ends.
    std::istringstream settings(ReadFile(m_dir / "unpacked" / "4175.INI"));
    std::string const sSettingsNow = ReadFile(m_dir / "4175.INI");
    for (std::string sLine; std::getline(settings, sLine);)
        EXPECT_NE(sSettingsNow.find(sLine + "\n"), std::string::npos) << sLine;
    EXPECT_NE(sListing.find("entry 4175.INI\nentry infoDemo1.dat\nentry Demo1.log\n"),
              std::string::npos)
        << sListing;
    // The log as it stood then: the program appends to it.
    EXPECT_EQ(ReadFile(hardware / "Demo1.log").rfind(ReadFile(m_dir / "unpacked" / "Demo1.log"), 0),
              0u);

    std::filesystem::remove(made[0]);
    ASSERT_EQ(Run({program.string(), "--units-report", (m_dir / "units.txt").string(),
                   "--answer-messages", messages.string(), "--unit-command", "4021", "--keys-after",
                   "50", "click=2504,click=2124,click=2"},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    ASSERT_TRUE(std::filesystem::exists(made[0])) << ReadFile(out);
    EXPECT_NE(list(made[0], m_dir / "again").find(sLines + "line " + ProgramText(2914) + "\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(hardware / "probdiagDemo1.dat"));
}

// The unit menu's commands that report chosen files: each opens its file selection, and the
// one for sample files is offered only in service mode.
TEST_F(CProgramTest, TheUnitMenuReportsChosenFiles)
{
    struct SCase
    {
        char const* m_pszSettings;
        char const* m_pszCommand;
        unsigned int m_uiTitle;
        char const* m_pszSampleFilesState;
    };
    SCase const aCases[] = {
        {"", "4019", 1590, "grayed"},
        {"StartServiceMode=1\n", "4006", 2080, "enabled"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszCommand);
        std::filesystem::remove_all(m_dir); // each case starts a fresh installation
        std::filesystem::create_directories(m_dir);
        std::filesystem::path const program = PrepareDemoUnit(1, c.m_pszSettings);
        ASSERT_FALSE(program.empty());
        std::filesystem::path const report = m_dir / "units.txt";
        std::filesystem::path const out = m_dir / "out.txt";
        ASSERT_EQ(Run({program.string(), "--units-report", report.string(), "--answer-messages",
                       (m_dir / "messages.txt").string(), "--unit-command", c.m_pszCommand,
                       "--keys-after", "50", "click=1435,escape"},
                      {"QT_QPA_PLATFORM=offscreen"}, out),
                  0);
        EXPECT_NE(ReadFile(out).find("key escape: window: " + ProgramText(c.m_uiTitle)),
                  std::string::npos)
            << ReadFile(out);
        std::string const sReport = ReadFile(report);
        for (auto const& [pszId, uiText] :
             {std::pair{"4006", 30325u}, std::pair{"4010", 30326u}, std::pair{"4008", 30327u}})
            EXPECT_NE(sReport.find(std::string("item ") + pszId + " " + c.m_pszSampleFilesState +
                                   " " + ProgramText(uiText) + "\n"),
                      std::string::npos)
                << pszId << "\n"
                << sReport;
        EXPECT_NE(sReport.find("item 4019 enabled " + ProgramText(30328) + "\n"), std::string::npos)
            << sReport;
    }
}

// Unit 1's service-test windows: the service and degas tests are offered only in service
// mode, the user diagnostic only when the template folder holds a "*.ZEZ", and none while
// another window holds the unit. An offered command opens its frame, at least 800 x 565,
// which holds the unit and the resume lock (closing the program asks first); a greyed one
// is refused.
TEST_F(CProgramTest, TheUnitMenuOffersTheServiceTestWindows)
{
    struct SCase
    {
        char const* m_pszSettings;
        bool m_fTemplate;
        char const* m_pszCommand;
        char const* m_pszWindow;     // null: refused
        char const* m_apszStates[3]; // 4007, 4013, 4012
    };
    SCase const aCases[] = {
        {"", false, "4007", nullptr, {"grayed", "grayed", "grayed"}},
        {"StartServiceMode=1\n", false, "4012", nullptr, {"enabled", "enabled", "grayed"}},
        {"StartServiceMode=1\n",
         true,
         "4007",
         "ServiceTestAnalysis",
         {"enabled", "grayed", "grayed"}},
        {"", true, "4012", "ServiceTestUserDiag", {"grayed", "grayed", "enabled"}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pszSettings) + c.m_pszCommand);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::path const program = PrepareDemoUnit(1, c.m_pszSettings);
        ASSERT_FALSE(program.empty());
        if (c.m_fTemplate)
            ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--file",
                           (m_dir / "service" / "template" / "LEAK.ZEZ").string()},
                          {}),
                      0);
        std::filesystem::path const report = m_dir / "units.txt";
        std::filesystem::path const messages = m_dir / "messages.txt";
        std::filesystem::path const shot = m_dir / "servicetest.png";
        ASSERT_EQ(Run({program.string(), "--units-report", report.string(), "--confirm-messages",
                       messages.string(), "--unit-command", c.m_pszCommand, "--units-screenshot",
                       shot.string()},
                      {"QT_QPA_PLATFORM=offscreen"}, m_dir / "out.txt"),
                  0)
            << ReadFile(m_dir / "out.txt");
        std::string const sReport = ReadFile(report);
        std::tuple<char const*, unsigned int> const aItems[] = {
            {"4007", 30971u}, {"4013", 30973u}, {"4012", 30972u}};
        for (std::size_t i = 0; i < std::size(aItems); ++i)
            EXPECT_NE(sReport.find(std::string("item ") + std::get<0>(aItems[i]) + " " +
                                   c.m_apszStates[i] + " " + ProgramText(std::get<1>(aItems[i])) +
                                   "\n"),
                      std::string::npos)
                << std::get<0>(aItems[i]) << "\n"
                << sReport;
        std::string const sMessages = ReadFile(messages);
        if (!c.m_pszWindow)
        {
            EXPECT_EQ(sReport.find("window ServiceTest"), std::string::npos) << sReport;
            EXPECT_NE(sMessages.find(ProgramText(1994)), std::string::npos) << sMessages;
            EXPECT_NE(sReport.find("busy 0 0\n"), std::string::npos) << sReport;
            continue;
        }
        std::string const sWindow = std::string("window ") + c.m_pszWindow + " ";
        std::size_t const iWindow = sReport.find(sWindow);
        ASSERT_NE(iWindow, std::string::npos) << sReport;
        std::istringstream is(sReport.substr(iWindow + sWindow.size()));
        int x = 0, y = 0, iWidth = 0, iHeight = 0;
        is >> x >> y >> iWidth >> iHeight;
        EXPECT_GE(iWidth, 800) << sReport;
        EXPECT_GE(iHeight, 565) << sReport;
        EXPECT_NE(sReport.find("busy 0 1\n"), std::string::npos) << sReport;
        EXPECT_NE(sMessages.find(ProgramText(1988)), std::string::npos) << sMessages;
        EXPECT_GT(PngSize(shot).first, 0u);
        if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
            std::filesystem::copy_file(shot, std::string(pszKeep) + "." + c.m_pszCommand + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

// Unit 1's Open Service Test Files in service mode: the service folder's "*.ZEZ" chosen by
// name opens in its frame; the test field typed on the basic editor and File Save write every
// part again, the old inline conditions and report options as version 3 with their content in
// separate segments, the information as version 19. Opened again in a fresh program, a
// comment of the user's goes into the log and a comment step added with the full editor's
// step list is saved after the script's steps, the other parts' contents staying as they were;
// a third program keeps it and adds the next; a fourth takes other conditions chosen on the
// basic editor. List Service Test Files reports the chosen file; a damaged one shows its
// error and stays as it was.
TEST_F(CProgramTest, TheUnitMenuOpensAServiceTestDocumentAndSavesEveryPart)
{
    std::filesystem::path const program = PrepareDemoUnit(1, "StartServiceMode=1\n");
    ASSERT_FALSE(program.empty());
    std::filesystem::path const service = m_dir / "service";
    std::filesystem::create_directories(service);
    std::filesystem::path const leak = service / "leak.zez";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--file", leak.string()}, {}), 0);
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    auto const command = [&](char const* pszCommand, std::string const& sKeys)
    {
        std::filesystem::remove(messages);
        return Run({program.string(), "--units-report", (m_dir / "units.txt").string(),
                    "--answer-messages", messages.string(), "--unit-command", pszCommand,
                    "--keys-after", "100", sKeys},
                   {"QT_QPA_PLATFORM=offscreen"}, out);
    };
    auto const open = [&](std::string const& sKeys) { return command("4006", sKeys); };
    // Each segment's hex by id, the ids from 3100 as the separate segments' contents.
    auto const segments = [&]
    {
        std::filesystem::path const listing = m_dir / "listing.txt";
        EXPECT_EQ(Run({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", leak.string(), "3000"}, {},
                      listing),
                  0);
        std::map<int, std::string> m;
        std::istringstream is(ReadFile(listing));
        for (std::string sLine; std::getline(is, sLine);)
        {
            std::istringstream line(sLine);
            std::string sWord, sLength, sHex;
            int iId = 0;
            if (line >> sWord >> iId >> sLength >> sHex && sWord == "segment")
                m[iId] = sHex;
        }
        return m;
    };
    auto const contents = [](std::map<int, std::string> const& m)
    {
        std::multiset<std::string> s;
        for (auto const& [iId, sHex] : m)
            if (iId >= 3100)
                s.insert(sHex);
        return s;
    };

    ASSERT_EQ(open(TypedIntoTheSelector("leak.zez") + ",focus=1012,x,shot=page0,alt+f,s"), 0);
    EXPECT_NE(ReadFile(out).find("window: " + ProgramText(2080)), std::string::npos)
        << ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
    std::map<int, std::string> const first = segments();
    ASSERT_EQ(contents(first).size(), 2u) << ReadFile(out);
    for (int iId : {1052, 1053})
        EXPECT_EQ(first.at(iId).substr(0, 2), "03") << iId;
    EXPECT_EQ(first.at(1051).substr(0, 2), "13");
    EXPECT_EQ(first.count(1054), 1u);

    // The script segment (its element starts 02 E0) and the report list's; the script's step
    // count is the u16 after the family's name and the version, at byte 20.
    auto const script = [&](std::map<int, std::string> const& m)
    {
        for (std::string const& sHex : contents(m))
            if (sHex.rfind("02e0", 0) == 0)
                return sHex;
        return std::string();
    };
    auto const others = [&](std::map<int, std::string> const& m)
    {
        std::multiset<std::string> s = contents(m);
        s.erase(s.find(script(m)));
        return s;
    };
    // A comment step typed as "q" or "r" appended to the script: the old steps kept, the count
    // one more.
    auto const expectAppended = [&](std::string const& sBefore, std::string const& sAfter,
                                    std::string const& sCount, std::string const& sChar)
    {
        ASSERT_GT(sAfter.size(), sBefore.size() + 4);
        EXPECT_EQ(sAfter.substr(0, 40), sBefore.substr(0, 40));
        EXPECT_EQ(sAfter.substr(40, 4), sCount);
        EXPECT_EQ(sAfter.substr(44, sBefore.size() - 44), sBefore.substr(44));
        // Kind 0, version 2, the text as a one-character string.
        EXPECT_EQ(sAfter.substr(sBefore.size()), "000002e0010004000000" + sChar + "000000");
    };
    // Page 1 of the page combo (its comments, 1117, are there once it is), where the first
    // time the log takes a comment "z" of the user's (1664); from its test field back to the
    // tabs and one to the right, the conditions; in the step list down to its empty last line
    // (the list takes no End key), Insert, the first kind of the kind dialog (Comment), a
    // character in the comment's editor, OK, then the frame's Save.
    auto const addComment = [](char cText, bool fFirst = false)
    {
        std::string sKeys = ",click=1474,down,return,click=1117";
        if (fFirst)
            sKeys += ",shot=info,click=1664,z,click=1";
        sKeys += ",click=1012,shift+tab,right,click=1506";
        if (fFirst)
            sKeys += ",shot=conditions";
        for (int i = 0; i < 11; ++i)
            sKeys += ",down";
        return sKeys + ",click=1502,focus=1510,click=1," + cText + ",tab,space,click=1422";
    };

    ASSERT_EQ(open(TypedIntoTheSelector("leak.zez") + ",focus=1012,y" + addComment('q', true)), 0)
        << ReadFile(out) << ReadFile(messages);
    // The pages' screenshots, kept for a look where asked.
    auto const shots = [&](std::initializer_list<char const*> names)
    {
        for (char const* pszShot : names)
        {
            std::filesystem::path const shot = m_dir / (std::string(pszShot) + ".png");
            EXPECT_GT(PngSize(shot).first, 0u) << pszShot;
            if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
                std::filesystem::copy_file(shot, std::string(pszKeep) + "." + pszShot + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
        }
    };
    shots({"page0", "info", "conditions"});
    std::map<int, std::string> const second = segments();
    EXPECT_EQ(ReadFile(messages), "");
    // The user's comment in the log, as UTF-16 text.
    std::string sComment = ProgramText(2035);
    sComment.replace(sComment.find("%s"), 2, "z");
    std::string sCommentHex;
    for (char const c : sComment)
    {
        char acHex[8];
        std::snprintf(acHex, sizeof acHex, "%02x00", static_cast<unsigned char>(c));
        sCommentHex += acHex;
    }
    auto const holds = [&](std::map<int, std::string> const& m)
    {
        return std::any_of(m.begin(), m.end(),
                           [&](auto const& segment)
                           { return segment.second.find(sCommentHex) != std::string::npos; });
    };
    EXPECT_FALSE(holds(first));
    EXPECT_TRUE(holds(second));
    EXPECT_EQ(others(second), others(first));
    EXPECT_EQ(script(first).substr(40, 4), "0800");
    expectAppended(script(first), script(second), "0900", "71");
    EXPECT_NE(second.at(1051), first.at(1051)); // the test field typed into
    EXPECT_EQ(second.at(1053), first.at(1053).substr(0, first.at(1053).size() - 4) +
                                   second.at(1053).substr(second.at(1053).size() - 4));

    // A fresh program reads the added step back: the next one goes after it.
    ASSERT_EQ(open(TypedIntoTheSelector("leak.zez") + addComment('r')), 0) << ReadFile(out);
    std::map<int, std::string> const third = segments();
    EXPECT_EQ(others(third), others(first));
    expectAppended(script(second), script(third), "0a00", "72");

    // The basic editor's choice of conditions from the service folder's "*.SAC": a fourth
    // program takes their title and their one step.
    std::filesystem::path const sac = service / "SHORT.SAC";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--sac", sac.string()}, {}), 0);
    // Then the basic editor's Save As (1663) writes it as another file too.
    ASSERT_EQ(open(TypedIntoTheSelector("leak.zez") +
                   ",click=1501,down,return,click=1422,click=1663," +
                   TypedIntoTheSelector("copy.zez")),
              0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_TRUE(std::filesystem::exists(service / "copy.zez")) << ReadFile(out);
    std::map<int, std::string> const fourth = segments();
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_EQ(script(fourth).substr(40), "0100000002e001000400000071000000");
    EXPECT_NE(fourth.at(1052).find("530068006f0072007400"), std::string::npos) << fourth.at(1052);

    // The report options' tab: on the list's empty row Edit adds an item list in its editor;
    // a summary added and cancelled in its editor does not go in.
    ASSERT_EQ(open(TypedIntoTheSelector("leak.zez") +
                   ",click=1474,down,return,click=1117,click=1012,shift+tab,right,right,"
                   "shot=reports,click=1521,down,down,click=1516,shot=itemlist,return,"
                   "click=1664,shot=summary,escape,click=1422"),
              0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_NE(ReadFile(out).find("key shot=itemlist: window: " + ProgramText(1536)),
              std::string::npos)
        << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("key shot=summary: window: " + ProgramText(1574)),
              std::string::npos)
        << ReadFile(out);
    shots({"reports", "itemlist", "summary"});
    // The list's version, then its count: a third report.
    std::map<int, std::string> const fifth = segments();
    EXPECT_EQ(others(fifth).size(), 1u);
    EXPECT_EQ(others(fifth).begin()->substr(0, 6), "010300");
    EXPECT_EQ(script(fifth), script(fourth));

    // List Service Test Files: the chosen files' list in a report window.
    ASSERT_EQ(command("4010", TypedIntoTheSelector("leak.zez")), 0) << ReadFile(out);
    EXPECT_NE(ReadFile(m_dir / "units.txt").find("report tab " + ProgramText(1676) + "\n"),
              std::string::npos)
        << ReadFile(m_dir / "units.txt");

    // A damaged document: its error with the path, no frame, the file as it was.
    std::filesystem::path const bad = service / "bad.zez";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--damaged", bad.string()}, {}), 0);
    std::string const sBad = ReadFile(bad);
    ASSERT_EQ(open(TypedIntoTheSelector("bad.zez")), 0) << ReadFile(out);
    std::string sOpenError = ProgramText(2061);
    sOpenError = sOpenError.substr(0, sOpenError.find('%'));
    EXPECT_EQ(ReadFile(messages).rfind(sOpenError, 0), 0u) << ReadFile(messages);
    EXPECT_NE(ReadFile(messages).find(bad.string()), std::string::npos) << ReadFile(messages);
    EXPECT_EQ(ReadFile(bad), sBad);
}

// Every command a person reaches in the menus and in a report window's selection bar, chosen
// once on the demo unit in service mode by the program's walk (--menu-walk): the main menu,
// the File menu with a new sample active, the selection bar, the File and Window menus with
// a report window and the instrument window open, then Exit. Each enabled command opens a
// window or dialog, writes a file, changes the program's state, shows a message or writes its
// output; none leaves a window that will not close. Every command is enabled in one of the
// walks, and the program ends by its Exit. No command shows the same window twice, as a
// settings editor that shows itself would if its command ran it again.
TEST_F(CProgramTest, EveryCommandOfTheMenusDoesItsWork)
{
    // Commands that are there before the feature that fills them, as "walk id" with the
    // feature; a command that does its work comes off.
    std::map<std::string, std::string> const placeholders = {};
    std::filesystem::path const opener = m_dir / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                          << (m_dir / "opened.txt").string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    std::filesystem::path const program =
        PrepareDemoUnit(1, "StartServiceMode=1\nShellOpenProgram=" + opener.string() +
                               "\nProductPageUrl=https://product.example/4175\n"
                               "MakerWebSiteUrl=https://maker.example/\n");
    ASSERT_FALSE(program.empty());
    // A diagnostic template, which the user diagnostic's command asks for.
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--file",
                   (m_dir / "service" / "template" / "LEAK.ZEZ").string()},
                  {}),
              0);
    // What the walk writes lies outside the program's folder, which it watches.
    std::filesystem::path const outside = m_dir.string() + "-walk";
    std::filesystem::create_directories(outside);
    struct SRemoved
    {
        std::filesystem::path m_path;
        ~SRemoved()
        {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    } const removed{outside};
    ASSERT_NO_FATAL_FAILURE(WriteShownReport(outside / "shown.rep"));
    std::filesystem::path const walk = outside / "walk.txt";
    std::filesystem::path const errors = outside / "stderr.txt";
    pid_t const pid =
        Spawn({program.string(), "--menu-walk", walk.string(), (outside / "shown.rep").string()},
              {"QT_QPA_PLATFORM=offscreen"}, outside / "stdout.txt", errors);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, 240), 0);

    std::string const sWalk = ReadFile(walk);
    std::istringstream is(sWalk);
    std::string sPass;
    std::set<std::string> enabledOnce;
    std::set<std::string> commands;
    std::set<std::string> placeholdersMet;
    std::string sLast;
    for (std::string sLine; std::getline(is, sLine); sLast = sLine)
    {
        std::vector<std::string> fields;
        std::istringstream line(sLine);
        for (std::string sField; std::getline(line, sField, '\t');)
            fields.push_back(sField);
        if (fields.size() <= 2)
        {
            sPass = fields.empty() ? std::string() : fields[0];
            continue;
        }
        SCOPED_TRACE(sPass + ": " + sLine);
        // The bar's buttons have ids of their own, some the same as menu commands'.
        std::string const sId = sPass == "bar" ? "bar " + fields[0] : fields[0];
        commands.insert(sId);
        // The window list's item of the window active already is not chosen.
        if (fields[1] == "active")
            enabledOnce.insert(sId);
        if (fields[1] == "grayed" || fields[1] == "active")
            continue;
        ASSERT_EQ(fields[1], "enabled");
        ASSERT_EQ(fields.size(), 4u);
        enabledOnce.insert(sId);
        std::string const& sOutcome = fields[3];
        EXPECT_EQ(sOutcome.find("stayed open"), std::string::npos);
        // A dialog comes once: a person who closes it is done with it.
        std::set<std::string> windows;
        for (std::size_t uAt = 0; uAt < sOutcome.size();)
        {
            std::size_t const uEnd = std::min(sOutcome.find("; ", uAt), sOutcome.size());
            std::string const sPart = sOutcome.substr(uAt, uEnd - uAt);
            if (sPart.rfind("window ", 0) == 0)
                EXPECT_TRUE(windows.insert(sPart).second) << sPart << " came twice";
            uAt = uEnd + 2;
        }
        auto const placeholder = placeholders.find(sPass + " " + fields[0]);
        if (placeholder != placeholders.end())
        {
            placeholdersMet.insert(placeholder->first);
            EXPECT_EQ(sOutcome, "nothing") << "does its work now: off the list";
        }
        else
            EXPECT_NE(sOutcome, "nothing");
    }
    EXPECT_EQ(sLast, "exit\t57665") << sWalk;
    for (auto const& [sKey, sFeature] : placeholders)
        EXPECT_TRUE(placeholdersMet.count(sKey)) << sKey << " (" << sFeature << ") was not walked";
    for (std::string const& sId : commands)
        EXPECT_TRUE(enabledOnce.count(sId)) << sId << " is never enabled";
    // The main menu, the unit's menu and the selection bar are there whole.
    for (char const* pszId : {"1293", "1101", "1100", "1262", "57680", "57664", "4000", "4008",
                              "4019", "4039", "bar 1004", "bar 1028"})
        EXPECT_TRUE(commands.count(pszId)) << pszId << "\n" << sWalk;
    // The Help menu's pages went to the system's opener, the debug state to standard error.
    EXPECT_EQ(ReadFile(m_dir / "opened.txt"),
              "https://product.example/4175\nhttps://maker.example/\n");
    EXPECT_NE(sWalk.find("\toutput CDebugShowState::OnShowStatus\n"), std::string::npos);
}

// The default SPC options file, which gives new SPC options their report set: a first start
// makes it unasked, a second leaves it as it is, a damaged one is kept aside and made anew,
// and a folder where none can be made shows which entry could not be set up.
TEST_F(CProgramTest, MakesTheDefaultSPCOptionsFileAtTheFirstStartAndKeepsItAfterwards)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const messages = m_dir / "messages.txt";
    auto const start = [&]
    {
        std::filesystem::remove(messages);
        return Run(
            {program.string(), "--close-after", "300", "--answer-messages", messages.string()},
            {"QT_QPA_PLATFORM=offscreen"});
    };
    std::filesystem::path const file = m_dir / "spc" / "4175SPC_Pycnometer.SPC";
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(messages), "");
    std::filesystem::path const read = m_dir / "read.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SPCRECORDS_REF_PY, "--read", file.string()}, {}, read), 0);
    std::string const sRead = ReadFile(read);
    EXPECT_NE(sRead.find("options 1 0 0 1 0 0\n"), std::string::npos) << sRead;
    EXPECT_NE(sRead.find("attribute 1 5630312e3030\n"), std::string::npos) << sRead;   // V01.00
    EXPECT_NE(sRead.find("attribute 2 5350434f707473\n"), std::string::npos) << sRead; // SPCOpts
    std::string const sFirst = ReadFile(file);
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(ReadFile(file), sFirst);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a container file";
    ASSERT_EQ(start(), 0);
    std::filesystem::path const bad = m_dir / "spc" / "4175SPC_Pycnometer.SPC.bad";
    EXPECT_EQ(ReadFile(bad), "not a container file");
    EXPECT_EQ(ReadFile(file).size(), sFirst.size());
    EXPECT_NE(ReadFile(messages).find(file.string()), std::string::npos) << ReadFile(messages);
    EXPECT_NE(ReadFile(messages).find(bad.string()), std::string::npos);
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SPCRECORDS_REF_PY, "--read", file.string()}, {}, read), 0);

    // Damaged, and no room beside it for the damaged one: the entries cannot be set up.
    std::filesystem::remove(bad);
    std::filesystem::create_directories(bad / "inside");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a container file";
    start();
    std::string const sEntry = ProgramText(1560);
    EXPECT_NE(ReadFile(messages).find(sEntry.substr(0, sEntry.find("%s"))), std::string::npos)
        << ReadFile(messages);
    EXPECT_EQ(ReadFile(file), "not a container file");
}

// The main menu's SPC command on a name not there yet: new SPC options in the SPC folder,
// shown in their editor, changed there and saved from it with the default report set. Its
// reports open their pages from its report list (Home selects the tabular report, Down the
// first graph set): the tabular report's takes the file order, the graph set's the control
// charts.
TEST_F(CProgramTest, TheSPCCommandMakesNewOptionsInTheirEditor)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    std::string const sKeys =
        "alt+f,d," + TypedIntoTheSelector("new.spc") +
        ",click=1241,click=1221,home,click=1220,click=1333,click=1221,home,down,click=1220,"
        "click=1243,alt+f,s,alt+f,x";
    EXPECT_EQ(Run({program.string(), "--keys-after", "200", sKeys, "--confirm-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("key return: window: " + ProgramText(1386)), std::string::npos) << sOut;
    // The selector asks before the new name is made.
    EXPECT_EQ(ReadFile(messages).find(ProgramText(1397).substr(0, 12)), std::string::npos)
        << ReadFile(messages);
    std::filesystem::path const file = m_dir / "spc" / "new.spc";
    ASSERT_TRUE(std::filesystem::exists(file)) << sOut;
    std::filesystem::path const read = m_dir / "read.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SPCRECORDS_REF_PY, "--read", file.string()}, {}, read), 0);
    std::string const sRead = ReadFile(read);
    EXPECT_NE(sRead.find("attribute 2 5350434f707473\n"), std::string::npos) << sRead; // SPCOpts
    // Recalculate was unchecked in the editor.
    EXPECT_NE(sRead.find("options 0 0 0 "), std::string::npos) << sRead;
    std::filesystem::path const listing = m_dir / "listing.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", file.string()}, {}, listing), 0);
    std::string const sListing = ReadFile(listing);
    for (int iId = 582; iId <= 594; ++iId)
        EXPECT_NE(sListing.find("segment " + std::to_string(iId) + " "), std::string::npos)
            << iId << "\n"
            << sListing;
    EXPECT_NE(sOut.find("key click=1243: window: "), std::string::npos) << sOut;
    // The tabular report: version 1, sort 1 (file order), no ids; the first graph set:
    // version 1, calculation 1 (control charts), the second left as it was.
    EXPECT_NE(sListing.find("segment 582 7 01010000000000\n"), std::string::npos) << sListing;
    EXPECT_NE(sListing.find("segment 583 208 010100"), std::string::npos) << sListing;
    EXPECT_NE(sListing.find("segment 584 208 010000"), std::string::npos) << sListing;
}

// Show Reports of SPC options over a store of eight samples (tests/fixtures/spcoptions_file.py),
// opened through the SPC command: the report window holds the tabular report and the two
// graph sets, and a PDF saved from it reads the charts' numbers (mean 5, SD sqrt(32/7),
// variation, count; slope 2, intercept 1, r 1 of 2 x + 1). The options, changed and saved
// with their store afterwards (the grown options record lands where the directory was),
// read back whole, and Exit does not ask about them again.
TEST_F(CProgramTest, TheSPCReportsOfAStoreGoToTheReportWindowWithTheirNumbers)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    ASSERT_EQ(Run({program.string(), "--close-after", "300"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
    std::filesystem::path const options = m_dir / "spc" / "e2e.spc";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SPCOPTIONS_FILE_PY,
                   (m_dir / "spc" / "4175SPC_Pycnometer.SPC").string(), options.string(),
                   (m_dir / "data" / "spc").string()},
                  {}),
              0);
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    // The first graph set's page (the tab after the tabular report) is looked at and saved as
    // a report file before the whole report goes out as PDF.
    std::string const sKeys = "alt+f,d," + TypedIntoTheSelector("e2e.spc") + ",click=1343," +
                              "click=1184274,tab,home,right,shot=spcchart,click=1025," +
                              TypedIntoTheSelector("spc.rep") + ",click=1025," +
                              TypedIntoTheSelector("spc.pdf") +
                              ",click=1028,click=1219,alt+f,s,click=1023,click=1,alt+f,x";
    EXPECT_EQ(Run({program.string(), "--keys-after", "200", sKeys, "--confirm-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    std::filesystem::path pdf;
    for (auto const& e : std::filesystem::recursive_directory_iterator(m_dir))
        if (e.path().filename() == "spc.pdf")
            pdf = e.path();
    ASSERT_FALSE(pdf.empty()) << sOut;
    SPdfReading const reading = ReadPdf(pdf);
    std::string sText;
    for (std::string const& sPage : reading.m_pages)
        sText += sPage;
    // The tabular report and the twelve graph sets, each a page.
    EXPECT_EQ(reading.m_iPages, 13) << reading.m_sInfo;
    auto const cell = [](unsigned int uiText, char const* pszValue)
    {
        std::string s = ProgramText(uiText);
        std::size_t const i = s.find('%');
        return s.replace(i, 2, pszValue);
    };
    for (std::string const& sWant :
         {cell(2302, "5"), cell(2303, "2.13809"), cell(2304, "0.427618"), cell(2306, "8"),
          cell(2311, "2"), cell(2312, "1"), cell(2313, "1"), cell(2314, "8"), std::string("19.000"),
          ProgramText(3726)})
        EXPECT_NE(sText.find(sWant), std::string::npos) << sWant << "\n" << sText;
    // Form 1260's "Do not ask again" and its OK went to the program's settings.
    std::string const sIni = ReadFile(m_dir / "4175.INI");
    for (char const* pszLine : {"AskAboutSPCWrite=0\n", "WriteSPCRecalc=1\n"})
        EXPECT_NE(sIni.find(pszLine), std::string::npos) << pszLine << sIni;
    // Saved, the options are not asked about again on the way out.
    std::string const sAsk = ProgramText(1710);
    EXPECT_EQ(ReadFile(messages).find(sAsk.substr(0, sAsk.find('%'))), std::string::npos)
        << ReadFile(messages);
    // The options, saved with their store after the PDF went out, read back whole.
    std::filesystem::path const listing = m_dir / "listing.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", options.string()}, {}, listing),
              0)
        << ReadFile(listing) << sOut;
    std::filesystem::path const read = m_dir / "read.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SPCRECORDS_REF_PY, "--read", options.string()}, {}, read),
              0);
    // Label points checked, the eight samples' store kept as form 1260 was answered.
    EXPECT_NE(ReadFile(read).find("options 0 1 8 4 0 8\n"), std::string::npos) << ReadFile(read);
    // The report file opens again on the same chart (spcreopened.png beside spcchart.png).
    std::filesystem::path rep;
    for (auto const& e : std::filesystem::recursive_directory_iterator(m_dir))
        if (e.path().filename() == "spc.rep")
            rep = e.path();
    ASSERT_FALSE(rep.empty()) << sOut;
    std::filesystem::path const reopened = m_dir / "reopened.txt";
    EXPECT_EQ(Run({program.string(), "--open-report", rep.string(), "--keys-after", "200",
                   "click=1184274,tab,home,right,shot=spcreopened,click=1028,alt+f,x",
                   "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, reopened),
              0);
    EXPECT_NE(ReadFile(reopened).find("key shot=spcreopened: window: "), std::string::npos)
        << ReadFile(reopened);
    EXPECT_EQ(PngSize(m_dir / "spcreopened.png"), PngSize(m_dir / "spcchart.png"));
    EXPECT_GT(PngSize(m_dir / "spcchart.png").first, 300u);
    if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
        for (char const* pszShot : {"spcchart", "spcreopened"})
            std::filesystem::copy_file(m_dir / (std::string(pszShot) + ".png"),
                                       std::string(pszKeep) + "." + pszShot + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
}

// A restricted user finds the SPC command greyed: D in the File menu opens nothing.
TEST_F(CProgramTest, ARestrictedUserGetsNoSPCCommand)
{
    std::filesystem::path const program = PrepareApplication("RestrictUser=1\n");
    ASSERT_FALSE(program.empty());
    std::filesystem::path const out = m_dir / "out.txt";
    EXPECT_EQ(
        Run({program.string(), "--keys-after", "200", "alt+f,d,shot=restricted,escape,alt+f,x",
             "--answer-messages", (m_dir / "messages.txt").string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("key shot=restricted: window: " VTR_PRODUCT_TEXT "\n"), std::string::npos)
        << sOut;
    EXPECT_EQ(sOut.find(ProgramText(1386)), std::string::npos) << sOut;
}

// An SPC file that does not open as options is named in the message the command shows, and
// no editor opens.
TEST_F(CProgramTest, TheSPCCommandNamesAFileItCannotOpen)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::ofstream(m_dir / "spc" / "broken.spc", std::ios::binary) << "not a container";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(Run({program.string(), "--keys-after", "200",
                   "alt+f,d," + TypedIntoTheSelector("broken.spc") + ",shot=after,alt+f,x",
                   "--answer-messages", messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    std::string sWant = ProgramText(1397);
    sWant.replace(sWant.find('%'), 2, "broken");
    EXPECT_NE(ReadFile(messages).find(sWant), std::string::npos) << ReadFile(messages) << sOut;
    EXPECT_NE(sOut.find("key shot=after: window: " VTR_PRODUCT_TEXT "\n"), std::string::npos)
        << sOut;
}

// The road of SPC: new options through the SPC command, twenty sample documents of the data
// folder chosen as a whole folder, mass, density and volume as the variables and in the
// tabular report, a control chart of the mass and a correlation of volume and mass; Show
// Reports, Save with its keep-data question, and the options reopened with every choice.
TEST_F(CProgramTest, SPCOptionsMadeInTheirEditorReportTwentySamples)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    ASSERT_EQ(Run({program.string(), "--close-after", "300"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
    std::vector<NSpcSamples::SSample> const samples = NSpcSamples::Write(m_dir / "data", 20);
    ASSERT_EQ(samples.size(), 20u);
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    // Samples: the whole data folder; variables: mass, solids density, average volume; the
    // tabular report with the three; graph set 1 a control chart of the mass with limits at
    // 3 SD; graph set 2 the volume against the mass.
    std::string const sKeys =
        "alt+f,d," + TypedIntoTheSelector("road.spc") +
        ",click=1238,click=1445,shot=spcsamples,click=2124,click=1218,click=1300,click=1301,"
        "click=1316,shot=spcvariables,click=1,click=1221,home,space,click=1220,click=1244,home,"
        "space,down,space,down,space,click=1422,click=1221,home,down,space,click=1220,click=1243,"
        "click=1273,down,return,click=1271,click=1235,click=1247,click=1249,home,shift+end,3,"
        "click=1,click=1422,click=1221,home,down,down,space,click=1220,click=1242,click=1272,down,"
        "return,click=1273,down,down,down,return,click=1422,click=1241,shot=spceditor,"
        "click=1343,shot=spctabular,click=1184274,tab,home,right,shot=spcchart,right,"
        "shot=spccorrelation,click=1025," +
        TypedIntoTheSelector("road.pdf") + ",click=1028,alt+f,s,click=1,alt+f,x";
    EXPECT_EQ(Run({program.string(), "--keys-after", "200", sKeys, "--confirm-messages",
                   messages.string()},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0);
    std::string const sOut = ReadFile(out);
    std::filesystem::path const options = m_dir / "spc" / "road.spc";
    std::filesystem::path const read = m_dir / "read.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SPCRECORDS_REF_PY, "--read", options.string()}, {}, read),
              0);
    // Recalculation off, the twenty files (the whole folder) and their twenty records kept as
    // the keep-data question was answered.
    EXPECT_NE(ReadFile(read).find("options 0 0 20 4 0 20\n"), std::string::npos)
        << ReadFile(read) << sOut;
    std::filesystem::path const listing = m_dir / "listing.txt";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", options.string()}, {}, listing),
              0);
    // The tabular report holds variables 100, 101 and 116.
    std::smatch tabular;
    std::string const sListing = ReadFile(listing);
    ASSERT_TRUE(std::regex_search(sListing, tabular, std::regex("segment 582 [0-9]+ ([0-9a-f]+)")))
        << sListing;
    EXPECT_NE(tabular[1].str().find("640065007400"), std::string::npos) << tabular[1];
    std::filesystem::path pdf;
    for (auto const& e : std::filesystem::recursive_directory_iterator(m_dir))
        if (e.path().filename() == "road.pdf")
            pdf = e.path();
    ASSERT_FALSE(pdf.empty()) << sOut;
    std::string sText;
    for (std::string const& sPage : ReadPdf(pdf).m_pages)
        sText += sPage;
    auto const fixed = [](double d)
    {
        char ac[32];
        std::snprintf(ac, sizeof ac, "%.4f", d);
        return std::string(ac);
    };
    auto const cell = [](unsigned int uiText, double d)
    {
        char ac[32];
        std::snprintf(ac, sizeof ac, "%g", d);
        std::string s = ProgramText(uiText);
        return s.replace(s.find('%'), 2, ac);
    };
    // The control chart of the mass and the least-squares line of the volume on it.
    double dSumM = 0, dSumV = 0;
    for (NSpcSamples::SSample const& sample : samples)
    {
        dSumM += sample.m_dMass;
        dSumV += sample.m_dVolume;
    }
    double const dMeanM = dSumM / 20, dMeanV = dSumV / 20;
    double dSmm = 0, dSvv = 0, dSmv = 0;
    for (NSpcSamples::SSample const& sample : samples)
    {
        dSmm += (sample.m_dMass - dMeanM) * (sample.m_dMass - dMeanM);
        dSvv += (sample.m_dVolume - dMeanV) * (sample.m_dVolume - dMeanV);
        dSmv += (sample.m_dMass - dMeanM) * (sample.m_dVolume - dMeanV);
    }
    double const dSD = std::sqrt(dSmm / 19);
    double const dSlope = dSmv / dSmm;
    for (std::string const& sWant :
         {fixed(samples[0].m_dMass), fixed(samples[0].m_dVolume), fixed(samples[19].m_dMass),
          fixed(samples[19].m_dVolume), cell(2302, dMeanM), cell(2303, dSD),
          cell(2304, dSD / dMeanM), cell(2306, 20), cell(2311, dSlope),
          cell(2312, dMeanV - dSlope * dMeanM), cell(2313, dSmv / std::sqrt(dSmm * dSvv)),
          cell(2314, 20)})
        EXPECT_NE(sText.find(sWant), std::string::npos) << sWant << "\n" << sText;
    // Opened again through the SPC command, the editor shows the same choices.
    std::filesystem::path const again = m_dir / "again.txt";
    EXPECT_EQ(Run({program.string(), "--keys-after", "200",
                   "alt+f,d," + TypedIntoTheSelector("road.spc") + ",shot=spcreopened,alt+f,x",
                   "--answer-messages", (m_dir / "again_messages.txt").string()},
                  {"QT_QPA_PLATFORM=offscreen"}, again),
              0);
    EXPECT_NE(ReadFile(again).find("key shot=spcreopened: window: "), std::string::npos)
        << ReadFile(again);
    EXPECT_EQ(ReadFile(m_dir / "again_messages.txt"), "");
    if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
        for (char const* pszShot : {"spcsamples", "spcvariables", "spceditor", "spctabular",
                                    "spcchart", "spccorrelation", "spcreopened"})
            if (std::filesystem::exists(m_dir / (std::string(pszShot) + ".png")))
                std::filesystem::copy_file(m_dir / (std::string(pszShot) + ".png"),
                                           std::string(pszKeep) + "." + pszShot + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
}

// Moving through the SPC editor's closed file combo with the arrow keys chooses each file it
// passes: the default options file there is asked about, and a No leaves its bytes alone.
TEST_F(CProgramTest, TheSPCEditorsFileComboAsksBeforeItSavesOverAnotherFile)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const other = m_dir / "spc" / "4175SPC_Pycnometer.SPC";
    // A first start makes the default options file.
    ASSERT_EQ(Run({program.string(), "--close-after", "300"}, {"QT_QPA_PLATFORM=offscreen"}), 0);
    std::string const sBefore = ReadFile(other);
    ASSERT_FALSE(sBefore.empty());
    // Options of one's own, opened through the menu.
    std::filesystem::copy_file(other, m_dir / "spc" / "mine.spc");
    std::string const sKeys =
        "alt+f,d," + TypedIntoTheSelector("mine.spc") + ",click=1171,escape,down,n,alt+f,x,n";
    EXPECT_EQ(
        Run({program.string(), "--keys-after", "200", sKeys}, {"QT_QPA_PLATFORM=offscreen"}, out),
        0);
    // The No answered the question that names the file passed.
    std::string sQuestion = ProgramText(24418);
    sQuestion.replace(sQuestion.find("%s"), 2, other.string());
    std::string const sOut = ReadFile(out);
    EXPECT_NE(sOut.find("key down: window: 4175 1.00\nkey n: message box: " + sQuestion + "\n"),
              std::string::npos)
        << sOut;
    EXPECT_EQ(ReadFile(other), sBefore);
}

namespace
{
// The service-test run's variables as the tests name them: temperature, pressure, and a
// pressure that follows the temperature.
SScrVariableDesc const s_aRunVariables[] = {
    {3509, 10062, 0, 6, 0}, {3479, 10074, 0, 6, 0}, {3479, 10074, 0, 6, 0}};

std::string Fixed(double d, int nDecimals)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.*f", nDecimals, d);
    return sz;
}

// The section of sText from the section's title up to the next title of vTitles.
std::string SectionOf(std::string const& sText, std::string const& sTitle,
                      std::vector<std::string> const& vTitles)
{
    std::size_t const a = sText.find(sTitle);
    if (a == std::string::npos)
        return {};
    std::size_t b = sText.size();
    for (std::string const& s : vTitles)
    {
        std::size_t const i = sText.find(s, a + sTitle.size());
        if (s != sTitle && i != std::string::npos)
            b = std::min(b, i);
    }
    return sText.substr(a, b - a);
}

// The reports of a recorded run (the statistics' reference records, merged block by block)
// written as one report file: an item-list report of each statistic, one whose data source
// the run lacks, one whose items are all hidden, one over a table with a NaN in the
// pressure, and a summary of named statistics. Until a service-test document produces its
// reports, this is how they reach the program.
void WriteServiceTestReport(std::filesystem::path const& file)
{
    SetVariableTable(GetScriptTypeTable(0), 3, s_aRunVariables, nullptr);
    SScrRunSeries const& s = ScrRunSeries();
    CFileManager manager(CStr(L"4175"), true);
    CScrRunDocument doc(&manager, CFileSpec(CStr(file.parent_path().wstring() + L"/run.ZEZ")));
    CScrCollectedData& data = *doc.m_pData;
    CScrRecTableList list;
    list.Add(L"Continuous")->m_vSignals = {0, 1, 2};
    list.Add(L"Leak")->m_vSignals = {0, 1};
    MergeScrRun(data, 0, s.m_vTimes, {s.m_vTemp, s.m_vPressure, s.m_vFollow});
    std::vector<double> vBroken = s.m_vPressure;
    vBroken[5000] = std::numeric_limits<double>::quiet_NaN();
    MergeScrRun(data, 1, s.m_vTimes, {s.m_vTemp, vBroken});

    auto const oneD = [](wchar_t const* pszTitle, std::uint16_t uiVariable)
    {
        auto p = std::make_unique<CScrRpt1DStat>(0);
        p->m_sTitle = pszTitle;
        p->m_choice.m_wVariable = uiVariable;
        p->m_awShow.fill(1);
        return p;
    };
    auto const twoD =
        [](wchar_t const* pszTitle, std::uint16_t uiMode, std::uint16_t uiX, std::uint16_t uiY)
    {
        auto p = std::make_unique<CScrRpt2DStat>(0);
        p->m_sTitle = pszTitle;
        p->m_choice.m_eXMode = uiMode;
        p->m_choice.m_iXVariable = uiX;
        p->m_choice.m_iYVariable = uiY;
        for (std::uint16_t k : {e2DSlope, e2DCorrelation, e2DStdDevX, e2DMaxX})
            p->m_aReport[k] = 1;
        return p;
    };
    auto const report = [](wchar_t const* pszTitle, wchar_t const* pszSource)
    {
        auto p = std::make_unique<CScrRptData>(0);
        p->m_sTitle = pszTitle;
        p->m_sDataSource = pszSource;
        return p;
    };
    std::vector<std::unique_ptr<CScrRptData>> vReports;
    vReports.push_back(report(L"Pressure run", L"Continuous"));
    vReports.back()->m_vItems.push_back(oneD(L"Pressure statistics", 1));
    vReports.back()->m_vItems.push_back(twoD(L"Pressure in time", e2DElapsedTime, 0, 1));
    vReports.back()->m_vItems.push_back(twoD(L"Pressure on temperature", e2DVariable, 0, 2));
    // Every 1000th of the first 5000 records: clock time, elapsed time, pressure.
    auto pCells = std::make_unique<CScrRptTable>(0);
    pCells->m_sTitle = L"Pressure cells";
    pCells->m_sel.m_iStep = 1000;
    pCells->m_sel.m_eCountMode = 0;
    pCells->m_sel.m_nFirst = 5;
    pCells->m_aColumnKind = {CScrRptTable::eColumnClock, CScrRptTable::eColumnElapsed,
                             CScrRptTable::eColumnVariable};
    pCells->m_aColumnVariable = {0, 0, 1};
    vReports.back()->m_vItems.push_back(std::move(pCells));
    auto pCurves = std::make_unique<CScrRptGraph>(0);
    pCurves->m_sTitle = L"Pressure curves";
    pCurves->m_aVariable[1] = 1;
    pCurves->m_aVariable[2] = 0;
    pCurves->m_aShown[2] = 1;
    vReports.back()->m_vItems.push_back(std::move(pCurves));
    auto pBars = std::make_unique<CScrRptHistogram>(0);
    pBars->m_sTitle = L"Pressure spread";
    pBars->m_aVariable[0] = 1;
    pBars->m_dMin = 19.3;
    pBars->m_dMax = 19.9;
    pBars->m_nBins = 30;
    vReports.back()->m_vItems.push_back(std::move(pBars));
    vReports.push_back(report(L"Absent run", L"Overnight"));
    vReports.push_back(report(L"Hidden run", L"Continuous"));
    vReports.back()->m_vItems.push_back(oneD(L"Hidden statistics", 1));
    // A condition item that the run never marked.
    auto* pHidden = static_cast<CScrRpt1DStat*>(vReports.back()->m_vItems.back().get());
    pHidden->GetCondition().SetAlways(0);
    pHidden->GetCondition().GetStates().push_back(0);
    vReports.push_back(report(L"Leak run", L"Leak"));
    vReports.back()->m_vItems.push_back(oneD(L"Leak pressure", 1));
    vReports.back()->m_vItems.push_back(oneD(L"Leak temperature", 0));

    // The summary: statistics of the pressure by name, a formula of them, and one that
    // names what no variable is.
    CScrRptSummary summary(0);
    summary.m_sTitle = L"Run summary";
    for (auto const& [pszName, eStat, uiStat] :
         {std::tuple{L"m1", CScrRptSummaryVar::eStat1D, std::uint16_t{e1DMean}},
          std::tuple{L"m2", CScrRptSummaryVar::eStat1D, std::uint16_t{e1DMin}},
          std::tuple{L"s", CScrRptSummaryVar::eStat1D, std::uint16_t{e1DStdDev}},
          std::tuple{L"a", CScrRptSummaryVar::eStat2D, std::uint16_t{e2DSlope}}})
    {
        auto p = std::make_unique<CScrRptSummaryVar>(0);
        p->m_sName = pszName;
        p->m_eStat = eStat;
        (eStat == CScrRptSummaryVar::eStat1D ? p->m_w1DStat : p->m_w2DStat) = uiStat;
        p->m_Choice1D.m_wVariable = 1;
        p->m_Choice2D.m_eXMode = e2DElapsedTime;
        p->m_Choice2D.m_iYVariable = 1;
        summary.m_apVars.push_back(std::move(p));
    }
    for (auto const& [pszName, pszFormula] :
         {std::pair{L"Spread", L"(m1 - m2) / s * 100"}, std::pair{L"Unknown", L"m1 + x"},
          std::pair{L"Slope squared", L"a ^ 2 / pi"}})
    {
        auto p = std::make_unique<CScrSummarySubRpt>(0, &summary);
        p->m_sTitle = p->m_sName = pszName;
        p->m_sFormula = pszFormula;
        summary.m_apSubRpts.push_back(std::move(p));
    }
    summary.m_apSubRpts[0]->m_wDecimals = 6;
    summary.m_apSubRpts[0]->m_sUnit = L"%";

    CReportModel model;
    CReportTypeData* const pType = model.AddReportType(L"Service test");
    CReportDataItemBase* pLast = nullptr;
    for (auto const& p : vReports)
        pLast = p->Generate(pType, model, pLast, list, data);
    pLast = summary.Generate(pType, model, pLast, list, data);
    std::ofstream os(file, std::ios::binary);
    ASSERT_TRUE(model.WriteReportFile(os));
    SetVariableTable(GetScriptTypeTable(0), 0, nullptr, nullptr);
}

// pdftotext writes the font's ligatures as such.
std::string WithoutLigatures(std::string sText)
{
    for (auto const& [pszLigature, pszLetters] :
         {std::pair{"\xEF\xAC\x83", "ffi"}, std::pair{"\xEF\xAC\x81", "fi"},
          std::pair{"\xEF\xAC\x80", "ff"}, std::pair{"\xEF\xAC\x82", "fl"}})
        for (std::size_t i = sText.find(pszLigature); i != std::string::npos;
             i = sText.find(pszLigature, i))
            sText.replace(i, 3, pszLetters);
    return sText;
}

// A service-test document with a run of the reference records in its recording
// "Continuous" (pressure and temperature, as the unit's signals 0 and 1): an item-list report
// of all five item kinds whose mean of the pressure exceeds its limit, the run's log, and a
// summary whose one result lies within its limits.
void WriteServiceTestDocument(std::filesystem::path const& file)
{
    RegisterScriptCatalogue();
    SScrRunSeries const& s = ScrRunSeries();
    std::size_t const n = 2000;
    std::vector<std::uint32_t> const vTimes(s.m_vTimes.begin(), s.m_vTimes.begin() + n);
    std::vector<double> const vPressure(s.m_vPressure.begin(), s.m_vPressure.begin() + n);
    std::vector<double> const vTemp(s.m_vTemp.begin(), s.m_vTemp.begin() + n);
    CFileManager manager(CStr(L"4175"), true);
    CScrSample doc(0, &manager, CFileSpec(CStr(file.wstring())), CCoordSubset::eModeEdit, false);
    ASSERT_TRUE(doc.IsOpened());
    auto pStart = std::make_unique<CScrAnlRecordStart>();
    pStart->m_Record.SetName(CStr(L"Continuous"));
    pStart->m_Record.Select(0, true);
    pStart->m_Record.Select(1, true);
    doc.GetConditions().GetScript().InsertStep(std::move(pStart), 0);
    MergeScrRun(doc.GetCollected(), 0, vTimes, {vPressure, vTemp});
    ASSERT_TRUE(doc.GetSampleLog()->AddItem(SDateTime(), CStr(L"Run started")));
    doc.SetStatus(CSampleBase::eStatusAnalysed);

    auto pRun = std::make_unique<CScrRptData>(0);
    pRun->m_sTitle = L"Pressure run";
    pRun->m_sDataSource = L"Continuous";
    auto pStats = std::make_unique<CScrRpt1DStat>(0);
    pStats->m_sTitle = L"Pressure statistics";
    pStats->m_awShow.fill(1);
    pStats->m_first.m_awUpperOn[e1DMean] = 1;
    pStats->m_first.m_adUpper[e1DMean] = 0;
    pRun->m_vItems.push_back(std::move(pStats));
    auto pFit = std::make_unique<CScrRpt2DStat>(0);
    pFit->m_sTitle = L"Pressure in time";
    pFit->m_choice.m_eXMode = e2DElapsedTime;
    pFit->m_aReport[e2DSlope] = 1;
    pRun->m_vItems.push_back(std::move(pFit));
    auto pCells = std::make_unique<CScrRptTable>(0);
    pCells->m_sTitle = L"Pressure cells";
    pCells->m_sel.m_iStep = 500;
    pCells->m_aColumnKind = {CScrRptTable::eColumnElapsed, CScrRptTable::eColumnVariable};
    pRun->m_vItems.push_back(std::move(pCells));
    auto pCurves = std::make_unique<CScrRptGraph>(0);
    pCurves->m_sTitle = L"Pressure curves";
    pCurves->m_aShown[1] = 1;
    pRun->m_vItems.push_back(std::move(pCurves));
    auto pBars = std::make_unique<CScrRptHistogram>(0);
    pBars->m_sTitle = L"Pressure spread";
    pBars->m_dMin = 19.3;
    pBars->m_dMax = 19.9;
    pBars->m_nBins = 30;
    pRun->m_vItems.push_back(std::move(pBars));
    auto pLog = std::make_unique<CScrRptLog>();
    pLog->m_sTitle = L"Run log";
    auto pSummary = std::make_unique<CScrRptSummary>(0);
    pSummary->m_sTitle = L"Run summary";
    auto pMean = std::make_unique<CScrRptSummaryVar>(0);
    pMean->m_sDataSource = L"Continuous";
    pMean->m_sName = L"m1";
    pSummary->m_apVars.push_back(std::move(pMean));
    auto pSpread = std::make_unique<CScrSummarySubRpt>(0, pSummary.get());
    pSpread->m_sTitle = pSpread->m_sName = L"Mean pressure";
    pSpread->m_sFormula = L"m1";
    pSpread->m_awLimitOn[0] = pSpread->m_awLimitOn[2] = 1; // the first level's lower and upper
    pSpread->m_adLimit[0] = 0;
    pSpread->m_adLimit[2] = 100;
    pSummary->m_apSubRpts.push_back(std::move(pSpread));
    CScrRptList& list = doc.GetReportOptions().GetList();
    list.Insert(std::move(pRun), 0);
    list.Insert(std::move(pLog), 1);
    list.Insert(std::move(pSummary), 2);
    ASSERT_EQ(doc.Save(CFileSpec()), 1);
}

// A recorded run's reports opened from their report file and saved as PDF through the
// selection bar: each statistic's row holds the reference's number in its format, the
// absent data source its error line, the hidden items' report its heading alone, the
// pressure with a NaN text 2685 while the temperature beside it stays right, and the
// summary's results of their formulas, the one that cannot be evaluated with its reason.
TEST_F(CProgramTest, AServiceTestRunsReportsShowTheStatisticsAndSaveAsPdf)
{
    std::filesystem::path const program = PrepareApplication();
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const data = m_dir / "data";
    std::filesystem::create_directories(data);
    ASSERT_NO_FATAL_FAILURE(WriteServiceTestReport(data / "run.rep"));
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    EXPECT_EQ(
        Run({program.string(), "--open-report", (data / "run.rep").string(), "--keys-after", "20",
             "tab,pagedown,pagedown,shot=rungraph,pagedown,shot=runreport,click=1025," +
                 TypedIntoTheSelector("run.pdf") + ",click=1025," +
                 TypedIntoTheSelector("run.xls") + ",click=1028,alt+f,x",
             "--answer-messages", messages.string()},
            {"QT_QPA_PLATFORM=offscreen"}, out),
        0)
        << ReadFile(out);
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_GT(PngSize(m_dir / "runreport.png").first, 300u) << ReadFile(out);
    if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
        for (char const* pszShot : {"rungraph", "runreport"})
            std::filesystem::copy_file(m_dir / (std::string(pszShot) + ".png"),
                                       std::string(pszKeep) + "." + pszShot + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    SPdfReading const pdf = ReadPdf(data / "run.pdf");
    ASSERT_GE(pdf.m_iPages, 1) << pdf.m_sInfo << ReadFile(out);
    std::string sText;
    for (std::string const& sPage : pdf.m_pages)
        sText += sPage;
    sText = WithoutLigatures(sText);

    std::vector<std::string> const titles = {"Pressure statistics",
                                             "Pressure in time",
                                             "Pressure on temperature",
                                             "Pressure cells",
                                             "Absent run",
                                             "Hidden run",
                                             "Leak run",
                                             "Leak pressure",
                                             "Leak temperature"};
    auto const expectRow =
        [&](std::string const& sSection, unsigned uiLabel, std::string const& sValue)
    {
        std::string const sPart = SectionOf(sText, sSection, titles);
        std::string const sLabel = ProgramText(uiLabel) + ":";
        std::size_t const i = sPart.find(sLabel);
        EXPECT_NE(i, std::string::npos) << sSection << " " << sLabel << "\n" << sPart;
        EXPECT_NE(sPart.find(sValue, i == std::string::npos ? 0 : i), std::string::npos)
            << sSection << " " << sLabel << " " << sValue << "\n"
            << sPart;
    };
    double const* p1 = s_adPressure1D;
    char szRelative[64];
    std::snprintf(szRelative, sizeof szRelative, "%.6f (%.4f%%)", p1[2], p1[2] * 100);
    struct SRow
    {
        unsigned m_uiLabel;
        std::string m_sValue;
    };
    for (SRow const& r : {SRow{2111, Fixed(p1[0], 6)}, SRow{2112, Fixed(p1[1], 6)},
                          SRow{2113, szRelative}, SRow{2114, Fixed(p1[3], 6)},
                          SRow{2115, Fixed(p1[4], 6)}, SRow{2116, Fixed(p1[5], 0) + " min"}})
        expectRow("Pressure statistics", r.m_uiLabel, r.m_sValue);
    EXPECT_NE(SectionOf(sText, "Pressure statistics", titles).find(Fixed(p1[6], 6)),
              std::string::npos);
    char szSlope[64];
    for (auto const& [pszSection, pd] : {std::pair{"Pressure in time", s_adElapsed},
                                         std::pair{"Pressure on temperature", s_adVariable}})
    {
        std::snprintf(szSlope, sizeof szSlope, "%g", pd[e2DSlope]);
        expectRow(pszSection, 2123, szSlope);
        expectRow(pszSection, 2126, Fixed(pd[e2DCorrelation], 6));
    }
    expectRow("Pressure in time", 2127, Fixed(s_adElapsed[e2DStdDevX], 4));
    expectRow("Pressure in time", 2131, Fixed(s_adElapsed[e2DMaxX], 4));
    expectRow("Pressure on temperature", 2127, Fixed(s_adVariable[e2DStdDevX], 6));
    expectRow("Pressure on temperature", 2131, Fixed(s_adVariable[e2DMaxX], 6));

    EXPECT_NE(sText.find(ProgramText(2204)), std::string::npos) << sText;
    EXPECT_NE(sText.find("Overnight"), std::string::npos);
    EXPECT_EQ(sText.find("Hidden statistics"), std::string::npos);
    EXPECT_NE(sText.find("Hidden run"), std::string::npos);

    std::string const sLeak = SectionOf(sText, "Leak pressure", titles);
    std::string const sNoValue = ProgramText(2685);
    std::size_t nNoValue = 0;
    for (std::size_t i = sLeak.find(sNoValue); i != std::string::npos;
         i = sLeak.find(sNoValue, i + 1))
        ++nNoValue;
    // Every statistic but the duration, which the time stamps give.
    EXPECT_EQ(nNoValue, 6u) << sLeak;
    expectRow("Leak pressure", 2116, Fixed(p1[5], 0) + " min");
    expectRow("Leak temperature", 2112, Fixed(s_adVariable[e2DStdDevX], 6));
    expectRow("Leak temperature", 2114, Fixed(s_adVariable[e2DMinX], 6));
    expectRow("Leak temperature", 2115, Fixed(s_adVariable[e2DMaxX], 6));
    EXPECT_EQ(SectionOf(sText, "Leak temperature", titles).find(sNoValue), std::string::npos);

    // The table's cells: record 1000 is 500 s after the first, at one hour (pdftotext puts
    // the first column before the table's title).
    for (std::string const& sCell :
         {std::string("1:08:20.00"), std::string("0:08:20.00"), std::string("0:33:20.00"),
          Fixed(static_cast<float>(ScrRunSeries().m_vPressure[1000]), 6),
          Fixed(static_cast<float>(ScrRunSeries().m_vPressure[4000]), 6)})
        EXPECT_NE(sText.find(sCell), std::string::npos) << sCell << "\n" << sText;

    // The graph's and the histogram's titles stand among the sections.
    for (char const* psz : {"Pressure curves", "Pressure spread"})
        EXPECT_NE(sText.find(psz), std::string::npos) << psz << "\n" << sText;

    // The workbook holds the table's cells too, as both readers read it.
    std::string sWorkbook;
    EXPECT_EQ(CheckReadersAgree(data / "run.xls", sWorkbook), 0);
    for (char16_t const* psz : {u"1:08:20.00", u"0:33:20.00", u"Pressure cells"})
        EXPECT_NE(sWorkbook.find(XlsHexUtf8(psz)), std::string::npos) << sWorkbook;

    // The summary's results, and the formula that cannot be evaluated says why.
    std::vector<std::string> const subs = {"Run summary", "Spread", "Unknown", "Slope squared"};
    std::string const sSpread = SectionOf(sText, "Spread", subs);
    EXPECT_NE(sSpread.find(Fixed((p1[0] - p1[3]) / p1[1] * 100, 6) + " %"), std::string::npos)
        << sSpread;
    EXPECT_NE(sSpread.find(ProgramText(2675) + " = "), std::string::npos) << sSpread;
    EXPECT_NE(SectionOf(sText, "Unknown", subs).find("Unknown constant: 'x'"), std::string::npos)
        << sText;
    double const dSlope = s_adElapsed[e2DSlope];
    EXPECT_NE(SectionOf(sText, "Slope squared", subs).find(Fixed(dSlope * dSlope / M_PI, 9)),
              std::string::npos)
        << sText;
}
} // namespace

namespace
{
// Unit 1's Report Service Test Files on a document with a run (chosen by name in the service
// folder): the report window's tabs are the summary page and the three reports as "title - n",
// and the PDF saved through the selection bar holds the summary page, a row per flagged
// result, and each report's heading. A container of another document shows the open error and
// opens no report.
TEST_F(CProgramTest, TheUnitMenuReportsAServiceTestDocumentWithItsSummaryPage)
{
    std::filesystem::path const program = PrepareDemoUnit(1, "StartServiceMode=1\n");
    ASSERT_FALSE(program.empty());
    std::filesystem::copy_file(VTR_PDF_LIBRARY, m_dir / "vtr-pdf.so");
    std::filesystem::path const service = m_dir / "service";
    std::filesystem::create_directories(service);
    ASSERT_NO_FATAL_FAILURE(WriteServiceTestDocument(service / "run.zez"));
    {
        // A container of another kind of document.
        CFileManager manager(CStr(L"4175"), true);
        CScrRunDocument other(&manager, CFileSpec(CStr((service / "other.zez").wstring())));
        ASSERT_EQ(other.Save(CFileSpec()), 1);
    }
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const units = m_dir / "units.txt";
    auto const report = [&](std::string const& sKeys)
    {
        std::filesystem::remove(messages);
        return Run({program.string(), "--units-report", units.string(), "--answer-messages",
                    messages.string(), "--unit-command", "4009", "--keys-after", "50", sKeys},
                   {"QT_QPA_PLATFORM=offscreen"}, out);
    };
    auto const tabs = [&]
    {
        std::vector<std::string> v;
        std::istringstream is(ReadFile(units));
        for (std::string sLine; std::getline(is, sLine);)
            if (sLine.rfind("report tab ", 0) == 0)
                v.push_back(sLine.substr(11));
        return v;
    };

    // A fresh installation's first run: the demo unit's calibration comes to the computer,
    // and its posted message lies over the report window while the bar's Save As is clicked.
    ASSERT_EQ(
        report(TypedIntoTheSelector("run.zez") + ",click=1025," + TypedIntoTheSelector("run.pdf")),
        0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");
    EXPECT_NE(ReadFile(units).find("item 4009 enabled " + ProgramText(30329) + "\n"),
              std::string::npos)
        << ReadFile(units);
    EXPECT_EQ(tabs(), (std::vector<std::string>{ProgramText(2710), "Pressure run - 1",
                                                "Run log - 2", "Run summary - 3"}));
    std::filesystem::path pdfPath;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(m_dir))
        if (entry.path().filename() == "run.pdf")
            pdfPath = entry.path();
    ASSERT_FALSE(pdfPath.empty()) << ReadFile(out);
    SPdfReading const pdf = ReadPdf(pdfPath);
    ASSERT_GE(pdf.m_iPages, 2) << pdf.m_sInfo;
    std::string sText;
    for (std::string const& sPage : pdf.m_pages)
        sText += sPage;
    // The summary page first: the pressure's mean above its limit, the summary's one result
    // within its limits, so that its table passes.
    std::string const sSummary = WithoutLigatures(pdf.m_pages[0]);
    EXPECT_NE(sSummary.find(ProgramText(2710)), std::string::npos) << sSummary;
    for (auto const& [pszName, uiText] :
         {std::pair{"Pressure statistics:", 2714u}, std::pair{"Run summary", 2712u}})
    {
        std::size_t const i = sSummary.find(pszName);
        EXPECT_NE(i, std::string::npos) << pszName << "\n" << sSummary;
        EXPECT_NE(sSummary.find(ProgramText(uiText), i == std::string::npos ? 0 : i),
                  std::string::npos)
            << pszName << "\n"
            << sSummary;
    }
    EXPECT_EQ(sSummary.find("This table has no rows"), std::string::npos) << sSummary;
    for (std::string const& sHeading :
         {std::string("Pressure run"), std::string("Pressure statistics"),
          std::string("Pressure cells"), std::string("Pressure curves"),
          std::string("Pressure spread"), ProgramText(CSampleLog::GetLogTableTitleId()),
          std::string("Run started"), std::string("Run summary")})
        EXPECT_NE(sText.find(sHeading), std::string::npos) << sHeading << "\n" << sText;

    ASSERT_EQ(report(TypedIntoTheSelector("other.zez")), 0) << ReadFile(out);
    std::string sOpenError = ProgramText(2061);
    sOpenError = sOpenError.substr(0, sOpenError.find('%'));
    EXPECT_EQ(ReadFile(messages).rfind(sOpenError, 0), 0u) << ReadFile(messages);
    EXPECT_TRUE(tabs().empty()) << ReadFile(units);
}
} // namespace

// Unit 1's Diagnostic Schedule by keys: the daily entry with a window over the whole day and
// two templates, the second skippable, the ask flag clear; OK saves it, and the entry, due at
// once, offers its countdown. Skipped, the schedule's file holds the templates and the
// started entry, the daily results folder is there and nothing ran; accepted, a result
// document of each template is written in the daily folder, the scheduled diagnostic's frame
// runs the first to its end and skips the skippable one unasked, then closes and lets the unit
// go. Started again within the window, the entry offers nothing: no document runs twice.
TEST_F(CProgramTest, TheUnitMenuEditsTheDiagnosticScheduleByKeys)
{
    for (bool const fAccept : {false, true})
    {
        SCOPED_TRACE(fAccept ? "accepted" : "skipped");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::path const program = PrepareDemoUnit(1);
        ASSERT_FALSE(program.empty());
        ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--diag-files",
                       (m_dir / "service" / "template").string()},
                      {}),
                  0);
        std::filesystem::path const out = m_dir / "out.txt";
        std::filesystem::path const messages = m_dir / "messages.txt";
        // The first template offered is inserted, then the next one; accepted, the keys end
        // once the series has let the unit go.
        std::string const sKeys = "click=2336,click=2341,left,left,left,2,3,5,9,5,9,click=2343,"
                                  "click=2342,down,return,click=2343,click=1,click=" +
                                  std::string(fAccept ? "1,started" : "2");
        ASSERT_EQ(Run({program.string(), "--units-report", (m_dir / "units.txt").string(),
                       "--answer-messages", messages.string(), "--unit-command", "4020",
                       "--keys-after", "50", sKeys},
                      {"QT_QPA_PLATFORM=offscreen"}, out),
                  0)
            << ReadFile(out);
        EXPECT_EQ(ReadFile(messages), "");
        std::string const sReport = ReadFile(m_dir / "units.txt");
        EXPECT_NE(sReport.find("item 4020 enabled " + ProgramText(30989) + "\n"),
                  std::string::npos);
        std::vector<std::filesystem::path> schedules;
        bool fDaily = false;
        auto const results = [&]
        {
            std::vector<std::filesystem::path> v;
            for (auto const& entry : std::filesystem::recursive_directory_iterator(m_dir))
                if (entry.path().extension() == ".ZEZ" &&
                    entry.path().parent_path().filename() == ProgramText(2802))
                    v.push_back(entry.path());
            std::sort(v.begin(), v.end());
            return v;
        };
        for (auto const& entry : std::filesystem::recursive_directory_iterator(m_dir))
        {
            if (entry.path().filename().string().rfind("scheddiagtests", 0) == 0)
                schedules.push_back(entry.path());
            fDaily =
                fDaily || (entry.is_directory() && entry.path().filename() == ProgramText(2802));
        }
        EXPECT_TRUE(fDaily);
        ASSERT_EQ(schedules.size(), 1u) << ReadFile(out);
        std::string const sSchedule = ReadFile(schedules[0]);
        auto const wide = [](std::string const& sName)
        {
            std::string s;
            for (char c : sName)
                s += std::string{c, '\0'};
            return s;
        };
        // The templates' paths, then the entry's ask flag, countdown and started flag (the
        // last record written: the container may keep an earlier one in its free space).
        std::size_t const iName = sSchedule.rfind(wide("SKIP.ZEZ"));
        ASSERT_NE(iName, std::string::npos) << ReadFile(out);
        EXPECT_NE(sSchedule.rfind(wide("QUICK.ZEZ"), iName), std::string::npos);
        ASSERT_GE(sSchedule.size(), iName + 16 + 8);
        EXPECT_EQ(sSchedule.substr(iName + 16, 8), std::string("\0\0\0\0\x0f\0\x01\0", 8));
        if (!fAccept)
        {
            EXPECT_TRUE(results().empty());
            EXPECT_NE(sReport.find("busy 0 0"), std::string::npos);
            continue;
        }
        std::vector<std::filesystem::path> const made = results();
        ASSERT_EQ(made.size(), 2u) << ReadFile(out);
        for (std::filesystem::path const& result : made)
            EXPECT_TRUE(
                std::regex_match(result.filename().string(), std::regex(R"(abcDemo\d{5}\.ZEZ)")))
                << result;
        EXPECT_EQ(sReport.find("window ServiceTestUserSchedDiag "), std::string::npos) << sReport;
        EXPECT_NE(sReport.find("busy 0 0"), std::string::npos) << sReport;
        RegisterScriptCatalogue();
        CFileManager manager(CStr(L"4175"), true);
        for (std::filesystem::path const& result : made)
        {
            CScrSample doc(0, &manager, CFileSpec(CStr(result.wstring())),
                           CCoordSubset::eModeReadOnly, false);
            ASSERT_TRUE(doc.IsOpened()) << result;
            bool const fSkippable = doc.GetInfo().m_wSkippable != 0;
            SCOPED_TRACE(fSkippable ? "the skippable one" : "the other one");
            // Run to its end: analysed, the run's log started and finished.
            EXPECT_EQ(doc.GetStatus() == CSampleBase::eStatusAnalysed, !fSkippable);
            EXPECT_EQ(doc.GetSampleLog()->GetItemCount(), fSkippable ? 0u : 2u);
        }

        // Again within the window: a countdown offered now would take the Return.
        ASSERT_EQ(Run({program.string(), "--units-report", (m_dir / "units.txt").string(),
                       "--answer-messages", messages.string(), "--unit-command", "4002",
                       "--keys-after", "50", "started,return"},
                      {"QT_QPA_PLATFORM=offscreen"}, out),
                  0)
            << ReadFile(out);
        EXPECT_EQ(ReadFile(messages), "");
        EXPECT_EQ(results(), made);
        std::string const sAgain = ReadFile(m_dir / "units.txt");
        EXPECT_NE(sAgain.find("busy 0 0"), std::string::npos) << sAgain;
        EXPECT_EQ(sAgain.find("window ServiceTestUserSchedDiag "), std::string::npos) << sAgain;
    }
}

// Unit 1's Service Test on the demo unit in service mode: the service folder's document,
// whose script sets valves, waits and stores "Store" three times in a loop, is browsed for by
// name; Next runs it on the simulated module, which takes no wait, and Finish, once the run
// has ended, lets the unit go. The document says it has run, holds the run's log, and its
// "Store" table the three recorded points, each a whole number from 0 to 9.
// A script of more tables than the module holds is refused at Next: the frame stays at the
// selection (Next refuses again), the document is as it was and nothing ran on the unit;
// the selection's Close (503) lets the unit go.
TEST_F(CProgramTest, TheDemoUnitsServiceTestSendsNoScriptOfTooManyTables)
{
    std::filesystem::path const program = PrepareDemoUnit(1, "StartServiceMode=1\n");
    ASSERT_FALSE(program.empty());
    std::filesystem::path const document = m_dir / "service" / "tables.zez";
    ASSERT_EQ(
        Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--too-many-tables", document.string()}, {}),
        0);
    std::string const sBefore = ReadFile(document);
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const units = m_dir / "units.txt";
    ASSERT_EQ(Run({program.string(), "--units-report", units.string(), "--answer-messages",
                   messages.string(), "--unit-command", "4007", "--keys-after", "50",
                   "click=600," + TypedIntoTheSelector("tables.zez") +
                       ",click=501,shot=refused,click=501,click=503,started"},
                  {"QT_QPA_PLATFORM=offscreen"}, out),
              0)
        << ReadFile(out) << ReadFile(messages);
    std::string const sRefused = ProgramText(30423) + "\n";
    EXPECT_EQ(ReadFile(messages), sRefused + sRefused) << ReadFile(out);
    EXPECT_EQ(ReadFile(document), sBefore);
    std::string const sReport = ReadFile(units);
    EXPECT_NE(sReport.find("busy 0 0\n"), std::string::npos) << sReport;
    EXPECT_EQ(sReport.find("window ServiceTestAnalysis "), std::string::npos) << sReport;
    if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(m_dir / "refused.png", std::string(pszKeep) + "-refused.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(CProgramTest, TheDemoUnitsServiceTestRunsAChosenDocumentToItsEnd)
{
    std::filesystem::path const program = PrepareDemoUnit(1, "StartServiceMode=1\n");
    ASSERT_FALSE(program.empty());
    std::filesystem::path const document = m_dir / "service" / "run.zez";
    ASSERT_EQ(Run({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--run-file", document.string()}, {}),
              0);
    std::filesystem::path const out = m_dir / "out.txt";
    std::filesystem::path const messages = m_dir / "messages.txt";
    std::filesystem::path const units = m_dir / "units.txt";
    // Next and Finish are the wizard's buttons 1 and 3; Finish is enabled at the run's end.
    // The run keeps the demo's step pace (some 45 s), longer on a loaded machine.
    ASSERT_EQ(
        Run({program.string(), "--units-report", units.string(), "--answer-messages",
             messages.string(), "--unit-command", "4007", "--keys-after", "50",
             "click=600," + TypedIntoTheSelector("run.zez") + ",click=501,shot=running,click=503"},
            {"QT_QPA_PLATFORM=offscreen"}, out, 300),
        0)
        << ReadFile(out) << ReadFile(messages);
    EXPECT_EQ(ReadFile(messages), "");
    if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(m_dir / "running.png", std::string(pszKeep) + "-running.png",
                                   std::filesystem::copy_options::overwrite_existing);
    std::string const sReport = ReadFile(units);
    EXPECT_NE(sReport.find("busy 0 0\n"), std::string::npos) << sReport;
    EXPECT_EQ(sReport.find("window ServiceTestAnalysis "), std::string::npos) << sReport;

    RegisterScriptCatalogue();
    CFileManager manager(CStr(L"4175"), true);
    CScrSample doc(0, &manager, CFileSpec(CStr(document.wstring())), CCoordSubset::eModeReadOnly,
                   false);
    ASSERT_TRUE(doc.IsOpened());
    EXPECT_EQ(doc.GetStatus(), CSampleBase::eStatusAnalysed);
    std::vector<std::string> log, expected;
    for (CSampleLogItem const& item : doc.GetSampleLog()->GetItems())
        log.push_back(ToAnsi(item.m_sText.Text()));
    for (unsigned int uiText : {2528u, 2529u})
    {
        std::string sText = ProgramText(uiText);
        expected.push_back(sText.replace(sText.find("%s"), 2, "run"));
    }
    EXPECT_EQ(log, expected) << ReadFile(out);
    CScrRecTableList const& tables = doc.GetConditions().GetScript().GetTableList();
    CScrCollTableData& store = doc.GetCollected().GetTable(tables.IndexOf(CStr(L"Store")));
    ASSERT_EQ(store.GetPointCount(), 3u) << ReadFile(out);
    ASSERT_EQ(store.GetValuesPerPoint(), 1u);
    for (std::uint32_t i = 0; i < store.GetPointCount(); ++i)
    {
        float const f = store.GetRecord(i).Get(0);
        EXPECT_TRUE(f >= 0 && f <= 9 && f == std::floor(f)) << i << ": " << f;
    }
}
