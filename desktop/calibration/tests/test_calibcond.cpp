// The run conditions' editor on the window model with the program's own template: the
// run-precision switch that needs five cycles, the equilibration choice that disables the
// other field, an import undone by Cancel, a read-only editor that takes no OK, and no
// editor without its template.
#include "analcond4170.h"
#include "calibanalysiscond4170.h"
#include "calrig.h"

#include "appmainwnd.h"
#include "numstored.h"
#include "storedform.h"
#include "winmodel.h"

#include <sstream>

using namespace NCalTest;

namespace
{
// At namespace scope because the import chooser is passed as a plain function pointer, which
// cannot capture the path a test picked.
CFileSpec g_Import;
CFileSpec ChooseImport()
{
    return g_Import;
}

// Gives the bytes the record would store, so one string comparison covers each field that Write
// puts out, without a list of getters here.
std::string Image(CDataContainer& record)
{
    std::ostringstream os;
    record.Write(os);
    return os.str();
}

// New conditions but for the cycles and the mode.
void SetCyclesAndMode(CCalibAnalysisCond4170& conditions, std::uint16_t uwCycles,
                      std::uint16_t uwMode)
{
    // The fields are written in the order and widths in which Read takes them back. A changed
    // width, say a byte for a word, would shift everything after it.
    std::ostringstream os;
    NStored::WriteU8(os, 1);
    NNumStored::WriteLE(os, 19.5);
    NNumStored::WriteLE(os, 19.5);
    NStored::WriteU16(os, 10);
    NStored::WriteU16(os, uwCycles);
    NNumStored::WriteLE(os, 0.005);
    NNumStored::WriteLE(os, 10.0);
    NNumStored::WriteLE(os, 20.0);
    NStored::WriteU16(os, uwMode);
    std::istringstream is(os.str());
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(conditions.Read(is), 0);
}

class CondEditor : public CCalRig
{
protected:
    CondEditor()
    {
        m_Model.SetInputSource(&m_Input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 800, 600};
        m_pMain = m_Model.CreateWindow(main);
        SetAppMainWnd(m_pMain);
        CCalibAnlCondEditor::SetImportChooser(&ChooseImport);
    }
    // The chooser and the main window are set globally, while the window belongs to this fixture's
    // model. Both are cleared here, before the members are destroyed, so nothing keeps pointing at
    // a dead window.
    ~CondEditor() override
    {
        CCalibAnlCondEditor::SetImportChooser(nullptr);
        SetAppMainWnd(nullptr);
    }
    // Recognises the editor by its import button, which the main window lacks. Null means that no
    // editor is open; the read-only test relies on this to see whether OK closed it.
    CWnd* Dialog()
    {
        for (TWndHandle h : m_Model.GetTopLevelWindows())
            if (CWnd* p = m_Model.FromHandle(h); p && p->GetDlgItem(CCalibAnlCondEditor::eImportId))
                return p;
        return nullptr;
    }

    CWinModel m_Model;
    CScriptedInput m_Input;
    CWnd* m_pMain = nullptr;
};
} // namespace

TEST_F(CondEditor, RunPrecisionNeedsFiveCyclesAndTheModeDisablesTheOtherField)
{
    struct SCase
    {
        std::uint16_t m_uwCycles;
        std::uint16_t m_uwMode;
        short m_nFlagAfter;
        bool m_fRateEnabled;
    };
    // With 4 cycles the run-precision flag ends as 0 and its control is disabled; with 5 it stays
    // 1. Mode 0 leaves the rate field enabled, mode 1 the time field.
    for (SCase const& c : {SCase{4, 0, 0, true}, SCase{5, 1, 1, false}})
    {
        SCOPED_TRACE(c.m_uwCycles);
        CCalibAnalysisCond4170 conditions;
        SetCyclesAndMode(conditions, c.m_uwCycles, c.m_uwMode);
        conditions.SetUseRunPrecision(1);
        // The rate and time flags start as the opposite of what is expected, so a callback that
        // never ran would fail the checks.
        bool fRate = !c.m_fRateEnabled, fTime = c.m_fRateEnabled, fPrecision = false;
        // The script is queued first because the editor does not return until it is closed; input
        // added after the call would come too late.
        m_Input.Call(
            [&]
            {
                CWnd* pDialog = Dialog();
                ASSERT_TRUE(pDialog);
                fRate = pDialog->GetDlgItem(CCalibAnlCondEditor::eRateId)->IsEnabled();
                fTime = pDialog->GetDlgItem(CCalibAnlCondEditor::eTimeId)->IsEnabled();
                fPrecision = pDialog->GetDlgItem(CCalibAnlCondEditor::eRunPrecisionId)->IsEnabled();
            });
        m_Input.Click(eIdOk);
        EditCalibAnalysisConditions(conditions, m_pMain, true);
        EXPECT_EQ(m_Input.Remaining(), 0u);
        EXPECT_EQ(conditions.GetUseRunPrecision(), c.m_nFlagAfter);
        EXPECT_EQ(fRate, c.m_fRateEnabled);
        EXPECT_EQ(fTime, !c.m_fRateEnabled);
        EXPECT_EQ(fPrecision, c.m_nFlagAfter != 0);
        EXPECT_EQ(conditions.GetUndoCount(), 0u);
    }
}

namespace
{
// The form framework's message of a template that cannot be measured.
unsigned int const s_uiTemplateErrorText = 1771;
CWinModel::SResourceSource g_Resources;
// Hides one template and passes other ids on to the source kept in g_Resources.
SDialogResource const* FindAllButTheEditor(unsigned int uiId)
{
    return uiId == CCalibAnlCondEditor::eTemplate ? nullptr : g_Resources.m_pfnFindDialog(uiId);
}
} // namespace

TEST_F(CondEditor, WithoutItsTemplateOnlyTheFormsMessageShows)
{
    // The original source must be kept before the replacement is installed. Fetched afterwards, it
    // would hold FindAllButTheEditor itself, which would then call itself without end.
    g_Resources = m_Model.GetResourceSource();
    CWinModel::SResourceSource source = g_Resources;
    source.m_pfnFindDialog = &FindAllButTheEditor;
    m_Model.SetResourceSource(source);
    CCalibAnalysisCond4170 conditions;
    std::string const sBefore = Image(conditions);
    EditCalibAnalysisConditions(conditions, m_pMain, true);
    // Put back before the first ASSERT, so a failure cannot skip it.
    m_Model.SetResourceSource(g_Resources);
    ASSERT_EQ(m_Messages.size(), 1u);
    EXPECT_EQ(m_Messages[0].m_sText, CStr(s_uiTemplateErrorText).Text());
    EXPECT_EQ(Image(conditions), sBefore);
}

TEST_F(CondEditor, CancelUndoesAnImportAndAReadOnlyEditorTakesNoOk)
{
    // An analysis-conditions file with other values.
    g_Import = CFileSpec(CStr(m_Dir.Folder() + L"other.ANC"));
    {
        NKyn::CAnalysisCond4170 part(&m_Manager, g_Import, CCoordSubset::eModeEdit);
        part.GetData().m_NumCycles.SetValue(7);
        part.GetData().m_NumPurges.SetValue(3);
        part.GetData().m_uEquilMode = NKyn::eEquilByTime;
        // An empty spec saves to the path the part was opened with, which is the file the import
        // then reads. The inner scope closes the part before that.
        ASSERT_NE(part.Save(CFileSpec()), 0);
    }
    CCalibAnalysisCond4170 conditions;
    std::string const sBefore = Image(conditions);
    std::wstring sCyclesShown;
    // The cycles are read between import and Cancel. Without seeing the 7 there, unchanged
    // conditions at the end could also mean that the import had done nothing.
    m_Input.Click(CCalibAnlCondEditor::eImportId)
        .Call([&]
              { sCyclesShown = Dialog()->GetDlgItem(CCalibAnlCondEditor::eCyclesId)->GetText(); })
        .Click(eIdCancel);
    EditCalibAnalysisConditions(conditions, m_pMain, true);
    EXPECT_EQ(sCyclesShown, L"7");
    EXPECT_EQ(Image(conditions), sBefore);

    // OK keeps the import.
    m_Input.Click(CCalibAnlCondEditor::eImportId).Click(eIdOk);
    EditCalibAnalysisConditions(conditions, m_pMain, true);
    EXPECT_EQ(conditions.GetCycles().GetValue(), 7);
    // The file's eEquilByTime arrives as mode 1, the mode that disables the rate field in the
    // first test.
    EXPECT_EQ(conditions.GetEquilibrationMode(), 1);

    // Read only: OK is never enabled and does not close it.
    std::string const sImported = Image(conditions);
    bool fOkEnabled = true;
    bool fStillOpen = false;
    // The final Cancel is needed because OK leaves the read-only editor open, and the call below
    // would otherwise not come back.
    m_Input.Call([&] { fOkEnabled = Dialog()->GetDlgItem(eIdOk)->IsEnabled(); })
        .Click(eIdOk)
        .Call([&] { fStillOpen = Dialog() != nullptr; })
        .Click(eIdCancel);
    EditCalibAnalysisConditions(conditions, m_pMain, false);
    EXPECT_FALSE(fOkEnabled);
    EXPECT_TRUE(fStillOpen);
    EXPECT_EQ(Image(conditions), sImported);
}
