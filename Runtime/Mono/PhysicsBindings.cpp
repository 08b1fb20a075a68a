// Internal calls of PalvoEngine.Physics, Collider and MeshCollider, and the cache of the managed
// classes the 3D physics makes objects of. The queries are the physics module's scene queries;
// what is decided here is the direction check and the hits' conversion to managed records.
#include <cstddef>
#include <new>

#include "KovraSet/Layouts.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PhysicsScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/dynamic_array.h"

// The managed record is the native one with the collider's wrapper in place of its pointer.
static_assert(sizeof(PalvoEngine_RaycastHit) == 48 && sizeof(RaycastHit) == 48, "RaycastHit is 48 bytes");
// WriteManagedHit assigns the managed record field by field, while Physics_RaycastAll steps
// through the managed array by sizeof. Both need this exact layout: two 12-byte vectors at 0 and
// 12, two 4-byte values at 24 and 28, the 8-byte UV at 32 and an 8-byte reference at 40, which
// ends at 48.
static_assert(offsetof(PalvoEngine_RaycastHit, m_Point) == 0 && offsetof(PalvoEngine_RaycastHit, m_Normal) == 12 &&
                  offsetof(PalvoEngine_RaycastHit, m_FaceID) == 24 && offsetof(PalvoEngine_RaycastHit, m_Distance) == 28 &&
                  offsetof(PalvoEngine_RaycastHit, m_UV) == 32 && offsetof(PalvoEngine_RaycastHit, m_Collider) == 40,
              "the managed RaycastHit's fields");
// The native record has the same offsets, with a raw Collider pointer at 40. A change to either
// struct stops the build here instead of shifting fields seen by scripts.
static_assert(offsetof(RaycastHit, point) == 0 && offsetof(RaycastHit, normal) == 12 && offsetof(RaycastHit, faceID) == 24 &&
                  offsetof(RaycastHit, distance) == 28 && offsetof(RaycastHit, uv) == 32 && offsetof(RaycastHit, collider) == 40,
              "the native RaycastHit's fields");

// This size is the element stride of the contacts array in CreateManagedCollision: point and
// normal take 24 bytes, the two instance IDs the other 8.
static_assert(sizeof(PalvoEngine_ContactPoint) == 32, "a managed contact point is 32 bytes");

namespace
{
// Null before the first GetPhysicsScriptingClasses and again after ClearPhysicsScriptingClasses; a
// null here is what triggers the next lookup. The object is owned by this file and must be freed
// with the same memory label it was made with.
PhysicsScriptingClasses* s_PhysicsClasses;

// The collision as its receiver sees it: side 1 is the record's second object, which sees the
// first; side 0 sees the second, with the relative velocity turned toward it.
KovraObject* CreateManagedCollision(const PhysicsCollisionRecord& record)
{
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    // Checked before anything managed is allocated, since the contacts array needs its element
    // class as much as the collision needs its own. The caller gets null when either is missing.
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    const bool second = record.side == 1;
    // Index of the object the receiver hit: side 1 reads bodies[0] and colliders[0], side 0 reads
    // bodies[1] and colliders[1].
    const int other = second ? 0 : 1;
    auto* collision = reinterpret_cast<PalvoEngine_Collision*>(ScriptingObjectNew(classes.collision));
    if (collision == nullptr)
        return nullptr;
    ScriptingValueOut(&collision->m_Impulse, record.impulse);
    // The stored velocity suits side 1 as it is, so side 0 gets it negated: a stored (0, -3, 0)
    // reaches side 0 as (0, 3, 0). The impulse above is passed unchanged to both sides.
    ScriptingValueOut(&collision->m_RelativeVelocity, second ? record.relativeVelocity : -record.relativeVelocity);
    collision->m_Rigidbody = static_cast<PalvoEngine_Rigidbody*>(GetOrCreateManagedWrapper(record.bodies[other]));
    collision->m_Collider = static_cast<PalvoEngine_Collider*>(GetOrCreateManagedWrapper(record.colliders[other]));
    const int32_t count = static_cast<int32_t>(record.contactCount);
    ScriptingArray* contacts = ScriptingArrayNew(classes.contactPoint, sizeof(PalvoEngine_ContactPoint), count);
    int32_t index = 0;
    // The contacts form a linked ring that ends when the walk is back at the record's head. The
    // array was sized from contactCount, so the index test also stops the walk if the ring holds
    // more nodes than that, which keeps writes inside the array.
    for (const PhysicsContactPoint* p = record.contacts.next; p != record.Head() && index < count; p = p->next, ++index)
    {
        auto& out = *static_cast<PalvoEngine_ContactPoint*>(ScriptingArrayElementAddress(contacts, index, sizeof(PalvoEngine_ContactPoint)));
        ScriptingValueOut(&out.m_Point, p->point);
        // Contacts are stored from side 0's view. For side 1 the normal flips, so (0, 1, 0)
        // becomes (0, -1, 0), and the two colliders below trade places to match.
        ScriptingValueOut(&out.m_Normal, second ? -p->normal : p->normal);
        const Collider* self = second ? p->otherCollider : p->thisCollider;
        const Collider* them = second ? p->thisCollider : p->otherCollider;
        // Contacts carry instance IDs, not wrappers, so no managed collider is created per
        // contact. 0 stands for a missing collider.
        out.m_ThisColliderInstanceID = self != nullptr ? self->GetInstanceID() : 0;
        out.m_OtherColliderInstanceID = them != nullptr ? them->GetInstanceID() : 0;
    }
    collision->m_Contacts = reinterpret_cast<decltype(collision->m_Contacts)>(contacts);
    return reinterpret_cast<KovraObject*>(collision);
}

// The direction must be longer than 1e-5; it comes back normalised.
bool UnitDirection(const PalvoEngine_Vector3* direction, Vector3f& out)
{
    out = ScriptingValueIn<Vector3f>(direction);
    const float length = Magnitude(out);
    // Written as a negated comparison so that a NaN length is refused too; "length <= 1e-5f" would
    // let it through. A direction (0, 0, 5) has length 5 and becomes (0, 0, 1), while (0, 0,
    // 0.000001) is refused. On refusal out still holds the raw direction, so callers must not use
    // it.
    if (!(length > 1e-5f))
        return false;
    out = out / length;
    return true;
}

// Shared by both raycast calls. The collider can't be copied as the native pointer it is: the
// managed field is a reference, so it gets the collider's wrapper.
void WriteManagedHit(const RaycastHit& hit, PalvoEngine_RaycastHit& out)
{
    ScriptingValueOut(&out.m_Point, hit.point);
    ScriptingValueOut(&out.m_Normal, hit.normal);
    out.m_FaceID = hit.faceID;
    out.m_Distance = hit.distance;
    ScriptingValueOut(&out.m_UV, hit.uv);
    out.m_Collider = static_cast<PalvoEngine_Collider*>(GetOrCreateManagedWrapper(hit.collider));
}

// A refused direction or a missing physics module skips the query but still reaches the array
// creation, so the script gets an empty array in those cases, the same as for a ray that hits
// nothing.
KovraArray* Physics_RaycastAll(PalvoEngine_Vector3* origin, PalvoEngine_Vector3* direction, float maxDistance, int32_t layerMask,
                               int32_t queryTriggerInteraction)
{
    ScriptingClass* hitClass = GetPhysicsScriptingClasses().raycastHit;
    Vector3f unit;
    IRaycast* raycast = GetIRaycast();
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    // The mask is reinterpreted bit for bit: a script's -1 becomes 0xFFFFFFFF, with each of the 32
    // layer bits set.
    if (UnitDirection(direction, unit) && raycast != nullptr)
        raycast->RaycastAll(Ray(ScriptingValueIn<Vector3f>(origin), unit), hits, maxDistance, static_cast<uint32_t>(layerMask), queryTriggerInteraction);
    ScriptingArray* array = ScriptingArrayNew(hitClass, sizeof(PalvoEngine_RaycastHit), static_cast<int32_t>(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        WriteManagedHit(hits[i], *static_cast<PalvoEngine_RaycastHit*>(
                                     ScriptingArrayElementAddress(array, static_cast<int32_t>(i), sizeof(PalvoEngine_RaycastHit))));
    return array;
}

int32_t Physics_Raycast(PalvoEngine_Vector3* origin, PalvoEngine_Vector3* direction, PalvoEngine_RaycastHit* hitInfo, float maxDistance,
                        int32_t layerMask, int32_t queryTriggerInteraction)
{
    // Cleared before the early returns, so a miss leaves no stale collider in the caller's struct.
    // The other fields keep what the caller passed in unless there is a hit.
    hitInfo->m_Collider = nullptr;
    Vector3f unit;
    IRaycast* raycast = GetIRaycast();
    if (!UnitDirection(direction, unit) || raycast == nullptr)
        return 0;
    RaycastHit hit;
    if (!raycast->Raycast(Ray(ScriptingValueIn<Vector3f>(origin), unit), hit, maxDistance, static_cast<uint32_t>(layerMask), queryTriggerInteraction))
        return 0;
    WriteManagedHit(hit, *hitInfo);
    return 1;
}

// Booleans cross this boundary as 32-bit integers; a nonzero value enables.
void Collider_SetEnabled(PalvoEngine_Collider* self, int32_t enabled)
{
    ScriptingGetNativeOrThrow<Collider>(self)->SetEnabled(enabled != 0);
}

PalvoEngine_Rigidbody* Collider_GetAttachedRigidbody(PalvoEngine_Collider* self)
{
    return static_cast<PalvoEngine_Rigidbody*>(GetOrCreateManagedWrapper(ScriptingGetNativeOrThrow<Collider>(self)->GetAttachedRigidbody()));
}

void MeshCollider_SetSharedMesh(PalvoEngine_MeshCollider* self, PalvoEngine_Mesh* mesh)
{
    MeshCollider* collider = ScriptingGetNativeOrThrow<MeshCollider>(self);
    // The mesh is handed over by instance ID, not by pointer, and a null mesh becomes ID 0, which
    // names no object.
    collider->SetSharedMesh(mesh != nullptr ? ScriptingObjectGetInstanceID(mesh) : 0);
}

// Runs both on first use and as the reload callback. It allocates only when the cache is empty,
// and otherwise overwrites the class pointers in place, so references from
// GetPhysicsScriptingClasses stay valid across a refill but not across a clear.
void FillPhysicsScriptingClasses()
{
    if (s_PhysicsClasses == nullptr)
        s_PhysicsClasses = PalvoNewObject<PhysicsScriptingClasses>(kMemScriptManager, 16, __FILE__, __LINE__);
    const char* const assembly = "PalvoEngine.dll";
    PhysicsScriptingClasses& c = *s_PhysicsClasses;
    c.clothSphereColliderPair = FindScriptingClass(assembly, "PalvoEngine", "ClothSphereColliderPair");
    // The classes looked up with Require are the mandatory ones; those looked up with Find may
    // come back null, which is why CreateManagedCollision tests contactPoint.
    c.collision = RequireScriptingClass(assembly, "PalvoEngine", "Collision");
    c.contactPoint = FindScriptingClass(assembly, "PalvoEngine", "ContactPoint");
    c.controllerColliderHit = RequireScriptingClass(assembly, "PalvoEngine", "ControllerColliderHit");
    c.raycastHit = FindScriptingClass(assembly, "PalvoEngine", "RaycastHit");
}

void ClearPhysicsScriptingClasses()
{
    PalvoDeleteObject(s_PhysicsClasses, kMemScriptManager);
    // Without this reset the next GetPhysicsScriptingClasses would return the freed object instead
    // of looking the classes up again.
    s_PhysicsClasses = nullptr;
}
}  // namespace

const PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    if (s_PhysicsClasses != nullptr)
        return *s_PhysicsClasses;
    FillPhysicsScriptingClasses();
    // This flag outlives the cache itself. After a clear the function gets this far again, and
    // without the flag it would register the same pair of callbacks a second time.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptingCacheCallbacks(&FillPhysicsScriptingClasses, &ClearPhysicsScriptingClasses);
    }
    return *s_PhysicsClasses;
}

void RegisterPhysics_RaycastAll()
{
    // The string must match the managed declaration's namespace, class and method, since the
    // runtime binds internal calls by that name.
    ScriptingAddInternalCall("PalvoEngine.Physics::INTERNAL_CALL_RaycastAll", PalvoEngine_Physics_INTERNAL_CALL_RaycastAll, &Physics_RaycastAll);
}

void RegisterPhysics_Internal_Raycast()
{
    ScriptingAddInternalCall("PalvoEngine.Physics::INTERNAL_CALL_Internal_Raycast", PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast, &Physics_Raycast);
}

void RegisterCollider_set_enabled()
{
    ScriptingAddInternalCall("PalvoEngine.Collider::set_enabled", PalvoEngine_Collider_set_enabled, &Collider_SetEnabled);
}

void RegisterCollider_get_attachedRigidbody()
{
    ScriptingAddInternalCall("PalvoEngine.Collider::get_attachedRigidbody", PalvoEngine_Collider_get_attachedRigidbody, &Collider_GetAttachedRigidbody);
}

void RegisterMeshCollider_set_sharedMesh()
{
    ScriptingAddInternalCall("PalvoEngine.MeshCollider::set_sharedMesh", PalvoEngine_MeshCollider_set_sharedMesh, &MeshCollider_SetSharedMesh);
}

void RegisterPhysicsBindings()
{
    // The physics module builds managed collisions through the host.
    SetManagedCollisionConverter(&CreateManagedCollision);
    RegisterPhysics_RaycastAll();
    RegisterPhysics_Internal_Raycast();
    RegisterCollider_set_enabled();
    RegisterCollider_get_attachedRigidbody();
    RegisterMeshCollider_set_sharedMesh();
}
