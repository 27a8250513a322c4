#include "instrumentquantities.h"

#include "globalformatters.h"

#include "units.h"

namespace
{
CQuantity const s_qtyNeutral;

TFormatter<double> Make(CQuantity const& quantity, double dMinimum, double dMaximum,
                        double dDefault, int iWidth, int iPrecision)
{
    return MakeFixedFormatter(quantity, dMinimum, dMaximum, dDefault, iWidth, iPrecision);
}
} // namespace

TFormatter<double> const g_fmtKynSampleMass = Make(CQuantity(&SampleMass), 0, 25000, 1, 10, 4);
TFormatter<double> const g_fmtKynDensity = Make(CQuantity(&Density), 0.0001, 99.9999, 1, 7, 4);
TFormatter<double> const g_fmtKynEquilRate =
    Make(CQuantity(&GaugePressureRate), 0.0001, 99, 0.005, 7, 4);
TFormatter<double> const g_fmtKynEquilTime = Make(CQuantity(&TimeSeconds), 10, 99999, 10, 5, 0);
TFormatter<double> const g_fmtKynFillPressure = Make(CQuantity(&GaugePressure), 0, 500, 19.5, 7, 3);
TFormatter<double> const g_fmtKynVolume = Make(CQuantity(&Volume_cm), 0.001, 9999.9999, 1, 9, 4);
TFormatter<double> const g_fmtKynSpecificGravity = Make(s_qtyNeutral, 0.0001, 99.9999, 1, 7, 4);
TFormatter<double> const g_fmtKynPoreVolume = Make(CQuantity(&PoreVolume), 0, 99.9999, 1, 7, 4);
TFormatter<double> const g_fmtKynConcentration = Make(CQuantity(&Percent), 0, 100, 0, 8, 4);
TFormatter<double> const g_fmtKynPercentPorosity = Make(CQuantity(&Percent), 0, 100, 0, 6, 2);
TFormatter<double> const g_fmtKynTemperature = Make(CQuantity(&Temperature_C), 0, 52, 20, 5, 2);
TFormatter<double> const g_CountFormatter = Make(s_qtyNeutral, 1, 999, 5, 3, 0);
