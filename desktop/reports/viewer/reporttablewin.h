// CReportTableWin: the table pane, the item window of a table item. It lays the table out
// for the device (title, word-broken headings, rows of uniform or of their own heights,
// rows set in several blocks side by side when the item is wide enough), draws numbers in
// exponent form with a raised exponent and decimal-aligned numbers on their point, keeps
// the heading row in view while the report scrolls, selects a column by mouse or arrow
// keys, offers the context menu 201 (rename, width, order, alignment, fonts, visibility,
// title, copy), copies the table as text to the clipboard and breaks it across printed
// pages under repeated title and headings.
//
// The text form (CopyAsText) is a fixed-width table: the title centred over the columns,
// headings word-wrapped over their columns and bottom-aligned, a dashed line under them,
// one line per entry; ExportCells writes every column's cells, TAB between, LF after.
#pragma once

#include "reportitemview.h"
#include "reporttable.h"
#include "winmenu.h"

#include <iosfwd>
#include <string>
#include <vector>

class CReportTableNotify
{
public:
    virtual ~CReportTableNotify() = default;
    virtual void Refresh() = 0;
};

// The text layout of one visible column.
struct STextColumn
{
    STextColumn(STableColumnInfo& column, int nMargin);
    int FullWidth() const { return m_nWidth + 2 * m_nMargin; }

    std::vector<std::wstring> m_headingLines;
    std::vector<std::wstring> m_cells;
    int m_nWidth = 0;
    int m_nMargin = 0;
    int m_nAlign = 0; // 0 left, 1 right, 2 centre
};

// Left count spaces, the text, right count spaces.
void WriteFilled(std::wostream& os, std::wstring const& sText, int nLeft, int nRight);
void WriteCell(std::wostream& os, STextColumn const& column, std::size_t uLine);
// A string of n spaces, kept for the life of the program.
std::wstring const& Spaces(int n);

class CReportTableWin : public CReportDataItemViewBase, public CReportTableNotify
{
public:
    enum : unsigned int
    {
        eCmdRename = 34000,
        eCmdMoveLeft = 34001,
        eCmdMoveRight = 34002,
        eCmdAlignLeft = 34003,
        eCmdAlignRight = 34004,
        eCmdAlignDecimal = 34005,
        eCmdCellFont = 34006,
        eCmdHeadingFont = 34007,
        eCmdCopy = 34008,
        eCmdResize = 34015,
        eCmdTitle = 34016,
        eCmdHideColumn = 1244,
        eCmdShowColumn = 1244 + 101,
        eMenuId = 201,
        eEmptyText = 1929,
        eExponentText = 3138,
        eNameDialog = 1059,
        eNameEdit = 1544,
        eWidthDialog = 1058,
        eWidthEdit = 1538,
        eWidthMessage = 34522,
        eTitleDialog = 1053,
        eTitleEdit = 1513,
        eTitleFontButton = 1523
    };

    void LinkData(CReportDataItemBase* pData) override;
    void OnDataChange(std::uint32_t ulCode) override;
    void Redraw() override;
    bool CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent) override;
    void RecalcSize() override;
    void SetViewport(int nHiddenTop, int nVisibleHeight, int nHiddenLeft,
                     int nVisibleWidth) override;
    int LayoutForPrint(IDeviceContext& dc, SRect const& rcPage, SRect const& rcBody) override;
    SRect PrintItem(IDeviceContext& dc, int nPage, SRect const& rcArea) override;
    void CopyAsText(std::wostream& os) override;
    void ExportCells(std::wostream& os) override;
    void Paint(IDeviceContext& dc) override;
    void Refresh() override;

    CReportTableData* GetTable() const;
    // Lays the table out for the device (null: the screen).
    void Layout(IDeviceContext* pDC);
    void DrawTable(IDeviceContext& dc);
    int ColumnAt(int x) const;
    int BlockAt(int x) const;
    void Select(int nColumn, int nBlock);
    void ShowContextMenu(SPoint pt);
    bool OnCommand(unsigned int uId);
    // The menu as ShowContextMenu prepares it (loaded from resource 201).
    bool PrepareMenu(CMenu& popup) const;
    CStr GetStringCell(int nRow, int nColumn) const;
    void SetStringCell(int nRow, int nColumn, CStr const& sText);

    int GetSelColumn() const { return m_nSelColumn; }
    int GetSelBlock() const { return m_nSelBlock; }
    int GetBlocks() const { return m_nBlocks; }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetTitleHeight() const { return m_nTitleHeight; }
    int GetHeadingHeight() const { return m_nHeadingHeight; }
    int GetLeftMargin() const { return m_nLeftMargin; }
    bool UsesRowHeights() const;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    struct SColumn
    {
        int m_nIndex;
        STableColumnInfo* m_pInfo;
    };
    std::vector<SColumn> VisibleColumns() const;
    std::size_t MaxEntries() const;
    bool IsExponentCell(STableColumnInfo const& c, std::size_t r) const;
    bool IsNaNCell(STableColumnInfo const& c, std::size_t r) const;
    int CellHeadroom(IDeviceContext& dc, STableColumnInfo const& c, std::size_t r) const;
    int CellHeight(IDeviceContext& dc, int nWidth, STableColumnInfo& c, std::size_t r) const;
    void DrawHeadings(IDeviceContext& dc, int x, int y, std::size_t uFirst, std::size_t uStep,
                      bool fScreen);
    void DrawRows(IDeviceContext& dc, int x, int y, std::size_t uFirst, std::size_t uCount,
                  bool fScreen);
    void DrawCell(IDeviceContext& dc, SRect const& rc, int nHeadroom, STableColumnInfo& c,
                  std::size_t r);
    void SplitExponent(std::wstring const& sText, std::wstring& sMantissa,
                       std::wstring& sExponent) const;
    void GetColumnRange(int nColumn, int nBlock, int& x1, int& x2) const;
    int PixelWidth(STableColumnInfo const& c) const;
    int TextWidthOf(STableColumnInfo const& c) const;
    int ItemWidthPixels() const;
    std::wstring LoadText(unsigned int uId, wchar_t const* pszFallback) const;
    void MoveSelection(bool fForward);
    void RenameColumn(int nColumn);
    void ResizeColumn(int nColumn);
    void EditTitle();
    void AfterChange();

    CReportTableData* m_pTable = nullptr;
    int m_nHiddenTop = 0;
    int m_nVisibleHeight = 0;
    int m_nHiddenLeft = 0;
    int m_nVisibleWidth = 0;
    int m_nTitleHeight = 0;
    int m_nHeadingHeight = 0;
    int m_nBlocks = 1;
    int m_nBlockGap = 0;
    int m_nRowHeight = 0;
    int m_nRowHeadroom = 0;
    std::vector<int> m_anRowTop;
    std::vector<int> m_anRowHeadroom;
    int m_nRowCount = 0;
    int m_nLayoutResX = 96;
    int m_nLayoutResY = 96;
    int m_nLeftMargin = 0;
    int m_nSelColumn = -1;
    int m_nSelBlock = 0;
};
