// The instrument's report records as a trial of the desktop's fuzz target (selector 13,
// fuzz_desktop.h): the input's next byte chooses the record (axis options, equilibration,
// summary, tabular, trend plot, the standard list, the combined list, the user-defined report,
// its script list), the rest is its image. A record that reads is written, and what it writes
// must read back to the same bytes.
//
// And a script file's bytes decoded (selector 24): the code is one of the reader's, a text
// only where the file is kept, and every line of it ends CR LF (a CR may end the text).
#include "fuzz_desktop.h"
#include "reportentries4170.h"
#include "reportlist4170.h"
#include "scriptfiles.h"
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

namespace
{
void ScriptBytesTrial(std::string const& bytes)
{
    CStr sText;
    int const iCode = NScriptFiles::DecodeScriptBytes(bytes, sText);
    if (iCode < NScriptFiles::eReadAll || iCode > NScriptFiles::eTooLarge)
        std::abort();
    bool const fKept = iCode == NScriptFiles::eReadAll || iCode == NScriptFiles::eNotAscii;
    if (!fKept && !sText.IsEmpty())
        std::abort();
    std::wstring const& s = sText.Text();
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((s[i] == L'\n' && (i == 0 || s[i - 1] != L'\r')) ||
            (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] != L'\n'))
            std::abort();
}
} // namespace

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(13, ReportRecordsTrial);
[[maybe_unused]] bool const s_fScriptBytes = TDesktopFuzzTrials::Register(24, ScriptBytesTrial);
