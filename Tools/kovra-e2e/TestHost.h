#pragma once

#include <cstdio>
#include <cstring>

#include "libkovra/vm/EmbeddingApi.h"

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
