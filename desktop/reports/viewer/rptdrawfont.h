// The window layer's font for a report font on a device of some dots per inch, and the line
// height a text in it takes there; shared by the report panes and the graph window.
#pragma once

#include "reportitem.h"
#include "windc.h"

SFontDesc FontOf(SRptFont const& font, int iDpi);
int LineHeightOf(IDeviceContext& dc, SFontDesc const& font);
