// The graph drawing defaults and their file: built-in values without a file (read once),
// a foreign file ignored, the 24 bytes written, read back, a write that fails, and a write
// killed at each of its steps (crashtest.h).
#include "crashtest.h"
#include "curvedefaults.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

class CCurveDefaultsTest : public testing::Test
{
protected:
    CCurveDefaultsTest()
    {
        SetCurveDefaultsPath(m_dir / "curve.dta");
        ResetCurveDefaults();
    }
    ~CCurveDefaultsTest() override
    {
        SetCurveDefaultsPath({});
        ResetCurveDefaults();
    }
    void WriteFile(std::string const& bytes) const
    {
        std::ofstream(m_dir / "curve.dta", std::ios::binary) << bytes;
    }
    std::string ReadFile() const
    {
        std::ifstream is(m_dir / "curve.dta", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(is), {});
    }

    CTempDir m_temp;
    fs::path const m_dir = m_temp.Path();
};

std::string const s_header("\x56\x34\x00\x00\x08\x00\x00\x00\0\0\0\0\0\0\0\0", 16);

TEST_F(CCurveDefaultsTest, WithoutAFileTheBuiltInValuesAndNoSecondTry)
{
    SCurveDefaults d;
    GetCurveDefaults(d);
    EXPECT_EQ(d, (SCurveDefaults{2, 0, 1}));
    WriteFile(s_header + std::string("\x05\x00\xFF\xFF\xFF\xFF\x03\x00", 8));
    GetCurveDefaults(d);
    EXPECT_EQ(d, (SCurveDefaults{2, 0, 1})) << "read once per run";
    EXPECT_TRUE(ReadCurveDefaults());
    GetCurveDefaults(d);
    EXPECT_EQ(d, (SCurveDefaults{5, -1, 3}));
}

TEST_F(CCurveDefaultsTest, ForeignOrShortFilesLeaveTheValues)
{
    std::string bad = s_header;
    bad[4] = 12; // record length 12
    for (std::string const& bytes :
         {bad + std::string(8, '\x05'), s_header + std::string("\x05\x00\x01", 3),
          std::string("\x57\x34", 2) + s_header.substr(2) + std::string(8, '\x01')})
    {
        WriteFile(bytes);
        EXPECT_FALSE(ReadCurveDefaults());
        SCurveDefaults d;
        GetCurveDefaults(d);
        EXPECT_EQ(d, (SCurveDefaults{2, 0, 1}));
    }
}

TEST_F(CCurveDefaultsTest, WritesTheTwentyFourBytesAndReadsThemBack)
{
    CurveDefaults() = SCurveDefaults{4, 5, 9};
    ASSERT_TRUE(WriteCurveDefaults());
    EXPECT_EQ(ReadFile(), s_header + std::string("\x04\x00\x05\x00\x00\x00\x09\x00", 8));
    CurveDefaults() = SCurveDefaults{};
    EXPECT_TRUE(ReadCurveDefaults());
    EXPECT_EQ(CurveDefaults(), (SCurveDefaults{4, 5, 9}));
    CurveDefaults().nFillStyle = -1;
    ASSERT_TRUE(WriteCurveDefaults());
    EXPECT_EQ(ReadFile().substr(18, 4), std::string(4, '\xFF'));
}

TEST_F(CCurveDefaultsTest, AFailedWriteKeepsTheValuesInMemoryAndTheFileAsItWas)
{
    CurveDefaults() = SCurveDefaults{3, 1, 2};
    SetCurveDefaultsPath(m_dir / "missing" / "curve.dta");
    EXPECT_FALSE(WriteCurveDefaults());
    EXPECT_EQ(CurveDefaults(), (SCurveDefaults{3, 1, 2}));
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(CCurveDefaultsTest, AKilledWriteLeavesTheLastSavedValuesOrTheNextWhole)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    int const nGenerations = 4;
    auto save = [](int iGeneration)
    {
        auto const w = static_cast<std::uint16_t>(iGeneration);
        CurveDefaults() = SCurveDefaults{w, iGeneration, w};
        return WriteCurveDefaults();
    };
    long const lSteps = NCrashTest::RunEveryStep(
        fs::canonical(m_dir).string() + "/", [&] { ASSERT_TRUE(save(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= nGenerations; ++i)
                if (save(i))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            int const iSaved = run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
            ResetCurveDefaults();
            ASSERT_TRUE(ReadCurveDefaults());
            int const iFound = CurveDefaults().nFillStyle;
            EXPECT_TRUE(iFound == iSaved || iFound == iSaved + 1) << iFound;
            EXPECT_EQ(CurveDefaults().wLineWidth, iFound);
            EXPECT_TRUE(!run.m_fCompleted || iSaved == nGenerations);
        });
    EXPECT_GT(lSteps, nGenerations);
}
} // namespace
