#pragma once

struct AABB;
class Transform;

// Light and reflection probes of a renderer with a probe anchor are sampled at the anchor: the
// box keeps its extent and is centred on the anchor's world position.
void ResolveProbeAnchor(const Transform& anchor, AABB& box);
