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

// The words of a PDF with pdftotext's boxes of them in points, and their pages' sizes.
struct SPdfWord
{
    std::string m_sTag; // pdftotext's tag of the word, its text after the '>'
    std::string m_sText;
    double m_dXMin = 0, m_dYMin = 0, m_dXMax = 0, m_dYMax = 0;
    double m_dPageWidth = 0, m_dPageHeight = 0;
};

// False when pdftotext cannot read the file.
inline bool ReadPdfWords(std::filesystem::path const& pdf, std::vector<SPdfWord>& words)
{
    std::string const sHtml = pdf.string() + ".bbox.html";
    if (RunToFile({"/usr/bin/pdftotext", "-bbox", pdf.string(), sHtml}, pdf.string() + ".out") != 0)
        return false;
    std::ifstream is(sHtml, std::ios::binary);
    std::string const s{std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
    auto const attribute = [](std::string const& sTag, char const* pszName)
    {
        std::size_t const u = sTag.find(std::string(" ") + pszName + "=\"");
        return u == std::string::npos ? -1.0
                                      : std::atof(sTag.c_str() + u + std::strlen(pszName) + 3);
    };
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
            SPdfWord w;
            w.m_sTag = s.substr(u, s.find('<', u + 1) - u);
            w.m_sText = w.m_sTag.substr(sTag.size() + 1);
            w.m_dXMin = attribute(sTag, "xMin");
            w.m_dYMin = attribute(sTag, "yMin");
            w.m_dXMax = attribute(sTag, "xMax");
            w.m_dYMax = attribute(sTag, "yMax");
            w.m_dPageWidth = dWidth;
            w.m_dPageHeight = dHeight;
            words.push_back(w);
        }
    }
    return true;
}

// The words of a PDF, and those of them (each as pdftotext's tag) that do not lie wholly
// inside margins of dMargin points on their page.
struct SPdfWordBoxes
{
    int m_nWords = -1; // -1 when pdftotext cannot read the file
    std::vector<std::string> m_outside;
};

inline SPdfWordBoxes PdfWordsOutsideMargins(std::filesystem::path const& pdf, double dMargin)
{
    SPdfWordBoxes r;
    std::vector<SPdfWord> words;
    if (!ReadPdfWords(pdf, words))
        return r;
    r.m_nWords = static_cast<int>(words.size());
    for (SPdfWord const& w : words)
        if (w.m_dXMin < dMargin || w.m_dYMin < dMargin || w.m_dXMax > w.m_dPageWidth - dMargin ||
            w.m_dYMax > w.m_dPageHeight - dMargin)
            r.m_outside.push_back(w.m_sTag);
    return r;
}
