#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

// Per-vertex record welded along with the position: four float values compared within 1e-6,
// then four values compared bit for bit.
struct WeldVertexRecord
{
    uint32_t values[8];
};

// Merges vertices with equal positions (and matching records when given), rewrites the 16-bit
// indices and fills remap with each vertex's new position. False when nothing was merged: the
// arrays are then left as they were and remap is the identity.
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<WeldVertexRecord>* records, std::vector<uint16_t>& indices,
                  std::vector<uint16_t>& remap);
