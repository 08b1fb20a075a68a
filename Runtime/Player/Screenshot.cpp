#include "Runtime/Player/Screenshot.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/ImagePNG.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Threads/Thread.h"

namespace
{
char* s_PendingPath = nullptr;
int s_SuperSize = 1;
Thread s_Writer;
std::atomic<int> s_Stored{0};

// A super-sized picture's pixels are bounded before anything is allocated or rendered: the
// renderings grow with the square of the factor, too.
constexpr uint64_t kMaxScreenshotPixels = uint64_t(1) << 28;

struct WriteRequest
{
    std::string path;
    int width;
    int height;
    std::vector<uint8_t> rgba;
};

// The request the writer was last handed, released once it has ended: its pixels serve the next
// capture, so the main thread reads into memory it already has rather than fresh pages. A writer
// still running at exit is waited for before its request goes.
struct WrittenRequest
{
    std::unique_ptr<WriteRequest> request;
    ~WrittenRequest() { s_Writer.WaitForExit(false); }
};
WrittenRequest s_Written;
std::vector<uint8_t> s_SparePixels;

// Kept up to the pixels of a 2048 x 2048 picture; a larger one is not held on to.
constexpr size_t kMaxSpareBytes = size_t(16) << 20;

void KeepSparePixels(std::vector<uint8_t>& pixels)
{
    if (pixels.capacity() <= kMaxSpareBytes)
        s_SparePixels.swap(pixels);
    std::vector<uint8_t>().swap(pixels);
}

// Main thread, the writer joined.
void RecycleWrittenRequest()
{
    if (s_Written.request == nullptr)
        return;
    KeepSparePixels(s_Written.request->rgba);
    s_Written.request.reset();
}

// Pixels of that many bytes, from the last picture's when there is one; their values are stale.
void TakePixels(std::vector<uint8_t>& pixels, size_t bytes)
{
    pixels.swap(s_SparePixels);
    pixels.resize(bytes);
}

void* WriteScreenshot(void* data)
{
    WriteRequest* request = static_cast<WriteRequest*>(data);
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

Camera* FindCamera(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom<Camera>() ? static_cast<Camera*>(object) : nullptr;
}

struct RememberedCamera
{
    int32_t instanceID;
    Rectf viewport;
};

struct RememberedTexture
{
    int32_t instanceID;
    float mipBias;
};

// Moves the camera's automatic projection by a fraction of a pixel of its viewport.
void ShiftProjection(Camera& camera, int i, int j, int superSize)
{
    camera.ResetProjectionMatrix();
    const Rectf viewport = camera.GetScreenViewportRect();
    // An empty viewport renders nothing; its projection is left as it is.
    if (!(viewport.width > 0.0f) || !(viewport.height > 0.0f))
        return;
    const float dx = (static_cast<float>(j) / static_cast<float>(superSize) - 0.5f) / (viewport.width * 0.5f);
    const float dy = (static_cast<float>(i) / static_cast<float>(superSize) - 0.5f) / (viewport.height * 0.5f);
    Matrix4x4f projection = camera.GetProjectionMatrix();
    if (camera.GetOrthographic())
    {
        projection.Get(0, 3) -= dx;
        projection.Get(1, 3) -= dy;
    }
    else
    {
        projection.Get(0, 2) += dx;
        projection.Get(1, 2) += dy;
    }
    camera.SetProjectionMatrix(projection);
}

// Renders the frame superSize x superSize times, each shifted by a fraction of a pixel, and
// interleaves the renderings into `result` ((w S) x (h S), RGBA). False when a read fails.
bool CaptureSuperSized(GfxDevice& device, int x, int y, int w, int h, int superSize, std::vector<uint8_t>& result)
{
    const size_t resultWidth = static_cast<size_t>(w) * static_cast<size_t>(superSize);
    std::vector<uint8_t> work(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Every pixel is written by one of the renderings.
    TakePixels(result, resultWidth * static_cast<size_t>(h) * static_cast<size_t>(superSize) * 4);
    const bool sRGBWrite = device.GetSRGBWrite();
    const bool wasInsideFrame = device.IsInsideFrame();

    // Cameras and textures are remembered by instance ID: a script run between the renderings
    // may destroy them, and what is gone is neither rendered nor restored.
    std::vector<RememberedCamera> cameras;
    const CameraRegistry& registry = GetCameraRegistry();
    for (const std::vector<int32_t>* list : {&registry.GetOnscreenCameras(), &registry.GetOffscreenCameras()})
        for (int32_t id : *list)
            if (Camera* camera = FindCamera(id))
                cameras.push_back(RememberedCamera{id, camera->GetNormalizedViewportRect()});

    // The limits come first: applying a texture's settings samples it with the limits of then.
    int minAniso = 1, maxAniso = 1;
    Texture::GetGlobalAnisoLimits(minAniso, maxAniso);
    Texture::SetGlobalAnisoLimits(16, 16);

    // Each rendering is a smaller share of a pixel: sharper mip levels keep the detail.
    const float biasChange = 1.0f + std::log2(static_cast<float>(superSize));
    std::vector<RememberedTexture> textures;
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Texture::kClassID, objects, false);
    for (Object* object : objects)
    {
        Texture& texture = *static_cast<Texture*>(object);
        GLTextureSettings settings = texture.GetSettings();
        textures.push_back(RememberedTexture{texture.GetInstanceID(), settings.m_MipBias});
        if (texture.HasMipMaps() && texture.GetDimension() == 2)
        {
            settings.m_MipBias -= biasChange;
            texture.SetSettings(settings);
        }
        texture.ApplySettings();
    }

    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    bool captured = true;
    for (int i = 0; i < superSize && captured; ++i)
    {
        for (int j = 0; j < superSize && captured; ++j)
        {
            for (const RememberedCamera& remembered : cameras)
                if (Camera* camera = FindCamera(remembered.instanceID))
                    ShiftProjection(*camera, i, j, superSize);
            hooks.Call(15);
            hooks.Call(16);
            hooks.Call(12);
            GetCameraRegistry().RenderCamerasForDisplay(0);
            device.SetSRGBWrite(false);
            hooks.Call(42, 0);
            device.SetSRGBWrite(sRGBWrite);
            hooks.Call(13, 0);
            captured = device.CaptureScreenshot(x, y, w, h, work.data());
            if (!captured)
                break;
            for (int r = 0; r < h; ++r)
            {
                const uint8_t* from = work.data() + static_cast<size_t>(r) * static_cast<size_t>(w) * 4;
                uint8_t* row = result.data() + (static_cast<size_t>(r) * static_cast<size_t>(superSize) + static_cast<size_t>(i)) * resultWidth * 4;
                for (int c = 0; c < w; ++c)
                    std::memcpy(row + (static_cast<size_t>(c) * static_cast<size_t>(superSize) + static_cast<size_t>(j)) * 4, from + static_cast<size_t>(c) * 4, 4);
            }
        }
    }

    Texture::SetGlobalAnisoLimits(minAniso, maxAniso);
    for (const RememberedTexture& remembered : textures)
    {
        Object* object = Object::IDToPointer(remembered.instanceID);
        if (object == nullptr || !object->IsDerivedFrom<Texture>())
            continue;
        Texture& texture = *static_cast<Texture*>(object);
        GLTextureSettings settings = texture.GetSettings();
        settings.m_MipBias = remembered.mipBias;
        texture.SetSettings(settings);
        texture.ApplySettings();
    }
    for (const RememberedCamera& remembered : cameras)
    {
        if (Camera* camera = FindCamera(remembered.instanceID))
        {
            camera->SetNormalizedViewportRect(remembered.viewport);
            camera->ResetProjectionMatrix();
        }
    }
    device.SetSRGBWrite(sRGBWrite);
    // The cameras open a frame when none is open; the one being presented had ended.
    if (!wasInsideFrame && device.IsInsideFrame())
        device.EndFrame();
    return captured;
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
    const int superSize = s_SuperSize;
    const ScreenManager* screen = GetScreenManagerPtr();
    const int width = screen != nullptr ? static_cast<int>(std::lround(screen->GetWidth())) : 0;
    const int height = screen != nullptr ? static_cast<int>(std::lround(screen->GetHeight())) : 0;
    auto request = std::make_unique<WriteRequest>();
    bool captured = false;
    if (width > 0 && height > 0 && IsGfxDevice())
    {
        if (superSize < 2)
        {
            TakePixels(request->rgba, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            captured = GetGfxDevice().CaptureScreenshot(0, 0, width, height, request->rgba.data());
            request->width = width;
            request->height = height;
        }
        else if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(superSize) *
                     static_cast<uint64_t>(superSize) <= kMaxScreenshotPixels)
        {
            captured = CaptureSuperSized(GetGfxDevice(), 0, 0, width, height, superSize, request->rgba);
            request->width = width * superSize;
            request->height = height * superSize;
        }
    }
    if (captured)
    {
        request->path = s_PendingPath;
        WaitForScreenshotWriter();
        s_Written.request = std::move(request);
        s_Writer.Launch(&WriteScreenshot, s_Written.request.get());
    }
    else
    {
        KeepSparePixels(request->rgba);
        ErrorString("Failed to capture screen shot");
    }
    std::free(s_PendingPath);
    s_PendingPath = nullptr;
}

void WaitForScreenshotWriter()
{
    // Joined even when it has already ended, so its thread is released.
    s_Writer.WaitForExit(false);
    RecycleWrittenRequest();
}

int CountStoredScreenshots()
{
    return s_Stored.load(std::memory_order_relaxed);
}
