// CReportTypeWin: the window that shows one report type: mode 0 only its header item (the
// header pane), 1 every other item (the body pane), 2 every item, the others placed below
// the header (printing and output). Each item gets an item window of its own, placed from
// the item's rectangle and links; the window scrolls them both ways, passes the keyboard
// focus on to them, lays them out on printed pages and prints them page by page, and
// writes the report as text and as cells.
//
// The window is a child of its parent (the view's splitter, or a hidden parent while it
// prints); the object is its caller's and may live before and after its window, and owns
// its item windows. The type shown is the model's; either side going away clears the link.
#pragma once

#include "reportitemview.h"
#include "reportmodel.h"
#include "windc.h"
#include "winsubclass.h"

#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <vector>

class CReportTypeWin : public CSubclassWnd, public CLinkView<CReportTypeData>
{
public:
    enum EMode : int
    {
        eHeaderPane = 0,
        eBodyPane = 1,
        ePrint = 2
    };
    enum : int
    {
        eControlId = 7453
    };
    enum : std::uint32_t
    {
        eSignatureHigh = 0x371D
    };
    struct SItemEntry
    {
        std::unique_ptr<CReportDataItemViewBase> m_pView;
        CStr m_sName;
    };

    explicit CReportTypeWin(int eMode);
    ~CReportTypeWin() override;

    bool Create(CStr const& sName, SRect const& rc, CWnd* pParent);
    void AttachReport(CReportTypeData* pType);
    CReportTypeData* GetReport() const { return GetLinkedObject(); }
    void OnDataChange(std::uint32_t ulHint) override { OnReportChange(static_cast<int>(ulHint)); }
    void OnReportChange(int nCode);
    int GetMode() const { return m_eMode; }
    std::uint32_t GetSignature() const { return m_uSignature; }

    virtual void RedrawItems();
    virtual void Relayout();
    // Every item window joins the ring before ring, in list order.
    void JoinFocusRing(CFocusItem& ring);
    void EnsureItemVisible(CReportDataItemViewBase* pView);
    void ScrollHorizontallyBy(int nDelta);
    // What a scroll message does: the bar, its code and the track position.
    void Scroll(int iBar, int nCode, int nTrack);

    void BuildLinks();
    void Layout(bool fFit);
    void UpdateScrollRanges();
    void UpdateViewports();
    CReportDataItemViewBase* FindItemView(std::uint32_t uId, CStr const& sName) const;
    CReportDataItemViewBase* FindView(CStr const& sName) const;
    std::list<SItemEntry> const& GetItemViews() const { return m_items; }
    CReportDataItemViewBase* GetHeaderWin() const { return m_pHeaderWin; }

    // Printing: the page (the printable area in device pixels) and the body below the
    // header; the device mode is not used (null).
    void SetupPrintMetrics(IDeviceContext& dc, SRect const& rcPage, void const* pDevMode);
    // The page count (0 while no report is attached).
    int PreparePrint(IDeviceContext& dc);
    // nPage from 0 within this report; nPageNumber from 0 within the job of nPageCount pages.
    SRect PrintPage(IDeviceContext& dc, int nPage, int nPageNumber, int nPageCount);
    int GetPageCount() const { return m_nPages; }
    SRect const& GetPageRect() const { return m_rcPage; }
    SRect const& GetBodyRect() const { return m_rcBody; }

    // The header's text, then every other item's from top to bottom, each followed by CR LF.
    void WriteAsText(std::wostream& os);
    // Every item's cells but the header's, in list order.
    void ExportCells(std::wostream& os);

    // The wheel: a notch scrolls three lines (an eighth of the page each), two or more
    // notches a page each.
    void OnWheel(int iDelta);
    void ScrollLines(int nLines);
    void ScrollPages(int nPages);
    int GetScrollPos() const;
    // From the top of the highest item window to the bottom of the lowest, in pixels.
    int GetContentHeight() const;
    // The menu key (Alt or F10, with a character or none) from one of the report's windows
    // goes to the frame the report is shown in, which opens the menu bar with it; true when
    // the message was that key.
    static bool PassMenuKey(CWnd& wnd, SMessage const& msg);

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    using TIds = std::set<std::uint32_t>;
    void LayoutItem(CReportDataItemViewBase* pView, int W, int H, bool fFit, TIds& done,
                    TIds& busy);
    void FitGraphToWindow(CReportDataItemViewBase* pView, int W, bool fFit);
    int PrintLayoutItem(IDeviceContext& dc, CReportDataItemViewBase* pView, TIds& done, TIds& busy);
    void OnSize();
    // Moves the bar's position to iPos (clamped) and the content with it.
    void ScrollTo(int iBar, int iPos, bool fAlways);
    void SortItemsByTop();
    void DropItemWindows();

    std::uint32_t m_uSignature;
    std::list<SItemEntry> m_items;
    CReportDataItemViewBase* m_pHeaderWin = nullptr;
    int m_eMode;
    SRect m_rcPage;
    SRect m_rcBody;
    int m_nPages = 0;
    bool m_fInLayout = false;
};
