/*
 * Runs the print and serial transmission queues against a temporary folder in which a recording
 * program takes the place of lpr. A job is written to a spool file made by the constructor; Spool
 * hands that file to lpr and opens the next one, while Cancel drops it and starts afresh. File
 * names are the process id and a counter shared by the whole process, so the fixture resets the
 * counter before each test. The tests follow who owns a file at each stage: the spooler once lpr
 * has taken it, otherwise the object, which deletes it when it goes. The rest covers driver links,
 * device checks and direct printing.
 */
#include "spooler.h"

#include "pctestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using NPcTest::CScopedEnv;
using NPcTest::CTempFolder;
using NPcTest::ReadRecordedCalls;
using NPcTest::SRecordedCall;
using NPcTest::WriteFile;

namespace
{
namespace fs = std::filesystem;

// Binary, so that line ends are compared as written. A missing file reads as an empty string, so
// where that difference matters the tests look for the file itself as well.
std::string ReadFile(std::string const& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Takes its list by value, so the caller's own list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> vs)
{
    std::sort(vs.begin(), vs.end());
    return vs;
}

// The error code keeps a missing folder from throwing; it simply counts as empty. The names are
// sorted because a directory is read in no fixed order.
std::vector<std::string> FilesIn(std::string const& sPlace)
{
    std::vector<std::string> vs;
    std::error_code ec;
    for (fs::directory_entry const& entry : fs::directory_iterator(sPlace, ec))
        vs.push_back(entry.path().filename().string());
    return Sorted(vs);
}

std::string NameOf(std::string const& sPath)
{
    return fs::path(sPath).filename().string();
}

// The listing itself holds a descriptor open while it counts. That adds the same one to each
// result, so two counts can be compared but the number alone says little.
int OpenDescriptorCount()
{
    int n = 0;
    for (fs::directory_entry const& entry : fs::directory_iterator("/proc/self/fd"))
    {
        (void)entry;
        ++n;
    }
    return n;
}

using FMake = std::function<std::unique_ptr<CLPD>(CPcSettings const&)>;

// Holds what differs between the two queues, so that a test can run the same steps on both.
struct SQueue
{
    char const* m_pszName;
    FMake m_fMake;
    char const* m_pszOption;
    char const* m_pszQueueDirectory;
    int m_iErrorKind;
    int m_iQueueFullText;
};

// The order is fixed: tests pick the printer as entry 0 and the serial queue as entry 1.
std::vector<SQueue> const& Queues()
{
    static std::vector<SQueue> const s_vQueues = {
        {"printer", [](CPcSettings const& s) { return std::make_unique<CPrinter>(s); }, "-PPrint",
         "/var/spool/lpd/lp", 3706, 4105},
        {"serial", [](CPcSettings const& s) { return std::make_unique<CSerialTransmit>(s); },
         "-PSerial_Transmission", "/var/spool/lpd/serial", 3707, 4106},
    };
    return s_vQueues;
}

// A run folder with its own root, devices and settings; lpr is the recording stand-in, which
// logs its calls and leaves the spool file where it is.
class Spooler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (m_sStandIn.empty())
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
        fs::create_directories(m_folder.Path() / "root");
        fs::create_directories(m_folder.Path() / "dev/usb");
        LoadSettings(m_sStandIn);
        // The counter is static and would otherwise go on from the test before, while the tests
        // expect their first file to be number 0.
        CLPD::s_iFile = 0;
    }

    // Takes the lpr command as a parameter so that a test can load the settings again with a
    // program that does not exist. The relative paths are expected to end up below the run folder.
    void LoadSettings(std::string const& sLpr)
    {
        WriteFile(m_folder / "spool.settings", "root = root\n"
                                               "command.lpr = " +
                                                   sLpr +
                                                   "\n"
                                                   "device.printer = dev/usb/lp0\n"
                                                   "device.terminal = dev/ttyAM0\n"
                                                   "clock.system = off\n");
        std::string sError;
        // A failed assertion leaves only this function, not the test that called it.
        ASSERT_TRUE(m_settings.Load(m_folder / "spool.settings", &sError)) << sError;
    }

    // The place of a board path under the run's root.
    std::string Under(std::string const& sBoardPath) const
    {
        // Joined as strings on purpose: the board path starts with a slash, and the path operator
        // would then drop the root in front of it.
        return (m_folder.Path() / "root").string() + sBoardPath;
    }
    std::string SpoolFolder() const { return Under("/tmp/lpd"); }
    std::string OwnName(int n) const { return std::to_string(getpid()) + "-" + std::to_string(n); }
    std::vector<SRecordedCall> Calls() const { return ReadRecordedCalls(m_sLog); }

    std::string const m_sStandIn = VTR_RECORDING_COMMAND;
    CTempFolder m_folder;
    // The order of these members matters: the log path is built from the folder, and the
    // environment variable below is set from the log path.
    std::string const m_sLog = m_folder / "lpr.log";
    CScopedEnv m_envLog{"VTR_RECORDING_LOG", m_sLog};
    CPcSettings m_settings;
};

// Checks the argument list that lpr receives and the bytes in the spool file. Each argument has to
// arrive as one element and the text must be untouched, since no shell is meant to read either.
TEST_F(Spooler, AJobGoesToLprAsAnArgumentVectorAndItsFileHoldsTheText)
{
    // Blanks, quotes and shell characters in the text and the line ends of both queues.
    std::string const sText = "\"Sample 1; rm -rf $(x) `id`\"\r\n" + std::string("page\n\f\x1a");
    for (SQueue const& queue : Queues())
    {
        SCOPED_TRACE(queue.m_pszName);
        // Both queues share the log, the folder and the counter, so every round clears them and
        // starts at number 0 again.
        fs::remove(m_sLog);
        fs::remove_all(SpoolFolder());
        CLPD::s_iFile = 0;
        std::string sQueued;
        {
            // The inner block ends the spooler's life before the folder is listed, because its
            // destructor removes the unused second file.
            std::unique_ptr<CLPD> pSpooler = queue.m_fMake(m_settings);
            sQueued = pSpooler->GetTemporaryFilePath();
            EXPECT_EQ(sQueued, SpoolFolder() + "/" + OwnName(0));
            pSpooler->OutputStream() << sText;
            EXPECT_EQ(pSpooler->Spool(), ESpoolResult::eSpooled) << pSpooler->GetLastError();

            std::vector<SRecordedCall> const vCalls = Calls();
            ASSERT_EQ(vCalls.size(), 1u);
            EXPECT_EQ(vCalls[0].m_vsArgv,
                      (std::vector<std::string>{m_sStandIn, "-r", queue.m_pszOption, sQueued}));
            EXPECT_EQ(ReadFile(sQueued), sText);
            // The next job has a fresh, empty file.
            EXPECT_EQ(pSpooler->GetTemporaryFilePath(), SpoolFolder() + "/" + OwnName(1));
            EXPECT_EQ(ReadFile(pSpooler->GetTemporaryFilePath()), "");
            EXPECT_TRUE(pSpooler->OutputStream().good());
        }
        // The queued file is the spooler's and stays; the unused one goes with the object.
        EXPECT_EQ(FilesIn(SpoolFolder()), std::vector<std::string>{OwnName(0)});
    }
}

// The constructor alone makes the folder and the first file, so no job is needed to check their
// modes.
TEST_F(Spooler, SpoolFilesLieInAPrivateFolder)
{
    mode_t const mOldMask = umask(0); // the modes below must not depend on the umask
    // A destructor puts the mask back even when an assertion leaves the test early.
    struct SRestoreMask
    {
        mode_t m_m;
        ~SRestoreMask() { umask(m_m); }
    } restore{mOldMask};
    struct SCase
    {
        char const* m_pszName;
        std::function<void()> m_fPrepare;
    };
    std::string const sFolder = SpoolFolder();
    std::vector<SCase> const vCases = {
        {"made here", [] {}},
        {"left open by an older version",
         [&]
         {
             fs::create_directories(sFolder);
             // Open to everyone and with the set-group-ID bit, so the spooler has to tighten a
             // folder it finds and not only one it makes.
             chmod(sFolder.c_str(), 02777);
         }},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        fs::remove_all(Under("/tmp"));
        c.m_fPrepare();
        CPrinter const printer(m_settings);
        struct stat st
        {
        };
        // lstat does not follow links, so a link to a folder would not pass as one.
        ASSERT_EQ(lstat(sFolder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask 07777 keeps the special bits in the comparison: a folder that went from 02777
        // to 02700 would fail.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        ASSERT_EQ(lstat(printer.GetTemporaryFilePath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// When the spool folder is a link or a plain file, the spooler has to work without a file: empty
// path, failed stream, failed job. It must neither follow the link nor run lpr.
TEST_F(Spooler, ASpoolFolderThatIsNotAFolderOfItsOwnIsRefused)
{
    std::string const sElsewhere = m_folder / "elsewhere";
    struct SCase
    {
        char const* m_pszName;
        std::function<void()> m_fPrepare;
    };
    std::vector<SCase> const vCases = {
        {"a link to another folder",
         [&]
         {
             fs::create_directories(sElsewhere);
             fs::create_directory_symlink(sElsewhere, SpoolFolder());
         }},
        {"a link to a folder inside the root",
         [&]
         {
             fs::create_directories(Under("/inside"));
             fs::create_directory_symlink(Under("/inside"), SpoolFolder());
         }},
        {"a plain file", [&] { WriteFile(SpoolFolder(), "not a folder"); }},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        fs::remove(m_sLog);
        fs::remove_all(Under("/tmp"));
        // Only the parent folder is made, so that the case can put its own object where the spool
        // folder belongs.
        fs::create_directories(Under("/tmp"));
        c.m_fPrepare();
        CPrinter printer(m_settings);
        EXPECT_EQ(printer.GetTemporaryFilePath(), "");
        EXPECT_TRUE(printer.OutputStream().fail());
        // Writing to the failed stream is allowed and has no effect, so callers need not check
        // before they write a report.
        printer.OutputStream() << "dropped";
        EXPECT_EQ(printer.Spool(), ESpoolResult::eFailed);
        EXPECT_NE(printer.GetLastError(), "");
        EXPECT_TRUE(Calls().empty()) << "lpr ran for a job without a file";
        // Nothing may have been created through the links. A folder that its case has not made yet
        // also lists as empty.
        EXPECT_EQ(FilesIn(sElsewhere), std::vector<std::string>{});
        EXPECT_EQ(FilesIn(Under("/inside")), std::vector<std::string>{});
    }
}

// Numbers 0 and 1 are taken by a file and a link, so the first job gets 2, and after Cancel the
// next gets 3. Both are gone at the end, while what was there before is unchanged.
TEST_F(Spooler, ANameAlreadyTakenIsLeftAloneAndTheNextOneTried)
{
    fs::create_directories(SpoolFolder());
    chmod(SpoolFolder().c_str(), 0700);
    std::string const sVictim = m_folder / "victim";
    WriteFile(sVictim, "precious");
    WriteFile(SpoolFolder() + "/" + OwnName(0), "an earlier job");
    // If the spooler opened this name without insisting on a new file, it would write through the
    // link into the victim.
    fs::create_symlink(sVictim, SpoolFolder() + "/" + OwnName(1));
    std::string const sOther = "99999999-2"; // another process's job, same number
    WriteFile(SpoolFolder() + "/" + sOther, "another process's job");
    {
        CPrinter printer(m_settings);
        EXPECT_EQ(NameOf(printer.GetTemporaryFilePath()), OwnName(2));
        printer.OutputStream() << "draft";
        printer.Cancel();
        EXPECT_EQ(NameOf(printer.GetTemporaryFilePath()), OwnName(3));
    }
    EXPECT_EQ(ReadFile(sVictim), "precious");
    EXPECT_EQ(ReadFile(SpoolFolder() + "/" + OwnName(0)), "an earlier job");
    EXPECT_TRUE(fs::is_symlink(SpoolFolder() + "/" + OwnName(1)));
    EXPECT_EQ(ReadFile(SpoolFolder() + "/" + sOther), "another process's job");
    EXPECT_EQ(FilesIn(SpoolFolder()), Sorted({OwnName(0), OwnName(1), sOther}));
}

// The constructor takes number 0 and each Cancel the next one, so 99 calls lead to 99 and one more
// back to 0. That number is free again because Cancel removed the earlier file.
TEST_F(Spooler, FileNumbersRunFrom0To99AndStartAgain)
{
    CSerialTransmit serial(m_settings);
    EXPECT_EQ(NameOf(serial.GetTemporaryFilePath()), OwnName(0));
    for (int i = 1; i <= 99; ++i)
        serial.Cancel();
    EXPECT_EQ(NameOf(serial.GetTemporaryFilePath()), OwnName(99));
    serial.Cancel(); // the 101st file
    EXPECT_EQ(NameOf(serial.GetTemporaryFilePath()), OwnName(0));
    EXPECT_EQ(FilesIn(SpoolFolder()), std::vector<std::string>{OwnName(0)});
    EXPECT_TRUE(Calls().empty());
}

// Parent and child both count from 5, and only the process id keeps their names apart. The child's
// clean-up must leave the parent's job in place.
TEST_F(Spooler, ProcessesWithTheSameCounterNeitherMeetNorDeleteEachOthersJobs)
{
    CLPD::s_iFile = 5;
    CPrinter printer(m_settings);
    printer.OutputStream() << "parent's job";
    // Flushed before the fork, so that the child does not get a copy of unwritten text and the
    // parent's file can be read while its stream is still open.
    printer.OutputStream().flush();
    CLPD::s_iFile = 5; // as after a fork at start-up: every process counts alike

    int afd[2];
    ASSERT_EQ(pipe(afd), 0);
    pid_t const pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        close(afd[0]);
        int iStatus = 1;
        {
            // The child's spooler sits in a block of its own because _exit runs no destructors,
            // and its last file would otherwise stay behind.
            CPrinter child(m_settings);
            child.OutputStream() << "child's job";
            // The newline marks the end of the path for the parent's reading loop.
            std::string const sPath = child.GetTemporaryFilePath() + "\n";
            if (write(afd[1], sPath.data(), sPath.size()) == static_cast<ssize_t>(sPath.size()))
                iStatus = 0;
            child.Cancel();
        }
        // _exit skips the destructors, so the child's copy of the parent's printer object is never
        // destroyed here, and the test framework does not go on in two processes.
        _exit(iStatus);
    }
    // The parent must give up its own writing end. Otherwise its read would wait for ever if the
    // child ended without writing a path.
    close(afd[1]);
    std::string sChildPath;
    char c = 0;
    while (read(afd[0], &c, 1) == 1 && c != '\n')
        sChildPath += c;
    close(afd[0]);
    int iStatus = -1;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);

    EXPECT_EQ(NameOf(printer.GetTemporaryFilePath()), OwnName(5));
    EXPECT_EQ(NameOf(sChildPath), std::to_string(pid) + "-5");
    EXPECT_EQ(ReadFile(printer.GetTemporaryFilePath()), "parent's job");
    EXPECT_EQ(FilesIn(SpoolFolder()), std::vector<std::string>{OwnName(5)});
}

// The counts in the names are two higher than the files written, for the entries . and .. of the
// folder: 82 files make 84 entries and are still accepted, 83 make 85 and are refused.
TEST_F(Spooler, TheQueueIsFullFrom85EntriesOn)
{
    struct SCase
    {
        char const* m_pszName;
        std::size_t m_uiQueue; // into Queues()
        int m_iJobs;           // files in the queue's folder; -1: no folder
        bool m_fFull;
    };
    SCase const aCases[] = {
        {"printer, no queue folder", 0, -1, false}, {"printer, 84 entries", 0, 82, false},
        {"printer, 85 entries", 0, 83, true},       {"serial, 84 entries", 1, 82, false},
        {"serial, 85 entries", 1, 83, true},        {"serial, 90 entries", 1, 88, true},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SQueue const& queue = Queues()[c.m_uiQueue];
        fs::remove(m_sLog);
        fs::remove_all(Under("/var"));
        // With -1 the folder is left out altogether, which must count as room in the queue and not
        // as an error.
        if (c.m_iJobs >= 0)
        {
            std::string const sQueue = Under(queue.m_pszQueueDirectory);
            fs::create_directories(sQueue);
            for (int i = 0; i < c.m_iJobs; ++i)
                WriteFile(sQueue + "/dfA" + std::to_string(i), "job");
        }
        std::string sPath;
        {
            std::unique_ptr<CLPD> pSpooler = queue.m_fMake(m_settings);
            EXPECT_EQ(pSpooler->QueueFull(), c.m_fFull);
            sPath = pSpooler->GetTemporaryFilePath();
            pSpooler->OutputStream() << "report";
            ESpoolResult const eResult = pSpooler->Spool();
            EXPECT_EQ(eResult, c.m_fFull ? ESpoolResult::eQueueFull : ESpoolResult::eSpooled);
            // A full queue has to be noticed before lpr is started, so the log stays empty.
            EXPECT_EQ(Calls().size(), c.m_fFull ? 0u : 1u);
            // A job the full queue did not take waits, closed, until the object goes.
            EXPECT_EQ(ReadFile(sPath), "report");
        }
        // Whether the file outlives the object shows who owned it: an accepted job stays for the
        // spooler, a refused one is deleted.
        EXPECT_EQ(fs::exists(sPath), !c.m_fFull);
        fs::remove(sPath);
    }
}

// Covers a program that runs and reports failure and one that cannot be started. Both give eFailed
// with their own reason in the error text, not the answer for a full queue.
TEST_F(Spooler, AFailedJobIsToldApartFromAFullQueue)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sLpr;
        char const* m_pszExit;
        char const* m_pszReason;
    };
    std::vector<SCase> const vCases = {
        {"lpr says no", m_sStandIn, "1", "exit status 1"},
        {"lpr missing", m_folder / "no-lpr", "0", "cannot be started"},
    };
    for (SCase const& c : vCases)
        for (SQueue const& queue : Queues())
        {
            SCOPED_TRACE(std::string(c.m_pszName) + ", " + queue.m_pszName);
            LoadSettings(c.m_sLpr);
            CScopedEnv env("VTR_RECORDING_EXIT", c.m_pszExit);
            std::string sPath;
            {
                std::unique_ptr<CLPD> pSpooler = queue.m_fMake(m_settings);
                sPath = pSpooler->GetTemporaryFilePath();
                pSpooler->OutputStream() << "report";
                ESpoolResult const eResult = pSpooler->Spool();
                EXPECT_EQ(eResult, ESpoolResult::eFailed);
                EXPECT_NE(pSpooler->GetLastError().find(c.m_pszReason), std::string::npos)
                    << pSpooler->GetLastError();
                EXPECT_EQ(pSpooler->GetErrorKind(), queue.m_iErrorKind);
                // The text for a failed job is the same for both queues; only the one for a full
                // queue differs.
                EXPECT_EQ(pSpooler->ErrorText(eResult), 4104);
                EXPECT_EQ(pSpooler->ErrorText(ESpoolResult::eQueueFull), queue.m_iQueueFullText);
            }
            // Not taken by lpr, so still this process's own file, and gone with the object.
            EXPECT_FALSE(fs::exists(sPath));
        }
}

// Goes the whole way from the result to the words shown: the spooler gives a code and NNamedValues
// turns it into text. No job is needed, as the codes depend only on the queue and the result.
TEST_F(Spooler, TheErrorTextsAreThePortsOwn)
{
    struct SCase
    {
        std::size_t m_uiQueue;
        ESpoolResult m_eResult;
        char const* m_pszLabel;
        char const* m_pszText;
    };
    SCase const aCases[] = {
        {0, ESpoolResult::eQueueFull, "PRT_ERR:", " Queue full\nPrint cancelled"},
        {0, ESpoolResult::eFailed, "PRT_ERR:", " Timeout,\nfailed to respond"},
        {1, ESpoolResult::eQueueFull, "TRN_ERR:", " Queue full\nTrans. cancelled"},
        {1, ESpoolResult::eFailed, "TRN_ERR:", " Timeout,\nfailed to respond"},
    };
    for (SCase const& c : aCases)
    {
        std::unique_ptr<CLPD> const pSpooler = Queues()[c.m_uiQueue].m_fMake(m_settings);
        // Compares the characters; a plain equality on these pointers would compare addresses.
        EXPECT_STREQ(
            NNamedValues::String(pSpooler->GetErrorKind(), NNamedValues::eEnglish).GetStringPtr(),
            c.m_pszLabel);
        EXPECT_STREQ(NNamedValues::String(pSpooler->ErrorText(c.m_eResult), NNamedValues::eEnglish)
                         .GetStringPtr(),
                     c.m_pszText);
    }
}

// A limit on file size stands in for a full disk. The job must then fail without lpr being called,
// since a cut-off report would otherwise be printed as if it were complete.
TEST_F(Spooler, AJobNotWrittenWholeIsAFailure)
{
    // The file system refuses the rest of the job, as a full one would.
    struct sigaction saOld
    {
    };
    struct sigaction saIgnore
    {
    };
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with an error that the spooler can report.
    saIgnore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &saIgnore, &saOld);
    rlimit rlOld{};
    getrlimit(RLIMIT_FSIZE, &rlOld);
    // Starts with the wrong answer, so the check cannot pass unless Spool has set it.
    ESpoolResult eResult = ESpoolResult::eSpooled;
    {
        CPrinter printer(m_settings);
        rlimit rl = rlOld;
        // Only the soft limit is lowered. A process without privileges could not raise the hard
        // one again afterwards.
        rl.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &rl);
        printer.OutputStream() << std::string(20000, 'x');
        // The stream may still hold part of the text, so the failure may come only when Spool
        // writes out the rest.
        eResult = printer.Spool();
        // Lifted before the checks, so that their own output is not cut short by the limit.
        setrlimit(RLIMIT_FSIZE, &rlOld);
    }
    sigaction(SIGXFSZ, &saOld, nullptr);
    EXPECT_EQ(eResult, ESpoolResult::eFailed);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(FilesIn(SpoolFolder()), std::vector<std::string>{});
}

// Cancel leaves the object ready for another job, while RemoveTemporaryFile leaves it without a
// file, so that later writing fails and Spool returns eFailed.
TEST_F(Spooler, CancelDiscardsAndRemoveTemporaryFileLeavesNothing)
{
    CPrinter printer(m_settings);
    std::string const sFirst = printer.GetTemporaryFilePath();
    printer.OutputStream() << "draft";
    printer.Cancel();
    EXPECT_FALSE(fs::exists(sFirst));
    EXPECT_EQ(ReadFile(printer.GetTemporaryFilePath()), "");
    EXPECT_TRUE(printer.OutputStream().good());

    printer.RemoveTemporaryFile();
    EXPECT_EQ(printer.GetTemporaryFilePath(), "");
    EXPECT_EQ(FilesIn(SpoolFolder()), std::vector<std::string>{});
    printer.OutputStream() << "dropped";
    EXPECT_TRUE(printer.OutputStream().fail());
    EXPECT_EQ(printer.Spool(), ESpoolResult::eFailed);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Spooler, DriversAreListedAndChosenUnderTheRoot)
{
    std::string const sFilters = Under("/var/opt/lib/print_filters");
    fs::create_directories(sFilters);
    WriteFile(sFilters + "/Orlan LQ", "filter");
    // A file name cannot contain a slash, so the slash of a driver's name is stored as a backslash
    // and turned back when the drivers are listed.
    WriteFile(sFilters + "/QX\\PageRay 4", "filter");
    std::string const sLink = Under("/var/opt/lib/print_filter");

    CPrinter printer(m_settings);
    EXPECT_EQ(Sorted(printer.GetDrivers()), Sorted({"Orlan LQ", "QX/PageRay 4"}));
    EXPECT_EQ(printer.GetCurrentDriver(), "");

    EXPECT_TRUE(printer.SetDriver("QX/PageRay 4"));
    // The link holds the full path with the stored spelling, while the callers see only the name
    // with the slash.
    EXPECT_EQ(fs::read_symlink(sLink).string(), sFilters + "/QX\\PageRay 4");
    EXPECT_EQ(printer.GetCurrentDriver(), "QX/PageRay 4");

    // The second choice has to replace an existing link, which the first did not.
    EXPECT_TRUE(printer.SetDriver("Orlan LQ"));
    EXPECT_EQ(fs::read_symlink(sLink).string(), sFilters + "/Orlan LQ");
    EXPECT_EQ(printer.GetCurrentDriver(), "Orlan LQ");
    // Nothing is left beside the link.
    EXPECT_EQ(FilesIn(Under("/var/opt/lib")), Sorted({"print_filter", "print_filters"}));
}

// The name is checked against the list and not just joined to the folder, so a path that leads out
// of it is refused and the current link stays.
TEST_F(Spooler, OnlyAListedDriverIsLinked)
{
    std::string const sFilters = Under("/var/opt/lib/print_filters");
    fs::create_directories(sFilters);
    WriteFile(sFilters + "/Orlan LQ", "filter");
    WriteFile(sFilters + "/QX\\PageRay 4", "filter");
    std::string const sLink = Under("/var/opt/lib/print_filter");
    CPrinter printer(m_settings);
    ASSERT_TRUE(printer.SetDriver("Orlan LQ"));
    // The backslash spelling is refused although a file has that name, because only the listed
    // form counts. The last entry differs from a driver just by a blank at its end.
    for (char const* pszName : {"", "QX\\PageRay 4", "Missing", "../../../etc/passwd",
                                "Orlan LQ/..", ".", "..", "/Orlan LQ", "Orlan LQ "})
    {
        EXPECT_FALSE(printer.SetDriver(pszName)) << pszName;
        EXPECT_EQ(fs::read_symlink(sLink).string(), sFilters + "/Orlan LQ") << pszName;
    }
}

// The current driver comes from the text of the link and not from the file behind it, so a
// dangling link still gives a name. No link or a plain file gives an empty one.
TEST_F(Spooler, TheCurrentDriverIsReadFromTheLinkWhole)
{
    std::string const sFilters = Under("/var/opt/lib/print_filters");
    std::string const sLink = Under("/var/opt/lib/print_filter");
    // With 301 characters the name is longer than a usual file name may be. A link can still hold
    // it as text, and a fixed short buffer would cut it off.
    std::string const sLong = std::string(150, 'L') + "\\" + std::string(150, 'R');
    struct SCase
    {
        char const* m_pszName;
        std::function<void()> m_fPrepare;
        std::string m_sCurrent;
    };
    std::vector<SCase> const vCases = {
        {"no link", [] {}, ""},
        {"a plain file", [&] { WriteFile(sLink, "x"); }, ""},
        {"a target without a slash", [&] { fs::create_symlink("Plain", sLink); }, "Plain"},
        {"a dangling target", [&] { fs::create_symlink(sFilters + "/Gone\\Away", sLink); },
         "Gone/Away"},
        {"a target of 300 characters and more",
         [&] { fs::create_symlink(sFilters + "/" + sLong, sLink); },
         std::string(150, 'L') + "/" + std::string(150, 'R')},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Clears the link of the case before as well, since creating one over it would fail.
        fs::remove_all(Under("/var"));
        fs::create_directories(sFilters);
        c.m_fPrepare();
        CPrinter const printer(m_settings);
        EXPECT_EQ(printer.GetCurrentDriver(), c.m_sCurrent);
    }
    fs::remove_all(Under("/var"));
    // With the filter folder gone too, the list is empty and nothing is thrown.
    EXPECT_EQ(CPrinter(m_settings).GetDrivers(), std::vector<std::string>{});
}

// Only the kind of the entry counts. A link to nowhere is enough for the printer to be there, so
// the check must not follow links, and an empty plain file can stand for the device.
TEST_F(Spooler, ThePrinterIsThereWhenItsDeviceIsNoFolder)
{
    std::string const sDevice = m_folder / "dev/usb/lp0";
    struct SCase
    {
        char const* m_pszName;
        std::function<void()> m_fPrepare;
        bool m_fPresent;
    };
    std::vector<SCase> const vCases = {
        {"missing", [] {}, false},
        {"a folder", [&] { fs::create_directory(sDevice); }, false},
        {"a device file", [&] { WriteFile(sDevice, ""); }, true},
        {"a link, not followed", [&] { fs::create_symlink(m_folder / "nowhere", sDevice); }, true},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        fs::remove_all(sDevice);
        c.m_fPrepare();
        EXPECT_EQ(static_cast<bool>(CPrinter(m_settings)), c.m_fPresent);
    }
}

// Direct printing goes past the queue, so lpr is never called. It must open the device only if it
// exists, or a report would end up in a new plain file.
TEST_F(Spooler, RawPrintWritesStraightToTheDevice)
{
    std::string const sDevice = m_folder / "dev/usb/lp0";
    EXPECT_FALSE(CPrinter::RawPrint("text", m_settings));
    EXPECT_FALSE(fs::exists(sDevice)) << "a missing device was made";

    // The old content is longer than the 13 bytes written next, so a device file that was not cut
    // to length would show a remainder.
    WriteFile(sDevice, "what was there before, longer");
    EXPECT_TRUE(CPrinter::RawPrint("\x1b@Test page\n\f", m_settings));
    EXPECT_EQ(ReadFile(sDevice), "\x1b@Test page\n\f");
    // A null text counts as success and leaves the content alone, so the file must not be emptied
    // before the text is checked.
    EXPECT_TRUE(CPrinter::RawPrint(nullptr, m_settings));
    EXPECT_EQ(ReadFile(sDevice), "\x1b@Test page\n\f");
    EXPECT_TRUE(Calls().empty());
}

// The object is made before the port exists and is then asked again and again: the answer comes
// from a new attempt to open the port, not from a stored result.
TEST_F(Spooler, TheSerialPortIsThereWhenItOpensAndIsNotKeptOpen)
{
    std::string const sPort = m_folder / "dev/ttyAM0";
    CSerialTransmit const serial(m_settings);
    EXPECT_FALSE(serial);
    WriteFile(sPort, "");
    // Counted after the object and the port file are there, so that only the checks in the loop
    // can change the number.
    int const nBefore = OpenDescriptorCount();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(serial);
    EXPECT_EQ(OpenDescriptorCount(), nBefore);
    chmod(sPort.c_str(), 0);
    // The superuser can open the file whatever its mode, so this refusal can be seen only by other
    // users.
    if (geteuid() != 0)
    {
        EXPECT_FALSE(serial);
    }
}
} // namespace
