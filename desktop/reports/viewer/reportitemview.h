// CReportDataItemViewBase: the base of every item window, the child window that shows one
// item of a report model. It links to the item (either side going away clears the link),
// converts the item's rectangle in hundredths of an inch to pixels of the screen or of a
// printer, keeps an own pixel rectangle for items the window places instead of the model
// ("own-rectangle mode"), holds the vertical and horizontal links by which one item is
// placed below or beside another, places the item on printed pages, draws the item's frame
// and takes part in the keyboard-focus ring of the shown report.
//
// The object belongs to its caller (the report-type window owns its item windows) and may
// live before and after its window; the derived window paints the item.
#pragma once

#include "focusitem.h"
#include "reportitem.h"
#include "windc.h"
#include "winsubclass.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

class CMenu;
class CReportDataItemViewBase;
class CReportTypeWin;

// Where an item lands on one printed page, in printer pixels.
struct SPagePlacement
{
    int m_nPage = 0;
    // The rows on this page of an item that breaks across pages; 0 and 0 for a whole one.
    int m_nFirstRow = 0;
    int m_nEndRow = 0;
    SRect m_rcOnPage;
    bool m_fFirstPart = true;
};

// The view side of an item's links, rebuilt by the report-type window with its windows.
struct SItemLinks
{
    enum : int
    {
        eFree = 4,
        eRightOf = 1,
        eBelow = 3
    };

    void Reset();
    void SetBelow(CReportDataItemViewBase* pView);
    void SetRightOf(CReportDataItemViewBase* pView);
    // The bottom (hundredths, + 1) of the row the owner stands in: 0 walks left, 1 right,
    // 3 both ways.
    int RowBottom(int nDirection) const;
    // The window of that row whose last printed placement is latest.
    CReportDataItemViewBase* LastPlacedInRow(int nDirection) const;

    CReportDataItemViewBase* m_pRightOf = nullptr;
    CReportDataItemViewBase* m_pRightNeighbour = nullptr;
    CReportDataItemViewBase* m_pBelow = nullptr;
    CReportDataItemViewBase* m_pBelowNeighbour = nullptr;
    CReportDataItemViewBase* m_pOwner = nullptr;
    int m_eHorzLink = eFree;
    int m_eVertLink = eFree;
};

class CReportDataItemViewBase : public CSubclassWnd,
                                public CLinkView<CReportDataItemBase>,
                                public CFocusItem,
                                public CNamedObject
{
public:
    enum : std::uint32_t
    {
        eNoticeRescale = 5
    };
    enum : std::uint8_t
    {
        eFlagWholeOrNothing = 0x04
    };
    enum : TColorRef
    {
        eFrameUnset = 1
    };

    CReportDataItemViewBase();
    ~CReportDataItemViewBase() override;

    // Moves to another item; in own-rectangle mode the window takes the new item's rectangle.
    void LinkData(CReportDataItemBase* pData) override;
    // Each item window handles its own codes and passes the layout codes to ApplyChange.
    void OnDataChange(std::uint32_t ulCode) override;

    virtual void Redraw() {}
    // Moves and sizes the window to GetPixelRect less the parent's scroll positions.
    virtual void UpdatePlacement();
    virtual void UpdatePosition() { UpdatePlacement(); }
    virtual void UpdateSize() { UpdatePlacement(); }
    // Links to the item and makes the window under the parent at the item's place; false
    // without a parent or when the window exists already.
    virtual bool CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent);
    virtual void RecalcSize() {}
    virtual bool IsGraphItem() const { return false; }
    virtual void SetViewport(int /*nHiddenTop*/, int /*nVisibleHeight*/, int /*nHiddenLeft*/,
                             int /*nVisibleWidth*/)
    {
    }
    virtual void ReadDeviceResolution(CWnd* pWnd);
    // Hundredths of an inch added to the item's vertical position (the header above it).
    virtual void SetScrollOffset(int nOffset);
    virtual void SetExtent(int x, int y);
    // Places the item on the pages; the index of the last page it uses.
    virtual int LayoutForPrint(IDeviceContext& dc, SRect const& rcPage, SRect const& rcBody);
    virtual SRect PrintItem(IDeviceContext& dc, int nPage, SRect const& rcArea) = 0;
    virtual void CopyAsText(std::wostream& os) = 0;
    // The text form on the system's clipboard.
    void CopyToClipboard();
    // Menu resource uMenuId's first popup at the client point, once fnPrepare (when given)
    // has made it ready and agreed; the command chosen if it is enabled, else 0.
    unsigned int TrackItemMenu(unsigned int uMenuId, SPoint pt,
                               std::function<bool(CMenu&)> const& fnPrepare = {});
    virtual void ExportCells(std::wostream& /*os*/) {}
    // What the window shows, painted onto a context of its client size.
    virtual void Paint(IDeviceContext& dc) = 0;

    CReportDataItemBase* GetItem() const { return GetLinkedObject(); }
    void SetWindowName(CStr const& sName) { SetName(sName); }

    SRect GetPixelRect() const;
    SRect GetItemRect() const;
    SRect PixelsToHundredths(SRect const& rc) const;
    void SetLayoutRect(SRect const& rcHundredths, bool fNotify);
    void SaveLayoutRect();
    void ClearLayoutRect();
    void SetPixelRect(SRect const& rc, bool fNotify);
    void MoveItem(int x, int y, bool fNotify);
    void MoveItemPixels(int x, int y, bool fNotify);
    void SizeItem(int cx, int cy, bool fNotify);
    void SizeItemPixels(int cx, int cy, bool fNotify);
    void SetItemHeightPixels(int cy, bool fNotify);
    // The window's own height for the item's content: own-rectangle mode from the item's
    // rectangle, so that showing a report never changes what its file stores. An item
    // without a width (files that leave it 0) takes the fallback width, in hundredths.
    void SetContentHeightPixels(int cy, int nFallbackWidth = 700);

    SRect GetPrintRect(IDeviceContext& dc);
    // Printer pixels the print rectangle moves down by, and grows by, beyond what the item's
    // rectangle gives: a header that needs more room on paper than on the screen.
    void SetPrintAdjust(int nShift, int nGrow);
    void SetFromPrintRect(IDeviceContext& dc, SRect const& rc);
    SRect PrintPixelsToTwips(SRect const& rc) const;
    int LayoutToFitPage(IDeviceContext& dc, SRect const& rcPage, SRect const& rcBody);
    SPagePlacement const* FindPlacement(int nPage) const;
    SRect GetPlacementRect(int nPage) const;
    bool HasPlacement(int nPage) const { return FindPlacement(nPage) != nullptr; }
    SPagePlacement const* LastPlacement() const;
    std::vector<SPagePlacement> const& GetPlacements() const { return m_placements; }

    void ApplyChange(std::uint32_t ulCode);
    void HoldChanges(bool fHold);
    void DeferChange(std::uint32_t ulCode);
    bool IsHoldingChanges() const { return m_fHoldChanges; }
    void AttachToParent(CReportDataItemBase* pData, CWnd* pParent);
    bool IsSelectable() const;
    // Every item window hands each message here first: non-zero answers it.
    TLResult HandleItemMessage(CWnd& wnd, SMessage const& msg);

    bool CanTakeFocus() const override { return IsSelectable(); }
    void TakeFocus() override;

    SItemLinks& GetLinks() { return m_links; }
    SItemLinks const& GetLinks() const { return m_links; }
    CReportTypeWin* GetParentWin() const;
    bool IsOwnRect() const { return m_fOwnRect; }
    int GetVertOffset() const { return m_nVertOffset; }
    int GetResX() const { return m_nResX; }
    int GetResY() const { return m_nResY; }
    int GetPrintResX() const { return m_nPrintResX; }
    int GetPrintResY() const { return m_nPrintResY; }
    bool IsHover() const { return m_fHover; }
    bool ShowsFocusFrame() const { return m_fFocusFrame; }
    TColorRef GetFrameColor() const { return m_clrFrame; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    // Creates the child window at GetPixelRect with the name as its text.
    bool CreateChild(CWnd* pParent, std::uint32_t uStyle);
    // An interactive item's frame, over the window's outer edge.
    void PaintFrame(IDeviceContext& dc);
    // Single-precision steps of the print layout, one shared form for both page rules.
    void StartOnPage(IDeviceContext& dc, SRect const& rcPage, SRect const& rcBody,
                     bool fClampAtZero, SRect& r, int& k, int& y);
    std::vector<SPagePlacement> m_placements;
    int m_nResX = 0;
    int m_nResY = 0;

private:
    int VertOffsetPixels() const;
    void NotifyOwn(std::uint32_t ulCode);

    int m_nPrintResX = 0;
    int m_nPrintResY = 0;
    int m_nPrintOriginX = 0;
    int m_nPrintOriginY = 0;
    int m_nPrintShift = 0;
    int m_nPrintGrow = 0;
    CWnd* m_pParentWnd = nullptr;
    TWndHandle m_hParentWin = 0;
    bool m_fHoldChanges = false;
    std::vector<std::uint32_t> m_heldCodes;
    bool m_fOwnRect = false;
    SRect m_rcOwn;
    int m_nVertOffset = 0;
    TColorRef m_clrFrame = eFrameUnset;
    int m_cxEdge = 0;
    int m_cyEdge = 0;
    bool m_fHover = false;
    bool m_fFocusFrame = false;
    SItemLinks m_links;
};

// The item window object for a model item kind (0 text, 1 table, 2 graph, 3 image,
// 4 header), without its window; null for any other kind. The caller owns it.
std::unique_ptr<CReportDataItemViewBase> CreateReportItemView(int nKind, CStr const& sName);
