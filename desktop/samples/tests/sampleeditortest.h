// What the sample editors' tests share: the program's templates on a window model with a main
// window and its MDI client, a log whose questions the test answers, the file subsystem on a
// temporary folder with the sample family registered, and sample documents opened in
// document frames as the program opens them.
#pragma once

#include "../../app/tests/answeringlogui.h"

#include "analcond4170.h"
#include "appmainwnd.h"
#include "container.h"
#include "defaultsample4170.h"
#include "dialogfont.h"
#include "filesubsystem.h"
#include "logger.h"
#include "method4170.h"
#include "msgbox.h"
#include "programpath.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "subsetfile.h"
#include "subsetoptions.h"
#include "tempdir.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Gives each test a small running program: a window model, a fresh log and a file subsystem on a
// temporary folder. The subsystem class lets the fixture place default documents in its base's
// map. The constructor installs the process-wide state (logger, program path, main window,
// document manager) and registers the types before it creates the defaults; the destructor closes
// the windows and then takes that state down. A test writes a file with MakeSample, opens it with
// OpenFrame, queues input in m_input, calls Play, and then looks at the document and at the texts
// in m_shown.
class CSampleEditorFiles : public CFileSubsystem
{
public:
    CSampleEditorFiles() : CFileSubsystem(CStr(L"4175")) {}
    // Takes ownership of p; a default set earlier for the same type is released.
    void SetDefault(std::uint16_t uwType, CCoordSubset* p) { m_mapDefaults[uwType].reset(p); }
};

class CSampleEditorTest : public testing::Test
{
protected:
    // The new logger is installed during member initialisation, so the window model and the file
    // subsystem, which are declared later, are already built under it.
    CSampleEditorTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        // The factory captures this fixture, so the logger must be swapped out again before the
        // fixture's members go.
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CAnsweringLogUI>(m_shown, m_answers, log); });
        m_OldProgram = GetProgramFileSpec();
        SetProgramFileSpec(CFileSpec(CStr(m_dir.Folder() + L"4175")));
        CMsgBox::OpenLog();
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 1000, 760};
        m_pMain = m_model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = 0xFF00;
        client.m_rect = SRect{0, 0, 1000, 760};
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
        SetAppMainWnd(m_pMain);
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            Manager().AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&Manager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        m_Files.SetDefault(1401, CreateDefaultSample4170(Manager(), Path(L"4175.SMP"),
                                                         CStr(L"4175"), CCoordSubset::eModeEdit));
        m_Files.SetDefault(1420, CreateMethod4170(Path(L"default.MTH"), 4, false));
    }
    ~CSampleEditorTest() override
    {
        // m_Files is declared after m_model and is therefore destroyed before it. Closing the MDI
        // client here makes the frames and their documents go while the file manager still exists.
        if (CWnd* pClient = m_model.GetMdiClient(m_pMain->GetHandle()))
            m_model.DestroyWindow(pClient->GetHandle());
        SetDocumentFileManager(nullptr);
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CLogger::SetInstance(m_pPreviousLogger);
        SetProgramFileSpec(m_OldProgram);
    }

    CFileManager& Manager() { return m_Files.GetFileManager(); }
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_dir.Folder() + s)); }

    // A sample file on disk with its status, made as the program makes new samples.
    void MakeSample(std::wstring const& sName, std::uint16_t uwStatus = 8,
                    std::uint16_t uwAnalysisType = 0, wchar_t const* pszInfo = L"Quartz")
    {
        // A missing file is no error for remove; it only returns false.
        std::filesystem::remove(std::filesystem::path(m_dir.Folder() + sName));
        std::unique_ptr<CCoordSubset> p(CreateSample4170(Path(sName), CCoordSubset::eModeEdit));
        // The cast pointer only looks at the sample, which p keeps owning. A failed ASSERT leaves
        // this helper alone, not the calling test.
        auto* pSample = dynamic_cast<NKyn::CSample4170*>(p.get());
        ASSERT_NE(pSample, nullptr);
        pSample->GetAnalysisConditions().GetData().m_uAnalysisType =
            static_cast<NKyn::EAnalType>(uwAnalysisType);
        pSample->GetInfo().m_sInfoValue1 = CStr(pszInfo);
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
        // A status other than 8 is written straight into the saved file as decimal text in
        // attribute 3, so 4 becomes "4". For 8 the file stays as Save left it.
        if (uwStatus != 8)
        {
            CSubsetFile file(nullptr, Path(sName), SSubsetKey{}, 2);
            file.SetAttribute(3, CStr(std::to_wstring(uwStatus)));
            file.Commit();
        }
    }
    // The document open in a frame that owns it, on the basic page (0) or the full one (1).
    CContainer* OpenFrame(std::wstring const& sName, int iPage, int iMode = 4)
    {
        // ASSERT macros need a void function, so a failed open is reported with EXPECT and the
        // caller gets null.
        CCoordSubset* pPart = OpenDocumentFile(Path(sName), iMode, 0);
        EXPECT_NE(pPart, nullptr);
        if (!pPart)
            return nullptr;
        auto* pFrame = new CContainer(pPart, true);
        EXPECT_TRUE(pFrame->Create());
        if (iPage != pFrame->GetPage())
            pFrame->SetPage(iPage);
        return pFrame;
    }
    template <class T> static T* EditorOf(CContainer* pFrame)
    {
        // The first editor of the type wins; null means that the frame has none.
        for (Editor* p : pFrame->GetEditors())
            if (auto* pT = dynamic_cast<T*>(p))
                return pT;
        return nullptr;
    }
    static NKyn::CSample4170& SampleOf(CContainer* pFrame)
    {
        // The frame must hold a CSample4170, as the cast is not checked.
        return *dynamic_cast<NKyn::CSample4170*>(pFrame->GetSubset());
    }
    // Runs the input given so far.
    void Play()
    {
        // The condition is never true, so the run ends when the input is used up.
        m_model.RunUntil([] { return false; });
    }
    std::vector<std::wstring> ShownTexts() const
    {
        std::vector<std::wstring> v;
        for (SShown const& m : m_shown)
            v.push_back(m.m_sText);
        return v;
    }
    static std::wstring Text(unsigned int uiId) { return CStr(uiId).Text(); }

    // Declared first and so destroyed last, after the members that work with files in the folder.
    CTempDir m_dir;
    CFileSpec m_OldProgram;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    std::vector<SShown> m_shown;
    std::deque<int> m_answers;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CSampleEditorFiles m_Files;
};
