#pragma once

class Material;

// Whether the quality level lets the material's shader use that pass: every requirement bit of the
// pass must be in the level's mask. No pass here states requirements, so every pass is allowed.
bool IsPassAllowedAtQualityLevel(int passIndex, const Material& material);
