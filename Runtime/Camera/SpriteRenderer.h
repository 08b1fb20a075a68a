#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Camera/Renderer.h"

class Sprite;
class SharedSpriteRenderData;
struct SpriteRenderData;

// The channels a sprite draw writes for a pass reading passInputs: position, colour and uv0
// always, normal and tangent only when read.
uint32_t GetSpriteDrawChannels(uint32_t passInputs);
// Bytes per written sprite vertex for those channels: 24, 36 or 52.
uint32_t GetSpriteVertexStride(uint32_t channels);
// The tint as vertex bytes; in linear colour space (1) red, green and blue leave gamma first.
ColorRGBA32 GetSpriteVertexColor(const ColorRGBAf& color, int colorSpace);

// A renderer that draws a sprite asset's small mesh, tinted and optionally mirrored, written
// into the device's dynamic vertex buffer (renderer kind 4).
class SpriteRenderer : public Renderer
{
    PALVO_DECLARE_CLASS(SpriteRenderer, Renderer, 212)
    PALVO_DECLARE_TRANSFERS()

public:
    SpriteRenderer(int32_t memoryLabel, ObjectCreationMode mode);
    static void InitializeClass();
    static void PostInitializeClass() = delete;
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Sprite, "m_Sprite");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Align();
        transfer.Transfer(m_FlipX, "m_FlipX");
        transfer.Transfer(m_FlipY, "m_FlipY");
    }

    void OnAfterLoad(int mode) override;
    // One material slot with the default sprite material (empty without one).
    void ResetFromContext() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    void RenderBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels) override;
    bool GetRenderNodeFlag() const override { return true; }

    void SetSprite(int32_t spriteID);
    int32_t GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    // The sprite's shared vertices and indices with one reference taken (the caller releases
    // it); null without a sprite or when either array is empty.
    SharedSpriteRenderData* GetSpriteRenderData() const;
    void UpdatePropertySheet();

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    // The world matrix with the flip scale applied on the local side.
    Matrix4x4f GetFlippedMatrix(const Matrix4x4f& world) const;
    bool HasFlip() const { return m_FlipX || m_FlipY; }

    // The built-in sprite material new renderers take; fetched once graphics exist.
    static PPtr<Material> GetDefaultMaterial();

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
};

struct SpriteRenderData;
// Fills a renderer's sheet with the sprite's texture, its texel size and the alpha split.
void SetupSpritePropertySheet(ShaderPropertySheet& sheet, const SpriteRenderData& renderData);
