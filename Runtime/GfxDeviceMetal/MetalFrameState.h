#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

// A render surface of the Metal device: the engine's head, then the texture and the second
// texture (the resolve texture of a multisample colour surface, the stencil texture of a depth
// surface). Both references are owned; the record is zeroed when allocated.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    plat::mtl::Texture* texture;
    plat::mtl::Texture* secondTexture;
};

// Pass states: targets set and no pass open, a pass open, the pass ended (back buffer current).
enum MetalPassState : int32_t { kMetalPassTargetsSet = 0, kMetalPassOpen = 1, kMetalPassEnded = 2 };

// The device's process-wide state: there is one Metal device per process, and the application
// layer's frame code reaches this record without going through the device object.
struct MetalFrameState
{
    RenderSurfaceSetup renderTargets{};
    RectInt viewport{0, 0, 0, 0};  // target pixels, row 0 at the top
    RectInt scissor{0, 0, 0, 0};
    int32_t passState = kMetalPassTargetsSet;
    plat::mtl::Device* device = nullptr;         // retained for the life of the process
    plat::mtl::CommandQueue* queue = nullptr;
    plat::mtl::CommandBuffer* commandBuffer = nullptr;  // the frame's, until handed over
    plat::mtl::RenderCommandEncoder* encoder = nullptr;  // the open pass's
    // Incremented with a full barrier at each surface frame start.
    std::atomic<int32_t> frameNumber{0};
    // Written by the completion thread of a frame's command buffer, read without a lock: a stale
    // value only makes the constant ring take a new buffer.
    std::atomic<int32_t> completedFrame{0};
    // The command buffers of the last frames handed over, by frame number modulo 4 (retained), so
    // a buffer slot the GPU may still read can be waited for.
    plat::mtl::CommandBuffer* recentFrames[4] = {};
    int32_t recentFrameNumbers[4] = {};
    // The main display's system buffers as the engine sees them.
    RenderSurfaceMetal backBufferColor{};
    RenderSurfaceMetal backBufferDepth{};
    plat::mtl::Texture* placeholder = nullptr;  // kept for the process
};

MetalFrameState& GetMetalFrameState();

// The frame's command buffer, made from the state's queue when there is none (none without a queue).
plat::mtl::CommandBuffer* MetalAcquireCommandBuffer();
// The frame's command buffer, on which the application layer schedules its drawables' presentation.
plat::mtl::CommandBuffer* MetalCurrentCommandBuffer();
// Hands the frame's command buffer to the caller, who commits it; the state keeps none. When it
// completes, the frame number of this moment becomes the completed frame.
plat::mtl::Ref<plat::mtl::CommandBuffer> MetalTakeFrameCommandBuffer();
// Returns once the GPU has completed `frame` (at once when it has, or when that frame's command
// buffer is unknown or was never committed).
void MetalWaitForFrame(int32_t frame);
