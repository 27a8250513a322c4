#include "graphrecords.h"

#include "numpolynomial.h"
#include "reportstream.h"
#include "xlssheetwriter.h"

#include "xmlstream.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>

namespace
{
constexpr std::uint16_t eLabelStyle = 8;
// The sheet's rows are counted in 16 bits.
constexpr std::size_t eMaxSheetRows = 65535;

void WriteFlag(std::ostream& os, bool b)
{
    NReportStream::WriteU8(os, b ? 1 : 0);
}

bool ReadFlag(std::istream& is, bool& b)
{
    std::uint8_t n = 0;
    if (!NReportStream::ReadU8(is, n))
        return false;
    b = n != 0;
    return true;
}

// The label font's own colour bytes, from a colour reference 0x00BBGGRR.
void SetFontColor(SRptFont& font, std::uint32_t cr)
{
    font.m_byRed = static_cast<std::uint8_t>(cr & 0xFF);
    font.m_byGreen = static_cast<std::uint8_t>((cr >> 8) & 0xFF);
    font.m_byBlue = static_cast<std::uint8_t>((cr >> 16) & 0xFF);
}

// Tenths of a degree: vertical titles read upwards on the left, downwards on the right.
int TitleEscapement(std::uint8_t nKind)
{
    if (nKind == CRSGraphAxisData::eLeft)
        return 900;
    if (nKind == CRSGraphAxisData::eRight)
        return 2700;
    return 0;
}

CDataSetColumn* FindColumn(CDataSetColumnMap* pColumns, int nId)
{
    return pColumns ? pColumns->FindColumn(nId) : nullptr;
}

// As a standard output stream writes a double, whatever the program's locale.
std::string StreamNumber(double d)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << d;
    return os.str();
}
} // namespace

CRSGraphAxisData::CRSGraphAxisData() : m_nMajorGrid(IGridAxis::s_nGridDotted)
{
    m_TitleFont.UseStyle(6);
    m_LabelFont.UseStyle(7);
}

CRSGraphAxisData::CRSGraphAxisData(std::uint8_t nKind, std::uint32_t nId)
    : m_nKind(nKind), m_nId(nId)
{
    m_TitleFont.UseStyle(6);
    m_TitleFont.m_nEscapement = TitleEscapement(nKind);
    m_LabelFont.UseStyle(7);
}

void CRSGraphAxisData::UpdateRange(std::vector<std::unique_ptr<CRSGraphCurveData>> const& curves,
                                   std::span<double const> further)
{
    double dLow = std::numeric_limits<double>::infinity();
    double dHigh = -dLow;
    auto widen = [this](double d, double& dLo, double& dHi)
    {
        if (std::isfinite(d) && (m_bLinear || d > 0))
        {
            dLo = std::min(dLo, d);
            dHi = std::max(dHi, d);
        }
    };
    for (double d : further)
        widen(d, dLow, dHigh);
    int const iFirst = IsHorizontal() ? 0 : 1;
    for (auto const& pFirst : curves)
    {
        double dCurveLow = std::numeric_limits<double>::infinity();
        double dCurveHigh = -dCurveLow;
        for (CRSGraphCurveData const* p = pFirst.get(); p; p = p->GetLinkedCurve())
            // x data widens horizontal axes, y data and the third column the others
            for (int iSlot = iFirst; iSlot < 3; iSlot += IsHorizontal() ? 3 : 1)
            {
                CRSGraphCurveData::SSlot const& slot = p->GetSlot(iSlot);
                if (!slot.m_bInUse || slot.m_nAxisId != m_nId || !slot.m_pColumn)
                    continue;
                for (double d : slot.m_pColumn->m_vNumbers)
                    widen(d, dCurveLow, dCurveHigh);
            }
        if (dCurveLow > dCurveHigh)
            continue;
        if (pFirst->GetSlot(iFirst).m_nAxisId == m_nId)
            WidenForLabels(*pFirst, dCurveLow, dCurveHigh);
        dLow = std::min(dLow, dCurveLow);
        dHigh = std::max(dHigh, dCurveHigh);
    }
    if (dLow > dHigh)
        return;
    SetDataRange(dLow, dHigh);
}

void CRSGraphAxisData::WidenForLabels(CRSGraphCurveData const& curve, double& dLow,
                                      double& dHigh) const
{
    CRSGraphCurveData::SSlot const& labels = curve.GetSlot(3);
    if (!labels.m_bInUse || !labels.m_pColumn || labels.m_pColumn->m_vStrings.empty())
        return;
    // No plot is laid out yet: labels of 8 x 16 pixel characters beside a plot of a usual
    // size, half an "A" (4 pixels) from their point.
    constexpr double s_dCharWidth = 8, s_dCharHeight = 16, s_dHalfA = 4;
    double const dPlot = IsHorizontal() ? 400 : 250;
    std::size_t nLongest = 0;
    for (CStr const& s : labels.m_pColumn->m_vStrings)
        nLongest = std::max(nLongest, s.Text().size());
    double const dExtent =
        IsHorizontal() ? s_dCharWidth * static_cast<double>(nLongest) : s_dCharHeight;
    // Columns of the label grid run left to right, rows top to bottom: factor -2 puts the
    // label before its point, 0 after it.
    int const iPlace =
        IsHorizontal() ? curve.m_nLabelPosition % 9 % 3 : curve.m_nLabelPosition % 9 / 3;
    double const dStart = dExtent * (iPlace - 2) / 2 + (iPlace - 1) * s_dHalfA;
    double dBefore = std::max(0.0, -dStart);
    double dAfter = std::max(0.0, dStart + dExtent);
    // Pixels run towards higher values on a horizontal axis, towards lower ones on a vertical.
    bool const bBeforeIsLow = IsHorizontal() != m_bReversed;
    double& dPixelLow = bBeforeIsLow ? dBefore : dAfter;
    double& dPixelHigh = bBeforeIsLow ? dAfter : dBefore;
    double const dScale = std::min(1.0, dPlot / 2 / std::max(1.0, dBefore + dAfter));
    dBefore *= dScale;
    dAfter *= dScale;
    // Labels before their points keep 8 % of the plot free at that end.
    if (iPlace == 0)
        dBefore += 0.08 * dPlot;
    bool const bLog = !m_bLinear && dLow > 0;
    double lo = bLog ? std::log10(dLow) : dLow;
    double hi = bLog ? std::log10(dHigh) : dHigh;
    double const dSpan = hi - lo;
    if (!(dSpan > 0))
        return;
    double const dDrawn = dSpan * dPlot / (dPlot - dPixelLow - dPixelHigh);
    lo -= dPixelLow * dDrawn / dPlot;
    hi += dPixelHigh * dDrawn / dPlot;
    dLow = bLog ? std::pow(10.0, lo) : lo;
    dHigh = bLog ? std::pow(10.0, hi) : hi;
}

void CRSGraphAxisData::SetDataRange(double dLow, double dHigh)
{
    double const s = m_dMinSpan;
    double const d = (dLow + dHigh) / 2;
    double const e = d - s / 2;
    if (dLow > e && e >= m_dMin)
        dLow = e;
    double f = std::max(d + s / 2, dHigh);
    if (s > f - dLow && e < m_dMin)
        f += m_dMin - e;
    m_dAutoLow = dLow;
    m_dAutoHigh = f;
}

void CRSGraphAxisData::SaveRange()
{
    m_dSavedMin = m_dMin;
    m_dSavedMax = m_dMax;
    m_bSavedAutoMin = m_bAutoMin;
    m_bSavedAutoMax = m_bAutoMax;
    m_bSavedValid = true;
}

void CRSGraphAxisData::RestoreRange()
{
    if (!m_bSavedValid)
        return;
    m_dMin = m_dSavedMin;
    m_dMax = m_dSavedMax;
    m_bAutoMin = m_bSavedAutoMin;
    m_bAutoMax = m_bSavedAutoMax;
}

void CRSGraphAxisData::Write(std::ostream& os) const
{
    NReportStream::WriteU8(os, eVersion);
    NReportStream::WriteU8(os, m_nKind);
    NReportStream::WriteU32(os, m_nId);
    NReportStream::WriteText(os, m_sTitle);
    SRptFont::WriteRptFont(os, m_TitleFont);
    WriteFlag(os, m_bLinear);
    WriteFlag(os, m_bAutoMin);
    WriteFlag(os, m_bAutoMax);
    NReportStream::WriteF64(os, m_dMin);
    NReportStream::WriteF64(os, m_dMax);
    SRptFont::WriteRptFont(os, m_LabelFont);
    WriteFlag(os, m_bReversed);
    NReportStream::WriteU8(os, m_nMajorGrid);
    NReportStream::WriteU8(os, m_nMinorGrid);
    NReportStream::WriteU32(os, m_crAxis);
    NReportStream::WriteF64(os, m_dMinSpan);
}

bool CRSGraphAxisData::Read(std::istream& is)
{
    std::uint8_t nVersion = 0;
    if (!NReportStream::ReadU8(is, nVersion))
        return false;
    if (nVersion < 1 || nVersion > eVersion)
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    m_nMinorGrid = 0;
    m_dMinSpan = 0.0;
    // Each read stops at the first that fails.
    static_cast<void>(NReportStream::ReadU8(is, m_nKind) && NReportStream::ReadU32(is, m_nId) &&
                      NReportStream::ReadText(is, m_sTitle) &&
                      SRptFont::ReadRptFont(is, m_TitleFont) && ReadFlag(is, m_bLinear) &&
                      ReadFlag(is, m_bAutoMin) && ReadFlag(is, m_bAutoMax) &&
                      NReportStream::ReadF64(is, m_dMin) && NReportStream::ReadF64(is, m_dMax) &&
                      SRptFont::ReadRptFont(is, m_LabelFont) && ReadFlag(is, m_bReversed) &&
                      NReportStream::ReadU8(is, m_nMajorGrid) &&
                      (nVersion < 3 || NReportStream::ReadU8(is, m_nMinorGrid)) &&
                      NReportStream::ReadU32(is, m_crAxis) &&
                      (nVersion < 2 || NReportStream::ReadF64(is, m_dMinSpan)));
    SaveRange();
    return !is.fail();
}

CRSGraphCurveData::CRSGraphCurveData()
    : CRSGraphCurveData(1, 0, 4, true, 0, 0, CStr(), true, false, true, true, 1, -1)
{
}

CRSGraphCurveData::CRSGraphCurveData(std::uint8_t nGraphType, std::uint8_t nMarker,
                                     std::uint8_t nLabelPosition, bool bSmoothed,
                                     std::uint32_t crColor, std::uint32_t nLineStyle,
                                     CStr const& sName, bool bShown, bool bLegendSameLine,
                                     bool bUseDefaultHatch, bool bUseDefaultWidth,
                                     std::uint16_t nLineWidth, std::int32_t nHatch)
    : m_sName(sName), m_nGraphType(nGraphType), m_nMarker(nMarker), m_bSmoothed(bSmoothed),
      m_bShown(bShown), m_bLegendSameLine(bLegendSameLine), m_crLine(crColor), m_crMarker(crColor),
      m_nHatch(nHatch), m_nLineStyle(nLineStyle), m_bUseDefaultHatch(bUseDefaultHatch),
      m_bUseDefaultWidth(bUseDefaultWidth), m_nLineWidth(nLineWidth),
      m_nLabelPosition(nLabelPosition)
{
    m_LabelFont.UseStyle(eLabelStyle);
    SetFontColor(m_LabelFont, crColor);
}

CRSGraphCurveData::~CRSGraphCurveData()
{
    // Unlinked one by one: a long chain would otherwise end in as many nested destructors.
    std::unique_ptr<CRSGraphCurveData> pNext = std::move(m_pLinked);
    while (pNext)
        pNext = std::move(pNext->m_pLinked);
}

int CRSGraphCurveData::SetColumn(int iSlot, CDataSetColumn* pColumn, std::uint32_t nAxisId)
{
    if (iSlot < 0 || iSlot >= eSlotCount)
        return 0;
    SSlot& slot = m_aSlots[iSlot];
    if (!pColumn)
    {
        slot.m_bInUse = false;
        slot.m_pColumn = nullptr;
        return 1;
    }
    slot.m_bInUse = true;
    slot.m_nColumnId = pColumn->GetId();
    slot.m_sHeading = pColumn->GetHeading();
    slot.m_nAxisId = nAxisId;
    slot.m_pColumn = pColumn;
    return 1;
}

void CRSGraphCurveData::LinkCurve(std::unique_ptr<CRSGraphCurveData> pCurve)
{
    if (!pCurve || pCurve.get() == this)
        return;
    pCurve->SetShown(m_bShown);
    // A chain handed in keeps its own tail after its first curve.
    CRSGraphCurveData* pLast = pCurve.get();
    while (pLast->m_pLinked)
        pLast = pLast->m_pLinked.get();
    pLast->m_pLinked = std::move(m_pLinked);
    m_pLinked = std::move(pCurve);
}

CRSGraphOverlayData* CRSGraphCurveData::SetOverlayLine(double dSlope, double dIntercept)
{
    auto pOverlay = std::make_unique<CRSGraphOverlayData>();
    pOverlay->GetCurve() = CNumPolyCurve(CNumPolynomial(dIntercept, dSlope));
    pOverlay->m_nXAxisId = m_aSlots[0].m_nAxisId;
    pOverlay->m_nYAxisId = m_aSlots[1].m_nAxisId;
    m_pOverlay = std::move(pOverlay);
    return m_pOverlay.get();
}

namespace
{
// The propagation rule of every style setter, without recursion down long chains: the
// curves that shared the old value one after another take the new one, locked ones keep
// theirs.
template <typename T>
void PropagateStyle(CRSGraphCurveData* pFirst, T CRSGraphCurveData::*pField, T value)
{
    for (CRSGraphCurveData* p = pFirst; p;)
    {
        CRSGraphCurveData* pNext = p->GetLinkedCurve();
        bool const bPass = pNext && pNext->*pField == p->*pField;
        if (!p->m_bStyleLocked)
            p->*pField = value;
        p = bPass ? pNext : nullptr;
    }
}
} // namespace

void CRSGraphCurveData::SetGraphType(std::uint8_t nType)
{
    PropagateStyle(this, &CRSGraphCurveData::m_nGraphType, nType);
}

void CRSGraphCurveData::SetMarker(std::uint8_t nMarker)
{
    if (nMarker <= eMarkerAuto)
        PropagateStyle(this, &CRSGraphCurveData::m_nMarker, nMarker);
}

void CRSGraphCurveData::SetSmoothed(bool bSmoothed)
{
    PropagateStyle(this, &CRSGraphCurveData::m_bSmoothed, bSmoothed);
}

void CRSGraphCurveData::SetLineColor(std::uint32_t cr)
{
    PropagateStyle(this, &CRSGraphCurveData::m_crLine, cr);
}

void CRSGraphCurveData::SetLineStyle(std::uint32_t nStyle)
{
    PropagateStyle(this, &CRSGraphCurveData::m_nLineStyle, nStyle);
}

void CRSGraphCurveData::SetMarkerColor(std::uint32_t cr)
{
    PropagateStyle(this, &CRSGraphCurveData::m_crMarker, cr);
}

void CRSGraphCurveData::SetHatch(std::int32_t nHatch)
{
    PropagateStyle(this, &CRSGraphCurveData::m_nHatch, nHatch);
}

void CRSGraphCurveData::SetUseDefaultHatch(bool bUse)
{
    PropagateStyle(this, &CRSGraphCurveData::m_bUseDefaultHatch, bUse);
}

void CRSGraphCurveData::SetUseDefaultWidth(bool bUse)
{
    PropagateStyle(this, &CRSGraphCurveData::m_bUseDefaultWidth, bUse);
}

void CRSGraphCurveData::SetLineWidth(std::uint16_t nWidth)
{
    PropagateStyle(this, &CRSGraphCurveData::m_nLineWidth, nWidth);
}

void CRSGraphCurveData::SetShown(bool bShown)
{
    for (CRSGraphCurveData* p = this; p; p = p->m_pLinked.get())
    {
        p->m_bShown = bShown;
        if (p->m_pOverlay)
            p->m_pOverlay->m_bShown = bShown;
    }
}

std::size_t CRSGraphCurveData::GetPointCount() const
{
    CDataSetColumn const* pX = m_aSlots[0].m_pColumn;
    CDataSetColumn const* pY = m_aSlots[1].m_pColumn;
    if (!pX || !pY)
        return 0;
    return std::min(pX->GetCount(), pY->GetCount());
}

bool CRSGraphCurveData::IsEmpty(bool bIncludeLinked) const
{
    for (CRSGraphCurveData const* p = this; p; p = bIncludeLinked ? p->m_pLinked.get() : nullptr)
    {
        CDataSetColumn const* pX = p->m_aSlots[0].m_pColumn;
        if (!pX || pX->GetCount() != 0)
            return false;
    }
    return true;
}

void CRSGraphCurveData::ResolveColumns(CDataSetColumnMap* pColumns)
{
    for (CRSGraphCurveData* p = this; p; p = p->m_pLinked.get())
        for (SSlot& slot : p->m_aSlots)
        {
            slot.m_pColumn = nullptr;
            if (!slot.m_bInUse || !pColumns)
                continue;
            for (CDataSetColumnMap::SEntry& e : pColumns->Entries())
                if (e.m_nKey == slot.m_nColumnId && e.m_pColumn &&
                    (slot.m_sHeading.IsEmpty() || e.m_pColumn->GetHeading() == slot.m_sHeading))
                {
                    slot.m_pColumn = e.m_pColumn.get();
                    break;
                }
        }
}

void CRSGraphCurveData::WriteHead(std::ostream& os) const
{
    NReportStream::WriteU8(os, eVersion);
    NReportStream::WriteText(os, m_sName);
    for (SSlot const& slot : m_aSlots)
        NReportStream::WriteText(os, slot.m_sHeading);
    NReportStream::WriteU8(os, m_nGraphType);
    NReportStream::WriteU8(os, m_nMarker);
    WriteFlag(os, m_bSmoothed);
    WriteFlag(os, m_bShown);
    NReportStream::WriteU32(os, m_crLine);
    NReportStream::WriteU32(os, m_nLineStyle);
    NReportStream::WriteU32(os, m_crMarker);
    NReportStream::WriteI32(os, m_nHatch);
    WriteFlag(os, m_bUseDefaultHatch);
    WriteFlag(os, m_bUseDefaultWidth);
    NReportStream::WriteU16(os, m_nLineWidth);
    NReportStream::WriteU8(os, m_nLabelPosition);
    SRptFont::WriteRptFont(os, m_LabelFont);
    for (SSlot const& slot : m_aSlots)
        WriteFlag(os, slot.m_bInUse);
    for (SSlot const& slot : m_aSlots)
        NReportStream::WriteU32(os, static_cast<std::uint32_t>(slot.m_nColumnId));
    for (SSlot const& slot : m_aSlots)
        NReportStream::WriteU32(os, slot.m_nAxisId);
    NReportStream::WriteU8(os, m_pLinked ? 1 : 0);
}

void CRSGraphCurveData::WriteTail(std::ostream& os) const
{
    NReportStream::WriteU16(os, m_pOverlay ? 1 : 0);
    if (m_pOverlay)
        m_pOverlay->Write(os);
    WriteFlag(os, m_bLegendSameLine);
}

void CRSGraphCurveData::Write(std::ostream& os) const
{
    // A linked curve's record sits inside this one's, before this one's overlay.
    std::vector<CRSGraphCurveData const*> chain;
    for (CRSGraphCurveData const* p = this; p; p = p->m_pLinked.get())
    {
        p->WriteHead(os);
        chain.push_back(p);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->WriteTail(os);
}

bool CRSGraphCurveData::ReadHead(std::istream& is, std::uint8_t& nVersion, bool& bLinked)
{
    bLinked = false;
    if (!NReportStream::ReadU8(is, nVersion))
        return false;
    if (nVersion < 1 || nVersion > eVersion)
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    int const nSlots = nVersion >= 6 ? eSlotCount : eSlotCount - 1;
    if (nVersion < 6)
        m_aSlots[4] = SSlot();
    if (nVersion < 4)
    {
        m_bUseDefaultHatch = true;
        m_bUseDefaultWidth = true;
        m_nLineWidth = 1;
    }
    if (nVersion < 5)
        m_bLegendSameLine = false;
    m_pLinked.reset();
    if (!NReportStream::ReadText(is, m_sName))
        return false;
    for (int i = 0; i < nSlots; ++i)
        if (!NReportStream::ReadText(is, m_aSlots[i].m_sHeading))
            return false;
    std::uint32_t aIds[eSlotCount] = {};
    if (!NReportStream::ReadU8(is, m_nGraphType) || !NReportStream::ReadU8(is, m_nMarker) ||
        !ReadFlag(is, m_bSmoothed) || !ReadFlag(is, m_bShown) ||
        !NReportStream::ReadU32(is, m_crLine) || !NReportStream::ReadU32(is, m_nLineStyle) ||
        !NReportStream::ReadU32(is, m_crMarker) || !NReportStream::ReadI32(is, m_nHatch))
        return false;
    if (nVersion >= 4 && (!ReadFlag(is, m_bUseDefaultHatch) || !ReadFlag(is, m_bUseDefaultWidth) ||
                          !NReportStream::ReadU16(is, m_nLineWidth)))
        return false;
    if (!NReportStream::ReadU8(is, m_nLabelPosition) || !SRptFont::ReadRptFont(is, m_LabelFont))
        return false;
    for (int i = 0; i < nSlots; ++i)
        if (!ReadFlag(is, m_aSlots[i].m_bInUse))
            return false;
    for (int i = 0; i < nSlots; ++i)
        if (!NReportStream::ReadU32(is, aIds[i]))
            return false;
    for (int i = 0; i < nSlots; ++i)
    {
        m_aSlots[i].m_nColumnId = static_cast<int>(aIds[i]);
        m_aSlots[i].m_pColumn = nullptr;
        if (!NReportStream::ReadU32(is, m_aSlots[i].m_nAxisId))
            return false;
    }
    std::uint8_t nLinked = 0;
    if (nVersion >= 2 && !NReportStream::ReadU8(is, nLinked))
        return false;
    bLinked = nLinked != 0;
    return true;
}

bool CRSGraphCurveData::ReadTail(std::istream& is, std::uint8_t nVersion)
{
    if (nVersion >= 3)
    {
        std::uint16_t nOverlay = 0;
        if (!NReportStream::ReadU16(is, nOverlay))
            return false;
        if (nOverlay != 0)
        {
            auto pOverlay = std::make_unique<CRSGraphOverlayData>();
            if (!pOverlay->Read(is))
                return false;
            m_pOverlay = std::move(pOverlay);
        }
    }
    return nVersion < 5 || ReadFlag(is, m_bLegendSameLine);
}

bool CRSGraphCurveData::Read(std::istream& is)
{
    struct SLevel
    {
        CRSGraphCurveData* m_pCurve;
        std::uint8_t m_nVersion;
    };
    std::vector<SLevel> chain;
    bool bLinked = false;
    std::uint8_t nVersion = 0;
    if (!ReadHead(is, nVersion, bLinked))
        return false;
    chain.push_back({this, nVersion});
    while (bLinked && is.good())
    {
        if (chain.size() >= eMaxChain)
        {
            is.setstate(std::ios::failbit);
            return false;
        }
        CRSGraphCurveData* pLast = chain.back().m_pCurve;
        pLast->m_pLinked = std::make_unique<CRSGraphCurveData>();
        CRSGraphCurveData* pNext = pLast->m_pLinked.get();
        if (!pNext->ReadHead(is, nVersion, bLinked))
            return false;
        chain.push_back({pNext, nVersion});
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!it->m_pCurve->ReadTail(is, it->m_nVersion))
            return false;
    return !is.fail();
}

namespace
{
// A value of a bound column: numbers as a stream writes them, texts as they are.
std::string XmlValue(CDataSetColumn const& column, std::size_t ui)
{
    if (column.GetKind() == CDataSetColumn::eNumbers)
        return StreamNumber(column.m_vNumbers[ui]);
    return ToXmlText(column.m_vStrings[ui]);
}

void PutValue(CXlsSheetWriter& sheet, int iRow, int iCol, CDataSetColumn const& column,
              std::size_t ui)
{
    if (column.GetKind() == CDataSetColumn::eNumbers)
    {
        if (ui < column.m_vNumbers.size() && !std::isnan(column.m_vNumbers[ui]))
            sheet.PutNumber(iRow, iCol, column.m_vNumbers[ui]);
    }
    else if (ui < column.m_vStrings.size())
        sheet.PutText(iRow, iCol, column.m_vStrings[ui]);
}
} // namespace

void CRSGraphCurveData::WriteXml(CXmlStream& xml, CStr const& sXTitle, CStr const& sYTitle) const
{
    for (CRSGraphCurveData const* p = this; p; p = p->m_pLinked.get())
    {
        CDataSetColumn const* pX = p->m_aSlots[0].m_pColumn;
        CDataSetColumn const* pY = p->m_aSlots[1].m_pColumn;
        if (!pX || !pY)
            return;
        xml.Open("curve");
        xml.Element("title", p->m_sName);
        std::size_t const uiPoints = p->GetPointCount();
        for (auto const& [pColumn, pTitle] : {std::pair{pX, &sXTitle}, std::pair{pY, &sYTitle}})
        {
            xml.Open("curvedata");
            xml.Attribute("axistitle", *pTitle);
            for (std::size_t ui = 0; ui < uiPoints; ++ui)
                xml.Element("number", std::string_view(XmlValue(*pColumn, ui)));
            xml.Close();
        }
        xml.Close();
    }
}

void CRSGraphCurveData::ExportToSheet(CXlsSheetWriter& sheet, CStr const& sXTitle,
                                      CStr const& sYTitle, int iRow, int iCol, int& iRows,
                                      int& iCols) const
{
    bool bAny = false;
    int c = iCol;
    for (CRSGraphCurveData const* p = this; p; p = p->m_pLinked.get(), c += 2)
    {
        CDataSetColumn const* pX = p->m_aSlots[0].m_pColumn;
        CDataSetColumn const* pY = p->m_aSlots[1].m_pColumn;
        if (!pX || !pY)
            break;
        if (!bAny)
            iRows = iCols = 0;
        bAny = true;
        sheet.PutText(iRow, c, p->m_sName);
        sheet.PutText(iRow + 1, c, sXTitle);
        sheet.PutText(iRow + 1, c + 1, sYTitle);
        std::size_t const uiPoints = std::min<std::size_t>(p->GetPointCount(), eMaxSheetRows);
        for (std::size_t ui = 0; ui < uiPoints; ++ui)
        {
            int const r = iRow + 2 + static_cast<int>(ui);
            PutValue(sheet, r, c, *pX, ui);
            PutValue(sheet, r, c + 1, *pY, ui);
        }
        iRows = std::max(iRows, static_cast<int>(uiPoints) + 2);
        iCols += 2;
    }
}

CRSGraphOverlayData::CRSGraphOverlayData() : m_pCurve(std::make_unique<CNumPolyCurve>())
{
    Reset();
}

CRSGraphOverlayData::~CRSGraphOverlayData() = default;

void CRSGraphOverlayData::Reset()
{
    m_nKind = 0;
    *m_pCurve = CNumPolyCurve();
    m_dPosition = 0.0;
    m_bShown = true;
    m_crColor = 0;
    m_nPenStyle = 0;
    m_nXAxisId = 0;
    m_nYAxisId = 0;
}

void CRSGraphOverlayData::Write(std::ostream& os) const
{
    NReportStream::WriteU8(os, eVersion);
    NReportStream::WriteU16(os, m_nKind);
    m_pCurve->Write(os);
    NReportStream::WriteF64(os, m_dPosition);
    WriteFlag(os, m_bShown);
    NReportStream::WriteU32(os, m_crColor);
    NReportStream::WriteU32(os, m_nPenStyle);
    NReportStream::WriteU32(os, m_nXAxisId);
    NReportStream::WriteU32(os, m_nYAxisId);
}

bool CRSGraphOverlayData::Read(std::istream& is)
{
    std::uint8_t nVersion = 0;
    if (!NReportStream::ReadU8(is, nVersion))
        return false;
    if (nVersion < 1 || nVersion > eVersion)
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    std::uint16_t nKind = 0;
    double dPosition = 0.0;
    if (nVersion >= 2 && !NReportStream::ReadU16(is, nKind))
        return false;
    if (nVersion >= 3)
    {
        m_pCurve->Read(is);
        if (is.fail())
            return false;
    }
    else
    {
        double dSlope = 0.0;
        double dIntercept = 0.0;
        if (!NReportStream::ReadF64(is, dSlope) || !NReportStream::ReadF64(is, dIntercept))
            return false;
        *m_pCurve = CNumPolyCurve(CNumPolynomial(dIntercept, dSlope));
    }
    if (nVersion >= 2 && !NReportStream::ReadF64(is, dPosition))
        return false;
    m_nKind = nKind;
    m_dPosition = dPosition;
    return ReadFlag(is, m_bShown) && NReportStream::ReadU32(is, m_crColor) &&
           NReportStream::ReadU32(is, m_nPenStyle) && NReportStream::ReadU32(is, m_nXAxisId) &&
           NReportStream::ReadU32(is, m_nYAxisId);
}

void CRSGraphSurfaceData::SetYColumnIds(std::vector<int> ids)
{
    m_nYCount = static_cast<std::uint16_t>(std::min<std::size_t>(ids.size(), 0xFFFF));
    ids.resize(m_nYCount);
    m_YColumnIds = std::move(ids);
    m_YColumns.assign(m_nYCount, nullptr);
}

void CRSGraphSurfaceData::ResolveColumns(CDataSetColumnMap* pColumns)
{
    m_pXColumn = FindColumn(pColumns, m_nXColumnId);
    m_YColumns.assign(m_nYCount, nullptr);
    for (std::size_t i = 0; i < m_nYCount; ++i)
        m_YColumns[i] = FindColumn(pColumns, m_YColumnIds[i]);
    m_pZColumn = m_nZColumnId != 0 ? FindColumn(pColumns, m_nZColumnId) : nullptr;
}

void CRSGraphSurfaceData::Write(std::ostream& os) const
{
    NReportStream::WriteU8(os, eVersion);
    NReportStream::WriteU32(os, m_nXAxisId);
    NReportStream::WriteU32(os, m_nYAxisId);
    NReportStream::WriteU32(os, m_nZAxisId);
    NReportStream::WriteU32(os, static_cast<std::uint32_t>(m_nXColumnId));
    NReportStream::WriteU32(os, static_cast<std::uint32_t>(m_nZColumnId));
    NReportStream::WriteU16(os, m_nYCount);
    for (std::size_t i = 0; i < m_nYCount; ++i)
        NReportStream::WriteU32(os, static_cast<std::uint32_t>(m_YColumnIds[i]));
}

bool CRSGraphSurfaceData::Read(std::istream& is)
{
    std::uint8_t nVersion = 0;
    if (!NReportStream::ReadU8(is, nVersion))
        return false;
    if (nVersion < 1 || nVersion > eVersion)
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    std::uint32_t aIds[5] = {};
    for (int i = 0; i < 4; ++i)
        if (!NReportStream::ReadU32(is, aIds[i]))
            return false;
    if (nVersion >= 2 && !NReportStream::ReadU32(is, aIds[4]))
        return false;
    std::uint16_t nCount = 0;
    if (!NReportStream::ReadU16(is, nCount))
        return false;
    m_nXAxisId = aIds[0];
    m_nYAxisId = aIds[1];
    m_nZAxisId = aIds[2];
    m_nXColumnId = static_cast<int>(aIds[3]);
    m_nZColumnId = static_cast<int>(aIds[4]);
    if (!NReportStream::CanHold(is, nCount, sizeof(std::uint32_t)))
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    if (nCount > m_YColumnIds.size())
        m_YColumnIds.resize(nCount);
    m_nYCount = nCount;
    m_YColumns.assign(nCount, nullptr);
    for (std::size_t i = 0; i < nCount; ++i)
    {
        std::uint32_t nId = 0;
        if (!NReportStream::ReadU32(is, nId))
            return false;
        m_YColumnIds[i] = static_cast<int>(nId);
    }
    return true;
}

void CRSGraphSurfaceData::ExportToSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                                        int& iCols) const
{
    std::size_t const n =
        std::min<std::size_t>(m_pXColumn ? m_pXColumn->GetCount() : 0, eMaxSheetRows);
    for (std::size_t ui = 0; ui < n; ++ui)
    {
        int const r = iRow + static_cast<int>(ui);
        PutValue(sheet, r, iCol, *m_pXColumn, ui);
        for (std::size_t k = 0; k < m_YColumns.size(); ++k)
            if (CDataSetColumn const* pY = m_YColumns[k])
                PutValue(sheet, r, iCol + 1 + static_cast<int>(k), *pY, ui);
    }
    iRows = static_cast<int>(n);
    iCols = m_nYCount + 1;
}

SRSGraphLegendData::SRSGraphLegendData(std::uint8_t nMode) : m_nMode(nMode)
{
    m_Font.UseStyle(eDefaultStyle);
}

void SRSGraphLegendData::Write(std::ostream& os) const
{
    NReportStream::WriteU8(os, eVersion);
    NReportStream::WriteU8(os, m_nMode);
    SRptFont::WriteRptFont(os, m_Font);
}

bool SRSGraphLegendData::Read(std::istream& is)
{
    std::uint8_t nVersion = 0;
    std::uint8_t nMode = 0;
    if (!NReportStream::ReadU8(is, nVersion))
        return false;
    if (nVersion != eVersion)
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    SRptFont font = m_Font;
    if (!NReportStream::ReadU8(is, nMode) || !SRptFont::ReadRptFont(is, font))
        return false;
    m_nMode = nMode;
    m_Font.Assign(font);
    return true;
}
