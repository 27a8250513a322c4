#include "calsystem.h"

#include "instlog.h"

#include <fstream>

CCalSystem::CCalSystem(CComOperTypes::SCalibration const& calibration,
                       std::shared_ptr<CComOperFE> pOperFE,
                       std::shared_ptr<CInstConfig4170> pConfig)
    : m_Calibration(calibration), m_pOperFE(std::move(pOperFE)), m_pConfig(std::move(pConfig))
{
}

bool CCalSystem::IsValid() const
{
    using T = CComOperTypes::SCalibration;
    return m_Calibration.Get(T::cfPressureScale) != 0.0f &&
           m_Calibration.Get(T::cfCellVolume, T::CupBase(0)) > 0.0f;
}

void CCalSystem::SaveCalibrationFile(CFileSpec const& file)
{
    std::ofstream out(file.GetNativePath(), std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(eFileVersion));
    out.write(reinterpret_cast<char const*>(m_Calibration.m_aubBytes),
              CComOperTypes::SCalibration::eSize);
}

void CCalSystem::LoadCalibrationFile(CFileSpec const& file)
{
    std::ifstream in(file.GetNativePath(), std::ios::binary);
    char cVersion = 0;
    CComOperTypes::SCalibration calibration;
    if (!in.get(cVersion) || static_cast<unsigned char>(cVersion) != eFileVersion ||
        !in.read(reinterpret_cast<char*>(calibration.m_aubBytes),
                 CComOperTypes::SCalibration::eSize))
        return;
    m_Calibration = calibration;
    if (m_pOperFE && m_pConfig)
        m_pOperFE->SendCalibration(m_Calibration,
                                   static_cast<unsigned char>(m_pConfig->GetUnit() - 1));
}

void CCalSystem::WriteCalibrationInfo(CInfoFileWriter& out)
{
    using T = CComOperTypes::SCalibration;
    auto const line = [&](wchar_t const* pszName, double d)
    { out.WriteLine(CStr(MakeFormat(L"%s %g") % pszName % d)); };
    line(L"Pressure offset", m_Calibration.Get(T::cfPressureOffset));
    line(L"Pressure scale", m_Calibration.Get(T::cfPressureScale));
    line(L"Temperature offset", m_Calibration.Get(T::cfTemperatureOffset));
    for (std::size_t uiCup = 0; uiCup < 3; ++uiCup)
    {
        out.WriteLine(CStr(MakeFormat(L"Cup %u cell volume %g") % uiCup %
                           m_Calibration.Get(T::cfCellVolume, T::CupBase(uiCup))));
        out.WriteLine(CStr(MakeFormat(L"Cup %u expansion volume %g") % uiCup %
                           m_Calibration.Get(T::cfExpansionVolume, T::CupBase(uiCup))));
    }
}

void CCalSystem::CreateCalibrationWindows(std::shared_ptr<CInstLog> const& pLog)
{
    if (m_pConfig)
        m_pConfig->WarnIfUncalibrated(pLog.get(), IsValid());
}

void InstallCalSystem()
{
    SetCalSystemFactory(
        [](CComOperTypes::SCalibration const& calibration, std::shared_ptr<CComOperFE> pOperFE,
           std::shared_ptr<CInstConfig4170> pConfig) -> std::unique_ptr<CUnitCalSystem> {
            return std::make_unique<CCalSystem>(calibration, std::move(pOperFE),
                                                std::move(pConfig));
        });
}
