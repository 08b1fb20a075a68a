#pragma once

// Skeletons (nodes in parent-before-child order, matched across skeletons by path ids), their
// poses as transforms or matrices, and the conversions between local and global poses.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Memory.h"

namespace dezedaz
{
struct SkeletonNode
{
    int32_t parentNode = -1;
    int32_t axesSlot = -1;
};

// The joint limit frame of a human bone.
struct alignas(16) Axes
{
    float4 preQ{0, 0, 0, 1};
    float4 postQ{0, 0, 0, 1};
    float4 sign{1, 1, 1, 1};
    float4 limitMin;
    float4 limitMax;
    float length = 1.0f;
    uint32_t type = 0;
};
static_assert(sizeof(Axes) == 96);

struct Skeleton
{
    uint32_t nodeCount = 0;
    OffsetPtr<SkeletonNode> nodeList;
    OffsetPtr<uint32_t> nodeHashes;
    uint32_t axesCount = 0;
    OffsetPtr<Axes> axesList;
};

struct SkeletonPose
{
    uint32_t nodeCount = 0;
    OffsetPtr<xform> transforms;
};
static_assert(sizeof(SkeletonPose) == 16 && alignof(SkeletonPose) == 8);

// Columns: x, y and z axes (rotation times scale), then the translation.
struct alignas(16) AffineMatrix
{
    float4 x{1, 0, 0, 0};
    float4 y{0, 1, 0, 0};
    float4 z{0, 0, 1, 0};
    float4 t{0, 0, 0, 0};
};

struct SkeletonMatrixPose
{
    uint32_t nodeCount = 0;
    OffsetPtr<AffineMatrix> matrices;
};

// Roots (parent -1) without axes, ids 0; the caller fills parents, ids and axes.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);

// The first node whose id is id, or -1.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
void BuildSkeletonIndexMap(int32_t* map, const Skeleton& from, const Skeleton& to);
void BuildReverseIndexMap(int32_t* reverse, const int32_t* map, const Skeleton& from, const Skeleton& to);

// Identity transforms (matrices) for every node; no array for a skeleton without nodes.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonMatrixPose* pose, memory::Allocator& allocator);

AffineMatrix MatrixOf(const xform& x);
void CopySkeletonPose(const SkeletonPose& from, SkeletonPose& to);
void SkeletonPoseToMatrices(const SkeletonPose& from, SkeletonMatrixPose& to);
void ScatterSkeletonPose(const SkeletonPose& from, SkeletonPose& to, uint32_t count, const int32_t* indices);
void ScatterSkeletonPoseToMatrices(const SkeletonPose& from, SkeletonMatrixPose& to, uint32_t count, const int32_t* indices);

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void ComputeGlobalMatrixPose(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);
// node and its ancestors up to top; the global transform of top's parent must be valid.
void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t top);
void ComputeGlobalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global, int32_t node, int32_t top);
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t top);
void ComputeLocalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& global, SkeletonMatrixPose& local, int32_t node, int32_t top);
void ComputeGlobalRotations(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t top);
void ComputeLocalRotations(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t top);
}  // namespace dezedaz
