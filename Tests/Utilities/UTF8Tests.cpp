/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, and the string class that holds
 * the UTF-16 result. The two directions are not mirror images. Going to UTF-16, illegal bytes make
 * the whole call fail and characters above U+FFFF turn into a replacement unit. Going back,
 * surrogate pairs are joined and lone surrogates are still encoded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
// Converts from a heap copy of exactly the input bytes, so any read past the end is caught by ASan.
std::vector<uint16_t> ToUTF16(const std::vector<uint8_t>& in, bool& ok)
{
    std::vector<char> src(in.begin(), in.end());
    // The filler makes units that were counted but not written stand out in the comparison. The
    // extra element keeps the buffer from being empty when the input is.
    std::vector<uint16_t> out(in.size() + 1, 0xEEEE);
    // A converter that left the count untouched would make the resize below throw, because -1
    // becomes a huge size.
    int count = -1;
    ok = ConvertUTF8toUTF16(src.data(), static_cast<int>(src.size()), out.data(), count);
    out.resize(static_cast<size_t>(count));
    return out;
}
}

TEST(UTF8, ToUTF16Cases)
{
    struct Case
    {
        std::vector<uint8_t> in;
        bool ok;
        // For E2 82 AC the payload bits are 2, 0x02 and 0x2C, which join to 0x20AC. A failed
        // conversion must report a count of 0, so even the valid 'a' before a stray byte is not
        // kept.
        std::vector<uint16_t> out;
    } cases[] = {
        {{'a', 'b', 'c'}, true, {'a', 'b', 'c'}},
        {{0xF0, 0x9F, 0x98, 0x80}, true, {0xFFFD}},               // above U+FFFF: one replacement unit
        {{'a', 0xC3}, true, {'a'}},                                // truncated tail dropped
        {{'a', 0xE2, 0x82}, true, {'a'}},
        {{0xC3, 0xA9}, true, {0xE9}},
        {{0xE2, 0x82, 0xAC}, true, {0x20AC}},
        {{0xC0, 0x80}, false, {}},                                 // overlong
        {{'a', 0x80}, false, {}},                                  // lone continuation byte
        {{0xED, 0xA0, 0x80, 'x'}, false, {}},                      // encoded surrogate is illegal
        {{0xF5, 0x80, 0x80, 0x80}, false, {}},
        {{}, true, {}},
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        const std::vector<uint16_t> out = ToUTF16(c.in, ok);
        EXPECT_EQ(ok, c.ok) << "case of " << c.in.size() << " bytes";
        EXPECT_EQ(out, c.out);
    }
}

TEST(UTF8, FromUTF16Cases)
{
    struct Case
    {
        std::vector<uint16_t> in;
        // The pair D83D DE00 stands for U+1F600 and takes four bytes, while a surrogate alone is
        // encoded in three like any other unit. 0x7FF is the last value that fits in two bytes and
        // 0x800 the first that needs three.
        std::vector<uint8_t> out;
    } cases[] = {
        {{'a', 'b', 'c'}, {'a', 'b', 'c'}},
        {{0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
        {{0xD83D}, {0xED, 0xA0, 0xBD}},                          // lone high surrogate at the end
        {{0xD83D, 'x'}, {0xED, 0xA0, 0xBD, 'x'}},
        {{0xDE00}, {0xED, 0xB8, 0x80}},                          // lone low surrogate
        {{0x7FF, 0x800}, {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> src = c.in;
        // Four bytes per unit is more than enough: a single unit needs at most three, and a pair
        // needs four for its two units.
        std::vector<char> dst(src.size() * 4);
        int count = -1;
        // Must be an ASSERT, since count is used as an iterator offset on the next line and would
        // still be -1 if it had not been set.
        ASSERT_TRUE(ConvertUTF16toUTF8(src.data(), static_cast<int>(src.size()), dst.data(), count));
        EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + count), c.out);
    }

    // A destination that is too small stops before writing past it.
    const uint16_t units[] = {0x20AC, 0x20AC};
    // The first character takes three of the four bytes. The second needs three more, so none of
    // it is written and the count stays at 3.
    char small[4];
    size_t written = 0;
    EXPECT_EQ(ConvertUTF16toUTF8Bounded(units, 2, small, sizeof(small), written), kTargetExhausted);
    EXPECT_EQ(written, 3u);
}

TEST(UTF16String, OwnsCopiesAndBorrows)
{
    UTF16String s("h\xc3\xa9");
    ASSERT_TRUE(s.owns);
    // Three bytes of input become two units, because the last two bytes encode one character.
    ASSERT_EQ(s.length, 2);
    EXPECT_EQ(s.text[1], 0xE9);

    UTF16String copy(s);
    // Copying allocates a second buffer, so the two strings can be destroyed independently.
    EXPECT_NE(copy.text, s.text);
    EXPECT_EQ(copy.length, 2);

    UTF16String illegal("\xc0\x80");
    EXPECT_EQ(illegal.length, 0);
    EXPECT_TRUE(illegal.owns) << "the buffer stays allocated";

    UTF16String empty("");
    EXPECT_EQ(empty.text, nullptr);
    // Assigning an empty string over one that owns a buffer must leave no buffer and no ownership
    // behind.
    copy = empty;
    EXPECT_EQ(copy.text, nullptr);
    EXPECT_FALSE(copy.owns);

    uint16_t borrowed[3] = {'x', 'y', 'z'};
    // Borrowing stores the caller's pointer without a copy. The caller must keep the array alive
    // while the string uses it, and owns stays false to mark that the memory is not the string's.
    copy.BorrowFrom(borrowed, 3);
    EXPECT_EQ(copy.text, borrowed);
    EXPECT_FALSE(copy.owns);
}
