#pragma once

// A humanoid clip's sampled curves turned into the node's human pose, relative to the clip's
// motion transform, with the step's root motion, feet, match target and feet speeds.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/ClipMuscle.h"

namespace dezedaz
{
// curveValues: one per curve (valueCount of them); curves beyond read as missing.
void EvaluateHumanClip(const ClipMuscleConstant& muscle, const ClipEvalInput& input, const float* curveValues, uint32_t valueCount,
                       MotionOutput& motion, HumanPose& pose, ClipMemory& memory);
}  // namespace dezedaz
