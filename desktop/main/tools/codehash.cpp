// codehash: prints the stored form (a salted hash) of an access code for the program's
// settings file, such as the service access code under "ServiceCodeHash" in section
// "private". It reads the code as the first line of its input, so that the code appears in
// no command line; the printed line is the value to store.
#include "cstr.h"
#include "passwordhash.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    std::string sLine;
    if (!std::getline(std::cin, sLine) || sLine.empty())
    {
        std::fprintf(stderr, "usage: codehash < file-with-the-code\n");
        return 2;
    }
    if (!sLine.empty() && sLine.back() == '\r')
        sLine.pop_back();
    // Codes are printable ASCII (the code field accepts nothing else).
    CStr sCode(std::wstring(sLine.begin(), sLine.end()));
    std::fill(sLine.begin(), sLine.end(), '\0');
    CStr const sHash = NPasswordHash::Hash(sCode);
    NPasswordHash::Wipe(sCode);
    if (sHash.IsEmpty())
    {
        std::fprintf(stderr, "codehash: hashing failed\n");
        return 1;
    }
    std::string const sOut(sHash.Text().begin(), sHash.Text().end());
    std::printf("%s\n", sOut.c_str());
    return 0;
}
