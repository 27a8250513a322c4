#include "consoletexts.h"
#include "versionheader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace
{
TEST(VersionHeader, ReadingFindsTheVersionBehindTheLabelOrStartsOver)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sFile;
        int m_iVersion;
        int m_iNext; // the next character the file's reader gets; EOF at the end
    };
    SCase const aCases[] = {
        {"header and data", "Setup Options Version 7\n1\n2\n", 7, '\n'},
        {"header only, no line feed", "Setup Options Version 12", 12, EOF},
        {"number right after the label", "Setup Options Version7\n", 7, '\n'},
        {"older file beginning with a number", "0\n1\n", 0, '0'},
        {"older file of one line", "42", 0, '4'},
        {"label cut short", "Setup Options Versio 3\n", 0, 'S'},
        {"label further in the line", " Setup Options Version 3\n", 0, ' '},
        {"empty file", "", 0, EOF},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::istringstream in(c.m_sFile);
        EXPECT_EQ(ReadVersion(in, cszSetupVersion), c.m_iVersion);
        EXPECT_EQ(in.peek(), c.m_iNext);
    }
}

TEST(VersionHeader, AStreamThatIsNotGoodIsNotRead)
{
    std::istringstream failed("Setup Options Version 7\n");
    failed.setstate(std::ios::failbit);
    EXPECT_EQ(ReadVersion(failed, cszSetupVersion), 0);
    failed.clear();
    EXPECT_EQ(failed.tellg(), 0);

    std::istringstream ended("x");
    ended.get();
    ended.get(); // now at its end
    EXPECT_EQ(ReadVersion(ended, cszSetupVersion), 0);
    EXPECT_TRUE(ended.eof());
}

TEST(VersionHeader, WrittenHeadersReadBack)
{
    EXPECT_EQ(MakeVersionString(cszSetupVersion, 7), "Setup Options Version 7\n");
    EXPECT_EQ(MakeVersionString("Collected Data Version", 0), "Collected Data Version 0\n");
    EXPECT_EQ(MakeSectionHeading("Units"), "# Units\n");
    EXPECT_EQ(MakeSectionHeading(""), "# \n");

    for (int const iVersion : {0, 1, 9, 10, 123456})
    {
        std::istringstream in(MakeVersionString(cszSetupVersion, iVersion) +
                              MakeSectionHeading("Serial port") + "608\n");
        EXPECT_EQ(ReadVersion(in, cszSetupVersion), iVersion);
        SkipSectionHeading(in);
        int iValue = 0;
        in >> iValue;
        EXPECT_EQ(iValue, 608) << iVersion;
    }
}

TEST(SectionHeading, SkippingStopsAtTheFirstValue)
{
    struct SCase
    {
        char const* m_pszName;
        char const* m_pszText;
        int m_iNext;
    };
    SCase const aCases[] = {
        {"two empty lines and a heading", "\n\n# Heading\n0\n", '0'},
        {"headings back to back", "# a\n# b\n\n5\n", '5'},
        {"heading without its blank", "#tight\n7", '7'},
        {"nothing to skip", "3\n# later\n", '3'},
        {"a blank is a value's start", " 5\n", ' '},
        {"heading at the end of the file", "\n# last", EOF},
        {"empty", "", EOF},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::istringstream in(c.m_pszText);
        SkipSectionHeading(in);
        EXPECT_EQ(in.peek(), c.m_iNext);
    }

    std::istringstream failed("\n# heading\n1");
    failed.setstate(std::ios::failbit);
    SkipSectionHeading(failed);
    failed.clear();
    EXPECT_EQ(failed.tellg(), 0);
}

TEST(ConsoleTexts, FixedTextsAndPaths)
{
    struct SCase
    {
        char const* m_pszName;
        char const* m_pszValue;
        char const* m_pszExpected;
    };
    SCase const aCases[] = {
        {"blank line", s_szBlankLine, "                    "},
        {"serial check", cszCOMCheckTransmitChars, "9Fd~[!"},
        {"set-up prefix", s_szSetupPrefix, "/var/opt/lib/"},
        {"data prefix", s_szDataPrefix, "/var/opt/lib/"},
        {"HTML prefix", s_szHTMLPrefix, "/var/"},
        {"offset calibration", s_szOffsetCalibrationFileName, "offset-calibration"},
        {"slope calibration", s_szSlopeCalibrationFileName, "slope-calibration"},
        {"common settings", s_szCommonSettingsFileName, "common"},
        {"untitled", s_szUntitledFileName, "untitled"},
        {"spool folder", s_szTemporaryDirectory, "/tmp/lpd"},
        {"printer", s_cszPrinterDevicePath, "/dev/usb/lp0"},
        {"options header", cszSetupVersion, "Setup Options Version"},
    };
    for (SCase const& c : aCases)
        EXPECT_STREQ(c.m_pszValue, c.m_pszExpected) << c.m_pszName;
    EXPECT_EQ(std::strlen(s_szBlankLine), 20u);
    EXPECT_EQ(ciCOMTransmitCharsSize, 6);
    static_assert(s_cszPrinterDevicePath[12] == '\0', "the printer path is constant data");
}
} // namespace
