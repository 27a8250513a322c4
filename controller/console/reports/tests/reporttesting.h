// The texts a report prints and transmits, and where two texts part, for the report tests.
#pragma once

#include "report.h"

#include <sstream>
#include <string>

inline std::string Printed(CReport& report, bool fHTML)
{
    std::ostringstream os;
    report.Print(os, fHTML);
    return os.str();
}

inline std::string Sent(CReport& report)
{
    std::ostringstream os;
    report.SendSerialTransmission(os);
    return os.str();
}

// Where a text first differs, to read a failure without a diff tool.
inline std::string FirstDifference(std::string const& a, std::string const& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    auto const Around = [i](std::string const& s)
    {
        std::size_t const uiFrom = i < 60 ? 0 : i - 60;
        return s.substr(uiFrom, 120);
    };
    return "at byte " + std::to_string(i) + ":\n[" + Around(a) + "]\nexpected\n[" + Around(b) + "]";
}
