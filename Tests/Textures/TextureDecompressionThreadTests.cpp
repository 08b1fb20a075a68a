#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"

// The device worker and the main thread may decode ASTC at the same time; each decode must see its
// own data, and the shared decoding state must stay consistent (ThreadSanitizer).
TEST(TextureDecompressionThreads, ASTCDecodesRunAtOnce)
{
    auto block = [](uint8_t red) {
        std::vector<uint8_t> b = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, red, red, 0, 0, 0, 0, 0xFF, 0xFF};
        return b;
    };
    auto decodeMany = [&](uint8_t red, int format, bool& ok) {
        std::vector<uint8_t> data;
        for (int i = 0; i < 4; ++i)
        {
            const std::vector<uint8_t> b = block(red);
            data.insert(data.end(), b.begin(), b.end());
        }
        ok = true;
        for (int round = 0; round < 50 && ok; ++round)
        {
            std::vector<uint8_t> out(16 * 16 * 4, 0);
            // 16x16 at 8x8 blocks: 2x2 blocks.
            ok = DecompressNativeTextureFormat(format, 16, 16, data.data(), 16, 16, out.data());
            for (size_t i = 0; ok && i < out.size(); i += 4)
                ok = out[i] == red && out[i + 3] == 255;
        }
    };
    bool first = false, second = false, third = false;
    std::thread worker([&] { decodeMany(200, 51, first); });
    std::thread other([&] { decodeMany(90, 57, third); });
    decodeMany(40, 51, second);
    worker.join();
    other.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(third);
}
