// The selector's way to the report destinations: nothing and "cancelled" without a table,
// the installed table's functions with the caller's arguments, and the old table back.
#include "reportdest.h"
#include "reportdesthooks.h"

#include <gtest/gtest.h>

namespace
{
struct SCalls
{
    int m_iSubEditors = 0;
    int m_iExportSubEditors = 0;
    CReportDest* m_pExportSubEditorDest = nullptr;
    int m_iReportDlgs = 0;
    int m_iExportDlgs = 0;
    bool m_fWithCheck = false;
    bool m_fNameFixed = false;
    unsigned int m_uiContentText = 0;
};
// The hooks below capture nothing, so what they are called with has to be kept at namespace scope;
// a test that counts must clear it first.
SCalls s_calls;

SReportDestHooks TestHooks()
{
    SReportDestHooks hooks;
    hooks.m_pfnCreateSubEditor = [](CReportDest&, CVXBaseView*) -> CSubEditor*
    {
        ++s_calls.m_iSubEditors;
        // Null is also the answer without a table, so only the counter shows that this ran.
        return nullptr;
    };
    hooks.m_pfnCreateExportSubEditor = [](CReportDest& dest, CVXBaseView*) -> CSubEditor*
    {
        ++s_calls.m_iExportSubEditors;
        s_calls.m_pExportSubEditorDest = &dest;
        return nullptr;
    };
    hooks.m_pfnRunReportDestDlg = [](CWnd*, CReportDest& dest, bool fWithCheck, bool fNameFixed)
    {
        ++s_calls.m_iReportDlgs;
        s_calls.m_fWithCheck = fWithCheck;
        s_calls.m_fNameFixed = fNameFixed;
        // Writing through the reference shows that the caller's own destination came in: a fresh
        // one holds 1 copy.
        dest.m_usCopies = 4;
        return true;
    };
    hooks.m_pfnRunExportDestDlg = [](CWnd*, CReportDest&, bool fNameFixed, unsigned int uiText)
    {
        ++s_calls.m_iExportDlgs;
        s_calls.m_fNameFixed = fNameFixed;
        s_calls.m_uiContentText = uiText;
        // Cancelled, as without a table, so the recorded arguments and the count are what prove
        // the call.
        return false;
    };
    return hooks;
}

TEST(ReportDestHooksTest, UninstalledGivesNoEditorAndCancelledDialogs)
{
    // A default table stands for none installed. The previous one is kept and put back at the end;
    // the EXPECT checks do not leave the test early, so that line is reached.
    SReportDestHooks const old = SetReportDestHooks(SReportDestHooks{});
    CReportDest dest;
    EXPECT_EQ(CreateReportDestSubEditorHooked(dest, nullptr), nullptr);
    EXPECT_EQ(CreateExportDestSubEditorHooked(dest, nullptr), nullptr);
    EXPECT_FALSE(RunReportDestDlgHooked(nullptr, dest, false, true));
    EXPECT_FALSE(RunExportDestDlgHooked(nullptr, dest, false, 1809));
    EXPECT_EQ(dest.m_usCopies, 1);
    SetReportDestHooks(old);
}

TEST(ReportDestHooksTest, InstalledTableIsCalledWithTheCallersArgumentsThenRemoved)
{
    s_calls = SCalls{};
    SReportDestHooks const old = SetReportDestHooks(TestHooks());
    CReportDest dest;
    EXPECT_EQ(CreateReportDestSubEditorHooked(dest, nullptr), nullptr);
    EXPECT_TRUE(RunReportDestDlgHooked(nullptr, dest, true, false));
    EXPECT_EQ(dest.m_usCopies, 4);
    EXPECT_TRUE(s_calls.m_fWithCheck);
    EXPECT_FALSE(s_calls.m_fNameFixed);
    EXPECT_FALSE(RunExportDestDlgHooked(nullptr, dest, true, 1809));
    // Both dialogs record into this one field: the report call left it false, so true can only
    // come from the export call.
    EXPECT_TRUE(s_calls.m_fNameFixed);
    EXPECT_EQ(s_calls.m_uiContentText, 1809u);
    EXPECT_EQ(CreateExportDestSubEditorHooked(dest, nullptr), nullptr);
    EXPECT_EQ(s_calls.m_iSubEditors, 1);
    EXPECT_EQ(s_calls.m_iExportSubEditors, 1) << "the export editor is not the report one";
    // Comparing addresses proves that the caller's object was passed on and not a copy.
    EXPECT_EQ(s_calls.m_pExportSubEditorDest, &dest);
    EXPECT_EQ(s_calls.m_iReportDlgs, 1);
    EXPECT_EQ(s_calls.m_iExportDlgs, 1);

    // Putting the old (empty) table back uninstalls ours.
    EXPECT_EQ(old.m_pfnRunReportDestDlg, nullptr);
    SReportDestHooks const ours = SetReportDestHooks(old);
    EXPECT_NE(ours.m_pfnRunReportDestDlg, nullptr);
    // With the table gone the call is cancelled again, and the counts below stay at 1 from the
    // earlier calls.
    EXPECT_FALSE(RunReportDestDlgHooked(nullptr, dest, true, false));
    EXPECT_EQ(CreateExportDestSubEditorHooked(dest, nullptr), nullptr);
    EXPECT_EQ(s_calls.m_iReportDlgs, 1);
    EXPECT_EQ(s_calls.m_iExportSubEditors, 1);
}
} // namespace
