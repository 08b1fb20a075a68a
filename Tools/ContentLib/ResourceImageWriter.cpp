/*
 * Packs pieces of data into one in-memory byte image, hands back where each piece landed, and
 * writes the image out as a file.
 */
#include "Tools/ContentLib/ResourceImageWriter.h"

#include <cstdio>

namespace
{
constexpr size_t kPieceAlignment = 16;
}

StreamingInfo ResourceImageWriter::Add(const void* data, size_t size)
{
    // Pads with zeros to the next multiple of 16 before the offset is taken: after 20 bytes the
    // next piece starts at 32.
    m_Bytes.resize((m_Bytes.size() + kPieceAlignment - 1) / kPieceAlignment * kPieceAlignment, 0);
    StreamingInfo info;
    info.offset = static_cast<uint32_t>(m_Bytes.size());
    info.size = static_cast<uint32_t>(size);
    info.path = m_FileName;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    return info;
}

bool ResourceImageWriter::WriteToFile(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = m_Bytes.empty() || std::fwrite(m_Bytes.data(), 1, m_Bytes.size(), file) == m_Bytes.size();
    return std::fclose(file) == 0 && ok;
}
