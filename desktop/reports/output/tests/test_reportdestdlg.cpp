// The destination dialogs run through the window model on the program's templates: each
// form opens with OK and Cancel; OK keeps what was changed meanwhile, Cancel and the close
// box put every record back exactly; and the selector reaches them through the hooks that
// start-up installs.
#include "logger.h"
#include "reportdestdlg.h"
#include "reportdesthooks.h"
#include "reportlogdlg.h"
#include "reportwindowtesting.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

namespace
{
struct SFields
{
    std::uint16_t m_fReportActive;
    std::uint16_t m_fExportActive;
    int m_iKind;
    std::wstring m_sPath;
    std::uint16_t m_usCopies;
    int m_iFileType;
    std::uint16_t m_eContent;
    bool operator==(SFields const&) const = default;
};

SFields FieldsOf(CReportDest const& d)
{
    return SFields{
        d.m_fReportActive, d.m_fExportActive, d.m_eDestKind, d.m_FileSpec.GetPath().Text(),
        d.m_usCopies,      d.m_eFileType,     d.m_eContent};
}

// What a sub-editor would do to a record: every field changed.
void ChangeEverything(CReportDest& d)
{
    d.m_fReportActive = 1;
    d.m_fExportActive = 1;
    d.m_eDestKind = CReportDest::eDestFile;
    d.SetFileFromPath(CStr(L"/changed/C*.TXT"));
    d.m_usCopies = 9;
    d.m_eFileType = CReportDest::eFileTxt;
    d.m_eContent = 2;
}

class CReportDestDlgTest : public CProgramWindowTest
{
protected:
    CReportDestDlgTest()
    {
        m_report.SetFileFromPath(CStr(L"/data/reports/R*.RPT"));
        m_export.m_eFileType = CReportDest::eFileXls;
        m_export.m_usCopies = 2;
    }

    // While the dialog is up: what it shows, then the records changed as an editor would.
    void WhileUp(std::function<void()> fnChange)
    {
        m_input.Call(
            [this, fnChange]
            {
                CWnd* p = m_model.FromHandle(m_model.GetActiveWindow());
                m_sCaption = p ? p->GetText() : L"<none>";
                m_fHasOk = p && p->GetDlgItem(eIdOk) && p->GetDlgItem(eIdOk)->IsEnabled();
                m_fHasCancel = p && p->GetDlgItem(eIdCancel);
                if (fnChange)
                    fnChange();
            });
    }

    CReportDest m_report;
    CReportDest m_export;
    std::wstring m_sCaption;
    bool m_fHasOk = false;
    bool m_fHasCancel = false;
};

enum class EEnd
{
    eOk,
    eCancel,
    eCloseBox
};

void End(CScriptedInput& input, EEnd eEnd)
{
    if (eEnd == EEnd::eOk)
        input.Click(eIdOk);
    else if (eEnd == EEnd::eCancel)
        input.Key(eVkEscape);
    else
        input.Close();
}

TEST_F(CReportDestDlgTest, EachFormOpensAndEndsWithOkOrCancel)
{
    struct SCase
    {
        char const* m_pszWhat;
        int m_iForm;
        std::wstring m_sCaption;
    } const forms[] = {
        {"report and export", CReportDestDlg::eTwoDestForm, L"Report Destination"},
        {"report with its check", CReportDestDlg::eWithCheckForm, L"Report Destination"},
        {"report with its name", CReportDestDlg::eWithNameForm, L"Report Destination"},
        {"export", CExportDestDlg::eForm, L"Export Destination"},
    };
    for (SCase const& f : forms)
        for (EEnd eEnd : {EEnd::eOk, EEnd::eCancel, EEnd::eCloseBox})
        {
            SCOPED_TRACE(testing::Message() << f.m_pszWhat << ", end " << static_cast<int>(eEnd));
            CReportDest report = m_report;
            CReportDest exported = m_export;
            SFields const reportBefore = FieldsOf(report);
            SFields const exportBefore = FieldsOf(exported);
            WhileUp(
                [&]
                {
                    ChangeEverything(report);
                    ChangeEverything(exported);
                });
            End(m_input, eEnd);
            bool fOk = false;
            bool fCancelled = false;
            if (f.m_iForm == CReportDestDlg::eTwoDestForm)
            {
                CReportDestDlg dlg(m_pMain, report, exported);
                fOk = dlg.RunModal();
                fCancelled = dlg.IsCancelled();
            }
            else if (f.m_iForm == CExportDestDlg::eForm)
            {
                CExportDestDlg dlg(m_pMain, exported, true);
                EXPECT_NE(dlg.GetContentField(), nullptr);
                fOk = dlg.RunModal();
                fCancelled = dlg.IsCancelled();
            }
            else
            {
                CReportDestDlg dlg(m_pMain, report, f.m_iForm == CReportDestDlg::eWithCheckForm,
                                   false);
                EXPECT_EQ(dlg.GetTemplateId(), f.m_iForm);
                fOk = dlg.RunModal();
                fCancelled = dlg.IsCancelled();
            }
            EXPECT_EQ(m_sCaption, f.m_sCaption);
            EXPECT_TRUE(m_fHasOk);
            EXPECT_TRUE(m_fHasCancel);
            EXPECT_EQ(fOk, eEnd == EEnd::eOk);
            EXPECT_EQ(fCancelled, eEnd != EEnd::eOk);
            // The records the dialog edits: changed on OK, exactly as before otherwise.
            bool const fReportEdited = f.m_iForm != CExportDestDlg::eForm;
            bool const fExportEdited =
                f.m_iForm == CReportDestDlg::eTwoDestForm || f.m_iForm == CExportDestDlg::eForm;
            if (eEnd == EEnd::eOk)
            {
                EXPECT_EQ(report.m_usCopies, 9);
                EXPECT_EQ(exported.m_usCopies, 9);
            }
            else
            {
                if (fReportEdited)
                {
                    EXPECT_EQ(FieldsOf(report), reportBefore);
                }
                if (fExportEdited)
                {
                    EXPECT_EQ(FieldsOf(exported), exportBefore);
                }
            }
            EXPECT_EQ(m_model.GetActiveWindow(), m_pMain->GetHandle());
        }
}

// The log report dialog carries the destination's fields: the report goes to the printer or
// to a file of the type chosen, not only to the screen.
TEST_F(CReportDestDlgTest, TheLogReportDialogSendsTheReportWhereItsDestinationFieldsSay)
{
    SReportDestHooks const old = GetReportDestHooks();
    InstallReportDestHooks();
    std::filesystem::path const folder = std::filesystem::temp_directory_path() /
                                         ("vtr_logreportdest_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct SCase
    {
        wchar_t m_cMnemonic;
        int m_eKind;
    } const cases[] = {{L'p', CReportDest::eDestPrinter}, {L'f', CReportDest::eDestFile}};
    for (SCase const& c : cases)
    {
        CReportDest dest;
        dest.m_eDestKind = CReportDest::eDestScreen;
        dest.m_eFileType = CReportDest::eFileRep;
        dest.SetFileFromPath(CStr((folder / "audit-trail.*").wstring()));
        m_input.Alt(c.m_cMnemonic);
        if (c.m_eKind == CReportDest::eDestFile)
            m_input.Tab().Tab().Key(eVkDown); // the file type, one down its list
        m_input.Key(eVkReturn);
        CReportLogDlg dlg(m_pMain, CReportLogDlg::eTemplateId, dest, nullptr, 3674);
        EXPECT_TRUE(dlg.RunModal());
        EXPECT_EQ(dest.m_eDestKind, c.m_eKind);
        if (c.m_eKind == CReportDest::eDestFile)
            EXPECT_EQ(dest.m_eFileType, CReportDest::eFileXls);
    }
    std::filesystem::remove_all(folder);
    SetReportDestHooks(old);
}

TEST_F(CReportDestDlgTest, SelectorReachesTheDialogsThroughTheInstalledHooks)
{
    SReportDestHooks const old = GetReportDestHooks();
    InstallReportDestHooks();
    // Both sub-editors are installed, each the output library's own; without a view neither
    // is made, and the record makes its own editor through the maker installed with them.
    EXPECT_EQ(GetReportDestHooks().m_pfnCreateSubEditor, &CreateReportDestSubEditor);
    EXPECT_EQ(GetReportDestHooks().m_pfnCreateExportSubEditor, &CreateExportDestSubEditor);
    EXPECT_EQ(CreateReportDestSubEditorHooked(m_report, nullptr), nullptr);
    EXPECT_EQ(CreateExportDestSubEditorHooked(m_export, nullptr), nullptr);

    // Kind 0 (no check): the form with the file name; OK keeps the change.
    int iForm = 0;
    m_input.Call(
        [&]
        {
            for (TWndHandle h : m_model.GetTopLevelWindows())
                if (CWnd* p = m_model.FromHandle(h))
                    for (CWndHook* pHook : p->GetHooks())
                        if (auto* pDlg = dynamic_cast<CVXFormDialog*>(pHook))
                            iForm = pDlg->GetTemplateId();
            m_report.m_usCopies = 3;
        });
    m_input.Click(eIdOk);
    EXPECT_TRUE(RunReportDestDlgHooked(m_pMain, m_report, false, true));
    EXPECT_EQ(iForm, CReportDestDlg::eWithNameForm);
    EXPECT_EQ(m_report.m_usCopies, 3);

    // The export dialog cancelled: the destination as before.
    SFields const before = FieldsOf(m_export);
    WhileUp([&] { ChangeEverything(m_export); });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(RunExportDestDlgHooked(m_pMain, m_export, false, 1809));
    EXPECT_EQ(m_sCaption, L"Export Destination");
    EXPECT_EQ(FieldsOf(m_export), before);

    // Uninstalled, no dialog opens and nothing changes.
    SetReportDestHooks(SReportDestHooks{});
    EXPECT_FALSE(RunReportDestDlgHooked(m_pMain, m_report, false, true));
    EXPECT_EQ(m_input.Remaining(), 0u);
    SetReportDestHooks(old);
}
} // namespace
