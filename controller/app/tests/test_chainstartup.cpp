// The controller's start-up on the module simulator: the chain process walks the chain,
// reprograms a module with old firmware, and reacts to the faults a module can show. The
// simulator's log holds every byte the controller sent.
#include "controllerinstance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

using namespace NControllerTest;

namespace
{
std::string Line(STaskUIShared const* p, int i)
{
    return std::string(p->m_sScreenData.m_aachLines[i], 20);
}
} // namespace

TEST(ChainStartUp, ReprogramsAModuleWithOldFirmwareAndBringsTheChainUp)
{
    std::vector<std::string> const vsArgs = {"--modules", "3", "--module",
                                             "1:serial=0815,version=1.0"};
    CControllerInstance instance(0, &vsArgs);
    ASSERT_TRUE(instance.WaitUntilRunning());
    int iPresent = 0;
    for (SAMStatus const* p : instance.m_vpStatus)
    {
        ASSERT_TRUE(WaitFor([p] { return p->m_ePresence != SAMStatus::ePresenceUnknown; }));
        iPresent += p->m_ePresence == SAMStatus::ePresent;
    }
    EXPECT_EQ(iPresent, 3);
    EXPECT_EQ(instance.Simulator("get 1 downloads"), "ok 1");
    EXPECT_EQ(instance.Simulator("get 1 firmware"), "ok 4170,1.1");
    EXPECT_EQ(instance.Simulator("get 0 downloads"), "ok 0");

    // Module 1 was found at its old version, woken in its boot loader, erased and loaded.
    std::string const sLog = instance.ChainLog();
    for (char const* psz : {"1QRY;", "0RST;", "0DWN;", "RWFB15", "RRFD", "CP0000", "CP7B80",
                            "M8000", "0EXE;", "1GSN;", "2GCD;"})
        EXPECT_NE(sLog.find(psz), std::string::npos) << psz;
}

TEST(ChainStartUp, ASilentModuleEndsTheChainThere)
{
    std::vector<std::string> const vsArgs = {"--modules", "3", "--fault", "2:silent"};
    CControllerInstance instance(0, &vsArgs);
    ASSERT_TRUE(instance.WaitUntilRunning());
    int iPresent = 0;
    for (SAMStatus const* p : instance.m_vpStatus)
    {
        ASSERT_TRUE(WaitFor([p] { return p->m_ePresence != SAMStatus::ePresenceUnknown; }));
        iPresent += p->m_ePresence == SAMStatus::ePresent;
    }
    EXPECT_EQ(iPresent, 2);
}

// Faults that stop the start-up: the first display says what to do, and no control
// process is started.
TEST(ChainStartUp, AForeignModelOrAFailedUpdateStopsTheStartUp)
{
    struct SCase
    {
        std::vector<std::string> vsArgs;
        int iLine;
        char const* pszText;
    };
    std::vector<SCase> const vCases = {
        {{"--modules", "2", "--fault", "1:foreign"}, 0, "software.           "},
        {{"--modules", "2", "--module", "1:version=1.0", "--fault", "1:erase"},
         0,
         "failed: Press[CLEAR]"},
        {{"--modules", "2", "--module", "1:version=1.0", "--fault", "1:record"},
         0,
         "failed: Press[CLEAR]"},
    };
    for (SCase const& c : vCases)
    {
        CControllerInstance instance(0, &c.vsArgs);
        ASSERT_TRUE(instance.Attach()) << c.vsArgs.back();
        STaskUIShared const* pFirst = nullptr;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                pFirst = instance.ChainDisplay();
                return pFirst && Line(pFirst, c.iLine) == c.pszText;
            }))
            << c.vsArgs.back() << ": " << (pFirst ? Line(pFirst, c.iLine) : "no display")
            << "\nchain:\n"
            << instance.ChainLog();
        std::map<std::string, pid_t> const children = ChildrenOf(instance.Pid());
        EXPECT_EQ(children.size(), 2u) << c.vsArgs.back();
        instance.Detach();
        ::kill(instance.Pid(), SIGTERM);
        EXPECT_EQ(instance.WaitForEnd(), 0) << c.vsArgs.back();
        instance.ExpectNothingLeft(children);
    }
}

// A factory reset leaves the marker, which the modules' control processes look at when they
// start (one of them deletes it and queues the message).
TEST(ChainStartUp, TheResetMarkerIsTakenAtStart)
{
    std::vector<std::string> const vsArgs = {"--modules", "3"};
    std::string sMarker;
    CControllerInstance instance(0, &vsArgs,
                                 [&](std::string const& sFolder)
                                 {
                                     std::filesystem::create_directories(sFolder +
                                                                         "/root/var/opt/lib");
                                     sMarker = sFolder + "/root/var/opt/lib/vtr_reset";
                                     NPcTest::WriteFile(sMarker, "");
                                 });
    ASSERT_TRUE(instance.WaitUntilRunning());
    EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(sMarker); }));
}
