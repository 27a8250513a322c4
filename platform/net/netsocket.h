// Non-blocking IPv4 sockets whose readiness arrives as window messages: a socket selected
// for a window and a message number gets that message posted when it can be read or
// written, when its connection completes or fails, and when its peer closes it.
//
//   wParam   the socket in the low 32 bits, its generation above (see IsCurrent)
//   lParam   event in the low 16 bits (eEvRead, eEvWrite, eEvConnect, eEvClose), the
//            error (errno, 0 for none) in the next 16
//
// Read and write are announced once and announced again only after the program has read
// (Recv) or has met a full socket (Send answering EWOULDBLOCK), so a handler never sees a
// flood of them. A connect always ends in a connect event, also when connect() refused at
// once: the connection's error comes with the event, never from Connect.
//
// Readiness is found by poll() in Poll, which every model with a selected socket calls from
// its idle work; tests call it themselves to pump. Main thread only.
#pragma once

#include "winbase.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CWinModel;

namespace NSocket
{
enum : unsigned int
{
    eEvRead = 1,
    eEvWrite = 2,
    eEvConnect = 16,
    eEvClose = 32
};

// -1 and the error on failure.
int OpenTcp(int& iError);
int OpenUdp(int& iError);
// Stops its events and closes it; 0 or the error.
int Close(int iSocket);

// Events of the socket as uMsg to hWnd of the model; uEvents 0 stops them. False for a socket
// not opened here.
bool Select(int iSocket, CWinModel& model, TWndHandle hWnd, unsigned int uMsg,
            unsigned int uEvents);
// Stops every selection aimed at the window; its window calls it when it goes.
void ForgetWindow(CWinModel const& model, TWndHandle hWnd);
// Whether a posted message still speaks of a selected socket of that generation.
bool IsCurrent(TWParam wParam);
inline int SocketOf(TWParam wParam)
{
    return static_cast<int>(wParam & 0xFFFFFFFFu);
}
inline unsigned int EventOf(TLParam lParam)
{
    return static_cast<unsigned int>(lParam) & 0xFFFFu;
}
inline int ErrorOf(TLParam lParam)
{
    return static_cast<int>((static_cast<unsigned int>(lParam) >> 16) & 0xFFFFu);
}
// Finds what the selected sockets are ready for and posts the messages; waits up to
// iTimeoutMs for the first (0: never waits). The number of messages posted.
int Poll(int iTimeoutMs);

// Addresses are in host order, first octet highest.
int Connect(int iSocket, std::uint32_t ulAddress, std::uint16_t uiPort);
int Bind(int iSocket, std::uint32_t ulAddress, std::uint16_t uiPort);
// The bound port, 0 when unknown.
std::uint16_t LocalPort(int iSocket);
// Bytes sent, or -1 with the error.
long Send(int iSocket, void const* p, std::size_t n, int& iError);
// Bytes read (0: the peer closed), or -1 with the error.
long Recv(int iSocket, void* p, std::size_t n, int& iError);
int SendTo(int iSocket, void const* p, std::size_t n, std::uint32_t ulAddress,
           std::uint16_t uiPort);
int BytesWaiting(int iSocket, std::size_t& n);
int SetNoDelay(int iSocket);
int SetBroadcast(int iSocket, bool fOn);

// Strictly a.b.c.d: four decimal parts of 1 to 3 digits, each at most 255.
bool ParseIPv4(std::string const& s, std::uint32_t& ulAddress);
// The limited broadcast address, or the broadcast address of one of this machine's
// interfaces.
bool IsBroadcastAddress(std::uint32_t ulAddress);
} // namespace NSocket
