/*
 * Groups wheels into one kit vehicle per body and simulates all vehicles in each step. Attaching
 * or detaching a wheel changes the body's wheel list and builds its vehicle again from that list,
 * so wheel indices follow list order. Changes to filter records are only queued; UpdateVehicles
 * writes them out first, then casts the suspension rays and moves the vehicles. State lives in one
 * static record that must be prepared with a scene before rays can be cast.
 */
#include "Runtime/Physics/WheelVehicles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The vectors vehicles, bodies, wheels, wheelResultStorage and wheelResults are parallel: slot i
// of each belongs to one vehicle, and bodies[i] stores i as its vehicle index. Whatever adds,
// moves or drops a slot has to do it in all five.
PhysicsVehicleState s_Vehicles;

constexpr size_t kInitialRoom = 256;
constexpr uint32_t kInitialRaycastCapacity = 128;
constexpr uint32_t kRaycastCapacitySlack = 32;
// Either side of a ray test with this bit set in word 2 makes the pre-filter drop the hit.
constexpr physx::PxU32 kNoCollisionBit = 0x10;

// The raycast buffer's header, as the batch query's memory is described in it.
struct RaycastBufferHeader
{
    physx::PxRaycastQueryResult* results;
    physx::PxRaycastHit* hits;
    physx::PxBatchQueryPreFilterShader shader;
    uint32_t zero[2];
    uint32_t capacity;
};
// The block is laid out with the fixed byte budgets, while the arrays in it are indexed by the
// real type sizes. A type larger than its budget would let results run into the hits, or hits past
// the end of the block.
static_assert(sizeof(RaycastBufferHeader) <= kVehicleRaycastHeaderBytes);
static_assert(sizeof(physx::PxRaycastQueryResult) <= kVehicleRaycastResultBytes);
static_assert(sizeof(physx::PxRaycastHit) <= kVehicleRaycastHitBytes);

RaycastBufferHeader* Header()
{
    return static_cast<RaycastBufferHeader*>(s_Vehicles.raycastBuffer);
}

void MakeRaycastBuffer(physx::PxScene& scene, uint32_t capacity)
{
    const size_t bytes = kVehicleRaycastHeaderBytes + size_t(kVehicleRaycastResultBytes + kVehicleRaycastHitBytes) * capacity;
    auto* block = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemPhysics, bytes, 16));
    // Without memory the batch query stays null and the capacity zero, so UpdateVehicles skips the
    // simulation and tries again in a later step while there are wheels.
    if (block == nullptr)
        return;
    std::memset(block, 0, bytes);
    auto* header = reinterpret_cast<RaycastBufferHeader*>(block);
    header->results = reinterpret_cast<physx::PxRaycastQueryResult*>(block + kVehicleRaycastHeaderBytes);
    header->hits = reinterpret_cast<physx::PxRaycastHit*>(block + kVehicleRaycastHeaderBytes + size_t(kVehicleRaycastResultBytes) * capacity);
    header->shader = &VehicleRaycastPreFilter;
    header->capacity = capacity;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        new (&header->results[i]) physx::PxRaycastQueryResult();
        new (&header->hits[i]) physx::PxRaycastHit();
    }
    s_Vehicles.raycastBuffer = block;
    s_Vehicles.raycastCapacity = capacity;
    physx::PxBatchQueryDesc desc(capacity);
    desc.queryMemory.userRaycastResultBuffer = header->results;
    desc.queryMemory.userRaycastTouchBuffer = header->hits;
    desc.queryMemory.raycastTouchBufferSize = capacity;
    desc.preFilterShader = &VehicleRaycastPreFilter;
    s_Vehicles.batchQuery = scene.createBatchQuery(desc);
}

void FreeRaycastBuffer()
{
    // The query goes before the block because it was given pointers into it. Everything is set to
    // null or zero afterwards, so a second call does nothing.
    if (s_Vehicles.batchQuery != nullptr)
        s_Vehicles.batchQuery->release();
    s_Vehicles.batchQuery = nullptr;
    if (s_Vehicles.raycastBuffer != nullptr)
        PALVO_FREE(kMemPhysics, s_Vehicles.raycastBuffer);
    s_Vehicles.raycastBuffer = nullptr;
    s_Vehicles.raycastCapacity = 0;
}

bool IsDirty(int index)
{
    const size_t word = static_cast<size_t>(index) >> 5;
    // One bit per vehicle: index 37 is bit 5 of word 1. An index beyond the stored words counts as
    // not dirty.
    return word < s_Vehicles.dirtyBits.size() && (s_Vehicles.dirtyBits[word] >> (index & 31) & 1u) != 0;
}

// Word 2 of a vehicle's records: its index + 1 above the collider's own flags.
physx::PxFilterData MarkedWithVehicle(physx::PxFilterData data, int index)
{
    // The + 1 leaves 0 to mean no vehicle, and masking the old upper half lets a record be marked
    // again after its vehicle has moved. Index 2 over flags 0x10 gives 0x00030010.
    data.word2 = (static_cast<physx::PxU32>(index + 1) << 16) | (data.word2 & 0xFFFFu);
    return data;
}

void RefreshVehicleFilterData(int index)
{
    physx::PxVehicleNoDrive* vehicle = s_Vehicles.vehicles[static_cast<size_t>(index)];
    physx::PxRigidDynamic* actor = vehicle->getRigidDynamicActor();
    physx::PxShape* shapes[8];
    for (physx::PxU32 start = 0;; start += 8)
    {
        const physx::PxU32 got = actor->getShapes(shapes, 8, start);
        for (physx::PxU32 i = 0; i < got; ++i)
            shapes[i]->setQueryFilterData(MarkedWithVehicle(shapes[i]->getQueryFilterData(), index));
        // A short batch ends the walk. With exactly 8 shapes the second read returns 0 and stops
        // it.
        if (got < 8)
            break;
    }
    // The suspension rays carry the same mark as the body's shapes, which is how the pre-filter
    // recognises a wheel's own body.
    physx::PxVehicleWheelsSimData& data = vehicle->wheelsSimData();
    for (physx::PxU32 i = 0; i < data.getNbWheels(); ++i)
        data.setSceneQueryFilterData(i, MarkedWithVehicle(data.getSceneQueryFilterData(i), index));
}

physx::PxVec3 WheelPx(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3f WheelVector(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Vector3f RotateByPx(const physx::PxQuat& q, const Vector3f& v)
{
    return RotateVectorByQuat(Quaternionf(q.x, q.y, q.z, q.w), v);
}

Transform& WheelTransformOf(const Palvo::Component& component)
{
    return *static_cast<Transform*>(component.GetGameObject().FindTransform());
}

int VehicleIndexOf(const WheelCollider& wheel)
{
    return wheel.m_AttachedBody != nullptr ? wheel.m_AttachedBody->GetVehicleIndex() : -1;
}

void ClearAttachments(int index)
{
    // Clears the wheels directly and leaves the list alone; DetachWheel would change the list
    // during this walk and rebuild the vehicle for each wheel.
    for (WheelCollider* wheel : s_Vehicles.wheels[static_cast<size_t>(index)])
    {
        wheel->m_AttachedBody = nullptr;
        wheel->m_WheelIndex = -1;
    }
}

// The vehicle at index goes; the last vehicle takes its place (with its dirty mark).
void RemoveVehicle(int index)
{
    const size_t i = static_cast<size_t>(index);
    // Null here when RebuildVehicle failed to make a vehicle; the old one's wheels have already
    // been taken off the count then.
    if (physx::PxVehicleNoDrive* vehicle = s_Vehicles.vehicles[i])
    {
        s_Vehicles.wheelCount -= static_cast<int>(vehicle->getNbWheels());
        vehicle->release();
    }
    // Has to come before the slot is overwritten, or the departing body would keep its index.
    s_Vehicles.bodies[i]->SetVehicle(nullptr, -1);
    // Filling the gap from the end keeps the arrays dense for the kit calls. With vehicles 0 to 3,
    // removing 1 puts 3 into slot 1, and removing 3 only shortens the arrays.
    const size_t last = s_Vehicles.vehicles.size() - 1;
    if (i != last)
    {
        const bool lastDirty = IsDirty(static_cast<int>(last));
        s_Vehicles.vehicles[i] = s_Vehicles.vehicles[last];
        s_Vehicles.bodies[i] = s_Vehicles.bodies[last];
        s_Vehicles.wheels[i] = std::move(s_Vehicles.wheels[last]);
        // Moving the vector keeps its buffer, so the result pointer copied next still points at
        // the moved vehicle's wheel results.
        s_Vehicles.wheelResultStorage[i] = std::move(s_Vehicles.wheelResultStorage[last]);
        s_Vehicles.wheelResults[i] = s_Vehicles.wheelResults[last];
        // The moved wheels need no change: they find their vehicle through the body, and their
        // places within it stay the same.
        s_Vehicles.bodies[i]->SetVehicle(s_Vehicles.vehicles[i], index);
        // Its records still carry the old index.
        if (lastDirty || s_Vehicles.vehicles[i] != nullptr)
            MarkVehicleDirty(index);
    }
    s_Vehicles.vehicles.pop_back();
    s_Vehicles.bodies.pop_back();
    s_Vehicles.wheels.pop_back();
    s_Vehicles.wheelResultStorage.pop_back();
    s_Vehicles.wheelResults.pop_back();
}

// The vehicle of the body at index made again for its wheels, in their order.
void RebuildVehicle(int index)
{
    const size_t i = static_cast<size_t>(index);
    Rigidbody& body = *s_Vehicles.bodies[i];
    if (physx::PxVehicleNoDrive* old = s_Vehicles.vehicles[i])
    {
        // The count comes from the old vehicle and not from the wheel list, which already contains
        // the added wheel or lacks the removed one.
        s_Vehicles.wheelCount -= static_cast<int>(old->getNbWheels());
        old->release();
        s_Vehicles.vehicles[i] = nullptr;
    }
    std::vector<WheelCollider*>& wheels = s_Vehicles.wheels[i];
    const physx::PxU32 count = static_cast<physx::PxU32>(wheels.size());
    physx::PxVehicleWheelsSimData* data = physx::PxVehicleWheelsSimData::allocate(count);
    physx::PxVehicleNoDrive* vehicle = nullptr;
    if (data != nullptr && GetPhysicsSdk() != nullptr)
    {
        // The conjugate of a unit rotation is its inverse, so this turns world directions into the
        // body's axes.
        const Quaternionf toBody = Conjugate(WheelTransformOf(body).GetWorldRotation());
        for (physx::PxU32 w = 0; w < count; ++w)
        {
            const WheelCollider& wheel = *wheels[w];
            physx::PxVehicleWheelData wheelData;
            wheelData.mMass = wheel.m_Mass;
            wheelData.mDampingRate = wheel.m_WheelDampingRate;
            data->setWheelData(w, wheelData);
            physx::PxVehicleSuspensionData spring;
            spring.mSpringStrength = wheel.m_SuspensionSpring.spring;
            spring.mSpringDamperRate = wheel.m_SuspensionSpring.damper;
            data->setSuspensionData(w, spring);
            // The wheel travels down its own Transform, seen from the body.
            const Vector3f down = RotateVectorByQuat(toBody, RotateVectorByQuat(WheelTransformOf(wheel).GetWorldRotation(), Vector3f(0.0f, -1.0f, 0.0f)));
            data->setSuspTravelDirection(w, WheelPx(down));
            // This record has no vehicle mark yet; the MarkVehicleDirty call further down queues
            // it for one.
            data->setSceneQueryFilterData(w, wheel.QueryFilterData());
        }
        vehicle = physx::PxVehicleNoDrive::create(*GetPhysicsSdk(), body.GetActor(), *data);
    }
    if (data != nullptr)
        data->free();
    if (vehicle == nullptr)
    {
        // On failure all wheels of the body become detached, not just the one that caused the
        // rebuild. The attachments have to be cleared first, because RemoveVehicle drops the list
        // that names the wheels.
        ClearAttachments(index);
        RemoveVehicle(index);
        return;
    }
    s_Vehicles.vehicles[i] = vehicle;
    s_Vehicles.wheelCount += static_cast<int>(count);
    s_Vehicles.wheelResultStorage[i].assign(count, physx::PxWheelQueryResult());
    // Taken after assign, which may move the buffer. UpdateVehicles hands this pointer to the kit
    // to be filled.
    s_Vehicles.wheelResults[i].wheelQueryResults = s_Vehicles.wheelResultStorage[i].data();
    s_Vehicles.wheelResults[i].nbWheelQueryResults = count;
    body.SetVehicle(vehicle, index);
    // The body's vehicle and these indices have to be set before the sprung masses are computed,
    // since UpdateWheelGeometry returns early without them. After a detach, wheels behind the
    // removed one move down by one.
    for (physx::PxU32 w = 0; w < count; ++w)
        wheels[w]->m_WheelIndex = static_cast<int>(w);
    MarkVehicleDirty(index);
    UpdateVehicleSprungMasses(body, *vehicle, body.GetMass());
}
}  // namespace

PhysicsVehicleState& GetVehicleState()
{
    return s_Vehicles;
}

void PrepareVehicleState(physx::PxScene& scene)
{
    s_Vehicles.vehicles.reserve(kInitialRoom);
    s_Vehicles.wheelResults.reserve(kInitialRoom);
    s_Vehicles.dirtyList.reserve(kInitialRoom);
    // One bit per vehicle, so 256 / 32 = 8 words cover indices 0 to 255; MarkVehicleDirty adds
    // words beyond that.
    s_Vehicles.dirtyBits.resize(kInitialRoom / 32, 0u);
    s_Vehicles.wheelCount = 0;
    MakeRaycastBuffer(scene, kInitialRaycastCapacity);
    // A table for one tire type and one surface type. If it can't be allocated, UpdateVehicles
    // neither casts rays nor moves vehicles.
    s_Vehicles.frictionPairs = physx::PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    if (s_Vehicles.frictionPairs != nullptr)
    {
        const physx::PxMaterial* anySurface = nullptr;
        const physx::PxVehicleDrivableSurfaceType type = 0;
        s_Vehicles.frictionPairs->setup(1, 1, &anySurface, &type);
    }
}

// Bodies and attached wheels must still exist here, because their links to the vehicles are reset.
// The vectors other than dirtyBits keep their capacity; FreeVehicleStorage gives that back.
void ReleaseVehicleState()
{
    FreeRaycastBuffer();
    if (s_Vehicles.frictionPairs != nullptr)
        s_Vehicles.frictionPairs->release();
    s_Vehicles.frictionPairs = nullptr;
    for (size_t i = 0; i < s_Vehicles.vehicles.size(); ++i)
    {
        ClearAttachments(static_cast<int>(i));
        if (s_Vehicles.vehicles[i] != nullptr)
            s_Vehicles.vehicles[i]->release();
        s_Vehicles.bodies[i]->SetVehicle(nullptr, -1);
    }
    s_Vehicles.vehicles.clear();
    s_Vehicles.wheelResults.clear();
    s_Vehicles.bodies.clear();
    s_Vehicles.wheels.clear();
    s_Vehicles.wheelResultStorage.clear();
    s_Vehicles.dirtyList.clear();
    s_Vehicles.dirtyBits.clear();
    s_Vehicles.dirtyBits.shrink_to_fit();
    s_Vehicles.wheelCount = 0;
}

void FreeVehicleStorage()
{
    // Swapping with an empty temporary returns the memory, which clear() would keep.
    std::vector<physx::PxVehicleNoDrive*>().swap(s_Vehicles.vehicles);
    std::vector<physx::PxVehicleWheelQueryResult>().swap(s_Vehicles.wheelResults);
    std::vector<int>().swap(s_Vehicles.dirtyList);
    std::vector<uint32_t>().swap(s_Vehicles.dirtyBits);
    std::vector<Rigidbody*>().swap(s_Vehicles.bodies);
    std::vector<std::vector<WheelCollider*>>().swap(s_Vehicles.wheels);
    std::vector<std::vector<physx::PxWheelQueryResult>>().swap(s_Vehicles.wheelResultStorage);
}

void UpdateVehicles(float dt)
{
    s_Vehicles.refreshes = 0;
    for (int index : s_Vehicles.dirtyList)
    {
        // The bit is cleared on refresh, so an index queued twice is handled once. Indices past
        // the end belong to vehicles removed since they were queued.
        if (!IsDirty(index) || static_cast<size_t>(index) >= s_Vehicles.vehicles.size())
            continue;
        s_Vehicles.dirtyBits[static_cast<size_t>(index) >> 5] &= ~(1u << (index & 31));
        RefreshVehicleFilterData(index);
        ++s_Vehicles.refreshes;
    }
    s_Vehicles.dirtyList.clear();
    // Skipped indices still have their bits. Left set, they would make MarkVehicleDirty treat a
    // later vehicle in that slot as already queued and never queue it.
    std::fill(s_Vehicles.dirtyBits.begin(), s_Vehicles.dirtyBits.end(), 0u);

    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // One ray result per wheel is needed. The 129th wheel outgrows the initial 128, and the new
    // buffer holds 129 + 32 = 161, so the next few wheels cause no new allocation.
    if (s_Vehicles.raycastCapacity < static_cast<uint32_t>(std::max(s_Vehicles.wheelCount, 0)))
    {
        FreeRaycastBuffer();
        MakeRaycastBuffer(*scene, static_cast<uint32_t>(s_Vehicles.wheelCount) + kRaycastCapacitySlack);
    }
    if (s_Vehicles.vehicles.empty() || s_Vehicles.batchQuery == nullptr || s_Vehicles.frictionPairs == nullptr)
        return;
    const physx::PxU32 count = static_cast<physx::PxU32>(s_Vehicles.vehicles.size());
    // The rays go first because the update works from what they hit.
    physx::PxVehicleSuspensionRaycasts(s_Vehicles.batchQuery, count, s_Vehicles.vehicles.data(), s_Vehicles.raycastCapacity, Header()->results);
    physx::PxVehicleUpdates(dt, scene->getGravity(), *s_Vehicles.frictionPairs, count, s_Vehicles.vehicles.data(), s_Vehicles.wheelResults.data());
}

void MarkVehicleDirty(int index)
{
    // Bodies without a vehicle pass -1, which is ignored.
    if (index < 0)
        return;
    const size_t word = static_cast<size_t>(index) >> 5;
    // Index 256 lies in word 8, so the vector grows to 9 words.
    if (word >= s_Vehicles.dirtyBits.size())
        s_Vehicles.dirtyBits.resize(word + 1, 0u);
    if (IsDirty(index))
        return;
    s_Vehicles.dirtyList.push_back(index);
    s_Vehicles.dirtyBits[word] |= 1u << (index & 31);
}

// Takes a collider's shape out of the stored wheel contacts so that none keeps pointing at it. It
// has to run while the collider still has its shape; with a null shape there is nothing to compare
// and the contacts stay.
void ForgetWheelContactsOfCollider(const Collider& collider)
{
    const physx::PxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    for (physx::PxVehicleWheelQueryResult& vehicle : s_Vehicles.wheelResults)
        for (physx::PxU32 i = 0; i < vehicle.nbWheelQueryResults; ++i)
        {
            physx::PxWheelQueryResult& wheel = vehicle.wheelQueryResults[i];
            if (wheel.tireContactShape != shape)
                continue;
            wheel.tireContactShape = nullptr;
            wheel.tireContactActor = nullptr;
            wheel.isInAir = true;
        }
}

// Shares the body's mass among the enabled wheels according to where they stand around the centre
// of mass. The body must already carry its vehicle index; otherwise nothing happens.
void UpdateVehicleSprungMasses(Rigidbody& body, physx::PxVehicleNoDrive& vehicle, float mass)
{
    const int index = body.GetVehicleIndex();
    if (index < 0)
        return;
    const std::vector<WheelCollider*>& wheels = s_Vehicles.wheels[static_cast<size_t>(index)];
    physx::PxVehicleWheelsSimData& data = vehicle.wheelsSimData();
    std::vector<physx::PxVec3> offsets;
    std::vector<physx::PxU32> ids;
    for (physx::PxU32 w = 0; w < data.getNbWheels() && w < wheels.size(); ++w)
    {
        if (data.getIsWheelDisabled(w))
            continue;
        // The solver reads the wheel centres, so they are brought up to date first.
        UpdateWheelGeometry(*wheels[w]);
        offsets.push_back(data.getWheelCentreOffset(w));
        ids.push_back(w);
    }
    if (ids.empty())
        return;
    const float n = static_cast<float>(ids.size());
    std::vector<float> masses(ids.size(), mass / n);
    // The wheel offsets are measured from the centre of mass, which is why that is passed as the
    // origin. The 1 selects y as the axis of gravity.
    const bool solved = physx::PxVehicleComputeSprungMasses(static_cast<physx::PxU32>(ids.size()), offsets.data(), physx::PxVec3(), mass, 1, masses.data());
    // One negative share, as with a centre of mass outside the wheels, discards the whole solution
    // for an equal split: 1200 on four wheels gives 300 each.
    if (!solved || std::any_of(masses.begin(), masses.end(), [](float m) { return m < 0.0f; }))
        std::fill(masses.begin(), masses.end(), mass / n);
    for (size_t k = 0; k < ids.size(); ++k)
    {
        physx::PxVehicleSuspensionData spring = data.getSuspensionData(ids[k]);
        // Keeps the mass on each spring above zero.
        spring.mSprungMass = std::max(masses[k], 1e-5f);
        data.setSuspensionData(ids[k], spring);
    }
}

void UpdateWheelGeometry(WheelCollider& wheel)
{
    Rigidbody* body = wheel.m_AttachedBody;
    physx::PxVehicleNoDrive* vehicle = body != nullptr ? body->GetVehicle() : nullptr;
    if (vehicle == nullptr || wheel.m_WheelIndex < 0 || body->GetActor() == nullptr)
        return;
    const physx::PxU32 id = static_cast<physx::PxU32>(wheel.m_WheelIndex);
    physx::PxVehicleWheelsSimData& data = vehicle->wheelsSimData();
    Transform& transform = WheelTransformOf(wheel);
    const float sy = transform.GetLossyScale().y;
    // Radius and travel follow only the y scale and never reach zero, even with a flattened
    // Transform.
    const float r = std::max(std::fabs(wheel.m_Radius * sy), 1e-5f);
    const float d = std::max(std::fabs(wheel.m_SuspensionDistance * sy), 1e-5f);
    const float f = wheel.m_ForceAppPointDistance * std::fabs(sy);
    const float target = wheel.m_SuspensionSpring.targetPosition;
    const Vector3f direction = WheelVector(data.getSuspTravelDirection(id));

    const physx::PxTransform pose = body->GetActor()->getGlobalPose();
    // The actor's pose places its origin; the local mass pose, turned by the actor's rotation,
    // leads from there to the centre of mass.
    const Vector3f centreOfMass = WheelVector(pose.p) + RotateByPx(pose.q, WheelVector(body->GetActor()->getCMassLocalPose().p));
    const Vector3f centre =
        RotateVectorByQuat(Conjugate(WheelTransformOf(*body).GetWorldRotation()), transform.TransformPointToWorld(wheel.m_Center) - centreOfMass);
    // The offset goes from the top of the travel to the rest position. With travel 0.2 and target
    // 0.25 the wheel rests 0.15 along the travel direction.
    const Vector3f wheelCentre = centre + direction * (d * (1.0f - target));
    // With f at 0 the forces act one radius further along, at the wheel's lower edge; a positive f
    // moves the point back up.
    const Vector3f forcePoint = wheelCentre + direction * (r - f);
    data.setWheelCentreOffset(id, WheelPx(wheelCentre));
    data.setSuspForceAppPointOffset(id, WheelPx(forcePoint));
    data.setTireForceAppPointOffset(id, WheelPx(forcePoint));

    // Reading the record first keeps the mass and damping that RebuildVehicle stored.
    physx::PxVehicleWheelData wheelData = data.getWheelData(id);
    wheelData.mRadius = r;
    data.setWheelData(id, wheelData);
    // The rest position sits (1 - target) of the travel below the top.
    physx::PxVehicleSuspensionData spring = data.getSuspensionData(id);
    // Both parts add up to the travel: 0.2 with target 0.25 allows 0.15 of compression and 0.05 of
    // droop.
    spring.mMaxCompression = d * (1.0f - target);
    spring.mMaxDroop = d * target;
    data.setSuspensionData(id, spring);
}

void ReattachWheel(WheelCollider& wheel, Rigidbody& body)
{
    Palvo::GameObject* go = wheel.GetGameObjectPtr();
    // An inactive or disabled wheel is left detached.
    if (go != nullptr && go->IsActiveInHierarchy() && wheel.GetEnabled())
        AttachWheelToBody(wheel, body);
}

physx::PxQueryHitType::Enum VehicleRaycastPreFilter(physx::PxFilterData queryData, physx::PxFilterData shapeData, const void*, physx::PxU32,
                                                    physx::PxHitFlags&)
{
    const physx::PxU32 vehicle = queryData.word2 >> 16;
    // A wheel's ray passes through the shapes of its own vehicle. The test for 0 matters because
    // records without a vehicle share that value and would otherwise count as the same one.
    if (vehicle != 0 && vehicle == (shapeData.word2 >> 16))
        return physx::PxQueryHitType::eNONE;
    // A query record without a collider address hits nothing.
    if (queryData.word1 == 0 && queryData.word3 == 0)
        return physx::PxQueryHitType::eNONE;
    const Collider* collider = Collider::FromFilterData(shapeData);
    if (collider != nullptr && collider->GetIsTrigger())
        return physx::PxQueryHitType::eNONE;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && (manager->GetIgnoreLayerCollision(static_cast<int>(queryData.word0 & 0xFF), static_cast<int>(shapeData.word0 & 0xFF)) ||
                               manager->GetIgnoreCollision(queryData, shapeData)))
        return physx::PxQueryHitType::eNONE;
    if ((queryData.word2 & kNoCollisionBit) != 0 || (shapeData.word2 & kNoCollisionBit) != 0)
        return physx::PxQueryHitType::eNONE;
    return physx::PxQueryHitType::eBLOCK;
}

void AttachWheelToBody(WheelCollider& wheel, Rigidbody& body)
{
    // The vehicle is built around an actor that is already in a scene, so without one the wheel
    // stays detached. So does a repeated call, which would list the wheel twice.
    if (wheel.m_AttachedBody != nullptr || body.GetActor() == nullptr || body.GetActor()->getScene() == nullptr)
        return;
    int index = body.GetVehicleIndex();
    if (index < 0)
    {
        index = static_cast<int>(s_Vehicles.vehicles.size());
        s_Vehicles.vehicles.push_back(nullptr);
        s_Vehicles.bodies.push_back(&body);
        s_Vehicles.wheels.emplace_back();
        s_Vehicles.wheelResultStorage.emplace_back();
        s_Vehicles.wheelResults.emplace_back();
        // Reserves the slot with no vehicle yet; RebuildVehicle fills it or removes it again.
        body.SetVehicle(nullptr, index);
    }
    s_Vehicles.wheels[static_cast<size_t>(index)].push_back(&wheel);
    wheel.m_AttachedBody = &body;
    RebuildVehicle(index);
}

void DetachWheel(WheelCollider& wheel)
{
    // Has to be read before the body link is cleared, since the index is found through it.
    const int index = VehicleIndexOf(wheel);
    wheel.m_AttachedBody = nullptr;
    wheel.m_WheelIndex = -1;
    if (index < 0 || static_cast<size_t>(index) >= s_Vehicles.wheels.size())
        return;
    std::vector<WheelCollider*>& wheels = s_Vehicles.wheels[static_cast<size_t>(index)];
    wheels.erase(std::remove(wheels.begin(), wheels.end(), &wheel), wheels.end());
    // A vehicle exists only while it has wheels. Otherwise the remaining ones are renumbered by
    // the rebuild.
    if (wheels.empty())
        RemoveVehicle(index);
    else
        RebuildVehicle(index);
}

std::vector<WheelCollider*> WheelsOfBody(const Rigidbody& body)
{
    const int index = body.GetVehicleIndex();
    if (index < 0 || static_cast<size_t>(index) >= s_Vehicles.wheels.size())
        return {};
    // Returns a copy, so a caller can detach wheels while walking it although the stored list
    // changes.
    return s_Vehicles.wheels[static_cast<size_t>(index)];
}
