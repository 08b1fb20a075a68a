// Internal calls of PalvoEngine.Transform and PalvoEngine.RectTransform: thin layers over the
// engine's Transform. Values cross by pointer in the managed structs' layouts, which equal the
// engine's vector and quaternion types; Transforms go back through their managed wrappers.
#include "KovraSet/Layouts.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The helper throws where there is no native object, so the bindings below use the reference
// without a null test.
Transform& Self(PalvoEngine_Transform* self)
{
    return *ScriptingGetNativeOrThrow<Transform>(self);
}

// Picked by the wrapper's type. Methods registered under PalvoEngine.Transform take a
// PalvoEngine_Transform and so land in the overload above, even when the object behind it is a
// RectTransform.
UI::RectTransform& Self(PalvoEngine_RectTransform* self)
{
    return *ScriptingGetNativeOrThrow<UI::RectTransform>(self);
}

// Makes no null test of its own. A root has no parent, so Transform_GetParent sends null through
// here, and GetOrCreateManagedWrapper has to cope with it.
PalvoEngine_Transform* Wrapper(Transform* transform)
{
    return static_cast<PalvoEngine_Transform*>(GetOrCreateManagedWrapper(transform));
}

// ---------------------------------------------------------------------------------------------
// Transform

// A child's world position, out of line: a root's is a copy that needs no frame.
__attribute__((noinline)) void WorldPositionOut(const Transform& transform, PalvoEngine_Vector3* value)
{
    ScriptingValueOut(value, transform.GetWorldPosition());
}

// A root's world position is its local one: scripts move roots most, so they skip the walk up.
void Transform_GetPosition(PalvoEngine_Transform* self, PalvoEngine_Vector3* value)
{
    const Transform& transform = Self(self);
    // Without a parent there is nothing to apply on top, so a root at local (1, 2, 3) is at (1, 2,
    // 3) in the world. The expectation hint only shapes the machine code; the answer is right
    // whichever branch is taken.
    if (__builtin_expect(transform.GetParent() == nullptr, 1))
        ScriptingValueOut(value, transform.GetLocalPosition());
    else
        WorldPositionOut(transform, value);
}

// The value is read where the caller keeps it, so the call ends in a jump to the setter.
void Transform_SetPosition(PalvoEngine_Transform* self, PalvoEngine_Vector3* value)
{
    // The setter gets a reference into the caller's memory, which is good only until the call
    // returns, so it must not be kept.
    Self(self).SetWorldPosition(ScriptingValueRef<Vector3f>(value));
}

void Transform_GetLocalPosition(PalvoEngine_Transform* self, PalvoEngine_Vector3* value)
{
    // Relative to the parent. For a root this is the same value that Transform_GetPosition gives.
    ScriptingValueOut(value, Self(self).GetLocalPosition());
}

void Transform_SetLocalPosition(PalvoEngine_Transform* self, PalvoEngine_Vector3* value)
{
    Self(self).SetLocalPosition(ScriptingValueIn<Vector3f>(value));
}

void Transform_GetRotation(PalvoEngine_Transform* self, PalvoEngine_Quaternion* value)
{
    // There is no shortcut for roots as in Transform_GetPosition; GetWorldRotation is asked in
    // every case.
    ScriptingValueOut(value, Self(self).GetWorldRotation());
}

void Transform_SetRotation(PalvoEngine_Transform* self, PalvoEngine_Quaternion* value)
{
    // The quaternion goes on as the script gave it: nothing is normalized here, nor in
    // Transform_SetLocalRotation.
    Self(self).SetWorldRotation(ScriptingValueIn<Quaternionf>(value));
}

void Transform_GetLocalRotation(PalvoEngine_Transform* self, PalvoEngine_Quaternion* value)
{
    ScriptingValueOut(value, Self(self).GetLocalRotation());
}

void Transform_SetLocalRotation(PalvoEngine_Transform* self, PalvoEngine_Quaternion* value)
{
    Self(self).SetLocalRotation(ScriptingValueIn<Quaternionf>(value));
}

void Transform_GetLocalScale(PalvoEngine_Transform* self, PalvoEngine_Vector3* value)
{
    ScriptingValueOut(value, Self(self).GetLocalScale());
}

// Scale can only be set relative to the parent. The world side has just a getter,
// Transform_GetLossyScale.
void Transform_SetLocalScale(PalvoEngine_Transform* self, PalvoEngine_Vector3* value)
{
    Self(self).SetLocalScale(ScriptingValueIn<Vector3f>(value));
}

PalvoEngine_Transform* Transform_GetParent(PalvoEngine_Transform* self)
{
    return Wrapper(Self(self).GetParent());
}

// Setter of the parent property. It has no flag to pass, so it does what Transform_SetParent does
// with worldPositionStays on: a child at world (5, 0, 0) put under an unrotated, unscaled parent
// at (2, 0, 0) stays where it is, and its local position becomes (3, 0, 0).
void Transform_SetParentInternal(PalvoEngine_Transform* self, PalvoEngine_Transform* parent)
{
    // The parent is not fetched with Self, which would raise: null is a legal value here and
    // stands for no parent.
    Self(self).SetParent(static_cast<Transform*>(ScriptingObjectGetCachedPtr(parent)), kKeepWorldPose);
}

void Transform_SetParent(PalvoEngine_Transform* self, PalvoEngine_Transform* parent, int32_t worldPositionStays)
{
    // With the flag off the local numbers stay and the object moves: a root at (5, 0, 0) put under
    // an unrotated, unscaled parent at (2, 0, 0) keeps local (5, 0, 0) and lands at world (7, 0,
    // 0).
    Self(self).SetParent(static_cast<Transform*>(ScriptingObjectGetCachedPtr(parent)), worldPositionStays != 0 ? kKeepWorldPose : kKeepLocalValues);
}

void Transform_GetWorldToLocalMatrix(PalvoEngine_Transform* self, PalvoEngine_Matrix4x4* value)
{
    // This direction is computed for the call, while Transform_GetLocalToWorldMatrix below reads a
    // cached matrix; a script that needs it for many points does better to keep the result.
    ScriptingValueOut(value, Self(self).ComputeWorldToLocalMatrix());
}

void Transform_GetLocalToWorldMatrix(PalvoEngine_Transform* self, PalvoEngine_Matrix4x4* value)
{
    Matrix4x4f matrix;
    // The matrix is filled through the argument, so it lands in a local first and reaches the
    // caller's memory only when complete.
    Self(self).GetCachedLocalToWorld(matrix);
    ScriptingValueOut(value, matrix);
}

void Transform_RotateAroundInternal(PalvoEngine_Transform* self, PalvoEngine_Vector3* axis, float angle)
{
    // The axis is taken in local space. The angle is handed on without conversion, so it has to
    // arrive in the unit RotateAroundLocal works with.
    Self(self).RotateAroundLocal(ScriptingValueIn<Vector3f>(axis), angle);
}

void Transform_TransformPoint(PalvoEngine_Transform* self, PalvoEngine_Vector3* point, PalvoEngine_Vector3* value)
{
    // The point is read where the caller keeps it, the result stored field by field (a copy of the
    // whole went through the stack): the neighbour searches ask this per candidate.
    const Vector3f world = Self(self).TransformPointToWorld(ScriptingValueRef<Vector3f>(point));
    // The stores start only when the result is complete, so point and value may be the same
    // memory. Writing value.x before the transform had read the whole point would spoil that case.
    value->x = world.x;
    value->y = world.y;
    value->z = world.z;
}

void Transform_InverseTransformPoint(PalvoEngine_Transform* self, PalvoEngine_Vector3* point, PalvoEngine_Vector3* value)
{
    // Undoes Transform_TransformPoint: for an unrotated, unscaled root at (2, 0, 0), the world
    // point (5, 0, 0) gives (3, 0, 0).
    ScriptingValueOut(value, Self(self).InverseTransformPoint(ScriptingValueIn<Vector3f>(point)));
}

PalvoEngine_Transform* Transform_GetRoot(PalvoEngine_Transform* self)
{
    // GetRoot returns a reference, so unlike the parent there is always an object to wrap.
    return Wrapper(&Self(self).GetRoot());
}

int32_t Transform_GetChildCount(PalvoEngine_Transform* self)
{
    // Transform_GetChild tests its index against the same count, so a script's loop from 0 to one
    // below this value stays in range.
    return Self(self).GetChildCount();
}

void Transform_SetAsFirstSibling(PalvoEngine_Transform* self)
{
    Self(self).SetSiblingIndex(0, true);
}

PalvoEngine_Transform* Transform_Find(PalvoEngine_Transform* self, System_String* path)
{
    // Resolved on its own line so that a dead transform raises before the path is converted.
    Transform& transform = Self(self);
    // The search takes a plain char pointer, and this string owns the bytes behind it, so it has
    // to live until FindChildByPath has returned.
    const std::string utf8 = ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(path));
    return Wrapper(transform.FindChildByPath(utf8.c_str(), false));
}

void Transform_GetLossyScale(PalvoEngine_Transform* self, PalvoEngine_Vector3* value)
{
    // Called lossy because three numbers can't always hold the true world scale: a rotated child
    // under an unevenly scaled parent is sheared.
    ScriptingValueOut(value, Self(self).GetLossyScale());
}

int32_t Transform_IsChildOf(PalvoEngine_Transform* self, PalvoEngine_Transform* parent)
{
    Transform& transform = Self(self);
    // The parent goes through Self, so null raises here and does not answer false;
    // Transform_SetParent, by contrast, accepts null. As self was resolved on the line before, its
    // exception comes first when both are bad.
    return transform.IsDescendantOf(Self(parent)) ? 1 : 0;
}

PalvoEngine_Transform* Transform_GetChild(PalvoEngine_Transform* self, int32_t index)
{
    Transform& transform = Self(self);
    // Both ends need the test, since the index is signed and GetChild returns a reference, which
    // can't express a missing child. With 3 children, 0 to 2 pass, while 3 and -1 raise, and the
    // raise keeps the line below from running.
    if (index < 0 || index >= transform.GetChildCount())
        ScriptingRaisePalvoException("%s", "Transform child out of bounds");
    return Wrapper(&transform.GetChild(index));
}

// ---------------------------------------------------------------------------------------------
// RectTransform

void RectTransform_GetRect(PalvoEngine_RectTransform* self, PalvoEngine_Rect* value)
{
    ScriptingValueOut(value, Self(self).GetCachedRect());
}

// One body serves the getters of all the Vector2 properties. The member function is a template
// argument and not a runtime one, so each use yields a separate plain function whose address can
// be registered. It has to be const and return a const Vector2f&; a getter that returns by value
// does not fit the parameter.
template<const Vector2f& (UI::RectTransform::*Get)() const>
void RectTransform_GetVector(PalvoEngine_RectTransform* self, PalvoEngine_Vector2* value)
{
    // The inner parentheses are needed: a call binds tighter than the .* operator.
    ScriptingValueOut(value, (Self(self).*Get)());
}

// The setter side of the same scheme. Set must return nothing and take a const Vector2f&, so a
// setter that reports success would need a wrapper of its own.
template<void (UI::RectTransform::*Set)(const Vector2f&)>
void RectTransform_SetVector(PalvoEngine_RectTransform* self, PalvoEngine_Vector2* value)
{
    (Self(self).*Set)(ScriptingValueIn<Vector2f>(value));
}

// Names that begin with INTERNAL_ belong to the calls that pass vectors, quaternions or matrices
// by pointer; the others take and return only object references, strings and integers. The strings
// have to match the managed names exactly, as the compiler can't check them.
void RegisterTransformCalls()
{
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_position", PalvoEngine_Transform_INTERNAL_get_position, &Transform_GetPosition);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_set_position", PalvoEngine_Transform_INTERNAL_set_position, &Transform_SetPosition);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_localPosition", PalvoEngine_Transform_INTERNAL_get_localPosition,
                             &Transform_GetLocalPosition);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_set_localPosition", PalvoEngine_Transform_INTERNAL_set_localPosition,
                             &Transform_SetLocalPosition);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_rotation", PalvoEngine_Transform_INTERNAL_get_rotation, &Transform_GetRotation);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_set_rotation", PalvoEngine_Transform_INTERNAL_set_rotation, &Transform_SetRotation);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_localRotation", PalvoEngine_Transform_INTERNAL_get_localRotation,
                             &Transform_GetLocalRotation);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_set_localRotation", PalvoEngine_Transform_INTERNAL_set_localRotation,
                             &Transform_SetLocalRotation);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_localScale", PalvoEngine_Transform_INTERNAL_get_localScale,
                             &Transform_GetLocalScale);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_set_localScale", PalvoEngine_Transform_INTERNAL_set_localScale,
                             &Transform_SetLocalScale);
    ScriptingAddInternalCall("PalvoEngine.Transform::get_parentInternal", PalvoEngine_Transform_get_parentInternal, &Transform_GetParent);
    // The property setter and SetParent are two managed methods with different parameter lists, so
    // each needs its own function; SetParent alone carries the worldPositionStays flag.
    ScriptingAddInternalCall("PalvoEngine.Transform::set_parentInternal", PalvoEngine_Transform_set_parentInternal, &Transform_SetParentInternal);
    ScriptingAddInternalCall("PalvoEngine.Transform::SetParent", PalvoEngine_Transform_SetParent_Transform_Boolean, &Transform_SetParent);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_worldToLocalMatrix", PalvoEngine_Transform_INTERNAL_get_worldToLocalMatrix,
                             &Transform_GetWorldToLocalMatrix);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_localToWorldMatrix", PalvoEngine_Transform_INTERNAL_get_localToWorldMatrix,
                             &Transform_GetLocalToWorldMatrix);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_CALL_RotateAroundInternal", PalvoEngine_Transform_INTERNAL_CALL_RotateAroundInternal,
                             &Transform_RotateAroundInternal);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_CALL_TransformPoint", PalvoEngine_Transform_INTERNAL_CALL_TransformPoint,
                             &Transform_TransformPoint);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_CALL_InverseTransformPoint", PalvoEngine_Transform_INTERNAL_CALL_InverseTransformPoint,
                             &Transform_InverseTransformPoint);
    ScriptingAddInternalCall("PalvoEngine.Transform::get_root", PalvoEngine_Transform_get_root, &Transform_GetRoot);
    ScriptingAddInternalCall("PalvoEngine.Transform::get_childCount", PalvoEngine_Transform_get_childCount, &Transform_GetChildCount);
    ScriptingAddInternalCall("PalvoEngine.Transform::SetAsFirstSibling", PalvoEngine_Transform_SetAsFirstSibling, &Transform_SetAsFirstSibling);
    ScriptingAddInternalCall("PalvoEngine.Transform::Find", PalvoEngine_Transform_Find, &Transform_Find);
    ScriptingAddInternalCall("PalvoEngine.Transform::INTERNAL_get_lossyScale", PalvoEngine_Transform_INTERNAL_get_lossyScale,
                             &Transform_GetLossyScale);
    ScriptingAddInternalCall("PalvoEngine.Transform::IsChildOf", PalvoEngine_Transform_IsChildOf, &Transform_IsChildOf);
    ScriptingAddInternalCall("PalvoEngine.Transform::GetChild", PalvoEngine_Transform_GetChild, &Transform_GetChild);
}

void RegisterRectTransformCalls()
{
    using UI::RectTransform;
    // The rectangle has a getter only, while the five Vector2 properties after it come in pairs.
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_get_rect", PalvoEngine_RectTransform_INTERNAL_get_rect, &RectTransform_GetRect);
    // All getter instances share one function type, and so do all setter instances. A line that
    // names anchorMin but passes GetAnchorMax would therefore compile; check that the name, the
    // second argument and the member agree when adding one.
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_get_anchorMin", PalvoEngine_RectTransform_INTERNAL_get_anchorMin,
                             &RectTransform_GetVector<&RectTransform::GetAnchorMin>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_set_anchorMin", PalvoEngine_RectTransform_INTERNAL_set_anchorMin,
                             &RectTransform_SetVector<&RectTransform::SetAnchorMin>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_get_anchorMax", PalvoEngine_RectTransform_INTERNAL_get_anchorMax,
                             &RectTransform_GetVector<&RectTransform::GetAnchorMax>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_set_anchorMax", PalvoEngine_RectTransform_INTERNAL_set_anchorMax,
                             &RectTransform_SetVector<&RectTransform::SetAnchorMax>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_get_anchoredPosition", PalvoEngine_RectTransform_INTERNAL_get_anchoredPosition,
                             &RectTransform_GetVector<&RectTransform::GetAnchoredPosition>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_set_anchoredPosition", PalvoEngine_RectTransform_INTERNAL_set_anchoredPosition,
                             &RectTransform_SetVector<&RectTransform::SetAnchoredPosition>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_get_sizeDelta", PalvoEngine_RectTransform_INTERNAL_get_sizeDelta,
                             &RectTransform_GetVector<&RectTransform::GetSizeDelta>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_set_sizeDelta", PalvoEngine_RectTransform_INTERNAL_set_sizeDelta,
                             &RectTransform_SetVector<&RectTransform::SetSizeDelta>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_get_pivot", PalvoEngine_RectTransform_INTERNAL_get_pivot,
                             &RectTransform_GetVector<&RectTransform::GetPivot>);
    ScriptingAddInternalCall("PalvoEngine.RectTransform::INTERNAL_set_pivot", PalvoEngine_RectTransform_INTERNAL_set_pivot,
                             &RectTransform_SetVector<&RectTransform::SetPivot>);
}
}

// The only function here that other files can call, as the rest sits in the unnamed namespace. The
// two lists have no name in common, so neither depends on the other having run.
void RegisterTransformBindings()
{
    RegisterTransformCalls();
    RegisterRectTransformCalls();
}
