#include "bitmapcache.h"

#include "utf8.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{
std::uint32_t GetU32(unsigned char const* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
} // namespace

SBitmapLayout GetBitmapLayout(unsigned char const* pBytes, std::size_t uiSize)
{
    SBitmapLayout layout;
    std::size_t const uiHeader = CBitmapCache::eFileHeaderSize;
    if (!pBytes || uiSize < uiHeader + 4)
        return layout;
    std::uint64_t const uInfoSize = GetU32(pBytes + uiHeader);
    std::uint64_t const uBits = GetU32(pBytes + 10);
    if (uInfoSize < CBitmapCache::eMinInfoSize || uiHeader + uInfoSize > uiSize ||
        uBits < uiHeader + uInfoSize || uBits >= uiSize)
        return layout;
    layout.m_bValid = true;
    layout.m_uiInfo = uiHeader;
    layout.m_uiBits = static_cast<std::size_t>(uBits);
    return layout;
}

CBitmapCache& CBitmapCache::Instance()
{
    static CBitmapCache s_cache;
    return s_cache;
}

std::size_t CBitmapCache::Find(CStr const& sPath) const
{
    std::size_t ui = 0;
    while (ui < m_Entries.size() && m_Entries[ui].m_sPath != sPath)
        ++ui;
    return ui;
}

CBitmapCache::SEntry const* CBitmapCache::Get(CStr const& sPath) const
{
    std::size_t const ui = Find(sPath);
    return ui < m_Entries.size() ? &m_Entries[ui] : nullptr;
}

void CBitmapCache::Load(SEntry& entry)
{
    // Only a regular file of a sane size: a device or a pipe named as a picture must not
    // block or fill the memory.
    std::error_code ec;
    std::filesystem::path const path(ToUtf8(entry.m_sPath.Text()));
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    std::uintmax_t const uSize = std::filesystem::file_size(path, ec);
    if (ec || uSize > s_uMaxFileBytes)
        return;
    std::ifstream is(path, std::ios::binary);
    if (!is)
        return;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(uSize));
    if (!bytes.empty() &&
        !is.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return;
    SBitmapLayout const layout = GetBitmapLayout(bytes.data(), bytes.size());
    if (!layout.m_bValid)
        return;
    entry.m_Bytes = std::move(bytes);
    entry.m_pInfo = entry.m_Bytes.data() + layout.m_uiInfo;
    entry.m_pBits = entry.m_Bytes.data() + layout.m_uiBits;
}

void CBitmapCache::AddBitmapFile(CStr const& sPath)
{
    if (std::size_t const ui = Find(sPath); ui < m_Entries.size())
    {
        ++m_Entries[ui].m_nRefs;
        return;
    }
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(2 * m_Entries.size() + 4);
    SEntry& entry = m_Entries.emplace_back();
    entry.m_sPath = sPath;
    entry.m_nRefs = 1;
    Load(entry);
}

void CBitmapCache::ReleaseBitmapFile(CStr const& sPath)
{
    std::size_t const ui = Find(sPath);
    if (ui == m_Entries.size() || --m_Entries[ui].m_nRefs > 0)
        return;
    // The bytes move with the entry, so the pointers into them stay good.
    if (ui + 1 != m_Entries.size())
        m_Entries[ui] = std::move(m_Entries.back());
    m_Entries.pop_back();
}

unsigned char const* CBitmapCache::GetCachedBits(CStr const& sPath) const
{
    SEntry const* pEntry = Get(sPath);
    return pEntry ? pEntry->m_pBits : nullptr;
}

std::size_t CBitmapCache::GetCachedBitsSize(CStr const& sPath) const
{
    SEntry const* pEntry = Get(sPath);
    return pEntry && pEntry->m_pBits
               ? static_cast<std::size_t>(pEntry->m_Bytes.data() + pEntry->m_Bytes.size() -
                                          pEntry->m_pBits)
               : 0;
}

unsigned char const* CBitmapCache::GetCachedInfo(CStr const& sPath) const
{
    SEntry const* pEntry = Get(sPath);
    return pEntry ? pEntry->m_pInfo : nullptr;
}

int CBitmapCache::GetRefCount(CStr const& sPath) const
{
    SEntry const* pEntry = Get(sPath);
    return pEntry ? pEntry->m_nRefs : 0;
}
