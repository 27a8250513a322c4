// The plain item windows of image and header items: each draws its item as a block of
// texts and frames laid out for the device (the header's children with their fonts, an
// image as its frame with its file's name), on the screen at its window's
// origin and on paper at its placement. The header window also carries the page cell that
// shows the page of the print job.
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

class CReportHeaderWin : public CReportPlainWin
{
public:
    SPlainBlock BuildBlock(IDeviceContext& dc, int iDpi) const override;
    // The header is at least as high as its children need.
    void RecalcSize() override;
    // The height its children need on that device, in its pixels.
    int MeasureHeight(IDeviceContext& dc) const;
    // The page cell's text, and the page of the job it shows while it prints.
    CStr GetPageCellText() const;
    void SetPageCellText(CStr const& sText);
    void SetPageNumber(int nPage, int nPageCount);

    CReportHeaderWin();
    ~CReportHeaderWin() override;

protected:
    // The logo through an image pane of its own, which holds its metafile.
    void DrawPictureOp(IDeviceContext& dc, SPlainOp const& op, SRect const& rc) override;

private:
    std::unique_ptr<CReportImageWin> m_pLogoView;
};

// The item's text as the text output writes it.
std::wstring PlainItemText(CReportDataItemBase& item);
