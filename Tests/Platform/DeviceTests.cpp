/*
 * Checks the device queries against fixed tables and, where the answer depends on the machine,
 * against loose bounds. The model set by one call decides the generation and, through it, the
 * screen density.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Crypto/PlatformCrypto.h"
#include "Platform/System/PlatformDevice.h"
#include "Platform/System/PlatformSystem.h"
#include "Tests/Common/FreshProcess.h"

TEST(Device, ModelsGiveGenerationsAndScreenDensities)
{
    const struct
    {
        const char* model;
        int generation;
        float dpi;
    } cases[] = {
        {"iPhone2,1", 3, 163},    {"iPhone5,2", 13, 326},  {"iPhone5,3", 17, 326},  {"iPhone7,1", 22, 401},
        {"iPhone7,2", 21, 326},   {"iPhone8,2", 26, 401},  {"iPod4,1", 9, 326},     {"iPod7,1", 10003, 326},
        {"iPad2,4", 10, 132},     {"iPad2,5", 15, 163},    {"iPad3,3", 12, 264},    {"iPad4,3", 19, 264},
        {"iPad4,4", 20, 326},     {"iPad4,7", 23, 326},    {"iPad5,1", 10002, 264}, {"iPad5,3", 24, 264},
        {"iPad6,3", 28, 326},     {"iPad6,7", 27, 264},    {"iPad6,11", 10002, 264}, {"iPhone9,1", 10001, 326},
        {"x86_64", 0, 0},         {"", 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PalvoDeviceGenerationForModel(c.model), c.generation) << c.model;
        // Density is looked up from the generation, so models sharing one must share a density:
        // iPad5,1 and iPad6,11 both give 10002 and 264.
        EXPECT_EQ(PalvoScreenDPIForGeneration(c.generation), c.dpi) << c.model;
    }
}

TEST(Device, TheModelOptionDecidesTheDeviceAnswers)
{
    PalvoSetDeviceModel("iPhone7,1");
    EXPECT_EQ(PalvoGetDeviceModel(), "iPhone7,1");
    EXPECT_EQ(PalvoGetDeviceGeneration(), 22);
    EXPECT_EQ(PalvoGetScreenDPI(), 401.0f);
    PalvoSetDeviceModel("");
    // The machine's own: its architecture, as the system names it.
    EXPECT_EQ(PalvoGetDeviceModel(), PalvoGetProcessorArchitectureName());
    EXPECT_FALSE(PalvoGetSystemName().empty());
    EXPECT_GT(PalvoGetPhysicalMemoryMB(), 0);
    EXPECT_GT(PalvoGetProcessorCount(), 0);
}

TEST(Device, SHA1OfKnownTexts)
{
    // The 56-byte text leaves no room for the length field in its 64-byte block, so padding spills
    // into a second one.
    const struct
    {
        std::string text;
        const char* digest;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const auto& c : cases)
    {
        uint8_t digest[20];
        PalvoComputeSHA1(c.text.data(), c.text.size(), digest);
        // Two digits for each of 20 bytes plus a terminator. Each write's terminator is
        // overwritten by the next, and the last lands at index 40.
        char hex[41];
        for (int i = 0; i < 20; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.digest) << c.text;
    }
}

// Needs its own process, because an earlier test may already have started the clock.
TEST(Device, FirstTimeSinceStartupIsZero)
{
    // The clock starts at the process's first question.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        EXPECT_EQ(PalvoGetTimeSinceStartup(), 0.0);
        EXPECT_GE(PalvoGetTimeSinceStartup(), 0.0);
    });
}
