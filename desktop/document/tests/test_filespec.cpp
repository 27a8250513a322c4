#include "filespec.h"

#include "documentlog.h"
#include "storedtest.h"
#include "tempdir.h"
#include "typeregistry.h"

#include "document_ref.inc"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace
{
struct SParts
{
    wchar_t const* m_pszInput;
    wchar_t const* m_pszDrive;
    wchar_t const* m_pszDirectory;
    wchar_t const* m_pszName;
    wchar_t const* m_pszExtension;
    wchar_t const* m_pszFolder;
    wchar_t const* m_pszFileName;
    wchar_t const* m_pszPath;
    bool m_fUNC;
};

void ExpectParts(CFileSpec const& spec, SParts const& c)
{
    EXPECT_EQ(spec.GetDrive().Text(), c.m_pszDrive);
    EXPECT_EQ(spec.GetDirectory().Text(), c.m_pszDirectory);
    EXPECT_EQ(spec.GetName().Text(), c.m_pszName);
    EXPECT_EQ(spec.GetExtension().Text(), c.m_pszExtension);
    EXPECT_EQ(spec.GetFolder().Text(), c.m_pszFolder);
    EXPECT_EQ(spec.GetFileName().Text(), c.m_pszFileName);
    EXPECT_EQ(spec.GetPath().Text(), c.m_pszPath);
    EXPECT_EQ(spec.IsUNC(), c.m_fUNC);
}

// The notes the document store writes to the application log, caught for one test.
class CLogCatcher
{
public:
    CLogCatcher()
    {
        ms_Lines.clear();
        SetApplicationLogWriter(&Catch);
    }
    ~CLogCatcher() { SetApplicationLogWriter(nullptr); }
    std::vector<CStr> const& Lines() const { return ms_Lines; }

private:
    static void Catch(CStr const& s) { ms_Lines.push_back(s); }
    static inline std::vector<CStr> ms_Lines;
};

void Touch(std::filesystem::path const& path, long lSeconds)
{
    std::ofstream(path).put('x');
    struct timeval const atv[2] = {{lSeconds, 0}, {lSeconds, 0}};
    ::utimes(path.c_str(), atv);
}
} // namespace

TEST(FileSpec, SetPathSplitsThePath)
{
    SParts const cases[] = {
        {L"/data/samples/S1.SMP", L"/", L"/data/samples/", L"S1", L".SMP", L"/data/samples/",
         L"S1.SMP", L"/data/samples/S1.SMP", false},
        {L"\\data\\samples\\S1.SMP", L"/", L"/data/samples/", L"S1", L".SMP", L"/data/samples/",
         L"S1.SMP", L"/data/samples/S1.SMP", false},
        {L"/data//x.smp", L"/", L"/data/", L"x", L".smp", L"/data/", L"x.smp", L"/data/x.smp",
         false},
        {L"//server/share/file.smp", L"//server", L"/share/", L"file", L".smp", L"//server/share/",
         L"file.smp", L"//server/share/file.smp", true},
        {L"\\\\server\\share\\file.smp", L"//server", L"/share/", L"file", L".smp",
         L"//server/share/", L"file.smp", L"//server/share/file.smp", true},
        {L"S1.SMP", L"", L"", L"S1", L".SMP", L"", L"S1.SMP", L"S1.SMP", false},
        {L"/data/", L"/", L"/data/", L"", L"", L"/data/", L"", L"/data/", false},
        {L"/", L"/", L"/", L"", L"", L"/", L"", L"/", false},
        {L"/x.smp", L"/", L"/", L"x", L".smp", L"/", L"x.smp", L"/x.smp", false},
        {L"  /data/x.smp  ", L"/", L"/data/", L"x", L".smp", L"/data/", L"x.smp", L"/data/x.smp",
         false},
        {L"sub/x.smp", L"", L"sub/", L"x", L".smp", L"sub/", L"x.smp", L"sub/x.smp", false},
        {L"./sub/x.smp", L"", L"./sub/", L"x", L".smp", L"./sub/", L"x.smp", L"./sub/x.smp", false},
        {L"/data/archive.tar.gz", L"/", L"/data/", L"archive.tar", L".gz", L"/data/",
         L"archive.tar.gz", L"/data/archive.tar.gz", false},
        {L"/data/*.SMP", L"/", L"/data/", L"*", L".SMP", L"/data/", L"*.SMP", L"/data/*.SMP",
         false},
        {L"/data/README", L"/", L"/data/", L"README", L"", L"/data/", L"README", L"/data/README",
         false},
        // A Windows drive letter is no drive here: the text is a relative path.
        {L"c:\\data\\S1.SMP", L"", L"c:/data/", L"S1", L".SMP", L"c:/data/", L"S1.SMP",
         L"c:/data/S1.SMP", false},
        {L"", L"", L"", L"", L"", L"", L"", L"", false},
        // Three or more leading slashes are the root, as the file system takes them.
        {L"///", L"/", L"/", L"", L"", L"/", L"", L"/", false},
        {L"////data///x.smp", L"/", L"/data/", L"x", L".smp", L"/data/", L"x.smp",
         L"/data/x.smp", false},
        {L"//server", L"//server", L"/", L"", L"", L"//server/", L"", L"//server/", true},
    };
    for (SParts const& c : cases)
    {
        SCOPED_TRACE(CStr(c.m_pszInput).GetAsciiPtr());
        CFileSpec const spec(c.m_pszInput);
        ExpectParts(spec, c);
        // Parsing the composed path again gives the same parts.
        ExpectParts(CFileSpec(spec.GetPath()),
                    {c.m_pszPath, c.m_pszDrive, c.m_pszDirectory, c.m_pszName, c.m_pszExtension,
                     c.m_pszFolder, c.m_pszFileName, c.m_pszPath, c.m_fUNC});
    }
    EXPECT_TRUE(CFileSpec(static_cast<wchar_t const*>(nullptr)).IsEmpty());
}

TEST(FileSpec, SettersReplaceOnePart)
{
    CFileSpec spec(L"/data/samples/S1.SMP");
    spec.SetExtension(CStr(L"smp"));
    EXPECT_EQ(spec.GetPath().Text(), L"/data/samples/S1.smp");
    spec.SetExtension(CStr(L"*.MTH"));
    EXPECT_EQ(spec.GetExtension().Text(), L".MTH");
    spec.SetExtension(CStr(L"."));
    EXPECT_EQ(spec.GetExtension().Text(), L"");
    EXPECT_EQ(spec.GetPath().Text(), L"/data/samples/S1");

    spec.SetPath(CStr(L"/data/samples/S1.SMP"));
    spec.SetDirectoryText(CStr(L"/other/*.smp"));
    EXPECT_EQ(spec.GetDirectory().Text(), L"/other/");
    EXPECT_EQ(spec.GetFileName().Text(), L"S1.SMP"); // name and extension kept
    spec.SetDirectoryText(CStr(L""));
    EXPECT_EQ(spec.GetDirectory().Text(), L"");

    spec.SetPath(CStr(L"/data/S1.SMP"));
    spec.SetFolder(CStr(L"\\archive\\2024"));
    EXPECT_EQ(spec.GetPath().Text(), L"/archive/2024/S1.SMP");
    spec.SetName(CStr(L"/x/NEW.txt")); // only the stem counts
    EXPECT_EQ(spec.GetFileName().Text(), L"NEW.SMP");
    spec.SetFileName(CStr(L"Other.Mth"));
    EXPECT_EQ(spec.GetPath().Text(), L"/archive/2024/Other.Mth");
    EXPECT_EQ(spec.SetFileNameFrom(CStr(L"/elsewhere/Third.SMP")).Text(), L"Third.SMP");
    EXPECT_EQ(spec.GetFolder().Text(), L"/archive/2024/");
    EXPECT_EQ(spec.SetNameText(CStr(L"/y/name.with.dots")).Text(), L"name.with.dots");
    EXPECT_EQ(spec.GetPath().Text(), L"/archive/2024/name.with.dots.SMP");
    spec.Clear();
    EXPECT_TRUE(spec.IsEmpty());
}

TEST(FileSpec, IdentityIsCaseSensitivePatternsAreNot)
{
    CFileSpec const a(L"/data/S1.smp");
    EXPECT_TRUE(a == CFileSpec(L"\\data\\S1.smp"));
    EXPECT_TRUE(a != CFileSpec(L"/DATA/S1.smp"));
    EXPECT_TRUE(a != CFileSpec(L"/data/S1.SMP"));
    EXPECT_TRUE(a.IsSameExtension(CFileSpec(L"*.SMP")));
    EXPECT_TRUE(a.HasExtensionOf(CStr(L"*.Smp")));
    EXPECT_FALSE(a.HasExtensionOf(CStr(L"*.MTH")));
    EXPECT_TRUE(a.MatchesPattern(CFileSpec(L"*.SMP")));
    EXPECT_TRUE(a.MatchesPattern(CFileSpec(L"s*.SMP")));
    EXPECT_FALSE(a.MatchesPattern(CFileSpec(L"T*.SMP")));
    EXPECT_FALSE(a.MatchesPattern(CFileSpec(L"*.MTH")));
    EXPECT_EQ(a.GetExtensionWithoutDot().Text(), L"smp");
    EXPECT_TRUE(CFileSpec(L"/data/*.SMP").HasWildcard());
    EXPECT_TRUE(CFileSpec(L"/data/x?.SMP").HasWildcard());
    EXPECT_FALSE(a.HasWildcard());
    // Ordering stays strict for texts that the collation might take as equal.
    EXPECT_TRUE(CFileSpec(L"/a/x.smp") < CFileSpec(L"/b/x.smp"));
    EXPECT_FALSE(a < a);
}

TEST(FileSpec, WildcardMatch)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        wchar_t const* m_pszPattern;
        bool m_fMatch;
    };
    SCase const cases[] = {
        {L"AB", L"ABC*", true},   {L"ABD", L"ABC*", false},  {L"anything", L"", true},
        {L"", L"ABC", true},      {L"abc", L"ABC", true},    {L"ABCD", L"ABC", false},
        {L"xyz", L"*", true},     {L"xyz", L"**Q", true},    {L"ABCXYZ", L"ABC**Q", true},
        {L".smp", L".SMP", true}, {L".smp", L".MTH", false},
    };
    for (SCase const& c : cases)
        EXPECT_EQ(CFileSpec::WildcardMatch(CStr(c.m_pszText), CStr(c.m_pszPattern)), c.m_fMatch)
            << CStr(c.m_pszText).GetAsciiPtr() << " / " << CStr(c.m_pszPattern).GetAsciiPtr();
}

TEST(FileSpec, CompleteFullPathsOnly)
{
    EXPECT_TRUE(CFileSpec(L"/data/S1.SMP").IsComplete());
    EXPECT_TRUE(CFileSpec(L"//server/share/S1.SMP").IsComplete());
    EXPECT_FALSE(CFileSpec(L"sub/S1.SMP").IsComplete());
    EXPECT_FALSE(CFileSpec(L"/data/S1").IsComplete());
    EXPECT_FALSE(CFileSpec(L"/data/*.SMP").IsComplete());
    EXPECT_FALSE(CFileSpec(L"/data/").IsComplete());
}

TEST(FileSpec, ResolveRelativeCompletesFromTheBase)
{
    CFileSpec const base(L"/data/samples/S1.SMP");
    struct SCase
    {
        wchar_t const* m_pszPath;
        wchar_t const* m_pszResult;
    };
    SCase const cases[] = {
        {L"", L"/data/samples/S1.SMP"},
        {L"x.smp", L"/data/samples/x.smp"},
        {L"sub/x.smp", L"/data/samples/sub/x.smp"},
        {L"./sub/x.smp", L"/data/samples/sub/x.smp"},
        {L"../x.smp", L"/data/x.smp"},
        {L"../../other/x.smp", L"/other/x.smp"},
        {L"v1./x.smp", L"/data/samples/v1./x.smp"}, // "./" only as a whole component
        {L"/abs/x.smp", L"/abs/x.smp"},             // a full path stays as it is
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(CStr(c.m_pszPath).GetAsciiPtr());
        CFileSpec spec(c.m_pszPath);
        spec.ResolveRelative(base);
        EXPECT_EQ(spec.GetPath().Text(), c.m_pszResult);
    }
}

TEST(FileSpec, CompactTextKeepsTheFileName)
{
    CFileSpec const spec(L"/data/samples/long/S1.SMP");
    EXPECT_EQ(spec.GetCompactText(100).Text(), L"/data/samples/long/S1.SMP");
    EXPECT_EQ(spec.GetCompactText(15).Text(), L"/data.../S1.SMP");
    EXPECT_EQ(spec.GetCompactText(8).Text(), L"S1.SM...");
    EXPECT_EQ(spec.GetCompactText(3).Text(), L"/da");
    EXPECT_EQ(spec.GetCompactText(0).Text(), L"");
}

TEST(FileSpec, StoredFormIsTheGoldenBytes)
{
    CFileSpec spec(L"\\data\\samples\\S1.SMP");
    EXPECT_EQ(Written(spec), s_sPathFull);
    EXPECT_EQ(spec.GetSize(), s_sPathFull.size());
    CFileSpec empty;
    EXPECT_EQ(Written(empty), s_sPathEmpty);
    EXPECT_EQ(empty.GetSize(), 10u);

    CFileSpec read(L"/stale/x.smp");
    ASSERT_NE(ReadFrom(read, s_sPathFull), 0);
    EXPECT_EQ(read.GetPath().Text(), L"/data/samples/S1.SMP");
    EXPECT_EQ(read.GetName().Text(), L"S1"); // the parts are derived again

    // The old form: 80 narrow bytes, the text up to the first zero byte.
    ASSERT_NE(ReadFrom(read, s_sPathOld + "next"), 0);
    EXPECT_EQ(read.GetPath().Text(), L"/data/caf\u00e9/OLD.SMP");

    // Another version word is read alike.
    std::string sOtherVersion = s_sPathFull;
    sOtherVersion[1] = 7;
    ASSERT_NE(ReadFrom(read, sOtherVersion), 0);
    EXPECT_EQ(read.GetPath().Text(), L"/data/samples/S1.SMP");

    for (std::string const& sDamaged :
         {s_sPathFull.substr(0, 12), s_sPathOld.substr(0, 79), std::string()})
    {
        read.SetPath(CStr(L"/stale/x.smp"));
        EXPECT_EQ(ReadFrom(read, sDamaged), 0);
        EXPECT_TRUE(read.IsEmpty()); // cleared by the failed read
    }
}

TEST(FileSpec, DescribedByItsPathText)
{
    NMeta::STypeValue const root = NMeta::Describe(CFileSpec(L"/data/x.smp"));
    ASSERT_EQ(root.m_Children.size(), 1u);
    NMeta::STypeValue const& path = root.m_Children.front();
    EXPECT_EQ(path.m_sValue.Text(), L"/data/x.smp");
    EXPECT_EQ(path.m_sDisplay.Text(), L"\"/data/x.smp\"");
    EXPECT_EQ(path.m_sCaption, CStr(3613u));
    EXPECT_FALSE(path.m_sCaption.IsEmpty());
}

TEST(FileSpec, FileSystemQueries)
{
    CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    std::wstring const sFolder = dir.Folder();
    Touch(dir.Path() / "S1.SMP", 1700000000);
    Touch(dir.Path() / "S2.smp", 1700000500);
    Touch(dir.Path() / "NOEXT", 1800000000); // newer, but without extension: not counted

    CFileSpec const file(CStr(sFolder + L"S1.SMP"));
    EXPECT_TRUE(file.FileExists());
    EXPECT_TRUE(file.FolderExists());
    EXPECT_TRUE(file.DriveExists());
    EXPECT_EQ(file.GetWriteTime(), 1700000000);
    EXPECT_FALSE(CFileSpec(CStr(sFolder + L"NOEXT")).FileExists());
    EXPECT_FALSE(CFileSpec(CStr(sFolder + L"missing.SMP")).FileExists());
    EXPECT_FALSE(CFileSpec(CStr(sFolder + L"*.SMP")).FileExists());
    EXPECT_FALSE(CFileSpec(L"S1.SMP").FileExists()); // relative: no drive
    EXPECT_TRUE(CFileSpec(L"//server/x.smp").DriveExists());
    EXPECT_FALSE(CFileSpec(L"x.smp").DriveExists());

    CFileSpec const folder{CStr(sFolder)};
    EXPECT_EQ(folder.GetWriteTime(), 1700000500); // the newest file with an extension
    EXPECT_GT(folder.GetFolderWriteTime(), 0);
    EXPECT_EQ(CFileSpec(CStr(sFolder + L"none/")).GetFolderWriteTime(), 0);
    EXPECT_EQ(CFileSpec(CStr(sFolder + L"none/x.smp")).GetWriteTime(), 0);

    EXPECT_TRUE(file.IsWritable(true));
    EXPECT_TRUE(CFileSpec(CStr(sFolder + L"new.SMP")).IsWritable(true)); // not there yet
    EXPECT_FALSE(CFileSpec(CStr(sFolder + L"none/new.SMP")).IsWritable());

    CFileSpec const sub(CStr(sFolder + L"sub/x.smp"));
    EXPECT_FALSE(sub.FolderExists());
    EXPECT_TRUE(sub.CreateFolder());
    EXPECT_TRUE(sub.FolderExists());
    EXPECT_TRUE(sub.CreateFolder()); // there already

    EXPECT_TRUE(file.RemoveFile());
    EXPECT_FALSE(file.FileExists());
    EXPECT_FALSE(file.RemoveFile()); // gone already
}

TEST(FileSpec, FileSystemErrorsGoToTheLogOnly)
{
    CTempDir dir;
    CLogCatcher log;
    std::filesystem::create_symlink(dir.Path() / "b", dir.Path() / "a");
    std::filesystem::create_symlink(dir.Path() / "a", dir.Path() / "b");
    CFileSpec const loop(CStr(dir.Folder() + L"a/x.smp"));
    EXPECT_FALSE(loop.FolderExists());
    EXPECT_EQ(loop.GetFolderWriteTime(), 0);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_GE(log.Lines().front().Find(loop.GetPath()), 0);
    EXPECT_GE(log.Lines().front().Find(CStr(L"File system error")), 0);

    std::size_t const uiBefore = log.Lines().size();
    EXPECT_FALSE(CFileSpec(CStr(dir.Folder() + L"no/such/x.smp")).CreateFolder());
    EXPECT_EQ(log.Lines().size(), uiBefore + 1);

    // Plain absence is an answer, not an error.
    EXPECT_FALSE(CFileSpec(CStr(dir.Folder() + L"none/x.smp")).FolderExists());
    EXPECT_EQ(log.Lines().size(), uiBefore + 1);
}

TEST(FileSpec, NotesBeforeTheLogIsThereAreKept)
{
    SetApplicationLogWriter(nullptr);
    LogToApplication(CStr(L"early one"));
    LogToApplication(CStr(L"early two"));
    CLogCatcher log;
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].Text(), L"early one");
    EXPECT_EQ(log.Lines()[1].Text(), L"early two");
}

TEST(FileSpec, CreateTempFile)
{
    CTempDir dir;
    CFileSpec spec(L"/unchanged/x.smp");
    ASSERT_TRUE(spec.CreateTempFile(CStr(dir.Folder()), CStr(L"abc")));
    EXPECT_EQ(spec.GetFolder().Text(), dir.Folder());
    EXPECT_EQ(spec.GetName().Left(3).Text(), L"abc");
    EXPECT_EQ(spec.GetExtension().Text(), L".TMP");
    EXPECT_TRUE(spec.FileExists());

    CFileSpec other;
    ASSERT_TRUE(other.CreateTempFile(CStr(dir.Folder()), CStr()));
    EXPECT_EQ(other.GetName().Left(3).Text(), L"vtr");
    EXPECT_NE(other, spec);

    CFileSpec system;
    ASSERT_TRUE(system.CreateTempFile(CStr(), CStr(L"vtrtest")));
    EXPECT_TRUE(system.FileExists());
    EXPECT_TRUE(system.RemoveFile());

    CFileSpec missing(L"/unchanged/x.smp");
    EXPECT_FALSE(missing.CreateTempFile(CStr(dir.Folder() + L"none/"), CStr()));
    EXPECT_EQ(missing.GetPath().Text(), L"/unchanged/x.smp");
}
