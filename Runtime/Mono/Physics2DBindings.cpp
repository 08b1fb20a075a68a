// Internal calls of PalvoEngine.Physics2D and Collider2D, the managed Collision2D of a delivered
// contact, and the cache of the managed classes the 2D physics makes objects of.
#include <cstddef>
#include <new>

#include "KovraSet/Layouts.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Physics2DScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/dynamic_array.h"

// The managed record is the native one with the collider's wrapper in place of its pointer.
static_assert(sizeof(PalvoEngine_RaycastHit2D) == 40 && sizeof(RaycastHit2D) == 40, "RaycastHit2D is 40 bytes");
static_assert(offsetof(PalvoEngine_RaycastHit2D, m_Centroid) == offsetof(RaycastHit2D, centroid) &&
                  offsetof(PalvoEngine_RaycastHit2D, m_Point) == offsetof(RaycastHit2D, point) &&
                  offsetof(PalvoEngine_RaycastHit2D, m_Normal) == offsetof(RaycastHit2D, normal) &&
                  offsetof(PalvoEngine_RaycastHit2D, m_Distance) == offsetof(RaycastHit2D, distance) &&
                  offsetof(PalvoEngine_RaycastHit2D, m_Fraction) == offsetof(RaycastHit2D, fraction) &&
                  offsetof(PalvoEngine_RaycastHit2D, m_Collider) == offsetof(RaycastHit2D, collider),
              "the managed and native RaycastHit2D share their fields");
static_assert(sizeof(PalvoEngine_ContactPoint2D) == 24, "a managed 2D contact point is 24 bytes");

namespace
{
Physics2DScriptingClasses* s_Physics2DClasses;

PalvoEngine_Vector2 ManagedVector(const Vector2f& v)
{
    return PalvoEngine_Vector2{v.x, v.y};
}

// Turned around; a zero stays +0.
Vector2f Turned(const Vector2f& v, bool turn)
{
    return turn ? Vector2f(0.0f - v.x, 0.0f - v.y) : v;
}

// The contact as its receiver sees it: from side A (swapped) the other party is B, and the
// normal and relative velocity turn toward A.
KovraObject* CreateManagedCollision2D(const ContactRecord2D& entry)
{
    const Physics2DScriptingClasses& classes = Get2DManagedClassCache();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
        return nullptr;
    const bool fromA = entry.swapped != 0;
    Rigidbody2D* body = fromA ? entry.bodyB : entry.bodyA;
    Collider2D* collider = fromA ? entry.colliderB : entry.colliderA;
    Collider2D* other = fromA ? entry.colliderA : entry.colliderB;
    auto* collision = reinterpret_cast<PalvoEngine_Collision2D*>(ScriptingObjectNew(classes.collision2D));
    if (collision == nullptr)
        return nullptr;
    collision->m_Rigidbody = static_cast<PalvoEngine_Rigidbody2D*>(GetOrCreateManagedWrapper(body));
    collision->m_Collider = static_cast<PalvoEngine_Collider2D*>(GetOrCreateManagedWrapper(collider));
    const int32_t count = entry.pointCount < 0 ? 0 : entry.pointCount > 2 ? 2 : entry.pointCount;
    ScriptingArray* contacts = ScriptingArrayNew(classes.contactPoint2D, sizeof(PalvoEngine_ContactPoint2D), count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto& out = *static_cast<PalvoEngine_ContactPoint2D*>(ScriptingArrayElementAddress(contacts, i, sizeof(PalvoEngine_ContactPoint2D)));
        out.m_Point = ManagedVector(entry.points[i]);
        out.m_Normal = ManagedVector(Turned(entry.normal, fromA));
        out.m_Collider = collider != nullptr ? collider->GetInstanceID() : 0;
        out.m_OtherCollider = other != nullptr ? other->GetInstanceID() : 0;
    }
    collision->m_Contacts = reinterpret_cast<decltype(collision->m_Contacts)>(contacts);
    collision->m_RelativeVelocity = ManagedVector(Turned(entry.relativeVelocity, fromA));
    collision->m_Enabled = entry.enabled != 0;
    return reinterpret_cast<KovraObject*>(collision);
}

void WriteManagedHit(const RaycastHit2D& hit, PalvoEngine_RaycastHit2D& out)
{
    out.m_Centroid = ManagedVector(hit.centroid);
    out.m_Point = ManagedVector(hit.point);
    out.m_Normal = ManagedVector(hit.normal);
    out.m_Distance = hit.distance;
    out.m_Fraction = hit.fraction;
    out.m_Collider = static_cast<PalvoEngine_Collider2D*>(GetOrCreateManagedWrapper(hit.collider));
}

Vector2f NativeVector(const PalvoEngine_Vector2* v)
{
    return Vector2f(v->x, v->y);
}

void Physics2D_Internal_Raycast(PalvoEngine_Vector2* origin, PalvoEngine_Vector2* direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth, PalvoEngine_RaycastHit2D* hit)
{
    RaycastHit2D native;
    if (Physics2DQueries::Raycast(NativeVector(origin), NativeVector(direction), layerMask, 0, &native, 1, distance, minDepth, maxDepth) != 1)
        return;
    WriteManagedHit(native, *hit);
}

KovraArray* Physics2D_RaycastAll(PalvoEngine_Vector2* origin, PalvoEngine_Vector2* direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    Physics2DQueries::RaycastAll(NativeVector(origin), NativeVector(direction), layerMask, 0, hits, distance, minDepth, maxDepth);
    ScriptingArray* array = ScriptingArrayNew(Get2DManagedClassCache().raycastHit2D, sizeof(PalvoEngine_RaycastHit2D), static_cast<int32_t>(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        WriteManagedHit(hits[i], *static_cast<PalvoEngine_RaycastHit2D*>(
                                     ScriptingArrayElementAddress(array, static_cast<int32_t>(i), sizeof(PalvoEngine_RaycastHit2D))));
    return array;
}

PalvoEngine_Rigidbody2D* Collider2D_GetAttachedRigidbody(PalvoEngine_Collider2D* self)
{
    Collider2D* collider = ScriptingGetNativeOrThrow<Collider2D>(self);
    return static_cast<PalvoEngine_Rigidbody2D*>(GetOrCreateManagedWrapper(collider->GetAttachedRigidbody(true)));
}

void Fill2DManagedClassCache()
{
    if (s_Physics2DClasses == nullptr)
        s_Physics2DClasses = PalvoNewObject<Physics2DScriptingClasses>(kMemScriptManager, 16, __FILE__, __LINE__);
    const char* const assembly = "PalvoEngine.dll";
    Physics2DScriptingClasses& c = *s_Physics2DClasses;
    c.collision2D = RequireScriptingClass(assembly, "PalvoEngine", "Collision2D");
    c.contactPoint2D = FindScriptingClass(assembly, "PalvoEngine", "ContactPoint2D");
    c.raycastHit2D = FindScriptingClass(assembly, "PalvoEngine", "RaycastHit2D");
}

void Clear2DManagedClassCache()
{
    PalvoDeleteObject(s_Physics2DClasses, kMemScriptManager);
    s_Physics2DClasses = nullptr;
}
}  // namespace

const Physics2DScriptingClasses& Get2DManagedClassCache()
{
    if (s_Physics2DClasses != nullptr)
        return *s_Physics2DClasses;
    Fill2DManagedClassCache();
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptingCacheCallbacks(&Fill2DManagedClassCache, &Clear2DManagedClassCache);
    }
    return *s_Physics2DClasses;
}

void RegisterPhysics2DBindings()
{
    // The 2D module builds managed collisions through the host.
    SetCollision2DConverter(&CreateManagedCollision2D);
    ScriptingAddInternalCall("PalvoEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", PalvoEngine_Physics2D_INTERNAL_CALL_Internal_Raycast,
                             &Physics2D_Internal_Raycast);
    ScriptingAddInternalCall("PalvoEngine.Physics2D::INTERNAL_CALL_RaycastAll", PalvoEngine_Physics2D_INTERNAL_CALL_RaycastAll, &Physics2D_RaycastAll);
    ScriptingAddInternalCall("PalvoEngine.Collider2D::get_attachedRigidbody", PalvoEngine_Collider2D_get_attachedRigidbody,
                             &Collider2D_GetAttachedRigidbody);
}
