#include "controllerconsole.h"

#include "consolespoolers.h"
#include "setupoptions.h"
#include "timer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <type_traits>

namespace
{
using NNamedValues::EValue;

constexpr double cdKeyPauseSeconds = 0.2;
constexpr std::size_t cnWidth = CControllerConsole::ciLineWidth;

// Named values of the console's own texts.
constexpr EValue ceSystemError = EValue(3700);
constexpr EValue ceUserError = EValue(3702);
constexpr EValue ceEnterToStart = EValue(3901);
constexpr EValue ceEnterToCancel = EValue(3902);
constexpr EValue ceEscapeToCancel = EValue(3903);
constexpr EValue ceOperationCanceled = EValue(3906);
constexpr EValue ceOutOfRange = EValue(4000);
constexpr EValue ceInvalidDate = EValue(4001);
constexpr EValue ceInvalidTime = EValue(4002);
constexpr EValue ceTooFewCycles = EValue(4003);
constexpr EValue ceNoPrinterDrivers = EValue(4107);
constexpr EValue cePrinterDriverNotFound = EValue(4108);

void PauseAfterKey()
{
    CTimer::SleepFor(cdKeyPauseSeconds);
}

bool IsAcceptKey(int iKey)
{
    return iKey == eKeyEnter || iKey == eKeyDone;
}

char ValveChar(EValveState eState)
{
    return eState == eValveOpen ? 'O' : 'X';
}

// One line of a screen dump: the text between double quotes, ended for the serial port.
std::string QuotedLine(std::string const& sText)
{
    return '"' + sText + "\"\r\n";
}

// Codes of the chamber inserts' choices for a nominal cell size, in the order of ESampleCup.
struct SCupChoices
{
    int iCellSize;
    EValue eFirst;
    int iCount;
};

SCupChoices const s_asCupChoices[] = {
    {1, EValue(303), 2},
    {10, EValue(305), 3},
    {100, EValue(308), 3},
    {2000, EValue(311), 3},
};
} // namespace

CControllerConsole::CControllerConsole(CConsoleBase* pConsole)
    : m_pConsole(pConsole), m_pDefaultSpoolers(std::make_unique<CLPDConsoleSpoolers>()),
      m_pSpoolers(m_pDefaultSpoolers.get())
{
    m_asLines[eContextLine].clear();
    m_asLines[ePromptLine].assign(cnWidth, ' ');
    m_asLines[eEntryLine].assign(cnWidth, ' ');
    // Suspended, so that the first BeepAtInterval beeps at once.
    m_BeepTimer.Reset();
    m_BeepTimer.Suspend();
}

CControllerConsole::~CControllerConsole() = default;

void CControllerConsole::SetSpoolers(CConsoleSpoolers* pSpoolers)
{
    m_pSpoolers = pSpoolers ? pSpoolers : m_pDefaultSpoolers.get();
}

std::string CControllerConsole::Text(NNamedValues::EValue eValue)
{
    return NNamedValues::String(eValue, NNamedValues::eSetupLanguage).GetStringPtr();
}

EKeyCode CControllerConsole::GetKey()
{
    EKeyCode const eKey = m_pConsole->GetKey();
    if (eKey != eKeyPrintScreen && eKey != eKeyVersion)
        return eKey;
    std::string sDump;
    if (eKey == eKeyPrintScreen)
    {
        sDump = QuotedLine(m_pConsole->GetUnitString());
        for (std::string const& sLine : m_asLines)
            sDump += QuotedLine(sLine);
    }
    else
    {
        sDump =
            QuotedLine(NNamedValues::VersionString(NNamedValues::eSetupLanguage).GetStringPtr());
    }
    // A beep is all the operator hears of a lost dump: a message would overwrite the
    // editor that asked for the key.
    if (!m_pSpoolers->Transmit(sDump))
        m_pConsole->Beep(1);
    return eKeyNone;
}

// ---- Lines

void CControllerConsole::WriteLine(ELine eLine, std::string const& sText, bool fMark)
{
    std::string& sLine = m_asLines[eLine];
    sLine = sText;
    if (sLine.size() < cnWidth)
        sLine.resize(cnWidth, ' ');
    if (fMark)
        sLine[cnWidth - 1] = '*';
    m_pConsole->SetLine(eLine, sLine.c_str());
}

void CControllerConsole::SetLine(ELine eLine, std::string const& sText, bool fMark)
{
    WriteLine(eLine, sText, fMark);
    HideCursor();
    m_pConsole->UpdateDisplay();
}

void CControllerConsole::SetLines(std::string const& sText1, std::string const& sText2, bool fMark)
{
    WriteLine(ePromptLine, sText1, fMark);
    WriteLine(eEntryLine, sText2);
    HideCursor();
    m_pConsole->UpdateDisplay();
}

void CControllerConsole::SetLines(std::string const& sText0, std::string const& sText1,
                                  std::string const& sText2, bool fMark)
{
    WriteLine(eContextLine, sText0);
    SetLines(sText1, sText2, fMark);
}

void CControllerConsole::SetLineWithContext(std::string const& sContext, ELine eLine,
                                            std::string const& sText, bool fMark)
{
    WriteLine(eContextLine, sContext);
    SetLine(eLine, sText, fMark);
}

std::string CControllerConsole::FormatValves(EValveState eValve0, EValveState eValve1,
                                             EValveState eValve2, EValveState eValve3)
{
    std::string s(7, ' ');
    s += ValveChar(eValve0);
    s += '-';
    s += ValveChar(eValve1);
    s += eValve3 == eValveOpen ? '=' : '-';
    s += ValveChar(eValve2);
    return s;
}

void CControllerConsole::SetValveLine(EValveState eValve0, EValveState eValve1, EValveState eValve2,
                                      EValveState eValve3)
{
    SetLine(eContextLine, FormatValves(eValve0, eValve1, eValve2, eValve3));
}

void CControllerConsole::SetLineWithValves(EValveState eValve0, EValveState eValve1,
                                           EValveState eValve2, EValveState eValve3, ELine eLine,
                                           std::string const& sText, bool fMark)
{
    WriteLine(eContextLine, FormatValves(eValve0, eValve1, eValve2, eValve3));
    SetLine(eLine, sText, fMark);
}

void CControllerConsole::SetLinesWithValves(EValveState eValve0, EValveState eValve1,
                                            EValveState eValve2, EValveState eValve3,
                                            std::string const& sText1, std::string const& sText2,
                                            bool fMark)
{
    WriteLine(eContextLine, FormatValves(eValve0, eValve1, eValve2, eValve3));
    SetLines(sText1, sText2, fMark);
}

void CControllerConsole::Replace(ELine eLine, std::string const& sText, int iPosition)
{
    std::string sLine = m_asLines[eLine];
    std::size_t const nPosition = iPosition > 0 ? static_cast<std::size_t>(iPosition) : 0;
    if (sLine.size() < nPosition + sText.size())
        sLine.resize(nPosition + sText.size(), ' ');
    sLine.replace(nPosition, sText.size(), sText);
    WriteLine(eLine, sLine);
    m_pConsole->UpdateDisplay();
}

void CControllerConsole::Clear()
{
    std::string const sBlank(cnWidth, ' ');
    WriteLine(eContextLine, sBlank);
    SetLines(sBlank, sBlank);
}

// ---- Messages

void CControllerConsole::SetMessage(CMessage const& message, bool fMark)
{
    SetLines(message.GetFirstLine(), message.GetSecondLine(), fMark);
    if (message.Beep())
        Beep(1);
}

void CControllerConsole::SetMessageWithContext(std::string const& sContext, CMessage const& message,
                                               bool fMark)
{
    WriteLine(eContextLine, sContext);
    SetMessage(message, fMark);
}

void CControllerConsole::SetMessageAndWait(CMessage const& message)
{
    SetMessage(message);
    CTimer timer(5.0, 0.2, 0.0);
    while (!timer.IsExpired())
    {
        if (GetKey() != eKeyNone)
            return;
        timer.Sleep();
    }
}

// ---- Confirmations

EKeyCode CControllerConsole::ConfirmStartOperation(NNamedValues::EValue eOperation,
                                                   std::string const& sDetail)
{
    if (sDetail.empty())
        SetLines(Text(eOperation), Text(ceEnterToStart), Text(ceEscapeToCancel));
    else
        SetLines(Text(eOperation), sDetail, Text(ceEnterToStart));
    for (;;)
    {
        EKeyCode const eKey = GetKey();
        if (IsAcceptKey(eKey) || eKey == eKeyEscape)
            return eKey;
        if (eKey != eKeyNone)
            Beep(1);
        PauseAfterKey();
    }
}

bool CControllerConsole::ConfirmCancelOperation(NNamedValues::EValue eOperation)
{
    std::string const sOperation = Text(eOperation);
    SetMessageWithContext(sOperation, CMessage(ceEnterToCancel));
    CTimer timer(5.0, 0.1, 0.0);
    while (!timer.IsExpired())
    {
        EKeyCode const eKey = GetKey();
        if (eKey == eKeyEnter)
        {
            SetMessageWithContext(sOperation, CMessage(ceOperationCanceled));
            CTimer::SleepFor(2.0);
            return true;
        }
        if (eKey != eKeyNone)
            return false;
        timer.Sleep();
    }
    return false;
}

// ---- Beeps

void CControllerConsole::Beep(int iCount)
{
    m_pConsole->Beep(iCount);
    m_pConsole->UpdateDisplay();
}

void CControllerConsole::BeepAtInterval(CTimeInterval interval, int iCount)
{
    if (!m_BeepTimer.IsSuspended() && m_BeepTimer.Elapsed() <= interval.m_ulMs)
        return;
    Beep(iCount);
    m_BeepTimer.Reset();
}

EKeyCode CControllerConsole::EditPrinterDriver(std::string const& sTitle)
{
    m_iScrollOffset = 0;
    std::vector<std::string> const asDrivers = m_pSpoolers->GetPrinterDrivers();
    if (asDrivers.empty())
    {
        SetMessageAndWait(CError(ceSystemError, ceNoPrinterDrivers, std::string(), false));
        return eKeyEnter;
    }
    auto const it =
        std::find(asDrivers.begin(), asDrivers.end(), m_pSpoolers->GetCurrentPrinterDriver());
    std::size_t nDriver = 0;
    if (it == asDrivers.end())
        SetMessageAndWait(CError(ceSystemError, cePrinterDriverNotFound, std::string(), false));
    else
        nDriver = static_cast<std::size_t>(it - asDrivers.begin());
    SetLines(sTitle, asDrivers[nDriver]);
    EKeyCode eKey;
    for (;;)
    {
        eKey = GetKey();
        if (IsAcceptKey(eKey))
            break;
        if (eKey == eKeyEscape)
            return eKeyEscape;
        if (eKey == eKeyChange)
        {
            nDriver = (nDriver + 1) % asDrivers.size();
            SetLine(eEntryLine, asDrivers[nDriver]);
        }
        else if (eKey != eKeyNone)
            Beep(1);
        PauseAfterKey();
    }
    if (!m_pSpoolers->SetPrinterDriver(asDrivers[nDriver]))
    {
        // The old driver stays; the operator is told and the option offered again.
        SetMessageAndWait(CError(ceSystemError, cePrinterDriverNotFound, std::string(), false));
        return eKeyNone;
    }
    return eKey;
}

// ---- Cursor

void CControllerConsole::HideCursor()
{
    m_nCursor = 0;
    m_pConsole->HideCursor();
}

void CControllerConsole::ShowCursor()
{
    m_pConsole->ShowCursor(eEntryLine, m_nCursor - 1);
}

// ---- Line editor

void CControllerConsole::ShowEntryLine()
{
    std::string const& sLine = m_asLines[eEntryLine];
    std::size_t const nOffset =
        std::min(sLine.size(), static_cast<std::size_t>(std::max(m_iScrollOffset, 0)));
    std::string sShown = sLine.substr(nOffset, cnWidth);
    sShown.resize(cnWidth, ' ');
    m_pConsole->SetLine(eEntryLine, sShown.c_str());
    m_pConsole->UpdateDisplay();
}

void CControllerConsole::EnsureEntryLength(std::size_t n)
{
    if (m_asLines[eEntryLine].size() < n)
        m_asLines[eEntryLine].resize(n, ' ');
}

char CControllerConsole::ProcessCharacter(char c) const
{
    auto const ub = static_cast<unsigned char>(c);
    // C0 and C1 controls; the key codes above 127 (valves, lights, PC commands) are C1.
    if (ub < 0x20 || (ub >= 0x7f && ub < 0xa0))
        return 0;
    char cStore = 0;
    if (c == '.')
    {
        if (m_iDecimals == 0 || m_iPointPosition == 0)
            cStore = m_cSeparator;
    }
    else if (c >= '0' && c <= '9')
        cStore = c;
    else if (m_iDecimals == 0 && m_fTextEntry)
        cStore = c;
    if (cStore != 0 && m_sRefused.find(cStore) != std::string::npos)
        return 0;
    return cStore;
}

bool CControllerConsole::InsertCharacter(char c)
{
    if (m_nCursor == 0)
        return false;
    char cStore;
    if (m_nCursor == 1)
    {
        // Judged as in the cleared field it will go into; a refused key leaves the value
        // shown as it was.
        int const iPointPosition = m_iPointPosition;
        m_iPointPosition = 0;
        cStore = ProcessCharacter(c);
        m_iPointPosition = iPointPosition;
        if (cStore == 0)
            return false;
        ClearEntry();
    }
    else
    {
        cStore = ProcessCharacter(c);
        if (cStore == 0)
            return false;
    }
    if (cStore == '.' && m_iDecimals > 0)
        m_iPointPosition = m_nCursor;
    std::size_t const nPlace = static_cast<std::size_t>(m_iScrollOffset + m_nCursor - 1);
    // The line always ends with a blank behind the last place typed into.
    EnsureEntryLength(nPlace + 2);
    m_asLines[eEntryLine][nPlace] = cStore;
    AdvanceCursor();
    ShowEntryLine();
    return true;
}

void CControllerConsole::AdvanceCursor()
{
    if (m_nCursor == m_iEntryWidth)
        HideCursor();
    else if (m_iPointPosition != 0 && m_nCursor - m_iPointPosition == m_iDecimals)
        HideCursor();
    else if (m_nCursor < ciLineWidth)
    {
        ++m_nCursor;
        ShowCursor();
    }
    else
        ++m_iScrollOffset;
}

bool CControllerConsole::DeleteCharacter()
{
    std::string& sLine = m_asLines[eEntryLine];
    if (m_nCursor == 0 || m_nCursor == 1)
    {
        std::size_t const nField =
            std::min(sLine.size(), static_cast<std::size_t>(std::max(m_iEntryWidth, 0)));
        std::size_t const nLast = sLine.find_last_not_of(' ', nField == 0 ? 0 : nField - 1);
        if (nField > 0 && nLast != std::string::npos)
        {
            m_nCursor = static_cast<int>(nLast) + 1;
            m_iScrollOffset = 0;
            if (m_nCursor > ciLineWidth)
            {
                m_iScrollOffset = m_nCursor - ciLineWidth;
                m_nCursor = ciLineWidth;
            }
        }
        if (m_nCursor == 0)
            return false;
    }
    else if (m_iScrollOffset > 0)
        --m_iScrollOffset;
    else
        --m_nCursor;
    std::size_t const nPlace = static_cast<std::size_t>(m_iScrollOffset + m_nCursor - 1);
    EnsureEntryLength(nPlace + 1);
    sLine[nPlace] = ' ';
    if (m_nCursor == m_iPointPosition)
        m_iPointPosition = 0;
    ShowCursor();
    ShowEntryLine();
    return true;
}

void CControllerConsole::ClearEntry()
{
    std::string sLine = m_asLines[eEntryLine];
    std::size_t const nWidth = static_cast<std::size_t>(std::max(m_iEntryWidth, 0));
    sLine.replace(0, std::min(nWidth, sLine.size()), std::string(nWidth, ' '));
    WriteLine(eEntryLine, sLine);
    m_iPointPosition = 0;
    m_nCursor = 1;
    m_iScrollOffset = 0;
    m_pConsole->ShowCursor(eEntryLine, 0);
    m_pConsole->UpdateDisplay();
}

bool CControllerConsole::EntryIsEmpty() const
{
    std::string const& sLine = m_asLines[eEntryLine];
    std::size_t const nWidth = static_cast<std::size_t>(std::max(m_iEntryWidth, 0));
    if (sLine.size() < nWidth)
        return false;
    return sLine.find_first_not_of(' ') >= nWidth;
}

bool CControllerConsole::GetValue(int& iValue) const
{
    if (EntryIsEmpty())
        return false;
    long const l = std::strtol(m_asLines[eEntryLine].c_str(), nullptr, 10);
    // A long is wider than an int on a PC: a field of many digits ends at the int's limits.
    iValue = static_cast<int>(std::clamp<long>(l, INT_MIN, INT_MAX));
    return true;
}

bool CControllerConsole::GetValue(double& dValue) const
{
    if (EntryIsEmpty())
        return false;
    dValue = std::strtod(m_asLines[eEntryLine].c_str(), nullptr);
    return true;
}

bool CControllerConsole::GetValue(std::string& sValue) const
{
    sValue = m_asLines[eEntryLine];
    return true;
}

bool CControllerConsole::GetValue(CDate& date) const
{
    date = CDate(std::string_view(m_asLines[eEntryLine]));
    return true;
}

bool CControllerConsole::GetValue(CTime& time) const
{
    time = CTime(std::string_view(m_asLines[eEntryLine]));
    return true;
}

// ---- Value editors

template <class T> void CControllerConsole::ShowValue(TFormattedValue<T> const& value)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
        WriteLine(eEntryLine, value.GetValueString(true, 0));
    else if constexpr (std::is_same_v<T, std::string>)
        WriteLine(eEntryLine, value.GetValueString(true));
    else if constexpr (std::is_same_v<T, CDate>)
        WriteLine(eEntryLine, value.GetValue().GetValueString());
    else
        WriteLine(eEntryLine, value.GetValue().GetValueString(true, true));
}

template <class T>
EKeyCode CControllerConsole::AcceptValue(TFormattedValue<T>* pValue, EKeyCode eKey)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
    {
        T tTyped{};
        if (!GetValue(tTyped))
            return eKey;
        T tBase = tTyped;
        // A factor of 0 would only come from a broken type; the number is then taken as is.
        if (!pValue->IsBaseUnitInForce() && pValue->GetFactor() != T{})
            tBase = tTyped / pValue->GetFactor();
        T const tMinimum = pValue->GetMinimum();
        T const tMaximum = pValue->GetMaximum();
        if (tBase >= tMinimum && tBase <= tMaximum)
        {
            pValue->SetValue(tBase);
            return eKey;
        }
        std::string const sLimits = pValue->Format(pValue->ConvertUnits(tMinimum), 0) + " -> " +
                                    pValue->Format(pValue->ConvertUnits(tMaximum), 0);
        SetMessageAndWait(CError(ceUserError, ceOutOfRange, sLimits, false));
        return eKeyNone;
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        std::string sValue;
        GetValue(sValue);
        // Only the value shown before editing can still hold a refused character.
        if (!m_sRefused.empty())
            std::erase_if(sValue,
                          [this](char c) { return m_sRefused.find(c) != std::string::npos; });
        pValue->SetValue(sValue);
        return eKey;
    }
    else
    {
        T tTyped;
        GetValue(tTyped);
        if (tTyped.IsValid() && tTyped.IsInRange())
        {
            pValue->SetValue(tTyped);
            return eKey;
        }
        EValue const eText = std::is_same_v<T, CDate> ? ceInvalidDate : ceInvalidTime;
        SetMessageAndWait(CError(ceUserError, eText, std::string(), false));
        return eKeyNone;
    }
}

template <class T>
EKeyCode CControllerConsole::SubEdit(std::string const& sPrompt, TFormattedValue<T>* pValue,
                                     bool fReadOnly)
{
    SValueFormat sFormat;
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
        sFormat = pValue->IsBaseUnitInForce() ? pValue->GetFormat() : pValue->GetFormat2();
    else
        sFormat = pValue->GetFormat();
    m_iEntryWidth = sFormat.m_iWidth;
    m_iDecimals = sFormat.m_iPrecision;
    m_cSeparator = sFormat.m_cSeparator;

    WriteLine(ePromptLine, sPrompt);
    ShowValue(*pValue);
    std::size_t const nPoint = m_asLines[eEntryLine].find('.');
    m_iPointPosition = nPoint == std::string::npos ? 0 : static_cast<int>(nPoint) + 1;
    m_iScrollOffset = 0;
    if (fReadOnly)
        HideCursor();
    else
    {
        m_nCursor = 1;
        ShowCursor();
    }
    m_pConsole->UpdateDisplay();

    EKeyCode eKey;
    for (;;)
    {
        eKey = GetKey();
        if (IsAcceptKey(eKey))
            break;
        if (eKey == eKeyEscape)
            return eKeyEscape;
        if (eKey == eKeyChange && fReadOnly)
            return eKeyChange;
        if (eKey != eKeyNone && fReadOnly)
            continue;
        if (eKey == eKeyChange || eKey == eKeyBackspace || eKey == eKeyDelete)
        {
            if (!DeleteCharacter())
                Beep(1);
        }
        else if (eKey == eKeyClear)
            ClearEntry();
        else if (eKey != eKeyNone)
        {
            if (!InsertCharacter(static_cast<char>(eKey)))
                Beep(1);
        }
        PauseAfterKey();
    }
    return AcceptValue(pValue, eKey);
}

template EKeyCode CControllerConsole::SubEdit<int>(std::string const&, TFormattedValue<int>*, bool);
template EKeyCode CControllerConsole::SubEdit<double>(std::string const&, TFormattedValue<double>*,
                                                      bool);
template EKeyCode CControllerConsole::SubEdit<std::string>(std::string const&,
                                                           TFormattedValue<std::string>*, bool);
template EKeyCode CControllerConsole::SubEdit<CDate>(std::string const&, TFormattedValue<CDate>*,
                                                     bool);
template EKeyCode CControllerConsole::SubEdit<CTime>(std::string const&, TFormattedValue<CTime>*,
                                                     bool);

EKeyCode CControllerConsole::Edit(std::string const& sPrompt, TFormattedValue<std::string>* pValue,
                                  bool fReadOnly)
{
    m_fTextEntry = true;
    return SubEdit(sPrompt, pValue, fReadOnly);
}

EKeyCode CControllerConsole::Edit(std::string const& sPrompt, TFormattedValue<std::string>* pValue,
                                  bool fReadOnly, std::string_view svRefused)
{
    m_sRefused = svRefused;
    EKeyCode const eKey = Edit(sPrompt, pValue, fReadOnly);
    m_sRefused.clear();
    return eKey;
}

EKeyCode CControllerConsole::EditSecret(std::string const& sPrompt, int iWidth,
                                        std::string* psEntry)
{
    std::size_t const nWidth = static_cast<std::size_t>(std::clamp(iWidth, 1, ciLineWidth));
    m_fTextEntry = true;
    m_iDecimals = 0;
    m_iPointPosition = 0;
    m_iScrollOffset = 0;
    m_cSeparator = '-';
    std::string sTyped;
    auto const fnShow = [&]
    {
        WriteLine(eEntryLine, std::string(sTyped.size(), '*'));
        m_nCursor = static_cast<int>(sTyped.size() < nWidth ? sTyped.size() + 1 : nWidth);
        ShowCursor();
        m_pConsole->UpdateDisplay();
    };
    WriteLine(ePromptLine, sPrompt);
    fnShow();
    EKeyCode eKey;
    for (;;)
    {
        eKey = GetKey();
        if (IsAcceptKey(eKey) || eKey == eKeyEscape)
            break;
        if (eKey == eKeyChange || eKey == eKeyBackspace || eKey == eKeyDelete)
        {
            if (sTyped.empty())
                Beep(1);
            else
                sTyped.pop_back();
        }
        else if (eKey == eKeyClear)
            sTyped.clear();
        else if (eKey != eKeyNone)
        {
            char const c = ProcessCharacter(static_cast<char>(eKey));
            if (c == 0 || sTyped.size() >= nWidth)
                Beep(1);
            else
                sTyped += c;
        }
        if (eKey != eKeyNone)
            fnShow();
        PauseAfterKey();
    }
    HideCursor();
    m_fTextEntry = false;
    if (eKey == eKeyEscape)
        sTyped.clear();
    else
        sTyped.resize(nWidth, ' ');
    *psEntry = sTyped;
    // The copy here goes; the caller's is the caller's to wipe.
    std::fill(sTyped.begin(), sTyped.end(), '\0');
    return eKey;
}

void CControllerConsole::ShowChoice(NNamedValues::EValue eChoice)
{
    SetLine(eEntryLine, Text(eChoice));
}

EKeyCode CControllerConsole::Edit(std::string const& sPrompt,
                                  TFormattedValue<NNamedValues::EValue>* pChoice, bool fReadOnly,
                                  bool fPassOtherKeys)
{
    m_iScrollOffset = 0;
    m_fTextEntry = false;
    EValue const eMinimum = pChoice->GetMinimum();
    EValue const eMaximum = std::max(pChoice->GetMaximum(), eMinimum);
    EValue eCurrent = std::clamp(pChoice->GetValue(), eMinimum, eMaximum);
    SetLines(sPrompt, Text(eCurrent));
    std::int64_t const llChoices = std::int64_t(eMaximum) - eMinimum + 1;
    EKeyCode eKey;
    for (;;)
    {
        eKey = GetKey();
        if (IsAcceptKey(eKey))
            break;
        if (eKey == eKeyEscape)
            return eKeyEscape;
        if (eKey == eKeyNone || fReadOnly)
        {
            // nothing to do
        }
        else if (eKey == eKeyChange)
        {
            eCurrent = eCurrent >= eMaximum ? eMinimum : EValue(eCurrent + 1);
            ShowChoice(eCurrent);
        }
        else if (eKey >= '1' && eKey - '1' < llChoices)
        {
            eCurrent = EValue(eMinimum + (eKey - '1'));
            ShowChoice(eCurrent);
        }
        else if (fPassOtherKeys)
            return eKey;
        else
            Beep(1);
        PauseAfterKey();
    }
    pChoice->SetValue(eCurrent);
    return eKey;
}

EKeyCode CControllerConsole::Edit(std::string const& sPrompt, std::string const& sText,
                                  bool* pfFlag, bool fReadOnly)
{
    m_iScrollOffset = 0;
    m_fTextEntry = false;
    bool fDummy = false;
    bool& fFlag = pfFlag ? *pfFlag : fDummy;
    WriteLine(ePromptLine, sPrompt, fFlag);
    SetLine(eEntryLine, sText);
    for (;;)
    {
        EKeyCode const eKey = GetKey();
        if (IsAcceptKey(eKey) || eKey == eKeyEscape)
            return eKey;
        if (eKey == eKeyChange && !fReadOnly)
        {
            fFlag = !fFlag;
            SetLine(ePromptLine, sPrompt, fFlag);
            return eKeyChange;
        }
        if (eKey != eKeyNone && !fReadOnly)
            Beep(1);
        PauseAfterKey();
    }
}

EKeyCode CControllerConsole::Edit(std::string const& sPrompt, std::string const& sText)
{
    m_iScrollOffset = 0;
    m_fTextEntry = false;
    SetLines(sPrompt, sText);
    EKeyCode const eKey = GetKey();
    if (eKey == eKeyChange || eKey == eKeyDone || eKey == eKeyClear || eKey == eKeyEscape)
        Beep(1);
    return eKey;
}

EKeyCode CControllerConsole::EditRunPrecision(std::string const& sPrompt,
                                              TFormattedValue<NNamedValues::EValue>* pChoice,
                                              int iCycles)
{
    m_iScrollOffset = 0;
    m_fTextEntry = false;
    EValue eCurrent = pChoice->GetValue();
    SetLines(sPrompt, Text(eCurrent));
    EKeyCode eKey;
    for (;;)
    {
        eKey = GetKey();
        if (IsAcceptKey(eKey))
            break;
        if (eKey == eKeyEscape)
            return eKeyEscape;
        if (eKey == '1' || eKey == '2')
        {
            eCurrent = eKey == '1' ? NNamedValues::eNo : NNamedValues::eYes;
            ShowChoice(eCurrent);
        }
        else if (eKey == eKeyChange)
        {
            eCurrent =
                eCurrent >= pChoice->GetMaximum() ? pChoice->GetMinimum() : EValue(eCurrent + 1);
            ShowChoice(eCurrent);
        }
        else if (eKey != eKeyNone)
            Beep(1);
        PauseAfterKey();
    }
    pChoice->SetValue(eCurrent);
    if (eCurrent == NNamedValues::eYes && iCycles <= 4)
    {
        SetMessageAndWait(CError(ceUserError, ceTooFewCycles, std::string(), false));
        return eKeyNone;
    }
    return eKey;
}

EKeyCode CControllerConsole::EditSampleCup(std::string const& sPrompt, ESampleCup* peCup,
                                           int iNominalCellSize)
{
    SCupChoices sChoices{iNominalCellSize, EValue(704), 1};
    for (SCupChoices const& s : s_asCupChoices)
        if (s.iCellSize == iNominalCellSize)
            sChoices = s;
    int iPosition = *peCup;
    if (iPosition < 0 || iPosition >= sChoices.iCount)
        iPosition = 0;
    TFormattedValue<EValue> choice(EValue(sChoices.eFirst + iPosition), sChoices.eFirst,
                                   EValue(sChoices.eFirst + sChoices.iCount - 1));
    EKeyCode const eKey = Edit(sPrompt, &choice, false, false);
    // Escape keeps the insert as it was, even one the cell size does not offer.
    if (IsAcceptKey(eKey))
        *peCup = ESampleCup(choice.GetValue() - sChoices.eFirst);
    return eKey;
}

EKeyCode CControllerConsole::EditSampleCup(std::string const& sPrompt, std::int32_t* piCup,
                                           int iNominalCellSize)
{
    ESampleCup eCup = ESampleCup(*piCup);
    EKeyCode const eKey = EditSampleCup(sPrompt, &eCup, iNominalCellSize);
    *piCup = eCup;
    return eKey;
}

template <class TGroup> EKeyCode CControllerConsole::EditGroup(TGroup& editor)
{
    m_iScrollOffset = 0;
    if constexpr (std::is_same_v<TGroup, CEditor>)
        SetLine(eContextLine, Text(editor.Title()));
    else
        SetLine(eContextLine, editor.Title());
    typename TGroup::TOption option(editor.GetFirstOption(), editor.GetFirstOption(),
                                    ceOptionGroupEnd);
    for (;;)
    {
        int const iKey = editor.EditOption(option, *this);
        if (iKey == eKeyDone || iKey == eKeyEscape)
            return EKeyCode(iKey);
        if (iKey == eKeyEnter)
        {
            if (option.GetValue() == editor.GetLastOption())
                return eKeyEnter;
            editor.IncrementOption(option);
        }
        else if (iKey == eKeyNone)
            PauseAfterKey(); // an item that only polls must not spin the process
    }
}

EKeyCode CControllerConsole::EditOptionGroup(CEditor& editor)
{
    return EditGroup(editor);
}

EKeyCode CControllerConsole::EditQltyTestGroup(CQualityTestEditor& editor)
{
    return EditGroup(editor);
}
