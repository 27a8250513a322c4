// A module's configuration: what its hardware answers, the calibration data reached through
// its holder or the defaults without one, the cup selector on a form, and the configuration
// dialog run on the window model with the program's own template and texts.
#include "instconfig4170.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "formdialog.h"
#include "radiofield.h"
#include "winmodel.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Points the process-wide defaults at a temporary folder for each test. The destructor's body
// clears them before m_dir is destroyed, so the singleton doesn't keep paths into a folder
// belonging to a finished test.
class CConfig4170Test : public testing::Test
{
protected:
    CConfig4170Test()
    {
        CDefaults::Instance().SetDataFolder(CStr(m_dir.Folder() + L"data"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_dir.Folder() + L"4175.INI")));
    }
    ~CConfig4170Test() override
    {
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }

    CTempDir m_dir;
};

// Calibration data of the test's own: cups labelled "Cup 1", "Cup 2", ...
class CTestCalData : public CInstConfig4170CalData
{
public:
    // Building the object is enough to make the configuration answer through it, and destroying it
    // ends that. pOwner is handed to the base, which shares ownership for as long as the holder
    // lives.
    CTestCalData(CInstConfig4170& config, int iCups, std::shared_ptr<void> pOwner = nullptr)
        : CInstConfig4170CalData(config, std::move(pOwner)), m_iCups(iCups)
    {
    }
    bool IsValid() const override { return true; }
    // Each cup gets its own value, and the two volumes use different bases. A mixed-up index or
    // method shows, and none equals the default of 1.0.
    double GetCellVolume(int iCup) const override { return 10.0 + iCup; }
    double GetExpansionVolume(int iCup) const override { return 20.0 + iCup; }
    CStr GetCupLabel(int iCup) const override { return CStr(L"Cup " + std::to_wstring(iCup + 1)); }
    int GetCupCount() const override { return m_iCups; }

private:
    int m_iCups;
};

TEST_F(CConfig4170Test, TheModulesHardwareGivesItsPressureRangeAndCellSize)
{
    struct SCase
    {
        std::uint16_t m_nVolume;
        bool m_fHighPressure;
        double m_dMaxPressure;
        bool m_fLargeOrHigh;
    };
    // The pressure range follows the high-pressure flag alone. A cell counts as large only above
    // 500, so 500 is not and 501 is; with high pressure even 100 gives true.
    SCase const cases[] = {
        {1000, false, 20.5, true}, {500, false, 20.5, false}, {501, false, 20.5, true},
        {100, true, 520.0, true},  {100, false, 20.5, false},
    };
    for (SCase const& c : cases)
    {
        CInstConfig4170 config(1, 0);
        config.SetNominalCellVolume(c.m_nVolume);
        config.SetHighPressure(c.m_fHighPressure);
        EXPECT_EQ(config.GetNominalCellVolume(), c.m_nVolume);
        EXPECT_EQ(config.GetMaxPressure(), c.m_dMaxPressure) << c.m_nVolume;
        EXPECT_EQ(config.IsLargeCellOrHighPressure(), c.m_fLargeOrHigh) << c.m_nVolume;
        EXPECT_EQ(config.IsHighPressure(), c.m_fHighPressure);
    }
}

// A form with three radio buttons, 601 to 603, as a template would give them.
class CCupForm : public CSubclassWnd, public CVXBaseView
{
public:
    explicit CCupForm(CWinModel& model)
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = SRect{0, 0, 300, 200};
        // The window must exist before the loop, since the buttons take its handle as their
        // parent.
        CreateWindow(model, params);
        for (int i = 0; i < 3; ++i)
        {
            SCreateParams button;
            button.m_eKind = EWndKind::eButton;
            button.m_iId = s_iFirst + i;
            button.m_uStyle = eWsChild | eWsVisible | 0x9u; // an automatic radio button
            // A text that no cup label has, so a test can tell a button the selector relabelled
            // from one it left alone.
            button.m_sText = L"from the template";
            button.m_rect = SRect{10, 10 + 20 * i, 150, 26 + 20 * i};
            button.m_hParent = GetSafeHwnd();
            model.CreateWindow(button);
        }
    }
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CWnd* Button(int i) { return GetSafeWnd()->GetDlgItem(s_iFirst + i); }

    static constexpr int s_iFirst = 601;
};

TEST_F(CConfig4170Test, WithoutCalibrationDataTheDefaultsAnswerAndNoSelectorIsMade)
{
    CWinModel model;
    CCupForm form(model);
    CInstConfig4170 config(1, 0);
    // Neither 0 nor a value the selector could have set without cups, so the last check shows that
    // the index is left untouched.
    std::uint16_t nCup = 2;
    EXPECT_FALSE(config.IsCalDataValid());
    EXPECT_EQ(config.GetCellVolume(0), 1.0);
    EXPECT_EQ(config.GetExpansionVolume(0), 1.0);
    EXPECT_TRUE(config.GetCupLabel(0).IsEmpty());
    EXPECT_EQ(config.GetCupCount(), 0);
    EXPECT_EQ(config.CreateCupSelector(nCup, form, CCupForm::s_iFirst), nullptr);
    EXPECT_FALSE(form.FindField(CCupForm::s_iFirst));
    EXPECT_EQ(nCup, 2);
}

TEST_F(CConfig4170Test, TheHolderAnswersWhileItLivesAndKeepsItsOwnerAlive)
{
    CInstConfig4170 config(1, 0);
    auto pOwner = std::make_shared<int>(7);
    {
        CTestCalData const calData(config, 3, pOwner);
        // One reference is the test's own and the other is held by the calibration data.
        EXPECT_EQ(pOwner.use_count(), 2);
        EXPECT_TRUE(config.IsCalDataValid());
        EXPECT_EQ(config.GetCellVolume(2), 12.0);
        EXPECT_EQ(config.GetExpansionVolume(1), 21.0);
        EXPECT_EQ(config.GetCupLabel(0), L"Cup 1");
        EXPECT_EQ(config.GetCupCount(), 3);
    }
    // Leaving the block destroyed the holder, which released its owner; the configuration is back
    // to its defaults.
    EXPECT_EQ(pOwner.use_count(), 1);
    EXPECT_FALSE(config.IsCalDataValid());
    EXPECT_EQ(config.GetCellVolume(2), 1.0);
}

TEST_F(CConfig4170Test, TheCupSelectorOffersTheCupsThereAre)
{
    struct SCase
    {
        int m_iCups;
        std::uint16_t m_nCup;
        std::uint16_t m_nChosen; // after the selector is made
    };
    // An index outside the cups falls back to 0: with two cups, 2 is one too far, while 1 stays.
    // In the last case a holder exists but has no cups, and the selector is still made, unlike
    // without calibration data.
    SCase const cases[] = {
        {2, 2, 0}, {2, 1, 1}, {3, 2, 2}, {3, 7, 0}, {0, 1, 0},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_iCups << " cups, index " << c.m_nCup);
        CWinModel model;
        CCupForm form(model);
        CInstConfig4170 config(1, 0);
        CTestCalData const calData(config, c.m_iCups);
        std::uint16_t nCup = c.m_nCup;
        CVXRadioField* pField = config.CreateCupSelector(nCup, form, CCupForm::s_iFirst);
        ASSERT_TRUE(pField);
        EXPECT_EQ(form.FindField(CCupForm::s_iFirst), pField);
        EXPECT_EQ(nCup, c.m_nChosen);
        // The selector is made as a field before this point; its effect on the actual buttons is
        // checked only after the binding.
        form.BindFields();
        for (int i = 0; i < 3; ++i)
        {
            CWnd* pButton = form.Button(i);
            // Buttons past the last cup are disabled and keep the template's text. With two cups,
            // 601 and 602 are relabelled and 603 is not.
            bool const fCup = i < c.m_iCups;
            EXPECT_EQ(pButton->IsEnabled(), fCup) << i;
            EXPECT_EQ(pButton->GetText(),
                      fCup ? L"Cup " + std::to_wstring(i + 1) : L"from the template")
                << i;
            // The check mark follows the corrected index even without cups: in that case the first
            // button is checked though disabled.
            EXPECT_EQ(pButton->SendMessage(eBmGetCheck) == eBstChecked, i == c.m_nChosen) << i;
        }
    }
}

TEST_F(CConfig4170Test, TheSelectorLeavesAFormThatHasAFieldOnItsFirstIdAlone)
{
    CWinModel model;
    CCupForm form(model);
    auto* pOwn = new CVXStaticField(CCupForm::s_iFirst);
    form.AddField(pOwn);
    CInstConfig4170 config(1, 0);
    CTestCalData const calData(config, 2);
    // A valid index for two cups, so the refusal can only come from the field already on 601.
    std::uint16_t nCup = 1;
    EXPECT_EQ(config.CreateCupSelector(nCup, form, CCupForm::s_iFirst), nullptr);
    EXPECT_EQ(form.FindField(CCupForm::s_iFirst), pOwn);
}

// What the listeners heard, and what the dialog showed while it was up.
class CDialogListener : public CInstConfigData
{
public:
    using CInstConfigData::CInstConfigData;
    void OnConfigDialog(CVXFormDialog* pDialog) override
    {
        m_events.push_back("dialog");
        // Kept so that the scripted step can reach the window later, while the dialog is up.
        m_pDialog = pDialog;
        // The listeners are told before the dialog has a window, and this records whether that
        // order holds.
        m_fShownWhenBuilt = pDialog && pDialog->GetWnd();
    }
    void OnConfigDialogOK() override { m_events.push_back("ok"); }
    void OnConfigDialogCancel() override { m_events.push_back("cancel"); }

    std::vector<std::string> m_events;
    CVXFormDialog* m_pDialog = nullptr;
    // Starts true so that the test's check for false also fails if the hook is never called.
    bool m_fShownWhenBuilt = true;
};

TEST_F(CConfig4170Test, TheDialogShowsTheModuleAndTellsTheListenersHowItEnded)
{
    struct SCase
    {
        bool m_fHighPressure;
        bool m_fOk;
        unsigned int m_uPressureText;
        char const* m_pszEnd;
    };
    SCase const cases[] = {
        {true, true, 1480, "ok"},
        {false, false, 1481, "cancel"},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszEnd);
        CWinModel model;
        // The steps are queued before the dialog is opened and are played while
        // ShowConfiguration() runs it. Without the closing click the dialog would have nothing to
        // end it.
        CScriptedInput input;
        model.SetInputSource(&input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 800, 600};
        CWnd* pMain = model.CreateWindow(main);
        // The dialog finds its owner through this global, which the owner handle is compared with
        // below.
        SetAppMainWnd(pMain);

        auto pConfig = std::make_shared<CInstConfig4170>(2, 0);
        pConfig->SetVersions(CStr(L"Boot 1.02"), CStr(L"App 3.4"));
        pConfig->SetVersion(CStr(L"Module 5.6"));
        pConfig->SetSerialAndReload(CStr(L"A1234"), CStr(), CStr(L"Unit %d"));
        pConfig->SetNominalCellVolume(1000);
        pConfig->SetHighPressure(c.m_fHighPressure);
        CDialogListener listener(pConfig);
        listener.Attach();

        // Filled inside the scripted step and compared after the dialog has ended, when its
        // controls can no longer be asked.
        std::map<int, std::wstring> shown;
        std::wstring sCaption;
        TWndHandle hOwner = 0;
        input.Call(
            [&]
            {
                CWnd* pDialog = listener.m_pDialog ? listener.m_pDialog->GetWnd() : nullptr;
                // This returns from the lambda only; the click that follows still closes the
                // dialog.
                ASSERT_TRUE(pDialog);
                sCaption = pDialog->GetText();
                hOwner = pDialog->GetOwner() ? pDialog->GetOwner()->GetHandle() : 0;
                // An ID without a control gets no entry, so the comparison of the maps also
                // catches a missing field.
                for (int iId = 501; iId <= 507; ++iId)
                    if (CWnd* p = pDialog->GetDlgItem(iId))
                        shown[iId] = p->GetText();
            });
        input.Click(c.m_fOk ? eIdOk : eIdCancel);
        pConfig->ShowConfiguration();

        EXPECT_EQ(listener.m_events, (std::vector<std::string>{"dialog", c.m_pszEnd}));
        EXPECT_FALSE(listener.m_fShownWhenBuilt);
        EXPECT_EQ(hOwner, pMain->GetHandle());
        EXPECT_EQ(CStr(sCaption), CStr(FormatFromStringId(2666) % pConfig->GetTitle().Text()));
        // The check above builds its text from the configuration's own title, so the serial number
        // is looked for separately.
        EXPECT_NE(sCaption.find(L"A1234"), std::wstring::npos);
        // Only 507 depends on the case: text 1480 with high pressure, 1481 without.
        std::map<int, std::wstring> const expected = {
            {501, L"Boot 1.02"},
            {502, L"App 3.4"},
            {503, L"Module 5.6"},
            {504, GetApplicationName().Text()},
            {505, L"A1234"},
            {506, L"1000"},
            {507, CStr(c.m_uPressureText).Text()},
        };
        EXPECT_EQ(shown, expected);
        // Both steps were used up, so the dialog really ran as far as the click.
        EXPECT_EQ(input.Remaining(), 0u);
        // The main window was created in this pass's model, which goes at the end of the pass; the
        // global must not keep pointing to it.
        SetAppMainWnd(nullptr);
    }
}
} // namespace
