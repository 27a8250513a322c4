/*
 * Keeps a report's table as an ordered list of column descriptions that point at data-set columns
 * owned elsewhere, and turns it into cell text, a binary body or XML. The binary body holds the
 * descriptions with each column's id and heading but no values, so after ReadBinary the values
 * come back through RebindColumns, which matches on those two. AddColumn and MoveColumn call
 * Renumber so that key, index and list position stay equal. The setters for widths, fonts and
 * display bits tell the views through NotifyViews. XML output takes one of two forms, chosen by
 * IsParameterTable.
 */
#include "reporttable.h"

#include "reportstream.h"

#include "xmlstream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

using namespace NReportStream;

namespace
{
// printf into a wide text; fields read from a file are clamped first so that a damaged
// width or precision cannot ask for a huge or malformed conversion.
CStr Printf(char cConversion, int nWidth, int nPrecision, double x)
{
    // A negative width is legal for printf and left-justifies, so the range runs from -64 to 64; a
    // precision below 0 becomes 0.
    nWidth = std::clamp<int>(nWidth, -STableColumnInfo::eMaxFieldWidth,
                             STableColumnInfo::eMaxFieldWidth);
    nPrecision = std::clamp<int>(nPrecision, 0, STableColumnInfo::eMaxPrecision);
    // Both stars take their values from the argument list, so with 'e' the format reads %*.*e and
    // one pattern serves each conversion.
    char acFormat[8] = {'%', '*', '.', '*', cConversion, '\0'};
    char ac[512];
    int const n = std::snprintf(ac, sizeof ac, acFormat, nWidth, nPrecision, x);
    if (n < 0)
        return CStr();
    if (static_cast<std::size_t>(n) < sizeof ac)
        return CStr(std::wstring(ac, ac + n));
    // snprintf returns the full length without the terminator: the string gets one character more
    // for the second call, and the resize then cuts it off.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), acFormat, nWidth, nPrecision, x);
    s.resize(static_cast<std::size_t>(n));
    return CStr(std::wstring(s.begin(), s.end()));
}

// A double as a standard output stream writes it: 6 significant digits, classic locale.
std::string StreamNumber(double d)
{
    // The classic locale keeps the decimal point a point whatever the global locale is. 0.5 gives
    // 0.5 and 1234567 gives 1.23457e+06.
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << d;
    return os.str();
}
} // namespace

// With the largest double as upper bound and 0 as lower, a switch to eAuto without other bounds
// keeps ordinary values in fixed notation.
STableColumnInfo::STableColumnInfo(int nIndex)
    : m_nIndex(nIndex), m_dUpper(std::numeric_limits<double>::max())
{
}

// Values from dUpper up or from dLower down in magnitude are shown with an exponent and
// nExpPrecision decimals, those between with nPrecision.
void STableColumnInfo::SetAutoFormat(int nPrecision, double dUpper, double dLower,
                                     int nExpPrecision)
{
    m_eFormat = eAuto;
    m_nPrecision = nPrecision;
    m_dUpper = dUpper;
    m_dLower = dLower;
    m_nExpPrecision = nExpPrecision;
}

// A null column only drops the pointer: id and name stay, so RebindColumns can still find the
// column later. The pointer is not owned, so the column must outlive the binding or be unbound
// first.
void STableColumnInfo::Bind(CDataSetColumn* pColumn)
{
    m_pColumn = pColumn;
    if (pColumn)
    {
        m_nColumnId = pColumn->GetId();
        m_sColumnName = pColumn->GetHeading();
    }
}

// Replaces only the two alignment bits, whatever else byAlign holds. Default flags 0x09 with
// eAlignRight (0x04) become 0x0D.
void STableColumnInfo::SetAlignment(std::uint8_t byAlign)
{
    m_byFlags = static_cast<std::uint8_t>((m_byFlags & ~eAlignMask) | (byAlign & eAlignMask));
}

std::size_t STableColumnInfo::GetEntryCount() const
{
    return m_pColumn ? m_pColumn->GetCount() : 0;
}

// The reference is either to the data-set column's own string or to m_sCellText, which the next
// call on this description overwrites; copy the text to keep it. An unbound column or an index
// past the end gives an empty text.
CStr const& STableColumnInfo::GetCellText(std::size_t i)
{
    m_sCellText.Clear();
    if (!m_pColumn)
        return m_sCellText;
    if (m_pColumn->GetKind() == CDataSetColumn::eNumbers)
    {
        if (i < m_pColumn->m_vNumbers.size())
            m_sCellText = FormatNumber(m_pColumn->m_vNumbers[i]);
        return m_sCellText;
    }
    if (i < m_pColumn->m_vStrings.size())
        return m_pColumn->m_vStrings[i];
    return m_sCellText;
}

// Writes into the bound data-set column itself, so everything else bound to that column sees the
// new text. An index past the end is ignored.
void STableColumnInfo::SetCellString(std::size_t i, CStr const& s)
{
    if (m_pColumn && i < m_pColumn->m_vStrings.size())
        m_pColumn->m_vStrings[i] = s;
}

// Uses the same bounds test as the eAuto case of FormatNumber, so the two must change together. It
// does not look at m_eFormat. Zero and NaN give false.
bool STableColumnInfo::NeedsExponent(std::size_t i) const
{
    if (!m_pColumn || m_pColumn->GetKind() != CDataSetColumn::eNumbers ||
        i >= m_pColumn->m_vNumbers.size())
        return false;
    double const a = std::fabs(m_pColumn->m_vNumbers[i]);
    return a != 0 && (a >= m_dUpper || a <= m_dLower);
}

CStr STableColumnInfo::FormatNumber(double x) const
{
    if (std::isnan(x))
        return CStr();
    switch (m_eFormat)
    {
    case eScientific:
        return Printf('e', m_nFieldWidth, m_nPrecision, x);
    case eFixed:
        return Printf('f', m_nFieldWidth, m_nPrecision, x);
    case eSignificant:
        return Printf('g', m_nFieldWidth, m_nPrecision, x);
    case eAuto:
    {
        // With bounds 1000 and 0.01, precision 2 and exponent precision 3, 2500 becomes 2.500e+03
        // and 12.5 becomes 12.50. Zero is left out of the test because it would otherwise meet any
        // lower bound and get an exponent.
        double const a = std::fabs(x);
        if (a != 0 && (a >= m_dUpper || a <= m_dLower))
            return Printf('e', m_nFieldWidth, m_nExpPrecision, x);
        return Printf('f', m_nFieldWidth, m_nPrecision, x);
    }
    default:
    {
        // Read accepts any format number, so an unknown one ends up here: six decimals and no
        // field width, 1.5 as 1.500000.
        char ac[512];
        int const n = std::snprintf(ac, sizeof ac, "%f", x);
        return n > 0 && static_cast<std::size_t>(n) < sizeof ac ? CStr(std::wstring(ac, ac + n))
                                                                : Printf('f', 0, 6, x);
    }
    }
}

// The field order is the file format and must match Read. The format goes before the bounds
// because it tells the reader whether they follow.
void STableColumnInfo::Write(std::ostream& os) const
{
    WriteText(os, m_sHeading);
    WriteText(os, m_sColumnName);
    WriteI32(os, m_nColumnId);
    WriteU8(os, m_byFlags);
    WriteI32(os, m_eFormat);
    WriteI32(os, m_nPrecision);
    if (m_eFormat == eAuto)
    {
        WriteF64(os, m_dUpper);
        WriteF64(os, m_dLower);
        WriteI32(os, m_nExpPrecision);
    }
    WriteI32(os, m_nFieldWidth);
    WriteI32(os, m_nWidth);
}

// After a short read the fields read so far keep their new values, so a caller should discard the
// description, as ReadBinary does. The data-set pointer is not part of the body.
bool STableColumnInfo::Read(std::istream& is)
{
    if (!ReadText(is, m_sHeading) || !ReadText(is, m_sColumnName) || !ReadI32(is, m_nColumnId) ||
        !ReadU8(is, m_byFlags) || !ReadI32(is, m_eFormat) || !ReadI32(is, m_nPrecision))
        return false;
    if (m_eFormat == eAuto)
    {
        if (!ReadF64(is, m_dUpper) || !ReadF64(is, m_dLower) || !ReadI32(is, m_nExpPrecision))
            return false;
    }
    else if (m_eFormat == eLegacyAuto)
    {
        // The old form has no lower bound: 0 leaves only the upper one in effect.
        if (!ReadF64(is, m_dUpper) || !ReadI32(is, m_nExpPrecision))
            return false;
        // Turning the format into eAuto here means the next Write stores the lower bound as well,
        // in the current form.
        m_dLower = 0.0;
        m_eFormat = eAuto;
    }
    return ReadI32(is, m_nFieldWidth) && ReadI32(is, m_nWidth);
}

CReportTableData::CReportTableData()
    : CReportDataItemBase(eTable), CReportVersionCtrl(eClassCode, eVersion)
{
    m_CellFont.UseStyle(4);
    m_HeadingFont.UseStyle(3);
    m_TitleFont.UseStyle(2);
    m_TitleFont.m_byEffects |= SRptFont::eBold;
    m_byFlags = static_cast<std::uint8_t>((m_byFlags & ~0x02) | 0x10);
    Clear();
}

// Destroys the descriptions, so pointers got from AddColumn, FindColumn or GetColumn end here. The
// column map is only forgotten, not deleted; title, fonts and widths stay.
void CReportTableData::Clear()
{
    m_pColumnMap = nullptr;
    m_lstColumns.clear();
    NotifyViews(eHintText);
}

// Must follow each change of the list's order, because the descriptions carry their own copy of
// the position.
void CReportTableData::Renumber()
{
    int n = 0;
    for (SColumnEntry& e : m_lstColumns)
    {
        e.m_nKey = n;
        e.m_pInfo->m_nIndex = n;
        ++n;
    }
}

// A position that is negative or not below the old count appends. The returned description belongs
// to the table and lives until its entry is removed, for example by Clear, BindColumns or
// ReadBinary.
STableColumnInfo* CReportTableData::AddColumn(int nPosition, CStr const& sHeading,
                                              CDataSetColumn* pColumn)
{
    std::size_t const uiBefore = m_lstColumns.size();
    auto pInfo = std::make_unique<STableColumnInfo>(nPosition);
    STableColumnInfo* const p = pInfo.get();
    m_lstColumns.push_back({nPosition, std::move(pInfo)});
    if (nPosition >= 0 && static_cast<std::size_t>(nPosition) < uiBefore)
    {
        // The new entry is already last; splicing relinks its node without moving the description,
        // so p stays valid. With columns A B C and position 1 the result is A, new, B, C.
        auto itAt = std::next(m_lstColumns.begin(), nPosition);
        m_lstColumns.splice(itAt, m_lstColumns, std::prev(m_lstColumns.end()));
    }
    p->m_sHeading = sHeading;
    if (pColumn)
        p->Bind(pColumn);
    Renumber();
    NotifyViews(eHintAlign);
    return p;
}

// Throws away the present descriptions with their formats and widths and makes one default
// description for each map entry, in map order. RebindColumns is the one that keeps them. A null
// map leaves an empty table.
void CReportTableData::BindColumns(CDataSetColumnMap* pMap)
{
    m_pColumnMap = pMap;
    m_lstColumns.clear();
    if (pMap)
        for (CDataSetColumnMap::SEntry& e : pMap->Entries())
        {
            int const n = static_cast<int>(m_lstColumns.size());
            auto pInfo = std::make_unique<STableColumnInfo>(n);
            pInfo->m_sHeading = e.m_pColumn->GetHeading();
            pInfo->Bind(e.m_pColumn.get());
            m_lstColumns.push_back({n, std::move(pInfo)});
        }
    NotifyViews(eHintAlign);
}

// Attaches the existing descriptions to another set of columns without touching heading, format or
// width. A description without a match stays unbound but keeps its id and name for a later
// attempt.
void CReportTableData::RebindColumns(CDataSetColumnMap* pMap)
{
    BeginUpdate();
    m_pColumnMap = pMap;
    for (SColumnEntry& e : m_lstColumns)
    {
        STableColumnInfo& info = *e.m_pInfo;
        info.m_pColumn = nullptr;
        if (!pMap)
            continue;
        // The id alone is not enough when a column name was stored: the heading must agree too, so
        // an id now used for a different column does not bind. An empty name matches on the id
        // alone. The first match wins.
        for (CDataSetColumnMap::SEntry& c : pMap->Entries())
            if (c.m_nKey == info.m_nColumnId &&
                (info.m_sColumnName.IsEmpty() || c.m_pColumn->GetHeading() == info.m_sColumnName))
            {
                info.Bind(c.m_pColumn.get());
                break;
            }
    }
    EndUpdate();
    NotifyViews(eHintFont);
}

// nTo is the position the column has afterwards. In A B C D, moving 0 to 2 gives B C A D and
// moving 3 to 1 gives A D B C. A target past the end means last; a bad source or negative target
// changes nothing.
void CReportTableData::MoveColumn(int nFrom, int nTo)
{
    int const nCount = static_cast<int>(m_lstColumns.size());
    if (nFrom < 0 || nFrom >= nCount || nTo == nFrom || nTo < 0)
        return;
    auto itFrom = std::next(m_lstColumns.begin(), nFrom);
    // This case comes first because nTo may lie beyond the list, where std::next would run past
    // the end. The case after it needs nTo + 1 since the moved node still occupies a place in
    // front.
    if (nTo >= nCount - 1 && nTo > nFrom)
        m_lstColumns.splice(m_lstColumns.end(), m_lstColumns, itFrom);
    else if (nTo > nFrom)
        m_lstColumns.splice(std::next(m_lstColumns.begin(), nTo + 1), m_lstColumns, itFrom);
    else
        m_lstColumns.splice(std::next(m_lstColumns.begin(), nTo), m_lstColumns, itFrom);
    Renumber();
}

// Returns the first description with the id. Descriptions never bound or read carry -1, so
// searching for -1 finds one of those.
STableColumnInfo* CReportTableData::FindColumn(int nId)
{
    for (SColumnEntry& e : m_lstColumns)
        if (e.m_pInfo->m_nColumnId == nId)
            return e.m_pInfo.get();
    return nullptr;
}

STableColumnInfo* CReportTableData::GetColumn(int nPosition)
{
    if (nPosition < 0 || static_cast<std::size_t>(nPosition) >= m_lstColumns.size())
        return nullptr;
    return std::next(m_lstColumns.begin(), nPosition)->m_pInfo.get();
}

// A column without eWidthChangeable keeps its width and nobody is notified. The default flags 0x09
// include that bit.
void CReportTableData::SetColumnWidth(int nPosition, int nWidth)
{
    STableColumnInfo* const p = GetColumn(nPosition);
    if (!p || !(p->m_byFlags & STableColumnInfo::eWidthChangeable))
        return;
    p->m_nWidth = nWidth;
    NotifyViews(eHintStyle);
}

void CReportTableData::SetTableWidth(int nWidth)
{
    m_nTableWidth = nWidth;
    NotifyViews(eHintTableWidth);
}

// Marks the title as present, but the XML shows it only while eShowTitle is set in the display
// flags.
void CReportTableData::SetTitle(CStr const& sTitle)
{
    m_bHasTitle = 1;
    m_sTitle = sTitle;
}

void CReportTableData::SetCellFont(SRptFont const& font)
{
    m_CellFont.Assign(font);
    NotifyViews(eHintDisplay);
}

void CReportTableData::SetHeadingFont(SRptFont const& font)
{
    m_HeadingFont.Assign(font);
    NotifyViews(eHintDisplay);
}

void CReportTableData::SetTitleFont(SRptFont const& font)
{
    m_TitleFont.Assign(font);
    NotifyViews(eHintDisplay);
}

void CReportTableData::SetCellFace(CStr const& sFace, int nSize, int nSize2)
{
    // The style has to be switched off, or the record would go on showing the style's face instead
    // of this one.
    m_CellFont.m_bUseStyle = 0;
    m_CellFont.SetFace(sFace, nSize, nSize2);
    NotifyViews(eHintDisplay);
}

void CReportTableData::SetDisplayBit(std::uint8_t byBit, bool bOn)
{
    // Setting a bit to the value it has sends no notification.
    if (((m_byDisplay & byBit) != 0) == bOn)
        return;
    if (bOn)
        m_byDisplay |= byBit;
    else
        m_byDisplay &= static_cast<std::uint8_t>(~byBit);
    NotifyViews(eHintDisplay);
}

bool CReportTableData::IsParameterTable() const
{
    // The default display flags show headings, so a two-column text table counts only once its
    // headings are switched off.
    if ((m_byDisplay & eShowHeadings) || m_lstColumns.size() != 2)
        return false;
    return std::all_of(m_lstColumns.begin(), m_lstColumns.end(),
                       [](SColumnEntry const& e)
                       {
                           STableColumnInfo const& info = *e.m_pInfo;
                           return info.IsShown() && info.m_pColumn &&
                                  info.m_pColumn->GetKind() == CDataSetColumn::eStrings;
                       });
}

void CReportTableData::WriteBinary(std::ostream& os) const
{
    WriteBase(os);
    WriteStamp(os, m_uwCode, m_uwVersion);
    WriteI32(os, m_nMaxRepeats);
    WriteU8(os, m_byDisplay);
    SRptFont::WriteRptFont(os, m_CellFont);
    SRptFont::WriteRptFont(os, m_HeadingFont);
    SRptFont::WriteRptFont(os, m_TitleFont);
    WriteU8(os, m_bHasTitle);
    WriteText(os, m_sTitle);
    WriteI32(os, m_nTableWidth);
    WriteU32(os, static_cast<std::uint32_t>(m_lstColumns.size()));
    for (SColumnEntry const& e : m_lstColumns)
        e.m_pInfo->Write(os);
}

// A false return can leave the item partly overwritten: fields are stored as they are read.
bool CReportTableData::ReadBinary(std::istream& is)
{
    if (!ReadBase(is) || !ReadStamp(is, m_uwReadVersion) || !ReadI32(is, m_nMaxRepeats) ||
        !ReadU8(is, m_byDisplay) || !SRptFont::ReadRptFont(is, m_CellFont) ||
        !SRptFont::ReadRptFont(is, m_HeadingFont) || !SRptFont::ReadRptFont(is, m_TitleFont))
        return false;
    if (m_uwReadVersion >= 17 && (!ReadU8(is, m_bHasTitle) || !ReadText(is, m_sTitle)))
        return false;
    // Version 18 is excluded, so a title stored empty there stays empty.
    if (m_uwReadVersion <= 17 && m_sTitle.IsEmpty())
    {
        m_sTitle = m_sName;
        m_bHasTitle = 1;
    }
    std::uint32_t ulCount = 0;
    if (!ReadI32(is, m_nTableWidth) || !ReadU32(is, ulCount))
        return false;
    // A column takes at least two texts and six numbers.
    if (!CanHold(is, ulCount, 2 * 7 + 1 + 5 * 4))
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    BeginUpdate();
    m_lstColumns.clear();
    // A column cut short ends the loop and is dropped, while those before it stay. The loop does
    // not return early, so EndUpdate always pairs with BeginUpdate.
    bool bOk = true;
    for (std::uint32_t ul = 0; ul < ulCount && bOk; ++ul)
    {
        auto pInfo = std::make_unique<STableColumnInfo>(static_cast<int>(ul));
        bOk = pInfo->Read(is);
        if (bOk)
            m_lstColumns.push_back({static_cast<int>(ul), std::move(pInfo)});
    }
    EndUpdate();
    NotifyViews(eHintAlign);
    return bOk;
}

void CReportTableData::WriteXml(CXmlStream& xml) const
{
    if (IsParameterTable())
        WriteParameterXml(xml);
    else
        WriteTableXml(xml);
}

// Needs what IsParameterTable checks: both columns are dereferenced without a test.
void CReportTableData::WriteParameterXml(CXmlStream& xml) const
{
    xml.Open("option_table");
    if (m_byDisplay & eShowTitle)
        xml.Element("title", m_sTitle);
    CDataSetColumn const* const pLabels = m_lstColumns.front().m_pInfo->m_pColumn;
    CDataSetColumn const* const pValues = m_lstColumns.back().m_pInfo->m_pColumn;
    // Rows beyond the shorter column have no partner and are not written.
    std::size_t const uiRows = std::min(pLabels->m_vStrings.size(), pValues->m_vStrings.size());
    for (std::size_t ui = 0; ui < uiRows; ++ui)
    {
        CStr sLabel = pLabels->m_vStrings[ui];
        // Trimming comes first so that a colon followed by blanks is still the last character:
        // "Speed: " becomes "Speed". Only one colon goes, and the empty test keeps GetAt from
        // index -1.
        sLabel.Trim();
        if (!sLabel.IsEmpty() && sLabel.GetAt(sLabel.GetLength() - 1) == L':')
            sLabel = sLabel.Left(sLabel.GetLength() - 1);
        CStr sValue = pValues->m_vStrings[ui];
        sValue.Trim();
        xml.Open("parameter");
        xml.Attribute("name", sLabel);
        xml.Text(sValue);
        xml.Close();
    }
    xml.Close();
}

void CReportTableData::WriteTableXml(CXmlStream& xml) const
{
    xml.Open("table");
    if (m_byDisplay & eShowTitle)
        xml.Element("title", m_sTitle);
    int nPosition = 0;
    for (SColumnEntry const& e : m_lstColumns)
    {
        STableColumnInfo const& info = *e.m_pInfo;
        // Hidden columns are counted too, so the attribute is the position in the table: with the
        // middle one of three hidden, 0 and 2 are written.
        int const n = nPosition++;
        if (!info.IsShown())
            continue;
        xml.Open("tablecolumn");
        xml.Attribute("column", n);
        if (m_byDisplay & eShowHeadings)
        {
            CStr sHeading = info.m_sHeading;
            // XML 1.0 does not allow the character U+0008, so it becomes a blank.
            sHeading.ReplaceRepeatedly(wchar_t(8), L' ');
            xml.Element("title", sHeading);
        }
        // An unbound column still gets its element, without values.
        if (CDataSetColumn const* const pColumn = info.m_pColumn)
        {
            if (pColumn->GetKind() == CDataSetColumn::eStrings)
            {
                for (CStr const& s : pColumn->m_vStrings)
                    xml.Element("string", s);
            }
            else if (pColumn->GetKind() == CDataSetColumn::eNumbers)
            {
                // Numbers are written by StreamNumber, not in the column's display format.
                for (double const d : pColumn->m_vNumbers)
                {
                    if (std::isnan(d))
                    {
                        // An empty element holds the row's place, so later values keep their row
                        // number.
                        xml.Open("string");
                        xml.Close();
                    }
                    else
                        xml.Element("number", std::string_view(StreamNumber(d)));
                }
            }
        }
        xml.Close();
    }
    xml.Close();
}
