#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"

// The device's process-wide state: there is one Metal device per process, and the application
// layer's frame code reaches this record without going through the device object.
struct MetalFrameState
{
    plat::mtl::Device* device = nullptr;         // retained for the life of the process
    plat::mtl::CommandQueue* queue = nullptr;
    plat::mtl::CommandBuffer* commandBuffer = nullptr;  // the frame's, until handed over
    // Incremented with a full barrier at each surface frame start.
    std::atomic<int32_t> frameNumber{0};
    // Written by the completion thread of a frame's command buffer, read without a lock: a stale
    // value only makes the constant ring take a new buffer.
    std::atomic<int32_t> completedFrame{0};
};

MetalFrameState& GetMetalFrameState();

// The frame's command buffer, made from the state's queue when there is none (none without a queue).
plat::mtl::CommandBuffer* MetalAcquireCommandBuffer();
// The frame's command buffer, on which the application layer schedules its drawables' presentation.
plat::mtl::CommandBuffer* MetalCurrentCommandBuffer();
// Hands the frame's command buffer to the caller, who commits it; the state keeps none. When it
// completes, the frame number of this moment becomes the completed frame.
plat::mtl::Ref<plat::mtl::CommandBuffer> MetalTakeFrameCommandBuffer();
