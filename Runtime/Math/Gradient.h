#pragma once

#include <cstdint>
#include <string_view>

#include "Runtime/Math/ColorRGBA32.h"

// Colour over time: up to eight colour keys and eight alpha keys sharing one storage. The r, g, b
// bytes of key i belong to colour key i, its a byte to alpha key i. Times are fractions of 65535.
// The enclosing node (type name "GradientNEW") is opened by the caller.
class Gradient
{
public:
    enum
    {
        kMaxKeys = 8,
        kTimeEnd = 65535,
    };

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // White and opaque over the whole range.
    Gradient();

    // Applied after every read: fewer than two colour (alpha) keys become two keys of key 0's
    // colour (alpha) at the start and the end.
    void RepairKeyCounts();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if (transfer.IsReading())
            RepairKeyCounts();
    }
};

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of 22 colour names (any ASCII case).
// out is opaque white on failure.
bool ParseColorString(std::string_view text, ColorRGBA32& out);
