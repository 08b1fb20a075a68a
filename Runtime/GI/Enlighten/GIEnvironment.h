#pragma once

// The scene's ambient lighting as the GI solver's environment: the hash of the ambient settings
// that decides when it is rebuilt, and the six faces of resolution x resolution texels (four
// floats each: linear rgb and 1), faces one after another, rows in order.

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Utilities/Hash128.h"

class GfxDevice;
class Material;
class RenderSettings;
struct Vector4f;

constexpr int kGIEnvironmentFaces = 6;
// Bytes of the environment at a resolution: resolution² texels of 16 bytes per face.
inline int GIEnvironmentBufferSize(int resolution)
{
    return resolution * resolution * kGIEnvironmentFaces * 16;
}

// The three basis vectors per face the view matrix is built from, faces 0 to 5.
extern const float kGIEnvironmentFaceBasis[kGIEnvironmentFaces][3][3];
// The pass face i draws of a six-pass skybox.
extern const int kGIEnvironmentSkyboxPass[kGIEnvironmentFaces];

// The device's built-in vector of that name (nothing for an unknown name).
void SetGIBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value);

// rgb x intensity converted to linear, alpha x intensity.
ColorRGBAf AmbientColorLinear(const RenderSettings& settings, const ColorRGBAf& colour);
// All four channels x intensity.
ColorRGBAf AmbientColorGamma(const RenderSettings& settings, const ColorRGBAf& colour);

// The saved float, texture and colour properties (each hashed from its name on, the records
// sorted), the lightmap flags and the keyword text.
Hash128 ComputeMaterialContentHash(const Material& material);
// Zero when the intensity is not above zero. linearColorSpace: the active colour space is linear.
Hash128 ComputeAmbientHash(const RenderSettings& settings, bool linearColorSpace);

// One face from an 8-bit (ARGB32 bytes in R, G, B, A order) or a four-float image of resolution²
// texels. m: the multiplier (the ambient intensity for the skybox, 1 for trilight).
void StoreEnvironmentFace(const uint8_t* rgba8, int resolution, int face, float m, float* buffer);
void StoreEnvironmentFace(const float* rgbaFloat, int resolution, int face, float m, bool linearColorSpace, float* buffer);

// Fills the buffer from the render settings' ambient mode; false when the skybox cannot be drawn.
bool RenderGIEnvironment(const RenderSettings& settings, bool linearColorSpace, int resolution, float* buffer);
