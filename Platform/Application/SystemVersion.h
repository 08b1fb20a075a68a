#pragma once

// The phone system version the application layer behaves as ("--system-version", 9.3 unless
// given). The machine's own name and version stay what PalvoGetSystemName/Version answer.

// Set once by main; the running version compares not lower than 7.0, 8.0, 8.1, 8.2, 9.0, 9.1.
extern bool IsIOS70OrNewer;
extern bool IsIOS80OrNewer;
extern bool IsIOS81OrNewer;
extern bool IsIOS82OrNewer;
extern bool IsIOS90OrNewer;
extern bool IsIOS91OrNewer;

extern const char kPlatformDefaultSystemVersion[];  // "9.3"

// Whether `text` is a version: numbers joined by single dots ("9", "10.2", "8.4.1").
bool PlatformIsSystemVersion(const char* text);
// Compares two versions part by part as numbers, a missing part counting as 0 ("9.0" equals
// "9", "10.2" is above "9.3"): below 0, 0 or above 0.
int PlatformCompareSystemVersions(const char* a, const char* b);
// Sets the six flags from the version; false (flags untouched) when it is no version.
bool PlatformSetSystemVersion(const char* version);
// The version set last (the default before).
const char* PlatformGetPhoneSystemVersion();
