#include "comcrc.h"

std::uint16_t CCommCRC::s_auiCRCTable[256];
bool CCommCRC::ms_fTableBuilt = false;

CCommCRC::CCommCRC()
{
    if (ms_fTableBuilt)
        return;
    for (unsigned int ui = 0; ui < 256; ++ui)
    {
        std::uint16_t uiCRC = static_cast<std::uint16_t>(ui << 8);
        for (int iBit = 0; iBit < 8; ++iBit)
            uiCRC =
                static_cast<std::uint16_t>((uiCRC & 0x8000) ? (uiCRC << 1) ^ 0x1021 : uiCRC << 1);
        s_auiCRCTable[ui] = uiCRC;
    }
    ms_fTableBuilt = true;
}

unsigned short CCommCRC::operator()(char const* p, unsigned int n, unsigned short uiCRC) const
{
    for (unsigned int ui = 0; ui < n; ++ui)
    {
        unsigned int const uiByte = static_cast<unsigned char>(p[ui]);
        uiCRC = static_cast<unsigned short>(s_auiCRCTable[((uiCRC >> 8) ^ uiByte) & 0xFF] ^
                                            (uiCRC << 8));
    }
    return uiCRC;
}
