#pragma once
// The managed set after name resolution: types, members, layouts, vtables and every index the
// metadata file and the registration tables use. Indices are assigned in declaration order.
#include "Tools/kovragen/Ast.h"

#include <map>
#include <string>
#include <vector>

namespace kovragen
{
    struct TypeInfo;
    struct MethodInfo;

    // A type as used in a signature. Interned: equal signatures are one object.
    struct Sig
    {
        enum Kind { kDef, kVar, kMVar, kSzArray, kArray, kInst } kind = kDef;
        TypeInfo* def = nullptr;            // kDef, and the definition of kInst
        int genericParameter = -1;          // kVar, kMVar: global generic-parameter index
        int position = 0;                   // kVar, kMVar: position in its container
        const Sig* element = nullptr;       // kSzArray, kArray
        int rank = 1;                       // kArray
        std::vector<const Sig*> arguments;  // kInst
        std::string key;
        std::string display;                // C# spelling, for messages and names
    };

    struct Layout
    {
        int instanceSize = 0;   // with the 16-byte header
        int actualSize = 0;
        int minAlign = 1;
        int staticSize = 0;
        int threadStaticSize = 0;
        std::vector<int> offsets;  // per field of the type, in declaration order (-1 thread-static, 0 literal)
    };

    struct AttributeUse
    {
        const AttributeDecl* decl;
        TypeInfo* type;
        MethodInfo* constructor;
    };

    struct ParamInfo
    {
        const ParamDecl* decl = nullptr;
        std::string name;
        const Sig* type = nullptr;
        bool byRef = false;
        uint16_t attrs = 0;
        int index = -1;
        int typeUsage = -1;
        int attributeIndex = 0;
    };

    struct FieldInfo
    {
        const MemberDecl* decl = nullptr;
        TypeInfo* owner = nullptr;
        std::string name;
        const Sig* type = nullptr;
        uint16_t attrs = 0;
        bool isStatic = false, isLiteral = false, isThreadStatic = false;
        Literal value;
        int index = -1;
        int typeUsage = -1;
        int attributeIndex = 0;
    };

    // An entry of a shared body's generic-sharing data: 1 a type, 2 a class, 3 a method instance
    // (data: type-usage index, or method-specialisation index for 3).
    struct ContextEntryInfo
    {
        std::string name;
        int kind = 0;
        int data = -1;
    };

    struct MethodInfo
    {
        const MemberDecl* decl = nullptr;
        TypeInfo* owner = nullptr;
        std::string name;
        const Sig* returnType = nullptr;
        std::vector<ParamInfo> parameters;
        std::vector<int> genericParameters;  // global generic-parameter indices
        int genericContainer = -1;
        uint16_t flags = 0, iflags = 0;
        int slot = -1;
        int index = -1;                      // method-definition index
        int positionInType = 0;
        bool hasCode = false;
        bool isInternalCall = false;         // every extern, platform calls included
        bool isPlatformInvoke = false;       // an extern with [DllImport]: a native library's function
        const MethodInfo* structForm = nullptr;  // [StructForm]: the INTERNAL_ extern whose public twin this is
        std::string nativeLibrary, entryPoint;
        int methodPointerIndex = -1;
        int invokerIndex = -1;
        int returnUsage = -1;
        int attributeIndex = 0;
        const Sig* explicitInterface = nullptr;
        std::string cxxName;
        Location where;
        std::vector<ContextEntryInfo> contextEntries;
        int contextStart = -1;
    };

    struct PropertyInfo
    {
        std::string name;
        MethodInfo* get = nullptr;
        MethodInfo* set = nullptr;
        int attributeIndex = 0;
    };

    struct EventInfo
    {
        std::string name;
        const Sig* type = nullptr;
        int typeUsage = -1;
        MethodInfo* add = nullptr;
        MethodInfo* remove = nullptr;
        int attributeIndex = 0;
    };

    struct TypeInfo
    {
        TypeDecl* decl = nullptr;
        int assembly = 0;
        std::string name;       // metadata name, with `N for generic arity
        std::string nameSpace;  // empty for nested types
        std::string fullName;   // Namespace.Outer/Inner`1
        TypeInfo* outer = nullptr;
        std::vector<TypeInfo*> nested;
        uint8_t elementType = 0x12;
        bool isValueType = false, isEnum = false, isInterface = false, isDelegate = false;
        std::vector<int> genericParameters;
        int genericContainer = -1;
        const Sig* self = nullptr;        // the type itself (a kInst over its own parameters when generic)
        const Sig* definition = nullptr;  // the definition as a plain type (CLASS or VALUETYPE)
        const Sig* parent = nullptr;
        const Sig* underlying = nullptr;  // enums
        std::vector<const Sig*> interfaces;  // declared
        std::vector<FieldInfo> fields;
        std::vector<MethodInfo> methods;
        std::vector<PropertyInfo> properties;
        std::vector<EventInfo> events;
        std::vector<MethodInfo*> vtable;
        std::vector<std::pair<const Sig*, int>> interfaceOffsets;
        uint32_t attrs = 0;
        bool hasStaticConstructor = false, hasFinalizer = false;
        Layout layout;
        int layoutState = 0;  // 0 not done, 1 in progress, 2 done
        bool vtableDone = false;
        int index = -1;
        int byvalUsage = -1, byrefUsage = -1;
        int attributeIndex = 0;
        std::string cxxName;
        std::vector<ContextEntryInfo> contextEntries;
        int contextStart = -1;
    };

    struct AssemblyInfo
    {
        std::string name;  // image name, e.g. "mscorlib.dll"
        int version[4] = {0, 0, 0, 0};
        std::vector<FileDecl> files;
        std::vector<TypeInfo*> types;  // definition order
        int attributeIndex = 0;
    };

    // One entry of the registration's type table.
    struct TypeUsage
    {
        const Sig* sig;
        uint16_t attrs;
        bool byRef;
    };

    struct GenericParameterInfo
    {
        int owner = -1;  // container
        std::string name;
        int position = 0;
    };

    struct GenericContainerInfo
    {
        int owner = -1;
        int count = 0;
        bool isMethod = false;
        int first = -1;
    };

    struct LiteralInfo
    {
        std::string name;
        std::string text;
    };

    struct DefaultValue
    {
        int owner;  // field or parameter index
        int typeUsage;
        const Literal* value;
        uint8_t elementType;
    };

    struct GenericInstanceInfo
    {
        const Sig* sig;         // kInst
        int argumentList = -1;  // generic instances table
        int genericClass = -1;
        Layout layout;
        std::string cxxName;
    };

    // The signature a compiled body has: the method's, with the type arguments of an instance.
    struct Signature
    {
        bool isStatic = false;
        const Sig* returnType = nullptr;
        std::vector<const Sig*> parameters;
        std::vector<bool> byRef;
        Location where;
    };

    // Compiled code of one instance of a generic method or of a method of a generic class, for the
    // shared form of its type arguments (reference types share the body compiled for System.Object).
    struct GenericCodeInfo
    {
        MethodInfo* method = nullptr;
        const Sig* classInstance = nullptr;     // shared, or null
        std::vector<const Sig*> methodArguments;  // shared, empty for a plain method
        Signature signature;
        int classArgumentList = -1;
        int methodArgumentList = -1;
        int invokerIndex = -1;
        std::string cxxName;
        std::string display;
    };

    // A generic method instance code names without listing code for it: a method specialisation and
    // its kMethod_ value only.
    struct MethodReferenceInfo
    {
        MethodInfo* method = nullptr;
        const Sig* classInstance = nullptr;
        std::vector<const Sig*> methodArguments;
        std::string cxxName;
        int specialisation = -1;
    };

    struct Model
    {
        std::string setName;
        std::string includeRoot;  // hand-written headers are named from here when they lie below it
        std::vector<AssemblyInfo> assemblies;
        std::vector<TypeInfo*> types;  // by definition index
        std::vector<std::unique_ptr<TypeInfo>> typeStore;
        std::vector<MethodInfo*> methods;
        std::vector<FieldInfo*> fields;
        std::vector<ParamInfo*> parameters;
        std::vector<GenericParameterInfo> genericParameters;
        std::vector<GenericContainerInfo> genericContainers;
        std::vector<TypeUsage> typeUsages;
        std::map<std::string, int> typeUsageIndex;
        std::vector<std::unique_ptr<Sig>> sigStore;
        std::map<std::string, const Sig*> sigIndex;
        std::vector<LiteralInfo> literals;
        std::vector<DefaultValue> fieldDefaults, parameterDefaults;
        std::vector<std::vector<AttributeUse>> attributes;  // by custom-attribute index; 0 unused
        std::vector<GenericInstanceInfo> genericInstances;  // listed generic class instances
        std::vector<std::vector<const Sig*>> argumentLists;
        std::vector<MethodInfo*> codeMethods;  // by method-pointer index
        std::vector<std::string> invokerShapes;
        std::vector<Signature> invokerSignatures;
        std::vector<GenericCodeInfo> genericCode;  // by method-specialisation index and generic-method pointer index
        std::map<std::string, TypeInfo*> typesByName;  // full name (with `N and /) -> type
        std::map<const Literal*, int> typeOfUsages;     // typeof(...) arguments of attributes
        // Method specialisations named by generic-context entries, after those of genericCode:
        // {method definition, class argument list, method argument list}.
        std::vector<std::vector<int>> contextSpecs;
        std::vector<const ContextEntryInfo*> contextEntries;  // the table, owners in definition order
        std::vector<MethodReferenceInfo> methodReferences;     // their specialisations are among contextSpecs

        TypeInfo* Find(const std::string& fullName) const
        {
            auto it = typesByName.find(fullName);
            return it == typesByName.end() ? nullptr : it->second;
        }
    };

    // Builds the model; throws Error with the declaration file and line on a fault.
    void BuildModel(Model& model);

    // Shared helpers of the writers.
    std::string CxxFieldType(const Model& model, const Sig* sig, bool byRef);
    std::string CxxValueType(const Model& model, const Sig* sig);  // parameter and return types
    bool IsReference(const Sig* sig);
    // Shared generic code the generator writes itself (a generic delegate's Invoke); people write the rest.
    bool IsGeneratedGenericCode(const GenericCodeInfo& g);
    // Index of a sequential struct's marshalling functions (to native, from native, cleanup) among the
    // set's, or -1 when its native form is its managed one or it has none.
    int MarshalIndexOf(const Model& model, const TypeInfo* type);
    uint8_t ElementTypeOf(const Sig* sig);
    Layout LayoutOf(Model& model, TypeInfo* type, const std::vector<const Sig*>& classArguments);
    const Sig* Substitute(Model& model, const Sig* sig, const std::vector<const Sig*>& classArguments,
                          const std::vector<const Sig*>& methodArguments = {});
    Signature SignatureOf(Model& model, const MethodInfo& method, const std::vector<const Sig*>& classArguments = {},
                          const std::vector<const Sig*>& methodArguments = {});
    std::string Sanitize(const std::string& text);
    const Sig* ResolveTypeRef(Model& model, const TypeRef& ref, TypeInfo* scope);
    // Resolves within a method's own type parameters as well (method may be null).
    const Sig* ResolveTypeRefIn(Model& model, const TypeRef& ref, TypeInfo* scope, const MethodInfo* method);
    // Attributes that instruct the generator and leave no custom attribute behind.
    bool IsGeneratorAttribute(const std::string& name);
    bool IsStructFormMarker(const std::string& name);
    bool IsDllImport(const std::string& name);
    // The generic methods of a type that a directive's method name picks: by plain name, or, for
    // one of several overloads with the same number of type parameters, by the name with its
    // parameter suffix as in the method's C++ name ("GetComponents_List_1"). Empty when none.
    std::vector<const MethodInfo*> FindGenericMethods(const TypeInfo* type, const std::string& name, size_t typeArguments);
    // The part of a generic method's C++ name its instances are named after: the plain name, or the
    // name with its parameter suffix when the type has several generic overloads of that name.
    std::string GenericMethodStem(const MethodInfo& method);
    // What an overloaded method's C++ name carries after its name: "_" and each parameter type's
    // short name ("_ref" after a by-reference one), or "_0" for none.
    std::string OverloadSuffix(const MethodInfo& method);
}
