/*
 * Builds the sample bundle into a temporary folder with different options and reads it back
 * through the engine's own loading code to check what was written. Tests either fetch single
 * objects with the fixture's Load, by file name and local ID, or load level0 completely, collect
 * the live objects by class and look them up by name. Checks by local ID fix the layout of the
 * files, and checks by name fix the contents of the scene. The build comes before the first load,
 * since the persistent manager reads from the folder that the build fills.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/palvo-content/Recipes/Recipes.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Transform/Transform.h"
#include <unistd.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/palvo-content/Commands.h"

namespace
{
// A file that cannot be opened gives the same empty result as an empty file.
std::vector<char> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under the folder, by relative name.
std::map<std::string, std::vector<char>> ReadFolder(const std::string& folder)
{
    // Keys use forward slashes, as in "Bundles/props", so tests can name files in subfolders. The
    // map is sorted and does not depend on the order in which the folder is walked, which makes
    // two of them comparable with ==.
    std::map<std::string, std::vector<char>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).generic_string()] = ReadAll(entry.path());
    return files;
}

// The engine's classes, the file system and the persistent manager, reading `root`/Data, where
// the bundle is built.
class BuildCommandTest : public ObjectModelTest
{
protected:
    // Keep the order: the file system exists before the folder is cleared and created, and the
    // data folder is set before the persistent manager is made. The process ID in the path keeps
    // test programs that run at the same time apart. Tests of one process share the path, so
    // whatever is left there is deleted first.
    void SetUp() override
    {
        CreateFileSystem();
        ObjectModelTest::SetUp();
        const char* base = std::getenv("PALVO_TEST_TMP");
        root = std::string(base != nullptr ? base : "/tmp") + "/content-" + std::to_string(::getpid());
        DeleteFileOrDirectory(root);
        CreateDirectoryRecursive(root);
        SetPlayerDataFolder(root + "/Data");
        CreatePathNamePersistentManager();
    }
    // Undoes SetUp in reverse: the persistent manager goes before the engine's classes, and the
    // folder is deleted while the file system still exists.
    void TearDown() override
    {
        DestroyPersistentManager();
        ObjectModelTest::TearDown();
        DeleteFileOrDirectory(root);
        DestroyFileSystem();
    }

    PersistentManager& pm() { return GetPersistentManager(); }
    // Shared by the two lighting tests. It returns void because the ASSERT macros leave a function
    // with a plain return.
    void CheckLevel0Lighting(bool skybox);

    // Turns a file name and a local ID into an object: the persistent manager gives the instance
    // ID, and converting the PPtr reads the object in if needed, so the file need not be loaded
    // beforehand. The result is null both when there is no such object and when it is of another
    // class; Load<Object> tells the two apart.
    template<class T>
    T* Load(const std::string& file, int64_t local)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(pm().LookupInstanceIDByPath(file, local));
        return dynamic_cast<T*>(reference.operator Object*());
    }

    std::string root;
};
}

TEST_F(BuildCommandTest, TwoBuildsGiveIdenticalBytes)
{
    // Both rounds use the same two folders, loose first. The packed round expects 4 files, which
    // holds only if the build leaves none of the loose files of the round before.
    for (bool pack : {false, true})
    {
        SCOPED_TRACE(pack ? "packed" : "loose");
        ASSERT_TRUE(BuildBundle(root + "/a", pack, {}));
        ASSERT_TRUE(BuildBundle(root + "/b", pack, {}));
        const auto first = ReadFolder(root + "/a/Data");
        const auto second = ReadFolder(root + "/b/Data");
        // The bundles and the managed metadata always lie beside the player's files.
        if (pack)
            EXPECT_EQ(first.size(), 4u) << "the archive, the two bundles and the metadata";
        else
            EXPECT_EQ(first.size(), 12u);
        // Encoded textures, the resource images and the clips' bytes come out the same each time too.
        EXPECT_EQ(first.count("sharedassets0.assets.resG"), pack ? 0u : 1u);
        EXPECT_EQ(first.count("sharedassets0.resource"), pack ? 0u : 1u);
        EXPECT_EQ(first.count("Managed/Metadata/global-metadata.dat"), 1u);
        EXPECT_EQ(first.count("Bundles/props"), 1u);
        EXPECT_EQ(first.count("Bundles/scenes"), 1u);
        // EXPECT_TRUE with == and not EXPECT_EQ, so that a mismatch does not print the whole
        // contents of the files.
        EXPECT_TRUE(first == second);
        // Two builds that both wrote empty files would compare equal, so emptiness is checked on
        // its own.
        for (const auto& file : first)
            EXPECT_FALSE(file.second.empty()) << file.first;
    }
}

TEST_F(BuildCommandTest, ManagersSitAtTheirSlotAndPreloadDataAtOne)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    // Pairs a manager's slot with the class ID expected there. Local IDs in the file start at 1,
    // so slot s is the object with local ID s + 1.
    const struct
    {
        int slot;
        int32_t classID;
    } kManagers[] = {{kPlayerSettings, 129}, {kInputManager, 13},    {kTagManager, 78},      {kGraphicsSettings, 30},
                     {kTimeManager, 5},      {kDelayedCallManager, 98}, {kBuildSettings, 141}, {kQualitySettings, 47},
                     {kResourceManager, 147}, {kRuntimeInitializeOnLoadManager, 300}, {kAudioManager, 11}};
    for (const auto& m : kManagers)
    {
        // Loaded as plain Object so that a manager of the wrong class is reported by its class ID
        // and not as missing.
        Object* manager = Load<Object>("globalgamemanagers", m.slot + 1);
        ASSERT_NE(manager, nullptr) << "slot " << m.slot;
        EXPECT_EQ(manager->GetClassID(), m.classID) << "slot " << m.slot;
    }
    BuildSettings* build = Load<BuildSettings>("globalgamemanagers", kBuildSettings + 1);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->scenes, (std::vector<std::string>{"Assets/Scenes/Main.level", "Assets/Scenes/Gallery.level"}));
    for (const char* file : {"globalgamemanagers.assets", "sharedassets0.assets", "sharedassets1.assets"})
        EXPECT_NE(Load<PreloadData>(file, 1), nullptr) << file;
}

TEST_F(BuildCommandTest, LeftOutClassesAreNotWritten)
{
    // The last argument names classes to leave out. Leaving them out opens gaps and moves nothing:
    // the time manager is still found at its own slot, and local ID 1 of the assets file stays
    // empty where the preload data would be.
    ASSERT_TRUE(BuildBundle(root, false, {"QualitySettings", "PreloadData"}));
    EXPECT_EQ(Load<Object>("globalgamemanagers", kQualitySettings + 1), nullptr);
    EXPECT_NE(Load<Object>("globalgamemanagers", kTimeManager + 1), nullptr);
    EXPECT_EQ(Load<Object>("globalgamemanagers.assets", 1), nullptr);
}

TEST_F(BuildCommandTest, TheFirstLevelHoldsAHierarchy)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    ASSERT_EQ(pm().LoadFileCompletely("level0"), 0);
    std::map<std::string, Transform*> byName;
    // Game objects sit at the odd local IDs 1, 3, 5 and so on up to 13, each with its Transform at
    // the next ID, so the last pair is 13 and 14.
    for (int64_t id = 1; id <= 14; id += 2)
    {
        Palvo::GameObject* go = Load<Palvo::GameObject>("level0", id);
        ASSERT_NE(go, nullptr) << id;
        Transform* transform = dynamic_cast<Transform*>(go->FindTransform());
        ASSERT_NE(transform, nullptr) << go->GetName();
        // The Transform reached through the game object and the one read by local ID must be the
        // same object in memory, not two copies.
        EXPECT_EQ(transform, Load<Transform>("level0", id + 1));
        byName[go->GetName()] = transform;
    }
    // Seven loads give seven entries only if the names differ; a repeated name would overwrite an
    // entry.
    ASSERT_EQ(byName.size(), 7u);
    EXPECT_EQ(byName["World"]->GetParent(), nullptr);
    EXPECT_EQ(byName["Light Anchor"]->GetParent(), nullptr);
    EXPECT_EQ(byName["Main Camera"]->GetParent(), byName["Camera Rig"]);
    EXPECT_EQ(byName["Crate"]->GetParent(), byName["Props"]);
    EXPECT_EQ(byName["Props"]->GetParent(), byName["World"]);
    EXPECT_EQ(byName["Props"]->GetChildCount(), 2);
    // "Props", "Camera Rig", the rendered "Cube", "Badge", "Hidden Cube" and "Lit Cube", the
    // skinned "Arm" and "ArmBent", and "Inset Camera".
    EXPECT_EQ(byName["World"]->GetChildCount(), 9);
}

TEST_F(BuildCommandTest, TheFirstLevelShowsACubeAndABadgeToItsCamera)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    ASSERT_EQ(pm().LoadFileCompletely("level0"), 0);
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, false);
    std::map<std::string, Palvo::GameObject*> byName;
    for (Object* object : objects)
        byName[object->GetName()] = static_cast<Palvo::GameObject*>(object);
    // operator[] adds a null entry for an unknown name, so a missing object is caught here before
    // it is used.
    ASSERT_NE(byName["Cube"], nullptr);
    ASSERT_NE(byName["Main Camera"], nullptr);

    Palvo::GameObject& cube = *byName["Cube"];
    EXPECT_TRUE(cube.IsActive());
    ASSERT_EQ(cube.GetComponentCount(), 3);
    EXPECT_EQ(cube.GetComponentClassIDAtIndex(0), 4);   // Transform
    EXPECT_EQ(cube.GetComponentClassIDAtIndex(1), 33);  // MeshFilter
    EXPECT_EQ(cube.GetComponentClassIDAtIndex(2), 23);  // MeshRenderer
    const auto* transform = static_cast<const Transform*>(cube.FindTransform());
    EXPECT_EQ(transform->GetParent()->GetGameObject().GetName(), std::string("World"));
    // The cube mesh reaches 0.5 from its centre, so a centre at y = 0.5 puts its bottom at y = 0.
    EXPECT_EQ(transform->GetLocalPosition(), Vector3f(0.0f, 0.5f, 0.0f));

    ASSERT_NE(byName["Badge"], nullptr);
    Palvo::GameObject& badge = *byName["Badge"];
    EXPECT_TRUE(badge.IsActive());
    ASSERT_EQ(badge.GetComponentCount(), 2);
    EXPECT_EQ(badge.GetComponentClassIDAtIndex(1), 212);  // SpriteRenderer
    EXPECT_EQ(static_cast<const Transform*>(badge.FindTransform())->GetLocalPosition(), Vector3f(-1.5f, 0.5f, 0.0f));

    // Behind the cube on layer 3, which the main camera leaves out.
    ASSERT_NE(byName["Hidden Cube"], nullptr);
    Palvo::GameObject& hidden = *byName["Hidden Cube"];
    EXPECT_TRUE(hidden.IsActive());
    EXPECT_EQ(hidden.GetLayer(), 3u);
    ASSERT_EQ(hidden.GetComponentCount(), 3);
    EXPECT_EQ(hidden.GetComponentClassIDAtIndex(2), 23);  // MeshRenderer
    EXPECT_EQ(static_cast<const Transform*>(hidden.FindTransform())->GetLocalPosition(), Vector3f(0.0f, 0.5f, 2.0f));

    // 45 degrees about x, from (0, 3.5, 6) under the rig at (0, 1, -10).
    const auto* camera = static_cast<const Transform*>(byName["Main Camera"]->FindTransform());
    // Under an unrotated rig the camera ends up at (0, 1, -10) + (0, 3.5, 6) = (0, 4.5, -4). From
    // there "Cube" at (0, 0.5, 0) is 4 down and 4 ahead, which matches the 45 degrees of the
    // rotation.
    EXPECT_EQ(camera->GetLocalPosition(), Vector3f(0.0f, 3.5f, 6.0f));
    const Quaternionf& q = camera->GetLocalRotation();
    // A rotation about x has the quaternion (sin(angle / 2), 0, 0, cos(angle / 2)); for 45 degrees
    // that is sin 22.5 = 0.38268 and cos 22.5 = 0.92388.
    EXPECT_NEAR(q.x, 0.38268f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    EXPECT_NEAR(q.w, 0.92388f, 1e-5f);
}

TEST_F(BuildCommandTest, TheBuiltinResourcesHoldTheCubeTheSpriteMaterialAndTheCopyShader)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    // Built-in objects are found by fixed local IDs: 10202 is the cube mesh, 10753 the sprite
    // shader, 10754 its material and 66 the copy shader. Changing one of them would break
    // references stored under the old number.
    Mesh* cube = Load<Mesh>("palvo default resources", 10202);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(std::string(cube->GetName()), "Cube");
    // Four corners per face: positions, normals and uv0.
    EXPECT_EQ(cube->GetVertexCount(), 24u);
    EXPECT_EQ(cube->GetChannelMask(), 0x0Bu);
    ASSERT_EQ(cube->GetSubMeshCount(), 1);
    // 6 faces x 2 triangles x 3 corners = 36 indices, over 6 x 4 = 24 vertices. Faces do not share
    // corners because their normals differ.
    EXPECT_EQ(cube->GetSubMesh(0).indexCount, 36u);
    EXPECT_EQ(cube->GetLocalAABB().m_Center, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(cube->GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    // Front faces are clockwise seen from outside: each triangle's (b - a) x (c - a) points away
    // from the centre.
    std::vector<Vector3f> positions(24);
    cube->GetVertices(positions.data());
    std::vector<uint32_t> triangles;
    cube->GetTriangles(triangles);
    ASSERT_EQ(triangles.size(), 36u);
    for (size_t t = 0; t < 36; t += 3)
    {
        const Vector3f& a = positions[triangles[t]];
        const Vector3f& b = positions[triangles[t + 1]];
        const Vector3f& c = positions[triangles[t + 2]];
        const Vector3f u(b.x - a.x, b.y - a.y, b.z - a.z), v(c.x - a.x, c.y - a.y, c.z - a.z);
        // The cross product u x v. Its dot product with the sum of the corners, which points from
        // the cube's centre at the origin towards the triangle, is positive for an outward face.
        // For the corners (0.5, -0.5, -0.5), (0.5, 0.5, -0.5) and (0.5, 0.5, 0.5), n is (1, 0, 0)
        // and the sum has x = 1.5, so the result is 1.5; the opposite order gives -1.5.
        const Vector3f n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        EXPECT_GT(n.x * (a.x + b.x + c.x) + n.y * (a.y + b.y + c.y) + n.z * (a.z + b.z + c.z), 0.0f) << "triangle " << t / 3;
    }

    Shader* shader = Load<Shader>("palvo default resources", 10753);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(std::string(shader->GetName()), "Sprites/Default");
    Material* material = Load<Material>("palvo default resources", 10754);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(std::string(material->GetName()), "Sprites-Default");
    EXPECT_EQ(material->GetShader(), shader);

    // The copy shader that blits use: one pass, read here without a device, so with the programs
    // of every API for each stage: Metal (23 vertex, 24 fragment) first, ES 2.0 (type 5), ES 3 (type 4).
    Shader* copy = Load<Shader>("palvo default resources", 66);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy->GetName()), "Hidden/BlitCopy");
    ASSERT_NE(copy->GetRuntimeShader(), nullptr);
    ASSERT_EQ(copy->GetRuntimeShader()->GetSubShaderCount(), 1);
    const VozoreVar::SubShader& subShader = copy->GetRuntimeShader()->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 1);
    EXPECT_TRUE(subShader.GetPass(0).IsSupported());
    for (int stage : {kShaderStageVertex, kShaderStageFragment})
    {
        const VozoreVar::Program* program = subShader.GetPass(0).GetState().GetProgram(stage);
        ASSERT_NE(program, nullptr) << stage;
        ASSERT_EQ(program->GetVariantCount(), 3u) << stage;
        EXPECT_EQ(program->GetVariant(0)->GetGpuProgramType(), stage == kShaderStageVertex ? 23 : 24) << stage;
        EXPECT_EQ(program->GetVariant(1)->GetGpuProgramType(), 5) << stage;
        EXPECT_EQ(program->GetVariant(2)->GetGpuProgramType(), 4) << stage;
    }
}

TEST_F(BuildCommandTest, TheLightAnchorHoldsADirectionalLight)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    ASSERT_EQ(pm().LoadFileCompletely("level0"), 0);
    // Local ID 13 is the seventh game object of level0, since game objects take the odd IDs: 2 * 7
    // - 1 = 13.
    Palvo::GameObject* anchor = Load<Palvo::GameObject>("level0", 13);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(std::string(anchor->GetName()), "Light Anchor");
    EXPECT_TRUE(anchor->IsActive());
    Light* light = static_cast<Light*>(anchor->FindComponentOfClass(Light::kClassID));
    ASSERT_NE(light, nullptr);
    const SharedLightData& d = light->GetLightData();
    EXPECT_EQ(d.m_Type, kLightDirectional);
    EXPECT_EQ(d.m_Color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(d.m_Intensity, 1.0f);
    EXPECT_EQ(d.m_Range, 10.0f);
    // The light casts no shadows unless an option asks for them; the test of the shadow options
    // expects 2 here.
    EXPECT_EQ(d.m_Shadows.m_Type, 0);
    // Forward (0, -1, 0).
    const Vector3f forward = static_cast<Transform*>(anchor->FindTransform())->GetLocalToWorldMatrix().GetAxisZ();
    EXPECT_NEAR(forward.x, 0.0f, 1e-4f);
    EXPECT_NEAR(forward.y, -1.0f, 1e-4f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-4f);
}

// --shadows, --screen-space-shadows and --cascades: the sun casts (strength 0.75, forward
// (0.5, -0.866, 0)) onto "Ground" under "World", a receiving, non-casting (10, 0.1, 10) slab of
// "Lit Material" whose top is y = 0; the graphics settings collect in screen space, ship the
// collector shader, and every quality level has the cascades asked for.
TEST_F(BuildCommandTest, TheShadowOptionsCastTheSunOntoAGround)
{
    RecipeOptions options;
    options.shadows = 2;
    options.screenSpaceShadows = true;
    options.cascades = 4;
    ASSERT_TRUE(BuildBundleWithOptions(root, false, options));
    ASSERT_EQ(pm().LoadFileCompletely("level0"), 0);
    std::map<std::string, Palvo::GameObject*> byName;
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, false);
    for (Object* object : objects)
        byName[object->GetName()] = static_cast<Palvo::GameObject*>(object);

    ASSERT_NE(byName["Light Anchor"], nullptr);
    const Light* sun = static_cast<const Light*>(byName["Light Anchor"]->FindComponentOfClass(Light::kClassID));
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->GetLightData().m_Shadows.m_Type, 2);
    EXPECT_EQ(sun->GetLightData().m_Shadows.m_Strength, 0.75f);
    const Vector3f forward = static_cast<Transform*>(byName["Light Anchor"]->FindTransform())->GetLocalToWorldMatrix().GetAxisZ();
    // The sun stands 60 degrees above the horizon: cos 60 = 0.5 and sin 60 = 0.866, which makes a
    // vector of length 1.
    EXPECT_NEAR(forward.x, 0.5f, 1e-4f);
    EXPECT_NEAR(forward.y, -0.866f, 1e-4f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-4f);

    Palvo::GameObject* ground = byName["Ground"];
    ASSERT_NE(ground, nullptr);
    const Transform* t = static_cast<Transform*>(ground->FindTransform());
    ASSERT_NE(t->GetParent(), nullptr);
    EXPECT_EQ(std::string(t->GetParent()->GetGameObject().GetName()), "World");
    // The slab is 0.1 high, so its top is half of that above its centre: -0.05 + 0.05 = 0, the
    // height at which "Cube" stands.
    EXPECT_EQ(t->GetLocalPosition(), Vector3f(0.0f, -0.05f, 0.0f));
    EXPECT_EQ(t->GetLocalScale(), Vector3f(10.0f, 0.1f, 10.0f));
    const MeshRenderer* renderer = static_cast<MeshRenderer*>(ground->FindComponentOfClass(MeshRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetCastShadows(), 0);
    EXPECT_EQ(renderer->GetReceiveShadows(), 1);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    const Material* material = renderer->GetMaterial(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(std::string(material->GetName()), "Lit Material");

    const GraphicsSettings* graphics = Load<GraphicsSettings>("globalgamemanagers", kGraphicsSettings + 1);
    ASSERT_NE(graphics, nullptr);
    EXPECT_TRUE(graphics->m_ShaderSettings.useScreenSpaceShadows);
    const int32_t collector = pm().LookupInstanceIDByPath(kBuiltinResourcesPath, kCollectShadowsShaderFileID);
    bool shipped = false;
    for (const PPtr<ShaderReference>& shader : graphics->m_AlwaysIncludedShaders)
        shipped = shipped || shader.GetInstanceID() == collector;
    EXPECT_TRUE(shipped);
    const QualitySettings* quality = Load<QualitySettings>("globalgamemanagers", kQualitySettings + 1);
    ASSERT_NE(quality, nullptr);
    // More than one level is required, since with a single one the loop could not show that the
    // option reaches beyond the first.
    ASSERT_GT(quality->GetLevelCount(), 1);
    for (const QualitySetting& level : quality->m_QualitySettings)
        EXPECT_EQ(level.shadowCascades, 4) << level.name;
}

// level0's lighting: "Lit Cube" in "Lit Material" and the render settings naming the sun and the
// built-in cookie; with --skybox the sample sky, which the main camera clears with.
void BuildCommandTest::CheckLevel0Lighting(bool skybox)
{
    RecipeOptions options;
    options.skybox = skybox;
    ASSERT_TRUE(BuildBundleWithOptions(root, false, options));
    ASSERT_EQ(pm().LoadFileCompletely("level0"), 0);
    std::map<std::string, Palvo::GameObject*> byName;
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, false);
    for (Object* object : objects)
        byName[object->GetName()] = static_cast<Palvo::GameObject*>(object);

    Palvo::GameObject* cube = byName["Lit Cube"];
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(static_cast<const Transform*>(cube->FindTransform())->GetLocalPosition(), Vector3f(1.5f, 0.5f, 0.0f));
    const auto* filter = static_cast<const MeshFilter*>(cube->FindComponentOfClass(MeshFilter::kClassID));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetSharedMesh(), pm().LookupInstanceIDByPath(kBuiltinResourcesPath, kCubeMeshFileID));
    const auto* renderer = static_cast<const MeshRenderer*>(cube->FindComponentOfClass(MeshRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    // The renderer hands out the material's instance ID; a PPtr resolves it to the object.
    PPtr<Material> slot;
    slot.SetInstanceID(renderer->GetMaterialID(0));
    Material* lit = slot;
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(std::string(lit->GetName()), "Lit Material");
    // The colour is looked up by property name. For a missing key at() throws, which the test
    // framework reports as a failure.
    EXPECT_EQ(lit->GetSavedProperties().m_Colors.at(FastPropertyName::FromString("_Color")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ASSERT_NE(lit->GetShader(), nullptr);
    EXPECT_EQ(std::string(lit->GetShader()->GetName()), "Sample/Lit Color");
    const VozoreVar::SubShader& litPasses = lit->GetShader()->GetRuntimeShader()->GetActiveSubShader();
    // Its deferred pass is dropped here: no device with deferred shading.
    ASSERT_EQ(litPasses.GetPassCount(), 6);
    EXPECT_EQ(litPasses.GetPass(0).GetState().lightMode, VozoreVar::kLightModeForwardBase);
    EXPECT_EQ(litPasses.GetPass(1).GetState().lightMode, VozoreVar::kLightModeForwardAdd);
    EXPECT_EQ(litPasses.GetPass(2).GetState().lightMode, VozoreVar::kLightModeShadowCaster);
    EXPECT_EQ(litPasses.GetPass(3).GetState().lightMode, VozoreVar::kLightModePrepassBase);
    EXPECT_EQ(litPasses.GetPass(4).GetState().lightMode, VozoreVar::kLightModePrepassFinal);
    EXPECT_EQ(litPasses.GetPass(5).GetState().lightMode, VozoreVar::kLightModeMeta);

    std::vector<Object*> managers;
    Object::CollectObjectsOfClass(RenderSettings::kClassID, managers, false);
    ASSERT_EQ(managers.size(), 1u);
    const RenderSettings& s = *static_cast<RenderSettings*>(managers[0]);
    EXPECT_FALSE(s.m_Fog);
    EXPECT_EQ(s.m_AmbientMode, 3);
    EXPECT_EQ(s.m_AmbientSkyColor, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(s.m_AmbientIntensity, 1.0f);
    EXPECT_EQ(s.m_HaloStrength, 0.5f);
    EXPECT_EQ(s.m_FlareStrength, 1.0f);
    EXPECT_EQ(s.m_FlareFadeSpeed, 3.0f);
    ASSERT_NE(byName["Light Anchor"], nullptr);
    // The sun is a reference to the Light component and not to its game object, so the component's
    // instance ID is what must match.
    EXPECT_EQ(s.m_Sun.GetInstanceID(), byName["Light Anchor"]->FindComponentOfClass(Light::kClassID)->GetInstanceID());
    EXPECT_EQ(s.m_SpotCookie.GetInstanceID(), pm().LookupInstanceIDByPath(kBuiltinResourcesPath, kSoftCookieFileID));

    const Camera* camera = static_cast<const Camera*>(byName["Main Camera"]->FindComponentOfClass(Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    // Instance ID 0 is an empty reference. Without the option the check ends in this branch, as
    // the lines after it need a sky material.
    if (!skybox)
    {
        EXPECT_EQ(s.m_SkyboxMaterial.GetInstanceID(), 0);
        EXPECT_EQ(camera->GetClearFlags(), Camera::kClearSolidColor);
        return;
    }
    EXPECT_EQ(camera->GetClearFlags(), Camera::kClearSkybox);
    const Material* sky = s.GetSkyboxMaterial();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(std::string(sky->GetName()), "Sample Skybox");
    ASSERT_NE(sky->GetShader(), nullptr);
    const VozoreVar::RuntimeShader& skyShader = *sky->GetShader()->GetRuntimeShader();
    EXPECT_EQ(skyShader.GetActiveSubShader().GetPassCount(), 6);
    EXPECT_FALSE(skyShader.hasLitPasses);
}

TEST_F(BuildCommandTest, TheFirstLevelIsLitByItsRenderSettings)
{
    CheckLevel0Lighting(false);
}

TEST_F(BuildCommandTest, WithASkyboxTheMainCameraClearsWithTheSampleSky)
{
    CheckLevel0Lighting(true);
}

// The default spot cookie: 64 x 64 Alpha8, max(0, 1 - r/32) with r from the texture's centre;
// applying render settings whose cookie does not resolve takes it.
TEST_F(BuildCommandTest, TheBuiltinSoftCookieStandsInForAMissingSpotCookie)
{
    ASSERT_TRUE(BuildBundle(root, false, {}));
    // References to the built-in file under its library path are led to the file that the build
    // wrote into the data folder.
    pm().SetPathRemap("library/palvo default resources", "palvo default resources");
    // Static, because the hooks are handed over by address and the table must outlive the call.
    // The functions ask for the persistent manager each time they run, so they hold no pointer to
    // the one this test uses.
    static const ResourcePersistenceHooks hooks = {
        [](const std::string& path, int64_t fileID) { return GetPersistentManager().LookupInstanceIDByPath(path, fileID); },
        [](int32_t instanceID) { return GetPersistentManager().GetStoredClassID(instanceID); },
    };
    SetResourcePersistenceHooks(&hooks);
    GetBuiltinResources().Build();

    RenderSettings* settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
    settings->ResetToDefaults();
    const int32_t soft = pm().LookupInstanceIDByPath(kBuiltinResourcesPath, kSoftCookieFileID);
    EXPECT_EQ(settings->m_SpotCookie.GetInstanceID(), soft) << "the reset names it without loading";
    // With an ID that names no object, a cookie found after Apply can only come from the fallback.
    settings->m_SpotCookie.SetInstanceID(987655);  // resolves to nothing
    settings->Apply();
    EXPECT_EQ(settings->m_SpotCookie.GetInstanceID(), soft);
    const Texture2D* cookie = static_cast<Texture2D*>(settings->GetSpotCookie());
    ASSERT_NE(cookie, nullptr);
    EXPECT_EQ(std::string(cookie->GetName()), "Soft.psd");
    EXPECT_EQ(cookie->GetDataWidth(), 64);
    EXPECT_EQ(cookie->GetDataHeight(), 64);
    EXPECT_EQ(cookie->GetTextureFormat(), kTexFormatAlpha8);
    ASSERT_NE(cookie->GetSharedData(), nullptr);
    // Alpha8 takes one byte per texel, so the data is 4,096 bytes: the full-size image and no
    // smaller mip levels.
    ASSERT_EQ(cookie->GetSharedData()->GetDataSize(), 64u * 64u);
    const uint8_t* texels = cookie->GetSharedData()->GetData();
    // Distances are taken from texel centres, half a texel past the index. For (32, 48), dx = 0.5
    // and dy = 16.5 give r = 16.51 and 1 - 16.51 / 32 = 0.4841; times 255 that is about 123.45,
    // stored as 123. For (63, 32) the product is about 3.95 and 4 is stored, so values are rounded
    // and not cut off.
    struct Texel
    {
        int x, y, value;
    } kTexels[] = {
        {32, 32, 249},  // r = 0.71: 1 - 0.0221
        {32, 48, 123},  // r = 16.51: 0.4841
        {63, 32, 4},    // r = 31.50: 0.0155
        {0, 0, 0},      // r = 44.5, outside
        {63, 63, 0},
    };
    for (const Texel& t : kTexels)
        EXPECT_EQ(texels[t.y * 64 + t.x], t.value) << t.x << "," << t.y;
    // The built-in resources and the hooks are process-wide, and the hooks call the persistent
    // manager that TearDown destroys, so both are cleared before the test ends.
    GetBuiltinResources().UnloadAll();
    SetResourcePersistenceHooks(nullptr);
}

// With --baked-lighting level0's lightmap settings hold one 4x4 lightmap of (128, 64, 32) in mode
// 0 and four probes whose every blend, inside the tetrahedron around "Cube" or out in an outer
// cell, gives their constant terms (0.75, 0.5, 0.25); the ground is on lightmap 0, the cube lit by
// the probes, the default reflection the custom cube, the projector orthographic of size 0.5.
TEST_F(BuildCommandTest, TheBakedLightingOptionLightsTheLevelFromItsAssets)
{
    RecipeOptions options;
    options.bakedLighting = true;
    ASSERT_TRUE(BuildBundleWithOptions(root, false, options));
    ASSERT_EQ(pm().LoadFileCompletely("level0"), 0);
    std::vector<Object*> found;
    Object::CollectObjectsOfClass(LightmapSettings::kClassID, found, false);
    ASSERT_EQ(found.size(), 1u);
    const LightmapSettings& settings = *static_cast<LightmapSettings*>(found[0]);
    EXPECT_EQ(settings.GetLightmapsMode(), 0);
    ASSERT_EQ(settings.GetLightmaps().size(), 1u);
    const Texture2D* lightmap = settings.GetLightmaps()[0].m_Lightmap;
    ASSERT_NE(lightmap, nullptr);
    ASSERT_EQ(lightmap->GetDataWidth(), 4);
    ASSERT_EQ(lightmap->GetSharedData()->GetDataSize(), 4u * 4u * 4u);
    for (int texel = 0; texel < 16; ++texel)
    {
        const uint8_t* p = lightmap->GetSharedData()->GetData() + texel * 4;
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{128, 64, 32, 255})) << "texel " << texel;
    }

    const LightProbes* probes = settings.GetLightProbes();
    ASSERT_NE(probes, nullptr);
    EXPECT_EQ(probes->GetProbeCount(), 4);
    // Four probes make one tetrahedron, cell 0; beyond each of its four faces lies an outer cell,
    // 1 to 4, which makes 5.
    EXPECT_EQ(probes->GetTetrahedraCount(), 5);
    EXPECT_TRUE(probes->IsDataUsable());
    // The first point is where "Cube" stands, inside the tetrahedron. The one at y = -10 lies
    // below it and must land in one given outer cell; for the other three, any outer cell will do.
    const struct
    {
        Vector3f at;
        int cell;  // -1: any outer cell
    } points[] = {{{0, 0.5f, 0}, 0}, {{0, -10, 0}, 4}, {{12, 1, -3}, -1}, {{-6, 9, 8}, -1}, {{0.5f, 2, -6}, -1}};
    for (const auto& point : points)
    {
        SCOPED_TRACE(testing::Message() << point.at.x << " " << point.at.y << " " << point.at.z);
        int32_t cell = 0;
        float w[4] = {}, extrusion = 0;
        SphericalHarmonicsL2 sh;
        probes->GetInterpolatedProbe(point.at, cell, w, extrusion, sh, 1.0f);
        if (point.cell >= 0)
            EXPECT_EQ(cell, point.cell);
        else
            EXPECT_TRUE(cell >= 1 && cell <= 4) << cell;
        for (float weight : w)
            EXPECT_GE(weight, -1e-4f);
        // Weights that are not negative and add up to 1 make a true blend, so probes with equal
        // constant terms give back just those terms.
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-4f);
        // Each colour has nine coefficients, stored one colour after another, so the constant
        // terms of red, green and blue are at 0, 9 and 18.
        EXPECT_NEAR(sh.sh[0], 0.75f, 1e-4f);
        EXPECT_NEAR(sh.sh[9], 0.5f, 1e-4f);
        EXPECT_NEAR(sh.sh[18], 0.25f, 1e-4f);
    }

    std::map<std::string, Palvo::GameObject*> byName;
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, false);
    for (Object* object : objects)
        byName[object->GetName()] = static_cast<Palvo::GameObject*>(object);
    // Gives null for an unknown object as well as for one without a renderer; the loop below
    // asserts on it.
    const auto rendererOf = [&](const char* name) {
        return byName[name] != nullptr ? static_cast<MeshRenderer*>(byName[name]->FindComponentOfClass(MeshRenderer::kClassID)) : nullptr;
    };
    // The level has a single lightmap, index 0, so 0xFFFF names none: "Cube" and "Mirror" are not
    // on a lightmap.
    const struct
    {
        const char* object;
        const char* material;
        int lightmap, lightProbes, reflectionProbes;  // -1: the renderer's default
    } renderers[] = {{"Ground", "Lightmapped Material", 0, -1, -1},
                     {"Cube", "Probe Lit Material", 0xFFFF, 1, 0},
                     {"Mirror", "Reflective Material", 0xFFFF, 0, 1}};
    for (const auto& r : renderers)
    {
        SCOPED_TRACE(r.object);
        const MeshRenderer* renderer = rendererOf(r.object);
        ASSERT_NE(renderer, nullptr);
        const Material* material = renderer->GetMaterial(0);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(std::string(material->GetName()), r.material);
        EXPECT_EQ(renderer->GetLightmapIndex(), r.lightmap);
        // Scale (1, 1) and offset (0, 0) leave the lightmap coordinates as they are, which is
        // expected of the objects without a lightmap too.
        EXPECT_EQ(renderer->GetLightmapST(), Vector4f(1, 1, 0, 0));
        if (r.lightProbes >= 0)
        {
            EXPECT_EQ(renderer->GetLightProbeUsage(), r.lightProbes);
        }
        if (r.reflectionProbes >= 0)
        {
            EXPECT_EQ(renderer->GetReflectionProbeUsage(), r.reflectionProbes);
        }
    }
    EXPECT_EQ(static_cast<Transform*>(byName["Mirror"]->FindTransform())->GetLocalPosition(), Vector3f(-1.5f, 0.5f, 1.5f));

    ASSERT_NE(byName["Projector"], nullptr);
    const Projector* projector = static_cast<Projector*>(byName["Projector"]->FindComponentOfClass(Projector::kClassID));
    ASSERT_NE(projector, nullptr);
    EXPECT_TRUE(projector->m_Orthographic);
    EXPECT_EQ(projector->m_OrthographicSize, 0.5f);
    const Transform* at = static_cast<Transform*>(byName["Projector"]->FindTransform());
    EXPECT_EQ(at->GetLocalPosition(), Vector3f(1.5f, 3.0f, 2.0f));
    const Vector3f forward = at->GetLocalToWorldMatrix().GetAxisZ();
    // The projector looks straight down. At z = 2 it is clear of "Lit Cube", which stands at the
    // same x but at z = 0.
    EXPECT_NEAR(forward.y, -1.0f, 1e-4f);
    const Material* projected = projector->m_Material;
    ASSERT_NE(projected, nullptr);
    EXPECT_EQ(std::string(projected->GetName()), "Projector Material");

    std::vector<Object*> renderSettings;
    Object::CollectObjectsOfClass(RenderSettings::kClassID, renderSettings, false);
    ASSERT_EQ(renderSettings.size(), 1u);
    const RenderSettings& rs = *static_cast<RenderSettings*>(renderSettings[0]);
    EXPECT_EQ(rs.m_DefaultReflectionMode, 1);
    const Cubemap* reflection = rs.m_CustomReflection;
    ASSERT_NE(reflection, nullptr);
    // Six faces of a single texel, 4 bytes each, make 24 bytes.
    ASSERT_EQ(reflection->GetSharedData()->GetDataSize(), 6u * 4u);
    // +x red, -x green, +y blue, -y yellow, +z white, -z magenta.
    const std::vector<int> faces = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 0, 255, 255};
    const uint8_t* texels = reflection->GetSharedData()->GetData();
    // One comparison covers both the colours and the order of the faces; two swapped faces would
    // show as two groups of four values in the wrong place.
    EXPECT_EQ(std::vector<int>(texels, texels + 24), faces);
}
