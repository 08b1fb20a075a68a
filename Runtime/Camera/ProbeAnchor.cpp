/*
 * Overwrites only the box's centre, so the caller's extent survives.
 */
#include "Runtime/Camera/ProbeAnchor.h"

#include "Runtime/Math/AABB.h"
#include "Runtime/Transform/Transform.h"

void ResolveProbeAnchor(const Transform& anchor, AABB& box)
{
    box.m_Center = anchor.GetWorldPosition();
}
