/*
 * Defines the constant record of each window kind and keeps the one pointer through which simple
 * window controllers are made. The header must be included here: its extern declarations give
 * these const objects external linkage, which they would otherwise lack.
 */
#include "unitwindows.h"

#include "hookregistry.h"
SInstrumentWindowKind const g_InstrumentWindowKind = {1, 1, L"InstrumentWindow", 2569, 2013, 2570};
SInstrumentWindowKind const g_StatusWindowKind = {2, 1, L"StatusWindow", 2571, 2014, 2572};
SInstrumentWindowKind const g_LogWindowKind = {4, 0, L"LogWindow", 2230, 2010, 2265};
SInstrumentWindowKind const g_AnalysisWindowKind = {30, 0, L"AnalysisWindow", 30184, 4000, 30183};
SInstrumentWindowKind const g_QuickStartWindowKind = {31,    0,    L"QuickStartWindow",
                                                      30186, 4000, 30185};
SInstrumentWindowKind const g_SequenceWindowKind = {32, 0, L"SequenceWindow", 30188, 4000, 30187};
// The closing 0 means there is no separate minimized caption, so caption 30095 serves there too.
SInstrumentWindowKind const g_PressureOffsetCalibrationWindowKind = {
    34, 1, L"PressureOffsetCalibrationWindow", 30095, 2013, 0};
SInstrumentWindowKind const g_ZeroCellVolumeWindowKind = {37,    1,    L"ZeroCellVolumeWindow",
                                                          30102, 2013, 0};
SInstrumentWindowKind const g_CalibrateVolumeWindowKind = {38,    1,    L"CalibrateVolumeWindow",
                                                           30111, 2013, 0};

namespace
{
// Null is set before any constructor runs, so the registration below can take the pointer's
// address at static initialization.
TSimpleControllerFactory g_pfnSimpleController = nullptr;
NHooks::CRegistration const s_hookSimpleController("SetSimpleControllerFactory",
                                                   &g_pfnSimpleController);
} // namespace

void SetSimpleControllerFactory(TSimpleControllerFactory pfn)
{
    g_pfnSimpleController = pfn;
}

// Returns null until a factory is installed, so callers must check before calling it.
TSimpleControllerFactory GetSimpleControllerFactory()
{
    return g_pfnSimpleController;
}
