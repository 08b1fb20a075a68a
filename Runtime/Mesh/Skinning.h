#pragma once

// The CPU deformation of a skinned mesh: blend shapes added to the rest vertices, then a weighted
// blend of bone matrices, run as one job per renderer.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"

class GfxBuffer;
class SharedMeshData;
struct BlendShapeData;
struct MeshBlendShape;

// One skin job: a header, then the bone matrices, then the blend-shape weights, in one 64-byte
// aligned block. The header starts with the geometry-job data, so a device's geometry job hands
// its mapped buffer in as the output override.
struct SkinJobInfo
{
    GeometryJobData geometry;  // geometry.vertexData: output override
    int bonesPerVertex;
    const void* influences;
    int boneCount;
    const uint8_t* source;
    uint8_t* destination;
    int sourceStride;
    int destinationStride;
    int normalOffset;
    int tangentOffset;
    uint8_t hasNormals;
    uint8_t hasTangents;
    uint8_t gpu;
    int vertexCount;
    Matrix4x4f* boneMatrices;  // null when the record carries no matrix
    float* blendShapeWeights;
    int blendShapeCount;
    const BlendShapeData* blendShapes;
    JobFence dependency;
    SharedMeshData* meshData;  // released with the record
    GfxBuffer* skinBuffer;     // GPU skinning: the mesh's influence buffer

    // The matrix room inside the block (always at least one matrix).
    Matrix4x4f* MatrixStorage();

    static SkinJobInfo* Allocate(int boneCount, int blendShapeCount);
    static void Deform(SkinJobInfo& record);
    static void Release(SkinJobInfo* record);
};

namespace SkinJob
{
    // A zeroed header; bone matrices point into the block when there are bones.
    SkinJobInfo* Create(int boneCount, int blendShapeCount);
    // Waits for the dependency, drops the mesh-data reference, frees the block.
    void Destroy(SkinJobInfo* record);
    // The job function: output override, Execute, Destroy.
    void Run(void* record);
    void Execute(SkinJobInfo& record);
    // Portable kernels only (the vector ones are chosen by Execute where they apply).
    void ExecutePortable(SkinJobInfo& record);
}

// Copies the record's source to output, then adds every active channel's frames.
void ApplyBlendShapes(const SkinJobInfo& record, uint8_t* output);
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, const SkinJobInfo& record, uint8_t* output, float weight);

struct StridedPointer
{
    uint8_t* base;
    size_t stride;
};
struct ConstStridedPointer
{
    const uint8_t* base;
    size_t stride;
};
// Area-weighted vertex normals from triangles; zero normals stay zero.
void CalculateVertexNormals(ConstStridedPointer positions, const uint32_t* indices, uint32_t vertexCount, uint32_t triangleCount,
                            StridedPointer normals);
