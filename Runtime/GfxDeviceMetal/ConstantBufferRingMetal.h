#pragma once

#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"

// Shader constants of every draw, sub-allocated from four 512 KiB shared buffers. A block holds
// the constant buffers of all stages of one draw; the next draw gets a copy of it to change.
struct ConstantBufferRingMetal
{
    static constexpr int32_t kBufferSize = 524288;
    static constexpr int32_t kAlignment = 256;
    static constexpr int kBufferCount = 4;
    static constexpr int kStageCount = 6;

    int32_t used = 0;                      // bytes of the current buffer before the current block
    int32_t stageOffsets[kStageCount] = {};  // within the current block
    int32_t blockSize = 0;
    plat::mtl::Buffer* buffers[kBufferCount] = {};  // owned
    uint8_t* contents = nullptr;
    int32_t current = 0;
    int32_t bufferFrames[kBufferCount] = {};

    void BeginFrame();
    void Rotate();
    void CloseBlock();
    void AddStageBuffer(int stage, int32_t size);
    void FinishLayout();
    // Stage 1's constants at vertex buffer 0, any other stage's (at stage 2's offset) at fragment buffer 0.
    void Bind(int stage, plat::mtl::RenderCommandEncoder& encoder) const;
    void CopyBlockForward();
    void Release();
    // CPU address of a stage's constants in the current block.
    uint8_t* StageData(int stage) const { return contents + used + stageOffsets[stage]; }
    plat::mtl::Buffer* CurrentBuffer() const { return buffers[current]; }
};
