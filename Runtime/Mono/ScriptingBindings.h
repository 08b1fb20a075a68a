#pragma once
// What every internal call of the engine's managed API shares: how a receiver or a required object
// argument becomes its engine object.
#include "KovraSet/Layouts.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"

class Object;

// The engine object behind a receiver or required argument; a null reference or a null cached
// pointer raises.
template<class T>
T* ScriptingGetNativeOrThrow(ScriptingObject* object)
{
    // The field read in place: every engine API call passes here.
    Object* native = object != nullptr ? reinterpret_cast<Object*>(static_cast<PalvoEngine_Object*>(object)->m_CachedPtr) : nullptr;
    if (native == nullptr)
        ScriptingRaiseNullReferenceForObject(object);
    return static_cast<T*>(native);
}
