// The fixed texts and board paths of the console, the set-up files, the spoolers and the
// quality tests, in one place so that every user reads the same value. All are constant
// data, one copy for the whole program, ready before any start-up code runs, so no source
// depends on the order of the others' start-up.
//
// The paths are the board's; whoever opens one maps it under the root folder (CSysRoot),
// and the spoolers take the printer from the settings, whose default is this path.
#pragma once

#include <array>
#include <cstddef>

namespace NConsoleTexts
{
// "directory" + "/" + "file", terminated, as constant data.
template <std::size_t nDirectory, std::size_t nFile>
constexpr std::array<char, nDirectory + nFile> JoinPath(char const (&acDirectory)[nDirectory],
                                                        char const (&acFile)[nFile])
{
    std::array<char, nDirectory + nFile> ac{};
    std::size_t i = 0;
    for (std::size_t k = 0; k + 1 < nDirectory; ++k)
        ac[i++] = acDirectory[k];
    ac[i++] = '/';
    for (std::size_t k = 0; k + 1 < nFile; ++k)
        ac[i++] = acFile[k];
    ac[i] = '\0';
    return ac;
}
} // namespace NConsoleTexts

// One console line of blanks.
inline constexpr char s_szBlankLine[] = "                    ";

// Sent round the serial loop-back plug by the controller-board test.
inline constexpr char cszCOMCheckTransmitChars[] = "9Fd~[!";
inline constexpr int ciCOMTransmitCharsSize = static_cast<int>(sizeof cszCOMCheckTransmitChars) - 1;

// Prefixes of the directory tree.
inline constexpr char s_szSetupPrefix[] = "/var/opt/lib/";
inline constexpr char s_szDataPrefix[] = "/var/opt/lib/";
inline constexpr char s_szHTMLPrefix[] = "/var/";

// File names within the directories.
inline constexpr char s_szOffsetCalibrationFileName[] = "offset-calibration";
inline constexpr char s_szSlopeCalibrationFileName[] = "slope-calibration";
inline constexpr char s_szCommonSettingsFileName[] = "common";
inline constexpr char s_szUntitledFileName[] = "untitled";

// Spool files of the print and serial spoolers.
inline constexpr char s_szTemporaryDirectory[] = "/tmp/lpd";

// The USB printer, written to directly.
inline constexpr char s_cszPrinterDeviceDirectory[] = "/dev/usb";
inline constexpr char s_cszPrinterDeviceFile[] = "lp0";
inline constexpr std::array s_acPrinterDevicePath =
    NConsoleTexts::JoinPath(s_cszPrinterDeviceDirectory, s_cszPrinterDeviceFile);
inline constexpr char const* s_cszPrinterDevicePath = s_acPrinterDevicePath.data();

// Label of the options files' version header.
inline constexpr char cszSetupVersion[] = "Setup Options Version";
