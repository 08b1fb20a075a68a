// kovra-e2e-reflection --data DIR: runs KovraTests.ReflectionChecks::Run, whose lines come back
// through the internal call Print (boxed primitives, strings and type objects formatted here),
// then walks from the managed statics with the filter class KovraTests.Probe over 130 probes a
// static array holds, printing the sizes of the batches it reports.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "Tools/kovra-e2e/TestHost.h"

namespace
{
    KovraClass* g_Checks = nullptr;

    std::string Utf8(KovraString* s) { return s ? kovra::utils::ConvertUtf16ToUtf8(kovra_string_chars(s)) : std::string(); }

    void Print(KovraString* format, KovraArray* values) { PrintFormatted(format, values); }

    bool CallStatic(const char* name, void** arguments)
    {
        const KovraMethodInfo* method = nullptr;
        void* iterator = nullptr;
        while (const KovraMethodInfo* m = kovra_class_get_methods(g_Checks, &iterator))
            if (!std::strcmp(kovra_method_get_name(m), name)) method = m;
        KovraObject* exception = nullptr;
        if (method) kovra_runtime_invoke(method, nullptr, arguments, &exception);
        if (!method || exception)
        {
            std::fprintf(stderr, "kovra-e2e-reflection: KovraTests.ReflectionChecks::%s %s\n", name, method ? "raised" : "missing");
            if (exception) std::fprintf(stderr, "  %s\n", Utf8(kovra::vm::Exception::GetMessage(exception)).c_str());
            return false;
        }
        return true;
    }

    // The report runs with the world stopped: it only stores counts in room made beforehand.
    struct Batches
    {
        int32_t sizes[16];
        int32_t count;
    };

    void Report(void**, int32_t count, void* userData)
    {
        auto* batches = static_cast<Batches*>(userData);
        if (batches->count < 16) batches->sizes[batches->count++] = count;
    }

    void RegisterPrint() { kovra_add_internal_call("KovraTests.ReflectionChecks::Print", reinterpret_cast<const void*>(&Print)); }
}

int main(int argc, char** argv)
{
    if (const int code = StartTestHost(argc, argv, "kovra-e2e-reflection", "ReflectionChecks", &g_Checks, RegisterPrint)) return code;
    if (!CallStatic("Run", nullptr)) return 1;

    int32_t probes = 130;
    void* holdArguments[] = {&probes};
    if (!CallStatic("HoldProbes", holdArguments)) return 1;
    KovraClass* probe = kovra_class_from_name(kovra_class_get_image(g_Checks), "KovraTests", "Probe");
    Batches batches{};
    KovraReachabilityState* state = kovra_liveness_calculation_begin(probe, 0, Report, &batches, nullptr, nullptr);
    kovra_liveness_calculation_from_statics(state);
    kovra_liveness_calculation_end(state);
    std::printf("liveness:");
    for (int32_t i = 0; i < batches.count; ++i) std::printf(" %d", batches.sizes[i]);
    std::printf("\n");

    kovra_shutdown();
    return 0;
}
