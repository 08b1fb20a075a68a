// A ray across 1,000 box colliders on the ground body: the engine's RaycastAll (the common filter
// per fixture, one hit per collider, the sort by fraction) against Box2D's own ray cast over the
// same world with a callback that only collects the hits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kColliders = 1000;

// A unit box at its Transform's position on the ground body.
class BenchBoxCollider2D : public Collider2D
{
    PALVO_DECLARE_CLASS(BenchBoxCollider2D, Collider2D, 317)

public:
    BenchBoxCollider2D(int32_t label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}
    void CreateShapes(int) override
    {
        const Vector3f p = static_cast<Transform*>(GetGameObject().FindTransform())->GetWorldPosition();
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f, b2Vec2(p.x, p.y), 0.0f);
        b2FixtureDef def;
        def.shape = &box;
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        m_Shapes.push_back(GetGroundBody()->CreateFixture(&def));
    }
};

void RegisterColliderClass()
{
    // The 2D module exists before the classes initialise, as in the player.
    RunModuleStartupCallbacks();
    RegisterClassIDFor<BenchBoxCollider2D>();
}

// Collider i: in a row along x, 1.5 apart, each a little higher than the last so the tree is not
// a degenerate line.
Vector3f ColliderPosition(int i)
{
    return Vector3f(static_cast<float>(i) * 1.5f, 0.2f * std::sin(static_cast<float>(i)), 0.0f);
}

void BuildWorld()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    BenchStartup::StartObjectModel(&RegisterColliderClass);
    GetRuntimeSceneManager()->CreateInitialScene();
    for (int i = 0; i < kColliders; ++i)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        t->SetWorldPosition(ColliderPosition(i));
        BenchBoxCollider2D* collider = NewObjectWithInstanceID<BenchBoxCollider2D>(kMemBaseObject);
        go->AddComponentInternal(collider);
        collider->CreateShapes(0);
    }
}

const Vector2f kOrigin(-5.0f, 0.0f);
const Vector2f kDirection(1.0f, 0.0f);
constexpr float kDistance = 1600.0f;

// Every fixture the ray crosses, in Box2D's order, the ray never shortened.
class Collecting : public b2RayCastCallback
{
public:
    struct Hit
    {
        b2Fixture* fixture;
        b2Vec2 point;
        b2Vec2 normal;
        float fraction;
    };
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hits.push_back(Hit{fixture, point, normal, fraction});
        return 1.0f;
    }
    std::vector<Hit> hits;
};

// The two casts take turns, one of each per iteration, so both meet the same machine.
void BM_RaycastAllBesideBox2D(benchmark::State& state)
{
    BuildWorld();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    const float infinity = std::numeric_limits<float>::infinity();
    b2World* world = GetBox2DWorld();
    Collecting collecting;
    collecting.hits.reserve(kColliders);
    const b2Vec2 start(kOrigin.x, kOrigin.y);
    const b2Vec2 end = start + kDistance * b2Vec2(kDirection.x, kDirection.y);
    bool every = true;
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr, [](int) {},
        [&](int side) {
            if (side == 0)
            {
                const int count = Physics2DQueries::RaycastAll(kOrigin, kDirection, -1, 0, hits, kDistance, -infinity, infinity);
                benchmark::DoNotOptimize(count);
                every = every && count == kColliders;
            }
            else
            {
                collecting.hits.clear();
                world->RayCast(&collecting, start, end);
                benchmark::DoNotOptimize(collecting.hits.data());
                every = every && collecting.hits.size() == static_cast<size_t>(kColliders);
            }
        });
    if (!every)
        state.SkipWithError("not every collider was hit");
    static const char* const kSides[2] = {"engine", "box2d"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "us", 1e6);
    state.SetItemsProcessed(state.iterations() * 2 * kColliders);
}
// 2,000 pairs a repetition, whatever the minimum time asked: about 0.2 s.
BENCHMARK(BM_RaycastAllBesideBox2D)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"2D RaycastAll across 1000 colliders / Box2D ray cast collecting", "BM_RaycastAllBesideBox2D",
                                            "BM_RaycastAllBesideBox2D", "<= 1.5", "engine_us", "box2d_us"}});
}
