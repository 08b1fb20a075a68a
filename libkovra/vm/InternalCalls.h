#pragma once
// Internal calls: managed methods implemented by the runtime or the engine, bound by full managed
// name ("Namespace.Class::Method", optionally with its parameter list) on their first call; the
// library loading of platform calls; the native heaps of marshalling and global memory.
#include <cstddef>

namespace kovra::vm::InternalCalls
{
    using Function = void*;

    // Inserts the pair, or replaces the function of a name already there.
    void Add(const char* name, Function function);
    // The whole name; else, for a name with a parameter list, the name before its "("; else null.
    Function Resolve(const char* name);
}

namespace kovra::vm::NativeLibrary
{
    // The name as given, then with the platform suffixes and "lib" prefix (and without ".dll").
    void* Load(const char* libraryName);
}

namespace kovra::vm::MarshalMemory
{
    void* Allocate(size_t bytes);
    void Free(void* address);  // null is accepted
}

namespace kovra::vm::GlobalMemory
{
    void* Allocate(size_t bytes);
    void Free(void* address);  // null is accepted
}
