// Wheel vehicles: the update's filter-data refresh and buffer rules, the suspension rays' filter,
// sprung masses, wheel geometry, and a heavy body settling on its springs for real.
#include <cmath>
#include <vector>

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/WheelVehicles.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// Fixture for the vehicle tests: it installs its own physics module and time manager around the
// base fixture and builds small cars from real components. The tests read the results from the
// shared state behind GetVehicleState().
class VehicleTest : public PhysicsTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<Rigidbody>();
        RegisterClassIDFor<WheelCollider>();
    }

    void SetUp() override
    {
        PhysicsTest::SetUp();
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        SetManagerByIndex(kTimeManager, time);
        MakeManager();
        // The previous module is kept because SetIPhysics replaces a global pointer, and m_Module
        // is only a member of this fixture.
        m_SavedModule = GetIPhysics();
        SetIPhysics(&m_Module);
    }

    void TearDown() override
    {
        // The global pointer has to leave m_Module before the fixture is destroyed, or it would
        // dangle into the next test.
        SetIPhysics(m_SavedModule);
        std::vector<int32_t> ids;
        CollectAllLiveInstanceIDs(ids);
        // The ids are collected first, so destroying objects cannot disturb the walk. Each id is
        // looked up again because an earlier destruction may have taken its object along; a null
        // result is skipped. Bodies go before the base fixture tears down the rest.
        for (int32_t id : ids)
            if (Object* object = Object::IDToPointer(id); object != nullptr && object->GetClassID() == Rigidbody::kClassID)
                DestroyObjectLowLevel(object);
        PhysicsTest::TearDown();
    }

    // The position is in world space even with a parent, because it is set after SetParent. The
    // object is already active by then, so components added later by the caller join an active
    // object.
    Palvo::GameObject* Make(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        if (parent != nullptr)
            t->SetParent(parent);
        go->Activate();
        t->SetWorldPosition(position);
        return go;
    }
    static Transform& TransformOf(Palvo::GameObject* go) { return *static_cast<Transform*>(go->FindTransform()); }

    BoxCollider* Box(Palvo::GameObject* go, const Vector3f& size)
    {
        BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
        box->m_Size = size;
        go->AddComponentInternal(box);
        return box;
    }

    // A 2 x 0.5 x 4 chassis on a body, its wheels at the given offsets (children of it).
    Rigidbody* Car(const Vector3f& at, const std::vector<Vector3f>& wheelOffsets, float mass, std::vector<WheelCollider*>* wheels = nullptr)
    {
        // The order matters to the tests: chassis box, body, wheels, then mass. The wheels are
        // attached while the body already exists on the parent, and they are pushed to the
        // optional list in the order of the offsets.
        Palvo::GameObject* car = Make("Car", at);
        Box(car, Vector3f(2.0f, 0.5f, 4.0f));
        Rigidbody* body = NewObjectWithInstanceID<Rigidbody>(kMemBaseObject);
        car->AddComponentInternal(body);
        body->SetDrag(0.0f);
        body->SetAngularDrag(0.05f);
        for (const Vector3f& offset : wheelOffsets)
        {
            // The car is neither rotated nor scaled, so adding the offset in world space makes it
            // the wheel's local position as well.
            Palvo::GameObject* go = Make("Wheel", at + offset, &TransformOf(car));
            WheelCollider* wheel = NewObjectWithInstanceID<WheelCollider>(kMemBaseObject);
            wheel->m_Radius = 0.3f;
            wheel->m_SuspensionDistance = 0.3f;
            go->AddComponentInternal(wheel);
            if (wheels != nullptr)
                wheels->push_back(wheel);
        }
        // The mass comes after the wheels, so the sprung masses the tests expect, such as 4 x 250
        // = 1000, must reflect a value set once the wheels were attached.
        body->SetMass(mass);
        return body;
    }

    // Both wheels at frontZ come first, then both at rearZ, negative x before positive. Tests that
    // index wheels 0 to 3 rely on this order.
    static std::vector<Vector3f> Corners(float frontZ = 1.5f, float rearZ = -1.5f)
    {
        return {Vector3f(-0.8f, -0.25f, frontZ), Vector3f(0.8f, -0.25f, frontZ), Vector3f(-0.8f, -0.25f, rearZ), Vector3f(0.8f, -0.25f, rearZ)};
    }

    PhysicsModule m_Module;
    IPhysics* m_SavedModule = nullptr;
};
}  // namespace

TEST_F(VehicleTest, WithoutVehiclesTheUpdateChecksTheBufferAndStops)
{
    PhysicsVehicleState& state = GetVehicleState();
    ASSERT_NE(state.raycastBuffer, nullptr);
    EXPECT_EQ(state.raycastCapacity, 128u);
    EXPECT_EQ(state.vehicles.capacity() >= 256, true);
    EXPECT_EQ(state.dirtyBits.size(), 8u);
    // The pointers are kept to show that an update with no vehicles and enough room reallocates
    // nothing.
    void* buffer = state.raycastBuffer;
    PxBatchQuery* query = state.batchQuery;
    UpdateVehicles(0.02f);
    EXPECT_EQ(state.raycastBuffer, buffer) << "left as it was";
    EXPECT_EQ(state.batchQuery, query);

    // The count is forced without making wheels. 129 is one more than the capacity of 128, the
    // smallest count that makes the buffer grow.
    state.wheelCount = 129;
    UpdateVehicles(0.02f);
    EXPECT_EQ(state.raycastCapacity, 161u) << "129 + 32";
    EXPECT_NE(state.batchQuery, nullptr);
    // The batch query carries its own ray limit, so it has to be rebuilt along with the buffer;
    // otherwise it would still stop at 128.
    EXPECT_EQ(state.batchQuery->getUserMemory().maxRaycasts, 161u);
    // No wheels stand behind the forced count, so it goes back to zero before teardown.
    state.wheelCount = 0;
}

TEST_F(VehicleTest, SuspensionRaysSkipWhatTheFilterRules)
{
    // A plain box on layer 8 supplies the ray's filter data, so the filter can be called directly
    // without a vehicle.
    Palvo::GameObject* standIn = Make("WheelStandIn", Vector3f(0, 10, 0));
    standIn->SetLayer(8);
    BoxCollider* wheel = Box(standIn, Vector3f(1, 1, 1));
    Palvo::GameObject* groundGo = Make("Ground", Vector3f(0, 0, 0));
    BoxCollider* ground = Box(groundGo, Vector3f(1, 1, 1));
    Palvo::GameObject* triggerGo = Make("Trigger", Vector3f(5, 0, 0));
    BoxCollider* trigger = Box(triggerGo, Vector3f(1, 1, 1));
    trigger->SetIsTrigger(true);
    Palvo::GameObject* apartGo = Make("Apart", Vector3f(10, 0, 0));
    apartGo->SetLayer(9);
    BoxCollider* apart = Box(apartGo, Vector3f(1, 1, 1));
    // Clears bit 9 in the row of layer 8, the ray's layer. Layer 0 stays enabled in that row, so
    // the ground still blocks.
    GetPhysicsManager().m_LayerCollisionMatrix[8] &= ~(1u << 9);
    ASSERT_TRUE(wheel->GetShape() && ground->GetShape() && trigger->GetShape() && apart->GetShape());

    const PxFilterData query = wheel->GetShape()->getQueryFilterData();
    // The filter gets no constant block and its hit flags are dropped; the tests look only at the
    // returned hit type.
    auto filter = [](PxFilterData q, PxFilterData s) {
        PxHitFlags flags = 0;
        return VehicleRaycastPreFilter(q, s, nullptr, 0, flags);
    };
    const PxFilterData groundData = ground->GetShape()->getQueryFilterData();
    EXPECT_EQ(filter(query, groundData), PxQueryHitType::eBLOCK);

    PxFilterData own = query, ownShape = groundData;
    // The upper 16 bits of word2 hold the vehicle's index + 1, so 3 stands for index 2. The lower
    // 16 bits are kept, so only the owner differs from the blocking case above.
    own.word2 = (3u << 16) | (own.word2 & 0xFFFF);
    ownShape.word2 = (3u << 16) | (ownShape.word2 & 0xFFFF);
    EXPECT_EQ(filter(own, ownShape), PxQueryHitType::eNONE) << "the vehicle's own shape";
    ownShape.word2 = (4u << 16) | (ownShape.word2 & 0xFFFF);
    EXPECT_EQ(filter(own, ownShape), PxQueryHitType::eBLOCK) << "another vehicle's shape";

    PxFilterData anonymous = query;
    anonymous.word1 = anonymous.word3 = 0;
    EXPECT_EQ(filter(anonymous, groundData), PxQueryHitType::eNONE) << "no wheel named";
    EXPECT_EQ(filter(query, trigger->GetShape()->getQueryFilterData()), PxQueryHitType::eNONE) << "a trigger";
    EXPECT_EQ(filter(query, apart->GetShape()->getQueryFilterData()), PxQueryHitType::eNONE) << "layers apart";
    PxFilterData off = groundData;
    off.word2 |= 0x10;
    EXPECT_EQ(filter(query, off), PxQueryHitType::eNONE) << "bit 4 on the shape";
    PxFilterData offQuery = query;
    offQuery.word2 |= 0x10;
    EXPECT_EQ(filter(offQuery, groundData), PxQueryHitType::eNONE) << "bit 4 on the ray";
    // The query data was copied before this entry was made, and it is passed unchanged. The
    // changed answer must therefore come from a lookup made when the filter runs, not from a bit
    // stored in the data.
    wheel->SetIgnoring(*ground, true);
    EXPECT_EQ(filter(query, groundData), PxQueryHitType::eNONE) << "an ignore entry";
}

TEST_F(VehicleTest, AVehicleMarkedTwiceIsRefreshedOnce)
{
    Rigidbody* body = Car(Vector3f(0, 5, 0), Corners(), 1000.0f);
    const int index = body->GetVehicleIndex();
    ASSERT_EQ(index, 0);
    ASSERT_NE(body->GetVehicle(), nullptr);
    EXPECT_EQ(GetVehicleState().wheelCount, 4);
    // Marks the same vehicle by both routes, by index and through the body; the list must still
    // hold one entry.
    MarkVehicleDirty(index);
    body->MarkVehicleDirty();
    EXPECT_EQ(GetVehicleState().dirtyList.size(), 1u);
    UpdateVehicles(0.02f);
    EXPECT_EQ(GetVehicleState().refreshes, 1);
    EXPECT_TRUE(GetVehicleState().dirtyList.empty());
    // There is room for one shape, so getShapes returns at most one.
    PxShape* shape = nullptr;
    ASSERT_EQ(body->GetActor()->getShapes(&shape, 1, 0), 1u);
    EXPECT_EQ(shape->getQueryFilterData().word2 >> 16, 1u) << "index + 1";
    // The suspension rays carry the same owner number as the chassis, which is what lets the
    // pre-filter drop hits on the car itself.
    for (PxU32 w = 0; w < 4; ++w)
        EXPECT_EQ(body->GetVehicle()->wheelsSimData().getSceneQueryFilterData(w).word2 >> 16, 1u);
}

TEST_F(VehicleTest, SprungMassesBalanceTheBodyOrSplitEvenly)
{
    // Front wheels 1 m ahead of the centre, rear ones 3 m behind: 375 kg in front, 125 kg behind.
    Rigidbody* body = Car(Vector3f(0, 5, 0), Corners(1.0f, -3.0f), 1000.0f);
    ASSERT_NE(body->GetVehicle(), nullptr);
    const PxVehicleWheelsSimData& data = body->GetVehicle()->wheelsSimData();
    // Moments about the centre must cancel: 2F x 1 = 2R x 3, so F = 3R. With 2F + 2R = 1000 that
    // gives R = 125 and F = 375, listed in the order of Corners.
    const float expected[] = {375.0f, 375.0f, 125.0f, 125.0f};
    for (PxU32 w = 0; w < 4; ++w)
        EXPECT_NEAR(data.getSuspensionData(w).mSprungMass, expected[w], 0.01f) << w;

    // Every wheel on one side of the centre: no balance without a negative mass.
    Rigidbody* lopsided = Car(Vector3f(20, 5, 0), {Vector3f(0.5f, -0.25f, 1.0f), Vector3f(0.9f, -0.25f, 1.0f), Vector3f(0.5f, -0.25f, -1.0f),
                                                   Vector3f(0.9f, -0.25f, -1.0f)},
                              1000.0f);
    // All x offsets are 0.5 or 0.9, so no positive weights can average to 0. The fallback is an
    // even split, 1000 / 4 = 250, exact enough to compare without a tolerance.
    ASSERT_NE(lopsided->GetVehicle(), nullptr);
    for (PxU32 w = 0; w < 4; ++w)
        EXPECT_EQ(lopsided->GetVehicle()->wheelsSimData().getSuspensionData(w).mSprungMass, 250.0f) << w;
}

TEST_F(VehicleTest, WheelGeometryFollowsTheWorldScale)
{
    std::vector<WheelCollider*> wheels;
    Rigidbody* body = Car(Vector3f(0, 5, 0), {Vector3f(0.0f, -0.25f, 0.0f)}, 10.0f, &wheels);
    ASSERT_NE(body->GetVehicle(), nullptr);
    WheelCollider& wheel = *wheels[0];
    wheel.m_Radius = 0.5f;
    wheel.m_ForceAppPointDistance = 0.1f;
    // The y scale is negative on purpose: lengths use its magnitude, 2, so the radius becomes 0.5
    // x 2 = 1 and not -1.
    TransformOf(&wheel.GetGameObject()).SetLocalScale(Vector3f(1.0f, -2.0f, 1.0f));
    // The fields were written directly, so the new geometry is pushed to the vehicle explicitly
    // before it is read.
    UpdateWheelGeometry(wheel);
    const PxVehicleWheelsSimData& data = body->GetVehicle()->wheelsSimData();
    // r = 1, d = 0.6, f = 0.2; target 0.5: the rest position 0.3 below the top, the force point 0.8 below that.
    EXPECT_FLOAT_EQ(data.getWheelData(0).mRadius, 1.0f);
    // A target of 0.5 splits the 0.6 of travel evenly, 0.3 up and 0.3 down.
    EXPECT_NEAR(data.getSuspensionData(0).mMaxCompression, 0.3f, 1e-6f);
    EXPECT_NEAR(data.getSuspensionData(0).mMaxDroop, 0.3f, 1e-6f);
    const PxVec3 centre = data.getWheelCentreOffset(0);
    const PxVec3 force = data.getSuspForceAppPointOffset(0);
    EXPECT_NEAR(centre.y, -0.25f - 0.3f, 1e-5f);
    // The 0.8 is r - f = 1 - 0.2. The centre is at -0.55 and the wheel's bottom at -1.55, so the
    // force point at -1.35 lies 0.2 above the bottom.
    EXPECT_NEAR(force.y, centre.y - 0.8f, 1e-5f);
    EXPECT_NEAR(data.getTireForceAppPointOffset(0).y, force.y, 1e-6f);
}

TEST_F(VehicleTest, AHeavyBodySettlesOnItsSprings)
{
    // The box is 1 high and centred at -0.5, so the floor's surface is at y = 0.
    Palvo::GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    Box(floor, Vector3f(10.0f, 1.0f, 10.0f));
    // The wheels hang from y = 0.5. Fully extended, a wheel's bottom would be at 0.5 - 0.3 - 0.3 =
    // -0.1, so the suspension reaches the floor from the start.
    Rigidbody* body = Car(Vector3f(0.0f, 0.75f, 0.0f), Corners(), 1000.0f);
    ASSERT_NE(body->GetVehicle(), nullptr);
    for (int i = 0; i < 400; ++i)
        GetPhysicsManager().StepFixed();
    // Each spring carries a quarter of the weight: x = m g / (4 k) = 1000 * 9.81 / (4 * 35000).
    const float expected = 1000.0f * 9.81f / (4.0f * 35000.0f);
    // This car is the only vehicle, so its results are in the first slot.
    const PxVehicleWheelQueryResult& results = GetVehicleState().wheelResults[0];
    ASSERT_EQ(results.nbWheelQueryResults, 4u);
    for (PxU32 w = 0; w < 4; ++w)
    {
        EXPECT_FALSE(results.wheelQueryResults[w].isInAir) << w;
        // The expected compression is about 0.070 m, and the 5% margin allows about 0.0035 m of
        // leftover motion. Car does not set the spring, so 35000 is the wheel's default.
        EXPECT_NEAR(results.wheelQueryResults[w].suspJounce, expected, expected * 0.05f) << w;
        EXPECT_NE(results.wheelQueryResults[w].tireContactShape, nullptr) << w;
    }
    EXPECT_TRUE(Errors().empty());
}
