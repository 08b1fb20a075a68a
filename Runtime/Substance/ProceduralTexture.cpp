/*
 * Moves pixels into the device texture behind m_TexID from one of three sources: a 1x1
 * placeholder, stored pixels or a freshly generated picture. OnAfterLoad chooses between the first
 * two, and UploadGenerated later replaces either. m_Output.textureState records which source is
 * shown, and the kProceduralHasDeviceTexture flag records whether there is a device texture to
 * delete. The m_Uploaded fields describe the last real picture and decide whether its storage can
 * be reused. CreateForMaterial makes a texture without pixels, whose first generated upload also
 * redirects the material's properties to it.
 */
#include "Runtime/Substance/ProceduralTexture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUpload.h"

PALVO_IMPLEMENT_CLASS(ProceduralTexture)
PALVO_IMPLEMENT_TRANSFERS(ProceduralTexture)

namespace
{
// Sizes past this are damage, not pictures.
constexpr int32_t kMaxBakedEdge = 16384;
}  // namespace

ProceduralTexture::ProceduralTexture(int32_t memoryLabel, ObjectCreationMode mode) : Texture(memoryLabel, mode)
{
}

ProceduralTexture::~ProceduralTexture() = default;

void ProceduralTexture::CleanupBeforeDestroy()
{
    // Goes before the base clean-up, while m_TexID and the flag still describe the texture to
    // delete.
    ReleaseDeviceTexture();
    Texture::CleanupBeforeDestroy();
}

int32_t ProceduralTexture::UploadColorSpace() const
{
    // The stored colour space counts only while the active one is 1; otherwise uploads and sampler
    // settings both get 0.
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

// The caller passes mips because UploadBaked calls this before it has updated m_UploadedMipCount.
void ProceduralTexture::ApplySettingsWithMips(bool mips)
{
    if (!IsGfxDevice() || m_TexID == 0)
        return;
    GetGfxDeviceForResources().SetTextureParams(m_TexID, 2, m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapMode,
                                                GetEffectiveAniso(m_TextureSettings), m_TextureSettings.m_MipBias, mips, UploadColorSpace(),
                                                GetShadowSamplingMode());
}

void ProceduralTexture::OnAfterLoad(int mode)
{
    Texture::OnAfterLoad(mode);
    // The texture cache files generated pixels under this ID and skips outputs whose ID is 0.
    m_Output.textureInstanceID = GetInstanceID();
    // With bit 0x2 set, the pointer already in m_Material stays; otherwise it is resolved again
    // from the serialized reference.
    if ((mode & 0x2) == 0)
        m_Material = m_SubstanceMaterial;
    // Stored pixels replace nothing or a placeholder, but not a picture that is already baked or
    // generated. Without stored pixels, a placeholder is made only if there is no texture yet.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (m_Output.textureState == kProceduralTextureNone || m_Output.textureState == kProceduralTexturePlaceholder)
            UploadBaked();
    }
    else if (m_Output.textureState == kProceduralTextureNone)
        UploadPlaceholder();
    SelectUploadFormat();
}

void ProceduralTexture::SelectUploadFormat()
{
    // A format of 7, for example, becomes 0 and so selects 33. Formats 1 and 3 both take the
    // default case, RGBA32.
    if (m_Output.format > 3)
        m_Output.format = 0;
    switch (m_Output.format)
    {
    case 0: m_Output.uploadFormat = 33; break;
    case 2: m_Output.uploadFormat = 32; break;
    default: m_Output.uploadFormat = kTexFormatRGBA32; break;
    }
    // Overrides the choice above: format 0 with lightmap format 3 ends as RGBA32, not 33.
    if (m_LightmapFormat == 3)
        m_Output.uploadFormat = kTexFormatRGBA32;
    m_Output.encoding = m_LightmapFormat;
}

void ProceduralTexture::ReleaseDeviceTexture()
{
    // The flag marks a device texture uploaded by this object. Without it nothing is deleted, so a
    // second call does nothing.
    if ((m_Output.uploadFlags & kProceduralHasDeviceTexture) == 0)
        return;
    if (IsGfxDevice() && m_TexID != 0)
        GetGfxDeviceForResources().DeleteTexture(m_TexID);
    // Cleared even when there is no device, so that the state None lets OnAfterLoad upload again.
    m_Output.uploadFlags &= ~kProceduralHasDeviceTexture;
    m_Output.textureState = kProceduralTextureNone;
}

void ProceduralTexture::UploadPlaceholder()
{
    ReleaseDeviceTexture();
    if (!IsGfxDevice() || m_TexID == 0)
        return;
    // ARGB32: opaque blue.
    static const uint8_t kPixel[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDeviceForResources().UploadTexture2D(m_TexID, 2, kPixel, sizeof(kPixel), 1, 1, kTexFormatARGB32, 1, 2, m_LightmapFormat,
                                               UploadColorSpace());
    RegisterTextureID(m_TexID, this);
    m_Output.uploadFlags |= kProceduralHasDeviceTexture;
    // The m_Uploaded fields are left alone. On a new texture they stay 0, so the first generated
    // picture differs in size and gets fresh storage.
    m_Output.textureState = kProceduralTexturePlaceholder;
    ApplySettingsWithMips(false);
}

bool ProceduralTexture::BakedDataCoversParameters() const
{
    const TextureParameters& p = m_BakedParameters;
    // The edge limit comes before any size is computed: 16384 by 16384 at four bytes a texel is
    // 1,073,741,824 bytes for the base level, which still fits in 32 bits.
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxBakedEdge || p.height > kMaxBakedEdge || !IsValidTextureFormat(p.textureFormat))
        return false;
    if (p.mipLevels < 1 || p.mipLevels > CalculateMipMapCount3D(p.width, p.height, 1))
        return false;
    // Extra bytes are accepted, missing ones are not. One level of 64 by 64 RGBA32 needs 64 * 64 *
    // 4 = 16384 bytes, so 16383 fail.
    return CalculateImageMipMapSize(p.width, p.height, p.textureFormat, p.mipLevels) <= m_BakedData.size();
}

void ProceduralTexture::UploadBaked()
{
    if (!BakedDataCoversParameters())
    {
        const std::string message = std::string("ProceduralTexture ") + GetName() + ": stored pixels do not cover their parameters";
        ErrorStringObject(message.c_str(), GetInstanceID());
        // Emptied so that a later OnAfterLoad takes the placeholder branch instead of reporting
        // the same pixels again.
        m_BakedData.clear();
        UploadPlaceholder();
        return;
    }
    ReleaseDeviceTexture();
    // Leaving here keeps m_BakedData, so the pixels are still at hand for a later upload.
    if (!IsGfxDevice() || m_TexID == 0)
        return;
    const TextureParameters& p = m_BakedParameters;
    // The check above guarantees edges of at least 1, so the division is defined. A width of 512
    // gives 0.001953125.
    m_TexelSizeX = 1.0f / static_cast<float>(p.width);
    m_TexelSizeY = 1.0f / static_cast<float>(p.height);
    UploadTexture2DData(m_TexID, m_BakedData.data(), m_BakedData.size(), p.width, p.height, p.textureFormat, p.mipLevels, 2, m_LightmapFormat,
                        UploadColorSpace(), GetTextureQualityMipSkip(), GetGfxDeviceForResources());
    m_LastUploadOption = 2;
    RegisterTextureID(m_TexID, this);
    m_Output.uploadFlags |= kProceduralHasDeviceTexture;
    m_Output.textureState = kProceduralTextureBaked;
    ApplySettingsWithMips(p.mipLevels != 1);
    m_UploadedWidth = p.width;
    m_UploadedHeight = p.height;
    m_UploadedMipCount = p.mipLevels;
    m_UploadedFormat = p.textureFormat;
    m_MipCount = p.mipLevels;
    // The bytes are no longer needed in memory, but m_BakedParameters keeps its width. That pair,
    // a width without bytes, tells UploadToGfxDevice to read the object from disk again.
    m_BakedData.clear();
}

void ProceduralTexture::UploadGenerated(SubstanceGeneratedTexture& generated)
{
    // Zero stands for the full chain. The count is written back, so the caller's description
    // changes too; the cache's size calculation reads a zero the same way.
    if (generated.mipCount == 0)
        generated.mipCount = static_cast<uint8_t>(CalculateMipMapCount3D(generated.width, generated.height, 1));
    const int32_t width = generated.width, height = generated.height, mips = generated.mipCount;
    const int32_t format = m_Output.uploadFormat;
    uint32_t option = 0;
    // Storage is reused only when size, level count and format all match. A second 512x512 picture
    // with equal levels and format goes up with option 0; one of 256x256 releases the old texture
    // and uses option 2.
    if (m_UploadedWidth != width || m_UploadedHeight != height || m_UploadedMipCount != mips || m_UploadedFormat != format)
    {
        ReleaseDeviceTexture();
        option = 2;
    }
    if (!IsGfxDevice() || m_TexID == 0)
        return;
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
    // Computed from the description, not measured: generated.pixels must hold at least this many
    // bytes in m_Output.uploadFormat.
    const size_t size = CalculateImageMipMapSize(width, height, format, mips);
    UploadTexture2DData(m_TexID, generated.pixels, size, width, height, format, mips, option, m_LightmapFormat, UploadColorSpace(),
                        GetTextureQualityMipSkip(), GetGfxDeviceForResources());
    m_LastUploadOption = option;
    RegisterTextureID(m_TexID, this);
    m_Output.uploadFlags |= kProceduralHasDeviceTexture;
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mips;
    m_UploadedFormat = format;
    m_MipCount = mips;
    if (m_Material != nullptr && (format == kTexFormatRGBA32 || format == kTexFormatARGB32) && (m_Material->GetFlags() & kProceduralReadable) != 0)
    {
        m_BakedData.assign(generated.pixels, generated.pixels + static_cast<size_t>(width) * height * 4);
        m_BakedParameters = TextureParameters{width, height, mips, format};
    }
    // Done after the upload, so the material is switched to this texture once it has pixels. The
    // call clears the flag, so later uploads skip it.
    if ((m_Output.uploadFlags & kProceduralRebindProperties) != 0)
        RebindMaterialProperties();
    ApplySettingsWithMips(mips != 1);
    m_Output.textureState = kProceduralTextureGenerated;
}

void ProceduralTexture::RebindMaterialProperties()
{
    if (m_Material != nullptr)
    {
        // The sheet is fetched only after these two steps, so the scan reads the properties in
        // their built, unshared state.
        if (!m_Material->IsPropertiesBuilt())
            m_Material->BuildProperties();
        m_Material->UnshareMaterialData();
        ShaderPropertySheet& sheet = m_Material->GetWritableProperties();
        // Names are collected first and assigned afterwards, because SetTexture may alter the
        // sheet the loop is walking.
        std::vector<int32_t> names;
        for (int i = sheet.GetKindBegin(ShaderPropertySheet::kTexture); i < sheet.GetKindEnd(ShaderPropertySheet::kTexture); ++i)
        {
            // Finds properties still showing the source texture of CreateForMaterial. If two
            // properties use it, both are redirected.
            if (sheet.GetTextureAt(sheet.GetOffset(i)).textureID == m_SourceTextureID)
                names.push_back(sheet.GetName(i));
        }
        for (int32_t name : names)
            m_Material->SetTexture(name, this);
    }
    m_Output.uploadFlags &= ~kProceduralRebindProperties;
}

// Copies the source's settings and output description but none of its pixels; a null source gives
// null. The new texture stays in state None until something is uploaded.
ProceduralTexture* ProceduralTexture::CreateForMaterial(ProceduralTexture* source, ProceduralMaterial* material)
{
    if (source == nullptr)
        return nullptr;
    ProceduralTexture* texture = NewObjectWithInstanceID<ProceduralTexture>(kMemTexture);
    texture->ResetToDefaults();
    // The serialized reference and the plain pointer are set together; a null material becomes ID
    // 0 and a null pointer.
    texture->m_SubstanceMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    texture->m_Material = material;
    texture->m_Output = source->m_Output;
    texture->m_Output.hasData = source->HoldsUploadedPixels();
    texture->m_Output.encoding = source->GetLightmapFormat();
    // The output was copied whole, so what belongs to the source is replaced from here on. Were
    // kProceduralHasDeviceTexture kept, ReleaseDeviceTexture would act on a device texture this
    // object never uploaded.
    texture->m_Output.textureInstanceID = texture->GetInstanceID();
    texture->m_Output.textureState = kProceduralTextureNone;
    texture->m_Output.uploadFlags = (source->m_Output.uploadFlags & ~(kProceduralUploadFlag8 | kProceduralHasDeviceTexture)) | kProceduralRebindProperties;
    // The key RebindMaterialProperties searches for, since the material's properties still name
    // the source at that point.
    texture->m_SourceTextureID = source->GetTextureID();
    texture->SetName(source->GetName());
    texture->SetLightmapFormat(source->GetLightmapFormat());
    texture->SetStoredColorSpace(source->GetStoredColorSpace());
    texture->m_TextureSettings = source->m_TextureSettings;
    return texture;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    ReleaseDeviceTexture();
}

void ProceduralTexture::UploadToGfxDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (m_BakedData.empty())
    {
        // The stored pixels were dropped at their upload: the file has them.
        if (PersistentManager* manager = GetPersistentManagerPtr())
        {
            // OnAfterLoad uploads stored pixels only from None or Placeholder; leaving Baked here
            // would make it skip them.
            m_Output.textureState = kProceduralTextureNone;
            manager->ReloadObjectFromDisk(*this);
        }
        return;
    }
    UploadBaked();
}

// Copies the base level into the destination. The output format must be 1, the material must be
// flagged readable, and the bytes must be present in a four-byte format. A missing material fails
// at the second test; the last test fails without a warning.
bool ProceduralTexture::CheckReadable(ImageReference& destination) const
{
    const char* materialName = m_Material != nullptr ? m_Material->GetName() : "";
    if (m_Output.format != 1)
    {
        const std::string message = std::string("Substance ") + materialName + " should be set to RAW in order to use GetPixels32 on its texture outputs.";
        WarningString(message.c_str());
        return false;
    }
    if (m_Material == nullptr || (m_Material->GetFlags() & kProceduralReadable) == 0)
    {
        const std::string message =
            std::string("The isReadable property of Substance ") + materialName + " should be set to true in order to use GetPixels32 on its texture outputs.";
        WarningString(message.c_str());
        return false;
    }
    const int32_t format = m_BakedParameters.textureFormat;
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32) || !BakedDataCoversParameters())
        return false;
    // Rows are tightly packed: a width of 256 gives a stride of 1024 bytes. The cast is needed
    // because the image takes a mutable pointer; here it is only the source of the blit.
    ImageReference level(m_BakedParameters.width, m_BakedParameters.height, m_BakedParameters.width * 4, format,
                         const_cast<uint8_t*>(m_BakedData.data()));
    return destination.BlitImage(level, 0);
}

bool ProceduralTexture::ExtractImage(ImageReference& destination, int blitMode, bool, int32_t) const
{
    const int32_t width = m_BakedParameters.width, height = m_BakedParameters.height;
    // A destination of RGBA32 and equal size is filled directly. Otherwise the pixels go through a
    // temporary of the stored size, and the blit adapts them.
    const bool direct = destination.GetFormat() == kTexFormatRGBA32 && destination.GetWidth() == width && destination.GetHeight() == height;
    Image temporary;
    ImageReference* target = &destination;
    if (!direct)
    {
        // Checked here because the temporary is allocated before CheckReadable looks at the
        // parameters.
        if (width <= 0 || height <= 0 || width > kMaxBakedEdge || height > kMaxBakedEdge)
        {
            ErrorStringObject("Texture data not accessible.", GetInstanceID());
            return false;
        }
        temporary.SetSizeAndFormat(width, height, kTexFormatRGBA32, true);
        target = &temporary;
    }
    if (!target->IsValid())
        return false;
    if (!CheckReadable(*target))
    {
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
        return false;
    }
    if (!direct)
        destination.BlitImage(temporary, blitMode);
    return true;
}
