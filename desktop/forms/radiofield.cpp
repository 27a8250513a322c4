/*
 * Treats a run of consecutive radio button ids as one field, whose value is the zero-based choice
 * kept in a shared data object. Settings made before Attach wait in m_pending; Attach makes a
 * button object for each id the dialog has, applies the settings and drops them, after which calls
 * act on the buttons directly. A click goes from the button to the group, which commits the
 * checked button to the data and then refreshes. Refresh works from the data: it applies the rules
 * that enable or disable other fields and checks the matching button.
 */
#include "radiofield.h"

#include "baseview.h"
#include "winbuttons.h"

#include <algorithm>
#include <utility>

void CVXRadioButton::OnClicked()
{
    if (!m_pOwner || !GetSafeWnd())
        return;
    m_pGroup->OnButtonClicked(*this);
}

void CVXRadioButton::OnButtonSetFocus(TWndHandle)
{
    m_pGroup->OnSetFocus();
}

void CVXRadioButton::OnButtonKillFocus(TWndHandle hNew)
{
    m_pGroup->OnKillFocus(hNew);
}

// ---------------------------------------------------------------------------------------

CVXRadioField::CVXRadioField(int iFirstId, int iLastId, std::shared_ptr<CVXFieldData> pData)
    : CVXField(iFirstId), m_iFirstId(iFirstId), m_iLastId(iLastId), m_pData(std::move(pData))
{
    for (int iId = iFirstId; iId <= iLastId; ++iId)
        m_pending.push_back(SPendingState{true, true, iId, false, CStr()});
    // Ids 100 to 102 make three choices, 0 to 2, so a stored 3 falls back to the first one.
    if (m_pData->Get() >= iLastId - iFirstId + 1)
        m_pData->Set(0);
}

CVXRadioField::~CVXRadioField() = default;

CVXRadioField::SPendingState* CVXRadioField::FindPending(int iControlId)
{
    for (SPendingState& state : m_pending)
        if (state.m_iControlId == iControlId)
            return &state;
    return nullptr;
}

CVXRadioButton* CVXRadioField::FindButton(int iControlId) const
{
    for (auto const& p : m_buttons)
        if (p->GetControlId() == iControlId)
            return p.get();
    return nullptr;
}

void CVXRadioField::AddRule(CVXField* pTarget, int iChoiceId, bool fEnable)
{
    // The rule compares with the stored choice, so the id is turned into an index: with a first id
    // of 100, choice 102 becomes 2.
    auto pRule = std::make_shared<SEnableWhenChecked>(m_pData, iChoiceId - m_iFirstId, fEnable);
    m_rules.push_back(pRule);
    m_records.push_back(SRuleRecord{pTarget, pRule});
}

void CVXRadioField::AddRule(CVXField* pTarget,
                            std::shared_ptr<NVXActionField::SEnableIf> const& pRule)
{
    m_rules.push_back(pRule);
    m_records.push_back(SRuleRecord{pTarget, pRule});
}

void CVXRadioField::EnableWhenSelected(CVXField* pTarget, int iChoiceId)
{
    AddRule(pTarget, iChoiceId, true);
}

void CVXRadioField::DisableWhenSelected(CVXField* pTarget, int iChoiceId)
{
    AddRule(pTarget, iChoiceId, false);
}

void CVXRadioField::ShowItem(int iControlId, bool fShow)
{
    // Before Attach only the pending entry exists, afterwards only the button, so at most one of
    // the two lookups finds something.
    if (SPendingState* pState = FindPending(iControlId))
        pState->m_fVisible = fShow;
    if (CVXRadioButton* pButton = FindButton(iControlId))
        pButton->Show(fShow);
    Refresh();
}

void CVXRadioField::EnableItem(int iControlId, bool fEnable)
{
    if (SPendingState* pState = FindPending(iControlId))
        pState->m_fEnabled = fEnable;
    if (CVXRadioButton* pButton = FindButton(iControlId))
        pButton->Enable(fEnable);
    Refresh();
}

void CVXRadioField::SetItemText(int iControlId, CStr const& sText)
{
    if (SPendingState* pState = FindPending(iControlId))
    {
        pState->m_fHasText = true;
        pState->m_sText = sText;
    }
    if (CVXRadioButton* pButton = FindButton(iControlId))
        pButton->SetText(sText);
    Refresh();
}

void CVXRadioField::ApplyRules()
{
    // A group without an enabled button leaves its targets as they are.
    if (!IsEnabled())
        return;
    // Which codes each target got, in the order the targets first appear.
    std::vector<std::pair<CVXField*, unsigned int>> targets;
    // The codes are collected as bits before a field is touched, so several rules on one target
    // are settled together and not by their order. Codes 1 and 3 set bits 2 and 8, together 10.
    for (SRuleRecord const& record : m_records)
    {
        // The record does not keep its rule alive; one that is gone counts as -1 and is passed
        // over.
        auto const pRule = record.m_pRule.lock();
        int const iCode = pRule ? pRule->Evaluate() : -1;
        if (iCode < 0 || iCode > 3 || !record.m_pTarget)
            continue;
        auto it = std::find_if(targets.begin(), targets.end(),
                               [&](auto const& t) { return t.first == record.m_pTarget; });
        if (it == targets.end())
            it = targets.insert(targets.end(), {record.m_pTarget, 0u});
        it->second |= 1u << iCode;
    }
    using NVXActionField::SEnableIf;
    for (auto const& [pTarget, uCodes] : targets)
    {
        // One enabling rule that holds outweighs the rest. A target enabled by choice 0 and also
        // by choice 1 gets one rule that holds and one that fails when 1 is selected, and must end
        // up enabled.
        if (uCodes & (1u << SEnableIf::eEnableHolds))
            pTarget->Enable(true);
        else if (uCodes & ((1u << SEnableIf::eEnableFails) | (1u << SEnableIf::eDisableHolds)))
        {
            // In a numeric field this puts the stored number back over uncommitted typing, so the
            // field is not left disabled with the error of a text nobody can correct.
            pTarget->Refresh();
            pTarget->Disable();
        }
        else if (uCodes & (1u << SEnableIf::eDisableFails))
            pTarget->Enable(true);
    }
}

void CVXRadioField::OnButtonClicked(CVXRadioButton& button)
{
    if (GetWnd())
    {
        // Commit has to come first: Refresh checks the button that matches the data and would
        // otherwise bring the old choice back.
        Commit();
        Refresh();
        // The event carries the first button and the first id whichever button was clicked, so
        // handlers see the group under one id.
        FireEvent(m_buttons.front().get(), eEventClick, static_cast<std::uint32_t>(m_iFirstId));
    }
    // Named explicitly because the button's own OnClicked leads here; a virtual call would go
    // round without end.
    button.CVXButtonField::OnClicked();
}

void CVXRadioField::OnKillFocus(TWndHandle hNew)
{
    // Focus moving to another button of the group is no loss for the field. A zero handle means no
    // window takes the focus, and must not match a button that has no window.
    for (auto const& p : m_buttons)
        if (p->GetSafeHwnd() == hNew && hNew != 0)
            return;
    CVXField::OnKillFocus();
}

bool CVXRadioField::Attach(CVXBaseView* pView)
{
    if (!m_buttons.empty())
        return true;
    // Tested again, since the data is shared and may have changed after the constructor looked at
    // it.
    if (m_pData->Get() > m_iLastId - m_iFirstId)
        m_pData->Set(0);
    bool const fResult = CVXField::Attach(pView);
    CWnd* pParent = m_pOwner ? m_pOwner->GetWnd() : nullptr;
    if (!fResult || !pParent)
        return fResult;
    for (int iId = m_iFirstId; iId <= m_iLastId; ++iId)
    {
        // Ids missing from the dialog get no button, so a position in m_buttons need not be the
        // choice index; lookups go by control id instead.
        if (!pParent->GetDlgItem(iId))
            continue;
        m_buttons.push_back(std::make_unique<CVXRadioButton>(iId, this));
        m_buttons.back()->Attach(m_pOwner);
    }
    for (SPendingState const& state : m_pending)
    {
        CVXRadioButton* pButton = FindButton(state.m_iControlId);
        if (!pButton)
            continue;
        if (!state.m_fVisible)
            pButton->Hide();
        else if (!state.m_fEnabled)
            pButton->Disable();
        if (state.m_fHasText)
            pButton->SetText(state.m_sText);
    }
    m_pending.clear();
    Refresh();
    return fResult;
}

CWnd* CVXRadioField::GetWnd()
{
    // The first button stands for the whole group; before Attach there is none and the answer is
    // null.
    return m_buttons.empty() ? nullptr : m_buttons.front()->GetWnd();
}

CSubclassWnd* CVXRadioField::GetObject()
{
    return m_buttons.empty() ? nullptr : m_buttons.front().get();
}

std::vector<CWnd*> CVXRadioField::GetWnds()
{
    std::vector<CWnd*> wnds;
    for (auto const& p : m_buttons)
        if (CWnd* pWnd = p->GetWnd())
            wnds.push_back(pWnd);
    return wnds;
}

void CVXRadioField::Enable(bool fEnable)
{
    for (SPendingState& state : m_pending)
        state.m_fEnabled = fEnable;
    for (auto const& p : m_buttons)
        p->Enable(fEnable);
    Refresh();
}

void CVXRadioField::Show(bool fShow)
{
    for (SPendingState& state : m_pending)
        state.m_fVisible = fShow;
    for (auto const& p : m_buttons)
        p->Show(fShow);
    Refresh();
}

bool CVXRadioField::IsEnabled()
{
    // One enabled button is enough. Before Attach there are no buttons, so the answer is false and
    // ApplyRules does nothing.
    return m_pOwner && std::any_of(m_buttons.begin(), m_buttons.end(),
                                   [](auto const& p) { return p->IsEnabled(); });
}

bool CVXRadioField::HasFocus()
{
    return std::any_of(m_buttons.begin(), m_buttons.end(),
                       [](auto const& p) { return p->HasFocus(); });
}

void CVXRadioField::SetFocus()
{
    // Focus goes to the chosen button; if the dialog has no button for that choice, it stays where
    // it is.
    if (CVXRadioButton* pButton = FindButton(m_iFirstId + m_pData->Get()))
        pButton->SetFocus();
}

bool CVXRadioField::Commit()
{
    bool const fBase = CVXField::Commit();
    for (auto const& p : m_buttons)
        if (CWnd* pWnd = p->GetWnd();
            pWnd && pWnd->SendMessage(eBmGetCheck) == eBstChecked && pWnd->IsEnabled())
        {
            // Stored even when the base refused.
            m_pData->Set(p->GetControlId() - m_iFirstId);
            return fBase;
        }
    // No button is both checked and enabled: the data keeps its former choice, even if the base
    // class agreed to the commit.
    return false;
}

void CVXRadioField::Refresh()
{
    if (!m_pOwner)
        return;
    ApplyRules();
    // Checks one button and clears the others in the id range; a first id of 100 and a stored 2
    // check 102.
    if (CWnd* pParent = m_pOwner->GetWnd())
        CheckRadioButton(*pParent, m_iFirstId, m_iLastId, m_iFirstId + m_pData->Get());
}
