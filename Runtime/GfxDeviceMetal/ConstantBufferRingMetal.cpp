/*
 * Sub-allocates shader constants for draws from a ring of four Metal buffers. For a new layout the
 * order is CloseBlock, AddStageBuffer for each stage, then FinishLayout; only after that are
 * StageData addresses final, because FinishLayout may move the block to another buffer.
 * CopyBlockForward instead keeps the layout and carries the values to a fresh block.
 */
#include "Runtime/GfxDeviceMetal/ConstantBufferRingMetal.h"

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDeviceMetal/MetalFrameState.h"

void ConstantBufferRingMetal::BeginFrame()
{
    Rotate();
    std::memset(stageOffsets, 0, sizeof(stageOffsets));
    blockSize = 0;
}

// Moves to the next buffer, reusing it only if the GPU has completed the frame that last took it:
// a buffer stamped 8 is replaced while completedFrame is 7. The layout is untouched, so a block
// already laid out simply starts at offset 0 of the new buffer.
void ConstantBufferRingMetal::Rotate()
{
    MetalFrameState& state = GetMetalFrameState();
    const int32_t frame = state.frameNumber.load(std::memory_order_acquire);
    current = (current + 1) % kBufferCount;
    plat::mtl::Buffer*& buffer = buffers[current];
    // The GPU may still read a buffer taken into use in a frame it has not completed.
    if (buffer == nullptr || bufferFrames[current] > state.completedFrame.load(std::memory_order_acquire))
    {
        if (buffer != nullptr)
            buffer->release();  // command buffers that use it keep their own reference
        buffer = state.device != nullptr ? state.device->newBufferWithLength(kBufferSize).detach() : nullptr;
        if (buffer != nullptr)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "ConstBuffer_%i", frame);
            buffer->setLabel(label);
        }
    }
    bufferFrames[current] = frame;
    contents = buffer != nullptr ? static_cast<uint8_t*>(buffer->contents()) : nullptr;
    used = 0;
}

void ConstantBufferRingMetal::CloseBlock()
{
    used += blockSize;
    blockSize = 0;
    std::memset(stageOffsets, 0, sizeof(stageOffsets));
}

// Places the stage at the current end and rounds that end up to 256. Sizes 300 and 100 give
// offsets 0 and 512 and a block of 768 bytes.
void ConstantBufferRingMetal::AddStageBuffer(int stage, int32_t size)
{
    if (stage < 0 || stage >= kStageCount)
        return;
    stageOffsets[stage] = blockSize;
    blockSize = (blockSize + size + kAlignment - 1) / kAlignment * kAlignment;
}

void ConstantBufferRingMetal::FinishLayout()
{
    blockSize = (blockSize + kAlignment - 1) / kAlignment * kAlignment;
    // A block may end exactly at the buffer's end: with 524032 bytes used, 256 more fit, while 512
    // rotate.
    if (used + blockSize > kBufferSize)
        Rotate();
}

void ConstantBufferRingMetal::Bind(int stage, plat::mtl::RenderCommandEncoder& encoder) const
{
    plat::mtl::Buffer* buffer = CurrentBuffer();
    if (buffer == nullptr)
        return;
    if (stage == 1)
        encoder.setVertexBuffer(buffer, static_cast<size_t>(used + stageOffsets[1]), 0);
    else
        encoder.setFragmentBuffer(buffer, static_cast<size_t>(used + stageOffsets[2]), 0);
}

void ConstantBufferRingMetal::CopyBlockForward()
{
    if (blockSize == 0 || contents == nullptr)
        return;
    // The source address is taken before `used` advances or a rotation changes `contents`. Stage
    // offsets stay as they are, so StageData then points into the copy and the earlier draw's
    // constants remain unchanged.
    const uint8_t* old = contents + used;
    plat::mtl::Buffer* previous = buffers[current];
    previous->retain();  // the copy reads it even when the rotation replaces it
    used += blockSize;
    if (used + blockSize > kBufferSize)
        Rotate();
    if (contents != nullptr)
        std::memmove(contents + used, old, static_cast<size_t>(blockSize));
    previous->release();
}

void ConstantBufferRingMetal::Release()
{
    for (int i = 0; i < kBufferCount; ++i)
    {
        if (buffers[i] != nullptr)
            buffers[i]->release();
        buffers[i] = nullptr;
        bufferFrames[i] = 0;
    }
    current = 0;
    contents = nullptr;
    used = 0;
    blockSize = 0;
    std::memset(stageOffsets, 0, sizeof(stageOffsets));
}
