/*
 * Turns client records and fixed screens into the LCD's byte stream. ShowClient picks the screen,
 * a draw method sends it whole, and CheckUpdateScreen then compares a fresh snapshot of the shown
 * record with m_sShadow and sends the differences. The shadow therefore has to match what was last
 * sent. m_uiShown equal to m_uiSlots means that no client is shown, which makes the refresh and
 * the mode mark do nothing. Every byte goes through Write, which does not report a failure to its
 * caller but sets m_fRedraw, and the next refresh repairs the screen.
 */
#include "physicalscreen.h"

#include "namedvalues.h"
#include "pcsettings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
constexpr unsigned char cubEsc = 0x1B;
constexpr NNamedValues::EValue ceInitialization = NNamedValues::EValue(1300);
constexpr NNamedValues::EValue ceRemoteOperation = NNamedValues::EValue(4701);
constexpr char cszNotConnected[] = "   Not Connected    ";
// AddClient copies exactly ciLineWidth characters of this text into a record line, so the text
// must fill the line; the extra 1 is the terminating null, which is not copied.
static_assert(sizeof(cszNotConnected) == STaskUIScreenData::ciLineWidth + 1);

std::string NamedText(NNamedValues::EValue eValue)
{
    return NNamedValues::String(eValue, NNamedValues::eEnglish).GetStringPtr();
}
} // namespace

CPhysicalScreen::CPhysicalScreen(unsigned short uiSlots)
    : CPhysicalScreen(uiSlots, CPcSettings::Instance().Device(EDevice::Lcd))
{
}

CPhysicalScreen::CPhysicalScreen(unsigned short uiSlots, std::string const& sDevice)
    : m_uiSlots(uiSlots), m_vpClients(uiSlots, nullptr), m_vsNames(uiSlots)
{
    Open(sDevice);
    static unsigned char const aubInit[] = {cubEsc, 'W'};
    Write(aubInit, sizeof(aubInit));
    // ShowClient returns early when the index is already shown, so m_uiShown must differ from
    // m_uiSlots here or the start screen would not be drawn.
    m_uiShown = 0;
    ShowClient(m_uiSlots);
}

CPhysicalScreen::~CPhysicalScreen()
{
    if (m_iLcd >= 0)
        ::close(m_iLcd);
}

void CPhysicalScreen::Open(std::string const& sDevice)
{
    // Non-blocking from the start: a FIFO without a reader must not hold up the console
    // process at start-up, and a display that stops reading must not stall the link.
    m_iLcd = ::open(sDevice.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // m_iLcd stays negative, and Write then drops its bytes while the rest of the class keeps its
    // state as usual.
    if (m_iLcd < 0)
        return;
    // Row and column bytes are binary (10 is column 10, not a new line): a terminal in the
    // way must pass every byte untouched.
    termios sTerm{};
    if (::isatty(m_iLcd) && ::tcgetattr(m_iLcd, &sTerm) == 0)
    {
        ::cfmakeraw(&sTerm);
        ::tcsetattr(m_iLcd, TCSANOW, &sTerm);
    }
}

void CPhysicalScreen::Write(void const* pv, std::size_t n)
{
    if (n == 0)
        return;
    if (m_iLcd < 0)
        return;
    ssize_t iWritten;
    // A signal may interrupt the call before a byte is written; that is no display failure, so the
    // write is tried again.
    do
        iWritten = ::write(m_iLcd, pv, n);
    while (iWritten < 0 && errno == EINTR);
    // This catches both -1, as from a full non-blocking device, and a short count. The remaining
    // bytes are not sent later, because a full redraw replaces them.
    if (iWritten != static_cast<ssize_t>(n))
        m_fRedraw = true;
}

void CPhysicalScreen::ClearDisplay()
{
    static unsigned char const aub[] = {cubEsc, 'l'};
    Write(aub, sizeof(aub));
}

void CPhysicalScreen::PlaceCursor(int iRow, int iColumn)
{
    // Clamping comes before the plus 1: row 5, column 20 becomes 3 and 19 and goes out as 4 and
    // 20.
    iRow = std::clamp(iRow, 0, ciRows - 1);
    iColumn = std::clamp(iColumn, 0, ciColumns - 1);
    unsigned char const aub[] = {cubEsc, 'm', static_cast<unsigned char>(iRow + 1),
                                 static_cast<unsigned char>(iColumn + 1)};
    Write(aub, sizeof(aub));
}

void CPhysicalScreen::ShowCursor()
{
    static unsigned char const aub[] = {cubEsc, 'C'};
    Write(aub, sizeof(aub));
}

void CPhysicalScreen::HideCursor()
{
    static unsigned char const aub[] = {cubEsc, 'c'};
    Write(aub, sizeof(aub));
}

void CPhysicalScreen::SendString(char const* pch, std::size_t n)
{
    Write(pch, n);
}

void CPhysicalScreen::SendString(char const* psz)
{
    if (psz)
        Write(psz, std::strlen(psz));
}

void CPhysicalScreen::RestoreCursor()
{
    // Works from the shadow, not the live record, so during a refresh it puts the cursor back
    // where the LCD last had it.
    if (!m_sShadow.m_fCursorVisible)
        return;
    PlaceCursor(m_sShadow.m_iCursorLine + 1, m_sShadow.m_iCursorColumn);
    ShowCursor();
}

void CPhysicalScreen::SendName(std::string const& sName)
{
    // A top line is at most one LCD row; anything longer would run into row 2.
    SendString(sName.data(), std::min<std::size_t>(sName.size(), ciColumns));
}

CPhysicalScreen::SShadow CPhysicalScreen::Snapshot(STaskUIScreenData const& sRecord)
{
    STaskUIScreenData sCopy;
    std::memcpy(static_cast<void*>(&sCopy), &sRecord, sizeof(sCopy));
    SShadow s;
    for (int i = 0; i < STaskUIScreenData::ciLineCount; ++i)
        std::memcpy(s.m_aachLines[i].data(), sCopy.m_aachLines[i], ciColumns);
    s.m_fCursorVisible = sCopy.m_ubCursorVisible != 0;
    s.m_iCursorLine = static_cast<int>((sCopy.m_ulCursorPosition >> 8) & 0xFF);
    s.m_iCursorColumn = static_cast<int>(sCopy.m_ulCursorPosition & 0xFF);
    s.m_fRemote = sCopy.m_ubRemote != 0;
    return s;
}

bool CPhysicalScreen::IsDisplayIndexValid(int iIndex) const
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    // It must stand before the vector access.
    return static_cast<unsigned>(iIndex) < m_uiSlots && m_vpClients[iIndex] != nullptr;
}

void CPhysicalScreen::ShowClient(int iIndex)
{
    if (iIndex == m_uiShown)
        return;
    if (m_fRemote)
    {
        // With no client marked as shown, the periodic refresh and SetModeMark leave the remote
        // screen alone.
        m_uiShown = m_uiSlots;
        DrawRemoteScreen();
        return;
    }
    // Anything out of range is "none shown": the start screen.
    m_uiShown =
        static_cast<unsigned>(iIndex) < m_uiSlots ? static_cast<unsigned short>(iIndex) : m_uiSlots;
    // An empty slot keeps its index in m_uiShown although the start screen is drawn; AddClient
    // relies on this to recognise the slot when its client arrives.
    if (IsDisplayIndexValid(m_uiShown))
        DrawClient(m_uiShown);
    else
        DrawStartScreen();
}

void CPhysicalScreen::DrawRemoteScreen()
{
    ClearDisplay();
    PlaceCursor(1, 0);
    SendName(NamedText(ceRemoteOperation));
    HideCursor();
}

void CPhysicalScreen::DrawStartScreen()
{
    ClearDisplay();
    PlaceCursor(2, 0);
    SendName(NNamedValues::VersionString(NNamedValues::eEnglish).GetStringPtr());
    PlaceCursor(3, 0);
    SendName(NamedText(ceInitialization));
    HideCursor();
}

void CPhysicalScreen::DrawClient(int iIndex)
{
    // The shadow is filled before anything is sent, since RestoreCursor reads it below and the
    // next refresh compares against it.
    m_sShadow = Snapshot(*m_vpClients[iIndex]);
    ClearDisplay();
    PlaceCursor(0, 0);
    SendName(m_vsNames[iIndex]);
    for (int i = 0; i < STaskUIScreenData::ciLineCount; ++i)
    {
        PlaceCursor(i + 1, 0);
        SendString(m_sShadow.m_aachLines[i].data(), ciColumns);
    }
    // The cursor comes last because writing the lines has moved the position.
    if (m_sShadow.m_fCursorVisible)
        RestoreCursor();
    else
        HideCursor();
}

void CPhysicalScreen::CheckUpdateScreen()
{
    if (m_fRedraw)
    {
        // Cleared before drawing, so that a write failing during this redraw can set it again for
        // the next refresh.
        m_fRedraw = false;
        if (m_fRemote)
            DrawRemoteScreen();
        else if (IsDisplayValid())
            DrawClient(m_uiShown);
        else
            DrawStartScreen();
        return;
    }
    if (!IsDisplayValid())
        return;
    SShadow const sNow = Snapshot(*m_vpClients[m_uiShown]);
    for (int i = 0; i < STaskUIScreenData::ciLineCount; ++i)
    {
        if (sNow.m_aachLines[i] == m_sShadow.m_aachLines[i])
            continue;
        // The cursor is hidden while the row is rewritten and then returned to its old place; a
        // new place in the record is handled after the loop.
        HideCursor();
        PlaceCursor(i + 1, 0);
        SendString(sNow.m_aachLines[i].data(), ciColumns);
        RestoreCursor();
    }
    if (!sNow.m_fCursorVisible && m_sShadow.m_fCursorVisible)
        HideCursor();
    if (sNow.m_fCursorVisible)
    {
        // A cursor that was hidden is placed and then shown, one that was visible is only moved,
        // and one that stayed put costs no bytes.
        bool const fMoved = sNow.m_iCursorLine != m_sShadow.m_iCursorLine ||
                            sNow.m_iCursorColumn != m_sShadow.m_iCursorColumn;
        if (!m_sShadow.m_fCursorVisible)
        {
            PlaceCursor(sNow.m_iCursorLine + 1, sNow.m_iCursorColumn);
            ShowCursor();
        }
        else if (fMoved)
            PlaceCursor(sNow.m_iCursorLine + 1, sNow.m_iCursorColumn);
    }
    // Replaced last, because the comparisons and RestoreCursor above need the old state.
    m_sShadow = sNow;
}

void CPhysicalScreen::AddClient(int iIndex, std::string const& sName, STaskUIScreenData* pRecord)
{
    if (static_cast<unsigned>(iIndex) >= m_uiSlots)
        return;
    m_vsNames[iIndex] = sName;
    m_vpClients[iIndex] = pRecord;
    if (!pRecord)
        return;
    // The new client takes the display if no client is shown or if its slot is the shown one.
    // Otherwise the display stays as it is and the new record's first line is overwritten with the
    // notice.
    if (!IsDisplayValid() || m_uiShown == static_cast<unsigned>(iIndex))
    {
        // Forget the index so that ShowClient draws it even when it is the one "shown".
        if (m_uiShown == static_cast<unsigned>(iIndex))
            m_uiShown = m_uiSlots;
        ShowClient(iIndex);
    }
    else
        std::memcpy(pRecord->m_aachLines[0], cszNotConnected, STaskUIScreenData::ciLineWidth);
}

void CPhysicalScreen::UpdateClient(int iIndex, std::string const& sName)
{
    if (!IsDisplayIndexValid(iIndex) || m_vsNames[iIndex] == sName)
        return;
    m_vsNames[iIndex] = sName;
    // The name is stored even when the slot is not on the display; DrawClient sends it once the
    // slot is shown.
    if (iIndex != m_uiShown || m_fRemote)
        return;
    PlaceCursor(0, 0);
    SendName(sName);
    RestoreCursor();
}

void CPhysicalScreen::RemoveClient(int iIndex)
{
    if (static_cast<unsigned>(iIndex) >= m_uiSlots)
        return;
    m_vpClients[iIndex] = nullptr;
    m_vsNames[iIndex].clear();
    if (iIndex != m_uiShown)
        return;
    // The occupied slot with the lowest index takes over the display.
    for (int i = 0; i < m_uiSlots; ++i)
        if (m_vpClients[i])
        {
            ShowClient(i);
            return;
        }
}

void CPhysicalScreen::RemoveAllClients()
{
    for (int i = 0; i < m_uiSlots; ++i)
        RemoveClient(i);
}

void CPhysicalScreen::SetRemoteMode(bool fOn)
{
    for (STaskUIScreenData* p : m_vpClients)
        if (p)
            p->m_ubRemote = fOn ? 1 : 0;
    if (fOn && !m_fRemote)
    {
        // Set before ShowClient, which chooses the remote screen by this flag; the same order
        // holds when it is cleared below. Leaving remote mode goes to slot 0, whichever client was
        // shown before.
        m_fRemote = true;
        ShowClient(m_uiSlots);
    }
    else if (!fOn && m_fRemote)
    {
        m_fRemote = false;
        ShowClient(0);
    }
}

void CPhysicalScreen::SetModeMark(EModeDisplay eMode)
{
    if (!IsDisplayValid())
        return;
    HideCursor();
    PlaceCursor(0, ciColumns - 1);
    // The mark covers the last column of the name row. In standard mode that column gets back the
    // name's 20th character, or a blank if the name is shorter.
    char ch = ' ';
    if (eMode == eModeFunction)
        ch = '+';
    else if (eMode == eModeSelect)
        ch = '*';
    else if (m_vsNames[m_uiShown].size() >= static_cast<std::size_t>(ciColumns))
        ch = m_vsNames[m_uiShown][ciColumns - 1];
    SendString(&ch, 1);
    RestoreCursor();
}
