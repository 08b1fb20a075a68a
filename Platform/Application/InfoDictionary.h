#pragma once

// The main bundle's information dictionary: "<bundle>/Info.plist", read once on first use. A
// missing file is an empty dictionary; a damaged one is said once and is empty too.

#include <string>
#include <vector>

#include "Platform/Application/PropertyList.h"

const PlatformPropertyList& PlatformInfoDictionary();
// Forgets the dictionary read, so the next use reads the bundle's file again (a new bundle path).
void PlatformResetInfoDictionary();

// Typed look-ups in the dictionary; false when the key is absent or of another type.
bool PlatformInfoString(const char* key, std::string& value);
bool PlatformInfoInteger(const char* key, int64_t& value);
bool PlatformInfoBoolean(const char* key, bool& value);
// The strings of an array value (other items skipped); empty when absent.
std::vector<std::string> PlatformInfoStringArray(const char* key);
