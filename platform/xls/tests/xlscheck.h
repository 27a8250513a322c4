// Reads a saved workbook back with python3-xlrd or LibreOffice headless
// (tests/fixtures/xls_check.py) and compares it with the cells it should hold.
#pragma once

#include "runtofile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using TXlsCells = std::map<std::pair<long, long>, std::variant<double, std::u16string>>;

inline std::string XlsHexUtf8(std::u16string const& s)
{
    std::string sUtf8;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        auto const put = [&](unsigned int u) { sUtf8 += static_cast<char>(u); };
        if (c < 0x80)
            put(c);
        else if (c < 0x800)
            put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
        else
            put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F)), put(0x80 | ((c >> 6) & 0x3F)),
                put(0x80 | (c & 0x3F));
    }
    std::string sHex;
    char ac[3];
    for (unsigned char uc : sUtf8)
    {
        std::snprintf(ac, sizeof ac, "%02x", uc);
        sHex += ac;
    }
    return sHex;
}

// Writes the cells a workbook should hold beside it, in the checker's form; its path.
inline std::string WriteXlsExpected(std::filesystem::path const& workbook, TXlsCells const& cells)
{
    std::string const expected = workbook.string() + ".expected";
    std::ofstream os(expected, std::ios::binary);
    char ac[40];
    for (auto const& [key, value] : cells)
    {
        os << key.first << '\t' << key.second << '\t';
        if (auto const* pd = std::get_if<double>(&value))
        {
            std::snprintf(ac, sizeof ac, "%.17g", *pd);
            os << "N\t" << ac << '\n';
        }
        else
            os << "S\t" << XlsHexUtf8(std::get<std::u16string>(value)) << '\n';
    }
    return expected;
}

using TXlsBooks = std::vector<std::pair<std::filesystem::path, TXlsCells>>;

// The checker's exit code: 0 when the reader ("xlrd" or "soffice") finds exactly the cells
// in every workbook. One run reads them all: each start of LibreOffice costs seconds.
inline int CheckWorkbooks(char const* pszReader, TXlsBooks const& books)
{
    std::vector<std::string> args{VTR_PYTHON_EXE, VTR_XLS_CHECK_PY, pszReader};
    for (auto const& [workbook, cells] : books)
    {
        args.push_back(workbook.string());
        args.push_back(WriteXlsExpected(workbook, cells));
    }
    if (books.empty())
        return 0;
    return RunToFile(std::move(args), books.front().first.string() + ".out");
}

inline int CheckWorkbook(char const* pszReader, std::filesystem::path const& workbook,
                         TXlsCells const& cells)
{
    return CheckWorkbooks(pszReader, {{workbook, cells}});
}

// For a workbook whose cells are not known beforehand: the checker's exit code, 0 when both
// readers find the same cells; sCells gets those cells in the checker's form (after a line
// with the workbook's path).
inline int CheckReadersAgree(std::filesystem::path const& workbook, std::string& sCells)
{
    std::string const sOut = workbook.string() + ".cells";
    int const iExit =
        RunToFile({VTR_PYTHON_EXE, VTR_XLS_CHECK_PY, "agree", workbook.string()}, sOut);
    std::ifstream is(sOut, std::ios::binary);
    sCells.assign(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
    return iExit;
}
