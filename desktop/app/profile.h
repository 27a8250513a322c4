// The INI engine under CIniFile: private-profile reads and writes of one settings file,
// with the semantics the program relies on. Nothing is cached; every call reads the file.
//
//   [section]          names compared without regard to case; the first such section counts
//   key = value        keys compared without regard to case, the first one counts; blanks
//                      around key and value are dropped, and a value in matching single
//                      or double quotes loses them
//   ; comment          lines beginning with ";" or "#", and lines without "=", are no keys
//
// Files are read as UTF-16LE when they begin with FF FE, as UTF-8 (with or without its byte
// order mark) when they are valid UTF-8, and as Windows-1252 otherwise; they are written
// back as UTF-16LE when they were read so, as UTF-8 otherwise, keeping CR LF line ends
// when the file had them. A write reads the file again, changes the one line, writes the
// whole file to a temporary file in the same folder and renames it into place, under an
// exclusive lock of the folder: a reader sees the old file or the new one, never a part,
// and two writers never lose each other's change.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace NProfile
{
enum : std::size_t
{
    eMaxFileBytes = 16 * 1024 * 1024 // a larger file is not a settings file: not read
};

// The key's value, or nothing when the file, the section or the key is missing.
std::optional<std::wstring> ReadValue(std::string const& sFile, std::wstring const& sSection,
                                      std::wstring const& sKey);
// The leading decimal number of the value (0 when there is none), or the default when the
// key is missing.
int GetInt(std::string const& sFile, std::wstring const& sSection, std::wstring const& sKey,
           int iDefault);
// The value or the default, cut to uiBufferChars - 1 characters.
std::wstring GetString(std::string const& sFile, std::wstring const& sSection,
                       std::wstring const& sKey, std::wstring const& sDefault,
                       std::size_t uiBufferChars);
// Creates the file and the section when needed. Refuses (false) a name or value that
// would change the file's structure: a line break or a zero anywhere, "=" in a key, a key
// that begins with "[" or ";", "]" in a section name, an empty key.
bool WriteString(std::string const& sFile, std::wstring const& sSection, std::wstring const& sKey,
                 std::wstring const& sValue);

// Removes the key's line; true also when there was nothing to remove.
bool DeleteKey(std::string const& sFile, std::wstring const& sSection, std::wstring const& sKey);

// Called after the new contents are in the temporary file and before it replaces the
// settings file; tests read the file at that moment. Empty: nothing is called.
void SetBeforeReplaceHook(std::function<void()> hook);
} // namespace NProfile
