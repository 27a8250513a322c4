// Reads a saved PDF back with poppler's pdfinfo and pdftotext and checks it with qpdf, the
// tools people open such files with. Their outputs go beside the file.
#pragma once

#include "runtofile.h"

#include <cstdlib>
#include <cstring>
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

// The words of a PDF, by pdftotext's boxes of them in points, and those of them (each as
// pdftotext's tag) that do not lie wholly inside margins of dMargin points on their page.
struct SPdfWordBoxes
{
    int m_nWords = -1; // -1 when pdftotext cannot read the file
    std::vector<std::string> m_outside;
};

inline SPdfWordBoxes PdfWordsOutsideMargins(std::filesystem::path const& pdf, double dMargin)
{
    SPdfWordBoxes r;
    std::string const sHtml = pdf.string() + ".bbox.html";
    if (RunToFile({"/usr/bin/pdftotext", "-bbox", pdf.string(), sHtml}, pdf.string() + ".out") != 0)
        return r;
    std::ifstream is(sHtml, std::ios::binary);
    std::string const s{std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
    auto const attribute = [](std::string const& sTag, char const* pszName)
    {
        std::size_t const u = sTag.find(std::string(" ") + pszName + "=\"");
        return u == std::string::npos ? -1.0
                                      : std::atof(sTag.c_str() + u + std::strlen(pszName) + 3);
    };
    r.m_nWords = 0;
    double dWidth = 0;
    double dHeight = 0;
    for (std::size_t u = s.find('<'); u != std::string::npos; u = s.find('<', u + 1))
    {
        std::string const sTag = s.substr(u, s.find('>', u) - u);
        if (sTag.compare(0, 6, "<page ") == 0)
        {
            dWidth = attribute(sTag, "width");
            dHeight = attribute(sTag, "height");
        }
        else if (sTag.compare(0, 6, "<word ") == 0)
        {
            ++r.m_nWords;
            if (attribute(sTag, "xMin") < dMargin || attribute(sTag, "yMin") < dMargin ||
                attribute(sTag, "xMax") > dWidth - dMargin ||
                attribute(sTag, "yMax") > dHeight - dMargin)
                r.m_outside.push_back(s.substr(u, s.find('<', u + 1) - u));
        }
    }
    return r;
}
