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

    std::string Format(KovraObject* value)
    {
        if (!value) return "null";
        KovraClass* klass = kovra_object_get_class(value);
        if (!std::strcmp(kovra_class_get_namespace(klass), "System") && !std::strcmp(kovra_class_get_name(klass), "String"))
            return Utf8(reinterpret_cast<KovraString*>(value));
        if (KovraClass* typeClass = kovra_class_of_reflection_type(value))
        {
            char* name = kovra_type_get_name(kovra_class_get_type(typeClass));
            std::string text = name ? name : "";
            kovra_free(name);
            return text;
        }
        const void* data = kovra_object_unbox(value);
        uint8_t code = kovra_type_get_type(kovra_class_get_type(klass));
        if (kovra_class_is_enum(klass)) code = kovra_type_get_type(kovra_class_enum_basetype(klass));
        char text[64];
        switch (code)
        {
        case 0x02: return *static_cast<const bool*>(data) ? "True" : "False";
        case 0x04: std::snprintf(text, sizeof text, "%d", *static_cast<const int8_t*>(data)); break;
        case 0x05: std::snprintf(text, sizeof text, "%u", *static_cast<const uint8_t*>(data)); break;
        case 0x06: std::snprintf(text, sizeof text, "%d", *static_cast<const int16_t*>(data)); break;
        case 0x07: std::snprintf(text, sizeof text, "%u", *static_cast<const uint16_t*>(data)); break;
        case 0x08: std::snprintf(text, sizeof text, "%d", *static_cast<const int32_t*>(data)); break;
        case 0x09: std::snprintf(text, sizeof text, "%u", *static_cast<const uint32_t*>(data)); break;
        case 0x0A: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(*static_cast<const int64_t*>(data))); break;
        case 0x0C: std::snprintf(text, sizeof text, "%g", double(*static_cast<const float*>(data))); break;
        case 0x0D: std::snprintf(text, sizeof text, "%g", *static_cast<const double*>(data)); break;
        default: std::snprintf(text, sizeof text, "<%s>", kovra_class_get_name(klass)); break;
        }
        return text;
    }

    // "{N}" is replaced by the formatted value N.
    void Print(KovraString* format, KovraArray* values)
    {
        const std::string text = Utf8(format);
        std::string line;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9')
            {
                const uint32_t index = uint32_t(text[i + 1] - '0');
                KovraObject* value = values && index < kovra_array_length(values) ? reinterpret_cast<KovraObject**>(values->elements)[index] : nullptr;
                line += Format(value);
                i += 2;
            }
            else
                line += text[i];
        }
        std::printf("%s\n", line.c_str());
    }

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
