// Shader keywords: the table with its built-in keywords, sets and their text, the 128-name limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
std::vector<std::string>& KeywordErrors() { return ShaderTestErrors(); }

class ShaderKeywordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogPreprocessCallback(&RecordShaderTestErrors);
        // The engine's start-up: the keyword table and the log-once record among the rest.
        RunInitCallbacks();
    }
    void TearDown() override
    {
        RunCleanupCallbacks();
        SetLogPreprocessCallback(nullptr);
    }
};

TEST_F(ShaderKeywordTest, BuiltinKeywordsHaveFixedIndicesAndNewOnesFollow)
{
    EXPECT_EQ(GetShaderKeywordIndex("SPOT"), 0);
    EXPECT_EQ(GetShaderKeywordIndex("SHADOWS_SCREEN"), 7);
    EXPECT_EQ(GetShaderKeywordIndex("_EMISSION"), 23);
    EXPECT_EQ(GetShaderKeywordIndex("LOD_FADE_CROSSFADE"), 30);
    EXPECT_EQ(GetShaderKeywordIndex("MY_KEYWORD"), 31);
    EXPECT_EQ(GetShaderKeywordIndex("MY_KEYWORD"), 31);
    EXPECT_STREQ(GetShaderKeywordName(31), "MY_KEYWORD");
    EXPECT_STREQ(GetShaderKeywordName(32), "") << "no name has it";
    EXPECT_STREQ(GetShaderKeywordName(-1), "");
}

TEST_F(ShaderKeywordTest, TextsSplitAtSpacesAndNamesComeBackSorted)
{
    struct Case
    {
        const char* text;
        uint64_t first;  // word 0 of the set
        const char* back;
    };
    const Case cases[] = {
        // Leading, repeated and trailing spaces make no keyword.
        {"  FOG_EXP   _EMISSION ", (1ull << 21) | (1ull << 23), "FOG_EXP _EMISSION"},
        // Read in any order, written sorted: "F" sorts before "_", "POINT" before "SPOT".
        {"SPOT POINT", (1ull << 0) | (1ull << 3), "POINT SPOT"},
        {"", 0, ""},
        {"   ", 0, ""},
        // Only the space separates: a tab is part of a name.
        {"SPOT\tPOINT", 1ull << 31, "SPOT\tPOINT"},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet set;
        set.Enable(5);  // replaced by the text
        ShaderKeywordSet::FromString(c.text, set);
        EXPECT_EQ(set.words[0], c.first) << "'" << c.text << "'";
        EXPECT_EQ(set.words[1], 0u);
        std::string text;
        ShaderKeywordSet::ToString(set, text);
        EXPECT_EQ(text, c.back) << "'" << c.text << "'";
    }
}

TEST_F(ShaderKeywordTest, KeywordsPastOneHundredTwentyEightAreReportedOnceAndTurnNothingOn)
{
    for (int i = 31; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(GetShaderKeywordIndex(("K" + std::to_string(i)).c_str()), i);
    EXPECT_TRUE(KeywordErrors().empty());
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), -1);
    ASSERT_EQ(KeywordErrors().size(), 1u) << "logged once however often asked";
    const std::string head = "Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                             "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:";
    EXPECT_EQ(KeywordErrors()[0].substr(0, head.size()), head);
    // The names follow in name order, one space before each.
    EXPECT_EQ(KeywordErrors()[0].substr(head.size(), 24), " DIRECTIONAL DIRECTIONAL");
    EXPECT_EQ(GetShaderKeywordCount(), 128);

    ShaderKeywordSet set;
    ShaderKeywordSet::FromString("ONE_TOO_MANY SPOT", set);
    EXPECT_EQ(set.words[0], 1u) << "only SPOT";
    EXPECT_EQ(set.words[1], 0u) << "bit 127 stays clear";
    set.Enable(-1);
    set.Enable(128);
    EXPECT_EQ(set.Count(), 1);
}
}
