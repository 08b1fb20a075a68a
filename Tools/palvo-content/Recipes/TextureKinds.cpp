// The texture kinds the texture probe reads from the first scene's shared assets: a checker the
// sprite cuts from, a cube map with one colour per face, a volume with one colour per slice and a
// render texture that is only described.
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
template<class T>
T* Make(const char* name)
{
    T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    object->SetName(name);
    return object;
}
}

void AddTextureKinds(RecipeFile& file, PreloadData* preload, int64_t& pathID)
{
    Texture2D* checker = Make<Texture2D>("Checker");
    checker->InitTexture(32, 16, kTexFormatRGBA32, 0, 1, -1, nullptr);
    uint8_t* pixels = checker->GetSharedData()->GetData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const uint8_t v = ((x / 4 + y / 4) & 1) != 0 ? 255 : 0;
            uint8_t* p = pixels + (y * 32 + x) * 4;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }

    // Faces +X, -X, +Y, -Y, +Z, -Z: red, cyan, green, magenta, blue, yellow.
    Cubemap* sky = Make<Cubemap>("Sky");
    sky->InitTexture(32, 32, kTexFormatRGBA32, Texture2D::kMipChain, 6, -1, nullptr);
    const uint8_t faces[6][3] = {{255, 0, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {0, 0, 255}, {255, 255, 0}};
    SharedTextureData* cube = sky->GetSharedData();
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* data = cube->GetData() + static_cast<size_t>(cube->GetImageSize()) * static_cast<size_t>(face);
        for (int32_t i = 0; i < cube->GetImageSize() / 4; ++i)
        {
            std::memcpy(data + i * 4, faces[face], 3);
            data[i * 4 + 3] = 255;
        }
    }

    // Slice s is (16s, 0, 255 - 16s), ARGB32.
    Texture3D* volume = Make<Texture3D>("Volume");
    volume->InitTexture(16, 16, 16, kTexFormatARGB32, false);
    for (int s = 0; s < 16; ++s)
        for (int i = 0; i < 256; ++i)
        {
            uint8_t* p = volume->GetData() + (s * 256 + i) * 4;
            p[0] = 255;
            p[1] = static_cast<uint8_t>(16 * s);
            p[2] = 0;
            p[3] = static_cast<uint8_t>(255 - 16 * s);
        }

    RenderTexture* target = Make<RenderTexture>("Target");
    target->SetWidth(64);
    target->SetHeight(64);

    Sprite* button = Make<Sprite>("Button");
    button->SetRect(Rectf(0.0f, 0.0f, 32.0f, 16.0f));
    button->SetBorder(Vector4f(4.0f, 4.0f, 4.0f, 4.0f));
    button->GetRenderData().texture = checker;
    button->GetRenderData().textureRect = Rectf(0.0f, 0.0f, 32.0f, 16.0f);

    for (Object* object : std::initializer_list<Object*>{checker, sky, volume, target, button})
    {
        file.Add(object, pathID++);
        if (preload != nullptr)
            preload->m_Assets.push_back(PPtr<Object>(object));
    }
}
