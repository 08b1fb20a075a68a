#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

// Six square power-of-two faces as images 0-5 of one shared data, uploaded as one device cube
// texture. The source textures are only kept for the stored form.
class Cubemap : public Texture2D
{
    PALVO_DECLARE_CLASS(Cubemap, Texture2D, 89)
    PALVO_DECLARE_TRANSFERS()

public:
    Cubemap(int32_t memoryLabel, ObjectCreationMode mode);
    ~Cubemap() override;

    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_SourceTextures, "m_SourceTextures");
        transfer.Align();
    }

    int GetDimension() const override { return kTexDimCube; }
    // The image count is always six.
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount, int32_t mipCount,
                     void* nativeTexture) override;
    void UploadTexture(bool force) override;
    void RebuildMipMaps() override;

    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
