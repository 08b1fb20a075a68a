#pragma once

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class VertexData;

// Copies count indices adding (batchBase - firstVertex) to each. With the strip flag, a strip
// appended after the first (batchBase not 0) is joined by a degenerate pair (the index before
// destination again, then its own first index), and an odd count gets its last index repeated so
// every strip starts with even parity. Returns the indices written.
uint32_t StripIndicesRebase(uint16_t* destination, const uint16_t* source, size_t sourceByteOffset, uint32_t count, uint32_t firstVertex,
                            uint32_t batchBase, bool strip);

// Writes vertexCount vertices of the source range, transformed by the matrix, in the batch layout
// of the channel mask (position, normal, copied colour and texture coordinates, tangent, and the
// defaults the flags ask for). Returns the count.
uint32_t TransformVerticesForBatch(void* destination, const Matrix4x4f& matrix, const VertexData& source, uint32_t firstVertex,
                                   uint32_t vertexCount, uint32_t channelMask, uint32_t transformFlags);

// Sprite batching: 20-byte source vertices transformed and written with the colour (24 bytes a
// vertex, 36 with a normal (channel flag bit 1), 52 with normal and tangent (bit 7)); the indices
// get indexBase added. Both cursors advance.
void AppendSpriteBatchMesh(uint8_t*& vertexCursor, uint16_t*& indexCursor, uint32_t channelFlags, const Matrix4x4f& matrix,
                           const void* sourceVertices, uint32_t vertexCount, const uint16_t* sourceIndices, uint32_t indexCount,
                           uint32_t color, uint32_t indexBase);
