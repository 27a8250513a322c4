// The program's shared formatters: each the definition of one kind of field (quantity,
// limits, default, look) that the gas description, the report options, statistical process
// control, the sample editor and the graph axes bind their values to. Built before the
// program's main entry by this file's start-up code and never changed; they hold pointers
// to the quantity kinds and read the kinds' indices only when they convert a value.
#pragma once

#include "formatter.h"

// A fixed-point formatter, as every shared one is: running text drops the padding only.
TFormatter<double> MakeFixedFormatter(CQuantity const& quantity, double dMinimum,
                                      double dMaximum, double dDefault, int iWidth,
                                      int iPrecision);

extern TFormatter<double> const g_fmtActiveGasPctConc;
extern TFormatter<double> const g_fmtAdsorbateCSArea;
extern TFormatter<double> const g_fmtAdsorbateMolWeight;
extern TFormatter<double> const g_fmtMFCGasConstant;
extern TFormatter<double> const g_fmtManifoldPress;
extern TFormatter<double> const g_fmtKelvin;
extern TFormatter<double> const g_fmtHardSphereDiameter;
extern TFormatter<double> const g_fmtVaporParamA;
extern TFormatter<double> const g_fmtVaporParamB;
extern TFormatter<double> const g_fmtVaporParamC;
extern TFormatter<double> const g_fmtVaporTemperature;
extern TFormatter<double> const g_fmtThermalConductivity;
extern TFormatter<double> const g_fmtBitmapWidth;
extern TFormatter<double> const g_fmtBitmapHeight;
extern TFormatter<double> const g_fmtAxisValue;
extern TFormatter<double> const g_fmtNSigma;
extern TFormatter<double> const g_fmtSampleMass;
extern TFormatter<double> const g_fmtSampleDensity;
// A placeholder number: its lower limit is above zero yet shows as 0, so a value set to 0
// (or to a small negative one that shows as 0) becomes the smallest positive double.
extern TFormatter<double> const g_fmtGeneral0;
