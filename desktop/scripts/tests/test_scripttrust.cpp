#include "scripttrust.h"

#include "userstore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace
{
NScriptTrust::EAnswer g_eAnswer = NScriptTrust::eDontRun;
int g_nAsked = 0;

NScriptTrust::EAnswer Ask(CStr const&, CStr const&)
{
    ++g_nAsked;
    return g_eAnswer;
}

class ScriptTrustTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("vtr_trust_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        NUserStore::SetFolder(m_dir.string());
        NScriptTrust::SetAsker(&Ask);
        NScriptTrust::ForgetSession();
        g_nAsked = 0;
    }
    void TearDown() override
    {
        NScriptTrust::SetAsker(nullptr);
        NUserStore::SetFolder(std::string());
        std::filesystem::remove_all(m_dir);
    }
    // A report to the screen at the user's command.
    static bool OnScreen(CStr const& sText)
    {
        NScriptTrust::CAskScope const scope;
        return NScriptTrust::CheckScript(CStr(L"fit.py"), sText);
    }

    std::filesystem::path m_dir;
};

CStr const s_sScript(L"graph('G', 'x', 'y').add('a', [1], [2])\n");

TEST_F(ScriptTrustTest, AnswersOnTheScreenAndWhatTheyLeaveAfterARestart)
{
    struct SCase
    {
        char const* pszName;
        NScriptTrust::EAnswer eAnswer;
        bool fRuns;
        bool fRunsUnaskedAfterRestart;
    } const aCases[] = {{"trust", NScriptTrust::eTrust, true, true},
                        {"run now", NScriptTrust::eRunNow, true, false},
                        {"don't run", NScriptTrust::eDontRun, false, false}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        std::filesystem::remove_all(m_dir);
        NScriptTrust::ForgetSession();
        g_eAnswer = c.eAnswer;
        g_nAsked = 0;
        EXPECT_EQ(OnScreen(s_sScript), c.fRuns);
        EXPECT_EQ(g_nAsked, 1);
        // Asked once per text: the same text again in the same report.
        {
            NScriptTrust::CAskScope const scope;
            NScriptTrust::CheckScript(CStr(L"a"), s_sScript);
            NScriptTrust::CheckScript(CStr(L"b"), s_sScript);
        }
        EXPECT_EQ(g_nAsked, c.eAnswer == NScriptTrust::eDontRun ? 2 : 1);
        NScriptTrust::ForgetSession();
        g_eAnswer = NScriptTrust::eDontRun;
        g_nAsked = 0;
        EXPECT_EQ(OnScreen(s_sScript), c.fRunsUnaskedAfterRestart);
        EXPECT_EQ(g_nAsked, c.fRunsUnaskedAfterRestart ? 0 : 1);
    }
}

TEST_F(ScriptTrustTest, WithoutAUsersReportNothingAsksOrRuns)
{
    g_eAnswer = NScriptTrust::eTrust;
    // Printing, files, several files and the end of a run hold no scope.
    EXPECT_FALSE(NScriptTrust::CheckScript(CStr(L"fit.py"), s_sScript));
    EXPECT_EQ(g_nAsked, 0);
    EXPECT_FALSE(std::filesystem::exists(NScriptTrust::GetListFile()));
}

TEST_F(ScriptTrustTest, OneChangedByteIsUntrustedAndTheListIsTheUsersAlone)
{
    g_eAnswer = NScriptTrust::eTrust;
    ASSERT_TRUE(OnScreen(s_sScript));
    NScriptTrust::ForgetSession();
    EXPECT_TRUE(NScriptTrust::IsTrusted(s_sScript));
    EXPECT_FALSE(NScriptTrust::IsTrusted(CStr(L"graph('G', 'x', 'y').add('a', [1], [3])\n")));
    struct stat st = {};
    ASSERT_EQ(::stat(NScriptTrust::GetListFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The list holds the text's SHA-256, nothing of the text.
    std::ifstream is(NScriptTrust::GetListFile());
    std::string sLine;
    std::getline(is, sLine);
    EXPECT_EQ(sLine, NScriptTrust::HashText(s_sScript));
    EXPECT_EQ(NScriptTrust::HashText(CStr(L"abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
} // namespace
