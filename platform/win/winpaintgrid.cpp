// How a grid looks: cells in rows under a fixed header row, fixed cells raised like header
// buttons, grid lines right of and below every other cell, the selected cell tinted, the
// focus cell framed. A cell being edited shows no text: its editor lies over it.
#include "wingrid.h"
#include "winpaint.h"

namespace
{
constexpr TColorRef s_crGridBorder = MakeRgb(122, 122, 122);
constexpr TColorRef s_crGridLine = MakeRgb(212, 212, 212);
constexpr TColorRef s_crSelectedCell = MakeRgb(204, 232, 255);
// Used when a cell's own format is zero; fixed cells take the centred format below instead.
constexpr unsigned int s_uCellFormat = eDtLeft | eDtVCenter | eDtSingleLine | eDtNoPrefix;
constexpr unsigned int s_uFixedFormat = eDtCenter | eDtVCenter | eDtSingleLine | eDtNoPrefix;
constexpr int s_iTextMargin = 3;

// Nothing stops a large d from turning a small rectangle inside out, so the result can be empty.
SRect Inset(SRect const& r, int d)
{
    return SRect{r.m_left + d, r.m_top + d, r.m_right - d, r.m_bottom - d};
}

void FrameBorder(CWnd const& wnd, IDeviceContext& dc, SRect const& rc)
{
    if (wnd.GetStyle() & eWsBorder)
        dc.FrameRect(rc, s_crGridBorder);
}
} // namespace

void PaintGridWindow(CWnd& wnd, IDeviceContext& dc)
{
    // A window that carries a grid is drawn wholly by that grid. Any other gets the same
    // background and border but no cells.
    if (CGridCtrl* pGrid = GridCtrlOf(wnd))
    {
        pGrid->Draw(dc);
        return;
    }
    SRect const rc = wnd.GetClientRect();
    dc.FillRect(rc, s_crWindow);
    FrameBorder(wnd, dc, rc);
}

void CGridCtrl::Draw(IDeviceContext& dc)
{
    CWnd* pWnd = GetSafeWnd();
    // With redraw switched off not even the background is touched, so what was on the surface
    // stays until a later paint.
    if (!pWnd || !m_fRedraw)
        return;
    SRect const rc = pWnd->GetClientRect();
    dc.FillRect(rc, s_crWindow);
    FrameBorder(*pWnd, dc, rc);
    SRect const rInner = (pWnd->GetStyle() & eWsBorder) ? Inset(rc, 1) : rc;
    // Cells may reach beyond the client area, so the clip keeps them off the one-pixel border,
    // which was drawn before it was set.
    dc.SetClipRect(&rInner);
    dc.SelectFont(*pWnd->GetModel().GetFontDesc(pWnd->GetFont()));
    bool const fEnabled = pWnd->IsEnabled();
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < m_iColumns; ++c)
        {
            CGridCellBase const& cell = *GetCell(r, c);
            SRect const rCell = GetCellRect(r, c);
            bool const fFixed = cell.IsFixed();
            TColorRef crBack = cell.GetBackClr();
            // s_crGridDefault means the cell has no colour of its own. A cell with its own
            // background keeps it even when selected, so the selection tint does not show there.
            if (crBack == s_crGridDefault)
                crBack = fFixed ? m_crFixedBk : cell.IsSelected() ? s_crSelectedCell : m_crTextBk;
            TColorRef crText = cell.GetTextClr();
            if (crText == s_crGridDefault)
                crText = fFixed ? m_crFixedText : m_crText;
            // Runs after the cell's own text colour is read, so grey wins over it in a disabled
            // grid. Fixed cells keep their colour.
            if (!fEnabled && !fFixed)
                crText = s_crGrayText;
            dc.FillRect(rCell, crBack);
            if (fFixed)
            {
                dc.DrawLine({rCell.m_left, rCell.m_top}, {rCell.m_right, rCell.m_top}, s_crLight);
                dc.DrawLine({rCell.m_left, rCell.m_top}, {rCell.m_left, rCell.m_bottom}, s_crLight);
                // The shadow comes after the light lines and so takes the corners they share.
                dc.DrawLine({rCell.m_right - 1, rCell.m_top}, {rCell.m_right - 1, rCell.m_bottom},
                            s_crShadow);
                dc.DrawLine({rCell.m_left, rCell.m_bottom - 1}, {rCell.m_right, rCell.m_bottom - 1},
                            s_crShadow);
            }
            else
            {
                dc.DrawLine({rCell.m_right - 1, rCell.m_top}, {rCell.m_right - 1, rCell.m_bottom},
                            s_crGridLine);
                dc.DrawLine({rCell.m_left, rCell.m_bottom - 1}, {rCell.m_right, rCell.m_bottom - 1},
                            s_crGridLine);
            }
            // The background and grid lines are already drawn; this leaves out the focus frame as
            // well as the text.
            if (cell.IsEditing())
                continue;
            unsigned int const uFormat = cell.GetFormat() ? cell.GetFormat()
                                         : fFixed         ? s_uFixedFormat
                                                          : s_uCellFormat;
            dc.SetTextColor(crText);
            dc.DrawText(SRect{rCell.m_left + s_iTextMargin, rCell.m_top,
                              rCell.m_right - s_iTextMargin, rCell.m_bottom - 1},
                        cell.GetText(), uFormat);
            if (cell.IsFocused())
            {
                // Stops short of the right and bottom grid lines so they stay visible. Two nested
                // frames make the mark two pixels thick: a cell of 0, 0, 80, 20 gets 0, 0, 79, 19
                // and then 1, 1, 78, 18.
                SRect const rFocus{rCell.m_left, rCell.m_top, rCell.m_right - 1,
                                   rCell.m_bottom - 1};
                dc.FrameRect(rFocus, s_crFrame);
                dc.FrameRect(Inset(rFocus, 1), s_crFrame);
            }
        }
    // The clip belongs to the device context, so it must be lifted before the caller draws on.
    dc.SetClipRect(nullptr);
}
