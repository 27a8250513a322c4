// Old or damaged trace records for the collected data's tests: the records are written raw
// into a new sequential segment of the document's file, and the stored part is made to name
// that segment (its id is the first field after the collected-data head).
#pragma once

#include "collecteddatabase.h"
#include "coordsubset.h"
#include "seqsegment.h"
#include "subsetfile.h"

#include <string>

// The part's bytes naming the new segment; empty when the records could not be written.
inline std::string PartWithTraces(CCoordSubset& document, std::string part,
                                  std::string const& records)
{
    CSubsetFile* pFile = document.GetRootFile();
    if (!pFile)
        return std::string();
    std::shared_ptr<CWriteSegment> pWriter = pFile->OpenWriter(&document);
    if (!pWriter->Write(records.data(), static_cast<std::uint32_t>(records.size())).IsOk())
        return std::string();
    std::int16_t const iId = pWriter->GetId();
    std::size_t const uiAt = CollectedDataBase(nullptr).GetSize();
    part[uiAt] = static_cast<char>(iId & 0xFF);
    part[uiAt + 1] = static_cast<char>(iId >> 8);
    return part;
}
