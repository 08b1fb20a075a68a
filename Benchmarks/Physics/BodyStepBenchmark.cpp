// The engine's fixed step with 200 bodies (unit-ish boxes on the body class) resting on a floor of
// 1,000 static BoxColliders, every body asking for its collisions with their contact points and
// stay, so the step walks the touching pairs, buffers the reports, writes the poses back into the
// Transforms and delivers the messages; against Bullet's own stepSimulation of an identical world
// made directly. Before each step the bodies are put back, outside the timed part, so every step
// does the same contact work. PALVO_PHYSICS_WORKERS sets the job system's worker count.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Physics/StepBenchmarkLoop.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kBoxColumns = 40;
constexpr int kBoxRows = 25;
constexpr int kBodyColumns = 20;
constexpr int kBodyRows = 10;
constexpr float kBoxHalf = 0.5f;
constexpr float kBodyHalf = 0.4f;
constexpr float kStep = 0.02f;
constexpr float kFriction = 0.6f;    // the engine's default material
constexpr float kSleepSpeed = 0.1f;  // the manager's sleep threshold 0.005 as a speed
constexpr int kIterations = 6;       // the manager's solver iteration count

Vector3f BoxCentre(int i)
{
    return Vector3f(static_cast<float>(i % kBoxColumns) * 2.0f * kBoxHalf, 0.0f, static_cast<float>(i / kBoxColumns) * 2.0f * kBoxHalf);
}

// Just above the floor, falling onto it: in contact range from the first step.
Vector3f BodyStart(int i)
{
    return Vector3f(1.0f + static_cast<float>(i % kBodyColumns) * 1.9f, kBoxHalf + kBodyHalf + 0.005f, 1.0f + static_cast<float>(i / kBodyColumns) * 2.3f);
}

// Asks for collision enter, stay and exit with contact points on its game object.
class ReportAsker : public Palvo::Component
{
    PALVO_DECLARE_CLASS(ReportAsker, Palvo::Component, 320)

public:
    ReportAsker(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    int GetMessageMask() const override { return 1; }
};

Palvo::GameObject* MakeObject(const Vector3f& position)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    go->Activate();
    t->SetWorldPosition(position);
    return go;
}

class EngineWorld
{
public:
    EngineWorld()
    {
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        SetManagerByIndex(kTimeManager, time);
        SetManagerByIndex(kPhysicsManager, NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject));
        for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
        {
            Palvo::GameObject* go = MakeObject(BoxCentre(i));
            BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
            go->AddComponentInternal(box);
        }
        for (int i = 0; i < kBodyColumns * kBodyRows; ++i)
        {
            Palvo::GameObject* go = MakeObject(BodyStart(i));
            go->AddComponentInternal(NewObjectWithInstanceID<ReportAsker>(kMemBaseObject));
            BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
            box->m_Size = Vector3f(2.0f * kBodyHalf, 2.0f * kBodyHalf, 2.0f * kBodyHalf);
            go->AddComponentInternal(box);
            Rigidbody* body = NewObjectWithInstanceID<Rigidbody>(kMemBaseObject);
            go->AddComponentInternal(body);
            body->SetDrag(0.0f);
            body->SetAngularDrag(0.0f);
            m_Bodies.push_back(body);
        }
    }

    void Reset()
    {
        for (size_t i = 0; i < m_Bodies.size(); ++i)
        {
            m_Bodies[i]->SetPosition(BodyStart(static_cast<int>(i)));
            m_Bodies[i]->SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
            m_Bodies[i]->SetVelocity(Vector3f(0.0f, -1.0f, 0.0f));
            m_Bodies[i]->SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));
        }
    }
    void Step() { GetPhysicsManager().StepFixed(); }
    // Read from the Transform: the write-back must have run.
    float Height(int i) const { return m_Bodies[static_cast<size_t>(i)]->GetBodyTransform().GetWorldPosition().y; }

private:
    std::vector<Rigidbody*> m_Bodies;
};

// The same world on Bullet alone, as the kit configures its worlds.
class BulletWorld
{
public:
    BulletWorld()
        : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration),
          m_Box(btVector3(kBoxHalf, kBoxHalf, kBoxHalf)), m_BodyBox(btVector3(kBodyHalf, kBodyHalf, kBodyHalf))
    {
        m_World.setForceUpdateAllAabbs(false);
        m_World.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        m_World.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
        m_World.getSolverInfo().m_numIterations = kIterations;
        m_Box.setMargin(0.04f);
        m_BodyBox.setMargin(0.04f);
        const float objectFriction = std::sqrt(kFriction);
        for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
        {
            btCollisionObject* box = new btCollisionObject();
            box->setCollisionShape(&m_Box);
            box->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            box->setFriction(objectFriction);
            const Vector3f c = BoxCentre(i);
            box->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            m_World.addCollisionObject(box, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            m_Boxes.push_back(box);
        }
        btVector3 inertia(0, 0, 0);
        m_BodyBox.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBodyColumns * kBodyRows; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &m_BodyBox, inertia);
            const Vector3f s = BodyStart(i);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z));
            info.m_friction = objectFriction;
            info.m_linearSleepingThreshold = kSleepSpeed;
            info.m_angularSleepingThreshold = kSleepSpeed;
            btRigidBody* body = new btRigidBody(info);
            m_World.addRigidBody(body);
            m_Bodies.push_back(body);
        }
    }
    ~BulletWorld()
    {
        for (btRigidBody* body : m_Bodies)
        {
            m_World.removeRigidBody(body);
            delete body;
        }
        for (btCollisionObject* box : m_Boxes)
        {
            m_World.removeCollisionObject(box);
            delete box;
        }
    }
    void Reset()
    {
        for (size_t i = 0; i < m_Bodies.size(); ++i)
        {
            const Vector3f s = BodyStart(static_cast<int>(i));
            const btTransform start(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z));
            m_Bodies[i]->setWorldTransform(start);
            m_Bodies[i]->setInterpolationWorldTransform(start);
            m_Bodies[i]->setLinearVelocity(btVector3(0.0f, -1.0f, 0.0f));
            m_Bodies[i]->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            m_Bodies[i]->activate(true);
        }
    }
    void Step() { m_World.stepSimulation(kStep, 0); }
    float Height(int i) const { return m_Bodies[static_cast<size_t>(i)]->getWorldTransform().getOrigin().y(); }

private:
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    btBoxShape m_Box;
    btBoxShape m_BodyBox;
    std::vector<btCollisionObject*> m_Boxes;
    std::vector<btRigidBody*> m_Bodies;
};

// The object model and the physics world as the player starts them, with the body class.
struct Worlds
{
    Worlds()
    {
        SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize(0);
        RunInitCallbacks();
        RegisterEngineClassList();
        RegisterClassIDFor<Rigidbody>();
        RegisterClassIDFor<ReportAsker>();
        BuildClassRegistry();
        InitializeManagerContext();
        CreateEngineMessageTables();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildEngineMessageTable();
        GetRuntimeSceneManager()->CreateInitialScene();
        const char* workers = std::getenv("PALVO_PHYSICS_WORKERS");
        CreateJobQueue(workers != nullptr ? std::atoi(workers) : -1);
        engine = new EngineWorld();
        bullet = new BulletWorld();
    }
    // Bullet's objects go while the kit's foundation, which their memory came through, lives.
    ~Worlds()
    {
        delete bullet;
        delete engine;
    }
    EngineWorld* engine;
    BulletWorld* bullet;
};

Worlds* s_Worlds;

Worlds& GetWorlds()
{
    if (s_Worlds == nullptr)
        s_Worlds = new Worlds();
    return *s_Worlds;
}

void BM_StepFixedBesideBullet(benchmark::State& state)
{
    RunStepsTakingTurns(state, *GetWorlds().engine, *GetWorlds().bullet, kBoxHalf + kBodyHalf, "the body is not on the floor", "engine_us",
                        "bullet_us");
}
// 1,000 pairs a repetition, whatever the minimum time asked.
BENCHMARK(BM_StepFixedBesideBullet)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);
}  // namespace

int main(int argc, char** argv)
{
    const int result = BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
        {{"the fixed step of 200 bodies over 1,000 box colliders with reports and write-back / Bullet stepSimulation", "BM_StepFixedBesideBullet",
          "BM_StepFixedBesideBullet", "<= 1.5", "engine_us", "bullet_us"}});
    delete s_Worlds;
    return result;
}
