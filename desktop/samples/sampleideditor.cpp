/*
 * Puts a sample's identifier, file-name template and information texts on a form, with fields
 * bound straight to the strings of the identifier control and the information record. The editor's
 * constructor has the control build its identifier, lets the control add the sequence fields, and
 * then adds the information lines, with the set of fields depending on which controls the form's
 * template has. A typed identifier goes through the field's standard checks, then the control's
 * own check, and on commit back to the control. A refresh runs the other way: the control builds
 * the identifier anew and the field shows and checks it.
 */
#include "sampleideditor.h"

#include "checkfield.h"
#include "dirselecteditfield.h"
#include "editorsupport.h"
#include "sampleinformation.h"

namespace
{
// The check field binds to a short while the records keep their flags as uint16_t. The cast works
// because the signed and unsigned forms of one integer type may share storage.
CVXCheckField* AddCheck(CVXBaseView& view, int iControlId, std::uint16_t* pBound)
{
    auto* p = new CVXCheckField(iControlId, reinterpret_cast<short*>(pBound));
    view.AddField(p);
    return p;
}

CVXTextEditField* AddText(CVXBaseView& view, int iControlId, CStr* pBound, int iMaxLength,
                          unsigned int uOptions)
{
    auto* p = new CVXTextEditField(iControlId, pBound, iMaxLength, uOptions, 0, 0);
    view.AddField(p);
    return p;
}

constexpr unsigned int s_uInfoOptions =
    CVXEditField::eOptEmptyAllowed | CVXEditField::eOptPrintable;
constexpr unsigned int s_uCommentOptions = CVXEditField::eOptEmptyAllowed | 0x40; // several lines
} // namespace

// The field edits m_sNextId in place and keeps a reference to the control, so the control must
// outlive it.
CSampleSeqEditField::CSampleSeqEditField(int iControlId, NewSampleIDControl& control)
    : CVXTextEditField(iControlId, &control.m_sNextId, NewSampleIDControl::eMaxSequenceChars,
                       eOptions, 0, 0),
      m_Control(control)
{
}

bool CSampleSeqEditField::Commit()
{
    if (!CVXTextEditField::Commit())
        return false;
    // The base commit has to come first: it brings the typed text into m_sNextId, which is what
    // the control takes here. A text that fails leaves the control's template and sequence as they
    // were.
    m_Control.CommitTypedId(m_Control.m_sNextId);
    return true;
}

int CSampleSeqEditField::Validate()
{
    // The standard check goes first and its code wins, so the control's check sees a text that has
    // already passed the length and character options.
    int const iCode = CVXTextEditField::Validate();
    if (iCode != eErrNone)
        return iCode;
    return NewSampleIDControl::ValidateTypedId(GetText());
}

void CSampleSeqEditField::Refresh()
{
    if (!GetWnd())
        return;
    // The bound string must be rebuilt before the base refresh, which shows it. Validate reads the
    // field's text and so has to follow the refresh; it runs because a built identifier can itself
    // break the rule for typed ones.
    m_Control.m_sNextId = m_Control.BuildSampleId();
    CVXTextEditField::Refresh();
    int const iCode = Validate();
    SetValid(iCode == eErrNone, iCode, true);
}

void CSampleSeqEditField::SetErrorText(int iErrorCode)
{
    if (iErrorCode == NewSampleIDControl::eErrorSequenceText)
        m_sStatusText = CStr(static_cast<unsigned int>(NewSampleIDControl::eTextBadSequence));
    else
        CVXTextEditField::SetErrorText(iErrorCode);
}

// ---------------------------------------------------------------------------------------

CFileNameTemplateEditField::CFileNameTemplateEditField(int iControlId, NewSampleIDControl& control)
    : CVXTextEditField(iControlId, &control.m_sFileNameTemplate,
                       NewSampleIDControl::eMaxFileNameTemplateChars, CSampleSeqEditField::eOptions,
                       0, 0)
{
}

int CFileNameTemplateEditField::Validate()
{
    int const iCode = CVXTextEditField::Validate();
    if (iCode != eErrNone)
        return iCode;
    return NewSampleIDControl::ValidateFileNameTemplate(GetText());
}

void CFileNameTemplateEditField::SetErrorText(int iErrorCode)
{
    if (iErrorCode == NewSampleIDControl::eErrorTemplateNoMark)
        m_sStatusText = CStr(static_cast<unsigned int>(NewSampleIDControl::eTextTemplateNoMark));
    else
        CVXTextEditField::SetErrorText(iErrorCode);
}

// ---------------------------------------------------------------------------------------

CSampleSeqEditField* NewSampleIDControl::AddSequenceField(CVXBaseView& editor, int iControlId)
{
    auto* p = new CSampleSeqEditField(iControlId, *this);
    editor.AddField(p);
    return p;
}

CFileNameTemplateEditField* NewSampleIDControl::AddFileNameTemplateField(CVXBaseView& editor,
                                                                         int iControlId)
{
    auto* p = new CFileNameTemplateEditField(iControlId, *this);
    editor.AddField(p);
    return p;
}

void NewSampleIDControl::AddSequenceFields(CVXBaseView& editor)
{
    // A form without the folder control gets the short set: the sequence, plus the file-name
    // template if the form has one. With the folder control present, the remaining controls are
    // taken to be there and are not tested one by one.
    if (!HasControl(editor, SampleIDEditor::eFolder))
    {
        AddSequenceField(editor, SampleIDEditor::eSequence);
        if (HasControl(editor, SampleIDEditor::eFileNameTemplate))
            AddFileNameTemplateField(editor, SampleIDEditor::eFileNameTemplate);
        return;
    }
    CSampleSeqEditField* pSequence = AddSequenceField(editor, SampleIDEditor::eSequence);
    CVXCheckField* pUseFolder = AddCheck(editor, SampleIDEditor::eUseFolder, &m_fUseFolder);
    auto* pFolder = new CVXDirSelectEditField(SampleIDEditor::eFolder, &m_sFolder);
    editor.AddField(pFolder);
    CVXCheckField* pAutoNumber = AddCheck(editor, SampleIDEditor::eAutoNumber, &m_fAutoNumber);
    // The boxes form a chain: using a folder opens the folder and automatic numbering, and
    // automatic numbering in turn opens the sequence.
    pUseFolder->EnableWhenChecked(pFolder, true);
    pUseFolder->EnableWhenChecked(pAutoNumber, true);
    pAutoNumber->EnableWhenChecked(pSequence, true);
    AddFileNameTemplateField(editor, SampleIDEditor::eFileNameTemplate);
}

// ---------------------------------------------------------------------------------------

SampleIDEditor::SampleIDEditor(int iTemplateId, CTabPanelContainer* pHost,
                               NewSampleIDControl& control, CSampleInformationBase& info)
    : CVXIEditor(iTemplateId, pHost, &info, info.GetFileManager(), info.GetFileSpec().GetPath()),
      m_Control(control), m_Info(info)
{
    // Builds the identifier before the sequence field exists, since that field binds to m_sNextId.
    control.m_sNextId = control.BuildSampleId();
    control.AddSequenceFields(*this);
    // AddSequenceFields returns nothing, so the field is looked up by its id.
    m_pSequenceField = dynamic_cast<CSampleSeqEditField*>(FindField(eSequence));

    AddText(*this, eInfoLabel1, &info.m_sInfoLabel1, 21, s_uInfoOptions);
    AddText(*this, eInfoValue1, &info.m_sInfoValue1, 51, s_uInfoOptions);
    if (!HasControl(*this, eHideInfo2))
        return;
    struct SLine
    {
        int m_iCheck;
        std::uint16_t* m_pHide;
        int m_iLabel;
        CStr* m_pLabel;
        int m_iValue;
        CStr* m_pValue;
    } const aLines[] = {
        {eHideInfo2, &info.m_fHideInfo2, eInfoLabel2, &info.m_sInfoLabel2, eInfoValue2,
         &info.m_sInfoValue2},
        {eHideInfo3, &info.m_fHideInfo3, eInfoLabel3, &info.m_sInfoLabel3, eInfoValue3,
         &info.m_sInfoValue3},
    };
    CVXCheckField* pLast = nullptr;
    for (SLine const& l : aLines)
    {
        pLast = AddCheck(*this, l.m_iCheck, l.m_pHide);
        // The flags mean "hidden", so a checked box disables its label and value.
        pLast->DisableWhenChecked(AddText(*this, l.m_iLabel, l.m_pLabel, 21, s_uInfoOptions),
                                  false);
        pLast->DisableWhenChecked(AddText(*this, l.m_iValue, l.m_pValue, 41, s_uInfoOptions),
                                  false);
    }
    if (HasControl(*this, eHideInfo4))
        pLast = AddCheck(*this, eHideInfo4, &info.m_fHideInfo4);
    if (HasControl(*this, eInfoLabel4))
        pLast->DisableWhenChecked(
            AddText(*this, eInfoLabel4, &info.m_sInfoLabel4, 21, s_uInfoOptions), false);
    if (HasControl(*this, eInfoValue4))
        pLast->DisableWhenChecked(
            AddText(*this, eInfoValue4, &info.m_sInfoValue4, 41, s_uInfoOptions), false);
    if (HasControl(*this, eComments))
        AddText(*this, eComments, &info.m_sComments, 512, s_uCommentOptions);
}

SampleIDEditor::~SampleIDEditor() = default;
