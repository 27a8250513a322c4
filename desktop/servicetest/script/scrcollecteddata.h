// The collected tables of a service-test run: what the module records comes back in record
// blocks, which CScrCollectedData merges into up to 128 tables of its own. A table keeps its
// points in data blocks of about 56 KB, each its own segment (ids 2000 to 2999) of the
// document's file (which takes those ids as records, not as sequential segments), and holds
// at most one of them in memory; the merge state, the instrument
// text, the run's times and the marker map are the collected data's own segment (1054).
//
// Stored form of CScrCollectedData (version 4, after the version byte), little-endian:
//   128 x u16 values per point; 128 x u16 block being received; 128 x u16 points of it taken
//   (version 1: 32 of each); the instrument text (CStr; versions 1-2: 64 ANSI bytes);
//   128 table records (version 1: 32); SDateTime start, end (18 bytes each);
//   version 4: u32 marker count n, n x {u32 key, u16 marker}
// CScrCollTableData (version 1): u16 blocks b; b x {u16 id, u16 points}; u32 points; u16
// values per point. CScrCollDataBlock (version 1): u16 points; u16 values per point; the
// points, each a u32 time stamp (ms) and the values as f32.
#pragma once

#include "collecteddatabase.h"
#include "datacontainer.h"
#include "scrdata.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CScrCollectedData;

class CScrCollTableDataNotify
{
public:
    virtual ~CScrCollTableDataNotify() = default;
    virtual void OnTableChanged() = 0;
};

class CScrCollDataNotify
{
public:
    virtual ~CScrCollDataNotify() = default;
    virtual void OnCollDataChanged() = 0;
};

class CScrCollDataBlock : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eFirstId = 2000,
        eEndId = 3000,
        eFullBytes = 56320,
        eGrowth = 1024,
        eMaxBytes = eFullBytes + eGrowth,
        eMaxValues = 252, // a point of a 1024-byte record block
        ePiece = 4096
    };

    // Reads its segment when it holds points.
    CScrCollDataBlock(std::uint16_t uiId, std::uint16_t nPoints, CCoordSubset* pOwner);
    ~CScrCollDataBlock() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uiId); }
    void Clear() override;
    std::uint32_t GetSize() override { return m_uiUsed + 5u; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    void OnNotify(SSubsetKey const& key, CBaseRequest& notification) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;

    // False when the point was dropped.
    bool AppendPoint(CScrRecPoint const& point, std::uint16_t uiValues);
    CScrRecPoint GetPoint(std::uint16_t i) const;
    std::uint16_t GetNumPoints() const { return m_nPoints; }
    std::uint16_t GetValues() const { return m_uiValues; }
    bool IsDirty() const { return m_fDirty; }

private:
    std::unique_ptr<char[]> m_pBuffer;
    std::uint16_t m_uiUsed = 0;
    std::uint16_t m_uiCapacity = 0;
    std::uint16_t m_uiValues = 0;
    std::uint16_t m_nPoints = 0;
    std::uint16_t m_uiId;
    bool m_fDirty = false; // points not yet in the file
};

class CScrCollTableData : public CDataContainer
{
public:
    enum : std::uint16_t
    {
        eMaxObservers = 10,
        eMaxBlocks = CScrCollDataBlock::eEndId - CScrCollDataBlock::eFirstId
    };
    struct SBlock
    {
        std::uint16_t m_uiId = 0;
        std::uint16_t m_nPoints = 0;
    };

    explicit CScrCollTableData(CScrCollectedData* pOwner = nullptr) : m_pOwner(pOwner) {}
    ~CScrCollTableData() override;

    void Clear() override;
    std::uint32_t GetSize() override
    {
        return 9 + 4 * static_cast<std::uint32_t>(m_vBlocks.size());
    }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::uint32_t GetPointCount() const { return m_nPoints; }
    std::uint16_t GetValuesPerPoint() const { return m_uiValues; }
    std::vector<SBlock> const& GetBlocks() const { return m_vBlocks; }
    CScrRecPoint GetRecord(std::uint32_t i);
    std::uint32_t FindRecordAtOrAfter(std::uint32_t ulTimeMs);
    // False when the point was dropped.
    bool AppendPoint(CScrRecPoint const& point, std::uint16_t uiValues);
    void AddNotify(CScrCollTableDataNotify* p);
    void RemoveNotify(CScrCollTableDataNotify* p);
    void TellObservers();
    CScrCollDataBlock* GetLoadedBlock() const { return m_pLoaded.get(); }
    void SetOwner(CScrCollectedData* pOwner) { m_pOwner = pOwner; }
    CScrCollectedData* GetOwner() const { return m_pOwner; }

private:
    // Leaves the loaded block, saving the document first where it must, and loads block i.
    void Load(std::uint16_t i);

    std::vector<SBlock> m_vBlocks;
    std::uint32_t m_nPoints = 0;
    std::uint16_t m_uiValues = 0;
    std::uint16_t m_uiLoaded = 0;
    std::unique_ptr<CScrCollDataBlock> m_pLoaded;
    CScrCollectedData* m_pOwner;
    std::array<CScrCollTableDataNotify*, eMaxObservers> m_apNotify{};
    std::uint16_t m_nNotify = 0;
};

class CScrCollectedData : public CollectedDataBase
{
public:
    enum : std::uint16_t
    {
        eSegment = 1054,
        eTables = 128,
        eTablesV1 = 32,
        eVersion = 4
    };
    enum : unsigned
    {
        eTextInstrument = 2221,
        eTextDroppedBlock = 2190,
        eTextTableFull = 2191,
        eTextReportTitle = 2186,
        eTextReportInstrument = 2187,
        eTextReportStart = 2188,
        eTextReportEnd = 2189
    };

    // Connects to the owner's file and reads the segment when it is there.
    explicit CScrCollectedData(CCoordSubset* pOwner);
    ~CScrCollectedData() override;

    std::int16_t GetSubsetId() override { return eSegment; }
    std::uint8_t GetVersion() override { return eVersion; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::int16_t Reload(CSubsetFile* pFile) override;
    // The file keeps segments 2000 to 2999 as records: the data blocks.
    void OnLoad(CSubsetFile& rootFile) override;
    int Save(CFileSpec const& path) override;
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    CScrCollTableData& GetTable(std::uint32_t i) { return *m_apTables[i < eTables ? i : 0]; }
    void MergeBlock(CScrRecBlock const& block);
    void SetInstrumentText(CStr const& s) { m_sInstrument = s; }
    CStr const& GetInstrumentText() const { return m_sInstrument; }
    void CopyMarkers(std::map<std::uint32_t, std::uint16_t> const& markers);
    std::uint16_t GetItemMarker(std::uint32_t ulKey) const;
    void AddNotify(CScrCollDataNotify* p) { m_vNotify.push_back(p); }
    void RemoveNotify(CScrCollDataNotify* p);

    // Writes the record and each table's loaded block into the file; false at the first
    // failure.
    bool SaveTo(CSubsetFile* pFile);
    // Before a table lets its loaded block go: the document saved to its own file where the
    // open mode keeps one (4, 5, 7, 9).
    void SaveBeforeSwitch();
    // The id a new data block takes: above every table's last, at least 2000.
    std::uint16_t NextBlockId() const;
    // The first point dropped for want of block ids is noted: the run gives its sample log.
    using TNote = std::function<void(CStr const& sText)>;
    void SetNote(TNote fn) { m_fnNote = std::move(fn); }
    void OnPointDropped(std::uint32_t uiTable);
    static bool KeepsBlocksInFile(int iMode);

private:
    std::vector<CScrCollDataNotify*> m_vNotify;
    std::array<std::unique_ptr<CScrCollTableData>, eTables> m_apTables;
    std::array<std::uint16_t, eTables> m_auiValues{};
    std::array<std::uint16_t, eTables> m_auiBlock{};
    std::array<std::uint16_t, eTables> m_auiTaken{};
    CStr m_sInstrument;
    std::map<std::uint32_t, std::uint16_t> m_Markers;
    bool m_fDropNoted = false;
    TNote m_fnNote;
};
