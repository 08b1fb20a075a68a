#include "Runtime/Math/ColorRGBA32.h"

#include "Runtime/Math/ColorRGBA.h"

namespace
{
    uint8_t ToByte(float v)
    {
        // Written so that NaN lands on 0 rather than in an undefined conversion.
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
}

ColorRGBA32 ColorRGBAfToColorRGBA32(const ColorRGBAf& c)
{
    return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}
