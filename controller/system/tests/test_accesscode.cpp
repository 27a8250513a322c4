// The access codes' hash against Python's hashlib, the form of the setting, and the check of
// a console entry: the whole 20-character field must match.
#include "accesscode.h"
#include "pcsettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "accesscode_ref.inc"

namespace
{
std::string AsText(std::vector<std::uint8_t> const& v)
{
    return std::string(v.begin(), v.end());
}

TEST(AccessCode, Pbkdf2MatchesPythonsHashlib)
{
    for (SPbkdf2Ref const& r : s_aPbkdf2Ref)
        EXPECT_EQ(AsText(NAccessCode::Pbkdf2Sha256(r.m_svPassword, r.m_svSalt, r.m_ulIterations,
                                                   r.m_svKey.size())),
                  std::string(r.m_svKey))
            << r.m_ulIterations << " iterations, key of " << r.m_svKey.size();
}

// The shipped codes are hashes of the instrument's codes, alike on the board and in the PC
// settings file, and open with exactly their 20-character field.
TEST(AccessCode, TheDefaultsOpenWithTheirFieldOnly)
{
    CPcSettings const board;
    EXPECT_EQ(board.ServiceModeCode().Format(), s_pszServiceSetting);
    EXPECT_EQ(board.QualityTestModeCode().Format(), s_pszQualityTestSetting);
    CPcSettings pc;
    ASSERT_TRUE(pc.Load(VTR_SAMPLE_SETTINGS));
    EXPECT_EQ(pc.ServiceModeCode().Format(), s_pszServiceSetting);
    EXPECT_EQ(pc.QualityTestModeCode().Format(), s_pszQualityTestSetting);

    auto const Field = [](std::string s)
    {
        s.resize(20, ' ');
        return s;
    };
    std::string const sService = s_pszServiceCode;
    struct SCase
    {
        std::string m_sEntry;
        bool m_fOpens;
    };
    SCase const aCases[] = {
        {Field(sService), true},
        {sService, false},                            // not a field
        {Field(" " + sService), false},               // a blank before
        {Field(sService + " ").substr(0, 19), false}, // a blank too few
        {Field(sService) + " ", false},               // a blank too many
        {Field(sService.substr(0, 10) + "5"), false},
        {Field(s_pszQualityTestCode), false},
        {Field(""), false},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(board.ServiceModeCode().Matches(c.m_sEntry), c.m_fOpens)
            << '"' << c.m_sEntry << '"';
    EXPECT_TRUE(board.QualityTestModeCode().Matches(Field(s_pszQualityTestCode)));
}

TEST(AccessCode, MadeCodesHaveTheirOwnSaltAndRoundTrip)
{
    SAccessCode a, b, read;
    ASSERT_TRUE(SAccessCode::Make("11-22", 1000, a));
    ASSERT_TRUE(SAccessCode::Make("11-22", 1000, b));
    EXPECT_NE(a.m_sSalt, b.m_sSalt);
    EXPECT_NE(a.Format(), b.Format());
    ASSERT_TRUE(read.Parse(a.Format()));
    EXPECT_TRUE(read.Matches("11-22               "));
    EXPECT_FALSE(read.Matches("11-23               "));
    // A code that never parsed opens nothing, not even an empty field.
    EXPECT_FALSE(SAccessCode().Matches(std::string(20, '\0')));
}

TEST(AccessCode, MalformedSettingsAreRefusedAndChangeNothing)
{
    std::string const sGood = s_pszServiceSetting;
    char const* const apszBad[] = {
        "",
        "582-396-274",
        "pbkdf2-sha1$20000$d388bdc43c89eedae3093e81cb6d3a2c$00",
        "pbkdf2-sha256$999$d388bdc43c89eedae3093e81cb6d3a2c$"
        "74c4fd6cd8c8e02bbfac6cca01e2543165839023db951d97a872446f85f5ccba",
        "pbkdf2-sha256$20000$d388$"
        "74c4fd6cd8c8e02bbfac6cca01e2543165839023db951d97a872446f85f5ccba",
        "pbkdf2-sha256$20000$d388bdc43c89eedae3093e81cb6d3a2c$74c4fd",
        "pbkdf2-sha256$20000$d388bdc43c89eedae3093e81cb6d3a2cx$"
        "74c4fd6cd8c8e02bbfac6cca01e2543165839023db951d97a872446f85f5ccba",
        "pbkdf2-sha256$2e4$d388bdc43c89eedae3093e81cb6d3a2c$"
        "74c4fd6cd8c8e02bbfac6cca01e2543165839023db951d97a872446f85f5ccba",
    };
    for (char const* psz : apszBad)
    {
        SAccessCode code;
        ASSERT_TRUE(code.Parse(sGood));
        EXPECT_FALSE(code.Parse(psz)) << psz;
        EXPECT_EQ(code.Format(), sGood) << psz;
    }
}
} // namespace
