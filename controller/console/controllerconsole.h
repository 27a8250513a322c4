// CControllerConsole: what every part of a control process that talks to the operator uses:
// the three lines under the module's top line, the valve line, two-line messages,
// confirmations, beeps, and the line editor with the value editors that edit every number,
// text, date, time and choice in the entry line (line 2).
//
// It sits on the module's CConsoleBase (not owned) and keeps the last text written to each
// line, so the lines survive while another module is shown on the LCD. One per control
// process, made right after its virtual console and living as long as the process; used
// from that process's one thread.
//
// Editors return the key that ended them: Enter (13) accept and go on, Done (23) accept and
// leave the group, Escape (27) leave without keeping, 255 stay on the item (nothing happened
// or an error was shown), Change (14) from a read-only item go to the next one.
#pragma once

#include "amtypes.h"
#include "consolebase.h"
#include "datetime.h"
#include "editor.h"
#include "formattedvalue.h"
#include "keycode.h"
#include "message.h"
#include "namedvalues.h"
#include "tmtimer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CConsoleSpoolers;
class CLPDConsoleSpoolers;
enum ESampleCup : std::int32_t;

class CControllerConsole
{
public:
    enum ELine : int
    {
        eContextLine = 0, // valve states, a title or the operation's name
        ePromptLine = 1,
        eEntryLine = 2 // also the editors' entry field
    };

    static constexpr int ciLineWidth = 20;
    // A choice maximum beyond every option code, so that no option group reaches it.
    static constexpr NNamedValues::EValue ceOptionGroupEnd = NNamedValues::EValue(4703);
    // What a text may not hold when it is stored in a data or options file between double
    // quotes (sample ID, description lines, e-mail address): give it to the text editor.
    static constexpr std::string_view csvFileTextRefused = "\"";

    explicit CControllerConsole(CConsoleBase* pConsole);
    CControllerConsole(CControllerConsole const&) = delete;
    CControllerConsole& operator=(CControllerConsole const&) = delete;
    virtual ~CControllerConsole();

    // The spoolers of the print-screen dump and the printer-driver editor (not owned);
    // null goes back to the real queues.
    void SetSpoolers(CConsoleSpoolers* pSpoolers);
    CConsoleBase& Console() const { return *m_pConsole; }

    // The next key without waiting; handles print-screen (4) and version (22) itself and
    // returns 255 for them.
    virtual EKeyCode GetKey();

    // The text of a named value in the set-up language.
    static std::string Text(NNamedValues::EValue eValue);

    // ---- Lines. A mark puts "*" in column 20 (a switched-on option, a waiting message).

    // The stored line as last written (at least 20 characters, longer texts kept whole).
    std::string const& GetStoredLine(ELine eLine) const { return m_asLines[eLine]; }
    // Stores and shows the line without a display update.
    void WriteLine(ELine eLine, std::string const& sText, bool fMark = false);
    // WriteLine, then no cursor and a display update.
    void SetLine(ELine eLine, std::string const& sText, bool fMark = false);
    // Lines 1 and 2 (the mark on line 1), as SetLine.
    void SetLines(std::string const& sText1, std::string const& sText2, bool fMark = false);
    // Lines 0, 1 and 2 (the mark on line 1).
    void SetLines(std::string const& sText0, std::string const& sText1, std::string const& sText2,
                  bool fMark = false);
    // Three literal texts: without this a literal third text would be taken for the mark.
    void SetLines(std::string const& sText0, std::string const& sText1, char const* pszText2,
                  bool fMark = false)
    {
        SetLines(sText0, sText1, std::string(pszText2 ? pszText2 : ""), fMark);
    }
    void SetLineWithContext(std::string const& sContext, ELine eLine, std::string const& sText,
                            bool fMark = false);
    // "       O-X=O": fill, expansion and vent valves, "=" for an open bypass valve.
    static std::string FormatValves(EValveState eValve0, EValveState eValve1, EValveState eValve2,
                                    EValveState eValve3);
    void SetValveLine(EValveState eValve0, EValveState eValve1, EValveState eValve2,
                      EValveState eValve3);
    void SetLineWithValves(EValveState eValve0, EValveState eValve1, EValveState eValve2,
                           EValveState eValve3, ELine eLine, std::string const& sText,
                           bool fMark = false);
    void SetLinesWithValves(EValveState eValve0, EValveState eValve1, EValveState eValve2,
                            EValveState eValve3, std::string const& sText1,
                            std::string const& sText2, bool fMark = false);
    // Overwrites the stored line from the position (from 0); the line grows where the text
    // runs past its end. The cursor stays. A position past the end pads the line with blanks.
    void Replace(ELine eLine, std::string const& sText, int iPosition);
    // All three lines blank.
    void Clear();

    // ---- Messages

    void SetMessage(CMessage const& message, bool fMark = false);
    void SetMessageWithContext(std::string const& sContext, CMessage const& message,
                               bool fMark = false);
    // Shows the message and waits 5 s or until a key comes; that key is consumed.
    void SetMessageAndWait(CMessage const& message);

    // ---- Confirmations

    // Offers to start the operation; returns Enter, Done or Escape.
    EKeyCode ConfirmStartOperation(NNamedValues::EValue eOperation, std::string const& sDetail);
    // Asks for 5 s whether to cancel the running operation; true only for Enter.
    bool ConfirmCancelOperation(NNamedValues::EValue eOperation);

    // ---- Beeps

    void Beep(int iCount);
    // Beeps at the first call and then only when more than the interval has passed since
    // the last beep of this kind.
    void BeepAtInterval(CTimeInterval interval, int iCount);

    // Lets the operator choose the print spooler's printer driver.
    EKeyCode EditPrinterDriver(std::string const& sTitle);

    // ---- Cursor

    void HideCursor();
    void ShowCursor();
    void SetCursorPosition(int iColumn) { m_nCursor = iColumn; }

    // ---- Line editor (on the entry line, keeping the console's line 2 in step)

    // The character to store, or 0 when refused.
    char ProcessCharacter(char c) const;
    bool InsertCharacter(char c);
    void AdvanceCursor();
    bool DeleteCharacter();
    void ClearEntry();
    bool EntryIsEmpty() const;
    // Numbers: false (target untouched) when the field is empty.
    bool GetValue(int& iValue) const;
    bool GetValue(double& dValue) const;
    bool GetValue(std::string& sValue) const;
    bool GetValue(CDate& date) const;
    bool GetValue(CTime& time) const;

    // ---- Value editors

    // Edits a number, text, date or time in the entry line; T = int, double, std::string,
    // CDate, CTime. Callers clear m_fTextEntry before a number, date or time.
    template <class T>
    EKeyCode SubEdit(std::string const& sPrompt, TFormattedValue<T>* pValue, bool fReadOnly);
    // Free text.
    EKeyCode Edit(std::string const& sPrompt, TFormattedValue<std::string>* pValue, bool fReadOnly);
    // Free text that may not hold any of the refused characters (typing one beeps); use
    // csvFileTextRefused for texts stored in the data and options files.
    EKeyCode Edit(std::string const& sPrompt, TFormattedValue<std::string>* pValue, bool fReadOnly,
                  std::string_view svRefused);
    // An access code of at most iWidth characters ("-" by the point key, as in texts). The
    // line shows one "*" per character, so the code stands on no screen, stored line or
    // print-screen dump. On Enter or Done *psEntry is the typed text filled with blanks to
    // iWidth, as the text editor gives a field of that width; on Escape it is empty.
    EKeyCode EditSecret(std::string const& sPrompt, int iWidth, std::string* psEntry);
    // A choice; digit 1 picks the first choice, 2 the second and so on. With
    // fPassOtherKeys any other key is returned at once instead of beeping.
    EKeyCode Edit(std::string const& sPrompt, TFormattedValue<NNamedValues::EValue>* pChoice,
                  bool fReadOnly, bool fPassOtherKeys);
    // Yes/no: the prompt is marked while the flag is set; Change flips it and returns 14.
    EKeyCode Edit(std::string const& sPrompt, std::string const& sText, bool* pfFlag,
                  bool fReadOnly);
    // An item that cannot be changed: shows it and takes one key without waiting (255 for
    // none); the caller calls again to keep polling.
    EKeyCode Edit(std::string const& sPrompt, std::string const& sText);
    // The no/yes run-precision choice; yes needs at least five cycles.
    EKeyCode EditRunPrecision(std::string const& sPrompt,
                              TFormattedValue<NNamedValues::EValue>* pChoice, int iCycles);
    // The chamber insert, with the choices of the nominal cell size.
    EKeyCode EditSampleCup(std::string const& sPrompt, ESampleCup* peCup, int iNominalCellSize);
    // The same for an insert kept in its stored form (an int holding an ESampleCup).
    EKeyCode EditSampleCup(std::string const& sPrompt, std::int32_t* piCup, int iNominalCellSize);

    EKeyCode EditOptionGroup(CEditor& editor);
    EKeyCode EditQltyTestGroup(CQualityTestEditor& editor);

private:
    // Shows the entry line from the scroll offset on line 2 and updates the display.
    void ShowEntryLine();
    // The entry line, lengthened with blanks to hold at least n characters.
    void EnsureEntryLength(std::size_t n);
    template <class T> void ShowValue(TFormattedValue<T> const& value);
    template <class T> EKeyCode AcceptValue(TFormattedValue<T>* pValue, EKeyCode eKey);
    template <class TGroup> EKeyCode EditGroup(TGroup& editor);
    void ShowChoice(NNamedValues::EValue eChoice);

    CConsoleBase* m_pConsole;
    int m_iEntryWidth = 0;
    int m_iDecimals = 0;
    char m_cSeparator = '\0';
    std::array<std::string, 3> m_asLines;

public:
    // 0 when no cursor is shown in the entry field, else the column (from 1) where the next
    // character goes. Read after an editor: 1 means nothing was typed.
    int m_nCursor = 0;

private:
    int m_iPointPosition = 0;
    int m_iScrollOffset = 0;

public:
    // Set while a text (not a number) is edited.
    bool m_fTextEntry = false;

private:
    CTimeTimer m_BeepTimer;
    std::unique_ptr<CLPDConsoleSpoolers> m_pDefaultSpoolers;
    CConsoleSpoolers* m_pSpoolers = nullptr;
    // Characters the text editor refuses while it runs.
    std::string m_sRefused;
};
