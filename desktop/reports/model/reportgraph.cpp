#include "reportgraph.h"

#include "numpolynomial.h"
#include "reportstream.h"

#include <pugixml.hpp>

namespace
{
std::unique_ptr<CReportTextData> MakeTitle(std::uint16_t nStyle)
{
    auto pTitle = std::make_unique<CReportTextData>();
    pTitle->SetAutoHeight(true);
    pTitle->AlignCenter();
    pTitle->SetUniformFormat(true);
    SRptFont font = pTitle->GetFont();
    font.UseStyle(nStyle);
    pTitle->SetFont(font);
    return pTitle;
}

// A count the reader cannot follow: the record forms are not known yet.
bool ReadNoRecords(std::istream& is)
{
    std::uint32_t ulCount = 0;
    if (!NReportStream::ReadU32(is, ulCount))
        return false;
    if (ulCount != 0)
        is.setstate(std::ios::failbit);
    return ulCount == 0;
}
} // namespace

CReportGraphData::CReportGraphData()
    : CReportDataItemBase(eGraph), CReportVersionCtrl(eClassCode, eVersion), m_Legend(0)
{
    Reset();
}

CReportGraphData::~CReportGraphData() = default;

void CReportGraphData::Reset()
{
    m_byOption = 0;
    m_lstTitles[0] = MakeTitle(5);
    m_lstTitles[1] = MakeTitle(1);
    m_crFrame = 0;
    m_pSurface.reset();
}

CRSGraphAxisData* CReportGraphData::AddAxis(std::uint8_t nKind, std::uint32_t nId,
                                            CStr const& sName)
{
    auto pAxis = std::make_unique<CRSGraphAxisData>(nKind, nId);
    pAxis->m_sTitle = sName;
    m_lstAxes.push_back(SAxisEntry{nId, std::move(pAxis)});
    return m_lstAxes.back().m_pAxis.get();
}

CRSGraphAxisData* CReportGraphData::FindAxis(std::uint32_t nId) const
{
    for (SAxisEntry const& e : m_lstAxes)
        if (e.m_nKey == nId)
            return e.m_pAxis.get();
    return nullptr;
}

CRSGraphCurveData* CReportGraphData::AddCurve(CStr const& sName, CDataSetColumn* pColumn0,
                                              std::uint32_t nAxis0, CDataSetColumn* pColumn1,
                                              std::uint32_t nAxis1, CDataSetColumn* pColumn2,
                                              std::uint32_t nAxis2,
                                              std::vector<std::uint32_t> points)
{
    auto pCurve = std::make_unique<CRSGraphCurveData>();
    CDataSetColumn* const apColumns[] = {pColumn0, pColumn1, pColumn2};
    std::uint32_t const anAxes[] = {nAxis0, nAxis1, nAxis2};
    for (int i = 0; i < 3; ++i)
        if (apColumns[i])
            pCurve->SetAxisQuantity(i, apColumns[i], anAxes[i]);
    pCurve->SetPoints(std::move(points));
    pCurve->m_sName = sName;
    m_lstCurves.push_back(std::move(pCurve));
    NotifyViews(eHintDisplay);
    std::uint8_t const nMode = m_Legend.m_nMode;
    if (m_lstCurves.size() > eLegendCurveLimit && (nMode == 1 || nMode == 2 || nMode == 5))
        m_Legend.m_nMode = eLegendLeftList;
    return m_lstCurves.back().get();
}

CRSGraphOverlayData* CReportGraphData::AddLineOverlay(double dSlope, double dIntercept,
                                                      std::uint32_t nXAxis, std::uint32_t nYAxis)
{
    auto pOverlay = std::make_unique<CRSGraphOverlayData>();
    pOverlay->GetCurve() = CNumPolyCurve(CNumPolynomial(dIntercept, dSlope));
    pOverlay->m_nXAxisId = nXAxis;
    pOverlay->m_nYAxisId = nYAxis;
    m_lstOverlays.push_back(std::move(pOverlay));
    return m_lstOverlays.back().get();
}

void CReportGraphData::SetSurface(std::unique_ptr<CRSGraphSurfaceData> pSurface)
{
    m_pSurface = std::move(pSurface);
}

void CReportGraphData::UpdateAxes()
{
    for (SAxisEntry& e : m_lstAxes)
        e.m_pAxis->UpdateRange(m_lstCurves);
}

void CReportGraphData::BindToColumns(CDataSetColumnMap* pColumns)
{
    BeginUpdate();
    m_pColumnMap = pColumns;
    for (auto& pCurve : m_lstCurves)
        pCurve->BindColumns(pColumns);
    if (m_pSurface)
        m_pSurface->BindColumns(pColumns);
    EndUpdate();
}

void CReportGraphData::NotifyView(CLinkView<CReportDataItemBase>* pView, std::uint32_t /*ulHint*/)
{
    CLinkBase<CReportDataItemBase>::NotifyView(pView, eHintGraphChanged);
}

bool CReportGraphData::HasUnstorableRecords() const
{
    return !m_lstAxes.empty() || !m_lstCurves.empty() || !m_lstOverlays.empty() || m_pSurface;
}

void CReportGraphData::WriteBinary(std::ostream& os) const
{
    if (HasUnstorableRecords())
    {
        os.setstate(std::ios::failbit);
        return;
    }
    WriteBase(os);
    NReportStream::WriteStamp(os, eClassCode, eVersion);
    NReportStream::WriteU8(os, m_byOption);
    NReportStream::WriteU32(os, m_crFrame);
    NReportStream::WriteU32(os, 0); // axes
    NReportStream::WriteU32(os, 0); // curves
    NReportStream::WriteU32(os, 0); // overlays
    NReportStream::WriteU8(os, 0);  // no surface
    GetTitleItem()->WriteBinary(os);
    GetSubtitleItem()->WriteBinary(os);
    m_Legend.Write(os);
}

bool CReportGraphData::ReadBinary(std::istream& is)
{
    return ReadBase(is) && NReportStream::ReadStamp(is, m_uwReadVersion) &&
           ReadBody(is, m_uwReadVersion);
}

bool CReportGraphData::ReadBody(std::istream& is, std::uint16_t uwVersion)
{
    if (!NReportStream::ReadU8(is, m_byOption) || !NReportStream::ReadU32(is, m_crFrame))
        return false;
    m_lstAxes.clear();
    m_lstCurves.clear();
    m_lstOverlays.clear();
    m_pSurface.reset();
    if (!ReadNoRecords(is) || !ReadNoRecords(is) || !ReadNoRecords(is))
        return false;
    std::uint8_t bySurface = 0;
    if (!NReportStream::ReadU8(is, bySurface))
        return false;
    if (bySurface == 1)
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    if (!GetTitleItem()->ReadBinary(is))
        return false;
    if (uwVersion >= eFirstSubtitleVersion && !GetSubtitleItem()->ReadBinary(is))
        return false;
    return m_Legend.Read(is);
}

void CReportGraphData::WriteXml(pugi::xml_node& parent) const
{
    pugi::xml_node node = parent.append_child("graph");
    node.append_child("title").text().set(ToXmlText(GetTitleItem()->GetText()).c_str());
    node.append_child("subtitle").text().set(ToXmlText(GetSubtitleItem()->GetText()).c_str());
    for (auto const& pCurve : m_lstCurves)
    {
        CRSGraphAxisData const* pX = FindAxis(pCurve->GetSlot(0).m_nAxisId);
        CRSGraphAxisData const* pY = FindAxis(pCurve->GetSlot(1).m_nAxisId);
        pCurve->WriteXml(node, pX ? pX->m_sTitle : CStr(), pY ? pY->m_sTitle : CStr());
    }
}
