// The instrument's report records as a trial of the desktop's fuzz target (selector 13,
// fuzz_desktop.h): the input's next byte chooses the record (axis options, equilibration,
// summary, tabular, trend plot, the standard list, the combined list, the user-defined report,
// its script list), the rest is its image. A record that reads is written, and what it writes
// must read back to the same bytes.
#include "fuzz_desktop.h"
#include "reportentries4170.h"
#include "reportlist4170.h"
#include "summaryreport.h"
#include "udrtype.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using namespace NKyn;

std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    if (record.Write(os) == 0 || os.str().size() != record.GetSize())
        std::abort();
    return os.str();
}

void ReportRecordsTrial(std::string const& bytes)
{
    // The lists hold the user-defined report as the program has them.
    static bool const s_fInstalled = (InstallUserReports4170(), true);
    if (bytes.empty() || !s_fInstalled)
        return;
    std::function<std::unique_ptr<CDataContainer>()> const aMake[] = {
        [] { return std::make_unique<CGraphAxisOptions>(); },
        [] { return std::make_unique<CEquilReportDataEdit>(eQuantityP1); },
        [] { return std::make_unique<CSummaryReportDataEdit>(); },
        [] { return std::make_unique<CTabularReportDataEdit>(CStr(L"Tabular"), 1); },
        [] {
            return std::make_unique<CTrendPlotDataEdit>(NTrendPlot::eXCycle, NTrendPlot::eYVolume,
                                                        true);
        },
        [] { return std::make_unique<CReportListStandard>(); },
        [] { return std::make_unique<CCombinedReportList4170>(); },
        [] { return std::make_unique<NKyn::CUDRType>(); },
        [] { return std::make_unique<CUDRScripts>(SUDRStateKyn::eMaxScripts); },
    };
    auto const& make = aMake[static_cast<unsigned char>(bytes[0]) % std::size(aMake)];
    std::unique_ptr<CDataContainer> pRecord = make();
    std::istringstream is(bytes.substr(1));
    if (pRecord->Read(is) == 0)
        return;
    std::string const s = Written(*pRecord);
    std::unique_ptr<CDataContainer> pAgain = make();
    std::istringstream again(s);
    if (pAgain->Read(again) == 0 || Written(*pAgain) != s)
        std::abort();
}
} // namespace

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(13, ReportRecordsTrial);
