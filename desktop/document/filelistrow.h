// SFileListRow: one row of a folder's file list, as the attribute cache builds it, the
// open-file manager gives it its folder and the file selector shows it.
#pragma once

#include "cstr.h"
#include "datetime.h"

#include <cstdint>

struct SFileListRow
{
    CStr m_sFileName;      // name with extension
    CStr m_sFolder;        // the file's folder; empty until the manager sets it
    CStr m_sDisplayName;   // attribute 4, the description column
    CStr m_sCreator;       // attribute 0, the application that wrote the file
    CStr m_sText9;         // attribute 9
    bool m_fFlag1 = false; // copied with the row; the list itself never reads them
    bool m_fFlag2 = false;
    TTime64 m_tWriteTime = 0;
    std::uint16_t m_uwNumber = 0; // attribute 3, the status, as a number
    bool m_fSelected = false;     // the row was selected when the list was filled
    CStr m_sStatusText;           // the text of the status entry of the same value
    bool m_fFolder = false;       // a subfolder, listed to be opened, never chosen
};
