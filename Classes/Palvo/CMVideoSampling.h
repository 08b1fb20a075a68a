#pragma once

#include <cstdint>

// The latest frame of a sample stream as a texture.
struct CMVideoSampling
{
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvImageBuffer;
};

void CMVideoSamplingInit(CMVideoSampling* sampling);
void CMVideoSamplingRelease(CMVideoSampling* sampling);
// `sampleBuffer` is a PlatformSampleBuffer; the frame's native texture (0 when none was made).
uintptr_t CMVideoSamplingSample(CMVideoSampling* sampling, void* sampleBuffer, int* width, int* height);
uintptr_t CMVideoSamplingLastTexture(CMVideoSampling* sampling);
