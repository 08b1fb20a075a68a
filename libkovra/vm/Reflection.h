#pragma once
// Reflection objects of the runtime's records: one managed object per type, assembly, image,
// field, method, property, event and parameter list (per reflected class where it matters), made
// on demand and kept for the rest of the run so identity comparisons in managed code hold; and the
// custom attributes of the entities they stand for.
#include <cstdint>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/metadata/Records.h"

struct KovraImageRecord;

namespace kovra::vm::Reflection
{
    // Two type records of one type give one object.
    KovraObject* GetTypeObject(const KovraType* type);
    KovraObject* GetAssemblyObject(const KovraAssemblyDefinition* assembly);
    KovraObject* GetModuleObject(const KovraImageRecord* image);
    KovraObject* GetFieldObject(KovraClass* klass, const KovraFieldInfo* field);
    // A generic-method instance ignores the reflected class; null reflects on the declaring class.
    KovraObject* GetMethodObject(const KovraMethodInfo* method, KovraClass* reflected);
    KovraObject* GetPropertyObject(KovraClass* klass, const KovraPropertyInfo* property);
    KovraObject* GetEventObject(KovraClass* klass, const KovraEventInfo* event);
    // ParameterInfo[]; a method without parameters gets a new empty array on each call.
    KovraArray* GetParamObjects(const KovraMethodInfo* method, KovraClass* reflected);

    // The custom attributes of the entity a reflection object stands for (an object of a class
    // outside the core library: of its own class); null when it has none.
    KovraAttributeCache* GetCustomAttributesOf(KovraObject* object);
    // An attribute of the class, of a class derived from it, or implementing it (an interface).
    bool HasAttribute(const KovraAttributeCache* attributes, KovraClass* attributeClass);
    KovraAttributeCache* GetFieldAttributes(const KovraFieldInfo* field);
    KovraAttributeCache* GetMethodAttributes(const KovraMethodInfo* method);
    KovraAttributeCache* GetClassAttributes(const KovraClass* klass);
    KovraAttributeCache* GetPropertyAttributes(const KovraPropertyInfo* property);
    KovraAttributeCache* GetEventAttributes(const KovraEventInfo* event);
    KovraAttributeCache* GetAssemblyAttributes(const KovraAssemblyDefinition* assembly);
    KovraAttributeCache* GetParameterAttributes(const KovraMethodInfo* method, int32_t position);

    // The records the objects hold (null for null or an object of another class).
    const KovraType* TypeOf(KovraObject* typeObject);
    KovraClass* ClassOfTypeObject(KovraObject* typeObject);
    const KovraMethodInfo* MethodOf(KovraObject* methodObject);
    // The class a method object is reflected on (its declaring class for a generic instance).
    KovraClass* ReflectedClassOfMethod(KovraObject* methodObject);
    const KovraFieldInfo* FieldOf(KovraObject* fieldObject);
    KovraClass* ReflectedClassOfField(KovraObject* fieldObject);
    const KovraPropertyInfo* PropertyOf(KovraObject* propertyObject);
    KovraClass* ReflectedClassOfProperty(KovraObject* propertyObject);
    const KovraEventInfo* EventOf(KovraObject* eventObject);
    KovraClass* ReflectedClassOfEvent(KovraObject* eventObject);
    const KovraAssemblyDefinition* AssemblyOf(KovraObject* assemblyObject);
    const KovraImageRecord* ImageOfModule(KovraObject* moduleObject);

    // A managed field of a reflection class by name: its address in the object, null when absent.
    void* FieldAddress(KovraObject* object, const char* name);
    // The class library's reflection class by namespace and name, looked up once.
    KovraClass* CoreClass(const char* namespaze, const char* name);
    // DBNull.Value or Missing.Value.
    KovraObject* MissingMarker(bool optional);

    // Shutdown: forgets every cached object.
    void ReleaseCaches();
}

// Custom attributes by metadata token: token -> member -> the member's attribute list.
namespace kovra::vm::CustomAttributes
{
    // Type definitions (0x02, by row in the image), methods (0x06) and parameters (0x08) by their
    // records' tokens, the assembly (0x20); null for any other table or a token that names nothing.
    KovraAttributeCache* ForToken(const KovraImageRecord* image, uint32_t token);
    // Whether the list holds an attribute object of exactly that class (the tests of classes,
    // methods and fields; Reflection::HasAttribute also takes derived classes and interfaces).
    bool HoldsExactly(const KovraAttributeCache* attributes, const KovraClass* attributeClass);
}
