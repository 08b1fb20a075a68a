/*
 * Answers questions about the device by forwarding them to the platform layer, keeping only the
 * vendor identifier and memory size between calls.
 */
#include "Runtime/Hooks/DeviceInfo.h"

#include "Platform/System/PlatformDevice.h"
#include "Platform/System/PlatformSystem.h"

int GetProcessorCount()
{
    return PalvoGetProcessorCount();
}

std::string GetDeviceModel()
{
    return PalvoGetDeviceModel();
}

std::string GetVendorIdentifier()
{
    static const std::string identifier = PalvoGetVendorIdentifier();
    return identifier;
}

std::string GetSystemName()
{
    return PalvoGetSystemName();
}

std::string GetSystemVersion()
{
    return PalvoGetSystemVersion();
}

std::string GetOperatingSystemText()
{
    return GetSystemName() + " " + GetSystemVersion();
}

std::string GetProcessorArchitectureName()
{
    return PalvoGetProcessorArchitectureName();
}

int GetProcessorFrequencyMHz()
{
    return 0;
}

int GetPhysicalMemoryMB()
{
    static int cached;
    // Zero doubles as "not asked yet": a non-zero answer is kept, while an answer of 0 is asked
    // for again next time.
    if (cached == 0)
        cached = PalvoGetPhysicalMemoryMB();
    return cached;
}
