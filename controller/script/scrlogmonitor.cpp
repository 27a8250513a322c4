/*
 * Stores numbered log records back to back in a fixed ring, dropping the oldest when room runs
 * out. A writer calls GetNextLog, fills in the record and calls StoreNextLog; the semaphore stays
 * taken between the two, so StoreNextLog must follow even when the record came back invalid.
 * CopyData and ClearAllMessages take the same semaphore themselves. The record numbers decide
 * whether the ring is empty, and the pointers say where the records lie.
 */
#include "scrlogmonitor.h"

#include <cstring>

unsigned short CScrLogRecord::CheckedLength(char const* p, std::size_t ulAvailable)
{
    if (!p || ulAvailable < eHeaderSize)
        return 0;
    unsigned short const uiLength = CScrLogRecord(const_cast<char*>(p)).GetLength();
    // Lengths go up from 16 in steps of 4: 16, 20 and 24 pass, 18 does not. Refusing 0 keeps
    // DropOldest from standing still on one record.
    if (uiLength < eHeaderSize || (uiLength - eHeaderSize) % 4 != 0 || uiLength > ulAvailable)
        return 0;
    return uiLength;
}

unsigned short CScrLogRecord::GetNumValues() const
{
    unsigned short const uiLength = GetLength();
    // A view without memory reads length 0, so it has no value words and GetWord and SetWord find
    // nothing to touch. Without the test, a length of 8 would give -2 and wrap to 65534.
    return uiLength < eHeaderSize ? 0 : static_cast<unsigned short>((uiLength - eHeaderSize) / 4);
}

float CScrLogRecord::GetFloat(unsigned short uiIndex) const
{
    std::uint32_t const ul = GetWord(uiIndex);
    float f;
    std::memcpy(&f, &ul, 4);
    return f;
}

std::uint32_t CScrLogRecord::GetWord(unsigned short uiIndex) const
{
    return uiIndex < GetNumValues() ? U32(eHeaderSize + 4u * uiIndex) : 0;
}

void CScrLogRecord::SetFloat(unsigned short uiIndex, float f)
{
    std::uint32_t ul;
    std::memcpy(&ul, &f, 4);
    SetWord(uiIndex, ul);
}

void CScrLogRecord::SetWord(unsigned short uiIndex, std::uint32_t ul)
{
    if (uiIndex < GetNumValues())
        SetU32(eHeaderSize + 4u * uiIndex, ul);
}

unsigned short CScrLogRecord::U16(unsigned uiOffset) const
{
    if (!m_p)
        return 0;
    auto const* pb = reinterpret_cast<unsigned char const*>(m_p + uiOffset);
    return static_cast<unsigned short>(pb[0] | (pb[1] << 8));
}

std::uint32_t CScrLogRecord::U32(unsigned uiOffset) const
{
    return U16(uiOffset) | (static_cast<std::uint32_t>(U16(uiOffset + 2)) << 16);
}

void CScrLogRecord::SetU16(unsigned uiOffset, unsigned short ui)
{
    if (!m_p)
        return;
    auto* pb = reinterpret_cast<unsigned char*>(m_p + uiOffset);
    pb[0] = static_cast<unsigned char>(ui);
    pb[1] = static_cast<unsigned char>(ui >> 8);
}

void CScrLogRecord::SetU32(unsigned uiOffset, std::uint32_t ul)
{
    SetU16(uiOffset, static_cast<unsigned short>(ul));
    SetU16(uiOffset + 2, static_cast<unsigned short>(ul >> 16));
}

CScrLogMonitor::CScrLogMonitor(CSemaphore& semaphore, char* pRing, unsigned short uiSize)
    : m_pStart(pRing), m_uiSize(uiSize), m_pOldest(pRing), m_pWrite(pRing),
      m_pEndData(pRing + uiSize), m_pSemaphore(&semaphore)
{
}

CScrLogMonitor::~CScrLogMonitor()
{
    if (m_fOwner)
        delete[] m_pStart;
}

CScrLogRecord CScrLogMonitor::GetNextLog(unsigned short uiValues)
{
    m_pSemaphore->Obtain();
    // Set before the size test, so that StoreNextLog releases the semaphore even for a record that
    // is too large.
    m_fHeld = true;
    m_pPending = nullptr;
    unsigned long const ulLength = CScrLogRecord::Size(uiValues);
    if (ulLength > m_uiSize)
        return CScrLogRecord();

    // In a ring of 1024 bytes with the write position at 1008, a record of 24 would end at 1032,
    // so it goes to the start; from 1000 it ends at exactly 1024 and stays.
    if (m_pWrite + ulLength > m_pStart + m_uiSize)
    {
        // The records between the write position and the ring's end are older than any at
        // its start, so they go before the write position moves there.
        while (IsWrapped())
            DropOldest();
        m_pEndData = m_pWrite;
        m_pWrite = m_pStart;
        if (IsEmpty())
            m_pOldest = m_pWrite;
    }
    // One byte stays free in front of the oldest record, so that a full ring never looks
    // like an empty one to a reader of the pointers.
    while (IsWrapped() && m_pOldest <= m_pWrite + ulLength)
        DropOldest();

    m_pPending = m_pWrite;
    m_uiPendingLength = static_cast<std::uint16_t>(ulLength);
    CScrLogRecord record(m_pPending);
    record.SetLength(m_uiPendingLength);
    return record;
}

void CScrLogMonitor::StoreNextLog()
{
    if (m_pPending)
    {
        CScrLogRecord record(m_pPending);
        // The writer may have touched the length; the ring goes by what it handed out.
        record.SetLength(m_uiPendingLength);
        record.SetNumber(m_uiNextLog);
        // Must come before the next number goes up, because IsEmpty compares the two numbers.
        if (IsEmpty())
            m_pOldest = m_pPending;
        ++m_uiNextLog;
        m_pWrite = m_pPending + m_uiPendingLength;
        m_fChanged = true;
        m_pPending = nullptr;
    }
    if (m_fHeld)
    {
        m_fHeld = false;
        m_pSemaphore->Release();
    }
}

void CScrLogMonitor::RemoveLogsUpTo(unsigned short uiNumber)
{
    // The difference wraps with the 16-bit numbers: with the oldest at 65534, a uiNumber of 1
    // drops three records. A number already gone, such as 8 when the oldest is 10, gives 65534,
    // more than the ring holds, and drops nothing.
    unsigned short uiDrop = static_cast<unsigned short>(uiNumber - m_uiOldestLog);
    if (uiDrop > GetNumLogs())
        return;
    while (uiDrop-- > 0 && !IsEmpty())
        DropOldest();
}

unsigned short CScrLogMonitor::CopyData(unsigned short uiNumber, char** ppData)
{
    m_pSemaphore->Obtain();
    RemoveLogsUpTo(uiNumber);
    char* const pEnd = m_pStart + m_uiSize;
    std::size_t ulFirst = 0;
    std::size_t ulSecond = 0;
    if (IsWrapped())
    {
        if (m_pEndData <= pEnd && m_pOldest <= m_pEndData && m_pWrite >= m_pStart)
        {
            // With the oldest at 600, the end of data at 1000 and the write position at 200, the
            // copy takes 400 bytes and then 200, which keeps the records in order of age.
            ulFirst = static_cast<std::size_t>(m_pEndData - m_pOldest);
            ulSecond = static_cast<std::size_t>(m_pWrite - m_pStart);
        }
        else
            Empty();
    }
    else if (!IsEmpty())
    {
        if (m_pOldest >= m_pStart && m_pWrite <= pEnd)
            ulFirst = static_cast<std::size_t>(m_pWrite - m_pOldest);
        else
            Empty();
    }
    std::size_t const ulSize = ulFirst + ulSecond;
    char* const pData = new char[ulSize];
    if (ulFirst)
        std::memcpy(pData, m_pOldest, ulFirst);
    if (ulSecond)
        std::memcpy(pData + ulFirst, m_pStart, ulSecond);
    m_pSemaphore->Release();
    if (ppData)
        *ppData = pData;
    else
        delete[] pData;
    return static_cast<unsigned short>(ulSize);
}

void CScrLogMonitor::ClearAllMessages()
{
    m_pSemaphore->Obtain();
    RemoveLogsUpTo(m_uiNextLog);
    m_pSemaphore->Release();
}

void CScrLogMonitor::DropOldest()
{
    if (IsEmpty())
        return;
    // Taken before the oldest number moves, since IsWrapped turns false once the last record is
    // gone.
    bool const fWrapped = IsWrapped();
    char* const pLimit = fWrapped ? m_pEndData : m_pWrite;
    if (m_pOldest < m_pStart || pLimit > m_pStart + m_uiSize || pLimit <= m_pOldest)
    {
        Empty();
        return;
    }
    unsigned short const uiLength =
        CScrLogRecord::CheckedLength(m_pOldest, static_cast<std::size_t>(pLimit - m_pOldest));
    if (uiLength == 0)
    {
        Empty();
        return;
    }
    m_pOldest += uiLength;
    ++m_uiOldestLog;
    m_fChanged = true;
    // The next record lies at the ring's start, as the bytes from the end of data to the ring's
    // end hold none.
    if (fWrapped && m_pOldest == m_pEndData)
        m_pOldest = m_pStart;
    if (IsEmpty())
    {
        m_pOldest = m_pWrite;
        return;
    }
    // The next record must be there and carry the number that follows.
    char* const pNextLimit = IsWrapped() ? m_pEndData : m_pWrite;
    if (pNextLimit <= m_pOldest ||
        CScrLogRecord::CheckedLength(m_pOldest, static_cast<std::size_t>(pNextLimit - m_pOldest)) ==
            0 ||
        CScrLogRecord(m_pOldest).GetNumber() != m_uiOldestLog)
        Empty();
}

// The next number is not set back, so later records go on from it and a reader sees a gap, not a
// repeated number.
void CScrLogMonitor::Empty()
{
    m_pOldest = m_pWrite;
    m_uiOldestLog = m_uiNextLog;
    m_fChanged = true;
}
