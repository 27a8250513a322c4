// The XML form of report models against the trees that tests/fixtures/reportxml_ref.py
// builds with ElementTree from the element table, compared as trees; numbers in the
// classic locale whatever the user's is.
#include "reportfile_ref.inc"
#include "reportfilemodels.h"
#include "reportxml_ref.inc"
#include "reportxmlfile.h"
#include "runtofile.h"
#include "tempdir.h"
#include "xmlstream.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <clocale>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>

namespace
{
// Names, attributes, texts and children in order; the path of the first difference.
std::string TreeDifference(pugi::xml_node got, pugi::xml_node want, std::string const& sPath)
{
    // The path is built from the reference's names, so a message says where the expected tree puts
    // the element, for example /reportmodel[2]/ and then the name of the root's third child
    // element.
    std::string const sHere = sPath + "/" + want.name();
    if (std::string(got.name()) != want.name())
        return sHere + ": element " + got.name();
    std::vector<std::pair<std::string, std::string>> gotAttrs, wantAttrs;
    for (pugi::xml_attribute a : got.attributes())
        gotAttrs.emplace_back(a.name(), a.value());
    for (pugi::xml_attribute a : want.attributes())
        wantAttrs.emplace_back(a.name(), a.value());
    // XML gives attribute order no meaning, so both lists are sorted by name and then value before
    // they are compared.
    std::sort(gotAttrs.begin(), gotAttrs.end());
    std::sort(wantAttrs.begin(), wantAttrs.end());
    if (gotAttrs != wantAttrs)
        return sHere + ": attributes differ";
    // pugixml's text() yields the first character data of an element, or an empty string when
    // there is none, so an element without text equals one whose text is empty.
    if (std::string(got.text().get()) != want.text().get())
        return sHere + ": text \"" + got.text().get() + "\", want \"" + want.text().get() + "\"";
    pugi::xml_node g = got.first_child(), w = want.first_child();
    for (int i = 0;; ++i)
    {
        // Only elements are paired. Anything else between them is stepped over on both sides and
        // does not advance i.
        while (g && g.type() != pugi::node_element)
            g = g.next_sibling();
        while (w && w.type() != pugi::node_element)
            w = w.next_sibling();
        // One side has run out. If both have, the elements match; otherwise the one left over is
        // named, "extra" if it was exported and "missing" if only the reference has it.
        if (!g || !w)
        {
            if (g || w)
                return sHere + ": child " + std::to_string(i) + (g ? " extra " : " missing ") +
                       (g ? g.name() : w.name());
            return "";
        }
        std::string const s = TreeDifference(g, w, sHere + "[" + std::to_string(i) + "]");
        // The search goes depth first and stops at the first difference, which is passed up
        // unchanged through all callers.
        if (!s.empty())
            return s;
        g = g.next_sibling();
        w = w.next_sibling();
    }
}

// Saves the model to memory, parses both texts and compares from the root elements down. The
// ASSERT macros return from this helper only, so a caller's loop still goes on to its next case.
void ExpectTree(CReportModel const& model, char const* pszWant, char const* pszName)
{
    std::ostringstream os;
    ASSERT_TRUE(SaveReportXml(model, os)) << pszName;
    std::string const s = os.str();
    pugi::xml_document got;
    ASSERT_TRUE(got.load_buffer(s.data(), s.size())) << pszName;
    pugi::xml_document want;
    ASSERT_TRUE(want.load_string(pszWant)) << pszName;
    // An empty string means equal trees; on failure the message shows the path and then the case
    // name.
    EXPECT_EQ(TreeDifference(got.document_element(), want.document_element(), ""), "") << pszName;
}

struct SXmlCase
{
    char const* m_pszName;
    // A function rather than a finished model, so that every test builds a fresh one and changes
    // made while saving cannot reach the next test.
    std::unique_ptr<CReportModel> (*m_pfnBuild)();
    char const* m_pszWant;
};

// The cases shared by the tests that run over all models. The names appear in failure messages and
// also become file names in the xmllint test, so they must differ and be valid as such.
std::vector<SXmlCase> XmlCases()
{
    return {
        {"empty", [] { return std::make_unique<CReportModel>(); }, kXmlEmptyModel},
        {"columns", &ColumnsModel, kXmlColumnsModel},
        {"text", &TextModel, kXmlTextModel},
        {"table", &TableModel, kXmlTableModel},
        {"numbers", &NumbersModel, kXmlNumbersModel},
        {"options", &OptionModel, kXmlOptionModel},
        {"header", &HeaderModel, kXmlHeaderModel},
        {"graph", &GraphModel, kXmlGraphModel},
        {"graph records", &GraphRecordsModel, kXmlGraphRecordsModel},
    };
}

// The user's locale for one test, put back when it ends.
class CUserLocale
{
public:
    // std::locale() copies the global C++ locale, which has to happen here, before the body
    // replaces it.
    explicit CUserLocale(char const* pszName) : m_Old(std::locale())
    {
        // setlocale returns a pointer to storage that a later call may overwrite, so the name is
        // copied into a string before the next line changes the locale.
        m_sOldC = std::setlocale(LC_ALL, nullptr);
        m_bOk = std::setlocale(LC_ALL, pszName) != nullptr;
        // std::locale throws for a name it does not know, so it is tried only after the C library
        // has accepted the name. Both are set because printf follows the C locale and new streams
        // follow the C++ one.
        if (m_bOk)
            std::locale::global(std::locale(pszName));
    }
    ~CUserLocale()
    {
        // The order matters: making a named C++ locale global also sets the C locale, so the saved
        // C name has to be put back last. Being in the destructor, this also runs when an ASSERT
        // leaves the test early.
        std::locale::global(m_Old);
        std::setlocale(LC_ALL, m_sOldC.c_str());
    }
    bool IsOk() const { return m_bOk; }

private:
    std::locale m_Old;
    std::string m_sOldC;
    bool m_bOk = false;
};
} // namespace

TEST(ReportXml, ModelsGiveTheReferenceTrees)
{
    for (SXmlCase const& c : XmlCases())
        ExpectTree(*c.m_pfnBuild(), c.m_pszWant, c.m_pszName);
}

// A German user writes 0,1 at home; the XML keeps 0.1 and 1.23457e+06.
TEST(ReportXml, NumbersAreClassicUnderAGermanLocale)
{
    CUserLocale de("de_DE.UTF-8");
    ASSERT_TRUE(de.IsOk()) << "tools/setup installs de_DE.UTF-8";
    char ac[16];
    std::snprintf(ac, sizeof(ac), "%g", 0.1);
    // If the decimal sign were still a point here, the loop below would pass without testing
    // anything.
    ASSERT_STREQ(ac, "0,1") << "the locale took effect";
    for (SXmlCase const& c : XmlCases())
        ExpectTree(*c.m_pfnBuild(), c.m_pszWant, c.m_pszName);
}

TEST(ReportXml, ReadModelsExportAsBuiltOnes)
{
    for (SXmlCase const& c : XmlCases())
    {
        // The model goes through the binary report file first. A value lost or changed by writing
        // or reading then shows up against the same reference tree that the built model has to
        // match.
        std::istringstream is(WrittenBytes(*c.m_pfnBuild()));
        CReportModel read;
        ASSERT_TRUE(read.ReadReportFile(is)) << c.m_pszName;
        ExpectTree(read, c.m_pszWant, c.m_pszName);
    }
}

// Checks the bytes, which a tree comparison cannot see: the mark, the line ends, the absence of
// indentation and the number of lines.
TEST(ReportXml, FileHasMarkDeclarationAndOneElementPerCrLfLine)
{
    CTempDir dir;
    for (SXmlCase const& c : XmlCases())
    {
        std::ostringstream os;
        ASSERT_TRUE(SaveReportXml(*c.m_pfnBuild(), os)) << c.m_pszName;
        std::string const s = os.str();
        // The root needs an opening tag on its own line even for the empty model; a self-closing
        // reportmodel element would fail here.
        std::string const sStart = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<reportmodel>\r\n";
        EXPECT_EQ(s.substr(0, sStart.size()), sStart) << c.m_pszName;
        std::size_t uiLines = 0;
        for (std::size_t ui = s.find('\n'); ui != std::string::npos; ui = s.find('\n', ui + 1))
        {
            ++uiLines;
            EXPECT_EQ(s[ui - 1], '\r') << c.m_pszName << " at " << ui;
            // The last line feed ends the text, so there is no next character to look at.
            if (ui + 1 < s.size())
            {
                EXPECT_EQ(s[ui + 1], '<') << c.m_pszName << " at " << ui;
            }
        }
        EXPECT_EQ(s.substr(s.size() - 2), "\r\n") << c.m_pszName;
        // One line per element, and one for the declaration (no text here holds a line feed).
        pugi::xml_document back;
        ASSERT_TRUE(back.load_buffer(s.data(), s.size())) << c.m_pszName;
        std::size_t uiElements = 0;
        // traverse visits the nodes depth first and stops when for_each returns false. The count
        // is kept outside through a pointer.
        struct SCount : pugi::xml_tree_walker
        {
            std::size_t* m_pn;
            bool for_each(pugi::xml_node& n) override
            {
                *m_pn += n.type() == pugi::node_element;
                return true;
            }
        } count;
        count.m_pn = &uiElements;
        back.traverse(count);
        std::size_t uiClosing = 0;
        // An element with child elements closes on a line of its own, while one with only text, or
        // nothing, closes on the line it opened on. A root holding one empty element gives 1 + 2 +
        // 1 = 4 lines.
        for (std::size_t ui = s.find("\r\n</"); ui != std::string::npos;
             ui = s.find("\r\n</", ui + 1))
            ++uiClosing;
        EXPECT_EQ(uiLines, 1 + uiElements + uiClosing) << c.m_pszName;
        pugi::xml_document want;
        want.load_string(c.m_pszWant);
        EXPECT_EQ(TreeDifference(back.document_element(), want.document_element(), ""), "")
            << c.m_pszName;

        std::filesystem::path const path = dir.Path() / (std::string(c.m_pszName) + ".xml");
        // Binary mode keeps the line ends as they are, and the temporary stream is closed at the
        // end of the statement, so xmllint finds the complete file.
        std::ofstream(path, std::ios::binary) << s;
        // A second parser, independent of pugixml, has to accept the file; --noout makes it parse
        // without printing the document.
        EXPECT_EQ(RunToFile({VTR_XMLLINT_EXE, "--noout", path.string()},
                            (dir.Path() / "xmllint.out").string()),
                  0)
            << c.m_pszName;
    }
}

TEST(ReportXml, ImagesGiveTheReferenceTree)
{
    CTempDir dir;
    std::filesystem::path const bmp = dir.Path() / "logo.bmp";
    std::filesystem::path const emf = dir.Path() / "logo.emf";
    // Neither file holds a real picture; short texts are enough for this export.
    std::ofstream(bmp, std::ios::binary) << "BM and not much more";
    std::ofstream(emf, std::ios::binary) << "a metafile, say, of some length";
    std::filesystem::path const out = dir.Path() / "images.xml";
    // The image paths change with the temporary directory, so the script builds this reference
    // during the test, from the same two paths the model gets.
    ASSERT_EQ(
        RunToFile({VTR_PYTHON_EXE, VTR_REPORTXML_REF_PY, "--images", bmp.string(), emf.string()},
                  out.string()),
        0);
    std::ifstream is(out, std::ios::binary);
    std::string const want(std::istreambuf_iterator<char>(is), {});
    unsigned char const aub[] = {'B', 'M', 0, 0};
    ExpectTree(*ImagesModel(aub, sizeof(aub), CStr(bmp.wstring()), CStr(emf.wstring())),
               want.c_str(), "images");
}

// The caption comes only from a file; it names the type's element.
TEST(ReportXml, ReadCaptionNamesTheReportType)
{
    std::istringstream is(RefBytes(kRefCaptionedType));
    CReportModel model;
    ASSERT_TRUE(model.ReadReportFile(is));
    // Shows that the caption was read, before its effect on the tree is checked; the last line
    // then expects writing to give back the original bytes.
    EXPECT_EQ(model.GetReportTypes().front().m_pType->m_sCaption, CStr(L"Tab caption"));
    ExpectTree(model, kXmlCaptionModel, "caption");
    EXPECT_EQ(WrittenBytes(model), RefBytes(kRefCaptionedType));
}

// Files written before keep their bytes: every character of a text and of an attribute,
// empty and nested elements, as the tree library this form was first written with lays
// them out, its line feeds made CR LF.
TEST(ReportXml, TheStreamWritesWhatTheTreeLibraryWrote)
{
    // Starts at 1 because a zero character would end the C strings that pugixml is given.
    std::string sEveryAscii;
    for (int c = 1; c < 128; ++c)
        sEveryAscii += static_cast<char>(c);
    for (std::string const& sText :
         {std::string(), sEveryAscii, std::string("a\r\nb\n"), std::string("]]> & <b>"),
          std::string("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), std::string("  x  ")})
    {
        pugi::xml_document doc;
        // This tree and the stream calls below describe the same document and must be changed
        // together.
        pugi::xml_node r = doc.append_child("r");
        r.append_child("t").text().set(sText.c_str());
        r.append_child("u").append_attribute("v").set_value(sText.c_str());
        pugi::xml_node w = r.append_child("w");
        w.append_attribute("n").set_value(-12);
        w.append_attribute("x").set_value(sText.c_str());
        w.text().set(sText.c_str());
        r.append_child("e");
        r.append_child("d").append_child("e").append_child("f");
        std::ostringstream tree;
        // Without format_indent the library breaks lines but does not indent them, so the tab is
        // not used.
        doc.save(tree, "\t", pugi::format_write_bom, pugi::encoding_utf8);
        std::string sWant;
        // The replacement covers the whole output, including any line feed that a text puts there
        // unescaped.
        for (char const c : tree.str())
            sWant += c == '\n' ? std::string("\r\n") : std::string(1, c);

        std::ostringstream os;
        CXmlStream xml(os);
        xml.Open("r");
        xml.Element("t", std::string_view(sText));
        xml.Open("u");
        xml.Attribute("v", std::string_view(sText));
        xml.Close();
        xml.Open("w");
        xml.Attribute("n", -12);
        xml.Attribute("x", std::string_view(sText));
        xml.Text(std::string_view(sText));
        xml.Close();
        // Opened and closed with nothing between, this has to match the library's form of an empty
        // element.
        xml.Open("e");
        xml.Close();
        xml.Open("d");
        xml.Open("e");
        xml.Open("f");
        // f, e, d and r are still open here, so the output can only match if Finish closes them.
        ASSERT_TRUE(xml.Finish());
        EXPECT_EQ(os.str(), sWant) << sText;
    }
}

// A wide text is written as its UTF-8 conversion is, whether it is ASCII throughout, turns
// out not to be after some characters, or is empty.
TEST(ReportXml, AWideTextIsWrittenAsItsConversion)
{
    std::wstring sEveryAscii;
    for (wchar_t c = 1; c < 128; ++c)
        sEveryAscii += c;
    // The first character outside ASCII comes after 127 others in the third text and after three
    // in the fourth; the last has control characters on both sides of it.
    for (std::wstring const& s :
         {std::wstring(), sEveryAscii, sEveryAscii + L"\u00e9",
          std::wstring(L"caf\u00e9 <\u20ac>\n"), std::wstring(L"a\x01\x1f\u00e9\x02")})
    {
        CStr const sText(s);
        std::string const sUtf8 = ToXmlText(sText);
        // Makes the same calls with either type, so the two results can differ only through the
        // overload that was chosen.
        auto write = [&](bool fWide)
        {
            std::ostringstream os;
            CXmlStream xml(os);
            xml.Open("w");
            fWide ? xml.Attribute("x", sText) : xml.Attribute("x", std::string_view(sUtf8));
            fWide ? xml.Text(sText) : xml.Text(std::string_view(sUtf8));
            xml.Close();
            fWide ? xml.Element("e", sText) : xml.Element("e", std::string_view(sUtf8));
            EXPECT_TRUE(xml.Finish());
            return os.str();
        };
        EXPECT_EQ(write(true), write(false));
    }
}
