// The renderer scene's update after 10,000 mesh renderers moved (their parent moved): world
// matrices, transform types and world bounds through the transform cache and the scene's dirty
// list, against a plain loop doing the same matrix products and box transforms into arrays.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kRenderers = 10000;

Vector3f LocalPosition(int i)
{
    return Vector3f(0.1f * static_cast<float>(i % 100), 0.1f * static_cast<float>(i / 100), -0.5f);
}
// Unit, uniform and non-uniform scales, so every transform type occurs.
Vector3f LocalScale(int i)
{
    return i % 3 == 0 ? Vector3f(1.0f, 1.0f, 1.0f) : i % 3 == 1 ? Vector3f(1.1f, 1.1f, 1.1f) : Vector3f(1.0f, 2.0f, 0.5f);
}
const Quaternionf kRotation(0.0f, 0.0998334f, 0.0f, 0.9950042f);

Mesh* UnitCube()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    mesh->SetVertices(corners, 8);
    const uint16_t indices[6] = {0, 1, 3, 0, 3, 2};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

struct Scene
{
    Transform* root = nullptr;
    Mesh* mesh = nullptr;
};

// One root, 10,000 children with a mesh filter and a mesh renderer each, all in the renderer scene.
Scene& GetScene()
{
    static Scene scene;
    if (scene.root != nullptr)
        return scene;
    BenchStartup::StartObjectModel();
    scene.mesh = UnitCube();
    auto makeObject = [](Transform*& transform) {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        transform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        transform->ResetToDefaults();
        go->AddComponentInternal(transform);
        return go;
    };
    Palvo::GameObject* rootObject = makeObject(scene.root);
    rootObject->Activate();
    for (int i = 0; i < kRenderers; ++i)
    {
        Transform* t = nullptr;
        Palvo::GameObject* go = makeObject(t);
        t->SetLocalTRS(LocalPosition(i), kRotation, LocalScale(i));
        t->SetParent(scene.root, kNoParentMessages);
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        go->AddComponentInternal(filter);
        MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        go->AddComponentInternal(renderer);
        go->Activate();
        renderer->SetMaterialCount(1);
        filter->SetSharedMesh(scene.mesh->GetInstanceID());
        renderer->OnAfterLoad(0);
    }
    UpdateAllRenderers();
    return scene;
}

void BM_UpdateAllRenderersAfterAMove(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (GetRendererScene().GetCount() != static_cast<uint32_t>(kRenderers))
    {
        state.SkipWithError("the renderers are not all in the scene");
        return;
    }
    float x = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        x += 1.0f;
        scene.root->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        state.ResumeTiming();
        UpdateAllRenderers();
        benchmark::DoNotOptimize(GetRendererScene().GetBounds());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_UpdateAllRenderersAfterAMove)->Unit(benchmark::kMicrosecond);

// The same values in arrays: each world matrix from the parent's and the local one (each
// renderer's own position, rotation and scale), its type from the scale, and each renderer's
// local box transformed into the bounds array.
void BM_PlainRendererLoop(benchmark::State& state)
{
    std::vector<Vector3f> positions(kRenderers), scales(kRenderers);
    std::vector<Quaternionf> rotations(kRenderers, kRotation);
    std::vector<AABB> boxes(kRenderers, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    for (int i = 0; i < kRenderers; ++i)
    {
        positions[i] = LocalPosition(i);
        scales[i] = LocalScale(i);
    }
    std::vector<Matrix4x4f> world(kRenderers);
    std::vector<uint32_t> types(kRenderers);
    std::vector<AABB> bounds(kRenderers);
    Matrix4x4f parent;
    float x = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        x += 1.0f;
        parent.SetTranslate(Vector3f(x, 0.0f, 0.0f));
        state.ResumeTiming();
        for (int i = 0; i < kRenderers; ++i)
        {
            Matrix4x4f local;
            local.SetTranslationRotationScale(positions[i], rotations[i], scales[i]);
            MultiplyMatrices3x4(parent, local, world[i]);
            const Vector3f& s = scales[i];
            types[i] = s.x == 1.0f && s.y == 1.0f && s.z == 1.0f ? 0u : s.x == s.y && s.y == s.z ? 1u : 2u;
            TransformAABB(boxes[i], world[i], bounds[i]);
        }
        benchmark::DoNotOptimize(bounds.data());
        benchmark::DoNotOptimize(types.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainRendererLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
                                                     {{"renderer scene update after 10,000 mesh renderers moved / plain loop",
                                                       "BM_UpdateAllRenderersAfterAMove", "BM_PlainRendererLoop", "<= 1.5"}});
}
