// Mesh renderers read back from hand-built level files whose stored data names what is not there.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

namespace
{
// A test builds objects in memory, writes them to a level file under `root`, destroys them and
// loads the level by name, so what it inspects has come from the stored data. SetUp gives it a
// file system, a data folder of its own and a persistent manager; TearDown takes these down again
// once the loaded scenes are gone.
class RendererLoadTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // Made before the base fixture starts and destroyed after it ends, because the folder
        // calls in SetUp and the delete in TearDown need it.
        CreateFileSystem();
        ObjectModelTest::SetUp();
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The process ID keeps test processes running side by side out of each other's folder. An
        // earlier process may have had the same ID, hence the delete before the folder is made.
        root = std::string(base != nullptr ? base : "/tmp") + "/renderer-load-" + std::to_string(::getpid());
        DeleteFileOrDirectory(root);
        CreateDirectoryRecursive(root + "/Data");
        SetPlayerDataFolder(root + "/Data");
        CreatePathNamePersistentManager();
    }
    void TearDown() override
    {
        // Preloading stops first, then the scenes go while the persistent manager their objects
        // were loaded through still exists.
        DestroyPreloadManager();
        GetRuntimeSceneManager()->ClearScenes();
        DestroyPersistentManager();
        ObjectModelTest::TearDown();
        DeleteFileOrDirectory(root);
        DestroyFileSystem();
    }

    // Two sub-meshes: triangle 0 around x in [0, 1], triangle 1 around x in [4, 6].
    static Mesh* TwoPartMesh()
    {
        // Six vertices shared by both parts. The whole mesh spans x 0..6 and y 0..2, so its box
        // has centre (3, 1, 0) and extent (3, 1, 0); triangle 1 alone spans x 4..6 and gives (5,
        // 1, 0) and (1, 1, 0). The bounds expected below are these numbers.
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 0, 0}, {6, 0, 0}, {4, 2, 0}};
        mesh->SetVertices(positions, 6);
        mesh->SetSubMeshCount(2, false);
        const uint16_t first[] = {0, 1, 2};
        const uint16_t second[] = {3, 4, 5};
        mesh->SetIndices(first, 3, 0, kPrimitiveTriangles, true);
        mesh->SetIndices(second, 3, 1, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        return mesh;
    }

    // An active game object with a transform, a filter over the mesh and a mesh renderer of one
    // slot, stored from path ID `first` on.
    static MeshRenderer* AddRendered(SerializedFileWriter& writer, std::vector<Object*>& made, const char* name, Mesh& mesh, int64_t first)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        filter->ResetToDefaults();
        go->AddComponentInternal(filter);
        filter->SetSharedMesh(mesh.GetInstanceID());
        MeshRenderer* r = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        r->ResetToDefaults();
        go->AddComponentInternal(r);
        r->SetMaterialCount(1);
        go->SetActive(true);
        // Takes four path IDs in a row, so callers must space `first` by at least four: 1 gives 1
        // to 4, 5 gives 5 to 8, clear of the mesh at 20 and the texture at 21.
        writer.AddObject(*go, first);
        writer.AddObject(*t, first + 1);
        writer.AddObject(*filter, first + 2);
        writer.AddObject(*r, first + 3);
        made.insert(made.end(), {go, t, filter, r});
        return r;
    }

    std::string root;
};
}

// One level: "Past" draws sub-mesh 9 of the two its mesh has; "Textured" names a texture in its
// material slot. Both load, the slot is empty, and the bounds come from the records there are.
TEST_F(RendererLoadTest, StoredIndicesPastTheSubMeshesAndATextureInAMaterialSlotLoad)
{
    {
        // The block ends with the source objects destroyed. Otherwise the search by class further
        // down would find them beside the loaded ones, under the same names.
        SerializedFileWriter writer;
        std::vector<Object*> made;
        Mesh* mesh = TwoPartMesh();
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemBaseObject);
        texture->ResetToDefaults();
        texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, nullptr);
        writer.AddObject(*mesh, 20);
        writer.AddObject(*texture, 21);
        MeshRenderer* past = AddRendered(writer, made, "Past", *mesh, 1);
        // Set after AddObject: the test relies on the writer reading the object when the file is
        // written, not when it is added.
        past->SetSubsetIndex(0, 9);
        MeshRenderer* textured = AddRendered(writer, made, "Textured", *mesh, 5);
        PPtr<Material> slot;
        // The pointer is filled by instance ID, which lets a slot typed for a material name a
        // texture.
        slot.SetInstanceID(texture->GetInstanceID());
        textured->SetMaterial(slot, 0);
        ASSERT_TRUE(writer.WriteToFile(root + "/Data/badlevel"));
        // Backwards, so that a game object's components are looked at before the game object
        // itself, whose destruction takes them along. Going forwards, the cast would touch
        // components already destroyed.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (dynamic_cast<Palvo::GameObject*>(*it) != nullptr)
                DestroyGameObjectHierarchy(*static_cast<Palvo::GameObject*>(*it));
        DestroyObjectLowLevel(texture);
        DestroyObjectLowLevel(mesh);
    }

    const uint8_t noIdentifier[16] = {};
    ASSERT_NE(GetRuntimeSceneManager()->LoadSceneSynchronously("Assets/badlevel.level", "badlevel", "", noIdentifier, 0,
                                                               LoadSceneOperation::kLoadFirstScene),
              nullptr);
    std::vector<Object*> renderers;
    Object::CollectObjectsOfClass(MeshRenderer::kClassID, renderers, false);
    std::map<std::string, MeshRenderer*> byName;
    for (Object* object : renderers)
    {
        auto* r = static_cast<MeshRenderer*>(object);
        byName[r->GetGameObject().GetName()] = r;
    }
    // Must hold before the lookups: operator[] on a missing name would insert a null pointer,
    // which the next lines would dereference.
    ASSERT_EQ(byName.size(), 2u);
    MeshRenderer& past = *byName["Past"];
    MeshRenderer& textured = *byName["Textured"];
    ASSERT_NE(past.GetCachedMesh(), nullptr);
    EXPECT_EQ(past.GetCachedMesh()->GetSubMeshCount(), 2);
    // The stored 9 is handed back as it is; the last sub-mesh stands in when the bounds are worked
    // out, without the table being rewritten.
    EXPECT_EQ(past.GetSubsetIndex(0), 9);

    // The scene takes both in; the index past the records stands for the last sub-mesh.
    Renderer::UpdateDirtyRenderers(true);
    EXPECT_EQ(GetRendererScene().GetCount(), 2u);
    AABB bounds;
    past.GetWorldAABB(bounds);
    // Sub-mesh 1 spans x 4..6 and y 0..2, and the transform is at its defaults, so world and local
    // box agree.
    ExpectNear(bounds.m_Center, Vector3f(5, 1, 0));
    ExpectNear(bounds.m_Extent, Vector3f(1, 1, 0));

    // The slot naming a texture is empty; its renderer shows the whole mesh.
    EXPECT_EQ(static_cast<Material*>(textured.GetMaterial(0)), nullptr);
    // The slot itself survives: an unusable material empties it but does not shorten the list.
    EXPECT_EQ(textured.GetMaterialCount(), 1);
    textured.GetWorldAABB(bounds);
    ExpectNear(bounds.m_Center, Vector3f(3, 1, 0));
    ExpectNear(bounds.m_Extent, Vector3f(3, 1, 0));
}
