#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// How the transfer streams see a field's type: primitive values, strings, containers, pairs,
// object references, or records that describe their own fields with a Transfer function.

template<class T>
class PPtr;
template<class T>
class ImmediatePtr;
class SharedString;
struct StreamingInfo;

// A vector of (key, value) pairs kept in the order they were stored; its type-tree name is "map".
template<class K, class V>
class vector_map : public std::vector<std::pair<K, V>>
{
public:
    using std::vector<std::pair<K, V>>::vector;
};

// A vector of values the owner keeps in ascending order without duplicates; its type-tree name is
// "set". The streams read it back as stored; the owner restores the order.
template<class T>
class vector_set : public std::vector<T>
{
public:
    using std::vector<T>::vector;
};

// Records name their type-tree type with `static constexpr const char* kTransferTypeName`, or
// through a specialisation of TransferTypeNameOf (for types whose headers we leave alone).
template<class T>
struct TransferTypeNameOf;

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Quaternionf;
class Matrix4x4f;
struct AABB;
struct ColorRGBAf;
struct ColorRGBA32;
struct Rectf;
struct BitField;
class Gradient;
template<class T>
struct KeyframeTpl;
template<class T>
class AnimationCurveTpl;
namespace Palvo
{
struct ComponentPair;
}

#define PALVO_TRANSFER_TYPE_NAME(Type, Name)                   \
    template<>                                                 \
    struct TransferTypeNameOf<Type>                            \
    {                                                          \
        static constexpr const char* value = Name;             \
    };
PALVO_TRANSFER_TYPE_NAME(Vector2f, "Vector2f")
PALVO_TRANSFER_TYPE_NAME(Vector3f, "Vector3f")
PALVO_TRANSFER_TYPE_NAME(Vector4f, "Vector4f")
PALVO_TRANSFER_TYPE_NAME(Quaternionf, "Quaternionf")
PALVO_TRANSFER_TYPE_NAME(Matrix4x4f, "Matrix4x4f")
PALVO_TRANSFER_TYPE_NAME(AABB, "AABB")
PALVO_TRANSFER_TYPE_NAME(ColorRGBAf, "ColorRGBA")
PALVO_TRANSFER_TYPE_NAME(ColorRGBA32, "ColorRGBA")
PALVO_TRANSFER_TYPE_NAME(Rectf, "Rectf")
PALVO_TRANSFER_TYPE_NAME(BitField, "BitField")
PALVO_TRANSFER_TYPE_NAME(Gradient, "GradientNEW")
PALVO_TRANSFER_TYPE_NAME(Palvo::ComponentPair, "pair")
template<class T>
struct TransferTypeNameOf<KeyframeTpl<T>>
{
    static constexpr const char* value = "Keyframe";
};
template<class T>
struct TransferTypeNameOf<AnimationCurveTpl<T>>
{
    static constexpr const char* value = "AnimationCurve";
};

namespace TransferTraits
{
template<class T>
struct IsVector : std::false_type
{
};
template<class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type
{
};
template<class T>
struct IsMap : std::false_type
{
};
template<class K, class V>
struct IsMap<vector_map<K, V>> : std::true_type
{
};
template<class T>
struct IsSet : std::false_type
{
};
template<class T>
struct IsSet<vector_set<T>> : std::true_type
{
};
template<class T>
struct IsPair : std::false_type
{
};
template<class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type
{
};
template<class T>
struct IsReference : std::false_type
{
};
template<class T>
struct IsReference<PPtr<T>> : std::true_type
{
};
template<class T>
struct IsReference<ImmediatePtr<T>> : std::true_type
{
};

template<class T>
constexpr bool kIsPrimitive = std::is_arithmetic_v<T> || std::is_enum_v<T>;
template<class T>
constexpr bool kIsString = std::is_same_v<T, std::string>;
template<class T>
constexpr bool kIsArray = IsVector<T>::value || IsMap<T>::value || IsSet<T>::value;
// Records, pairs and references accept a stored node of any type name; values do not.
template<class T>
constexpr bool kAcceptsAnyStoredType = !kIsPrimitive<T> && !kIsString<T> && !std::is_same_v<T, SharedString>;
// Values that can hold no object reference are not visited by the remapping stream.
template<class T>
constexpr bool kHoldsNoReferences = kIsPrimitive<T> || kIsString<T> || std::is_same_v<T, SharedString> || std::is_same_v<T, StreamingInfo>;

// The primitive a value is stored as (enums as their underlying integer).
template<class T>
struct StoredPrimitive
{
    using type = T;
};
template<class T>
    requires std::is_enum_v<T>
struct StoredPrimitive<T>
{
    using type = std::underlying_type_t<T>;
};

template<class T>
constexpr const char* PrimitiveTypeName()
{
    using P = typename StoredPrimitive<T>::type;
    if constexpr (std::is_same_v<P, bool>)
        return "bool";
    else if constexpr (std::is_same_v<P, char>)
        return "char";
    else if constexpr (std::is_floating_point_v<P>)
        return sizeof(P) == 4 ? "float" : "double";
    else if constexpr (sizeof(P) == 1)
        return std::is_signed_v<P> ? "SInt8" : "UInt8";
    else if constexpr (sizeof(P) == 2)
        return std::is_signed_v<P> ? "SInt16" : "UInt16";
    else if constexpr (sizeof(P) == 4)
        return std::is_signed_v<P> ? "int" : "unsigned int";
    else
        return std::is_signed_v<P> ? "SInt64" : "UInt64";
}

template<class T>
const char* RecordTypeName()
{
    if constexpr (requires { T::kTransferTypeName; })
        return T::kTransferTypeName;
    else
        return TransferTypeNameOf<T>::value;
}

// The type-tree type name of any field type.
template<class T>
std::string TypeName()
{
    if constexpr (kIsPrimitive<T>)
        return PrimitiveTypeName<T>();
    else if constexpr (kIsString<T> || std::is_same_v<T, SharedString>)
        return "string";
    else if constexpr (IsMap<T>::value)
        return "map";
    else if constexpr (IsSet<T>::value)
        return "set";
    else if constexpr (IsVector<T>::value)
        return "vector";
    else if constexpr (IsPair<T>::value)
        return "pair";
    else if constexpr (IsReference<T>::value)
        return T::GetTypeString();
    else
        return RecordTypeName<T>();
}

// The fewest bytes one element takes in a streamed form: bounds stored element counts.
template<class T>
constexpr size_t MinStreamedSize()
{
    if constexpr (kIsPrimitive<T>)
        return sizeof(T);
    else if constexpr (kIsString<T> || kIsArray<T>)
        return 4;
    else if constexpr (IsReference<T>::value)
        return 12;
    else
        return 1;
}

// Records whose bytes stay in stored order whatever the stream's byte order (a 32-bit colour
// is four bytes, r first, not one word).
template<class T>
constexpr bool kKeepsStoredByteOrder = std::is_same_v<T, ColorRGBA32>;

template<class T>
T SwapBytes(T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    unsigned char bytes[sizeof(T)];
    __builtin_memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        unsigned char t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
    __builtin_memcpy(&value, bytes, sizeof(T));
    return value;
}

template<class T>
void ReverseObjectBytes(T& object)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&object);
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        unsigned char t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
}

// Vectors read from data are trimmed to the stored count: no spare capacity is kept.
template<class V>
void ResizeExact(V& v, size_t count)
{
    if (v.size() == count)
        return;
    if (count > v.size() && v.capacity() == count)
    {
        v.resize(count);
        return;
    }
    V fresh(v.get_allocator());
    fresh.reserve(count);
    size_t keep = count < v.size() ? count : v.size();
    for (size_t i = 0; i < keep; ++i)
        fresh.push_back(std::move(v[i]));
    fresh.resize(count);
    v.swap(fresh);
}
}  // namespace TransferTraits
