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
        buffer->addCompletedHandler([frame](plat::mtl::CommandBuffer*) {
            GetMetalFrameState().completedFrame.store(frame, std::memory_order_release);
        });
    }
    return buffer;
}
