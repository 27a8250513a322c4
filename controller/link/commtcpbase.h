// CCommTCPBase: the two wire formats of the link over the local network, shared by the
// controller's server and by any peer.
//
// Discovery datagram SInstrumentIPAddr, 12 bytes of UDP payload sent by the desktop program:
//   offset size
//    0     4    model text, NUL-padded when shorter than 4 characters
//    4     4    the controller's serial number, same rule
//    8     4    IPv4 address the desktop program wants this instrument to have, first octet
//               first
//
// TCP frame, both directions: u16 LE length counting the whole frame (its own 2 bytes too),
// then exactly one data-link packet of length - 2 bytes; frames follow back to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class CCommTCPBase
{
public:
    enum : std::uint32_t
    {
        eFrameHeader = 2,
        eMaxSendPacket = 1034,   // the most a data-link packet can take
        eMaxRecievePacket = 1036 // a receive slot of the physical layer
    };

    struct SInstrumentIPAddr
    {
        static constexpr std::size_t eSize = 12;
        char m_acModel[4] = {};
        char m_acSerial[4] = {};
        std::uint8_t m_aubAddress[4] = {};

        // A field as text: at most 4 characters, ending at the first NUL.
        static std::string Word(char const (&ac)[4])
        {
            std::size_t n = 0;
            while (n < 4 && ac[n] != '\0')
                ++n;
            return std::string(ac, n);
        }
        std::string Model() const { return Word(m_acModel); }
        std::string Serial() const { return Word(m_acSerial); }
        // The requested address, first octet in the highest byte.
        std::uint32_t Address() const
        {
            return (std::uint32_t(m_aubAddress[0]) << 24) | (std::uint32_t(m_aubAddress[1]) << 16) |
                   (std::uint32_t(m_aubAddress[2]) << 8) | m_aubAddress[3];
        }

        // False for fewer than 12 bytes; bytes beyond 12 are not looked at.
        bool Decode(unsigned char const* p, std::size_t n)
        {
            if (!p || n < eSize)
                return false;
            std::memcpy(m_acModel, p, 4);
            std::memcpy(m_acSerial, p + 4, 4);
            std::memcpy(m_aubAddress, p + 8, 4);
            return true;
        }
        void Encode(unsigned char* p) const
        {
            std::memcpy(p, m_acModel, 4);
            std::memcpy(p + 4, m_acSerial, 4);
            std::memcpy(p + 8, m_aubAddress, 4);
        }
        // Texts longer than 4 characters are cut, as the desktop program sends them.
        static SInstrumentIPAddr Make(char const* pszModel, char const* pszSerial,
                                      std::uint32_t ulAddress)
        {
            SInstrumentIPAddr d;
            for (std::size_t i = 0; i < 4 && pszModel[i] != '\0'; ++i)
                d.m_acModel[i] = pszModel[i];
            for (std::size_t i = 0; i < 4 && pszSerial[i] != '\0'; ++i)
                d.m_acSerial[i] = pszSerial[i];
            for (int i = 0; i < 4; ++i)
                d.m_aubAddress[i] = static_cast<std::uint8_t>(ulAddress >> (24 - 8 * i));
            return d;
        }
    };
};
