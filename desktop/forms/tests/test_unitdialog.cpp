// The display units: the dialog opened by the units command on the main menu, a click on a
// unit re-formatting an open form at once, Cancel and OK; and the user's units kept in the
// settings file's "private" section.
#include "appmainwnd.h"
#include "formdialog.h"
#include "formstesting.h"
#include "localescope.h"
#include "numericeditfield.h"
#include "units.h"
#include "unitseldlg.h"
#include "unitselection.h"
#include "unitselectionchangenotify.h"
#include "zmenu.h"

#include "units_ref.inc"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace
{
constexpr int s_iPressure = 1001;
constexpr int s_iUnitsLabel = 1101;
constexpr int s_iPsig = 210;
constexpr int s_iKPag = 211;

class CResetCounter : public CUnitSelectionChangeNotify
{
public:
    void UnitsReset() override { ++m_iResets; }
    int m_iResets = 0;
};

// The factor of a unit of gauge pressure, from the independent reference table.
double ReferenceFactor(std::int16_t nUnit)
{
    for (SUnitRef const& ref : s_aUnitRefs)
        if (ref.m_iKind == GaugePressure.GetIndex() && ref.m_nUnit == nUnit)
            return ref.m_dFactor;
    ADD_FAILURE() << "no reference for unit " << nUnit;
    return 0.0;
}

class CUnitDialogTest : public CFormsTest
{
protected:
    CUnitDialogTest()
    {
        UnitDefaultsSetup();
        m_model.SetMenu(m_pMain->GetHandle(), &m_menu);
        SetAppMainWnd(m_pMain);
        // The groups are the program's for the whole run: registered once.
        SUnitSelectionEntry const group{&GaugePressure, s_iPsig, {12, 21}};
        BindUnitsCommand(30002, GetActiveUnitList().empty() ? 1 : 0, &group);
    }
    ~CUnitDialogTest() override
    {
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            if (h != m_pMain->GetHandle())
                m_model.DestroyWindow(h);
        m_model.SetMenu(m_pMain->GetHandle(), nullptr);
        SetAppMainWnd(nullptr);
        UnitDefaultsSetup();
    }

    // A form with a gauge pressure of 100 psig, open beside the dialog.
    void OpenForm()
    {
        m_pForm = new CVXFormDialog(nullptr, 641); // deletes itself with its window
        m_pForm->AddField(new CVXNumericEditField<double>(
            s_iPressure, &m_dPressure, 8, 2, 0, s_iUnitsLabel, CQuantity(&GaugePressure)));
        ASSERT_TRUE(m_pForm->CreateModeless(m_pMain, 641));
    }
    CWnd* OpenUnitsDialog()
    {
        EXPECT_EQ(m_menu.FireEvent(m_pMain, eEventCommand, CBaseUnitsDialogHandler::eUnitsCommand),
                  1);
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(s_iKPag))
                return p;
        ADD_FAILURE() << "no units dialog";
        return nullptr;
    }
    // The script's input to the dialog, which gets the focus first if it lacks it.
    void Play(CWnd* pDialog)
    {
        CWnd* pFocus = m_model.FromHandle(m_model.GetFocus());
        if (!pFocus || !pFocus->IsChildOf(pDialog->GetHandle()))
            m_model.SetFocus(pDialog->GetDlgItem(s_iPsig)->GetHandle());
        PlayScript(m_model, m_input);
    }
    std::wstring Shown(int iId) { return m_pForm->GetWnd()->GetDlgItem(iId)->GetText(); }
    static bool Checked(CWnd* pDialog, int iId)
    {
        return pDialog->GetDlgItem(iId)->SendMessage(eBmGetCheck) == eBstChecked;
    }

    CLocaleScope m_classic{"C"};
    zMenu m_menu;
    double m_dPressure = 100.0;
    CVXFormDialog* m_pForm = nullptr;
    CResetCounter m_resets;
};

TEST_F(CUnitDialogTest, AClickReformatsTheOpenFormAtOnceAndCancelPutsTheUnitsBack)
{
    OpenForm();
    EXPECT_EQ(Shown(s_iPressure), L"100.00");
    CWnd* pDialog = OpenUnitsDialog();
    ASSERT_TRUE(pDialog);
    EXPECT_TRUE(Checked(pDialog, s_iPsig));

    m_input.Click(s_iKPag);
    Play(pDialog);
    EXPECT_EQ(GaugePressure.GetUnit(), 21);
    EXPECT_TRUE(Checked(pDialog, s_iKPag));
    EXPECT_NEAR(std::stod(Shown(s_iPressure)), 100.0 * ReferenceFactor(21), 0.005);
    EXPECT_EQ(CStr(Shown(s_iUnitsLabel)), GaugePressure.GetUnitText(21, true));
    EXPECT_EQ(m_resets.m_iResets, 1);

    // The unit already chosen: nothing to apply, no reset.
    m_input.Click(s_iKPag);
    Play(pDialog);
    EXPECT_EQ(m_resets.m_iResets, 1);

    TWndHandle const hDialog = pDialog->GetHandle();
    m_input.Click(eIdCancel);
    Play(pDialog);
    EXPECT_FALSE(m_model.FromHandle(hDialog));
    EXPECT_EQ(GaugePressure.GetUnit(), 12);
    EXPECT_EQ(Shown(s_iPressure), L"100.00");
    EXPECT_EQ(m_resets.m_iResets, 2);
    EXPECT_EQ(m_dPressure, 100.0); // only the view changed
}

TEST_F(CUnitDialogTest, OkKeepsTheUnitsChosen)
{
    GaugePressure.SelectUnit(21);
    CWnd* pDialog = OpenUnitsDialog();
    ASSERT_TRUE(pDialog);
    EXPECT_TRUE(Checked(pDialog, s_iKPag)); // opens at the unit in force
    m_input.Click(s_iPsig).Click(eIdOk);
    Play(pDialog);
    EXPECT_EQ(GaugePressure.GetUnit(), 12);
    EXPECT_TRUE(m_model.GetTopLevelWindows().size() == 1);
}

TEST_F(CUnitDialogTest, TheArrowKeysMoveBetweenTheUnitsAndApplyEach)
{
    CWnd* pDialog = OpenUnitsDialog();
    ASSERT_TRUE(pDialog);
    m_input.Key(eVkDown);
    Play(pDialog);
    EXPECT_EQ(GaugePressure.GetUnit(), 21);
    EXPECT_EQ(m_model.GetFocus(), pDialog->GetDlgItem(s_iKPag)->GetHandle());
    m_input.Key(eVkUp);
    Play(pDialog);
    EXPECT_EQ(GaugePressure.GetUnit(), 12);
    EXPECT_EQ(m_resets.m_iResets, 2);
    TWndHandle const hDialog = pDialog->GetHandle();
    m_input.Key(eVkEscape);
    Play(pDialog);
    EXPECT_FALSE(m_model.FromHandle(hDialog));
    EXPECT_EQ(m_resets.m_iResets, 3); // Cancel
}

// ---------------------------------------------------------------------------------------
// The settings file

class CUnitSettingsTest : public testing::Test
{
protected:
    CUnitSettingsTest()
    {
        std::filesystem::create_directories(m_dir);
        UnitDefaultsSetup();
    }
    ~CUnitSettingsTest() override
    {
        std::filesystem::remove_all(m_dir);
        UnitDefaultsSetup();
    }
    CStr File(char const* pszName) const { return CStr((m_dir / pszName).wstring().c_str()); }
    std::string Read(char const* pszName) const
    {
        std::ifstream is(m_dir / pszName);
        std::stringstream ss;
        ss << is.rdbuf();
        return ss.str();
    }

    std::filesystem::path m_dir =
        std::filesystem::path(testing::TempDir()) / ("unitsettings-" + std::to_string(::getpid()));
};

TEST_F(CUnitSettingsTest, TheChosenUnitsAreWrittenAndReadBack)
{
    GaugePressure.SelectUnit(21);
    SaveUnitSelections(File("a.ini"));
    std::string const sText = Read("a.ini");
    EXPECT_NE(sText.find("[private]"), std::string::npos) << sText;
    EXPECT_NE(sText.find("GaugePressure=kPag"), std::string::npos) << sText;

    UnitDefaultsSetup();
    EXPECT_EQ(GaugePressure.GetUnit(), 12);
    EXPECT_GT(LoadUnitSelections(File("a.ini")), 0);
    EXPECT_EQ(GaugePressure.GetUnit(), 21);
    // A follower takes its leader's unit with it.
    EXPECT_EQ(GaugePressureRate.GetUnit(), 21);
}

TEST_F(CUnitSettingsTest, AFileWithoutTheKeysOrWithAnUnknownUnitKeepsTheDefaults)
{
    GaugePressure.SelectUnit(21);
    LoadUnitSelections(File("missing.ini"));
    EXPECT_EQ(GaugePressure.GetUnit(), 12);

    std::ofstream(m_dir / "odd.ini") << "[private]\nGaugePressure=furlongs\n";
    GaugePressure.SelectUnit(21);
    LoadUnitSelections(File("odd.ini"));
    EXPECT_EQ(GaugePressure.GetUnit(), 12);
}
} // namespace
