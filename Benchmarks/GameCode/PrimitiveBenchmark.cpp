// CreatePrimitive(3) against the same cube made by hand: the by-name creation of the game object
// with its three components, then the built-in mesh, the collider's reset and the default
// material set through the classes themselves. The difference is what the table and the module
// hooks cost. 32 cubes a round, the two ways taking turns; their destruction is not timed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kCubesPerRound = 32;

int32_t s_CubeMesh, s_ErrorShader;

int32_t LookupBuiltin(const std::string&, int64_t fileID)
{
    return fileID == 10202 ? s_CubeMesh : fileID == 17 ? s_ErrorShader : 0;
}

int32_t NoStoredClass(int32_t)
{
    return -1;
}

const ResourcePersistenceHooks kHooks{&LookupBuiltin, &NoStoredClass};

// The object model, a scene, and a resource table holding the unit cube and the error shader.
void Start()
{
    static const bool started = [] {
        BenchStartup::StartObjectModel();
        GetRuntimeSceneManager()->CreateInitialScene();
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        const Vector3f corners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                     {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
        mesh->SetVertices(corners, 8);
        const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        s_CubeMesh = mesh->GetInstanceID();
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        shader->SetName("Hidden/InternalErrorShader");
        s_ErrorShader = shader->GetInstanceID();
        SetResourcePersistenceHooks(&kHooks);
        GetBuiltinResources().Build();
        return Material::GetDefaultMaterial() != nullptr;
    }();
    (void)started;
}

Palvo::GameObject* CubeByHand()
{
    Palvo::GameObject* go = CreateGameObject("Cube", "MeshFilter", "BoxCollider", "MeshRenderer", nullptr);
    Object* mesh = GetBuiltinResources().GetResource(43, "Cube.fbx");
    static_cast<MeshFilter*>(go->FindComponentOfClass(MeshFilter::kClassID))->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
    ResetObject(*go->FindComponentOfClass(56));
    Renderer* renderer = static_cast<Renderer*>(go->FindComponentOfClass(Renderer::kClassID));
    renderer->SetMaterial(PPtr<Material>(Material::GetDefaultMaterial()), 0);
    return go;
}

Palvo::GameObject* CubePrimitive()
{
    return CreatePrimitive(3);
}

// The two ways take turns, a round of 32 cubes each, so both meet the same machine; the cubes of
// the round before are destroyed untimed.
void BM_CreatePrimitiveBesideByHand(benchmark::State& state)
{
    Start();
    std::vector<Palvo::GameObject*> made(kCubesPerRound, nullptr);
    std::vector<double> wall[2];
    const auto destroy = [&](int) {
        for (Palvo::GameObject*& go : made)
        {
            if (go != nullptr)
                DestroyObjectImmediate(go);
            go = nullptr;
        }
    };
    BenchRatios::TakeTurns(state, wall, nullptr, destroy, [&](int side) {
        for (Palvo::GameObject*& go : made)
            go = side == 0 ? CubePrimitive() : CubeByHand();
        benchmark::DoNotOptimize(made.data());
    });
    destroy(0);
    static const char* const kSides[2] = {"primitive", "by_hand"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "us", 1e6);
    state.SetItemsProcessed(state.iterations() * 2 * kCubesPerRound);
}

// 1,000 pairs a repetition, whatever the minimum time asked.
BENCHMARK(BM_CreatePrimitiveBesideByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"CreatePrimitive(3) / the same cube by hand", "BM_CreatePrimitiveBesideByHand",
                                            "BM_CreatePrimitiveBesideByHand", "<= 1.1", "primitive_us", "by_hand_us"}});
}
