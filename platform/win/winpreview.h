// The print preview of the window layer: a top-level window that shows the pages of a
// source through the device context, scaled to fit, one or two at a time, with buttons to
// page forwards and backwards, to switch between one and two pages, to print and to close.
// The source lays each page out for the printer's page (GetPageCaps) and draws it as on the
// printer; CScaledDC turns those drawings into the window's pixels.
//
// Ownership: the caller owns the preview object and its source; the object's window goes
// with Close, the close box or the object.
#pragma once

#include "windc.h"
#include "winsubclass.h"

class IPreviewSource
{
public:
    virtual ~IPreviewSource() = default;
    virtual int GetPageCount() = 0;
    virtual SDeviceCaps GetPageCaps() = 0;
    // iPage from 0; the context reports the page's caps.
    virtual void DrawPage(IDeviceContext& dc, int iPage) = 0;
    // The Print button: the source prints (its own dialog); the preview closes first.
    virtual void PrintFromPreview() = 0;
};

// Draws onto another surface, moved to an origin and scaled; reports the page's caps, so
// that what draws lays itself out for the page.
class CScaledDC : public IDeviceContext
{
public:
    CScaledDC(IDeviceContext& target, SPoint ptOrigin, double dScale, SDeviceCaps const& caps)
        : m_target(target), m_ptOrigin(ptOrigin), m_dScale(dScale), m_caps(caps)
    {
    }
    SDeviceCaps GetDeviceCaps() const override { return m_caps; }
    void SelectFont(SFontDesc const& font) override;
    void SetTextColor(TColorRef cr) override { m_target.SetTextColor(cr); }
    void SetClipRect(SRect const* pRect) override;
    void SetBkMode(int iMode) override { m_target.SetBkMode(iMode); }
    void SetBkColor(TColorRef cr) override { m_target.SetBkColor(cr); }
    void FillRect(SRect const& rect, TColorRef cr) override { m_target.FillRect(Map(rect), cr); }
    void FrameRect(SRect const& rect, TColorRef cr) override { m_target.FrameRect(Map(rect), cr); }
    void DrawLine(SPoint from, SPoint to, TColorRef cr) override;
    void DrawPenLine(SPoint from, SPoint to, SPen const& pen) override;
    void DrawPolygon(std::vector<SPoint> const& points, SPen const& pen,
                     SBrush const& brush) override;
    void DrawEllipse(SRect const& rect, SPen const& pen, SBrush const& brush) override;
    void SaveState() override { m_target.SaveState(); }
    void RestoreState() override { m_target.RestoreState(); }
    void DrawFocusRect(SRect const& rect) override { m_target.DrawFocusRect(Map(rect)); }
    void DrawText(SRect const& rect, std::wstring const& sText, unsigned int uFormat) override
    {
        m_target.DrawText(Map(rect), sText, uFormat);
    }
    void DrawBitmap(SPoint pt, unsigned int uiBitmapId) override
    {
        m_target.DrawBitmap(Map(pt), uiBitmapId);
    }
    int TextWidth(std::wstring const& sText) override;
    int LineHeight() override;

    SRect Map(SRect const& r) const
    {
        return {MapX(r.m_left), MapY(r.m_top), MapX(r.m_right), MapY(r.m_bottom)};
    }
    SPoint Map(SPoint pt) const { return {MapX(pt.m_x), MapY(pt.m_y)}; }

private:
    SPen ScalePen(SPen const& pen) const;
    int MapX(int x) const { return m_ptOrigin.m_x + static_cast<int>(x * m_dScale); }
    int MapY(int y) const { return m_ptOrigin.m_y + static_cast<int>(y * m_dScale); }

    IDeviceContext& m_target;
    SPoint m_ptOrigin;
    double m_dScale;
    SDeviceCaps m_caps;
};

class CPreviewWnd : public CSubclassWnd
{
public:
    enum : int
    {
        ePrintButton = 1,
        ePrevButton = 2,
        eNextButton = 3,
        eTwoPagesButton = 4,
        eCloseButton = 5,
        eBarHeight = 30
    };

    explicit CPreviewWnd(IPreviewSource& source) : m_source(source) {}
    ~CPreviewWnd() override;

    // Shows the window (owned by hOwner, 0 for none) at the first page.
    bool Open(CWinModel& model, TWndHandle hOwner, SRect const& rect);
    void Close();

    int GetFirstPage() const { return m_iFirstPage; }
    bool IsTwoPages() const { return m_fTwoPages; }
    int GetPageCount() const { return m_iPages; }
    void NextPage();
    void PrevPage();
    void ToggleTwoPages();
    // What the window shows, drawn on the context (its paint).
    void Paint(IDeviceContext& dc);

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void UpdateButtons();

    IPreviewSource& m_source;
    int m_iPages = 0;
    int m_iFirstPage = 0;
    bool m_fTwoPages = false;
};
