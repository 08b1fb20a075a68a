#pragma once

// Blend tree constants (a node list whose leaves are clips) and the records a blend tree's
// evaluation works in.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Runtime/Math/Vector2.h"

namespace dezedaz
{
enum BlendTreeType : uint32_t
{
    kBlend1d = 0,
    kBlend2dSimpleDirectional = 1,
    kBlend2dFreeformDirectional = 2,
    kBlend2dFreeformCartesian = 3,
    kBlendDirect = 4,
};

struct Blend1dConstant
{
    uint32_t thresholdCount = 0;
    OffsetPtr<float> thresholds;
};

struct Blend2dNeighbourList
{
    uint32_t neighbourCount = 0;
    OffsetPtr<uint32_t> neighbours;
};

struct Blend2dConstant
{
    uint32_t positionCount = 0;
    OffsetPtr<Vector2f> positions;
    uint32_t magnitudeCount = 0;
    OffsetPtr<float> magnitudes;
    uint32_t pairVectorCount = 0;
    OffsetPtr<Vector2f> pairVectors;
    uint32_t pairAverageMagnitudeInverseCount = 0;
    OffsetPtr<float> pairAverageMagnitudeInverses;
    uint32_t neighbourListCount = 0;
    OffsetPtr<Blend2dNeighbourList> neighbourLists;
};

struct BlendDirectConstant
{
    uint32_t childParameterCount = 0;
    // 0xFFFFFFFF: none.
    OffsetPtr<uint32_t> childParameters;
    uint8_t normalize = 0;
};

struct BlendTreeNodeConstant
{
    uint32_t blendType = kBlend1d;
    uint32_t blendParameter = 0;
    uint32_t secondBlendParameter = 0;
    uint32_t childCount = 0;
    OffsetPtr<uint32_t> childIndices;
    OffsetPtr<Blend1dConstant> blend1dData;
    OffsetPtr<Blend2dConstant> blend2dData;
    OffsetPtr<BlendDirectConstant> blendDirectData;
    // The leaf's clip in the state machine's clip set; -1 for an inner node.
    int32_t clipIndex = -1;
    float durationFactor = 1.0f;
    float cycleOffset = 0.0f;
    uint8_t mirror = 0;
};

// Node 0 is the root; every node comes after its parent.
struct BlendTreeConstant
{
    uint32_t nodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> nodeList;
};

struct BlendTreeInput
{
    const ValueArrayConstant* parameters = nullptr;
    const ValueArray* values = nullptr;
};

struct BlendingClip
{
    float weight = 0.0f;
    // -1 marks a free record and ends the list.
    int32_t clipIndex = 0;
    float timeScale = 1.0f;
    uint8_t mirror = 0;
    float cycleOffset = 0.0f;
    uint32_t leafIndex = 0;
};

struct BlendTreeOutput
{
    BlendingClip* clips = nullptr;
    uint32_t capacity = 0;
    float blendedDuration = 0.0f;
};

struct BlendTreeWorkspace
{
    float* nodeWeights = nullptr;
    float* childWeights = nullptr;
    Vector2f* scratch = nullptr;
    uint32_t count = 0;
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

struct ControllerClipSet;

// Every node's weight into the workspace, the leaves with weight into the output (ended by a clip
// index of -1 unless full) and the blended duration. Allocates nothing.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const ControllerClipSet* clipSet);
// Child weights of one node kind, one per child.
void Blend1dWeights(const Blend1dConstant& data, float* weights, float x);
void Blend2dSimpleDirectionalWeights(const Blend2dConstant& data, float* weights, float x, float y);
void Blend2dFreeformDirectionalWeights(const Blend2dConstant& data, float* weights, Vector2f* scratch, float x, float y);
void Blend2dFreeformCartesianWeights(const Blend2dConstant& data, float* weights, Vector2f* scratch, float x, float y);
// Types 0 to 3; the direct type is the tree evaluation's.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
}  // namespace dezedaz
