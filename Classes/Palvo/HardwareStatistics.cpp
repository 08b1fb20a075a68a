#include "Classes/Palvo/HardwareStatistics.h"

#include <cstdio>
#include <cstring>

#include "Platform/Crypto/PlatformCrypto.h"
#include "Runtime/Hooks/DeviceInfo.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/WebRequest/WWW.h"

namespace
{
// Any fixed 28 characters serve, the same for every report of a build.
const char kReportSalt[] = "palvo-hardware-report-salt-1";
static_assert(sizeof(kReportSalt) == 29, "the salt is 28 characters");

std::string s_Host;
WWW* s_Request;

std::string Number(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%i", value);
    return text;
}

// Bit 0 always; bit i + 1 when the format formats[i] is marked in the table.
int32_t SupportBits(const bool* table, int tableSize, const int* formats, int count)
{
    uint32_t bits = 1;
    for (int i = 0; i < count; ++i)
        if (formats[i] >= 0 && formats[i] < tableSize && table[formats[i]])
            bits |= 1u << (i + 1);
    return static_cast<int32_t>(bits);
}
}

std::string EscapeFormValue(const std::string& text)
{
    static const char kEscaped[] = "@&;:<>=?\"'/\\!#%+";
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0x20)
            out += '+';
        else if (byte < 0x20 || byte > 0x7E || std::strchr(kEscaped, c) != nullptr)
        {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
        else
            out += c;
    }
    return out;
}

void AddHeader(std::map<std::string, std::string>& headers, const std::string& name, const std::string& value)
{
    headers.emplace(name, value);
}

std::string RemoveDriverFromVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty() || driver.size() > version.size())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string stripped = version;
    stripped.erase(at - 1, driver.size() + 1);
    return stripped;
}

std::string HardwareReportHash(const std::string& salt, const HardwareReportFacts& f)
{
    const std::string input = salt + f.uuid + f.os + f.cpu + f.gfxname + f.gfxvendor + RemoveDriverFromVersion(f.gfxversion, f.gfxdriver);
    return ComputeMD5Hex(input.data(), input.size());
}

std::string BuildHardwareReportBody(const std::string& salt, const HardwareReportFacts& f)
{
    char screen[32];
    std::snprintf(screen, sizeof(screen), "%u x %u", f.screenWidth, f.screenHeight);
    std::string body = "os=" + EscapeFormValue(f.os);
    body += "&cpu=" + EscapeFormValue(f.cpu);
    body += "&gfxname=" + EscapeFormValue(f.gfxname);
    body += "&gfxvendor=" + EscapeFormValue(f.gfxvendor);
    body += "&gfxversion=" + EscapeFormValue(RemoveDriverFromVersion(f.gfxversion, f.gfxdriver));
    body += "&gfxdriver=" + EscapeFormValue(f.gfxdriver);
    body += "&gfxshader=" + Number(f.gfxshader);
    if (f.hasDevice)
        body += "&gfxapi=" + Number(f.gfxapi);
    body += "&gfxtex=" + Number(f.gfxtex);
    body += "&gfxrt=" + Number(f.gfxrt);
    body += "&gfxflags=" + Number(f.gfxflags);
    body += "&cpucount=" + Number(f.cpucount);
    body += "&cpufreq=" + Number(f.cpufreq);
    body += "&ram=" + Number(f.ram);
    body += "&vram=" + Number(f.vram);
    body += "&screen=" + EscapeFormValue(screen);
    body += "&dpi=" + Number(f.dpi);
    body += "&platform=" + Number(f.platform);
    body += "&flags=" + Number(f.flags);
    body += "&hash=" + HardwareReportHash(salt, f);
    body += "&appId=" + EscapeFormValue(f.appId);
    body += "&uuid=" + f.uuid;
    body += "&model=" + f.model;
    body += "&palvo=" + f.palvo;
    body += "&build=" + f.build;
    if (!f.projectId.empty())
        body += "&projectId=" + f.projectId;
    return body;
}

int32_t HardwareReportTextureBits(const GraphicsCapabilities& caps)
{
    static const int kFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
    return SupportBits(caps.supportsTextureFormat, GraphicsCapabilities::kTextureFormatCount, kFormats, 9);
}

int32_t HardwareReportRenderTextureBits(const GraphicsCapabilities& caps)
{
    static const int kFormats[] = {1, 3, 2, 11, 8, 14, 13};
    return SupportBits(caps.supportsRenderTextureFormat, GraphicsCapabilities::kRenderTextureFormatCount, kFormats, 7);
}

int32_t HardwareReportCapabilityBits(const GraphicsCapabilities& caps)
{
    // Bit 8, byte vertex components, no device of this system sets.
    const bool set[] = {caps.npotSupport == 2, caps.hasComputeShaders, caps.hasInstancing, caps.hasRenderToCubemap, caps.hasShadows,
                        caps.hasSparseTextures, caps.hasVertexHalfFloat, false, caps.hasSRGBReadWrite, caps.clearNewRenderTargets,
                        caps.defaultTrueFlag, caps.hasTimerQuery, caps.has3DTextures};
    uint32_t bits = 1;
    for (int i = 0; i < 13; ++i)
        if (set[i])
            bits |= 1u << (i + 1);
    return static_cast<int32_t>(bits);
}

int32_t HardwareReportFlags(bool depthRenderTextures, bool nativeShadowMaps)
{
    uint32_t bits = (1u << 1) | (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (depthRenderTextures)
        bits |= 1u << 24;
    if (nativeShadowMaps)
        bits |= 1u << 25;
    return static_cast<int32_t>(bits);
}

HardwareReportFacts GatherHardwareReportFacts()
{
    HardwareReportFacts f;
    f.uuid = GetVendorIdentifier();
    f.model = GetDeviceModel();
    f.os = GetOperatingSystemText();
    f.cpu = GetProcessorArchitectureName();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    f.gfxname = caps.rendererString;
    f.gfxvendor = caps.vendorString;
    f.gfxversion = caps.fixedVersionString;
    f.gfxdriver = caps.driverVersionString;
    f.gfxshader = caps.shaderLevel;
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        f.hasDevice = true;
        f.gfxapi = device->GetRenderer();
    }
    f.gfxtex = HardwareReportTextureBits(caps);
    f.gfxrt = HardwareReportRenderTextureBits(caps);
    f.gfxflags = HardwareReportCapabilityBits(caps);
    f.cpucount = GetProcessorCount();
    f.cpufreq = GetProcessorFrequencyMHz();
    f.ram = GetPhysicalMemoryMB();
    f.vram = static_cast<int32_t>(caps.videoMemoryMB);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        f.dpi = static_cast<int32_t>(screen->GetDPI());
        f.screenWidth = static_cast<uint32_t>(screen->GetWidth());
        f.screenHeight = static_cast<uint32_t>(screen->GetHeight());
    }
    f.platform = GetRuntimePlatform();
    f.flags = HardwareReportFlags(caps.hasDepthRenderTextures, caps.hasNativeShadowMaps);
    f.appId = GetPlayerSettings().bundleIdentifier;
    f.palvo = GetEngineVersionText();
    f.build = GetBuildSettings().GetVersion();
    f.projectId = GetPlayerSettings().cloudProjectId;
    return f;
}

void PalvoSetHardwareReportHost(const std::string& host)
{
    s_Host = host;
}

const std::string& PalvoGetHardwareReportHost()
{
    return s_Host;
}

void SubmitHardwareStatistics(WWW*& slot)
{
    // No host is set unless the run names one, so no run reaches outside this machine on its own;
    // without one the installation's report is still to be made.
    if (s_Host.empty())
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!IsInteractiveRun() || settings == nullptr || !settings->GetSubmitAnalytics() || GetPlayerPreferenceBool("StatsDone", false))
        return;
    // Set first: a lost or failed report is never tried again.
    SetPlayerPreferenceBool("StatsDone", true);
    const std::string body = BuildHardwareReportBody(kReportSalt, GatherHardwareReportFacts());
    WWWHeaders headers;
    AddHeader(headers, "Content-Type", "application/x-www-form-urlencoded");
    const std::string url = s_Host + "/HWStats.cgi";
    slot = WWW::Create(url.c_str(), body.data(), static_cast<int>(body.size()), headers);
}

void ReleaseHardwareReportRequest(WWW*& slot)
{
    if (slot == nullptr)
        return;
    slot->Release();
    slot = nullptr;
}

void PalvoStartHardwareReport()
{
    SubmitHardwareStatistics(s_Request);
}

void PalvoReleaseHardwareReport()
{
    ReleaseHardwareReportRequest(s_Request);
}
