#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/StreamingInfo.h"

// Collects data kept outside objects into one resource image: the "resG" or "res" companion of a
// serialized file, which the player hands to the streamed reader of that file's objects. Each
// piece starts at a multiple of 16; the objects store the StreamingInfo that Add answers.
class ResourceImageWriter
{
public:
    // `fileName`: the companion's name beside its serialized file ("sharedassets0.assets.resG").
    explicit ResourceImageWriter(std::string fileName) : m_FileName(std::move(fileName)) {}

    StreamingInfo Add(const void* data, size_t size);
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    const std::string& GetFileName() const { return m_FileName; }
    bool WriteToFile(const std::string& path) const;

private:
    std::string m_FileName;
    std::vector<uint8_t> m_Bytes;
};
