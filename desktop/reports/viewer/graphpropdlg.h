// The property dialogs of a drawn graph: a curve (template 1051), the legend (1050), an axis
// (1052) and the title (1053, the table title's template). Each fills itself from its record,
// runs modally under the graph window's CModalDlgManager, and on OK writes back: the curve
// through its setters (which pass a change on to linked curves), the rest directly.
#pragma once

#include "graphrecords.h"
#include "reportgraph.h"
#include "winmodel.h"

#include <cstdint>

// The dialog a window has open. When the window goes first, the dialog ends with
// eDlgWindowClosed and the command that ran it must not touch the window again.
class CModalDlgManager
{
public:
    enum : int
    {
        eDlgWindowClosed = 3
    };
    CModalDlgManager() = default;
    CModalDlgManager(CModalDlgManager const&) = delete;
    CModalDlgManager& operator=(CModalDlgManager const&) = delete;
    virtual ~CModalDlgManager();

    void Register(CWinModel& model, TWndHandle hDlg);
    void Unregister();
    TWndHandle GetOpenDialog() const { return m_hDlg; }

private:
    CWinModel* m_pModel = nullptr;
    TWndHandle m_hDlg = 0;
};

// The hatch list's entries and the hatch styles they stand for (entry 0 solid, -1).
std::int32_t HatchFromPatternIndex(int iIndex);
int PatternIndexFromHatch(std::int32_t nHatch);

// The common part: runs a template under the manager and the owner.
class CGraphPropDlg : public CWndHook
{
public:
    int DoModal(unsigned int uTemplate, CModalDlgManager& manager, CWnd* pOwner);
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

protected:
    virtual void OnInit(CWnd& dlg) = 0;
    // false keeps the dialog open (after the check's message).
    virtual bool OnOk(CWnd& dlg) = 0;
    // true when the command was the dialog's own.
    virtual bool OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode) = 0;

    static void SetCheck(CWnd& dlg, int iId, bool bOn);
    static bool GetCheck(CWnd& dlg, int iId);
    static void Enable(CWnd& dlg, int iId, bool bOn);
    static void FillList(CWnd& dlg, int iId, unsigned int uFirstText, int nCount, int iSel);
    static int GetSel(CWnd& dlg, int iId);
    static void SetText(CWnd& dlg, int iId, std::wstring const& s);
    static std::wstring GetText(CWnd& dlg, int iId);
    static void Refuse(CWnd& dlg, int iId, std::wstring const& sMessage);

    CModalDlgManager* m_pManager = nullptr;
};

class CRSGraphCurveDlg : public CGraphPropDlg
{
public:
    enum : int
    {
        eTemplate = 1051,
        eName = 1509,
        eGraphType = 1510,
        eMarker = 1511,
        eSmoothing = 1512,
        eLabelPos = 1514,
        eLineColor = 1515,
        eUseDefWidth = 1516,
        eWidthLabel = 1517,
        eWidth = 1518,
        eFillColor = 1519,
        eUseDefHatch = 1520,
        eHatch = 1521,
        eLineStyle = 1522,
        eLabelPosLabel = 1539,
        eMarkerLabel = 1540,
        eLineStyleLabel = 1541,
        eHatchLabel = 1542,
        eSmoothingLabel = 1543
    };
    explicit CRSGraphCurveDlg(CRSGraphCurveData const& curve);
    void Apply(CRSGraphCurveData& curve) const;

    bool m_bUseDefWidth;
    bool m_bUseDefHatch;
    std::wstring m_sName;
    int m_iWidth;
    int m_iGraphType;
    int m_iMarker;
    int m_iSmoothing;
    int m_iLabelPos;
    std::uint32_t m_crLine;
    int m_iLineStyle;
    std::uint32_t m_crFill;
    int m_iHatch;
    bool m_bHasLabels;

protected:
    void OnInit(CWnd& dlg) override;
    bool OnOk(CWnd& dlg) override;
    bool OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode) override;

private:
    // The controls into the fields; with bCheck a width that is not one digit 1 to 9 is
    // refused.
    bool Save(CWnd& dlg, bool bCheck);
    void UpdateControls(CWnd& dlg) const;
};

class CRSGraphLegendDlg : public CGraphPropDlg
{
public:
    enum : int
    {
        eTemplate = 1050,
        eFirstMode = 1501,
        eModes = 8,
        eFont = 1530,
        eFontFlags = 65747 // the legend's texts take the curves' colours: no effects
    };
    explicit CRSGraphLegendDlg(SRSGraphLegendData const& legend);
    void Apply(SRSGraphLegendData& legend) const;

    int m_iMode;
    SRptFont m_Font;

protected:
    void OnInit(CWnd& dlg) override;
    bool OnOk(CWnd& dlg) override;
    bool OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode) override;
};

class CRSGraphAxisDlg : public CGraphPropDlg
{
public:
    enum : int
    {
        eTemplate = 1052,
        eReversed = 1527,
        eAutoMax = 1528,
        eMax = 1529,
        eAutoMin = 1531,
        eMin = 1532,
        eTitle = 1513,
        eLinear = 1502,
        eLog = 1503,
        eScaleLabel = 1504,
        eMajorGrid = 1525,
        eMinorGrid = 1526,
        eLabelFont = 1524,
        eTitleFont = 1523
    };
    // The limit boxes start at the displayed range where a limit is automatic.
    CRSGraphAxisDlg(CRSGraphAxisData const& axis, double dShownMin, double dShownMax);
    void Apply(CRSGraphAxisData& axis) const;

    bool m_bAutoMax;
    bool m_bAutoMin;
    bool m_bReversed;
    double m_dMax;
    double m_dMin;
    std::wstring m_sTitle;
    int m_iScale;
    bool m_bLogAllowed;
    int m_iMajorGrid;
    int m_iMinorGrid;
    SRptFont m_LabelFont;
    SRptFont m_TitleFont;

protected:
    void OnInit(CWnd& dlg) override;
    bool OnOk(CWnd& dlg) override;
    bool OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode) override;

private:
    void UpdateControls(CWnd& dlg) const;
};

class CRSGraphTitleDlg : public CGraphPropDlg
{
public:
    enum : int
    {
        eTemplate = 1053,
        eText = 1513,
        eFont = 1523
    };
    explicit CRSGraphTitleDlg(CReportTextData const& title);
    void Apply(CReportTextData& title) const;

    std::wstring m_sText;
    SRptFont m_Font;

protected:
    void OnInit(CWnd& dlg) override;
    bool OnOk(CWnd& dlg) override;
    bool OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode) override;
};
