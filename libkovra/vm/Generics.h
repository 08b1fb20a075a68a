#pragma once
// Generic instances: interned argument lists, generic class and method instances, inflation of
// type records, the shared form of argument lists and the code lookup that falls back to it, the
// classes of generic class instances, and the per-index caches of custom attributes.
//
// Lock order: the metadata lock first, then a table's own mutex; never the other way round (the
// pools the records come from take the metadata lock).
#include <cstdint>
#include <string>

#include "libkovra/metadata/Records.h"

namespace kovra::vm::MetadataCache
{
    // Equal contents give the same record (compared by address from then on); the empty list too.
    const KovraTypeArgumentList* InternTypeArguments(const KovraType* const* arguments, uint32_t count);
    // A null and an empty list are different contexts.
    const KovraGenericMethodInstance* InternGenericMethod(const KovraMethodInfo* definition, const KovraTypeArgumentList* classArguments,
                                                          const KovraTypeArgumentList* methodArguments);
    // Reference-type arguments become System.Object; a generic value type keeps its definition with
    // its own arguments shared. Null stays null; the result is interned.
    const KovraTypeArgumentList* ShareTypeArguments(const KovraTypeArgumentList* list);
    // Code and invoker of an instance: the exact entry of the generic-method table, else the entry of
    // the shared form, else null.
    KovraMethodPointer GenericMethodCode(const KovraMethodInfo* definition, const KovraTypeArgumentContext& context);
    KovraInvoker GenericMethodInvoker(const KovraMethodInfo* definition, const KovraTypeArgumentContext& context);
    // The method record of a generic method with these method arguments (an inflated method keeps
    // its class arguments).
    const KovraMethodInfo* MethodForTypeArguments(const KovraMethodInfo* method, const KovraType* const* arguments, uint32_t count);
    // The class of a generic type definition instantiated with these arguments.
    KovraClass* ClassForTypeArguments(KovraClass* definition, const KovraType* const* arguments, uint32_t count);
    // Custom attributes of an index: null for index 0; one record per index, its generator run once.
    KovraAttributeCache* AttributeCacheAt(int32_t index);

    // Start-up: the generic-method table's map and the registration's argument lists and generic
    // classes entered into the sets. Shutdown: everything forgotten.
    void PrepareGenericTables();
    void ReleaseGenericTables();
}

namespace kovra::vm::GenericInflation
{
    // Substitutes the context's arguments into a type record (new records are never freed).
    const KovraType* InflateType(const KovraType* type, const KovraTypeArgumentContext& context);
    const KovraTypeArgumentList* InflateArgumentList(const KovraTypeArgumentList* list, const KovraTypeArgumentContext& context);
    KovraGenericClassInstance* FindOrMakeGenericClass(int32_t definitionIndex, const KovraTypeArgumentList* classArguments);
    // Generic-sharing data of a shared body: kind 1 the inflated type, kind 2 its class, kind 3 the
    // method of the inflated generic method; null for a first entry of -1.
    const void** InflateContextData(int32_t firstEntry, int32_t count, const KovraTypeArgumentContext& context);
    // "" for no list, else "<" + full names joined by ", " + ">".
    std::string FormatArgumentList(const KovraTypeArgumentList* list);
}

namespace kovra::vm::GenericClass
{
    inline KovraGenericClassInstance* Intern(int32_t definitionIndex, const KovraTypeArgumentList* classArguments)
    {
        return GenericInflation::FindOrMakeGenericClass(definitionIndex, classArguments);
    }
    // The class of the instance, made once (not yet set up).
    KovraClass* GetClass(KovraGenericClassInstance* instance);
    // The context of a class: its generic class's arguments, or none.
    KovraTypeArgumentContext ContextOf(const KovraClass* klass);
    // The class of the instance's generic type definition (null for the index -1).
    KovraClass* DefinitionClass(const KovraGenericClassInstance* instance);
}

namespace kovra::vm::GenericMethod
{
    // One inflated method record per interned instance.
    const KovraMethodInfo* MethodRecord(const KovraGenericMethodInstance* instance);
    // "Class<Args>::Method<Args>".
    std::string FormatFullName(const KovraGenericMethodInstance* instance);
}

// The steps class set-up runs for a class of a generic class instance.
namespace kovra::vm::GenericClassSetup
{
    void SetupMethods(KovraClass* klass);
    void SetupInterfaces(KovraClass* klass);
    void SetupVTable(KovraClass* klass);
    // Field records inflated from the definition's.
    KovraFieldInfo* InflateFields(KovraClass* klass);
}
