/*
 * Keeps a selection of reports as 16-bit keys beside the header settings, and loads, saves and
 * prints both. The report list must be filled before a record is read or a report is selected,
 * because a key that no report in the list has is dropped or refused. The used keys fill the front
 * of the key array in selection order and the places behind them are zero; reading, selecting and
 * deselecting all keep that form. Saving and reloading handle the options' own segment first and
 * then go through the reports in list order.
 */
#include "reportoptionsbase.h"

#include "exportoptions.h"
#include "parametertable.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "storedform.h"
#include "subsetfile.h"
#include "typeregistration.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

namespace
{
char const s_szDefaultLogo[] = "vtrlogo.emf";

bool ReadDouble(std::istream& is, double& d)
{
    // The bytes are copied as they stand, which matches the little-endian file only on a
    // little-endian machine. On a short read d keeps its old value.
    static_assert(std::endian::native == std::endian::little);
    char ac[8];
    if (!is.read(ac, 8))
        return false;
    std::memcpy(&d, ac, 8);
    return true;
}

void WriteDouble(std::ostream& os, double d)
{
    char ac[8];
    std::memcpy(ac, &d, 8);
    os.write(ac, 8);
}

bool const s_fOptionsDescribed = CReportOptionsBase::RegisterDescriptions();
} // namespace

CReportOptionsBase::CReportOptionsBase(CFileManager* pHub, CFileSpec const& path, int iMode,
                                       int iFlag)
    : CCoordSubset(pHub, path, iMode, iFlag)
{
}

CReportOptionsBase::~CReportOptionsBase() = default;

bool CReportOptionsBase::RegisterDescriptions()
{
    using NMeta::NameOf;
    using T = CReportOptionsBase;
    NMeta::TDescriber const key = [](NMeta::SMemberDesc const& desc,
                                     NMeta::STypeValue& node) -> NMeta::STypeValue&
    {
        // A description may be asked for without an object behind it; then there is no key to
        // read.
        if (!desc.m_pMember)
            return NMeta::DescribeOpaqueMember(desc, node);
        std::uint16_t const uwKey = *static_cast<std::uint16_t const*>(desc.m_pMember);
        return NMeta::AppendValueNode(desc, node, NMeta::WriteUnsigned(uwKey),
                                      ReportKeyText(uwKey));
    };
    // The title is reached through a function because it is declared in a base class, which makes
    // &T::m_sTitle a pointer to a member of that base and not of T.
    return NMeta::TClassRegistration<T>()
        .Number(&T::m_wSelCount, NameOf(3562, 3560))
        .Elements(&T::m_awSelKeys, key, NameOf(3562, 3561))
        .Text([](void const* p) -> void const* { return &static_cast<T const*>(p)->m_sTitle; },
              NameOf(3531))
        .Text(&T::m_sHeaderText, NameOf(3554))
        .Number(&T::m_wReserved, NameOf(3555))
        .YesNo(&T::m_wShowHeaderText, NameOf(3554, 3526))
        .YesNo(&T::m_wShowLogo, NameOf(3556, 3526))
        .Text(&T::m_sLogoFile, NameOf(3556))
        .Quantity(&T::m_LogoHeight, NameOf(3556, 3557))
        .Quantity(&T::m_LogoWidth, NameOf(3556, 3558))
        .Record(&T::m_Overlays, NameOf(OverlayList::eTextType))
        .Record(&T::m_ReportList, NameOf(CReportListBase::eTextType))
        .Register();
}

CStr CReportOptionsBase::ReportKeyText(std::uint16_t /*uwKey*/)
{
    // The keys with texts of their own belong to report kinds this program does not have.
    return CStr(static_cast<unsigned int>(eTextUnknownKey));
}

std::int16_t CReportOptionsBase::Reload(CSubsetFile* pFile)
{
    // When the options' own segment fails, no report is touched.
    if (CCoordSubset::Reload(pFile) == 0)
        return 0;
    for (std::uint16_t uw = 0; uw < m_ReportList.GetCount(); ++uw)
    {
        CReportTypeBase* const pReport = m_ReportList.GetAt(uw);
        // Any result but 0 means the report was read. Only a 0 goes on to the check that tells a
        // missing segment from an unreadable one.
        if (!pReport || pReport->Reload(pFile) != 0)
            continue;
        // A report added after the file was written has no segment yet.
        if (pFile->GetSegmentIds().count(pReport->GetSubsetId()) != 0)
            return 0;
        // The report may still hold values from before the reload, so it goes back to its
        // defaults.
        pReport->Clear();
    }
    return 1;
}

std::int16_t CReportOptionsBase::WriteSegment(CSubsetFile* pFile)
{
    if (CCoordSubset::WriteSegment(pFile) == 0)
        return 0;
    // The first failure ends the writing; reports before it have already been written by then.
    for (std::uint16_t uw = 0; uw < m_ReportList.GetCount(); ++uw)
        if (CReportTypeBase* const pReport = m_ReportList.GetAt(uw))
            if (pReport->WriteSegment(pFile) == 0)
                return 0;
    return 1;
}

CReportTypeBase* CReportOptionsBase::GetSelectedReport(int n)
{
    int nFound = 0;
    // nFound counts selected reports only, since the right side of && runs only after IsSelected
    // is true. With list keys 10, 20, 30 and the selection 30, 10, n = 0 gives report 10 and n = 1
    // gives report 30. A negative n gives null.
    for (std::uint16_t uw = 0; uw < m_ReportList.GetCount(); ++uw)
        if (IsSelected(uw) && nFound++ == n)
            return m_ReportList.GetAt(uw);
    return nullptr;
}

bool CReportOptionsBase::LoadFromFile(CFileSpec const& path)
{
    return LoadFrom(path, eModeReadOnly) != 0;
}

void CReportOptionsBase::Clear()
{
    // The reports stay in the list and only their settings are reset; the selection is emptied
    // below.
    m_ReportList.ResetReports();
    m_wSelCount = 0;
    m_awSelKeys.fill(0);
    m_sTitle = CStr(static_cast<unsigned int>(eTextTitle));
    m_sHeaderText.Clear();
    m_wShowHeaderText = 1;
    m_wShowLogo = 1;
    m_wReserved = 0;
    m_sLogoFile.SetString(s_szDefaultLogo);
    m_LogoHeight = DBitmapHeight();
    m_LogoWidth = DBitmapWidth();
    m_Overlays.Clear();
}

std::uint32_t CReportOptionsBase::GetSize()
{
    // The fixed fields of WriteBody take 88 of these bytes: six u16 (12), thirty keys (60) and two
    // doubles (16). A fixed field added there must be counted here too.
    return 89 +
           static_cast<std::uint32_t>(m_sTitle.GetStoredSize() + m_sHeaderText.GetStoredSize() +
                                      m_sLogoFile.GetStoredSize()) +
           m_Overlays.GetSize();
}

std::int16_t CReportOptionsBase::ReadBody(std::istream& is)
{
    // Stays 0 for records older than version 3, which have no inner version, so every test below
    // then takes its oldest branch.
    std::uint16_t uwInner = 0;
    if (GetStoredVersion() >= 3 && !NStored::ReadU16(is, uwInner))
        return 0;
    if (!NStored::ReadU16(is, m_wSelCount))
        return 0;
    // All 30 places are in the file whatever the count says, so all are read to keep the stream in
    // step.
    for (std::uint16_t& uwKey : m_awSelKeys)
        if (!NStored::ReadU16(is, uwKey))
            return 0;
    // The count of a damaged or foreign file may claim more keys than there are places.
    m_wSelCount = std::min<std::uint16_t>(m_wSelCount, eMaxSelected);
    // With a count of 2, places 2 to 29 become 0, whatever the file had there. A count of 40 has
    // been cut to 30 and leaves nothing to fill.
    std::fill(m_awSelKeys.begin() + m_wSelCount, m_awSelKeys.end(), 0);
    if (uwInner >= 2)
    {
        m_sTitle.Read(is);
        m_sHeaderText.Read(is);
    }
    else
    {
        m_sTitle.ReadAscii(is, 41);
        m_sHeaderText.ReadAscii(is, 51);
    }
    std::uint16_t uwDropped = 0;
    // The second value is read only to move past it; WriteBody puts a 0 in its place.
    if (!NStored::ReadU16(is, m_wReserved) || !NStored::ReadU16(is, uwDropped))
        return 0;
    // Records before inner version 1 end this part here. They get defaults that show the header
    // text but no logo, unlike Clear, which turns both on.
    if (uwInner >= 1)
    {
        if (!NStored::ReadU16(is, m_wShowHeaderText) || !NStored::ReadU16(is, m_wShowLogo))
            return 0;
        if (uwInner >= 2)
            m_sLogoFile.Read(is);
        else
            m_sLogoFile.ReadAscii(is, 256);
        // Both sizes are read into locals first, so a short read leaves the members as they were.
        double dHeight = 0.0;
        double dWidth = 0.0;
        if (!ReadDouble(is, dHeight) || !ReadDouble(is, dWidth))
            return 0;
        m_LogoHeight = DBitmapHeight(dHeight);
        m_LogoWidth = DBitmapWidth(dWidth);
    }
    else
    {
        m_wShowHeaderText = 1;
        m_wShowLogo = 0;
        m_sLogoFile.SetString(s_szDefaultLogo);
        m_LogoHeight = DBitmapHeight();
        m_LogoWidth = DBitmapWidth();
    }
    // The string reads above return nothing that is checked, so their failures are caught here
    // through the stream state.
    if (!is.good() || m_Overlays.Read(is) == 0)
        return 0;
    // Inner version 2 still has this block although its strings are in the newer form. It must be
    // consumed, because a subclass reads its own fields right after it.
    if (uwInner < 3)
        ReadLegacyBlock(is);
    if (uwInner < 2)
        ConvertOldVersion();
    // Comes after the conversion, so keys changed by an override of ConvertOldVersion are checked
    // as well. With an empty report list this would drop the whole selection.
    DropUnknownKeys();
    return is.good() ? 1 : 0;
}

void CReportOptionsBase::ReadLegacyBlock(std::istream& is)
{
    std::uint8_t ubDropped = 0;
    std::uint16_t uwCount = 0;
    std::uint16_t uwDropped = 0;
    // A short read just returns; the stream state then makes ReadBody fail.
    if (!NStored::ReadU8(is, ubDropped) || !NStored::ReadU16(is, uwCount) ||
        !NStored::ReadU16(is, uwDropped))
        return;
    CStr sDropped;
    // The loop reads uwCount + 1 strings, so a count of 2 means three. The counter is wider than
    // uwCount, otherwise the <= test could never end at 65535.
    for (unsigned int ui = 0; ui <= uwCount && is.good(); ++ui)
    {
        // The first byte of each string decides its form. It is only peeked at, so the chosen
        // reader still gets the whole string.
        if (is.peek() == 0xE0)
            sDropped.Read(is);
        else
            sDropped.ReadAscii(is, OverlayList::eAnsiField);
    }
}

std::int16_t CReportOptionsBase::WriteBody(std::ostream& os)
{
    // The order and widths here must match what ReadBody takes for inner version 3; a change of
    // layout needs a new inner version and a branch there.
    NStored::WriteU16(os, eInnerVersion);
    NStored::WriteU16(os, m_wSelCount);
    // Unused places are written too, as the record has a fixed room of 30 keys.
    for (std::uint16_t uwKey : m_awSelKeys)
        NStored::WriteU16(os, uwKey);
    m_sTitle.Write(os);
    m_sHeaderText.Write(os);
    NStored::WriteU16(os, m_wReserved);
    NStored::WriteU16(os, 0);
    NStored::WriteU16(os, m_wShowHeaderText);
    NStored::WriteU16(os, m_wShowLogo);
    m_sLogoFile.Write(os);
    WriteDouble(os, m_LogoHeight.GetValue());
    WriteDouble(os, m_LogoWidth.GetValue());
    if (!os.good() || m_Overlays.Write(os) == 0)
        return 0;
    return os.good() ? 1 : 0;
}

void CReportOptionsBase::DropUnknownKeys()
{
    auto const begin = m_awSelKeys.begin();
    // The count must already be within the array, which ReadBody ensures by cutting it first.
    // Example: keys 5, 9, 7 with no report for 9 become 5, 7, and the count falls from 3 to 2.
    auto const end = std::remove_if(begin, begin + m_wSelCount,
                                    [this](std::uint16_t uwKey)
                                    { return m_ReportList.FindByKey(uwKey) == nullptr; });
    std::fill(end, m_awSelKeys.end(), 0);
    m_wSelCount = static_cast<std::uint16_t>(end - begin);
}

bool CReportOptionsBase::IsKeySelected(std::uint16_t uwKey) const
{
    // Only the used places are searched, so the zeros behind them are not taken for a selected key
    // 0. The limit keeps the search inside the array even if the public count is set too high.
    auto const begin = m_awSelKeys.begin();
    return std::find(begin, begin + std::min<int>(m_wSelCount, eMaxSelected), uwKey) !=
           begin + std::min<int>(m_wSelCount, eMaxSelected);
}

void CReportOptionsBase::SelectReport(std::uint16_t uwKey)
{
    // A full selection takes no further report: the 30 places are all the file has.
    if (IsKeySelected(uwKey) || m_wSelCount >= eMaxSelected || !m_ReportList.FindByKey(uwKey))
        return;
    // The key takes the first free place, so the array keeps the order of selection.
    m_awSelKeys[m_wSelCount++] = uwKey;
}

void CReportOptionsBase::DeselectReport(std::uint16_t uwKey)
{
    auto const begin = m_awSelKeys.begin();
    auto const used = begin + std::min<int>(m_wSelCount, eMaxSelected);
    auto const it = std::find(begin, used, uwKey);
    if (it == used)
        return;
    // Closes the gap: 5, 9, 7 without 9 becomes 5, 7, 0. The last place has no successor to copy
    // from, so it is cleared separately, which matters when all 30 were used.
    std::copy(it + 1, m_awSelKeys.end(), it);
    m_awSelKeys.back() = 0;
    --m_wSelCount;
}

bool CReportOptionsBase::IsSelected(int iIndex) const
{
    // Tested as int before the cast below, since an index of 65536 would otherwise wrap to 0 and
    // name the first report.
    if (iIndex < 0 || iIndex >= m_ReportList.GetCount())
        return false;
    CReportTypeBase* const pReport = m_ReportList.GetAt(static_cast<std::uint16_t>(iIndex));
    return pReport && IsKeySelected(pReport->GetReportKey());
}

std::uint16_t CReportOptionsBase::CountSelectedAvailable() const
{
    std::uint16_t uwCount = 0;
    // GetAt needs no null test here, as IsSelected is false for an empty place.
    for (std::uint16_t uw = 0; uw < m_ReportList.GetCount(); ++uw)
        if (IsSelected(uw) && m_ReportList.GetAt(uw)->IsAvailable())
            ++uwCount;
    return uwCount;
}

CReportDataItemBase* CReportOptionsBase::AddReportParameters(CReportModel& model,
                                                             CReportTypeData* pReportType,
                                                             CExportOptions* pOptions,
                                                             CReportDataItemBase* pPrevious)
{
    // A table without a report type would die with its writer.
    if (!pReportType)
        return pPrevious;
    // pLast is the item that the next one is linked to. It moves on with everything added, and the
    // final value is returned so that the caller can continue the chain.
    CReportDataItemBase* pLast = pPrevious;
    // Without export options the labels are shown.
    bool const fLabels = !pOptions || pOptions->ShowsLabels();
    {
        // The braces end the table writer before the text lines are added. What survives is the
        // table item, kept in pLast.
        CParameterTable table(fLabels, pReportType, &pLast, CStr(), 75, 775, model);
        table.AddRow(GetOptionsLabel(), m_sTitle);
        table.AddYesNoRowById(eTextShowHeader, m_wShowHeaderText != 0);
        // The header text and the logo details get rows only while they are shown; the yes/no rows
        // are always there.
        if (m_wShowHeaderText != 0)
            table.AddRowById(eTextHeaderText, m_sHeaderText);
        table.AddYesNoRowById(eTextShowLogo, m_wShowLogo != 0);
        if (m_wShowLogo != 0)
        {
            table.AddRowById(eTextLogoFile, m_sLogoFile);
            table.AddValueRow(CStr(static_cast<unsigned int>(eTextLogoHeight)), m_LogoHeight);
            table.AddValueRow(CStr(static_cast<unsigned int>(eTextLogoWidth)), m_LogoWidth);
        }
        // Rows of a subclass come after the common ones and before the overlay files.
        AddOwnParameters(table);
        for (CStr const& sFile : m_Overlays.m_asFile)
            if (!sFile.IsEmpty())
                table.AddRowById(eTextOverlayFile, sFile);
        pLast = table.GetTable();
    }
    // Each report gets a line with its name and yes or no, selected or not.
    for (std::uint16_t uw = 0; uw < m_ReportList.GetCount(); ++uw)
    {
        CReportTypeBase* const pReport = m_ReportList.GetAt(uw);
        if (!pReport)
            continue;
        bool const fSelected = IsKeySelected(pReport->GetReportKey());
        auto* const pText = static_cast<CReportTextData*>(pReportType->AddTextItem());
        // With no item before it there is nothing to link to, so the line's links are reset
        // instead.
        if (pLast)
            pText->LinkTo(pLast, eLinkValue);
        else
            pText->ResetLinks();
        pText->SetLineCount(1);
        pText->SetRect({30, 0, 775, 25}, true);
        CStr sName;
        pReport->GetName(sName);
        CStr const sState(fSelected ? CParameterTable::eYesText : CParameterTable::eNoText);
        pText->SetText(CStr(MakeFormat(L"        %s: %s") % sName.Text() % sState.Text()));
        pLast = pText;
        // A selected report puts its own parameters right under its line, and the next report's
        // line links to the last of them. After an unselected report the next line links to that
        // report's line.
        if (fSelected)
            pLast = pReport->AddReportParameters(model, pReportType, pOptions, pText);
    }
    return pLast;
}
