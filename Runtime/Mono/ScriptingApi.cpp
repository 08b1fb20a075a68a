#include "Runtime/Mono/ScriptingApi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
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

int32_t ScriptingClassGetArrayElementSize(ScriptingClass* klass)
{
    return kovra_array_slot_size_of_class(klass);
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
    // The ASCII run at the start (most texts are all of it) is narrowed unit for unit.
    int32_t ascii = 0;
    while (ascii < length && units[ascii] < 0x80)
        ++ascii;
    out.resize(static_cast<size_t>(ascii));
    for (int32_t i = 0; i < ascii; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>(units[i]);
    if (ascii == length)
        return out;
    out.reserve(static_cast<size_t>(ascii) + static_cast<size_t>(length - ascii) * 3);
    for (int32_t i = ascii; i < length; ++i)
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

namespace
{
[[noreturn]] void RaiseWithMessage(const ScriptingImage* image, const char* namespaze, const char* name, const std::string& message)
{
    kovra_raise_managed_exception(kovra_create_exception_by_name(image, namespaze, name, message.c_str()));
}
}

// The message is formatted (and the argument list released) before the raise leaves this frame.
#define PALVO_FORMAT_RAISE_MESSAGE(format, message) \
    std::string message;                             \
    {                                                \
        va_list args;                                \
        va_start(args, format);                      \
        message = FormatMessage(format, args);       \
        va_end(args);                                \
    }

void ScriptingRaiseExceptionV(const char* namespaze, const char* name, const char* format, va_list args)
{
    RaiseWithMessage(kovra_core_library_image(), namespaze, name, FormatMessage(format, args));
}

void ScriptingRaisePalvoException(const char* format, ...)
{
    PALVO_FORMAT_RAISE_MESSAGE(format, message)
    MonoManager* manager = GetMonoManagerPtr();
    RaiseWithMessage(manager != nullptr ? manager->GetAssemblyImage(0) : nullptr, "PalvoEngine", "PalvoException", message);
}

void ScriptingRaiseNullReference(const char* format, ...)
{
    PALVO_FORMAT_RAISE_MESSAGE(format, message)
    RaiseWithMessage(kovra_core_library_image(), "System", "NullReferenceException", message);
}

void ScriptingRaiseArgumentException(const char* format, ...)
{
    PALVO_FORMAT_RAISE_MESSAGE(format, message)
    RaiseWithMessage(kovra_core_library_image(), "System", "ArgumentException", message);
}

void ScriptingRaiseSecurityException(const char* format, ...)
{
    PALVO_FORMAT_RAISE_MESSAGE(format, message)
    RaiseWithMessage(kovra_core_library_image(), "System.Security", "SecurityException", message);
}

#undef PALVO_FORMAT_RAISE_MESSAGE

void ScriptingRaiseExceptionObject(KovraObject* exception)
{
    kovra_raise_exception(exception);
}

void ScriptingRaiseNullReferenceForObject(ScriptingObject*)
{
    ScriptingRaiseNullReference("%s", "");
}

KovraObject* ScriptingMethodInvoke(const ScriptingMethod* method, KovraObject* target, ScriptingArguments& arguments, KovraObject** exception)
{
    return kovra_runtime_invoke(method, target, arguments.arguments, exception);
}

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClass* filter, int32_t maxCount, ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessHook afterStart, ScriptingLivenessHook beforeStop)
{
    return kovra_reachability_begin(filter, maxCount, report, userData, afterStart, beforeStop);
}

void ScriptingLivenessFromRoot(KovraObject* root, ScriptingLivenessState* state)
{
    kovra_reachability_from_root(root, state);
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    kovra_reachability_from_statics(state);
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    kovra_reachability_finish(state);
}

void ScriptingAddInternalCallUnchecked(const char* name, const void* function)
{
    kovra_add_internal_call(name, function);
}

const ScriptingImage* ScriptingClassGetImage(ScriptingClass* klass)
{
    return kovra_image_of_class(klass);
}

const char* ScriptingClassGetAssemblyName(ScriptingClass* klass)
{
    return kovra_image_name_of_class(klass);
}

ScriptingClass* ScriptingClassGetParent(ScriptingClass* klass)
{
    return kovra_base_of_class(klass);
}

ScriptingClass* ScriptingClassGetNestingClass(ScriptingClass* klass)
{
    return kovra_enclosing_class(klass);
}

bool ScriptingClassHasParent(ScriptingClass* klass, ScriptingClass* parent)
{
    return kovra_class_derives_from(klass, parent);
}

bool ScriptingClassIsValueType(ScriptingClass* klass)
{
    return kovra_class_flag_valuetype(klass);
}

bool ScriptingClassIsEnum(ScriptingClass* klass)
{
    return kovra_class_flag_enum(klass);
}

bool ScriptingClassIsAbstract(ScriptingClass* klass)
{
    return kovra_class_flag_abstract(klass);
}

bool ScriptingClassIsInterface(ScriptingClass* klass)
{
    return kovra_class_flag_interface(klass);
}

bool ScriptingClassIsGenericDefinition(ScriptingClass* klass)
{
    return kovra_class_flag_generic_definition(klass);
}

bool ScriptingClassIsGenericInstance(ScriptingClass* klass)
{
    return kovra_class_flag_generic_instance(klass);
}

uint32_t ScriptingClassGetFlags(ScriptingClass* klass)
{
    return kovra_type_attributes_of_class(klass);
}

uint32_t ScriptingClassGetInstanceSize(ScriptingClass* klass)
{
    return kovra_instance_size_of_class(klass);
}

uint32_t ScriptingClassGetElementSize(ScriptingClass* arrayClass)
{
    return kovra_element_size_of_class(arrayClass);
}

const ScriptingType* ScriptingClassGetType(ScriptingClass* klass)
{
    return kovra_type_of_class(klass);
}

const ScriptingType* ScriptingClassGetElementType(ScriptingClass* klass)
{
    return kovra_element_type_of_class(klass);
}

ScriptingClass* ScriptingClassGetArrayClass(ScriptingClass* elementClass, uint32_t rank)
{
    return kovra_array_class_of(elementClass, rank);
}

void ScriptingClassGetMethods(ScriptingClass* klass, std::vector<const ScriptingMethod*>& out)
{
    void* iterator = nullptr;
    while (const KovraMethodInfo* method = kovra_next_method_of_class(klass, &iterator))
        out.push_back(method);
}

void ScriptingClassGetFields(ScriptingClass* klass, std::vector<const ScriptingField*>& out)
{
    void* iterator = nullptr;
    while (const KovraFieldInfo* field = kovra_next_field_of_class(klass, &iterator))
        out.push_back(field);
}

const ScriptingField* ScriptingClassGetFieldByName(ScriptingClass* klass, const char* name)
{
    return kovra_find_field_by_name(klass, name);
}

bool ScriptingClassIsGenericList(ScriptingClass* klass)
{
    // Asked on every list argument of the mesh and canvas calls: the record read in place, and only
    // a generic instance (a list object's class always is one) has its name compared.
    if (klass == nullptr || (klass->genericClass == nullptr && klass->genericContainerIndex < 0))
        return false;
    // Compared in line, one character at a time (never past the name's end): a library call per
    // argument showed in the rebuild of every graphic.
    const char* name = klass->name;
    const char expected[] = "List`1";
    for (size_t i = 0; i < sizeof(expected); ++i)
        if (name[i] != expected[i])
            return false;
    return klass->image == kovra_core_library_image();
}

const ScriptingField* ScriptingGenericListItemsField(ScriptingClass* klass)
{
    if (!ScriptingClassIsGenericList(klass))
        return nullptr;
    // The second declared field, read without collecting them: the list setters ask per call.
    void* iterator = nullptr;
    if (kovra_next_field_of_class(klass, &iterator) == nullptr)
        return nullptr;
    return kovra_next_field_of_class(klass, &iterator);
}

void ScriptingGenericListFields(ScriptingClass* klass, const ScriptingField** items, const ScriptingField** size, const ScriptingField** version)
{
    *items = *size = *version = nullptr;
    if (!ScriptingClassIsGenericList(klass))
        return;
    // Declared as s_emptyArray, _items, _size, _version: the names confirm the two counts.
    void* iterator = nullptr;
    for (int index = 0; index < 4; ++index)
    {
        const KovraFieldInfo* field = kovra_next_field_of_class(klass, &iterator);
        if (field == nullptr)
            return;
        if (index == 1)
            *items = field;
        else if (index == 2 && std::strcmp(kovra_name_of_field(field), "_size") == 0)
            *size = field;
        else if (index == 3 && std::strcmp(kovra_name_of_field(field), "_version") == 0)
            *version = field;
    }
}

ScriptingClass* ScriptingClassFromType(const ScriptingType* type)
{
    return kovra_class_of_type(type);
}

bool ScriptingClassHasAttribute(ScriptingClass* klass, ScriptingClass* attributeClass)
{
    return klass != nullptr && attributeClass != nullptr && kovra_class_has_attribute(klass, attributeClass);
}

bool ScriptingMethodHasAttribute(const ScriptingMethod* method, ScriptingClass* attributeClass)
{
    return method != nullptr && attributeClass != nullptr && kovra_method_has_attribute(method, attributeClass);
}

bool ScriptingFieldHasAttribute(ScriptingClass*, const ScriptingField* field, ScriptingClass* attributeClass)
{
    return field != nullptr && attributeClass != nullptr && kovra_field_has_attribute(field, attributeClass);
}

KovraObject* ScriptingClassGetTypeObject(ScriptingClass* klass)
{
    return klass != nullptr ? kovra_reflection_object_of_type(kovra_type_of_class(klass)) : nullptr;
}

ScriptingClass* ScriptingTypeObjectGetClass(KovraObject* typeObject)
{
    return kovra_class_of_reflection_type(typeObject);
}

ScriptingClass* ScriptingTypeGetClassOrElementClass(const ScriptingType* type)
{
    return kovra_class_or_element_class_of_type(type);
}

int ScriptingTypeGetTypeCode(const ScriptingType* type)
{
    return kovra_type_code_of_type(type);
}

char* ScriptingTypeGetName(const ScriptingType* type)
{
    return kovra_full_name_of_type(type);
}

void ScriptingFreeName(char* name)
{
    kovra_release_memory(name);
}

const char* ScriptingMethodGetName(const ScriptingMethod* method)
{
    return kovra_name_of_method(method);
}

ScriptingClass* ScriptingMethodGetClass(const ScriptingMethod* method)
{
    return kovra_declaring_class_of_method(method);
}

const ScriptingType* ScriptingMethodGetReturnType(const ScriptingMethod* method)
{
    return kovra_return_type_of_method(method);
}

int ScriptingMethodGetParamCount(const ScriptingMethod* method)
{
    return static_cast<int>(kovra_method_get_param_count(method));
}

const ScriptingType* ScriptingMethodGetParamType(const ScriptingMethod* method, int index)
{
    if (index < 0 || index >= ScriptingMethodGetParamCount(method))
        return nullptr;
    return kovra_parameter_type_of_method(method, static_cast<uint32_t>(index));
}

bool ScriptingMethodIsInstance(const ScriptingMethod* method)
{
    return kovra_method_flag_instance(method);
}

const ScriptingMethod* ScriptingFindMethodInHierarchy(ScriptingClass* klass, const char* name, int flags)
{
    return klass != nullptr ? ScriptingFindMethodWithFlags(klass, name, -1, flags) : nullptr;
}

const ScriptingMethod* ScriptingFindMethodBelowClass(const char* name, ScriptingClass* klass, ScriptingClass* stop)
{
    for (; klass != nullptr && klass != stop; klass = kovra_base_of_class(klass))
        if (const ScriptingMethod* method = ScriptingFindMethodWithFlags(klass, name, -1, kScriptingDoNotSearchBase))
            return method;
    return nullptr;
}

ScriptingClass* ScriptingClassSkipGenericDefinitions(ScriptingClass* klass, ScriptingClass* stop)
{
    while (klass != nullptr && klass != stop && kovra_class_flag_generic_definition(klass))
        klass = kovra_base_of_class(klass);
    return klass;
}

const char* ScriptingFieldGetName(const ScriptingField* field)
{
    return kovra_name_of_field(field);
}

const ScriptingType* ScriptingFieldGetType(const ScriptingField* field)
{
    return kovra_type_of_field(field);
}

ScriptingClass* ScriptingFieldGetParent(const ScriptingField* field)
{
    return kovra_declaring_class_of_field(field);
}

int32_t ScriptingFieldGetOffset(const ScriptingField* field)
{
    return kovra_offset_of_field(field);
}

uint16_t ScriptingFieldGetFlags(const ScriptingField* field)
{
    return kovra_attributes_of_field(field);
}

std::string FormatUnsupportedEnumFieldMessage(const ScriptingField* field)
{
    ScriptingClass* enumClass = kovra_class_of_type(kovra_type_of_field(field));
    char* underlying = kovra_full_name_of_type(kovra_class_enum_basetype(enumClass));
    std::string message = "Unsupported enum type '";
    message += underlying != nullptr ? underlying : "";
    message += "' used for field '";
    message += kovra_name_of_field(field);
    message += "' in class '";
    message += kovra_name_of_class(kovra_declaring_class_of_field(field));
    message += "'";
    kovra_release_memory(underlying);
    return message;
}

ScriptingClass* ScriptingObjectGetClass(KovraObject* object)
{
    return kovra_class_of_object(object);
}

const ScriptingMethod* ScriptingObjectGetVirtualMethod(KovraObject* object, const ScriptingMethod* method)
{
    return kovra_resolve_virtual_method(object, method);
}

KovraObject* ScriptingValueBox(ScriptingClass* klass, void* value)
{
    return kovra_box_value(klass, value);
}

void* ScriptingObjectUnbox(KovraObject* object)
{
    return kovra_unbox_value(object);
}

void ScriptingObjectRunDefaultConstructor(KovraObject* object)
{
    KovraObject* dropped = nullptr;
    kovra_construct_object_catching(object, &dropped);
}

void ScriptingObjectRunDefaultConstructorWithException(KovraObject* object, KovraObject** exception)
{
    kovra_construct_object_catching(object, exception);
}

void ScriptingObjectConstruct(KovraObject* object)
{
    if (object == nullptr)
        return;
    KovraObject* exception = nullptr;
    kovra_construct_object_catching(object, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, nullptr);
}

ScriptingString* ScriptingStringNewWithLength(const char* utf8, int32_t byteCount)
{
    return kovra_string_from_utf8_bytes(utf8, static_cast<uint32_t>(byteCount));
}

ScriptingArray* ScriptingArrayNew(ScriptingClass* elementClass, int32_t, int32_t length)
{
    return kovra_create_array(elementClass, length);
}

int32_t GetScriptingArraySize(ScriptingArray* array)
{
    return array != nullptr ? static_cast<int32_t>(kovra_length_of_array(array)) : 0;
}

int32_t ScriptingArrayLength(ScriptingArray* array)
{
    return static_cast<int32_t>(kovra_length_of_array(array));
}

void* ScriptingArrayElementAddress(ScriptingArray* array, int32_t index, int32_t elementSize)
{
    return array->elements + static_cast<ptrdiff_t>(index) * elementSize;
}

KovraObject** ScriptingArrayRefElementAddress(ScriptingArray* array, int32_t index)
{
    return reinterpret_cast<KovraObject**>(array->elements) + index;
}

ScriptingArray* ScriptingArrayFromObjects(KovraObject* const* objects, int32_t count, ScriptingClass* elementClass)
{
    ScriptingArray* array = kovra_create_array(elementClass, count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, objects[i]);
    return array;
}

uint32_t ScriptingGCHandleNewPinned(KovraObject* object)
{
    return kovra_handle_create(object, true);
}

KovraObject* ScriptingGCHandleGetTarget(uint32_t handle)
{
    return kovra_handle_target(handle);
}

void ScriptingGCHandleFree(uint32_t handle)
{
    kovra_handle_release(handle);
}

void ScriptingCollectGarbage()
{
    kovra_collect_all();
}

KovraDomainRecord* ScriptingGetCurrentDomain()
{
    return kovra_root_domain();
}

KovraObject* ScriptingGetCurrentThread()
{
    return kovra_current_managed_thread();
}

KovraObject* ScriptingThreadAttach(KovraDomainRecord* domain)
{
    return kovra_attach_current_thread(domain);
}

void ScriptingThreadDetach(KovraObject* thread)
{
    kovra_detach_managed_thread(thread);
}

const ScriptingImage* ScriptingGetCorlib()
{
    return kovra_core_library_image();
}

namespace
{
struct AttachSlot
{
    std::thread::id thread;
    KovraObject* managedThread = nullptr;
    int count = 0;
};
constexpr int kAttachSlotCount = 4;
std::mutex s_AttachMutex;
AttachSlot s_AttachSlots[kAttachSlotCount];
}

KovraObject* ScriptingThreadAttachScopeEnter(KovraDomainRecord* domain)
{
    std::lock_guard<std::mutex> lock(s_AttachMutex);
    const std::thread::id self = std::this_thread::get_id();
    for (AttachSlot& slot : s_AttachSlots)
        if (slot.count > 0 && slot.thread == self)
        {
            ++slot.count;
            return slot.managedThread;
        }
    for (AttachSlot& slot : s_AttachSlots)
        if (slot.count == 0)
        {
            slot.thread = self;
            slot.managedThread = ScriptingThreadAttach(domain);
            slot.count = 1;
            return slot.managedThread;
        }
    return nullptr;
}

bool ScriptingThreadAttachScopeLeave()
{
    std::lock_guard<std::mutex> lock(s_AttachMutex);
    const std::thread::id self = std::this_thread::get_id();
    for (AttachSlot& slot : s_AttachSlots)
        if (slot.count > 0 && slot.thread == self)
        {
            if (--slot.count == 0)
            {
                ScriptingThreadDetach(slot.managedThread);
                slot = AttachSlot();
            }
            return true;
        }
    return false;
}
