#pragma once
// The one list of alias names. Two descriptions of the runtime name some records and entry points
// differently; the description that specifies a thing in full gives its name, the other name is
// an alias listed here and nowhere else.
//
// Records (the registration tables, their interning and pools define these in full):
//   KovraGenericInst      -> KovraTypeArgumentList
//   KovraGenericContext   -> KovraTypeArgumentContext
//   KovraGenericClass     -> KovraGenericClassInstance
//   KovraGenericMethod    -> KovraGenericMethodInstance
//   KovraImage            -> KovraImageRecord          (runtime image record)
//   KovraAssembly         -> KovraAssemblyDefinition   (assembly record of the metadata file)
//   KovraAssemblyName     -> KovraAssemblyNameDefinition
//   KovraDomain           -> KovraDomainRecord
//   KovraInterfaceOffsetPair of the metadata file -> KovraInterfaceOffsetEntry (the runtime's pair
//                            of interface class and offset keeps the name)
//
// Embedding entry points (libkovra/vm/EmbeddingApi.h). The start-up description names them in full;
// the host's other names are forwarders with their own arguments (alias -> name):
//   kovra_terminate(hook) -> kovra_shutdown (the hook is ignored)
//   kovra_configure_arguments(argc, argv, base) -> kovra_set_commandline_arguments (base is ignored)
//   kovra_configure_config_directory, kovra_configure_data_directory -> kovra_set_config_dir, kovra_set_data_dir
//   kovra_root_domain -> kovra_domain_get;  kovra_core_library_image -> kovra_get_corlib
//   kovra_find_loaded_assembly -> kovra_domain_assembly_open;  kovra_image_of_assembly -> kovra_assembly_get_image
//   kovra_find_class_by_name -> kovra_class_from_name;  kovra_class_of_type -> kovra_class_from_type
//   kovra_class_or_element_class_of_type -> kovra_type_get_class_or_element_class
//   kovra_type_code_of_type -> kovra_type_get_type;  kovra_full_name_of_type -> kovra_type_get_name (form 0)
//   kovra_release_memory -> kovra_free;  kovra_collect_all -> kovra_gc_collect
//   kovra_class_assignable_to -> kovra_class_is_subclass_of;  kovra_class_derives_from -> kovra_class_has_parent
//   kovra_class_flag_valuetype, _enum, _abstract, _interface, _generic_definition, _generic_instance
//     -> kovra_class_is_valuetype, _is_enum, _is_abstract, _is_interface, _is_generic, _is_inflated
//   kovra_name_of_class, kovra_namespace_of_class, kovra_image_of_class, kovra_image_name_of_class,
//     kovra_base_of_class, kovra_enclosing_class, kovra_type_of_class, kovra_type_attributes_of_class,
//     kovra_instance_size_of_class -> kovra_class_get_name, _get_namespace, _get_image, _get_assemblyname,
//     _get_parent, _get_declaring_type, _get_type, _get_flags, kovra_class_instance_size
//   kovra_element_size_of_class -> kovra_array_element_size;  kovra_element_type_of_class -> kovra_class_enum_basetype
//   kovra_array_slot_size_of_class -> kovra_class_array_element_size
//   kovra_create_array, kovra_array_class_of, kovra_length_of_array -> kovra_array_new, kovra_array_class_get, kovra_array_length
//   kovra_name_of_field, kovra_type_of_field, kovra_declaring_class_of_field, kovra_offset_of_field,
//     kovra_attributes_of_field -> kovra_field_get_name, _get_type, _get_parent, _get_offset, _get_flags
//   kovra_name_of_method, kovra_declaring_class_of_method, kovra_return_type_of_method,
//     kovra_parameter_type_of_method -> kovra_method_get_name, _get_class, _get_return_type, _get_param
//   kovra_method_flag_instance, _generic_definition, _instantiated -> kovra_method_is_instance, _is_generic, _is_inflated
//   kovra_next_method_of_class, kovra_next_field_of_class, kovra_find_field_by_name
//     -> kovra_class_get_methods, kovra_class_get_fields, kovra_class_get_field_from_name
//   kovra_class_of_object, kovra_resolve_virtual_method, kovra_box_value, kovra_unbox_value
//     -> kovra_object_get_class, kovra_object_get_virtual_method, kovra_value_box, kovra_object_unbox
//   kovra_construct_object, kovra_construct_object_catching -> kovra_runtime_object_init, kovra_runtime_object_init_exception
//   kovra_invoke_with_object_arguments -> kovra_runtime_invoke_convert_args
//   kovra_create_exception_by_name, kovra_raise_managed_exception, kovra_notify_unhandled_exception
//     -> kovra_exception_from_name_msg, kovra_raise_exception, kovra_unhandled_exception
//   kovra_current_managed_thread, kovra_attach_current_thread, kovra_detach_managed_thread
//     -> kovra_thread_current, kovra_thread_attach, kovra_thread_detach
//   kovra_handle_create, kovra_handle_target, kovra_handle_release -> kovra_gchandle_new, _get_target, _free
//   kovra_reflection_object_of_type -> kovra_type_get_object
//   kovra_class_of_reflection_type -> kovra_class_from_system_type
//   kovra_class_carries_attribute, kovra_method_carries_attribute, kovra_field_carries_attribute
//     -> kovra_class_has_attribute, kovra_method_has_attribute, kovra_field_has_attribute (exact class)
//   kovra_custom_attrs_from_class, _from_field, _from_method: the member's attribute list
//     (Reflection::GetClassAttributes, GetFieldAttributes, GetMethodAttributes) for a host that reads
//     the attribute objects; they test nothing. The list test that also takes derived classes and
//     interfaces is Reflection::HasAttribute, the class library's.
//   kovra_reachability_begin, _finish, _from_root, _from_statics
//     -> kovra_liveness_calculation_begin, _end, _from_root, _from_statics
//   kovra_string_from_utf8, kovra_string_from_utf8_bytes, kovra_length_of_string, kovra_chars_of_string
//     -> kovra_string_new, kovra_string_new_len, kovra_string_length, kovra_string_chars
//
// Runtime operations (kovra::vm unless stated), alias -> the name the code uses:
//   MetadataCache::GetTypeDefinitionClass -> MetadataCache::ClassForDefinition
//   MetadataCache::GetStringFromIndex     -> MetadataCache::IdentifierAt
//   MetadataCache::GetImageFromIndex      -> MetadataCache::ImageAt
//   MetadataCache::GetMethodDefinition, GetParameterDefinition, GetFieldDefinition,
//     GetEventDefinition, GetPropertyDefinition -> MetadataCache::<Record>DefinitionAt
//   MetadataCache::GetGenericContainer, GetGenericParameter -> MetadataCache::GenericContainerAt, GenericParameterAt
//   MetadataCache::GetMethodPointer, GetInvoker -> MetadataCache::MethodCodeAt, InvokerAt
//   MetadataCache::GetNestedTypeClass, GetInterfaceType -> MetadataCache::NestedTypeAt, InterfaceTypeAt
//   MetadataCache::GetVTableMethodIndex, GetInterfaceOffsetPair -> MetadataCache::VTableEntryAt, InterfaceOffsetAt
//   MetadataCache::GetRGCTXDefinition     -> MetadataCache::ContextEntryAt
//   MetadataCache::GetFieldOffset, GetFieldDefaultValueData -> MetadataCache::FieldOffsetAt, FieldDefaultDataAt
//   MetadataCache::Allocate, AllocateArray -> MetadataMemory::TakeZeroed, TakeArray
//   Object::AllocateNormal, AllocatePtrFree -> Object::AllocateScanned, AllocatePointerFree
//   Object::GetIdentityHashValue, CloneShallow -> Object::GetHash, Clone
//   String::NewWrapper, FromUtf16Units, OfLength -> String::New, NewUtf16, NewSize
//   Array::ElementAddress, Length        -> Array::GetElementAddress, GetLength
//   Assembly::FindByName, Image          -> Assembly::Load, GetImage
//   Class::OfType, FindByName            -> Class::FromType, FromName (both spellings exist)
//   Class::FromSystemType                -> Class::FromTypeObject (both spellings exist)
//   GenericClass::GetTypeDefinition      -> GenericClass::DefinitionClass
//   CustomAttributes of a reflection object, the exact test -> CustomAttributes::HoldsExactly
//   Class::FindMethod, FindMethodWithFlags -> Class::GetMethodFromName, GetMethodFromNameFlags
//   Class::FindStaticConstructor, FindField -> Class::GetStaticConstructor, GetFieldFromName
//   Class::InterfaceSlotBase             -> Class::GetInterfaceOffset
//   Class::BuildMethods, BuildFields     -> Class::SetupMethods, SetupFields
//   Class::ByValueType, ElementSize, ValueSize -> Class::GetType, GetArrayElementSize, GetValueSize
//   Class::PointerClassOf, StaticDataRegistry -> Class::GetPointerClass, GetStaticFieldClasses
//   Class::IsGenericTypeDefinition, IsNullableInstance -> Class::IsGeneric, IsNullable
//   Type::Equals, Type::Hash             -> TypeCompare, TypeHash
//   Method::GetName, GetReturnType, GetClass, GetParam -> Method::Name, ReturnType, DeclaringClass, ParameterType
//   Field::GetName, GetType, GetParent, GetOffset, GetFlags -> Field::Name, Type, Parent, Offset, Flags
//   Domain::GetCurrent, Image::GetCorlib  -> Domain::Current, Image::GetCorlib
//   Runtime::Shutdown                    -> Runtime::Terminate
//   Runtime::Invoke, InvokeWithObjectArgs -> Runtime::CallMethod, CallWithBoxedArguments
//   Runtime::UnhandledException          -> Exception::NotifyUnhandled
//   Runtime::SetUnhandledExceptionPolicy -> Runtime::StoreUnhandledExceptionPolicy
//   Type::GetTypeCode, IsGenericInstanceOfValueType -> Type::GetType, IsGenericInstanceValueType (both spellings exist)
//   Delegate::Bind                       -> Type::ConstructDelegate (its invoke pointer is the method's code)
//   Type::QualifyWithAssembly            -> Type::AddDefaultAssemblyName (both spellings exist)
//   kovra::os::StackTrace::WalkStack     -> kovra::os::StackWalker::Walk
//   kovra::os::Image::GetSlide           -> kovra::os::Image::GetLoadSlide
//   kovra::os::DynamicLibraries::Open    -> kovra::os::LibraryLoader::Load (through NativeLibrary::Load)
//   Runtime::SetConfigDir, SetDataDir, SetCommandLineArguments -> Runtime::StoreConfigDirectory,
//     StoreDataDirectory, StoreArguments
//   Runtime::GetConfigDir, GetDataDir    -> Runtime::ConfigDirectory, DataDirectory
//   kovra::utils::StartupCallbacks::Register, RunAll -> kovra::utils::StartupCallbackSet::Register, RunAll
//   Thread::CheckPendingInterruption, AllocThreadStaticData -> Thread::CheckInterrupt, AddThreadStaticData
//   ThreadPool::BeginInvoke, EndInvoke    -> ThreadPool::Queue, Wait
//   Monitor::Enter(object, time-out)      -> Monitor::TryEnter
//   ReachabilityScan::Begin, ScanFromRoot, ScanStatics, End -> ReachabilityWalk::Begin, FromRoot,
//     FromStatics, Finish (inline forwarders in libkovra/vm/ReachabilityWalk.h)
//   CustomAttributes::ForToken            -> token -> member -> Reflection::Get<Member>Attributes
//
// Entry points are aliased where they are defined (the runtime's C interface) by forwarding to
// the full name; records are aliased here.
#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/metadata/Records.h"

using KovraGenericInst = KovraTypeArgumentList;
using KovraGenericContext = KovraTypeArgumentContext;
using KovraGenericClass = KovraGenericClassInstance;
using KovraGenericMethod = KovraGenericMethodInstance;
using KovraAssembly = KovraAssemblyDefinition;
using KovraAssemblyName = KovraAssemblyNameDefinition;
using KovraImage = KovraImageRecord;
using KovraDomain = KovraDomainRecord;
