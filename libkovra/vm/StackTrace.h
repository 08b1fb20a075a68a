#pragma once
// Managed methods on a thread's stack. The native stack is walked and each return address mapped
// to the method whose code holds it: through the "SymbolMap-64" file beside the executable (the
// exact extent of every function, so native frames between managed ones are skipped) or, without
// a usable map, through the sorted table of method code addresses alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "libkovra/metadata/Records.h"

struct KovraMethodAddress
{
    uint64_t codeAddress;  // low two bits ignored
    int32_t methodIndex;   // method-definition index
};

namespace kovra::vm::StackTrace
{
    constexpr const char* kSymbolMapFileName = "SymbolMap-64";
    constexpr int kMaxFrames = 128;

    // Keeps a sorted copy; a second registration replaces the first.
    void RegisterMethods(const KovraMethodAddress* entries, size_t count);
    void ReleaseMethods();

    const KovraMethodInfo* GetMethodForAddress(uintptr_t address);

    // The calling thread's managed methods, outermost first; the list is the thread's own and is
    // refilled by the next walk.
    const std::vector<const KovraMethodInfo*>& GetStackFrames();
    void InitializeStackFrames();
    void CleanupStackFrames();

    // The symbol map in use: its records in place, their count (never more than the bytes hold)
    // and the image slide. Exposed for tests, which load map files of their own.
    struct SymbolMap
    {
        const uint8_t* records = nullptr;
        uint32_t count = 0;
        uintptr_t slide = 0;
    };
    // Reads a map from bytes: a count below 1, or bytes too short for it, give fewer records.
    SymbolMap SymbolMapFromBytes(const uint8_t* bytes, size_t size, uintptr_t slide);
    // Maps the file read-only (kept for the rest of the run); false when it cannot.
    bool MapSymbolFile(const char* path, SymbolMap& map, uintptr_t slide);
    // Replaces the map the lookups use (tests), marking the load as done.
    void UseSymbolMap(const SymbolMap& map);
    // Drops a map given by UseSymbolMap: the next lookup loads the executable's own again.
    void ReloadSymbolMap();
    // The method-definition index an address maps to, -1 for none.
    int32_t MethodIndexForAddress(uintptr_t address);
}
