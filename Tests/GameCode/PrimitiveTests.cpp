// Primitive creation over the engine's own mesh, renderer, collider and material classes: the
// built-in mesh from the resource table, the collider set-up of each kind, the default material,
// and what is left out when a class, a mesh or the material is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace primitive_tests
{
// Collider classes this build leaves out, standing in so their set-up can be watched: each counts
// the resets it gets.
class SphereCollider : public Palvo::Component
{
    // Derives directly from Component and not from the engine's Collider, so a search for the
    // Collider base class does not find it; the tests look it up by its exact class.
    PALVO_DECLARE_CLASS(SphereCollider, Palvo::Component, 135)
public:
    SphereCollider(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    // Only counts. A value of 1 tells the reset at adding apart from a second one after the mesh
    // was assigned.
    void ResetFromContext() override { ++resets; }
    int resets = 0;
};

class CapsuleCollider : public Palvo::Component
{
    // Has a class of its own beside the sphere because its set-up differs: the capsule's height
    // goes through the physics interface.
    PALVO_DECLARE_CLASS(CapsuleCollider, Palvo::Component, 136)
public:
    CapsuleCollider(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    void ResetFromContext() override { ++resets; }
    int resets = 0;
};

// Records the capsule heights the physics module is asked to set.
class HeightPhysics : public IPhysics
{
public:
    // The remaining overrides do nothing or answer zero, false or null; the tests depend on
    // SetCapsuleHeight alone.
    void SetRigidbodyState(Object*, const RigidbodyState&) override {}
    void GetRigidbodyState(Object*, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Object*) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    // Keeps the object together with the height, so a test can check how often it was called, for
    // which capsule and with what value.
    void SetCapsuleHeight(Object* capsule, float height) override { heights.push_back({capsule, height}); }
    KovraObject* CreateManagedCollision(const void*) override { return nullptr; }
    int32_t GetColliderMaterialID(Object*) override { return 0; }
    int32_t GetMeshColliderMeshID(Object*) override { return 0; }
    void* CreateMeshFromMesh(Mesh*, bool, const Matrix4x4f&, int) override { return nullptr; }
    void CookMeshToBytes(Mesh*, int, std::vector<uint8_t>&) override {}
    void UpdateClothFromSkin(Object*, void*, void*, void*, void*, bool) override {}
    void ReleaseHeightField(void*) override {}
    void* CreateHeightField(const void*) override { return nullptr; }
    void ReleaseTriangleMesh(void*) override {}
    void ReleaseConvexMesh(void*) override {}
    void* CreateMeshFromCookedData(bool, const void*, int32_t) override { return nullptr; }
    void FreeCookedData(void*) override {}
    // The pointers are not owned and are only compared with the capsule just made. A test that
    // makes several primitives with one instance clears the list in between.
    std::vector<std::pair<Object*, float>> heights;
};

// The objects the resource file holds, by file ID; what is missing is not in the file.
std::map<int64_t, int32_t>& ResourceFile()
{
    // Created on first use and shared by the tests in the process, which is why the fixture
    // empties it both before and after a test.
    static std::map<int64_t, int32_t> file;
    return file;
}

int32_t LookupResource(const std::string&, int64_t fileID)
{
    // Looks at the file ID alone and ignores the path. An ID that is not in the map gives 0, which
    // stands for no object.
    auto found = ResourceFile().find(fileID);
    return found != ResourceFile().end() ? found->second : 0;
}

int32_t NoStoredClass(int32_t)
{
    // Answers -1 whatever the ID, so no class is ever found through this hook.
    return -1;
}

// The members are filled by position, look-up first. The object has static storage, so the pointer
// handed over in SetUp stays valid until TearDown takes it back.
const ResourcePersistenceHooks kResourceHooks{&LookupResource, &NoStoredClass};

// A mesh spanning `low` to `high`: only its bounds matter here.
Mesh* MakeBoxMesh(const char* name, const Vector3f& low, const Vector3f& high)
{
    // The mesh is not freed here; callers keep only its instance ID in the resource file.
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName(name);
    // The corner index reads as bits: 1 picks high x, 2 high y and 4 high z. Corner 5 = 4 + 1 is
    // therefore high x, low y, high z.
    const Vector3f corners[8] = {{low.x, low.y, low.z},  {high.x, low.y, low.z},  {low.x, high.y, low.z},  {high.x, high.y, low.z},
                                 {low.x, low.y, high.z}, {high.x, low.y, high.z}, {low.x, high.y, high.z}, {high.x, high.y, high.z}};
    mesh->SetVertices(corners, 8);
    // Four triangles cover the low z face (corners 0 to 3) and the high z face (4 to 7). The sides
    // are left open, but all eight corners are used, so the bounds are those of the full box.
    const uint16_t triangles[12] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
    mesh->SetIndices(triangles, 12, 0, kPrimitiveTriangles, true);
    // Has to come after the vertices are set; the collider tests depend on these bounds for the
    // box size and the capsule height.
    mesh->RecalculateBounds();
    return mesh;
}

// The engine's classes, a scene and the resource table over ResourceFile().
class PrimitiveTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because creating the scene needs the engine classes to be
        // in place.
        ObjectModelTest::SetUp();
        GetRuntimeSceneManager()->CreateInitialScene();
        ResourceFile().clear();
        SetResourcePersistenceHooks(&kResourceHooks);
        // Comes last so that a test sees only what it caused itself, not what the set-up logged.
        LoggedLines().clear();
    }
    void TearDown() override
    {
        // The physics object is a local variable of the test body and is already gone when
        // TearDown runs, so the global pointer must be dropped before anything else here can call
        // through it.
        SetIPhysics(nullptr);
        // The built-in table is emptied while the hooks are still installed, and only then are
        // they taken away.
        GetBuiltinResources().UnloadAll();
        SetResourcePersistenceHooks(nullptr);
        ResourceFile().clear();
        ObjectModelTest::TearDown();
    }

    // The five meshes and the error shader in the file, but those named; the table built.
    void FillResourceFile(std::vector<int64_t> missing = {})
    {
        // The bounds decide what the tests expect: cylinder and capsule run from -1 to 1 in y and
        // are 2 high, cube and sphere are unit sized, the plane is 10 by 10 with no height, and
        // the quad is flat in z.
        const struct
        {
            int64_t fileID;
            const char* name;
            Vector3f low, high;
        } meshes[] = {{10202, "Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      {10206, "New-Cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      {10207, "New-Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      {10208, "New-Capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
                      {10209, "New-Plane", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
                      {10210, "New-Quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}}};
        // A mesh whose ID is listed as missing is not made at all, so its look-up gives 0. For
        // example {10210, 17} leaves out the quad and the error shader.
        for (const auto& m : meshes)
            if (std::find(missing.begin(), missing.end(), m.fileID) == missing.end())
                ResourceFile()[m.fileID] = MakeBoxMesh(m.name, m.low, m.high)->GetInstanceID();
        if (std::find(missing.begin(), missing.end(), 17) == missing.end())
        {
            Shader* error = NewObjectWithInstanceID<Shader>(kMemShader);
            error->SetName("Hidden/InternalErrorShader");
            ResourceFile()[17] = error->GetInstanceID();
        }
        // Built only once the file is complete; the tests here keep this order of filling first
        // and building second.
        GetBuiltinResources().Build();
    }

    // Names come from the class ID and in component order, so the position of the collider between
    // filter and renderer is checked too.
    static std::vector<std::string> ClassesOf(const Palvo::GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            names.push_back(Object::GetClassNameByID(go.GetComponentAtIndex(i).GetClassID()));
        return names;
    }
    // Tells two failures apart: -1 means there is no mesh filter, 0 means the filter is there but
    // holds no mesh.
    static int32_t MeshOf(const Palvo::GameObject& go)
    {
        const Palvo::Component* filter = go.FindComponentOfClass(MeshFilter::kClassID);
        return filter != nullptr ? static_cast<const MeshFilter*>(filter)->GetSharedMesh() : -1;
    }
    // Searches for the Renderer base class and reads slot 0. As with the mesh, -1 means no
    // renderer and 0 an empty slot.
    static int32_t MaterialOf(const Palvo::GameObject& go)
    {
        const Palvo::Component* renderer = go.FindComponentOfClass(Renderer::kClassID);
        return renderer != nullptr ? static_cast<const Renderer*>(renderer)->GetMaterialID(0) : -1;
    }
};

// With the two collider classes the build lacks standing in.
class PrimitiveWithCollidersTest : public PrimitiveTest
{
protected:
    void RegisterTestClasses() override
    {
        // Only this fixture registers the two classes.
        // MissingColliderClassesAreReportedAndTheRestIsMade runs on the plain fixture and depends
        // on their absence.
        RegisterClassIDFor<SphereCollider>();
        RegisterClassIDFor<CapsuleCollider>();
    }
};

// Compares component by component, so a failure shows which axis is off; the label tells size from
// centre.
void ExpectVector(const Vector3f& got, const Vector3f& want, const char* what)
{
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
}
}  // namespace primitive_tests

using namespace primitive_tests;

TEST_F(PrimitiveWithCollidersTest, EachTypeGetsItsNameComponentsMeshColliderAndTheDefaultMaterial)
{
    FillResourceFile();
    HeightPhysics physics;
    SetIPhysics(&physics);
    // Must follow FillResourceFile: the default material needs the error shader from the file and
    // does not exist without it.
    const int32_t defaultMaterial = Material::GetDefaultMaterial()->GetInstanceID();
    ASSERT_NE(defaultMaterial, 0);

    // How the collider is treated after the mesh is assigned: left as it was added, given a height
    // through physics, fitted to the bounds as a box, or handed the mesh itself.
    enum Collider
    {
        kKept,
        kCapsule,
        kBox,
        kMesh
    };
    const struct
    {
        int32_t type;
        const char* name;
        std::vector<std::string> classes;
        int64_t meshFileID;
        const char* meshName;
        Collider collider;
    } cases[] = {
        {0, "Sphere", {"Transform", "MeshFilter", "SphereCollider", "MeshRenderer"}, 10207, "New-Sphere", kKept},
        {1, "Capsule", {"Transform", "MeshFilter", "CapsuleCollider", "MeshRenderer"}, 10208, "New-Capsule", kCapsule},
        {2, "Cylinder", {"Transform", "MeshFilter", "CapsuleCollider", "MeshRenderer"}, 10206, "New-Cylinder", kCapsule},
        {3, "Cube", {"Transform", "MeshFilter", "BoxCollider", "MeshRenderer"}, 10202, "Cube", kBox},
        {4, "Plane", {"Transform", "MeshFilter", "MeshCollider", "MeshRenderer"}, 10209, "New-Plane", kMesh},
        {5, "Quad", {"Transform", "MeshFilter", "MeshCollider", "MeshRenderer"}, 10210, "New-Quad", kMesh},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One physics object serves all cases, so a height left from the capsule would otherwise
        // count for the cylinder.
        physics.heights.clear();
        Palvo::GameObject* go = CreatePrimitive(c.type);
        ASSERT_NE(go, nullptr);
        EXPECT_STREQ(go->GetName(), c.name);
        EXPECT_TRUE(go->IsActive());
        EXPECT_EQ(ClassesOf(*go), c.classes);
        // The IDs have to match, which shows that the primitive shares the built-in mesh instead
        // of copying it.
        EXPECT_EQ(MeshOf(*go), ResourceFile()[c.meshFileID]);
        EXPECT_STREQ(Object::IDToPointer(MeshOf(*go))->GetName(), c.meshName);
        const auto* renderer = static_cast<const MeshRenderer*>(go->FindComponentOfExactClass(MeshRenderer::kClassID));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetSharedMesh(), ResourceFile()[c.meshFileID]) << "the filter passes its mesh on";
        EXPECT_EQ(renderer->GetMaterialCount(), 1);
        EXPECT_EQ(MaterialOf(*go), defaultMaterial);
        switch (c.collider)
        {
            case kKept:
            {
                // Reset once, when it was added, before there was a mesh to fit.
                const auto* sphere = static_cast<const SphereCollider*>(go->FindComponentOfExactClass(SphereCollider::kClassID));
                ASSERT_NE(sphere, nullptr);
                EXPECT_EQ(sphere->resets, 1);
                EXPECT_TRUE(physics.heights.empty());
                break;
            }
            case kCapsule:
            {
                Palvo::Component* capsule = go->FindComponentOfExactClass(CapsuleCollider::kClassID);
                ASSERT_NE(capsule, nullptr);
                EXPECT_EQ(static_cast<CapsuleCollider*>(capsule)->resets, 1);
                ASSERT_EQ(physics.heights.size(), 1u);
                EXPECT_EQ(physics.heights[0].first, capsule);
                // Both the capsule and the cylinder mesh reach from -1 to 1 in y, so the height
                // asked for is 1 - (-1) = 2.
                EXPECT_FLOAT_EQ(physics.heights[0].second, 2.0f);
                break;
            }
            case kBox:
            {
                const auto* box = static_cast<const BoxCollider*>(go->FindComponentOfExactClass(BoxCollider::kClassID));
                ASSERT_NE(box, nullptr);
                // Bounds from -0.5 to 0.5 give a size of 1 and a centre of 0 on every axis.
                ExpectVector(box->GetSize(), Vector3f(1.0f, 1.0f, 1.0f), "size");
                ExpectVector(box->GetCenter(), Vector3f(0.0f, 0.0f, 0.0f), "centre");
                break;
            }
            case kMesh:
            {
                const auto* collider = static_cast<const MeshCollider*>(go->FindComponentOfExactClass(MeshCollider::kClassID));
                ASSERT_NE(collider, nullptr);
                // The collider refers to the same mesh as the filter, and is not made convex.
                EXPECT_EQ(collider->GetMeshID(), ResourceFile()[c.meshFileID]);
                EXPECT_FALSE(collider->GetConvex());
                break;
            }
        }
    }
    EXPECT_TRUE(LoggedErrors().empty());

    // Valid types are 0 to 5. The first value past them, -1 and both ends of the 32-bit range give
    // null without logging anything.
    for (int32_t outside : {6, -1, 0x7fffffff, static_cast<int32_t>(0x80000000u)})
    {
        SCOPED_TRACE(outside);
        LoggedLines().clear();
        EXPECT_EQ(CreatePrimitive(outside), nullptr);
        EXPECT_TRUE(LoggedLines().empty());
    }
}

// The box is fitted to what the mesh bounds, not left at the unit box.
TEST_F(PrimitiveTest, TheCubesBoxColliderFitsTheMeshItShows)
{
    // Bounds that are neither centred nor cubic: size is high minus low, (2, 1, 3), and the centre
    // is halfway, (1, 0.5, 1.5). A box with default values fails both checks.
    ResourceFile()[10202] = MakeBoxMesh("Cube", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 1.0f, 3.0f))->GetInstanceID();
    GetBuiltinResources().Build();
    Palvo::GameObject* go = CreatePrimitive(3);
    ASSERT_NE(go, nullptr);
    const auto* box = static_cast<const BoxCollider*>(go->FindComponentOfExactClass(BoxCollider::kClassID));
    ASSERT_NE(box, nullptr);
    ExpectVector(box->GetSize(), Vector3f(2.0f, 1.0f, 3.0f), "size");
    ExpectVector(box->GetCenter(), Vector3f(1.0f, 0.5f, 1.5f), "centre");
}

// The build registers neither collider class: each missing one is reported when the component is
// made, the rest of the primitive still comes; a missing capsule meets no physics call.
TEST_F(PrimitiveTest, MissingColliderClassesAreReportedAndTheRestIsMade)
{
    FillResourceFile();
    HeightPhysics physics;
    // Installed although no capsule can be made, so that the empty list at the end proves that no
    // height was set for a missing one.
    SetIPhysics(&physics);
    const struct
    {
        int32_t type;
        const char* error;
    } cases[] = {{0, "Can't add component because class 'SphereCollider' doesn't exist!"},
                 {1, "Can't add component because class 'CapsuleCollider' doesn't exist!"},
                 {2, "Can't add component because class 'CapsuleCollider' doesn't exist!"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        LoggedLines().clear();
        Palvo::GameObject* go = CreatePrimitive(c.type);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(ClassesOf(*go), (std::vector<std::string>{"Transform", "MeshFilter", "MeshRenderer"}));
        // The filter has its mesh even though the collider that comes after it could not be added.
        EXPECT_NE(MeshOf(*go), 0);
        EXPECT_EQ(MaterialOf(*go), Material::GetDefaultMaterial()->GetInstanceID());
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.error});
    }
    EXPECT_TRUE(physics.heights.empty());
}

// A resource file without "Quad.fbx": the look-up's error, an empty filter, the object all the
// same; without the error shader there is no default material and the slot holds nothing.
TEST_F(PrimitiveTest, AMissingMeshLeavesTheFilterEmptyAndNoDefaultMaterialLeavesTheSlotEmpty)
{
    // Takes out the quad's mesh and the error shader together, so both gaps are seen in one
    // primitive.
    FillResourceFile({10210, 17});
    Palvo::GameObject* go = CreatePrimitive(5);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "Quad");
    // 0 and not -1: the filter exists and is empty.
    EXPECT_EQ(MeshOf(*go), 0);
    const auto* collider = static_cast<const MeshCollider*>(go->FindComponentOfExactClass(MeshCollider::kClassID));
    ASSERT_NE(collider, nullptr);
    // The mesh collider is still added and points at no mesh, like the filter.
    EXPECT_EQ(collider->GetMeshID(), 0);
    const auto* renderer = static_cast<const Renderer*>(go->FindComponentOfClass(Renderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    // The renderer keeps one slot and the slot holds material 0; the slot itself is not removed.
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(MaterialOf(*go), 0);
    // The errors are compared in order, the mesh first and the shader of the default material
    // after it.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"The resource Quad.fbx could not be loaded from the resource file!",
                                                        "The resource Internal-ErrorShader.shader could not be loaded from the resource file!"}));
}
