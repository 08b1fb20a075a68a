#pragma once

#include <cstdio>
#include <cstring>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"

// The start every host program shares: "--data DIR", the runtime started on the test set, and the
// class of KovraTests.dll the program drives. Answers 0, or the exit code after its message.
// `beforeInit` runs between choosing the data folder and starting the runtime.
inline int StartTestHost(int argc, char** argv, const char* program, const char* className, KovraClass** klass,
                         void (*beforeInit)() = nullptr)
{
    const char* data = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--data") && i + 1 < argc) data = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: %s --data DIR\n", program);
            return 2;
        }
    }
    if (data) kovra_set_data_dir(data);
    if (beforeInit) beforeInit();
    if (!kovra_init("KovraTests"))
    {
        std::fprintf(stderr, "   KOVRA intialization failed\n");
        return 1;
    }
    const KovraAssemblyDefinition* assembly = kovra_domain_assembly_open(kovra_domain_get(), "KovraTests.dll");
    *klass = assembly ? kovra_class_from_name(kovra_assembly_get_image(assembly), "KovraTests", className) : nullptr;
    if (!*klass)
    {
        std::fprintf(stderr, "%s: KovraTests.%s not found\n", program, className);
        return 1;
    }
    return 0;
}

// Invokes a managed method. A call that ends in an exception prints "Namespace.Class: message" on
// stdout and answers nullptr.
inline KovraObject* InvokePrintingException(const KovraMethodInfo* method, KovraObject* target, void** arguments)
{
    KovraObject* exception = nullptr;
    KovraObject* result = kovra_runtime_invoke(method, target, arguments, &exception);
    if (!exception) return result;
    KovraClass* klass = kovra_object_get_class(exception);
    KovraString* message = kovra::vm::Exception::GetMessage(exception);
    std::printf("%s.%s: %s\n", kovra_class_get_namespace(klass), kovra_class_get_name(klass),
                message ? kovra::utils::ConvertUtf16ToUtf8(message->chars).c_str() : "");
    return nullptr;
}
