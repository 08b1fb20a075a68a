#pragma once
// A growing in-memory file for libsndfile's virtual I/O: the benchmarks encode their sounds into
// one and decode from it without touching the disk.
#include <sndfile.h>

#include <cstring>
#include <vector>

namespace BenchAudio
{
struct MemoryFile
{
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;
};

inline sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
inline sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? Length(user) : 0;
    f.position = base + offset;
    return f.position;
}
inline sf_count_t Read(void* buffer, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    const sf_count_t left = Length(user) - f.position;
    count = count < left ? count : (left > 0 ? left : 0);
    std::memcpy(buffer, f.bytes.data() + f.position, static_cast<size_t>(count));
    f.position += count;
    return count;
}
inline sf_count_t Write(const void* data, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    if (static_cast<size_t>(f.position + count) > f.bytes.size())
        f.bytes.resize(static_cast<size_t>(f.position + count));
    std::memcpy(f.bytes.data() + f.position, data, static_cast<size_t>(count));
    f.position += count;
    return count;
}
inline sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->position; }
inline SF_VIRTUAL_IO s_IO = {&Length, &Seek, &Read, &Write, &Tell};

// A stereo file's bytes decoded whole to floats through sf_open_virtual and sf_readf_float, 4096
// frames a read: the yardstick the decode benchmarks compare against.
inline std::vector<float> DecodeStereoFloats(const std::vector<unsigned char>& bytes)
{
    MemoryFile file;
    file.bytes = bytes;
    SF_INFO info = {};
    SNDFILE* in = sf_open_virtual(&s_IO, SFM_READ, &info, &file);
    std::vector<float> samples;
    std::vector<float> piece(4096 * 2);
    sf_count_t got;
    while ((got = sf_readf_float(in, piece.data(), 4096)) > 0)
        samples.insert(samples.end(), piece.begin(), piece.begin() + got * 2);
    sf_close(in);
    return samples;
}
}  // namespace BenchAudio
