// SFileSelectParams: what one file choice looks like (own dialog or system dialog, title,
// pattern, which fields and columns, multi-select, existence and overwrite rules). The
// program keeps one record per selection mode in a fixed table built on first use;
// callers take a copy (GetFileSelectParams), adjust it and hand it to the file selector.
//
// Also here: the program-wide list of sample status values by which the selectors
// restrict the files shown.
//
// Modes: 2, 15 and 16 save (15 samples, 16 sample tubes); 13 picks a folder; 11 and 12
// show the program's own list dialog; every other mode the system's open dialog. There is
// no mode 14; an unknown mode gives mode 1's record.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <span>

struct SFileSelectParams
{
    std::int32_t m_lMode = 0;
    std::int32_t m_lDialogId = 0; // the own dialog's template; 0 = none
    CStr m_sTitle;                // empty: the dialog's default
    CStr m_sOkText;               // empty: the default caption
    CStr m_sReportPattern;        // given to the report destination
    CStr m_sPattern;              // the initial file pattern
    bool m_fReportDestination = false;
    bool m_fNameField = false;      // control 1430
    bool m_fExtraTextField = false; // control 1456 with its label 1458
    bool m_fStatusFilter = false;   // combo 1433 and a status column
    bool m_fFolderField = false;    // control 1437
    bool m_fSecondCombo = false;    // combo 1449 and static 1455
    bool m_fMultiSelect = false;
    bool m_fMustExist = false;
    bool m_fAllowOverwrite = false; // after a confirmation; clear: refused
    bool m_fColumn1640 = false;     // attribute 0 of the file
    bool m_fColumn1641 = false;     // attribute 9 of the file
    std::int32_t m_lAnyApplication = 0;

    enum : int
    {
        eExtraTextMaxChars = 51
    };

    void SetTitle(CStr const& sTitle) { m_sTitle = sTitle; }
    void LoadTitle(unsigned int uiTextId) { m_sTitle = CStr(uiTextId); }
    void LoadOkText(unsigned int uiTextId) { m_sOkText = CStr(uiTextId); }
    void SetPattern(CStr const& sPattern) { m_sPattern = sPattern; }
    void SetReportPattern(CStr const& sPattern) { m_sReportPattern = sPattern; }
    void SetNameEdit(bool fOn) { m_fExtraTextField = fOn; }
    void SetMultiSelect(bool fOn) { m_fMultiSelect = fOn; }
    void SetMustExist(bool fOn) { m_fMustExist = fOn; }
    void SetShowColumn1640(bool fOn) { m_fColumn1640 = fOn; }
    void SetShowColumn1641(bool fOn) { m_fColumn1641 = fOn; }
    void SetReportDestination(bool fOn) { m_fReportDestination = fOn; }
    void SetAnyApplication(std::int32_t lValue) { m_lAnyApplication = lValue; }
};

// A copy of the mode's record, adjusted for the sign-in option: with it on, modes 4 and
// 16 need an existing file exactly while nobody is signed in, and modes 3, 4, 15 and 16
// never overwrite.
SFileSelectParams GetFileSelectParams(int iMode);

// One status entry: bit values of a document's status (attribute 3); 0 stands for all.
struct SStatusEntry
{
    std::int32_t m_lTextId;
    std::int32_t m_lStatus;
    CStr m_sText; // loaded from the text id when the entry is added
};

struct SStatusTableRow
{
    std::int32_t m_lTextId;
    std::int32_t m_lStatus; // -1 ends a table
};

// Empties the status list and loads the rows in order, up to a row with status -1 or the
// end of the table, whichever comes first.
void ReloadStatusList(std::span<SStatusTableRow const> table);
// The list as it stands (empty until the mode table is built or a list is loaded).
std::span<SStatusEntry const> GetStatusList();
// The first entry's text with that value; the shared empty text when none.
CStr const& GetStatusText(int iStatus);
// Some applications store the bits 16 and 32 as 256 and 512.
unsigned int TranslateStatus(unsigned int uiStatus);
