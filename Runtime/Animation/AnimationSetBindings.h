#pragma once

// The merged bindings of a list of clips: one value slot per property any clip animates, the
// transform properties every clip holds at one value last with those values, and per clip the
// map from slots to its curves.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Controller.h"
#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Serialize/GenericBinding.h"

class AnimationClip;

struct TransformBindingKey
{
    uint32_t path;
    uint32_t attribute;  // 1 position, 2 rotation, 3 scale, 4 Euler rotation
};

// Kinds of merged entries, as the value types of the clip set's value constants.
enum AnimationSetEntryKind : uint32_t
{
    kSetFloatEntry = 1,
    kSetObjectReferenceEntry = 3,
    kSetPositionEntry = 6,
    kSetRotationEntry = 7,
    kSetScaleEntry = 8,
    kSetNoSlotEntry = 10,
};

struct AnimationSetBindings
{
    uint32_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint32_t objectReferenceBindingCount = 0;
    GenericBinding* objectReferenceBindings = nullptr;
    // The transform bindings before this index are animated by some clip; the rest are constant.
    uint32_t animatedTransformCount = 0;
    uint32_t transformBindingCount = 0;
    TransformBindingKey* transformBindings = nullptr;
    // Per constant transform binding, in order, its values (3 or 4 floats, 1 for other attributes).
    uint32_t constantValueCount = 0;
    float* constantValues = nullptr;
    dezedaz::ControllerClipSet* clipSet = nullptr;
};

// Values a transform binding of this attribute takes (position 3, rotation 4, scale 3, Euler 3).
uint32_t TransformAttributeValueCount(uint32_t attribute);
// Values a binding takes in its clip's curves.
uint32_t BindingValueCount(const GenericBinding& binding);

// Clip entries may be null; only clips with a muscle clip take part.
AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, uint32_t clipCount, dezedaz::memory::Allocator& allocator);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, dezedaz::memory::Allocator& allocator);
// The name the animator's side uses.
inline AnimationSetBindings* CreateAnimationSetFromClips(AnimationClip* const* clips, uint32_t clipCount, dezedaz::memory::Allocator& allocator)
{
    return CreateAnimationSetBindings(clips, clipCount, allocator);
}
