#pragma once

// The once-per-installation report of the device the player runs on: one form-encoded POST to
// "<host>/HWStats.cgi", sent during graphics start-up and never answered or retried. The host is
// a setting (the player's --stats-host); without one nothing is sent.

#include <cstdint>
#include <map>
#include <string>

class WWW;
struct GraphicsCapabilities;

struct HardwareReportFacts
{
    std::string uuid, model, os, cpu;
    std::string gfxname, gfxvendor, gfxversion, gfxdriver;  // gfxversion as the device reports it
    int32_t gfxshader = 0;
    bool hasDevice = false;
    int32_t gfxapi = 0;  // the device's renderer code
    int32_t gfxtex = 1, gfxrt = 1, gfxflags = 1;
    int32_t cpucount = 0, cpufreq = 0, ram = 0, vram = 0;
    uint32_t screenWidth = 0, screenHeight = 0;
    int32_t dpi = 0;
    int32_t platform = 0;
    int32_t flags = 0;
    std::string appId, palvo, build, projectId;
};

// Form escaping, byte by byte: a space is "+"; control bytes, bytes above 0x7E and
// @&;:<>=?"'/\!#%+ are "%" and two lower-case hex digits; every other byte is kept.
std::string EscapeFormValue(const std::string& text);
// Inserts the header; an existing one of that name is kept.
void AddHeader(std::map<std::string, std::string>& headers, const std::string& name, const std::string& value);
// The version text without the driver text: when the driver text is not empty, not longer, and
// first found at index 2 or later, that occurrence and the character before it go.
std::string RemoveDriverFromVersion(const std::string& version, const std::string& driver);
// MD5 of salt, uuid, os, cpu, gfxname, gfxvendor and the version (after the driver is removed),
// joined without separators: 32 lower-case hex digits.
std::string HardwareReportHash(const std::string& salt, const HardwareReportFacts& facts);
// The body: the report's pairs in their order.
std::string BuildHardwareReportBody(const std::string& salt, const HardwareReportFacts& facts);
// The capability bit sets.
int32_t HardwareReportTextureBits(const GraphicsCapabilities& caps);
int32_t HardwareReportRenderTextureBits(const GraphicsCapabilities& caps);
int32_t HardwareReportCapabilityBits(const GraphicsCapabilities& caps);
int32_t HardwareReportFlags(bool depthRenderTextures, bool nativeShadowMaps);
// What this run knows of the device, the graphics device and the player.
HardwareReportFacts GatherHardwareReportFacts();

// The report's host, scheme included ("http://127.0.0.1:8080"); empty: none, nothing is sent.
void PalvoSetHardwareReportHost(const std::string& host);
const std::string& PalvoGetHardwareReportHost();

// Decides and sends: with a host set, only in an interactive run, with the player's
// "submitAnalytics" set, when the preference "StatsDone" is not yet true; "StatsDone" is set
// before the report is gathered. The request is kept in the slot.
void SubmitHardwareStatistics(WWW*& slot);
void ReleaseHardwareReportRequest(WWW*& slot);

// The application hooks' entries: the process's one slot.
void PalvoStartHardwareReport();
void PalvoReleaseHardwareReport();
