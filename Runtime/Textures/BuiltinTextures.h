#pragma once

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class Texture2D;
class Cubemap;
struct TexturePropertyValue;

// The small textures the engine makes in code (plain colours, a flat normal map, defaults per
// dimension, noise, ramps, halo, attenuation, specular lookup, dither masks), made once when a
// device exists and bound to the device's built-in texture properties.
void InitializeBuiltinTextures();
// Forgets the references at shutdown (the objects go with the object model); a later
// initialisation makes them again.
void CleanupBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCubeTexture();
TextureID GetBuiltinBlackTextureID();
TextureID GetBuiltinBlackCubeTextureID();
// 2 2D, 3 volume (0 without volume textures), 4 cube, 5 any (the 2D default).
TextureID GetDefaultTextureID(int dimension);
// The defaults as texture property values under "default TexEnvs"; entry 5 holds no texture.
const TexturePropertyValue& GetDefaultTexEnv(int dimension);

// The attenuation of a light at distance/range x: 1 / (1 + 25x) fading linearly to 0 from 0.64 to 1.
float LightAttenuationFalloff(float x);
