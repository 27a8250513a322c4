// The application object's start-up, loop and shutdown on the window model, with a program
// folder, settings and lock folder of the test's own.
#include "baseapp.h"
#include "container.h"
#include "defaults.h"
#include "filesubsystem.h"
#include "formdialog.h"
#include "idlequeue.h"
#include "instancemutex.h"
#include "logger.h"
#include "logwindows.h"
#include "mainframebase.h"
#include "programpath.h"
#include "wininput.h"
#include "zmenu.h"

#include "programtesting.h"

#include "../../../document/tests/tempdir.h"
#include "../../../document/tests/textdocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Starts, runs and ends the application object on the window model and checks what each run leaves
// behind. The derived application notes its start-up steps in m_Steps, so a test can tell their
// order and how far a failed start got. RunApplication returns only after the loop has ended, so
// input is queued beforehand, and whatever exists only while running is examined from callbacks in
// that script. Exit status, message boxes, globals, settings and the instance lock are checked
// afterwards. The last tests call the idle handling and the lock directly, without a run.
class CTestApp : public CBaseApp
{
public:
    CCoordSubset* CreateDefaultSample(CFileManager& manager, CFileSpec const& file,
                                      int iMode) override
    {
        return MakeTestDefaultSample<CTextDocument>(manager, file, iMode);
    }
    void RegisterModel() override { m_Steps.push_back("model"); }
    CMainFrameBase* CreateMainFrame() override
    {
        m_Steps.push_back("frame");
        return new CMainFrameBase(220, nullptr);
    }
    CFileSubsystem* CreateFileSubsystem() override
    {
        m_Steps.push_back("files");
        return new CFileSubsystem(CStr(L"4175"));
    }
    // Adds no step to m_Steps. Setting m_fReports to false makes the start fail at this point.
    bool SetUpDefaultReports(CFileSubsystem*) override { return m_fReports; }
    void SetUpMainFrame(CMainFrameBase*) override { m_Steps.push_back("set up"); }
    void StartInstruments() override { m_Steps.push_back("instruments"); }

    std::vector<std::string> m_Steps;
    bool m_fReports = true;
};

// One step of work left at each idle call, until it is done.
class CCountedEntry : public QueueEntry
{
public:
    // The counter belongs to the test and has to outlive the entry, which is gone by the time the
    // count is read.
    explicit CCountedEntry(int* piRuns) : m_piRuns(piRuns) {}
    QueueEntry* Run() override
    {
        ++*m_piRuns;
        // The entry frees itself when run, so nothing may touch its members after this. The null
        // result says that no entry follows.
        delete this;
        return nullptr;
    }
    void Cancel() override { delete this; }

private:
    int* m_piRuns;
};

class BaseAppTest : public CProgramTest
{
protected:
    // Held by pointer so that a test can replace it for another start.
    std::unique_ptr<CTestApp> m_pApp = std::make_unique<CTestApp>();
};

TEST_F(BaseAppTest, StartsInOrderIntoItsMainWindowAndEndsLeavingNothingBehind)
{
    WriteSettings();
    m_input.Close();
    EXPECT_EQ(m_pApp->RunApplication(m_model), 0);
    EXPECT_EQ(m_pApp->m_Steps,
              (std::vector<std::string>{"model", "frame", "files", "set up", "instruments"}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_pApp->m_sRegistryKey, CStr(L"Veltrana"));
    EXPECT_EQ(GetApplicationName(), m_pApp->m_sAppName);
    // The globals set during the run must be null again, or a later start in the same process
    // would find stale pointers.
    EXPECT_EQ(g_pFileSubsystem, nullptr);
    EXPECT_EQ(g_pDefaults, nullptr);
    EXPECT_EQ(m_pApp->GetMainFrame(), nullptr);
    EXPECT_FALSE(m_pApp->HoldsInstanceMutex());
    // The default sample was made beside the program, and the placement was kept.
    EXPECT_TRUE(CFileSpec(CStr(m_Dir.Folder() + L"4175.SMP")).FileExists());
    std::ifstream is(Narrow(m_Dir.Folder() + L"4175.INI"));
    std::string const sIni{std::istreambuf_iterator<char>(is), {}};
    EXPECT_NE(sIni.find("MainWinPos"), std::string::npos);

    // The next start reads the default sample it made, without a word.
    CWinModel next;
    // The second start gets its own model and script, so its message boxes are counted apart from
    // those of the first. The sample file exists now, so MakeTestDefaultSample loads it instead of
    // saving a new one.
    CScriptedInput input;
    input.Close();
    next.SetInputSource(&input);
    m_pApp = std::make_unique<CTestApp>();
    EXPECT_EQ(m_pApp->RunApplication(next), 0);
    EXPECT_TRUE(next.GetMessageBoxes().empty());
}

TEST_F(BaseAppTest, WhileRunningItsMainWindowHasTheMainMenuAndStatusBar)
{
    WriteSettings();
    CMainFrameBase* pFrame = nullptr;
    bool fMenu = false;
    m_input
        .Call(
            [&]
            {
                // Fetched inside the loop because the application has no main frame before or
                // after the run. After the run the copy is compared with null but not followed.
                pFrame = m_pApp->GetMainFrame();
                CMenu* pMenu = m_model.GetMenu(pFrame->GetSafeHwnd());
                fMenu = pMenu && pMenu == m_pApp->GetMainMenu() && pMenu->FindItem(1100) != nullptr;
                EXPECT_NE(pFrame->GetStatusBar(), nullptr);
                EXPECT_NE(g_pFileSubsystem->GetTypeData(1401), nullptr);
                EXPECT_TRUE(m_pApp->HoldsInstanceMutex());
            })
        .Close();
    EXPECT_EQ(m_pApp->RunApplication(m_model), 0);
    EXPECT_NE(pFrame, nullptr);
    EXPECT_TRUE(fMenu);
}

TEST_F(BaseAppTest, AnotherInstanceHoldingTheLockEndsStartUpWithItsText)
{
    WriteSettings();
    // Takes the lock under the same folder and name as the application, which must then find it
    // held.
    SInstanceMutex* pOther = CreateInstanceMutex(CStr(m_Dir.Folder()), CStr(L"4175"));
    ASSERT_EQ(pOther->m_dwError, 0u);
    EXPECT_EQ(m_pApp->RunApplication(m_model), 1);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{CStr(1000).Text()});
    // No step was noted, so the lock is checked before the model is registered or a frame made.
    EXPECT_TRUE(m_pApp->m_Steps.empty());
    CloseInstanceMutex(pOther);
}

TEST_F(BaseAppTest, FailuresOfStartUpShowTheirTextsAndEndIt)
{
    // Without the settings file.
    EXPECT_EQ(m_pApp->RunApplication(m_model), 1);
    // One missing settings file brings two messages, in this order: 1563, then 1558.
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{CStr(1563).Text(), CStr(1558).Text()}));
    EXPECT_EQ(g_pDefaults, nullptr);

    // The default reports could not be made: the file subsystem is no good.
    WriteSettings();
    m_pApp = std::make_unique<CTestApp>();
    m_pApp->m_fReports = false;
    // A fresh model, because m_model still holds the two boxes of the failed start above. It needs
    // no script, as this start ends before the loop.
    CWinModel model;
    EXPECT_EQ(m_pApp->RunApplication(model), 1);
    std::vector<std::wstring> texts;
    for (SMessageBoxRequest const& r : model.GetMessageBoxes())
        texts.push_back(r.m_sText);
    EXPECT_EQ(texts, std::vector<std::wstring>{CStr(1559).Text()});
    EXPECT_EQ(g_pFileSubsystem, nullptr);
    EXPECT_EQ(g_pDefaults, nullptr);
}

TEST_F(BaseAppTest, AnExceptionInTheLoopShowsItsTextFailsAndFreesTheLock)
{
    WriteSettings();
    m_input.Call([] { throw std::runtime_error("a command failed"); });
    EXPECT_EQ(m_pApp->RunApplication(m_model), 1);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{CStr(3034).Text()});
    // Creating the lock again under the same name succeeds only if the failed run has given it up.
    SInstanceMutex* pNext = CreateInstanceMutex(CStr(m_Dir.Folder()), CStr(L"4175"));
    EXPECT_EQ(pNext->m_dwError, 0u);
    CloseInstanceMutex(pNext);
}

// SIGTERM asks the main frame to close, as its close box does; the application then ends as
// after any close, with status 0 and its placement kept.
TEST_F(BaseAppTest, SigtermClosesTheMainFrameInOrder)
{
    WriteSettings();
    bool fInputRanOut = false;
    // The signal is raised from the script, when the application is already in its loop and
    // handles the signal itself.
    m_input.Call([] { ::raise(SIGTERM); })
        .Call(
            [&]
            {
                // The request comes from the handler's watcher thread (bounded wait).
                auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                // Holds the script back until the request has been posted; otherwise the next
                // callback could run first and look like a frame that was not closed.
                while (!m_model.HasThreadPosts() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            })
        .Call([&] { fInputRanOut = true; });
    EXPECT_EQ(m_pApp->RunApplication(m_model), 0);
    // The last callback is reached only when the loop goes on after the request, so it must not
    // have run.
    EXPECT_FALSE(fInputRanOut) << "the main frame was not closed";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(SettingsText().find("MainWinPos"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Narrow(m_Dir.Folder() + L"Log")));
}

// With an unsaved document, SIGTERM asks to save it before anything closes: No lets the
// program end, Cancel keeps it running with the document open.
TEST_F(BaseAppTest, SigtermAsksToSaveAnUnsavedDocumentFirst)
{
    WriteSettings();
    // Both rounds use m_model, whose boxes pile up. The count taken at the start of a round marks
    // where its own boxes begin.
    for (int const iAnswer : {eIdNo, eIdCancel})
    {
        SCOPED_TRACE(iAnswer);
        m_model.SetResponder([&](SMessageBoxRequest const&) { return iAnswer; });
        std::size_t const nBoxesBefore = Boxes().size();
        CContainer* pFrame = nullptr;
        bool fInputRanOut = false;
        CScriptedInput input;
        m_model.SetInputSource(&input);
        input
            .Call(
                [&]
                {
                    // The container is created while the program runs, because its document needs
                    // the file manager of the running file subsystem.
                    pFrame = new CContainer(
                        new CEmptyPageDocument(1401, &g_pFileSubsystem->GetFileManager()), true);
                    ASSERT_TRUE(pFrame->Create());
                    pFrame->SetModified(true);
                    ::raise(SIGTERM);
                })
            .Call(
                [&]
                {
                    auto const deadline =
                        std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!m_model.HasThreadPosts() && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                })
            .Call(
                [&]
                {
                    // Reached after Cancel only, since No lets the program end before the script
                    // gets here.
                    fInputRanOut = true;
                    // Still running after Cancel: the document is there, unsaved.
                    EXPECT_NE(GetMainFrame(), nullptr);
                    ASSERT_NE(pFrame, nullptr);
                    EXPECT_TRUE(pFrame->IsModified());
                    // The document is marked as saved first, so that the close posted next ends
                    // the run without asking again.
                    pFrame->SetModified(false);
                    GetMainFrame()->GetSafeWnd()->PostMessage(eWmClose);
                });
        m_pApp = std::make_unique<CTestApp>();
        EXPECT_EQ(m_pApp->RunApplication(m_model), 0);
        EXPECT_EQ(fInputRanOut, iAnswer == eIdCancel);
        std::vector<std::wstring> const boxes = Boxes();
        ASSERT_GT(boxes.size(), nBoxesBefore);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the document's name open.
        EXPECT_EQ(boxes[nBoxesBefore].rfind(L"Save the changes to ", 0), 0u) << boxes[nBoxesBefore];
    }
}

TEST_F(BaseAppTest, IdleQueuesAdvanceFromTheSecondIdleCallOn)
{
    CIdleQueue queue(0);
    int iRuns = 0;
    ASSERT_TRUE(queue.Add(new CCountedEntry(&iRuns)));
    // OnIdle is called by hand with a rising count. Calls 0 and 1 ask for more idle time but run
    // nothing; call 2 runs the entry.
    EXPECT_TRUE(m_pApp->OnIdle(0));
    EXPECT_TRUE(m_pApp->OnIdle(1));
    EXPECT_EQ(iRuns, 0);
    m_pApp->OnIdle(2);
    EXPECT_EQ(iRuns, 1);
    // The finished task's slot takes one more step; then nothing is left.
    EXPECT_TRUE(m_pApp->OnIdle(3));
    // False tells the caller that no idle work is left.
    EXPECT_FALSE(m_pApp->OnIdle(4));
}

TEST(InstanceMutex, TheLockFileIsNeverALinkAndEndsWithItsHolder)
{
    CTempDir dir;
    std::wstring const sWide = dir.Folder();
    std::string const sFolder(sWide.begin(), sWide.end());
    std::string const sLock = sFolder + "VeltranaCorporation4175ApplicationRuning.lock";
    std::string const sTarget = sFolder + "target";
    std::ofstream(sTarget) << "x";
    // Puts a link to an ordinary file where the lock file belongs.
    ASSERT_EQ(::symlink(sTarget.c_str(), sLock.c_str()), 0);
    SInstanceMutex* pLinked = CreateInstanceMutex(CStr(dir.Folder()), CStr(L"4175"));
    EXPECT_NE(pLinked->m_dwError, 0u);
    // The refusal must differ from the code for a lock already held, so that a link is not
    // mistaken for a running instance.
    EXPECT_NE(pLinked->m_dwError, static_cast<std::uint32_t>(SInstanceMutex::eAlreadyExists));
    CloseInstanceMutex(pLinked);
    ::unlink(sLock.c_str());

    SInstanceMutex* pFirst = CreateInstanceMutex(CStr(dir.Folder()), CStr(L"4175"));
    // The second request comes from the same process and is refused all the same, while another
    // program name in the same folder gets its own lock.
    SInstanceMutex* pSecond = CreateInstanceMutex(CStr(dir.Folder()), CStr(L"4175"));
    SInstanceMutex* pOtherProgram = CreateInstanceMutex(CStr(dir.Folder()), CStr(L"4170"));
    EXPECT_EQ(pFirst->m_dwError, 0u);
    EXPECT_EQ(pSecond->m_dwError, static_cast<std::uint32_t>(SInstanceMutex::eAlreadyExists));
    EXPECT_EQ(pOtherProgram->m_dwError, 0u);
    // A refused request still returns an object that has to be closed. Once the holder has closed
    // too, the name can be locked again.
    CloseInstanceMutex(pSecond);
    CloseInstanceMutex(pFirst);
    SInstanceMutex* pThird = CreateInstanceMutex(CStr(dir.Folder()), CStr(L"4175"));
    EXPECT_EQ(pThird->m_dwError, 0u);
    CloseInstanceMutex(pThird);
    CloseInstanceMutex(pOtherProgram);
}
} // namespace
