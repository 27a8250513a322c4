// Record editors under a host frame that notes what they tell it, run through the window
// model: the modified and error states and the status line the host gets, undo through the
// record's snapshots, the editor's going, and the lock masks that reach a CVXIEditor over
// the data hub.
#include "editfield.h"
#include "editor.h"
#include "formstesting.h"
#include "lotrecord.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class CEditorLotRecord : public CTestLotRecord
{
public:
    CEditorLotRecord() : CTestLotRecord(CStr(L"Alumina"), CStr(L"A-1"), CStr(L"12")) {}
};

// The frame that hosts the editors, as the document frame does; it notes each call.
class CEditorTestHost : public CVXViewFrame, public CTabPanelContainer
{
public:
    bool SetupFrame() override { return true; }
    CVXViewFrame* GetContainerFrame() override { return this; }
    CWnd* GetContainerWnd() override { return GetWnd(); }
    void ShowEditor(int, bool) override {}
    void AddEditor(Editor* p) override { Note("AddEditor", p); }
    void UpdateButtons(CVXBaseView* p) override { Note("UpdateButtons", p); }
    void DisableButtons(CVXBaseView* p) override { Note("DisableButtons", p); }
    void CloseSubFramesOf(Editor* p) override { Note("CloseSubFramesOf", p); }
    void SetStatusText(CStr const& sText) override
    {
        m_sStatus = sText;
        m_calls.emplace_back("SetStatusText", nullptr);
    }

    // By the whole object: a view and an editor are the same one.
    template <class T> void Note(char const* pszWhat, T const* p)
    {
        m_calls.emplace_back(pszWhat, dynamic_cast<void const*>(p));
    }

    std::vector<std::pair<std::string, void const*>> m_calls;
    CStr m_sStatus{L"untouched"};
};

// Notes kind 11 of an editor and what its record held at that moment.
struct SEditorGoingListener
{
    int OnGoing(zEvent* p)
    {
        m_pSender = p->m_pSender;
        m_nId = p->m_nId;
        m_uiUndoAtThatTime = m_pRecord ? m_pRecord->GetUndoCount() : 0;
        ++m_iCalls;
        return 1;
    }

    CDataContainer* m_pRecord = nullptr;
    void* m_pSender = nullptr;
    std::uint32_t m_nId = 0;
    std::size_t m_uiUndoAtThatTime = 99;
    int m_iCalls = 0;
};

// Another user of the document: it sends lock masks and may refuse new connections.
class CEditorTestClient : public CBaseVXI
{
public:
    explicit CEditorTestClient(Hub* pHub) : CBaseVXI(pHub) {}
    void OnNotify(SSubsetKey const&, CBaseRequest&) override {}
    int OnRequest(SSubsetKey const&, CBaseRequest& request) override
    {
        return request.m_lKind == CBaseRequest::eKindConnect && m_fRefuse
                   ? CBaseRequest::eRefuse
                   : CBaseRequest::eNotConcerned;
    }
    void SendCode(SSubsetKey const& key, std::int32_t lKind, std::int32_t lCode)
    {
        CodeRequest code(4, lKind);
        code.SetCode(lCode, 0, nullptr);
        m_pHub->Broadcast(this, key, code);
    }

    bool m_fRefuse = false;
};

SSubsetKey EditorFileKey(int iId, wchar_t const* pszPath)
{
    SSubsetKey key;
    key.m_iId = iId;
    key.m_sPath = pszPath;
    return key;
}

class CEditorTest : public CFormsFrameTest
{
protected:
    static constexpr int s_iPage = 644;

    CEditorTest()
    {
        m_pHost = new CEditorTestHost;
        EXPECT_TRUE(m_pHost->CreateFrame(SRect{0, 0, 500, 300}));
        m_pHost->GetWnd()->ShowWindow(true);
    }
    // The page's three edits on the record's texts.
    template <class TEditor> TEditor* Bind(TEditor* pEditor)
    {
        for (int i = 0; i < 3; ++i)
            pEditor->AddField(new CVXTextEditField(1001 + i, &m_record.m_asText[i], 20,
                                                   CVXEditField::eOptPrintable, 0, 0));
        pEditor->BindFields();
        return pEditor;
    }
    Editor* NewEditor() { return Bind(new Editor(s_iPage, m_pHost, &m_record)); }
    CVXIEditor* NewHubEditor(wchar_t const* pszPath)
    {
        return Bind(new CVXIEditor(s_iPage, m_pHost, &m_record, &m_hub, pszPath));
    }
    std::wstring FieldText(Editor* pEditor, int iId)
    {
        return pEditor->FindField(iId)->GetWnd()->GetText();
    }
    ~CEditorTest() override
    {
        // The editors go while their record and hub are still there.
        if (CWnd* pClient = m_model.GetMdiClient(m_pMain->GetHandle()))
            m_model.DestroyWindow(pClient->GetHandle());
    }
    using TCalls = std::vector<std::pair<std::string, void const*>>;

    CEditorLotRecord m_record;
    Hub m_hub;
    CEditorTestHost* m_pHost = nullptr;
};

TEST_F(CEditorTest, RegistersWithItsHostAndReportsModifiedAndErrorStatesToIt)
{
    Editor* pEditor = NewEditor();
    // The form view empties the status line first.
    EXPECT_EQ(m_pHost->m_calls, (TCalls{{"SetStatusText", nullptr}, {"AddEditor", pEditor}}));
    ASSERT_NE(pEditor->GetWnd(), nullptr);
    EXPECT_EQ(pEditor->GetWnd()->GetParent(), m_pHost->GetWnd());
    EXPECT_EQ(pEditor->GetErrorHint().Text(), CStr(Editor::eErrorHintText).Text());
    EXPECT_FALSE(pEditor->GetErrorHint().IsEmpty());
    // The tab sentinels close the page's order at both ends.
    auto const& entries = pEditor->GetFieldEntries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.front().m_pField->GetControlId(), CVXField::eTabFirstId);
    EXPECT_EQ(entries.back().m_pField->GetControlId(), CVXField::eTabLastId);
    EXPECT_EQ(FieldText(pEditor, 1002), L"A-1");

    CVXField* pLot = pEditor->FindField(1002);
    m_pHost->m_calls.clear();
    pEditor->SetModified(true);
    pLot->SetValid(false, CVXField::eErrEmpty, false);
    pLot->SetValid(true, CVXField::eErrNone, false);
    EXPECT_TRUE(pEditor->IsModified());
    EXPECT_EQ(m_pHost->m_calls, (TCalls{{"UpdateButtons", pEditor},
                                        {"DisableButtons", pEditor},
                                        {"UpdateButtons", pEditor}}));
}

TEST_F(CEditorTest, AnEmptyStatusTextWhileAFieldIsInErrorShowsTheErrorHint)
{
    Editor* pEditor = NewEditor();
    struct SCase
    {
        bool m_fError;
        wchar_t const* m_pszText;
        std::wstring m_sShown;
    } const aCases[] = {
        {true, L"", CStr(Editor::eErrorHintText).Text()},
        {true, L"Enter the lot.", L"Enter the lot."},
        {false, L"", L""},
    };
    for (SCase const& c : aCases)
    {
        pEditor->FindField(1003)->SetValid(!c.m_fError, c.m_fError ? 1 : 0, false);
        pEditor->SetStatusText(CStr(c.m_pszText));
        EXPECT_EQ(m_pHost->m_sStatus.Text(), c.m_sShown) << c.m_fError << " " << c.m_pszText;
    }

    // As a person meets it: the count in error, then the focus on the name, whose own status
    // text is empty.
    pEditor->FindField(1003)->SetValid(false, CVXField::eErrRange, false);
    m_pHost->m_sStatus = L"";
    m_model.SetFocus(pEditor->FindField(1001)->GetWnd()->GetHandle());
    EXPECT_EQ(m_pHost->m_sStatus.Text(), CStr(Editor::eErrorHintText).Text());
}

TEST_F(CEditorTest, WithoutAHostTheStatesAreOnlyKept)
{
    auto pEditor = std::make_unique<Editor>(s_iPage, nullptr, &m_record);
    EXPECT_EQ(pEditor->GetWnd(), nullptr);
    pEditor->SetModified(true);
    EXPECT_TRUE(pEditor->IsModified());
    pEditor->SetStatusText(CStr(L"lost"));
    pEditor->OnFieldInvalid(nullptr);
    pEditor->OnFieldValid(nullptr);
    EXPECT_EQ(m_pHost->m_sStatus.Text(), L"untouched");
    // Undo needs no window.
    pEditor->SaveUndo();
    m_record.m_asText[0] = L"changed";
    pEditor->Undo();
    EXPECT_EQ(m_record.m_asText[0].Text(), L"Alumina");
}

TEST_F(CEditorTest, UndoRestoresTheLastSnapshotAndAlwaysLoadsTheFieldsAgain)
{
    Editor* pEditor = NewEditor();
    pEditor->SaveUndo();
    m_record.m_asText[1] = L"A-2";
    pEditor->SaveUndo();
    m_record.m_asText[1] = L"A-3";
    pEditor->RefreshFields();
    EXPECT_EQ(FieldText(pEditor, 1002), L"A-3");

    // The snapshot stays: undoing again comes back to it, not to an older one.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(pEditor->CanUndo());
        pEditor->Undo();
        EXPECT_EQ(m_record.m_asText[1].Text(), L"A-2");
        EXPECT_EQ(FieldText(pEditor, 1002), L"A-2");
        m_record.m_asText[1] = L"A-4";
    }
    EXPECT_EQ(m_record.GetUndoCount(), 2u);

    // No snapshot left: the record stays as it is and the fields show it.
    pEditor->DropUndo();
    EXPECT_FALSE(pEditor->CanUndo());
    m_record.m_asText[1] = L"B-7";
    pEditor->Undo();
    EXPECT_EQ(m_record.m_asText[1].Text(), L"B-7");
    EXPECT_EQ(FieldText(pEditor, 1002), L"B-7");

    // Switched off, undo neither restores nor drops; saving still takes snapshots.
    pEditor->EnableUndo(false);
    pEditor->SaveUndo();
    EXPECT_FALSE(pEditor->CanUndo());
    pEditor->DropUndo();
    EXPECT_EQ(m_record.GetUndoCount(), 1u);
    pEditor->EnableUndo(true);
    pEditor->DropUndo();
    EXPECT_EQ(m_record.GetUndoCount(), 0u);
}

TEST_F(CEditorTest, ASharedRecordIsEditedWhileItLivesThenThePlainOne)
{
    Editor* pEditor = NewEditor();
    auto pShared = std::make_shared<CEditorLotRecord>();
    pEditor->SetSharedData(pShared);
    EXPECT_EQ(pEditor->GetData(), pShared.get());
    pEditor->SaveUndo();
    EXPECT_EQ(pShared->GetUndoCount(), 1u);
    EXPECT_EQ(m_record.GetUndoCount(), 0u);
    pShared.reset();
    EXPECT_EQ(pEditor->GetData(), &m_record);

    pEditor->SetData(nullptr);
    EXPECT_EQ(pEditor->GetData(), nullptr);
    pEditor->SaveUndo();
    EXPECT_FALSE(pEditor->CanUndo());
    pEditor->Undo(); // reloads the fields all the same
    pEditor->DropUndo();
}

// Whether its window is destroyed or the editor is deleted first, the snapshots are gone
// before the listeners hear kind 11 (16), and the host closes the editor's sub-frames after.
TEST_F(CEditorTest, WhenTheWindowGoesTheSnapshotsAreDroppedAndTheListenersTold)
{
    for (bool fDeleteFirst : {false, true})
    {
        Editor* pEditor = NewEditor();
        pEditor->SaveUndo();
        pEditor->SaveUndo();
        SEditorGoingListener listener;
        listener.m_pRecord = &m_record;
        pEditor->AddHandler(&listener, &SEditorGoingListener::OnGoing, eEventFrameClose, 0);
        m_pHost->m_calls.clear();
        if (fDeleteFirst)
            delete pEditor;
        else
            m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
        EXPECT_EQ(listener.m_iCalls, 1) << fDeleteFirst;
        EXPECT_EQ(listener.m_pSender, static_cast<void*>(pEditor));
        EXPECT_EQ(listener.m_nId, Editor::eGoingEvent);
        EXPECT_EQ(listener.m_uiUndoAtThatTime, 0u);
        EXPECT_EQ(m_pHost->m_calls, (TCalls{{"CloseSubFramesOf", pEditor}}));
        EXPECT_TRUE(std::find(m_pHost->GetViews().begin(), m_pHost->GetViews().end(),
                              static_cast<CVXFrameInterface*>(pEditor)) ==
                    m_pHost->GetViews().end());
    }
}

TEST_F(CEditorTest, TheContentSizeSetsTheScrollSizes)
{
    Editor* pEditor = NewEditor();
    pEditor->SetContentSize(SPoint{900, 700});
    SRect const client = pEditor->GetWnd()->GetClientRect();
    SScrollInfo const h = pEditor->GetWnd()->GetScrollInfo(eSbHorz);
    SScrollInfo const v = pEditor->GetWnd()->GetScrollInfo(eSbVert);
    EXPECT_EQ(h.m_iMax, 899);
    EXPECT_EQ(h.m_iPage, client.Width());
    EXPECT_EQ(h.m_iLine, client.Width() / 10);
    EXPECT_EQ(v.m_iMax, 699);
    EXPECT_EQ(v.m_iPage, client.Height());
    EXPECT_EQ(v.m_iLine, client.Height() / 10);
}

// The lock list: A with bits 0x0003, B with 0x0004, masks sent by another user of the file.
TEST_F(CEditorTest, ALockMaskDisablesTheFieldsThatShareABitWithIt)
{
    CVXIEditor* pEditor = NewHubEditor(L"/data/lot a.smp");
    CVXField* pA = pEditor->FindField(1001);
    CVXField* pB = pEditor->FindField(1002);
    pEditor->AddLockField(pA, 0x0003);
    pEditor->AddLockField(pB, 0x0004);
    CEditorTestClient analysis(&m_hub);
    SSubsetKey const key = m_hub.Connect(&analysis, 0, CStr(L"/data/lot a.smp"), 1);
    EXPECT_EQ(pEditor->GetKey(), key);
    EXPECT_EQ(m_hub.GetMode(&pEditor->GetHubClient(), key), 1);

    struct SCase
    {
        bool m_fADisabledBefore;
        std::uint16_t m_uwMask;
        bool m_fKeepOthers;
        bool m_fAEnabled;
        bool m_fBEnabled;
    } const aCases[] = {
        {false, 0x0001, false, false, true},  {true, 0x0000, false, true, true},
        {false, 0x0002, false, false, true},  {true, 0x0004, false, true, false},
        {true, 0x0004, true, false, false},   {false, 0x0004, true, true, false},
        {false, 0x0007, false, false, false},
    };
    for (SCase const& c : aCases)
    {
        pA->Enable(!c.m_fADisabledBefore);
        pB->Enable(true);
        pEditor->ApplyLockMask(c.m_uwMask, c.m_fKeepOthers);
        EXPECT_EQ(pA->IsEnabled(), c.m_fAEnabled) << c.m_uwMask << " " << c.m_fKeepOthers;
        EXPECT_EQ(pB->IsEnabled(), c.m_fBEnabled) << c.m_uwMask << " " << c.m_fKeepOthers;
    }

    // Over the hub, with the high bits of the code left off; others are never kept.
    pA->Enable(false);
    analysis.SendCode(key, CVXIEditor::eLockNotification, 0x7FFF0004);
    EXPECT_TRUE(pA->IsEnabled());
    EXPECT_FALSE(pB->IsEnabled());
    analysis.SendCode(key, CVXIEditor::eLockNotification, 0);
    EXPECT_TRUE(pB->IsEnabled());
}

TEST_F(CEditorTest, OnlyLockMasksForItsOwnFileReachTheFields)
{
    CVXIEditor* pEditor = NewHubEditor(L"/data/lot a.smp");
    CVXField* pA = pEditor->FindField(1001);
    pEditor->AddLockField(pA, 0x0001);
    CodeRequest lock(1, CVXIEditor::eLockNotification);
    lock.SetCode(1, 0, nullptr);
    CodeRequest state(1, 5);
    state.SetCode(1, 0, nullptr);
    CDataRequest data;
    data.m_lKind = CVXIEditor::eLockNotification;
    // Says it carries a code but is no code request.
    CBaseRequest fake(CVXIEditor::eLockNotification, 1, CBaseRequest::ePayloadCode);
    struct SCase
    {
        char const* m_pszWhat;
        SSubsetKey m_Key;
        CBaseRequest* m_pNotification;
    } const aCases[] = {
        {"another segment", EditorFileKey(1420, L"/data/lot a.smp"), &lock},
        {"another document", EditorFileKey(0, L"/data/lot b.smp"), &lock},
        // Two files whose names differ only in case are two documents here.
        {"a name in other case", EditorFileKey(0, L"/data/LOT A.SMP"), &lock},
        {"another kind", EditorFileKey(0, L"/data/lot a.smp"), &state},
        {"a byte stream", EditorFileKey(0, L"/data/lot a.smp"), &data},
        {"no code request", EditorFileKey(0, L"/data/lot a.smp"), &fake},
    };
    for (SCase const& c : aCases)
    {
        pEditor->OnContainerNotify(c.m_Key, *c.m_pNotification);
        EXPECT_TRUE(pA->IsEnabled()) << c.m_pszWhat;
    }
    EXPECT_EQ(pEditor->OnContainerRequest(pEditor->GetKey(), lock), CBaseRequest::eNotConcerned);
    pEditor->OnContainerNotify(EditorFileKey(0, L"/data/lot a.smp"), lock);
    EXPECT_FALSE(pA->IsEnabled());

    // A passive user of the file sends nothing; the editor's client answers through the
    // hub as the editor does.
    CEditorTestClient passive(&m_hub);
    SSubsetKey const key = m_hub.Connect(&passive, 0, CStr(L"/data/lot a.smp"), 1);
    pA->Enable(true);
    m_hub.SetMode(&pEditor->GetHubClient(), key, Hub::eModePassive);
    passive.SendCode(key, CVXIEditor::eLockNotification, 1);
    EXPECT_TRUE(pA->IsEnabled());
    m_hub.SetMode(&pEditor->GetHubClient(), key, 1);
    EXPECT_EQ(m_hub.Request(&passive, key, state), CBaseRequest::eNotConcerned);
}

TEST_F(CEditorTest, TheHubConnectionLastsAsLongAsTheEditor)
{
    // Without a path the editor listens to nothing.
    CVXIEditor* pLoose = NewHubEditor(L"");
    EXPECT_TRUE(pLoose->GetKey().IsEmpty());
    EXPECT_EQ(m_hub.GetConnectionCount(), 0u);
    m_model.DestroyWindow(pLoose->GetWnd()->GetHandle());

    // A refused connection leaves the editor deaf too, also to masks on the file's key.
    CEditorTestClient owner(&m_hub);
    SSubsetKey const key = m_hub.Connect(&owner, 0, CStr(L"/data/lot a.smp"), 1);
    owner.m_fRefuse = true;
    CVXIEditor* pRefused = NewHubEditor(L"/data/lot a.smp");
    EXPECT_TRUE(pRefused->GetKey().IsEmpty());
    EXPECT_EQ(m_hub.GetConnectionCount(), 1u);
    pRefused->AddLockField(pRefused->FindField(1001), 1);
    CodeRequest lock(1, CVXIEditor::eLockNotification);
    lock.SetCode(1, 0, nullptr);
    pRefused->OnContainerNotify(GetEmptySubsetKey(), lock);
    EXPECT_TRUE(pRefused->FindField(1001)->IsEnabled());
    m_model.DestroyWindow(pRefused->GetWnd()->GetHandle());

    owner.m_fRefuse = false;
    CVXIEditor* pEditor = NewHubEditor(L"/data/lot a.smp");
    EXPECT_EQ(pEditor->GetKey(), key);
    EXPECT_EQ(m_hub.GetConnectionCount(), 2u);
    m_model.DestroyWindow(pEditor->GetWnd()->GetHandle());
    EXPECT_EQ(m_hub.GetConnectionCount(), 1u);
    owner.SendCode(key, CVXIEditor::eLockNotification, 1); // nobody left to tell
}
} // namespace
