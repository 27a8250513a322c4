// CCalSystem: a unit's calibration command set. So far it keeps the calibration record the
// instrument reported, saves and loads it as a calibration file (the 108-byte record behind
// a version byte) and writes it into the unit's information file; the calibration windows
// and commands come with the calibration wizards. InstallCalSystem makes the instrument
// system create one per unit.
#pragma once

#include "comfe.h"
#include "instrumentsystem4170.h"

#include <memory>

class CCalSystem : public CUnitCalSystem
{
public:
    enum : unsigned char
    {
        eFileVersion = 1
    };

    CCalSystem(CComOperTypes::SCalibration const& calibration, std::shared_ptr<CComOperFE> pOperFE,
               std::shared_ptr<CInstConfig4170> pConfig);

    void LoadCalibrationFile(CFileSpec const& file) override;
    void SaveCalibrationFile(CFileSpec const& file) override;
    void WriteCalibrationInfo(CInfoFileWriter& out) override;
    void CreateCalibrationWindows(std::shared_ptr<CInstLog> const& pLog) override;

    CComOperTypes::SCalibration const& GetCalibration() const { return m_Calibration; }
    // A pressure scale and a cell volume of cup 0 that are set.
    bool IsValid() const;

private:
    CComOperTypes::SCalibration m_Calibration;
    std::shared_ptr<CComOperFE> m_pOperFE;
    std::shared_ptr<CInstConfig4170> m_pConfig;
};

void InstallCalSystem();
