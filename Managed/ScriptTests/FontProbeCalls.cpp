// The font probe's internal call: glyphs requested from the built-in font and described, and the
// font texture shown on the canvas element "Atlas".
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
// Requests the glyphs 'I' and '-' at size 64 from the built-in font, reports how they were packed,
// and puts the font texture on the first canvas renderer whose object is named "Atlas". The
// registrar at the end ties this work to its managed name, and a script's call to RequestAndPrint
// sets it going. The glyph request has to come first, because the descriptions and the atlas quad
// read the texture's size and contents as the request left them. Each report line goes both to the
// ProbeLines() list and to stdout.
void EmitFontLine(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

std::string Number(float value)
{
    char text[32];
    // %g drops trailing zeros, so 64.0f prints as "64" and 0.5f as "0.5"; six significant digits
    // at most keep the text well inside 32 bytes.
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

void DescribeGlyph(TextRenderingPrivate::Font& font, char code, int32_t size)
{
    Rectf vert, uv;
    bool flipped = false;
    if (!font.GetCharacterInfo(code, size, 0, vert, uv, flipped))
    {
        EmitFontLine(std::string("FontProbe ") + code + " " + std::to_string(size) + ": absent");
        return;
    }
    const float w = static_cast<float>(font.GetTextureWidth()), h = static_cast<float>(font.GetTextureHeight());
    // uv.height is expected to be negative: the rectangle starts at the larger v and runs back. In
    // a 256-texel-high texture, uv.y 0.25 with uv.height -0.125 gives y 32 and height 32. Rounding
    // keeps a product such as 31.9999 from being cut to 31.
    const long x = std::lround(uv.x * w), y = std::lround((uv.y + uv.height) * h);
    const long width = std::lround(uv.width * w), height = std::lround(-uv.height * h);
    char line[256];
    // The strings returned by Number are temporaries that live until the end of this statement, so
    // their c_str() pointers stay valid throughout the snprintf call.
    std::snprintf(line, sizeof(line), "FontProbe %c %d: packed %ldx%ld at (%ld, %ld), vert (%s, %s, %s, %s), advance %s, flipped %s", code, size, width,
                  height, x, y, Number(vert.x).c_str(), Number(vert.y).c_str(), Number(vert.width).c_str(), Number(vert.height).c_str(),
                  Number(font.GetAdvance(code, size, 0)).c_str(), TrueFalse(flipped));
    EmitFontLine(line);
}

// "Atlas" shows texels 0-127 of the font texture, v = 0 at its top.
void GiveAtlasTheTexture(TextRenderingPrivate::Font& font)
{
    std::vector<Object*> renderers;
    Object::CollectObjectsOfClass(UI::CanvasRenderer::kClassID, renderers, true);
    for (Object* object : renderers)
    {
        auto* renderer = static_cast<UI::CanvasRenderer*>(object);
        Palvo::GameObject* go = renderer->GetGameObjectPtr();
        if (go == nullptr || std::strcmp(go->GetName(), "Atlas") != 0)
            continue;
        const Rectf r = static_cast<UI::RectTransform*>(go->FindTransform())->GetCachedRect();
        // Turns 128 texels into a texture fraction: 0.5 for a 256-texel side, 1 for a 128-texel
        // side.
        const float u = 128.0f / static_cast<float>(font.GetTextureWidth()), v = 128.0f / static_cast<float>(font.GetTextureHeight());
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        mesh->SetName("FontProbe Atlas");
        const Vector3f positions[4] = {{r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}};
        // The two vertices at r.y get v and the two at r.y + r.height get 0, which puts the
        // texture's first row on the edge with the larger y.
        const float uv[8] = {0, v, u, v, 0, 0, u, 0};
        // Both triangles share the edge between vertices 1 and 2 and wind the same way, clockwise
        // with y pointing up.
        const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetUVs(0, uv, 2, 4);
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        renderer->SetMesh(mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(UI::Canvas::GetDefaultCanvasMaterial(), 0);
        // Texels as they are: nearest sampling, so a glyph's edge is not blended with its neighbour.
        if (Texture* texture = font.m_Texture)
            texture->SetFilterMode(0);
        renderer->SetTexture(font.m_Texture);
        renderer->SetColor(ColorRGBAf(1, 1, 1, 1));
        // Stops at the first match; a second object of that name keeps whatever it showed before.
        return;
    }
    EmitFontLine("FontProbe: no Atlas");
}

void FontProbe_RequestAndPrint()
{
    Object* object = GetBuiltinResources().GetResource(TextRenderingPrivate::Font::kClassID, "Arial.ttf");
    // A missing resource and one of another class end the same way, with one line and no change to
    // the canvas.
    if (object == nullptr || !object->IsDerivedFrom<TextRenderingPrivate::Font>())
    {
        EmitFontLine("FontProbe: no built-in font");
        return;
    }
    TextRenderingPrivate::Font& font = *static_cast<TextRenderingPrivate::Font*>(object);
    const uint16_t text[] = {'I', '-'};
    // The size 64 and the 0 after it are repeated in the GetCharacterInfo and GetAdvance queries,
    // so the request and the lookups have to be changed together.
    const bool fitted = font.RequestCharacters(text, 2, 64, 0, std::vector<FormatChange>(), 1.0f);
    std::string names;
    // The separator is chosen before the name is appended, so the first name gets none: "A" and
    // "B" become "A, B".
    for (const std::string& name : font.m_FontNames)
        names += (names.empty() ? "" : ", ") + name;
    char line[256];
    std::snprintf(line, sizeof(line), "FontProbe %s: dynamic %s, size %d, ascent %.3f, line spacing %.3f, names %s", font.GetName(),
                  TrueFalse(font.IsDynamic()), font.m_FontSize, static_cast<double>(font.m_Ascent), static_cast<double>(font.GetLineHeight(0)),
                  names.c_str());
    EmitFontLine(line);
    // A request that did not fit is only reported; the run goes on, and the glyph lines show what
    // can still be found.
    if (!fitted)
        EmitFontLine("FontProbe: the request did not fit");
    DescribeGlyph(font, 'I', 64);
    DescribeGlyph(font, '-', 64);
    // The tab was not part of the request, so it is a second case beside the requested 'I'.
    std::snprintf(line, sizeof(line), "FontProbe texture %ux%u, page %u, has I %s, has tab %s", font.GetTextureWidth(), font.GetTextureHeight(),
                  font.GetPageSize(), TrueFalse(font.HasCharacter('I')), TrueFalse(font.HasCharacter('\t')));
    EmitFontLine(line);
    GiveAtlasTheTexture(font);
}

void RegisterFontProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.FontProbe::RequestAndPrint", ScriptTests_FontProbe_RequestAndPrint, &FontProbe_RequestAndPrint);
}

// Constructed during static initialisation, which hands over the registration function without a
// call from anywhere else in the file.
EngineCallRegistrar s_FontProbeCalls(&RegisterFontProbeCalls);
}  // namespace
