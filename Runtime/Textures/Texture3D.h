#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Textures/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

class ImageReference;

// A volume texture of an uncompressed format: levels one after the other, each slice by slice,
// in one private block, uploaded whole when the device has volume textures.
class Texture3D : public Texture
{
    PALVO_DECLARE_CLASS(Texture3D, Texture, 117)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kMaxEdge = 2048;

    Texture3D(int32_t memoryLabel, ObjectCreationMode mode);
    ~Texture3D() override;

    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    size_t GetAllocatedMemorySize() const override { return m_DataSize; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return kTexDim3D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool) override { DeleteGfxTexture(); }
    void UploadToGfxDevice() override { UploadTexture(true); }

    // False (with the reason logged) for edges that are not powers of two or above 2048, formats
    // other than the uncompressed ones up to 9, or 2 GiB and more; the texture is then unchanged.
    bool InitTexture(int width, int height, int depth, int format, bool mipChain);
    void Apply(bool updateMipMaps);
    void UploadTexture(bool force);
    void RebuildMipMaps();
    void DeleteGfxTexture();
    // The first slice of level 0 into destination.
    using Texture::ExtractImage;
    bool ExtractImage(ImageReference& destination, int blitMode) const;

    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    // The whole block: the data and one spare pixel.
    size_t GetBlockSize() const { return m_Data.size(); }
    bool IsUploaded() const { return m_Uploaded; }

private:
    // Bytes of the levels of these edges, in 64 bits.
    static uint64_t LevelBytes(int width, int height, int depth, int format, int mipCount);
    // Takes stored fields and bytes; refuses bytes shorter than the levels need.
    void AcceptReadData(int width, int height, int depth, int format, int mipCount, std::vector<uint8_t>& bytes);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    std::vector<uint8_t> m_Data;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
};

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(width, "m_Width", 0x10);
    transfer.Transfer(height, "m_Height", 0x10);
    transfer.Transfer(depth, "m_Depth", 0x10);
    transfer.Transfer(format, "m_Format");
    bool mipMap = false;
    if (transfer.IsVersionSmallerOrEqual(1))
        transfer.Transfer(mipMap, "m_MipMap");
    else
        transfer.Transfer(mipCount, "m_MipCount", 0x10);
    transfer.Align();
    transfer.Transfer(dataSize, "m_DataSize", 0x10);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if (transfer.IsReading())
        ClampSamplingSettings();
    if constexpr (requires { transfer.GetCache().Write(nullptr, size_t(0)); })
    {
        transfer.Write(static_cast<int32_t>(m_DataSize));
        if (m_DataSize != 0)
            transfer.GetCache().Write(m_Data.data(), m_DataSize);
        transfer.Align();
    }
    else if (transfer.IsReading())
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            mipCount = mipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
        std::vector<uint8_t> bytes;
        transfer.TransferTypelessData(bytes, "image data", 0x01);
        AcceptReadData(width, height, depth, format, mipCount, bytes);
    }
    else
    {
        std::vector<uint8_t> none;
        transfer.TransferTypelessData(none, "image data", 0x01);
    }
}
