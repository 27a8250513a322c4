// The service-test document's parts as a trial of the desktop's fuzz target (selector 21,
// fuzz_desktop.h): the input's first byte chooses the reader (the sample information, the
// analysis conditions, the report options, the report list), the rest is its stored image.
// A record that reads is written, and what it writes must read back and write alike.
#include "fuzz_desktop.h"
#include "fuzz_records.h"
#include "scranalysiscond.h"
#include "scranlstep.h"
#include "scrreportopt.h"
#include "scrsampleinfo.h"

#include <string>

namespace
{
void ServiceTestDocumentTrial(std::string const& bytes)
{
    if (bytes.empty())
        return;
    RegisterScriptCatalogue();
    std::string const sImage = bytes.substr(1);
    auto* const pNoDocument = static_cast<CCoordSubset*>(nullptr);
    switch (static_cast<unsigned char>(bytes[0]) % 4)
    {
    case 0:
        ReadWriteRead<CScrSampleInfo>(sImage, std::uint32_t{0}, pNoDocument);
        break;
    case 1:
        ReadWriteRead<CScrAnalysisCond>(sImage, std::uint32_t{0}, pNoDocument);
        break;
    case 2:
        ReadWriteRead<CScrReportOpt>(sImage, std::uint32_t{0}, pNoDocument);
        break;
    default:
        ReadWriteRead<CScrRptList>(sImage, std::uint32_t{0});
        break;
    }
}

[[maybe_unused]] bool const s_fRegistered =
    TDesktopFuzzTrials::Register(21, ServiceTestDocumentTrial);
} // namespace
