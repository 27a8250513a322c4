// Conversions between the interpreter's objects and the engine's texts and records, on the
// interpreter thread. A missing key or a value of the wrong kind raises an interpreter
// error (boost::python::error_already_set), which ends the run with its traceback.
#pragma once

#include "boostpython.h"

#include "udrresults.h"

#include <vector>

// A Python text; anything else is a type error.
CStr PyToText(boost::python::object const& value);
boost::python::object TextToPy(CStr const& sText);
// Every item must convert to a double.
std::vector<double> ListToDoubles(boost::python::object const& list);

// The lists the "vtr" module filled, appended to the results in this order: graphs,
// tables, summaries. Dictionaries without a title or data are dropped.
void ConvertGraphs(boost::python::list const& graphs, CStr const& sPrefix, CUDRSubReport& results);
void ConvertTables(boost::python::list const& tables, CStr const& sPrefix, CUDRSubReport& results);
void ConvertSummaries(boost::python::list const& summaries, CStr const& sPrefix,
                      CUDRSubReport& results);
