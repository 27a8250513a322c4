/*
 * Makes one sample file from a chosen method and shows its mass, cup mass and title for editing.
 * The sample sits in position 0 of the shared samples data, and the method in a file spec that can
 * be shared with the view's creator, so the choice can outlast the view. Choosing a method
 * discards the present sample, creates a new one and refreshes the fields; Apply carries the typed
 * values back into the sample and then records its method. Files created here are listed for the
 * run, and a discard deletes only files on that list.
 */
#include "selectquickstartview.h"

#include "analysissamplesdata.h"
#include "buttonfield.h"
#include "cupproperties.h"
#include "editfield.h"
#include "filecombos.h"
#include "filesubsystem.h"
#include "instrumentquantities.h"
#include "methodfiles.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "optionkeys.h"
#include "redrawlock.h"
#include "samplebase.h"
#include "samplefamily4170.h"
#include "sampleidcontrol.h"
#include "sampleinfo4170.h"
#include "selectsubeditor.h"
#include "subsetfile.h"

#include <set>

namespace
{
// The files quick starts made during this run of the program.
std::set<CStr>& MadeFiles()
{
    // Holds path texts, so insertion and removal must both use GetPath for entries to match. Files
    // from an earlier run are not in it, and a discard leaves them on disk.
    static std::set<CStr> s_Files;
    return s_Files;
}

CFileSpec TypeDocumentFile(std::uint16_t uwType)
{
    CCoordSubset* pDefault = g_pFileSubsystem ? g_pFileSubsystem->GetTypeData(uwType) : nullptr;
    return pDefault ? pDefault->GetFileSpec() : CFileSpec();
}
} // namespace

// Empties position 0. The spec is copied first because the position is cleared at the end, and the
// sample is released before its file is removed. The path is erased from the list before the
// status is looked at, so an analysed sample's file is kept and also forgotten.
void DiscardQuickStartSample(CAnalysisSamplesData* pSamples)
{
    if (!pSamples)
        return;
    CFileSpec const file = pSamples->GetFileSpec(0);
    if (file.IsComplete() && file.FileExists())
    {
        pSamples->ReleaseSample(0);
        // A file the operator chose or an analysed one is never a quick start's to delete.
        if (MadeFiles().erase(file.GetPath()) != 0 &&
            CAnalysisSamplesData::ReadCachedStatus(file) == CSampleBase::eStatusNotAnalysed)
            file.RemoveFile();
    }
    pSamples->SetSample(0, nullptr);
}

// A null method spec is replaced by an empty one, so the other methods can dereference the pointer
// untested. Without samples data the constructor stops before any field is made, which is why
// RefreshFields and Apply test each field pointer.
CSelectQuickStartView::CSelectQuickStartView(CSelectSamplesState* pState, CVXViewFrame* pFrame,
                                             std::shared_ptr<CAnalysisSamplesData> pSamples,
                                             std::shared_ptr<CFileSpec> pQuickStartMethod)
    : CSelectSamplesStateView(pState, pFrame, eTemplateId), m_pSamples(std::move(pSamples)),
      m_pQuickStartMethod(pQuickStartMethod ? std::move(pQuickStartMethod)
                                            : std::make_shared<CFileSpec>()),
      m_Mass(g_fmtKynSampleMass), m_CupMass(g_fmtKynSampleMass)
{
    if (!m_pSamples)
        return;
    m_pSamples->AddTypeName(SelectionTypeName());
    m_pSamples->ReleaseAll();
    m_pSamples->Clear();
    // A file that is not there cannot be bound to, whatever the part says.
    if (m_pQuickStartMethod->IsComplete() && m_pQuickStartMethod->FileExists())
    {
        // Loaded only to check that it can be read, since CreateQuickStartSample works from the
        // spec. If it cannot, the view opens with no sample.
        std::unique_ptr<CCoordSubset> pMethod(
            CreateMethod4170(*m_pQuickStartMethod, CAnalysisSamplesData::eModeReadOnly, true));
        if (pMethod && pMethod->IsLoaded())
            CreateQuickStartSample();
    }
    m_MethodText = CStr(eTextNoMethod);
    m_pMethodCombo =
        new CMethodCombo(eMethodComboId, &m_MethodText, m_pSamples->GetDocType(), CStr());
    AddField(m_pMethodCombo);
    m_pMethodCombo->AddHandler(this, &CSelectQuickStartView::OnMethodChosen, eEventSelChange,
                               eMethodComboId);
    m_pFileField = new CVXTextEditField(eFileId, &m_SampleFileText, 0);
    m_pFileField->Disable();
    AddField(m_pFileField);
    m_pTitleField = new CVXTextEditField(eTitleId, &m_Title, eTitleLength);
    AddField(m_pTitleField);
    m_pDiscardButton = new CVXButtonField(eDiscardId);
    AddField(m_pDiscardButton);
    m_pDiscardButton->AddHandler(this, &CSelectQuickStartView::OnDiscard, eEventClick, eDiscardId);
    m_pMassField = new CVXNumericEditField<double>(eMassId, m_Mass);
    AddField(m_pMassField);
    m_pCupMassField =
        new CVXNumericEditField<double>(eCupMassId, m_CupMass, eCupCaptionId, eCupUnitsId);
    AddField(m_pCupMassField);
    if (!IsOptionKey(eOptionCupProperties))
        m_pCupMassField->Hide();
    BindFields();
    if (NKyn::CSampleInfo4170* pInfo = SampleInfo4170Of(m_pSamples->GetSample(0).get()))
        m_pMethodCombo->SetCurrentFile(pInfo->m_sMethod);
    RefreshFields();
}

CSelectQuickStartView::~CSelectQuickStartView() = default;

void CSelectQuickStartView::CreateQuickStartSample()
{
    CFileSpec spec = TypeDocumentFile(m_pSamples->GetDocType());
    spec.SetFolder(CurrentSampleFolder());
    NameSampleFromMethod(spec, *m_pQuickStartMethod);
    if (!m_pSamples->SetSampleFile(0, spec))
        return;
    std::shared_ptr<CSampleBase> const pSample = m_pSamples->GetSample(0);
    if (!pSample)
        return;
    // Recorded before the method is applied, so that a discard can also remove the file when that
    // step fails. After such a failure the error is shown and the sample keeps its position,
    // without the save.
    MadeFiles().insert(pSample->GetFileSpec().GetPath());
    if (pSample->ApplyMethodFile(*m_pQuickStartMethod, false))
        pSample->Save(CFileSpec());
    else
    {
        CSubsetFile* pRoot = pSample->GetRootFile();
        CMsgBox::ShowFileError(pRoot ? pRoot->GetLastError() : 0, spec);
    }
}

int CSelectQuickStartView::OnMethodChosen(zEvent* /*pEvent*/)
{
    CFileSpec method;
    if (m_pMethodCombo && m_pMethodCombo->GetSelectedFile(method) && !method.IsEmpty())
        ChooseMethod(method);
    return 1;
}

// The method is stored first because CreateQuickStartSample reads it from the shared spec. The old
// sample must go before the new one is made, as both use position 0; the other way round the
// discard would take the new one.
void CSelectQuickStartView::ChooseMethod(CFileSpec const& method)
{
    if (!m_pSamples)
        return;
    *m_pQuickStartMethod = method;
    CWnd* pWnd = GetSafeWnd();
    std::unique_ptr<CWaitCursor> pWait;
    if (pWnd)
        pWait = std::make_unique<CWaitCursor>(pWnd->GetModel());
    {
        CRedrawLock lock(pWnd, true);
        DiscardQuickStartSample(m_pSamples.get());
        CreateQuickStartSample();
        RefreshFields();
    }
}

int CSelectQuickStartView::OnDiscard(zEvent* /*pEvent*/)
{
    DiscardQuickStartSample(m_pSamples.get());
    RefreshFields();
    return 1;
}

// Loads the members bound to the fields before refreshing the fields, which show what the members
// hold. Without a sample the values are reset, and the editable fields and the discard button are
// disabled.
void CSelectQuickStartView::RefreshFields()
{
    CSelectSamplesStateView::RefreshFields();
    std::shared_ptr<CSampleBase> const pSample =
        m_pSamples ? m_pSamples->GetSample(0) : std::shared_ptr<CSampleBase>();
    NKyn::CSampleInfo4170* pInfo = SampleInfo4170Of(pSample.get());
    if (pSample && pInfo)
    {
        m_Mass = TFormattedNumeric<double>(g_fmtKynSampleMass, pInfo->GetMass().GetValue());
        m_CupMass =
            TFormattedNumeric<double>(g_fmtKynSampleMass, pInfo->GetCup().GetMass().GetValue());
        m_SampleFileText = pSample->GetFileSpec().GetCompactText(eCompactPathChars);
        m_Title = pSample->GetTitle();
    }
    else
    {
        m_Mass = TFormattedNumeric<double>(g_fmtKynSampleMass);
        m_CupMass = TFormattedNumeric<double>(g_fmtKynSampleMass);
        m_SampleFileText.Clear();
        m_Title.Clear();
    }
    bool const fSample = pSample && pInfo;
    for (CVXField* p :
         {static_cast<CVXField*>(m_pMassField), static_cast<CVXField*>(m_pCupMassField),
          static_cast<CVXField*>(m_pFileField), static_cast<CVXField*>(m_pTitleField)})
        if (p)
            p->Refresh();
    // The file field is left out: the constructor disabled it, and it stays for display only.
    for (CVXField* p :
         {static_cast<CVXField*>(m_pMassField), static_cast<CVXField*>(m_pCupMassField),
          static_cast<CVXField*>(m_pTitleField), static_cast<CVXField*>(m_pDiscardButton)})
        if (p)
            p->Enable(fSample);
    UpdateForward();
}

bool CSelectQuickStartView::CanLeave()
{
    return m_pSamples ? m_pSamples->CloseOpenWindows() : true;
}

void CSelectQuickStartView::Apply()
{
    // The commits move typed text into the members read below; without them the last entry could
    // be lost.
    for (CVXField* p :
         {static_cast<CVXField*>(m_pMassField), static_cast<CVXField*>(m_pCupMassField),
          static_cast<CVXField*>(m_pFileField), static_cast<CVXField*>(m_pTitleField)})
        if (p)
            p->Commit();
    std::shared_ptr<CSampleBase> const pSample =
        m_pSamples ? m_pSamples->GetSample(0) : std::shared_ptr<CSampleBase>();
    if (NKyn::CSampleInfo4170* pInfo = SampleInfo4170Of(pSample.get()))
    {
        pInfo->m_Mass.m_SampleMass = DSampleMass(m_Mass.GetValue());
        // With cups off the value is the 0 the cup gave, so nothing is lost.
        pInfo->GetCup().SetMass(DKynSampleMass(m_CupMass.GetValue()));
        // If the sample's own file no longer equals the one recorded for position 0, the position
        // is bound to the sample's file.
        if (pSample->GetFileSpec() != m_pSamples->GetFileSpec(0))
            m_pSamples->SetSampleFile(0, pSample->GetFileSpec());
        pSample->SetTitle(m_Title);
    }
    RememberMethodFile();
}

// Goes from the method name recorded in the sample to a file, so a name that is not found gives
// the default sample document's file.
void CSelectQuickStartView::RememberMethodFile()
{
    std::shared_ptr<CSampleBase> const pSample =
        m_pSamples ? m_pSamples->GetSample(0) : std::shared_ptr<CSampleBase>();
    if (NKyn::CSampleInfo4170* pInfo = SampleInfo4170Of(pSample.get()))
        *m_pQuickStartMethod = FindMethodFileByName(pInfo->m_sMethod);
    else
        *m_pQuickStartMethod = TypeDocumentFile(0);
}

void CSelectQuickStartView::OnDestroyHook()
{
    SetStatusText(CStr());
    // Leaving the selection has let go of the sample by now; the method remembered when it
    // was applied, or the one last chosen, stays for the next quick start.
    if (m_pSamples && m_pSamples->GetSample(0))
    {
        m_pQuickStartMethod->Clear();
        RememberMethodFile();
    }
}

void CSelectQuickStartView::OnFieldInvalid(CVXField* pField)
{
    CSelectSamplesStateView::OnFieldInvalid(pField);
    UpdateForward();
}

void CSelectQuickStartView::OnFieldValid(CVXField* pField)
{
    CSelectSamplesStateView::OnFieldValid(pField);
    UpdateForward();
}

// Runs after each refresh and whenever a field turns valid or invalid; a count of 0 open samples
// keeps the button off even when no field is in error.
void CSelectQuickStartView::UpdateForward()
{
    EnableForward(!HasFieldErrors() && m_pSamples && m_pSamples->CountOpenSamples() > 0);
}
