#pragma once

// Reflection probes of the deferred shading loop applied in screen space: the default reflection
// and every active probe drawn as a volume into a reflection buffer, which is then added to the
// light buffer.

class Material;
class RenderTexture;
struct ReflectionProbe;
struct RenderLoop;

// The reflections material, made from the graphics settings' shader (null when it has none).
Material* GetDeferredReflectionsMaterial();
// The filled reflection buffer (built-in kind 14), or null when the pool gives none (an error is
// logged; no reflection this frame).
RenderTexture* RenderDeferredReflections(RenderLoop& loop, RenderTexture* target);
// Adds the buffer to the light buffer through the material's second pass, when it has one.
void CombineDeferredReflections(RenderLoop& loop, RenderTexture* reflections, RenderTexture* lightBuffer);
// Lower importance first; of equal importance the larger box first, so smaller ones end on top.
bool CompareReflectionProbesForDeferred(const ReflectionProbe* a, const ReflectionProbe* b);
