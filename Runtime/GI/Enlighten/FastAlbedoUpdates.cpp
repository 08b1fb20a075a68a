#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The covered neighbours' colour weighted by their alpha, and their mean alpha; false when none
// is covered.
bool AverageCoveredNeighbours(const uint8_t* source, const int* offsets, int count, int at, const int32_t* chartMap, uint8_t out[4])
{
    float sum[3] = {0, 0, 0};
    float weight = 0.0f;
    int covered = 0;
    for (int i = 0; i < count; ++i)
    {
        const int n = at + offsets[i];
        if (chartMap != nullptr && chartMap[n] != chartMap[at])
            continue;
        const uint8_t* p = source + static_cast<size_t>(n) * 4;
        if (p[3] == 0)
            continue;
        const float w = static_cast<float>(p[3]) / 255.0f;
        for (int k = 0; k < 3; ++k)
            sum[k] += static_cast<float>(p[k]) / 255.0f * w;
        weight += w;
        ++covered;
    }
    if (covered == 0)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>(static_cast<int>(sum[k] / weight * 255.0f));
    out[3] = static_cast<uint8_t>(static_cast<int>(weight / static_cast<float>(covered) * 255.0f));
    return true;
}
}  // namespace

void DilateImage(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* chartMap)
{
    const int W = width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int at = y * W + x;
            const uint8_t* s = source + static_cast<size_t>(at) * 4;
            uint8_t* d = destination + static_cast<size_t>(at) * 4;
            if (s[3] != 0)
            {
                std::memcpy(d, s, 4);
                continue;
            }
            // The 3 x 3 block, less the rows and columns outside the image.
            int offsets[9];
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
                        offsets[count++] = dy * W + dx;
            uint8_t texel[4];
            if (AverageCoveredNeighbours(source, offsets, count, at, chartMap, texel))
                std::memcpy(d, texel, 4);
        }
}

void Downsample2x2(uint8_t* image, int width, int height)
{
    const int w = width / 2, h = height / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* a = image + (static_cast<size_t>(2 * y) * static_cast<size_t>(width) + static_cast<size_t>(2 * x)) * 4;
            const uint8_t* b = a + static_cast<size_t>(width) * 4;
            uint8_t* out = image + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<uint8_t>((a[k] + a[4 + k] + b[k] + b[4 + k]) >> 2);
        }
}

void DilateAndDownsample(const uint8_t* image, int width, int height, int downsamples, int dilations, uint8_t* output,
    const int32_t* chartMap)
{
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> first(bytes), second(bytes, 0);
    std::memcpy(first.data(), image, bytes);
    for (int i = 0; i < dilations; ++i)
    {
        DilateImage(first.data(), second.data(), width, height, chartMap);
        std::swap(first, second);
    }
    for (int i = 0; i < downsamples; ++i)
    {
        Downsample2x2(first.data(), width, height);
        width /= 2;
        height /= 2;
    }
    std::memcpy(output, first.data(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}
