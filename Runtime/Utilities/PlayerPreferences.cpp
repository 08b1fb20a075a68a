/*
 * Reads and writes preferences through the shared platform defaults store. Both directions pass
 * the key through MakePlayerPreferenceKey, so a value is found again under the same raw key.
 * Booleans travel as strings through the string functions, and setters leave flushing to
 * SyncPlayerPreferences.
 */
#include "Runtime/Utilities/PlayerPreferences.h"

#include "Platform/System/PlatformUserDefaults.h"

// "a@b" and "a_b" become the same key and share one entry.
std::string MakePlayerPreferenceKey(const std::string& key)
{
    std::string converted = key;
    for (char& c : converted)
        if (c == '@')
            c = '_';
    return converted;
}

bool SetPlayerPreferenceString(const std::string& key, const std::string& value)
{
    PlatformUserDefaults::Standard().SetValue(MakePlayerPreferenceKey(key), PlatformDefaultsValue::String(value));
    return true;
}

int GetPlayerPreferenceInt(const std::string& key, int defaultValue)
{
    const PlatformDefaultsValue value = PlatformUserDefaults::Standard().ValueForKey(MakePlayerPreferenceKey(key));
    // Text is not parsed, so the string "5" gives the default; the integer 4294967297 narrows to
    // 1.
    if (value.kind != PlatformDefaultsValue::kInteger)
        return defaultValue;
    // Narrowed as a 32-bit conversion narrows: the low 32 bits.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value.integer)));
}

std::string GetPlayerPreferenceString(const std::string& key, const std::string& defaultValue)
{
    const PlatformDefaultsValue value = PlatformUserDefaults::Standard().ValueForKey(MakePlayerPreferenceKey(key));
    return value.kind == PlatformDefaultsValue::kString ? value.text : defaultValue;
}

bool GetPlayerPreferenceBool(const std::string& key, bool defaultValue)
{
    const std::string text = GetPlayerPreferenceString(key, std::string());
    // The match is exact: "YES" gives defaultValue.
    return text == "yes" ? true : text == "no" ? false : defaultValue;
}

void SetPlayerPreferenceBool(const std::string& key, bool value)
{
    SetPlayerPreferenceString(key, value ? "yes" : "no");
}

void SyncPlayerPreferences()
{
    PlatformUserDefaults::Standard().Synchronize();
}
