#include "scrwndstatus.h"

#include "dialogfont.h"
#include "instconfigbase.h"
#include "statusview.h"
#include "unitscriptlog.h"
#include "windc.h"

#include <algorithm>

CScrWndStatus::CScrWndStatus(CScrCommTransport* pChannel, CUnitScriptLog* pLog)
    : CScrStateNotify(pChannel), m_pLog(pLog)
{
    m_asLabels[0] = CStr(eScriptLabelText);
    m_asLabels[1] = CStr(eStepLabelText);
    Attach();
}

CScrWndStatus::~CScrWndStatus()
{
    if (CScrStatusView* pView = std::exchange(m_pView, nullptr))
    {
        pView->ForgetStatus();
        delete pView;
    }
}

void CScrWndStatus::OnSuspended(bool fSuspended)
{
    m_fSuspended = fSuspended;
    Redraw();
}

void CScrWndStatus::OnScriptState(int iSteps)
{
    // The channel knows no step count before a program went out.
    m_uiStepCount = iSteps < 0 ? 65535 : static_cast<std::uint16_t>(std::min(iSteps, 65535));
}

void CScrWndStatus::OnScriptInfo(CStr const& sText, int iNumber)
{
    m_asValues[0] = sText;
    m_fScriptKnown = iNumber != 0;
    Update();
}

void CScrWndStatus::Update()
{
    if (m_ubState == eRunning && m_fScriptKnown)
    {
        if (m_uiCurrentStep >= m_uiStepCount)
        {
            m_uiCurrentStep = 0;
            m_sProgress = CStr(L"100% of Steps Complete");
            m_uiPercent = 100;
            m_ubState = eStepsDone;
        }
        else
        {
            float const f =
                static_cast<float>(m_uiCurrentStep) / static_cast<float>(m_uiStepCount) * 100.0f;
            m_uiPercent = static_cast<std::uint16_t>(f);
            m_sProgress = CStr(std::to_wstring(m_uiPercent) + L"% of Steps Complete");
            CStr sLine;
            if (m_pLog && m_pLog->GetStepText(m_uiCurrentStep, sLine))
                m_sStepLine = sLine;
            else
                m_sStepLine = CStr();
        }
        m_asValues[1] = m_sStepLine;
    }
    else
    {
        m_asValues[1] = CStr();
        m_uiPercent = 0;
        m_sProgress = CStr();
        m_fSuspended = false;
    }
    Redraw();
}

void CScrWndStatus::Redraw()
{
    if (m_pView)
        if (CWnd* pWnd = m_pView->GetSafeWnd())
            pWnd->Invalidate();
}

// ---------------------------------------------------------------------------------------

namespace
{
STextMetrics const& StatusMetrics()
{
    return GetDpiTextMetrics(GetScreenDpi());
}

int LineHeight()
{
    return StatusMetrics().m_iHeight + StatusMetrics().m_iExternalLeading;
}
} // namespace

CScrStatusView::CScrStatusView(CVXViewFrame* pFrame, CScrWndStatus& status,
                               std::shared_ptr<CInstConfigBase> const& pConfig)
    : CVXDrawView(pFrame, SRect{0, 0, GetPreferredWidth(), GetPreferredHeight()},
                  MakeRgb(255, 255, 255)),
      m_crText(pConfig ? ConfigColor(pConfig->GetForeColor()) : MakeRgb(0, 0, 0)),
      m_crBack(pConfig ? ConfigColor(pConfig->GetBackColor()) : MakeRgb(255, 255, 255)),
      m_pStatus(&status)
{
    status.SetView(this);
}

CScrStatusView::~CScrStatusView()
{
    if (m_pStatus)
        m_pStatus->SetView(nullptr);
}

int CScrStatusView::GetPreferredHeight()
{
    return LineHeight() * 48 / 10;
}

int CScrStatusView::GetPreferredWidth()
{
    return 86 * StatusMetrics().m_iAveCharWidth;
}

void CScrStatusView::OnOptionKeyChanged(int iKey, bool)
{
    if (iKey == eServiceModeKey)
        if (CWnd* pWnd = GetSafeWnd())
            pWnd->Invalidate();
}

void CScrStatusView::Draw(IDeviceContext& target)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !m_pStatus)
        return;
    SRect const rc = pWnd->GetClientRect();
    int const cx = rc.Width();
    int const cy = std::max(rc.Height(), GetPreferredHeight());
    std::unique_ptr<IDeviceContext> pBuffer = target.CreateBuffer(cx, cy);
    IDeviceContext& dc = pBuffer ? *pBuffer : target;
    if (SFontDesc const* pFont = pWnd->GetModel().GetFontDesc(GetCurrentDpiFont()))
        dc.SelectFont(*pFont);
    int const L = LineHeight();
    int const w = StatusMetrics().m_iAveCharWidth;
    int const u = (cx - 4 * w) / 10;
    dc.FillRect(SRect{0, 0, cx, cy}, m_crBack);
    dc.FrameRect(SRect{0, 0, cx, cy}, m_crText);
    dc.SetTextColor(m_crText);
    dc.SetBkMode(eBkTransparent);

    unsigned int const uFormat = eDtLeft | eDtSingleLine | eDtNoPrefix;
    int x = 2 * w;
    auto const cell = [&](int iWidth, CStr const& s)
    {
        dc.DrawText(SRect{x, L / 2, x + iWidth, L * 3 / 2}, s.Text(), uFormat);
        x += iWidth;
    };
    cell(u / 2, m_pStatus->GetLabel(0));
    cell(4 * u, m_pStatus->GetValue(0));
    cell(u / 2, IsOptionKey(eServiceModeKey) ? m_pStatus->GetLabel(1) : CStr());
    cell(10 * u, m_pStatus->GetValue(1));

    SRect const rcBar{2 * w, 2 * L, cx - 2 * w, 4 * L};
    dc.FillRect(rcBar, MakeRgb(255, 255, 255));
    DrawProgressBar(dc, rcBar, m_pStatus->IsSuspended() ? MakeRgb(192, 0, 0) : MakeRgb(0, 0, 128),
                    m_pStatus->GetProgressText(), m_pStatus->GetPercent());
    if (pBuffer)
        target.CopyBuffer(SPoint{0, 0}, *pBuffer);
}
