// What the instrument system keeps of its unit's windows, below the controllers and frames
// that show them: the window kinds (one static record per kind, shared by every unit), the
// view factories a simple window is built from, and the hooks through which the controller
// library above makes the controllers. The system holds its controllers by shared reference
// and never looks inside them.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <functional>
#include <memory>

class CInstConfigBase;
class CInstrumentControllerBase;
class CInstrumentSystemBase;
class CVXFrameInterface;
class CVXViewFrame;

struct SInstrumentWindowKind
{
    std::uint16_t m_wCommandOffset; // from the unit's id base
    std::uint16_t m_wOpenAtStart;   // default of the remembered window-was-open flag
    wchar_t const* m_pszKey;        // where the placement is remembered
    std::uint32_t m_ulCaption;
    std::uint32_t m_ulIcon;
    std::uint32_t m_ulMinCaption; // 0: the caption
};

extern SInstrumentWindowKind const g_InstrumentWindowKind;
extern SInstrumentWindowKind const g_StatusWindowKind;
extern SInstrumentWindowKind const g_LogWindowKind;
extern SInstrumentWindowKind const g_AnalysisWindowKind;
extern SInstrumentWindowKind const g_QuickStartWindowKind;
extern SInstrumentWindowKind const g_SequenceWindowKind;
extern SInstrumentWindowKind const g_PressureOffsetCalibrationWindowKind;
extern SInstrumentWindowKind const g_ZeroCellVolumeWindowKind;
extern SInstrumentWindowKind const g_CalibrateVolumeWindowKind;

// Makes one view of a unit window for the frame; null: no view.
using TUnitViewFactory =
    std::function<CVXFrameInterface*(CVXViewFrame& frame, CInstrumentSystemBase& system)>;

// The views of a window without wizard: the content with the client size it wants, a
// bottom view and a middle view with their heights (an empty factory counts as height 0).
struct SSimpleWindowViews
{
    TUnitViewFactory m_Content;
    int m_iPreferredHeight = 0;
    int m_iPreferredWidth = 0;
    TUnitViewFactory m_Bottom;
    int m_iBottomHeight = 0;
    TUnitViewFactory m_Middle;
    int m_iMiddleHeight = 0;
};

using TSimpleControllerFactory = std::shared_ptr<CInstrumentControllerBase> (*)(
    std::shared_ptr<CInstConfigBase> pConfig, CInstrumentSystemBase& system,
    SInstrumentWindowKind const& kind, SSimpleWindowViews const& views);
// Installed at start-up by the controller library; none: no windows are made.
void SetSimpleControllerFactory(TSimpleControllerFactory pfn);
TSimpleControllerFactory GetSimpleControllerFactory();
