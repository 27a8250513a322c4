// CRptDefStyleDialog (template 1057): the nine default text styles of report fonts
// (reportitem.h keeps them and their file) and the three graph drawing defaults
// (curvedefaults.h). Save writes both files; Close reads the styles back from their file,
// dropping the edits that were not saved.
#pragma once

#include "curvedefaults.h"
#include "reportitem.h"
#include "winsubclass.h"

#include <array>

class CRptDefStyleDialog : public CSubclassWnd
{
public:
    enum : int
    {
        eTemplateId = 1057,
        eStyleList = 1534,
        eSaveButton = 1536,
        eEditButton = 1537,
        eLineWidthEdit = 1557,
        eFillCombo = 1559,
        eFrameWidthEdit = 1561,
        eCloseResult = 8,
        eColumnText = 2779,
        eFirstStyleText = 2770,
        eFirstFillText = 2881,
        eFillEntries = 7,
        eStylesNotWrittenText = 2767,
        eGraphNotWrittenText = 2768,
        eNothingWrittenText = 2769,
        eRangeText = 33437,
        eLengthText = 33438
    };

    // The stored fill code of a combo entry (entry 0 solid), and the entry showing a code.
    static int FillCodeOfEntry(int iEntry);
    static int EntryOfFillCode(int iCode);

    // eCloseResult, or -1 when the dialog could not be made.
    int DoModal(CWnd* pParent);

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void InitDialog(CWnd& dlg);
    void OnEdit(CWnd& dlg);
    void OnSave(CWnd& dlg);
    void OnClose(CWnd& dlg);
    // The dialog's values through its checks; false after a check's message.
    bool ExchangeValues(CWnd& dlg, SCurveDefaults& values);
    bool ExchangeSize(CWnd& dlg, int iId, std::uint16_t& uwValue);

    TWndHandle m_hParent = 0;
    // The styles as their file holds them: Close goes back to these when the file cannot
    // be read.
    std::array<SRptStyle, SRptFont::eStyleCount> m_savedStyles{};
};

// Always true.
bool RunDefaultStylesDialog(CWnd* pParent);
