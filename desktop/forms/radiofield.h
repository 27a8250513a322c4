// CVXRadioField: a run of radio buttons with consecutive control ids (first to last), bound
// to an enumerated member of the form's record: the member holds the index of the selected
// button, counted from the first id. The group is no window itself; at attachment it makes a
// CVXRadioButton on each id the form's window holds (a missing id simply has no button) and
// owns them. What is asked of a button before that (shown, enabled, its text) waits in a
// pending state per id. A click commits the index, refreshes and fires Click (kind 1) with
// the first id from the group, then from the button with its own id. Its rules enable or
// disable other fields of the form by the choice made; for a target of several choices,
// one whose rule enables it wins. The form owns the group and the targets.
//
// CVXRadioButton: one button of a group; its focus changes are the group's.
#pragma once

#include "buttonfield.h"
#include "fielddata.h"

#include <memory>
#include <vector>

class CVXRadioField;

class CVXRadioButton : public CVXButtonField
{
public:
    CVXRadioButton(int iControlId, CVXRadioField* pGroup)
        : CVXButtonField(iControlId), m_pGroup(pGroup)
    {
    }

    void OnClicked() override;
    CVXRadioField* GetGroup() const { return m_pGroup; }

protected:
    void OnButtonSetFocus(TWndHandle hOld) override;
    void OnButtonKillFocus(TWndHandle hNew) override;

private:
    CVXRadioField* m_pGroup; // owns the button
};

class CVXRadioField : public CVXField
{
public:
    struct SEnableWhenChecked : NVXActionField::SEnableIf
    {
        SEnableWhenChecked(std::shared_ptr<CVXFieldData> pData, int iChoice, bool fEnable)
            : m_pData(std::move(pData)), m_iChoice(iChoice), m_fEnable(fEnable)
        {
        }
        int Evaluate() override { return Code(m_fEnable, m_pData->Get() == m_iChoice); }

        std::shared_ptr<CVXFieldData> m_pData;
        int m_iChoice; // the index, from the first id
        bool m_fEnable;
    };

    // A bound index not below the number of buttons becomes 0.
    template <class T>
    CVXRadioField(int iFirstId, int iLastId, T* pBound)
        : CVXRadioField(iFirstId, iLastId, std::make_shared<CTypedFieldData<T>>(pBound))
    {
    }
    ~CVXRadioField() override;

    // The choice is the control id of its button.
    void EnableWhenSelected(CVXField* pTarget, int iChoiceId);
    void DisableWhenSelected(CVXField* pTarget, int iChoiceId);
    // A rule of the caller's on the target, applied with the group's own (the group keeps it).
    void AddRule(CVXField* pTarget, std::shared_ptr<NVXActionField::SEnableIf> const& pRule);
    void ShowItem(int iControlId, bool fShow);
    void EnableItem(int iControlId, bool fEnable);
    void SetItemText(int iControlId, CStr const& sText);
    int GetValue() { return m_pData->Get(); }
    void ApplyRules();

    // One of its buttons was clicked (CVXRadioButton).
    void OnButtonClicked(CVXRadioButton& button);
    using CVXField::OnKillFocus;
    // A button lost the focus to hNew; moves inside the group are none of the form's.
    void OnKillFocus(TWndHandle hNew);

    CVXRadioButton* FindButton(int iControlId) const;
    int GetFirstId() const { return m_iFirstId; }
    int GetLastId() const { return m_iLastId; }

    bool Attach(CVXBaseView* pView) override;
    CWnd* GetWnd() override;
    CSubclassWnd* GetObject() override;
    std::vector<CWnd*> GetWnds() override;
    void Enable(bool fEnable) override;
    void Show(bool fShow) override;
    bool IsEnabled() override;
    bool HasFocus() override;
    void SetFocus() override;
    bool Commit() override;
    void Refresh() override;

private:
    CVXRadioField(int iFirstId, int iLastId, std::shared_ptr<CVXFieldData> pData);

    struct SPendingState
    {
        bool m_fEnabled = true;
        bool m_fVisible = true;
        int m_iControlId = 0;
        bool m_fHasText = false;
        CStr m_sText;
    };
    struct SRuleRecord
    {
        CVXField* m_pTarget; // not owned
        std::weak_ptr<NVXActionField::SEnableIf> m_pRule;
    };
    SPendingState* FindPending(int iControlId);
    void AddRule(CVXField* pTarget, int iChoiceId, bool fEnable);

    std::vector<std::unique_ptr<CVXRadioButton>> m_buttons;
    std::vector<SPendingState> m_pending; // until attached
    std::vector<SRuleRecord> m_records;
    std::vector<std::shared_ptr<NVXActionField::SEnableIf>> m_rules;
    int m_iFirstId;
    int m_iLastId;
    std::shared_ptr<CVXFieldData> m_pData;
};
