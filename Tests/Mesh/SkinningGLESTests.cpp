// Transform-feedback skinning on the GLES device of real headless contexts, read back and held
// against the CPU skin job.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mesh/Skinning.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Tests/Transform/TransformTestSupport.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace
{
// Each test gets a device of its own on the headless context. The graphics caps are global, so
// tests may override them freely as long as TearDown puts the saved copy back.
class SkinningGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        ObjectModelTest::SetUp();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        // Copied after the device exists and before a test changes anything. It serves both as the
        // state to restore and as a record of what the real context supports.
        savedCaps = GetGraphicsCaps().gles;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so the device can
        // still be null here, with no buffers, pose or saved caps to deal with.
        if (device != nullptr)
        {
            // Buffers and pose are released through the device, so this has to come before the
            // device is destroyed.
            for (GfxBuffer* b : buffers)
                device->DeleteBuffer(b);
            if (pose != nullptr)
                device->DeleteGPUSkinPoseBuffer(pose);
            GetGraphicsCaps().gles = savedCaps;
        }
        DestroyTestDeviceGLES(device);
        ObjectModelTest::TearDown();
    }

    // Creates a vertex buffer of size bytes and records it in buffers, which makes TearDown
    // responsible for deleting it. Callers must not delete it themselves without also removing it
    // from that list. data may be null when the contents do not matter yet, as for a destination
    // that a skinning pass fills.
    GfxBuffer* Buffer(const void* data, size_t size, int mode = 0)
    {
        GfxBuffer* b = device->CreateVertexBuffer();
        device->UpdateBuffer(b, GfxBuffer::kUsageStatic, mode, size, data, 0);
        buffers.push_back(b);
        return b;
    }

    // Copies the first floats values of the buffer to the CPU through a read mapping. If mapping
    // fails, the failure is recorded and the result is all zeros. It needs a context that can map
    // for reading, so the tests return early on ES 2.0 before reaching it.
    std::vector<float> ReadBack(GfxBuffer* buffer, size_t floats)
    {
        DataBufferGLES* data = static_cast<DrawBufferGLES*>(buffer)->GetDataBuffer();
        std::vector<float> out(floats);
        const void* mapped = data->Map(0, floats * 4, GL_MAP_READ_BIT);
        EXPECT_NE(mapped, nullptr);
        if (mapped != nullptr)
            std::memcpy(out.data(), mapped, floats * 4);
        data->Unmap();
        return out;
    }

    bool HasPoseBuffers() const { return GetCurrentRendererKind() != kRendererOpenGLES2; }

    GfxDeviceGLES* device = nullptr;
    // At most one pose is held at a time. A test that wants another deletes the current one first,
    // and TearDown deletes whatever is left.
    GPUSkinPoseBuffer* pose = nullptr;
    std::vector<GfxBuffer*> buffers;
    GraphicsCapabilitiesGLES savedCaps;
};

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}
}

TEST_F(SkinningGLESTest, PoseCapacityAndMethodFollowTheBoneCount)
{
    pose = device->CreateGPUSkinPoseBuffer();
    if (!HasPoseBuffers())
    {
        // ES 2.0 has no transform feedback: renderers skin on the CPU.
        EXPECT_EQ(pose, nullptr);
        return;
    }
    ASSERT_NE(pose, nullptr);
    TransformFeedbackSkinPoseBuffer& tf = *static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
    GetGraphicsCaps().gles.maxVertexUniformComponents = 1024;  // (1024 / 4 - 10) / 3 = 82 bones in uniforms
    GetGraphicsCaps().gles.useUniformBuffers = true;
    // A bone takes three vec4 rows, 48 bytes, so this limit of 4224 bytes holds exactly 88 bones.
    // That is the largest count used below.
    GetGraphicsCaps().gles.maxUniformBlockSize = 88 * 48;
    // Sized above the largest bone count passed below, 88, so every update reads inside the array.
    std::vector<Matrix4x4f> bones(100, Translation(1, 2, 3));

    device->UpdateSkinPoseBuffer(pose, bones.data(), 17);
    // Capacity grows in steps of eight: 17 bones round up to 24.
    EXPECT_EQ(tf.GetBoneCapacity(), 24u);
    // The method is picked during the update, from the capacity and the caps in force at that
    // moment, so it can be inspected only now.
    ASSERT_NE(tf.m_Method, nullptr);
    ASSERT_EQ(tf.m_Method->GetKind(), 0);
    const std::vector<float>& floats = static_cast<UniformTFMethod*>(tf.m_Method)->GetFloats();
    // The array is sized by capacity and not by bone count: 24 bones at three vec4 each give 72.
    EXPECT_EQ(floats.size() / 4, 72u);
    // Each bone is stored as the top three rows of its matrix, with the translation in the fourth
    // column. Translation(1, 2, 3) therefore becomes 1 0 0 1, 0 1 0 2, 0 0 1 3.
    EXPECT_EQ(std::vector<float>(floats.begin(), floats.begin() + 12), (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}));
    // Bone 16 is the last of the 17 uploaded and occupies floats 192 to 203. Checking it shows
    // that the whole range was converted, not just the start.
    EXPECT_EQ(std::vector<float>(floats.begin() + 16 * 12, floats.begin() + 17 * 12), (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}));
    const TFMethod* method = tf.m_Method;
    // 20 bones still fit the capacity of 24, so the same method object must be kept and not
    // rebuilt.
    device->UpdateSkinPoseBuffer(pose, bones.data(), 20);
    EXPECT_EQ(tf.GetBoneCapacity(), 24u);
    EXPECT_EQ(tf.m_Method, method);
    // 25 bones exceed 24 and push the capacity to the next step, 32. That is still under the 82
    // that fit in plain uniforms, so the kind stays 0.
    device->UpdateSkinPoseBuffer(pose, bones.data(), 25);
    EXPECT_EQ(tf.GetBoneCapacity(), 32u);
    EXPECT_EQ(tf.m_Method->GetKind(), 0);

    struct Case
    {
        int bones;
        bool uniformBuffers;
        uint32_t capacity;
        // 0 is the plain uniform array, 1 is chosen when the bones exceed it and uniform buffers
        // are on, and 2 when they exceed it and uniform buffers are off.
        int kind;
    };
    // The cases sit on either side of the 82 bone limit. 80 is already a multiple of eight and
    // fits in uniforms; 88 does not fit, and the uniform buffer switch then decides between the
    // other two kinds.
    for (const Case& c : {Case{80, true, 80, 0}, Case{88, true, 88, 1}, Case{88, false, 88, 2}})
    {
        GetGraphicsCaps().gles.useUniformBuffers = c.uniformBuffers;
        // A fresh pose starts without the capacity and method of the previous case, so each result
        // depends only on this case's count and caps.
        device->DeleteGPUSkinPoseBuffer(pose);
        pose = device->CreateGPUSkinPoseBuffer();
        device->UpdateSkinPoseBuffer(pose, bones.data(), c.bones);
        const TransformFeedbackSkinPoseBuffer& p = *static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
        EXPECT_EQ(p.GetBoneCapacity(), c.capacity) << c.bones;
        ASSERT_NE(p.m_Method, nullptr);
        EXPECT_EQ(p.m_Method->GetKind(), c.kind) << c.bones << " bones, uniform buffers " << c.uniformBuffers;
    }
}

TEST_F(SkinningGLESTest, OneBoneMovedMovesEveryPositionAndOnlyPositionsAreCaptured)
{
    pose = device->CreateGPUSkinPoseBuffer();
    if (!HasPoseBuffers())
    {
        EXPECT_EQ(pose, nullptr);
        return;
    }
    const float positions[12] = {0, 0, 0, 1, 2, 3, -1, 0.5f, 0, 4, 4, 4};
    // With one bone per vertex the skin stream is a bare bone index for each vertex, with no
    // weights.
    const int32_t influences[4] = {0, 0, 0, 0};
    // Four vertices of three floats fill 12 of the 16. The last four stay at -7 unless the pass
    // writes more than positions or runs past its vertex count.
    std::vector<float> sentinel(16, -7.0f);
    GfxBuffer* source = Buffer(positions, sizeof(positions));
    GfxBuffer* skin = Buffer(influences, sizeof(influences));
    GfxBuffer* destination = Buffer(sentinel.data(), sentinel.size() * 4, 3);
    const Matrix4x4f bone = Translation(1, 0, 0);
    device->UpdateSkinPoseBuffer(pose, &bone, 1);
    // Not the frame's last pass: queued, nothing written yet.
    device->SkinOnGPU(VertexStreamSource{source, 12}, skin, pose, destination, 4, 1, 1u, false);
    EXPECT_EQ(ReadBack(destination, 16), sentinel);
    // The last one runs every queued pass, even when it has nothing of its own to skin.
    device->SkinOnGPU(VertexStreamSource{}, nullptr, nullptr, nullptr, 0, 1, 1u, true);
    // The bone adds 1 to every x, so -1, 0.5, 0 becomes 0, 0.5, 0. The trailing -7 values show
    // that nothing was written after the fourth position.
    EXPECT_EQ(ReadBack(destination, 16), (std::vector<float>{1, 0, 0, 2, 2, 3, 0, 0.5f, 0, 5, 4, 4, -7, -7, -7, -7}));
}

// The skinning programs belong to the device's context: destroying the device deletes them and
// empties the cache, so a second device builds its own and skins the same.
TEST_F(SkinningGLESTest, ASecondDeviceSkinsWithProgramsOfItsOwn)
{
    if (!HasPoseBuffers())
        return;
    const float positions[6] = {0, 0, 0, 1, 2, 3};
    const int32_t influences[2] = {0, 0};
    const std::vector<float> expected = {1, 0, 0, 2, 2, 3};
    const Matrix4x4f bone = Translation(1, 0, 0);
    GLuint first = 0;
    // Both rounds do the same skinning, the first on the device from SetUp and the second on a new
    // one created at the end of round one.
    for (int round = 0; round < 2; ++round)
    {
        pose = device->CreateGPUSkinPoseBuffer();
        ASSERT_NE(pose, nullptr);
        GfxBuffer* source = Buffer(positions, sizeof(positions));
        GfxBuffer* skin = Buffer(influences, sizeof(influences));
        GfxBuffer* destination = Buffer(expected.data(), expected.size() * 4, 3);
        // The destination was created holding the expected values. Overwriting it with zeros means
        // a pass that writes nothing fails the comparison instead of matching leftovers.
        const std::vector<float> zero(6, 0.0f);
        device->UpdateBuffer(destination, GfxBuffer::kUsageStatic, 3, zero.size() * 4, zero.data(), 0);
        device->UpdateSkinPoseBuffer(pose, &bone, 1);
        device->SkinOnGPU(VertexStreamSource{source, 12}, skin, pose, destination, 2, 1, 1u, true);
        EXPECT_EQ(ReadBack(destination, 6), expected) << "device " << round + 1;
        // One combination of inputs was skinned, so one program is expected. In round two this
        // also shows that no entry from the first device is still in the cache.
        ASSERT_EQ(GetSkinningProgramCacheGLES()->size(), 1u);
        const GLuint program = GetSkinningProgramCacheGLES()->begin()->second.program;
        // The second round leaves its buffers, pose and device to TearDown.
        if (round == 1)
            break;
        first = program;
        // These objects belong to the device about to be destroyed, so they go first. The list and
        // the pose pointer are then reset, otherwise TearDown would delete them again through the
        // second device.
        for (GfxBuffer* b : buffers)
            device->DeleteBuffer(b);
        buffers.clear();
        device->DeleteGPUSkinPoseBuffer(pose);
        pose = nullptr;
        DestroyTestDeviceGLES(device);
        // Destroying the device may either remove the cache altogether or leave it empty; both
        // count as cleared.
        EXPECT_TRUE(GetSkinningProgramCacheGLES() == nullptr || GetSkinningProgramCacheGLES()->empty());
        device = CreateTestDeviceGLES(GetGLESTestContext().level);
        ASSERT_NE(device, nullptr);
        // The first device's program is gone from the context.
        GLint linked = 0;
        // glGetError returns one recorded error per call. Draining old ones first ensures that the
        // error read below comes from glGetProgramiv.
        while (device->GetApi().glGetError() != GL_NO_ERROR)
        {
        }
        // GL reports GL_INVALID_VALUE for a name it does not know. The query comes before round
        // two skins anything, because GL may hand a freed name to a newly created program.
        device->GetApi().glGetProgramiv(first, GL_LINK_STATUS, &linked);
        EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_INVALID_VALUE)) << "program " << first << " outlived its device";
    }
}

TEST_F(SkinningGLESTest, GPUSkinningEqualsTheCPUSkinJobOnEveryPoseMethod)
{
    if (!HasPoseBuffers())
    {
        EXPECT_EQ(device->CreateGPUSkinPoseBuffer(), nullptr);
        return;
    }
    // A fixed seed repeats the same sequence from run to run, so a failing float index can be
    // reproduced.
    std::mt19937 random(1971);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // Factors stay between 0.5 and 2, so no bone collapses an axis or mirrors the mesh.
    std::uniform_real_distribution<float> scale(0.5f, 2.0f);
    constexpr int kBones = 12, kVertices = 50;
    std::vector<float> vertices;
    std::vector<BoneInfluence> skin;
    for (int v = 0; v < kVertices; ++v)
    {
        // Adding 2 keeps z at 1 or more before normalising, so the normal is never zero length. It
        // is also never parallel to the Y axis, which would make the cross product for the tangent
        // vanish.
        const Vector3f n = Normalize(Vector3f(value(random), value(random), value(random) + 2.0f));
        const Vector3f t = Normalize(Cross(n, Vector3f(0, 1, 0)));
        // Ten floats per vertex, 40 bytes: position at byte 0, normal at 12, tangent at 24 with
        // its w of -1 at 36. The strides and offsets given to the skin job must match this order.
        for (float f : {value(random), value(random), value(random), n.x, n.y, n.z, t.x, t.y, t.z, -1.0f})
            vertices.push_back(f);
        // The weights sum to 1. The four indices are drawn independently, so a vertex may name the
        // same bone more than once and its weights then add up.
        BoneInfluence b = {{0.4f, 0.3f, 0.2f, 0.1f}, {int(random() % kBones), int(random() % kBones), int(random() % kBones), int(random() % kBones)}};
        skin.push_back(b);
    }
    GfxBuffer* source = Buffer(vertices.data(), vertices.size() * 4);
    GfxBuffer* influences = Buffer(skin.data(), skin.size() * sizeof(BoneInfluence));
    GfxBuffer* destination = Buffer(nullptr, vertices.size() * 4, 3);

    // Rigid: the bones share one rotation and differ in translation, so every blend is a rotation.
    // Not rigid: each bone turned its own way and scaled unevenly, so the blends shear and scale.
    for (bool rigid : {true, false})
    {
        const Quaternionf shared = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f));
        std::vector<Matrix4x4f> bones(kBones);
        for (Matrix4x4f& m : bones)
        {
            // In the branch that is not rigid, the constant w of 1 keeps each random quaternion
            // away from zero length, so it can be normalised.
            const Vector3f position(value(random), value(random), value(random));
            if (rigid)
                m.SetTranslationRotation(position, shared);
            else
                m.SetTranslationRotationScale(position, Normalize(Quaternionf(value(random), value(random), value(random), 1.0f)),
                                              Vector3f(scale(random), scale(random), scale(random)));
        }
        // The CPU oracle; the program writes unit normals and tangents, so its directions are
        // held against the CPU's normalised.
        std::vector<float> expected(vertices.size());
        SkinJobInfo* record = SkinJob::Create(kBones, 0);
        std::memcpy(record->boneMatrices, bones.data(), sizeof(Matrix4x4f) * kBones);
        record->boneCount = kBones;
        record->bonesPerVertex = 4;
        // The record takes raw pointers into the vectors of this test, which must stay alive and
        // unresized until Execute has returned.
        record->influences = skin.data();
        record->source = reinterpret_cast<const uint8_t*>(vertices.data());
        record->destination = reinterpret_cast<uint8_t*>(expected.data());
        record->sourceStride = record->destinationStride = 40;
        record->normalOffset = 12;
        record->tangentOffset = 24;
        record->hasNormals = record->hasTangents = 1;
        record->vertexCount = kVertices;
        // Run directly on this thread and not through the job queue, so the expected values are
        // complete on the next line.
        SkinJob::Execute(*record);
        SkinJob::Destroy(record);
        for (int v = 0; v < kVertices; ++v)
        {
            // Offsets in floats, matching bytes 12 and 24. The tangent's w, at float 9, is left
            // out and compared as the job wrote it.
            for (int offset : {3, 6})
            {
                float* d = expected.data() + v * 10 + offset;
                const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (int k = 0; k < 3; ++k)
                    d[k] /= length;
            }
        }

        struct Method
        {
            int uniformComponents;
            bool uniformBuffers;
            int kind;
        };
        // With 1024 components 82 bones fit in uniforms, so 12 use kind 0. With 64 only (64 / 4 -
        // 10) / 3 = 2 fit, which forces kind 1 or 2 depending on the uniform buffer switch.
        for (const Method& m : {Method{1024, false, 0}, Method{64, true, 1}, Method{64, false, 2}})
        {
            GetGraphicsCaps().gles.maxVertexUniformComponents = m.uniformComponents;
            // The switch can turn uniform buffers off but cannot turn them on where the real
            // context has no binding points for them.
            GetGraphicsCaps().gles.useUniformBuffers = m.uniformBuffers && savedCaps.maxUniformBufferBindings > 0;
            // 12 bones round up to a capacity of 16, so the block limit must be at least 16 * 48 =
            // 768 bytes for kind 1 to be chosen.
            GetGraphicsCaps().gles.maxUniformBlockSize = std::max(savedCaps.maxUniformBlockSize, 16 * 48);
            // Without uniform buffers this case would select kind 2, which the next entry covers.
            if (m.kind == 1 && !GetGraphicsCaps().gles.useUniformBuffers)
                continue;
            if (pose != nullptr)
                device->DeleteGPUSkinPoseBuffer(pose);
            pose = device->CreateGPUSkinPoseBuffer();
            device->UpdateSkinPoseBuffer(pose, bones.data(), kBones);
            // Confirms the intended method before comparing, so that a match cannot come from a
            // different path than the one named in the failure message.
            ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->m_Method->GetKind(), m.kind);
            device->SkinOnGPU(VertexStreamSource{source, 40}, influences, pose, destination, kVertices, 4, 0x83u, true);
            const std::vector<float> gpu = ReadBack(destination, vertices.size());
            for (size_t i = 0; i < gpu.size(); ++i)
                ASSERT_NEAR(gpu[i], expected[i], 1e-5f) << (rigid ? "rigid" : "not rigid") << ", method " << m.kind << ", float " << i;
        }
    }
}

namespace
{
// A skinned renderer over the arm (x < 0 on "Shoulder", x > 0 on "Elbow") on the real device.
class SkinnedRendererGLESTest : public TransformTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        TransformTest::SetUp();
        CreateJobQueue(2);
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        // Registered as the player settings manager so that the renderer code sees the gpuSkinning
        // value each case sets.
        settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
        SetManagerByIndex(kPlayerSettings, settings);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // Geometry jobs may still be writing vertex data for these renderers, so they must
            // finish before anything is destroyed.
            device->WaitOnAllGeometryJobs();
            // Renderers and meshes give their device objects back before the device goes.
            std::vector<int32_t> ids;
            // IDs are collected in place of pointers because destroying one object may take others
            // with it. Each ID is looked up again just before use, and those that no longer
            // resolve are skipped.
            CollectAllLiveInstanceIDs(ids);
            for (int32_t id : ids)
                if (Object* o = Object::IDToPointer(id); o != nullptr && (o->GetClassID() == SkinnedMeshRenderer::kClassID || o->GetClassID() == Mesh::kClassID))
                    DestroyObjectLowLevel(o);
        }
        SetManagerByIndex(kPlayerSettings, nullptr);
        DestroyTestDeviceGLES(device);
        DestroyJobQueue();
        TransformTest::TearDown();
    }

    // Builds a flat strip of eight vertices skinned to two bones, with the elbow moved to elbowX.
    // The caller does not own the result: TearDown destroys the renderer and its mesh.
    SkinnedMeshRenderer* MakeArm(float elbowX)
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions;
        std::vector<BoneInfluence> skin;
        // Rows run bottom to top and each row left to right, so vertices 0 to 3 are the bottom and
        // 4 to 7 the top. The indices, the blend shape and the expected values in the test depend
        // on this order.
        for (float y : {-0.25f, 0.25f})
            for (float x : {-1.0f, -0.5f, 0.5f, 1.0f})
            {
                positions.push_back(Vector3f(x, y, 0));
                skin.push_back(BoneInfluence{{1, 0, 0, 0}, {x < 0 ? 0 : 1, 0, 0, 0}});
            }
        mesh->SetVertices(positions.data(), 8);
        const uint16_t indices[18] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7};
        mesh->SetIndices(indices, 18, 0, kPrimitiveTriangles, true);
        mesh->SetBoneWeights(skin.data(), 8);
        Matrix4x4f poses[2];
        // With identity bind poses a bone's transform applies directly to the mesh positions, so
        // the elbow's offset appears unchanged in its half of the strip.
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        mesh->SetBindPoses(poses, 2);
        // "Bulge" (full weight 100) lifts the top four by 0.25.
        for (uint32_t v = 4; v < 8; ++v)
        {
            BlendShapeVertex lift;
            lift.index = v;
            lift.vertex = Vector3f(0, 0.25f, 0);
            mesh->m_Shapes.vertices.push_back(lift);
        }
        mesh->m_Shapes.shapes.push_back(MeshBlendShape{0, 4, false, false});
        mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"Bulge", 0, 0, 1});
        mesh->m_Shapes.fullWeights.push_back(100.0f);
        mesh->RecalculateBounds();
        Transform* shoulder = Make("Shoulder");
        Transform* elbow = Make("Elbow");
        elbow->SetLocalPosition(Vector3f(elbowX, 0, 0));
        Transform* t = Make("Arm");
        SkinnedMeshRenderer* r = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
        t->GetGameObjectPtr()->AddComponentInternal(r);
        r->SetBones({PPtr<Transform>(shoulder), PPtr<Transform>(elbow)});
        r->SetMesh(mesh);
        r->SetQuality(1);
        r->OnAfterLoad(0);
        return r;
    }

    GfxDeviceGLES* device = nullptr;
    PlayerSettings* settings = nullptr;
};
}

TEST_F(SkinnedRendererGLESTest, VisibleRenderersSkinOnTheGPUWhereThereIsAPoseBufferElseInGeometryJobs)
{
    const bool es2 = GetCurrentRendererKind() == kRendererOpenGLES2;
    struct Case
    {
        bool gpuSetting;
        float bulge;
        bool onGPU;  // where there is a pose buffer
        // The top row rests at 0.25 and a full bulge lifts it to 0.5. A weight of 0.00005 would
        // move it by about 1e-7, far below the comparison tolerance.
        float top;   // y of the top row
    };
    // A weight at or below 0.0001 is no active blend shape: the GPU may skin; an active one keeps
    // the renderer on the CPU.
    for (const Case& c : {Case{true, 0.00005f, true, 0.25f}, Case{true, 100.0f, false, 0.5f}, Case{false, 0.0f, false, 0.25f}})
    {
        settings->gpuSkinning = c.gpuSetting;
        SkinnedMeshRenderer* r = MakeArm(1.0f);
        r->SetBlendShapeWeight(0, c.bulge);
        // The pose buffer depends only on the renderer kind. It is there even in the case that
        // turns the GPU setting off.
        EXPECT_EQ(r->GetPoseBuffer() != nullptr, !es2);
        r->BecameVisible();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        EXPECT_EQ(r->WasSkinnedOnGPU(), c.onGPU && !es2) << "setting " << c.gpuSetting << ", bulge " << c.bulge;
        // On the CPU path geometry jobs fill the vertex buffer, so it must not be mapped until
        // they are done.
        device->WaitOnAllGeometryJobs();
        if (!es2)  // ES 2.0 cannot map a buffer for reading
        {
            const float t = c.top;
            // The shoulder half stays in place, while the elbow at x = 1 moves 0.5 to 1.5 and 1 to
            // 2. Both skinning paths must give these same positions.
            const std::vector<float> expected = {-1, -0.25f, 0, -0.5f, -0.25f, 0, 1.5f, -0.25f, 0, 2, -0.25f, 0,
                                                 -1, t, 0, -0.5f, t, 0, 1.5f, t, 0, 2, t, 0};
            DataBufferGLES* data = static_cast<DrawBufferGLES*>(r->GetVertexBuffer())->GetDataBuffer();
            ASSERT_NE(data, nullptr);
            std::vector<float> got(24);
            // Eight vertices of three floats are 96 bytes; the mesh has positions only, so they
            // are tightly packed.
            const void* mapped = data->Map(0, 96, GL_MAP_READ_BIT);
            ASSERT_NE(mapped, nullptr);
            std::memcpy(got.data(), mapped, 96);
            data->Unmap();
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], expected[i], 1e-5f) << "setting " << c.gpuSetting << ", bulge " << c.bulge << ", float " << i;
        }
        // This arm lives on until TearDown, while the next case updates all skinned meshes again;
        // hiding it leaves that case's arm as the visible one.
        r->BecameInvisible();
    }
}
