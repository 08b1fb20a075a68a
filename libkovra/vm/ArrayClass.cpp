// Array classes: made on first request from the element class and the rank, kept one per
// (element, rank, form).
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/MetadataLock.h"
#include "libkovra/vm/MetadataMemory.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Type.h"

namespace kovra::vm
{
    using namespace kovra::metadata;

    namespace
    {
        struct ArrayKey
        {
            const KovraType* element;
            uint32_t rank;
        };

        struct ArrayKeyHash
        {
            size_t operator()(const ArrayKey& k) const { return size_t(TypeHash(k.element) * k.rank); }
        };

        struct ArrayKeyEqual
        {
            bool operator()(const ArrayKey& a, const ArrayKey& b) const { return a.rank == b.rank && TypeCompare(a.element, b.element); }
        };

        // Both caches under the metadata lock.
        std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>& OneDimensionalArrays()
        {
            static auto* cache = new std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>();
            return *cache;
        }

        std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>& GeneralArrays()
        {
            static auto* cache = new std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>();
            return *cache;
        }

        KovraType* CopyType(const KovraType& type, bool byRef)
        {
            auto* copy = MetadataMemory::TakeArray<KovraType>(1);
            *copy = type;
            copy->bits = byRef ? (type.bits | (1u << 30)) : (type.bits & ~(1u << 30));
            return copy;
        }

        const KovraType* Int32Type() { return g_CoreClasses.int32Class->byvalType; }
        const KovraType* VoidType() { return g_CoreClasses.voidClass->byvalType; }

        KovraMethodInfo* MakeArrayMethod(KovraClass* klass, const char* name, const KovraType* returnType, uint32_t parameterCount,
                                         const KovraType* const* parameterTypes)
        {
            auto* method = MetadataMemory::TakeArray<KovraMethodInfo>(1);
            method->name = name;
            method->declaringClass = klass;
            method->returnType = returnType;
            method->parameterCount = uint8_t(parameterCount);
            if (parameterCount)
            {
                auto* parameters = MetadataMemory::TakeArray<KovraParameterInfo>(parameterCount);
                for (uint32_t i = 0; i < parameterCount; ++i) parameters[i] = {nullptr, int32_t(i), 0, 0, parameterTypes[i]};
                method->parameters = parameters;
            }
            bool constructor = !std::strcmp(name, ".ctor");
            method->flags = constructor ? 6 | 0x1800 : 6;
            method->iflags = constructor ? 0x1000 : 0x1000 | 3;
            method->slot = 0xFFFF;
            return method;
        }
    }

    namespace Class
    {
        KovraClass* GetBoundedArrayClass(KovraClass* element, uint32_t rank, bool bounded)
        {
            MetadataLockScope lock;
            bool oneDimensional = rank < 2 && !bounded;
            auto& cache = oneDimensional ? OneDimensionalArrays() : GeneralArrays();
            ArrayKey key{element->byvalType, oneDimensional ? 1 : rank};
            auto found = cache.find(key);
            if (found != cache.end()) return found->second;

            KovraClass* arrayBase = g_CoreClasses.arrayClass;
            Init(arrayBase);
            auto* klass = MetadataMemory::TakeArray<KovraClass>(1);
            klass->image = element->image;
            klass->namespaze = element->namespaze;
            std::string name = std::string(element->name) + "[" + std::string(rank > 1 ? rank - 1 : 0, ',') + (rank < 2 && bounded ? "*" : "") + "]";
            klass->name = MetadataMemory::TakeText(name.data(), name.size());
            klass->parent = arrayBase;
            klass->typeAttributes = 0x2101;
            klass->rank = uint8_t(rank);
            klass->instanceSize = arrayBase->instanceSize;
            klass->actualSize = arrayBase->actualSize;
            SetupFields(element);
            klass->elementSize = GetArrayElementSize(element);
            klass->threadStaticOffset = -1;
            klass->nativeSize = -1;
            klass->genericContainerIndex = -1;
            klass->elementClass = klass->castClass = element;
            if (Type::IsReference(element->byvalType) || HasReferences(element)) klass->flags |= kClassHasReferences;
            if (oneDimensional)
            {
                KovraType type{};
                type.data.type = element->byvalType;
                type.bits = KovraType::MakeBits(0, kElementSzArray, false);
                klass->byvalType = CopyType(type, false);
                klass->thisArgType = CopyType(type, true);
            }
            else
            {
                auto* array = MetadataMemory::TakeArray<KovraArrayType>(1);
                array->elementType = element->byvalType;
                array->rank = uint8_t(rank);
                KovraType type{};
                type.data.array = array;
                type.bits = KovraType::MakeBits(0, kElementArray, false);
                klass->byvalType = CopyType(type, false);
                klass->thisArgType = CopyType(type, true);
            }
            // The generic list, collection and enumerable interfaces of one-dimensional arrays come
            // with generic class instances; until then arrays list no interfaces of their own.
            klass->interfacesCount = 0;
            cache.emplace(ArrayKey{element->byvalType, key.rank}, klass);
            return klass;
        }
    }

    namespace ArrayClassSetup
    {
        void ChooseCastClass(KovraClass* klass)
        {
            KovraClass* element = klass->elementClass;
            KovraClass* cast = Class::IsEnum(element) && element->elementClass ? element->elementClass : element;
            const KovraCoreClasses& c = g_CoreClasses;
            if (cast == c.sbyteClass) cast = c.byteClass;
            else if (cast == c.uint16Class) cast = c.int16Class;
            else if (cast == c.uint32Class) cast = c.int32Class;
            else if (cast == c.uint64Class || cast == c.intptrClass || cast == c.uintptrClass) cast = c.int64Class;
            klass->castClass = cast;
            if (Type::IsReference(element->byvalType) || Class::HasReferences(element)) __atomic_or_fetch(&klass->flags, uint16_t(kClassHasReferences), __ATOMIC_RELEASE);
        }

        void BindInterfaces(KovraClass*)
        {
            // One-dimensional arrays implement IList<T>, ICollection<T> and IEnumerable<T> of their
            // element type once generic class instances are made.
        }

        void SynthesiseMethods(KovraClass* klass)
        {
            uint32_t rank = klass->rank;
            const KovraType* element = klass->elementClass->byvalType;
            std::vector<const KovraType*> types(2 * rank + 1, Int32Type());
            uint32_t count = rank > 1 ? 5 : 4;
            auto* methods = MetadataMemory::TakeArray<const KovraMethodInfo*>(count);
            uint32_t n = 0;
            methods[n++] = MakeArrayMethod(klass, ".ctor", VoidType(), rank, types.data());
            if (rank > 1) methods[n++] = MakeArrayMethod(klass, ".ctor", VoidType(), 2 * rank, types.data());
            types[rank] = element;
            methods[n++] = MakeArrayMethod(klass, "Set", VoidType(), rank + 1, types.data());
            methods[n++] = MakeArrayMethod(klass, "Address", klass->elementClass->thisArgType, rank, types.data());
            methods[n++] = MakeArrayMethod(klass, "Get", element, rank, types.data());
            klass->methodCount = uint16_t(n);
            __atomic_store_n(&klass->methods, methods, __ATOMIC_RELEASE);
        }

        void BuildMethodTable(KovraClass* klass)
        {
            if (klass->vtable) return;
            ChooseCastClass(klass);
            KovraClass* arrayBase = klass->parent;
            Class::Init(arrayBase);
            // System.Array's interfaces and vtable; the element chain's generic interfaces follow them
            // once generic class instances are made.
            klass->interfaceOffsetsCount = arrayBase->interfaceOffsetsCount;
            if (arrayBase->interfaceOffsetsCount)
            {
                auto* pairs = MetadataMemory::TakeArray<KovraInterfaceOffsetPair>(arrayBase->interfaceOffsetsCount);
                std::memcpy(pairs, arrayBase->interfaceOffsets, sizeof(KovraInterfaceOffsetPair) * arrayBase->interfaceOffsetsCount);
                klass->interfaceOffsets = pairs;
            }
            klass->vtableCount = arrayBase->vtableCount;
            auto* vtable = MetadataMemory::TakeArray<const KovraMethodInfo*>(std::max<size_t>(1, arrayBase->vtableCount));
            if (arrayBase->vtableCount) std::memcpy(vtable, arrayBase->vtable, sizeof(const KovraMethodInfo*) * arrayBase->vtableCount);
            BindMethods(klass);
            __atomic_store_n(&klass->vtable, vtable, __ATOMIC_RELEASE);
        }

        void BindMethods(KovraClass* klass)
        {
            // The synthesised methods; System.Array's "InternalArray__" methods are bound to the generic
            // interfaces with them.
            Class::SetupMethods(klass);
        }
    }

    namespace Class
    {
        void ReleaseArrayCaches()
        {
            MetadataLockScope lock;
            OneDimensionalArrays().clear();
            GeneralArrays().clear();
        }
    }
}
