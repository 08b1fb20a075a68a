// The mesh as an engine object: its class, creation from code, load and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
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
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
    }
    Mesh* Make()
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }
    static void Quad(Mesh& mesh)
    {
        const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mesh.SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    }
    RecordingGfxDevice device;
};

class OrderUser : public MeshUserNode
{
public:
    explicit OrderUser(std::vector<std::string>& log) : m_Log(log) {}
    void HandleMeshMessage(Mesh& mesh, MeshMessage message) override
    {
        m_Log.push_back(std::string(GetMeshMessageName(message)) + " " + std::to_string(mesh.GetVertexCount()));
    }

private:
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
    Mesh* other = Make();
    EXPECT_NE(other->GetMeshID(), mesh->GetMeshID());
}

TEST_F(MeshObjectTest, DestructionTellsUsersFirstThenDropsBuffersDataAndId)
{
    std::vector<std::string> log;
    OrderUser first(log), second(log);
    Mesh* mesh = Make();
    Quad(*mesh);
    mesh->CreateMeshBuffers();
    mesh->AddUser(first);
    mesh->AddUser(second);
    log.clear();
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const uint32_t id = mesh->GetMeshID();
    device.ClearCalls();
    DestroyObjectLowLevel(mesh);
    EXPECT_EQ(log, (std::vector<std::string>{"OnDidModifyMeshDelete 4", "OnDidModifyMeshDelete 4"})) << "heard in order, the data still there";
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteBuffer).size(), 2u) << "the vertex and the index buffer";
    EXPECT_EQ(held->m_VertexData.GetVertexCount(), 4u) << "a holder keeps its data";
    held->Release(kMemVertexData);
    EXPECT_EQ(Make()->GetMeshID(), id) << "the freed id is the next one handed out";
}

TEST_F(MeshObjectTest, LoadTrimsUnreadableMeshesAndBakesWhatTheUsageAsks)
{
    BakingPhysics physics;
    SetIPhysics(&physics);
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    Quad(*mesh);
    mesh->SetIsReadable(false);
    mesh->m_MeshUsageFlags = 4 | 2;
    mesh->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
    mesh->PrepareAfterLoad();
    mesh->PrepareAfterLoad();
    EXPECT_EQ(physics.baked, (std::vector<std::string>{"triangle", "convex"})) << "each once";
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
    EXPECT_EQ(streams[0], 0xFFu);
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"smile", 1, 0, 1});
    mesh->GetStreamsLayout(streams);
    EXPECT_EQ((std::vector<uint32_t>(streams, streams + 4)), (std::vector<uint32_t>{0x83, 0x7C, 0, 0}));
}
