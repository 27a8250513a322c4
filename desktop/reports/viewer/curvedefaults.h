// The graph drawing defaults, one record for the whole program: the line width of curves
// drawn with the default width, the fill of curves drawn with the default fill (-1 solid,
// 0 to 5 the hatch styles: horizontal, vertical, forward diagonal, backward diagonal,
// cross, diagonal cross) and the line width of the graph frame. Read once per run from
// "curve.dta" beside the program; the default styles dialog changes the record and writes
// it back.
//
// File (24 bytes, little-endian):
//
//   0  u16 magic 0x3456    2  u16 reserved (0)    4  i32 record length 8
//   8  8 bytes reserved (0)
//   16 u16 line width      18 i32 fill style      22 u16 frame width
#pragma once

#include <cstdint>
#include <filesystem>

struct SCurveDefaults
{
    std::uint16_t wLineWidth = 2;
    std::int32_t nFillStyle = 0;
    std::uint16_t wFrameWidth = 1;
    bool operator==(SCurveDefaults const&) const = default;
};

// The record, read from the file on the first call (tried once, whatever the outcome).
void GetCurveDefaults(SCurveDefaults& out);
// The record itself, for the dialog that changes it (loaded first as GetCurveDefaults does).
SCurveDefaults& CurveDefaults();
// The file into the record; false (and the record unchanged) when missing, short or foreign.
bool ReadCurveDefaults();
// The record into the file, through a temporary file and a rename; false when any write
// failed (the record in memory keeps its values).
bool WriteCurveDefaults();

std::filesystem::path GetCurveDefaultsPath();
// Tests move the file; an empty path is the program's folder again.
void SetCurveDefaultsPath(std::filesystem::path const& path);
// Built-in values, not loaded (for tests).
void ResetCurveDefaults();
