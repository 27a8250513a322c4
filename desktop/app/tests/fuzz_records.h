// The round trip the desktop's record trials make: a record that reads is written, and what
// it writes must read back and write alike; anything else aborts, for the fuzzer to find.
#pragma once

#include "datacontainer.h"

#include <cstdlib>
#include <sstream>
#include <string>

inline std::string WrittenOrAbort(CDataContainer& record)
{
    std::ostringstream os;
    if (record.Write(os) == 0 || os.str().size() != record.GetSize())
        std::abort();
    return os.str();
}

template <class T, class... A> void ReadWriteRead(std::string const& bytes, A... args)
{
    T first(args...);
    std::istringstream is(bytes);
    if (first.Read(is) == 0)
        return;
    std::string const sWritten = WrittenOrAbort(first);
    T second(args...);
    std::istringstream again(sWritten);
    if (second.Read(again) == 0 || WrittenOrAbort(second) != sWritten)
        std::abort();
}
