/*
 * Puts the sample information on the screen: a base editor with the method choice, information
 * texts, mass and status flag, and a helper that adds this instrument's own fields to either the
 * sample editor or the default-sample and method editor. The instrument's mass field works on a
 * copy of the record's mass, so the two are brought into step after a commit, balance reading,
 * import or method change. Choosing a method applies its file to the document and then refreshes
 * the frame, while a change of status is asked of the document through the hub and taken back if
 * refused. Fields are added for controls found on the form, so the form's window must exist before
 * they are set up.
 */
#include "sampleinfoeditors.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "container.h"
#include "cupeditor.h"
#include "filecombos.h"
#include "fileselector.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "formtemplate.h"
#include "hub.h"
#include "massfieldssubeditor.h"
#include "materialeditors.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "samplelog.h"
#include "subsetoptions.h"
#include "winmodel.h"

namespace
{
constexpr int s_iSampleSelectKind = 3;
constexpr int s_iSampleDataKind = 1;
constexpr unsigned int s_uiSelectTitleText = 1613;
constexpr unsigned int s_uiSelectOkText = 2429;

bool RunSampleFileSelector(CFileSpec& chosen)
{
    // The result is false without the file subsystem, on cancel and for an empty path; in these
    // cases chosen keeps its old value.
    if (!g_pFileSubsystem)
        return false;
    CFileSelectorInfo& info = g_pFileSubsystem->GetSelectorInfo(s_iSampleDataKind);
    CFileSpec initial;
    initial.SetFolder(info.GetSpec().GetFolder());
    // The pattern stands in for a file name, so the selector starts in the remembered folder with
    // *.SMP as its file name.
    initial.SetFileName(CStr(L"*.SMP"));
    SFileSelectParams params = GetFileSelectParams(s_iSampleSelectKind);
    params.LoadTitle(s_uiSelectTitleText);
    params.LoadOkText(s_uiSelectOkText);
    params.SetPattern(CStr(L"*.SMP"));
    params.SetMustExist(true);
    params.SetMultiSelect(false);
    CFileSelector selector(params, initial.GetPath(), &info, 0, CStr(), GetAppMainWnd());
    if (!selector.Run() || selector.GetChosenPath().IsEmpty())
        return false;
    chosen = CFileSpec(selector.GetChosenPath());
    return true;
}

// ChooseSampleFile calls through this pointer, so the dialog can be replaced; SetSampleFileChooser
// with null brings it back, which keeps the pointer from ever being null.
TSampleFileChooser s_pfnChooser = &RunSampleFileSelector;

CContainer* FrameOf(Editor& editor)
{
    // Gives null when the host is no container. The callers then refresh the one editor instead of
    // the whole frame.
    return dynamic_cast<CContainer*>(editor.GetHost());
}

} // namespace

bool HasFormControl(CVXBaseView& view, int iId)
{
    // A view with no window yet answers false for any id, and the field in question is then not
    // created.
    CWnd* pWnd = view.GetWnd();
    return pWnd && pWnd->GetDlgItem(iId) != nullptr;
}

void RefreshFieldsQuietly(CVXBaseView& view, void (*pfnRefresh)(CVXBaseView&))
{
    // Each field's former state is kept, so one that was already muted stays muted afterwards. The
    // list holds plain pointers, so the refresh function must not delete fields.
    std::vector<std::pair<CVXField*, bool>> muted;
    for (CVXBaseView::SFieldEntry const& e : view.GetFieldEntries())
        if (e.m_pField)
        {
            muted.emplace_back(e.m_pField, e.m_pField->AreEventsEnabled());
            e.m_pField->EnableEvents(false);
        }
    // With events on, showing a value could reach the same handlers as a user's input, for example
    // the one that applies a chosen method.
    pfnRefresh(view);
    for (auto const& [pField, fEnabled] : muted)
        pField->EnableEvents(fEnabled);
}

CMethodCombo* AddMethodCombo(CVXIEditor& editor, CSampleInformationBase& info)
{
    if (!HasFormControl(editor, SmpInfoEditorBase::eMethodCombo))
        return nullptr;
    CCoordSubset* pDocument = info.GetParent();
    // An information record without a document still gets its combo, with type 0 and an empty
    // creator. Further down, a manager that is not null implies a document, so pDocument needs no
    // second test.
    CFileManager* pManager = pDocument ? pDocument->GetFileManager() : nullptr;
    int const iType = pDocument ? pDocument->GetSubsetId() : 0;
    CStr const sCreator =
        pManager ? pManager->GetCachedAttribute(pDocument->GetFileSpec(), 0) : CStr();
    auto* pCombo =
        new CMethodCombo(SmpInfoEditorBase::eMethodCombo, &info.m_sMethod, iType, sCreator);
    editor.AddField(pCombo);
    editor.AddLockField(pCombo, SmpInfoEditorBase::eMethodLockBits);
    return pCombo;
}

bool QueryDocumentStatus(CVXIEditor& editor, std::uint16_t& uwStatus)
{
    Hub* pHub = editor.GetHubClient().GetHub();
    // The document is reached by its key through the hub, so without either there is nobody to
    // ask. On false, uwStatus is left unchanged and the caller must not read an answer from it.
    if (!pHub || editor.GetKey().IsEmpty())
        return false;
    CodeRequest query(1, CSampleBase::eKindStatusQuery);
    if (pHub->Request(&editor.GetHubClient(), editor.GetKey(), query) != CBaseRequest::eAccept)
        return false;
    // The answer comes back in the request object itself, narrowed here to the 16 bits of a
    // status.
    uwStatus = static_cast<std::uint16_t>(query.m_lCode);
    return true;
}

bool RequestDocumentStatus(CVXIEditor& editor, std::uint16_t uwStatus)
{
    Hub* pHub = editor.GetHubClient().GetHub();
    if (!pHub || editor.GetKey().IsEmpty())
        return false;
    CodeRequest change(1, CSampleBase::eKindStatusChange);
    change.SetCode(uwStatus, 0, nullptr);
    // Anything but an accept counts as a refusal, and so does the missing hub or key above.
    return pHub->Request(&editor.GetHubClient(), editor.GetKey(), change) == CBaseRequest::eAccept;
}

bool FormTemplateExists(CContainer* pFrame, int iTemplateId)
{
    if (HasFormTemplate(pFrame, iTemplateId))
        return true;
    // The user is told here, so callers can simply return false.
    CMsgBox().PostUnique(CVXFormView::eTemplateErrorText);
    return false;
}

void SetSampleFileChooser(TSampleFileChooser pfn)
{
    s_pfnChooser = pfn ? pfn : &RunSampleFileSelector;
}

bool ChooseSampleFile(CFileSpec& chosen)
{
    return s_pfnChooser(chosen);
}

// ---------------------------------------------------------------------------------------

SmpInfoEditorBase::SmpInfoEditorBase(int iTemplateId, CTabPanelContainer* pHost,
                                     CSampleInformationBase& info, Hub* pHub, CStr const& sPath)
    : CVXIEditor(iTemplateId, pHost, &info, pHub, sPath), m_Info(info),
      m_uwStatusFlag(info.m_fStatusFlag), m_sAppliedMethod(info.m_sMethod)
{
}

void SmpInfoEditorBase::AddInformationFields()
{
    // Null on a form without the method control; the users of m_pMethodCombo test for it.
    m_pMethodCombo = AddMethodCombo(*this, m_Info);
    if (m_pMethodCombo)
        m_pMethodCombo->AddHandler(this, &SmpInfoEditorBase::OnMethodSelected, eEventSelChange, 0);
    struct SText
    {
        int m_iId, m_iCaption, m_iLength;
        CStr* m_psValue;
        CStr* m_psLabel;
    };
    SText const texts[] = {
        {eInfoValue1, eInfoLabel1, 51, &m_Info.m_sInfoValue1, &m_Info.m_sInfoLabel1},
        {eInfoValue2, eInfoLabel2, 41, &m_Info.m_sInfoValue2, &m_Info.m_sInfoLabel2},
        {eInfoValue3, eInfoLabel3, 41, &m_Info.m_sInfoValue3, &m_Info.m_sInfoLabel3},
        {eInfoValue4, eInfoLabel4, 41, &m_Info.m_sInfoValue4, &m_Info.m_sInfoLabel4},
    };
    for (SText const& t : texts)
    {
        if (t.m_iId == eInfoValue4 && !HasFormControl(*this, eInfoValue4))
            continue;
        auto* pField = new CVXTextEditField(t.m_iId, t.m_psValue, t.m_iLength, eTextOptions,
                                            static_cast<unsigned>(t.m_iCaption), 0);
        pField->SetCaptionText(*t.m_psLabel);
        AddField(pField);
    }
    // This sub-editor works directly on the record's mass, unlike the instrument's mass field,
    // which has a copy.
    m_pMassFields = new CMassFieldsSubEditor(
        this, m_Info.m_Mass, CMassFieldsSubEditor::eSampleMassId, CMassFieldsSubEditor::eDensityId,
        CMassFieldsSubEditor::eTareId, CMassFieldsSubEditor::eGrossId,
        CMassFieldsSubEditor::eDisplayId, CMassFieldsSubEditor::eFirstRadioId);
    AddField(new CVXTextEditField(eComments, &m_Info.m_sComments, 512, eCommentOptions, 0, 0));
}

void SmpInfoEditorBase::RefreshFields()
{
    // The qualified name calls the base version directly. A plain v.RefreshFields() would, through
    // the virtual call, come back to the overriding function and recurse without end.
    RefreshFieldsQuietly(*this, [](CVXBaseView& v) { v.CVXBaseView::RefreshFields(); });
}

void SmpInfoEditorBase::RefreshLabels()
{
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return;
    // The labels are set as window texts rather than through bound fields, so a refresh of the
    // fields does not renew them. That is why ApplyChosenMethod calls this function itself.
    // Controls the form lacks are skipped.
    auto setText = [&](int iId, CStr const& s)
    {
        if (CWnd* p = pWnd->GetDlgItem(iId))
            p->SetWindowText(s.Text());
    };
    setText(eInfoLabel1, m_Info.m_sInfoLabel1);
    setText(eInfoLabel2, m_Info.m_sInfoLabel2);
    setText(eInfoLabel3, m_Info.m_sInfoLabel3);
    bool const fHas4 = HasFormControl(*this, eInfoValue4);
    if (fHas4)
        setText(eInfoLabel4, m_Info.m_sInfoLabel4);
    ShowControl(eInfoLabel2, m_Info.m_fHideInfo2 == 0);
    ShowControl(eInfoValue2, m_Info.m_fHideInfo2 == 0);
    ShowControl(eInfoLabel3, m_Info.m_fHideInfo3 == 0);
    ShowControl(eInfoValue3, m_Info.m_fHideInfo3 == 0);
    if (fHas4)
    {
        ShowControl(eInfoLabel4, m_Info.m_fHideInfo4 == 0);
        ShowControl(eInfoValue4, m_Info.m_fHideInfo4 == 0);
    }
}

void SmpInfoEditorBase::RefreshFrame()
{
    // The frame can hold other editors that show the same document, so the whole of it is
    // refreshed where there is one.
    if (CContainer* pFrame = FrameOf(*this))
        pFrame->RefreshAll();
    else
        RefreshFields();
}

int SmpInfoEditorBase::OnMethodSelected(zEvent*)
{
    OnMethodChanged();
    return 1;
}

void SmpInfoEditorBase::OnMethodChanged()
{
    CFileSpec method;
    if (m_pMethodCombo && m_pMethodCombo->GetSelectedFile(method) && !ApplyChosenMethod(method))
        m_pMethodCombo->Refresh(); // back to the method the record still names
}

bool SmpInfoEditorBase::ApplyChosenMethod(CFileSpec const& method)
{
    // The combo is bound to m_sMethod, so the selection may already have replaced the name.
    // Putting the applied name back first means a failure leaves the record right: with A applied
    // and B chosen but unreadable, the record says A again and the caller's Refresh shows A.
    m_Info.m_sMethod = m_sAppliedMethod;
    auto* pSample = dynamic_cast<CSampleBase*>(m_Info.GetParent());
    if (pSample && pSample->ApplyMethodFile(method, true))
    {
        // The name is taken from the record after the method was applied, so it is the one to
        // return to if the next choice fails.
        m_sAppliedMethod = m_Info.m_sMethod;
        RefreshLabels();
        RefreshFrame();
        SetModified(true);
        return true;
    }
    CCoordSubset* pDocument = m_Info.GetParent();
    // Without a document there is no file error to fetch, and 0 is passed instead.
    CMsgBox::ShowFileError(pDocument ? pDocument->GetRootFileError() : 0, method);
    return false;
}

void SmpInfoEditorBase::OnStatusFlagChanged()
{
    // m_uwStatusFlag is the last value agreed with the document, while the record already has the
    // new one. Equal values mean there is nothing to ask, which also covers the value restored
    // after a refusal.
    if (m_Info.m_fStatusFlag == m_uwStatusFlag)
        return;
    if (ConfirmStatusFlagChange(m_Info.m_fStatusFlag))
        m_uwStatusFlag = m_Info.m_fStatusFlag;
    else
    {
        // The record goes back before the refresh, so that the form shows the agreed value.
        m_Info.m_fStatusFlag = m_uwStatusFlag;
        RefreshFields();
    }
}

bool SmpInfoEditorBase::ConfirmStatusFlagChange(std::uint16_t uwFlag)
{
    std::uint16_t uwStatus = 0;
    bool const fAnswered = QueryDocumentStatus(*this, uwStatus);
    // The question is left out in one case: the document has answered and is not analysed yet. If
    // no answer came, the user is asked, since the status is then unknown.
    if (!fAnswered || uwStatus != CSampleBase::eStatusNotAnalysed)
    {
        CMsgBox box;
        box.AskYesNo(eTextStatusQuestion, GetWnd());
        if (!box.IsYes())
            return false;
    }
    std::uint16_t const uwNew =
        uwFlag != 0 ? CSampleBase::eStatusMarked : CSampleBase::eStatusNotAnalysed;
    // The user's yes is not enough, as the document may still refuse. The false returned here
    // makes OnStatusFlagChanged restore the old flag.
    if (!RequestDocumentStatus(*this, uwNew))
    {
        CMsgBox().Show(eTextStatusRefused, GetWnd());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------

namespace NKyn
{
CSampleInfo4170Fields::CSampleInfo4170Fields(CVXIEditor& editor, CSample4170& document,
                                             CSampleInfo4170& info)
    : m_Editor(editor), m_Document(document), m_Info(info)
{
}

// The handlers point at this object, so they must come off here; an event from a field that lives
// on would otherwise call into a destroyed object.
CSampleInfo4170Fields::~CSampleInfo4170Fields()
{
    // The view deletes its fields after the editor's own members.
    if (m_pMassField)
        m_pMassField->RemoveOwnerHandlers(this, eEventCommit);
    for (CVXButtonField* p : {m_pImportButton, m_pCommentButton})
        if (p)
            p->RemoveOwnerHandlers(this, eEventClick);
}

void CSampleInfo4170Fields::AddFields(bool fLockable)
{
    // The field is bound to m_Mass, a copy. OnMassCommitted carries a typed value to the record
    // and RefreshMass brings the record's value back.
    m_Mass.SetValue(m_Info.GetMass().GetValue());
    if (HasFormControl(m_Editor, eMassField))
    {
        m_pMassField =
            new CVXNumericEditField<double>(eMassField, m_Mass, eMassCaption, eMassUnits);
        m_Editor.AddField(m_pMassField);
        m_pMassField->AddHandler(this, &CSampleInfo4170Fields::OnMassCommitted, eEventCommit, 0);
    }
    m_Info.m_UserParameters.CreateSubEditor(&m_Editor);
    if (HasFormControl(m_Editor, eImportButton))
    {
        m_pImportButton = new CVXButtonField(eImportButton);
        m_Editor.AddField(m_pImportButton);
        // The sample editor passes true and has its import button follow the lock bits; the
        // default-sample and method editor passes false.
        if (fLockable)
            m_Editor.AddLockField(m_pImportButton, eImportLockBits);
        m_pImportButton->AddHandler(this, &CSampleInfo4170Fields::OnImportClicked, eEventClick, 0);
    }
    if (HasFormControl(m_Editor, eCommentButton))
    {
        m_pCommentButton = new CVXButtonField(eCommentButton);
        m_Editor.AddField(m_pCommentButton);
        m_pCommentButton->AddHandler(this, &CSampleInfo4170Fields::OnCommentClicked, eEventClick,
                                     0);
    }
    // The same option decides whether the report table has geometry rows.
    bool const fFoam = m_Document.GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption);
    m_Editor.AddSubEditor(new CCupSelector(&m_Editor, m_Info.m_pCup.get()));
    if (HasFormControl(m_Editor, eMaterialButton))
        new CNoviceMatParamSubEditor(&m_Editor, m_Info);
    if (HasFormControl(m_Editor, eGeometryButton))
        new CNoviceSampleGeomSubEditor(&m_Editor, m_Info);
    // The geometry button is hidden, not left out, as it is part of the form's template. The call
    // comes after the button's sub-editor has been created.
    if (!fFoam)
        m_Editor.ShowControl(eGeometryButton, false);
}

void CSampleInfo4170Fields::RefreshMass()
{
    // The copy has to be renewed first, or the field would show the old mass again.
    m_Mass.SetValue(m_Info.GetMass().GetValue());
    if (m_pMassField)
        m_pMassField->Refresh();
}

bool CSampleInfo4170Fields::TakeBalanceReading(double dGrams)
{
    // A reading is meant for the field the user is in. Without focus on the mass field it is
    // dropped, and false tells the editor that nothing changed.
    if (!m_pMassField || !m_pMassField->HasFocus())
        return false;
    m_Mass.SetValue(dGrams);
    // The record is written here directly, so the reading does not have to wait for a commit of
    // the field.
    m_Info.SetSampleMass(m_Mass);
    m_pMassField->Refresh();
    m_Editor.SetModified(true);
    return true;
}

int CSampleInfo4170Fields::OnMassCommitted(zEvent*)
{
    // Takes the typed mass from the copy into the record.
    m_Info.SetSampleMass(m_Mass);
    return 0;
}

int CSampleInfo4170Fields::OnImportClicked(zEvent*)
{
    CFileSpec chosen;
    if (!ChooseSampleFile(chosen))
        return 1;
    // A result other than 0 means the file was applied. Cancelling the selector has already
    // returned above, without a message or a change.
    if (m_Document.ApplyMethod(chosen, false) != 0)
    {
        // The import may have replaced the record's mass, so the copy is renewed before the
        // refresh shows it.
        m_Mass.SetValue(m_Info.GetMass().GetValue());
        if (CContainer* pFrame = FrameOf(m_Editor))
            pFrame->RefreshAll();
        else
            m_Editor.RefreshFields();
        m_Editor.SetModified(true);
    }
    else
        CMsgBox::ShowFileError(m_Document.GetRootFileError(), chosen);
    return 1;
}

int CSampleInfo4170Fields::OnCommentClicked(zEvent*)
{
    // A document may have no log, and the form then counts as unchanged. The shared pointer keeps
    // the log alive while the user enters the comment.
    if (std::shared_ptr<CSampleLog> const pLog = m_Document.GetSampleLog())
        if (pLog->AddUserComment())
            m_Editor.SetModified(true);
    return 1;
}

// ---------------------------------------------------------------------------------------

CSampleInfo4170Editor::CSampleInfo4170Editor(CContainer* pFrame, CSample4170& document)
    : SmpInfoEditorBase(eTemplateId, pFrame, document.GetInfo(), document.GetFileManager(),
                        document.GetFileSpec().GetPath()),
      m_Document(document), m_Info4170(document.GetInfo()),
      m_Fields(*this, document, document.GetInfo())
{
    AddInformationFields();
    BindFields();
    ShowControl(eHiddenA, false);
    ShowControl(eHiddenB, false);
    RefreshLabels();
    m_Fields.AddFields(true);
    // The second call takes in the fields that AddFields has just put on the form.
    BindFields();
    // A mass typed in the mass fields is the one 1111 shows too, and the reverse.
    if (m_pMassFields)
        m_pMassFields->SetChangeListener([this] { m_Fields.RefreshMass(); });
    // Added after the handler that stores the mass in the record, since the mass fields refreshed
    // by this one work on the record.
    if (CVXField* pField = FindField(CSampleInfo4170Fields::eMassField))
        pField->AddHandler(this, &CSampleInfo4170Editor::OnOwnMassCommitted, eEventCommit, 0);
    std::uint16_t uwStatus = 0;
    // The lock mask comes after the method combo and import button have been registered as lock
    // fields. If the document gives no answer, no mask is applied.
    if (QueryDocumentStatus(*this, uwStatus))
        ApplyLockMask(uwStatus, false);
    SetBalance(CCommBalance::Instance());
}

CSampleInfo4170Editor::~CSampleInfo4170Editor() = default;

void CSampleInfo4170Editor::OnMethodChanged()
{
    SmpInfoEditorBase::OnMethodChanged();
    // The method brings its own user parameters, so their labels are shown again and the mass copy
    // is taken anew. After a refused method this repeats the values already there.
    m_Info4170.m_UserParameters.ShowParameterLabels(this);
    m_Fields.GetMass().SetValue(m_Info4170.GetMass().GetValue());
}

int CSampleInfo4170Editor::OnOwnMassCommitted(zEvent*)
{
    if (m_pMassFields)
        m_pMassFields->Refresh();
    return 0;
}

void CSampleInfo4170Editor::RefreshFields()
{
    // The copy of the mass must be current before the fields are shown again, as the mass field
    // reads the copy.
    m_Fields.RefreshMass();
    SmpInfoEditorBase::RefreshFields();
}

void CSampleInfo4170Editor::OnBalanceReading(double dGrams)
{
    // The mass fields are refreshed when the reading was taken, so that both displays of the mass
    // agree.
    if (m_Fields.TakeBalanceReading(dGrams) && m_pMassFields)
        m_pMassFields->Refresh();
}

CDefSampleInfoEditor4170::CDefSampleInfoEditor4170(int iTemplateId, CContainer* pFrame,
                                                   CSample4170& document,
                                                   NewSampleIDControl& control)
    : SampleIDEditor(iTemplateId, pFrame, control, document.GetInfo()),
      m_Fields(*this, document, document.GetInfo())
{
    m_Fields.AddFields(false);
    // The base constructor has added the identifier and text fields without binding them, so this
    // one call serves those and the instrument's fields.
    BindFields();
    SetBalance(CCommBalance::Instance());
}

CDefSampleInfoEditor4170::~CDefSampleInfoEditor4170() = default;

void CDefSampleInfoEditor4170::RefreshFields()
{
    m_Fields.RefreshMass();
    RefreshFieldsQuietly(*this, [](CVXBaseView& v) { v.CVXBaseView::RefreshFields(); });
}

void CDefSampleInfoEditor4170::OnBalanceReading(double dGrams)
{
    // The result is not needed, because this form has no second display of the mass to refresh.
    m_Fields.TakeBalanceReading(dGrams);
}
} // namespace NKyn

// ---------------------------------------------------------------------------------------

void CSampleInformationBase::AddInfoLabelFields(CVXBaseView* pView, CSubEditor* pSubEditor)
{
    // A missing view or window means no labels and no error.
    CWnd* pWnd = pView ? pView->GetWnd() : nullptr;
    if (!pWnd)
        return;
    struct SLabel
    {
        int m_iId;
        CStr* m_psLabel;
    };
    // What the template offers decides the field: an edit control makes the label editable in the
    // record, a static one shows its present text. A control of another kind, or a missing one, is
    // passed over.
    for (SLabel const& label : {SLabel{SmpInfoEditorBase::eInfoLabel1, &m_sInfoLabel1},
                                SLabel{SmpInfoEditorBase::eInfoLabel2, &m_sInfoLabel2}})
    {
        CWnd* pControl = pWnd->GetDlgItem(label.m_iId);
        if (!pControl)
            continue;
        CVXField* pField = nullptr;
        // The window layer knows a template's controls by their kind, not by class name.
        if (pControl->GetKind() == EWndKind::eEdit)
            pField = new CVXTextEditField(label.m_iId, label.m_psLabel, 21);
        else if (pControl->GetKind() == EWndKind::eStatic)
        {
            auto* pStatic = new CVXStaticField(label.m_iId);
            pStatic->SetText(*label.m_psLabel);
            pField = pStatic;
        }
        if (!pField)
            continue;
        pView->AddField(pField);
        // The sub-editor is optional; the view gets the field in either case.
        if (pSubEditor)
            pSubEditor->AddField(pField);
    }
}

namespace NKyn
{
bool CSampleInfo4170::CreateSampleEditor(CContainer* pFrame, CSample4170* pSample)
{
    // The template test stands last because it posts a message. A null pointer therefore gives
    // false in silence, and a missing template gives false with a notice.
    if (!pFrame || !pSample || !FormTemplateExists(pFrame, CSampleInfo4170Editor::eTemplateId))
        return false;
    new CSampleInfo4170Editor(pFrame, *pSample);
    return true;
}

bool CSampleInfo4170::CreateDefaultSampleEditor(CContainer* pFrame, CSample4170* pDocument,
                                                NewSampleIDControl* pControl)
{
    // This function and CreateMethodEditor open the same editor class and differ in the template
    // alone.
    int const iTemplate = CDefSampleInfoEditor4170::eDefaultSampleTemplate;
    if (!pFrame || !pDocument || !pControl || !FormTemplateExists(pFrame, iTemplate))
        return false;
    new CDefSampleInfoEditor4170(iTemplate, pFrame, *pDocument, *pControl);
    return true;
}

bool CSampleInfo4170::CreateMethodEditor(CContainer* pFrame, CSample4170* pDocument,
                                         NewSampleIDControl* pControl)
{
    int const iTemplate = CDefSampleInfoEditor4170::eMethodTemplate;
    if (!pFrame || !pDocument || !pControl || !FormTemplateExists(pFrame, iTemplate))
        return false;
    new CDefSampleInfoEditor4170(iTemplate, pFrame, *pDocument, *pControl);
    return true;
}

CSubEditor* CSampleInfo4170::CreateBasicSubEditor(CVXBaseView* pView)
{
    auto* pSub = new CSubEditor(pView);
    auto* pField = new CVXTextEditField(SmpInfoEditorBase::eInfoValue1, &m_sInfoValue1, 41,
                                        SmpInfoEditorBase::eTextOptions, 0, 0);
    // The view must not be null here, although AddInfoLabelFields below would accept that. The
    // labels are added after the value field, to the same view and sub-editor.
    pView->AddField(pField);
    pSub->AddField(pField);
    AddInfoLabelFields(pView, pSub);
    return pSub;
}
} // namespace NKyn
