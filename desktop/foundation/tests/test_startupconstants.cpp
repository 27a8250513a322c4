#include "startupconstants.h"

#include <gtest/gtest.h>

#include <cstring>

CStr const* OtherFileSeparatorText();
unsigned int OtherFileMoveListBoxEntryMessage();

namespace
{
TEST(StartUpConstants, Values)
{
    EXPECT_TRUE(s_asEmptyList.empty());
    EXPECT_EQ(s_sDialogFontFace.Text(), L"Microsoft Sans Serif");
    EXPECT_EQ(s_sSeparatorText.Text(), L"-----");
    EXPECT_STREQ(s_szModelText, "4175");
    EXPECT_TRUE(g_sEmptyString.IsEmpty());
}

// Every file has copies of its own, and all of them hold the same registered id.
TEST(StartUpConstants, EachFileHasItsOwnCopy)
{
    EXPECT_NE(OtherFileSeparatorText(), &s_sSeparatorText);
    EXPECT_EQ(OtherFileSeparatorText()->Text(), L"-----");
    EXPECT_NE(s_uiMoveListBoxEntryMessage, 0u);
    EXPECT_EQ(OtherFileMoveListBoxEntryMessage(), s_uiMoveListBoxEntryMessage);
    EXPECT_EQ(RegisterNamedMessage(L"WM_MOVELISTBOXENTRY"), s_uiMoveListBoxEntryMessage);
}

TEST(RegisteredMessage, OneIdPerName)
{
    unsigned int const uiA = RegisterNamedMessage(L"VtrTestMessageA");
    unsigned int const uiB = RegisterNamedMessage(L"VtrTestMessageB");
    EXPECT_GE(uiA, 0xC000u);
    EXPECT_GE(uiB, 0xC000u);
    EXPECT_NE(uiA, uiB);
    EXPECT_NE(uiA, s_uiMoveListBoxEntryMessage);
    EXPECT_EQ(RegisterNamedMessage(L"VtrTestMessageA"), uiA);
    EXPECT_EQ(RegisterNamedMessage(L""), 0u);
}
} // namespace
