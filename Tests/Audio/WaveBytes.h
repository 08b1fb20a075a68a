#pragma once

#include <cstdint>
#include <vector>

// A mono sound reaches each side of a stereo output at equal power: sqrt(1/2).
inline constexpr float kCentre = 0.70710678f;

// A 16-bit PCM RIFF file of the given interleaved samples.
inline std::vector<unsigned char> WaveBytes(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<unsigned char> bytes;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    auto u16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return bytes;
}
