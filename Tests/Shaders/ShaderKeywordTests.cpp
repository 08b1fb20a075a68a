// Shader keywords: the table with its built-in keywords, sets and their text, the 128-name limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Tests/Shaders/ShaderTestSupport.h"

namespace
{
std::vector<std::string>& KeywordErrors() { return ShaderTestErrors(); }

class ShaderKeywordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeywordErrors().clear();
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
    // Other units' start-up may name keywords of their own after the built-in ones.
    const int first = GetShaderKeywordCount();
    ASSERT_GE(first, 31);
    EXPECT_EQ(GetShaderKeywordIndex("MY_KEYWORD"), first);
    EXPECT_EQ(GetShaderKeywordIndex("MY_KEYWORD"), first);
    EXPECT_STREQ(GetShaderKeywordName(first), "MY_KEYWORD");
    EXPECT_STREQ(GetShaderKeywordName(first + 1), "") << "no name has it";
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
        // Only the space separates: a tab is part of a name (the first keyword after start-up).
        {"SPOT\tPOINT", 1ull << GetShaderKeywordCount(), "SPOT\tPOINT"},
    };
    ASSERT_LT(GetShaderKeywordCount(), 64);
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
    for (int i = GetShaderKeywordCount(); i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(GetShaderKeywordIndex(("K" + std::to_string(i)).c_str()), i);
    EXPECT_TRUE(KeywordErrors().empty());
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), -1);
    ASSERT_EQ(KeywordErrors().size(), 1u) << "logged once however often asked";
    const std::string head = "Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                             "You will have to delete some shaders or make them use less keywords.\nKeywords used in project now:";
    EXPECT_EQ(KeywordErrors()[0].substr(0, head.size()), head);
    // The names follow in name order, one space before each: all 128.
    std::vector<std::string> names;
    const std::string list = KeywordErrors()[0].substr(head.size());
    for (size_t at = 0; at < list.size() && list[at] == ' ';)
    {
        const size_t end = std::min(list.find(' ', at + 1), list.size());
        names.push_back(list.substr(at + 1, end - at - 1));
        at = end;
    }
    EXPECT_EQ(names.size(), 128u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "DIRECTIONAL_COOKIE"), names.end());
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
