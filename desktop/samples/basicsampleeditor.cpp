/*
 * Builds the form on which one sample record is edited and carries the events of its fields into
 * the document. The method combo, mass field, report list and the comment and import buttons exist
 * only where the template has their controls, so the handlers test those pointers before use.
 * m_Mass is the form's own copy of the record's mass: it is loaded again after a method or a file
 * has been applied, and written back on a commit or a balance reading. The two derived editors add
 * identifier fields once the base constructor has run and then bind a second time.
 */
#include "basicsampleeditor.h"

#include "analcond4170.h"
#include "analcondeditor.h"
#include "buttonfield.h"
#include "container.h"
#include "cupeditor.h"
#include "filecombos.h"
#include "listboxfield.h"
#include "materialeditors.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "reportoptionsbase4170.h"
#include "sample4170.h"
#include "sampleideditor.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"
#include "samplelog.h"
#include "subsetoptions.h"

namespace NKyn
{
CBasicSampleEditor::CBasicSampleEditor(int iTemplateId, CContainer* pFrame, CSample4170& document)
    : CVXIEditor(iTemplateId, pFrame, &document, document.GetFileManager(),
                 document.GetFileSpec().GetPath()),
      m_Document(document), m_Info(document.GetInfo())
{
    // Remembered before the combo exists, because a choice in the combo overwrites m_sMethod in
    // the record.
    m_sAppliedMethod = m_Info.m_sMethod;
    AddSubEditor(m_Info.CreateBasicSubEditor(this));
    m_pMethodCombo = AddMethodCombo(*this, m_Info);
    if (m_pMethodCombo)
        m_pMethodCombo->AddHandler(this, &CBasicSampleEditor::OnMethodSelected, eEventSelChange, 0);
    if (HasFormControl(*this, eMassField))
    {
        // The field edits m_Mass and not the record, so the copy is loaded first and
        // OnMassCommitted carries a new value back.
        m_Mass.SetValue(m_Info.GetMass().GetValue());
        m_pMassField =
            new CVXNumericEditField<double>(eMassField, m_Mass, eMassCaption, eMassUnits);
        AddField(m_pMassField);
        m_pMassField->AddHandler(this, &CBasicSampleEditor::OnMassCommitted, eEventCommit, 0);
    }
    if (HasFormControl(*this, eCommentButton))
    {
        auto* pButton = new CVXButtonField(eCommentButton);
        AddField(pButton);
        pButton->AddHandler(this, &CBasicSampleEditor::OnCommentClicked, eEventClick, 0);
    }
    // The caption and the list are made for other analyses too, but stay hidden there.
    bool const fStandard = m_Document.IsStandardAnalysis();
    auto* pCaption = new CVXStaticField(eReportCaption);
    AddField(pCaption);
    pCaption->Show(fStandard);
    if (HasFormControl(*this, eReportList))
    {
        m_pReportList = new CVXCheckListBoxField(eReportList);
        AddField(m_pReportList);
        m_pReportList->Show(fStandard);
        m_pReportList->AddHandler(this, &CBasicSampleEditor::OnReportChecked, eEventCheckChange, 0);
    }
    AddSubEditor(new CCupSelector(this, m_Info.m_pCup.get()));
    if (HasFormControl(*this, CNoviceMatParamSubEditor::eButtonId))
        new CNoviceMatParamSubEditor(this, m_Info);
    if (HasFormControl(*this, CNoviceSampleGeomSubEditor::eButtonId))
        new CNoviceSampleGeomSubEditor(this, m_Info);
    if (!m_Document.GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption))
        ShowControl(eGeometryButton, false);
    AddSubEditor(m_Document.GetAnalysisConditions().CreateNoviceSubEditor(this));
    if (CReportOptionsBase4170* pReports = m_Document.GetReportOptions())
        AddSubEditor(pReports->CreateNoviceSubEditor(this));
    if (HasFormControl(*this, eImportButton))
    {
        auto* pButton = new CVXButtonField(eImportButton);
        AddField(pButton);
        AddLockField(pButton, eImportLockBits);
        pButton->AddHandler(this, &CBasicSampleEditor::OnLoadSampleFile, eEventClick, 0);
    }
    // Binding follows the last field and sub-editor; a derived constructor that adds more has to
    // call it again.
    BindFields();
    FillReportList();
    std::uint16_t uwStatus = 0;
    if (QueryDocumentStatus(*this, uwStatus))
        ApplyLockMask(uwStatus, false);
    SetBalance(CCommBalance::Instance());
}

CBasicSampleEditor::~CBasicSampleEditor() = default;

void CBasicSampleEditor::FillReportList()
{
    CReportOptionsBase4170* pReports = m_Document.GetReportOptions();
    if (!m_pReportList || !pReports)
        return;
    int const nCount = pReports->GetReportCount();
    for (int i = 0; i < nCount; ++i)
    {
        // The item data is the report's own index, since nameless reports are skipped: with names
        // A, empty and C, list position 1 holds report 2.
        CStr const sName = pReports->GetReportItemName(i);
        if (sName.IsEmpty())
            continue;
        m_pReportList->AddItemData(sName, static_cast<std::uint32_t>(i),
                                   pReports->IsReportSelected(i));
    }
}

void CBasicSampleEditor::RefreshFields()
{
    m_Mass.SetValue(m_Info.GetMass().GetValue());
    // The qualified call avoids virtual dispatch, which would come back to this override without
    // end.
    RefreshFieldsQuietly(*this, [](CVXBaseView& v) { v.CVXBaseView::RefreshFields(); });
}

void CBasicSampleEditor::RefreshFrame()
{
    // A new method or loaded file changes more than this page shows, so the whole frame is
    // refreshed where there is one.
    if (auto* pFrame = dynamic_cast<CContainer*>(GetHost()))
        pFrame->RefreshAll();
    else
        RefreshFields();
}

int CBasicSampleEditor::OnMethodSelected(zEvent*)
{
    CFileSpec method;
    if (!m_pMethodCombo || !m_pMethodCombo->GetSelectedFile(method))
        return 1;
    // The combo has already put the new name into the record. Putting the applied one back first
    // means that a refused method does not stay named there, and the combo's refresh below can
    // show the old choice.
    m_Info.m_sMethod = m_sAppliedMethod;
    if (m_Document.ApplyMethodFile(method, true))
    {
        // Read back from the record, which ApplyMethodFile has just updated, so that the next
        // failed choice returns to this method.
        m_sAppliedMethod = m_Info.m_sMethod;
        m_Mass.SetValue(m_Info.GetMass().GetValue());
        RefreshFrame();
        if (CWnd* pWnd = GetWnd())
            if (CWnd* pLabel = pWnd->GetDlgItem(eLabel1))
                pLabel->SetWindowText(m_Info.m_sInfoLabel1.Text());
        SetModified(true);
    }
    else
    {
        CMsgBox::ShowFileError(m_Document.GetRootFileError(), method);
        m_pMethodCombo->Refresh();
    }
    return 1;
}

int CBasicSampleEditor::OnMassCommitted(zEvent*)
{
    m_Info.SetSampleMass(m_Mass);
    return 0;
}

int CBasicSampleEditor::OnCommentClicked(zEvent*)
{
    // The shared pointer keeps the log alive while the comment is added, and only a comment really
    // added marks the document modified.
    if (std::shared_ptr<CSampleLog> const pLog = m_Document.GetSampleLog())
        if (pLog->AddUserComment())
            SetModified(true);
    return 1;
}

int CBasicSampleEditor::OnReportChecked(zEvent*)
{
    CReportOptionsBase4170* pReports = m_Document.GetReportOptions();
    if (!m_pReportList || !pReports)
        return 1;
    int const k = m_pReportList->GetCurSel();
    // k is a position in the list and the item data is the report's index. A position of -1, with
    // nothing selected, is ignored.
    if (k >= 0 && k < pReports->GetReportCount())
        pReports->SetReportSelected(static_cast<int>(m_pReportList->GetItemData(k)),
                                    m_pReportList->IsItemChecked(k));
    return 1;
}

int CBasicSampleEditor::OnLoadSampleFile(zEvent*)
{
    CFileSpec chosen;
    if (!ChooseSampleFile(chosen))
        return 1;
    // A result of 0 means that the file could not be loaded; the chosen file is only read.
    if (m_Document.LoadFrom(chosen, CCoordSubset::eModeReadOnly) != 0)
    {
        m_Mass.SetValue(m_Info.GetMass().GetValue());
        RefreshFrame();
        SetModified(true);
    }
    else
        CMsgBox::ShowFileError(m_Document.GetRootFileError(), chosen);
    return 1;
}

void CBasicSampleEditor::OnBalanceReading(double dGrams)
{
    // A reading counts only while the operator is in the mass field, so the balance cannot
    // overwrite the mass from elsewhere on the form.
    if (!m_pMassField || !m_pMassField->HasFocus())
        return;
    m_Mass.SetValue(dGrams);
    // The reading does not pass through the field's commit, so the record, the display and the
    // modified mark are all updated here.
    m_Info.SetSampleMass(m_Mass);
    m_pMassField->Refresh();
    SetModified(true);
}

CBasicMethodEditor::CBasicMethodEditor(CContainer* pFrame, CSample4170& document)
    : CBasicSampleEditor(eMethodTemplate, pFrame, document)
{
    document.GetSampleIdControl().AddSequenceFields(*this);
    // The base constructor bound its fields before the sequence fields existed.
    BindFields();
}

CBasicDefaultMethodEditor::CBasicDefaultMethodEditor(CContainer* pFrame, CSample4170& document)
    : CBasicSampleEditor(eDefaultSampleTemplate, pFrame, document)
{
    NewSampleIDControl& control = document.GetSampleIdControl();
    control.AddSequenceField(*this, eSequenceField);
    control.AddFileNameTemplateField(*this, eFileNameTemplateField);
    BindFields();
}
} // namespace NKyn
