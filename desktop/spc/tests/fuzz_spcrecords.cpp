// The SPC records as a trial of the desktop's fuzz target (selector 11, fuzz_desktop.h): the
// input's next byte chooses the record (the variable list, the sample list, the store, a
// sample record, a graph set, the tabular report, the whole options record), the rest is its
// image. A record that reads is written, and what it writes must read back to the same bytes.
#include "fuzz_desktop.h"
#include "spcopt.h"
#include "spcreport.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace
{
std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    if (record.Write(os) == 0 || os.str().size() != record.GetSize())
        std::abort();
    return os.str();
}

void SpcRecordsTrial(std::string const& bytes)
{
    static NKyn::CSPCOpt s_Owner(nullptr, CFileSpec(), CCoordSubset::eModeEdit, nullptr);
    if (bytes.empty())
        return;
    std::function<std::unique_ptr<CDataContainer>()> const aMake[] = {
        [] { return std::make_unique<NKyn::CSPCVarList>(); },
        [] { return std::make_unique<CSPCSampleList>(6); },
        [] { return std::make_unique<CSPCAllData>(&s_Owner); },
        [] { return std::make_unique<CSPCData>(); },
        [] { return std::make_unique<CSPCGraphSet>(nullptr, 583); },
        [] { return std::make_unique<CSPCTabularReport>(nullptr); },
        [] { return std::make_unique<NKyn::CSPCOpt>(nullptr, CFileSpec(), 4, nullptr); },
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

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(11, SpcRecordsTrial);
