/*
 * Shows one renderer's GI textures on screen. Draw advances the selection when auto-cycling, lets
 * UpdateTexture rebuild the texture if its content hash moved, then draws a wire box in the scene
 * and the texture quad in the corner. Texels come from a system's albedo or emissive data, from
 * its input lighting, or from its rectangle in the output atlas, and all of them end up in an
 * RGBA32 texture owned by the view. The materials are shared by the drawing functions, which put
 * back the device state they change.
 */
#include "Runtime/GI/Enlighten/GIDebugView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/EnlightenSceneMapping.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/GameCode/NativeMessages.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Shared by the wire box and the UV overlay. The alpha of 95 / 255, about 0.37, matters only if
// the shader blends.
const ColorRGBAf kOverlayColour(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);

// Linear search by input hash. The result points into the scene mapping, so use it at once and
// don't keep it across a change of the mapping.
const EnlightenSystemInformation* FindSystemRecord(const Hash128& system)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return nullptr;
    for (const EnlightenSystemInformation& info : settings->GetEnlightenSceneMapping().GetSystems())
        if (info.inputSystemHash == system)
            return &info;
    return nullptr;
}

// Matches on the instance ID held by the record. As above, the pointer belongs to the mapping;
// null means the renderer has no record there.
const EnlightenRendererInformation* FindRendererRecord(int32_t instanceID)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return nullptr;
    for (const EnlightenRendererInformation& info : settings->GetEnlightenSceneMapping().GetRenderers())
        if (info.renderer.GetInstanceID() == instanceID)
            return &info;
    return nullptr;
}

// Zero stands for missing data and a missing workspace alike, so callers need a single test.
int InputSampleCount(RadiosityData* data)
{
    return data != nullptr && data->inputWorkspace != nullptr ? static_cast<int>(data->inputWorkspace->clusters.Size()) : 0;
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5, stored as 128. NaN and both
// infinities become 0 before the clamp, so an infinite sample shows black, not white.
uint8_t DebugByte(float v)
{
    return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, std::isfinite(v) ? v : 0.0f)) * 255.0f));
}

// Null when the shader isn't found, which each drawing function has to check for.
Material* DebugMaterial(const char* shaderName)
{
    Shader* shader = ScriptMapper::FindShader(shaderName);
    return shader != nullptr ? Material::CreateMaterial(shader, kHideFlagsHideAndDontSave) : nullptr;
}

// The debug materials, made once while their objects live.
struct DebugMaterials
{
    // Held through PPtr rather than raw pointers, so a material destroyed elsewhere resolves to
    // null and Ensure makes it again. One whose shader was missing is tried again on the next call
    // for the same reason.
    PPtr<Material> textureUV, unlitColor, uvsAsPositions;
    void Ensure()
    {
        if (static_cast<Material*>(textureUV) == nullptr)
            textureUV = PPtr<Material>(DebugMaterial("Hidden/GIDebug/TextureUV"));
        if (static_cast<Material*>(unlitColor) == nullptr)
            unlitColor = PPtr<Material>(DebugMaterial("Unlit/Color"));
        if (static_cast<Material*>(uvsAsPositions) == nullptr)
            uvsAsPositions = PPtr<Material>(DebugMaterial("Hidden/GIDebug/UV1sAsPositions"));
    }
};
DebugMaterials s_Materials;

// Fills the current viewport, provided the caller has set identity view and world matrices and a
// 0..1 orthographic projection. The pass has to be set first, because its bindings tell the
// immediate mode which vertex channels to feed.
void DrawUnitQuad(GfxDevice& device, Material& material)
{
    const VertexChannelBindings* bindings = material.SetPass(0, GetGlobalShaderState(), 0);
    if (bindings == nullptr)
        return;
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    // Each corner serves as both position and texture coordinate, so the image's (0, 0) lands at
    // the lower left.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& c : corners)
    {
        device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Draws with the view and projection already on the device, so the camera's matrices must still be
// set. The world matrix alone is replaced, because the bounds are in world space already, and is
// put back on the way out.
void DrawWireBox(const AABB& bounds)
{
    Material* material = static_cast<Material*>(s_Materials.unlitColor);
    if (material == nullptr)
        return;
    material->SetColor(FastPropertyName::FromString("_Color"), kOverlayColour);
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    const VertexChannelBindings* bindings = material->SetPass(0, GetGlobalShaderState(), 0);
    if (bindings != nullptr)
    {
        // One percent larger than the bounds, which keeps the lines off faces that lie exactly on
        // them.
        const Vector3f c = bounds.m_Center, e = bounds.m_Extent * 1.01f;
        device.ImmediateBegin(kPrimitiveLines, bindings);
        // Edge 6, for example, has axis 1, a = 0 and b = 1: it runs along y from -1 to 1 at x =
        // -1, z = 1.
        for (int edge = 0; edge < 12; ++edge)
        {
            // Four edges along each axis, at the four corners of the other two.
            const int axis = edge / 4, a = edge & 1, b = (edge >> 1) & 1;
            float from[3], to[3];
            const float s[2] = {a != 0 ? 1.0f : -1.0f, b != 0 ? 1.0f : -1.0f};
            // `other` steps through the two signs in s as the loop passes the two axes the edge
            // doesn't run along.
            for (int k = 0, other = 0; k < 3; ++k)
            {
                if (k == axis)
                {
                    from[k] = -1.0f;
                    to[k] = 1.0f;
                }
                else
                    from[k] = to[k] = s[other++];
            }
            device.ImmediateVertex(c.x + from[0] * e.x, c.y + from[1] * e.y, c.z + from[2] * e.z);
            device.ImmediateVertex(c.x + to[0] * e.x, c.y + to[1] * e.y, c.z + to[2] * e.z);
        }
        device.ImmediateEnd();
    }
    device.SetWorldMatrix(world);
}

GIDebugView* s_View = nullptr;
}  // namespace

GIDebugView* GetGIDebugView()
{
    return s_View;
}

// A second call keeps the existing view with its selection.
void CreateGIDebugView()
{
    if (s_View == nullptr)
        s_View = new GIDebugView();
}

// Deleting the view first destroys its texture while the object can still be looked up by ID. A
// call without a view is harmless, since delete accepts null.
void DestroyGIDebugView()
{
    delete s_View;
    s_View = nullptr;
    // Instance ids are given out again after a restart.
    s_Materials = DebugMaterials();
}

// Chains the values into the system hash, so their order is part of the result. A kind that
// follows no counter, such as kGIDebugNone, keeps one hash per system however often the GI
// updates.
Hash128 ComputeGIDebugTextureHash(const Hash128& system, int kind, int32_t albedoUpdates, int32_t outputUpdates)
{
    Hash128 h = system;
    const int32_t k = kind;
    SpookyHashInto(h, &k, 4);
    if (kind == kGIDebugAlbedo || kind == kGIDebugEmissive)
        SpookyHashInto(h, &albedoUpdates, 4);
    else if (kind == kGIDebugIrradiance || kind == kGIDebugDirectionality || kind == kGIDebugInputLighting)
        SpookyHashInto(h, &outputUpdates, 4);
    return h;
}

// Nearly square, and large enough for every sample: 10 samples give width 3 and height 10 / 3 + 1
// = 4, so 12 texels. The added row also appears when the division is exact: 9 samples give 3 x 4.
// With no samples the size is 1 x 1, not zero.
void GIDebugInputSize(int samples, int& width, int& height)
{
    width = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(samples))));
    height = samples / width + 1;
}

// Reports a size only where the kind has a source now. Width and height may be left unset or
// non-positive when it returns false, so use them only after true.
bool GetGIDebugTextureSize(const Hash128& system, int kind, int& width, int& height)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return false;
    RadiosityData* data = manager->FindSystemData(system);
    switch (kind)
    {
        // Emissive texels share the albedo resolution, so both kinds take their size from the
        // system core and differ just in the pointer tested.
        case kGIDebugAlbedo:
        case kGIDebugEmissive:
        {
            const uint8_t* texels = data != nullptr ? (kind == kGIDebugAlbedo ? data->albedoTextureData : data->emissiveTextureData) : nullptr;
            if (data == nullptr || data->systemCore == nullptr || texels == nullptr)
                return false;
            width = static_cast<int>(data->systemCore->albedoWidth);
            height = static_cast<int>(data->systemCore->albedoHeight);
            return width > 0 && height > 0;
        }
        // These kinds need the system itself, not merely its data, as the output size comes from
        // the AtlasedSystem.
        case kGIDebugNone:
        case kGIDebugIrradiance:
        case kGIDebugDirectionality:
        {
            AtlasedSystem* solved = manager->FindSystem(system);
            if (solved == nullptr)
                return false;
            width = solved->GetOutputWidth();
            height = solved->GetOutputHeight();
            return width > 0 && height > 0;
        }
        case kGIDebugInputLighting:
        {
            const int n = InputSampleCount(data);
            if (n <= 0)
                return false;
            GIDebugInputSize(n, width, height);
            return true;
        }
        default:
            return false;
    }
}

// Expects the size GetGIDebugTextureSize gave for the same kind. Irradiance and directionality
// return false here; CreateGIDebugTexture copies those from the atlas. On false, texels may
// already have been resized and cleared.
bool ReadGIDebugTexels(const Hash128& system, int kind, int width, int height, std::vector<uint8_t>& texels)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    RadiosityData* data = manager != nullptr ? manager->FindSystemData(system) : nullptr;
    if (data == nullptr || width <= 0 || height <= 0)
        return false;
    // Widened before multiplying, so the product isn't formed in int.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Zero fill matters for input lighting, where the image has more texels than samples: the rest
    // stay transparent black.
    texels.assign(bytes, 0);
    if (kind == kGIDebugAlbedo || kind == kGIDebugEmissive)
    {
        const uint8_t* source = kind == kGIDebugAlbedo ? data->albedoTextureData : data->emissiveTextureData;
        // The copy length comes from the caller's size, so it must equal the source's real size;
        // otherwise memcpy could read past the end.
        if (source == nullptr || data->systemCore == nullptr ||
            bytes != static_cast<size_t>(data->systemCore->albedoWidth) * data->systemCore->albedoHeight * 4)
            return false;
        std::memcpy(texels.data(), source, bytes);
        return true;
    }
    if (kind == kGIDebugInputLighting && manager->GetUpdateManager() != nullptr)
    {
        std::vector<float> lighting;
        // The request is handed the address of the local vector, and Flush comes before the first
        // read of it. Keep that order, and keep the vector alive until the flush is over.
        manager->GetUpdateManager()->CopyInputLighting(ToGuid(system), &lighting);
        manager->GetUpdateManager()->Flush();
        // Three floats per sample, four bytes per texel. The smaller count wins, as the copied
        // lighting needn't match the sample count the image was sized from.
        const size_t samples = std::min(lighting.size() / 3, bytes / 4);
        for (size_t i = 0; i < samples; ++i)
        {
            for (int k = 0; k < 3; ++k)
                texels[i * 4 + static_cast<size_t>(k)] = DebugByte(lighting[i * 3 + static_cast<size_t>(k)]);
            // Opaque alpha tells a black sample from a texel that holds none.
            texels[i * 4 + 3] = 255;
        }
        return !lighting.empty();
    }
    return false;
}

// Works out the size, gathers the texels, then makes the texture. Each failure before creation
// returns null with nothing to free. The caller owns the result and destroys it.
Texture2D* CreateGIDebugTexture(const Hash128& system, int kind)
{
    int width = 0, height = 0;
    if (!GetGIDebugTextureSize(system, kind, width, height))
        return nullptr;
    const EnlightenSystemInformation* record = FindSystemRecord(system);
    if (record == nullptr)
        return nullptr;
    std::vector<uint8_t> texels;
    if (kind == kGIDebugIrradiance || kind == kGIDebugDirectionality)
    {
        EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
        AtlasedSystem* solved = manager->FindSystem(system);
        AtlasTextureSet* set = solved != nullptr ? solved->GetAtlasSet() : nullptr;
        // Irradiance is texture 0 of the atlas set and directionality texture 1, so the two
        // enumerators must stay consecutive.
        Texture2D* atlas = set != nullptr ? dynamic_cast<Texture2D*>(Object::IDToPointer(set->textures[kind - kGIDebugIrradiance])) : nullptr;
        const uint8_t* pixels = atlas != nullptr && atlas->GetSharedData() != nullptr ? atlas->GetSharedData()->GetData() : nullptr;
        // The system's rectangle must lie wholly inside the atlas, because the row copies below do
        // no checks of their own.
        if (pixels == nullptr || record->atlasOffsetX < 0 || record->atlasOffsetY < 0 || record->atlasOffsetX + width > atlas->GetDataWidth() ||
            record->atlasOffsetY + height > atlas->GetDataHeight())
            return nullptr;
        texels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // Rows are copied one at a time because the atlas is wider than the system. With an atlas
        // 256 texels wide the pitch is 1024 bytes, so a system at (8, 2) starts at 2 * 1024 + 8 *
        // 4 = byte 2080. This relies on four bytes per atlas texel.
        const size_t pitch = static_cast<size_t>(atlas->GetDataWidth()) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(&texels[static_cast<size_t>(y) * static_cast<size_t>(width) * 4],
                pixels + static_cast<size_t>(record->atlasOffsetY + y) * pitch + static_cast<size_t>(record->atlasOffsetX) * 4,
                static_cast<size_t>(width) * 4);
    }
    else if (!ReadGIDebugTexels(system, kind, width, height, texels))
        return nullptr;

    char name[96];
    std::snprintf(name, sizeof(name), "Palvo GI textype:%d (%dx%d)", kind, width, height);
    // These two kinds hold encoded colour, which DrawGIDebugQuad has the shader decode. The rest
    // are shown as stored, and get their colour space set explicitly below.
    const bool encoded = kind == kGIDebugEmissive || kind == kGIDebugIrradiance;
    Texture2D* texture = CreateGITexture2D(width, height, kTexFormatRGBA32, encoded ? 2 : 0, name);
    if (texture == nullptr)
        return nullptr;
    if (!encoded)
        texture->SetColorSpace(1);
    // Must come before Apply, which sends the CPU copy on to the device.
    if (texture->GetSharedData() != nullptr && texture->GetSharedData()->GetData() != nullptr)
        std::memcpy(texture->GetSharedData()->GetData(), texels.data(), texels.size());
    if (kind == kGIDebugNone || kind == kGIDebugAlbedo || kind == kGIDebugEmissive || kind == kGIDebugInputLighting)
        texture->SetFilterMode(0);
    texture->Apply(false, false);
    return texture;
}

GIDebugView::~GIDebugView()
{
    DestroyTexture();
}

// The texture goes first, while its pointer and ID still match. Clearing the content hash makes
// the next UpdateTexture build afresh.
void GIDebugView::Reset()
{
    DestroyTexture();
    m_SelectedInstanceID = 0;
    m_TextureKind = kGIDebugIrradiance;
    m_SelectedSystem = Hash128();
    m_ContentHash = Hash128();
    m_FilterMode = 0;
    m_AutoCycle = m_Paused = 0;
    m_SelectionIndex = 0;
    m_CycleInterval = 2.0f;
    m_NextCycleTime = 0.0;
}

void GIDebugView::DestroyTexture()
{
    // The texture may have gone with the objects at shutdown: only a live one is destroyed.
    if (m_Texture != nullptr && Object::IDToPointer(m_TextureID) == m_Texture)
        DestroyObjectLowLevel(m_Texture);
    // Clearing both makes a second call do nothing, so Reset followed by the destructor is fine.
    m_Texture = nullptr;
    m_TextureID = 0;
}

// True means a rebuild took place, not that it succeeded: m_Texture is null afterwards if the kind
// has no content.
bool GIDebugView::UpdateTexture()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return false;
    const Hash128 hash = ComputeGIDebugTextureHash(m_SelectedSystem, m_TextureKind, manager->GetAlbedoUpdateCounter(), manager->GetOutputUpdateCounter());
    // A texture destroyed elsewhere is noticed by its ID and rebuilt even if the hash stands. A
    // null texture with an unchanged hash counts as up to date, so a failed build isn't repeated
    // every frame but waits until the kind, system or counter changes.
    if (hash == m_ContentHash && (m_Texture == nullptr || Object::IDToPointer(m_TextureID) == m_Texture))
        return false;
    DestroyTexture();
    m_Texture = CreateGIDebugTexture(m_SelectedSystem, m_TextureKind);
    m_TextureID = m_Texture != nullptr ? m_Texture->GetInstanceID() : 0;
    m_ContentHash = hash;
    return true;
}

// Steps through the renderers that have a system, in either direction. The list is built on each
// call from the current mapping; what carries over is just the index, so a changed mapping may
// make a step land on an unrelated renderer.
void GIDebugView::SelectNext(int step)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    struct Entry
    {
        int32_t object;
        Hash128 system;
    };
    std::vector<Entry> list;
    // The system ID is an index into the mapping's systems. Renderers with a negative or too large
    // one are left out, which keeps the lookup in range.
    for (const EnlightenRendererInformation& r : mapping.GetRenderers())
        if (r.systemId >= 0 && static_cast<size_t>(r.systemId) < mapping.GetSystems().size())
            list.push_back(Entry{r.renderer.GetInstanceID(), mapping.GetSystems()[static_cast<size_t>(r.systemId)].inputSystemHash});
    if (list.empty())
        return;
    const int count = static_cast<int>(list.size());
    // The remainder of a negative number is negative in C++, so stepping back needs the
    // correction: with 5 entries, index 0 and step -1 give -1, then 4. An index left over from a
    // longer list wraps too: 7 + 1 with 3 entries gives 2.
    int index = (m_SelectionIndex + step) % count;
    if (index < 0)
        index += count;
    m_SelectionIndex = std::min(count - 1, std::max(0, index));
    Select(list[static_cast<size_t>(m_SelectionIndex)].object, list[static_cast<size_t>(m_SelectionIndex)].system);
}

// Order matters: cycling may change the selection, the texture must then follow it, and drawing
// comes last. Returns false whenever no quad was drawn, even if the wire box was.
bool GIDebugView::Draw(int screenWidth, int screenHeight)
{
    if (!HasEnlightenRuntimeManager())
        return false;
    if (m_AutoCycle != 0 && m_Paused == 0)
    {
        const double now = GetTimeSinceStartup();
        // The next time starts at 0, so cycling usually steps on the first draw. It is then set
        // from now, not from the previous deadline, so a long pause causes one step instead of a
        // burst.
        if (now > m_NextCycleTime)
        {
            m_NextCycleTime = now + m_CycleInterval;
            SelectNext(1);
        }
    }
    // Looked up by ID on each draw, so the view stops drawing once the selected object is
    // destroyed.
    Object* object = m_SelectedInstanceID != 0 ? Object::IDToPointer(m_SelectedInstanceID) : nullptr;
    if (object == nullptr)
        return false;
    UpdateTexture();
    if (m_Texture == nullptr || !IsGfxDevice())
        return false;
    // The view's filter mode applies during this draw alone; the texture's own is restored after
    // the quad.
    const int filter = m_Texture->GetSettings().m_FilterMode;
    m_Texture->SetFilterMode(m_FilterMode);
    s_Materials.Ensure();
    // The class ID check is what makes the static_cast valid. Other objects get the quad without a
    // box.
    if (object->GetClassID() == MeshRenderer::kClassID && static_cast<Material*>(s_Materials.unlitColor) != nullptr)
    {
        AABB bounds;
        static_cast<MeshRenderer*>(object)->GetWorldAABB(bounds);
        DrawWireBox(bounds);
    }
    const bool drawn = DrawGIDebugQuad(*m_Texture, object, m_TextureKind, 1.0f, screenWidth, screenHeight);
    m_Texture->SetFilterMode(filter);
    return drawn;
}

// With a positive scale, fits the quad to the screen and keeps the aspect ratio; otherwise one
// texel takes one pixel. A 64 x 32 texture on 800 x 600 at scale 1 allows heights of 590 and 790 *
// 32 / 64 = 395, so the quad is 790 x 395.
bool GIDebugQuadSize(int textureWidth, int textureHeight, float scale, int screenWidth, int screenHeight, int& width, int& height)
{
    width = textureWidth;
    height = textureHeight;
    if (textureWidth <= 0 || textureHeight <= 0)
        return false;
    if (scale > 0.0f)
    {
        // A screen below 10 pixels would give a negative size: nothing is drawn there.
        if (screenWidth < 10 || screenHeight < 10)
            return false;
        const int byHeight = static_cast<int>((static_cast<float>(screenHeight) - 10.0f + 0.5f) * scale);
        const int byWidth = static_cast<int>((static_cast<float>(screenWidth) - 10.0f + 0.5f) * scale) * textureHeight / textureWidth;
        height = std::min(byHeight, byWidth);
        width = height * textureWidth / textureHeight;
    }
    // Integer division can shrink a very narrow texture to nothing: 1 x 1000 at height 590 has
    // width 0, and is refused.
    return width > 0 && height > 0;
}

// Draws three layers back to front: border, texture, UV lines. Every early return stands before
// the first device change, so the restore at the end covers all paths that alter state.
bool DrawGIDebugQuad(Texture2D& texture, Object* object, int kind, float scale, int screenWidth, int screenHeight)
{
    int width = 0, height = 0;
    if (!GIDebugQuadSize(texture.GetDataWidth(), texture.GetDataHeight(), scale, screenWidth, screenHeight, width, height))
        return false;
    s_Materials.Ensure();
    Material* border = static_cast<Material*>(s_Materials.unlitColor);
    Material* textured = static_cast<Material*>(s_Materials.textureUV);
    if (border == nullptr || textured == nullptr || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    const RectInt viewport = device.GetViewport();
    Matrix4x4f ortho, identity;
    // Maps 0..1 in x and y to the whole viewport, so from here on the viewport alone decides where
    // a quad lands.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    identity.SetIdentity();
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    // White for a quad scaled to the screen, amber for one at texture size.
    border->SetColor(FastPropertyName::FromString("_Color"),
        scale > 0.0f ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f));
    // Starts one pixel before the texture quad and is two larger each way. The texture then covers
    // all but a one-pixel frame.
    device.SetViewport(RectInt{4, 4, width + 2, height + 2});
    DrawUnitQuad(device, *border);

    textured->SetTexture(FastPropertyName::FromString("_MainTex"), &texture);
    textured->SetFloat(FastPropertyName::FromString("_StaticUV1"), kind == 5 || kind == 6 ? 1.0f : 0.0f);
    // Emissive and irradiance have different decode scales; kinds with nothing to decode pass -1.
    const float decode = kind == kGIDebugEmissive ? 97.0f : (kind == kGIDebugIrradiance || kind == 5 ? 5.0f : -1.0f);
    textured->SetColor(FastPropertyName::FromString("_Decode_HDR"), ColorRGBAf(decode, 1.0f, 0.0f, 0.0f));
    // The conversion is asked for only when the active colour space isn't 1, and then just for the
    // two encoded kinds.
    const bool gamma = GetActiveColorSpace() != 1;
    textured->SetFloat(FastPropertyName::FromString("_ConvertToLinearSpace"),
        (kind == kGIDebugEmissive || kind == kGIDebugIrradiance) && gamma ? 1.0f : 0.0f);
    device.SetViewport(RectInt{5, 5, width, height});
    DrawUnitQuad(device, *textured);

    // The renderer's UV layout over the texture.
    Material* overlay = static_cast<Material*>(s_Materials.uvsAsPositions);
    MeshRenderer* renderer = object != nullptr && object->GetClassID() == MeshRenderer::kClassID ? static_cast<MeshRenderer*>(object) : nullptr;
    // May be null for a renderer the mapping doesn't know; it is passed on as it is.
    const EnlightenRendererInformation* record = renderer != nullptr ? FindRendererRecord(renderer->GetInstanceID()) : nullptr;
    if (overlay != nullptr && renderer != nullptr && renderer->GetCachedMesh() != nullptr)
    {
        overlay->SetColor(FastPropertyName::FromString("_Color"), kOverlayColour);
        overlay->SetFloat(FastPropertyName::FromString("_StaticUV1"), 0.0f);
        // Scale and offset place the mesh's UVs where the renderer sits in its system's texture.
        // As the viewport is still that of the texture quad, the lines fall on the texels the
        // renderer uses. The vector is set before SetPass so that the pass can pick it up.
        const Vector4f st = GetDynamicLightmapST(*renderer, record);
        SetGIBuiltinVector(device, "palvo_DynamicLightmapST", st);
        const bool wire = device.GetWireframe();
        device.SetWireframe(true);
        const VertexChannelBindings* bindings = overlay->SetPass(0, GetGlobalShaderState(), 0);
        Mesh& mesh = *renderer->GetCachedMesh();
        // Without bindings the loop draws nothing, yet wireframe mode is still put back below.
        for (int s = 0; bindings != nullptr && s < mesh.GetSubMeshCount(); ++s)
            DrawMeshRaw(*bindings, mesh, s, renderer->GetAdditionalVertexStreams());
        device.SetWireframe(wire);
    }

    // Back to the camera's state, so whatever is drawn next isn't confined to the corner.
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    device.SetViewport(viewport);
    return true;
}
