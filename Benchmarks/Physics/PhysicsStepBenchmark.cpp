// One simulation step of 200 spheres touching a floor of 1,000 static boxes: through the kit as
// the engine steps it (simulate handing the step to the job system, the waiting main thread
// running the step's tasks itself until the completion task has run, then fetch), against Bullet's own stepSimulation on an identical
// world made directly. Beside them, the kit's scene without a dispatcher (the step runs inside
// simulate) shows the kit's own cost apart from the hand-over to the job system. Before each
// step the spheres are put back, outside the timed part, so every step does the same contact
// work. PALVO_PHYSICS_WORKERS sets the job system's worker count (default: processors - 1).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Physics/StepBenchmarkLoop.h"
#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Physics/ColliderFilterShader.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Core/MainThread.h"

using namespace physx;

namespace
{
constexpr int kBoxColumns = 40;
constexpr int kBoxRows = 25;
constexpr int kSphereColumns = 20;
constexpr int kSphereRows = 10;
constexpr float kBoxHalf = 0.5f;
constexpr float kRadius = 0.4f;
constexpr float kStep = 0.02f;
// Friction 0.6 at every contact: the kit combines its materials to that; Bullet multiplies the
// two objects' values.
constexpr float kFriction = 0.6f;
constexpr float kSleepSpeed = 0.1f;  // the kit's sleep threshold 0.005 as a speed

PxVec3 BoxCentre(int i)
{
    return PxVec3(static_cast<float>(i % kBoxColumns) * 2.0f * kBoxHalf, 0.0f, static_cast<float>(i / kBoxColumns) * 2.0f * kBoxHalf);
}

// Just above the floor, falling onto it: in contact range from the first step.
PxVec3 SphereStart(int i)
{
    return PxVec3(1.0f + static_cast<float>(i % kSphereColumns) * 1.9f, kBoxHalf + kRadius + 0.005f,
                  1.0f + static_cast<float>(i / kSphereColumns) * 2.3f);
}

class KitWorld
{
public:
    KitWorld(PxPhysics& physics, PxMaterial& material, bool dispatched) : m_Dispatched(dispatched)
    {
        PxSceneDesc desc(physics.getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &ColliderFilterShader;
        desc.cpuDispatcher = dispatched ? &GetPhysicsJobDispatcher() : nullptr;
        desc.flags = PxSceneFlag::eENABLE_CCD;
        m_Scene = physics.createScene(desc);
        // Layer 0 in word 0, static (1) or dynamic (2) in word 2, as colliders write them.
        for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
        {
            PxRigidStatic* box = physics.createRigidStatic(PxTransform(BoxCentre(i)));
            box->createShape(PxBoxGeometry(PxVec3(kBoxHalf, kBoxHalf, kBoxHalf)), material)->setSimulationFilterData(PxFilterData(0, 0, 1, 0));
            m_Scene->addActor(*box);
        }
        for (int i = 0; i < kSphereColumns * kSphereRows; ++i)
        {
            PxRigidDynamic* sphere = physics.createRigidDynamic(PxTransform(SphereStart(i)));
            sphere->createShape(PxSphereGeometry(kRadius), material)->setSimulationFilterData(PxFilterData(0, 0, 2, 0));
            m_Scene->addActor(*sphere);
            m_Spheres.push_back(sphere);
        }
    }


    void Reset()
    {
        for (size_t i = 0; i < m_Spheres.size(); ++i)
        {
            m_Spheres[i]->setGlobalPose(PxTransform(SphereStart(static_cast<int>(i))));
            m_Spheres[i]->setLinearVelocity(PxVec3(0.0f, -1.0f, 0.0f));
            m_Spheres[i]->setAngularVelocity(PxVec3(0.0f, 0.0f, 0.0f));
        }
    }

    void Step()
    {
        if (m_Dispatched)
            SimulateAndFetch(*m_Scene, kStep, GetPhysicsStepTask());
        else
        {
            m_Scene->simulate(kStep);
            m_Scene->fetchResults(true);
        }
    }
    float Height(int i) const { return m_Spheres[static_cast<size_t>(i)]->getGlobalPose().p.y; }

private:
    bool m_Dispatched;
    PxScene* m_Scene = nullptr;
    std::vector<PxRigidDynamic*> m_Spheres;
};

// The same world on Bullet alone, configured as the kit configures its worlds.
class BulletWorld
{
public:
    BulletWorld()
        : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration),
          m_Box(btVector3(kBoxHalf, kBoxHalf, kBoxHalf)), m_Sphere(kRadius)
    {
        m_World.setForceUpdateAllAabbs(false);
        m_World.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        m_World.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
        m_Box.setMargin(0.04f);
        const float objectFriction = std::sqrt(kFriction);
        for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
        {
            btCollisionObject* box = new btCollisionObject();
            box->setCollisionShape(&m_Box);
            box->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            box->setFriction(objectFriction);
            box->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(BoxCentre(i))));
            m_World.addCollisionObject(box, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            m_Boxes.push_back(box);
        }
        for (int i = 0; i < kSphereColumns * kSphereRows; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_Sphere, btVector3(1.0f, 1.0f, 1.0f));
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), ToBullet(SphereStart(i)));
            info.m_friction = objectFriction;
            info.m_linearSleepingThreshold = kSleepSpeed;
            info.m_angularSleepingThreshold = kSleepSpeed;
            btRigidBody* sphere = new btRigidBody(info);
            m_World.addRigidBody(sphere);
            m_Spheres.push_back(sphere);
        }
    }

    ~BulletWorld()
    {
        for (btRigidBody* sphere : m_Spheres)
        {
            m_World.removeRigidBody(sphere);
            delete sphere;
        }
        for (btCollisionObject* box : m_Boxes)
        {
            m_World.removeCollisionObject(box);
            delete box;
        }
    }

    void Reset()
    {
        for (size_t i = 0; i < m_Spheres.size(); ++i)
        {
            const btTransform start(btQuaternion::getIdentity(), ToBullet(SphereStart(static_cast<int>(i))));
            m_Spheres[i]->setWorldTransform(start);
            m_Spheres[i]->setInterpolationWorldTransform(start);
            m_Spheres[i]->setLinearVelocity(btVector3(0.0f, -1.0f, 0.0f));
            m_Spheres[i]->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            m_Spheres[i]->activate(true);
        }
    }

    void Step() { m_World.stepSimulation(kStep, 0); }
    float Height(int i) const { return m_Spheres[static_cast<size_t>(i)]->getWorldTransform().getOrigin().y(); }

private:
    static btVector3 ToBullet(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }

    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    btBoxShape m_Box;
    btSphereShape m_Sphere;
    std::vector<btCollisionObject*> m_Boxes;
    std::vector<btRigidBody*> m_Spheres;
};

// The kit's foundation routes every Bullet allocation to the engine, for all worlds alike.
struct Worlds
{
    Worlds()
    {
        SetCurrentThreadAsMainThread();
        const char* workers = std::getenv("PALVO_PHYSICS_WORKERS");
        CreateJobQueue(workers != nullptr ? std::atoi(workers) : -1);
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        PxMaterial* material = physics->createMaterial(kFriction, kFriction, 0.0f);
        kit = new KitWorld(*physics, *material, true);
        kitInline = new KitWorld(*physics, *material, false);
        bullet = new BulletWorld();
    }
    // Bullet's objects go before the foundation their memory came through.
    ~Worlds()
    {
        delete bullet;
        delete kit;
        delete kitInline;
        physics->release();
        foundation->release();
        DestroyJobQueue();
    }
    PxFoundation* foundation;
    PxPhysics* physics;
    KitWorld* kit;
    KitWorld* kitInline;
    BulletWorld* bullet;
};

Worlds* s_Worlds;

Worlds& GetWorlds()
{
    if (s_Worlds == nullptr)
        s_Worlds = new Worlds();
    return *s_Worlds;
}

void BM_KitSimulateFetchBesideBullet(benchmark::State& state)
{
    RunStepsTakingTurns(state, *GetWorlds().kit, *GetWorlds().bullet, kBoxHalf + kRadius, "the sphere is not on the floor", "kit_us",
                        "bullet_us");
}
// 1,000 pairs a repetition, whatever the minimum time asked.
BENCHMARK(BM_KitSimulateFetchBesideBullet)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);

void BM_BulletStepSimulation(benchmark::State& state)
{
    RunStepBenchmark(state, *GetWorlds().bullet, kBoxHalf + kRadius, "the sphere is not on the floor");
}
BENCHMARK(BM_BulletStepSimulation)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_KitStepInline(benchmark::State& state)
{
    RunStepBenchmark(state, *GetWorlds().kitInline, kBoxHalf + kRadius, "the sphere is not on the floor");
}
BENCHMARK(BM_KitStepInline)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    // On a shared machine the repetitions take turns, so that a change of load
    // falls on all of them alike.
    const int result = BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
        {{"one step of 200 spheres over 1,000 boxes, kit simulate/fetch / Bullet stepSimulation", "BM_KitSimulateFetchBesideBullet",
          "BM_KitSimulateFetchBesideBullet", "<= 1.15", "kit_us", "bullet_us"},
         {"the same step run inside simulate, kit / Bullet stepSimulation", "BM_KitStepInline", "BM_BulletStepSimulation", "report"}});
    delete s_Worlds;
    return result;
}
