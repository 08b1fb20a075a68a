#pragma once

// Tracking data sets: the image targets a tracker looks for, in "<name>.tkds" files. Little-endian:
//   "TKDS", version (u32, 1), target count (u32, at most 64), then per target:
//   name length (u16, 1-255), the name (UTF-8), width in scene units (f32, finite, above 0),
//   grey image width and height (u32 each, 16-2048), width * height grey bytes, rows top first.
// Nothing may follow the last target.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk
{
constexpr uint32_t kDataSetVersion = 1;
constexpr uint32_t kMaxTargets = 64;
constexpr size_t kMaxNameBytes = 255;
constexpr uint32_t kMinImageSide = 16;
constexpr uint32_t kMaxImageSide = 2048;

struct TargetImage
{
    std::string name;
    float width = 0.0f;  // scene units; the height follows from the image's aspect
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<uint8_t> pixels;  // imageWidth * imageHeight grey bytes, rows top first

    float Height() const { return imageWidth > 0 ? width * static_cast<float>(imageHeight) / static_cast<float>(imageWidth) : 0.0f; }
};

struct DataSet
{
    std::vector<TargetImage> targets;
};

// False with the reason in `error` ("truncated: ...", "not a data set", ...); `out` is then empty.
bool ReadDataSet(const uint8_t* bytes, size_t size, DataSet& out, std::string& error);
// Reads the file whole: only a regular file no longer than the largest data set can be.
bool LoadDataSetFile(const std::string& path, DataSet& out, std::string& error);
// The file's bytes; false with the reason when a target breaks one of the rules above.
bool WriteDataSet(const DataSet& set, std::vector<uint8_t>& bytes, std::string& error);
}
