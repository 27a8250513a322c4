// Analysed sample documents of this instrument for the program's SPC walk, written through
// the samples library (with the program's report options) into a folder: sample i (S01.SMP,
// ...) has mass 2 + i / 10 g and eight equal cycles on cell 12.5 and expansion 8.75 cm3
// whose volume falls with i. The mass and volume the SPC reports must show come back.
#pragma once

#include "collecteddata4170.h"
#include "defaultsample4170.h"
#include "filesubsystem.h"
#include "method4170.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace NSpcSamples
{
struct SSample
{
    std::string m_sName;
    double m_dMass;
    double m_dVolume;
};

class CFiles : public CFileSubsystem
{
public:
    CFiles() : CFileSubsystem(CStr(L"4175")) {}
    void SetDefault(std::uint16_t uwType, CCoordSubset* p) { m_mapDefaults[uwType].reset(p); }
};

inline constexpr double s_dCell = 12.5;
inline constexpr double s_dExpansion = 8.75;

// The samples, or none when one could not be written.
inline std::vector<SSample> Write(std::filesystem::path const& folder, int iCount)
{
    CFiles files;
    CFileManager& manager = files.GetFileManager();
    for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
        manager.AddApplicationName(iType, CStr(L"4175"));
    SetDocumentFileManager(&manager);
    RegisterInstrumentTypes4170(CStr(L"4175"));
    InstallReportOptions4170();
    RegisterDocumentTypes4170();
    std::filesystem::path const defaults = folder / "defaults";
    std::filesystem::create_directories(defaults);
    files.SetDefault(
        1401, CreateDefaultSample4170(manager, CFileSpec(CStr((defaults / "4175.SMP").wstring())),
                                      CStr(L"4175"), CCoordSubset::eModeEdit));
    files.SetDefault(
        1420, CreateMethod4170(CFileSpec(CStr((defaults / "default.MTH").wstring())), 4, false));
    std::vector<SSample> samples;
    for (int i = 1; i <= iCount; ++i)
    {
        char acName[16];
        std::snprintf(acName, sizeof acName, "S%02d", i);
        CFileSpec const path(CStr((folder / (std::string(acName) + ".SMP")).wstring()));
        std::unique_ptr<NKyn::CSample4170> p(
            dynamic_cast<NKyn::CSample4170*>(CreateSample4170(path, CCoordSubset::eModeEdit)));
        if (!p)
            break;
        double const dMass = 2 + i / 10.0;
        p->GetInfo().m_Mass.m_SampleMass = DSampleMass(dMass);
        NKyn::CCollectedData4170& data = p->GetCollected();
        NKyn::SCellVolumes set;
        set.m_CellVolume = DKynCellVolume(s_dCell);
        set.m_ExpansionVolume = DKynExpansionVolume(s_dExpansion);
        data.SetCalibrationSet(0, set);
        data.SelectCalibrationSet(0, 1);
        // V = cell - expansion / (P1 / P2 - 1) from the pressures as stored (floats).
        float const fP1 = 18.0f;
        float const fP2 = static_cast<float>(6.4 + i / 50.0);
        double const dVolume = s_dCell - s_dExpansion / (double(fP1) / double(fP2) - 1);
        for (std::uint16_t c = 0; c < 8; ++c)
            data.PutAnalysisCycle(fP1, fP2, 21.0f, 0, 0, c);
        data.SetStartTime(static_cast<TTime64>(1700000000 + 3600 * i));
        p->SetStatus(CSampleBase::eStatusAnalysed);
        if (p->Save(CFileSpec()) == 0)
            break;
        samples.push_back({acName, dMass, dVolume});
    }
    SetDocumentFileManager(nullptr);
    if (static_cast<int>(samples.size()) != iCount)
        samples.clear();
    std::filesystem::remove_all(defaults);
    return samples;
}
} // namespace NSpcSamples
