/*
 * Computes a sprite's texture coordinates, bounds and border values from its pixel rectangles.
 * Sprites enter a shared set on construction and leave it on destruction, so that one call can
 * mark them all dirty. Marking computes nothing: coordinates are rebuilt when GenerateUVs next
 * runs, as it does after loading.
 */
#include "Runtime/Textures/Sprite.h"

#include <algorithm>
#include <set>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Textures/Texture2D.h"

PALVO_IMPLEMENT_CLASS(Sprite)
PALVO_IMPLEMENT_TRANSFERS(Sprite)

namespace
{
// Every live sprite, for the invalidation after a texture reload.
std::set<Sprite*>& LiveSprites()
{
    // Built on first use, so it exists even for a sprite constructed during static initialisation.
    static std::set<Sprite*> sprites;
    return sprites;
}
}

// --- SpriteRenderData ---------------------------------------------------------------------------

SpriteRenderData::SpriteRenderData() : m_Shared(PALVO_NEW(SharedSpriteRenderData, kMemSprites)) {}

SpriteRenderData::~SpriteRenderData()
{
    if (m_Shared != nullptr)
        m_Shared->Release(kMemSprites);
}

SharedSpriteRenderData& SpriteRenderData::GetSharedData()
{
    if (m_Shared == nullptr)
        m_Shared = PALVO_NEW(SharedSpriteRenderData, kMemSprites);
    return *m_Shared;
}

void SpriteRenderData::UnshareData()
{
    SharedSpriteRenderData& shared = GetSharedData();
    if (shared.GetRefCount() == 1)
        return;
    // The arrays are copied before the release, because the old block may go away once this
    // reference is dropped.
    SharedSpriteRenderData* copy = PALVO_NEW(SharedSpriteRenderData, kMemSprites);
    copy->vertices = shared.vertices;
    copy->indices = shared.indices;
    shared.Release(kMemSprites);
    m_Shared = copy;
}

// Each coordinate is the vertex position scaled and shifted into texture pixels, then divided by
// the texture size. With uvTransform x = 100 and y = 50, a vertex at x = 0.25 lands on pixel 75,
// which is u = 0.375 in a texture 200 wide.
void SpriteRenderData::GenerateUVs(const Vector2f& pivot, const Rectf& rect, bool force)
{
    if (!uvDirty && !force)
        return;
    Texture2D* source = texture;
    // uvDirty stays set here, so a later call tries again once the texture resolves.
    if (source == nullptr)
        return;
    // Other holders of the block must not see their vertices change, so the arrays are made
    // private before the loop writes.
    UnshareData();
    const float W = static_cast<float>(source->GetDataWidth());
    const float H = static_cast<float>(source->GetDataHeight());
    const float L = textureRectOffset.x + textureRect.width + uvTransform.y - rect.width * pivot.x;
    const float M = textureRectOffset.y + textureRect.height + uvTransform.w - rect.height * pivot.y;
    const int rotation = GetPackingRotation();
    for (SpriteVertex& vertex : m_Shared->vertices)
    {
        const float x = vertex.pos.x;
        const float y = vertex.pos.y;
        const float px = x * uvTransform.x + uvTransform.y;
        const float py = y * uvTransform.z + uvTransform.w;
        // Equals (2L - textureRect.width - px) / W, a reflection inside the texture rectangle.
        // With width 100, no rect offset, uvTransform.y = 50, rect width 100 and pivot 0.5, L is
        // 100, so pixel 75 becomes 25.
        const float mirroredU = (L - textureRect.width) / W + (L / W - px / W);
        const float mirroredV = (M - textureRect.height) / H + (M / H - py / H);
        switch (rotation)
        {
            case 0: vertex.uv = Vector2f(px / W, py / H); break;
            case 1: vertex.uv = Vector2f(mirroredU, py / H); break;
            case 2: vertex.uv = Vector2f(px / W, mirroredV); break;
            case 3: vertex.uv = Vector2f(mirroredU, mirroredV); break;
            // Swaps the axes: u comes from the vertex's y and v from its x.
            case 4: vertex.uv = Vector2f((y * uvTransform.x + uvTransform.y) / W, (x * uvTransform.z + uvTransform.w) / H); break;
            default: break;
        }
    }
    uvDirty = false;
}

// --- Sprite ---------------------------------------------------------------------------------------

Sprite::Sprite(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) { LiveSprites().insert(this); }

Sprite::~Sprite() { LiveSprites().erase(this); }

Texture2D* Sprite::GetTexture() const { return m_RD.texture; }

// The rectangle's origin cancels out, leaving 0.5 + offset / size: an offset of -50 on a width of
// 100 gives 0, the left edge. The size must not be zero.
Vector2f Sprite::GetPivot() const
{
    const Rectf& t = m_RD.textureRect;
    return Vector2f((t.x + t.width * 0.5f + m_Offset.x - t.x) / t.width, (t.y + t.height * 0.5f + m_Offset.y - t.y) / t.height);
}

void Sprite::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Current data carries no texture coordinates, so they are made here; uvDirty starts out true,
    // which lets a first load through without force.
    m_RD.GenerateUVs(GetPivot(), m_Rect, false);
}

void Sprite::InvalidateAllRenderData()
{
    for (Sprite* sprite : LiveSprites())
        sprite->m_RD.uvDirty = true;
}

// The offset is in pixels from the rectangle's centre. A width of 100 at 100 pixels per unit with
// offset -50 spans x from 0 to 1.
AABB Sprite::GetBounds(const Vector2f& offset) const
{
    const float p = m_PixelsToUnits;
    const float w = m_Rect.width / p;
    const float h = m_Rect.height / p;
    const float ox = m_Offset.x / p;
    const float oy = m_Offset.y / p;
    const float x0 = -0.5f * w - ox + offset.x, x1 = 0.5f * w - ox + offset.x;
    const float y0 = -0.5f * h - oy + offset.y, y1 = 0.5f * h - oy + offset.y;
    // A negative scale or size would swap the ends; sorting them keeps the extents from going
    // negative.
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const float minY = std::min(y0, y1), maxY = std::max(y0, y1);
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f), Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

Vector4f Sprite::GetOuterUV() const
{
    Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = static_cast<float>(texture->GetDataWidth());
    const float H = static_cast<float>(texture->GetDataHeight());
    const Rectf& t = m_RD.textureRect;
    return Vector4f(t.x / W, t.y / H, (t.x + t.width) / W, (t.y + t.height) / H);
}

Vector4f Sprite::GetInnerUV() const
{
    Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = static_cast<float>(texture->GetDataWidth());
    const float H = static_cast<float>(texture->GetDataHeight());
    const Rectf& t = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    const Vector4f& b = m_Border;
    // Borders count from the untrimmed edge, which lies textureRectOffset before textureRect. With
    // t.x = 10, o.x = 2, a left border of 8 and W = 64, the left value is 16 / 64 = 0.25.
    return Vector4f((t.x + b.x - o.x) / W, (t.y + b.y - o.y) / H, (t.x + m_Rect.width - o.x - b.z) / W, (t.y + m_Rect.height - o.y - b.w) / H);
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& t = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // Left, bottom, right, top in pixels: a rect 40 wide holding a texture rect 30 wide at offset
    // 2 leaves 8 on the right.
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + t.width), m_Rect.height - (o.y + t.height));
}

Vector2f Sprite::GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }
