// The font probe's internal call: glyphs requested from the built-in font and described.
#include <cmath>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture.h"

namespace
{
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
    const long x = std::lround(uv.x * w), y = std::lround((uv.y + uv.height) * h);
    const long width = std::lround(uv.width * w), height = std::lround(-uv.height * h);
    char line[256];
    std::snprintf(line, sizeof(line), "FontProbe %c %d: packed %ldx%ld at (%ld, %ld), vert (%s, %s, %s, %s), advance %s, flipped %s", code, size, width,
                  height, x, y, Number(vert.x).c_str(), Number(vert.y).c_str(), Number(vert.width).c_str(), Number(vert.height).c_str(),
                  Number(font.GetAdvance(code, size, 0)).c_str(), TrueFalse(flipped));
    EmitFontLine(line);
}

void FontProbe_RequestAndPrint()
{
    Object* object = GetBuiltinResources().GetResource(TextRenderingPrivate::Font::kClassID, "Arial.ttf");
    if (object == nullptr || !object->IsDerivedFrom<TextRenderingPrivate::Font>())
    {
        EmitFontLine("FontProbe: no built-in font");
        return;
    }
    TextRenderingPrivate::Font& font = *static_cast<TextRenderingPrivate::Font*>(object);
    const uint16_t text[] = {'I', '-'};
    const bool fitted = font.RequestCharacters(text, 2, 64, 0, std::vector<FormatChange>(), 1.0f);
    std::string names;
    for (const std::string& name : font.m_FontNames)
        names += (names.empty() ? "" : ", ") + name;
    char line[256];
    std::snprintf(line, sizeof(line), "FontProbe %s: dynamic %s, size %d, ascent %.3f, line spacing %.3f, names %s", font.GetName(),
                  TrueFalse(font.IsDynamic()), font.m_FontSize, static_cast<double>(font.m_Ascent), static_cast<double>(font.GetLineHeight(0)),
                  names.c_str());
    EmitFontLine(line);
    if (!fitted)
        EmitFontLine("FontProbe: the request did not fit");
    DescribeGlyph(font, 'I', 64);
    DescribeGlyph(font, '-', 64);
    std::snprintf(line, sizeof(line), "FontProbe texture %ux%u, page %u, has I %s, has tab %s", font.GetTextureWidth(), font.GetTextureHeight(),
                  font.GetPageSize(), TrueFalse(font.HasCharacter('I')), TrueFalse(font.HasCharacter('\t')));
    EmitFontLine(line);
}

void RegisterFontProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.FontProbe::RequestAndPrint", ScriptTests_FontProbe_RequestAndPrint, &FontProbe_RequestAndPrint);
}

EngineCallRegistrar s_FontProbeCalls(&RegisterFontProbeCalls);
}  // namespace
