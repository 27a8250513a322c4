// One trial of the desktop's readers of stored forms on outside bytes, chosen by the
// input's first byte:
//   0  a settings (INI) file: values read, one written and read back
//   1  an application log opened (converted or cut) and written to
//   2  an instrument log's entries, written again and read back alike
//   3  the CStr stored form          4  the SDateTime stored form
//   5  a dynamic table of plain elements
//   6  the file attributes (the current record and the legacy wide block)
// and, by the trials of the folders above this one (they register themselves):
//   7  TCP frames into the link's physical layer, from a peer on 127.0.0.1
//   8  messages to the link's endpoints: replies of channels 1-3 with sinks waiting for
//      them, the start-up channel with a download under way, a module's script channel
//   9  a shell library file, loaded, a folder added and saved, loaded again
//  10  a sample document's records read through its container file
//  11  the SPC records: variable and sample lists, store, sample record, report records,
//      the options record
//  12  a service-test run's collected data, tables and data blocks, and a script element
//  13  the instrument's report records and lists, the user-defined report and its scripts
//  14  the service-test report items: tagged items, 1-D and 2-D statistics, conditions,
//      item-list and log reports
//  21  a service-test document's parts: sample information, analysis conditions, report
//      options, report list
//  22  a service-test run's monitor record
//  23  the problem-diagnostic texts of a unit
//  24  a report script file's bytes decoded into its text
//  25  the diagnostic schedule of a unit
//  26  a picture file (enhanced metafile) an image pane plays
// (desktop/instrument/tests/fuzz_instrumentlink.cpp, desktop/document/selector/tests/
// fuzz_shelllibrary.cpp, desktop/samples/tests/fuzz_sampleparts.cpp,
// desktop/spc/tests/fuzz_spcrecords.cpp, desktop/servicetest/tests/fuzz_servicetest.cpp,
// desktop/scripts/tests/fuzz_reportrecords.cpp,
// desktop/servicetest/reports/tests/fuzz_scrreports.cpp,
// desktop/servicetest/document/tests/fuzz_scrdocument.cpp,
// desktop/servicetest/tests/fuzz_scranlmon.cpp, desktop/reports/viewer/tests/fuzz_emf.cpp;
// fuzztrials.h). Used by the
// fuzz target and by the corpus replays of the ordinary tests.
#pragma once

#include "fuzztrials.h"

using TDesktopFuzzTrials = TFuzzTrials<struct SDesktopFuzz, 27>;

inline int VtrFuzzDesktop(std::uint8_t const* pData, std::size_t uiSize)
{
    return TDesktopFuzzTrials::Run(pData, uiSize);
}
