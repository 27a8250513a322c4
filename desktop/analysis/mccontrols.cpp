/*
 * Builds and paints the pieces of a schematic. Each place in the grid gets a clone of a prototype,
 * and CopyToClone gives it position, index and starting frame and links it into the prototype's
 * ring, where FindIndexed later looks for it. Bitmap pieces draw in two steps: Prepare fetches the
 * strip from the shared cache and settles the size, then Blit copies one column in the colours set
 * on the context. Text pieces share the base class with bitmap id 0 and paint themselves. The
 * cache and the live count are unlocked statics, so controls belong on one thread.
 */
#include "mccontrols.h"

#include "resources.h"
#include "winmenu.h"

namespace
{
// The memory surface of the bitmap controls: made on the first draw, gone with the last
// control.
unsigned int s_nLiveBitmaps = 0;
// Set by a Prepare that finds its bitmap, cleared by the destructor that brings s_nLiveBitmaps to
// 0. Text controls are counted too, as they derive from CMCCtrlBitmap.
bool s_fSharedDC = false;

constexpr unsigned int s_uValveCursor = 1046;
constexpr unsigned int s_uValveMenu = 3530;
constexpr unsigned int s_uValveAltMenu = 3531;
constexpr TColorRef s_crOpen = 0x00C000;
constexpr TColorRef s_crArmed = 0x80FFFF;
constexpr TColorRef s_crWhite = 0xFFFFFF;

void FillBackground(IDeviceContext& dc, SRect const& rect)
{
    // The view's background is white.
    dc.FillRect(rect, s_crWhite);
}
} // namespace

SFontDesc ManualControlFont()
{
    return MakeDialogFontDesc(L"MS Shell Dlg 2", 8);
}

CMCControl::CMCControl(bool fSelectable, unsigned int uMenuId, unsigned int uCursorId)
    : m_fSelectable(fSelectable), m_uMenuId(uMenuId), m_uCursorId(uCursorId)
{
}

// The right and bottom edges are outside, so adjoining controls do not both claim a pixel. A
// bitmap clone is 0 x 0 until its first draw and is hit nowhere before that.
bool CMCControl::HitTest(SPoint pt) const
{
    return pt.m_x >= m_ptPos.m_x && pt.m_x < m_ptPos.m_x + m_size.m_cx && pt.m_y >= m_ptPos.m_y &&
           pt.m_y < m_ptPos.m_y + m_size.m_cy;
}

// The flag selects the second row of the strip in Blit and makes GetNeighbour pass over this
// control.
int CMCControl::SetFocus()
{
    m_fFocused = true;
    return 1;
}

int CMCControl::KillFocus()
{
    m_fFocused = false;
    return 0;
}

// ---------------------------------------------------------------------------------------

std::map<unsigned int, CMCBitmapCache::SEntry>& CMCBitmapCache::Entries()
{
    static std::map<unsigned int, SEntry> s_entries;
    return s_entries;
}

// The first use creates an entry that is not yet loaded; the resource is looked up in Get, not
// here.
void CMCBitmapCache::AddUse(unsigned int uId)
{
    ++Entries()[uId].m_uUses;
}

void CMCBitmapCache::Release(unsigned int uId)
{
    // An id without an entry is ignored, which also keeps the count from going below 0.
    auto it = Entries().find(uId);
    if (it != Entries().end() && --it->second.m_uUses == 0)
        Entries().erase(it);
}

SBitmapResource const* CMCBitmapCache::Get(unsigned int uId)
{
    auto it = Entries().find(uId);
    if (it == Entries().end())
        return nullptr;
    // The flag is set even when the lookup gives null, so a missing bitmap is searched for once
    // and not at every draw.
    if (!it->second.m_fLoaded)
    {
        it->second.m_pBitmap = FindBitmapResource(uId);
        it->second.m_fLoaded = true;
    }
    return it->second.m_pBitmap;
}

unsigned int CMCBitmapCache::UseCount(unsigned int uId)
{
    auto it = Entries().find(uId);
    return it == Entries().end() ? 0 : it->second.m_uUses;
}

bool CMCBitmapCache::IsLoaded(unsigned int uId)
{
    auto it = Entries().find(uId);
    return it != Entries().end() && it->second.m_fLoaded;
}

// ---------------------------------------------------------------------------------------

CMCCtrlBitmap::CMCCtrlBitmap(unsigned int uBitmapId, unsigned int uFrames, bool fTwoRows,
                             unsigned int uMenuId, unsigned int uCursorId, bool fHasMask,
                             unsigned int nOverlays)
    : CMCControl(fTwoRows, uMenuId, uCursorId), m_uBitmapId(uBitmapId), m_uFrames(uFrames),
      m_fHasMask(fHasMask), m_nOverlays(nOverlays), m_fTwoRows(fTwoRows), m_pRingNext(this),
      m_pRingPrev(this)
{
    CMCBitmapCache::AddUse(m_uBitmapId);
    ++s_nLiveBitmaps;
}

CMCCtrlBitmap::~CMCCtrlBitmap()
{
    // Joins the two neighbours. In a ring of one both are this object and the lines change
    // nothing, so clones and prototype may be destroyed in any order.
    m_pRingPrev->m_pRingNext = m_pRingNext;
    m_pRingNext->m_pRingPrev = m_pRingPrev;
    CMCBitmapCache::Release(m_uBitmapId);
    if (--s_nLiveBitmaps == 0)
        s_fSharedDC = false;
}

bool CMCCtrlBitmap::HasSharedDC()
{
    return s_fSharedDC;
}

// Digits give 0 to 9 and letters of either case 10 to 35, so 'b' and 'B' are both 11. Anything
// else gives 0xFFFF, the value of a control without an index.
unsigned int CMCCtrlBitmap::IndexOfSuffix(char cSuffix)
{
    if (cSuffix >= '0' && cSuffix <= '9')
        return static_cast<unsigned>(cSuffix - '0');
    if (cSuffix >= 'a' && cSuffix <= 'z')
        return static_cast<unsigned>(cSuffix - 'a' + 10);
    if (cSuffix >= 'A' && cSuffix <= 'Z')
        return static_cast<unsigned>(cSuffix - 'A' + 10);
    return 0xFFFF;
}

// Returns this control when no other in the ring has the index, so the caller must check the index
// of the result. Searched from the prototype, clones come in the order they were placed, and the
// first of two equal indices wins.
CMCControl* CMCCtrlBitmap::FindIndexed(unsigned int uIndex)
{
    for (CMCCtrlBitmap* p = m_pRingNext; p != this; p = p->m_pRingNext)
        if (p->m_uIndex == uIndex)
            return p;
    return this;
}

CMCControl* CMCCtrlBitmap::Clone(SPoint pt, char cSuffix) const
{
    bool const fFocusRow = m_fSelectable && m_fEnabled;
    auto* p = new CMCCtrlBitmap(m_uBitmapId, m_uFrames, fFocusRow, m_uMenuId, m_uCursorId,
                                m_fHasMask, m_nOverlays);
    CopyToClone(*p, pt, cSuffix);
    return p;
}

void CMCCtrlBitmap::CopyToClone(CMCCtrlBitmap& clone, SPoint pt, char cSuffix) const
{
    clone.SetPosition(pt.m_x, pt.m_y);
    if (m_uBitmapId != 0)
        clone.SetSize(0, 0); // sized at the first draw: resource bitmaps record no dimension
    if (m_fIndexed)
    {
        clone.m_uIndex = IndexOfSuffix(cSuffix);
        clone.m_fIndexed = true;
        // Into the prototype's ring, just before the prototype.
        auto* pProto = const_cast<CMCCtrlBitmap*>(this);
        // Takes the clone out of its own ring first. The prototype's old predecessor must be read
        // and relinked before the last line overwrites m_pRingPrev.
        clone.m_pRingPrev->m_pRingNext = clone.m_pRingNext;
        clone.m_pRingNext->m_pRingPrev = clone.m_pRingPrev;
        clone.m_pRingNext = pProto;
        clone.m_pRingPrev = pProto->m_pRingPrev;
        pProto->m_pRingPrev->m_pRingNext = &clone;
        pProto->m_pRingPrev = &clone;
    }
    // The place of the suffix in the key string is the frame: with "rlud", 'u' gives frame 2. A
    // suffix not in the string leaves frame 0.
    if (!m_acOrientKeys.empty())
        if (auto i = m_acOrientKeys.find(cSuffix); cSuffix != 0 && i != std::string::npos)
            clone.SetState(static_cast<unsigned>(i));
}

bool CMCCtrlBitmap::Prepare(SBitmapResource const*& pBitmap)
{
    pBitmap = CMCBitmapCache::Get(m_uBitmapId);
    if (!pBitmap)
        return false;
    s_fSharedDC = true;
    // Derives the size of one cell from the whole strip. A valve has 2 frames and a mask, so 3
    // columns, and 2 rows: a strip of 72 x 48 would give 24 x 24. A size already set is kept.
    if (m_size.m_cx + m_size.m_cy == 0)
    {
        unsigned int const nColumns = m_uFrames + (m_fHasMask ? 1 : 0) + m_nOverlays;
        m_size = SMCSize{pBitmap->m_iWidth / static_cast<int>(nColumns ? nColumns : 1),
                         pBitmap->m_iHeight / (m_fTwoRows ? 2 : 1)};
    }
    return true;
}

void CMCCtrlBitmap::Blit(IDeviceContext& dc, SBitmapResource const& /*bitmap*/,
                         unsigned int uColumn, unsigned int uRop) const
{
    // Row 1 holds the focused picture. Controls made with one row are not selectable, which keeps
    // them out of the tab list.
    int const iRow = m_fFocused ? 1 : 0;
    dc.BitBlt(SRect{m_ptPos.m_x, m_ptPos.m_y, m_ptPos.m_x + m_size.m_cx, m_ptPos.m_y + m_size.m_cy},
              m_uBitmapId, SPoint{static_cast<int>(uColumn) * m_size.m_cx, iRow * m_size.m_cy},
              uRop);
}

// By the GDI rule for monochrome sources, black bits take the text colour and white bits the
// background colour. The first copy lays down the shape in the state's colour on white; the second
// inverts the frame over it, and a colour inverted with itself is 0, so the frame's black bits
// turn black inside the shape.
void CMCCtrlBitmap::Draw(IDeviceContext& dc)
{
    SBitmapResource const* pBitmap = nullptr;
    if (!Prepare(pBitmap))
        return;
    // Without a mask the frame serves as its own: its black bits are coloured, then inverted to
    // black, and its white bits stay white.
    unsigned int const uMask = m_fHasMask ? m_uFrames : m_uState;
    dc.SetTextColor(GetColour());
    dc.SetBkColor(s_crWhite);
    Blit(dc, *pBitmap, uMask, eSrcCopy);
    // White bits must now be 0, since inverting with 0 leaves the shape beneath them as it is.
    dc.SetBkColor(0);
    Blit(dc, *pBitmap, m_uState, eSrcInvert);
    for (unsigned int i = 0; i < m_nOverlays; ++i)
        if (IsOverlayLit(i))
        {
            unsigned int const uColumn = m_uFrames + (m_fHasMask ? 1 : 0) + i;
            dc.SetTextColor(0);
            dc.SetBkColor(s_crWhite);
            // The erase code computes source AND NOT destination. This pass turns the overlay's
            // black bits to 0 and inverts the rest; the next turns the black bits to the overlay's
            // colour and inverts the rest back. Both passes are needed to keep the surroundings.
            Blit(dc, *pBitmap, uColumn, eSrcErase);
            dc.SetTextColor(GetOverlayColour(i));
            Blit(dc, *pBitmap, uColumn, eSrcErase);
        }
    // The context's state as it was.
    dc.SetTextColor(0);
    dc.SetBkColor(s_crWhite);
}

// Paints only the coloured shape, without the black detail of the frame.
void CMCCtrlBitmap::DrawMask(IDeviceContext& dc)
{
    SBitmapResource const* pBitmap = nullptr;
    if (!Prepare(pBitmap))
        return;
    dc.SetTextColor(GetColour());
    dc.SetBkColor(s_crWhite);
    Blit(dc, *pBitmap, m_fHasMask ? m_uFrames : m_uState, eSrcCopy);
    dc.SetTextColor(0);
}

// ---------------------------------------------------------------------------------------

CMCCtrlText::CMCCtrlText(SMCSize size, char cKey, unsigned int uFormat)
    : CMCCtrlBitmap(0, 0, false), m_sizeProto(size), m_uFormat(uFormat)
{
    // Stays as given: with bitmap id 0, CopyToClone does not reset the size.
    SetSize(size.m_cx, size.m_cy);
    SetKey(cKey);
    SetIndexed(true);
}

bool CMCCtrlText::SetTextIfChanged(CStr const& sText)
{
    if (sText.Text() == m_sText.Text())
        return false;
    m_sText = sText;
    return true;
}

// The text is not carried over, so a new clone is empty until it is given one.
CMCControl* CMCCtrlText::Clone(SPoint pt, char cSuffix) const
{
    auto* p = new CMCCtrlText(m_sizeProto, GetKey(), m_uFormat);
    CopyToClone(*p, pt, cSuffix);
    p->SetSize(m_sizeProto.m_cx, m_sizeProto.m_cy);
    return p;
}

void CMCCtrlText::Draw(IDeviceContext& dc)
{
    dc.SelectFont(ManualControlFont());
    SRect rect{m_ptPos.m_x, m_ptPos.m_y, m_ptPos.m_x + m_size.m_cx, m_ptPos.m_y + m_size.m_cy};
    // With either dimension 0 the box is fitted to the text. The font must be selected before
    // this, as the measures depend on it.
    if (m_size.m_cx == 0 || m_size.m_cy == 0)
    {
        rect.m_right = rect.m_left + dc.TextWidth(m_sText.Text());
        rect.m_bottom = rect.m_top + dc.LineHeight();
    }
    FillBackground(dc, SRect{rect.m_left, rect.m_top, rect.m_right + 1, rect.m_bottom});
    dc.SetBkMode(eBkTransparent);
    dc.SetTextColor(0);
    // Vertical centring in DrawText works only together with the single-line flag, so it is added
    // whatever the format.
    dc.DrawText(rect, m_sText.Text(), m_uFormat | eDtSingleLine);
}

void CMCCtrlText::DrawDisabled(IDeviceContext& dc)
{
    FillBackground(
        dc, SRect{m_ptPos.m_x, m_ptPos.m_y, m_ptPos.m_x + m_size.m_cx, m_ptPos.m_y + m_size.m_cy});
}

// ---------------------------------------------------------------------------------------

CMCCtrlBorderText::CMCCtrlBorderText(SMCSize size, SPoint ptInner, unsigned int nLines,
                                     unsigned int uHorizontal, char cKey, unsigned int uFurther)
    : CMCCtrlBitmap(0, 1, false), m_sizeProto(size), m_ptInner(ptInner), m_nLines(nLines),
      m_uHorizontal(uHorizontal), m_uFurther(uFurther)
{
    SetSize(size.m_cx, size.m_cy);
    SetKey(cKey);
    SetIndexed(true);
}

bool CMCCtrlBorderText::SetTextIfChanged(CStr const& sText)
{
    if (sText.Text() == m_sText.Text())
        return false;
    m_sText = sText;
    return true;
}

CMCControl* CMCCtrlBorderText::Clone(SPoint pt, char cSuffix) const
{
    auto* p = new CMCCtrlBorderText(m_sizeProto, m_ptInner, m_nLines, m_uHorizontal, GetKey(),
                                    m_uFurther);
    CopyToClone(*p, pt, cSuffix);
    p->SetSize(m_sizeProto.m_cx, m_sizeProto.m_cy);
    return p;
}

// l, t, r and b are the outermost outline's first and last pixels. For 96 x 24 at the origin with
// inset (0, 2) and 2 lines they are 0, 2, 95 and 23; the outlines are {0,2,96,24} and {1,3,95,23},
// and the text gets {3,5,92,21}.
void CMCCtrlBorderText::Draw(IDeviceContext& dc)
{
    int const n = static_cast<int>(m_nLines);
    int const l = m_ptPos.m_x + m_ptInner.m_x;
    int const t = m_ptPos.m_y + m_ptInner.m_y;
    int const r = m_ptPos.m_x + m_size.m_cx - m_ptInner.m_x - 1;
    int const b = m_ptPos.m_y + m_size.m_cy - 1;
    dc.SelectFont(ManualControlFont());
    dc.SetBkMode(eBkTransparent);
    // The outlines run from corner to corner, their last point included.
    for (int g = 0; g < n; ++g)
        dc.FrameRect(SRect{l + g, t + g, r - g + 1, b - g + 1}, 0);
    SRect const inner{l + n + 1, t + n + 1, r - n - 1, b - n};
    FillBackground(dc, inner);
    dc.SetTextColor(0);
    dc.DrawText(inner, m_sText.Text(), m_uFurther | m_uHorizontal | eDtVCenter);
}

void CMCCtrlBorderText::DrawDisabled(IDeviceContext& dc)
{
    FillBackground(dc, SRect{m_ptPos.m_x + m_ptInner.m_x, m_ptPos.m_y + m_ptInner.m_y,
                             m_ptPos.m_x + m_size.m_cx - m_ptInner.m_x,
                             m_ptPos.m_y + m_size.m_cy - m_ptInner.m_y});
}

// ---------------------------------------------------------------------------------------

CMCCtrlValve::CMCCtrlValve(bool fVertical, bool fAltMenu, char cKey)
    : CMCCtrlBitmap(fVertical ? 1044 : 1045, 2, true, fAltMenu ? s_uValveAltMenu : s_uValveMenu,
                    s_uValveCursor, true, 0),
      m_fVertical(fVertical), m_fAltMenu(fAltMenu)
{
    SetKey(cKey);
    SetIndexed(true);
}

// Makes a plain valve, without the label. A derived valve must override this, or the grid would
// place valves that lack its Open and Close.
CMCControl* CMCCtrlValve::Clone(SPoint pt, char cSuffix) const
{
    auto* p = new CMCCtrlValve(m_fVertical, m_fAltMenu, GetKey());
    CopyToClone(*p, pt, cSuffix);
    return p;
}

// Being open outranks being armed, so arming shows only on a valve that is not open.
TColorRef CMCCtrlValve::GetColour() const
{
    if (GetState() == 1)
        return s_crOpen;
    return m_fArmed ? s_crArmed : s_crWhite;
}

void CMCCtrlValve::Activate(CManualControlViewBase*)
{
    if (GetState() == 1)
        Close();
    else
        Open();
}

void CMCCtrlValve::OnCommand(unsigned int uId, CManualControlViewBase*)
{
    switch (uId)
    {
    case eIdValveOpen:
        Open();
        break;
    case eIdValveClose:
        Close();
        break;
    case eIdValveAux:
        AuxAction();
        break;
    default:
        break;
    }
}

// Offers just the command that would change the state; the auxiliary one is enabled in either
// state.
void CMCCtrlValve::PrepareMenu(CMenu& menu) const
{
    menu.EnableMenuItem(eIdValveClose, GetState() != 0);
    menu.EnableMenuItem(eIdValveOpen, GetState() == 0);
    menu.EnableMenuItem(eIdValveAux, true);
}

void CMCCtrlValve::OnKey(unsigned int uKey, bool fAlt, bool fControl)
{
    if (uKey == 'P' && !fAlt && !fControl)
        AuxAction();
}

// Beside the right edge for a vertical valve, otherwise 12 pixels above and two thirds across: a
// width of 32 gives x = 21.
SPoint CMCCtrlValve::GetLabelOffset() const
{
    if (m_fVertical)
        return SPoint{m_size.m_cx - 3, 0};
    return SPoint{2 * m_size.m_cx / 3, -12};
}

// The base draw comes first because it settles m_size, which the label's offset is computed from,
// and leaves the text colour black.
void CMCCtrlValve::Draw(IDeviceContext& dc)
{
    CMCCtrlBitmap::Draw(dc);
    std::wstring const sLabel =
        m_sLabel.Text().empty() ? std::to_wstring(GetIndex()) : m_sLabel.Text();
    SPoint const off = GetLabelOffset();
    dc.SelectFont(ManualControlFont());
    dc.SetBkMode(eBkTransparent);
    int const x = m_ptPos.m_x + off.m_x;
    int const y = m_ptPos.m_y + off.m_y;
    dc.DrawText(SRect{x, y, x + dc.TextWidth(sLabel), y + dc.LineHeight()}, sLabel,
                eDtLeft | eDtSingleLine | eDtNoPrefix);
}

// ---------------------------------------------------------------------------------------

CMCCtrlChamber::CMCCtrlChamber(unsigned int uBitmapId, char cKey)
    : CMCCtrlBitmap(uBitmapId, 1, false)
{
    // Clone is not overridden, so the placed copies are plain CMCCtrlBitmap objects with the same
    // bitmap and key.
    SetKey(cKey);
    SetIndexed(true);
}
