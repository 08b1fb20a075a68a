// Hand-written translated code of PalvoEngine.Transform's managed surface beyond the struct
// forms (which kovragen writes): directions, parent, Rotate, RotateAround and the child enumerator.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

PalvoEngine_Quaternion Multiply(PalvoEngine_Quaternion a, PalvoEngine_Quaternion b)
{
    return PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion));
}

PalvoEngine_Vector3 Rotated(PalvoEngine_Transform* self, float x, float y, float z)
{
    PalvoEngine_Quaternion rotation = {};
    PalvoEngine_Transform_INTERNAL_get_rotation(NullCheck(self), &rotation, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_INTERNAL_get_rotation));
    return PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(rotation, PalvoEngine_Vector3{x, y, z},
                                                                MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3));
}
}

PalvoEngine_Vector3 PalvoEngine_Transform_get_right(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    return Rotated(__this, 1.0f, 0.0f, 0.0f);
}

PalvoEngine_Vector3 PalvoEngine_Transform_get_up(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    return Rotated(__this, 0.0f, 1.0f, 0.0f);
}

PalvoEngine_Vector3 PalvoEngine_Transform_get_forward(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    return Rotated(__this, 0.0f, 0.0f, 1.0f);
}

PalvoEngine_Transform* PalvoEngine_Transform_get_parent(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    return PalvoEngine_Transform_get_parentInternal(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_parentInternal));
}

// Reparenting through the property keeps world scale and orientation, which is rarely what a
// layout rectangle wants: exactly that class is warned about.
void PalvoEngine_Transform_set_parent(PalvoEngine_Transform* __this, PalvoEngine_Transform* value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->klass == ClassOf(kovra::ids::kType_PalvoEngine_RectTransform))
        PalvoEngine_Debug_LogWarning_Object_Object(As<System_Object>(Literal(kovra::ids::kLiteral_RectTransformParentWarning)), __this,
                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogWarning_Object_Object));
    PalvoEngine_Transform_set_parentInternal(__this, value, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_set_parentInternal));
}

void PalvoEngine_Transform_SetParent_Transform(PalvoEngine_Transform* __this, PalvoEngine_Transform* parent, const KovraMethodInfo*)
{
    PalvoEngine_Transform_SetParent_Transform_Boolean(__this, parent, true, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_SetParent_Transform_Boolean));
}

void PalvoEngine_Transform_Rotate_Single_Single_Single(PalvoEngine_Transform* __this, float xAngle, float yAngle, float zAngle, const KovraMethodInfo*)
{
    PalvoEngine_Transform_Rotate_Single_Single_Single_Space(__this, xAngle, yAngle, zAngle, 1,
                                                            MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Rotate_Single_Single_Single_Space));
}

// Quaternion q = Quaternion.Internal_FromEulerRad(new Vector3(x, y, z) * Mathf.Deg2Rad);
// if (relativeTo == Space.Self) localRotation = localRotation * q;
// else rotation = rotation * (Quaternion.Inverse(rotation) * q * rotation);
void PalvoEngine_Transform_Rotate_Single_Single_Single_Space(PalvoEngine_Transform* __this, float xAngle, float yAngle, float zAngle, int32_t relativeTo,
                                                             const KovraMethodInfo*)
{
    const PalvoEngine_Vector3 euler = {xAngle * kDegreesToRadians, yAngle * kDegreesToRadians, zAngle * kDegreesToRadians};
    const PalvoEngine_Quaternion q =
        PalvoEngine_Quaternion_Internal_FromEulerRad(euler, MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_Internal_FromEulerRad));
    if (relativeTo == 1)
    {
        PalvoEngine_Quaternion local = PalvoEngine_Transform_get_localRotation(__this, nullptr);
        PalvoEngine_Transform_set_localRotation(__this, Multiply(local, q), nullptr);
        return;
    }
    const PalvoEngine_Quaternion r = PalvoEngine_Transform_get_rotation(__this, nullptr);
    const PalvoEngine_Quaternion inverse =
        PalvoEngine_Quaternion_Inverse(PalvoEngine_Transform_get_rotation(__this, nullptr), MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_Inverse));
    const PalvoEngine_Quaternion turned = Multiply(Multiply(inverse, q), PalvoEngine_Transform_get_rotation(__this, nullptr));
    PalvoEngine_Transform_set_rotation(__this, Multiply(r, turned), nullptr);
}

// Vector3 p = position; Quaternion q = Quaternion.AngleAxis(angle, axis);
// position = point + q * (p - point); RotateAroundInternal(axis, angle * Mathf.Deg2Rad);
void PalvoEngine_Transform_RotateAround(PalvoEngine_Transform* __this, PalvoEngine_Vector3 point, PalvoEngine_Vector3 axis, float angle, const KovraMethodInfo*)
{
    PalvoEngine_Vector3 p = PalvoEngine_Transform_get_position(__this, nullptr);
    const PalvoEngine_Quaternion q = PalvoEngine_Quaternion_AngleAxis(angle, axis, MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_AngleAxis));
    const PalvoEngine_Vector3 offset = PalvoEngine_Vector3_op_Subtraction(p, point, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Subtraction));
    const PalvoEngine_Vector3 turned =
        PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(q, offset, MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3));
    PalvoEngine_Vector3 moved = PalvoEngine_Vector3_op_Addition(point, turned, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Addition));
    PalvoEngine_Transform_INTERNAL_set_position(__this, &moved, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_INTERNAL_set_position));
    PalvoEngine_Transform_RotateAroundInternal(__this, axis, angle * kDegreesToRadians, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_RotateAroundInternal));
}

PalvoEngine_Transform* PalvoEngine_Transform_FindChild(PalvoEngine_Transform* __this, System_String* name, const KovraMethodInfo*)
{
    return PalvoEngine_Transform_Find(__this, name, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Find));
}

KovraObject* PalvoEngine_Transform_GetEnumerator(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    auto* enumerator = As<PalvoEngine_Transform_Enumerator>(NewObject(kovra::ids::kType_PalvoEngine_Transform_Enumerator));
    PalvoEngine_Transform_Enumerator__ctor(enumerator, __this, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Enumerator__ctor));
    return reinterpret_cast<KovraObject*>(enumerator);
}

void PalvoEngine_Transform_Enumerator__ctor(PalvoEngine_Transform_Enumerator* __this, PalvoEngine_Transform* outer, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    __this->outer = outer;
    __this->currentIndex = -1;
}

System_Object* PalvoEngine_Transform_Enumerator_get_Current(PalvoEngine_Transform_Enumerator* __this, const KovraMethodInfo*)
{
    return reinterpret_cast<System_Object*>(
        PalvoEngine_Transform_GetChild(NullCheck(__this)->outer, __this->currentIndex, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_GetChild)));
}

bool PalvoEngine_Transform_Enumerator_MoveNext(PalvoEngine_Transform_Enumerator* __this, const KovraMethodInfo*)
{
    const int32_t next = ++NullCheck(__this)->currentIndex;
    return next < PalvoEngine_Transform_get_childCount(__this->outer, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_childCount));
}

void PalvoEngine_Transform_Enumerator_Reset(PalvoEngine_Transform_Enumerator* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->currentIndex = -1;
}
