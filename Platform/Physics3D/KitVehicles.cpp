// Batch queries and wheel vehicles. A vehicle is Bullet's raycast vehicle on the actor's body
// with its own raycaster replaced: the suspension rays are cast beforehand by a batch query
// (through the host's pre-filter shader), and the vehicle reads their results in wheel order.
// Springs are plain: a wheel raised by x above its rest position pushes with k * x.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Physics3D/KitInternal.h"

namespace physx
{
namespace kit
{
namespace
{
// A ray waiting for execute. Its place in the queue is also the index of the result slot it will
// fill, and userData comes back unchanged in that slot.
struct QueuedRay
{
    PxVec3 origin;
    PxVec3 direction;
    PxReal distance;
    PxQueryFilterData filter;
    void* userData;
};

// The batch's pre-filter shader over one ray's query data and each shape's query data.
class ShaderFilter final : public PxQueryFilterCallback
{
public:
    explicit ShaderFilter(PxBatchQueryPreFilterShader shader) : m_Shader(shader) {}
    // Without a shader, each shape offered here blocks the ray. With one, the shader gets both
    // filter records by value, no constant block (null, size 0) and the hit flags by reference, so
    // it can change them.
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor*, PxHitFlags& flags) override
    {
        if (m_Shader == nullptr)
            return PxQueryHitType::eBLOCK;
        return m_Shader(filterData, shape->getQueryFilterData(), nullptr, 0, flags);
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    PxBatchQueryPreFilterShader m_Shader;
};

// A queue of rays against one scene: raycast fills it, execute empties it, and ray k of the queue
// lands in slot k of the host's result buffer. The scene is held by reference and the buffer by
// pointer, so both must outlive the query's use; release frees neither.
class BatchQueryImpl final : public PxBatchQuery
{
public:
    BatchQueryImpl(SceneImpl& scene, const PxBatchQueryDesc& desc) : m_Scene(scene), m_Memory(desc.queryMemory), m_Shader(desc.preFilterShader) {}
    ~BatchQueryImpl() override = default;

    void release() override { Delete(this); }
    void raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, const PxQueryFilterData& filterData, void* userData) override
    {
        // Keeps the queue no longer than the result buffer, which is why execute can index the
        // slots without a check. With maxRaycasts 4 the fifth ray is refused, and the four already
        // queued stay.
        if (static_cast<PxU32>(m_Queued.size()) >= m_Memory.maxRaycasts)
        {
            Report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__, "PxBatchQuery::raycast: more rays than the result buffer holds");
            return;
        }
        m_Queued.push_back(QueuedRay{origin, unitDir, distance, filterData, userData});
    }
    void execute() override
    {
        ShaderFilter filter(m_Shader);
        for (int i = 0; i < m_Queued.size(); ++i)
        {
            const QueuedRay& ray = m_Queued[i];
            PxRaycastQueryResult& result = m_Memory.userRaycastResultBuffer[i];
            // The host reuses the buffer, so the slot is reset before the cast; otherwise a miss
            // would leave the hasBlock and hit of an earlier batch in place.
            result = PxRaycastQueryResult();
            result.userData = ray.userData;
            // Built without touches, this buffer has a touch capacity of 0, so the closest
            // blocking hit is all that can come out of the cast.
            PxRaycastBuffer hits;
            // The pre-filter flag is added here because callers need not set it:
            // PxVehicleSuspensionRaycasts passes just the static and dynamic flags, and its rays
            // must still reach the shader.
            PxQueryFilterData data(ray.filter.data, ray.filter.flags | PxQueryFlag::ePREFILTER);
            if (m_Scene.raycast(ray.origin, ray.direction, ray.distance, hits, PxHitFlag::eDEFAULT, data, &filter, nullptr) && hits.hasBlock)
            {
                result.block = hits.block;
                result.hasBlock = true;
            }
        }
        // The next batch starts at slot 0 again. Slots past this batch's ray count were not
        // written and keep what they held.
        m_Queued.clear();
    }
    const PxBatchQueryMemory& getUserMemory() const override { return m_Memory; }

private:
    SceneImpl& m_Scene;
    PxBatchQueryMemory m_Memory;
    PxBatchQueryPreFilterShader m_Shader;
    btAlignedObjectArray<QueuedRay> m_Queued;
};

// Hands the vehicle the batch's results, one per wheel in order.
class BatchResultRaycaster final : public btVehicleRaycaster
{
public:
    // Casts nothing: each call takes the next stored result, whatever the segment. This relies on
    // Bullet's updateVehicle asking once per wheel in index order, and on next being 0 when it
    // starts.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& out) override
    {
        const int index = next++;
        const PxRaycastQueryResult* result = index < results.size() ? results[index] : nullptr;
        // Null tells Bullet the wheel has no ground under it. An index past the list, a wheel
        // without a ray and a ray that met nothing all end here, after next has already moved on.
        if (result == nullptr || !result->hasBlock)
            return nullptr;
        // Bullet wants the hit as a fraction of its own segment, rest length plus radius, while
        // the batch ray is longer by the droop. With compression 0.3, droop 0.1 and radius 0.5,
        // Bullet's segment is 0.8; a hit at 0.6 gives 0.75, and one at 0.88 gives 1.1, so values
        // above 1 are normal for a drooping wheel.
        const btScalar length = (to - from).length();
        out.m_hitPointInWorld = ToBt(result->block.position);
        out.m_hitNormalInWorld = ToBt(result->block.normal);
        out.m_distFraction = length > 0 ? btScalar(result->block.distance) / length : 0;
        // Bullet's vehicle just tests this pointer for null, so the result itself serves as the
        // mark of a hit.
        return const_cast<PxRaycastQueryResult*>(result);
    }

    // Indexed by Bullet wheel, not sim wheel. The pointers lead into the host's result buffer,
    // which must stay alive and unchanged from the suspension rays to the vehicle update.
    btAlignedObjectArray<const PxRaycastQueryResult*> results;
    int next = 0;
};

bool s_VehicleSdk = false;
}  // namespace
}  // namespace kit

struct PxVehicleNoDrive::Internal
{
    // The Bullet vehicle keeps a pointer to this member, so the vehicle must not be used once the
    // Internal record is gone.
    kit::BatchResultRaycaster raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    btRaycastVehicle* vehicle = nullptr;
    // Per sim wheel: torques and steer set by the host, and the index of its Bullet wheel (-1 off).
    btAlignedObjectArray<PxReal> drive, brake, steer;
    // Disabled wheels leave no gap on Bullet's side: with four wheels and wheel 1 disabled the
    // entries are 0, -1, 1, 2. Rebuilt by SyncBulletWheels.
    btAlignedObjectArray<int> bulletWheel;
};

PxBatchQuery* kit::SceneImpl::createBatchQuery(const PxBatchQueryDesc& desc)
{
    // A missing buffer is accepted when maxRaycasts is 0, since such a query refuses each ray
    // before a slot could be written.
    if (desc.queryMemory.userRaycastResultBuffer == nullptr && desc.queryMemory.maxRaycasts > 0)
    {
        Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxScene::createBatchQuery: no result buffer");
        return nullptr;
    }
    return New<BatchQueryImpl>("PxBatchQuery", *this, desc);
}

// ---- vehicle data ------------------------------------------------------------------------------
bool PxInitVehicleSDK(PxPhysics&)
{
    kit::s_VehicleSdk = true;
    return true;
}

void PxCloseVehicleSDK()
{
    kit::s_VehicleSdk = false;
}

// The object and its wheel array are two separate blocks. If the second cannot be had, the first
// is given back and the caller gets null; zero wheels is valid and leaves the array null.
PxVehicleWheelsSimData* PxVehicleWheelsSimData::allocate(PxU32 nbWheels)
{
    PxVehicleWheelsSimData* data = kit::New<PxVehicleWheelsSimData>("PxVehicleWheelsSimData");
    if (data == nullptr)
        return nullptr;
    if (nbWheels > 0)
    {
        void* block = kit::Allocate(sizeof(Wheel) * nbWheels, "PxVehicleWheelsSimData");
        if (block == nullptr)
        {
            kit::Delete(data);
            return nullptr;
        }
        // The block is raw memory, so each Wheel is constructed in place to get its defaults, such
        // as the travel direction (0, -1, 0).
        data->m_Wheels = static_cast<Wheel*>(block);
        for (PxU32 i = 0; i < nbWheels; ++i)
            new (&data->m_Wheels[i]) Wheel();
    }
    data->m_Count = nbWheels;
    return data;
}

// Counterpart of allocate, and the object is gone afterwards. The wheels need no destructor calls
// because Wheel holds plain values only.
void PxVehicleWheelsSimData::free()
{
    kit::Free(m_Wheels);
    kit::Delete(this);
}

// Out-of-range wheels are refused with a report; reads answer the last wheel's record or a default.
#define PALVO_VEHICLE_WHEEL_ACCESS(Setter, Getter, Type, member)                                                \
    void PxVehicleWheelsSimData::Setter(PxU32 id, const Type& value)                                            \
    {                                                                                                           \
        if (id >= m_Count)                                                                                      \
        {                                                                                                       \
            kit::Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxVehicleWheelsSimData: wheel %u of %u", id, m_Count); \
            return;                                                                                             \
        }                                                                                                       \
        m_Wheels[id].member = value;                                                                            \
    }                                                                                                           \
    const Type& PxVehicleWheelsSimData::Getter(PxU32 id) const                                                  \
    {                                                                                                           \
        static const Wheel kNone;                                                                               \
        return id < m_Count ? m_Wheels[id].member : kNone.member;                                               \
    }
// Each line defines one setter and getter pair over a member of Wheel. A getter with an id at or
// past m_Count makes no report and returns a reference to a static default record, for example a
// radius of 0, so the reference stays valid.
PALVO_VEHICLE_WHEEL_ACCESS(setWheelData, getWheelData, PxVehicleWheelData, wheel)
PALVO_VEHICLE_WHEEL_ACCESS(setSuspensionData, getSuspensionData, PxVehicleSuspensionData, suspension)
PALVO_VEHICLE_WHEEL_ACCESS(setTireData, getTireData, PxVehicleTireData, tire)
PALVO_VEHICLE_WHEEL_ACCESS(setSuspTravelDirection, getSuspTravelDirection, PxVec3, travel)
PALVO_VEHICLE_WHEEL_ACCESS(setWheelCentreOffset, getWheelCentreOffset, PxVec3, centre)
PALVO_VEHICLE_WHEEL_ACCESS(setSuspForceAppPointOffset, getSuspForceAppPointOffset, PxVec3, suspensionForcePoint)
PALVO_VEHICLE_WHEEL_ACCESS(setTireForceAppPointOffset, getTireForceAppPointOffset, PxVec3, tireForcePoint)
PALVO_VEHICLE_WHEEL_ACCESS(setSceneQueryFilterData, getSceneQueryFilterData, PxFilterData, queryFilter)
#undef PALVO_VEHICLE_WHEEL_ACCESS

void PxVehicleWheelsSimData::disableWheel(PxU32 id)
{
    // Unlike the setters above, an id out of range is ignored without a report. The flag takes
    // effect at the next SyncBulletWheels.
    if (id < m_Count)
        m_Wheels[id].disabled = true;
}

void PxVehicleWheelsSimData::enableWheel(PxU32 id)
{
    if (id < m_Count)
        m_Wheels[id].disabled = false;
}

bool PxVehicleWheelsSimData::getIsWheelDisabled(PxU32 id) const
{
    // An id out of range answers false, so false does not prove that the wheel exists.
    return id < m_Count && m_Wheels[id].disabled;
}

// ---- friction pairs ----------------------------------------------------------------------------
PxVehicleDrivableSurfaceToTireFrictionPairs* PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(PxU32 maxNbTireTypes, PxU32 maxNbSurfaceTypes)
{
    // The cap of 256 on each count also keeps their 32-bit product small: at most 65536 pairs.
    if (maxNbTireTypes == 0 || maxNbSurfaceTypes == 0 || maxNbTireTypes > 256 || maxNbSurfaceTypes > 256)
    {
        kit::Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "friction pairs: %u tire and %u surface types", maxNbTireTypes, maxNbSurfaceTypes);
        return nullptr;
    }
    auto* pairs = kit::New<PxVehicleDrivableSurfaceToTireFrictionPairs>("PxVehicleDrivableSurfaceToTireFrictionPairs");
    if (pairs == nullptr)
        return nullptr;
    pairs->m_MaxTireTypes = maxNbTireTypes;
    pairs->m_MaxSurfaceTypes = maxNbSurfaceTypes;
    pairs->m_Pairs = static_cast<PxReal*>(kit::Allocate(sizeof(PxReal) * maxNbTireTypes * maxNbSurfaceTypes, "friction pairs"));
    pairs->m_Materials = static_cast<const PxMaterial**>(kit::Allocate(sizeof(PxMaterial*) * maxNbSurfaceTypes, "friction pairs"));
    pairs->m_Types = static_cast<PxVehicleDrivableSurfaceType*>(kit::Allocate(sizeof(PxVehicleDrivableSurfaceType) * maxNbSurfaceTypes, "friction pairs"));
    if (pairs->m_Pairs == nullptr || pairs->m_Materials == nullptr || pairs->m_Types == nullptr)
    {
        pairs->release();
        return nullptr;
    }
    // 1 is also what getTypePairFriction answers for types out of range, so a pair nobody set
    // behaves like an unknown one.
    for (PxU32 i = 0; i < maxNbTireTypes * maxNbSurfaceTypes; ++i)
        pairs->m_Pairs[i] = 1.0f;
    std::memset(static_cast<void*>(pairs->m_Materials), 0, sizeof(PxMaterial*) * maxNbSurfaceTypes);
    std::memset(pairs->m_Types, 0, sizeof(PxVehicleDrivableSurfaceType) * maxNbSurfaceTypes);
    return pairs;
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setup(PxU32 nbTireTypes, PxU32 nbSurfaceTypes, const PxMaterial** materials,
                                                        const PxVehicleDrivableSurfaceType* types)
{
    // Counts above the allocated maxima are cut to them. The friction values are left alone, so
    // setTypePairFriction may be called before or after setup.
    m_TireTypes = std::min(nbTireTypes, m_MaxTireTypes);
    m_SurfaceTypes = std::min(nbSurfaceTypes, m_MaxSurfaceTypes);
    for (PxU32 i = 0; i < m_SurfaceTypes; ++i)
    {
        // Without a materials array each entry becomes null, which surfaceTypeOf takes as a match
        // for anything, so the first entry then decides for all surfaces.
        m_Materials[i] = materials != nullptr ? materials[i] : nullptr;
        m_Types[i] = types != nullptr ? types[i] : 0;
    }
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::release()
{
    kit::Free(m_Pairs);
    kit::Free(m_Materials);
    kit::Free(m_Types);
    kit::Delete(this);
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setTypePairFriction(PxU32 surfaceType, PxU32 tireType, PxReal value)
{
    // Rows are surfaces, and the row length is the allocated maximum, not the count given to
    // setup, so values keep their place when setup changes the counts. With room for 4 tire types,
    // surface 2 and tire 1 sit at 2 * 4 + 1 = 9.
    if (surfaceType < m_MaxSurfaceTypes && tireType < m_MaxTireTypes)
        m_Pairs[surfaceType * m_MaxTireTypes + tireType] = value;
}

PxReal PxVehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(PxU32 surfaceType, PxU32 tireType) const
{
    return surfaceType < m_MaxSurfaceTypes && tireType < m_MaxTireTypes ? m_Pairs[surfaceType * m_MaxTireTypes + tireType] : 1.0f;
}

PxU32 PxVehicleDrivableSurfaceToTireFrictionPairs::surfaceTypeOf(const PxMaterial* material) const
{
    // The first match wins and a null entry matches everything, so entries behind a null one are
    // never reached: specific materials must come before the catch-all. A null material, as for a
    // wheel without a hit, finds just a null entry, else type 0.
    for (PxU32 i = 0; i < m_SurfaceTypes; ++i)
        if (m_Materials[i] == material || m_Materials[i] == nullptr)
            return m_Types[i];
    return 0;
}

// ---- the vehicle -------------------------------------------------------------------------------
PxVehicleNoDrive* PxVehicleNoDrive::create(PxPhysics&, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData)
{
    // The scene is checked once, here. The actor is neither owned nor released by the vehicle, yet
    // its body is used at each update, so it must outlive the vehicle's use.
    if (actor == nullptr || actor->getScene() == nullptr || wheelsData.getNbWheels() == 0)
    {
        kit::Report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxVehicleNoDrive::create: a dynamic actor in a scene and wheels are needed");
        return nullptr;
    }
    PxVehicleNoDrive* vehicle = kit::New<PxVehicleNoDrive>("PxVehicleNoDrive");
    if (vehicle == nullptr)
        return nullptr;
    const PxU32 count = wheelsData.getNbWheels();
    vehicle->m_Actor = actor;
    // The vehicle gets its own copy of the sim data. Later changes to wheelsData do not reach it;
    // they have to go through wheelsSimData() of the vehicle.
    vehicle->m_SimData = PxVehicleWheelsSimData::allocate(count);
    vehicle->m_Internal = kit::New<Internal>("PxVehicleNoDrive");
    if (vehicle->m_SimData == nullptr || vehicle->m_Internal == nullptr)
    {
        // release copes with a half-built vehicle: it tests both members for null, and the Bullet
        // vehicle pointer is still null, which delete accepts.
        vehicle->release();
        return nullptr;
    }
    for (PxU32 i = 0; i < count; ++i)
    {
        vehicle->m_SimData->setWheelData(i, wheelsData.getWheelData(i));
        vehicle->m_SimData->setSuspensionData(i, wheelsData.getSuspensionData(i));
        vehicle->m_SimData->setTireData(i, wheelsData.getTireData(i));
        vehicle->m_SimData->setSuspTravelDirection(i, wheelsData.getSuspTravelDirection(i));
        vehicle->m_SimData->setWheelCentreOffset(i, wheelsData.getWheelCentreOffset(i));
        vehicle->m_SimData->setSuspForceAppPointOffset(i, wheelsData.getSuspForceAppPointOffset(i));
        vehicle->m_SimData->setTireForceAppPointOffset(i, wheelsData.getTireForceAppPointOffset(i));
        vehicle->m_SimData->setSceneQueryFilterData(i, wheelsData.getSceneQueryFilterData(i));
        if (wheelsData.getIsWheelDisabled(i))
            vehicle->m_SimData->disableWheel(i);
    }
    Internal& in = *vehicle->m_Internal;
    in.drive.resize(static_cast<int>(count), 0.0f);
    in.brake.resize(static_cast<int>(count), 0.0f);
    in.steer.resize(static_cast<int>(count), 0.0f);
    in.bulletWheel.resize(static_cast<int>(count), -1);
    // Bullet's spring pushes harder than its default limit for heavy bodies.
    in.tuning.m_maxSuspensionForce = 1e12f;
    // The vehicle starts without Bullet wheels; the first SyncBulletWheels adds them. It is not
    // added to a world here, so it advances through PxVehicleUpdates.
    in.vehicle = new btRaycastVehicle(in.tuning, &static_cast<kit::DynamicActorImpl*>(actor)->Body(), &in.raycaster);
    // Tells Bullet which chassis axes are right, up and forward: x, y and z.
    in.vehicle->setCoordinateSystem(0, 1, 2);
    return vehicle;
}

void PxVehicleNoDrive::release()
{
    if (m_Internal != nullptr)
    {
        // The Bullet vehicle goes first because it points at the raycaster stored inside Internal.
        // It was made with plain new, hence plain delete instead of the kit's own.
        delete m_Internal->vehicle;
        kit::Delete(m_Internal);
    }
    if (m_SimData != nullptr)
        m_SimData->free();
    kit::Delete(this);
}

PxU32 PxVehicleNoDrive::getNbWheels() const
{
    return m_SimData->getNbWheels();
}

#define PALVO_VEHICLE_CONTROL(Setter, Getter, list)                                   \
    void PxVehicleNoDrive::Setter(PxU32 id, PxReal value)                             \
    {                                                                                 \
        if (id < getNbWheels() && std::isfinite(value))                               \
            m_Internal->list[static_cast<int>(id)] = value;                           \
    }                                                                                 \
    PxReal PxVehicleNoDrive::Getter(PxU32 id) const                                   \
    {                                                                                 \
        return id < getNbWheels() ? m_Internal->list[static_cast<int>(id)] : 0.0f;    \
    }
// A setter drops an id out of range or a non-finite value without a report and keeps the old one.
// Values persist from step to step until set again, and reach Bullet at the next SyncBulletWheels.
PALVO_VEHICLE_CONTROL(setDriveTorque, getDriveTorque, drive)
PALVO_VEHICLE_CONTROL(setBrakeTorque, getBrakeTorque, brake)
PALVO_VEHICLE_CONTROL(setSteerAngle, getSteerAngle, steer)
#undef PALVO_VEHICLE_CONTROL

namespace
{
// Bullet's chassis frame is the centre-of-mass frame, turned to the principal axes. The wheel
// offsets are already measured from the centre of mass, so they need the rotation but no
// translation.
btVector3 CMassRotate(const btQuaternion& toChassis, const PxVec3& v)
{
    return quatRotate(toChassis, kit::ToBt(v));
}

// Bullet's wheels from the sim data: enabled wheels only, in order. A wheel's top is its rest
// position raised by its compression; its spring and damper are per unit of the body's mass.
void SyncBulletWheels(PxVehicleNoDrive& vehicle, PxReal frictionFor(const PxVehicleNoDrive&, PxU32, void*), void* frictionContext)
{
    // Runs before the rays and again before the update, rewriting each used wheel in full, so
    // changes to sim data, torques or steer take effect without recreating the vehicle.
    // frictionFor supplies the one value that differs between the two calls.
    PxVehicleNoDrive::Internal& in = *vehicle.internal();
    const PxVehicleWheelsSimData& data = vehicle.wheelsSimData();
    const btQuaternion toChassis = kit::ToBt(vehicle.getRigidDynamicActor()->getCMassLocalPose().q).inverse();
    // The floor keeps the divisions by mass below finite for a body whose mass reads 0.
    const btScalar mass = std::max(btScalar(vehicle.getRigidDynamicActor()->getMass()), btScalar(1e-7));
    int used = 0;
    for (PxU32 i = 0; i < data.getNbWheels(); ++i)
    {
        if (data.getIsWheelDisabled(i))
        {
            in.bulletWheel[static_cast<int>(i)] = -1;
            continue;
        }
        const PxVehicleWheelData& wheel = data.getWheelData(i);
        const PxVehicleSuspensionData& spring = data.getSuspensionData(i);
        const PxVec3& travel = data.getSuspTravelDirection(i);
        const PxVec3& centre = data.getWheelCentreOffset(i);
        const btVector3 down = CMassRotate(toChassis, travel);
        // The connection point is the wheel's highest position, full compression above rest. With
        // the centre at y = -0.5, travel straight down and compression 0.3 it lies at y = -0.2.
        const btVector3 top = CMassRotate(toChassis, centre) - down * spring.mMaxCompression;
        // For travel (0, -1, 0) the cross product with z gives (-1, 0, 0). When travel runs along
        // z the product vanishes and cannot be normalised, so the same axle is used as a fixed
        // fallback.
        const btVector3 axle = down.cross(btVector3(0, 0, 1)).length2() > 1e-12f ? down.cross(btVector3(0, 0, 1)).normalized() : btVector3(-1, 0, 0);
        // Bullet wheels are reused by position, and one is added only when the enabled wheels
        // outnumber them. The fields that depend on the wheel are all written again below, so it
        // does not matter which sim wheel held the slot before.
        if (used >= in.vehicle->getNumWheels())
            in.vehicle->addWheel(top, down, axle, spring.mMaxCompression, wheel.mRadius, in.tuning, false);
        btWheelInfo& info = in.vehicle->getWheelInfo(used);
        info.m_chassisConnectionPointCS = top;
        info.m_wheelDirectionCS = down;
        info.m_wheelAxleCS = axle;
        // Measured from the top, the rest position is mMaxCompression away, so the spring force is
        // zero exactly there.
        info.m_suspensionRestLength1 = spring.mMaxCompression;
        // Bullet takes this in centimetres and limits the length to rest plus or minus travel. A
        // compression of 0.3 gives 30 and a length between 0 and 0.6.
        info.m_maxSuspensionTravelCm = spring.mMaxCompression * 100.0f;
        info.m_wheelsRadius = wheel.mRadius;
        // Bullet multiplies the suspension force by the chassis mass, so strength and damping are
        // divided by it first. Strength 20000 on mass 1000 becomes 20; raised by 0.1 the wheel
        // pushes with 20 * 0.1 * 1000 = 2000, which is 20000 * 0.1.
        info.m_suspensionStiffness = spring.mSpringStrength / mass;
        info.m_wheelsDampingCompression = spring.mSpringDamperRate / mass;
        info.m_wheelsDampingRelaxation = spring.mSpringDamperRate / mass;
        info.m_maxSuspensionForce = 1e12f;
        // Must come before bulletWheel is reassigned below: PairFriction looks up the ray through
        // the index left by the previous sync.
        info.m_frictionSlip = frictionFor(vehicle, i, frictionContext);
        info.m_steering = in.steer[static_cast<int>(i)];
        // Torque becomes force at the rim: 300 at radius 0.5 gives 600. A radius of 0 gives no
        // force instead of a division by zero.
        info.m_engineForce = wheel.mRadius > 0.0f ? in.drive[static_cast<int>(i)] / wheel.mRadius : 0.0f;
        info.m_brake = wheel.mRadius > 0.0f ? in.brake[static_cast<int>(i)] / wheel.mRadius : 0.0f;
        // At 1 Bullet applies the side force at the contact's real height, so cornering can roll
        // the body.
        info.m_rollInfluence = 1.0f;
        in.bulletWheel[static_cast<int>(i)] = used++;
    }
    // Removes wheels left over from a sync with more enabled wheels; Bullet would otherwise go on
    // simulating them.
    while (in.vehicle->m_wheelInfo.size() > used)
        in.vehicle->m_wheelInfo.pop_back();
}

// Stands in while the rays are being prepared, when the ground is not yet known; PxVehicleUpdates
// sets the real friction.
PxReal NoFriction(const PxVehicleNoDrive&, PxU32, void*)
{
    return 1.0f;
}
}  // namespace

void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleNoDrive** vehicles, PxU32 nbSceneQueryResults,
                                 PxRaycastQueryResult* sceneQueryResults)
{
    // The pointers stored below assume that queued ray k fills sceneQueryResults[k]. So the
    // batch's queue must be empty on entry, and sceneQueryResults must be the start of that
    // batch's own buffer.
    if (batchQuery == nullptr || vehicles == nullptr)
        return;
    // Counts over all vehicles, not per vehicle: with two four-wheeled vehicles the second one's
    // results start at slot 4.
    PxU32 rays = 0;
    for (PxU32 v = 0; v < nbVehicles; ++v)
    {
        PxVehicleNoDrive& vehicle = *vehicles[v];
        SyncBulletWheels(vehicle, &NoFriction, nullptr);
        PxVehicleNoDrive::Internal& in = *vehicle.internal();
        in.raycaster.results.resize(in.vehicle->getNumWheels(), nullptr);
        const PxVehicleWheelsSimData& data = vehicle.wheelsSimData();
        for (PxU32 i = 0; i < data.getNbWheels(); ++i)
        {
            const int bullet = in.bulletWheel[static_cast<int>(i)];
            if (bullet < 0)
                continue;
            // Once the results run out, the remaining wheels get no ray and count as in the air at
            // the update.
            if (rays >= nbSceneQueryResults)
            {
                in.raycaster.results[bullet] = nullptr;
                continue;
            }
            // Recomputes the wheel's world-space start point and direction from the body's present
            // pose. Without it the ray would start where the body was when the wheel was last
            // updated.
            in.vehicle->updateWheelTransform(bullet, false);
            const btWheelInfo& info = in.vehicle->getWheelInfo(bullet);
            const PxVehicleSuspensionData& spring = data.getSuspensionData(i);
            // From the highest wheel centre down to the tire's lowest reach: compression 0.3,
            // droop 0.1 and radius 0.5 give 0.9.
            const PxReal length = spring.mMaxCompression + spring.mMaxDroop + data.getWheelData(i).mRadius;
            batchQuery->raycast(kit::FromBt(info.m_raycastInfo.m_hardPointWS), kit::FromBt(info.m_raycastInfo.m_wheelDirectionWS), length,
                                PxQueryFilterData(data.getSceneQueryFilterData(i), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC), nullptr);
            // The slot is still unfilled at this point; execute writes it after the loop. Running
            // the same batch again before the update would replace what these pointers lead to.
            in.raycaster.results[bullet] = &sceneQueryResults[rays++];
        }
    }
    batchQuery->execute();
}

namespace
{
// Carries the friction table through the untyped context pointer of SyncBulletWheels.
struct FrictionContext
{
    const PxVehicleDrivableSurfaceToTireFrictionPairs* pairs;
};

// Goes from the wheel's stored ray to the hit shape's material, to its surface type, to the table
// value for the wheel's tire type. Without a hit the material is null, which surfaceTypeOf still
// resolves to a type.
PxReal PairFriction(const PxVehicleNoDrive& vehicle, PxU32 wheel, void* context)
{
    const auto& pairs = *static_cast<FrictionContext*>(context)->pairs;
    const PxVehicleNoDrive::Internal& in = *vehicle.internal();
    const int bullet = in.bulletWheel[static_cast<int>(wheel)];
    const PxRaycastQueryResult* result = bullet >= 0 && bullet < in.raycaster.results.size() ? in.raycaster.results[bullet] : nullptr;
    const PxMaterial* material = result != nullptr && result->hasBlock && result->block.shape != nullptr ? result->block.shape->getMaterial() : nullptr;
    return pairs.getTypePairFriction(pairs.surfaceTypeOf(material), vehicle.wheelsSimData().getTireData(wheel).mType);
}
}  // namespace

void PxVehicleUpdates(PxReal timestep, const PxVec3&, const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, PxU32 nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    if (vehicles == nullptr || !(timestep > 0.0f) || !std::isfinite(timestep))
        return;
    FrictionContext context{&frictionPairs};
    for (PxU32 v = 0; v < nbVehicles; ++v)
    {
        PxVehicleNoDrive& vehicle = *vehicles[v];
        PxVehicleNoDrive::Internal& in = *vehicle.internal();
        const int before = in.vehicle->getNumWheels();
        SyncBulletWheels(vehicle, &PairFriction, &context);
        // Wheels switched on since the rays were cast have no ray: they are in the air.
        in.raycaster.results.resize(in.vehicle->getNumWheels(), nullptr);
        for (int i = before; i < in.vehicle->getNumWheels(); ++i)
            in.raycaster.results[i] = nullptr;
        // castRay counts up during each update. Without the reset, a four-wheeled vehicle would
        // ask for result 4 onwards the next time and find all its wheels in the air.
        in.raycaster.next = 0;
        in.vehicle->updateVehicle(timestep);
        if (vehicleWheelQueryResults == nullptr)
            continue;
        const PxVehicleWheelQueryResult& out = vehicleWheelQueryResults[v];
        const PxVehicleWheelsSimData& data = vehicle.wheelsSimData();
        // Results are indexed by sim wheel, disabled ones included, and stop at the shorter of the
        // two counts. vehicleWheelQueryResults itself needs an entry for each vehicle.
        for (PxU32 i = 0; i < data.getNbWheels() && i < out.nbWheelQueryResults; ++i)
        {
            PxWheelQueryResult& wheel = out.wheelQueryResults[i];
            // The defaults are the answer for a disabled wheel: in the air, with a suspension line
            // of length 0.
            wheel = PxWheelQueryResult();
            const int bullet = in.bulletWheel[static_cast<int>(i)];
            if (bullet < 0)
                continue;
            const btWheelInfo& info = in.vehicle->getWheelInfo(bullet);
            const PxRaycastQueryResult* ray = in.raycaster.results[bullet];
            const PxVehicleSuspensionData& spring = data.getSuspensionData(i);
            wheel.suspLineStart = kit::FromBt(info.m_raycastInfo.m_hardPointWS);
            wheel.suspLineDir = kit::FromBt(info.m_raycastInfo.m_wheelDirectionWS);
            wheel.suspLineLength = spring.mMaxCompression + spring.mMaxDroop + data.getWheelData(i).mRadius;
            wheel.isInAir = !info.m_raycastInfo.m_isInContact;
            if (!wheel.isInAir && ray != nullptr)
            {
                wheel.tireContactActor = ray->block.actor;
                wheel.tireContactShape = ray->block.shape;
                wheel.tireContactPoint = ray->block.position;
                wheel.tireContactNormal = ray->block.normal;
                wheel.tireFriction = info.m_frictionSlip;
                // The suspension length runs from the top position, so the jounce is what is
                // missing from the rest length. A hit at 0.7 with radius 0.5 means length 0.2;
                // with compression 0.3 the wheel is raised by 0.1. It turns negative when the
                // wheel hangs below rest.
                wheel.suspJounce = spring.mMaxCompression - info.m_raycastInfo.m_suspensionLength;
                // Bullet's total for the wheel, so the damper's share is included; Bullet does not
                // let it fall below 0.
                wheel.suspSpringForce = info.m_wheelsSuspensionForce;
            }
        }
    }
}

bool PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* coordinates, const PxVec3& centreOfMass, PxReal totalMass,
                                  PxU32 gravityDirection, PxReal* sprungMasses)
{
    // This return leaves sprungMasses untouched; the masses are written only after a solution has
    // been found.
    if (nbSprungMasses == 0 || coordinates == nullptr || sprungMasses == nullptr || gravityDirection > 2)
        return false;
    // The two axes across gravity: the masses' moments about the centre vanish along both.
    const int a = gravityDirection == 0 ? 1 : 0;
    // With the line above, gravity along x gives y and z, along y gives x and z, along z gives x
    // and y.
    const int b = gravityDirection == 2 ? 1 : 2;
    auto axis = [](const PxVec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    const PxU32 n = nbSprungMasses;
    // The smallest masses (least squares) that meet sum = total and both moments = 0:
    // m = A^T (A A^T)^-1 (total, 0, 0), rows of A: 1, offset along a, offset along b.
    double g[3][3] = {};
    // Sums A A^T, a 3 by 3 matrix whatever the number of points. g[0][0] is the point count;
    // g[1][1] and g[2][2] are the squared offsets summed along each axis.
    for (PxU32 i = 0; i < n; ++i)
    {
        const double row[3] = {1.0, double(axis(coordinates[i], a) - axis(centreOfMass, a)), double(axis(coordinates[i], b) - axis(centreOfMass, b))};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                g[r][c] += row[r] * row[c];
    }
    // Rank-deficient layouts (points on a line) drop the moments that cannot be met.
    int rows[3] = {0, 1, 2};
    int count = 3;
    // Gauss-Jordan elimination with row pivoting on the conditions listed in rows. It captures
    // count and rows by reference, so the fallbacks below just change these and call it again.
    // False means the chosen conditions depend on each other.
    auto solve = [&](double* lambda) {
        double m[3][4] = {};
        for (int r = 0; r < count; ++r)
        {
            for (int c = 0; c < count; ++c)
                m[r][c] = g[rows[r]][rows[c]];
            m[r][count] = rows[r] == 0 ? double(totalMass) : 0.0;
        }
        for (int col = 0; col < count; ++col)
        {
            int pivot = col;
            for (int r = col + 1; r < count; ++r)
                if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                    pivot = r;
            // Too small a pivot means the matrix is singular for practical purposes; dividing by
            // it would produce huge, meaningless masses.
            if (std::fabs(m[pivot][col]) < 1e-9)
                return false;
            for (int c = 0; c <= count; ++c)
                std::swap(m[col][c], m[pivot][c]);
            for (int r = 0; r < count; ++r)
            {
                if (r == col)
                    continue;
                const double f = m[r][col] / m[col][col];
                for (int c = col; c <= count; ++c)
                    m[r][c] -= f * m[col][c];
            }
        }
        // Elimination has cleared each column above and below its pivot, so each unknown is one
        // division.
        for (int r = 0; r < count; ++r)
            lambda[r] = m[r][count] / m[r][r];
        return true;
    };
    double lambda[3] = {};
    bool solved = solve(lambda);
    if (!solved)
    {
        // Keeps the total and the moment along the axis with the larger spread. Two points at
        // offsets -1 and 3 along a, none along b, and total 800: lambda is (500, -100), so the
        // masses are 600 and 200, and -1 * 600 + 3 * 200 = 0.
        count = 2;
        rows[1] = g[1][1] >= g[2][2] ? 1 : 2;
        solved = solve(lambda);
    }
    if (!solved)
    {
        // With the total as the last condition, each point gets an equal share, total / n. A
        // single point away from the centre ends here and carries the whole mass.
        count = 1;
        solved = solve(lambda);
    }
    if (!solved)
        return false;
    // Applies A^T: each mass is its own row times lambda. The offsets must be formed exactly as in
    // the summing loop above, or the conditions would no longer hold.
    for (PxU32 i = 0; i < n; ++i)
    {
        const double row[3] = {1.0, double(axis(coordinates[i], a) - axis(centreOfMass, a)), double(axis(coordinates[i], b) - axis(centreOfMass, b))};
        double mass = 0.0;
        for (int r = 0; r < count; ++r)
            mass += row[rows[r]] * lambda[r];
        sprungMasses[i] = static_cast<PxReal>(mass);
    }
    return true;
}
}  // namespace physx
