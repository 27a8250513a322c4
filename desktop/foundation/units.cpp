// The quantity kinds: each kind's unit table and its registration, in registry order, and
// the default display units. A kind that follows another uses the leader's unit ids for the
// corresponding units; the settings loader takes the first row whose name matches, so the
// order of rows matters.
#include "units.h"

#include "activeunit.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr SUnitDef s_end{eUnitTableEnd, 0, 0, 0.0, 0.0};

// 273.1499938964844 is 273.15 in single precision, the figure temperatures have always been
// converted with; documents hold values that were made with it.
SUnitDef const s_aAbsAnlTemp[] = {
    {57, 10123, 10122, 1.0, 0.0},
    {56, 10121, 10120, 1.0, -273.1499938964844},
    s_end,
};

SUnitDef const s_aAbsTemp[] = {
    {54, 10123, 10122, 1.0, 0.0},
    {53, 10121, 10120, 1.0, -273.1499938964844},
    s_end,
};

SUnitDef const s_aAbsTempInternalC[] = {
    {54, 10123, 10122, 1.0, 273.1499938964844},
    {53, 10121, 10120, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aAbsTempRate[] = {
    {54, 10131, 10130, 1.0, 0.0},
    {53, 10129, 10128, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aSurfaceArea[] = {
    {eUnitFixed, 10041, 10040, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aArea_cm[] = {
    {49, 10197, 10198, 1.0, 0.0},
    {50, 10203, 10204, 0.15500031000061998, 0.0},
    s_end,
};

SUnitDef const s_aArea_nm[] = {
    {eUnitFixed, 10294, 10294, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aBJHPoreDim[] = {
    {29, 10107, 10106, 1.0, 0.0},
    {30, 10011, 10010, 0.5, 0.0},
    {31, 10009, 10008, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aBJHPoreDim_Inv[] = {
    {29, 10107, 10106, 1.0, 0.0},
    {30, 10011, 10010, 2.0, 0.0},
    {31, 10009, 10008, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aPoresize[] = {
    {2, 10009, 10008, 1.0, 0.0},
    {3, 10011, 10010, 0.5, 0.0},
    s_end,
};

SUnitDef const s_aPoresize_Inv[] = {
    {2, 10009, 10008, 1.0, 0.0},
    {3, 10011, 10010, 2.0, 0.0},
    s_end,
};

SUnitDef const s_aCounts[] = {
    {eUnitFixed, 10180, 10180, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aCumulative[] = {
    {6, 10017, 10016, 1.0, 0.0},
    {7, 10019, 10018, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aCumulative_Title[] = {
    {6, 10021, 10020, 1.0, 0.0},
    {7, 10023, 10022, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aCumulative_Axis[] = {
    {6, 10017, 10016, 1.0, 0.0},
    {7, 10019, 10018, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aCycles[] = {
    {eUnitFixed, 10325, 10326, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aDensity[] = {
    {eUnitFixed, 10328, 10328, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aDifferentialArea[] = {
    {1, 10039, 10038, 1.0, 0.0},
    {0, 10037, 10036, 10.0, 0.0},
    {18, 10314, 10313, 10000.0, 0.0},
    s_end,
};

SUnitDef const s_aDifferentialVolume[] = {
    {1, 10035, 10034, 1.0, 0.0},
    {0, 10033, 10032, 10.0, 0.0},
    {18, 10312, 10311, 10000.0, 0.0},
    s_end,
};

SUnitDef const s_aEnergy[] = {
    {eUnitFixed, 10029, 10028, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aForce[] = {
    {46, 10213, 10214, 1.0, 0.0},
    {44, 10215, 10216, 4.44822216, 0.0},
    {45, 10217, 10218, 0.00444822216, 0.0},
    s_end,
};

SUnitDef const s_aGasAdsorbed[] = {
    {26, 10103, 10102, 0.04461477373617499, 0.0},
    {27, 10105, 10104, 1.0, 0.0},
    {28, 10186, 10185, 44.614773736174996, 0.0},
    s_end,
};

SUnitDef const s_aGasAmount[] = {
    {26, 10099, 10098, 0.04461477373617499, 0.0},
    {27, 10101, 10100, 1.0, 0.0},
    {28, 10188, 10187, 44.614773736174996, 0.0},
    s_end,
};

SUnitDef const s_aGasAdsorbed_Inv[] = {
    {26, 10143, 10142, 22.4141, 0.0},
    {27, 10145, 10144, 1.0, 0.0},
    {28, 10190, 10189, 0.0224141, 0.0},
    s_end,
};

SUnitDef const s_aGasUptake[] = {
    {26, 10308, 10307, 0.04461477373617499, 0.0},
    {27, 10044, 10045, 1.0, 0.0},
    {28, 10310, 10309, 44.614773736174996, 0.0},
    s_end,
};

SUnitDef const s_aGasAdsorbed_STP[] = {
    {eUnitFixed, 10044, 10045, 1.0, 0.0},
    s_end,
};

// Logarithmic and root scales of GasPressure. Unit 36 takes 0.0013322 in these tables, not
// GasPressure's 0.00133322: the scales have always used that figure, and so do the rate
// kinds.
SUnitDef const s_aGasPressure_Ln[] = {
    {32, 10046, 10046, 1.0, std::log(0.1333224)},
    {33, 10046, 10046, 1.0, std::log(1.333224)},
    {34, 10046, 10046, 1.0, 0.0},
    {35, 10046, 10046, 1.0, std::log(0.0013157894736842105)},
    {36, 10046, 10046, 1.0, std::log(0.0013322)},
    {37, 10046, 10046, 1.0, std::log(0.01933684210526316)},
    s_end,
};

SUnitDef const s_aGasAdsorbed_Log[] = {
    {26, 10046, 10046, 1.0, std::log10(0.04461477373617499)},
    {27, 10046, 10046, 1.0, 0.0},
    {28, 10046, 10046, 1.0, std::log10(44.614773736174996)},
    s_end,
};

SUnitDef const s_aGasPressure_Log[] = {
    {32, 10046, 10046, 1.0, std::log10(0.1333224)},
    {33, 10046, 10046, 1.0, std::log10(1.333224)},
    {34, 10046, 10046, 1.0, 0.0},
    {35, 10046, 10046, 1.0, std::log10(0.0013157894736842105)},
    {36, 10046, 10046, 1.0, std::log10(0.0013322)},
    {37, 10046, 10046, 1.0, std::log10(0.01933684210526316)},
    s_end,
};

SUnitDef const s_aGasOutgasRate[] = {
    {32, 10148, 10147, 0.133322, 0.0},
    {33, 10150, 10149, 1.33322, 0.0},
    {34, 10152, 10151, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aGasSaturationSym[] = {
    {38, 10115, 10114, 1.0, 0.0},
    {39, 10119, 10118, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aGasPressure[] = {
    {32, 10074, 10075, 0.1333224, 0.0},
    {33, 10109, 10108, 1.333224, 0.0},
    {34, 10076, 10077, 1.0, 0.0},
    {35, 10184, 10183, 0.0013157894736842105, 0.0},
    {36, 10182, 10181, 0.00133322, 0.0},
    {37, 10051, 10052, 0.01933684210526316, 0.0},
    s_end,
};

SUnitDef const s_aGasPressureFlowChem[] = {
    {75, 10051, 10052, 1.0, 0.0},
    {68, 10125, 10124, 6894.733260751225, 0.0},
    {70, 10053, 10054, 0.006894757, 0.0},
    {69, 10074, 10075, 6.8947332607512255, 0.0},
    {72, 10076, 10077, 51.71475231355471, 0.0},
    {71, 10109, 10108, 68.94801306477953, 0.0},
    {74, 10182, 10181, 0.06894733260751225, 0.0},
    {73, 10184, 10183, 0.06804572672836146, 0.0},
    s_end,
};

SUnitDef const s_aGasPressure_Inv[] = {
    {32, 10086, 10087, 7.500615050434135, 0.0},
    {33, 10161, 10160, 0.7500615050434136, 0.0},
    {34, 10088, 10089, 1.0, 0.0},
    {35, 10249, 10250, 760.0, 0.0},
    {36, 10251, 10252, 750.6380423359856, 0.0},
    {37, 10082, 10083, 51.71475231355471, 0.0},
    s_end,
};

SUnitDef const s_aGasPressureSym_Inv[] = {
    {38, 10300, 10299, 1.0, 0.0},
    {39, 10302, 10301, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aGasPressureRate[] = {
    {32, 10133, 10132, 0.133322, 0.0},
    {33, 10135, 10134, 1.33322, 0.0},
    {34, 10137, 10136, 1.0, 0.0},
    {35, 10254, 10253, 0.0013157894736842105, 0.0},
    {36, 10256, 10255, 0.0013322, 0.0},
    {37, 10258, 10257, 0.01933684210526316, 0.0},
    s_end,
};

SUnitDef const s_aGasPressureRate_s[] = {
    {32, 10155, 10154, 0.133322, 0.0},
    {33, 10157, 10156, 1.33322, 0.0},
    {34, 10159, 10158, 1.0, 0.0},
    {35, 10260, 10259, 0.0013157894736842105, 0.0},
    {36, 10262, 10261, 0.0013322, 0.0},
    {37, 10264, 10263, 0.01933684210526316, 0.0},
    s_end,
};

SUnitDef const s_aGasPressureSym[] = {
    {38, 10113, 10112, 1.0, 0.0},
    {39, 10117, 10116, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aGasPressure_Sqrt[] = {
    {32, 10226, 10225, std::sqrt(0.1333224), 0.0},
    {33, 10228, 10227, std::sqrt(1.333224), 0.0},
    {34, 10230, 10229, 1.0, 0.0},
    {35, 10232, 10231, std::sqrt(0.0013157894736842105), 0.0},
    {36, 10234, 10233, std::sqrt(0.0013322), 0.0},
    {37, 10236, 10235, std::sqrt(0.01933684210526316), 0.0},
    s_end,
};

SUnitDef const s_aGasQuantityPV[] = {
    {32, 10125, 10124, 0.133322, 0.0},
    {33, 10111, 10110, 1.33322, 0.0},
    {34, 10127, 10126, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aGaugePressure[] = {
    {12, 10191, 10192, 1.0, 0.0},
    {21, 10193, 10194, 6.8947332607512255, 0.0},
    s_end,
};

SUnitDef const s_aGaugePressureRate[] = {
    {12, 10207, 10208, 1.0, 0.0},
    {21, 10209, 10210, 6.8947332607512255, 0.0},
    s_end,
};

SUnitDef const s_aPictureSize[] = {
    {eUnitFixed, 10201, 10202, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aHeight[] = {
    {48, 10201, 10202, 1.0, 0.0},
    {24, 10219, 10220, 0.0254, 0.0},
    {25, 10222, 10223, 25.4, 0.0},
    {47, 10195, 10196, 2.54, 0.0},
    s_end,
};

SUnitDef const s_aHeight_Area[] = {
    {48, 10203, 10204, 1.0, 0.0},
    {24, 10219, 10221, 0.00064516, 0.0},
    {25, 10222, 10224, 645.16, 0.0},
    {47, 10197, 10198, 6.4516, 0.0},
    s_end,
};

SUnitDef const s_aIntrusion[] = {
    {66, 10266, 10265, 1.0, 0.0},
    {67, 10268, 10267, 1000.0, 0.0},
    s_end,
};

SUnitDef const s_aIntrusion_Normalized[] = {
    {66, 10274, 10273, 1.0, 0.0},
    {67, 10276, 10275, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aIntrusion_Total[] = {
    {66, 10270, 10269, 1.0, 0.0},
    {67, 10272, 10271, 1000.0, 0.0},
    s_end,
};

SUnitDef const s_aGasPressureSym_Ln[] = {
    {38, 10306, 10306, 1.0, 0.0},
    {39, 10305, 10305, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aNeutralKind[] = {
    {eUnitNeutral, 10046, 10046, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aLengthVolume[] = {
    {59, 10162, 10163, 1.0, 0.0},
    {58, 10164, 10165, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aLength_cm[] = {
    {47, 10195, 10196, 1.0, 0.0},
    {48, 10201, 10202, 0.39370078740157477, 0.0},
    s_end,
};

SUnitDef const s_aSampleMass[] = {
    {eUnitFixed, 10055, 10056, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aTimeHours[] = {
    {eUnitFixed, 10042, 10043, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aFlowRate[] = {
    {eUnitFixed, 10319, 10320, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aFlowRate_STP[] = {
    {eUnitFixed, 10321, 10322, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aTimeMilliseconds[] = {
    {eUnitFixed, 10315, 10316, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aFrequency[] = {
    {eUnitFixed, 10317, 10318, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aPercent[] = {
    {eUnitFixed, 10015, 10014, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aPressure[] = {
    {12, 10051, 10052, 1.0, 0.0},
    {22, 10125, 10124, 6894.733260751225, 0.0},
    {23, 10211, 10212, 0.070306958, 0.0},
    {13, 10053, 10054, 0.006894757, 0.0},
    {21, 10074, 10075, 6.8947332607512255, 0.0},
    {14, 10076, 10077, 51.71475231355471, 0.0},
    {16, 10109, 10108, 68.94801306477953, 0.0},
    {17, 10182, 10181, 0.06894733260751225, 0.0},
    {15, 10184, 10183, 0.06804572672836146, 0.0},
    s_end,
};

SUnitDef const s_aPressureRate[] = {
    {12, 10078, 10079, 1.0, 0.0},
    {13, 10080, 10081, 0.006894757, 0.0},
    s_end,
};

SUnitDef const s_aPressure_Inv[] = {
    {12, 10082, 10083, 1.0, 0.0},
    {13, 10084, 10085, 145.03773773, 0.0},
    {21, 10086, 10087, 0.1450377377, 0.0},
    {14, 10088, 10089, 0.0193367747, 0.0},
    s_end,
};

SUnitDef const s_aPressure_Inv2[] = {
    {12, 10082, 10091, 1.0, 0.0},
    {13, 10084, 10093, 21035.9453658, 0.0},
    {21, 10086, 10095, 0.0210359454, 0.0},
    {14, 10088, 10097, 0.0003739109, 0.0},
    s_end,
};

SUnitDef const s_aRelTemp[] = {
    {54, 10123, 10122, 1.0, 0.0},
    {53, 10121, 10120, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aRelation[] = {
    {5, 10013, 10012, 1.0, 0.0},
    {4, 10015, 10014, 100.0, 0.0},
    s_end,
};

SUnitDef const s_aGasPressureSym_BET[] = {
    {38, 10139, 10138, 1.0, 0.0},
    {39, 10141, 10140, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aLength[] = {
    {1, 10006, 10005, 1.0, 0.0},
    {0, 10003, 10002, 0.1, 0.0},
    {18, 10057, 10058, 0.0001, 0.0},
    s_end,
};

SUnitDef const s_aLength_Inv[] = {
    {1, 10050, 10049, 1.0, 0.0},
    {0, 10048, 10047, 10.0, 0.0},
    {18, 10059, 10060, 10000.0, 0.0},
    s_end,
};

SUnitDef const s_aLength_Area[] = {
    {1, 10006, 10007, 1.0, 0.0},
    {0, 10003, 10004, 0.01, 0.0},
    {18, 10057, 10061, 1e-08, 0.0},
    s_end,
};

SUnitDef const s_aSurface_m2[] = {
    {eUnitFixed, 10031, 10030, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aTemperature_C[] = {
    {eUnitFixed, 10062, 10063, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aThermalConductivity[] = {
    {eUnitFixed, 10303, 10304, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aLiquidVolume[] = {
    {eUnitFixed, 10068, 10069, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aTimeMinutes[] = {
    {eUnitFixed, 10064, 10065, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aTimeSeconds[] = {
    {eUnitFixed, 10066, 10067, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aVoltage[] = {
    {eUnitFixed, 10282, 10282, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aViscosity[] = {
    {19, 10070, 10071, 1.0, 0.0},
    {20, 10072, 10073, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aPoreVolume[] = {
    {eUnitFixed, 10025, 10024, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aVolumeAbsolute[] = {
    {60, 10166, 10167, 1.0, 0.0},
    {61, 10168, 10169, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aVolumeSpecific[] = {
    {62, 10170, 10171, 1.0, 0.0},
    {63, 10172, 10173, 10.0, 0.0},
    {64, 10174, 10175, 100.0, 0.0},
    {65, 10176, 10177, 1000.0, 0.0},
    s_end,
};

SUnitDef const s_aVolume_STP[] = {
    {eUnitFixed, 10027, 10026, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aVolume_cm[] = {
    {51, 10199, 10200, 1.0, 0.0},
    {52, 10205, 10206, 0.06102374409473227, 0.0},
    s_end,
};

SUnitDef const s_aWeight_g[] = {
    {eUnitFixed, 10055, 10056, 1.0, 0.0},
    s_end,
};

SUnitDef const s_aElectricCurrent[] = {
    {eUnitFixed, 10291, 10291, 1.0, 0.0},
    s_end,
};
} // namespace

// Registered in this order: other files know the kinds by their registry index.
CQuantityKind const AbsAnlTemp = QuantityKindRegister(s_aAbsAnlTemp, L"AbsAnlTemp", true, false);
CQuantityKind const AbsTemp = QuantityKindRegister(s_aAbsTemp, L"AbsTemp", true, false);
CQuantityKind const AbsTempInternalC =
    QuantityKindRegister(s_aAbsTempInternalC, L"AbsTempInternalC", true, false);
CQuantityKind const AbsTempRate =
    QuantityKindRegister(s_aAbsTempRate, L"AbsTempRate", false, false);
CQuantityKind const SurfaceArea = QuantityKindRegister(s_aSurfaceArea, L"", true, true);
CQuantityKind const Area_cm = QuantityKindRegister(s_aArea_cm, L"Area_cm", true, false);
CQuantityKind const Area_nm = QuantityKindRegister(s_aArea_nm, L"", true, true);
CQuantityKind const BJHPoreDim = QuantityKindRegister(s_aBJHPoreDim, L"BJHPoreDim", false, false);
CQuantityKind const BJHPoreDim_Inv =
    QuantityKindRegister(s_aBJHPoreDim_Inv, L"BJHPoreDim_Inv", false, false);
CQuantityKind const Poresize = QuantityKindRegister(s_aPoresize, L"Poresize", false, false);
CQuantityKind const Poresize_Inv = QuantityKindRegister(s_aPoresize_Inv, L"", false, false);
CQuantityKind const Counts = QuantityKindRegister(s_aCounts, L"", true, true);
CQuantityKind const Cumulative = QuantityKindRegister(s_aCumulative, L"Cumulative", true, false);
CQuantityKind const Cumulative_Title = QuantityKindRegister(s_aCumulative_Title, L"", false, false);
CQuantityKind const Cumulative_Axis = QuantityKindRegister(s_aCumulative_Axis, L"", false, false);
CQuantityKind const Cycles = QuantityKindRegister(s_aCycles, L"", true, true);
CQuantityKind const Density = QuantityKindRegister(s_aDensity, L"", true, true);
CQuantityKind const DifferentialArea =
    QuantityKindRegister(s_aDifferentialArea, L"DifferentialArea", true, false);
CQuantityKind const DifferentialVolume =
    QuantityKindRegister(s_aDifferentialVolume, L"DifferentialVolume", true, false);
CQuantityKind const Energy = QuantityKindRegister(s_aEnergy, L"", true, true);
CQuantityKind const Force = QuantityKindRegister(s_aForce, L"Force", true, false);
CQuantityKind const GasAdsorbed = QuantityKindRegister(s_aGasAdsorbed, L"GasAdsorbed", true, false);
CQuantityKind const GasAmount = QuantityKindRegister(s_aGasAmount, L"", true, false);
CQuantityKind const GasAdsorbed_Inv = QuantityKindRegister(s_aGasAdsorbed_Inv, L"", true, false);
CQuantityKind const GasUptake = QuantityKindRegister(s_aGasUptake, L"", true, false);
CQuantityKind const GasAdsorbed_STP = QuantityKindRegister(s_aGasAdsorbed_STP, L"", true, true);
CQuantityKind const GasPressure_Ln = QuantityKindRegister(s_aGasPressure_Ln, L"", true, false);
CQuantityKind const GasAdsorbed_Log = QuantityKindRegister(s_aGasAdsorbed_Log, L"", true, false);
CQuantityKind const GasPressure_Log = QuantityKindRegister(s_aGasPressure_Log, L"", true, false);
CQuantityKind const GasOutgasRate =
    QuantityKindRegister(s_aGasOutgasRate, L"GasOutgasRate", true, false);
CQuantityKind const GasSaturationSym = QuantityKindRegister(s_aGasSaturationSym, L"", true, false);
CQuantityKind const GasPressure = QuantityKindRegister(s_aGasPressure, L"GasPressure", true, false);
CQuantityKind const GasPressureFlowChem =
    QuantityKindRegister(s_aGasPressureFlowChem, L"GasPressureFlowChem", true, false);
CQuantityKind const GasPressure_Inv = QuantityKindRegister(s_aGasPressure_Inv, L"", true, false);
CQuantityKind const GasPressureSym_Inv =
    QuantityKindRegister(s_aGasPressureSym_Inv, L"", true, false);
CQuantityKind const GasPressureRate =
    QuantityKindRegister(s_aGasPressureRate, L"GasPressureRate", true, false);
CQuantityKind const GasPressureRate_s =
    QuantityKindRegister(s_aGasPressureRate_s, L"GasPressureRate", true, false);
CQuantityKind const GasPressureSym =
    QuantityKindRegister(s_aGasPressureSym, L"GasPressureSym", false, false);
CQuantityKind const GasPressure_Sqrt = QuantityKindRegister(s_aGasPressure_Sqrt, L"", true, false);
CQuantityKind const GasQuantityPV = QuantityKindRegister(s_aGasQuantityPV, L"", true, false);
CQuantityKind const GaugePressure =
    QuantityKindRegister(s_aGaugePressure, L"GaugePressure", true, false);
CQuantityKind const GaugePressureRate =
    QuantityKindRegister(s_aGaugePressureRate, L"GaugePressureRate", true, false);
CQuantityKind const PictureSize = QuantityKindRegister(s_aPictureSize, L"", true, true);
CQuantityKind const Height = QuantityKindRegister(s_aHeight, L"Height", true, false);
CQuantityKind const Height_Area = QuantityKindRegister(s_aHeight_Area, L"", true, false);
CQuantityKind const Intrusion = QuantityKindRegister(s_aIntrusion, L"Intrusion", true, false);
CQuantityKind const Intrusion_Normalized =
    QuantityKindRegister(s_aIntrusion_Normalized, L"", true, false);
CQuantityKind const Intrusion_Total = QuantityKindRegister(s_aIntrusion_Total, L"", true, false);
CQuantityKind const GasPressureSym_Ln =
    QuantityKindRegister(s_aGasPressureSym_Ln, L"", true, false);
CQuantityKind const NeutralKind = QuantityKindRegister(s_aNeutralKind, L"", false, true);
CQuantityKind const LengthVolume =
    QuantityKindRegister(s_aLengthVolume, L"LengthVolume", true, false);
CQuantityKind const Length_cm = QuantityKindRegister(s_aLength_cm, L"Length_cm", true, false);
CQuantityKind const SampleMass = QuantityKindRegister(s_aSampleMass, L"", true, true);
CQuantityKind const TimeHours = QuantityKindRegister(s_aTimeHours, L"", true, true);
CQuantityKind const FlowRate = QuantityKindRegister(s_aFlowRate, L"", true, true);
CQuantityKind const FlowRate_STP = QuantityKindRegister(s_aFlowRate_STP, L"", true, true);
CQuantityKind const TimeMilliseconds = QuantityKindRegister(s_aTimeMilliseconds, L"", true, true);
CQuantityKind const Frequency = QuantityKindRegister(s_aFrequency, L"", true, true);
CQuantityKind const Percent = QuantityKindRegister(s_aPercent, L"", true, true);
CQuantityKind const Pressure = QuantityKindRegister(s_aPressure, L"Pressure", true, false);
CQuantityKind const PressureRate =
    QuantityKindRegister(s_aPressureRate, L"PressureRate", true, false);
CQuantityKind const Pressure_Inv = QuantityKindRegister(s_aPressure_Inv, L"", true, false);
CQuantityKind const Pressure_Inv2 = QuantityKindRegister(s_aPressure_Inv2, L"", true, false);
CQuantityKind const RelTemp = QuantityKindRegister(s_aRelTemp, L"RelTemp", true, false);
CQuantityKind const Relation = QuantityKindRegister(s_aRelation, L"Relation", true, false);
CQuantityKind const GasPressureSym_BET =
    QuantityKindRegister(s_aGasPressureSym_BET, L"", true, false);
CQuantityKind const Length = QuantityKindRegister(s_aLength, L"Length", true, false);
CQuantityKind const Length_Inv = QuantityKindRegister(s_aLength_Inv, L"", true, false);
CQuantityKind const Length_Area = QuantityKindRegister(s_aLength_Area, L"", true, false);
CQuantityKind const Surface_m2 = QuantityKindRegister(s_aSurface_m2, L"", true, true);
CQuantityKind const Temperature_C = QuantityKindRegister(s_aTemperature_C, L"", true, true);
CQuantityKind const ThermalConductivity =
    QuantityKindRegister(s_aThermalConductivity, L"", true, true);
CQuantityKind const LiquidVolume = QuantityKindRegister(s_aLiquidVolume, L"", true, true);
CQuantityKind const TimeMinutes = QuantityKindRegister(s_aTimeMinutes, L"", true, true);
CQuantityKind const TimeSeconds = QuantityKindRegister(s_aTimeSeconds, L"", true, true);
CQuantityKind const Voltage = QuantityKindRegister(s_aVoltage, L"", true, true);
CQuantityKind const Viscosity = QuantityKindRegister(s_aViscosity, L"Viscosity", true, false);
CQuantityKind const PoreVolume = QuantityKindRegister(s_aPoreVolume, L"", true, true);
CQuantityKind const VolumeAbsolute =
    QuantityKindRegister(s_aVolumeAbsolute, L"VolumeAbsolute", true, false);
CQuantityKind const VolumeSpecific =
    QuantityKindRegister(s_aVolumeSpecific, L"VolumeSpecific", true, false);
CQuantityKind const Volume_STP = QuantityKindRegister(s_aVolume_STP, L"", true, true);
CQuantityKind const Volume_cm = QuantityKindRegister(s_aVolume_cm, L"Volume_cm", true, false);
CQuantityKind const Weight_g = QuantityKindRegister(s_aWeight_g, L"", true, true);
CQuantityKind const ElectricCurrent = QuantityKindRegister(s_aElectricCurrent, L"", true, true);

namespace
{
struct SDefaultUnit
{
    CQuantityKind const* m_pKind;
    std::int16_t m_nUnit;
};

SDefaultUnit const s_aDefaultUnits[] = {
    {&Length, 0},          {&Poresize, 2},        {&Relation, 4},      {&Cumulative, 7},
    {&Pressure, 12},       {&GaugePressure, 12},  {&PressureRate, 12}, {&Viscosity, 19},
    {&GasAdsorbed, 27},    {&BJHPoreDim, 29},     {&GasPressure, 34},  {&GasPressureFlowChem, 75},
    {&GasPressureSym, 39}, {&AbsTemp, 54},        {&AbsAnlTemp, 57},   {&LengthVolume, 58},
    {&VolumeAbsolute, 60}, {&VolumeSpecific, 62}, {&Length_cm, 47},    {&Area_cm, 49},
    {&Volume_cm, 51},      {&Force, 46},          {&Height, 48},       {&Intrusion, 66},
};

struct SUnitFollower
{
    CQuantityKind const* m_pFollower;
    CQuantityKind const* m_pLeader;
};

SUnitFollower const s_aFollowers[] = {
    {&Length_Inv, &Length},
    {&Length_Area, &Length},
    {&Poresize_Inv, &Poresize},
    {&Cumulative_Axis, &Cumulative},
    {&Cumulative_Title, &Cumulative},
    {&Pressure_Inv, &Pressure},
    {&Pressure_Inv2, &Pressure},
    {&GasQuantityPV, &GasPressure},
    {&GasPressureRate, &GasPressure},
    {&GasPressureRate_s, &GasPressure},
    {&GasOutgasRate, &GasPressure},
    {&GasPressure_Log, &GasPressure},
    {&GasPressure_Ln, &GasPressure},
    {&GasPressure_Sqrt, &GasPressure},
    {&GasPressure_Inv, &GasPressure},
    {&AbsTempRate, &AbsTemp},
    {&AbsTempInternalC, &AbsTemp},
    {&GasAdsorbed_Log, &GasAdsorbed},
    {&GasAmount, &GasAdsorbed},
    {&GasPressureSym_BET, &GasPressureSym},
    {&GasPressureSym_Ln, &GasPressureSym},
    {&GasAdsorbed_Inv, &GasAdsorbed},
    {&BJHPoreDim_Inv, &BJHPoreDim},
    {&DifferentialVolume, &Length},
    {&DifferentialArea, &Length},
    {&GasSaturationSym, &GasPressureSym},
    {&GaugePressureRate, &GaugePressure},
    {&Height_Area, &Height},
    {&RelTemp, &AbsTemp},
    {&GasPressureSym_Inv, &GasPressureSym},
    {&Intrusion_Total, &Intrusion},
    {&Intrusion_Normalized, &Intrusion},
    {&GasUptake, &GasAdsorbed},
};
} // namespace

void UnitDefaultsSetup()
{
    ClearActiveUnits();
    for (SDefaultUnit const& def : s_aDefaultUnits)
        SetDefaultUnit(*def.m_pKind, def.m_nUnit);
    for (SUnitFollower const& link : s_aFollowers)
        SetUnitFollower(*link.m_pFollower, *link.m_pLeader);
}
