/*
 * Turns keypad characters into key codes and queues them, along with the PC's front-end commands,
 * for individual modules. The caller's select loop drives input: InitFDSet adds the device,
 * ProcessChars reads what is ready, and HandleChar translates each character under the current
 * mode. A translated key goes to the module last picked in select mode, whereas the PC operations
 * name their module on each call. Both routes end in WriteMessage, which finds the module's queue,
 * so SetOutputPipe has to come first for anything to be delivered.
 */
#include "physicalkeypad.h"

#include "keycode.h"
#include "pcsettings.h"
#include "physicalscreen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// No key: the character is dropped.
constexpr int ciNothing = -1;

// Characters that are not named keys pass through unchanged if IsOperatorByte accepts them. The
// rest give ciNothing, which lies outside the byte range and so cannot be mistaken for a code.
int StandardCode(unsigned char ch)
{
    switch (ch)
    {
    case 'C':
        return eKeyChange;
    case 'E':
        return eKeyEnter;
    case 'S':
        return eKeyDone;
    case 'X':
        return eKeyClear;
    default:
        return CPhysicalKeyPad::IsOperatorByte(ch) ? ch : ciNothing;
    }
}

int FunctionCode(unsigned char ch)
{
    switch (ch)
    {
    case 'E':
        return eKeyService;
    case 'S':
        return eKeyDone;
    case 'X':
        return eKeyEscape;
    case '.':
        return eKeyCalibrate;
    case '0':
        return eKeyZero;
    case '1':
        return eKeyManual;
    case '2':
        return eKeySetup;
    case '3':
        return eKeyTransmit;
    case '4':
        return eKeyAnalyze;
    case '5':
        return eKeyReview;
    case '6':
        return eKeyPrint;
    case '7':
    case '8':
    case '9':
        return ch;
    default:
        return ciNothing;
    }
}
} // namespace

CPhysicalKeyPad::CPhysicalKeyPad(CPhysicalScreen& rScreen, int iSlots)
    : CPhysicalKeyPad(rScreen, iSlots, CPcSettings::Instance().Device(EDevice::Keypad))
{
}

// The slot count is clamped in each initializer because m_iSlots is declared after both vectors
// and is therefore not yet set when they are built. A negative count gives zero slots, and
// IsModuleValid then refuses every module.
CPhysicalKeyPad::CPhysicalKeyPad(CPhysicalScreen& rScreen, int iSlots, std::string const& sDevice)
    : m_rScreen(rScreen), m_vpQueues(iSlots > 0 ? iSlots : 0, nullptr),
      m_vpOwnQueues(iSlots > 0 ? iSlots : 0), m_iSlots(iSlots > 0 ? iSlots : 0)
{
    Open(sDevice);
}

CPhysicalKeyPad::~CPhysicalKeyPad()
{
    if (m_iKeypad >= 0)
        ::close(m_iKeypad);
}

void CPhysicalKeyPad::Open(std::string const& sDevice)
{
    // Non-blocking mode keeps both this open and later reads from stalling the thread, and
    // O_NOCTTY stops a terminal device from becoming the process's controlling terminal.
    m_iKeypad = ::open(sDevice.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_iKeypad < 0)
        return;
    struct stat st
    {
    };
    if (::fstat(m_iKeypad, &st) == 0 && S_ISFIFO(st.st_mode))
    {
        // A FIFO read alone reads as ended whenever no writer has it open; holding the
        // write side too keeps it waiting for the next writer instead.
        int const iBoth = ::open(sDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // If the second open fails, the read-only descriptor stays in use.
        if (iBoth >= 0)
        {
            ::close(m_iKeypad);
            m_iKeypad = iBoth;
        }
    }
    // One character per key: a terminal in the way must neither wait for a line nor
    // translate anything.
    termios sTerm{};
    if (::isatty(m_iKeypad) && ::tcgetattr(m_iKeypad, &sTerm) == 0)
    {
        ::cfmakeraw(&sTerm);
        ::tcsetattr(m_iKeypad, TCSANOW, &sTerm);
    }
}

void CPhysicalKeyPad::SetOutputPipe(int iModule, CKeyPipeQueue* pQueue)
{
    if (IsModuleValid(iModule))
        m_vpQueues[iModule] = pQueue;
}

void CPhysicalKeyPad::SetOutputPipe(int iModule, int iDescriptor)
{
    if (!IsModuleValid(iModule))
        return;
    std::unique_ptr<CKeyPipeQueue>& pOwn = m_vpOwnQueues[iModule];
    if (iDescriptor < 0)
    {
        // The raw pointer is cleared before its queue is destroyed, so m_vpQueues is not left
        // dangling. This also detaches a queue supplied by the caller, without deleting it.
        m_vpQueues[iModule] = nullptr;
        pOwn.reset();
        return;
    }
    if (!pOwn)
        pOwn = std::make_unique<CKeyPipeQueue>();
    pOwn->SetDescriptor(iDescriptor);
    m_vpQueues[iModule] = pOwn.get();
}

int CPhysicalKeyPad::MaxFD(int iDescriptor) const
{
    return m_iKeypad > iDescriptor ? m_iKeypad : iDescriptor;
}

void CPhysicalKeyPad::InitFDSet(fd_set* pSet) const
{
    // FD_SET on a descriptor at or above FD_SETSIZE would write outside the set, so such a keypad
    // is never selected on; ProcessChars applies the same test before FD_ISSET.
    if (m_iKeypad >= 0 && m_iKeypad < FD_SETSIZE && !m_fAtEnd)
        FD_SET(m_iKeypad, pSet);
}

void CPhysicalKeyPad::ProcessChars(fd_set const* pReadable, bool fDiscard)
{
    if (m_iKeypad < 0 || m_iKeypad >= FD_SETSIZE || m_fAtEnd || !FD_ISSET(m_iKeypad, pReadable))
        return;
    unsigned char aub[cnReadChunk];
    ssize_t const n = ::read(m_iKeypad, aub, sizeof(aub));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
    {
        // The device is gone (a pseudo-terminal whose other side closed reads as an
        // error for ever): stop selecting on it rather than spin.
        m_fAtEnd = true;
        return;
    }
    // Discarding happens after the read so that the device is drained: unread characters would
    // keep select returning at once and would act as keys when remote mode ends. Discarded
    // characters leave the mode as it was.
    if (n < 0 || fDiscard)
        return;
    for (ssize_t i = 0; i < n; ++i)
        HandleChar(aub[i]);
}

void CPhysicalKeyPad::SetMode(int iMode)
{
    m_iMode = iMode;
    m_rScreen.SetModeMark(static_cast<CPhysicalScreen::EModeDisplay>(iMode));
}

void CPhysicalKeyPad::ResetShiftMode()
{
    SetMode(CPhysicalScreen::eModeStandard);
}

// The mode persists between calls, so a sequence may be split across reads. For example, A then C
// then 3 goes from function to select mode, shows index 2, makes module 2 current and returns to
// standard, with nothing sent.
void CPhysicalKeyPad::HandleChar(unsigned char ch)
{
    int iCode = ciNothing;
    switch (m_iMode)
    {
    case CPhysicalScreen::eModeFunction:
        if (ch == 'C')
        {
            SetMode(CPhysicalScreen::eModeSelect);
            return;
        }
        iCode = ch == 'A' ? ciNothing : FunctionCode(ch);
        // Function mode lasts for one key, even one that has no function code.
        SetMode(CPhysicalScreen::eModeStandard);
        break;
    case CPhysicalScreen::eModeSelect:
        // Digits 1-9 map to indexes 0-8. An index the screen rejects leaves the current module
        // unchanged, but select mode still ends.
        if (ch >= '1' && ch <= '9' && m_rScreen.IsDisplayIndexValid(ch - '1'))
        {
            m_rScreen.ShowClient(ch - '1');
            m_iCurrentModule = ch - '1';
        }
        SetMode(CPhysicalScreen::eModeStandard);
        return;
    default:
        if (ch == 'A')
        {
            SetMode(CPhysicalScreen::eModeFunction);
            return;
        }
        iCode = StandardCode(ch);
        break;
    }
    if (iCode != ciNothing)
    {
        unsigned char const ub = static_cast<unsigned char>(iCode);
        WriteMessage(m_iCurrentModule, &ub, 1);
    }
}

// With the command range at 128-150, bytes 127 and 151 pass while 128, 150 and 255 are refused.
bool CPhysicalKeyPad::IsOperatorByte(unsigned char ub)
{
    return ub < eKeyOpenValve0 || (ub > eKeyClearMessageQueue && ub != eKeyNone);
}

bool CPhysicalKeyPad::WriteMessage(int iModule, unsigned char const* p, std::size_t n)
{
    if (!IsModuleValid(iModule) || !m_vpQueues[iModule])
        return false;
    return m_vpQueues[iModule]->Push(p, n);
}

// Unlike IsOperatorByte, this lets 128-141 through, because those are single-byte codes that the
// PC may send.
bool CPhysicalKeyPad::PressKey(int iModule, std::uint8_t ubCode)
{
    if ((ubCode >= eKeyStartAnalysis && ubCode <= eKeyClearMessageQueue) || ubCode == eKeyNone)
        return false;
    return WriteMessage(iModule, &ubCode, 1);
}

bool CPhysicalKeyPad::StartFrontEndAnalysis(int iModule, SStartAnalysis const& sStart)
{
    unsigned char aub[1 + SStartAnalysis::eSize];
    CWireWriter w(aub);
    w.U8(eKeyStartAnalysis);
    sStart.Encode(w);
    return WriteMessage(iModule, aub, sizeof(aub));
}

// The buffer is 1 + 188 + 1 = 190 bytes. Since sizeof(aub) is what gets sent, the array size must
// match the fields written exactly, here and in the other builders.
bool CPhysicalKeyPad::StartFrontEndZeroVolume(int iModule, SStartAnalysis const& sStart,
                                              signed char sbInsert)
{
    unsigned char aub[1 + SStartAnalysis::eSize + 1];
    CWireWriter w(aub);
    w.U8(eKeyZeroVolume);
    sStart.Encode(w);
    w.S8(sbInsert);
    return WriteMessage(iModule, aub, sizeof(aub));
}

// The volume precedes the insert byte, giving 1 + 188 + 4 + 1 = 194 bytes.
bool CPhysicalKeyPad::StartFrontEndVolumeScale(int iModule, SStartAnalysis const& sStart,
                                               float fReferenceVolume, signed char sbInsert)
{
    unsigned char aub[1 + SStartAnalysis::eSize + 4 + 1];
    CWireWriter w(aub);
    w.U8(eKeyVolumeScale);
    sStart.Encode(w);
    w.F32(fReferenceVolume);
    w.S8(sbInsert);
    return WriteMessage(iModule, aub, sizeof(aub));
}

bool CPhysicalKeyPad::WriteCodeAndFloat(int iModule, std::uint8_t ubCode, float f)
{
    unsigned char aub[1 + 4];
    CWireWriter w(aub);
    w.U8(ubCode);
    w.F32(f);
    return WriteMessage(iModule, aub, sizeof(aub));
}

bool CPhysicalKeyPad::CalibrateTemperatureOffset(int iModule, float fTemperature)
{
    return WriteCodeAndFloat(iModule, eKeyTemperatureOffset, fTemperature);
}

bool CPhysicalKeyPad::CalibratePressureScale(int iModule, float fPressure)
{
    return WriteCodeAndFloat(iModule, eKeyPressureScale, fPressure);
}

bool CPhysicalKeyPad::ResetPressureCalibration(int iModule)
{
    unsigned char const ub = eKeyResetPressureCalibration;
    return WriteMessage(iModule, &ub, 1);
}

bool CPhysicalKeyPad::SetAMCalibration(int iModule, SCalibrationData const& s)
{
    unsigned char aub[1 + SCalibrationData::eSize];
    CWireWriter w(aub);
    w.U8(eKeySetAMCalibration);
    // Field by field in the record's own order, which is the reader's layout.
    w.U32(static_cast<std::uint32_t>(s.m_lPressureOffset));
    w.U32(static_cast<std::uint32_t>(s.m_lPressureOffsetTime));
    w.F32(s.m_fPressureScale);
    w.U32(static_cast<std::uint32_t>(s.m_lPressureScaleTime));
    w.U32(static_cast<std::uint32_t>(s.m_lTemperatureOffset));
    w.U32(static_cast<std::uint32_t>(s.m_lTemperatureOffsetTime));
    for (float f : s.m_afCellVolume)
        w.F32(f);
    for (std::int32_t l : s.m_alCellVolumeTime)
        w.U32(static_cast<std::uint32_t>(l));
    for (float f : s.m_afExpansionVolume)
        w.F32(f);
    for (std::int32_t l : s.m_alExpansionVolumeTime)
        w.U32(static_cast<std::uint32_t>(l));
    // Reserved words are sent too, because the reader expects the full 84-byte record after the
    // code.
    for (std::uint32_t ul : s.m_aulReserved)
        w.U32(ul);
    return WriteMessage(iModule, aub, sizeof(aub));
}

bool CPhysicalKeyPad::ClearMessageQueue(int iModule)
{
    unsigned char const ub = eKeyClearMessageQueue;
    return WriteMessage(iModule, &ub, 1);
}
