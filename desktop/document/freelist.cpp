#include "freelist.h"

#include "storedform.h"

#include <algorithm>

void CFreeList::Clear()
{
    m_Blocks.clear();
    m_uwCapacity = eCapacityStep;
}

std::int16_t CFreeList::ReadBody(std::istream& is)
{
    std::uint16_t uwCapacity = 0;
    std::uint16_t uwUsed = 0;
    if (!NStored::ReadU16(is, uwCapacity) || !NStored::ReadU16(is, uwUsed))
        return 0;
    // Both sentinels take a slot; a list that claims more slots than it has, or fewer
    // than its sentinels, is damaged.
    if (uwUsed < 2 || uwUsed > uwCapacity || !NStored::CanHold(is, uwCapacity, 8))
        return 0;
    auto slot = [&is](SFreeBlock& b)
    { return NStored::ReadU32(is, b.m_ulOffset) && NStored::ReadU32(is, b.m_ulLength); };
    SFreeBlock block;
    if (!slot(block))
        return 0;
    std::vector<SFreeBlock> blocks;
    blocks.reserve(uwUsed - 2u);
    for (unsigned ui = 2; ui < uwUsed; ++ui)
    {
        if (!slot(block))
            return 0;
        blocks.push_back(block);
    }
    for (unsigned ui = uwUsed - 1u; ui < uwCapacity; ++ui)
        if (!slot(block))
            return 0;
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](SFreeBlock const& a, SFreeBlock const& b)
                     { return a.m_ulOffset < b.m_ulOffset; });
    m_Blocks = std::move(blocks);
    m_uwCapacity = uwCapacity;
    return is.good() ? 1 : 0;
}

std::int16_t CFreeList::WriteBody(std::ostream& os)
{
    if (m_Blocks.size() + 2 > m_uwCapacity)
        return 0;
    // The image in one piece, unused slots zero.
    std::vector<unsigned char> bytes(4 + 8 * std::size_t(m_uwCapacity));
    unsigned char* p = bytes.data();
    NStored::PutU16(p, m_uwCapacity);
    NStored::PutU16(p + 2, static_cast<std::uint16_t>(m_Blocks.size() + 2));
    p += 4;
    NStored::PutU32(p, eFirstSentinel);
    p += 8;
    for (SFreeBlock const& b : m_Blocks)
    {
        NStored::PutU32(p, b.m_ulOffset);
        NStored::PutU32(p + 4, b.m_ulLength);
        p += 8;
    }
    NStored::PutU32(p, eEndSentinel);
    os.write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
    return os.good() ? 1 : 0;
}

std::uint32_t CFreeList::Allocate(std::uint32_t ulSize)
{
    if (ulSize == 0 || ulSize >= 0x7FFFFFFFu)
        return 0;
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        if (it->m_ulLength < ulSize)
            continue;
        std::uint32_t const ulOffset = it->m_ulOffset;
        if (it->m_ulLength == ulSize)
            m_Blocks.erase(it);
        else
        {
            it->m_ulOffset += ulSize;
            it->m_ulLength -= ulSize;
        }
        return ulOffset;
    }
    return 0;
}

std::uint16_t CFreeList::CapacityFor(std::size_t uiBlocks, std::uint16_t uwCapacity)
{
    std::size_t const uiRule = ((uiBlocks + 2) / eCapacityStep) * eCapacityStep + eCapacityStep;
    return static_cast<std::uint16_t>(std::min<std::size_t>(
        0xFFFFu - 0xFFFFu % eCapacityStep, std::max<std::size_t>(uwCapacity, uiRule)));
}

void CFreeList::Release(std::uint32_t ulOffset, std::uint32_t ulLength, TGapIsLive const& gapIsLive)
{
    if (ulLength == 0)
        return;
    m_Blocks.push_back(SFreeBlock{ulOffset, ulLength});
    std::stable_sort(m_Blocks.begin(), m_Blocks.end(),
                     [](SFreeBlock const& a, SFreeBlock const& b)
                     { return a.m_ulOffset < b.m_ulOffset; });
    std::vector<SFreeBlock> merged;
    merged.reserve(m_Blocks.size());
    for (SFreeBlock const& b : m_Blocks)
    {
        if (!merged.empty())
        {
            SFreeBlock& cur = merged.back();
            std::uint64_t const ulEnd = cur.End();
            bool const fNear = b.m_ulOffset <= ulEnd + eMergeGap;
            bool const fLiveGap = b.m_ulOffset > ulEnd && gapIsLive &&
                                  gapIsLive(static_cast<std::uint32_t>(ulEnd), b.m_ulOffset);
            if (fNear && !fLiveGap)
            {
                std::uint64_t const ulNewEnd = std::max(ulEnd, b.End());
                cur.m_ulLength = static_cast<std::uint32_t>(ulNewEnd - cur.m_ulOffset);
                continue;
            }
        }
        if (b.m_ulLength != 0)
            merged.push_back(b);
    }
    m_Blocks = std::move(merged);
    m_uwCapacity = CapacityFor(m_Blocks.size(), m_uwCapacity);
}

void CFreeList::DropBlocksFrom(std::uint64_t ulEnd)
{
    std::erase_if(m_Blocks, [ulEnd](SFreeBlock const& b) { return b.m_ulOffset >= ulEnd; });
}

void CFreeList::SetBlocks(std::vector<SFreeBlock> blocks)
{
    m_Blocks = std::move(blocks);
    m_uwCapacity = CapacityFor(m_Blocks.size(), m_uwCapacity);
}

void CFreeList::RaiseCapacity(std::uint16_t uwCapacity)
{
    m_uwCapacity = std::max(m_uwCapacity, uwCapacity);
}
