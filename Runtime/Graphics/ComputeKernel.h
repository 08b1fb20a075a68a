#pragma once

#include <cstdint>
#include <vector>

// What a compute program declares, as the device reflects it from the linked program.

// One loose uniform or constant-buffer member. kind: 0 float, 1 integer, other unsigned.
struct ComputeUniformParam
{
    int32_t nameID;
    int32_t arraySize;
    int32_t location;  // uniform location, or byte offset in a constant buffer
    int32_t rowCount;
    int32_t kind;
    int32_t columnCount;
};

struct ComputeUniformList
{
    std::vector<ComputeUniformParam> uniforms;
};

struct ComputeConstantBuffer
{
    int32_t nameID;
    int32_t size;
    std::vector<ComputeUniformParam> uniforms;
};

struct ComputeConstantBufferList
{
    std::vector<ComputeConstantBuffer> buffers;
};

// The kernel's resources: textures and their samplers side by side, storage buffers, random-write
// targets and constant-buffer binding points.
struct ComputeResourceList
{
    struct Texture
    {
        int32_t nameID;
        uint32_t binding;  // low 16 bits: the texture unit
    };
    struct Sampler
    {
        int32_t kind;  // 4: none
        int32_t unit;
    };
    struct Buffer
    {
        int32_t nameID;
        int32_t binding;
        int32_t counterBinding;  // -1 none
        int32_t counterOffset;
    };
    struct ConstantBufferBinding
    {
        int32_t nameID;
        int32_t bindPoint;
    };
    std::vector<Texture> textures;
    std::vector<Sampler> samplers;
    std::vector<Buffer> buffers;
    std::vector<Buffer> randomWrites;
    std::vector<ConstantBufferBinding> constantBufferBindings;
};
