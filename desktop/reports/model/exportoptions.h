// CExportOptions: what an export of samples puts into its reports, handed by the export
// command to each exporter and on to the records' report tables: six switches and an extra
// word that a derived class packs its own switches into. The choice is kept in the program's
// settings as one packed value, "ExportFlags" (section "private"):
//
//   bits 0-5    the six switches, in order
//   bits 6-15   zero; ignored when read
//   bits 16-31  the extra word
//
// With the options the settings keep the destination they went to, as decimal numbers
// beside the flags: "ExportDest" the kind, "ExportDirectory" the folder, "ExportType" the
// file type and "ExportCopies" the copies. A number out of its range leaves what the
// destination holds; copies 10 and file type 6 are not kept. Held by value by its users.
#pragma once

#include "cstr.h"

#include <array>
#include <cstdint>

class CReportDest;

class CExportOptions
{
public:
    enum : std::size_t
    {
        eLabelsFlag = 0,
        eSampleLogFlag = 1,
        eConditionsFlag = 2,
        eFlagCount = 6
    };
    enum : std::uint32_t
    {
        eDefaultPacked = 37 // switches 0, 2 and 5
    };

    CExportOptions() = default;
    CExportOptions(std::array<bool, eFlagCount> const& flags, std::uint16_t usExtra)
        : m_afFlags(flags), m_usExtra(usExtra)
    {
    }
    CExportOptions(CExportOptions const&) = default;
    CExportOptions& operator=(CExportOptions const&) = default;
    virtual ~CExportOptions() = default;

    // The flags, then the destination's kind (the settings hub's export destination unless
    // a stored kind says otherwise), folder, file type and copies.
    virtual void LoadSettings(CReportDest& destination);
    // The flags; the destination's kind becomes the hub's export destination; then its keys.
    virtual void SaveSettings(CReportDest const& destination);
    // "ExportFlags", unpacked, then the derived switches from the extra word; a missing key
    // keeps the current switches.
    virtual void LoadFlags();
    // The derived switches into the extra word, then "ExportFlags".
    virtual void SaveFlags();
    // A derived class fills its switches from the extra word, and back.
    virtual void UnpackFlags() {}
    virtual void PackFlags() { m_usExtra = 0; }

    // Unpacks a value of the stored layout without the settings file, the derived switches
    // included.
    void SetFlags(std::uint32_t ulPacked);
    // The stored layout of the switches and the extra word as they are now.
    std::uint32_t GetPackedFlags() const;

    // Whether the report tables show their row labels.
    bool ShowsLabels() const { return m_afFlags[eLabelsFlag]; }

    static CStr const& SettingsKey();
    enum : int
    {
        eFolderLimit = 520 // characters of "ExportDirectory"
    };

    std::array<bool, eFlagCount> m_afFlags{true, false, true, false, false, true};
    std::uint16_t m_usExtra = 0;
};
