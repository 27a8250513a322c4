/*
 * Builds the formatters that give the instrument's quantities their unit, limits, default and
 * number layout. The fixed ones are constants created in order of definition at start-up, through
 * Make for doubles and MakeCount for 16-bit counts. The graph range's formatter is kept apart in a
 * function-local store, because it can be exchanged while the program runs.
 */
#include "instrumentquantities.h"

#include "globalformatters.h"

#include "units.h"

#include <optional>

namespace
{
// Must stay above the formatters: objects in one file are initialised in order of definition, and
// several of them take this quantity.
CQuantity const s_qtyNeutral;

TFormatter<double> Make(CQuantity const& quantity, double dMinimum, double dMaximum,
                        double dDefault, int iWidth, int iPrecision)
{
    return MakeFixedFormatter(quantity, dMinimum, dMaximum, dDefault, iWidth, iPrecision);
}

// The 16-bit counts are plain numbers without decimals.
TFormatter<unsigned short> MakeCount(unsigned short uwMinimum, unsigned short uwMaximum,
                                     unsigned short uwDefault, int iWidth)
{
    // Two layouts of the same number: the padded one has the field width, the unpadded one has
    // width 0. Both show no decimals.
    SFormatSpec const padded{iWidth, 0, SFormatSpec::eFixed, 0.0, 0.0, 0};
    SFormatSpec const unpadded{0, 0, SFormatSpec::eFixed, 0.0, 0.0, 0};
    return TFormatter<unsigned short>(uwMinimum, uwMaximum, uwDefault, padded, unpadded,
                                      s_qtyNeutral);
}

// Replaced in place, so that the values bound to it follow the replacement.
std::optional<TFormatter<double>>& GraphRangeStore()
{
    // Built on first use, so start-up code in other files can ask for it without depending on
    // initialisation order.
    static std::optional<TFormatter<double>> s_fmt{Make(CQuantity(), -10000, 10000, 0, 11, 4)};
    return s_fmt;
}
} // namespace

// The arguments after the unit are minimum, maximum, default, width and decimals. The width fits
// the longest value in range: 999.9999 takes 8 characters with its point and 4 decimals.
TFormatter<double> const g_fmtKynActiveArea = Make(CQuantity(&Area_cm), 0.0001, 999.9999, 1, 8, 4);
TFormatter<double> const g_fmtKynCellVolume =
    Make(CQuantity(&Volume_cm), 0.0001, 9999.9999, 1, 9, 4);
TFormatter<double> const g_fmtKynConcentration = Make(CQuantity(&Percent), 0, 100, 0, 8, 4);
TFormatter<double> const g_fmtKynDensity = Make(CQuantity(&Density), 0.0001, 99.9999, 1, 7, 4);
TFormatter<double> const g_fmtKynEquilRate =
    Make(CQuantity(&GaugePressureRate), 0.0001, 99, 0.005, 7, 4);
TFormatter<double> const g_fmtKynEquilTime = Make(CQuantity(&TimeSeconds), 10, 99999, 10, 5, 0);
TFormatter<double> const g_fmtKynExpansionVolume =
    Make(CQuantity(&Volume_cm), 0.0001, 9999.9999, 1, 9, 4);
TFormatter<double> const g_fmtKynFillPressure = Make(CQuantity(&GaugePressure), 0, 500, 19.5, 7, 3);
TFormatter<double> const g_fmtKynLength = Make(CQuantity(&Length_cm), 0.0001, 9.9999, 1, 6, 4);
// Has the same default as the ordinary fill pressure, 19.5, but stops at 19.85 instead of 500, so
// one character less is enough.
TFormatter<double> const g_fmtKynLowFillPressure =
    Make(CQuantity(&GaugePressure), 0, 19.85, 19.5, 6, 3);
TFormatter<double> const g_fmtKynMinutes = Make(CQuantity(&TimeMinutes), 0, 99999, 0, 8, 2);
TFormatter<double> const g_fmtKynPercentPorosity = Make(CQuantity(&Percent), 0, 100, 0, 6, 2);
TFormatter<double> const g_fmtKynPoreVolume = Make(CQuantity(&PoreVolume), 0, 99.9999, 1, 7, 4);
TFormatter<double> const g_fmtKynReferenceVolume =
    Make(CQuantity(&Volume_cm), 0.000001, 9999.999999, 1, 11, 6);
TFormatter<double> const g_fmtKynRunPrecPercentFullScale = Make(s_qtyNeutral, 0.01, 50, 0.05, 5, 2);
TFormatter<double> const g_fmtKynSampleMass = Make(CQuantity(&SampleMass), 0, 25000, 1, 10, 4);
TFormatter<double> const g_fmtKynSpecificGravity = Make(s_qtyNeutral, 0.0001, 99.9999, 1, 7, 4);
TFormatter<double> const g_fmtKynTemperature = Make(CQuantity(&Temperature_C), 0, 52, 20, 5, 2);
TFormatter<double> const g_fmtKynVolume = Make(CQuantity(&Volume_cm), 0.001, 9999.9999, 1, 9, 4);
// A count held as a double, for use where the other values are doubles too; it shows no decimals.
TFormatter<double> const g_CountFormatter = Make(s_qtyNeutral, 1, 999, 5, 3, 0);

TFormatter<unsigned short> const g_fmtKynCycle = MakeCount(1, 999, 1, 3);
TFormatter<unsigned short> const g_fmtKynEquilDataCycles = MakeCount(1, 999, 5, 3);
TFormatter<unsigned short> const g_fmtKynEquilDataPoints = MakeCount(1, 500, 500, 3);
TFormatter<unsigned short> const g_fmtKynEquilReportCycles = MakeCount(1, 8, 8, 1);
TFormatter<unsigned short> const g_fmtKynEquilReportPoints = MakeCount(1, 60, 1, 2);
TFormatter<unsigned short> const g_fmtKynNumCycles = MakeCount(1, 999, 10, 3);
TFormatter<unsigned short> const g_fmtKynNumPurges = MakeCount(0, 999, 10, 3);
TFormatter<unsigned short> const g_fmtKynNumberOfPieces = MakeCount(1, 99, 1, 2);
TFormatter<unsigned short> const g_fmtKynNumberOfSkins = MakeCount(0, 2, 0, 1);
// Differs from the plain skin count in both limit and default: up to 6 starting at 1, against up
// to 2 starting at 0.
TFormatter<unsigned short> const g_fmtKynNumberOfSkinsCube = MakeCount(0, 6, 1, 1);

TFormatter<double> const& GetGraphRangeFormatter()
{
    return *GraphRangeStore();
}

void DGraphRange::ReplaceFormatter(TFormatter<double> const& other)
{
    std::optional<TFormatter<double>>& store = GraphRangeStore();
    // The copy comes first: the other may be the one replaced.
    TFormatter<double> const copy(other);
    // The optional keeps its value inside itself, so the new formatter takes the address of the
    // old one. emplace destroys the old value before building the new one, which is why it is
    // given the local copy.
    store.emplace(copy);
}
