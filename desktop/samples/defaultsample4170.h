// NKyn::CDefaultSample4170: the default sample the application keeps per instrument type
// (its file a "*.SMP" file in the data folder): new samples without a method take its
// settings, and its sample-ID control numbers them. It is saved like a sample, with its
// sample-ID control besides.
#pragma once

#include "sample4170.h"

namespace NKyn
{
class CDefaultSample4170 : public CSample4170
{
public:
    using CSample4170::CSample4170;

    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    int CreateEditors(CContainer* pFrame) override;
    int CreateBasicEditor(CContainer* pFrame) override;
};
} // namespace NKyn
