/*
 * Keeps one command buffer per frame, created on first request and handed over once for
 * committing. Handing it over also registers a completion handler that publishes the frame number,
 * and files the buffer in a four-slot history. MetalWaitForFrame checks the published number first
 * and then falls back on that history.
 */
#include "Runtime/GfxDeviceMetal/MetalFrameState.h"

MetalFrameState& GetMetalFrameState()
{
    static MetalFrameState state;
    return state;
}

plat::mtl::CommandBuffer* MetalAcquireCommandBuffer()
{
    MetalFrameState& state = GetMetalFrameState();
    if (state.commandBuffer == nullptr && state.queue != nullptr)
        state.commandBuffer = state.queue->commandBuffer().detach();
    return state.commandBuffer;
}

plat::mtl::CommandBuffer* MetalCurrentCommandBuffer() { return MetalAcquireCommandBuffer(); }

plat::mtl::Ref<plat::mtl::CommandBuffer> MetalTakeFrameCommandBuffer()
{
    MetalFrameState& state = GetMetalFrameState();
    plat::mtl::Ref<plat::mtl::CommandBuffer> buffer(state.commandBuffer);
    state.commandBuffer = nullptr;
    if (buffer)
    {
        const int32_t frame = state.frameNumber.load(std::memory_order_acquire);
        // The number is captured by value, since the state's counter may have moved on by the time
        // the GPU finishes.
        buffer->addCompletedHandler([frame](plat::mtl::CommandBuffer*) {
            GetMetalFrameState().completedFrame.store(frame, std::memory_order_release);
        });
        // Frame 6 uses slot 2 and pushes out frame 2; the stored number lets a later wait for
        // frame 2 notice that.
        const int slot = frame & 3;
        if (state.recentFrames[slot] != nullptr)
            state.recentFrames[slot]->release();
        buffer->retain();
        state.recentFrames[slot] = buffer.get();
        state.recentFrameNumbers[slot] = frame;
    }
    return buffer;
}

void MetalWaitForFrame(int32_t frame)
{
    MetalFrameState& state = GetMetalFrameState();
    if (state.completedFrame.load(std::memory_order_acquire) >= frame)
        return;
    const int slot = frame & 3;
    plat::mtl::CommandBuffer* buffer = state.recentFrames[slot];
    if (buffer == nullptr || state.recentFrameNumbers[slot] != frame || buffer->status() < plat::mtl::CommandBufferStatusCommitted)
        return;
    buffer->waitUntilCompleted();
}
