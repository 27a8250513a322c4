#include "scrrptlistedit.h"

#include "buttonfield.h"
#include "hookregistry.h"
#include "msgbox.h"
#include "scrrectablelist.h"
#include "scrreportopt.h"

#include <algorithm>

namespace
{
constexpr std::uint32_t s_nEmptyRow = 0xFFFFFFFF;
TScrRptEditor s_pfnEditor = nullptr;
NHooks::CRegistration const s_hookEditor("SetScrRptEditor", &s_pfnEditor);
} // namespace

void SetScrRptEditor(TScrRptEditor pfn)
{
    s_pfnEditor = pfn;
}

CScrRptListField::CScrRptListField(int iControlId, CScrRptList& list, bool fEmptyRow)
    : CVXCheckListBoxField(iControlId), m_List(list), m_fEmptyRow(fEmptyRow)
{
    AddHandler(this, &CScrRptListField::OnCheck, eEventCheckChange, 0);
}

void CScrRptListField::Fill()
{
    int const iSelected = std::max(GetCurSel(), 0);
    ResetContent();
    for (std::uint16_t i = 0; i < m_List.GetCount(); ++i)
        AddItemData(m_List.GetReport(i)->GetTitle(), i, m_List.GetReport(i)->IsEnabled());
    if (m_fEmptyRow)
        AddItemData(CStr(), s_nEmptyRow, false);
    if (GetCount() > 0)
        SetSelection(std::min(iSelected, GetCount() - 1), true);
}

int CScrRptListField::GetSelectedReport()
{
    int const k = GetCurSel();
    if (k < 0 || GetItemData(k) == s_nEmptyRow)
        return -1;
    return static_cast<int>(GetItemData(k));
}

int CScrRptListField::OnCheck(zEvent*)
{
    int const k = GetCurSel();
    int const i = GetSelectedReport();
    CScrRpt* pReport = i >= 0 ? m_List.GetReport(static_cast<std::uint16_t>(i)) : nullptr;
    if (!pReport || pReport->IsEnabled() == IsItemChecked(k))
        return 1;
    pReport->SetEnabled(IsItemChecked(k) ? 1 : 0);
    if (CVXBaseView* pView = GetOwnerView())
        pView->SetModified(true);
    return 1;
}

CScrRptListSubEdit::CScrRptListSubEdit(CVXBaseView* pOwner, CScrRptList& list,
                                       CScrRecTableList const* pTables)
    : CSubEditor(pOwner), m_List(list), m_pTables(pTables)
{
    if (pOwner)
        pOwner->AddSubEditor(this);
    m_List.PushUndo();
    CWnd* pWnd = pOwner ? pOwner->GetWnd() : nullptr;
    struct SButton
    {
        int m_iId;
        int (CScrRptListSubEdit::*m_pfn)(zEvent*);
    };
    SButton const buttons[] = {
        {eAddData, &CScrRptListSubEdit::OnAddData},
        {eAddLog, &CScrRptListSubEdit::OnAddLog},
        {eAddSummary, &CScrRptListSubEdit::OnAddSummary},
        {eEdit, &CScrRptListSubEdit::OnEdit},
        {eDelete, &CScrRptListSubEdit::OnDelete},
        {eDeleteAll, &CScrRptListSubEdit::OnDeleteAll},
        {eMoveUp, &CScrRptListSubEdit::OnMoveUp},
        {eMoveDown, &CScrRptListSubEdit::OnMoveDown},
    };
    for (SButton const& b : buttons)
        if (pWnd && pWnd->GetDlgItem(b.m_iId))
        {
            auto* pButton = new CVXButtonField(b.m_iId);
            AddField(pButton);
            if (b.m_pfn)
                pButton->AddHandler(this, b.m_pfn, eEventClick, 0);
        }
    m_pField = new CScrRptListField(eList, m_List, true);
    AddField(m_pField);
    m_pField->AddHandler(this, &CScrRptListSubEdit::OnSelChange, eEventSelChange, 0);
}

CScrRptListSubEdit::~CScrRptListSubEdit()
{
    m_List.PopUndo();
}

void CScrRptListSubEdit::UpdateButtons()
{
    int const i = m_pField->GetSelectedReport();
    bool const fReport = i >= 0;
    // On the empty row Edit adds an item-list report, as Add does.
    if (CVXField* p = FindField(eEdit))
        p->Enable(s_pfnEditor &&
                  (!fReport || m_List.GetReport(static_cast<std::uint16_t>(i))->IsEditable()));
    if (CVXField* p = FindField(eDelete))
        p->Enable(fReport);
    if (CVXField* p = FindField(eAddSummary))
        p->Enable(m_List.CreateReport(2) != nullptr);
}

void CScrRptListSubEdit::Changed(int iSelect)
{
    m_pField->Fill();
    if (iSelect >= 0 && iSelect < m_pField->GetCount())
        m_pField->SetSelection(iSelect, true);
    UpdateButtons();
    if (m_pOwner)
        m_pOwner->SetModified(true);
}

int CScrRptListSubEdit::OnSelChange(zEvent*)
{
    UpdateButtons();
    return 1;
}

int CScrRptListSubEdit::Add(std::uint16_t uwKind)
{
    std::unique_ptr<CScrRpt> pReport = m_List.CreateReport(uwKind);
    if (!pReport || (pReport->IsEditable() && s_pfnEditor && !RunEditor(*pReport)))
        return 1;
    int const i = m_pField->GetSelectedReport();
    auto const uwAt = static_cast<std::uint16_t>(i < 0 ? m_List.GetCount() : i);
    m_List.Insert(std::move(pReport), uwAt);
    Changed(uwAt);
    return 1;
}

void CScrRptListSubEdit::InsertCopies(CScrRptList const& other)
{
    int const i = m_pField->GetSelectedReport();
    auto const uwAt = static_cast<std::uint16_t>(i < 0 ? m_List.GetCount() : i);
    m_List.InsertCopies(other, uwAt);
    Changed(uwAt);
}

void CScrRptListSubEdit::Refresh()
{
    m_pField->Fill();
    UpdateButtons();
}

bool CScrRptListSubEdit::RunEditor(CScrRpt& report) const
{
    CScrRecTableList const none;
    return s_pfnEditor && s_pfnEditor(report, m_pOwner ? m_pOwner->GetWnd() : nullptr,
                                      m_pTables ? *m_pTables : none);
}

int CScrRptListSubEdit::OnEdit(zEvent*)
{
    int const i = m_pField->GetSelectedReport();
    if (i < 0)
        return Add(eScrRptData);
    CScrRpt* pReport = m_List.GetReport(static_cast<std::uint16_t>(i));
    if (pReport && pReport->IsEditable() && RunEditor(*pReport))
        Changed(i);
    return 1;
}

int CScrRptListSubEdit::OnDelete(zEvent*)
{
    int const i = m_pField->GetSelectedReport();
    if (i < 0)
        return 1;
    m_List.Remove(static_cast<std::uint16_t>(i));
    Changed(i);
    return 1;
}

int CScrRptListSubEdit::OnDeleteAll(zEvent*)
{
    CMsgBox box;
    box.AskYesNo(eTextDeleteAllQuestion, m_pOwner ? m_pOwner->GetWnd() : nullptr);
    if (!box.IsYes())
        return 1;
    m_List.RemoveAll();
    Changed(0);
    return 1;
}

int CScrRptListSubEdit::Move(int iBy)
{
    int const i = m_pField->GetSelectedReport();
    int const j = i + iBy;
    if (i < 0 || j < 0 || j >= m_List.GetCount())
        return 1;
    m_List.Swap(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j));
    Changed(j);
    return 1;
}

namespace
{
class CScrReportSelectionDlg : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1254,
        eList = 2233
    };
    CScrReportSelectionDlg(CWnd* pParent, CScrRptList& list)
        : CMessageFormDlg(pParent, eTemplateId), m_pField(new CScrRptListField(eList, list, false))
    {
        AddField(m_pField);
    }
    bool BindFields() override
    {
        bool const fBound = CMessageFormDlg::BindFields();
        m_pField->Fill();
        return fBound;
    }

private:
    CScrRptListField* m_pField;
};
} // namespace

bool EditReportSelection(CWnd* pParent, CScrRptList& list)
{
    // The list's own snapshot: the report options' record holds no enabled flag.
    list.PushUndo();
    CScrReportSelectionDlg dlg(pParent, list);
    bool const fOk = dlg.RunModal();
    if (!fOk)
        list.RestoreUndo();
    list.PopUndo();
    return fOk;
}
