#pragma once

#include <cstdio>
#include <cstring>
#include <string>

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

// Runs the class's static method Run, whose managed code prints through an internal call the
// program registered, then stops the runtime. Answers the exit code: 1 after a message on stderr
// when Run is missing or ends in an exception.
inline int RunManagedChecks(const char* program, KovraClass* klass)
{
    const KovraMethodInfo* run = nullptr;
    void* iterator = nullptr;
    while (const KovraMethodInfo* method = kovra_class_get_methods(klass, &iterator))
        if (!std::strcmp(kovra_method_get_name(method), "Run")) run = method;
    if (!run)
    {
        std::fprintf(stderr, "%s: %s.%s::Run missing\n", program, kovra_class_get_namespace(klass), kovra_class_get_name(klass));
        return 1;
    }
    KovraObject* exception = nullptr;
    kovra_runtime_invoke(run, nullptr, nullptr, &exception);
    if (exception)
    {
        KovraClass* thrown = kovra_object_get_class(exception);
        KovraString* message = kovra::vm::Exception::GetMessage(exception);
        std::fprintf(stderr, "%s: %s.%s: %s\n", program, kovra_class_get_namespace(thrown), kovra_class_get_name(thrown),
                     message ? kovra::utils::ConvertUtf16ToUtf8(message->chars).c_str() : "");
        return 1;
    }
    kovra_shutdown();
    return 0;
}

// One value of a managed Print line: a string as itself, a type object as its type's name, a boxed
// primitive or enumeration as its number, null as "null", anything else as "<Class>".
inline std::string FormatManagedValue(KovraObject* value)
{
    if (!value) return "null";
    KovraClass* klass = kovra_object_get_class(value);
    if (!std::strcmp(kovra_class_get_namespace(klass), "System") && !std::strcmp(kovra_class_get_name(klass), "String"))
        return kovra::utils::ConvertUtf16ToUtf8(kovra_string_chars(reinterpret_cast<KovraString*>(value)));
    if (KovraClass* typeClass = kovra_class_from_system_type(value))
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

// The body of a managed Print(string format, object[] values) call: "{N}" is replaced by value N,
// and the line goes to stdout.
inline void PrintFormatted(KovraString* format, KovraArray* values)
{
    const std::string text = format ? kovra::utils::ConvertUtf16ToUtf8(kovra_string_chars(format)) : std::string();
    std::string line;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9')
        {
            const uint32_t index = uint32_t(text[i + 1] - '0');
            KovraObject* value = values && index < kovra_array_length(values) ? reinterpret_cast<KovraObject**>(values->elements)[index] : nullptr;
            line += FormatManagedValue(value);
            i += 2;
        }
        else
            line += text[i];
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
