// CRichEdit: the rich-edit control of the window layer. It holds its text as characters
// with a format each (face, height in twips, effects, colour) and paragraphs with their
// alignment; a paragraph ends in '\r'. It has a selection with its caret, undo and the
// clipboard, lays its text out in lines word-wrapped to a width (counted and read one by
// one), and renders it into any device context, on the screen and on paper. The object
// answers a window's messages through HandleMessage: the window that hooks it (a generic
// window) paints it with Render.
//
// ReadRtf takes the rich text that stored report items hold: font and colour tables, the
// character and paragraph properties below, Unicode and hexadecimal characters; groups it
// does not know are passed over. There is no writer.
#pragma once

#include "windc.h"

#include <cstdint>
#include <string>
#include <vector>

struct SCharFormat
{
    enum EMask : unsigned
    {
        eBold = 0x01,
        eItalic = 0x02,
        eUnderline = 0x04,
        eStrikeOut = 0x08,
        eColor = 0x10,
        eFace = 0x20,
        eSize = 0x40,
        eAll = 0x7F
    };
    std::wstring m_sFace = L"Verdana";
    int m_iTwips = 144;
    bool m_fBold = false;
    bool m_fItalic = false;
    bool m_fUnderline = false;
    bool m_fStrikeOut = false;
    bool m_fAutoColor = true; // the window text colour
    TColorRef m_cr = 0;
    bool operator==(SCharFormat const&) const = default;

    // The window layer's font for a device of that many vertical dots per inch.
    SFontDesc Font(int iDpiY) const;
    // The fields of the mask taken from the other format.
    void Take(SCharFormat const& other, unsigned uMask);
};

enum EParaAlign : int
{
    eParaLeft,
    eParaCenter,
    eParaRight
};

// What rich text is made of: the characters, their formats, the paragraphs' alignment.
struct SRichContent
{
    std::wstring m_sText;
    std::vector<SCharFormat> m_formats; // one a character
    std::vector<EParaAlign> m_align;    // one a paragraph: '\r' count + 1
};

// The content read from RTF, the formats starting from the base.
SRichContent ReadRtf(std::string const& sRtf, SCharFormat const& base);

class CRichEdit
{
public:
    // One laid-out line: its characters [start, end), the paragraph's end not among them.
    struct SLine
    {
        int m_iStart = 0;
        int m_iEnd = 0;
        int m_iWidth = 0;
        int m_iHeight = 0;
        EParaAlign m_eAlign = eParaLeft;
    };

    CRichEdit();
    virtual ~CRichEdit() = default;

    std::wstring const& GetText() const { return m_content.m_sText; }
    SRichContent const& GetContent() const { return m_content; }
    // The whole text in the default format, left-aligned ("\r\n" and "\n" end paragraphs);
    // undo forgets.
    void SetText(std::wstring const& sText);
    void SetContent(SRichContent content);
    void SetDefaultFormat(SCharFormat const& cf) { m_default = cf; }
    SCharFormat const& GetDefaultFormat() const { return m_default; }

    // The selection [min, max) with the caret at its second end; -1 ends: the text's end.
    void SetSel(int iAnchor, int iCaret);
    void GetSel(int& iStart, int& iEnd) const;
    void SelectAll() { SetSel(0, -1); }
    // The format of the selection's first character, or what typing at the caret takes.
    SCharFormat GetSelCharFormat() const;
    // The mask's fields to each selected character, or to what typing at the caret takes.
    void SetSelCharFormat(SCharFormat const& cf, unsigned uMask = SCharFormat::eAll);
    EParaAlign GetParaAlign() const;
    void SetSelParaAlign(EParaAlign eAlign);
    void ReplaceSel(std::wstring const& sText);

    bool CanUndo() const { return !m_undo.empty(); }
    void Undo();
    void Copy(CWinModel& model) const;
    void Cut(CWinModel& model);
    void Paste(CWinModel& model);

    void SetReadOnly(bool f) { m_fReadOnly = f; }
    bool IsReadOnly() const { return m_fReadOnly; }
    void SetAutoVScroll(bool f) { m_fAutoVScroll = f; }
    void SetAutoHScroll(bool f) { m_fAutoHScroll = f; }
    bool HasAutoVScroll() const { return m_fAutoVScroll; }
    bool HasAutoHScroll() const { return m_fAutoHScroll; }
    // Lines scrolled by (negative: towards the top); the first line shown stays in the text.
    void LineScroll(int nLines);
    int GetFirstVisibleLine() const { return m_iFirstLine; }
    bool HasFocus() const { return m_fFocused; }

    // The lines of the text in that width on the device; an empty text has one line.
    std::vector<SLine> Layout(IDeviceContext& dc, int iWidth) const;
    std::wstring LineText(SLine const& line) const;
    // Draws the lines from the first into the rectangle; the height they took.
    int Render(IDeviceContext& dc, SRect const& rc, int iFirstLine, bool fShowSelection) const;

    // A window's messages: typing, the caret's keys, the selection messages, the focus.
    // fDone: the message is answered with the result.
    TLResult HandleMessage(CWnd& wnd, SMessage const& msg, bool& fDone);

protected:
    // After every change of the text by the user or the program.
    virtual void OnContentChanged() {}

private:
    void Snapshot();
    void Splice(int iFrom, int iTo, std::wstring const& sText, SCharFormat const& cf);
    int ParagraphOf(int iPos) const;
    int RangeWidth(IDeviceContext& dc, int iFrom, int iTo) const;
    SCharFormat FormatAt(int iPos) const;

    struct SSnap
    {
        SRichContent m_content;
        int m_iAnchor;
        int m_iCaret;
    };
    SRichContent m_content;
    SCharFormat m_default;
    bool m_fInsertSet = false; // a format given for typing at the caret
    SCharFormat m_insert;
    int m_iAnchor = 0;
    int m_iCaret = 0;
    std::vector<SSnap> m_undo;
    bool m_fReadOnly = false;
    bool m_fAutoVScroll = false;
    bool m_fAutoHScroll = false;
    bool m_fFocused = false;
    int m_iFirstLine = 0;
};
