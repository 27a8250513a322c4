/*
 * Builds and tears down the in-memory report: a model holds report types by name and each type
 * holds its items in a list. The public Add methods for items all pass through Append, which
 * stores the item and then tells the views. The pointers handed out are borrowed and stay valid
 * until the entry is removed or its owner goes.
 */
#include "reportmodel.h"

#include "reporttable.h"

CReportTypeData::CReportTypeData() : CReportVersionCtrl(eClassCode, eVersion) {}

CReportTypeData::CReportTypeData(CStr const& sName)
    : CNamedObject(sName), CReportVersionCtrl(eClassCode, eVersion)
{
}

// Items go before the links to their views are cleared by the base.
CReportTypeData::~CReportTypeData()
{
    // The header pointer only borrows an item of the list, so it is cleared before that item is
    // deleted.
    m_pHeader = nullptr;
    m_lstItems.clear();
}

CReportDataItemBase* CReportTypeData::Append(std::unique_ptr<CReportDataItemBase> pItem)
{
    if (!pItem)
        return nullptr;
    // The raw pointer is taken first because pItem is empty once it has moved into the list.
    CReportDataItemBase* const p = pItem.get();
    m_lstItems.push_back({p->GetName(), std::move(pItem)});
    NotifyViews(eHintItemsAdded);
    return p;
}

CReportDataItemBase* CReportTypeData::AddTextItem()
{
    return Append(CreateReportItem(CReportDataItemBase::eText));
}

CReportTableData* CReportTypeData::AddTableItem()
{
    // The cast relies on CreateReportItem making a CReportTableData for eTable; a null result
    // stays null.
    return static_cast<CReportTableData*>(Append(CreateReportItem(CReportDataItemBase::eTable)));
}

CReportDataItemBase* CReportTypeData::AddGraphItem()
{
    return Append(CreateReportItem(CReportDataItemBase::eGraph));
}

CReportDataItemBase* CReportTypeData::AddHeaderItem()
{
    CReportDataItemBase* const p = Append(CreateReportItem(CReportDataItemBase::eHeader));
    // A second header takes over this pointer while the first stays in the list. AddItem leaves
    // the pointer alone, even for an item of header kind.
    if (p)
        m_pHeader = p;
    return p;
}

CReportDataItemBase* CReportTypeData::AddItem(std::unique_ptr<CReportDataItemBase> pItem)
{
    return Append(std::move(pItem));
}

void CReportTypeData::BindToColumns(CDataSetColumnMap* pColumns)
{
    for (SItemEntry& e : m_lstItems)
        e.m_pItem->BindToColumns(pColumns);
}

void CReportTypeData::SortItems()
{
    // Headers first, then by top edge; the list's sort keeps equal entries in order.
    m_lstItems.sort(
        [](SItemEntry const& a, SItemEntry const& b)
        {
            bool const bHeaderA = a.m_pItem->GetKind() == CReportDataItemBase::eHeader;
            bool const bHeaderB = b.m_pItem->GetKind() == CReportDataItemBase::eHeader;
            // Example: a text at top 10, a header at 50 and a table at 5 come out as header,
            // table, text.
            if (bHeaderA != bHeaderB)
                return bHeaderA;
            return a.m_pItem->GetRect().m_top < b.m_pItem->GetRect().m_top;
        });
}

CReportModel::CReportModel() = default;

CReportModel::~CReportModel()
{
    // The types go first, while the column map their items may be bound to still exists.
    m_lstReportTypes.clear();
    m_mapColumns.Clear();
}

void CReportModel::AppendType(std::unique_ptr<CReportTypeData> pType)
{
    // A type of the same name is deleted with its items, and the new one goes to the end of the
    // list, not into the old place. Pointers to the old type are dead afterwards.
    for (auto it = m_lstReportTypes.begin(); it != m_lstReportTypes.end(); ++it)
        if (it->m_sKey == pType->GetName())
        {
            m_lstReportTypes.erase(it);
            break;
        }
    // The key is a copy of the name at this moment, and the search above compares these keys.
    CStr const sKey = pType->GetName();
    m_lstReportTypes.push_back({sKey, std::move(pType)});
}

CReportTypeData* CReportModel::AddReportType(CStr const& sName)
{
    auto pType = std::make_unique<CReportTypeData>(sName);
    CReportTypeData* const p = pType.get();
    AppendType(std::move(pType));
    return p;
}

void CReportModel::RemoveReportType(CReportTypeData* pType)
{
    m_lstReportTypes.remove_if([pType](STypeEntry const& e) { return e.m_pType.get() == pType; });
}

CDataSetColumnMap::SEntry& CReportModel::NewDataSetColumn()
{
    return m_mapColumns.NewColumn();
}

void CReportModel::DeleteDataSetColumn(int nId)
{
    m_mapColumns.Delete(nId);
}
