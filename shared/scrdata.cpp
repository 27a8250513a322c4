#include "scrdata.h"

#include "comwire.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
CTimeInterval const s_EmptyInterval;
} // namespace

// ---- point ----

CTimeInterval CScrRecPoint::GetTime() const
{
    return m_p ? CTimeInterval(LoadU32(m_p)) : s_EmptyInterval;
}

float CScrRecPoint::Get(unsigned short uiIndex) const
{
    if (!m_p)
        return 0;
    std::uint32_t const ui = LoadU32(m_p + 4 + 4 * uiIndex);
    float f;
    std::memcpy(&f, &ui, 4);
    return f;
}

void CScrRecPoint::SetTime(CTimeInterval const& time)
{
    if (m_p)
        StoreU32(m_p, time.m_ulMs);
}

void CScrRecPoint::Set(unsigned short uiIndex, float f)
{
    if (!m_p)
        return;
    std::uint32_t ui;
    std::memcpy(&ui, &f, 4);
    StoreU32(m_p + 4 + 4 * uiIndex, ui);
}

// ---- block ----

CScrRecBlock::CScrRecBlock() : m_pData(new char[eBlockSize]()), m_fOwned(true) {}

CScrRecBlock::CScrRecBlock(bool fSizeFromHeader, char* p) : m_pData(p)
{
    if (fSizeFromHeader && p)
        m_uiSize = CalcSize(GetValues(), GetNumPoints());
}

CScrRecBlock::CScrRecBlock(std::unique_ptr<char[]> pCopy) : CScrRecBlock(true, pCopy.get())
{
    m_fOwned = pCopy.release() != nullptr;
}

CScrRecBlock::~CScrRecBlock()
{
    if (m_fOwned)
        delete[] m_pData;
}

unsigned short CScrRecBlock::Field(unsigned uiOffset) const
{
    unsigned char const* pub = reinterpret_cast<unsigned char const*>(m_pData + uiOffset);
    return static_cast<unsigned short>(pub[0] | (pub[1] << 8));
}

void CScrRecBlock::SetField(unsigned uiOffset, unsigned short ui)
{
    m_pData[uiOffset] = static_cast<char>(ui & 0xFF);
    m_pData[uiOffset + 1] = static_cast<char>(ui >> 8);
}

void CScrRecBlock::ZeroHeader()
{
    if (m_pData)
        std::memset(m_pData, 0, eHeaderSize);
}

void CScrRecBlock::SetData(unsigned short uiBlock, unsigned short uiTable, unsigned short uiValues)
{
    if (!m_pData)
    {
        m_pData = new char[eBlockSize]();
        m_fOwned = true;
        m_uiSize = eBlockSize;
    }
    ZeroHeader();
    SetField(0, uiTable);
    SetField(2, uiValues);
    SetField(6, uiBlock);
}

unsigned short CScrRecBlock::GetMaxPoints() const
{
    if (!m_pData || m_uiSize < eHeaderSize)
        return 0;
    // In full width: the 16-bit size of a point of 16,383 values or more wraps to nothing.
    std::size_t const uiPoint = 4u * (GetValues() + 1u);
    return static_cast<unsigned short>(
        std::min<std::size_t>((m_uiSize - eHeaderSize) / uiPoint, 0xFFFF));
}

CScrRecPoint CScrRecBlock::GetPoint(unsigned short uiIndex) const
{
    if (!m_pData)
        return CScrRecPoint();
    return CScrRecPoint(m_pData + eHeaderSize + 4u * (GetValues() + 1u) * uiIndex);
}

void CScrRecBlock::SetNumPoints(unsigned short uiPoints)
{
    SetField(8, uiPoints);
    if (uiPoints >= GetMaxPoints())
        SetFull();
}

unsigned short CScrRecBlock::CalcSize(unsigned short uiValues, unsigned short uiPoints)
{
    return static_cast<unsigned short>(eHeaderSize + CScrRecPoint::Size(uiValues) * uiPoints);
}

unsigned short CScrRecBlock::CopyBlock(char** ppBuffer) const
{
    if (!m_pData)
    {
        *ppBuffer = nullptr;
        return 0;
    }
    // A damaged count must not copy beyond the block.
    unsigned short uiPoints = GetNumPoints();
    if (uiPoints > GetMaxPoints())
        uiPoints = GetMaxPoints();
    unsigned short const uiSize = CalcSize(GetValues(), uiPoints);
    *ppBuffer = new char[uiSize];
    std::memcpy(*ppBuffer, m_pData, uiSize);
    if (uiPoints != GetNumPoints())
    {
        (*ppBuffer)[8] = static_cast<char>(uiPoints & 0xFF);
        (*ppBuffer)[9] = static_cast<char>(uiPoints >> 8);
    }
    return uiSize;
}

// ---- set ----

CScrRecBlockSet::CScrRecBlockSet(unsigned short n, CSemaphore& semaphore, char* pbShared)
    : m_pBlocks(reinterpret_cast<CScrRecBlock*>(pbShared)), m_fOwnsBlocks(false), m_uiNumBlocks(n),
      m_pSemaphore(&semaphore)
{
    char* pbBlocks = pbShared + (static_cast<std::size_t>(n) + 1) * sizeof(CScrRecBlock);
    for (unsigned ui = 0; ui <= n; ++ui)
        new (m_pBlocks + ui)
            CScrRecBlock(false, pbBlocks + ui * std::size_t(CScrRecBlock::eBlockSize));
    Spare()->ZeroHeader();
    m_TimeBase.Reset();
    m_uiNumTables = 1; // so that the first SetNumTables(0) does its work
    SetNumTables(0);
}

CScrRecBlockSet::CScrRecBlockSet(unsigned short n)
    : m_pBlocks(static_cast<CScrRecBlock*>(
          ::operator new[]((std::size_t(n) + 1) * sizeof(CScrRecBlock)))),
      m_fOwnsBlocks(true), m_uiNumBlocks(n), m_pSemaphore(nullptr)
{
    for (unsigned ui = 0; ui < n; ++ui)
        new (m_pBlocks + ui) CScrRecBlock(false, nullptr);
    new (m_pBlocks + n) CScrRecBlock();
    m_TimeBase.Reset();
    m_uiNumTables = 1;
    SetNumTables(0);
}

CScrRecBlockSet::~CScrRecBlockSet()
{
    if (!m_fOwnsBlocks)
        return; // the shared memory belongs to its creator
    for (unsigned ui = 0; ui <= m_uiNumBlocks; ++ui)
        m_pBlocks[ui].~CScrRecBlock();
    ::operator delete[](m_pBlocks);
}

void CScrRecBlockSet::SetNumTables(unsigned short uiTables)
{
    if (uiTables > eMaxTables)
        uiTables = eMaxTables;
    if (uiTables == m_uiNumTables)
        return;
    Obtain();
    unsigned short const uiShare =
        uiTables ? static_cast<unsigned short>(m_uiNumBlocks / uiTables) : 0;
    for (unsigned short ui = 0; ui < eMaxTables; ++ui)
    {
        STable& table = m_aTables[ui];
        table.m_uiOldest = table.m_uiNewest = table.m_uiValues = 0;
        if (ui < uiTables && uiShare > 0)
        {
            table.m_uiBlocks = uiShare;
            table.m_pFirst = m_pBlocks + ui * uiShare;
        }
        else
        {
            table.m_uiBlocks = 0;
            table.m_pFirst = Spare();
        }
    }
    m_uiNumTables = uiTables;
    m_fChanged = true;
    Release();
}

void CScrRecBlockSet::Start()
{
    SetNumTables(0);
    m_TimeBase.Reset();
    m_fRecording = true;
}

void CScrRecBlockSet::Done()
{
    m_fRecording = false;
    for (unsigned short ui = 0; ui < m_uiNumTables; ++ui)
    {
        STable const& table = m_aTables[ui];
        if (table.m_uiBlocks > 0 && table.m_uiValues > 0)
            GetBlock(ui, table.m_uiNewest)->SetFull();
    }
}

void CScrRecBlockSet::SetupTable(unsigned short uiTable, unsigned short uiValues)
{
    if (!Exists(uiTable) || m_aTables[uiTable].m_uiNewest != 0 || GetNumPoints(uiTable) != 0)
        return;
    STable& table = m_aTables[uiTable];
    if (table.m_uiBlocks == 0)
        return;
    // A point must fit into a block, or the block could not hold even one (counted in full
    // width: the 16-bit size of a large point wraps).
    if (uiValues == 0 ||
        CScrRecBlock::eHeaderSize + 4u * (uiValues + 1u) > CScrRecBlock::eBlockSize)
        return;
    Obtain();
    table.m_uiValues = uiValues;
    table.m_pFirst->SetData(0, uiTable, uiValues);
    m_fChanged = true;
    Release();
}

CScrRecBlock* CScrRecBlockSet::GetBlock(unsigned short uiTable, unsigned short uiBlock)
{
    if (!Exists(uiTable) || m_aTables[uiTable].m_uiBlocks == 0)
        return Spare();
    STable const& table = m_aTables[uiTable];
    return table.m_pFirst + uiBlock % table.m_uiBlocks;
}

CScrRecPoint CScrRecBlockSet::GetNextPoint(unsigned short uiTable)
{
    Obtain();
    if (!Exists(uiTable) || m_aTables[uiTable].m_uiBlocks == 0 || !m_fRecording ||
        m_aTables[uiTable].m_uiValues == 0)
    {
        Spare()->ZeroHeader();
        return CScrRecPoint(Spare()->Memory() + CScrRecBlock::eHeaderSize);
    }
    STable& table = m_aTables[uiTable];
    CScrRecBlock* pBlock = GetBlock(uiTable, table.m_uiNewest);
    if (pBlock->IsFull())
    {
        ++table.m_uiNewest;
        pBlock = GetBlock(uiTable, table.m_uiNewest);
        pBlock->SetData(table.m_uiNewest, uiTable, table.m_uiValues);
        if (static_cast<unsigned short>(table.m_uiNewest - table.m_uiOldest) >= table.m_uiBlocks)
            ++table.m_uiOldest;
        m_fChanged = true;
    }
    return pBlock->GetPoint(pBlock->GetNumPoints());
}

void CScrRecBlockSet::StoreNextPoint(unsigned short uiTable)
{
    if (m_fRecording && Exists(uiTable) && m_aTables[uiTable].m_uiBlocks > 0 &&
        m_aTables[uiTable].m_uiValues > 0)
    {
        CScrRecBlock* pBlock = GetBlock(uiTable, m_aTables[uiTable].m_uiNewest);
        unsigned short const uiPoints = pBlock->GetNumPoints();
        pBlock->GetPoint(uiPoints).SetTime(m_TimeBase.Elapsed());
        pBlock->SetNumPoints(static_cast<unsigned short>(uiPoints + 1));
        m_fChanged = true;
    }
    Release();
}

unsigned short CScrRecBlockSet::CopyBlock(unsigned short uiTable, unsigned short uiBlock,
                                          char** ppBuffer)
{
    Obtain();
    unsigned short const uiSize = GetBlock(uiTable, uiBlock)->CopyBlock(ppBuffer);
    Release();
    return uiSize;
}

unsigned short CScrRecBlockSet::GetNumPoints(unsigned short uiTable) const
{
    if (!Exists(uiTable) || m_aTables[uiTable].m_uiValues == 0 ||
        m_aTables[uiTable].m_uiBlocks == 0)
        return 0;
    STable const& table = m_aTables[uiTable];
    return (table.m_pFirst + table.m_uiNewest % table.m_uiBlocks)->GetNumPoints();
}

unsigned short CScrRecBlockSet::GetMinBlockNum(unsigned short uiTable) const
{
    return Exists(uiTable) ? m_aTables[uiTable].m_uiOldest : 0;
}

unsigned short CScrRecBlockSet::GetMaxBlockNum(unsigned short uiTable) const
{
    return Exists(uiTable) ? m_aTables[uiTable].m_uiNewest : 0;
}
