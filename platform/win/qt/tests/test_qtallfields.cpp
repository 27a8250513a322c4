// A frame with every field kind on two tabs, run twice: once on the model alone with a
// script, once shown by the Qt driver and worked through Qt's window events. The first tab
// holds a pressure with its units, a spin field, a check box governing it, a radio group
// governing the pressure, an icon button with its tip and a minimum-maximum pair; the second
// a grid whose number column refuses letters. A radio button and a spin arrow are clicked,
// the second tab chosen, a grid cell clicked and typed into; the two records are equal.
#include "buttonfield.h"
#include "checkfield.h"
#include "gridfield.h"
#include "localescope.h"
#include "minmaxsubeditor.h"
#include "numericeditfield.h"
#include "qttabscene.h"
#include "qttesting.h"
#include "radiofield.h"
#include "spinbuttonfield.h"
#include "tm1shot.h"
#include "units.h"

#include <QApplication>
#include <QTest>

#include <cwctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
enum : int
{
    ePressure = 1001,
    eUnits = 1101,
    eMinimum = 1003,
    eMaximum = 1004,
    eBuddy = 1005,
    eSpin = 1006,
    eAuto = 1201,
    eFast = 1211,
    eNormal = 1212,
    eSlow = 1213,
    eOpen = 1240,
    eGrid = 1200
};

std::uint32_t s_uNow = 0;
std::uint32_t Now()
{
    return s_uNow;
}

// What the form shows and edits.
struct SRecord
{
    double m_dPressure = 760.0;
    unsigned short m_uCycles = 5;
    bool m_fAuto = true;
    int m_iMode = 2; // slow
    double m_dMinimum = 1.0;
    double m_dMaximum = 5.0;
    std::vector<std::wstring> m_volumes{L"12", L"7", L"300"};
};

class CDigitsCell : public CVXBaseGridCell
{
public:
    bool AcceptsChar(wchar_t c) override { return !std::iswalpha(static_cast<wint_t>(c)); }
};

// Three gases with their volumes; the volume column is the record's.
class CGasData : public CVXGridData
{
public:
    explicit CGasData(SRecord& record) : m_record(record) {}

    void Load() override
    {
        CVXGridField& grid = *GetGrid();
        grid.SetRowCount(4);
        grid.SetColumnCount(3);
        grid.SetColumnWidth(0, 24);
        grid.SetItemText(0, 1, L"Gas");
        grid.SetItemText(0, 2, L"Volume");
        wchar_t const* const apszGases[] = {L"Argon", L"Helium", L"Nitrogen"};
        for (int r = 1; r < 4; ++r)
        {
            grid.SetItemText(r, 0, std::to_wstring(r));
            grid.SetItemText(r, 1, apszGases[r - 1]);
            grid.SetItemText(r, 2, m_record.m_volumes[static_cast<std::size_t>(r - 1)]);
            grid.SetCellType(r, 2, CGridCtrl::CellType<CDigitsCell>());
        }
    }
    bool ValidateCellText(int, int, CStr const& sText) override { return !sText.IsEmpty(); }
    void SetCellText(int iRow, int iColumn, CStr const& sText) override
    {
        if (iColumn == 1)
            m_record.m_volumes[static_cast<std::size_t>(iRow)] = sText.Text();
    }

    SRecord& m_record;
};

// One run of the frame with its two tabs, on the fake clock, the C locale and the default
// units.
class CScene : public CTabScene
{
public:
    CScene()
    {
        UnitDefaultsSetup();
        s_uNow = 5000;
        m_model.SetClock(&Now);
        SetTimeSource(&Now);
    }
    ~CScene() override
    {
        DestroyMain(); // the fields reach the record
        SetTimeSource(nullptr);
        UnitDefaultsSetup();
    }

    void Build()
    {
        MakeFrame(SRect{0, 0, 560, 320}, L"Samples", SRect{10, 30, 550, 310}, L"Run 7");
        AddEditor(650, L"Pressure and cycles", [this](CVXFormView& v) { AddFirstFields(v); });
        AddEditor(651, L"Gas volumes",
                  [this](CVXFormView& v)
                  { v.AddField(m_pGrid = new CVXGridField(eGrid, &m_gases)); });
        Finish();
    }

    CWnd* Control(int iView, int iId) const
    {
        return m_pFrame->m_editors[static_cast<std::size_t>(iView)]->GetWnd()->GetDlgItem(iId);
    }
    // A point of a control's client area, in the main window's (the screen's).
    SPoint InMain(CWnd const* pControl, SPoint pt) const
    {
        return m_model.ClientToScreen(pControl->GetHandle(), pt);
    }

    CLocaleScope m_classic{"C"};
    SRecord m_record;
    CGasData m_gases{m_record};
    CVXNumericEditField<double>* m_pPressure = nullptr;
    CVXGridField* m_pGrid = nullptr;

private:
    void AddFirstFields(CVXFormView& view)
    {
        SRecord& r = m_record;
        m_pPressure = new CVXNumericEditField<double>(ePressure, &r.m_dPressure, 7, 2, 0, eUnits,
                                                      CQuantity(&GasPressure));
        auto* pSpin = new CVXSpinButtonField<unsigned short>(eSpin, eBuddy, &r.m_uCycles);
        pSpin->SetRange(1, 10);
        auto* pAuto = new CVXCheckField(eAuto, &r.m_fAuto);
        pAuto->EnableWhenChecked(pSpin, false);
        auto* pMode = new CVXRadioField(eFast, eSlow, &r.m_iMode);
        pMode->EnableWhenSelected(m_pPressure, eFast);
        pMode->EnableWhenSelected(m_pPressure, eNormal);
        auto* pMinimum = new CVXNumericEditField<double>(eMinimum, &r.m_dMinimum, 6, 2, 0, 0, {});
        auto* pMaximum = new CVXNumericEditField<double>(eMaximum, &r.m_dMaximum, 6, 2, 0, 0, {});
        for (CVXField* p :
             std::initializer_list<CVXField*>{m_pPressure, pSpin, pAuto, pMode, pMinimum, pMaximum})
            view.AddField(p);
        new CVXMinMaxSubEditor<double>(&view, pMinimum, pMaximum, 0.5);
        // A group of its own: the radio buttons' arrow keys stop before it.
        view.AddField(new CVXButtonField(&view, SRect{420, 130, 444, 154},
                                         eWsChild | eWsVisible | eWsTabStop | eWsGroup,
                                         CStr(L"&Open"), eOpen, 2100));
    }
};

// One thing a person does: a click on a button, a click at a point of the main window's
// client area, a character or a key for the window with the focus, or the clock moving on.
// The driver makes a press and release on a button the model's click on that window, which
// the script's click by id gives too; elsewhere it hands over the points.
struct SAction
{
    int m_iButton = 0;
    SPoint m_pt{-1, -1};
    wchar_t m_cChar = 0;
    unsigned int m_uKey = 0;
    std::uint32_t m_uWaitMs = 0;
    char const* m_pszShot = nullptr; // a screenshot before the action, or without one
};

std::vector<std::function<SAction(CScene const&)>> Steps()
{
    return {
        [](CScene const&) { return SAction{.m_iButton = eNormal}; },
        // The up arrow.
        [](CScene const& s) {
            return SAction{.m_pt = s.InMain(s.Control(0, eSpin), SPoint{8, 5})};
        },
        // The spin field takes the step once the wait is over.
        [](CScene const&)
        { return SAction{.m_uWaitMs = CVXSpinButtonField<unsigned short>::eTakeAfterMs}; },
        [](CScene const& s)
        { return SAction{.m_pt = s.InMain(s.Tabs(), s.TabPoint(1)), .m_pszShot = "tab1"}; },
        [](CScene const& s)
        {
            SRect const r = s.m_pGrid->GetCellRect(2, 2);
            return SAction{
                .m_pt = s.InMain(s.m_pGrid->GetSafeWnd(),
                                 SPoint{(r.m_left + r.m_right) / 2, (r.m_top + r.m_bottom) / 2})};
        },
        [](CScene const&) { return SAction{.m_cChar = L'4'}; },
        [](CScene const&) { return SAction{.m_cChar = L'x'}; }, // refused
        [](CScene const&) { return SAction{.m_cChar = L'2'}; },
        [](CScene const&) { return SAction{.m_uKey = eVkReturn}; },
        [](CScene const&) { return SAction{.m_pszShot = "tab2"}; },
    };
}

void Wait(std::uint32_t uMs)
{
    s_uNow += uMs;
    CTimeOneShot::Tick();
}

void Script(CScriptedInput& input, CScene const& s, SAction const& a)
{
    if (a.m_iButton)
        input.Click(a.m_iButton);
    else if (a.m_pt.m_x >= 0)
        input.ClickAt(a.m_pt, s.m_pMain->GetHandle());
    else if (a.m_cChar)
        input.Type(std::wstring(1, a.m_cChar));
    else if (a.m_uKey)
        input.Key(a.m_uKey);
    else if (a.m_uWaitMs)
        input.Call([uMs = a.m_uWaitMs] { Wait(uMs); });
}

void Perform(CScene const& s, SAction const& a)
{
    if (a.m_iButton)
    {
        CWnd* p = s.Control(0, a.m_iButton);
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(QtDriver().Widget(p->GetHandle()), Qt::LeftButton);
    }
    else if (a.m_pt.m_x >= 0)
        ClickInWindow(s.m_pMain->GetHandle(), a.m_pt);
    else if (a.m_cChar || a.m_uKey)
    {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        if (a.m_cChar)
            QTest::keyClick(pFocus, static_cast<char>(a.m_cChar));
        else
            QTest::keyClick(pFocus, Qt::Key_Return); // the steps' only key
    }
    else if (a.m_uWaitMs)
    {
        // The model's loop comes round and the clock has moved on, as in the script.
        SInputEvent e;
        e.m_eKind = SInputEvent::eCall;
        e.m_fnCall = [uMs = a.m_uWaitMs] { Wait(uMs); };
        QtDriver().QueueInput(e);
    }
}

void ExpectDone(CScene const& s)
{
    EXPECT_EQ(s.m_record.m_iMode, 1);
    EXPECT_TRUE(s.m_pPressure->IsEnabled()); // the normal mode's rule
    EXPECT_EQ(s.m_record.m_uCycles, 6);
    EXPECT_EQ(s.Control(0, eBuddy)->GetText(), L"6");
    EXPECT_EQ(s.m_pFrame->m_pTabs->GetCurrentTab(), 1);
    EXPECT_TRUE(s.m_pFrame->m_editors[1]->GetWnd()->IsWindowVisible());
    EXPECT_FALSE(s.m_pFrame->m_editors[0]->GetWnd()->IsWindowVisible());
    EXPECT_EQ(s.m_record.m_volumes, (std::vector<std::wstring>{L"12", L"42", L"300"}));
    EXPECT_FALSE(s.m_pGrid->IsEditing());
}

TEST(QtAllFields, APersonsClicksAndKeysGiveTheSameMessagesAsTheScript)
{
    auto const steps = Steps();
    std::vector<SSeqEntry> scriptedRecord;
    {
        CScene s;
        CScriptedInput input;
        s.m_model.SetInputSource(&input);
        s.Build();
        EXPECT_FALSE(s.m_pPressure->IsEnabled()); // slow: the pressure rests
        EXPECT_TRUE(RunScriptedSteps(s.m_model, input, steps.size(),
                                     [&](std::size_t i) { Script(input, s, steps[i](s)); }));
        scriptedRecord = s.m_seq.Entries();
        ExpectDone(s);
    }
    ASSERT_FALSE(scriptedRecord.empty());

    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    CScene s;
    CQtAttachment attachment(s.m_model);
    s.Build();
    WhenShownDoSteps(
        s.m_pMain->GetHandle(), steps.size(),
        [&](std::size_t i)
        {
            SAction const a = steps[i](s);
            if (a.m_pszShot)
            {
                EXPECT_TRUE(QtSystem().SaveScreenshot(s.m_pMain->GetHandle(),
                                                      sDir + "/allfields_" + a.m_pszShot + ".png"));
            }
            Perform(s, a);
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(s.m_model));
    EXPECT_TRUE(s.m_seq.Matches(WithPoints(scriptedRecord)));
    ExpectDone(s);
}
} // namespace
