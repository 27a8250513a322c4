/*
 * Expands compact rows, one per selection mode, into the records that describe a file choice, and
 * keeps the list of status values with their texts. The first request for a mode builds the record
 * table; each request then copies one record and adjusts the copy to the sign-in option, so the
 * table stays as built. Building the table also fills a status list that is still empty. All
 * status functions work on that one list, so a reload shows in every later lookup.
 */
#include "fileselectparams.h"

#include "optionkeys.h"
#include "signinstate.h"

#include <vector>

namespace
{
struct SModeRow
{
    std::int32_t m_lMode;
    std::int32_t m_lDialogId;
    std::int32_t m_lTitleId; // 0: none
    std::int32_t m_lOkTextId;
    wchar_t const* m_pszReportPattern; // empty: "*.RPT"
    wchar_t const* m_pszPattern;       // empty: "*.*"
    // report destination, name field, extra text, status filter, folder field, second
    // combo, multi-select, must exist, allow overwrite
    char const m_acFlags[10];
};

// Y marks a set flag, in the order of the record's flag fields.
SModeRow const s_aModeRows[] = {
    {1, 0, 0, 2421, L"", L"", "......Y.."},
    {2, 0, 0, 2422, L"", L"", "........Y"},
    {3, 1195, 1613, 2421, L"", L"*.SMP", ".YYYY.Y.."},
    {4, 1225, 2662, 2421, L"", L"*.STB", ".YY.Y.Y.."},
    {5, 1076, 1618, 2421, L"", L"*.SMP", "YY.YY.YY."},
    {6, 1077, 2663, 2425, L"", L"*.RPT", "YY..Y.YY."},
    {7, 1076, 1603, 2425, L"", L"*.SMP", "YY.YY.YY."},
    {8, 1077, 2663, 2425, L"", L"*.RPT", "YY..Y.YY."},
    {9, 1083, 1602, 2427, L"", L"*.SMP", "YY.YYYYY."},
    {10, 1079, 1601, 2430, L"*.MGD", L"*.SMP", ".Y..YYYY."},
    {11, 1090, 1603, 2425, L"", L"*.SMP", "..YYY.Y.."},
    {12, 1090, 1603, 2425, L"", L"*.SMP", "..YYY.Y.."},
    {13, 0, 3098, 1716, L"", L"", "........."},
    {15, 1195, 2664, 2661, L"", L"*.SMP", ".YYYY...Y"},
    {16, 1225, 2665, 2661, L"", L"*.STB", ".YY.Y...Y"},
};

enum : int
{
    eModeWithTubes = 4,
    eModeSaveSample = 15,
    eModeSaveTube = 16,
    eModeOpenSample = 3
};

// Created by the first call, so a list can be loaded at any time, even before the mode table is
// built.
std::vector<SStatusEntry>& StatusList()
{
    static std::vector<SStatusEntry> s_List;
    return s_List;
}

// The rows' order becomes the list's order, with 0 for all in front. No closing -1 row is needed,
// as the span carries the length.
SStatusTableRow const s_aDefaultStatusRows[] = {
    {1505, 0}, {1506, 1}, {1514, 16}, {1507, 2}, {1508, 4}, {1510, 32}, {1511, 64}, {1509, 8},
};

SFileSelectParams MakeParams(SModeRow const& row)
{
    SFileSelectParams p;
    p.m_lMode = row.m_lMode;
    p.m_lDialogId = row.m_lDialogId;
    if (row.m_lTitleId != 0)
        p.LoadTitle(static_cast<unsigned int>(row.m_lTitleId));
    p.LoadOkText(static_cast<unsigned int>(row.m_lOkTextId));
    p.m_sReportPattern = *row.m_pszReportPattern ? row.m_pszReportPattern : L"*.RPT";
    p.m_sPattern = *row.m_pszPattern ? row.m_pszPattern : L"*.*";
    // The pointers must stand in the order of the flag string, which is read by position:
    // ".YYYY.Y.." of mode 3 sets name field, extra text, status filter, folder field and
    // multi-select.
    bool* const apFlags[] = {&p.m_fReportDestination, &p.m_fNameField,   &p.m_fExtraTextField,
                             &p.m_fStatusFilter,      &p.m_fFolderField, &p.m_fSecondCombo,
                             &p.m_fMultiSelect,       &p.m_fMustExist,   &p.m_fAllowOverwrite};
    for (std::size_t ui = 0; ui < std::size(apFlags); ++ui)
        *apFlags[ui] = row.m_acFlags[ui] == 'Y';
    return p;
}

std::vector<SFileSelectParams> const& ModeTable()
{
    // Built on first use; the status list gets its default content then, unless the
    // application has already loaded its own.
    static std::vector<SFileSelectParams> const s_Table = []
    {
        // An application's list that was loaded without rows counts as not loaded and is replaced
        // here too.
        if (StatusList().empty())
            ReloadStatusList(s_aDefaultStatusRows);
        std::vector<SFileSelectParams> table;
        table.reserve(std::size(s_aModeRows));
        for (SModeRow const& row : s_aModeRows)
            table.push_back(MakeParams(row));
        return table;
    }();
    return s_Table;
}
} // namespace

SFileSelectParams GetFileSelectParams(int iMode)
{
    std::vector<SFileSelectParams> const& table = ModeTable();
    // Mode 1's record is the fallback that stays when no row matches.
    SFileSelectParams params = table.front();
    for (SFileSelectParams const& row : table)
        if (row.m_lMode == iMode)
        {
            params = row;
            break;
        }
    if (IsOptionKey(eOptionSignIn))
    {
        // Taken from the record found, not from iMode: a request for mode 14 has become mode 1 by
        // now and gets no adjustment.
        int const iOwn = params.m_lMode;
        if (iOwn == eModeWithTubes || iOwn == eModeSaveTube)
            params.m_fMustExist = IsSignInStateNone();
        if (iOwn == eModeOpenSample || iOwn == eModeWithTubes || iOwn == eModeSaveSample ||
            iOwn == eModeSaveTube)
            params.m_fAllowOverwrite = false;
    }
    return params;
}

void ReloadStatusList(std::span<SStatusTableRow const> table)
{
    std::vector<SStatusEntry>& list = StatusList();
    // Ends the life of the spans and text references that GetStatusList and GetStatusText gave out
    // before; callers must fetch them again after a reload.
    list.clear();
    for (SStatusTableRow const& row : table)
    {
        if (row.m_lStatus == -1)
            break;
        list.push_back(
            {row.m_lTextId, row.m_lStatus,
             row.m_lTextId > 0 ? CStr(static_cast<unsigned int>(row.m_lTextId)) : CStr()});
    }
}

std::span<SStatusEntry const> GetStatusList()
{
    return StatusList();
}

CStr const& GetStatusText(int iStatus)
{
    static CStr const s_sEmpty;
    for (SStatusEntry const& entry : StatusList())
        if (entry.m_lStatus == iStatus)
            return entry.m_sText;
    return s_sEmpty;
}

unsigned int TranslateStatus(unsigned int uiStatus)
{
    // Whole values are compared, not single bits: 256 gives 16, 512 gives 32, and any other value
    // comes back unchanged.
    if (uiStatus == 256)
        return 16;
    if (uiStatus == 512)
        return 32;
    return uiStatus;
}
