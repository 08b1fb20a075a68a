#pragma once
// Managed value types cross internal calls by pointer in layouts equal to the engine's own
// (Vector3 and Vector3f, Quaternion and Quaternionf, ...): copied as they stand.
#include <cstring>
#include <type_traits>

template<class Native, class Managed>
Native ScriptingValueIn(const Managed* value)
{
    static_assert(sizeof(Native) == sizeof(Managed) && std::is_trivially_copyable_v<Native>, "layouts differ");
    Native native;
    std::memcpy(static_cast<void*>(&native), value, sizeof(Native));
    return native;
}

// The managed value read in place as the engine type: for a call that only passes it on.
template<class Native, class Managed>
const Native& ScriptingValueRef(const Managed* value)
{
    static_assert(sizeof(Native) == sizeof(Managed) && alignof(Native) == alignof(Managed) && std::is_trivially_copyable_v<Native> &&
                      std::is_standard_layout_v<Native> && std::is_standard_layout_v<Managed>,
                  "layouts differ");
    return *reinterpret_cast<const Native*>(value);
}

template<class Managed, class Native>
void ScriptingValueOut(Managed* value, const Native& native)
{
    static_assert(sizeof(Native) == sizeof(Managed) && std::is_trivially_copyable_v<Native>, "layouts differ");
    std::memcpy(static_cast<void*>(value), &native, sizeof(Native));
}
