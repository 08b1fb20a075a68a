// The mesh as an engine object: its class, creation from code, load and destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Fixture that installs a recording graphics device for the length of each test, so a test can
// read back which device calls a mesh made, with their arguments and in their order. The usual
// sequence is to make a mesh, fill it, clear the recorded calls, run the step under test and then
// count or inspect what was recorded.
class MeshObjectTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The base tear-down runs while the recording device is still installed, so whatever it
        // destroys can still reach a device. Swapping the two lines would leave that work with a
        // null device.
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
    }
    // Runs the create-from-code load step by hand after construction. The tests rely on what that
    // step leaves: one submesh with no indices, a nonzero mesh id and no dirty flags.
    Mesh* Make()
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }
    // Two triangles sharing the edge from corner 0 to corner 2. The 4 vertices and 6 indices are
    // the counts that buffer sizes and log entries are checked against. Calling it again on the
    // same mesh counts as a new position edit.
    static void Quad(Mesh& mesh)
    {
        const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mesh.SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    }
    RecordingGfxDevice device;
};

// Logs each message with the vertex count at the moment it is heard, which shows whether the mesh
// data was still there. Several users may share one log.
class OrderUser : public MeshUserNode
{
public:
    explicit OrderUser(std::vector<std::string>& log) : m_Log(log) {}
    void HandleMeshMessage(Mesh& mesh, MeshMessage message) override
    {
        m_Log.push_back(std::string(GetMeshMessageName(message)) + " " + std::to_string(mesh.GetVertexCount()));
    }

private:
    // Held by reference, so the vector has to outlive the user.
    std::vector<std::string>& m_Log;
};

class BakingPhysics : public IPhysics
{
public:
    void SetRigidbodyState(Object*, const RigidbodyState&) override {}
    void GetRigidbodyState(Object*, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Object*) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    void SetCapsuleHeight(Object*, float) override {}
    KovraObject* CreateManagedCollision(const void*) override { return nullptr; }
    int32_t GetColliderMaterialID(Object*) override { return 0; }
    int32_t GetMeshColliderMeshID(Object*) override { return 0; }
    void* CreateMeshFromMesh(Mesh*, bool convex, const Matrix4x4f&, int) override
    {
        baked.push_back(convex ? "convex" : "triangle");
        // Only a non-null handle is needed here, and the release functions ignore the pointer they
        // are given, so one address serves for both kinds.
        return this;
    }
    void CookMeshToBytes(Mesh*, int, std::vector<uint8_t>&) override {}
    void UpdateClothFromSkin(Object*, void*, void*, void*, void*, bool) override {}
    void ReleaseHeightField(void*) override {}
    void* CreateHeightField(const void*) override { return nullptr; }
    void ReleaseTriangleMesh(void*) override { released.push_back("triangle"); }
    void ReleaseConvexMesh(void*) override { released.push_back("convex"); }
    void* CreateMeshFromCookedData(bool, const void*, int32_t) override { return nullptr; }
    void FreeCookedData(void*) override {}
    std::vector<std::string> baked, released;
};
}

TEST_F(MeshObjectTest, ClassFortyThreeMadeFromCodeIsEmptyReadableAndUploaded)
{
    EXPECT_STREQ(Object::GetClassNameByID(43), "Mesh");
    EXPECT_EQ(Object::GetSuperClassID(43), 130);
    // Produced by number and destroyed again without the load step, so this part checks the class
    // registration alone.
    Object* produced = Object::Produce(43, 0, kMemGeometry, kCreateObjectDefault);
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(produced->GetClassID(), 43);
    EXPECT_TRUE(produced->HasNoObjectReferences());
    DestroyObjectLowLevel(produced);

    Mesh* mesh = Make();
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetChannelMask(), 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(mesh->GetIsReadable());
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0) << "the first upload happened";
    EXPECT_NE(mesh->GetMeshID(), 0u);
    // Both meshes are alive here, so their ids have to differ. An id becomes free for reuse only
    // after its mesh is destroyed.
    Mesh* other = Make();
    EXPECT_NE(other->GetMeshID(), mesh->GetMeshID());
}

TEST_F(MeshObjectTest, DestructionTellsUsersFirstThenDropsBuffersDataAndId)
{
    std::vector<std::string> log;
    OrderUser first(log), second(log);
    Mesh* mesh = Make();
    Quad(*mesh);
    // Puts the quad into device buffers, so that destruction has a vertex and an index buffer to
    // delete.
    mesh->CreateMeshBuffers();
    mesh->AddUser(first);
    mesh->AddUser(second);
    // Drops anything logged so far, so the comparison below sees only what destruction sends.
    log.clear();
    // Takes an extra reference on the vertex and index data. It keeps the data alive past the mesh
    // and has to be paired with the release further down.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    // Read before destruction, because the mesh can't be asked afterwards.
    const uint32_t id = mesh->GetMeshID();
    device.ClearCalls();
    DestroyObjectLowLevel(mesh);
    EXPECT_EQ(log, (std::vector<std::string>{"OnDidModifyMeshDelete 4", "OnDidModifyMeshDelete 4"})) << "heard in order, the data still there";
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteBuffer).size(), 2u) << "the vertex and the index buffer";
    EXPECT_EQ(held->m_VertexData.GetVertexCount(), 4u) << "a holder keeps its data";
    held->Release(kMemVertexData);
    // This holds only because no other mesh is made between the destruction and this line; one
    // made earlier would take the freed id.
    EXPECT_EQ(Make()->GetMeshID(), id) << "the freed id is the next one handed out";
}

TEST_F(MeshObjectTest, NotifyMeshUsersKinds)
{
    Mesh* mesh = Make();
    Quad(*mesh);
    NotifyMeshUsers(*mesh, 1);  // nobody listens yet
    std::vector<std::string> log;
    OrderUser first(log), second(log);
    mesh->AddUser(first);
    mesh->AddUser(second);
    log.clear();
    // Kind 1 sends the modify message, kind 0 the delete message and kind 2 nothing. Kind 0 only
    // notifies: the mesh itself stays alive and still reports 4 vertices.
    NotifyMeshUsers(*mesh, 2);
    EXPECT_TRUE(log.empty()) << "kind 2 tells nobody";
    NotifyMeshUsers(*mesh, 1);
    NotifyMeshUsers(*mesh, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"OnDidModifyMesh 4", "OnDidModifyMesh 4", "OnDidModifyMeshDelete 4", "OnDidModifyMeshDelete 4"}));
}

TEST_F(MeshObjectTest, LoadTrimsUnreadableMeshesAndBakesWhatTheUsageAsks)
{
    BakingPhysics physics;
    SetIPhysics(&physics);
    // Built without Make, so that the only load step it goes through is the load from disk, after
    // the readable flag and the usage flags are set.
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    Quad(*mesh);
    mesh->SetIsReadable(false);
    mesh->m_MeshUsageFlags = 4 | 2;
    mesh->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    mesh->PrepareAfterLoad();
    // The repeat checks that a second call bakes nothing more: the list must still hold one
    // triangle and one convex entry.
    mesh->PrepareAfterLoad();
    EXPECT_EQ(physics.baked, (std::vector<std::string>{"triangle", "convex"})) << "each once";
    // Destroyed while the physics object is still installed, since the releases are counted on it.
    // The pointer is reset afterwards because the object is local to this test.
    DestroyObjectLowLevel(mesh);
    EXPECT_EQ(physics.released.size(), 2u);
    SetIPhysics(nullptr);
}

TEST_F(MeshObjectTest, BlendShapeChannelsAskForTheSkinningStreams)
{
    Mesh* mesh = Make();
    Quad(*mesh);
    uint32_t streams[4];
    mesh->GetStreamsLayout(streams);
    // All eight channel bits sit in stream 0 as long as there is nothing to skin or blend.
    EXPECT_EQ(streams[0], 0xFFu);
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"smile", 1, 0, 1});
    mesh->GetStreamsLayout(streams);
    // 0x83 is bits 0, 1 and 7, and 0x7C is bits 2 to 6. The two masks don't overlap and together
    // give 0xFF again, so the channels are split over two streams and none is lost.
    EXPECT_EQ((std::vector<uint32_t>(streams, streams + 4)), (std::vector<uint32_t>{0x83, 0x7C, 0, 0}));
}

TEST_F(MeshObjectTest, UploadsHandTheDeviceTheMeshBytesAndAReferenceOnThem)
{
    Mesh* mesh = Make();
    mesh->SetName("Floor");
    Quad(*mesh);
    // Set before the upload, because the usage is passed along with each buffer update.
    mesh->SetStateFlags(mesh->GetStateFlags() | Mesh::kDynamicUsage);
    device.ClearCalls();
    mesh->CreateMeshBuffers();
    const std::vector<GfxCall> uploads = device.CallsOf(kGfxOpUpdateBuffer);
    ASSERT_EQ(uploads.size(), 2u);
    for (const GfxCall& upload : uploads)
    {
        EXPECT_EQ(upload.Int(1), GfxBuffer::kUsageDynamic) << "the usage hint goes with every upload";
        EXPECT_EQ(upload.Int(5), 1) << "triangles only: the mesh's own bytes, not a copy";
    }
    // The vertices are uploaded first and the indices second. Equal addresses show that the device
    // was handed the mesh's own index storage.
    EXPECT_EQ(uploads[1].Address(4), mesh->GetIndexBuffer().data());
    const std::vector<GfxCall> released = device.CallsOf(kGfxOpReleaseSharedMeshData);
    // One release covers both uploads, so the reference is taken once for the pair. The count of 1
    // that remains is the mesh's own.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].Address(0), &mesh->GetSharedMeshData());
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 1) << "the device gave its reference back";
    const std::vector<GfxCall> names = device.CallsOf(kGfxOpSetBufferName);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].Text(1), "Floor");

    // Someone still holds the uploaded buffers: an edit uploads into new ones and leaves theirs.
    SharedMeshRenderingData* drawn = mesh->AcquireSharedMeshRenderingData();
    // Kept as a plain pointer, to tell later whether the mesh moved to another buffer while the
    // holder kept this one.
    GfxBuffer* oldIndices = drawn->indexBuffer;
    const Vector3f moved[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(moved, 4);
    device.ClearCalls();
    mesh->CreateMeshBuffers();
    EXPECT_NE(mesh->GetRenderingData().indexBuffer, oldIndices);
    EXPECT_EQ(drawn->indexBuffer, oldIndices);
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteBuffer).size(), 0u);
    // Only positions were edited, but the new buffers start out empty, so the indices have to be
    // sent again too.
    EXPECT_EQ(device.CallsOf(kGfxOpUpdateBuffer).size(), 2u) << "vertices and indices again";
    drawn->Release(kMemVertexData);
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteBuffer).size(), 2u) << "the holder's buffers go with its reference";
}

TEST_F(MeshObjectTest, SkinBuffersPerBoneCountAreMadeOnceAndGoWithTheData)
{
    Mesh* mesh = Make();
    Quad(*mesh);
    BoneInfluence skin[4] = {};
    for (BoneInfluence& b : skin)
        b = BoneInfluence{{0.25f, 0.75f, 0, 0}, {1, 0, 0, 0}};
    mesh->SetBoneWeights(skin, 4);
    // There are skin layouts for 1, 2 and 4 bones per vertex; a request for 3 gives null.
    EXPECT_EQ(mesh->GetSkinBuffer(3), nullptr);
    device.ClearCalls();
    GfxBuffer* four = mesh->GetSkinBuffer(4);
    ASSERT_NE(four, nullptr);
    GfxBuffer* two = mesh->GetSkinBuffer(2);
    GfxBuffer* one = mesh->GetSkinBuffer(1);
    EXPECT_EQ(mesh->GetSkinBuffer(4), four);
    std::vector<int64_t> sizes;
    // Keeps only updates aimed at the three skin buffers. They were first requested in the order
    // 4, 2, 1, so for 4 vertices the sizes come as 4 * 32 = 128, 4 * 16 = 64 and 4 * 4 = 16.
    for (const GfxCall& upload : device.CallsOf(kGfxOpUpdateBuffer))
        if (upload.Address(0) == four || upload.Address(0) == two || upload.Address(0) == one)
            sizes.push_back(upload.Int(3));
    EXPECT_EQ(sizes, (std::vector<int64_t>{128, 64, 16})) << "32, 16 and 4 bytes a vertex";
    const auto* pair = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluences(2));
    // The two-bone form keeps the slots in their given order: slot 0 stays 0.25 on bone 1 although
    // slot 1 weighs more.
    EXPECT_EQ(pair[0].weight[0], 0.25f);
    EXPECT_EQ(pair[0].boneIndex[0], 1);

    device.ClearCalls();
    // The temporary vector lives only until the end of this statement, so the positions must be
    // taken over during the call.
    mesh->SetVertices(std::vector<Vector3f>(4, Vector3f(0, 0, 0)).data(), 4);
    mesh->CreateMeshBuffers();
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteBuffer).size(), 3u) << "changed vertices drop the skin buffers";
}

TEST_F(MeshObjectTest, HalfFloatChannelsBecomeFloatsWhereTheDeviceCannotReadThem)
{
    // The capability is global, so it is saved here and put back at the end. The loop uses only
    // non-fatal checks, so the restoring line is always reached.
    const bool saved = GetGraphicsCaps().hasVertexHalfFloat;
    for (bool deviceReadsHalves : {true, false})
    {
        GetGraphicsCaps().hasVertexHalfFloat = deviceReadsHalves;
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        ChannelFormatDimension formats[kShaderChannelCount];
        std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
        formats[kShaderChannelNormal] = {kChannelFormatFloat16, 4};
        formats[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
        // 0x0B is bits 0, 1 and 3: position, normal and the first texture coordinate.
        mesh->ResizeVertices(1, 0x0B, 0, formats);
        // half 1.0 is 0x3C00, half 0.5 is 0x3800, half -1.0 is 0xBC00
        const uint16_t normal[4] = {0x0000, 0x0000, 0xBC00, 0x3C00};
        const uint16_t uv[2] = {0x3800, 0x3C00};
        std::memcpy(mesh->GetVertexData().GetChannelPointer(kShaderChannelNormal, 0), normal, sizeof(normal));
        std::memcpy(mesh->GetVertexData().GetChannelPointer(kShaderChannelTexCoord0, 0), uv, sizeof(uv));
        mesh->OnAfterLoad(kDidLoadFromDisk);
        const ChannelInfo& n = mesh->GetVertexData().GetChannel(kShaderChannelNormal);
        const ChannelInfo& t = mesh->GetVertexData().GetChannel(kShaderChannelTexCoord0);
        if (deviceReadsHalves)
        {
            EXPECT_EQ(n.format, kChannelFormatFloat16);
            EXPECT_EQ(t.format, kChannelFormatFloat16);
            // The stored formats stay as they were, so there are no floats to read back in this
            // round.
            continue;
        }
        // The four-component half normal becomes three floats, dropping its fourth value, while
        // the texture coordinate keeps both of its components.
        EXPECT_EQ((std::vector<int>{n.format, n.dimension, t.format, t.dimension}), (std::vector<int>{kChannelFormatFloat, 3, kChannelFormatFloat, 2}));
        const float* normalOut = reinterpret_cast<const float*>(mesh->GetVertexData().GetChannelPointer(kShaderChannelNormal, 0));
        const float* uvOut = reinterpret_cast<const float*>(mesh->GetVertexData().GetChannelPointer(kShaderChannelTexCoord0, 0));
        EXPECT_EQ((std::vector<float>(normalOut, normalOut + 3)), (std::vector<float>{0, 0, -1}));
        EXPECT_EQ((std::vector<float>(uvOut, uvOut + 2)), (std::vector<float>{0.5f, 1.0f}));
    }
    GetGraphicsCaps().hasVertexHalfFloat = saved;
}

TEST_F(MeshObjectTest, CollisionMeshesAreAskedForOnDemandAndMarkedOnPositionEdits)
{
    BakingPhysics physics;
    SetIPhysics(&physics);
    Mesh* mesh = Make();
    Quad(*mesh);
    // Positions have been set, but with no baked collision mesh there is nothing that could be out
    // of date.
    EXPECT_FALSE(mesh->CollisionNeedsRebuild()) << "no collision mesh yet";
    EXPECT_NE(mesh->GetCollisionTriangleMesh(), nullptr);
    EXPECT_EQ(mesh->GetCollisionTriangleMesh(), mesh->GetCollisionTriangleMesh());
    // Three requests so far, one bake: the first result is kept and handed out again.
    EXPECT_EQ(physics.baked, (std::vector<std::string>{"triangle"}));
    const float uv[8] = {};
    mesh->SetUVs(0, uv, 2, 4);
    EXPECT_FALSE(mesh->CollisionNeedsRebuild()) << "uvs do not move the surface";
    // Sets the very same positions as before, which still marks the collision mesh: the edit
    // counts, not a difference in values.
    Quad(*mesh);
    EXPECT_TRUE(mesh->CollisionNeedsRebuild());
    DestroyObjectLowLevel(mesh);
    SetIPhysics(nullptr);
}

TEST_F(MeshObjectTest, AFilterGetsAMeshOfItsOwnOnce)
{
    Palvo::GameObject* go = CreateGameObject("Crate", "Transform", nullptr);
    ASSERT_NE(go, nullptr);
    // The object is created with a Transform and no mesh filter, so the Transform plays the owner.
    // Its game object also supplies the name used for a fresh mesh below.
    Palvo::Component& filter = go->GetComponentAtIndex(0);
    Mesh* shared = Make();
    shared->SetName("Box");
    Quad(*shared);
    // Empties the log, so the later check covers only the two instantiation calls.
    LoggedLines().clear();
    Mesh* own = Mesh::InstantiateForFilter(shared, filter);
    ASSERT_NE(own, shared);
    EXPECT_STREQ(own->GetName(), "Box Instance");
    EXPECT_EQ(own->GetOwnerInstanceID(), filter.GetInstanceID());
    EXPECT_EQ(own->GetVertexCount(), 4u);
    EXPECT_EQ(own->GetSubMesh(0).indexCount, 6u);
    EXPECT_EQ(own->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0) << "woken as a copy";
    // The first call recorded the filter as the owner of the copy. Passing that copy back with the
    // same filter must not make a copy of the copy.
    EXPECT_EQ(Mesh::InstantiateForFilter(own, filter), own) << "the second time the same instance";
    EXPECT_TRUE(LoggedLines().empty()) << "the player is always in play mode: no edit-mode warning";

    // With no source mesh the filter still gets one: empty, and named after the game object
    // without the \" Instance\" ending.
    Mesh* fresh = Mesh::InstantiateForFilter(nullptr, filter);
    EXPECT_STREQ(fresh->GetName(), "Crate");
    EXPECT_EQ(fresh->GetVertexCount(), 0u);
    EXPECT_NE(fresh->GetMeshID(), 0u) << "woken as made at run time";
}

TEST_F(MeshObjectTest, UsersHearInTheOrderTheyCameAfterUnlinksAtEitherEnd)
{
    // Logs its own name in place of the message, so the order between users can be seen.
    struct NamedUser : MeshUserNode
    {
        NamedUser(std::vector<std::string>& heard, const char* name) : log(heard), id(name) {}
        void HandleMeshMessage(Mesh&, MeshMessage) override { log.push_back(id); }
        std::vector<std::string>& log;
        std::string id;
    };
    std::vector<std::string> log;
    NamedUser a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d"), e(log, "e");
    Mesh* mesh = Make();
    mesh->AddUser(a);
    mesh->AddUser(b);
    mesh->AddUser(c);
    c.Unlink();     // the last
    mesh->AddUser(d);
    a.Unlink();     // the first
    mesh->AddUser(b);  // again: moves to the end
    // Traced through: a, b, c; without c it is a, b; adding d gives a, b, d; without a it is b, d;
    // adding b again moves it behind d. A stale first or last link would lose d or b here.
    mesh->NotifyObjectUsers(kMeshDidModify);
    EXPECT_EQ(log, (std::vector<std::string>{"d", "b"}));
    b.Unlink();
    d.Unlink();
    // Unlinking both has emptied the list, so this checks that a user can still be added and heard
    // after that.
    mesh->AddUser(e);
    log.clear();
    mesh->NotifyObjectUsers(kMeshDidModify);
    EXPECT_EQ(log, (std::vector<std::string>{"e"}));
    // User e is still linked. The mesh goes first, while the users on the stack still exist, and
    // its destruction unlinks them.
    DestroyObjectLowLevel(mesh);
}
