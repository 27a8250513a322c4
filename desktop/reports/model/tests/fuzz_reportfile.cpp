#include "fuzz_reportfile.h"

#include "reportitem.h"
#include "reportmodel.h"
#include "reportxmlfile.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
std::string Written(CReportModel const& model)
{
    std::ostringstream os;
    model.WriteReportFile(os);
    return os.str();
}
} // namespace

bool VtrReportFileTrial(std::uint8_t const* pData, std::size_t uiSize)
{
    std::string const bytes(reinterpret_cast<char const*>(pData), uiSize);
    CReportItemIdentity::Reset();
    CReportModel model;
    {
        std::istringstream is(bytes);
        model.ReadReportFile(is);
    }
    std::string const first = Written(model);
    CReportModel again;
    {
        std::istringstream is(first);
        again.ReadReportFile(is);
    }
    std::string const second = Written(again);
    CReportModel third;
    {
        std::istringstream is(second);
        third.ReadReportFile(is);
    }
    std::ostringstream xml;
    SaveReportXml(model, xml);
    // Whatever a damaged file left in the model is a sound model: once its own file has been
    // read (which rebinds what the damage left unbound, such as a table column naming another
    // column than the one its id binds), that file reads back to the same content.
    return Written(third) == second;
}

int VtrFuzzReportFile(std::uint8_t const* pData, std::size_t uiSize)
{
    if (!VtrReportFileTrial(pData, uiSize))
        std::abort();
    return 0;
}
