// Hand-written translated code of the physics probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

namespace
{
PalvoEngine_Vector3 NewVector3(float x, float y, float z)
{
    PalvoEngine_Vector3 v;
    PalvoEngine_Vector3__ctor_Single_Single_Single(&v, x, y, z, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3__ctor_Single_Single_Single));
    return v;
}

bool Cast(const PalvoEngine_Vector3& origin, const PalvoEngine_Vector3& direction, PalvoEngine_RaycastHit* hit, int32_t layerMask)
{
    return PalvoEngine_Physics_Raycast_Vector3_Vector3_RaycastHit_ref_Single_Int32_QueryTriggerInteraction(
        origin, direction, hit, 100.0f, layerMask, 0,
        MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_Raycast_Vector3_Vector3_RaycastHit_ref_Single_Int32_QueryTriggerInteraction));
}
}  // namespace

void ScriptTests_PhysicsProbe__ctor(ScriptTests_PhysicsProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// return Physics.Raycast(new Vector3(x, y, z), new Vector3(0f, -1f, 0f), out hit, 100f, layerMask, QueryTriggerInteraction.UseGlobal);
bool ScriptTests_PhysicsProbe_Down(float x, float y, float z, PalvoEngine_RaycastHit* hit, int32_t layerMask, const KovraMethodInfo*)
{
    return Cast(NewVector3(x, y, z), NewVector3(0.0f, -1.0f, 0.0f), hit, layerMask);
}

// RaycastHit hit;
// Down(1f, 5f, 2f, out hit, -1); PrintHit("down", hit); m_Crate = hit.collider;
// PrintFlags("inside", Down(1f, 0.5f, 2f, out hit, -1), "mask 0", Down(1f, 5f, 2f, out hit, 0));
// m_Crate.enabled = false; bool disabled = Down(1f, 5f, 2f, out hit, -1);
// m_Crate.enabled = true; PrintFlags("disabled", disabled, "enabled", Down(1f, 5f, 2f, out hit, -1));
// PrintAll("all", Physics.RaycastAll(new Vector3(-5f, 0.5f, 2f), new Vector3(1f, 0f, 0f), 100f, -1, QueryTriggerInteraction.UseGlobal));
// bool barrel = Physics.Raycast(new Vector3(-1.5f, 0.5f, -10f), new Vector3(0f, 0f, 1f), out hit, 100f, -1, QueryTriggerInteraction.UseGlobal);
// float distance = hit.distance;
// ((MeshCollider)hit.collider).sharedMesh = null;
// PrintBarrel(barrel, distance, Physics.Raycast(new Vector3(-1.5f, 0.5f, -10f), new Vector3(0f, 0f, 1f), out hit, 100f, -1, QueryTriggerInteraction.UseGlobal));
// PrintZero(Physics.Raycast(new Vector3(0f, 5f, 0f), Vector3.zero, out hit, 100f, -1, QueryTriggerInteraction.UseGlobal),
//           Physics.RaycastAll(new Vector3(0f, 5f, 0f), Vector3.zero, 100f, -1, QueryTriggerInteraction.UseGlobal).Length);
void ScriptTests_PhysicsProbe_Start(ScriptTests_PhysicsProbe* __this, const KovraMethodInfo*)
{
    const KovraMethodInfo* down = MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_Down);
    PalvoEngine_RaycastHit hit{};
    ScriptTests_PhysicsProbe_Down(1.0f, 5.0f, 2.0f, &hit, -1, down);
    ScriptTests_PhysicsProbe_PrintHit(As<System_String>(Literal(kovra::ids::kLiteral_PhysicsProbeDown)), hit, MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_PrintHit));
    NullCheck(__this)->m_Crate = PalvoEngine_RaycastHit_get_collider(&hit, MethodOf(kovra::ids::kMethod_PalvoEngine_RaycastHit_get_collider));

    const bool inside = ScriptTests_PhysicsProbe_Down(1.0f, 0.5f, 2.0f, &hit, -1, down);
    const bool noLayers = ScriptTests_PhysicsProbe_Down(1.0f, 5.0f, 2.0f, &hit, 0, down);
    const KovraMethodInfo* flags = MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_PrintFlags);
    ScriptTests_PhysicsProbe_PrintFlags(As<System_String>(Literal(kovra::ids::kLiteral_PhysicsProbeInside)), inside, As<System_String>(Literal(kovra::ids::kLiteral_PhysicsProbeMaskZero)),
                                        noLayers, flags);

    const KovraMethodInfo* setEnabled = MethodOf(kovra::ids::kMethod_PalvoEngine_Collider_set_enabled);
    PalvoEngine_Collider_set_enabled(NullCheck(__this->m_Crate), false, setEnabled);
    const bool disabled = ScriptTests_PhysicsProbe_Down(1.0f, 5.0f, 2.0f, &hit, -1, down);
    PalvoEngine_Collider_set_enabled(NullCheck(__this->m_Crate), true, setEnabled);
    const bool enabled = ScriptTests_PhysicsProbe_Down(1.0f, 5.0f, 2.0f, &hit, -1, down);
    ScriptTests_PhysicsProbe_PrintFlags(As<System_String>(Literal(kovra::ids::kLiteral_PhysicsProbeDisabled)), disabled, As<System_String>(Literal(kovra::ids::kLiteral_PhysicsProbeEnabled)),
                                        enabled, flags);

    const KovraMethodInfo* raycastAll = MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction);
    KovraArray* all = PalvoEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        NewVector3(-5.0f, 0.5f, 2.0f), NewVector3(1.0f, 0.0f, 0.0f), 100.0f, -1, 0, raycastAll);
    ScriptTests_PhysicsProbe_PrintAll(As<System_String>(Literal(kovra::ids::kLiteral_PhysicsProbeAll)), all, MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_PrintAll));

    const bool barrel = Cast(NewVector3(-1.5f, 0.5f, -10.0f), NewVector3(0.0f, 0.0f, 1.0f), &hit, -1);
    const float distance = PalvoEngine_RaycastHit_get_distance(&hit, MethodOf(kovra::ids::kMethod_PalvoEngine_RaycastHit_get_distance));
    PalvoEngine_Collider* struck = PalvoEngine_RaycastHit_get_collider(&hit, MethodOf(kovra::ids::kMethod_PalvoEngine_RaycastHit_get_collider));
    auto* mesh = CastClass<PalvoEngine_MeshCollider>(reinterpret_cast<KovraObject*>(struck), ClassOf(kovra::ids::kType_PalvoEngine_MeshCollider));
    PalvoEngine_MeshCollider_set_sharedMesh(NullCheck(mesh), nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_MeshCollider_set_sharedMesh));
    const bool afterMesh = Cast(NewVector3(-1.5f, 0.5f, -10.0f), NewVector3(0.0f, 0.0f, 1.0f), &hit, -1);
    ScriptTests_PhysicsProbe_PrintBarrel(barrel, distance, afterMesh, MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_PrintBarrel));

    const PalvoEngine_Vector3 zero = PalvoEngine_Vector3_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_zero));
    const bool zeroHit = Cast(NewVector3(0.0f, 5.0f, 0.0f), zero, &hit, -1);
    KovraArray* none = PalvoEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(NewVector3(0.0f, 5.0f, 0.0f), zero, 100.0f,
                                                                                                           -1, 0, raycastAll);
    ScriptTests_PhysicsProbe_PrintZero(zeroHit, static_cast<int32_t>(NullCheck(none)->length),
                                       MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_PrintZero));
}

// if (++m_Updates == 2)
// {
//     Vector3 p = m_Crate.transform.position;
//     RaycastHit hit;
//     Down(p.x, 5f, p.z, out hit, -1);
//     PrintNamed("moved", hit);
// }
void ScriptTests_PhysicsProbe_Update(ScriptTests_PhysicsProbe* __this, const KovraMethodInfo*)
{
    if (++NullCheck(__this)->m_Updates != 2)
        return;
    PalvoEngine_Transform* transform =
        PalvoEngine_Component_get_transform(NullCheck(__this->m_Crate), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    const PalvoEngine_Vector3 p = PalvoEngine_Transform_get_position(NullCheck(transform), MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_position));
    PalvoEngine_RaycastHit hit{};
    ScriptTests_PhysicsProbe_Down(p.x, 5.0f, p.z, &hit, -1, MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_Down));
    ScriptTests_PhysicsProbe_PrintNamed(As<System_String>(Literal(kovra::ids::kLiteral_PhysicsProbeMoved)), hit, MethodOf(kovra::ids::kMethod_ScriptTests_PhysicsProbe_PrintNamed));
}
