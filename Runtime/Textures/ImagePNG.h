#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImageReference;

// Encodes an RGB24 (format 3) or RGBA32 (format 4) image as an 8-bit PNG of the same colour
// type. Rows go out from the image's last row to its first: images are stored bottom row first,
// as GL reads them, and PNG files start at the top. False for other formats or an empty image.
bool EncodeImageAsPNG(const ImageReference& image, std::vector<uint8_t>& png);
// Encodes and writes the file; false with the reason in `error` when either fails.
bool SaveImageAsPNG(const ImageReference& image, const std::string& path, std::string* error = nullptr);
