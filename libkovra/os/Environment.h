/*
 * Groups these services into classes of static methods, so no objects are created and lasting
 * state belongs to the process. Calls have an order in two places: RandomBytes::Open comes before
 * CreateProvider and Fill, and LibraryLoader::Load supplies the handle for FindSymbol until
 * CloseAll.
 */
#pragma once
// Process environment, locale, random bytes, the executable's path and load offset,
// native libraries for platform calls and stack back-traces.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kovra::os
{
void Initialize();
void Uninitialize();

class Environment
{
public:
    static std::string GetEnvironmentVariable(const std::string& name);
    // An empty value removes the variable.
    static void SetEnvironmentVariable(const std::string& name, const std::string& value);
    static std::string GetHomeDirectory();
    static std::string GetSystemRelease();
    static int GetProcessorCount();
    static std::string GetEmptyFolderPath() { return std::string(); }
};

class Locale
{
public:
    static std::string GetLocale();
    static const char* GetCharacterSetName() { return "UTF-8"; }
};

class RandomBytes
{
public:
    // Negative, so it cannot collide with a real descriptor.
    static constexpr intptr_t kNoProvider = -1;
    static bool Open();
    static intptr_t CreateProvider();
    static bool Fill(intptr_t provider, size_t count, uint8_t* buffer);
    // Does nothing because providers share one descriptor, which must stay open for the others.
    static void Release(intptr_t) {}
};

class Path
{
public:
    static std::string GetExecutablePath();
};

class Image
{
public:
    static intptr_t GetLoadSlide();
};

class LibraryLoader
{
public:
    static void* Load(const std::string& name);
    static void* FindSymbol(void* handle, const char* name);
    static void CloseAll();
};

class StackWalker
{
public:
    using FrameCallback = bool (*)(void* returnAddress, void* userData);
    // Returning false from the callback ends the walk early.
    static void Walk(FrameCallback callback, void* userData, bool innermostFirst);
};
}
