#pragma once

#include <cstdint>

// The 155 float-curve attributes of the Animator class that drive root motion and humanoid poses;
// their positions index a clip's muscle data.
namespace dezedaz
{
constexpr int kClipMuscleAttributeCount = 155;
// Positions 0-6 are the motion transform, 7-13 the root transform; from 14 on, humanoid data.
constexpr int kLastRootAttribute = 13;

struct ClipMuscleAttributeHash
{
    int32_t index;
    uint32_t hash;
};

// Fills the name slots and their hashes (sorted by hash); idempotent.
void InitClipMuscleAttributes();
// The position whose name has that CRC-32, or -1. Builds the tables on first use.
int32_t FindClipMuscleAttribute(uint32_t hash);
bool CompareAttributeHash(const ClipMuscleAttributeHash& a, const ClipMuscleAttributeHash& b);

// The clip side's name for the lookup.
inline int32_t FindHumanCurveIndex(uint32_t hash) { return FindClipMuscleAttribute(hash); }
}  // namespace dezedaz
