#include "reportoptseditor.h"

#include "buttonfield.h"
#include "checkfield.h"
#include "editfield.h"
#include "editorsupport.h"
#include "filecombos.h"
#include "fileselector.h"
#include "listboxfield.h"
#include "numericeditfield.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "sampleinfoeditors.h"

namespace NKyn
{
CReportOptsEditor::CReportOptsEditor(CTabPanelContainer* pHost, CReportOptions4170& options)
    : CBaseReportEditor(eTemplateId, pHost, &options, options.GetFileManager(),
                        options.GetFileSpec().GetPath()),
      m_Options(options), m_sCurrentFile(options.m_sDescription)
{
    auto* pShowText = new CVXCheckField(eShowHeaderText, &options.m_fShowHeaderText);
    AddField(pShowText);
    auto* pText = new CVXTextEditField(eHeaderText, &options.m_sHeaderText,
                                       CReportOptions4170::eAnsiHeaderText);
    AddField(pText);
    pShowText->EnableWhenChecked(pText, true);

    auto* pShowLogo = new CVXCheckField(eShowLogo, &options.m_fShowLogo);
    AddField(pShowLogo);
    m_pLogoFile =
        new CVXTextEditField(eLogoFile, &options.m_sLogoFile, CReportOptions4170::eAnsiDescription);
    AddField(m_pLogoFile);
    pShowLogo->EnableWhenChecked(m_pLogoFile, true);
    auto* pHeight = new CVXNumericEditField<double>(eLogoHeight, options.m_LogoHeight,
                                                    eLogoHeightCaption, eLogoHeightUnits);
    AddField(pHeight);
    pShowLogo->EnableWhenChecked(pHeight, true);
    auto* pWidth = new CVXNumericEditField<double>(eLogoWidth, options.m_LogoWidth,
                                                   eLogoWidthCaption, eLogoWidthUnits);
    AddField(pWidth);
    pShowLogo->EnableWhenChecked(pWidth, true);

    auto* pBrowse = new CVXButtonField(eBrowseLogo);
    AddField(pBrowse);
    pBrowse->AddHandler(this, &CReportOptsEditor::OnBrowseLogo, eEventClick, eBrowseLogo);
    auto* pOverlays = new CVXButtonField(eOverlays);
    AddField(pOverlays);
    pOverlays->AddHandler(this, &CReportOptsEditor::OnOverlays, eEventClick, eOverlays);

    m_pFileCombo =
        NewPartFileCombo(eFileCombo, eOptionsLibraryGroup, CStr(L"*.RPO"), &m_sCurrentFile, CStr());
    AddField(m_pFileCombo);
    m_pFileCombo->AddHandler(this, &CReportOptsEditor::OnFileChosen, eEventSelChange, eFileCombo);

    auto* pOpen = new CVXButtonField(eOpenReport);
    AddField(pOpen);
    pOpen->AddHandler(this, &CReportOptsEditor::OnOpenReport, eEventClick, eOpenReport);
    m_pReports = new CVXCheckListBoxField(eReports);
    AddField(m_pReports);
    m_pReports->AddHandler(this, &CReportOptsEditor::OnCheckChange, eEventCheckChange, eReports);
    m_pReports->AddHandler(this, &CReportOptsEditor::OnSelChange, eEventSelChange, eReports);
    m_pReports->AddHandler(this, &CReportOptsEditor::OnOpenReport, eEventDblClick, eReports);

    BindFields();
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
}

bool CReportOptsEditor::BindFields()
{
    bool const fBound = CVXIEditor::BindFields();
    if (!GetWnd())
        return fBound;
    RefreshReportNames();
    // The first line is chosen, not ticked: a check list's SelectIndex sets the tick.
    if (m_pReports->GetCount() > 0)
    {
        bool const fEvents = m_pReports->AreEventsEnabled();
        m_pReports->EnableEvents(false);
        m_pReports->SetSelection(0, true);
        m_pReports->EnableEvents(fEvents);
    }
    UpdateOpenButton();
    ApplyAnalysisType();
    return fBound;
}

void CReportOptsEditor::ApplyAnalysisType()
{
    auto const* pSample = dynamic_cast<CSample4170 const*>(m_Options.GetParent());
    bool const fOwnList = !pSample || pSample->IsStandardAnalysis();
    if (CWnd* pWnd = GetWnd())
        for (int iId : {int(eOverlays), int(eFileCombo), int(eOpenReport), int(eReports),
                        int(eReportsCaption), int(eReportsNote)})
            if (CWnd* pControl = pWnd->GetDlgItem(iId))
                pControl->EnableWindow(fOwnList && (iId != eOpenReport || pControl->IsEnabled()));
}

void CReportOptsEditor::RefreshReportNames()
{
    if (!m_pReports || !GetWnd())
        return;
    int const iSelected = m_pReports->GetCurSel();
    m_pReports->ResetContent();
    CReportListStandard& list = m_Options.GetReportList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (CReport4170* const p = list.GetItem(i))
            if (CStr const sName = p->GetName() + list.GetItemName(i); !sName.IsEmpty())
                m_pReports->AddItemData(sName, static_cast<std::uint32_t>(i), p->m_wInclude != 0);
    if (iSelected >= 0 && iSelected < m_pReports->GetCount())
        m_pReports->SelectIndex(iSelected, true);
}

void CReportOptsEditor::UpdateOpenButton()
{
    int const k = m_pReports ? m_pReports->GetCurSel() : -1;
    CReport4170* const p =
        k >= 0 ? m_Options.GetReportList().GetItem(static_cast<int>(m_pReports->GetItemData(k)))
               : nullptr;
    if (CWnd* pButton = GetWnd() ? GetWnd()->GetDlgItem(eOpenReport) : nullptr)
        pButton->EnableWindow(p && p->HasEditor() != 0);
}

int CReportOptsEditor::OnBrowseLogo(zEvent*)
{
    CFileSpec const chosen = BrowseForEmfFile();
    if (chosen.GetPath().IsEmpty())
        return 1;
    m_Options.m_sLogoFile = chosen.GetPath();
    m_pLogoFile->Refresh();
    SetModified(true);
    return 1;
}

int CReportOptsEditor::OnOverlays(zEvent*)
{
    if (m_Options.SelectOverlayFiles())
        SetModified(true);
    return 1;
}

int CReportOptsEditor::OnFileChosen(zEvent*)
{
    if (!LoadPartFromCombo(m_Options, *m_pFileCombo))
        return 1;
    RefreshAfterLoad(*this);
    RefreshReportNames();
    return 1;
}

int CReportOptsEditor::OnOpenReport(zEvent*)
{
    int const k = m_pReports->GetCurSel();
    CReportListStandard& list = m_Options.GetReportList();
    int const i = k >= 0 ? static_cast<int>(m_pReports->GetItemData(k)) : -1;
    if (CReport4170* const p = i >= 0 && i < list.GetCount() ? list.GetItem(i) : nullptr;
        p && p->HasEditor() != 0)
        p->OpenEditor(this);
    return 1;
}

int CReportOptsEditor::OnCheckChange(zEvent*)
{
    int const k = m_pReports->GetCurSel();
    if (k < 0)
        return 1;
    if (CReport4170* const p =
            m_Options.GetReportList().GetItem(static_cast<int>(m_pReports->GetItemData(k))))
    {
        p->m_wInclude = m_pReports->IsItemChecked(k) ? 1 : 0;
        SetModified(true);
    }
    return 1;
}

int CReportOptsEditor::OnSelChange(zEvent*)
{
    UpdateOpenButton();
    return 1;
}

CNoviceReportsSubEditor::CNoviceReportsSubEditor(CVXBaseView* pHost, CReportOptions4170& options)
    : CSubEditor(pHost), m_Options(options), m_sCurrentFile(options.m_sDescription)
{
    pHost->AddSubEditor(this);
    m_pCombo = NewPartFileCombo(eFileCombo, CReportOptsEditor::eOptionsLibraryGroup, CStr(L"*.RPO"),
                                &m_sCurrentFile, CStr());
    AddField(m_pCombo);
    m_pCombo->AddHandler(this, &CNoviceReportsSubEditor::OnFileChosen, eEventSelChange, eFileCombo);
}

CNoviceReportsSubEditor::~CNoviceReportsSubEditor() = default;

void CNoviceReportsSubEditor::Refresh()
{
    m_pCombo->SetCurrentFile(m_Options.m_sDescription);
}

int CNoviceReportsSubEditor::OnFileChosen(zEvent*)
{
    if (!LoadPartFromCombo(m_Options, *m_pCombo))
        return 1;
    RefreshAfterLoad(*m_pOwner);
    return 1;
}
} // namespace NKyn
