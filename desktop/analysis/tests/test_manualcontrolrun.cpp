// The unit's schematic on the controller's own program with a simulated module, through the
// window model: a double click on the fill valve sends manual request 1 with its bytes, the
// module's valve opens, and the picture follows only the next manual-state reply; the open
// valve's menu closes it again; the readouts show the module's pressure in the user's unit.
#include "controllerrun.h"

#include "appmainwnd.h"
#include "comfe.h"
#include "defaults.h"
#include "dialogfont.h"
#include "instconfig4170.h"
#include "instrument.h"
#include "instrumentquantities.h"
#include "mainframe.h"
#include "manualcontrolview4170.h"
#include "schematictesting.h"
#include "units.h"
#include "viewframe.h"
#include "wininput.h"
#include "winmenu.h"

namespace
{
using namespace NControllerRun;
using SModule = CComInitTypes::SInstModule;
using TBytes = std::vector<unsigned char>;

CStr ToCStr(std::string const& s)
{
    CStr c;
    c.SetString(s.c_str());
    return c;
}

// The manual endpoint, keeping every request it put on the link: id, then payload.
class CRecordingManualFE : public CComManualFE
{
public:
    using CComManualFE::CComManualFE;
    void MessageSent(unsigned char ubID, char const* p, unsigned long ulSize) override
    {
        TBytes b{ubID};
        b.insert(b.end(), p, p + ulSize);
        m_vSent.push_back(std::move(b));
        CComManualFE::MessageSent(ubID, p, ulSize);
    }
    // The requests other than the status requests, taken.
    std::vector<TBytes> Requests()
    {
        std::vector<TBytes> v;
        for (TBytes const& b : m_vSent)
            if (b.front() != CComManualTypes::eReqFullStatus)
                v.push_back(b);
        m_vSent.clear();
        return v;
    }
    std::vector<TBytes> m_vSent;
};

class CConfigReply : public CComInitFENotify
{
public:
    void RcvInstConfig(CComInitTypes::SInstConfig const& r) override
    {
        m_oRecord = r;
        ++m_iReplies;
    }
    std::optional<CComInitTypes::SInstConfig> m_oRecord;
    int m_iReplies = 0;
};

// The full hardware state, handed to the unit when one is there.
class CHardwareReply : public CComManualFENotify
{
public:
    void FullStatus(CComManualTypes::SFullHardwareState const& r) override
    {
        m_oRecord = r;
        ++m_iReplies;
        if (m_pUnit)
            m_pUnit->OnHardwareState(r.GetModule(0));
    }
    std::optional<CComManualTypes::SFullHardwareState> m_oRecord;
    int m_iReplies = 0;
    std::shared_ptr<CInstrument> m_pUnit;
};

class CSchematicPaneFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
};

class SchematicOnTheController : public CControllerRun
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CControllerRun::SetUp());
        CDefaults::Instance().SetDataFolder(CStr(Run("data").wstring() + L"/"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(Run("4175.INI").wstring())));
        NSchematicTest::UseProgramResources(m_model);
        UnitDefaultsSetup();
    }
    void TearDown() override
    {
        if (m_pFrame && m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        m_Hardware.m_pUnit.reset();
        m_pUnit.reset();
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        UnitDefaultsSetup();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CControllerRun::TearDown();
    }

    std::string Value(std::string const& sKey) const
    {
        std::string const s = Simulator("get 0 " + sKey);
        return s.rfind("ok ", 0) == 0 ? s.substr(3) : "(" + s + ")";
    }

    // The next full hardware state, handed to the unit.
    void NextReply()
    {
        int const iReplies = m_Hardware.m_iReplies;
        ASSERT_TRUE(m_pManualFE->ReqFullStatus(&m_Hardware));
        ASSERT_TRUE(PumpUntil([&] { return m_Hardware.m_iReplies > iReplies; }, 10s)) << Logs();
    }
    // The controller learns a valve's move with its next poll of the module, which a loaded
    // machine can put after many quick replies: replies, a little apart, until one shows it
    // or 10 s have passed.
    void RepliesUntil(std::function<bool()> const& fnShown)
    {
        auto const tEnd = std::chrono::steady_clock::now() + 10s;
        while (!fnShown() && std::chrono::steady_clock::now() < tEnd)
        {
            ASSERT_NO_FATAL_FAILURE(NextReply());
            if (!fnShown())
                PumpUntil([] { return false; }, 20ms);
        }
        ASSERT_TRUE(fnShown()) << Logs();
    }

    // The controller with its module known, vented once at start-up, and the unit made from
    // the module's records.
    void MakeUnit()
    {
        ASSERT_NO_FATAL_FAILURE(StartSimulator(1));
        ASSERT_NO_FATAL_FAILURE(StartController());
        m_pDesktop = Open();
        ASSERT_NO_FATAL_FAILURE(LinkUp(*m_pDesktop, 1, 2));
        m_pInitFE = std::make_shared<CComInitFE>(&m_pDesktop->m_Link);
        m_pManualFE = std::make_shared<CRecordingManualFE>(&m_pDesktop->m_Link);
        m_pOperFE = std::make_shared<CComOperFE>(&m_pDesktop->m_Link);

        using C = CComInitTypes::SInstConfig;
        CConfigReply config;
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                if (config.m_iReplies > 0 && config.m_oRecord->Get(C::culStatus) == 1)
                    return true;
                if (m_pInitFE->GetRing().Pending() == 0)
                    m_pInitFE->ReqInstConfig(&config);
                return false;
            },
            60s))
            << "the module never became known" << Logs();
        SModule const module = config.m_oRecord->GetModule(0);
        m_pConfig = std::make_shared<CInstConfig4170>(1, 0);
        m_pConfig->SetSerialAndReload(ToCStr(module.GetSerialNumber()), CStr(), CStr(L"Unit %d"));
        m_pConfig->SetNominalCellVolume(std::uint16_t(module.Get(SModule::culChamberVolume)));
        m_pConfig->SetOptionBit1(module.Get(SModule::culReversedPlumbing) != 0);
        m_pConfig->SetHighPressure(module.Get(SModule::culHighPressure) != 0);

        // A valve asked for before the start-up's vent is over would be closed again.
        ASSERT_TRUE(WaitFor(
            [&]
            {
                return ReadText(Run("module.log")).find("0STVE;") != std::string::npos &&
                       Value("valves") == "0";
            },
            60s))
            << "the module never vented at start-up" << Logs();
        ASSERT_NO_FATAL_FAILURE(NextReply());
        m_pUnit = std::make_shared<CInstrument>(
            m_pInitFE, m_pManualFE, m_pOperFE, nullptr, m_pConfig, nullptr,
            m_Hardware.m_oRecord->GetModule(0), CInstrument::SOperRecord());
        m_Hardware.m_pUnit = m_pUnit;
    }

    void MakeView()
    {
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 1000, 700});
        SetAppMainWnd(m_pMain);
        m_model.SetInputSource(&m_input);
        m_pFrame = new CSchematicPaneFrame;
        m_pFrame->CreateFrame(SRect{0, 0, 900, 300});
        m_pView = new CManualControlView4170(m_pFrame, SRect{0, 0, 480, 232}, m_pConfig, m_pUnit);
        m_pFrame->AddView(m_pView);
        CRecordingDC dc; // the first paint sizes the bitmap pieces
        m_pView->Draw(dc);
    }

    void Play()
    {
        m_model.RunUntil([this] { return m_input.Remaining() == 0; });
        m_model.PumpMessages();
    }
    SPoint InsideFill() const { return NSchematicTest::Inside(*m_pView->GetValveControl(0)); }
    TColorRef PaintedFill()
    {
        return NSchematicTest::PaintedColour(*m_pView, *m_pView->GetValveControl(0));
    }
    TWndHandle View() const { return m_pView->GetWnd()->GetHandle(); }

    // Declared in the order they are made: the endpoints go before the link they are on,
    // and the unit (which keeps them) before them.
    std::unique_ptr<SDesktop> m_pDesktop;
    std::shared_ptr<CComInitFE> m_pInitFE;
    std::shared_ptr<CRecordingManualFE> m_pManualFE;
    std::shared_ptr<CComOperFE> m_pOperFE;
    CHardwareReply m_Hardware;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CSchematicPaneFrame* m_pFrame = nullptr;
    CManualControlView4170* m_pView = nullptr;
};
} // namespace

TEST_F(SchematicOnTheController, TheFillValveOpensOnTheModuleAndTurnsGreenWithTheNextReply)
{
    ASSERT_NO_FATAL_FAILURE(MakeUnit());
    m_pConfig->SetUnitState(1); // manual control on
    ASSERT_NO_FATAL_FAILURE(MakeView());
    ASSERT_EQ(m_pView->GetLayout(), EManualLayout::eA);
    CMCCtrlValve41* pFill = m_pView->GetValveControl(0);
    m_pManualFE->Requests();

    m_input.DoubleClickAt(InsideFill(), View());
    Play();
    ASSERT_TRUE(PumpUntil([&] { return Value("valves") == "1"; }, 10s))
        << "the module's fill valve never opened" << Logs();
    EXPECT_EQ(m_pManualFE->Requests(), (std::vector<TBytes>{{1, 0, 0, 0, 0, 0}}));
    // Open on the module; on screen it waits for the unit's report.
    EXPECT_EQ(pFill->GetState(), 0u);
    EXPECT_EQ(PaintedFill(), 0x80FFFFu);
    ASSERT_NO_FATAL_FAILURE(RepliesUntil([&] { return pFill->GetState() == 1u; }));
    EXPECT_EQ(PaintedFill(), 0x00C000u);

    // The open valve's menu: open grayed, close enabled, and close closes it.
    NSchematicTest::SValveMenu menu;
    menu.AnswerWithClose(m_model);
    m_input.RightClickAt(InsideFill(), View());
    Play();
    EXPECT_TRUE(menu.OpenGrayedCloseEnabled());
    ASSERT_TRUE(PumpUntil([&] { return Value("valves") == "0"; }, 10s))
        << "the module's fill valve never closed" << Logs();
    EXPECT_EQ(m_pManualFE->Requests(), (std::vector<TBytes>{{2, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(pFill->GetState(), 1u);
    ASSERT_NO_FATAL_FAILURE(RepliesUntil([&] { return pFill->GetState() == 0u; }));
    EXPECT_EQ(PaintedFill(), 0x80FFFFu);

    // The readouts show the module's last reading, in the unit the user chose.
    GaugePressure.SelectUnit(21); // kPa
    ASSERT_NO_FATAL_FAILURE(NextReply());
    double const dPressure =
        m_Hardware.m_oRecord->GetModule(0).Get(CComManualTypes::SHardwareModule::cfPressure);
    double const dTemperature =
        m_Hardware.m_oRecord->GetModule(0).Get(CComManualTypes::SHardwareModule::cfTemperature);
    EXPECT_EQ(m_pView->GetPressureControl()->GetText().Text(),
              DKynFillPressure(dPressure).GetTextWithUnit(0).Text());
    EXPECT_NE(m_pView->GetPressureControl()->GetText().Find(CStr(L"kPa")), -1);
    EXPECT_EQ(m_pView->GetTemperatureControl()->GetText().Text(),
              DKynTemperature(dTemperature).GetTextWithUnit(0).Text());
}
