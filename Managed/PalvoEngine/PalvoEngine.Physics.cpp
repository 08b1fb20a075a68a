// Hand-written translated code of the physics query wrappers, hit records and collision records.
// The queries are internal calls of the physics modules; the overloads copy their values first.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cstddef>

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// The physics modules write these records in place.
static_assert(sizeof(PalvoEngine_RaycastHit) == 48 && offsetof(PalvoEngine_RaycastHit, m_Distance) == 28 && offsetof(PalvoEngine_RaycastHit, m_Collider) == 40);
// The collider pointer closes each record: 32 + 8 = 40 bytes here and 40 + 8 = 48 in the 3D one,
// so the asserts expect pointers 8 bytes wide. A moved or resized field has to stop the build,
// since a module writing by offset would otherwise fill the wrong field without any error.
static_assert(sizeof(PalvoEngine_RaycastHit2D) == 40 && offsetof(PalvoEngine_RaycastHit2D, m_Point) == 8 && offsetof(PalvoEngine_RaycastHit2D, m_Fraction) == 28 &&
              offsetof(PalvoEngine_RaycastHit2D, m_Collider) == 32);

namespace palvo_physics
{
// Liveness is asked of the engine's own conversion instead of testing the pointer, so a reference
// can be non-null and still count as not live. Callers also pass references that may be null, such
// as the body in the 2D hit's get_transform. The void pointer is cast with no type check, so only
// engine objects may be passed.
bool IsLive(void* o)
{
    return PalvoEngine_Object_op_Implicit(static_cast<PalvoEngine_Object*>(o), MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Implicit));
}

// Raises on a null component through NullCheck but does not ask whether the component is live;
// callers that want a fallback must test IsLive first.
PalvoEngine_Transform* TransformOf(void* component)
{
    return PalvoEngine_Component_get_transform(NullCheck(static_cast<PalvoEngine_Component*>(component)), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
}

// Keeps the same contract as TransformOf: null raises, and liveness is the caller's concern.
PalvoEngine_GameObject* GameObjectOf(void* component)
{
    return PalvoEngine_Component_get_gameObject(NullCheck(static_cast<PalvoEngine_Component*>(component)), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject));
}
}

using namespace palvo_physics;

// Only the base constructor runs, so a body's own fields stay as the allocation left them.
void PalvoEngine_Rigidbody__ctor(PalvoEngine_Rigidbody* __this, const KovraMethodInfo*)
{
    PalvoEngine_Component__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component__ctor));
}

void PalvoEngine_Rigidbody2D__ctor(PalvoEngine_Rigidbody2D* __this, const KovraMethodInfo*)
{
    PalvoEngine_Component__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component__ctor));
}

void PalvoEngine_Collider__ctor(PalvoEngine_Collider* __this, const KovraMethodInfo*)
{
    PalvoEngine_Component__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component__ctor));
}

// Chains through the Collider constructor, which in turn runs the Component one; calling Component
// directly would skip whatever is later added to the Collider step.
void PalvoEngine_MeshCollider__ctor(PalvoEngine_MeshCollider* __this, const KovraMethodInfo*)
{
    PalvoEngine_Collider__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Collider__ctor));
}

void PalvoEngine_CharacterController__ctor(PalvoEngine_CharacterController* __this, const KovraMethodInfo*)
{
    PalvoEngine_Collider__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Collider__ctor));
}

// The 2D collider goes through Behaviour where the 3D one goes straight to Component, so the two
// constructors are not interchangeable.
void PalvoEngine_Collider2D__ctor(PalvoEngine_Collider2D* __this, const KovraMethodInfo*)
{
    PalvoEngine_Behaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Behaviour__ctor));
}

// Runs no base constructor and sets nothing; a new collision holds whatever its allocation put
// there until its fields are written.
void PalvoEngine_Collision__ctor(PalvoEngine_Collision*, const KovraMethodInfo*)
{
}

void PalvoEngine_Collision2D__ctor(PalvoEngine_Collision2D*, const KovraMethodInfo*)
{
}

void PalvoEngine_ControllerColliderHit__ctor(PalvoEngine_ControllerColliderHit*, const KovraMethodInfo*)
{
}

// The hit records are plain values addressed by pointer, so their getters read without the
// NullCheck that the collision classes use. The caller must pass the address of a real record.
PalvoEngine_Vector3 PalvoEngine_RaycastHit_get_point(PalvoEngine_RaycastHit* __this, const KovraMethodInfo*)
{
    return __this->m_Point;
}

PalvoEngine_Vector3 PalvoEngine_RaycastHit_get_normal(PalvoEngine_RaycastHit* __this, const KovraMethodInfo*)
{
    return __this->m_Normal;
}

float PalvoEngine_RaycastHit_get_distance(PalvoEngine_RaycastHit* __this, const KovraMethodInfo*)
{
    return __this->m_Distance;
}

PalvoEngine_Collider* PalvoEngine_RaycastHit_get_collider(PalvoEngine_RaycastHit* __this, const KovraMethodInfo*)
{
    return __this->m_Collider;
}

PalvoEngine_Vector2 PalvoEngine_RaycastHit2D_get_point(PalvoEngine_RaycastHit2D* __this, const KovraMethodInfo*)
{
    return __this->m_Point;
}

PalvoEngine_Vector2 PalvoEngine_RaycastHit2D_get_normal(PalvoEngine_RaycastHit2D* __this, const KovraMethodInfo*)
{
    return __this->m_Normal;
}

float PalvoEngine_RaycastHit2D_get_fraction(PalvoEngine_RaycastHit2D* __this, const KovraMethodInfo*)
{
    return __this->m_Fraction;
}

// Returns the stored reference as it is, null or no longer live included. Since the single 2D
// raycast returns no success flag, this is the field that tells a hit from a miss.
PalvoEngine_Collider2D* PalvoEngine_RaycastHit2D_get_collider(PalvoEngine_RaycastHit2D* __this, const KovraMethodInfo*)
{
    return __this->m_Collider;
}

PalvoEngine_Rigidbody2D* PalvoEngine_RaycastHit2D_get_rigidbody(PalvoEngine_RaycastHit2D* __this, const KovraMethodInfo*)
{
    // A miss has no collider to ask, so the liveness test turns that case, and a collider that has
    // since died, into a null result instead of a failing call.
    if (!IsLive(__this->m_Collider)) return nullptr;
    return PalvoEngine_Collider2D_get_attachedRigidbody(__this->m_Collider, MethodOf(kovra::ids::kMethod_PalvoEngine_Collider2D_get_attachedRigidbody));
}

// Prefers the body over the collider. If a collider sits on a child object and its body on the
// parent, the result is the parent's transform; a live collider without a body gives its own
// transform, and a miss gives null.
PalvoEngine_Transform* PalvoEngine_RaycastHit2D_get_transform(PalvoEngine_RaycastHit2D* __this, const KovraMethodInfo*)
{
    PalvoEngine_Rigidbody2D* body = PalvoEngine_RaycastHit2D_get_rigidbody(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RaycastHit2D_get_rigidbody));
    // The body may be null here, either because the collider is not live or because it has no body
    // attached, so it must be tested before TransformOf, which raises on null.
    if (IsLive(body)) return TransformOf(body);
    if (IsLive(__this->m_Collider)) return TransformOf(__this->m_Collider);
    return nullptr;
}

PalvoEngine_Vector3 PalvoEngine_Collision_get_impulse(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Impulse;
}

PalvoEngine_Vector3 PalvoEngine_Collision_get_relativeVelocity(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_RelativeVelocity;
}

PalvoEngine_Rigidbody* PalvoEngine_Collision_get_rigidbody(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Rigidbody;
}

PalvoEngine_Collider* PalvoEngine_Collision_get_collider(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Collider;
}

// Hands out the record's own array, not a copy, so a caller that writes to an element changes what
// later readers of the same collision see.
KovraArray* PalvoEngine_Collision_get_contacts(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Contacts;
}

PalvoEngine_Vector3 PalvoEngine_Collision_get_impactForceSum(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_RelativeVelocity;
}

PalvoEngine_Transform* PalvoEngine_Collision_get_transform(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    // The condition is evaluated before either branch, so its single NullCheck also covers the
    // plain reads of __this after it. Unlike the 2D hit's version there is no null result: with no
    // live body and a null collider, TransformOf raises.
    return IsLive(NullCheck(__this)->m_Rigidbody) ? TransformOf(__this->m_Rigidbody) : TransformOf(__this->m_Collider);
}

PalvoEngine_GameObject* PalvoEngine_Collision_get_gameObject(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    // Makes the same choice as get_transform, so the object and the transform reported for one
    // collision belong to the same component; change the two together.
    return IsLive(NullCheck(__this)->m_Rigidbody) ? GameObjectOf(__this->m_Rigidbody) : GameObjectOf(__this->m_Collider);
}

PalvoEngine_Vector3 PalvoEngine_Collision_get_frictionForceSum(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    // The result uses nothing from the record, so this check alone makes a null collision raise as
    // it does in the neighbouring getters.
    NullCheck(__this);
    return PalvoEngine_Vector3{0.0f, 0.0f, 0.0f};
}

// Picks the body or the collider by the same test as get_transform, but returns the component
// itself. A null or dead collider is therefore passed back to the caller instead of raising.
PalvoEngine_Component* PalvoEngine_Collision_get_other(PalvoEngine_Collision* __this, const KovraMethodInfo*)
{
    if (IsLive(NullCheck(__this)->m_Rigidbody)) return __this->m_Rigidbody;
    return __this->m_Collider;
}

PalvoEngine_Rigidbody2D* PalvoEngine_Collision2D_get_rigidbody(PalvoEngine_Collision2D* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Rigidbody;
}

PalvoEngine_Collider2D* PalvoEngine_Collision2D_get_collider(PalvoEngine_Collision2D* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Collider;
}

KovraArray* PalvoEngine_Collision2D_get_contacts(PalvoEngine_Collision2D* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Contacts;
}

PalvoEngine_Vector2 PalvoEngine_Collision2D_get_relativeVelocity(PalvoEngine_Collision2D* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_RelativeVelocity;
}

bool PalvoEngine_Collision2D_get_enabled(PalvoEngine_Collision2D* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Enabled;
}

// Follows the 3D rule: a live body wins, otherwise the collider is used and must not be null.
PalvoEngine_Transform* PalvoEngine_Collision2D_get_transform(PalvoEngine_Collision2D* __this, const KovraMethodInfo*)
{
    return IsLive(NullCheck(__this)->m_Rigidbody) ? TransformOf(__this->m_Rigidbody) : TransformOf(__this->m_Collider);
}

// Has to stay in step with the transform getter above, or one contact would report an object and a
// transform from different components.
PalvoEngine_GameObject* PalvoEngine_Collision2D_get_gameObject(PalvoEngine_Collision2D* __this, const KovraMethodInfo*)
{
    return IsLive(NullCheck(__this)->m_Rigidbody) ? GameObjectOf(__this->m_Rigidbody) : GameObjectOf(__this->m_Collider);
}

PalvoEngine_CharacterController* PalvoEngine_ControllerColliderHit_get_controller(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Controller;
}

PalvoEngine_Collider* PalvoEngine_ControllerColliderHit_get_collider(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Collider;
}

PalvoEngine_Vector3 PalvoEngine_ControllerColliderHit_get_point(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Point;
}

PalvoEngine_Vector3 PalvoEngine_ControllerColliderHit_get_normal(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Normal;
}

PalvoEngine_Vector3 PalvoEngine_ControllerColliderHit_get_moveDirection(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_MoveDirection;
}

float PalvoEngine_ControllerColliderHit_get_moveLength(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_MoveLength;
}

// Through the collider without asking whether it lives.
PalvoEngine_Rigidbody* PalvoEngine_ControllerColliderHit_get_rigidbody(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    // The inner NullCheck guards the record and the outer one its collider, so either being null
    // raises before the engine is called. The body itself may come back null when the collider has
    // none.
    return PalvoEngine_Collider_get_attachedRigidbody(NullCheck(NullCheck(__this)->m_Collider), MethodOf(kovra::ids::kMethod_PalvoEngine_Collider_get_attachedRigidbody));
}

// Always answers for the collider and never for an attached body, unlike the collision records,
// which prefer the body.
PalvoEngine_GameObject* PalvoEngine_ControllerColliderHit_get_gameObject(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return GameObjectOf(NullCheck(__this)->m_Collider);
}

PalvoEngine_Transform* PalvoEngine_ControllerColliderHit_get_transform(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return TransformOf(NullCheck(__this)->m_Collider);
}

// The flag is stored as a number and any value other than 0 reads as true; the setter writes only
// 0 or 1, so a value set here reads back unchanged.
bool PalvoEngine_ControllerColliderHit_get_push(PalvoEngine_ControllerColliderHit* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Push != 0;
}

void PalvoEngine_ControllerColliderHit_set_push(PalvoEngine_ControllerColliderHit* __this, bool value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Push = value ? 1 : 0;
}

// ---- Physics -------------------------------------------------------------------------------------
bool PalvoEngine_Physics_Raycast_Vector3_Vector3_RaycastHit_ref_Single_Int32_QueryTriggerInteraction(PalvoEngine_Vector3 origin, PalvoEngine_Vector3 direction,
                                                                                                   PalvoEngine_RaycastHit* hitInfo, float maxDistance, int32_t layerMask,
                                                                                                   int32_t queryTriggerInteraction, const KovraMethodInfo*)
{
    // The vectors arrive by value, so the addresses passed on are those of this call's own copies
    // and the caller's vectors cannot be altered. hitInfo is different: it is the caller's
    // pointer, passed straight through for the module to write into.
    return PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction,
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast));
}

// Supplies 0 as the trigger argument and leaves the rest to the longer overload, so both forms run
// the same query; a changed default belongs here alone.
bool PalvoEngine_Physics_Raycast_Ray_RaycastHit_ref_Single_Int32(PalvoEngine_Ray ray, PalvoEngine_RaycastHit* hitInfo, float maxDistance, int32_t layerMask, const KovraMethodInfo*)
{
    return PalvoEngine_Physics_Raycast_Ray_RaycastHit_ref_Single_Int32_QueryTriggerInteraction(
        ray, hitInfo, maxDistance, layerMask, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_Raycast_Ray_RaycastHit_ref_Single_Int32_QueryTriggerInteraction));
}

bool PalvoEngine_Physics_Raycast_Ray_RaycastHit_ref_Single_Int32_QueryTriggerInteraction(PalvoEngine_Ray ray, PalvoEngine_RaycastHit* hitInfo, float maxDistance, int32_t layerMask,
                                                                                        int32_t queryTriggerInteraction, const KovraMethodInfo*)
{
    // The internal call wants two separate vector addresses, so the ray is split into locals that
    // live until the call returns. Neither the direction nor the distance is normalised or clamped
    // on the way.
    PalvoEngine_Vector3 origin = ray.m_Origin;
    PalvoEngine_Vector3 direction = ray.m_Direction;
    return PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction,
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast));
}

// Reaches the same internal call as the Vector3 overload with the same argument order, so a change
// to that call's signature has to be made in both, and in the ray overload too.
bool PalvoEngine_Physics_Internal_Raycast(PalvoEngine_Vector3 origin, PalvoEngine_Vector3 direction, PalvoEngine_RaycastHit* hitInfo, float maxDistance, int32_t layermask,
                                          int32_t queryTriggerInteraction, const KovraMethodInfo*)
{
    return PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, hitInfo, maxDistance, layermask, queryTriggerInteraction,
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast));
}

// Uses the same 0 for the trigger argument as the short Raycast overload, which keeps single and
// multiple queries consistent for callers who leave it out.
KovraArray* PalvoEngine_Physics_RaycastAll_Ray_Single_Int32(PalvoEngine_Ray ray, float maxDistance, int32_t layerMask, const KovraMethodInfo*)
{
    return PalvoEngine_Physics_RaycastAll_Ray_Single_Int32_QueryTriggerInteraction(ray, maxDistance, layerMask, 0,
                                                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_RaycastAll_Ray_Single_Int32_QueryTriggerInteraction));
}

// Returns the module's array untouched: nothing here sorts, filters or checks it, so callers
// should not assume an order such as nearest first.
KovraArray* PalvoEngine_Physics_RaycastAll_Ray_Single_Int32_QueryTriggerInteraction(PalvoEngine_Ray ray, float maxDistance, int32_t layerMask, int32_t queryTriggerInteraction,
                                                                                    const KovraMethodInfo*)
{
    PalvoEngine_Vector3 origin = ray.m_Origin;
    PalvoEngine_Vector3 direction = ray.m_Direction;
    return PalvoEngine_Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, maxDistance, layerMask, queryTriggerInteraction,
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_INTERNAL_CALL_RaycastAll));
}

KovraArray* PalvoEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(PalvoEngine_Vector3 origin, PalvoEngine_Vector3 direction, float maxDistance,
                                                                                                int32_t layermask, int32_t queryTriggerInteraction, const KovraMethodInfo*)
{
    return PalvoEngine_Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, maxDistance, layermask, queryTriggerInteraction,
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Physics_INTERNAL_CALL_RaycastAll));
}

// ---- Physics2D -----------------------------------------------------------------------------------
void PalvoEngine_Physics2D__cctor(const KovraMethodInfo*)
{
    using List = System_Collections_Generic_List_1_System_Object;
    // The object is allocated as a list of Rigidbody2D but constructed by the shared
    // list-of-objects code, which serves element types that are references. Its runtime type
    // therefore stays the exact one, and the casts only change how C++ views the same pointer.
    auto* list = As<List>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Rigidbody2D));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    // Stored last, after the constructor has run, so the static field never exposes an
    // unconstructed list. The static block is reached directly through the class because this is
    // the class's own initialiser.
    static_cast<PalvoEngine_Physics2D_StaticFields*>(ClassOf(kovra::ids::kType_PalvoEngine_Physics2D)->staticFields)->m_LastDisabledRigidbody2D = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Rigidbody2D*>(list);
}

PalvoEngine_RaycastHit2D PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32(PalvoEngine_Vector2 origin, PalvoEngine_Vector2 direction, float distance, int32_t layerMask,
                                                                                  const KovraMethodInfo*)
{
    // The open depth range from minus to plus infinity excludes no finite depth: colliders at -5
    // and at 1000 both lie inside it.
    return PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single(
        origin, direction, distance, layerMask, -__builtin_inff(), __builtin_inff(), MethodOf(kovra::ids::kMethod_PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single));
}

// A miss leaves the record as it started: all zero, its collider null.
PalvoEngine_RaycastHit2D PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single(PalvoEngine_Vector2 origin, PalvoEngine_Vector2 direction, float distance,
                                                                                                int32_t layerMask, float minDepth, float maxDepth, const KovraMethodInfo*)
{
    // The internal call returns nothing and the record is returned whatever happened, so the
    // braces matter: without them a miss would hand back leftover stack bytes, including a
    // meaningless collider pointer.
    PalvoEngine_RaycastHit2D hit{};
    PalvoEngine_Physics2D_Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, &hit, MethodOf(kovra::ids::kMethod_PalvoEngine_Physics2D_Internal_Raycast));
    return hit;
}

// Takes the addresses of its own by-value vectors, while raycastHit must point to a record that
// the caller has already initialised.
void PalvoEngine_Physics2D_Internal_Raycast(PalvoEngine_Vector2 origin, PalvoEngine_Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth,
                                            PalvoEngine_RaycastHit2D* raycastHit, const KovraMethodInfo*)
{
    PalvoEngine_Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &direction, distance, layerMask, minDepth, maxDepth, raycastHit,
                                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Physics2D_INTERNAL_CALL_Internal_Raycast));
}

// Fixes the depth range at both infinities, as the short single raycast does, so the two consider
// the same depths for equal arguments.
KovraArray* PalvoEngine_Physics2D_RaycastAll(PalvoEngine_Vector2 origin, PalvoEngine_Vector2 direction, float distance, int32_t layerMask, const KovraMethodInfo*)
{
    return PalvoEngine_Physics2D_INTERNAL_CALL_RaycastAll(&origin, &direction, distance, layerMask, -__builtin_inff(), __builtin_inff(),
                                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Physics2D_INTERNAL_CALL_RaycastAll));
}
