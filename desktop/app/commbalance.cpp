#include "commbalance.h"

#include "defaults.h"
#include "inifile.h"
#include "msgbox.h"
#include "utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace
{
bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsReadingChar(char c)
{
    return c != '\0' && std::strchr("-0123456789.", c) != nullptr;
}
} // namespace

CCommBalance::CCommBalance()
{
    m_PollTimer.SetHandler(this);
}

CCommBalance::~CCommBalance()
{
    Close();
    // Listeners that outlive the balance must not reach back into it.
    for (CCommBalanceEvH* pListener : m_vpListeners)
        pListener->m_pBalance = nullptr;
    m_vpListeners.clear();
}

CCommBalance* CCommBalance::Instance()
{
    static CCommBalance s_Balance;
    if (!s_Balance.m_fOpen)
        s_Balance.Open();
    return &s_Balance;
}

void CCommBalance::Open()
{
    Close();
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    int iBalances = 0;
    ini.ReadInt(CIniFile::ePrivate, CStr(L"Balances"), iBalances, 0);
    if (iBalances <= 0)
        return;
    CStr sPort;
    ini.ReadString(CIniFile::ePrivate, CStr(L"BalancePort"), sPort, 25, CStr(L"COM1"));
    if (sPort.GetLength() < 4)
        return;
    CStr sParams;
    ini.ReadString(CIniFile::ePrivate, CStr(L"BalanceParam"), sParams, 25, CStr(L"9600,n,7,2"));

    std::string sError;
    if (m_Port.Open(ToUtf8(sPort.Text()), ToUtf8(sParams.Text()), sError))
    {
        m_fOpen = true;
        m_fReportFailure = true;
        m_PollTimer.Start(ePollMs);
        return;
    }
    if (m_fReportFailure)
        CMsgBox().PostUnique(eOpenFailedText);
    m_fReportFailure = false;
    Close();
}

void CCommBalance::Close()
{
    m_PollTimer.Stop();
    m_Port.Close();
    m_uiReadingLength = 0;
    m_acReading[0] = '\0';
    m_fSkipToLineEnd = false;
    m_fOpen = false;
}

void CCommBalance::Poll()
{
    if (!m_fOpen)
        return;
    char acBytes[eReadBytes];
    while (m_Port.BytesWaiting() > 0)
    {
        long n = m_Port.Read(acBytes, sizeof acBytes);
        if (n <= 0)
            break;
        while (n > 0)
        {
            Scan(acBytes, static_cast<std::size_t>(n));
            // A listener may have closed the balance.
            if (!m_fOpen)
                return;
            n = m_Port.Read(acBytes, sizeof acBytes);
        }
    }
    m_PollTimer.Start(ePollMs);
}

void CCommBalance::Scan(char const* pBytes, std::size_t uiCount)
{
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        char const c = pBytes[i];
        if (m_fSkipToLineEnd)
        {
            m_fSkipToLineEnd = !IsLineEnd(c);
            continue;
        }
        if (c == ' ')
            continue;
        if (IsReadingChar(c))
        {
            m_acReading[m_uiReadingLength++] = c;
            m_acReading[m_uiReadingLength] = '\0';
            // A run this long is no reading; it is dropped with the rest of its line rather
            // than left to block every later one.
            if (m_uiReadingLength == eMaxReading)
            {
                m_uiReadingLength = 0;
                m_acReading[0] = '\0';
                m_fSkipToLineEnd = true;
            }
            continue;
        }
        EndReading();
        m_fSkipToLineEnd = !IsLineEnd(c);
    }
}

void CCommBalance::EndReading()
{
    if (m_uiReadingLength == 0)
        return;
    double dValue = 0;
    char const* const pEnd = m_acReading + m_uiReadingLength;
    // Independent of the locale: a decimal comma must not change what the balance means.
    std::from_chars_result const r =
        std::from_chars(m_acReading, pEnd, dValue, std::chars_format::fixed);
    m_uiReadingLength = 0;
    m_acReading[0] = '\0';
    // "-" or "." alone, as some balances send while unstable, is no reading of 0.
    if (r.ec == std::errc())
        Deliver(dValue);
}

void CCommBalance::Deliver(double dValue)
{
    // A listener may go, or bring another, while it is told.
    std::vector<CCommBalanceEvH*> const vpListeners = m_vpListeners;
    for (CCommBalanceEvH* pListener : vpListeners)
        if (std::find(m_vpListeners.begin(), m_vpListeners.end(), pListener) != m_vpListeners.end())
            pListener->BalanceValueReceived(dValue);
}

CCommBalanceEvH::~CCommBalanceEvH()
{
    if (!m_pBalance)
        return;
    std::erase(m_pBalance->m_vpListeners, this);
}

void CCommBalanceEvH::SetBalance(CCommBalance* pBalance)
{
    if (!pBalance || pBalance->m_vpListeners.size() >= CCommBalance::eMaxListeners)
        return;
    // Bound elsewhere before: leave that list, so that it keeps no stale listener.
    if (m_pBalance && m_pBalance != pBalance)
        std::erase(m_pBalance->m_vpListeners, this);
    m_pBalance = pBalance;
    std::vector<CCommBalanceEvH*>& vp = pBalance->m_vpListeners;
    vp.push_back(this);
    if (vp.size() >= 2 && vp[vp.size() - 2] == this)
        vp.pop_back();
}
