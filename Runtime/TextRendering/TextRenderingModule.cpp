/*
 * Hands out meshes for laid-out text and keeps them in one cache shared by the whole module. A
 * request is compared with the inputs of the cached generators; on a miss, a new generator runs a
 * TextLayout and copies the result into a Mesh. Caret queries read the character positions saved
 * from that layout and add the offset of the target rectangle. Generators leave the cache after
 * several unused frames, or all together on a level load or a font's flush notice. Starting the
 * module installs the hooks that drive this, and stopping it flushes the cache and takes them out
 * again. The cache has no locking, so its callers must not run at the same time.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextLayout.h"

namespace TextRendering
{
namespace
{
constexpr int kCollectHook = 19;
constexpr int kUnusedFrames = 5;
// 4 * 16383: the quads of the longest layout with its end slot. Being a multiple of 4, it never
// cuts a quad apart.
constexpr uint32_t kMaxMeshVertices = 65532;

TextRenderingModule* s_Module;
// Owns its generators. It is created on first use, which can be before the module starts, and
// freed when the module stops.
std::vector<TextMeshGenerator*>* s_Cache;
// An instance ID rather than a pointer, so that a font destroyed in the meantime is noticed at the
// next lookup.
int32_t s_BuiltinFontID;

std::vector<TextMeshGenerator*>& Cache()
{
    if (s_Cache == nullptr)
        s_Cache = new std::vector<TextMeshGenerator*>();
    return *s_Cache;
}

TextRenderingPrivate::Font* AsFont(Object* object)
{
    // A checked cast: null and objects of other types both give null, so callers need only one
    // test.
    return object != nullptr && object->IsDerivedFrom<TextRenderingPrivate::Font>() ? static_cast<TextRenderingPrivate::Font*>(object) : nullptr;
}

// Looked up once; looked up again only when the remembered font is gone.
TextRenderingPrivate::Font* BuiltinFont()
{
    if (TextRenderingPrivate::Font* font = AsFont(Object::IDToPointer(s_BuiltinFontID)))
        return font;
    TextRenderingPrivate::Font* font = AsFont(GetBuiltinResources().GetResource(TextRenderingPrivate::Font::kClassID, "Arial.ttf"));
    s_BuiltinFontID = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

void CollectHook(int)
{
    TextRenderingModule::CollectUnusedGenerators();
}

void FlushHook()
{
    if (s_Module != nullptr)
        s_Module->FlushTextMeshGenerators();
    else if (s_Cache != nullptr)
        TextRenderingModule().FlushTextMeshGenerators();
}

void TextureRebuiltHook(int32_t fontInstanceID);
}  // namespace

namespace
{
FontTextureRebuiltHandler s_RebuiltHandler;

void TextureRebuiltHook(int32_t fontInstanceID)
{
    if (s_RebuiltHandler == nullptr)
        return;
    // The notice carries only an ID; if the font is already gone, the handler is not called.
    if (TextRenderingPrivate::Font* font = AsFont(Object::IDToPointer(fontInstanceID)))
        s_RebuiltHandler(*font);
}
}  // namespace

void SetFontTextureRebuiltHandler(FontTextureRebuiltHandler handler)
{
    s_RebuiltHandler = handler;
}

// The mesh goes with its generator, so a mesh pointer taken from one must not be kept past a flush
// or a collection.
TextMeshGenerator::~TextMeshGenerator()
{
    if (Mesh* m = GetMesh())
        DestroyObjectLowLevel(m);
}

Mesh* TextMeshGenerator::GetMesh() const
{
    // Looked up by ID on each call, so a mesh destroyed elsewhere gives null: Generate then makes
    // a new one, and the destructor has nothing to do.
    Object* object = Object::IDToPointer(mesh.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

void TextMeshGenerator::Generate(TextRenderingPrivate::Font& font)
{
    const int32_t length = static_cast<int32_t>(text.size());
    std::vector<TextVertex> buffer;
    // One quad per character and one for the end slot. The layout writes only position, colour and
    // first texture coordinate, so the vertices must hold their defaults beforehand.
    FillDefaultVertices(buffer, 4 * (text.size() + 1));
    TextLayout layout(text.data(), length, font, buffer.data(), buffer.size());
    layout.color = color;
    layout.fontSize = fontSize;
    layout.style = fontStyle;
    layout.widthLimit = wrapWidth;
    // The largest float, so no line is turned away for its height.
    layout.heightLimit = 3.4028235e38f;
    layout.richText = richText;
    layout.scaleFactor = 1.0f;
    layout.lineSpacing = lineSpacing;
    layout.pixelsPerUnit = pixelsPerUnit;
    layout.sizeRatio = 1.0f;
    layout.alignment = alignment;
    // The comparison with itself is false for NaN. NaN and values outside the int range become 0,
    // which Prepare turns into a tab width of 1.
    layout.tabSize = tabSize == tabSize && tabSize > -2e9f && tabSize < 2e9f ? static_cast<int32_t>(tabSize) : 0;
    layout.pixelSnapping = pixelSnapping;
    layout.Prepare();
    layout.Run();
    rect = layout.GetTextRect();
    characterPositions = layout.characterPositions;

    Mesh* target = GetMesh();
    if (target == nullptr)
    {
        target = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        // The mesh belongs to the generator alone, so it is hidden and kept out of saved data.
        target->SetHideFlags(kHideFlagsHideAndDontSave);
        mesh = PPtr<Mesh>(target);
    }
    else
        target->Clear(true);
    // Only the quads the layout reached are copied, not the whole buffer.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(layout.writtenVertexCount, kMaxMeshVertices));
    std::vector<Vector3f> positions(n);
    std::vector<ColorRGBA32> colors(n);
    std::vector<float> uvs(2 * static_cast<size_t>(n));
    for (uint32_t k = 0; k < n; ++k)
    {
        positions[k] = buffer[k].position;
        colors[k] = buffer[k].color;
        uvs[2 * k] = buffer[k].uv0.x;
        uvs[2 * k + 1] = buffer[k].uv0.y;
    }
    target->SetVertices(positions.data(), n);
    target->SetColors32(colors.data(), n);
    target->SetUVs(0, uvs.data(), 2, n);
    // One submesh per material. The count is set before the indices, and a material without
    // characters keeps its number with an empty submesh.
    target->SetSubMeshCount(layout.materialCount, false);
    for (int32_t m = 0; m < layout.materialCount && m < kTextMaterialCount; ++m)
        if (!layout.indexLists[m].empty())
            target->SetIndices(layout.indexLists[m].data(), static_cast<uint32_t>(layout.indexLists[m].size()), m, kPrimitiveTriangles, true);
    // The box is given as centre and half size: a rectangle at x -50, 100 wide and 20 high gives
    // centre (0, 10) and half size (50, 10).
    target->SetLocalAABB(AABB(Vector3f(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f, 0.0f),
                              Vector3f(rect.width / 2.0f, rect.height / 2.0f, 0.0f)));
    target->SetChannelsDirty(1u << kShaderChannelVertex, true);
}

Vector2f TextMeshGenerator::GetTextOffset(const Rectf& r) const
{
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    // Anchors 0 to 8 number a 3 by 3 grid row by row: 5 is column 2, row 1, the right edge at
    // middle height.
    const int column = anchor % 3, row = anchor / 3;
    const float textHeight = rect.height;
    // The text's width is not needed here, because the layout has already placed the lines to the
    // left of, around or to the right of x = 0. The height is needed: a text 40 high in a
    // rectangle of 100 starts 30 down when centred.
    float x = column == 0 ? r.x : column == 1 ? r.x + r.width / 2.0f : r.x + r.width;
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - textHeight) / 2.0f : r.y + r.height - textHeight;
    if (pixelSnapping)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

// Answers a cached generator with the same inputs, or builds one. The cache owns the result, so
// callers must not delete it or hold it beyond a flush or a collection.
TextMeshGenerator* TextRenderingModule::GetTextMeshGenerator(const uint16_t* text, int32_t length, Font* baseFont, int32_t anchor,
                                                             int32_t alignment, bool richText, bool pixelSnapping, const ColorRGBA32& color,
                                                             float wrapWidth, float tabSize, float lineSpacing, float pixelsPerUnit,
                                                             int32_t fontSize, int32_t fontStyle)
{
    // Only a null font selects the built-in one; an object that is not a font gives a null result.
    TextRenderingPrivate::Font* font = baseFont != nullptr ? AsFont(baseFont) : BuiltinFont();
    if (font == nullptr)
        return nullptr;
    if (text == nullptr || length < 0)
        length = 0;
    bool droppedOverrides = false;
    // The overrides are cleared before the search, so that requests differing only in them share
    // one generator.
    if (!font->IsDynamic())
    {
        droppedOverrides = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    else
        fontSize = std::min(fontSize, TextRenderingPrivate::Font::kMaxFontSize);
    // Alignment 3 takes the anchor's column: anchor 5 gives 2, the right. It is resolved before
    // the search, since generators store the resolved value.
    if (alignment == 3 && anchor >= 0 && anchor <= 8)
        alignment = anchor % 3;

    const int32_t frame = TextRenderingPrivate::CurrentFontFrame();
    const int32_t fontID = font->GetInstanceID();
    for (TextMeshGenerator* g : Cache())
    {
        // Each input that shapes the mesh must match. Anchor 9 accepts a generator of whatever
        // anchor and alignment. The lengths are compared before the bytes, so memcmp stays within
        // both texts.
        if (g->fontInstanceID != fontID || (anchor != 9 && (g->anchor != anchor || g->alignment != alignment)) || g->wrapWidth != wrapWidth ||
            g->tabSize != tabSize || g->lineSpacing != lineSpacing || g->text.size() != static_cast<size_t>(length) ||
            (length > 0 && std::memcmp(g->text.data(), text, sizeof(uint16_t) * static_cast<size_t>(length)) != 0) || g->fontSize != fontSize ||
            g->pixelsPerUnit != pixelsPerUnit || g->fontStyle != fontStyle || g->richText != richText || g->pixelSnapping != pixelSnapping ||
            g->color.GetUInt32() != color.GetUInt32())
            continue;
        // Renewing the frame is what keeps a generator in use from being collected.
        g->lastUsedFrame = frame;
        return g;
    }
    // Reached only when a new generator is built, so drawing the same cached text again does not
    // repeat the warning.
    if (droppedOverrides)
        WarningStringObject("Font size and style overrides are only supported for dynamic fonts.", fontID);
    TextMeshGenerator* g = new TextMeshGenerator();
    g->fontInstanceID = fontID;
    g->anchor = anchor == 9 ? 0 : anchor;
    g->alignment = alignment;
    g->pixelSnapping = pixelSnapping;
    g->wrapWidth = wrapWidth;
    g->lineSpacing = lineSpacing;
    g->tabSize = tabSize;
    g->richText = richText;
    g->fontSize = fontSize;
    g->pixelsPerUnit = pixelsPerUnit;
    g->fontStyle = fontStyle;
    g->color = color;
    g->text.assign(text, text + length);
    // The generator enters the cache only once it is complete, so a flush that came while its
    // glyphs were loading could not delete it.
    g->Generate(*font);
    g->lastUsedFrame = frame;
    Cache().push_back(g);
    return g;
}

Vector2f TextRenderingModule::GetCursorPosition(TextMeshGenerator& generator, const Rectf& rect, int32_t index)
{
    const int32_t length = static_cast<int32_t>(generator.text.size());
    index = index < 0 ? 0 : std::min(index, length);
    // The same limit as in Prepare: characters past the cut have no position, so the caret stays
    // at the end of what was laid out.
    if (static_cast<int64_t>(index) * 4 + 4 > 65535)
        index = kMaxLayoutCharacters;
    const Vector2f offset = generator.GetTextOffset(rect);
    const std::vector<Vector2f>& positions = generator.characterPositions;
    if (positions.empty())
        return offset;
    const Vector2f p = positions[std::min(static_cast<size_t>(index), positions.size() - 1)];
    return Vector2f(p.x + offset.x, p.y + offset.y);
}

// A binary search over the character positions, which run down the lines and from left to right
// within each. The result is the index whose caret is nearest to the point.
int32_t TextRenderingModule::GetCursorIndex(TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point)
{
    const Vector2f offset = generator.GetTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    float h = 0.0f;
    // If the font is gone, the height stays 0 and no line spans the point; the search then ends at
    // the last position that is not below it.
    if (TextRenderingPrivate::Font* font = AsFont(Object::IDToPointer(generator.fontInstanceID)))
        h = font->GetLineHeight(generator.fontSize);
    if (generator.pixelSnapping)
        h = std::trunc(h + 0.5f);
    const std::vector<Vector2f>& position = generator.characterPositions;
    const int32_t count = static_cast<int32_t>(position.size());
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        if (position[mid].y <= p.y - h)
            lo = mid + 1;
        else if (p.y < position[mid].y)
            hi = mid - 1;
        else
        {
            // The halfway point to the neighbour decides. With carets at 0, 10 and 20, a point at
            // 13 lies between 5 and 15 and gives 1. At a line's end a far value stands in for the
            // missing neighbour, so points beyond the line go to its last caret.
            const float nextX = mid != count - 1 && position[mid + 1].y == position[mid].y ? position[mid + 1].x : 10000.0f;
            if ((position[mid].x + nextX) / 2.0f < p.x)
            {
                lo = mid + 1;
                continue;
            }
            const float previousX = mid > 0 && position[mid - 1].y == position[mid].y ? position[mid - 1].x : -10000.0f;
            if ((position[mid].x + previousX) / 2.0f <= p.x)
                return mid;
            hi = mid - 1;
        }
    }
    // Without a direct hit, hi is the last position before the point, or -1 when the point lies
    // above the text.
    return hi < 0 ? 0 : hi;
}

void TextRenderingModule::FlushTextMeshGenerators()
{
    if (s_Cache == nullptr)
        return;
    std::vector<TextMeshGenerator*>& cache = *s_Cache;
    while (!cache.empty())
    {
        TextMeshGenerator* g = cache.back();
        // Taken out before it is deleted, so the cache holds no dangling pointer while the
        // destructor destroys the mesh.
        cache.pop_back();
        delete g;
    }
}

int32_t TextRenderingModule::GetCharacterIndexAtWidth(Font* baseFont, const uint16_t* text, int32_t length, int32_t fontSize, int32_t fontStyle,
                                                      float width)
{
    TextRenderingPrivate::Font* font = baseFont != nullptr ? AsFont(baseFont) : BuiltinFont();
    if (font == nullptr || text == nullptr || length <= 0)
        return 0;
    return font->GetCharacterIndexAtWidth(text, length, fontSize, fontStyle, width);
}

void TextRenderingModule::CollectUnusedGenerators()
{
    if (s_Cache == nullptr)
        return;
    const int32_t frame = TextRenderingPrivate::CurrentFontFrame();
    std::vector<TextMeshGenerator*>& cache = *s_Cache;
    // Runs backwards, so that erasing an entry does not shift those still to be visited.
    for (size_t k = cache.size(); k-- > 0;)
    {
        // Last used in frame 10, a generator survives frame 15 and goes in frame 16. The wider
        // type keeps the subtraction from overflowing.
        if (static_cast<int64_t>(frame) - cache[k]->lastUsedFrame > kUnusedFrames)
        {
            TextMeshGenerator* g = cache[k];
            cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(k));
            delete g;
        }
    }
}

size_t TextRenderingModule::GetCachedGeneratorCount()
{
    return s_Cache != nullptr ? s_Cache->size() : 0;
}

void StartTextRenderingModule()
{
    // A second start does nothing, so the callbacks are not registered twice.
    if (s_Module != nullptr)
        return;
    s_Module = PALVO_NEW(TextRenderingModule, kMemFont);
    SetITextRendering(s_Module);
    GetPlayerLoopHooks().hooks[kCollectHook] = &CollectHook;
    GetGlobalCallbacks().didLoadLevel.Register(&FlushHook);
    GetFontNotificationHooks().flushTextMeshGenerators = &FlushHook;
    GetFontNotificationHooks().textureRebuilt = &TextureRebuiltHook;
}

void StopTextRenderingModule()
{
    // Runs before the early return, because generators may have been cached without a started
    // module.
    FlushHook();
    if (s_Module == nullptr)
        return;
    // Shared slots are cleared only if they still hold this module's entry, so a replacement set
    // by someone else stays in place.
    if (GetITextRendering() == s_Module)
        SetITextRendering(nullptr);
    if (GetPlayerLoopHooks().hooks[kCollectHook] == &CollectHook)
        GetPlayerLoopHooks().hooks[kCollectHook] = nullptr;
    GetGlobalCallbacks().didLoadLevel.Unregister(&FlushHook);
    if (GetFontNotificationHooks().flushTextMeshGenerators == &FlushHook)
        GetFontNotificationHooks().flushTextMeshGenerators = nullptr;
    if (GetFontNotificationHooks().textureRebuilt == &TextureRebuiltHook)
        GetFontNotificationHooks().textureRebuilt = nullptr;
    PALVO_DELETE(s_Module, kMemFont);
    s_Module = nullptr;
    // This frees only the list of pointers; the flush at the top has already deleted the
    // generators.
    delete s_Cache;
    s_Cache = nullptr;
    s_BuiltinFontID = 0;
}

namespace
{
void CreateTextRenderingModule(ModuleCallbacks&)
{
    StartTextRenderingModule();
}

void DestroyTextRenderingModule(ModuleCallbacks&)
{
    StopTextRenderingModule();
}

void RegisterTextRenderingModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    // Registered as a pair, so that shutdown undoes the hooks that startup installed.
    callbacks.startup.Register(&CreateTextRenderingModule);
    callbacks.shutdown.Register(&DestroyTextRenderingModule);
}

StaticModuleRegistrar s_TextRenderingModuleRegistrar(&RegisterTextRenderingModule);
}  // namespace
}  // namespace TextRendering
