// kovra-e2e-invoke --data DIR: drives managed code the way an embedding host does, through the C
// entry points only: registers an internal call, starts the runtime, makes a KovraTests.Ticker,
// calls its Update (which reaches the host through the internal call) and its Fail (which throws),
// and prints what the host sees.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/StackTrace.h"
#include "Tools/kovra-e2e/TestHost.h"

using namespace kovra::vm;

namespace
{
    // The innermost managed method outside the internal call's own class.
    void Ping(int32_t value)
    {
        const std::vector<const KovraMethodInfo*>& frames = StackTrace::GetStackFrames();
        std::string caller = "(no managed caller)";
        for (size_t i = frames.size(); i-- > 0;)
        {
            if (std::strcmp(frames[i]->declaringClass->name, "Native") == 0) continue;
            caller = Method::QualifiedName(frames[i]);
            break;
        }
        std::printf("icall KovraTests.Native::Ping(%d) from %s\n", value, caller.c_str());
    }

    const KovraMethodInfo* FindMethod(KovraClass* klass, const char* name)
    {
        void* iterator = nullptr;
        while (const KovraMethodInfo* method = kovra_class_get_methods(klass, &iterator))
            if (std::strcmp(kovra_method_get_name(method), name) == 0) return method;
        return nullptr;
    }
}

int main(int argc, char** argv)
{
    KovraClass* ticker = nullptr;
    if (const int code = StartTestHost(argc, argv, "kovra-e2e-invoke", "Ticker", &ticker, [] {
            kovra_add_internal_call("KovraTests.Native::Ping", reinterpret_cast<const void*>(&Ping));
        }))
        return code;
    KovraObject* object = kovra_object_new(ticker);
    kovra_runtime_object_init(object);
    uint32_t handle = kovra_gchandle_new(object, false);
    const KovraMethodInfo* update = FindMethod(ticker, "Update");
    const KovraMethodInfo* fail = FindMethod(ticker, "Fail");
    if (!update || !fail)
    {
        std::fprintf(stderr, "kovra-e2e-invoke: Update or Fail missing\n");
        return 1;
    }

    KovraObject* exception = nullptr;
    kovra_runtime_invoke(update, object, nullptr, &exception);
    if (exception)
    {
        std::fprintf(stderr, "kovra-e2e-invoke: Update threw %s\n", kovra_object_get_class(exception)->name);
        return 1;
    }
    kovra_runtime_invoke(fail, object, nullptr, &exception);
    if (!exception)
    {
        std::fprintf(stderr, "kovra-e2e-invoke: Fail did not throw\n");
        return 1;
    }
    KovraClass* klass = kovra_object_get_class(exception);
    KovraString* message = Exception::GetMessage(exception);
    std::printf("%s.%s: %s\n", kovra_class_get_namespace(klass), kovra_class_get_name(klass),
                message ? kovra::utils::ConvertUtf16ToUtf8(message->chars).c_str() : "");
    for (const KovraMethodInfo* method : Exception::GetTraceMethods(exception)) std::printf("  at %s\n", Method::QualifiedName(method).c_str());

    kovra_gchandle_free(handle);
    kovra_shutdown();
    return 0;
}
