#pragma once

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class BaseRenderer;

// One light of a renderer's list: an index into the active lights and how much it matters.
struct ObjectLightEntry
{
    int32_t lightIndex;
    float importance;
};

// What the lists read of one visible renderer; the flag is written.
struct ObjectLightNode
{
    Matrix4x4f localToWorld;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
    BaseRenderer* renderer;
    int32_t layer;
    uint16_t lightmapIndex;
    // The renderer's global-illumination test with the scene's flags, taken when scheduled.
    uint8_t probeLitWithoutLightmap;
    // 1 when a light without an on-screen area entered the renderer's list.
    uint8_t lightListFlag;
};
