// A new sample edited as a person edits it, through the Qt driver on Qt's offscreen
// platform with QTest's keys and clicks: the identification typed on the basic editor, a
// mass by difference on the sample information, a cup and analysis conditions chosen from
// their files, saved with the frame's save button; the file opened again by a fresh run of
// this program shows the same values. Screenshots of both editors are kept beside the tests.
#include "sampleeditortest.h"

#include "analcondeditor.h"
#include "basicsampleeditor.h"
#include "buttonfield.h"
#include "cupeditor.h"
#include "filecombos.h"
#include "optionkeys.h"
#include "qttesting.h"
#include "sampleinfoeditors.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

// POSIX leaves the declaration of environ to the program; it is used below to build the
// environment of the second run.
extern char** environ;

namespace
{
using NKyn::CBasicSampleEditor;
using NKyn::CSampleInfo4170Editor;

// Its presence marks the reopening run, and its value is the path of the saved sample.
constexpr char const* s_pszReopenVariable = "VTR_REOPEN_SAMPLE";

// The browse runner is a plain function without context, so BrowseWith leaves its file here for
// ChooseTheTestsFile to hand over in place of a file dialog.
CFileSpec s_BrowseChoice;
bool ChooseTheTestsFile(CComboAddBrowseCtrl&, CStr const&, CFileSpec& chosen)
{
    chosen = s_BrowseChoice;
    return !chosen.IsEmpty();
}

// The option key and the browse runner outlast a test, so the destructor takes both back.
class QtSampleEditors : public CSampleEditorTest
{
protected:
    QtSampleEditors()
    {
        SetOptionKey(eOptionCupProperties);
        // Made in advance so that the screenshots have a directory to go to; one that already
        // exists is no error.
        std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    }
    ~QtSampleEditors() override
    {
        ClearOptionKey(eOptionCupProperties);
        CComboAddBrowseCtrl::SetBrowseRunner(nullptr);
    }
    // Finds the Qt widget behind a dialog control, or gives null when the view has no window or
    // the control is missing.
    static QWidget* WidgetOf(CVXBaseView* pView, int iId)
    {
        CWnd* p = pView->GetWnd() ? pView->GetWnd()->GetDlgItem(iId) : nullptr;
        return p ? static_cast<QWidget*>(QtDriver().Widget(p->GetHandle())) : nullptr;
    }
    // The field takes the focus with its text selected; the keys go where the focus is.
    static void TypeInto(CVXBaseView* pView, int iId, char const* pszText)
    {
        CVXField* pField = pView->FindField(iId);
        // Ends only this function on failure; the steps that follow still run.
        ASSERT_NE(pField, nullptr) << iId;
        pField->SetFocus();
        // Selects from 0 to the end, so the typed text replaces the old contents instead of adding
        // to them.
        pField->GetWnd()->SendMessage(eEmSetSel, 0, -1);
        QTest::keyClicks(QApplication::focusWidget(), pszText);
        // Tab leaves the field, as a person would, before the next step begins.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The combo's last entry, the one that browses, chosen with the keys.
    static void BrowseWith(CVXBaseView* pView, int iId, CFileSpec const& file)
    {
        // Must be set before the key is sent, because choosing the last entry calls the browse
        // runner.
        s_BrowseChoice = file;
        CVXField* pField = pView->FindField(iId);
        ASSERT_NE(pField, nullptr) << iId;
        pField->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    }
    void Shoot(TWndHandle hMain, char const* pszName)
    {
        EXPECT_TRUE(
            QtSystem().SaveScreenshot(hMain, std::string(VTR_SCREENSHOT_DIR) + "/" + pszName));
    }
};

// The saved values, as the reopening run checks them.
void ExpectTheEditedValues(NKyn::CSample4170& sample)
{
    // The sample mass was not typed: 10.5 is the gross 12.5 less the tare 2.0. The cup and the
    // conditions are checked by title and by one value each, so that a bare reference to the file
    // would not be enough.
    NKyn::CSampleInfo4170& info = sample.GetInfo();
    EXPECT_EQ(info.m_sInfoValue1.Text(), L"Quartz 7");
    EXPECT_EQ(info.m_Mass.m_eMassType, CSampleMass::eMassByDifference);
    EXPECT_DOUBLE_EQ(info.m_Mass.m_TareMass.GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(info.m_Mass.m_GrossMass.GetValue(), 12.5);
    EXPECT_DOUBLE_EQ(info.m_Mass.m_SampleMass.GetValue(), 10.5);
    EXPECT_EQ(info.GetCup().GetTitle().Text(), L"Steel cup");
    EXPECT_DOUBLE_EQ(info.GetCup().m_Mass.GetValue(), 1.75);
    EXPECT_EQ(sample.GetAnalysisConditions().GetTitle().Text(), L"Quick conditions");
    EXPECT_EQ(sample.GetAnalysisConditions().GetData().m_NumCycles.GetValue(), 7);
}

TEST_F(QtSampleEditors, ANewSampleIsEditedSavedAndShowsItsValuesInAFreshRun)
{
    // Keeps the second run from editing the sample again and starting runs of its own.
    if (std::getenv(s_pszReopenVariable))
        GTEST_SKIP() << "the reopening run";
    {
        // The cup and the conditions are written in a block of their own, so both objects are gone
        // before the editors open the files. Saving with an empty file name uses the path given at
        // construction, which the browsing steps pick later.
        CCupProperties cup(&Manager(), Path(L"steel.CUP"), CCoordSubset::eModeEdit);
        cup.SetTitle(CStr(L"Steel cup"));
        cup.m_Mass.SetValue(1.75);
        ASSERT_NE(cup.Save(CFileSpec()), 0);
        NKyn::CAnalysisCond4170 conditions(&Manager(), Path(L"quick.ANC"), CCoordSubset::eModeEdit);
        conditions.SetTitle(CStr(L"Quick conditions"));
        conditions.GetData().m_NumCycles.SetValue(7);
        ASSERT_NE(conditions.Save(CFileSpec()), 0);
    }
    MakeSample(L"new.SMP");
    CComboAddBrowseCtrl::SetBrowseRunner(&ChooseTheTestsFile);
    ReleaseFonts();
    {
        // The attachment is declared after the model it serves and is therefore destroyed before
        // it.
        CWinModel model;
        CQtAttachment attachment(model);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible | eWsCaption;
        main.m_sText = L"4175";
        main.m_rect = SRect{0, 0, 760, 720};
        CWnd* pMain = model.CreateWindow(main);
        SCreateParams client;
        // The MDI client inside the main window; the teardown finds it again through GetMdiClient.
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = 0xFF00;
        client.m_rect = SRect{0, 0, 760, 720};
        client.m_hParent = pMain->GetHandle();
        model.CreateWindow(client);
        SetAppMainWnd(pMain);

        auto* pFrame = new CContainer(OpenDocumentFile(Path(L"new.SMP"), 4, 0), true);
        ASSERT_TRUE(pFrame->Create());
        pFrame->GetWnd()->MoveWindow(SRect{0, 0, 740, 690});
        pFrame->GetWnd()->ShowWindow(true);
        auto* pBasic = EditorOf<CBasicSampleEditor>(pFrame);
        ASSERT_NE(pBasic, nullptr);
        NKyn::CSample4170& sample = SampleOf(pFrame);
        // Adds the information editor on the same sample, so both editors change one object. It
        // must exist before EditorOf can find it.
        ASSERT_TRUE(sample.GetInfo().CreateSampleEditor(pFrame, &sample));
        auto* pInfo = EditorOf<CSampleInfo4170Editor>(pFrame);
        ASSERT_NE(pInfo, nullptr);
        TWndHandle const hMain = pMain->GetHandle();
        pFrame->ShowEditor(0, true);
        // Nothing runs here yet. The steps are kept as functions because they need the event loop,
        // and they capture by reference, so the locals they name must live until
        // RunUntilWaitingIsDone returns.
        std::vector<std::function<void()>> const steps{
            [&] { TypeInto(pBasic, 1012, "Quartz 7"); },
            [&] { BrowseWith(pBasic, CCupSelector::eFileCombo, Path(L"steel.CUP")); },
            [&]
            { BrowseWith(pBasic, NKyn::CNoviceAnlCondSubEditor::eFileCombo, Path(L"quick.ANC")); },
            [&] { Shoot(hMain, "sample-basic-editor.png"); },
            [&]
            {
                // Refreshes the editors after the basic one was used, then turns to the
                // information editor, whose fields can take the keys only when shown.
                pFrame->RefreshAll();
                pFrame->ShowEditor(1, true);
            },
            [&] { QTest::mouseClick(WidgetOf(pInfo, 252), Qt::LeftButton); },
            [&] { TypeInto(pInfo, 244, "2.0"); },
            [&] { TypeInto(pInfo, 247, "12.5"); },
            [&] { Shoot(hMain, "sample-information-editor.png"); },
            [&] { EXPECT_TRUE(pFrame->IsModified()); },
            [&]
            {
                QTest::mouseClick(
                    QtDriver().Widget(pFrame->GetSaveButton()->GetSafeWnd()->GetHandle()),
                    Qt::LeftButton);
            },
        };
        WhenShownDoSteps(hMain, steps.size(), [&](std::size_t i) { steps[i](); });
        // The steps run inside this call, in order; the checks below see their result.
        EXPECT_TRUE(RunUntilWaitingIsDone(model));
        // Field 250 shows the calculated sample mass, 12.5 less 2.0.
        EXPECT_DOUBLE_EQ(std::stod(pInfo->FindField(250)->GetText().Text()), 10.5);
        EXPECT_FALSE(pFrame->IsModified()); // the save button saved it
        // The windows go while the model and the Qt attachment still exist, and the fixture's main
        // window is put back before pMain disappears with the model.
        model.DestroyWindow(model.GetMdiClient(hMain)->GetHandle());
        SetAppMainWnd(m_pMain);
        ReleaseFonts();
    }

    // The reopening run: this program again, on the saved file only.
    std::string const sSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    // Limits the second run to the one test that reads the file back.
    std::string const sFilter =
        "--gtest_filter=QtSampleEditors.TheSavedSampleIsReadBackByAFreshRun";
    std::wstring const wsPath = Path(L"new.SMP").GetPath().Text();
    // Each wide character becomes one char here and is widened the same way in the reopening run,
    // so the path must be plain ASCII.
    std::string const sEnv =
        std::string(s_pszReopenVariable) + "=" + std::string(wsPath.begin(), wsPath.end());
    std::vector<std::string> env{sEnv, "QT_QPA_PLATFORM=offscreen"};
    // Copies the present environment except its own QT_QPA_PLATFORM, so that offscreen is the only
    // setting the new run sees; 16 is the length of that name with its equals sign.
    for (char** p = environ; *p; ++p)
        if (std::strncmp(*p, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*p);
    std::vector<char*> argv{const_cast<char*>(sSelf.c_str()), const_cast<char*>(sFilter.c_str()),
                            nullptr};
    // Collected only once env is complete, since adding strings could move the earlier ones and
    // leave these pointers dangling. The list must end with a null.
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number, 0 meaning the process was started.
    ASSERT_EQ(posix_spawn(&pid, sSelf.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int iStatus = -1;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    // Rules out an end by a signal as well as failed checks. A skipped test also exits with 0, so
    // the result means something only because the variable is passed on.
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
}

TEST_F(QtSampleEditors, TheSavedSampleIsReadBackByAFreshRun)
{
    char const* pszPath = std::getenv(s_pszReopenVariable);
    // In an ordinary run of all tests there is no path to read, so this one steps aside.
    if (!pszPath)
        GTEST_SKIP() << "run by the editing test";
    std::string const sPath(pszPath);
    CFileSpec const file(CStr(std::wstring(sPath.begin(), sPath.end())));
    ReleaseFonts();
    CWinModel model;
    CQtAttachment attachment(model);
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsVisible | eWsCaption;
    main.m_rect = SRect{0, 0, 760, 720};
    CWnd* pMain = model.CreateWindow(main);
    SCreateParams client;
    client.m_eKind = EWndKind::eMdiClient;
    client.m_iId = 0xFF00;
    client.m_rect = SRect{0, 0, 760, 720};
    client.m_hParent = pMain->GetHandle();
    model.CreateWindow(client);
    SetAppMainWnd(pMain);
    auto* pFrame = new CContainer(OpenDocumentFile(file, 4, 0), true);
    ASSERT_TRUE(pFrame->Create());
    NKyn::CSample4170& sample = SampleOf(pFrame);
    // Checked before an editor is made on the sample, so these values come from the file and not
    // from a field writing into it.
    ExpectTheEditedValues(sample);
    ASSERT_TRUE(sample.GetInfo().CreateSampleEditor(pFrame, &sample));
    auto* pInfo = EditorOf<CSampleInfo4170Editor>(pFrame);
    ASSERT_NE(pInfo, nullptr);
    // The same values once more, now as the fields show them.
    EXPECT_EQ(pInfo->FindField(1012)->GetText().Text(), L"Quartz 7");
    EXPECT_DOUBLE_EQ(std::stod(pInfo->FindField(247)->GetText().Text()), 12.5);
    EXPECT_DOUBLE_EQ(std::stod(pInfo->FindField(250)->GetText().Text()), 10.5);
    // What the reopened page looks like.
    pFrame->GetWnd()->MoveWindow(SRect{0, 0, 740, 690});
    pFrame->GetWnd()->ShowWindow(true);
    pFrame->ShowEditor(1, true);
    QtSystem().WhenWaiting(
        [&]
        {
            // The window must have appeared, within five seconds, before it can be captured. A
            // failed ASSERT leaves only this function, and the loop still ends normally.
            ASSERT_TRUE(QtSystem().WaitUntilExposed(pMain->GetHandle(), 5000));
            EXPECT_TRUE(QtSystem().SaveScreenshot(
                pMain->GetHandle(), std::string(VTR_SCREENSHOT_DIR) + "/sample-reopened.png"));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    // The same order as in the editing test: windows first, then the fixture's main window, while
    // the model is still alive.
    model.DestroyWindow(model.GetMdiClient(pMain->GetHandle())->GetHandle());
    SetAppMainWnd(m_pMain);
    ReleaseFonts();
}
} // namespace
