/*
 * Binds native entry points and converts strings, string arrays, builders and structures between
 * managed and native form. Resolve loads the library, looks up the symbol and records the caller's
 * cell in a mutex-guarded list, which ForgetResolvedCells later uses to reset those cells. Native
 * strings come from MarshalMemory::Allocate and go back through MarshalFree or MarshalFreeArray.
 * Structures are handed to per-class conversion functions found through the type definition's
 * marshalling index.
 */
#include "libkovra/vm/PlatformInvoke.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/os/Environment.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/InternalCalls.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

namespace kovra::vm::PlatformInvoke
{
    namespace
    {
        std::mutex g_CellMutex;
        std::vector<void**>* g_Cells;

        // Adds a cell to the list once: a wrapper that resolves again with the same cell finds it
        // by the linear search and leaves the list unchanged.
        void Remember(void** cell)
        {
            std::lock_guard<std::mutex> lock(g_CellMutex);
            if (!g_Cells) g_Cells = new std::vector<void**>();
            for (void** known : *g_Cells)
                if (known == cell) return;
            g_Cells->push_back(cell);
        }
    }

    void ForgetResolvedCells()
    {
        // The same mutex as in Remember, so no cell can be added while the list is walked and
        // deleted. The null pointer left behind lets a later Remember build a new list.
        std::lock_guard<std::mutex> lock(g_CellMutex);
        if (!g_Cells) return;
        for (void** cell : *g_Cells) __atomic_store_n(cell, nullptr, __ATOMIC_RELEASE);
        delete g_Cells;
        g_Cells = nullptr;
    }

    void* Resolve(const EntryPointRequest& request, void** cell)
    {
        void* module = NativeLibrary::Load(request.moduleName);
        if (!module)
        {
            std::string message = "Unable to load DLL '";
            message += request.moduleName;
            message += "': The specified module could not be found.";
            // Raise does not come back, so module is non-null from here on.
            Exception::Raise(Exception::GetDllNotFoundException(message.c_str()));
        }
        if (void* function = os::LibraryLoader::FindSymbol(module, request.entryPoint))
        {
            // Recorded after the symbol is found, so a failed lookup leaves no entry. Resolve does
            // not write the cell itself; storing the returned address is left to the caller.
            if (cell) Remember(cell);
            return function;
        }
        std::string message = "Unable to find an entry point named '";
        message += request.entryPoint;
        message += "' in '";
        message += request.moduleName;
        message += "'.";
        Exception::Raise(Exception::GetEntryPointNotFoundException(message.c_str()));
    }

    char* MarshalStringToUtf8(KovraString* string)
    {
        if (!string) return nullptr;
        // The units are zero-terminated, so the conversion stops at an embedded zero unit too.
        std::string utf8 = utils::ConvertUtf16ToUtf8(string->chars);
        // One byte more than the text for its terminator: "abc" takes 4 bytes. The caller owns the
        // block and releases it with MarshalFree.
        auto* text = static_cast<char*>(MarshalMemory::Allocate(utf8.size() + 1));
        std::memcpy(text, utf8.c_str(), utf8.size() + 1);
        return text;
    }

    KovraString* MarshalUtf8ToString(const char* text) { return text ? String::New(text) : nullptr; }

    void MarshalStringArray(KovraArray* strings, char** native)
    {
        uint32_t length = strings->length;
        auto** elements = reinterpret_cast<KovraString**>(strings->elements);
        // A null element becomes a null entry, so a reader that stops at the first null sees a
        // shorter array; the length has to travel separately when elements may be null.
        for (uint32_t i = 0; i < length; ++i) native[i] = MarshalStringToUtf8(elements[i]);
        native[length] = nullptr;
    }

    KovraArray* MarshalUtf8ArrayToStringArray(char** native, int32_t count)
    {
        if (!native) return nullptr;
        KovraArray* strings = Array::New(g_CoreClasses.stringClass, count);
        auto** elements = reinterpret_cast<KovraString**>(strings->elements);
        // Exactly count entries are read and no terminator is looked for, so native must hold at
        // least that many. Null entries stay null strings.
        for (int32_t i = 0; i < count; ++i) elements[i] = native[i] ? String::New(native[i]) : nullptr;
        return strings;
    }

    void MarshalStringBuilderResult(KovraObject* builder, const char* text)
    {
        if (!builder || !text) return;
        const KovraFieldInfo* s_String = Class::GetFieldFromName(builder->klass, "_str");
        const KovraFieldInfo* s_Length = Class::GetFieldFromName(builder->klass, "_length");
        KovraString* string = String::New(text);
        // The fields are found by name and written in place; one that the builder's class lacks is
        // skipped. The length comes from the new string, so it counts UTF-16 units and not the
        // bytes of the text.
        if (s_String) std::memcpy(reinterpret_cast<uint8_t*>(builder) + s_String->offset, &string, sizeof string);
        if (s_Length) std::memcpy(reinterpret_cast<uint8_t*>(builder) + s_Length->offset, &string->length, sizeof string->length);
    }

    void MarshalFreeArray(void** native, int32_t count)
    {
        if (!native) return;
        // Frees the strings first, since their addresses are read from the array that is freed
        // last.
        for (int32_t i = 0; i < count; ++i) MarshalMemory::Free(native[i]);
        MarshalMemory::Free(native);
    }

    void MarshalFree(void* native) { MarshalMemory::Free(native); }

    namespace
    {
        const KovraMarshalFunctions* FunctionsOf(const KovraClass* klass)
        {
            const KovraTypeDefinition* definition = klass ? klass->typeDefinition : nullptr;
            // A negative index means the class has no marshalling functions; a null class or one
            // without a definition gives the same null answer.
            if (!definition || definition->marshalingFunctionsIndex < 0) return nullptr;
            return MetadataCache::MarshalFunctionsAt(definition->marshalingFunctionsIndex);
        }

        using Convert = void (*)(void*, void*);
        using Cleanup = void (*)(void*);
    }

    void MarshalStructToNative(void* managed, void* native, KovraClass* klass)
    {
        reinterpret_cast<Convert>(FunctionsOf(klass)->toNative)(managed, native);
    }

    void MarshalStructFromNative(void* native, void* managed, KovraClass* klass)
    {
        reinterpret_cast<Convert>(FunctionsOf(klass)->fromNative)(native, managed);
    }

    bool MarshalFreeStruct(void* native, KovraClass* klass)
    {
        const KovraMarshalFunctions* functions = FunctionsOf(klass);
        // False tells the caller that nothing in the native structure was released here.
        if (!functions || !functions->cleanup) return false;
        reinterpret_cast<Cleanup>(functions->cleanup)(native);
        return true;
    }
}
