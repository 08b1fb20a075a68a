// Images and raw images through the runtime on real objects: their properties and stored values,
// the quads they put in a vertex helper for each drawing type, and their native sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_image_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Helper = PalvoEngine_UI_VertexHelper;
using Image = PalvoEngine_UI_Image;
using Floats = std::vector<float>;

constexpr int32_t kSimple = 0, kSliced = 1, kTiled = 2, kFilled = 3;
constexpr int32_t kHorizontal = 0, kRadial360 = 4;

class UIImages : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        canvas = NewCanvas("UI");
        canvasRect = static_cast<UI::RectTransform*>(ListenerObject(canvas).FindTransform());
        helper = As<Helper>(NewObject(ids::kType_PalvoEngine_UI_VertexHelper));
        PalvoEngine_UI_VertexHelper__ctor_0(helper, nullptr);
    }

    // A graphic of a UI class on a w x h rect under the canvas, anchors at the corner, pivot as given.
    template <class G>
    G* NewElement(const char* className, float w, float h, Vector2f pivot = Vector2f(0, 0))
    {
        UI::RectTransform* rect = NewRect(className, canvasRect);
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(pivot);
        rect->SetSizeDelta(Vector2f(w, h));
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        rect->GetGameObject().AddComponentInternal(renderer);
        renderer->OnAfterLoad(4);
        return reinterpret_cast<G*>(NewScript(rect->GetGameObject(), className, "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    static Texture2D* NewTexture(int width, int height)
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, nullptr));
        return texture;
    }
    // A sprite over the whole of a texture of its size, at 100 pixels per unit.
    static PalvoEngine_Sprite* NewSprite(float w, float h, Vector4f border = Vector4f(0, 0, 0, 0))
    {
        Sprite* sprite = NewObjectWithInstanceID<Sprite>(kMemSprites);
        sprite->SetRect(Rectf(0, 0, w, h));
        sprite->SetBorder(border);
        sprite->SetPixelsToUnits(100.0f);
        SpriteRenderData& data = sprite->GetRenderData();
        data.textureRect = Rectf(0, 0, w, h);
        if (w >= 1 && h >= 1) data.texture = PPtr<Texture2D>(NewTexture(static_cast<int>(w), static_cast<int>(h)));
        return reinterpret_cast<PalvoEngine_Sprite*>(GetOrCreateManagedWrapper(sprite));
    }
    static UI::RectTransform* RectOf(void* component) { return static_cast<UI::RectTransform*>(ListenerObject(component).FindTransform()); }

    void Populate(Image* image) { PalvoEngine_UI_Image_OnPopulateMesh(image, helper, nullptr); }
    int32_t VertexCount() const { return PalvoEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr); }
    // x0 y0 x1 y1 of quad k (its first and third vertex) and of its texture coordinates.
    Floats QuadPositions(int32_t k) const
    {
        PalvoEngine_Vector3 a = LoadElement<PalvoEngine_Vector3>(helper->m_Positions->_items, 4 * k);
        PalvoEngine_Vector3 b = LoadElement<PalvoEngine_Vector3>(helper->m_Positions->_items, 4 * k + 2);
        return {a.x, a.y, b.x, b.y};
    }
    Floats QuadUVs(int32_t k) const
    {
        PalvoEngine_Vector2 a = LoadElement<PalvoEngine_Vector2>(helper->m_Uv0S->_items, 4 * k);
        PalvoEngine_Vector2 b = LoadElement<PalvoEngine_Vector2>(helper->m_Uv0S->_items, 4 * k + 2);
        return {a.x, a.y, b.x, b.y};
    }

    PalvoEngine_Canvas* canvas = nullptr;
    UI::RectTransform* canvasRect = nullptr;
    Helper* helper = nullptr;
};

// Another fill method starts from origin 0, the same keeps it; amounts clamp into [0, 1]; stored
// origins a method does not have and amounts out of range load as 0.
TEST_F(UIImages, FillSettingsAreKeptInTheirRanges)
{
    Image* image = NewElement<Image>("Image", 10, 10);
    EXPECT_EQ(PalvoEngine_UI_Image_get_fillMethod(image, nullptr), kRadial360);
    PalvoEngine_UI_Image_set_fillOrigin(image, 2, nullptr);
    PalvoEngine_UI_Image_set_fillMethod(image, kRadial360, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Image_get_fillOrigin(image, nullptr), 2);
    PalvoEngine_UI_Image_set_fillMethod(image, kHorizontal, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Image_get_fillOrigin(image, nullptr), 0);

    PalvoEngine_UI_Image_set_fillAmount(image, 1.5f, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Image_get_fillAmount(image, nullptr), 1.0f);
    PalvoEngine_UI_Image_set_fillAmount(image, std::numeric_limits<float>::quiet_NaN(), nullptr);

    struct Stored
    {
        int32_t method, origin;
        float amount;
        int32_t loadedOrigin;
        float loadedAmount;
    } cases[] = {{kHorizontal, 3, -2.0f, 0, 0.0f}, {kRadial360, -2, 0.5f, 0, 0.5f}, {kRadial360, 7, 2.0f, 0, 1.0f}, {kRadial360, 3, 1.0f, 3, 1.0f},
                 {kHorizontal, 1, 0.25f, 1, 0.25f}};
    for (const Stored& c : cases)
    {
        image->m_FillMethod = c.method;
        image->m_FillOrigin = c.origin;
        image->m_FillAmount = c.amount;
        PalvoEngine_UI_Image_OnAfterDeserialize(image, nullptr);
        EXPECT_EQ(image->m_FillOrigin, c.loadedOrigin) << c.method << " " << c.origin;
        EXPECT_EQ(image->m_FillAmount, c.loadedAmount) << c.method << " " << c.origin;
    }
}

// Without any sprite every type draws the graphic's quad over the rectangle, uv (0, 0) to (1, 1).
TEST_F(UIImages, WithoutASpriteEveryTypeDrawsTheGraphicQuad)
{
    Image* image = NewElement<Image>("Image", 40, 20);
    for (int32_t type : {kSimple, kSliced, kTiled, kFilled})
    {
        image->m_Type = type;
        Populate(image);
        ASSERT_EQ(VertexCount(), 4) << type;
        EXPECT_EQ(QuadPositions(0), (Floats{0, 0, 40, 20})) << type;
        EXPECT_EQ(QuadUVs(0), (Floats{0, 0, 1, 1})) << type;
    }
}

// A 100 x 50 sprite kept in its aspect in a 100 x 100 rectangle about its centre: 100 x 50, centred.
TEST_F(UIImages, PreservedAspectKeepsThePivotsPlace)
{
    Image* image = NewElement<Image>("Image", 100, 100, Vector2f(0.5f, 0.5f));
    image->m_Sprite = NewSprite(100, 50);
    image->m_PreserveAspect = true;
    Populate(image);
    ASSERT_EQ(VertexCount(), 4);
    EXPECT_EQ(QuadPositions(0), (Floats{-50, -25, 50, 25}));
    EXPECT_EQ(QuadUVs(0), (Floats{0, 0, 1, 1}));
    image->m_PreserveAspect = false;
    Populate(image);
    EXPECT_EQ(QuadPositions(0), (Floats{-50, -50, 50, 50}));
}

// Sliced without a border: one quad, the aspect not kept. Borders of 20 and 40 units on a width of
// 30 shrink to 10 and 20; the cells go column by column, bottom to top.
TEST_F(UIImages, SlicedImagesShrinkBordersThatDoNotFit)
{
    Image* image = NewElement<Image>("Image", 30, 10);
    image->m_Type = kSliced;
    image->m_PreserveAspect = true;
    image->m_Sprite = NewSprite(100, 50);
    Populate(image);
    ASSERT_EQ(VertexCount(), 4);
    EXPECT_EQ(QuadPositions(0), (Floats{0, 0, 30, 10}));

    // 100 x 10 px with borders 20 (left) and 40 (right) px at 100 px per unit on a reference of 100.
    image->m_Sprite = NewSprite(100, 10, Vector4f(20, 0, 40, 0));
    Populate(image);
    ASSERT_EQ(VertexCount(), 36);
    EXPECT_EQ(QuadPositions(0), (Floats{0, 0, 10, 0}));
    EXPECT_EQ(QuadPositions(1), (Floats{0, 0, 10, 10}));
    EXPECT_EQ(QuadPositions(4), (Floats{10, 0, 10, 10}));
    EXPECT_EQ(QuadPositions(7), (Floats{10, 0, 30, 10}));
    // Texture coordinates: the inner edges at 20 / 100 and 60 / 100.
    EXPECT_EQ(QuadUVs(1), (Floats{0, 0, 0.2f, 1}));
    EXPECT_EQ(QuadUVs(7), (Floats{0.6f, 0, 1, 1}));

    image->m_FillCenter = false;
    Populate(image);
    EXPECT_EQ(VertexCount(), 32);
}

// 200 x 100 px at 100 px per unit: size delta (200, 100), the anchors collapsed to their minimum.
TEST_F(UIImages, NativeSizeComesFromTheSprite)
{
    Image* image = NewElement<Image>("Image", 10, 10);
    UI::RectTransform* rect = RectOf(image);
    rect->SetAnchorMin(Vector2f(0.25f, 0.5f));
    rect->SetAnchorMax(Vector2f(0.75f, 1.0f));
    PalvoEngine_UI_Image_SetNativeSize(image, nullptr);
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0.75f, 1.0f));
    image->m_Sprite = NewSprite(200, 100);
    PalvoEngine_UI_Image_SetNativeSize(image, nullptr);
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(200, 100));
    EXPECT_EQ(PalvoEngine_UI_Image_get_preferredWidth(image, nullptr), 200.0f);
}

// A sprite of no size divides by zero: the floats pass on, nothing reads outside its buffers.
TEST_F(UIImages, AZeroSizeSpriteDrawsWithoutFault)
{
    Image* image = NewElement<Image>("Image", 10, 10);
    image->m_Sprite = NewSprite(0, 0, Vector4f(1, 1, 1, 1));
    for (int32_t type : {kSimple, kSliced})
    {
        image->m_Type = type;
        Populate(image);
        EXPECT_GE(VertexCount(), 4) << type;
    }
}

// Below 0.001 nothing is drawn; from 0.001 on the cut part.
TEST_F(UIImages, FilledImagesDrawFromATenthOfAPercent)
{
    Image* image = NewElement<Image>("Image", 100, 100);
    image->m_Sprite = NewSprite(100, 100);
    image->m_Type = kFilled;
    image->m_FillAmount = 0.0005f;
    Populate(image);
    EXPECT_EQ(VertexCount(), 0);
    image->m_FillAmount = 0.001f;
    Populate(image);
    EXPECT_EQ(VertexCount(), 4);
    image->m_FillAmount = std::numeric_limits<float>::quiet_NaN();
    Populate(image);
    EXPECT_LE(VertexCount(), 16);
}

// Horizontal from the right, a quarter of 0 to 100: x 75 to 100 over the texture's right quarter.
TEST_F(UIImages, AHorizontalFillCutsTheTextureInStep)
{
    Image* image = NewElement<Image>("Image", 100, 100);
    image->m_Sprite = NewSprite(100, 100);
    image->m_Type = kFilled;
    image->m_FillMethod = kHorizontal;
    image->m_FillOrigin = 1;
    image->m_FillAmount = 0.25f;
    Populate(image);
    ASSERT_EQ(VertexCount(), 4);
    EXPECT_EQ(QuadPositions(0), (Floats{75, 0, 100, 100}));
    EXPECT_EQ(QuadUVs(0), (Floats{0.75f, 0, 1, 1}));
}

// Radial360, clockwise from the bottom: the quarters bottom-left, top-left, top-right,
// bottom-right fill in turn; a whole fill is one quad.
TEST_F(UIImages, ARadialFillDrawsItsQuarters)
{
    Image* image = NewElement<Image>("Image", 100, 100);
    image->m_Sprite = NewSprite(100, 100);
    image->m_Type = kFilled;
    image->m_FillMethod = kRadial360;
    image->m_FillOrigin = 0;
    image->m_FillClockwise = true;
    struct Case
    {
        float amount;
        int32_t vertices;
    } cases[] = {{0.5f, 8}, {0.25f, 4}, {1.0f, 4}, {0.3f, 8}};
    for (const Case& c : cases)
    {
        image->m_FillAmount = c.amount;
        Populate(image);
        ASSERT_EQ(VertexCount(), c.vertices) << c.amount;
        if (c.amount == 1.0f)
            EXPECT_EQ(QuadPositions(0), (Floats{0, 0, 100, 100}));
        else
            EXPECT_EQ(QuadPositions(0), (Floats{0, 0, 50, 50})) << c.amount;
    }
    image->m_FillAmount = 0.5f;
    Populate(image);
    EXPECT_EQ(QuadPositions(1), (Floats{0, 50, 50, 100}));
    EXPECT_EQ(QuadUVs(1), (Floats{0, 0.5f, 0.5f, 1}));
    // At 0.3 the top-left quarter is swept a fifth of the way: it is cut, not whole.
    image->m_FillAmount = 0.3f;
    Populate(image);
    EXPECT_NE(QuadPositions(1), (Floats{0, 50, 50, 100}));
}

// A centre 100 wide with tiles of 30: columns at 0, 30, 60 and a last one 10 wide showing a third
// of the tile's texture.
TEST_F(UIImages, TiledImagesCutTheirLastTile)
{
    Image* image = NewElement<Image>("Image", 100, 30);
    image->m_Sprite = NewSprite(30, 30);
    image->m_Type = kTiled;
    Populate(image);
    ASSERT_EQ(VertexCount(), 16);
    EXPECT_EQ(QuadPositions(2), (Floats{60, 0, 90, 30}));
    EXPECT_EQ(QuadPositions(3), (Floats{90, 0, 100, 30}));
    EXPECT_FLOAT_EQ(QuadUVs(3)[2], 1.0f / 3.0f);
    EXPECT_EQ(QuadUVs(2), (Floats{0, 0, 1, 1}));

    image->m_FillCenter = false;
    Populate(image);
    EXPECT_EQ(VertexCount(), 0);
}

// A sprite that is all border has no tile: its centre is one stretched quad, then the strips and
// corners. A negative density gives a negative tile: stretched too. A canvas reference density of
// -1 is kept at 0.0001, which makes tiles of 0.00003 units: the vertex limit ends the drawing.
TEST_F(UIImages, TilesThatCannotStepStretchTheCentre)
{
    Image* image = NewElement<Image>("Image", 40, 40);
    image->m_Sprite = NewSprite(8, 8, Vector4f(4, 4, 4, 4));
    image->m_Type = kTiled;
    Populate(image);
    ASSERT_EQ(VertexCount(), 36);
    EXPECT_EQ(QuadPositions(0), (Floats{4, 4, 36, 36}));

    PalvoEngine_Sprite* negative = NewSprite(30, 30);
    static_cast<Sprite*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(negative)))->SetPixelsToUnits(-100.0f);
    image->m_Sprite = negative;
    Populate(image);
    ASSERT_EQ(VertexCount(), 4);
    EXPECT_EQ(QuadPositions(0), (Floats{0, 0, 40, 40}));

    image->m_Sprite = NewSprite(30, 30);
    PalvoEngine_Canvas_set_referencePixelsPerUnit(canvas, -1, nullptr);
    Populate(image);
    EXPECT_EQ(VertexCount(), 65000);
}

// Tiles of 0.3 units over 100 x 100 would need 111,556 quads: the mesh stops at its limit with one
// warning.
TEST_F(UIImages, TilingStopsAtTheVertexLimit)
{
    Image* image = NewElement<Image>("Image", 100, 100);
    image->m_Sprite = NewSprite(30, 30);
    image->m_Type = kTiled;
    PalvoEngine_Canvas_set_referencePixelsPerUnit(canvas, 1, nullptr);
    Dispatched().clear();
    Populate(image);
    EXPECT_EQ(VertexCount(), 65000);
    EXPECT_EQ(Dispatched(), (std::vector<std::string>{"2 The tiled image needs more than 65000 vertices: the tiles past the limit are left out."}));
}

// (0, 0, 0.5, 1) of 256 x 128: 128 x 128; 5 x 0.5 = 2.5 rounds to even, 2.
TEST_F(UIImages, RawImageNativeSizeIsTheTexturesCoveredPart)
{
    auto* raw = NewElement<PalvoEngine_UI_RawImage>("RawImage", 10, 10);
    UI::RectTransform* rect = RectOf(raw);
    rect->SetAnchorMax(Vector2f(1, 1));
    PalvoEngine_UI_RawImage_set_texture(raw, reinterpret_cast<PalvoEngine_Texture*>(GetOrCreateManagedWrapper(NewTexture(256, 128))), nullptr);
    PalvoEngine_UI_RawImage_set_uvRect(raw, Rect(0, 0, 0.5f, 1), nullptr);
    PalvoEngine_UI_RawImage_SetNativeSize(raw, nullptr);
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(128, 128));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(0, 0));

    PalvoEngine_UI_RawImage_set_texture(raw, reinterpret_cast<PalvoEngine_Texture*>(GetOrCreateManagedWrapper(NewTexture(5, 4))), nullptr);
    PalvoEngine_UI_RawImage_SetNativeSize(raw, nullptr);
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(2, 4));

    // The quad takes the uv rectangle's corners.
    PalvoEngine_UI_RawImage_set_uvRect(raw, Rect(0.25f, 0.5f, -0.25f, 0.5f), nullptr);
    PalvoEngine_UI_RawImage_OnPopulateMesh(raw, helper, nullptr);
    ASSERT_EQ(VertexCount(), 4);
    EXPECT_EQ(QuadUVs(0), (Floats{0.25f, 0.5f, 0, 1}));
}
}

namespace ui_effect_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Floats = std::vector<float>;

class UIEffects : public ui_image_tests::UIImages
{
protected:
    // A 10 x 10 quad with alpha 200 in the helper: 4 vertices, triangles (0, 1, 2) and (2, 3, 0).
    void FillQuad()
    {
        PalvoEngine_UI_VertexHelper_Clear(helper, nullptr);
        const float corners[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        for (const auto& c : corners)
            PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(helper, PalvoEngine_Vector3{c[0], c[1], 0}, PalvoEngine_Color32{255, 255, 255, 200},
                                                                        PalvoEngine_Vector2{0, 0}, nullptr);
        PalvoEngine_UI_VertexHelper_AddTriangle(helper, 0, 1, 2, nullptr);
        PalvoEngine_UI_VertexHelper_AddTriangle(helper, 2, 3, 0, nullptr);
    }
    template <class E>
    E* AddEffect(void* graphic, const char* className)
    {
        return reinterpret_cast<E*>(NewScript(ListenerObject(graphic), className, "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    Floats Position(int32_t i) const
    {
        PalvoEngine_Vector3 p = LoadElement<PalvoEngine_Vector3>(helper->m_Positions->_items, i);
        return {p.x, p.y};
    }
    std::vector<int> Colour(int32_t i) const
    {
        PalvoEngine_Color32 c = LoadElement<PalvoEngine_Color32>(helper->m_Colors->_items, i);
        return {c.r, c.g, c.b, c.a};
    }
    static void SetEnabled(void* component, bool enabled)
    {
        static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)))->SetEnabled(enabled);
    }
};

// Six records become twelve: the first six moved by (1, -1) in black at 127 x 200 / 255 = 99, then
// the unshifted six. Disabled, the mesh is left as it was.
TEST_F(UIEffects, AShadowPutsOffsetCopiesBeforeTheRecords)
{
    auto* image = NewElement<PalvoEngine_UI_Image>("Image", 10, 10);
    auto* shadow = AddEffect<PalvoEngine_UI_Shadow>(image, "Shadow");
    FillQuad();
    PalvoEngine_UI_Shadow_ModifyMesh(shadow, helper, nullptr);
    ASSERT_EQ(VertexCount(), 12);
    const Floats source[6] = {{0, 0}, {0, 10}, {10, 10}, {10, 10}, {10, 0}, {0, 0}};
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Position(i), (Floats{source[i][0] + 1, source[i][1] - 1})) << i;
        EXPECT_EQ(Colour(i), (std::vector<int>{0, 0, 0, 99})) << i;
        EXPECT_EQ(Position(6 + i), source[i]) << i;
        EXPECT_EQ(Colour(6 + i), (std::vector<int>{255, 255, 255, 200})) << i;
    }

    PalvoEngine_UI_Shadow_set_useGraphicAlpha(shadow, false, nullptr);
    FillQuad();
    PalvoEngine_UI_Shadow_ModifyMesh(shadow, helper, nullptr);
    EXPECT_EQ(Colour(0), (std::vector<int>{0, 0, 0, 127}));

    SetEnabled(shadow, false);
    FillQuad();
    PalvoEngine_UI_Shadow_ModifyMesh(shadow, helper, nullptr);
    EXPECT_EQ(VertexCount(), 4);
}

// Thirty records: copies at (1, -1), (1, 1), (-1, -1), (-1, 1), then the unshifted six.
TEST_F(UIEffects, AnOutlineMakesFourCopies)
{
    auto* image = NewElement<PalvoEngine_UI_Image>("Image", 10, 10);
    auto* outline = AddEffect<PalvoEngine_UI_Outline>(image, "Outline");
    FillQuad();
    PalvoEngine_UI_Outline_ModifyMesh(outline, helper, nullptr);
    ASSERT_EQ(VertexCount(), 30);
    EXPECT_EQ(Position(0), (Floats{1, -1}));
    EXPECT_EQ(Position(6), (Floats{1, 1}));
    EXPECT_EQ(Position(12), (Floats{-1, -1}));
    EXPECT_EQ(Position(18), (Floats{-1, 1}));
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Colour(24 + i), (std::vector<int>{255, 255, 255, 200})) << i;
    EXPECT_EQ(Position(25), (Floats{0, 10}));
}

// Distances stay within 600 each way; the same distance again dirties nothing.
TEST_F(UIEffects, ShadowDistancesAreClamped)
{
    auto* image = NewElement<PalvoEngine_UI_Image>("Image", 10, 10);
    auto* shadow = AddEffect<PalvoEngine_UI_Shadow>(image, "Shadow");
    PalvoEngine_UI_Shadow_set_effectDistance(shadow, PalvoEngine_Vector2{1000, -1000}, nullptr);
    PalvoEngine_Vector2 stored = PalvoEngine_UI_Shadow_get_effectDistance(shadow, nullptr);
    EXPECT_EQ((Floats{stored.x, stored.y}), (Floats{600, -600}));
    image->m_VertsDirty = false;
    PalvoEngine_UI_Shadow_set_effectDistance(shadow, PalvoEngine_Vector2{600, -600}, nullptr);
    EXPECT_FALSE(image->m_VertsDirty);
    PalvoEngine_UI_Shadow_set_effectDistance(shadow, PalvoEngine_Vector2{2, 2}, nullptr);
    EXPECT_TRUE(image->m_VertsDirty);
}

// uv1 takes the position, also while the effect is disabled.
TEST_F(UIEffects, PositionAsUV1WritesEvenWhenDisabled)
{
    auto* image = NewElement<PalvoEngine_UI_Image>("Image", 10, 10);
    auto* effect = AddEffect<PalvoEngine_UI_PositionAsUV1>(image, "PositionAsUV1");
    SetEnabled(effect, false);
    FillQuad();
    PalvoEngine_UI_PositionAsUV1_ModifyMesh(effect, helper, nullptr);
    ASSERT_EQ(VertexCount(), 4);
    PalvoEngine_Vector2 uv1 = LoadElement<PalvoEngine_Vector2>(helper->m_Uv1S->_items, 2);
    EXPECT_EQ((Floats{uv1.x, uv1.y}), (Floats{10, 10}));
}
}

namespace ui_hit_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;

class UIHits : public ui_image_tests::UIImages
{
protected:
    UI::CanvasGroup* AddGroup(Transform& at, bool blocks, bool ignoreParents)
    {
        auto* group = NewObjectWithInstanceID<UI::CanvasGroup>(kMemBaseObject);
        group->SetStoredBlocksRaycasts(blocks);
        group->SetStoredIgnoreParentGroups(ignoreParents);
        at.GetGameObject().AddComponentInternal(group);
        group->OnAfterLoad(4);
        return group;
    }
    static bool Hit(void* graphic, float x, float y)
    {
        return PalvoEngine_UI_Graphic_Raycast(static_cast<PalvoEngine_UI_Graphic*>(graphic), PalvoEngine_Vector2{x, y}, nullptr, nullptr);
    }
    static PalvoEngine_Color RendererColour(void* graphic)
    {
        return PalvoEngine_CanvasRenderer_GetColor(PalvoEngine_UI_Graphic_get_canvasRenderer(static_cast<PalvoEngine_UI_Graphic*>(graphic), nullptr), nullptr);
    }
    static std::vector<float> Values(PalvoEngine_Color c) { return {c.r, c.g, c.b, c.a}; }
    static void SetEnabled(void* component, bool enabled)
    {
        static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)))->SetEnabled(enabled);
    }
};

// A group that does not block vetoes the graphics below it; a nearer group that ignores its
// parents decides alone, and the farther groups are not asked.
TEST_F(UIHits, CanvasGroupsVetoHitsNearestFirst)
{
    auto* image = NewElement<ui_image_tests::Image>("Image", 10, 10);
    EXPECT_TRUE(Hit(image, 0, 0));
    AddGroup(*canvasRect, false, false);
    EXPECT_FALSE(Hit(image, 0, 0));
    AddGroup(*RectOf(image), true, true);
    EXPECT_TRUE(Hit(image, 0, 0));
    SetEnabled(image, false);
    EXPECT_FALSE(Hit(image, 0, 0));
}

// A target equal to the renderer's colour starts nothing; an alpha fade of a red renderer ends at
// (1, 0, 0, 0.5); on an inactive object the end colour is set at once.
TEST_F(UIHits, FadesChangeTheRenderersColour)
{
    auto* image = NewElement<ui_image_tests::Image>("Image", 10, 10);
    PalvoEngine_CanvasRenderer* renderer = PalvoEngine_UI_Graphic_get_canvasRenderer(image, nullptr);
    PalvoEngine_CanvasRenderer_SetColor(renderer, PalvoEngine_Color{1, 0, 0, 1}, nullptr);
    PalvoEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean(image, PalvoEngine_Color{1, 0, 0, 1}, 0.2f, true, true, nullptr);
    EXPECT_EQ(image->m_ColorTweenRunner->m_Tween, nullptr);

    PalvoEngine_UI_Graphic_CrossFadeAlpha(image, 0.5f, 0.2f, true, nullptr);
    for (int frame = 0; frame < 10000 && RendererColour(image).a != 0.5f; ++frame)
        Frame();
    EXPECT_EQ(Values(RendererColour(image)), (std::vector<float>{1, 0, 0, 0.5f}));

    ListenerObject(image).SetActive(false);
    PalvoEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean(image, PalvoEngine_Color{0, 0, 1, 0.25f}, 5.0f, true, true, nullptr);
    EXPECT_EQ(Values(RendererColour(image)), (std::vector<float>{0, 0, 1, 0.25f}));
}

// Threshold 0.5 over a readable 4 x 4 sprite whose left half is transparent: a point over the left
// half is no hit, one over the right half is; without a threshold every point is.
TEST_F(UIHits, TheAlphaThresholdTestsTheSpritesTexels)
{
    auto* image = NewElement<ui_image_tests::Image>("Image", 4, 4);
    PalvoEngine_Sprite* sprite = NewSprite(4, 4);
    auto* native = static_cast<Sprite*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(sprite)));
    Texture2D* texture = native->GetRenderData().texture;
    ColorRGBA32 texels[16];
    for (int i = 0; i < 16; ++i)
        texels[i] = (i % 4) < 2 ? ColorRGBA32(0, 0, 0, 0) : ColorRGBA32(255, 255, 255, 255);
    texture->SetPixels32(0, texels, 16);
    texture->SetIsReadable(true);
    image->m_Sprite = sprite;
    // The canvas is 100 x 100 about the origin; the image lies at (-50, -50) to (-46, -46).
    EXPECT_TRUE(PalvoEngine_UI_Image_IsRaycastLocationValid(image, PalvoEngine_Vector2{-49.5f, -48}, nullptr, nullptr));
    PalvoEngine_UI_Image_set_eventAlphaThreshold(image, 0.5f, nullptr);
    EXPECT_FALSE(PalvoEngine_UI_Image_IsRaycastLocationValid(image, PalvoEngine_Vector2{-49.5f, -48}, nullptr, nullptr));
    EXPECT_TRUE(PalvoEngine_UI_Image_IsRaycastLocationValid(image, PalvoEngine_Vector2{-46.5f, -48}, nullptr, nullptr));

    // Unreadable: logged for each hit, and a hit.
    texture->SetIsReadable(false);
    Dispatched().clear();
    EXPECT_TRUE(PalvoEngine_UI_Image_IsRaycastLocationValid(image, PalvoEngine_Vector2{-49.5f, -48}, nullptr, nullptr));
    EXPECT_TRUE(PalvoEngine_UI_Image_IsRaycastLocationValid(image, PalvoEngine_Vector2{-49.5f, -48}, nullptr, nullptr));
    ASSERT_EQ(Dispatched().size(), 2u);
    EXPECT_EQ(Dispatched()[0].rfind("0 The alpha of the image's texture cannot be tested: ", 0), 0u) << Dispatched()[0];
}
}
