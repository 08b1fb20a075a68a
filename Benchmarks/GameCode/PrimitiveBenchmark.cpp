// CreatePrimitive(3) against the same cube made by hand: the by-name creation of the game object
// with its three components, then the built-in mesh, the collider's reset and the default
// material set through the classes themselves. The difference is what the table and the module
// hooks cost. 32 cubes a round; their destruction is not timed.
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

template<Palvo::GameObject* (*Make)()>
void MakeCubes(benchmark::State& state)
{
    Start();
    std::vector<Palvo::GameObject*> made(kCubesPerRound);
    for (auto _ : state)
    {
        for (Palvo::GameObject*& go : made)
            go = Make();
        benchmark::DoNotOptimize(made.data());
        state.PauseTiming();
        for (Palvo::GameObject* go : made)
            DestroyObjectImmediate(go);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCubesPerRound);
}

Palvo::GameObject* CubePrimitive()
{
    return CreatePrimitive(3);
}

BENCHMARK(MakeCubes<&CubePrimitive>)->Name("BM_CreatePrimitiveCube")->Unit(benchmark::kMicrosecond);
BENCHMARK(MakeCubes<&CubeByHand>)->Name("BM_CubeByHand")->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv, {{"CreatePrimitive(3) / the same cube by hand", "BM_CreatePrimitiveCube", "BM_CubeByHand", "<= 1.1"}});
}
