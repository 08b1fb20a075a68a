#pragma once
// Platform-invoke declarations: resolving their native entry points, and the marshalling of
// strings, string arrays, string builders and structures across the call. Native memory comes
// from the marshal allocator, so managed code can free it with the same allocator.
#include <cstdint>

#include "libkovra/metadata/Records.h"

namespace kovra::vm::PlatformInvoke
{
    // Built on the stack by a translated wrapper; only the two names are read.
    struct EntryPointRequest
    {
        const char* moduleName;
        const char* entryPoint;
        int32_t charSet;
        int32_t parameterSize;
        bool isNoMangle;
    };

    // The function's address; raises System.DllNotFoundException or
    // System.EntryPointNotFoundException. The wrapper keeps the address in its cell; the runtime's
    // shutdown closes the libraries and empties every cell named here, so a later start resolves again.
    void* Resolve(const EntryPointRequest& request, void** cell = nullptr);
    // At shutdown, once no managed code runs: every cell handed to Resolve back to null.
    void ForgetResolvedCells();

    // Up to the first zero unit; null gives null.
    char* MarshalStringToUtf8(KovraString* string);
    KovraString* MarshalUtf8ToString(const char* text);
    // native has room for the array's length + 1 entries; the last is null.
    void MarshalStringArray(KovraArray* strings, char** native);
    KovraArray* MarshalUtf8ArrayToStringArray(char** native, int32_t count);
    // Both non-null: the builder holds the text.
    void MarshalStringBuilderResult(KovraObject* builder, const char* text);
    void MarshalFreeArray(void** native, int32_t count);
    void MarshalFree(void* native);

    // Only for classes whose marshalling index is not -1.
    void MarshalStructToNative(void* managed, void* native, KovraClass* klass);
    void MarshalStructFromNative(void* native, void* managed, KovraClass* klass);
    // True when the class has a cleanup function and it ran.
    bool MarshalFreeStruct(void* native, KovraClass* klass);
}
