/*
 * Reads the version data of a program file in three layers. ReadElfSection pulls one named section
 * out of an ELF file, CBlockReader walks the tree of nodes in those bytes, and CFileVersionInfo
 * keeps the bytes and answers queries from them. A string lookup walks the block afresh; between
 * calls only the block, the fixed record, the place of the translation list and the valid flag are
 * kept, so an open has to succeed before strings are found. Opening resets the object first, so
 * nothing of an earlier file remains.
 */
#include "fileversioninfo.h"

#include "utf8.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cwctype>
#include <fstream>
#include <optional>
#include <string>

// The program's own version data, in the section ReadElfSection finds; kept by the linker
// with this object, so every program that reads version data carries its own.
#include "versionblock.inc"

namespace
{
constexpr char const* s_pszSection = ".vtr_version";
constexpr std::size_t s_uMaxSection = 1u << 20;

// The position is the index that GetString takes, so the order is part of the interface and the
// number of names must stay eStringCount.
wchar_t const* const s_apszStringNames[CFileVersionInfo::eStringCount] = {
    L"Comments",       L"CompanyName",     L"FileDescription",  L"FileVersion",  L"InternalName",
    L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename", L"PrivateBuild", L"ProductName",
    L"ProductVersion", L"SpecialBuild",    L"OLESelfRegister"};

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
std::size_t Align4(std::size_t u)
{
    return (u + 3) & ~std::size_t{3};
}

// ---------------------------------------------------------------------------------------
// The block's nodes

struct SNode
{
    // All positions in a node are offsets from the start of the block, not from the node.
    std::size_t m_uEnd = 0; // past the node and its children
    std::size_t m_uValue = 0;
    std::size_t m_uValueBytes = 0;
    std::size_t m_uChildren = 0;
    bool m_fText = false;
    std::u16string m_sKey;
};

// Holds a reference to the block, not a copy: the vector must outlive the reader and keep its
// contents while nodes are in use, because their offsets point into it.
class CBlockReader
{
public:
    explicit CBlockReader(std::vector<std::uint8_t> const& block) : m_block(block) {}

    // Does no bounds check; callers must know that u + 1 lies inside the block. Node checks this
    // before each read, and the value readers rely on the bounds that Node has set.
    std::uint16_t U16(std::size_t u) const
    {
        return static_cast<std::uint16_t>(m_block[u] | (m_block[u + 1] << 8));
    }

    // The node at uAt, which must end by uLimit.
    std::optional<SNode> Node(std::size_t uAt, std::size_t uLimit) const
    {
        if (uLimit > m_block.size() || uAt + 6 > uLimit)
            return std::nullopt;
        std::size_t const uLength = U16(uAt);
        // The minimum of 6 covers the three header words and also guarantees that Child moves
        // forward with each node instead of looping on a length of 0.
        if (uLength < 6 || uAt + uLength > uLimit)
            return std::nullopt;
        SNode node;
        node.m_uEnd = uAt + uLength;
        std::size_t const uValueLength = U16(uAt + 2);
        node.m_fText = U16(uAt + 4) == 1;
        std::size_t u = uAt + 6;
        for (;; u += 2)
        {
            if (u + 2 > node.m_uEnd)
                return std::nullopt; // the key has no end
            std::uint16_t const c = U16(u);
            if (c == 0)
                break;
            node.m_sKey.push_back(static_cast<char16_t>(c));
        }
        // For the root, the 15 characters of "VS_VERSION_INFO" start at 6 and their zero is at 36,
        // so the key ends at 38 and the value starts at 40. With 52 value bytes the children start
        // at 92.
        node.m_uValue = Align4(u + 2);
        // Text lengths count UTF-16 units, so a text of length 5 takes 10 bytes.
        node.m_uValueBytes = node.m_fText ? 2 * uValueLength : uValueLength;
        if (node.m_uValue + node.m_uValueBytes > node.m_uEnd)
        {
            // A node without a value may end right after its key.
            if (uValueLength != 0)
                return std::nullopt;
            // The padding after the key may already lie past the end. Pulling the empty value back
            // to the end keeps it inside the node, and the children then start at or after the
            // end, so Child finds none.
            node.m_uValue = node.m_uEnd;
        }
        node.m_uChildren = Align4(node.m_uValue + node.m_uValueBytes);
        return node;
    }

    std::optional<SNode> Root() const { return Node(0, m_block.size()); }

    // Searches direct children only. A damaged child ends the search, since the position of the
    // next one depends on its length; siblings behind it are not found.
    std::optional<SNode> Child(SNode const& parent, std::u16string const& sKey) const
    {
        for (std::size_t u = parent.m_uChildren; u < parent.m_uEnd;)
        {
            std::optional<SNode> child = Node(u, parent.m_uEnd);
            if (!child)
                return std::nullopt;
            if (SameKey(child->m_sKey, sKey))
                return child;
            u = Align4(child->m_uEnd);
        }
        return std::nullopt;
    }

    // "\a\b\c" from the root; "\" is the root.
    std::optional<SNode> Find(std::u16string const& sPath) const
    {
        std::optional<SNode> node = Root();
        std::size_t u = 0;
        while (node && u < sPath.size())
        {
            std::size_t const uEnd = std::min(sPath.find(u'\\', u), sPath.size());
            // Empty parts are skipped, which lets the leading backslash pass and makes a path that
            // ends in one name the node before it.
            if (uEnd > u)
                node = Child(*node, sPath.substr(u, uEnd - u));
            u = uEnd + 1;
        }
        return node;
    }

private:
    // Ignores case one UTF-16 unit at a time, so the halves of a surrogate pair are compared
    // separately.
    static bool SameKey(std::u16string const& a, std::u16string const& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::towlower(static_cast<wint_t>(a[i])) !=
                std::towlower(static_cast<wint_t>(b[i])))
                return false;
        return true;
    }

    std::vector<std::uint8_t> const& m_block;
};

// The block's keys are UTF-16 while wchar_t is wider here, so characters from 0x10000 up are split
// in two: 0x1F600 becomes 0xD83D, 0xDE00.
std::u16string ToUtf16(std::wstring const& s)
{
    std::u16string out;
    for (wchar_t c : s)
    {
        auto const u = static_cast<std::uint32_t>(c);
        if (u >= 0x10000 && u <= 0x10FFFF)
        {
            out.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(u));
    }
    return out;
}

// A text value up to its zero, surrogate pairs joined.
std::wstring TextValue(CBlockReader const& reader, SNode const& node)
{
    std::wstring out;
    for (std::size_t u = node.m_uValue; u + 2 <= node.m_uValue + node.m_uValueBytes; u += 2)
    {
        std::uint32_t c = reader.U16(u);
        if (c == 0)
            break;
        // A first half without its second half, or at the very end of the value, is kept as it is
        // rather than dropped.
        if (c >= 0xD800 && c < 0xDC00 && u + 4 <= node.m_uValue + node.m_uValueBytes)
        {
            std::uint32_t const c2 = reader.U16(u + 2);
            if (c2 >= 0xDC00 && c2 < 0xE000)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (c2 - 0xDC00);
                // Skips the second half; the loop's own step then skips the first.
                u += 2;
            }
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// ELF files

class CFileReader
{
public:
    explicit CFileReader(std::string const& sPath) : m_is(sPath, std::ios::binary)
    {
        if (m_is)
        {
            m_is.seekg(0, std::ios::end);
            std::streamoff const size = m_is.tellg();
            m_uSize = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        }
    }
    std::uint64_t Size() const { return m_uSize; }
    bool Read(std::uint64_t uAt, void* p, std::size_t uBytes)
    {
        // The subtraction comes after the test of uAt, so it cannot wrap, and no sum is formed
        // that could overflow with offsets taken from a file.
        if (!m_is || uAt > m_uSize || uBytes > m_uSize - uAt)
            return false;
        m_is.seekg(static_cast<std::streamoff>(uAt));
        m_is.read(static_cast<char*>(p), static_cast<std::streamsize>(uBytes));
        return m_is.gcount() == static_cast<std::streamsize>(uBytes);
    }

private:
    std::ifstream m_is;
    std::uint64_t m_uSize = 0;
};

// Unsigned fields of either byte order.
std::uint64_t Field(std::uint8_t const* p, std::size_t uBytes, bool fBigEndian)
{
    std::uint64_t u = 0;
    for (std::size_t i = 0; i < uBytes; ++i)
        u |= static_cast<std::uint64_t>(p[fBigEndian ? uBytes - 1 - i : i]) << (8 * i);
    return u;
}
// The file a module was loaded from. The program itself goes by the kernel's path, since
// the loader names it as it was started.
bool ModuleFileName(void const* hModule, CFileSpec& file)
{
    Dl_info info = {};
    Dl_info own = {};
    std::string sPath;
    // The address of the version block, which is linked into this object, tells whether hModule
    // lies in the same module as this code. Equal load bases, a null handle and an address that
    // dladdr cannot place all lead to the kernel's path.
    if (hModule && ::dladdr(hModule, &info) && info.dli_fname && *info.dli_fname &&
        !(::dladdr(g_abVersionBlock, &own) && own.dli_fbase == info.dli_fbase))
        sPath = info.dli_fname;
    else
    {
        sPath.assign(4096, '\0');
        ssize_t const n = ::readlink("/proc/self/exe", sPath.data(), sPath.size() - 1);
        if (n <= 0)
            return false;
        // readlink writes no closing zero, so its result alone sets the length.
        sPath.resize(static_cast<std::size_t>(n));
    }
    file = CFileSpec(CStr(FromUtf8(sPath)));
    return true;
}
} // namespace

bool ReadElfSection(CFileSpec const& file, char const* pszSection, std::vector<std::uint8_t>& out)
{
    out.clear();
    CFileReader reader(file.GetNativePath());
    std::uint8_t header[64] = {};
    // 52 bytes are the whole header of a 32-bit file; the 64-bit header needs 64, read once the
    // class byte is known.
    if (!reader.Read(0, header, 52) || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' ||
        header[3] != 'F')
        return false;
    bool const f64 = header[4] == 2;
    bool const fBig = header[5] == 2;
    if ((header[4] != 1 && !f64) || (header[5] != 1 && !fBig))
        return false;
    if (f64 && !reader.Read(0, header, 64))
        return false;
    auto const at = [fBig](std::uint8_t const* p, std::size_t uBytes)
    { return Field(p, uBytes, fBig); };
    std::size_t const uWord = f64 ? 8 : 4;
    std::uint64_t const uShOff = at(header + (f64 ? 0x28 : 0x20), uWord);
    std::uint64_t const uShEntSize = at(header + (f64 ? 0x3A : 0x2E), 2);
    std::uint64_t uShNum = at(header + (f64 ? 0x3C : 0x30), 2);
    std::uint64_t uShStrNdx = at(header + (f64 ? 0x3E : 0x32), 2);
    std::size_t const uMinEntry = f64 ? 64 : 40;
    // Entries may be larger than the fields read here, so the file's own entry size is the stride
    // and only the minimum is read.
    if (uShOff == 0 || uShEntSize < uMinEntry)
        return false;
    struct SSection
    {
        std::uint64_t m_uName, m_uType, m_uOffset, m_uSize, m_uLink;
    };
    auto const section = [&](std::uint64_t uIndex, SSection& s)
    {
        std::uint8_t entry[64] = {};
        // Limiting the index by the entries that fit behind uShOff keeps the product below from
        // overflowing. An index equal to that limit still passes here, and Read then refuses it.
        if (uIndex > (reader.Size() - std::min(reader.Size(), uShOff)) / uShEntSize ||
            !reader.Read(uShOff + uIndex * uShEntSize, entry, uMinEntry))
            return false;
        s.m_uName = at(entry, 4);
        s.m_uType = at(entry + 4, 4);
        s.m_uOffset = at(entry + (f64 ? 0x18 : 0x10), uWord);
        s.m_uSize = at(entry + (f64 ? 0x20 : 0x14), uWord);
        s.m_uLink = at(entry + (f64 ? 0x28 : 0x18), 4);
        return true;
    };
    // Many sections: the counts are in the first section's header.
    SSection first{};
    if (!section(0, first))
        return false;
    if (uShNum == 0)
        uShNum = first.m_uSize;
    if (uShStrNdx == 0xFFFF)
        uShStrNdx = first.m_uLink;
    SSection names{};
    if (uShStrNdx >= uShNum || !section(uShStrNdx, names))
        return false;
    std::string const sWanted(pszSection);
    constexpr std::uint64_t uNoBits = 8;
    // Section 0 is the reserved first header, already used for the counts, so the search starts at
    // 1.
    for (std::uint64_t i = 1; i < uShNum; ++i)
    {
        SSection s{};
        if (!section(i, s))
            return false;
        if (s.m_uName >= names.m_uSize || names.m_uSize - s.m_uName < sWanted.size() + 1)
            continue;
        // One byte more than the name is read so that its zero is compared as well;
        // ".vtr_version2" therefore does not match ".vtr_version".
        std::string sName(sWanted.size() + 1, '\0');
        if (!reader.Read(names.m_uOffset + s.m_uName, sName.data(), sName.size()) ||
            sName.compare(0, sWanted.size(), sWanted) != 0 || sName.back() != '\0')
            continue;
        // The first section with the name decides, with no search for another. The size is checked
        // before out grows, so a damaged header cannot cause a huge allocation, and a section of
        // type 8 has no bytes in the file.
        if (s.m_uType == uNoBits || s.m_uSize == 0 || s.m_uSize > s_uMaxSection)
            return false;
        out.resize(static_cast<std::size_t>(s.m_uSize));
        if (!reader.Read(s.m_uOffset, out.data(), out.size()))
        {
            out.clear();
            return false;
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// CFileVersionInfo

bool CFileVersionInfo::Open(TModuleHandle hModule)
{
    CFileSpec file;
    if (!ModuleFileName(hModule, file))
    {
        Reset();
        return false;
    }
    return OpenModuleFile(file);
}

bool CFileVersionInfo::OpenModuleFile(CFileSpec const& file)
{
    Reset();
    // The order matters: the translation list is looked up in the block that ReadBlock has just
    // stored.
    if (!ReadBlock(file) || !ReadTranslations())
        Reset();
    return m_fValid;
}

bool CFileVersionInfo::OpenFile(CFileSpec const& file)
{
    Reset();
    // The result is not needed, as m_fValid carries it. After a failure m_Block may still hold the
    // section's bytes, so callers go by IsValid and not by the block.
    ReadBlock(file);
    return m_fValid;
}

bool CFileVersionInfo::ReadBlock(CFileSpec const& file)
{
    if (!ReadElfSection(file, s_pszSection, m_Block))
        return false;
    CBlockReader const reader(m_Block);
    std::optional<SNode> const root = reader.Root();
    // The size test makes the 13 reads below stay inside the root's value. Unlike the lookups by
    // path, this key comparison respects case.
    if (!root || root->m_sKey != u"VS_VERSION_INFO" || root->m_uValueBytes < eFixedInfoSize)
        return false;
    std::uint32_t au[eFixedInfoSize / 4] = {};
    for (std::size_t i = 0; i < std::size(au); ++i)
        au[i] = static_cast<std::uint32_t>(reader.U16(root->m_uValue + 4 * i)) |
                static_cast<std::uint32_t>(reader.U16(root->m_uValue + 4 * i + 2)) << 16;
    // Positional: the values follow the declaration order of SFixedFileInfo, so its fields cannot
    // be reordered alone.
    m_FixedInfo = SFixedFileInfo{au[0], au[1], au[2], au[3],  au[4],  au[5], au[6],
                                 au[7], au[8], au[9], au[10], au[11], au[12]};
    m_fValid = m_FixedInfo.m_uSignature == SFixedFileInfo::eSignature;
    return m_fValid;
}

bool CFileVersionInfo::ReadTranslations()
{
    CBlockReader const reader(m_Block);
    std::optional<SNode> const list = reader.Find(u"\\VarFileInfo\\Translation");
    if (!list || list->m_uValueBytes < 4)
        return false;
    m_uTranslations = list->m_uValue;
    // Each pair takes 4 bytes; a remainder at the end is ignored.
    m_iTranslationCount = static_cast<int>(list->m_uValueBytes / 4);
    // Nothing moves this to another pair, so strings are looked up under the first translation.
    m_iCurrentTranslation = 0;
    return true;
}

void CFileVersionInfo::Reset()
{
    m_FixedInfo = SFixedFileInfo{};
    m_Block.clear();
    m_Block.shrink_to_fit();
    m_uTranslations = 0;
    m_iCurrentTranslation = 0;
    m_iTranslationCount = 0;
    m_fValid = false;
}

// The bytes 09 04 B0 04 give 0x04B00409.
std::uint32_t CFileVersionInfo::GetTranslation(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_iTranslationCount)
        return 0;
    CBlockReader const reader(m_Block);
    std::size_t const u = m_uTranslations + 4 * static_cast<std::size_t>(iIndex);
    return static_cast<std::uint32_t>(reader.U16(u)) | static_cast<std::uint32_t>(reader.U16(u + 2))
                                                           << 16;
}

wchar_t const* CFileVersionInfo::GetStringName(int iIndex)
{
    return iIndex >= 0 && iIndex < eStringCount ? s_apszStringNames[iIndex] : nullptr;
}

CStr CFileVersionInfo::GetStringPath(wchar_t const* pszName) const
{
    std::uint32_t const uTranslation = GetTranslation(m_iCurrentTranslation);
    wchar_t szPrefix[32] = {};
    // The language is printed first although it is the low word: 0x04B00409 gives "040904B0". The
    // prefix takes 25 characters and its zero, so it fits in 32.
    std::swprintf(szPrefix, std::size(szPrefix), L"\\StringFileInfo\\%04X%04X\\",
                  uTranslation & 0xFFFF, uTranslation >> 16);
    CStr sPath(szPrefix);
    if (pszName)
        sPath.Append(CStr(pszName));
    return sPath;
}

bool CFileVersionInfo::GetString(int iIndex, wchar_t* pBuffer, int iCapacity) const
{
    wchar_t const* pszName = GetStringName(iIndex);
    if (!pszName)
        return false;
    return QueryString(pszName, pBuffer, iCapacity);
}

bool CFileVersionInfo::QueryString(wchar_t const* pszName, wchar_t* pBuffer, int iCapacity) const
{
    // Clearing comes before the checks so that a failed query also leaves an empty string. It
    // writes all iCapacity characters, which the buffer must really have.
    if (pBuffer && iCapacity > 0)
        std::fill(pBuffer, pBuffer + iCapacity, L'\0');
    // An empty name is refused because its path would end at the table itself and count as found.
    if (!m_fValid || !pszName || !*pszName || m_iTranslationCount < 1 || (pBuffer && iCapacity < 1))
        return false;
    CBlockReader const reader(m_Block);
    std::optional<SNode> const node = reader.Find(ToUtf16(GetStringPath(pszName).Text()));
    if (!node)
        return false;
    if (!pBuffer)
        return true;
    std::wstring const sValue = TextValue(reader, *node);
    // The capacity is at least 1 here, so the subtraction cannot go below 0. With a capacity of 4,
    // "1.2.3" is cut to "1.2", and the earlier fill supplies the closing zero.
    std::size_t const uCopy = std::min(sValue.size(), static_cast<std::size_t>(iCapacity - 1));
    std::copy(sValue.begin(), sValue.begin() + static_cast<std::ptrdiff_t>(uCopy), pBuffer);
    return true;
}
