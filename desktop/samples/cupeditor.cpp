/*
 * Lets the user edit one cup object in place, either on its own form, through controls lent to a
 * host form, or in a modal dialog. Each constructor adds its fields first and binding follows,
 * since binding is also where the file combo gets its selection. Choosing a file loads it into the
 * same cup object, after which the view is refreshed so that its fields show the new values. The
 * modal dialog writes into the cup while the user types, so it depends on an undo entry pushed
 * before its fields exist.
 */
#include "cupeditor.h"

#include "buttonfield.h"
#include "container.h"
#include "editorsupport.h"
#include "filecombos.h"
#include "formtemplate.h"
#include "numericeditfield.h"
#include "optionkeys.h"

namespace
{
// Serves both the form and the selector, which works because both give the combo the same control
// id, 302. The caller passes its own string for the current file and must keep it alive as long as
// the combo uses it.
CFileSelectComboField* NewCupCombo(CStr* pCurrentFile, CStr const& sCreator)
{
    return NewPartFileCombo(CCupSelector::eFileCombo, CCupPropertiesEditor::eCupLibraryGroup,
                            CStr(L"*.CUP"), pCurrentFile, sCreator);
}

// The cup's controls a host may have, by the order they stand in.
constexpr int s_aiCupControls[] = {CCupSelector::eCaption,    CCupSelector::eFileCombo,
                                   CCupSelector::eEditButton, CCupSelector::eMassCaption,
                                   CCupSelector::eMass,       CCupSelector::eMassUnits};
} // namespace

int CCupProperties::CreateEditors(CContainer* pFrame)
{
    // Tested before anything is built, so a frame without the template gets no half-made editor;
    // the 0 tells the caller that none was made.
    if (!HasFormTemplate(pFrame, CCupPropertiesEditor::eTemplateId))
        return 0;
    new CCupPropertiesEditor(pFrame, this);
    return 1;
}

// ---------------------------------------------------------------------------------------

CCupPropertiesEditor::CCupPropertiesEditor(CTabPanelContainer* pHost, CCupProperties* pCup)
    : CVXIEditor(eTemplateId, pHost, pCup, pCup->GetFileManager(), pCup->GetFileSpec().GetPath()),
      m_pCup(pCup), m_sCurrentFile(pCup->GetTitle())
{
    m_pFileCombo = NewCupCombo(&m_sCurrentFile, pCup->GetCreatorName());
    AddField(m_pFileCombo);
    m_pFileCombo->AddHandler(this, &CCupPropertiesEditor::OnFileChosen, eEventSelChange,
                             eFileCombo);
    AddField(new CVXNumericEditField<double>(eMass, pCup->m_Mass, 305, 307));
    AddField(new CVXNumericEditField<double>(eDensity, pCup->m_Density, 309, 310));
    // Called from the constructor, this runs the override below, which needs m_pFileCombo to be
    // set already.
    BindFields();
}

CCupPropertiesEditor::~CCupPropertiesEditor() = default;

bool CCupPropertiesEditor::BindFields()
{
    bool const fBound = CVXIEditor::BindFields();
    // The selection follows the base binding and is made whatever that returned; without a window
    // it is left out and the base result is still passed on.
    if (m_pFileCombo && GetWnd())
        m_pFileCombo->SetCurrentFile(m_pCup->GetTitle());
    return fBound;
}

int CCupPropertiesEditor::OnFileChosen(zEvent*)
{
    // A failed load returns the same 1 as a successful one, but skips the refresh, so the form
    // keeps showing what it did.
    if (!LoadPartFromCombo(*m_pCup, *m_pFileCombo))
        return 1;
    RefreshAfterLoad(*this);
    return 1;
}

// ---------------------------------------------------------------------------------------

CCupSelector::CCupSelector(CVXBaseView* pHost, CCupProperties* pCup)
    : CSubEditor(pHost), m_pCup(pCup), m_sCurrentFile(pCup->GetTitle())
{
    // Registered before the option test, so the host also knows a selector that has no fields.
    // That is why Refresh has to check for a null combo.
    pHost->AddSubEditor(this);
    if (!IsOptionKey(eOptionCupProperties))
    {
        for (int iId : s_aiCupControls)
            pHost->ShowControl(iId, false);
        return;
    }
    m_pCombo = NewCupCombo(&m_sCurrentFile, pCup->GetCreatorName());
    AddField(m_pCombo);
    m_pCombo->AddHandler(this, &CCupSelector::OnFileChosen, eEventSelChange, eFileCombo);
    // The edit button and the mass field are optional per host: a field is made for them when the
    // host's form has the control. GetEditButton therefore may return null even with the option
    // on.
    if (HasControl(*pHost, eEditButton))
    {
        m_pEditButton = new CVXButtonField(eEditButton);
        AddField(m_pEditButton);
        m_pEditButton->AddHandler(this, &CCupSelector::OnEditClicked, eEventClick, eEditButton);
    }
    if (HasControl(*pHost, eMass))
        AddField(new CVXNumericEditField<double>(eMass, pCup->m_Mass, eMassCaption, eMassUnits));
    // Binding goes through the host once all fields are added; the title is selected last, on a
    // bound combo.
    pHost->BindFields();
    m_pCombo->SetCurrentFile(pCup->GetTitle());
}

CCupSelector::~CCupSelector() = default;

void CCupSelector::Refresh()
{
    if (m_pCombo)
        m_pCombo->SetCurrentFile(m_pCup->GetTitle());
}

void CCupSelector::EnableFields()
{
    EnableControls(true);
}

void CCupSelector::DisableFields()
{
    EnableControls(false);
}

void CCupSelector::EnableControls(bool fEnable)
{
    for (int iId : s_aiCupControls)
        m_pOwner->EnableControl(iId, fEnable);
}

int CCupSelector::OnFileChosen(zEvent*)
{
    // The host is marked as modified after a successful load and not before, so a failed choice
    // leaves its state alone.
    if (!LoadPartFromCombo(*m_pCup, *m_pCombo))
        return 1;
    m_pOwner->RefreshFields();
    m_pOwner->SetModified(true);
    return 1;
}

int CCupSelector::OnEditClicked(zEvent*)
{
    // The dialog's fields edit the cup directly, so after an accepted run nothing needs copying
    // back. The host just redraws its fields and is marked as modified.
    CCupPropertiesModalEditor dialog(m_pOwner->GetWnd(), m_pCup);
    if (dialog.RunModal())
    {
        m_pOwner->RefreshFields();
        m_pOwner->SetModified(true);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------

CCupPropertiesModalEditor::CCupPropertiesModalEditor(CWnd* pOwner, CCupProperties* pCup)
    : CMessageFormDlg(pOwner, eTemplateId), m_pCup(pCup)
{
    // Comparing the counts shows whether PushUndo really added an entry. Going from 2 to 3 sets
    // the flag; staying at 2 leaves it false, and then neither cancelling nor closing touches the
    // entries that were there before.
    std::size_t const uiBefore = m_pCup->GetUndoCount();
    m_pCup->PushUndo();
    m_fSnapshot = m_pCup->GetUndoCount() > uiBefore;
    auto* pName = new CVXTextEditField(eName, &pCup->m_sName, eMaxName, 303, 0);
    auto* pMass = new CVXNumericEditField<double>(eMass, pCup->m_Mass, 305, 307);
    auto* pDensity = new CVXNumericEditField<double>(eDensity, pCup->m_Density, 309, 310);
    for (CVXEditField* p : {static_cast<CVXEditField*>(pName), static_cast<CVXEditField*>(pMass),
                            static_cast<CVXEditField*>(pDensity)})
    {
        // Each change reaches the cup at once, without waiting for the dialog to be accepted.
        // Cancelling therefore has to restore the snapshot rather than merely discard the fields.
        p->m_fCommitOnChange = true;
        AddField(p);
    }
}

CCupPropertiesModalEditor::~CCupPropertiesModalEditor()
{
    DropSnapshot();
}

bool CCupPropertiesModalEditor::BindFields()
{
    return CMessageFormDlg::BindFields();
}

bool CCupPropertiesModalEditor::OnCancelQuery()
{
    // The flag guards against restoring an undo entry that this dialog did not push. The answer is
    // true even when there was nothing to restore.
    if (m_fSnapshot && m_pCup->HasUndo())
        m_pCup->RestoreUndo();
    return true;
}

void CCupPropertiesModalEditor::OnDestroyHook()
{
    DropSnapshot();
}

// Reached from both the destroy hook and the destructor, so it must bear being called twice.
void CCupPropertiesModalEditor::DropSnapshot()
{
    if (!m_fSnapshot)
        return;
    // Cleared before the pop, so that a second call returns early and does not take another entry
    // off the stack.
    m_fSnapshot = false;
    if (m_pCup->HasUndo())
        m_pCup->PopUndo();
}
