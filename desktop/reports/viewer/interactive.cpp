#include "interactive.h"

#include "container.h"
#include "defaults.h"
#include "inifile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

CInteractive::CInteractive(CWnd* pEditor, SPoint formSize)
    : m_pEditor(pEditor), m_rcForm{0, 0, formSize.m_x, formSize.m_y}
{
}

CInteractive::~CInteractive()
{
    m_TrackedFields.clear();
    for (SPane& pane : m_aPanes)
        pane = SPane{};
    m_pTextWin.reset();
    m_pTextTable.reset();
}

CStr CInteractive::LoadText(unsigned int uId) const
{
    return m_pEditor ? CStr(m_pEditor->GetModel().LoadString(uId)) : CStr();
}

CReportGraphRangeWin* CInteractive::GetGraphWin(int nPane) const
{
    return nPane >= 0 && nPane < ePaneCount ? m_aPanes[nPane].m_pGraphWin.get() : nullptr;
}

CReportGraphData* CInteractive::GetGraphData(int nPane) const
{
    return nPane >= 0 && nPane < ePaneCount ? m_aPanes[nPane].m_pGraph.get() : nullptr;
}

void CInteractive::OnRangeChanged(int nPane, bool fForce, double xMin, double xMax)
{
    if (nPane >= 0 && nPane < ePaneCount && (m_afTrackRange[nPane] || fForce))
        OnRangeSelected(nPane, xMin, xMax);
}

void CInteractive::UnitsReset()
{
    RefreshPanes();
}

void CInteractive::CreatePaneReport(int nPane, CStr const& sTitle)
{
    if (nPane < 0 || nPane >= ePaneCount)
        return;
    wchar_t buf[300];
    std::swprintf(buf, std::size(buf), L"%ls%d", sTitle.Text().c_str(), nPane);
    CStr const sName(buf);
    for (auto& e : m_model.GetReportTypes())
        if (e.m_pType && e.m_pType->GetName() == sName)
        {
            m_model.RemoveReportType(e.m_pType.get());
            break;
        }
    SPane& pane = m_aPanes[nPane];
    pane.m_pReportWin.reset();
    pane.m_pTable.reset();
    CReportTypeData* pType = m_model.AddReportType(sName);
    auto pWin = std::make_shared<CReportTypeWin>(1);
    if (pType)
    {
        pane.m_pTable =
            std::make_shared<CParameterTable>(pType, nullptr, sTitle, 0, eTableRight, m_model);
        pane.m_pTable->SetEditable(false);
        pane.m_pTable->SetLabelRatio(0.2);
        pWin->AttachReport(pType);
        pWin->Create(sName, pane.m_pTable->GetTable()->GetRect(), m_pEditor);
    }
    else
        pWin->Create(CStr(L"EmptyError"), SRect{}, m_pEditor);
    pane.m_pReportWin = pWin;
}

void CInteractive::CreateGraphPane(int nPane, bool fTrackRange)
{
    if (nPane < 0 || nPane >= ePaneCount)
        return;
    m_afTrackRange[nPane] = fTrackRange;
    SPane& pane = m_aPanes[nPane];
    pane.m_pGraphWin.reset();
    pane.m_pGraph = std::make_shared<CReportGraphData>();
    pane.m_pGraphWin = std::make_shared<CReportGraphRangeWin>();
    CreatePaneReport(nPane, LoadText(ePaneReportTitle));
    CReportGraphData* pGraph = pane.m_pGraph.get();
    pGraph->ResetLinks();
    pGraph->m_byFlags |= CReportDataItemBase::eFlagEditable;
    OnGraphPaneCreated(nPane, &m_model, pGraph);
    CReportGraphRangeWin& win = *pane.m_pGraphWin;
    win.SetName(pGraph->GetName());
    win.AddMenuContext(this);
    win.SaveLayoutRect();
    win.CreateItemWindow(pGraph, m_pEditor);
    win.RecalcSize();
    win.OnDataChange(CReportDataItemViewBase::eNoticeRescale);
    win.UpdateSize();
}

void CInteractive::CreateTextPane(int nPane, double dLabelRatio)
{
    CreateTextPane(nPane, dLabelRatio, LoadText(eTextPaneTitle));
}

void CInteractive::CreateTextPane(int nPane, double dLabelRatio, CStr const& sTitle)
{
    CreatePaneReport(nPane, sTitle);
    if (nPane < 0 || nPane >= ePaneCount)
        return;
    m_nTextPane = nPane;
    m_pTextWin.reset();
    m_pTextTable.reset();
    CReportTypeData* pType = m_model.AddReportType(sTitle);
    auto pWin = std::make_shared<CReportTypeWin>(1);
    if (pType)
    {
        m_pTextTable =
            std::make_shared<CParameterTable>(pType, nullptr, sTitle, 0, eTableRight, m_model);
        m_pTextTable->SetLabelRatio(dLabelRatio);
        m_pTextTable->SetEditable(true);
        pWin->AttachReport(pType);
        pWin->Create(sTitle, m_pTextTable->GetTable()->GetRect(), m_pEditor);
    }
    else
        pWin->Create(CStr(L"EmptyTop"), SRect{}, m_pEditor);
    m_pTextWin = pWin;
}

SRect CInteractive::GetPaneRect(int nKind, int cxTotal, int cyTotal, int xSplit, int ySplit)
{
    int h = 0, v = 0;
    if (CWnd* pWnd = m_pEditor)
    {
        h = pWnd->GetScrollInfo(eSbHorz).m_iPos;
        v = pWnd->GetScrollInfo(eSbVert).m_iPos;
    }
    switch (nKind)
    {
    case 0:
        return {-h, -v, xSplit - h, ySplit - v};
    case 1:
        return {xSplit - h, -v, cxTotal - h, ySplit - v};
    case 2:
        return {-h, ySplit - v, xSplit - h, cyTotal - v};
    case 3:
        return {xSplit - h, ySplit - v, cxTotal - h, cyTotal - v};
    default:
        return {};
    }
}

CInteractive::SSplit CInteractive::ComputeSplit(int cx, int cy) const
{
    SSplit s;
    s.m_nWidth = std::max(cx, m_rcForm.Width());
    s.m_nHeight = std::max(cy, m_rcForm.Height());
    s.m_nX = static_cast<int>(std::floor(100 * m_dSplitRatioX)) * s.m_nWidth / 100;
    if (s.m_nWidth - s.m_nX < m_nMinRightWidth)
        s.m_nX = s.m_nWidth - m_nMinRightWidth;
    // A form narrower than the right part would give panes of negative width.
    s.m_nX = std::max(s.m_nX, 0);
    s.m_nY = static_cast<int>(std::floor(100 * m_dSplitRatioY)) * s.m_nHeight / 100;
    // The fields stay where the form puts them: a split above the form's bottom would lay
    // the lower panes under them.
    s.m_nY = std::max(s.m_nY, m_rcForm.Height());
    return s;
}

void CInteractive::LayoutPanes(int cx, int cy, CWnd* pPane0, CWnd* pPane1, CWnd* pPane2,
                               CWnd* pPane3)
{
    if (!m_pEditor)
        return;
    std::array<CWnd*, ePaneCount> apWnd{pPane0, pPane1, pPane2, pPane3};
    if (!apWnd[3])
        if (CWnd* p = GetDefaultPaneWindow())
            apWnd[3] = p;
    if (m_nTextPane != eNoPane && m_pTextWin)
        apWnd[m_nTextPane] = m_pTextWin->GetSafeWnd();
    for (int k = 0; k < ePaneCount; ++k)
        if (m_aPanes[k].m_pGraphWin && m_aPanes[k].m_pGraphWin->GetSafeWnd())
            apWnd[k] = m_aPanes[k].m_pGraphWin->GetSafeWnd();
    for (int k = 0; k < ePaneCount; ++k)
    {
        if (apWnd[k])
            apWnd[k]->ShowWindow(true);
        if (m_aPanes[k].m_pReportWin && m_aPanes[k].m_pReportWin->GetSafeWnd())
            m_aPanes[k].m_pReportWin->GetSafeWnd()->ShowWindow(false);
    }
    SSplit const s = ComputeSplit(cx, cy);
    int const dx = s.m_nX - m_nSplitX;
    int const dy = s.m_nY - m_nSplitY;
    m_nSplitX = s.m_nX;
    m_nSplitY = s.m_nY;
    std::set<CWnd*> placed;
    for (int k = 0; k < ePaneCount; ++k)
    {
        SRect const r = GetPaneRect(k, s.m_nWidth, s.m_nHeight, s.m_nX, s.m_nY);
        CWnd* pOwn = m_aPanes[k].m_pReportWin ? m_aPanes[k].m_pReportWin->GetSafeWnd() : nullptr;
        for (CWnd* p : {apWnd[k], pOwn})
            if (p)
            {
                p->MoveWindow(r);
                placed.insert(p);
            }
        // A graph lays its plot out in its item's rectangle.
        if (m_aPanes[k].m_pGraph && m_aPanes[k].m_pGraphWin &&
            apWnd[k] == m_aPanes[k].m_pGraphWin->GetSafeWnd())
            m_aPanes[k].m_pGraph->SetRect({0, 0, r.Width(), r.Height()}, false);
    }
    if (dx == 0 && (dy == 0 || m_TrackedFields.empty()))
        return;
    auto const move = [&](CWnd* p, int nx, int ny)
    {
        if (!p || placed.count(p) || (nx == 0 && ny == 0))
            return;
        SRect const r = p->GetRect();
        if (r.Width() == 0 && r.Height() == 0)
            return;
        p->MoveWindow({r.m_left + nx, r.m_top + ny, r.m_right + nx, r.m_bottom + ny});
    };
    if (m_TrackedFields.empty())
    {
        std::vector<TWndHandle> const children = m_pEditor->GetChildren();
        for (TWndHandle h : children)
            move(m_pEditor->GetModel().FromHandle(h), dx, 0);
        return;
    }
    for (auto const& [pWnd, nAnchor] : m_TrackedFields)
        move(pWnd, (nAnchor & eAnchorSplitX) ? dx : 0, (nAnchor & eAnchorSplitY) ? dy : 0);
}

void CInteractive::RefreshPanes()
{
    if (m_nTextPane != eNoPane && m_pTextTable && m_pTextWin)
    {
        m_pTextTable->Clear();
        FillTextPane(m_pTextTable.get());
        m_pTextWin->OnReportChange(5);
        m_pTextWin->OnReportChange(0);
        if (CWnd* p = m_pTextWin->GetSafeWnd())
            p->Invalidate();
    }
    for (int i = 0; i < ePaneCount; ++i)
    {
        SPane& pane = m_aPanes[i];
        if (!pane.m_pGraphWin || !pane.m_pGraph)
            continue;
        FillGraphPane(i, pane.m_pGraph.get());
        pane.m_pGraph->UpdateAxes();
        pane.m_pGraphWin->Redraw();
        pane.m_pGraphWin->OnDataChange(CReportDataItemViewBase::eNoticeRescale);
    }
    for (SPane& pane : m_aPanes)
        if (pane.m_pReportWin && pane.m_pReportWin->GetSafeWnd())
        {
            pane.m_pReportWin->OnReportChange(5);
            pane.m_pReportWin->OnReportChange(0);
            pane.m_pReportWin->GetSafeWnd()->Invalidate();
        }
}

void CInteractive::PlotGraph(CRSGraphCurveData* pCurve, double xMin, double xMax,
                             TExclusionFlags const& flags)
{
    if (!pCurve)
        return;
    CRSGraphCurveData::SSlot const& xs = pCurve->GetSlot(0);
    if (!xs.m_bInUse || !xs.m_pColumn || xs.m_pColumn->GetNumbers().empty())
        return;
    CRSGraphCurveData::SSlot const& marks = pCurve->GetSlot(4);
    bool const bInUse = marks.m_bInUse && marks.m_pColumn;
    CDataSetColumn* pMarks = bInUse ? marks.m_pColumn : m_model.NewDataSetColumn().m_pColumn.get();
    std::vector<double> v;
    std::vector<double> const& x = xs.m_pColumn->GetNumbers();
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        bool const bExcluded = i < flags.size() && flags[i] != 0;
        v.push_back(xMin <= x[i] && x[i] <= xMax && !bExcluded ? 1.0 : 0.0);
    }
    pMarks->SetNumbers(v.data(), v.size());
    if (!bInUse)
        pCurve->SetColumn(4, pMarks, 0);
}

CInteractiveSize::CInteractiveSize(CContainer* pContainer, CStr const& sKey, SPoint defaultSize)
    : CInteractiveSize(pContainer, sKey, defaultSize, CDefaults::Instance().m_SettingsFile)
{
}

CInteractiveSize::CInteractiveSize(CContainer* pContainer, CStr const& sKey, SPoint defaultSize,
                                   CFileSpec const& settings)
    : m_pContainer(pContainer), m_sKey(sKey), m_Settings(settings)
{
    if (!m_pContainer || m_sKey.Text().find_first_not_of(L" \t") == std::wstring::npos)
        return;
    m_pContainer->SetSizeHint(
        [this, defaultSize]
        {
            SPoint const s = ReadSize(defaultSize);
            return SRect{0, 0, s.m_x, s.m_y};
        });
    m_pContainer->SetLayoutHint([this](SRect const& rc) { m_Size = {rc.Width(), rc.Height()}; });
}

CInteractiveSize::~CInteractiveSize()
{
    if (m_pContainer)
    {
        m_pContainer->SetSizeHint(nullptr);
        m_pContainer->SetLayoutHint(nullptr);
    }
    // A size never reported would overwrite the stored one with a size that reads back as
    // the default.
    SPoint const stored = ReadSize({0, 0});
    if (m_Size.m_x < 1 || m_Size.m_y < 1 || (stored.m_x == m_Size.m_x && stored.m_y == m_Size.m_y))
        return;
    wchar_t buf[64];
    std::swprintf(buf, std::size(buf), L"%i %i", m_Size.m_x, m_Size.m_y);
    CIniFile(m_Settings).WriteString(CIniFile::ePrivate, m_sKey, CStr(buf));
}

SPoint CInteractiveSize::ReadSize(SPoint defaultSize) const
{
    CStr sValue;
    CIniFile(m_Settings).ReadString(CIniFile::ePrivate, m_sKey, sValue, 512, CStr());
    std::wstring const& s = sValue.Text();
    if (s.find_first_not_of(L" \t") == std::wstring::npos)
        return defaultSize;
    int cx = 0, cy = 0;
    if (std::swscanf(s.c_str(), L"%i %i", &cx, &cy) < 2 || cx < 1 || cy < 1)
        return defaultSize;
    return {cx, cy};
}
