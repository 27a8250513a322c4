// A unit's calibration against the controller's own program on a simulated module: the
// merge at connection (the instrument's record taken, both ways at once, nothing for equal
// times), and the calibration commands with their dialogs on the window model, answered by
// the real controller.
#include "calibwindows.h"
#include "calibwizard.h"
#include "calrig.h"
#include "calsystem.h"
#include "controllerrun.h"

#include "appmainwnd.h"
#include "inifile.h"
#include "instinit4170.h"
#include "instinitstartup.h"
#include "instrument.h"
#include "instrumentsystem4170.h"
#include "subsetfile.h"
#include "units.h"
#include "zmenu.h"

using namespace NControllerRun;
using S = CComOperTypes::SCalibration;

namespace
{
std::wstring Wide(std::string const& s)
{
    return std::wstring(s.begin(), s.end());
}

// The simulator's 18 fields: offset, time, scale, time, temperature offset, time, then per
// insert cell, expansion, cell time, expansion time.
std::string Fields(std::int32_t lPressureTime, std::int32_t lCell1Time, float fCell1)
{
    std::ostringstream s;
    s << "635813," << lPressureTime << ",2.56e-06,1700000000,1427188,1700000000";
    float const afCell[] = {11.8427f, fCell1, 1.3519f};
    for (int i = 0; i < 3; ++i)
        s << "," << afCell[i] << ",8.5913," << (i == 1 ? lCell1Time : 1700000000) << ",1700000000";
    return s.str();
}

class CalibrationOnTheController : public CControllerRun
{
protected:
    CalibrationOnTheController() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<NCalTest::CRecordingUI>(m_Messages, m_Answers, log); });
        CMsgBox::OpenLog();
        SetDocumentFileManager(&m_Manager);
        InstallCalSystem();
        UnitDefaultsSetup();
    }
    ~CalibrationOnTheController() override
    {
        ShutDownInstruments();
        SetCalSystemFactory(nullptr);
        SetDocumentFileManager(nullptr);
        m_model.SetMenu(m_pMain ? m_pMain->GetHandle() : 0, nullptr);
        SetAppMainWnd(nullptr);
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetServiceMode(false);
        UnitDefaultsSetup();
        CLogger::SetInstance(m_pOldLogger);
    }

    // The simulator with the calibration given, then vtr_app, then the desktop's settings.
    void StartInstrument(std::string const& sCalibration, char const* pszPressure = nullptr)
    {
        StartSimulator(1);
        ASSERT_EQ(Simulator("set 0 calibration " + sCalibration).rfind("ok", 0), 0u);
        if (pszPressure)
            Simulator(std::string("set 0 pressure ") + pszPressure);
        ASSERT_NO_FATAL_FAILURE(StartController());
        WriteText(m_sIni, ReadText(m_sIni) + "Units=1\n");
        fs::create_directories(Run("data/Hardware"));
        fs::copy_file(VTR_FIRMWARE_IMAGE, Run("data/Hardware/4175.BIN"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(Wide(m_sIni))));
        CDefaults::Instance().SetDataFolder(CStr(Wide(Run("data").string() + "/")));
        CDefaults::Instance().SetDefaultImageName(CStr(L"4175"));
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 800, 600};
        m_pMain = m_model.CreateWindow(main);
        SetAppMainWnd(m_pMain);
        for (wchar_t const* psz : {L"File", L"Options", L"Window"})
            m_Menu.AppendPopup(psz);
        m_model.SetMenu(m_pMain->GetHandle(), &m_Menu);
        m_model.SetInputSource(&m_Input);
        m_sSerial = Simulator("get 0 serial").substr(3);
    }

    // The unit's configuration as the start-up will make it, for a calibration file of the
    // test's own.
    std::shared_ptr<CInstConfig4170> Config() const
    {
        auto p = std::make_shared<CInstConfig4170>(1, 0);
        p->SetSerialAndReload(CStr(Wide(m_sSerial)), CStr(), CStr(L"Unit %d"));
        p->SetNominalCellVolume(10);
        return p;
    }

    void Connect()
    {
        GetInstrumentManager(0)->SetStartup(&StartInstrumentUnits, 1020);
        StartInstrumentManager(0);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                CInstrumentSystem4170* p = GetInstrumentSystem4170(0);
                return !IsRunOnceLocked() && p && !p->GetInstrument().expired();
            },
            120s))
            << Logs();
    }

    CCalData& Data() const
    {
        return *dynamic_cast<CCalSystem&>(*GetInstrumentSystem4170(0)->GetCalSystem()).GetCalData();
    }

    std::string Messages() const
    {
        std::string s = "\nmessages:";
        for (NCalTest::SMessage const& m : m_Messages)
            s += "\n" + std::to_string(m.m_iKind) + " " +
                 std::string(m.m_sText.begin(), m.m_sText.end());
        return s;
    }

    int Count(int iKind, unsigned int uiTextId) const
    {
        std::wstring sText = CStr(uiTextId).Text();
        sText = sText.substr(0, sText.find(L'%'));
        int n = 0;
        for (NCalTest::SMessage const& m : m_Messages)
            n += m.m_iKind == iKind && m.m_sText.rfind(sText, 0) == 0;
        return n;
    }

    std::shared_ptr<CLogger> m_pOldLogger;
    std::vector<NCalTest::SMessage> m_Messages;
    std::deque<int> m_Answers;
    CFileManager m_Manager;
    CWnd* m_pMain = nullptr;
    zMenu m_Menu;
    CScriptedInput m_Input;
    std::string m_sSerial;
};
} // namespace

TEST_F(CalibrationOnTheController, AFreshDesktopTakesTheInstrumentsRecordAndItsCommandsReachIt)
{
    // Gas in the cell: about 19.5 psig.
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.5105f), "8253000"));
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(Count(eMsgPost, 2706), 1);
    EXPECT_EQ(Count(eMsgPost, 2705), 0);
    // A unit's first connection has no record to read yet: nothing is shown.
    EXPECT_EQ(std::count_if(m_Messages.begin(), m_Messages.end(),
                            [](NCalTest::SMessage const& m) { return m.m_iKind == eMsgShow; }),
              0)
        << Messages();
    EXPECT_EQ(Data().GetCalibration().Get(S::clPressureOffsetTime), 1700000000);
    CFileSpec const calFile = GetInstrumentSystem4170(0)->GetConfig4170()->GetCalFile();
    EXPECT_NE(calFile.GetFileName().Text().find(Wide(m_sSerial)), std::wstring::npos);
    {
        CSubsetFile file(nullptr, calFile, SSubsetKey{0, calFile.GetPath()}, 3);
        EXPECT_EQ(file.GetSegmentIds().count(CCalData::eType), 1u);
    }
    std::shared_ptr<CInstrument> const pUnit = GetInstrumentSystem4170(0)->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    std::shared_ptr<CInstConfig4170> const pConfig = GetInstrumentSystem4170(0)->GetConfig4170();

    ASSERT_TRUE(PumpUntil([&] { return pUnit->GetPressure() > 15.0; }, 60s)) << Logs();

    // The pressure scale: Cancel sends nothing; the reading entered is taken, twice it is not.
    CDefaults::Instance().SetServiceMode(true);
    m_Menu.FireEvent(nullptr, eEventCommandUpdate, 4035);
    EXPECT_EQ(m_Menu.GetMenuState(4035) & 1, 0);
    bool fBusyMeanwhile = false;
    m_Input.Call([&] { fBusyMeanwhile = pConfig->IsBusy() && pConfig->IsOperating(); })
        .Click(eIdCancel);
    m_Menu.FireEvent(nullptr, eEventCommand, 4035);
    EXPECT_TRUE(fBusyMeanwhile);
    EXPECT_FALSE(pConfig->IsBusy());
    EXPECT_FALSE(pConfig->IsOperating());
    // Twice the reading is refused: the module keeps its scale. The reading is taken by the
    // module; the controller's reply still carries the record it read at start-up, so the
    // desktop hears of it as unchanged or changed, whichever that reply says.
    struct SCase
    {
        double m_dFactor;
        bool m_fTaken;
    };
    // In the user's pressure unit, not the instrument's.
    std::wstring const sInBaseUnit = DKynFillPressure(pUnit->GetPressure()).FormatUnpadded().Text();
    GaugePressure.SelectUnit(21); // kPa
    for (SCase const c : {SCase{2.0, false}, SCase{1.0, true}})
    {
        SCOPED_TRACE(c.m_dFactor);
        double const dReading = pUnit->GetPressure();
        std::wstring sShown;
        m_Input
            .Call(
                [&]
                {
                    for (TWndHandle h : m_model.GetTopLevelWindows())
                        if (CWnd* p = m_model.FromHandle(h);
                            p && p->GetDlgItem(CCalSystem::eValueId))
                        {
                            sShown = p->GetDlgItem(CCalSystem::eValueId)->GetText();
                            p->GetDlgItem(CCalSystem::eValueId)->SetWindowText(L"");
                        }
                })
            .Type(DKynFillPressure(dReading * c.m_dFactor).FormatUnpadded().Text())
            .Click(eIdOk);
        std::string const sBefore = Simulator("get 0 calibration");
        int const iReplies = Count(eMsgPost, 30101) + Count(eMsgPost, 30130);
        m_Menu.FireEvent(nullptr, eEventCommand, 4035);
        EXPECT_EQ(sShown, DKynFillPressure(dReading).FormatUnpadded().Text());
        EXPECT_NE(sShown, sInBaseUnit);
        ASSERT_TRUE(PumpUntil(
            [&] { return Count(eMsgPost, 30101) + Count(eMsgPost, 30130) == iReplies + 1; }, 60s))
            << Messages() << Logs();
        if (!c.m_fTaken)
        {
            EXPECT_EQ(Count(eMsgPost, 30130), 1);
        }
        EXPECT_EQ(WaitFor([&] { return Simulator("get 0 calibration") != sBefore; }, 5s),
                  c.m_fTaken);
    }

    UnitDefaultsSetup();

    // The temperature offset at the reading shown.
    m_Input.Click(eIdOk);
    m_Menu.FireEvent(nullptr, eEventCommand, 4039);
    ASSERT_TRUE(
        PumpUntil([&] { return Count(eMsgPost, 30094) + Count(eMsgPost, 30131) == 1; }, 60s))
        << Logs();

    // The reset: logged before the reply, which brings the instrument's defaults.
    NCalTest::SCalEntries entries;
    std::shared_ptr<CInstLog> const pLog = GetInstrumentSystem4170(0)->GetInstLog();
    pLog->AddObserver(&entries);
    m_Answers = {eAnswerOkYes};
    m_Menu.FireEvent(nullptr, eEventCommand, 4036);
    pLog->RemoveObserver(&entries);
    EXPECT_EQ(entries.m_iCount, 1);
    EXPECT_EQ(Count(eMsgAskOkCancel, 30134), 1);
    EXPECT_EQ(Count(eMsgShow, 30135), 1);
    ASSERT_TRUE(
        PumpUntil([&] { return Data().GetCalibration().Get(S::cfPressureScale) == 2.56e-6f; }, 60s))
        << Logs();
}

TEST_F(CalibrationOnTheController, TheNewerValueWinsOnBothSidesAndEqualTimesChangeNothing)
{
    // The instrument's pressure offset is newer, the desktop's cell volume of insert 1.
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000500, 1700000000, 4.5105f)));
    auto pConfig = Config();
    {
        S desktop;
        std::istringstream is(Fields(1700000000, 1700000900, 4.75f));
        // The desktop's own record, from the same fields.
        std::vector<std::string> v;
        for (std::string s; std::getline(is, s, ',');)
            v.push_back(s);
        desktop.Set(S::cfPressureOffset, std::stof(v[0]));
        desktop.Set(S::clPressureOffsetTime, std::stoi(v[1]));
        desktop.Set(S::cfPressureScale, std::stof(v[2]));
        desktop.Set(S::clPressureScaleTime, std::stoi(v[3]));
        desktop.Set(S::cfTemperatureOffset, std::stof(v[4]));
        desktop.Set(S::clTemperatureOffsetTime, std::stoi(v[5]));
        for (std::size_t ui = 0; ui < 3; ++ui)
        {
            desktop.Set(S::cfCellVolume, std::stof(v[6 + 4 * ui]), S::CupBase(ui));
            desktop.Set(S::cfExpansionVolume, std::stof(v[7 + 4 * ui]), S::CupBase(ui));
            desktop.Set(S::clCellVolumeTime, std::stoi(v[8 + 4 * ui]), S::CupBase(ui));
            desktop.Set(S::clExpansionVolumeTime, std::stoi(v[9 + 4 * ui]), S::CupBase(ui));
        }
        auto pLog = CreateInstLog(pConfig);
        CCalData seed(desktop, std::weak_ptr<CComOperFE>(), pConfig, pLog);
    }
    m_Messages.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(Count(eMsgPost, 2705), 1);
    EXPECT_EQ(Count(eMsgPost, 2706), 1);
    EXPECT_EQ(Data().GetCalibration().Get(S::clPressureOffsetTime), 1700000500);
    EXPECT_EQ(Data().GetCalibration().Get(S::cfCellVolume, S::CupBase(1)), 4.75f);
    // The module holds the merged record.
    // The module holds the merged record (its control reply is cut short after a line).
    std::string const sMerged = "ok " + Fields(1700000500, 1700000900, 4.75f);
    auto const fnHeld = [&]
    {
        std::string const s = Simulator("get 0 calibration");
        return s.size() > 100 && sMerged.rfind(s, 0) == 0;
    };
    EXPECT_TRUE(WaitFor(fnHeld, 30s)) << Simulator("get 0 calibration") << "\nexpected " << sMerged;

    // Again with equal times: no log, post, request or save.
    CFileSpec const calFile = pConfig->GetCalFile();
    std::string const sFile = ReadText(calFile.GetNativePath());
    m_Messages.clear();
    S const same = Data().GetCalibration();
    Data().MergeInstrumentCalibration(same);
    EXPECT_TRUE(m_Messages.empty());
    EXPECT_EQ(ReadText(calFile.GetNativePath()), sFile);
}

TEST_F(CalibrationOnTheController, ThePressureOffsetWizardZeroesTheGaugeAndTakesTheNewOffset)
{
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.5105f)));
    // The transducer's zero has moved since the module was calibrated.
    ASSERT_EQ(Simulator("set 0 zero 641500").rfind("ok", 0), 0u);
    SCreateParams client;
    client.m_eKind = EWndKind::eMdiClient;
    client.m_iId = 0xFF00;
    client.m_rect = SRect{0, 0, 800, 600};
    client.m_hParent = m_pMain->GetHandle();
    TWndHandle const hClient = m_model.CreateWindow(client)->GetHandle();
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto& system = dynamic_cast<CCalSystem&>(*GetInstrumentSystem4170(0)->GetCalSystem());
    ASSERT_EQ(system.GetWindows().size(), 3u);
    CCalibWindowBase& window = *system.GetWindows()[0];
    std::shared_ptr<CInstConfig4170> const pConfig = GetInstrumentSystem4170(0)->GetConfig4170();
    std::shared_ptr<CInstrument> const pUnit = GetInstrumentSystem4170(0)->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    EXPECT_EQ(Data().GetCalibration().Get(S::cfPressureOffset), 635813.0f);

    m_Menu.FireEvent(nullptr, eEventCommandUpdate, 4034);
    EXPECT_EQ(m_Menu.GetMenuState(4034) & 1, 0);
    m_Menu.FireEvent(nullptr, eEventCommand, 4034);
    CCalibWizardBase* pWizard = window.GetCalibWizard();
    ASSERT_TRUE(pWizard);
    ASSERT_TRUE(window.GetFrame());
    ASSERT_EQ(pWizard->GetStep(), 1);
    EXPECT_TRUE(pConfig->IsBusy());
    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 2);
    ASSERT_TRUE(PumpUntil([&] { return pWizard->GetStep() == 0; }, 60s)) << Logs();
    ASSERT_TRUE(PumpUntil([&] { return Count(eMsgPost, 30098) == 1; }, 60s))
        << Messages() << Logs();
    // The desktop holds what the controller reports, the moved zero.
    std::string const sReported = Simulator("get 0 calibration").substr(3);
    float const fReported = std::stof(sReported.substr(0, sReported.find(',')));
    EXPECT_EQ(Data().GetCalibration().Get(S::cfPressureOffset), fReported);
    EXPECT_NEAR(fReported, 641500.0f, 3000.0f);
    // Acknowledged: the unit is idle, neither busy nor operating; the window closed.
    EXPECT_TRUE(
        PumpUntil([&] { return pUnit->GetOperationStatus() == 0 && !window.GetFrame(); }, 30s));
    EXPECT_FALSE(pConfig->IsBusy());
    EXPECT_FALSE(pConfig->IsOperating());
    EXPECT_FALSE(IsRunOnceLocked());
    m_model.DestroyWindow(hClient);
}
