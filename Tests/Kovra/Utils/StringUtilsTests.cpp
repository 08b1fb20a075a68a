/*
 * Fixes the exact results of the text helpers: conversion between UTF-8 and UTF-16, hashing,
 * formatting, duplication, suffix tests and case folding. The conversions are lenient, so
 * malformed input has a defined result instead of an error, and the tables spell that result out
 * in bytes or units. Case folding works on single UTF-16 units through a fixed table, and the name
 * comparisons at the end combine it with UTF-8 decoding. Inputs that end in the middle of a
 * sequence recur because the decoders must not step over the end of the text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "libkovra/utils/StringUtils.h"

using namespace kovra::utils;

namespace
{
// Takes ints because a braced list of char would reject values such as 0xC3 as narrowing where
// char is signed.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}
}

TEST(Utf16ToUtf8, PairsLoneSurrogatesAndTail)
{
    struct Case
    {
        std::u16string input;
        std::string expected;
    };
    // A surrogate pair joins into one code point: 0xD83D, 0xDE00 is 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600, which takes four bytes.
    const Case cases[] = {
        {u"A", "A"},
        {{0x00E9}, Bytes({0xC3, 0xA9})},
        {{0x20AC}, Bytes({0xE2, 0x82, 0xAC})},
        {{0xD83D, 0xDE00}, Bytes({0xF0, 0x9F, 0x98, 0x80})},
        // A lone low surrogate is written as a three-byte sequence.
        {{0xDC00}, Bytes({0xED, 0xB0, 0x80})},
        // A high surrogate before the terminator stands alone; nothing past it is read.
        {{0x0041, 0xD83D}, Bytes({0x41, 0xED, 0xA0, 0xBD})},
        {u"", ""},
    };
    // No length is passed, so the zero unit behind the text is the sole mark of its end.
    for (const Case& c : cases)
        EXPECT_EQ(ConvertUtf16ToUtf8(c.input.c_str()), c.expected);
}

TEST(Utf8ToUtf16, MalformedInputDecodesByTheRules)
{
    struct Case
    {
        std::string input;
        std::u16string expected;
    };
    // A lead byte contributes its low bits and a following byte its low six, whatever its top bits
    // are. So 0xC3, 0x41 gives (0x03 << 6) | 0x01 = 0xC1. A byte that cannot start a complete
    // sequence becomes a unit of the same value, and decoding resumes at the next byte.
    const Case cases[] = {
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
        {Bytes({0x80}), {0x0080}},
        {Bytes({0xFF, 0x41}), {0x00FF, 0x0041}},
        {Bytes({0xC3, 0xA9}), {0x00E9}},
        // Overlong forms and encoded surrogates are accepted as they decode.
        {Bytes({0xC1, 0x81}), {0x0041}},
        {Bytes({0xED, 0xA0, 0x80}), {0xD800}},
        // Continuation bytes are not checked.
        {Bytes({0xC3, 0x41}), {0x00C1}},
        // A sequence cut off by the end of the input is not read past the end.
        {Bytes({0x41, 0xE2, 0x82}), {0x0041, 0x00E2, 0x0082}},
    };
    for (const Case& c : cases)
    {
        // Copy into an exact-size heap block so that reading past it is caught.
        char* exact = static_cast<char*>(malloc(c.input.size()));
        memcpy(exact, c.input.data(), c.input.size());
        EXPECT_EQ(ConvertUtf8ToUtf16(exact, c.input.size()), c.expected);
        free(exact);
    }
}

TEST(Utf8ToUtf16, AppendKeepsExistingText)
{
    Utf16String s = u"x";
    std::string more = Bytes({0xE2, 0x82, 0xAC});
    AppendUtf8AsUtf16(more.data(), more.data() + more.size(), s);
    EXPECT_EQ(s, (Utf16String{0x0078, 0x20AC}));
    // The text must still be zero-terminated after its two units once the append is done.
    EXPECT_EQ(s.c_str()[2], 0);
}

TEST(Utf8, DecodeStopsAtTerminatorInsideSequence)
{
    std::string text = Bytes({0xE2, 0x82});
    // The cursor is advanced by the decoder. 0xE2 announces three bytes but the terminator comes
    // after two, so a call yields one raw byte and moves by one, and the cursor finishes on the
    // terminator instead of beyond it.
    const char* cursor = text.c_str();
    EXPECT_EQ(DecodeUtf8(cursor), 0xE2u);
    EXPECT_EQ(DecodeUtf8(cursor), 0x82u);
    EXPECT_EQ(*cursor, 0);
}

TEST(Utf8, EncodeEveryLength)
{
    struct Case
    {
        uint32_t codePoint;
        std::string expected;
    };
    // The values sit on both sides of the limits where the encoding grows: 0x7F to 0x80, 0x7FF to
    // 0x800 and 0xFFFF to 0x10000. A surrogate such as 0xD800 is encoded like any other three-byte
    // value.
    const Case cases[] = {
        {0x7F, Bytes({0x7F})},
        {0x80, Bytes({0xC2, 0x80})},
        {0x7FF, Bytes({0xDF, 0xBF})},
        {0x800, Bytes({0xE0, 0xA0, 0x80})},
        {0xD800, Bytes({0xED, 0xA0, 0x80})},
        {0xFFFF, Bytes({0xEF, 0xBF, 0xBF})},
        {0x10000, Bytes({0xF0, 0x90, 0x80, 0x80})},
        {0x10FFFF, Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
    };
    for (const Case& c : cases)
    {
        std::string out;
        AppendCodePointUtf8(c.codePoint, out);
        EXPECT_EQ(out, c.expected) << std::hex << c.codePoint;
    }
}

TEST(TextHash, PublishedValues)
{
    // The hash starts at 5381 and for a byte multiplies by 33 and adds it: "a" gives 5381 * 33 +
    // 97 = 177670, and "ab" gives 177670 * 33 + 98 = 5863208.
    EXPECT_EQ(HashText(""), 5381u);
    EXPECT_EQ(HashText("a"), 177670u);
    EXPECT_EQ(HashText("ab"), 5863208u);
    // Bytes are unsigned: 0xFF adds 255.
    EXPECT_EQ(HashText("\xFF"), 5381u * 33 + 255);
}

TEST(TextFormat, SizesToTheOutput)
{
    EXPECT_EQ(FormatToString("%d-%s", 42, "x"), "42-x");
    // The field width forces 299 zeros before the 7, so a result cut to a short buffer would fail
    // on its size or its last character.
    std::string wide = FormatToString("%0300d", 7);
    EXPECT_EQ(wide.size(), 300u);
    EXPECT_EQ(wide.back(), '7');
    EXPECT_EQ(FormatToString("%s", ""), "");
}

TEST(TextDuplicate, CopiesWithTerminator)
{
    // Null input gives null back, not an empty copy.
    EXPECT_EQ(DuplicateText(nullptr), nullptr);
    const char* source = "name";
    char* copy = DuplicateText(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_STREQ(copy, "name");
    // The copy belongs to the caller and is released with free, not delete.
    free(copy);

    const char16_t units[] = {0x41, 0xD83D, 0xDE00, 0};
    // The count is in units and leaves out the terminator, which the copy gets anyway. The
    // surrogate pair counts as two, hence 3.
    char16_t* copy16 = DuplicateUtf16(units, 3);
    ASSERT_NE(copy16, nullptr);
    EXPECT_EQ(Utf16String(copy16), Utf16String(units));
    EXPECT_EQ(copy16[3], 0);
    free(copy16);
}

TEST(TextSuffix, Cases)
{
    // The suffix is literal text, not a pattern: the '*' stands for itself. A suffix longer than
    // the text, as in the last case, does not match.
    EXPECT_FALSE(HasSuffix("a.*b", ".*"));
    EXPECT_TRUE(HasSuffix("x.*", ".*"));
    EXPECT_TRUE(HasSuffix("x", ""));
    EXPECT_TRUE(HasSuffix("", ""));
    EXPECT_FALSE(HasSuffix("*", ".*"));
}

TEST(LowerCase, TableEntries)
{
    struct Case
    {
        char16_t unit;
        char16_t lower;
    };
    // The distance to the lower-case unit differs by block, so no single offset would do: 0x0041
    // moves up by 0x20, 0x2160 by 0x10, 0x24B6 by 0x1A, while 0x0178 moves down to 0x00FF. Entries
    // that map to themselves mark where the table stops or has a gap, such as 0x0216, which
    // changes, and 0x0218, which does not.
    const Case cases[] = {
        {0x0041, 0x0061}, {0x005A, 0x007A}, {0x0061, 0x0061}, {0x00C0, 0x00E0}, {0x00D7, 0x00D7},
        {0x00DE, 0x00FE}, {0x0100, 0x0101}, {0x0130, 0x0130}, {0x0178, 0x00FF}, {0x0216, 0x0217},
        {0x0218, 0x0218}, {0x0233, 0x0233}, {0x0370, 0x0370}, {0x0386, 0x03AC}, {0x03A9, 0x03C9},
        {0x03E2, 0x03E3}, {0x0400, 0x0400}, {0x0401, 0x0451}, {0x0410, 0x0430}, {0x0460, 0x0461},
        {0x0490, 0x0491}, {0x0531, 0x0561}, {0x10A0, 0x10D0}, {0x10C5, 0x10F5}, {0x1E00, 0x1E01}, {0x1EF8, 0x1EF9},
        {0x1F08, 0x1F00}, {0x1FFB, 0x1F7D}, {0x2160, 0x2170}, {0x216F, 0x217F}, {0x24B6, 0x24D0},
        {0x24CF, 0x24E9}, {0x24D0, 0x24D0}, {0xD800, 0xD800}, {0xFF20, 0xFF20}, {0xFF21, 0xFF41},
        {0xFF3A, 0xFF5A}, {0xFF3B, 0xFF3B}, {0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LowerUtf16(c.unit), c.lower) << std::hex << int(c.unit);
}

// Table A changes 647 units, every one inside these blocks.
TEST(LowerCase, ChangedUnitsStayInTheirBlocks)
{
    struct Block
    {
        char16_t first, last;
    };
    // These are outer limits, not lists of changing units. 0x00D7 lies inside the second block yet
    // stays as it is, which the last check confirms.
    const Block blocks[] = {
        {0x0041, 0x005A}, {0x00C0, 0x00DE}, {0x0100, 0x0216}, {0x0386, 0x03AB}, {0x03E2, 0x03EE},
        {0x0401, 0x042F}, {0x0460, 0x0480}, {0x0490, 0x04F8}, {0x0531, 0x0556}, {0x10A0, 0x10C5},
        {0x1E00, 0x1EF8}, {0x1F08, 0x1FFB}, {0x2160, 0x216F}, {0x24B6, 0x24CF},
    };
    int changed = 0;
    // The scan ends at 0x24CF, so the full-width letters from 0xFF21, which also change, are
    // outside the count of 647.
    for (uint32_t unit = 0; unit <= 0x24CF; ++unit)
    {
        if (LowerUtf16(char16_t(unit)) == unit) continue;
        ++changed;
        bool inBlock = false;
        for (const Block& b : blocks) inBlock |= unit >= b.first && unit <= b.last;
        EXPECT_TRUE(inBlock) << std::hex << unit;
    }
    EXPECT_EQ(changed, 647);
    EXPECT_EQ(LowerUtf16(0x00D7), 0x00D7);
}

TEST(LowerCase, EqualsIgnoringCase)
{
    struct Case
    {
        std::string a, b;
        bool equal;
    };
    // Characters beyond 0xFFFF have no folding here, so they match only when identical. Strings of
    // different length are unequal in either argument order.
    const Case cases[] = {
        {"A", "a", true},
        {"Assembly-CSharp", "assembly-csharp", true},
        {Bytes({0xC4, 0xB0}), "i", false},                        // U+0130 keeps its case
        {Bytes({0xEF, 0xBC, 0xA1}), Bytes({0xEF, 0xBD, 0x81}), true}, // full-width A and a
        {Bytes({0xE1, 0x82, 0xA0}), Bytes({0xE1, 0x83, 0x90}), true}, // Georgian capital and small
        {Bytes({0xCE, 0xA9}), Bytes({0xCF, 0x89}), true},             // Greek omega
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), Bytes({0xF0, 0x9F, 0x98, 0x80}), true},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), Bytes({0xF0, 0x9F, 0x98, 0x81}), false},
        {"", "", true},
        {"", "a", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"abc", "abd", false},
        // Truncated sequences before the terminator are compared without reading past it.
        {Bytes({0x61, 0xE2}), Bytes({0x61, 0xE2}), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(EqualsIgnoringCase(c.a.c_str(), c.b.c_str()), c.equal) << c.a << " / " << c.b;
        // The functor must agree with the plain function, and it accepts a std::string on one side
        // and a C string on the other.
        EXPECT_EQ(CaseInsensitiveNameEquals()(c.a, c.b.c_str()), c.equal);
    }
    EXPECT_TRUE(ExactNameEquals()("Name", "Name"));
    EXPECT_FALSE(ExactNameEquals()("Name", "name"));
}
