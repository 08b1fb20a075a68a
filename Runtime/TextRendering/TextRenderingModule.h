#pragma once
// The text module: laid-out text kept as meshes in a cache of text mesh generators, the caret
// queries on them and width fitting, published as the engine's ITextRendering.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

class Mesh;
namespace TextRenderingPrivate
{
class Font;
}

namespace TextRendering
{
class TextMeshGenerator
{
public:
    TextMeshGenerator() = default;
    ~TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    void Generate(TextRenderingPrivate::Font& font);
    Vector2f GetTextOffset(const Rectf& rect) const;
    Mesh* GetMesh() const;

    PPtr<Mesh> mesh;
    int32_t fontInstanceID = 0;
    Rectf rect;
    int32_t anchor = 0;
    bool pixelSnapping = false;
    float wrapWidth = 0.0f;
    int32_t alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    int32_t fontSize = 0;
    float pixelsPerUnit = 1.0f;
    int32_t fontStyle = 0;
    ColorRGBA32 color;
    std::vector<uint16_t> text;
    std::vector<Vector2f> characterPositions;
    int32_t lastUsedFrame = 0;
};

class TextRenderingModule : public ITextRendering
{
public:
    TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, Font* font, int32_t anchor, int32_t alignment, bool richText,
                                            bool pixelSnapping, const ColorRGBA32& color, float wrapWidth, float tabSize, float lineSpacing,
                                            float pixelsPerUnit, int32_t fontSize, int32_t fontStyle) override;
    Vector2f GetCursorPosition(TextMeshGenerator& generator, const Rectf& rect, int32_t index) override;
    int32_t GetCursorIndex(TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point) override;
    void FlushTextMeshGenerators() override;
    int32_t GetCharacterIndexAtWidth(Font* font, const uint16_t* text, int32_t length, int32_t fontSize, int32_t fontStyle, float width) override;

    // Every frame: generators last used more than 5 frames ago go.
    static void CollectUnusedGenerators();
    static size_t GetCachedGeneratorCount();
};

// What tells scripts that a font's texture was rebuilt (the script host sets it).
typedef void (*FontTextureRebuiltHandler)(TextRenderingPrivate::Font& font);
void SetFontTextureRebuiltHandler(FontTextureRebuiltHandler handler);

// The module's start-up and shutdown steps (also run by tests that have no player).
void StartTextRenderingModule();
void StopTextRenderingModule();
}  // namespace TextRendering
