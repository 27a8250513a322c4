// CRC-16/XMODEM (polynomial 0x1021, initial value 0, MSB first, no final XOR) of the
// link's packets. The table is built once per process, by the first CCommCRC.
#pragma once

#include <cstdint>

class CCommCRC
{
public:
    CCommCRC();
    // Continues the running CRC uiCRC over n bytes.
    unsigned short operator()(char const* p, unsigned int n, unsigned short uiCRC) const;

private:
    static std::uint16_t s_auiCRCTable[256];
    static bool ms_fTableBuilt;
};
