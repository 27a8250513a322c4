// The service-test report items as trials of the desktop's fuzz target (selectors 14 and 20,
// fuzz_desktop.h): the input's first byte chooses the reader (a tagged item of an item list,
// a 1-D or a 2-D statistics item, a show-if condition, an item-list or a log report), the rest is
// its stored image. A record that reads is written, and what it writes must read back and write
// alike. Selector 20 reads the summary report's records, the table and the histogram items the same
// way.
#include "fuzz_desktop.h"
#include "fuzz_records.h"
#include "scrgraphitem.h"
#include "scrhistogram.h"
#include "scrrpt.h"
#include "scrstatitems.h"
#include "scrsummary.h"
#include "scrtableitem.h"

#include <sstream>
#include <string>

namespace
{
void ReportItemTrial(std::string const& bytes)
{
    if (bytes.empty())
        return;
    std::string const sImage = bytes.substr(1);
    switch (static_cast<unsigned char>(bytes[0]) % 6)
    {
    case 0:
    {
        std::istringstream is(sImage);
        std::unique_ptr<CScrRptItem> const p = ReadScrRptItem(0, is);
        if (p)
            WrittenOrAbort(*p);
        break;
    }
    case 1:
        ReadWriteRead<CScrRpt1DStat>(sImage, 0u);
        break;
    case 2:
        ReadWriteRead<CScrRpt2DStat>(sImage, 0u);
        break;
    case 3:
        ReadWriteRead<CScrShowIfData>(sImage, 0u);
        break;
    case 4:
        ReadWriteRead<CScrRptData>(sImage, 0u);
        break;
    default:
        ReadWriteRead<CScrRptLog>(sImage);
        break;
    }
}

// Selector 20: the summary report, one of its variables, a table, histogram or graph item,
// or a sub-report.
void SummaryTrial(std::string const& bytes)
{
    if (bytes.empty())
        return;
    std::string const sImage = bytes.substr(1);
    switch (static_cast<unsigned char>(bytes[0]) % 6)
    {
    case 4:
        ReadWriteRead<CScrRptGraph>(sImage, 0u);
        break;
    case 3:
        ReadWriteRead<CScrRptHistogram>(sImage, 0u);
        break;
    case 0:
        ReadWriteRead<CScrRptSummary>(sImage, 0u);
        break;
    case 2:
        ReadWriteRead<CScrRptTable>(sImage, 0u);
        break;
    case 1:
        ReadWriteRead<CScrRptSummaryVar>(sImage, 0u);
        break;
    default:
        ReadWriteRead<CScrSummarySubRpt>(sImage, 0u, nullptr);
        break;
    }
}

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(14, ReportItemTrial);
[[maybe_unused]] bool const s_fSummaryRegistered = TDesktopFuzzTrials::Register(20, SummaryTrial);
} // namespace
