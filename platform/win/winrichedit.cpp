/*
 * Keeps rich text as three parallel parts: the characters with a lone \r between paragraphs, one
 * format per character, and one alignment per paragraph. An edit calls Snapshot to store the state
 * for Undo, changes the parts together, then calls OnContentChanged; text edits go through
 * ReplaceSel and Splice. HandleMessage turns window messages into these calls, and Render draws
 * the lines that Layout wraps for a given width. ReadRtf is a separate parser that builds the same
 * three parts from RTF, in the form SetContent takes. The sizes must stay in step, because
 * positions in the text index the formats directly.
 */
#include "winrichedit.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Each undo entry is a full copy of the content, so this also bounds the memory that undo can
// take.
constexpr std::size_t s_nUndoDepth = 100;

// Brings line ends to the one break used inside, \r. In a \r\n pair the \r is skipped and the \n
// becomes \r, so "a\r\nb\nc" gives "a\rb\rc"; a lone \r stays as it is.
std::wstring Paragraphs(std::wstring const& s)
{
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n')
            continue;
        out += s[i] == L'\n' ? L'\r' : s[i];
    }
    return out;
}
} // namespace

// A twip is 1/1440 inch and 1/20 point. 240 twips at 96 dpi give 96 * 240 / 1440 = 16 pixels, and
// 240 / 2 = 120 tenths of a point, which is 12 points. The pixel height is held at 1 or more, so a
// tiny size never becomes a zero height.
SFontDesc SCharFormat::Font(int iDpiY) const
{
    SFontDesc d;
    d.m_sFace = m_sFace;
    int const iHeight = std::max(1, iDpiY * m_iTwips / 1440);
    d.m_iPixelHeight = iHeight;
    d.m_iHeight = iHeight;
    d.m_iAveCharWidth = std::max(1, iHeight / 2);
    d.m_iPointHeight10 = m_iTwips / 2;
    d.m_iWeight = m_fBold ? 700 : 400;
    d.m_fItalic = m_fItalic;
    d.m_fUnderline = m_fUnderline;
    d.m_fStrikeOut = m_fStrikeOut;
    return d;
}

// Copies just the properties named in the mask, so a change of one property over mixed text leaves
// the others of each character alone.
void SCharFormat::Take(SCharFormat const& other, unsigned uMask)
{
    if (uMask & eBold)
        m_fBold = other.m_fBold;
    if (uMask & eItalic)
        m_fItalic = other.m_fItalic;
    if (uMask & eUnderline)
        m_fUnderline = other.m_fUnderline;
    if (uMask & eStrikeOut)
        m_fStrikeOut = other.m_fStrikeOut;
    if (uMask & eColor)
    {
        // The automatic flag and the colour travel together; a colour copied without its flag
        // would stay hidden behind an automatic setting.
        m_fAutoColor = other.m_fAutoColor;
        m_cr = other.m_cr;
    }
    if (uMask & eFace)
        m_sFace = other.m_sFace;
    if (uMask & eSize)
        m_iTwips = other.m_iTwips;
}

// Empty text still counts as one paragraph, so the alignment list starts with one entry.
// GetParaAlign, Splice and Layout index it without a check for an empty list.
CRichEdit::CRichEdit()
{
    m_content.m_align.push_back(eParaLeft);
}

void CRichEdit::SetText(std::wstring const& sText)
{
    SRichContent c;
    c.m_sText = Paragraphs(sText);
    c.m_formats.assign(c.m_sText.size(), m_default);
    // Breaks separate paragraphs, so there is one more alignment than there are \r characters.
    c.m_align.assign(
        static_cast<std::size_t>(std::count(c.m_sText.begin(), c.m_sText.end(), L'\r')) + 1,
        eParaLeft);
    SetContent(std::move(c));
}

// Forces the formats and alignments to the sizes the text calls for, filling gaps with the default
// format and left alignment and cutting any surplus. The text itself is not passed through
// Paragraphs here, so its breaks must already be \r. Undo history is dropped, since its entries
// belong to the former content.
void CRichEdit::SetContent(SRichContent content)
{
    content.m_formats.resize(content.m_sText.size(), m_default);
    content.m_align.resize(static_cast<std::size_t>(
                               std::count(content.m_sText.begin(), content.m_sText.end(), L'\r')) +
                               1,
                           eParaLeft);
    m_content = std::move(content);
    m_undo.clear();
    m_iAnchor = m_iCaret = 0;
    m_fInsertSet = false;
    m_iFirstLine = 0;
    OnContentChanged();
}

// A negative or too large position means the end of the text. With five characters, (0, -1)
// selects 0 to 5 and (-1, -1) puts the caret at 5. The anchor may lie after the caret; GetSel puts
// the two in order.
void CRichEdit::SetSel(int iAnchor, int iCaret)
{
    int const n = static_cast<int>(m_content.m_sText.size());
    auto clamp = [n](int i) { return i < 0 || i > n ? n : i; };
    m_iAnchor = clamp(iAnchor);
    m_iCaret = clamp(iCaret);
    m_fInsertSet = false;
}

void CRichEdit::GetSel(int& iStart, int& iEnd) const
{
    iStart = std::min(m_iAnchor, m_iCaret);
    iEnd = std::max(m_iAnchor, m_iCaret);
}

// A position at or past the end gives the last character's format; text without characters gives
// the default.
SCharFormat CRichEdit::FormatAt(int iPos) const
{
    if (m_content.m_formats.empty())
        return m_default;
    return m_content.m_formats[static_cast<std::size_t>(
        std::clamp(iPos, 0, static_cast<int>(m_content.m_formats.size()) - 1))];
}

// For a selection this is the format of its first character, even if the rest differs. For a bare
// caret it is the format typed text will get: the one set by SetSelCharFormat if there is one,
// else that of the character before the caret, or of the first character when the caret is at 0.
SCharFormat CRichEdit::GetSelCharFormat() const
{
    int a = 0, b = 0;
    GetSel(a, b);
    if (a != b)
        return FormatAt(a);
    if (m_fInsertSet)
        return m_insert;
    return FormatAt(a > 0 ? a - 1 : 0);
}

void CRichEdit::SetSelCharFormat(SCharFormat const& cf, unsigned uMask)
{
    int a = 0, b = 0;
    GetSel(a, b);
    if (a == b)
    {
        // With nothing selected the text stays as it is and the format waits for the next
        // insertion. Starting from GetSelCharFormat lets calls add up: bold, then italic, gives
        // both. Moving the caret or inserting text drops the waiting format.
        SCharFormat f = GetSelCharFormat();
        f.Take(cf, uMask);
        m_insert = f;
        m_fInsertSet = true;
        return;
    }
    Snapshot();
    for (int i = a; i < b; ++i)
        m_content.m_formats[static_cast<std::size_t>(i)].Take(cf, uMask);
    OnContentChanged();
}

// Counts the breaks before the position. A \r belongs to the paragraph it ends: in "ab\rcd"
// position 2 is in paragraph 0 and position 3 in paragraph 1.
int CRichEdit::ParagraphOf(int iPos) const
{
    auto const& s = m_content.m_sText;
    return static_cast<int>(
        std::count(s.begin(), s.begin() + std::clamp(iPos, 0, static_cast<int>(s.size())), L'\r'));
}

EParaAlign CRichEdit::GetParaAlign() const
{
    int a = 0, b = 0;
    GetSel(a, b);
    return m_content.m_align[static_cast<std::size_t>(ParagraphOf(a))];
}

void CRichEdit::SetSelParaAlign(EParaAlign eAlign)
{
    int a = 0, b = 0;
    GetSel(a, b);
    Snapshot();
    // The last selected character is at b - 1, so a selection that ends just after a break leaves
    // the next paragraph alone: 0 to 3 in "ab\rcd" changes paragraph 0 only. The max keeps a bare
    // caret in its own paragraph.
    for (int p = ParagraphOf(a); p <= ParagraphOf(std::max(a, b - 1)); ++p)
        m_content.m_align[static_cast<std::size_t>(p)] = eAlign;
    OnContentChanged();
}

// Must run before the content is changed, as it stores the state Undo goes back to. At the depth
// limit the oldest entry gives way.
void CRichEdit::Snapshot()
{
    if (m_undo.size() == s_nUndoDepth)
        m_undo.erase(m_undo.begin());
    m_undo.push_back({m_content, m_iAnchor, m_iCaret});
}

// Replaces [iFrom, iTo) in all three parts. It takes no snapshot and expects ordered positions
// within the text and \r as the only break in sText.
void CRichEdit::Splice(int iFrom, int iTo, std::wstring const& sText, SCharFormat const& cf)
{
    auto& c = m_content;
    // Paragraph numbers have to be found while the old text is still in place.
    int const pFrom = ParagraphOf(iFrom);
    int const pTo = ParagraphOf(iTo);
    EParaAlign const eAlign = c.m_align[static_cast<std::size_t>(pFrom)];
    // Paragraphs joined by the removal take the first one's alignment, and so do those the new
    // text opens. Replacing 1 to 4 of "a\rb\rc" with "\r" has pFrom 0 and pTo 2: two entries go,
    // one comes in, and the two left match "a\rc".
    c.m_align.erase(c.m_align.begin() + pFrom + 1, c.m_align.begin() + pTo + 1);
    c.m_align.insert(c.m_align.begin() + pFrom + 1,
                     static_cast<std::size_t>(std::count(sText.begin(), sText.end(), L'\r')),
                     eAlign);
    c.m_sText.replace(static_cast<std::size_t>(iFrom), static_cast<std::size_t>(iTo - iFrom),
                      sText);
    c.m_formats.erase(c.m_formats.begin() + iFrom, c.m_formats.begin() + iTo);
    c.m_formats.insert(c.m_formats.begin() + iFrom, sText.size(), cf);
}

// Does not look at m_fReadOnly; Cut, Paste and the key handling test it before they call. An empty
// string deletes the selection.
void CRichEdit::ReplaceSel(std::wstring const& sText)
{
    int a = 0, b = 0;
    GetSel(a, b);
    std::wstring const s = Paragraphs(sText);
    // Read before Splice, which may remove the very character the format comes from.
    SCharFormat const cf = GetSelCharFormat();
    Snapshot();
    Splice(a, b, s, cf);
    m_iAnchor = m_iCaret = a + static_cast<int>(s.size());
    m_fInsertSet = false;
    OnContentChanged();
}

// Goes back one entry, including the selection as it stood at the snapshot. The state being left
// is not stored, so an undo cannot itself be undone.
void CRichEdit::Undo()
{
    if (m_undo.empty())
        return;
    SSnap snap = std::move(m_undo.back());
    m_undo.pop_back();
    m_content = std::move(snap.m_content);
    m_iAnchor = snap.m_iAnchor;
    m_iCaret = snap.m_iCaret;
    m_fInsertSet = false;
    OnContentChanged();
}

// Puts plain text on the clipboard, with each \r widened to \r\n, the reverse of what Paragraphs
// does. An empty selection leaves the clipboard as it was.
void CRichEdit::Copy(CWinModel& model) const
{
    int a = 0, b = 0;
    GetSel(a, b);
    if (a == b)
        return;
    std::wstring s;
    for (wchar_t c :
         m_content.m_sText.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)))
        s += c == L'\r' ? std::wstring(L"\r\n") : std::wstring(1, c);
    model.SetClipboardText(s);
}

void CRichEdit::Cut(CWinModel& model)
{
    int a = 0, b = 0;
    GetSel(a, b);
    if (a == b || m_fReadOnly)
        return;
    Copy(model);
    ReplaceSel(L"");
}

// The pasted text is plain and takes the one format GetSelCharFormat gives, whatever it looked
// like at its source.
void CRichEdit::Paste(CWinModel& model)
{
    if (!m_fReadOnly)
        ReplaceSel(model.GetClipboardText());
}

// Bounded at the top only, as the number of lines depends on the width and the device given to
// Layout.
void CRichEdit::LineScroll(int nLines)
{
    m_iFirstLine = std::max(0, m_iFirstLine + nLines);
}

// Measures neighbouring characters of equal format as one run, with that run's font. The last font
// stays selected in dc, so a caller has to select its own before drawing. An empty range is 0
// wide.
int CRichEdit::RangeWidth(IDeviceContext& dc, int iFrom, int iTo) const
{
    int w = 0;
    int i = iFrom;
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    while (i < iTo)
    {
        int j = i + 1;
        while (j < iTo && m_content.m_formats[static_cast<std::size_t>(j)] ==
                              m_content.m_formats[static_cast<std::size_t>(i)])
            ++j;
        dc.SelectFont(m_content.m_formats[static_cast<std::size_t>(i)].Font(iDpi));
        w += dc.TextWidth(
            m_content.m_sText.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(j - i)));
        i = j;
    }
    return w;
}

// Splits the text at each \r and wraps every paragraph to the width. The \r is in no line, so the
// line after a break starts one past the previous end, while a wrapped line starts exactly at it.
// Render uses this difference to place the caret. Like RangeWidth, it changes the font selected in
// dc.
std::vector<CRichEdit::SLine> CRichEdit::Layout(IDeviceContext& dc, int iWidth) const
{
    std::vector<SLine> lines;
    auto const& s = m_content.m_sText;
    int const n = static_cast<int>(s.size());
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    auto heightOf = [&](int iFrom, int iTo, int iFormatAt)
    {
        int h = 0;
        if (iFrom == iTo)
        {
            // An empty line has no character to measure, so it takes the height of the \r that
            // ends it. At the end of the text there is none, and the format for typing serves
            // instead.
            SCharFormat const cf = iFormatAt < n ? FormatAt(iFormatAt) : GetSelCharFormat();
            dc.SelectFont(cf.Font(iDpi));
            return std::max(dc.LineHeight(), cf.Font(iDpi).m_iPixelHeight);
        }
        for (int i = iFrom; i < iTo; ++i)
        {
            SFontDesc const fd = m_content.m_formats[static_cast<std::size_t>(i)].Font(iDpi);
            dc.SelectFont(fd);
            h = std::max({h, dc.LineHeight(), fd.m_iPixelHeight});
        }
        return h;
    };
    int iPara = 0;
    int p = 0;
    while (true)
    {
        int q = p;
        while (q < n && s[static_cast<std::size_t>(q)] != L'\r')
            ++q;
        EParaAlign const eAlign = m_content.m_align[static_cast<std::size_t>(iPara)];
        int i = p;
        // The body runs at least once, so an empty paragraph still yields a line for the caret to
        // stand on.
        do
        {
            // Whole words (with their spaces) while they fit; a wider one stands alone.
            int iEnd = i;
            int iLineWidth = 0;
            while (iEnd < q)
            {
                int j = iEnd;
                while (j < q && s[static_cast<std::size_t>(j)] != L' ')
                    ++j;
                while (j < q && s[static_cast<std::size_t>(j)] == L' ')
                    ++j;
                int const w = RangeWidth(dc, iEnd, j);
                // The first word is taken whatever its width; without iEnd > i a too wide word
                // would never be consumed and the loop would not end. With width 100 and words of
                // 40 each, two make 80 and the third would make 120, so it starts the next line.
                if (iEnd > i && iLineWidth + w > iWidth)
                    break;
                iLineWidth += w;
                iEnd = j;
            }
            lines.push_back({i, iEnd, iLineWidth, heightOf(i, iEnd, q), eAlign});
            i = iEnd;
        } while (i < q);
        // Tested after the line is stored, so text ending in \r gets a last empty line: "a\r"
        // gives two lines, matching its two alignments.
        if (q >= n)
            break;
        p = q + 1;
        ++iPara;
    }
    return lines;
}

std::wstring CRichEdit::LineText(SLine const& line) const
{
    return m_content.m_sText.substr(static_cast<std::size_t>(line.m_iStart),
                                    static_cast<std::size_t>(line.m_iEnd - line.m_iStart));
}

// Draws from line iFirstLine down and returns the height used. It stops after the line that
// reaches the bottom, so the result can exceed the rectangle's height; a first line past the end
// draws nothing and returns 0.
int CRichEdit::Render(IDeviceContext& dc, SRect const& rc, int iFirstLine,
                      bool fShowSelection) const
{
    std::vector<SLine> const lines = Layout(dc, rc.m_right - rc.m_left);
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    int a = 0, b = 0;
    GetSel(a, b);
    int y = rc.m_top;
    for (std::size_t l = static_cast<std::size_t>(std::max(0, iFirstLine)); l < lines.size(); ++l)
    {
        SLine const& line = lines[l];
        int x = rc.m_left;
        if (line.m_eAlign == eParaCenter)
            x += (rc.m_right - rc.m_left - line.m_iWidth) / 2;
        else if (line.m_eAlign == eParaRight)
            x = rc.m_right - line.m_iWidth;
        int i = line.m_iStart;
        auto selected = [&](int k) { return fShowSelection && k >= a && k < b; };
        // A caret at a line's end is drawn there only if the next line starts later. After a
        // paragraph break it does: in "ab\rcd" caret 2 stays on the first line, as the next starts
        // at 3. At a wrap both positions are equal, and the caret goes to the start of the next
        // line.
        if (fShowSelection && a == b && a >= line.m_iStart &&
            (a < line.m_iEnd ||
             (a == line.m_iEnd && (l + 1 == lines.size() || lines[l + 1].m_iStart > a))))
        {
            int const cx = x + RangeWidth(dc, line.m_iStart, a);
            dc.DrawLine({cx, y}, {cx, y + line.m_iHeight}, GetSysColor(eColorWindowText));
        }
        while (i < line.m_iEnd)
        {
            int j = i + 1;
            auto const& fmt = m_content.m_formats;
            // A run ends where the format changes or the selection begins or ends, so each piece
            // has one font and one colour.
            while (j < line.m_iEnd &&
                   fmt[static_cast<std::size_t>(j)] == fmt[static_cast<std::size_t>(i)] &&
                   selected(j) == selected(i))
                ++j;
            SCharFormat const& cf = fmt[static_cast<std::size_t>(i)];
            int const w = RangeWidth(dc, i, j);
            SRect const rcRun{x, y, x + w, y + line.m_iHeight};
            TColorRef cr = cf.m_fAutoColor ? GetSysColor(eColorWindowText) : cf.m_cr;
            if (selected(i))
            {
                dc.FillRect(rcRun, GetSysColor(eColorHighlight));
                cr = GetSysColor(eColorHighlightText);
            }
            // RangeWidth may have selected another font since the last run. Bottom alignment lets
            // runs of different sizes share the lower edge of the line, and eDtNoPrefix keeps an &
            // in the text as a plain character.
            dc.SelectFont(cf.Font(iDpi));
            dc.SetTextColor(cr);
            dc.DrawText(rcRun,
                        m_content.m_sText.substr(static_cast<std::size_t>(i),
                                                 static_cast<std::size_t>(j - i)),
                        eDtSingleLine | eDtNoPrefix | eDtBottom);
            x += w;
            i = j;
        }
        y += line.m_iHeight;
        if (y >= rc.m_bottom)
            break;
    }
    return y - rc.m_top;
}

// fDone tells the caller whether the message ends here. It starts out true, and the cases that
// leave work to the window set it back to false.
TLResult CRichEdit::HandleMessage(CWnd& wnd, SMessage const& msg, bool& fDone)
{
    fDone = true;
    CWinModel& model = wnd.GetModel();
    int const n = static_cast<int>(m_content.m_sText.size());
    bool const fShift = model.IsKeyDown(eVkShift);
    // With Shift held the anchor stays, which extends the selection; otherwise it follows the
    // caret.
    auto moveTo = [&](int i)
    {
        m_iCaret = std::clamp(i, 0, n);
        if (!fShift)
            m_iAnchor = m_iCaret;
        m_fInsertSet = false;
        wnd.Invalidate();
    };
    switch (msg.m_uMsg)
    {
    case eWmGetDlgCode:
        return eDlgcWantChars | eDlgcWantArrows | eDlgcWantAllKeys | eDlgcHasSetSel;
    case eWmSetText:
        SetText(msg.m_lParam ? reinterpret_cast<wchar_t const*>(msg.m_lParam) : L"");
        fDone = false; // the window keeps it as its text too
        return 0;
    case eWmSetFocus:
    case eWmKillFocus:
        m_fFocused = msg.m_uMsg == eWmSetFocus;
        wnd.Invalidate();
        fDone = false;
        return 0;
    case eWmLButtonDown:
        if (wnd.IsEnabled())
            model.SetFocus(wnd.GetHandle());
        return 0;
    case eWmChar:
    {
        auto const c = static_cast<wchar_t>(msg.m_wParam);
        // Characters typed with Ctrl held and tabs are swallowed without changing the text.
        if (model.IsKeyDown(eVkControl) || c == L'\t' || m_fReadOnly)
            return 0;
        // The virtual key code of Backspace equals its character code, 8.
        if (c == eVkBack)
        {
            int a = 0, b = 0;
            GetSel(a, b);
            // With no selection, the character before the caret is selected first, so ReplaceSel
            // can delete it. The snapshot is taken after that, so Undo brings the character back
            // selected. At position 0 nothing runs and no undo entry is made.
            if (a == b && a > 0)
                m_iAnchor = a - 1;
            if (a != b || a > 0)
                ReplaceSel(L"");
        }
        else if (c == L'\r')
            ReplaceSel(L"\r");
        else if (c >= 0x20)
            ReplaceSel(std::wstring(1, c));
        wnd.Invalidate();
        return 0;
    }
    case eWmKeyDown:
        switch (msg.m_wParam)
        {
        case eVkLeft:
            moveTo(m_iCaret - 1);
            return 0;
        case eVkRight:
            moveTo(m_iCaret + 1);
            return 0;
        case eVkHome:
        case eVkUp:
            moveTo(0);
            return 0;
        case eVkEnd:
        case eVkDown:
            moveTo(n);
            return 0;
        case eVkDelete:
            if (!m_fReadOnly)
            {
                int a = 0, b = 0;
                GetSel(a, b);
                // The same way as Backspace, but over the character after the caret; at the end of
                // the text nothing happens.
                if (a == b && b < n)
                    m_iCaret = b + 1;
                if (a != b || b < n)
                    ReplaceSel(L"");
                wnd.Invalidate();
            }
            return 0;
        default:
            fDone = false;
            return 0;
        }
    case eWmKeyUp:
        return 0;
    case eEmGetSel:
    {
        int a = 0, b = 0;
        GetSel(a, b);
        return static_cast<TLResult>(
            MakeWParam(static_cast<unsigned>(a), static_cast<unsigned>(b)));
    }
    case eEmSetSel:
        // A -1 in either parameter stays negative through the casts, and SetSel reads it as the
        // end.
        SetSel(static_cast<int>(static_cast<std::intptr_t>(msg.m_wParam)),
               static_cast<int>(msg.m_lParam));
        wnd.Invalidate();
        return 0;
    case eEmReplaceSel:
        ReplaceSel(msg.m_lParam ? reinterpret_cast<wchar_t const*>(msg.m_lParam) : L"");
        wnd.Invalidate();
        return 0;
    case eEmSetReadOnly:
        m_fReadOnly = msg.m_wParam != 0;
        return 1;
    case eWmCopy:
        Copy(model);
        return 0;
    case eWmPaste:
        Paste(model);
        wnd.Invalidate();
        return 0;
    default:
        fDone = false;
        return 0;
    }
}

namespace
{
// Windows-1252's characters 0x80 to 0x9F; the rest is Latin-1.
constexpr wchar_t s_c1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Plain bytes and \'hh escapes both pass through here, whatever code page the RTF names.
wchar_t FromAnsi(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? s_c1252[c - 0x80] : static_cast<wchar_t>(c);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// What an RTF group inherits and gives back: '{' copies the top state and '}' drops it, so a
// change made within a group ends with it. A group nested in a skipped one is skipped too.
struct SRtfState
{
    SCharFormat m_cf;
    EParaAlign m_eAlign = eParaLeft;
    int m_iSkip = 0;   // 1: a group passed over; 2: the font table; 3: the colour table
    int m_iUcSkip = 1; // characters after \u that stand in for it
};
} // namespace

// Reads the RTF in one pass. Characters go through put, which sends them to the text or to a font
// name, or drops them, as the current group asks. Unknown control words are ignored, and base is
// the format at the start and after \plain.
SRichContent ReadRtf(std::string const& sRtf, SCharFormat const& base)
{
    SRichContent out;
    out.m_align.push_back(eParaLeft);
    std::vector<SRtfState> stack{SRtfState{base}};
    std::vector<std::wstring> fonts;
    std::vector<TColorRef> colors;
    std::wstring sFontName;
    int iFontNumber = -1;
    int r = 0, g = 0, b = 0;
    bool fColorSeen = false;
    bool fAutoColorEntry = true;
    int iPendingSkip = 0;
    auto put = [&](wchar_t c)
    {
        SRtfState& st = stack.back();
        if (iPendingSkip > 0)
        {
            --iPendingSkip;
            return;
        }
        if (st.m_iSkip == 1 || st.m_iSkip == 3)
            return;
        if (st.m_iSkip == 2)
        {
            if (c == L';')
            {
                // The upper bound keeps a huge font number from growing the list. Numbers may have
                // gaps: \f2 as the first font makes three entries, with 0 and 1 empty.
                if (iFontNumber >= 0 && iFontNumber < 4096)
                {
                    if (fonts.size() <= static_cast<std::size_t>(iFontNumber))
                        fonts.resize(static_cast<std::size_t>(iFontNumber) + 1);
                    fonts[static_cast<std::size_t>(iFontNumber)] = sFontName;
                }
                sFontName.clear();
            }
            else
                sFontName += c;
            return;
        }
        out.m_sText += c;
        out.m_formats.push_back(st.m_cf);
        // A paragraph ends up with the alignment in force at its last character, its \r included,
        // so \qc in mid-paragraph centres all of it.
        out.m_align.back() = st.m_eAlign;
        if (c == L'\r')
            out.m_align.push_back(st.m_eAlign);
    };
    std::size_t i = 0;
    std::size_t const n = sRtf.size();
    bool fGroupStart = false;
    while (i < n)
    {
        char const c = sRtf[i];
        if (c == '{')
        {
            stack.push_back(stack.back());
            fGroupStart = true;
            ++i;
            continue;
        }
        if (c == '}')
        {
            // Takes in a last colour that has no ';' before the group closes.
            if (stack.back().m_iSkip == 3 && fColorSeen)
                colors.push_back(MakeRgb(r, g, b));
            // The bottom state is never popped, so stack.back() stays valid even with more '}'
            // than '{'.
            if (stack.size() > 1)
                stack.pop_back();
            fGroupStart = false;
            ++i;
            continue;
        }
        // Line ends in the RTF source carry no text; paragraphs come from \par.
        if (c == '\r' || c == '\n')
        {
            ++i;
            continue;
        }
        if (c != '\\')
        {
            if (stack.back().m_iSkip == 3 && c == ';')
            {
                // A first entry without components stands for the automatic colour.
                // "{\colortbl;\red255\green0\blue0;}" gives colors[0] as the automatic marker and
                // colors[1] as red, so \cf1 is red.
                colors.push_back(fAutoColorEntry && !fColorSeen ? TColorRef(0xFFFFFFFF)
                                                                : MakeRgb(r, g, b));
                r = g = b = 0;
                fColorSeen = false;
                fAutoColorEntry = false;
            }
            else
                put(FromAnsi(static_cast<unsigned char>(c)));
            fGroupStart = false;
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= n)
            break;
        char const d = sRtf[i];
        bool const fAtGroupStart = fGroupStart;
        fGroupStart = false;
        if (d == '\\' || d == '{' || d == '}')
        {
            put(static_cast<wchar_t>(d));
            ++i;
            continue;
        }
        if (d == '\'')
        {
            int const h1 = i + 1 < n ? HexDigit(sRtf[i + 1]) : -1;
            int const h2 = i + 2 < n ? HexDigit(sRtf[i + 2]) : -1;
            // Steps over the quote and both digits even if they are not hexadecimal. \'e9 gives 14
            // * 16 + 9 = 233.
            i += 3;
            if (h1 >= 0 && h2 >= 0)
                put(FromAnsi(static_cast<unsigned char>(h1 * 16 + h2)));
            continue;
        }
        if (d == '*')
        {
            // \* marks a group that a reader may ignore, and all such groups are passed over.
            stack.back().m_iSkip = 1;
            ++i;
            continue;
        }
        if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')))
        {
            if (d == '~')
                put(0xA0);
            ++i;
            continue;
        }
        std::string sWord;
        while (i < n && ((sRtf[i] >= 'a' && sRtf[i] <= 'z') || (sRtf[i] >= 'A' && sRtf[i] <= 'Z')))
            sWord += sRtf[i++];
        bool fHasArg = false;
        long lArg = 0;
        bool fNeg = false;
        if (i < n && sRtf[i] == '-')
        {
            fNeg = true;
            ++i;
        }
        while (i < n && sRtf[i] >= '0' && sRtf[i] <= '9')
        {
            fHasArg = true;
            // Further digits are read but dropped, so the value stays at 999999999 or below and
            // fits a 32-bit long.
            if (lArg < 100000000)
                lArg = lArg * 10 + (sRtf[i] - '0');
            ++i;
        }
        if (fNeg)
            lArg = -lArg;
        // A single space after a control word is its delimiter and not text; a second one is text.
        if (i < n && sRtf[i] == ' ')
            ++i;
        SRtfState& st = stack.back();
        // \b and \b1 switch on, \b0 switches off.
        bool const fOn = !fHasArg || lArg != 0;
        // The order of this chain matters: the table words come first, then the test that drops
        // all other words in skipped groups and tables, then the formatting. \fs counts half
        // points, so \fs24 becomes 240 twips, or 12 points.
        if (sWord == "fonttbl")
            st.m_iSkip = 2;
        else if (sWord == "colortbl")
        {
            st.m_iSkip = 3;
            fAutoColorEntry = true;
        }
        else if (st.m_iSkip == 3 && (sWord == "red" || sWord == "green" || sWord == "blue"))
        {
            int const v = static_cast<int>(std::clamp(lArg, 0L, 255L));
            (sWord == "red" ? r : sWord == "green" ? g : b) = v;
            fColorSeen = true;
        }
        else if (st.m_iSkip == 2 && sWord == "f")
        {
            iFontNumber = static_cast<int>(lArg);
            sFontName.clear();
        }
        else if (st.m_iSkip != 0)
            continue;
        else if (fAtGroupStart && (sWord == "info" || sWord == "stylesheet" || sWord == "pict" ||
                                   sWord == "header" || sWord == "footer" || sWord == "object" ||
                                   sWord == "listtable" || sWord == "generator"))
            st.m_iSkip = 1;
        else if (sWord == "b")
            st.m_cf.m_fBold = fOn;
        else if (sWord == "i")
            st.m_cf.m_fItalic = fOn;
        else if (sWord == "ul")
            st.m_cf.m_fUnderline = fOn;
        else if (sWord == "ulnone")
            st.m_cf.m_fUnderline = false;
        else if (sWord == "strike")
            st.m_cf.m_fStrikeOut = fOn;
        else if (sWord == "fs" && lArg > 0)
            st.m_cf.m_iTwips = static_cast<int>(std::min(lArg, 3276L) * 10);
        else if (sWord == "f")
        {
            // A number with no name in the font table keeps the current face, so the table has to
            // come before the text that uses it.
            if (lArg >= 0 && static_cast<std::size_t>(lArg) < fonts.size() &&
                !fonts[static_cast<std::size_t>(lArg)].empty())
                st.m_cf.m_sFace = fonts[static_cast<std::size_t>(lArg)];
        }
        else if (sWord == "cf")
        {
            // Index 0, an index past the table and the automatic marker all lead to the automatic
            // colour.
            if (lArg > 0 && static_cast<std::size_t>(lArg) < colors.size() &&
                colors[static_cast<std::size_t>(lArg)] != TColorRef(0xFFFFFFFF))
            {
                st.m_cf.m_fAutoColor = false;
                st.m_cf.m_cr = colors[static_cast<std::size_t>(lArg)];
            }
            else
                st.m_cf.m_fAutoColor = true;
        }
        else if (sWord == "plain")
            st.m_cf = base;
        else if (sWord == "pard")
            st.m_eAlign = eParaLeft;
        else if (sWord == "ql")
            st.m_eAlign = eParaLeft;
        else if (sWord == "qc")
            st.m_eAlign = eParaCenter;
        else if (sWord == "qr")
            st.m_eAlign = eParaRight;
        else if (sWord == "par")
            put(L'\r');
        else if (sWord == "tab")
            put(L'\t');
        else if (sWord == "uc")
            st.m_iUcSkip = static_cast<int>(std::clamp(lArg, 0L, 10L));
        else if (sWord == "u")
        {
            long const u = lArg < 0 ? lArg + 65536 : lArg;
            put(static_cast<wchar_t>(u & 0xFFFF));
            iPendingSkip = st.m_iUcSkip;
        }
    }
    // A closing paragraph mark ends the text rather than opening an empty paragraph.
    if (!out.m_sText.empty() && out.m_sText.back() == L'\r')
    {
        // All three parts shrink together: "a\par b\par" ends as "a\rb" with two alignments.
        out.m_sText.pop_back();
        out.m_formats.pop_back();
        out.m_align.pop_back();
    }
    return out;
}
