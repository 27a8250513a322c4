// The sample log: its stored forms against tests/fixtures/samplebase_ref.py (an old log in
// further segments among them), its report table, its observers, and the log shared by a
// running analysis and an editor of the same sample, where neither side's entries are lost.
#include "containertest.h"
#include "listboxfield.h"
#include "optionkeys.h"
#include "parametertable.h"
#include "reportmodel.h"
#include "samplebaseref.h"
#include "samplelog.h"
#include "storedimage.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"

#include <gtest/gtest.h>

namespace
{

// Only the texts are taken, in stored order, so a comparison covers content and sequence but says
// nothing about the entry times.
std::vector<std::wstring> Texts(CSampleLog const& log)
{
    std::vector<std::wstring> texts;
    for (CSampleLogItem const& item : log.GetItems())
        texts.push_back(item.m_sText.Text());
    return texts;
}

// Observers that are given the same vector append their ids to one shared record, so it shows both
// who was called and in what order. The vector is held by reference and has to outlive the
// observer.
class CCountingObserver : public CSampleLogNotify
{
public:
    explicit CCountingObserver(std::vector<int>& calls, int iId) : m_Calls(calls), m_iId(iId) {}
    void OnSampleLogChanged() override { m_Calls.push_back(m_iId); }
    std::vector<int>& m_Calls;
    int m_iId;
};
} // namespace

TEST(SampleLogStored, ReadsEveryFormAndWritesTheNewest)
{
    CSampleLog log(nullptr);
    ASSERT_TRUE(ReadFrom(log, Bytes(s_LogV1)));
    EXPECT_EQ(Texts(log), (std::vector<std::wstring>{L"started", L"old form"}));
    EXPECT_EQ(log.GetWord(), 9);
    EXPECT_EQ(log.GetItems()[1].m_Time, Stamp(s_aiEnd));
    std::vector<int> calls;
    CCountingObserver observer(calls, 1);
    log.AddObserver(&observer);
    // An empty text is refused: AddItem() returns false and no observer is called.
    EXPECT_FALSE(log.AddItem(Stamp(s_aiThird), CStr()));
    EXPECT_TRUE(calls.empty()) << "an empty text tells nobody";
    EXPECT_TRUE(log.AddItem(Stamp(s_aiThird), CStr(L"added")));
    EXPECT_EQ(calls, std::vector<int>{1});
    // The log came in as version 1, yet the bytes expected here are those of the newest form with
    // the third entry included. Reading converts the log, and the old form is not written back.
    EXPECT_EQ(Written(log), Bytes(s_LogV1Added));
    // Locals are destroyed in reverse order, so the observer goes before the log. Taking it out
    // here leaves the log no pointer to a dead object.
    log.RemoveObserver(&observer);

    CSampleLog v3(nullptr);
    ASSERT_TRUE(ReadFrom(v3, Bytes(s_LogV3)));
    EXPECT_EQ(Written(v3), Bytes(s_LogV3));

    std::string newer = Bytes(s_LogV3);
    // The unchanged bytes were read successfully just above, so the altered first byte alone must
    // make this record fail.
    newer[0] = 4;
    for (std::string const& s : {Bytes(s_LogV3Short), Bytes(s_LogV3Huge), newer})
    {
        CSampleLog damaged(nullptr);
        // The entry added first gives the count below its meaning: a failed read has to empty the
        // log, not merely add nothing to it.
        damaged.AddItem(Stamp(s_aiStart), CStr(L"before"));
        EXPECT_FALSE(ReadFrom(damaged, s));
        EXPECT_EQ(damaged.GetItemCount(), 0u);
    }
}

TEST(SampleLogObservers, AreToldInTheOrderTheyCameAndOnlyOnce)
{
    CSampleLog log(nullptr);
    std::vector<int> calls;
    CCountingObserver first(calls, 1);
    CCountingObserver second(calls, 2);
    log.AddObserver(&first);
    log.AddObserver(&second);
    // Registering an observer a second time must change neither its place nor the number of its
    // calls. "one" gives 1, 2. A single removal then takes the first observer out completely, so
    // "two" gives only 2 and the record is {1, 2, 2}. A kept duplicate would show up as an
    // additional 1.
    log.AddObserver(&first);
    log.AddItem(SDateTime(), CStr(L"one"));
    log.RemoveObserver(&first);
    log.AddItem(SDateTime(), CStr(L"two"));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(SampleLogDisplay, ShowsTheNewestEntryOnTop)
{
    CSampleLog log(nullptr);
    CVXListBoxField list(1476);
    log.SetDisplay(&list);
    SDateTime const first(TTime64(1700000000));
    log.AddItem(first, CStr(L"one"));
    log.AddItem(SDateTime(TTime64(1700000060)), CStr(L"two"));
    // Once the display is detached, a new entry still goes into the log but no longer into the
    // list. That is why row 2 is empty below while the log counts three entries.
    log.SetDisplay(nullptr);
    log.AddItem(SDateTime(), CStr(L"three"));
    // A row is the date and time text, a tab and the entry's text. The last four characters are
    // therefore the tab and "two", which leaves the time out of this check.
    EXPECT_EQ(list.GetItemText(0).Text().substr(list.GetItemText(0).GetLength() - 4), L"\ttwo");
    // "one" was added first and stood on top until "two" pushed it down to row 1.
    EXPECT_EQ(list.GetItemText(1).Text(), first.GetDateTimeText().Text() + L"\tone");
    EXPECT_TRUE(list.GetItemText(2).IsEmpty());
    EXPECT_EQ(log.GetItemCount(), 3u);
}

namespace
{
// Raw bytes written as one segment of a file, for logs the program no longer writes.
class CRawSegment : public CCoordSubset
{
public:
    CRawSegment(CCoordSubset* pParent, std::int16_t iId, std::string sBytes)
        : CCoordSubset(pParent), m_iId(iId), m_sBytes(std::move(sBytes))
    {
        // Connecting comes after the id and the bytes are set, so the overrides below already have
        // their values to return.
        Connect();
    }
    std::int16_t GetSubsetId() override { return m_iId; }
    void Clear() override {}
    std::uint32_t GetSize() override { return static_cast<std::uint32_t>(m_sBytes.size()); }
    // This replaces the whole write, so exactly the given bytes go out with nothing put before or
    // after them. GetSize() has to report the same number.
    std::int16_t Write(std::ostream& os) override
    {
        os.write(m_sBytes.data(), static_cast<std::streamsize>(m_sBytes.size()));
        return os.good() ? 1 : 0;
    }
    std::int16_t ReadBody(std::istream&) override { return 1; }
    // Write() does not go through here, so reporting success without output loses nothing.
    std::int16_t WriteBody(std::ostream&) override { return 1; }

    std::int16_t m_iId;
    std::string m_sBytes;
};

// A sample's file as far as its log goes.
class CLogDocument : public CTextDocument
{
public:
    CLogDocument(CFileManager* pHub, CFileSpec const& path, int iMode)
        : CTextDocument(1401, pHub, path, iMode), m_Log(this)
    {
        ConnectAndLoad();
        // The log is loaded after the document it belongs to. The result is not kept, so a test
        // that wants to see a failed load calls Reload() itself.
        m_Log.ConnectAndLoad();
    }
    // Only the log's segment is written, not the rest of the document.
    bool SaveLog() { return m_Log.WriteSegment(GetRootFile()) != 0; }
    CSampleLog m_Log;
};

class SampleLogFileTest : public ::testing::Test
{
protected:
    // The name is appended to the folder's text as it stands; no separator is added here.
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    // A file holding the log segment and the further segments given.
    CFileSpec WriteOldLog(std::wstring const& sName, std::vector<std::string> const& parts)
    {
        CFileSpec const path = Path(sName);
        CTextDocument document(1401, &m_Manager, path, CCoordSubset::eModeEdit);
        document.ConnectAndLoad();
        EXPECT_NE(document.WriteSegment(document.GetRootFile()), 0);
        // The log segment itself is the same for every caller. Cases differ only in the further
        // segments that follow it.
        CRawSegment log(&document, CSampleLog::eLogType, Bytes(s_LogV2));
        EXPECT_NE(log.WriteSegment(document.GetRootFile()), 0);
        for (std::size_t ui = 0; ui < parts.size(); ++ui)
        {
            // The further segments get consecutive ids from eFirstPartId on, so three parts take
            // eFirstPartId, +1 and +2. Passing fewer parts leaves the later ids out of the file,
            // which is how the case of a missing segment is made.
            CRawSegment part(&document, static_cast<std::int16_t>(CSampleLog::eFirstPartId + ui),
                             parts[ui]);
            EXPECT_NE(part.WriteSegment(document.GetRootFile()), 0);
        }
        // The callers open the same path again with a document of their own, so the segments are
        // committed before the path is handed back.
        document.GetRootFile()->Commit();
        return path;
    }

    // Declared before the manager and so destroyed after it: the folder is still there while the
    // manager shuts down.
    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
};
} // namespace

TEST_F(SampleLogFileTest, AnOldLogInFurtherSegmentsIsReadAsOneListAndWrittenInOne)
{
    CFileSpec const path =
        WriteOldLog(L"old.SMP", {Bytes(s_LogV2Part0), Bytes(s_LogV2Part1), Bytes(s_LogV2Part2)});
    CLogDocument document(&m_Manager, path, CCoordSubset::eModeEdit);
    // The empty text stays as an entry of its own. AddItem() would refuse it, but a stored one is
    // kept when read, so the entries after it do not move up.
    EXPECT_EQ(Texts(document.m_Log),
              (std::vector<std::wstring>{L"first", L"second", L"", L"third"}));
    EXPECT_EQ(document.m_Log.GetWord(), 4);
    EXPECT_EQ(Written(document.m_Log), Bytes(s_LogV2Written));
    ASSERT_TRUE(document.SaveLog());
    // Reading back after the save must give the same bytes. If the old further segments were
    // appended to the newly written list once more, their entries would appear twice.
    EXPECT_NE(document.m_Log.Reload(document.GetRootFile()), 0);
    EXPECT_EQ(Written(document.m_Log), Bytes(s_LogV2Written));
}

TEST_F(SampleLogFileTest, AFurtherSegmentThatFailsKeepsWhatWasReadAndTheReloadFails)
{
    struct SCase
    {
        std::vector<std::string> m_Parts;
        // In the cut case the entries read before the bytes ran out stay, the last of them with an
        // empty text. This differs from a damaged log segment, which leaves the log empty.
        std::vector<std::wstring> m_Texts;
    } const aCases[] = {
        {{Bytes(s_LogV2Part0), Bytes(s_LogV2PartCut)}, {L"first", L"second", L"kept", L""}},
        {{Bytes(s_LogV2Part0)}, {L"first", L"second"}}, // the second segment is missing
    };
    int n = 0;
    for (SCase const& c : aCases)
    {
        CFileSpec const path = WriteOldLog(L"cut" + std::to_wstring(n++) + L".SMP", c.m_Parts);
        CLogDocument document(&m_Manager, path, CCoordSubset::eModeEdit);
        EXPECT_EQ(Texts(document.m_Log), c.m_Texts);
        // The failure is reported as 0, yet the texts are the same as after the first load: the
        // reload neither clears what could be read nor adds it a second time.
        EXPECT_EQ(document.m_Log.Reload(document.GetRootFile()), 0);
        EXPECT_EQ(Texts(document.m_Log), c.m_Texts);
    }
}

TEST(SampleLogTable, HoldsTheNewest2000EntriesUnderTheTitleOfTheSignIn)
{
    struct SCase
    {
        std::size_t m_uiEntries;
        bool m_fSignIn;
        // With 2500 entries the table holds 2000 rows and starts at 2500 - 2000 = entry 500.
        // Exactly 2000 entries drop none. An empty log still gets one row, with empty cells.
        std::size_t m_uiRows;
        wchar_t const* m_pszFirst;
        unsigned int m_uiTitle;
    } const aCases[] = {
        {2500, false, 2000, L"entry 500", 3313},
        {2000, true, 2000, L"entry 0", 3724},
        {1, false, 1, L"entry 0", 3313},
        {0, true, 1, L"", 3724},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_uiEntries);
        CSampleLog log(nullptr);
        // Each entry is one second later than the one before and carries its number, so entry 500
        // has the time 1700000500 and both text and time tell which entry a row came from.
        for (std::size_t ui = 0; ui < c.m_uiEntries; ++ui)
            log.AddItem(SDateTime(TTime64(1700000000 + ui)), CStr(L"entry " + std::to_wstring(ui)));
        if (c.m_fSignIn)
            SetOptionKey(eOptionSignIn);
        CReportModel model;
        CReportTypeData* pType = model.AddReportType(CStr(L"Sample"));
        auto* pTable = dynamic_cast<CReportTableData*>(log.AddLogTable(pType, nullptr, model));
        // The option outlives this log and model, so it is cleared right after the table is built
        // and before the first ASSERT that could leave the test with it still set.
        ClearOptionKey(eOptionSignIn);
        ASSERT_NE(pTable, nullptr);
        EXPECT_EQ(pTable->GetTitle(), CStr(c.m_uiTitle));
        ASSERT_EQ(pTable->GetColumnCount(), 3u);
        struct SColumn
        {
            unsigned int m_uiHeading;
            int m_nWidth;
            std::uint8_t m_byAlign;
        } const aColumns[] = {{2036, 100, STableColumnInfo::eAlignCenter},
                              {2037, 100, STableColumnInfo::eAlignCenter},
                              {2038, 500, STableColumnInfo::eAlignLeft}};
        for (int i = 0; i < 3; ++i)
        {
            STableColumnInfo* pInfo = pTable->GetColumn(i);
            ASSERT_NE(pInfo, nullptr);
            EXPECT_EQ(pInfo->m_sHeading, CStr(aColumns[i].m_uiHeading)) << i;
            EXPECT_EQ(pInfo->m_nWidth, aColumns[i].m_nWidth) << i;
            // Only the alignment bits are compared; other flags of the column may be set.
            EXPECT_EQ(pInfo->m_byFlags & STableColumnInfo::eAlignMask, aColumns[i].m_byAlign) << i;
            EXPECT_EQ(pInfo->GetEntryCount(), c.m_uiRows) << i;
        }
        EXPECT_EQ(pTable->GetColumn(2)->GetCellText(0).Text(), c.m_pszFirst);
        if (c.m_uiEntries == 0)
        {
            EXPECT_TRUE(pTable->GetColumn(0)->GetCellText(0).IsEmpty());
        }
        else
        {
            // The index of the first entry shown, for example 2500 - 2000 = 500. An empty log has
            // to stay out of this branch, because 0 - 1 would wrap round in unsigned arithmetic.
            SDateTime const first = log.GetItems()[log.GetItemCount() - c.m_uiRows].m_Time;
            EXPECT_EQ(pTable->GetColumn(0)->GetCellText(0), first.GetDateText());
            EXPECT_EQ(pTable->GetColumn(1)->GetCellText(0), first.GetTimeText());
        }
    }
}

TEST_F(SampleLogFileTest, ACopyThatHoldsTheLogRefusesAnotherWriter)
{
    struct SCase
    {
        int m_iMode;
        int m_iAnswer;
    } const aCases[] = {{3, CBaseRequest::eAccept}, {4, CBaseRequest::eRefuse},
                        {5, CBaseRequest::eRefuse}, {7, CBaseRequest::eRefuse},
                        {8, CBaseRequest::eAccept}, {9, CBaseRequest::eRefuse}};
    int n = 0;
    for (SCase const& c : aCases)
    {
        CFileSpec const path = Path(L"claim" + std::to_wstring(n++) + L".SMP");
        CLogDocument holder(&m_Manager, path, c.m_iMode);
        CLogDocument asking(&m_Manager, path, CCoordSubset::eModeReadOnly);
        CBaseRequest claim(7, 1, CBaseRequest::ePayloadNone);
        // The asking copy is read-only in every case, so the answer depends on the holder's mode
        // alone: 3 and 8 let the claim through, while 4, 5, 7 and 9 refuse it.
        EXPECT_EQ(m_Manager.Request(&asking.m_Log, asking.m_Log.GetKey(), claim), c.m_iAnswer)
            << c.m_iMode;
    }
}

// The run (mode 5) writes the log while an editor holds it: the run's entries and an
// editor's comment both end in the file, whichever saves first, and an editor that re-reads
// on the run's notice keeps its unsaved comment.
TEST_F(SampleLogFileTest, ARunAndAnEditorOfOneSampleLoseNeitherSidesEntries)
{
    struct SCase
    {
        int m_iEditorMode;
        // Whether the editor takes in the run's entries as soon as the run saves. In mode 9 it
        // does not, and the two sides meet only when the editor saves.
        bool m_fEditorReadsOnNotice;
    } const aCases[] = {{4, true}, {7, true}, {9, false}};
    int n = 0;
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iEditorMode);
        CFileSpec const path = Path(L"shared" + std::to_wstring(n++) + L".SMP");
        CLogDocument run(&m_Manager, path, 5);
        CLogDocument editor(&m_Manager, path, c.m_iEditorMode);
        ASSERT_TRUE(run.m_Log.AddItem(SDateTime(), CStr(L"started")));
        ASSERT_TRUE(run.SaveLog());
        ASSERT_TRUE(editor.m_Log.AddItem(SDateTime(), CStr(L"comment")));
        ASSERT_TRUE(run.m_Log.AddItem(SDateTime(), CStr(L"cycle 1")));
        ASSERT_TRUE(run.SaveLog());
        // An editor that re-reads gets the run's two entries first and its own unsaved comment
        // after them. The mode 9 editor has not even taken in "started" from the first save.
        EXPECT_EQ(Texts(editor.m_Log),
                  c.m_fEditorReadsOnNotice
                      ? (std::vector<std::wstring>{L"started", L"cycle 1", L"comment"})
                      : std::vector<std::wstring>{L"comment"});
        // For the mode 9 editor this is the critical save. It holds nothing but "comment", so
        // writing just its own list would wipe out "started" and "cycle 1"; the entries already in
        // the file have to be merged in.
        ASSERT_TRUE(editor.SaveLog());
        ASSERT_TRUE(run.m_Log.AddItem(SDateTime(), CStr(L"ended")));
        ASSERT_TRUE(run.SaveLog());
        std::vector<std::wstring> const all{L"started", L"cycle 1", L"comment", L"ended"};
        // The run never added "comment" itself. It must have picked it up from the editor's save,
        // and in its place before "ended".
        EXPECT_EQ(Texts(run.m_Log), all);
        if (c.m_fEditorReadsOnNotice)
        {
            EXPECT_EQ(Texts(editor.m_Log), all);
        }

        // A newly opened copy shows what is in the file, independent of what the two open
        // documents hold in memory.
        CLogDocument reader(&m_Manager, path, CCoordSubset::eModeReadOnly);
        EXPECT_EQ(Texts(reader.m_Log), all);
    }
}
