/*
 * Turns a blend tree and the current parameter values into a list of weighted clips and one
 * blended duration. EvaluateBlendTree walks the nodes once in list order and hands each inner
 * node's weight down to its children, so it relies on every node standing after its parent. Child
 * weights come from the function for the node's kind, chosen by ComputeBlendNodeWeights, or from
 * the walk itself for the direct kind. The nodes take turns with the workspace's arrays, so one
 * workspace serves one evaluation at a time.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/BlendTree.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/Controller.h"

namespace dezedaz
{
namespace
{
bool AtOrigin(const Vector2f& p)
{
    return p.x == 0.0f && p.y == 0.0f;
}

// Interpolates linearly between child i and the neighbour on x's side, and gives 0 once x lies
// beyond that neighbour. With thresholds 0, 1, 3 and x = 1.5, child 1 gets (1.5 - 3) / (1 - 3) =
// 0.75, child 2 gets (1.5 - 1) / (3 - 1) = 0.25 and child 0 gets 0. The thresholds must ascend for
// this to hold.
float Blend1dChildWeight(const float* t, uint32_t n, uint32_t i, float x)
{
    float neighbour;
    if (x >= t[i])
    {
        if (i + 1 == n)
            return 1.0f;
        if (x > t[i + 1])
            return 0.0f;
        neighbour = t[i + 1];
    }
    else
    {
        if (i == 0)
            return 1.0f;
        if (x < t[i - 1])
            return 0.0f;
        neighbour = t[i - 1];
    }
    const float span = t[i] - neighbour;
    // Equal neighbouring thresholds leave no span to divide by.
    return span == 0.0f ? 1.0f : (x - neighbour) / span;
}

// Projects the input's offset from child i, an angle and a scaled magnitude, onto the pair's
// stored vector and takes the result from 1. No offset gives 1 and an offset equal to the pair
// vector gives 0; pair (1, 0) with offset (0.25, 0) gives 0.75. The caller must have filled
// scratch for both children first.
float FreeformDirectionalPairWeight(const Blend2dConstant& data, const Vector2f* scratch, uint32_t i, uint32_t j, bool inputAtOrigin)
{
    const uint32_t n = data.positionCount;
    const uint32_t k = i + j * n;
    const Vector2f& pair = data.pairVectors[k];
    float vx = pair.x;
    const float vy = pair.y;
    float a = scratch[i].x;
    const float r = scratch[i].y * data.pairAverageMagnitudeInverses[k];
    // A child at the origin has no direction, so the angle between the input and the other child
    // replaces the stored one. An input at the origin has no angle either; there the pair's own
    // angle stands in for the offset.
    if (AtOrigin(data.positions[i]))
        vx = scratch[j].x;
    else if (AtOrigin(data.positions[j]))
        vx = scratch[i].x;
    else if (vx == 0.0f || inputAtOrigin)
        a = vx;
    return 1.0f - (vy * r + vx * a) / (vy * vy + vx * vx);
}

// The parameter's current value, or false when the constant does not hold it.
bool ReadParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    if (input.values == nullptr)
        return false;
    const int32_t position = FindValueIndex(input.parameters, id);
    if (position < 0)
        return false;
    // The position found is not yet the value's slot: the entry's m_Index says where it lies in
    // the float array. When a check fails, value keeps what the caller put in it.
    const uint32_t index = input.parameters->m_ValueArray[static_cast<uint32_t>(position)].m_Index;
    if (index >= input.values->m_FloatCount)
        return false;
    value = input.values->m_FloatValues[index];
    return true;
}

// A leaf without a usable clip yields 0: it keeps its weight in the blend but adds no time to the
// duration.
float LeafClipLength(const ControllerClipSet* clipSet, int32_t clipIndex)
{
    if (clipSet == nullptr || clipIndex < 0 || static_cast<uint32_t>(clipIndex) >= clipSet->clipCount || clipSet->clipEntries == nullptr)
        return 0.0f;
    const AnimationClip* clip = clipSet->clipEntries[clipIndex].clip;
    const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
    return muscle != nullptr ? muscle->m_StopTime - muscle->m_StartTime : 0.0f;
}
}  // namespace

void Blend1dWeights(const Blend1dConstant& data, float* weights, float x)
{
    const uint32_t n = data.thresholdCount;
    if (n == 0 || weights == nullptr)
        return;
    const float* t = data.thresholds.Get();
    const float clamped = std::min(std::max(x, t[0]), t[n - 1]);
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = Blend1dChildWeight(t, n, i, clamped);
}

// Writes the input as a mix of the nearest child direction on either side and leaves the remainder
// to the centre. With children (1, 0) and (0, 1) and input (0.25, 0.5) the sides get 0.25 and 0.5,
// and 0.25 remains.
void Blend2dSimpleDirectionalWeights(const Blend2dConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.positionCount;
    if (weights == nullptr || n == 0)
        return;
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f* p = data.positions.Get();
    // An input at the origin has no direction to search by, so this case is settled before the
    // loop.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (AtOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        }
        std::fill(weights, weights + n, 1.0f / static_cast<float>(n));
        return;
    }

    int32_t centre = -1, sideA = -1, sideB = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i]))
        {
            // Two children at the centre cannot be told apart: nobody gets weight.
            if (centre >= 0)
                return;
            centre = static_cast<int32_t>(i);
            continue;
        }
        const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        const float dx = p[i].x / length, dy = p[i].y / length;
        // The input is not normalised; that scales every child's dot alike, so the largest still
        // marks the smallest angle. The sign of cross tells the side, and a child exactly in line
        // with the input counts for side B.
        const float dot = dx * x + dy * y;
        const float cross = dx * y - dy * x;
        if (cross > 0.0f)
        {
            if (dot > bestA)
            {
                bestA = dot;
                sideA = static_cast<int32_t>(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            sideB = static_cast<int32_t>(i);
        }
    }

    // Stays 1 when either side has no child, so the whole weight then goes to the centre step
    // below.
    float centreShare = 1.0f;
    if (sideA >= 0 && sideB >= 0)
    {
        const Vector2f& a = p[sideA];
        const Vector2f& b = p[sideB];
        // Solves wA * a + wB * b = input for the two weights by Cramer's rule.
        const float det = a.x * b.y - a.y * b.x;
        float wA = (b.y * x - b.x * y) / det;
        float wB = (a.x * y - a.y * x) / det;
        centreShare = 1.0f - wA - wB;
        // The input lies beyond the line joining the two children, so the centre gets nothing and
        // the sides are scaled to sum to 1: weights 1 and 3 become 0.25 and 0.75.
        if (centreShare < 0.0f)
        {
            const float sum = wA + wB;
            wA /= sum;
            wB /= sum;
            centreShare = 0.0f;
        }
        else if (centreShare > 1.0f)
        {
            wA = wB = 0.0f;
            centreShare = 1.0f;
        }
        weights[sideA] = wA;
        weights[sideB] = wB;
    }
    // Without a centre child its share is spread over all children, the two sides included. In the
    // example above, 0.25 over two children makes 0.375 and 0.625.
    if (centre >= 0)
        weights[centre] = centreShare;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += centreShare * (1.0f / static_cast<float>(n));
}

// Weighs children by angle and magnitude separately. Scratch first receives the input's offset
// from every child, since the pair weights in the second loop may read the entry of any neighbour.
void Blend2dFreeformDirectionalWeights(const Blend2dConstant& data, float* weights, Vector2f* scratch, float x, float y)
{
    const uint32_t n = data.positionCount;
    if (weights == nullptr || scratch == nullptr || n == 0)
        return;
    const Vector2f* p = data.positions.Get();
    const float inputLength = std::sqrt(x * x + y * y);
    const bool inputAtOrigin = x == 0.0f && y == 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        float angle = 0.0f;
        if (!inputAtOrigin && !AtOrigin(p[i]))
        {
            const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
            // Rounding can push the cosine slightly past 1, where acos would return NaN.
            const float c = std::clamp((p[i].x * x + p[i].y * y) / (inputLength * length), -1.0f, 1.0f);
            angle = std::acos(c);
            if (p[i].x * y - p[i].y * x < 0.0f)
                angle = -angle;
        }
        scratch[i] = Vector2f(angle, inputLength - data.magnitudes[i]);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // Starts from a limit that falls with the angle to the input: 1 straight ahead, about 0.5
        // at a right angle. Neighbours can only lower it, so the loop may stop at 0.
        float h = 1.0f + std::fabs(scratch[i].x) * -0.31830987f;
        const Blend2dNeighbourList& list = data.neighbourLists[i];
        for (uint32_t m = 0; m < list.neighbourCount; ++m)
        {
            const uint32_t j = list.neighbours[m];
            if (j >= n)
                continue;
            const float u = FreeformDirectionalPairWeight(data, scratch, i, j, inputAtOrigin);
            if (u <= 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::min(h, u);
        }
        weights[i] = h;
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    if (sum > 0.0f)
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= 1.0f / sum;
    else
        std::fill(weights, weights + n, 1.0f / static_cast<float>(n));
}

// Same scheme as the directional form, but with plain x and y offsets and no limit by angle.
void Blend2dFreeformCartesianWeights(const Blend2dConstant& data, float* weights, Vector2f* scratch, float x, float y)
{
    const uint32_t n = data.positionCount;
    if (weights == nullptr || scratch == nullptr || n == 0)
        return;
    const Vector2f* p = data.positions.Get();
    for (uint32_t i = 0; i < n; ++i)
        scratch[i] = Vector2f(x - p[i].x, y - p[i].y);
    for (uint32_t i = 0; i < n; ++i)
    {
        float h = 1.0f;
        const Blend2dNeighbourList& list = data.neighbourLists[i];
        for (uint32_t m = 0; m < list.neighbourCount; ++m)
        {
            const uint32_t j = list.neighbours[m];
            if (j == i || j >= n)
                continue;
            const uint32_t k = i + j * n;
            const Vector2f& pair = data.pairVectors[k];
            // With pair (2, 0), stored factor 0.25 and an input 0.5 to the right of child i, this
            // gives 1 - 1 * 0.25 = 0.75.
            const float u = 1.0f - (scratch[i].x * pair.x + scratch[i].y * pair.y) * data.pairAverageMagnitudeInverses[k];
            if (u < 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::min(h, u);
        }
        weights[i] = h;
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    // A point outside every band would divide by zero; share equally as the directional form does.
    if (sum > 0.0f)
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= 1.0f / sum;
    else
        std::fill(weights, weights + n, 1.0f / static_cast<float>(n));
}

// Writes one weight per threshold or position, whatever the node's childCount, so the array must
// hold that many. A node without data for its kind leaves the weights untouched; the caller has to
// clear them beforehand.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y)
{
    switch (node.blendType)
    {
        case kBlend1d:
            if (!node.blend1dData.IsNull())
                Blend1dWeights(*node.blend1dData, weights, x);
            break;
        case kBlend2dSimpleDirectional:
            if (!node.blend2dData.IsNull())
                Blend2dSimpleDirectionalWeights(*node.blend2dData, weights, x, y);
            break;
        case kBlend2dFreeformDirectional:
            if (!node.blend2dData.IsNull())
                Blend2dFreeformDirectionalWeights(*node.blend2dData, weights, workspace.scratch, x, y);
            break;
        case kBlend2dFreeformCartesian:
            if (!node.blend2dData.IsNull())
                Blend2dFreeformCartesianWeights(*node.blend2dData, weights, workspace.scratch, x, y);
            break;
        default:
            break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const ControllerClipSet* clipSet)
{
    for (uint32_t i = 0; i < output.capacity; ++i)
        output.clips[i].clipIndex = -1;
    output.blendedDuration = 0.0f;
    if (workspace.count > 0)
        workspace.nodeWeights[0] = 1.0f;
    if (tree.nodeCount == 0)
    {
        output.blendedDuration = 1.0f;
        return;
    }

    const uint32_t nodeCount = std::min(tree.nodeCount, workspace.count);
    uint32_t leafCounter = 0, outputCounter = 0;
    float weightSum = 0.0f;
    float* childWeights = workspace.childWeights;
    for (uint32_t nodeIndex = 0; nodeIndex < nodeCount; ++nodeIndex)
    {
        const BlendTreeNodeConstant& node = *tree.nodeList[nodeIndex];
        const float nodeWeight = workspace.nodeWeights[nodeIndex];
        if (node.clipIndex != -1)
        {
            // Leaves that no longer fit are left out of the duration and the weight sum too, so
            // both describe just the clips listed.
            if (nodeWeight > 0.0f && outputCounter < output.capacity)
            {
                const float length = LeafClipLength(clipSet, node.clipIndex);
                BlendingClip& record = output.clips[outputCounter++];
                record.weight = nodeWeight;
                record.clipIndex = node.clipIndex;
                // A factor of 2 makes the clip last twice as long, hence a time scale of 0.5. A
                // negative factor keeps its sign here, while the duration takes the absolute
                // value.
                record.timeScale = node.durationFactor == 0.0f ? 1.0f : 1.0f / node.durationFactor;
                record.cycleOffset = node.cycleOffset;
                record.mirror = node.mirror;
                record.leafIndex = leafCounter;
                output.blendedDuration += std::fabs(length * node.durationFactor) * nodeWeight;
                weightSum += nodeWeight;
            }
            // Counts leaves without weight as well, so a leaf's index does not shift as the
            // weights change.
            ++leafCounter;
            continue;
        }
        const uint32_t childCount = std::min(node.childCount, workspace.count);
        if (childCount == 0)
            continue;

        // Children of a node that cannot read its parameters get nothing rather than what the
        // previous node left in the shared array.
        std::fill(childWeights, childWeights + childCount, 0.0f);
        if (node.blendType == kBlendDirect)
        {
            const BlendDirectConstant* direct = node.blendDirectData.Get();
            float sum = 0.0f;
            for (uint32_t k = 0; k < childCount; ++k)
            {
                float value = 0.0f;
                if (direct != nullptr && k < direct->childParameterCount && direct->childParameters[k] != 0xFFFFFFFFu)
                    ReadParameter(input, direct->childParameters[k], value);
                childWeights[k] = value < 0.0f ? 0.0f : value;
                sum += value;
            }
            // Scales down only: 1.5 and 0.5 become 0.75 and 0.25, while a sum of 1 or less stays
            // as it is.
            if (direct != nullptr && sum > 1.0f && direct->normalize)
                for (uint32_t k = 0; k < childCount; ++k)
                    childWeights[k] /= sum;
        }
        else if (node.blendType <= kBlend2dFreeformCartesian)
        {
            float x = 0.0f, y = 0.0f;
            bool found = ReadParameter(input, node.blendParameter, x);
            if (found && node.blendType != kBlend1d)
                found = ReadParameter(input, node.secondBlendParameter, y);
            // The number of weights the node's kind will write, which may differ from childCount.
            // A kind that would overrun the shared arrays is not evaluated, and its children keep
            // 0.
            const uint32_t kindCount = node.blendType == kBlend1d ? (node.blend1dData.IsNull() ? 0 : node.blend1dData->thresholdCount)
                                                                  : (node.blend2dData.IsNull() ? 0 : node.blend2dData->positionCount);
            if (found && kindCount <= workspace.count)
                ComputeBlendNodeWeights(node, workspace, childWeights, x, y);
        }
        for (uint32_t k = 0; k < childCount; ++k)
        {
            const uint32_t child = node.childIndices[k];
            // Weights multiply down the tree: a child with 0.5 under a node with 0.5 gets 0.25.
            if (child < nodeCount)
                workspace.nodeWeights[child] = childWeights[k] * nodeWeight;
        }
    }

    // Makes the sum an average when the weights fall short of 1: a single 2 second clip at weight
    // 0.5 adds up to 1, and 1 / 0.5 restores 2. With no weight at all the duration is 1, as for an
    // empty tree.
    if (weightSum == 0.0f)
        output.blendedDuration = 1.0f;
    else if (weightSum < 1.0f)
        output.blendedDuration /= weightSum;
}
}  // namespace dezedaz
