// The header item (kind 4): the block at the top of a report page: a logo, a centred header
// line, a table of identification cells, a table of files, a grid of label/value parameter
// pairs, a note line, a one-column extra table and a preparation table. It owns its eight
// children and the data-set columns its tables show (ids 0xFF0001 upward), all laid out
// when the header is made; nothing of it refers to the model's own columns.
//
// Header item body: common fields; u16 0x1D0B, u16 19; u16 show text (1 or 0); u16 show
// logo; u16 preparation columns (from version 19); u32 column count and each column's
// body, in list order; then the children's full item bodies: logo, header text, top
// table, file table, parameter table, extra table (from 17), note text (from 18),
// preparation table (from 19). A stored column count other than the header's own fails
// the read; versions outside 16 to 19 end the reading after the stamp.
#pragma once

#include "filespec.h"
#include "reportimage.h"
#include "reporttable.h"

#include <cstdint>
#include <memory>
#include <vector>

class CReportHeaderData : public CReportDataItemBase, public CReportVersionCtrl
{
public:
    enum : std::uint16_t
    {
        eClassCode = 0x1D0B,
        eVersion = 19,
        eOldestVersion = 16,
        eFirstExtraVersion = 17,
        eFirstNoteVersion = 18,
        eFirstPrepVersion = 19
    };
    enum : int
    {
        eTopColumn = 0xFF0001,   // to 0xFF0004
        eFileColumn = 0xFF0005,  // and 0xFF0006
        eParamColumn = 0xFF0007, // to 0xFF000A
        eExtraColumn = 0xFF000B,
        ePrepColumn = 0xFF000C, // upward
        eParamRows = 10,
        eMaxFilePath = 100,
        eCentre = 425 // the logo stays centred on it
    };
    enum : unsigned int
    {
        eNoteText = 1829,
        eSerialText = 2542,
        eNumber1Text = 2543,
        eNumber2Text = 2544,
        ePageText = 2545,
        eFileLabelText = 3076
    };
    struct SChild
    {
        CStr m_sKey;
        std::unique_ptr<CReportDataItemBase> m_pItem;
    };

    CReportHeaderData();
    ~CReportHeaderData() override;

    void SetHeaderText(CStr const& sText) { m_pHeaderText->SetText(sText); }
    bool SetLogoFile(CStr const& sPath) { return m_pLogo->LoadFile(sPath); }
    void SetLogoSize(double dHeightInches, double dWidthInches);
    void SetTopCell1(CStr const& sText);
    void SetTopCell2(CStr const& sLabel, CStr const& sValue, CStr const& sText2,
                     CStr const& sText3);
    void SetTopCell2Numbers(CStr const& sLabel, CStr const& sValue, int n1, int n2);
    void SetTopCell3Number(int n);
    void AddSecondTableRow(CStr const& sLabel, CStr const& sValue);
    void AddFileRow(CFileSpec const& file, CStr const& sLabel);
    // Two pairs a row, left first, at most ten rows; later pairs are dropped.
    void AddParameter(CStr const& sLabel, CStr const& sValue);
    void AddParameterById(unsigned int uiLabelId, CStr const& sValue)
    {
        AddParameter(CStr(uiLabelId), sValue);
    }
    // An empty note changes nothing.
    void SetNoteText(CStr const& sText);
    // Replaces the preparation columns by n centred ones sharing the width 700.
    void SetPrepColumns(std::uint16_t n);

    void MoveTo(int x, int y, bool bNotify) override;
    void SetSize(int nWidth, int nHeight, bool bNotify) override;

    void WriteBinary(std::ostream& os) const override;
    bool ReadBinary(std::istream& is) override;
    void PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                      int& iCols) const override;
    void WriteXml(CXmlStream& xml) const override;

    std::vector<SChild> const& GetChildren() const { return m_lstItems; }
    CDataSetColumnMap& GetColumns() { return m_lstColumns; }
    CDataSetColumn* GetColumn(int nId) { return m_lstColumns.FindColumn(nId); }

    std::uint16_t m_nParamRows = 0;
    std::uint16_t m_nParamPair = 0;
    CReportImageData* m_pLogo = nullptr;
    CReportTextData* m_pHeaderText = nullptr;
    CReportTableData* m_pTopTable = nullptr;
    CReportTableData* m_pFileTable = nullptr;
    CReportTableData* m_pParamTable = nullptr;
    CReportTableData* m_pExtraTable = nullptr;
    CReportTextData* m_pNoteText = nullptr;
    CReportTableData* m_pPrepTable = nullptr;
    std::uint16_t m_nPrepColumns = 0;
    std::uint8_t m_bShowText = 1;
    std::uint8_t m_bShowLogo = 1;

private:
    template <class T> T* AddChild();
    CReportTableData* AddTable();
    CDataSetColumn* AddColumn(CReportTableData& table, int nId, CStr const& sHeading, int nWidth,
                              std::uint8_t byAlign);
    // String 0 of the column, made when the column has none.
    static CStr& FirstString(CDataSetColumn& column);
    // The children in the order the body stores them, as far as the version has them.
    std::vector<CReportDataItemBase*> StoredChildren(std::uint16_t uwVersion) const;

    std::vector<SChild> m_lstItems;
    CDataSetColumnMap m_lstColumns;
};
