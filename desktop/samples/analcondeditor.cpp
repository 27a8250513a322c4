/*
 * Lets the user edit analysis conditions in a full form, or just pick a conditions file from a
 * combo inside another editor. The form's fields are tied to the part's record, and the handlers
 * correct that record and then set which controls are enabled and shown. The lock mask from the
 * document's status, the cycle rule and the analysis type decide this. The lock mask goes first
 * and the field rules after it; choosing a file loads the part before the controls follow.
 */
#include "analcondeditor.h"

#include "checkfield.h"
#include "comboboxfield.h"
#include "container.h"
#include "editfield.h"
#include "editorsupport.h"
#include "filecombos.h"
#include "formtemplate.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "samplebase.h"
#include "subsetoptions.h"

namespace
{
constexpr int s_iConditionsGroup = 1; // the library group of the conditions files

// Controls shown with the traces, the density and the two sets of foam fill pressures.
constexpr int s_iFirstTrace = 125, s_iLastTrace = 138;
constexpr int s_iFirstDensity = 146, s_iLastDensity = 148;
// Each pressure takes three ids, for caption, value and unit: nine for the three of foam type 4,
// six for the two of type 5.
constexpr int s_iFirstFoam4 = 149, s_iLastFoam4 = 157;
constexpr int s_iFirstFoam5 = 158, s_iLastFoam5 = 163;

CFileSelectComboField* NewConditionsCombo(int iControlId, CStr* pCurrentFile, CStr const& sCreator)
{
    return NewPartFileCombo(iControlId, s_iConditionsGroup, CStr(L"*.ANC"), pCurrentFile, sCreator);
}

void ShowRange(CVXBaseView& view, int iFirst, int iLast, bool fShow)
{
    for (int i = iFirst; i <= iLast; ++i)
        view.ShowControl(i, fShow);
}

// Puts the field in the view but not under a lock; callers add it to a lock group themselves.
// iUnits stays 0 where no unit caption is given.
template <class T>
CVXNumericEditField<T>* Number(CVXBaseView& view, int iId, TFormattedNumeric<T>& value,
                               int iCaption, int iUnits = 0)
{
    auto* p = new CVXNumericEditField<T>(iId, value, static_cast<unsigned int>(iCaption),
                                         static_cast<unsigned int>(iUnits));
    view.AddField(p);
    return p;
}
} // namespace

namespace NKyn
{
CAnalCondEditor::CAnalCondEditor(CTabPanelContainer* pHost, CAnalysisCond4170* pPart)
    : CVXIEditor(eTemplateId, pHost, pPart, pPart->GetFileManager(),
                 pPart->GetFileSpec().GetPath()),
      m_pPart(pPart), m_sCurrentFile(pPart->GetTitle())
{
    // The fields below take pointers into this record, so the precision flag is put right before
    // its check box is bound: a record with 4 cycles and the stop switched on opens with it off.
    CAnalCond4170Data& d = pPart->GetData();
    // The stop on run precision needs five cycles to judge by.
    if (d.m_NumCycles.GetValue() < 5)
        d.m_uUseRunPrecision = 0;

    m_pFileCombo = NewConditionsCombo(eFileCombo, &m_sCurrentFile, CStr());
    AddField(m_pFileCombo);
    AddLockField(m_pFileCombo, eLockFile);
    m_pFileCombo->AddHandler(this, &CAnalCondEditor::OnFileChosen, eEventSelChange, eFileCombo);

    AddField(new CVXTextEditField(eSecondText, &d.m_sSecondText, eMaxSecondText, 103, 0));

    AddLockField(Number(*this, ePurges, d.m_NumPurges, 105), eLockValues);
    AddLockField(Number(*this, ePurgeFill, d.m_PurgeFillPressure, 107, 109), eLockValues);
    m_pCycles = Number(*this, eCycles, d.m_NumCycles, 110);
    AddLockField(m_pCycles, eLockValues);
    // The text change event keeps the rule current during typing; the commit event covers the
    // value finally accepted.
    m_pCycles->AddHandler(this, &CAnalCondEditor::OnCyclesChanged, eEventTextChange, eCycles);
    m_pCycles->AddHandler(this, &CAnalCondEditor::OnCyclesChanged, eEventCommit, eCycles);
    AddLockField(Number(*this, eCycleFill, d.m_CycleFillPressure, 112, 114), eLockValues);

    auto* pEquil = new CVXRadioField(eByRate, eByTime, &d.m_uEquilMode);
    AddField(pEquil);
    AddLockField(pEquil, eLockValues);
    auto* pRate = Number(*this, eEquilRate, d.m_EquilRate, 118);
    auto* pTime = Number(*this, eEquilTime, d.m_EquilTime, 119);
    AddLockField(pRate, eLockValues);
    AddLockField(pTime, eLockValues);
    // Each choice disables the other one's value: by time turns off the rate field, by rate the
    // time field.
    pEquil->DisableWhenSelected(pRate, eByTime);
    pEquil->DisableWhenSelected(pTime, eByRate);

    // The check field works on a short while the record keeps an unsigned word; 0 and 1 look the
    // same in both.
    m_pUseRunPrecision =
        new CVXCheckField(eUseRunPrecision, reinterpret_cast<short*>(&d.m_uUseRunPrecision));
    AddField(m_pUseRunPrecision);
    AddLockField(m_pUseRunPrecision, eLockValues);
    m_pRunPrecision = Number(*this, eRunPrecision, d.m_RunPrecision, 122, 124);
    AddLockField(m_pRunPrecision, eLockValues);
    m_pUseRunPrecision->EnableWhenChecked(m_pRunPrecision, true);

    // Item data is the type's own number, 0 to 5. A stored type above 5 matches no item, so none
    // is preselected.
    m_pTypeList = new CVXComboBoxTypedField<EAnalType>(eTypeList, &d.m_uAnalysisType);
    for (unsigned int i = 0; i <= eAnalFoam5; ++i)
        m_pTypeList->AddItemData(CStr(eFirstTypeText + i), i, i == d.m_uAnalysisType);
    AddField(m_pTypeList);
    AddLockField(m_pTypeList, eLockValues);
    m_pTypeList->AddHandler(this, &CAnalCondEditor::OnTypeChosen, eEventSelChange, eTypeList);

    struct STrace
    {
        int m_iCheck;
        std::uint16_t* m_pCollect;
        UKynEquilDataCycles* m_pCycles;
        UKynEquilDataPoints* m_pPoints;
    } const aTraces[] = {
        {eCollectP1, &d.m_uCollectP1Traces, &d.m_P1TraceCycles, &d.m_P1TracePoints},
        {eCollectP2, &d.m_uCollectP2Traces, &d.m_P2TraceCycles, &d.m_P2TracePoints},
    };
    // Ids count up from the check box: caption, unit and value of the cycles, then the same for
    // the points. From 125 that puts the values at 128 and 131; seven ids a trace make the two
    // sets fill 125 to 138.
    for (STrace const& t : aTraces)
    {
        auto* pCheck = new CVXCheckField(t.m_iCheck, reinterpret_cast<short*>(t.m_pCollect));
        AddField(pCheck);
        AddLockField(pCheck, eLockValues);
        // Cycles and points follow the check: captions 126/127 and 129/130 for P1.
        auto* pCycles = Number(*this, t.m_iCheck + 3, *t.m_pCycles, t.m_iCheck + 1, t.m_iCheck + 2);
        auto* pPoints = Number(*this, t.m_iCheck + 6, *t.m_pPoints, t.m_iCheck + 4, t.m_iCheck + 5);
        AddLockField(pCycles, eLockValues);
        AddLockField(pPoints, eLockValues);
        pCheck->EnableWhenChecked(pCycles, true);
        pCheck->EnableWhenChecked(pPoints, true);
    }

    // Each foam fill pressure sits between its caption and its unit.
    int const aiFoam[] = {eFoamFill1, eFoamFill2, eFoamFill3, eFoamFill4, eFoamFill5};
    for (std::size_t i = 0; i < d.m_FoamFillPressure.size(); ++i)
        AddLockField(
            Number(*this, aiFoam[i], d.m_FoamFillPressure[i], aiFoam[i] - 1, aiFoam[i] + 1),
            eLockValues);
    Number(*this, eDensity, d.m_ExpectedDensity, 146, 148);

    // Binding comes after the fields are added, and the rules after binding, since the cycle rule
    // looks for the cycles field's window.
    BindFields();
    ApplyCycleRule();
    ApplyVisibility();

    // Notifications tell of later changes, so the present status is asked for once here. Without a
    // hub, a key or an accepted request, no lock mask is applied.
    CodeRequest query(CSampleBase::eStatusRequestType, CSampleBase::eKindStatusQuery);
    if (Hub* pHub = m_Client.GetHub();
        pHub && !m_Key.IsEmpty() && pHub->Request(&m_Client, m_Key, query) == CBaseRequest::eAccept)
        ApplyStatus(query.m_lCode);
}

CAnalCondEditor::~CAnalCondEditor() = default;

bool CAnalCondEditor::BindFields()
{
    bool const fBound = CVXIEditor::BindFields();
    if (m_pFileCombo && GetWnd())
        m_pFileCombo->SetCurrentFile(m_pPart->GetTitle());
    return fBound;
}

void CAnalCondEditor::OnContainerNotify(SSubsetKey const& key, CBaseRequest& notification)
{
    // A status that changes while the editor is open arrives as a lock mask; the rules of
    // the unlocked fields stay in force.
    if (m_Key.IsEmpty() || key != m_Key || notification.m_lKind != eLockNotification ||
        notification.m_lPayload != CBaseRequest::ePayloadCode)
        return;
    if (auto const* pCode = dynamic_cast<CodeRequest const*>(&notification))
        ApplyStatus(pCode->m_lCode);
}

bool CAnalCondEditor::IsFoamOption()
{
    return m_pPart->GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption);
}

// With the foam option off, the traces show whatever type is stored and the type list is hidden.
// With it on, type 4 shows the density and its own pressures, type 2 the density alone, and the
// standard type the traces.
void CAnalCondEditor::ApplyVisibility()
{
    bool const fFoam = IsFoamOption();
    unsigned int const uType = m_pPart->GetData().m_uAnalysisType;
    ShowRange(*this, s_iFirstTrace, s_iLastTrace, !fFoam || uType == eAnalStandard);
    ShowRange(*this, eTypeCaption, eTypeList, fFoam);
    ShowRange(*this, s_iFirstDensity, s_iLastDensity, fFoam && uType != eAnalStandard);
    ShowRange(*this, s_iFirstFoam4, s_iLastFoam4, fFoam && uType == eAnalFoam4);
    ShowRange(*this, s_iFirstFoam5, s_iLastFoam5, fFoam && uType == eAnalFoam5);
}

// From 5 cycles up the check box is enabled and its own rule decides about the precision field;
// below that the flag is cleared and both are disabled. Going from 8 to 3 and back to 8 enables
// the box again but leaves it off.
void CAnalCondEditor::ApplyCycleRule()
{
    CAnalCond4170Data& d = m_pPart->GetData();
    unsigned short uCycles = d.m_NumCycles.GetValue();
    // What is being typed counts before it is committed.
    if (m_pCycles && m_pCycles->GetWnd())
    {
        unsigned short uTyped = 0;
        // Text that gives no valid number leaves the record's count in use.
        if (m_pCycles->GetValue(uTyped) == CVXField::eErrNone)
            uCycles = uTyped;
    }
    if (uCycles > 4)
    {
        m_pUseRunPrecision->Enable(true);
        m_pUseRunPrecision->ApplyRules();
        return;
    }
    d.m_uUseRunPrecision = 0;
    m_pUseRunPrecision->Refresh();
    m_pUseRunPrecision->Disable();
    m_pRunPrecision->Disable();
}

// While the values are locked the rules must not run: ApplyCycleRule could enable the precision
// check box again over the lock.
void CAnalCondEditor::ApplyStatus(int iStatus)
{
    ApplyLockMask(static_cast<std::uint16_t>(iStatus), true);
    // Fields that stay unlocked keep what their rules say.
    if ((iStatus & eLockValues) == 0)
    {
        if (CVXField* p = FindField(eByRate))
            static_cast<CVXRadioField*>(p)->ApplyRules();
        ApplyCycleRule();
        for (int iCheck : {int(eCollectP1), int(eCollectP2)})
            if (CVXField* p = FindField(iCheck))
                static_cast<CVXCheckField*>(p)->ApplyRules();
    }
}

int CAnalCondEditor::OnFileChosen(zEvent*)
{
    if (!LoadPartFromCombo(*m_pPart, *m_pFileCombo))
        return 1;
    // A loaded file can bring another cycle count and type, so both rules run again once the
    // fields show the new record.
    RefreshAfterLoad(*this);
    ApplyCycleRule();
    ApplyVisibility();
    return 1;
}

int CAnalCondEditor::OnCyclesChanged(zEvent*)
{
    ApplyCycleRule();
    return 0;
}

int CAnalCondEditor::OnTypeChosen(zEvent*)
{
    CAnalCond4170Data& d = m_pPart->GetData();
    // A type without a list entry is set to standard before the visibility is worked out, so the
    // form shows the traces and no foam values.
    if (d.m_uAnalysisType > eAnalFoam5)
    {
        d.m_uAnalysisType = eAnalStandard;
        m_pTypeList->Refresh();
    }
    ApplyVisibility();
    return 1;
}

// ---------------------------------------------------------------------------------------

CNoviceAnlCondSubEditor::CNoviceAnlCondSubEditor(CVXBaseView* pHost, CAnalysisCond4170* pPart)
    : CSubEditor(pHost), m_pPart(pPart), m_sCurrentFile(pPart->GetTitle())
{
    pHost->AddSubEditor(this);
    m_pCombo = NewConditionsCombo(eFileCombo, &m_sCurrentFile, pPart->GetCreatorName());
    AddField(m_pCombo);
    m_pCombo->AddHandler(this, &CNoviceAnlCondSubEditor::OnFileChosen, eEventSelChange, eFileCombo);
}

CNoviceAnlCondSubEditor::~CNoviceAnlCondSubEditor() = default;

void CNoviceAnlCondSubEditor::Refresh()
{
    m_pCombo->SetCurrentFile(m_pPart->GetTitle());
}

int CNoviceAnlCondSubEditor::OnFileChosen(zEvent*)
{
    if (!LoadPartFromCombo(*m_pPart, *m_pCombo))
        return 1;
    // The refresh goes to the host view, not just to this combo.
    RefreshAfterLoad(*m_pOwner);
    return 1;
}
} // namespace NKyn

// ---------------------------------------------------------------------------------------

int NKyn::CAnalysisCond4170::CreateEditors(CContainer* pFrame)
{
    // Checked first, so that no editor is built without its form; the 0 tells the caller there is
    // none.
    if (!HasFormTemplate(pFrame, CAnalCondEditor::eTemplateId))
        return 0;
    new CAnalCondEditor(pFrame, this);
    return 1;
}

NKyn::CNoviceAnlCondSubEditor* NKyn::CAnalysisCond4170::CreateNoviceSubEditor(CVXBaseView* pHost)
{
    // The sub-editor's constructor calls the host at once, so a null host has to be caught here.
    return pHost ? new CNoviceAnlCondSubEditor(pHost, this) : nullptr;
}
