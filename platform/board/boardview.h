// The front panel of the instrument board on a PC: two pseudo-terminals that the
// controller opens as its LCD and keypad devices (through links at the paths its settings
// name), the LCD's picture decoded from what the controller writes, and keys typed by a
// person or a script sent on as keypad characters.
//
// The terminals are the module simulator's kind (CPseudoTerminal): the view keeps their
// slave sides open itself, so that its masters never see a hang-up while the controller
// closes and reopens its devices, and they are raw, so that the LCD's binary row and
// column bytes and single key presses pass untouched.
#pragma once

#include "lcddecoder.h"
#include "pseudoterminal.h"

#include <string>
#include <vector>

class CBoardView
{
public:
    // Makes both terminals and their links (an old link is replaced, any other file there
    // is an error); the links go when the view does.
    bool Open(std::string const& sLcdLink, std::string const& sKeypadLink, std::string& sError);

    int LcdDescriptor() const { return m_Lcd.Master(); }
    // Takes in what the controller wrote to the LCD; false when nothing could be read.
    bool ReadLcd();
    // Sends keypad characters; false when the keypad terminal did not take them all.
    bool SendKeys(std::string const& sKeys);

    CLcdDecoder const& Lcd() const { return m_Decoder; }

private:
    CPseudoTerminal m_Lcd;
    CPseudoTerminal m_Keypad;
    CLcdDecoder m_Decoder;
};

// The LCD's rows as a terminal shows them: ISO 8859-1 turned into UTF-8, control bytes as
// '?', inside a frame of ASCII characters (6 lines of 22 columns).
std::vector<std::string> RenderFrame(CLcdDecoder const& lcd);
// The rows alone, one line each, for a file that scripts and tests read.
std::string RenderText(CLcdDecoder const& lcd);

// What a key typed at the view becomes on the keypad: the keypad's letters A, C, E, S and X
// also in lower case, Enter as E; anything else as typed. -1: the key that ends the view
// (Ctrl-C, since a raw terminal sends it as a byte rather than a signal).
int KeypadCharacter(unsigned char ch);
