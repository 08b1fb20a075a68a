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

#include <vector>

class Material;

// One renderer of a system as the meta pass draws it.
struct GIRendererEntry
{
    int32_t instanceID = 0;
    float scaleOffset[4] = {1, 1, 0, 0};
    float terrainScaleOffset[4] = {1, 1, 0, 0};
    int32_t reserved = 0;
};

// Meta-pass flags: albedo; emission of materials with lightmap flag bit 0 (bit 2 clear); with
// bit 1 (bit 2 clear); the other vertex control.
enum : int
{
    kGIMetaAlbedo = 1,
    kGIMetaEmissionRealtime = 2,
    kGIMetaEmissionBaked = 4,
    kGIMetaVertexControl = 8,
};
enum : int
{
    kGIMetaModeAlbedo = 0,
    kGIMetaModeEmission = 1,
};

// The last pass of the active subshader whose light mode is META, or -1.
int FindMetaPass(Material& material);
// Whether emission mode draws a material of those lightmap flags.
bool MetaPassEmits(int flags, uint32_t lightmapFlags);
void DrawMetaPassObjects(int flags, const std::vector<GIRendererEntry>& entries, int mode);
// width x height RGBA texels of the system's UV layout; false without a render texture.
bool RenderMetaPass(int mode, int width, int height, const std::vector<GIRendererEntry>& entries, int flags, std::vector<uint8_t>& image);
// Renders and, with dilate, dilates and halves into output (else copies width x height x 4).
bool RenderMetaPassAlbedo(int width, int height, const std::vector<GIRendererEntry>& entries, uint8_t* output, int downsamples,
    int dilations, int flags, bool dilate, const int32_t* chartMap);
bool RenderMetaPassEmission(int width, int height, const std::vector<GIRendererEntry>& entries, uint8_t* output, int downsamples,
    int dilations, int flags, bool dilate, const int32_t* chartMap);
