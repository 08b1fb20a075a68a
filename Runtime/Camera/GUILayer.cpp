/*
 * Draws the registered GUI elements over a camera's picture, finds the element under a screen
 * point, and draws textures as plain quads or as bordered grids of nine cells. The registry keeps
 * instance IDs, not pointers, so Render and HitTest resolve each ID again and pass over objects
 * that are gone. Additions and removals wait in a pending list that Render applies before it
 * draws; HitTest works on the list as it stands. InitializeClass must have made the registry, or
 * both find nothing.
 */
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(GUILayer)

namespace
{
GUIElementRegistry* s_Registry = nullptr;
int32_t s_GUITextureMaterialID = 0;
// Position, colour and first texture coordinate.
CachedVertexFormat s_GUIVertexFormat(13);

// Looked up on first use after each start: a later start numbers the property names afresh.
FastPropertyName s_MainTex;

// The format, the material and the name's id go with the engine they were made in.
void ForgetGUITextureState(void*)
{
    s_GUIVertexFormat.format = nullptr;
    s_GUITextureMaterialID = 0;
    s_MainTex = FastPropertyName();
}
InitCleanupRegistrar s_GUITextureCleanup(nullptr, &ForgetGUITextureState);

// Layer 2's elements are drawn but never hit.
constexpr uint32_t kNotHitLayers = 1u << 2;

// Member order must follow the format above: position at byte 0, colour at 12, texture coordinates
// at 16.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "the vertex layout");

// Object of the ID: the id-to-object map, else a load; then what it must be to take part.
GUIElement* ResolveElement(int32_t instanceID, Palvo::Component*& component)
{
    // Null means the caller must skip the ID. The component may be set even then, so only the
    // returned pointer tells success. A non-null result promises a game object, which LocalZ and
    // OnLayer dereference without a check.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = LoadObjectByInstanceID(instanceID);
    component = dynamic_cast<Palvo::Component*>(object);
    GUIElement* element = dynamic_cast<GUIElement*>(object);
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? element : nullptr;
}

float LocalZ(const Palvo::Component& component)
{
    const Transform* t = static_cast<const Transform*>(component.GetGameObjectPtr()->FindTransform());
    return t != nullptr ? t->GetLocalPosition().z : 0.0f;
}

bool OnLayer(const Palvo::Component& component, uint32_t mask)
{
    return (mask & (1u << component.GetGameObjectPtr()->GetLayer())) != 0;
}

// floor(v + 0.5) as the pixel snapping does it: negative sums go one step further down before
// the truncation.
float SnapToPixel(float v)
{
    // For -1.2 the sum is -0.7, which becomes about -1.7 and truncates to -1; without the extra
    // step it would truncate to 0. For 2.5 the sum is 3 and stays 3.
    float s = v + 0.5f;
    if (s < 0.0f)
        s += -0.99999994f;
    return std::trunc(s);
}

Material* GetGUITextureMaterial()
{
    // The cached ID is looked up each time, so a material that was destroyed is made again instead
    // of being used through a stale pointer. If the shader is not found nothing is cached, and the
    // next call tries again.
    if (s_GUITextureMaterialID != 0)
        if (Object* cached = Object::IDToPointer(s_GUITextureMaterialID); cached != nullptr && cached->IsDerivedFrom<Material>())
            return static_cast<Material*>(cached);
    Object* shader = GetBuiltinResources().GetResource(Shader::kClassID, "Internal-GUITexture.shader");
    if (shader == nullptr || !shader->IsDerivedFrom<Shader>())
        return nullptr;
    Material* material = Material::CreateMaterial(static_cast<Shader*>(shader), kHideFlagsHideAndDontSave);
    s_GUITextureMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void BindMainTexture(ShaderPropertySheet& sheet, Texture* texture)
{
    if (s_MainTex.index == -1)
        s_MainTex.Init("_MainTex");
    sheet.SetTexture(s_MainTex.index, texture);
    if (sheet.FindTextureOffset(s_MainTex.index) < 0)
        return;
    Vector2f scale(1.0f, 1.0f);
    const int w = texture->GetGLWidth(), h = texture->GetGLHeight();
    // A power of two shares no bit with the number below it: 128 & 127 is 0, while 100 & 99 is 96.
    const bool powerOfTwo = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
    // A texture the device holds padded to a power of two shows only its data's part.
    if (texture->GetDimension() == 2 && !powerOfTwo && !texture->IsNPOTAllowed() && texture->GetLightmapFormat() != 6)
    {
        // Both sizes are shifted by the same number of skipped mips. A width of 100 held in 128
        // gives 0.78125, and one skipped mip gives 50 / 64, the same. A size shifted down to 0
        // falls back to 1 instead of dividing by zero.
        const int skip = texture->HasMipMaps() ? GetTextureQualityMipSkip() : 0;
        const int dataW = texture->GetDataWidth() >> skip, dataH = texture->GetDataHeight() >> skip;
        scale.x = dataW < 1 ? 1.0f : static_cast<float>(w >> skip) / static_cast<float>(dataW);
        scale.y = dataH < 1 ? 1.0f : static_cast<float>(h >> skip) / static_cast<float>(dataH);
    }
    // Written even when the scale is 1, because the sheet may still hold the scale of a texture
    // bound earlier.
    sheet.SetTextureScaleAndOffset(s_MainTex.index, scale, Vector2f(0.0f, 0.0f));
}
}

// --- The registry ---

GUIElementRegistry::~GUIElementRegistry()
{
    while (m_First != nullptr)
    {
        Node* next = m_First->next;
        GetSharedNodePool().Deallocate(m_First);
        m_First = next;
    }
}

void GUIElementRegistry::Insert(int32_t instanceID)
{
    // Walks the links rather than the nodes, so the head needs no special case. IDs stay ascending
    // and unique: adding 5 to 3, 8 stops at the link of 3, and adding 8 again changes nothing.
    Node** link = &m_First;
    while (*link != nullptr && (*link)->instanceID < instanceID)
        link = &(*link)->next;
    if (*link != nullptr && (*link)->instanceID == instanceID)
        return;
    static_assert(sizeof(Node) <= 32, "nodes are blocks of the shared node pool");
    Node* node = static_cast<Node*>(GetSharedNodePool().Allocate(sizeof(Node)));
    node->instanceID = instanceID;
    node->next = *link;
    *link = node;
}

void GUIElementRegistry::Erase(int32_t instanceID)
{
    for (Node** link = &m_First; *link != nullptr; link = &(*link)->next)
    {
        if ((*link)->instanceID != instanceID)
            continue;
        Node* node = *link;
        *link = node->next;
        GetSharedNodePool().Deallocate(node);
        // IDs are unique, so the first match is the only one; an absent ID leaves the list as it
        // was.
        return;
    }
}

void GUIElementRegistry::ApplyPendingChanges()
{
    // Applied in the order they were queued: an add followed by a remove of the same ID leaves it
    // out, the reverse leaves it in.
    for (const Change& change : m_Pending)
    {
        if (change.add)
            Insert(change.instanceID);
        else
            Erase(change.instanceID);
    }
    m_Pending.clear();
}

std::vector<int32_t> GUIElementRegistry::GetElements() const
{
    // Returns a copy, so callers can load objects or run element code without walking the live
    // list.
    std::vector<int32_t> out;
    for (const Node* node = m_First; node != nullptr; node = node->next)
        out.push_back(node->instanceID);
    return out;
}

GUIElementRegistry* GetGUIElementRegistry() { return s_Registry; }

// --- The layer ---

void GUILayer::InitializeClass()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
}

void GUILayer::CleanupClass()
{
    delete s_Registry;
    s_Registry = nullptr;
}

Camera* GUILayer::FindCamera() const
{
    Palvo::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Camera*>(go->FindComponentOfExactClass(Camera::kClassID)) : nullptr;
}

void GUILayer::Render()
{
    if (s_Registry == nullptr)
        return;
    s_Registry->ApplyPendingChanges();
    if (s_Registry->IsEmpty())
        return;
    struct Item
    {
        GUIElement* element;
        Palvo::Component* component;
        float z;
    };
    std::vector<Item> items;
    for (int32_t id : s_Registry->GetElements())
    {
        Palvo::Component* component = nullptr;
        if (GUIElement* element = ResolveElement(id, component))
            items.push_back(Item{element, component, LocalZ(*component)});
    }
    // Ascending z puts higher elements on top, since they are drawn last. Elements of equal z have
    // no promised order.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    Camera* camera = FindCamera();
    if (camera == nullptr || !IsGfxDevice())
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetScreenViewportRect();
    GfxDevice& device = GetGfxDevice();
    // Elements are drawn with sRGB writing off, and the earlier setting is put back after the
    // loop.
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (const Item& item : items)
        if (OnLayer(*item.component, mask))
            item.element->RenderGUIElement(cameraRect);
    device.SetSRGBWrite(srgb);
}

Object* GUILayer::HitTest(float x, float y)
{
    Camera* camera = FindCamera();
    if (camera == nullptr || s_Registry == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(x, y, camera->GetNear()));
    // Written as a negated range test so that a NaN coordinate is rejected too. The upper edges
    // are outside.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = camera->GetScreenViewportRect();
    const ScreenManager& screen = GetScreenManager();
    const float px = viewport.x * static_cast<float>(screen.GetWidth());
    const float py = viewport.y * static_cast<float>(screen.GetHeight());
    const uint32_t mask = camera->GetCullingMask() & ~kNotHitLayers;
    Object* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t id : s_Registry->GetElements())
    {
        Palvo::Component* component = nullptr;
        GUIElement* element = ResolveElement(id, component);
        if (element == nullptr || !OnLayer(*component, mask))
            continue;
        const Rectf r = element->GetScreenRect(cameraRect);
        // The right and bottom edges are excluded, so a point on the border of two touching
        // elements hits just one of them.
        if (!(r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height))
            continue;
        // Only a strictly nearer element replaces the kept one: of equal z the lowest ID wins.
        const float z = LocalZ(*component);
        if (z > bestZ)
        {
            bestZ = z;
            best = component;
        }
    }
    return best;
}

// --- GUI textures ---

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Material* material)
{
    Material* shared = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!IsGfxDevice())
        return;
    const float w = static_cast<float>(texture->GetGLWidth()), h = static_cast<float>(texture->GetGLHeight());
    // Edges are snapped, not the width: x 10.3 with width 20.4 gives 10 and 31, so 21 pixels.
    // Rectangles that share an edge therefore still meet after snapping.
    const float xMin = SnapToPixel(screenRect.x), xMax = SnapToPixel(screenRect.x + screenRect.width);
    const float yMin = SnapToPixel(screenRect.y), yMax = SnapToPixel(screenRect.y + screenRect.height);
    const float uMin = sourceRect.x, uMax = sourceRect.x + sourceRect.width;
    const float vMin = sourceRect.y, vMax = sourceRect.y + sourceRect.height;
    // Any border gives a grid of 4 x 4 vertices and nine cells of 6 indices, 54 in all.
    const bool bordered = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const uint32_t vertexCount = bordered ? 16 : 4, indexCount = bordered ? 54 : 6;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(GUIVertex), vertexCount, indexCount, kPrimitiveTriangles, chunk) || chunk.vbPtr == nullptr || chunk.ibPtr == nullptr)
        return;
    GUIVertex* v = static_cast<GUIVertex*>(chunk.vbPtr);
    uint16_t* i = static_cast<uint16_t*>(chunk.ibPtr);
    if (!bordered)
    {
        // The larger y gets the smaller v, so the texture's v axis runs against screen y.
        v[0] = GUIVertex{xMin, yMax, 0.0f, color, uMin, vMin};
        v[1] = GUIVertex{xMax, yMax, 0.0f, color, uMax, vMin};
        v[2] = GUIVertex{xMin, yMin, 0.0f, color, uMin, vMax};
        v[3] = GUIVertex{xMax, yMin, 0.0f, color, uMax, vMax};
        const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
        std::copy(indices, indices + 6, i);
    }
    else
    {
        // Borders keep their pixel size on screen and become fractions of the texture: 8 pixels of
        // a 64 wide texture span 0.125 in u. The middle row and column take up the rest. Rows
        // start at yMax, hence the bottom border comes first.
        const float xs[4] = {xMin, xMin + leftBorder, xMax - rightBorder, xMax};
        const float us[4] = {uMin, uMin + leftBorder / w, uMax - rightBorder / w, uMax};
        const float ys[4] = {yMax, yMax - bottomBorder, yMin + topBorder, yMin};
        const float vs[4] = {vMin, vMin + bottomBorder / h, vMax - topBorder / h, vMax};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                v[row * 4 + column] = GUIVertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // The corner of the cell; the next row lies 4 further on. Row 1, column 1 gives 5
                // and the triangles 5, 9, 6 and 6, 9, 10.
                const uint16_t c = static_cast<uint16_t>(4 * row + column);
                const uint16_t cell[6] = {c, static_cast<uint16_t>(c + 4), static_cast<uint16_t>(c + 1),
                                          static_cast<uint16_t>(c + 1), static_cast<uint16_t>(c + 4), static_cast<uint16_t>(c + 5)};
                i = std::copy(cell, cell + 6, i);
            }
    }
    // Comes after the last vertex write and before the material check, so the chunk is released
    // even when there is nothing to draw with.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);

    Material* drawWith = material != nullptr ? material : shared;
    if (drawWith == nullptr)
        return;
    // Through the material's own sheet, marked changed like every property write.
    ShaderPropertySheet& sheet = drawWith->GetWritableProperties();
    // Must come before SetPass, which applies the sheet. The texture stays in the material
    // afterwards, also in one the caller passed.
    BindMainTexture(sheet, texture);
    drawWith->InvalidateHashesForProperty(FastPropertyName::FromString("_MainTex"));
    MeshVertexFormat& format = s_GUIVertexFormat.Get();
    GlobalShaderState& state = GetGlobalShaderState();
    // Each pass draws the same chunk again. The vertex declaration depends on the inputs that pass
    // reads, so it is fetched inside the loop; a pass that fails to bind is skipped.
    for (int pass = 0; pass < drawWith->GetPassCount(); ++pass)
        if (const VertexChannelBindings* bindings = drawWith->SetPass(pass, state))
            vbo.DrawChunk(chunk, *bindings, format.GetChannelMask(), format.GetVertexDeclaration(bindings->sourceMask), nullptr);
}
