#include "graphrecords.h"

#include "numpolynomial.h"
#include "reportstream.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>

namespace
{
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

void CRSGraphAxisData::UpdateRange(std::vector<std::unique_ptr<CRSGraphCurveData>> const& curves)
{
    double dLow = std::numeric_limits<double>::infinity();
    double dHigh = -dLow;
    int const iFirst = IsHorizontal() ? 0 : 1;
    for (auto const& pFirst : curves)
        for (CRSGraphCurveData const* p = pFirst.get(); p; p = p->GetLinkedCurve())
            // x data widens horizontal axes, y data and the third column the others
            for (int iSlot = iFirst; iSlot < 3; iSlot += IsHorizontal() ? 3 : 1)
            {
                CRSGraphCurveData::SSlot const& slot = p->GetSlot(iSlot);
                if (!slot.m_bInUse || slot.m_nAxisId != m_nId || !slot.m_pColumn)
                    continue;
                for (double d : slot.m_pColumn->m_vNumbers)
                    if (std::isfinite(d) && (m_bLinear || d > 0))
                    {
                        dLow = std::min(dLow, d);
                        dHigh = std::max(dHigh, d);
                    }
            }
    if (dLow > dHigh)
        return;
    m_dAutoLow = m_bAutoMin ? dLow : m_dMin;
    m_dAutoHigh = m_bAutoMax ? dHigh : m_dMax;
}

void CRSGraphCurveData::SetAxisQuantity(int iSlot, CDataSetColumn* pColumn, std::uint32_t nAxisId)
{
    if (iSlot < 0 || iSlot >= eSlotCount)
        return;
    SSlot& slot = m_aSlots[iSlot];
    slot.m_bInUse = pColumn != nullptr;
    slot.m_nColumnId = pColumn ? pColumn->GetId() : -1;
    slot.m_sHeading = pColumn ? pColumn->GetHeading() : CStr();
    slot.m_nAxisId = nAxisId;
    slot.m_pColumn = pColumn;
}

void CRSGraphCurveData::LinkCurve(std::unique_ptr<CRSGraphCurveData> pCurve)
{
    if (!pCurve || pCurve.get() == this)
        return;
    CRSGraphCurveData* pLast = this;
    while (pLast->m_pLinked)
        pLast = pLast->m_pLinked.get();
    pLast->m_pLinked = std::move(pCurve);
}

void CRSGraphCurveData::SetMarker(std::uint8_t nMarker)
{
    if (nMarker <= eMarkerAuto)
        m_nMarker = nMarker;
}

void CRSGraphCurveData::Show()
{
    for (CRSGraphCurveData* p = this; p; p = p->m_pLinked.get())
        p->m_bShown = true;
}

std::size_t CRSGraphCurveData::GetPointCount() const
{
    CDataSetColumn const* pX = m_aSlots[0].m_pColumn;
    CDataSetColumn const* pY = m_aSlots[1].m_pColumn;
    if (!pX || !pY)
        return 0;
    return std::min(pX->GetCount(), pY->GetCount());
}

void CRSGraphCurveData::BindColumns(CDataSetColumnMap* pColumns)
{
    for (CRSGraphCurveData* p = this; p; p = p->m_pLinked.get())
        for (SSlot& slot : p->m_aSlots)
            slot.m_pColumn = slot.m_bInUse ? FindColumn(pColumns, slot.m_nColumnId) : nullptr;
}

void CRSGraphCurveData::WriteXml(pugi::xml_node& node, CStr const& sXTitle,
                                 CStr const& sYTitle) const
{
    for (CRSGraphCurveData const* p = this; p; p = p->m_pLinked.get())
    {
        pugi::xml_node curve = node.append_child("curve");
        curve.append_child("title").text().set(ToXmlText(p->m_sName).c_str());
        std::size_t const uiPoints = p->GetPointCount();
        for (int iSlot = 0; iSlot < 2; ++iSlot)
        {
            pugi::xml_node data = curve.append_child("curvedata");
            data.append_attribute("axistitle")
                .set_value(ToXmlText(iSlot == 0 ? sXTitle : sYTitle).c_str());
            CDataSetColumn const* pColumn = p->m_aSlots[iSlot].m_pColumn;
            for (std::size_t ui = 0; ui < uiPoints; ++ui)
            {
                pugi::xml_node number = data.append_child("number");
                if (pColumn->GetKind() == CDataSetColumn::eNumbers)
                    number.text().set(StreamNumber(pColumn->m_vNumbers[ui]).c_str());
                else
                    number.text().set(ToXmlText(pColumn->m_vStrings[ui]).c_str());
            }
        }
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

void CRSGraphSurfaceData::BindColumns(CDataSetColumnMap* pColumns)
{
    m_pXColumn = FindColumn(pColumns, m_nXColumnId);
    m_YColumns.clear();
    for (int nId : m_YColumnIds)
        m_YColumns.push_back(FindColumn(pColumns, nId));
    m_pZColumn = m_nZColumnId != 0 ? FindColumn(pColumns, m_nZColumnId) : nullptr;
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
