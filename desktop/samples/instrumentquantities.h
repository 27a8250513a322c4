// The formatters of the instrument's named quantities: one per quantity, named after it,
// fixing its unit family, limits, default and look for every value of that quantity in the
// documents, editors, reports and the SPC catalogue; and the quantity classes, each a
// formatted number bound to its formatter. Built by this file's start-up code like the
// shared formatters of globalformatters.h and never changed, except the graph range's,
// which the trend plot replaces by the formatter of its y axis.
#pragma once

#include "formattednumeric.h"
#include "formatter.h"

extern TFormatter<double> const g_fmtKynActiveArea;
extern TFormatter<double> const g_fmtKynCellVolume;
extern TFormatter<double> const g_fmtKynConcentration;
extern TFormatter<double> const g_fmtKynDensity;
extern TFormatter<double> const g_fmtKynEquilRate;
extern TFormatter<double> const g_fmtKynEquilTime;
extern TFormatter<double> const g_fmtKynExpansionVolume;
extern TFormatter<double> const g_fmtKynFillPressure;
extern TFormatter<double> const g_fmtKynLength;
extern TFormatter<double> const g_fmtKynLowFillPressure;
extern TFormatter<double> const g_fmtKynMinutes;
extern TFormatter<double> const g_fmtKynPercentPorosity;
extern TFormatter<double> const g_fmtKynPoreVolume;
extern TFormatter<double> const g_fmtKynReferenceVolume;
extern TFormatter<double> const g_fmtKynRunPrecPercentFullScale;
extern TFormatter<double> const g_fmtKynSampleMass;
extern TFormatter<double> const g_fmtKynSpecificGravity;
extern TFormatter<double> const g_fmtKynTemperature;
extern TFormatter<double> const g_fmtKynVolume;
// Counts of cycles and purges where they are plain numbers (trend plot, report columns, SPC).
extern TFormatter<double> const g_CountFormatter;

extern TFormatter<unsigned short> const g_fmtKynCycle;
extern TFormatter<unsigned short> const g_fmtKynEquilDataCycles;
extern TFormatter<unsigned short> const g_fmtKynEquilDataPoints;
extern TFormatter<unsigned short> const g_fmtKynEquilReportCycles;
extern TFormatter<unsigned short> const g_fmtKynEquilReportPoints;
extern TFormatter<unsigned short> const g_fmtKynNumCycles;
extern TFormatter<unsigned short> const g_fmtKynNumPurges;
extern TFormatter<unsigned short> const g_fmtKynNumberOfPieces;
extern TFormatter<unsigned short> const g_fmtKynNumberOfSkins;
extern TFormatter<unsigned short> const g_fmtKynNumberOfSkinsCube;

// The graph range's formatter: neutral at start-up, then whatever the trend plot made it.
TFormatter<double> const& GetGraphRangeFormatter();

// A number bound to one global formatter: a new one holds the formatter's default, one
// built from a value keeps the value as given (stored records build theirs so).
template <class T, TFormatter<T> const& rFormatter> class TKynQuantity : public TFormattedNumeric<T>
{
public:
    TKynQuantity() : TFormattedNumeric<T>(rFormatter) {}
    explicit TKynQuantity(T value) : TFormattedNumeric<T>(rFormatter, value) {}
    ~TKynQuantity() override = default;
};

// clang-format off
class DKynActiveArea : public TKynQuantity<double, g_fmtKynActiveArea> { public: using TKynQuantity::TKynQuantity; };
class DKynCellVolume : public TKynQuantity<double, g_fmtKynCellVolume> { public: using TKynQuantity::TKynQuantity; };
class DKynConcentration : public TKynQuantity<double, g_fmtKynConcentration> { public: using TKynQuantity::TKynQuantity; };
class DKynDensity : public TKynQuantity<double, g_fmtKynDensity> { public: using TKynQuantity::TKynQuantity; };
class DKynEquilRate : public TKynQuantity<double, g_fmtKynEquilRate> { public: using TKynQuantity::TKynQuantity; };
class DKynEquilTime : public TKynQuantity<double, g_fmtKynEquilTime> { public: using TKynQuantity::TKynQuantity; };
class DKynExpansionVolume : public TKynQuantity<double, g_fmtKynExpansionVolume> { public: using TKynQuantity::TKynQuantity; };
class DKynFillPressure : public TKynQuantity<double, g_fmtKynFillPressure> { public: using TKynQuantity::TKynQuantity; };
class DKynLength : public TKynQuantity<double, g_fmtKynLength> { public: using TKynQuantity::TKynQuantity; };
class DKynLowFillPressure : public TKynQuantity<double, g_fmtKynLowFillPressure> { public: using TKynQuantity::TKynQuantity; };
class DKynMinutes : public TKynQuantity<double, g_fmtKynMinutes> { public: using TKynQuantity::TKynQuantity; };
class DKynPercentPorosity : public TKynQuantity<double, g_fmtKynPercentPorosity> { public: using TKynQuantity::TKynQuantity; };
class DKynPoreVolume : public TKynQuantity<double, g_fmtKynPoreVolume> { public: using TKynQuantity::TKynQuantity; };
class DKynReferenceVolume : public TKynQuantity<double, g_fmtKynReferenceVolume> { public: using TKynQuantity::TKynQuantity; };
class DKynRunPrecPercentFullScale : public TKynQuantity<double, g_fmtKynRunPrecPercentFullScale> { public: using TKynQuantity::TKynQuantity; };
class DKynSampleMass : public TKynQuantity<double, g_fmtKynSampleMass> { public: using TKynQuantity::TKynQuantity; };
class DKynSpecificGravity : public TKynQuantity<double, g_fmtKynSpecificGravity> { public: using TKynQuantity::TKynQuantity; };
class DKynTemperature : public TKynQuantity<double, g_fmtKynTemperature> { public: using TKynQuantity::TKynQuantity; };
class DKynVolume : public TKynQuantity<double, g_fmtKynVolume> { public: using TKynQuantity::TKynQuantity; };

class UKynCycle : public TKynQuantity<unsigned short, g_fmtKynCycle> { public: using TKynQuantity::TKynQuantity; };
class UKynEquilDataCycles : public TKynQuantity<unsigned short, g_fmtKynEquilDataCycles> { public: using TKynQuantity::TKynQuantity; };
class UKynEquilDataPoints : public TKynQuantity<unsigned short, g_fmtKynEquilDataPoints> { public: using TKynQuantity::TKynQuantity; };
class UKynEquilReportCycles : public TKynQuantity<unsigned short, g_fmtKynEquilReportCycles> { public: using TKynQuantity::TKynQuantity; };
class UKynEquilReportPoints : public TKynQuantity<unsigned short, g_fmtKynEquilReportPoints> { public: using TKynQuantity::TKynQuantity; };
class UKynNumCycles : public TKynQuantity<unsigned short, g_fmtKynNumCycles> { public: using TKynQuantity::TKynQuantity; };
class UKynNumPurges : public TKynQuantity<unsigned short, g_fmtKynNumPurges> { public: using TKynQuantity::TKynQuantity; };
class UKynNumberOfPieces : public TKynQuantity<unsigned short, g_fmtKynNumberOfPieces> { public: using TKynQuantity::TKynQuantity; };
class UKynNumberOfSkins : public TKynQuantity<unsigned short, g_fmtKynNumberOfSkins> { public: using TKynQuantity::TKynQuantity; };
class UKynNumberOfSkinsCube : public TKynQuantity<unsigned short, g_fmtKynNumberOfSkinsCube> { public: using TKynQuantity::TKynQuantity; };
// clang-format on

// The axis range of the trend plot. Its formatter is the one that changes after start-up:
// ReplaceFormatter puts a copy of another formatter (quantity, limits, default, both looks)
// in its place, and every range value, old or new, then shows as that quantity.
class DGraphRange : public TFormattedNumeric<double>
{
public:
    DGraphRange() : TFormattedNumeric<double>(GetGraphRangeFormatter()) {}
    explicit DGraphRange(double dValue)
        : TFormattedNumeric<double>(GetGraphRangeFormatter(), dValue)
    {
    }
    ~DGraphRange() override = default;

    static void ReplaceFormatter(TFormatter<double> const& other);
};
