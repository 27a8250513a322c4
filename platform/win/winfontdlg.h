// The font dialog of the window layer: a face (from the driver's installed faces), a style,
// a size in points, the effects (strikeout, underline, colour), a sample and a script, on
// the standard control ids, so that a program's own template (a copy of the standard one
// with controls added) and its hook can address them. CFontDialogCore is the dialog's C++
// side; a program derives from it to act on its own controls. The caller's SChooseFont
// carries the font in and out.
#pragma once

#include "winsubclass.h"

#include <string>
#include <vector>

// A logical font as the dialog takes and gives it: the height in the device's pixels
// (negative: the character height), weight 700 bold.
struct SLogFontDesc
{
    int m_iHeight = 0;
    int m_iWidth = 0;
    int m_iEscapement = 0;
    int m_iOrientation = 0;
    int m_iWeight = 0;
    bool m_fItalic = false;
    bool m_fUnderline = false;
    bool m_fStrikeOut = false;
    std::wstring m_sFace;
    bool operator==(SLogFontDesc const&) const = default;
};

// The flags of the window system's font dialog, with their values.
enum EChooseFontFlags : unsigned int
{
    eCfScreenFonts = 0x1,
    eCfPrinterFonts = 0x2,
    eCfBoth = 0x3,
    eCfEnableTemplate = 0x10,
    eCfInitToLogFontStruct = 0x40,
    eCfUseStyle = 0x80,
    eCfEffects = 0x100,
    eCfForceFontExist = 0x10000
};

// The standard controls.
enum EFontDialogId : int
{
    eFdStrikeOut = 1040,
    eFdUnderline = 1041,
    eFdEffectsGroup = 1072,
    eFdSampleGroup = 1073,
    eFdFaceLabel = 1088,
    eFdStyleLabel = 1089,
    eFdSizeLabel = 1090,
    eFdColorLabel = 1091,
    eFdSample = 1092,
    eFdDescription = 1093,
    eFdScriptLabel = 1094,
    eFdFace = 1136,
    eFdStyle = 1137,
    eFdSize = 1138,
    eFdColor = 1139,
    eFdScript = 1140
};

struct SChooseFont
{
    TWndHandle m_hOwner = 0;
    unsigned int m_uFlags = eCfBoth | eCfInitToLogFontStruct;
    SLogFontDesc m_logFont;
    // With eCfEffects.
    TColorRef m_crColor = 0;
    // With eCfUseStyle: "Regular", "Italic", "Bold" or "Bold Italic", in and out.
    std::wstring m_sStyle;
    // With eCfEnableTemplate: the resource source's template in place of the standard one.
    unsigned int m_uiTemplateId = 0;
    // Out: the size in tenths of a point.
    int m_iPointSize = 0;
};

// The standard dialog's layout (dialog units), without a caption's text resource.
SDialogTemplate StandardFontDialogTemplate();
// Faces to offer: the driver's installed ones, else a few the drawing backends know.
std::vector<std::wstring> ListFontFaces(CWinModel const& model);
// Points (tenths) and a character height at the screen's 96 dots per inch.
int FontHeightFromPoints(int iPoints10);
int FontPointsFromHeight(int iHeight);

class CFontDialogCore : public CSubclassWnd
{
public:
    explicit CFontDialogCore(SChooseFont& cf) : m_cf(cf) {}

    // eIdOk or eIdCancel (eIdAbort when the input ran out), -1 when it could not be made.
    int DoModal(CWinModel& model);
    // What the controls show now.
    SLogFontDesc GetCurrentFont(CWnd& dlg) const;
    TColorRef GetCurrentColor(CWnd& dlg) const;
    // Enables or disables the standard controls (those the flags show).
    void EnableFontControls(CWnd& dlg, bool fEnable);

protected:
    virtual void OnInitDialog(CWnd& dlg);
    // OK pressed: false keeps the dialog open. The base stores the controls' font into the
    // caller's record.
    virtual bool OnOk(CWnd& dlg);
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    SChooseFont& m_cf;

private:
    void UpdateSample(CWnd& dlg);
    // False (and a message) when the size or the face cannot be taken.
    bool CheckEntries(CWnd& dlg);
};
