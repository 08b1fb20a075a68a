// One fixed step of 500 boxes resting on a ground box: the manager's step (Box2D step, then the
// write-back of every awake body into its Transform) against Box2D stepping an identical world
// alone, built by the same compiler with the same Box2D. Sleeping is off so every body is
// written back each step.
#include <benchmark/benchmark.h>

#include <vector>

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kBodies = 500;
constexpr float kStep = 0.02f;

void RegisterBodyClass()
{
    // The 2D module exists before the classes initialise, as in the player.
    RunModuleStartupCallbacks();
    RegisterClassIDFor<Rigidbody2D>();
}

void StartEngineWith2DPhysics()
{
    BenchStartup::StartObjectModel(&RegisterBodyClass);
    GetRuntimeSceneManager()->CreateInitialScene();
}

// Body i: a unit box in a column of 25, 20 columns side by side, above a ground box.
b2Vec2 BodyPosition(int i)
{
    return b2Vec2(static_cast<float>(i / 25) * 1.5f - 15.0f, 0.5f + static_cast<float>(i % 25) * 1.01f);
}

void AddGround(b2Body* ground)
{
    b2PolygonShape box;
    box.SetAsBox(40.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
    ground->CreateFixture(&box, 0.0f);
}

void AddBox(b2Body* body)
{
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
}

void BM_StepFixedWithWriteBack(benchmark::State& state)
{
    static bool started = false;
    if (!started)
    {
        StartEngineWith2DPhysics();
        started = true;
        b2World* world = GetBox2DWorld();
        world->SetAllowSleeping(false);
        AddGround(GetGroundBody());
        for (int i = 0; i < kBodies; ++i)
        {
            Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
            Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
            t->ResetToDefaults();
            go->AddComponentInternal(t);
            go->Activate();
            const b2Vec2 p = BodyPosition(i);
            t->SetWorldPosition(Vector3f(p.x, p.y, 0.0f));
            Rigidbody2D* body = NewObjectWithInstanceID<Rigidbody2D>(kMemBaseObject);
            go->AddComponentInternal(body);
            body->CreateBody(b2_dynamicBody);
            AddBox(body->GetBody());
        }
        // Settle the stacks first, outside the timed steps.
        for (int i = 0; i < 100; ++i)
            GetPhysics2DManagerForWorld()->StepFixed();
    }
    Physics2DManager* manager = GetPhysics2DManagerForWorld();
    for (auto _ : state)
        manager->StepFixed();
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_StepFixedWithWriteBack)->Unit(benchmark::kMicrosecond);

void BM_Box2DStepAlone(benchmark::State& state)
{
    static b2World* world = nullptr;
    if (world == nullptr)
    {
        world = new b2World(b2Vec2(0.0f, -9.81f));
        world->SetAllowSleeping(false);
        b2BodyDef groundDef;
        AddGround(world->CreateBody(&groundDef));
        for (int i = 0; i < kBodies; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = BodyPosition(i);
            AddBox(world->CreateBody(&def));
        }
        for (int i = 0; i < 100; ++i)
            world->Step(kStep, 8, 3);
    }
    for (auto _ : state)
        world->Step(kStep, 8, 3);
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_Box2DStepAlone)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"2D fixed step of 500 bodies with write-back / Box2D step alone",
                                            "BM_StepFixedWithWriteBack", "BM_Box2DStepAlone", "<= 1.3"}});
}
