// A camera culling 10,000 renderers of the renderer scene, against a plain loop that tests the
// same bounds against the same six planes and copies the same transform data of the visible
// ones; and the camera's cull again with worker threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds one scene on first use and lends it to every benchmark here, so the timings are over the
// same boxes and camera. The engine's cull runs through one shared body, once as it stands and
// once between creating and destroying a job queue. The plain loop asks that same camera for its
// planes and reads the renderer scene's own arrays, so its input matches. Each benchmark reports
// how many boxes it found visible, and main turns the timings into ratios.
constexpr int kRenderers = 10000;

// A renderer with no game object behind it: its matrix and bounds are written by hand in the
// constructor, and the draw is empty because the scene is only culled.
class BoxRenderer : public BaseRenderer
{
public:
    explicit BoxRenderer(const Vector3f& center) : BaseRenderer(kRendererKindMesh)
    {
        SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.4f, 0.4f, 0.4f)));
        Matrix4x4f m;
        m.SetTranslate(center);
        SetWorldMatrix(m, 0);
        SetWorldAABB(AABB(center, Vector3f(0.4f, 0.4f, 0.4f)));
        // The matrix and world bounds above are already final, so both are marked up to date;
        // there is no Transform here to derive them from.
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    void Render(int, const VertexChannelBindings&) override {}
};

struct Scene
{
    // Owns the boxes while the renderer scene is given raw pointers. Each box is its own
    // allocation, so its address holds when the vector grows.
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    Camera* camera = nullptr;
};

// 100 x 100 boxes at z 30 seen from the origin along +z (60 degrees, aspect 1): about 35 x 35
// of them are visible.
Scene& GetScene()
{
    static Scene scene;
    // The camera pointer doubles as the "already built" mark, so the engine startup below runs
    // once however many benchmarks call in.
    if (scene.camera != nullptr)
        return scene;
    SetCurrentThreadAsMainThread();
    RunInitCallbacks();
    RegisterAllClasses();
    InitializeManagerContext();
    CreateEngineMessageTables();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildEngineMessageTable();
    // The factory has to be in place before the screen manager is created; the square 400 x 400
    // screen gives the aspect of 1.
    SetScreenManagerFactory([]() { return new ScreenManager(400, 400); });
    CreateScreenManager();

    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    scene.camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    go->AddComponentInternal(scene.camera);
    go->Activate();
    scene.camera->OnAfterLoad(0);
    for (int j = 0; j < 100; ++j)
    {
        for (int i = 0; i < 100; ++i)
        {
            scene.renderers.push_back(std::make_unique<BoxRenderer>(Vector3f(static_cast<float>(i - 50), static_cast<float>(j - 50), 30.0f)));
            GetRendererScene().AddRenderer(scene.renderers.back().get());
        }
    }
    return scene;
}

void CameraCull(benchmark::State& state)
{
    Scene& scene = GetScene();
    CullResults results;
    for (auto _ : state)
    {
        scene.camera->Cull(results);
        benchmark::DoNotOptimize(results.visibleNodes.size());
    }
    state.counters["visible"] = static_cast<double>(results.visibleNodes.size());
}

void BM_CameraCull(benchmark::State& state)
{
    CameraCull(state);
}
BENCHMARK(BM_CameraCull)->Unit(benchmark::kMicrosecond);

void BM_CameraCullWithWorkers(benchmark::State& state)
{
    // Builds the scene before the workers exist; the call inside CameraCull then just gets it
    // back.
    GetScene();
    CreateJobQueue(static_cast<int>(state.range(0)));
    CameraCull(state);
    // Without this the workers would outlive the benchmark and the runs meant to have none would
    // get them.
    DestroyJobQueue();
}
// Wall time, since the calling thread's CPU time would leave out what the workers do.
BENCHMARK(BM_CameraCullWithWorkers)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same bounds against the same six planes; the visible renderers' transform data copied.
void BM_PlainCullLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    CullingParameters parameters;
    scene.camera->CalculateCullingParameters(parameters);
    const RendererScene& rendererScene = GetRendererScene();
    const AABB* bounds = rendererScene.GetBounds();
    const SceneNode* nodes = rendererScene.GetNodes();
    const uint32_t count = rendererScene.GetCount();
    std::vector<VisibleNode> visible;
    // Room for every renderer up front: clear() keeps the capacity, so push_back never allocates
    // inside the timed loop.
    visible.reserve(count);
    for (auto _ : state)
    {
        visible.clear();
        for (uint32_t i = 0; i < count; ++i)
        {
            const AABB& box = bounds[i];
            bool inside = true;
            for (int p = 0; p < 6 && inside; ++p)
            {
                const Plane& plane = parameters.planes[p];
                // Signed distance of the box's corner farthest along the normal; below zero, the
                // whole box is outside. For a side plane with normal (-0.866, 0, 0.5) through the
                // origin, a box at x 17, z 30 gives about 0.82 and stays, while x 18 gives about
                // -0.04 and goes. Centers from -17 to 17 pass, hence 35 a side.
                const float d = Dot(plane.normal, box.m_Center) + plane.distance + std::fabs(plane.normal.x) * box.m_Extent.x +
                                std::fabs(plane.normal.y) * box.m_Extent.y + std::fabs(plane.normal.z) * box.m_Extent.z;
                inside = d >= 0.0f;
            }
            if (!inside)
                continue;
            // Bounds and nodes are parallel arrays: index i is the same renderer in both.
            BaseRenderer* r = nodes[i].renderer;
            VisibleNode node{};
            node.renderer = r;
            r->GetWorldAABB(node.worldAABB);
            node.worldMatrix = r->GetWorldMatrix();
            node.localAABB = r->GetLocalAABB();
            node.transformType = r->GetTransformType();
            visible.push_back(node);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
}
BENCHMARK(BM_PlainCullLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
                                          {{"10,000 renderers culled, Camera::Cull without workers / plain loop", "BM_CameraCull", "BM_PlainCullLoop", "<= 1.5"},
                                           {"10,000 renderers culled, Camera::Cull with 3 workers / plain loop", "BM_CameraCullWithWorkers/3",
                                            "BM_PlainCullLoop", "report"}});
}
