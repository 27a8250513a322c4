// The colour dialog of the window layer: the basic colours in a list and a colour's red,
// green and blue as numbers 0 to 255, solid colours only. The colour goes in and out in the
// stored 0x00BBGGRR form; tests answer it by its control ids.
#pragma once

#include "winmodel.h"

enum EColorDialogId : int
{
    eCcBasic = 1100,
    eCcRed = 1101,
    eCcGreen = 1102,
    eCcBlue = 1103
};

class CColorDialogCore : public CWndHook
{
public:
    explicit CColorDialogCore(TColorRef cr) : m_cr(cr) {}
    // eIdOk or eIdCancel; -1 when it could not be made.
    int DoModal(CWinModel& model, TWndHandle hOwner);
    TColorRef GetColor() const { return m_cr; }
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    static constexpr int s_nBasic = 16;
    static TColorRef BasicColor(int i);

private:
    void ShowColor(CWnd& dlg, TColorRef cr) const;
    // false after the message that a number is out of range (the dialog stays open).
    bool ReadColor(CWnd& dlg);

    TColorRef m_cr;
};

// The dialog over the owner with the colour to start from; true and the colour chosen on OK.
bool ChooseSolidColor(TColorRef& cr, CWnd* pOwner);
