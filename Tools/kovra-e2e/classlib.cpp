// kovra-e2e-classlib --data DIR: runs KovraTests.ClassLibraryChecks::Run, which calls the class
// library's internal calls and prints each result through the internal call registered here.
#include <cstdio>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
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
    return RunManagedChecks("kovra-e2e-classlib", checks);
}
