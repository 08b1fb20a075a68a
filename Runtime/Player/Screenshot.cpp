#include "Runtime/Player/Screenshot.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImagePNG.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Threads/Thread.h"

namespace
{
char* s_PendingPath = nullptr;
int s_SuperSize = 1;
Thread s_Writer;
std::atomic<int> s_Stored{0};

struct WriteRequest
{
    std::string path;
    int width;
    int height;
    std::vector<uint8_t> rgba;
};

void* WriteScreenshot(void* data)
{
    std::unique_ptr<WriteRequest> request(static_cast<WriteRequest*>(data));
    // The file holds RGB: the alpha of the frame is the surface's, not the picture's.
    std::vector<uint8_t> rgb(static_cast<size_t>(request->width) * static_cast<size_t>(request->height) * 3);
    ImageReference source(request->width, request->height, request->width * 4, kTexFormatRGBA32, request->rgba.data());
    ImageReference destination(request->width, request->height, request->width * 3, kTexFormatRGB24, rgb.data());
    if (!destination.BlitImage(source, 0) || !SaveImageAsPNG(destination, request->path))
        ErrorString("Failed to store screen shot");
    else
        s_Stored.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}
}

void RequestScreenshot(const std::string& path, int superSize)
{
    std::free(s_PendingPath);
    s_PendingPath = static_cast<char*>(std::malloc(path.size() + 1));
    std::memcpy(s_PendingPath, path.c_str(), path.size() + 1);
    s_SuperSize = superSize;
}

bool IsScreenshotPending()
{
    return s_PendingPath != nullptr;
}

void CaptureScreenshotNow()
{
    if (s_PendingPath == nullptr)
        return;
    const ScreenManager* screen = GetScreenManagerPtr();
    const int width = screen != nullptr ? static_cast<int>(std::lround(screen->GetWidth())) : 0;
    const int height = screen != nullptr ? static_cast<int>(std::lround(screen->GetHeight())) : 0;
    auto request = std::make_unique<WriteRequest>();
    bool captured = false;
    if (width > 0 && height > 0 && IsGfxDevice())
    {
        request->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        captured = GetGfxDevice().CaptureScreenshot(0, 0, width, height, request->rgba.data());
    }
    if (captured)
    {
        request->path = s_PendingPath;
        request->width = width;
        request->height = height;
        WaitForScreenshotWriter();
        s_Writer.Launch(&WriteScreenshot, request.release());
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }
    std::free(s_PendingPath);
    s_PendingPath = nullptr;
}

void WaitForScreenshotWriter()
{
    // Joined even when it has already ended, so its thread is released.
    s_Writer.WaitForExit(false);
}

int CountStoredScreenshots()
{
    return s_Stored.load(std::memory_order_relaxed);
}
