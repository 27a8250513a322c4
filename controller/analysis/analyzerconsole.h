// CAnalyzerConsole: the part of a module's console (CControllerConsole) that the analyzer
// uses: the valve line with two text lines under it, messages, the start and cancel
// questions, the editors of the review, keys and the beeper. The analyzer is written
// against this alone, so that a test can script it and the control process hands it the
// module's real console through CControllerConsoleAdapter.
//
// Every edit returns the key that ended it: 13 Enter, 23 store and stop, 27 Escape, 14 the
// exclusion toggle, or another key. The caller owns the console; the analyzer keeps no
// pointer to it between calls.
#pragma once

#include "amtypes.h"
#include "formattedvalue.h"
#include "keycode.h"
#include "message.h"

#include <string>
#include <string_view>

class CAnalyzerConsole
{
public:
    using TChoice = TFormattedValue<NNamedValues::EValue>;
    using TText = TFormattedValue<std::string>;

    // True while the PC operates the instrument.
    virtual bool IsRemote() const = 0;
    // The next key without waiting; eKeyNone when there is none.
    virtual EKeyCode GetKey() = 0;
    virtual void Beep(int iCount) = 0;
    // Beeps unless less than the interval (ms) has passed since the last such beep.
    virtual void BeepAtInterval(unsigned long ulMilliseconds, int iCount) = 0;

    // The valve line and the two text lines under it.
    virtual void SetLinesWithValves(EValveState eFill, EValveState eExpansion, EValveState eVent,
                                    EValveState eBypass, std::string const& sLine1,
                                    std::string const& sLine2, bool fFlag) = 0;
    virtual void SetValveLine(EValveState eFill, EValveState eExpansion, EValveState eVent,
                              EValveState eBypass) = 0;
    virtual void SetLines(std::string const& sLine1, std::string const& sLine2, bool fFlag) = 0;
    virtual void SetLine(int iLine, std::string const& sText, bool fFlag) = 0;

    // Shown, beeping when the message asks for it.
    virtual void SetMessage(CMessage const& message, bool fFlag) = 0;
    // Shown for at most 5 s; a key ends the wait and is consumed.
    virtual void SetMessageAndWait(CMessage const& message) = 0;

    // Waits for 23, 13 or 27 and returns it.
    virtual int ConfirmStartOperation(NNamedValues::EValue eContext, std::string const& sText) = 0;
    // True when the operator confirmed the cancellation within 5 s.
    virtual bool ConfirmCancelOperation(NNamedValues::EValue eContext) = 0;

    // A text entry; svRefused are characters the entry does not take.
    virtual int Edit(std::string const& sLabel, TText& value, bool fDisplayOnly,
                     std::string_view svRefused) = 0;
    // A choice among named values (yes/no included), preset to the current choice.
    virtual int Edit(std::string const& sLabel, TChoice& choice, bool fDisplayOnly) = 0;
    // The exclusion toggle of one cycle, shown as two result lines.
    virtual int EditExclusion(std::string const& sLine1, std::string const& sLine2,
                              bool& fExcluded) = 0;
    // A number within the value's limits and format.
    virtual int SubEdit(std::string const& sLabel, TFormattedValue<double>& value,
                        bool fDisplayOnly) = 0;
    // A choice among the sample cups that the chamber volume has.
    virtual int EditSampleCup(std::string const& sLabel, std::int32_t& eCup,
                              int iChamberVolume) = 0;

    virtual ~CAnalyzerConsole() = default;
};

class CControllerConsole;

// The module's console as the analyzer sees it. The console's editors keep an item on the
// screen (255) after an entry they refused; the adapter asks again until a key ends it.
class CControllerConsoleAdapter : public CAnalyzerConsole
{
public:
    explicit CControllerConsoleAdapter(CControllerConsole& console) : m_rConsole(console) {}

    bool IsRemote() const override;
    EKeyCode GetKey() override;
    void Beep(int iCount) override;
    void BeepAtInterval(unsigned long ulMilliseconds, int iCount) override;
    void SetLinesWithValves(EValveState eFill, EValveState eExpansion, EValveState eVent,
                            EValveState eBypass, std::string const& sLine1,
                            std::string const& sLine2, bool fFlag) override;
    void SetValveLine(EValveState eFill, EValveState eExpansion, EValveState eVent,
                      EValveState eBypass) override;
    void SetLines(std::string const& sLine1, std::string const& sLine2, bool fFlag) override;
    void SetLine(int iLine, std::string const& sText, bool fFlag) override;
    void SetMessage(CMessage const& message, bool fFlag) override;
    void SetMessageAndWait(CMessage const& message) override;
    int ConfirmStartOperation(NNamedValues::EValue eContext, std::string const& sText) override;
    bool ConfirmCancelOperation(NNamedValues::EValue eContext) override;
    int Edit(std::string const& sLabel, TText& value, bool fDisplayOnly,
             std::string_view svRefused) override;
    int Edit(std::string const& sLabel, TChoice& choice, bool fDisplayOnly) override;
    int EditExclusion(std::string const& sLine1, std::string const& sLine2,
                      bool& fExcluded) override;
    int SubEdit(std::string const& sLabel, TFormattedValue<double>& value,
                bool fDisplayOnly) override;
    int EditSampleCup(std::string const& sLabel, std::int32_t& eCup, int iChamberVolume) override;

private:
    CControllerConsole& m_rConsole;
};
