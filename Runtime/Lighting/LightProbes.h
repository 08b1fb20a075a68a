#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

// Three rows of four floats, "e00" .. "e23" row by row.
struct Matrix3x4f
{
    static constexpr const char* kTransferTypeName = "Matrix3x4f";
    float e[3][4] = {};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[3][4] = {
            {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(e[r][c], kNames[r][c]);
    }
};

// A cell of the probe tetrahedralization: an inner tetrahedron, or an outer cell (indices[3]
// negative: -1 solves a cubic, other negatives a quadratic) extruding a hull triangle outwards.
struct Tetrahedron
{
    static constexpr const char* kTransferTypeName = "Tetrahedron";
    int32_t indices[4] = {};
    int32_t neighbors[4] = {};
    Matrix3x4f matrix;

    bool IsOuterCell() const { return indices[3] < 0; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
        static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(indices[i], kIndices[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(neighbors[i], kNeighbors[i]);
        transfer.Transfer(matrix, "matrix");
    }
};

struct ProbeSetTetrahedralization
{
    static constexpr const char* kTransferTypeName = "ProbeSetTetrahedralization";
    std::vector<Tetrahedron> m_Tetrahedra;
    std::vector<Vector3f> m_HullRays;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
        transfer.Transfer(m_HullRays, "m_HullRays");
    }
};

struct ProbeSetIndex
{
    static constexpr const char* kTransferTypeName = "ProbeSetIndex";
    StoredHash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Hash, "m_Hash");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};

struct LightProbeData
{
    static constexpr const char* kTransferTypeName = "LightProbeData";
    ProbeSetTetrahedralization m_Tetrahedralization;
    std::vector<ProbeSetIndex> m_ProbeSets;
    std::vector<Vector3f> m_Positions;
    // Kept with the asset; nothing reads it at run time.
    vector_map<StoredHash128, int32_t> m_NonTetrahedralizedProbeSetIndexMap;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
        transfer.Transfer(m_ProbeSets, "m_ProbeSets");
        transfer.Transfer(m_Positions, "m_Positions");
        transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
    }
};

// Realtime lighting of one probe as GI writes it: constant, x, y, z for red, green, blue.
struct RealtimeProbeSH
{
    Vector4f channels[3];
};

struct ProbeSetLookupEntry
{
    Hash128 key;
    ProbeSetIndex value;
};

// Ordered by the first eight bytes as a little-endian integer, then the last eight.
bool Hash128Less(const Hash128& a, const Hash128& b);

// The baked light probes of the loaded scenes: positions, their tetrahedralization and the
// harmonics of each probe, plus the realtime share GI attaches.
class LightProbes : public NamedObject
{
    PALVO_DECLARE_CLASS(LightProbes, NamedObject, 258)
    PALVO_DECLARE_TRANSFERS()

public:
    LightProbes(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}
    ~LightProbes() override = default;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void OnAfterLoad(int) override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetProbeCount() const { return static_cast<int32_t>(m_Data.m_Positions.size()); }
    int32_t GetTetrahedraCount() const { return static_cast<int32_t>(m_Data.m_Tetrahedralization.m_Tetrahedra.size()); }
    const LightProbeData& GetData() const { return m_Data; }
    const std::vector<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    // Replaces the data as a read would, checked the same way.
    void SetData(const LightProbeData& data, const std::vector<SphericalHarmonicsL2>& coefficients);
    // False when the stored indices or array lengths break the tetrahedralization; such probes
    // light nothing.
    bool IsDataUsable() const { return m_DataUsable; }

    void RebuildProbeSetLookup();
    int32_t GetProbeSetOffset(const Hash128& hash) const;
    // Attached only when it has one element per probe; null detaches.
    void SetRealtimeProbeData(const std::vector<RealtimeProbeSH>* data);

    bool GetProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& out, float realtimeScale) const;
    void GetInterpolatedProbe(const Vector3f& position, int32_t& cellIndex, float weights[4], float& extrusion,
                              SphericalHarmonicsL2& out, float realtimeScale) const;

    // The walk from the cached cell; steps is the number of moves made.
    void FindTetrahedron(const Vector3f& position, int32_t& cellIndex, float weights[4], float& extrusion, int32_t& steps) const;
    void GetOuterCellWeights(const Tetrahedron& cell, const Vector3f& position, float weights[4], float& extrusion) const;

private:
    void CheckData();
    void GetCellWeights(const Tetrahedron& cell, const Vector3f& position, float weights[4], float& extrusion) const;

    LightProbeData m_Data;
    std::vector<SphericalHarmonicsL2> m_BakedCoefficients;
    std::vector<ProbeSetLookupEntry> m_ProbeSetLookup;
    const std::vector<RealtimeProbeSH>* m_RealtimeData = nullptr;
    bool m_DataUsable = true;
};

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    if (transfer.IsReading())
        CheckData();
}

// The real root of t³ + a·t² + b·t + c, and the root of a·t² + b·t + c that the outer cells use.
float SolveOuterCellCubic(float a, float b, float c);
float SolveOuterCellQuadratic(float a, float b, float c);
