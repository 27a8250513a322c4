// CRSysView: the view inside every report window: one tab per shown report type of the
// owner frame's model and, under the tabs, a splitter (CRSysSplitterWnd) that shows the
// selected type in a header pane above and a body pane below. It prints the chosen types
// (CRSPrintDlg, template 1022, on a printer of the spooler), prints directly on the default
// printer for printer destinations, and previews every type page by page.
//
// CRSysSplitterWnd: the splitter; its header share is kept as "SplitLoc" in rptsys.ini
// beside the settings file.
//
// The frame owns the view object; the view owns its tab control, splitter and print
// windows. Printing goes through the printer layer (winprinter.h): nothing prints while no
// backend is installed.
#pragma once

#include "filespec.h"
#include "reportmodel.h"
#include "reporttypewin.h"
#include "rpttabctrl.h"
#include "winpreview.h"
#include "winprinter.h"
#include "winsubclass.h"

#include <list>
#include <memory>
#include <vector>

class CReportFrame;

// The share of the header pane: a number 0 to 1 from the text, 0.2 for one that is no
// number; written back with four decimals, always with a point.
double ParseSplitShare(std::wstring const& sText);
std::wstring FormatSplitShare(double dShare);

class CRSysSplitterWnd : public CSubclassWnd
{
public:
    enum : int
    {
        eControlId = 21400,
        eBarHeight = 5,
        eBodyGap = 4
    };
    static constexpr TColorRef s_crBar = 0x00C0C0C0;
    static constexpr TColorRef s_crWhite = 0x00FFFFFF;

    // Reads the share from rptsys.ini.
    CRSysSplitterWnd();
    ~CRSysSplitterWnd() override;

    // Over the rectangle of the parent, with the panes of the type (none: an empty body).
    bool Create(CWnd& parent, SRect const& rect, CReportTypeData* pType);
    int GetBarTop() const;
    double GetShare() const { return m_dSplit; }
    CReportTypeWin* GetTopPane() const { return m_pTopPane.get(); }
    CReportTypeWin* GetBottomPane() const { return m_pBottomPane.get(); }
    void Layout();
    void Paint(IDeviceContext& dc);
    // The settings file's folder's rptsys.ini.
    static CFileSpec GetIniFile();

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void EndDrag(int y);

    double m_dSplit = 0.2;
    int m_iWidth = 1;
    int m_iHeight = 5;
    bool m_fDragging = false;
    int m_iDragX = 0;
    int m_iDragY = 0;
    std::unique_ptr<CReportTypeWin> m_pTopPane;
    std::unique_ptr<CReportTypeWin> m_pBottomPane;
};

struct SPrintListEntry
{
    int m_iIndex = 0;
    CStr m_sName;
};
using TPrintList = std::list<SPrintListEntry>;

class CRSysView;

// The print dialog: the printer and the report types to print.
class CRSPrintDlg : public CSubclassWnd
{
public:
    enum : unsigned int
    {
        eTemplateId = 1022,
        eListId = 1008,
        eAllButton = 1009,
        eNoneButton = 1010,
        eShownButton = 1011,
        eCurrentButton = 1013,
        ePrinterCombo = 1014,
        ePrinterStatus = 1015,
        eColumnText = 3067,
        eNoneChosenText = 3075
    };

    explicit CRSPrintDlg(CRSysView& view) : m_view(view) {}
    // True on OK with at least one type and a printer.
    bool Run();
    TPrintList const& GetPrintList() const { return m_PrintList; }
    std::wstring const& GetPrinter() const { return m_sPrinter; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void InitDialog(CWnd& dlg);
    void SelectRows(CWnd& dlg, int iWhich);
    bool Accept(CWnd& dlg);

    CRSysView& m_view;
    TPrintList m_PrintList;
    std::wstring m_sPrinter;
    std::vector<std::wstring> m_printers;
};

class CRSysView : public CSubclassWnd, public CRptTabCtrlNotify, public IPreviewSource
{
public:
    enum : unsigned int
    {
        eTabControlId = 0x121212,
        eSaveAsCommand = 57604,
        ePrintCommand = 57607,
        ePrintDirectCommand = 57608,
        ePrintPreviewCommand = 57609,
        ePlaceholderText = 3074,
        eTitleText = 3067
    };
    static constexpr std::uint32_t s_uRaggedRight = 0x0800;

    explicit CRSysView(CReportFrame* pOwner) : m_pOwnerFrame(pOwner) {}
    ~CRSysView() override;

    bool Create(CWnd& parent, SRect const& rect, int iId);

    CReportModel& GetModel() const;
    void ResetTabs();
    void AddReportTab(CReportTypeData* pType);
    void SelectReportTab(CReportTypeData* pType);
    void ShowReportType(CReportTypeData* pType);
    bool IsShowingType(CReportTypeData* pType) const;
    bool IsTypeShown(CReportTypeData* pType) const;
    // The tabs again from the types shown, in model order.
    void RebuildTabs(CReportTypeData* pRemoved);
    std::vector<CReportTypeData*> GetReportTypes() const;
    bool OnTabSelChange() override;

    // Print (a dialog chooses printer and types) and Print Direct (every type on the default
    // printer); false when nothing was printed. A second one during a run is ignored.
    bool OnFilePrint();
    bool PrintDirect();
    // The preview of every type, no dialog; null when the model has no type.
    CPreviewWnd* OnFilePrintPreview();
    // The print windows for the context (its whole surface), the total page count.
    int PrepareOutputWindows(IDeviceContext& dc);
    // One page of the run prepared, p counting from 0 in ascending order.
    void PrintOutputPage(IDeviceContext& dc, int p);
    void EndOutput();
    // Save As through the file dialog; false when cancelled, refused or failed.
    bool OnSaveAs();
    // Saves the report into a file of the type its extension names (".REP", ".XLS", ".XML",
    // ".TXT", ".ECD", ".PDF"; no other), asking while the file is not writable; false when
    // nothing was written.
    bool SaveToFile(CFileSpec const& file);
    bool WriteXls(CStr const& sPath, TPrintList const& list);
    bool WriteXml(CStr const& sPath);
    bool WriteText(CStr const& sPath, TPrintList const& list);
    bool WriteCellData(CStr const& sPath, TPrintList const& list);
    bool WritePdf(CStr const& sPath, TPrintList const& list);

    // IPreviewSource.
    int GetPageCount() override { return m_iPreviewPages; }
    SDeviceCaps GetPageCaps() override { return m_previewCaps; }
    void DrawPage(IDeviceContext& dc, int iPage) override;
    void PrintFromPreview() override;

    CRptTabCtrl& GetTabCtrl() { return m_TabCtrl; }
    CRSysSplitterWnd* GetSplitter() const { return m_pSplitter.get(); }
    bool IsPrinting() const { return m_fPrinting; }
    bool HasRealTabs() const { return m_fTabsReal; }
    CReportTypeData* GetDisplayedType() const;
    CReportFrame* GetOwnerFrame() const { return m_pOwnerFrame; }
    // The preview window while it is open.
    CPreviewWnd* GetPreview() const { return m_pPreview.get(); }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void Layout();
    bool RunPrint(std::wstring const& sPrinter);
    void DestroyPrintWindows();
    CReportTypeData* FindTypeByName(CStr const& sName) const;
    std::unique_ptr<CReportTypeWin> MakeOutputWindow(wchar_t const* pszName);

    CRptTabCtrl m_TabCtrl;
    CReportFrame* m_pOwnerFrame;
    bool m_fDirectPrint = false;
    bool m_fPrinting = false;
    bool m_fSaving = false;
    int m_iWindowFirstPage = 0;
    int m_iRunningPage = 0;
    int m_iTotalPages = 0;
    IDeviceContext* m_pDirectDC = nullptr;
    TPrintList m_PrintList;
    std::list<std::unique_ptr<CReportTypeWin>> m_PrintWindows;
    CReportTypeWin* m_pPrintWindow = nullptr;
    std::unique_ptr<CRSysSplitterWnd> m_pSplitter;
    bool m_fTabsReal = false;
    // The preview keeps one window per type, laid out for the default printer's page.
    std::unique_ptr<CPreviewWnd> m_pPreview;
    std::vector<std::unique_ptr<CReportTypeWin>> m_previewWindows;
    std::vector<int> m_previewFirstPages;
    int m_iPreviewPages = 0;
    SDeviceCaps m_previewCaps;
};
