#include "fuzz_reportfile.h"

#include "reportitem.h"
#include "reportmodel.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>

int VtrFuzzReportFile(std::uint8_t const* pData, std::size_t uiSize)
{
    std::string const bytes(reinterpret_cast<char const*>(pData), uiSize);
    CReportItemIdentity::Reset();
    CReportModel model;
    {
        std::istringstream is(bytes);
        model.ReadReportFile(is);
    }
    std::ostringstream os;
    model.WriteReportFile(os);
    {
        CReportModel again;
        std::istringstream is(os.str());
        again.ReadReportFile(is);
    }
    pugi::xml_document doc;
    model.WriteXml(doc);
    std::ostringstream xml;
    doc.save(xml, "\t", pugi::format_write_bom);
    return 0;
}
