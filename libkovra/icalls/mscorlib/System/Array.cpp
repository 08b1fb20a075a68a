// Element access, copies, shapes and widening stores of managed arrays.
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/TypeName.h"

namespace kovra::icalls::mscorlib::System::Array
{
    namespace
    {
        enum : uint8_t
        {
            kBoolean = 2, kChar, kI1, kU1, kI2, kU2, kI4, kU4, kI8, kU8, kR4, kR8
        };

        KovraArray* AsArray(System_Array* a) { return reinterpret_cast<KovraArray*>(a); }
        

        [[noreturn]] void RaiseIndex() { vm::Exception::Raise(vm::Exception::GetIndexOutOfRangeException()); }
        [[noreturn]] void RaiseNotWidening() { vm::Exception::Raise(vm::Exception::GetArgumentException("value", "not a widening conversion")); }
        [[noreturn]] void RaiseCast(KovraClass* from, KovraClass* to)
        {
            vm::Exception::Raise(vm::Exception::GetInvalidCastException(vm::Exception::FormatInvalidCastMessage(from, to).c_str()));
        }

        // The element-type code of a class, enumerations by their underlying type.
        uint8_t CodeOf(KovraClass* klass)
        {
            const KovraType* type = vm::Class::IsEnum(klass) ? vm::Class::GetEnumBaseType(klass) : klass->byvalType;
            return type ? type->ElementType() : 0;
        }

        uint32_t ValueSizeOf(KovraClass* klass) { return klass->instanceSize - uint32_t(sizeof(KovraObject)); }

        bool IsUnsigned(uint8_t c) { return c == kChar || c == kU1 || c == kU2 || c == kU4 || c == kU8; }
        bool IsSigned(uint8_t c) { return c == kI1 || c == kI2 || c == kI4 || c == kI8; }
        bool IsFloat(uint8_t c) { return c == kR4 || c == kR8; }

        System_Object* ElementAt(KovraArray* array, uint64_t position)
        {
            KovraClass* element = array->klass->elementClass;
            uint8_t* slot = vm::Array::GetElementAddress(array, array->klass->elementSize, position);
            if (!vm::Class::IsValueType(element)) return *reinterpret_cast<System_Object**>(slot);
            return reinterpret_cast<System_Object*>(vm::Object::Box(element, slot));
        }

        void StoreAt(KovraArray* array, KovraObject* value, uint64_t position)
        {
            KovraClass* e = array->klass->elementClass;
            const uint32_t esize = array->klass->elementSize;
            uint8_t* slot = vm::Array::GetElementAddress(array, esize, position);
            if (!value)
            {
                std::memset(slot, 0, esize);
                return;
            }
            KovraClass* v = value->klass;
            if (!vm::Class::IsValueType(e))
            {
                if (!vm::Object::IsInst(value, e)) RaiseCast(v, e);
                *reinterpret_cast<KovraObject**>(slot) = value;
                return;
            }
            if (v == e)
            {
                std::memcpy(slot, vm::Object::Unbox(value), esize);
                return;
            }
            if (!vm::Class::IsValueType(v)) RaiseCast(v, e);
            const uint8_t ec = CodeOf(e), vc = CodeOf(v);
            if (ec == kBoolean)
            {
                if (vc >= kChar && vc <= kR8) RaiseNotWidening();
                RaiseCast(v, e);
            }
            if (ec < kChar || ec > kR8) RaiseCast(v, e);
            // Neither an instance of the element class nor a primitive number: left as it was.
            if (vc < kChar || vc > kR8) return;
            const uint32_t vsize = ValueSizeOf(v);
            const void* source = vm::Object::Unbox(value);
            uint64_t bits = 0;
            double real = 0;
            switch (vc)
            {
                case kChar: case kU2: { uint16_t x; std::memcpy(&x, source, 2); bits = x; break; }
                case kU1: { uint8_t x; std::memcpy(&x, source, 1); bits = x; break; }
                case kU4: { uint32_t x; std::memcpy(&x, source, 4); bits = x; break; }
                case kI1: { int8_t x; std::memcpy(&x, source, 1); bits = uint64_t(int64_t(x)); break; }
                case kI2: { int16_t x; std::memcpy(&x, source, 2); bits = uint64_t(int64_t(x)); break; }
                case kI4: { int32_t x; std::memcpy(&x, source, 4); bits = uint64_t(int64_t(x)); break; }
                case kI8: case kU8: std::memcpy(&bits, source, 8); break;
                case kR4: { float x; std::memcpy(&x, source, 4); real = x; break; }
                case kR8: std::memcpy(&real, source, 8); break;
            }
            if (IsUnsigned(ec))
            {
                if (!IsUnsigned(vc) || esize < vsize) RaiseNotWidening();
                std::memcpy(slot, &bits, esize);  // little-endian: the low bytes
                return;
            }
            if (IsSigned(ec))
            {
                if (IsFloat(vc)) RaiseNotWidening();
                if (IsSigned(vc) ? esize < vsize : esize < vsize + 1) RaiseNotWidening();
                std::memcpy(slot, &bits, esize);
                return;
            }
            if (IsFloat(vc))
            {
                if (esize < vsize) RaiseNotWidening();
            }
            else real = IsUnsigned(vc) ? double(bits) : double(int64_t(bits));
            if (ec == kR4)
            {
                float f = IsFloat(vc) ? float(real) : (IsUnsigned(vc) ? float(bits) : float(int64_t(bits)));
                std::memcpy(slot, &f, 4);
            }
            else std::memcpy(slot, &real, 8);
        }

        // The flat position of an index array, checked against the array's shape.
        uint64_t Resolve(KovraArray* array, KovraArray* indices, const char* parameter)
        {
            if (!indices) vm::Exception::Raise(vm::Exception::GetArgumentNullException(parameter));
            const uint8_t rank = array->klass->rank;
            if (indices->bounds || indices->klass->rank != 1 || indices->length != rank)
                vm::Exception::Raise(vm::Exception::GetArgumentException(nullptr, nullptr));
            const int32_t* index = reinterpret_cast<const int32_t*>(indices->elements);
            if (!array->bounds)
            {
                if (index[0] < 0 || uint32_t(index[0]) >= array->length) RaiseIndex();
                return uint32_t(index[0]);
            }
            int64_t position = 0;
            for (uint32_t i = 0; i < rank; ++i)
            {
                const KovraArrayBounds& b = array->bounds[i];
                const int64_t offset = int64_t(index[i]) - b.lowerBound;
                if (offset < 0 || offset >= int64_t(b.length)) RaiseIndex();
                position = position * b.length + offset;
            }
            return uint64_t(position);
        }

        // Array classes are fixed when the application is translated: the shape must be among the
        // types the translated code uses.
        bool ShapeTranslated(KovraClass* element, uint32_t rank)
        {
            const KovraMetadataTables* tables = vm::MetadataCache::MetadataRegistration();
            for (uint32_t i = 0; i < tables->typesCount; ++i)
            {
                const KovraType* t = tables->types[i];
                if (rank == 1 && t->ElementType() == metadata::kElementSzArray && vm::Class::FromType(t->data.type) == element) return true;
                if (t->ElementType() == metadata::kElementArray && t->data.array->rank == rank && vm::Class::FromType(t->data.array->elementType) == element)
                    return true;
            }
            return false;
        }

        uint64_t ElementCount(KovraArray* array)
        {
            if (!array->bounds) return array->length;
            uint64_t count = 1;
            for (uint32_t i = 0; i < array->klass->rank; ++i) count *= array->bounds[i].length;
            return count;
        }
    }

    int32_t GetRankOfArray(System_Array* __this) { return AsArray(__this)->klass->rank; }

    int32_t GetDimensionLength(System_Array* __this, int32_t dimension)
    {
        KovraArray* a = AsArray(__this);
        if (dimension < 0 || dimension >= a->klass->rank) RaiseIndex();
        return a->bounds ? int32_t(a->bounds[dimension].length) : int32_t(a->length);
    }

    int32_t GetDimensionLowerBound(System_Array* __this, int32_t dimension)
    {
        KovraArray* a = AsArray(__this);
        if (dimension < 0 || dimension >= a->klass->rank) RaiseIndex();
        return a->bounds ? a->bounds[dimension].lowerBound : 0;
    }

    System_Object* GetElementAtFlatIndex(System_Array* __this, int32_t position) { return ElementAt(AsArray(__this), uint32_t(position)); }

    System_Object* GetElementAtIndices(System_Array* __this, KovraArray* indices)
    {
        return ElementAt(AsArray(__this), Resolve(AsArray(__this), indices, "indices"));
    }

    void SetElementAtFlatIndex(System_Array* __this, System_Object* value, int32_t position)
    {
        StoreAt(AsArray(__this), reinterpret_cast<KovraObject*>(value), uint32_t(position));
    }

    void SetElementAtIndices(System_Array* __this, System_Object* value, KovraArray* idxs)
    {
        StoreAt(AsArray(__this), reinterpret_cast<KovraObject*>(value), Resolve(AsArray(__this), idxs, "idxs"));
    }

    void ZeroElementRange(System_Array* __this, int32_t index, int32_t count)
    {
        KovraArray* a = AsArray(__this);
        const uint32_t size = a->klass->elementSize;
        std::memset(vm::Array::GetElementAddress(a, size, uint32_t(index)), 0, uint64_t(uint32_t(count)) * size);
    }

    System_Object* CopyWholeArray(System_Array* __this)
    {
        KovraArray* source = AsArray(__this);
        KovraClass* klass = source->klass;
        KovraArray* copy;
        if (!source->bounds) copy = vm::Array::NewOfClass(klass, int32_t(source->length));
        else
        {
            std::vector<int32_t> lengths(klass->rank), lowers(klass->rank);
            for (uint32_t i = 0; i < klass->rank; ++i)
            {
                lengths[i] = int32_t(source->bounds[i].length);
                lowers[i] = source->bounds[i].lowerBound;
            }
            copy = vm::Array::NewWithBounds(klass, lengths.data(), lowers.data());
        }
        std::memcpy(copy->elements, source->elements, ElementCount(source) * klass->elementSize);
        return reinterpret_cast<System_Object*>(copy);
    }

    // Array classes are fixed when the application is translated: a shape nobody declared is an error.
    System_Array* CreateOfShape(System_Type* elementType, KovraArray* lengths, KovraArray* lowerBounds)
    {
        if (!elementType) vm::Exception::Raise(vm::Exception::GetArgumentNullException("elementType"));
        if (!lengths) vm::Exception::Raise(vm::Exception::GetArgumentNullException("lengths"));
        const KovraType* type = vm::Reflection::TypeOf(reinterpret_cast<KovraObject*>(elementType));
        KovraClass* element = vm::Class::FromType(type);
        const uint32_t rank = lengths->length;
        KovraClass* arrayClass = ShapeTranslated(element, rank) ? vm::Class::GetArrayClass(element, rank) : nullptr;
        if (!arrayClass)
        {
            const std::string name = vm::Type::GetName(type, 0);
            std::string text = "Unable to create an array of type '";
            text += name;
            text += "'. KOVRA needs to know about the array type at compile time, so please define a private static field like this:\n\nprivate static ";
            text += name;
            text += "[] _unused;\n\nin any MonoBehaviour class, and this exception should go away.";
            vm::Exception::Raise(vm::Exception::GetInvalidOperationException(text.c_str()));
        }
        std::vector<int32_t> lows(rank, 0);
        if (lowerBounds)
            for (uint32_t i = 0; i < rank && i < lowerBounds->length; ++i) lows[i] = reinterpret_cast<const int32_t*>(lowerBounds->elements)[i];
        return reinterpret_cast<System_Array*>(
            vm::Array::NewWithBounds(arrayClass, reinterpret_cast<const int32_t*>(lengths->elements), lows.data()));
    }

    // Answers 0, touching nothing, whenever the class library must copy element by element.
    int32_t CopyElementsByBytes(System_Array* sourceArray, int32_t sourceIndex, System_Array* destinationArray, int32_t destinationIndex, int32_t count)
    {
        KovraArray* source = AsArray(sourceArray);
        KovraArray* destination = AsArray(destinationArray);
        if (!source || !destination) return 0;
        KovraClass* sc = source->klass->elementClass;
        KovraClass* dc = destination->klass->elementClass;
        if (source->klass->rank != destination->klass->rank || source->bounds || destination->bounds) return 0;
        if (vm::Class::IsValueType(sc) != vm::Class::IsValueType(dc))
        {
            // The list-to-array case below is the one mixed pair that copies.
            if (!(sc == vm::g_CoreClasses.objectClass && vm::Class::IsValueType(dc))) return 0;
        }
        // In 64 bits: a negative index must not wrap into range.
        if (sourceIndex < 0 || destinationIndex < 0 || count < 0) return 0;
        if (uint64_t(uint32_t(destinationIndex)) + uint32_t(count) > destination->length) return 0;
        if (uint64_t(uint32_t(sourceIndex)) + uint32_t(count) > source->length) return 0;
        const uint32_t esize = destination->klass->elementSize;
        if (sc == vm::g_CoreClasses.objectClass && vm::Class::IsValueType(dc))
        {
            KovraObject** items = reinterpret_cast<KovraObject**>(source->elements) + sourceIndex;
            for (int32_t i = 0; i < count; ++i)
                if (items[i] && !vm::Object::IsInst(items[i], dc)) return 0;
            uint8_t* out = vm::Array::GetElementAddress(destination, esize, uint32_t(destinationIndex));
            std::memset(out, 0, uint64_t(uint32_t(count)) * esize);
            for (int32_t i = 0; i < count; ++i)
                if (items[i]) std::memcpy(out + uint64_t(i) * esize, vm::Object::Unbox(items[i]), esize);
            return 1;
        }
        if (sc != dc && (vm::Class::IsValueType(sc) || !vm::Class::IsAssignableFrom(dc, sc))) return 0;
        std::memmove(vm::Array::GetElementAddress(destination, esize, uint32_t(destinationIndex)),
                     vm::Array::GetElementAddress(source, esize, uint32_t(sourceIndex)), uint64_t(uint32_t(count)) * esize);
        return 1;
    }
}
