#include "comcompr.h"

#include <cstring>

namespace
{
inline unsigned char NextHash(unsigned char ubHash, unsigned char ubByte)
{
    return static_cast<unsigned char>(ubByte ^ (ubHash << 2));
}
} // namespace

unsigned short s_Compress(unsigned char const* pIn, unsigned short n, unsigned char* pOut,
                          unsigned char* pTable)
{
    std::memset(pTable, 0, 256);
    unsigned char ubHash = 0;
    unsigned int uiIn = 0;
    unsigned int uiOut = 0;
    while (uiIn < n)
    {
        unsigned int const uiFlagPos = uiOut++;
        unsigned char ubFlags = 0;
        for (unsigned char ubBit = 1; ubBit != 0 && uiIn < n;
             ubBit = static_cast<unsigned char>(ubBit << 1))
        {
            unsigned char const c = pIn[uiIn++];
            if (pTable[ubHash] == c)
                ubFlags |= ubBit;
            else
            {
                pTable[ubHash] = c;
                pOut[uiOut++] = c;
            }
            ubHash = NextHash(ubHash, c);
        }
        pOut[uiFlagPos] = ubFlags;
    }
    return static_cast<unsigned short>(uiOut);
}

bool s_UncompressBounded(unsigned char const* pIn, unsigned short n, unsigned char* pOut,
                         unsigned short uiOutMax, unsigned char* pTable, unsigned short* puiOut)
{
    std::memset(pTable, 0, 256);
    unsigned char ubHash = 0;
    unsigned int uiLeft = n; // counts the flag byte of a group only when the group ends
    unsigned int uiOut = 0;
    *puiOut = 0;
    while (uiLeft > 0)
    {
        unsigned char const ubFlags = *pIn++;
        for (unsigned char ubBit = 1; ubBit != 0; ubBit = static_cast<unsigned char>(ubBit << 1))
        {
            unsigned char c;
            if (ubFlags & ubBit)
                c = pTable[ubHash];
            else
            {
                if (--uiLeft == 0)
                {
                    *puiOut = static_cast<unsigned short>(uiOut);
                    return true;
                }
                c = *pIn++;
                pTable[ubHash] = c;
            }
            if (uiOut >= uiOutMax)
                return false;
            pOut[uiOut++] = c;
            ubHash = NextHash(ubHash, c);
        }
        --uiLeft;
    }
    *puiOut = static_cast<unsigned short>(uiOut);
    return true;
}

unsigned short s_Uncompress(unsigned char const* pIn, unsigned short n, unsigned char* pOut,
                            unsigned char* pTable)
{
    unsigned short uiOut = 0;
    s_UncompressBounded(pIn, n, pOut, 0xFFFF, pTable, &uiOut);
    return uiOut;
}

unsigned short s_CompressRep(unsigned char* pIn, unsigned short n, unsigned char* pBuf1,
                             unsigned char* pBuf2, unsigned char* pTable, unsigned char* pubPasses,
                             unsigned char** ppOut, unsigned short* puiOut)
{
    unsigned char* pSrc = pIn;
    unsigned short uiSrc = n;
    unsigned char ubPasses = 0;
    unsigned short uiLast = 0;
    while (ubPasses < 15)
    {
        unsigned char* pDst = pSrc == pBuf1 ? pBuf2 : pBuf1;
        uiLast = s_Compress(pSrc, uiSrc, pDst, pTable);
        if (uiLast >= uiSrc)
            break;
        pSrc = pDst;
        uiSrc = uiLast;
        ++ubPasses;
    }
    *pubPasses = ubPasses;
    *ppOut = pSrc;
    *puiOut = uiSrc;
    return uiLast;
}

bool s_UncompressRepBounded(unsigned char* pIn, unsigned short n, unsigned char* pBuf1,
                            unsigned char* pBuf2, unsigned short uiOutMax, unsigned char* pTable,
                            unsigned char ubPasses, unsigned char** ppOut, unsigned short* puiOut)
{
    unsigned char* pSrc = pIn;
    unsigned short uiSrc = n;
    *ppOut = pIn;
    *puiOut = 0;
    for (unsigned char ub = 0; ub < ubPasses; ++ub)
    {
        unsigned char* pDst = pSrc == pBuf1 ? pBuf2 : pBuf1;
        if (!s_UncompressBounded(pSrc, uiSrc, pDst, uiOutMax, pTable, &uiSrc))
            return false;
        pSrc = pDst;
    }
    *ppOut = pSrc;
    *puiOut = uiSrc;
    return true;
}

void s_UncompressRep(unsigned char* pIn, unsigned short n, unsigned char* pBuf1,
                     unsigned char* pBuf2, unsigned char* pTable, unsigned char ubPasses,
                     unsigned char** ppOut, unsigned short* puiOut)
{
    s_UncompressRepBounded(pIn, n, pBuf1, pBuf2, 0xFFFF, pTable, ubPasses, ppOut, puiOut);
}
