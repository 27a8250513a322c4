// The XML form of a report model as a file: UTF-8 with a byte-order mark, the declaration
// <?xml version="1.0"?>, one element per line without indentation and lines ending CR LF,
// as the text-mode stream of the program's home platform writes it. The report view's XML
// saving writes its file through this.
#pragma once

#include <iosfwd>

class CReportModel;

// False when the stream failed.
bool SaveReportXml(CReportModel const& model, std::ostream& os);
