/*
 * Describes a texture by three sets of fields: the serialized pixels with their parameters, the
 * output description shared with the generator, and the size and format last uploaded. The size
 * getters answer from the last set, so they give 0 while only a placeholder has been shown.
 * Transfer stores the first set and part of the second; OnAfterLoad and SelectUploadFormat rebuild
 * the runtime part of the output afterwards. Code that fills the stored pixels must set the
 * matching parameters before UploadBaked, which checks one against the other.
 */
#pragma once
// The texture one output of a ProceduralMaterial is generated into: a 1x1 placeholder until the
// first generated pixels arrive, stored pixels of its own for baked materials, readable pixels
// for materials that ask for them.
#include <cstdint>
#include <vector>

#include "Runtime/Substance/SubstanceTypes.h"
#include "Runtime/Textures/Texture.h"

class ImageReference;
class ProceduralMaterial;

// Describes the bytes in m_BakedData. A width of 0 means that no picture is stored, and both
// OnAfterLoad and UploadToGfxDevice test for it.
struct TextureParameters
{
    static constexpr const char* kTransferTypeName = "TextureParameters";
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 62;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

class ProceduralTexture : public Texture
{
    PALVO_DECLARE_CLASS(ProceduralTexture, Texture, 186)
    PALVO_DECLARE_TRANSFERS()

public:
    ProceduralTexture(int32_t memoryLabel, ObjectCreationMode mode);
    ~ProceduralTexture() override;
    // The base's class set-up runs once, for the base.
    static void InitializeClass() {}
    static void CleanupClass() {}

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    // Derives the upload format from the fields just read; OnAfterLoad repeats the step, which is
    // harmless because the result depends only on those fields.
    void PrepareAfterLoad() override { SelectUploadFormat(); }
    // False because m_SubstanceMaterial refers to another object.
    bool HasNoObjectReferences() const override { return false; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetDimension() const override { return 2; }
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    int GetGLWidth() const override { return m_UploadedWidth; }
    int GetGLHeight() const override { return m_UploadedHeight; }
    bool HasMipMaps() const override { return m_UploadedMipCount != 1; }
    int GetMipCount() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, int blitMode, bool chooseMip, int32_t image) const override;

    void SelectUploadFormat();
    void UploadGenerated(SubstanceGeneratedTexture& generated);
    void UploadBaked();
    void UploadPlaceholder();
    void ReleaseDeviceTexture();
    static ProceduralTexture* CreateForMaterial(ProceduralTexture* source, ProceduralMaterial* material);
    void RebindMaterialProperties();

    // The texture holds uploaded pixels (stored or generated).
    bool HoldsUploadedPixels() const { return m_UploadedWidth != 0; }
    SubstanceOutput& GetOutput() { return m_Output; }
    const SubstanceOutput& GetOutput() const { return m_Output; }
    int32_t GetState() const { return m_Output.textureState; }
    ProceduralMaterial* GetMaterial() const { return m_Material; }
    // Changes only the runtime pointer. The serialized m_SubstanceMaterial stays as it was, and an
    // OnAfterLoad without mode bit 0x2 overwrites this pointer from it.
    void SetMaterial(ProceduralMaterial* material) { m_Material = material; }
    PPtr<ProceduralMaterial>& GetMaterialReference() { return m_SubstanceMaterial; }
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }
    int32_t GetUploadedFormat() const { return m_UploadedFormat; }
    int32_t GetSourceTextureID() const { return m_SourceTextureID; }
    // The upload option of the last upload (0 reuse, 2 new).
    uint32_t GetLastUploadOption() const { return m_LastUploadOption; }

private:
    bool CheckReadable(ImageReference& destination) const;
    // Stored pixels that cover the chain their parameters describe.
    bool BakedDataCoversParameters() const;
    int32_t UploadColorSpace() const;
    void ApplySettingsWithMips(bool mips);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    // Not owned: nothing here deletes it, and code that uses it tests for null first.
    ProceduralMaterial* m_Material = nullptr;
    // These four are written together after a picture is uploaded, and UploadGenerated compares
    // all four before it reuses storage.
    int32_t m_UploadedWidth = 0;
    int32_t m_UploadedHeight = 0;
    int32_t m_UploadedMipCount = 0;
    int32_t m_UploadedFormat = 62;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    // Device ID of the texture this one was made from, as opposed to its own m_TexID.
    int32_t m_SourceTextureID = 0;
    SubstanceOutput m_Output;
    uint32_t m_LastUploadOption = 0;
};

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order and the names of these calls form the stored layout. Names that lack the usual
    // prefix, such as "Type" and "Format", are part of it and must not be tidied up.
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // Only the authored part of m_Output is stored. Its instance ID, upload format, encoding,
    // state and upload flags belong to the running object.
    transfer.Transfer(m_Output.textureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Output.type, "Type");
    transfer.Transfer(m_Output.alphaSource, "AlphaSource");
    transfer.Transfer(m_Output.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Output.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Output.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    // Padding after the small alpha fields; moving it would shift what follows in a binary stream.
    transfer.Align();
    transfer.Transfer(m_Output.mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Output.format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    // The byte array can have any length, so the stream is aligned again before the integers of
    // the parameters.
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // Values past the four output formats are read as the first.
    if (m_Output.format > 3 && !transfer.IsWriting())
        m_Output.format = 0;
}
