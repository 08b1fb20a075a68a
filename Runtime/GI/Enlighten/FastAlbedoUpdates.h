#pragma once

// The image side of albedo and emission updates: the meta pass renders a system's UV layout at
// twice its albedo size, then gaps along chart edges are filled from covered neighbours of the
// same chart and the image is halved.

#include <cstdint>

// RGBA8 images of width x height texels. chartMap (optional) holds a chart index per texel.
// A texel with alpha 0 takes the alpha-weighted average of its covered neighbours (within the
// image, of its own chart); every other texel is copied. destination keeps a texel no neighbour
// covers.
void DilateImage(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* chartMap);
// Halves the image in place: each texel the per-channel average (sum >> 2) of a 2 x 2 block,
// rows packed at the start of the buffer.
void Downsample2x2(uint8_t* image, int width, int height);
// Dilates `dilations` times, then halves `downsamples` times, into output ((width, height)
// halved as many times, x 4 bytes).
void DilateAndDownsample(const uint8_t* image, int width, int height, int downsamples, int dilations, uint8_t* output,
    const int32_t* chartMap);
