#include "Runtime/Mono/ScriptingApi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"

const ScriptingMethod* ScriptingFindMethodWithFlags(ScriptingClass* klass, const char* name, int count, int flags)
{
    const bool filtered = (flags & (kScriptingInstanceMethodsOnly | kScriptingStaticMethodsOnly | kScriptingNoParametersOnly)) != 0;
    for (; klass != nullptr; klass = kovra_base_of_class(klass))
    {
        void* iterator = nullptr;
        while (const KovraMethodInfo* method = kovra_next_method_of_class(klass, &iterator))
        {
            if (std::strcmp(kovra_name_of_method(method), name) != 0)
                continue;
            const int parameters = static_cast<int>(kovra_method_get_param_count(method));
            if (count != -1 && count != parameters)
                continue;
            if (kovra_method_flag_generic_definition(method) && !kovra_method_flag_instantiated(method))
                continue;
            if (filtered)
            {
                const bool instance = kovra_method_flag_instance(method);
                if ((flags & kScriptingInstanceMethodsOnly) && !instance)
                    continue;
                if ((flags & kScriptingStaticMethodsOnly) && instance)
                    continue;
                if ((flags & kScriptingNoParametersOnly) && parameters != 0)
                    continue;
            }
            return method;
        }
        if (flags & kScriptingDoNotSearchBase)
            return nullptr;
    }
    return nullptr;
}

const ScriptingMethod* ScriptingFindMethod(ScriptingClass* klass, const char* name, int count)
{
    return ScriptingFindMethodWithFlags(klass, name, count, 0);
}

ScriptingClass* ScriptingClassFromName(const ScriptingImage* image, const char* namespaze, const char* name)
{
    return image != nullptr ? kovra_find_class_by_name(image, namespaze, name) : nullptr;
}

bool ScriptingClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* parent)
{
    return klass != nullptr && parent != nullptr && kovra_class_is_subclass_of(klass, parent, true);
}

const char* ScriptingClassGetName(ScriptingClass* klass)
{
    return kovra_name_of_class(klass);
}

const char* ScriptingClassGetNamespace(ScriptingClass* klass)
{
    return kovra_namespace_of_class(klass);
}

int32_t ScriptingClassArrayElementSize(ScriptingClass* arrayClass)
{
    return static_cast<int32_t>(kovra_element_size_of_class(arrayClass));
}

ScriptingClass* ScriptingArrayClassOf(ScriptingClass* elementClass)
{
    return kovra_array_class_of(elementClass, 1);
}

std::string ScriptingStringToUtf8(ScriptingString* string)
{
    std::string out;
    if (string == nullptr)
        return out;
    const int32_t length = kovra_length_of_string(string);
    const char16_t* units = kovra_chars_of_string(string);
    out.reserve(static_cast<size_t>(length) * 3);
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        // Lenient: a lone surrogate is encoded on its own.
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

ScriptingString* ScriptingStringNew(const char* utf8)
{
    return kovra_string_from_utf8(utf8 != nullptr ? utf8 : "");
}

KovraObject* ScriptingObjectNew(ScriptingClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    try
    {
        return kovra_object_new(klass);
    }
    catch (const KovraExceptionWrapper&)
    {
        return nullptr;
    }
}

namespace
{
constexpr size_t kMessageBufferSize = 5120;

std::string FormatMessage(const char* format, va_list args)
{
    char buffer[kMessageBufferSize];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}
}

std::string ScriptingFormatExceptionMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);
    return message;
}

void ScriptingRaiseNullException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessage(format, args);
    va_end(args);
    kovra_raise_managed_exception(kovra_create_exception_by_name(kovra_core_library_image(), "System", "NullReferenceException", message.c_str()));
}

void ScriptingRaiseException(const ScriptingImage* image, const char* namespaze, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessage(format, args);
    va_end(args);
    kovra_raise_managed_exception(kovra_create_exception_by_name(image, namespaze, name, message.c_str()));
}

void ScriptingAddInternalCallUnchecked(const char* name, const void* function)
{
    kovra_add_internal_call(name, function);
}
