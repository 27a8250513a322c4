// The plain item windows of image and header items: each draws its item as a block of
// texts and frames laid out for the device (the header's children with their fonts, an
// image as its frame with its file's name), on the screen at its window's
// origin and on paper at its placement. The header window also carries the page cell that
// shows the page of the print job, and its menu and dialog.
#pragma once

#include "reportitemview.h"

#include <memory>
#include <string>
#include <vector>

class CReportImageData;
class CReportImageWin;

class CReportPlainWin : public CReportDataItemViewBase
{
public:
    // One piece of a laid-out item: a text line or a frame, relative to the item's corner.
    struct SPlainOp
    {
        enum EKind : int
        {
            eText,
            eFrame,
            ePicture // m_pImage's picture stretched onto m_rc
        };
        EKind m_eKind = eText;
        SRect m_rc;
        std::wstring m_sText;
        SFontDesc m_font;
        TColorRef m_cr = 0;
        unsigned int m_uFormat = 0;
        CReportImageData* m_pImage = nullptr;
    };
    struct SPlainBlock
    {
        int m_iHeight = 0;
        std::vector<SPlainOp> m_ops;
    };

    // The item laid out for a surface of that many dots per inch, measured on the context.
    virtual SPlainBlock BuildBlock(IDeviceContext& dc, int iDpi) const = 0;
    void DrawBlock(IDeviceContext& dc, SPlainBlock const& block, int x, int y);

    void Paint(IDeviceContext& dc) override;
    SRect PrintItem(IDeviceContext& dc, int nPage, SRect const& rcArea) override;
    void CopyAsText(std::wostream& os) override;
    void Redraw() override;

protected:
    virtual void DrawPictureOp(IDeviceContext& /*dc*/, SPlainOp const& /*op*/, SRect const& /*rc*/)
    {
    }
};

// The header pane: its sub-items stacked top down inside its rectangle (what is switched
// off, and an empty note, moved out of sight and given no room), a menu to edit the header
// in its dialog or copy it as text, and the page cell of its first table.
class CReportHeaderWin : public CReportPlainWin
{
public:
    enum : unsigned int
    {
        eMenuId = 208,
        eCmdEditHeader = 34017,
        eCmdCopy = 34018,
        eNoHeaderText = 3068
    };
    enum : int
    {
        eOutOfSight = 32767
    };
    // One sub-item as the stacking placed it, in hundredths of an inch.
    struct SChild
    {
        CStr m_sName;
        CReportDataItemBase* m_pItem = nullptr;
        SRect m_rc;
    };

    SPlainBlock BuildBlock(IDeviceContext& dc, int iDpi) const override;
    void OnDataChange(std::uint32_t ulCode) override;
    // The header is as high as its stacked children.
    void RecalcSize() override;
    // Places the children; the height they take, in hundredths.
    int LayoutChildren();
    std::vector<SChild> const& GetChildren() const { return m_children; }
    SRect GetChildRect(CStr const& sName) const;
    // The height its children need on that device, in its pixels.
    int MeasureHeight(IDeviceContext& dc) const;
    // The page cell's text, and the page of the job it shows while it prints.
    CStr GetPageCellText() const;
    void SetPageCellText(CStr const& sText);
    void SetPageNumber(int nPage, int nPageCount);
    // The header dialog: header text and its font, logo file and size.
    void EditHeader();
    bool OnCommand(unsigned int uId);

    CReportHeaderWin();
    ~CReportHeaderWin() override;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    // The logo through an image pane of its own, which holds its metafile.
    void DrawPictureOp(IDeviceContext& dc, SPlainOp const& op, SRect const& rc) override;

private:
    void ShowContextMenu(SPoint pt);
    void SyncChildren();

    std::unique_ptr<CReportImageWin> m_pLogoView;
    std::vector<SChild> m_children;
    int m_nLayoutHeight = 0;
};

// The header dialog (template 1060): header text on or off with its text and font, logo on
// or off with its file and its height and width in inches, each kept within its limits.
class CRSHeaderDialog : public CWndHook
{
public:
    enum : int
    {
        eTemplateId = 1060,
        eShowTextCheck = 1546,
        eShowLogoCheck = 1547,
        eTextEdit = 1548,
        eFontButton = 1549,
        eBrowseButton = 1550,
        eHeightEdit = 1551,
        eHeightLabel = 1552,
        eWidthLabel = 1553,
        eWidthEdit = 1545,
        eFileEdit = 1556
    };
    enum : unsigned int
    {
        eRangeMessage = 1707,
        eDefaultText = 3067
    };
    static constexpr double s_dMinInches = 0.1;
    static constexpr double s_dMaxInches = 7.5;

    explicit CRSHeaderDialog(SRptFont& font) : m_font(font) {}
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    bool m_fShowText = true;
    bool m_fShowLogo = true;
    std::wstring m_sText = CStr(eDefaultText).Text();
    std::wstring m_sLogoFile;
    double m_dLogoHeight = 0.25;
    double m_dLogoWidth = 2.0;

private:
    void EnableControls(CWnd& wnd) const;
    void ToControls(CWnd& wnd) const;
    // False (the range said) when a size is outside its limits.
    bool FromControls(CWnd& wnd);

    SRptFont& m_font;
};

// The item's text as the text output writes it.
std::wstring PlainItemText(CReportDataItemBase& item);
