// System.Reflection.Assembly: names, types and embedded resources of an assembly.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/ManifestResources.h"
#include "libkovra/vm/MetadataCache.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Reflection::Assembly
{
    namespace
    {
        const KovraAssemblyDefinition* Record(System_Reflection_Assembly* assembly) { return vm::Reflection::AssemblyOf(assembly); }
        const KovraImageRecord* ImageOf(System_Reflection_Assembly* assembly)
        {
            const KovraAssemblyDefinition* record = Record(assembly);
            return record ? vm::Assembly::GetImage(record) : nullptr;
        }

        template <typename T>
        void Set(KovraObject* object, const char* name, T value)
        {
            KovraClass* klass = object->klass;
            const KovraFieldInfo* field = vm::Class::GetFieldFromName(klass, name);
            if (field && field->offset > 0) std::memcpy(reinterpret_cast<uint8_t*>(object) + field->offset, &value, sizeof value);
        }
    }

    System_String* GetDisplayName(System_Reflection_Assembly* assembly)
    {
        const KovraAssemblyDefinition* record = Record(assembly);
        if (!record) return nullptr;
        return reinterpret_cast<System_String*>(vm::String::New(vm::AssemblyName::AssemblyNameToString(&record->aname).c_str()));
    }

    System_String* GetShortName(System_Reflection_Assembly* assembly)
    {
        const KovraAssemblyDefinition* record = Record(assembly);
        return record ? reinterpret_cast<System_String*>(vm::String::New(vm::MetadataCache::IdentifierAt(record->aname.nameIndex))) : nullptr;
    }

    System_String* GetEmptyLocation() { return reinterpret_cast<System_String*>(vm::String::New("")); }

    System_Reflection_Assembly* GetCallerAssembly()
    {
        const KovraImageRecord* image = vm::Image::CallingImage();
        return As<System_Reflection_Assembly>(vm::Reflection::GetAssemblyObject(vm::MetadataCache::AssemblyDefinitionAt(image->assemblyIndex)));
    }

    System_Type* FindTypeByName(System_Reflection_Assembly* assembly, System_Reflection_Module*, System_String* name, int32_t throwOnError,
                                int32_t ignoreCase)
    {
        const std::string text = Utf8(name);
        vm::TypeNameParseInfo info;
        vm::TypeNameParser parser(&info, text, false);
        if (!name || !parser.Parse(true))
        {
            if (throwOnError) vm::Exception::Raise(vm::Exception::GetTypeLoadException());
            return nullptr;
        }
        const KovraImageRecord* image = ImageOf(assembly);
        KovraClass* klass = image ? vm::Image::ClassFromParsedName(image, info, ignoreCase != 0) : nullptr;
        const KovraType* type = nullptr;
        if (klass && vm::Class::Init(klass)) type = vm::Class::ApplyTypeNameModifiers(klass, info);
        if (!type)
        {
            if (throwOnError) vm::Exception::Raise(vm::Exception::GetTypeLoadException());
            return nullptr;
        }
        return As<System_Type>(vm::Reflection::GetTypeObject(type));
    }

    void FillNameObject(System_Reflection_Assembly* assembly, System_Reflection_AssemblyName* nameObject)
    {
        const KovraAssemblyDefinition* record = Record(assembly);
        if (!record || !nameObject) return;
        const KovraAssemblyNameDefinition& name = record->aname;
        const char* simple = vm::MetadataCache::IdentifierAt(name.nameIndex);
        Set(nameObject, "name", vm::String::New(simple));
        std::string codebase = simple;
        codebase.append(".dll");
        Set(nameObject, "codebase", vm::String::New(codebase.c_str()));
        Set(nameObject, "major", name.major);
        Set(nameObject, "minor", name.minor);
        Set(nameObject, "build", name.build);
        Set(nameObject, "revision", name.revision);
        if (const KovraFieldInfo* field = vm::Class::GetFieldFromName(nameObject->klass, "cultureinfo"))
        {
            KovraClass* cultureClass = vm::Class::FromType(field->type);
            const KovraFieldInfo* invariant = cultureClass ? vm::Class::GetFieldFromName(cultureClass, "invariant_culture_info") : nullptr;
            KovraObject* culture = nullptr;
            if (invariant && invariant->offset >= 0)
            {
                vm::Runtime::RunStaticConstructor(cultureClass);
                if (cultureClass->staticFields) std::memcpy(&culture, static_cast<uint8_t*>(cultureClass->staticFields) + invariant->offset, sizeof culture);
            }
            Set(nameObject, "cultureinfo", culture);
        }
        Set(nameObject, "flags", int32_t(name.flags));
        Set(nameObject, "hashalg", name.hashAlgorithm);
        Set(nameObject, "keypair", static_cast<KovraObject*>(nullptr));
        Set(nameObject, "publicKey", vm::Array::New(g_CoreClasses.byteClass, 0));
        bool anyToken = false;
        for (uint8_t b : name.publicKeyToken) anyToken = anyToken || b;
        KovraArray* token = nullptr;
        if (anyToken)
        {
            token = vm::Array::New(g_CoreClasses.byteClass, 8);
            std::memcpy(token->elements, name.publicKeyToken, 8);
        }
        Set(nameObject, "keyToken", token);
        Set(nameObject, "versioncompat", int32_t(2));
        Set(nameObject, "processor_architecture", int32_t(1));
        if (const KovraFieldInfo* field = vm::Class::GetFieldFromName(nameObject->klass, "version"))
            if (KovraClass* versionClass = vm::Class::FromType(field->type))
            {
                vm::Class::Init(versionClass);
                KovraObject* version = vm::Object::New(versionClass);
                Set(version, "_Major", name.major);
                Set(version, "_Minor", name.minor);
                Set(version, "_Build", name.build);
                Set(version, "_Revision", name.revision);
                Set(nameObject, "version", version);
            }
    }

    KovraArray* ListTypes(System_Reflection_Assembly* assembly)
    {
        const KovraImageRecord* image = ImageOf(assembly);
        std::vector<KovraObject*> items;
        for (uint32_t i = 0; image && i < image->typeCount; ++i)
        {
            KovraClass* klass = vm::Image::TypeAt(image, i);
            if (!klass || !std::strcmp(klass->name, "<Module>")) continue;
            items.push_back(TypeObjectOf(klass));
        }
        return ArrayOf(TypeClass(), items);
    }

    intptr_t FindResourceData(System_Reflection_Assembly* assembly, System_String* name, int32_t* size, System_Reflection_Module** module)
    {
        const KovraImageRecord* image = ImageOf(assembly);
        if (!image || !name) return 0;
        uint32_t length = 0;
        const uint8_t* address = vm::ManifestResources::FindForAssembly(assembly, image, Utf8(name), &length);
        if (!address) return 0;
        *module = As<System_Reflection_Module>(vm::Reflection::GetModuleObject(image));
        *size = int32_t(length);
        return reinterpret_cast<intptr_t>(address);
    }

    int32_t QueryFalseFlag(System_Reflection_Assembly*) { return 0; }
    System_Object* QueryNull() { return nullptr; }
}
