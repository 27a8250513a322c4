// OverlayList: the up to 25 sample files (each with a label) whose curves report graphs draw
// over the current sample's; a member of the report options, stored with them, filled by the
// user in the multi-file selector. Beside it the helpers that give report curves their
// default look (16 colours, saturation, markers) and that make or reuse a graph's curves.
//
// Stored form (record version byte first; version 5 written):
//
//   version  entries  path                 label
//   1        3        80 bytes ANSI         not stored, emptied
//   2        8        80 bytes ANSI         not stored, emptied
//   3        8        80 bytes ANSI         80 bytes ANSI
//   4        8        CStr stored form     CStr stored form
//   5        25       CStr stored form     CStr stored form
//
// Path i and label i alternate. Entries after the stored ones keep their values.
#pragma once

#include "cstr.h"
#include "datacontainer.h"

#include <array>
#include <cstdint>
#include <vector>

class CReportGraphData;
class CReportModel;
class CRSGraphCurveData;

class OverlayList : public CDataContainer
{
public:
    enum : int
    {
        eEntryCount = 25,
        eAnsiField = 80
    };
    enum : unsigned int
    {
        eTextTitle = 1897,
        eTextType = 3559,
        eTextFiles = 3563,
        eTextLabels = 3531
    };

    OverlayList();
    ~OverlayList() override;

    // Paths and labels; title, kind and flags stay.
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 5; }

    // The used entries: those before the first empty path.
    std::uint16_t GetCount() const;
    bool IsEmpty() const;
    void SetTypeAndFlags(int nKind, int nFlags);
    // True when the user confirmed and the entries were replaced (labels then empty).
    bool SelectFiles();

    CStr m_sTitle;
    std::array<CStr, eEntryCount> m_asFile;
    std::array<CStr, eEntryCount> m_asLabel;
    int m_nDocKind = 0;
    int m_nSelectorFlags = 128;
};

// What OverlayList::SelectFiles asks of the file-list selector, which lives in the report
// output layer above and installs the hook at start-up. The hook takes the file-selection
// parameters of file kind 12 with this title, the sample pattern and the sample folder, adds
// the attribute column groups in order and runs the selector within the limit; on
// confirmation it leaves the chosen paths in m_vChosen and answers true.
struct SOverlaySelection
{
    CStr m_sTitle;
    std::vector<CStr> m_vChosen;
    int m_nSelectorFlags = 0;
    std::vector<int> m_vAttributeGroups;
    int m_nLimit = OverlayList::eEntryCount;
};
using TOverlaySelectHook = bool (*)(SOverlaySelection& selection);
// Null: SelectFiles answers as cancelled.
void SetOverlaySelectHook(TOverlaySelectHook pfnHook);
TOverlaySelectHook GetOverlaySelectHook();

// The attribute column groups the selector shows for a document family.
std::vector<int> OverlayAttributeGroups(int nDocKind);

// Colours are 0x00BBGGRR.
std::uint32_t GetDefaultCurveColor(int nIndex);
std::uint32_t AdjustColorSaturation(std::uint32_t crColor, float fFactor);
std::uint8_t GetDefaultMarkerStyle(std::uint32_t ulIndex);

// Null when the index is not below the graph's curve count.
CRSGraphCurveData* GetCurveAt(CReportGraphData& graph, int nIndex);
// A curve without name on two new data-set columns of the model, drawn against axes 1 and 2.
CRSGraphCurveData* AddCurveWithNewColumns(CReportGraphData& graph, CReportModel& model);
// The curve at the index, emptied and unnamed (its look and axes kept), or, for an index out
// of range, a new one against axes a and b.
CRSGraphCurveData* GetOrAddCurve(CReportGraphData& graph, CReportModel& model, int nIndex,
                                 std::uint32_t nAxisA, std::uint32_t nAxisB);
