#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Texture2D;

struct SpriteVertex
{
    static constexpr const char* kTransferTypeName = "SpriteVertex";
    Vector3f pos;
    Vector2f uv;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", 0x200000);
        // Texture coordinates are regenerated after loading; only old data stores them.
        if (transfer.IsVersionSmallerOrEqual(1))
            transfer.Transfer(uv, "uv");
    }
};

// The vertices and indices of a sprite, shared with render threads; copied before a change.
class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    SharedSpriteRenderData() : ThreadSharedObject(kMemSprites) {}
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
};

struct SpriteRenderData
{
    static constexpr const char* kTransferTypeName = "SpriteRenderData";

    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvDirty = true;

    // Created empty when missing.
    SharedSpriteRenderData& GetSharedData();
    // Makes the arrays private when another holder shares them.
    void UnshareData();
    bool IsPacked() const { return (settingsRaw & 3u) == 1u; }
    int GetPackingRotation() const { return static_cast<int>((settingsRaw >> 2) & 0xFu); }
    // Texture coordinates of every vertex from its position, when flagged (or forced) and the texture resolves.
    void GenerateUVs(const Vector2f& pivot, const Rectf& rect, bool force);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        UnshareData();
        SharedSpriteRenderData& shared = GetSharedData();
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        transfer.Transfer(shared.vertices, "vertices");
        transfer.Transfer(shared.indices, "indices");
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", 0x200000);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", 0x200000);
    }

private:
    SharedSpriteRenderData* m_Shared = nullptr;
};

// A rectangle of a texture drawn as a 2D image: pivot, nine-slice border, pixels per unit and
// the render data.
class Sprite : public NamedObject
{
    PALVO_DECLARE_CLASS(Sprite, NamedObject, 213)
    PALVO_DECLARE_TRANSFERS()

public:
    Sprite(int32_t memoryLabel, ObjectCreationMode mode);
    ~Sprite() override;

    void OnAfterLoad(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset", 0x200000);
        transfer.Transfer(m_Border, "m_Border", 0x200000);
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_IsPolygon, "m_IsPolygon");
        transfer.Align();
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();
    }

    SpriteRenderData& GetRenderData() { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    Texture2D* GetTexture() const;
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    void SetPixelsToUnits(float pixels) { m_PixelsToUnits = pixels; }

    // The pivot in 0-1 of the texture rectangle.
    Vector2f GetPivot() const;
    AABB GetBounds(const Vector2f& offset) const;
    // Position, colour and first texture coordinates always; normal and tangent when asked.
    static uint32_t GetDrawChannels(uint32_t requested) { return (requested & 0x82u) | 0x0Du; }
    // Marks every loaded sprite for texture-coordinate regeneration.
    static void InvalidateAllRenderData();

    // Script-facing values: (0, 0, 1, 1) for the UVs when the texture does not resolve.
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector4f GetPadding() const;
    Vector2f GetMinSize() const;

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
};
