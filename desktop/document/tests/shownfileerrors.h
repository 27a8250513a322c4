// The codes of the file errors the document store shows while an object of this class
// lives, in order; the store's shower is taken away with it, also when a test fails.
#pragma once

#include "documentlog.h"

#include <vector>

class CShownFileErrors
{
public:
    CShownFileErrors()
    {
        Codes().clear();
        SetFileErrorShower(&Keep);
    }
    ~CShownFileErrors() { SetFileErrorShower(nullptr); }
    CShownFileErrors(CShownFileErrors const&) = delete;
    CShownFileErrors& operator=(CShownFileErrors const&) = delete;

    std::vector<int> const& Get() const { return Codes(); }
    void Clear() { Codes().clear(); }

private:
    // The shower is a plain function: what it keeps is the program's.
    static std::vector<int>& Codes()
    {
        static std::vector<int> s_aiCodes;
        return s_aiCodes;
    }
    static void Keep(int iCode, CStr const&) { Codes().push_back(iCode); }
};
