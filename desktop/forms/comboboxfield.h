// CVXComboBoxField: a field over a combo box (a drop-down list, or one with an edit part). A
// change of the selection commits (unless the form turned commit on change off) and fires
// Selection change (3); with fire clicks set, opening the list fires Click (1). Typing in an
// edit part commits as well.
//
// CVXComboBoxTypedField<T>: a combo box bound to an integer-like value (int, unsigned short,
// short or an enumeration) of a record, which owns it. Binding selects the item whose data
// is the value; a commit writes the chosen item's data, or its index when the items carry
// none.
#pragma once

#include "listboxbase.h"
#include "winsubclass.h"

class CVXComboBoxField : public CSubclassWnd, public CVXListBoxBase
{
public:
    explicit CVXComboBoxField(int iControlId) : CVXListBoxBase(iControlId) {}
    // Creates the combo box under the view's window (style 0: 0x50210003) with the dialog font.
    CVXComboBoxField(CVXBaseView* pView, SRect const& rect, std::uint32_t uStyle, int iControlId);

    virtual void OnEditChange() {}
    virtual void OnDropDown() {}

    bool Attach(CVXBaseView* pView) override;
    CSubclassWnd* GetObject() override { return this; }
    int SelectText(CStr const& sText, bool fSelect) override;
    int SetSelection(int iIndex, bool fSelect) override;
    int GetCurSel() override;
    bool IsSelected(int iIndex) override;
    std::vector<int> const& GetSelections() override;
    int SelectIndex(int iIndex, bool fSelect) override;

    bool m_fFireClicks = false;
    bool m_fCommitOnChange = true;

protected:
    SListMessages const& Messages() const override;
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
};

template <class T> class CVXComboBoxTypedField : public CVXComboBoxField
{
public:
    CVXComboBoxTypedField(int iControlId, T* pBound)
        : CVXComboBoxField(iControlId), m_pBound(pBound)
    {
    }

    bool Attach(CVXBaseView* pView) override
    {
        if (!GetSafeWnd() && m_pBound)
            for (SPendingItem& e : m_pending)
            {
                if (e.m_fSelected)
                    *m_pBound = static_cast<T>(PendingWord(e));
                else if (PendingWord(e) == static_cast<std::uint32_t>(*m_pBound))
                    e.m_fSelected = true;
            }
        return CVXComboBoxField::Attach(pView);
    }

    bool Commit() override
    {
        if (!CVXComboBoxField::Commit())
            return false;
        int const i = GetCurSel();
        if (!m_pBound || i < 0)
            return false;
        *m_pBound = static_cast<T>(m_iDataKind == eDataData ? GetItemData(i)
                                                            : static_cast<std::uint32_t>(i));
        return true;
    }

    void ResetContent() override { CVXComboBoxField::ResetContent(); }

protected:
    T* m_pBound;
};
