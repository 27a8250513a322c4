// CScrLogMonitor: a ring of log records in shared memory that a module's control process
// writes and the console process copies out for the desktop program. Each slot has two: the
// script log ring of its script system (16,384 bytes) and the controller log ring of its task
// block (1,024 bytes). Old records are overwritten silently; the desktop program sees the
// gap in the oldest log number. The monitor lives in shared memory beside its ring and never
// owns it.
//
// Log record, laid out back to back in the ring, little-endian:
//   0  u16 length: 16 + 4 x value words      2  u16 log number, given when stored
//   4  u32 time: ms since the script started (0 in controller and front-end records)
//   8  u16 code (ELogMessage)                 10 u16 source (ELogSource)
//   12 u16 script flag: 1 in script records   14 u16 reserved, never written
//   16 0-2 value words: f32 values, or one u32
#pragma once

#include "csemaphore.h"

#include <cstddef>
#include <cstdint>

// A view of one log record; writes without a record, or past its value words, do nothing
// and reads there give 0, so that no length in a record reaches beyond it.
class CScrLogRecord
{
public:
    enum : std::uint16_t
    {
        eHeaderSize = 16
    };

    explicit CScrLogRecord(char* p = nullptr) : m_p(p) {}
    static unsigned long Size(unsigned long ulValues) { return eHeaderSize + 4 * ulValues; }
    // The length of the record at p when it is well formed and lies within the ulAvailable
    // bytes that are there; 0 otherwise.
    static unsigned short CheckedLength(char const* p, std::size_t ulAvailable);

    bool IsValid() const { return m_p != nullptr; }
    char* Memory() const { return m_p; }

    unsigned short GetLength() const { return U16(0); }
    unsigned short GetNumber() const { return U16(2); }
    std::uint32_t GetTime() const { return U32(4); }
    unsigned short GetCode() const { return U16(8); }
    unsigned short GetSource() const { return U16(10); }
    unsigned short GetScriptFlag() const { return U16(12); }
    unsigned short GetNumValues() const;
    float GetFloat(unsigned short uiIndex) const;
    std::uint32_t GetWord(unsigned short uiIndex) const;

    void SetTime(std::uint32_t ulMs) { SetU32(4, ulMs); }
    void SetCode(unsigned short uiCode) { SetU16(8, uiCode); }
    void SetSource(unsigned short uiSource) { SetU16(10, uiSource); }
    void SetScriptFlag(unsigned short uiFlag) { SetU16(12, uiFlag); }
    void SetFloat(unsigned short uiIndex, float f);
    void SetWord(unsigned short uiIndex, std::uint32_t ul);

private:
    friend class CScrLogMonitor;
    void SetLength(unsigned short ui) { SetU16(0, ui); }
    void SetNumber(unsigned short ui) { SetU16(2, ui); }
    unsigned short U16(unsigned uiOffset) const;
    std::uint32_t U32(unsigned uiOffset) const;
    void SetU16(unsigned uiOffset, unsigned short ui);
    void SetU32(unsigned uiOffset, std::uint32_t ul);

    char* m_p;
};

class CScrLogMonitor
{
public:
    enum : std::uint16_t
    {
        eScriptLogSize = 16384,
        eControllerLogSize = 1024
    };

    CScrLogMonitor(CSemaphore& semaphore, char* pRing, unsigned short uiSize);
    ~CScrLogMonitor();
    CScrLogMonitor(CScrLogMonitor const&) = delete;
    CScrLogMonitor& operator=(CScrLogMonitor const&) = delete;

    // Takes the semaphore and keeps it until StoreNextLog. The record has its length filled
    // in; a record larger than the ring has no place and comes back invalid.
    CScrLogRecord GetNextLog(unsigned short uiValues);
    // Numbers and keeps the record that GetNextLog gave, and releases the semaphore.
    void StoreNextLog();
    // Takes no semaphore: its callers hold it.
    void RemoveLogsUpTo(unsigned short uiNumber);
    // The records from uiNumber on, oldest first, in a new buffer that the caller frees
    // (delete[]); the records before uiNumber are dropped first.
    unsigned short CopyData(unsigned short uiNumber, char** ppData);
    void ClearAllMessages();

    unsigned short GetOldestLogNumber() const { return m_uiOldestLog; }
    unsigned short GetNextLogNumber() const { return m_uiNextLog; }
    unsigned short GetNumLogs() const
    {
        return static_cast<unsigned short>(m_uiNextLog - m_uiOldestLog);
    }
    bool IsChanged() const { return m_fChanged; }
    void ClearChanged() { m_fChanged = false; }

private:
    bool IsEmpty() const { return m_uiOldestLog == m_uiNextLog; }
    // Records lie in [oldest, end of data) and then [start, write) once the ring has wrapped.
    bool IsWrapped() const { return !IsEmpty() && m_pOldest >= m_pWrite; }
    void DropOldest();
    // Forgets every record; the way out when a length or number in the ring is not what the
    // ring itself says is there.
    void Empty();

    char* m_pStart;
    std::uint16_t m_uiSize;
    bool m_fOwner = false;
    char* m_pOldest;
    char* m_pWrite;
    char* m_pEndData;
    std::uint16_t m_uiOldestLog = 0;
    std::uint16_t m_uiNextLog = 0;
    CSemaphore* m_pSemaphore;
    bool m_fChanged = true;
    char* m_pPending = nullptr; // the record between GetNextLog and StoreNextLog
    std::uint16_t m_uiPendingLength = 0;
    bool m_fHeld = false; // a stray StoreNextLog must not raise the semaphore above 1
};
