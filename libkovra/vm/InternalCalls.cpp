#include "libkovra/vm/InternalCalls.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "libkovra/os/Environment.h"

namespace kovra::vm::InternalCalls
{
    namespace
    {
        // Byte-wise ordered keys. Filled before managed code runs and only read afterwards, so
        // lookups take no lock.
        std::map<std::string, Function>& Registry()
        {
            static std::map<std::string, Function>* registry = new std::map<std::string, Function>();
            return *registry;
        }
    }

    void Add(const char* name, Function function) { Registry()[name] = function; }

    Function Resolve(const char* name)
    {
        const std::map<std::string, Function>& registry = Registry();
        auto found = registry.find(name);
        if (found != registry.end()) return found->second;
        if (const char* parameters = std::strchr(name, '('))
        {
            found = registry.find(std::string(name, size_t(parameters - name)));
            if (found != registry.end()) return found->second;
        }
        return nullptr;
    }
}

namespace kovra::vm::NativeLibrary
{
    void* Load(const char* libraryName) { return os::LibraryLoader::Load(libraryName); }
}

namespace kovra::vm::MarshalMemory
{
    void* Allocate(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
    void Free(void* address) { std::free(address); }
}

namespace kovra::vm::GlobalMemory
{
    void* Allocate(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
    void Free(void* address) { std::free(address); }
}
