// The meta pass's image steps: gaps filled from covered neighbours of their own chart, and the
// 2 x 2 halving, with values worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

namespace
{
using Texel = std::array<uint8_t, 4>;

std::vector<uint8_t> Image(const std::vector<Texel>& texels)
{
    std::vector<uint8_t> bytes;
    for (const Texel& t : texels)
        bytes.insert(bytes.end(), t.begin(), t.end());
    return bytes;
}

Texel At(const std::vector<uint8_t>& image, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {image[i], image[i + 1], image[i + 2], image[i + 3]};
}

const Texel kGap = {0, 0, 0, 0};
const Texel kRed = {255, 0, 0, 255};
const Texel kBlue = {0, 0, 255, 128};
const Texel kGreen = {0, 255, 0, 255};
}  // namespace

TEST(GIAlbedoImage, GapsTakeTheirChartsCoveredNeighboursWithinTheImage)
{
    // Row 0: gap, green (chart 2), gap; row 1: red, gap, blue; row 2: gaps. All else chart 1.
    const std::vector<uint8_t> source = Image({kGap, kGreen, kGap, kRed, kGap, kBlue, kGap, kGap, kGap});
    const int32_t charts[9] = {1, 2, 1, 1, 1, 1, 1, 1, 1};
    std::vector<uint8_t> out(source.size(), 0);
    DilateImage(source.data(), out.data(), 3, 3, charts);
    const struct
    {
        int x, y;
        Texel want;
    } table[] = {
        // Red (weight 1) and blue (weight 128 / 255) of its chart; green of the other ignored.
        {1, 1, {169, 0, 85, 191}},
        // A corner sees 4 texels: only blue below it, nothing wrapped from the next row.
        {2, 0, {0, 0, 255, 128}},
        {0, 0, {255, 0, 0, 255}},
        {2, 2, {0, 0, 255, 128}},
        // An edge sees 6: red above, not blue at the end of the row before.
        {0, 2, {255, 0, 0, 255}},
        {1, 2, {169, 0, 85, 191}},
        // Covered texels are copied.
        {0, 1, {255, 0, 0, 255}},
        {1, 0, {0, 255, 0, 255}},
        {2, 1, {0, 0, 255, 128}},
    };
    for (const auto& row : table)
        EXPECT_EQ(At(out, 3, row.x, row.y), row.want) << row.x << ", " << row.y;

    // Without a chart map green counts too: weights 1, 128 / 255 and 1 over three neighbours.
    std::fill(out.begin(), out.end(), 0);
    DilateImage(source.data(), out.data(), 3, 3, nullptr);
    EXPECT_EQ(At(out, 3, 1, 1), (Texel{101, 101, 51, 212}));
    EXPECT_EQ(At(out, 3, 0, 0), (Texel{127, 127, 0, 255}));

    // A gap no neighbour covers keeps what the destination held.
    const std::vector<uint8_t> lonely = Image({kRed, kGap, kGap, kGap, kGap, kGap});
    std::vector<uint8_t> kept = Image({kGap, kGap, kGreen, kGap, kGap, kGreen});
    DilateImage(lonely.data(), kept.data(), 3, 2, nullptr);
    EXPECT_EQ(At(kept, 3, 2, 0), kGreen);
    EXPECT_EQ(At(kept, 3, 2, 1), kGreen);
    EXPECT_EQ(At(kept, 3, 1, 1), kRed);
}

TEST(GIAlbedoImage, HalvingAveragesBlocksAndPacksRows)
{
    // 4 x 2: two blocks of 2 x 2.
    std::vector<uint8_t> image = Image({{10, 20, 30, 40}, {11, 21, 31, 41}, {255, 255, 255, 255}, {255, 255, 255, 255},
        {12, 22, 32, 42}, {13, 23, 33, 43}, {255, 255, 255, 255}, {0, 0, 0, 0}});
    Downsample2x2(image.data(), 4, 2);
    EXPECT_EQ(At(image, 2, 0, 0), (Texel{11, 21, 31, 41}));
    EXPECT_EQ(At(image, 2, 1, 0), (Texel{191, 191, 191, 191}));

    // 2w x 2h in, w x h out, nothing past it written: a 4 x 4 image, one gap, into 2 x 2.
    std::vector<Texel> texels(16, kRed);
    texels[5] = kGap;
    const std::vector<uint8_t> big = Image(texels);
    std::vector<uint8_t> out(16 + 4, 0xEE);
    DilateAndDownsample(big.data(), 4, 4, 1, 1, out.data(), nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(At(out, 2, x, y), kRed) << x << ", " << y;
    EXPECT_EQ(out[16], 0xEE);
    // Without dilation the gap darkens its block: (3 x 255) >> 2.
    DilateAndDownsample(big.data(), 4, 4, 1, 0, out.data(), nullptr);
    EXPECT_EQ(At(out, 2, 0, 0), (Texel{191, 0, 0, 191}));
}
