// The per-user key-value store that stands where the desktop program would use the
// registry: one settings file, "registry.ini", in the user's configuration folder
// ($XDG_CONFIG_HOME/4175, or .config/4175 in the account's home folder). A key is a
// section of the file and its values are the section's entries, names compared without
// regard to case; reads and writes go through the INI engine (profile.h).
//
// RunOnce holds the programs to be started once at the next sign-in, by name: the
// program's start-up reads the entry and clears it.
#pragma once

#include <optional>
#include <string>

namespace NUserStore
{
inline constexpr wchar_t const* s_pszRunOnceKey = L"RunOnce";

// The store's folder, without a closing separator.
std::string GetFolder();
// Tests point the store at a folder of their own; empty goes back to the user's.
void SetFolder(std::string const& sFolder);

std::optional<std::wstring> ReadValue(std::wstring const& sKey, std::wstring const& sName);
// Creates the folder when needed; false when the value could not be stored.
bool WriteValue(std::wstring const& sKey, std::wstring const& sName, std::wstring const& sValue);
// True also when there was no such value.
bool DeleteValue(std::wstring const& sKey, std::wstring const& sName);
} // namespace NUserStore
