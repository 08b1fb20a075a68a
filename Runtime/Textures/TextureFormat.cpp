#include "Runtime/Textures/TextureFormat.h"

#include "Runtime/Graphics/GraphicsCaps.h"

bool IsUnsupportedCompressedFormat(int32_t format)
{
    if (!IsCompressedTextureFormat(format) || format < 0 || format >= GraphicsCapabilities::kTextureFormatCount)
        return false;
    return !GetGraphicsCaps().supportsTextureFormat[format];
}
