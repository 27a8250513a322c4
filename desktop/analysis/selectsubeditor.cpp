/*
 * Moves the sample mass and cup mass between the sample at position 0 and two edit fields, on top
 * of what the base sub-editor does for file name and title. RefreshSlot copies the sample's values
 * into m_Mass and m_CupMass and redraws the fields; CommitSlot goes the other way. ValidateSlot
 * only reports, so a caller should ask it before committing. The overrides that take a position
 * handle 0 alone.
 */
#include "selectsubeditor.h"

#include "buttonfield.h"
#include "editfield.h"
#include "filecombos.h"
#include "instrumentquantities.h"
#include "methodfiles.h"
#include "numericeditfield.h"
#include "optionkeys.h"
#include "samplebase.h"
#include "sampleinfo4170.h"
#include "subsetoptions.h"

// Null for a missing sample and, through the dynamic_cast, for sample information of another kind;
// callers have to test the result.
NKyn::CSampleInfo4170* SampleInfo4170Of(CSampleBase* pSample)
{
    return pSample ? dynamic_cast<NKyn::CSampleInfo4170*>(pSample->GetSampleInformation())
                   : nullptr;
}

// The samples a run may take are those of the current handler: the foam option (set only for
// the foam handlers) names the foam program's, else this program's own.
CStr SelectionTypeName()
{
    return IsOptionSet(GetCurrentSubsetOptions(), g_lInstrumentDocumentOption)
               ? CStr(L"4175Spumex")
               : CStr(L"4175");
}

// The samples must not be null, since they are used without a test. The base is built first and
// gets its own copy of the pointer before the move, so the body must use m_pSamples and not the
// emptied parameter.
CSelectSubEditor::CSelectSubEditor(CVXBaseView* pOwner,
                                   std::shared_ptr<CAnalysisSamplesData> pSamples)
    : CAnalysisSamplesSubEditor(pOwner, pSamples.get(), pSamples, false, false),
      m_pSamples(std::move(pSamples)), m_Mass(g_fmtKynSampleMass), m_CupMass(g_fmtKynSampleMass)
{
    m_pSamples->AddTypeName(SelectionTypeName());
    bool const fSample = m_pSamples->GetSample(0) != nullptr;
    m_pMassField = new CVXNumericEditField<double>(eMassFieldId, m_Mass);
    m_pCupMassField =
        new CVXNumericEditField<double>(eCupMassId, m_CupMass, eCupCaptionId, eCupUnitsId);
    for (CVXNumericEditField<double>* pField : {m_pMassField, m_pCupMassField})
    {
        pField->Enable(fSample);
        AddField(pField);
    }
    // Read once here and kept, so a later change of the option does not affect this editor.
    m_fCupShown = IsOptionKey(eOptionCupProperties);
    if (!m_fCupShown)
        m_pCupMassField->Hide();
    if (m_pOwner)
        m_pOwner->BindFields();
    // Comes last because it needs both fields in place to show the values of a sample that is
    // already loaded.
    RefreshSlot(0);
}

CSelectSubEditor::~CSelectSubEditor() = default;

void CSelectSubEditor::RefreshSlot(std::uint32_t i)
{
    if (i != 0)
        return;
    std::shared_ptr<CSampleBase> const pSample = m_pSamples->GetSample(0);
    if (NKyn::CSampleInfo4170* pInfo = SampleInfo4170Of(pSample.get()))
    {
        // The numbers are replaced before the fields' Refresh below, which would otherwise show
        // the old ones.
        m_Mass = TFormattedNumeric<double>(g_fmtKynSampleMass, pInfo->GetMass().GetValue());
        m_CupMass =
            TFormattedNumeric<double>(g_fmtKynSampleMass, pInfo->GetCup().GetMass().GetValue());
    }
    CAnalysisSamplesSubEditor::RefreshSlot(0);
    for (CVXNumericEditField<double>* pField : {m_pMassField, m_pCupMassField})
        if (pField)
            pField->Refresh();
}

void CSelectSubEditor::CommitSlot(std::uint32_t i)
{
    if (i != 0)
        return;
    CAnalysisSamplesSubEditor::CommitSlot(0);
    if (!m_pMassField || !m_pCupMassField)
        return;
    // Commit brings the typed text into m_Mass and m_CupMass; only then do the values read below
    // match what is on the screen.
    m_pMassField->Commit();
    m_pCupMassField->Commit();
    std::shared_ptr<CSampleBase> const pSample = m_pSamples->GetSample(0);
    NKyn::CSampleInfo4170* pInfo = SampleInfo4170Of(pSample.get());
    // With no sample, or one of another kind, the typed masses have nowhere to go and nothing is
    // written.
    if (!pInfo)
        return;
    pInfo->m_Mass.m_SampleMass = DSampleMass(m_Mass.GetValue());
    // Whether the field is shown, not whether its window is on the screen just now.
    if (m_fCupShown)
        pInfo->GetCup().SetMass(DKynSampleMass(m_CupMass.GetValue()));
}

bool CSelectSubEditor::ValidateSlot(std::uint32_t i)
{
    // Positions other than 0 count as invalid here, while the other overrides just ignore them.
    if (i != 0)
        return false;
    // An error in either mass field settles the answer before the base is asked.
    if ((m_pMassField && m_pMassField->HasError()) ||
        (m_pCupMassField && m_pCupMassField->HasError()))
        return false;
    return CAnalysisSamplesSubEditor::ValidateSlot(0);
}

void CSelectSubEditor::UpdateSlotFields(std::uint32_t i, bool fEditable, bool fBusy)
{
    if (i != 0)
        return;
    CAnalysisSamplesSubEditor::UpdateSlotFields(0, fEditable, fBusy);
    for (CVXNumericEditField<double>* pField : {m_pMassField, m_pCupMassField})
        if (pField)
            pField->Enable(fEditable && !fBusy);
}

void CSelectSubEditor::ShowSlot(std::uint32_t i, bool fShow)
{
    if (i != 0)
        return;
    if (m_Slots.empty())
        return;
    SSlot& slot = m_Slots[0];
    // The casts give the different field types one common pointer type, which the braced list
    // needs to be looped over.
    for (CVXField* p :
         {static_cast<CVXField*>(slot.m_pNew), static_cast<CVXField*>(slot.m_pBrowse),
          static_cast<CVXField*>(slot.m_pEdit), static_cast<CVXField*>(slot.m_pRemove),
          static_cast<CVXField*>(slot.m_pFileName), static_cast<CVXField*>(slot.m_pTitle)})
        if (p)
            p->Show(fShow);
    for (CVXNumericEditField<double>* pField : {m_pMassField, m_pCupMassField})
        if (pField)
            pField->Show(fShow);
}

void CSelectSubEditor::MakeNewSamplePath(CFileSpec& path, CFileSpec const& method)
{
    NameSampleFromMethod(path, method);
}
