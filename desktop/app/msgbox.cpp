#include "msgbox.h"

#include "documentlog.h"
#include "utf8.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace
{
constexpr int s_iWouldBlock = 10035; // the socket layer's "try again later"

struct SSocketStep
{
    int m_iCode;
    wchar_t const* m_pszName;
};

SSocketStep const s_aSocketSteps[] = {
    {0, L"Accept"},      {1, L"Bind"},
    {2, L"CloseSocket"}, {3, L"Connect"},
    {4, L"IoctlSocket"}, {5, L"Listen"},
    {6, L"Recv"},        {7, L"Send"},
    {8, L"SendTo"},      {9, L"GetSockOpt"},
    {10, L"SetSockOpt"}, {11, L"Socket"},
    {12, L"WSAStartup"}, {13, L"WSAAsyncSelect"},
    {14, L"WSACleanup"},
};

// Socket error numbers of the instrument link's platform (10000 and up) and the system
// error each stands for; the numbers without one have texts of their own.
struct SSocketCode
{
    int m_iCode;
    int m_iErrno;
    char const* m_pszText;
};

SSocketCode const s_aSocketCodes[] = {
    {10004, EINTR, nullptr},
    {10009, EBADF, nullptr},
    {10013, EACCES, nullptr},
    {10014, EFAULT, nullptr},
    {10022, EINVAL, nullptr},
    {10024, EMFILE, nullptr},
    {10035, EWOULDBLOCK, nullptr},
    {10036, EINPROGRESS, nullptr},
    {10037, EALREADY, nullptr},
    {10038, ENOTSOCK, nullptr},
    {10039, EDESTADDRREQ, nullptr},
    {10040, EMSGSIZE, nullptr},
    {10041, EPROTOTYPE, nullptr},
    {10042, ENOPROTOOPT, nullptr},
    {10043, EPROTONOSUPPORT, nullptr},
    {10044, ESOCKTNOSUPPORT, nullptr},
    {10045, EOPNOTSUPP, nullptr},
    {10046, EPFNOSUPPORT, nullptr},
    {10047, EAFNOSUPPORT, nullptr},
    {10048, EADDRINUSE, nullptr},
    {10049, EADDRNOTAVAIL, nullptr},
    {10050, ENETDOWN, nullptr},
    {10051, ENETUNREACH, nullptr},
    {10052, ENETRESET, nullptr},
    {10053, ECONNABORTED, nullptr},
    {10054, ECONNRESET, nullptr},
    {10055, ENOBUFS, nullptr},
    {10056, EISCONN, nullptr},
    {10057, ENOTCONN, nullptr},
    {10058, ESHUTDOWN, nullptr},
    {10059, ETOOMANYREFS, nullptr},
    {10060, ETIMEDOUT, nullptr},
    {10061, ECONNREFUSED, nullptr},
    {10062, ELOOP, nullptr},
    {10063, ENAMETOOLONG, nullptr},
    {10064, EHOSTDOWN, nullptr},
    {10065, EHOSTUNREACH, nullptr},
    {10066, ENOTEMPTY, nullptr},
    {10068, EUSERS, nullptr},
    {10069, EDQUOT, nullptr},
    {10070, ESTALE, nullptr},
    {10071, EREMOTE, nullptr},
    {10091, 0, "The network subsystem is not ready"},
    {10092, 0, "The socket version is not supported"},
    {10093, 0, "The socket layer has not been started"},
    {10101, 0, "The connection is being shut down"},
    {11001, 0, "Host not found"},
    {11002, 0, "Host not found, try again"},
    {11003, 0, "The name server failed for good"},
    {11004, 0, "The name has no address"},
};

CStr Trimmed(CStr const& sText)
{
    CStr s(sText);
    s.Trim();
    return s;
}

bool IsWouldBlock(int iError)
{
    // The platform's number, and the system's own for the same condition.
    return iError == s_iWouldBlock || iError == EWOULDBLOCK || iError == EAGAIN;
}

CStr SystemText(int iCode)
{
    int iErrno = iCode;
    for (SSocketCode const& code : s_aSocketCodes)
        if (code.m_iCode == iCode)
        {
            if (code.m_pszText)
                return CStr(FromUtf8(code.m_pszText));
            iErrno = code.m_iErrno;
        }
    if (iErrno <= 0)
        return CStr();
    char const* const psz = ::strerrordesc_np(iErrno);
    return psz ? CStr(FromUtf8(psz)) : CStr();
}

// The document store's file errors and messages reach the user through here.
void ShowDocumentError(int iCode, CStr const& sPath)
{
    ReportFileError(iCode, sPath);
}
void ShowDocumentText(CStr const& sText)
{
    CMsgBox().Show(sText);
}
void PostDocumentText(CStr const& sText)
{
    CMsgBox().PostUnique(sText);
}
[[maybe_unused]] bool const s_fDocumentShowersSet =
    (SetFileErrorShower(&ShowDocumentError), SetDocumentMessageShower(&ShowDocumentText),
     SetDocumentMessagePoster(&PostDocumentText), true);
} // namespace

void CMsgBox::Log(CStr const& sText)
{
    CStr const s = Trimmed(sText);
    if (!s.IsEmpty())
        CLogger::Instance().Report(s, eMsgLog, nullptr, true);
}

void CMsgBox::PostUnique(CStr const& sText, bool fPostStyle)
{
    CStr const s = Trimmed(sText);
    if (!s.IsEmpty())
        CLogger::Instance().Report(s, eMsgPostUnique, nullptr, fPostStyle);
}

void CMsgBox::PostUnique(unsigned int uiTextId, bool fPostStyle)
{
    Deliver(Trimmed(CStr(uiTextId)), eMsgPostUnique, nullptr, fPostStyle, false);
}

void CMsgBox::Post(CStr const& sText, bool fPostStyle)
{
    CStr const s = Trimmed(sText);
    if (!s.IsEmpty())
        Deliver(s, eMsgPost, nullptr, fPostStyle, false);
}

void CMsgBox::Show(CStr const& sText, CWnd* pParent)
{
    CStr const s = Trimmed(sText);
    if (!s.IsEmpty())
        Deliver(s, eMsgShow, pParent, false, false);
}

void CMsgBox::Show(unsigned int uiTextId, CWnd* pParent)
{
    Deliver(Trimmed(CStr(uiTextId)), eMsgShow, pParent, false, false);
}

void CMsgBox::AskYesNo(CStr const& sText, CWnd* pParent)
{
    CStr const s = Trimmed(sText);
    if (!s.IsEmpty())
        Deliver(s, eMsgAskYesNo, pParent, true, true);
}

void CMsgBox::AskYesNo(unsigned int uiTextId, CWnd* pParent)
{
    Deliver(Trimmed(CStr(uiTextId)), eMsgAskYesNo, pParent, true, true);
}

void CMsgBox::AskYesNoCancel(CStr const& sText, CWnd* pParent)
{
    CStr const s = Trimmed(sText);
    if (!s.IsEmpty())
        Deliver(s, eMsgAskYesNoCancel, pParent, true, true);
}

void CMsgBox::AskOkCancel(CStr const& sText, CWnd* pParent)
{
    CStr const s = Trimmed(sText);
    if (!s.IsEmpty())
        Deliver(s, eMsgAskOkCancel, pParent, true, true);
}

void CMsgBox::AskOkCancel(unsigned int uiTextId, CWnd* pParent)
{
    Deliver(Trimmed(CStr(uiTextId)), eMsgAskOkCancel, pParent, true, true);
}

void CMsgBox::Deliver(CStr const& sText, int iKind, CWnd* pParent, bool fPostStyle, bool fAsks)
{
    int const iAnswer = CLogger::Instance().Report(sText, iKind, pParent, fPostStyle);
    if (fAsks)
        m_iAnswer = iAnswer;
}

bool CMsgBox::OpenLog()
{
    return CLogger::Instance().Open();
}

bool CMsgBox::IsLogOpen()
{
    return CLogger::Instance().IsOpen();
}

void CMsgBox::ShowLogWindow(bool fShow)
{
    if (CLogUIInterface* pUI = CLogger::Instance().GetLogUI())
        pUI->ShowLogWindow(fShow);
}

CFileSpec CMsgBox::GetLogFileSpec()
{
    CLogUIInterface* pUI = CLogger::Instance().GetLogUI();
    return pUI ? pUI->GetLogFile() : CFileSpec();
}

void CMsgBox::ShowFileError(int iCode, CFileSpec const& file)
{
    ReportFileError(iCode, file.GetPath());
}

void CMsgBox::LogSocketError(int iError, int iStep)
{
    if (iError == 0 || IsWouldBlock(iError))
        return;
    CStr const sStep = GetSocketStepName(iStep);
    if (sStep.IsEmpty())
        return;
    CStr const sError = GetSocketErrorText(iError);
    if (sError.IsEmpty())
        return;
    CMsgBox().Log(sStep + CStr(L" - ") + sError);
}

int ReportFileError(int iCode, CStr const& sPath)
{
    if (sPath.IsEmpty())
        return eAnswerOkYes;
    CStr const sError =
        iCode < 1000 ? CStr(FromUtf8(std::strerror(iCode)))
                     : CStr(static_cast<unsigned int>(iCode + CMsgBox::eContainerErrorTextOffset));
    CStr sMessage(FormatFromStringId(CMsgBox::eFileErrorText) % sPath.Text() % iCode %
                  sError.Text());
    sMessage.Trim();
    return CLogger::Instance().Report(sMessage, eMsgShow, nullptr, false);
}

CStr FormatSystemError(int iCode)
{
    CStr const sSystem = SystemText(iCode);
    if (sSystem.IsEmpty())
        return CStr();
    return CStr(FormatFromStringId(CMsgBox::eSystemErrorText) % iCode % sSystem.Text());
}

CStr GetSocketErrorText(int iError)
{
    if (iError == 0 || IsWouldBlock(iError))
        return CStr();
    return FormatSystemError(iError);
}

CStr GetSocketStepName(int iStep)
{
    for (SSocketStep const& step : s_aSocketSteps)
        if (step.m_iCode == iStep)
            return CStr(step.m_pszName);
    return CStr();
}
