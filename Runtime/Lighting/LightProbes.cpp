/*
 * Lights a point from probes by walking a tetrahedralization to the cell that holds the point,
 * then blending the harmonics of that cell's corners. The walk starts at the caller's cached cell
 * and moves by the sign of the weights, which inner cells get from a matrix and outer cells from a
 * polynomial root. Corner and neighbour indices are checked once, when data is set or read, and
 * the walk relies on that result. Baked harmonics and an attached realtime share are joined for
 * each probe before it is weighted.
 */
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/MatrixStack.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(LightProbes)
PALVO_IMPLEMENT_TRANSFERS(LightProbes)

bool Hash128Less(const Hash128& a, const Hash128& b)
{
    const uint64_t a0 = a.GetHalf(0), b0 = b.GetHalf(0);
    if (a0 != b0)
        return a0 < b0;
    return a.GetHalf(1) < b.GetHalf(1);
}

void LightProbes::SetData(const LightProbeData& data, const std::vector<SphericalHarmonicsL2>& coefficients)
{
    m_Data = data;
    m_BakedCoefficients = coefficients;
    CheckData();
}

// The walk trusts every corner and neighbour index; data that breaks that is not walked at all.
void LightProbes::CheckData()
{
    const size_t positions = m_Data.m_Positions.size();
    const std::vector<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    const size_t cellCount = cells.size();
    // More coefficients or hull rays than positions are accepted, since both are looked up by
    // position index and the surplus is never reached.
    bool usable = m_BakedCoefficients.size() >= positions && m_Data.m_Tetrahedralization.m_HullRays.size() >= positions;
    for (size_t i = 0; usable && i < cellCount; ++i)
    {
        const Tetrahedron& cell = cells[i];
        // An outer cell's fourth index is a negative marker and not a position, so only three
        // corners are checked. All four neighbours are checked in either kind of cell, because the
        // walk may step to any of them.
        const int corners = cell.IsOuterCell() ? 3 : 4;
        for (int k = 0; k < corners; ++k)
            usable = usable && cell.indices[k] >= 0 && static_cast<size_t>(cell.indices[k]) < positions;
        for (int k = 0; k < 4; ++k)
            usable = usable && cell.neighbors[k] >= 0 && static_cast<size_t>(cell.neighbors[k]) < cellCount;
    }
    // The error is logged only on the change from usable to damaged, so setting bad data
    // repeatedly reports it once until good data arrives.
    if (!usable && m_DataUsable)
        ErrorStringObject(FormatString("Light probes \"%s\" are damaged (an index out of range, or fewer coefficients or hull rays "
                                       "than positions): they give no light.",
                                       GetName())
                              .c_str(),
                          GetInstanceID());
    m_DataUsable = usable;
}

void LightProbes::RebuildProbeSetLookup()
{
    m_ProbeSetLookup.clear();
    m_ProbeSetLookup.reserve(m_Data.m_ProbeSets.size());
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        m_ProbeSetLookup.push_back({set.m_Hash.hash, set});
    // GetProbeSetOffset does a binary search, so this order and its comparison must stay the same.
    // The entries are copies of the sets, and SetData leaves them as they were.
    std::sort(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(),
              [](const ProbeSetLookupEntry& a, const ProbeSetLookupEntry& b) { return Hash128Less(a.key, b.key); });
}

int32_t LightProbes::GetProbeSetOffset(const Hash128& hash) const
{
    auto it = std::lower_bound(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(), hash,
                               [](const ProbeSetLookupEntry& e, const Hash128& h) { return Hash128Less(e.key, h); });
    if (it != m_ProbeSetLookup.end() && it->key == hash)
        return it->value.m_Offset;
    return -1;
}

// The vector is borrowed, not copied, so its owner must keep it alive until it is detached. One of
// the wrong size is ignored and leaves the earlier attachment in place.
void LightProbes::SetRealtimeProbeData(const std::vector<RealtimeProbeSH>* data)
{
    if (data == nullptr)
        m_RealtimeData = nullptr;
    else if (data->size() == m_Data.m_Positions.size())
        m_RealtimeData = data;
}

// An index outside the baked array starts from zero instead of failing, and the result is true in
// either case. The realtime share is added on top, scaled by realtimeScale.
bool LightProbes::GetProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& out, float realtimeScale) const
{
    if (probeIndex >= 0 && static_cast<size_t>(probeIndex) < m_BakedCoefficients.size())
        out = m_BakedCoefficients[probeIndex];
    else
        out.SetZero();
    if (m_RealtimeData != nullptr && probeIndex >= 0 && static_cast<size_t>(probeIndex) < m_RealtimeData->size())
        out.AddWeightedL1((*m_RealtimeData)[probeIndex].channels, realtimeScale);
    return true;
}

float SolveOuterCellCubic(float a, float b, float c)
{
    // Substituting t = y - A removes the square term and leaves y³ + 3By + 2D, whose discriminant
    // sign decides between one real root and three.
    const double A = a / 3.0;
    const double B = b / 3.0 - A * A;
    const double D = A * A * A - A * b / 2.0 + c / 2.0;
    const double delta = B * B * B + D * D;
    if (delta >= 0.0)
    {
        // With B = 0 the root is that of y³ + 2D: Cardano's w would be 0 there when D >= 0.
        if (B == 0.0)
            return static_cast<float>(-std::cbrt(2.0 * D) - A);
        const double q = std::sqrt(delta) - D;
        // pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
        // before the cube root.
        const double w = q > 0.0 ? std::pow(q, 1.0 / 3.0) : -std::pow(-q, 1.0 / 3.0);
        return static_cast<float>(w - B / w - A);
    }
    // With three real roots this yields the largest, because theta / 3 stays within 0 to 60
    // degrees. For t³ - 6t² + 11t - 6, A is -2, B is -1/3 and D is 0, so the result is 1 + 2 = 3
    // out of the roots 1, 2 and 3.
    const double R = std::sqrt(-B * B * B);
    const double theta = std::acos(-D / R);
    const double r = std::pow(R, 1.0 / 3.0);
    return static_cast<float>((r - B / r) * std::cos(theta / 3.0) - A);
}

float SolveOuterCellQuadratic(float a, float b, float c)
{
    // A vanishing square term would divide by almost zero, so the equation is solved as a linear
    // one, or gives 0 when b vanishes too.
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    const float delta = b * b - 4.0f * a * c;
    if (delta < 0.0f)
        return 0.0f;
    return (std::sqrt(delta) - b) * (0.5f / a);
}

void LightProbes::GetOuterCellWeights(const Tetrahedron& cell, const Vector3f& p, float weights[4], float& extrusion) const
{
    const std::vector<Vector3f>& positions = m_Data.m_Positions;
    const std::vector<Vector3f>& rays = m_Data.m_Tetrahedralization.m_HullRays;
    const Vector3f& a = positions[cell.indices[0]];
    const Vector3f& b = positions[cell.indices[1]];
    const Vector3f& c = positions[cell.indices[2]];
    const float side = Dot(p - a, Cross(c - a, b - a));
    extrusion = side;
    // The point lies on the inner side of the hull triangle. Making the fourth weight the only
    // negative one sends FindTetrahedron to neighbour 3.
    if (side < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        weights[3] = -1.0f;
        return;
    }
    float coefficient[3];
    for (int r = 0; r < 3; ++r)
    {
        const float* e = cell.matrix.e[r];
        coefficient[r] = e[0] * p.x + e[1] * p.y + e[2] * p.z + e[3];
    }
    // t is how far the hull triangle is pushed out along its corner rays. The weights are then the
    // barycentric coordinates of p in the pushed triangle, and the zero fourth weight keeps the
    // inside test to three corners.
    const float t = cell.indices[3] == -1 ? SolveOuterCellCubic(coefficient[0], coefficient[1], coefficient[2])
                                          : SolveOuterCellQuadratic(coefficient[0], coefficient[1], coefficient[2]);
    extrusion = t;
    const Vector3f a1 = a + rays[cell.indices[0]] * t;
    const Vector3f b1 = b + rays[cell.indices[1]] * t;
    const Vector3f c1 = c + rays[cell.indices[2]] * t;
    const Vector3f uvw = TriangleBarycentric(a1, b1, c1, p);
    weights[0] = uvw.x;
    weights[1] = uvw.y;
    weights[2] = uvw.z;
    weights[3] = 0.0f;
}

// For an inner cell the matrix turns the offset from the fourth corner into three barycentric
// weights, and the last follows from their sum being 1. Here extrusion keeps the caller's value,
// as only outer cells write it.
void LightProbes::GetCellWeights(const Tetrahedron& cell, const Vector3f& p, float weights[4], float& extrusion) const
{
    if (cell.IsOuterCell())
    {
        GetOuterCellWeights(cell, p, weights, extrusion);
        return;
    }
    const Vector3f d = p - m_Data.m_Positions[cell.indices[3]];
    for (int r = 0; r < 3; ++r)
    {
        const float* e = cell.matrix.e[r];
        weights[r] = e[0] * d.x + e[1] * d.y + e[2] * d.z;
    }
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
}

void LightProbes::FindTetrahedron(const Vector3f& p, int32_t& cellIndex, float weights[4], float& extrusion, int32_t& steps) const
{
    const std::vector<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    const int32_t n = static_cast<int32_t>(cells.size());
    // A cached index that is -1 or left over from larger data falls back to cell 0. There must be
    // at least one cell.
    int32_t current = cellIndex >= 0 && cellIndex < n ? cellIndex : 0;
    int32_t previous = -1, beforePrevious = -1;
    steps = 0;
    for (;;)
    {
        GetCellWeights(cells[current], p, weights, extrusion);
        // A weight that is not a number fails these comparisons, so it never counts as inside.
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            break;
        // Returning to the cell of two moves ago means the walk swings between two neighbours, as
        // rounding on a shared face can cause. Going 5, 9, 5 stops at 5 with the weights of 5.
        if (current == beforePrevious)
            break;
        const Tetrahedron& cell = cells[current];
        int32_t next;
        // The step crosses the face opposite the smallest weight; on a tie the higher index wins.
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            next = cell.neighbors[0];
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            next = cell.neighbors[1];
        else if (weights[2] < weights[3])
            next = cell.neighbors[2];
        else
            next = cell.neighbors[3];
        beforePrevious = previous;
        previous = current;
        current = next;
        // Capping the moves at the number of cells ends walks that circle through three or more
        // cells.
        if (++steps >= n)
        {
            // Out of moves: the weights belong to the cell the blend will use.
            GetCellWeights(cells[current], p, weights, extrusion);
            break;
        }
    }
    cellIndex = current;
}

void LightProbes::GetInterpolatedProbe(const Vector3f& p, int32_t& cellIndex, float weights[4], float& extrusion,
                                       SphericalHarmonicsL2& out, float realtimeScale) const
{
    out.SetZero();
    if (m_Data.m_Tetrahedralization.m_Tetrahedra.empty() || m_Data.m_Positions.empty() || !m_DataUsable)
    {
        // The next call with this index starts its walk from cell 0.
        cellIndex = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    int32_t steps = 0;
    FindTetrahedron(p, cellIndex, weights, extrusion, steps);
    const std::vector<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    if (cellIndex < 0 || static_cast<size_t>(cellIndex) >= cells.size())
        return;
    const Tetrahedron& cell = cells[cellIndex];
    const int corners = cell.IsOuterCell() ? 3 : 4;
    for (int k = 0; k < corners; ++k)
    {
        SphericalHarmonicsL2 probe;
        GetProbeCoefficients(cell.indices[k], probe, realtimeScale);
        out.AddWeighted(probe, weights[k]);
    }
}
