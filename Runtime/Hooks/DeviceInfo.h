#pragma once

// The engine's questions about the device, answered by the platform layer.

#include <string>

int GetProcessorCount();
std::string GetDeviceModel();
std::string GetVendorIdentifier();
std::string GetSystemName();
std::string GetSystemVersion();
// System name and version joined by one space.
std::string GetOperatingSystemText();
std::string GetProcessorArchitectureName();
int GetProcessorFrequencyMHz();
int GetPhysicalMemoryMB();
