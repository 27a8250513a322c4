// Reads a saved PDF back with poppler's pdfinfo and pdftotext and checks it with qpdf, the
// tools people open such files with. Their outputs go beside the file.
#pragma once

#include "runtofile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct SPdfReading
{
    int m_iPages = -1;                // pdfinfo's page count; -1 when it cannot read the file
    bool m_fA4 = false;               // pdfinfo names the page size A4
    bool m_fChecked = false;          // qpdf --check passes
    std::string m_sInfo;              // pdfinfo's output, for a failure's message
    std::vector<std::string> m_pages; // pdftotext's text of each page
};

inline SPdfReading ReadPdf(std::filesystem::path const& pdf)
{
    auto const read = [](std::string const& sPath)
    {
        std::ifstream is(sPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
    };
    SPdfReading r;
    std::string const sOut = pdf.string() + ".out";
    if (RunToFile({"/usr/bin/pdfinfo", pdf.string()}, sOut) == 0)
    {
        r.m_sInfo = read(sOut);
        if (std::size_t const u = r.m_sInfo.find("Pages:"); u != std::string::npos)
            r.m_iPages = std::atoi(r.m_sInfo.c_str() + u + 6);
        r.m_fA4 = r.m_sInfo.find("(A4)") != std::string::npos;
    }
    r.m_fChecked = RunToFile({"/usr/bin/qpdf", "--check", pdf.string()}, sOut) == 0;
    for (int p = 1; p <= r.m_iPages; ++p)
    {
        std::string const sPage = std::to_string(p);
        std::string const sText = pdf.string() + "." + sPage + ".txt";
        RunToFile({"/usr/bin/pdftotext", "-f", sPage, "-l", sPage, pdf.string(), sText}, sOut);
        r.m_pages.push_back(read(sText));
    }
    return r;
}
