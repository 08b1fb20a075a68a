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
// Embedding entry points (the start-up and shutdown description names them in full):
//   kovra_shutdown        -> kovra_terminate
//   kovra_domain_get      -> kovra_root_domain
//   kovra_type_get_object -> kovra_reflection_object_of_type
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
//   Runtime::SetConfigDir, SetDataDir, SetCommandLineArguments -> Runtime::StoreConfigDirectory,
//     StoreDataDirectory, StoreArguments
//   Runtime::GetConfigDir, GetDataDir    -> Runtime::ConfigDirectory, DataDirectory
//   kovra::utils::StartupCallbacks::Register, RunAll -> kovra::utils::StartupCallbackSet::Register, RunAll
//
// Entry points are aliased where they are defined (the runtime's C interface) by forwarding to
// the full name; records are aliased here.
#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Records.h"

using KovraGenericInst = KovraTypeArgumentList;
using KovraGenericContext = KovraTypeArgumentContext;
using KovraGenericClass = KovraGenericClassInstance;
using KovraGenericMethod = KovraGenericMethodInstance;
using KovraAssembly = KovraAssemblyDefinition;
using KovraAssemblyName = KovraAssemblyNameDefinition;
using KovraImage = KovraImageRecord;
using KovraDomain = KovraDomainRecord;
