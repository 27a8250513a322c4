// CVXListBoxBase: what the list box, check-list box and combo box fields share. A form may
// fill the list before its window exists: the items wait as pending entries and move into
// the control when the form binds its fields. The base keeps the current selection, fires
// Selection change (kind 3) and commits when the selection changes.
//
// Every item carries one 32-bit word, read and written as data or as value; which one the
// list uses is fixed by the first item added with either (GetDataKind). The field kinds
// derive from CSubclassWnd as well, and GetObject answers that part: through it the base
// hooks the control and names the sender of its events.
#pragma once

#include "vxfield.h"

#include <cstdint>
#include <vector>

class CVXListBoxBase : public CVXField
{
public:
    enum EDataKind : int
    {
        eDataNone = 0,
        eDataData = 1,
        eDataValue = 2
    };
    struct SPendingItem
    {
        CStr m_sText;
        std::uint32_t m_nData = 0;
        bool m_fSelected = false;
        std::uint32_t m_nValue = 0;
    };

    explicit CVXListBoxBase(int iControlId) : CVXField(iControlId) {}

    virtual int AddItem(CStr const& sText) { return AddItemData(sText, 0, false); }
    virtual int AddItemValue(CStr const& sText, std::uint32_t nValue, bool fSelect);
    virtual int AddItemData(CStr const& sText, std::uint32_t nData, bool fSelect);
    virtual int InsertItem(int iIndex, CStr const& sText)
    {
        return InsertItemData(iIndex, sText, 0, false);
    }
    virtual int InsertItemValue(int iIndex, CStr const& sText, std::uint32_t nValue, bool fSelect);
    virtual int InsertItemData(int iIndex, CStr const& sText, std::uint32_t nData, bool fSelect);
    virtual int SelectText(CStr const& sText, bool fSelect);
    virtual int SetSelection(int iIndex, bool fSelect);
    virtual int GetCurSel() { return m_iCurIndex; }
    virtual bool IsSelected(int iIndex);
    virtual CStr GetItemText(int iIndex);
    virtual std::uint32_t GetItemData(int iIndex);
    virtual std::uint32_t GetItemValue(int iIndex) { return GetItemData(iIndex); }
    virtual void SetItemData(int iIndex, std::uint32_t nData);
    virtual void SetItemValue(int iIndex, std::uint32_t nValue) { SetItemData(iIndex, nValue); }
    virtual void ResetContent();
    virtual std::vector<int> const& GetSelections();
    virtual bool OnSelChangeHook() { return true; }
    virtual int SelectIndex(int iIndex, bool fSelect) = 0;
    virtual int AddString(CStr const& sText);
    virtual int InsertString(int iIndex, CStr const& sText);
    virtual int FindString(CStr const& sText);

    bool Attach(CVXBaseView* pView) override;
    void Refresh() override;
    CWnd* GetWnd() override;

    int GetDataKind() const { return m_iDataKind; }
    std::vector<SPendingItem> const& GetPendingItems() const { return m_pending; }
    // Items in the control, or pending while there is none.
    int GetCount();

protected:
    // The control messages of the kind: list boxes and combo boxes name them differently.
    struct SListMessages
    {
        unsigned int m_uAdd;
        unsigned int m_uInsert;
        unsigned int m_uFindExact;
        unsigned int m_uGetData;
        unsigned int m_uSetData;
        unsigned int m_uGetText;
        unsigned int m_uGetTextLen;
        unsigned int m_uReset;
        unsigned int m_uGetCount;
    };
    virtual SListMessages const& Messages() const;
    // The creating constructors' part: the control under the view's window, with the
    // dialog font; the view becomes the owner.
    bool CreateControl(CVXBaseView* pView, EWndKind eKind, SRect const& rect, std::uint32_t uStyle);
    // How SetSelection selects: the list box asks SelectIndex, which its notifications flag
    // gates; the check-list box selects the row (SelectIndex sets its check box).
    virtual int ChooseItem(int iIndex, bool fSelect) { return SelectIndex(iIndex, fSelect); }
    // The list box's own selection (LB_SETSEL or LB_SETCURSEL) as SelectIndex describes it.
    int SelectListItem(int iIndex, bool fSelect);
    bool IsMultiSelection();
    // Focus messages as every list kind hears them: OnSetFocus once the control has the
    // focus, OnKillFocus before it lets it go; unheard while fListen is off.
    TLResult PassFocus(SMessage const& msg, CNextHook const& next, bool fListen);
    // The list boxes' messages: focus as PassFocus, and the control's reflected
    // notifications, which OnListNotify answers (true: taken) with the caret item.
    TLResult ListWindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next, bool fListen);
    virtual bool OnListNotify(unsigned int, int) { return false; }
    void Fire(int iKind, int iParam)
    {
        FireEvent(Sender(), iKind, static_cast<std::uint32_t>(m_iControlId),
                  static_cast<std::uint32_t>(iParam));
    }
    void* Sender() { return GetObject(); }
    int FindPending(CStr const& sText) const;
    std::uint32_t PendingWord(SPendingItem const& e) const
    {
        return m_iDataKind == eDataValue ? e.m_nValue : e.m_nData;
    }

    std::vector<SPendingItem> m_pending;
    int m_iCurIndex = -1;
    std::vector<int> m_selection;
    int m_iDataKind = eDataNone;

private:
    // iKind is the data kind the word is for.
    int PutItem(bool fInsert, int iIndex, CStr const& sText, std::uint32_t nWord, bool fSelect,
                int iKind);
};
