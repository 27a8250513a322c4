// CTBRptSel: the selection bar along the right edge of a screen report window (template
// 1016): the report types of the model in a list, with buttons that show, hide and delete
// the chosen ones, save, print, preview, edit the default styles and close the window. A child of
// the report frame, which owns it; the frame owns the model it lists.
#pragma once

#include "reportmodel.h"
#include "winsubclass.h"

#include <vector>

class CReportFrame;

class CTBRptSel : public CSubclassWnd
{
public:
    enum : int
    {
        eTemplateId = 1016,
        eConfirmDeleteTemplate = 1014,
        eListId = 1003,
        eShowButton = 1004,
        eDeleteButton = 1005,
        eHideButton = 1006,
        eSaveAsButton = 1025,
        ePrintButton = 1026,
        eStylesButton = 1027,
        eCloseButton = 1028,
        ePreviewButton = 1029,
        eColumnText = 3067
    };

    CTBRptSel(CReportModel& model, CReportFrame& frame) : m_model(model), m_frame(frame) {}

    // The bar as a child of the frame's window at its template size, hidden; false when the
    // template or a control cannot be made (the window made goes again).
    bool Create(CWnd& parent);
    void RefreshList();
    // While set, RefreshList does nothing (the frame changes several types in a row).
    void SuppressRefresh(bool fSuppress) { m_fSuppressRefresh = fSuppress; }
    // The chosen rows' types, top to bottom.
    std::vector<CReportTypeData*> GetSelectedTypes() const;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void OnShow();
    void OnDelete();
    void OnHide();
    void OnSize(CWnd& wnd, int cy);
    void SendFrameCommand(unsigned int uCommand);

    CReportModel& m_model;
    CReportFrame& m_frame;
    bool m_fSuppressRefresh = false;
};
