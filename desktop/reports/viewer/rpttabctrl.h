// CRptTabCtrl: the tab control of the report view, one tab per report type with the type as
// the tab's item data; it tells its sink (CRptTabCtrlNotify) of every selection change, the
// person's and the program's SelectTab alike, also when the tab was selected already. The
// display rectangle is the client area below the row of tabs, where the view puts its panes.
// The control is a participant of the focus ring of the shown report: Tab goes on to the
// report's item windows and comes back to it.
//
// The view owns the control object; the control's window is the view's child.
#pragma once

#include "cstr.h"
#include "focusitem.h"
#include "winsubclass.h"

class CRptTabCtrlNotify
{
public:
    virtual ~CRptTabCtrlNotify() = default;
    // Answers what the selection's caller is given back.
    virtual bool OnTabSelChange() { return false; }
    virtual void OnTabReserved1() {}
    virtual void OnTabReserved2() {}
};

class CRptTabCtrl : public CSubclassWnd, public CFocusItem
{
public:
    enum : int
    {
        eDefaultRowHeight = 21
    };

    // A visible child of the parent with the given id and extra style bits.
    bool Create(CWnd& parent, SRect const& rect, int iId, std::uint32_t uStyle = 0);

    // An index below 0 or at or beyond the count appends.
    void InsertReportTab(CStr const& sText, short nIndex, TLParam param);
    void ClearTabs();
    int GetItemCount() const;
    int FindTabByParam(TLParam param) const;
    // 0 when nothing is selected.
    TLParam GetSelectedParam() const;
    TLParam GetParamAt(int iIndex) const;
    // The index is clamped to 0 .. count (the count selects nothing); the sink hears of it.
    bool SelectTab(short nIndex);
    bool SelectTabByParam(TLParam param);
    void SetNotify(CRptTabCtrlNotify* pNotify) { m_pNotify = pNotify; }
    void ClearNotify() { m_pNotify = nullptr; }
    SRect const& GetDisplayRect() const { return m_rcDisplay; }

    bool CanTakeFocus() const override { return true; }
    void TakeFocus() override;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void UpdateDisplayRect();

    SRect m_rcDisplay;
    int m_iRowHeight = eDefaultRowHeight;
    bool m_fRowMeasured = false;
    CRptTabCtrlNotify* m_pNotify = nullptr;
};
