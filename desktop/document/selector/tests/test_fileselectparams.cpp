/*
 * Checks the settings that a file selection gets for its mode number, the list of status texts,
 * and the option keys. GetFileSelectParams finds the record of a mode, using mode 1 for a number
 * without one, and adjusts the must-exist and overwrite flags to the sign-in state at the time of
 * the call. The status list is shared by its users, so the test that replaces it puts the default
 * rows back at the end.
 */
#include "fileselectparams.h"

#include "selectortestenv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The mode table as the selection modes are documented: flags in the order report
// destination, name field, extra text field, status filter, folder field, second combo,
// multi-select, must exist, allow overwrite.
struct SModeCase
{
    int m_iMode;
    int m_iDialogId;
    unsigned int m_uiTitle; // 0: none
    unsigned int m_uiOk;
    wchar_t const* m_pszReportPattern;
    wchar_t const* m_pszPattern;
    // One character per flag, Y for set and - for clear. YY-YY-YY- for mode 5 means report
    // destination, name field, status filter, folder field, multi-select and must exist.
    char const* m_pszFlags;
};

// There is no row for mode 14, because it has no record of its own; UnknownModesGiveModeOne covers
// it.
SModeCase const s_aModes[] = {
    {1, 0, 0, 2421, L"*.RPT", L"*.*", "------Y--"},
    {2, 0, 0, 2422, L"*.RPT", L"*.*", "--------Y"},
    {3, 1195, 1613, 2421, L"*.RPT", L"*.SMP", "-YYYY-Y--"},
    {4, 1225, 2662, 2421, L"*.RPT", L"*.STB", "-YY-Y-Y--"},
    {5, 1076, 1618, 2421, L"*.RPT", L"*.SMP", "YY-YY-YY-"},
    {6, 1077, 2663, 2425, L"*.RPT", L"*.RPT", "YY--Y-YY-"},
    {7, 1076, 1603, 2425, L"*.RPT", L"*.SMP", "YY-YY-YY-"},
    {8, 1077, 2663, 2425, L"*.RPT", L"*.RPT", "YY--Y-YY-"},
    {9, 1083, 1602, 2427, L"*.RPT", L"*.SMP", "YY-YYYYY-"},
    {10, 1079, 1601, 2430, L"*.MGD", L"*.SMP", "-Y--YYYY-"},
    {11, 1090, 1603, 2425, L"*.RPT", L"*.SMP", "--YYY-Y--"},
    {12, 1090, 1603, 2425, L"*.RPT", L"*.SMP", "--YYY-Y--"},
    {13, 0, 3098, 1716, L"*.RPT", L"*.*", "---------"},
    {15, 1195, 2664, 2661, L"*.RPT", L"*.SMP", "-YYYY---Y"},
    {16, 1225, 2665, 2661, L"*.RPT", L"*.STB", "-YY-Y---Y"},
};

// Joins the flags into one string, so that a mismatch shows them side by side. The order here must
// match the strings in s_aModes, or a row would be compared with the wrong fields.
std::string Flags(SFileSelectParams const& p)
{
    bool const af[] = {p.m_fReportDestination, p.m_fNameField,   p.m_fExtraTextField,
                       p.m_fStatusFilter,      p.m_fFolderField, p.m_fSecondCombo,
                       p.m_fMultiSelect,       p.m_fMustExist,   p.m_fAllowOverwrite};
    std::string s;
    for (bool f : af)
        s += f ? 'Y' : '-';
    return s;
}

using FileSelectParamsTest = SelectorTest;
} // namespace

// The table holds the values that apply while the sign-in option is off. With it on, modes 15 and
// 16 would lose their overwrite flag and this test would fail.
TEST_F(FileSelectParamsTest, EveryModeHasItsParameters)
{
    for (SModeCase const& c : s_aModes)
    {
        SCOPED_TRACE(c.m_iMode);
        SFileSelectParams const p = GetFileSelectParams(c.m_iMode);
        EXPECT_EQ(p.m_lMode, c.m_iMode);
        EXPECT_EQ(p.m_lDialogId, c.m_iDialogId);
        // A title id of 0 stands for no title, so the empty text is expected and not a text with
        // number 0.
        EXPECT_EQ(p.m_sTitle, c.m_uiTitle == 0 ? CStr() : CStr(c.m_uiTitle));
        EXPECT_EQ(p.m_sOkText, CStr(c.m_uiOk));
        EXPECT_FALSE(p.m_sOkText.IsEmpty()); // every caption has its text
        EXPECT_EQ(p.m_sReportPattern, c.m_pszReportPattern);
        EXPECT_EQ(p.m_sPattern, c.m_pszPattern);
        EXPECT_EQ(Flags(p), c.m_pszFlags);
        EXPECT_FALSE(p.m_fColumn1640);
        EXPECT_FALSE(p.m_fColumn1641);
        EXPECT_EQ(p.m_lAnyApplication, 0);
    }
}

TEST_F(FileSelectParamsTest, UnknownModesGiveModeOne)
{
    // Unknown numbers are not moved to the nearest mode: 17 and 1000 give mode 1, not 16, and 14
    // gives mode 1 although it lies within the range. The record says 1, so the caller can see
    // that its own number was not used.
    for (int iMode : {14, 0, -3, 17, 1000})
    {
        SCOPED_TRACE(iMode);
        SFileSelectParams const p = GetFileSelectParams(iMode);
        EXPECT_EQ(p.m_lMode, 1);
        EXPECT_EQ(Flags(p), "------Y--");
    }
}

// Changes a caller's copy and asks for mode 3 again. If the table changed too, one dialog's
// settings would turn up in the next dialog of the same mode.
TEST_F(FileSelectParamsTest, ACallersCopyLeavesTheTableAlone)
{
    SFileSelectParams p = GetFileSelectParams(3);
    p.SetPattern(CStr(L"*.ANC"));
    p.SetMultiSelect(false);
    p.SetNameEdit(false);
    EXPECT_EQ(GetFileSelectParams(3).m_sPattern, L"*.SMP");
    EXPECT_TRUE(GetFileSelectParams(3).m_fMultiSelect);
    EXPECT_TRUE(GetFileSelectParams(3).m_fExtraTextField);
}

// With the option on, modes 15 and 16 no longer allow overwriting, and modes 4 and 16 require an
// existing file while nobody is signed in. Mode 16 shows both: must-exist and overwrite are no and
// yes with the option off, yes and no without a user, and no and no with one.
TEST_F(FileSelectParamsTest, SignInAdjustsSavingAndTubeModes)
{
    struct SCase
    {
        bool m_fSignInOption;
        bool m_fSomebodySignedIn;
        int m_iMode;
        bool m_fMustExist;
        bool m_fAllowOverwrite;
    };
    SCase const aCases[] = {
        // option off: the table's own values
        {false, false, 4, false, false},
        {false, false, 16, false, true},
        {false, false, 15, false, true},
        {false, true, 16, false, true},
        // option on, nobody signed in: tubes must exist, nothing is overwritten
        {true, false, 4, true, false},
        {true, false, 16, true, false},
        {true, false, 15, false, false},
        {true, false, 3, false, false},
        // option on, somebody signed in
        {true, true, 4, false, false},
        {true, true, 16, false, false},
        {true, true, 15, false, false},
        // modes the sign-in leaves alone
        {true, false, 2, false, true},
        {true, false, 5, true, false},
        {true, false, 14, false, false}, // mode 1's record: its own mode is 1
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.m_iMode << " option " << c.m_fSignInOption
                                          << " user " << c.m_fSomebodySignedIn);
        // Both are set before the call, because the flags follow the state found during
        // GetFileSelectParams, not the state when the table was built.
        c.m_fSignInOption ? SetOptionKey(eOptionSignIn) : ClearOptionKey(eOptionSignIn);
        c.m_fSomebodySignedIn ? SetSignedInUser(CStr(L"/home/bob")) : SetSignInStateNone();
        SFileSelectParams const p = GetFileSelectParams(c.m_iMode);
        EXPECT_EQ(p.m_fMustExist, c.m_fMustExist);
        EXPECT_EQ(p.m_fAllowOverwrite, c.m_fAllowOverwrite);
    }
}

TEST_F(FileSelectParamsTest, StatusListDefaultAndReplacement)
{
    GetFileSelectParams(1); // the table has been built: the status list has content
    // A row is a text id and a status value. The list keeps the order of the rows, not of the
    // values, so 16 stands at index 2, ahead of 2 and 4.
    SStatusTableRow const aDefault[] = {{1505, 0}, {1506, 1},  {1514, 16}, {1507, 2},
                                        {1508, 4}, {1510, 32}, {1511, 64}, {1509, 8}};
    ReloadStatusList(aDefault);
    ASSERT_EQ(GetStatusList().size(), 8u);
    EXPECT_EQ(GetStatusList()[2].m_lStatus, 16);
    EXPECT_EQ(GetStatusList()[2].m_sText, CStr(1514u));
    EXPECT_EQ(GetStatusText(64), CStr(1511u));

    // The application's own list; rows after the -1 end are not read.
    SStatusTableRow const aApplication[] = {{1505, 0}, {1506, 1}, {1507, 2}, {1508, 4},
                                            {1509, 8}, {0, -1},   {1511, 64}};
    ReloadStatusList(aApplication);
    struct SCase
    {
        int m_iStatus;
        unsigned int m_uiText; // 0: the shared empty text
    };
    // 16 is not in the new list and 64 stands after its end row, so both give the empty text. So
    // does -1, since the end row is not an entry itself.
    SCase const aCases[] = {{0, 1505}, {1, 1506}, {2, 1507}, {4, 1508},
                            {8, 1509}, {16, 0},   {64, 0},   {-1, 0}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iStatus);
        EXPECT_EQ(GetStatusText(c.m_iStatus), c.m_uiText == 0 ? CStr() : CStr(c.m_uiText));
    }
    // Addresses are compared because GetStatusText hands out a reference, so a status without a
    // text needs a lasting object to refer to.
    EXPECT_EQ(&GetStatusText(64), &GetStatusText(16)); // one shared empty text

    // A table without its end row is read to its end and no further.
    ReloadStatusList(std::span<SStatusTableRow const>(aApplication, 2));
    // The span covers two rows and neither has status -1, so its length alone stops the reading.
    EXPECT_EQ(GetStatusList().size(), 2u);
    // The list outlives this test, so the default rows go back for whatever runs next.
    ReloadStatusList(aDefault);
}

// The mapping goes by the exact value, not bit by bit: 256 gives 16 and 512 gives 32, but 768,
// which is 256 + 512, and 257 come back unchanged.
TEST_F(FileSelectParamsTest, TranslateStatusMapsTheWideBits)
{
    struct SCase
    {
        unsigned int m_uiIn;
        unsigned int m_uiOut;
    };
    SCase const aCases[] = {{0, 0},
                            {16, 16},
                            {255, 255},
                            {256, 16},
                            {512, 32},
                            {300, 300},
                            {128, 128},
                            {768, 768},
                            {257, 257},
                            {1024, 1024},
                            {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (SCase const& c : aCases)
        EXPECT_EQ(TranslateStatus(c.m_uiIn), c.m_uiOut) << c.m_uiIn;
}

// Keys run from 0 to 29, so 30 is the first one past the end. Setting a key outside that range has
// no visible effect, and asking for it gives false.
TEST_F(FileSelectParamsTest, OptionKeysOnlyInTheirRange)
{
    for (int iKey : {-1, 30, 31, 1000})
    {
        SetOptionKey(iKey);
        EXPECT_FALSE(IsOptionKey(iKey)) << iKey;
    }
    for (int iKey : {0, 8, 29})
    {
        SetOptionKey(iKey);
        EXPECT_TRUE(IsOptionKey(iKey)) << iKey;
        ClearOptionKey(iKey);
        EXPECT_FALSE(IsOptionKey(iKey)) << iKey;
    }
}
