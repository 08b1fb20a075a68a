// Shader, Material, Sprite and Sprites.DataUtility through the runtime over real engine objects:
// names to property ids, materials made from a shader and from a material, the name-keyed
// members and the main texture, keywords, and the sprite's rectangles, coordinates and sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/PalvoEngine/GraphicsApiTestSupport.h"

namespace material_api_tests
{
using namespace kovra::vm::translated;
using ManagedMaterials = GraphicsApiTest;

// Allocation and construction are two separate steps here: NewObject gives the bare managed
// object, and the constructor call binds an engine material to it. The shader must not be null,
// since the constructor raises for that, as the refused materials further down show.
PalvoEngine_Material* NewManagedMaterial(PalvoEngine_Shader* shader)
{
    auto* material = As<PalvoEngine_Material>(NewObject(kovra::ids::kType_PalvoEngine_Material));
    PalvoEngine_Material__ctor_Shader(material, shader, nullptr);
    return material;
}

// Takes the engine object behind the wrapper without a check, so it may only be used on a material
// whose constructor succeeded. For a refused one the cached pointer is null.
Material& Native(PalvoEngine_Material* material)
{
    return *static_cast<Material*>(ScriptingObjectGetCachedPtr(material));
}

// Null has no id; a name has the same id every time, the engine's own.
TEST_F(ManagedMaterials, PropertyIdsAreTheEnginesNames)
{
    // -1 cannot be mistaken for a name's id, because the id of _Color is expected to be 0 or more.
    EXPECT_EQ(PalvoEngine_Shader_PropertyToID(nullptr, nullptr), -1);
    const int32_t color = PalvoEngine_Shader_PropertyToID(Str("_Color"), nullptr);
    EXPECT_GE(color, 0);
    EXPECT_EQ(PalvoEngine_Shader_PropertyToID(Str("_Color"), nullptr), color);
    // Later tests write through a managed name and read back with FastPropertyName, which only
    // works while both sides agree on the id.
    EXPECT_EQ(color, FastPropertyName::FromString("_Color"));
    EXPECT_NE(PalvoEngine_Shader_PropertyToID(Str("_MainTex"), nullptr), color);
}

// Find names the mapper's shaders, null otherwise; a material made from one starts from the
// shader's defaults; SetInt stores the float; a copy keeps shader, values and keywords.
TEST_F(ManagedMaterials, MaterialsFromShadersAndFromMaterials)
{
    // The shader has to be set up before Find is asked for it. The name that was not set up gives
    // null and raises nothing.
    UseShippedShader("Sample/Unlit Color");
    EXPECT_EQ(PalvoEngine_Shader_Find(Str("Sample/Missing"), nullptr), nullptr);
    PalvoEngine_Shader* shader = PalvoEngine_Shader_Find(Str("Sample/Unlit Color"), nullptr);
    // An assertion rather than an expectation, because going on with a null shader would make the
    // constructor raise.
    ASSERT_NE(shader, nullptr);
    PalvoEngine_Material* material = NewManagedMaterial(shader);
    ASSERT_NE(ScriptingObjectGetCachedPtr(material), nullptr);
    // Compares pointers, so the getter has to hand back the very wrapper that Find returned, not a
    // second one for the same shader.
    EXPECT_EQ(PalvoEngine_Material_get_shader(material, nullptr), shader);
    EXPECT_TRUE(PalvoEngine_Material_HasProperty_String(material, Str("_Color"), nullptr));
    EXPECT_FALSE(PalvoEngine_Material_HasProperty_String(material, Str("_Nothing"), nullptr));

    // The value is set by name on the managed side and read from the engine material, so a setter
    // that kept it only in the wrapper would fail. 3 is exact as a float, which allows plain
    // equality.
    PalvoEngine_Material_SetInt(material, Str("_SrcBlend"), 3, nullptr);
    EXPECT_EQ(Native(material).GetFloat(FastPropertyName::FromString("_SrcBlend")), 3.0f);
    // A second value set by another member, so that the copy below has more than one float to
    // carry over. 0.5 is exact in binary as well.
    PalvoEngine_Material_SetFloat_String_Single(material, Str("_DstBlend"), 0.5f, nullptr);
    PalvoEngine_Material_EnableKeyword(material, Str("_EMISSION"), nullptr);
    EXPECT_EQ(Native(material).GetShaderKeywords(), "_EMISSION");

    auto* copy = As<PalvoEngine_Material>(NewObject(kovra::ids::kType_PalvoEngine_Material));
    PalvoEngine_Material__ctor_Material(copy, material, nullptr);
    // Without two distinct engine objects the checks on the copy would only read the source
    // material again.
    ASSERT_NE(ScriptingObjectGetCachedPtr(copy), ScriptingObjectGetCachedPtr(material));
    EXPECT_EQ(PalvoEngine_Material_get_shader(copy, nullptr), shader);
    EXPECT_EQ(Native(copy).GetFloat(FastPropertyName::FromString("_SrcBlend")), 3.0f);
    EXPECT_EQ(Native(copy).GetFloat(FastPropertyName::FromString("_DstBlend")), 0.5f);
    EXPECT_EQ(Native(copy).GetShaderKeywords(), "_EMISSION");
    // The copy has been read by now, so this change concerns the source alone and takes away its
    // single keyword.
    PalvoEngine_Material_DisableKeyword(material, Str("_EMISSION"), nullptr);
    EXPECT_EQ(Native(material).GetShaderKeywords(), "");

    // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
    // have different types and the braced list has no common element type to deduce.
    for (auto make : {+[](PalvoEngine_Material* m) { PalvoEngine_Material__ctor_Shader(m, nullptr, nullptr); },
                      +[](PalvoEngine_Material* m) { PalvoEngine_Material__ctor_Material(m, nullptr, nullptr); }})
    {
        // A new object for each constructor, so that the null pointer expected afterwards is the
        // result of this call and not left from the previous one.
        auto* refused = As<PalvoEngine_Material>(NewObject(kovra::ids::kType_PalvoEngine_Material));
        EXPECT_EQ(RaisedBy([&] { make(refused); }).className, "NullReferenceException");
        // The raise comes before anything is bound: the managed object exists but has no engine
        // material behind it.
        EXPECT_EQ(ScriptingObjectGetCachedPtr(refused), nullptr);
    }
}

// A material from shader text gets a shader of its own, parsed from the text.
TEST_F(ManagedMaterials, AMaterialFromShaderTextParsesItsOwnShader)
{
    auto* material = As<PalvoEngine_Material>(NewObject(kovra::ids::kType_PalvoEngine_Material));
    // The text declares one float property, which is looked up at the end, and one pass with a
    // vertex and a fragment program for gles3.
    PalvoEngine_Material__ctor_String(material,
                                      Str("Shader \"Test/From Text\" { Properties { _Level (\"Level\", Float) = 2 } SubShader { Pass {\n"
                                          "Program \"vp\" { SubProgram \"gles3 \" { \"void main() {}\" } }\n"
                                          "Program \"fp\" { SubProgram \"gles3 \" { \"\" } } } } }"),
                                      nullptr);
    PalvoEngine_Shader* shader = PalvoEngine_Material_get_shader(material, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Text(PalvoEngine_Object_get_name(shader, nullptr)), "Test/From Text");
    // Support is asked of the engine shader itself. The console text after the stream operator is
    // evaluated only if the expectation fails.
    auto* native = static_cast<Shader*>(ScriptingObjectGetCachedPtr(shader));
    EXPECT_TRUE(native->IsSupported()) << ShaderTestConsole();
    // _Level is declared in the text above, so finding it ties the material to the parsed shader
    // and not just to its name.
    EXPECT_TRUE(PalvoEngine_Material_HasProperty_String(material, Str("_Level"), nullptr));
}

// mainTexture is GetTexture and SetTexture with the engine's main-texture name.
TEST_F(ManagedMaterials, TheMainTextureIsTheMainTexProperty)
{
    UseShippedShader("Sample/Unlit Texture");
    PalvoEngine_Material* material = NewManagedMaterial(PalvoEngine_Shader_Find(Str("Sample/Unlit Texture"), nullptr));
    // The texture gets no size and no pixels, because this test compares references and nothing
    // else.
    Texture2D* native = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    auto* texture = Wrapper<PalvoEngine_Texture>(native);
    // One write through the property is read back three ways: by name, through the property, and
    // from the engine material. The first two must return the same wrapper, the last the engine
    // texture itself.
    PalvoEngine_Material_set_mainTexture(material, texture, nullptr);
    EXPECT_EQ(PalvoEngine_Material_GetTexture_String(material, Str("_MainTex"), nullptr), texture);
    EXPECT_EQ(PalvoEngine_Material_get_mainTexture(material, nullptr), texture);
    EXPECT_EQ(Native(material).GetTexture(FastPropertyName::FromString("_MainTex")), native);

    // The opposite direction: a second texture written by name has to show up in the property,
    // replacing the first.
    Texture2D* other = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    PalvoEngine_Material_SetTexture_String_Texture(material, Str("_MainTex"), Wrapper<PalvoEngine_Texture>(other), nullptr);
    EXPECT_EQ(PalvoEngine_Material_get_mainTexture(material, nullptr), Wrapper<PalvoEngine_Texture>(other));
    // Null is accepted as a value and clears the entry, so the getter answers null instead of the
    // previous texture.
    PalvoEngine_Material_set_mainTexture(material, nullptr, nullptr);
    EXPECT_EQ(PalvoEngine_Material_get_mainTexture(material, nullptr), nullptr);
}

// Sprite tests share one builder. The texture's sides are powers of two, so each coordinate
// quotient is exact as a float and can be compared with plain equality.
class ManagedSprites : public GraphicsApiTest
{
protected:
    // A 32 x 16 rectangle at (8, 4) of a 64 x 32 texture, border (2, 2, 4, 6).
    Sprite* NewSprite(bool withTexture)
    {
        Sprite* sprite = NewObjectWithInstanceID<Sprite>(kMemSprites);
        // This rectangle starts at the origin while the texture rectangle below starts at (8, 4),
        // so a getter that returned the wrong one of the two would be noticed.
        sprite->SetRect(Rectf(0.0f, 0.0f, 32.0f, 16.0f));
        // The border's order is left, bottom, right, top, as the inner coordinates and the minimum
        // size in the next test work out.
        sprite->SetBorder(Vector4f(2.0f, 2.0f, 4.0f, 6.0f));
        sprite->SetPixelsToUnits(50.0f);
        SpriteRenderData& data = sprite->GetRenderData();
        data.textureRect = Rectf(8.0f, 4.0f, 32.0f, 16.0f);
        if (withTexture)
        {
            Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
            // The coordinates are divided by this size. EXPECT is used because the ASSERT macros
            // return without a value and so cannot stand in a function that returns a pointer.
            EXPECT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, -1, nullptr));
            data.texture = PPtr<Texture2D>(texture);
        }
        return sprite;
    }
    // Turns the four components into a vector, which the test framework can compare as a whole and
    // print on failure.
    static std::vector<float> Values(const PalvoEngine_Vector4& v) { return {v.x, v.y, v.z, v.w}; }
};

// The rectangles, border and density as stored; the coordinates over the texture; the minimum
// size is the border's sums. A tightly packed sprite has no texture rectangle.
TEST_F(ManagedSprites, RectanglesCoordinatesAndSizes)
{
    Sprite* native = NewSprite(true);
    PalvoEngine_Sprite* sprite = Wrapper<PalvoEngine_Sprite>(native);
    const PalvoEngine_Rect rect = PalvoEngine_Sprite_get_rect(sprite, nullptr);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ((std::vector<float>{rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height}), (std::vector<float>{0, 0, 32, 16}));
    const PalvoEngine_Rect textureRect = PalvoEngine_Sprite_get_textureRect(sprite, nullptr);
    EXPECT_EQ((std::vector<float>{textureRect.m_XMin, textureRect.m_YMin, textureRect.m_Width, textureRect.m_Height}), (std::vector<float>{8, 4, 32, 16}));
    EXPECT_EQ(Values(PalvoEngine_Sprite_get_border(sprite, nullptr)), (std::vector<float>{2, 2, 4, 6}));
    EXPECT_EQ(PalvoEngine_Sprite_get_pixelsPerUnit(sprite, nullptr), 50.0f);
    EXPECT_EQ(PalvoEngine_Sprite_get_texture(sprite, nullptr), Wrapper<PalvoEngine_Texture2D>(native->GetTexture()));

    // (8 / 64, 4 / 32, 40 / 64, 20 / 32); inner: (10 / 64, 6 / 32, 36 / 64, 14 / 32).
    EXPECT_EQ(Values(PalvoEngine_Sprites_DataUtility_GetOuterUV(sprite, nullptr)), (std::vector<float>{0.125f, 0.125f, 0.625f, 0.625f}));
    // Each edge moves inwards by its border before the division: left 8 + 2 = 10, bottom 4 + 2 =
    // 6, right 40 - 4 = 36, top 20 - 6 = 14.
    EXPECT_EQ(Values(PalvoEngine_Sprites_DataUtility_GetInnerUV(sprite, nullptr)), (std::vector<float>{0.15625f, 0.1875f, 0.5625f, 0.4375f}));
    EXPECT_EQ(Values(PalvoEngine_Sprites_DataUtility_GetPadding(sprite, nullptr)), (std::vector<float>{0, 0, 0, 0}));
    // Width is left plus right, 2 + 4 = 6, and height is bottom plus top, 2 + 6 = 8. The result
    // stays in pixels and is not divided by the density of 50.
    const PalvoEngine_Vector2 minimum = PalvoEngine_Sprites_DataUtility_GetMinSize(sprite, nullptr);
    EXPECT_EQ((std::vector<float>{minimum.x, minimum.y}), (std::vector<float>{6, 8}));

    // GetRenderData gives a reference, so this changes the sprite itself. The stored rectangle is
    // still there, yet the getter raises because of the setting alone.
    native->GetRenderData().settingsRaw = 1;
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Sprite_get_textureRect(sprite, nullptr); }),
              "PalvoException: Sprite is not rectangle-packed. TextureRect is invalid.");
    native->GetRenderData().settingsRaw = 0;
    // With the setting back at 0 the same getter works again, and RaisedText answers an empty text
    // when nothing was raised.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Sprite_get_textureRect(sprite, nullptr); }), "");
}

// Without a texture both coordinate rectangles are the whole unit square; a null sprite raises.
TEST_F(ManagedSprites, WithoutATextureTheCoordinatesAreTheUnitSquare)
{
    // Rectangle and border are set even here, so the unit square below comes from the absent
    // texture and not from an empty sprite.
    PalvoEngine_Sprite* sprite = Wrapper<PalvoEngine_Sprite>(NewSprite(false));
    EXPECT_EQ(PalvoEngine_Sprite_get_texture(sprite, nullptr), nullptr);
    EXPECT_EQ(Values(PalvoEngine_Sprites_DataUtility_GetOuterUV(sprite, nullptr)), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(Values(PalvoEngine_Sprites_DataUtility_GetInnerUV(sprite, nullptr)), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(RaisedBy([] { PalvoEngine_Sprites_DataUtility_GetOuterUV(nullptr, nullptr); }).className, "NullReferenceException");
}
}
