/*
 * Passes the display, key, beep and dialogue calls made on the adapter through to the controller
 * console held in m_rConsole. Most calls are forwarded directly, some after a cast to the
 * console's own types. The editing calls go through UntilKey instead, so their callers get a real
 * key code and never eKeyNone.
 */
#include "analyzerconsole.h"

#include "controllerconsole.h"
#include "setupoptions.h"

namespace
{
// Repeats an edit while the console keeps its item on the screen after a refused entry.
template <class F> int UntilKey(F fnEdit)
{
    // The loop has no time limit or retry count: the caller's thread stays here until the edit
    // yields a key. The lambdas capture by reference, which holds because they run only before
    // this function returns.
    for (;;)
    {
        EKeyCode const eKey = fnEdit();
        if (eKey != eKeyNone)
            return eKey;
    }
}
} // namespace

bool CControllerConsoleAdapter::IsRemote() const
{
    return m_rConsole.Console().IsRemote();
}

EKeyCode CControllerConsoleAdapter::GetKey()
{
    return m_rConsole.GetKey();
}

void CControllerConsoleAdapter::Beep(int iCount)
{
    m_rConsole.Beep(iCount);
}

void CControllerConsoleAdapter::BeepAtInterval(unsigned long ulMilliseconds, int iCount)
{
    // The interval is cut to 32 bits. Where unsigned long has 64 bits, 4294967297 ms would become
    // 1 ms.
    m_rConsole.BeepAtInterval(CTimeInterval(static_cast<std::uint32_t>(ulMilliseconds)), iCount);
}

void CControllerConsoleAdapter::SetLinesWithValves(EValveState eFill, EValveState eExpansion,
                                                   EValveState eVent, EValveState eBypass,
                                                   std::string const& sLine1,
                                                   std::string const& sLine2, bool fFlag)
{
    // The four valve states share one type, so swapped arguments would still compile; keep the
    // order fill, expansion, vent, bypass.
    m_rConsole.SetLinesWithValves(eFill, eExpansion, eVent, eBypass, sLine1, sLine2, fFlag);
}

void CControllerConsoleAdapter::SetValveLine(EValveState eFill, EValveState eExpansion,
                                             EValveState eVent, EValveState eBypass)
{
    m_rConsole.SetValveLine(eFill, eExpansion, eVent, eBypass);
}

void CControllerConsoleAdapter::SetLines(std::string const& sLine1, std::string const& sLine2,
                                         bool fFlag)
{
    m_rConsole.SetLines(sLine1, sLine2, fFlag);
}

void CControllerConsoleAdapter::SetLine(int iLine, std::string const& sText, bool fFlag)
{
    // The cast checks no range, so iLine must already be the number of an ELine value.
    m_rConsole.SetLine(CControllerConsole::ELine(iLine), sText, fFlag);
}

void CControllerConsoleAdapter::SetMessage(CMessage const& message, bool fFlag)
{
    m_rConsole.SetMessage(message, fFlag);
}

void CControllerConsoleAdapter::SetMessageAndWait(CMessage const& message)
{
    m_rConsole.SetMessageAndWait(message);
}

int CControllerConsoleAdapter::ConfirmStartOperation(NNamedValues::EValue eContext,
                                                     std::string const& sText)
{
    return m_rConsole.ConfirmStartOperation(eContext, sText);
}

bool CControllerConsoleAdapter::ConfirmCancelOperation(NNamedValues::EValue eContext)
{
    return m_rConsole.ConfirmCancelOperation(eContext);
}

int CControllerConsoleAdapter::Edit(std::string const& sLabel, TText& value, bool fDisplayOnly,
                                    std::string_view svRefused)
{
    return UntilKey([&] { return m_rConsole.Edit(sLabel, &value, fDisplayOnly, svRefused); });
}

int CControllerConsoleAdapter::Edit(std::string const& sLabel, TChoice& choice, bool fDisplayOnly)
{
    return UntilKey([&] { return m_rConsole.Edit(sLabel, &choice, fDisplayOnly, true); });
}

int CControllerConsoleAdapter::EditExclusion(std::string const& sLine1, std::string const& sLine2,
                                             bool& fExcluded)
{
    return UntilKey([&] { return m_rConsole.Edit(sLine1, sLine2, &fExcluded, false); });
}

int CControllerConsoleAdapter::SubEdit(std::string const& sLabel, TFormattedValue<double>& value,
                                       bool fDisplayOnly)
{
    // Cleared once before the first pass and not restored afterwards, so the console keeps the
    // setting when this call returns.
    m_rConsole.m_fTextEntry = false;
    return UntilKey([&] { return m_rConsole.SubEdit(sLabel, &value, fDisplayOnly); });
}

int CControllerConsoleAdapter::EditSampleCup(std::string const& sLabel, std::int32_t& eCup,
                                             int iChamberVolume)
{
    // The console needs a pointer to an ESampleCup, hence the local copy. It lives outside the
    // lambda, so a repeated pass goes on with the same variable.
    ESampleCup e = ESampleCup(eCup);
    int const iKey = UntilKey([&] { return m_rConsole.EditSampleCup(sLabel, &e, iChamberVolume); });
    // Written back whatever key ended the edit; a caller that wants to drop the choice must decide
    // by the returned key.
    eCup = e;
    return iKey;
}
