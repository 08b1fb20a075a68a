#pragma once
// What the engine API's value types share: the class library's float equality and hash, boxed
// comparisons, the index error with its message, the text form through EngineString.Format, and
// Mathf's class constructor before the members that read it.
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace palvo_values
{
using namespace kovra::vm::translated;

// Equal when a == b or both are NaN.
inline bool FloatEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The raw 32-bit pattern, so 0.0 and -0.0 differ.
inline int32_t FloatHash(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// h0 ^ (h1 << 2) ^ (h2 >> 2) ^ (h3 >> 1), right shifts arithmetic; missing terms left out.
inline int32_t MixHashes(int32_t h0, int32_t h1, int32_t h2 = 0, int32_t h3 = 0)
{
    return h0 ^ int32_t(uint32_t(h1) << 2) ^ (h2 >> 2) ^ (h3 >> 1);
}

// The value inside `other` when it is a boxed value of exactly this type, else null.
template<class T>
inline const T* BoxedOf(System_Object* other, int32_t typeIndex)
{
    if (!other || reinterpret_cast<KovraObject*>(other)->klass != ClassOf(typeIndex)) return nullptr;
    return static_cast<const T*>(Unbox(reinterpret_cast<KovraObject*>(other), ClassOf(typeIndex)));
}

[[noreturn]] inline void RaiseBadIndex(int32_t literal)
{
    auto* e = As<System_IndexOutOfRangeException>(NewObject(kovra::ids::kType_System_IndexOutOfRangeException));
    System_IndexOutOfRangeException__ctor_String(e, As<System_String>(Literal(literal)),
                                                 MethodOf(kovra::ids::kMethod_System_IndexOutOfRangeException__ctor_String));
    Raise(reinterpret_cast<KovraObject*>(e));
}

// Element `index` of N consecutive floats starting at `first` (x, y, z, w or r, g, b, a); any
// other index raises with the type's message and changes nothing.
template<int N>
inline float& FloatAt(float* first, int32_t index, int32_t literal)
{
    if (uint32_t(index) >= uint32_t(N)) RaiseBadIndex(literal);
    return first[index];
}

// Mathf's class constructor (and through it the float limits') has run.
inline void EnsureMathf()
{
    KovraClass* mathf = ClassOf(kovra::ids::kType_PalvoEngine_Mathf);
    if (StaticConstructorPending(mathf)) RunStaticConstructor(mathf);
}

// EngineString.Format of a format literal and the values boxed into an object array.
template<class T, int N>
inline System_String* FormatValues(int32_t literal, int32_t valueType, const T (&values)[N])
{
    KovraArray* args = NewArray(ClassOf(kovra::ids::kType_System_Object), N);
    for (int32_t i = 0; i < N; ++i) StoreReference(args, i, Box(ClassOf(valueType), &values[i]));
    return PalvoEngine_EngineString_Format(As<System_String>(Literal(literal)), args, MethodOf(kovra::ids::kMethod_PalvoEngine_EngineString_Format));
}
}
