/*
 * Builds the block at the top of a report page out of image, text and table items and handles them
 * as one item. The constructor makes the children and the data-set columns behind the tables; the
 * table setters then find those columns by id and write strings into them. Moves and width changes
 * are passed on to the children. The binary form puts the columns ahead of the children, and
 * reading works only if the header already has as many columns as the stream holds.
 */
#include "reportheader.h"

#include "reportstream.h"

#include "xmlstream.h"

#include <cmath>

using namespace NReportStream;

namespace
{
std::uint8_t const s_byChildFlagsOff = CReportDataItemBase::eFlagEditable;
std::uint8_t const s_byChildFlagsOn = 0x10; // kept for the views: no focus
// The text and table children all start with this one rectangle, 700 wide, which is also the sum
// of the column widths in the top, file and extra tables.
int const s_nTableLeft = 75;
int const s_nTableRight = 775;
int const s_nChildTop = 25;
int const s_nChildBottom = 50;
// The fewest bytes a stored data-set column takes: stamp, id, heading, kind, count.
std::uint64_t const s_uiMinColumnBytes = 4 + 4 + 7 + 4 + 4;

// t(d) of the logo's rectangle, for any double a caller or a settings file may give.
int Truncate(double d)
{
    // NaN and both infinities give 0, not the limit of the clamp below.
    if (!std::isfinite(d))
        return 0;
    // The clamp has to come before the cast, since converting a double beyond the range of int is
    // undefined. 1e9 gives 1000000, -2.7 gives -2.
    return static_cast<int>(std::fmax(-1e6, std::fmin(1e6, d)));
}

CStr Join(CStr const& sValue, CStr const& sText2, CStr const& sText3)
{
    CStr sLine;
    CStr const sSeparator(L"  ");
    // Only the value goes through the serial wording, and an empty value skips it, so that no bare
    // label is left in the line.
    if (!sValue.IsEmpty())
        sLine = CStr(FormatFromStringId(CReportHeaderData::eSerialText) % sValue.Text());
    sLine.AppendWithSeparator(sText2, sSeparator);
    sLine.AppendWithSeparator(sText3, sSeparator);
    return sLine;
}
} // namespace

// The list owns the child. The raw pointer is taken before pItem is moved and stays valid as the
// list grows, because the vector moves only the unique_ptr and not the item. Members such as
// m_pLogo hold these pointers and must not be deleted.
template <class T> T* CReportHeaderData::AddChild()
{
    auto pItem = std::make_unique<T>();
    T* const p = pItem.get();
    p->ResetLinks();
    // Flags outside the two masks stay as the child's own constructor set them. The header marks
    // itself editable, while its children lose that flag here.
    p->m_byFlags =
        static_cast<std::uint8_t>((p->m_byFlags & ~s_byChildFlagsOff) | s_byChildFlagsOn);
    m_lstItems.push_back(SChild{p->GetName(), std::move(pItem)});
    return p;
}

CReportTableData* CReportHeaderData::AddTable()
{
    CReportTableData* const p = AddChild<CReportTableData>();
    p->SetCellFace(CStr(L"Microsoft Sans Serif"), 13, 0);
    p->m_byDisplay &= static_cast<std::uint8_t>(~0x0F); // no headings, no title
    p->SetRect({s_nTableLeft, s_nChildTop, s_nTableRight, s_nChildBottom}, false);
    return p;
}

// The column is owned by m_lstColumns and the table gets a pointer to it, so a column may be
// deleted only after the table has let go of it. The id must not be in the list yet.
CDataSetColumn* CReportHeaderData::AddColumn(CReportTableData& table, int nId, CStr const& sHeading,
                                             int nWidth, std::uint8_t byAlign)
{
    auto pColumn = std::make_unique<CDataSetColumn>(nId);
    pColumn->SetHeading(sHeading);
    CDataSetColumn* const p = m_lstColumns.Add(nId, std::move(pColumn)).m_pColumn.get();
    STableColumnInfo* const pInfo =
        table.AddColumn(static_cast<int>(table.GetColumnCount()), sHeading, p);
    pInfo->m_nWidth = nWidth;
    pInfo->SetAlignment(byAlign);
    return p;
}

// The order in which children are made here is their order in m_lstItems, and so in the XML; the
// binary order is set apart from it in StoredChildren. The header's own rectangle starts with no
// height.
CReportHeaderData::CReportHeaderData()
    : CReportDataItemBase(eHeader), CReportVersionCtrl(eClassCode, eVersion)
{
    m_rcRect = {s_nTableLeft, s_nChildTop, s_nTableRight, s_nChildTop};
    m_byFlags |= eFlagEditable;
    std::uint8_t const byLeft = STableColumnInfo::eAlignLeft;
    std::uint8_t const byRight = STableColumnInfo::eAlignRight;

    m_pLogo = AddChild<CReportImageData>();
    m_pLogo->SetRect({325, s_nChildTop, 525, s_nChildBottom}, false);

    m_pHeaderText = AddChild<CReportTextData>();
    SRptFont font = m_pHeaderText->GetFont();
    font.m_byEffects |= SRptFont::eBold;
    font.m_nSize = 14;
    font.m_bUseStyle = 0;
    m_pHeaderText->SetFont(font);
    m_pHeaderText->SetLineCount(1);
    m_pHeaderText->SetText(CStr(L"Veltrana"));
    m_pHeaderText->AlignCenter();
    m_pHeaderText->SetRect({s_nTableLeft, s_nChildTop, s_nTableRight, s_nChildBottom}, false);

    m_pTopTable = AddTable();
    int const anTopWidths[] = {250, 250, 100, 100};
    for (int i = 0; i < 4; ++i)
    {
        CDataSetColumn* const p = AddColumn(*m_pTopTable, eTopColumn + i, CStr(), anTopWidths[i],
                                            i < 2 ? byLeft : byRight);
        // One empty string gives every top column a row 0 before a setter runs. The file and
        // parameter columns start without rows and grow with each call.
        p->AddString(CStr());
    }

    m_pFileTable = AddTable();
    AddColumn(*m_pFileTable, eFileColumn, CStr(L"Table2Col1"), 175, byRight);
    AddColumn(*m_pFileTable, eFileColumn + 1, CStr(L"Table2Col2"), 525, byLeft);

    m_pParamTable = AddTable();
    // Even columns hold labels, 135 wide and right aligned; odd ones hold values, 200 wide and
    // left aligned, so that each label ends next to its value.
    for (int i = 0; i < 4; ++i)
        AddColumn(*m_pParamTable, eParamColumn + i, CStr(MakeFormat(L"Table3Col%d") % (i + 1)),
                  i % 2 ? 200 : 135, i % 2 ? byLeft : byRight);

    m_pNoteText = AddChild<CReportTextData>();
    m_pNoteText->AlignLeft();
    m_pNoteText->SetRect({s_nTableLeft, s_nChildTop, s_nTableRight, s_nChildBottom}, false);

    m_pExtraTable = AddTable();
    AddColumn(*m_pExtraTable, eExtraColumn, CStr(L"Table4Col1"), 700, byLeft);

    m_pPrepTable = AddTable();
}

CReportHeaderData::~CReportHeaderData() = default;

void CReportHeaderData::SetLogoSize(double dHeightInches, double dWidthInches)
{
    // Half the width goes to either side of eCentre, at 100 units an inch. A width of 2 gives
    // nHalf 100 and the edges 325 and 525; a height of 0.25 gives the bottom 50, which together is
    // the rectangle set in the constructor.
    int const nHalf = Truncate(dWidthInches * 100 * 0.5);
    m_pLogo->SetRect({eCentre - nHalf, s_nChildTop, eCentre + nHalf,
                      s_nChildTop + Truncate(dHeightInches * 100)},
                     true);
}

CStr& CReportHeaderData::FirstString(CDataSetColumn& column)
{
    if (column.GetStrings().empty())
        column.AddString(CStr());
    return column.GetStrings().front();
}

void CReportHeaderData::SetTopCell1(CStr const& sText)
{
    CDataSetColumn& column = *GetColumn(eTopColumn);
    FirstString(column) = sText;
    column.AddString(CStr());
}

// With a label, the label is row 0 and the joined line is added below it; without one, the line
// itself becomes row 0 and no row is added.
void CReportHeaderData::SetTopCell2(CStr const& sLabel, CStr const& sValue, CStr const& sText2,
                                    CStr const& sText3)
{
    CDataSetColumn& column = *GetColumn(eTopColumn + 1);
    CStr const sLine = Join(sValue, sText2, sText3);
    if (sLabel.IsEmpty())
    {
        FirstString(column) = sLine;
        return;
    }
    FirstString(column) = sLabel;
    column.AddString(sLine);
}

void CReportHeaderData::SetTopCell2Numbers(CStr const& sLabel, CStr const& sValue, int n1, int n2)
{
    // A number of 0 or less counts as not given and leaves its part of the line empty.
    CStr const sText2 = n1 > 0 ? CStr(FormatFromStringId(eNumber1Text) % n1) : CStr();
    CStr const sText3 = n2 > 0 ? CStr(FormatFromStringId(eNumber2Text) % n2) : CStr();
    SetTopCell2(sLabel, sValue, sText2, sText3);
}

void CReportHeaderData::SetTopCell3Number(int n)
{
    FirstString(*GetColumn(eTopColumn + 2)) = CStr(FormatFromStringId(ePageText) % n);
}

// Both columns get a string on every call, even an empty one, so that label and value stay in the
// same row.
void CReportHeaderData::AddSecondTableRow(CStr const& sLabel, CStr const& sValue)
{
    GetColumn(eFileColumn)->AddString(sLabel);
    GetColumn(eFileColumn + 1)->AddString(sValue);
}

void CReportHeaderData::AddFileRow(CFileSpec const& file, CStr const& sLabel)
{
    AddSecondTableRow(sLabel.IsEmpty() ? CStr(eFileLabelText) : sLabel,
                      file.GetCompactText(eMaxFilePath));
}

void CReportHeaderData::AddParameter(CStr const& sLabel, CStr const& sValue)
{
    // m_nParamPair is 0 for the left pair and 1 for the right, m_nParamRows counts full rows. The
    // 20th pair makes m_nParamRows 10, and the 21st is dropped here.
    if (m_nParamRows >= eParamRows || m_nParamPair > 1)
        return;
    // Pair 0 goes to the ids 0xFF0007 and 0xFF0008, pair 1 to 0xFF0009 and 0xFF000A.
    GetColumn(eParamColumn + 2 * m_nParamPair)->AddString(sLabel);
    GetColumn(eParamColumn + 2 * m_nParamPair + 1)->AddString(sValue);
    if (++m_nParamPair == 2)
    {
        m_nParamPair = 0;
        ++m_nParamRows;
    }
}

void CReportHeaderData::SetNoteText(CStr const& sText)
{
    if (sText.IsEmpty())
        return;
    m_pNoteText->SetText(CStr(eNoteText) + CStr(L" ") + sText);
}

void CReportHeaderData::SetPrepColumns(std::uint16_t n)
{
    // A second call replaces the columns: ids must stay unique in the list.
    m_pPrepTable->Clear();
    for (std::uint16_t i = 0; i < m_nPrepColumns; ++i)
        m_lstColumns.Delete(ePrepColumn + i);
    m_nPrepColumns = n;
    // The division is whole: 3 columns get 233 each, 699 in all. With n = 0 the loop does not run,
    // so nothing is divided by zero.
    for (int i = 0; i < n; ++i)
        AddColumn(*m_pPrepTable, ePrepColumn + i, CStr(MakeFormat(L"TablePrepCol%d") % i), 700 / n,
                  STableColumnInfo::eAlignCenter);
}

void CReportHeaderData::MoveTo(int x, int y, bool bNotify)
{
    // The shift must be taken while m_rcRect still has the old corner. From (75, 25) to (100, 40)
    // it is 25 and 15, and a logo at 325 goes to 350.
    int const dx = x - m_rcRect.m_left;
    int const dy = y - m_rcRect.m_top;
    CReportDataItemBase::MoveTo(x, y, bNotify);
    if (dx == 0 && dy == 0)
        return;
    for (SChild& child : m_lstItems)
    {
        SRect const& rc = child.m_pItem->GetRect();
        child.m_pItem->MoveTo(rc.m_left + dx, rc.m_top + dy, true);
    }
}

void CReportHeaderData::SetSize(int nWidth, int nHeight, bool bNotify)
{
    // Compared before the base class takes the new size. The base call is kept silent so that the
    // views hear of the change once, after the children have their new width; each child keeps its
    // own height.
    bool const bChanged = nWidth != GetWidth() || nHeight != GetHeight();
    CReportDataItemBase::SetSize(nWidth, nHeight, false);
    for (SChild& child : m_lstItems)
        child.m_pItem->SetSize(nWidth, child.m_pItem->GetHeight(), true);
    if (bNotify && bChanged)
        NotifyViews(eHintResized);
}

// Version 16 gives five children, 17 six, 18 seven and 19 all eight. Reading and writing share
// this order, in which the extra table precedes the note, so a new child belongs at the end under
// a new version.
std::vector<CReportDataItemBase*> CReportHeaderData::StoredChildren(std::uint16_t uwVersion) const
{
    std::vector<CReportDataItemBase*> v = {m_pLogo, m_pHeaderText, m_pTopTable, m_pFileTable,
                                           m_pParamTable};
    if (uwVersion >= eFirstExtraVersion)
        v.push_back(m_pExtraTable);
    if (uwVersion >= eFirstNoteVersion)
        v.push_back(m_pNoteText);
    if (uwVersion >= eFirstPrepVersion)
        v.push_back(m_pPrepTable);
    return v;
}

void CReportHeaderData::WriteBinary(std::ostream& os) const
{
    WriteBase(os);
    WriteStamp(os, eClassCode, eVersion);
    WriteU16(os, m_bShowText ? 1 : 0);
    WriteU16(os, m_bShowLogo ? 1 : 0);
    // Stands ahead of the columns because the reader must make the preparation columns before it
    // can fill them.
    WriteU16(os, m_nPrepColumns);
    WriteU32(os, static_cast<std::uint32_t>(m_lstColumns.GetCount()));
    for (CDataSetColumnMap::SEntry const& e : m_lstColumns.Entries())
        e.m_pColumn->Write(os);
    for (CReportDataItemBase const* p : StoredChildren(eVersion))
        p->WriteBinary(os);
}

bool CReportHeaderData::ReadBinary(std::istream& is)
{
    if (!ReadBase(is) || !ReadStamp(is, m_uwReadVersion))
        return false;
    std::uint16_t const uwVersion = m_uwReadVersion;
    // Reading counts as successful here, with the stream left right after the stamp and the
    // header's contents as they were.
    if (uwVersion < eOldestVersion || uwVersion > eVersion)
        return true;
    std::uint16_t uwShowText = 0;
    std::uint16_t uwShowLogo = 0;
    if (!ReadU16(is, uwShowText) || !ReadU16(is, uwShowLogo))
        return false;
    m_bShowText = uwShowText == 1;
    m_bShowLogo = uwShowLogo == 1;
    if (uwVersion >= eFirstPrepVersion)
    {
        std::uint16_t uwPrep = 0;
        if (!ReadU16(is, uwPrep))
            return false;
        if (!CanHold(is, uwPrep, s_uiMinColumnBytes))
        {
            is.setstate(std::ios::failbit);
            return false;
        }
        // Raises the header's column count before the check below: 11 fixed columns (4 + 2 + 4 +
        // 1), so 3 preparation columns make 14.
        SetPrepColumns(uwPrep);
    }
    std::uint32_t ulCount = 0;
    if (!ReadU32(is, ulCount))
        return false;
    // Reading more or fewer columns than the header has would misplace every later field.
    if (ulCount != m_lstColumns.GetCount())
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    // Columns are matched by their place in the list, not by a stored id.
    for (CDataSetColumnMap::SEntry& e : m_lstColumns.Entries())
        if (!e.m_pColumn->Read(is))
            return false;
    for (CReportDataItemBase* p : StoredChildren(uwVersion))
        if (!p->ReadBinary(is))
            return false;
    // Done last, when columns and tables have both been read, so that the tables refer to this
    // header's columns.
    for (CReportTableData* p :
         {m_pTopTable, m_pFileTable, m_pParamTable, m_pExtraTable, m_pPrepTable})
        p->RebindColumns(&m_lstColumns);
    return true;
}

void CReportHeaderData::WriteXml(CXmlStream& xml) const
{
    xml.Open("header");
    for (SChild const& child : m_lstItems)
        child.m_pItem->WriteXml(xml);
    xml.Close();
}
