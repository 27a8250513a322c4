// Document parts on real container files in a temporary folder with its attribute cache:
// which document a file opens as, editors and readers of one file through the hub, saving
// to the own and to other files, attributes taken from the cache, type aliases, the
// factory and option-set registries. Files are read back by tests/fixtures/container_ref.py.
#include "containerreadback.h"
#include "containertest.h"
#include "coordsubset.h"
#include "documentlog.h"
#include "storedform.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace
{
using CTestDocument = CTextDocument;

// A factory receives a path and a mode but no type, so the type is baked in as a template argument
// and each type gets its own function. The document is returned even if loading failed, so callers
// check IsLoaded. The caller owns it.
template <std::uint16_t uwType> CCoordSubset* MakeTestDocument(CFileSpec const& path, int iMode)
{
    auto* p = new CTestDocument(uwType, GetDocumentFileManager(), path, iMode);
    p->ConnectAndLoad();
    return p;
}

// Used to try a second registration of a type that already has a factory. It has a different
// address from the real one, so a replacement would be noticed.
CCoordSubset* RefusedFactory(CFileSpec const&, int)
{
    return nullptr;
}

// The levels decide which segment makes a file's main document: 1420 at 4, 1401 at 3, 1403 at 2,
// 1404 and 1419 at 1, 596 at 0. The registry outlives a single test and refuses a type it already
// has, so the static runs the registrations once per process.
void RegisterTestFactories()
{
    static bool const s_fDone = []
    {
        RegisterSubsetClass(1401, &MakeTestDocument<1401>, 3);
        RegisterSubsetClass(1420, &MakeTestDocument<1420>, 4);
        RegisterSubsetClass(1403, &MakeTestDocument<1403>, 2);
        RegisterSubsetClass(1404, &MakeTestDocument<1404>, 1);
        RegisterSubsetClass(1419, &MakeTestDocument<1419>, 1);
        RegisterSubsetClass(596, &MakeTestDocument<596>, 0);
        return true;
    }();
    (void)s_fDone;
}

// The showers are plain functions without a context argument, so what they receive goes to
// globals. The fixture's constructor empties both lists, which keeps one test's messages out of
// the next.
std::vector<int> g_ShownErrors;
std::vector<std::wstring> g_Messages;
void KeepError(int iCode, CStr const&)
{
    g_ShownErrors.push_back(iCode);
}
void KeepMessage(CStr const& s)
{
    g_Messages.push_back(s.Text());
}

// Set by a test to declare one file the default document. While it is empty, the hook below
// returns false and no document counts as the default.
CFileSpec g_DefaultPath;
bool DefaultDocumentPath(std::uint16_t, CFileSpec& path)
{
    path = g_DefaultPath;
    return !g_DefaultPath.IsEmpty();
}

// The record image of a test document holding the text.
std::string Record(std::string const& sData)
{
    // A version byte of 1, the text's size in four bytes with the low byte first, then the text.
    // "saved" becomes 01 05 00 00 00 followed by its five letters.
    std::string s(1, '\x01');
    std::uint32_t const ul = static_cast<std::uint32_t>(sData.size());
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((ul >> (8 * i)) & 0xFF));
    return s + sData;
}

// Points the process-wide hub, showers and hooks at this test's own objects and takes them away
// again afterwards. A test's local documents are destroyed before the fixture, so they still find
// the manager alive.
class CoordSubsetTest : public ::testing::Test
{
protected:
    CoordSubsetTest()
    {
        RegisterTestFactories();
        SetDocumentFileManager(&m_Manager);
        SetFileErrorShower(&KeepError);
        SetDocumentMessageShower(&KeepMessage);
        SetDocumentMessagePoster(&KeepMessage);
        g_ShownErrors.clear();
        g_Messages.clear();
        g_DefaultPath = CFileSpec();
        // Only the default-path hook is filled; the other two stay null.
        CCoordSubset::GetHooks() = CCoordSubset::SHooks{&DefaultDocumentPath, nullptr, nullptr};
    }
    // The body runs before the members are destroyed, so the global manager pointer is null by the
    // time m_Manager goes. The option sets are process-wide too and are dropped here.
    ~CoordSubsetTest() override
    {
        CCoordSubset::GetHooks() = {};
        SetDocumentFileManager(nullptr);
        SetFileErrorShower(nullptr);
        SetDocumentMessageShower(nullptr);
        SetDocumentMessagePoster(nullptr);
        ResetSubsetOptions();
    }

    CFileSpec Path(std::wstring const& sName) const
    {
        return CFileSpec(CStr(m_Dir.Folder() + sName));
    }
    std::string Native(std::wstring const& sName) const { return Path(sName).GetNativePath(); }

    // A file written by another instance of the program: these records and attributes.
    void MakeFile(std::wstring const& sName, std::map<std::int16_t, std::string> const& records,
                  std::map<std::int16_t, std::wstring> const& attributes = {{0, L"4175"}})
    {
        // No hub is passed, so the test's manager does not see this file, just as it would not see
        // one written by another process. Mode 2 creates the file.
        CSubsetFile file(nullptr, Path(sName), SSubsetKey{}, 2);
        // An ASSERT leaves just this helper; the test that called it carries on with the failure
        // recorded.
        ASSERT_TRUE(file.IsValid());
        for (auto const& [iId, sText] : attributes)
            file.SetAttribute(iId, CStr(sText));
        for (auto const& [iId, sData] : records)
        {
            CBlobPart part(iId, sData);
            ASSERT_EQ(file.WriteSubset(&part), 1);
        }
        file.Commit();
    }

    // The cast holds because the factories registered here all make a CTestDocument. A null result
    // stays null, and the returned pointer owns the document.
    std::unique_ptr<CTestDocument> Open(std::uint16_t uwType, std::wstring const& sName, int iMode,
                                        std::int16_t iReport = 0)
    {
        return std::unique_ptr<CTestDocument>(static_cast<CTestDocument*>(
            CreateDocumentForType(uwType, Path(sName), iMode, iReport)));
    }

    // The folder is declared first and so destroyed last, after the manager that may refer to
    // files in it.
    CTempDir m_Dir;
    CFileManager m_Manager;
};

// Each case writes a file with the given segments and checks which one becomes the document. The
// highest level among the registered types wins, and equal levels go to the higher type number.
TEST_F(CoordSubsetTest, AFileOpensAsItsMainDocumentType)
{
    struct SCase
    {
        std::vector<std::int16_t> m_Segments;
        int m_iExpected; // 0: nothing opens
    };
    // Worked through with the registered levels: 1420 at 4 beats 1401 at 3; 1404 and 1419 are both
    // at 1, so the larger number wins; 596 shows that level 0 is a valid level and not a mark for
    // "none".
    SCase const aCases[] = {
        {{1401, 1420}, 1420},       // a method before a sample
        {{1403, 1404}, 1403},       // level 2 over level 1
        {{1404, 1419}, 1419},       // a tie goes to the higher type
        {{1401, 1403, 1404}, 1401}, // the document before its parts
        {{596}, 596},               // level 0 qualifies
        {{1500}, 0},                // nothing registered for it
    };
    int i = 0;
    for (SCase const& c : aCases)
    {
        // Each case gets a file of its own, f0.smp onwards. The counter is already advanced here,
        // so failure messages number the cases from 1.
        std::wstring const sName = L"f" + std::to_wstring(i++) + L".smp";
        std::map<std::int16_t, std::string> records;
        for (std::int16_t iId : c.m_Segments)
            records[iId] = "data of " + std::to_string(iId);
        MakeFile(sName, records);
        std::unique_ptr<CCoordSubset> p(OpenDocumentFile(Path(sName), 4, 1));
        if (c.m_iExpected == 0)
        {
            EXPECT_EQ(p, nullptr) << i;
            continue;
        }
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->GetSubsetId(), c.m_iExpected) << i;
        EXPECT_TRUE(p->IsLoaded());
        // The loaded text names the segment it came from, so this proves the data belongs to the
        // chosen type and not just the id.
        EXPECT_EQ(static_cast<CTestDocument&>(*p).m_sData,
                  "data of " + std::to_string(c.m_iExpected));
        EXPECT_EQ(p->GetOpenMode(), 4);
    }
    EXPECT_EQ(OpenDocumentFile(Path(L"missing.smp"), 4, 1), nullptr);
    // A file that exists but is no container ends like a missing one: no document at all.
    PutFileBytes(Native(L"junk.smp"), "not a container file at all, just text");
    EXPECT_EQ(OpenDocumentFile(Path(L"junk.smp"), 4, 1), nullptr);
}

// Follows one file through an editor, a refused second editor and readers before and after the
// editor is gone. The hub hands out the editor's data while it is open; afterwards the file counts
// again.
TEST_F(CoordSubsetTest, OneEditorPerFileAndReadersGetItsUnsavedData)
{
    MakeFile(L"s.smp", {{1401, "saved"}});
    auto editor = Open(1401, L"s.smp", 4);
    ASSERT_TRUE(editor->IsLoaded());
    EXPECT_TRUE(editor->IsEditable());
    EXPECT_EQ(editor->m_sData, "saved");

    // A second editor is refused by the first; its open error is the hub's.
    auto second = Open(1401, L"s.smp", 4, 1);
    // A refusal still yields a document object, one that is not loaded and has no file. Testing
    // the pointer alone is therefore not enough.
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_EQ(second->GetRootFile(), nullptr);
    EXPECT_EQ(g_ShownErrors, std::vector<int>{CFileManager::eErrRefused});

    // Changed in memory only. The reader opened next can get this text from nowhere but the
    // editor.
    editor->m_sData = "changed, not saved";
    auto reader = Open(1401, L"s.smp", 3);
    ASSERT_TRUE(reader->IsLoaded());
    EXPECT_FALSE(reader->IsEditable());
    EXPECT_EQ(reader->m_sData, "changed, not saved");

    editor.reset();
    auto later = Open(1401, L"s.smp", 3);
    EXPECT_EQ(later->m_sData, "saved") << "the file itself was never written";
    // With the editor gone a new editor is let in.
    second = Open(1401, L"s.smp", 4);
    // Both readers are still open at this point, so readers do not keep an editor out. The refused
    // document was also still alive while the new one was opened, which shows that it held
    // nothing.
    EXPECT_TRUE(second->IsLoaded());
}

// A file whose parts each edit only their own segment (a unit's state file): they share it
// for edit in any order, each saves its own segment, and the file holds them all. An editor
// of the whole file keeps them out.
TEST_F(CoordSubsetTest, PartsOfTheirOwnSegmentShareAFileForEditInAnyOrder)
{
    using E = CCoordSubset::EEditShare;
    // These types have no registered factory, so the test constructs the documents directly, with
    // the share mode as last argument.
    std::vector<std::uint16_t> const aTypes = {1407, 1410, 1411};
    for (bool fReversed : {false, true})
    {
        SCOPED_TRACE(fReversed);
        std::wstring const sName = fReversed ? L"b.sst" : L"a.sst";
        // The file gets an attribute but no records. There is nothing to load yet, which is why
        // the parts call Connect and not ConnectAndLoad.
        MakeFile(sName, {});
        std::vector<std::unique_ptr<CTestDocument>> apParts;
        for (std::size_t ui = 0; ui < aTypes.size(); ++ui)
        {
            // Reversed, the index runs from the back: for ui = 0 it is 3 - 1 - 0 = 2, which is
            // type 1411.
            std::uint16_t const uwType = aTypes[fReversed ? aTypes.size() - 1 - ui : ui];
            apParts.push_back(std::make_unique<CTestDocument>(uwType, &m_Manager, Path(sName), 4,
                                                              E::eOwnSegment));
            apParts.back()->Connect();
            EXPECT_TRUE(apParts.back()->IsLoaded()) << uwType;
            EXPECT_EQ(apParts.back()->GetOpenMode(), 4);
        }
        // All three parts are open while each one saves and commits, so a save that dropped the
        // others' segments would show in the read-back.
        for (auto const& p : apParts)
        {
            p->m_sData = "part " + std::to_string(p->GetSubsetId());
            EXPECT_NE(p->Save(CFileSpec()), 0);
            EXPECT_NE(p->CommitIfWritable(), 0);
        }
        // The parts are closed before the separate reader looks at the file.
        apParts.clear();
        SReadBack const back = ReadBack(Native(sName));
        ASSERT_EQ(back.m_iExit, 0);
        for (std::uint16_t uwType : aTypes)
            EXPECT_EQ(back.m_Segments.at(static_cast<std::int16_t>(uwType)),
                      Record("part " + std::to_string(uwType)));
    }
    MakeFile(L"c.sst", {});
    // Without the share argument the document claims the whole file, and the part that follows is
    // refused although it asks for its own segment only.
    CTestDocument whole(1401, &m_Manager, Path(L"c.sst"), 4);
    whole.Connect();
    ASSERT_TRUE(whole.IsLoaded());
    CTestDocument part(1407, &m_Manager, Path(L"c.sst"), 4, E::eOwnSegment);
    part.Connect();
    EXPECT_FALSE(part.IsLoaded());
    EXPECT_EQ(m_Manager.GetLastError(), CFileManager::eErrRefused);
}

// Modes 1 and 3 load a document but refuse to save it over its own file; mode 4 allows it. A
// document without a file can't be saved anywhere.
TEST_F(CoordSubsetTest, SavingToTheOwnFileNeedsAnEditingMode)
{
    MakeFile(L"s.smp", {{1401, "saved"}});
    std::string const sBefore = FileBytes(Native(L"s.smp"));
    for (int iMode : {1, 3})
    {
        auto doc = Open(1401, L"s.smp", iMode);
        ASSERT_TRUE(doc->IsLoaded());
        doc->m_sData = "must not reach the file";
        // The own file can be named in two ways, by an empty path or by its full path. Both must
        // be refused, or the second would get round the mode.
        EXPECT_EQ(doc->Save(CFileSpec()), 0) << iMode;
        EXPECT_EQ(doc->Save(Path(L"s.smp")), 0) << iMode;
    }
    // Comparing the whole file also catches a write that would leave the record itself intact.
    EXPECT_EQ(FileBytes(Native(L"s.smp")), sBefore);

    auto doc = Open(1401, L"s.smp", 4);
    doc->m_sData = "edited";
    EXPECT_NE(doc->Save(CFileSpec()), 0);
    // The document is still open here, so a successful Save must already have reached the file
    // without a commit or close by the test.
    SReadBack const back = ReadBack(Native(L"s.smp"));
    ASSERT_EQ(back.m_iExit, 0);
    EXPECT_EQ(back.m_Segments.at(1401), Record("edited"));
    EXPECT_EQ(back.m_Attributes.at(0), "4175");

    // Made with a manager but no path. Its Save must fail before it creates the target.
    CTestDocument unbound(1401, &m_Manager);
    EXPECT_EQ(unbound.Save(Path(L"other.smp")), 0);
    EXPECT_FALSE(Path(L"other.smp").FileExists());
}

// Saving under another name normally moves the document to the new file. The default document
// stays where it is and leaves a copy, so that it remains the default.
TEST_F(CoordSubsetTest, SaveUnderAnotherNameRebindsUnlessTheDocumentIsTheDefault)
{
    MakeFile(L"default.smp", {{1401, "defaults"}}, {{0, L"4175"}, {8, L"4170"}});
    g_DefaultPath = Path(L"default.smp");
    {
        auto doc = Open(1401, L"default.smp", 4);
        ASSERT_TRUE(doc->IsDefaultDocument());
        doc->m_sData = "copied";
        ASSERT_NE(doc->Save(Path(L"copy.smp")), 0);
        EXPECT_EQ(doc->GetFileSpec(), Path(L"default.smp")) << "stays bound";
        EXPECT_EQ(doc->GetOpenMode(), 4);
        // The one open file is default.smp; the copy was closed as soon as it was written.
        EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 1u) << "the copy is not held";
    }
    SReadBack const copy = ReadBack(Native(L"copy.smp"));
    ASSERT_EQ(copy.m_iExit, 0);
    EXPECT_EQ(copy.m_Segments.at(1401), Record("copied"));
    // The test never set attribute 8 on the document, so it can only have come along from
    // default.smp: a save elsewhere takes the attributes with it.
    EXPECT_EQ(copy.m_Attributes.at(8), "4170");

    // A target with segments of its own keeps none of them.
    MakeFile(L"target.smp", {{1401, "old"}, {1403, "old conditions"}});
    // With the default path cleared, the same file now opens as an ordinary document, and the save
    // below takes the other branch.
    g_DefaultPath = CFileSpec();
    auto doc = Open(1401, L"default.smp", 4);
    doc->m_sData = "moved";
    ASSERT_NE(doc->Save(Path(L"target.smp")), 0);
    EXPECT_EQ(doc->GetFileSpec(), Path(L"target.smp"));
    EXPECT_EQ(doc->GetOpenMode(), 4);
    SReadBack const target = ReadBack(Native(L"target.smp"));
    ASSERT_EQ(target.m_iExit, 0);
    // The existing target is replaced and not merged into: its segment 1403 is gone, and 1401
    // holds the new text.
    EXPECT_EQ(target.m_Segments.count(1403), 0u);
    EXPECT_EQ(target.m_Segments.at(1401), Record("moved"));
    EXPECT_EQ(target.m_Attributes.at(8), "4170");

    // Readers meet the editor at its new file only.
    doc->m_sData = "edited after the move";
    EXPECT_EQ(Open(1401, L"target.smp", 3)->m_sData, "edited after the move");
    // default.smp still has its first text, because both earlier saves went to other files. The
    // reader gets that and not the editor's data, which now belongs to target.smp.
    EXPECT_EQ(Open(1401, L"default.smp", 3)->m_sData, "defaults");
    EXPECT_TRUE(Open(1401, L"default.smp", 4)->IsLoaded()) << "the old file is free again";
}

// An attribute missing in the file is filled from the cache. For attribute 8 the order is the
// file, then the cache, then the value of attribute 0.
TEST_F(CoordSubsetTest, EmptyAttributesAreTakenFromTheFoldersCache)
{
    MakeFile(L"s.smp", {{1401, "x"}}, {{4, L"Sample A"}});
    // The cache entry has to exist before the document is opened. The file has just attribute 4,
    // so 0 comes from here, and 8, found in neither place, takes the value of 0.
    ASSERT_TRUE(m_Manager.SetCachedAttribute(Path(L"s.smp"), 0, CStr(L"4170")));
    auto doc = Open(1401, L"s.smp", 4);
    ASSERT_TRUE(doc->IsLoaded());
    EXPECT_EQ(doc->GetRootFile()->GetAttribute(0), CStr(L"4170"));
    EXPECT_EQ(doc->GetRootFile()->GetAttribute(8), CStr(L"4170")) << "attribute 0 stands in";
    EXPECT_EQ(doc->GetCreatorName(), CStr(L"4170"));

    MakeFile(L"t.smp", {{1401, "x"}}, {{0, L"4175"}});
    ASSERT_TRUE(m_Manager.SetCachedAttribute(Path(L"t.smp"), 8, CStr(L"Origin")));
    auto other = Open(1401, L"t.smp", 3);
    EXPECT_EQ(other->GetRootFile()->GetAttribute(8), CStr(L"Origin"));

    CTestDocument unbound(1401, &m_Manager);
    EXPECT_EQ(unbound.GetCreatorName(), CStr());
    EXPECT_EQ(unbound.GetOpenMode(), 0);
}

// The attribute 0 of a file names its application, and the document copies that application's
// option set when it opens. The three files cover a known application, one without a set, and none
// at all.
TEST_F(CoordSubsetTest, DocumentsCopyTheOptionSetOfTheirApplication)
{
    auto set = std::make_shared<CSubsetOptions>();
    set->m_Options[g_lInstrumentDocumentOption] = 1;
    RegisterSubsetOptions(CStr(L"4175"), set);
    m_Manager.AddApplicationName(0, CStr(L"4175"));
    MakeFile(L"s.smp", {{1401, "x"}}, {{0, L"4175"}});
    MakeFile(L"foreign.smp", {{1401, "x"}}, {{0, L"Other"}});
    MakeFile(L"plain.smp", {{1401, "x"}}, {});

    auto doc = Open(1401, L"s.smp", 3);
    EXPECT_TRUE(doc->GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption));
    // Changes the object that was registered, after the document has taken its copy.
    set->m_Options[g_lInstrumentDocumentOption] = 0;
    EXPECT_TRUE(doc->GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption)) << "a copy";

    EXPECT_FALSE(
        Open(1401, L"foreign.smp", 3)->GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption))
        << "an application without a set gives none";
    // A file without application takes the current set, which CreateDocumentForType
    // made that of the type's application.
    auto plain = Open(1401, L"plain.smp", 3);
    // The registered object was switched to 0 above, yet a document opened afterwards still sees
    // the option. Registration therefore took the values over and does not follow later changes to
    // the object.
    EXPECT_TRUE(plain->GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption));
    CTestDocument child(1403, plain.get());
    EXPECT_TRUE(child.GetOptionSet().IsOptionSet(g_lInstrumentDocumentOption)) << "the root's";
}

// Builds a chain of document, conditions and options on one file. The children have no path of
// their own; they load their segments through the root's file and share its mode.
TEST_F(CoordSubsetTest, ChildrenUseTheirRootsFileAndAreFoundDepthFirst)
{
    MakeFile(L"s.smp", {{1401, "document"}, {1403, "conditions"}, {1404, "options"}});
    auto doc = Open(1401, L"s.smp", 4);
    // Held by pointer so that the test can destroy this middle document before its child at the
    // end.
    auto conditions = std::make_unique<CTestDocument>(1403, doc.get());
    CTestDocument options(1404, conditions.get());
    conditions->ConnectAndLoad();
    options.ConnectAndLoad();
    EXPECT_EQ(conditions->m_sData, "conditions");
    EXPECT_EQ(options.m_sData, "options");
    EXPECT_EQ(options.GetRoot(), doc.get());
    EXPECT_EQ(options.GetRootFile(), doc->GetRootFile());
    EXPECT_EQ(options.GetOpenMode(), 4);
    // 1404 is a grandchild of doc, so finding it needs the search to go below the direct children.
    EXPECT_EQ(doc->FindChild(1404), &options);
    EXPECT_EQ(doc->FindChild(1403), conditions.get());
    EXPECT_EQ(doc->FindChild(1419), nullptr);

    // A child saved to another file leaves a copy there and stays where it is.
    options.m_sData = "options copy";
    // Unlike a root document, a child is not moved by saving elsewhere: its file is the root's,
    // and the others in the tree depend on it.
    ASSERT_NE(options.Save(Path(L"o.rpo")), 0);
    EXPECT_EQ(options.GetFileSpec(), Path(L"s.smp"));
    EXPECT_EQ(ReadBack(Native(L"o.rpo")).m_Segments.at(1404), Record("options copy"));

    // A reader of the file gets the editing child's data.
    options.m_sData = "unsaved options";
    auto reader = Open(1401, L"s.smp", 3);
    // This child hangs directly under the reader, while the editing one sits below conditions. The
    // data is found all the same, so the place in the tree does not matter for the match.
    CTestDocument readerOptions(1404, reader.get());
    readerOptions.ConnectAndLoad();
    EXPECT_EQ(readerOptions.m_sData, "unsaved options");

    // A parent gone first leaves its child without a parent, not with a dangling one.
    conditions.reset();
    EXPECT_EQ(options.GetParent(), nullptr);
    // With the link through conditions gone, options can't be reached from doc any more, although
    // the object itself still exists.
    EXPECT_EQ(doc->FindChild(1404), nullptr);
}

// First a path whose folder does not exist, which gives a message and an unusable document. Then
// LoadFrom, which replaces the data but leaves the document's file and attributes as they were.
TEST_F(CoordSubsetTest, MissingFolderAndLoadFromAnotherFile)
{
    auto lost = Open(1401, L"no such folder/s.smp", 4, 1);
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->IsLoaded());
    // One message, with the full path filled into the text. Comparing the whole list also rules
    // out a second one from the poster.
    EXPECT_EQ(g_Messages,
              std::vector<std::wstring>{CStr(FormatFromStringId(CCoordSubset::eTextFolderMissing) %
                                             Path(L"no such folder/s.smp").GetPath().Text())
                                            .Text()});
    EXPECT_TRUE(g_ShownErrors.empty()) << "the folder message says it all";
    // A document that never got a file has nothing to save to or load from, so both calls return 0
    // and do not fall back on the path.
    EXPECT_EQ(lost->Save(CFileSpec()), 0);
    EXPECT_EQ(lost->LoadFrom(CFileSpec(), 3), 0);

    MakeFile(L"s.smp", {{1401, "own"}}, {{0, L"4175"}, {8, L"Mine"}});
    MakeFile(L"t.smp", {{1401, "other"}}, {{0, L"4170"}, {8, L"Theirs"}});
    auto doc = Open(1401, L"s.smp", 4);
    ASSERT_EQ(doc->LoadFrom(Path(L"t.smp"), 3), 1);
    // The text comes from t.smp, while the path, the creator name and attribute 8 below are still
    // those of s.smp.
    EXPECT_EQ(doc->m_sData, "other");
    EXPECT_EQ(doc->GetFileSpec(), Path(L"s.smp"));
    EXPECT_EQ(doc->GetCreatorName(), CStr(L"4175"));
    EXPECT_EQ(doc->GetRootFile()->GetAttribute(8), CStr(L"Mine"));
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 1u) << "the other file is let go";
    EXPECT_EQ(doc->LoadFrom(Path(L"missing.smp"), 3), 0);
    // An empty path means the document's own file. This reads "own" again and drops the text taken
    // from t.smp.
    EXPECT_EQ(doc->LoadFrom(CFileSpec(), 3), 1);
    EXPECT_EQ(doc->m_sData, "own");
}

// For each pair the first type also answers to the second, but not the other way round: 1401
// passes as 1420, while 1420 does not pass as 1401.
TEST(CoordSubsetTypes, AliasesRunOneWay)
{
    std::pair<std::uint16_t, std::uint16_t> const aPairs[] = {
        {300, 338}, {501, 341}, {625, 635}, {901, 900}, {1401, 1420}};
    for (auto const& [uwOwn, uwAlias] : aPairs)
    {
        // The constructor takes either a manager or a parent document as second argument, so a
        // bare nullptr would not say which is meant.
        CTestDocument own(uwOwn, static_cast<CFileManager*>(nullptr));
        CTestDocument alias(uwAlias, static_cast<CFileManager*>(nullptr));
        EXPECT_TRUE(own.IsType(uwOwn));
        EXPECT_TRUE(own.IsType(uwAlias)) << uwOwn;
        EXPECT_FALSE(alias.IsType(uwOwn)) << uwAlias;
        // A neighbouring number such as 1402 or 301 is no alias of its type, so the match is on
        // exact values and not on a range.
        EXPECT_FALSE(own.IsType(static_cast<std::uint16_t>(uwOwn + 1)));
    }
}

TEST(CoordSubsetTypes, TheFirstRegistrationOfATypeStays)
{
    // This test has no fixture and may run first or alone, so it makes sure the first registration
    // exists.
    RegisterTestFactories();
    EXPECT_FALSE(RegisterSubsetClass(1401, &RefusedFactory, 0));
    EXPECT_EQ(GetSubsetFactoryRegistry().at(1401).m_pfnFactory, &MakeTestDocument<1401>);
    // The refused call asked for level 0; the level must still be 3, so neither half of the entry
    // was overwritten.
    EXPECT_EQ(GetSubsetFactoryRegistry().at(1401).m_iLevel, 3);
    EXPECT_EQ(CreateDocumentForType(1502, CFileSpec(), 4, 0), nullptr) << "not registered";
}

TEST(CoordSubsetTypes, KeysDifferByIdOrPathWithCase)
{
    // Two keys are the same if both the id and the path match. The path is compared with case, so
    // S.SMP and s.smp count as different files.
    SSubsetKey const a{1401, CStr(L"/d/S.SMP")};
    EXPECT_FALSE(SubsetKeyDiffers(a, SSubsetKey{1401, CStr(L"/d/S.SMP")}));
    EXPECT_TRUE(SubsetKeyDiffers(a, SSubsetKey{1401, CStr(L"/d/s.smp")}));
    EXPECT_TRUE(SubsetKeyDiffers(a, SSubsetKey{1403, CStr(L"/d/S.SMP")}));
}

// Registering a name again merges into its set. Looking up an unknown name gives the current set,
// or null while none is selected.
TEST(SubsetOptions, RegistryMergesAndFallsBackToTheCurrentSet)
{
    // The registry belongs to the process, so sets left by an earlier test are dropped before the
    // checks for null.
    ResetSubsetOptions();
    EXPECT_EQ(GetCurrentSubsetOptions(), nullptr);
    EXPECT_EQ(FindSubsetOptions(CStr(L"4175")), nullptr);

    auto first = std::make_shared<CSubsetOptions>();
    first->m_Options = {{1, 1}, {7168, 1}};
    first->m_SecondOptions = {{5, 1}};
    RegisterSubsetOptions(CStr(L"4175"), first);
    auto second = std::make_shared<CSubsetOptions>();
    second->m_Options = {{1, 0}, {2, 1}};
    second->m_SecondOptions = {{6, 1}};
    RegisterSubsetOptions(CStr(L"4175"), second);
    // Registering null for a known name must leave its set as it is.
    RegisterSubsetOptions(CStr(L"4175"), nullptr);
    RegisterSubsetOptions(CStr(L"4170"), second);

    CSubsetOptions* p = FindSubsetOptions(CStr(L"4175"));
    ASSERT_NE(p, nullptr);
    // Option 1 was 1 in the first set and 0 in the second, and the merged set keeps 1. Options 2
    // and 7168 occur in one set each and are both taken over.
    EXPECT_EQ(p->m_Options, (CSubsetOptions::TOptionMap{{1, 1}, {2, 1}, {7168, 1}}));
    EXPECT_EQ(p->m_SecondOptions, (CSubsetOptions::TOptionMap{{5, 1}, {6, 1}}));
    // The name was registered three times but is listed once.
    EXPECT_EQ(p->m_Names, std::vector<CStr>{CStr(L"4175")});
    EXPECT_TRUE(IsOptionSet(p, 7168));
    // In the set for 4170 option 1 is present with the value 0, which counts as not set, like a
    // missing option.
    EXPECT_FALSE(IsOptionSet(FindSubsetOptions(CStr(L"4170")), 1)) << "flag 0";
    EXPECT_FALSE(IsOptionSet(nullptr, 1));

    EXPECT_EQ(FindSubsetOptions(CStr(L"unknown")), nullptr) << "no current set yet";
    SelectSubsetOptions(CStr(L"4175"));
    // Selecting an unknown name does not clear the choice; the set selected just before stays
    // current.
    SelectSubsetOptions(CStr(L"unknown"));
    EXPECT_EQ(GetCurrentSubsetOptions(), p);
    EXPECT_EQ(FindSubsetOptions(CStr(L"unknown")), p);
    EXPECT_TRUE(HasSubsetOptions(CStr(L"4170")));
    // HasSubsetOptions does not use the fallback, so it can tell a registered name from one for
    // which FindSubsetOptions returns the current set.
    EXPECT_FALSE(HasSubsetOptions(CStr(L"unknown")));
    ResetSubsetOptions();
}
} // namespace
