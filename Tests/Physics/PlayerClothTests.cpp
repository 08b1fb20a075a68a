// The sample bundle run by the player in this process at a fixed 50 frames a second, on the GLES3
// device, with the cloth class registered: once level0 is loaded, the skinned "Arm" is brought in
// front of the main camera with the cube's material and a flat 9 x 9 patch as its mesh, and a
// cloth holding the patch's first row hangs on it. Culled as visible, the arm is skinned in the
// frame's cloth pass; its simulated vertices fall and its bounds become the cloth's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/Palvo/DisplaySurface.h"
#include "Classes/Palvo/NativeMessageScripting.h"
#include "Classes/PalvoAppController.h"
#include "Platform/Application/PlatformApplication.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
constexpr int kSide = 9;
constexpr float kSpacing = 0.1f;

SkinnedMeshRenderer* s_Arm;
Cloth* s_Cloth;

// What the last frame left, taken before the engine's objects go.
struct Outcome
{
    bool hung = false;
    bool inSkinList = false;
    bool hasSdkCloth = false;
    AABB rendererBounds;
    AABB clothBounds;
    float lowest = 1.0f;
    size_t vertexBytes = 0;
} s_Outcome;

bool StartScriptsAndCloth(const char* managedFolder)
{
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, 1, argv))
        return false;
    InstallNativeMessageScripting();
    // Before the engine registers its classes: the cloth class joins them.
    RegisterClassIDFor<Cloth>();
    return true;
}

void StopScripts()
{
    UninstallNativeMessageScripting();
    CleanupScriptingRuntime();
}

void RecordOutcome()
{
    if (s_Arm != nullptr && s_Cloth != nullptr)
    {
        s_Outcome.hung = true;
        s_Outcome.inSkinList = s_Arm->IsInSkinList();
        s_Outcome.hasSdkCloth = s_Cloth->GetSdkCloth() != nullptr;
        s_Arm->GetWorldAABB(s_Outcome.rendererBounds);
        s_Outcome.clothBounds = s_Cloth->GetBounds();
        const std::vector<uint8_t>& bytes = s_Arm->GetCPUVertices();
        s_Outcome.vertexBytes = bytes.size();
        for (size_t at = 0; at + 12 <= bytes.size(); at += 12)
        {
            float y;
            std::memcpy(&y, bytes.data() + at + 4, sizeof(y));
            s_Outcome.lowest = std::min(s_Outcome.lowest, y);
        }
    }
    s_Arm = nullptr;
    s_Cloth = nullptr;
}

// A flat patch 0.8 m square at y = 0 (rows along z) on the arm's first bone, identity bind poses.
Mesh* Patch()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    mesh->SetName("ClothPatch");
    std::vector<Vector3f> positions;
    std::vector<BoneInfluence> skin;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
        {
            positions.push_back(Vector3f(c * kSpacing - 0.4f, 0.0f, r * kSpacing - 0.4f));
            skin.push_back(BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        }
    mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    std::vector<uint16_t> indices;
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c)
        {
            const uint16_t a = uint16_t(r * kSide + c), b = uint16_t(a + 1), d = uint16_t(a + kSide), e = uint16_t(d + 1);
            indices.insert(indices.end(), {a, b, d, b, e, d});
        }
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
    mesh->SetBoneWeights(skin.data(), static_cast<uint32_t>(skin.size()));
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh->SetBindPoses(poses, 2);
    mesh->m_BoneNameHashes.assign(2, 0);
    mesh->RecalculateBounds();
    return mesh;
}

void HangCloth()
{
    Palvo::GameObject* arm = Palvo::FindActiveGameObject("Arm");
    Palvo::GameObject* cube = Palvo::FindActiveGameObject("Cube");
    if (arm == nullptr || cube == nullptr || s_Cloth != nullptr)
        return;
    auto* renderer = static_cast<SkinnedMeshRenderer*>(arm->FindComponentOfExactClass(SkinnedMeshRenderer::kClassID));
    auto* cubeRenderer = static_cast<MeshRenderer*>(cube->FindComponentOfExactClass(MeshRenderer::kClassID));
    if (renderer == nullptr || cubeRenderer == nullptr)
        return;
    // In view of the camera at (0, 4.5, -4) looking 45 degrees down at the cube.
    static_cast<Transform*>(arm->FindTransform())->SetWorldPosition(Vector3f(0.0f, 1.5f, 1.0f));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(cubeRenderer->GetMaterial(0), 0);
    renderer->SetMesh(Patch());
    Cloth* cloth = static_cast<Cloth*>(AddComponentWithScriptClass(*arm, Cloth::kClassID, nullptr, nullptr));
    cloth->Coefficients().assign(size_t(kSide * kSide), Cloth::Coefficient(Cloth::kUnlimited, Cloth::kUnlimited));
    for (int c = 0; c < kSide; ++c)
        cloth->Coefficients()[size_t(c)].first = 0.0f;
    cloth->Initialize();
    s_Arm = renderer;
    s_Cloth = cloth;
}
}  // namespace

TEST(PlayerCloth, ACulledSkinnedArmIsSkinnedIntoItsClothWhichFallsAndBoundsIt)
{
    TestFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        RunInitCallbacks();
        RegisterAllClasses();
        RecipeOptions options;
        ::_exit(BuildBundleWithOptions(folder.Path(), true, options) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const char* argv[] = {"palvo-player", "--fixed-fps", "50", nullptr};
    PalvoParseCommandLine(3, argv);
    PalvoSetPlayerDataFolder(folder / "Data");
    PalvoSetForcedRenderingAPI(apiOpenGLES3);
    ApplicationHooks& hooks = GetApplicationHooks();
    const ApplicationHooks saved = hooks;
    hooks.startScriptingRuntime = &StartScriptsAndCloth;
    hooks.cleanupScriptingRuntime = &StopScripts;
    hooks.engineShuttingDown = &RecordOutcome;
    GetGlobalCallbacks().didLoadLevel.Register(&HangCloth);
    PlatformLaunchConfig config;
    config.backend = "headless";
    config.frames = 60;
    config.fixedFramesPerSecond = 50;
    std::string error;
    const int code = PlatformApplicationMain(g_PalvoAppControllerClassName, config, error);
    GetGlobalCallbacks().didLoadLevel.Unregister(&HangCloth);
    PalvoSetForcedRenderingAPI(0);
    hooks = saved;
    EXPECT_EQ(code, 0) << error;

    ASSERT_TRUE(s_Outcome.hung) << "the arm and the cloth were there to the end";
    EXPECT_TRUE(s_Outcome.hasSdkCloth);
    EXPECT_TRUE(s_Outcome.inSkinList) << "seen by the camera";
    EXPECT_EQ(s_Outcome.vertexBytes, size_t(kSide * kSide * 12)) << "skinned into its CPU array, positions only";
    EXPECT_LT(s_Outcome.lowest, -0.1f) << "the free rows fell below the patch's rest height";
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(s_Outcome.rendererBounds.m_Center[a], s_Outcome.clothBounds.m_Center[a], 1e-3f) << a;
        EXPECT_NEAR(s_Outcome.rendererBounds.m_Extent[a], s_Outcome.clothBounds.m_Extent[a], 1e-3f) << a;
    }
    EXPECT_GT(s_Outcome.clothBounds.m_Extent.y, 0.05f) << "no longer flat";
}
