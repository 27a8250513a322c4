// A unit's calibration against the controller's own program on a simulated module: the
// merge at connection (the instrument's record taken, both ways at once, nothing for equal
// times), and the calibration commands with their dialogs on the window model, answered by
// the real controller.
#include "calibpressureoffsetwizard.h"
#include "calibvolumeoffsetwizard.h"
#include "calibvolumescalewizard.h"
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
#include "optionkeys.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "subsetfile.h"
#include "units.h"
#include "zmenu.h"

#include <cmath>
#include <cstring>
#include <set>
#include <type_traits>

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
std::string Fields(std::int32_t lPressureTime, std::int32_t lCell1Time, float fCell1,
                   float fCell0 = 11.8427f)
{
    std::ostringstream s;
    s << "635813," << lPressureTime << ",2.56e-06,1700000000,1427188,1700000000";
    float const afCell[] = {fCell0, fCell1, 1.3519f};
    for (int i = 0; i < 3; ++i)
        s << "," << afCell[i] << ",8.5913," << (i == 1 ? lCell1Time : 1700000000) << ",1700000000";
    return s.str();
}

// Every table cell of a report, whatever its type, table and column.
std::multiset<std::wstring> ReportCells(std::shared_ptr<CReportModel> const& pModel)
{
    std::multiset<std::wstring> cells;
    for (CReportModel::STypeEntry& e : pModel->GetReportTypes())
        for (CReportTypeData::SItemEntry& item : e.m_pType->GetItems())
            if (auto* pTable = dynamic_cast<CReportTableData*>(item.m_pItem.get()))
                for (std::size_t i = 0; i < pTable->GetColumnCount(); ++i)
                    if (STableColumnInfo* pInfo = pTable->GetColumn(static_cast<int>(i)))
                        for (std::size_t ui = 0; ui < pInfo->GetEntryCount(); ++ui)
                            cells.insert(pInfo->GetCellText(ui).Text());
    return cells;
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
        // The true volumes of the 10 cm3 chamber: cell 11.8427 with insert 0, expansion 8.5913.
        ASSERT_EQ(Simulator("set 0 chamber 10"), "ok");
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
        // The MDI client the calibration windows' frames open in.
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = 0xFF00;
        client.m_rect = main.m_rect;
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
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

    // Until the unit is up; a calibration taken up in a run step keeps its count of the
    // resume lock, so then until the unit's windows are there.
    void Connect(bool fResumed = false)
    {
        GetInstrumentManager(0)->SetStartup(&StartInstrumentUnits, 1020);
        StartInstrumentManager(0);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                CInstrumentSystem4170* p = GetInstrumentSystem4170(0);
                if (!p || p->GetInstrument().expired())
                    return false;
                if (!fResumed)
                    return !IsRunOnceLocked();
                auto const* pCal = dynamic_cast<CCalSystem const*>(p->GetCalSystem());
                return pCal && pCal->GetWindows().size() == 3;
            },
            120s))
            << Logs();
    }

    // The desktop's own calibration file, from the simulator's fields; no message of it stays.
    void SeedDesktop(std::string const& sFields)
    {
        S desktop;
        std::istringstream is(sFields);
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
        auto const pConfig = Config();
        auto pLog = CreateInstLog(pConfig);
        CCalData seed(desktop, std::weak_ptr<CComOperFE>(), pConfig, pLog);
        m_Messages.clear();
    }

    // The desktop's next start-up against the same controller, after one that merged.
    void ExpectTheNextStartUpSaysNothing()
    {
        ShutDownInstruments();
        m_Messages.clear();
        ASSERT_NO_FATAL_FAILURE(Connect());
        EXPECT_EQ(Count(eMsgPost, 2705), 0) << Messages();
        EXPECT_EQ(Count(eMsgPost, 2706), 0) << Messages();
    }

    CCalData& Data() const
    {
        return *dynamic_cast<CCalSystem&>(*GetInstrumentSystem4170(0)->GetCalSystem()).GetCalData();
    }

    CCalSystem& System() const
    {
        return dynamic_cast<CCalSystem&>(*GetInstrumentSystem4170(0)->GetCalSystem());
    }

    // The unit's calibration window of the command, opened from the unit menu on its
    // first step with short runs: one purge, three cycles.
    template <class TWizard> TWizard* Open(std::size_t uiWindow, unsigned int uiCommand)
    {
        CCalibWindowBase& window = *System().GetWindows()[uiWindow];
        m_Menu.FireEvent(nullptr, eEventCommandUpdate, uiCommand);
        EXPECT_EQ(m_Menu.GetMenuState(uiCommand) & 1, 0);
        m_Menu.FireEvent(nullptr, eEventCommand, uiCommand);
        auto* pWizard = dynamic_cast<TWizard*>(window.GetCalibWizard());
        EXPECT_TRUE(pWizard && window.GetFrame());
        if (!pWizard)
            return nullptr;
        EXPECT_EQ(pWizard->GetStep(), 1);
        if constexpr (!std::is_same_v<TWizard, CCalibPressureOffsetWizard>)
            NCalTest::SetShortRuns(pWizard->GetConditions());
        return pWizard;
    }

    // Field i of the module's record (the simulator's 18 fields).
    float Field(std::size_t uiField) const
    {
        std::istringstream s(Simulator("get 0 calibration").substr(3));
        std::string sField;
        for (std::size_t ui = 0; ui <= uiField; ++ui)
            if (!std::getline(s, sField, ','))
                return 0.0f;
        return std::stof(sField);
    }

    // The window's wizard ended: the unit idle, neither busy nor operating, the lock free.
    void ExpectEnded(CCalibWindowBase const& window)
    {
        std::shared_ptr<CInstrument> const pUnit =
            GetInstrumentSystem4170(0)->GetInstrument().lock();
        ASSERT_TRUE(pUnit);
        EXPECT_TRUE(
            PumpUntil([&] { return pUnit->GetOperationStatus() == 0 && !window.GetFrame(); }, 30s));
        EXPECT_EQ(window.GetCalibWizard() ? window.GetCalibWizard()->GetStep() : 0, 0);
        std::shared_ptr<CInstConfig4170> const pConfig =
            GetInstrumentSystem4170(0)->GetConfig4170();
        EXPECT_FALSE(pConfig->IsBusy());
        EXPECT_FALSE(pConfig->IsOperating());
        EXPECT_FALSE(IsRunOnceLocked());
    }

    // The unit log's calibration entries while it lives.
    struct SCalLog : NCalTest::SCalEntries
    {
        explicit SCalLog(std::shared_ptr<CInstLog> p) : m_pLog(std::move(p))
        {
            m_pLog->AddObserver(this);
        }
        ~SCalLog() { m_pLog->RemoveObserver(this); }
        std::shared_ptr<CInstLog> m_pLog;
    };

    // Starts the wizard's run with button 0 (none when the instrument runs one already) and
    // cancels it while it runs: the cancel text posted and logged once.
    void CancelRun(CCalibWizardBase& wizard, unsigned int uiText, SCalLog const& entries,
                   bool fStart = true)
    {
        std::shared_ptr<CInstrument> const pUnit =
            GetInstrumentSystem4170(0)->GetInstrument().lock();
        ASSERT_TRUE(pUnit);
        int const iEntries = entries.m_iCount;
        if (fStart)
            wizard.OnButton(0);
        ASSERT_TRUE(PumpUntil([&] { return pUnit->GetOperationStatus() == 1; }, 30s)) << Logs();
        wizard.OnButton(3);
        ASSERT_TRUE(PumpUntil([&] { return Count(eMsgPost, uiText) == 1; }, 60s))
            << Messages() << Logs();
        EXPECT_EQ(entries.m_iCount, iEntries + 1);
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
    SeedDesktop(Fields(1700000000, 1700000900, 4.75f));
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

TEST_F(CalibrationOnTheController, OnceTakenTheInstrumentsRecordIsNotTakenAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000500, 1700000000, 4.5105f)));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_EQ(Count(eMsgPost, 2706), 1) << Messages();
    ExpectTheNextStartUpSaysNothing();
}

TEST_F(CalibrationOnTheController, OnceSentTheDesktopsRecordIsNotSentAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.5105f)));
    SeedDesktop(Fields(1700000000, 1700000900, 4.75f));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_EQ(Count(eMsgPost, 2705), 1) << Messages();
    ASSERT_EQ(Count(eMsgPost, 2706), 0) << Messages();
    ExpectTheNextStartUpSaysNothing();
}

TEST_F(CalibrationOnTheController, ThePressureOffsetWizardZeroesTheGaugeAndTakesTheNewOffset)
{
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.5105f)));
    // The transducer's zero has moved since the module was calibrated.
    ASSERT_EQ(Simulator("set 0 zero 641500").rfind("ok", 0), 0u);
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
}

TEST_F(CalibrationOnTheController,
       TheVolumeOffsetWizardShowsTheNewCellVolumeFollowsTheCupAndStoresIt)
{
    // Insert 1's cell volume was calibrated too small; its true one is the simulator's cell.
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.4f)));
    ASSERT_EQ(Simulator("set 0 cell 4.5105"), "ok");
    SetOptionKey(eOptionCupProperties);
    ASSERT_NO_FATAL_FAILURE(Connect());
    CCalibWindowBase& window = *System().GetWindows()[1];
    auto* pWizard = Open<CCalibVolumeOffsetWizard>(1, 4037);
    ASSERT_TRUE(pWizard);
    pWizard->GetInsert() = 1;
    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 2);
    ASSERT_TRUE(PumpUntil([&] { return pWizard->GetStep() == 3; }, 120s)) << Messages() << Logs();

    // Reply 102's new cell volume, as the module holds it.
    auto* pPage = NCalTest::Page<CCalibVolumeOffsetView>(window);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(CCalibVolumeOffsetView::eStepTextId), CStr(30105u).Text());
    float const fNew = pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(1));
    EXPECT_NEAR(fNew, Field(10), 1e-4f);
    EXPECT_NEAR(fNew, 4.5105f, 4.5105f * 1e-3f);
    std::int32_t const lTime = pWizard->GetCalibration().Get(S::clCellVolumeTime, S::CupBase(1));
    EXPECT_GT(lTime, 1700000000);
    EXPECT_EQ(pPage->GetControlText(CCalibVolumeOffsetView::eNewCellId),
              CalibratedText(DKynCellVolume(fNew).GetTextWithUnit(0), lTime).Text());

    // A cup of 0.5 cm3 moves it by the cup's volume; none again puts it back.
    pWizard->GetCup().SetMass(DKynSampleMass(1.35));
    pWizard->GetCup().SetDensity(DKynDensity(2.7));
    pPage->RefreshFields();
    EXPECT_FLOAT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(1)), fNew + 0.5f);
    EXPECT_EQ(pPage->GetControlText(CCalibVolumeOffsetView::eNewCellId),
              CalibratedText(DKynCellVolume(fNew + 0.5).GetTextWithUnit(0), lTime).Text());
    pWizard->GetCup().SetMass(DKynSampleMass(0.0));
    pPage->RefreshFields();
    EXPECT_FLOAT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(1)), fNew);

    // Accepted: the record and the results part of insert 1 in the unit's calibration file.
    pWizard->OnButton(0);
    ASSERT_NO_FATAL_FAILURE(ExpectEnded(window));
    double dCell = 0;
    int iTime = 0;
    ASSERT_TRUE(Data().GetCellVolume(1, dCell, iTime));
    EXPECT_FLOAT_EQ(static_cast<float>(dCell), fNew);
    CFileSpec const calFile = GetInstrumentSystem4170(0)->GetConfig4170()->GetCalFile();
    {
        CSubsetFile file(nullptr, calFile, SSubsetKey{0, calFile.GetPath()}, 3);
        EXPECT_EQ(file.GetSegmentIds().count(1414 + 2 * 1), 1u);
    }
    CCalVolumeResults stored;
    LoadZeroResults(Data(), 1, stored);
    EXPECT_TRUE(stored.IsValid());
    EXPECT_EQ(stored.GetP1().Size(), 3u);
    // Its report's mean cell volume is the one the page showed.
    EXPECT_EQ(
        ReportCells(System().BuildCalibrationReport(1))
            .count(CStr(FormatFromStringId(30124) % DKynVolume(fNew).GetTextWithUnit(0).Text())
                       .Text()),
        1u);
    ClearOptionKey(eOptionCupProperties);
}

TEST_F(CalibrationOnTheController, TheVolumeScaleWizardFindsTheTrueVolumesFromNominalOnes)
{
    // The dated factory calibration, taken by the desktop at connection.
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.5105f)));
    ASSERT_NO_FATAL_FAILURE(Connect());
    CCalibWindowBase& window = *System().GetWindows()[2];

    // Nominal volumes typed in: the instrument takes them.
    auto* pWizard = Open<CCalibVolumeScaleWizard>(2, 4038);
    ASSERT_TRUE(pWizard);
    pWizard->GetMode() = CCalibVolumeScaleWizard::EnterVolumes;
    pWizard->GetPageCellVolume().SetValue(12.0);
    pWizard->GetPageExpansionVolume().SetValue(8.0);
    pWizard->GetPageStandardVolume().SetValue(5.0);
    pWizard->OnButton(0);
    ASSERT_NO_FATAL_FAILURE(ExpectEnded(window));
    EXPECT_TRUE(WaitFor([&] { return Field(6) == 12.0f && Field(7) == 8.0f; }, 30s))
        << Simulator("get 0 calibration");

    pWizard = Open<CCalibVolumeScaleWizard>(2, 4038);
    ASSERT_TRUE(pWizard);
    pWizard->GetMode() = CCalibVolumeScaleWizard::CalibrateWithStandard;
    pWizard->GetPageStandardVolume().SetValue(5.0);
    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 2);
    ASSERT_TRUE(PumpUntil([&] { return pWizard->GetStep() == 3; }, 120s)) << Messages() << Logs();
    auto* pPage = NCalTest::Page<CCalibVolumeScaleView>(window);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(CCalibVolumeScaleView::eStepTextId),
              CStr(unsigned{CCalibVolumeScaleWizard::eStandardText}).Text());
    // The standard of 5 cm3 goes in.
    ASSERT_EQ(Simulator("set 0 sample 5"), "ok");
    pWizard->OnButton(0);
    EXPECT_EQ(pWizard->GetStep(), 4);
    ASSERT_TRUE(PumpUntil([&] { return pWizard->GetStep() == 5; }, 120s)) << Messages() << Logs();

    float const fCell = pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(0));
    float const fExpansion = pWizard->GetCalibration().Get(S::cfExpansionVolume, S::CupBase(0));
    EXPECT_NEAR(fCell, 11.8427f, 11.8427f * 1e-3f);
    EXPECT_NEAR(fExpansion, 8.5913f, 8.5913f * 1e-3f);
    pPage = NCalTest::Page<CCalibVolumeScaleView>(window);
    ASSERT_TRUE(pPage);
    std::int32_t const lTime = pWizard->GetCalibration().Get(S::clCellVolumeTime, S::CupBase(0));
    EXPECT_EQ(pPage->GetControlText(CCalibVolumeScaleView::eResultCellId),
              CalibratedText(DKynCellVolume(fCell).GetTextWithUnit(0), lTime).Text());

    // Accepted: sent to the instrument and stored.
    pWizard->OnButton(0);
    ASSERT_NO_FATAL_FAILURE(ExpectEnded(window));
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return std::abs(Field(6) - fCell) < 1e-4f * fCell &&
                   std::abs(Field(7) - fExpansion) < 1e-4f * fExpansion;
        },
        30s))
        << Simulator("get 0 calibration");
    S const stored = Data().GetCalibration();
    EXPECT_EQ(stored.Get(S::cfCellVolume, S::CupBase(0)), fCell);
    EXPECT_EQ(stored.Get(S::cfExpansionVolume, S::CupBase(0)), fExpansion);
    CCalVolumeResults scale;
    LoadScaleResults(Data(), 0, scale);
    EXPECT_EQ(scale.GetP1().Size(), 3u);

    // Showing the current volumes changes nothing, here or on the instrument.
    std::string const sModule = Simulator("get 0 calibration");
    pWizard = Open<CCalibVolumeScaleWizard>(2, 4038);
    ASSERT_TRUE(pWizard);
    pWizard->GetMode() = CCalibVolumeScaleWizard::ShowCurrent;
    pWizard->OnButton(0);
    ASSERT_NO_FATAL_FAILURE(ExpectEnded(window));
    EXPECT_EQ(std::memcmp(Data().GetCalibration().m_aubBytes, stored.m_aubBytes, 108), 0);
    PumpUntil([] { return false; }, 500ms);
    EXPECT_EQ(Simulator("get 0 calibration"), sModule);
}

// The zeroing and the volume-offset run cancelled while the instrument runs them (the scale
// run below, after a restart).
TEST_F(CalibrationOnTheController, ACancelledRunEndsItsWizardLoggedAndPosted)
{
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.5105f)));
    ASSERT_NO_FATAL_FAILURE(Connect());
    std::shared_ptr<CInstrument> const pUnit = GetInstrumentSystem4170(0)->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    SCalLog entries(GetInstrumentSystem4170(0)->GetInstLog());
    // A noisy gauge never settles: the zeroing runs until it is cancelled.
    ASSERT_EQ(Simulator("set 0 noise 1"), "ok");
    CCalibWizardBase* pWizard = Open<CCalibPressureOffsetWizard>(0, 4034);
    ASSERT_TRUE(pWizard);
    ASSERT_NO_FATAL_FAILURE(CancelRun(*pWizard, 30099, entries));
    ASSERT_NO_FATAL_FAILURE(ExpectEnded(*System().GetWindows()[0]));
    ASSERT_EQ(Simulator("set 0 noise 8e-5"), "ok");
    pWizard = Open<CCalibVolumeOffsetWizard>(1, 4037);
    ASSERT_TRUE(pWizard);
    ASSERT_NO_FATAL_FAILURE(CancelRun(*pWizard, 30107, entries));
    ASSERT_NO_FATAL_FAILURE(ExpectEnded(*System().GetWindows()[1]));
}

// A desktop killed while the instrument runs the empty-cell run of a volume-scale
// calibration takes the calibration up in the standard's step when started again; its scale
// run cancelled.
TEST_F(CalibrationOnTheController, ADesktopKilledInTheEmptyRunComesBackAtTheStandardsStep)
{
    // Insert 0's cell volume calibrated too large: the empty run takes it down.
    ASSERT_NO_FATAL_FAILURE(StartInstrument(Fields(1700000000, 1700000000, 4.5105f, 12.1f)));
    fs::path const marker = Run("running");
    std::fflush(nullptr);
    pid_t const pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0)
    {
        // The first desktop: starts the run, says when it runs, then waits to go.
        Connect();
        auto* pWizard = Open<CCalibVolumeScaleWizard>(2, 4038);
        if (pWizard)
            pWizard->OnButton(0);
        std::shared_ptr<CInstrument> const pUnit =
            GetInstrumentSystem4170(0)->GetInstrument().lock();
        PumpUntil([&] { return pUnit && pUnit->GetOperationStatus() == 1; }, 60s);
        WriteText(marker, "1");
        PumpUntil([] { return false; }, 600s);
        _exit(1);
    }
    bool const fRunning = WaitFor([&] { return fs::exists(marker); }, 120s);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(fRunning) << Logs();

    ASSERT_NO_FATAL_FAILURE(Connect(true));
    CCalibWindowBase& window = *System().GetWindows()[2];
    auto* pWizard = dynamic_cast<CCalibVolumeScaleWizard*>(window.GetCalibWizard());
    ASSERT_TRUE(pWizard);
    ASSERT_TRUE(PumpUntil([&] { return pWizard->GetStep() == 3; }, 120s)) << Messages() << Logs();
    EXPECT_TRUE(window.GetFrame());
    EXPECT_TRUE(IsRunOnceLocked());
    std::shared_ptr<CInstConfig4170> const pConfig = GetInstrumentSystem4170(0)->GetConfig4170();
    EXPECT_TRUE(pConfig->IsBusy());
    EXPECT_TRUE(pConfig->IsOperating());
    std::shared_ptr<CInstrument> const pUnit = GetInstrumentSystem4170(0)->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    EXPECT_TRUE(PumpUntil([&] { return pUnit->GetOperationStatus() == 0; }, 30s));
    // The restart's merge took the empty run's newer cell volume from the instrument.
    EXPECT_NEAR(Data().GetCalibration().Get(S::cfCellVolume, S::CupBase(0)), 11.8427f, 0.02f);

    // The scale run, cancelled: the wizard's copy, the record from before its runs, goes back.
    ASSERT_EQ(pWizard->GetCalibration().Get(S::cfCellVolume, S::CupBase(0)), 12.1f);
    SCalLog entries(GetInstrumentSystem4170(0)->GetInstLog());
    ASSERT_EQ(Simulator("set 0 sample 5"), "ok");
    ASSERT_NO_FATAL_FAILURE(CancelRun(*pWizard, CCalibVolumeScaleWizard::eCancelledText, entries));
    ASSERT_NO_FATAL_FAILURE(ExpectEnded(window));
    EXPECT_TRUE(WaitFor([&] { return Field(6) == 12.1f; }, 30s)) << Simulator("get 0 calibration");
}
