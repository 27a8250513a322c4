// Number fields on a form of template 641: typed numbers against their limits, values the
// program sets, own limits over a shared formatter, display units changing under the
// fields, the spin field's 500 ms on the one-shot timers' fake clock, and the min-max pair's
// warnings.
#include "formdialog.h"
#include "formstesting.h"
#include "globalformatters.h"
#include "localescope.h"
#include "minmaxsubeditor.h"
#include "numericeditfield.h"
#include "spinbuttonfield.h"
#include "tm1shot.h"
#include "units.h"

#include "units_ref.inc"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

namespace
{
constexpr int s_iPressure = 1001;
constexpr int s_iUnits = 1101;
constexpr int s_iCount = 1002;
constexpr int s_iMinimum = 1003;
constexpr int s_iMaximum = 1004;
constexpr int s_iBuddy = 1005;
constexpr int s_iSpin = 1006;

std::uint32_t s_ulNow = 0;
std::uint32_t FakeNow()
{
    return s_ulNow;
}

// The commit events a field fired, by control id.
struct SEventLog
{
    int OnCommit(zEvent* p)
    {
        m_commits.push_back(static_cast<int>(p->m_nId));
        return 0;
    }
    std::vector<int> m_commits;
};

// One form of template 641 with the fields a test gives it; the one-shot timers run on a
// clock of the test's, the units and the C runtime as every formatted number's test has them.
class CNumberFieldTest : public CFormsTest
{
protected:
    CNumberFieldTest()
    {
        UnitDefaultsSetup();
        s_ulNow = 1000;
        SetTimeSource(&FakeNow);
    }
    ~CNumberFieldTest() override
    {
        if (m_pDlg->GetWnd())
            m_model.DestroyWindow(m_pDlg->GetWnd()->GetHandle());
        else
            delete m_pDlg;
        SetTimeSource(nullptr);
        UnitDefaultsSetup();
    }

    template <class TField> TField* Add(TField* pField)
    {
        m_pDlg->AddField(pField);
        pField->AddHandler(&m_log, &SEventLog::OnCommit, eEventCommit, 0);
        return pField;
    }
    void Open() { ASSERT_TRUE(m_pDlg->CreateModeless(m_pMain, 641)); }
    CWnd* Control(int iId) { return m_pDlg->GetWnd()->GetDlgItem(iId); }
    void Play()
    {
        SInputEvent e;
        while (m_input.NextInput(e))
        {
            m_model.ApplyInput(e);
            m_model.PumpMessages();
        }
    }
    // A person types into the control (its text selected when the focus comes), then
    // leaves it for the Cancel button.
    void Type(int iId, std::wstring const& sText, bool fLeave = true)
    {
        m_model.SetFocus(Control(iId)->GetHandle());
        Control(iId)->SendMessage(eEmSetSel, 0, -1);
        if (sText.empty())
            m_input.Key(eVkDelete);
        else
            m_input.Type(sText);
        Play();
        if (fLeave)
        {
            m_model.SetFocus(Control(eIdCancel)->GetHandle());
            m_model.PumpMessages();
        }
    }
    std::wstring Text(int iId) { return Control(iId)->GetText(); }
    // The spin field of the form on the variable, with its range, the form open.
    void OpenSpin(unsigned short* pValue, unsigned short uMinimum, unsigned short uMaximum)
    {
        Add(new CVXSpinButtonField<unsigned short>(s_iSpin, s_iBuddy, pValue))
            ->SetRange(uMinimum, uMaximum);
        Open();
    }
    static void Advance(std::uint32_t ulMs)
    {
        s_ulNow += ulMs;
        CTimeOneShot::Tick();
    }

    CLocaleScope m_classic{"C"};
    CVXFormDialog* m_pDlg = new CVXFormDialog(nullptr, 641); // deletes itself with its window
    SEventLog m_log;
};

// ---------------------------------------------------------------------------------------
// Typed numbers and the program's values

struct STypedCase
{
    char const* m_pszName;
    std::wstring m_sTyped;
    double m_dStored; // the variable afterwards
    std::wstring m_sShown;
    int m_iCode;
};

class CTypedNumbers : public CNumberFieldTest, public testing::WithParamInterface<STypedCase>
{
};

// Two decimals within 0..1, the variable at 0.5.
TEST_P(CTypedNumbers, AreCheckedAgainstTheShownLimitsAndStoredAsShown)
{
    STypedCase const& c = GetParam();
    double dValue = 0.5;
    auto* pField = Add(new CVXNumericEditField<double>(s_iPressure, &dValue, 6, 2, 0, 0, {}));
    pField->SetLimits(0.0, 1.0);
    Open();
    EXPECT_EQ(Text(s_iPressure), L"0.50");
    Type(s_iPressure, c.m_sTyped);
    EXPECT_EQ(dValue, c.m_dStored);
    EXPECT_EQ(Text(s_iPressure), c.m_sShown);
    EXPECT_EQ(pField->GetErrorCode(), c.m_iCode);
    EXPECT_EQ(m_log.m_commits, c.m_iCode ? std::vector<int>{} : std::vector<int>{s_iPressure});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CTypedNumbers,
    testing::Values(
        // 1.004 shows as 1.00, the limit: inside, and stored as the limit exactly.
        STypedCase{"ShownOnTheLimitIsTheLimit", L"1.004", 1.0, L"1.00", 0},
        STypedCase{"ShownAsMinusZeroIsZero", L"-0.004", 0.0, L"0.00", 0},
        STypedCase{"StoredAsShown", L"0.257", 0.26, L"0.26", 0},
        STypedCase{"ShownAboveTheLimit", L"1.006", 0.5, L"1.006", 2},
        STypedCase{"NoNumber", L"1e", 0.5, L"1e", 4}, STypedCase{"Empty", L"", 0.5, L"", 1}),
    [](testing::TestParamInfo<STypedCase> const& info) { return info.param.m_pszName; });

TEST_F(CNumberFieldTest, SameNumberRetypedWritesNothing)
{
    double dValue = 10.004; // shows as 10.00
    auto* pField = Add(new CVXNumericEditField<double>(s_iPressure, &dValue, 6, 2, 0, 0, {}));
    Open();
    Type(s_iPressure, L"10.0", false);
    EXPECT_TRUE(pField->IsChanged());
    EXPECT_TRUE(pField->Commit());
    EXPECT_EQ(dValue, 10.004);
    EXPECT_FALSE(pField->IsChanged());
    Type(s_iPressure, L"10.01", false);
    EXPECT_TRUE(pField->Commit());
    EXPECT_EQ(dValue, 10.01);
}

TEST_F(CNumberFieldTest, ValueFarOutsideIsKeptWithErrorAndWithoutCommit)
{
    double dValue = 5.0;
    auto* pField = Add(new CVXNumericEditField<double>(s_iPressure, &dValue, 8, 2, 0, 0, {}));
    pField->SetLimits(0.0, 100.0);
    Open();
    EXPECT_EQ(pField->GetStatusText(), CStr(L"Enter a value from 0.00 to 100.00."));
    pField->SetValue(1.0e6);
    EXPECT_EQ(dValue, 1.0e6);
    EXPECT_EQ(Text(s_iPressure), L"1000000.00");
    EXPECT_EQ(pField->GetErrorCode(), CVXField::eErrRange);
    EXPECT_EQ(pField->GetStatusText(),
              CStr(L"The value is outside its range: enter a value from 0.00 to 100.00."));
    EXPECT_TRUE(m_log.m_commits.empty());
    EXPECT_FALSE(m_pDlg->GetOkField()->IsEnabled()); // the form heard of the error
    pField->SetValue(50.0);
    EXPECT_EQ(pField->GetErrorCode(), CVXField::eErrNone);
    EXPECT_EQ(m_log.m_commits, std::vector<int>{s_iPressure});
    EXPECT_TRUE(m_pDlg->GetOkField()->IsEnabled());
}

// Own limits in order are tested as they are; out of order, the formatter's stay in force.
// The shared formatter never changes, and a second field of it knows nothing of them.
struct SSharedCase
{
    char const* m_pszName;
    double m_dMinimum;
    double m_dMaximum;
    int m_iCode;
    double m_dStored;
};

class CSharedQuantity : public CNumberFieldTest, public testing::WithParamInterface<SSharedCase>
{
};

TEST_P(CSharedQuantity, OwnLimitsStayTheFields)
{
    SSharedCase const& c = GetParam();
    TFormattedNumeric<double> limited(g_fmtManifoldPress);
    limited.SetValue(8.0);
    TFormattedNumeric<double> other(g_fmtManifoldPress);
    auto* pLimited = Add(new CVXNumericEditField<double>(s_iPressure, limited, 0, s_iUnits));
    pLimited->SetLimits(c.m_dMinimum, c.m_dMaximum);
    auto* pOther = Add(new CVXNumericEditField<double>(s_iCount, other));
    Open();
    Type(s_iPressure, L"12");
    Type(s_iCount, L"12");
    EXPECT_EQ(pLimited->GetErrorCode(), c.m_iCode);
    EXPECT_EQ(limited.GetValue(), c.m_dStored);
    EXPECT_EQ(pOther->GetErrorCode(), CVXField::eErrNone);
    EXPECT_EQ(other.GetValue(), 12.0);
    EXPECT_EQ(g_fmtManifoldPress.GetMinimum(), 0.01);
    EXPECT_EQ(g_fmtManifoldPress.GetMaximum(), 7650.0);
    EXPECT_EQ(CStr(Control(s_iUnits)->GetText()),
              GasPressure.GetUnitText(GasPressure.GetUnit(), true));
}

INSTANTIATE_TEST_SUITE_P(Cases, CSharedQuantity,
                         testing::Values(SSharedCase{"OwnLimitsRefuse", 5.0, 10.0,
                                                     CVXField::eErrRange, 8.0},
                                         SSharedCase{"OutOfOrderOwnLimitsCountAsNone", 10.0, 5.0,
                                                     CVXField::eErrNone, 12.0}),
                         [](testing::TestParamInfo<SSharedCase> const& info)
                         { return info.param.m_pszName; });

TEST_F(CNumberFieldTest, OwnFormatterKeepsItsLimitsWhenTheNewOnesAreOutOfOrder)
{
    double dValue = 5.0;
    auto* pField = Add(new CVXNumericEditField<double>(s_iPressure, &dValue, 8, 2, 0, 0, {}));
    pField->SetLimits(0.0, 10.0);
    Open();
    pField->SetValue(15.0);
    EXPECT_EQ(pField->GetErrorCode(), CVXField::eErrRange);
    pField->SetLimits(20.0, 1.0); // kept 0..10, and the value tested again
    EXPECT_EQ(pField->GetLowerLimit(), 0.0);
    EXPECT_EQ(pField->GetUpperLimit(), 10.0);
    EXPECT_EQ(pField->GetErrorCode(), CVXField::eErrRange);
    EXPECT_EQ(pField->GetStatusText(),
              CStr(L"The value is outside its range: enter a value from 0.00 to 10.00."));
    pField->SetLimits(0.0, 20.0);
    EXPECT_EQ(pField->GetErrorCode(), CVXField::eErrNone);
    EXPECT_EQ(pField->GetStatusText(), CStr(L"Enter a value from 0.00 to 20.00."));
}

// At attachment a value outside the limits goes onto the nearer one, silently.
TEST_F(CNumberFieldTest, ClampBringsValuesOntoTheLimits)
{
    SFormatSpec const padded{8, 3, SFormatSpec::eFixed, 0.0, 0.0, 0};
    SFormatSpec const unpadded{0, 3, SFormatSpec::eFixed, 0.0, 0.0, 0};
    TFormatter<double> const f(0.0, 100.0, 50.0, padded, unpadded, CQuantity());
    struct SCase
    {
        double m_dValue;
        bool m_fOwnLimits;
        double m_dExpected;
    } const aCases[] = {
        {150.0, false, 100.0}, {-5.0, false, 0.0}, {100.0004, false, 100.0}, {42.0, false, 42.0},
        {60.0, true, 50.0},    {5.0, true, 10.0},  {30.0, true, 30.0},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_dValue << (c.m_fOwnLimits ? " own limits" : ""));
        TFormattedNumeric<double> value(f);
        value.SetValue(c.m_dValue);
        CVXNumericEditField<double> field(s_iPressure, value);
        if (c.m_fOwnLimits)
            field.SetLimits(10.0, 50.0);
        field.SetValid(false, CVXField::eErrRange, false);
        field.ClampToLimits();
        EXPECT_EQ(field.GetFormattedValue().GetValue(), c.m_dExpected);
        EXPECT_EQ(value.GetValue(), c.m_dExpected); // the edited number
        EXPECT_EQ(field.GetErrorCode(), CVXField::eErrNone);
    }
    // Other errors are not the clamp's to clear.
    TFormattedNumeric<double> value(f);
    CVXNumericEditField<double> field(s_iPressure, value);
    field.SetValid(false, 8, false);
    field.ClampToLimits();
    EXPECT_EQ(field.GetErrorCode(), 8);
}

// Every unit of the gas pressure in turn: the pressure field shows 760 mmHg in it, as the
// reference factors convert it, with the unit's label; the plain count never changes.
TEST_F(CNumberFieldTest, UnitChangeReformatsAPressureButNotACount)
{
    double dPressure = 760.0;
    unsigned short uCount = 5;
    Add(new CVXNumericEditField<double>(s_iPressure, &dPressure, 7, 2, 0, s_iUnits,
                                        CQuantity(&GasPressure)));
    Add(new CVXNumericEditField<unsigned short>(s_iCount, &uCount, 4, 0, 0, 0, CQuantity()));
    Open();
    CMessageSequence seq(m_model);
    seq.Only({eWmSetText});
    int iUnits = 0;
    for (SUnitRef const& ref : s_aUnitRefs)
    {
        if (ref.m_iKind != GasPressure.GetIndex())
            continue;
        SCOPED_TRACE(ref.m_nUnit);
        ++iUnits;
        GasPressure.SelectUnit(ref.m_nUnit);
        std::wstring const sShown = Text(s_iPressure);
        std::size_t const uPoint = sShown.find(L'.');
        int const iDecimals =
            uPoint == std::wstring::npos ? 0 : static_cast<int>(sShown.size() - uPoint - 1);
        double const dExpected = 760.0 * ref.m_dFactor + ref.m_dOffset;
        EXPECT_NEAR(std::wcstod(sShown.c_str(), nullptr), dExpected,
                    0.5 * std::pow(10.0, -iDecimals) + 1e-9)
            << std::string(sShown.begin(), sShown.end());
        EXPECT_EQ(CStr(Text(s_iUnits)), CStr(static_cast<unsigned int>(ref.m_uiLabelId)));
    }
    EXPECT_EQ(iUnits, 6);
    EXPECT_EQ(Text(s_iCount), L"5");
    for (SSeqEntry const& e : seq.Entries())
        EXPECT_NE(e.m_iWindow, s_iCount);
    EXPECT_EQ(dPressure, 760.0);
}

// ---------------------------------------------------------------------------------------
// The spin field

struct SSpinCase
{
    char const* m_pszName;
    std::wstring m_sTyped;
    unsigned short m_uStored;
};

class CSpinTyping : public CNumberFieldTest, public testing::WithParamInterface<SSpinCase>
{
};

// Range 1..10, the variable at 5: the typed text counts 500 ms after the last key.
TEST_P(CSpinTyping, TakesTheTextAfterTheWaitWithinItsRange)
{
    SSpinCase const& c = GetParam();
    unsigned short uCycles = 5;
    OpenSpin(&uCycles, 1, 10);
    EXPECT_EQ(Text(s_iBuddy), L"5");
    Type(s_iBuddy, c.m_sTyped, false);
    Advance(499);
    EXPECT_EQ(uCycles, 5);
    EXPECT_TRUE(m_log.m_commits.empty());
    Advance(1);
    EXPECT_EQ(uCycles, c.m_uStored);
    EXPECT_EQ(Text(s_iBuddy), std::to_wstring(c.m_uStored));
    EXPECT_EQ(m_log.m_commits, std::vector<int>{s_iSpin});
    Advance(1000);
    EXPECT_EQ(m_log.m_commits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSpinTyping,
    testing::Values(SSpinCase{"Inside", L"7", 7}, SSpinCase{"AboveTheRange", L"25", 10},
                    SSpinCase{"BelowTheRange", L"0", 1}, SSpinCase{"Empty", L"", 5}),
    [](testing::TestParamInfo<SSpinCase> const& info) { return info.param.m_pszName; });

TEST_F(CNumberFieldTest, SpinWaitStartsAgainWithEveryChange)
{
    unsigned short uCycles = 5;
    OpenSpin(&uCycles, 1, 10);
    Type(s_iBuddy, L"2", false);
    Advance(300);
    m_input.Type(L"5");
    Play();
    Advance(300); // 600 ms after the first key, 300 after the last
    EXPECT_EQ(uCycles, 5);
    Advance(200);
    EXPECT_EQ(uCycles, 10);
    EXPECT_EQ(m_log.m_commits, std::vector<int>{s_iSpin});
}

TEST_F(CNumberFieldTest, SpinArrowStepsTheBuddyAndCommitsAfterTheWait)
{
    unsigned short uCycles = 5;
    OpenSpin(&uCycles, 1, 10);
    CWnd* pUpDown = Control(s_iSpin);
    // The control sits in the buddy's right end.
    EXPECT_EQ(pUpDown->GetRect().m_right,
              Control(s_iBuddy)->GetRect().m_right + pUpDown->GetRect().Width());
    for (int i = 0; i < 7; ++i)
        m_input.ClickAt(SPoint{2, 2}, pUpDown->GetHandle());
    Play();
    EXPECT_EQ(Text(s_iBuddy), L"10"); // the control stops at its upper limit
    EXPECT_EQ(m_model.GetFocus(), Control(s_iBuddy)->GetHandle());
    EXPECT_EQ(uCycles, 5);
    Advance(500);
    EXPECT_EQ(uCycles, 10);
    EXPECT_EQ(m_log.m_commits, std::vector<int>{s_iSpin});
}

// A spin field of a form's own: steps of two, and only even values kept.
class CEvenSpin : public CVXSpinButtonField<unsigned short>
{
public:
    using CVXSpinButtonField::CVXSpinButtonField;

protected:
    void OnDeltaPos(SNmUpDown* pNm) override { pNm->m_iDelta *= 2; }
    unsigned short OnValue(unsigned short* pValue) override
    {
        return static_cast<unsigned short>(*pValue + *pValue % 2);
    }
};

TEST_F(CNumberFieldTest, SpinHooksChangeTheStepAndTheValueKept)
{
    unsigned short uCycles = 2;
    Add(new CEvenSpin(s_iSpin, s_iBuddy, &uCycles))->SetRange(1, 10);
    Open();
    m_input.ClickAt(SPoint{2, 2}, Control(s_iSpin)->GetHandle());
    Play();
    EXPECT_EQ(Text(s_iBuddy), L"4");
    Type(s_iBuddy, L"7", false);
    Advance(500);
    EXPECT_EQ(uCycles, 8);
    EXPECT_EQ(Text(s_iBuddy), L"8");
}

TEST_F(CNumberFieldTest, SpinPositionOutsideTheRangeStartsAtTheMinimum)
{
    unsigned short uCycles = 40;
    OpenSpin(&uCycles, 2, 10);
    EXPECT_EQ(LowWord(static_cast<std::uintptr_t>(Control(s_iSpin)->SendMessage(eUdmGetPos))), 2u);
    EXPECT_EQ(Text(s_iBuddy), L"2");
    Advance(500);
    EXPECT_EQ(uCycles, 2);
}

// ---------------------------------------------------------------------------------------
// The min-max pair

class CMinMaxTest : public CNumberFieldTest
{
protected:
    CVXMinMaxSubEditor<double>* MakePair(double dGap)
    {
        m_pMin = Add(new CVXNumericEditField<double>(s_iMinimum, &m_dMin, 6, 2, 0, 0, {}));
        m_pMax = Add(new CVXNumericEditField<double>(s_iMaximum, &m_dMax, 6, 2, 0, 0, {}));
        return new CVXMinMaxSubEditor<double>(m_pDlg, m_pMin, m_pMax, dGap);
    }
    // A text as if typed: the control reports the change as for a person's keys.
    void Put(int iId, wchar_t const* psz) { Control(iId)->SetWindowText(psz); }

    double m_dMin = 5.0;
    double m_dMax = 5.0;
    CVXNumericEditField<double>* m_pMin = nullptr;
    CVXNumericEditField<double>* m_pMax = nullptr;
};

TEST_F(CMinMaxTest, GapZeroTakesEqualValuesAndWarnsTheMaximumBelow)
{
    MakePair(0.0);
    Open();
    EXPECT_EQ(m_pMin->GetErrorCode(), CVXField::eErrNone);
    EXPECT_EQ(m_pMax->GetErrorCode(), CVXField::eErrNone);
    Put(s_iMaximum, L"4.9");
    EXPECT_EQ(m_pMax->GetErrorCode(), CVXField::eErrWarning);
    EXPECT_EQ(m_pMax->GetStatusText(), CStr(1706));
    EXPECT_EQ(m_model.GetCtlColor(Control(s_iMaximum)->GetHandle()).m_crBackground,
              CVXEditField::s_crWarning);
    Put(s_iMaximum, L"6");
    EXPECT_EQ(m_pMax->GetErrorCode(), CVXField::eErrNone);
    EXPECT_EQ(m_pMin->GetErrorCode(), CVXField::eErrNone);
}

TEST_F(CMinMaxTest, GapOneWarnsTheMinimumUntilTheMaximumMakesRoom)
{
    m_dMax = 10.0;
    MakePair(1.0);
    Open();
    std::vector<TWndHandle> repainted;
    SWinDriver driver;
    driver.m_fnInvalidate = [&](CWnd const& wnd) { repainted.push_back(wnd.GetHandle()); };
    m_model.SetDriver(driver);
    Put(s_iMinimum, L"9.5");
    EXPECT_EQ(m_pMin->GetErrorCode(), CVXField::eErrWarning);
    EXPECT_FALSE(m_pDlg->GetOkField()->IsEnabled());
    repainted.clear();
    Put(s_iMaximum, L"11");
    EXPECT_EQ(m_pMin->GetErrorCode(), CVXField::eErrNone);
    EXPECT_EQ(m_pMax->GetErrorCode(), CVXField::eErrNone);
    EXPECT_NE(std::find(repainted.begin(), repainted.end(), Control(s_iMinimum)->GetHandle()),
              repainted.end());
    EXPECT_TRUE(m_pDlg->GetOkField()->IsEnabled());
    EXPECT_EQ(m_dMin, 5.0); // nothing changes a value
    m_model.SetDriver(SWinDriver{});
}

TEST_F(CMinMaxTest, OtherErrorsStayAndAnEmptyFieldShowsItsOwn)
{
    m_dMax = 10.0;
    auto* pPair = MakePair(1.0);
    m_pMin->SetLimits(0.0, 20.0);
    Open();
    m_pMin->SetValue(25.0); // out of its range, and too close to the maximum
    ASSERT_EQ(m_pMin->GetErrorCode(), CVXField::eErrRange);
    pPair->Refresh();
    EXPECT_EQ(m_pMin->GetErrorCode(), CVXField::eErrRange);

    // A warned field emptied keeps the warning, as edits keep their first error; the next
    // check gives it the error of its own.
    m_pMin->SetValue(5.0);
    Put(s_iMinimum, L"9.5");
    ASSERT_EQ(m_pMin->GetErrorCode(), CVXField::eErrWarning);
    Put(s_iMinimum, L"");
    EXPECT_EQ(m_pMin->GetErrorCode(), CVXField::eErrWarning);
    pPair->Refresh();
    EXPECT_EQ(m_pMin->GetErrorCode(), CVXField::eErrEmpty);
    EXPECT_EQ(m_pMin->GetStatusText(), CStr(1701));
    EXPECT_EQ(m_pMax->GetErrorCode(), CVXField::eErrNone);
}
} // namespace
