// The cipher library as the program meets it: loaded with dlopen, called through the two
// functions it exports, on account files in a temporary folder; the files are read back and
// forged by tests/fixtures/accountfile_ref.py with PyNaCl.
#include "vtrcrypto.h"

#include "crashtest.h"

#include "../../../desktop/document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Handed to posix_spawn so that the reference script runs with the test's own environment; POSIX
// leaves this declaration to the program.
extern char** environ;

namespace
{
using namespace NVtrCrypto;
using TTexts = std::array<std::wstring, 6>;

// Differs from the 'x' filler, from zero and from the characters of the test texts, so a write
// past a buffer's end shows.
constexpr wchar_t s_cGuard = L'\x7E57';
constexpr int s_iGuard = 8;

// Owns the dlopen handle. The two function pointers are good only while the object lives, and
// copying is deleted because a second destructor would close the same handle again.
class CLibrary
{
public:
    // RTLD_NOW resolves the library's undefined symbols at once, so a missing dependency fails
    // here and not in the middle of a call. After a failed load both function pointers stay null,
    // which is what IsLoaded tests.
    CLibrary() : m_pHandle(::dlopen(VTR_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_pHandle)
        {
            m_pfnDecrypt = reinterpret_cast<TDecrypt3>(::dlsym(m_pHandle, s_pszDecryptName));
            m_pfnEncrypt = reinterpret_cast<TEncrypt3>(::dlsym(m_pHandle, s_pszEncryptName));
        }
    }
    ~CLibrary()
    {
        if (m_pHandle)
            ::dlclose(m_pHandle);
    }
    CLibrary(CLibrary const&) = delete;
    CLibrary& operator=(CLibrary const&) = delete;

    bool IsLoaded() const { return m_pfnDecrypt && m_pfnEncrypt; }

    std::int32_t Encrypt(TTexts const& texts, std::string const& sPath) const
    {
        // One wide character is made from each byte, so the test paths are expected to be plain
        // ASCII.
        std::wstring const sWide(sPath.begin(), sPath.end());
        // -1 is none of the library's codes; if the call did not write through the pointer, the
        // comparison with an expected code would fail.
        std::int32_t iError = -1;
        m_pfnEncrypt(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                     texts[4].c_str(), texts[5].c_str(), sWide.c_str(), &iError);
        return iError;
    }

    // Decrypts into buffers of the fixed capacities, each followed by guard characters that
    // must survive; buffers start out filled with 'x'.
    std::int32_t Decrypt(std::string const& sPath, TTexts& texts, bool& fGuardsKept) const
    {
        std::wstring const sWide(sPath.begin(), sPath.end());
        std::array<std::vector<wchar_t>, 6> buffers;
        std::array<wchar_t*, 6> pointers{};
        for (std::size_t i = 0; i < 6; ++i)
        {
            // For the domain, with capacity 31, this gives 30 'x', a zero at index 30 and guards
            // at 31 to 38. The first index the library must not touch is therefore the capacity
            // itself.
            buffers[i].assign(static_cast<std::size_t>(s_aiCapacity[i]), L'x');
            buffers[i].back() = L'\0';
            buffers[i].insert(buffers[i].end(), s_iGuard, s_cGuard);
            pointers[i] = buffers[i].data();
        }
        // The library receives the address of each pointer and could redirect it; the copy proves
        // that it filled the caller's buffers in place.
        std::array<wchar_t*, 6> const original = pointers;
        std::int32_t iError = -1;
        m_pfnDecrypt(sWide.c_str(), &pointers[0], &pointers[1], &pointers[2], &pointers[3],
                     &pointers[4], &pointers[5], &iError);
        fGuardsKept = pointers == original;
        for (std::size_t i = 0; i < 6; ++i)
        {
            for (int g = 0; g < s_iGuard; ++g)
                fGuardsKept = fGuardsKept &&
                              buffers[i][static_cast<std::size_t>(s_aiCapacity[i] + g)] == s_cGuard;
            // Reads up to the first zero, so a buffer the library emptied compares equal to an
            // empty string, while an untouched one would come back as a run of 'x'.
            texts[i] = buffers[i].data();
        }
        return iError;
    }

    // Public so that a test can pass null arguments, which the wrappers above cannot express.
    TDecrypt3 m_pfnDecrypt = nullptr;
    TEncrypt3 m_pfnEncrypt = nullptr;

private:
    void* m_pHandle;
};

// Hex keeps spaces and non-ASCII characters intact through the script's arguments and output
// lines. U+00E9 becomes the bytes C3 A9 and so "c3a9"; U+1F511 takes four bytes and becomes
// "f09f9491".
std::string ToUtf8Hex(std::wstring const& s)
{
    std::string sUtf8;
    for (wchar_t w : s)
    {
        auto const c = static_cast<std::uint32_t>(w);
        auto put = [&](std::uint32_t b) { sUtf8.push_back(static_cast<char>(b)); };
        if (c < 0x80)
            put(c);
        else if (c < 0x800)
            put(0xC0 | c >> 6), put(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            put(0xE0 | c >> 12), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
        else
            put(0xF0 | c >> 18), put(0x80 | ((c >> 12) & 0x3F)), put(0x80 | ((c >> 6) & 0x3F)),
                put(0x80 | (c & 0x3F));
    }
    static char const s_acHex[] = "0123456789abcdef";
    std::string sHex;
    // The bytes are taken as unsigned: a negative char would give a negative index into the digit
    // table.
    for (unsigned char b : sUtf8)
        sHex += {s_acHex[b >> 4], s_acHex[b & 0xF]};
    return sHex;
}

// Runs the reference script; its exit code and standard output.
int RunReference(std::vector<std::string> args, std::string const& sOut, std::string& sLines)
{
    args.insert(args.begin(), {VTR_PYTHON_EXE, VTR_ACCOUNTFILE_REF_PY});
    // The pointers refer to the strings' own storage, so args must not change from here until the
    // process has been spawned.
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    // The argument vector has to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the output file as descriptor 1 in the child only; the test's own standard output is
    // left alone.
    posix_spawn_file_actions_addopen(&actions, 1, sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Remains -1 if the process cannot be started, and is set to -1 if a signal ended it, so
    // neither can pass for the exit code 0.
    int iExit = -1;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int iStatus = 0;
        waitpid(pid, &iStatus, 0);
        iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid has returned, when the script has finished writing.
    std::ifstream is(sOut);
    sLines.assign(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
    return iExit;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(std::string const& sPath)
{
    std::ifstream is(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
}

// Truncates an existing file and keeps its mode. The damaged-key cases depend on that: the key
// file stays at 0600, so its content is judged and not its permissions.
void WriteBytes(std::string const& sPath, std::string const& sBytes)
{
    std::ofstream(sPath, std::ios::binary | std::ios::trunc) << sBytes;
}

mode_t ModeOf(std::string const& sPath)
{
    struct stat st
    {
    };
    // A real result is masked to 0777 at most, so 07777 for a failed stat can never equal an
    // expected mode.
    return ::stat(sPath.c_str(), &st) == 0 ? st.st_mode & 0777 : 07777;
}

// GoogleTest builds a new fixture for each test, so every test loads the library anew and starts
// without the key file of another.
class CryptoLibrary : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test calls through a null
    // pointer.
    void SetUp() override { ASSERT_TRUE(m_lib.IsLoaded()) << ::dlerror(); }

    std::string Path(char const* pszName) const { return m_dir.Path().string() + "/" + pszName; }
    std::string Account() const { return Path("auinfo.sec"); }
    // The library derives this path itself from the account file's folder; the tests must name the
    // same one to inspect, damage or remove the key.
    std::string Key() const { return Path(s_pszKeyFileName); }

    CTempDir m_dir;
    CLibrary m_lib;
    // The password mixes two-byte UTF-8 characters with U+1F511, which lies beyond 16 bits and
    // needs a surrogate pair in the sealed form, so both conversions are exercised.
    TTexts const m_texts{L"operator.one", L"s3cr\u00e9t p\u00e4ss \U0001F511",
                         L"LAB-PC",       L"Developers",
                         L"Analysts",     L"/srv/repository/\u00fcser files"};
};

TEST_F(CryptoLibrary, TheSixTextsRoundTripAndPyNaClReadsTheSealedFile)
{
    ASSERT_EQ(m_lib.Encrypt(m_texts, Account()), eOk);
    EXPECT_EQ(ModeOf(Key()), 0600u);
    EXPECT_EQ(ModeOf(Account()), 0600u);
    TTexts back;
    bool fGuards = false;
    EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eOk);
    EXPECT_TRUE(fGuards);
    EXPECT_EQ(back, m_texts);

    // No clear text in the file, in either of the forms a text could take.
    std::string const sFile = ReadBytes(Account());
    for (std::wstring const& s : {m_texts[0], m_texts[1], m_texts[3]})
    {
        std::string sUtf16, sNarrow;
        for (wchar_t c : s)
            sUtf16 += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)},
                sNarrow += static_cast<char>(c);
        // Eight UTF-16 bytes are four characters, the same prefix the narrow search uses: "s3cr"
        // for the password, which ends before its first accented letter.
        EXPECT_EQ(sFile.find(sUtf16.substr(0, 8)), std::string::npos);
        EXPECT_EQ(sFile.find(sNarrow.substr(0, 4)), std::string::npos);
    }
    std::string sLines;
    ASSERT_EQ(RunReference({"--read", Account(), Key()}, Path("out.txt"), sLines), 0);
    std::string sExpected;
    for (std::wstring const& s : m_texts)
        sExpected += ToUtf8Hex(s) + "\n";
    EXPECT_EQ(sLines, sExpected);

    // A second file under the same key, and the longest texts that fit.
    TTexts longest;
    // One character less than the capacity leaves room for the zero: the domain becomes 30 times
    // 'c'. Each text has its own letter, so two texts swapped in the file would be noticed.
    for (std::size_t i = 0; i < 6; ++i)
        longest[i].assign(static_cast<std::size_t>(s_aiCapacity[i] - 1),
                          static_cast<wchar_t>(L'a' + i));
    ASSERT_EQ(m_lib.Encrypt(longest, Path("second.sec")), eOk);
    EXPECT_EQ(m_lib.Decrypt(Path("second.sec"), back, fGuards), eOk);
    EXPECT_TRUE(fGuards);
    EXPECT_EQ(back, longest);
}

TEST_F(CryptoLibrary, ATextBeyondItsCapacityIsRefusedOnBothSides)
{
    ASSERT_EQ(m_lib.Encrypt(m_texts, Account()), eOk);
    std::string const sBefore = ReadBytes(Account());
    for (std::size_t i = 0; i < 6; ++i)
    {
        TTexts texts = m_texts;
        // As many characters as the capacity is one too many, since the zero needs a place as
        // well: 31 'z' for the domain.
        texts[i].assign(static_cast<std::size_t>(s_aiCapacity[i]), L'z');
        EXPECT_EQ(m_lib.Encrypt(texts, Account()), eTooLong) << i;
        // Lengths are checked before a key or file is touched, so the earlier account file must be
        // unchanged byte for byte.
        EXPECT_EQ(ReadBytes(Account()), sBefore) << i;

        // Sealed under the right key by a writer that knows no limits.
        std::vector<std::string> args{"--write", Path("forged.sec"), Key()};
        for (std::wstring const& s : texts)
            args.push_back(ToUtf8Hex(s));
        std::string sLines;
        ASSERT_EQ(RunReference(args, Path("out.txt"), sLines), 0);
        TTexts back;
        bool fGuards = false;
        EXPECT_EQ(m_lib.Decrypt(Path("forged.sec"), back, fGuards), eTooLong) << i;
        EXPECT_TRUE(fGuards) << i;
        // The texts before the long one are well formed, yet none of them may be handed out: an
        // error empties all six.
        EXPECT_EQ(back, TTexts{}) << i;
    }
    // The forger itself is sound: within the limits its file opens.
    std::vector<std::string> args{"--write", Path("forged.sec"), Key()};
    for (std::wstring const& s : m_texts)
        args.push_back(ToUtf8Hex(s));
    std::string sLines;
    ASSERT_EQ(RunReference(args, Path("out.txt"), sLines), 0);
    TTexts back;
    bool fGuards = false;
    EXPECT_EQ(m_lib.Decrypt(Path("forged.sec"), back, fGuards), eOk);
    EXPECT_EQ(back, m_texts);
}

TEST_F(CryptoLibrary, ADamagedFileOrAnotherKeyGivesACodeAndNoText)
{
    ASSERT_EQ(m_lib.Encrypt(m_texts, Account()), eOk);
    std::string const sGood = ReadBytes(Account());
    struct SCase
    {
        char const* m_pszName;
        std::size_t m_uOffset; // the byte flipped
    };
    // The header takes bytes 0 to 28 and the tag 29 to 44, so 10 falls in the nonce and 30 in the
    // tag. The first two cases fail the header comparison, the other three the authentication.
    for (SCase const& c : {SCase{"magic", 0}, SCase{"version", 4}, SCase{"nonce", 10},
                           SCase{"tag", 30}, SCase{"content", sGood.size() - 1}})
    {
        std::string sBad = sGood;
        sBad[c.m_uOffset] = static_cast<char>(sBad[c.m_uOffset] ^ 0x01);
        WriteBytes(Account(), sBad);
        TTexts back;
        bool fGuards = false;
        EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eDamaged) << c.m_pszName;
        EXPECT_TRUE(fGuards);
        EXPECT_EQ(back, TTexts{}) << c.m_pszName;
    }
    TTexts back;
    bool fGuards = false;
    // 0 and 28 bytes are below the 45 of header and tag and fail on size alone; one byte short of
    // the whole passes that check and fails authentication.
    for (std::size_t uLength : {std::size_t{0}, std::size_t{28}, sGood.size() - 1})
    {
        WriteBytes(Account(), sGood.substr(0, uLength));
        EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eDamaged) << uLength;
        EXPECT_EQ(back, TTexts{});
    }
    // Beyond the largest size the library accepts, so the file is refused before its content is
    // read.
    WriteBytes(Account(), sGood + std::string(70000, 'p'));
    EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eDamaged);

    WriteBytes(Account(), sGood);
    // Shows that the restored file opens again, so the failures below come from the key alone.
    ASSERT_EQ(m_lib.Decrypt(Account(), back, fGuards), eOk);
    // Another key of the right form: the file does not open.
    std::string sOtherKey = ReadBytes(Key());
    sOtherKey[0] = static_cast<char>(sOtherKey[0] ^ 0x80);
    WriteBytes(Key(), sOtherKey);
    // A wrong key cannot be told from altered content, because both only show as a failed
    // authentication; hence the same code.
    EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eDamaged);
    EXPECT_EQ(back, TTexts{});
    for (std::size_t uLength : {std::size_t{0}, std::size_t{31}})
    {
        WriteBytes(Key(), sOtherKey.substr(0, uLength));
        EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eBadKey) << uLength;
        EXPECT_EQ(m_lib.Encrypt(m_texts, Account()), eBadKey) << uLength;
        // Encryption must not replace a key file of the wrong length by a new key; the file keeps
        // the length it was given.
        EXPECT_EQ(ReadBytes(Key()).size(), uLength);
    }
    ::unlink(Key().c_str());
    EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eNoKey);
    EXPECT_EQ(back, TTexts{});
    // The account file is missing too, but the key is read first and decides the code.
    EXPECT_EQ(m_lib.Decrypt(Path("none.sec"), back, fGuards), eNoKey);
}

TEST_F(CryptoLibrary, AKeyFileOthersMayReadIsRefused)
{
    ASSERT_EQ(m_lib.Encrypt(m_texts, Account()), eOk);
    std::string const sBefore = ReadBytes(Account());
    // Any single permission bit for group or others is enough: 0640 and 0604 give read access to
    // one of them, 0620 gives write access.
    for (mode_t mode : {0644, 0640, 0604, 0620})
    {
        ASSERT_EQ(::chmod(Key().c_str(), mode), 0);
        TTexts back;
        bool fGuards = false;
        EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eKeyUnprotected) << mode;
        EXPECT_EQ(back, TTexts{});
        EXPECT_EQ(m_lib.Encrypt(m_texts, Account()), eKeyUnprotected) << mode;
        EXPECT_EQ(ReadBytes(Account()), sBefore);
    }
    // Nor is a key reached through a link.
    ASSERT_EQ(::chmod(Key().c_str(), 0600), 0);
    // The link's target is a regular file of mode 0600 with the right key, so only the link itself
    // can be the reason for the refusal.
    ASSERT_EQ(::rename(Key().c_str(), Path("real.key").c_str()), 0);
    ASSERT_EQ(::symlink(Path("real.key").c_str(), Key().c_str()), 0);
    TTexts back;
    bool fGuards = false;
    EXPECT_EQ(m_lib.Decrypt(Account(), back, fGuards), eKeyUnprotected);
    EXPECT_EQ(m_lib.Encrypt(m_texts, Account()), eKeyUnprotected);
    // A folder where no key can be made: nothing written.
    EXPECT_EQ(m_lib.Encrypt(m_texts, Path("missing/auinfo.sec")), eKeyNotMade);
}

// The first encryption killed at each of its writes and renames (crashtest.h): what it leaves
// is no key or a whole one, so the next encryption works and its file reads back.
TEST_F(CryptoLibrary, AKilledFirstEncryptionLeavesNoCutKey)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    std::filesystem::path const folder = std::filesystem::canonical(m_dir.Path());
    std::string const sAccount = (folder / "auinfo.sec").string();
    long const lSteps = NCrashTest::RunEveryStep(
        folder.string() + "/",
        [&]
        {
            // With the folder emptied there is no key, so the encryption that follows has to make
            // one.
            for (auto const& entry : std::filesystem::directory_iterator(folder))
                std::filesystem::remove(entry.path());
        },
        [&](NCrashTest::CReporter const& r)
        {
            // Reported only after success was returned, so a run with a report must have left a
            // complete, readable account file.
            if (m_lib.Encrypt(m_texts, sAccount) == eOk)
                r.Report("saved");
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            TTexts back;
            bool fGuards = false;
            if (!run.m_Reports.empty())
            {
                EXPECT_EQ(m_lib.Decrypt(sAccount, back, fGuards), eOk);
                EXPECT_EQ(back, m_texts);
            }
            // A partial key under the key file's name would make this return eBadKey, since
            // encryption never replaces an existing key file.
            ASSERT_EQ(m_lib.Encrypt(m_texts, sAccount), eOk);
            EXPECT_EQ(m_lib.Decrypt(sAccount, back, fGuards), eOk);
            EXPECT_EQ(back, m_texts);
        });
    EXPECT_GE(lSteps, 3); // the key, the file, its rename
}

TEST_F(CryptoLibrary, MissingArgumentsAreRefused)
{
    std::int32_t iError = -1;
    // The arguments are checked before anything is opened, so nothing is created at this path.
    m_lib.m_pfnEncrypt(L"u", nullptr, L"d", L"g", L"a", L"f", L"/tmp/x.sec", &iError);
    EXPECT_EQ(iError, eBadArgument);
    wchar_t sz[513] = L"keep";
    wchar_t* p = sz;
    iError = -1;
    m_lib.m_pfnDecrypt(L"/tmp/x.sec", &p, &p, nullptr, &p, &p, &p, &iError);
    EXPECT_EQ(iError, eBadArgument);
    // The error pointer is optional: here the code arrives through the return value alone, and the
    // refusal is for the null path.
    EXPECT_EQ(m_lib.m_pfnDecrypt(nullptr, &p, &p, &p, &p, &p, &p, nullptr), eBadArgument);
}
} // namespace
