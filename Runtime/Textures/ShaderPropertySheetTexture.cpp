/*
 * Fills a shader property sheet's texture entries from texture objects. The setters find or add
 * the slot for the name and hand its offset to UpdateTextureInfo, which reads the texture's id,
 * dimension, sizes and decode values during the call. The variants with scale and offset store
 * those two afterwards, in the same slot.
 */
#include "Runtime/Graphics/ShaderPropertySheet.h"

#include "Runtime/Graphics/TextureDecodeValues.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/Texture.h"

// The sheet is the device's record; what takes a texture object (its id, size and decode values)
// belongs to the textures.
void ShaderPropertySheet::UpdateTextureInfo(int valueOffset, int32_t name, Texture* texture, bool useDataSize)
{
    // These defaults stay in force for a null texture, whose slot is still written, with id 0 and
    // dimension 0.
    Vector4f texelSize(1.0f, 1.0f, 1.0f, 1.0f);
    Vector4f decode = GetTextureDecodeValues(0, false);
    if (texture != nullptr)
    {
        // One flag picks both id and size, so the data size goes with the normal id and the GL
        // size with the unscaled id.
        const TextureID id = useDataSize ? texture->GetTextureID() : texture->GetUnscaledTextureID();
        TexturePropertyValue::SetTexture(TextureAt(valueOffset), id, texture->GetDimension(), name);
        const int width = useDataSize ? texture->GetDataWidth() : texture->GetGLWidth();
        const int height = useDataSize ? texture->GetDataHeight() : texture->GetGLHeight();
        // Only z and w follow the flag; x and y are the texture's own texel size in both modes.
        texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(width), static_cast<float>(height));
        // The stored colour space counts only while the active one is 1.
        decode = GetTextureDecodeValues(texture->GetLightmapFormat(), GetCachedActiveColorSpace() == 1 ? texture->GetStoredColorSpace() != 0 : false);
    }
    else
    {
        TexturePropertyValue::SetTexture(TextureAt(valueOffset), 0, 0, name);
    }
    StoreTexelSizeAndDecode(valueOffset, name, texelSize, decode);
}

void ShaderPropertySheet::SetTexture(int32_t name, Texture* texture)
{
    UpdateTextureInfo(FindOrAddTextureValue(name), name, texture, true);
}

void ShaderPropertySheet::SetTextureWithScaleAndOffsetImpl(int32_t name, Texture* texture, const Vector2f& scale, const Vector2f& offset,
                                                           bool useDataSize)
{
    const int value = FindOrAddTextureValue(name);
    UpdateTextureInfo(value, name, texture, useDataSize);
    StoreScaleAndOffset(value, name, scale.x, scale.y, offset.x, offset.y);
}

void ShaderPropertySheet::SetTextureWithScaleAndOffset(int32_t name, Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    SetTextureWithScaleAndOffsetImpl(name, texture, scale, offset, true);
}

void ShaderPropertySheet::SetTextureWithScaleAndOffsetGpuSize(int32_t name, Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    SetTextureWithScaleAndOffsetImpl(name, texture, scale, offset, false);
}
