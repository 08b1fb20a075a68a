/*
 * Merges duplicate vertices in place with a chained hash table whose links are array indices. Each
 * vertex is hashed by its position's bits and compared with the kept vertices of its bucket: a
 * match records the kept index in remap, while a new vertex moves down to the next free slot. The
 * indices are rewritten last, once remap is complete.
 */
#include "Runtime/Misc/VertexWelding.h"

#include <cmath>
#include <cstring>

namespace
{
int32_t Bits(float f)
{
    int32_t i;
    std::memcpy(&i, &f, sizeof(i));
    return i;
}

float AsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

bool RecordsMatch(const WeldVertexRecord& a, const WeldVertexRecord& b)
{
    const float kTolerance = 9.99999997e-7f;
    for (int i = 0; i < 4; ++i)
    {
        // Negated so that a NaN difference counts as a mismatch and keeps the two vertices apart.
        if (!(std::fabs(AsFloat(a.values[i]) - AsFloat(b.values[i])) <= kTolerance))
            return false;
    }
    for (int i = 4; i < 8; ++i)
    {
        if (a.values[i] != b.values[i])
            return false;
    }
    return true;
}
}

bool WeldVertices(std::vector<Vector3f>& positions, std::vector<WeldVertexRecord>* records, std::vector<uint16_t>& indices,
                  std::vector<uint16_t>& remap)
{
    const size_t n = positions.size();
    remap.resize(n);
    size_t buckets = 1;
    // A power of two lets buckets - 1 serve as a bit mask: 5 vertices get 8 buckets and the mask
    // 7.
    while (buckets < n)
        buckets <<= 1;
    std::vector<int32_t> heads(buckets, -1);
    std::vector<int32_t> next(n, -1);
    // Records that don't cover every vertex are ignored, and positions alone decide.
    const bool withRecords = records != nullptr && records->size() >= n;

    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        // Wrapping integer arithmetic on the coordinates' bit patterns.
        const uint32_t x = static_cast<uint32_t>(Bits(p.x));
        const uint32_t y = static_cast<uint32_t>(Bits(p.y));
        const uint32_t z = static_cast<uint32_t>(Bits(p.z));
        const uint32_t h = (x + 11u * y - 17u * z) & 0x7fffffffu;
        const size_t bucket = (h ^ (h >> 12) ^ (h >> 22)) & (buckets - 1);

        int32_t match = -1;
        for (int32_t f = heads[bucket]; f != -1; f = next[static_cast<size_t>(f)])
        {
            const Vector3f& q = positions[static_cast<size_t>(f)];
            if (q.x == p.x && q.y == p.y && q.z == p.z &&
                (!withRecords || RecordsMatch((*records)[static_cast<size_t>(f)], (*records)[i])))
            {
                match = f;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = static_cast<uint16_t>(match);
            continue;
        }
        remap[i] = static_cast<uint16_t>(kept);
        // kept never exceeds i, so this can't overwrite a vertex still to be visited.
        positions[kept] = p;
        if (withRecords)
            (*records)[kept] = (*records)[i];
        next[kept] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(kept);
        ++kept;
    }

    if (kept == n)
        return false;
    positions.resize(kept);
    if (withRecords)
        records->resize(kept);
    for (uint16_t& index : indices)
    {
        // An index outside the vertex array has nothing to be remapped to: it stays as it is.
        if (index < n)
            index = remap[index];
    }
    return true;
}
