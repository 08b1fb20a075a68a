#pragma once

#include <cstdint>

// Software decoding of block-compressed formats for devices that cannot sample them.

// Decodes a width x height image of a compressed format into 32-bit RGBA texels, written into a
// destination of destinationWidth x destinationHeight texels (rows of destinationWidth * 4 bytes);
// texels outside either size are left alone. False for a format no decoder handles.
bool DecompressTextureImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                            int32_t destinationHeight, uint8_t* destination);

// Prints the warning line of the format's family, once per upload that decompresses.
void PrintTextureDecompressionWarning(int32_t format);

// The same decoding under the name the device back ends use; DXT is decoded too (as the driver
// would), so the scaled copies and pixel reads of DXT textures work without a device.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                                   int32_t destinationHeight, uint8_t* destination);
// As above; the fourth argument is ignored.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, int32_t unused, const uint8_t* source,
                                   int32_t destinationWidth, int32_t destinationHeight, uint8_t* destination);
bool IsCompressedFormatUnsupportedByDevice(int32_t format);
inline void PrintDecompressionWarning(int32_t format) { PrintTextureDecompressionWarning(format); }
