// A unit's start-up handshake against the real controller: vtr_app runs with the build's
// firmware image as its installed program (tools/runfolder), and a desktop side per case
// builds its data link and the start-up client on connection, as a unit's start-up object
// does, with the unit's image in a data folder of the case's own. The image the build made
// matches; one that differs asks the update question (answered No); a missing one ends the
// start-up before anything goes out on channel 0.
#include "controllerrun.h"
#include "defaults.h"
#include "instconfigbase.h"
#include "instinitstartup.h"
#include "startupowner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace NControllerRun;
using namespace NStartupTest;

// The start-up client, noting each channel-0 request once the link has sent it.
class CNotingStartup : public CInstInitStartup
{
public:
    using CInstInitStartup::CInstInitStartup;
    void MessageSent(unsigned char ubID, char const* p, unsigned long ul) override
    {
        m_aSent.push_back(ubID);
        CInstInitStartup::MessageSent(ubID, p, ul);
    }
    std::vector<int> m_aSent;
};

// One unit's desktop side: the TCP layer first; on connection the data link and the
// start-up client, started at once.
struct SUnitSide : CCommPhysicalTCPNotify
{
    explicit SUnitSide(std::shared_ptr<CInstConfigBase> pConfig) : m_pConfig(std::move(pConfig)) {}
    void OnConnected(CCommPhysicalTCP*) override
    {
        m_Physical.ClearNotify();
        m_pLink = std::make_unique<CCountingLink>(&m_Physical);
        m_pStartup = std::make_unique<CNotingStartup>(m_pLink.get(), &m_Owner, m_pConfig);
        m_pStartup->Start();
    }

    std::vector<int> Sent() const { return m_pStartup ? m_pStartup->m_aSent : std::vector<int>{}; }

    std::shared_ptr<CInstConfigBase> m_pConfig;
    COwner m_Owner;
    CCommPhysicalTCP m_Physical{this};
    std::unique_ptr<CCountingLink> m_pLink;
    std::unique_ptr<CNotingStartup> m_pStartup;
};

// An instrument still setting up is asked again; the repeats say nothing about the road.
template <class T> std::vector<T> WithoutRepeats(std::vector<T> v)
{
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

class StartupWithController : public CControllerRun
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CControllerRun::SetUp());
        m_pLogger = std::make_unique<CAnsweringLogger>(CFileSpec(CStr(Run("4175").wstring())));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(Run("4175.INI").wstring())));
        ASSERT_NO_FATAL_FAILURE(StartSimulator(1));
        ASSERT_NO_FATAL_FAILURE(StartController());
    }
    void TearDown() override
    {
        m_pUnit.reset();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        m_pLogger.reset();
        CControllerRun::TearDown();
    }

    // A unit whose image lies in the data folder given, connecting to the controller; the
    // one before goes first.
    void OpenUnit(fs::path const& dataFolder)
    {
        m_pUnit.reset();
        CDefaults::Instance().SetDataFolder(CStr(dataFolder.wstring()));
        auto pConfig = std::make_shared<CInstConfigBase>(1, 0);
        pConfig->SetSerialAndReload(CStr(L"S123"), CStr(), CStr(L"Unit %d"));
        m_pUnit = std::make_unique<SUnitSide>(pConfig);
        Open(m_pUnit->m_Physical);
    }

    // Until the start-up has ended, then a while longer to see that nothing follows.
    void RunToTheEnd()
    {
        ASSERT_TRUE(PumpUntil([&] { return m_pUnit->m_Owner.IsDone(); }, 60s))
            << "events:" << Listed(m_pUnit->m_Owner.m_aEvents) << Logs();
        std::size_t const uiSent = m_pUnit->Sent().size();
        PumpUntil([] { return false; }, 1500ms);
        EXPECT_EQ(m_pUnit->Sent().size(), uiSent) << "a request after the end";
    }

    static std::string Listed(TEvents const& v)
    {
        std::string s;
        for (std::string const& e : v)
            s += " [" + e + "]";
        return s;
    }

    std::unique_ptr<CAnsweringLogger> m_pLogger;
    std::unique_ptr<SUnitSide> m_pUnit;
};
} // namespace

// One controller for the three cases, a new desktop side for each.
TEST_F(StartupWithController, TheSoftwareCheckAgainstTheControllersProgram)
{
    std::string const sImage = ReadText(VTR_FIRMWARE_IMAGE);
    ASSERT_GT(sImage.size(), 100u);
    ASSERT_EQ(ReadText(Run("root/opt/bin/vtr_app.bin")), sImage) << "the installed program";
    SLogged const& logged = m_pLogger->m_Logged;

    {
        SCOPED_TRACE("no image in the unit's data folder");
        fs::create_directories(Run("data-none/Hardware"));
        OpenUnit(Run("data-none"));
        ASSERT_TRUE(PumpUntil([&] { return m_pUnit->m_Owner.IsDone(); }, 60s)) << Logs();
        // Longer than the link wait the start-up would have begun with.
        PumpUntil([] { return false; }, 1500ms);
        EXPECT_EQ(m_pUnit->m_Owner.m_aEvents, (TEvents{"message 2351", "done 0"}));
        EXPECT_EQ(m_pUnit->Sent(), std::vector<int>{});
        EXPECT_TRUE(logged.m_aQuestions.empty());
    }
    {
        SCOPED_TRACE("an image of other bytes; the user says no");
        std::string sOther = sImage;
        sOther.back() = static_cast<char>(sOther.back() ^ 0x5A);
        WriteText(Run("data-other/Hardware/4175.BIN"), sOther);
        OpenUnit(Run("data-other"));
        ASSERT_NO_FATAL_FAILURE(RunToTheEnd());
        EXPECT_EQ(m_pUnit->m_Owner.m_aEvents, (TEvents{"progress 2375", "done 0"}));
        EXPECT_EQ(m_pUnit->Sent(), std::vector<int>{4});
        EXPECT_EQ(logged.m_aQuestions, std::vector<std::string>{cszUpdateQuestion});
        EXPECT_EQ(ReadText(Run("root/opt/bin/vtr_app.bin")), sImage);
    }
    {
        SCOPED_TRACE("the build's image");
        OpenUnit(VTR_FIRMWARE_DATA_DIR);
        ASSERT_EQ(m_pUnit->m_pConfig->GetImageFile().GetNativePath(), VTR_FIRMWARE_IMAGE);
        ASSERT_NO_FATAL_FAILURE(RunToTheEnd());
        EXPECT_EQ(WithoutRepeats(m_pUnit->m_Owner.m_aEvents),
                  (TEvents{"progress 2375", "progress 2376", "done 1"}));
        EXPECT_EQ(WithoutRepeats(m_pUnit->Sent()), (std::vector<int>{4, 11, 17}));
        EXPECT_EQ(logged.m_aQuestions.size(), 1u) << "no question this time";
        EXPECT_EQ(m_pUnit->m_pLink->m_iConnected, 2) << "the link's start reconnects once";
        EXPECT_FALSE(Narrow(m_pUnit->m_pConfig->GetVersion2()).empty());
        // The first id this controller was told is the one it keeps and answers.
        CStr sId;
        m_pUnit->m_pConfig->ReadSetting(CStr(L"SessionID"), sId, CStr(L"none"));
        EXPECT_EQ(Narrow(sId), std::to_string(m_pUnit->m_pStartup->GetOwnSessionId()));
    }
}
