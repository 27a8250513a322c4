#include "fuzz_controller.h"

#include "amcontrol.h"
#include "collecteddata.h"
#include "commtcpbase.h"
#include "setupoptions.h"
#include "sharedsetup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
std::string const& TrialFolder()
{
    static std::string const s = []
    {
        std::string sTemplate = (std::filesystem::temp_directory_path() / "vtrfuzzXXXXXX").string();
        char* psz = ::mkdtemp(sTemplate.data());
        return std::string(psz ? psz : "/tmp") + "/";
    }();
    return s;
}

void DataFileTrial(std::string const& bytes)
{
    std::string const sPath = TrialFolder() + "trial.dat";
    {
        std::ofstream os(sPath, std::ios::binary | std::ios::trunc);
        os << bytes;
    }
    CCollectedData data("4170", "0815", 10, CCollectedData::eAnalysis);
    data.LoadDataFile(sPath);
    // Whatever a damaged file left is sound to write and reads back.
    std::string const sText = data.FormatDataFile(0);
    {
        std::ofstream os(sPath, std::ios::binary | std::ios::trunc);
        os << sText;
    }
    CCollectedData again("4170", "0815", 10, CCollectedData::eAnalysis);
    again.LoadDataFile(sPath);
    std::filesystem::remove(sPath);
}

void OptionsTrial(std::string const& bytes, bool fCommon)
{
    SSetupOptions const saved = *SSetupOptions::Instance();
    SSharedSetup shared;
    SSetupOptions& options = *SSetupOptions::Instance();
    options = SSetupOptions();
    options.Bind(&shared);
    std::istringstream is(bytes);
    if (fCommon)
    {
        options.ReadCommonSettingsFile(is);
        std::istringstream again(options.CommonSettingsFileText(8));
        options.ReadCommonSettingsFile(again);
    }
    else
    {
        options.ReadOptionsFile(is);
        std::istringstream again(options.OptionsFileText(8));
        options.ReadOptionsFile(again);
    }
    options = saved;
    SSetupOptions::SetCellDependentTypes(eNormalCell);
    SSetupOptions::SetPressureDependentTypes(false);
}

void CalibrationTrial(std::string const& bytes)
{
    std::int32_t iChamber = 0;
    std::uint32_t ulOptions = 0;
    SCalibrationData s;
    if (!CAMControl::DecodeFile(bytes, iChamber, ulOptions, s))
        return;
    CAMControl::IsCalibrationGood(s);
    if (CAMControl::EncodeFile(iChamber, ulOptions, s) != bytes)
        std::abort();
}

void DatagramTrial(std::string const& bytes)
{
    CCommTCPBase::SInstrumentIPAddr d;
    if (!d.Decode(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size()))
        return;
    if (d.Model().size() > 4 || d.Serial().size() > 4)
        std::abort();
    d.Address();
}
} // namespace

int VtrFuzzController(std::uint8_t const* pData, std::size_t uiSize)
{
    if (uiSize < 1)
        return 0;
    std::string const bytes(reinterpret_cast<char const*>(pData) + 1, uiSize - 1);
    switch (pData[0] % 5)
    {
    case 0:
        DataFileTrial(bytes);
        break;
    case 1:
        OptionsTrial(bytes, false);
        break;
    case 2:
        OptionsTrial(bytes, true);
        break;
    case 3:
        CalibrationTrial(bytes);
        break;
    default:
        DatagramTrial(bytes);
        break;
    }
    return 0;
}
