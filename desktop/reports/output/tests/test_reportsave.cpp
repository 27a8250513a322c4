/*
 * Saves reports in each file format and checks the result on disk, from single workbook cells to
 * the words on a PDF page. Tests build a CReportModel with small helpers, show it through ViewOf
 * and call SaveToFile on the view, while others go through a file destination or a Save As dialog
 * driven by scripted input. The base fixture points the process-wide logger, settings file,
 * program path and report delivery at a temporary folder and records the messages shown and
 * logged, which are checked beside the files. PDF output depends on a library file lying in that
 * folder, so a test puts a real, fake or useless one there before saving, or leaves it out.
 */
#include "appmainwnd.h"
#include "crashtest.h"
#include "datasetcolumn.h"
#include "defaults.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "logger.h"
#include "loguiinterface.h"
#include "msgbox.h"
#include "pdfcheck.h"
#include "pdfdocument.h"
#include "programpath.h"
#include "reportframe.h"
#include "reportheader.h"
#include "reportwindowtesting.h"
#include "reportxmlfile.h"
#include "runtofile.h"
#include "tempdir.h"
#include "utf8.h"
#include "wininput.h"
#include "winlists.h"
#include "xlscheck.h"
#include "xlssheetwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <deque>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/resource.h>

namespace
{
namespace fs = std::filesystem;

// The messages shown and logged; questions are answered from the list (OK when it is empty).
class CAnsweringLogUI : public CLogUIInterface
{
public:
    // Both lists are held by reference and belong to the fixture, so what is recorded stays
    // readable there; the fixture must outlive this object.
    CAnsweringLogUI(std::vector<std::wstring>& shown, std::vector<std::wstring>& lines,
                    std::function<int(std::wstring const&)> answer, CFileSpec log)
        : m_shown(shown), m_lines(lines), m_answer(std::move(answer)), m_log(std::move(log))
    {
    }
    CFileSpec GetLogFile() override { return m_log; }
    unsigned int GetMaxLogSize() override { return 1u << 20; }
    void AddLine(CStr const& sLine) override { m_lines.push_back(sLine.Text()); }
    int ShowLogWindow(bool) override { return 0; }
    // The text is recorded before the answer is asked for, so a message counts as shown whatever
    // the answer function does.
    int Show(CStr const& sText, int, CWnd*, bool) override
    {
        m_shown.push_back(sText.Text());
        return m_answer ? m_answer(sText.Text()) : eAnswerOkYes;
    }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    std::vector<std::wstring>& m_shown;
    std::vector<std::wstring>& m_lines;
    std::function<int(std::wstring const&)> m_answer;
    CFileSpec m_log;
};

std::string ReadBytes(fs::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
}

// Puts the low byte first. A character beyond U+FFFF is already two units in the input: U+1D70C is
// D835 DF0C and comes out as the bytes 35 D8 0C DF.
std::string Utf16Le(std::u16string const& s)
{
    std::string r;
    for (char16_t c : s)
    {
        r += static_cast<char>(c & 0xFF);
        r += static_cast<char>(c >> 8);
    }
    return r;
}

// The column belongs to the model and the returned pointer is only borrowed, so it is good for
// tables of this same model. An empty list is allowed and gives a column with a heading but no
// rows.
CDataSetColumn* NumberColumn(CReportModel& model, std::vector<double> values)
{
    CDataSetColumnMap::SEntry& e = model.NewDataSetColumn();
    e.m_pColumn->SetNumbers(values.data(), values.size());
    return e.m_pColumn.get();
}

CDataSetColumn* TextColumn(CReportModel& model, std::vector<std::wstring> const& values)
{
    CDataSetColumnMap::SEntry& e = model.NewDataSetColumn();
    for (std::wstring const& s : values)
        e.m_pColumn->AddString(CStr(s));
    return e.m_pColumn.get();
}

// A table without title or headings of the columns, placed below the items before it.
CReportTableData* AddTable(CReportTypeData& type, std::vector<CDataSetColumn*> const& columns,
                           int iTop)
{
    CReportTableData* pTable = type.AddTableItem();
    pTable->ShowTitle(false);
    pTable->ShowColumnHeadings(false);
    // Headings count from 1 while positions count from 0, so the second column is called c2. They
    // stay hidden until a test turns the headings on.
    for (std::size_t i = 0; i < columns.size(); ++i)
        pTable->AddColumn(static_cast<int>(i), CStr(L"c" + std::to_wstring(i + 1)), columns[i]);
    // An item spans iTop to iTop + 19. Callers that step by 30 get 0 to 19, then 30 to 49, so the
    // items don't overlap and their order down the page is plain.
    pTable->SetRect({100, iTop, 799, iTop + 19}, false);
    return pTable;
}

CReportTextData* AddText(CReportTypeData& type, std::wstring const& s, int iTop)
{
    auto* pText = static_cast<CReportTextData*>(type.AddTextItem());
    pText->SetText(CStr(s));
    pText->SetRect({100, iTop, 799, iTop + 19}, false);
    return pText;
}

class CReportSaveTest : public testing::Test
{
protected:
    // The process-wide objects are swapped for ones inside the temporary folder, and the old ones
    // are kept for the destructor. Anything added here that outlives a test needs its counterpart
    // there.
    CReportSaveTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        UseProgramResources(m_model);
        m_savedSettings = CDefaults::Instance().m_SettingsFile;
        CDefaults::Instance().m_SettingsFile =
            CFileSpec(CStr((m_dir.Path() / "4175.INI").wstring()));
        m_savedProgram = GetProgramFileSpec();
        SetProgramFileSpec(CFileSpec(CStr((m_dir.Path() / "4175").wstring())));
        SetReportDelivery(&m_delivery);
        // The UI gets a lambda that calls Answer and not m_onQuestion itself, so a test can change
        // its answers at any time after the logger has been opened.
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const&, CFileSpec const&) -> std::unique_ptr<CLogUIInterface>
            {
                return std::make_unique<CAnsweringLogUI>(
                    m_shown, m_lines, [this](std::wstring const& s) { return Answer(s); },
                    CFileSpec(CStr((m_dir.Path() / "app.log").wstring())));
            });
        CLogger::Instance().Open();
    }
    ~CReportSaveTest() override
    {
        SetReportDelivery(nullptr);
        // The list is copied first, since each DestroyWindow alters the original. This happens
        // while the temporary logger and settings are still in place, so closing windows doesn't
        // touch the restored ones.
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            m_model.DestroyWindow(h);
        SetProgramFileSpec(m_savedProgram);
        CDefaults::Instance().m_SettingsFile = m_savedSettings;
        CLogger::SetInstance(m_pPreviousLogger);
    }

    // Looks at m_onQuestion anew for each message; without one, each message is answered with OK.
    int Answer(std::wstring const& s)
    {
        if (m_onQuestion)
            return m_onQuestion(s);
        return eAnswerOkYes;
    }
    // Shows the model in a new report window and returns that window's view. The view lives as
    // long as the window, which the destructor closes, and the window keeps the model, so a caller
    // may pass a temporary. Messages are pumped first so that the window is finished before it is
    // looked up as the newest.
    CRSysView& ViewOf(std::shared_ptr<CReportModel> pModel)
    {
        CReportDest const dest(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls,
                               1);
        ShowReportAtDestination(0, std::move(pModel), dest, CFileSpec(L"/data/S1.SMP"));
        m_model.PumpMessages();
        CReportFrame* pFrame = NewestReportFrame(m_model);
        EXPECT_NE(pFrame, nullptr);
        return *pFrame->GetView();
    }
    fs::path Path(char const* psz) const { return m_dir.Path() / psz; }
    CFileSpec Spec(char const* psz) const { return CFileSpec(CStr(Path(psz).wstring())); }
    // Searches for a part of the text among all messages, for tests where other messages may be
    // shown as well.
    bool AnyShown(std::wstring const& sPart) const
    {
        for (std::wstring const& s : m_shown)
            if (s.find(sPart) != std::wstring::npos)
                return true;
        return false;
    }

    CTempDir m_dir;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CFileSpec m_savedSettings;
    CFileSpec m_savedProgram;
    CReportWindowDelivery m_delivery;
    std::vector<std::wstring> m_shown;
    std::vector<std::wstring> m_lines;
    std::function<int(std::wstring const&)> m_onQuestion;
};

// One workbook to write and what must be read back from it. The message also fixes the count: with
// null no message may appear, otherwise exactly one.
struct SXlsCase
{
    char const* m_pszName;
    // Fills the model and the cells the workbook must hold.
    std::function<void(CReportModel&, TXlsCells&)> m_build;
    // A part of the message expected, or null for none.
    wchar_t const* m_pszMessage;
};

// The cases hold functions rather than models, so the large tables are built only when their turn
// comes.
std::vector<SXlsCase> XlsCases()
{
    return {
        {"text and table",
         [](CReportModel& m, TXlsCells& c)
         {
             CReportTypeData* t = m.AddReportType(CStr(L"A"));
             AddText(*t, L"Volume \U0001D449 in cm\u00b3", 0);
             AddTable(*t, {NumberColumn(m, {1.5, 2.5}), TextColumn(m, {L"x", L"\u5bc6\u5ea6"})},
                      30);
             AddText(*t, L"after", 60);
             // The text takes row 0 and the table follows directly in rows 1 and 2, as its title
             // and headings are off. Two empty rows close the table, which puts the next text in
             // row 5.
             c[{0, 0}] = u"Volume \U0001D449 in cm\u00b3";
             c[{1, 0}] = 1.5;
             c[{2, 0}] = 2.5;
             c[{1, 1}] = u"x";
             c[{2, 1}] = u"\u5bc6\u5ea6";
             c[{5, 0}] = u"after"; // rows 3 and 4 stay empty
         },
         nullptr},
        {"not a number",
         [](CReportModel& m, TXlsCells& c)
         {
             CReportTypeData* t = m.AddReportType(CStr(L"A"));
             AddTable(*t, {NumberColumn(m, {1, std::nan(""), 3})}, 0);
             // The value that is not a number gets no cell but still takes its row, so 3 stays in
             // row 2 and doesn't move up.
             c[{0, 0}] = 1.0;
             c[{2, 0}] = 3.0;
         },
         nullptr},
        {"title and headings",
         [](CReportModel& m, TXlsCells& c)
         {
             CReportTypeData* t = m.AddReportType(CStr(L"A"));
             // The second column has no values, yet its heading must still be written.
             CReportTableData* p = AddTable(*t, {NumberColumn(m, {4}), NumberColumn(m, {})}, 0);
             p->SetTitle(CStr(L"Runs"));
             p->ShowTitle(true);
             p->ShowColumnHeadings(true);
             // The backspace in the heading is expected as a space in the cell, since a control
             // character has no place there.
             p->GetColumn(0)->m_sHeading = CStr(L"Mass\bg");
             AddText(*t, L"next", 30);
             // The title is in row 0 with an empty row below it, the headings in row 2 and the
             // single value in row 3. After the two empty rows 4 and 5 the next text comes in row
             // 6.
             c[{0, 0}] = u"Runs";
             c[{2, 0}] = u"Mass g";
             c[{2, 1}] = u"c2";
             c[{3, 0}] = 4.0;
             c[{6, 0}] = u"next";
         },
         nullptr},
        {"two types",
         [](CReportModel& m, TXlsCells& c)
         {
             // 10 rows (8 data rows and 2 empty) by 4 columns, then 6 rows.
             CReportTypeData* a = m.AddReportType(CStr(L"A"));
             std::vector<CDataSetColumn*> cols;
             for (int k = 0; k < 4; ++k)
                 cols.push_back(NumberColumn(m, {0, 1, 2, 3, 4, 5, 6, 7}));
             AddTable(*a, cols, 0);
             CReportTypeData* b = m.AddReportType(CStr(L"B"));
             AddTable(*b, {NumberColumn(m, {10, 11, 12, 13})}, 0);
             for (long r = 0; r < 8; ++r)
                 for (long k = 0; k < 4; ++k)
                     c[{r, k}] = static_cast<double>(r);
             // Types stand side by side with a column of bars between them. The bars run as far
             // down as the taller type, here 10 rows against 6, and push the second type to column
             // 5.
             for (long r = 0; r < 10; ++r)
                 c[{r, 4}] = u"|";
             for (long r = 0; r < 4; ++r)
                 c[{r, 5}] = 10.0 + static_cast<double>(r);
         },
         nullptr},
        {"300 columns",
         [](CReportModel& m, TXlsCells& c)
         {
             CReportTypeData* t = m.AddReportType(CStr(L"A"));
             std::vector<CDataSetColumn*> cols;
             for (int k = 0; k < 300; ++k)
                 cols.push_back(NumberColumn(m, {static_cast<double>(k)}));
             AddTable(*t, cols, 0);
             // A sheet holds 256 columns, so columns 256 to 299 are dropped. The note about it
             // gives positions counted from 0: the table reaches row 0 and column 299, while the
             // last ones possible are 65535 and 255.
             for (long k = 0; k < 256; ++k)
                 c[{0, k}] = static_cast<double>(k);
             // Two rows below the last row written.
             c[{2, 0}] = ToUtf16(
                 CStr(FormatFromStringId(CXlsSheetWriter::eTooLargeText) % 0 % 299 % 65535 % 255)
                     .Text());
         },
         L"255"},
        {"65536 rows",
         [](CReportModel& m, TXlsCells& c)
         {
             CReportTypeData* t = m.AddReportType(CStr(L"A"));
             std::vector<CDataSetColumn*> cols;
             for (int k = 0; k < 8; ++k)
             {
                 // Exactly as many rows as a sheet holds, so nothing is lost and no message is
                 // due, even though the two empty rows after the table no longer fit. Each cell
                 // has its own value, up to 65535 * 8 + 7 = 524287, so a cell in the wrong place
                 // is noticed.
                 std::vector<double> v(65536);
                 for (std::size_t r = 0; r < v.size(); ++r)
                     v[r] = static_cast<double>(r * 8 + static_cast<std::size_t>(k));
                 cols.push_back(NumberColumn(m, std::move(v)));
             }
             AddTable(*t, cols, 0);
             for (long r = 0; r < 65536; ++r)
                 for (long k = 0; k < 8; ++k)
                     c[{r, k}] = static_cast<double>(r * 8 + k);
         },
         nullptr},
        {"one row too many",
         [](CReportModel& m, TXlsCells& c)
         {
             // Row 65536 is dropped and does not wrap onto row 0.
             CReportTypeData* t = m.AddReportType(CStr(L"A"));
             std::vector<double> v(65537);
             // Values start at 1, so the dropped row holds 65537. Had it wrapped, row 0 would read
             // 65537 and not 1.
             for (std::size_t r = 0; r < v.size(); ++r)
                 v[r] = static_cast<double>(r) + 1;
             AddTable(*t, {NumberColumn(m, v)}, 0);
             for (long r = 0; r < 65536; ++r)
                 c[{r, 0}] = static_cast<double>(r) + 1;
         },
         L"row 65536,"},
    };
}

TEST_F(CReportSaveTest, WorkbooksReadBackCellByCell)
{
    TXlsBooks books;
    for (SXlsCase const& t : XlsCases())
    {
        auto pModel = std::make_shared<CReportModel>();
        TXlsCells cells;
        t.m_build(*pModel, cells);
        fs::path const file = m_dir.Path() / (std::string(t.m_pszName) + ".xls");
        // The fixture and its list last for all cases, so messages of the case before must go
        // first.
        m_shown.clear();
        ASSERT_TRUE(ViewOf(pModel).SaveToFile(CFileSpec(CStr(file.wstring())))) << t.m_pszName;
        // The files are only collected here and checked together after the loop, so each reader
        // gets the whole set in a single call.
        books.emplace_back(file, std::move(cells));
        if (t.m_pszMessage)
        {
            ASSERT_EQ(m_shown.size(), 1u) << t.m_pszName;
            EXPECT_NE(m_shown[0].find(t.m_pszMessage), std::wstring::npos) << t.m_pszName;
        }
        else
            EXPECT_TRUE(m_shown.empty()) << t.m_pszName;
    }
    // The checker names the workbook of each difference on standard error.
    EXPECT_EQ(CheckWorkbooks("xlrd", books), 0);
    // A second, independent reader goes over the same files, so a workbook that only one program
    // understands doesn't pass.
    EXPECT_EQ(CheckWorkbooks("soffice", books), 0);
}

TEST_F(CReportSaveTest, TextIsUtf16WithAByteOrderMarkAndCrLf)
{
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* a = pModel->AddReportType(CStr(L"A"));
    static_cast<CReportHeaderData*>(a->AddHeaderItem())->SetHeaderText(CStr(L"Alpha head"));
    AddText(*a, L"one \U0001D70C", 300);
    AddText(*a, L"two", 330);
    CReportTypeData* b = pModel->AddReportType(CStr(L"B"));
    AddText(*b, L"three", 0);
    ASSERT_TRUE(ViewOf(pModel).SaveToFile(Spec("r.txt")));
    std::string const s = ReadBytes(Path("r.txt"));
    // Must hold before the mark is cut off: substr(2) throws on a shorter string.
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.substr(0, 2), "\xFF\xFE");
    std::string const sBody = s.substr(2);
    std::string const sHead = Utf16Le(u"Alpha head");
    EXPECT_EQ(sBody.substr(0, sHead.size()), sHead);
    // Each text item writes its lines between two line ends, and the report one after it.
    std::string const sItems =
        Utf16Le(u"\r\none \U0001D70C\r\n\r\n\r\ntwo\r\n\r\n\r\nthree\r\n\r\n");
    // The items are compared from the end of the file, because the lines the header writes after
    // its text are not fixed here. The size is checked first, since the subtraction below would
    // wrap around on a shorter text.
    ASSERT_GE(sBody.size(), sItems.size());
    EXPECT_EQ(sBody.substr(sBody.size() - sItems.size()), sItems);
    // The header's own text ends with its line end before the items.
    EXPECT_NE(sBody.find(Utf16Le(u"\r\n") + Utf16Le(u"one")), std::string::npos);
}

TEST_F(CReportSaveTest, CellDataIsOneLineARowTabSeparated)
{
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* a = pModel->AddReportType(CStr(L"A"));
    AddText(*a, L"not a table", 0);
    AddTable(*a,
             {TextColumn(*pModel, {L"a", L"caf\u00e9", L"\u5bc6", L"d"}),
              TextColumn(*pModel, {L"1", L"2", L"3", L"4"}),
              TextColumn(*pModel, {L"x", L"y", L"z", L"w"})},
             30);
    ASSERT_TRUE(ViewOf(pModel).SaveToFile(Spec("c.ECD")));
    // The text item leaves no line, only the table does. Characters are written as single bytes:
    // the accented e becomes E9, and the Chinese character, which has no such byte, becomes a
    // question mark.
    EXPECT_EQ(ReadBytes(Path("c.ECD")), "a\t1\tx\r\ncaf\xE9\t2\ty\r\n?\t3\tz\r\nd\t4\tw\r\n");

    // A report without a table is no error: the save succeeds and leaves an empty file. The
    // lower-case extension also shows that case doesn't matter when the format is chosen.
    auto pEmpty = std::make_shared<CReportModel>();
    AddText(*pEmpty->AddReportType(CStr(L"A")), L"only text", 0);
    ASSERT_TRUE(ViewOf(pEmpty).SaveToFile(Spec("e.ecd")));
    EXPECT_TRUE(fs::exists(Path("e.ecd")));
    EXPECT_EQ(fs::file_size(Path("e.ecd")), 0u);
}

TEST_F(CReportSaveTest, ReportFileAndXmlAreTheModelsOwnForms)
{
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* a = pModel->AddReportType(CStr(L"A"));
    AddText(*a, L"Dichte", 0);
    AddTable(*a, {NumberColumn(*pModel, {1.25, 2})}, 30);
    CRSysView& view = ViewOf(pModel);
    ASSERT_TRUE(view.SaveToFile(Spec("r.REP")));
    // The expected bytes come from the model's own writer, run after the save on the same model,
    // so the view may add nothing to them or change the model in between.
    std::ostringstream rep;
    ASSERT_TRUE(pModel->WriteReportFile(rep));
    EXPECT_EQ(ReadBytes(Path("r.REP")), rep.str());

    ASSERT_TRUE(view.SaveToFile(Spec("r.Xml")));
    std::ostringstream xml;
    ASSERT_TRUE(SaveReportXml(*pModel, xml));
    EXPECT_EQ(ReadBytes(Path("r.Xml")), xml.str());
    // Equal bytes only prove that both ways agree; xmllint also proves that the result is
    // well-formed XML.
    EXPECT_EQ(RunToFile({VTR_XMLLINT_EXE, "--noout", Path("r.Xml").string()},
                        Path("xmllint.out").string()),
              0);

    // An extension with no format behind it is refused before any file is created.
    EXPECT_FALSE(view.SaveToFile(Spec("r.DOC")));
    EXPECT_FALSE(fs::exists(Path("r.DOC")));
}

TEST_F(CReportSaveTest, AnUnwritableFileIsAskedForUntilOkFindsItWritable)
{
    auto pModel = std::make_shared<CReportModel>();
    AddText(*pModel->AddReportType(CStr(L"A")), L"text", 0);
    CRSysView& view = ViewOf(pModel);
    fs::path const file = Path("ro.REP");
    std::ofstream(file) << "old";
    fs::permissions(file, fs::perms::owner_read);

    // Cancel: nothing written.
    m_onQuestion = [](std::wstring const&) { return eAnswerCancel; };
    EXPECT_FALSE(view.SaveToFile(Spec("ro.REP")));
    EXPECT_EQ(ReadBytes(file), "old");
    ASSERT_EQ(m_shown.size(), 1u);
    // The message shows the path shortened by GetCompactText, so the expected text is built the
    // same way and holds for a temporary folder of any length.
    EXPECT_EQ(m_shown[0],
              CStr(FormatFromStringId(1405) % Spec("ro.REP").GetCompactText(54).Text()).Text());

    // OK twice: the second time the file has become writable.
    m_shown.clear();
    int iAsked = 0;
    // The first OK finds the file still read-only, so the question comes again. The second time
    // the file is made writable before OK is returned, and the save goes through, which gives two
    // questions in all.
    m_onQuestion = [&](std::wstring const&)
    {
        if (++iAsked == 2)
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        return eAnswerOkYes;
    };
    EXPECT_TRUE(view.SaveToFile(Spec("ro.REP")));
    EXPECT_EQ(iAsked, 2);
    EXPECT_NE(ReadBytes(file), "old");
}

TEST_F(CReportSaveTest, AFailedWriteLeavesTheOldFileAndShowsTheFileError)
{
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* a = pModel->AddReportType(CStr(L"A"));
    // 20000 rows make the output of each format tried below larger than the 4096 bytes allowed, so
    // the write fails partway and not at opening.
    std::vector<double> v(20000, 1.0);
    AddTable(*a, {NumberColumn(*pModel, v)}, 0);
    CRSysView& view = ViewOf(pModel);
    for (char const* pszName : {"big.REP", "big.XLS", "big.TXT", "big.XML"})
    {
        std::ofstream(Path(pszName)) << "old";
        m_shown.clear();
        // A disk that takes no more than 4 KB a file.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored the write returns an error instead, and that is the path under test.
        auto* const pfnSaved = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered. A process without privileges can't raise its hard limit
        // again, so changing that one would stay in force for the tests that follow.
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        bool const fSaved = view.SaveToFile(Spec(pszName));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // Limit and signal are put back before the checks, so that nothing the checks or later
        // tests write is held to 4 KB.
        std::signal(SIGXFSZ, pfnSaved);
        EXPECT_FALSE(fSaved) << pszName;
        EXPECT_EQ(ReadBytes(Path(pszName)), "old") << pszName;
        EXPECT_TRUE(AnyShown(Spec(pszName).GetPath().Text())) << pszName;
        // The failed save must also clear away its temporary file, not only keep the old one.
        for (auto const& e : fs::directory_iterator(m_dir.Path()))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(CReportSaveTest, FileDestinationsWriteUnderTheTemplatesName)
{
    struct
    {
        CReportDest::EReportFileType m_eType;
        // In the template R*.XLS the star takes the sample's name, so S9.SMP gives RS9. The
        // extension comes from the file type and replaces the template's own.
        char const* m_pszFile;
    } const cases[] = {{CReportDest::eFileRep, "RS9.REP"},
                       {CReportDest::eFileXls, "RS9.XLS"},
                       {CReportDest::eFileXml, "RS9.XML"},
                       {CReportDest::eFileTxt, "RS9.TXT"},
                       {CReportDest::eFileEcd, "RS9.ECD"}};
    for (auto const& c : cases)
    {
        auto pModel = std::make_shared<CReportModel>();
        AddText(*pModel->AddReportType(CStr(L"A")), L"text", 0);
        CReportDest dest(CReportDest::eDestFile,
                         CFileSpec(CStr((m_dir.Path() / "R*.XLS").wstring())), 1, 1, c.m_eType, 1);
        ShowReportAtDestination(0, pModel, dest, CFileSpec(L"/d/S9.SMP"));
        m_model.PumpMessages();
        EXPECT_TRUE(fs::exists(Path(c.m_pszFile))) << c.m_pszFile;
        // A file destination writes without opening a report window.
        EXPECT_EQ(NewestReportFrame(m_model), nullptr) << c.m_pszFile;
    }
}

TEST(PdfPage, A4AtTheScreensResolution)
{
    struct
    {
        int m_iDpi, m_iWidth, m_iHeight;
    } const cases[] = {{96, 793, 1123}, {170, 1405, 1989}, {120, 992, 1404}, {0, 0, 0}};
    // The expected sizes agree with a page of 8.27 by 11.7 inches, fractions dropped: at 96 dpi
    // 793.92 becomes 793 and 1123.2 becomes 1123. A resolution of 0 gives an empty page.
    for (auto const& c : cases)
    {
        EXPECT_EQ(CPdfDocument::PageWidth(c.m_iDpi), c.m_iWidth) << c.m_iDpi;
        EXPECT_EQ(CPdfDocument::PageHeight(c.m_iDpi), c.m_iHeight) << c.m_iDpi;
    }
}

TEST(PdfErrors, CodesMapToTheirTexts)
{
    struct
    {
        int m_iCode;
        unsigned int m_uId;
    } const cases[] = {{0, 2980},   {101, 2981}, {104, 2984}, {201, 2985}, {303, 2989}, {401, 2990},
                       {412, 3001}, {501, 3002}, {999, 3003}, {105, 0},    {-1, 0},     {413, 0}};
    // Codes 105, -1 and 413 lie next to known ones but have no text, and give 0. The lookup must
    // therefore match codes exactly and not by range.
    for (auto const& c : cases)
        EXPECT_EQ(PdfErrorTextId(c.m_iCode), c.m_uId) << c.m_iCode;
}

TEST_F(CReportSaveTest, WithoutTheLibraryPdfIsRefused)
{
    auto pModel = std::make_shared<CReportModel>();
    AddText(*pModel->AddReportType(CStr(L"A")), L"text", 0);
    CRSysView& view = ViewOf(pModel);
    std::wstring const sWarning =
        CStr(FormatFromStringId(3005) % GetPdfLibraryFileName().Text()).Text();

    // With no library file the warning names the file that is expected, and the save ends there.
    EXPECT_FALSE(IsPdfLibraryPresent());
    EXPECT_FALSE(view.SaveToFile(Spec("a.PDF")));
    EXPECT_TRUE(AnyShown(sWarning));

    // A file of that name that is no library: present, but not loaded.
    std::ofstream(m_dir.Path() / ToUtf8(GetPdfLibraryFileName().Text())) << "not a library";
    // Presence only means that the file exists. That it can't be loaded comes out at the save,
    // which then gives the same warning as for no file at all.
    EXPECT_TRUE(IsPdfLibraryPresent());
    m_shown.clear();
    EXPECT_FALSE(view.SaveToFile(Spec("b.PDF")));
    EXPECT_TRUE(AnyShown(sWarning));
    EXPECT_FALSE(fs::exists(Path("b.PDF")));
}

// A report of three types of one page each, with a header and a small table.
std::shared_ptr<CReportModel> ThreePageReport()
{
    // Each type becomes a page of its own with texts found nowhere else, so a test can tell from
    // the words which page it is looking at.
    auto pModel = std::make_shared<CReportModel>();
    for (wchar_t const* psz : {L"Alpha", L"Beta", L"Gamma"})
    {
        CReportTypeData* t = pModel->AddReportType(CStr(psz));
        static_cast<CReportHeaderData*>(t->AddHeaderItem())
            ->SetHeaderText(CStr(std::wstring(psz) + L" header"));
        // The table starts at 300, well below the header, so the two don't compete for room.
        AddTable(*t, {TextColumn(*pModel, {std::wstring(psz) + L"Cell"})}, 300);
    }
    return pModel;
}

class CReportPdfTest : public CReportSaveTest
{
protected:
    // Has to run before the save that needs the library. An existing file is overwritten, so a
    // test can exchange one library for another.
    void InstallLibrary(char const* pszFile)
    {
        fs::copy_file(pszFile, m_dir.Path() / ToUtf8(GetPdfLibraryFileName().Text()),
                      fs::copy_options::overwrite_existing);
    }
    // Searches the logged lines, which are kept apart from the messages shown in a window.
    bool AnyLine(std::wstring const& s) const
    {
        for (std::wstring const& t : m_lines)
            if (t.find(s) != std::wstring::npos)
                return true;
        return false;
    }
};

TEST_F(CReportPdfTest, PagesGoToTheLibraryInOrder)
{
    InstallLibrary(VTR_FAKE_PDF_FULL);
    ::setenv("FAKE_PDF_CALLS", Path("calls.txt").c_str(), 1);
    CRSysView& view = ViewOf(ThreePageReport());
    bool const fSaved = view.SaveToFile(Spec("r.PDF"));
    ::unsetenv("FAKE_PDF_CALLS");
    ASSERT_TRUE(fSaved);
    EXPECT_TRUE(fs::exists(Path("r.PDF")));
    // Each page first gets a canvas of A4 size at 96 dpi, 793 by 1123. The first page is handed
    // over with load and the second with page; the third fails and only its error is fetched. Save
    // and release still follow, so two good pages are kept and the library is let go.
    EXPECT_EQ(ReadBytes(Path("calls.txt")),
              "create canvas(793x1123) load(96,3) canvas(793x1123) page(96,3) "
              "canvas(793x1123) page(96,3) error save release");
    // The save is logged as done even though one page failed, and the failure has a line of its
    // own.
    EXPECT_TRUE(AnyLine(CStr(FormatFromStringId(3004) % Spec("r.PDF").GetPath().Text()).Text()));
    EXPECT_TRUE(AnyLine(CStr(2988).Text())); // the failed third page
    // The view must have left its printing state, although a page failed on the way.
    EXPECT_FALSE(view.IsPrinting());
}

TEST_F(CReportPdfTest, ALibraryWithoutOneFunctionIsNotLoaded)
{
    InstallLibrary(VTR_FAKE_PDF_PARTIAL);
    // The file counts as present, yet loading is all or nothing: a library that lacks a function
    // is refused with the same warning as a missing one, and no file is written.
    EXPECT_TRUE(IsPdfLibraryPresent());
    EXPECT_FALSE(ViewOf(ThreePageReport()).SaveToFile(Spec("r.PDF")));
    EXPECT_TRUE(AnyShown(CStr(FormatFromStringId(3005) % GetPdfLibraryFileName().Text()).Text()));
    EXPECT_FALSE(fs::exists(Path("r.PDF")));
}

TEST_F(CReportPdfTest, TheLibraryWritesA4PagesWithTheReportsTexts)
{
    InstallLibrary(VTR_PDF_LIBRARY);
    ASSERT_TRUE(ViewOf(ThreePageReport()).SaveToFile(Spec("r.PDF")));
    SPdfReading const pdf = ReadPdf(Path("r.PDF"));
    EXPECT_EQ(pdf.m_iPages, 3) << pdf.m_sInfo;
    EXPECT_TRUE(pdf.m_fA4) << pdf.m_sInfo;
    EXPECT_TRUE(pdf.m_fChecked);
    char const* const apszNames[] = {"Alpha", "Beta", "Gamma"};
    for (std::size_t p = 0; p < pdf.m_pages.size(); ++p)
    {
        std::string const& sText = pdf.m_pages[p];
        EXPECT_NE(sText.find(std::string(apszNames[p]) + " header"), std::string::npos) << sText;
        EXPECT_NE(sText.find(std::string(apszNames[p]) + "Cell"), std::string::npos) << sText;
        // Looks for the next page's cell, with the last page looking for the first one's, to show
        // that no page carries over another's content.
        EXPECT_EQ(sText.find(std::string(apszNames[(p + 1) % 3]) + "Cell"), std::string::npos);
    } // Every word lies inside the page's margins (10 mm, less what rounding to pixels takes).
    // 10 mm are 10 / 25.4 * 72 = 28.35 points, and half a point less allows words from 27.85 on.
    SPdfWordBoxes const words = PdfWordsOutsideMargins(Path("r.PDF"), 10 / 25.4 * 72 - 0.5);
    // The report has nine words, three on each page. Without a lower bound a PDF that yields no
    // words would pass the margin check.
    EXPECT_GE(words.m_nWords, 6);
    EXPECT_EQ(words.m_outside, std::vector<std::string>());
}

// The header is as high on paper as its rows need there, whatever the screen measured: a
// header with its full grid of pairs keeps every row, and the table below starts under it.
TEST_F(CReportPdfTest, TheHeadersRowsAllPrintAboveTheNextItem)
{
    InstallLibrary(VTR_PDF_LIBRARY);
    auto pModel = std::make_shared<CReportModel>();
    CReportTypeData* t = pModel->AddReportType(CStr(L"Alpha"));
    auto* pHeader = static_cast<CReportHeaderData*>(t->AddHeaderItem());
    pHeader->SetHeaderText(CStr(L"Lab head"));
    // Two pairs to a row, so this fills each row the header has.
    int const nPairs = 2 * CReportHeaderData::eParamRows;
    for (int i = 0; i < nPairs; ++i)
        pHeader->AddParameter(CStr(L"Label" + std::to_wstring(i)),
                              CStr(L"Value" + std::to_wstring(i)));
    pHeader->SetNoteText(CStr(L"Finalnote"));
    // The table's top is 0, the same as the header's, so only the layout on paper can bring it
    // below the header.
    AddTable(*t, {TextColumn(*pModel, {L"BodyCell"})}, 0);
    ASSERT_TRUE(ViewOf(pModel).SaveToFile(Spec("h.PDF")));
    std::vector<SPdfWord> words;
    ASSERT_TRUE(ReadPdfWords(Path("h.PDF"), words));
    double dHeaderBottom = 0;
    // Stays at -1 if the cell is never found, and the last comparison then fails as it should.
    double dBodyTop = -1;
    std::set<std::string> seen;
    for (SPdfWord const& w : words)
        if (w.m_sText == "BodyCell")
            dBodyTop = w.m_dYMin;
        else
        {
            seen.insert(w.m_sText);
            // Distances count downwards from the top of the page, so the largest one is the lower
            // edge of the last header word.
            dHeaderBottom = std::max(dHeaderBottom, w.m_dYMax);
        }
    // Labels and values contain no blank, so each comes back as a single word and can be looked up
    // whole. Exactly these would be missing if the header were cut off at its screen height.
    for (int i = 0; i < nPairs; ++i)
        EXPECT_EQ(seen.count("Value" + std::to_string(i)), 1U) << i;
    EXPECT_EQ(seen.count("Finalnote"), 1U);
    EXPECT_GE(dBodyTop, dHeaderBottom);
}

// A save killed as it enters its Nth write or rename (crashtest.h) leaves under the final
// name the last PDF reported saved or the next one, whole, never a cut one; and none when
// there was none before.
TEST_F(CReportPdfTest, AKilledSaveLeavesTheLastSavedPdfOrTheNextWhole)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    InstallLibrary(VTR_PDF_LIBRARY);
    // The folder is resolved to its real path, because the crash runner is given it as the prefix
    // of the files to watch.
    fs::path const folder = fs::canonical(m_dir.Path());
    fs::path const path = folder / "r.PDF";
    // The generation number is the only text in the report, so the file's content tells which save
    // wrote it.
    auto save = [&](int iGeneration)
    {
        auto pModel = std::make_shared<CReportModel>();
        CReportTypeData* t = pModel->AddReportType(CStr(L"Run"));
        AddText(*t, L"Generation " + std::to_wstring(iGeneration), 0);
        return ViewOf(pModel).SaveToFile(Spec("r.PDF"));
    };
    // The generation the file holds; -1 for none, -2 for a file that does not read whole.
    auto generation = [&]
    {
        if (!fs::exists(path))
            return -1;
        // Checked before the text is read, since pdftotext may still draw text from a damaged
        // file.
        if (RunToFile({"/usr/bin/qpdf", "--check", path.string()}, Path("qpdf.txt").string()) != 0)
            return -2;
        RunToFile({"/usr/bin/pdftotext", path.string(), Path("text.txt").string()},
                  Path("out.txt").string());
        std::string const sText = ReadBytes(Path("text.txt"));
        std::size_t const uAt = sText.find("Generation ");
        // The word and its blank are 11 characters, so the number starts at uAt + 11. A whole PDF
        // without the word counts as damaged too.
        return uAt == std::string::npos ? -2 : std::stoi(sText.substr(uAt + 11));
    };
    for (bool const fBefore : {false, true})
    {
        SCOPED_TRACE(fBefore ? "over a saved PDF" : "no PDF before");
        long const lSteps = NCrashTest::RunEveryStep(
            folder.string() + "/",
            [&]
            {
                // Each run starts from the same state, so whatever an earlier killed run left is
                // removed first.
                fs::remove(path);
                // In a child too: the library's toolkit is then never started in this
                // process, which forks the writers.
                if (fBefore)
                    NCrashTest::RunKilledAt(folder.string() + "/", 0,
                                            [&](NCrashTest::CReporter const&) { save(0); });
                ASSERT_EQ(generation(), fBefore ? 0 : -1);
            },
            [&](NCrashTest::CReporter const& r)
            {
                // A number is reported only after its save has returned success, so the last
                // report is a save the user was told about.
                for (int i = 1; i <= 2; ++i)
                    if (save(i))
                        r.Report(std::to_string(i));
            },
            [&](NCrashTest::SRun const& run, long lRun)
            {
                SCOPED_TRACE("killed at step " + std::to_string(lRun));
                // With no report the file must still hold what was there before: generation 0, or
                // nothing, which is -1.
                int const iSaved =
                    run.m_Reports.empty() ? (fBefore ? 0 : -1) : std::stoi(run.m_Reports.back());
                int const iFile = generation();
                // A kill between the rename and the report leaves one generation more than was
                // reported, so with 1 reported the file may hold 1 or 2. From no file at all the
                // next one is 1, as generation 0 is written only during preparation.
                EXPECT_TRUE(iFile == iSaved || iFile == (iSaved < 0 ? 1 : iSaved + 1))
                    << "the file holds " << iFile << " after " << iSaved;
                // A run that wasn't killed must have reported both saves; otherwise the steps
                // would be counted over saves that failed.
                EXPECT_TRUE(!run.m_fCompleted || iSaved == 2);
            },
            24);
        // Shows that the runs did hit writes and renames; with no steps the checks above would
        // prove nothing.
        EXPECT_GT(lSteps, 2);
    }
}

// Adds a main window and scripted input, so that Save As can run its dialog with nobody at the
// keyboard.
class CReportSaveAsTest : public CReportSaveTest
{
protected:
    CReportSaveAsTest()
    {
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 1000, 700};
        m_pMain = m_model.CreateWindow(main);
    }
    // Runs before the base destructor destroys the windows, so the application is never left
    // pointing at a main window that is gone.
    ~CReportSaveAsTest() override { SetAppMainWnd(nullptr); }

    // Runs Save As with the name typed into the dialog: the dialog's file types.
    std::vector<std::wstring> SaveAs(CRSysView& view, std::wstring const& sName, bool& fSaved)
    {
        // The main window owns the dialog (the report window is made before it).
        SetAppMainWnd(m_pMain);
        std::vector<std::wstring> types;
        // The steps are queued before OnSaveAs is called, because that call doesn't return until
        // the dialog has closed. They run while the dialog waits for input, when it is the active
        // window.
        m_input.Call(
            [&]
            {
                CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
                ASSERT_NE(pDialog, nullptr);
                if (CListBoxState const* pState =
                        ListBoxStateOf(*pDialog->GetDlgItem(CFileSelector::eTypeId)))
                    for (auto const& item : pState->m_items)
                        types.push_back(item.m_sText);
                CWnd* pEdit = pDialog->GetDlgItem(CFileSelector::eNameId);
                ASSERT_NE(pEdit, nullptr);
                pEdit->SetWindowText(sName);
                pEdit->SendMessage(eWmCommand, 0, 0);
            });
        // Queued after the call above, so the name is in the field when OK is pressed.
        m_input.Click(CFileSelector::eOkId);
        fSaved = view.OnSaveAs();
        return types;
    }
    static bool AnyPdf(std::vector<std::wstring> const& types)
    {
        for (std::wstring const& s : types)
            if (s.find(L"*.PDF") != std::wstring::npos)
                return true;
        return false;
    }

    CScriptedInput m_input;
    CFileSubsystem m_files{CStr(L"4175")};
    CWnd* m_pMain = nullptr;
};

TEST_F(CReportSaveAsTest, TheDialogOffersPdfOnlyWithTheLibrary)
{
    CRSysView& view = ViewOf(ThreePageReport());
    bool fSaved = false;
    std::vector<std::wstring> const without = SaveAs(view, Path("a.TXT").wstring(), fSaved);
    EXPECT_TRUE(fSaved);
    EXPECT_EQ(ReadBytes(Path("a.TXT")).substr(0, 2), "\xFF\xFE");
    EXPECT_FALSE(without.empty());
    EXPECT_FALSE(AnyPdf(without));

    // Any file of the right name is enough for the dialog to offer PDF, as it asks only whether
    // the library is present and doesn't load it.
    std::ofstream(m_dir.Path() / ToUtf8(GetPdfLibraryFileName().Text())) << "a file";
    std::vector<std::wstring> const with = SaveAs(view, Path("b.XLS").wstring(), fSaved);
    EXPECT_TRUE(fSaved);
    EXPECT_TRUE(fs::exists(Path("b.XLS")));
    EXPECT_TRUE(AnyPdf(with));
}

// Every type the dialog offers (cell data is a destination's type only).
TEST_F(CReportSaveAsTest, SavesIntoEachTypeThroughTheDialog)
{
    fs::copy_file(VTR_PDF_LIBRARY, m_dir.Path() / ToUtf8(GetPdfLibraryFileName().Text()),
                  fs::copy_options::overwrite_existing);
    // The model is kept here as well as in the window, so that its own report file and XML forms
    // can be compared with the saved files.
    std::shared_ptr<CReportModel> const pModel = ThreePageReport();
    CRSysView& view = ViewOf(pModel);
    std::ostringstream rep;
    ASSERT_TRUE(pModel->WriteReportFile(rep));
    std::ostringstream xml;
    ASSERT_TRUE(SaveReportXml(*pModel, xml));
    struct SCase
    {
        char const* m_pszName;
        std::string m_sStart; // the file's first bytes, or the whole file
        bool m_fWhole;
    } const cases[] = {
        {"s.REP", rep.str(), true},
        {"s.XLS", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), false},
        {"s.XML", xml.str(), true},
        {"s.TXT", std::string("\xFF\xFE"), false},
        {"s.PDF", "%PDF-", false},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        bool fSaved = false;
        std::vector<std::wstring> const types = SaveAs(view, Path(c.m_pszName).wstring(), fSaved);
        EXPECT_TRUE(fSaved);
        EXPECT_TRUE(AnyPdf(types));
        std::string const sBytes = ReadBytes(Path(c.m_pszName));
        // Only the forms the model can write itself are compared in full. The others are known by
        // their first bytes: the compound file mark, the byte order mark and the PDF mark.
        if (c.m_fWhole)
            EXPECT_EQ(sBytes, c.m_sStart);
        else
            EXPECT_EQ(sBytes.substr(0, c.m_sStart.size()), c.m_sStart);
    }
}

TEST_F(CReportSaveAsTest, AnUnwritableChoiceIsRefusedWith1398)
{
    CRSysView& view = ViewOf(ThreePageReport());
    std::ofstream(Path("ro.XLS")) << "old";
    fs::permissions(Path("ro.XLS"), fs::perms::owner_read);
    // Starts as true, so the false checked below must come from the refused save.
    bool fSaved = true;
    SaveAs(view, Path("ro.XLS").wstring(), fSaved);
    m_input.Key(eVkEscape);
    m_model.PumpMessages();
    EXPECT_FALSE(fSaved);
    EXPECT_EQ(ReadBytes(Path("ro.XLS")), "old");
    // A read-only file chosen in the dialog gives this refusal with the full path, whereas
    // SaveToFile called directly asks with text 1405 and tries again after each OK.
    EXPECT_TRUE(AnyShown(CStr(FormatFromStringId(1398) % Spec("ro.XLS").GetPath().Text()).Text()));
}
} // namespace
