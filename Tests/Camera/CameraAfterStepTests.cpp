// What a camera's render draws after its scene: flares when its game object has an enabled flare
// layer, halos at queue 3000 of the render loop, the GUI layer's elements; none of them for a
// replacement render.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Lighting/LensFlare.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Camera/RenderLoopTestSupport.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Lives outside the elements so the tests can read it without holding one. SetUp zeroes it, but
// Render does not, so the count adds up over the renders of a test.
int& ElementDraws()
{
    static int draws = 0;
    return draws;
}

class CountingGUIElement : public Behaviour, public GUIElement
{
    PALVO_DECLARE_CLASS(CountingGUIElement, Behaviour, 322)
public:
    CountingGUIElement(int32_t label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}
    // Empty, so this hook does not enter the element anywhere; the fixture adds it to the registry
    // itself.
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}
    void RenderGUIElement(const Rectf&) override { ++ElementDraws(); }
    Rectf GetScreenRect(const Rectf&) override { return Rectf(0, 0, 10, 10); }
};

class CameraAfterStepTest : public RenderLoopTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<CountingGUIElement>(); }
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        ElementDraws() = 0;
        for (const char* name : {"Hidden/Internal-Flare", "Hidden/Internal-Halo"})
        {
            std::string text;
            Bytes blob;
            // A missing baked shader ends SetUp here, and the test body is then not run.
            ASSERT_TRUE(GetBakedShader(name, text, blob));
            // Stored under the shader's own name, by which AReplacementRenderDrawsNone later looks
            // up the halo shader.
            mapper->GetShaders().Add(LoadStoredShader(text, blob)->GetInstanceID(), name);
        }
        UseCamera(300, 400);
        camera = MakeSceneCamera("Main Camera");
        flareLayer = NewObjectWithInstanceID<FlareLayer>(kMemBaseObject);
        camera->GetGameObject().AddComponentInternal(flareLayer);
        guiLayer = NewObjectWithInstanceID<GUILayer>(kMemBaseObject);
        camera->GetGameObject().AddComponentInternal(guiLayer);
        flareLayer->SetEnabled(false);
        flareLayer->SetEnabled(true);  // joins the flare manager

        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1, nullptr));
        Flare* flare = NewObjectWithInstanceID<Flare>(kMemBaseObject);
        flare->m_Elements.resize(1);
        flare->m_FlareTexture = PPtr<Texture>(texture);
        const int slot = GetFlareManager().AddFlare();
        GetFlareManager().UpdateFlare(slot, flare, Vector3f(0, 0, 5), false, ColorRGBAf(1, 1, 1, 1), 1.0f, 3.0f, 1u, 6u);

        const int32_t halo = GetHaloManager()->AddHalo();
        GetHaloManager()->UpdateHalo(halo, Vector3f(0, 0, 5), ColorRGBA32(255, 255, 255, 255), 1u, nullptr, 1.0f);

        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        CountingGUIElement* element = NewObjectWithInstanceID<CountingGUIElement>(kMemBaseObject);
        go->AddComponentInternal(element);
        go->Activate();
        GetGUIElementRegistry()->AddElement(element->GetInstanceID());
    }
    // The dynamic draws of one render: (topology, vertex count) for each.
    std::vector<std::pair<int, uint32_t>> Render(uint32_t flags, int32_t replacementShader = 0)
    {
        // Calls of SetUp and of earlier renders are dropped, so the list returned belongs to this
        // render alone. GUI elements are not in it, as the counting element issues no draw;
        // ElementDraws tells about them.
        device.ClearCalls();
        CullResults& results = MakeResults();
        results.replacementShaderID = replacementShader;
        camera->Render(results, GetGlobalShaderState(), nullptr, flags);
        std::vector<std::pair<int, uint32_t>> out;
        for (const GfxCall& call : device.CallsOf(kGfxOpDrawBuffers))
        {
            // The last argument of the recorded call holds the raw bytes of a DrawBuffersRange.
            // Copying them into a local avoids reading the struct through a byte pointer that may
            // be misaligned for it.
            const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(call.args.back());
            DrawBuffersRange range;
            std::memcpy(&range, bytes.data(), sizeof(range));
            out.emplace_back(range.topology, range.vertexCount);
        }
        return out;
    }

    Camera* camera = nullptr;
    FlareLayer* flareLayer = nullptr;
    GUILayer* guiLayer = nullptr;
};

// Topology and vertex count tell the two kinds of draw apart; the flare's single element counts 4
// vertices. A change to the geometry of either step changes these pairs.
const std::pair<int, uint32_t> kHaloDraw{kPrimitiveTriangleStrip, 21};
const std::pair<int, uint32_t> kFlareDraw{kPrimitiveTriangles, 4};
}

TEST_F(CameraAfterStepTest, HalosFlaresAndTheGUILayerFollowTheScene)
{
    // Comparing whole vectors checks the order as well: the halo comes before the flare, and no
    // other dynamic draw may appear.
    EXPECT_EQ(Render(kRenderFlagSetupTarget), (std::vector<std::pair<int, uint32_t>>{kHaloDraw, kFlareDraw}));
    EXPECT_EQ(GetFlareManager().GetFades(camera)->at(0), 1.0f);
    EXPECT_EQ(ElementDraws(), 1);

    flareLayer->SetEnabled(false);
    guiLayer->SetEnabled(false);
    // The halo stays, since it hangs on neither of the two disabled components.
    EXPECT_EQ(Render(kRenderFlagSetupTarget), (std::vector<std::pair<int, uint32_t>>{kHaloDraw}));
    // Still 1 from the first render: the counter runs on, so an unchanged value means the second
    // render drew no element.
    EXPECT_EQ(ElementDraws(), 1);
}

TEST_F(CameraAfterStepTest, AReplacementRenderDrawsNone)
{
    // A replacement shader in the results: no halos and no flares; the replacement flag: no GUI.
    const int32_t replacement = mapper->FindShaderByName("Hidden/Internal-Halo")->GetInstanceID();
    EXPECT_TRUE(Render(kRenderFlagSetupTarget | kRenderFlagReplacement, replacement).empty());
    EXPECT_EQ(ElementDraws(), 0);
    // The camera has a fade entry even here, but it stays at 0, whereas an ordinary render brings
    // it to 1: a replacement render does not raise the flare's fade.
    EXPECT_EQ(GetFlareManager().GetFades(camera)->at(0), 0.0f);
}
