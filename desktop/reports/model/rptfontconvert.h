// Between a report font record and the font a font dialog shows for a device: the record
// keeps its size in hundredths of an inch, the dialog a pixel height (negative: the
// character height). A device that tells no resolution counts as 96 pixels per inch. The
// font dialog itself comes with the item panes' font editing.
#pragma once

#include "reportitem.h"

#include <string>

enum : int
{
    eDefaultPixelsPerInch = 96
};

// The resolution to convert with: 96 for a device that gives none.
int FontPixelsPerInch(int iDeviceValue);
// The dialog's font for the record (a record using a style shows the style's face, size
// and effects; the escapement is always the record's).
SRptLogFont FontForDialog(SRptFont const& font, int iPixelsPerInch);
// The size in hundredths of an inch whose height on the device is the given one.
int FontSizeFromHeight(int iHeight, int iPixelsPerInch);
// The dialog's style text for a font: "Bold", "Bold Italic", "Italic" or "Regular".
std::wstring FontStyleText(SRptLogFont const& lf);
// The dialog's font into the record: effects, size and face (colour and style fields stay).
void StoreDialogFont(SRptLogFont const& lf, int iPixelsPerInch, SRptFont& font);
