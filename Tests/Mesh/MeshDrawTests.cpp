// Immediate mesh draws and procedural draws on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
class MeshDrawTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&device);
        channels.Clear();
        // Binds the position alone, so the draws ask for nothing that the meshes here lack.
        channels.Bind(0, 0);
        LoggedLines().clear();
    }
    void TearDown() override
    {
        // The base tears down while the device is still set, so objects that go away with it can
        // still reach it.
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
    }

    // Three sub-meshes of one triangle each, indices from byte 0, 6 and 12.
    Mesh* ThreeParts()
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        // The count is set first because SetIndices addresses a sub-mesh by its number, and 0, 1
        // and 2 have to exist by then.
        mesh->SetSubMeshCount(3, false);
        const uint16_t indices[3] = {0, 1, 2};
        for (int i = 0; i < 3; ++i)
            mesh->SetIndices(indices, 3, i, kPrimitiveTriangles, true);
        return mesh;
    }
    // First index byte of each draw's one range.
    std::vector<uint32_t> DrawnRanges()
    {
        std::vector<uint32_t> out;
        for (const GfxCall& call : device.CallsOf(kGfxOpDrawBuffers))
        {
            // The recorder keeps the ranges as raw bytes in the call's last argument. Just the
            // first range is read, so a draw that joined several ranges would show its first and
            // hide the rest.
            const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(call.args.back());
            DrawBuffersRange range;
            std::memcpy(&range, bytes.data(), sizeof(range));
            out.push_back(range.firstIndexByte);
        }
        return out;
    }

    RecordingGfxDevice device;
    VertexChannelBindings channels;
};
}

TEST_F(MeshDrawTest, DrawMeshNowDrawsEverySubMeshOrTheClampedOneAndRestoresTheMatrices)
{
    Mesh* mesh = ThreeParts();
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(7, 0, 0));
    // Both matrices are set before the calls are cleared, so they serve as the state to be
    // restored without appearing in the log.
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    Matrix4x4f drawn;
    drawn.SetTranslate(Vector3f(1, 2, 3));

    device.ClearCalls();
    // Sub-mesh -1 means all of them: three 16-bit indices are 6 bytes, so the ranges begin at 0, 6
    // and 12.
    DrawMeshNow(channels, *mesh, drawn, -1, 0);
    EXPECT_EQ(DrawnRanges(), (std::vector<uint32_t>{0, 6, 12}));
    // The translations of -5 and 7 are back, although the mesh was drawn with a world matrix that
    // moves x by 1.
    EXPECT_EQ(device.GetViewMatrix().Get(2, 3), -5.0f);
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 7.0f);

    // Sub-mesh 7 of 3 draws the last.
    device.ClearCalls();
    // Index 7 is clamped to 2, the last sub-mesh, whose indices start at byte 12.
    DrawMeshNowUniform(channels, *mesh, drawn, 7);
    EXPECT_EQ(DrawnRanges(), (std::vector<uint32_t>{12}));

    // A GUI mesh draws its first sub-mesh only, with the matrices as they are.
    device.ClearCalls();
    DrawGUIMesh(channels, *mesh, 0x0D);
    EXPECT_EQ(DrawnRanges(), (std::vector<uint32_t>{0}));
    // The world matrix is left alone, so a caller sets up its own before drawing GUI meshes.
    EXPECT_TRUE(device.CallsOf(kGfxOpSetWorldMatrixAndType).empty());
}

TEST_F(MeshDrawTest, DrawMeshNowViewsFromTheCurrentCamera)
{
    Mesh* mesh = ThreeParts();
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    Matrix4x4f cameraView;
    cameraView.SetTranslate(Vector3f(0, 0, -9));
    camera->SetWorldToCameraMatrix(cameraView);
    // The registry is global, so the camera is taken out again right after the draw, before a
    // check can fail.
    GetCameraRegistry().SetCurrentCamera(camera);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(7, 0, 0));
    // Differs from the camera's -9, so the log shows which of the two views was in force for the
    // draw and which was put back.
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    Matrix4x4f drawn;
    drawn.SetTranslate(Vector3f(1, 2, 3));

    device.ClearCalls();
    DrawMeshNow(channels, *mesh, drawn, -1, 4);
    GetCameraRegistry().SetCurrentCamera(nullptr);
    // Matrix calls in order, each with the translation it set (z for views, x for worlds).
    std::vector<std::pair<int, float>> calls;
    for (const GfxCall& call : device.calls)
    {
        // Draws go into the same list with a value of 0, which fixes their order against the
        // matrix calls.
        if (call.slot == kGfxOpDrawBuffers)
        {
            calls.emplace_back(call.slot, 0.0f);
            continue;
        }
        if (call.slot != kGfxOpSetViewMatrix && call.slot != kGfxOpSetWorldMatrix && call.slot != kGfxOpSetWorldMatrixAndType)
            continue;
        Matrix4x4f m;
        // The matrix is the first argument of all three calls that get this far, stored as raw
        // bytes.
        std::memcpy(&m, call.Bytes(0).data(), sizeof(m));
        calls.emplace_back(call.slot, call.slot == kGfxOpSetViewMatrix ? m.Get(2, 3) : m.Get(0, 3));
        if (call.slot == kGfxOpSetWorldMatrixAndType)
        {
            // The 4 given to DrawMeshNow has to arrive at the device together with the matrix.
            EXPECT_EQ(call.Int(1), 4);
        }
    }
    // The camera's view comes before the world matrix, one set-up serves the three draws, and then
    // the view and world are restored in that order. The restoring world call is the plain one,
    // without a type.
    const std::vector<std::pair<int, float>> expected = {
        {kGfxOpSetViewMatrix, -9.0f},
        {kGfxOpSetWorldMatrixAndType, 1.0f},
        {kGfxOpSetWorldMatrix, 1.0f},  // the device's own step of the call above
        {kGfxOpDrawBuffers, 0.0f},
        {kGfxOpDrawBuffers, 0.0f},
        {kGfxOpDrawBuffers, 0.0f},
        {kGfxOpSetViewMatrix, -5.0f},
        {kGfxOpSetWorldMatrix, 7.0f},
    };
    // The whole list is compared, so one more matrix call, such as setting the world again for
    // each sub-mesh, also fails.
    EXPECT_EQ(calls, expected);
}

TEST_F(MeshDrawTest, AMeshWithoutSubMeshesDrawsNothing)
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    // Removes the sub-meshes but not the vertices, which gives a mesh with buffers and nothing
    // that says what to draw from them.
    mesh->SetSubMeshCount(0, false);
    ASSERT_EQ(mesh->GetSubMeshCount(), 0);
    MeshBuffers buffers;
    buffers.Clear();
    ASSERT_TRUE(mesh->GetMeshBuffers(buffers, channels.sourceMask)) << "the vertices are there to draw";
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    renderer->SetMesh(mesh);
    RenderNodeQueue queue;
    const uint32_t node = renderer->FillRenderNode(queue, RenderNode::kNoSource, RenderNode::kNoSource, -1);
    // A node has to exist, or the draw from the queue further down would prove nothing.
    ASSERT_NE(node, MeshRenderer::kNoRenderNode);
    Matrix4x4f identity;
    identity.SetIdentity();

    device.ClearCalls();
    DrawMeshRaw(channels, *mesh, 0, nullptr);
    DrawMeshNow(channels, *mesh, identity, -1, 0);
    // Sub-mesh 0 does not exist here either. Clamping to the last sub-mesh has no valid result
    // when the count is 0, so the empty mesh needs a check of its own.
    DrawMeshNow(channels, *mesh, identity, 0, 0);
    DrawGUIMesh(channels, *mesh, 0x01);
    // The renderer and the queued node reach the mesh by their own paths, so both are tried
    // besides the direct draws.
    renderer->Render(0, channels);
    DrawMeshRenderNode(queue, node, channels, 0);
    EXPECT_TRUE(device.CallsOf(kGfxOpDrawBuffers).empty());
    queue.Clear();
}

TEST_F(MeshDrawTest, ProceduralDrawsRefuseWhatTheDeviceCannotDo)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    struct Case
    {
        bool instancing, compute;
        int instances;
        int32_t buffer;
        bool indirect;
        const char* error;  // null: drawn
    };
    // One instance needs no instancing, two do. An indirect draw needs instancing and compute
    // shaders both, and either one alone is refused. With both present, buffer 0 is still refused
    // as invalid, while 5 is accepted.
    const Case cases[] = {
        {false, false, 2, 0, false, "Can't do instanced Graphics.DrawProcedural"},
        {false, false, 1, 0, false, nullptr},
        {true, false, 4, 0, false, nullptr},
        {true, false, 1, 5, true, "Can't do indirect Graphics.DrawProcedural"},
        {false, true, 1, 5, true, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 1, 0, true, "Graphics.DrawProcedural with invalid buffer"},
        {true, true, 1, 5, true, nullptr},
    };
    for (const Case& c : cases)
    {
        // Both capabilities are set on each round, so no case depends on the one before it.
        caps.hasInstancing = c.instancing;
        caps.hasComputeShaders = c.compute;
        device.ClearCalls();
        LoggedLines().clear();
        if (c.indirect)
            DrawProceduralIndirectNow(kPrimitiveTriangles, c.buffer, 16);
        else
            DrawProceduralNow(kPrimitiveTriangles, 3, c.instances);
        // The two kinds of draw are recorded under different operations, so the count looks for
        // the one this case should produce.
        const size_t draws = device.CallsOf(c.indirect ? kGfxOpDrawNullGeometryIndirect : kGfxOpDrawNullGeometry).size();
        if (c.error != nullptr)
        {
            EXPECT_EQ(draws, 0u) << c.error;
            // An ASSERT, because the next line reads element 0. It leaves the whole test, so the
            // cases after it do not run.
            ASSERT_EQ(LoggedErrors().size(), 1u) << c.error;
            EXPECT_EQ(LoggedErrors()[0], c.error);
        }
        else
        {
            // A draw that is allowed reaches the device once and logs no error.
            EXPECT_EQ(draws, 1u);
            EXPECT_TRUE(LoggedErrors().empty());
        }
    }
}
