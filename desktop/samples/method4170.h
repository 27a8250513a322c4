// NKyn::CMethod4170: the method document (type 1420, "*.MTH"): what new samples take their
// information, conditions, report choice and sample-ID settings from. It keeps no run of its
// own: its file carries the default sample's empty collected data and log.
#pragma once

#include "sample4170.h"

namespace NKyn
{
class CMethod4170 : public CSample4170
{
public:
    enum : std::uint16_t
    {
        eType = 1420
    };

    using CSample4170::CSample4170;

    // A sample just saved under a method's name holds the sample's own segment until the
    // method writes its own: it is read in its place.
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwReadType); }
    void OnLoad(CSubsetFile& rootFile) override;
    void OnLoaded() override;
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    int CreateEditors(CContainer* pFrame) override;
    int CreateBasicEditor(CContainer* pFrame) override;

private:
    std::uint16_t m_uwReadType = eType;
};
} // namespace NKyn
