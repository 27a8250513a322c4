// The formatters of the instrument's named quantities: one per quantity, named after it,
// fixing its unit family, limits, default and look for every value of that quantity in the
// documents, reports and the SPC catalogue. Built by this file's start-up code like the
// shared formatters of globalformatters.h and never changed. Only the quantities that the
// SPC catalogue reads are here so far.
#pragma once

#include "formatter.h"

extern TFormatter<double> const g_fmtKynSampleMass;
extern TFormatter<double> const g_fmtKynDensity;
extern TFormatter<double> const g_fmtKynEquilRate;
extern TFormatter<double> const g_fmtKynEquilTime;
extern TFormatter<double> const g_fmtKynFillPressure;
extern TFormatter<double> const g_fmtKynVolume;
extern TFormatter<double> const g_fmtKynSpecificGravity;
extern TFormatter<double> const g_fmtKynPoreVolume;
extern TFormatter<double> const g_fmtKynConcentration;
extern TFormatter<double> const g_fmtKynPercentPorosity;
extern TFormatter<double> const g_fmtKynTemperature;
// Counts of cycles and purges where they are plain numbers (report columns, SPC).
extern TFormatter<double> const g_CountFormatter;
