// CReportFrame: the report window: the report view (CRSysView) over a shared report model,
// with one flag per report type of the model saying whether it is shown as a tab. Every
// report of the program ends here through the delivery hook of the report model
// (reportdelivery.h), which InstallReportWindowDelivery points at this window: a screen
// report stays, a printer report prints its copies on the default printer and closes, a
// file report is saved and closes. Under a main frame the window is an MDI child listed
// among its report frames; without one it is a top-level window.
//
// The frame deletes itself with its window; it owns its view and shares the model.
#pragma once

#include "filespec.h"
#include "mainframebase.h"
#include "reportdelivery.h"
#include "rsysview.h"
#include "tbrptsel.h"
#include "viewframe.h"

#include <memory>
#include <vector>

class CReportFrame : public CVXViewFrame, public CReportFrameIf
{
public:
    enum : unsigned int
    {
        eSaveCommand = 57603,
        eSaveAsCommand = 57604,
        ePrintCommand = 57607,
        ePrintDirectCommand = 57608,
        ePrintPreviewCommand = 57609,
        eTitleText = 3067,
        eFirstViewId = 11000
    };

    CReportFrame() = default;
    ~CReportFrame() override;

    // The window and its view for the model, as the destination kind needs them (an unknown
    // kind is taken as the screen); false when either cannot be made (then the frame is
    // gone).
    bool CreateForModel(CMainFrameBase* pMain, std::shared_ptr<CReportModel> pModel, int eKind);

    std::shared_ptr<CReportModel> const& GetModel() const { return m_Model; }
    CStr const& GetPath() const { return m_sPath; }
    void SetPath(CStr const& sPath) { m_sPath = sPath; }
    int GetKind() const { return m_eKind; }
    CRSysView* GetView() const { return m_pView.get(); }
    // 1 shown, 0 hidden or unknown.
    int IsTypeShown(CReportTypeData* pType) const;
    CReportTypeData* TypeAt(int iIndex) const;
    void ShowType(CReportTypeData* pType);
    void HideType(CReportTypeData* pType);
    void RemoveType(CReportTypeData* pType);
    // A screen report marked provisional may be neither saved nor printed.
    bool IsOutputRefused() const;
    // Save As through the view's file dialog; false when refused, cancelled or failed.
    bool SaveAs();
    // Shows and activates the window.
    void ShowFrame();
    // The default styles dialog; the panes are made again so that changed styles show.
    void EditStyles();
    // Screen reports only; null when it could not be made.
    CTBRptSel* GetSelBar() const { return m_pSelBar.get(); }

    CWnd* GetReportWnd() override { return GetSafeWnd(); }
    bool SetupFrame() override { return true; }
    void OnSizeHook(unsigned int uType, int cx, int cy) override;
    bool OnMouseWheelHook(unsigned int uFlags, int iDelta, int x, int y) override;
    void OnDestroyHook() override;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    int TypeIndex(CReportTypeData* pType) const;
    void CreateSelBar(CWnd& wnd);

    CMainFrameBase* m_pOwner = nullptr;
    std::shared_ptr<CReportModel> m_Model;
    std::unique_ptr<CTBRptSel> m_pSelBar;
    std::unique_ptr<CRSysView> m_pView;
    std::vector<int> m_ShownFlags;
    int m_iBarWidth = 0;
    int m_iBarHeight = 0;
    CStr m_sPath;
    int m_eKind = CReportDest::eDestScreen;
    static int ms_iNextViewId;
};

// The output's name: the destination's template with its "*" replaced by the name part of
// the thing reported (a dot in that name stays part of the name), the extension of the
// file type (a screen report's always ".REP").
CFileSpec MakeReportOutputSpec(CReportDest const& destination, CFileSpec const& nameSpec);

// The report model's delivery, through the report window.
class CReportWindowDelivery : public IReportDelivery
{
public:
    void ShowReportAtDestination(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                                 CReportDest const& destination,
                                 CFileSpec const& nameSpec) override;
    bool OpenReportWindow(TWndHandle hParent, std::shared_ptr<CReportModel> pModel,
                          CStr const& sPath) override;
};

// Start-up: every report reaches the report window from then on.
void InstallReportWindowDelivery();
