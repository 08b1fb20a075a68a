// The skinned mesh renderer: its stored form, weights, bounds and transform, and the per-frame
// deformation on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Camera/BlendshapePropertyBinding.h"
#include "Runtime/Mesh/Skinning.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
// Stands in for the animation module's animator: only its class ID is looked for.
class TestAnimator : public Palvo::Component
{
    // The 95 given here is the class ID that the skeleton test later passes to
    // FindComponentOfExactClass to find this component again, so the two numbers must stay equal.
    PALVO_DECLARE_CLASS(TestAnimator, Palvo::Component, 95)
public:
    TestAnimator(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
};

// The animation module double: bone hashes 0x51 and 0xE1 map to skeleton indices 3 and 7, the
// root path hash given to it is recorded; the skin matrices are translations by (10 + index, 0, 0).
class SkeletonAnimation : public IAnimation
{
public:
    void RegisterBinding(int32_t, int32_t, IAnimationBinding*) override {}
    // Any hash is accepted and answered with 1. A root index of 1 on a renderer therefore shows
    // that this lookup took place, and rootHashes shows which path was hashed for it.
    bool GetSkeletonBoneIndex(Object*, uint32_t pathHash, uint16_t& index) override
    {
        rootHashes.push_back(pathHash);
        index = 1;
        return true;
    }
    // The first hash other than the two known ones makes the whole call fail; indices before it
    // have by then been written. Hashes {0x51, 0xE1} give {3, 7}, in the order asked.
    bool GetSkeletonBoneIndices(Object*, const uint32_t* hashes, size_t count, uint16_t* indices) override
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (hashes[i] != 0x51 && hashes[i] != 0xE1)
                return false;
            indices[i] = hashes[i] == 0x51 ? 3 : 7;
        }
        return true;
    }
    // The object, the root index and the matrices passed in are ignored, so the result depends on
    // the bone indices alone: index 3 gives x = 13, index 7 gives x = 17. That makes it plain
    // which skeleton bone ended up in which slot.
    bool ComputeSkeletonMatrices(Object*, const uint16_t* indices, size_t count, uint16_t, const Matrix4x4f*, bool, Matrix4x4f* out) override
    {
        for (size_t i = 0; i < count; ++i)
            out[i].SetTranslate(Vector3f(10.0f + float(indices[i]), 0, 0));
        return true;
    }
    std::vector<uint32_t> rootHashes;
};

// The recording device, with pose buffers when asked, so that the GPU branch can be taken.
class PoseRecordingDevice : public RecordingGfxDevice
{
public:
    // The base class is called first for its own handling of the call, and its result is dropped.
    // What the renderer gets is decided by givePoseBuffers alone; a null result keeps it on the
    // CPU.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
    {
        RecordingGfxDevice::CreateGPUSkinPoseBuffer();
        return givePoseBuffers ? new GPUSkinPoseBuffer() : nullptr;
    }
    // The base class sees the pointer while the object still exists; the delete comes last because
    // this class made the object with new.
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* pose) override
    {
        RecordingGfxDevice::DeleteGPUSkinPoseBuffer(pose);
        delete pose;
    }
    // Off by default, so a test that says nothing about it exercises the CPU path even when it
    // allows the GPU.
    bool givePoseBuffers = false;
};

// The physics module's cloth side: every hand-off recorded, the cloth's world bounds fixed.
class ClothPhysics : public IPhysics
{
public:
    // The arguments of one call as they were given. The pointers are not copies: they refer to the
    // renderer's own array, and the cloth test both reads the deformed vertices and writes
    // simulated ones through them.
    struct Handoff
    {
        Object* cloth;
        void* positions;
        void* normals;
        void* tangents;
        int stride;
        bool reset;
    };
    void SetRigidbodyState(Object*, const RigidbodyState&) override {}
    void GetRigidbodyState(Object*, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Object*) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    void SetCapsuleHeight(Object*, float) override {}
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
    void SetClothSkinnedVertices(Object* cloth, void* positions, void* normals, void* tangents, int stride, bool reset) override
    {
        handoffs.push_back(Handoff{cloth, positions, normals, tangents, stride, reset});
    }
    // The same box for whichever cloth is asked about. Its three half-sizes differ, so a swap of
    // axes under a rotation shows up in the expected result.
    bool GetClothWorldBounds(Object*, Vector3f& center, Vector3f& extent) override
    {
        center = Vector3f(0, 3, 0);
        extent = Vector3f(1, 0.5f, 0.25f);
        return true;
    }
    std::vector<Handoff> handoffs;
};

// The count is in floats, not bytes: the arm's 8 positions are 24. Copying by memcpy avoids
// reading the raw bytes through a float pointer.
std::vector<float> Floats(const void* bytes, size_t count)
{
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes, count * 4);
    return out;
}

// Fixture for the tests below. It adds memory, job queue and recording device to the transform
// fixture, and builds bones, the arm mesh and renderers in a known state, so that each test
// changes just what it checks.
class SkinnedMeshRendererTest : public TransformTest
{
protected:
    // TestAnimator is added to the base fixture's classes because the skeleton test creates it by
    // type, as it does the engine's own objects.
    void RegisterTestClasses() override
    {
        TransformTest::RegisterTestClasses();
        RegisterClassIDFor<TestAnimator>();
    }
    void SetUp() override
    {
        TransformTest::SetUp();
        // The engine's allocators, as at start-up: skin records are freed by the jobs' threads.
        GetMemoryManager().ThreadInitialize(0);
        // The queue comes after the memory manager is set up on this thread, and TearDown takes
        // them away in the opposite order.
        CreateJobQueue(2);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Jobs may still be writing into vertex buffers, so they are waited for before anything
        // they work on goes away. The device stays set and the queue stays alive while the base
        // fixture tears down, and the memory manager's thread state goes last.
        GetGfxDevice().WaitOnAllGeometryJobs();
        TransformTest::TearDown();
        SetGfxDevice(nullptr);
        DestroyJobQueue();
        GetMemoryManager().ThreadCleanup();
    }

    // Makes a named transform at a local position. Without a parent, local and world position are
    // the same, which is how most tests place their bones.
    Transform* Bone(const char* name, Vector3f position, Transform* parent = nullptr)
    {
        Transform* t = Make(name, parent);
        t->SetLocalPosition(position);
        return t;
    }

    // The arm: vertices at x -1, -0.5, 0.5, 1 and y -0.25 / +0.25; x < 0 on bone 0, x > 0 on
    // bone 1; identity bind poses; blend shape "Bulge" (full weight 100) moves the top four by
    // (0, 0.25, 0).
    Mesh* ArmMesh(int bindPoses = 2)
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        mesh->SetName("ArmMesh");
        // The outer loop runs over y, so vertices 0 to 3 are the lower row and 4 to 7 the upper
        // row, each from left to right. The expected position lists in the tests below follow this
        // order.
        const float xs[4] = {-1, -0.5f, 0.5f, 1};
        std::vector<Vector3f> positions;
        std::vector<BoneInfluence> skin;
        for (float y : {-0.25f, 0.25f})
        {
            for (float x : xs)
            {
                positions.push_back(Vector3f(x, y, 0));
                // Full weight on a single bone: an influence of 1 on the first slot and 0 on the
                // other three. No vertex lies at x = 0, so the split between the bones is
                // clear-cut.
                skin.push_back(BoneInfluence{{1, 0, 0, 0}, {x < 0 ? 0 : 1, 0, 0, 0}});
            }
        }
        mesh->SetVertices(positions.data(), 8);
        // Three quads between the rows, two triangles each; 0, 4, 1 and 1, 4, 5 make the leftmost
        // one.
        const uint16_t indices[18] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7};
        mesh->SetIndices(indices, 18, 0, kPrimitiveTriangles, true);
        mesh->SetBoneWeights(skin.data(), 8);
        std::vector<Matrix4x4f> poses(static_cast<size_t>(bindPoses));
        for (Matrix4x4f& m : poses)
            m.SetIdentity();
        mesh->SetBindPoses(poses.data(), uint32_t(bindPoses));
        // As many name hashes as bind poses. The two lists have to agree in length: one test
        // shortens this one to provoke the mismatch message.
        mesh->m_BoneNameHashes.assign(size_t(bindPoses), 0);
        // The deltas belong to the upper row alone. At weight 100 its y goes from 0.25 to 0.5
        // while the lower row stays at -0.25.
        for (uint32_t v = 4; v < 8; ++v)
        {
            BlendShapeVertex d;
            d.index = v;
            d.vertex = Vector3f(0, 0.25f, 0);
            mesh->m_Shapes.vertices.push_back(d);
        }
        // One shape made of the four deltas starting at 0, reached through one channel that uses
        // the shape at 0. The channel's name hash is left at 0, so a test that binds curves by
        // hash has to fill it in.
        mesh->m_Shapes.shapes.push_back(MeshBlendShape{0, 4, false, false});
        mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"Bulge", 0, 0, 1});
        mesh->m_Shapes.fullWeights.push_back(100);
        // These bounds come from the plain vertices, without the blend shape: centre (0, 0, 0),
        // half-size (1, 0.25, 0). The blend-only case of the bounds test relies on that.
        mesh->RecalculateBounds();
        return mesh;
    }

    // Creates a renderer on its own game object, attached to it before bones and mesh are set. The
    // mesh may be null and the bone list empty. OnAfterLoad runs last, when bones, mesh and
    // quality are in place. The fixed quality of 1 keeps the renderer from falling back on the
    // current quality level, which most tests do not set up.
    SkinnedMeshRenderer* MakeSkinned(const char* name, Mesh* mesh, std::vector<Transform*> bones, Transform* parent = nullptr)
    {
        Transform* t = Make(name, parent);
        SkinnedMeshRenderer* r = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
        t->GetGameObjectPtr()->AddComponentInternal(r);
        std::vector<PPtr<Transform>> refs;
        for (Transform* b : bones)
            refs.push_back(PPtr<Transform>(b));
        r->SetBones(refs);
        r->SetMesh(mesh);
        r->SetQuality(1);
        r->OnAfterLoad(0);
        return r;
    }

    // Positions read back from the renderer's vertex buffer (position-only stream).
    std::vector<float> Deformed(SkinnedMeshRenderer& r)
    {
        // The deformation may still be running on the job threads, so reading the buffer has to
        // wait for it.
        GetGfxDevice().WaitOnAllGeometryJobs();
        // The cast holds because the fixture's recording device is the one that makes the vertex
        // buffers.
        RecordingBuffer* buffer = static_cast<RecordingBuffer*>(r.GetVertexBuffer());
        // Buffer size in bytes over four: the arm's 8 vertices at 12 bytes each are 96 bytes, or
        // 24 floats.
        std::vector<float> out(buffer->memory.size() / 4);
        std::memcpy(out.data(), buffer->memory.data(), out.size() * 4);
        return out;
    }

    // A member, so it exists before SetUp hands out its address and is destroyed only after
    // TearDown has unset it.
    PoseRecordingDevice m_Device;
};

// Compares axis by axis, so a failure names the axis as well as the case. The tolerance absorbs
// rounding from rotated and scaled boxes.
void ExpectBox(const AABB& box, Vector3f center, Vector3f extent, const char* what)
{
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(box.m_Center[a], center[a], 1e-5f) << what << " centre " << a;
        EXPECT_NEAR(box.m_Extent[a], extent[a], 1e-5f) << what << " extent " << a;
    }
}

using Bytes = std::vector<uint8_t>;
// Lowest byte first, whatever the machine's own order: 1234 is 0x4D2 and becomes D2 04 00 00.
Bytes U32(uint32_t v)
{
    return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
// Goes through the bit pattern of the float, not its value: 1.0f is 0x3F800000 and becomes 00 00
// 80 3F.
Bytes F32(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
}
}

// The stream is spelled out byte by byte, read into a renderer and written out again. Equal bytes
// on the way back show that the order of fields, their sizes and the padding agree between reading
// and writing, which reading alone would not.
TEST_F(SkinnedMeshRendererTest, StreamedFormReadAndWrittenByHand)
{
    Bytes bytes = {1, 0, 0, 0, 1, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // enabled; shadows; lightmap indices
    auto add = [&bytes](std::initializer_list<Bytes> parts) {
        for (const Bytes& b : parts)
            bytes.insert(bytes.end(), b.begin(), b.end());
    };
    // The same zero serves for integers and floats, as 0.0f is four zero bytes too.
    const Bytes one = F32(1), zero = U32(0);
    add({one, one, zero, zero, one, one, zero, zero});   // both lightmap scale-offsets
    add({zero, zero, zero, zero, zero});                 // no materials, no subsets, static batch root
    add({Bytes{1, 0, 0, 0}, U32(1), zero, zero, zero});  // probes used, reflection probes 1, no anchor
    add({zero, zero});                                   // sorting layer, order (aligned)
    add({U32(2), Bytes{1, 0, 0, 0}});                    // m_Quality 2, m_UpdateWhenOffscreen (aligned)
    // An object reference takes 12 bytes: a four-byte file ID, then an eight-byte path ID written
    // here as two zeros. The bones and the root below have the same form.
    add({U32(1234), zero, zero});                        // m_Mesh: file 1234
    // Arrays start with their element count, followed directly by the elements.
    add({U32(2), U32(501), zero, zero, U32(502), zero, zero});     // two bones
    add({U32(2), F32(0.5f), F32(0.25f)});                // weights
    add({U32(503), zero, zero});                         // root
    add({F32(1), F32(2), F32(3), F32(0.5f), F32(0.5f), F32(0.5f)});  // m_AABB
    add({Bytes{0, 0, 0, 0}});                            // m_DirtyAABB false (aligned)

    SkinnedMeshRenderer* r = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
    ReadObjectStream<StreamedReadTransfer>(*r, bytes, kTransferNoGameObjectLinks);
    EXPECT_EQ(r->GetQuality(), 2);
    ASSERT_EQ(r->GetBones().size(), 2u);
    // The file ID from the stream comes back unchanged as the instance ID, though no object with
    // that ID exists here. The second element is checked because a wrong element size would shift
    // it.
    EXPECT_EQ(r->GetBones()[1].GetInstanceID(), 502);
    EXPECT_EQ(r->GetBlendShapeWeights(), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_FALSE(r->GetDirtyAABB());
    ExpectBox(r->GetStoredAABB(), {1, 2, 3}, {0.5f, 0.5f, 0.5f}, "m_AABB");
    EXPECT_EQ(WriteObjectStream(*r, kTransferNoGameObjectLinks), bytes);

    // A new renderer: quality 0, not every frame, bounds dirty, zero box.
    SkinnedMeshRenderer* fresh = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
    EXPECT_EQ(fresh->GetQuality(), 0);
    EXPECT_TRUE(fresh->GetDirtyAABB());
    ExpectBox(fresh->GetStoredAABB(), {0, 0, 0}, {0, 0, 0}, "new");
}

// Checks two things: which fields the renderer adds to its base, with their flags, and that a
// stored tree with the mesh under the name m_LodMesh still fills the mesh reference.
TEST_F(SkinnedMeshRendererTest, OldMeshFieldNameAndTypeTree)
{
    SkinnedMeshRenderer* r = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
    TypeTree own;
    GenerateTypeTree(*r, own, kTransferNoGameObjectLinks);
    std::vector<std::string> names;
    std::vector<uint32_t> flags;
    // Stays true once m_Quality is reached. The fields before it are the base renderer's and are
    // left out of the comparison.
    bool afterRenderer = false;
    for (const TypeTreeNode& node : own.Nodes())
    {
        // Level 1 holds the object's direct fields; deeper nodes, such as the parts of a
        // reference, are skipped.
        if (node.level != 1)
            continue;
        afterRenderer = afterRenderer || node.name == "m_Quality";
        if (!afterRenderer)
            continue;
        names.push_back(node.name);
        flags.push_back(node.metaFlags);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_Quality", "m_UpdateWhenOffscreen", "m_Mesh", "m_Bones", "m_BlendShapeWeights",
                                               "m_RootBone", "m_AABB", "m_DirtyAABB"}));
    const uint32_t align = kMetaFlagAlignBytes;
    // Paired with the names by position. The align flag sits on m_UpdateWhenOffscreen, m_Bones and
    // m_DirtyAABB; for the two bools it matches the three padding bytes in the hand-written stream
    // above.
    EXPECT_EQ(flags, (std::vector<uint32_t>{0x800, 0x800 | align, 0, 1 | align, 0, 0, 0, 1 | align}));
    EXPECT_EQ(own.Nodes()[0].version, 2);

    const TypeTree stored = MakeStoredTree({{0, "SkinnedMeshRenderer", "Base", -1},
                                            {1, "PPtr<Mesh>", "m_LodMesh", 12},
                                            {2, "int", "m_FileID", 4},
                                            {2, "SInt64", "m_PathID", 8},
                                            {1, "bool", "m_Animation", 1}});
    // Laid out as the stored tree says: four bytes of file ID (0x4D2, which is 1234), eight of
    // path ID, one bool, 13 in all. The bool has no padding here because the stored tree asks for
    // none.
    const Bytes bytes = {0xD2, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(kTransferNoGameObjectLinks);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    // The checked reader goes by the stored tree, not by the renderer's present layout, so the 13
    // bytes are enough although most fields are absent.
    ReadObjectChecked(*r, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
    EXPECT_EQ(r->GetMeshInstanceID(), 1234);
}

// Setting a weight sizes the list to the mesh's blend shape count; an index outside it logs an
// error and changes nothing, and reading outside it gives 0.
TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowAndRefuseOutOfRangeIndices)
{
    Mesh* mesh = ArmMesh();
    // Four channels on top of "Bulge" make five.
    for (int i = 1; i < 5; ++i)
        mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"C" + std::to_string(i), 0, 0, 1});
    SkinnedMeshRenderer* r = MakeSkinned("R", mesh, {});
    ASSERT_EQ(r->GetBlendShapeCount(), 5u);
    // Index 3 on an empty list gives five entries, not four: the list grows to the mesh's count,
    // with zeros in the places not set.
    r->SetBlendShapeWeight(3, 40);
    EXPECT_EQ(r->GetBlendShapeWeights(), (std::vector<float>{0, 0, 0, 40, 0}));
    LoggedLines().clear();
    // 5 is the first index past the end and -1 the first below the start. Both must be refused,
    // and the size is checked again afterwards to show that a refused write does not grow the
    // list.
    r->SetBlendShapeWeight(5, 1);
    r->SetBlendShapeWeight(-1, 1);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Array index (5) is out of bounds (size=5)", "Array index (-1) is out of bounds (size=5)"}));
    EXPECT_EQ(r->GetBlendShapeWeights().size(), 5u);
    EXPECT_EQ(r->GetBlendShapeWeight(3), 40);
    EXPECT_EQ(r->GetBlendShapeWeight(7), 0);
    EXPECT_EQ(r->GetBlendShapeWeight(-1), 0);
}

// Each row of the table sets up one renderer and checks its matrix, its transform type and its
// world box. With bone weights the box follows the bones, so the renderer's own place and the
// root's scale do not show in it; without weights it is the mesh's box carried by the root.
TEST_F(SkinnedMeshRendererTest, WorldMatrixAndBoundsFollowTheRoot)
{
    QualitySettings* quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
    quality->ResetToDefaults();
    SetManagerByIndex(kQualitySettings, quality);
    // The current level is set to one bone per vertex, so the row with quality 0 must come out
    // just like the row with quality 1.
    quality->m_QualitySettings[size_t(quality->GetCurrentIndex())].blendWeights = 1;

    // One row: first the set-up, then the expected translation, transform type and world box. In
    // these rows type 0 goes with an unscaled matrix, 1 with the uniformly scaled blend-only one,
    // and 2 with quality 2.
    struct Case
    {
        const char* what;
        bool rootBone;
        Vector3f rootScale;
        bool blendOnly;
        int quality;
        Vector3f translation;
        uint32_t type;
        Vector3f worldCenter, worldExtent;
    };
    // The renderer sits at (2, 0, 0); a root bone at (0, 3, 0); the bones at the origin. A bone's box
    // spans its vertices' blend-shape positions too (y up to 0.5).
    const Case cases[] = {
        {"own transform", false, {1, 1, 1}, false, 1, {2, 0, 0}, 0, {0, 0.125f, 0}, {1, 0.375f, 0}},
        {"root bone", true, {1, 1, 1}, false, 1, {0, 3, 0}, 0, {0, 0.125f, 0}, {1, 0.375f, 0}},
        {"scaled root: no scale in the matrix", true, {2, 2, 2}, false, 1, {0, 3, 0}, 0, {0, 0.125f, 0}, {1, 0.375f, 0}},
        {"blend-only under a scaled root", true, {2, 2, 2}, true, 1, {0, 3, 0}, 1, {0, 3, 0}, {2, 0.5f, 0}},
        {"quality 0 takes the level's 1", false, {1, 1, 1}, false, 0, {2, 0, 0}, 0, {0, 0.125f, 0}, {1, 0.375f, 0}},
        {"quality 2 marks non-uniform", false, {1, 1, 1}, false, 2, {2, 0, 0}, 2, {0, 0.125f, 0}, {1, 0.375f, 0}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = ArmMesh();
        // Without weights the mesh is deformed by its blend shape alone, even though its bind
        // poses and the bone list remain.
        if (c.blendOnly)
            mesh->SetBoneWeights(nullptr, 0);
        Transform* shoulder = Bone("Shoulder", {0, 0, 0});
        Transform* elbow = Bone("Elbow", {0, 0, 0});
        SkinnedMeshRenderer* r = MakeSkinned("Arm", mesh, {shoulder, elbow});
        static_cast<Transform*>(r->GetGameObjectPtr()->FindTransform())->SetLocalPosition(Vector3f(2, 0, 0));
        if (c.rootBone)
        {
            Transform* root = Bone("Root", {0, 3, 0});
            root->SetLocalScale(c.rootScale);
            r->SetRootBone(root);
        }
        r->SetQuality(c.quality);
        // The transforms were moved after the renderer was set up, so it is told before the box
        // and matrix are asked for.
        r->MarkTransformDirty();
        AABB world;
        r->GetWorldAABB(world);
        const Matrix4x4f& m = r->GetWorldMatrix();
        // Elements 12 to 14 hold the translation and element 0 the x scale, as matrices are stored
        // column by column.
        EXPECT_NEAR(m.m_Data[12], c.translation.x, 1e-5f) << c.what;
        EXPECT_NEAR(m.m_Data[13], c.translation.y, 1e-5f) << c.what;
        EXPECT_NEAR(m.m_Data[14], c.translation.z, 1e-5f) << c.what;
        // Under the root scaled by 2, the scale is in the matrix only for the blend-only mesh. Its
        // box is the mesh's half-size (1, 0.25, 0) doubled to (2, 0.5, 0) around (0, 3, 0).
        EXPECT_NEAR(m.m_Data[0], c.blendOnly ? c.rootScale.x : 1.0f, 1e-5f) << c.what;
        EXPECT_EQ(r->GetTransformType(), c.type) << c.what;
        ExpectBox(world, c.worldCenter, c.worldExtent, c.what);
    }
}

TEST_F(SkinnedMeshRendererTest, ThirtyOneAndThirtyTwoBonesGiveTheSameBounds)
{
    // Vertex i on bone i, bones at (i, 0, 0), the last bone of the 32 beside bone 30.
    for (int bones : {31, 32})
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions(static_cast<size_t>(bones), Vector3f(0, 0, 0));
        std::vector<BoneInfluence> skin;
        std::vector<Matrix4x4f> poses(static_cast<size_t>(bones));
        std::vector<Transform*> transforms;
        for (int i = 0; i < bones; ++i)
        {
            skin.push_back(BoneInfluence{{1, 0, 0, 0}, {i, 0, 0, 0}});
            poses[size_t(i)].SetIdentity();
            // All vertices lie at the origin with identity bind poses, so each lands on its bone.
            // Capping at 30 puts the 32nd bone where the 31st is, which keeps the span at 0 to 30
            // for both counts: centre 15, half-size 15.
            transforms.push_back(Bone("B", {float(std::min(i, 30)), 0, 0}));
        }
        mesh->SetVertices(positions.data(), uint32_t(bones));
        mesh->SetBoneWeights(skin.data(), uint32_t(bones));
        mesh->SetBindPoses(poses.data(), uint32_t(bones));
        SkinnedMeshRenderer* r = MakeSkinned("R", mesh, transforms);
        r->SetUpdateWhenOffscreen(true);
        r->MarkTransformDirty();
        AABB world;
        r->GetWorldAABB(world);
        ExpectBox(world, {15, 0, 0}, {15, 0, 0}, bones == 31 ? "31 bones" : "32 bones");
    }
}

// The frame list holds renderers that are visible and enabled. Becoming visible adds one, becoming
// invisible removes it.
TEST_F(SkinnedMeshRendererTest, VisibilityMovesTheRendererInAndOutOfTheFrameList)
{
    SkinnedMeshRenderer* r = MakeSkinned("R", ArmMesh(), {Bone("S", {0, 0, 0}), Bone("E", {0, 0, 0})});
    EXPECT_FALSE(r->IsInSkinList());
    r->BecameVisible();
    EXPECT_TRUE(r->IsInSkinList());
    EXPECT_TRUE(r->NeedsSkinning());
    // BecameVisible is called again before the check, so the check covers the case where a
    // disabled renderer is reported visible: it must stay out of the list.
    r->SetEnabled(false);
    r->BecameVisible();
    EXPECT_FALSE(r->IsInSkinList());
    r->SetEnabled(true);
    r->BecameVisible();
    r->BecameInvisible();
    EXPECT_FALSE(r->IsInSkinList());
}

// The active count is the position after the last weight above the threshold, so zero weights in
// front of it count as well.
TEST_F(SkinnedMeshRendererTest, ActiveBlendShapesAreThoseUpToTheLastWeightAboveTheThreshold)
{
    Mesh* mesh = ArmMesh();
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"B", 0, 0, 1});
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"C", 0, 0, 1});
    SkinnedMeshRenderer* r = MakeSkinned("R", mesh, {Bone("S", {0, 0, 0}), Bone("E", {0, 0, 0})});
    struct Case
    {
        float w[3];
        int active;
    };
    // With {0.5, 0, 0.00005} the last weight is too small and the count ends after the first: 1. A
    // weight of exactly 0.0001 does not count, which gives 0. With {0, 0, 20} the last one is
    // active and the two zeros are included: 3.
    for (const Case& c : {Case{{0.5f, 0, 0.00005f}, 1}, Case{{0.0001f, 0, 0.0001f}, 0}, Case{{0, 0, 20}, 3}})
    {
        for (int i = 0; i < 3; ++i)
            r->SetBlendShapeWeight(i, c.w[i]);
        SkinJobInfo* record = r->PrepareSkin(SkinnedMeshRenderer::kPrepareAllowGPU, nullptr);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->blendShapeCount, c.active) << c.w[0] << " " << c.w[2];
        EXPECT_EQ(record->boneCount, 2);
        // The recording device has no pose buffer: never on the GPU.
        EXPECT_EQ(record->gpu, 0);
        // The caller owns a record that it got from PrepareSkin and did not hand on, so each one
        // is destroyed here.
        SkinJob::Destroy(record);
    }
}

TEST_F(SkinnedMeshRendererTest, BadBonesGiveTheirMessages)
{
    // An influence naming bone 5 of 2.
    Mesh* bad = ArmMesh();
    // Every vertex names bone 5 while the renderer has two bones. Used as it is, that index would
    // reach past the end of the bone matrices.
    std::vector<BoneInfluence> skin(8, BoneInfluence{{1, 0, 0, 0}, {5, 0, 0, 0}});
    bad->SetBoneWeights(skin.data(), 8);
    SkinnedMeshRenderer* r = MakeSkinned("R", bad, {Bone("S", {0, 0, 0}), Bone("E", {0, 0, 0})});
    LoggedLines().clear();
    // PrepareSkin refuses with null and SkinNow with false. Each makes its own attempt, hence the
    // same message twice.
    EXPECT_EQ(r->PrepareSkin(0, nullptr), nullptr);
    EXPECT_FALSE(r->SkinNow());
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Bone influences do not match bones.", "Bone influences do not match bones."}));

    // Bind poses unlike the bone hashes, no bone list: the message once per attempt, deformed
    // without bones.
    Mesh* mismatch = ArmMesh();
    // Two bind poses against one name hash. Unlike the bad influence above, this does not stop the
    // deformation; the record simply carries no bones.
    mismatch->m_BoneNameHashes.resize(1);
    SkinnedMeshRenderer* s = MakeSkinned("S", mismatch, {});
    LoggedLines().clear();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SkinJobInfo* record = s->PrepareSkin(0, nullptr);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->boneCount, 0);
        SkinJob::Destroy(record);
    }
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Bones do not match bindpose.", "Bones do not match bindpose."}));

    // No bone list and no animator: deformed without bones, silently.
    SkinnedMeshRenderer* loose = MakeSkinned("Loose", ArmMesh(), {});
    LoggedLines().clear();
    SkinJobInfo* unskinned = loose->PrepareSkin(0, nullptr);
    ASSERT_NE(unskinned, nullptr);
    EXPECT_EQ(unskinned->boneCount, 0);
    SkinJob::Destroy(unskinned);
    EXPECT_TRUE(LoggedErrors().empty());

    // A stored weight list longer than the mesh's blend shapes: the extra weights are not read.
    SkinnedMeshRenderer* longer = MakeSkinned("Longer", ArmMesh(), {Bone("S2", {0, 0, 0}), Bone("E2", {0, 0, 0})});
    // This setter stores the list as it is, without fitting it to the mesh. The mesh has one
    // shape, whose weight is 0, so the active count is 0 in spite of the 50 and 60 behind it, and
    // reading index 1 gives 0 as well, not 50.
    longer->SetStoredBlendShapeWeights({0, 50, 60});
    SkinJobInfo* record = longer->PrepareSkin(0, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->blendShapeCount, 0);
    SkinJob::Destroy(record);
    EXPECT_EQ(longer->GetBlendShapeWeight(1), 0.0f);
}

// Runs the whole frame path: visible renderers are collected, deformed by jobs and read back from
// their own buffers. Each renderer has a different elbow offset, so results written to the wrong
// buffer would be noticed.
TEST_F(SkinnedMeshRendererTest, FrameUpdateDeformsEveryVisibleRendererIntoItsBuffer)
{
    for (int count : {24, 25})
    {
        std::vector<SkinnedMeshRenderer*> renderers;
        for (int i = 0; i < count; ++i)
        {
            // Elbow moved by (i, 0, 0): the vertices right of x = 0 follow it.
            SkinnedMeshRenderer* r = MakeSkinned("R", ArmMesh(), {Bone("S", {0, 0, 0}), Bone("E", {float(i), 0, 0})});
            r->BecameVisible();
            renderers.push_back(r);
        }
        std::vector<SkinnedMeshRenderer*> processed;
        // With true, the pass takes the renderers without a cloth. It reports them in the order in
        // which they became visible, which is the order of the list built above.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &processed);
        EXPECT_EQ(processed, renderers);
        for (int i = 0; i < count; ++i)
        {
            // The offset is a whole number and the coordinates are halves and quarters, so the
            // sums are exact in float and can be compared without a tolerance.
            const float f = float(i);
            EXPECT_EQ(Deformed(*renderers[size_t(i)]),
                      (std::vector<float>{-1, -0.25f, 0, -0.5f, -0.25f, 0, 0.5f + f, -0.25f, 0, 1 + f, -0.25f, 0,
                                          -1, 0.25f, 0, -0.5f, 0.25f, 0, 0.5f + f, 0.25f, 0, 1 + f, 0.25f, 0}))
                << count << " renderers, #" << i;
        }
        // Taken out of the frame list so that the second round processes its own 25 renderers and
        // not the first 24 as well.
        for (SkinnedMeshRenderer* r : renderers)
            r->BecameInvisible();
    }
}

TEST_F(SkinnedMeshRendererTest, BlendShapeAndBentElbowTogether)
{
    SkinnedMeshRenderer* r = MakeSkinned("ArmBent", ArmMesh(), {Bone("S", {0, 0, 0}), Bone("E", {0, 0.5f, 0})});
    // The blend shape is applied before the bones. The upper row goes from 0.25 to 0.5, and its
    // right half then rises by the elbow's 0.5 to 1; the lower right goes from -0.25 to 0.25.
    r->SetBlendShapeWeight(0, 100);
    // SkinNow deforms this one renderer directly; it was never made visible and is not in the
    // frame list.
    ASSERT_TRUE(r->SkinNow());
    EXPECT_EQ(Deformed(*r), (std::vector<float>{-1, -0.25f, 0, -0.5f, -0.25f, 0, 0.5f, 0.25f, 0, 1, 0.25f, 0,
                                                -1, 0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 1, 0, 1, 1, 0}));
}

TEST_F(SkinnedMeshRendererTest, ARecordKeepsTheOldMeshDataWhileTheMeshIsEdited)
{
    Mesh* mesh = ArmMesh();
    SkinnedMeshRenderer* r = MakeSkinned("R", mesh, {Bone("S", {0, 0, 0}), Bone("E", {1, 0, 0})});
    // The CPU array is chosen as destination so that the result can be read straight from the
    // record.
    SkinJobInfo* record = r->PrepareSkin(SkinnedMeshRenderer::kPrepareIntoCPUArray, nullptr);
    ASSERT_NE(record, nullptr);
    // The record takes hold of the mesh's current shared data before the mesh is edited. The edits
    // that follow must then leave the data the record points to untouched.
    record->meshData = mesh->AcquireSharedMeshData();
    std::vector<Vector3f> moved(8, Vector3f(9, 9, 9));
    mesh->SetVertices(moved.data(), 8);
    // The bind poses are removed too, so a job that went back to the mesh would lack them as well
    // as find the wrong vertices.
    mesh->SetBindPoses(nullptr, 0);
    SkinJob::Execute(*record);
    std::vector<float> out(24);
    // Copied out while the record still exists; 96 bytes are the 24 floats. The right half comes
    // out moved by the elbow's 1, to x = 1.5 and 2, with no trace of the 9s.
    std::memcpy(out.data(), record->destination, 96);
    SkinJob::Destroy(record);
    EXPECT_EQ(out, (std::vector<float>{-1, -0.25f, 0, -0.5f, -0.25f, 0, 1.5f, -0.25f, 0, 2, -0.25f, 0,
                                       -1, 0.25f, 0, -0.5f, 0.25f, 0, 1.5f, 0.25f, 0, 2, 0.25f, 0}));
}

// Follows a curve's name both ways: attribute text to hash to blend shape index, and property path
// to attribute text and back.
TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindByNameHashAndPropertyPath)
{
    const BlendshapePropertyBinding binding;
    Mesh* mesh = ArmMesh();
    mesh->m_Shapes.channels[0].nameHash = 0xEE59F669u;  // CRC-32 of "Bulge"
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"Smile", 0xC34B2C0Bu, 0, 1});
    SkinnedMeshRenderer* r = MakeSkinned("R", mesh, {});

    // The attribute and whether the curve holds objects, then whether parsing accepts it, and what
    // binding returns and stores as index.
    struct Case
    {
        const char* attribute;
        bool objectCurve;
        bool parses;
        int32_t bound;  // value type, -1 when not bound
        int32_t index;
    };
    // Parsing checks the prefix, with its exact case, and refuses object curves. It does not look
    // at a mesh, so "blendShape.Frown" parses and fails only when it is bound to one that has no
    // such shape.
    const Case cases[] = {
        {"blendShape.Bulge", false, true, 100002, 0},
        {"blendShape.Smile", false, true, 100002, 1},
        {"blendshape.Smile", false, false, -1, -1},
        {"m_BlendShapeWeights.Array.data[1]", false, false, -1, -1},
        {"blendShape.Smile", true, false, -1, -1},
        {"blendShape.Frown", false, true, -1, -1},
        {"blendShape.", false, true, -1, -1},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding.ParseAttribute(c.attribute, c.objectCurve, generic), c.parses) << c.attribute;
        if (!c.parses)
            continue;
        BoundProperty bound;
        // Preset to -1, so that a failed binding shows an index that was left alone and a
        // successful one an index that was really written.
        bound.SetCustomData(uint32_t(-1));
        EXPECT_EQ(binding.BindProperty(*r, generic, bound), c.bound) << c.attribute;
        EXPECT_EQ(static_cast<int32_t>(bound.GetCustomData()), c.index) << c.attribute;
    }
    GenericBinding bulge;
    ASSERT_TRUE(binding.ParseAttribute("blendShape.Bulge", false, bulge));
    BoundProperty none;
    // Binding fails without a mesh, and in the next line for an object that is not a skinned mesh
    // renderer.
    EXPECT_EQ(binding.BindProperty(*MakeSkinned("NoMesh", nullptr, {}), bulge, none), -1);
    EXPECT_EQ(binding.BindProperty(*r->GetGameObjectPtr(), bulge, none), -1);

    // Writing and reading through the bound index.
    BoundProperty bound;
    // The caller fills in the target object; BindProperty supplies the index. SetFloat and
    // GetFloat need both.
    bound.targetObject = r;
    binding.BindProperty(*r, bulge, bound);
    binding.SetFloat(bound, 60);
    EXPECT_EQ(binding.GetFloat(bound), 60);
    EXPECT_EQ(r->GetBlendShapeWeight(0), 60);

    // Property paths: index 2 needs a third shape.
    EXPECT_EQ(binding.PropertyPathToAttribute(*r, "m_BlendShapeWeights.Array.data[1]"), "blendShape.Smile");
    // Two shapes exist at this point, so index 2 is out of range and gives an empty string, not an
    // error.
    EXPECT_EQ(binding.PropertyPathToAttribute(*r, "m_BlendShapeWeights.Array.data[2]"), "");
    // The new channel's hash is 0, yet the path is translated: this direction goes by the
    // channel's index and name, not by the hash.
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"Third", 0, 0, 1});
    EXPECT_EQ(binding.PropertyPathToAttribute(*r, "m_BlendShapeWeights.Array.data[2]"), "blendShape.Third");
    EXPECT_EQ(binding.PropertyPathToAttribute(*r, "m_Materials.Array.data[0]"), "");
    EXPECT_EQ(binding.PropertyPathToAttribute(*r->GetGameObjectPtr(), "m_BlendShapeWeights.Array.data[0]"), "");
    // The way back needs nothing but the stored index; no target object is set here.
    BoundProperty seven;
    seven.SetCustomData(7);
    EXPECT_EQ(binding.AttributeToPropertyPath(seven), "m_BlendShapeWeights.Array.data[7]");
}

// A renderer with an empty bone list looks for an animator on its own object or above it and takes
// its matrices from that skeleton, matching the mesh's bone hashes.
TEST_F(SkinnedMeshRendererTest, EmptyBoneListsBindToTheAnimatorSkeleton)
{
    SkeletonAnimation animation;
    SetIAnimation(&animation);
    // The root's skeleton index is looked up by path only if the animator sits on another object.
    // On the renderer's own object no lookup is made and the index is 0.
    struct Case
    {
        bool onSameObject;
        uint16_t root;
        size_t rootLookups;
    };
    for (const Case& c : {Case{false, 1, 1}, Case{true, 0, 0}})
    {
        animation.rootHashes.clear();
        // The rig and its animator are made in both rounds, but in the second the renderer is not
        // placed under it and must find the animator on its own object.
        Transform* holder = Make("Rig");
        holder->GetGameObjectPtr()->AddComponentInternal(NewObjectWithInstanceID<TestAnimator>(kMemBaseObject));
        Mesh* mesh = ArmMesh();
        mesh->m_BoneNameHashes = {0x51, 0xE1};
        SkinnedMeshRenderer* r = MakeSkinned("Body", mesh, {}, c.onSameObject ? nullptr : holder);
        // Added after the renderer was set up, which is early enough: the binding is made when
        // PrepareSkin needs it.
        if (c.onSameObject)
            r->GetGameObjectPtr()->AddComponentInternal(NewObjectWithInstanceID<TestAnimator>(kMemBaseObject));
        SkinJobInfo* record = r->PrepareSkin(0, nullptr);
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(r->HasSkeletonBinding()) << c.onSameObject;
        EXPECT_EQ(r->GetSkeletonIndices(), (std::vector<uint16_t>{3, 7}));
        EXPECT_EQ(r->GetRootSkeletonIndex(), c.root);
        // An ASSERT, because the check below reads the first recorded hash.
        ASSERT_EQ(animation.rootHashes.size(), c.rootLookups);
        if (c.rootLookups == 1)
        {
            // No root hash on the mesh: the path from the animator to the renderer, "Body".
            EXPECT_EQ(animation.rootHashes[0], CRC32End(CRC32Update(CRC32Begin(), "Body", 4)));
        }
        EXPECT_EQ(record->boneCount, 2);
        // The second bone was bound to skeleton index 7, so its x is 10 + 7. Finding 17 here shows
        // that the matrices came from the animation interface, not from transforms.
        EXPECT_EQ(record->boneMatrices[1].m_Data[12], 17.0f);
        SkinJob::Destroy(record);

        // The animator clearing its bindings drops the renderer's.
        Object* animator = c.onSameObject ? static_cast<Object*>(r->GetGameObjectPtr()->FindComponentOfExactClass(95))
                                          : static_cast<Object*>(holder->GetGameObjectPtr()->FindComponentOfExactClass(95));
        // The renderer is reached through the animator's event callbacks; the test does not touch
        // it directly.
        Object::InvokeEventCallbacks(animator, 3);
        EXPECT_FALSE(r->HasSkeletonBinding());
    }
    // The interface points to a local object, so it is cleared before that goes out of scope.
    SetIAnimation(nullptr);
}

// Runs a clothed and a free renderer side by side through both passes and then through the cloth's
// result. The only difference in their set-up is the cloth, so it alone accounts for the different
// treatment.
TEST_F(SkinnedMeshRendererTest, ClothedRenderersDeformOnlyInTheClothPassAndNeverOnTheGPU)
{
    ClothPhysics physics;
    SetIPhysics(&physics);
    PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
    // Deforming on the GPU takes several things together: this setting, the device's transform
    // feedback and a pose buffer. All are granted here, so the clothed arm's refusal can only come
    // from its cloth.
    settings->gpuSkinning = true;
    SetManagerByIndex(kPlayerSettings, settings);
    // The capabilities are global, so the old value is kept and put back at the end for the tests
    // that follow.
    const bool savedFeedback = GetGraphicsCaps().hasTransformFeedback;
    GetGraphicsCaps().hasTransformFeedback = true;
    m_Device.givePoseBuffers = true;

    // Both arms with the elbow moved by (1, 0, 0); one has a cloth.
    SkinnedMeshRenderer* free = MakeSkinned("Free", ArmMesh(), {Bone("S", {0, 0, 0}), Bone("E", {1, 0, 0})});
    SkinnedMeshRenderer* clothed = MakeSkinned("Clothed", ArmMesh(), {Bone("S2", {0, 0, 0}), Bone("E2", {1, 0, 0})});
    Object* cloth = Make("Cloth")->GetGameObjectPtr();
    clothed->SetCloth(cloth);
    for (SkinnedMeshRenderer* r : {free, clothed})
    {
        SkinJobInfo* record = r->PrepareSkin(SkinnedMeshRenderer::kPrepareAllowGPU, nullptr);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->gpu, r == free ? 1 : 0) << (r == free ? "free" : "clothed");
        SkinJob::Destroy(record);
        r->BecameVisible();
    }

    // The frame's pass: only the free arm, on the GPU, its pass the frame's last; a position-only
    // mesh (channel bit 0).
    m_Device.calls.clear();
    std::vector<SkinnedMeshRenderer*> processed;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &processed);
    EXPECT_EQ(processed, std::vector<SkinnedMeshRenderer*>{free});
    std::vector<GfxCall> skins;
    for (const GfxCall& call : m_Device.calls)
    {
        // The free arm goes to the GPU and the clothed one waits for its own pass, so no CPU
        // deformation may be scheduled here.
        EXPECT_NE(call.slot, kGfxOpScheduleGeometryJobs);
        if (call.slot == kGfxOpSkinOnGPU)
            skins.push_back(call);
    }
    ASSERT_EQ(skins.size(), 1u);
    // Checked before the arguments are taken by position below. std::get also throws if an
    // argument was recorded with another type.
    ASSERT_EQ(skins[0].args.size(), 8u);
    EXPECT_EQ(std::get<const void*>(skins[0].args[2]), free->GetPoseBuffer());
    EXPECT_EQ(std::get<const void*>(skins[0].args[3]), free->GetVertexBuffer());
    EXPECT_EQ(std::get<int64_t>(skins[0].args[4]), 8);
    EXPECT_EQ(std::get<int64_t>(skins[0].args[5]), 1);
    EXPECT_EQ(std::get<int64_t>(skins[0].args[6]), 1);
    EXPECT_EQ(std::get<int64_t>(skins[0].args[7]), 1);
    EXPECT_EQ(m_Device.GetGPUSkinnedMeshes(), 1);
    EXPECT_EQ(m_Device.GetGPUSkinnedVertices(), 8);
    // The first pass left the clothed arm alone: nothing was handed to the physics side and its
    // CPU array was not even filled.
    EXPECT_TRUE(physics.handoffs.empty());
    EXPECT_TRUE(clothed->GetCPUVertices().empty());

    // The cloth pass: the clothed arm into its CPU array, handed over without reset.
    m_Device.calls.clear();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &processed);
    // The list was given with the free arm still in it from the first pass; it must come back
    // holding just this pass's renderers.
    EXPECT_EQ(processed, std::vector<SkinnedMeshRenderer*>{clothed});
    for (const GfxCall& call : m_Device.calls)
        EXPECT_NE(call.slot, kGfxOpSkinOnGPU);
    ASSERT_EQ(physics.handoffs.size(), 1u);
    const ClothPhysics::Handoff& h = physics.handoffs[0];
    EXPECT_EQ(h.cloth, cloth);
    // The address of the renderer's own array, not a copy, so that the cloth can write its result
    // in place.
    EXPECT_EQ(h.positions, clothed->GetCPUVertices().data());
    // The mesh has positions only, so there are no normals or tangents to pass, and the stride of
    // 12 is three floats.
    EXPECT_EQ(h.normals, nullptr);
    EXPECT_EQ(h.tangents, nullptr);
    EXPECT_EQ(h.stride, 12);
    EXPECT_FALSE(h.reset);
    // The array is counted in bytes: 8 vertices of 12 each.
    ASSERT_EQ(clothed->GetCPUVertices().size(), 96u);
    EXPECT_EQ(Floats(h.positions, 24), (std::vector<float>{-1, -0.25f, 0, -0.5f, -0.25f, 0, 1.5f, -0.25f, 0, 2, -0.25f, 0,
                                                           -1, 0.25f, 0, -0.5f, 0.25f, 0, 1.5f, 0.25f, 0, 2, 0.25f, 0}));

    // The cloth writes its result into the array (everything one lower); meanwhile the root has
    // become a bone at (2, 0, 0) turned 90 degrees about z.
    const std::vector<float> simulated = {-1, -1.25f, 0, -0.5f, -1.25f, 0, 1.5f, -1.25f, 0, 2, -1.25f, 0,
                                          -1, -0.75f, 0, -0.5f, -0.75f, 0, 1.5f, -0.75f, 0, 2, -0.75f, 0};
    // Plays the part of the cloth simulation by writing through the pointer it was handed.
    std::memcpy(h.positions, simulated.data(), 96);
    Transform* root = Bone("Root", {2, 0, 0});
    // A quaternion with z and w both at the sine and cosine of 45 degrees turns by twice that
    // angle, 90 degrees.
    root->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    clothed->SetRootBone(root);
    m_Device.calls.clear();
    // Takes the list that the cloth pass filled, so the two calls belong together in this order.
    SkinnedMeshRenderer::ApplyClothResults(processed);
    std::vector<int> slots;
    for (const GfxCall& call : m_Device.calls)
        if (call.slot == kGfxOpBeginBufferWrite || call.slot == kGfxOpEndBufferWrite)
            slots.push_back(call.slot);
    // One write to the buffer, opened and closed once: the result is copied over and not deformed
    // again.
    EXPECT_EQ(slots, (std::vector<int>{kGfxOpBeginBufferWrite, kGfxOpEndBufferWrite}));
    // The vertices arrive exactly as the cloth wrote them; moving the root affects the bounds
    // alone.
    EXPECT_EQ(Deformed(*clothed), simulated);
    // World centre (0, 3, 0) is (-2, 3, 0) from the root, (3, 2, 0) in its turned frame; the
    // half-size (1, 0.5, 0.25) turns into (0.5, 1, 0.25).
    ExpectBox(clothed->GetStoredAABB(), {3, 2, 0}, {0.5f, 1, 0.25f}, "cloth bounds in the root's space");
    // The cloth has supplied the box, so it no longer counts as out of date.
    EXPECT_FALSE(clothed->GetDirtyAABB());

    // Settings, capability and physics interface are global, and two of them point to objects of
    // this test, so they are put back before it ends.
    GetGraphicsCaps().hasTransformFeedback = savedFeedback;
    SetManagerByIndex(kPlayerSettings, nullptr);
    SetIPhysics(nullptr);
}

// A mesh without bones gets its size from the root's scale. Under a cloth that scale is worked
// into the vertices and left out of the matrix, so that it is applied once.
TEST_F(SkinnedMeshRendererTest, AClothedBlendOnlyMeshIsHandedOverAtItsRootScale)
{
    ClothPhysics physics;
    SetIPhysics(&physics);
    Mesh* mesh = ArmMesh();
    mesh->SetBoneWeights(nullptr, 0);
    // Starts without a mesh, so that the mesh set below arrives when the cloth is already
    // attached.
    SkinnedMeshRenderer* r = MakeSkinned("Sleeve", nullptr, {});
    // The scale differs per axis, which tells x from y in the results. No root bone is set, so the
    // renderer's own transform is the root.
    static_cast<Transform*>(r->GetGameObjectPtr()->FindTransform())->SetLocalScale(Vector3f(2, 3, 1));
    r->SetCloth(Make("Cloth")->GetGameObjectPtr());

    // A new mesh under a cloth: deformed at once and handed over with reset, at the root's scale.
    r->SetMesh(mesh);
    // SetMesh alone caused this hand-over; no frame pass has run yet. The reset tells the cloth to
    // start again from these vertices.
    ASSERT_EQ(physics.handoffs.size(), 1u);
    EXPECT_TRUE(physics.handoffs[0].reset);
    // The corner (-1, -0.25) becomes (-2, -0.75) at scale (2, 3).
    EXPECT_EQ(Floats(r->GetCPUVertices().data(), 24), (std::vector<float>{-2, -0.75f, 0, -1, -0.75f, 0, 1, -0.75f, 0, 2, -0.75f, 0,
                                                                          -2, 0.75f, 0, -1, 0.75f, 0, 1, 0.75f, 0, 2, 0.75f, 0}));
    // With a cloth the world matrix carries no scale, blend-only or not.
    r->MarkTransformDirty();
    AABB world;
    r->GetWorldAABB(world);
    EXPECT_EQ(r->GetWorldMatrix().m_Data[0], 1.0f);
    EXPECT_EQ(r->GetWorldMatrix().m_Data[5], 1.0f);

    // An active blend shape is scaled the same way: "Bulge" lifts the top row to 0.5, 1.5 scaled.
    r->SetBlendShapeWeight(0, 100);
    // The frame pass goes through the visible renderers, so this one has to join them first.
    r->BecameVisible();
    // The list of processed renderers is optional and may be null.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, nullptr);
    ASSERT_EQ(physics.handoffs.size(), 2u);
    // An ordinary frame with the same mesh continues the simulation, so the second hand-over
    // carries no reset.
    EXPECT_FALSE(physics.handoffs[1].reset);
    EXPECT_EQ(Floats(r->GetCPUVertices().data(), 24), (std::vector<float>{-2, -0.75f, 0, -1, -0.75f, 0, 1, -0.75f, 0, 2, -0.75f, 0,
                                                                          -2, 1.5f, 0, -1, 1.5f, 0, 1, 1.5f, 0, 2, 1.5f, 0}));
    SetIPhysics(nullptr);
}
