// The lines that the file reports (NSysRootReport) tell, caught for as long as the object
// lives instead of going to standard error; what was told before is forgotten.
#pragma once

#include "sysroot.h"

#include <string>
#include <vector>

class CReportLines
{
public:
    CReportLines()
    {
        NSysRootReport::SetSink([this](std::string const& s) { m_vsLines.push_back(s); });
    }
    ~CReportLines() { NSysRootReport::SetSink({}); }
    CReportLines(CReportLines const&) = delete;
    CReportLines& operator=(CReportLines const&) = delete;

    std::vector<std::string> const& Lines() const { return m_vsLines; }

private:
    std::vector<std::string> m_vsLines;
};
