/*
 * Holds a texture's pixels in a reference-counted block and moves them to the device. InitTexture
 * and AcceptReadData replace the block and the size, and UpdateSizeDerivedState computes the
 * device edges and texel size from them. UploadTexture sends the pixels under m_TexID and, when
 * the device edges differ from the stored ones, usually an unscaled copy under m_UnscaledTexID
 * too. For streamed data PrepareAfterLoad queues a background read and upload instead. Textures
 * may share one block, so code that writes pixels calls UnshareTextureData first.
 */
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int32_t kCubemapClassID = 89;
}

PALVO_IMPLEMENT_CLASS(Texture2D)
PALVO_IMPLEMENT_TRANSFERS(Texture2D)

namespace
{
bool IsPowerOfTwoEdge(int32_t value)
{
    // A power of two has a single bit set, so clearing its lowest bit leaves nothing: 64 & 63 is
    // 0, while 96 & 95 is 64. Zero and negative edges are refused first.
    return value > 0 && (value & (value - 1)) == 0;
}

// Exponent of the smallest power of two not below value.
int NextPowerOfTwoExponent(int32_t value)
{
    // A value of 5 gives 3 and 64 gives 6; 1 and anything below give 0. The shift is done in 64
    // bits so that exponent 31 does not overflow.
    int exponent = 0;
    while (exponent < 31 && (int64_t(1) << exponent) < value)
        ++exponent;
    return exponent;
}

bool IsASTCTextureFormat(int32_t format)
{
    return format >= 48 && format <= 59;
}

void SwapPixelBytes(std::vector<uint8_t>& bytes, int32_t format)
{
    // The unit is the number of bytes reversed together. ARGBFloat is turned four bytes at a time,
    // so its values keep their order within the pixel. Formats not named here keep unit 0 and are
    // left untouched.
    size_t unit = 0;
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        unit = 2;
    else if (format == kTexFormatARGBFloat)
        unit = 4;
    if (unit == 0)
        return;
    for (size_t i = 0; i + unit <= bytes.size(); i += unit)
        std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.begin() + static_cast<std::ptrdiff_t>(i + unit));
}
}

int32_t CalculateMipMapCountForEdges(int32_t width, int32_t height, int32_t format)
{
    // The levels are counted on the edges the device would take for a mipmapped texture, which can
    // give more levels than the stored size has. Code that walks stored pixels therefore limits
    // the count again by the stored edges.
    return CalculateMipMapCount3D(GetTextureSizeAllowedByHardware(width, true, format), GetTextureSizeAllowedByHardware(height, true, format), 1);
}

// ---- SharedTextureData ----

SharedTextureData::SharedTextureData(int32_t label, int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount,
                                     int32_t mipCount, uint32_t options)
    : ThreadSharedObject(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize), m_ImageCount(imageCount),
      m_MipCount(mipCount)
{
    // Without kAllocate the block only describes its sizes, and the bytes may come later through
    // AdoptPixels. With it the buffer holds every image plus the bytes of one more pixel, a tail
    // that AdoptPixels keeps as well.
    if ((options & kAllocate) == 0)
        return;
    // Always zeroed: a vector cannot leave its bytes uninitialised, and the cost is the same.
    m_Data.assign(static_cast<size_t>(imageSize) * static_cast<size_t>(imageCount) + GetUncompressedBytesPerPixel(format), 0);
}

// The pixel vector is copied in full, so the new block shares nothing with the other;
// UnshareTextureData depends on that.
SharedTextureData::SharedTextureData(int32_t label, const SharedTextureData& other)
    : ThreadSharedObject(label), m_Data(other.m_Data), m_Width(other.m_Width), m_Height(other.m_Height), m_Format(other.m_Format),
      m_ImageSize(other.m_ImageSize), m_ImageCount(other.m_ImageCount), m_MipCount(other.m_MipCount)
{
}

void SharedTextureData::AdoptPixels(std::vector<uint8_t>&& bytes)
{
    m_Data = std::move(bytes);
    // A buffer shorter than the block's data is filled up with zeros and a longer one is cut, so
    // offsets computed from the stored sizes stay inside it.
    m_Data.resize(GetDataSize() + GetUncompressedBytesPerPixel(m_Format), 0);
    if (m_ImageSize == 0 || m_ImageCount == 0)
        m_Data.resize(GetUncompressedBytesPerPixel(m_Format), 0);
}

bool SharedTextureData::GetImageReference(ImageReference& out, int32_t image, int32_t mip)
{
    // Compressed data has no rows of pixels to point at. The last test is needed because
    // m_MipCount may have been counted on the larger device edges, and levels beyond those of the
    // stored size have no bytes here.
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format) || image < 0 || image >= m_ImageCount || mip < 0 || mip >= m_MipCount ||
        mip >= CalculateMipMapCount3D(m_Width, m_Height, 1))
        return false;
    // Each edge halves per level and stops at 1: level 2 of an 8x2 image is 2x1.
    const int32_t width = std::max(1, m_Width >> mip);
    const int32_t height = std::max(1, m_Height >> mip);
    // Images lie back to back, each with its own chain of levels, so image 2 of 1000-byte images
    // starts at byte 2000 and the sizes of the levels before mip are added to that.
    const size_t offset = static_cast<size_t>(image) * static_cast<size_t>(m_ImageSize) + CalculateImageMipMapSize(m_Width, m_Height, m_Format, mip);
    // The reference points into m_Data, so it must not be used once the block is released or its
    // buffer replaced.
    out = ImageReference(width, height, static_cast<int32_t>(GetRowBytesFromWidthAndFormat(width, m_Format)), m_Format, m_Data.data() + offset);
    return true;
}

// ---- Texture2D ----

Texture2D::Texture2D(int32_t memoryLabel, ObjectCreationMode mode) : Texture(memoryLabel, mode)
{
    // The second id is taken at the start, like the one in the base, so that PrepareAfterLoad can
    // put both into a queued command.
    if (GfxDevice* device = GetRealGfxDevicePtr())
        m_UnscaledTexID = device->CreateTextureID();
}

Texture2D::~Texture2D()
{
    // This gives up one reference only; a block shared with another texture lives on.
    ReleaseSharedData();
}

void Texture2D::CleanupBeforeDestroy()
{
    // A background upload still to come would fill the texture id after it is freed: it ends first.
    if (m_AsyncCommand != nullptr && !AsyncUploadManager::IsUploadDone(m_AsyncCommand, m_AsyncCompletionValue) && IsGfxDevice())
        GetGfxDevice().SyncAsyncResourceUpload(0, m_AsyncCommand, static_cast<int>(m_AsyncCompletionValue), 4);
    m_AsyncCommand = nullptr;
    // The unload is forced so that a texture whose pixels were discarded is deleted too. It has to
    // come before the ids are freed, here and in the base, because deletion names the textures by
    // those ids.
    UnloadFromGfxDevice(true);
    UnregisterTextureID(m_UnscaledTexID);
    if (m_UnscaledTexID != 0)
        if (GfxDevice* device = GetRealGfxDevicePtr())
            device->FreeTextureID(m_UnscaledTexID);
    m_UnscaledTexID = 0;
    Super::CleanupBeforeDestroy();
}

void Texture2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    // The base resets only the lightmap format and colour space, so the sampling settings are put
    // back here.
    m_TextureSettings = GLTextureSettings();
}

void Texture2D::ReleaseSharedData()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    m_SharedData = nullptr;
}

int32_t Texture2D::AllocationLabel() const
{
    // The cache label is carried over to the pixel block; any other label of the object gives
    // kMemTexture.
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

int32_t Texture2D::GetTextureFormat() const
{
    // The block's format wins while there is one. Once it is released the stored format answers,
    // and -1 there means none was set.
    if (m_SharedData != nullptr)
        return m_SharedData->GetFormat();
    return m_StoredFormat != -1 ? m_StoredFormat : kTexFormatARGB32;
}

void Texture2D::ShareTextureDataFrom(const Texture2D& other)
{
    // The new reference is taken before the old one is dropped. If both textures already use the
    // same block, or other is this texture, releasing first could free the block about to be
    // shared.
    if (other.m_SharedData != nullptr)
        other.m_SharedData->AddRef();
    ReleaseSharedData();
    m_SharedData = other.m_SharedData;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_StoredFormat = other.m_StoredFormat;
    m_MipCount = other.m_MipCount;
    m_TextureDimension = other.m_TextureDimension;
    // This must follow the copies above, since it reads the size, format and mip count.
    UpdateSizeDerivedState();
}

void Texture2D::UnshareTextureData()
{
    // A count of 1 means this texture is the sole owner and can write in place.
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    // The copy is made while this texture still holds its reference, so the source cannot be freed
    // halfway through.
    SharedTextureData* copy = PALVO_NEW(SharedTextureData, m_SharedData->GetMemoryLabel(), m_SharedData->GetMemoryLabel(), *m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

bool Texture2D::GetWriteImageReference(ImageReference& out, int32_t image, int32_t mip)
{
    if (m_SharedData == nullptr)
        return false;
    // Detaching first keeps the caller's writes out of every other texture that shares the block.
    // The reference must be taken afterwards, because the detach can replace the block.
    UnshareTextureData();
    return m_SharedData->GetImageReference(out, image, mip);
}

bool Texture2D::IsNPOTAllowed() const
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // Support 0 refuses every such size, and support 1 refuses compressed formats where the device
    // demands power-of-two edges for them. In the remaining cases the answer depends on whether
    // the texture has mip levels.
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.compressedTexturesMustBePOT && IsCompressedTextureFormat(GetTextureFormat()))
        return false;
    return HasNPOTSupport(HasMipMaps());
}

void Texture2D::UpdateSizeDerivedState()
{
    const int32_t format = GetTextureFormat();
    // These are the edges the device is given, and the texel size follows them rather than the
    // stored edges. If a width of 100 has to become 128, the texel width is 1/128. An edge of 0
    // gives 1.0 instead of a division by zero.
    m_GLWidth = GetTextureSizeAllowedByHardware(m_Width, m_MipCount > 1, format);
    m_GLHeight = GetTextureSizeAllowedByHardware(m_Height, m_MipCount > 1, format);
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / static_cast<float>(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / static_cast<float>(m_GLHeight) : 1.0f;
    m_PowerOfTwo = IsPowerOfTwoEdge(m_Width) && IsPowerOfTwoEdge(m_Height);
    // At support level 1 an unmipmapped texture with an edge that is no power of two is switched
    // to clamp. The stored setting itself changes, so later calls of ApplySettings send clamp as
    // well.
    if (!m_PowerOfTwo && m_MipCount <= 1 && GetGraphicsCaps().npotSupport == 1)
        m_TextureSettings.m_WrapMode = 1;
}

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount, int32_t mipCount,
                            void* nativeTexture)
{
    // The cast turns a negative edge into a huge number, -1 into 4294967295, so one comparison
    // refuses both kinds of bad edge.
    if (static_cast<uint32_t>(width) > kMaxEdge || static_cast<uint32_t>(height) > kMaxEdge)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipChain = (flags & kMipChain) != 0;
    // Sizes are kept in 64 bits so that they can be checked for overflow before being narrowed for
    // the block.
    uint64_t imageSize;
    // A count of -1 asks for the count to be worked out from kMipChain. Any other count is taken
    // from the caller, with the flag still deciding whether an image has room for the full chain.
    if (mipCount != -1)
    {
        imageSize = mipChain ? CalculateImageSizeWithMipMaps(width, height, format) : CalculateImageSize(width, height, format);
    }
    else if (mipChain)
    {
        mipCount = CalculateMipMapCountForEdges(width, height, format);
        imageSize = CalculateImageSizeWithMipMaps(width, height, format);
    }
    else
    {
        mipCount = 1;
        imageSize = CalculateImageSize(width, height, format);
    }
    if (imageCount < 0)
        return false;
    const uint64_t total = imageSize * static_cast<uint64_t>(imageCount);
    // The whole data with its extra pixel must fit in 32 bits and one image in a signed 32-bit
    // size: eight images of 600000000 bytes come to 4800000000 and are refused. Nothing has been
    // changed up to here, so every false return leaves the texture as it was.
    if (total > UINT32_MAX || total + GetUncompressedBytesPerPixel(format) > UINT32_MAX || imageSize > INT32_MAX)
        return false;

    if (nativeTexture != nullptr)
    {
        GetGfxDeviceForResources().RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        flags |= kNativeTexture;
    }
    // With kKeepDeviceTexture the device texture survives and m_Uploaded stays as it is, so the
    // next upload can fill the existing texture. Otherwise it is deleted and the next upload
    // counts as a first one.
    if ((flags & kKeepDeviceTexture) != 0)
        ReleaseSharedData();
    else
    {
        ReleaseSharedData();
        UnloadFromGfxDevice(true);
    }
    m_CreationFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_StoredFormat = format;
    const int32_t glWidth = GetTextureSizeAllowedByHardware(width, mipChain, format);
    const int32_t glHeight = GetTextureSizeAllowedByHardware(height, mipChain, format);
    // A count of zero or less, or one above what the device edges allow, falls back to a single
    // level: a 64x64 texture has 7 levels, so 9 becomes 1.
    m_MipCount = mipCount > 0 && mipCount <= CalculateMipMapCount3D(glWidth, glHeight, 1) ? mipCount : 1;
    // A native texture belongs to the caller and gets no block, so m_SharedData stays null for it.
    if ((flags & kNativeTexture) == 0)
    {
        const uint32_t options = SharedTextureData::kAllocate | ((flags & kDontClear) == 0 ? SharedTextureData::kClear : 0u);
        m_SharedData = PALVO_NEW(SharedTextureData, AllocationLabel(), AllocationLabel(), width, height, format,
                                 static_cast<int32_t>(imageSize), imageCount, m_MipCount, options);
    }
    UpdateSizeDerivedState();
    // UpdateSizeDerivedState chose the edges by m_MipCount, which can be 1 although kMipChain was
    // asked for. The edges computed from the flag replace its results, and the texel size is
    // worked out again to match.
    m_GLWidth = glWidth;
    m_GLHeight = glHeight;
    m_TexelSizeX = 1.0f / static_cast<float>(std::max(glWidth, 1));
    m_TexelSizeY = 1.0f / static_cast<float>(std::max(glHeight, 1));
    return true;
}

void Texture2D::CheckStoredDimension()
{
    // A cube map must say cube and every other class 2D. The value 1 is let through for 2D because
    // PrepareUploadCopies turns it into kTexDim2D before an upload.
    const int32_t kind = GetClassID() == kCubemapClassID ? kTexDimCube : kTexDim2D;
    if (m_TextureDimension == kind || (kind == kTexDim2D && m_TextureDimension == 1))
        return;
    // The device picks its texture target by the dimension.
    WarningStringObject(FormatString("Texture '%s': m_TextureDimension %d is not that of a %s; %d is used.", GetName(), m_TextureDimension,
                                     Object::GetClassNameByID(GetClassID()), kind)
                            .c_str(),
                        GetInstanceID());
    m_TextureDimension = kind;
}

bool Texture2D::AcceptReadData(int32_t width, int32_t height, int32_t format, int32_t imageSize, int32_t imageCount, int32_t mipCount,
                               std::vector<uint8_t>& bytes, bool swapped, bool allocate)
{
    // The old pixels and device textures go before the new data is looked at, so refused data
    // leaves a texture of size 0 with one level, not the previous contents.
    ReleaseSharedData();
    UnloadFromGfxDevice(true);
    m_Width = m_Height = 0;
    m_StoredFormat = format;
    m_MipCount = 1;

    // The numbers are checked against each other and against the bytes before anything is
    // allocated from them: uploads and pixel reads trust them.
    char message[256];
    // The pointer may end up at the message buffer, which is why that buffer is declared outside
    // the branches that fill it.
    const char* error = nullptr;
    const bool empty = width == 0 || height == 0;
    // The order of the tests matters: the mip and size calculations further down run only on edges
    // and a format that have already passed.
    if (static_cast<uint32_t>(width) > kMaxEdge || static_cast<uint32_t>(height) > kMaxEdge)
        error = "Texture has out of range width / height";
    else if (!empty && !IsValidTextureFormat(format))
        error = "TextureFormat is invalid!";
    else if (imageSize < 0 || imageCount < 0 || imageCount > kMaxImageCount || mipCount < 1 ||
             // Uploads read one image (a cube map six): fewer leaves them reading past the data.
             (!empty && imageCount < (GetClassID() == kCubemapClassID ? 6 : 1)) ||
             (!empty && mipCount > std::max(CalculateMipMapCount3D(width, height, 1), CalculateMipMapCountForEdges(width, height, format))))
    {
        std::snprintf(message, sizeof(message), "Texture '%s' has an invalid image size %d, image count %d or mip count %d", GetName(),
                      imageSize, imageCount, mipCount);
        error = message;
    }
    else if (!empty)
    {
        // A chain counted on the device's power-of-two edges may run past the data's own last
        // level; only the data's own levels are stored.
        const uint64_t needed = CalculateImageMipMapSize(width, height, format, std::min(mipCount, CalculateMipMapCount3D(width, height, 1)));
        // An image may hold more levels than mipCount names, but no more than the full chain of
        // its own size. For 4x4 pixels of four bytes, tightly packed, one level needs 64 bytes and
        // the chain ends at 84, so any size from 64 to 84 passes with mipCount 1.
        const uint64_t chain = std::max<uint64_t>(needed, CalculateImageSizeWithMipMaps(width, height, format));
        // Bytes that are handed in must match this total exactly. Having none is accepted too:
        // SetStreamedImage passes an empty vector because its pixels stay in the file.
        const uint64_t total = static_cast<uint64_t>(imageSize) * static_cast<uint64_t>(imageCount);
        if (static_cast<uint64_t>(imageSize) < needed || static_cast<uint64_t>(imageSize) > chain)
        {
            std::snprintf(message, sizeof(message), "Texture '%s': image size %d does not hold %llu bytes of %d mip levels (%dx%d, format %d)",
                          GetName(), imageSize, static_cast<unsigned long long>(needed), mipCount, width, height, format);
            error = message;
        }
        else if (total + GetUncompressedBytesPerPixel(format) > UINT32_MAX || (!bytes.empty() && bytes.size() != total))
        {
            std::snprintf(message, sizeof(message), "Texture '%s': \"image data\" holds %zu bytes, %llu expected", GetName(), bytes.size(),
                          static_cast<unsigned long long>(total));
            error = message;
        }
    }
    else if (!bytes.empty())
    {
        std::snprintf(message, sizeof(message), "Texture '%s': \"image data\" holds %zu bytes for an empty texture", GetName(), bytes.size());
        error = message;
    }
    if (error != nullptr)
    {
        ErrorStringObject(error, GetInstanceID());
        // The size is 0 by now, so this brings the device edges and texel size into line with the
        // emptied texture.
        UpdateSizeDerivedState();
        return false;
    }

    m_Width = width;
    m_Height = height;
    m_MipCount = mipCount;
    // Bytes that were read become the buffer through AdoptPixels, so nothing is allocated for them
    // here. With no bytes and no allocate, the block carries the sizes alone.
    m_SharedData = PALVO_NEW(SharedTextureData, AllocationLabel(), AllocationLabel(), width, height, format, imageSize, imageCount, mipCount,
                             allocate && bytes.empty() ? uint32_t(SharedTextureData::kAllocate | SharedTextureData::kClear) : 0u);
    if (!bytes.empty())
    {
        // The swap works on the caller's vector and must come before the move, which leaves that
        // vector without its contents.
        if (swapped)
            SwapPixelBytes(bytes, format);
        m_SharedData->AdoptPixels(std::move(bytes));
    }
    UpdateSizeDerivedState();
    return true;
}

void Texture2D::ApplySettingsTo(TextureID id, bool hasMipMaps)
{
    // Does for a given id what the base does for m_TexID. The mip flag is a parameter because the
    // copy that was uploaded may have a different number of levels than the texture.
    if (!IsGfxDevice() || id == 0)
        return;
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    GetGfxDeviceForResources().SetTextureParams(id, GetDimension(), m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapMode,
                                                GetEffectiveAniso(m_TextureSettings), m_TextureSettings.m_MipBias, hasMipMaps, colorSpace,
                                                GetShadowSamplingMode());
}

void Texture2D::ApplySettings()
{
    Super::ApplySettings();
    // The second texture exists only after an unscaled upload; until then its id has nothing to
    // apply settings to.
    if (m_UnscaledUploaded)
        ApplySettingsTo(m_UnscaledTexID, HasMipMaps());
}

bool Texture2D::CanUploadDirectly() const
{
    // Both edges must be whole multiples of the format's block, whatever the device allows: with a
    // block of 4 a width of 6 leaves 2 over and needs a converted copy. A block size of 0 or less
    // counts as 1.
    const int32_t block = GetTextureFormatBlockSize(GetTextureFormat());
    const int32_t edge = block > 0 ? block : 1;
    return m_Width % edge == 0 && m_Height % edge == 0 && (m_PowerOfTwo || IsNPOTAllowed());
}

void Texture2D::PrepareUploadCopies(SharedTextureData*& main, SharedTextureData*& unscaled)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    if (CanUploadDirectly())
    {
        // One reference is taken for each output, because UploadTexture gives up main and unscaled
        // separately even when both are the same block.
        m_SharedData->AddRef();
        m_SharedData->AddRef();
        main = unscaled = m_SharedData;
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
        return;
    }
    const int32_t format = GetTextureFormat();
    const bool lightmapMode6 = m_LightmapFormat == 6;
    const bool mipmapped = HasMipMaps();
    const int32_t imageCount = m_SharedData->GetImageCount();
    auto makeCopy = [&](int32_t copyFormat) {
        // The edges come from the texture's own format, not from copyFormat, so the scaled and the
        // padded copy have the same size.
        const int32_t width = GetTextureSizeAllowedByHardware(m_Width, mipmapped, format);
        const int32_t height = GetTextureSizeAllowedByHardware(m_Height, mipmapped, format);
        const int32_t size = static_cast<int32_t>(mipmapped ? CalculateImageSizeWithMipMaps(width, height, copyFormat)
                                                            : CalculateImageSize(width, height, copyFormat));
        const int32_t mips = mipmapped ? CalculateMipMapCount3D(width, height, 1) : 1;
        return PALVO_NEW(SharedTextureData, kMemTexture, kMemTexture, width, height, copyFormat, size, imageCount, mips,
                         uint32_t(SharedTextureData::kAllocate | SharedTextureData::kClear));
    };
    // Scaling needs plain pixels, so a compressed texture is decoded to RGBA32 for this copy,
    // while the padded copy keeps the format. Lightmap format 6 is never scaled and makes do with
    // the padded one.
    SharedTextureData* scaled = lightmapMode6 ? nullptr : makeCopy(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    SharedTextureData* padded = makeCopy(format);
    for (int32_t image = 0; image < imageCount && m_SharedData->HasPixels(); ++image)
    {
        // m_MipCount may have been counted on larger device edges. A 5x5 texture has 3 levels of
        // its own (5, 2, 1), while 8x8 has 4, so reading the fourth would run past the stored
        // image.
        const int32_t storedLevels = std::min(m_MipCount, CalculateMipMapCount3D(m_Width, m_Height, 1));
        for (int32_t mip = 0; mip < storedLevels; ++mip)
        {
            ImageReference level;
            // The level refers to the copy's own buffer, so extracting into it writes the scaled
            // pixels straight into place.
            if (scaled != nullptr && mip < scaled->GetMipCount() && scaled->GetImageReference(level, image, mip))
                ExtractImageLevel(level, 2, mip, image);
            if (mip >= padded->GetMipCount())
                continue;
            const int32_t sourceWidth = std::max(1, m_Width >> mip);
            const int32_t sourceHeight = std::max(1, m_Height >> mip);
            const int32_t padWidth = std::max(1, padded->GetWidth() >> mip);
            const int32_t padHeight = std::max(1, padded->GetHeight() >> mip);
            // Source and destination offsets are computed from their own edges: the two chains
            // have different level sizes, so one offset cannot serve both.
            const uint8_t* source = m_SharedData->GetData() + static_cast<size_t>(image) * m_SharedData->GetImageSize() +
                                    CalculateImageMipMapSize(m_Width, m_Height, format, mip);
            uint8_t* destination = padded->GetData() + static_cast<size_t>(image) * padded->GetImageSize() +
                                   CalculateImageMipMapSize(padded->GetWidth(), padded->GetHeight(), format, mip);
            // Compressed data is moved in its own format without being decoded. Plain pixels are
            // copied at their original size, and PadImageBorder then fills the part of the level
            // outside sourceWidth by sourceHeight.
            if (IsCompressedTextureFormat(format))
                CopyCompressedImagePadded(format, source, sourceWidth, sourceHeight, destination, padWidth, padHeight, true);
            else if (padded->GetImageReference(level, image, mip))
            {
                ImageReference from(sourceWidth, sourceHeight, static_cast<int32_t>(GetRowBytesFromWidthAndFormat(sourceWidth, format)), format,
                                    const_cast<uint8_t*>(source));
                level.BlitImage(from, 0);
                level.PadImageBorder(sourceWidth, sourceHeight);
            }
        }
    }
    if (lightmapMode6)
    {
        // Here the padded copy is the main texture. The stored block takes the other place with a
        // reference of its own, so the caller can release both outputs as in the other cases.
        main = padded;
        m_SharedData->AddRef();
        unscaled = m_SharedData;
    }
    else
    {
        main = scaled;
        unscaled = padded;
    }
}

void Texture2D::UploadTexture(bool force)
{
    if (m_SharedData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_Width == 0 || m_Height == 0 || !IsGfxDevice())
        return;
    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadCopies(main, unscaled);
    // The main texture is the padded copy in this case, so the device edges and texel size are
    // taken from it.
    if (m_LightmapFormat == 6)
    {
        m_GLWidth = main->GetWidth();
        m_GLHeight = main->GetHeight();
        m_TexelSizeX = 1.0f / static_cast<float>(m_GLWidth);
        m_TexelSizeY = 1.0f / static_cast<float>(m_GLHeight);
    }
    GfxDevice& device = GetGfxDeviceForResources();
    // The levels the copy holds: a loaded chain may be shorter than the full one of its size.
    const int32_t mipCount = HasMipMaps() ? std::min(CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1), main->GetMipCount()) : 1;
    // A forced upload, or the first one since the last unload, passes 3; a repeat onto an existing
    // device texture passes 1.
    uint32_t uploadFlags = (force || !m_Uploaded) ? 3u : 1u;
    if ((m_CreationFlags & kUploadFlag04) != 0)
        uploadFlags |= 0x04;
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    const int32_t mipSkip = GetTextureQualityMipSkip();
    UploadTexture2DData(m_TexID, main->GetData(), main->GetImageSize(), main->GetWidth(), main->GetHeight(), main->GetFormat(), mipCount,
                        uploadFlags | (m_IsReadable ? 0x10u : 0u), m_LightmapFormat, colorSpace, mipSkip, device);
    // From here on FindTextureByID leads from the device id back to this object.
    RegisterTextureID(m_TexID, this);
    ApplySettingsTo(m_TexID, main->GetMipCount() > 1);
    m_Uploaded = true;
    // This gives up the reference on main, which must not be used afterwards. If unscaled is the
    // same block, its second reference keeps it alive for the code below.
    device.ReleaseSharedTextureData(main);

    // A second texture is sent only when the device edges differ from the stored ones: 100x64 on
    // edges of 128x64 goes up twice, 128x64 once. Lightmap format 6 is left out because its main
    // texture is already the unscaled one.
    if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != 6)
    {
        uint32_t unscaledFlags = (force || !m_UnscaledUploaded) ? 3u : 1u;
        if ((m_CreationFlags & kUploadFlag04) != 0)
            unscaledFlags |= 0x04;
        const int32_t unscaledMips = std::min(mipCount, unscaled->GetMipCount());
        UploadTexture2DData(m_UnscaledTexID, unscaled->GetData(), unscaled->GetImageSize(), unscaled->GetWidth(), unscaled->GetHeight(),
                            unscaled->GetFormat(), unscaledMips, unscaledFlags, m_LightmapFormat, colorSpace, mipSkip, device);
        m_UnscaledUploaded = true;
        RegisterTextureID(m_UnscaledTexID, this);
        ApplySettingsTo(m_UnscaledTexID, unscaled->GetMipCount() > 1);
        device.ReleaseSharedTextureData(unscaled);
    }
    else
    {
        // The second copy was not needed, so its reference is dropped here to balance the one
        // taken in PrepareUploadCopies.
        unscaled->Release();
    }
    device.SetTextureName(m_TexID, GetName());
    // A texture that is not readable gives up its pixels once they are uploaded. A later
    // UploadTexture call then reports that no data is available.
    if (!m_IsReadable)
        ReleaseSharedData();
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // Apply may have let the pixels go for good. An unforced unload then keeps the device copy,
    // since nothing in memory could rebuild it.
    if (m_DataDiscarded && !force)
        return;
    if (!IsGfxDevice())
    {
        // There is nothing to delete without a device, but the flags are cleared so that the next
        // upload counts as a first one.
        m_Uploaded = m_UnscaledUploaded = false;
        return;
    }
    if (m_Uploaded)
        GetGfxDeviceForResources().DeleteTexture(m_TexID);
    m_Uploaded = false;
    if (m_UnscaledUploaded)
        GetGfxDeviceForResources().DeleteTexture(m_UnscaledTexID);
    m_UnscaledUploaded = false;
}

void Texture2D::UploadToGfxDevice()
{
    // This matches the unforced unload, which left the device texture in place.
    if (m_DataDiscarded)
        return;
    if (m_SharedData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The pixels are gone from memory; reading them again from the file belongs to the loader.
    ApplySettings();
}

void Texture2D::OnAfterLoad(int mode)
{
    if ((mode & 0x20) != 0)
        return;
    // Streamed pixels are not in memory; PrepareAfterLoad queues their upload.
    if (!m_StreamData.path.empty())
        return;
    if (m_SharedData != nullptr)
        UploadTexture(false);
}

void Texture2D::PrepareAfterLoad()
{
    // Both fields are cleared first, so each early return below leaves no old command for anyone
    // to wait on.
    m_AsyncCommand = nullptr;
    m_AsyncCompletionValue = 0;
    // Without a device nothing would ever step the upload, and a load waiting for it would not end.
    if (m_StreamData.path.empty() || m_SharedData == nullptr || m_Width == 0 || m_Height == 0 || !IsGfxDevice())
        return;
    const int32_t format = m_SharedData->GetFormat();
    const int32_t imageSize = m_SharedData->GetImageSize();
    const int32_t imageCount = std::max(m_SharedData->GetImageCount(), 1);
    const std::string resolved = ResolveSerializedFilePath(m_StreamData.path);
    // The read and the upload trust the numbers: a stream that cannot hold every image is refused
    // here, as a read that fails would be.
    if (resolved.empty() || static_cast<uint64_t>(m_StreamData.size) < static_cast<uint64_t>(imageSize) * static_cast<uint64_t>(imageCount))
    {
        char message[1024];
        std::snprintf(message, sizeof(message), "async texture load: failed to load %s from %s\n", GetName(), m_StreamData.path.c_str());
        LogDebugMessage(message, 0, __FILE__, __LINE__, kLogError, 0, 0);
        return;
    }
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadCommand* command = manager.GetFreeCommand();
    command->textureID = m_TexID;
    command->width = m_Width;
    command->height = m_Height;
    command->blockSize = static_cast<uint32_t>(imageSize);
    command->faceCount = static_cast<uint32_t>(imageCount);
    command->fileOffset = m_StreamData.offset;
    command->filePath = resolved;
    command->textureName = GetName();
    // As in UploadTexture, 3 stands for a first upload and 1 for a repeat.
    uint32_t kind = m_Uploaded ? 1u : 3u;
    // The extra flag is set for this exact class only; an object of a derived class goes without
    // it.
    if ((m_CreationFlags & kUploadFlag04) != 0 && GetClassID() == kClassID)
        kind |= 0x04;
    command->uploadFlags = kind;
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    // Format, kind, lightmap format and colour space share one word. The format and the last two
    // are masked before they are placed, so a value that is too large cannot spill into its
    // neighbours.
    uint32_t flags = static_cast<uint32_t>(format) & kAsyncUploadFormatMask;
    flags |= static_cast<uint32_t>(kTexDim2D) << kAsyncUploadKindShift;
    flags |= (static_cast<uint32_t>(m_LightmapFormat) & 0xFu) << kAsyncUploadKindValueShift;
    flags |= (static_cast<uint32_t>(colorSpace) & 0x3u) << kAsyncUploadTwoBitShift;
    if (CanUploadDirectly())
    {
        // The count is limited to the levels the stored size really has, since only those are in
        // the file.
        command->mipCount = std::min(m_MipCount, CalculateMipMapCount3D(m_Width, m_Height, 1));
    }
    else
    {
        // A copy scaled to the device's edges (decoded when compressed) and the data unscaled at
        // the top left of one under the second id, both made on a job once read; one level each.
        flags |= kAsyncUploadConvert | kAsyncUploadSecondTexture;
        const int32_t width = GetTextureSizeAllowedByHardware(m_Width, HasMipMaps(), format);
        const int32_t height = GetTextureSizeAllowedByHardware(m_Height, HasMipMaps(), format);
        auto describe = [&](AsyncUploadImage& image, int32_t imageFormat) {
            image.width = width;
            image.height = height;
            image.format = imageFormat;
            image.faceCount = static_cast<uint32_t>(imageCount);
            // One level per image is enough here, because the converted copies are uploaded
            // without a mip chain.
            image.bytesPerFace = static_cast<uint32_t>(CalculateImageSize(width, height, imageFormat));
        };
        describe(command->imageA, IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
        describe(command->imageB, format);
        command->mipCount = 1;
        command->secondTextureID = m_UnscaledTexID;
        // The second texture is marked and registered before it is filled, so that an unload in
        // the meantime deletes it and cleanup removes its entry.
        m_UnscaledUploaded = true;
        RegisterTextureID(m_UnscaledTexID, this);
    }
    command->packedFlags = flags;
    // The device edges are set for both paths, as the texel size must be right before the upload
    // has finished.
    m_GLWidth = GetTextureSizeAllowedByHardware(m_Width, HasMipMaps(), format);
    m_GLHeight = GetTextureSizeAllowedByHardware(m_Height, HasMipMaps(), format);
    m_TexelSizeX = 1.0f / static_cast<float>(m_GLWidth);
    m_TexelSizeY = 1.0f / static_cast<float>(m_GLHeight);
    // Queueing comes after every field is filled, since the manager may start on the command from
    // then on. The value returned is kept with the pointer, because CleanupBeforeDestroy needs
    // both to ask whether the upload is done.
    m_AsyncCompletionValue = manager.QueueUpload(command);
    m_AsyncCommand = command;
    RegisterTextureID(m_TexID, this);
    // The flag is set although the pixels may still be on their way, so that UnloadFromGfxDevice
    // deletes the texture and a later UploadTexture treats it as existing.
    m_Uploaded = true;
}

bool Texture2D::SetStreamedImage(int32_t width, int32_t height, int32_t format, int32_t mipCount, const StreamingInfo& stream)
{
    const uint64_t imageSize = mipCount > 1 ? CalculateImageSizeWithMipMaps(width, height, format) : CalculateImageSize(width, height, format);
    std::vector<uint8_t> none;
    // The size is tested before it is narrowed to 32 bits. With no bytes and no allocation,
    // AcceptReadData leaves a block that has sizes but no pixels, which is what PrepareAfterLoad
    // reads them from.
    if (imageSize > INT32_MAX || !AcceptReadData(width, height, format, static_cast<int32_t>(imageSize), 1, mipCount, none, false, false))
        return false;
    // These fields change only once the data was accepted. The texture is not readable because its
    // pixels are not brought into memory here.
    m_IsReadable = false;
    m_TextureDimension = kTexDim2D;
    m_StreamData = stream;
    return true;
}

AsyncUploadCommand* Texture2D::GetAsyncUploadCommand(uint32_t& completionValue) const
{
    // The value has meaning only together with a command; a null result says that no background
    // upload is pending or was queued.
    completionValue = m_AsyncCompletionValue;
    return m_AsyncCommand;
}

void Texture2D::Apply(bool updateMipMaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Both flags must be set before the upload below: UploadTexture frees the pixels at its
        // end when m_IsReadable is false, and m_DataDiscarded then protects the device copy from
        // unforced unloads.
        m_IsReadable = false;
        m_DataDiscarded = true;
    }
    const int32_t format = GetTextureFormat();
    // Mip levels are rebuilt only for uncompressed formats and only on request; in all other cases
    // the levels are sent as they are stored.
    if (IsCompressedTextureFormat(format) && !IsASTCTextureFormat(format))
        UpdateImageData();
    else if (updateMipMaps && !IsASTCTextureFormat(format))
        UpdateImageDataAndMipMaps();
    else
        UpdateImageData();
}

void Texture2D::UpdateImageDataAndMipMaps()
{
    // The levels are rebuilt in memory first, so that the upload sends the new chain.
    RebuildMipMaps();
    UploadTexture(false);
}

void Texture2D::UpdateImageData()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMaps()
{
    if (!HasMipMaps() || m_SharedData == nullptr || !m_SharedData->HasPixels())
        return;
    const int32_t format = m_SharedData->GetFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The levels are written in place, so a shared block has to be detached before any pointer
    // into it is taken.
    UnshareTextureData();
    // The mip generation writes the whole chain; a shorter image is left alone.
    if (static_cast<uint64_t>(m_SharedData->GetImageSize()) < CalculateImageSizeWithMipMaps(m_Width, m_Height, format))
        return;
    // Each image has its own chain, which is generated from its first level.
    for (int32_t image = 0; image < m_SharedData->GetImageCount(); ++image)
        CreateMipMap(m_SharedData->GetData() + static_cast<size_t>(image) * m_SharedData->GetImageSize(), m_Width, m_Height, 1, format);
}

bool Texture2D::Resize(int32_t width, int32_t height, int32_t format, bool mipChain)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The old pixels are not scaled: the texture gets a new zeroed block, with the level count
    // worked out from mipChain. If InitTexture refuses the size, the old contents stay.
    return InitTexture(width, height, format, mipChain ? kMipChain : 0u, 1, -1, nullptr);
}

bool Texture2D::ExtractImage(ImageReference& destination, int blitMode, bool chooseMip, int32_t image) const
{
    if (m_SharedData == nullptr || !m_SharedData->HasPixels())
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    int32_t level = 0;
    if (chooseMip)
    {
        // The difference in exponents tells how many halvings lead to the destination: from 256 to
        // 60 wide it is 8 - 6 = 2, and level 2 is 64 wide. The larger of the two differences wins,
        // a larger destination gives 0, and the last stored level is the limit.
        const int byWidth = NextPowerOfTwoExponent(m_Width) - NextPowerOfTwoExponent(destination.GetWidth());
        const int byHeight = NextPowerOfTwoExponent(m_Height) - NextPowerOfTwoExponent(destination.GetHeight());
        level = std::min(std::max({0, byWidth, byHeight}), m_SharedData->GetMipCount() - 1);
    }
    return ExtractImageLevel(destination, blitMode, level, image);
}

bool Texture2D::ExtractImageLevel(ImageReference& destination, int blitMode, int32_t level, int32_t image) const
{
    // The callers must have made sure that the block exists and has pixels. The test against the
    // stored edges refuses levels that are counted in the block but have no bytes.
    if (image < 0 || image >= m_SharedData->GetImageCount() || level < 0 || level >= m_SharedData->GetMipCount() ||
        level >= CalculateMipMapCount3D(m_SharedData->GetWidth(), m_SharedData->GetHeight(), 1))
        return false;
    const int32_t format = m_SharedData->GetFormat();
    const int32_t width = std::max(1, m_SharedData->GetWidth() >> level);
    const int32_t height = std::max(1, m_SharedData->GetHeight() >> level);
    const uint8_t* source = m_SharedData->GetData() + static_cast<size_t>(image) * m_SharedData->GetImageSize() +
                            CalculateImageMipMapSize(m_SharedData->GetWidth(), m_SharedData->GetHeight(), format, level);
    // The view may point into this image, so both are declared here and live until the blit is
    // done.
    Image decoded;
    ImageReference view;
    if (IsCompressedTextureFormat(format))
    {
        // The decoding target is rounded up to a multiple of 4, so 5 becomes 8 and 8 stays 8.
        // ClipImage then limits the view to the real size, and the extra pixels never reach the
        // destination.
        const int32_t alignedWidth = (width + 3) & ~3;
        const int32_t alignedHeight = (height + 3) & ~3;
        decoded.SetSizeAndFormat(alignedWidth, alignedHeight, kTexFormatRGBA32, true);
        if (!DecompressNativeTextureFormat(format, width, height, source, alignedWidth, alignedHeight, decoded.GetData()))
            return false;
        view = decoded.ClipImage(width, height);
    }
    else
    {
        // The cast is needed because ImageReference takes a writable pointer; the view serves only
        // as the source of the blits below.
        view = ImageReference(width, height, static_cast<int32_t>(GetRowBytesFromWidthAndFormat(width, format)), format, const_cast<uint8_t*>(source));
    }
    // Any mode but 0 hands back the result of the blit and does no padding.
    if (blitMode != 0)
        return destination.BlitImage(view, blitMode);
    destination.BlitImage(view, 0);
    // Mode 0 copies without scaling, so a destination larger than the level has a rest to fill:
    // for a 5x5 level in an 8x8 destination the padding starts after column and row 5. The minimum
    // keeps the start inside a smaller destination.
    destination.PadImageBorder(std::min(width, destination.GetWidth()), std::min(height, destination.GetHeight()));
    return true;
}
