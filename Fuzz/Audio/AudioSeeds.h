/*
 * Builds small audio inputs in memory, and can save them to disk. For Ogg, libsndfile encodes
 * through five callbacks that share one MemoryOut, handed to them as the user pointer, so its
 * writes and seeks land in a growing byte vector. The module is laid out by hand, field after
 * field in file order. Both builders return plain byte vectors, which WriteSeedFile can store.
 */
#pragma once

// Seeds the audio fuzz targets write for themselves: a chained Ogg Vorbis file of two logical
// streams (libsndfile writes each link) and a one-pattern four-channel module.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz_audio
{
struct MemoryOut
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

inline sf_count_t OutLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryOut*>(user)->bytes.size()); }
// The new position is not held to the size: past the end, OutRead gives 0 bytes and OutWrite fills
// the gap with zeros.
inline sf_count_t OutSeek(sf_count_t offset, int whence, void* user)
{
    MemoryOut& out = *static_cast<MemoryOut*>(user);
    const sf_count_t base = whence == SEEK_CUR ? out.position : whence == SEEK_END ? static_cast<sf_count_t>(out.bytes.size()) : 0;
    out.position = base + offset;
    return out.position;
}
inline sf_count_t OutRead(void* buffer, sf_count_t count, void* user)
{
    MemoryOut& out = *static_cast<MemoryOut*>(user);
    const sf_count_t left = static_cast<sf_count_t>(out.bytes.size()) - out.position;
    // With 100 bytes, position 90 and count 64, n is 10; past the end `left` is negative and n is
    // 0.
    const sf_count_t n = count < left ? count : (left > 0 ? left : 0);
    if (n > 0)
        std::memcpy(buffer, out.bytes.data() + out.position, static_cast<size_t>(n));
    out.position += n;
    return n;
}
inline sf_count_t OutWrite(const void* data, sf_count_t count, void* user)
{
    MemoryOut& out = *static_cast<MemoryOut*>(user);
    // Grows only when the write runs past the end, so rewriting earlier bytes keeps those after
    // them.
    if (static_cast<size_t>(out.position + count) > out.bytes.size())
        out.bytes.resize(static_cast<size_t>(out.position + count));
    std::memcpy(out.bytes.data() + out.position, data, static_cast<size_t>(count));
    out.position += count;
    return count;
}
inline sf_count_t OutTell(void* user) { return static_cast<MemoryOut*>(user)->position; }

// `frames` of a sine at `hz`, amplitude 0.25, as Ogg Vorbis.
inline std::vector<uint8_t> OggLink(int frames, int channels, int rate, double hz)
{
    SF_VIRTUAL_IO io = {&OutLength, &OutSeek, &OutRead, &OutWrite, &OutTell};
    MemoryOut out;
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &out);
    if (file == nullptr)
        return {};
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples.push_back(0.25f * static_cast<float>(std::sin(2 * M_PI * hz * f / rate)));
    sf_writef_float(file, samples.data(), frames);
    // Closing flushes the encoder's last pages through OutWrite, so it must come before
    // `out.bytes` is returned.
    sf_close(file);
    return out.bytes;
}

// Two links one after the other: a mono and a stereo stream.
inline std::vector<uint8_t> ChainedOgg()
{
    // Each link lasts 0.1 s (2205 / 22050 and 1600 / 16000), but rate and channel count change at
    // the join.
    std::vector<uint8_t> chain = OggLink(2205, 1, 22050, 440.0);
    const std::vector<uint8_t> second = OggLink(1600, 2, 16000, 660.0);
    chain.insert(chain.end(), second.begin(), second.end());
    return chain;
}

// A one-pattern 4-channel module: one looped 64-byte sample played on row 0.
inline std::vector<uint8_t> TrackerModule()
{
    std::vector<uint8_t> data(20, 0);
    for (int sample = 1; sample <= 31; ++sample)
    {
        std::vector<uint8_t> header(30, 0);
        // Lengths count 16-bit words, high byte first: 0x20 is 32 words, the 64 bytes appended
        // last. Byte 29 is the loop length, so the loop spans the whole sample.
        header[23] = sample == 1 ? 0x20 : 0;
        header[25] = sample == 1 ? 64 : 0;
        header[29] = sample == 1 ? 0x20 : 0x01;
        data.insert(data.end(), header.begin(), header.end());
    }
    data.push_back(1);
    data.push_back(127);
    data.insert(data.end(), 128, 0);
    data.insert(data.end(), {'M', '.', 'K', '.'});
    // 64 rows of 4 channels at 4 bytes a cell make 1024.
    std::vector<uint8_t> pattern(1024, 0);
    pattern[0] = 0x01;
    pattern[1] = 0xAC;
    pattern[2] = 0x10;
    data.insert(data.end(), pattern.begin(), pattern.end());
    // Signed 8-bit samples: half at +64, half at -64, one square wave cycle.
    for (int i = 0; i < 64; ++i)
        data.push_back(i < 32 ? 0x40 : 0xC0);
    return data;
}

inline void WriteSeedFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
}
