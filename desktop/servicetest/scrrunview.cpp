#include "scrrunview.h"

#include "comboboxfield.h"
#include "defaults.h"
#include "inifile.h"
#include "scranalysiscond.h"
#include "scranlscript.h"
#include "scrcollecteddata.h"
#include "scrreportopt.h"
#include "scrrpt.h"
#include "scrrptitem.h"
#include "scrrptviews.h"
#include "scrsample.h"
#include "scrsampleinfo.h"
#include "servicetestanalysisstate.h"

#include <cmath>
#include <cwchar>
#include <iterator>
#include <utility>

namespace
{
constexpr wchar_t kSection[] = L"private";
constexpr wchar_t kKey[] = L"BodyPos";
constexpr unsigned int kCursorSizeNS = 32645; // the vertical-resize shape
constexpr int kSplitterBand = 9;
} // namespace

double ClampBodyPos(double d)
{
    if (!std::isfinite(d))
        return 0.5;
    return d < 0.1 ? 0.1 : (d > 0.9 ? 0.9 : d);
}

double ParseBodyPos(CStr const& sText)
{
    double d = 0.5;
    if (std::swscanf(sText.Text().c_str(), L"%lf", &d) != 1)
        d = 0.5;
    return ClampBodyPos(d);
}

CScrResultBody::~CScrResultBody()
{
    Close();
}

void CScrResultBody::Close()
{
    for (std::unique_ptr<CScrRptView>& p : m_apPanes)
        p.reset();
}

CServiceTestAnalysisStateView::CServiceTestAnalysisStateView(CServiceTestAnalysisState* pState,
                                                             CVXViewFrame* pFrame,
                                                             CScrSample* pDocument)
    : CVXFormView(pFrame, eTemplateId), m_pState(pState), m_pDocument(pDocument)
{
    if (m_pState)
        m_pState->SetView(this);
    CStr sPos;
    CIniFile(CDefaults::Instance().m_SettingsFile).ReadString(kSection, kKey, sPos, 32, L"0.5");
    m_dSplit = ParseBodyPos(sPos);
    m_pReports = new CVXComboBoxField(eReportComboId);
    m_pFirst = new CVXComboBoxField(eFirstComboId);
    m_pSecond = new CVXComboBoxField(eSecondComboId);
    for (CVXComboBoxField* p : {m_pReports, m_pFirst, m_pSecond})
        if (AddField(p).m_pField != p)
            delete p;
    AddHandler(this, &CServiceTestAnalysisStateView::OnReportChosen, eEventSelChange,
               eReportComboId);
    AddHandler(this, &CServiceTestAnalysisStateView::OnFirstPartChosen, eEventSelChange,
               eFirstComboId);
    AddHandler(this, &CServiceTestAnalysisStateView::OnSecondPartChosen, eEventSelChange,
               eSecondComboId);
    BindFields();
    if (m_pDocument)
    {
        CScrRptList& list = m_pDocument->GetReportOptions().GetList();
        for (std::uint16_t i = 0; i < list.GetCount(); ++i)
            if (CScrRpt* p = list.GetReport(i); p && p->IsEnabled())
            {
                m_aCollections.push_back(i);
                m_pReports->AddItem(p->GetTitle());
            }
    }
    if (!m_aCollections.empty())
        m_pReports->SelectIndex(0, true);
    ChooseCollection(0);
}

CServiceTestAnalysisStateView::~CServiceTestAnalysisStateView()
{
    m_Body.Close();
    if (m_pState && m_pState->GetView() == this)
        m_pState->SetView(nullptr);
}

CScrRpt* CServiceTestAnalysisStateView::CurrentCollection() const
{
    if (!m_pDocument || m_uChosen >= m_aCollections.size())
        return nullptr;
    return m_pDocument->GetReportOptions().GetList().GetReport(m_aCollections[m_uChosen]);
}

std::unique_ptr<CScrRptView> CServiceTestAnalysisStateView::MakePane()
{
    CScrRpt* pReport = CurrentCollection();
    if (!pReport || !m_pDocument)
        return nullptr;
    return CreateScrRptView(*pReport, GetFrame(),
                            m_pDocument->GetConditions().GetScript().GetTableList(),
                            m_pDocument->GetCollected(), m_pDocument->GetSampleLog());
}

int CServiceTestAnalysisStateView::FillPane(int iPane)
{
    CScrRptView* pPane = m_Body.Pane(iPane).get();
    CVXComboBoxField* pCombo = iPane == 0 ? m_pFirst : m_pSecond;
    bool const fChoice = pPane && pPane->HasEntryList() && pCombo;
    ShowControl(iPane == 0 ? eFirstComboId : eSecondComboId, fChoice);
    EnableControl(iPane == 0 ? eFirstComboId : eSecondComboId, fChoice);
    EnableControl(iPane == 0 ? eFirstLabelId : eSecondLabelId, fChoice);
    if (!fChoice)
    {
        if (pCombo)
            pCombo->ResetContent();
        return 0;
    }
    int const n = pPane->FillEntryList(*pCombo, m_aiParts[iPane]);
    if (iPane == 0)
        m_nParts = n;
    pPane->ShowEntry(*pCombo, FramePaneRect(iPane));
    m_iLayoutHeight = m_iHeight;
    return n;
}

void CServiceTestAnalysisStateView::ChooseCollection(std::size_t i)
{
    m_Body.Close();
    m_iLayoutHeight = 0;
    m_uChosen = i;
    m_nParts = 0;
    m_aiParts[0] = 0;
    m_aiParts[1] = 1;
    m_Body.Pane(0) = MakePane();
    FillPane(0);
    if (m_nParts >= 2)
        m_Body.Pane(1) = MakePane();
    FillPane(1);
    Layout();
}

void CServiceTestAnalysisStateView::ChoosePart(int iPane, int iPart)
{
    iPane &= 1;
    CScrRptView* pPane = m_Body.Pane(iPane).get();
    CVXComboBoxField* pCombo = iPane == 0 ? m_pFirst : m_pSecond;
    if (iPart < 0 || iPart >= m_nParts || !pPane || !pCombo)
        return;
    m_aiParts[iPane] = iPart;
    if (pCombo->GetCurSel() != iPart)
        pCombo->SelectIndex(iPart, true);
    pPane->ShowEntry(*pCombo, FramePaneRect(iPane));
    m_iLayoutHeight = m_iHeight;
    Layout();
}

SRect CServiceTestAnalysisStateView::PaneRect(int iPane) const
{
    int const iWidth = std::max(m_iWidth - 2 * eMargin, 0);
    if (m_nParts < 2)
        return SRect{eMargin, eTop, eMargin + iWidth, eTop + std::max(m_iHeight - 60, 0)};
    int const h = std::max(m_iHeight - 74, 0);
    int const h1 = static_cast<int>(m_dSplit * h);
    int const h2 = static_cast<int>((1 - m_dSplit) * h);
    if (iPane == 0)
        return SRect{eMargin, eTop, eMargin + iWidth, eTop + h1};
    return SRect{eMargin, h1 + 50, eMargin + iWidth, h1 + 50 + h2};
}

SRect CServiceTestAnalysisStateView::FramePaneRect(int iPane)
{
    SRect const rc = PaneRect(iPane);
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return rc;
    SRect const rcView = pWnd->GetRect();
    return SRect{rc.m_left + rcView.m_left, rc.m_top + rcView.m_top, rc.m_right + rcView.m_left,
                 rc.m_bottom + rcView.m_top};
}

void CServiceTestAnalysisStateView::Layout()
{
    ShowControl(eSecondFrameId, m_nParts >= 2);
    for (int i = 0; i < 2; ++i)
    {
        SRect const rc = PaneRect(i);
        if (CWnd* pWnd = GetSafeWnd())
            if (CWnd* pFrameCtl = pWnd->GetDlgItem(i == 0 ? eFirstFrameId : eSecondFrameId))
                pFrameCtl->MoveWindow(rc);
        if (CScrRptView* pPane = m_Body.Pane(i).get())
            pPane->LayoutEntryView(FramePaneRect(i));
    }
}

void CServiceTestAnalysisStateView::OnSizeHook(unsigned int uType, int iWidth, int iHeight)
{
    CVXFormView::OnSizeHook(uType, iWidth, iHeight);
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    Layout();
}

bool CServiceTestAnalysisStateView::InSplitter(int y) const
{
    if (m_iLayoutHeight == 0)
        return false;
    int const d = static_cast<int>((m_iLayoutHeight - 70) * m_dSplit);
    return y >= d + eTop && y <= d + eTop + kSplitterBand;
}

void CServiceTestAnalysisStateView::OnMouseMoveHook(unsigned int, int, int y)
{
    m_fOverSplitter = InSplitter(y);
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().SetCursorResource(pWnd->GetHandle(),
                                           m_fOverSplitter || m_fDragging ? kCursorSizeNS : 0);
}

void CServiceTestAnalysisStateView::OnLButtonDownHook(unsigned int, int, int y)
{
    if (m_fDragging || !InSplitter(y))
        return;
    m_fDragging = true;
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().SetCapture(pWnd->GetHandle());
}

void CServiceTestAnalysisStateView::OnLButtonUpHook(unsigned int, int, int y)
{
    if (!m_fDragging)
        return;
    m_fDragging = false;
    SRect const r1 = PaneRect(0);
    SRect const r2 = PaneRect(1);
    int const iHeights = (r1.m_bottom - r1.m_top) + (r2.m_bottom - r2.m_top) + 14;
    if (iHeights > 0)
        m_dSplit = ClampBodyPos(static_cast<double>(y - eTop) / iHeights);
    Layout();
    wchar_t acText[32];
    std::swprintf(acText, std::size(acText), L"%f", m_dSplit);
    CIniFile(CDefaults::Instance().m_SettingsFile).WriteString(kSection, kKey, CStr(acText));
    if (CWnd* pWnd = GetSafeWnd())
    {
        pWnd->GetModel().ReleaseCapture();
        pWnd->GetModel().SetCursorResource(pWnd->GetHandle(), 0);
    }
}

int CServiceTestAnalysisStateView::OnReportChosen(zEvent*)
{
    int const i = m_pReports ? m_pReports->GetCurSel() : -1;
    if (i >= 0)
        ChooseCollection(static_cast<std::size_t>(i));
    return 0;
}

int CServiceTestAnalysisStateView::OnFirstPartChosen(zEvent*)
{
    if (m_pFirst)
        ChoosePart(0, m_pFirst->GetCurSel());
    return 0;
}

int CServiceTestAnalysisStateView::OnSecondPartChosen(zEvent*)
{
    if (m_pSecond)
        ChoosePart(1, m_pSecond->GetCurSel());
    return 0;
}
