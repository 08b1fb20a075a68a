#pragma once
// Light probes at the unit tetrahedron's corners (0, x, y, z), one inner cell, probe k with red
// constant term k + 1: the centroid blends to 2.5, a corner gives its probe alone.
#include <vector>

#include "Runtime/Lighting/LightProbes.h"

inline LightProbes* MakeCornerProbes()
{
    LightProbeData d;
    d.m_Positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    d.m_Tetrahedralization.m_HullRays = std::vector<Vector3f>(4, Vector3f(0, 1, 0));
    Tetrahedron t;
    t.indices[0] = 0, t.indices[1] = 1, t.indices[2] = 2, t.indices[3] = 3;
    // p - P3 = (dx, dy, dz): w0 = -dx - dy - dz, w1 = dx, w2 = dy.
    t.matrix.e[0][0] = t.matrix.e[0][1] = t.matrix.e[0][2] = -1.0f;
    t.matrix.e[1][0] = 1.0f;
    t.matrix.e[2][1] = 1.0f;
    d.m_Tetrahedralization.m_Tetrahedra = {t};
    std::vector<SphericalHarmonicsL2> sh(4);
    for (int k = 0; k < 4; ++k)
    {
        sh[k].SetZero();
        sh[k].sh[0] = static_cast<float>(k + 1);
    }
    LightProbes* probes = NewObjectWithInstanceID<LightProbes>(kMemBaseObject);
    probes->SetData(d, sh);
    return probes;
}
