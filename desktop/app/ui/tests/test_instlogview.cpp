// The instrument log view in a frame over a unit's real log file and settings file: the
// category check boxes, the newest 1,000 entries, the number filter, comments that reach
// the log file, the stored record and its older versions, the report dialog's remembered
// start date and its refusals, and the log report's rows as the report delivery received
// them.
#include "datetimepicker.h"
#include "instlogreport.h"
#include "instlogviewtesting.h"
#include "listboxfield.h"
#include "reportdelivery.h"
#include "reportlogdlg.h"
#include "reportmodel.h"
#include "storedform.h"
#include "winbase.h"
#include "winlistbase.h"

#include "../../../document/tests/shownfileerrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Takes calendar values as people write them: 2024 and March become 124 and 2 in the tm fields.
// The -1 for daylight saving lets mktime decide from the date, so the result follows the time zone
// in force during the call.
TTime64 LocalTime(int iYear, int iMonth, int iDay, int iHour, int iMinute = 0, int iSecond = 0)
{
    std::tm tm{};
    tm.tm_year = iYear - 1900;
    tm.tm_mon = iMonth - 1;
    tm.tm_mday = iDay;
    tm.tm_hour = iHour;
    tm.tm_min = iMinute;
    tm.tm_sec = iSecond;
    tm.tm_isdst = -1;
    return static_cast<TTime64>(std::mktime(&tm));
}

// Copies the list's lines from top to bottom, so index 0 is the newest entry. The copy does not
// follow later refreshes; take a new one after each change.
std::vector<std::wstring> Lines(CInstLogView& view)
{
    std::vector<std::wstring> a;
    CVXListBoxField* pList = view.GetList();
    for (int i = 0; i < pList->GetCount(); ++i)
        a.push_back(pList->GetItemText(i).Text());
    return a;
}

// The category name of a list line: its second tab-separated field, unpadded.
std::wstring CategoryOf(std::wstring const& sLine)
{
    // For "stamp, tab, Calibration and three blanks, tab, Leak test" the two finds enclose the
    // padded name, and cutting after its last non-blank leaves "Calibration". A field of blanks
    // gives an empty string, as npos + 1 is 0.
    std::size_t const i = sLine.find(L'\t');
    std::size_t const j = sLine.find(L'\t', i + 1);
    std::wstring s = sLine.substr(i + 1, j - i - 1);
    return s.substr(0, s.find_last_not_of(L' ') + 1);
}

// A record stored as given, byte for byte, into the unit's settings file.
class CRawRecord : public CFileVXI
{
public:
    // Lets a test store records that the view itself no longer writes, such as those of older
    // versions.
    CRawRecord(std::int16_t iId, std::string sBytes)
        : CFileVXI(nullptr), m_iId(iId), m_sBytes(std::move(sBytes))
    {
    }
    std::int16_t GetSubsetId() override { return m_iId; }
    void Clear() override {}
    // Must equal the number of bytes that Write puts out, so both are taken from the same string.
    std::uint32_t GetSize() override { return static_cast<std::uint32_t>(m_sBytes.size()); }
    // Overrides the whole write, so the bytes go out with nothing added and the body methods below
    // have nothing to do.
    std::int16_t Write(std::ostream& os) override
    {
        os.write(m_sBytes.data(), static_cast<std::streamsize>(m_sBytes.size()));
        return 1;
    }
    std::int16_t ReadBody(std::istream&) override { return 0; }
    std::int16_t WriteBody(std::ostream&) override { return 0; }

    std::int16_t m_iId;
    std::string m_sBytes;
};

// Each test gets its own window model, scripted input and unit scene. The scene is built from the
// model, so m_model has to stay declared before m_Scene: members are constructed in that order and
// destroyed in reverse.
class InstLogView : public testing::Test
{
protected:
    InstLogView() : m_Scene(m_model) { m_model.SetInputSource(&m_input); }

    void Add(std::int32_t iCategory, TTime64 t, std::wstring const& sText)
    {
        m_Scene.m_pLog->AddEntry(iCategory, SDateTime(t), CStr(sText), false);
    }
    // Clicks a check box of the view as a person does (toggles, then the view hears).
    void Click(CInstLogView& view, int iId)
    {
        // SendMessage returns after the click has been handled, so the list can be read right
        // after this call.
        view.GetWnd()->GetDlgItem(iId)->SendMessage(eBmClick);
    }
    // Finds a dialog by a control it contains, which works without knowing its window handle or
    // title. Returns null when no top-level window has such a control.
    CWnd* Dialog(int iControlId) const
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(iControlId))
                return p;
        return nullptr;
    }

    CWinModel m_model;
    CScriptedInput m_input;
    CInstLogViewScene m_Scene;
};

TEST_F(InstLogView, TheCheckBoxesChooseTheCategoriesShown)
{
    // The entries lie one second apart, so that their order in the list is definite.
    TTime64 const t = LocalTime(2024, 3, 5, 10);
    Add(eLogAnalysis, t, L"a");
    Add(eLogCalibration, t + 1, L"c");
    Add(eLogMessage, t + 2, L"m");
    Add(eLogService, t + 3, L"s");
    Add(eLogOther, t + 4, L"o");
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    // The unit's factory offers Analysis, Calibration and Message; the others are off.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pView->GetWnd()->GetDlgItem(100 + i)->IsEnabled(), i < 3) << i;
    // Five entries were added and four are listed. The one in the Other category is shown although
    // it has no box of its own.
    EXPECT_EQ(Lines(*pView).size(), 4u); // Service is never offered

    // With Analysis and Message off just Calibration is left. The Other entry goes too, so it
    // follows the Message box.
    Click(*pView, 100);
    Click(*pView, 102);
    std::vector<std::wstring> aLines = Lines(*pView);
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_EQ(CategoryOf(aLines[0]), L"Calibration");

    // Now Calibration is off and Message is on again, which brings back both Message and Other.
    Click(*pView, 101);
    Click(*pView, 102);
    aLines = Lines(*pView);
    ASSERT_EQ(aLines.size(), 2u);
    EXPECT_EQ(CategoryOf(aLines[0]), L"Other"); // newest first
    EXPECT_EQ(CategoryOf(aLines[1]), L"Message");

    // With the last box off the set of categories is empty, and that has to mean no entries, not
    // an unfiltered list.
    Click(*pView, 102);
    EXPECT_TRUE(Lines(*pView).empty());
    EXPECT_EQ(pView->GetFilter().m_aCategories.size(), 0u);
}

TEST_F(InstLogView, TheChoiceIsKeptForTheNextViewOfTheUnit)
{
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    Click(*pView, 101);
    // Closing the frame is the step that has to store the choice; the second view is a new one
    // that can know it from the settings file alone.
    m_Scene.CloseFrame();
    pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetCheckValue(0), 1);
    EXPECT_EQ(pView->GetCheckValue(1), 0);
    EXPECT_EQ(pView->GetCheckValue(2), 1);
    // The check above reads the view's value, this one the control's mark; the two must agree
    // after loading.
    EXPECT_EQ(pView->GetWnd()->GetDlgItem(101)->SendMessage(eBmGetCheck), 0);
}

TEST_F(InstLogView, AStateFileWithoutTheViewsRecordGetsItWithoutAnError)
{
    CShownFileErrors shown;
    CFileSpec const file = m_Scene.m_pUnit->GetHardwareDir();
    // The file is deleted at the start of each pass, because the view of the pass before has left
    // its record there. The second pass then creates a file that exists but lacks this record.
    for (bool const fFileThere : {false, true})
    {
        SCOPED_TRACE(fFileThere ? "a file without the record" : "no file yet");
        shown.Clear();
        std::filesystem::remove(file.GetNativePath());
        if (fFileThere)
            ASSERT_TRUE(CSubsetFile(nullptr, file, SSubsetKey{}, 2).EnsureCreated());
        CInstLogView* pView = m_Scene.OpenView();
        ASSERT_NE(pView, nullptr);
        // A first use is no fault, so the user must not see a file error in either case.
        EXPECT_TRUE(shown.Get().empty()) << shown.Get().front();
        m_Scene.CloseFrame();
        CSubsetFile const stored(nullptr, file, SSubsetKey{}, 3);
        // Once the frame is closed the record must be in the file, so the next view finds it.
        EXPECT_EQ(stored.GetSegmentIds().count(CInstLogView::eSubsetType), 1u);
    }
}

TEST_F(InstLogView, ALogOf1500EntriesListsTheNewest1000NewestAtTheTop)
{
    TTime64 const t = LocalTime(2024, 3, 5, 10);
    for (int i = 0; i < 1500; ++i)
        Add(eLogAnalysis, t + 60 * i, L"entry " + std::to_wstring(i));
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    std::vector<std::wstring> const aLines = Lines(*pView);
    ASSERT_EQ(aLines.size(), 1000u);
    EXPECT_NE(aLines.front().find(L"\tentry 1499"), std::wstring::npos);
    EXPECT_NE(aLines.back().find(L"\tentry 500"), std::wstring::npos);
}

TEST_F(InstLogView, AListLineIsTheStampCategoryAndTextInTheirColumns)
{
    SDateTime const time(LocalTime(2024, 3, 5, 14, 2, 11));
    std::wstring sStamp = time.GetDateTimeText().Text();
    // The stamp is padded to 24 characters; a longer one stays whole, since the width is the
    // larger of the two numbers.
    sStamp.resize(std::max<std::size_t>(sStamp.size(), 24), L' ');
    // Without codes the category field is 14 wide: "Calibration" has 11 characters and gets 3
    // blanks.
    EXPECT_EQ(FormatInstLogLine(1, CStr(L"Leak test"), time, false).Text(),
              sStamp + L"\tCalibration   \tLeak test");
    // With codes, only categories above 5 show their number.
    EXPECT_EQ(FormatInstLogLine(9, CStr(L"x"), time, true).Text(),
              sStamp + L"\tMessage       9       \tx");
    // A category without a shown number keeps the same 22 characters, 7 for the name and 15
    // blanks, so the texts stay in line.
    EXPECT_EQ(FormatInstLogLine(2, CStr(L"x"), time, true).Text(),
              sStamp + L"\tMessage" + std::wstring(15, L' ') + L"\tx");
    EXPECT_EQ(InstLogCategoryName(6).Text(), L"Event");
    // Numbers outside the known categories, negative ones included, fall back to "Message".
    EXPECT_EQ(InstLogCategoryName(-1).Text(), L"Message");
}

// Three forms are told apart: "regex:" passes the rest on unchanged, a single "3-7" fills the
// range and leaves the expression empty, and a comma list becomes anchored alternatives.
TEST_F(InstLogView, AFilterTextBecomesAnExpressionOverCategoryNumbers)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        char const* m_pszExpression;
        std::vector<std::int32_t> m_aRanges;
    };
    // In a list, blanks are dropped, so "1 2" is the one number 12. A "*" turns into ".*", so "3*"
    // matches 3 and also 30. A range mixed into a list, as in "3-7,9", gives neither an expression
    // nor a range.
    SCase const aCases[] = {
        {L"regex:^1", "^1", {}},
        {L"3-7", "", {3, 7}},
        {L"3-7,9", "", {}},
        {L"1 2", "(^12$)", {}},
        {L"12,3*", "(^12$)|(^3.*$)", {}},
        {L"", "", {}},
        {L"7,,", "(^7$)", {}}, // empty items match nothing and are dropped
        {L"a-b", "", {}},      // no numbers: no range
        {L"1, 2", "(^1$)|(^2$)", {}},
    };
    for (SCase const& c : aCases)
    {
        // A new filter for each case, so ranges from the case before cannot satisfy the
        // comparison.
        NInstLog::SFilter filter;
        EXPECT_EQ(BuildLogFilterRegex(CStr(c.m_pszText), filter), c.m_pszExpression)
            << CStr(c.m_pszText).GetAsciiPtr();
        EXPECT_EQ(filter.m_aRanges, c.m_aRanges) << CStr(c.m_pszText).GetAsciiPtr();
    }
}

TEST_F(InstLogView, AnExpressionThatDoesNotCompileIsReportedAndNotUsed)
{
    // Every check box offered, the number filter too.
    auto pConfig = std::dynamic_pointer_cast<CInstLogConfig>(m_Scene.m_pLog->GetConfig());
    ASSERT_NE(pConfig, nullptr);
    auto pFactory = std::make_shared<CInstLogViewFactory>(m_Scene.m_pUnit);
    for (std::size_t i = 0; i < 6; ++i)
        pFactory->EnableCategory(i, true);
    // The factory has to be in place before the view is opened, as the view takes its offered
    // boxes from it.
    pConfig->SetViewFactory(0, pFactory);
    TTime64 const t = LocalTime(2024, 3, 5, 10);
    Add(eLogAnalysis, t, L"a");
    Add(eLogCalibration, t + 1, L"c");
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Lines(*pView).size(), 2u);

    CWnd* pFilter = pView->GetWnd()->GetDlgItem(CInstLogView::eFilterId);
    ASSERT_TRUE(pFilter->IsEnabled());
    CWnd* pComment = pView->GetWnd()->GetDlgItem(CInstLogView::eCommentId);
    // Typed, then left: the field commits and the list follows.
    auto const enter = [&](wchar_t const* pszText)
    {
        m_model.SetFocus(pFilter->GetHandle());
        pFilter->SetWindowText(pszText);
        m_model.SetFocus(pComment->GetHandle());
    };
    // The expression is matched against the category number. Calibration is 1 and stays, while
    // Analysis does not begin with 1 and is dropped.
    enter(L"regex:^1");
    std::vector<std::wstring> aLines = Lines(*pView);
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_EQ(CategoryOf(aLines[0]), L"Calibration");

    // The logger is shared by the whole process and may already hold messages, so the test looks
    // for growth and not for a fixed count.
    std::size_t const nBefore = CLogger::Instance().GetPending().size();
    // An open bracket without its partner cannot be compiled. The view must then list both entries
    // again, and not keep the result of the earlier expression.
    enter(L"regex:(");
    EXPECT_FALSE(pView->GetFilter().m_fUseExpression);
    EXPECT_EQ(Lines(*pView).size(), 2u);
    auto const& pending = CLogger::Instance().GetPending();
    ASSERT_GT(pending.size(), nBefore);
    // Searching backwards from position 0 tests for a prefix. What follows it is the error text of
    // the regex library, which may differ between platforms.
    EXPECT_EQ(
        pending.back().m_sText.Text().rfind(L"The filter is not a valid regular expression: ", 0),
        0u);
    // The rejected text stays in the field, so the user can correct it.
    EXPECT_EQ(pView->GetFilterText().Text(), L"regex:(");
}

TEST_F(InstLogView, EnterInTheFilterFieldAppliesIt)
{
    auto pConfig = std::dynamic_pointer_cast<CInstLogConfig>(m_Scene.m_pLog->GetConfig());
    auto pFactory = std::make_shared<CInstLogViewFactory>(m_Scene.m_pUnit);
    for (std::size_t i = 0; i < 6; ++i)
        pFactory->EnableCategory(i, true);
    pConfig->SetViewFactory(0, pFactory);
    TTime64 const t = LocalTime(2024, 3, 5, 10);
    Add(eLogAnalysis, t, L"a");
    Add(eLogConductivity, t + 1, L"k");
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    CWnd* pFilter = pView->GetWnd()->GetDlgItem(CInstLogView::eFilterId);
    // These steps are merely queued here; the loop below carries them out.
    m_input.Call([&] { m_model.SetFocus(pFilter->GetHandle()); }).Type(L"4").Key(eVkReturn);
    SInputEvent e;
    // No dialog or program loop runs in this test, so it feeds the events itself. Messages are
    // pumped after each event, so that one key is handled before the next arrives.
    while (m_input.NextInput(e))
    {
        m_model.ApplyInput(e);
        m_model.PumpMessages();
    }
    std::vector<std::wstring> const aLines = Lines(*pView);
    ASSERT_EQ(aLines.size(), 1u);
    // "4" is an exact match on the category number, and Conductivity has that number.
    EXPECT_EQ(CategoryOf(aLines[0]), L"Conductivity");
    // Kept for the next view.
    m_Scene.CloseFrame();
    pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetFilterText().Text(), L"4");
    EXPECT_EQ(Lines(*pView).size(), 1u);
}

TEST_F(InstLogView, ACommentReachesTheLogFileAndShowsAfterTheNextRefresh)
{
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    CWnd* pAdd = pView->GetWnd()->GetDlgItem(CInstLogView::eAddCommentId);
    // There is nothing to add while the comment is empty, so the button is off. It goes on with
    // the first text and off again when the click has cleared the field.
    EXPECT_FALSE(pAdd->IsEnabled());
    pView->GetWnd()->GetDlgItem(CInstLogView::eCommentId)->SetWindowText(L"Valve check");
    EXPECT_TRUE(pAdd->IsEnabled());
    pAdd->SendMessage(eBmClick);
    EXPECT_FALSE(pAdd->IsEnabled());
    EXPECT_EQ(pView->GetWnd()->GetDlgItem(CInstLogView::eCommentId)->GetText(), L"");
    EXPECT_TRUE(Lines(*pView).empty()); // the list changes only when it is refreshed

    // Another reader of the unit's log file finds the entry.
    auto pOther = CreateInstLog(m_Scene.m_pUnit);
    NInstLog::SFilter filter;
    // Comments are stored under the Message category, so this filter must find the new one as its
    // first entry.
    filter.m_aCategories = {eLogMessage};
    NInstLog::CIterator it = pOther->CreateIterator(0, filter);
    ASSERT_FALSE(it.IsEnd());
    EXPECT_EQ(it.Current().m_sText.Text(), L"Valve check");
    EXPECT_EQ(it.Current().GetCategory(), eLogMessage);

    pView->Refresh();
    std::vector<std::wstring> const aLines = Lines(*pView);
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_NE(aLines[0].find(L"\tValve check"), std::wstring::npos);
}

TEST_F(InstLogView, StoredRecordsOfEveryVersionLoad)
{
    // The destination and the filter text are written by their own classes, so the hand-made
    // records follow those formats without repeating them here.
    CReportDest dest;
    std::ostringstream osDest;
    dest.Write(osDest);
    CStr const sFilter(L"3-7");
    std::ostringstream osFilter;
    sFilter.Write(osFilter);
    struct SCase
    {
        std::uint8_t m_ubVersion;
        std::size_t m_nValues;
        bool m_fFilter;
    };
    // Each version stores more check values than the one before: 3, 4, 5 and 6. The filter text
    // comes with version 4.
    for (SCase const& c :
         {SCase{1, 3, false}, SCase{2, 4, false}, SCase{3, 5, false}, SCase{4, 6, true}})
    {
        SCOPED_TRACE(static_cast<int>(c.m_ubVersion));
        // A record starts with its version in one byte, followed by the destination, the check
        // values and the filter.
        std::string sRecord(1, static_cast<char>(c.m_ubVersion));
        sRecord += osDest.str();
        // Any value but 0 is a box that is on.
        for (std::size_t i = 0; i < c.m_nValues; ++i)
            sRecord += i == 1 ? std::string("\x07\x01", 2) : std::string("\x01\x00", 2);
        if (c.m_fFilter)
            sRecord += osFilter.str();
        {
            // The inner block closes the file after the commit, before the view opens the same
            // file.
            CSubsetFile file(nullptr, m_Scene.m_pUnit->GetHardwareDir(), SSubsetKey{}, 2);
            CRawRecord record(CInstLogView::eSubsetType, sRecord);
            ASSERT_EQ(file.WriteSubset(&record), 1);
            file.Commit();
        }
        CInstLogView* pView = m_Scene.OpenView();
        ASSERT_NE(pView, nullptr);
        // The smallest record has 3 values and the factory offers 3 boxes, so the limit is 3 in
        // each pass: boxes 0 to 2 are on and 3 to 5 are off.
        for (std::size_t i = 0; i < 6; ++i)
            // Boxes the factory does not offer are forced off whatever was stored.
            EXPECT_EQ(pView->GetCheckValue(i), i < std::min<std::size_t>(c.m_nValues, 3) ? 1 : 0)
                << i;
        // Records before version 4 carry no filter, so the field must come up empty.
        EXPECT_EQ(pView->GetFilterText().Text(), c.m_fFilter ? L"3-7" : L"");
        m_Scene.CloseFrame();
    }
}

TEST_F(InstLogView, AVersion2RecordLoadsWithBoxes4And5OffAndNoFilter)
{
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    std::ostringstream os;
    os.put(2);
    CReportDest().Write(os);
    // Four values and then the end of the record: reading must stop there and not ask for the two
    // boxes that version 2 did not have.
    for (int i = 0; i < 4; ++i)
        NStored::WriteU16(os, 1);
    std::istringstream is(os.str());
    ASSERT_EQ(pView->Read(is), 1);
    // Read by itself keeps the stored value of box 3, although the factory does not offer that
    // box. The forcing off seen when a view is opened is not part of Read.
    EXPECT_EQ(pView->GetCheckValue(3), 1);
    EXPECT_EQ(pView->GetCheckValue(4), 0);
    EXPECT_EQ(pView->GetCheckValue(5), 0);
    EXPECT_TRUE(pView->GetFilterText().IsEmpty());
    // Written back it is version 4 and as long as it says.
    std::ostringstream osOut;
    pView->Write(osOut);
    // The size announced and the bytes written must agree, also when the record came from an older
    // and shorter version.
    EXPECT_EQ(osOut.str().size(), pView->GetSize());
    EXPECT_EQ(osOut.str()[0], 4);
}

TEST_F(InstLogView, TheReportDialogOpensAtTheStoredStartDate)
{
    char const* pszTz = std::getenv("TZ");
    // The old value is copied, because the pointer from getenv may no longer be valid after
    // setenv. Later the pointer is just tested for null.
    std::string const sOldTz = pszTz ? pszTz : "";
    // The expected dates are worked out in UTC, so local time has to be UTC during the test; tzset
    // makes the C library take up the change.
    setenv("TZ", "UTC0", 1);
    tzset();
    struct SCase
    {
        wchar_t const* m_pszStored;
        bool m_fDefault;
    };
    // 86400 is one day after the start of 1970 and shows as 01/02/1970. Zero and negative numbers
    // do not count as stored dates and give the default day.
    for (SCase const& c : {SCase{L"86400", false}, SCase{L"0", true}, SCase{L"-5", true}})
    {
        SCOPED_TRACE(CStr(c.m_pszStored).GetAsciiPtr());
        m_Scene.m_pUnit->m_settings[L"LogStartDate"] = c.m_pszStored;
        std::wstring sShown;
        // Queued before RunModal, because that call does not return until the dialog closes; the
        // step looks at the dialog while it is open.
        m_input.Call(
            [&]
            {
                CWnd* pDialog = Dialog(CReportLogDlg::ePickerId);
                // A failed assertion leaves just this step. The Escape queued after it still
                // closes the dialog, so the test does not hang.
                ASSERT_NE(pDialog, nullptr);
                CWnd* pPicker = pDialog->GetDlgItem(CReportLogDlg::ePickerId);
                ASSERT_EQ(pPicker->GetKind(), EWndKind::eDateTimePick);
                // A fixed format makes the text comparable whatever date format the system uses.
                pPicker->SendMessage(eDtmSetFormat, 0, reinterpret_cast<TLParam>(L"MM/dd/yyyy"));
                sShown = pPicker->GetText();
            });
        m_input.Key(eVkEscape);
        // The day 31 days back, read before and after the run (midnight may pass meanwhile).
        auto const dayBack = []
        {
            std::time_t const t = std::time(nullptr) - CReportLogDlg::eDefaultSpan;
            std::tm tm{};
            gmtime_r(&t, &tm);
            wchar_t sz[16];
            std::swprintf(sz, 16, L"%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
            return std::wstring(sz);
        };
        std::wstring const sBefore = dayBack();
        CReportDest dest;
        CReportLogDlg dlg(m_Scene.m_pMain, CReportLogDlg::eTemplateId, dest, m_Scene.m_pUnit);
        // Escape ends the dialog as not accepted.
        EXPECT_FALSE(dlg.RunModal());
        if (c.m_fDefault)
            EXPECT_TRUE(sShown == sBefore || sShown == dayBack()) << CStr(sShown).GetAsciiPtr();
        else
            EXPECT_EQ(sShown, L"01/02/1970");
    }
    // The environment belongs to the whole process. A variable that was not set is removed again,
    // since an empty TZ is not the same as none.
    if (pszTz)
        setenv("TZ", sOldTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(InstLogView, TheReportDialogKeepsTheDayAndTheDestinationOnlyWhenAccepted)
{
    CReportDest dest;
    dest.m_eDestKind = CReportDest::eDestScreen;
    // A leap day with a time of day: stepping the month gives March 29, and the accepted start is
    // that day's midnight, so the 15:30 is dropped.
    m_Scene.m_pUnit->m_settings[L"LogStartDate"] = std::to_wstring(LocalTime(2024, 2, 29, 15, 30));
    m_input.Key(eVkUp); // the month steps to March; the day stays
    m_input.Key(eVkReturn);
    CReportLogDlg dlg(m_Scene.m_pMain, CReportLogDlg::eTemplateId, dest, m_Scene.m_pUnit, 33170);
    ASSERT_TRUE(dlg.RunModal());
    EXPECT_EQ(dlg.GetStartTime(), LocalTime(2024, 3, 29, 0));
    // The setting receives the same midnight value that the dialog returns, written as decimal
    // seconds.
    EXPECT_EQ(m_Scene.m_pUnit->m_settings[L"LogStartDate"],
              std::to_wstring(LocalTime(2024, 3, 29, 0)));

    // Stepped, then cancelled: nothing is remembered.
    m_input.Key(eVkRight).Key(eVkDown).Key(eVkEscape);
    CReportLogDlg cancelled(m_Scene.m_pMain, CReportLogDlg::eTemplateId, dest, m_Scene.m_pUnit);
    EXPECT_FALSE(cancelled.RunModal());
    EXPECT_EQ(m_Scene.m_pUnit->m_settings[L"LogStartDate"],
              std::to_wstring(LocalTime(2024, 3, 29, 0)));
}

TEST_F(InstLogView, APickedDateOutsideItsRangesIsRefused)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        bool m_fValid;
    };
    // The year range begins with 1900, so the last day of 1899 is refused. Month and day are each
    // tried below and above their limits, followed by a missing separator, letters and an empty
    // text.
    for (SCase const& c :
         {SCase{L"03/05/2024", true}, SCase{L"01/01/1900", true}, SCase{L"12/31/1899", false},
          SCase{L"13/01/2024", false}, SCase{L"00/01/2024", false}, SCase{L"01/32/2024", false},
          SCase{L"01/00/2024", false}, SCase{L"0105/2024", false}, SCase{L"a/b/c", false},
          SCase{L"", false}})
    {
        std::int64_t iTime = -1;
        unsigned int uiText = 0;
        EXPECT_EQ(CReportLogDlg::ParsePickedDate(CStr(c.m_pszText), iTime, uiText), c.m_fValid)
            << CStr(c.m_pszText).GetAsciiPtr();
        if (!c.m_fValid)
        {
            // A refusal also hands back the id of the message to show.
            EXPECT_EQ(uiText, static_cast<unsigned int>(CReportLogDlg::eBadDateText));
        }
    }
    std::int64_t iTime = 0;
    unsigned int uiText = 0;
    ASSERT_TRUE(CReportLogDlg::ParsePickedDate(CStr(L"03/05/2024"), iTime, uiText));
    // The picked day becomes local midnight, the form in which the dialog stores it.
    EXPECT_EQ(iTime, LocalTime(2024, 3, 5, 0));
}

TEST_F(InstLogView, TheLogReportHasARowPerEntryFromTheStartDate)
{
    // The report starts on March 2 at midnight, so this entry of March 1 must be missing and two
    // rows remain.
    Add(eLogAnalysis, LocalTime(2024, 3, 1, 9), L"too early");
    Add(eLogAnalysis, LocalTime(2024, 3, 5, 9), L"Run 1");
    Add(eLogCalibration, LocalTime(2024, 3, 6, 9), L"Cal 1");
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    // The kept deliveries are shared between tests, so they are emptied before the report is made;
    // the count of one below depends on it.
    GetKeptReportDelivery().m_Deliveries.clear();
    MakeInstLogReport(*pView, LocalTime(2024, 3, 2, 0));
    auto const& deliveries = GetKeptReportDelivery().m_Deliveries;
    ASSERT_EQ(deliveries.size(), 1u);
    std::shared_ptr<CReportModel> const pModel = deliveries[0].m_pModel;
    EXPECT_EQ(pModel->GetTitle().Text(), L"Instrument Log");
    ASSERT_EQ(pModel->GetReportTypes().size(), 1u);
    EXPECT_EQ(deliveries[0].m_NameSpec.GetPath(), m_Scene.m_pUnit->GetHardwareDir().GetPath());
    std::vector<std::vector<std::wstring>> aColumns;
    // The model holds its data by column, not by row. Each column is copied to plain strings, and
    // entries with the same index in all four belong to one log entry.
    for (auto const& entry : pModel->GetColumns().Entries())
    {
        std::vector<std::wstring> a;
        for (CStr const& s : entry.m_pColumn->GetStrings())
            a.push_back(s.Text());
        aColumns.push_back(a);
    }
    ASSERT_EQ(aColumns.size(), 4u);
    // Rows run from newest to oldest, as in the view: Calibration of March 6 comes before Analysis
    // of March 5.
    EXPECT_EQ(aColumns[2], (std::vector<std::wstring>{L"Calibration", L"Analysis"}));
    EXPECT_EQ(aColumns[3], (std::vector<std::wstring>{L"Cal 1", L"Run 1"}));
    SDateTime const run(LocalTime(2024, 3, 5, 9));
    // Columns 0 and 1 hold date and time. Row 1 is the older entry, "Run 1".
    EXPECT_EQ(aColumns[0][1], run.GetDateText().Text());
    EXPECT_EQ(aColumns[1][1], run.GetTimeText().Text());
    // Emptied again, so the report model does not live on into other tests.
    GetKeptReportDelivery().m_Deliveries.clear();
}
} // namespace

TEST_F(InstLogView, EachCheckBoxHoldsItsTextAsTheFontMeasuresIt)
{
    // A font of 10 pixels a character, wider than the view's slots were made for.
    SWinDriver driver;
    // A fixed width per character makes the expected sizes simple to work out: a text of 8
    // characters measures 80 pixels.
    driver.m_fnMeasureText = [](SFontDesc const&, std::wstring const& s)
    { return 10 * static_cast<int>(s.size()); };
    // Set before the view is opened, so that its layout is made with these widths.
    m_model.SetDriver(driver);
    CInstLogView* pView = m_Scene.OpenView();
    ASSERT_NE(pView, nullptr);
    CWnd* pWnd = pView->GetWnd();
    for (int i = 0; i < 6; ++i)
    {
        CWnd* pCheck = pWnd->GetDlgItem(100 + i);
        ASSERT_NE(pCheck, nullptr);
        std::wstring sText = pCheck->GetText();
        // The "&" marks the access key and is not drawn as a character, so it must not count in
        // the width.
        std::erase(sText, L'&');
        SRect const rc = pCheck->GetRect();
        // The box, its gap and the text inside the check box, and clear of the next one.
        EXPECT_GE(rc.Width(), 13 + 4 + 10 * static_cast<int>(sText.size())) << i;
        if (CWnd* pNext = pWnd->GetDlgItem(100 + i + 1))
            EXPECT_LE(rc.m_right, pNext->GetRect().m_left) << i;
        // Widening the boxes must not push one past the right edge of the view either.
        EXPECT_LE(rc.m_right, pWnd->GetClientRect().m_right) << i;
    }
}
