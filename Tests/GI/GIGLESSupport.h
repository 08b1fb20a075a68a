#pragma once
// What the GI device tests draw: a quad whose realtime-lightmap coordinates cover the unit square.
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"

// A mesh renderer (no game object, no materials) over the quad (0, 0)-(1, 1) in z = 0, its uv set
// 2 equal to x and y.
inline MeshRenderer* LightmapUVQuadRenderer()
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(corners, 4);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->SetUVs(2, uv, 2, 4);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    renderer->SetMesh(mesh);
    return renderer;
}
