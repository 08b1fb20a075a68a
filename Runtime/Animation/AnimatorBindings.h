#pragma once

// An animation set's bindings attached to one hierarchy of transforms: the transform of every
// path, every float and object-reference property bound, their current values read as defaults,
// constant transform bindings that already hold their values dropped, and the evaluated values
// written back each frame. Bound objects that are destroyed are forgotten at once.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Dezedaz/Avatar.h"
#include "Runtime/Animation/Dezedaz/Controller.h"

class Transform;

struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t nodeIndex;
};

// The root's entry, then its children's, depth first in child order. Each entry's node index is
// the index of its path hash among ids (-1 when absent).
void CollectTransformPaths(Transform& root, uint32_t crcState, std::vector<TransformPathEntry>& out, const uint32_t* ids, uint32_t idCount,
                           bool isRoot = true);

struct ExposedTransform
{
    Transform* transform;
    int32_t pathNodeIndex;
    int32_t boundNodeIndex;
};

struct SkeletonTransformBindings
{
    // One per avatar skeleton node (full hierarchy), null where unbound.
    uint32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr;
    uint32_t bindingFlags = 0;
    int32_t gameObjectID = 0;
    // The root's children that the avatar names (optimised hierarchy).
    uint32_t exposedCount = 0;
    ExposedTransform* exposed = nullptr;
    dezedaz::SkeletonPose* pose = nullptr;
};

SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const dezedaz::AvatarConstant& avatar, dezedaz::memory::Allocator& allocator);
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const dezedaz::AvatarConstant& avatar, dezedaz::memory::Allocator& allocator);
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, dezedaz::memory::Allocator& allocator);
// Local position and normalised local rotation of each node from firstNode on that has a
// transform, stored directly with change bits 1 and 2.
void WriteSkeletonPoseToTransforms(const SkeletonTransformBindings& bindings, const dezedaz::SkeletonPose& pose, uint32_t firstNode);

struct BoundTransform
{
    uint32_t attribute;  // 1 position, 2 rotation, 3 scale, 4 Euler rotation
    Transform* transform;
};

// Consecutive float properties that are plain float fields of one object (not a RectTransform):
// written in one pass, with one change test and notification for the run. The pass goes through
// the fields in address order, in spans of adjacent fields: stores that follow each other in
// memory, whatever order the value slots come in.
struct BoundFloatRun
{
    uint32_t first;
    uint32_t count;
    uint32_t firstSpan;
    uint32_t spanCount;
};

// `count` adjacent fields from `fields` on, taking the values of the slots listed from
// `firstSource` on in the set's source list, or of the `count` slots from `slot` on when those
// follow each other as well (slot is kGatheredFloatSpan otherwise).
struct BoundFloatSpan
{
    float* fields;
    uint32_t count;
    uint32_t firstSource;
    uint32_t slot;
};
constexpr uint32_t kGatheredFloatSpan = 0xffffffffu;

struct AnimatorBoundValues
{
    dezedaz::ValueArray* values = nullptr;
    dezedaz::ValueArrayMask* mask = nullptr;
    const dezedaz::AvatarConstant* avatar = nullptr;
    const dezedaz::ControllerConstant* controller = nullptr;
    const dezedaz::ControllerClipSet* clipSet = nullptr;
    // One per avatar skeleton node.
    uint32_t nodeCount = 0;
    dezedaz::TransformValueBinding* nodeSlots = nullptr;
    // One per controller layer.
    uint32_t layerCount = 0;
    uint8_t* layerFlags = nullptr;
};

struct AnimatorBoundSet
{
    uint32_t transformCount = 0;
    BoundTransform* transforms = nullptr;
    uint32_t floatCount = 0;
    BoundProperty* floats = nullptr;
    // The runs in order, their spans, and the spans' value slots, resolved at bind time.
    uint32_t floatRunCount = 0;
    BoundFloatRun* floatRuns = nullptr;
    uint32_t floatSpanCount = 0;
    BoundFloatSpan* floatSpans = nullptr;
    uint16_t* floatSources = nullptr;
    uint32_t objectReferenceCount = 0;
    BoundProperty* objectReferences = nullptr;
    // Optimised hierarchy: per exposed transform, whether a scale binding reaches it.
    uint32_t scaleInheritsCount = 0;
    uint8_t* scaleInheritsMask = nullptr;
    // 3 when a transform is bound, 11 when a bound one is a scale.
    int32_t changeMask = 0;
    uint8_t rectTransform = 0;
    uint8_t constantsTrimmed = 0;
    AnimatorBoundValues* values = nullptr;
    int32_t rootPositionSlot = -1;
    int32_t rootRotationSlot = -1;
    int32_t rootScaleSlot = -1;
};

AnimatorBoundSet* BindAnimationSetToHierarchy(const AnimationSetBindings& set, Transform& root, const dezedaz::AvatarConstant& avatar,
                                              const dezedaz::ControllerConstant* controller, bool allowConstantOptimization,
                                              dezedaz::memory::Allocator& allocator);
AnimatorBoundSet* BindAnimationSetToOptimizedHierarchy(const AnimationSetBindings& set, Transform& root, const dezedaz::AvatarConstant& avatar,
                                                       const dezedaz::ControllerConstant* controller, const SkeletonTransformBindings& exposed,
                                                       bool allowConstantOptimization, dezedaz::memory::Allocator& allocator);
void DestroyAnimatorBoundSet(AnimatorBoundSet* bound, dezedaz::memory::Allocator& allocator);

// Per frame: transforms (the excluded one skipped), the root's own slots, floats and object
// references. No transform change is announced here; flush the top transforms afterwards.
void WriteBoundTransforms(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values, const Transform* excluded);
void WriteRootTransformValues(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values, Transform& root, bool skipPositionAndRotation);
bool HasRootTransformValues(const AnimatorBoundSet& bound, bool skipPositionAndRotation);
void WriteBoundFloats(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values);
void WriteBoundObjectReferences(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values);

// The names the animator's side uses.
inline AnimatorBoundSet* CreateGenericBindings(const AnimationSetBindings& set, Transform& root, const dezedaz::AvatarConstant& avatar,
                                               const dezedaz::ControllerConstant* controller, bool allowConstantOptimization,
                                               dezedaz::memory::Allocator& allocator)
{
    return BindAnimationSetToHierarchy(set, root, avatar, controller, allowConstantOptimization, allocator);
}
inline AnimatorBoundSet* CreateGenericBindingsOptimized(const AnimationSetBindings& set, Transform& root, const dezedaz::AvatarConstant& avatar,
                                                        const dezedaz::ControllerConstant* controller, const SkeletonTransformBindings& exposed,
                                                        bool allowConstantOptimization, dezedaz::memory::Allocator& allocator)
{
    return BindAnimationSetToOptimizedHierarchy(set, root, avatar, controller, exposed, allowConstantOptimization, allocator);
}
inline SkeletonTransformBindings* BindSkeletonOptimized(Transform& root, const dezedaz::AvatarConstant& avatar, dezedaz::memory::Allocator& allocator)
{
    return BindExposedTransforms(root, avatar, allocator);
}
inline void FreeGenericBindings(AnimatorBoundSet* bound, dezedaz::memory::Allocator& allocator) { DestroyAnimatorBoundSet(bound, allocator); }
inline void WriteRootValues(const AnimatorBoundSet& b, const dezedaz::ValueArray& v, Transform& root, bool skip) { WriteRootTransformValues(b, v, root, skip); }
inline void WriteTransformValues(const AnimatorBoundSet& b, const dezedaz::ValueArray& v, const Transform* skip) { WriteBoundTransforms(b, v, skip); }
inline void WriteFloatValues(const AnimatorBoundSet& b, const dezedaz::ValueArray& v) { WriteBoundFloats(b, v); }
inline void WriteDiscreteValues(const AnimatorBoundSet& b, const dezedaz::ValueArray& v) { WriteBoundObjectReferences(b, v); }
