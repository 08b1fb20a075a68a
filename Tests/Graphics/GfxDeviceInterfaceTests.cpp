/*
 * Pins down the numbered operations of the device interface, the pointers to the current and real
 * device, and the id counters. Calls made through a base reference reach the recording device,
 * which notes a slot number per operation, so the tests compare numbers and their order. The
 * client and real device pointers are process-wide and the real one also carries an owning thread.
 * The id test needs counters that nothing has touched, so it runs in a process of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Common/FreshProcess.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// The tests make devices current that live on their own stacks, so both global pointers are
// cleared afterwards; otherwise they would point at destroyed objects.
class GfxDeviceInterfaceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
};

struct SlotCase
{
    int slot;
    // A std::function rather than a plain pointer, because several rows capture locals of the
    // test.
    std::function<void(GfxDevice&)> call;
};

// Does nothing, so whatever is recorded around it comes from the device and not from the callback.
void PluginEvent(int) {}
// The argument points to an int owned by the test; the count shows how often the job ran.
void AsyncJob(void* argument) { *static_cast<int*>(argument) += 1; }
}

// Each operation, called through the interface, lands in its numbered slot.
TEST_F(GfxDeviceInterfaceTest, OperationsCalledThroughTheInterfaceLandInTheirSlots)
{
    // These locals are captured by reference in the table below, so they have to outlive the loop
    // that runs it.
    Matrix4x4f m;
    m.SetIdentity();
    const ColorRGBAf color(0, 0, 0, 1);
    const GfxBlendStateDesc blend = {};
    const GfxStencilStateDesc stencil = {};
    const RectInt rect = {1, 2, 3, 4};
    ShaderPropertySheet sheet;
    VertexChannelLayout layout = {};
    VertexChannelBindings bindings;
    bindings.Clear();
    RenderSurfaceSetup setup = {};
    JobFence fence;
    // Raised by the ExecuteAsync row alone, so it must be exactly 1 after the whole table has run.
    int counter = 0;
    // Each row names the slot that must be recorded first. Operations built on others record more
    // slots after it: the rows for 53 and 54 create a buffer and then delete it, so the deletion,
    // slot 58, comes second. Results that the caller owns are freed inside the row, as with the
    // dynamic buffer of slot 198, which is deleted under the same memory label. Slot numbers
    // missing from the table are simply not checked here. When an operation is added to the
    // interface in the middle, the numbers behind it move and rows here fail.
    const std::vector<SlotCase> cases = {
        {2, [](GfxDevice& d) { d.InvalidateState(); }},
        {3, [](GfxDevice& d) { d.BeforePluginRender(); }},
        {4, [](GfxDevice& d) { d.AfterPluginRender(); }},
        {5, [](GfxDevice& d) { d.GetCapabilityValue(); }},
        {6, [](GfxDevice& d) { d.SetDeviceSetting(3); }},
        {7, [&](GfxDevice& d) { d.Clear(7, color, 1.0f, 0); }},
        {8, [](GfxDevice& d) { d.SetInvertProjectionMatrix(true); }},
        {9, [](GfxDevice& d) { d.BlendBarrier(); }},
        {10, [&](GfxDevice& d) { d.CreateBlendState(blend); }},
        {12, [&](GfxDevice& d) { d.CreateStencilState(stencil); }},
        {17, [](GfxDevice& d) { d.SetStencilState(nullptr, 1); }},
        {18, [](GfxDevice& d) { d.SetStencilRefBits(2); }},
        {19, [](GfxDevice& d) { d.SetSRGBWrite(true); }},
        {20, [](GfxDevice& d) { d.GetSRGBWrite(); }},
        {22, [](GfxDevice& d) { d.SetForceCullMode(1); }},
        {24, [](GfxDevice& d) { d.GetWireframe(); }},
        {25, [&](GfxDevice& d) { d.SetWorldMatrixAndType(m, 4); }},
        {28, [&](GfxDevice& d) { d.SetProjectionMatrix(m); }},
        {29, [](GfxDevice& d) { d.GetWorldViewMatrix(); }},
        {33, [](GfxDevice& d) { d.GetDeviceProjectionMatrix(); }},
        {34, [&](GfxDevice& d) { d.CalculateDeviceProjectionMatrix(m, true, false); }},
        {35, [](GfxDevice& d) { d.SetLODFadeValue(0.5f); }},
        {37, [&](GfxDevice& d) { d.SetViewport(rect); }},
        {38, [](GfxDevice& d) { d.GetViewport(); }},
        {40, [](GfxDevice& d) { d.DisableScissor(); }},
        {42, [](GfxDevice& d) { d.GetScissorRect(); }},
        {43, [](GfxDevice& d) { d.SetTextures(0, 0, nullptr); }},
        {45, [&](GfxDevice& d) { d.ApplyShaderProperties(sheet); }},
        {46, [&](GfxDevice& d) { d.ApplySharedShaderProperties(sheet); }},
        {49, [](GfxDevice& d) { d.HasActiveShader(0); }},
        {51, [](GfxDevice& d) { d.DestroyGpuProgram(nullptr); }},
        {52, [](GfxDevice& d) { d.AddConstantBuffer(1, 16); }},
        {53, [](GfxDevice& d) { d.DeleteBuffer(d.CreateIndexBuffer()); }},
        {54, [](GfxDevice& d) { d.DeleteBuffer(d.CreateVertexBuffer()); }},
        {58, [](GfxDevice& d) { d.DeleteBuffer(nullptr); }},
        {59, [&](GfxDevice& d) { d.GetVertexDeclaration(layout); }},
        {60, [&](GfxDevice& d) { d.DrawBuffers(nullptr, nullptr, 0, nullptr, 0, nullptr, bindings); }},
        {63, [](GfxDevice& d) { d.WaitOnGeometryJobFence(1); }},
        {64, [](GfxDevice& d) { d.WaitOnAllGeometryJobs(); }},
        {65, [](GfxDevice& d) { d.AddBatchedDrawStats(1, 2, 3); }},
        {68, [](GfxDevice& d) { d.EndDynamicBatching(0); }},
        {69, [](GfxDevice& d) { d.AddDrawCallStats(1, 2, 3); }},
        {70, [](GfxDevice& d) { d.AddSetPassCall(); }},
        {71, [](GfxDevice& d) { d.ReleaseSharedMeshData(nullptr); }},
        {74, [](GfxDevice& d) { d.CreateGPUSkinPoseBuffer(); }},
        {78, [&](GfxDevice& d) { d.SetRenderTargets(setup); }},
        {85, [](GfxDevice& d) { d.ResetActiveSurfaceFlags(); }},
        {87, [](GfxDevice& d) { d.GetActiveRenderColorSurface(0); }},
        {89, [](GfxDevice& d) { d.GetActiveRenderTargetCount(); }},
        {90, [](GfxDevice& d) { d.GetActiveRenderTargetWidth(); }},
        {91, [](GfxDevice& d) { d.GetActiveRenderTargetHeight(); }},
        {92, [](GfxDevice& d) { d.GetBackBufferColorSurface(); }},
        {93, [](GfxDevice& d) { d.GetBackBufferDepthSurface(); }},
        {95, [](GfxDevice& d) { d.GetRenderSurfaceDescSize(true); }},
        {102, [](GfxDevice& d) { d.CheckRenderTargetSize(4, 4); }},
        {104, [](GfxDevice& d) { d.CreateTextureID(); }},
        {105, [](GfxDevice& d) { d.FreeTextureID(11); }},
        {112, [](GfxDevice& d) { d.DeleteTexture(11); }},
        {113, [](GfxDevice& d) { d.CreateSparseTexture(11, 4, 4, 0, 1, 0); }},
        {115, [](GfxDevice& d) { d.IsReadyToBeginFrame(); }},
        {116, [](GfxDevice& d) { d.BeginFrame(); }},
        {117, [](GfxDevice& d) { d.EndFrame(); }},
        {118, [](GfxDevice& d) { d.PresentFrame(); }},
        {119, [](GfxDevice& d) { d.PresentFrameToSurface(nullptr); }},
        {120, [](GfxDevice& d) { d.SetDynamicVBOFrame(1); }},
        {121, [](GfxDevice& d) { d.IsValidState(); }},
        {122, [](GfxDevice& d) { d.HandleInvalidState(); }},
        {123, [](GfxDevice& d) { d.Reserved123(); }},
        {124, [](GfxDevice& d) { d.FinishRendering(); }},
        {125, [](GfxDevice& d) { d.InsertCPUFence(); }},
        {127, [](GfxDevice& d) { d.WaitOnCPUFence(0); }},
        {128, [](GfxDevice& d) { d.AcquireThreadOwnership(); }},
        {129, [](GfxDevice& d) { d.ReleaseThreadOwnership(); }},
        {131, [](GfxDevice& d) { d.ImmediateVertex(0, 0, 0); }},
        {136, [](GfxDevice& d) { d.ImmediateBegin(0, nullptr); }},
        {137, [](GfxDevice& d) { d.ImmediateEnd(); }},
        {138, [](GfxDevice& d) { d.CaptureScreenshot(0, 0, 1, 1, nullptr); }},
        {141, [](GfxDevice& d) { d.BeforeDrawCall(); }},
        {142, [](GfxDevice& d) { d.Reserved142(); }},
        {143, [](GfxDevice& d) { d.RefreshContextState(); }},
        {144, [](GfxDevice& d) { d.ResetFrameStats(); }},
        {145, [](GfxDevice& d) { d.BeginRenderTiming(); }},
        {146, [](GfxDevice& d) { d.EndRenderTiming(); }},
        {147, [](GfxDevice& d) { d.SaveFrameStats(); }},
        {148, [](GfxDevice& d) { d.RestoreFrameStats(); }},
        {149, [](GfxDevice& d) { d.FetchFrameStats(); }},
        {150, [](GfxDevice& d) { d.SetGlobalDepthBias(1, 2); }},
        {151, [](GfxDevice& d) { d.SetTextureName(11, "t"); }},
        {153, [](GfxDevice& d) { d.SetBufferName(nullptr, "b"); }},
        {155, [](GfxDevice& d) { d.ReloadContextResources(); }},
        {156, [](GfxDevice& d) { d.FlushPendingCommands(); }},
        {157, [](GfxDevice& d) { d.GetDefaultRTFormat(); }},
        {158, [](GfxDevice& d) { d.GetDefaultHDRRTFormat(); }},
        {159, [](GfxDevice& d) { d.GetNativeGfxDevice(); }},
        {160, [](GfxDevice& d) { d.GetNativeTexturePointer(11); }},
        {161, [](GfxDevice& d) { d.IssuePluginEvent(1); }},
        {162, [](GfxDevice& d) { d.IssuePluginEventCallback(&PluginEvent, 1); }},
        {163, [](GfxDevice& d) { d.CreateComputeBufferID(); }},
        {170, [](GfxDevice& d) { d.ClearRandomWriteTargets(); }},
        {171, [](GfxDevice& d) { d.HasRandomWriteTargets(); }},
        {184, [](GfxDevice& d) { d.DrawNullGeometry(0, 3, 1); }},
        {186, [](GfxDevice& d) { d.SetStereoTarget(1); }},
        {189, [](GfxDevice& d) { d.NotifyStereoDeviceC(1); }},
        {190, [](GfxDevice& d) { d.Reserved190(); }},
        {191, [](GfxDevice& d) { d.GetFrameValue(); }},
        {192, [](GfxDevice& d) { d.Reserved192(); }},
        {193, [](GfxDevice& d) { d.SelectDisplay(1); }},
        {194, [](GfxDevice& d) { d.AsyncResourceUpload(2, 4); }},
        {196, [](GfxDevice& d) { d.CopyBuiltinParams(d); }},
        {197, [&](GfxDevice& d) { d.ExecuteAsync(&AsyncJob, &counter, fence); }},
        {198, [](GfxDevice& d) { PALVO_DELETE(d.CreateDynamicVBO(), kMemGfxDevice); }},
    };
    for (const SlotCase& c : cases)
    {
        // A new device for each row, so the first recorded call belongs to this row and no state
        // carries over from the one before.
        RecordingGfxDevice device;
        // Calling through the base reference uses virtual dispatch, as engine code holding a
        // GfxDevice does, and not the recording type's own members.
        GfxDevice& d = device;
        c.call(d);
        // Must be an assertion that stops the test, because front() on an empty list is undefined.
        ASSERT_FALSE(device.calls.empty()) << "slot " << c.slot;
        // Only the first call is compared. Slot 162, for example, goes on to record 3, 2, 4 and 2.
        EXPECT_EQ(device.calls.front().slot, c.slot);
    }
    EXPECT_EQ(counter, 1) << "ExecuteAsync runs the job on the calling thread before it returns";

    RecordingGfxDevice device;
    // The threadable interface extends the device with two more operations, which are numbered
    // straight after the last slot in the table, 198.
    GfxThreadableDevice& threadable = device;
    threadable.SetRenderThreadActive(true);
    threadable.SetShadersThreadable(nullptr, nullptr, nullptr);
    EXPECT_EQ(device.Slots(), (std::vector<int>{199, 200}));
}

// Some operations are implemented once in terms of others. The whole sequence is compared here,
// not just the first slot, since a missing or reordered inner call would leave device state wrong
// without changing the first entry.
TEST_F(GfxDeviceInterfaceTest, SharedBodiesCallTheOperationsTheyAreBuiltOn)
{
    RecordingGfxDevice device;
    Matrix4x4f m;
    m.SetIdentity();
    // The type 4 is binary 100, so only bit 2 is set; the winding call, slot 36, must then receive
    // 1.
    device.SetWorldMatrixAndType(m, 4);
    EXPECT_EQ(device.Slots(), (std::vector<int>{25, 26, 36}));
    EXPECT_EQ(device.calls[2].Int(0), 1) << "bit 2 of the type is the negative-scale winding";

    // The plug-in callback is bracketed even when it does nothing.
    device.ClearCalls();
    device.IssuePluginEventCallback(&PluginEvent, 5);
    // After 162 itself come slot 3 before the plug-in and 4 after it, each followed by slot 2,
    // InvalidateState. The second invalidation matters because a plug-in may change state that the
    // device believes it knows.
    EXPECT_EQ(device.Slots(), (std::vector<int>{162, 3, 2, 4, 2}));

    device.ClearCalls();
    device.PresentFrameToSurface(nullptr);
    // Presenting to a surface falls through to the ordinary PresentFrame, slot 118, when this
    // device does nothing special with the surface.
    EXPECT_EQ(device.Slots(), (std::vector<int>{119, 118}));
}

// Walks through three situations in order: no device, a current device alone, and a client with a
// real device behind it. The order matters, since each step adds to the global state left by the
// one before.
TEST_F(GfxDeviceInterfaceTest, AccessorsWithAndWithoutARealDevice)
{
    EXPECT_FALSE(IsGfxDevice());
    // With no real device recorded there is no owner to compare with, so any thread counts as the
    // owner.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner()) << "no real device recorded";
    RecordingGfxDevice client;
    RecordingGfxDevice real;
    SetGfxDevice(&client);
    // The real device falls back to the current one, so callers can ask for it without knowing
    // whether a client is in use.
    EXPECT_EQ(&GetRealGfxDevice(), &client) << "no client in front: the current device";
    EXPECT_EQ(&GetGfxDeviceForResources(), &client);

    // Recording the real device also makes the calling thread its owner, which the checks below
    // rely on.
    SetRealGfxDevice(&real);
    EXPECT_EQ(&GetGfxDevice(), &client);
    EXPECT_EQ(&GetRealGfxDevice(), &real);
    EXPECT_EQ(&GetRealGfxDeviceForResources(), &real);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // Starts as true so that the false expected below can only have been written by the thread.
    bool ownerElsewhere = true;
    // Joined at once, so the result is complete and can be read here without a lock.
    std::thread([&] { ownerElsewhere = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(ownerElsewhere);
    // Ownership belongs to the thread that asks for it and does not return when that thread ends,
    // so the main thread is no longer the owner after the join.
    std::thread([] { SetRealGfxDeviceThreadOwnership(); }).join();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner()) << "the worker took the device over";
}

TEST_F(GfxDeviceInterfaceTest, DestroyRealGfxDeviceFreesTheRecordedDevice)
{
    // The count covers the whole process and other tests add to it, so differences are compared
    // and not absolute values.
    const int before = RecordingGfxDevice::DestroyedCount();
    DestroyRealGfxDevice();  // nothing recorded: nothing happens
    EXPECT_EQ(RecordingGfxDevice::DestroyedCount(), before);
    // Allocated with the engine's own allocator and label because DestroyRealGfxDevice frees it; a
    // stack object as in the other tests would not do here.
    SetRealGfxDevice(PALVO_NEW(RecordingGfxDevice, kMemGfxDevice));
    DestroyRealGfxDevice();
    EXPECT_EQ(RecordingGfxDevice::DestroyedCount(), before + 1);
    // True again because the record was cleared along with the device; no real device means no
    // foreign owner.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
}

// Ids come from process-wide counters: texture ids from 11, compute-buffer ids from 1, never twice.
// The first ids are a fresh process's.
TEST_F(GfxDeviceInterfaceTest, TextureAndComputeBufferIdsAreUniqueAcrossThreads)
{
    // Other tests in this process create textures and would already have moved the counters, so
    // the exact first values 11 and 1 hold only in a new process. The freed id 11 is followed by
    // 12, which shows that freeing does not put an id back. After this the next values are 13 for
    // textures and 2 for buffers.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        RecordingGfxDevice device;
        EXPECT_EQ(device.CreateTextureID(), 11);
        EXPECT_EQ(device.CreateComputeBufferID(), 1);
        device.FreeTextureID(11);
        EXPECT_EQ(device.CreateTextureID(), 12) << "freed ids are not handed out again";

        constexpr int kThreads = 4;
        constexpr int kPerThread = 500;
        std::vector<std::vector<int>> textures(kThreads), buffers(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Each thread fills its own inner vector, and the outer ones were sized before the
                // threads started, so no lock is needed for the results. Only the id counters are
                // shared.
                for (int i = 0; i < kPerThread; ++i)
                {
                    // The qualified name calls the base version directly and skips the recording
                    // override, whose list of calls would otherwise be changed by several threads
                    // at once.
                    textures[t].push_back(device.GfxDevice::CreateTextureID());
                    buffers[t].push_back(device.GfxDevice::CreateComputeBufferID());
                }
            });
        for (std::thread& t : threads)
            t.join();
        std::set<int> textureIds, bufferIds;
        for (int t = 0; t < kThreads; ++t)
        {
            // A set drops duplicates, so 4 * 500 = 2000 distinct entries prove that no two threads
            // were given the same id. The smallest entries then show that the numbering went on
            // right after the ids taken above: 13 follows 11 and 12, and 2 follows 1.
            textureIds.insert(textures[t].begin(), textures[t].end());
            bufferIds.insert(buffers[t].begin(), buffers[t].end());
        }
        EXPECT_EQ(textureIds.size(), size_t(kThreads * kPerThread));
        EXPECT_EQ(bufferIds.size(), size_t(kThreads * kPerThread));
        EXPECT_EQ(*textureIds.begin(), 13);
        EXPECT_EQ(*bufferIds.begin(), 2);
    });
}
