#pragma once

// Our stand-in for the phone's system services that the engine core asks for.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// Sixteen bytes of a new random (version 4) UUID.
void PalvoCreateUUID(uint8_t out[16]);

// The text stored under key in the user defaults (PlatformUserDefaults), or the default when
// there is none or it is not a text; the deletion is for tests.
std::string PalvoGetPreferenceString(const std::string& key, const std::string& defaultValue);
bool PalvoSetPreferenceString(const std::string& key, const std::string& value);
void PalvoDeletePreference(const std::string& key);

// Number of processors (at least 1).
int PalvoGetProcessorCount();

// Physical memory in MiB; 0 when it cannot be read.
int PalvoGetPhysicalMemoryMB();

// Seconds since the first call, on a monotonic clock.
double PalvoGetTimeSinceStartup();

// Whether the engine renders into a display: only the main one (index 0).
bool PalvoIsDisplayActive(int index);

// Whether a debugger is attached to this process (a tracer is recorded for it).
bool PalvoIsDebuggerAttached();

// Writes one formatted line to the system log.
void PalvoSystemLogV(const char* format, va_list args);
void PalvoSystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole pages for large, long-lived buffers, with a hint to back them with the system's large pages
// where it has them: touching many megabytes then costs a few page faults rather than one per
// small page. `PalvoLargePageSize` is the granule; sizes are rounded up to it. Null on failure.
size_t PalvoLargePageSize();
void* PalvoAllocateLargePages(size_t size);
void PalvoFreeLargePages(void* memory, size_t size);
// The same hint for the whole large pages inside memory the caller already holds.
void PalvoAdviseLargePages(void* memory, size_t size);
