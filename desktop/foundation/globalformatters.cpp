#include "globalformatters.h"

#include "units.h"

#include <limits>

namespace
{
CQuantity const s_qtyEmpty;

} // namespace

TFormatter<double> MakeFixedFormatter(CQuantity const& quantity, double dMinimum,
                                      double dMaximum, double dDefault, int iWidth,
                                      int iPrecision)
{
    SFormatSpec const padded{iWidth, iPrecision, SFormatSpec::eFixed, 0.0, 0.0, 0};
    SFormatSpec const unpadded{0, iPrecision, SFormatSpec::eFixed, 0.0, 0.0, 0};
    return TFormatter<double>(dMinimum, dMaximum, dDefault, padded, unpadded, quantity);
}

namespace
{
TFormatter<double> Make(CQuantity const& quantity, double dMinimum, double dMaximum,
                        double dDefault, int iWidth, int iPrecision)
{
    return MakeFixedFormatter(quantity, dMinimum, dMaximum, dDefault, iWidth, iPrecision);
}
} // namespace

TFormatter<double> const g_fmtActiveGasPctConc = Make(CQuantity(&Percent), 0, 100, 0, 7, 3);
TFormatter<double> const g_fmtAdsorbateCSArea =
    Make(CQuantity(&Area_nm), 0.001, 99.999, 0.162, 6, 3);
TFormatter<double> const g_fmtAdsorbateMolWeight = Make(s_qtyEmpty, 2, 1000, 28.01, 7, 2);
TFormatter<double> const g_fmtMFCGasConstant = Make(s_qtyEmpty, 0.01, 2, 1, 5, 3);
TFormatter<double> const g_fmtManifoldPress = Make(CQuantity(&GasPressure), 0.01, 7650, 925, 7, 2);
TFormatter<double> const g_fmtKelvin = Make(CQuantity(&AbsTemp), 0, 1000, 0, 7, 2);
TFormatter<double> const g_fmtHardSphereDiameter = Make(CQuantity(&Length), 1, 10, 3.86, 4, 1);
TFormatter<double> const g_fmtVaporParamA = Make(s_qtyEmpty, 0, 9999.9999, 0, 9, 4);
TFormatter<double> const g_fmtVaporParamB = Make(s_qtyEmpty, 0, 9999.9999, 0, 9, 4);
TFormatter<double> const g_fmtVaporParamC = Make(s_qtyEmpty, -400, 0, 0, 9, 4);
TFormatter<double> const g_fmtVaporTemperature =
    Make(CQuantity(&AbsTempInternalC), 20, 43, 43, 4, 1);
TFormatter<double> const g_fmtThermalConductivity = Make(s_qtyEmpty, 0.01, 100, 1, 6, 2);
TFormatter<double> const g_fmtBitmapWidth = Make(CQuantity(&PictureSize), 0.1, 7.5, 2, 5, 3);
TFormatter<double> const g_fmtBitmapHeight = Make(CQuantity(&PictureSize), 0.1, 7.5, 0.25, 5, 3);
TFormatter<double> const g_fmtAxisValue = Make(s_qtyEmpty, -10000, 10000, 0, 11, 4);
TFormatter<double> const g_fmtNSigma = Make(s_qtyEmpty, 0, 9, 3, 3, 1);
TFormatter<double> const g_fmtSampleMass = Make(CQuantity(&SampleMass), 0.0001, 999.9999, 1, 8, 4);
TFormatter<double> const g_fmtSampleDensity = Make(CQuantity(&Density), 0, 99.999, 1, 6, 3);
TFormatter<double> const g_fmtGeneral0 = Make(s_qtyEmpty, std::numeric_limits<double>::min(),
                                              std::numeric_limits<double>::max(), 0, 12, 0);
