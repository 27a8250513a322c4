// CMessage and CError: a two-line console message, shown on lines 1 and 2 under the context
// line, made from named values in the set-up language or from literal texts. A line feed in
// a text starts the second line. CError is a message that may ask for a beep when shown.
//
// Messages are small values: whoever shows one builds it on the spot, and the message queue
// keeps copies of them.
#pragma once

#include "namedvalues.h"

#include <string>
#include <string_view>

class CMessage
{
public:
    explicit CMessage(NNamedValues::EValue eText);
    // The two texts joined by a line feed, so that the second one starts the second line
    // unless the first already holds a line feed.
    CMessage(NNamedValues::EValue eFirst, NNamedValues::EValue eSecond);
    CMessage(std::string const& sFirst, std::string const& sSecond);

    CMessage(CMessage const&) = default;
    CMessage(CMessage&&) = default;
    CMessage& operator=(CMessage const&) = default;
    CMessage& operator=(CMessage&&) = default;
    virtual ~CMessage() = default;

    // A message of its own never beeps; only an error may.
    virtual bool Beep() const { return false; }

    // The first line is the text up to its first line feed; the second is the rest up to
    // its last line feed, so that whatever a text adds after that is dropped.
    void SplitMessage(std::string_view svText);

    std::string const& GetFirstLine() const { return m_sFirstLine; }
    std::string const& GetSecondLine() const { return m_sSecondLine; }

private:
    std::string m_sFirstLine;
    std::string m_sSecondLine;
};

class CError : public CMessage
{
public:
    // The first line is the kind's label (3700 "SYS_ERR:" to 3703 "MAN_ERR:" and the other
    // labels of that group) run straight into the text; the detail goes on the second line.
    CError(NNamedValues::EValue eKind, NNamedValues::EValue eText, std::string const& sDetail,
           bool fBeep);

    bool Beep() const override { return m_fBeep; }

private:
    bool m_fBeep;
};
