#include "fuzz_controller.h"

#include "amcontrol.h"
#include "chainframes.h"
#include "collecteddata.h"
#include "commtcpbase.h"
#include "hexrecord.h"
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
void DataFileTrial(std::string const& bytes)
{
    std::string const sPath = FuzzTrialFolder() + "trial.dat";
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
// One record per line, as the boot loader takes them.
void HexTrial(std::string const& bytes)
{
    std::string_view rest(bytes);
    while (!rest.empty())
    {
        std::size_t const uiEnd = std::min(rest.find('\n'), rest.size());
        std::string_view const line = rest.substr(0, uiEnd);
        rest.remove_prefix(std::min(uiEnd + 1, rest.size()));
        std::size_t const uiLength = HexRecordLength(line);
        SHexRecord record;
        if (CheckHexRecord(line, record) == EHexRecordResult::eGood &&
            (uiLength != line.size() || line.size() != 11 + 2 * record.aubData.size()))
            std::abort();
        HexRecordResultName(CheckHexRecord(line, record));
    }
}

// A frame as a module reads it, and a calibration's fields written back as they were read.
void ChainFrameTrial(std::string const& bytes)
{
    SChainFrame frame;
    if (SplitFrame(bytes, frame))
    {
        for (std::string_view const field : SplitFields(frame.sFields))
        {
            std::int32_t l = 0;
            float f = 0;
            ParseInt32(field, l);
            ParseFloat(field, f);
            if (!field.empty())
                ValveBits(field[0]);
        }
    }
    SModuleCalibration cal;
    if (ParseCalibrationFields(bytes, cal))
    {
        SModuleCalibration again;
        if (!ParseCalibrationFields(FormatCalibrationFields(cal), again) ||
            FormatCalibrationFields(again) != FormatCalibrationFields(cal))
            std::abort();
    }
}
[[maybe_unused]] bool const s_fRegistered =
    TControllerFuzzTrials::Register(0, DataFileTrial) &&
    TControllerFuzzTrials::Register(1,
                                    [](std::string const& bytes) { OptionsTrial(bytes, false); }) &&
    TControllerFuzzTrials::Register(2,
                                    [](std::string const& bytes) { OptionsTrial(bytes, true); }) &&
    TControllerFuzzTrials::Register(3, CalibrationTrial) &&
    TControllerFuzzTrials::Register(4, DatagramTrial) &&
    TControllerFuzzTrials::Register(5, HexTrial) &&
    TControllerFuzzTrials::Register(6, ChainFrameTrial);
} // namespace
