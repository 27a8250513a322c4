// EditRptFont: the font dialog for one font of a report item (template 1056, the standard
// font dialog with check box 1533 that makes the font follow its default style). The item
// panes of the report viewer call it; the record is the caller's and changes only on OK.
#pragma once

#include "reportitem.h"
#include "winfontdlg.h"

enum : unsigned int
{
    eRptFontDefaultFlags = eCfBoth | eCfInitToLogFontStruct | eCfUseStyle | eCfEffects |
                           eCfEnableTemplate | eCfForceFontExist
};

// The report font as the dialog takes it, and back (the conversions of rptfontconvert.h).
SLogFontDesc ToLogFontDesc(SRptLogFont const& lf);
SRptLogFont FromLogFontDesc(SLogFontDesc const& lf);
// The resolution fonts are converted at for a window: the screen's.
int WindowPixelsPerInch(CWnd const* pWnd);

class CRptFontDialog : public CFontDialogCore
{
public:
    enum : int
    {
        eTemplateId = 1056,
        eUseStyleCheck = 1533
    };

    CRptFontDialog(SChooseFont& cf, SRptFont& font, int iPixelsPerInch)
        : CFontDialogCore(cf), m_font(font), m_iPixelsPerInch(iPixelsPerInch)
    {
    }

protected:
    void OnInitDialog(CWnd& dlg) override;
    bool OnOk(CWnd& dlg) override;
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    SRptFont& m_font;
    int m_iPixelsPerInch;
};

// True when the user pressed OK; uFlags 0 takes eRptFontDefaultFlags.
bool EditRptFont(SRptFont& font, CWnd* pParent, unsigned int uFlags = 0);
