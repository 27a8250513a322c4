/*
 * Holds the run conditions of a calibration analysis and lets the operator edit them in a modal
 * form. The conditions can be stored as a fixed sequence of doubles and 16-bit words, written into
 * a start request at fixed byte offsets, or partly filled from an analysis conditions file. The
 * editor works on the caller's own object rather than a copy: its constructor pushes an undo
 * state, cancelling restores it, and the destructor pops it. The import button replaces values in
 * that same object, so an import belongs to the edit that cancelling reverts.
 */
#include "calibanalysiscond4170.h"

#include "analcond4170.h"
#include "checkfield.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "formview.h"
#include "msgbox.h"
#include "numericeditfield.h"
#include "numstored.h"
#include "radiofield.h"
#include "shelllibrary.h"
#include "storedform.h"

#include <istream>
#include <ostream>

namespace
{
using T = CComOperTypes::SStartAnalysis;

// The argument's type picks the encoding: a float is stored as a float, everything else is cast to
// a signed 32-bit integer. A double would therefore lose its fraction, which is why callers cast
// to float first; 1.0f and 1 produce different words.
template <class TValue> void PutWord(T& start, std::size_t uiOffset, TValue value)
{
    if constexpr (std::is_same_v<TValue, float>)
        start.Set(TWireField<float>{uiOffset}, value);
    else
        start.Set(TWireField<std::int32_t>{uiOffset}, static_cast<std::int32_t>(value));
}

// On a failed read the quantity keeps its previous value; SetValue is reached only with a value
// that was read.
template <class TQuantity> bool ReadDouble(std::istream& is, TQuantity& quantity)
{
    double d = 0.0;
    if (!NNumStored::ReadLE(is, d))
        return false;
    quantity.SetValue(d);
    return true;
}

template <class TQuantity> bool ReadWord(std::istream& is, TQuantity& quantity)
{
    std::uint16_t uw = 0;
    if (!NStored::ReadU16(is, uw))
        return false;
    quantity.SetValue(uw);
    return true;
}

// Returns an empty spec when the dialog is dismissed. The dialog starts in the library if
// libraries are in use, otherwise in the file subsystem's directory with an *.ANC pattern, and
// with an empty start path if neither exists.
CFileSpec ChooseAnalysisConditionsFile()
{
    SFileSelectParams params = GetFileSelectParams(CCalibAnlCondEditor::eImportFileType);
    params.SetMultiSelect(false);
    params.SetMustExist(true);
    CFileSpec start;
    if (UseShellLibraries(1))
        start = CFileSpec(GetLibrarySelectorInfo(1).GetLibraryPath());
    else if (g_pFileSubsystem)
    {
        start.SetFolder(g_pFileSubsystem->GetSelectorInfo(7).GetDirectoryText());
        start.SetFileName(CStr(L"*.ANC"));
    }
    std::unique_ptr<CFileSelector> pSelector = MakeFileSelector(params, start.GetPath());
    for (int iGroup : {1, 2, 4, 5})
        pSelector->AddExcludedKind(iGroup);
    pSelector->AddTypeFilter(CCalibAnlCondEditor::eImportFileType);
    if (!pSelector->Run())
        return CFileSpec();
    return CFileSpec(pSelector->GetSelectedPath());
}

// Shared by every editor and never null, because SetImportChooser turns a null argument back into
// the default chooser.
CCalibAnlCondEditor::TImportChooser g_pfnImportChooser = &ChooseAnalysisConditionsFile;
} // namespace

CCalibAnalysisCond4170::CCalibAnalysisCond4170() = default;

void CCalibAnalysisCond4170::Clear()
{
    m_nEquilMode = 0;
}

std::int16_t CCalibAnalysisCond4170::ReadBody(std::istream& is)
{
    std::uint16_t uwMode = 0;
    // The order must match WriteBody field for field, since nothing in the body identifies a
    // field. Reading stops at the first failure, leaving the earlier quantities already
    // overwritten and the later ones as they were. The run precision and its switch are not part
    // of the body.
    bool const fGood = ReadDouble(is, m_PurgeFillPressure) && ReadDouble(is, m_CycleFillPressure) &&
                       ReadWord(is, m_Purges) && ReadWord(is, m_Cycles) &&
                       ReadDouble(is, m_EquilRate) && ReadDouble(is, m_EquilTime) &&
                       ReadDouble(is, m_Temperature) && NStored::ReadU16(is, uwMode);
    // If an earlier read failed, uwMode is still 0, so the mode becomes 0 as well.
    m_nEquilMode = static_cast<short>(uwMode);
    return fGood && is.good() ? 1 : 0;
}

std::int16_t CCalibAnalysisCond4170::WriteBody(std::ostream& os)
{
    NNumStored::WriteLE(os, m_PurgeFillPressure.GetValue());
    NNumStored::WriteLE(os, m_CycleFillPressure.GetValue());
    NStored::WriteU16(os, m_Purges.GetValue());
    NStored::WriteU16(os, m_Cycles.GetValue());
    NNumStored::WriteLE(os, m_EquilRate.GetValue());
    NNumStored::WriteLE(os, m_EquilTime.GetValue());
    NNumStored::WriteLE(os, m_Temperature.GetValue());
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_nEquilMode));
    return os.good() ? 1 : 0;
}

// Fills the 24 consecutive 4-byte words from offset 92 up to, but not including, 188. Bytes
// outside that range are left to the caller.
void CCalibAnalysisCond4170::FillStartConditions(T& start) const
{
    PutWord(start, 92, m_Purges.GetValue());
    PutWord(start, 96, static_cast<float>(m_PurgeFillPressure.GetValue()));
    PutWord(start, 100, m_Cycles.GetValue());
    PutWord(start, 104, static_cast<float>(m_CycleFillPressure.GetValue()));
    PutWord(start, 108, m_nEquilMode != 0 ? 1 : 0);
    PutWord(start, 112, static_cast<float>(m_EquilRate.GetValue()));
    PutWord(start, 116, static_cast<float>(m_EquilTime.GetValue()));
    PutWord(start, 120, m_nUseRunPrecision != 0 ? 1 : 0);
    PutWord(start, 124, static_cast<float>(m_RunPrecision.GetValue()));
    // Neither pressure's equilibration readings are recorded; standard method.
    int const aiFixed[] = {0, 5, 0, 500, 0, 5, 0, 500, 0};
    // Nine words, the last at 128 + 4 * 8 = 160, so the float at 164 follows without a gap.
    for (std::size_t ui = 0; ui < std::size(aiFixed); ++ui)
        PutWord(start, 128 + 4 * ui, aiFixed[ui]);
    PutWord(start, 164, 1.0f);
    for (std::size_t uiOffset = 168; uiOffset < 188; uiOffset += 4)
        PutWord(start, uiOffset, 0);
}

// Replaces the fill pressures, counts, rate, time and mode; the temperature and the run precision
// settings keep their present values.
void CCalibAnalysisCond4170::ImportFromAnalysisConditions(NKyn::CAnalysisCond4170 const& part)
{
    NKyn::CAnalCond4170Data const& data = part.GetData();
    m_PurgeFillPressure.SetValue(data.m_PurgeFillPressure.GetValue());
    m_CycleFillPressure.SetValue(data.m_CycleFillPressure.GetValue());
    m_Purges.SetValue(data.m_NumPurges.GetValue());
    m_Cycles.SetValue(data.m_NumCycles.GetValue());
    m_EquilRate.SetValue(data.m_EquilRate.GetValue());
    m_EquilTime.SetValue(data.m_EquilTime.GetValue());
    m_nEquilMode = static_cast<short>(data.m_uEquilMode);
}

void CCalibAnlCondEditor::SetImportChooser(TImportChooser pfn)
{
    g_pfnImportChooser = pfn ? pfn : &ChooseAnalysisConditionsFile;
}

CCalibAnlCondEditor::CCalibAnlCondEditor(CCalibAnalysisCond4170& conditions, int iTemplate,
                                         CWnd* pParent, bool fReadOnly)
    : CMessageFormDlg(pParent, iTemplate, fReadOnly), m_pConditions(&conditions)
{
    // Must precede any change to the conditions, including the clearing of the run precision
    // switch below, so that the saved state is the one the caller passed in.
    conditions.PushUndo();
    AddField(new CVXNumericEditField<unsigned short>(ePurgesId, conditions.m_Purges, 105, 0));
    AddField(
        new CVXNumericEditField<double>(ePurgeFillId, conditions.m_PurgeFillPressure, 107, 109));
    auto* pCycles = new CVXNumericEditField<unsigned short>(eCyclesId, conditions.m_Cycles, 110, 0);
    AddField(pCycles);
    pCycles->AddHandler(this, &CCalibAnlCondEditor::OnCyclesCommit, eEventCommit,
                        static_cast<std::uint32_t>(eCyclesId));
    AddField(
        new CVXNumericEditField<double>(eCycleFillId, conditions.m_CycleFillPressure, 112, 114));
    auto* pMode = new CVXRadioField(eByRateId, eByTimeId, &conditions.m_nEquilMode);
    AddField(pMode);
    auto* pRate = new CVXNumericEditField<double>(eRateId, conditions.m_EquilRate, 118, 0);
    AddField(pRate);
    // The mode decides which equilibration field is usable: choosing by time disables the rate,
    // choosing by rate disables the time.
    pMode->DisableWhenSelected(pRate, eByTimeId);
    auto* pTime = new CVXNumericEditField<double>(eTimeId, conditions.m_EquilTime, 119, 0);
    AddField(pTime);
    pMode->DisableWhenSelected(pTime, eByRateId);
    auto* pImport = new CVXButtonField(eImportId);
    AddField(pImport);
    pImport->AddHandler(this, &CCalibAnlCondEditor::OnImport, eEventClick,
                        static_cast<std::uint32_t>(eImportId));
    // Done before the check field is bound to the switch, so the box does not start checked with
    // too few cycles. OnCyclesCommit applies the same limit during editing.
    if (conditions.m_Cycles.GetValue() < eMinCyclesForPrecision)
        conditions.m_nUseRunPrecision = 0;
    m_pUseRunPrecision = new CVXCheckField(eUseRunPrecisionId, &conditions.m_nUseRunPrecision);
    AddField(m_pUseRunPrecision);
    m_pRunPrecision =
        new CVXNumericEditField<double>(eRunPrecisionId, conditions.m_RunPrecision, 122, 124);
    AddField(m_pRunPrecision);
    m_pUseRunPrecision->EnableWhenChecked(m_pRunPrecision, false);
}

// Balances the constructor's push however the form was closed. The conditions must therefore
// outlive the editor.
CCalibAnlCondEditor::~CCalibAnlCondEditor()
{
    m_pConditions->PopUndo();
}

bool CCalibAnlCondEditor::OnCancelQuery()
{
    if (m_pConditions->HasUndo())
        m_pConditions->RestoreUndo();
    return true;
}

int CCalibAnlCondEditor::OnCyclesCommit(zEvent*)
{
    // Raising the count again does not check the box; the operator has to do that.
    if (m_pConditions->m_Cycles.GetValue() < eMinCyclesForPrecision && m_pUseRunPrecision)
        m_pUseRunPrecision->SetCheck(false);
    return 0;
}

int CCalibAnlCondEditor::OnImport(zEvent*)
{
    // Dismissing the chooser leaves both the conditions and the displayed fields untouched.
    CFileSpec const chosen = g_pfnImportChooser();
    if (chosen.IsEmpty())
        return 1;
    CFileManager* pHub = GetDocumentFileManager();
    if (pHub && chosen.FileExists())
    {
        NKyn::CAnalysisCond4170 part(pHub, chosen, CCoordSubset::eModeReadOnly);
        // A file that does not hold readable conditions changes nothing.
        if (part.IsLoaded() && part.GetStoredVersion() != 0)
            m_pConditions->ImportFromAnalysisConditions(part);
    }
    // The import writes to the conditions behind the fields, so they must be reloaded to show the
    // new values.
    RefreshFields();
    return 1;
}

void EditCalibAnalysisConditions(CCalibAnalysisCond4170& conditions, CWnd* pParent, bool fEditable)
{
    // Measured first: without its template there is no editor, only the form's message.
    CWinModel* pModel = pParent ? &pParent->GetModel() : CWinModel::Current();
    SDialogTemplate tmpl;
    if (!pModel || !LoadDialogTemplate(*pModel, CCalibAnlCondEditor::eTemplate, tmpl))
    {
        CMsgBox().PostUnique(CVXFormView::eTemplateErrorText);
        return;
    }
    // The constructor takes a read-only flag, hence the negation. Nothing is returned, so the
    // caller cannot tell an accepted edit from a cancelled one except by comparing the conditions.
    CCalibAnlCondEditor editor(conditions, CCalibAnlCondEditor::eTemplate, pParent, !fEditable);
    editor.RunModal();
}
