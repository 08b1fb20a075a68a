// Internal calls of the engine classes that wrap a native value: AnimationCurve, Gradient and
// RectOffset. Each constructor makes the record (Init) and each finaliser frees it (Cleanup).
#include <algorithm>
#include <cstring>

#include "KovraSet/Layouts.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

// Ties managed objects to native records held by pointer: Init allocates a record and stores it in
// the object, later calls reach it through that pointer, and Cleanup frees it. Shared templates do
// this work, so the functions of each class mostly just name the native type. Init has to come
// before other calls on an object and Cleanup last. Only curves take data at creation, as an array
// of keys copied in bulk, which is why the two key layouts are compared here at compile time.
// RegisterValueClassBindings makes the functions reachable from script and must run before managed
// code calls them.
static_assert(sizeof(PalvoEngine_Keyframe) == sizeof(Keyframe) && offsetof(PalvoEngine_Keyframe, m_OutTangent) == offsetof(Keyframe, outSlope),
              "a managed key is copied bit for bit");

namespace
{
// T is named at each call while Managed is deduced from the argument, and nothing here links the
// two. A new binding must name the same T that its Init gave to CreateRecord.
template<class T, class Managed>
T& GetRef(Managed* self)
{
    return ScriptValueRecordRef<T>(self);
}

template<class T, class Managed>
void CreateRecord(Managed* self)
{
    // The null test stands ahead of the allocation, so that no record is made before self is known
    // to exist.
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    ScriptValueObjectSetNative(reinterpret_cast<ScriptingObject*>(self), NewScriptValueRecord<T>());
}

// The pointer is left as it is: only the finaliser calls this.
template<class T, class Managed>
void FreeRecord(Managed* self)
{
    DeleteScriptValueRecord(ScriptValueObjectGet<T>(reinterpret_cast<ScriptingObject*>(self)));
}

// ---- AnimationCurve ----------------------------------------------------------------------------
// Keys whose time or value is not finite are dropped; the rest end sorted by time.
void SetCurveKeys(PalvoEngine_AnimationCurve* self, KovraArray* keys)
{
    AnimationCurve& curve = GetRef<AnimationCurve>(self);
    // The length is taken without a null test, so callers must pass an array; AnimationCurve_Init
    // skips the call when there is none.
    int32_t count = ScriptingArrayLength(keys);
    curve.m_Curve.resize(static_cast<size_t>(count));
    // An empty array has no element 0 to take the address of, so the copy is skipped and the curve
    // ends with no keys.
    if (count != 0)
        std::memcpy(static_cast<void*>(curve.m_Curve.data()), ScriptingArrayElementAddress(keys, 0, sizeof(Keyframe)),
                    static_cast<size_t>(count) * sizeof(Keyframe));
    // This has to come before the sort: a NaN time compares false both ways, which breaks the
    // strict ordering std::stable_sort requires.
    curve.RemoveNonFiniteKeys();
    curve.InvalidateCaches();
    // A stable sort keeps keys of equal time in the order the script gave them: times 2, 1 (a), 1
    // (b) become 1 (a), 1 (b), 2.
    std::stable_sort(curve.m_Curve.begin(), curve.m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCaches();
}

void AnimationCurve_Init(PalvoEngine_AnimationCurve* self, KovraArray* keys)
{
    // The record must exist before SetCurveKeys, which writes through the pointer stored here.
    CreateRecord<AnimationCurve>(self);
    // A null array is accepted and leaves the curve as the new record was created.
    if (keys != nullptr)
        SetCurveKeys(self, keys);
}

void AnimationCurve_Cleanup(PalvoEngine_AnimationCurve* self)
{
    FreeRecord<AnimationCurve>(self);
}

// ---- Gradient ----------------------------------------------------------------------------------
void Gradient_Init(PalvoEngine_Gradient* self)
{
    CreateRecord<Gradient>(self);
}

void Gradient_Cleanup(PalvoEngine_Gradient* self)
{
    FreeRecord<Gradient>(self);
}

// ---- RectOffset --------------------------------------------------------------------------------
void RectOffset_Init(PalvoEngine_RectOffset* self)
{
    CreateRecord<RectOffset>(self);
}

void RectOffset_Cleanup(PalvoEngine_RectOffset* self)
{
    FreeRecord<RectOffset>(self);
}

// The four edges are plain reads and writes of the record's fields. The setters store the value as
// given, negative ones included, with no clamping.
int32_t RectOffset_get_left(PalvoEngine_RectOffset* self) { return GetRef<RectOffset>(self).left; }
int32_t RectOffset_get_right(PalvoEngine_RectOffset* self) { return GetRef<RectOffset>(self).right; }
int32_t RectOffset_get_top(PalvoEngine_RectOffset* self) { return GetRef<RectOffset>(self).top; }
int32_t RectOffset_get_bottom(PalvoEngine_RectOffset* self) { return GetRef<RectOffset>(self).bottom; }
void RectOffset_set_left(PalvoEngine_RectOffset* self, int32_t value) { GetRef<RectOffset>(self).left = value; }
void RectOffset_set_right(PalvoEngine_RectOffset* self, int32_t value) { GetRef<RectOffset>(self).right = value; }
void RectOffset_set_top(PalvoEngine_RectOffset* self, int32_t value) { GetRef<RectOffset>(self).top = value; }
void RectOffset_set_bottom(PalvoEngine_RectOffset* self, int32_t value) { GetRef<RectOffset>(self).bottom = value; }
// The two totals come from the record's own methods at each call and have no setters; script
// changes them through the edges.
int32_t RectOffset_get_horizontal(PalvoEngine_RectOffset* self) { return GetRef<RectOffset>(self).GetHorizontal(); }
int32_t RectOffset_get_vertical(PalvoEngine_RectOffset* self) { return GetRef<RectOffset>(self).GetVertical(); }
}  // namespace

// The functions above have internal linkage, so the addresses passed here are how script gets to
// them. Each string spells namespace, class and method, and must match the managed declaration;
// renaming a managed method means changing its string too.
void RegisterValueClassBindings()
{
    ScriptingAddInternalCall("PalvoEngine.AnimationCurve::Init", PalvoEngine_AnimationCurve_Init, &AnimationCurve_Init);
    ScriptingAddInternalCall("PalvoEngine.AnimationCurve::Cleanup", PalvoEngine_AnimationCurve_Cleanup, &AnimationCurve_Cleanup);
    ScriptingAddInternalCall("PalvoEngine.Gradient::Init", PalvoEngine_Gradient_Init, &Gradient_Init);
    ScriptingAddInternalCall("PalvoEngine.Gradient::Cleanup", PalvoEngine_Gradient_Cleanup, &Gradient_Cleanup);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::Init", PalvoEngine_RectOffset_Init, &RectOffset_Init);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::Cleanup", PalvoEngine_RectOffset_Cleanup, &RectOffset_Cleanup);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::get_left", PalvoEngine_RectOffset_get_left, &RectOffset_get_left);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::set_left", PalvoEngine_RectOffset_set_left, &RectOffset_set_left);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::get_right", PalvoEngine_RectOffset_get_right, &RectOffset_get_right);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::set_right", PalvoEngine_RectOffset_set_right, &RectOffset_set_right);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::get_top", PalvoEngine_RectOffset_get_top, &RectOffset_get_top);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::set_top", PalvoEngine_RectOffset_set_top, &RectOffset_set_top);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::get_bottom", PalvoEngine_RectOffset_get_bottom, &RectOffset_get_bottom);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::set_bottom", PalvoEngine_RectOffset_set_bottom, &RectOffset_set_bottom);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::get_horizontal", PalvoEngine_RectOffset_get_horizontal, &RectOffset_get_horizontal);
    ScriptingAddInternalCall("PalvoEngine.RectOffset::get_vertical", PalvoEngine_RectOffset_get_vertical, &RectOffset_get_vertical);
}
