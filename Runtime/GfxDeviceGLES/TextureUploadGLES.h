#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class GfxDeviceGLES;

// The format whose texels are handed to GL for a requested engine format: compressed formats
// the device cannot sample are decompressed to RGBA32, and a few layouts the GL tables lack are
// converted.
int GetUploadFormatGLES(int format);

// Converts count consecutive width x height images between two uncompressed formats.
void ConvertImagesGLES(int fromFormat, int toFormat, int width, int height, int count, const uint8_t* source, uint8_t* destination);

// Uploads a whole texture with its mip levels: 2D, cube (dimension 4, six faces faceStride bytes
// apart) or volume. Answers the bytes handed to GL.
size_t UploadTextureGLES(GfxDeviceGLES& device, TextureID texture, int dimension, int format, const uint8_t* data, size_t faceStride, int width,
                         int height, int depth, int mipCount, bool sRGB);
// One rectangle of one level of a 2D texture.
void UploadTextureRegionDataGLES(GfxDeviceGLES& device, TextureID texture, int format, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, bool sRGB);

// Sparse (tiled) textures. Creation answers the tile size; 1 x 1 when the texture cannot be
// sparse, and then no tiles can be uploaded.
struct SparseTextureInfoGLES
{
    int width;
    int height;
    int tileWidth;
    int tileHeight;
    int mipTailLevel;  // the first level of the mip tail, committed at creation
    int format;
};
SparseTextureInfo CreateSparseTextureForIdGLES(GfxDeviceGLES& device, TextureID texture, int width, int height, int format, int mipCount,
                                               bool sRGB);
// Commits a tile and fills it, or releases it when data is null.
void UploadSparseTileGLES(GfxDeviceGLES& device, TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data);
bool ForgetSparseTextureGLES(TextureID texture);
// The record of a sparse texture, or null.
const SparseTextureInfoGLES* FindSparseTextureGLES(TextureID texture);
