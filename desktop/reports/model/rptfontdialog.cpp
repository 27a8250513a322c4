/*
 * Lets the user edit a report font record in the font dialog, extended by a check box for using a
 * style instead of a chosen font. EditRptFont converts the record to the dialog's description,
 * runs the dialog on a copy and assigns the copy back after OK. While the dialog is open, the
 * check box and the record's m_bUseStyle are kept in step, and the font controls are enabled only
 * when no style is used.
 */
#include "rptfontdialog.h"

#include "rptfontconvert.h"
#include "windc.h"

SLogFontDesc ToLogFontDesc(SRptLogFont const& lf)
{
    SLogFontDesc d;
    d.m_iHeight = lf.m_lfHeight;
    d.m_iWidth = lf.m_lfWidth;
    d.m_iEscapement = lf.m_lfEscapement;
    d.m_iOrientation = lf.m_lfOrientation;
    d.m_iWeight = lf.m_lfWeight;
    d.m_fItalic = lf.m_bItalic;
    d.m_fUnderline = lf.m_bUnderline;
    d.m_fStrikeOut = lf.m_bStrikeOut;
    d.m_sFace = lf.m_sFace;
    return d;
}

SRptLogFont FromLogFontDesc(SLogFontDesc const& d)
{
    SRptLogFont lf;
    lf.m_lfHeight = d.m_iHeight;
    lf.m_lfWidth = d.m_iWidth;
    lf.m_lfEscapement = d.m_iEscapement;
    lf.m_lfOrientation = d.m_iOrientation;
    lf.m_lfWeight = d.m_iWeight;
    lf.m_bItalic = d.m_fItalic;
    lf.m_bUnderline = d.m_fUnderline;
    lf.m_bStrikeOut = d.m_fStrikeOut;
    // Cuts the face name to the length limit of the record.
    lf.m_sFace = d.m_sFace.substr(0, SRptFont::eFaceBytes);
    return lf;
}

int WindowPixelsPerInch(CWnd const*)
{
    // Every window of the model is on the one screen.
    return FontPixelsPerInch(SDeviceCaps{}.m_iDpiY);
}

void CRptFontDialog::OnInitDialog(CWnd& dlg)
{
    // The base class goes first, so the state set below is the last word on the font controls.
    CFontDialogCore::OnInitDialog(dlg);
    bool const fUseStyle = m_font.m_bUseStyle != 0;
    if (CWnd* pCheck = dlg.GetDlgItem(eUseStyleCheck))
        pCheck->SendMessage(eBmSetCheck, fUseStyle ? eBstChecked : eBstUnchecked);
    EnableFontControls(dlg, !fUseStyle);
}

bool CRptFontDialog::OnOk(CWnd& dlg)
{
    CWnd* pCheck = dlg.GetDlgItem(eUseStyleCheck);
    // With a style in use the font controls are disabled, so the base class's OK handling is
    // skipped and the record's own face, size and effects stay as they were.
    if (pCheck && pCheck->SendMessage(eBmGetCheck) == eBstChecked)
    {
        m_font.m_bUseStyle = 1;
        return true;
    }
    if (!CFontDialogCore::OnOk(dlg))
        return false;
    StoreDialogFont(FromLogFontDesc(m_cf.m_logFont), m_iPixelsPerInch, m_font);
    return true;
}

TLResult CRptFontDialog::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    // The low word of WM_COMMAND's wParam is the control's id. Returning 0 keeps the base class
    // from seeing the check box's messages.
    if (msg.m_uMsg == eWmCommand &&
        LowWord(static_cast<std::uintptr_t>(msg.m_wParam)) == eUseStyleCheck)
    {
        CWnd* pCheck = wnd.GetDlgItem(eUseStyleCheck);
        bool const fOn = pCheck && pCheck->SendMessage(eBmGetCheck) == eBstChecked;
        m_font.m_bUseStyle = fOn ? 1 : 0;
        EnableFontControls(wnd, !fOn);
        return 0;
    }
    return CFontDialogCore::WindowProc(wnd, msg, next);
}

bool EditRptFont(SRptFont& font, CWnd* pParent, unsigned int uFlags)
{
    CWinModel* pModel = pParent ? &pParent->GetModel() : CWinModel::Current();
    if (!pModel)
        return false;
    int const iPpi = WindowPixelsPerInch(pParent);
    SRptLogFont const lf = FontForDialog(font, iPpi);
    SChooseFont cf;
    // The item panes are children; a dialog is owned by their top-level window.
    CWnd* pTop = pParent ? pParent->GetTopLevel() : nullptr;
    cf.m_hOwner = pTop ? pTop->GetHandle() : 0;
    // Zero flags ask for the default set.
    cf.m_uFlags = uFlags != 0 ? uFlags : static_cast<unsigned>(eRptFontDefaultFlags);
    cf.m_logFont = ToLogFontDesc(lf);
    cf.m_uiTemplateId = CRptFontDialog::eTemplateId;
    cf.m_sStyle = FontStyleText(lf);
    if (cf.m_uFlags & eCfEffects)
        cf.m_crColor = font.GetColor();
    // The dialog works on a copy: Cancel leaves the record as it was, also after the check
    // box was toggled.
    SRptFont edited(font);
    CRptFontDialog dlg(cf, edited, iPpi);
    if (dlg.DoModal(*pModel) != eIdOk)
        return false;
    // The style number indexes the style table, so it is checked first; a number out of range
    // leaves the colours alone.
    if (edited.m_bUseStyle && edited.m_nStyle < SRptFont::eStyleCount)
    {
        SRptStyle const& style = SRptFont::StyleTable()[edited.m_nStyle];
        edited.m_byRed = style.m_byRed;
        edited.m_byGreen = style.m_byGreen;
        edited.m_byBlue = style.m_byBlue;
    }
    else if (!edited.m_bUseStyle)
    {
        // Red is the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
        edited.m_byRed = static_cast<std::uint8_t>(cf.m_crColor & 0xFF);
        edited.m_byGreen = static_cast<std::uint8_t>((cf.m_crColor >> 8) & 0xFF);
        edited.m_byBlue = static_cast<std::uint8_t>((cf.m_crColor >> 16) & 0xFF);
    }
    font.Assign(edited);
    return true;
}
