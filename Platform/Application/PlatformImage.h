#pragma once

// Pictures of the windowing layer: RGBA8 pixels, top row first. Launch images are PNG files of
// the bundle or its catalog, decoded with libpng.

#include <cstdint>
#include <string>
#include <vector>

struct PlatformImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Decodes a PNG file into RGBA8. False, with the image empty and the reason in `error`, when
// the file is missing, is no PNG, is damaged or has a side above 16384 pixels.
bool PlatformLoadPNG(const std::string& path, PlatformImage& image, std::string* error = nullptr);
// Writes the image as an 8-bit RGB PNG (pictures are opaque: alpha is dropped); false with the
// reason in `error`.
bool PlatformSavePNG(const PlatformImage& image, const std::string& path, std::string* error = nullptr);
