/*
 * Writes XML strictly forwards into a string buffer that goes to the stream in blocks of about 64
 * KB. One flag tells whether the latest start tag still lacks its end, and it steers the calls:
 * attributes and text are taken only while it is set, the next Open ends the tag, and Close turns
 * it into an empty element. A stack of open names supplies the end tags. Finish must come last, or
 * what is left in the buffer does not reach the stream.
 */
#include "xmlstream.h"

#include "reportitem.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>

using namespace std::string_view_literals;

namespace
{
constexpr std::size_t uiFlushAt = 64 * 1024;

// Control characters as numeric references of two digits, as readers of these files got
// them from the start.
void AppendControl(std::string& s, unsigned char c)
{
    // Only values below 32 come here, so two decimal digits are enough: 9 gives the digits 09, and
    // 31 gives 31.
    char const ac[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10),
                       ';'};
    s.append(ac, sizeof ac);
}

// A text keeps tabs, carriage returns and '>', and its line feeds become CR LF; in an
// attribute every control character is a reference, line ends too, '"' is escaped and '>'
// stays.
bool Keeps(unsigned char c, bool fAttribute)
{
    if (c >= 0x20)
        return c != '&' && c != '<' && (fAttribute ? c != '"' : c != '>');
    return !fAttribute && (c == '\t' || c == '\r');
}

void AppendEscaped(std::string& out, std::string_view s, bool fAttribute)
{
    // Marks the start of the kept bytes not yet copied, so that whole runs are appended at once.
    // For a&b, the a is copied at index 1, the run restarts at 2, and the append after the loop
    // adds the b. Bytes from 0x80 up are kept, so UTF-8 sequences pass through whole.
    std::size_t uiRun = 0;
    for (std::size_t ui = 0; ui < s.size(); ++ui)
    {
        auto const c = static_cast<unsigned char>(s[ui]);
        if (Keeps(c, fAttribute))
            continue;
        out.append(s.data() + uiRun, ui - uiRun);
        uiRun = ui + 1;
        if (c == '&')
            out += "&amp;"sv;
        else if (c == '<')
            out += "&lt;"sv;
        else if (c == '>')
            out += "&gt;"sv;
        else if (c == '"')
            out += "&quot;"sv;
        else if (c == '\n' && !fAttribute)
            out += "\r\n"sv;
        else
            AppendControl(out, c);
    }
    out.append(s.data() + uiRun, s.size() - uiRun);
}

// Most texts of a report are ASCII, whose UTF-8 is their own bytes: those are escaped from
// the wide text straight into the buffer, without a UTF-8 copy of their own.
bool IsAscii(std::wstring const& s)
{
    // The unsigned cast turns a negative wchar_t into a large value, which fails the test instead
    // of passing as ASCII.
    return std::all_of(s.begin(), s.end(),
                       [](wchar_t wc) { return static_cast<std::uint32_t>(wc) < 0x80; });
}

void AppendEscapedAscii(std::string& out, std::wstring const& s, bool fAttribute)
{
    for (wchar_t const wc : s)
    {
        // What the text's conversion makes a blank, a disallowed control character.
        auto const u = static_cast<unsigned char>(wc);
        unsigned char const c = u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD ? u : ' ';
        if (Keeps(c, fAttribute))
            out += static_cast<char>(c);
        else
            AppendEscaped(out, std::string_view(reinterpret_cast<char const*>(&c), 1), fAttribute);
    }
}
} // namespace

CXmlStream::CXmlStream(std::ostream& os) : m_os(os)
{
    // The size is tested only in Open, so the buffer passes the limit by whatever was added since;
    // the extra 4096 bytes leave room for that.
    m_sBuffer.reserve(uiFlushAt + 4096);
    m_sBuffer = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n";
}

void CXmlStream::EndStartTag()
{
    // Only Open calls this, so a start tag is followed by a line end only when a child element
    // comes next.
    if (m_fInStartTag)
    {
        m_sBuffer += ">\r\n"sv;
        m_fInStartTag = false;
    }
}

void CXmlStream::Open(std::string_view sName)
{
    EndStartTag();
    if (m_sBuffer.size() >= uiFlushAt)
        Flush();
    m_sBuffer += '<';
    m_sBuffer += sName;
    m_vOpen.push_back(sName);
    m_fInStartTag = true;
}

void CXmlStream::Attribute(std::string_view sName, std::string_view sValue)
{
    // Once text or a child has ended the start tag, a late attribute is dropped rather than
    // written into the content.
    if (!m_fInStartTag)
        return;
    m_sBuffer += ' ';
    m_sBuffer += sName;
    m_sBuffer += "=\""sv;
    AppendEscaped(m_sBuffer, sValue, true);
    m_sBuffer += '"';
}

void CXmlStream::Attribute(std::string_view sName, CStr const& sValue)
{
    std::wstring const& s = sValue.Text();
    if (!IsAscii(s))
        Attribute(sName, std::string_view(ToXmlText(sValue)));
    else if (m_fInStartTag)
    {
        m_sBuffer += ' ';
        m_sBuffer += sName;
        m_sBuffer += "=\""sv;
        AppendEscapedAscii(m_sBuffer, s, true);
        m_sBuffer += '"';
    }
}

void CXmlStream::Attribute(std::string_view sName, int nValue)
{
    // The longest 32-bit value, -2147483648, takes eleven characters, so the conversion fits and
    // its error code needs no test.
    char ac[16];
    auto const r = std::to_chars(ac, ac + sizeof ac, nValue);
    Attribute(sName, std::string_view(ac, static_cast<std::size_t>(r.ptr - ac)));
}

void CXmlStream::Text(std::string_view s)
{
    if (!m_fInStartTag)
        return;
    m_sBuffer += '>';
    // With the flag cleared, Close writes an end tag even after an empty text, and a second Text
    // for the element is ignored.
    m_fInStartTag = false;
    AppendEscaped(m_sBuffer, s, false);
}

void CXmlStream::Text(CStr const& s)
{
    if (!IsAscii(s.Text()))
        Text(std::string_view(ToXmlText(s)));
    else if (m_fInStartTag)
    {
        m_sBuffer += '>';
        m_fInStartTag = false;
        AppendEscapedAscii(m_sBuffer, s.Text(), false);
    }
}

void CXmlStream::Close()
{
    if (m_vOpen.empty())
        return;
    // The flag is still set only if neither text nor a child came. A parent whose child has just
    // closed finds it clear and gets an end tag.
    if (m_fInStartTag)
    {
        m_sBuffer += " />\r\n"sv;
        m_fInStartTag = false;
    }
    else
    {
        m_sBuffer += "</"sv;
        m_sBuffer += m_vOpen.back();
        m_sBuffer += ">\r\n"sv;
    }
    m_vOpen.pop_back();
}

void CXmlStream::Element(std::string_view sName, CStr const& sText)
{
    Open(sName);
    Text(sText);
    Close();
}

void CXmlStream::Element(std::string_view sName, std::string_view sText)
{
    Open(sName);
    Text(sText);
    Close();
}

void CXmlStream::Flush()
{
    // A failed write is not reported here: it stays in the stream's state, which Finish reads at
    // the end.
    m_os.write(m_sBuffer.data(), static_cast<std::streamsize>(m_sBuffer.size()));
    m_sBuffer.clear();
}

bool CXmlStream::Finish()
{
    // Each Close takes one name off the stack, innermost first, so the loop ends with the root
    // closed.
    while (!m_vOpen.empty())
        Close();
    Flush();
    m_os.flush();
    return m_os.good();
}
