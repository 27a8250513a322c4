// The destination's fields in the program's dialogs, run modally on the window model with
// scripted input: which fields the kind and the active check enable, the file types offered,
// how a typed name and folder are cleaned and checked, the copies taken after their pause,
// and Cancel putting every record back.
#include "logger.h"
#include "reportdestdlg.h"
#include "reportwindowtesting.h"
#include "tm1shot.h"
#include "tmtimer.h"
#include "winlistbase.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
// Each test queues its input steps in m_input first and builds the dialog afterwards; the steps
// run only once RunModal is pumping, so whatever a test wants to know about an open form is read
// inside a queued Call and compared after RunModal returns. The queue has to end the dialog
// itself, with Escape, OK or a posted message. Records are copied from the fixture's m_dest, and
// the dialogs edit those copies in place, which lets a step watch a record change while the form
// is up. The clock and the PDF probe are process-wide settings that the fixture takes out again.
std::uint32_t s_ulNow = 1000;
// Time stands still unless a test adds to s_ulNow, so a pause can be approached to its last unit
// without waiting.
std::uint32_t FakeNow()
{
    return s_ulNow;
}
// The probe for cases that want the PDF type offered; the other cases pass nullptr instead.
bool PdfPresent()
{
    return true;
}

// Control ids as the templates number them. The kind buttons run on from the screen's, so
// eExportScreen + 2 is the export half's file button, just as eScreen + 2 is eFile.
enum : int
{
    eCheck = 1460,
    eScreen = 1360,
    ePrinter = 1361,
    eFile = 1362,
    eSpin = 1452,
    eCopies = 2154,
    eFolder = 1443,
    eType = 1446,
    ePrinterLabel = 1453,
    eFileLabel = 1429,
    eName = 1430,
    eExportCheck = 1461,
    eExportScreen = 1470,
    eExportType = 1448,
    eContent = 1449
};

// Fixture holding a file destination in a real folder, with helpers that either queue steps or
// read the open form. The members are public because the script table of the name test calls
// TypeInto through a plain CDestEditorTest reference, which protected access would not allow from
// a derived test class.
class CDestEditorTest : public CProgramWindowTest
{
public:
    CDestEditorTest()
    {
        // The variable outlives a test and the copies test advances it, so each test starts it
        // afresh.
        s_ulNow = 1000;
        SetTimeSource(&FakeNow);
        // Process id and test name keep runs side by side out of each other's folder. The trailing
        // slash matters: tests append names directly, and the name test compares the whole string
        // with GetFolder().
        m_sFolder = (std::filesystem::path(testing::TempDir()) /
                     ("destfolder-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name()))
                        .wstring() +
                    L"/";
        // The folder must exist, since a missing one makes the name field invalid and disables OK.
        std::filesystem::create_directories(m_sFolder);
        m_dest.m_eDestKind = CReportDest::eDestFile;
        m_dest.m_eFileType = CReportDest::eFileXls;
        m_dest.SetFileFromPath(CStr(m_sFolder + L"Run*.XLS"));
    }
    ~CDestEditorTest() override
    {
        // Done in the destructor so that it also happens when an ASSERT leaves a test early.
        SetTimeSource(nullptr);
        CReportDestSubEditor::SetPdfProbe(nullptr);
    }

    // Looked up afresh on each use through the active window, so it gives the dialog only when
    // called from a queued step while the form is up.
    CWnd* Dialog() { return m_model.FromHandle(m_model.GetActiveWindow()); }
    CWnd* Control(int iId) { return Dialog() ? Dialog()->GetDlgItem(iId) : nullptr; }
    bool Enabled(int iId)
    {
        // A control the form does not have counts as disabled, so an expected false covers both.
        CWnd* p = Control(iId);
        return p && p->IsEnabled();
    }
    // Queues three steps and returns at once: focus with everything selected, the typing that
    // replaces the selection, and a Tab that leaves the field. iId is captured by value because
    // the step runs after this call has ended.
    void TypeInto(int iId, std::wstring const& sText)
    {
        m_input.Call(
            [this, iId]
            {
                if (CWnd* pEdit = Control(iId))
                {
                    m_model.SetFocus(pEdit->GetHandle());
                    pEdit->SendMessage(eEmSetSel, 0, -1);
                }
            });
        m_input.Type(sText).Tab();
    }
    // iIndex is the place in the list, not the type number: with 0, 1, 2, 4 offered, index 3
    // chooses type 4.
    void ChooseType(int iComboId, int iIndex)
    {
        m_input.Call(
            [this, iComboId, iIndex]
            {
                CWnd* p = Control(iComboId);
                ASSERT_NE(p, nullptr);
                p->SendMessage(eCbSetCurSel, static_cast<TWParam>(iIndex), 0);
                // Setting the selection by message sends no change notification, so the parent is
                // told here; otherwise the editor would not learn of the choice.
                m_model.NotifyParent(p->GetHandle(), eCbnSelChange);
            });
    }
    // The combo's entries as type numbers, and the selected one's (-1: none).
    std::vector<int> Types(int iComboId, int& iSelected)
    {
        std::vector<int> out;
        iSelected = -1;
        CWnd* p = Control(iComboId);
        if (!p)
            return out;
        int const n = static_cast<int>(p->SendMessage(eCbGetCount, 0, 0));
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<int>(p->SendMessage(eCbGetItemData, i, 0)));
        int const iCur = static_cast<int>(p->SendMessage(eCbGetCurSel, 0, 0));
        // With nothing selected the combo answers -1, which must not be used as an index;
        // iSelected then stays -1.
        if (iCur >= 0 && iCur < n)
            iSelected = out[static_cast<std::size_t>(iCur)];
        return out;
    }
    std::wstring Text(int iId) { return Control(iId) ? Control(iId)->GetText() : L"<none>"; }

    std::wstring m_sFolder;
    CReportDest m_dest;
};

// ---------------------------------------------------------------------------------------
// Enabling rules

struct SEnableCase
{
    char const* m_pszWhat;
    int m_iForm; // 1262 with the check, 1264 with the name, 1253 both halves
    bool m_fNameFixed;
    // Clicked in this order before the fields are looked at.
    std::vector<int> m_clicks;
    // Only the ids listed here are looked at and compared.
    std::map<int, bool> m_expected;
};

TEST_F(CDestEditorTest, KindAndActiveCheckEnableTheirFields)
{
    // Every case starts from an inactive record with the screen chosen. The inactive flag shows
    // only on forms with a check: the 1264 cases never click one and still expect enabled fields.
    m_dest.m_eDestKind = CReportDest::eDestScreen;
    m_dest.m_fReportActive = 0;
    SEnableCase const cases[] = {
        {"unchecked: nothing but the check",
         1262,
         false,
         {},
         {{eCheck, true},
          {eScreen, false},
          {eFile, false},
          {eCopies, false},
          {eFolder, false},
          {eType, false}}},
        {"checked, screen",
         1262,
         false,
         {eCheck},
         {{eScreen, true},
          {ePrinter, true},
          {eCopies, false},
          {ePrinterLabel, false},
          {eFolder, false},
          {eType, false}}},
        {"checked, printer",
         1262,
         false,
         {eCheck, ePrinter},
         {{eCopies, true}, {eSpin, true}, {ePrinterLabel, true}, {eFolder, false}, {eType, false}}},
        {"checked, file",
         1262,
         false,
         {eCheck, eFile},
         {{eCopies, false}, {eFolder, true}, {eFileLabel, true}, {eType, true}}},
        {"file, then unchecked",
         1262,
         false,
         {eCheck, eFile, eCheck},
         {{eScreen, false}, {eFile, false}, {eFolder, false}, {eType, false}, {eCopies, false}}},
        {"name form, file",
         1264,
         false,
         {eFile},
         {{eName, true}, {eFolder, true}, {eType, true}, {eCopies, false}}},
        {"name form, printer",
         1264,
         false,
         {eFile, ePrinter},
         {{eName, false}, {eFolder, false}, {eCopies, true}}},
        {"fixed name stays disabled", 1264, true, {eFile}, {{eName, false}, {eFolder, true}}},
        {"export half unchecked",
         1253,
         false,
         {},
         {{eExportCheck, true}, {eExportScreen, false}, {eContent, false}}},
        {"export half checked, file",
         1253,
         false,
         {eExportCheck, eExportScreen + 2},
         {{eExportScreen, true}, {eContent, true}, {eExportType, true}, {1465, false}}},
    };
    for (SEnableCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CReportDest dest = m_dest;
        CReportDest other = m_dest;
        std::map<int, bool> seen;
        for (int iId : c.m_clicks)
            m_input.Click(iId);
        // Queued after the clicks, so it sees the state the last one left. For "file, then
        // unchecked" that is after 1460, 1362 and 1460 again, when the file fields must be
        // disabled once more.
        m_input.Call(
            [&]
            {
                for (auto const& [iId, fEnabled] : c.m_expected)
                    seen[iId] = Enabled(iId);
            });
        m_input.Key(eVkEscape);
        // The constructor decides the form: two records give 1253, one record gives 1262 or 1264
        // depending on whether the check is asked for.
        if (c.m_iForm == 1253)
        {
            CReportDestDlg dlg(m_pMain, dest, other);
            dlg.RunModal();
        }
        else
        {
            CReportDestDlg dlg(m_pMain, dest, c.m_iForm == 1262, c.m_fNameFixed);
            dlg.RunModal();
        }
        EXPECT_EQ(seen, c.m_expected);
        // A step left over would mean the dialog ended early, and it would also run in the next
        // case's dialog.
        EXPECT_EQ(m_input.Remaining(), 0u);
    }
}

// ---------------------------------------------------------------------------------------
// File types

TEST_F(CDestEditorTest, FileTypesOfferedByVariantAndPdfLibrary)
{
    struct SCase
    {
        char const* m_pszWhat;
        bool m_fExport;
        bool m_fPdf;
        CReportDest::EReportFileType m_eRecord;
        std::vector<int> m_types;
        // A type number, not a list index; -1 when the record's type is not in the list.
        int m_iSelected;
        int m_iStored; // the record's type after Cancel
    } const cases[] = {
        {"report, no PDF", false, false, CReportDest::eFileXls, {0, 1, 2, 4}, 1, 1},
        {"report, PDF present", false, true, CReportDest::eFileXls, {0, 1, 2, 3, 4}, 1, 1},
        {"export shows type 0 as 1", true, false, CReportDest::eFileRep, {1, 2, 4}, 1, 0},
        {"a PDF record keeps its type", false, false, CReportDest::eFilePdf, {0, 1, 2, 4}, -1, 3},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CReportDestSubEditor::SetPdfProbe(c.m_fPdf ? &PdfPresent : nullptr);
        CReportDest dest = m_dest;
        dest.m_eFileType = c.m_eRecord;
        std::vector<int> types;
        // Neither start value is one a case expects, so a step that never ran cannot pass for
        // "nothing selected".
        int iSelected = -2;
        int iStoredWhileUp = -1;
        m_input.Call(
            [&]
            {
                types = Types(c.m_fExport ? eExportType : eType, iSelected);
                // Read before any input, so it shows what merely opening the form does to the
                // record.
                iStoredWhileUp = dest.m_eFileType;
            });
        m_input.Key(eVkEscape);
        if (c.m_fExport)
        {
            CExportDestDlg dlg(m_pMain, dest, false);
            dlg.RunModal();
        }
        else
        {
            CReportDestDlg dlg(m_pMain, dest, false, false);
            dlg.RunModal();
        }
        EXPECT_EQ(types, c.m_types);
        EXPECT_EQ(iSelected, c.m_iSelected);
        // The export form writes type 1 over a record of type 0 as it opens, so the value while up
        // differs from the one Cancel brings back: 0, then 1, then 0 again.
        if (c.m_fExport)
        {
            EXPECT_EQ(iStoredWhileUp, 1);
        }
        else
        {
            // The report form leaves the type alone, even type 3, which the list lacks without the
            // PDF library: nothing is selected and the record still says 3.
            EXPECT_EQ(iStoredWhileUp, c.m_iStored);
        }
        EXPECT_EQ(dest.m_eFileType, c.m_iStored) << "Cancel restores";
    }
}

// ---------------------------------------------------------------------------------------
// The file name and the folder

TEST_F(CDestEditorTest, TypedNamesAndFoldersAreCleanedAndChecked)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::function<void(CDestEditorTest&)> m_fnScript;
        std::wstring m_sFileName; // of the record after OK (empty: OK refused)
        std::wstring m_sShownName;
        bool m_fNameInvalid;
    };
    // Never created, so the folder check has to fail on it.
    std::wstring const sMissing = m_sFolder + L"missing/";
    std::wstring const sStar = m_sFolder + L"a*b/";
    SCase const cases[] = {
        {"the type's extension is dropped",
         [](CDestEditorTest& t) { t.TypeInto(eName, L"Result.XLS"); }, L"Result.XLS", L"Result",
         false},
        {"a path keeps its last part",
         [](CDestEditorTest& t) { t.TypeInto(eName, L"/data/Result"); }, L"Result.XLS", L"Result",
         false},
        {"a Windows path too", [](CDestEditorTest& t) { t.TypeInto(eName, L"C:\\Data\\Result"); },
         L"Result.XLS", L"Result", false},
        {"a dot stays in the name", [](CDestEditorTest& t) { t.TypeInto(eName, L"Result.v2"); },
         L"Result.v2.XLS", L"Result.v2", false},
        {"a star in the name", [](CDestEditorTest& t) { t.TypeInto(eName, L"R*"); }, L"", L"R*",
         true},
        {"a missing folder",
         [sMissing](CDestEditorTest& t)
         {
             // The record's own name, Run*, holds a star that would itself be an error in this
             // form. A good name goes in first so that only the folder can be at fault; the error
             // still shows on the name field.
             t.TypeInto(eName, L"Result");
             t.TypeInto(eFolder, sMissing);
         },
         L"", L"Result", true},
        {"a star after the folder's first character",
         [sStar](CDestEditorTest& t)
         {
             t.TypeInto(eName, L"Result");
             t.TypeInto(eFolder, sStar);
         },
         L"", L"Result", true},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CReportDest dest = m_dest;
        std::wstring sShown;
        bool fOkEnabled = true;
        bool fInvalid = false;
        // The step below captures this pointer by reference and is queued before the dialog
        // exists; it must be set before RunModal starts the steps.
        CReportDestDlg* pDlg = nullptr;
        c.m_fnScript(*this);
        // OK while it can be pressed, else the close box.
        m_input.Call(
            [&]
            {
                sShown = Text(eName);
                fOkEnabled = Enabled(eIdOk);
                fInvalid = pDlg->GetReportEditor()->GetNameField()->HasError();
                // Which way to end is known only now, so it cannot be queued beforehand; a click
                // on a disabled OK would leave the dialog open. Posting lets this step return
                // before the dialog handles the message.
                m_model.PostMessage(m_model.GetActiveWindow(), fOkEnabled ? eWmCommand : eWmClose,
                                    fOkEnabled ? eIdOk : 0, 0);
            });
        CReportDestDlg dlg(m_pMain, dest, false, false);
        pDlg = &dlg;
        bool const fOk = dlg.RunModal();
        EXPECT_EQ(sShown, c.m_sShownName);
        EXPECT_EQ(fInvalid, c.m_fNameInvalid);
        EXPECT_EQ(fOkEnabled, !c.m_fNameInvalid);
        EXPECT_EQ(fOk, !c.m_fNameInvalid);
        // After the close box the record is back at its template, so names are compared only after
        // OK. "C:\Data\Result" shows as Result and is stored as Result.XLS: the extension comes
        // from the type, and the typed folder is dropped in favour of the record's.
        if (fOk)
        {
            EXPECT_EQ(dest.GetFileSpec().GetFileName(), c.m_sFileName);
            EXPECT_EQ(dest.GetFileSpec().GetFolder(), m_sFolder);
        }
        EXPECT_EQ(m_input.Remaining(), 0u);
    }
}

TEST_F(CDestEditorTest, TypeFourTurnsTheTemplateIntoText)
{
    // The record's own template, "*" and all, with no name field to mark.
    CReportDest dest = m_dest;
    ChooseType(eType, 3); // 0, 1, 2, 4: the fourth entry is text
    m_input.Click(eIdOk);
    CReportDestDlg dlg(m_pMain, dest, true, false);
    // The dialog works on dest itself, so a flag set after construction is still in place when the
    // modal run begins.
    dest.m_fReportActive = 1;
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(dest.m_eFileType, CReportDest::eFileTxt);
    // Only the extension follows the type; the star stays for later use as a template.
    EXPECT_EQ(dest.GetFileSpec().GetFileName(), L"Run*.TXT");
}

// ---------------------------------------------------------------------------------------
// Copies

TEST_F(CDestEditorTest, CopiesAreTakenWithinTheirRangeAfterThePause)
{
    // The range is 1 to 10: 0 is raised to 1, 11 is lowered to 10, and 7 is kept.
    struct SCase
    {
        std::wstring m_sTyped;
        std::uint16_t m_uStored;
    } const cases[] = {{L"0", 1}, {L"11", 10}, {L"7", 7}};
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "typed " << std::string(c.m_sTyped.begin(), c.m_sTyped.end()));
        CReportDest dest = m_dest;
        dest.m_eDestKind = CReportDest::eDestPrinter;
        // Different from every expected result, so both the change and its undoing can be seen.
        dest.m_usCopies = 2;
        std::uint16_t uBefore = 0;
        std::uint16_t uAfter = 0;
        // TypeInto would add a Tab and leave the field; here the focus stays, so that the pause
        // alone brings the value into the record.
        m_input.Call(
            [&, this]
            {
                CWnd* pEdit = Control(eCopies);
                m_model.SetFocus(pEdit->GetHandle());
                pEdit->SendMessage(eEmSetSel, 0, -1);
            });
        m_input.Type(c.m_sTyped);
        m_input.Call(
            [&]
            {
                // The clock has not moved since the typing, so this is one unit short of the pause
                // of 500 and the record must still hold 2; the single unit added next completes
                // it.
                s_ulNow += 499;
                CTimeOneShot::Tick();
                uBefore = dest.m_usCopies;
                s_ulNow += 1;
                CTimeOneShot::Tick();
                uAfter = dest.m_usCopies;
            });
        m_input.Key(eVkEscape);
        CReportDestDlg dlg(m_pMain, dest, false, false);
        dlg.RunModal();
        EXPECT_EQ(uBefore, 2);
        EXPECT_EQ(uAfter, c.m_uStored);
        EXPECT_EQ(dest.m_usCopies, 2) << "Cancel restores";
    }
}

// ---------------------------------------------------------------------------------------
// Cancel

TEST_F(CDestEditorTest, CancelAfterChangingKindFolderAndTypeRestoresEveryRecord)
{
    // Created so that the folder typed below is an existing one.
    std::filesystem::create_directories(m_sFolder + L"other");
    CReportDest report = m_dest;
    report.m_fReportActive = 1;
    report.m_eDestKind = CReportDest::eDestScreen;
    CReportDest exported(CReportDest::eDestPrinter, CFileSpec(CStr(m_sFolder + L"E*.XML")), 0, 4,
                         CReportDest::eFileXml, 1);
    exported.m_eContent = 2;
    CReportDest const reportBefore = report;
    CReportDest const exportBefore = exported;
    m_input.Click(eFile);
    TypeInto(eFolder, m_sFolder + L"other/");
    ChooseType(eType, 0);
    m_input.Click(eExportScreen);
    // The export list has no type 0 and reads 1, 2, 4, so index 2 is text, while index 0 in the
    // report list above is type 0.
    ChooseType(eExportType, 2);
    bool fChanged = false;
    m_input.Call(
        [&]
        {
            // Shows that the edits had reached both records before Escape; without it, a dialog
            // that ignored the input would pass as well.
            fChanged = report.m_eDestKind == CReportDest::eDestFile &&
                       report.m_eFileType == CReportDest::eFileRep &&
                       exported.m_eDestKind == CReportDest::eDestScreen &&
                       exported.m_eFileType == CReportDest::eFileTxt;
        });
    m_input.Key(eVkEscape);
    CReportDestDlg dlg(m_pMain, report, exported);
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_TRUE(fChanged);
    for (auto const& [pAfter, pBefore] :
         {std::pair{&report, &reportBefore}, std::pair{&exported, &exportBefore}})
    {
        EXPECT_EQ(pAfter->m_fReportActive, pBefore->m_fReportActive);
        EXPECT_EQ(pAfter->m_fExportActive, pBefore->m_fExportActive);
        EXPECT_EQ(pAfter->m_eDestKind, pBefore->m_eDestKind);
        EXPECT_EQ(pAfter->GetFileSpec().GetPath(), pBefore->GetFileSpec().GetPath());
        EXPECT_EQ(pAfter->m_usCopies, pBefore->m_usCopies);
        EXPECT_EQ(pAfter->m_eFileType, pBefore->m_eFileType);
        EXPECT_EQ(pAfter->m_eContent, pBefore->m_eContent);
    }
}
} // namespace
