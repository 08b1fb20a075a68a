// The Metal device on the real layer: creation, capabilities, frames, passes, textures and
// render surfaces, with the application layer stood in for by hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantValues.h"
#include "Runtime/GfxDeviceMetal/MetalFinalBlit.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Tests/GfxDeviceMetal/MetalDeviceFixture.h"

// In their own file: the sheet's header names the engine's texture class, which this file's
// namespace would make ambiguous.
ShaderPropertySheet* NewSheetWithVector(const char* name, float x, float y, float z, float w);
// Frees what the two sheet makers return. The tests hand over every sheet exactly once, after the
// last ApplyShaderProperties that reads it and before CleanupPropertyNameTable.
void DeleteSheet(ShaderPropertySheet* sheet);
// Makes a sheet holding one float, one vector and one matrix, each under its own name. The caller
// passes four floats for the vector and sixteen for the matrix, and owns the sheet until
// DeleteSheet.
ShaderPropertySheet* NewSheetWithValues(const char* floatName, float value, const char* vectorName, const float* vector, const char* matrixName,
                                        const float* matrix);

namespace metal_device_test
{
// Asks for a device while the application hooks offer none. The capabilities record is first reset
// and given a marker string, so a creation that filled in even a part of it before failing would
// show up against a fresh default record.
TEST(GfxDeviceMetalCreation, WithoutAMetalDeviceThereIsNoneAndTheCapabilitiesStayUntouched)
{
    // A plain TEST gets no fixture set-up, so the hooks are installed by hand. They have to be in
    // place before CreateMetalGfxDevice, which asks them for the device.
    SetMetalApplicationHooks(FakeHooks());
    s_App.offerDevice = false;
    GetGraphicsCaps() = GraphicsCapabilities();
    GetGraphicsCaps().rendererString = "untouched";
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    GfxDevice* made = CreateMetalGfxDevice();
    SetConsoleLogCallback(nullptr);
    // s_App is shared state: left at false, the flag would also deny a device to whatever creates
    // one later in the same process.
    s_App.offerDevice = true;
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ("untouched", GetGraphicsCaps().rendererString);
    EXPECT_EQ(GraphicsCapabilities().maxTextureSize, GetGraphicsCaps().maxTextureSize);
    EXPECT_EQ(GraphicsCapabilities().shaderLevel, GetGraphicsCaps().shaderLevel);
    // The screen size is logged before the device is asked for, so this one line appears even when
    // creation fails. The caps line that a successful creation adds must not follow it.
    EXPECT_EQ("Init: screen size 480x640\n", s_Console);
}

// Releases post their GL deletions to the device thread, where the driver frees through the
// engine's allocators; engine shutdown waits for them before those go away.
TEST_F(GfxDeviceMetalTest, DrainingReturnsOnceTheDeviceThreadRanWhatWasPostedBefore)
{
    // Both flags are captured by reference in a task that runs on another thread, so they have to
    // outlive it. The drain guarantees that: it may return only after the task has finished.
    std::atomic<bool> go{false};
    std::atomic<bool> ran{false};
    // The task holds the device thread until go is set. A drain that merely checked for an empty
    // queue, or that did not wait for the task already running, could return while ran is still
    // false.
    LayerDevice()->postToDevice([&] {
        while (!go.load())
            std::this_thread::yield();
        ran = true;
    });
    // This thread is about to block in the drain, so another one has to open the gate. Whether it
    // does so before or during the drain makes no difference to the result.
    std::thread releaser([&] { go = true; });
    DrainMetalDeviceThread();
    EXPECT_TRUE(ran.load());
    // Joined last: destroying a std::thread that is still joinable would terminate the process.
    releaser.join();
}

// Compares the record that device creation filled in with fixed expected values, then checks the
// state of a device that has not begun a frame. The console text is what creation logged, so
// nothing may clear s_Console before the first two checks.
TEST_F(GfxDeviceMetalTest, CreationReportsTheCapabilitiesOfTheTable)
{
    EXPECT_NE(std::string::npos, s_Console.find("Init: screen size 480x640\n"));
    EXPECT_NE(std::string::npos, s_Console.find("Initializing Metal device caps\n"));
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    EXPECT_EQ(LayerDevice()->name(), caps.rendererString);
    EXPECT_EQ("Apple", caps.vendorString);
    EXPECT_EQ("Metal", caps.versionString);
    EXPECT_EQ("Metal", caps.driverVersionString);
    EXPECT_EQ(30, caps.shaderLevel);
    EXPECT_EQ(134u, caps.requiredVertexChannels);
    EXPECT_EQ(4096, caps.maxTextureSize);
    EXPECT_EQ(4, caps.maxRenderTargets);
    EXPECT_EQ(16, caps.maxAnisotropy);
    EXPECT_EQ(2, caps.npotSupport);
    EXPECT_FALSE(caps.usesOpenGLClipSpace);
    EXPECT_FALSE(caps.isES20);
    EXPECT_FALSE(caps.hasTimerQuery);
    // Formats the table names are set; the others keep the record's defaults.
    const GraphicsCapabilities defaults;
    // Not in the table: shadows keep the constructor's value (on), multisampled render textures
    // its one-sample masks.
    EXPECT_TRUE(caps.hasShadows);
    // Together with the line above this also pins the default: the field has to be true in a
    // freshly constructed record, not just in the one the device filled in.
    EXPECT_EQ(defaults.hasShadows, caps.hasShadows);
    EXPECT_EQ(defaults.renderTextureSampleMasks[0], caps.renderTextureSampleMasks[0]);
    EXPECT_TRUE(caps.hasNativeShadowMaps);
    for (int format = 0; format < GraphicsCapabilities::kTextureFormatCount; ++format)
    {
        // Three ranges are switched on, 14 to 20, 30 to 33 and 41 to 47, eighteen formats in all.
        // Format 9 is forced off whatever the default says, and the rest must equal the default.
        // So 15 expects true, 9 expects false and 21 expects defaults.supportsTextureFormat[21].
        const bool listed = (format >= 14 && format <= 20) || (format >= 30 && format <= 33) || (format >= 41 && format <= 47);
        const bool expected = format == 9 ? false : listed ? true : defaults.supportsTextureFormat[format];
        EXPECT_EQ(expected, caps.supportsTextureFormat[format]) << "texture format " << format;
    }
    for (int format = 0; format < GraphicsCapabilities::kRenderTextureFormatCount; ++format)
    {
        // Seventeen formats are switched on: 0 to 6, 8, and 11 to 19. The gaps at 7, 9 and 10 are
        // deliberate parts of the check, as they must still carry the default value.
        const bool listed = (format >= 0 && format <= 6) || format == 8 || (format >= 11 && format <= 19);
        EXPECT_EQ(listed ? true : defaults.supportsRenderTextureFormat[format], caps.supportsRenderTextureFormat[format])
            << "render texture format " << format;
    }
    EXPECT_EQ(kRendererMetal, device->GetRenderer());
    EXPECT_EQ(LayerDevice(), device->GetNativeGfxDevice());
    EXPECT_TRUE(device->IsValidState());
    // Minus one stands for no frame started yet; the device has been created but BeginFrame has
    // not run.
    EXPECT_EQ(-1, device->GetLastStartedFrame());
    // Four floats 1.0 for inputs the mesh does not feed; stream 4, dimension 4.
    const float* ones = static_cast<const float*>(device->GetDefaultAttributeBuffer()->contents());
    EXPECT_EQ(1.0f, ones[0]);
    EXPECT_EQ(1.0f, ones[3]);
    // As a 32-bit value the lowest and the highest byte are 4 and the two between them are 0.
    EXPECT_EQ(0x04000004u, device->GetDefaultChannel());
}

// Runs the frame steps one at a time to tie the fetching of the drawable to the frame number.
// BeginFrame may be called repeatedly within one number; a new fetch takes a new number, which the
// StartFrame at the end brings.
TEST_F(GfxDeviceMetalTest, BackBufferSurfacesAreFetchedOncePerFrameNumber)
{
    // The engine's back buffer surfaces are registered before BeginFrame, which fills the frame
    // state's back buffer from the drawable the application hook supplies.
    MetalBeginSurfaceFrame(s_App.engineColor, s_App.engineDepth);
    device->BeginFrame();
    // The second call finds the surfaces already fetched for this frame number, so the hook's
    // counter stays at 1. Fetching again here would take a second drawable for the same frame.
    device->BeginFrame();
    EXPECT_EQ(1, s_App.startFrames);
    EXPECT_TRUE(device->IsInsideFrame());
    EXPECT_EQ(drawable.get(), GetMetalFrameState().backBufferColor.texture);
    EXPECT_EQ(64, GetMetalFrameState().backBufferColor.width);
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    device->PresentFrame();
    EXPECT_EQ(1, s_App.presents);
    FinishFrame();
    // Finishing hands the command buffer over, so the frame state must not keep pointing at it. A
    // stale pointer would let later work be encoded into a buffer that is already committed.
    EXPECT_EQ(nullptr, GetMetalFrameState().commandBuffer);
    // The next frame number fetches them again, and the device uses a new command buffer.
    StartFrame();
    EXPECT_EQ(2, s_App.startFrames);
    EXPECT_NE(nullptr, GetMetalFrameState().commandBuffer);
}

// The 8 x 8 viewport lies in the lower left of the 64 x 32 drawable, which is rows 24 to 31 in
// memory. Three of the four corners are therefore outside it, and a clear limited to the viewport
// would leave them without red.
TEST_F(GfxDeviceMetalTest, ClearFillsTheWholeTargetWhateverTheViewport)
{
    StartFrame();
    device->SetViewport(RectInt{0, 0, 8, 8});
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    FinishFrame();
    const std::vector<uint8_t> bytes = ReadBGRA(drawable.get());
    // Byte offsets of the first and last texel of the top and bottom rows: 0, 252, 7936 and 8188,
    // at four bytes per texel and 64 texels per row.
    const size_t corners[] = {0, 63 * 4, 31 * 64 * 4, (31 * 64 + 63) * 4};
    for (size_t at : corners)
    {
        EXPECT_EQ(0x00, bytes[at + 0]) << at;  // BGRA: blue, green, red, alpha
        EXPECT_EQ(0x00, bytes[at + 1]) << at;
        EXPECT_EQ(0xff, bytes[at + 2]) << at;
        EXPECT_EQ(0xff, bytes[at + 3]) << at;
    }
}

// A Metal pass can clear an attachment only through the load action at its start, so a clear
// inside an open pass needs another pass. The colour target of that second pass has to be loaded,
// or the green of the first would be lost.
TEST_F(GfxDeviceMetalTest, ASecondClearInAPassStartsANewPassThatKeepsWhatItDoesNotClear)
{
    StartFrame();
    device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ(kMetalPassOpen, GetMetalFrameState().passState);
    device->Clear(2, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);  // depth only: the colour is loaded
    EXPECT_EQ(kMetalPassOpen, GetMetalFrameState().passState);
    FinishFrame();
    const std::vector<uint8_t> bytes = ReadBGRA(drawable.get());
    // Green has to survive. A red texel would mean that the depth-only clear applied its colour
    // argument as well.
    EXPECT_EQ(0x00, bytes[0]);
    EXPECT_EQ(0xff, bytes[1]);
    EXPECT_EQ(0x00, bytes[2]);
}

// Checks that the device keeps two forms of each rectangle: the getters return what the engine
// set, with the origin at the bottom, while the frame state holds what Metal gets, with the origin
// at the top. The flip is for the back buffer alone.
TEST_F(GfxDeviceMetalTest, BackBufferRectanglesAreFlippedAndClampedRenderTexturesKeepThem)
{
    StartFrame();
    struct Case
    {
        // Traced with height 32: {0, 0, 10, 20} gives y' = 32 - 0 - 20 = 12. {4, 30, 10, 20} gives
        // -18, with its lower edge at 2, so it becomes y' = 0 and height 2. {0, 40, 5, 5} gives
        // -13, with its lower edge at -8, so nothing is left and the height is 0 rather than
        // negative.
        RectInt set, device;
    };
    // 64 x 32 back buffer: y' = 32 - y - height, clamped at 0 keeping the lower edge.
    const Case cases[] = {{{0, 0, 10, 20}, {0, 12, 10, 20}}, {{4, 30, 10, 20}, {4, 0, 10, 2}}, {{0, 0, 64, 32}, {0, 0, 64, 32}},
                          {{0, 40, 5, 5}, {0, 0, 5, 0}}};
    for (const Case& c : cases)
    {
        device->SetViewport(c.set);
        EXPECT_EQ(c.set, device->GetViewport());
        EXPECT_EQ(c.device, GetMetalFrameState().viewport) << c.set.y;
        device->SetScissorRect(c.set);
        EXPECT_EQ(c.set, device->GetScissorRect());
        EXPECT_EQ(c.device, GetMetalFrameState().scissor);
        // Setting a rectangle does not switch the scissor test on; the two are separate pieces of
        // state.
        EXPECT_FALSE(device->IsScissorEnabled());
    }
    device->DisableScissor();
    // Metal has no switch for the scissor test, so a disabled scissor is expressed as a rectangle
    // over the whole target. The last case had left a rectangle of height 0 here, which would hide
    // everything drawn.
    EXPECT_EQ((RectInt{0, 0, 64, 32}), GetMetalFrameState().scissor);

    RenderSurfaceBase* color = device->CreateRenderColorSurface(0, 16, 16, 1, 1, 2, 0, 0);
    RenderSurfaceSetup setup{};
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
    EXPECT_EQ((RectInt{0, 0, 16, 16}), GetMetalFrameState().viewport);  // a target change covers the target
    device->SetViewport(RectInt{1, 2, 3, 4});
    // Kept as set. With the back buffer's flip y would have become 16 - 2 - 4 = 10.
    EXPECT_EQ((RectInt{1, 2, 3, 4}), GetMetalFrameState().viewport);
    device->DestroyRenderSurface(color);
}

// Follows the dirty bits and the cached world-view product. Setting a matrix marks bits, and
// reading the product brings it up to date and clears the bits it depends on, so the order of sets
// and reads in this test matters.
TEST_F(GfxDeviceMetalTest, TransformStateFollowsTheTable)
{
    // An unchanged invert flag marks nothing; a change marks the projection.
    EXPECT_EQ(0u, device->GetMatrixDirtyBits());
    device->SetInvertProjectionMatrix(false);
    EXPECT_EQ(0u, device->GetMatrixDirtyBits());
    // Bit value 4 is the projection's. It stays set through the next steps, because nothing here
    // asks for the projection until the end, and it explains the 7 and the 4 expected further
    // down.
    device->SetInvertProjectionMatrix(true);
    EXPECT_EQ(4u, device->GetMatrixDirtyBits());
    EXPECT_TRUE(device->GetInvertProjectionMatrix());
    device->SetInvertProjectionMatrix(false);

    Matrix4x4f world, view;
    world.SetIdentity();
    world.Get(0, 3) = 5.0f;
    view.SetIdentity();
    view.Get(1, 3) = 7.0f;
    device->SetWorldMatrix(world);
    device->SetViewMatrix(view);
    // World and view add the bits 1 and 2 to the 4 left by the invert flag: 1 + 2 + 4 = 7.
    EXPECT_EQ(7u, device->GetMatrixDirtyBits());
    // The world translation of 5 set just before the view is gone. Callers must set the view first
    // and the world after it, as the repeated SetWorldMatrix below shows.
    EXPECT_EQ(0.0f, device->GetWorldMatrix().Get(0, 3));  // the view resets the world
    EXPECT_EQ(7.0f, device->GetWorldViewMatrix().Get(1, 3));
    EXPECT_EQ(0.0f, device->GetWorldViewMatrix().Get(0, 3));
    // Reading the product above has cleared the bits of world and view; the projection is no part
    // of that product, so its 4 remains.
    EXPECT_EQ(4u, device->GetMatrixDirtyBits());
    device->SetWorldMatrix(world);
    EXPECT_EQ(5.0f, device->GetWorldViewMatrix().Get(0, 3));
    // The projection as set is kept apart from the device's (converted to Metal's depth range).
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(2, 2) = -1.0f;
    device->SetProjectionMatrix(projection);
    EXPECT_EQ(-1.0f, device->GetProjectionMatrix().Get(2, 2));
    // Metal's clip depth runs from 0 to 1 instead of -1 to 1, so the depth row has to be rescaled
    // and the -1 cannot come through unchanged. The getter above still returns it, so engine code
    // reading its projection back sees what it set.
    EXPECT_NE(-1.0f, device->GetDeviceProjectionMatrix().Get(2, 2));
}

// A multisampled colour surface carries two textures, the multisample one that is drawn to and a
// one-sample texture that receives the resolve. Depth and stencil are two separate Metal formats,
// and a surface without stencil reports the invalid format for it.
TEST_F(GfxDeviceMetalTest, RenderSurfacesHaveTheTexturesOfTheirKind)
{
    RenderSurfaceBase* msaa = device->CreateRenderColorSurface(0, 32, 16, 4, 1, 2, 0, 0);
    auto* m = static_cast<RenderSurfaceMetal*>(msaa);
    ASSERT_NE(nullptr, m->texture);
    ASSERT_NE(nullptr, m->secondTexture);
    EXPECT_EQ(TextureType2DMultisample, m->texture->textureType());
    EXPECT_EQ(4u, m->texture->sampleCount());
    EXPECT_EQ(TextureType2D, m->secondTexture->textureType());
    EXPECT_EQ(PixelFormatBGRA8Unorm, m->secondTexture->pixelFormat());
    EXPECT_EQ(32u, m->secondTexture->width());

    // Made with 4 samples because it shares a pass with the colour surface, and Metal wants one
    // sample count across all attachments of a pass. The one-sample surface below it is inspected
    // for its formats and never bound.
    RenderSurfaceBase* depthStencil = device->CreateRenderDepthSurface(0, 32, 16, 4, 2, 2, 0);
    RenderSurfaceBase* depthOnly = device->CreateRenderDepthSurface(0, 32, 16, 1, 2, 1, 0);
    EXPECT_EQ(PixelFormatDepth32Float, GetMetalSurfacePixelFormat(depthStencil));
    EXPECT_EQ(PixelFormatStencil8, GetMetalSurfaceStencilPixelFormat(depthStencil));
    EXPECT_EQ(PixelFormatDepth32Float, GetMetalSurfacePixelFormat(depthOnly));
    EXPECT_EQ(PixelFormatInvalid, GetMetalSurfaceStencilPixelFormat(depthOnly));

    // Cleared through a pass: the multisample store resolves into the second texture.
    device->BeginFrame();
    RenderSurfaceSetup setup{};
    setup.color[0] = msaa;
    setup.depth = depthStencil;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
    device->Clear(7, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    FinishFrame();
    // The multisample texture cannot be read back directly, so the check goes through the resolved
    // one. The first and the last texel, at byte (16 * 32 - 1) * 4 = 2044, must both be blue,
    // which shows that the resolve covered the whole surface.
    const std::vector<uint8_t> bytes = ReadBGRA(m->secondTexture);
    EXPECT_EQ(0xff, bytes[0]);
    EXPECT_EQ(0x00, bytes[2]);
    EXPECT_EQ(0xff, bytes[(16 * 32 - 1) * 4]);

    for (RenderSurfaceBase* s : {msaa, depthStencil, depthOnly})
        device->DestroyRenderSurface(s);
}

// Uploads through the 2D or the cube entry and looks at the texture that came out: how many levels
// it has and which Metal format. The requested count is an upper limit, since block-compressed
// textures stop at a smallest edge.
TEST_F(GfxDeviceMetalTest, TextureUploadsCreateTheLevelsAndFormatsOfTheTable)
{
    struct Case
    {
        int dimension, format, size, mips;
        uint32_t levels;
        PixelFormat pixelFormat;
    };
    // Size 256 asks for 9 levels. The 2D case keeps 256, 128, 64, 32, 16 and 8, which is 6; the
    // cube ends one step earlier, at 16, with 5. The uncompressed 4 x 4 texture keeps all of 4, 2
    // and 1, and its format 3 arrives as four-channel RGBA.
    const Case cases[] = {
        {kTexDim2D, 32, 256, 9, 6, PixelFormatPVRTC_RGB_4BPP},   // edges 256 down to 8
        {kTexDimCube, 32, 256, 9, 5, PixelFormatPVRTC_RGB_4BPP}, // cubes stop at 16
        {kTexDim2D, 3, 4, 3, 3, PixelFormatRGBA8Unorm},
        {kTexDim2D, 14, 8, 1, 1, PixelFormatBGRA8Unorm},
    };
    TextureID id = 100;
    for (const Case& c : cases)
    {
        // Room for every case: four bytes per texel, doubled because a full level chain takes less
        // than 4/3 of its first level, times six faces. The cube upload is given a sixth of it as
        // the size of one face.
        std::vector<uint8_t> data(size_t(c.size) * c.size * 4 * 2 * 6, 0x40);
        if (c.dimension == kTexDimCube)
            device->UploadTextureCube(id, data.data(), data.size() / 6, c.size, c.format, c.mips, 0, 0);
        else
            device->UploadTexture2D(id, c.dimension, data.data(), data.size(), c.size, c.size, c.format, c.mips, 0, 0, 0);
        plat::mtl::Texture* texture = GetMetalTexture(id);
        ASSERT_NE(nullptr, texture) << c.format;
        EXPECT_EQ(c.levels, texture->mipmapLevelCount()) << c.format << " dimension " << c.dimension;
        EXPECT_EQ(c.pixelFormat, texture->pixelFormat()) << c.format;
        device->DeleteTexture(id);
        EXPECT_EQ(nullptr, GetMetalTexture(id));
        // A new id for each case, so each upload starts without an entry and cannot reuse the
        // texture of the case before.
        ++id;
    }
}

// Metal has no three-byte texel format, so RGB24 is widened to RGBA with alpha 0xff. The rest pins
// when the texture object is kept, when it is replaced, and that an upload with too little data
// leaves everything as it was.
TEST_F(GfxDeviceMetalTest, RGB24IsConvertedAndAReuploadWritesIntoTheSameTexture)
{
    const uint8_t rgb[2 * 2 * 3] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xa0, 0xb0, 0xc0};
    device->UploadTexture2D(7, kTexDim2D, rgb, sizeof(rgb), 2, 2, 3, 1, 0, 0, 0);
    plat::mtl::Texture* first = GetMetalTexture(7);
    ASSERT_NE(nullptr, first);
    uint8_t rgba[16] = {};
    // The row pitch is 8: two texels of four bytes, after the widening.
    ASSERT_TRUE(first->getBytes(rgba, 8, Region::Make2D(0, 0, 2, 2), 0));
    const uint8_t expected[16] = {0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0xff, 0x70, 0x80, 0x90, 0xff, 0xa0, 0xb0, 0xc0, 0xff};
    EXPECT_EQ(0, std::memcmp(expected, rgba, 16));

    const uint8_t again[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    device->UploadTexture2D(7, kTexDim2D, again, sizeof(again), 2, 2, 3, 1, 0, 0, 0);
    // The same size and format write into the existing texture, so pointers to it held elsewhere
    // stay good. rgba[4] below is the red of the second texel, the fourth source byte.
    EXPECT_EQ(first, GetMetalTexture(7));
    ASSERT_TRUE(first->getBytes(rgba, 8, Region::Make2D(0, 0, 2, 2), 0));
    EXPECT_EQ(4, rgba[4]);
    // Another size: a new texture, so nothing is written outside the old one.
    std::vector<uint8_t> bigger(4 * 4 * 3, 0x33);
    device->UploadTexture2D(7, kTexDim2D, bigger.data(), bigger.size(), 4, 4, 3, 1, 0, 0, 0);
    ASSERT_NE(nullptr, GetMetalTexture(7));
    EXPECT_EQ(4u, GetMetalTexture(7)->width());
    // Width 0 does nothing; data shorter than its levels is not read (nothing made, nothing written).
    device->UploadTexture2D(8, kTexDim2D, rgb, sizeof(rgb), 0, 2, 3, 1, 0, 0, 0);
    EXPECT_EQ(nullptr, GetMetalTexture(8));
    // Two levels need 2 * 2 * 3 + 1 * 1 * 3 = 15 bytes and 12 are given. The upload is refused as
    // a whole; the complete level 0 is not used either.
    device->UploadTexture2D(8, kTexDim2D, rgb, sizeof(rgb), 2, 2, 3, 2, 0, 0, 0);  // level 1 is missing
    EXPECT_EQ(nullptr, GetMetalTexture(8));
    device->UploadTextureCube(8, rgb, 6, 2, 3, 1, 0, 0);  // a 2 x 2 face needs 12 bytes
    EXPECT_EQ(nullptr, GetMetalTexture(8));
    // A 2 x 2 block of RGB24 takes 12 bytes and 8 are given, so the texture keeps the 0x33 of the
    // 4 x 4 upload.
    device->UploadTextureSubData2D(7, again, 8, 0, 0, 0, 2, 2, 3, 0);
    ASSERT_TRUE(GetMetalTexture(7)->getBytes(rgba, 8, Region::Make2D(0, 0, 2, 2), 0));
    EXPECT_EQ(0x33, rgba[0]);
    device->DeleteTexture(7);
}

// Binding an id without an entry must not be remembered. If it were, a later bind of the same id,
// after its texture had been uploaded, would look redundant and be skipped.
TEST_F(GfxDeviceMetalTest, TextureBindingsAreCachedOnlyForIdsWithAnEntry)
{
    const uint8_t rgba[4] = {1, 2, 3, 4};
    device->UploadTexture2D(21, kTexDim2D, rgba, 4, 1, 1, 4, 1, 0, 0, 0);
    // Id 21 has an entry and id 22 has none. The third binding's result is not looked at; the call
    // just has to come through it.
    const GfxTextureBinding bindings[] = {{0, 0, 21}, {1, 1, 22}, {40, 0, 21}};
    device->SetTextures(2, 3, bindings);
    EXPECT_EQ(21, device->GetCachedTexture(2, 0));
    EXPECT_EQ(0, device->GetCachedTexture(2, 1));  // no entry: tried again next time
    device->SetTextureParams(21, 2, 1, 1, 4, 0.0f, false, 0, 1);
    const MetalTextureEntry* entry = FindMetalTextureEntry(21);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(1, entry->key.filter);
    EXPECT_EQ(1, entry->key.wrap);
    EXPECT_EQ(4, entry->key.anisotropy);
    // Bit 0 set means that the texture is not sampled for comparison; the sampler test below shows
    // what this does to the sampler.
    EXPECT_EQ(1, entry->key.flags);
    device->DeleteTexture(21);

    // The placeholder: one 4 x 4 texture for the process, bilinear and clamped wherever it is registered.
    BindMetalPlaceholderTexture(30);
    BindMetalPlaceholderTexture(31);
    ASSERT_NE(nullptr, GetMetalTexture(30));
    EXPECT_EQ(GetMetalTexture(30), GetMetalTexture(31));
    EXPECT_EQ(4u, GetMetalTexture(30)->width());
    EXPECT_EQ(PixelFormatRGBA8Unorm, GetMetalTexture(30)->pixelFormat());
    EXPECT_EQ(1, FindMetalTextureEntry(31)->key.filter);
    EXPECT_EQ(1, FindMetalTextureEntry(31)->key.wrap);
    device->DeleteTexture(30);
    device->DeleteTexture(31);
    // Deleting both ids removes their entries, not the shared texture, which the frame state still
    // holds for the next id that needs it.
    EXPECT_NE(nullptr, GetMetalFrameState().placeholder);
}

// A capture has to turn the rows over and swap red and blue, as the drawable is BGRA with its top
// row first. The two-colour picture catches both: a wrong row order and a wrong channel order each
// put a wrong value at the checked bytes.
TEST_F(GfxDeviceMetalTest, TheScreenshotComesBottomRowFirstAsTheEngineExpects)
{
    // Row 0 of the drawable is the top of the screen: red on top, blue below.
    std::vector<uint8_t> pixels(64 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = &pixels[(y * 64 + x) * 4];
            p[0] = y < 16 ? 0x00 : 0xff;  // BGRA
            p[1] = 0;
            p[2] = y < 16 ? 0xff : 0x00;
            p[3] = 0xff;
        }
    ASSERT_TRUE(drawable->replaceRegion(Region::Make2D(0, 0, 64, 32), 0, pixels.data(), 64 * 4));
    StartFrame();
    std::vector<uint8_t> shot(64 * 32 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 64, 32, shot.data()));
    // RGBA, bottom row first: blue first, red last.
    EXPECT_EQ(0x00, shot[0]);
    EXPECT_EQ(0xff, shot[2]);
    // Row 31 is the last row of the shot and the top of the screen, so red comes first in its
    // bytes and blue, at + 2, is zero.
    EXPECT_EQ(0xff, shot[(31 * 64) * 4 + 0]);
    EXPECT_EQ(0x00, shot[(31 * 64) * 4 + 2]);
    // Reading back ends the open pass, as the GPU has to finish before the bytes can be copied.
    // The frame goes on afterwards: the targets are still chosen and a command buffer is there for
    // further drawing.
    EXPECT_EQ(kMetalPassTargetsSet, GetMetalFrameState().passState);
    EXPECT_NE(nullptr, GetMetalFrameState().commandBuffer);
}

// The second argument of UpdateBuffer picks the kind: 0 makes a static buffer with one slot, 1 a
// dynamic one with four. A static update takes a new Metal buffer, so frames still in flight go on
// reading the old contents.
TEST_F(GfxDeviceMetalTest, StaticBuffersTakeANewMetalBufferAtEveryUpdateDynamicOnesKeepTheirsForTheSameSize)
{
    const uint8_t bytes[64] = {1, 2, 3};
    GfxBuffer* index = device->CreateIndexBuffer();
    auto* metalIndex = static_cast<BufferMetal*>(index);
    device->UpdateBuffer(index, 0, 0, sizeof(bytes), bytes, 0);
    Buffer* first = metalIndex->CurrentBuffer();
    first->retain();  // keeps the address from being reused
    device->UpdateBuffer(index, 0, 0, sizeof(bytes), bytes, 0);
    EXPECT_NE(first, metalIndex->CurrentBuffer());
    EXPECT_EQ(nullptr, metalIndex->Slot(1).buffer);
    EXPECT_EQ(3, static_cast<const uint8_t*>(metalIndex->CurrentBuffer()->contents())[2]);
    first->release();

    GfxBuffer* vertex = device->CreateVertexBuffer();
    auto* metalVertex = static_cast<BufferMetal*>(vertex);
    // Null data allocates the slots without filling them, and such an update is not counted as an
    // upload.
    device->UpdateBuffer(vertex, 1, 0, 64, nullptr, 0);
    Buffer* slots[4];
    for (int i = 0; i < 4; ++i)
    {
        slots[i] = metalVertex->Slot(i).buffer;
        ASSERT_NE(nullptr, slots[i]);
    }
    device->UpdateBuffer(vertex, 1, 0, 64, bytes, 0);  // the same size: filled in place
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(slots[i], metalVertex->Slot(i).buffer);
        // One update fills all four slots, so whichever of them a later frame reads holds the same
        // data.
        EXPECT_EQ(2, static_cast<const uint8_t*>(slots[i]->contents())[1]);
    }
    device->UpdateBuffer(vertex, 1, 0, 128, nullptr, 0);
    EXPECT_EQ(128u, vertex->GetBufferSize());
    EXPECT_EQ(128u, metalVertex->Slot(3).buffer->length());

    // The index buffer was updated twice with 64 bytes, hence 2 uploads and 128 bytes. Of the
    // three vertex updates one carried data, and it counts once with 64 bytes although it wrote
    // four slots.
    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(2, stats.indexBufferUploads);
    EXPECT_EQ(128, stats.indexBufferUploadBytes);
    EXPECT_EQ(1, stats.vertexBufferUploads);
    EXPECT_EQ(64, stats.vertexBufferUploadBytes);
    device->DeleteBuffer(index);
    device->DeleteBuffer(vertex);
}

// Writes within one frame share a slot, and the first write of a new frame moves on to the next of
// the four. On coming round, the write has to wait until the GPU has completed the frame that used
// the slot last, or it would change data still being read.
TEST_F(GfxDeviceMetalTest, DynamicWritesMoveToTheNextSlotOncePerFrameAndWaitForTheGPU)
{
    GfxBuffer* vertex = device->CreateVertexBuffer();
    auto* metal = static_cast<BufferMetal*>(vertex);
    EXPECT_EQ(nullptr, device->BeginBufferWrite(vertex, 0, 16));  // never updated: no buffer
    device->UpdateBuffer(vertex, 2, 0, 256, nullptr, 0);
    std::vector<int> slots;
    for (int frame = 0; frame < 5; ++frame)
    {
        StartFrame();
        for (int write = 0; write < 3; ++write)
        {
            uint8_t* at = static_cast<uint8_t*>(device->BeginBufferWrite(vertex, 16, 32));
            ASSERT_NE(nullptr, at);
            at[0] = static_cast<uint8_t>(frame);
            device->EndBufferWrite(vertex, 32);
            slots.push_back(metal->CurrentSlot());
        }
        // EndBufferWrite resets the offset to -1, the mark for no write being open.
        EXPECT_EQ(-1, metal->Slot(metal->CurrentSlot()).writeOffset);
        if (frame == 4)
        {
            // The slot of the first frame is used again: that frame is complete by now.
            EXPECT_GE(GetMetalFrameState().completedFrame.load(), GetMetalFrameState().frameNumber.load() - 4);
        }
        // The frame is closed by hand instead of with FinishFrame so that several can be in flight
        // at once. The render pass is ended before the buffer is taken, because Metal does not
        // accept a commit while an encoder is still open.
        device->PresentFrame();
        MetalEndRenderPass();
        Ref<CommandBuffer> buffer = MetalTakeFrameCommandBuffer();
        buffer->commit();  // not waited for
    }
    // The buffer starts at slot 0 and the first write already moves on, so frames 0 to 4 use slots
    // 1, 2, 3, 0 and 1, three writes each. Frame 4 is the first to meet a slot used before, by
    // frame 0.
    const std::vector<int> expected = {1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(expected, slots);
    // 250 + 16 = 266 exceeds the 256 bytes of the buffer, so null comes back and no write is
    // opened.
    EXPECT_EQ(nullptr, device->BeginBufferWrite(vertex, 250, 16));  // past the end
    device->DeleteBuffer(vertex);
}

// Equal layouts must give the same declaration pointer. Pipeline keys hold that pointer, so a
// second object for an equal layout would lead to a second pipeline.
TEST_F(GfxDeviceMetalTest, VertexDeclarationsAreOnePerLayout)
{
    // Value-initialised so that the unused channels are zero; the memcmp below looks at the whole
    // layout, not just at the channels set here.
    VertexChannelLayout a{}, b{};
    a.channels[0] = ChannelInfo{0, 0, 0, 3};
    b.channels[0] = ChannelInfo{0, 0, 0, 3};
    b.channels[2] = ChannelInfo{0, 12, 2, 4};
    VertexDeclaration* first = device->GetVertexDeclaration(a);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, device->GetVertexDeclaration(a));
    VertexDeclaration* second = device->GetVertexDeclaration(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(0, std::memcmp(&b, &static_cast<VertexDeclarationMetal*>(second)->GetLayout(), sizeof(b)));
    EXPECT_EQ(2u, device->GetVertexDeclarationCount());
}

// Each case names a key, in the order filter, wrap, anisotropy and flags, with the descriptor it
// must produce. Asking twice has to return the same object.
TEST_F(GfxDeviceMetalTest, SamplerStatesAreMadeOncePerKeyFromItsFilterWrapAndAnisotropy)
{
    struct Case
    {
        MetalSamplerKey key;
        SamplerMinMagFilter filter;
        SamplerMipFilter mip;
        SamplerAddressMode address;
        uint32_t anisotropy;
        const char* label;
    };
    // Anisotropy is brought into Metal's range of 1 to 16: 0 becomes 1, 4 stays, and 32 becomes
    // 16. Filter 1 is linear within a level and nearest between levels; filter 2 is linear in
    // both.
    const Case cases[] = {
        {{0, 0, 0, 0}, SamplerMinMagFilterNearest, SamplerMipFilterNotMipmapped, SamplerAddressModeRepeat, 1, "Sampler_flt0_wrap0"},
        {{1, 1, 4, 0}, SamplerMinMagFilterLinear, SamplerMipFilterNearest, SamplerAddressModeClampToEdge, 4, "Sampler_flt1_wrap1"},
        {{2, 0, 32, 0}, SamplerMinMagFilterLinear, SamplerMipFilterLinear, SamplerAddressModeRepeat, 16, "Sampler_flt2_wrap0"},
    };
    for (const Case& c : cases)
    {
        SamplerState* state = device->GetMetalSamplerState(c.key);
        ASSERT_NE(nullptr, state) << c.label;
        const SamplerDescriptor& d = state->descriptor();
        EXPECT_EQ(c.filter, d.minFilter) << c.label;
        EXPECT_EQ(c.filter, d.magFilter) << c.label;
        EXPECT_EQ(c.mip, d.mipFilter) << c.label;
        EXPECT_EQ(c.address, d.rAddressMode) << c.label;
        EXPECT_EQ(c.anisotropy, d.maxAnisotropy) << c.label;
        EXPECT_EQ(c.label, state->label());
        EXPECT_EQ(state, device->GetMetalSamplerState(c.key));
    }
    // The flags byte is part of the key: another state, the same sampling. Its bit 0 (the texture
    // is not sampled for comparison) clear, a comparison compares less-or-equal, as the GLES
    // device's shadow maps do; set, it never passes.
    SamplerState* flagged = device->GetMetalSamplerState(MetalSamplerKey{0, 0, 0, 1});
    SamplerState* comparing = device->GetMetalSamplerState(MetalSamplerKey{0, 0, 0, 0});
    EXPECT_NE(comparing, flagged);
    EXPECT_EQ(flagged->descriptor().minFilter, comparing->descriptor().minFilter);
    EXPECT_EQ(CompareFunctionLessEqual, comparing->descriptor().compareFunction);
    EXPECT_EQ(CompareFunctionNever, flagged->descriptor().compareFunction);
    // Three states from the cases and one for the flags byte. The comparing key equals that of the
    // first case and finds its state again.
    EXPECT_EQ(4u, device->GetSamplerStateCount());
}

// The cache hands out label numbers in the order the states are made. Asking for the first key
// again must return the same object without using up a number, which the final count of 2
// confirms.
TEST_F(GfxDeviceMetalTest, DepthStencilStatesAreMadeOncePerKeyAndNumberedInOrder)
{
    const DeviceDepthState* less = device->CreateDepthState(GfxDepthStateDesc{1, 2});
    const DeviceDepthState* always = device->CreateDepthState(GfxDepthStateDesc{0, 0});
    MetalDepthStencilKey first{};
    first.depth = less;
    first.hasDepth = 1;
    MetalDepthStencilKey second{};
    second.depth = always;
    DepthStencilState* a = device->GetMetalDepthStencilState(first);
    DepthStencilState* b = device->GetMetalDepthStencilState(second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("DepthState_#0", a->label());
    EXPECT_EQ("DepthState_#1", b->label());
    EXPECT_EQ(CompareFunctionLess, a->descriptor().depthCompareFunction);
    EXPECT_TRUE(a->descriptor().depthWriteEnabled);
    EXPECT_EQ(a, device->GetMetalDepthStencilState(first));
    EXPECT_EQ(2u, device->GetDepthStencilStateCount());
}

// Puts a pipeline key together by hand and varies one field at a time. The functions are built
// from GLSL directly, so the test does not depend on the translation of Metal source, which has
// its own test below.
TEST_F(GfxDeviceMetalTest, PipelineStatesAreMadeOncePerKeyAndARefusedOneIsSaidOnce)
{
    // Both functions are called xlatMtlMain because that is the entry point GpuProgramMetal looks
    // up in a library.
    Ref<Library> library = LayerDevice()->newLibraryWithGLSLFunctions(
        {{"xlatMtlMain", FunctionTypeVertex, "#version 310 es\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n"}});
    Ref<Library> fragments = LayerDevice()->newLibraryWithGLSLFunctions(
        {{"xlatMtlMain", FunctionTypeFragment,
          "#version 310 es\nprecision highp float;\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n"}});
    ASSERT_TRUE(library && fragments);
    GpuProgramMetal vertex(kShaderGpuProgramMetalVS), fragment(kShaderGpuProgramMetalFS), broken(kShaderGpuProgramMetalVS);
    ASSERT_TRUE(vertex.CreateFromLibrary(library.get()));
    ASSERT_TRUE(fragment.CreateFromLibrary(fragments.get()));
    EXPECT_FALSE(broken.CreateFromLibrary(nullptr));
    EXPECT_FALSE(broken.IsSupported());
    fragment.SetName("Sample/Unlit");
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 2};
    // The two states differ in their write mask alone, 15 against 7. With the full mask and
    // factors that replace the target, blending is off; with the partial mask the pipeline has it
    // enabled, although the factors are the same.
    const DeviceBlendState* opaque = device->CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {}});
    const DeviceBlendState* masked = device->CreateBlendState(GfxBlendStateDesc{7, 1, 0, 1, 0, 0, 0, {}});
    MetalPipelineKey key;
    // Clears the padding as well as the fields, which a byte-wise hash or comparison of keys would
    // otherwise pick up as random differences.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = &vertex;
    key.fragmentProgram = &fragment;
    key.declaration = device->GetVertexDeclaration(layout);
    key.blend = opaque;
    key.bindings.Clear();
    // Bit 12 of the mask and source[12] belong together: the mask says the target is fed, the
    // source says from which mesh channel. The stride of 8 below is that channel's two floats.
    key.bindings.targetMask = 1u << 12;
    key.bindings.source[12] = kShaderChannelVertex;
    key.strides[0] = 8;
    key.colorFormats[0] = PixelFormatBGRA8Unorm;
    key.sampleCount = 1;

    RenderPipelineState* first = device->GetMetalPipelineState(key, 1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("Sample/Unlit", first->label());
    EXPECT_FALSE(first->descriptor().colorAttachments[0].blendingEnabled);
    // The same key again, as in an identical second frame: nothing new.
    EXPECT_EQ(first, device->GetMetalPipelineState(key, 1));
    EXPECT_EQ(1u, device->GetPipelineStateCount());
    MetalPipelineKey other = key;
    other.blend = masked;
    RenderPipelineState* second = device->GetMetalPipelineState(other, 1);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->descriptor().colorAttachments[0].blendingEnabled);
    EXPECT_EQ(7u, second->descriptor().colorAttachments[0].writeMask);

    MetalPipelineKey refused = key;
    refused.vertexProgram = &broken;
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    EXPECT_EQ(nullptr, device->GetMetalPipelineState(refused, 1));
    // The second request finds the refusal in the cache, so it neither tries again nor logs.
    // Without that, a broken shader would fill the console at every draw.
    EXPECT_EQ(nullptr, device->GetMetalPipelineState(refused, 1));
    SetConsoleLogCallback(nullptr);
    EXPECT_EQ("Metal: Error creating pipeline state: Pipeline creation failed\nno vertex function\n", s_Console);
    // The refused key counts as an entry although its pipeline is null: two working pipelines and
    // one refusal.
    EXPECT_EQ(3u, device->GetPipelineStateCount());
}

// A program object comes back even when its source is unusable, so a non-null pointer says nothing
// about success. Callers have to ask IsSupported, or check that GetFunction is not null.
TEST_F(GfxDeviceMetalTest, ProgramsOfTypes23And24ComeFromTheirSourceOrSayWhyNot)
{
    const std::string vertex = "#include <metal_stdlib>\nusing namespace metal;\n"
                               "struct In { float2 p [[attribute(0)]]; };\n"
                               "vertex float4 xlatMtlMain(In in [[stage_in]]) { return float4(in.p, 0.0, 1.0); }\n";
    const std::string fragment = "#include <metal_stdlib>\nusing namespace metal;\n"
                                 "fragment half4 xlatMtlMain() { return half4(1.0); }\n";
    const std::string broken = "#include <metal_stdlib>\nusing namespace metal;\nkernel void k() {}\n";
    const std::string unnamed = "#include <metal_stdlib>\nusing namespace metal;\nfragment half4 other() { return half4(1.0); }\n";
    struct Case
    {
        int type;
        const std::string* source;
        int stage;
        bool supported;
        std::string console;
    };
    const Case cases[] = {
        {kShaderGpuProgramMetalVS, &vertex, 1, true, ""},
        {kShaderGpuProgramMetalFS, &fragment, 2, true, ""},
        {kShaderGpuProgramMetalFS, &broken, 2, false,
         "Compilation failed\n3:1: error: kernel functions are not supported\n\n#include <metal_stdlib>\nusing namespace metal;\nkernel void k() {}\n"},
        {kShaderGpuProgramMetalFS, &unnamed, 2, false, "Metal: Failed to get shader entry point 'xlatMtlMain'\n"},
    };
    for (const Case& c : cases)
    {
        s_Console.clear();
        SetConsoleLogCallback(&CaptureConsole);
        GpuProgram* program = CreateGpuProgramMetal(c.type, c.source->c_str(), c.source->size());
        SetConsoleLogCallback(nullptr);
        ASSERT_NE(nullptr, program);
        auto* metal = static_cast<GpuProgramMetal*>(program);
        EXPECT_EQ(c.stage, metal->GetStage());
        EXPECT_EQ(c.supported, program->IsSupported());
        EXPECT_EQ(c.supported, metal->GetFunction() != nullptr);
        EXPECT_EQ(c.console, s_Console);
        // Deleted directly, since these programs were never set on the device and there is no
        // stage to clear.
        delete program;
    }
}

// Draws one 2 x 2 source into targets of another size and another format. Prepare picks the
// pipeline for the target's format and has to come before Draw, which encodes with what Prepare
// left behind.
TEST_F(GfxDeviceMetalTest, TheFinalBlitCoversTheTargetAndRebuildsItsPipelineOnlyForANewFormat)
{
    // Rows from the top: red, green / blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Ref<plat::mtl::Texture> source = NewTexture(PixelFormatRGBA8Unorm, 2, 2);
    ASSERT_TRUE(source->replaceRegion(Region::Make2D(0, 0, 2, 2), 0, texels, 8));
    const TextureID sourceId{0x7100};
    RegisterMetalTexture(sourceId, source.get());
    Ref<plat::mtl::Texture> same = NewTexture(PixelFormatRGBA8Unorm, 2, 2), large = NewTexture(PixelFormatRGBA8Unorm, 4, 4),
                 bgra = NewTexture(PixelFormatBGRA8Unorm, 2, 2);
    RenderSurfaceBase* surfaces[3];
    plat::mtl::Texture* textures[3] = {same.get(), large.get(), bgra.get()};
    for (int i = 0; i < 3; ++i)
    {
        // The surfaces are empty shells around textures that the test's own references keep alive;
        // they are given their texture two lines on.
        surfaces[i] = MetalNewDummySurface(true, static_cast<int>(textures[i]->width()), static_cast<int>(textures[i]->height()), false);
        surfaces[i]->flags = 0;
        MetalSetSurfaceTextures(surfaces[i], textures[i], nullptr);
    }
    MetalFinalBlit blit;
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    struct Step
    {
        int surface, builds;
    };
    // Same format twice: one pipeline; another format rebuilds it, and so does going back.
    const Step steps[] = {{0, 1}, {1, 1}, {2, 2}, {0, 3}};
    for (const Step& step : steps)
    {
        EXPECT_TRUE(blit.Prepare(LayerDevice(), surfaces[step.surface]));
        EXPECT_EQ(step.builds, blit.GetPipelineBuildCount());
        ASSERT_NE(nullptr, blit.GetPipeline());
        EXPECT_EQ("Final Blit", blit.GetPipeline()->label());
        blit.Draw(sourceId);
        // Each step is finished before the next, so the work is done by the time the textures are
        // read back below.
        FinishFrame();
    }
    SetConsoleLogCallback(nullptr);
    EXPECT_EQ("", s_Console);
    // The same size: every texel as it was, the top row on top (BGRA read back as B, G, R, A).
    const std::vector<uint8_t> exact = ReadBGRA(same.get());
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + 16), exact);
    const std::vector<uint8_t> swapped = ReadBGRA(bgra.get());
    const std::vector<uint8_t> expectedBGRA = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    EXPECT_EQ(expectedBGRA, swapped);
    // Twice the size: clamped corners keep their texel, the pixel between red and green blends them.
    const std::vector<uint8_t> scaled = ReadBGRA(large.get());
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + 4), std::vector<uint8_t>(scaled.begin(), scaled.begin() + 4));
    EXPECT_EQ(std::vector<uint8_t>(texels + 12, texels + 16), std::vector<uint8_t>(scaled.end() - 4, scaled.end()));
    // Pixel 1 of 4 has its centre at 1.5 / 4 * 2 = 0.75 source texels, between the centres of red
    // at 0.5 and green at 1.5. Linear filtering gives about three quarters red and one quarter
    // green; the test asks just for values strictly between the ends, as rounding may differ.
    EXPECT_GT(scaled[4], 0);
    EXPECT_LT(scaled[4], 255);
    EXPECT_GT(scaled[5], 0);
    EXPECT_LT(scaled[5], 255);

    // Without a source texture nothing is drawn, said once.
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    // The id has no entry in the texture table. Drawing with it twice must give the message once,
    // so a source that stays away does not flood the log.
    blit.Draw(TextureID{0x7101});
    blit.Draw(TextureID{0x7101});
    SetConsoleLogCallback(nullptr);
    EXPECT_EQ("Metal: final blit skipped: no source texture\n", s_Console);
    FinishFrame();
    RemoveMetalTextureEntry(sourceId);
    for (RenderSurfaceBase* surface : surfaces)
    {
        // The textures are detached before the surface is freed, as they belong to the references
        // held above and not to the surface.
        MetalSetSurfaceTextures(surface, nullptr, nullptr);
        device->DeallocRenderSurface(surface);
    }
}

// Renders a red clear into one face of a cube and then reads all six, so a clear that lands in the
// wrong slice shows as well as one that is lost. Out-of-range faces are clamped: 7 becomes 5 and
// -1 becomes 0.
TEST_F(GfxDeviceMetalTest, CubeFacesBeyondTheSixClampToTheirSlice)
{
    const struct
    {
        int face;
        uint32_t slice;
    } cases[] = {{7, 5}, {-1, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "face " << c.face);
        RenderSurfaceBase* cube = device->CreateRenderColorSurface(TextureID{}, 4, 4, 1, 1, kTexDimCube, 0, 0);
        ASSERT_NE(nullptr, cube);
        plat::mtl::Texture* texture = static_cast<RenderSurfaceMetal*>(cube)->texture;
        ASSERT_NE(nullptr, texture);
        ASSERT_EQ(TextureTypeCube, texture->textureType());
        const std::vector<uint8_t> black(4 * 4 * 4, 0);
        // A new texture's contents are undefined, so each slice is made black first; otherwise the
        // faces not rendered to could hold anything.
        for (uint32_t slice = 0; slice < 6; ++slice)
            ASSERT_TRUE(texture->replaceRegion(Region::Make2D(0, 0, 4, 4), 0, slice, black.data(), 16, 0));
        device->BeginFrame();
        RenderSurfaceSetup setup{};
        setup.color[0] = cube;
        setup.colorCount = 1;
        // The tests with 2D surfaces pass -1 here for no face; on a cube the same value selects
        // slice 0.
        setup.cubemapFace = c.face;
        device->SetRenderTargets(setup);
        device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        FinishFrame();
        for (uint32_t slice = 0; slice < 6; ++slice)
        {
            uint8_t px[4] = {};
            ASSERT_TRUE(texture->getBytes(px, 16, 0, Region::Make2D(1, 1, 1, 1), 0, slice));
            EXPECT_EQ(slice == c.slice ? 0xff : 0x00, px[2]) << "slice " << slice;  // BGRA: red third
        }
        device->DestroyRenderSurface(cube);
    }
}

// Feeds a serialised list of values to SetShadersThreadable and reads the constant ring. Each call
// writes the stage's values into a fresh block, and a parameter layout that does not fit its
// buffer turns the program unsupported instead of writing past the block.
TEST_F(GfxDeviceMetalTest, ShaderValuesLandInTheRingAndALayoutPastItsBufferIsRefusedOnce)
{
    GpuProgramParameters fits, past;
    fits.AddConstantBuffer("Globals", 32);
    fits.AddVectorParam(0, kMetalValueFloat, 4, "_Color", 0, nullptr);
    fits.AddVectorParam(16, kMetalValueHalf, 3, "_Half", 0, nullptr);
    past.AddConstantBuffer("Globals", 16);
    past.AddVectorParam(4, kMetalValueFloat, 4, "_Color", 0, nullptr);
    std::vector<uint8_t> values;
    auto put = [&](const void* p, size_t n) { values.insert(values.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    const int32_t none = 0, color = 0, half = 1, end = -1, textures = 0;
    const float c[4] = {1, 2, 3, 4}, h[4] = {1, -2, 0.5f, 9};
    // The list is 52 bytes: a zero, index 0 with four floats, index 1 with four floats, -1 as the
    // end mark, and a zero for the textures. The indices follow the order in which the parameters
    // were added. The half vector still takes four floats here, though three are used.
    put(&none, 4), put(&color, 4), put(c, 16), put(&half, 4), put(h, 16), put(&end, 4), put(&textures, 4);

    StartFrame();
    GpuProgramMetal vertex(kShaderGpuProgramMetalVS), refused(kShaderGpuProgramMetalVS);
    // Indexed by stage, with 1 for vertex and 2 for fragment. Entry 0 and those after the vertex
    // stage are null, so those stages get no program.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, &vertex};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &fits};
    const uint8_t* blocks[kShaderTypeCount] = {nullptr, values.data()};
    ConstantBufferRingMetal& ring = device->GetConstantRing();
    device->SetShadersThreadable(programs, parameters, blocks);
    const int32_t first = ring.used;
    const uint8_t* data = ring.StageData(1);
    float floats[4];
    std::memcpy(floats, data, 16);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), std::vector<float>(floats, floats + 4));
    // 1, -2 and 0.5 are 0x3C00, 0xC000 and 0x3800 as halves, low byte first. The vector has three
    // components, so six bytes are written and the 9 is dropped.
    const uint8_t halves[6] = {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38};
    EXPECT_EQ(0, std::memcmp(halves, data + 16, 6));
    EXPECT_TRUE(device->HasActiveShader(1));
    // Again without a draw: a second block, the first left as unused space.
    device->SetShadersThreadable(programs, parameters, blocks);
    // A 32-byte block advances the ring by one whole alignment step. The first block must not be
    // overwritten even though no draw used it.
    EXPECT_EQ(first + ConstantBufferRingMetal::kAlignment, ring.used);

    programs[1] = &refused;
    // Four floats at offset 4 end at byte 20, past the buffer's 16. The check is made on the
    // layout, so the values in the list do not matter.
    parameters[1] = &past;
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    device->SetShadersThreadable(programs, parameters, blocks);
    device->SetShadersThreadable(programs, parameters, blocks);
    SetConsoleLogCallback(nullptr);
    EXPECT_FALSE(refused.IsSupported());
    EXPECT_EQ("Metal: program not supported: parameter at offset 4 runs past its constant buffer of 16 bytes\n", s_Console);
    FinishFrame();
}

// The result buffer keeps the layout of the requested rectangle; clipping changes which of its
// texels are written and not where they go.
TEST_F(GfxDeviceMetalTest, ReadBackRectanglesAreClippedToTheSurface)
{
    // Red on top, blue in the bottom half.
    std::vector<uint8_t> pixels(64 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = &pixels[(y * 64 + x) * 4];
            p[0] = y < 16 ? 0x00 : 0xff;  // BGRA
            p[2] = y < 16 ? 0xff : 0x00;
            p[3] = 0xff;
        }
    ASSERT_TRUE(drawable->replaceRegion(Region::Make2D(0, 0, 64, 32), 0, pixels.data(), 64 * 4));
    StartFrame();
    // 16 x 8 from (-8, -4): only its upper right quarter, 8 x 4, lies on the screen.
    std::vector<uint8_t> shot(16 * 8 * 4, 0xEE);
    ASSERT_TRUE(device->CaptureScreenshot(-8, -4, 16, 8, shot.data()));
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 16; ++column)
        {
            const uint8_t* p = &shot[(row * 16 + column) * 4];
            const bool inside = row >= 4 && column >= 8;
            const std::vector<uint8_t> expected = inside ? std::vector<uint8_t>{0x00, 0x00, 0xff, 0xff} : std::vector<uint8_t>(4, 0xEE);
            EXPECT_EQ(expected, std::vector<uint8_t>(p, p + 4)) << "row " << row << " column " << column;
        }
    // Wholly outside: nothing read, nothing written.
    std::vector<uint8_t> none(4 * 4 * 4, 0xEE);
    // x = 64 is the first column past the right edge, so the intersection is empty and the call
    // reports false.
    EXPECT_FALSE(device->CaptureScreenshot(64, 0, 4, 4, none.data()));
    EXPECT_EQ(std::vector<uint8_t>(4 * 4 * 4, 0xEE), none);
}

// A float, a vector (as floats or halves) and a matrix from a sheet, a name the sheet lacks left as
// it was; tables with a value of their own list besides take the general path to the same bytes.
TEST_F(GfxDeviceMetalTest, SheetFloatsVectorsAndMatricesLandAtTheirOffsets)
{
    // The name table has to exist before the sheet and the parameters look up their names, and is
    // torn down after the sheet has been deleted.
    InitPropertyNameTable();
    const float vector[4] = {0.5f, 0.25f, 2, 8};
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 1);
    ShaderPropertySheet* sheet = NewSheetWithValues("_TScale", 3, "_TColor", vector, "_TMatrix", matrix);
    const struct
    {
        const char* name;
        int vectorType;
        bool ownValue;
    } cases[] = {{"floats", kMetalValueFloat, false}, {"halves", kMetalValueHalf, false}, {"with a value of the own list", kMetalValueFloat, true}};
    StartFrame();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GpuProgramParameters parameters;
        parameters.AddConstantBuffer("Globals", 128);
        parameters.AddVectorParam(0, kMetalValueFloat, 1, "_TScale", 0, nullptr);
        parameters.AddVectorParam(16, c.vectorType, 4, "_TColor", 0, nullptr);
        parameters.AddMatrixParam(32, kMetalValueFloat, "_TMatrix", 4, 4, 0, nullptr);
        // The sheet has no value of this name, so bytes 96 to 111 must keep their 0xEE.
        parameters.AddVectorParam(96, kMetalValueFloat, 4, "_TMissing", 0, nullptr);
        if (c.ownValue)
            parameters.AddVectorParam(0, kMetalValueFloat, 4, "_TOwn", -1, nullptr);
        std::unique_ptr<GpuProgramMetal> fragment(new GpuProgramMetal(kShaderGpuProgramMetalFS));
        GpuProgram* programs[kShaderTypeCount] = {nullptr, nullptr, fragment.get()};
        const GpuProgramParameters* stageParameters[kShaderTypeCount] = {nullptr, nullptr, &parameters};
        const uint8_t* values[kShaderTypeCount] = {};
        device->SetShadersThreadable(programs, stageParameters, values);
        uint8_t* block = device->GetConstantRing().StageData(2);
        // Filled after the block was set up and before the sheet is applied, so every byte that
        // differs from 0xEE afterwards comes from the sheet.
        std::memset(block, 0xEE, 128);
        device->ApplyShaderProperties(*sheet);

        // Expected layout: the float in bytes 0 to 3, the vector from 16, the matrix in 32 to 95,
        // and 0xEE elsewhere. As halves the vector takes 8 bytes and 24 to 31 stay untouched. The
        // own value gets no data here, so it must leave 4 to 15 alone although its offset is 0.
        std::vector<uint8_t> expected(128, 0xEE);
        const float scale = 3;
        std::memcpy(&expected[0], &scale, 4);
        if (c.vectorType == kMetalValueHalf)
        {
            // 0.5, 0.25, 2 and 8 as half floats; all four are exact, so comparing bytes is sound.
            const uint16_t halves[4] = {0x3800, 0x3400, 0x4000, 0x4800};
            std::memcpy(&expected[16], halves, 8);
        }
        else
            std::memcpy(&expected[16], vector, 16);
        std::memcpy(&expected[32], matrix, 64);
        EXPECT_EQ(expected, std::vector<uint8_t>(block, block + 128));
        // release() hands the program to the device, which destroys it and clears the stage; left
        // in the unique_ptr it would be deleted a second time.
        device->DestroyGpuProgram(fragment.release());
    }
    FinishFrame();
    DeleteSheet(sheet);
    CleanupPropertyNameTable();
}

// A sheet writes into the block that SetShadersThreadable opened for the stage, so the program has
// to be set first. After the program is destroyed, the device must not go on treating the stage as
// active.
TEST_F(GfxDeviceMetalTest, SheetValuesGoToTheCurrentBlockAndDestroyingAProgramClearsItsStage)
{
    InitPropertyNameTable();
    GpuProgramParameters parameters;
    parameters.AddConstantBuffer("Globals", 32);
    parameters.AddVectorParam(16, kMetalValueFloat, 4, "_SheetColor", 0, nullptr);
    ShaderPropertySheet* sheet = NewSheetWithVector("_SheetColor", 0.5f, 0.25f, 2, 8);
    StartFrame();
    GpuProgramMetal* fragment = new GpuProgramMetal(kShaderGpuProgramMetalFS);
    device->SetGpuProgramName(fragment, "Sample/Unlit Color");
    EXPECT_EQ("Sample/Unlit Color", fragment->GetName());
    GpuProgram* programs[kShaderTypeCount] = {nullptr, nullptr, fragment};
    const GpuProgramParameters* stageParameters[kShaderTypeCount] = {nullptr, nullptr, &parameters};
    const uint8_t* values[kShaderTypeCount] = {};
    device->SetShadersThreadable(programs, stageParameters, values);
    const int32_t used = device->GetConstantRing().used;
    device->ApplyShaderProperties(*sheet);
    // Deleted before the values are read: they have been copied into the ring, and the block does
    // not refer to the sheet.
    DeleteSheet(sheet);
    // Applying the sheet wrote in place. A changed value would mean that a new block had been
    // taken, and the values already in the current one would have been left behind.
    EXPECT_EQ(used, device->GetConstantRing().used);
    float written[4];
    std::memcpy(written, device->GetConstantRing().StageData(2) + 16, 16);
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 2, 8}), std::vector<float>(written, written + 4));

    EXPECT_TRUE(device->HasActiveShader(2));
    device->DestroyGpuProgram(fragment);
    EXPECT_FALSE(device->HasActiveShader(2));
    FinishFrame();
    CleanupPropertyNameTable();
}
}  // namespace metal_device_test
