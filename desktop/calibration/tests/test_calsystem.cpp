// A unit's calibration commands: each unit's own ids, grayed while the unit is busy, outside
// service mode or with nobody signed in where sign-in is required; the reset's question; the
// warning of an uncalibrated unit; and the unit information dialog's fields, run on the
// window model with the program's own template.
#include "calrig.h"
#include "calsystem.h"

#include "appmainwnd.h"
#include "formdialog.h"
#include "instrumentmanager.h"
#include "winmodel.h"
#include "zmenu.h"

#include <map>
#include <sstream>

using namespace NCalTest;
using S = CComOperTypes::SCalibration;

namespace
{
// Stands in for the main window's menu. It registers itself as the instance on construction and
// withdraws on destruction, so systems must be created and destroyed within its lifetime. The ids
// follow the unit number: unit 1 counts from 4000 and unit 2 from 4100, which makes 4036 and 4136
// the same command for two units.
class CMenuHost : public CUnitMenuHost
{
public:
    CMenuHost()
    {
        for (unsigned int uBase : {4000u, 4100u})
            for (unsigned int uOffset : {33u, 35u, 36u, 39u})
                m_Menu.AppendItem(uBase + uOffset, L"item");
        SetInstance(this);
    }
    ~CMenuHost() override { SetInstance(nullptr); }
    zMenu* GetMenu() override { return &m_Menu; }
    bool IsActiveChildMaximised() override { return false; }
    void DrawMenuBar() override {}
    void PostCommand(unsigned int) override {}
    // The lowest bit of the menu state means grayed, so an item is enabled when that bit is clear.
    bool Enabled(unsigned int uId) const { return (m_Menu.GetMenuState(uId) & 1u) == 0; }

    zMenu m_Menu;
};

class CalSystem : public CCalRig
{
protected:
    // Service mode is kept in the shared defaults and would otherwise carry over into later tests.
    ~CalSystem() override { CDefaults::Instance().SetServiceMode(false); }
    // The empty weak pointer means that these systems have no front end to talk to. The default
    // calibration suits tests that do not look at calibration times.
    std::unique_ptr<CCalSystem> Make(std::shared_ptr<CInstConfig4170> pConfig, S const& s = S())
    {
        return std::make_unique<CCalSystem>(s, std::weak_ptr<CComOperFE>(), std::move(pConfig),
                                            m_pLog);
    }
    CMenuHost m_Host;
};
} // namespace

TEST_F(CalSystem, TheCommandsAreGrayedWhileTheUnitMayNotBeCalibrated)
{
    auto pConfig2 = MakeConfig(2, L"A200", 10);
    auto pUnit1 = Make(m_pConfig);
    auto pUnit2 = Make(pConfig2);
    struct SCase
    {
        bool m_fBusy;
        bool m_fService;
        bool m_fEnabled;
    };
    // Both conditions must hold: an idle unit in service mode has its commands enabled, while a
    // busy unit or service mode turned off is enough to gray them.
    for (SCase const c :
         {SCase{false, true, true}, SCase{true, true, false}, SCase{false, false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.m_fBusy << c.m_fService);
        CDefaults::Instance().SetServiceMode(c.m_fService);
        if (c.m_fBusy)
            m_pConfig->SetBusy();
        // A single update event, fired for 4035, must bring the other items up to date as well,
        // including those of unit 2.
        m_Host.m_Menu.FireEvent(nullptr, eEventCommandUpdate, 4035);
        for (unsigned int uOffset : {35u, 36u, 39u})
            EXPECT_EQ(m_Host.Enabled(4000 + uOffset), c.m_fEnabled) << uOffset;
        // Not subject to the rule above: this item stays enabled in all three cases.
        EXPECT_TRUE(m_Host.Enabled(4033));
        // Unit 2 is never busy here.
        EXPECT_EQ(m_Host.Enabled(4135), c.m_fService);
        // Greyed for a busy unit, the main window's status bar says why; for unit 1 only.
        EXPECT_EQ(m_Host.m_Menu.GetGreyedText(m_Host.m_Menu).Text(),
                  c.m_fBusy ? CStr(30142u).Text() : std::wstring());
        if (c.m_fBusy)
            m_pConfig->ClearBusy();
    }
    // Each unit's reset asks once, for its own id only; a refusal sends and logs nothing.
    int const iEntries = m_Entries.m_iCount;
    // Answers are used up one for each question, so the list is filled again before the next
    // reset.
    m_Answers = {eAnswerCancel};
    EXPECT_EQ(m_Host.m_Menu.FireEvent(nullptr, eEventCommand, 4136), 1);
    EXPECT_EQ(Count(eMsgAskOkCancel, 30134), 1);
    EXPECT_EQ(m_Entries.m_iCount, iEntries);
    m_Answers = {eAnswerOkYes};
    m_Host.m_Menu.FireEvent(nullptr, eEventCommand, 4036);
    EXPECT_EQ(Count(eMsgAskOkCancel, 30134), 2);
    // One new log entry for the confirmed reset, whereas the refused one left the count as it was.
    EXPECT_EQ(m_Entries.m_iCount, iEntries + 1);
    EXPECT_EQ(Count(eMsgShow, 30135), 1);
    // Gone: its handlers go with it.
    pUnit1.reset();
    EXPECT_EQ(m_Host.m_Menu.FireEvent(nullptr, eEventCommand, 4036), 0);
    // Unit 2's stay (the reset's question unanswered: nothing happens, the command is handled).
    EXPECT_EQ(m_Host.m_Menu.FireEvent(nullptr, eEventCommand, 4136), 1);
}

TEST_F(CalSystem, OnlyAnUncalibratedRealUnitIsWarnedOf)
{
    struct SCase
    {
        wchar_t const* m_pszSerial;
        std::int32_t m_lTime;
        int m_iWarned;
    };
    // A time of 0 means never calibrated. A300 is warned of, A301 has the time 1000 and is not,
    // and Demo1 is spared although its time is 0 too.
    for (SCase const c : {SCase{L"A300", 0, 1}, SCase{L"A301", 1000, 0}, SCase{L"Demo1", 0, 0}})
    {
        auto pConfig = MakeConfig(3, c.m_pszSerial, 10);
        auto pSystem = Make(pConfig, Stamped(c.m_lTime));
        // Emptied after the system is made, so that the count covers just the call below and not
        // an earlier case.
        m_Messages.clear();
        pSystem->CreateCalibrationWindows(std::weak_ptr<CInstrument>());
        EXPECT_EQ(Count(eMsgPost, 1421), c.m_iWarned) << c.m_pszSerial;
    }
}

TEST_F(CalSystem, TheUnitInformationShowsTheCalibrationAndKeepsNamesOnlyOnOk)
{
    struct SCase
    {
        int m_iVolume;
        bool m_fOk;
        std::wstring m_sName1After;
    };
    // OK turns each cm3 in the name into the superscript form; Cancel leaves the stored name as it
    // was.
    for (SCase const& c :
         {SCase{10, true, L"Small cm\u00B3 and cm\u00B3"}, SCase{1, false, L"Small cm3 and cm3"}})
    {
        SCOPED_TRACE(c.m_iVolume);
        CWinModel model;
        CScriptedInput input;
        model.SetInputSource(&input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 800, 600};
        SetAppMainWnd(model.CreateWindow(main));
        // The cases use the same calibration file, so what the first one saved must not reach the
        // second.
        std::filesystem::remove(m_pConfig->GetCalFile().GetNativePath());
        auto pConfig = MakeConfig(1, L"A100", static_cast<std::uint16_t>(c.m_iVolume));
        S instrument = Stamped(0);
        // The cell volume's time is set for insert 1 alone, through that insert's base offset.
        // Insert 0 keeps the time 0 and must therefore show an empty field.
        instrument.Set(S::clCellVolumeTime, 1000, S::CupBase(1));
        instrument.Set(S::clTemperatureOffsetTime, 1000);
        auto pSystem = Make(pConfig, instrument);
        {
            // Builds the stored record by hand to plant the old names: a leading byte, the serial
            // number, 108 calibration bytes and then the names. Read takes them in this order, and
            // the second name belongs to insert 1.
            std::ostringstream os;
            os.put(3);
            CStr(L"A100").Write(os);
            os.write(
                reinterpret_cast<char const*>(pSystem->GetCalData()->GetCalibration().m_aubBytes),
                108);
            for (wchar_t const* psz : {L"None", L"Small cm3 and cm3", L"x"})
                CStr(psz).Write(os);
            std::istringstream is(os.str());
            ASSERT_NE(pSystem->GetCalData()->Read(is), 0);
        }
        std::map<int, std::wstring> shown;
        std::map<int, bool> visible;
        input.Call(
            [&]
            {
                CWnd* pDialog = nullptr;
                for (TWndHandle h : model.GetTopLevelWindows())
                    if (CWnd* p = model.FromHandle(h); p && p->GetDlgItem(508))
                        pDialog = p;
                ASSERT_TRUE(pDialog);
                // Not each id in the range need exist, so missing controls are skipped. Texts and
                // visibility are copied out because the dialog has closed by the time they are
                // compared.
                for (int iId = 508; iId <= 540; ++iId)
                    if (CWnd* p = pDialog->GetDlgItem(iId))
                    {
                        shown[iId] = p->GetText();
                        visible[iId] = p->IsWindowVisible();
                    }
            });
        input.Click(c.m_fOk ? eIdOk : eIdCancel);
        // Runs the dialog, which takes the queued callback and then the click that closes it.
        pConfig->ShowConfiguration();
        EXPECT_EQ(shown[510], CStr(30119u).Text());
        EXPECT_NE(shown[508], CStr(30119u).Text());
        EXPECT_EQ(shown[524], L"11.0000"); // the cell volume of insert 1
        EXPECT_EQ(shown[523], L"");        // insert 0's never calibrated
        EXPECT_EQ(visible[522], c.m_iVolume != 1);
        EXPECT_EQ(pSystem->GetCalData()->GetCupLabel(1).Text(), c.m_sName1After);
        // The main window belongs to this case's local model, so the global pointer is cleared
        // before the model goes.
        SetAppMainWnd(nullptr);
    }
}
