// CReportModel: the content of one report in memory: a title, the data-set columns that
// tables and graphs show, and an ordered list of report types (one tab of the viewer each),
// each made of positioned items. Report builders fill a model; viewer, printer and savers
// read it. The model owns its types and columns, a type owns its items.
//
// Report file (".REP"), little-endian:
//
//   u32 0x0306070F                 magic
//   column chunks                  one per data-set column, in map order
//   report-type chunks             one per report type, in list order
//   title chunk                    the model's title
//
// Chunk: u32 tag (0x0367 | kind << 16; kind 2 column, 3 report type, 4 title), u32 body
// length, u32 0, u32 0, then the body. Report-type body: u16 0x1D00, u16 16; text name;
// text caption; u32 item count; per item its list key (text), its kind (u32) and its body.
#pragma once

#include "datasetcolumn.h"
#include "eventserver.h"
#include "reportitem.h"

#include <iosfwd>
#include <list>
#include <memory>

class CReportTableData;
class CXlsSheetWriter;

class CReportTypeData : public CLinkBase<CReportTypeData>,
                        public CNamedObject,
                        public CReportVersionCtrl
{
public:
    enum : std::uint16_t
    {
        eClassCode = 0x1D00,
        eVersion = 16
    };
    struct SItemEntry
    {
        CStr m_sKey;
        std::unique_ptr<CReportDataItemBase> m_pItem;
    };
    using TItems = std::list<SItemEntry>;

    CReportTypeData();
    explicit CReportTypeData(CStr const& sName);
    ~CReportTypeData() override;

    CReportDataItemBase* AddTextItem();
    CReportTableData* AddTableItem();
    CReportDataItemBase* AddGraphItem();
    CReportDataItemBase* AddHeaderItem();
    // Appends an item made by the caller (an image, say) under its name; hint 0.
    CReportDataItemBase* AddItem(std::unique_ptr<CReportDataItemBase> pItem);
    TItems& GetItems() { return m_lstItems; }
    TItems const& GetItems() const { return m_lstItems; }
    CReportDataItemBase* GetHeader() const { return m_pHeader; }

    void BindToColumns(CDataSetColumnMap* pColumns);
    void SortItems();
    // Sorts the items and puts them one below another from the sheet's origin: the rows
    // (their sum) and columns (the widest) used.
    void PutIntoSheet(CXlsSheetWriter& sheet, int& iRows, int& iCols);

    void WriteBinary(std::ostream& os) const;
    // False when the body was damaged, cut short or held an item of unknown kind.
    bool ReadBinary(std::istream& is);
    void WriteXml(CXmlStream& xml) const;

    CStr m_sCaption;
    TItems m_lstItems;
    CReportDataItemBase* m_pHeader = nullptr;

private:
    CReportDataItemBase* Append(std::unique_ptr<CReportDataItemBase> pItem);
};

class CReportModel : public CEventServer
{
public:
    enum : std::uint32_t
    {
        eMagic = 0x0306070F,
        eChunkTag = 0x0367,
        eChunkColumn = 2,
        eChunkReportType = 3,
        eChunkTitle = 4,
        eChunkHeaderBytes = 16
    };
    struct STypeEntry
    {
        CStr m_sKey;
        std::unique_ptr<CReportTypeData> m_pType;
    };
    using TReportTypes = std::list<STypeEntry>;

    CReportModel();
    ~CReportModel() override;

    CReportTypeData* AddReportType(CStr const& sName);
    TReportTypes& GetReportTypes() { return m_lstReportTypes; }
    TReportTypes const& GetReportTypes() const { return m_lstReportTypes; }
    // Deletes the type and its items.
    void RemoveReportType(CReportTypeData* pType);

    CDataSetColumnMap::SEntry& NewDataSetColumn();
    int GetFreeColumnId() const { return m_mapColumns.GetFreeId(); }
    void DeleteDataSetColumn(int nId);
    CDataSetColumnMap& GetColumns() { return m_mapColumns; }
    CDataSetColumnMap const& GetColumns() const { return m_mapColumns; }

    CStr const& GetTitle() const { return m_sTitle; }
    void SetTitle(CStr const& sTitle) { m_sTitle = sTitle; }
    bool IsPreliminary() const { return m_bPreliminary; }
    void SetPreliminary() { m_bPreliminary = true; }

    // False when the magic is wrong (the model is untouched) or the reading stopped early
    // (what was read before stays).
    bool ReadReportFile(std::istream& is);
    bool WriteReportFile(std::ostream& os) const;
    bool ReadColumnChunk(std::istream& is);
    void WriteXml(CXmlStream& xml) const;

    TReportTypes m_lstReportTypes;
    CDataSetColumnMap m_mapColumns;
    CStr m_sTitle;
    bool m_bPreliminary = false;

private:
    void AppendType(std::unique_ptr<CReportTypeData> pType);
};
