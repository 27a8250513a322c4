// Payload compression of the link: each byte is predicted from a 256-entry table indexed
// by a hash of the bytes before it; only mispredicted bytes are written, behind one flag
// byte per eight input bytes. The decompressor rebuilds the same table as it goes.
//
// The caller supplies the table (256 bytes) and output buffers for the worst case:
// n input bytes compress to at most n + ceil(n / 8) bytes and expand to at most 8 n.
#pragma once

unsigned short s_Compress(unsigned char const* pIn, unsigned short n, unsigned char* pOut,
                          unsigned char* pTable);

unsigned short s_Uncompress(unsigned char const* pIn, unsigned short n, unsigned char* pOut,
                            unsigned char* pTable);

// Decompression that never writes more than uiOutMax bytes; false when the data would
// expand beyond that (a corrupt or hostile input).
bool s_UncompressBounded(unsigned char const* pIn, unsigned short n, unsigned char* pOut,
                         unsigned short uiOutMax, unsigned char* pTable, unsigned short* puiOut);

// Passes while each output is shorter than its input, at most 15; the passes run
// alternately between the two buffers. Returns the length of the last pass run.
unsigned short s_CompressRep(unsigned char* pIn, unsigned short n, unsigned char* pBuf1,
                             unsigned char* pBuf2, unsigned char* pTable, unsigned char* pubPasses,
                             unsigned char** ppOut, unsigned short* puiOut);

// Undoes ubPasses passes. The result lies in one of the buffers (or is the input itself).
void s_UncompressRep(unsigned char* pIn, unsigned short n, unsigned char* pBuf1,
                     unsigned char* pBuf2, unsigned char* pTable, unsigned char ubPasses,
                     unsigned char** ppOut, unsigned short* puiOut);

// As s_UncompressRep, but each pass writes at most uiOutMax bytes; false on overflow.
bool s_UncompressRepBounded(unsigned char* pIn, unsigned short n, unsigned char* pBuf1,
                            unsigned char* pBuf2, unsigned short uiOutMax, unsigned char* pTable,
                            unsigned char ubPasses, unsigned char** ppOut, unsigned short* puiOut);
