#include "Runtime/Textures/RenderTexture.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
// Setup flag bits from the activation flags: 0-1 from bits 2-3, 3 from bit 1, 4 from bit 4.
uint32_t SetupFlags(uint32_t flags)
{
    return ((flags >> 2) & 3u) | (((flags >> 1) & 1u) << 3) | (((flags >> 4) & 1u) << 4);
}
}

bool RenderTexture::SetActive(RenderTexture* texture, int, int cubeFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    if (texture != nullptr)
        return false;  // render textures come with the texture module
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();

    RenderSurfaceSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = cubeFace;
    setup.flags = SetupFlags(flags);
    if (color != nullptr)
    {
        setup.colorLoadAction[0] = (flags & 0x04) ? 2 : color->loadAction;
        setup.colorStoreAction[0] = color->storeAction;
        color->loadAction = color->storeAction = 0;
    }
    if (depth != nullptr)
    {
        setup.depthLoadAction = (flags & 0x08) ? 2 : depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = depth->storeAction = 0;
    }
    device.SetRenderTargets(setup);

    if ((flags & 0x01) == 0)
    {
        int width = 0;
        int height = 0;
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            width = screen->GetWidth();
            height = screen->GetHeight();
        }
        device.SetViewport(RectInt{0, 0, width, height});
    }
    const bool flip = !GetGraphicsCaps().rtNeedsNoFlip && color != nullptr && (color->flags & 0x800) != 0;
    device.SetInvertProjectionMatrix(flip);
    return true;
}
