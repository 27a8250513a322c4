#include "checkfield.h"

CVXCheckField::CVXCheckField(int iControlId, bool* pBound)
    : CVXButtonField(iControlId), m_pData(std::make_shared<CTypedFieldData<bool>>(pBound))
{
}

CVXCheckField::CVXCheckField(int iControlId, unsigned short* pBound)
    : CVXButtonField(iControlId), m_pData(std::make_shared<CTypedFieldData<unsigned short>>(pBound))
{
}

CVXCheckField::CVXCheckField(int iControlId, short* pBound)
    : CVXButtonField(iControlId), m_pData(std::make_shared<CTypedFieldData<short>>(pBound))
{
}

bool CVXCheckField::IsChecked()
{
    if (CWnd* pWnd = GetSafeWnd())
        return pWnd->SendMessage(eBmGetCheck) == eBstChecked;
    return m_pData->Get() != 0;
}

void CVXCheckField::ShowCheck()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->SendMessage(eBmSetCheck, m_pData->Get() != 0 ? eBstChecked : eBstUnchecked);
}

void CVXCheckField::SetCheck(bool fCheck)
{
    m_pData->Set(fCheck ? 1 : 0);
    ShowCheck();
    ApplyRules();
}

void CVXCheckField::AddRule(CVXField* pTarget, bool fEnable, bool fDisableWithBox)
{
    auto pRule = std::make_shared<SEnableWhenChecked>(m_pData, fEnable);
    m_rules.push_back(pRule);
    m_records.push_back(SRuleRecord{pTarget, pRule, fDisableWithBox});
}

void CVXCheckField::AddRule(CVXField* pTarget,
                            std::shared_ptr<NVXActionField::SEnableIf> const& pRule)
{
    m_rules.push_back(pRule);
    m_records.push_back(SRuleRecord{pTarget, pRule, false});
}

void CVXCheckField::EnableWhenChecked(CVXField* pTarget, bool fDisableWithBox)
{
    AddRule(pTarget, true, fDisableWithBox);
}

void CVXCheckField::DisableWhenChecked(CVXField* pTarget, bool fDisableWithBox)
{
    AddRule(pTarget, false, fDisableWithBox);
}

void CVXCheckField::ApplyRules()
{
    if (!IsEnabled())
        return;
    // In the order of registration, so that the last rule on a target decides.
    for (SRuleRecord const& record : m_records)
        if (auto const pRule = record.m_pRule.lock(); pRule && record.m_pTarget)
        {
            if (NVXActionField::SEnableIf::Enables(pRule->Evaluate()))
                record.m_pTarget->Enable(true);
            else
                record.m_pTarget->Disable();
        }
}

void CVXCheckField::OnClicked()
{
    Commit();
    ApplyRules();
    CVXButtonField::OnClicked();
}

bool CVXCheckField::Attach(CVXBaseView* pView)
{
    if (!CVXButtonField::Attach(pView))
        return false;
    Refresh();
    return true;
}

void CVXCheckField::Enable(bool fEnable)
{
    CVXField::Enable(fEnable);
    ApplyRules();
}

void CVXCheckField::Disable()
{
    Enable(false);
    for (SRuleRecord const& record : m_records)
        if (record.m_fDisableWithBox && record.m_pTarget)
            record.m_pTarget->Disable();
}

bool CVXCheckField::Commit()
{
    if (!CVXField::Commit())
        return false;
    if (CWnd* pWnd = GetSafeWnd())
        m_pData->Set(pWnd->SendMessage(eBmGetCheck) == eBstChecked ? 1 : 0);
    else
        m_pData->Set(m_pData->Get() != 0 ? 1 : 0);
    return true;
}

void CVXCheckField::Refresh()
{
    if (!m_pOwner)
        return;
    m_pData->Set(m_pData->Get() != 0 ? 1 : 0);
    ShowCheck();
    ApplyRules();
}
