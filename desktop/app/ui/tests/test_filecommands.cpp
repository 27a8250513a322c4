// The file menu's document commands in the running program on the window model: new, save
// through the save-as selector, close, open with the selector, save as a method, and the
// refusals and edge cases around them. The samples are a fake whose sample ID is the
// document's text with "$" for the default's sequence number.
#include "formdialog.h"
#include "mainframetesting.h"

#include "accountinfo.h"
#include "container.h"
#include "fileselector.h"
#include "framehooks.h"
#include "optionkeys.h"
#include "subsetfile.h"

#include "../../../document/selector/tests/selectorchoice.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{
class CCommandDocument : public CTextDocument
{
public:
    using CTextDocument::CTextDocument;
    int CreateBasicEditor(CContainer*) override { return 1; }
    // Samples say their status, as the program's do; the list shows no file without one.
    std::int16_t WriteSegment(CSubsetFile* pFile) override
    {
        if (pFile && m_uwType == 1401 && pFile->GetAttribute(3).IsEmpty())
            pFile->SetAttribute(3, CStr(L"8"));
        return CTextDocument::WriteSegment(pFile);
    }
};

template <std::uint16_t uwType> CCoordSubset* MakeCommandDocument(CFileSpec const& path, int iMode)
{
    auto* p = new CCommandDocument(uwType, GetDocumentFileManager(), path, iMode);
    // A method made from a sample's file has no record of its own there yet.
    CSubsetFile* pRoot = p->GetRootFile();
    if (path.IsComplete() && pRoot &&
        pRoot->GetSegmentIds().count(static_cast<std::int16_t>(uwType)))
        p->ConnectAndLoad();
    else
        p->Connect();
    return p;
}

// The sequence lives in the fake; the default document's text is the sample-ID template.
class CFakeSamples : public CFrameSamples
{
public:
    bool IsSample(CCoordSubset& part) override { return part.GetSubsetId() == 1401; }
    int GetStatus(CCoordSubset&) override { return 8; }
    CStr GetSampleTitle(CCoordSubset& part) override { return part.GetTitle(); }
    bool IsReportAvailable(CCoordSubset&) override { return false; }
    bool LogEvent(CCoordSubset&, CStr const&, std::time_t) override { return true; }
    CStr GetOwnFolder(CCoordSubset&) override { return m_sOwnFolder; }
    void ReportSampleFile(CFileSpec const&, CReportDest&, bool) override {}
    void AdvanceSampleId(CCoordSubset& defaultDocument) override
    {
        ++m_iSequence;
        defaultDocument.Save(CFileSpec());
    }
    void TakeDefaultSettings(CCoordSubset& sample, CCoordSubset&) override
    {
        if (auto* p = dynamic_cast<CTextDocument*>(&sample))
            p->m_sData = "ID-$";
    }
    void ApplySequenceId(CCoordSubset& part, CStr const&) override
    {
        ++m_iApplied;
        if (auto* p = dynamic_cast<CTextDocument*>(&part))
            if (std::size_t const i = p->m_sData.find('$'); i != std::string::npos)
                p->m_sData.replace(i, 1, std::to_string(m_iSequence));
    }
    CStr GetDefaultName(CCoordSubset& part) override
    {
        auto* p = dynamic_cast<CTextDocument*>(&part);
        return p ? CStr(std::wstring(p->m_sData.begin(), p->m_sData.end())) : CStr();
    }
    void ResetSampleIdControl(CCoordSubset&) override { ++m_iResets; }

    int m_iSequence = 0;
    int m_iApplied = 0;
    int m_iResets = 0;
    CStr m_sOwnFolder;
};

class FileCommandsTest : public MainFrameTest
{
protected:
    FileCommandsTest()
    {
        static bool const s_fRegistered = []
        {
            RegisterSubsetClass(1401, &MakeCommandDocument<1401>, 1);
            RegisterSubsetClass(1420, &MakeCommandDocument<1420>, 4);
            return true;
        }();
        (void)s_fRegistered;
        SetFrameSamples(&m_samples);
        InstallDocumentFrameHook();
    }
    ~FileCommandsTest() override
    {
        m_pApp.reset();
        SetFrameSamples(nullptr);
        CCoordSubset::GetHooks().m_pfnOpenEditor = nullptr;
        ClearOptionKey(8);
    }

    std::wstring Data() const { return m_Dir.Folder() + L"data/"; }
    std::vector<CContainer*> Frames() const { return Frame().GetDocumentFrames(); }
    static std::string TextOf(CContainer* pFrame)
    {
        auto* p = pFrame ? dynamic_cast<CTextDocument*>(pFrame->GetSubset()) : nullptr;
        return p ? p->m_sData : std::string("<none>");
    }
    // The selector that is up.
    CFileSelector* Selector() const { return ActiveSelector(m_model); }
    // Types the name into the selector that is up and chooses OK.
    void ChooseName(std::wstring const& sName, int* piMode = nullptr)
    {
        m_input.Call(
            [this, piMode]
            {
                CFileSelector* p = Selector();
                ASSERT_NE(p, nullptr);
                if (piMode)
                    *piMode = p->GetParams().m_lMode;
                CWnd* pEdit = p->GetWnd()->GetDlgItem(CFileSelector::eNameId);
                ASSERT_NE(pEdit, nullptr);
                m_model.SetFocus(pEdit->GetHandle());
                pEdit->SendMessage(eEmSetSel, 0, -1);
            });
        m_input.Type(sName).Tab().Click(CFileSelector::eOkId);
    }
    // Selects the selector's rows by name and chooses OK.
    void ChooseRows(std::vector<std::wstring> const& names)
    {
        m_input.Call(
            [this, names]
            {
                CFileSelector* p = Selector();
                ASSERT_NE(p, nullptr);
                ListAndSelect(*p, names);
            });
        m_input.Click(CFileSelector::eOkId);
    }
    // A document file of the type with the text, written through a document of its own.
    void WriteDocument(std::uint16_t uwType, std::wstring const& sPath, std::string const& sText)
    {
        CCommandDocument doc(uwType, &g_pFileSubsystem->GetFileManager(), CFileSpec(CStr(sPath)),
                             CCoordSubset::eModeEdit);
        doc.Connect();
        doc.m_sData = sText;
        ASSERT_NE(doc.Save(CFileSpec()), 0);
        doc.GetRootFile()->Commit();
    }

    CFakeSamples m_samples;
};

// The road of one sample: New opens a numbered frame on a new sample with the next sample
// ID; Save asks for a name in mode 15 and writes it with the program's name in attribute 0;
// Close; Open lists it and opens it with what was saved.
TEST_F(FileCommandsTest, ANewSampleIsSavedClosedAndOpenedAgain)
{
    int iMode = 0;
    std::vector<std::wstring> listed;
    m_input.Call(
        [&]
        {
            SendCommand(CMainFrameBase::eNewCommand);
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_TRUE(Frames()[0]->IsNewDocument());
            EXPECT_EQ(TextOf(Frames()[0]), "ID-1");
            EXPECT_EQ(m_samples.m_iApplied, 1);
            EXPECT_EQ(Frame().GetActiveDocumentFrame(0, false), Frames()[0]);
        });
    m_input.Call([&]
                 { m_model.PostMessage(FrameHandle(), eWmCommand, CMainFrameBase::eSaveCommand); });
    ChooseName(L"first.SMP", &iMode);
    m_input.Call(
        [&]
        {
            EXPECT_EQ(iMode, CFileSelector::eModeSaveSample);
            CFileSpec const saved(CStr(Data() + L"first.SMP"));
            EXPECT_TRUE(saved.FileExists());
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_EQ(Frames()[0]->GetSubset()->GetFileSpec(), saved);
            EXPECT_FALSE(Frames()[0]->IsNewDocument());
            EXPECT_EQ(g_pFileSubsystem->GetFileManager().GetCachedAttribute(saved, 0),
                      CStr(L"4175"));
            SendCommand(CMainFrameBase::eCloseCommand);
        });
    m_input.Call(
        [&]
        {
            EXPECT_TRUE(Frames().empty());
            m_model.PostMessage(FrameHandle(), eWmCommand, CMainFrameBase::eOpenCommand);
        });
    m_input.Call(
        [&]
        {
            CFileSelector* p = Selector();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetParams().m_lMode, 3);
            EXPECT_TRUE(p->GetParams().m_fColumn1640);
            EXPECT_TRUE(p->GetParams().m_fColumn1641);
            for (SFileListRow const& row : p->GetEntries())
                listed.push_back(row.m_sFileName.Text());
        });
    ChooseRows({L"first.SMP"});
    m_input.Call(
        [&]
        {
            EXPECT_NE(std::find(listed.begin(), listed.end(), L"first.SMP"), listed.end());
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_EQ(TextOf(Frames()[0]), "ID-1");
            EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
        });
    EXPECT_EQ(Run(), 0);
}

// Save of a new sample proposes its default name with the samples' extension, which the
// selector takes as it stands: OK is enabled before anything is typed.
TEST_F(FileCommandsTest, SaveOfANewSampleProposesItsNameWithTheSampleExtension)
{
    std::wstring sProposed;
    bool fOkEnabled = false;
    m_input.Call(
        [&]
        {
            SendCommand(CMainFrameBase::eNewCommand);
            m_model.PostMessage(FrameHandle(), eWmCommand, CMainFrameBase::eSaveCommand);
        });
    m_input.Call(
        [&]
        {
            CFileSelector* p = Selector();
            ASSERT_NE(p, nullptr);
            sProposed = p->GetFileNameText().Text();
            CWnd* pOk = p->GetWnd()->GetDlgItem(CFileSelector::eOkId);
            ASSERT_NE(pOk, nullptr);
            fOkEnabled = pOk->IsEnabled();
        });
    m_input.Click(CFileSelector::eOkId);
    m_input.Call(
        [&]
        {
            EXPECT_EQ(sProposed, L"ID-1.SMP");
            EXPECT_TRUE(fOkEnabled);
            EXPECT_TRUE(CFileSpec(CStr(Data() + L"ID-1.SMP")).FileExists());
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_FALSE(Frames()[0]->IsNewDocument());
        });
    EXPECT_EQ(Run(), 0);
}

// A document without a file yet is proposed under its title, a dot in it kept, with its
// kind's extension, and OK takes that name.
TEST_F(FileCommandsTest, SaveAsProposesATitleWithTheKindsExtension)
{
    std::wstring sProposed;
    CFileSpec chosen;
    m_input.Call(
        [&]
        {
            CCommandDocument method(1420, &g_pFileSubsystem->GetFileManager(),
                                    CFileSpec(CStr(Data() + L"new.MTH")), CCoordSubset::eModeEdit);
            method.Connect();
            method.SetTitle(CStr(L"Run 1.5"));
            m_input.Call(
                [&]
                {
                    CFileSelector* p = Selector();
                    ASSERT_NE(p, nullptr);
                    sProposed = p->GetFileNameText().Text();
                });
            m_input.Click(CFileSelector::eOkId);
            chosen = Frame().ChooseSaveAsPath(&method);
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(sProposed, L"Run 1.5.MTH");
    EXPECT_EQ(chosen.GetFileName().Text(), L"Run 1.5.MTH");
}

// The default document belongs to the file subsystem: its frame, once closed, leaves it
// standing for Open, which names its files from it, and for the next new sample.
TEST_F(FileCommandsTest, AClosedDefaultDocumentFrameLeavesTheDefaultDocument)
{
    CCoordSubset* pDefault = nullptr;
    m_input.Call(
        [&]
        {
            pDefault = g_pFileSubsystem->GetTypeData(1401);
            ASSERT_NE(pDefault, nullptr);
            SendCommand(CMainFrameBase::eEditDefaultCommand);
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_EQ(Frames()[0]->GetSubset(), pDefault);
            SendCommand(CMainFrameBase::eCloseCommand);
        });
    m_input.Call(
        [&]
        {
            EXPECT_TRUE(Frames().empty());
            EXPECT_EQ(g_pFileSubsystem->GetTypeData(1401), pDefault);
            EXPECT_TRUE(pDefault->IsLoaded());
            m_model.PostMessage(FrameHandle(), eWmCommand, CMainFrameBase::eOpenCommand);
        });
    m_input.Call([&] { EXPECT_NE(Selector(), nullptr); });
    m_input.Key(eVkEscape);
    m_input.Call(
        [&]
        {
            EXPECT_EQ(Selector(), nullptr);
            SendCommand(CMainFrameBase::eNewCommand);
            ASSERT_EQ(Frames().size(), 1u);
            EXPECT_EQ(TextOf(Frames()[0]), "ID-1");
            EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
        });
    EXPECT_EQ(Run(), 0);
}

class FileCommandsOnFilesTest : public FileCommandsTest
{
protected:
    // Opens the files by typing their names into the open selector, one selection each.
    void OpenByName(std::wstring const& sName)
    {
        m_input.Call(
            [this]
            { m_model.PostMessage(FrameHandle(), eWmCommand, CMainFrameBase::eOpenCommand); });
        ChooseName(sName);
    }
    // Save as on the active frame, the name typed into the selector.
    void SaveAs(std::wstring const& sName)
    {
        m_input.Call(
            [this]
            {
                Frame().UpdateFileMenu(false);
                m_model.PostMessage(FrameHandle(), eWmCommand, CMainFrameBase::eSaveAsCommand);
            });
        ChooseName(sName);
    }
    CContainer* Active() const { return Frame().GetActiveDocumentFrame(0, false); }
    // The sample's text as its file holds it.
    std::string StoredText(std::wstring const& sPath)
    {
        CCommandDocument reread(1401, &g_pFileSubsystem->GetFileManager(), CFileSpec(CStr(sPath)),
                                CCoordSubset::eModeReadOnly);
        reread.ConnectAndLoad();
        return reread.m_sData;
    }
    CStr Attribute(std::wstring const& sPath, std::int16_t iId)
    {
        CFileManager& manager = g_pFileSubsystem->GetFileManager();
        CSubsetFile* pFile =
            manager.OpenFile(nullptr, CFileSpec(CStr(sPath)), CFileManager::eModeRead, 1,
                             CFileManager::eKindReadOnly);
        if (!pFile)
            return CStr(L"<none>");
        CStr const s = pFile->GetAttribute(iId);
        manager.CloseFileFor(nullptr, pFile);
        return s;
    }
    std::set<std::int16_t> Segments(std::wstring const& sPath)
    {
        CFileManager& manager = g_pFileSubsystem->GetFileManager();
        CSubsetFile* pFile =
            manager.OpenFile(nullptr, CFileSpec(CStr(sPath)), CFileManager::eModeRead, 1,
                             CFileManager::eKindReadOnly);
        if (!pFile)
            return {};
        std::set<std::int16_t> const ids = pFile->GetSegmentIds();
        manager.CloseFileFor(nullptr, pFile);
        return ids;
    }
};

// Save as a method from a sample: the method file has the sample's record and its own, the
// program's name in attribute 0, and its frame stands where the sample's stood.
TEST_F(FileCommandsOnFilesTest, SaveAsAMethodReplacesTheSampleFrameInPlace)
{
    SRect rcSample;
    m_input.Call([&] { WriteDocument(1401, Data() + L"s.SMP", "ID-7"); });
    OpenByName(L"s.SMP");
    m_input.Call(
        [&]
        {
            ASSERT_EQ(Frames().size(), 1u);
            rcSample = Frames()[0]->GetWnd()->GetRect();
        });
    SaveAs(L"m.MTH");
    m_input.Call(
        [&]
        {
            std::wstring const sMethod = Data() + L"m.MTH";
            ASSERT_EQ(Frames().size(), 1u);
            CContainer* pFrame = Frames()[0];
            EXPECT_EQ(pFrame->GetSubset()->GetSubsetId(), 1420);
            EXPECT_EQ(pFrame->GetSubset()->GetFileSpec(), CFileSpec(CStr(sMethod)));
            EXPECT_EQ(pFrame->GetWnd()->GetRect().m_left, rcSample.m_left);
            EXPECT_EQ(pFrame->GetWnd()->GetRect().m_top, rcSample.m_top);
            EXPECT_EQ(m_samples.m_iResets, 1);
            EXPECT_EQ(Attribute(sMethod, 0), CStr(L"4175"));
            EXPECT_EQ(Segments(sMethod), (std::set<std::int16_t>{100, 1401, 1420}));
            // The sample's own file is as it was.
            EXPECT_EQ(Segments(Data() + L"s.SMP"), (std::set<std::int16_t>{100, 1401}));
            EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(FileCommandsOnFilesTest, OpeningAShownFileActivatesItsFrame)
{
    m_input.Call(
        [&]
        {
            WriteDocument(1401, Data() + L"a.SMP", "A");
            WriteDocument(1401, Data() + L"b.SMP", "B");
        });
    OpenByName(L"a.SMP");
    OpenByName(L"b.SMP");
    m_input.Call([&] { EXPECT_EQ(TextOf(Active()), "B"); });
    OpenByName(L"a.SMP");
    m_input.Call(
        [&]
        {
            EXPECT_EQ(Frames().size(), 2u);
            EXPECT_EQ(TextOf(Active()), "A");
        });
    EXPECT_EQ(Run(), 0);
}

// Of three chosen files the middle one holds no document of the program: it is named with
// 2719, and the two others open.
TEST_F(FileCommandsOnFilesTest, SeveralFilesOpenInTurnAndAFailingOneIsNamed)
{
    m_input.Call(
        [&]
        {
            WriteDocument(1401, Data() + L"a.SMP", "A");
            WriteDocument(1401, Data() + L"c.SMP", "C");
            CCommandDocument other(999, &g_pFileSubsystem->GetFileManager(),
                                   CFileSpec(CStr(Data() + L"b.SMP")), CCoordSubset::eModeEdit);
            other.Connect();
            other.GetRootFile()->SetAttribute(3, CStr(L"8"));
            other.GetRootFile()->SetAttribute(0, CStr(L"4175"));
            ASSERT_NE(other.Save(CFileSpec()), 0);
            other.GetRootFile()->Commit();
        });
    m_input.Call([this]
                 { m_model.PostMessage(FrameHandle(), eWmCommand, CMainFrameBase::eOpenCommand); });
    ChooseRows({L"a.SMP", L"b.SMP", L"c.SMP"});
    m_input.Call(
        [&]
        {
            std::vector<std::string> texts;
            for (CContainer* p : Frames())
                texts.push_back(TextOf(p));
            // They open in the list's order, which is the selector's.
            std::sort(texts.begin(), texts.end());
            EXPECT_EQ(texts, (std::vector<std::string>{"A", "C"}));
            std::wstring const sFailed =
                CStr(FormatFromStringId(CMainFrameBase::eOpenFailedText) %
                     CFileSpec(CStr(Data() + L"b.SMP")).GetCompactText(54).Text() %
                     CStr(static_cast<unsigned int>(CMainFrameBase::eNoDocumentText)).Text())
                    .Text();
            EXPECT_EQ(Boxes(), std::vector<std::wstring>{sFailed});
        });
    EXPECT_EQ(Run(), 0);
}

// A method file without a status gets "8" before its editor opens; a sample keeps its own.
TEST_F(FileCommandsOnFilesTest, AMethodWithoutStatusGetsEightAndASampleIsLeftAlone)
{
    std::wstring const sMethod = Data() + L"m.MTH";
    std::wstring const sSample = Data() + L"z.SMP";
    m_input.Call(
        [&]
        {
            WriteDocument(1420, sMethod, "M");
            CCommandDocument sample(1401, &g_pFileSubsystem->GetFileManager(),
                                    CFileSpec(CStr(sSample)), CCoordSubset::eModeEdit);
            sample.Connect();
            sample.GetRootFile()->SetAttribute(3, CStr(L"0"));
            ASSERT_NE(sample.Save(CFileSpec()), 0);
            sample.GetRootFile()->Commit();
            EXPECT_EQ(Attribute(sMethod, 3), CStr());
        });
    OpenByName(L"m.MTH");
    OpenByName(L"z.SMP");
    m_input.Call(
        [&]
        {
            EXPECT_EQ(Frames().size(), 2u);
            EXPECT_EQ(Attribute(sMethod, 3), CStr(L"8"));
            EXPECT_EQ(Attribute(sSample, 3), CStr(L"0"));
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(FileCommandsOnFilesTest, SaveAsToItsOwnPathKeepsTheFrame)
{
    m_model.SetResponder([](SMessageBoxRequest const&) { return int(eIdYes); });
    CContainer* pBefore = nullptr;
    m_input.Call([&] { WriteDocument(1401, Data() + L"a.SMP", "A"); });
    OpenByName(L"a.SMP");
    m_input.Call(
        [&]
        {
            pBefore = Active();
            ASSERT_NE(pBefore, nullptr);
            dynamic_cast<CTextDocument*>(pBefore->GetSubset())->m_sData = "A2";
            pBefore->SetModified(true);
        });
    SaveAs(L"a.SMP");
    m_input.Call(
        [&]
        {
            EXPECT_EQ(Frames(), std::vector<CContainer*>{pBefore});
            EXPECT_FALSE(pBefore->IsModified());
            EXPECT_EQ(StoredText(Data() + L"a.SMP"), "A2");
        });
    EXPECT_EQ(Run(), 0);
}

// Another frame holds the chosen file: 1772 names it and nothing is written.
TEST_F(FileCommandsOnFilesTest, SaveAsOverAFileOpenInAnotherFrameIsRefused)
{
    m_model.SetResponder([](SMessageBoxRequest const&) { return int(eIdYes); });
    m_input.Call(
        [&]
        {
            WriteDocument(1401, Data() + L"a.SMP", "A");
            WriteDocument(1401, Data() + L"b.SMP", "B");
        });
    OpenByName(L"a.SMP");
    OpenByName(L"b.SMP");
    SaveAs(L"a.SMP");
    m_input.Call(
        [&]
        {
            EXPECT_EQ(Frames().size(), 2u);
            std::wstring const sRefused =
                CStr(FormatFromStringId(CMainFrameBase::eOpenElsewhereText) % L"a.SMP").Text();
            std::vector<std::wstring> const boxes = Boxes();
            EXPECT_NE(std::find(boxes.begin(), boxes.end(), sRefused), boxes.end());
            EXPECT_EQ(StoredText(Data() + L"a.SMP"), "A");
        });
    EXPECT_EQ(Run(), 0);
}

// In sign-in mode without a signed-in developer save as is greyed, and save too for every
// type but 300; without sign-in both are there while a frame is active.
TEST_F(FileCommandsOnFilesTest, SignInModeGreysSaveAsAndSave)
{
    m_input.Call([&] { WriteDocument(1401, Data() + L"a.SMP", "A"); });
    OpenByName(L"a.SMP");
    m_input.Call(
        [&]
        {
            auto const greyed = [&](unsigned int uId)
            { return (Menu().GetMenuState(uId) & eMfGrayed) != 0; };
            Frame().UpdateFileMenu(false);
            EXPECT_FALSE(greyed(CMainFrameBase::eSaveAsCommand));
            EXPECT_FALSE(greyed(CMainFrameBase::eSaveCommand));
            EXPECT_FALSE(greyed(CMainFrameBase::eCloseAllCommand));
            Frame().UpdateFileMenu(true);
            EXPECT_TRUE(greyed(CMainFrameBase::eSaveAsCommand));
            SetOptionKey(8);
            Frame().UpdateFileMenu(false);
            EXPECT_TRUE(greyed(CMainFrameBase::eSaveAsCommand));
            EXPECT_TRUE(greyed(CMainFrameBase::eSaveCommand));
            ClearOptionKey(8);
            SendCommand(CMainFrameBase::eCloseAllCommand);
        });
    m_input.Call(
        [&]
        {
            auto const greyed = [&](unsigned int uId)
            { return (Menu().GetMenuState(uId) & eMfGrayed) != 0; };
            Frame().UpdateFileMenu(false);
            EXPECT_TRUE(Frames().empty());
            EXPECT_TRUE(greyed(CMainFrameBase::eSaveCommand));
            EXPECT_TRUE(greyed(CMainFrameBase::eCloseCommand));
            EXPECT_TRUE(greyed(CMainFrameBase::eSaveAllCommand));
        });
    EXPECT_EQ(Run(), 0);
}
} // namespace
