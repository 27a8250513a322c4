// The stored image of a record as the tests of the sample parts compare it: written (and
// its size checked against GetSize) or read back from bytes.
#pragma once

#include "datacontainer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

inline std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    EXPECT_EQ(os.str().size(), record.GetSize());
    return os.str();
}

inline bool ReadFrom(CDataContainer& record, std::string const& s)
{
    std::istringstream is(s);
    return record.Read(is) != 0;
}
