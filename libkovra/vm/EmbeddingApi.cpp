// The runtime's C interface: each entry point forwards to one runtime operation.
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Monitor.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libkovra/gc/GCHandle.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/utils/Memory.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/InternalCalls.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/ThreadPool.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"

using namespace kovra::vm;

extern "C" {
// Gives 1 when the runtime started and 0 when it did not. The version string is fixed here, so a
// host chooses the domain name but not the version.
int kovra_init(const char* domainName)
{
    // The C locale belongs to the whole process. It is set before the runtime starts, and it stays
    // in force even when Init then fails.
    std::setlocale(LC_ALL, "");
    return Runtime::Init(domainName, "v2.0.50727") ? 1 : 0;
}

// Class and domain records belong to one start of the runtime. Pointers a host has kept to them
// must not be carried over into a later start.
void kovra_shutdown() { Runtime::Terminate(); }
void kovra_set_config_dir(const char* directory) { Runtime::StoreConfigDirectory(directory); }
void kovra_set_data_dir(const char* directory) { Runtime::StoreDataDirectory(directory); }
// The host passes count then vector, while the runtime takes vector then count. The cast only
// drops const to fit that signature; nothing is copied at this point.
void kovra_set_commandline_arguments(int argc, const char* argv[]) { Runtime::StoreArguments(const_cast<char**>(argv), argc); }
void kovra_runtime_unhandled_exception_policy_set(int32_t policy) { Runtime::StoreUnhandledExceptionPolicy(policy); }
int32_t kovra_runtime_unhandled_exception_policy_get() { return Runtime::UnhandledExceptionPolicy(); }
// The name is the key under which managed code's native method is bound to the function. The cast
// removes const for the table's signature, and the function itself is not called here.
void kovra_add_internal_call(const char* name, const void* function) { InternalCalls::Add(name, const_cast<void*>(function)); }
// The counterpart of RuntimeMalloc. Text from kovra_type_get_name comes from that heap and has to
// be given back here, not to the host's own free.
void kovra_free(void* memory) { kovra::utils::RuntimeFree(memory); }
const KovraImageRecord* kovra_get_corlib() { return Image::GetCorlib(); }
// Current is the same as Root, so the first call creates the record and later calls return the
// same pointer until the domain is released at shutdown.
KovraDomainRecord* kovra_domain_get() { return Domain::Current(); }
// The domain argument is ignored, since there is a single domain; the name alone decides the
// result, and null is as good as the root domain.
const KovraAssemblyDefinition* kovra_domain_assembly_open(KovraDomainRecord*, const char* name) { return Assembly::Load(name); }
const KovraImageRecord* kovra_assembly_get_image(const KovraAssemblyDefinition* assembly) { return Assembly::GetImage(assembly); }

KovraClass* kovra_class_from_name(const KovraImageRecord* image, const char* namespaze, const char* name)
{
    return Class::FromName(image, namespaze, name);
}
KovraClass* kovra_class_from_type(const KovraType* type) { return Class::FromType(type); }
// Takes a reflection type object, not a type record as kovra_class_from_type does. Null in gives
// null out.
KovraClass* kovra_class_from_system_type(KovraObject* typeObject) { return Class::FromSystemType(typeObject); }
const KovraType* kovra_class_get_type(KovraClass* klass) { return Class::GetType(klass); }
const char* kovra_class_get_name(KovraClass* klass) { return Class::GetName(klass); }
const char* kovra_class_get_namespace(KovraClass* klass) { return Class::GetNamespace(klass); }
// A plain read of the stored pointer, like the name, namespace, image and declaring type: it
// starts no class set-up and takes no lock.
KovraClass* kovra_class_get_parent(KovraClass* klass) { return Class::GetParent(klass); }
KovraClass* kovra_class_get_declaring_type(KovraClass* klass) { return Class::GetDeclaringType(klass); }
const KovraImageRecord* kovra_class_get_image(KovraClass* klass) { return Class::GetImage(klass); }
const char* kovra_class_get_assemblyname(KovraClass* klass) { return Class::GetAssemblyName(klass); }
// Reads the stored size without calling Class::Init, so the answer is whatever set-up has written
// into the record by the time of the call.
uint32_t kovra_class_instance_size(KovraClass* klass) { return Class::GetInstanceSize(klass); }
// These are the type attributes from metadata, not the runtime's state bits in klass->flags that
// Class::GetFlags reads. With attributes 0x81, for example, kovra_class_is_abstract is true
// because bit 0x80 is set.
uint32_t kovra_class_get_flags(KovraClass* klass) { return klass->typeAttributes; }
bool kovra_class_is_abstract(KovraClass* klass) { return Class::IsAbstract(klass); }
bool kovra_class_is_interface(KovraClass* klass) { return Class::IsInterface(klass); }
// Answered by an acquire load of klass->flags and one bit test, as are the enum and generic tests,
// so these can be asked while another thread is setting the class up.
bool kovra_class_is_valuetype(KovraClass* klass) { return Class::IsValueType(klass); }
bool kovra_class_is_enum(KovraClass* klass) { return Class::IsEnum(klass); }
// True for an open definition such as List<T>, by its flag. A closed instance such as List<int> is
// found by kovra_class_is_inflated instead, which tests for a genericClass record.
bool kovra_class_is_generic(KovraClass* klass) { return Class::IsGeneric(klass); }
bool kovra_class_is_inflated(KovraClass* klass) { return Class::IsInflated(klass); }
const KovraType* kovra_class_enum_basetype(KovraClass* klass) { return Class::GetEnumBaseType(klass); }
// The first class is the one being tested and the second is the possible base. checkInterfaces
// decides whether implemented interfaces count too; kovra_class_has_parent looks at the base chain
// alone.
bool kovra_class_is_subclass_of(KovraClass* klass, KovraClass* parent, bool checkInterfaces)
{
    return Class::IsSubclassOf(klass, parent, checkInterfaces);
}

// Reads both hierarchies as they stand: no set-up is triggered.
bool kovra_class_has_parent(KovraClass* klass, KovraClass* parent)
{
    // A class at depth n sits in slot n - 1 of the hierarchy table of each class below it, so one
    // comparison replaces a walk up the parents. Depth 0 means the parent has no place in a
    // hierarchy yet, and the answer is then false.
    uint8_t depth = parent->typeHierarchyDepth;
    // With Object at depth 1, Base at 2 and Derived at 3, asking Derived about Base reads slot 1
    // and finds Base. Asking Base about Derived stops at 3 <= 2. The depth tests must come before
    // the read, or the index could be -1 or past the end of the table. Equal depths are let
    // through for a class asked about itself.
    return depth >= 1 && depth <= klass->typeHierarchyDepth && klass->typeHierarchy && klass->typeHierarchy[depth - 1] == parent;
}
// Matches the exact class of an attribute object; an attribute of a class derived from
// attributeClass does not count.
bool kovra_class_has_attribute(KovraClass* klass, KovraClass* attributeClass) { return Class::HasAttribute(klass, attributeClass); }

// The caller owns the cookie: set it to null before the first call, pass the same variable each
// time and stop at a null result. Nested or parallel walks each need a cookie of their own.
const KovraFieldInfo* kovra_class_get_fields(KovraClass* klass, void** iterator) { return Class::GetFields(klass, iterator); }
const KovraFieldInfo* kovra_class_get_field_from_name(KovraClass* klass, const char* name) { return Class::GetFieldFromName(klass, name); }
const KovraMethodInfo* kovra_class_get_methods(KovraClass* klass, void** iterator) { return Class::GetMethods(klass, iterator); }
int32_t kovra_class_array_element_size(KovraClass* klass) { return int32_t(Class::GetArrayElementSize(klass)); }

// Asks for the unbounded form, so rank 1 gives the ordinary vector class and not the
// one-dimensional array class with bounds, which GetBoundedArrayClass keeps apart.
KovraClass* kovra_array_class_get(KovraClass* elementClass, uint32_t rank) { return Class::GetArrayClass(elementClass, rank); }
// Takes the class of the elements, while kovra_array_new_specific takes the class of the array
// itself. Four ints are made from the int class here or from the int[] class there; giving int[]
// here asks for an array of arrays.
KovraArray* kovra_array_new(KovraClass* elementClass, int32_t length) { return Array::New(elementClass, length); }
KovraArray* kovra_array_new_specific(KovraClass* arrayClass, int32_t length) { return Array::NewOfClass(arrayClass, length); }
uint32_t kovra_array_length(KovraArray* array) { return Array::GetLength(array); }
uint32_t kovra_array_element_size(KovraClass* arrayClass) { return Array::GetElementSize(arrayClass); }

const char* kovra_method_get_name(const KovraMethodInfo* method) { return Method::Name(method); }
const KovraType* kovra_method_get_return_type(const KovraMethodInfo* method) { return Method::ReturnType(method); }
KovraClass* kovra_method_get_class(const KovraMethodInfo* method) { return Method::DeclaringClass(method); }
uint32_t kovra_method_get_param_count(const KovraMethodInfo* method) { return Method::GetParamCount(method); }
const KovraType* kovra_method_get_param(const KovraMethodInfo* method, uint32_t index) { return Method::ParameterType(method, index); }
bool kovra_method_is_generic(const KovraMethodInfo* method) { return Method::IsGeneric(method); }
bool kovra_method_is_inflated(const KovraMethodInfo* method) { return Method::IsInflated(method); }
bool kovra_method_is_instance(const KovraMethodInfo* method) { return Method::IsInstance(method); }
bool kovra_method_has_attribute(const KovraMethodInfo* method, KovraClass* attributeClass) { return Method::HasAttribute(method, attributeClass); }
const char* kovra_field_get_name(const KovraFieldInfo* field) { return Field::Name(field); }
const KovraType* kovra_field_get_type(const KovraFieldInfo* field) { return Field::Type(field); }
KovraClass* kovra_field_get_parent(const KovraFieldInfo* field) { return Field::Parent(field); }
// For an instance field of an object this counts from the start of the object, not from its first
// field: Domain::MakeDefaultContext adds the offset straight to the object pointer.
int32_t kovra_field_get_offset(const KovraFieldInfo* field) { return Field::Offset(field); }
uint16_t kovra_field_get_flags(const KovraFieldInfo* field) { return Field::Flags(field); }
bool kovra_field_has_attribute(const KovraFieldInfo* field, KovraClass* attributeClass) { return Field::HasAttribute(field, attributeClass); }

// The one entry point that turns a managed exception into a null result.
KovraObject* kovra_object_new(KovraClass* klass)
{
    try
    {
        return Object::New(klass);
    }
    catch (const KovraExceptionWrapper&)
    {
        // The exception object is dropped, so the host learns that creation failed but not why.
        // C++ exceptions of other types are not caught here and pass on to the caller.
        return nullptr;
    }
}

KovraClass* kovra_object_get_class(KovraObject* object) { return Object::GetClass(object); }
// Gives an address, not a copy, so the host must know the value's type to read it; kovra_value_box
// goes the other way and takes the address of a value.
void* kovra_object_unbox(KovraObject* object) { return Object::Unbox(object); }
KovraObject* kovra_value_box(KovraClass* klass, void* value) { return Object::Box(klass, value); }
// Finds the implementation that the object's own class supplies for the method.
// kovra_runtime_invoke does no such lookup on its direct path, so a host that wants virtual
// dispatch resolves the method here first.
const KovraMethodInfo* kovra_object_get_virtual_method(KovraObject* object, const KovraMethodInfo* method)
{
    return Object::GetVirtualMethod(object, method);
}
namespace
{
    // Both paths kept apart, so that the checks before them save no registers: each is a jump.
    __attribute__((noinline)) KovraObject* InvokeThroughInvoker(const KovraMethodInfo* method, void* object, void** arguments, KovraObject** exception)
    {
        // Cleared before the call, so the host may pass an uninitialised variable and can take a
        // non-null value afterwards to mean that the method threw.
        if (exception) *exception = nullptr;
        try
        {
            // The invoker receives the method record as well as the arguments, and its result goes
            // back to the host unchanged.
            return method->invoker(method, object, arguments);
        }
        catch (const KovraExceptionWrapper& wrapper)
        {
            // A null exception pointer means the host does not want the object, and the exception
            // then ends here unseen. The null result alone does not prove a failure, because a
            // method may also return null normally.
            if (exception) *exception = wrapper.exception();
            return nullptr;
        }
    }

    // Takes the calls that the direct path cannot: a null method, or one that lacks a code pointer
    // or an invoker.
    __attribute__((noinline)) KovraObject* CallMethodChecked(const KovraMethodInfo* method, void* object, void** arguments, KovraObject** exception)
    {
        return Runtime::CallMethod(method, object, arguments, exception);
    }
}

// Each entry in arguments is a raw pointer handed on as it is, with no count and no conversion, so
// the array must match the method's parameters. Hosts that hold boxed objects use
// kovra_runtime_invoke_convert_args.
KovraObject* kovra_runtime_invoke(const KovraMethodInfo* method, void* object, void** arguments, KovraObject** exception)
{
    // A method with code and an invoker goes straight to it (what CallMethod does, one call less);
    // the rest takes CallMethod's checks and their exceptions.
    if (method && method->methodPointer && method->invoker) return InvokeThroughInvoker(method, object, arguments, exception);
    return CallMethodChecked(method, object, arguments, exception);
}
// Takes managed objects instead of raw pointers, and the count of them, which the runtime needs
// because the array does not carry its own length.
KovraObject* kovra_runtime_invoke_convert_args(const KovraMethodInfo* method, void* object, KovraObject** arguments, int32_t count,
                                               KovraObject** exception)
{
    return Runtime::CallWithBoxedArguments(method, object, arguments, count, exception);
}
// Runs the constructor on an object that already exists, usually one from kovra_object_new, which
// allocates without constructing. There is no exception parameter to report a throwing
// constructor; the next function has one.
void kovra_runtime_object_init(KovraObject* object) { Runtime::RunDefaultConstructor(object); }
void kovra_runtime_object_init_exception(KovraObject* object, KovraObject** exception)
{
    Runtime::RunDefaultConstructorCatching(object, exception);
}

void kovra_raise_exception(KovraObject* exception) { Exception::Raise(exception); }
// Only makes the exception object. Nothing is thrown until the host hands the result to
// kovra_raise_exception.
KovraObject* kovra_exception_from_name_msg(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message)
{
    return Exception::CreateByName(image, namespaze, name, message);
}
void kovra_unhandled_exception(KovraObject* exception) { Exception::NotifyUnhandled(exception); }

KovraString* kovra_string_new(const char* text) { return String::New(text); }
KovraString* kovra_string_new_wrapper(const char* text) { return String::New(text); }
// The length counts UTF-8 bytes, not characters: for the single letter é it is 2, although the
// finished string holds one UTF-16 unit.
KovraString* kovra_string_new_len(const char* text, uint32_t length) { return String::NewFromUtf8(text, length); }
int32_t kovra_string_length(KovraString* string) { return String::GetLength(string); }
char16_t* kovra_string_chars(KovraString* string) { return String::GetChars(string); }

void kovra_gc_collect() { kovra::gc::GarbageCollector::Collect(); }
// A host that keeps an object outside the collector's sight holds this number in place of the
// pointer. The handle keeps its target alive until kovra_gchandle_free, so each one made needs one
// release; pinned also stops the object from moving.
uint32_t kovra_gchandle_new(KovraObject* object, bool pinned) { return kovra::gc::GCHandle::New(object, pinned); }
KovraObject* kovra_gchandle_get_target(uint32_t handle) { return static_cast<KovraObject*>(kovra::gc::GCHandle::GetTarget(handle)); }
void kovra_gchandle_free(uint32_t handle) { kovra::gc::GCHandle::Free(handle); }
// Enter and exit have to be balanced on the same thread, with one exit for each successful enter.
void kovra_monitor_enter(KovraObject* object) { kovra::vm::Monitor::Enter(object); }
void kovra_monitor_exit(KovraObject* object) { kovra::vm::Monitor::Exit(object); }
// The returned object stands for the queued call. Pass it to kovra_delegate_end_invoke, which
// waits for the call and yields its result, with by-reference values going through byRefs.
KovraObject* kovra_delegate_begin_invoke(KovraObject* delegate, void** arguments, KovraObject* callback, KovraObject* state)
{
    return kovra::vm::ThreadPool::Queue(delegate, arguments, callback, state);
}
KovraObject* kovra_delegate_end_invoke(KovraObject* asyncResult, void** byRefs) { return kovra::vm::ThreadPool::Wait(asyncResult, byRefs); }
// Returns the managed thread object, which is what kovra_thread_detach expects later.
KovraObject* kovra_thread_attach(KovraDomainRecord* domain) { return Thread::Attach(domain); }
void kovra_thread_detach(KovraObject* thread) { Thread::Detach(thread); }
// Null when the calling thread has no managed thread object, a case that Domain::ThreadContext
// also allows for.
KovraObject* kovra_thread_current() { return Thread::Current(); }

uint8_t kovra_type_get_type(const KovraType* type) { return Type::GetType(type); }
KovraClass* kovra_type_get_class_or_element_class(const KovraType* type) { return Type::GetClassOrElementClass(type); }

// A fresh copy on every call, from the runtime's heap.
char* kovra_type_get_name(const KovraType* type)
{
    // This string dies when the function returns, which is why its characters are copied out
    // below.
    std::string name = Type::GetName(type, 0);
    // One byte more than the length, for the closing zero: the 12 characters of System.Int32 take
    // 13 bytes. The host owns the block and returns it through kovra_free.
    char* copy = static_cast<char*>(kovra::utils::RuntimeMalloc(name.size() + 1));
    std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

// ---- the other names
bool kovra_class_assignable_to(KovraClass* klass, KovraClass* other, bool checkInterfaces)
{
    return kovra_class_is_subclass_of(klass, other, checkInterfaces);
}
// Keeps the limits of kovra_class_has_parent: no set-up is started, so a class whose hierarchy is
// not built yet gives false, and interfaces are not considered.
bool kovra_class_derives_from(KovraClass* klass, KovraClass* other) { return kovra_class_has_parent(klass, other); }
bool kovra_class_flag_valuetype(KovraClass* klass) { return kovra_class_is_valuetype(klass); }
bool kovra_class_flag_enum(KovraClass* klass) { return kovra_class_is_enum(klass); }
bool kovra_class_flag_abstract(KovraClass* klass) { return kovra_class_is_abstract(klass); }
bool kovra_class_flag_interface(KovraClass* klass) { return kovra_class_is_interface(klass); }
bool kovra_class_flag_generic_definition(KovraClass* klass) { return kovra_class_is_generic(klass); }
bool kovra_class_flag_generic_instance(KovraClass* klass) { return kovra_class_is_inflated(klass); }
bool kovra_class_carries_attribute(KovraClass* klass, KovraClass* attributeClass) { return kovra_class_has_attribute(klass, attributeClass); }
bool kovra_method_carries_attribute(const KovraMethodInfo* method, KovraClass* attributeClass)
{
    return kovra_method_has_attribute(method, attributeClass);
}
bool kovra_field_carries_attribute(const KovraFieldInfo* field, KovraClass* attributeClass) { return kovra_field_has_attribute(field, attributeClass); }
KovraClass* kovra_class_of_type(const KovraType* type) { return kovra_class_from_type(type); }
KovraClass* kovra_class_or_element_class_of_type(const KovraType* type) { return kovra_type_get_class_or_element_class(type); }
uint8_t kovra_type_code_of_type(const KovraType* type) { return kovra_type_get_type(type); }
// The caller owns the text, as with kovra_type_get_name, and hands it to kovra_release_memory or
// kovra_free.
char* kovra_full_name_of_type(const KovraType* type) { return kovra_type_get_name(type); }
void kovra_collect_all() { kovra_gc_collect(); }
// The third argument is accepted and ignored; only the count and the vector reach the runtime.
void kovra_configure_arguments(int argc, const char* argv[], const char*) { kovra_set_commandline_arguments(argc, argv); }
void kovra_configure_config_directory(const char* directory) { kovra_set_config_dir(directory); }
void kovra_configure_data_directory(const char* directory) { kovra_set_data_dir(directory); }
void kovra_construct_object(KovraObject* object) { kovra_runtime_object_init(object); }
void kovra_construct_object_catching(KovraObject* object, KovraObject** exception) { kovra_runtime_object_init_exception(object, exception); }
KovraArray* kovra_create_array(KovraClass* elementClass, int32_t length) { return kovra_array_new(elementClass, length); }
KovraClass* kovra_array_class_of(KovraClass* elementClass, uint32_t rank) { return kovra_array_class_get(elementClass, rank); }
uint32_t kovra_length_of_array(KovraArray* array) { return kovra_array_length(array); }
KovraObject* kovra_create_exception_by_name(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message)
{
    return kovra_exception_from_name_msg(image, namespaze, name, message);
}
void kovra_raise_managed_exception(KovraObject* exception) { kovra_raise_exception(exception); }
void kovra_notify_unhandled_exception(KovraObject* exception) { kovra_unhandled_exception(exception); }
KovraObject* kovra_current_managed_thread() { return kovra_thread_current(); }
KovraObject* kovra_attach_current_thread(KovraDomainRecord* domain) { return kovra_thread_attach(domain); }
void kovra_detach_managed_thread(KovraObject* thread) { kovra_thread_detach(thread); }
KovraClass* kovra_find_class_by_name(const KovraImageRecord* image, const char* namespaze, const char* name)
{
    return kovra_class_from_name(image, namespaze, name);
}
// Ends in Assembly::Load by way of kovra_domain_assembly_open, and the domain is ignored there.
const KovraAssemblyDefinition* kovra_find_loaded_assembly(KovraDomainRecord* domain, const char* name)
{
    return kovra_domain_assembly_open(domain, name);
}
uint32_t kovra_handle_create(KovraObject* object, bool pinned) { return kovra_gchandle_new(object, pinned); }
KovraObject* kovra_handle_target(uint32_t handle) { return kovra_gchandle_get_target(handle); }
void kovra_handle_release(uint32_t handle) { kovra_gchandle_free(handle); }
const KovraImageRecord* kovra_image_of_assembly(const KovraAssemblyDefinition* assembly) { return kovra_assembly_get_image(assembly); }
const KovraImageRecord* kovra_core_library_image() { return kovra_get_corlib(); }
const char* kovra_name_of_class(KovraClass* klass) { return kovra_class_get_name(klass); }
const char* kovra_namespace_of_class(KovraClass* klass) { return kovra_class_get_namespace(klass); }
const KovraImageRecord* kovra_image_of_class(KovraClass* klass) { return kovra_class_get_image(klass); }
// Gives the name of the class's assembly, from Class::GetAssemblyName.
const char* kovra_image_name_of_class(KovraClass* klass) { return kovra_class_get_assemblyname(klass); }
KovraClass* kovra_base_of_class(KovraClass* klass) { return kovra_class_get_parent(klass); }
KovraClass* kovra_enclosing_class(KovraClass* klass) { return kovra_class_get_declaring_type(klass); }
const KovraType* kovra_type_of_class(KovraClass* klass) { return kovra_class_get_type(klass); }
uint32_t kovra_type_attributes_of_class(KovraClass* klass) { return kovra_class_get_flags(klass); }
uint32_t kovra_instance_size_of_class(KovraClass* klass) { return kovra_class_instance_size(klass); }
uint32_t kovra_element_size_of_class(KovraClass* arrayClass) { return kovra_array_element_size(arrayClass); }
// The type here is the underlying type of an enum, from Class::GetEnumBaseType, and not the
// element type of an array.
const KovraType* kovra_element_type_of_class(KovraClass* klass) { return kovra_class_enum_basetype(klass); }
// Reaches Class::GetArrayElementSize and is signed, while kovra_element_size_of_class reaches
// Array::GetElementSize and is unsigned.
int32_t kovra_array_slot_size_of_class(KovraClass* klass) { return kovra_class_array_element_size(klass); }
const char* kovra_name_of_field(const KovraFieldInfo* field) { return kovra_field_get_name(field); }
const KovraType* kovra_type_of_field(const KovraFieldInfo* field) { return kovra_field_get_type(field); }
KovraClass* kovra_declaring_class_of_field(const KovraFieldInfo* field) { return kovra_field_get_parent(field); }
int32_t kovra_offset_of_field(const KovraFieldInfo* field) { return kovra_field_get_offset(field); }
uint16_t kovra_attributes_of_field(const KovraFieldInfo* field) { return kovra_field_get_flags(field); }
const char* kovra_name_of_method(const KovraMethodInfo* method) { return kovra_method_get_name(method); }
KovraClass* kovra_declaring_class_of_method(const KovraMethodInfo* method) { return kovra_method_get_class(method); }
const KovraType* kovra_return_type_of_method(const KovraMethodInfo* method) { return kovra_method_get_return_type(method); }
const KovraType* kovra_parameter_type_of_method(const KovraMethodInfo* method, uint32_t index) { return kovra_method_get_param(method, index); }
bool kovra_method_flag_instance(const KovraMethodInfo* method) { return kovra_method_is_instance(method); }
bool kovra_method_flag_generic_definition(const KovraMethodInfo* method) { return kovra_method_is_generic(method); }
bool kovra_method_flag_instantiated(const KovraMethodInfo* method) { return kovra_method_is_inflated(method); }
// The cookie follows the same rule as in kovra_class_get_methods, so the two names can even take
// turns in one walk.
const KovraMethodInfo* kovra_next_method_of_class(KovraClass* klass, void** iterator) { return kovra_class_get_methods(klass, iterator); }
const KovraFieldInfo* kovra_next_field_of_class(KovraClass* klass, void** iterator) { return kovra_class_get_fields(klass, iterator); }
const KovraFieldInfo* kovra_find_field_by_name(KovraClass* klass, const char* name) { return kovra_class_get_field_from_name(klass, name); }
KovraClass* kovra_class_of_object(KovraObject* object) { return kovra_object_get_class(object); }
const KovraMethodInfo* kovra_resolve_virtual_method(KovraObject* object, const KovraMethodInfo* method)
{
    return kovra_object_get_virtual_method(object, method);
}
KovraObject* kovra_box_value(KovraClass* klass, void* value) { return kovra_value_box(klass, value); }
void* kovra_unbox_value(KovraObject* object) { return kovra_object_unbox(object); }
void kovra_release_memory(void* memory) { kovra_free(memory); }
KovraDomainRecord* kovra_root_domain() { return kovra_domain_get(); }
// The arguments are managed objects, as in kovra_runtime_invoke_convert_args, not the raw pointers
// of kovra_runtime_invoke.
KovraObject* kovra_invoke_with_object_arguments(const KovraMethodInfo* method, void* object, KovraObject** arguments, int32_t count,
                                                KovraObject** exception)
{
    return kovra_runtime_invoke_convert_args(method, object, arguments, count, exception);
}
KovraString* kovra_string_from_utf8(const char* text) { return kovra_string_new(text); }
KovraString* kovra_string_from_utf8_bytes(const char* text, uint32_t length) { return kovra_string_new_len(text, length); }
int32_t kovra_length_of_string(KovraString* string) { return kovra_string_length(string); }
char16_t* kovra_chars_of_string(KovraString* string) { return kovra_string_chars(string); }
// The function pointer is accepted for the signature and never called; the runtime is shut down
// directly.
void kovra_terminate(void (*)()) { kovra_shutdown(); }
}

// From here on the definitions stand after the extern "C" block. They have C linkage only through
// an earlier declaration that gives it; without one their exported names would be mangled.
KovraObject* kovra_type_get_object(const KovraType* type) { return kovra::vm::Reflection::GetTypeObject(type); }

// Begin a walk here, feed it with any number of the two from_ calls, then end it. The state
// returned ties these calls together, and userData is passed along for the host's own callbacks.
KovraReachabilityState* kovra_liveness_calculation_begin(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report,
                                                         void* userData, KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop)
{
    return kovra::vm::ReachabilityWalk::Begin(filter, initialCount, report, userData, afterStart, beforeStop);
}
// The last call for a state; it must not be used for another walk step afterwards.
void kovra_liveness_calculation_end(KovraReachabilityState* state) { kovra::vm::ReachabilityWalk::Finish(state); }
void kovra_liveness_calculation_from_root(KovraObject* root, KovraReachabilityState* state) { kovra::vm::ReachabilityWalk::FromRoot(root, state); }
void kovra_liveness_calculation_from_statics(KovraReachabilityState* state) { kovra::vm::ReachabilityWalk::FromStatics(state); }

KovraAttributeCache* kovra_custom_attrs_from_class(KovraClass* klass) { return kovra::vm::Reflection::GetClassAttributes(klass); }
// The class argument is ignored, because the field record alone is enough to find the attributes.
KovraAttributeCache* kovra_custom_attrs_from_field(KovraClass*, const KovraFieldInfo* field) { return kovra::vm::Reflection::GetFieldAttributes(field); }
KovraAttributeCache* kovra_custom_attrs_from_method(const KovraMethodInfo* method) { return kovra::vm::Reflection::GetMethodAttributes(method); }

KovraObject* kovra_reflection_object_of_type(const KovraType* type) { return kovra_type_get_object(type); }

// Another name for the same start of a walk, so a state from here may also be passed to the
// kovra_liveness_calculation functions.
KovraReachabilityState* kovra_reachability_begin(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report, void* userData,
                                                 KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop)
{
    return kovra_liveness_calculation_begin(filter, initialCount, report, userData, afterStart, beforeStop);
}
void kovra_reachability_finish(KovraReachabilityState* state) { kovra_liveness_calculation_end(state); }
void kovra_reachability_from_root(KovraObject* root, KovraReachabilityState* state) { kovra_liveness_calculation_from_root(root, state); }
void kovra_reachability_from_statics(KovraReachabilityState* state) { kovra_liveness_calculation_from_statics(state); }

// Null gives null, as in Class::FromTypeObject, which does the work.
KovraClass* kovra_class_of_reflection_type(KovraObject* typeObject) { return kovra_class_from_system_type(typeObject); }
