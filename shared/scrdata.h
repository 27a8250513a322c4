// Recorded data tables of a running script: a fixed pool of 1024-byte blocks shared by at
// most 128 tables, each using its share of blocks as a ring, so that recording never
// allocates. On the controller the pool lives in memory shared between the recording
// process and the console process and is guarded by a CSemaphore; the desktop program
// builds the same set on memory of its own.
//
// Block (1024 bytes):
//   0  u16 table          2  u16 values per point v     4  u16 full (no further point)
//   6  u16 block number   8  u16 points in the block    10 2 bytes reserved
//   12 points: u32 time stamp in ms, then v f32 values; all little-endian
// A copy of a block, as sent, is its header and its points: 12 + 4 (v + 1) points bytes.
#pragma once

#include "csemaphore.h"
#include "tmtimer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A view of one point inside a block; writes without a point do nothing.
class CScrRecPoint
{
public:
    explicit CScrRecPoint(char* p = nullptr) : m_p(p) {}
    static unsigned short Size(unsigned short uiValues)
    {
        return static_cast<unsigned short>(4 * (uiValues + 1));
    }
    CTimeInterval GetTime() const;
    float Get(unsigned short uiIndex) const;
    void SetTime(CTimeInterval const& time);
    void Set(unsigned short uiIndex, float f);
    void Set(unsigned short uiIndex, double d) { Set(uiIndex, static_cast<float>(d)); }
    bool IsValid() const { return m_p != nullptr; }

private:
    char* m_p;
};

class CScrRecBlock
{
public:
    enum : std::uint16_t
    {
        eBlockSize = 1024,
        eHeaderSize = 12
    };

    CScrRecBlock();
    // Over given memory, not owned; with fSizeFromHeader the size is that of its points.
    CScrRecBlock(bool fSizeFromHeader, char* p);
    // Over a received copy, which it owns; the size is that of its points.
    explicit CScrRecBlock(std::unique_ptr<char[]> pCopy);
    ~CScrRecBlock();
    CScrRecBlock(CScrRecBlock const&) = delete;
    CScrRecBlock& operator=(CScrRecBlock const&) = delete;

    void SetData(unsigned short uiBlock, unsigned short uiTable, unsigned short uiValues);
    unsigned short GetMaxPoints() const;
    CScrRecPoint GetPoint(unsigned short uiIndex) const;
    void SetNumPoints(unsigned short uiPoints);
    static unsigned short CalcSize(unsigned short uiValues, unsigned short uiPoints);
    // The caller frees the buffer (delete[]).
    unsigned short CopyBlock(char** ppBuffer) const;

    unsigned short GetTable() const { return Field(0); }
    unsigned short GetValues() const { return Field(2); }
    bool IsFull() const { return Field(4) != 0; }
    unsigned short GetBlockNumber() const { return Field(6); }
    unsigned short GetNumPoints() const { return Field(8); }
    void SetFull() { SetField(4, 1); }
    void ZeroHeader();
    char* Memory() const { return m_pData; }

private:
    unsigned short Field(unsigned uiOffset) const;
    void SetField(unsigned uiOffset, unsigned short ui);

    char* m_pData = nullptr;
    bool m_fOwned = false;
    std::uint16_t m_uiSize = eBlockSize;
};

class CScrRecBlockSet
{
public:
    enum : std::uint16_t
    {
        eMaxTables = 128
    };
    struct STable
    {
        std::uint16_t m_uiOldest = 0;
        std::uint16_t m_uiNewest = 0;
        std::uint16_t m_uiBlocks = 0;
        std::uint16_t m_uiValues = 0;
        CScrRecBlock* m_pFirst = nullptr;
    };

    // Controller: the block records and blocks of the pool live in pbShared, which holds
    // SharedSize(n) bytes and outlives the set.
    CScrRecBlockSet(unsigned short n, CSemaphore& semaphore, char* pbShared);
    // Desktop: the set owns its blocks.
    explicit CScrRecBlockSet(unsigned short n);
    virtual ~CScrRecBlockSet();
    CScrRecBlockSet(CScrRecBlockSet const&) = delete;
    CScrRecBlockSet& operator=(CScrRecBlockSet const&) = delete;

    static constexpr std::size_t SharedSize(unsigned short n)
    {
        return (static_cast<std::size_t>(n) + 1) *
               (sizeof(CScrRecBlock) + CScrRecBlock::eBlockSize);
    }

    void SetNumTables(unsigned short uiTables);
    void Reset() { SetNumTables(0); }
    void Start();
    void Done();
    void SetupTable(unsigned short uiTable, unsigned short uiValues);
    // Takes the semaphore; StoreNextPoint gives it back, whatever happened in between.
    CScrRecPoint GetNextPoint(unsigned short uiTable);
    void StoreNextPoint(unsigned short uiTable);
    unsigned short CopyBlock(unsigned short uiTable, unsigned short uiBlock, char** ppBuffer);
    CScrRecBlock* GetBlock(unsigned short uiTable, unsigned short uiBlock);
    unsigned short GetNumPoints(unsigned short uiTable) const;
    unsigned short GetMinBlockNum(unsigned short uiTable) const;
    unsigned short GetMaxBlockNum(unsigned short uiTable) const;

    unsigned short GetNumTables() const { return m_uiNumTables; }
    STable const& GetTable(unsigned short uiTable) const { return m_aTables[uiTable]; }
    bool IsRecording() const { return m_fRecording; }
    bool IsChanged() const { return m_fChanged; }
    void ClearChanged() { m_fChanged = false; }

private:
    void Obtain()
    {
        if (m_pSemaphore)
            m_pSemaphore->Obtain();
    }
    void Release()
    {
        if (m_pSemaphore)
            m_pSemaphore->Release();
    }
    bool Exists(unsigned short uiTable) const { return uiTable < m_uiNumTables; }
    CScrRecBlock* Spare() const { return m_pBlocks + m_uiNumBlocks; }

    CScrRecBlock* m_pBlocks;
    bool m_fOwnsBlocks;
    std::uint16_t m_uiNumBlocks;
    std::uint16_t m_uiNumTables = 0;
    STable m_aTables[eMaxTables];
    bool m_fRecording = false;
    CTimeTimer m_TimeBase;
    CSemaphore* m_pSemaphore;
    bool m_fChanged = false;
};
