/*
 * Runs the model's WriteXml through a CXmlStream and returns Finish's result.
 */
#include "reportxmlfile.h"

#include "reportmodel.h"
#include "xmlstream.h"

bool SaveReportXml(CReportModel const& model, std::ostream& os)
{
    CXmlStream xml(os);
    model.WriteXml(xml);
    return xml.Finish();
}
