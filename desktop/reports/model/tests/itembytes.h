// Helpers of the item tests: an item's stored body as bytes, where its own fields start,
// patching a stored word, and the checks that damaged or cut bodies are refused.
#pragma once

#include "reportitem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

inline std::string BodyOf(CReportDataItemBase const& item, bool* pbGood = nullptr)
{
    std::ostringstream os;
    item.WriteBinary(os);
    if (pbGood)
        *pbGood = os.good();
    return os.str();
}

// The bytes of the common fields, after which every item body has its stamp.
inline std::size_t BaseSize(CReportDataItemBase const& item)
{
    std::ostringstream os;
    item.WriteBase(os);
    return os.str().size();
}

inline void PutU16(std::string& s, std::size_t at, std::uint16_t uw)
{
    s[at] = static_cast<char>(uw & 0xFF);
    s[at + 1] = static_cast<char>(uw >> 8);
}

// A fresh item of the kind refuses the bytes and leaves its stream failed.
template <class T> void ExpectReadFails(std::string const& sBytes)
{
    std::istringstream is(sBytes);
    T item;
    EXPECT_FALSE(item.ReadBinary(is));
    EXPECT_TRUE(is.fail());
}

// Every cut of the body, at each uiStep-th byte, is refused.
template <class T> void ExpectEveryCutFails(std::string const& sBody, std::size_t uiStep)
{
    for (std::size_t ui = 0; ui < sBody.size(); ui += uiStep)
    {
        SCOPED_TRACE(testing::Message() << "cut at " << ui);
        ExpectReadFails<T>(sBody.substr(0, ui));
    }
}
