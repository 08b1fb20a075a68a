#pragma once

// The engine's player preferences, kept in the platform's user defaults: integers and strings
// under string keys. Every "@" of a key becomes "_" before use.

#include <string>

std::string MakePlayerPreferenceKey(const std::string& key);
// Stores a string (no flush); always true.
bool SetPlayerPreferenceString(const std::string& key, const std::string& value);
// An integer number under the key, narrowed to 32 bits; the default for anything else.
int GetPlayerPreferenceInt(const std::string& key, int defaultValue);
// A string under the key; the default for anything else.
std::string GetPlayerPreferenceString(const std::string& key, const std::string& defaultValue);
// A boolean kept as the string "yes" or "no"; the default for anything else.
bool GetPlayerPreferenceBool(const std::string& key, bool defaultValue);
void SetPlayerPreferenceBool(const std::string& key, bool value);
// Makes pending writes durable.
void SyncPlayerPreferences();
