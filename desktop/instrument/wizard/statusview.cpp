/*
 * Turns the notices of an instrument's operation and manual channels into lines of text and paints
 * them in two columns. A handler formats its reading into one string, SetValue stores that under
 * the item's number and invalidates the window, and the next Draw picks the string up. Items that
 * stand in neither column are dropped before any formatting. Because the stored strings already
 * contain units, a change of the gauge pressure unit refreshes both channels instead of repainting
 * old text. The first Draw with a window also loads and measures the labels, which DrawColumn
 * relies on.
 */
#include "statusview.h"

#include "dialogfont.h"
#include "instconfigbase.h"
#include "instrumentquantities.h"
#include "units.h"
#include "windc.h"

#include <algorithm>
#include <sstream>

// Red is taken from the lowest byte, then green, then blue, and the top byte is dropped:
// 0x00FF8000 gives red 0, green 128, blue 255.
TColorRef ConfigColor(std::uint32_t u)
{
    return MakeRgb(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                   static_cast<int>((u >> 16) & 0xFF));
}

namespace
{

// Uses the stream's default precision of six significant digits, so 0.5 stays 0.5 and 1234567
// becomes 1.23457e+06.
CStr PlainNumber(double d)
{
    std::wostringstream os;
    os << d;
    return CStr(os.str());
}

template <class TQuantity> CStr FormatRange(double d1, double d2)
{
    TQuantity const q1(d1);
    TQuantity const q2(d2);
    return CStr(FormatFromStringId(CStatusView::eRangeText) % q1.FormatUnpadded().Text() %
                q2.FormatUnpadded().Text() % q1.GetUnitLabel().Text());
}

STextMetrics const& StatusMetrics()
{
    return GetDpiTextMetrics(GetScreenDpi());
}
} // namespace

int CStatusView::GetStatusLineHeight()
{
    // Evaluated at the first call and then kept for the life of the process, so a later change of
    // screen DPI leaves the figure as it is.
    static int const s_iHeight = StatusMetrics().m_iHeight + StatusMetrics().m_iExternalLeading;
    return s_iHeight;
}

int CStatusView::GetStatusCharWidth()
{
    static int const s_iWidth = StatusMetrics().m_iAveCharWidth;
    return s_iWidth;
}

int CStatusView::GetStatusPreferredWidth()
{
    return 102 * GetStatusCharWidth();
}

int CStatusView::GetStatusWindowHeight()
{
    // Seven and a half lines. Multiplying first keeps the half: a line height of 16 gives 120,
    // where 15 / 2 taken first would give 112.
    return GetStatusLineHeight() * 15 / 2;
}

CStatusView::CStatusView(std::vector<int> vecLeft, std::vector<int> vecRight, CVXViewFrame* pFrame,
                         std::shared_ptr<CInstConfigBase> pConfig, std::weak_ptr<CInstrument> pUnit)
    : CVXDrawView(pFrame, SRect{0, 0, GetStatusPreferredWidth(), GetStatusWindowHeight()},
                  MakeRgb(255, 255, 255)),
      m_vecLeftItems(std::move(vecLeft)), m_vecRightItems(std::move(vecRight)),
      m_crText(pConfig ? ConfigColor(pConfig->GetForeColor()) : 0),
      m_crBack(pConfig ? ConfigColor(pConfig->GetBackColor()) : MakeRgb(255, 255, 255))
{
    // The set is filled from the members, since the parameters have been moved from, and before
    // the sinks are attached, so that a notice arriving from then on finds its item shown.
    m_setShown.insert(m_vecLeftItems.begin(), m_vecLeftItems.end());
    m_setShown.insert(m_vecRightItems.begin(), m_vecRightItems.end());
    CManualSnk::SetInstrument(pUnit);
    COperationSnk::SetInstrument(pUnit);
}

CStatusView::~CStatusView()
{
    m_mapLabels.clear();
    m_mapValues.clear();
    m_vecLeftItems.clear();
    m_vecRightItems.clear();
    m_setShown.clear();
}

int CStatusView::GetPreferredWidth() const
{
    return GetStatusPreferredWidth();
}

int CStatusView::GetPreferredHeight() const
{
    std::size_t const n = std::max(m_vecLeftItems.size(), m_vecRightItems.size());
    // The longer column decides, with three lines to spare: five items on the left and three on
    // the right at a line height of 16 give 8 * 16 = 128.
    return GetStatusLineHeight() * (static_cast<int>(n) + 3);
}

CStr CStatusView::GetValue(int iItem) const
{
    auto const it = m_mapValues.find(iItem);
    return it == m_mapValues.end() ? CStr() : it->second;
}

void CStatusView::SetValue(int iItem, CStr const& sText)
{
    if (!IsShown(iItem))
        return;
    m_mapValues[iItem] = sText;
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

void CStatusView::OnPrompt(CStr const& sFirst, CStr const& sSecond, std::uint8_t ubShown)
{
    if (!IsShown(ePromptItem))
        return;
    SetValue(ePromptItem,
             ubShown ? CStr(FormatFromStringId(ePromptText) % sFirst.Text() % sSecond.Text())
                     : CStr());
}

void CStatusView::OnPromptWithCounts(std::uint32_t ul1, std::uint32_t ul2, CStr const& sFirst,
                                     CStr const& sSecond, bool fShown)
{
    if (!IsShown(ePromptItem))
        return;
    SetValue(ePromptItem, fShown ? CStr(FormatFromStringId(ePromptCountsText) % ul1 % ul2 %
                                        sFirst.Text() % sSecond.Text())
                                 : CStr());
}

// Builds the line from up to three string resources, found by adding a code to a first id.
// Operation 4, phase 1, step 2 reads 30032, 30034 and 30039. Operation 5 shows the idle text
// alone, and phase 3 leaves the step out.
void CStatusView::OnOperationStatus(std::uint32_t, std::uint32_t ulOperation, std::uint32_t ulPhase,
                                    std::uint32_t ulStep)
{
    if (!IsShown(eStatusItem))
        return;
    CStr sFirst;
    switch (ulOperation)
    {
    case 0:
    case 1:
    case 2:
        sFirst = CStr(eFirstOperationText + ulOperation);
        break;
    case 4:
        sFirst = CStr(eFirstOperationText + 3);
        break;
    case 5:
        SetValue(eStatusItem, CStr(eIdleText));
        return;
    default:
        break;
    }
    CStr sSecond;
    if (ulPhase <= 2)
        sSecond = CStr(eFirstPhaseText + ulPhase);
    else if (ulPhase == 3)
    {
        sSecond = CStr(eFirstPhaseText + 3);
        SetValue(eStatusItem, CStr(boost::wformat(L"%s, %s") % sFirst.Text() % sSecond.Text()));
        return;
    }
    // Steps 0 to 4 cover the ids 30037 to 30041; the next id, 30042, is already the prompt text,
    // hence the bound.
    CStr const sThird = ulStep <= 4 ? CStr(eFirstStepText + ulStep) : CStr();
    SetValue(eStatusItem,
             CStr(boost::wformat(L"%s, %s, %s") % sFirst.Text() % sSecond.Text() % sThird.Text()));
}

void CStatusView::OnElapsedTime(std::uint32_t ulSeconds, bool fValid)
{
    if (!IsShown(eTimeItem))
        return;
    // 3725 seconds split into 1, 2 and 5. Hours are not wrapped at a day, so 90000 seconds show 25
    // of them.
    SetValue(eTimeItem, fValid ? CStr(FormatFromStringId(eTimeText) % (ulSeconds / 3600) %
                                      (ulSeconds / 60 % 60) % (ulSeconds % 60))
                               : CStr());
}

void CStatusView::OnCycleCount(std::uint32_t ul1, std::uint32_t ul2, bool fValid)
{
    if (!IsShown(eCyclesItem))
        return;
    SetValue(eCyclesItem, fValid ? CStr(FormatFromStringId(eCyclesText) % ul1 % ul2) : CStr());
}

void CStatusView::OnEquilibration(double d1, double d2, std::uint32_t ulMode)
{
    if (!IsShown(eEquilibrationItem))
        return;
    CStr sText;
    if (ulMode == 0)
        sText = FormatRange<DKynEquilRate>(d1, d2);
    else if (ulMode == 1)
        sText = FormatRange<DKynEquilTime>(d1, d2);
    SetValue(eEquilibrationItem, sText);
}

void CStatusView::OnReadings(double d1, double d2, bool fValid)
{
    if (!IsShown(eReadingsItem))
        return;
    SetValue(eReadingsItem, fValid ? CStr(FormatFromStringId(eReadingsText) %
                                          PlainNumber(d1).Text() % PlainNumber(d2).Text())
                                   : CStr());
}

void CStatusView::OnPressure(float f)
{
    if (!IsShown(ePressureItem))
        return;
    SetValue(ePressureItem, DKynFillPressure(static_cast<double>(f)).GetTextWithUnit(0));
}

void CStatusView::OnTemperature(float f)
{
    if (!IsShown(eTemperatureItem))
        return;
    SetValue(eTemperatureItem, DKynTemperature(static_cast<double>(f)).GetTextWithUnit(0));
}

void CStatusView::UnitSelectionChanged(int iKind, std::int16_t)
{
    if (iKind != GaugePressure.GetIndex())
        return;
    COperationSnk::Refresh();
    CManualSnk::Refresh();
}

// Works on its own copies of the rectangles and moves them 18 down per item, so the third line
// starts at 5 + 36 = 41. The labels must be in the map already; operator[] would add an empty one
// for an unknown item.
void CStatusView::DrawColumn(IDeviceContext& dc, std::vector<int> const& vecItems, SRect rcLabel,
                             SRect rcValue)
{
    for (int iItem : vecItems)
    {
        dc.DrawText(rcLabel, m_mapLabels[iItem].Text(), eDtWordBreak);
        dc.DrawText(rcValue, GetValue(iItem).Text(), eDtWordBreak);
        rcLabel.m_top += eLineStep;
        rcLabel.m_bottom += eLineStep;
        rcValue.m_top += eLineStep;
        rcValue.m_bottom += eLineStep;
    }
}

void CStatusView::Draw(IDeviceContext& target)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rc = pWnd->GetClientRect();
    int const cx = rc.Width();
    int const cy = rc.Height();
    std::unique_ptr<IDeviceContext> pBuffer = target.CreateBuffer(cx, cy);
    IDeviceContext& dc = pBuffer ? *pBuffer : target;
    dc.SetTextColor(m_crText);
    dc.SetBkColor(m_crBack);
    dc.SetBkMode(eBkTransparent);
    dc.FillRect(SRect{0, 0, cx, cy}, m_crBack);
    // The font has to be chosen before the labels are measured, since their width depends on it.
    if (SFontDesc const* pFont = pWnd->GetModel().GetFontDesc(GetCurrentDpiFont()))
        dc.SelectFont(*pFont);
    if (!m_fMeasured)
    {
        auto measure = [&](std::vector<int> const& vec)
        {
            int iWidest = 0;
            for (int iItem : vec)
            {
                CStr const sLabel(eFirstLabelText + static_cast<unsigned int>(iItem));
                m_mapLabels[iItem] = sLabel;
                iWidest = std::max(iWidest, dc.TextWidth(sLabel.Text()));
            }
            return iWidest;
        };
        m_iLeftWidth = measure(m_vecLeftItems);
        m_iRightWidth = measure(m_vecRightItems);
        m_fMeasured = true;
    }
    // The line stands 200 from the right edge but not left of 200: a width of 714 puts it at 514,
    // a width of 300 at 200.
    int const x = std::max(static_cast<int>(eSeparatorMin), cx - eSeparatorMin);
    dc.DrawLine(SPoint{x, 0}, SPoint{x, cy}, m_crText);
    // Values begin 5 past the widest label: with labels 80 wide they start at 90, and they end 5
    // before the separator.
    DrawColumn(dc, m_vecLeftItems, SRect{5, 5, 5 + m_iLeftWidth, 20},
               SRect{m_iLeftWidth + 10, 5, x - 5, 20});
    DrawColumn(dc, m_vecRightItems, SRect{x + 5, 5, x + 5 + m_iRightWidth, 20},
               SRect{x + m_iRightWidth + 10, 5, cx - 5, 20});
    if (pBuffer)
        target.CopyBuffer(SPoint{0, 0}, *pBuffer);
}

CStatusView* CreateStandardStatusView(CVXViewFrame* pFrame,
                                      std::shared_ptr<CInstConfigBase> const& pConfig,
                                      std::weak_ptr<CInstrument> const& pUnit)
{
    return new CStatusView({0, 1, 2, 3, 4}, {5, 6, 7}, pFrame, pConfig, pUnit);
}
