// CVXCheckField: a check box bound to a bool or 16-bit member of the form's record. A click
// commits the check, applies the box's rules and fires Click (kind 1). Its rules keep other
// fields of the same form enabled while the box is checked (or while it is not); with
// several rules on one target the last one registered decides. While the box is disabled its
// rules rest; disabling it also disables the targets of the rules made with the
// disable-with-box flag. The form owns the field and the targets; the field keeps its rules.
#pragma once

#include "buttonfield.h"
#include "fielddata.h"

#include <memory>
#include <vector>

class CVXCheckField : public CVXButtonField
{
public:
    struct SEnableWhenChecked : NVXActionField::SEnableIf
    {
        SEnableWhenChecked(std::shared_ptr<CVXFieldData> pData, bool fEnable)
            : m_pData(std::move(pData)), m_fEnable(fEnable)
        {
        }
        int Evaluate() override { return Code(m_fEnable, m_pData->Get() != 0); }

        std::shared_ptr<CVXFieldData> m_pData;
        bool m_fEnable;
    };

    CVXCheckField(int iControlId, bool* pBound);
    CVXCheckField(int iControlId, short* pBound);
    CVXCheckField(int iControlId, unsigned short* pBound);

    // With a window: its check mark; without: the bound value.
    bool IsChecked();
    // Stores the value, shows it when the box exists and applies the rules.
    void SetCheck(bool fCheck);
    void EnableWhenChecked(CVXField* pTarget, bool fDisableWithBox);
    void DisableWhenChecked(CVXField* pTarget, bool fDisableWithBox);
    // A rule of the caller's on the target, applied with the box's own (the box keeps it).
    void AddRule(CVXField* pTarget, std::shared_ptr<NVXActionField::SEnableIf> const& pRule);
    void ApplyRules();

    void OnClicked() override;
    bool Attach(CVXBaseView* pView) override;
    void Enable(bool fEnable) override;
    void Disable() override;
    bool Commit() override;
    void Refresh() override;

private:
    struct SRuleRecord
    {
        CVXField* m_pTarget; // not owned
        std::weak_ptr<NVXActionField::SEnableIf> m_pRule;
        bool m_fDisableWithBox;
    };
    void AddRule(CVXField* pTarget, bool fEnable, bool fDisableWithBox);
    void ShowCheck();

    std::shared_ptr<CVXFieldData> m_pData;
    std::vector<SRuleRecord> m_records;
    std::vector<std::shared_ptr<NVXActionField::SEnableIf>> m_rules;
};
