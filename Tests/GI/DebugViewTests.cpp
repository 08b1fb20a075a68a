// The GI debug view on the recording device: what it selects, when it rebuilds its texture, the
// texture's size and content per kind, and the quad's size on the screen.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/GI/GITestSupport.h"

namespace
{
// The view comes from GetGIDebugView rather than being built here, so it is reset before and after
// each test to keep a selection, kind or texture from carrying over.
class GIDebugViewTest : public GIRuntimeTest
{
protected:
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        view = GetGIDebugView();
        ASSERT_NE(view, nullptr);
        view->Reset();
    }
    void TearDown() override
    {
        // Comes before the base TearDown, so the view lets go of its state while the fixture's
        // manager and objects are still there.
        view->Reset();
        GIRuntimeTest::TearDown();
    }
    // Writes the blocks and fills the mapping before SyncSceneGI reads them. The closing ASSERT
    // only leaves this helper: a test that calls it runs on after a failure.
    void LoadScene()
    {
        const std::string gi = folder / "GI/Main";
        WriteBlocks(gi);
        MapBothSystems();
        EnlightenSceneMapping& m = settings->GetEnlightenSceneMapping();
        // Renderer i belongs to system i. Each system names its renderers as a range in the shared
        // list, so system 1 has start 1 and size 1, and the push order must match those indices.
        for (int i = 0; i < 2; ++i)
        {
            renderers[i] = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
            EnlightenRendererInformation r;
            r.renderer = PPtr<Object>(renderers[i]);
            r.systemId = i;
            m.GetRenderers().push_back(r);
            m.GetSystems()[static_cast<size_t>(i)].rendererIndex = static_cast<uint32_t>(i);
            m.GetSystems()[static_cast<size_t>(i)].rendererSize = 1;
        }
        manager->SyncSceneGI(gi);
        ASSERT_EQ(manager->GetSystemCount(), 2u);
    }

    TestFolder folder;
    GIDebugView* view = nullptr;
    MeshRenderer* renderers[2] = {nullptr, nullptr};
};
}  // namespace

TEST(GIDebugViewSizes, InputSamplesAndTheQuadOnTheScreen)
{
    const struct
    {
        // The width is the whole part of the square root, at least 1, and the height is samples /
        // width + 1. For 112 that is 10 and 11 + 1 = 12; for 64 the extra row is wholly spare; for
        // 0 it leaves 1 x 1.
        int samples, width, height;
    } inputs[] = {{112, 10, 12}, {64, 8, 9}, {1, 1, 2}, {0, 1, 1}, {10, 3, 4}};
    for (const auto& row : inputs)
    {
        int w = 0, h = 0;
        GIDebugInputSize(row.samples, w, h);
        EXPECT_EQ(w, row.width) << row.samples;
        EXPECT_EQ(h, row.height) << row.samples;
    }
    // 8 x 9 on 480 x 640: height min(630, 470 x 9 / 8) = 528, width 528 x 8 / 9 = 469.
    const struct
    {
        // Ten pixels come off each screen dimension and fractions are dropped. Scale 0.5 halves
        // the fitted 470 to 235, while scale 0 gives the texture's own 16 x 16. A screen 9 wide or
        // 4 high is refused, and the sizes in those rows are not compared.
        int tw, th;
        float scale;
        int sw, sh;
        bool drawn;
        int width, height;
    } quads[] = {{8, 9, 1, 480, 640, true, 469, 528}, {16, 16, 1, 480, 640, true, 470, 470}, {16, 16, 0.5f, 480, 640, true, 235, 235},
        {16, 16, 0, 480, 640, true, 16, 16}, {8, 9, 1, 9, 640, false, 0, 0}, {8, 9, 1, 480, 4, false, 0, 0}};
    for (const auto& q : quads)
    {
        int w = 0, h = 0;
        EXPECT_EQ(GIDebugQuadSize(q.tw, q.th, q.scale, q.sw, q.sh, w, h), q.drawn) << q.tw << "x" << q.th << " on " << q.sw << "x" << q.sh;
        if (q.drawn)
        {
            EXPECT_EQ(w, q.width);
            EXPECT_EQ(h, q.height);
        }
    }
}

TEST_F(GIDebugViewTest, AsCreatedOrWithoutRenderersItDrawsNothing)
{
    EXPECT_EQ(view->GetSelectedInstanceID(), 0);
    EXPECT_EQ(view->GetTextureKind(), kGIDebugIrradiance);
    EXPECT_FALSE(view->Draw(480, 640));
    // An empty mapping keeps the selection, cycling or not.
    view->SelectNext(1);
    EXPECT_EQ(view->GetSelectedInstanceID(), 0);
    EXPECT_EQ(view->GetSelectionIndex(), 0);
    // With cycling on, Draw may move the selection by itself, so a renderer count of 0 has to be
    // handled on this path too.
    view->SetAutoCycle(true);
    EXPECT_FALSE(view->Draw(480, 640));
    EXPECT_EQ(view->GetSelectedInstanceID(), 0);
}

TEST_F(GIDebugViewTest, SelectionWalksTheMappingsRenderers)
{
    LoadScene();
    // The index starts at 0, so the first step lands on entry 1 and the second wraps from 2 to 0.
    // Stepping by -3 then gives 1; a bare C++ remainder would give -3 % 2 = -1, outside the list.
    view->SelectNext(1);
    EXPECT_EQ(view->GetSelectedInstanceID(), renderers[1]->GetInstanceID());
    EXPECT_EQ(view->GetSelectedSystem(), TwoSystems().input[1]);
    view->SelectNext(1);
    EXPECT_EQ(view->GetSelectedInstanceID(), renderers[0]->GetInstanceID());
    view->SelectNext(-3);
    EXPECT_EQ(view->GetSelectionIndex(), 1);
    EXPECT_EQ(view->GetSelectedSystem(), TwoSystems().input[1]);
}

TEST_F(GIDebugViewTest, AKindWithoutDataMakesNoTexture)
{
    LoadScene();
    view->Select(renderers[0]->GetInstanceID(), TwoSystems().input[0]);
    view->SetTextureKind(kGIDebugAlbedo);
    EXPECT_FALSE(view->Draw(480, 640));
    EXPECT_EQ(view->GetTexture(), nullptr);
    // Kinds 5 and 6 have no content; a system without data has none either.
    for (int kind : {5, 6})
    {
        view->SetTextureKind(kind);
        view->UpdateTexture();
        EXPECT_EQ(view->GetTexture(), nullptr) << kind;
    }
    view->SetTextureKind(kGIDebugInputLighting);
    // No loaded system has this hash. Input lighting does have content for the floor, so the
    // failure here comes from the system and not from the kind.
    view->Select(renderers[0]->GetInstanceID(), HashOf(0xBAD, 0));
    EXPECT_FALSE(view->Draw(480, 640));
    EXPECT_EQ(view->GetTexture(), nullptr);
}

TEST_F(GIDebugViewTest, TheTextureIsRebuiltOnlyWhenItsCounterOrTheSelectionMoves)
{
    LoadScene();
    view->Select(renderers[0]->GetInstanceID(), TwoSystems().input[0]);
    view->SetTextureKind(kGIDebugInputLighting);
    ASSERT_TRUE(view->UpdateTexture());
    Texture2D* texture = view->GetTexture();
    ASSERT_NE(texture, nullptr);
    // The floor's 64 clusters: 8 x 9, the last row zero.
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 9);
    EXPECT_STREQ(texture->GetName(), "Palvo GI textype:7 (8x9)");
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    // Nothing has moved since the build, so the call reports false and keeps the same texture
    // object.
    EXPECT_FALSE(view->UpdateTexture());
    EXPECT_EQ(view->GetTexture(), texture);

    // The output counter moves with an update that uploads.
    const int32_t outputs = manager->GetOutputUpdateCounter();
    manager->Update();
    // Makes sure the counter really moved; otherwise the rebuild expected next would have no
    // cause.
    ASSERT_GT(manager->GetOutputUpdateCounter(), outputs);
    EXPECT_TRUE(view->UpdateTexture());
    // Fetched again because a rebuild may replace the object. The second call returns false, as
    // the rebuild has already taken in the new counter value.
    texture = view->GetTexture();
    EXPECT_FALSE(view->UpdateTexture());

    // Another system: another texture (the wall's 48 clusters: 6 x 9).
    view->Select(renderers[1]->GetInstanceID(), TwoSystems().input[1]);
    // No manager update comes between, so only the changed selection can cause this rebuild. 48
    // samples give width 6 and height 48 / 6 + 1 = 9.
    EXPECT_TRUE(view->UpdateTexture());
    ASSERT_NE(view->GetTexture(), nullptr);
    EXPECT_EQ(view->GetTexture()->GetDataWidth(), 6);
    EXPECT_EQ(view->GetTexture()->GetDataHeight(), 9);
}

TEST_F(GIDebugViewTest, InputLightingTexelsAreTheDirectLightOfEachSample)
{
    LoadScene();
    // Straight down, intensity 1: every floor cluster gets 1.
    Transform* t = Make("Sun");
    // A quarter turn about x, which takes the forward axis +z to -y.
    t->SetLocalRotation(Quaternionf(0.70711f, 0.0f, 0.0f, 0.70711f));
    Light* sun = NewObjectWithInstanceID<Light>(kMemBaseObject);
    sun->ResetToDefaults();
    sun->GetLightData().m_Type = kLightDirectional;
    t->GetGameObject().AddComponentInternal(sun);
    sun->OnAfterLoad(0);
    // The sun enters the input lighting during this update, so the texels are read only
    // afterwards.
    manager->Update();
    std::vector<uint8_t> texels;
    ASSERT_TRUE(ReadGIDebugTexels(TwoSystems().input[0], kGIDebugInputLighting, 8, 9, texels));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(texels[static_cast<size_t>(i) * 4], 255) << i;
    // Samples fill the texels row by row, so 64 to 71 are the ninth row, which has no sample
    // behind it and keeps alpha 0.
    for (int i = 64; i < 72; ++i)
        EXPECT_EQ(texels[static_cast<size_t>(i) * 4 + 3], 0) << i;
}

TEST_F(GIDebugViewTest, ARenderersEmissionColourReachesTheSolver)
{
    LoadScene();
    settings->GetGISettingsForWriting().m_EnableRealtimeLightmaps = true;
    manager->Update();
    AtlasedSystem* floor = manager->FindSystem(TwoSystems().input[0]);
    ASSERT_NE(floor, nullptr);
    float before[3];
    floor->GetTexelValue(60, before);
    // The stored red emission must light this texel to begin with, or the closing comparison would
    // hold with zeros on both sides.
    ASSERT_GT(before[0], 0.05f);

    // The wall's albedo as a meta pass leaves it: covered everywhere, black.
    RadiosityData* wall = manager->FindSystemData(TwoSystems().input[1]);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->GetAlbedoTextureData(), nullptr);
    // Black albedo keeps the wall from reflecting light, so what it sends to the floor is its
    // emission alone. The 48 texels are 8 x 6, four bytes each.
    for (size_t t = 0; t < 8 * 6; ++t)
    {
        std::memset(wall->albedoTextureData + t * 4, 0, 3);
        wall->albedoTextureData[t * 4 + 3] = 255;
    }
    // Green emission on the wall's renderer instead of the stored red.
    EXPECT_FALSE(manager->UpdateRendererEmission(nullptr, ColorRGBAf(0, 1, 0, 1)));
    // This renderer is in no mapping entry, so it is refused just as null is.
    MeshRenderer* stranger = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    EXPECT_FALSE(manager->UpdateRendererEmission(stranger, ColorRGBAf(0, 1, 0, 1)));
    ASSERT_TRUE(manager->UpdateRendererEmission(renderers[1], ColorRGBAf(0, 1, 0, 1)));
    // Read after the emission call, so the single step counted below belongs to Update, which
    // applies the pending change.
    const int32_t albedoUpdates = manager->GetAlbedoUpdateCounter();
    manager->Update();
    EXPECT_EQ(manager->GetAlbedoUpdateCounter(), albedoUpdates + 1);
    float after[3];
    floor->GetTexelValue(60, after);
    // Taking one channel from the other cancels light that is equal in both. If red led green by
    // 0.07 before, green must now lead red by 0.07: the same strength in the other channel.
    EXPECT_NEAR(after[1] - after[0], before[0] - before[1], 1e-4f);
}
