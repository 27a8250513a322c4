#include "scriptfiles.h"

#include "filespec.h"
#include "utf8.h"

#include <fstream>

namespace
{
enum class EMark
{
    eNone,
    eUtf8,
    eUtf16LE,
    eBigEndian
};

EMark Classify(std::string const& bytes, std::size_t& uiStart)
{
    auto const at = [&bytes](std::size_t i)
    { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    uiStart = 0;
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    {
        uiStart = 3;
        return EMark::eUtf8;
    }
    if (at(0) == 0xFF && at(1) == 0xFE)
    {
        uiStart = 2;
        return EMark::eUtf16LE;
    }
    if ((at(0) == 0xFE && at(1) == 0xFF) ||
        (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF))
        return EMark::eBigEndian;
    return EMark::eNone;
}

bool AnyHighBit(std::string const& bytes, std::size_t uiStart)
{
    for (std::size_t i = uiStart; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) & 0x80)
            return true;
    return false;
}

// Every line ends CR LF; a CR that ends the text stays alone.
std::wstring WithCrLf(std::wstring const& s)
{
    std::wstring out;
    out.reserve(s.size() + s.size() / 16);
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        wchar_t const c = s[i];
        if (c == L'\n' && (i == 0 || s[i - 1] != L'\r'))
            out += L'\r';
        out += c;
        if (c == L'\r' && i + 1 < s.size() && s[i + 1] != L'\n')
            out += L'\n';
    }
    return out;
}

// Bytes that are no valid UTF-8 come back as escapes U+DC80 + byte: each is a
// replacement character here.
std::wstring Utf8WithReplacement(std::string const& bytes)
{
    std::wstring s = FromUtf8(bytes);
    for (wchar_t& c : s)
        if (static_cast<std::uint32_t>(c) >= 0xD800 && static_cast<std::uint32_t>(c) < 0xE000)
            c = 0xFFFD;
    return s;
}
} // namespace

int NScriptFiles::DecodeScriptBytes(std::string const& bytes, CStr& sText)
{
    sText.Clear();
    std::size_t uiStart = 0;
    EMark const eMark = Classify(bytes, uiStart);
    if (eMark == EMark::eBigEndian)
        return eBigEndian;
    if (bytes.size() - uiStart > eMaxTextBytes)
        return eTooLarge;
    int iCode = eReadAll;
    switch (eMark)
    {
    case EMark::eNone:
        sText = CStr(WithCrLf(FromAnsi(bytes.data(), bytes.size())));
        break;
    case EMark::eUtf8:
    {
        std::wstring const s = Utf8WithReplacement(bytes.substr(uiStart));
        if (s.empty())
            return eEmptyUtf8;
        sText = CStr(WithCrLf(s));
        if (AnyHighBit(bytes, uiStart))
            iCode = eNotAscii;
        break;
    }
    case EMark::eUtf16LE:
        sText = CStr(WithCrLf(FromUtf16LE(bytes.data() + uiStart, bytes.size() - uiStart)));
        if (AnyHighBit(bytes, uiStart))
            iCode = eNotAscii;
        break;
    case EMark::eBigEndian:
        break;
    }
    return iCode;
}

int ReadScriptFiles(std::vector<CStr> vPaths, std::vector<CStr>& vNames, std::vector<CStr>& vTexts,
                    int nMost)
{
    using namespace NScriptFiles;
    if (nMost > 1)
        vPaths.resize(static_cast<std::size_t>(nMost));
    int iCode = eReadAll;
    for (CStr const& sPath : vPaths)
    {
        if (sPath.IsEmpty())
            continue;
        CFileSpec const file(sPath);
        std::ifstream is(file.GetNativePath(), std::ios::binary);
        if (!is)
            continue;
        // The size first, so that a huge file is refused before it is read.
        is.seekg(0, std::ios::end);
        std::streamoff const llSize = is.tellg();
        is.seekg(0, std::ios::beg);
        if (llSize < 0)
            continue;
        std::string head(4, '\0');
        is.read(head.data(), 4);
        head.resize(static_cast<std::size_t>(is.gcount()));
        std::size_t uiStart = 0;
        EMark const eMark = Classify(head, uiStart);
        if (eMark == EMark::eBigEndian)
        {
            iCode = eBigEndian;
            continue;
        }
        if (static_cast<std::uint64_t>(llSize) - uiStart > eMaxTextBytes)
        {
            iCode = eTooLarge;
            continue;
        }
        is.clear();
        is.seekg(0, std::ios::beg);
        std::string bytes(static_cast<std::size_t>(llSize), '\0');
        is.read(bytes.data(), llSize);
        bytes.resize(static_cast<std::size_t>(is.gcount()));
        CStr sText;
        int const iFile = DecodeScriptBytes(bytes, sText);
        if (iFile != eReadAll)
            iCode = iFile;
        if (iFile == eEmptyUtf8 || iFile == eBigEndian || iFile == eTooLarge)
            continue;
        vNames.push_back(file.GetFileName());
        vTexts.push_back(sText);
    }
    return iCode;
}
