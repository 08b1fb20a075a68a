// Tracking data sets: the bytes the writer gives, typed by hand; the reader on damaged files,
// each with its own message and nothing read past the bytes it has (the sanitizer sees to that);
// files loaded by path and named after them; the view maker's geometry and noise.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "Tests/Tracking/TrackingTestSupport.h"

namespace
{
// Data set bytes spelled out field by field.
struct Bytes
{
    // Left public so that a chain of calls can end in .b and hand over the finished bytes.
    std::vector<uint8_t> b;
    // Adds the characters alone, with no length and no closing zero; Target puts the length in
    // front with U16.
    Bytes& Text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Low byte first, keeping the lower 16 bits: 256 becomes 00 01. The cases below also use it to
    // write half of a 32-bit field.
    Bytes& U16(uint32_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // Low byte first as well: 0x3F000000 becomes 00 00 00 3F.
    Bytes& U32(uint32_t v)
    {
        for (int s = 0; s < 32; s += 8)
            b.push_back(static_cast<uint8_t>(v >> s));
        return *this;
    }
    Bytes& Fill(size_t n, uint8_t v)
    {
        b.insert(b.end(), n, v);
        return *this;
    }
    // A target named `name`, its width's bits, its image size and w * h pixels of 7.
    Bytes& Target(const std::string& name, uint32_t widthBits, uint32_t w, uint32_t h)
    {
        // Nothing is checked here, so an empty name or a side of 15 goes in as given and it is
        // left to the reader to refuse it. A target takes 2 + name + 12 + w * h bytes: "One" at 16
        // x 16 takes 273.
        return U16(static_cast<uint32_t>(name.size())).Text(name).U32(widthBits).U32(w).U32(h).Fill(static_cast<size_t>(w) * h, 7);
    }
};

constexpr uint32_t kHalf = 0x3F000000;   // 0.5f
constexpr uint32_t kZero = 0x00000000;
// Every ordered comparison with NaN is false, so a check written as "width <= 0" would let it
// pass.
constexpr uint32_t kNaN = 0x7FC00000;
constexpr uint32_t kMinusOne = 0xBF800000;
// Above 0, so it takes a check for a finite number to refuse it.
constexpr uint32_t kInfinity = 0x7F800000;

// Twelve bytes, so the first target starts at byte 12. The count is not tied to the targets added
// after it, which lets a case promise more than it holds.
Bytes Header(uint32_t count) { return Bytes().Text("TKDS").U32(1).U32(count); }
}

// The writer is held against hand-typed bytes and the reader is then fed those same bytes, so a
// mistake shared by both cannot cancel out.
TEST(TrackingDataSet, WriterGivesTheDocumentedBytes)
{
    tk::DataSet set;
    tk::TargetImage a;
    a.name = "A\xC3\xA9";  // "Aé"
    a.width = 0.5f;
    a.imageWidth = 16;
    a.imageHeight = 16;
    a.pixels.assign(256, 7);
    set.targets.push_back(a);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tk::WriteDataSet(set, bytes, error)) << error;
    // Signature, version 1, one target, name length 3 (é takes two bytes), the name, 0.5f, then
    // the sides 16 and 16: 29 bytes before the pixels.
    std::vector<uint8_t> expected = {'T', 'K', 'D', 'S', 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 'A', 0xC3, 0xA9, 0, 0, 0, 0x3F, 16, 0, 0, 0, 16, 0, 0, 0};
    expected.insert(expected.end(), 256, 7);
    EXPECT_EQ(bytes, expected);

    tk::DataSet back;
    ASSERT_TRUE(tk::ReadDataSet(expected.data(), expected.size(), back, error)) << error;
    ASSERT_EQ(back.targets.size(), 1u);
    EXPECT_EQ(back.targets[0].name, "A\xC3\xA9");
    EXPECT_EQ(back.targets[0].width, 0.5f);
    // The height is not stored; it follows from the width and the image's sides: 0.5 * 16 / 16.
    EXPECT_EQ(back.targets[0].Height(), 0.5f);
    EXPECT_EQ(back.targets[0].imageWidth, 16);
    EXPECT_EQ(back.targets[0].pixels, std::vector<uint8_t>(256, 7));

    // The writer refuses a bad width too, in the same words the reader uses for it below.
    a.width = 0.0f;
    set.targets[0] = a;
    EXPECT_FALSE(tk::WriteDataSet(set, bytes, error));
    EXPECT_EQ(error, "target 0 'A\xC3\xA9': width 0 (must be a number above 0)");
}

TEST(TrackingDataSet, DamagedFilesAreRefusedWithTheirReason)
{
    // "One" starts at byte 12 and takes 273 bytes, so "Two" starts at 285 and its 2048 x 16 pixels
    // at 285 + 2 + 3 + 12 = 302. Its sides sit on both limits, 2048 and 16, and must be accepted.
    const std::vector<uint8_t> good = Header(2).Target("One", kHalf, 16, 16).Target("Two", kHalf, 2048, 16).b;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // One byte over the limit, though the 16-bit length field can hold it.
    const std::string longName(256, 'n');
    // The offsets in the messages follow from the layout: the first name starts at 12 + 2 = 14,
    // and after a one-byte name and its width the image size starts at 14 + 1 + 4 = 19. The
    // messages also fix the order of the checks: 65 targets are refused for their count although
    // no target follows, and the huge image passes the size check before its pixels are found
    // missing.
    const std::vector<Case> cases = {
        {"empty", {}, "truncated: the signature at byte 0 (0 bytes remain)"},
        {"signature cut", Bytes().Text("TK").b, "truncated: the signature at byte 0 (2 bytes remain)"},
        {"other signature", Bytes().Text("TKDX").U32(1).U32(0).b, "not a data set (no \"TKDS\" signature)"},
        {"version cut", Bytes().Text("TKDS").U16(1).b, "truncated: the version at byte 4 (2 bytes remain)"},
        {"version 2", Bytes().Text("TKDS").U32(2).U32(0).b, "version 2 is not supported (only 1)"},
        {"count cut", Bytes().Text("TKDS").U32(1).b, "truncated: the target count at byte 8 (0 bytes remain)"},
        {"count 65", Header(65).b, "65 targets (at most 64)"},
        {"count past the targets", Header(3).Target("One", kHalf, 16, 16).b, "truncated: the name length of target 1 at byte 285 (0 bytes remain)"},
        {"name of 256 bytes", Header(1).Target(longName, kHalf, 16, 16).b, "target 0: name of 256 bytes (at most 255)"},
        {"empty name", Header(1).Target("", kHalf, 16, 16).b, "target 0: empty name"},
        {"name not UTF-8", Header(1).Target("A\xC3", kHalf, 16, 16).b, "target 0: name is not UTF-8"},
        {"overlong UTF-8", Header(1).Target("\xC0\xAF", kHalf, 16, 16).b, "target 0: name is not UTF-8"},
        {"name cut", Header(1).U16(5).Text("Pos").b, "truncated: the name of target 0 at byte 14 (3 bytes remain)"},
        {"width 0", Header(1).Target("W", kZero, 16, 16).b, "target 0 'W': width 0 (must be a number above 0)"},
        {"width NaN", Header(1).Target("W", kNaN, 16, 16).b, "target 0 'W': width nan (must be a number above 0)"},
        {"width -1", Header(1).Target("W", kMinusOne, 16, 16).b, "target 0 'W': width -1 (must be a number above 0)"},
        {"width infinite", Header(1).Target("W", kInfinity, 16, 16).b, "target 0 'W': width inf (must be a number above 0)"},
        {"2049 wide", Header(1).Target("W", kHalf, 2049, 16).b, "target 0 'W': image 2049 x 16 (sides 16 to 2048)"},
        {"15 high", Header(1).Target("W", kHalf, 16, 15).b, "target 0 'W': image 16 x 15 (sides 16 to 2048)"},
        {"size cut", Header(1).U16(1).Text("W").U32(kHalf).U16(16).b, "truncated: the width and image size of target 0 'W' at byte 19 (2 bytes remain)"},
        {"pixels cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated: the 32768 bytes of pixels of target 1 'Two' at byte 302 (32767 bytes remain)"},
        {"huge image, few bytes", Header(1).U16(1).Text("W").U32(kHalf).U32(2048).U32(2048).Fill(10, 0).b,
         "truncated: the 4194304 bytes of pixels of target 0 'W' at byte 27 (10 bytes remain)"},
        {"name twice", Header(2).Target("One", kHalf, 16, 16).Target("One", kHalf, 16, 16).b, "target 1 'One': the name is given twice"},
        {"a byte after the end", Bytes{good}.Fill(1, 0).b, "1 byte after the last target"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case's bytes alone in a block of their own size, so a read past them is seen.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        tk::DataSet set;
        // A target left in the set shows that a failed read empties it and does not leave old
        // content behind.
        set.targets.resize(1);
        std::string error;
        // The empty case passes a null pointer with size 0, so the reader must look at the size
        // first.
        EXPECT_FALSE(tk::ReadDataSet(c.bytes.empty() ? nullptr : exact.get(), c.bytes.size(), set, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(set.targets.empty());
        // Filled beforehand, so a call that writes no message fails the comparison.
        char message[200] = "unchanged";
        EXPECT_EQ(tk_dataset_load_memory("X", c.bytes.empty() ? nullptr : exact.get(), c.bytes.size(), message, sizeof(message)), nullptr);
        EXPECT_STREQ(message, c.error);
    }
    tk::DataSet set;
    std::string error;
    // The undamaged bytes must load, or the refusals of files cut from or added to them would
    // prove nothing.
    ASSERT_TRUE(tk::ReadDataSet(good.data(), good.size(), set, error)) << error;
    ASSERT_EQ(set.targets.size(), 2u);
    EXPECT_EQ(set.targets[1].name, "Two");
    EXPECT_EQ(set.targets[1].imageWidth, 2048);
    // 0.5 * 16 / 2048 is 0.00390625, a power of two that a float holds exactly, so plain equality
    // will do.
    EXPECT_EQ(set.targets[1].Height(), 0.5f * 16 / 2048);
}

TEST(TrackingDataSet, LoadedByPathAndNamedAfterTheFile)
{
    const std::string folder = trackingtest::FreshFolder("datasets");
    const std::string path = folder + "/Sample.tkds";
    const std::vector<uint8_t> bytes = trackingtest::DataSetBytes({trackingtest::Poster()});
    {
        // The inner block ends the stream's life, so all bytes are written out before the file is
        // loaded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    char error[64] = "";
    tk_dataset* set = tk_dataset_load(path.c_str(), error, sizeof(error));
    ASSERT_NE(set, nullptr) << error;
    // The name is the file's, without its folder and extension.
    EXPECT_STREQ(tk_dataset_name(set), "Sample");
    EXPECT_EQ(tk_dataset_target_count(set), 1);
    EXPECT_STREQ(tk_dataset_target_name(set, 0), "Poster");
    EXPECT_EQ(tk_dataset_target_width(set, 0), 1.0f);
    // 1 unit wide at 512 x 384 pixels: 384 / 512 = 0.75.
    EXPECT_EQ(tk_dataset_target_height(set, 0), 0.75f);
    tk_dataset_release(set);
    // With the file gone, the same path now gives the error for a missing one.
    std::remove(path.c_str());

    EXPECT_EQ(tk_dataset_load(path.c_str(), error, sizeof(error)), nullptr);
    EXPECT_STREQ(error, "no such file");
    // A message longer than the room for it is cut, and still ends.
    char small[6] = "xxxxx";
    EXPECT_EQ(tk_dataset_load(path.c_str(), small, sizeof(small)), nullptr);
    EXPECT_STREQ(small, "no su");
    // No path and no room for a message: the answer is still null.
    EXPECT_EQ(tk_dataset_load(nullptr, nullptr, 0), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(TrackingViewMaker, PictureLandsWherePaperSaysAndNoiseIsSeeded)
{
    // A 16 x 16 checker 1.6 units wide at distance 10 through fx = fy = 100, centre (31.5, 31.5):
    // each picture pixel (u, v) covers frame pixel (24 + u, 24 + v) exactly.
    tk::TargetImage checker;
    checker.name = "Checker";
    checker.width = 1.6f;
    checker.imageWidth = 16;
    checker.imageHeight = 16;
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u)
            checker.pixels.push_back((u + v) % 2 == 0 ? 200 : 40);
    tk::ViewSettings settings;
    settings.width = 64;
    settings.height = 64;
    // The half pixel counts: the centre of picture pixel 0 lies 7.5 pixels left of the middle, at
    // 31.5 - 7.5 = 24. With a centre of 32 it would land at 24.5, between two frame pixels.
    settings.intrinsics = tk::Intrinsics{100.0, 100.0, 31.5, 31.5};
    tk::Pose pose;
    pose.translation[2] = 10.0;
    const std::vector<uint8_t> view = tk::MakeView(settings, {{&checker, pose}});
    ASSERT_EQ(view.size(), 64u * 64u);
    auto at = [&](int x, int y) { return static_cast<int>(view[static_cast<size_t>(y) * 64 + x]); };
    EXPECT_EQ(at(24, 24), 200);
    EXPECT_EQ(at(25, 24), 40);
    EXPECT_EQ(at(39, 39), 200);
    EXPECT_EQ(at(38, 39), 40);
    // One pixel outside the picture on the left, right and top: plain background of 128, with no
    // blending at the edge.
    EXPECT_EQ(at(23, 30), 128);
    EXPECT_EQ(at(40, 30), 128);
    EXPECT_EQ(at(30, 23), 128);

    // Behind the camera: left out.
    pose.translation[2] = -10.0;
    EXPECT_EQ(tk::MakeView(settings, {{&checker, pose}}), std::vector<uint8_t>(64 * 64, 128));

    // No targets from here on, so each pixel is the background plus noise. A noise of 3 must reach
    // both 125 and 131 and go no further.
    settings.noise = 3;
    settings.seed = 5;
    const std::vector<uint8_t> noisy = tk::MakeView(settings, {});
    EXPECT_EQ(noisy, tk::MakeView(settings, {}));
    int low = 255, high = 0;
    for (uint8_t p : noisy)
        low = std::min(low, static_cast<int>(p)), high = std::max(high, static_cast<int>(p));
    EXPECT_EQ(low, 125);
    EXPECT_EQ(high, 131);
    // Another seed must give other noise, or the seed would not be in use.
    settings.seed = 6;
    EXPECT_NE(noisy, tk::MakeView(settings, {}));
}

TEST(TrackingViewMaker, Xorshift32FromSeedOne)
{
    // The state is moved on in place and is also the number returned. By hand with shifts of 13,
    // 17 and 5: 1 becomes 8193, the right shift adds nothing, and 8193 ^ 262176 = 270369.
    uint32_t state = 1;
    EXPECT_EQ(tk::Xorshift32(state), 270369u);
    EXPECT_EQ(tk::Xorshift32(state), 67634689u);
    EXPECT_EQ(tk::Xorshift32(state), 2647435461u);
}
