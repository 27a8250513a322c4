// A report's XML form, written as it goes rather than built as a tree first: a report of
// thousands of rows spent most of its saving time building and copying the tree.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class CStr;

// The layout is the one the report's XML files have always had: the UTF-8 mark, the
// declaration, one element a line, an element that holds only a text on one line, no
// indent, every line ending CR LF (line feeds inside texts too). Elements come in document
// order: an element's attributes and text follow its Open at once, its children after them.
class CXmlStream
{
public:
    explicit CXmlStream(std::ostream& os);
    CXmlStream(CXmlStream const&) = delete;
    CXmlStream& operator=(CXmlStream const&) = delete;

    // Names are the caller's literals: they must outlive the element.
    void Open(std::string_view sName);
    void Attribute(std::string_view sName, std::string_view sValue);
    void Attribute(std::string_view sName, CStr const& sValue);
    void Attribute(std::string_view sName, int nValue);
    // The element's only content; an empty text still gives an opening and a closing tag.
    void Text(std::string_view s);
    void Text(CStr const& s);
    void Close();
    // Open, Text and Close of an element that holds one text.
    void Element(std::string_view sName, CStr const& sText);
    void Element(std::string_view sName, std::string_view sText);

    // Closes what is still open and hands everything to the stream; false when it failed.
    bool Finish();

private:
    void EndStartTag();
    void Flush();

    std::ostream& m_os;
    std::string m_sBuffer;
    std::vector<std::string_view> m_vOpen;
    bool m_fInStartTag = false;
};
