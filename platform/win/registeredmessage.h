// Registered window messages: a message id the window layer hands out for a name, the same
// id for the same name wherever in the program it is asked for. Declared here ahead of the
// window layer, which keeps this contract when it takes the table over. Ids come from the
// range the window system keeps for registered messages.
#pragma once

#include <map>
#include <mutex>
#include <string>

inline unsigned int RegisterNamedMessage(wchar_t const* pszName)
{
    enum : unsigned int
    {
        eFirstRegistered = 0xC000,
        eLastRegistered = 0xFFFF
    };
    // Function-local, so that any file's start-up code may ask before main.
    static std::mutex s_mutex;
    static std::map<std::wstring, unsigned int> s_ids;
    if (pszName == nullptr || *pszName == L'\0')
        return 0;
    std::lock_guard<std::mutex> const lock(s_mutex);
    auto const it = s_ids.find(pszName);
    if (it != s_ids.end())
        return it->second;
    unsigned int const uiId = eFirstRegistered + static_cast<unsigned int>(s_ids.size());
    if (uiId > eLastRegistered)
        return 0;
    s_ids.emplace(pszName, uiId);
    return uiId;
}
