// The script report's editing page beside a sample's report options, on the program's
// templates: the script list's buttons, the slots' combo boxes and the script editor.
#include "collecteddata4170.h"
#include "listboxfield.h"
#include "reportlist4170.h"
#include "reportoptions4170.h"
#include "reportoptseditor.h"
#include "sampleeditortest.h"
#include "scripttrust.h"
#include "udreditor.h"
#include "udrinteractive.h"
#include "udrtype.h"
#include "userstore.h"
#include "windc.h"
#include "winmenu.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
std::vector<CStr> g_vChosen;
bool g_fChosenSeveral = false;

std::optional<std::vector<CStr>> ChooseForTest(CStr const&, bool fSeveral)
{
    g_fChosenSeveral = fSeveral;
    return g_vChosen;
}

class UDREditorTest : public CSampleEditorTest
{
protected:
    UDREditorTest()
    {
        InstallReportOptions4170();
        InstallUserReports4170();
        NUserStore::SetFolder(std::filesystem::path(m_dir.Folder() + L"store").string());
        NUDREdit::SetPathChooser(&ChooseForTest);
    }
    ~UDREditorTest() override
    {
        NUDREdit::SetPathChooser(nullptr);
        NUserStore::SetFolder(std::string());
        NKyn::SetUserReportFactory4170(nullptr);
    }
    // The sample in its frame, and its script report.
    NKyn::CReportOptions4170* OpenSample()
    {
        MakeSample(L"u.SMP");
        m_pFrame = OpenFrame(L"u.SMP", 0);
        auto* pOptions =
            m_pFrame
                ? dynamic_cast<NKyn::CReportOptions4170*>(SampleOf(m_pFrame).GetReportOptions())
                : nullptr;
        if (!pOptions)
            return nullptr;
        NKyn::CReportListStandard& list = pOptions->GetReportList();
        for (int i = 0; i < list.GetCount() && !m_pReport; ++i)
            m_pReport = dynamic_cast<NKyn::CUDRType*>(list.GetItem(i));
        return m_pReport ? pOptions : nullptr;
    }
    // The editing page of the sample's script report, opened from its report options' page.
    CUDREditor* OpenPage()
    {
        NKyn::CReportOptions4170* pOptions = OpenSample();
        if (!pOptions || pOptions->CreateEditors(m_pFrame) == 0)
            return nullptr;
        auto* pOwner = EditorOf<NKyn::CReportOptsEditor>(m_pFrame);
        if (!pOwner)
            return nullptr;
        m_pReport->OpenEditor(pOwner);
        m_pReport->OpenEditor(pOwner);
        int const iPage = m_pFrame->FindSubFrame(CUDREditor::eTemplateId);
        return iPage >= 0 ? EditorOf<CUDREditor>(m_pFrame->GetSubFrame(iPage)) : nullptr;
    }
    CStr File(std::wstring const& sName, std::string const& bytes)
    {
        std::ofstream os(std::filesystem::path(m_dir.Folder() + sName), std::ios::binary);
        os << bytes;
        return CStr(m_dir.Folder() + sName);
    }
    CUDRScripts& Scripts() { return *m_pReport->GetState().GetScripts(); }
    SUDRConfig& Slot(int i)
    {
        return *m_pReport->GetState().GetConfigs()[static_cast<std::size_t>(i)];
    }
    bool Enabled(CUDREditor* p, int iId) { return p->GetWnd()->GetDlgItem(iId)->IsEnabled(); }
    void Select(CUDREditor* p, int iIndex)
    {
        auto* pList = dynamic_cast<CVXListBoxField*>(p->FindField(CUDRScriptsSubEditor::eList));
        ASSERT_NE(pList, nullptr);
        pList->SelectIndex(iIndex, true);
    }

    CContainer* m_pFrame = nullptr;
    NKyn::CUDRType* m_pReport = nullptr;
};

using S = CUDRScriptsSubEditor;

TEST_F(UDREditorTest, AddingTakesTheFreePlacesAndTrustsTheTexts)
{
    CUDREditor* pPage = OpenPage();
    ASSERT_NE(pPage, nullptr);
    // Opened twice, shown once.
    int nPages = 0;
    for (int i = 0; i < 20; ++i)
        if (CContainer* p = m_pFrame->GetSubFrame(i); p && EditorOf<CUDREditor>(p))
            ++nPages;
    EXPECT_EQ(nPages, 1);
    EXPECT_FALSE(Enabled(pPage, S::eEdit));
    for (int i = 0; i < 8; ++i)
        Scripts().Add(CStr(L"s.py"), CStr(L"x"));
    g_vChosen = {File(L"a.py", "a = 1\n"), File(L"b.py", "b = 2\n"), File(L"c.py", "c = 3\n")};
    pPage->SetModified(false);
    m_input.Click(S::eAdd);
    Play();
    EXPECT_TRUE(g_fChosenSeveral);
    ASSERT_EQ(Scripts().GetCount(), 10);
    EXPECT_TRUE(Scripts().GetName(9) == CStr(L"a.py"));
    EXPECT_TRUE(Scripts().GetText(10) == CStr(L"b = 2\r\n"));
    EXPECT_TRUE(NScriptTrust::IsOnList(CStr(L"a = 1\r\n")));
    EXPECT_TRUE(pPage->IsModified());
    EXPECT_FALSE(Enabled(pPage, S::eAdd));
    EXPECT_TRUE(Enabled(pPage, S::eEdit));
    // A slot's combo offers the scripts after its first item.
    auto* pCombo = dynamic_cast<CUDRScriptsCombo*>(pPage->FindField(CUDREditor::eCombo + 1));
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->GetCount(), 11);
    EXPECT_TRUE(pCombo->GetItemText(0) == CStr(NUDREdit::eNoScriptText));
    EXPECT_FALSE(Enabled(pPage, CUDREditor::eTitle + 1));
    m_input
        .Call(
            [&]
            { m_model.SetFocus(pPage->GetWnd()->GetDlgItem(CUDREditor::eCombo + 1)->GetHandle()); })
        .Key(eVkEnd);
    Play();
    EXPECT_EQ(Slot(1).m_nScriptId, 10u);
    EXPECT_EQ(Slot(1).m_bEnabled, 1u);
    EXPECT_TRUE(Enabled(pPage, CUDREditor::eTitle + 1));
    EXPECT_FALSE(Enabled(pPage, CUDREditor::eTitle + 2));
}

TEST_F(UDREditorTest, ReplacingKeepsTheNameAndMovesTheSlotsOnlyOnceATextCame)
{
    CUDREditor* pPage = OpenPage();
    ASSERT_NE(pPage, nullptr);
    Scripts().Add(CStr(L"keep.py"), CStr(L"k"));
    std::uint32_t const nOld = Scripts().Add(CStr(L"old.py"), CStr(L"o"));
    for (int i : {1, 3})
    {
        Slot(i).m_bEnabled = 1;
        Slot(i).m_nScriptId = nOld;
    }
    pPage->ScriptsChanged(0);
    pPage->GetScriptsEditor()->Refresh();
    Select(pPage, 1);
    // A file that cannot be opened reads nothing: the script and its slots stay.
    g_vChosen = {CStr(m_dir.Folder() + L"missing.py")};
    m_input.Click(S::eReplace);
    Play();
    EXPECT_FALSE(g_fChosenSeveral);
    ASSERT_TRUE(Scripts().Holds(nOld));
    EXPECT_EQ(Slot(3).m_nScriptId, nOld);

    g_vChosen = {File(L"new.py", "n = 1\n")};
    Select(pPage, 1);
    m_input.Click(S::eReplace);
    Play();
    EXPECT_FALSE(Scripts().Holds(nOld));
    std::uint32_t const nNew = Slot(1).m_nScriptId;
    EXPECT_GT(nNew, nOld);
    EXPECT_EQ(Slot(3).m_nScriptId, nNew);
    EXPECT_TRUE(Scripts().GetName(nNew) == CStr(L"old.py"));
    EXPECT_TRUE(Scripts().GetText(nNew) == CStr(L"n = 1\r\n"));
    EXPECT_TRUE(NScriptTrust::IsOnList(CStr(L"n = 1\r\n")));
}

TEST_F(UDREditorTest, RemovingOrLosingAScriptLeavesItsSlotsWithout)
{
    CUDREditor* pPage = OpenPage();
    ASSERT_NE(pPage, nullptr);
    std::uint32_t const nId = Scripts().Add(CStr(L"gone.py"), CStr(L"g"));
    for (int i : {2, 4})
    {
        Slot(i).m_bEnabled = 1;
        Slot(i).m_nScriptId = nId;
    }
    pPage->ScriptsChanged(0);
    pPage->GetScriptsEditor()->Refresh();
    EXPECT_TRUE(Enabled(pPage, CUDREditor::eOption + 4));
    Select(pPage, 0);
    m_input.Click(S::eRemove);
    Play();
    EXPECT_EQ(Scripts().GetCount(), 0);
    for (int i : {2, 4})
    {
        EXPECT_EQ(Slot(i).m_bEnabled, 0u) << i;
        EXPECT_EQ(Slot(i).m_nScriptId, 0u) << i;
        EXPECT_FALSE(Enabled(pPage, CUDREditor::eOption + i)) << i;
    }
    EXPECT_FALSE(Enabled(pPage, S::eRemove));

    // A slot enabled with a script that went elsewhere shows "no script" and is reset.
    Slot(0).m_bEnabled = 1;
    Slot(0).m_nScriptId = 99;
    pPage->ScriptsChanged(0);
    auto* pCombo = dynamic_cast<CUDRScriptsCombo*>(pPage->FindField(CUDREditor::eCombo));
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->GetCurSel(), 0);
    EXPECT_EQ(Slot(0).m_bEnabled, 0u);
    EXPECT_EQ(Slot(0).m_nScriptId, 0u);
}

TEST_F(UDREditorTest, EditingATrailingBlankIsAChangeAndABlankNameCannotBeConfirmed)
{
    CUDREditor* pPage = OpenPage();
    ASSERT_NE(pPage, nullptr);
    std::uint32_t const nId = Scripts().Add(CStr(L"e.py"), CStr(L"t"));
    pPage->GetScriptsEditor()->Refresh();
    Select(pPage, 0);
    bool fOkWithBlanks = true;
    auto okEnabled = [this]
    {
        CWnd* pFocus = m_model.FromHandle(m_model.GetFocus());
        CWnd* pDialog = pFocus ? pFocus->GetParent() : nullptr;
        CWnd* pOk = pDialog ? pDialog->GetDlgItem(1) : nullptr;
        return pOk && pOk->IsEnabled();
    };
    // Blanks only: OK stays disabled; the dialog is cancelled.
    m_input.Click(S::eEdit).Key(eVkEnd);
    for (int i = 0; i < 4; ++i)
        m_input.Key(eVkBack);
    std::wstring sFace;
    m_input.Type(L"   ")
        .Call(
            [&]
            {
                fOkWithBlanks = okEnabled();
                CWnd* pFocus = m_model.FromHandle(m_model.GetFocus());
                CWnd* pText =
                    pFocus ? pFocus->GetParent()->GetDlgItem(CUDRScriptEditor::eText) : nullptr;
                SFontDesc const* pFont = pText ? m_model.GetFontDesc(pText->GetFont()) : nullptr;
                sFace = pFont ? pFont->m_sFace : std::wstring();
            })
        .Key(eVkEscape);
    Play();
    EXPECT_FALSE(fOkWithBlanks);
    // Without "Courier New" among the faces, the fixed-pitch one.
    EXPECT_EQ(sFace, L"Monospace");
    EXPECT_TRUE(Scripts().GetName(nId) == CStr(L"e.py"));

    pPage->SetModified(false);
    m_input.Click(S::eEdit).Key(eVkEnd).Type(L" ").Tab().Key(eVkEnd).Type(L"x").Click(1);
    Play();
    EXPECT_TRUE(Scripts().GetName(nId) == CStr(L"e.py "));
    EXPECT_TRUE(Scripts().GetText(nId) == CStr(L"tx"));
    EXPECT_TRUE(NScriptTrust::IsOnList(CStr(L"tx")));
    EXPECT_TRUE(pPage->IsModified());
}

TEST_F(UDREditorTest, FilesThatCannotBeTakenAreToldAndAsciiFaultsStillAdd)
{
    CUDREditor* pPage = OpenPage();
    ASSERT_NE(pPage, nullptr);
    struct SCase
    {
        std::string sBytes;
        std::uintmax_t uSize; // a file made that long (sparse), or 0
        unsigned int uText;
        int nAdded;
    };
    using std::string_literals::operator""s;
    for (SCase const& c : {SCase{"\xEF\xBB\xBF"s, 0, NUDREdit::eEmptyUtf8Text, 0},
                           SCase{"\xEF\xBB\xBF\xC3\xA9"s, 0, NUDREdit::eNotAsciiText, 1},
                           SCase{"\xFE\xFF\0a"s, 0, NUDREdit::eBigEndianText, 0},
                           SCase{"a"s, 0x40000001u, NUDREdit::eTooLargeText, 0}})
    {
        SCOPED_TRACE(c.uText);
        m_shown.clear();
        int const nBefore = Scripts().GetCount();
        g_vChosen = {File(L"f.py", c.sBytes)};
        if (c.uSize != 0)
            std::filesystem::resize_file(std::filesystem::path(g_vChosen[0].Text()), c.uSize);
        m_input.Click(S::eAdd);
        Play();
        EXPECT_EQ(ShownTexts(), std::vector<std::wstring>{Text(c.uText)});
        EXPECT_EQ(Scripts().GetCount(), nBefore + c.nAdded);
    }
}

// Each slot with a script is a report page of the sample: its view shows the slot's first
// two graphs, or says there is none, and its first summary section titled by its name.
TEST_F(UDREditorTest, TheInteractiveViewShowsItsSlotsGraphsAndSummaryAndRerunsOnlyIt)
{
    ASSERT_NE(OpenSample(), nullptr);
    wchar_t const* const apszScripts[] = {L"graph('G1', 'x', 'y').add('a', [1, 2], [3, 4])\n"
                                          L"graph('G2', 'x', 'y').add('b', [1], [2])\n"
                                          L"summary('S').add('Part', ['n 1'], [1.0])\n",
                                          L"graph('Only', 'x', 'y').add('a', [1], [1])\n",
                                          L"x = 1\n"};
    for (int i = 0; i < 3; ++i)
    {
        CStr const sText(apszScripts[i]);
        Slot(i).m_bEnabled = 1;
        Slot(i).m_nScriptId = Scripts().Add(CStr(L"v.py"), sText);
        Slot(i).m_sTitle = CStr(std::wstring(1, static_cast<wchar_t>(L'A' + i)));
        NScriptTrust::AddToList(sText);
    }
    NKyn::CSample4170& sample = SampleOf(m_pFrame);
    // The report page titled as the slot.
    auto pageOf = [&](int iSlot)
    {
        for (int k = 0; k < sample.GetReportCount(); ++k)
            if (sample.GetReportName(k) == Slot(iSlot).m_sTitle)
                return 1 + k;
        return -1;
    };
    struct SView
    {
        int nGraphs;
        bool fSummary;
    };
    SView const aViews[] = {{2, true}, {1, false}, {0, false}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_GE(pageOf(i), 1);
        m_pFrame->SetPage(pageOf(i));
        auto* pView = EditorOf<NKyn::CUDRInteractiveEditor>(m_pFrame);
        ASSERT_NE(pView, nullptr);
        EXPECT_TRUE(Slot(i).m_bInteractive);
        // Its panes fill the page as it shows, though the page had its size before (the
        // view of another slot, or while the script ran).
        EXPECT_FALSE(pView->GetWnd()->GetClientRect().IsEmpty());
        EXPECT_GT(pView->GetSplitY(), 0);
        EXPECT_EQ(pView->GetGraphWin(3)->GetSafeWnd()->GetRect().m_top, pView->GetSplitY());

        for (int nPane = 0; nPane < 2; ++nPane)
        {
            CReportGraphData* pGraph = pView->GetGraphData(nPane);
            ASSERT_NE(pGraph, nullptr);
            bool const fShown = nPane < aViews[i].nGraphs;
            EXPECT_EQ(pGraph->GetCurves().empty(), !fShown) << nPane;
            CStr const& sTitle = pGraph->GetTitleItem()->GetText();
            EXPECT_EQ(sTitle == CStr(NKyn::CUDRInteractiveEditor::eNoGraphText), !fShown) << nPane;
        }
        CParameterTable* pTable = pView->GetTextPaneTable();
        ASSERT_TRUE(pTable && pTable->m_pLabelColumn);
        std::vector<CStr> const& labels = pTable->m_pLabelColumn->GetStrings();
        ASSERT_FALSE(labels.empty());
        EXPECT_TRUE(labels[0] == (aViews[i].fSummary
                                      ? CStr(L"n 1")
                                      : CStr(NKyn::CUDRInteractiveEditor::eNoSummaryText)));
        EXPECT_EQ(pTable->GetTable()->GetTitle().Find(L"Part") >= 0, aViews[i].fSummary);
        // Its refresh reruns this slot alone.
        m_pReport->GetState().GetResults(3)->AddOutput(std::make_shared<SUDROutput>());
        int const nOwn = m_pReport->GetState().GetResults(i)->GetCount();
        pView->RefreshPanes();
        EXPECT_EQ(m_pReport->GetState().GetResults(3)->GetCount(), 1);
        EXPECT_EQ(m_pReport->GetState().GetResults(i)->GetCount(), nOwn);
        m_pReport->GetState().GetResults(3)->Clear();
    }
    // The graphs' menu item toggles whether the report goes out with the others, ticked by it.
    auto* pView = EditorOf<NKyn::CUDRInteractiveEditor>(m_pFrame);
    CReportGraphRangeWin* pWin = pView->GetGraphWin(0);
    ASSERT_NE(pWin, nullptr);
    std::vector<bool> ticks;
    m_model.SetMenuResponder(
        [&](CMenu const& popup, SPoint) -> unsigned int
        {
            CMenu::SItem const* p = popup.FindItem(NKyn::eCmdReportSetting);
            ticks.push_back(p && (p->m_uFlags & CMenu::eChecked) != 0);
            return p ? p->m_uId : 0u;
        });
    pView->SetModified(false);
    std::uint16_t const wInclude = m_pReport->m_wInclude;
    pWin->ShowContextMenu({10, 10});
    EXPECT_EQ(m_pReport->m_wInclude != 0, wInclude == 0);
    pWin->ShowContextMenu({10, 10});
    m_model.SetMenuResponder(nullptr);
    EXPECT_EQ(m_pReport->m_wInclude, wInclude);
    EXPECT_EQ(ticks, (std::vector<bool>{wInclude != 0, wInclude == 0}));
    EXPECT_TRUE(pView->IsModified());

    // The lower right pane shows the sample's cycles; a Ctrl-click on one excludes it in the
    // collected data, and the slot runs again.
    NKyn::CCollectedData4170& data = sample.GetCollected();
    NKyn::SCellVolumes set;
    set.m_CellVolume = DKynCellVolume(10.0);
    set.m_ExpansionVolume = DKynExpansionVolume(8.0);
    data.SetCalibrationSet(0, set);
    data.SelectCalibrationSet(0, 1);
    for (std::uint16_t i = 0; i < 4; ++i)
        data.PutAnalysisCycle(18.0f + 0.1f * i, 6.5f, 20.0f, 60u * (i + 1u), 0, i);
    pView->RefreshPanes();
    CReportGraphData* pCycles = pView->GetGraphData(NKyn::CUDRInteractiveEditor::eSelectionPane);
    CReportGraphRangeWin* pCycleWin =
        pView->GetGraphWin(NKyn::CUDRInteractiveEditor::eSelectionPane);
    ASSERT_TRUE(pCycles && pCycleWin && pCycleWin->GetSafeWnd());
    ASSERT_FALSE(pCycles->GetCurves().empty());
    EXPECT_EQ(pCycles->GetCurves().front()->GetSlot(0).m_pColumn->GetNumbers().size(), 4u);
    pView->SetModified(false);
    m_pReport->GetState().GetResults(2)->AddOutput(std::make_shared<SUDROutput>());
    pView->LayoutPanes(1000, 800);
    EXPECT_EQ(pCycleWin->GetSafeWnd()->GetRect().m_top, 400);
    CRecordingDC dc;
    pCycleWin->Paint(dc);
    bool fToggled = false;
    for (int y = 0; y < 400 && !fToggled; y += 4)
        for (int x = 0; x < 450 && !fToggled; x += 4)
            fToggled = pCycleWin->TogglePointAt({x, y});
    ASSERT_TRUE(fToggled);
    int nExcluded = 0;
    for (std::uint32_t i = 0; i < 4; ++i)
        nExcluded += data.GetAnalysisSet().m_Exclusion[i] != 0 ? 1 : 0;
    EXPECT_EQ(nExcluded, 1);
    EXPECT_TRUE(pView->IsModified());
    EXPECT_EQ(m_pReport->GetState().GetResults(2)->GetCount(), 0);
    m_pFrame->SetPage(0);
    EXPECT_EQ(EditorOf<NKyn::CUDRInteractiveEditor>(m_pFrame), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Slot(i).m_bInteractive) << i;
}
} // namespace
