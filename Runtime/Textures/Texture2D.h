#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/AsyncUpload.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/BaseClasses/StreamingInfo.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class ImageReference;

// Mip levels of a full chain on the edges the device gives these data edges.
int32_t CalculateMipMapCountForEdges(int32_t width, int32_t height, int32_t format);

// The CPU pixels of a 2D texture (or the six faces of a cube map), shared copy-on-write between
// clones and held by the device while an upload runs. Images follow each other, each with its
// levels from level 0 down; one pixel of slack follows the last image.
class SharedTextureData : public ThreadSharedObject
{
public:
    enum Options : uint32_t
    {
        kClear = 0x01,
        kAllocate = 0x100,
    };

    SharedTextureData(int32_t label, int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount,
                      int32_t mipCount, uint32_t options);
    // A private copy of other's pixels and numbers.
    SharedTextureData(int32_t label, const SharedTextureData& other);

    // A writable view of one level; false without pixels or for a compressed format.
    bool GetImageReference(ImageReference& out, int32_t image, int32_t mip);

    uint8_t* GetData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.empty() ? nullptr : m_Data.data(); }
    // Bytes of all images (without the slack after them); 0 without pixels.
    size_t GetDataSize() const { return m_Data.empty() ? 0 : static_cast<size_t>(m_ImageSize) * static_cast<size_t>(m_ImageCount); }
    bool HasPixels() const { return !m_Data.empty(); }
    // Takes over bytes already holding every image; the slack is appended.
    void AdoptPixels(std::vector<uint8_t>&& bytes);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }

private:
    std::vector<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int32_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};

// A 2D texture: CPU pixels with their mip chains, uploaded to the device within its limits
// (quality mip skip, maximum size, block alignment, power-of-two restrictions). Pixels kept in a
// resource image (m_StreamData) are read and uploaded in the background after load.
class Texture2D : public Texture, public ITextureAsyncUpload
{
    PALVO_DECLARE_CLASS(Texture2D, Texture, 28)
    PALVO_DECLARE_TRANSFERS()

public:
    // Creation flags of InitTexture.
    enum CreationFlags : uint32_t
    {
        kMipChain = 0x01,
        kUploadFlag04 = 0x08,
        kDontClear = 0x10,
        kKeepDeviceTexture = 0x20,
        kNativeTexture = 0x40,
    };
    static constexpr int kMaxEdge = 16384;
    // One image for a 2D texture, six for a cube map.
    static constexpr int kMaxImageCount = 6;

    Texture2D(int32_t memoryLabel, ObjectCreationMode mode);
    ~Texture2D() override;

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    // On the loading thread: queues the background upload of streamed pixels.
    void PrepareAfterLoad() override;
    AsyncUploadCommand* GetAsyncUploadCommand(uint32_t& completionValue) const override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return m_TextureDimension; }
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsNPOTAllowed() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool force);
    virtual int32_t GetStoredFormat() const { return m_StoredFormat; }
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount, int32_t mipCount,
                             void* nativeTexture);
    virtual void UpdateImageDataAndMipMaps();
    virtual void UpdateImageData();
    virtual void RebuildMipMaps();

    // The shared data's format, else the stored one, else ARGB32.
    int32_t GetTextureFormat() const;
    void Apply(bool updateMipMaps, bool makeNoLongerReadable);
    bool Resize(int32_t width, int32_t height, int32_t format, bool mipChain);
    void UnshareTextureData();
    bool GetWriteImageReference(ImageReference& out, int32_t image, int32_t mip);
    // Copies a level into destination (blit mode 0: unscaled with its last row and column
    // repeated; else the blitter's mode). False without data or for an undecodable format.
    bool ExtractImage(ImageReference& destination, int blitMode, bool chooseMip, int32_t image) const override;

    SharedTextureData* GetSharedData() const { return m_SharedData; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // Shapes an unreadable texture whose pixels lie in a resource image: only the numbers and
    // where the bytes are stay with the object (the content tool writes the bytes).
    bool SetStreamedImage(int32_t width, int32_t height, int32_t format, int32_t mipCount, const StreamingInfo& stream);
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    // Shares other's pixels (a clone); the next writer of either copies them first.
    void ShareTextureDataFrom(const Texture2D& other);

    // CPU pixel access (Texture2DPixels.cpp). Levels of image i start at image size x i.
    bool CheckPixelAccess();
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors, int mipLevel, int image);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* out, int image);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBA32* out, int image);
    // White on any failure.
    ColorRGBAf GetPixelBilinear(int image, float u, float v);
    bool GetPixels32(int mipLevel, ColorRGBA32* out, int capacity);
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int count);
    // flags byte 0: flip the written rectangle; byte 1: rebuild the mips afterwards.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, uint32_t flags);
    int GetScriptMipCount() const;
    // Decodes PNG or JPEG bytes into the texture (ImageDecoders.cpp), then updates the device copy.
    static bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable);

private:
    // A cube map is six images of the same data; it uploads and rebuilds them itself.
    friend class Cubemap;
    void ReleaseSharedData();
    // The data edges fit the device as they are.
    bool CanUploadDirectly() const;
    // The copies an upload sends: main (GL size) and unscaled (data size, padded); each holds a reference.
    void PrepareUploadCopies(SharedTextureData*& main, SharedTextureData*& unscaled);
    void ApplySettingsTo(TextureID id, bool hasMipMaps);
    bool ExtractImageLevel(ImageReference& destination, int blitMode, int32_t level, int32_t image) const;
    void UpdateSizeDerivedState();
    int32_t AllocationLabel() const;
    // Shapes the texture from read fields; false (with the error logged, no data kept) when the
    // numbers do not describe the bytes.
    // The dimension a stored texture of this kind has (2D, cube; 1 is the old 2D); another one is
    // damage, said and replaced.
    void CheckStoredDimension();
    bool AcceptReadData(int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount, int32_t mipCount,
                        std::vector<uint8_t>& bytes, bool swapped, bool allocate);

    SharedTextureData* m_SharedData = nullptr;
    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_StoredFormat = -1;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_UnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_DataDiscarded = false;
    TextureID m_UnscaledTexID = 0;
    StreamingInfo m_StreamData;
    AsyncUploadCommand* m_AsyncCommand = nullptr;
    uint32_t m_AsyncCompletionValue = 0;
};

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    UnshareTextureData();
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 1, imageCount = 0;
    if (m_SharedData != nullptr && !transfer.IsReading())
    {
        width = m_SharedData->GetWidth();
        height = m_SharedData->GetHeight();
        imageSize = m_SharedData->GetImageSize();
        format = m_SharedData->GetFormat();
        mipCount = m_SharedData->GetMipCount();
        imageCount = m_SharedData->GetImageCount();
    }
    transfer.Transfer(width, "m_Width", 0x10);
    transfer.Transfer(height, "m_Height", 0x10);
    transfer.Transfer(imageSize, "m_CompleteImageSize", 0x10);
    transfer.Transfer(format, "m_TextureFormat", 0x01);
    bool mipMap = false;
    if (transfer.IsVersionSmallerOrEqual(1))
        transfer.Transfer(mipMap, "m_MipMap");
    else
        transfer.Transfer(mipCount, "m_MipCount", 0x10);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 0x10);
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", 0x10);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 0x01);
    if (transfer.IsReading())
        CheckStoredDimension();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if (transfer.IsReading())
        ClampSamplingSettings();
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    if constexpr (requires { transfer.GetCache().Write(nullptr, size_t(0)); })
    {
        // Written straight from the shared pixels: the size, the bytes, then padding.
        const size_t size = m_SharedData != nullptr ? m_SharedData->GetDataSize() : 0;
        transfer.Write(static_cast<int32_t>(size));
        if (size != 0)
            transfer.GetCache().Write(m_SharedData->GetData(), size);
        transfer.Align();
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
    else if (transfer.IsReading())
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            mipCount = mipMap ? CalculateMipMapCountForEdges(width, height, format) : 1;
        std::vector<uint8_t> bytes;
        transfer.TransferTypelessData(bytes, "image data", 0x01);
        transfer.Transfer(m_StreamData, "m_StreamData");
        const bool allocate = !bytes.empty() || m_IsReadable || (transfer.GetFlags() & (1u << 24)) != 0;
        AcceptReadData(width, height, format, imageSize, imageCount, mipCount, bytes, transfer.IsByteSwapped(), allocate);
    }
    else
    {
        std::vector<uint8_t> none;
        transfer.TransferTypelessData(none, "image data", 0x01);
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
}
