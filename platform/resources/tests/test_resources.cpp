/*
 * Checks the compiled resource tables through their find functions, and the generator of the
 * string table by running it as a child process. The lookups are tried on the program's own
 * strings and on a fixture table whose ids leave known gaps. RunGenerator gives each source text a
 * scratch folder and brings back the exit code, the output and whether a table was written. The
 * last tests look into dialog templates and walk the bitmaps' PNG chunks.
 */
#include "resources.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that the generator runs in this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

// Built from tests/fixture_strings.txt by the same generator, under a name of its own.
wchar_t const* FindFixtureString(unsigned int uiId);

namespace
{
struct SText
{
    unsigned int m_uiId;
    wchar_t const* m_pszText;
};

// A folder of our own for one generator run, removed even when the test fails.
class CScratchDir
{
public:
    CScratchDir()
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, and the path is
        // taken only afterwards.
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "vtr_res.XXXXXX").string();
        if (mkdtemp(sTemplate.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_Path = sTemplate;
    }
    ~CScratchDir()
    {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    CScratchDir(CScratchDir const&) = delete;
    CScratchDir& operator=(CScratchDir const&) = delete;

    std::filesystem::path const& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// What is left of a run after its folder is gone. The defaults stand for a generator that did not
// start or did not exit normally.
struct SRun
{
    // Outside the 0 to 255 of a real exit code, so it matches neither the 0 nor the 1 that the
    // tests expect.
    int m_iExitCode = -1;
    std::string m_sOutput;
    bool m_bWroteTable = false;
};

// Runs the generator on the given bytes as strings.txt, as the build would.
SRun RunGenerator(std::string const& sSource)
{
    CScratchDir dir;
    auto const source = dir.Path() / "strings.txt";
    auto const table = dir.Path() / "out.cpp";
    auto const log = dir.Path() / "log.txt";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the child reads it.
    std::ofstream(source, std::ios::binary) << sSource;

    // Named strings, as argv wants pointers to writable characters that stay valid until the spawn
    // call returns.
    std::string sPython = VTR_PYTHON_EXE;
    std::string sScript = VTR_GEN_STRINGS_PY;
    std::string sSourcePath = source.string();
    std::string sTablePath = table.string();
    std::vector<char*> argv{sPython.data(), sScript.data(), sSourcePath.data(), sTablePath.data(),
                            nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: standard output goes to the log first, then
    // standard error is made a copy of it. The other way round, error messages would miss the log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the interpreter must be given as a path. It returns an
    // error number, not -1, when it fails.
    int const iSpawn = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    SRun run;
    if (iSpawn != 0)
        return run;
    int iStatus = 0;
    // A child ended by a signal has no exit code, so the run keeps its -1.
    if (waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return run;
    run.m_iExitCode = WEXITSTATUS(iStatus);
    std::ifstream in(log, std::ios::binary);
    run.m_sOutput.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Must be asked here, as the folder and the table in it vanish when dir goes out of scope.
    run.m_bWroteTable = std::filesystem::exists(table);
    return run;
}
} // namespace

// The texts other parts of the program use by id; they must come out exactly.
TEST(ResourceStrings, GivesTheTextsThatOtherPartsUse)
{
    SText const aCases[] = {
        {1000, L"The application is already running."},
        {1480, L"Yes"},
        {1481, L"No"},
        {3433, L"---"},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uiId);
        wchar_t const* psz = FindResourceString(c.m_uiId);
        ASSERT_NE(psz, nullptr);
        // Made a std::wstring so that the characters are compared and not the two pointers.
        EXPECT_EQ(std::wstring(psz), c.m_pszText);
    }
}

TEST(ResourceStrings, AbsentIdsGiveNull)
{
    // The two ends of the id range, where a search could run off the table.
    for (unsigned int uiId : {0u, UINT_MAX})
    {
        SCOPED_TRACE(uiId);
        EXPECT_EQ(FindResourceString(uiId), nullptr);
    }
}

// Expected texts written here from code points, independently of the generator's escaping.
TEST(ResourceTable, FindsEveryTextFromFirstToLast)
{
    // The question marks are written as \x3F so that no two of them begin a trigraph in this
    // source.
    SText const aCases[] = {
        {3, L"three"}, // first
        {5, L""},      // present, though empty
        {7, L"Escapes: a\tb\nc\\d"},
        // A doubled backslash followed by letters or hex digits stays literal.
        {8, L"\\n is not a new line; C:\\x41 is not an A"},
        {9, L"\"Quoted\" \x3F\x3F= \x3F\x3F/ \x3F"},
        // Non-ASCII followed by a hex digit, where a greedy \x escape would run on.
        {10, L"25 \u00B5F at 20 \u00B0C, \u00C5"
             L"0"},
        // Outside the BMP: one wchar_t per character, no surrogate pairs.
        {11, L"\u03C1 = \U0001D70C\x3F \U0001F600"
             L"9"},
        {12, L"trailing space "},
        // U+2028 is part of the text, not a line end.
        {13, L"one\u2028line"},
        {20, L"twenty"},
        {100, L"hundred"},
        {4294967294u, L"last"}, // last
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uiId);
        wchar_t const* psz = FindFixtureString(c.m_uiId);
        // Id 5 has an empty text, so it must give a pointer to an empty string; null is kept for
        // absent ids.
        ASSERT_NE(psz, nullptr);
        EXPECT_EQ(std::wstring(psz), c.m_pszText);
    }
}

// Guards against a search that settles for the nearest entry. For example 13 and 20 are neighbours
// in the fixture, so 14 and 19 try both ends of the gap between them.
TEST(ResourceTable, AbsentIdsGiveNull)
{
    // Below the first, in every gap next to a present id, and above the last.
    for (unsigned int uiId : {0u, 2u, 4u, 6u, 14u, 19u, 21u, 99u, 101u, 4294967293u, UINT_MAX})
    {
        SCOPED_TRACE(uiId);
        EXPECT_EQ(FindFixtureString(uiId), nullptr);
    }
}

TEST(ResourceGenerator, AcceptsWellFormedSources)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::string m_sSource;
    };
    // 0 and 4294967295 are the smallest and the largest value of 32 bits, and both are accepted as
    // ids.
    SCase const aCases[] = {
        {"comments and blank lines only", "# nothing yet\n\n"},
        {"empty file", ""},
        {"no line end at the end", "1\tYes"},
        {"smallest and largest ids", "0\tnone\n4294967295\tall\n"},
        {"empty text", "1\t\n"},
        {"hash inside a text", "1\t# of samples\n"},
        {"every escape", "1\t\\n\\t\\\\\n"},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        SRun const run = RunGenerator(c.m_sSource);
        EXPECT_EQ(run.m_iExitCode, 0) << run.m_sOutput;
        // Holds for the sources without a single text too: they still give a table.
        EXPECT_TRUE(run.m_bWroteTable);
    }
}

TEST(ResourceGenerator, StopsTheBuildOnAFaultySource)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::string m_sSource;
        char const* m_pszMessage; // file:line and the reason
    };
    // The UTF-8 cases hold one kind of fault each: C0 AF spells U+002F in two bytes, ED A0 80
    // would be U+D800, F4 90 80 80 would be U+110000, and E2 82 lacks its third byte. Columns
    // count from 1, so the stray byte after "2" and the tab is at column 3.
    SCase const aCases[] = {
        {"duplicate id", "1\ta\n2\tb\n1\tc\n", "strings.txt:3: duplicate id 1 (first at line 1)"},
        {"no tab", "1\ta\n1480 Yes\n", "strings.txt:2: expected <id><TAB><text>"},
        {"no id", "\tYes\n", "strings.txt:1: id '' is not a decimal number"},
        {"id with a letter", "14a\tYes\n", "strings.txt:1: id '14a' is not a decimal number"},
        {"negative id", "-1\tYes\n", "strings.txt:1: id '-1' is not a decimal number"},
        {"leading zero", "01\tYes\n", "strings.txt:1: id '01' is not a decimal number"},
        {"space before the id", " 1\tYes\n", "strings.txt:1: id ' 1' is not a decimal number"},
        {"id beyond 32 bits", "4294967296\tYes\n", "strings.txt:1: id 4294967296 does not fit"},
        {"unknown escape", "1\ta\n2\t100 \\% done\n", "strings.txt:2: unknown escape \\%"},
        {"backslash at the end", "1\tend\\\n", "strings.txt:1: backslash at the end"},
        {"second tab", "1\ta\tb\n", "strings.txt:1: a second tab"},
        {"CR LF line ends", "1\tYes\r\n2\tNo\r\n", "strings.txt:1: carriage return"},
        {"control character", "1\ta\x01z\n", "strings.txt:1: control character U+0001"},
        {"stray byte", "1\tok\n2\t\xff\n", "strings.txt:2: invalid UTF-8 (byte 0xff at column 3)"},
        {"overlong form", "1\t\xc0\xaf\n", "strings.txt:1: invalid UTF-8"},
        {"encoded surrogate", "1\t\xed\xa0\x80\n", "strings.txt:1: invalid UTF-8"},
        {"beyond U+10FFFF", "1\t\xf4\x90\x80\x80\n", "strings.txt:1: invalid UTF-8"},
        {"cut-off sequence", "1\tok\n2\t\xe2\x82", "strings.txt:2: invalid UTF-8"},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        SRun const run = RunGenerator(c.m_sSource);
        EXPECT_EQ(run.m_iExitCode, 1);
        // The exit code alone is not enough, as Python also ends with 1 on an uncaught exception.
        // The message is searched for as a part of the output, so more text may surround it.
        EXPECT_NE(run.m_sOutput.find(c.m_pszMessage), std::string::npos) << run.m_sOutput;
        // Nothing half-made for the build to pick up.
        EXPECT_FALSE(run.m_bWroteTable);
    }
}

// The error log's form and the posted messages' forms hold the controls their windows fill.
TEST(ResourceTemplates, TheLogWindowsFormsHoldTheirControls)
{
    struct SCase
    {
        unsigned int m_uiTemplate;
        unsigned int m_uiControl;
        unsigned int m_uiKind;
    } const cases[] = {
        {1070, 100, eItemListBox},
        {1071, 1007, eItemStatic},
        {1072, 1007, eItemStatic},
    };
    for (SCase const& c : cases)
    {
        SDialogResource const* p = FindDialogResource(c.m_uiTemplate);
        ASSERT_NE(p, nullptr) << c.m_uiTemplate;
        bool fFound = false;
        // Id and kind must match in the same item; a control of the right id but another kind does
        // not count.
        for (unsigned int i = 0; i < p->m_uiItemCount; ++i)
            fFound |=
                p->m_pItems[i].m_uiId == c.m_uiControl && p->m_pItems[i].m_uiKind == c.m_uiKind;
        EXPECT_TRUE(fFound) << c.m_uiTemplate;
    }
}

// Each bitmap is a whole PNG file: the signature, chunks whose CRCs hold, a header of its
// size, and the end chunk last.
TEST(ResourceBitmaps, SortMarksAndIconsArePngFilesOfTheirSize)
{
    // The CRC-32 that PNG uses, bit by bit: it starts with all bits set, works from the low bit up
    // and is inverted at the end.
    auto const Crc = [](unsigned char const* p, std::size_t n)
    {
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i)
        {
            c ^= p[i];
            // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial
            // is applied only for a set bit, without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG stores its numbers with the highest byte first.
    auto const Be32 = [](unsigned char const* p)
    { return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | p[2] << 8 | p[3]; };
    for (unsigned int uiId : {2011u, 2012u, 2100u, 2101u, 2102u, 2103u, 2104u, 2105u})
    {
        SBitmapResource const* p = FindBitmapResource(uiId);
        ASSERT_NE(p, nullptr) << uiId;
        // Makes sure the eight signature bytes compared next are there.
        ASSERT_GT(p->m_uiSize, 8u);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(p->m_pPng), 8),
                  std::string("\x89PNG\r\n\x1a\n", 8));
        std::vector<std::string> vsChunks;
        std::size_t at = 8;
        // A chunk is a length of 4 bytes, a type of 4, n bytes of data and a CRC of 4, so even an
        // empty one takes 12.
        while (at + 12 <= p->m_uiSize)
        {
            std::uint32_t const n = Be32(p->m_pPng + at);
            // Comes before the CRC check, which would otherwise read beyond the data on a wrong
            // length.
            ASSERT_LE(at + 12 + n, p->m_uiSize) << uiId;
            vsChunks.emplace_back(reinterpret_cast<char const*>(p->m_pPng + at + 4), 4);
            // The CRC covers the type and the data but not the length, hence n + 4 bytes from at +
            // 4.
            EXPECT_EQ(Crc(p->m_pPng + at + 4, n + 4), Be32(p->m_pPng + at + 8 + n)) << uiId;
            if (vsChunks.back() == "IHDR")
            {
                // The header's data begins with the width, followed by the height.
                EXPECT_EQ(Be32(p->m_pPng + at + 8), std::uint32_t(p->m_iWidth));
                EXPECT_EQ(Be32(p->m_pPng + at + 12), std::uint32_t(p->m_iHeight));
            }
            at += 12 + n;
        }
        // The chunks must fill the file exactly; bytes left over after the last one fail here.
        EXPECT_EQ(at, p->m_uiSize);
        EXPECT_EQ(vsChunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << uiId;
    }
    // The ids right after the two groups, 2011 to 2012 and 2100 to 2105.
    EXPECT_EQ(FindBitmapResource(2013), nullptr);
    EXPECT_EQ(FindBitmapResource(2106), nullptr);
}
