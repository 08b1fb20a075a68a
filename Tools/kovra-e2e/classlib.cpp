// kovra-e2e-classlib --data DIR: runs KovraTests.ClassLibraryChecks::Run, which calls the class
// library's internal calls and prints each result through the internal call registered here.
#include <cstdio>
#include <cstring>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "Tools/kovra-e2e/TestHost.h"

namespace
{
    void Print(System_String* line)
    {
        std::printf("%s\n", line ? kovra::utils::ConvertUtf16ToUtf8(kovra::icalls::CharsOf(line)).c_str() : "");
    }
}

int main(int argc, char** argv)
{
    KovraClass* checks = nullptr;
    if (const int code = StartTestHost(argc, argv, "kovra-e2e-classlib", "ClassLibraryChecks", &checks,
                                       [] { kovra_add_internal_call("KovraTests.ClassLibraryChecks::Print", reinterpret_cast<const void*>(&Print)); }))
        return code;
    const KovraMethodInfo* run = nullptr;
    void* iterator = nullptr;
    while (const KovraMethodInfo* method = kovra_class_get_methods(checks, &iterator))
        if (!std::strcmp(kovra_method_get_name(method), "Run")) run = method;
    if (!run)
    {
        std::fprintf(stderr, "kovra-e2e-classlib: KovraTests.ClassLibraryChecks::Run missing\n");
        return 1;
    }
    KovraObject* exception = nullptr;
    kovra_runtime_invoke(run, nullptr, nullptr, &exception);
    if (exception)
    {
        KovraString* message = kovra::vm::Exception::GetMessage(exception);
        std::fprintf(stderr, "kovra-e2e-classlib: %s\n", message ? kovra::utils::ConvertUtf16ToUtf8(message->chars).c_str() : "exception");
        return 1;
    }
    kovra_shutdown();
    return 0;
}
