// Reads a container file back with tests/fixtures/container_ref.py, the reader written
// from the file's layout alone: the record bytes by segment id and the texts by attribute
// id. The including target defines VTR_PYTHON_EXE and VTR_CONTAINER_REF_PY.
#pragma once

#include "runtofile.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// What container_ref.py reads from a file: segment id to record bytes (hex), attribute id
// to text; the reader's exit code.
struct SReadBack
{
    int m_iExit = -1;
    std::map<int, std::string> m_Segments;
    std::map<int, std::string> m_Attributes;
};

inline std::string Unhex(std::string const& s)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

inline SReadBack ReadBack(std::string const& sFile)
{
    std::string const sOut = sFile + ".lines";
    SReadBack r;
    r.m_iExit = RunToFile({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", sFile}, sOut);
    std::ifstream is(sOut);
    std::string sKind, sHex;
    int iId = 0;
    std::string sLine;
    while (std::getline(is, sLine))
    {
        std::istringstream line(sLine);
        line >> sKind >> iId;
        if (sKind == "segment")
        {
            std::size_t uiLength = 0;
            line >> uiLength;
            sHex.clear();
            line >> sHex;
            r.m_Segments[iId] = Unhex(sHex);
        }
        else if (sKind == "attribute")
        {
            sHex.clear();
            line >> sHex;
            r.m_Attributes[iId] = Unhex(sHex);
        }
    }
    ::unlink(sOut.c_str());
    return r;
}
