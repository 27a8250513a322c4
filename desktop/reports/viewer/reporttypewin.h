// CReportTypeWin: the window that shows one report type: mode 0 only its header item (the
// header pane), 1 every other item (the body pane), 2 every item for printing and output,
// the header on top of every page. So far its panes are plain: the items one below another
// in output order (an item linked below another follows it), text items and tables (title,
// headings, cells) and the header's children drawn with their fonts, a graph or an image as
// its frame with its title. Printing breaks pages between items and between table rows.
//
// The window is a child of its parent (the view's splitter, or a hidden parent while it
// prints); the object is its caller's and may live before and after its window. The type
// shown is the model's; either side going away clears the link.
#pragma once

#include "reportmodel.h"
#include "windc.h"
#include "winsubclass.h"

#include <iosfwd>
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

    explicit CReportTypeWin(int eMode) : m_eMode(eMode) {}
    ~CReportTypeWin() override;

    bool Create(CStr const& sName, SRect const& rc, CWnd* pParent);
    void AttachReport(CReportTypeData* pType);
    CReportTypeData* GetReport() const { return GetLinkedObject(); }
    void OnDataChange(std::uint32_t ulHint) override { OnReportChange(static_cast<int>(ulHint)); }
    void OnReportChange(int nCode);
    int GetMode() const { return m_eMode; }

    // Printing: the page (pRect: the printable area in device pixels) and the body below the
    // header; the device mode is not used (null).
    void SetupPrintMetrics(IDeviceContext& dc, SRect const& rcPage, void const* pDevMode);
    // The page count (0 while no report is attached).
    int PreparePrint(IDeviceContext& dc);
    // nPage from 0 within this report; nPageNumber from 0 within the job of nPageCount pages.
    SRect PrintPage(IDeviceContext& dc, int nPage, int nPageNumber, int nPageCount);
    int GetPageCount() const { return m_nPages; }
    SRect const& GetPageRect() const { return m_rcPage; }
    SRect const& GetBodyRect() const { return m_rcBody; }

    // The header's text, then every other item's, each followed by CR LF.
    void WriteAsText(std::wostream& os);
    // Every table's data rows, cells separated by TAB, a line ending in LF.
    void ExportCells(std::wostream& os);

    // Scrolling of the screen panes, a line being an eighth of the page: a wheel's notch
    // scrolls three lines, two or more notches a page each.
    void OnWheel(int iDelta);
    void ScrollLines(int nLines);
    void ScrollPages(int nPages);
    int GetScrollPos() const { return m_iScrollPos; }
    int GetContentHeight() const { return m_iContentHeight; }

    // What the pane shows, painted onto a context of its client size.
    void Paint(IDeviceContext& dc);

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

public:
    // One piece of a laid-out item: a text line, a frame or a line, relative to its block.
    struct SPlainOp
    {
        enum EKind : int
        {
            eText,
            eFrame
        };
        EKind m_eKind = eText;
        SRect m_rc;
        std::wstring m_sText;
        SFontDesc m_font;
        TColorRef m_cr = 0;
        unsigned int m_uFormat = 0;
    };
    // What may not be broken across pages: an item, or one row of a table.
    struct SPlainBlock
    {
        int m_iHeight = 0;
        std::vector<SPlainOp> m_ops;
    };
    // The blocks of the items the mode shows (the header apart), laid out for a surface of
    // that many dots per inch, measured on the context.
    std::vector<SPlainBlock> BuildBody(IDeviceContext& dc, int iDpi) const;
    SPlainBlock BuildHeader(IDeviceContext& dc, int iDpi) const;
    // The items in output order: the list order, an item linked below another right after
    // its anchor.
    std::vector<CReportDataItemBase*> OutputOrder() const;

private:
    static void DrawBlock(IDeviceContext& dc, SPlainBlock const& block, int x, int y);
    void LayOutScreen(IDeviceContext& dc);
    void UpdateScrollRange();
    void SetScrollPos(int iPos);

    int m_eMode;
    SRect m_rcPage;
    SRect m_rcBody;
    int m_nPages = 0;
    // Print layout: the body blocks and, per page, the first block and the one after.
    std::vector<SPlainBlock> m_printBlocks;
    std::vector<std::pair<std::size_t, std::size_t>> m_pageRanges;
    SPlainBlock m_printHeader;
    // Screen layout at 96 dots per inch.
    std::vector<SPlainBlock> m_screenBlocks;
    int m_iContentHeight = 0;
    int m_iScrollPos = 0;
};
