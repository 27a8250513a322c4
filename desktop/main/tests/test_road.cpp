// The operator's road through 4175 as a person walks it: the controller's own programs on a
// simulated module, 4175 in a folder laid out as an installation, a virtual X display with a
// window manager, and nothing but X input events (keys and clicks) from start-up to Ctrl-C.
// Each stage checks what a person would see (the windows and their titles) and what is left
// on the disk (the sample file, the PDF and workbook saved from the report window), and
// that no crash dump appears. Screenshots of the main stages go to the build folder.
#include "controllerrun.h"
#include "pdfcheck.h"
#include "xlscheck.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <regex>

using namespace NControllerRun;
using NXSession::CXSession;
using NXSession::SWindow;

namespace
{
// The text of an id as the resource module's table has it.
std::string StringText(int iId)
{
    std::string const sPrefix = std::to_string(iId) + "\t";
    std::istringstream is(ReadText(VTR_STRINGS_TXT));
    for (std::string s; std::getline(is, s);)
        if (s.rfind(sPrefix, 0) == 0)
            return s.substr(sPrefix.size());
    return std::string();
}

// A menu or button text as it shows, without its mnemonic mark.
std::string Shown(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    return s;
}

class OperatorsRoad : public CControllerRun
{
protected:
    // A run of about a minute: at a larger scale a late command on a busy machine costs the
    // module seconds of its time, and its top-up pulse can overshoot the pressure limit.
    OperatorsRoad() { m_iTimeScale = 20; }

    void TearDown() override
    {
        m_desktop.Stop(5s);
        m_x.Stop();
        CControllerRun::TearDown();
    }

    // The desktop program's folder laid out as tools/run lays out an installation, with the
    // unit's settings of the run folder.
    fs::path InstallDesktop()
    {
        fs::path const dir = Run("desktop");
        CProgram script;
        EXPECT_TRUE(script.Start({VTR_DESKTOPFOLDER, VTR_BUILD_DIR, dir.string()},
                                 Run("desktopfolder.out")));
        std::optional<int> const iStatus = script.WaitForEnd(60s);
        EXPECT_TRUE(iStatus && WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0)
            << ReadText(Run("desktopfolder.out"));
        // The shipped settings end in their private section; the unit's settings follow it,
        // with their own private keys in that section.
        std::string const sUnit = ReadText(m_sIni);
        std::size_t const nPrivate = sUnit.find("[private]\n");
        WriteText(dir / "4175.INI", ReadText(dir / "4175.INI") + sUnit.substr(nPrivate + 10) +
                                        "Units=1\nARPPurgeProgram=\nLockFolder=" + dir.string() +
                                        "\n" + sUnit.substr(0, nPrivate));
        return dir;
    }

    // The module's calibration with every time stamp set, as tools/run stamps the factory's.
    void StampCalibration()
    {
        std::string const s = Simulator("get 0 calibration");
        ASSERT_EQ(s.rfind("ok ", 0), 0u) << s;
        std::vector<std::string> vs;
        std::istringstream is(s.substr(3));
        for (std::string sField; std::getline(is, sField, ',');)
            vs.push_back(sField);
        std::string const sNow = std::to_string(std::time(nullptr));
        for (std::size_t i : {2, 4, 6, 9, 10, 13, 14, 17, 18})
            if (i - 1 < vs.size() && vs[i - 1] == "0")
                vs[i - 1] = sNow;
        std::string sStamped;
        for (std::string const& sField : vs)
            sStamped += (sStamped.empty() ? "" : ",") + sField;
        ASSERT_EQ(Simulator("set 0 calibration " + sStamped).rfind("ok", 0), 0u);
    }

    void StartDesktop(fs::path const& dir)
    {
        // The program is started from its folder, as a desktop's launcher starts it.
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        bool const fStarted = m_desktop.Start({(dir / "4175").string()}, Run("desktop.out"),
                                              m_x.ProgramEnvironment(Run("")));
        ASSERT_EQ(::chdir(m_folder.c_str()), 0);
        ASSERT_TRUE(fStarted);
    }

    // A screenshot of the window, kept in the build folder.
    void Keep(SWindow const& w, std::string const& sName)
    {
        fs::create_directories(VTR_ROAD_SHOTS);
        EXPECT_TRUE(m_x.Shot(w, fs::path(VTR_ROAD_SHOTS) / (sName + ".png"))) << sName;
    }

    // The message boxes of the program: top-level windows with the program's title, other
    // than its main window.
    std::vector<SWindow> MessageBoxes() const
    {
        std::vector<SWindow> v;
        for (SWindow const& w : m_x.Windows())
            if (w.sName == m_sTitle && w.sId != m_main.sId)
                v.push_back(w);
        return v;
    }

    // Opens a menu of the menu bar by its key; true when its popup shows.
    bool OpenMenu(std::string const& sKey)
    {
        // A popup that came late, after the last look, is open already: the key would close it.
        if (m_x.WaitForWindow(ms_szPopup, 0s, true))
            return true;
        m_x.Key({sKey});
        return m_x.WaitForWindow(ms_szPopup, 5s, true).has_value();
    }

    // What a person would see, for a failure: the windows (each kept as a screenshot of the
    // failure) and the programs' output.
    std::string Diagnostics()
    {
        std::string s = "\n--- windows\n";
        int i = 0;
        for (SWindow const& w : m_x.Windows())
        {
            s += w.sId + " \"" + w.sName + "\" " + std::to_string(w.x) + "," + std::to_string(w.y) +
                 " " + std::to_string(w.cx) + "x" + std::to_string(w.cy) + "\n";
            Keep(w, "failure-" + std::to_string(++i));
        }
        return s + "--- desktop.out\n" + ReadText(Run("desktop.out")) + Logs();
    }

    // The keys go to the window once it has the keyboard, as a person types once the dialog is
    // in front; then the text and Enter.
    void TypeInto(SWindow const& w, std::string const& sText)
    {
        EXPECT_TRUE(CXSession::Wait([&] { return m_x.Focused() == w.sId; }, 20s)) << w.sName;
        if (!sText.empty())
            m_x.Type(sText);
        m_x.Key({"Return"});
    }

    // A menu command by its keys until the window with the title shows (bounded).
    std::optional<SWindow> ChooseUntil(std::vector<std::string> const& vsKeys,
                                       std::string const& sTitle)
    {
        std::optional<SWindow> found;
        CXSession::Wait(
            [&]
            {
                m_x.Key(vsKeys);
                return (found = m_x.WaitForWindow(sTitle, 5s, true)).has_value();
            },
            60s);
        return found;
    }

    // No message box has come up (bounded: a second for one to show).
    void ExpectNoMessage()
    {
        std::vector<SWindow> boxes;
        CXSession::Wait([&] { return !(boxes = MessageBoxes()).empty(); }, 1s);
        for (SWindow const& w : boxes)
            Keep(w, "unexpected-message");
        EXPECT_TRUE(boxes.empty()) << "a message box came up";
    }

    // The saved report: a PDF whose words keep the page's margins, and a workbook whose
    // numbers are number cells, among them the cycles' volumes of the simulated sample.
    void ExpectTheResults(fs::path const& pdf, fs::path const& xls)
    {
        SPdfReading const reading = ReadPdf(pdf);
        EXPECT_GT(reading.m_iPages, 0) << reading.m_sInfo;
        EXPECT_TRUE(reading.m_fChecked);
        EXPECT_NE(reading.m_pages.empty() ? std::string::npos : reading.m_pages[0].find("000-001"),
                  std::string::npos);
        SPdfWordBoxes const words = PdfWordsOutsideMargins(pdf, 20.0);
        EXPECT_GT(words.m_nWords, 0);
        EXPECT_TRUE(words.m_outside.empty()) << words.m_outside.front();
        std::string sCells;
        EXPECT_EQ(CheckReadersAgree(xls, sCells), 0) << sCells;
        int nNumbers = 0;
        int nVolumes = 0;
        std::istringstream is(sCells);
        for (std::string sLine; std::getline(is, sLine);)
        {
            std::vector<std::string> v;
            std::istringstream fields(sLine);
            for (std::string sField; std::getline(fields, sField, '\t');)
                v.push_back(sField);
            if (v.size() != 4 || v[2] != "N")
                continue;
            ++nNumbers;
            double const d = std::strtod(v[3].c_str(), nullptr);
            nVolumes += std::abs(d - ms_dSample) < ms_dSample * 1e-3 ? 1 : 0;
        }
        EXPECT_GT(nNumbers, 20) << sCells;
        // Ten cycles, each with its volume (the sample's density and mass are 1).
        EXPECT_GE(nVolumes, 10) << sCells;
    }

    // A click at a point of the window until a window with the title shows (bounded).
    std::optional<SWindow> ClickUntil(SWindow const& w, std::pair<int, int> pt,
                                      std::string const& sTitle)
    {
        std::optional<SWindow> found;
        CXSession::Wait(
            [&]
            {
                m_x.Click(w, pt.first, pt.second);
                return (found = m_x.WaitForWindow(sTitle, 2s, true)).has_value();
            },
            20s);
        return found;
    }

    // The module with its sample (cm3) and a stamped calibration, the controller, 4175 in its
    // installed folder on the X display.
    void StartEverything(double dSample, fs::path& dir)
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulator(1));
        ASSERT_NO_FATAL_FAILURE(StampCalibration());
        ASSERT_EQ(Simulator("set 0 sample " + std::to_string(dSample)), "ok");
        ASSERT_NO_FATAL_FAILURE(StartController());
        dir = InstallDesktop();
        ASSERT_TRUE(m_x.Start(Run("")));
        ASSERT_NO_FATAL_FAILURE(StartDesktop(dir));
    }

    // Start-up: the main window with the program's title, the start-up messages on top of
    // it, each taking the keyboard at once. The unit's start-up ends with its menu; every
    // message box on the way is answered with Enter, pressed on whatever has the keyboard.
    void ReachTheUnitsMenu()
    {
        m_sTitle = VTR_PRODUCT_TEXT;
        std::optional<SWindow> main = m_x.WaitForWindow(m_sTitle, 60s, true);
        ASSERT_TRUE(main) << Diagnostics();
        m_main = *main;
        EXPECT_GE(m_main.y, 0) << "the main window's title bar lies above the screen";
        ASSERT_TRUE(CXSession::Wait(
            [&]
            {
                if (!MessageBoxes().empty())
                {
                    m_x.Key({"Return"});
                    return false;
                }
                return OpenMenu("alt+1");
            },
            90s))
            << Diagnostics();
        m_x.Key({"Escape"});
        ASSERT_TRUE(m_x.WaitForNoWindow(ms_szPopup, 5s, true));
    }

    // A sample made and saved: File › New opens its form; Save As proposes its name with the
    // sample extension in the data folder, and Enter saves it there. Then the analysis: Unit
    // 1 › Analysis…, Browse… lists the saved sample and takes it, Next > starts the run; its
    // end is the sample's status "analysed" in its file.
    void MakeAndAnalyse(fs::path const& sample, char const* pszBrowseShot)
    {
        std::string const sName = sample.filename().string();
        m_x.Key({"alt+f", "n"});
        std::optional<SWindow> save;
        ASSERT_TRUE(CXSession::Wait(
            [&]
            {
                m_x.Key({"alt+a"});
                return (save = m_x.WaitForWindow(Shown(StringText(ms_iSaveSampleTitle)), 2s, true))
                    .has_value();
            },
            20s))
            << Diagnostics();
        TypeInto(*save, sName);
        ASSERT_TRUE(CXSession::Wait([&] { return fs::exists(sample); }, 20s)) << Diagnostics();
        EXPECT_TRUE(m_x.WaitForNoWindow(save->sName, 10s, true)) << Diagnostics();
        m_x.Key({"alt+c"}); // the form's Close

        // The unit's menu is opened until it shows: a key that comes while the form is still
        // closing is lost on a busy machine.
        ASSERT_TRUE(CXSession::Wait(
            [&]
            {
                if (!OpenMenu("alt+1"))
                    return false;
                m_x.Key({"a", "Return"});
                return m_x.WaitForNoWindow(ms_szPopup, 5s, true);
            },
            30s))
            << Diagnostics();
        std::optional<SWindow> const browse =
            ClickUntil(m_main, ms_ptBrowse, Shown(StringText(ms_iChooseSamplesTitle)));
        ASSERT_TRUE(browse) << Diagnostics();
        if (pszBrowseShot)
            Keep(*browse, pszBrowseShot);
        TypeInto(*browse, sName);
        ASSERT_TRUE(m_x.WaitForNoWindow(browse->sName, 10s, true)) << Diagnostics();
        // Next > until the run has begun: the sample is "in progress" (2) in its file.
        ASSERT_TRUE(CXSession::Wait(
            [&]
            {
                m_x.Click(m_main, ms_ptNext.first, ms_ptNext.second);
                return CXSession::Wait(
                    [&]
                    {
                        std::string const sStatus = Status(sample);
                        return sStatus == "2" || sStatus == "1";
                    },
                    5s);
            },
            60s))
            << "the run did not begin" << Diagnostics();
        ASSERT_TRUE(CXSession::Wait([&] { return Status(sample) == "1"; }, 300s))
            << "the run never ended" << Diagnostics();
    }

    // A segment's record of a file as the independent reader finds it.
    std::string Segment(fs::path const& file, int iId) const
    {
        CProgram reader;
        fs::path const out = Run("segment.out");
        fs::remove(out);
        if (!reader.Start({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", file.string()},
                          out.string()) ||
            !reader.WaitForEnd(30s))
            return std::string();
        std::string const sPrefix = "segment " + std::to_string(iId) + " ";
        std::istringstream is(ReadText(out));
        for (std::string s; std::getline(is, s);)
            if (s.rfind(sPrefix, 0) == 0)
            {
                std::string const sHex = s.substr(s.find(' ', sPrefix.size()) + 1);
                std::string sBytes;
                for (std::size_t i = 0; i + 1 < sHex.size(); i += 2)
                    sBytes += static_cast<char>(std::stoi(sHex.substr(i, 2), nullptr, 16));
                return sBytes;
            }
        return std::string();
    }

    // The status attribute of a sample file as an independent reader finds it.
    std::string Status(fs::path const& sample) const
    {
        CProgram reader;
        fs::path const out = Run("status.out");
        fs::remove(out);
        if (!reader.Start({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", sample.string()},
                          out.string()) ||
            !reader.WaitForEnd(30s))
            return std::string();
        std::istringstream is(ReadText(out));
        for (std::string s; std::getline(is, s);)
            if (s.rfind("attribute 3 ", 0) == 0)
            {
                std::string sText;
                for (std::size_t i = 12; i + 1 < s.size(); i += 2)
                    sText += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
                return sText;
            }
        return std::string();
    }

    // Texts and places of the road's windows: titles by their text ids, and points of
    // buttons in the main window's client area where a window opens at its first place.
    static constexpr int ms_iSaveSampleTitle = 2664;
    static constexpr int ms_iChooseSamplesTitle = 1626;
    static constexpr int ms_iReportSamplesTitle = 1602;
    static constexpr int ms_iExportOptionsTitle = 23357;
    static constexpr int ms_iChooseFolderTitle = 29907;
    static constexpr char ms_sCalibrationReportTitle[] = "Calibration Report - Unit 1";
    static constexpr double ms_dSample = 5.0;      // cm3, the simulated module's sample
    static constexpr double ms_dSmallSample = 0.5; // below a tenth of the 10 cm3 cell
    static constexpr std::pair<int, int> ms_ptBrowse{604, 141};
    static constexpr std::pair<int, int> ms_ptNext{220, 520};
    static constexpr std::pair<int, int> ms_ptAnalysisClose{952, 520};
    static constexpr std::pair<int, int> ms_ptReportClose{802, 537};
    static constexpr std::pair<int, int> ms_ptCalibrationReportClose{782, 517};
    static constexpr std::pair<int, int> ms_ptPressureOffsetCancel{812, 315};
    static constexpr std::pair<int, int> ms_ptVolumeOffsetCancel{812, 315};

    // The title the window system gives the program's popup menus.
    static constexpr char ms_szPopup[] = "4175";

    CXSession m_x;
    CProgram m_desktop;
    SWindow m_main;
    std::string m_sTitle;
};
} // namespace

TEST_F(OperatorsRoad, FromStartUpThroughAnAnalysisToItsReportsAndCtrlC)
{
    std::string sMissing;
    if (!CXSession::Available(&sMissing))
        GTEST_SKIP() << sMissing << " is not installed (tools/setup installs it)";
    fs::path dir;
    ASSERT_NO_FATAL_FAILURE(StartEverything(ms_dSample, dir));

    ASSERT_NO_FATAL_FAILURE(ReachTheUnitsMenu());
    Keep(m_main, "main");
    fs::path const sample = dir / "data" / "Road.SMP";
    ASSERT_NO_FATAL_FAILURE(MakeAndAnalyse(sample, "browse"));
    // The review shows the run's cycles in the live graph.
    ASSERT_TRUE(CXSession::Wait([&] { return MessageBoxes().empty(); }, 5s)) << Diagnostics();
    Keep(m_main, "analysis");

    // The results reach the report window: File › Export Samples… chooses the sample, the
    // export's options add the cycle tables, and the report opens on the screen. Ctrl+S saves
    // it, as a PDF by its name and as a workbook.
    std::optional<SWindow> const choose =
        ChooseUntil({"alt+f", "p"}, Shown(StringText(ms_iReportSamplesTitle)));
    ASSERT_TRUE(choose) << Diagnostics();
    TypeInto(*choose, "Road.SMP");
    std::optional<SWindow> const options =
        m_x.WaitForWindow(Shown(StringText(ms_iExportOptionsTitle)), 20s, true);
    ASSERT_TRUE(options) << Diagnostics();
    // The fourth check box, "Cycle tables", three tabs after the first, which has the keys.
    Keep(*options, "export-options");
    EXPECT_TRUE(CXSession::Wait([&] { return m_x.Focused() == options->sId; }, 20s));
    m_x.Key({"Tab", "Tab", "Tab", "space", "Return"});
    ASSERT_TRUE(m_x.WaitForNoWindow(options->sName, 20s, true)) << Diagnostics();
    std::vector<std::pair<std::string, fs::path>> const saved = {
        {"Road.pdf", dir / "data" / "Road.pdf"}, {"Road.XLS", dir / "data" / "Road.XLS"}};
    for (auto const& entry : saved)
    {
        std::string const& sName = entry.first;
        fs::path const& file = entry.second;
        std::optional<SWindow> save;
        ASSERT_TRUE(CXSession::Wait(
            [&]
            {
                m_x.Key({"ctrl+s"});
                return (save =
                            m_x.WaitForWindow(Shown(StringText(ms_iChooseFolderTitle)), 3s, true))
                    .has_value();
            },
            30s))
            << Diagnostics();
        if (sName == saved.front().first)
            Keep(m_main, "report");
        TypeInto(*save, sName);
        ASSERT_TRUE(
            CXSession::Wait([&] { return fs::exists(file) && fs::file_size(file) > 0; }, 30s))
            << sName << Diagnostics();
        ASSERT_TRUE(m_x.WaitForNoWindow(save->sName, 10s, true)) << Diagnostics();
    }
    ExpectTheResults(saved[0].second, saved[1].second);

    // The calibration windows: the report window and the calibration report (with the
    // analysis window closed, the calibration commands are there again), the pressure and
    // volume offset wizards, each seen and closed; then the log window.
    m_x.Click(m_main, ms_ptReportClose.first, ms_ptReportClose.second);
    m_x.Click(m_main, ms_ptAnalysisClose.first, ms_ptAnalysisClose.second);
    std::optional<SWindow> calibration;
    ASSERT_TRUE(CXSession::Wait(
        [&]
        {
            if (!OpenMenu("alt+1"))
                return false;
            m_x.Key({"r", "r", "Return"});
            return (calibration = m_x.WaitForWindow(ms_sCalibrationReportTitle, 3s)).has_value();
        },
        30s))
        << Diagnostics();
    Keep(*calibration, "calibration-dialog");
    TypeInto(*calibration, "");
    ASSERT_TRUE(m_x.WaitForNoWindow(calibration->sName, 10s, true)) << Diagnostics();
    ExpectNoMessage();
    Keep(m_main, "calibration-report");
    m_x.Click(m_main, ms_ptCalibrationReportClose.first, ms_ptCalibrationReportClose.second);
    struct SWizard
    {
        std::vector<std::string> vsKeys;
        char const* pszShot;
        std::pair<int, int> ptCancel;
    };
    for (SWizard const& wizard :
         {SWizard{{"o"}, "pressure-offset", ms_ptPressureOffsetCancel},
          SWizard{{"v", "v", "Return"}, "volume-offset", ms_ptVolumeOffsetCancel}})
    {
        ASSERT_TRUE(CXSession::Wait([&] { return OpenMenu("alt+1"); }, 20s)) << Diagnostics();
        m_x.Key(wizard.vsKeys);
        ASSERT_TRUE(m_x.WaitForNoWindow(ms_szPopup, 5s, true)) << Diagnostics();
        ExpectNoMessage();
        Keep(m_main, wizard.pszShot);
        m_x.Click(m_main, wizard.ptCancel.first, wizard.ptCancel.second);
        ExpectNoMessage();
    }
    ASSERT_TRUE(CXSession::Wait([&] { return OpenMenu("alt+1"); }, 20s)) << Diagnostics();
    m_x.Key({"l"});
    ASSERT_TRUE(m_x.WaitForNoWindow(ms_szPopup, 5s, true)) << Diagnostics();
    ExpectNoMessage();
    Keep(m_main, "log");

    // Ctrl-C in the terminal: the program ends at once, without a question (every unit is
    // idle), with no crash dump.
    ::kill(m_desktop.Pid(), SIGINT);
    std::optional<int> const iStatus = m_desktop.WaitForEnd(60s);
    ASSERT_TRUE(iStatus) << "4175 did not end on SIGINT" << Diagnostics();
    EXPECT_TRUE(WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0) << *iStatus;
    EXPECT_FALSE(fs::exists(dir / "Log") && !fs::is_empty(dir / "Log"))
        << "a crash dump in " << (dir / "Log");
}

namespace
{
// Occurrences of a text in bytes.
std::size_t Count(std::string const& s, std::string const& sWhat)
{
    std::size_t n = 0;
    for (std::size_t i = s.find(sWhat); !sWhat.empty() && i != std::string::npos;
         i = s.find(sWhat, i + sWhat.size()))
        ++n;
    return n;
}

// ASCII text as UTF-16LE bytes, as the application log and the stored texts hold it.
std::string Utf16(std::string const& s)
{
    std::string out;
    for (char c : s)
        out += std::string{c, '\0'};
    return out;
}
} // namespace

// A sample too small for the cell: the instrument logs it during the run, and the unit's
// script log brings it to the operator as a message naming the unit, into the application
// log, and once into the sample's own log.
TEST_F(OperatorsRoad, ASampleBelowATenthOfTheCellIsReportedFromTheInstrumentsLog)
{
    std::string sMissing;
    if (!CXSession::Available(&sMissing))
        GTEST_SKIP() << sMissing << " is not installed (tools/setup installs it)";
    fs::path dir;
    ASSERT_NO_FATAL_FAILURE(StartEverything(ms_dSmallSample, dir));
    ASSERT_NO_FATAL_FAILURE(ReachTheUnitsMenu());
    fs::path const sample = dir / "data" / "Small.SMP";
    ASSERT_NO_FATAL_FAILURE(MakeAndAnalyse(sample, nullptr));

    // The instrument logs the small sample at each cycle's result: each record comes once to
    // the application log and at most once to the sample's log (segment 705), which is saved
    // with the sample.
    std::string const sText = StringText(30066);
    std::string const sMessage = "Unit 1 (1001): " + sText;
    ASSERT_TRUE(CXSession::Wait(
        [&] { return Count(ReadText(dir / "4175.LOG"), Utf16(sMessage)) > 0; }, 60s))
        << Diagnostics();
    std::size_t nInSample = 0;
    EXPECT_TRUE(CXSession::Wait(
        [&] { return (nInSample = Count(Segment(sample, 705), Utf16(sText))) > 0; }, 30s));
    EXPECT_LE(nInSample, Count(ReadText(dir / "4175.LOG"), Utf16(sMessage)));

    ::kill(m_desktop.Pid(), SIGINT);
    std::optional<int> const iStatus = m_desktop.WaitForEnd(60s);
    ASSERT_TRUE(iStatus) << "4175 did not end on SIGINT" << Diagnostics();
}
