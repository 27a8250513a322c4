#include "fuzz_reportfile.h"

#include "reportitem.h"
#include "reportmodel.h"

#include <pugixml.hpp>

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
    pugi::xml_document doc;
    model.WriteXml(doc);
    std::ostringstream xml;
    doc.save(xml, "\t", pugi::format_write_bom);
    // Whatever a damaged file left in the model is a sound model: its own file reads back
    // to the same content.
    return Written(again) == first;
}

int VtrFuzzReportFile(std::uint8_t const* pData, std::size_t uiSize)
{
    if (!VtrReportFileTrial(pData, uiSize))
        std::abort();
    return 0;
}
