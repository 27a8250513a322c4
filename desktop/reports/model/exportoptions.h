// CExportOptions: what an export of samples puts into its reports, handed by the export
// command to each exporter and on to the records' report tables. For now only the flags
// and the number; their stored form comes with the export dialog.
#pragma once

#include <array>
#include <cstdint>

class CExportOptions
{
public:
    enum : std::size_t
    {
        eLabelsFlag = 0,
        eFlagCount = 6
    };

    CExportOptions() = default;
    CExportOptions(std::array<bool, eFlagCount> const& flags, std::uint16_t uwNumber)
        : m_afFlags(flags), m_uwNumber(uwNumber)
    {
    }

    // Whether the report tables show their row labels.
    bool ShowsLabels() const { return m_afFlags[eLabelsFlag]; }

    std::array<bool, eFlagCount> m_afFlags{true, false, true, false, false, true};
    std::uint16_t m_uwNumber = 0;
};
