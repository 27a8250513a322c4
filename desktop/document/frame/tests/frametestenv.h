// What the document frame's tests share: a window model with a main window and its MDI
// client, the file subsystem on a temporary folder, a log whose questions the test answers,
// fakes of the main window, the samples and the sign-in, and a test sample document on a
// real container file: a name and a mass under two groups, one editor for each on the full
// page and one for the name on the basic page.
#pragma once

#include "../../../app/tests/answeringlogui.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "comboboxfield.h"
#include "container.h"
#include "containertest.h"
#include "coordsubset.h"
#include "dialogfont.h"
#include "editfield.h"
#include "filesubsystem.h"
#include "framehooks.h"
#include "logger.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "programpath.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "typeregistry.h"
#include "winmodel.h"
#include "wintab.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

// The sample's GetSubsetId, the blob in MakeSampleFile, the fake's IsSample and the registered
// program name all use this number; they must agree, or the file's record would not be found as
// the sample's.
constexpr std::uint16_t s_uwSampleType = 1401;

// The record: "name\nmass" as one blob, as container_ref.py reads blob records.
class CFrameTestSample : public CCoordSubset
{
public:
    CFrameTestSample(CFileManager* pHub, CFileSpec const& path, int iMode)
        : CCoordSubset(pHub, path, iMode, 1)
    {
    }
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(s_uwSampleType); }
    void Clear() override
    {
        m_sName = CStr();
        m_sMass = CStr();
    }
    // The stored record has five bytes ahead of the text: a marker byte and a four-byte length.
    // "Alumina\n1.5" is 11 characters, so the size is 16. It must match what WriteBody puts out.
    std::uint32_t GetSize() override { return 5 + static_cast<std::uint32_t>(Blob().size()); }
    // Splits the blob at its first line break. When the blob cannot be read it returns 0 and
    // leaves both values as they were.
    std::int16_t ReadBody(std::istream& is) override
    {
        std::string s;
        if (!ReadBlobBody(is, s))
            return 0;
        // Without a line break find gives npos; the min then takes the whole text as the name, and
        // the test below keeps npos + 1 from being used as an offset.
        std::size_t const n = s.find('\n');
        m_sName = CStr(std::wstring(
            s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(n, s.size()))));
        m_sMass = n == std::string::npos
                      ? CStr()
                      : CStr(std::wstring(s.begin() + static_cast<std::ptrdiff_t>(n) + 1, s.end()));
        return 1;
    }
    std::int16_t WriteBody(std::ostream& os) override { return WriteBlobBody(os, Blob()); }
    // The codes are kept in the order they arrive, so a test can see both what reached the part
    // and what was held back.
    void OnFrameNotify(CContainer*, std::uint16_t uwCode) override { m_notified.push_back(uwCode); }
    // With m_fNameIsReport, the name titles one report page.
    int GetReportCount() override { return m_fNameIsReport ? 1 : 0; }
    // The index is ignored because there is at most one report page. Its title is the current
    // name, so editing the name renames the page.
    CStr GetReportName(int) override { return m_sName; }

    int CreateBasicEditor(CContainer* pFrame) override
    {
        MakeEditor(pFrame, L"Sample information", &m_sName, 1001);
        return 1;
    }
    // The order counts: the name's editor gets index 0 and the mass's index 1, and tests pick them
    // by these numbers.
    int CreateEditors(CContainer* pFrame) override
    {
        MakeEditor(pFrame, L"Sample information", &m_sName, 1001);
        MakeEditor(pFrame, L"Analysis conditions", &m_sMass, 1002);
        return 1;
    }

    // Builds the text that GetSize and WriteBody share, so the two cannot disagree. Each character
    // is cut to one byte, so test values have to be plain ASCII, and a name must not hold a line
    // break, which would move the split in ReadBody.
    std::string Blob() const
    {
        std::string s;
        for (wchar_t c : m_sName.Text())
            s.push_back(static_cast<char>(c));
        s.push_back('\n');
        for (wchar_t c : m_sMass.Text())
            s.push_back(static_cast<char>(c));
        return s;
    }

    CStr m_sName;
    CStr m_sMass;
    std::vector<std::uint16_t> m_notified;
    bool m_fNameIsReport = false;

private:
    // Builds by hand what a dialog template would otherwise supply: the editor window, an edit
    // control, its label and a field that works on *pValue. The value belongs to the sample, so
    // the sample has to outlive the editor.
    void MakeEditor(CContainer* pFrame, wchar_t const* pszTitle, CStr* pValue, int iId)
    {
        // The pointer is not kept here: the constructor enters the editor in the frame's list,
        // which is why its tab can be found below as the last one.
        auto* pEditor = new Editor(0, pFrame, this, SRect{0, 0, 320, 120});
        pEditor->GetWnd()->SetWindowText(pszTitle);
        SCreateParams edit;
        edit.m_eKind = EWndKind::eEdit;
        edit.m_iId = iId;
        edit.m_uStyle = 0x50810080u;
        edit.m_rect = SRect{100, 20, 260, 42};
        edit.m_hParent = pEditor->GetWnd()->GetHandle();
        pEditor->GetWnd()->GetModel().CreateWindow(edit);
        SCreateParams label;
        label.m_eKind = EWndKind::eStatic;
        label.m_iId = -1;
        label.m_uStyle = 0x50000000u;
        label.m_sText = iId == 1001 ? L"Name:" : L"Mass (g):";
        label.m_rect = SRect{12, 24, 96, 40};
        label.m_hParent = pEditor->GetWnd()->GetHandle();
        pEditor->GetWnd()->GetModel().CreateWindow(label)->SendMessage(eWmSetFont, GetDialogFont(),
                                                                       1);
        // The field finds its control by iId, so the edit window has to exist before BindFields
        // runs.
        pEditor->AddField(new CVXTextEditField(iId, pValue, 40));
        // The basic page has no tab panel, so GetTabs gives null there and the naming of the tab
        // is skipped.
        pEditor->BindFields();
        // The editors have no template whose caption would name their tab.
        if (CTabPanel* pTabs = pFrame->GetTabs())
        {
            // The editor just made is the last in the list: for the second one on the full page
            // the size is 2, so its tab is 1.
            int const iTab = static_cast<int>(pFrame->GetEditors().size()) - 1;
            CStr const sLabel = CTabPanel::TwoLineLabel(CStr(pszTitle));
            // The item takes a pointer to writable text, so a local copy is made; it has to live
            // until SendMessage returns.
            std::wstring sText = sLabel.Text();
            STcItem item;
            item.m_uMask = eTcifText;
            item.m_pszText = sText.data();
            pTabs->GetWnd()->SendMessage(eTcmSetItem, static_cast<TWParam>(iTab),
                                         reinterpret_cast<TLParam>(&item));
            // The message changes the control's item; the panel is told separately, so that both
            // hold the same label.
            pTabs->SetTabText(iTab, sLabel);
        }
    }
};

// The record's description: each value under the caption of its group.
inline void RegisterFrameTestSampleDescription()
{
    NMeta::STypeEntry entry;
    // The describer receives the whole sample as an untyped pointer. The cast holds because the
    // entry is registered under this very type.
    entry.m_Describer = [](NMeta::SMemberDesc const& desc,
                           NMeta::STypeValue& node) -> NMeta::STypeValue&
    {
        auto const& sample = *static_cast<CFrameTestSample const*>(desc.m_pMember);
        // Adds one group with a single leaf below it. The two captions and the value turn up again
        // in the change log that the sign-in tests expect, such as "Analysis conditions" above the
        // line for "Mass".
        auto const group = [&](wchar_t const* pszGroup, wchar_t const* pszLabel, CStr const& sValue)
        {
            NMeta::STypeValue g;
            g.m_sCaption = CStr(pszGroup);
            NMeta::STypeValue leaf;
            leaf.m_sCaption = CStr(pszLabel);
            leaf.m_sValue = sValue;
            leaf.m_sDisplay = sValue;
            g.m_Children.push_back(leaf);
            node.m_Children.push_back(g);
        };
        group(L"Sample information", L"Name", sample.m_sName);
        group(L"Analysis conditions", L"Mass", sample.m_sMass);
        return node;
    };
    NMeta::RegisterType(typeid(CFrameTestSample), entry);
}

// Records the calls and does no work of its own. By default its save-as reports that nothing was
// saved; a test sets m_fSaveAsResult to play the successful case, and still no file is written.
class CFakeFrameMain : public CFrameMainWindow
{
public:
    void AddDocumentFrame(CContainer* p) override { m_frames.push_back(p); }
    void RemoveDocumentFrame(CContainer* p) override
    {
        // A frame that is not in the list leaves it unchanged, since remove then returns the end
        // and nothing is erased.
        m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), p), m_frames.end());
    }
    void ForgetAttributes(CStr const& sPath) override { m_forgotten.push_back(sPath.Text()); }
    bool SaveRegisteredDocumentAs(CContainer*, bool fSaveAs) override
    {
        m_saveAs.push_back(fSaveAs);
        return m_fSaveAsResult;
    }

    std::vector<CContainer*> m_frames;
    std::vector<std::wstring> m_forgotten;
    std::vector<bool> m_saveAs;
    bool m_fSaveAsResult = false;
};

// Treats a part as a sample by its type number alone. The log keeps the text even when m_fLogWorks
// is false, so a refused entry still shows up in m_log.
class CFakeFrameSamples : public CFrameSamples
{
public:
    bool IsSample(CCoordSubset& part) override { return part.IsType(s_uwSampleType); }
    int GetStatus(CCoordSubset&) override { return 0; }
    CStr GetSampleTitle(CCoordSubset& part) override { return part.GetTitle(); }
    bool IsReportAvailable(CCoordSubset&) override { return true; }
    bool LogEvent(CCoordSubset&, CStr const& sText, std::time_t) override
    {
        m_log.push_back(sText.Text());
        return m_fLogWorks;
    }
    CStr GetOwnFolder(CCoordSubset& part) override { return part.GetFileSpec().GetDirectory(); }
    void ReportSampleFile(CFileSpec const& path, CReportDest&, bool) override
    {
        m_reported.push_back(path.GetPath().Text());
    }

    std::vector<std::wstring> m_log;
    std::vector<std::wstring> m_reported;
    bool m_fLogWorks = true;
};

// Plays the signed-in user. m_asked keeps the document types whose save right was queried, which
// shows how often the frame asked.
class CFakeFrameSignIn : public CFrameSignIn
{
public:
    bool IsAnalystUser() override { return m_fAnalyst; }
    bool MayEditDocumentType(int iType) override
    {
        m_asked.push_back(iType);
        return m_fMayEdit;
    }
    CStr GetCurrentUserText() override { return CStr(L"LAB\\ann (developer)"); }

    bool m_fAnalyst = false;
    bool m_fMayEdit = true;
    std::vector<int> m_asked;
};

// Builds the surroundings a document frame needs and takes them down again. Several of these are
// global to the process: the logger, the program path, the main window, the three interfaces and
// the option key. The destructor puts them back, so that one test does not leak into the next.
class FrameTest : public testing::Test
{
protected:
    // The swap happens in the initializer so that the previous logger is kept before anything can
    // be logged to the new one.
    FrameTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        // The log's questions end up in m_shown and are answered from m_answers. The lambda holds
        // this, so the logger must be replaced again before the fixture goes, as the destructor
        // does.
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CAnsweringLogUI>(m_shown, m_answers, log); });
        m_OldProgram = GetProgramFileSpec();
        // The program path points into the temporary folder, so files placed beside the program
        // land there too.
        SetProgramFileSpec(CFileSpec(CStr(m_dir.Folder() + L"4175")));
        CMsgBox::OpenLog();
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 1000, 700};
        m_pMain = m_model.CreateWindow(main);
        SCreateParams client;
        // Document frames are children of this MDI client, so it has to exist before a test opens
        // one.
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = 0xFF00;
        client.m_rect = SRect{0, 0, 1000, 700};
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
        SetAppMainWnd(m_pMain);
        m_pSubsystem = std::make_unique<CFileSubsystem>(CStr(L"4175"));
        // This is the name MakeSampleFile writes by default, so its files count as the program's
        // own and are saved without a question.
        m_pSubsystem->GetFileManager().AddApplicationName(static_cast<std::int16_t>(s_uwSampleType),
                                                          CStr(L"4175"));
        // The installed pointers refer to members of this fixture, so the destructor has to set
        // them back to null.
        SetFrameMainWindow(&m_main);
        SetFrameSamples(&m_samples);
        SetFrameSignIn(&m_signIn);
        RegisterFrameTestSampleDescription();
    }
    // Takes things down from the windows inward: frames may still call the hooks, the logger and
    // the file subsystem while they close, so these go later.
    ~FrameTest() override
    {
        // Destroying the client takes with it the frames that a test left open.
        if (CWnd* pClient = m_model.GetMdiClient(m_pMain->GetHandle()))
            m_model.DestroyWindow(pClient->GetHandle());
        // Cleared here for all tests, although SignInFrame alone sets it.
        ClearOptionKey(eOptionSignIn);
        SetFrameMainWindow(nullptr);
        SetFrameSamples(nullptr);
        SetFrameSignIn(nullptr);
        m_pSubsystem.reset();
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CLogger::SetInstance(m_pPreviousLogger);
        SetProgramFileSpec(m_OldProgram);
    }

    std::wstring Path(wchar_t const* pszName) const { return m_dir.Folder() + pszName; }

    // A sample file as this program or another one wrote it.
    void MakeSampleFile(std::wstring const& sPath, std::string const& sBlob,
                        wchar_t const* pszApplication = L"4175")
    {
        // A failed assertion leaves just this helper, before the Commit; the calling test goes on.
        CFileSpec path{CStr(sPath)};
        CSubsetFile file(nullptr, path, SSubsetKey{}, 2);
        ASSERT_TRUE(file.IsValid());
        // Attribute 0 is the program name; the tests read it back as m_Attributes.at(0). An empty
        // name stands for a file that names no program.
        file.SetAttribute(0, CStr(pszApplication));
        CBlobPart part(s_uwSampleType, sBlob);
        ASSERT_EQ(file.WriteSubset(&part), 1);
        file.Commit();
    }

    // The document open for editing in a document frame that owns it.
    CContainer* OpenFrame(std::wstring const& sPath)
    {
        // The part is loaded before the frame is made, because the frame builds its pages from the
        // part's values. The frame is told to own the part, so a test ends by destroying the
        // frame's window and deletes neither object.
        auto* pPart = new CFrameTestSample(&m_pSubsystem->GetFileManager(), CFileSpec{CStr(sPath)},
                                           CCoordSubset::eModeEdit);
        pPart->ConnectAndLoad();
        EXPECT_TRUE(pPart->IsLoaded());
        auto* pFrame = new CContainer(pPart, true);
        EXPECT_TRUE(pFrame->Create());
        return pFrame;
    }
    static CFrameTestSample& Sample(CContainer* pFrame)
    {
        // The cast is unchecked: it holds for frames from OpenFrame, whose part is this sample
        // class.
        return *static_cast<CFrameTestSample*>(pFrame->GetSubset());
    }
    // An edit the user made: the record changed and the editor marked.
    static void Edit(CContainer* pFrame, CStr CFrameTestSample::*pMember, wchar_t const* pszValue)
    {
        // The record is changed directly and not through the edit control, so nothing would notice
        // it; marking the current editor stands in for the user's typing. The mark goes to the
        // current editor whichever value was changed.
        Sample(pFrame).*pMember = CStr(pszValue);
        ASSERT_NE(pFrame->GetCurrentEditor(), nullptr);
        pFrame->GetCurrentEditor()->SetModified(true);
    }
    std::vector<std::wstring> ShownTexts() const
    {
        std::vector<std::wstring> v;
        for (SShown const& m : m_shown)
            v.push_back(m.m_sText);
        return v;
    }
    // The text of a string resource, so that expectations follow the resource and not a copied
    // wording.
    static std::wstring Text(unsigned int uiId) { return CStr(uiId).Text(); }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the
    // subsystem that has files open in it.
    CTempDir m_dir;
    CFileSpec m_OldProgram;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    std::vector<SShown> m_shown;
    std::deque<int> m_answers;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    std::unique_ptr<CFileSubsystem> m_pSubsystem;
    CFakeFrameMain m_main;
    CFakeFrameSamples m_samples;
    CFakeFrameSignIn m_signIn;
};
