// The sample ID control: identifiers from template and sequence, the wrap of the sequence,
// file names (one name in its folder whatever the template), the typed identifier's rules,
// sequences of other files, the stored versions from the reference script's images, and the
// control as a part of a document file that is saved, reloaded and loaded from another file.
#include "sampleidcontrol.h"

#include "defaults.h"
#include "logger.h"
#include "optionkeys.h"
#include "signinstate.h"
#include "subsetfile.h"

#include "../../document/tests/tempdir.h"
#include "../../document/tests/textdocument.h"
#include "sampleinfo_ref.inc"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace
{
// Each test gets its own temporary folder as the data folder, a fresh logger and its own file
// manager, all set through process-wide state, so TearDown must undo each step of SetUp or later
// tests would see it. GoogleTest runs TearDown before the members are destroyed, which lets the
// global pointer to m_Manager be cleared while the manager still exists.
class SampleIdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetInstance hands back the logger it replaces; it is kept for TearDown. With a new
        // logger in place, Shown finds only messages raised during this test.
        m_pOldLogger = CLogger::SetInstance(std::make_shared<CLogger>());
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder()));
        ClearOptionKey(eOptionSignIn);
        SetSignInStateNone();
        SetDocumentFileManager(&m_Manager);
    }
    void TearDown() override
    {
        SetDocumentFileManager(nullptr);
        ClearOptionKey(eOptionSignIn);
        CDefaults::Instance().SetDataFolder(CStr());
        CLogger::SetInstance(m_pOldLogger);
    }
    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> out;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            out.push_back(m.m_sText.Text());
        return out;
    }
    CFileSpec Path(std::wstring const& sName) const
    {
        // The name is joined with no separator, so Folder() has to end in one.
        return CFileSpec(CStr(m_Dir.Folder() + sName));
    }

    CTempDir m_Dir;
    CFileManager m_Manager;
    std::shared_ptr<CLogger> m_pOldLogger;
};

TEST_F(SampleIdTest, IdentifiersCarryTheSequenceInTheTemplatesPlaces)
{
    // Digits fill the places from the right, passing over other characters: 1000 in "~~~-~~~"
    // becomes 001-000. Too many digits lose the leading ones, so 12345 in three places is 345.
    // Eleven places pad the ten digits of the largest 32-bit value with one zero, and a template
    // with no places comes back unchanged.
    struct SCase
    {
        wchar_t const* m_pszTemplate;
        std::uint32_t m_ulSequence;
        wchar_t const* m_pszId;
    } const aCases[] = {
        {L"~~~-~~~", 0, L"000-000"},
        {L"~~~-~~~", 42, L"000-042"},
        {L"~~~-~~~", 1000, L"001-000"},
        {L"AB~~~~", 42, L"AB0042"},
        {L"", 5, L""},
        {L"~~~", 12345, L"345"},
        {L"X", 7, L"X"},
        {L"~~~~~~~~~~~", 4294967295u, L"04294967295"},
    };
    for (SCase const& c : aCases)
    {
        NewSampleIDControl id;
        id.SetIdTemplate(CStr(c.m_pszTemplate));
        id.m_nSequence = c.m_ulSequence;
        EXPECT_EQ(id.BuildSampleId().Text(), c.m_pszId) << c.m_pszTemplate << " " << c.m_ulSequence;
    }
}

TEST_F(SampleIdTest, TheSequenceStartsAgainWhenItOutgrowsThePlaces)
{
    NewSampleIDControl id;
    id.SetIdTemplate(CStr(L"~~~"));
    // Three places show at most 999. The first advance from 998 reaches it silently; the second
    // goes to 0 and raises the message with string id 1812.
    id.m_nSequence = 998;
    id.Advance();
    EXPECT_EQ(id.m_nSequence, 999u);
    EXPECT_TRUE(Shown().empty());
    id.Advance();
    EXPECT_EQ(id.m_nSequence, 0u);
    EXPECT_EQ(id.BuildSampleId().Text(), L"000");
    // The whole list is compared, so a wrap that raised its message twice would fail too.
    EXPECT_EQ(Shown(), std::vector<std::wstring>{CStr(1812u).Text()});

    // No places: every advance wraps. Ten places: the 32 bits end first.
    id.SetIdTemplate(CStr(L"A"));
    id.m_nSequence = 0;
    id.Advance();
    EXPECT_EQ(id.m_nSequence, 0u);
    // Ten places could show 9999999999, but the sequence stops at 4294967295, so here the wrap
    // comes from the integer and not from the template.
    id.SetIdTemplate(CStr(L"~~~~~~~~~~"));
    id.m_nSequence = 4294967294u;
    id.Advance();
    EXPECT_EQ(id.m_nSequence, 4294967295u);
    id.Advance();
    EXPECT_EQ(id.m_nSequence, 0u);
}

// A name is the template with each $ replaced by the identifier, then made fit to be a single
// name: slashes, backslashes and control characters turn into underscores. A template without $
// gets a space and the identifier at its end, which is why the empty one gives a name that begins
// with a space.
TEST_F(SampleIdTest, FileNamesAreOneNameWhateverTheTemplate)
{
    NewSampleIDControl id;
    id.m_nSequence = 42;
    struct SCase
    {
        wchar_t const* m_pszIdTemplate;
        wchar_t const* m_pszStored;
        // An empty given template leaves the stored one in force; otherwise the given one is used,
        // as "$_$" is over the stored "$".
        wchar_t const* m_pszGiven;
        wchar_t const* m_pszName;
    } const aCases[] = {
        {L"~~~-~~~", L"$", L"", L"000-042"},
        {L"~~~-~~~", L"", L"", L" 000-042"},            // an empty stored template
        {L"~~~-~~~", L"Run", L"", L"Run 000-042"},      // no placeholder
        {L"~~~-~~~", L"$", L"$_$", L"000-042_000-042"}, // two placeholders
        {L"~~~-~~~", L"../../etc/$", L"", L".._.._etc_000-042"},
        {L"~~~-~~~", L"a\\b\x01$", L"", L"a_b_000-042"},
        {L"..", L"$", L"", L"_"},
        {L"~/~", L"$", L"", L"4_2"},
    };
    // One control serves all the cases with the sequence at 42, so both templates are set anew
    // each time. The cleaning covers the identifier as well: "~/~" gives 4/2 and then 4_2, and an
    // identifier of just ".." becomes a single underscore.
    for (SCase const& c : aCases)
    {
        id.SetIdTemplate(CStr(c.m_pszIdTemplate));
        id.m_sFileNameTemplate = c.m_pszStored;
        EXPECT_EQ(id.BuildFileName(CStr(c.m_pszGiven)).Text(), c.m_pszName) << c.m_pszStored;
    }
    id.SetIdTemplate(CStr(L"~~~"));
    id.m_sFileNameTemplate = L"S$";
    EXPECT_EQ(id.GetDefaultFileName().Text(), L"S042");
    // Both calls expect number 43, one after the current 42. The second passes a template of its
    // own, which takes the place of the stored "S$".
    EXPECT_EQ(id.NextFileName(true, CStr()).Text(), L"S043");
    EXPECT_EQ(id.NextFileName(false, CStr(L"T$")).Text(), L"T043");
}

// The run of digits at the end becomes the places of the template, and its value the sequence:
// LOT-0107 gives four places and 107. Fewer than three digits is error 2, as is a value over 32
// bits. The limit is on the value and not on the length, so twenty digits that amount to 1 are
// accepted. A slash or a dot gives error 4.
TEST_F(SampleIdTest, TypedIdentifiersSetTemplateAndSequence)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        int m_iError;
        wchar_t const* m_pszTemplate;
        std::uint32_t m_ulSequence;
    } const aCases[] = {
        {L"LOT-0107", 0, L"LOT-~~~~", 107},
        {L"X-0007", 0, L"X-~~~~", 7},
        {L"AB12", 2, nullptr, 0},
        {L"", 2, nullptr, 0},
        {L"4294967295", 0, L"~~~~~~~~~~", 4294967295u},
        {L"4294967296", 2, nullptr, 0}, // beyond 32 bits
        {L"00000000000000000001", 0, L"~~~~~~~~~~~~~~~~~~~~", 1},
        {L"1/2/3", 4, nullptr, 0},
        {L"1.23", 4, nullptr, 0},
    };
    for (SCase const& c : aCases)
    {
        EXPECT_EQ(NewSampleIDControl::ValidateTypedId(CStr(c.m_pszText)), c.m_iError)
            << c.m_pszText;
        // Refused texts have a null template in the table, so they must not reach the comparisons
        // below.
        if (c.m_iError != 0)
            continue;
        NewSampleIDControl id;
        id.CommitTypedId(CStr(c.m_pszText));
        EXPECT_EQ(id.GetIdTemplate().Text(), c.m_pszTemplate);
        EXPECT_EQ(id.m_nSequence, c.m_ulSequence);
        // Building the identifier from the new template and sequence has to give back exactly what
        // was typed, leading zeros included.
        EXPECT_EQ(id.BuildSampleId().Text(), c.m_pszText);
    }
    EXPECT_EQ(NewSampleIDControl::ValidateFileNameTemplate(CStr(L"Run $")), 0);
    EXPECT_EQ(NewSampleIDControl::ValidateFileNameTemplate(CStr(L"Run")), 7);
    EXPECT_EQ(NewSampleIDControl::ValidateFileNameTemplate(CStr()), 7);
}

TEST_F(SampleIdTest, AnotherFilesFirstSequenceStaysInForce)
{
    // This control has no document, so each path here belongs to another file. SetSequence returns
    // the value in force, not the one passed: after 5 has been stored for the path, passing 9
    // still returns 5.
    NewSampleIDControl id;
    CFileSpec const other = Path(L"other.smp");
    EXPECT_FALSE(id.HasSequenceFor(other));
    EXPECT_EQ(id.SetSequence(other, 5), 5u);
    EXPECT_EQ(id.SetSequence(other, 9), 5u);
    EXPECT_EQ(id.m_nSequence, 5u);
    EXPECT_TRUE(id.HasSequenceFor(other));
    // Paths differing in case are other files.
    EXPECT_FALSE(id.HasSequenceFor(Path(L"OTHER.smp")));
    // A path in other case has its own entry, so 11 is taken although other.smp already holds 5.
    EXPECT_EQ(id.SetSequence(Path(L"OTHER.smp"), 11), 11u);
}

TEST_F(SampleIdTest, EveryStoredVersionReads)
{
    for (SIdCase const& c : s_aIdCases)
    {
        NewSampleIDControl id;
        // The fields are given values first to show what Read does with those an image lacks. A
        // case without a folder expects the default sample folder, so "/elsewhere/" must not
        // survive the read.
        id.m_fAutoNumber = 1;
        id.m_fUseFolder = 1;
        id.m_sFolder = L"/elsewhere/";
        std::istringstream is(c.m_sBytes);
        ASSERT_NE(id.Read(is), 0) << c.m_pszName;
        // The read must use up the whole image; bytes left over would be taken for the start of
        // whatever follows.
        EXPECT_EQ(is.peek(), std::char_traits<char>::eof()) << c.m_pszName;
        EXPECT_EQ(id.m_nSequence, c.m_ulSequence) << c.m_pszName;
        EXPECT_EQ(id.GetIdTemplate().Text(), c.m_pszTemplate) << c.m_pszName;
        EXPECT_EQ(id.m_sFileNameTemplate.Text(), c.m_pszFileName) << c.m_pszName;
        EXPECT_EQ(id.m_fAutoNumber, c.m_uiAuto) << c.m_pszName;
        EXPECT_EQ(id.m_fUseFolder, c.m_uiUseFolder) << c.m_pszName;
        EXPECT_EQ(id.m_sFolder, c.m_pszFolder ? CStr(c.m_pszFolder) : GetDefaultSampleFolder())
            << c.m_pszName;
    }
    // Version 4 is written as it was read; other versions are refused.
    SIdCase const& v4 = s_aIdCases[0];
    // The reference table has to keep its version 4 image first, because it is picked by index
    // here.
    NewSampleIDControl id;
    std::istringstream is(v4.m_sBytes);
    ASSERT_NE(id.Read(is), 0);
    std::ostringstream os;
    ASSERT_NE(id.Write(os), 0);
    EXPECT_EQ(os.str(), v4.m_sBytes);
    EXPECT_EQ(id.GetSize(), v4.m_sBytes.size());
    // The version is the first byte. Only that byte is changed, to the values just outside 1 to 4,
    // so the rest of the image cannot be the cause of the refusal.
    for (char cVersion : {'\x00', '\x05'})
    {
        std::istringstream isBad(std::string(1, cVersion) + v4.m_sBytes.substr(1));
        NewSampleIDControl bad;
        bad.m_nSequence = 77;
        EXPECT_EQ(bad.Read(isBad), 0);
        // A refused image leaves the control cleared, not as it was: the 77 is gone.
        EXPECT_EQ(bad.m_nSequence, 0u);
    }
    for (SIdCase const& c : s_aIdCases)
        for (std::size_t ui = 1; ui < c.m_sBytes.size(); ++ui)
        {
            // Each proper prefix of at least one byte has to fail, so no version may treat its
            // last fields as optional.
            NewSampleIDControl cut;
            std::istringstream isCut(c.m_sBytes.substr(0, ui));
            EXPECT_EQ(cut.Read(isCut), 0) << c.m_pszName << " cut at " << ui;
        }
}

TEST_F(SampleIdTest, FolderForNewSamplesMustBeAllowedWhileUsersSignIn)
{
    NewSampleIDControl id;
    // With no sign-in required, the folder is returned as it stands, wherever it is.
    id.m_sFolder = L"/somewhere/else/";
    EXPECT_EQ(id.GetNewSampleFolder().Text(), L"/somewhere/else/");
    SetOptionKey(eOptionSignIn);
    EXPECT_EQ(id.GetNewSampleFolder(), CDefaults::Instance().GetDataFolder());
    // A folder below the data folder is accepted while users sign in, whereas one elsewhere is
    // replaced by the data folder. The test does not create "lots/", so the answer must not depend
    // on its existence.
    id.m_sFolder = CStr(m_Dir.Folder() + L"lots/");
    EXPECT_EQ(id.GetNewSampleFolder().Text(), m_Dir.Folder() + L"lots/");
}

TEST_F(SampleIdTest, ThePartIsSavedWithItsDocumentAndAReloadKeepsTheSequence)
{
    CFileSpec const own = Path(L"own.smp");
    CFileSpec const other = Path(L"other.smp");
    {
        // The other file is written in a scope of its own, so that its document and part are gone
        // before LoadFrom reads the file.
        CTextDocument doc(1401, &m_Manager, other, 4);
        doc.Connect();
        NewSampleIDControl id(&doc);
        id.SetIdTemplate(CStr(L"OT~~~~"));
        id.m_nSequence = 500;
        ASSERT_NE(id.Save(CFileSpec()), 0);
    }
    CTextDocument doc(1401, &m_Manager, own, 4);
    doc.Connect();
    NewSampleIDControl id(&doc);
    // Nothing stored yet: the cleared settings.
    EXPECT_EQ(id.GetIdTemplate().Text(), L"~~~-~~~");
    CBaseRequest request(CBaseRequest::eKindData, 4, 0);
    EXPECT_EQ(id.OnRequest(id.GetKey(), request), 2);
    EXPECT_EQ(id.OpenEditor(), nullptr);
    EXPECT_EQ(id.GetSubsetId(), 250);

    // Its own file sets the sequence, whatever came before.
    EXPECT_EQ(id.SetSequence(own, 40), 40u);
    // For its own file a later value replaces the earlier one, unlike for another file, where the
    // first stays. The own path is not entered among the other files either.
    EXPECT_EQ(id.SetSequence(own, 41), 41u);
    EXPECT_FALSE(id.HasSequenceFor(own));
    id.CommitTypedId(CStr(L"Q-123"));
    EXPECT_EQ(id.m_nSequence, 123u);
    ASSERT_NE(id.Save(CFileSpec()), 0);

    // Constructing a part on the document is enough to read what was saved.
    NewSampleIDControl again(&doc);
    EXPECT_EQ(again.GetIdTemplate().Text(), L"Q-~~~");
    EXPECT_EQ(again.m_nSequence, 123u);

    // Settings from the other file, the sequence of this one.
    ASSERT_NE(id.LoadFrom(other, 3), 0);
    EXPECT_EQ(id.GetIdTemplate().Text(), L"OT~~~~");
    // The other file stored 500, so 123 shows that LoadFrom took the template and left the
    // sequence alone.
    EXPECT_EQ(id.m_nSequence, 123u);

    // A copy takes the values but not the tie to the document, hence no root file.
    NewSampleIDControl copy(id);
    EXPECT_EQ(copy.GetIdTemplate().Text(), L"OT~~~~");
    EXPECT_EQ(copy.m_nSequence, 123u);
    EXPECT_EQ(copy.GetRootFile(), nullptr);
}
} // namespace
