#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Textures/Texture.h"

class ImageReference;

// A 2D texture whose content changes while it plays. Every live one is in one list, updated once
// per frame, paused when a scene loads and stopped at shutdown.
class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(int32_t memoryLabel, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    int32_t GetClassID() const override { return 237; }
    void CleanupBeforeDestroy() override;
    int GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    using Texture::ExtractImage;
    bool ExtractImage(ImageReference& destination, int blitMode) const;

    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void UploadTextureData();
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void Unused1() {}
    virtual void Unused2() {}
    virtual int GetVideoRotationAngle() { return 0; }
    virtual bool IsVideoVerticallyMirrored() { return false; }
    virtual int GetBufferTextureFormat() const { return 5; }

    bool GetDidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    bool UsesImageBuffer() const { return m_UsesImageBuffer; }

    // The module hooks over every live video texture, in list order.
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();
    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

protected:
    void FreeImageBuffer();

    uint32_t* m_ImageBuffer = nullptr;  // one row past the allocation start
    uint32_t* m_Allocation = nullptr;
    int32_t m_VideoWidth = 16;
    int32_t m_VideoHeight = 16;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_UsesImageBuffer = true;
};

// What scripts request of a camera.
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    BaseWebCamTexture(int32_t memoryLabel, ObjectCreationMode mode) : BaseVideoTexture(memoryLabel, mode) {}
    virtual bool IsCreated() const = 0;

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDeviceName(const std::string& name) { m_DeviceName = name; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const std::string& GetDeviceName() const { return m_DeviceName; }

protected:
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};

// One enumerated capture device.
struct WebCamDeviceInfo
{
    std::string name;
    bool frontFacing;
};

// The capture devices with names made unique (" 1", " 2" appended while a name is taken).
std::vector<WebCamDeviceInfo> EnumerateWebCamDevices();

// A camera of the platform's capture layer; its frames are native textures bound to the texture id.
class WebCamTexture : public BaseWebCamTexture
{
    PALVO_DECLARE_CLASS(WebCamTexture, Texture, 158)
    PALVO_DECLARE_TRANSFERS()

public:
    // The record the capture controller calls back with.
    struct CaptureRecord
    {
        void* controller;
        void* nativeTexture;
        TextureID textureID;
        bool newFrame;
        bool imageBufferValid;
    };

    WebCamTexture(int32_t memoryLabel, ObjectCreationMode mode);
    ~WebCamTexture() override;

    // The texture-id map's start-up and clean-up belong to Texture alone.
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Texture::Transfer(transfer);
    }

    uint32_t* GetImageBuffer() override;
    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int GetVideoRotationAngle() override;
    bool IsVideoVerticallyMirrored() override;
    int GetBufferTextureFormat() const override { return 14; }
    bool IsCreated() const override { return m_IsCreated; }
    virtual int Unused3() { return 0; }
    virtual void Unused4() {}
    virtual Matrix4x4f GetIdentity1() { return Matrix4x4f().SetIdentity(); }
    virtual Matrix4x4f GetIdentity2() { return Matrix4x4f().SetIdentity(); }

    // deviceName when set, else the first device's name, else "no camera available.".
    std::string GetDefaultDeviceName() const;
    // The index of the device to capture from; -1 (with the error) when there is none.
    int FindWebCamDevice() const;
    CaptureRecord* GetCapture() const { return m_Capture; }

private:
    void ReleaseCapture();

    bool m_IsCreated = false;
    CaptureRecord* m_Capture = nullptr;
};

// The capture controller's frame callback (main thread): records the frame and binds it.
void PalvoCameraCaptureOnFrame(void* nativeTexture, void* record);
