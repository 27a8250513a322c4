#include "debug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
struct SRecordingHandler : CDebugHandler
{
    void AssertFailed(int iCode, char const* pszSource, int iLine) override
    {
        ++m_iCalls;
        m_iCode = iCode;
        m_sSource = pszSource;
        m_iLine = iLine;
    }
    int m_iCalls = 0;
    int m_iCode = 0;
    std::string m_sSource;
    int m_iLine = 0;
};
} // namespace

TEST(Assertion, ReplacedHandlerGetsTheReportAndTheCallerGoesOn)
{
    SRecordingHandler handler;
    CDebugHandler::SetHandler(&handler);
    VtrAssertFailed(10, "comtrns", 664);
    VtrAssertFailed(10, "numintrp", 143);
    CDebugHandler::SetHandler(nullptr);
    EXPECT_EQ(handler.m_iCalls, 2);
    EXPECT_EQ(handler.m_iCode, 10);
    EXPECT_EQ(handler.m_sSource, "numintrp");
    EXPECT_EQ(handler.m_iLine, 143);
}

TEST(Assertion, FirstReportCreatesTheConsoleHandlerOnce)
{
    CDebugHandler::SetHandler(nullptr);
    CDebugHandler* p = CDebugHandler::Get();
    EXPECT_NE(dynamic_cast<CDebugHandlerCon*>(p), nullptr);
    EXPECT_EQ(CDebugHandler::Get(), p);
    EXPECT_EQ(CDebugHandler::CreateHandler(), p);
}

TEST(AssertionDeathTest, ConsoleHandlerEndsTheProgramWithStatus255)
{
    CDebugHandler::SetHandler(nullptr);
    EXPECT_EXIT({ VtrAssertFailed(10, "io_serial", 51); }, testing::ExitedWithCode(255), "");
}

TEST(AssertionDeathTest, ConsoleHandlerPrintsOneLineWithoutFileOrLine)
{
    CDebugHandler::SetHandler(nullptr);
    // The line goes to standard output; the death test reads standard error, so the child
    // redirects one into the other.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            VtrAssertFailed(10, "io_serial", 68);
        },
        testing::ExitedWithCode(255), "^Internal Error: Program exiting.\n$");
}
