/*
 * Carries bytes between the two pseudo-terminals and the person at the view: LCD output is read
 * and fed to the decoder, keys are written to the keypad. The free functions turn the decoder's
 * rows into printable text and typed keys into keypad characters. Open must succeed before ReadLcd
 * or SendKeys is used.
 */
#include "boardview.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

bool CBoardView::Open(std::string const& sLcdLink, std::string const& sKeypadLink,
                      std::string& sError)
{
    // Both terminals are opened before either link is made, and the first failure stops the chain
    // with its message in sError.
    if (!m_Lcd.Open(sError) || !m_Keypad.Open(sError) || !m_Lcd.Link(sLcdLink, sError) ||
        !m_Keypad.Link(sKeypadLink, sError))
        return false;
    // The LCD is read as far as it goes on each turn of the view's loop.
    ::fcntl(m_Lcd.Master(), F_SETFL, ::fcntl(m_Lcd.Master(), F_GETFL) | O_NONBLOCK);
    return true;
}

bool CBoardView::ReadLcd()
{
    unsigned char aub[1024];
    ssize_t n;
    do
        n = ::read(m_Lcd.Master(), aub, sizeof(aub));
    while (n < 0 && errno == EINTR);
    // End of file, no data waiting and a read error all end up here, so the caller cannot tell
    // them apart.
    if (n <= 0)
        return false;
    m_Decoder.Feed(aub, static_cast<std::size_t>(n));
    return true;
}

bool CBoardView::SendKeys(std::string const& sKeys)
{
    if (sKeys.empty())
        return true;
    ssize_t n;
    do
        n = ::write(m_Keypad.Master(), sKeys.data(), sKeys.size());
    while (n < 0 && errno == EINTR);
    // After a partial write the result is false although the first characters have been sent.
    return n == static_cast<ssize_t>(sKeys.size());
}

namespace
{
std::string Shown(std::string const& sRow)
{
    std::string s;
    for (unsigned char ub : sRow)
    {
        if (ub < 0x20 || ub == 0x7F || (ub >= 0x80 && ub < 0xA0))
            s += '?';
        // The LCD's character 255 is all pixels on (the pixel test), not the Latin-1 letter.
        else if (ub == 0xFF)
            s += "\u2588";
        else if (ub < 0x80)
            s += static_cast<char>(ub);
        else
        {
            // Two-byte UTF-8: 0xE9 becomes 0xC3 0xA9.
            s += static_cast<char>(0xC0 | (ub >> 6));
            s += static_cast<char>(0x80 | (ub & 0x3F));
        }
    }
    return s;
}
} // namespace

std::vector<std::string> RenderFrame(CLcdDecoder const& lcd)
{
    std::string const sEdge = "+" + std::string(CLcdDecoder::ciColumns, '-') + "+";
    std::vector<std::string> v;
    v.push_back(sEdge);
    for (int i = 0; i < CLcdDecoder::ciRows; ++i)
    {
        // Appended rather than inserted ahead: GCC 12 at -O3 warns of a bound the insertion
        // never reaches.
        std::string sLine = "|";
        sLine += Shown(lcd.Row(i));
        sLine += '|';
        v.push_back(std::move(sLine));
    }
    v.push_back(sEdge);
    return v;
}

std::string RenderText(CLcdDecoder const& lcd)
{
    std::string s;
    for (int i = 0; i < CLcdDecoder::ciRows; ++i)
        s += Shown(lcd.Row(i)) + "\n";
    return s;
}

int KeypadCharacter(unsigned char ch)
{
    switch (ch)
    {
    case 3:
        return -1;
    case 'a':
    case 'c':
    case 'e':
    case 's':
    case 'x':
        return ch - 'a' + 'A';
    case '\r':
    case '\n':
        return 'E';
    default:
        // Bytes are 0 to 255, so no key can be mistaken for -1.
        return ch;
    }
}
