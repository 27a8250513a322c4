// The document types of the program's samples and SPC options, registered once on the
// file manager the benchmarks' documents go through.
#pragma once

#include "coordsubset.h"
#include "filemanager.h"
#include "samplefamily4170.h"

#include <cstdint>

inline void RegisterBenchDocuments(CFileManager& manager)
{
    for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420, 596})
        manager.AddApplicationName(iType, CStr(L"4175"));
    SetDocumentFileManager(&manager);
    RegisterInstrumentTypes4170(CStr(L"4175"));
    RegisterDocumentTypes4170();
}
