#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Triangle strips of 16-bit indices to plain triangle lists. Degenerate triangles (two equal
// indices) are dropped; every odd triangle has its first two indices swapped back.
size_t CountTrianglesInStrip(const uint16_t* strip, size_t count);
void AppendDestripifiedIndices(const uint16_t* strip, size_t count, std::vector<uint32_t>& indices);
// The output must hold 3 * CountTrianglesInStrip indices.
void DestripifyIndices(const uint16_t* strip, size_t count, uint32_t* out);
void DestripifyIndices16(const uint16_t* strip, size_t count, uint16_t* out);
