/*
 * Keeps one set of curve drawing defaults for the whole process and stores it in a small binary
 * file, by default beside the program. The first call to CurveDefaults loads the file; later calls
 * return the same record, which callers may change in place. Such changes reach the disk only
 * through WriteCurveDefaults.
 */
#include "curvedefaults.h"

#include "programpath.h"
#include "reportfilewrite.h"
#include "reportstream.h"
#include "utf8.h"

#include <fstream>
#include <system_error>
#include <unistd.h>

namespace
{
using namespace NReportStream;

enum : std::uint32_t
{
    eMagic = 0x3456,
    // The record's size on disk: 2 bytes of line width, 4 of fill style and 2 of frame width.
    eRecordBytes = 8
};

struct SCurveState
{
    SCurveDefaults m_record;
    bool m_fLoaded = false;
    std::filesystem::path m_path;
};

SCurveState& State()
{
    static SCurveState s_state;
    return s_state;
}
} // namespace

std::filesystem::path GetCurveDefaultsPath()
{
    SCurveState const& state = State();
    if (!state.m_path.empty())
        return state.m_path;
    std::filesystem::path const program(ToUtf8(GetProgramFileSpec().GetPath().Text()));
    return program.parent_path() / "curve.dta";
}

void SetCurveDefaultsPath(std::filesystem::path const& path)
{
    // Changes only the path; a record already loaded stays until ResetCurveDefaults or
    // ReadCurveDefaults is called.
    State().m_path = path;
}

void ResetCurveDefaults()
{
    State().m_record = SCurveDefaults{};
    State().m_fLoaded = false;
}

SCurveDefaults& CurveDefaults()
{
    SCurveState& state = State();
    if (!state.m_fLoaded)
    {
        ReadCurveDefaults();
        // Set even when the read failed, so a missing file leaves the built-in values and is not
        // tried again on each call.
        state.m_fLoaded = true;
    }
    return state.m_record;
}

void GetCurveDefaults(SCurveDefaults& out)
{
    out = CurveDefaults();
}

bool ReadCurveDefaults()
{
    std::ifstream is(GetCurveDefaultsPath(), std::ios::binary);
    std::uint16_t uwMagic = 0;
    std::uint16_t uwReserved = 0;
    std::uint32_t ulLength = 0;
    char acReserved[8];
    // Fields are collected here first, so a short or foreign file leaves the current record
    // untouched.
    SCurveDefaults staged;
    std::uint32_t ulFill = 0;
    if (!ReadU16(is, uwMagic) || !ReadU16(is, uwReserved) || !ReadU32(is, ulLength) ||
        uwMagic != eMagic || ulLength != eRecordBytes || !is.read(acReserved, sizeof acReserved) ||
        !ReadU16(is, staged.wLineWidth) || !ReadU32(is, ulFill) || !ReadU16(is, staged.wFrameWidth))
        return false;
    staged.nFillStyle = static_cast<std::int32_t>(ulFill);
    State().m_record = staged;
    State().m_fLoaded = true;
    return true;
}

bool WriteCurveDefaults()
{
    std::filesystem::path const path = GetCurveDefaultsPath();
    std::filesystem::path temp = path;
    // Same folder as the target, so the rename stays on one file system; the process number keeps
    // two programs from sharing a temporary file.
    temp += ".tmp" + std::to_string(::getpid());
    SCurveDefaults const& record = State().m_record;
    {
        std::ofstream os(temp, std::ios::binary | std::ios::trunc);
        WriteU16(os, eMagic);
        WriteU16(os, 0);
        WriteU32(os, eRecordBytes);
        char const acZero[8] = {};
        os.write(acZero, sizeof acZero);
        WriteU16(os, record.wLineWidth);
        WriteU32(os, static_cast<std::uint32_t>(record.nFillStyle));
        WriteU16(os, record.wFrameWidth);
        os.flush();
        if (!os.good())
        {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // On the disk before it replaces the old file, or a crash could leave a cut one.
    std::error_code ec;
    if (SyncFile(temp) == 0)
    {
        std::filesystem::rename(temp, path, ec);
        if (!ec)
            return true;
    }
    std::filesystem::remove(temp, ec);
    return false;
}
