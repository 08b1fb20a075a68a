#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/PackedBitVector.h"

class Mesh;

// Bit sizes of one mesh-compression level: positions, normals and tangents, texture coordinates,
// colours. Level 0 (no compression) holds -1 in every column.
struct MeshCompressionBitSizes
{
    int32_t positions;
    int32_t normals;
    int32_t uvs;
    int32_t colors;
};
MeshCompressionBitSizes GetMeshCompressionBitSizes(int level);

// The stored form of a mesh with a compression level: vertex, skin and index data as packed vectors.
struct CompressedMesh
{
    static constexpr const char* kTransferTypeName = "CompressedMesh";
    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorFloat m_FloatColors;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    uint32_t m_UVInfo = 0;

    // Fills an empty record from the mesh.
    void Compress(const Mesh& mesh, const MeshCompressionBitSizes& bitSizes);
    // Rebuilds the mesh's indices, vertices and skin; false, with "Corrupt compressed mesh" logged
    // and the mesh unchanged, when the record's counts disagree.
    bool Decompress(Mesh& mesh) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};

// A rotation curve of an animation clip: the path of the animated transform and its keys.
struct QuaternionCurve
{
    static constexpr const char* kTransferTypeName = "QuaternionCurve";
    std::string path;
    AnimationCurveTpl<Quaternionf> curve;
    // The legacy animation binding's identity hash, 0 until computed; not stored.
    int32_t hash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

// A rotation curve in packed form: key times in hundredths of a second from an origin, rotations
// in 32 bits, slopes in 6 bits.
struct CompressedAnimationCurve
{
    static constexpr const char* kTransferTypeName = "CompressedAnimationCurve";
    std::string m_Path;
    PackedBitVectorInt m_Times;
    PackedBitVectorQuaternion m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    void CompressQuaternionCurve(const QuaternionCurve& curve);
    void DecompressQuaternionCurve(QuaternionCurve& curve) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
