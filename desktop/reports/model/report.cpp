/*
 * Collects a report's error texts under a switch and, when asked, turns them into a one-column
 * table of the report type. It also stores a list entry's include switch and registers the entry
 * and its list for member description. Texts gathered by AddError stay until they are cleared, so
 * they outlive the DoError call that copies them into a new column of the model. A table column's
 * number format is set here too, from a formatter's spec.
 */
#include "report.h"

#include "formatter.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "storedform.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
bool RegisterReportDescriptions()
{
    using NMeta::NameOf;
    bool fDone = NMeta::TClassRegistration<CBaseReport>()
                     .Number(&CBaseReport::m_wInclude, NameOf(CBaseReport::eTextInclude))
                     .Register();
    NMeta::STypeEntry table;
    table.m_Describer = &NMeta::DescribePtrTableEntries<CBaseReport>;
    table.m_Caption = &NMeta::DefaultName;
    fDone = NMeta::RegisterType(typeid(PtrTable<CBaseReport>), std::move(table)) && fDone;
    // fDone stands last so that the list is registered even when an earlier registration failed;
    // with fDone first, && would skip the call.
    return NMeta::TClassRegistration<CBaseReportList>()
               .Record(&CBaseReportList::m_Reports)
               .Register() &&
           fDone;
}
bool const s_fReportsDescribed = RegisterReportDescriptions();
} // namespace

CReport::~CReport() = default;

bool CReport::AddError(unsigned int uiTextId)
{
    // Tested before the text is built from its id, so a report with the switch off spends nothing
    // on it.
    if (!IsErrorSwitchOn())
        return false;
    return AddError(CStr(uiTextId));
}

bool CReport::AddError(CStr const& sText)
{
    if (!IsErrorSwitchOn())
        return false;
    m_lstErrors.push_back(sText);
    return true;
}

CReportTableData* CReport::DoError(CReportTypeData* pReportType, CReportModel& model,
                                   CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return nullptr;
    CReportTableData* const pTable = pReportType->AddTableItem();
    pTable->SetTitle(GetName());
    pTable->SetRect({75, 0, 775, 50}, true);
    if (pPrevious)
        pTable->LinkTo(pPrevious, eErrorLinkValue);
    else
        pTable->ResetLinks();
    pTable->SetDisplayFlag1(false);
    pTable->ShowColumnHeadings(false);
    pTable->SetDisplayFlag2(false);

    CDataSetColumnMap::SEntry& entry = model.NewDataSetColumn();
    CDataSetColumn* const pColumn = entry.m_pColumn.get();
    // With no text collected the column gets an internal message, so the table has at least one
    // line.
    if (m_lstErrors.empty())
        pColumn->AddString(CStr(L"9997- (INTERNAL) ") + L"::DoError called with no errors.");
    for (CStr const& s : m_lstErrors)
        pColumn->AddString(s);
    pTable->AddColumn(entry.m_nKey, CStr(), pColumn);
    if (STableColumnInfo* const pInfo = pTable->FindColumn(pColumn->GetId()))
    {
        // Clears bits 1 and 2 and keeps the other six: flags of 0x07 become 0x01.
        pInfo->m_byFlags &= static_cast<std::uint8_t>(~0x06u);
        pInfo->m_nWidth = 500;
    }
    return pTable;
}

CBaseReport::CBaseReport() : m_sName(L"ERROR") {}

CBaseReport::~CBaseReport() = default;

std::int16_t CBaseReport::ReadBody(std::istream& is)
{
    NStored::ReadU16(is, m_wInclude);
    return is.good() ? 1 : 0;
}

std::int16_t CBaseReport::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_wInclude);
    return os.good() ? 1 : 0;
}

CStr& CBaseReport::GetSectionName(CStr& sOut, int /*iIndex*/)
{
    sOut = GetName();
    return sOut;
}

void ApplyFormatSpecToColumn(STableColumnInfo& column, SFormatSpec const& spec)
{
    // The width is taken whatever the notation; for one the switch does not list, format and
    // precision stay as they were.
    column.m_nFieldWidth = spec.m_iWidth;
    switch (spec.m_iNotation)
    {
    case SFormatSpec::eFixed:
        column.m_eFormat = STableColumnInfo::eFixed;
        column.m_nPrecision = spec.m_iPrecision;
        break;
    case SFormatSpec::eScientific:
        column.m_eFormat = STableColumnInfo::eScientific;
        column.m_nPrecision = spec.m_iPrecision;
        break;
    case SFormatSpec::eSignificant:
        column.m_eFormat = STableColumnInfo::eSignificant;
        column.m_nPrecision = spec.m_iPrecision;
        break;
    case SFormatSpec::eAutomatic:
        column.SetAutoFormat(spec.m_iPrecision, spec.m_dFixedMax, spec.m_dFixedMin,
                             spec.m_iSciPrecision);
        break;
    default:
        break;
    }
}
