// The threaded graphics client and its worker over the recording device: the same calls made
// directly and through the stream and worker thread leave the same log on the device.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/PlatformSystem.h"
#include "RecordingGfxDevice.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDeviceAsyncCommand.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Threaded/GfxCommands.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Threaded/ThreadedDisplayList.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"
#include "Runtime/Core/MainThread.h"

namespace
{
// A client over a recording device made through the device slots; the log starts empty.
class ClientSetup
{
public:
    // Setup order counts: the recording slots must be in place before CreateClientGfxDevice asks
    // them for a device, and both casts below rely on what that call gives here. With threaded
    // false the same client type is made without a worker, so one test body can drive both paths.
    explicit ClientSetup(bool threaded)
    {
        SetCurrentThreadAsMainThread();
        InstallRecordingGraphics();
        GfxDevice* device = CreateClientGfxDevice(kRendererOpenGLES3, threaded ? kGfxCreateThreaded : 0u);
        client = static_cast<GfxDeviceClient*>(device);
        real = static_cast<RecordingGfxDevice*>(client->GetRealDevice());
        // A threaded client may still have startup work queued, so this waits for the worker
        // before the test thread touches the device and its log directly.
        Sync();
        // GLSL programs of type 4 need a GLES renderer at level 2 or above.
        real->SetRenderer(kRendererOpenGLES3);
        GetGraphicsCaps().gles.level = 2;
        // Startup calls are dropped here, which lets tests compare exact call counts, for example
        // two calls for a create and a delete.
        real->ClearCalls();
    }
    ~ClientSetup()
    {
        // The client goes first, while the recording graphics it was made from are still
        // installed. The real device is not deleted here because this class merely borrows it.
        PALVO_DELETE(client, kMemGfxDevice);
        RemoveRecordingGraphics();
    }
    // Waits until the worker has run everything written so far.
    void Sync() { client->FinishRendering(); }
    // The log without the synchronising calls and the frame-value queries.
    std::vector<GfxCall> Calls()
    {
        // Once this returns the worker has nothing left to run, so the log can be read from this
        // thread without a lock. The wait itself leaves a kGfxOpFinishRendering entry, one of the
        // two slots filtered out below.
        Sync();
        std::vector<GfxCall> calls;
        for (const GfxCall& call : real->calls)
            if (call.slot != kGfxOpFinishRendering && call.slot != kGfxOpGetFrameValue)  // 191 is a query of the client, not a command
                calls.push_back(call);
        return calls;
    }

    GfxDeviceClient* client;
    // Borrowed from the client. With a worker running, call Sync() before reading anything from
    // it.
    RecordingGfxDevice* real;
};

// A call with its addresses reduced to null or not: both runs make their own objects.
std::string Describe(const GfxCall& call)
{
    // Builds text such as "12(3,null,)" for slot 12 with the arguments 3 and a null address.
    // Doubles go through std::to_string, which keeps six decimals, so a difference smaller than
    // that does not show.
    std::string text = std::to_string(call.slot) + "(";
    for (const GfxArg& arg : call.args)
    {
        // std::get_if gives null unless the argument holds exactly that type, so one branch runs
        // per argument. The last branch uses std::get, which throws if a further type is ever
        // added to GfxArg without a branch here.
        if (const int64_t* i = std::get_if<int64_t>(&arg))
            text += std::to_string(*i);
        else if (const double* d = std::get_if<double>(&arg))
            text += std::to_string(*d);
        else if (const void* const* p = std::get_if<const void*>(&arg))
            text += *p != nullptr ? "@" : "null";
        else if (const std::string* s = std::get_if<std::string>(&arg))
            text += "'" + *s + "'";
        else
        {
            // A copy, because the masking below overwrites parts of the record and the log itself
            // must stay as it was.
            std::vector<uint8_t> bytes = std::get<std::vector<uint8_t>>(arg);
            // Records that hold device objects (a render-target setup, a vertex stream): each
            // address only as null or not.
            const size_t pointers = call.slot == kGfxOpSetRenderTargets ? 9 : call.slot == kGfxOpSkinOnGPU ? 1 : 0;
            // Padding bytes have no defined content, so two equal stream records could otherwise
            // hash differently.
            if (call.slot == kGfxOpSkinOnGPU && bytes.size() == 16)
                std::memset(bytes.data() + 12, 0, 4);  // the stream record's padding
            // The size test stops the masking at the end of a short record: with 9 pointers asked
            // for and 40 bytes present, five entries are masked and the loop ends.
            for (size_t p = 0; p < pointers && (p + 1) * 8 <= bytes.size(); ++p)
            {
                uint64_t address;
                // Copied through memcpy because a byte vector may not be read as a uint64_t
                // through a cast pointer.
                std::memcpy(&address, bytes.data() + p * 8, 8);
                address = address != 0 ? 1 : 0;
                std::memcpy(bytes.data() + p * 8, &address, 8);
            }
            text += "[" + std::to_string(bytes.size()) + ":";
            // A 32-bit FNV-1a hash stands in for the bytes, so a record of several megabytes stays
            // a short string in a failure message. Together with the size it tells records apart
            // well, though equal hashes are not strict proof of equal bytes.
            uint32_t hash = 2166136261u;
            for (uint8_t b : bytes)
                hash = (hash ^ b) * 16777619u;
            text += std::to_string(hash) + "]";
        }
        text += ",";
    }
    return text + ")";
}

// One string per call, in log order, so that a failed comparison points at the call that differs.
std::vector<std::string> Describe(const std::vector<GfxCall>& calls)
{
    std::vector<std::string> out;
    for (const GfxCall& call : calls)
        out.push_back(Describe(call));
    return out;
}

// Sixteen consecutive values, so a lost, swapped or shifted element changes the result:
// Numbered(20) holds 20 to 35.
Matrix4x4f Numbered(float start)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = start + static_cast<float>(i);
    return m;
}

// Does nothing, so it adds nothing to a log whether its address is just recorded or the function
// is run.
void PluginCallback(int) {}

// One group of calls for the comparison test. The function runs once per path on a fresh client,
// so it must create what it needs and make the same calls both times.
struct CallKind
{
    const char* name;
    // It returns void, which the ASSERT macros need. A failed ASSERT leaves just this function,
    // and the logs are still compared afterwards.
    std::function<void(GfxDevice&)> calls;
};

// The step of 13 is odd, so a run of 256 bytes has no repeats and a copy from the wrong offset is
// noticed. Values wrap at 256: with seed 1, element 20 is 1 + 260 = 261, stored as 5.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13);
    return bytes;
}

// Just channel 0 is filled and the rest stay zero. The tests pair this layout with a stride of 12
// bytes, room for three floats.
VertexChannelLayout PositionLayout()
{
    VertexChannelLayout layout{};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    return layout;
}

// Built on the first call and shared afterwards, so both paths run the very same functions.
const std::vector<CallKind>& CallKinds()
{
    static const std::vector<CallKind> kinds = {
        {"state objects and setters",
         [](GfxDevice& d) {
             // The state object is passed on at once, before a worker need have made the device's
             // own object. The client therefore has to hand out something of its own that is
             // resolved later.
             d.SetBlendState(d.CreateBlendState(GfxBlendStateDesc{15, 5, 10, 1, 0, 0, 0, {0, 0}}));
             d.SetDepthState(d.CreateDepthState(GfxDepthStateDesc{1, 4}));
             d.SetStencilState(d.CreateStencilState(GfxStencilStateDesc{1, 0xFF, 0xFF, 3, 0, 0, 0, 3, 0, 0, 0, 0}), 3);
             d.SetRasterState(d.CreateRasterState(GfxRasterStateDesc{2, 1, 0.5f}));
             d.SetSRGBWrite(true);
             d.SetWireframe(true);
             d.SetUserBackfaceMode(true);
             d.SetForceCullMode(1);
             d.SetDeviceSetting(3);
             d.SetGlobalDepthBias(1.0f, 2.0f);
             d.SetInvertProjectionMatrix(true);
             d.BlendBarrier();
             d.SetLODFadeValue(0.25f);
             d.SetNegativeScaleWinding(true);
             d.InvalidateState();
         }},
        {"matrices",
         [](GfxDevice& d) {
             d.SetWorldMatrix(Numbered(1));
             d.SetViewMatrix(Numbered(20));
             d.SetProjectionMatrix(Numbered(40));
         }},
        {"viewport and scissor",
         [](GfxDevice& d) {
             d.SetViewport(RectInt{1, 2, 30, 40});
             d.SetScissorRect(RectInt{3, 4, 5, 6});
             d.DisableScissor();
         }},
        {"textures",
         [](GfxDevice& d) {
             const GfxTextureBinding bindings[2] = {{0, 0, 11}, {1, 2, 12}};
             d.SetTextures(1, 2, bindings);
             d.SetTextureParams(11, 2, 1, 0, 4, 0.5f, true, 1, 0);
             // A made-up address with nothing behind it, which works as long as it is passed along
             // as a value and not read through.
             d.RegisterNativeTexture(13, reinterpret_cast<void*>(uintptr_t{0x1000}), 2);
             d.UnregisterNativeTexture(13);
             d.DeleteTexture(11);
         }},
        {"gpu programs with parameter values",
         [](GfxDevice& d) {
             CreateGpuProgramOutput output;
             // The length 13 counts the characters of the source text without its terminator. The
             // call returns a result, so the threaded path cannot merely queue it and go on.
             GpuProgram* program = d.CreateGpuProgram(4, "void main(){}", 13, output);
             ASSERT_NE(program, nullptr) << "the worker's program reaches the caller";
             VozoreVar::SubProgram vertex(4, nullptr, 0, nullptr);
             vertex.AdoptGpuProgram(program);
             // The third argument matches the value set in the sheet below: 1 component for the
             // float _Fade, 4 for the vector _Tint.
             vertex.GetParameters().AddVectorParam(0, 0, 1, "_Fade", -1, nullptr);
             vertex.GetParameters().AddVectorParam(1, 0, 4, "_Tint", -1, nullptr);
             ShaderPropertySheet sheet;
             sheet.SetFloat(FastPropertyName::FromString("_Fade"), 0.75f);
             sheet.SetVector(FastPropertyName::FromString("_Tint"), Vector4f(1, 2, 3, 4));
             // Index 1 holds the program. Index 0 is null, and the entries not listed are null
             // through aggregate initialisation.
             VozoreVar::SubProgram* stages[kShaderTypeCount] = {nullptr, &vertex};
             d.SetShadersMainThread(stages, &sheet, nullptr);
             d.SetGpuProgramName(program, "lit");
             // The program is taken back out of vertex before it is destroyed, so vertex no longer
             // holds it when it goes out of scope. The call comes last because the calls above
             // still use the program.
             d.DestroyGpuProgram(vertex.TakeGpuProgram());
         }},
        {"buffers",
         [](GfxDevice& d) {
             GfxBuffer* vb = d.CreateVertexBuffer();
             GfxBuffer* ib = d.CreateIndexBuffer();
             // This vector and the large one below die with the lambda, before Calls() waits for
             // the worker. With a last argument of 0, the threaded path therefore has to be done
             // with the caller's memory when UpdateBuffer returns.
             const std::vector<uint8_t> small = Pattern(64, 1);
             d.UpdateBuffer(vb, 0, 1, small.size(), small.data(), 0);
             static const std::vector<uint8_t> handed = Pattern(48, 2);  // handed over: lives on
             // The last argument of 1 marks the handed-over case, where the memory may be read
             // after the call; a plain local would be gone by then.
             d.UpdateBuffer(ib, 1, 0, handed.size(), handed.data(), 1);
             const std::vector<uint8_t> large = Pattern(5 * 1024 * 1024, 3);  // above half the ring
             d.UpdateBuffer(vb, 1, 0, large.size(), large.data(), 0);
             // Offset 8 and size 16 cover bytes 8 to 23, well inside the buffer, which the update
             // above has just made 5 MB long.
             uint8_t* write = static_cast<uint8_t*>(d.BeginBufferWrite(vb, 8, 16));
             ASSERT_NE(write, nullptr);
             for (int i = 0; i < 16; ++i)
                 write[i] = static_cast<uint8_t>(0xA0 + i);
             d.EndBufferWrite(vb, 16);
             d.SetBufferName(vb, "vertices");
             d.DeleteBuffer(vb);
             d.DeleteBuffer(ib);
         }},
        {"vertex declarations and draws",
         [](GfxDevice& d) {
             GfxBuffer* vb = d.CreateVertexBuffer();
             // 36 bytes are three vertices at the stride of 12 used in the stream below.
             const std::vector<uint8_t> data = Pattern(36, 4);
             d.UpdateBuffer(vb, 0, 0, data.size(), data.data(), 0);
             VertexDeclaration* declaration = d.GetVertexDeclaration(PositionLayout());
             // Asking twice with equal layouts must give the same pointer, so declarations are
             // shared by content and not made anew for each request.
             EXPECT_EQ(d.GetVertexDeclaration(PositionLayout()), declaration);
             const VertexStreamSource streams[1] = {{vb, 12}};
             // Two ranges that differ in their last field, so a path that sends one range twice or
             // drops the second gives a different log.
             const DrawBuffersRange ranges[2] = {{0, 0, 0, 0, 0, 3, 0}, {0, 0, 0, 0, 0, 3, 1}};
             VertexChannelBindings bindings;
             bindings.Clear();
             bindings.Bind(0, 0);
             d.DrawBuffers(nullptr, streams, 1, ranges, 2, declaration, bindings);
             d.DrawNullGeometry(0, 3, 2);
             d.DeleteBuffer(vb);
         }},
        {"render surfaces and targets",
         [](GfxDevice& d) {
             RenderSurfaceBase* color = d.CreateRenderColorSurface(20, 64, 32, 1, 1, 2, 0, 0);
             RenderSurfaceBase* depth = d.CreateRenderDepthSurface(21, 64, 32, 1, 2, 1, 0);
             RenderSurfaceSetup setup{};
             setup.color[0] = color;
             setup.depth = depth;
             setup.colorCount = 1;
             // Set by hand because the braces above leave this field at 0, which is not the same
             // as the -1 used for an ordinary surface.
             setup.cubemapFace = -1;
             d.SetRenderTargets(setup);
             d.Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
             d.DiscardContents(color);
             d.ResolveColorSurface(color, color);
             d.SetSurfaceHint(color, 1, 2);
             d.SetRenderSurfaceName(color, "target");
             RenderSurfaceSetup back{};
             back.colorCount = 1;
             back.cubemapFace = -1;
             // Moves drawing to the back buffer first, so neither surface is destroyed while it is
             // still a render target.
             d.SetRenderTargets(back);
             d.DestroyRenderSurface(color);
             d.DestroyRenderSurface(depth);
         }},
        {"immediate mode",
         [](GfxDevice& d) {
             d.ImmediateBegin(kPrimitiveTriangles, nullptr);
             d.ImmediateColor(1, 0.5f, 0.25f, 1);
             d.ImmediateNormal(0, 0, 1);
             d.ImmediateTexCoordAll(0.5f, 0.5f, 0);
             d.ImmediateTexCoord(1, 0.25f, 0.75f, 0);
             d.ImmediateVertex(0, 0, 0);
             d.ImmediateVertex(1, 0, 0);
             d.ImmediateVertex(0, 1, 0);
             d.ImmediateEnd();
         }},
        {"dynamic batching and statistics",
         [](GfxDevice& d) {
             VertexChannelBindings bindings;
             bindings.Clear();
             bindings.Bind(0, 0);
             d.BeginDynamicBatching(bindings, 1, 12, d.GetVertexDeclaration(PositionLayout()), 0, 0, kPrimitiveTriangles);
             d.EndDynamicBatching(0);
             d.AddBatchedDrawStats(2, 6, 3);
             d.AddDrawCallStats(1, 3, 1);
             d.AddSetPassCall();
             d.ResetFrameStats();
             d.SaveFrameStats();
             d.RestoreFrameStats();
         }},
        {"geometry jobs",
         [](GfxDevice& d) {
             d.WaitOnAllGeometryJobs();
         }},
        {"skinning",
         [](GfxDevice& d) {
             GPUSkinPoseBuffer* pose = d.CreateGPUSkinPoseBuffer();
             const Matrix4x4f bones[2] = {Numbered(1), Numbered(2)};
             d.UpdateSkinPoseBuffer(pose, bones, 2);
             GfxBuffer* source = d.CreateVertexBuffer();
             GfxBuffer* destination = d.CreateVertexBuffer();
             // The stream is passed by value and logged as raw bytes, which is why Describe masks
             // its address and padding.
             d.SkinOnGPU(VertexStreamSource{source, 32}, nullptr, pose, destination, 10, 2, 0x83u, true);
             d.DeleteGPUSkinPoseBuffer(pose);
             d.DeleteBuffer(source);
             d.DeleteBuffer(destination);
         }},
        {"texture uploads",
         [](GfxDevice& d) {
             const std::vector<uint8_t> pixels = Pattern(64, 5);
             // 64 bytes over 4 by 4 pixels make four bytes each. The vector is local and the flag
             // is 0, so the bytes must be taken before the upload returns; the static one below
             // goes with flag 1.
             d.UploadTexture2D(30, 2, pixels.data(), pixels.size(), 4, 4, 4, 1, 0, 0, 0);
             static const std::vector<uint8_t> handed = Pattern(64, 6);
             d.UploadTexture2D(31, 2, handed.data(), handed.size(), 4, 4, 4, 1, 1, 0, 0);
             d.UploadTextureSubData2D(30, pixels.data(), 16, 0, 1, 1, 2, 2, 4, 0);
             const std::vector<uint8_t> faces = Pattern(6 * 16, 7);
             // The size given is 16, for one face, while the block holds 6 * 16 = 96 bytes. A path
             // that carried just 16 bytes would lose five faces.
             d.UploadTextureCube(32, faces.data(), 16, 2, 4, 1, 0, 0);
             d.UploadTexture3D(33, pixels.data(), pixels.size(), 2, 2, 4, 4, 1, 0);
         }},
        {"sparse textures",
         [](GfxDevice& d) {
             // The tile sizes come back from the device, so the threaded path has to wait for the
             // answer here. The expected 1 by 1 is what the recording device reports.
             const SparseTextureInfo info = d.CreateSparseTexture(40, 256, 256, 4, 1, 0);
             EXPECT_EQ(info.tileWidth, 1);
             EXPECT_EQ(info.tileHeight, 1);
             const std::vector<uint8_t> tile = Pattern(32, 8);
             d.UploadSparseTextureTile(40, 1, 2, 0, tile.data(), tile.size(), 8);
         }},
        {"compute",
         [](GfxDevice& d) {
             // 16 elements of 4 bytes, exactly filled by the 64 bytes below.
             d.CreateComputeBuffer(7, 16, 4, 0);
             const std::vector<uint8_t> data = Pattern(64, 9);
             d.SetComputeBufferData(7, data.data(), data.size());
             d.CopyComputeBufferCount(7, 8, 4);
             d.SetRandomWriteTargetTexture(0, 30);
             d.SetRandomWriteTargetBuffer(1, 7);
             d.ClearRandomWriteTargets();
             // Five bytes, an odd length on purpose: if writer and reader disagreed on where the
             // next command starts after it, the calls that follow would come out differently.
             const uint8_t code[5] = {1, 2, 3, 4, 5};
             ComputeProgramHandle program = d.CreateComputeProgram(code, sizeof(code));
             d.BindComputeProgram(program);
             d.DispatchComputeProgram(program, 2, 3, 4);
             d.DestroyComputeProgram(program);
             d.DrawNullGeometryIndirect(0, 7, 0);
             d.DestroyComputeBuffer(7);
             d.DestroyComputeBuffer(0);  // nothing
         }},
        {"debug names and plug-in events",
         [](GfxDevice& d) {
             d.SetTextureName(30, "albedo");
             d.SetTextureName(31, "");
             d.IssuePluginEvent(3);
             d.IssuePluginEventCallback(&PluginCallback, 4);
         }},
        {"frames, presents and displays",
         [](GfxDevice& d) {
             d.BeginFrame();
             d.Clear(7, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
             d.EndFrame();
             d.EndFrame();  // outside a frame: nothing
             d.PresentFrame();
             d.BeginFrame();
             d.EndFrame();
             d.PresentFrame();
             d.SetStereoTarget(1);
             d.NotifyStereoDeviceA(1);
             d.NotifyStereoDeviceB(2);
             d.NotifyStereoDeviceC(3);
             EXPECT_EQ(d.SelectDisplay(1), 1);
         }},
        {"dynamic vertex buffer chunks",
         [](GfxDevice& d) {
             DynamicVBO& vbo = d.GetDynamicVBO();
             DynamicVBOChunkHandle chunk;
             // Room for three vertices of 12 bytes, the 36 copied below, and three 16-bit indices.
             // The pointers may be written to until ReleaseChunk, and DrawChunk comes after it.
             ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, chunk));
             const std::vector<uint8_t> vertices = Pattern(36, 10);
             std::memcpy(chunk.vbPtr, vertices.data(), vertices.size());
             const uint16_t indices[3] = {0, 2, 1};
             std::memcpy(chunk.ibPtr, indices, sizeof(indices));
             vbo.ReleaseChunk(chunk, 3, 3);
             VertexChannelBindings bindings;
             bindings.Clear();
             bindings.Bind(0, 0);
             vbo.DrawChunk(chunk, bindings, 1, d.GetVertexDeclaration(PositionLayout()), nullptr);
             d.SetDynamicVBOFrame(2);
         }},
    };
    return kinds;
}
}

TEST(ThreadedDeviceTest, DirectAndThreadedCallsLeaveTheSameLog)
{
    // Some kinds look up names through FastPropertyName::FromString, so the table has to exist
    // before the loop.
    InitPropertyNameTable();
    for (const CallKind& kind : CallKinds())
    {
        std::vector<std::string> direct, threaded;
        std::vector<RecordedChunkWrite> directChunks, threadedChunks;
        {
            // Each setup has its own scope because it installs and removes the recording graphics
            // for the whole process; the first must be gone before the second begins.
            ClientSetup setup(false);
            setup.real->SetDeviceReady(true);
            SetGfxDevice(setup.client);
            kind.calls(*setup.client);
            // Calls() waits for the worker, so this line must stay ahead of the one that reads
            // chunkWrites.
            direct = Describe(setup.Calls());
            directChunks = setup.real->chunkWrites;
            // The global pointer is cleared while the client still exists; the end of the scope
            // deletes the client and would leave it dangling.
            SetGfxDevice(nullptr);
        }
        {
            ClientSetup setup(true);
            setup.Sync();
            setup.real->SetDeviceReady(true);
            SetGfxDevice(setup.client);
            kind.calls(*setup.client);
            threaded = Describe(setup.Calls());
            threadedChunks = setup.real->chunkWrites;
            SetGfxDevice(nullptr);
        }
        // Two empty logs would compare equal, so this catches a kind whose calls do not reach the
        // device at all.
        EXPECT_FALSE(direct.empty()) << kind.name;
        EXPECT_EQ(direct, threaded) << kind.name;
        // Stops the test on a mismatch, since the loop indexes both vectors with one count.
        ASSERT_EQ(directChunks.size(), threadedChunks.size()) << kind.name;
        for (size_t i = 0; i < directChunks.size(); ++i)
        {
            EXPECT_EQ(directChunks[i].vertexBytes, threadedChunks[i].vertexBytes) << kind.name;
            EXPECT_EQ(directChunks[i].indexBytes, threadedChunks[i].indexBytes) << kind.name;
        }
    }
}

TEST(ThreadedDeviceTest, ProxiesAndStateEntriesReachTheDeviceAsItsOwnObjects)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    GfxBuffer* vb = c.CreateVertexBuffer();
    const std::vector<uint8_t> data = Pattern(36, 1);
    c.UpdateBuffer(vb, 0, 0, data.size(), data.data(), 0);
    const DeviceBlendState* blend = c.CreateBlendState(GfxBlendStateDesc{15, 5, 10, 1, 0, 0, 0, {0, 0}});
    c.SetBlendState(blend);
    VertexDeclaration* declaration = c.GetVertexDeclaration(PositionLayout());
    const VertexStreamSource streams[1] = {{vb, 12}};
    const DrawBuffersRange range = {0, 0, 0, 0, 0, 3, 0};
    VertexChannelBindings bindings;
    bindings.Clear();
    c.DrawBuffers(nullptr, streams, 1, &range, 1, declaration, bindings);
    // The real pointers inside the proxies are filled in when the worker runs the commands, so
    // they may be read from here on and not earlier.
    setup.Sync();

    const std::vector<GfxCall> created = setup.real->CallsOf(kGfxOpCreateVertexBuffer);
    ASSERT_EQ(created.size(), 1u);
    GfxBuffer* realBuffer = static_cast<ThreadedBuffer*>(vb)->realBuffer;
    ASSERT_NE(realBuffer, nullptr);
    EXPECT_NE(realBuffer, vb);
    // What CreateBlendState returned is really an entry of the client, and its real field holds
    // the object the device must receive. at(0) throws if the call is absent, which fails the test
    // instead of reading past the end.
    EXPECT_EQ(setup.real->CallsOf(kGfxOpSetBlendState).at(0).Address(0), reinterpret_cast<const ClientBlendStateEntry*>(blend)->real);
    const GfxCall draw = setup.real->CallsOf(kGfxOpDrawBuffers).at(0);
    EXPECT_EQ(static_cast<const VertexStreamSource*>(draw.Address(1)) != nullptr, true);
    EXPECT_EQ(draw.Address(5), static_cast<ThreadedVertexDeclaration*>(declaration)->realDeclaration);
    EXPECT_EQ(setup.real->CallsOf(kGfxOpGetVertexDeclaration).size(), 1u);
    c.DeleteBuffer(vb);
}

TEST(ThreadedDeviceTest, StateObjectsAreCreatedOncePerDescription)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    const GfxBlendStateDesc custom{15, 5, 10, 1, 0, 0, 0, {0, 0}};
    // Equal descriptions give the same pointer. This custom one accounts for the single device
    // call expected below.
    EXPECT_EQ(c.CreateBlendState(custom), c.CreateBlendState(custom));
    c.CreateBlendState(GfxBlendStateDesc{7, 1, 0, 1, 0, 0, 0, {0, 0}});  // a prebuilt pattern
    // Covers 2 * 9 = 18 depth descriptions. None may cause a device call, since ClientSetup
    // cleared the log after the client had prepared its own set.
    for (uint8_t write = 0; write < 2; ++write)
        for (uint8_t func = 0; func < 9; ++func)
            c.CreateDepthState(GfxDepthStateDesc{write, func});
    c.CreateRasterState(GfxRasterStateDesc{1, 0, 0.0f});
    setup.Sync();
    EXPECT_EQ(setup.real->CallsOf(kGfxOpCreateBlendState).size(), 1u);
    EXPECT_EQ(setup.real->CallsOf(kGfxOpCreateDepthState).size(), 0u);
    EXPECT_EQ(setup.real->CallsOf(kGfxOpCreateRasterState).size(), 0u);
}

TEST(ThreadedDeviceTest, MatricesAndMirroredStateAreAnsweredByTheClient)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    c.SetWorldMatrix(Numbered(1));
    const Matrix4x4f view = Numbered(100);
    c.SetViewMatrix(view);
    // Setting the view matrix also puts the world matrix back to identity, so the product equals
    // the view alone, whatever was set as world before. 64 bytes are sixteen floats. No Sync() is
    // needed, because the client answers from its own copy.
    EXPECT_EQ(0, std::memcmp(c.GetWorldViewMatrix().GetPtr(), view.GetPtr(), 64)) << "the world matrix was reset";
    c.SetViewport(RectInt{1, 2, 3, 4});
    EXPECT_EQ(c.GetViewport(), (RectInt{1, 2, 3, 4}));
    EXPECT_FALSE(c.IsScissorEnabled());
    c.SetScissorRect(RectInt{5, 6, 7, 8});
    EXPECT_TRUE(c.IsScissorEnabled());
    c.SetWireframe(true);
    EXPECT_TRUE(c.GetWireframe());
    setup.Sync();
    // Emptied after a wait, so a later entry can come from the next setter alone.
    setup.real->ClearCalls();
    c.SetInvertProjectionMatrix(false);  // unchanged: nothing written
    setup.Sync();
    EXPECT_TRUE(setup.real->CallsOf(kGfxOpSetInvertProjectionMatrix).empty());
    c.CopyBuiltinParams(c);
    EXPECT_EQ(c.GetActiveRenderTargetCount(), 1) << "copying from itself changes nothing";
}

TEST(ThreadedDeviceTest, FencesCountAndCompareAcrossTheWrap)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    EXPECT_EQ(c.InsertCPUFence(), 1u);
    EXPECT_EQ(c.InsertCPUFence(), 2u);
    EXPECT_EQ(c.GetNextCPUFence(), 3u);
    c.WaitOnCPUFence(1);
    c.WaitOnCPUFence(2);
    {
        ConsoleCapture console;
        // GetNextCPUFence announced 3 without inserting it, so no worker would ever reach it. The
        // wait must report this and return instead of blocking.
        c.WaitOnCPUFence(3);
        EXPECT_NE(console.Text().find("CPU fence is invalid or very old!"), std::string::npos);
    }

    // The worker's count next to the wrap: two more fences take it past 2^32.
    GfxDeviceWorker& worker = *c.GetWorker();
    // Both earlier fences have been waited for, so the worker is not counting while the number is
    // replaced. The next two inserts take it from 0xFFFFFFFE through 0xFFFFFFFF to 0.
    worker.SetFencesExecuted(0xFFFFFFFEu);
    c.InsertCPUFence();
    c.InsertCPUFence();
    worker.WaitOnCPUFence(0u);  // 0 - 0xFFFFFFFE = 2: waits for both
    EXPECT_EQ(worker.GetFencesExecuted(), 0u);
    // 0xFFFFFFF0 - 0 is -16 as a signed 32-bit number, sixteen fences behind the count, so this
    // returns at once. A plain "greater than" test would wait here.
    worker.WaitOnCPUFence(0xFFFFFFF0u);  // long passed
}

TEST(ThreadedDeviceTest, NestedOwnershipHandsTheDeviceOverOnce)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    c.AcquireThreadOwnership();
    c.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_FALSE(c.IsSerializing());
    c.SetViewport(RectInt{0, 0, 8, 8});  // straight to the device on this thread
    c.ReleaseThreadOwnership();
    c.ReleaseThreadOwnership();
    EXPECT_TRUE(c.IsSerializing());
    // The worker lets go, this thread takes over, draws, lets go, and the worker takes the device
    // back; the inner pair adds nothing. The raw log is read without Sync(), which would add an
    // entry of its own.
    EXPECT_EQ(setup.real->Slots(), (std::vector<int>{kGfxOpReleaseThreadOwnership, kGfxOpAcquireThreadOwnership, kGfxOpSetViewport,
                                                     kGfxOpReleaseThreadOwnership, kGfxOpAcquireThreadOwnership}));
}

TEST(ThreadedDeviceTest, RenderTimeLeavesOutTheTimeTheWriterWaitedForRoom)
{
    // The client's render time is the time from begin to end less what its writer spent waiting
    // for room in the ring, which belongs to the render thread; a client that is not threaded
    // has no such wait. The wait is set as if the writer had stalled for 1000 s.
    for (bool threaded : {true, false})
    {
        ClientSetup setup(threaded);
        GfxDeviceClient& c = *setup.client;
        // Taken before the timing begins and compared after it ends, so elapsed is an upper bound
        // on the measured span.
        const double before = PalvoGetTimeSinceStartup();
        c.BeginRenderTiming();
        c.GetCommandStream().SetWriterWaitTime(1000.0);
        c.EndRenderTiming();
        const double elapsed = PalvoGetTimeSinceStartup() - before;
        const double stalled = threaded ? 1000.0 : 0.0;
        const double renderTime = c.GetFrameStats().GetRenderTime();
        // A span of 0.002 s gives 0.002 - 1000 = -999.998 when threaded, so a negative time is
        // expected and not clamped to zero. The 0.001 allows for small differences between clock
        // readings.
        EXPECT_GE(renderTime, -stalled - 0.001) << (threaded ? "threaded" : "not threaded");
        EXPECT_LE(renderTime, elapsed - stalled + 0.001) << (threaded ? "threaded" : "not threaded");
    }
}

TEST(ThreadedDeviceTest, UnhandledCodesNameThePreviousCommand)
{
    InstallRecordingGraphics();
    // This worker is driven by hand: ExecuteCommand is called on the test's own thread, so the
    // messages are there as soon as it returns.
    GfxDeviceWorker worker(4, nullptr);
    ASSERT_NE(worker.Startup(kRendererOpenGLES3, false, 0), nullptr);
    CommandStreamBuffer stream(CommandStreamBuffer::kModeGrowable, 0);
    stream.WriteItem<uint32_t>(kGfxCmdBlendBarrier);
    stream.WriteItem<uint32_t>(10002);
    stream.WriteItem<uint32_t>(10165);
    CommandStreamBuffer reader;
    // The reader works on the memory of stream, which must therefore stay alive and unchanged
    // while commands are read.
    reader.CreateReadOnly(stream.GetBuffer(), stream.GetAllocatedSize());
    ConsoleCapture console;
    // Each call runs one command, so three calls use up the three codes written above.
    worker.ExecuteCommand(reader);
    worker.ExecuteCommand(reader);
    worker.ExecuteCommand(reader);
    EXPECT_NE(console.Text().find("Gfx command not handled: 10002 (Last command: 10008)"), std::string::npos);
    // The previous code named here is the unhandled 10002, so a code counts as the last command
    // even when nothing handles it.
    EXPECT_NE(console.Text().find("Gfx command not handled: 10165 (Last command: 10002)"), std::string::npos);
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), 10165u);
    RemoveRecordingGraphics();
}

TEST(ThreadedDeviceTest, BufferWritesAreBoundsChecked)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    GfxBuffer* vb = c.CreateVertexBuffer();
    const std::vector<uint8_t> data = Pattern(16, 0);
    c.UpdateBuffer(vb, 0, 0, data.size(), data.data(), 0);
    ConsoleCapture console;
    // 15 + 1 = 16 just fits the buffer of 16 bytes.
    uint8_t* write = static_cast<uint8_t*>(c.BeginBufferWrite(vb, 15, 1));
    write[0] = 0xEE;
    c.EndBufferWrite(vb, 1);  // offset 15, size 1: the last byte
    // 16 + 1 = 17 is too much, yet the pointer returned can still be written to. The caller need
    // not test for a refusal; the write is simply not passed on.
    write = static_cast<uint8_t*>(c.BeginBufferWrite(vb, 16, 1));
    write[0] = 0xEF;
    c.EndBufferWrite(vb, 1);  // offset 16 = size: refused
    write = static_cast<uint8_t*>(c.BeginBufferWrite(vb, 8, 4));
    c.EndBufferWrite(vb, 0);  // nothing written: nothing sent
    setup.Sync();
    EXPECT_EQ(setup.real->CallsOf(kGfxOpEndBufferWrite).size(), 1u);
    EXPECT_NE(console.Text().find("Illegal offset/size in BeginBufferWrite()"), std::string::npos);
    // The last byte was 15 * 13 = 195 (0xC3) from Pattern, so 0xEE shows that the accepted write
    // arrived and the refused 0xEF did not.
    EXPECT_EQ(static_cast<RecordingBuffer*>(static_cast<ThreadedBuffer*>(vb)->realBuffer)->memory.back(), 0xEE);
    c.DeleteBuffer(vb);
}

TEST(ThreadedDeviceTest, ABufferDeletedBeforeTheWorkerRanIsCreatedAndDeletedInOrder)
{
    ClientSetup setup(true);
    GfxBuffer* vb = setup.client->CreateVertexBuffer();
    // The real buffer may not exist yet, so the deletion has to travel behind the creation in the
    // stream, and the proxy must last until the worker has dealt with both.
    setup.client->DeleteBuffer(vb);
    const std::vector<GfxCall> calls = setup.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].slot, kGfxOpCreateVertexBuffer);
    EXPECT_EQ(calls[1].slot, kGfxOpDeleteBuffer);
}

TEST(ThreadedDeviceTest, RenderTargets)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    RenderSurfaceSetup back{};
    back.colorCount = 1;
    back.cubemapFace = -1;
    c.SetRenderTargets(back);
    setup.Sync();
    const RenderSurfaceSetup& applied = setup.real->GetActiveSetup();
    EXPECT_EQ(applied.color[0], setup.real->GetBackBufferColorSurface()) << "a null colour entry draws into the back buffer";
    EXPECT_EQ(applied.depth, setup.real->GetBackBufferDepthSurface());

    RenderSurfaceBase* color = c.CreateRenderColorSurface(20, 64, 32, 1, 1, 2, 0, 0);
    // 32 wide against the colour surface's 64, with equal heights, so the width alone sets off the
    // message.
    RenderSurfaceBase* depth = c.CreateRenderDepthSurface(21, 32, 32, 1, 2, 1, 0);
    RenderSurfaceSetup mismatched{};
    mismatched.color[0] = color;
    mismatched.depth = depth;
    mismatched.colorCount = 1;
    {
        ConsoleCapture console;
        // The message is looked for without a Sync(), so the check has to happen on the calling
        // thread.
        c.SetRenderTargets(mismatched);
        EXPECT_NE(console.Text().find("Dimensions of color surface does not match dimensions of depth surface"), std::string::npos);
    }
    EXPECT_EQ(c.GetActiveRenderColorSurface(0), color) << "the setup is used all the same";
    c.SetRenderTargets(back);
    c.DestroyRenderSurface(color);
    c.DestroyRenderSurface(depth);
}

TEST(ThreadedDeviceTest, CreationFlags)
{
    InstallRecordingGraphics();
    // The two flags contradict each other, and the request is refused with null instead of one
    // flag winning.
    EXPECT_EQ(CreateClientGfxDevice(kRendererOpenGLES3, kGfxCreateThreaded | kGfxCreateNoWorkerThread), nullptr);
    EXPECT_EQ(CreateClientGfxDevice(kRendererNull, kGfxCreateThreaded), nullptr) << "no real device for the kind";
    ConsoleCapture console;
    GfxDevice* client = CreateClientGfxDevice(kRendererOpenGLES3, kGfxCreateThreaded);
    ASSERT_NE(client, nullptr);
    EXPECT_NE(console.Text().find("GfxDevice: creating device client; threaded=1"), std::string::npos);
    EXPECT_EQ(GetGfxThreadingMode(), 1);
    PALVO_DELETE(client, kMemGfxDevice);
    GfxDevice* direct = CreateClientGfxDevice(kRendererOpenGLES3, kGfxCreateThreaded | kGfxCreateDirect);
    EXPECT_NE(dynamic_cast<RecordingGfxDevice*>(direct), nullptr) << "the direct bit gives the real device";
    PALVO_DELETE(direct, kMemGfxDevice);
    RemoveRecordingGraphics();
}

// --- Display lists ---

namespace
{
// Records the given calls into a list on the client.
ThreadedDisplayList* Record(GfxDeviceClient& c, const std::function<void()>& calls, bool* replayable = nullptr)
{
    EXPECT_TRUE(c.BeginRecording());
    calls();
    ThreadedDisplayList* list = nullptr;
    const bool ok = c.EndRecording(&list, nullptr);
    if (replayable != nullptr)
        *replayable = ok;
    return list;
}

// The log holds each rectangle as raw bytes, copied back here. Tests use the width as a tag to
// follow the order of playback. Call Sync() first when a worker is running.
std::vector<int> ViewportWidths(const RecordingGfxDevice& device)
{
    std::vector<int> widths;
    for (const GfxCall& call : device.CallsOf(kGfxOpSetViewport))
    {
        RectInt rect;
        std::memcpy(&rect, call.Bytes(0).data(), sizeof(rect));
        widths.push_back(rect.width);
    }
    return widths;
}
}

TEST(ThreadedDeviceTest, DisplayListsReplayOnBothPaths)
{
    for (bool threaded : {false, true})
    {
        ClientSetup setup(threaded);
        GfxDeviceClient& c = *setup.client;
        ThreadedDisplayList* list = Record(c, [&] { c.SetViewport(RectInt{0, 0, 1, 1}); });
        ASSERT_NE(list, nullptr);
        list->Call(nullptr);
        list->Call(nullptr);  // twice before the worker reaches the first
        setup.Sync();
        EXPECT_EQ(ViewportWidths(*setup.real), (std::vector<int>{1, 1, 1})) << "played once when recorded, then twice";
        EXPECT_TRUE(c.BeginRecording());
        EXPECT_FALSE(c.BeginRecording()) << "one recording at a time";
        // Null for the list ends the recording and keeps nothing, so there is no list to release.
        c.EndRecording(nullptr, nullptr);
        list->Release();
    }
}

TEST(ThreadedDeviceTest, AnOuterListReplayedThreeTimesKeepsItsInnerListAlive)
{
    for (bool threaded : {false, true})
    {
        ClientSetup setup(threaded);
        GfxDeviceClient& c = *setup.client;
        ThreadedDisplayList* inner = Record(c, [&] { c.SetViewport(RectInt{0, 0, 2, 2}); });
        ThreadedDisplayList* outer = Record(c, [&] {
            c.SetViewport(RectInt{0, 0, 1, 1});
            inner->Call(nullptr);
            c.SetViewport(RectInt{0, 0, 3, 3});
        });
        inner->Release();  // the outer list holds the inner one from here on
        for (int i = 0; i < 3; ++i)
            outer->Call(nullptr);
        setup.Sync();
        // Recording the inner list plays 2, recording the outer one plays 1, 2, 3, and three calls
        // repeat that: 1 + 3 + 9 = 13 entries.
        EXPECT_EQ(ViewportWidths(*setup.real), (std::vector<int>{2, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
        // Read after Sync(), when the worker is done with the lists. The pointer is still valid
        // because of the outer list's reference, so this must come before the outer Release().
        EXPECT_EQ(inner->GetRefCount(), 1) << "only the outer list's reference is left";
        outer->Release();
    }
}

TEST(ThreadedDeviceTest, ARecordingThatCannotBeReplayedGivesNoList)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    const std::vector<uint8_t> pixels = Pattern(16, 1);
    // Starts as true, so the false expected below can come from EndRecording alone.
    bool replayable = true;
    ThreadedDisplayList* list = Record(c, [&] { c.UploadTexture2D(5, 2, pixels.data(), pixels.size(), 2, 2, 4, 1, 0, 0, 0); }, &replayable);
    EXPECT_FALSE(replayable);
    EXPECT_EQ(list, nullptr);
    setup.Sync();
    EXPECT_EQ(setup.real->CallsOf(kGfxOpUploadTexture2D).size(), 1u) << "performed once all the same";
}

TEST(ThreadedDeviceTest, DisplayListsReapplyStencilBitsAndStageFlags)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    ThreadedDisplayList* list = Record(c, [&] { c.SetStencilRefBits(5); });
    // Changes the value after recording, so the 5 read below must come from the replay. The
    // client's own copy is checked, with no wait for the worker.
    c.SetStencilRefBits(1);
    list->Call(nullptr);
    EXPECT_EQ(c.GetStencilRefBits(), 5);
    EXPECT_FALSE(c.HasActiveShader(0)) << "a list that set no programs leaves the stage flags";
    list->Release();
}

TEST(ThreadedDeviceTest, DisplayListPatchesTakeTheValuesOfEachCall)
{
    InitPropertyNameTable();
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    setup.real->SetDeviceReady(true);
    SetGfxDevice(&c);
    CreateGpuProgramOutput output;
    GpuProgram* program = c.CreateGpuProgram(4, "x", 1, output);
    VozoreVar::SubProgram vertex(4, nullptr, 0, nullptr);
    vertex.AdoptGpuProgram(program);
    GpuProgramParameters& parameters = vertex.GetParameters();
    parameters.AddVectorParam(0, 0, 1, "_Fade", -1, nullptr);
    // No sheet in this test sets _Missing, which exercises the fallback for a matrix without a
    // value.
    parameters.AddMatrixParam(1, 0, "_Missing", 4, 4, -1, nullptr);
    parameters.AddVectorParam(2, 0, 1, "_Time", -1, nullptr);  // built-in vector: its first component
    const int32_t fade = FastPropertyName::FromString("_Fade");
    ShaderPropertySheet global;
    global.SetFloat(fade, 1.0f);
    VozoreVar::SubProgram* stages[kShaderTypeCount] = {nullptr, &vertex};
    // The first component alone is 0.5 and the others are 9, so taking the wrong component for
    // _Time would show.
    c.GetBuiltinParamValues().GetVector(70) = Vector4f(0.5f, 9, 9, 9);
    ThreadedDisplayList* list = Record(c, [&] { c.SetShadersMainThread(stages, nullptr, &global); });
    ASSERT_NE(list, nullptr);
    const GpuProgramParameters::BindingRecorder& patches = list->GetPatches();
    // _Fade and _Time give the two float patches, in the order they were added, and _Missing gives
    // the matrix patch. The offsets read below depend on that order.
    ASSERT_EQ(patches.floats.size(), 2u);
    ASSERT_EQ(patches.matrices.size(), 1u);
    // Reads a value straight from the recorded data, where each call writes its own values. Use it
    // after Sync(), so that the latest call has been carried out; memcpy avoids relying on
    // alignment.
    auto floatAt = [&](int32_t offset) {
        float value;
        std::memcpy(&value, list->GetData() + offset, 4);
        return value;
    };
    const int32_t fadeAt = patches.floats[0].blockOffset;
    const int32_t timeAt = patches.floats[1].blockOffset;
    const int32_t matrixAt = patches.matrices[0].blockOffset;

    ShaderPropertySheet second;
    second.SetFloat(fade, 2.0f);
    c.GetBuiltinParamValues().GetVector(70) = Vector4f(0.75f, 9, 9, 9);
    list->Call(&second);
    setup.Sync();
    EXPECT_EQ(floatAt(fadeAt), 2.0f);
    EXPECT_EQ(floatAt(timeAt), 0.75f) << "a built-in float takes the vector's first component";
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(0, std::memcmp(list->GetData() + matrixAt, identity.GetPtr(), 64)) << "a missing matrix gives identity";
    ShaderPropertySheet third;
    third.SetFloat(fade, 3.0f);
    list->Call(&third);
    setup.Sync();
    EXPECT_EQ(floatAt(fadeAt), 3.0f);
    EXPECT_EQ(setup.real->CallsOf(kGfxOpSetShadersThreadable).size(), 3u) << "recorded, then two calls";
    SetGfxDevice(nullptr);
    list->Release();
    // Destroyed after the list is released, because the list was recorded with this program.
    c.DestroyGpuProgram(vertex.TakeGpuProgram());
}

TEST(ThreadedDeviceTest, DynamicVertexBufferChunksTravelWhenReleasedWithData)
{
    ClientSetup setup(true);
    GfxDeviceClient& c = *setup.client;
    DynamicVBO& vbo = c.GetDynamicVBO();
    VertexChannelBindings bindings;
    bindings.Clear();

    DynamicVBOChunkHandle empty;
    // A request for nothing succeeds but gives null pointers, so callers must not copy into such a
    // chunk.
    ASSERT_TRUE(vbo.GetChunk(12, 0, 0, kPrimitiveTriangles, empty));
    EXPECT_EQ(empty.vbPtr, nullptr);
    EXPECT_EQ(empty.ibPtr, nullptr);
    vbo.ReleaseChunk(empty, 0, 0);
    vbo.DrawChunk(empty, bindings, 0, nullptr, nullptr);  // released with 0 vertices: nothing

    DynamicVBOChunkHandle noIndices;
    // Ten vertices of 4 bytes, the 40 bytes of the pattern below.
    ASSERT_TRUE(vbo.GetChunk(4, 10, 0, kPrimitivePoints, noIndices));
    const std::vector<uint8_t> vertices = Pattern(40, 3);
    std::memcpy(noIndices.vbPtr, vertices.data(), vertices.size());
    vbo.ReleaseChunk(noIndices, 10, 0);  // sent, without index bytes

    DynamicVBOChunkHandle askedForIndices;
    ASSERT_TRUE(vbo.GetChunk(4, 10, 6, kPrimitiveTriangles, askedForIndices));
    vbo.ReleaseChunk(askedForIndices, 10, 0);  // indices asked for, none written: nothing

    // 3 MB of vertices pass through the 8 MB ring in 4,096-byte pieces (the recording device's
    // own buffer is smaller and cannot take them); the stream stays in step.
    DynamicVBOChunkHandle large;
    ASSERT_TRUE(vbo.GetChunk(16, 3 * 1024 * 1024 / 16, 0, kPrimitiveTriangles, large));
    std::memset(large.vbPtr, 0x42, 3 * 1024 * 1024);
    vbo.ReleaseChunk(large, 3 * 1024 * 1024 / 16, 0);
    // Marks the place behind the large chunk: if the reader had taken too many or too few bytes,
    // this command would not arrive intact.
    c.SetViewport(RectInt{0, 0, 5, 5});
    setup.Sync();

    // At least one and not an exact count, because the large chunk need not be recorded. Entry 0
    // must be the 40-byte chunk, which shows that the empty one before it sent nothing.
    ASSERT_GE(setup.real->chunkWrites.size(), 1u);
    EXPECT_EQ(setup.real->chunkWrites[0].vertexBytes, vertices);
    EXPECT_TRUE(setup.real->chunkWrites[0].indexBytes.empty());
    EXPECT_TRUE(setup.real->CallsOf(kGfxOpDrawBuffers).empty());
    EXPECT_EQ(ViewportWidths(*setup.real), (std::vector<int>{5}));
}

namespace
{
// An asynchronous command's argument that notes where it ran and on which thread it went away.
class NotingArg : public GfxDeviceAsyncCommand::Arg
{
public:
    NotingArg(std::thread::id* ranOn, std::thread::id* freedOn, int* order) : m_RanOn(ranOn), m_FreedOn(freedOn), m_Order(order) {}
    // Writes through a pointer to a local of the test, so the argument has to be gone before that
    // local is; the Sync() in the test sees to it.
    ~NotingArg() override { *m_FreedOn = std::this_thread::get_id(); }
    static void Run(GfxDeviceAsyncCommand::Arg* arg)
    {
        NotingArg& self = *static_cast<NotingArg*>(arg);
        *self.m_RanOn = std::this_thread::get_id();
        *self.m_Order = *self.m_Order * 10 + 2;
    }

private:
    std::thread::id* m_RanOn;
    std::thread::id* m_FreedOn;
    int* m_Order;
};

struct FenceJob
{
    int* order;
};
// Each step appends a digit to order: the job makes 0 into 1, then the command makes 1 into 12.
// The other way round would give 21.
void FenceJobRun(void* data)
{
    int& order = *static_cast<FenceJob*>(data)->order;
    order = order * 10 + 1;
}
}

TEST(ThreadedDeviceTest, AnAsyncCommandRunsHereAfterItsFenceAndItsArgumentGoesOnTheWorker)
{
    for (bool threaded : {false, true})
    {
        ClientSetup setup(threaded);
        CreateJobQueue(2);
        std::thread::id ranOn, freedOn;
        int order = 0;
        // The job receives the address of this local, so it must have finished before the loop
        // body ends; the command's wait on the fence guarantees that.
        FenceJob job{&order};
        JobFence fence;
        ScheduleJob(fence, &FenceJobRun, &job);
        // The test does not delete this. ExecuteAsyncCommand takes over the reference, and the
        // destructor notes where it was dropped.
        NotingArg* arg = PALVO_NEW(NotingArg, kMemTempJobAlloc, &ranOn, &freedOn, &order);
        setup.client->ExecuteAsyncCommand(&NotingArg::Run, arg, fence);
        EXPECT_EQ(order, 12) << "the fence's job first, then the command";
        EXPECT_EQ(ranOn, std::this_thread::get_id()) << "the command runs on the calling thread";
        // The argument may still be waiting to be freed on the worker, so freedOn is not read
        // before this.
        setup.Sync();
        if (threaded)
        {
            EXPECT_NE(freedOn, std::this_thread::get_id()) << "the caller's reference is dropped on the worker";
        }
        else
        {
            EXPECT_EQ(freedOn, std::this_thread::get_id());
        }
        // A default thread id belongs to no thread, so an unchanged freedOn would mean the
        // destructor had not run.
        EXPECT_NE(freedOn, std::thread::id()) << "the argument is gone";
        DestroyJobQueue();
    }
}
