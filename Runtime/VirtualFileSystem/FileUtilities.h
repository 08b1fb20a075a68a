#pragma once

#include <cstdint>
#include <string>

struct FileTime
{
    uint16_t high = 0;      // bits 32-47 of the seconds
    uint16_t reserved = 0;
    uint32_t low = 0;       // bits 0-31 of the seconds
};

void FileTimeFromSeconds(int64_t seconds, FileTime& out);

// Creates the folder and its missing parents; false when a plain file is in the way.
bool CreateDirectoryRecursive(const std::string& path);

// A new folder named base + a GUID text; empty after `attempts` failed tries.
std::string CreateTemporaryCacheFolder(const std::string& base, int attempts);

bool GetBoolPreference(const std::string& key, bool defaultValue);
void SetBoolPreference(const std::string& key, bool value);
void SetStringPreference(const std::string& key, const std::string& value);

// The folder that holds the player's "Data" folder, and the "Data" folder itself.
std::string GetApplicationFolderPath();
std::string GetDataFolderPath();
const char* GetDefaultCacheName();
