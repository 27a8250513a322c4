// CReportDataItemViewBase: the window that shows one item of a report model. It links to the
// item (either side going away clears the link), makes its window under a parent, keeps the
// item's layout rectangle and the place it was given, and sizes its window to that place.
// The object belongs to its caller and may live before and after its window; the derived
// window paints the item.
#pragma once

#include "reportitem.h"
#include "windc.h"
#include "winsubclass.h"

#include <cstdint>

class CReportDataItemViewBase : public CSubclassWnd, public CLinkView<CReportDataItemBase>
{
public:
    enum : std::uint32_t
    {
        eNoticeRescale = 5
    };

    CReportDataItemViewBase() = default;
    ~CReportDataItemViewBase() override;

    // Links to the item and makes the window under the parent, at the item's rectangle;
    // false without a parent or when the window exists already.
    bool CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent);
    CReportDataItemBase* GetItem() const { return GetLinkedObject(); }
    void SetWindowName(CStr const& sName) { m_sName = sName; }

    // The item's current rectangle becomes its layout.
    void SaveLayoutRect();
    // Where the window goes (in its parent's client coordinates); the flag is kept for the
    // report viewer's placement rules.
    void SetLayoutRect(SRect const& rc, bool fFlag);
    void RecalcSize();
    void UpdateSize();

    // 5 rescales and repaints; every other notice repaints.
    void OnDataChange(std::uint32_t ulNotice) override;

    SRect const& GetLayoutRect() const { return m_rcLayout; }
    SRect const& GetPlaceRect() const { return m_rcPlace; }
    int GetContentWidth() const { return m_iContentWidth; }
    int GetContentHeight() const { return m_iContentHeight; }

    // What the window shows, painted onto a context of its client size.
    virtual void Paint(IDeviceContext& dc) = 0;

protected:
    virtual void Rescale() {}
    // A right click on an item that allows interaction (item flag 8).
    virtual void OnContextRequest() {}
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    CStr m_sName;
    SRect m_rcLayout;
    SRect m_rcPlace;
    bool m_fPlaceFlag = false;
    int m_iContentWidth = 0;
    int m_iContentHeight = 0;
};
