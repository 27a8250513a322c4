/*
 * Turns each manual command into one key code and builds the full status from the status blocks.
 * Every command goes out through PressKey, which checks both the keypad and the module number, so
 * the handlers pass the number on unchecked. The reply object is kept between requests, because
 * each full status takes the busy LED value from the one before it.
 */
#include "commanualbe.h"

#include "keycode.h"
#include "physicalkeypad.h"
#include "protorecords.h"

CComManualBE::CComManualBE(CCommDataLink* pLink, CPhysicalKeyPad* pKeyPad, SAMLink const& amLink)
    : CComManualBaseBE(pLink), m_pKeyPad(pKeyPad), m_AMLink(amLink)
{
}

void CComManualBE::PressKey(unsigned uiModule, unsigned char ubCode)
{
    // An absent module's control process never reads its pipe; nothing goes there.
    if (m_pKeyPad && m_AMLink.IsPresent(uiModule))
        m_pKeyPad->PressKey(static_cast<int>(uiModule), ubCode);
}

void CComManualBE::ReqFullStatus()
{
    std::uint32_t const ulCount = m_AMLink.NumberOfAMs();
    m_sReply.Set(SFullHardwareState::culModuleCount, ulCount);
    for (std::uint32_t ui = 0; ui < eMaxModules; ++ui)
    {
        if (ui < ulCount)
        {
            // Read this before SetModule replaces the record, or the previous LED value is lost.
            std::uint32_t const ulBusy = m_sReply.GetModule(ui).Get(SHardwareModule::culBusyLED);
            m_sReply.SetModule(ui, MakeHardwareModule(*m_AMLink.Status(ui), ulBusy));
        }
        else
            m_sReply.SetModule(ui, SHardwareModule{});
    }
    FullStatus(m_sReply);
}

void CComManualBE::ReqOpenValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule)
{
    // The key codes run on from valve 0, so valve 2 becomes eKeyOpenValve0 + 2. A number above
    // eBypass is dropped, as the sum would fall outside the valve keys.
    if (valve.Raw() <= eBypass)
        PressKey(ubModule, static_cast<unsigned char>(eKeyOpenValve0 + valve.Raw()));
}

void CComManualBE::ReqCloseValve(CFixedEnum32<EValve> const& valve, unsigned char const& ubModule)
{
    if (valve.Raw() <= eBypass)
        PressKey(ubModule, static_cast<unsigned char>(eKeyCloseValve0 + valve.Raw()));
}

void CComManualBE::ReqCloseAllValves(unsigned char const& ubModule)
{
    PressKey(ubModule, eKeyCloseAllValves);
}

void CComManualBE::ReqSetBusyLED(CFixedEnum32<ELEDState> const& state,
                                 unsigned char const& ubModule)
{
    switch (state.Raw())
    {
    case eLEDOff:
        PressKey(ubModule, eKeyBusyLED0);
        break;
    case eLEDOn:
        PressKey(ubModule, eKeyBusyLED1);
        break;
    case eLEDFlash:
        PressKey(ubModule, eKeyBusyLED2);
        break;
    // An unknown LED state presses no key.
    default:
        break;
    }
}

void CComManualBE::ReqQueryResponse(CFixedEnum32<bool> const& fResponse,
                                    unsigned char const& ubModule)
{
    PressKey(ubModule, fResponse.Raw() != 0 ? eKeyQueryYes : eKeyQueryNo);
}
