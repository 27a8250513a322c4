// Button, check and radio fields on template 620 run modally through the window model: the
// rules of check boxes and radio groups as the enabling messages their targets receive,
// beside the click events the form hears; Enter on a push button; buttons with icons.
#include "buttonfield.h"
#include "checkfield.h"
#include "editfield.h"
#include "formdialog.h"
#include "formstesting.h"
#include "radiofield.h"
#include "winbuttons.h"
#include "wintooltip.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
struct SRecord
{
    bool m_fAuto = true;
    short m_sDegas = 0;
    int m_iMode = 0;
    CStr m_sA{L"a"};
    CStr m_sB{L"b"};
};

// Template 620: check boxes 1201 (bound to a bool) and 1202 (a short), radio buttons 1211 to
// 1213 (an int), edits A (1221) and B (1222), push button 1231. Every click event is noted.
class CButtonsDlg : public CVXFormDialog
{
public:
    CButtonsDlg(CWnd* pParent, SRecord& record, CMessageSequence& seq, int iTemplate = 620)
        : CVXFormDialog(pParent, iTemplate), m_seq(seq)
    {
        m_pAuto = new CVXCheckField(1201, &record.m_fAuto);
        m_pDegas = new CVXCheckField(1202, &record.m_sDegas);
        m_pMode = new CVXRadioField(1211, 1213, &record.m_iMode);
        m_pA = new CVXTextEditField(1221, &record.m_sA, 10);
        m_pB = new CVXTextEditField(1222, &record.m_sB, 10);
        m_pPush = new CVXButtonField(1231);
        for (CVXField* p :
             std::initializer_list<CVXField*>{m_pAuto, m_pDegas, m_pMode, m_pA, m_pB, m_pPush})
        {
            AddField(p);
            p->AddHandler(this, &CButtonsDlg::OnClick, eEventClick, 0);
        }
    }
    bool OnInitDialog() override
    {
        bool const fBound = CVXFormDialog::OnInitDialog();
        // The buttons of the group exist now; they fire too.
        for (int iId = 1211; iId <= 1213; ++iId)
            if (CVXRadioButton* p = m_pMode->FindButton(iId))
                p->AddHandler(this, &CButtonsDlg::OnClick, eEventClick, 0);
        return fBound;
    }
    int OnClick(zEvent* p)
    {
        m_seq.Note("Click", p->m_nId);
        return 0;
    }

    CMessageSequence& m_seq;
    CVXCheckField* m_pAuto;
    CVXCheckField* m_pDegas;
    CVXRadioField* m_pMode;
    CVXTextEditField* m_pA;
    CVXTextEditField* m_pB;
    CVXButtonField* m_pPush;
};

SSeqEntry Enabled(int iId, bool fEnabled)
{
    return SentW(iId, eWmEnable, fEnabled ? 1 : 0);
}

// The owner is disabled while the dialog runs.
std::vector<SSeqEntry> Modal(std::vector<SSeqEntry> rows)
{
    rows.insert(rows.begin(), Enabled(0, false));
    rows.push_back(Enabled(0, true));
    return rows;
}

class CButtonFieldTest : public CFormsTest
{
public:
    using CFormsTest::m_input;
    using CFormsTest::m_model;

    // Runs the dialog with the rules made first, the script given, then Escape.
    void Run(SRecord& record, std::function<void(CButtonsDlg&)> const& rules,
             std::function<void(CButtonFieldTest&, CButtonsDlg&)> const& script)
    {
        m_pDlg = std::make_unique<CButtonsDlg>(m_pMain, record, m_seq);
        rules(*m_pDlg);
        script(*this, *m_pDlg);
        m_input.Key(eVkEscape);
        m_pDlg->RunModal();
    }
    void Call(std::function<void()> fn) { m_input.Call(std::move(fn)); }
    CWnd* Item(int iId) const { return m_pDlg->GetWnd()->GetDlgItem(iId); }
    bool IsEnabled(int iId) const { return Item(iId)->IsEnabled(); }

    CMessageSequence m_seq{m_model};
    std::unique_ptr<CButtonsDlg> m_pDlg;
};

// ---------------------------------------------------------------------------------------
// Rules: each case makes its rules, clicks and calls, and records the enabling messages of
// the windows and the click events; A is 1221, B 1222.

struct SRuleCase
{
    char const* m_pszName;
    bool m_fAuto;
    short m_sDegas;
    int m_iMode;
    std::function<void(CButtonsDlg&)> m_rules;
    std::function<void(CButtonFieldTest&, CButtonsDlg&)> m_script;
    std::vector<SSeqEntry> m_seq; // within the owner's disabling
    bool m_fAEnabled;             // at the end
};

class CRuleCases : public CButtonFieldTest, public testing::WithParamInterface<SRuleCase>
{
};

TEST_P(CRuleCases, TargetsFollowTheRules)
{
    SRuleCase const& c = GetParam();
    SRecord record;
    record.m_fAuto = c.m_fAuto;
    record.m_sDegas = c.m_sDegas;
    record.m_iMode = c.m_iMode;
    m_seq.Only({eWmEnable});
    bool fAEnabled = false;
    Run(record, c.m_rules,
        [&](CButtonFieldTest& t, CButtonsDlg& dlg)
        {
            c.m_script(t, dlg);
            t.Call([&] { fAEnabled = t.IsEnabled(1221); });
        });
    EXPECT_TRUE(m_seq.Matches(Modal(c.m_seq)));
    EXPECT_EQ(fAEnabled, c.m_fAEnabled);
}

void Click(CButtonFieldTest& t, int iId)
{
    t.m_input.Click(iId);
}

INSTANTIATE_TEST_SUITE_P(
    CheckBoxes, CRuleCases,
    testing::Values(
        SRuleCase{"UncheckingDisablesTheTarget",
                  true,
                  0,
                  0,
                  [](CButtonsDlg& d) { d.m_pAuto->EnableWhenChecked(d.m_pA, true); },
                  [](CButtonFieldTest& t, CButtonsDlg&) { Click(t, 1201); },
                  {Enabled(1221, false), Noted("Click", 1201)},
                  false},
        // The box disabled takes its target along; enabled again it applies its rule anew.
        SRuleCase{
            "DisablingTheBoxDisablesTheTarget",
            true,
            0,
            0,
            [](CButtonsDlg& d) { d.m_pAuto->EnableWhenChecked(d.m_pA, true); },
            [](CButtonFieldTest& t, CButtonsDlg& d)
            {
                t.Call([&d] { d.m_pAuto->Disable(); });
                t.Call([&d] { d.m_pAuto->Enable(true); });
            },
            {Enabled(1201, false), Enabled(1221, false), Enabled(1201, true), Enabled(1221, true)},
            true},
        SRuleCase{"WithoutTheFlagTheTargetStays",
                  true,
                  0,
                  0,
                  [](CButtonsDlg& d) { d.m_pAuto->EnableWhenChecked(d.m_pA, false); },
                  [](CButtonFieldTest& t, CButtonsDlg& d)
                  { t.Call([&d] { d.m_pAuto->Disable(); }); },
                  {Enabled(1201, false)},
                  true},
        // Checked, the first rule enables A and the later one disables it; each application
        // of the rules takes them in that order.
        SRuleCase{"TheLaterRuleDecides",
                  true,
                  0,
                  0,
                  [](CButtonsDlg& d)
                  {
                      d.m_pAuto->EnableWhenChecked(d.m_pA, true);
                      d.m_pAuto->DisableWhenChecked(d.m_pA, true);
                  },
                  [](CButtonFieldTest& t, CButtonsDlg&) { Click(t, 1201); },
                  {Enabled(1221, false), Enabled(1221, true), Enabled(1221, false),
                   Enabled(1221, true), Noted("Click", 1201)},
                  true},
        // Two boxes on one target: the one clicked last decides.
        SRuleCase{"TheBoxClickedLastDecidesEnabling",
                  false,
                  0,
                  0,
                  [](CButtonsDlg& d)
                  {
                      d.m_pAuto->EnableWhenChecked(d.m_pA, true);
                      d.m_pDegas->DisableWhenChecked(d.m_pA, true);
                  },
                  [](CButtonFieldTest& t, CButtonsDlg&)
                  {
                      Click(t, 1202);
                      Click(t, 1201);
                  },
                  {Enabled(1221, false), Enabled(1221, true), Enabled(1221, false),
                   Noted("Click", 1202), Enabled(1221, true), Noted("Click", 1201)},
                  true},
        SRuleCase{"TheBoxClickedLastDecidesDisabling",
                  false,
                  0,
                  0,
                  [](CButtonsDlg& d)
                  {
                      d.m_pAuto->EnableWhenChecked(d.m_pA, true);
                      d.m_pDegas->DisableWhenChecked(d.m_pA, true);
                  },
                  [](CButtonFieldTest& t, CButtonsDlg&)
                  {
                      Click(t, 1201);
                      Click(t, 1202);
                  },
                  {Enabled(1221, false), Enabled(1221, true), Noted("Click", 1201),
                   Enabled(1221, false), Noted("Click", 1202)},
                  false}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

// A on choices 1 and 2 (1212, 1213), B off on choice 0 (1211). The group fires with its
// first id, then the button with its own.
void TwoChoices(CButtonsDlg& d)
{
    d.m_pMode->EnableWhenSelected(d.m_pA, 1212);
    d.m_pMode->EnableWhenSelected(d.m_pA, 1213);
    d.m_pMode->DisableWhenSelected(d.m_pB, 1211);
}

INSTANTIATE_TEST_SUITE_P(
    RadioGroups, CRuleCases,
    testing::Values(SRuleCase{"ChoiceTwoEnablesAlthoughChoiceOneSaysNo",
                              true,
                              0,
                              0,
                              TwoChoices,
                              [](CButtonFieldTest& t, CButtonsDlg&) { Click(t, 1213); },
                              {Enabled(1221, false), Enabled(1222, false), Enabled(1221, true),
                               Enabled(1222, true), Noted("Click", 1211), Noted("Click", 1213)},
                              true},
                    SRuleCase{"ChoiceOneToo",
                              true,
                              0,
                              2,
                              TwoChoices,
                              [](CButtonFieldTest& t, CButtonsDlg&) { Click(t, 1212); },
                              {Noted("Click", 1211), Noted("Click", 1212)},
                              true},
                    SRuleCase{"ChoiceZeroDisablesBoth",
                              true,
                              0,
                              1,
                              TwoChoices,
                              [](CButtonFieldTest& t, CButtonsDlg&) { Click(t, 1211); },
                              {Enabled(1221, false), Enabled(1222, false), Noted("Click", 1211),
                               Noted("Click", 1211)},
                              false},
                    // Arrow keys move the check through the group like clicks.
                    SRuleCase{"ArrowKeyChoosesToo",
                              true,
                              0,
                              0,
                              TwoChoices,
                              [](CButtonFieldTest& t, CButtonsDlg& d)
                              {
                                  t.Call([&d] { d.m_pMode->SetFocus(); });
                                  t.m_input.Key(eVkDown);
                              },
                              {Enabled(1221, false), Enabled(1222, false), Enabled(1221, true),
                               Enabled(1222, true), Noted("Click", 1211), Noted("Click", 1212)},
                              true}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

TEST_F(CButtonFieldTest, ClicksCommitToTheRecord)
{
    SRecord record;
    record.m_iMode = 5; // out of range: the first choice
    std::vector<int> modes;
    Run(
        record, [](CButtonsDlg& d) { EXPECT_EQ(d.m_pMode->GetValue(), 0); },
        [&](CButtonFieldTest& t, CButtonsDlg& d)
        {
            t.Call([&] { modes.push_back(d.m_pMode->GetValue()); });
            Click(t, 1213);
            Click(t, 1202);
            t.Call(
                [&]
                {
                    modes.push_back(d.m_pMode->GetValue());
                    EXPECT_TRUE(d.m_pDegas->IsChecked());
                    EXPECT_EQ(t.Item(1211)->SendMessage(eBmGetCheck), 0);
                    EXPECT_EQ(t.Item(1213)->SendMessage(eBmGetCheck), TLResult(eBstChecked));
                    d.m_pAuto->SetCheck(false);
                    EXPECT_EQ(t.Item(1201)->SendMessage(eBmGetCheck), 0);
                });
        });
    EXPECT_EQ(modes, (std::vector<int>{0, 2}));
    EXPECT_EQ(record.m_sDegas, 1);
    EXPECT_FALSE(record.m_fAuto);
    EXPECT_EQ(record.m_iMode, 2);
}

// An index beyond the group becomes 0, whether the record had it from the start or got it
// before the form's window was made.
TEST_F(CButtonFieldTest, BoundIndexOfFiveBecomesZero)
{
    for (bool fBeforeAttach : {false, true})
    {
        SRecord record;
        record.m_iMode = 5;
        int iChecked = -1;
        Run(
            record,
            [&](CButtonsDlg&)
            {
                if (fBeforeAttach)
                    record.m_iMode = 5;
            },
            [&](CButtonFieldTest& t, CButtonsDlg&) {
                t.Call([&]
                       { iChecked = static_cast<int>(t.Item(1211)->SendMessage(eBmGetCheck)); });
            });
        EXPECT_EQ(record.m_iMode, 0) << fBeforeAttach;
        EXPECT_EQ(iChecked, static_cast<int>(eBstChecked)) << fBeforeAttach;
    }
}

// Template 621 lacks 1212: the group works with the other two; showing or hiding the missing
// one shows nothing.
TEST_F(CButtonFieldTest, MissingRadioIdChangesNothingVisible)
{
    SRecord record;
    record.m_iMode = 1; // the missing one
    CButtonsDlg dlg(m_pMain, record, m_seq, 621);
    dlg.m_pMode->SetItemText(1213, CStr(L"&Very slow"));
    CMessageSequence shown(m_model);
    m_input.Call(
        [&]
        {
            EXPECT_EQ(dlg.m_pMode->GetWnds().size(), 2u);
            EXPECT_EQ(dlg.GetWnd()->GetDlgItem(1213)->GetText(), L"&Very slow");
            shown.Only({eWmShowWindow});
            shown.Clear();
            dlg.m_pMode->ShowItem(1212, false);
            dlg.m_pMode->ShowItem(1212, true);
            dlg.m_pMode->ShowItem(1213, false);
            EXPECT_SEQUENCE(shown, {SentW(1213, eWmShowWindow, 0)});
        });
    m_input.Click(1211);
    m_input.Key(eVkEscape);
    dlg.RunModal();
    EXPECT_EQ(record.m_iMode, 0); // the click committed at once; Cancel takes nothing back
}

// ---------------------------------------------------------------------------------------
// Push buttons

struct SClicks
{
    int OnClick(zEvent*)
    {
        ++m_iCount;
        return 0;
    }
    int m_iCount = 0;
};

struct SEnterCase
{
    char const* m_pszName;
    bool m_fInDialog;
};

class CEnterCases : public CButtonFieldTest, public testing::WithParamInterface<SEnterCase>
{
};

TEST_P(CEnterCases, EnterOnAPushButtonFiresOnce)
{
    m_seq.Only({eWmCommand, eWmChar});
    if (GetParam().m_fInDialog)
    {
        SRecord record;
        Run(
            record, [](CButtonsDlg&) {},
            [](CButtonFieldTest& t, CButtonsDlg&)
            {
                t.Call([&t] { t.m_model.SetFocus(t.Item(1231)->GetHandle()); });
                t.m_input.Key(eVkReturn);
            });
        // The dialog manager takes the key's character; Escape's too.
        EXPECT_TRUE(m_seq.Matches({Noted("Click", 1231),
                                   SentW(620, eWmCommand, MakeWParam(1231, eBnClicked)),
                                   SentW(620, eWmCommand, MakeWParam(eIdCancel, eBnClicked))}));
        return;
    }
    // Under the plain main window, where no dialog manager takes the key's character.
    SCreateParams params;
    params.m_eKind = EWndKind::eButton;
    params.m_iId = 1231;
    params.m_uStyle = eWsChild | eWsVisible | eWsTabStop;
    params.m_sText = L"&Browse...";
    params.m_hParent = m_pMain->GetHandle();
    CWnd* pWnd = m_model.CreateWindow(params);
    CVXButtonField field(1231);
    ASSERT_TRUE(field.SubclassWindow(m_model, pWnd->GetHandle()));
    SClicks clicks;
    field.AddHandler(&clicks, &SClicks::OnClick, eEventClick, 0);
    m_model.SetFocus(pWnd->GetHandle());
    m_input.Key(eVkReturn);
    SInputEvent e;
    while (m_input.NextInput(e))
    {
        m_model.ApplyInput(e);
        m_model.PumpMessages();
    }
    EXPECT_EQ(clicks.m_iCount, 1);
    EXPECT_TRUE(m_seq.Matches({SSeqEntry{1231, "eWmChar", ePosted | eWParam, L'\r', 0}}));
}

INSTANTIATE_TEST_SUITE_P(Places, CEnterCases,
                         testing::Values(SEnterCase{"InADialog", true},
                                         SEnterCase{"InAPlainWindow", false}),
                         [](auto const& info) { return std::string(info.param.m_pszName); });

std::uint32_t s_uNow = 0;
std::uint32_t Now()
{
    return s_uNow;
}

// A button made with an icon shows it in place of its text and has a tooltip of the text;
// one replacing a template's button keeps that one's text, place and id.
TEST_F(CButtonFieldTest, IconButtonsAndTheirTooltip)
{
    s_uNow = 1000;
    m_model.SetClock(&Now);
    SRecord record;
    CVXButtonField* pMade = nullptr;
    // The form's own field of 1231 keeps its entry: the replacement is the test's.
    std::unique_ptr<CVXButtonField> pReplaced;
    TWndHandle hOld = 0;
    Run(
        record, [](CButtonsDlg&) {},
        [&](CButtonFieldTest& t, CButtonsDlg& d)
        {
            t.Call(
                [&]
                {
                    hOld = t.Item(1231)->GetHandle();
                    SRect const rcOld = t.Item(1231)->GetRect();
                    pReplaced =
                        std::make_unique<CVXButtonField>(&d, 1231, 2103, eWsChild | eWsVisible);
                    CWnd* pNew = pReplaced->GetWnd();
                    ASSERT_NE(pNew, nullptr);
                    EXPECT_NE(pNew->GetHandle(), hOld);
                    EXPECT_EQ(t.m_model.FromHandle(hOld), nullptr);
                    EXPECT_EQ(pNew->GetDlgCtrlId(), 1231);
                    EXPECT_EQ(pNew->GetRect(), rcOld);
                    EXPECT_EQ(pNew->GetText(), L"&Browse...");
                    EXPECT_EQ(pNew->SendMessage(eBmGetImage, eImageIcon), 2103);

                    pMade = new CVXButtonField(&d, SRect{250, 150, 274, 174}, 0, CStr(L"&Open"),
                                               1240, 2100);
                    d.AddField(pMade);
                    pMade->AddHandler(&d, &CButtonsDlg::OnClick, eEventClick, 0);
                    CWnd* pButton = pMade->GetWnd();
                    ASSERT_NE(pButton, nullptr);
                    EXPECT_EQ(pButton->GetStyle(), 0x50010000u | eBsIcon);
                    EXPECT_EQ(pButton->SendMessage(eBmGetImage, eImageIcon), 2100);
                    TWndHandle const hTip = t.m_model.FindWindow(s_szToolTipClass);
                    CWnd* pTip = t.m_model.FromHandle(hTip);
                    ASSERT_NE(pTip, nullptr);
                    EXPECT_EQ(pTip->GetOwner(), pButton);
                    EXPECT_EQ(pTip->GetStyle(), eWsPopup | eTtsNoPrefix | eTtsAlwaysTip);
                    EXPECT_NE(pTip->GetExStyle() & eWsExTopMost, 0u);
                    EXPECT_EQ(pTip->SendMessage(eTtmGetToolCount), 1);
                    EXPECT_FALSE(pTip->IsWindowVisible());
                });
            // The pointer rests on the button for the delay, on the model's clock.
            t.m_input.MouseMove(SPoint{260, 160}, 0);
            t.Call([] { s_uNow += s_uToolTipDelayMs; });
            t.Call(
                [&]
                {
                    CWnd* pTip = t.m_model.FromHandle(t.m_model.FindWindow(s_szToolTipClass));
                    ASSERT_NE(pTip, nullptr);
                    EXPECT_TRUE(pTip->IsWindowVisible());
                    EXPECT_EQ(GetToolTipText(*pTip), L"Open");
                });
            t.m_input.Click(1240);
        });
    EXPECT_EQ(m_model.FindWindow(s_szToolTipClass), 0u); // gone with its button
    EXPECT_TRUE(std::any_of(m_seq.Entries().begin(), m_seq.Entries().end(),
                            [](SSeqEntry const& e)
                            { return e.m_sWhat == "Click" && e.m_wParam == 1240; }));
}
} // namespace
