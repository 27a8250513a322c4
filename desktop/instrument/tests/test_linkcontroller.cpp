// The desktop's link against the real controller: the module simulator and vtr_app run as
// programs in a run folder of their own (tools/runfolder, free loopback ports, the
// instrument's identity, the recording stand-ins for its system commands and an installed
// program file), and the desktop's TCP layer, data link and start-up channel find the
// instrument, bring the link up, read its query reply and session id, and find it again
// after it was stopped and started. Every process goes with the test.
#include "controllerrun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>

#include "linkcontroller_ref.inc"

namespace
{
using namespace NControllerRun;

class LinkWithController : public CControllerRun
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CControllerRun::SetUp());
        WriteBytes(Run("root/opt/bin/vtr_app.bin"), NLinkControllerRef::kProgram.data(),
                   NLinkControllerRef::kProgram.size());
        ASSERT_NO_FATAL_FAILURE(StartSimulator(1));
    }

    // The link up, and the query reply carrying the installed program file's CRC.
    void LinkUp(SDesktop& desktop, int iReady, int iConnections)
    {
        ASSERT_NO_FATAL_FAILURE(CControllerRun::LinkUp(desktop, iReady, iConnections));
        EXPECT_EQ(desktop.m_Startup.m_oCRC, NLinkControllerRef::kProgramCRC);
    }
};
} // namespace

// The link's own start (the wait, then the reset request and a fresh connection 3 s later)
// brings it up on the second connection; every later connection brings it up once.
TEST_F(LinkWithController, FindsTheInstrumentAndFindsItAgainAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartController());
    std::uint32_t ulFirstId = 0;
    {
        std::unique_ptr<SDesktop> const pFirst = Open();
        ASSERT_NO_FATAL_FAILURE(LinkUp(*pFirst, 1, 2));
        ulFirstId = pFirst->m_Startup.GetOwnSessionId();
        EXPECT_EQ(pFirst->m_Startup.m_oSessionId, ulFirstId);
        EXPECT_TRUE(pFirst->m_vFailures.empty());
    }
    // The next connection's own id differs from the first one's; the controller keeps the
    // first.
    ASSERT_TRUE(WaitFor([&] { return std::uint32_t(std::time(nullptr)) != ulFirstId; }, 3s));
    std::unique_ptr<SDesktop> const pSecond = Open();
    ASSERT_NO_FATAL_FAILURE(LinkUp(*pSecond, 1, 2));
    EXPECT_NE(pSecond->m_Startup.GetOwnSessionId(), ulFirstId);
    EXPECT_EQ(pSecond->m_Startup.m_oSessionId, ulFirstId);

    // Stopped and started again, the controller is missed and looked for again; found before
    // the data link gives up, the link comes up once more. (The desktop side hears of the
    // loss only once the controller listens again: a datagram sent while it is down is lost,
    // and a connection made before its next datagram would wait unnamed in the backlog.)
    std::optional<int> const iStatus = m_controller.Stop();
    ASSERT_TRUE(iStatus && WIFEXITED(*iStatus)) << Logs();
    ASSERT_NO_FATAL_FAILURE(StartController());
    ASSERT_TRUE(PumpUntil([&] { return pSecond->m_Link.m_iDisconnected == 2; }, 10s));
    EXPECT_EQ(pSecond->m_iClosed, 2);
    EXPECT_EQ(pSecond->m_Physical.GetState(), int(CCommPhysicalTCP::eDiscoverySent));
    ASSERT_NO_FATAL_FAILURE(LinkUp(*pSecond, 2, 3));
    EXPECT_EQ(pSecond->m_Startup.m_oSessionId, pSecond->m_Startup.GetOwnSessionId())
        << "a controller started afresh keeps the id of its first desktop";
    EXPECT_TRUE(pSecond->m_vFailures.empty());
}
