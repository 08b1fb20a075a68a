/*
 * Turns strips into triangle lists by sliding a three-index window along the strip;
 * CountTrianglesInStrip gives the size that the writers fill.
 */
#include "Runtime/Math/TriangleStrip.h"

namespace
{
    bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
    {
        return a == b || a == c || b == c;
    }

    template<class T>
    T* Destripify(const uint16_t* strip, size_t count, T* out)
    {
        // Written as k + 2 < count so that counts 0 to 2 skip the loop without unsigned
        // wrap-around.
        for (size_t k = 0; k + 2 < count; ++k)
        {
            const uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
            if (IsDegenerate(a, b, c))
                continue;
            // Parity follows the strip position, so skipped triangles still count. Strip 0 1 2 3
            // gives 0 1 2, then 2 1 3.
            const bool odd = (k & 1) != 0;
            *out++ = odd ? b : a;
            *out++ = odd ? a : b;
            *out++ = c;
        }
        return out;
    }
}

size_t CountTrianglesInStrip(const uint16_t* strip, size_t count)
{
    size_t triangles = 0;
    for (size_t k = 0; k + 2 < count; ++k)
        if (!IsDegenerate(strip[k], strip[k + 1], strip[k + 2]))
            ++triangles;
    return triangles;
}

void AppendDestripifiedIndices(const uint16_t* strip, size_t count, std::vector<uint32_t>& indices)
{
    const size_t start = indices.size();
    indices.resize(start + 3 * CountTrianglesInStrip(strip, count));
    // data() is taken after resize, which may move the buffer.
    Destripify(strip, count, indices.data() + start);
}

void DestripifyIndices(const uint16_t* strip, size_t count, uint32_t* out)
{
    Destripify(strip, count, out);
}

void DestripifyIndices16(const uint16_t* strip, size_t count, uint16_t* out)
{
    // out must not overlap strip: three indices are written per step, which would overwrite strip
    // entries not yet read.
    Destripify(strip, count, out);
}
