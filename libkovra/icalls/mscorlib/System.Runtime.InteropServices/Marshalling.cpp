// The interop marshalling class's native half: native memory, raw reads and writes, strings and
// structures between their managed and native forms. Native memory is malloc's.
#include <cstdlib>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/PlatformInvoke.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Runtime::InteropServices::Marshalling
{
    namespace
    {
        // Moves data between managed objects and native memory, which malloc and free manage.
        // Blocks, bytes and strings are copied directly. Structures take one of two routes:
        // classes with marshalling functions go through vm::PlatformInvoke, and the others are
        // copied byte for byte if they have a native size. A nativeSize of -1 means that a class
        // has no native form, and such requests end in an exception.
        void* Native(intptr_t pointer) { return reinterpret_cast<void*>(pointer); }

        // A class without a type definition record has no marshalling functions, and neither has
        // one with a negative index.
        bool HasMarshalling(const KovraClass* klass) { return klass->typeDefinition && klass->typeDefinition->marshalingFunctionsIndex >= 0; }

        bool Generic(const KovraClass* klass) { return klass->genericClass || vm::Class::IsGeneric(klass); }

        // Value bytes of an object: after the header.
        uint8_t* ValueOf(KovraObject* object) { return reinterpret_cast<uint8_t*>(object) + sizeof(KovraObject); }

        // Picks the message by the reason: being generic is reported first, lack of a native
        // layout otherwise. As it never returns, StructureFromNative can end with a call to it.
        [[noreturn]] void RaiseNotMarshalable(const KovraClass* klass)
        {
            if (Generic(klass)) RaiseArgument("structure", "The specified object must not be an instance of a generic type.");
            RaiseArgument("structure", "The specified structure must be blittable or have layout information.");
        }
    }

    // A failed allocation shows up as 0. The block is released with FreeNative.
    intptr_t AllocateNative(int32_t size) { return reinterpret_cast<intptr_t>(std::malloc(size_t(size))); }
    void FreeNative(intptr_t pointer) { std::free(Native(pointer)); }

    // Both startIndex and count are in elements, not bytes: with 4-byte elements, a start of 2 and
    // a count of 3, 12 bytes land at byte 8 of the array data.
    void CopyNativeToArray(intptr_t source, int32_t startIndex, System_Array* destination, int32_t count)
    {
        auto* array = reinterpret_cast<KovraArray*>(destination);
        const uint32_t size = array->klass->elementSize;
        std::memcpy(array->elements + size_t(startIndex) * size, Native(source), size_t(count) * size);
    }

    // The mirror of CopyNativeToArray, with the same element-based arithmetic; here startIndex
    // applies to the source.
    void CopyArrayToNative(System_Array* source, int32_t startIndex, intptr_t destination, int32_t count)
    {
        auto* array = reinterpret_cast<KovraArray*>(source);
        const uint32_t size = array->klass->elementSize;
        std::memcpy(Native(destination), array->elements + size_t(startIndex) * size, size_t(count) * size);
    }

    uint8_t ReadNativeByte(intptr_t pointer, int32_t offset) { return static_cast<uint8_t*>(Native(pointer))[offset]; }

    int32_t ReadNativeInt32(intptr_t pointer, int32_t offset)
    {
        int32_t value;
        // The address may have any alignment, so the bytes are copied and not read through an
        // int32_t pointer.
        std::memcpy(&value, static_cast<uint8_t*>(Native(pointer)) + offset, sizeof value);
        return value;
    }

    void WriteNativeByte(intptr_t pointer, int32_t offset, uint8_t value) { static_cast<uint8_t*>(Native(pointer))[offset] = value; }

    System_String* StringFromUtf8(intptr_t pointer)
    {
        return pointer ? reinterpret_cast<System_String*>(vm::String::New(static_cast<const char*>(Native(pointer)))) : nullptr;
    }

    System_String* StringFromUtf16(intptr_t pointer)
    {
        if (!pointer) return nullptr;
        const auto* units = static_cast<const char16_t*>(Native(pointer));
        // The text ends at the first zero unit, which isn't counted. The length is in 16-bit
        // units, so a surrogate pair counts as 2.
        int32_t length = 0;
        while (units[length]) ++length;
        return reinterpret_cast<System_String*>(vm::String::NewUtf16(units, length));
    }

    // Copies the characters to a new malloc block that the caller owns and frees with FreeNative.
    // Null gives 0, while an empty string gives a real block holding just the terminator.
    intptr_t StringToNativeUtf16(System_String* text)
    {
        if (!text) return 0;
        const auto* string = reinterpret_cast<const KovraString*>(text);
        const size_t bytes = 2 * size_t(string->length);
        // Two extra bytes hold the UTF-16 terminator: 3 characters need 6 + 2 = 8 bytes.
        auto* block = static_cast<uint8_t*>(std::malloc(bytes + 2));
        std::memcpy(block, string->chars, bytes);
        block[bytes] = block[bytes + 1] = 0;
        return reinterpret_cast<intptr_t>(block);
    }

    int32_t GetNativeSize(System_Type* t)
    {
        if (!t) RaiseArgumentNull("t");
        KovraClass* klass = ClassOf(t);
        const KovraType* type = TypeOf(t);
        // The null test on klass must stay first, as the later conditions read from it. Enums are
        // refused even when they have a native size.
        if (!klass || klass->nativeSize == -1 || vm::Class::IsEnum(klass) || type->ElementType() == 0x0E)
        {
            // Generic types get their own message; the general one below names the type.
            if (klass && Generic(klass)) RaiseArgument("t", "The t parameter is a generic type.");
            std::string message = "Type '";
            message += FullName(type);
            message += "' cannot be marshaled as an unmanaged structure; no meaningful size or offset can be computed.";
            vm::Exception::Raise(vm::Exception::GetArgumentException(nullptr, message.c_str()));
        }
        return klass->nativeSize;
    }

    // Builds a managed object from native memory. A null pointer gives null before the type is
    // even looked at; a null type raises.
    System_Object* StructureFromNative(intptr_t pointer, System_Type* structureType)
    {
        if (!pointer) return nullptr;
        if (!structureType) RaiseArgumentNull("structureType");
        KovraClass* klass = ClassOf(structureType);
        const uint8_t code = TypeOf(structureType)->ElementType();
        // Types that can't be created without arguments are refused before any memory is allocated
        // or read.
        if (code == 0x0E || code == 0x1D || (code == 0x12 && (!klass || !vm::Class::HasDefaultConstructor(klass))))
            vm::Exception::Raise(vm::Exception::GetMissingMethodException("No parameterless constructor defined for this object."));
        if (!klass) return nullptr;
        if (HasMarshalling(klass))
        {
            KovraObject* object = vm::Object::New(klass);
            // A value type's data is filled in behind the object header, while a class instance is
            // passed whole. StructureToNative makes the same distinction.
            if (vm::Class::IsValueType(klass)) vm::PlatformInvoke::MarshalStructFromNative(Native(pointer), ValueOf(object), klass);
            else
            {
                // The constructor runs before the fields are filled, so that its defaults don't
                // overwrite the native values. Compiled methods take their own record as a last,
                // hidden argument.
                if (const KovraMethodInfo* ctor = vm::Class::GetMethodFromName(klass, ".ctor", 0))
                    reinterpret_cast<void (*)(KovraObject*, const KovraMethodInfo*)>(ctor->methodPointer)(object, ctor);
                vm::PlatformInvoke::MarshalStructFromNative(Native(pointer), object, klass);
            }
            return static_cast<System_Object*>(object);
        }
        // Without marshalling functions the native and managed forms are taken to match, so
        // nativeSize bytes are copied behind the header and no constructor runs. Enums, and
        // classes with a size of -1, fall through to the exception.
        if (klass->nativeSize != -1)
        {
            if (code == 0x01) vm::Exception::Raise(vm::Exception::GetNotSupportedException("Cannot dynamically create an instance of System.Void."));
            if (!vm::Class::IsEnum(klass))
            {
                KovraObject* object = vm::Object::New(klass);
                std::memcpy(ValueOf(object), Native(pointer), size_t(klass->nativeSize));
                return static_cast<System_Object*>(object);
            }
        }
        RaiseNotMarshalable(klass);
    }

    void StructureToNative(System_Object* structure, intptr_t pointer, int32_t deleteOld)
    {
        if (!structure) RaiseArgumentNull("structure");
        if (!pointer) RaiseArgumentNull("ptr");
        KovraClass* klass = structure->klass;
        if (HasMarshalling(klass))
        {
            // What the old native structure holds must be freed before the new one is written over
            // it, or the pointers to it would be lost. The plain copy below has nothing of the
            // kind to free, so it ignores deleteOld.
            if (deleteOld) vm::PlatformInvoke::MarshalFreeStruct(Native(pointer), klass);
            vm::PlatformInvoke::MarshalStructToNative(vm::Class::IsValueType(klass) ? ValueOf(structure) : static_cast<void*>(structure),
                                                      Native(pointer), klass);
            return;
        }
        // Strings are refused by class here, besides enums and classes without a native size.
        if (klass->nativeSize == -1 || vm::Class::IsEnum(klass) || klass == g_CoreClasses.stringClass) RaiseNotMarshalable(klass);
        std::memcpy(Native(pointer), ValueOf(structure), size_t(klass->nativeSize));
    }
}
