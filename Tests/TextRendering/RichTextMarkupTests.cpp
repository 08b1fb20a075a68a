// Rich-text tags into format changes, validation, and the format stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/TextRendering/RichTextMarkup.h"

namespace markup_test
{
// The length is counted in 16-bit units, the same unit in which positions and tag lengths are
// checked below.
std::vector<FormatChange> Parse(const std::u16string& text)
{
    return ParseFormatChanges(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()));
}

// The part of a format change that describes the tag itself. Colour, size, material and the quad's
// rectangle are left out here and checked by the later tests.
struct Expected
{
    int32_t position, tagLength, flags;
};

std::vector<Expected> Shape(const std::vector<FormatChange>& changes)
{
    std::vector<Expected> out;
    for (const FormatChange& c : changes)
        out.push_back(Expected{c.position, c.tagLength, c.flags});
    return out;
}

// Has to stay in the namespace of Expected: the test library compares vectors of it and finds this
// operator, and the printing one below, by argument-dependent lookup.
bool operator==(const Expected& a, const Expected& b)
{
    return a.position == b.position && a.tagLength == b.tagLength && a.flags == b.flags;
}
std::ostream& operator<<(std::ostream& out, const Expected& e)
{
    // Flags print in hexadecimal so that the closing bit 0x8000 stands out; std::dec then restores
    // the stream for numbers written after it.
    return out << "{" << e.position << ", " << e.tagLength << ", " << std::hex << e.flags << std::dec << "}";
}
}  // namespace markup_test

using namespace markup_test;

TEST(RichTextMarkupTest, TagsAndValidation)
{
    struct Case
    {
        std::u16string text;
        std::vector<Expected> expected;
    };
    // Flags are 1 for b, 2 for i, 4 for color, 8 for size, 16 for material and 32 for quad, and a
    // closing tag adds 0x8000. In the first case the opening tag takes units 0 to 2, x is unit 3
    // and the closing tag starts at 4. A quad has no closing tag, so its close is made at the same
    // position with length 0.
    const Case cases[] = {
        {u"<b>x</b>", {{0, 3, 1}, {4, 4, 0x8001}}},
        {u"<B>x</B>", {{0, 3, 1}, {4, 4, 0x8001}}},
        {u"<I>x</i>", {{0, 3, 2}, {4, 4, 0x8002}}},
        {u"<b><i>x</i></b>", {{0, 3, 1}, {3, 3, 2}, {7, 4, 0x8002}, {11, 4, 0x8001}}},
        {u"<size=0>x</size>", {{0, 8, 8}, {9, 7, 0x8008}}},
        {u"<material=3>x</material>", {{0, 12, 16}, {13, 11, 0x8010}}},
        {u"<color=red>x</color>", {{0, 11, 4}, {12, 8, 0x8004}}},
        {u"<quad size=8 x=0.5>", {{0, 19, 0x28}, {0, 0, 0x8028}}},
        // Invalid: the whole markup is ignored.
        {u"<b>x", {}},
        {u"x</b>", {}},
        {u"<b><i>x</b></i>", {}},
        {u"<x>", {}},
        {u"<width>1</width>", {}},
        // Not tags at all.
        {u"</ b>", {}},
        {u"a<", {}},
        {u"<bold>x</bold>", {}},
        {u"<size>x", {}},
        {u"<quadx>", {}},
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shape(Parse(c.text)), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST(RichTextMarkupTest, Values)
{
    struct Case
    {
        std::u16string text;
        ColorRGBA32 color;
        int32_t size, material;
    };
    // Three-digit colours double each digit, and a missing alpha is 255. An unknown name or a
    // wrong digit count gives white, and a size that is not a number gives 0, but the tags still
    // count as valid and yield their two changes.
    const Case cases[] = {
        {u"<color=#ff000080>a</color>", ColorRGBA32(255, 0, 0, 0x80), 0, 0},
        {u"<color=#0F0>a</color>", ColorRGBA32(0, 255, 0, 255), 0, 0},
        {u"<color='blue'>a</color>", ColorRGBA32(0, 0, 255, 255), 0, 0},
        {u"<color=\"red\">a</color>", ColorRGBA32(255, 0, 0, 255), 0, 0},
        {u"<color=nocolour>a</color>", ColorRGBA32(255, 255, 255, 255), 0, 0},
        {u"<color=#12345>a</color>", ColorRGBA32(255, 255, 255, 255), 0, 0},
        {u"<size=24>a</size>", ColorRGBA32(255, 255, 255, 255), 24, 0},
        {u"<size=big>a</size>", ColorRGBA32(255, 255, 255, 255), 0, 0},
        {u"<material=2>a</material>", ColorRGBA32(255, 255, 255, 255), 0, 2},
    };
    for (const Case& c : cases)
    {
        const std::vector<FormatChange> changes = Parse(c.text);
        ASSERT_EQ(changes.size(), 2u) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(changes[0].color, c.color) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(changes[0].size, c.size);
        EXPECT_EQ(changes[0].material, c.material);
    }
}

TEST(RichTextMarkupTest, QuadAttributes)
{
    const std::vector<FormatChange> changes = Parse(u"ab<quad material=1 size=20 x=0.1 y=0.2 width=0.5 height=0.25 b=3 color=#00f>c");
    ASSERT_EQ(changes.size(), 2u);
    const FormatChange& open = changes[0];
    const FormatChange& close = changes[1];
    EXPECT_EQ(open.position, 2);
    EXPECT_EQ(open.tagLength, 74);
    // The sum is 60: material, size and color set their bits, while the position and extent
    // attributes set none. The b=3 attribute does not turn on the bold bit either.
    EXPECT_EQ(open.flags, 32 | 16 | 8 | 4);
    EXPECT_EQ(open.material, 1);
    EXPECT_EQ(open.size, 20);
    EXPECT_FLOAT_EQ(open.x, 0.1f);
    EXPECT_FLOAT_EQ(open.y, 0.2f);
    EXPECT_FLOAT_EQ(open.width, 0.5f);
    EXPECT_FLOAT_EQ(open.height, 0.25f);
    EXPECT_EQ(open.color, ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(close.position, 2);
    EXPECT_EQ(close.tagLength, 0);
    EXPECT_EQ(close.flags, open.flags | 0x8000);
    EXPECT_EQ(close.size, 20);
    // Attributes without numbers keep their defaults.
    const std::vector<FormatChange> plain = Parse(u"<quad x=no width=>");
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].flags, 32);
    EXPECT_EQ(plain[0].x, 0.0f);
    EXPECT_EQ(plain[0].width, 1.0f);
}

TEST(RichTextMarkupTest, FormatStack)
{
    // The constructor's settings form the bottom entry, so the depth is 1 before any tag is
    // applied.
    FormatStack stack(ColorRGBA32(1, 2, 3, 4), 14, 0);
    const std::vector<FormatChange> changes = Parse(u"<b><size=30><color=#ff0000>x</color></size></b>");
    ASSERT_EQ(changes.size(), 6u);
    stack.Apply(changes[0]);
    EXPECT_EQ(stack.Top().style, 1);
    stack.Apply(changes[1]);
    EXPECT_EQ(stack.Top().size, 30);
    // A push copies the top entry and changes only what its tag names, so the bold style carries
    // on under the new size.
    EXPECT_EQ(stack.Top().style, 1);
    stack.Apply(changes[2]);
    EXPECT_EQ(stack.Top().color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(stack.Depth(), 4u);
    stack.Apply(changes[3]);
    // Closing color uncovers the entry beneath, which still holds the colour given to the
    // constructor.
    EXPECT_EQ(stack.Top().color, ColorRGBA32(1, 2, 3, 4));
    stack.Apply(changes[4]);
    stack.Apply(changes[5]);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().size, 14);
    EXPECT_EQ(stack.Top().style, 0);
    // A stray pop never removes the text's own settings.
    stack.Apply(changes[5]);
    EXPECT_EQ(stack.Depth(), 1u);
}
