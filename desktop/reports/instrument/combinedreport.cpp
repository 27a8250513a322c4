#include "combinedreport.h"

#include "analcond4170.h"
#include "buttonfield.h"
#include "container.h"
#include "cupproperties.h"
#include "exportoptions.h"
#include "formtemplate.h"
#include "listboxfield.h"
#include "parametertable.h"
#include "reportentries4170.h"
#include "reportlist4170.h"
#include "reportmodel.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"
#include "samplelog.h"
#include "winlistbase.h"
#include "winmodel.h"

#include <algorithm>

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eTextYes = 1480,
    eTextNo = 1481
};

// A one-line read-only title across the report's width, linked with value 0.
CReportTextData* AddTitle(CReportTypeData& type, CStr const& sText, CReportDataItemBase* pPrevious)
{
    auto* pTitle = static_cast<CReportTextData*>(type.AddTextItem());
    pTitle->SetText(sText);
    pTitle->m_bPlainText = 1;
    pTitle->SetRect(SRect{CReport4170::eLeft, 0, CReport4170::eRight, 25}, false);
    pTitle->SetReadOnly(true);
    if (pPrevious)
        pTitle->LinkTo(pPrevious, 0);
    else
        pTitle->ResetLinks();
    pTitle->AlignCenter();
    return pTitle;
}

// The height of a text in a window's font: one line for each of its lines.
TLParam TextHeight(CWnd const& wnd, CStr const& sText)
{
    SFontDesc const* pFont = wnd.GetModel().GetFontDesc(wnd.GetFont());
    std::wstring const& s = sText.Text();
    auto const nLines = 1 + std::count(s.begin(), s.end(), L'\n');
    return static_cast<TLParam>((pFont ? pFont->m_iHeight : 13) * nLines);
}
} // namespace

// --- combined -------------------------------------------------------------------------------

CReportDataItemBase* CCombinedReportDataEdit::BuildReportItems(int /*iInstance*/,
                                                               CSample4170& sample,
                                                               CReportTypeData* pReportType,
                                                               CReportModel& model,
                                                               CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    CReportTextData* pTitle = AddTitle(*pReportType, GetName(), pPrevious);
    SRptFont font = pTitle->GetFont();
    font.m_byEffects = static_cast<std::uint8_t>(font.m_byEffects | SRptFont::eBold);
    font.m_bUseStyle = 0;
    pTitle->SetFont(font);
    pTitle->SetLineCount(1);
    CReportDataItemBase* pLast = pTitle;
    for (int i = 0; i < m_pList->GetCount(); ++i)
    {
        CReport4170* pEntry = m_pList->GetItem(i);
        if (!pEntry || pEntry->m_wInclude == 0)
            continue;
        for (int j = 0; j < pEntry->GetSectionCount(); ++j)
            pLast = pEntry->BuildReportItems(j, sample, pReportType, model, pLast);
    }
    return pLast;
}

CReportDataItemBase* CCombinedReportDataEdit::AddReportParameters(CReportModel& model,
                                                                  CReportTypeData* pReportType,
                                                                  CExportOptions* pOptions,
                                                                  CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    bool const fLabels = !pOptions || pOptions->m_afFlags[CExportOptions::eLabelsFlag];
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(fLabels, pReportType, &pLast, GetName() + m_sNameSuffix, eLeft, eRight,
                          model);
    table.SetTitle(GetName());
    for (int i = 0; i < m_pList->GetCount(); ++i)
        if (CReport4170* pEntry = m_pList->GetItem(i))
            table.AddRow(pEntry->GetName(), TextOf(pEntry->m_wInclude != 0 ? eTextYes : eTextNo));
    return table.GetTable();
}

bool CCombinedReportDataEdit::NeedsPreparation() const
{
    for (int i = 0; i < m_pList->GetCount(); ++i)
        if (CReport4170* pEntry = m_pList->GetItem(i);
            pEntry && pEntry->m_wInclude != 0 && pEntry->NeedsPreparation())
            return true;
    return false;
}

void CCombinedReportDataEdit::Prepare(CSample4170& sample, bool fMayAsk)
{
    for (int i = 0; i < m_pList->GetCount(); ++i)
        if (CReport4170* pEntry = m_pList->GetItem(i);
            pEntry && pEntry->m_wInclude != 0 && pEntry->NeedsPreparation())
            pEntry->Prepare(sample, fMayAsk);
}

void OpenReportPage(CVXBaseView* pOwner, int iTemplate,
                    std::function<void(CTabPanelContainer* pPage)> const& make)
{
    auto* pEditor = dynamic_cast<Editor*>(pOwner);
    auto* pFrame = pEditor ? dynamic_cast<CContainer*>(pEditor->GetHost()) : nullptr;
    // A page's own sub-frame holds no pages: they go beside it.
    while (pFrame && pFrame->GetParentFrame())
        pFrame = pFrame->GetParentFrame();
    if (!pFrame)
        return;
    if (int const iPage = pFrame->FindSubFrame(iTemplate); iPage >= 0)
    {
        pFrame->ShowSubFrame(iPage, 5);
        return;
    }
    if (!HasFormTemplate(pFrame, iTemplate))
        return;
    int const iPage = pFrame->AddSubFrame(pFrame->GetEditorKey(pEditor), pFrame->GetSubset());
    if (CContainer* pPage = pFrame->GetSubFrame(iPage))
    {
        make(pPage);
        pFrame->ActivateSubFrame(iPage);
    }
}

void CCombinedReportDataEdit::OpenEditor(CVXBaseView* pOwner)
{
    OpenReportPage(pOwner, CCombinedReportEditor::eTemplate,
                   [&](CTabPanelContainer* pPage)
                   { new CCombinedReportEditor(CCombinedReportEditor::eTemplate, *this, pPage); });
}

CCombinedReportEditor::CCombinedReportEditor(int iTemplateId, CCombinedReportDataEdit& report,
                                             CTabPanelContainer* pHost)
    : CBaseReportEditor(iTemplateId, pHost, &report, nullptr, CStr()), m_Report(report)
{
    SaveUndo();
    m_pOpen = new CVXButtonField(eOpenButton);
    AddField(m_pOpen);
    m_pList = new CVXCheckListBoxField(eList);
    AddField(m_pList);
    m_pOpen->AddHandler(this, &CCombinedReportEditor::OnOpen, eEventClick, 0);
    m_pList->AddHandler(this, &CCombinedReportEditor::OnCheckChange, eEventCheckChange, 0);
    m_pList->AddHandler(this, &CCombinedReportEditor::OnOpen, eEventDblClick, 0);
    m_pList->AddHandler(this, &CCombinedReportEditor::OnSelChange, eEventSelChange, 0);
    BindFields();
    FillList();
    EnableControl(eOpenButton, false);
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
}

void CCombinedReportEditor::FillList()
{
    CCombinedReportList4170& list = m_Report.GetList();
    CWnd* pWnd = m_pList->GetWnd();
    for (int i = 0; i < list.GetCount(); ++i)
        if (CReport4170* p = list.GetItem(i))
        {
            CStr const sText = p->GetName() + list.GetItemName(i);
            if (sText.IsEmpty())
                continue;
            m_pList->AddItemData(sText, static_cast<std::uint32_t>(i), p->m_wInclude != 0);
            if (pWnd)
                pWnd->SendMessage(eLbSetItemHeight, static_cast<TWParam>(i),
                                  TextHeight(*pWnd, sText));
        }
}

void CCombinedReportEditor::RefreshReportNames()
{
    CWnd* pWnd = m_pList->GetWnd();
    int const iSelected = std::max(m_pList->GetCurSel(), 0);
    int const iTop = pWnd && m_pList->GetCount() > 0
                         ? std::max(static_cast<int>(pWnd->SendMessage(eLbGetTopIndex)), 0)
                         : 0;
    m_pList->ResetContent();
    FillList();
    // The control's own selection: the field's would tick the line.
    if (pWnd && iSelected < m_pList->GetCount())
        pWnd->SendMessage(eLbSetCurSel, static_cast<TWParam>(iSelected));
    if (pWnd && iTop < m_pList->GetCount())
        pWnd->SendMessage(eLbSetTopIndex, static_cast<TWParam>(iTop));
}

CReport4170* CCombinedReportEditor::SelectedEntry()
{
    int const k = m_pList->GetCurSel();
    if (k < 0 || k >= m_pList->GetCount())
        return nullptr;
    return m_Report.GetList().GetItem(static_cast<int>(m_pList->GetItemData(k)));
}

int CCombinedReportEditor::OnOpen(zEvent* /*pEvent*/)
{
    if (CReport4170* p = SelectedEntry(); p && p->HasEditor() != 0)
        p->OpenEditor(this);
    return 1;
}

int CCombinedReportEditor::OnCheckChange(zEvent* /*pEvent*/)
{
    int const k = m_pList->GetCurSel();
    if (CReport4170* p = SelectedEntry())
        p->m_wInclude = m_pList->IsItemChecked(k) ? 1 : 0;
    return 1;
}

int CCombinedReportEditor::OnSelChange(zEvent* /*pEvent*/)
{
    CReport4170* p = SelectedEntry();
    EnableControl(eOpenButton, p && p->HasEditor() != 0);
    return 1;
}

// --- options and sample log -----------------------------------------------------------------

CReportDataItemBase* COptionsReportDataEdit::BuildReportItems(int /*iInstance*/,
                                                              CSample4170& sample,
                                                              CReportTypeData* pReportType,
                                                              CReportModel& model,
                                                              CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    CReportTextData* pTitle = AddTitle(*pReportType, GetName(), pPrevious);
    SRptFont font = pTitle->GetFont();
    font.UseStyle(2);
    pTitle->SetFont(font);
    // Labels shown, sample log off, conditions on, and so on as an export of the sample has
    // them.
    CExportOptions options({true, false, true, false, false, true}, 0);
    CReportDataItemBase* pLast = pTitle;
    pLast = sample.GetInfo().AddReportParameters(model, pReportType, &options, pLast);
    pLast = sample.GetInfo().GetCup().AddReportParameters(model, pReportType, &options, pLast);
    return sample.GetAnalysisConditions().AddReportParameters(model, pReportType, &options, pLast);
}

CReportDataItemBase* CSampleLogReportDataEdit::BuildReportItems(int /*iInstance*/,
                                                                CSample4170& sample,
                                                                CReportTypeData* pReportType,
                                                                CReportModel& model,
                                                                CReportDataItemBase* pPrevious)
{
    std::shared_ptr<CSampleLog> const pLog = sample.GetSampleLog();
    if (!pReportType || !pLog)
        return pPrevious;
    return pLog->AddLogTable(pReportType, pPrevious, model);
}
} // namespace NKyn
