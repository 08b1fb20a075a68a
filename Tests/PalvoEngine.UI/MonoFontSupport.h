#pragma once
// The dynamic font "Mono" of the sample (Debian's DejaVu Sans Mono), made as a stored font is read,
// for the UI test programs, benchmarks and fuzz targets alike.
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"

// Null when the font file is missing.
inline TextRenderingPrivate::Font* NewMonoFont()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty())
        return nullptr;
    auto* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Mono");
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"Mono"};
    font->m_FontData = std::move(data);
    font->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
    font->OnAfterLoad(1);
    return font;
}
