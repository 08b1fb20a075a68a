// 1,000 nine-sliced images (a 32 x 16 sprite with borders of 4 on 40 x 20 rectangles) populating
// the shared vertex helper, 9 quads and 36 vertices each, against C++ computing the same nine
// slices and writing the same 36 vertices and 54 indices into the same helper's lists. The ratio of
// the medians is printed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/PalvoEngine.UI/UIBenchStartup.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
// Compares the script's mesh population with hand-written C++ that fills the very same managed
// lists, so the two sides differ in how they work out the vertices and not in where they put them.
// TheScene builds the images and the one vertex helper on first use. ScriptSliced has each image
// populate the helper; NativeSliced walks the rect transforms of those images and appends through
// the translated list methods. NativeSliced never reads the sprite: its borders and texture
// coordinates repeat the numbers in NewButtonSprite, and a change in one place must be made in the
// other.
constexpr int kImages = 1000;

struct Scene
{
    // images[i] and rects[i] sit on the same game object, so both sides work through the same
    // rectangles in the same order.
    std::vector<PalvoEngine_UI_Image*> images;
    std::vector<UI::RectTransform*> rects;
    PalvoEngine_UI_VertexHelper* helper = nullptr;
};

// Makes the sprite in memory, with no asset to load. It takes 32 x 16 of a 64 x 64 texture, which
// is why the outer texture coordinates end at 32 / 64 = 0.5 and 16 / 64 = 0.25. The process ends
// if the texture cannot be set up.
PalvoEngine_Sprite* NewButtonSprite()
{
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    if (!texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, -1, nullptr))
        std::abort();
    Sprite* sprite = NewObjectWithInstanceID<Sprite>(kMemSprites);
    sprite->SetRect(Rectf(0, 0, 32, 16));
    sprite->SetBorder(Vector4f(4, 4, 4, 4));
    sprite->SetPixelsToUnits(100.0f);
    // The render data has a rectangle and a texture reference of its own; they are filled in here
    // to agree with the rectangle set above.
    sprite->GetRenderData().textureRect = Rectf(0, 0, 32, 16);
    sprite->GetRenderData().texture = PPtr<Texture2D>(texture);
    return reinterpret_cast<PalvoEngine_Sprite*>(GetOrCreateManagedWrapper(sprite));
}

Scene& TheScene()
{
    static Scene scene = [] {
        UIBench::StartUIScriptHost();

        Scene s;
        UI::RectTransform* root = UIBench::NewRect("UI", nullptr);
        auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        root->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        PalvoEngine_Sprite* sprite = NewButtonSprite();
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(sprite));
        for (int i = 0; i < kImages; ++i)
        {
            UI::RectTransform* rect = UIBench::NewRect("Image", root);
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(0, 0));
            rect->SetPivot(Vector2f(0, 0));
            rect->SetSizeDelta(Vector2f(40, 20));
            // Twenty to a row, in steps of 44 by 22 for images of 40 by 20: image 21 lands at (44,
            // 22).
            rect->SetAnchoredPosition(Vector2f(float(i % 20) * 44, float(i / 20) * 22));
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            rect->GetGameObject().AddComponentInternal(renderer);
            renderer->OnAfterLoad(4);
            auto* g = reinterpret_cast<PalvoEngine_UI_Image*>(UIBench::AddUIScript(rect->GetGameObject(), "Image"));
            // Plain field writes, with no property setter run. The vertex count checked in
            // ScriptSliced shows whether they had their effect.
            g->m_Sprite = sprite;
            g->m_Type = 1;
            s.images.push_back(g);
            s.rects.push_back(rect);
        }
        s.helper = As<PalvoEngine_UI_VertexHelper>(NewObject(kovra::ids::kType_PalvoEngine_UI_VertexHelper));
        PalvoEngine_UI_VertexHelper__ctor_0(s.helper, nullptr);
        // Pinned before the helper is first used, since until then nothing but a raw pointer in
        // the scene refers to it.
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(s.helper));
        // Once, so that every list has its room.
        PalvoEngine_UI_Image_OnPopulateMesh(s.images[0], s.helper, nullptr);
        return s;
    }();
    return scene;
}

void ScriptSliced(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
    {
        for (PalvoEngine_UI_Image* image : s.images)
            PalvoEngine_UI_Image_OnPopulateMesh(image, s.helper, nullptr);
        benchmark::ClobberMemory();
    }
    // The helper holds the last image's mesh: 9 quads of 4 vertices. The count also shows that
    // each call starts from an empty helper, as two images appended one after the other would give
    // 72.
    if (PalvoEngine_UI_VertexHelper_get_currentVertCount(s.helper, nullptr) == 36)
        state.SetItemsProcessed(state.iterations() * kImages);
    else
        state.SkipWithError("the images were not nine-sliced");
}

// The same slices in C++: sprite 32 x 16 with borders of 4 at 1 unit per pixel over the rectangle,
// outer uv (0, 0, 0.5, 0.25), inner (4 / 64, 4 / 64, 28 / 64, 12 / 64), white, the default normal
// and tangent, appended to the helper's lists.
void NativeSliced(benchmark::State& state)
{
    Scene& s = TheScene();
    PalvoEngine_UI_VertexHelper* h = s.helper;
    // The inner edges lie one border in from the outer ones: 28 is 32 - 4 and 12 is 16 - 4, each
    // over the texture's 64.
    const float us[4] = {0.0f, 4.0f / 64, 28.0f / 64, 0.5f};
    const float vs[4] = {0.0f, 4.0f / 64, 12.0f / 64, 0.25f};
    const PalvoEngine_Color32 white{255, 255, 255, 255};
    for (auto _ : state)
    {
        for (UI::RectTransform* rt : s.rects)
        {
            const Rectf& r = rt->GetCachedRect();
            // For a 40 x 20 rectangle at the origin, xs is 0, 4, 36, 40 and ys is 0, 4, 16, 20:
            // the corners keep their size and the middle takes the rest. A side shorter than 8
            // would make the inner edges cross, which the scene's fixed size rules out.
            const float xs[4] = {r.x, r.x + 4, r.x + r.width - 4, r.x + r.width};
            const float ys[4] = {r.y, r.y + 4, r.y + r.height - 4, r.y + r.height};
            // Zeroing the sizes keeps the arrays behind the lists, so the adds below reuse the
            // room made in TheScene. The six vertex lists must be reset together, or their entries
            // would no longer describe the same vertex.
            h->m_Positions->_size = h->m_Colors->_size = h->m_Uv0S->_size = h->m_Uv1S->_size = h->m_Normals->_size = h->m_Tangents->_size = 0;
            h->m_Indices->_size = 0;
            int32_t start = 0;
            // Four grid lines bound three slices, so x and y stop at 3 and x + 1 and y + 1 stay
            // inside the arrays.
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 3; ++y)
                {
                    // The corners go lower left, upper left, upper right, lower right; the texture
                    // coordinates follow the same order so that each stays with its corner.
                    const float px[4] = {xs[x], xs[x], xs[x + 1], xs[x + 1]};
                    const float py[4] = {ys[y], ys[y + 1], ys[y + 1], ys[y]};
                    const float pu[4] = {us[x], us[x], us[x + 1], us[x + 1]};
                    const float pv[4] = {vs[y], vs[y + 1], vs[y + 1], vs[y]};
                    for (int k = 0; k < 4; ++k)
                    {
                        System_Collections_Generic_List_1_PalvoEngine_Vector3_Add(h->m_Positions, PalvoEngine_Vector3{px[k], py[k], 0}, nullptr);
                        System_Collections_Generic_List_1_PalvoEngine_Color32_Add(h->m_Colors, white, nullptr);
                        System_Collections_Generic_List_1_PalvoEngine_Vector2_Add(h->m_Uv0S, PalvoEngine_Vector2{pu[k], pv[k]}, nullptr);
                        System_Collections_Generic_List_1_PalvoEngine_Vector2_Add(h->m_Uv1S, PalvoEngine_Vector2{0, 0}, nullptr);
                        System_Collections_Generic_List_1_PalvoEngine_Vector3_Add(h->m_Normals, PalvoEngine_Vector3{0, 0, -1}, nullptr);
                        System_Collections_Generic_List_1_PalvoEngine_Vector4_Add(h->m_Tangents, PalvoEngine_Vector4{1, 0, 0, -1}, nullptr);
                    }
                    // Two triangles sharing the diagonal from the first corner to the third. The
                    // second quad starts at 4 and gives 4, 5, 6, 6, 7, 4; after nine quads start
                    // is 36.
                    const int32_t tri[6] = {start, start + 1, start + 2, start + 2, start + 3, start};
                    for (int32_t index : tri)
                        System_Collections_Generic_List_1_System_Int32_Add(h->m_Indices, index, nullptr);
                    start += 4;
                }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("ScriptSliced", ScriptSliced), benchmark::RegisterBenchmark("NativeSliced", NativeSliced)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // The names must match those registered above, the script side first as the ratio's numerator.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"populating 1,000 sliced images, Image / C++ nine-slice into the same lists", "ScriptSliced", "NativeSliced", "<= 2"}});
}
