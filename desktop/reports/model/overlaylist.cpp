/*
 * Stores up to 25 overlay paths with their labels, lets the user replace them through an installed
 * hook, and supplies default colours, marker numbers and curves. Storage runs through GetSize,
 * ReadBody and WriteBody, which treat path i and label i as a pair. SelectFiles copies the current
 * paths into a selection, hands it to the hook and takes the paths back only on confirmation. The
 * hook sits in one static slot shared by the setter, the getter and the registration. The curve
 * helpers work on the graph and model passed in and keep no state.
 */
#include "overlaylist.h"

#include "datasetcolumn.h"
#include "graphrecords.h"
#include "hookregistry.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "typeregistration.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace
{
TOverlaySelectHook& SelectHook()
{
    // A function-local static exists as soon as it is first asked for, so the slot can be used
    // during static initialisation, as the registration below does.
    static TOverlaySelectHook s_pfn = nullptr;
    return s_pfn;
}

NHooks::CRegistration const s_hookOverlaySelect("SetOverlaySelectHook", &SelectHook());

struct SRgb
{
    std::uint8_t m_ubRed;
    std::uint8_t m_ubGreen;
    std::uint8_t m_ubBlue;
};

// Entries 8 and 10, 3 and 12, 4 and 13 repeat; blue is 225 at 2: the curves of old reports
// keep their look.
SRgb const s_aCurveColors[16] = {{224, 0, 0},   {0, 128, 0},   {0, 0, 225},   {0, 128, 128},
                                 {128, 0, 128}, {128, 128, 0}, {0, 0, 0},     {128, 128, 128},
                                 {0, 255, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 0},
                                 {0, 128, 128}, {128, 0, 128}, {0, 255, 0},   {0, 0, 128}};

std::uint32_t Rgb(int r, int g, int b)
{
    // Red goes in the low byte: (0, 0, 225) gives 0x00E10000. Nothing is masked, so each argument
    // must already lie in 0 to 255.
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

bool RegisterOverlayDescription()
{
    using NMeta::NameOf;
    return NMeta::TClassRegistration<OverlayList>(NameOf(OverlayList::eTextType))
        .Elements(&OverlayList::m_asFile, &NMeta::DescribeTextMember,
                  NameOf(OverlayList::eTextFiles))
        .Elements(&OverlayList::m_asLabel, &NMeta::DescribeTextMember,
                  NameOf(OverlayList::eTextLabels))
        .Register();
}
bool const s_fOverlayDescribed = RegisterOverlayDescription();
} // namespace

OverlayList::OverlayList() : m_sTitle(static_cast<unsigned int>(eTextTitle)) {}

OverlayList::~OverlayList() = default;

void OverlayList::Clear()
{
    for (int i = 0; i < eEntryCount; ++i)
    {
        m_asFile[i].Clear();
        m_asLabel[i].Clear();
    }
}

std::uint32_t OverlayList::GetSize()
{
    // The one byte is the record version that precedes the body.
    std::uint32_t ulSize = 1;
    for (int i = 0; i < eEntryCount; ++i)
        ulSize +=
            static_cast<std::uint32_t>(m_asFile[i].GetStoredSize() + m_asLabel[i].GetStoredSize());
    return ulSize;
}

std::int16_t OverlayList::ReadBody(std::istream& is)
{
    std::uint8_t const ubVersion = GetStoredVersion();
    int const nEntries = ubVersion == 1 ? 3 : ubVersion < 5 ? 8 : eEntryCount;
    for (int i = 0; i < nEntries && is.good(); ++i)
    {
        if (ubVersion <= 3)
            m_asFile[i].ReadAscii(is, eAnsiField);
        else
            m_asFile[i].Read(is);
        if (ubVersion <= 2)
            m_asLabel[i].Clear();
        else if (ubVersion == 3)
            m_asLabel[i].ReadAscii(is, eAnsiField);
        else
            m_asLabel[i].Read(is);
    }
    // A stream that fails midway gives 0, but the entries read up to then have already replaced
    // the old ones.
    return is.good() ? 1 : 0;
}

std::int16_t OverlayList::WriteBody(std::ostream& os)
{
    // Empty entries are written too: the body holds no count, and the reader derives 25 from the
    // version alone.
    for (int i = 0; i < eEntryCount && os.good(); ++i)
    {
        m_asFile[i].Write(os);
        m_asLabel[i].Write(os);
    }
    return os.good() ? 1 : 0;
}

std::uint16_t OverlayList::GetCount() const
{
    std::uint16_t uw = 0;
    // With paths at 0, 1 and 3 the count is 2. IsEmpty looks at all entries instead, so a lone
    // path at 1 gives count 0 yet is not empty.
    while (uw < eEntryCount && !m_asFile[uw].IsEmpty())
        ++uw;
    return uw;
}

bool OverlayList::IsEmpty() const
{
    return std::all_of(m_asFile.begin(), m_asFile.end(), [](CStr const& s) { return s.IsEmpty(); });
}

void OverlayList::SetTypeAndFlags(int nKind, int nFlags)
{
    m_nDocKind = nKind;
    // Bit 8 is added whatever the caller passes: 128 is kept as 136.
    m_nSelectorFlags = nFlags | 8;
}

bool OverlayList::SelectFiles()
{
    TOverlaySelectHook const pfn = SelectHook();
    if (!pfn)
        return false;
    SOverlaySelection selection;
    selection.m_sTitle = m_sTitle;
    for (CStr const& s : m_asFile)
        if (!s.IsEmpty())
            selection.m_vChosen.push_back(s);
    selection.m_nSelectorFlags = m_nSelectorFlags;
    selection.m_vAttributeGroups = OverlayAttributeGroups(m_nDocKind);
    selection.m_nLimit = eEntryCount;
    if (!pfn(selection))
        return false;
    // Clearing waits for the confirmation, so a cancelled selection keeps paths and labels. Labels
    // must go as well, since they belong to paths by index.
    Clear();
    int i = 0;
    for (CStr const& s : selection.m_vChosen)
    {
        // An empty path would end the used entries early.
        if (s.IsEmpty())
            continue;
        // The hook may return more paths than the limit; those after the 25th are dropped before
        // the index can leave the array.
        if (i == eEntryCount)
            break;
        m_asFile[i++] = s;
    }
    return true;
}

void SetOverlaySelectHook(TOverlaySelectHook pfnHook)
{
    SelectHook() = pfnHook;
}

TOverlaySelectHook GetOverlaySelectHook()
{
    return SelectHook();
}

std::vector<int> OverlayAttributeGroups(int nDocKind)
{
    // Each listed kind leaves out the group with its own number, and kind 6 leaves out 4 too. The
    // order counts, as the selector adds the groups in it.
    switch (nDocKind)
    {
    case 1:
        return {2, 5, 4, 6};
    case 2:
        return {1, 5, 4, 6};
    case 5:
        return {2, 1, 4, 6};
    case 6:
        return {2, 1, 5};
    default:
        return {};
    }
}

std::uint32_t GetDefaultCurveColor(int nIndex)
{
    // The second modulo handles negative indexes: -1 gives -1 + 16 = 15, while 17 gives 1.
    SRgb const& c = s_aCurveColors[((nIndex % 16) + 16) % 16];
    return Rgb(c.m_ubRed, c.m_ubGreen, c.m_ubBlue);
}

std::uint32_t AdjustColorSaturation(std::uint32_t crColor, float fFactor)
{
    int const r = static_cast<int>(crColor & 0xFF);
    int const g = static_cast<int>((crColor >> 8) & 0xFF);
    int const b = static_cast<int>((crColor >> 16) & 0xFF);
    int const nMean = (r + g + b) / 3;
    auto const channel = [&](int c)
    {
        // Each channel's distance from the mean is scaled. For (200, 100, 0) the mean is 100:
        // factor 0.5 gives (150, 100, 50), factor 2 gives 300, 100 and -100, clamped to (255, 100,
        // 0). Factor 0 gives grey.
        float const f = static_cast<float>(c - nMean) * fFactor + static_cast<float>(nMean);
        long const l = std::lround(f); // half away from zero
        return static_cast<int>(std::clamp(l, 0L, 255L));
    };
    return Rgb(channel(r), channel(g), channel(b));
}

std::uint8_t GetDefaultMarkerStyle(std::uint32_t ulIndex)
{
    // The index is cut to 16 bits before the modulo, so 65536 gives 0, not 7.
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(ulIndex) % 9);
}

CRSGraphCurveData* GetCurveAt(CReportGraphData& graph, int nIndex)
{
    auto const& curves = graph.GetCurves();
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= curves.size())
        return nullptr;
    return curves[static_cast<std::size_t>(nIndex)].get();
}

CRSGraphCurveData* AddCurveWithNewColumns(CReportGraphData& graph, CReportModel& model)
{
    // Index -1 matches no curve, so this takes the creating branch.
    return GetOrAddCurve(graph, model, -1, 1, 2);
}

CRSGraphCurveData* GetOrAddCurve(CReportGraphData& graph, CReportModel& model, int nIndex,
                                 std::uint32_t nAxisA, std::uint32_t nAxisB)
{
    if (CRSGraphCurveData* pCurve = GetCurveAt(graph, nIndex))
    {
        // The columns are emptied and used again, so refilling a curve adds none to the model. A
        // slot may have no column.
        for (int iSlot : {0, 1})
            if (CDataSetColumn* pColumn = pCurve->GetSlot(iSlot).m_pColumn)
                pColumn->Clear();
        pCurve->m_sName.Clear();
        return pCurve;
    }
    // The requested index is not passed on; it only decides that a new curve is needed.
    CDataSetColumn* pFirst = model.NewDataSetColumn().m_pColumn.get();
    CDataSetColumn* pSecond = model.NewDataSetColumn().m_pColumn.get();
    return graph.AddCurve(CStr(), pFirst, nAxisA, pSecond, nAxisB, nullptr, 0);
}
