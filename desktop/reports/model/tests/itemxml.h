// The XML an item writes, inside an element "r", for the item tests.
#pragma once

#include "xmlstream.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>

// Without the mark, the declaration and the line ends.
template <class T> std::string ItemXml(T const& item)
{
    std::ostringstream os;
    CXmlStream xml(os);
    xml.Open("r");
    item.WriteXml(xml);
    xml.Finish();
    std::string s = os.str();
    s.erase(0, s.find("?>\r\n") + 4);
    std::string sLines;
    for (std::size_t ui = 0; ui < s.size(); ++ui)
        if (s.compare(ui, 2, "\r\n") == 0)
            ++ui;
        else
            sLines += s[ui];
    return sLines;
}

// The element "r" read back; its document stays with the caller.
template <class T> pugi::xml_node ItemTree(T const& item, pugi::xml_document& doc)
{
    doc.load_string(ItemXml(item).c_str());
    return doc.child("r");
}
