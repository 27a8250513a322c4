#include "reportxmlfile.h"

#include "reportmodel.h"

#include <pugixml.hpp>

#include <ostream>
#include <sstream>

bool SaveReportXml(CReportModel const& model, std::ostream& os)
{
    pugi::xml_document doc;
    model.WriteXml(doc);
    std::ostringstream lf;
    doc.save(lf, "\t", pugi::format_write_bom, pugi::encoding_utf8);
    // Every line feed becomes CR LF, inside texts too, as a text-mode stream of the home
    // platform writes them.
    std::string const s = lf.str();
    std::string crlf;
    crlf.reserve(s.size() + s.size() / 16);
    for (char const c : s)
    {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    os.write(crlf.data(), static_cast<std::streamsize>(crlf.size()));
    os.flush();
    return os.good();
}
