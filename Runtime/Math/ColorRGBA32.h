#pragma once

#include <cstdint>

struct ColorRGBAf;

// Four bytes in memory order r, g, b, a. Serialized as one word "rgba" with r in the low byte.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr uint32_t GetUInt32() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }
    static constexpr ColorRGBA32 FromUInt32(uint32_t v)
    {
        return ColorRGBA32(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
    }
    constexpr bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t rgba = GetUInt32();
        transfer.Transfer(rgba, "rgba");
        *this = FromUInt32(rgba);
    }
};

// Each channel clamped to [0, 1], times 255 plus 0.5, truncated.
ColorRGBA32 ColorRGBAfToColorRGBA32(const ColorRGBAf& c);
