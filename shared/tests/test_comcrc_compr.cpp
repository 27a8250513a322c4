#include "comcompr.h"
#include "comcrc.h"
#include "linkharness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using NLinkTest::TBytes;

namespace
{
TBytes FromHex(std::string const& s)
{
    TBytes bytes;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return bytes;
}

TBytes Compress(TBytes const& in)
{
    TBytes out(in.size() + (in.size() + 7) / 8 + 1);
    unsigned char table[256];
    out.resize(s_Compress(in.data(), static_cast<unsigned short>(in.size()), out.data(), table));
    return out;
}

TBytes Uncompress(TBytes const& in)
{
    TBytes out(in.size() * 8 + 8);
    unsigned char table[256];
    out.resize(s_Uncompress(in.data(), static_cast<unsigned short>(in.size()), out.data(), table));
    return out;
}
} // namespace

// Expected values from tests/fixtures/link_crc.py (Python's binascii.crc_hqx).
TEST(CRC, MatchesAnIndependentReference)
{
    struct SCase
    {
        TBytes m_Data;
        unsigned short m_uiCRC;
    };
    TBytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    std::vector<SCase> const cases = {
        {FromHex("313233343536373839"), 0x31C3},
        {{}, 0x0000},
        {FromHex("e003"), 0x20D1},
        {FromHex("ff03"), 0x339C},
        {FromHex("fe03"), 0x00AD},
        {all, 0x7E55},
        {TBytes(16, 0), 0x0000},
    };
    CCommCRC crc;
    for (SCase const& c : cases)
        EXPECT_EQ(crc(reinterpret_cast<char const*>(c.m_Data.data()),
                      static_cast<unsigned>(c.m_Data.size()), 0),
                  c.m_uiCRC);
}

TEST(CRC, ContinuesARunningValueAcrossPieces)
{
    CCommCRC crc;
    char const* psz = "123456789";
    unsigned short ui = crc(psz, 4, 0);
    ui = crc(psz + 4, 5, ui);
    EXPECT_EQ(ui, 0x31C3);
}

TEST(Compression, ExamplesGiveTheirExactBytes)
{
    struct SCase
    {
        char const* m_pszName;
        TBytes m_In;
        TBytes m_Out;
    };
    std::vector<SCase> const cases = {
        {"abc", {'a', 'b', 'c'}, FromHex("00616263")},
        {"sixteen zeros", TBytes(16, 0), FromHex("ffff")},
        {"twenty a", TBytes(20, 'a'), FromHex("e06161616161ff0f")},
        {"empty", {}, {}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        EXPECT_EQ(Compress(c.m_In), c.m_Out);
        EXPECT_EQ(Uncompress(c.m_Out), c.m_In);
    }
}

TEST(Compression, SingleFlagByteExpandsFromTheFreshTable)
{
    EXPECT_EQ(Uncompress({0xFF}), TBytes(8, 0));
}

TEST(Compression, RoundTripsRandomAndStructuredPayloads)
{
    std::vector<TBytes> inputs;
    for (std::uint32_t ul = 0; ul < 40; ++ul)
        inputs.push_back(NLinkTest::Pattern(1 + (ul * 131) % 1029, ul));
    inputs.push_back(NLinkTest::Pattern(1029, 99));
    TBytes text;
    while (text.size() < 1029)
        for (char c : std::string("P1 = 17.304 psig, P2 = 8.112 psig\r\n"))
            text.push_back(static_cast<unsigned char>(c));
    text.resize(1029);
    inputs.push_back(text);
    TBytes floats(1024);
    for (std::size_t i = 0; i < floats.size() / 4; ++i)
    {
        float f = 20.0f + 0.01f * static_cast<float>(i % 17);
        std::memcpy(&floats[i * 4], &f, 4);
    }
    inputs.push_back(floats);
    inputs.push_back(TBytes(1029, 0));

    for (TBytes const& in : inputs)
    {
        TBytes const out = Compress(in);
        EXPECT_LE(out.size(), in.size() + (in.size() + 7) / 8);
        EXPECT_GE(out.size(), (in.size() + 7) / 8);
        EXPECT_EQ(Uncompress(out), in);
    }
    EXPECT_LE(Compress(NLinkTest::Pattern(1029, 7)).size(), 1158u);
}

TEST(Compression, RepeatedPassesStopWhenTheyNoLongerShrink)
{
    unsigned char buf1[1200], buf2[1200], table[256];
    struct SCase
    {
        TBytes m_In;
        int m_iMinPasses;
        int m_iMaxPasses;
    };
    std::vector<SCase> const cases = {
        {TBytes(1029, 0), 2, 15},            // zeros shrink again and again
        {NLinkTest::Pattern(1029, 3), 0, 0}, // random data never shrinks
        {TBytes(200, 'a'), 1, 15},
    };
    for (SCase const& c : cases)
    {
        TBytes in = c.m_In;
        unsigned char ubPasses = 99;
        unsigned char* pOut = nullptr;
        unsigned short uiOut = 0;
        s_CompressRep(in.data(), static_cast<unsigned short>(in.size()), buf1, buf2, table,
                      &ubPasses, &pOut, &uiOut);
        EXPECT_GE(ubPasses, c.m_iMinPasses);
        EXPECT_LE(ubPasses, c.m_iMaxPasses);
        if (ubPasses == 0)
        {
            EXPECT_EQ(pOut, in.data());
            EXPECT_EQ(uiOut, in.size());
        }
        // Undo the passes, into a fresh pair of buffers.
        TBytes const compressed(pOut, pOut + uiOut);
        TBytes work = compressed;
        unsigned char ub1[9000], ub2[9000];
        unsigned char* pBack = nullptr;
        unsigned short uiBack = 0;
        s_UncompressRep(work.data(), uiOut, ub1, ub2, table, ubPasses, &pBack, &uiBack);
        EXPECT_EQ(TBytes(pBack, pBack + uiBack), c.m_In);
    }
}

TEST(Compression, BoundedExpansionRefusesToOverrun)
{
    unsigned char out[64], table[256];
    unsigned short uiOut = 0;
    TBytes const flags(20, 0xFF); // would expand to 160 bytes
    EXPECT_FALSE(s_UncompressBounded(flags.data(), 20, out, 64, table, &uiOut));
    EXPECT_TRUE(s_UncompressBounded(flags.data(), 8, out, 64, table, &uiOut));
    EXPECT_EQ(uiOut, 64);
}
