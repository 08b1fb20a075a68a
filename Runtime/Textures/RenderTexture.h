#pragma once

#include <cstdint>

// Render textures: the texture the GPU renders into. Only activation of the back buffer
// exists so far.
class RenderTexture
{
public:
    // Makes the texture (null: the device's back buffer) the active render target, with its
    // viewport and projection flip. False when nothing could be activated.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int cubeFace = -1, uint32_t flags = 0);
};
