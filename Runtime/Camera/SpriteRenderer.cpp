/*
 * Draws sprites by writing their transformed, tinted vertices into the device's dynamic vertex
 * buffer. Render does this at once for one sprite, while RenderBatch collects sprites into groups,
 * has WriteSpriteGroup fill the buffer as geometry jobs and draws the result in one call. Both get
 * the mesh from GetSpriteRenderData, which takes a reference that must be released once the
 * vertices are written or the sprite is given up. The channel mask, the stride and the vertex
 * declaration must come from the same GetSpriteDrawChannels result, or the written layout and the
 * declared one differ. Changing the sprite marks the local bounds dirty and refills the property
 * sheet that the draws apply.
 */
#include "Runtime/Camera/SpriteRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Camera/SpriteRendererAnimationBinding.h"
#include "Runtime/Graphics/TransformVertices.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(SpriteRenderer)
PALVO_IMPLEMENT_TRANSFERS(SpriteRenderer)

namespace
{
PPtr<Material> s_DefaultMaterial;
FastPropertyName s_MainTex, s_AlphaTex, s_AlphaSplitEnabled, s_MainTexTexelSize;

void LoadDefaultMaterial()
{
    s_DefaultMaterial = PPtr<Material>(
        static_cast<Material*>(GetBuiltinResources().GetResource(Material::kClassID, "Sprites-Default.mat")));
}

constexpr uint32_t kChannelNormal = 1u << kShaderChannelNormal;
constexpr uint32_t kChannelTangent = 1u << kShaderChannelTangent;
}

uint32_t GetSpriteDrawChannels(uint32_t passInputs)
{
    // Sprite vertices carry tangents only after normals: a pass reading tangents gets both, so
    // the layout matches what is written.
    uint32_t channels = Sprite::GetDrawChannels(passInputs);
    if (channels & kChannelTangent)
        channels |= kChannelNormal;
    return channels;
}

namespace
{
// The three layouts sprites draw with: plain, with normals, with normals and tangents.
CachedVertexFormat s_SpriteFormats[3] = {CachedVertexFormat(0x0Du), CachedVertexFormat(0x0Fu), CachedVertexFormat(0x8Fu)};

VertexDeclaration* GetSpriteVertexDeclaration(uint32_t channels)
{
    // Tangents are tested first, because a mask with tangents also has the normal bit and would
    // otherwise pick the second layout.
    const int index = (channels & kChannelTangent) != 0 ? 2 : (channels & kChannelNormal) != 0 ? 1 : 0;
    return s_SpriteFormats[index].Get().GetVertexDeclaration(channels);
}
}

uint32_t GetSpriteVertexStride(uint32_t channels)
{
    // The base vertex takes 24 bytes, a normal adds 12 and a tangent 16 more: 24 + 12 + 16 = 52. A
    // mask with tangents but no normals would answer 24, so pass only masks that went through
    // GetSpriteDrawChannels.
    if ((channels & kChannelNormal) == 0)
        return 24;
    return (channels & kChannelTangent) != 0 ? 52 : 36;
}

ColorRGBA32 GetSpriteVertexColor(const ColorRGBAf& color, int colorSpace)
{
    if (colorSpace != 1)
        return ColorRGBAfToColorRGBA32(color);
    // Converted as floats before the rounding to bytes, which keeps more of the dark shades. Alpha
    // is not a gamma value and passes unchanged.
    return ColorRGBAfToColorRGBA32(
        ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a));
}

void SetupSpritePropertySheet(ShaderPropertySheet& sheet, const SpriteRenderData& renderData)
{
    sheet.ReserveProperties(4);
    Texture2D* texture = renderData.texture;
    if (texture != nullptr)
    {
        sheet.SetTextureFromID(s_MainTex.index, texture->GetTextureID(), 2);
        sheet.SetVector(s_MainTexTexelSize.index, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                           static_cast<float>(texture->GetGLWidth()),
                                                           static_cast<float>(texture->GetGLHeight())));
    }
    else
    {
        // Without a texture both properties are still written, so the sheet doesn't keep the
        // values of an earlier sprite.
        sheet.SetTextureFromID(s_MainTex.index, 0, 2);
        sheet.SetVector(s_MainTexTexelSize.index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    Texture2D* alpha = renderData.alphaTexture;
    if (alpha != nullptr)
    {
        sheet.SetTextureFromID(s_AlphaTex.index, alpha->GetTextureID(), 2);
        sheet.SetFloat(s_AlphaSplitEnabled.index, 1.0f);
    }
    else
    {
        // Only the switch is cleared; the sheet's alpha texture entry is left as it was.
        sheet.SetFloat(s_AlphaSplitEnabled.index, 0.0f);
    }
}

SpriteRenderer::SpriteRenderer(int32_t memoryLabel, ObjectCreationMode mode) : Renderer(kRendererKindSprite, memoryLabel, mode)
{
    // Set after the base constructor has run, so these values replace the ones it chose.
    m_CastShadows = 0;
    m_ReceiveShadows = 0;
    m_ReflectionProbeUsage = 0;
    m_LightProbeUsage = 0;
}

void SpriteRenderer::InitializeClass()
{
    // The names must be set up before SetupSpritePropertySheet runs, as it addresses the sheet
    // through their indices.
    s_MainTex.Init("_MainTex");
    s_AlphaTex.Init("_AlphaTex");
    s_AlphaSplitEnabled.Init("_AlphaSplitEnabled");
    s_MainTexTexelSize.Init("_MainTex_TexelSize");
    // Until this callback has run, s_DefaultMaterial is empty, and a renderer reset before then
    // gets an empty slot.
    GetGlobalCallbacks().graphicsInitialized.Register(&LoadDefaultMaterial);
    CreateSpriteRendererAnimationBinding();
}

void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbacks().graphicsInitialized.Unregister(&LoadDefaultMaterial);
    DestroySpriteRendererAnimationBinding();
    s_DefaultMaterial = PPtr<Material>();
    // The formats go with the manager at shutdown.
    for (CachedVertexFormat& holder : s_SpriteFormats)
        holder.format = nullptr;
}

PPtr<Material> SpriteRenderer::GetDefaultMaterial()
{
    return s_DefaultMaterial;
}

void SpriteRenderer::OnAfterLoad(int mode)
{
    Renderer::OnAfterLoad(mode);
    // Loading writes m_Sprite directly, without SetSprite, so the two follow-up steps of SetSprite
    // are done here.
    SetLocalAABBDirty();
    UpdatePropertySheet();
}

void SpriteRenderer::ResetFromContext()
{
    Renderer::ResetFromContext();
    SetMaterial(s_DefaultMaterial, 0);
}

void SpriteRenderer::SetSprite(int32_t spriteID)
{
    // Setting the same ID again does nothing. If the sprite's own data changed under that ID, call
    // UpdatePropertySheet directly.
    if (m_Sprite.GetInstanceID() == spriteID)
        return;
    // The new ID goes in first, because UpdatePropertySheet reads m_Sprite.
    m_Sprite.SetInstanceID(spriteID);
    SetLocalAABBDirty();
    UpdatePropertySheet();
}

SharedSpriteRenderData* SpriteRenderer::GetSpriteRenderData() const
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return nullptr;
    SharedSpriteRenderData& shared = sprite->GetRenderData().GetSharedData();
    if (shared.vertices.empty() || shared.indices.empty())
        return nullptr;
    // The reference keeps the arrays alive while geometry jobs read them, even if the renderer
    // changes its sprite meanwhile.
    shared.AddRef();
    return &shared;
}

void SpriteRenderer::UpdatePropertySheet()
{
    Sprite* sprite = m_Sprite;
    // Without a sprite the sheet keeps its old contents; nothing is drawn then, since
    // GetSpriteRenderData answers null.
    if (sprite == nullptr)
        return;
    ShaderPropertySheet* sheet = GetWritablePropertySheet();
    SetupSpritePropertySheet(*sheet, sprite->GetRenderData());
    // The hash covers the sheet's contents, so it is renewed after the last write.
    sheet->UpdateHash();
}

void SpriteRenderer::UpdateTransformInfo()
{
    // The order matters: the world bounds at the end are computed from both the world matrix and
    // the local bounds, so both must be up to date by then.
    if (m_TransformDirty)
    {
        Matrix4x4f matrix;
        // This is the matrix used when there is no render transform.
        matrix.SetIdentity();
        uint32_t type = 0;
        if (Transform* transform = GetRenderTransform())
            type = static_cast<uint32_t>(transform->GetCachedLocalToWorld(matrix));
        // Always non-uniform and never mirrored: the winding stays as the sprite's indices give it.
        SetWorldMatrix(matrix, (type & ~7u) | kTransformTypeNonUniformScale);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    RendererTransformData& data = TransformData();
    TransformAABB(data.localAABB, data.worldMatrix, WorldAABB());
}

void SpriteRenderer::UpdateLocalAABB()
{
    // The flip mirrors the vertices only; the bounds are those of the sprite as it is.
    Sprite* sprite = m_Sprite;
    SetLocalAABB(sprite != nullptr ? sprite->GetBounds(Vector2f(0.0f, 0.0f)) : AABB::zero);
}

Matrix4x4f SpriteRenderer::GetFlippedMatrix(const Matrix4x4f& world) const
{
    // Negating a column of the matrix equals scaling that local axis by -1 before the world
    // transform. The translation column stays, so the sprite mirrors about its own origin: with an
    // x axis of (1, 0, 0) and a translation of 5, a vertex at x = 2 lands at 5 - 2 = 3 instead of
    // 7.
    Matrix4x4f result = world;
    if (m_FlipX)
    {
        for (int r = 0; r < 3; ++r)
            result.Get(r, 0) = -result.Get(r, 0);
    }
    if (m_FlipY)
    {
        for (int r = 0; r < 3; ++r)
            result.Get(r, 1) = -result.Get(r, 1);
    }
    return result;
}

namespace
{
constexpr uint32_t kMaxSpriteBatchVertices = 32767;  // 16-bit indices, signed range
constexpr size_t kSpritesPerJob = 64;
constexpr uint32_t kMaxJobsPerDraw = 128;

struct SpriteBatchItem
{
    // Holds the reference taken by GetSpriteRenderData; WriteSpriteGroup releases it.
    SharedSpriteRenderData* data;
    ColorRGBAf color;
    // World matrix with any flip already folded in.
    Matrix4x4f matrix;
};

// One geometry job: the output record first, so the job function finds the group from it.
struct SpriteJobGroup
{
    GeometryJobData output;
    uint32_t channels;
    // Vertices in the groups opened earlier for the same draw. It lets a job number its indices
    // without waiting for the others.
    uint32_t baseVertex;
    uint32_t vertexCount;
    uint32_t indexCount;
    int colorSpace;
    std::vector<SpriteBatchItem> items;
};

// Takes over the group: it releases the sprites' data and deletes the group, so nobody may touch
// the group or its output record once the job may have run.
void WriteSpriteGroup(void* argument)
{
    SpriteJobGroup* group = reinterpret_cast<SpriteJobGroup*>(static_cast<GeometryJobData*>(argument));
    const bool normals = (group->channels & kChannelNormal) != 0;
    const bool tangents = (group->channels & kChannelTangent) != 0;
    const size_t stride = GetSpriteVertexStride(group->channels);
    uint8_t* vertices = static_cast<uint8_t*>(group->output.vertexData);
    uint16_t* indices = static_cast<uint16_t*>(group->output.indexData);
    // Sprite indices count from 0, so they are shifted by the vertices before them in the draw.
    // With a base of 100 and a first sprite of 4 vertices, the second sprite's indices 0, 1, 2
    // become 104, 105, 106.
    uint32_t offset = group->baseVertex;
    for (SpriteBatchItem& item : group->items)
    {
        const uint32_t vertexCount = static_cast<uint32_t>(item.data->vertices.size());
        const size_t indexCount = item.data->indices.size();
        // No chunk: the references are still released.
        if (vertices != nullptr && indices != nullptr)
        {
            const uint32_t color = GetSpriteVertexColor(item.color, group->colorSpace).GetUInt32();
            TransformSpriteVertices(vertices, item.matrix, item.data->vertices.data(), vertexCount, color, normals, tangents);
            vertices += stride * vertexCount;
            for (size_t k = 0; k < indexCount; ++k)
                indices[k] = static_cast<uint16_t>(item.data->indices[k] + offset);
            indices += indexCount;
        }
        offset += vertexCount;
        item.data->Release();
    }
    delete group;
}
}

void SpriteRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    // A sprite has a single subset, so further material slots only give a warning.
    if (subsetIndex >= 1)
    {
        const Palvo::GameObject* go = GetGameObjectPtr();
        WarningStringObject(FormatString("%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset "
                                         "the SpriteRenderer's material list.",
                                         go != nullptr ? go->GetName() : "")
                                .c_str(),
                            GetInstanceID());
        return;
    }
    SharedSpriteRenderData* data = GetSpriteRenderData();
    if (data == nullptr)
        return;
    const uint32_t mask = GetSpriteDrawChannels(channels.sourceMask);
    const uint32_t stride = GetSpriteVertexStride(mask);
    const uint32_t vertexCount = static_cast<uint32_t>(data->vertices.size());
    const uint32_t indexCount = static_cast<uint32_t>(data->indices.size());
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // From here on the data reference is held, so the failure path has to release it as well.
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
    {
        data->Release();
        return;
    }
    // The device already holds the world matrix; only the flip is applied here.
    Matrix4x4f identity;
    identity.SetIdentity();
    const uint32_t color = GetSpriteVertexColor(m_Color, GetActiveColorSpace()).GetUInt32();
    // Flipping the identity gives a pure mirror: with only m_FlipX set, x is multiplied by -1 and
    // y and z stay.
    TransformSpriteVertices(chunk.vbPtr, GetFlippedMatrix(identity), data->vertices.data(), vertexCount, color,
                            (mask & kChannelNormal) != 0, (mask & kChannelTangent) != 0);
    // The chunk holds this sprite alone, so its indices need no offset and are copied as they are.
    std::memcpy(chunk.ibPtr, data->indices.data(), indexCount * sizeof(uint16_t));
    // Writing ends here, before the draw; the pointers in the chunk must not be written
    // afterwards.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    if (ShaderPropertySheet* properties = GetCustomProperties())
        device.ApplySharedShaderProperties(*properties);
    VertexDeclaration* declaration = GetSpriteVertexDeclaration(mask);
    vbo.DrawChunk(chunk, channels, mask, declaration, nullptr);
    data->Release();
}

void SpriteRenderer::RenderBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels)
{
    if (request.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The jobs write vertices already in world space, so the device must not transform them again.
    device.SetWorldMatrixAndType(identity, 0);
    const uint32_t mask = GetSpriteDrawChannels(channels.sourceMask);
    const uint32_t stride = GetSpriteVertexStride(mask);
    const int colorSpace = GetActiveColorSpace();
    // The sheet of the first entry serves all batched draws of the request, so sprites batched
    // together need matching textures and properties.
    ShaderPropertySheet* firstProperties = request.entries[0].renderer->GetCustomProperties();
    VertexDeclaration* declaration = GetSpriteVertexDeclaration(mask);

    uint32_t next = 0;
    // One round of this loop makes at most one batched draw; the inner loop collects its sprites.
    while (next < request.count)
    {
        std::vector<DynamicVBOGeometryJobInstruction> jobs;
        // One fence covers all jobs of this draw.
        const uint32_t fence = device.GetGeometryJobFences().Allocate();
        SpriteJobGroup* group = nullptr;
        uint32_t vertexTotal = 0;
        uint32_t indexTotal = 0;
        uint32_t groupsOpened = 0;
        // Hands the open group over to the job list. Its counts must be final, as they tell how
        // much buffer space the job gets.
        auto closeGroup = [&]() {
            jobs.push_back(DynamicVBOGeometryJobInstruction{fence, &group->output, stride, group->vertexCount, group->indexCount});
            group = nullptr;
        };
        bool full = false;
        while (next < request.count && !full)
        {
            const BatchInstanceData& entry = request.entries[next];
            if (entry.renderer == nullptr || entry.renderer->GetRendererKind() != kRendererKindSprite)
            {
                ++next;
                continue;
            }
            SpriteRenderer* renderer = static_cast<SpriteRenderer*>(entry.renderer);
            SharedSpriteRenderData* data = renderer->GetSpriteRenderData();
            if (data == nullptr)
            {
                ++next;
                continue;
            }
            const uint32_t vertexCount = static_cast<uint32_t>(data->vertices.size());
            // With 32764 vertices collected, a sprite of 4 would make 32768 and is put off. As
            // next isn't advanced, the following round meets the same sprite again.
            if (vertexTotal + vertexCount > kMaxSpriteBatchVertices)
            {
                // Given back because both the next round and Render take a reference of their own.
                data->Release();
                if (vertexTotal != 0)
                    break;  // starts the next draw
                // Never fits a batched draw: drawn alone with its own world matrix.
                device.SetWorldMatrixAndType(entry.matrix, static_cast<int>(entry.transformType));
                // No sprite is waiting in this draw, so drawing at once keeps the order of the
                // request.
                renderer->Render(0, channels);
                // The batched draws that follow rely on the identity matrix.
                device.SetWorldMatrixAndType(identity, 0);
                ++next;
                continue;
            }
            if (group == nullptr)
            {
                // The vertex total so far becomes the group's base vertex, so it is read before
                // this sprite is added.
                group = new SpriteJobGroup{GeometryJobData{}, mask, vertexTotal, 0, 0, colorSpace, {}};
                group->items.reserve(kSpritesPerJob);
                ++groupsOpened;
            }
            const Matrix4x4f matrix = renderer->HasFlip() ? renderer->GetFlippedMatrix(entry.matrix) : entry.matrix;
            group->items.push_back(SpriteBatchItem{data, renderer->GetColor(), matrix});
            group->vertexCount += vertexCount;
            group->indexCount += static_cast<uint32_t>(data->indices.size());
            vertexTotal += vertexCount;
            indexTotal += static_cast<uint32_t>(data->indices.size());
            ++next;
            if (group->items.size() == kSpritesPerJob)
                closeGroup();
            // Reaching the last permitted group ends the draw right after that group's first
            // sprite, so a draw takes at most 127 * 64 + 1 = 8129 sprites.
            full = groupsOpened == kMaxJobsPerDraw;
        }
        if (group != nullptr)
            closeGroup();
        if (jobs.empty())
        {
            // No jobs means the rest of the request was skipped or drawn alone, so next has
            // reached the count and the outer loop ends.
            device.GetGeometryJobFences().Free(fence);
            continue;
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&WriteSpriteGroup, jobs.data(), static_cast<uint32_t>(jobs.size()), kPrimitiveTriangles,
                                              &chunk);
        // The draw reads what the jobs write, so they must have finished first.
        device.WaitOnGeometryJobFence(fence);
        // Without buffer space this draw is dropped; the jobs have still released their sprites.
        if (chunk.vbPtr == nullptr)
            continue;
        // Applied again for each draw, because a sprite drawn alone by Render may have put its own
        // sheet in place.
        if (firstProperties != nullptr)
            device.ApplySharedShaderProperties(*firstProperties);
        // The base vertex is 0, since WriteSpriteGroup has already shifted the indices.
        const DynamicVBOChunkRange range{stride, 0, vertexTotal, 0, indexTotal};
        device.GetDynamicVBO().DrawChunk(chunk, channels, mask, declaration, &range);
    }
}
