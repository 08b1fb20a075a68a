#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/MainThread.h"

// Collects everything the console would print while it lives.
class ConsoleCapture
{
public:
    ConsoleCapture() { SetConsoleLogCallback(&Capture); Text().clear(); }
    ~ConsoleCapture() { SetConsoleLogCallback(nullptr); }
    const std::string& text() const { return Text(); }
    bool Contains(const std::string& s) const { return Text().find(s) != std::string::npos; }
    void Clear() { Text().clear(); }

private:
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static int Capture(int, const char* format, va_list args)
    {
        char buffer[32 * 1024];
        vsnprintf(buffer, sizeof(buffer), format, args);
        Text() += buffer;
        return 0;
    }
};

// The engine's memory set-up as start-up runs it, and the final clean-up as shutdown runs it.
class MemoryManagerSetUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        InitializeMainThreadMemory();
    }
    void TearDown() override
    {
        MemoryManagerFrameMaintenance(true);
        CleanupMainThreadMemory();
    }
    static BaseAllocator* Allocator(int32_t label) { return GetMemoryManager().GetAllocator(label); }
};

inline bool IsAligned(const void* p, size_t alignment)
{
    return (reinterpret_cast<uintptr_t>(p) % alignment) == 0;
}

// Fills a block with a pattern derived from a seed, and checks it.
inline void Fill(void* p, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(seed + i * 7);
}
inline bool Holds(const void* p, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<const uint8_t*>(p)[i] != static_cast<uint8_t>(seed + i * 7))
            return false;
    return true;
}
