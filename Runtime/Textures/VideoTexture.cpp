/*
 * Keeps one list of live video textures, drives them through it, and builds the camera texture on
 * top. A texture joins the list in its constructor and leaves it on clean-up or destruction. A
 * camera's Play opens a capture controller with a CaptureRecord as callback context. The frame
 * callback binds the native texture and sets newFrame, which the next Update consumes to refresh
 * the sizes and mark the texture as changed. A camera's pixels are read into CPU memory on demand
 * by GetImageBuffer and reused until the next frame.
 */
#include "Runtime/Textures/VideoTexture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdlib>

#include "Platform/Capture/PlatformCapture.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/Image.h"

PALVO_IMPLEMENT_CLASS(WebCamTexture)
PALVO_IMPLEMENT_TRANSFERS(WebCamTexture)

namespace
{
std::vector<BaseVideoTexture*>& VideoTextures()
{
    static std::vector<BaseVideoTexture*> textures;
    return textures;
}

bool IsPowerOfTwoVideo(int v) { return v > 0 && (v & (v - 1)) == 0; }

int ColorSpaceFlag(int32_t colorSpace) { return GetActiveColorSpace() == 1 ? colorSpace : 0; }

bool IsMetal() { return IsGfxDevice() && GetGfxDevice().GetRenderer() == kRendererMetal; }
}

// --- BaseVideoTexture -----------------------------------------------------------------------------

BaseVideoTexture::BaseVideoTexture(int32_t memoryLabel, ObjectCreationMode mode) : Texture(memoryLabel, mode)
{
    VideoTextures().push_back(this);
}

// Virtual calls in a destructor stop at this class, so the base ReleaseVideoMemory runs here; a
// derived class must release its own resources in its own destructor, as WebCamTexture does.
BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& all = VideoTextures();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures() { return VideoTextures(); }

void BaseVideoTexture::CleanupBeforeDestroy()
{
    if (IsGfxDevice() && m_TexID != 0)
        GetGfxDeviceForResources().DeleteTexture(m_TexID);
    std::vector<BaseVideoTexture*>& all = VideoTextures();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    Texture::CleanupBeforeDestroy();
}

// Frees through m_Allocation because m_ImageBuffer may point one row inside the block, which free
// would not accept. Clearing both pointers makes a repeated call harmless.
void BaseVideoTexture::FreeImageBuffer()
{
    std::free(m_Allocation);
    m_Allocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::ReleaseVideoMemory() { FreeImageBuffer(); }

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    if ((!IsPowerOfTwoVideo(width) || !IsPowerOfTwoVideo(height)) && GetGraphicsCaps().npotSupport == 0)
        WarningString("Warning! Video texture requires non-power-of-two-textures support in hardware.");
    m_VideoWidth = width;
    m_VideoHeight = height;
    if (m_UsesImageBuffer)
    {
        if (height == INT_MAX)
        {
            ErrorString("integer overflow in addition");
            return;
        }
        // One spare row precedes the image, so the count uses height + 1, in 64 bits so that the
        // product cannot wrap before the check. For 16 x 16 that is 272 pixels and 272 * 4 + 4 =
        // 1,092 bytes, with the image starting 64 bytes in.
        const int64_t pixels = static_cast<int64_t>(width) * (static_cast<int64_t>(height) + 1);
        if (width < 0 || pixels > INT_MAX)
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        FreeImageBuffer();
        m_Allocation = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(pixels) * 4 + 4));
        if (m_Allocation == nullptr)
            return;
        m_ImageBuffer = m_Allocation + width;
        // Opaque black in ARGB32: bytes 255, 0, 0, 0.
        const uint8_t black[4] = {255, 0, 0, 0};
        uint32_t value;
        // Copying the bytes keeps their order in memory whatever the machine's byte order, which
        // an integer constant would not.
        std::memcpy(&value, black, 4);
        std::fill(m_ImageBuffer, m_ImageBuffer + static_cast<size_t>(width) * static_cast<size_t>(height), value);
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDeviceForResources();
    const int colorSpace = ColorSpaceFlag(m_ColorSpace);
    if (m_ImageBuffer != nullptr)
    {
        device.UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                               static_cast<size_t>(width) * static_cast<size_t>(height) * 4, width, height, GetBufferTextureFormat(), 1, 0, 0,
                               colorSpace);
        RegisterTextureID(m_TexID, this);
        m_DidUpdateThisFrame = true;
    }
    device.SetTextureParams(m_TexID, kTexDim2D, 1, 1, 1, 0.0f, false, colorSpace, 2);
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer != nullptr && IsGfxDevice())
        GetGfxDeviceForResources().UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                                          static_cast<size_t>(m_VideoWidth) * static_cast<size_t>(m_VideoHeight) * 4, 0, 0, 0,
                                                          m_VideoWidth, m_VideoHeight, GetBufferTextureFormat(), ColorSpaceFlag(m_ColorSpace));
    m_DidUpdateThisFrame = m_ImageBuffer != nullptr ? true : !m_UsesImageBuffer;
}

// Reads the CPU buffer as it stands and returns false when there is none. For a camera,
// GetImageBuffer must have been called first, since nothing here fetches a frame. Rows are packed,
// hence the stride of width * 4.
bool BaseVideoTexture::ExtractImage(ImageReference& destination, int blitMode) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    ImageReference view(m_VideoWidth, m_VideoHeight, m_VideoWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    destination.BlitImage(view, blitMode);
    return true;
}

void BaseVideoTexture::UpdateVideoTextures()
{
    // The loop walks a copy, so a texture created inside an Update can grow the real list without
    // invalidating the iteration; it waits for the next pass.
    const std::vector<BaseVideoTexture*> all = VideoTextures();
    for (BaseVideoTexture* texture : all)
    {
        // Cleared for paused textures too, so an old value does not carry over; Update sets it
        // again when a new image has come.
        texture->m_DidUpdateThisFrame = false;
        if (texture->IsPlaying())
            texture->Update();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    const std::vector<BaseVideoTexture*> all = VideoTextures();
    for (BaseVideoTexture* texture : all)
        texture->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    const std::vector<BaseVideoTexture*> all = VideoTextures();
    for (BaseVideoTexture* texture : all)
    {
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

// --- Devices ----------------------------------------------------------------------------------------

namespace
{
void AddDevice(void* listContext, const char* name, int frontFacing)
{
    auto& list = *static_cast<std::vector<WebCamDeviceInfo>*>(listContext);
    std::string unique = name != nullptr ? name : "";
    int counter = 1;
    auto taken = [&list](const std::string& n) {
        return std::any_of(list.begin(), list.end(), [&n](const WebCamDeviceInfo& d) { return d.name == n; });
    };
    // The suffixes pile up instead of replacing each other: three devices called Cam become "Cam",
    // "Cam 1" and "Cam 1 2", as the third finds both earlier names taken.
    while (taken(unique))
        unique += " " + std::to_string(counter++);
    list.push_back(WebCamDeviceInfo{unique, frontFacing != 0});
}
}

std::vector<WebCamDeviceInfo> EnumerateWebCamDevices()
{
    std::vector<WebCamDeviceInfo> list;
    PalvoEnumerateVideoDevices(&list, &AddDevice);
    return list;
}

// --- WebCamTexture ------------------------------------------------------------------------------

WebCamTexture::WebCamTexture(int32_t memoryLabel, ObjectCreationMode mode) : BaseWebCamTexture(memoryLabel, mode) {}

WebCamTexture::~WebCamTexture() { ReleaseCapture(); }

// The controller holds the record as its callback context, so it is stopped before the record is
// deleted. A second call finds null and returns, which lets Stop and the destructor both use this.
void WebCamTexture::ReleaseCapture()
{
    if (m_Capture == nullptr)
        return;
    PalvoStopCameraCapture(m_Capture->controller);
    delete m_Capture;
    m_Capture = nullptr;
    m_IsCreated = false;
}

std::string WebCamTexture::GetDefaultDeviceName() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    const std::vector<WebCamDeviceInfo> devices = EnumerateWebCamDevices();
    return devices.empty() ? std::string("no camera available.") : devices.front().name;
}

// The name must match one of the unique names exactly, so "Cam 1" picks the second of two devices
// called Cam. A set name that is not found gives -1 rather than falling back to device 0; an empty
// name takes the first device.
int WebCamTexture::FindWebCamDevice() const
{
    const std::vector<WebCamDeviceInfo> devices = EnumerateWebCamDevices();
    if (!m_DeviceName.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == m_DeviceName)
                return static_cast<int>(i);
        ErrorString(("Cannot find webcam device " + m_DeviceName + ".").c_str());
        return -1;
    }
    if (!devices.empty())
        return 0;
    ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like "
                "Skype).");
    return -1;
}

// Opens the camera on the first call and after Stop; after Pause the capture still exists and is
// started again.
void WebCamTexture::Play()
{
    if (m_Capture == nullptr)
    {
        m_UsesImageBuffer = false;
        const int device = FindWebCamDevice();
        if (device >= 0)
        {
            // The record must exist before the controller, which receives it as callback context;
            // its controller field is filled in from the result.
            m_Capture = new CaptureRecord{nullptr, nullptr, m_TexID, false, false};
            PalvoCaptureSetFrameHandler(&PalvoCameraCaptureOnFrame);
            m_Capture->controller = PalvoInitCameraCapture(device, m_RequestedWidth, m_RequestedHeight, static_cast<int>(m_RequestedFPS), m_Capture);
            m_IsCreated = m_Capture->controller != nullptr;
            if (!m_IsCreated)
            {
                delete m_Capture;
                m_Capture = nullptr;
                BaseVideoTexture::Stop();
            }
        }
    }
    if (m_Capture != nullptr)
        PalvoStartCameraCapture(m_Capture->controller);
    m_IsPlaying = true;
}

// Keeps the capture open. UpdateVideoTextures skips a paused texture, so a pending frame stays
// flagged until Play.
void WebCamTexture::Pause()
{
    if (m_Capture != nullptr)
        PalvoPauseCameraCapture(m_Capture->controller);
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    ReleaseCapture();
    FreeImageBuffer();
    m_IsPlaying = false;
}

void PalvoCameraCaptureOnFrame(void* nativeTexture, void* context)
{
    auto* record = static_cast<WebCamTexture::CaptureRecord*>(context);
    if (record == nullptr)
        return;
    // Just the latest frame is kept: several callbacks between two Updates count as one new frame.
    // Clearing imageBufferValid makes the next GetImageBuffer read the pixels again.
    record->nativeTexture = nativeTexture;
    record->newFrame = true;
    record->imageBufferValid = false;
    if (IsGfxDevice() && nativeTexture != nullptr)
        GetGfxDeviceForResources().RegisterNativeTexture(record->textureID, nativeTexture, kTexDim2D);
}

void WebCamTexture::Update()
{
    if (m_Capture == nullptr || !m_Capture->newFrame)
        return;
    PalvoCameraCaptureExtents(m_Capture->controller, &m_VideoWidth, &m_VideoHeight);
    m_TexelSizeX = m_VideoWidth > 0 ? 1.0f / static_cast<float>(m_VideoWidth) : 1.0f;
    m_TexelSizeY = m_VideoHeight > 0 ? 1.0f / static_cast<float>(m_VideoHeight) : 1.0f;
    if (IsGfxDevice() && !IsMetal() && m_Capture->nativeTexture != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        const GfxTextureBinding binding{0, -1, m_TexID};
        device.SetTextures(0, 1, &binding);
        device.SetTextureParams(m_TexID, kTexDim2D, 1, 1, 1, 0.0f, false, 0, 2);
    }
    RegisterTextureID(m_TexID, this);
    m_DidUpdateThisFrame = true;
    m_Capture->newFrame = false;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    if (m_Capture == nullptr)
        return m_ImageBuffer;
    if (m_Capture->imageBufferValid)
        return m_ImageBuffer;
    int width = 0, height = 0;
    PalvoCameraCaptureExtents(m_Capture->controller, &width, &height);
    if (m_ImageBuffer == nullptr || width != m_VideoWidth || height != m_VideoHeight)
    {
        m_VideoWidth = width;
        m_VideoHeight = height;
        FreeImageBuffer();
        // The old buffer is already freed here, so the caller gets null and a later call tries
        // again.
        if (width <= 0 || height <= 0)
            return nullptr;
        // The image starts at the allocation itself, with no spare row in front, unlike the buffer
        // of InitVideoMemory; FreeImageBuffer handles both.
        m_Allocation = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
        m_ImageBuffer = m_Allocation;
        if (m_ImageBuffer == nullptr)
            return nullptr;
    }
    PalvoCameraCaptureReadToMemory(m_Capture->controller, m_ImageBuffer, width, height);
    m_Capture->imageBufferValid = true;
    return m_ImageBuffer;
}

// Needs an open capture, so it works from a successful Play until Stop, paused or not; otherwise
// it logs an error and returns 0.
int WebCamTexture::GetVideoRotationAngle()
{
    if (m_Capture == nullptr)
    {
        ErrorStringObject("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0", GetInstanceID());
        return 0;
    }
    return PalvoCameraCaptureVideoRotationDeg(m_Capture->controller);
}

bool WebCamTexture::IsVideoVerticallyMirrored()
{
    if (m_Capture == nullptr)
    {
        ErrorStringObject("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false", GetInstanceID());
        return false;
    }
    return PalvoCameraCaptureVerticallyMirrored(m_Capture->controller) != 0;
}
