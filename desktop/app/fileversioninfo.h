// CFileVersionInfo: the version data of a program file: its fixed record (versions, flags,
// type) and its version strings by name. The build compiles the program's own data into its
// executable (tools/make_version_block.py) as the ELF section ".vtr_version", so the strings
// of any build of the program are read from its file.
//
// The section holds one block, a tree of nodes, little-endian, each on a 4-byte boundary:
//
//   offset  size  meaning
//   0       2     length of the node with its children, in bytes
//   2       2     value length: bytes of a binary value, characters (with the zero) of a text
//   4       2     type: 0 binary, 1 text
//   6       ...   UTF-16 key, zero-terminated; padding to 4; the value; padding to 4;
//                 the children, each padded to 4
//
// The root "VS_VERSION_INFO" holds the fixed record (52 bytes, SFixedFileInfo); its child
// "StringFileInfo" holds one table per translation, named by language and code page in
// eight hexadecimal digits ("040904B0"), of text nodes named by the strings; "VarFileInfo"
// holds "Translation", the list of {language u16, code page u16}. Values are found by path:
// "\" is the fixed record, "\VarFileInfo\Translation" the list,
// "\StringFileInfo\040904B0\ProductName" a string. Every read is bounded by the enclosing
// node, so a damaged block makes lookups fail, never overrun.
// Main thread only.
#pragma once

#include "cstr.h"
#include "filespec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SFixedFileInfo
{
    enum : std::uint32_t
    {
        eSignature = 0xFEEF04BD
    };
    std::uint32_t m_uSignature = 0;
    std::uint32_t m_uStrucVersion = 0;
    std::uint32_t m_uFileVersionMS = 0;
    std::uint32_t m_uFileVersionLS = 0;
    std::uint32_t m_uProductVersionMS = 0;
    std::uint32_t m_uProductVersionLS = 0;
    std::uint32_t m_uFileFlagsMask = 0;
    std::uint32_t m_uFileFlags = 0;
    std::uint32_t m_uFileOS = 0;
    std::uint32_t m_uFileType = 0;
    std::uint32_t m_uFileSubtype = 0;
    std::uint32_t m_uFileDateMS = 0;
    std::uint32_t m_uFileDateLS = 0;
};

class CFileVersionInfo
{
public:
    // A loaded module: any address inside it; null is the running program.
    using TModuleHandle = void const*;

    enum : int
    {
        eFixedInfoSize = 52,
        eStringCount = 13 // names by index, GetStringName
    };

    CFileVersionInfo() = default;
    virtual ~CFileVersionInfo() = default;
    CFileVersionInfo(CFileVersionInfo const&) = delete;
    CFileVersionInfo& operator=(CFileVersionInfo const&) = delete;

    // The module's file, then its translation list; either failing leaves the object reset.
    bool Open(TModuleHandle hModule = nullptr);
    // Open for a module whose file is known.
    bool OpenModuleFile(CFileSpec const& file);
    // The block and its fixed record only: valid when the signature is right. Strings need
    // the translation list, so they are not found after this alone.
    bool OpenFile(CFileSpec const& file);

    // Index above 12 (or below 0): false; otherwise QueryString with the index's name.
    bool GetString(int iIndex, wchar_t* pBuffer, int iCapacity) const;
    // False when not valid, without a translation list, when the value is missing, or when
    // a buffer has a capacity below 1. A buffer is zero-filled first and gets at most
    // capacity - 1 characters; without one, whether the value exists.
    bool QueryString(wchar_t const* pszName, wchar_t* pBuffer, int iCapacity) const;
    // "\StringFileInfo\<language><code page>\<name>" under the current translation.
    CStr GetStringPath(wchar_t const* pszName) const;
    // "Comments", "CompanyName", ... "OLESelfRegister"; null outside 0 to 12.
    static wchar_t const* GetStringName(int iIndex);

    bool IsValid() const { return m_fValid; }
    SFixedFileInfo const& GetFixedInfo() const { return m_FixedInfo; }
    int GetTranslationCount() const { return m_iTranslationCount; }
    // Language in the low word, code page in the high word; 0 outside the list.
    std::uint32_t GetTranslation(int iIndex) const;
    std::vector<std::uint8_t> const& GetBlock() const { return m_Block; }

    void Reset();

private:
    bool ReadBlock(CFileSpec const& file);
    bool ReadTranslations();

    SFixedFileInfo m_FixedInfo;
    std::vector<std::uint8_t> m_Block;
    // The translation list: offset into the block, and the number of pairs.
    std::size_t m_uTranslations = 0;
    int m_iCurrentTranslation = 0;
    int m_iTranslationCount = 0;
    bool m_fValid = false;
};

// The ELF section's bytes of a file; false when the file is no ELF file, has no such
// section, or the section is empty or lies beyond the file. Sections above 1 MiB are refused.
bool ReadElfSection(CFileSpec const& file, char const* pszSection, std::vector<std::uint8_t>& out);
