#pragma once

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"

struct GraphicsCapabilities;

// The texture format table for the level and capabilities of the moment.
void BuildFormatTableGLES(const GraphicsCapabilities& caps, FormatDescGLES rows[kFormatRowCountGLES]);

// Row lookups; with sRGB asked a row passes through its sRGB twin (itself when it has none).
int GetSRGBFormatRowGLES(int row);
int GetFormatRowGLES(int textureFormat, bool sRGB);
const FormatDescGLES& GetFormatDescGLES(const ApiWrapperGLES& api, int textureFormat, bool sRGB);
int GetRenderTextureFormatRowGLES(int renderTextureFormat, bool sRGB);
const FormatDescGLES& GetRenderTextureFormatDescGLES(const ApiWrapperGLES& api, int renderTextureFormat, bool sRGB);
int GetDepthFormatRowGLES(int depthFormat);  // 0 none, 1 16-bit, 2 24-bit
int GetFormatRowFromGLFormatGLES(GLenum internalFormat);
bool IsDepthStencilFormatGLES(const FormatDescGLES& desc);
bool IsFloatFormatGLES(const FormatDescGLES& desc);
bool IsIntegerFormatGLES(const FormatDescGLES& desc);

// Texture operations. Dimensions are the engine's: 2 2D, 3 volume, 4 cube. Names that are 0
// or all bits set mean no texture.
GLuint GenTextureGLES(ApiWrapperGLES& api);
GLuint CreateTextureGLES(ApiWrapperGLES& api, int dimension, int row, int mipCount, int width, int height, int depth, bool generateMips);
// Answers the mip count the texture really has.
int AllocateTextureGLES(ApiWrapperGLES& api, GLuint texture, int dimension, int row, int mipCount, int width, int height, int depth,
                        bool generateMips);
// Fills one whole level of the texture bound on the active unit; face -1 for non-cube textures.
void UploadTextureLevelGLES(ApiWrapperGLES& api, int dimension, int face, int row, int level, int width, int height, int depth,
                            GLsizei imageSize, const void* data);
void UploadTextureRegionGLES(ApiWrapperGLES& api, GLuint texture, int dimension, int row, int level, int x, int y, int z, int width,
                             int height, int depth, GLsizei imageSize, const void* data);
void GenerateMipmapsGLES(ApiWrapperGLES& api, GLuint texture, int dimension);
// filter 0 point, 1 bilinear, 2 trilinear; wrap 0 repeat, 1 clamp; compareMode 0 compare,
// 1 none, other values leave it; sRGBDecode 1 skip decoding, 0 decode, other values leave it.
void SetTextureParamsGLES(ApiWrapperGLES& api, int dimension, int filter, int wrap, int anisotropy, bool hasMips, int compareMode,
                          float bias, int sRGBDecode);
void SetTextureSwizzleGLES(ApiWrapperGLES& api, int dimension, int swizzleKind);
void DeleteTextureGLES(ApiWrapperGLES& api, GLuint& texture);
GLuint CreateSamplerGLES(ApiWrapperGLES& api, int filter, int wrap, int anisotropy);
void DeleteSamplerGLES(ApiWrapperGLES& api, GLuint& sampler);

// The texture must be bound on the active unit. False (with the tile-size error) when the size
// is not a multiple of the format's tile.
bool CreateSparseTextureGLES(ApiWrapperGLES& api, int dimension, int row, int mipCount, int width, int height, int& tileWidthOut,
                             int& tileHeightOut, int& sparseLevelsOut);
void CommitSparsePageGLES(ApiWrapperGLES& api, int dimension, int level, int x, int y, int z, int width, int height, int depth,
                          bool commit);

// Bytes of one level of a compressed row (0 for other rows).
GLsizei CompressedLevelSizeGLES(int row, int width, int height);
