#pragma once
// The runtime's C interface: the flat entry points through which an embedding host (the engine's
// script host) starts and stops the runtime, registers internal calls, finds classes, methods and
// fields, makes objects, strings and arrays, invokes managed code, holds objects through GC handles
// and attaches its threads. Records are passed by pointer and owned by the runtime, except the
// text of kovra_type_get_name, which the caller frees with kovra_free.
//
// Most entry points let a managed exception raised inside them travel to the caller as a
// KovraExceptionWrapper; kovra_object_new gives null instead, and the invoke and object-init
// entry points hand it back through their out parameter. The second block holds the other names
// the host knows these entry points by (libkovra/vm/Aliases.h lists the pairs).
#include <cstddef>
#include <cstdint>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/ReachabilityWalk.h"
#include "libkovra/metadata/Records.h"

extern "C" {
// ---- start-up and configuration
// 1 when the runtime started; 0 when start-up refused its metadata file (after one line naming it).
int kovra_init(const char* domainName);
void kovra_shutdown();
void kovra_set_config_dir(const char* directory);
void kovra_set_data_dir(const char* directory);
void kovra_set_commandline_arguments(int argc, const char* argv[]);
void kovra_runtime_unhandled_exception_policy_set(int32_t policy);
int32_t kovra_runtime_unhandled_exception_policy_get();
void kovra_add_internal_call(const char* name, const void* function);
void kovra_free(void* memory);
const KovraImageRecord* kovra_get_corlib();
KovraDomainRecord* kovra_domain_get();
const KovraAssemblyDefinition* kovra_domain_assembly_open(KovraDomainRecord* domain, const char* name);
const KovraImageRecord* kovra_assembly_get_image(const KovraAssemblyDefinition* assembly);

// ---- classes
KovraClass* kovra_class_from_name(const KovraImageRecord* image, const char* namespaze, const char* name);
KovraClass* kovra_class_from_type(const KovraType* type);
// The class of the type record a reflection type object (System.Type) holds; null for null.
KovraClass* kovra_class_from_system_type(KovraObject* typeObject);
const KovraType* kovra_class_get_type(KovraClass* klass);
const char* kovra_class_get_name(KovraClass* klass);
const char* kovra_class_get_namespace(KovraClass* klass);
KovraClass* kovra_class_get_parent(KovraClass* klass);
KovraClass* kovra_class_get_declaring_type(KovraClass* klass);
const KovraImageRecord* kovra_class_get_image(KovraClass* klass);
const char* kovra_class_get_assemblyname(KovraClass* klass);
uint32_t kovra_class_instance_size(KovraClass* klass);
uint32_t kovra_class_get_flags(KovraClass* klass);
bool kovra_class_is_abstract(KovraClass* klass);
bool kovra_class_is_interface(KovraClass* klass);
bool kovra_class_is_valuetype(KovraClass* klass);
bool kovra_class_is_enum(KovraClass* klass);
bool kovra_class_is_generic(KovraClass* klass);
bool kovra_class_is_inflated(KovraClass* klass);
const KovraType* kovra_class_enum_basetype(KovraClass* klass);
bool kovra_class_is_subclass_of(KovraClass* klass, KovraClass* parent, bool checkInterfaces);
bool kovra_class_has_parent(KovraClass* klass, KovraClass* parent);
// Whether one of the class's custom-attribute objects is of exactly that class (the method and
// field forms below likewise): a derived attribute class or an interface does not count.
bool kovra_class_has_attribute(KovraClass* klass, KovraClass* attributeClass);
const KovraFieldInfo* kovra_class_get_fields(KovraClass* klass, void** iterator);
const KovraFieldInfo* kovra_class_get_field_from_name(KovraClass* klass, const char* name);
const KovraMethodInfo* kovra_class_get_methods(KovraClass* klass, void** iterator);
int32_t kovra_class_array_element_size(KovraClass* klass);

// ---- arrays
KovraClass* kovra_array_class_get(KovraClass* elementClass, uint32_t rank);
KovraArray* kovra_array_new(KovraClass* elementClass, int32_t length);
KovraArray* kovra_array_new_specific(KovraClass* arrayClass, int32_t length);
uint32_t kovra_array_length(KovraArray* array);
uint32_t kovra_array_element_size(KovraClass* arrayClass);

// ---- methods and fields
const char* kovra_method_get_name(const KovraMethodInfo* method);
const KovraType* kovra_method_get_return_type(const KovraMethodInfo* method);
KovraClass* kovra_method_get_class(const KovraMethodInfo* method);
uint32_t kovra_method_get_param_count(const KovraMethodInfo* method);
const KovraType* kovra_method_get_param(const KovraMethodInfo* method, uint32_t index);
bool kovra_method_is_generic(const KovraMethodInfo* method);
bool kovra_method_is_inflated(const KovraMethodInfo* method);
bool kovra_method_is_instance(const KovraMethodInfo* method);
bool kovra_method_has_attribute(const KovraMethodInfo* method, KovraClass* attributeClass);
const char* kovra_field_get_name(const KovraFieldInfo* field);
const KovraType* kovra_field_get_type(const KovraFieldInfo* field);
KovraClass* kovra_field_get_parent(const KovraFieldInfo* field);
int32_t kovra_field_get_offset(const KovraFieldInfo* field);
uint16_t kovra_field_get_flags(const KovraFieldInfo* field);
bool kovra_field_has_attribute(const KovraFieldInfo* field, KovraClass* attributeClass);

// ---- objects and invocation
KovraObject* kovra_object_new(KovraClass* klass);
KovraClass* kovra_object_get_class(KovraObject* object);
void* kovra_object_unbox(KovraObject* object);
KovraObject* kovra_value_box(KovraClass* klass, void* value);
const KovraMethodInfo* kovra_object_get_virtual_method(KovraObject* object, const KovraMethodInfo* method);
KovraObject* kovra_runtime_invoke(const KovraMethodInfo* method, void* object, void** arguments, KovraObject** exception);
KovraObject* kovra_runtime_invoke_convert_args(const KovraMethodInfo* method, void* object, KovraObject** arguments, int32_t count,
                                               KovraObject** exception);
void kovra_runtime_object_init(KovraObject* object);
void kovra_runtime_object_init_exception(KovraObject* object, KovraObject** exception);

// ---- exceptions
[[noreturn]] void kovra_raise_exception(KovraObject* exception);
KovraObject* kovra_exception_from_name_msg(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message);
void kovra_unhandled_exception(KovraObject* exception);

// ---- strings
KovraString* kovra_string_new(const char* text);
KovraString* kovra_string_new_wrapper(const char* text);
KovraString* kovra_string_new_len(const char* text, uint32_t length);
int32_t kovra_string_length(KovraString* string);
char16_t* kovra_string_chars(KovraString* string);

// ---- collector and threads
void kovra_gc_collect();
uint32_t kovra_gchandle_new(KovraObject* object, bool pinned);
KovraObject* kovra_gchandle_get_target(uint32_t handle);
void kovra_gchandle_free(uint32_t handle);
// Enter waits without a limit; exiting an object not held by the caller raises
// System.Threading.SynchronizationLockException.
void kovra_monitor_enter(KovraObject* object);
void kovra_monitor_exit(KovraObject* object);
// The delegate runs on a pool thread with the arguments (one object per parameter, values boxed);
// end waits for it, copies by-reference results to byRefs and returns its result or raises.
KovraObject* kovra_delegate_begin_invoke(KovraObject* delegate, void** arguments, KovraObject* callback, KovraObject* state);
KovraObject* kovra_delegate_end_invoke(KovraObject* asyncResult, void** byRefs);
KovraObject* kovra_thread_attach(KovraDomainRecord* domain);
void kovra_thread_detach(KovraObject* thread);
KovraObject* kovra_thread_current();

// ---- types
uint8_t kovra_type_get_type(const KovraType* type);
KovraClass* kovra_type_get_class_or_element_class(const KovraType* type);
char* kovra_type_get_name(const KovraType* type);
// The type's System.Type object, one per type.
KovraObject* kovra_type_get_object(const KovraType* type);

// ---- liveness walk (the world stays stopped from begin to end, except while its lists grow)
KovraReachabilityState* kovra_liveness_calculation_begin(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report,
                                                         void* userData, KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop);
void kovra_liveness_calculation_end(KovraReachabilityState* state);
void kovra_liveness_calculation_from_root(KovraObject* root, KovraReachabilityState* state);
void kovra_liveness_calculation_from_statics(KovraReachabilityState* state);

// ---- the attribute objects of classes, fields and methods, for a host that reads them (the list
// is the runtime's; null: none). The tests are kovra_class_has_attribute and its siblings.
KovraAttributeCache* kovra_custom_attrs_from_class(KovraClass* klass);
KovraAttributeCache* kovra_custom_attrs_from_field(KovraClass* klass, const KovraFieldInfo* field);
KovraAttributeCache* kovra_custom_attrs_from_method(const KovraMethodInfo* method);

// ---- the other names of the entry points above
bool kovra_class_assignable_to(KovraClass* klass, KovraClass* other, bool checkInterfaces);
bool kovra_class_derives_from(KovraClass* klass, KovraClass* other);
bool kovra_class_flag_valuetype(KovraClass* klass);
bool kovra_class_flag_enum(KovraClass* klass);
bool kovra_class_flag_abstract(KovraClass* klass);
bool kovra_class_flag_interface(KovraClass* klass);
bool kovra_class_flag_generic_definition(KovraClass* klass);
bool kovra_class_flag_generic_instance(KovraClass* klass);
bool kovra_class_carries_attribute(KovraClass* klass, KovraClass* attributeClass);
bool kovra_method_carries_attribute(const KovraMethodInfo* method, KovraClass* attributeClass);
bool kovra_field_carries_attribute(const KovraFieldInfo* field, KovraClass* attributeClass);
KovraClass* kovra_class_of_type(const KovraType* type);
KovraClass* kovra_class_or_element_class_of_type(const KovraType* type);
uint8_t kovra_type_code_of_type(const KovraType* type);
char* kovra_full_name_of_type(const KovraType* type);
void kovra_collect_all();
void kovra_configure_arguments(int argc, const char* argv[], const char* baseDirectory);
void kovra_configure_config_directory(const char* directory);
void kovra_configure_data_directory(const char* directory);
void kovra_construct_object(KovraObject* object);
void kovra_construct_object_catching(KovraObject* object, KovraObject** exception);
KovraArray* kovra_create_array(KovraClass* elementClass, int32_t length);
KovraClass* kovra_array_class_of(KovraClass* elementClass, uint32_t rank);
uint32_t kovra_length_of_array(KovraArray* array);
KovraObject* kovra_create_exception_by_name(const KovraImageRecord* image, const char* namespaze, const char* name, const char* message);
[[noreturn]] void kovra_raise_managed_exception(KovraObject* exception);
void kovra_notify_unhandled_exception(KovraObject* exception);
KovraObject* kovra_current_managed_thread();
KovraObject* kovra_attach_current_thread(KovraDomainRecord* domain);
void kovra_detach_managed_thread(KovraObject* thread);
KovraClass* kovra_find_class_by_name(const KovraImageRecord* image, const char* namespaze, const char* name);
const KovraAssemblyDefinition* kovra_find_loaded_assembly(KovraDomainRecord* domain, const char* name);
uint32_t kovra_handle_create(KovraObject* object, bool pinned);
KovraObject* kovra_handle_target(uint32_t handle);
void kovra_handle_release(uint32_t handle);
const KovraImageRecord* kovra_image_of_assembly(const KovraAssemblyDefinition* assembly);
const KovraImageRecord* kovra_core_library_image();
const char* kovra_name_of_class(KovraClass* klass);
const char* kovra_namespace_of_class(KovraClass* klass);
const KovraImageRecord* kovra_image_of_class(KovraClass* klass);
const char* kovra_image_name_of_class(KovraClass* klass);
KovraClass* kovra_base_of_class(KovraClass* klass);
KovraClass* kovra_enclosing_class(KovraClass* klass);
const KovraType* kovra_type_of_class(KovraClass* klass);
uint32_t kovra_type_attributes_of_class(KovraClass* klass);
uint32_t kovra_instance_size_of_class(KovraClass* klass);
uint32_t kovra_element_size_of_class(KovraClass* arrayClass);
const KovraType* kovra_element_type_of_class(KovraClass* klass);
int32_t kovra_array_slot_size_of_class(KovraClass* klass);
const char* kovra_name_of_field(const KovraFieldInfo* field);
const KovraType* kovra_type_of_field(const KovraFieldInfo* field);
KovraClass* kovra_declaring_class_of_field(const KovraFieldInfo* field);
int32_t kovra_offset_of_field(const KovraFieldInfo* field);
uint16_t kovra_attributes_of_field(const KovraFieldInfo* field);
const char* kovra_name_of_method(const KovraMethodInfo* method);
KovraClass* kovra_declaring_class_of_method(const KovraMethodInfo* method);
const KovraType* kovra_return_type_of_method(const KovraMethodInfo* method);
const KovraType* kovra_parameter_type_of_method(const KovraMethodInfo* method, uint32_t index);
bool kovra_method_flag_instance(const KovraMethodInfo* method);
bool kovra_method_flag_generic_definition(const KovraMethodInfo* method);
bool kovra_method_flag_instantiated(const KovraMethodInfo* method);
const KovraMethodInfo* kovra_next_method_of_class(KovraClass* klass, void** iterator);
const KovraFieldInfo* kovra_next_field_of_class(KovraClass* klass, void** iterator);
const KovraFieldInfo* kovra_find_field_by_name(KovraClass* klass, const char* name);
KovraClass* kovra_class_of_object(KovraObject* object);
const KovraMethodInfo* kovra_resolve_virtual_method(KovraObject* object, const KovraMethodInfo* method);
KovraObject* kovra_box_value(KovraClass* klass, void* value);
void* kovra_unbox_value(KovraObject* object);
void kovra_release_memory(void* memory);
KovraDomainRecord* kovra_root_domain();
KovraObject* kovra_invoke_with_object_arguments(const KovraMethodInfo* method, void* object, KovraObject** arguments, int32_t count,
                                                KovraObject** exception);
KovraString* kovra_string_from_utf8(const char* text);
KovraString* kovra_string_from_utf8_bytes(const char* text, uint32_t length);
int32_t kovra_length_of_string(KovraString* string);
char16_t* kovra_chars_of_string(KovraString* string);
void kovra_terminate(void (*hook)());

// ---- reflection type objects (System.Type of a type record, and back; null for null)
KovraObject* kovra_reflection_object_of_type(const KovraType* type);
KovraClass* kovra_class_of_reflection_type(KovraObject* typeObject);

// ---- the liveness walk under the engine's names
KovraReachabilityState* kovra_reachability_begin(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report, void* userData,
                                                 KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop);
void kovra_reachability_finish(KovraReachabilityState* state);
void kovra_reachability_from_root(KovraObject* root, KovraReachabilityState* state);
void kovra_reachability_from_statics(KovraReachabilityState* state);
}
