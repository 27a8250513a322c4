// A whole controller started from a settings file, watched from outside through the System
// V listings and its shared blocks: what start-up builds, that the child processes come up
// in order, and that the end of any of them stops all and leaves nothing behind.
#include "controllerinstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace NControllerTest;
using namespace std::chrono_literals;

namespace
{
// Standard error of the processes forked while the object lives goes into a file.
class CStandardErrorTo
{
public:
    // Descriptor 2 is duplicated first, because dup2 overwrites it and the destructor needs the
    // old target back.
    explicit CStandardErrorTo(std::string const& sFile) : m_iSaved(::dup(2))
    {
        // The close-on-exec flag stays with this descriptor: dup2 does not copy it, so descriptor
        // 2 remains open in a child that calls exec.
        int const fd = ::open(sFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Flushed before the switch, so that text still buffered goes to the old target and not
        // into the file.
        std::fflush(stderr);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Restores this process alone. Children forked in the meantime hold their own copy of
    // descriptor 2 and go on writing to the file.
    ~CStandardErrorTo()
    {
        std::fflush(stderr);
        ::dup2(m_iSaved, 2);
        ::close(m_iSaved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    CStandardErrorTo(CStandardErrorTo const&) = delete;
    CStandardErrorTo& operator=(CStandardErrorTo const&) = delete;

private:
    int m_iSaved;
};

// Reads a port from a "key = number" line. The leading newline ties the match to the start of a
// line, so a key on the very first line is not found. A missing key gives 0.
std::uint16_t SettingPort(std::string const& sText, std::string const& sKey)
{
    std::size_t const n = sText.find("\n" + sKey + " = ");
    // The 4 covers the newline and " = ". For "net.tcp_port", 12 characters long, the number
    // starts at n + 16, and stoul stops at the end of its digits.
    return n == std::string::npos
               ? 0
               : static_cast<std::uint16_t>(std::stoul(sText.substr(n + sKey.size() + 4)));
}
} // namespace

TEST(ControllerMain, BuildsTheBlocksAndStartsEveryProcess)
{
    CControllerInstance instance;
    ASSERT_TRUE(instance.WaitUntilRunning());

    std::map<std::string, pid_t> const children = ChildrenOf(instance.Pid());
    for (std::string const& sName : g_vsChildNames)
        EXPECT_TRUE(children.contains(sName)) << sName;

    SSharedSetup const& setup = *instance.m_pSetup;
    EXPECT_EQ(setup.m_eLanguage, 900);
    EXPECT_EQ(setup.m_eBaudRate, 608);
    EXPECT_STREQ(setup.m_NetworkInterface.GetIPAddress(), "192.168.77.101");

    // A set, so the order of the blocks does not matter, while a serial number filled in twice
    // would leave fewer than six entries and fail the comparison.
    std::set<std::string> ssSerials;
    for (SAMStatus const* p : instance.m_vpStatus)
    {
        EXPECT_EQ(p->m_ePresence, SAMStatus::ePresent);
        EXPECT_EQ(semctl(p->m_Semaphore.GetId(), 0, GETVAL), 1) << "released after the fill";
        ssSerials.insert(p->m_szSerialNumber);
        EXPECT_EQ(p->m_iChamberVolume, 10);
        EXPECT_EQ(p->m_ulModuleStatus, static_cast<std::uint32_t>('I'));
        EXPECT_EQ(p->m_lRawPressure, 1000);
        EXPECT_EQ(p->m_sCalibration.m_lPressureOffset, 100);
        EXPECT_EQ(p->m_sCalibration.m_afExpansionVolume[2], 4.0f);
    }
    EXPECT_EQ(ssSerials, (std::set<std::string>{"S000", "S001", "S002", "S003", "S004", "S005"}));
    // The console process numbers each claimed top line once the chain is up (the lines
    // below are the control processes' own).
    auto const fnNumbered = [&]
    {
        // The first five characters carry the number. Two blocks showing "Unit2" would collapse
        // into one entry, so equality needs all six numbers to be present.
        std::set<std::string> ss;
        for (STaskUIShared const* p : instance.m_vpShared)
            ss.insert(std::string(p->m_sScreenData.m_aszTopLine).substr(0, 5));
        return ss == std::set<std::string>{"Unit1", "Unit2", "Unit3", "Unit4", "Unit5", "Unit6"};
    };
    // Polled, because another process writes these lines at its own pace.
    EXPECT_TRUE(WaitFor(fnNumbered));
    for (STaskUIShared const* p : instance.m_vpShared)
    {
        EXPECT_EQ(semctl(p->m_TaskSemaphore.GetId(), 0, GETVAL), 1);
        // The control process's start record: controller start, from the controller.
        EXPECT_EQ(p->m_ControllerLog.GetNumLogs(), 1);
        // The cast drops the const of the pointer used for viewing the block; the record is just
        // read here.
        CScrLogRecord const record(const_cast<char*>(p->m_achControllerLog));
        EXPECT_EQ(record.GetLength(), 16);
        EXPECT_EQ(record.GetCode(), 0);
        EXPECT_EQ(record.GetSource(), 6);
        EXPECT_EQ(p->m_asAnalysis[0].m_eOperation, NOperation::eNone);
    }

    // A second "modules are up" changes nothing.
    ::kill(instance.Pid(), SIGUSR1);
    // There is no event to wait for when nothing should happen, so a fixed pause gives the signal
    // time to take effect.
    std::this_thread::sleep_for(100ms);
    // Names and process ids are both compared, so a child that had been restarted under the same
    // name would show up too.
    EXPECT_EQ(ChildrenOf(instance.Pid()), children);
    // One setup block, six status blocks and six display blocks make 13.
    EXPECT_EQ(instance.Segments().size(), 13u);
}

// However a child ends, main stops the others and removes everything.
TEST(ControllerMain, EndOfAnyChildEndsTheControllerAndLeavesNothing)
{
    for (char const* pszVictim : {"vtr_control3", "vtr_chain", "vtr_console"})
    {
        CControllerInstance instance;
        ASSERT_TRUE(instance.WaitUntilRunning()) << pszVictim;
        // A System V segment marked for removal lives on until its last detach, so the test must
        // let go before it checks that nothing is left.
        instance.Detach();
        // Taken while the children still run, since the final check needs their ids after main has
        // gone.
        std::map<std::string, pid_t> const children = ChildrenOf(instance.Pid());
        // SIGKILL cannot be caught, so the victim has no chance to tidy up or report; main has to
        // notice the death itself.
        ASSERT_EQ(::kill(children.at(pszVictim), SIGKILL), 0);
        int const iStatus = instance.WaitForEnd();
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << pszVictim;
        instance.ExpectNothingLeft(children);
    }
}

// An operator's Ctrl-C or a service manager's stop tears down as the end of a child does.
TEST(ControllerMain, StopRequestToMainTearsDownToo)
{
    for (int iSignal : {SIGTERM, SIGINT})
    {
        CControllerInstance instance;
        ASSERT_TRUE(instance.WaitUntilRunning());
        instance.Detach();
        std::map<std::string, pid_t> const children = ChildrenOf(instance.Pid());
        ::kill(instance.Pid(), iSignal);
        int const iStatus = instance.WaitForEnd();
        // WIFEXITED is false for a process killed by a signal, so this also proves that main
        // handled the request and left by a normal exit.
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iSignal;
        instance.ExpectNothingLeft(children);
    }
}

TEST(ControllerMain, SlotsWithoutAModuleAreMarkedAbsentAndReleased)
{
    CControllerInstance instance(3);
    ASSERT_TRUE(instance.WaitUntilRunning());
    int iPresent = 0;
    for (SAMStatus const* p : instance.m_vpStatus)
    {
        // Waits for either verdict, present or absent, before counting.
        ASSERT_TRUE(WaitFor([p] { return p->m_ePresence != SAMStatus::ePresenceUnknown; }));
        iPresent += p->m_ePresence == SAMStatus::ePresent;
        // Holds for the empty slots as well: a semaphore left at 0 would block whoever next waits
        // on it.
        EXPECT_EQ(semctl(p->m_Semaphore.GetId(), 0, GETVAL), 1);
    }
    EXPECT_EQ(iPresent, 3);
}

// No module at all: the chain process says so on the first display, and no control
// process is started.
TEST(ControllerMain, NoModuleStopsTheStartUpWithItsMessage)
{
    CControllerInstance instance(0);
    ASSERT_TRUE(instance.Attach());
    EXPECT_TRUE(WaitFor(
        [&]
        {
            STaskUIShared const* pFirst = instance.ChainDisplay();
            // The display may not be there yet, and a null pointer just means another poll. The
            // text is compared over its full 20 characters, 13 of message and 7 of padding.
            return pFirst &&
                   std::string(pFirst->m_sScreenData.m_aachLines[0], 20) == "No A.C. Found       ";
        }));
    std::map<std::string, pid_t> const children = ChildrenOf(instance.Pid());
    EXPECT_EQ(children.size(), 2u);
    EXPECT_TRUE(children.contains("vtr_console"));
    EXPECT_TRUE(children.contains("vtr_chain"));
    instance.Detach();
    ::kill(instance.Pid(), SIGTERM);
    int const iStatus = instance.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    instance.ExpectNothingLeft(children);
}

TEST(ControllerMain, RefusesABadSettingsFile)
{
    NPcTest::CTempFolder folder;
    NPcTest::WriteFile(folder / "bad.settings", "no such key = 1\n");
    std::string const sPath = folder / "bad.settings";
    // Copied because argv takes writable characters, with the terminating zero added by hand.
    std::vector<char> vPath(sPath.begin(), sPath.end());
    vPath.push_back('\0');
    char szProgram[] = "vtr_app";
    char szOption[] = "--settings";
    char* apsz[] = {szProgram, szOption, vPath.data(), nullptr};
    EXPECT_EQ(ControllerMain(3, apsz), 2);
    char szStray[] = "--verbose";
    char* apszStray[] = {szProgram, szStray, nullptr};
    EXPECT_EQ(ControllerMain(2, apszStray), 2);
}

// A PC run whose link port someone else holds says so and ends instead of running deaf.
TEST(ControllerMain, LinkPortInUseEndsThePcStartUp)
{
    // A bind fails when another socket holds an overlapping address on the same port; INADDR_ANY
    // overlaps every local address.
    struct SCase
    {
        char const* m_pszKey;
        int m_iType;
        std::uint32_t m_ulHeldOn;
    } const aCases[] = {
        {"net.tcp_port", SOCK_STREAM, INADDR_LOOPBACK},
        {"net.udp_port", SOCK_DGRAM, INADDR_ANY},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszKey);
        // Declared before the controller instance, so it is destroyed after it and the port stays
        // taken throughout.
        NLinkPeer::CSocket held;
        std::uint16_t uiPort = 0;
        std::string sLog;
        // Left empty at first, since the log's path is known once the callback receives the
        // folder.
        std::optional<CStandardErrorTo> standardError;
        std::optional<CControllerInstance> instance;
        instance.emplace(
            6, nullptr,
            [&](std::string const& sFolder)
            {
                uiPort = SettingPort(NPcTest::ReadText(sFolder + "/pc.settings"), c.m_pszKey);
                held = NLinkPeer::CSocket(::socket(AF_INET, c.m_iType, 0));
                sockaddr_in addr{};
                addr.sin_family = AF_INET;
                addr.sin_addr.s_addr = htonl(c.m_ulHeldOn);
                addr.sin_port = htons(uiPort);
                if (::bind(held.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
                    (c.m_iType == SOCK_STREAM && ::listen(held.Get(), 1) != 0))
                    ADD_FAILURE() << "cannot hold port " << uiPort;
                sLog = sFolder + "/controller.log";
                // From here on, standard error goes to the log, and a controller forked afterwards
                // inherits it.
                standardError.emplace(sLog);
            });
        // Gives the test its own standard error back; the controller keeps writing to the log.
        standardError.reset();
        ASSERT_GT(instance->Pid(), 0);
        // The log is read after the process has ended, so its text is complete.
        int const iStatus = instance->WaitForEnd();
        std::string const sText = NPcTest::ReadText(sLog);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) != 0) << iStatus << sText;
        EXPECT_NE(sText.find("port " + std::to_string(uiPort) + ": bind failed: "),
                  std::string::npos)
            << sText;
        EXPECT_NE(sText.find("start-up failed"), std::string::npos) << sText;
        EXPECT_TRUE(instance->Segments().empty());
    }
}
