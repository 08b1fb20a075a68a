// With --ui: level0's shared assets gain "Mono", a dynamic font of DejaVu Sans Mono's bytes at
// 16 px with its 256 x 256 Alpha8 texture and its material on "Text/Font", loaded first through the
// preload list. The sample's text labels draw with it.
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

void AddUIMonoFont(RecipeFile& file, PreloadData* preload, const RecipeOptions& options)
{
    if (!BuildsUICore(options) || !options.Allows(TextRenderingPrivate::Font::kClassName) || !options.Allows(Texture2D::kClassName))
        return;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return;
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetName("Font Texture");
    if (!texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1, nullptr))
    {
        DestroyObjectLowLevel(texture);
        return;
    }
    file.Add(texture, kUIMonoFontTexturePathID);
    auto* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
    font->ResetToDefaults();
    font->SetName("Mono");
    font->m_ConvertCase = -2;
    font->m_FontSize = 16;
    font->m_FontNames = {"Mono"};
    font->m_FontData = std::move(bytes);
    font->m_Texture = PPtr<Texture>(texture);
    // The font shader goes along: the material of a font in this file names one of this file.
    Shader* shader = options.Allows(Material::kClassName) ? AddFontShader(file, options) : nullptr;
    Material* material = nullptr;
    if (shader != nullptr)
    {
        material = NewObjectWithInstanceID<Material>(kMemBaseObject);
        material->SetName("Font Material");
        material->SetShader(shader);
        DeclaredShaderDefaults("Text/Font", material->GetSavedPropertiesForWriting());
        material->SetTexture(FastPropertyName::FromString("_MainTex"), texture);
        file.Add(material, kUIMonoFontMaterialPathID);
        font->m_DefaultMaterial = PPtr<Material>(material);
    }
    file.Add(font, kUIMonoFontPathID);
    if (preload == nullptr)
        return;
    preload->m_Assets.emplace_back(texture);
    if (material != nullptr)
    {
        preload->m_Assets.emplace_back(shader);
        preload->m_Assets.emplace_back(material);
    }
    preload->m_Assets.emplace_back(font);
}
