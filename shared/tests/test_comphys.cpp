#include "comphys.h"

#include <gtest/gtest.h>

namespace
{
struct SPhys : CCommPhysical
{
    void Send(char const*, int, char const*, int, char const*, int) override {}
    void ResetSend() override {}
};

struct SHandler : CCommPhysicalEvH
{
    using CCommPhysicalEvH::CCommPhysicalEvH;
    void DataSent() override { ++m_iSent; }
    void DataAvailable() override { ++m_iAvailable; }
    void Connected() override {}
    void Disconnected() override {}
    int m_iSent = 0;
    int m_iAvailable = 0;
};

void Fill(CCommPhysical& phys, char c, int n)
{
    char* p = phys.GetRecieveBuff();
    ASSERT_NE(p, nullptr);
    p[0] = c;
    phys.NotifyDataAvailable(n);
}
} // namespace

TEST(PhysicalLayer, DefaultsOfTheBase)
{
    SPhys phys;
    EXPECT_FALSE(phys.IsFast());
    EXPECT_FALSE(phys.IsReliable());
    EXPECT_FALSE(phys.IsLocal());
    EXPECT_TRUE(phys.IsConnected());
    phys.SetFatalComError(7);
    EXPECT_FALSE(phys.IsFatalComError()); // only a medium that overrides it reports
    char sz[4] = "xyz";
    phys.FillDebugStatus(sz);
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(phys.GetInstAddr(), "");
}

TEST(PhysicalLayer, EightBuffersRingInOrderOfArrival)
{
    SPhys phys;
    for (int i = 0; i < 8; ++i)
        Fill(phys, static_cast<char>('a' + i), 10 + i);
    EXPECT_EQ(phys.GetRecieveBuff(), nullptr);
    EXPECT_EQ(phys.GetWriteIndex(), 0u); // wrapped from 7

    EXPECT_EQ(phys.GetPacketBuff()[0], 'a');
    EXPECT_EQ(phys.GetPacketSize(), 10);
    char const* pOldest = phys.GetPacketBuff();
    phys.FreePacket();
    // The buffer just freed is the one handed out next.
    EXPECT_EQ(phys.GetRecieveBuff(), pOldest);
    EXPECT_EQ(phys.GetBufferState(0), CCommPhysical::eFilling);

    for (int i = 1; i < 8; ++i)
    {
        EXPECT_EQ(phys.GetPacketBuff()[0], 'a' + i);
        phys.FreePacket();
    }
    EXPECT_EQ(phys.GetReadIndex(), 0u); // wrapped from 7
}

TEST(PhysicalLayer, NotificationsReachOnlyARegisteredHandler)
{
    SPhys phys;
    Fill(phys, 'x', 4); // no handler: only the buffers change
    phys.NotifyDataSent();
    EXPECT_EQ(phys.GetBufferState(0), CCommPhysical::eHolding);

    SHandler handler(&phys);
    handler.Register();
    Fill(phys, 'y', 5);
    phys.NotifyDataSent();
    EXPECT_EQ(handler.m_iAvailable, 1);
    EXPECT_EQ(handler.m_iSent, 1);
}

TEST(PhysicalLayer, HandlerThatNeverRegisteredLeavesTheRegistrationAlone)
{
    SPhys phys;
    SHandler registered(&phys);
    registered.Register();
    {
        SHandler other(&phys);
    }
    EXPECT_EQ(phys.GetHandler(), &registered);
    {
        SHandler later(&phys);
        later.Register();
    }
    EXPECT_EQ(phys.GetHandler(), nullptr);
}
