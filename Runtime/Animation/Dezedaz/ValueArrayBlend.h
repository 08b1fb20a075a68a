#pragma once

// How animation nodes combine generic values: a weighted sum completed from defaults (mixers),
// layers laid one after another under their masks (layer mixers), and differences from a
// reference (additive clips). Bools are never blended. Every operation stays within the counts
// of all the arrays it is handed.

#include "Runtime/Animation/Dezedaz/ValueArray.h"

namespace dezedaz
{
// A first write sets the value's weight to 0 (ints: -1) and its value to zero; ints are a vote
// that the first input of the largest weight wins.
void AccumulateValueArray(ValueArray& output, ValueArrayWeight& outputWeights, ValueArrayMask& writtenMask, const ValueArray& input,
                          const ValueArrayMask& inputMask, float weight);
// The same as AccumulateValueArray onto a written mask that is all clear (a blend's first input),
// in one pass that reads neither the earlier values nor the earlier weights.
void AccumulateFirstValueArray(ValueArray& output, ValueArrayWeight& outputWeights, ValueArrayMask& writtenMask, const ValueArray& input,
                               const ValueArrayMask& inputMask, float weight);
// Written values of weight below 1 take the rest from the defaults (when given); written
// quaternions are normalised.
void FinishValueArrayBlend(ValueArray& output, const ValueArrayMask& writtenMask, const ValueArrayWeight& outputWeights,
                           const ValueArray* defaults);
// base is the default while the value's still-default flag is set, else the output so far.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                          ValueArray& output, ValueArrayMask& stillDefault, float weight);
// values -= reference (quaternions: conj(reference) * value, normalised); ints untouched.
void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// output += weight * (a - b) (quaternions: output * weighted(conj(b) * a, weight), normalised).
void AddWeightedValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, const ValueArrayMask& mask, float weight);

// normalize(w qx, w qy, w qz, qw): the rotation scaled toward identity by w.
float4 WeightedQuaternion(const float4& q, float w);
}  // namespace dezedaz
