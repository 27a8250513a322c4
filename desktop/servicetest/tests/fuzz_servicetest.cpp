// The service-test records as a trial of the desktop's fuzz target (selector 12,
// fuzz_desktop.h): the input's first byte chooses the reader (the collected data, one of its
// tables, a data block, a script element with its steps), the rest is its stored image. A
// record that reads is written, and what it writes must read back and write alike. The
// problem-diagnostic texts (selector 23) and the diagnostic schedule (selector 25) are read
// alike.
#include "fuzz_desktop.h"
#include "fuzz_records.h"
#include "probdiag.h"
#include "scranlscript.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrschedule.h"

#include <memory>
#include <sstream>
#include <string>

namespace
{
void ServiceTestTrial(std::string const& bytes)
{
    if (bytes.empty())
        return;
    RegisterScriptCatalogue();
    std::string const sImage = bytes.substr(1);
    switch (static_cast<unsigned char>(bytes[0]) % 4)
    {
    case 0:
        ReadWriteRead<CScrCollectedData>(sImage, static_cast<CCoordSubset*>(nullptr));
        break;
    case 1:
        ReadWriteRead<CScrCollTableData>(sImage, static_cast<CScrCollectedData*>(nullptr));
        break;
    case 2:
        ReadWriteRead<CScrCollDataBlock>(sImage, std::uint16_t{2000}, std::uint16_t{0},
                                         static_cast<CCoordSubset*>(nullptr));
        break;
    default:
        ReadWriteRead<CScrAnlScript>(sImage, std::uint32_t{0});
        break;
    }
}

void ProblemDiagnosticTrial(std::string const& bytes)
{
    ReadWriteRead<CProblemDiagnosticData>(bytes, static_cast<CFileManager*>(nullptr));
}

void ScheduleTrial(std::string const& bytes)
{
    ReadWriteRead<CScrScheduleDiagnosticData>(bytes, static_cast<CFileManager*>(nullptr));
}

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(12, ServiceTestTrial);
[[maybe_unused]] bool const s_fProblemDiagnostics =
    TDesktopFuzzTrials::Register(23, ProblemDiagnosticTrial);
[[maybe_unused]] bool const s_fSchedule = TDesktopFuzzTrials::Register(25, ScheduleTrial);
} // namespace
