/*
 * Builds, ranges, stores and exports a graph made of axes, curves, overlays and an optional
 * surface. Curves and overlays name their axes by id, and FindAxis resolves those ids when line
 * values or XML are made. Curves are added with their columns, or read from a stream and then
 * connected by BindToColumns. The binary form has no field names, so ReadBody must follow the
 * order of WriteBinary.
 */
#include "reportgraph.h"

#include "numpolynomial.h"
#include "reportstream.h"

#include "xmlstream.h"

#include <algorithm>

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
    // The list holds owning pointers, so the address returned stays valid when the list grows. The
    // id is not checked for duplicates; FindAxis gives the first axis that has it.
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
    // A null column leaves its slot as the curve was made and does not shift the others: with
    // columns 0 and 2 given, slot 1 stays unset.
    for (int i = 0; i < 3; ++i)
        if (apColumns[i])
            pCurve->SetColumn(i, apColumns[i], anAxes[i]);
    pCurve->SetLineBreaks(std::move(points));
    pCurve->m_sName = sName;
    m_lstCurves.push_back(std::move(pCurve));
    NotifyViews(eHintDisplay);
    std::uint8_t const nMode = m_Legend.m_nMode;
    // The new curve is already counted, so the first one beyond eLegendCurveLimit switches modes
    // 1, 2 and 5 to the left list; other modes are kept.
    if (m_lstCurves.size() > eLegendCurveLimit && (nMode == 1 || nMode == 2 || nMode == 5))
        m_Legend.m_nMode = eLegendLeftList;
    return m_lstCurves.back().get();
}

CRSGraphOverlayData* CReportGraphData::AddLineOverlay(double dSlope, double dIntercept,
                                                      std::uint32_t nXAxis, std::uint32_t nYAxis)
{
    auto pOverlay = std::make_unique<CRSGraphOverlayData>();
    // The polynomial takes the constant term first: slope 2 and intercept 1 give 1 + 2x, which is
    // 7 at x = 3.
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

void CReportGraphData::UpdateRanges()
{
    // Horizontal axes come first because LineValues reads their automatic ends to find how far the
    // lines reach; in the other order it would work with the ends of an earlier run.
    for (SAxisEntry& e : m_lstAxes)
        if (e.m_pAxis->IsHorizontal())
            e.m_pAxis->UpdateRange(m_lstCurves);
    for (SAxisEntry& e : m_lstAxes)
        if (!e.m_pAxis->IsHorizontal())
            e.m_pAxis->UpdateRange(m_lstCurves, LineValues(e.m_nKey));
}

std::vector<double> CReportGraphData::LineValues(std::uint32_t nYAxis) const
{
    std::vector<double> v;
    for (auto const& pOverlay : m_lstOverlays)
    {
        CNumPolyCurve const& curve = pOverlay->GetCurve();
        CRSGraphAxisData const* pX = FindAxis(pOverlay->m_nXAxisId);
        // A curve of higher degree may turn inside the range; only lines are followed.
        if (!pOverlay->m_bShown || pOverlay->m_nKind != 0 || pOverlay->m_nYAxisId != nYAxis ||
            !pX || curve.GetPolynomial().GetDegree() > 1)
            continue;
        // Each end follows its own switch, so a fixed minimum may go with an automatic maximum.
        // For a range of 0 to 10 and bounds at 2 and 20, the loop below takes the values at 0, 10
        // and 2 and leaves out 20; std::min and std::max keep the test right when the ends are
        // reversed.
        double const dLow = pX->m_bAutoMin ? pX->m_dAutoLow : pX->m_dMin;
        double const dHigh = pX->m_bAutoMax ? pX->m_dAutoHigh : pX->m_dMax;
        // Straight between its bounds and beyond them, so its extremes lie at the ends of
        // the range or at a bound inside it.
        for (double dX : {dLow, dHigh, curve.GetLowBound(), curve.GetHighBound()})
            if (dX >= std::min(dLow, dHigh) && dX <= std::max(dLow, dHigh))
                v.push_back(curve.Value(dX));
    }
    return v;
}

void CReportGraphData::UpdateAxes()
{
    UpdateRanges();
    for (SAxisEntry& e : m_lstAxes)
        e.m_pAxis->SaveRange();
}

void CReportGraphData::BindToColumns(CDataSetColumnMap* pColumns)
{
    // Needed after reading, since ReadBody does not resolve columns. The map is kept by pointer
    // and not copied, so it has to live as long as the graph uses it.
    BeginUpdate();
    m_pColumnMap = pColumns;
    for (auto& pCurve : m_lstCurves)
        pCurve->ResolveColumns(pColumns);
    if (m_pSurface)
        m_pSurface->ResolveColumns(pColumns);
    EndUpdate();
}

void CReportGraphData::NotifyView(CLinkView<CReportDataItemBase>* pView, std::uint32_t /*ulHint*/)
{
    // The hint passed in is dropped; the view gets eHintGraphChanged whatever the caller asked
    // for.
    CLinkBase<CReportDataItemBase>::NotifyView(pView, eHintGraphChanged);
}

void CReportGraphData::WriteBinary(std::ostream& os) const
{
    WriteBase(os);
    NReportStream::WriteStamp(os, eClassCode, eVersion);
    NReportStream::WriteU8(os, m_byOption);
    NReportStream::WriteU32(os, m_crFrame);
    NReportStream::WriteU32(os, static_cast<std::uint32_t>(m_lstAxes.size()));
    for (SAxisEntry const& e : m_lstAxes)
        e.m_pAxis->Write(os);
    NReportStream::WriteU32(os, static_cast<std::uint32_t>(m_lstCurves.size()));
    for (auto const& pCurve : m_lstCurves)
        pCurve->Write(os);
    NReportStream::WriteU32(os, static_cast<std::uint32_t>(m_lstOverlays.size()));
    for (auto const& pOverlay : m_lstOverlays)
        pOverlay->Write(os);
    NReportStream::WriteU8(os, m_pSurface ? 1 : 0);
    if (m_pSurface)
        m_pSurface->Write(os);
    GetTitleItem()->WriteBinary(os);
    GetSubtitleItem()->WriteBinary(os);
    m_Legend.Write(os);
}

bool CReportGraphData::ReadBinary(std::istream& is)
{
    return ReadBase(is) && NReportStream::ReadStamp(is, m_uwReadVersion) &&
           ReadBody(is, m_uwReadVersion);
}

namespace
{
// Records one after another while the stream is good; every record takes bytes, so a
// count larger than the file ends with the file.
template <typename TRecord, typename FAdd> bool ReadRecords(std::istream& is, FAdd add)
{
    std::uint32_t ulCount = 0;
    if (!NReportStream::ReadU32(is, ulCount))
        return false;
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    {
        auto pRecord = std::make_unique<TRecord>();
        if (!is.good() || !pRecord->Read(is))
            return false;
        // Reached only by a record that was read in full, so a failure leaves the ones before it
        // in the list but not the broken one.
        add(std::move(pRecord));
    }
    return true;
}
} // namespace

bool CReportGraphData::ReadBody(std::istream& is, std::uint16_t uwVersion)
{
    if (!NReportStream::ReadU8(is, m_byOption) || !NReportStream::ReadU32(is, m_crFrame))
        return false;
    m_lstAxes.clear();
    m_lstCurves.clear();
    m_lstOverlays.clear();
    m_pSurface.reset();
    // The && joins read the lists in file order, and a failure in one stops the rest.
    bool const bRecords =
        ReadRecords<CRSGraphAxisData>(is,
                                      [this](std::unique_ptr<CRSGraphAxisData> p)
                                      {
                                          // WriteBinary stores no separate list key, so it is
                                          // restored from the axis record's own id.
                                          std::uint32_t const nId = p->m_nId;
                                          m_lstAxes.push_back(SAxisEntry{nId, std::move(p)});
                                      }) &&
        ReadRecords<CRSGraphCurveData>(is, [this](std::unique_ptr<CRSGraphCurveData> p)
                                       { m_lstCurves.push_back(std::move(p)); }) &&
        ReadRecords<CRSGraphOverlayData>(is, [this](std::unique_ptr<CRSGraphOverlayData> p)
                                         { m_lstOverlays.push_back(std::move(p)); });
    if (!bRecords)
        return false;
    std::uint8_t bySurface = 0;
    if (!NReportStream::ReadU8(is, bySurface))
        return false;
    if (bySurface != 0)
    {
        auto pSurface = std::make_unique<CRSGraphSurfaceData>();
        if (!pSurface->Read(is))
            return false;
        m_pSurface = std::move(pSurface);
    }
    if (!GetTitleItem()->ReadBinary(is))
        return false;
    // In versions before eFirstSubtitleVersion the legend follows the title directly; without this
    // test its bytes would be read as a subtitle. The subtitle then keeps what it had.
    if (uwVersion >= eFirstSubtitleVersion && !GetSubtitleItem()->ReadBinary(is))
        return false;
    return m_Legend.Read(is);
}

void CReportGraphData::WriteXml(CXmlStream& xml) const
{
    xml.Open("graph");
    xml.Element("title", GetTitleItem()->GetText());
    xml.Element("subtitle", GetSubtitleItem()->GetText());
    for (auto const& pCurve : m_lstCurves)
    {
        // Slots 0 and 1 name the x and y axes. An id without an axis gives an empty title, and the
        // curve is still written.
        CRSGraphAxisData const* pX = FindAxis(pCurve->GetSlot(0).m_nAxisId);
        CRSGraphAxisData const* pY = FindAxis(pCurve->GetSlot(1).m_nAxisId);
        pCurve->WriteXml(xml, pX ? pX->m_sTitle : CStr(), pY ? pY->m_sTitle : CStr());
    }
    xml.Close();
}
