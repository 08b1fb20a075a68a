#include "Platform/System/PlatformDevice.h"

#include "Platform/Crypto/PlatformCrypto.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
std::mutex s_ModelLock;
std::string s_ModelOverride;
int s_Generation;
float s_DPI = -1.0f;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The number after the prefix, read as atoi reads it.
int NumberAfter(const std::string& text, const char* prefix)
{
    return std::atoi(text.c_str() + std::strlen(prefix));
}

std::string Uname(int field)
{
    utsname names;
    if (::uname(&names) != 0)
        return std::string();
    switch (field)
    {
        case 0: return names.sysname;
        case 1: return names.release;
        default: return names.machine;
    }
}
}

std::string PalvoGetVendorIdentifier()
{
    static const std::string identifier = [] {
        std::string id;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        {
            std::ifstream in(path);
            if (in >> id && !id.empty())
                break;
            id.clear();
        }
        if (id.empty())
            return std::string();
        // A digest of the machine identity and our name, so other vendors' identifiers differ.
        const std::string seed = "palvo:" + id;
        uint8_t digest[20];
        PalvoComputeSHA1(seed.data(), seed.size(), digest);
        digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);
        digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);
        char text[37];
        std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", digest[0], digest[1],
                      digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8], digest[9], digest[10], digest[11],
                      digest[12], digest[13], digest[14], digest[15]);
        return std::string(text);
    }();
    return identifier;
}

std::string PalvoGetSystemName()
{
    return Uname(0);
}

std::string PalvoGetSystemVersion()
{
    return Uname(1);
}

std::string PalvoGetDeviceModel()
{
    std::lock_guard<std::mutex> lock(s_ModelLock);
    return s_ModelOverride.empty() ? Uname(2) : s_ModelOverride;
}

void PalvoSetDeviceModel(const std::string& model)
{
    std::lock_guard<std::mutex> lock(s_ModelLock);
    s_ModelOverride = model;
    s_Generation = 0;
    s_DPI = -1.0f;
}

std::string PalvoGetProcessorArchitectureName()
{
    const std::string machine = Uname(2);
    return machine.empty() ? std::string("UNKNOWN") : machine;
}

int PalvoDeviceGenerationForModel(const std::string& m)
{
    if (m == "iPhone2,1") return 3;
    if (StartsWith(m, "iPhone3,")) return 8;
    if (StartsWith(m, "iPhone4,")) return 11;
    if (StartsWith(m, "iPhone5,")) return NumberAfter(m, "iPhone5,") < 3 ? 13 : 17;
    if (StartsWith(m, "iPhone6,")) return 18;
    if (StartsWith(m, "iPhone7,2")) return 21;
    if (StartsWith(m, "iPhone7,1")) return 22;
    if (StartsWith(m, "iPhone8,1")) return 25;
    if (StartsWith(m, "iPhone8,2")) return 26;
    if (m == "iPod4,1") return 9;
    if (StartsWith(m, "iPod5,")) return 14;
    if (StartsWith(m, "iPad2,")) return NumberAfter(m, "iPad2,") < 5 ? 10 : 15;
    if (StartsWith(m, "iPad3,")) return NumberAfter(m, "iPad3,") < 4 ? 12 : 16;
    if (StartsWith(m, "iPad4,"))
    {
        const int n = NumberAfter(m, "iPad4,");
        return n < 4 ? 19 : (n <= 6 ? 20 : 23);
    }
    if (StartsWith(m, "iPad5,") && NumberAfter(m, "iPad5,") >= 3)
        return 24;
    if (StartsWith(m, "iPad6,"))
    {
        const int n = NumberAfter(m, "iPad6,");
        if (n == 7 || n == 8) return 27;
        if (n == 3 || n == 4) return 28;
    }
    if (StartsWith(m, "iPhone")) return 10001;
    if (StartsWith(m, "iPad")) return 10002;
    if (StartsWith(m, "iPod")) return 10003;
    return 0;
}

float PalvoScreenDPIForGeneration(int g)
{
    switch (g)
    {
        case 3: case 15: return 163.0f;
        case 10: return 132.0f;
        case 12: case 16: case 19: case 24: case 27: case 10002: return 264.0f;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 25: case 28: case 10001: case 10003:
            return 326.0f;
        case 22: case 26: return 401.0f;
        default: return 0.0f;
    }
}

int PalvoGetDeviceGeneration()
{
    const std::string model = PalvoGetDeviceModel();
    std::lock_guard<std::mutex> lock(s_ModelLock);
    if (s_Generation == 0)
        s_Generation = PalvoDeviceGenerationForModel(model);
    return s_Generation;
}

float PalvoGetScreenDPI()
{
    const int generation = PalvoGetDeviceGeneration();
    std::lock_guard<std::mutex> lock(s_ModelLock);
    if (s_DPI < 0.0f)
        s_DPI = PalvoScreenDPIForGeneration(generation);
    return s_DPI;
}
