#include "safefilename.h"

namespace
{
bool IsUnsafe(wchar_t c)
{
    return c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}
} // namespace

CStr MakeSafeFileName(CStr const& sText)
{
    std::wstring s = sText.Text();
    if (s == L"." || s == L"..")
        return CStr(L"_");
    for (wchar_t& c : s)
        if (IsUnsafe(c))
            c = L'_';
    return CStr(std::move(s));
}
