/*
 * Answers ray and segment queries against the physics scene and translates kit hits into engine
 * ones. Raycast and RaycastAll let the kit walk the scene, with CastFilter choosing the shapes and
 * ConvertRaycastHit making the results. IntersectSegments works differently: one box overlap
 * gathers candidate shapes through CollectBroadphaseTerrain, and each segment is then tested
 * against those candidates directly. CreatePhysXRaycast and DestroyPhysXRaycast manage the single
 * instance that the rest of the engine reaches through the IRaycast pointer.
 */
#include "Runtime/Physics/PhysXRaycast.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsWorld.h"

namespace
{
PhysXRaycast* s_PhysXRaycast;

constexpr physx::PxHitFlags kRaycastHitFlags =
    physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL | physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eUV;
// The two filter flags make the kit call preFilter and postFilter; without them the filter object
// passed to the query would not be consulted.
constexpr physx::PxQueryFlags kRaycastQueryFlags =
    physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC | physx::PxQueryFlag::ePREFILTER | physx::PxQueryFlag::ePOSTFILTER;
constexpr float kSegmentGrowth = 1e-5f;
constexpr float kShortestSegment = 1e-6f;

Vector3f FromPxVector(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

physx::PxVec3 ToPxVector(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

// The largest float stands for an endless ray.
float FiniteDistance(float distance)
{
    // Negative infinity and NaN pass through unchanged.
    return std::isinf(distance) && distance > 0.0f ? FLT_MAX : distance;
}

struct Box
{
    Vector3f minimum, maximum;

    void Grow(float amount)
    {
        minimum = minimum - Vector3f(amount, amount, amount);
        maximum = maximum + Vector3f(amount, amount, amount);
    }
    bool Meets(const Box& other) const
    {
        // The comparisons are inclusive, so boxes that share just a face, such as one ending at x
        // = 1 and one starting there, still meet.
        return minimum.x <= other.maximum.x && maximum.x >= other.minimum.x && minimum.y <= other.maximum.y && maximum.y >= other.minimum.y &&
               minimum.z <= other.maximum.z && maximum.z >= other.minimum.z;
    }
};

// The ends may come in any order. A segment along an axis gives a box with no thickness on the
// other two, which is why the boxes it is compared with are grown.
Box SegmentBox(const RaycastSegment& segment)
{
    const Vector3f& a = segment.start;
    const Vector3f& b = segment.end;
    return Box{Vector3f(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
               Vector3f(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z))};
}

// The geometry of the shape, read through its getter, tested at the pose.
template<class Geometry>
physx::PxU32 RaycastGeometry(bool (physx::PxShape::*getter)(Geometry&) const, const physx::PxShape& shape, const physx::PxTransform& pose,
                             const physx::PxVec3& origin, const physx::PxVec3& direction, float length, physx::PxHitFlags flags, physx::PxRaycastHit& hit)
{
    Geometry geometry;
    // The getter returns false when the shape holds another geometry type, which counts as a miss.
    if (!(shape.*getter)(geometry))
        return 0;
    return physx::PxGeometryQuery::raycast(origin, direction, geometry, pose, length, flags, 1, &hit);
}

// The ray test of one candidate's geometry at its pose.
physx::PxU32 RaycastShape(const physx::PxShape& shape, const physx::PxRigidActor& actor, const physx::PxVec3& origin, const physx::PxVec3& direction,
                          float length, physx::PxHitFlags flags, physx::PxRaycastHit& hit)
{
    // A shape's pose is relative to its actor, so the two are combined into a world pose to match
    // the world-space ray.
    const physx::PxTransform pose = physx::PxShapeExt::getGlobalPose(shape, actor);
    switch (shape.getGeometryType())
    {
        case physx::PxGeometryType::eBOX:
            return RaycastGeometry(&physx::PxShape::getBoxGeometry, shape, pose, origin, direction, length, flags, hit);
        case physx::PxGeometryType::eSPHERE:
            return RaycastGeometry(&physx::PxShape::getSphereGeometry, shape, pose, origin, direction, length, flags, hit);
        case physx::PxGeometryType::eCAPSULE:
            return RaycastGeometry(&physx::PxShape::getCapsuleGeometry, shape, pose, origin, direction, length, flags, hit);
        case physx::PxGeometryType::eCONVEXMESH:
            return RaycastGeometry(&physx::PxShape::getConvexMeshGeometry, shape, pose, origin, direction, length, flags, hit);
        case physx::PxGeometryType::eTRIANGLEMESH:
            return RaycastGeometry(&physx::PxShape::getTriangleMeshGeometry, shape, pose, origin, direction, length, flags, hit);
        // Every other geometry type counts as a miss.
        default:
            return 0;
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
physx::PxQueryHitType::Enum CastFilter::preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape, const physx::PxRigidActor* actor,
                                                  physx::PxHitFlags&)
{
    // Each test can only reject, so a shape is reported when it passes them all. The actor test
    // comes first because it costs a single comparison.
    if (actor == m_IgnoreActor)
        return physx::PxQueryHitType::eNONE;
    if ((shape->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE) != 0 && !m_HitTriggers)
        return physx::PxQueryHitType::eNONE;
    // A body whose collision detection is off marks its shapes' simulation records.
    if (actor->userData != nullptr && (shape->getSimulationFilterData().word2 & ColliderFilter::kCollisionsOff) != 0)
        return physx::PxQueryHitType::eNONE;
    const physx::PxFilterData shapeData = shape->getQueryFilterData();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetIgnoreCollision(filterData, shapeData))
        return physx::PxQueryHitType::eNONE;
    // The layer is a bit number in the mask: a shape on layer 8 needs bit 0x100. Masking with 31
    // keeps the shift inside the 32-bit word.
    if ((m_LayerMask & (1u << (shapeData.word0 & 31))) == 0)
        return physx::PxQueryHitType::eNONE;
    // The caller's choice of type shapes the query: a blocking hit lets the kit keep the nearest
    // one, while touching hits let the ray pass through and report each shape.
    return m_HitType;
}

physx::PxQueryHitType::Enum CastFilter::postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit)
{
    // A distance of 0 means that the ray began inside or on the shape, and such hits are dropped.
    // The cast fits ray and sweep hits, which carry a distance; an overlap hit does not, so
    // overlap queries must leave the post-filter flag off.
    return static_cast<const physx::PxLocationHit&>(hit).distance > 0.0f ? m_HitType : physx::PxQueryHitType::eNONE;
}

bool QueriesHitTriggers(int triggerInteraction)
{
    // 1 ignores triggers and 2 hits them. Any other value follows the manager's setting, or hits
    // triggers when there is no manager.
    if (triggerInteraction == 1)
        return false;
    if (triggerInteraction == 2)
        return true;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager == nullptr || manager->m_QueriesHitTriggers;
}

RaycastHit ConvertRaycastHit(const physx::PxRaycastHit& hit)
{
    RaycastHit out;
    out.point = FromPxVector(hit.position);
    out.normal = FromPxVector(hit.normal);
    out.distance = hit.distance;
    out.uv = Vector2f(hit.u, hit.v);
    out.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
    // Stays -1 for anything but a triangle mesh, convex hulls included.
    out.faceID = -1;
    physx::PxTriangleMeshGeometry mesh;
    // Cooking reorders triangles, so the kit's face index is mapped back to the triangle's place
    // in the list that was cooked. The range check comes before the table is read, as the kit
    // marks an unknown face with an index far beyond any mesh.
    if (hit.shape != nullptr && hit.shape->getTriangleMeshGeometry(mesh) && mesh.triangleMesh != nullptr &&
        hit.faceIndex < mesh.triangleMesh->getNbTriangles())
        out.faceID = static_cast<int32_t>(mesh.triangleMesh->getTrianglesRemap()[hit.faceIndex]);
    return out;
}

bool RaycastCallback::processTouches(const physx::PxRaycastHit* buffer, physx::PxU32 count)
{
    // The kit calls this each time the touch buffer fills and once more for the remainder: a
    // buffer of 4 would deliver 10 hits as 4, 4 and 2. The buffer is used again for the next
    // batch, so hits are converted and stored right away, and returning true asks for more.
    m_Results.reserve(m_Results.size() + count);
    for (physx::PxU32 i = 0; i < count; ++i)
        m_Results.push_back(ConvertRaycastHit(buffer[i]));
    return true;
}

// ---------------------------------------------------------------------------------------------
physx::PxQueryHitType::Enum CollectBroadphaseTerrain::preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                                                const physx::PxRigidActor* actor, physx::PxHitFlags& queryFlags)
{
    // Gathering happens as a side effect of filtering. Returning eNONE for each shape means that
    // the overlap itself never records a hit and needs no room for any. Height fields are set
    // aside without the layer, trigger or capacity tests; other shapes are dropped once the array
    // is full.
    BroadphaseCandidate candidate{const_cast<physx::PxRigidActor*>(actor), const_cast<physx::PxShape*>(shape), -1};
    if (shape->getGeometryType() == physx::PxGeometryType::eHEIGHTFIELD)
        m_HeightFields.push_back(candidate);
    else if (m_Count < m_Capacity && CastFilter::preFilter(filterData, shape, actor, queryFlags) != physx::PxQueryHitType::eNONE)
        m_Candidates[m_Count++] = candidate;
    return physx::PxQueryHitType::eNONE;
}

int CollectBroadphaseTerrain::Finish()
{
    const size_t heightFields = m_HeightFields.size();
    // Height fields fill the array from its end backward and take priority over other shapes. With
    // room for 4, 3 shapes and 2 height fields, the total is min(4, 5) = 4: the fields land in
    // slots 3 and 2, and the third shape is overwritten. With 1 shape and 2 fields, they take
    // slots 2 and 1 and nothing is lost.
    const int total = static_cast<int>(std::min<size_t>(static_cast<size_t>(m_Capacity), static_cast<size_t>(m_Count) + heightFields));
    for (size_t i = 0; i < heightFields && static_cast<int>(i) < total; ++i)
        m_Candidates[total - 1 - static_cast<int>(i)] = m_HeightFields[i];
    return total;
}

// ---------------------------------------------------------------------------------------------
bool PhysXRaycast::Raycast(const Ray& ray, RaycastHit& hit, float distance, uint32_t layerMask, int triggerInteraction)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(physx::PxQueryHitType::eBLOCK, layerMask, QueriesHitTriggers(triggerInteraction));
    // This buffer has no room for touches, so the one blocking hit is all it can return. The
    // caller's hit is left unchanged when the result is false.
    physx::PxRaycastBuffer buffer;
    const physx::PxQueryFilterData filterData(physx::PxFilterData(), kRaycastQueryFlags);
    scene->raycast(ToPxVector(ray.m_Origin), ToPxVector(ray.m_Direction), FiniteDistance(distance), buffer, kRaycastHitFlags, filterData, &filter, nullptr);
    if (!buffer.hasBlock)
        return false;
    hit = ConvertRaycastHit(buffer.block);
    return true;
}

void PhysXRaycast::RaycastAll(const Ray& ray, dynamic_array<RaycastHit, alignof(RaycastHit)>& hits, float distance, uint32_t layerMask,
                              int triggerInteraction)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // Without the manager (a bare world in tool code) the queries use scratch of their own.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    dynamic_array<RaycastHit> ownResults(kMemTempAlloc);
    physx::PxRaycastHit ownTouches[PhysicsManager::kQueryScratchSize];
    // The manager's arrays are shared by its queries, so a second query must not use them before
    // this one has copied its results out.
    dynamic_array<RaycastHit>& results = manager != nullptr ? manager->GetRaycastResults() : ownResults;
    physx::PxRaycastHit* touches = manager != nullptr ? manager->GetRaycastScratch() : ownTouches;
    results.clear();
    CastFilter filter(physx::PxQueryHitType::eTOUCH, layerMask, QueriesHitTriggers(triggerInteraction));
    RaycastCallback callback(touches, PhysicsManager::kQueryScratchSize, results);
    const physx::PxQueryFilterData filterData(physx::PxFilterData(), kRaycastQueryFlags);
    scene->raycast(ToPxVector(ray.m_Origin), ToPxVector(ray.m_Direction), FiniteDistance(distance), callback, kRaycastHitFlags, filterData, &filter, nullptr);
    // Hits are added behind whatever the caller's array already holds, in the order the kit
    // reported them. They are not sorted by distance.
    hits.reserve(hits.size() + results.size());
    for (const RaycastHit& hit : results)
        hits.push_back(hit);
    results.clear();
}

Palvo::GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    // A body speaks for all of its colliders: a hit on a collider in a child object gives the
    // object that carries the Rigidbody.
    if (Palvo::Component* body = hit.collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

int PhysXRaycast::IntersectSegments(const RaycastSegment* segments, int count, SegmentHit* hits, uint32_t layerMask, bool includeDynamic,
                                    int maxCandidates, int triggerInteraction, bool acceptZeroDistance)
{
    physx::PxScene* scene = GetPhysicsScene();
    // The caller's hits array needs room for count entries, since each segment can produce one.
    // Entries are packed: if segment 1 of 3 misses, hits[1] belongs to segment 2, and nothing in
    // the entry names its segment.
    if (maxCandidates <= 0 || count <= 0 || segments == nullptr || hits == nullptr || scene == nullptr)
        return 0;
    // One box around all the segments lets a single scene query serve the whole batch. Segments
    // far apart make that box large, and more shapes then compete for maxCandidates.
    Box all = SegmentBox(segments[0]);
    for (int i = 1; i < count; ++i)
    {
        const Box box = SegmentBox(segments[i]);
        all.minimum = Vector3f(std::fmin(all.minimum.x, box.minimum.x), std::fmin(all.minimum.y, box.minimum.y), std::fmin(all.minimum.z, box.minimum.z));
        all.maximum = Vector3f(std::fmax(all.maximum.x, box.maximum.x), std::fmax(all.maximum.y, box.maximum.y), std::fmax(all.maximum.z, box.maximum.z));
    }
    // Gives flat boxes some thickness, as the kit's box geometry needs half extents above zero. A
    // segment along x at y = 0 spans -1e-5 to 1e-5 in y afterwards.
    all.Grow(kSegmentGrowth);

    dynamic_array<BroadphaseCandidate> candidates(kMemTempAlloc);
    // The elements hold no values yet, so nothing past the count from Finish may be read.
    candidates.resize_uninitialized(static_cast<size_t>(maxCandidates));
    CollectBroadphaseTerrain collector(layerMask, QueriesHitTriggers(triggerInteraction), candidates.data(), maxCandidates);
    const Vector3f centre = (all.minimum + all.maximum) * 0.5f;
    const Vector3f half = (all.maximum - all.minimum) * 0.5f;
    physx::PxQueryFlags flags = physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::ePREFILTER;
    if (includeDynamic)
        flags |= physx::PxQueryFlag::eDYNAMIC;
    physx::PxHitBuffer<physx::PxOverlapHit> none;
    // The scene is read here just to run the collector's preFilter on each shape in the box; the
    // result buffer stays empty and is not looked at.
    scene->overlap(physx::PxBoxGeometry(ToPxVector(half)), physx::PxTransform(ToPxVector(centre)), none, physx::PxQueryFilterData(physx::PxFilterData(), flags),
                   &collector);
    const int found = collector.Finish();
    if (found == 0)
        return 0;

    dynamic_array<Box> boxes(kMemTempAlloc);
    boxes.resize_uninitialized(static_cast<size_t>(found));
    for (int i = 0; i < found; ++i)
    {
        // World bounds are fetched once per candidate and then reused for each segment.
        const physx::PxBounds3 b = candidates[i].shape->getWorldBounds();
        boxes[i] = Box{FromPxVector(b.minimum), FromPxVector(b.maximum)};
        boxes[i].Grow(kSegmentGrowth);
    }

    const physx::PxHitFlags hitFlags = physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL | (acceptZeroDistance ? 0u : physx::PxHitFlag::eDISTANCE);
    // The test below is a strict greater-than, so -1 lets a hit at distance 0 through and 0 turns
    // it away.
    const float shortestHit = acceptZeroDistance ? -1.0f : 0.0f;
    int written = 0;
    for (int s = 0; s < count; ++s)
    {
        const RaycastSegment& segment = segments[s];
        const Box box = SegmentBox(segment);
        const Vector3f delta = segment.end - segment.start;
        const float length = Magnitude(delta);
        // Written as a negation so that a NaN length is skipped as well. It also keeps the
        // division below away from zero.
        if (!(length > kShortestSegment))
            continue;
        const Vector3f direction = delta / length;
        bool best = false;
        physx::PxRaycastHit bestHit;
        const Collider* bestCollider = nullptr;
        for (int c = 0; c < found; ++c)
        {
            if (!box.Meets(boxes[c]))
                continue;
            const BroadphaseCandidate& candidate = candidates[c];
            physx::PxRaycastHit hit;
            if (RaycastShape(*candidate.shape, *candidate.actor, ToPxVector(segment.start), ToPxVector(direction), length, hitFlags, hit) == 0)
                continue;
            const Collider* collider = static_cast<const Collider*>(candidate.shape->userData);
            // A candidate must be strictly nearer to replace the best one: with distances 5, 3 and
            // 3, the second is kept. The negated comparisons also reject a NaN distance. Trigger
            // shapes are dropped here even if the filter let them in.
            if (!(hit.distance > shortestHit) || (best && !(hit.distance < bestHit.distance)) ||
                (candidate.shape->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE) != 0)
                continue;
            best = true;
            bestHit = hit;
            bestCollider = collider;
        }
        if (!best)
            continue;
        SegmentHit& out = hits[written++];
        out.point = FromPxVector(bestHit.position);
        out.normal = FromPxVector(bestHit.normal);
        out.colliderInstanceID = bestCollider != nullptr ? bestCollider->GetInstanceID() : 0;
        const Palvo::Component* body = bestCollider != nullptr ? bestCollider->GetAttachedRigidbody() : nullptr;
        // A collider without a body reports its own ID as the body's, so callers can group hits by
        // this field alone. Both are 0 when the shape has no collider.
        out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : out.colliderInstanceID;
    }
    return written;
}

// ---------------------------------------------------------------------------------------------
void CreatePhysXRaycast()
{
    // Calling this again creates no second instance; it makes the existing one current again.
    if (s_PhysXRaycast == nullptr)
        s_PhysXRaycast = PalvoNewObject<PhysXRaycast>(kMemPhysics, 16, __FILE__, __LINE__);
    SetIRaycast(s_PhysXRaycast);
}

void DestroyPhysXRaycast()
{
    // The pointer is cleared before the object goes, so no caller can reach a deleted instance,
    // and an implementation that someone else has installed is left in place. Resetting the static
    // lets CreatePhysXRaycast start afresh.
    if (GetIRaycast() == s_PhysXRaycast)
        SetIRaycast(nullptr);
    PalvoDeleteObject(s_PhysXRaycast, kMemPhysics);
    s_PhysXRaycast = nullptr;
}
