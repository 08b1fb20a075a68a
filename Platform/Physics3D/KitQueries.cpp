// Scene queries: rays, axis-aligned box overlaps and convex sweeps over the scene's broad phase,
// and the ray test of one geometry at a pose. The broad phase is walked with a stack of the
// query's own, so that queries from several threads may run at once between steps.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "Platform/Physics3D/KitInternal.h"
#include "Platform/Physics3D/PhysicsKitTesting.h"

namespace physx
{
namespace kit
{
namespace
{
// The unit direction, or false for a direction that is not finite or has no length.
bool UnitDirection(const PxVec3& direction, btVector3& out)
{
    if (!direction.isFinite())
        return false;
    out = ToBt(direction);
    // Finite components can still give an infinite length, because their squares may overflow: in
    // single precision 1e20 squared is already out of range. The negated comparison in the next
    // test also catches a length that is not a number.
    const btScalar length = out.length();
    if (!(length > btScalar(0)) || !std::isfinite(length))
        return false;
    out /= length;
    return true;
}

// A shape of a candidate object with its world pose.
struct PlacedShape
{
    ShapeImpl* shape;
    btTransform pose;
};

// Every kit shape a broad-phase object stands for: a shape's own object, or each body part of a
// dynamic actor at the actor's pose.
template<class Function>
void ForEachShapeOf(const btCollisionObject& object, Function function)
{
    // The user pointer leads to one shape only. Whether that shape owns this very object decides
    // if the object stands for it alone or for a whole actor. An object without a kit shape is
    // skipped.
    ShapeImpl* first = static_cast<ShapeImpl*>(object.getUserPointer());
    if (first == nullptr)
        return;
    if (first->OwnObject() == &object)
    {
        function(PlacedShape{first, object.getWorldTransform()});
        return;
    }
    const btTransform actorPose = ToBt(first->getActor()->getGlobalPose());
    const btAlignedObjectArray<ShapeImpl*>& shapes = first->Actor().shapes;
    // Shapes with an object of their own are left out, since the broad phase visits them
    // separately and they would be reported twice. The function returns false to end the walk over
    // this actor's shapes.
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i]->OwnObject() == nullptr && !function(PlacedShape{shapes[i], actorPose * ToBt(shapes[i]->getLocalPose())}))
            return;
}

// Overlaps have no distance: they all lie at 0.
template<class Hit>
PxReal DistanceOf(const Hit& hit)
{
    // Chosen at compile time, so hit types without a distance member still compile here.
    if constexpr (requires { hit.distance; })
        return hit.distance;
    else
        return 0.0f;
}

// The filtering and hit bookkeeping every query shares.
template<class Hit>
class QueryRun
{
public:
    // The filter data is kept by reference and must outlive the run. Building a run also clears
    // the callback's old results, so this has to happen before any hit is reported.
    QueryRun(PxHitCallback<Hit>& callback, const PxQueryFilterData& filterData, PxQueryFilterCallback* filter, btScalar limit)
        : m_Callback(callback), m_FilterData(filterData), m_Filter(filter)
    {
        this->limit = limit;
        m_Callback.hasBlock = false;
        m_Callback.nbTouches = 0;
    }

    // The hit type the shape may give, eNONE to skip it.
    PxQueryHitType::Enum PreFilter(const ShapeImpl& shape, PxHitFlags& hitFlags) const
    {
        // The cheap tests by flag and actor type come before the user's filter, which is thus
        // called only for shapes the query could accept.
        if ((shape.getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE) == 0)
            return PxQueryHitType::eNONE;
        const PxQueryFlags kind = shape.Actor().type == PxActorType::eRIGID_STATIC ? PxQueryFlag::eSTATIC : PxQueryFlag::eDYNAMIC;
        if ((m_FilterData.flags & kind) == 0)
            return PxQueryHitType::eNONE;
        if ((m_FilterData.flags & PxQueryFlag::ePREFILTER) != 0 && m_Filter != nullptr)
            return m_Filter->preFilter(m_FilterData.data, &shape, shape.getActor(), hitFlags);
        // Without a filter every accepted shape blocks, so touches arise only from a pre-filter or
        // a post-filter.
        return PxQueryHitType::eBLOCK;
    }

    void Report(Hit& hit, PxQueryHitType::Enum type)
    {
        // The post-filter sees the full hit, and its answer replaces the type the pre-filter gave;
        // it may even turn a hit into none.
        if ((m_FilterData.flags & PxQueryFlag::ePOSTFILTER) != 0 && m_Filter != nullptr)
            type = m_Filter->postFilter(m_FilterData.data, hit);
        if (type == PxQueryHitType::eBLOCK)
        {
            // Only a strictly nearer hit replaces the block, so the first of two equal ones stays.
            // For overlaps, where all distances are 0, that means the first block found is kept.
            if (m_Callback.hasBlock && !(DistanceOf(hit) < DistanceOf(m_Callback.block)))
                return;
            m_Callback.block = hit;
            m_Callback.hasBlock = true;
            // Later shapes are tested only up to the nearest block so far. With a block at 5 on a
            // ray of 20, the rest of the walk asks for hits within 5.
            limit = DistanceOf(hit);
            // Buffered touches behind the new block are dropped.
            PxU32 kept = 0;
            // Compacts the buffer in place and keeps order: with a block at 5, touches at 3, 8 and
            // 5 become 3 and 5. Only touches still in the buffer can be dropped; those already
            // handed over are out of reach.
            for (PxU32 i = 0; i < m_Callback.nbTouches; ++i)
                if (!(DistanceOf(m_Callback.touches[i]) > DistanceOf(hit)))
                    m_Callback.touches[kept++] = m_Callback.touches[i];
            m_Callback.nbTouches = kept;
            reported = true;
        }
        else if (type == PxQueryHitType::eTOUCH && m_Callback.maxNbTouches > 0 && !stopped)
        {
            if (m_Callback.hasBlock && DistanceOf(hit) > DistanceOf(m_Callback.block))
                return;
            // A full buffer is emptied into the callback to make room. The callback may then ask
            // to stop, in which case the new touch is not stored.
            if (m_Callback.nbTouches >= m_Callback.maxNbTouches)
                HandOver();
            if (stopped)
                return;
            m_Callback.touches[m_Callback.nbTouches++] = hit;
            reported = true;
        }
    }

    // Must be the last call of a run: it hands over the touches still buffered and then closes the
    // callback. The result tells whether any hit was accepted during the run.
    bool Finish()
    {
        if (m_Callback.nbTouches > 0 && !stopped)
            HandOver();
        m_Callback.finalizeQuery();
        return reported;
    }

    btScalar limit = 0;
    // Set when processTouches returns false. Bullet's tree walk has no way to end early, so the
    // visitors check this and return at once for the remaining leaves.
    bool stopped = false;
    bool reported = false;

private:
    void HandOver()
    {
        const PxU32 count = m_Callback.nbTouches;
        // Cleared before the call, so the buffer already counts as empty when the callback runs
        // and when the next touch is stored.
        m_Callback.nbTouches = 0;
        if (!m_Callback.processTouches(m_Callback.touches, count))
            stopped = true;
    }

    PxHitCallback<Hit>& m_Callback;
    const PxQueryFilterData& m_FilterData;
    PxQueryFilterCallback* m_Filter;
};

// The broad-phase leaves a ray (or a box moved along it) meets.
template<class Function>
struct LeafVisitor : btDbvt::ICollide
{
    // Keeps a reference to the function, which must therefore live until the walk is over; both
    // users keep it in a local variable.
    explicit LeafVisitor(Function& f) : function(f) {}
    void Process(const btDbvtNode* leaf) override
    {
        const btBroadphaseProxy* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        if (proxy != nullptr && proxy->m_clientObject != nullptr)
            function(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    Function& function;
};

template<class Function>
void WalkRay(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& direction, btScalar length, const btVector3& aabbMin,
             const btVector3& aabbMax, Function function)
{
    btVector3 inverse;
    // A zero component gets a very large inverse instead of a division by zero, which would bring
    // infinities into the slab test and from them values that are not numbers.
    for (int axis = 0; axis < 3; ++axis)
        inverse[axis] = direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[axis];
    // One bit per axis tells the slab test which face is met first: a component of -0.5 has the
    // inverse -2 and the sign 1.
    const unsigned int signs[3] = {inverse[0] < 0 ? 1u : 0u, inverse[1] < 0 ? 1u : 0u, inverse[2] < 0 ? 1u : 0u};
    const btVector3 to = from + direction * length;
    LeafVisitor<Function> visitor(function);
    btAlignedObjectArray<const btDbvtNode*> stack;
    // Bullet's broad phase keeps two trees, one for moving and one for resting objects. A query
    // has to walk both or it would miss part of the scene.
    for (int set = 0; set < 2; ++set)
    {
        const btDbvt& tree = broadphase.m_sets[set];
        // The direction must have unit length, because the length passed here limits the ray's
        // parameter, which equals distance only then. The two bounds widen every node on the way
        // down; both zero gives a plain ray.
        if (tree.m_root != nullptr)
            const_cast<btDbvt&>(tree).rayTestInternal(tree.m_root, from, to, inverse, const_cast<unsigned int*>(signs), length, aabbMin, aabbMax,
                                                      stack, visitor);
    }
}

// How far a ray from the origin can go before it leaves every bound of the scene.
btScalar SceneReach(const btDbvtBroadphase& broadphase, const btVector3& origin)
{
    bool any = false;
    btVector3 minimum, maximum;
    for (int set = 0; set < 2; ++set)
    {
        const btDbvtNode* root = broadphase.m_sets[set].m_root;
        if (root == nullptr)
            continue;
        if (!any)
        {
            minimum = root->volume.Mins();
            maximum = root->volume.Maxs();
            any = true;
        }
        else
        {
            minimum.setMin(root->volume.Mins());
            maximum.setMax(root->volume.Maxs());
        }
    }
    // An empty scene has no reach; the zero makes the callers skip the walk.
    if (!any)
        return 0;
    btVector3 far;
    // Takes the farther of the two bounds on each axis. With bounds of -10..10 and an origin at
    // 20, that is 30. From the centre of a cube of such bounds the result is the length of (10,
    // 10, 10), about 17.3, plus 1 so that the ray ends beyond the last bound.
    for (int axis = 0; axis < 3; ++axis)
        far[axis] = std::max(std::fabs(origin[axis] - minimum[axis]), std::fabs(origin[axis] - maximum[axis]));
    return far.length() + 1;
}

// The corners of the cooked triangle at the shape's scale and pose.
void TriangleCorners(const KitTriangleShape& shape, const btTransform& pose, int triangle, btVector3 corners[3])
{
    const TriangleMeshImpl& mesh = shape.Mesh();
    const btVector3 scale = shape.getLocalScaling();
    // The scale is applied per axis in the mesh's own space, before the pose turns and moves the
    // corner. The other order would stretch a rotated mesh along the world's axes.
    for (int k = 0; k < 3; ++k)
        corners[k] = pose(ToBt(mesh.Vertices()[static_cast<int>(mesh.Indices()[triangle * 3 + k])]) * scale);
}

// Bullet's closest hit of one shape, with its triangle. A triangle's front is the side that
// (v2 - v0) x (v1 - v0) points to, where the engine's meshes keep their normals; hits on the
// back are passed over.
struct ClosestOfShape : btCollisionWorld::RayResultCallback
{
    // Only a scaled triangle mesh sets the mesh pointer; for other shapes it stays null and the
    // side test is skipped. The pose is held by reference and must outlive the callback.
    ClosestOfShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& direction)
        : mesh(shape.getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE ? static_cast<const KitTriangleShape*>(&shape) : nullptr),
          pose(pose), direction(direction)
    {
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (mesh != nullptr && result.m_localShapeInfo != nullptr)
        {
            btVector3 c[3];
            TriangleCorners(*mesh, pose, result.m_localShapeInfo->m_triangleIndex, c);
            // Corners (0,0,0), (1,0,0), (0,1,0) give the cross product (0,0,1), so the front faces
            // -z. A ray along +z meets the front, its dot product being 1, and is kept; one along
            // -z gives -1 and is passed over. Returning the old fraction leaves the search range
            // as it was, so Bullet can still find triangles farther on.
            if (!((c[1] - c[0]).cross(c[2] - c[0]).dot(direction) > 0))
                return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        // Bullet's hasHit looks at this pointer, so without it a recorded hit would read as a
        // miss.
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
    const KitTriangleShape* mesh;
    const btTransform& pose;
    btVector3 direction;
    btVector3 normal{0, 0, 0};
    int triangle = -1;
};

// Whether the point lies inside (or on) a convex shape at the pose.
bool ConvexContains(const btConvexShape& shape, const btTransform& pose, const btVector3& point)
{
    // The point is moved into the shape's space, so the cases below can compare against plain
    // sizes there.
    const btVector3 local = pose.invXform(point);
    switch (shape.getShapeType())
    {
        case BOX_SHAPE_PROXYTYPE:
        {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return std::fabs(local.x()) <= h.x() && std::fabs(local.y()) <= h.y() && std::fabs(local.z()) <= h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return local.length2() <= btScalar(static_cast<const btSphereShape&>(shape).getRadius()) * static_cast<const btSphereShape&>(shape).getRadius();
        case CAPSULE_SHAPE_PROXYTYPE:
        {
            const btCapsuleShape& capsule = static_cast<const btCapsuleShape&>(shape);
            const int up = capsule.getUpAxis();
            btVector3 onAxis(0, 0, 0);
            // The nearest point of the capsule's inner segment decides. With half height 1, radius
            // 0.5 and the point (0.3, 1.2, 0) along y, the height is clamped to 1; the squared
            // distance 0.09 + 0.04 = 0.13 is below 0.25, so the point is inside.
            onAxis[up] = std::clamp(local[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
            return (local - onAxis).length2() <= capsule.getRadius() * capsule.getRadius();
        }
        default:
        {
            btGjkEpaSolver2::sResults results;
            // Hulls and other convex shapes have no closed formula here, so the general solver is
            // asked; its signed distance is negative inside.
            return btGjkEpaSolver2::SignedDistance(point, 0, &shape, pose, results) <= btScalar(0);
        }
    }
}

// A box in its own space by the slabs: the entry distance and the face's normal.
bool RayBox(const btVector3& h, const btTransform& pose, const btVector3& origin, const btVector3& direction, btScalar limit, btScalar& distance,
            btVector3& normal)
{
    const btVector3 o = pose.invXform(origin);
    // The transpose of a rotation is its inverse. The direction keeps its unit length, so
    // distances found in the box's space hold in the world as well.
    const btVector3 d = pose.getBasis().transpose() * direction;
    // The range on the ray that lies inside all slabs seen so far. Starting at the limit makes a
    // box that begins beyond it fail in the loop.
    btScalar enter = 0, leave = limit;
    int axisOfEntry = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to these faces never crosses them: it either stays between them all along
        // or misses the box. Handling it here also avoids dividing by zero.
        if (d[axis] == btScalar(0))
        {
            if (std::fabs(o[axis]) > h[axis])
                return false;
            continue;
        }
        btScalar t0 = (-h[axis] - o[axis]) / d[axis];
        btScalar t1 = (h[axis] - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // The last slab to be entered is where the ray gets into the box. For half extents of 1,
        // the origin (-3, 0, 0) and the direction +x, the x slab spans 2..4, so the entry is at 2
        // through the x faces.
        if (t0 > enter)
        {
            enter = t0;
            axisOfEntry = axis;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    // No slab was entered in front of the origin, so the ray started inside or on a face. RayShape
    // answers those origins before it calls this.
    if (axisOfEntry < 0)
        return false;
    btVector3 local(0, 0, 0);
    // The face met looks against the ray: travelling towards +x it is the -x face.
    local[axisOfEntry] = d[axisOfEntry] > 0 ? btScalar(-1) : btScalar(1);
    distance = enter;
    normal = pose.getBasis() * local;
    return true;
}

bool RaySphere(btScalar radius, const btTransform& pose, const btVector3& origin, const btVector3& direction, btScalar limit, btScalar& distance,
               btVector3& normal)
{
    const btVector3 m = origin - pose.getOrigin();
    // With a unit direction the quadratic's leading factor is 1, so the roots are -b plus or minus
    // the square root of b * b - c. For radius 1, the centre at 0 and a ray from (-3, 0, 0) along
    // +x: b = -3, c = 8, the discriminant is 1 and the nearer root is 3 - 1 = 2.
    const btScalar b = m.dot(direction);
    const btScalar c = m.length2() - radius * radius;
    const btScalar discriminant = b * b - c;
    if (discriminant < 0)
        return false;
    const btScalar t = -b - std::sqrt(discriminant);
    // The nearer root is not positive when the sphere is behind the origin or around it; the
    // second case is settled earlier in RayShape.
    if (!(t > 0) || t > limit)
        return false;
    distance = t;
    normal = (m + direction * t).normalized();
    return true;
}

// The ray against one shape at a pose, up to `limit`: its hit with position, normal, distance,
// and for a triangle mesh the cooked triangle and the barycentric coordinates.
bool RayShape(const btCollisionShape& shape, const btCollisionObject* object, const btTransform& pose, const btVector3& origin,
              const btVector3& direction, btScalar limit, PxRaycastHit& hit)
{
    btScalar distance = 0;
    btVector3 normal(0, 0, 0);
    // Set before any test, so shapes without triangles report no face and zero coordinates. On a
    // false result the other fields of the hit are not filled in.
    hit.faceIndex = 0xFFFFFFFFu;
    hit.u = hit.v = 0.0f;
    // This comes first because the box and sphere tests count an origin inside as a miss. Such an
    // origin is a hit at distance 0 whose normal points back along the ray. Triangle meshes are
    // not convex and have no inside here.
    if (shape.isConvex() && ConvexContains(static_cast<const btConvexShape&>(shape), pose, origin))
    {
        normal = -direction;
    }
    else if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE)
    {
        if (!RayBox(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), pose, origin, direction, limit, distance, normal))
            return false;
    }
    else if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    {
        if (!RaySphere(static_cast<const btSphereShape&>(shape).getRadius(), pose, origin, direction, limit, distance, normal))
            return false;
    }
    else
    {
        // Bullet's ray test works on a collision object, and the callback needs one to record a
        // hit and to turn normals. A lone geometry has none, so a temporary one carries its shape
        // and pose for the length of this block.
        btCollisionObject standIn;
        if (object == nullptr)
        {
            standIn.setCollisionShape(const_cast<btCollisionShape*>(&shape));
            standIn.setWorldTransform(pose);
            object = &standIn;
        }
        ClosestOfShape result(shape, pose, direction);
        // Tells Bullet to leave a triangle's normal as its winding gives it; the callback judges
        // the side by itself.
        result.m_flags = btTriangleRaycastCallback::kF_KeepUnflippedNormal;
        const btTransform from(btMatrix3x3::getIdentity(), origin);
        const btTransform to(btMatrix3x3::getIdentity(), origin + direction * limit);
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object), &shape, pose, result);
        if (!result.hasHit())
            return false;
        // Bullet gives a fraction of the segment from origin to limit: 0.25 of a limit of 20 is 5.
        distance = result.m_closestHitFraction * limit;
        normal = result.normal;
        if (shape.getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE && result.triangle >= 0)
        {
            const KitTriangleShape& mesh = static_cast<const KitTriangleShape&>(shape);
            btVector3 c[3];
            TriangleCorners(mesh, pose, result.triangle, c);
            const btVector3 point = origin + direction * distance;
            const btVector3 e1 = c[1] - c[0], e2 = c[2] - c[0], p = point - c[0];
            // Solves point = c0 + u * e1 + v * e2 through dot products. For e1 = (2,0,0), e2 =
            // (0,4,0) and p = (0.5,1,0): d11 = 4, d12 = 0, d22 = 16, p1 = 1 and p2 = 4, so u = 16
            // / 64 = 0.25 and v = 16 / 64 = 0.25.
            const btScalar d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), p1 = p.dot(e1), p2 = p.dot(e2);
            const btScalar denominator = d11 * d22 - d12 * d12;
            // A triangle flattened to a line, for example by its scale, has a zero denominator; u
            // and v then stay 0.
            if (denominator != btScalar(0))
            {
                hit.u = static_cast<PxReal>((d22 * p1 - d12 * p2) / denominator);
                hit.v = static_cast<PxReal>((d11 * p2 - d12 * p1) / denominator);
            }
            // The face's own normal at the shape's scale, towards the ray's origin.
            btVector3 face = e1.cross(e2);
            // A face without area has no direction to normalize, so Bullet's normal stays in use.
            if (face.length2() > btScalar(0))
                normal = face.normalized();
            if (normal.dot(direction) > 0)
                normal = -normal;
            // Counts the triangles kept in the record, not those of the caller's description; the
            // mesh's remap table relates the two.
            hit.faceIndex = static_cast<PxU32>(result.triangle);
        }
    }
    hit.distance = static_cast<PxReal>(distance);
    hit.position = FromBt(origin + direction * distance);
    hit.normal = FromBt(normal);
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
    return true;
}

// Returns true when the query must not run, and otherwise leaves the normalized direction in
// `unit`. An infinite distance passes, since the scene queries cut it to the scene's reach; the
// single-geometry query refuses it on its own.
bool RefuseRay(const char* operation, const PxVec3& origin, const PxVec3& direction, PxReal distance, btVector3& unit)
{
    if (!origin.isFinite() || !UnitDirection(direction, unit) || std::isnan(distance))
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "%s: the origin, direction or distance is not valid", operation);
        return true;
    }
    return false;
}

// The convex shape a sweep moves, on the stack of the caller.
struct SweptShape
{
    // A null shape afterwards means that the geometry cannot be swept. A concave shape is
    // destroyed here because the caller casts the result to a convex one.
    explicit SweptShape(const PxGeometry& geometry)
    {
        shape = CreateBulletShape(geometry);
        if (shape != nullptr && !shape->isConvex())
        {
            DestroyBulletShape(shape);
            shape = nullptr;
        }
    }
    ~SweptShape() { DestroyBulletShape(shape); }
    // Each object destroys its own shape, so a copy would destroy the same one twice.
    SweptShape(const SweptShape&) = delete;
    SweptShape& operator=(const SweptShape&) = delete;
    btCollisionShape* shape;
};

struct ClosestSweepOfShape : btCollisionWorld::ConvexResultCallback
{
    // Hits on either side of a triangle are taken, unlike in the ray's callback. Returning the
    // fraction narrows Bullet's search to nearer hits, so the fields end up describing the closest
    // one.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        m_closestHitFraction = result.m_hitFraction;
        normal = normalInWorldSpace ? result.m_hitNormalLocal : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        point = result.m_hitPointLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        hit = true;
        return result.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    int triangle = -1;
    bool hit = false;
};
}  // namespace

// ---------------------------------------------------------------------------------------------
bool SceneImpl::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall, PxHitFlags,
                        const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall, const void*) const
{
    btVector3 direction;
    if (RefuseRay("PxScene::raycast", origin, unitDir, distance, direction))
    {
        // The run that normally clears the callback does not exist yet, so a refused query clears
        // it here and no old hits remain.
        hitCall.hasBlock = false;
        hitCall.nbTouches = 0;
        return false;
    }
    const btVector3 from = ToBt(origin);
    // Bullet needs a finite ray: a longer one is cut where it leaves the scene's bounds.
    const btScalar length = std::min(btScalar(std::max(distance, 0.0f)), SceneReach(*m_Broadphase, from));
    QueryRun<PxRaycastHit> run(hitCall, filterData, filterCall, length);
    if (length > 0)
    {
        WalkRay(*m_Broadphase, from, direction, length, btVector3(0, 0, 0), btVector3(0, 0, 0), [&](const btCollisionObject& object) {
            if (run.stopped)
                return;
            ForEachShapeOf(object, [&](const PlacedShape& placed) {
                PxHitFlags flags = PxHitFlag::eDEFAULT | PxHitFlag::eUV;
                const PxQueryHitType::Enum type = run.PreFilter(*placed.shape, flags);
                if (type == PxQueryHitType::eNONE)
                    return true;
                PxRaycastHit hit;
                // Uses the run's current limit, which shrinks with each nearer block, while the
                // tree walk itself keeps the full length.
                if (!RayShape(*placed.shape->BulletShape(), &object, placed.pose, from, direction, run.limit, hit))
                    return true;
                // RayShape knows only the geometry, so the actor and shape are added here, before
                // the post-filter sees the hit.
                hit.actor = placed.shape->getActor();
                hit.shape = placed.shape;
                run.Report(hit, type);
                // False ends the walk over this actor's shapes; the check at the top of the
                // visitor covers the leaves after it.
                return !run.stopped;
            });
        });
    }
    return run.Finish();
}

bool SceneImpl::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall, const PxQueryFilterData& filterData,
                        PxQueryFilterCallback* filterCall) const
{
    const PxQuat& q = pose.q;
    // With x, y and z at 0 the quaternion is the identity whether w is 1 or -1. Only then is the
    // box its own axis-aligned bounds, which is all that the tests below compare.
    if (geometry.getType() != PxGeometryType::eBOX || !pose.isFinite() || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f ||
        !static_cast<const PxBoxGeometry&>(geometry).halfExtents.isFinite())
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxScene::overlap: only a finite box without rotation is supported");
        hitCall.hasBlock = false;
        hitCall.nbTouches = 0;
        return false;
    }
    const btVector3 centre = ToBt(pose.p);
    // Absolute values keep the minimum below the maximum even for negative half extents.
    const btVector3 half = ToBt(static_cast<const PxBoxGeometry&>(geometry).halfExtents).absolute();
    const btVector3 minimum = centre - half, maximum = centre + half;
    QueryRun<PxOverlapHit> run(hitCall, filterData, filterCall, 0);
    auto visit = [&](const btCollisionObject& object) {
        if (run.stopped)
            return;
        ForEachShapeOf(object, [&](const PlacedShape& placed) {
            PxHitFlags flags = 0;
            const PxQueryHitType::Enum type = run.PreFilter(*placed.shape, flags);
            if (type == PxQueryHitType::eNONE)
                return true;
            btVector3 shapeMin, shapeMax;
            placed.shape->BulletShape()->getAabb(placed.pose, shapeMin, shapeMax);
            // The tree's bounds may be larger than the shape's, and an actor's bounds cover all of
            // its shapes, so each shape's own bounds are tested again. The test ends there: a
            // turned or round shape counts as overlapping once its bounds do, and bounds that
            // merely touch count too.
            if (!TestAabbAgainstAabb2(minimum, maximum, shapeMin, shapeMax))
                return true;
            PxOverlapHit hit;
            hit.actor = placed.shape->getActor();
            hit.shape = placed.shape;
            run.Report(hit, type);
            return !run.stopped;
        });
    };
    LeafVisitor<decltype(visit)> visitor(visit);
    const btDbvtVolume volume = btDbvtVolume::FromMM(minimum, maximum);
    for (int set = 0; set < 2; ++set)
    {
        const btDbvt& tree = m_Broadphase->m_sets[set];
        if (tree.m_root != nullptr)
            tree.collideTV(tree.m_root, volume, visitor);
    }
    return run.Finish();
}

bool SceneImpl::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance, PxSweepCallback& hitCall,
                      PxHitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    // Cleared at once because several returns below come before a run exists.
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    btVector3 direction;
    if (RefuseRay("PxScene::sweep", pose.p, unitDir, distance, direction) || !pose.q.isFinite())
        return false;
    SweptShape swept(geometry);
    if (swept.shape == nullptr)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxScene::sweep: only a convex geometry can be swept");
        return false;
    }
    const btTransform start = ToBt(pose);
    // The reach is measured from the pose's origin, the point whose path the tree walk follows.
    const btScalar length = std::min(btScalar(std::max(distance, 0.0f)), SceneReach(*m_Broadphase, start.getOrigin()));
    QueryRun<PxSweepHit> run(hitCall, filterData, filterCall, length);
    if (length <= 0)
        return run.Finish();
    // The swept shape's bounds about its own origin widen every leaf the ray meets.
    btVector3 boundsMin, boundsMax;
    // Only the rotation is used, so the bounds lie about the origin. A sphere of radius 0.5 gives
    // -0.5..0.5, and a leaf spanning 2..3 is then met from 1.5 to 3.5, just where the sphere could
    // touch it.
    swept.shape->getAabb(btTransform(start.getBasis()), boundsMin, boundsMax);
    const btConvexShape* cast = static_cast<const btConvexShape*>(swept.shape);
    WalkRay(*m_Broadphase, start.getOrigin(), direction, length, boundsMin, boundsMax, [&](const btCollisionObject& object) {
        if (run.stopped)
            return;
        ForEachShapeOf(object, [&](const PlacedShape& placed) {
            PxHitFlags flags = PxHitFlag::eDEFAULT;
            const PxQueryHitType::Enum type = run.PreFilter(*placed.shape, flags);
            if (type == PxQueryHitType::eNONE)
                return true;
            PxSweepHit hit;
            const btCollisionShape& target = *placed.shape->BulletShape();
            bool initialOverlap = false;
            if (target.isConvex())
            {
                btGjkEpaSolver2::sResults results;
                // Convex targets are first checked for an overlap at the start pose. The vector is
                // only the solver's first guess for a direction. Triangle meshes skip this and
                // rely on the cast below.
                initialOverlap = btGjkEpaSolver2::Penetration(cast, start, static_cast<const btConvexShape*>(&target), placed.pose,
                                                              btVector3(1, 0, 0), results);
            }
            if (initialOverlap)
            {
                // There is no single point of contact at the start, so the hit gets distance 0,
                // the pose's own position and a normal against the motion.
                hit.distance = 0.0f;
                hit.position = pose.p;
                hit.normal = FromBt(-direction);
            }
            else
            {
                // Ends at the current limit, so the fraction below is a share of that same limit.
                // It must be turned into a distance before Report, which may shrink the limit.
                const btTransform end(start.getBasis(), start.getOrigin() + direction * run.limit);
                ClosestSweepOfShape result;
                btCollisionWorld::objectQuerySingle(cast, start, end, const_cast<btCollisionObject*>(&object), &target, placed.pose, result, 0);
                if (!result.hit)
                    return true;
                hit.distance = static_cast<PxReal>(result.m_closestHitFraction * run.limit);
                hit.position = FromBt(result.point);
                // A contact without a usable normal falls back to the one against the motion,
                // which avoids normalizing a zero vector.
                hit.normal = FromBt(result.normal.length2() > 0 ? result.normal.normalized() : -direction);
                if (target.getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE && result.triangle >= 0)
                    hit.faceIndex = static_cast<PxU32>(result.triangle);
            }
            hit.flags = PxHitFlag::eDEFAULT;
            hit.actor = placed.shape->getActor();
            hit.shape = placed.shape;
            run.Report(hit, type);
            return !run.stopped;
        });
    });
    return run.Finish();
}
}  // namespace kit

PxTransform PxShapeExt::getGlobalPose(const PxShape& shape, const PxRigidActor& actor)
{
    // The local pose applies first and the actor's second. With the actor at (10, 0, 0) turned 90
    // degrees about z, a shape at local (1, 0, 0) lies at (10, 1, 0). Swapping the factors would
    // turn the actor's position as well.
    return kit::FromBt(kit::ToBt(actor.getGlobalPose()) * kit::ToBt(shape.getLocalPose()));
}

PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose, PxReal maxDist,
                               PxHitFlags, PxU32 maxHits, PxRaycastHit* rayHits)
{
    btVector3 direction;
    // An infinite distance is refused here: there are no scene bounds to cut it to, and the end of
    // Bullet's ray is computed from it.
    if (kit::RefuseRay("PxGeometryQuery::raycast", origin, unitDir, maxDist, direction) || !pose.isFinite() || !std::isfinite(maxDist))
        return 0;
    // The comparison is written so that zero passes; a ray of length 0 can still report a convex
    // shape around its origin.
    if (maxHits == 0 || rayHits == nullptr || !(maxDist >= 0.0f))
        return 0;
    btCollisionShape* shape = nullptr;
    switch (geometry.getType())
    {
        case PxGeometryType::eTRIANGLEMESH:
        case PxGeometryType::eCONVEXMESH:
        case PxGeometryType::eBOX:
        case PxGeometryType::eSPHERE:
        case PxGeometryType::eCAPSULE:
            shape = kit::CreateBulletShape(geometry);
            break;
        default:
            // Height fields and planes are not made by this kit.
            return 0;
    }
    if (shape == nullptr)
        return 0;
    PxRaycastHit hit;
    // No collision object exists for a bare geometry, so null is passed and RayShape makes a
    // temporary one where Bullet needs it.
    const bool found = kit::RayShape(*shape, nullptr, kit::ToBt(pose), kit::ToBt(origin), direction, maxDist, hit);
    // Destroyed before the result is looked at, so that hit and miss both release it; the hit
    // holds nothing that points into the shape.
    kit::DestroyBulletShape(shape);
    if (!found)
        return 0;
    // At most one hit is given, the nearest, however many the caller has room for.
    rayHits[0] = hit;
    return 1;
}
void* PxGetBulletWorldForTesting(PxScene& scene)
{
    // The pointer is converted to the collision world base before it becomes void. The receiver
    // must cast it back to exactly that type, as a base may lie at another address than the whole
    // object.
    return static_cast<btCollisionWorld*>(&static_cast<kit::SceneImpl&>(scene).World());
}
}  // namespace physx
