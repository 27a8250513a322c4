#include "graphpropdlg.h"

#include "cstr.h"
#include "curvedefaults.h"
#include "rptfontdialog.h"
#include "wincolordlg.h"
#include "winlistbase.h"

#include <cmath>
#include <cwchar>

namespace
{
std::int32_t const s_anHatch[] = {-1, 2, 4, 5, 3, 0, 1};

enum : unsigned int
{
    eTypeTexts = 2860,
    eSmoothingTexts = 2864,
    eMarkerTexts = 2866,
    eLineStyleTexts = 2876,
    eHatchTexts = 2881,
    eLabelPosTexts = 2888,
    eGridTexts = 2897,
    eIntegerRangeText = 33437,
    eLengthText = 33438,
    eNumberText = 34560
};

std::wstring Format(std::wstring s, std::initializer_list<int> values)
{
    std::size_t uAt = 0;
    for (int n : values)
    {
        uAt = s.find(L"%d", uAt);
        if (uAt == std::wstring::npos)
            break;
        std::wstring const sNumber = std::to_wstring(n);
        s.replace(uAt, 2, sNumber);
        uAt += sNumber.size();
    }
    return s;
}

std::wstring FormatNumber(double d)
{
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.15g", d);
    return buf;
}

bool ParseNumber(std::wstring const& s, double& d)
{
    wchar_t* pEnd = nullptr;
    double const v = std::wcstod(s.c_str(), &pEnd);
    while (pEnd && *pEnd == L' ')
        ++pEnd;
    if (pEnd == s.c_str() || !pEnd || *pEnd != 0 || !std::isfinite(v))
        return false;
    d = v;
    return true;
}
} // namespace

CModalDlgManager::~CModalDlgManager()
{
    if (m_pModel && m_hDlg)
        m_pModel->EndDialog(m_hDlg, eDlgWindowClosed);
}

void CModalDlgManager::Register(CWinModel& model, TWndHandle hDlg)
{
    m_pModel = &model;
    m_hDlg = hDlg;
}

void CModalDlgManager::Unregister()
{
    m_pModel = nullptr;
    m_hDlg = 0;
}

std::int32_t HatchFromPatternIndex(int iIndex)
{
    return iIndex >= 0 && iIndex < 7 ? s_anHatch[iIndex] : -1;
}

int PatternIndexFromHatch(std::int32_t nHatch)
{
    for (int i = 0; i < 7; ++i)
        if (s_anHatch[i] == nHatch)
            return i;
    return 0;
}

// ---------------------------------------------------------------------------------------

int CGraphPropDlg::DoModal(unsigned int uTemplate, CModalDlgManager& manager, CWnd* pOwner)
{
    CWinModel* pModel = pOwner ? &pOwner->GetModel() : CWinModel::Current();
    if (!pModel)
        return -1;
    m_pManager = &manager;
    // The manager may be gone when the dialog ends: its window ended the dialog then.
    int const iResult = pModel->RunModalDialog(uTemplate, pOwner ? pOwner->GetHandle() : 0, this);
    if (iResult != CModalDlgManager::eDlgWindowClosed)
        manager.Unregister();
    return iResult;
}

TLResult CGraphPropDlg::OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmInitDialog)
    {
        if (m_pManager)
            m_pManager->Register(wnd.GetModel(), wnd.GetHandle());
        OnInit(wnd);
        next(msg);
        return 1;
    }
    if (msg.m_uMsg == eWmCommand)
    {
        auto const w = static_cast<std::uintptr_t>(msg.m_wParam);
        unsigned int const uId = LowWord(w);
        if (uId == eIdOk)
        {
            if (OnOk(wnd))
                wnd.GetModel().EndDialog(wnd.GetHandle(), eIdOk);
            return 0;
        }
        if (uId == eIdCancel)
        {
            wnd.GetModel().EndDialog(wnd.GetHandle(), eIdCancel);
            return 0;
        }
        if (OnControl(wnd, uId, HighWord(w)))
            return 0;
    }
    return next(msg);
}

void CGraphPropDlg::SetCheck(CWnd& dlg, int iId, bool bOn)
{
    if (CWnd* p = dlg.GetDlgItem(iId))
        p->SendMessage(eBmSetCheck, bOn ? eBstChecked : eBstUnchecked);
}

bool CGraphPropDlg::GetCheck(CWnd& dlg, int iId)
{
    CWnd* p = dlg.GetDlgItem(iId);
    return p && p->SendMessage(eBmGetCheck) == eBstChecked;
}

void CGraphPropDlg::Enable(CWnd& dlg, int iId, bool bOn)
{
    if (CWnd* p = dlg.GetDlgItem(iId))
        p->EnableWindow(bOn);
}

void CGraphPropDlg::FillList(CWnd& dlg, int iId, unsigned int uFirstText, int nCount, int iSel)
{
    CWnd* p = dlg.GetDlgItem(iId);
    if (!p)
        return;
    for (int i = 0; i < nCount; ++i)
    {
        std::wstring const s = CStr(uFirstText + static_cast<unsigned int>(i)).Text();
        p->SendMessage(eCbAddString, 0, reinterpret_cast<TLParam>(s.c_str()));
    }
    if (iSel >= 0 && iSel < nCount)
        p->SendMessage(eCbSetCurSel, static_cast<TWParam>(iSel));
}

int CGraphPropDlg::GetSel(CWnd& dlg, int iId)
{
    CWnd* p = dlg.GetDlgItem(iId);
    return p ? static_cast<int>(p->SendMessage(eCbGetCurSel)) : -1;
}

void CGraphPropDlg::SetText(CWnd& dlg, int iId, std::wstring const& s)
{
    if (CWnd* p = dlg.GetDlgItem(iId))
        p->SetWindowText(s);
}

std::wstring CGraphPropDlg::GetText(CWnd& dlg, int iId)
{
    CWnd* p = dlg.GetDlgItem(iId);
    return p ? p->GetText() : std::wstring();
}

void CGraphPropDlg::Refuse(CWnd& dlg, int iId, std::wstring const& sMessage)
{
    dlg.GetModel().MessageBox(dlg.GetHandle(), sMessage, L"", 0);
    if (CWnd* p = dlg.GetDlgItem(iId))
        dlg.GetModel().SetFocus(p->GetHandle());
}

// ---------------------------------------------------------------------------------------

CRSGraphCurveDlg::CRSGraphCurveDlg(CRSGraphCurveData const& c)
    : m_bUseDefWidth(c.m_bUseDefaultWidth), m_bUseDefHatch(c.m_bUseDefaultHatch),
      m_sName(c.m_sName.Text()), m_iWidth(c.m_nLineWidth), m_iGraphType(c.m_nGraphType),
      m_iMarker(c.m_nMarker), m_iSmoothing(c.m_bSmoothed ? 1 : 0), m_iLabelPos(c.m_nLabelPosition),
      m_crLine(c.m_crLine),
      m_iLineStyle(c.m_nLineStyle >= 1 && c.m_nLineStyle <= 4 ? static_cast<int>(c.m_nLineStyle)
                                                              : 0),
      m_crFill(c.m_crMarker), m_iHatch(PatternIndexFromHatch(c.m_nHatch)),
      m_bHasLabels(c.GetSlot(3).m_bInUse)
{
}

void CRSGraphCurveDlg::Apply(CRSGraphCurveData& c) const
{
    c.m_sName = CStr(m_sName);
    c.SetGraphType(static_cast<std::uint8_t>(m_iGraphType));
    c.SetMarker(static_cast<std::uint8_t>(m_iMarker));
    c.SetSmoothed(m_iSmoothing == 1);
    c.SetLineColor(m_crLine);
    c.SetMarkerColor(m_crFill);
    c.SetLineStyle(m_iLineStyle >= 1 && m_iLineStyle <= 4 ? static_cast<std::uint32_t>(m_iLineStyle)
                                                          : 0);
    c.SetHatch(HatchFromPatternIndex(m_iHatch));
    c.SetUseDefaultHatch(m_bUseDefHatch);
    c.SetUseDefaultWidth(m_bUseDefWidth);
    c.SetLineWidth(static_cast<std::uint16_t>(m_iWidth));
    c.m_nLabelPosition = static_cast<std::uint8_t>(m_iLabelPos);
}

void CRSGraphCurveDlg::OnInit(CWnd& dlg)
{
    SetCheck(dlg, eUseDefWidth, m_bUseDefWidth);
    SetCheck(dlg, eUseDefHatch, m_bUseDefHatch);
    SetText(dlg, eName, m_sName);
    if (CWnd* p = dlg.GetDlgItem(eWidth))
        p->SendMessage(eEmLimitText, 1);
    SetText(dlg, eWidth, std::to_wstring(m_iWidth));
    FillList(dlg, eGraphType, eTypeTexts, 4, m_iGraphType);
    FillList(dlg, eMarker, eMarkerTexts, 10, m_iMarker);
    FillList(dlg, eSmoothing, eSmoothingTexts, 2, m_iSmoothing);
    FillList(dlg, eLabelPos, eLabelPosTexts, 9, m_iLabelPos);
    FillList(dlg, eLineStyle, eLineStyleTexts, 5, m_iLineStyle);
    FillList(dlg, eHatch, eHatchTexts, 7, m_iHatch);
    UpdateControls(dlg);
}

bool CRSGraphCurveDlg::Save(CWnd& dlg, bool bCheck)
{
    m_bUseDefWidth = GetCheck(dlg, eUseDefWidth);
    m_bUseDefHatch = GetCheck(dlg, eUseDefHatch);
    m_sName = GetText(dlg, eName);
    for (auto [iId, pField] : {std::pair{eGraphType, &m_iGraphType},
                               {eMarker, &m_iMarker},
                               {eSmoothing, &m_iSmoothing},
                               {eLabelPos, &m_iLabelPos},
                               {eLineStyle, &m_iLineStyle},
                               {eHatch, &m_iHatch}})
        if (int const i = GetSel(dlg, iId); i >= 0)
            *pField = i;
    std::wstring const sWidth = GetText(dlg, eWidth);
    bool const bDigit = sWidth.size() == 1 && sWidth[0] >= L'1' && sWidth[0] <= L'9';
    if (bDigit)
        m_iWidth = sWidth[0] - L'0';
    if (!bCheck || bDigit)
        return true;
    Refuse(dlg, eWidth,
           sWidth.size() > 1 ? Format(CStr(eLengthText).Text(), {1})
                             : Format(CStr(eIntegerRangeText).Text(), {1, 9}));
    return false;
}

void CRSGraphCurveDlg::UpdateControls(CWnd& dlg) const
{
    bool const bLine = m_iGraphType == 1 || m_iGraphType == 3;
    bool const bMarkers = m_iGraphType == 2 || m_iGraphType == 3;
    bool const bBars = m_iGraphType == 0;
    int const iWidth = m_bUseDefWidth ? CurveDefaults().wLineWidth : m_iWidth;
    for (int iId : {eSmoothing, eSmoothingLabel})
        Enable(dlg, iId, bLine);
    for (int iId : {eMarker, eMarkerLabel})
        Enable(dlg, iId, bMarkers);
    Enable(dlg, eLineColor, bLine || bMarkers);
    for (int iId : {eLineStyle, eLineStyleLabel})
        Enable(dlg, iId, bLine && iWidth == 1);
    Enable(dlg, eUseDefHatch, bBars);
    for (int iId : {eHatch, eHatchLabel, eFillColor})
        Enable(dlg, iId, bBars && !m_bUseDefHatch);
    Enable(dlg, eUseDefWidth, bLine || bMarkers);
    for (int iId : {eWidth, eWidthLabel})
        Enable(dlg, iId, (bLine || bMarkers) && !m_bUseDefWidth);
    for (int iId : {eLabelPos, eLabelPosLabel})
        Enable(dlg, iId, m_bHasLabels);
}

bool CRSGraphCurveDlg::OnOk(CWnd& dlg)
{
    return Save(dlg, true);
}

bool CRSGraphCurveDlg::OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode)
{
    if ((uId == eLineColor || uId == eFillColor) && uCode == eBnClicked)
    {
        ChooseSolidColor(uId == eLineColor ? m_crLine : m_crFill, &dlg);
        return true;
    }
    bool const bChange =
        (uId == eGraphType && (uCode == eCbnSelChange || uCode == eCbnKillFocus)) ||
        (uId == eSmoothing && uCode == eCbnKillFocus) ||
        ((uId == eUseDefWidth || uId == eUseDefHatch) && uCode == eBnClicked) ||
        (uId == eWidth && uCode == eEnChange);
    if (!bChange)
        return false;
    Save(dlg, false);
    UpdateControls(dlg);
    return true;
}

// ---------------------------------------------------------------------------------------

CRSGraphLegendDlg::CRSGraphLegendDlg(SRSGraphLegendData const& legend)
    : m_iMode(legend.m_nMode), m_Font(legend.m_Font)
{
}

void CRSGraphLegendDlg::Apply(SRSGraphLegendData& legend) const
{
    legend.m_nMode = static_cast<std::uint8_t>(m_iMode);
    legend.m_Font = m_Font;
}

void CRSGraphLegendDlg::OnInit(CWnd& dlg)
{
    for (int i = 0; i < eModes; ++i)
        SetCheck(dlg, eFirstMode + i, i == m_iMode);
}

bool CRSGraphLegendDlg::OnOk(CWnd& dlg)
{
    for (int i = 0; i < eModes; ++i)
        if (GetCheck(dlg, eFirstMode + i))
            m_iMode = i;
    return true;
}

bool CRSGraphLegendDlg::OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode)
{
    if (uId != eFont || uCode != eBnClicked)
        return false;
    EditRptFont(m_Font, &dlg, eFontFlags);
    return true;
}

// ---------------------------------------------------------------------------------------

CRSGraphAxisDlg::CRSGraphAxisDlg(CRSGraphAxisData const& axis, double dShownMin, double dShownMax)
    : m_bAutoMax(axis.m_bAutoMax), m_bAutoMin(axis.m_bAutoMin), m_bReversed(axis.m_bReversed),
      m_dMax(axis.m_bAutoMax ? dShownMax : axis.m_dMax),
      m_dMin(axis.m_bAutoMin ? dShownMin : axis.m_dMin), m_sTitle(axis.m_sTitle.Text()),
      m_iScale(!axis.m_bLinear && axis.m_bLogAllowed ? 1 : 0), m_bLogAllowed(axis.m_bLogAllowed),
      m_iMajorGrid(axis.m_nMajorGrid), m_iMinorGrid(axis.m_nMinorGrid),
      m_LabelFont(axis.m_LabelFont), m_TitleFont(axis.m_TitleFont)
{
}

void CRSGraphAxisDlg::Apply(CRSGraphAxisData& axis) const
{
    axis.m_sTitle = CStr(m_sTitle);
    axis.m_nMajorGrid = static_cast<std::uint8_t>(m_iMajorGrid);
    axis.m_nMinorGrid = static_cast<std::uint8_t>(m_iMinorGrid);
    axis.m_bAutoMax = m_bAutoMax;
    axis.m_bAutoMin = m_bAutoMin;
    axis.m_bReversed = m_bReversed;
    axis.m_dMax = m_dMax;
    axis.m_dMin = m_dMin;
    axis.m_bLinear = m_iScale != 1;
    axis.m_TitleFont = m_TitleFont;
    axis.m_LabelFont = m_LabelFont;
    axis.m_crAxis = m_LabelFont.GetColor();
}

void CRSGraphAxisDlg::OnInit(CWnd& dlg)
{
    SetCheck(dlg, eAutoMax, m_bAutoMax);
    SetCheck(dlg, eAutoMin, m_bAutoMin);
    SetCheck(dlg, eReversed, m_bReversed);
    SetText(dlg, eMax, FormatNumber(m_dMax));
    SetText(dlg, eMin, FormatNumber(m_dMin));
    SetText(dlg, eTitle, m_sTitle);
    SetCheck(dlg, eLinear, m_iScale == 0);
    SetCheck(dlg, eLog, m_iScale == 1);
    FillList(dlg, eMajorGrid, eGridTexts, 3, m_iMajorGrid);
    FillList(dlg, eMinorGrid, eGridTexts, 3, m_iMinorGrid);
    UpdateControls(dlg);
}

void CRSGraphAxisDlg::UpdateControls(CWnd& dlg) const
{
    Enable(dlg, eMax, !m_bAutoMax);
    Enable(dlg, eMin, !m_bAutoMin);
    for (int iId : {eLinear, eLog, eScaleLabel})
        if (CWnd* p = dlg.GetDlgItem(iId))
            p->ShowWindow(m_bLogAllowed);
}

bool CRSGraphAxisDlg::OnOk(CWnd& dlg)
{
    double dMax = m_dMax;
    double dMin = m_dMin;
    for (auto [iId, pValue] : {std::pair{eMax, &dMax}, {eMin, &dMin}})
        if (!ParseNumber(GetText(dlg, iId), *pValue))
        {
            Refuse(dlg, iId, CStr(eNumberText).Text());
            return false;
        }
    m_dMax = dMax;
    m_dMin = dMin;
    m_bAutoMax = GetCheck(dlg, eAutoMax);
    m_bAutoMin = GetCheck(dlg, eAutoMin);
    m_bReversed = GetCheck(dlg, eReversed);
    m_sTitle = GetText(dlg, eTitle);
    if (m_bLogAllowed)
        m_iScale = GetCheck(dlg, eLog) ? 1 : 0;
    for (auto [iId, pField] : {std::pair{eMajorGrid, &m_iMajorGrid}, {eMinorGrid, &m_iMinorGrid}})
        if (int const i = GetSel(dlg, iId); i >= 0)
            *pField = i;
    return true;
}

bool CRSGraphAxisDlg::OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode)
{
    if (uCode != eBnClicked)
        return false;
    if (uId == eTitleFont || uId == eLabelFont)
    {
        EditRptFont(uId == eTitleFont ? m_TitleFont : m_LabelFont, &dlg);
        return true;
    }
    if (uId != eAutoMax && uId != eAutoMin)
        return false;
    m_bAutoMax = GetCheck(dlg, eAutoMax);
    m_bAutoMin = GetCheck(dlg, eAutoMin);
    UpdateControls(dlg);
    return true;
}

// ---------------------------------------------------------------------------------------

CRSGraphTitleDlg::CRSGraphTitleDlg(CReportTextData const& title)
    : m_sText(title.GetText().Text()), m_Font(title.GetFont())
{
}

void CRSGraphTitleDlg::Apply(CReportTextData& title) const
{
    title.SetText(CStr(m_sText));
    title.SetFont(m_Font);
}

void CRSGraphTitleDlg::OnInit(CWnd& dlg)
{
    SetText(dlg, eText, m_sText);
}

bool CRSGraphTitleDlg::OnOk(CWnd& dlg)
{
    m_sText = GetText(dlg, eText);
    return true;
}

bool CRSGraphTitleDlg::OnControl(CWnd& dlg, unsigned int uId, unsigned int uCode)
{
    if (uId != eFont || uCode != eBnClicked)
        return false;
    EditRptFont(m_Font, &dlg);
    return true;
}
