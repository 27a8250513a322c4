// A service-test run's monitor record as a trial of the desktop's fuzz target (selector 22,
// fuzz_desktop.h): the input is the stored record; one that reads writes its 1290 bytes back
// alike.
#include "fuzz_desktop.h"
#include "scranlmonrecord.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
void AnlMonRecordTrial(std::string const& bytes)
{
    SScrAnlMonRecord r;
    std::istringstream is(bytes);
    if (!r.Read(is))
        return;
    std::ostringstream os;
    r.Write(os);
    if (os.str() != bytes.substr(0, SScrAnlMonRecord::eSize))
        std::abort();
}

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(22, AnlMonRecordTrial);
} // namespace
