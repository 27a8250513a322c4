// The document frame on real container files in a temporary folder: editing and saving, read
// back by tests/fixtures/container_ref.py; the questions of closing (1710, 1712), a save with
// a field in error, a request of the hub to close the file, a sub-frame's changes going to
// its parent, a file of another program, and sign-in mode's save right and change log.
#include "containerreadback.h"
#include "frametestenv.h"
#include "listboxfield.h"
#include "saveasmessagebox.h"
#include "vxview.h"

namespace
{
// Cuts each character of the path to one byte for the reader, which works for plain ASCII paths.
SReadBack ReadWithReference(std::wstring const& sFile)
{
    return ReadBack(std::string(sFile.begin(), sFile.end()));
}

// The blob record image of a sample holding the text.
std::string Record(std::string const& sBlob)
{
    // A marker byte and the length, low byte first, come before the text: for "Alumina\n1.5", 11
    // characters, the head is 01 0B 00 00 00.
    std::string s(1, '\x01');
    std::uint32_t const n = static_cast<std::uint32_t>(sBlob.size());
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    return s + sBlob;
}

// Gives an empty string when the file holds no sample record. That cannot be mistaken for a stored
// one, because Record returns at least five bytes.
std::string StoredRecord(std::wstring const& sFile)
{
    SReadBack const r = ReadWithReference(sFile);
    EXPECT_EQ(r.m_iExit, 0);
    auto const it = r.m_Segments.find(s_uwSampleType);
    return it == r.m_Segments.end() ? std::string() : it->second;
}

// The setting is made in the constructor because OpenFrame reads it when the frame chooses its
// first page.
class DocumentFrame : public FrameTest
{
protected:
    DocumentFrame() { m_pSubsystem->m_fUserType1 = 1; } // the full editor page first
};

TEST_F(DocumentFrame, StandsOnTheFullPageWithTabsStripAndPageCombo)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->GetViewKind(), CContainer::eViewFull);
    EXPECT_EQ(pFrame->GetPage(), 1);
    ASSERT_NE(pFrame->GetTabs(), nullptr);
    EXPECT_EQ(pFrame->GetEditors().size(), 2u);
    // Tab and Shift+Tab go from the tabs through the editors to the strip.
    auto const views = [&]
    {
        // The list of views can hold null entries, which are left out, so that the comparison
        // below sees just the views that exist, in tab order.
        std::vector<CVXFrameInterface const*> v;
        for (CVXFrameInterface* p : pFrame->GetViews())
            if (p)
                v.push_back(p);
        return v;
    };
    using TViews = std::vector<CVXFrameInterface const*>;
    EXPECT_EQ(views(), (TViews{pFrame->GetTabs(), pFrame->GetEditors()[0], pFrame->GetEditors()[1],
                               pFrame->GetStrip()}));
    EXPECT_EQ(pFrame->GetActiveView(), pFrame->GetEditors()[0]);
    ASSERT_NE(pFrame->GetPageCombo(), nullptr);
    // The basic and the full page; the sample reports no report page here, so nothing follows
    // them.
    EXPECT_EQ(pFrame->GetPageCombo()->GetCount(), 2);
    ASSERT_NE(pFrame->GetReportButton(), nullptr);
    ASSERT_NE(pFrame->GetSaveButton(), nullptr);
    // Nothing has been changed yet, so there is nothing to save.
    EXPECT_FALSE(pFrame->GetSaveButton()->GetSafeWnd()->IsEnabled());
    EXPECT_EQ(m_main.m_frames, std::vector<CContainer*>{pFrame});
    EXPECT_TRUE(pFrame->GetSubset()->IsInEditor());
    // The title is the full path with a blank after it.
    EXPECT_EQ(pFrame->GetWnd()->GetText(), sFile + L" ");

    // Choosing the basic page in the combo builds it with its one editor.
    pFrame->SetPage(0);
    EXPECT_EQ(pFrame->GetShownPage(), 0);
    EXPECT_EQ(pFrame->GetEditors().size(), 1u);
    // The basic page has no tabs, so the order of the views now starts at its one editor.
    EXPECT_EQ(pFrame->GetTabs(), nullptr);
    EXPECT_EQ(views(), (TViews{pFrame->GetEditors()[0], pFrame->GetStrip()}));

    // Destroying the window also takes the frame off the main window's list.
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    EXPECT_TRUE(m_main.m_frames.empty());
}

// Each editor page gets the frame's room for its editors whole, below the shown tabs, when
// the page combo changes to it: the full page's tabs take room the basic page had not.
using BasicPageFrame = FrameTest;
// Runs on the plain fixture, without the full-page setting, so the frame opens on page 0.
TEST_F(BasicPageFrame, EachEditorPageFitsItsEditorsAndShowsItsTabs)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->GetPage(), 0);
    // A window counts as visible just when its parents are shown as well, so the frame has to be
    // shown before the checks below.
    pFrame->GetWnd()->ShowWindow(true);
    // Going from basic to full, back and to full again checks that the room for the tabs is added,
    // given back and added once more.
    for (int iPage : {1, 0, 1})
    {
        pFrame->SetPage(iPage);
        ASSERT_NE(pFrame->GetCurrentEditor(), nullptr) << iPage;
        CWnd const* pEditor = pFrame->GetCurrentEditor()->GetWnd();
        // The fixture's editors are 320 x 120.
        EXPECT_EQ(pEditor->GetClientRect().Height(), 120) << iPage;
        EXPECT_EQ(pEditor->GetClientRect().Width(), 320) << iPage;
        EXPECT_TRUE(pEditor->IsWindowVisible()) << iPage;
        CTabPanel* pTabs = pFrame->GetTabs();
        // Tabs have to be there on page 1 and missing on page 0; comparing the two conditions
        // covers both.
        EXPECT_EQ(pTabs != nullptr, iPage == 1);
        if (pTabs)
        {
            EXPECT_TRUE(pTabs->GetWnd()->IsWindowVisible());
            // The editor starts exactly where the tabs end, so neither covers the other and no gap
            // is left.
            EXPECT_EQ(pEditor->GetRect().m_top, pTabs->GetWnd()->GetRect().m_bottom);
        }
    }
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

// An edit that adds or renames a report page shows in the page combo at once.
TEST_F(DocumentFrame, ThePageComboFollowsAnEditOfTheReportPages)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    ASSERT_NE(pFrame->GetPageCombo(), nullptr);
    Sample(pFrame).m_fNameIsReport = true;
    // The first name adds the report page and the second renames it, so the count stays at 3 both
    // times: two editor pages and one report page. The frame is left open and goes with the MDI
    // client in the fixture's destructor.
    for (wchar_t const* pszName : {L"Density", L"Pores"})
    {
        Edit(pFrame, &CFrameTestSample::m_sName, pszName);
        ASSERT_EQ(pFrame->GetPageCombo()->GetCount(), 3);
        EXPECT_TRUE(pFrame->GetPageCombo()->GetItemText(2) == CStr(pszName));
        // The item's data is the page number, here the first one after the editor pages 0 and 1.
        EXPECT_EQ(pFrame->GetPageCombo()->GetItemData(2), 2u);
    }
}

TEST_F(DocumentFrame, AnEditIsSavedAndTheReferenceReaderReadsItBack)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    // The edit alone has to mark the frame modified and enable the save button.
    Edit(pFrame, &CFrameTestSample::m_sName, L"Zirconia");
    EXPECT_TRUE(pFrame->IsModified());
    EXPECT_TRUE(pFrame->GetSaveButton()->GetSafeWnd()->IsEnabled());

    EXPECT_EQ(pFrame->SaveDocument(1), 1);
    EXPECT_FALSE(pFrame->IsModified());
    EXPECT_TRUE(m_shown.empty());
    // The main window is told once to drop what it remembers of the file, since the save changes
    // it.
    EXPECT_EQ(m_main.m_forgotten, std::vector<std::wstring>{sFile});
    SReadBack const r = ReadWithReference(sFile);
    ASSERT_EQ(r.m_iExit, 0);
    // The mass was not touched, yet it has to be there: the record is written whole.
    EXPECT_EQ(r.m_Segments.at(s_uwSampleType), Record("Zirconia\n1.5"));
    EXPECT_EQ(r.m_Attributes.at(0), "4175");
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

// The save shows the values again; a list that chooses its item again on the way is no edit.
TEST_F(DocumentFrame, TheRefreshAfterASaveLeavesTheDocumentUnmodified)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    // Editor 0 is also the current one, so the mark set by Edit and the added list are on the same
    // editor.
    Editor* const pEditor = pFrame->GetEditors()[0];
    SCreateParams list;
    list.m_eKind = EWndKind::eListBox;
    list.m_iId = 1003;
    list.m_uStyle = eWsChild | eWsVisible;
    list.m_rect = SRect{100, 50, 260, 100};
    list.m_hParent = pEditor->GetWnd()->GetHandle();
    pEditor->GetWnd()->GetModel().CreateWindow(list);
    auto* pList = new CVXListBoxField(1003);
    pList->AddItemData(CStr(L"one"), 1, true);
    pEditor->AddField(pList);
    // Binding again connects the list field, which was added after the editor's first binding.
    pEditor->BindFields();
    Edit(pFrame, &CFrameTestSample::m_sName, L"Zirconia");
    EXPECT_EQ(pFrame->SaveDocument(1), 1);
    // If the list's renewed choice during the refresh counted as an edit, the frame would be
    // modified again right after the save.
    EXPECT_FALSE(pFrame->IsModified());
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(DocumentFrame, AFileWithoutAProgramNameGetsThisProgramsOnSaving)
{
    std::wstring const sFile = Path(L"anonymous.smp");
    MakeSampleFile(sFile, "Alumina\n1.5", L"");
    CContainer* pFrame = OpenFrame(sFile);
    // A missing name is not another program's name, so the save needs no question and writes the
    // program's own name into attribute 0.
    EXPECT_FALSE(pFrame->IsForeignApplicationFile());
    Edit(pFrame, &CFrameTestSample::m_sMass, L"1.75");
    EXPECT_EQ(pFrame->SaveDocument(1), 1);
    SReadBack const r = ReadWithReference(sFile);
    EXPECT_EQ(r.m_Segments.at(s_uwSampleType), Record("Alumina\n1.75"));
    EXPECT_EQ(r.m_Attributes.at(0), "4175");
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

// Another user of the file: announces codes and changes of the file's state.
class CFileUser : public CBaseVXI
{
public:
    // This client takes no part in others' traffic: it ignores notices and answers requests as not
    // concerned, so the results come from the frame alone.
    explicit CFileUser(Hub* pHub) : CBaseVXI(pHub) {}
    void OnNotify(SSubsetKey const&, CBaseRequest&) override {}
    int OnRequest(SSubsetKey const&, CBaseRequest&) override { return CBaseRequest::eNotConcerned; }
    // Connects to the file's key and then sends the code either as a request, which clients
    // answer, or as a notice to all.
    void Send(std::wstring const& sPath, std::int32_t lKind, std::int32_t lCode, bool fAsRequest)
    {
        CodeRequest code(4, lKind);
        code.SetCode(lCode, 0, nullptr);
        SSubsetKey const key = m_pHub->Connect(this, 0, CStr(sPath), 1);
        if (fAsRequest)
            m_pHub->AskClients(this, key, code);
        else
            m_pHub->Broadcast(this, key, code);
    }
};

TEST_F(DocumentFrame, TheHubsCodesReachThePartAndTheFilesStateSetsTheReportButton)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    CFileUser other(&m_pSubsystem->GetFileManager());
    other.Send(sFile, CContainer::eFrameNotifyKind, 0x12345, false);
    other.Send(sFile, 9, 7, false); // another kind: not for the part
    // The part's handler takes 16 bits, so 0x12345 arrives as 0x2345. The notice of kind 9 must
    // not appear in the list.
    EXPECT_EQ(Sample(pFrame).m_notified, std::vector<std::uint16_t>{0x2345});

    CWnd* pReport = pFrame->GetReportButton()->GetSafeWnd();
    struct SCase
    {
        std::int32_t m_lCode;
        bool m_fEnabled;
    };
    // From the second step on, the expected state is the opposite of the one before, so a code
    // that was ignored would fail the check.
    for (SCase const c : {SCase{0x8, false}, SCase{0x2, true}, SCase{0x0, false}, SCase{0x4, true}})
    {
        other.Send(sFile, CContainer::eFileStateRequestKind, c.m_lCode, true);
        EXPECT_EQ(pReport->IsEnabled(), c.m_fEnabled) << c.m_lCode;
    }
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(DocumentFrame, AFieldInErrorStopsTheSaveWith1711AndNothingIsWritten)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    Edit(pFrame, &CFrameTestSample::m_sName, L"");
    // The field is made invalid after the edit, so the frame is both modified and in error, and
    // the error has to win when it comes to the save button.
    pFrame->GetCurrentEditor()->FindField(1001)->SetValid(false, 1, false);
    EXPECT_TRUE(pFrame->HasErrors());
    EXPECT_FALSE(pFrame->GetSaveButton()->GetSafeWnd()->IsEnabled());

    // The save stops before writing: the message appears, the file keeps its old record and the
    // frame stays modified, so the user can correct the field.
    EXPECT_EQ(pFrame->SaveDocument(1), 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::wstring>{Text(CContainer::eCannotSaveWithErrorsText)});
    EXPECT_EQ(StoredRecord(sFile), Record("Alumina\n1.5"));
    EXPECT_TRUE(pFrame->IsModified());

    // Closing asks whether to discard (1712); No keeps the frame.
    m_shown.clear();
    EXPECT_EQ(pFrame->QuerySave(), 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::wstring>{Text(CContainer::eDiscardInvalidText)});
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(DocumentFrame, Closing1710AnsweredYesSavesNoDiscardsCancelKeeps)
{
    // The result tells whether closing may go on, not whether something was saved: No returns 1
    // just as Yes does. After No the name in memory is "Alumina" again, so the discarded edit is
    // gone from the record as well.
    struct SCase
    {
        char const* m_pszName;
        int m_iAnswer;
        std::int16_t m_iResult;
        std::string m_sStored;
        bool m_fModifiedAfter;
        wchar_t const* m_pszNameAfter;
    };
    SCase const cases[] = {
        {"yes", eAnswerOkYes, 1, "Zirconia\n1.5", false, L"Zirconia"},
        {"no", eAnswerNo, 1, "Alumina\n1.5", false, L"Alumina"},
        {"cancel", eAnswerCancel, 0, "Alumina\n1.5", true, L"Zirconia"},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::wstring const sFile = Path(L"alumina.smp");
        // The same path is used for all three cases, so the file is made anew to undo what the Yes
        // case stored.
        MakeSampleFile(sFile, "Alumina\n1.5");
        CContainer* pFrame = OpenFrame(sFile);
        Edit(pFrame, &CFrameTestSample::m_sName, L"Zirconia");
        m_shown.clear();
        m_answers = {c.m_iAnswer};
        EXPECT_EQ(pFrame->QuerySave(), c.m_iResult);
        ASSERT_EQ(m_shown.size(), 1u);
        EXPECT_EQ(m_shown[0].m_iKind, eMsgAskYesNoCancel);
        // The question names the document by the frame's title, so the expected text is built from
        // the title the window has now.
        EXPECT_EQ(m_shown[0].m_sText, CStr(FormatFromStringId(CContainer::eSaveChangesText) %
                                           pFrame->GetWnd()->GetText())
                                          .Text());
        EXPECT_EQ(pFrame->IsModified(), c.m_fModifiedAfter);
        EXPECT_EQ(Sample(pFrame).m_sName.Text(), c.m_pszNameAfter);
        EXPECT_EQ(StoredRecord(sFile), Record(c.m_sStored));
        // Cancel leaves the frame modified; the mark is cleared so that no change is pending when
        // the window goes.
        pFrame->SetModified(false);
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    }
}

// Another user of the file, which wants it closed under its editors.
class CClosingClient : public CBaseVXI
{
public:
    explicit CClosingClient(Hub* pHub) : CBaseVXI(pHub) {}
    void OnNotify(SSubsetKey const&, CBaseRequest&) override {}
    int OnRequest(SSubsetKey const&, CBaseRequest&) override { return CBaseRequest::eNotConcerned; }
    // Looks up the key without connecting to the file itself, asks the other clients with a
    // connect request in the given mode, and returns their answer.
    int AskToClose(std::wstring const& sPath, std::int32_t lMode)
    {
        CBaseRequest request(CBaseRequest::eKindConnect, lMode, CBaseRequest::ePayloadNone);
        return m_pHub->AskClients(this, m_pHub->FindKey(0, CStr(sPath)), request);
    }
};

TEST_F(DocumentFrame, ARequestToCloseTheFileWithUnsavedChangesAsks2076)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    CClosingClient other(&m_pSubsystem->GetFileManager());
    // Built while the frame stands, because it takes in the window's title; both questions below
    // have to show the same text.
    std::wstring const sAsked =
        CStr(FormatFromStringId(CContainer::eSaveBeforeCloseText) % pFrame->GetWnd()->GetText())
            .Text();

    // Modes other than the closing ones are none of the frame's business.
    Edit(pFrame, &CFrameTestSample::m_sName, L"Zirconia");
    // Mode 1 must neither ask nor save, even though a change is pending.
    EXPECT_EQ(other.AskToClose(sFile, 1), CBaseRequest::eNotConcerned);
    EXPECT_TRUE(m_shown.empty());

    m_answers = {eAnswerNo};
    // No refuses the request and keeps both the edit and the file as they are. The edit is
    // therefore still pending for the second try.
    EXPECT_EQ(other.AskToClose(sFile, 5), CBaseRequest::eRefuse);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].m_iKind, eMsgAskYesNo);
    EXPECT_EQ(m_shown[0].m_sText, sAsked);
    EXPECT_EQ(StoredRecord(sFile), Record("Alumina\n1.5"));
    EXPECT_TRUE(pFrame->IsModified());

    m_shown.clear();
    m_answers = {eAnswerOkYes};
    // Yes saves first and then accepts, so the file already holds the new name when the asking
    // client gets its answer.
    EXPECT_EQ(other.AskToClose(sFile, 7), CBaseRequest::eAccept);
    EXPECT_EQ(ShownTexts(), std::vector<std::wstring>{sAsked});
    EXPECT_EQ(StoredRecord(sFile), Record("Zirconia\n1.5"));
    // The frame closes once the request is through.
    m_model.RunUntil([] { return false; });
    // The close is carried out after the answer, in the message loop run above; pFrame must not be
    // used from here on.
    EXPECT_TRUE(m_main.m_frames.empty());
}

TEST_F(DocumentFrame, AModifiedSubFrameClosedWithYesMarksItsParentAndWritesNothing)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    // A sub-frame is opened for one editor of its parent, which the key identifies. That editor is
    // the one marked when the sub-frame hands its changes over.
    int const iKey = pFrame->GetEditorKey(pFrame->GetCurrentEditor());
    int const iSub = pFrame->AddSubFrame(iKey, nullptr);
    ASSERT_EQ(iSub, 0);
    CContainer* pSub = pFrame->GetSubFrame(iSub);
    ASSERT_NE(pSub, nullptr);
    // The parent stands at the client's left edge: the sub-frame goes right of it.
    SRect const rcParent = pFrame->GetWnd()->GetRect();
    // The sub-frame stands 30 to the right of the parent's right edge and 30 below its top.
    EXPECT_EQ(pSub->GetWnd()->GetRect().m_left, rcParent.m_right + 30);
    EXPECT_EQ(pSub->GetWnd()->GetRect().m_top, rcParent.m_top + 30);
    EXPECT_EQ(pSub->GetViewKind(), CContainer::eViewSubFrame);
    EXPECT_EQ(pSub->GetFrameKind(), CContainer::ePlainChildFrame);
    EXPECT_EQ(pSub->GetDocumentFrame(), pFrame);
    EXPECT_TRUE(pFrame->IsOwnFrame(pSub->GetWnd()->GetHandle()));
    // A sub-frame's own editor, as a part's editor makes one.
    auto* pEditor = new Editor(0, pSub, &Sample(pFrame), SRect{0, 0, 200, 80});
    pEditor->BindFields();
    ASSERT_EQ(pSub->GetCurrentEditor(), pEditor);
    // Starts from a clean state, so that the marks checked below can come from the sub-frame's
    // editor alone.
    pFrame->SetModified(false);
    EXPECT_FALSE(pFrame->IsModified());

    pEditor->SetModified(true);
    EXPECT_TRUE(pFrame->IsModified()); // through its sub-frame
    m_answers = {eAnswerOkYes};
    // The queued Yes answers the question of this close. Afterwards pSub and pEditor are gone and
    // must not be used.
    pSub->GetWnd()->SendMessage(eWmClose);
    EXPECT_EQ(pFrame->GetSubFrameCount(), 0u);
    // The sub-frame no longer exists, so the mark now has to sit on the parent's own editor. Yes
    // passed the change upward; the file is written when the parent is saved, as the unchanged
    // record below shows.
    EXPECT_TRUE(pFrame->IsModified());
    EXPECT_TRUE(pFrame->GetCurrentEditor()->IsModified());
    EXPECT_TRUE(pFrame->GetSaveButton()->GetSafeWnd()->IsEnabled());
    EXPECT_EQ(StoredRecord(sFile), Record("Alumina\n1.5"));
    pFrame->SetModified(false);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(DocumentFrame, AFileOfAnotherProgramAsks2391BeforeAnythingIsWritten)
{
    std::wstring const sFile = Path(L"foreign.smp");
    MakeSampleFile(sFile, "Alumina\n1.5", L"OtherLab");
    CContainer* pFrame = OpenFrame(sFile);
    EXPECT_TRUE(pFrame->IsForeignApplicationFile());
    Edit(pFrame, &CFrameTestSample::m_sName, L"Zirconia");

    // Cancelled: nothing is written and the main frame's save-as is not run.
    std::wstring sBoxText, sBoxCaption;
    // The input has to be queued before SaveDocument, which does not return while the box is open.
    // The call runs with the box active and copies its texts, and Escape then cancels it. A failed
    // assertion inside leaves just the lambda, so the Escape still closes the box.
    m_input
        .Call(
            [&]
            {
                TWndHandle const h = m_model.GetActiveWindow();
                CWnd* pBox = m_model.FromHandle(h);
                ASSERT_NE(pBox, nullptr);
                ASSERT_NE(pBox->GetDlgItem(CSaveAsMessageBox::eMessageId), nullptr);
                sBoxText = pBox->GetDlgItem(CSaveAsMessageBox::eMessageId)->GetText();
                sBoxCaption = pBox->GetText();
            })
        .Key(eVkEscape);
    EXPECT_EQ(pFrame->SaveDocument(0), 0);
    // The message names the program found in the file, and the box carries the frame's title as
    // its caption.
    EXPECT_EQ(sBoxText,
              CStr(FormatFromStringId(CContainer::eForeignFileText) % L"OtherLab").Text());
    EXPECT_EQ(sBoxCaption, pFrame->GetWnd()->GetText());
    EXPECT_TRUE(m_main.m_saveAs.empty());
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(StoredRecord(sFile), Record("Alumina\n1.5"));

    // Accepted: the main frame saves it under another name.
    m_main.m_fSaveAsResult = true;
    m_input.Key(eVkReturn);
    EXPECT_EQ(pFrame->SaveDocument(0), 1);
    // One call in all: the cancelled try added none.
    EXPECT_EQ(m_main.m_saveAs, std::vector<bool>{false});
    EXPECT_FALSE(pFrame->IsModified());
    // The fake main window reports success without writing, so the original file must be
    // unchanged: the frame itself may not write to another program's file, even after OK.
    EXPECT_EQ(StoredRecord(sFile), Record("Alumina\n1.5"));
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(DocumentFrame, ANewDocumentIsSavedThroughTheMainFramesSaveAs)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    // The file exists on disk; the flag alone makes the frame treat the document as new, with its
    // own title and another text on the save button.
    pFrame->SetNewDocument(true);
    EXPECT_EQ(pFrame->GetWnd()->GetText(),
              CStr(FormatFromStringId(CContainer::eNewDocumentText) % 1).Text());
    EXPECT_EQ(pFrame->GetSaveButton()->GetSafeWnd()->GetText(), Text(CContainer::eSaveNewText));
    Edit(pFrame, &CFrameTestSample::m_sName, L"Zirconia");
    // The fake's save-as reports failure at first, and the document has to stay new so that the
    // next save goes the same way.
    EXPECT_EQ(pFrame->SaveDocument(1), 0); // the save-as did not save
    EXPECT_TRUE(pFrame->IsNewDocument());
    m_main.m_fSaveAsResult = true;
    EXPECT_EQ(pFrame->SaveDocument(1), 1);
    EXPECT_FALSE(pFrame->IsNewDocument());
    // Both tries went through the save-as, the failed one included.
    EXPECT_EQ(m_main.m_saveAs, (std::vector<bool>{true, true}));
    pFrame->SetModified(false);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

// The option is set before a test opens its frame, because the frame takes its baseline when it
// opens. The base fixture's destructor clears it.
class SignInFrame : public DocumentFrame
{
protected:
    SignInFrame() { SetOptionKey(eOptionSignIn); }
};

TEST_F(SignInFrame, ASavedChangeWritesOneEntryAndASaveWithoutChangesNone)
{
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    // The baseline holds the values as they were opened; the change log is drawn from comparing
    // the record with it.
    ASSERT_NE(pFrame->GetBaseline(), nullptr);
    // Brings the mass's editor to the front, so that Edit marks the editor that shows the changed
    // value.
    pFrame->ShowEditor(1, false);
    Edit(pFrame, &CFrameTestSample::m_sMass, L"2.25");
    EXPECT_EQ(pFrame->SaveDocument(1), 1);
    // The save right is asked for once, with the document's type.
    EXPECT_EQ(m_signIn.m_asked, std::vector<int>{s_uwSampleType});
    // The entry is a header with the user, then the group's caption, then an indented line with
    // the label, the old and the new value: Mass, 1.5, 2.25. The unchanged name does not appear.
    std::wstring const sExpected =
        CStr(FormatFromStringId(CContainer::eChangeLogHeaderText) % L"LAB\\ann (developer)")
            .Text() +
        L"\r\nAnalysis conditions\r\n  " +
        CStr(FormatFromStringId(3664) % L"Mass" % L"1.5" % L"2.25").Text();
    EXPECT_EQ(m_samples.m_log, std::vector<std::wstring>{sExpected});
    EXPECT_EQ(StoredRecord(sFile), Record("Alumina\n2.25"));

    // Marked modified without a change: saved, nothing logged.
    pFrame->SetModified(true);
    EXPECT_EQ(pFrame->SaveDocument(1), 1);
    EXPECT_EQ(m_samples.m_log.size(), 1u);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(SignInFrame, ARoleThatMayNotEditOrALogThatFailsStopsTheSave)
{
    struct SCase
    {
        char const* m_pszName;
        bool m_fMayEdit;
        bool m_fLogWorks;
        unsigned int m_uiText;
    };
    // The role is refused with a working log, and the log fails with a permitted role, so each
    // message has one cause.
    SCase const cases[] = {
        {"role may not edit", false, true, CContainer::eMayNotSaveText},
        {"log refuses", true, false, CContainer::eChangeLogFailedText},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::wstring const sFile = Path(L"alumina.smp");
        MakeSampleFile(sFile, "Alumina\n1.5");
        // The fakes last through the whole test, so both flags are set again for each case, before
        // the frame opens.
        m_signIn.m_fMayEdit = c.m_fMayEdit;
        m_samples.m_fLogWorks = c.m_fLogWorks;
        m_shown.clear();
        CContainer* pFrame = OpenFrame(sFile);
        Edit(pFrame, &CFrameTestSample::m_sName, L"Zirconia");
        EXPECT_EQ(pFrame->SaveDocument(1), 0);
        // Both messages take the file's name without its folder, and then the user.
        EXPECT_EQ(ShownTexts(),
                  std::vector<std::wstring>{CStr(FormatFromStringId(c.m_uiText) % L"alumina.smp" %
                                                 L"LAB\\ann (developer)")
                                                .Text()});
        // A failed log entry has to stop the save before the file is written; otherwise a change
        // could be stored with no record of who made it.
        EXPECT_EQ(StoredRecord(sFile), Record("Alumina\n1.5"));
        EXPECT_TRUE(pFrame->IsModified());
        pFrame->SetModified(false);
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    }
}

TEST_F(SignInFrame, AnAnalystGetsNoPageCombo)
{
    // Set before the frame opens, since the strip's controls are made then.
    m_signIn.m_fAnalyst = true;
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    CContainer* pFrame = OpenFrame(sFile);
    EXPECT_EQ(pFrame->GetPageCombo(), nullptr);
    // An analyst loses the choice of pages but can still ask for a report.
    EXPECT_NE(pFrame->GetReportButton(), nullptr);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}
} // namespace
