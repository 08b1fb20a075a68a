// The hardware report's text: form escaping, the driver removed from the version, the hash, the
// pairs in their order and the bit sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Palvo/HardwareStatistics.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
HardwareReportFacts Facts()
{
    HardwareReportFacts f;
    f.uuid = "00000000-0000-0000-0000-000000000001";
    f.model = "x86_64";
    f.os = "Linux 6.1.0";
    f.cpu = "x86_64";
    f.gfxname = "llvmpipe";
    f.gfxvendor = "Mesa";
    f.gfxversion = "OpenGL ES 3.2 Mesa 22.3.6";
    f.gfxdriver = "Mesa 22.3.6";
    f.gfxshader = 40;
    f.hasDevice = true;
    f.gfxapi = 11;
    f.cpucount = 4;
    f.ram = 2048;
    f.vram = 512;
    f.screenWidth = 750;
    f.screenHeight = 1334;
    f.dpi = 326;
    f.platform = 8;
    f.flags = HardwareReportFlags(true, true);
    f.appId = "com.example.game";
    f.palvo = "5.3.1f1";
    f.build = "1.0";
    return f;
}

const char kSalt[] = "0123456789abcdefghijklmnopqr";

std::vector<std::string> Keys(const std::string& body)
{
    std::vector<std::string> keys;
    size_t start = 0;
    while (start <= body.size())
    {
        const size_t end = body.find('&', start);
        const std::string pair = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        keys.push_back(pair.substr(0, pair.find('=')));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return keys;
}
}

TEST(HardwareReport, FormEscaping)
{
    const std::pair<std::string, std::string> cases[] = {
        {"750 x 1334", "750+x+1334"},
        {"a&b", "a%26b"},
        {"a=b", "a%3db"},
        {"Mesa/X.org", "Mesa%2fX.org"},
        {"\xc3\xa9", "%c3%a9"},
        {".,-_Az09", ".,-_Az09"},
        {"@;:<>?\"'\\!#%+", "%40%3b%3a%3c%3e%3f%22%27%5c%21%23%25%2b"},
        {std::string("\x01\x7f", 2), "%01%7f"},
        {"(x)~", "(x)~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeFormValue(c.first), c.second) << c.first;
}

TEST(HardwareReport, TheDriverLeavesTheVersion)
{
    struct Case
    {
        const char *version, *driver, *result;
    };
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"Metal", "Metal", "Metal"},              // found at 0: kept
        {"OpenGL ES 2.0", "", "OpenGL ES 2.0"},   // no driver text
        {"ES", "OpenGL ES", "ES"},                // longer than the version
        {"a Mesa b Mesa", "Mesa", "a b Mesa"},    // the first occurrence only
        {"xMesa", "Mesa", "xMesa"},               // at index 1: kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveDriverFromVersion(c.version, c.driver), c.result) << c.version;
}

TEST(HardwareReport, TheBodyHoldsThePairsInOrder)
{
    HardwareReportFacts f = Facts();
    EXPECT_EQ(HardwareReportHash(kSalt, f), "1199682b14891d7ebf7e494f7defd03b");
    const std::string body = BuildHardwareReportBody(kSalt, f);
    EXPECT_EQ(Keys(body), (std::vector<std::string>{"os", "cpu", "gfxname", "gfxvendor", "gfxversion", "gfxdriver", "gfxshader", "gfxapi",
                                                    "gfxtex", "gfxrt", "gfxflags", "cpucount", "cpufreq", "ram", "vram", "screen", "dpi",
                                                    "platform", "flags", "hash", "appId", "uuid", "model", "palvo", "build"}));
    EXPECT_EQ(body,
              "os=Linux+6.1.0&cpu=x86_64&gfxname=llvmpipe&gfxvendor=Mesa&gfxversion=OpenGL+ES+3.2&gfxdriver=Mesa+22.3.6&gfxshader=40"
              "&gfxapi=11&gfxtex=1&gfxrt=1&gfxflags=1&cpucount=4&cpufreq=0&ram=2048&vram=512&screen=750+x+1334&dpi=326&platform=8"
              "&flags=-1023408062&hash=1199682b14891d7ebf7e494f7defd03b&appId=com.example.game"
              "&uuid=00000000-0000-0000-0000-000000000001&model=x86_64&palvo=5.3.1f1&build=1.0");
    // A project id is appended raw; without a device the renderer pair goes.
    f.projectId = "p-1";
    f.hasDevice = false;
    const std::string second = BuildHardwareReportBody(kSalt, f);
    EXPECT_EQ(second.find("&gfxapi="), std::string::npos);
    EXPECT_EQ(second.substr(second.size() - 14), "&projectId=p-1");
}

TEST(HardwareReport, FlagsAreNegative)
{
    EXPECT_EQ(HardwareReportFlags(true, true), -1023408062);
    EXPECT_EQ(HardwareReportFlags(false, false), -1073739710);
    EXPECT_EQ(HardwareReportFlags(true, false), -1073739710 + (1 << 24));
}

TEST(HardwareReport, AnExistingHeaderIsKept)
{
    std::map<std::string, std::string> headers;
    AddHeader(headers, "Content-Type", "application/x-www-form-urlencoded");
    AddHeader(headers, "Content-Type", "text/plain");
    EXPECT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers["Content-Type"], "application/x-www-form-urlencoded");
}

TEST(HardwareReport, CapabilityBitSets)
{
    auto caps = std::make_unique<GraphicsCapabilities>();
    for (bool& f : caps->supportsTextureFormat)
        f = false;
    for (bool& f : caps->supportsRenderTextureFormat)
        f = false;
    caps->npotSupport = 0;
    caps->hasComputeShaders = caps->hasInstancing = caps->hasRenderToCubemap = caps->hasShadows = caps->hasSparseTextures = false;
    caps->hasVertexHalfFloat = caps->hasSRGBReadWrite = caps->clearNewRenderTargets = caps->hasTimerQuery = caps->has3DTextures = false;
    caps->defaultTrueFlag = false;
    // Nothing supported: bit 0 alone.
    EXPECT_EQ(HardwareReportTextureBits(*caps), 1);
    EXPECT_EQ(HardwareReportRenderTextureBits(*caps), 1);
    EXPECT_EQ(HardwareReportCapabilityBits(*caps), 1);
    // Texture formats 12 and 18 are bits 1 and 9; render-texture formats 1 and 13 bits 1 and 7.
    caps->supportsTextureFormat[12] = caps->supportsTextureFormat[18] = true;
    caps->supportsRenderTextureFormat[1] = caps->supportsRenderTextureFormat[13] = true;
    EXPECT_EQ(HardwareReportTextureBits(*caps), 1 + 2 + 512);
    EXPECT_EQ(HardwareReportRenderTextureBits(*caps), 1 + 2 + 128);
    // Full non-power-of-two support is bit 1, the constructor's flag bit 11, 3D textures bit 13;
    // restricted support sets nothing.
    caps->npotSupport = 2;
    caps->defaultTrueFlag = true;
    caps->has3DTextures = true;
    EXPECT_EQ(HardwareReportCapabilityBits(*caps), 1 + 2 + 2048 + 8192);
    caps->npotSupport = 1;
    EXPECT_EQ(HardwareReportCapabilityBits(*caps), 1 + 2048 + 8192);
}
