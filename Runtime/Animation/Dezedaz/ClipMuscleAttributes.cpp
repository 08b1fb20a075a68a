/*
 * Builds the table of attribute names by position and finds a position from the CRC-32 of its
 * name. The table is a function-local static whose constructor fills the name slots first, then
 * hashes them and sorts the pairs. Positions must agree with the index constants in ClipMuscle.h,
 * because a found position is used to index a clip's muscle data.
 */
#include "Runtime/Animation/Dezedaz/ClipMuscleAttributes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"

namespace dezedaz
{
namespace
{
constexpr size_t kAttributeSlotSize = 128;

// Bounded copies and concatenations: an over-long name is cut at 127 characters.
void AppendName(char* slot, const char* text)
{
    // The slot must already hold a terminated string, which is why building a name starts with
    // CopyName.
    size_t length = std::strlen(slot);
    while (length < kAttributeSlotSize - 1 && *text != '\0')
        slot[length++] = *text++;
    slot[length] = '\0';
    slot[kAttributeSlotSize - 1] = '\0';
}

void CopyName(char* slot, const char* text)
{
    slot[0] = '\0';
    AppendName(slot, text);
}

// names is ordered by position; hashes is ordered by hash, so each pair carries its position
// along.
struct ClipMuscleAttributeTables
{
    char names[kClipMuscleAttributeCount][kAttributeSlotSize] = {};
    ClipMuscleAttributeHash hashes[kClipMuscleAttributeCount] = {};

    ClipMuscleAttributeTables()
    {
        static const char* const kMotionAndRoot[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
                                                       "RootT.x",   "RootT.y",   "RootT.z",   "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
        for (int i = 0; i < 14; ++i)
            CopyName(names[i], kMotionAndRoot[i]);
        static const char* const kT[3] = {".x", ".y", ".z"};
        static const char* const kQ[4] = {".x", ".y", ".z", ".w"};
        // Goal blocks start at 14 and take seven slots, translation in the first three and
        // rotation from the fourth, hence 17. Goal 1 with c = 2 writes its rotation's .z to slot
        // 26.
        for (int g = 0; g < kHumanGoalCount; ++g)
        {
            char translation[kAttributeSlotSize], rotation[kAttributeSlotSize];
            CopyName(translation, HumanBoneName(HumanGoalBone(g)));
            AppendName(translation, "T");
            CopyName(rotation, HumanBoneName(HumanGoalBone(g)));
            AppendName(rotation, "Q");
            for (int c = 0; c < 3; ++c)
            {
                CopyName(names[14 + 7 * g + c], translation);
                AppendName(names[14 + 7 * g + c], kT[c]);
            }
            for (int c = 0; c < 4; ++c)
            {
                CopyName(names[17 + 7 * g + c], rotation);
                AppendName(names[17 + 7 * g + c], kQ[c]);
            }
        }
        for (int m = 0; m < kHumanMuscleCount; ++m)
            CopyName(names[42 + m], HumanMuscleName(m));
        // Each hand has 20 slots, 94 to 113 and 114 to 133, with the degrees of freedom of one
        // finger side by side.
        const struct
        {
            const char* prefix;
            int first;
        } hands[2] = {{"LeftHand.", 94}, {"RightHand.", 114}};
        for (const auto& hand : hands)
            for (int f = 0; f < kFingerCount; ++f)
                for (int d = 0; d < kFingerDoFCount; ++d)
                {
                    char* slot = names[hand.first + kFingerDoFCount * f + d];
                    CopyName(slot, hand.prefix);
                    AppendName(slot, FingerName(f));
                    AppendName(slot, ".");
                    AppendName(slot, FingerDoFName(d));
                }
        for (int t = 0; t < kHumanTDoFCount; ++t)
            for (int c = 0; c < 3; ++c)
            {
                // Entry 2 with c = 1 lands in slot 141.
                char* slot = names[134 + 3 * t + c];
                CopyName(slot, HumanBoneName(HumanTDoFBone(t)));
                AppendName(slot, "TDOF");
                AppendName(slot, kT[c]);
            }
        // Has to come before the first CRC32OfText call below.
        InitializeCRC32Table();
        // Runs after every slot is filled: the hash covers the finished name, so any change in
        // spelling changes the lookup key.
        for (int i = 0; i < kClipMuscleAttributeCount; ++i)
            hashes[i] = ClipMuscleAttributeHash{i, CRC32OfText(names[i])};
        std::sort(hashes, hashes + kClipMuscleAttributeCount, &CompareAttributeHash);
    }
};

// The language guarantees a single construction, even when several threads arrive first together;
// afterwards the tables are const and need no lock.
const ClipMuscleAttributeTables& GetClipMuscleAttributeTables()
{
    static const ClipMuscleAttributeTables tables;
    return tables;
}
}  // namespace

bool CompareAttributeHash(const ClipMuscleAttributeHash& a, const ClipMuscleAttributeHash& b)
{
    return a.hash < b.hash;
}

// Calling this early moves the cost of building the tables out of the first lookup.
void InitClipMuscleAttributes()
{
    GetClipMuscleAttributeTables();
}

// Walks up to 155 pairs and returns the position stored in the pair, not the place in the sorted
// array. A hash that matches no name gives -1, the same value that marks an unbound curve.
int32_t FindClipMuscleAttribute(uint32_t hash)
{
    for (const ClipMuscleAttributeHash& pair : GetClipMuscleAttributeTables().hashes)
        if (pair.hash == hash)
            return pair.index;
    return -1;
}
}  // namespace dezedaz
