// The text pane: a text item of a report in a rich-edit control at the item's place. It
// takes the item's text (plain, or RTF), font, alignment and style, lets the user edit the
// text and its formats with Ctrl keys, fits its height to the text when asked, prints the
// text on paper and writes it when the report is copied as text. An edit stays in the pane:
// the item keeps its text as stored.
#pragma once

#include "reportitemview.h"
#include "winrichedit.h"

#include <cstdint>

// A rich-edit control with the report's defaults, Ctrl keys and content height.
class CRptRichEditCtrl : public CRichEdit
{
public:
    enum : std::uint8_t
    {
        eUniformFormat = 0x01,
        eAutoHeight = 0x02
    };

    // The control's window, null before it is made and after it went.
    virtual CWnd* ControlWnd() const = 0;

    int GetContentHeight() const;
    int FitHeightToContent();
    void SetAutoHeight(bool fOn);
    void SetUniformFormat(bool fOn);
    void ApplyAlignLeft() { ApplyAlign(eParaLeft); }
    void ApplyAlignCenter() { ApplyAlign(eParaCenter); }
    void ApplyAlignRight() { ApplyAlign(eParaRight); }
    void ApplyCharFormatToAll(SCharFormat const& cf);
    void StreamInRtf(CStr const& sText);
    std::uint8_t GetStyleFlags() const { return m_byFlags; }

protected:
    // The report's defaults once the window exists.
    void OnControlCreated();
    // Keys with Ctrl, and Escape; true when the key goes no further.
    bool OnControlKey(CWnd& wnd, SMessage const& msg);
    void OnControlSize(CWnd& wnd);

private:
    void ApplyAlign(EParaAlign eAlign);
    // The font dialog for the selection, or the word at the caret; true when accepted.
    bool ChooseFontOfSelection(CWnd& wnd, SCharFormat const& cf);
    // A measure of the model's fonts at the screen's resolution.
    CRecordingDC MeasureDC() const;

    std::uint8_t m_byFlags = 0;
    SRect m_rcClient;
    SRect m_rcWindow;
    int m_nHalfBorderX = 0;
    int m_nHalfBorderY = 0;
    int m_cxEdge = 0;
    int m_cyEdge = 0;
};

class CReportTextNotify
{
public:
    virtual ~CReportTextNotify() = default;
    virtual void OnTextChange() = 0;
    virtual void OnFontChange() = 0;
    virtual void OnAlignChange() = 0;
    virtual void OnStyleChange() = 0;
};

class CReportTextWin : public CRptRichEditCtrl,
                       public CReportTextNotify,
                       public CReportDataItemViewBase
{
public:
    CWnd* ControlWnd() const override { return GetSafeWnd(); }

    void OnDataChange(std::uint32_t ulCode) override;
    bool CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent) override;
    void RecalcSize() override;
    SRect PrintItem(IDeviceContext& dc, int nPage, SRect const& rcArea) override;
    void CopyAsText(std::wostream& os) override;
    void Paint(IDeviceContext& dc) override;

    void OnTextChange() override;
    void OnFontChange() override;
    void OnAlignChange() override;
    void OnStyleChange() override;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    CReportTextData* GetTextItem() const;
};
