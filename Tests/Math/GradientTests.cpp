/*
 * Checks how gradients are streamed and repaired, and how colors are parsed from text and
 * converted from floats. A small writer and reader stand in for the binary transfers: a Gradient's
 * own Transfer drives them, so the same field order produces the bytes and consumes them. Reading
 * also repairs key counts below two, while writing leaves the object as it was. The color tests
 * run tables of accepted and rejected strings, then check rounding and byte order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Gradient.h"
#include "Tests/Math/MathTestUtils.h"

namespace
{
// Minimal little-endian byte streams in the shape of the binary transfers: primitives as their
// bytes, compound values through their own Transfer, Align pads to 4.
struct ByteWriter
{
    std::vector<uint8_t> bytes;
    template<class T>
    void Transfer(T& value, const char*)
    {
        // The choice must be made at compile time, as arithmetic types have no Transfer member to
        // call.
        if constexpr (std::is_arithmetic_v<T>)
        {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), p, p + sizeof(T));
        }
        else
        {
            value.Transfer(*this);
        }
    }
    void Align()
    {
        // Pads by total stream length: 66 bytes grow to 68, while 68 stay as they are.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    bool IsReading() const { return false; }
};

struct ByteReader
{
    // Held by reference, so the byte vector must outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
    template<class T>
    void Transfer(T& value, const char*)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            // Copying the bytes works at any position, aligned or not. The stream must still hold
            // at least sizeof(T) bytes.
            std::memcpy(&value, bytes.data() + position, sizeof(T));
            position += sizeof(T);
        }
        else
        {
            value.Transfer(*this);
        }
    }
    // Rounds up to a multiple of 4, matching the writer's padding: 66 becomes 68 and 68 stays.
    void Align() { position = (position + 3) & ~size_t(3); }
    bool IsReading() const { return true; }
};

TEST(Gradient, DefaultIsOpaqueWhiteAndStreamsAs68Bytes)
{
    Gradient g;
    ByteWriter writer;
    g.Transfer(writer);
    // Eight 4-byte keys fill bytes 0 to 31, eight 2-byte color times 32 to 47 and eight alpha
    // times 48 to 63. The two counts and two bytes of padding bring the total to 68.
    std::vector<uint8_t> expected(68, 0);
    for (int i = 0; i < 8; ++i)
        expected[i] = 0xFF;        // key0 and key1: white, opaque
    expected[34] = expected[35] = 0xFF;   // ctime1 = 65535
    expected[50] = expected[51] = 0xFF;   // atime1 = 65535
    expected[64] = 2;                     // m_NumColorKeys
    expected[65] = 2;                     // m_NumAlphaKeys
    EXPECT_EQ(writer.bytes, expected);

    Gradient back;
    // Starts from values that differ from the default, so the read has to overwrite them.
    back.m_NumColorKeys = 7;
    back.m_Keys[3] = ColorRGBA32(1, 2, 3, 4);
    ByteReader reader{writer.bytes};
    back.Transfer(reader);
    EXPECT_EQ(reader.position, 68u);
    // Compares the whole object byte for byte, so a field the read missed would show up.
    EXPECT_EQ(std::memcmp(&back, &g, sizeof(Gradient)), 0);
}

TEST(Gradient, TransferNamesFieldsInOrder)
{
    Gradient g;
    RecordingTransfer names;
    g.Transfer(names);
    std::vector<std::string> expected;
    for (const char* prefix : {"key", "ctime", "atime"})
        for (int i = 0; i < 8; ++i)
            expected.push_back(prefix + std::to_string(i));
    expected.insert(expected.end(), {"m_NumColorKeys", "m_NumAlphaKeys", "<align>"});
    EXPECT_EQ(names.names, expected);

    // A color streams as one field, not as four channels.
    RecordingTransfer rgba;
    ColorRGBA32 c(1, 2, 3, 4);
    c.Transfer(rgba);
    EXPECT_EQ(rgba.names, std::vector<std::string>{"rgba"});
}

TEST(Gradient, ReadingRepairsTooFewKeys)
{
    // One color key is below the minimum of two. The alpha count stays at its default, so the
    // alpha side must come through unchanged.
    Gradient stored;
    stored.m_NumColorKeys = 1;
    stored.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    stored.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    stored.m_ColorTimes[0] = 500;
    stored.m_ColorTimes[1] = 600;
    stored.m_AlphaTimes[1] = 700;
    ByteWriter writer;
    stored.Transfer(writer);
    // Writing changes nothing.
    EXPECT_EQ(stored.m_NumColorKeys, 1);

    Gradient g;
    ByteReader reader{writer.bytes};
    g.Transfer(reader);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    // The repair copies red, green and blue from key 0 but keeps key 1's own alpha of 4.
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(10, 20, 30, 4));   // alpha keys untouched
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[1], 700);

    // The mirrored case, calling the repair directly: key 0's alpha is copied to key 1 and the
    // alpha times are reset to span the full range.
    Gradient alpha;
    alpha.m_NumAlphaKeys = 0;
    alpha.m_NumColorKeys = 9;   // above 8: left alone
    alpha.m_Keys[0].a = 77;
    alpha.m_AlphaTimes[0] = 9;
    alpha.RepairKeyCounts();
    EXPECT_EQ(alpha.m_NumAlphaKeys, 2);
    EXPECT_EQ(alpha.m_Keys[1].a, 77);
    EXPECT_EQ(alpha.m_AlphaTimes[0], 0);
    EXPECT_EQ(alpha.m_AlphaTimes[1], 65535);
    EXPECT_EQ(alpha.m_NumColorKeys, 9);
}

TEST(ColorString, ParsesHexAndNames)
{
    struct Case
    {
        const char* text;
        ColorRGBA32 expected;
    };
    // Short forms double each digit, so 8 becomes 0x88 = 136. Without alpha digits the color is
    // opaque. Names match in any letter case.
    const Case cases[] = {
        {"#F00", ColorRGBA32(255, 0, 0, 255)},
        {"#F008", ColorRGBA32(255, 0, 0, 136)},
        {"#1A2", ColorRGBA32(0x11, 0xAA, 0x22, 255)},
        {"#FF0000", ColorRGBA32(255, 0, 0, 255)},
        {"#ff000080", ColorRGBA32(255, 0, 0, 128)},
        {"#12345678", ColorRGBA32(0x12, 0x34, 0x56, 0x78)},
        {"#aBcDeF", ColorRGBA32(0xAB, 0xCD, 0xEF, 255)},
        {"red", ColorRGBA32(255, 0, 0, 255)},
        {"RED", ColorRGBA32(255, 0, 0, 255)},
        {"Red", ColorRGBA32(255, 0, 0, 255)},
        {"aqua", ColorRGBA32(0, 255, 255, 255)},
        {"cyan", ColorRGBA32(0, 255, 255, 255)},
        {"fuchsia", ColorRGBA32(255, 0, 255, 255)},
        {"Magenta", ColorRGBA32(255, 0, 255, 255)},
        {"lightblue", ColorRGBA32(173, 216, 230, 255)},
        {"darkblue", ColorRGBA32(0, 0, 160, 255)},
        {"brown", ColorRGBA32(165, 42, 42, 255)},
        {"grey", ColorRGBA32(128, 128, 128, 255)},
        {"black", ColorRGBA32(0, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out;
        EXPECT_TRUE(ParseColorString(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(ColorString, RejectsBadTextAndLeavesWhite)
{
    // Covers wrong digit counts such as 5, 7 and 10, non-hex digits, partial or overlong names, a
    // leading space and hex without the # sign.
    const char* bad[] = {"#12345", "#0123456789", "#GG0000", "#", "#1", "#12", "#1234567", "", "redd", "re", "gray", " red", "FF0000"};
    for (const char* text : bad)
    {
        // Starts from another color, so the white found after a failure must have been written by
        // the parser.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_FALSE(ParseColorString(text, out)) << text;
        EXPECT_EQ(out, ColorRGBA32(255, 255, 255, 255)) << text;
    }
    // A name followed by a NUL inside the text is not the name.
    ColorRGBA32 out;
    // The explicit length of 5 keeps the NUL and the x. Built from the pointer alone, the view
    // would end after "red" and match.
    EXPECT_FALSE(ParseColorString(std::string_view("red\0x", 5), out));
}

TEST(ColorRGBA32, FromFloatClampsAndRounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 * 255 = 127.5 rounds up to 128, and values outside 0 to 1 are clamped.
    EXPECT_EQ(ColorRGBAfToColorRGBA32(ColorRGBAf(0.5f, -1.0f, 2.0f, 1.0f)), ColorRGBA32(128, 0, 255, 255));
    // NaN becomes 0. 0.999 * 255 = 254.7 rounds to 255, where truncation would give 254.
    EXPECT_EQ(ColorRGBAfToColorRGBA32(ColorRGBAf(0.2f, 0.0f, nan, 0.999f)), ColorRGBA32(51, 0, 0, 255));
    // Red sits in the lowest byte and alpha in the highest.
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), 0x04030201u);
}
}
