// The canvas module in the frame: its hooks, overlay drawing and emission to the cameras (the
// canvas batch renderers), the default material, the device callback, and screen placement.
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Graphics/PluginInterface.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/UI/CanvasFrame.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tests/UI/UITestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

using UI::Canvas;
using UI::CanvasRenderer;

namespace
{
// A log kept in a function-local static, so that lambdas without captures, installed below as
// hooks and callbacks, can append to it by plain call. It outlives a single test.
std::vector<std::string>& FrameLog()
{
    static std::vector<std::string> log;
    return log;
}

// Shared ground for the tests below: it resets the two logs, steps the canvas module through the
// player-loop hooks, and reads results back from the recording device and the global shader state.
class CanvasFrameTest : public CanvasTest
{
protected:
    // The placement test below adds a TransformListener to a canvas's object.
    void RegisterTestClasses() override { RegisterClassIDFor<TransformListener>(); }
    void SetUp() override
    {
        CanvasTest::SetUp();
        // Both logs are shared between tests. Entries left by an earlier test would break the
        // exact comparisons and the emptiness checks below.
        FrameLog().clear();
        Heard().clear();
    }
    UI::CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }
    // Reads the value last written to the global property sheet. It stays until the next write, so
    // a test has to read it straight after the draw or emission it is asking about.
    static float GUIZTestMode()
    {
        const ShaderPropertySheet& sheet = GetGlobalShaderState().properties;
        return sheet.GetFloatAt(sheet.FindFloatOffset(FastPropertyName::FromString("palvo_GUIZTestMode")));
    }
    // Counts draws since the device's calls were last cleared. Tests clear the calls first, or
    // draws made earlier would be counted too.
    size_t Draws() const { return device.CallsOf(kGfxOpDrawBuffers).size(); }
    // A canvas of that mode with one element over (0, 0)-(10, 10).
    Canvas* CanvasWithElement(const char* name, int mode, Transform* parent = nullptr)
    {
        Canvas* canvas = MakeCanvas(name, mode, parent);
        Element((std::string(name) + " element").c_str(), TransformOf(*canvas), Rectf(0, 0, 10, 10));
        return canvas;
    }
    // The frame's will-render step and batch updates, through the hook, jobs done.
    void WillRender()
    {
        // The hook starts the batch updates, and part of their work runs in jobs.
        GetPlayerLoopHooks().Call(UI::kCanvasWillRenderHook);
        // Without this wait a test could read draw groups or buffers while a job is still filling
        // them.
        for (Canvas* canvas : Manager().GetCanvases())
            canvas->GetDrawData().WaitForJobs();
    }
};
}  // namespace

TEST_F(CanvasFrameTest, TheModuleFillsItsHooks)
{
    for (int slot = 11; slot <= 16; ++slot)
        EXPECT_NE(GetPlayerLoopHooks().hooks[slot], nullptr) << slot;
    // Exactly 1, not merely non-zero: a callback registered twice would run the canvas work twice.
    EXPECT_EQ(GetGlobalCallbacks().beforeExplicitRender.count, 1u);
    EXPECT_EQ(GetGfxDeviceLevelCallbacks().lists[2].count, 1u);
}

// The will-render hook runs the managed event first (through the script host), then every listed
// canvas's batch update.
TEST_F(CanvasFrameTest, WillRenderRunsTheScriptsThenTheBatches)
{
    // Static so that the lambda below can name it without a capture. It is set after the hooks are
    // installed but before WillRender calls them.
    static Canvas* s_Canvas;
    ScriptingHooks hooks{};
    // The order is proven from inside the event: the groups are still empty when the scripts run,
    // and filled by the time WillRender returns.
    hooks.sendWillRenderCanvases = [] { FrameLog().push_back(s_Canvas->GetDrawData().GetDrawGroups().empty() ? "scripts, no groups yet" : "scripts"); };
    SetScriptingHooks(&hooks);
    s_Canvas = CanvasWithElement("C", UI::kCanvasOverlay);
    WillRender();
    // The hooks struct is a local of this test, so the host must let go of its address before the
    // test returns.
    SetScriptingHooks(nullptr);
    // A single entry also shows that one will-render step sends the event once.
    EXPECT_EQ(FrameLog(), (std::vector<std::string>{"scripts, no groups yet"}));
    EXPECT_EQ(s_Canvas->GetDrawData().GetDrawGroups().size(), 1u);
}

// Overlays are drawn with the depth test of "palvo_GUIZTestMode" 8 (always), in list order, on
// their own display only; the emission sets 4 (less or equal).
TEST_F(CanvasFrameTest, OverlaysDrawOnTheirDisplayWithTheirDepthTest)
{
    std::string text;
    Bytes blob;
    // The test needs a shader whose depth test is taken from the global property, hence the baked
    // one in place of the fixture's material.
    ASSERT_TRUE(GetBakedShader("UI/Default", text, blob));
    Shader* baked = LoadStoredShader(text, blob);
    Material* bakedMaterial = Material::CreateMaterial(baked, 0);
    Canvas* first = MakeCanvas("First", UI::kCanvasOverlay);
    // Only this element uses the baked material. The depth state with function 8 looked for below
    // has to come from its draw.
    CanvasRenderer* e = Element("E", TransformOf(*first), Rectf(0, 0, 10, 10), bakedMaterial);
    Canvas* second = CanvasWithElement("Second", UI::kCanvasOverlay);
    second->SetStoredTargetDisplay(1);
    Canvas* below = CanvasWithElement("Below", UI::kCanvasOverlay);
    below->SetSortingOrder(-1);
    (void)e;
    WillRender();

    device.ClearCalls();
    Manager().DrawOverlayCanvases(0);
    EXPECT_EQ(GUIZTestMode(), 8.0f);
    // Three overlays with one element each: First and Below are on display 0, Second on display 1.
    EXPECT_EQ(Draws(), 2u) << "display 1's canvas is not drawn on display 0";
    bool always = false;
    // One matching depth state is enough, since other materials may set states of their own.
    for (const GfxCall& call : device.CallsOf(kGfxOpSetDepthState))
        always = always || static_cast<const DeviceDepthState*>(call.Address(0))->sourceState.depthFunc == 8;
    EXPECT_TRUE(always) << "the baked shader's depth test reads the global value";
    // The overlay's projection: the orthographic screen of 1024 x 768 after the canvas placed at
    // its centre: x / 512, y / 384, -z / 1000.
    const Matrix4x4f& p = first->GetOverlayProjection();
    // The screen's right edge lies 512 units from the canvas centre and maps to 512 / 512 = 1. The
    // top edge, at 384, maps to 1 in the same way.
    EXPECT_FLOAT_EQ(p.Get(0, 0), 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(p.Get(1, 1), 1.0f / 384.0f);
    EXPECT_FLOAT_EQ(p.Get(2, 2), -0.001f);
    // No offset, because the canvas origin sits at the centre of the screen.
    EXPECT_NEAR(p.Get(0, 3), 0.0f, 1e-6f);
    EXPECT_NEAR(p.Get(1, 3), 0.0f, 1e-6f);
    device.ClearCalls();
    Manager().DrawOverlayCanvases(1);
    EXPECT_EQ(Draws(), 1u);
    // There is no world canvas here, so the value is set even when nothing is emitted.
    Manager().EmitWorldCanvases();
    EXPECT_EQ(GUIZTestMode(), 4.0f);
}

// A camera canvas of a disabled camera emits nothing in the frame, but does when a script asks the
// camera to render: its hooks run first, then the per-camera callback, then the camera draws it.
TEST_F(CanvasFrameTest, ADisabledCamerasCanvasEmitsOnlyInAnExplicitRender)
{
    UseCamera(1024, 768);
    Camera* camera = MakeSceneCamera("Cam");
    Canvas* canvas = CanvasWithElement("C", UI::kCanvasInFrontOfCamera);
    canvas->SetCameraReference(PPtr<Camera>(camera));
    canvas->SetPlaneDistance(10.0f);
    camera->SetEnabled(false);
    // Disabling the camera does not change the canvas's mode. What keeps it out of the frame is
    // the emission step.
    EXPECT_EQ(canvas->GetRenderMode(), UI::kCanvasInFrontOfCamera);
    // The frame's order: place the canvas, update its batches, then emit it.
    GetPlayerLoopHooks().Call(UI::kCanvasCameraPlacementHook);
    WillRender();
    GetPlayerLoopHooks().Call(UI::kCanvasCameraEmissionHook);
    EXPECT_TRUE(camera->GetIntermediateRenderers().empty());

    // The originals are kept so that the wrappers can forward to them and the table can be
    // restored afterwards.
    PlayerLoopHook placement = GetPlayerLoopHooks().hooks[UI::kCanvasCameraPlacementHook];
    PlayerLoopHook willRender = GetPlayerLoopHooks().hooks[UI::kCanvasWillRenderHook];
    // Copies with static storage, because the wrapping lambdas cannot capture the locals above.
    static PlayerLoopHook s_Placement, s_WillRender;
    s_Placement = placement;
    s_WillRender = willRender;
    GetPlayerLoopHooks().hooks[UI::kCanvasCameraPlacementHook] = [](int a) { FrameLog().push_back("camera placement"); s_Placement(a); };
    GetPlayerLoopHooks().hooks[UI::kCanvasWillRenderHook] = [](int a) { FrameLog().push_back("will render"); s_WillRender(a); };
    // Held in a variable so that Unregister is given the same callback as Register.
    const GlobalCallbackCamera explicitRender = [](Camera*) { FrameLog().push_back("explicit render"); };
    GetGlobalCallbacks().beforeExplicitRender.Register(explicitRender);
    device.ClearCalls();
    // The keep flag leaves the emitted renderers in the camera's list after the render, where the
    // checks below look at them. The test then has to clear the list itself.
    camera->StandaloneRender(kRenderFlagSetupTarget | kRenderFlagKeepIntermediateRenderers, nullptr, "");
    GetGlobalCallbacks().beforeExplicitRender.Unregister(explicitRender);
    // The hook table is global, so the wrappers must not stay in it for later tests.
    GetPlayerLoopHooks().hooks[UI::kCanvasCameraPlacementHook] = placement;
    GetPlayerLoopHooks().hooks[UI::kCanvasWillRenderHook] = willRender;
    // The two frame steps alone were not logged earlier, since the wrappers went in after them.
    // These three entries come from the explicit render.
    EXPECT_EQ(FrameLog(), (std::vector<std::string>{"camera placement", "will render", "explicit render"}));
    ASSERT_EQ(camera->GetIntermediateRenderers().size(), 1u);
    auto* renderer = static_cast<CanvasBatchIntermediateRenderer*>(camera->GetIntermediateRenderers()[0]);
    EXPECT_EQ(renderer->GetCustomSortKey(), 1) << "the first emitted group";
    EXPECT_EQ(renderer->GetSortingKey(), 0x80008000u);
    EXPECT_EQ(renderer->GetDraws().size(), 1u);
    EXPECT_EQ(Draws(), 1u) << "the camera drew it";
    camera->ClearIntermediateRenderers(0);
}

TEST_F(CanvasFrameTest, WorldCanvasesGoToEveryCamerasList)
{
    Canvas* world = CanvasWithElement("World", UI::kCanvasInWorld);
    world->GetGameObject().SetLayer(5);
    WillRender();
    Manager().EmitWorldCanvases();
    RendererScene& scene = GetRendererScene();
    // One canvas with one draw group gives one node.
    ASSERT_EQ(scene.GetIntermediateCount(), 1u);
    const SceneNode& node = scene.GetIntermediateNodes()[0];
    auto* renderer = static_cast<CanvasBatchIntermediateRenderer*>(node.renderer);
    EXPECT_EQ(renderer->GetLayer(), 5);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(3), material->GetInstanceID()) << "one material, whatever the index";
    const AABB& bounds = scene.GetIntermediateBounds()[0];
    // The element spans 0 to 10 in x and y, so the centre is 5 and the half-size 5. It is flat, so
    // z adds nothing.
    ExpectNear(bounds.m_Center, Vector3f(5, 5, 0));
    ExpectNear(bounds.m_Extent, Vector3f(5, 5, 0));
    scene.ClearIntermediateRenderers();
    EXPECT_EQ(scene.GetIntermediateCount(), 0u);
    EXPECT_EQ(GetCanvasBatchRendererBlocksInUse(), 0) << "the blocks went back to the pool";
}

// A world canvas with no elements of its own still emits its nested canvases, as overlays draw
// them; a world canvas with nothing valid emits nothing.
TEST_F(CanvasFrameTest, ACanvasWithoutGroupsStillEmitsItsNestedCanvases)
{
    Canvas* outer = MakeCanvas("Outer", UI::kCanvasInWorld);
    Canvas* nested = CanvasWithElement("Nested", UI::kCanvasInWorld, &TransformOf(*outer));
    Canvas* emptyWorld = MakeCanvas("Empty", UI::kCanvasInWorld);
    WillRender();
    EXPECT_TRUE(outer->GetDrawData().GetDrawGroups().empty());
    EXPECT_FALSE(nested->GetDrawData().GetDrawGroups().empty());
    Manager().EmitWorldCanvases();
    // Outer and Empty have no groups, so the single renderer is the nested canvas's, reached
    // through Outer.
    EXPECT_EQ(GetRendererScene().GetIntermediateCount(), 1u);
    EXPECT_TRUE(UI::IsEmptyCanvasBounds(emptyWorld->GetCachedBounds()));
}

TEST_F(CanvasFrameTest, CanvasBatchRendererDrawsItsRangesWithTheirSheets)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Layer 40 is out of range on purpose, and no draw is ever added to this renderer.
    CanvasBatchIntermediateRenderer* empty =
        CanvasBatchIntermediateRenderer::Create(nullptr, nullptr, 60, nullptr, identity, 0, bounds, material->GetInstanceID(), 40, 0, 0, nullptr);
    EXPECT_EQ(empty->GetLayer(), 0) << "a layer above 31 is 0";
    VertexChannelBindings channels;
    channels.Clear();
    device.ClearCalls();
    empty->Render(0, channels);
    EXPECT_EQ(Draws(), 0u) << "no sub-draws: nothing drawn";

    // The test holds the first reference to the sheet. AddDraw takes a second one, and the test's
    // own is released at the end.
    ShaderPropertySheet* sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
    CanvasBatchIntermediateRenderer* two =
        CanvasBatchIntermediateRenderer::Create(nullptr, nullptr, 60, nullptr, identity, 2, bounds, material->GetInstanceID(), 1, 0, 0, nullptr);
    DrawBuffersRange range{};
    range.indexCount = 6;
    two->AddDraw(range, sheet);
    // The second range starts where the first ends: six indices of two bytes each are 12 bytes.
    range.firstIndexByte = 12;
    two->AddDrawRange(range, nullptr);
    EXPECT_EQ(sheet->GetRefCount(), 2) << "held for the draw";
    two->Render(0, channels);
    std::vector<int> order;
    // The calls were last cleared before the empty renderer ran, so this order also shows that it
    // applied no sheet.
    for (const GfxCall& call : device.calls)
        if (call.slot == kGfxOpApplySharedShaderProperties || call.slot == kGfxOpDrawBuffers)
            order.push_back(call.slot);
    // One sheet application for two draws: the range added with a null sheet is drawn without one.
    EXPECT_EQ(order, (std::vector<int>{kGfxOpApplySharedShaderProperties, kGfxOpDrawBuffers, kGfxOpDrawBuffers}));
    EXPECT_EQ(GetCanvasBatchRendererBlocksInUse(), 2);
    // The test never listed the renderers anywhere; Create did. Clearing the scene's list
    // therefore ends both, and the sheet reference held for the draw goes with them.
    GetRendererScene().ClearIntermediateRenderers();
    EXPECT_EQ(sheet->GetRefCount(), 1);
    sheet->Release();
}

TEST_F(CanvasFrameTest, TheDefaultMaterial)
{
    Material* m = Canvas::GetDefaultCanvasMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName(), "Default UI Material");
    EXPECT_EQ(m->GetHideFlags(), 61);
    EXPECT_EQ(m->GetShader(), uiShader);
    // The material is made once and then handed out again.
    EXPECT_EQ(Canvas::GetDefaultCanvasMaterial(), m);
    // The cached material is destroyed behind the canvas code's back, and m must not be used from
    // here on.
    DestroyObjectImmediate(m);
    // Only checked for null: a new object may land at the old address, so comparing it with m
    // would prove nothing.
    Material* again = Canvas::GetDefaultCanvasMaterial();
    ASSERT_NE(again, nullptr) << "made again once gone";
}

// The device's third list drops every canvas's geometry: each rebuilds hierarchy and batches at its
// next update.
TEST_F(CanvasFrameTest, AfterTheDeviceListRunsEveryCanvasRebuilds)
{
    Canvas* a = CanvasWithElement("A", UI::kCanvasOverlay);
    Canvas* b = CanvasWithElement("B", UI::kCanvasInWorld);
    WillRender();
    for (Canvas* c : {a, b})
    {
        // The starting state has to be clean and built, or the checks after the callback could
        // pass without it having done anything.
        ASSERT_FALSE(c->GetRenderRecords().HasFlags(UI::kCanvasHierarchyDirty | UI::kCanvasBatchesDirty));
        ASSERT_NE(c->GetDrawData().GetVertexBuffer(), nullptr);
    }
    device.ClearCalls();
    GetGfxDeviceLevelCallbacks().lists[2].Invoke();
    // Two canvases, two buffers each.
    EXPECT_EQ(device.CallsOf(kGfxOpDeleteBuffer).size(), 4u);
    for (Canvas* c : {a, b})
    {
        // The two flags are checked one at a time, so that neither can stand in for the other.
        EXPECT_TRUE(c->GetRenderRecords().HasFlags(UI::kCanvasHierarchyDirty));
        EXPECT_TRUE(c->GetRenderRecords().HasFlags(UI::kCanvasBatchesDirty));
        EXPECT_EQ(c->GetDrawData().GetVertexBuffer(), nullptr);
    }
    // An ordinary will-render step is enough to recover, because the flags set above make the
    // canvases due for a rebuild.
    WillRender();
    for (Canvas* c : {a, b})
    {
        EXPECT_EQ(c->GetDrawData().GetDrawGroups().size(), 1u);
        EXPECT_NE(c->GetDrawData().GetVertexBuffer(), nullptr);
    }
}

// --- Placement ---------------------------------------------------------------------------------------------

TEST_F(CanvasFrameTest, AnOverlayCoversTheScreenInUnitsOfItsScale)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    // The setter places the canvas at once: the values below are read without any hook having been
    // called.
    canvas->SetScaleFactor(2.0f);
    UI::RectTransform& rect = RectOf(*canvas);
    // The size is in canvas units: 1024 / 2 = 512 and 768 / 2 = 384. The local scale of 2 brings
    // it back to the full screen.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(512, 384));
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
    // This is in pixels, the middle of the 1024 x 768 screen. It equals the size above only
    // because the scale factor is 2.
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(512, 384));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));

    // Placed again with nothing changed: no notification and no new dimensions.
    canvas->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<TransformListener>(kMemBaseObject));
    // Takes the new listener into account, so that the empty log below means nothing was sent, not
    // that nobody was listening.
    canvas->GetGameObject().UpdateMessageMask();
    Heard().clear();
    GetPlayerLoopHooks().Call(UI::kCanvasPlacementHook);
    EXPECT_TRUE(Heard().empty());
    UseScreen(800, 600);
    GetPlayerLoopHooks().Call(UI::kCanvasPlacementHook);
    // 800 / 2 = 400 and 600 / 2 = 300.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(400, 300));
    // Also proves that the listener works, which gives the earlier silence its meaning.
    EXPECT_FALSE(Heard().empty());
}

TEST_F(CanvasFrameTest, ACameraCanvasFacesOutOfItsCamera)
{
    UseCamera(480, 640);
    Camera* camera = MakeSceneCamera("Cam");
    Transform& cameraTransform = TransformOf(*camera);
    cameraTransform.SetLocalPosition(Vector3f(0, 4.5f, -4));
    // A turn of 45 degrees about x: sin 22.5 = 0.38268 and cos 22.5 = 0.92388.
    cameraTransform.SetLocalRotation(Quaternionf(0.38268f, 0.0f, 0.0f, 0.92388f));
    Canvas* canvas = MakeCanvas("C", UI::kCanvasInFrontOfCamera);
    canvas->SetCameraReference(PPtr<Camera>(camera));
    canvas->SetPlaneDistance(1.0f);
    canvas->SetSizeDirty();
    GetPlayerLoopHooks().Call(UI::kCanvasCameraPlacementHook);
    canvas->UpdateBatches(false);
    UI::RectTransform& rect = RectOf(*canvas);
    // With the scale factor left alone, one canvas unit is one pixel of the camera's view.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(480, 640));
    // At distance 1 a 60 degree view is 2 tan 30 = 1.1547 high; spread over 640 pixels that is
    // 0.0018042 a pixel.
    EXPECT_NEAR(rect.GetLocalScale().x, 0.0018042f, 1e-7f) << "2 tan 30 / 640";
    // One unit along the camera's forward (0, -0.7071, 0.7071).
    ExpectNear(rect.GetWorldPosition(), Vector3f(0, 4.5f - 0.70711f, -4 + 0.70711f));
    const Quaternionf q = rect.GetWorldRotation();
    // The canvas takes the camera's own rotation.
    EXPECT_NEAR(q.x, 0.38268f, 1e-4f);
    EXPECT_NEAR(q.w, 0.92388f, 1e-4f);

    // An orthographic camera: twice its size over the height.
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(3.2f);
    canvas->UpdateScreenPlacement(true);
    // 2 * 3.2 / 640 = 0.01. The plane distance plays no part here.
    EXPECT_NEAR(rect.GetLocalScale().x, 0.01f, 1e-7f);
}

TEST_F(CanvasFrameTest, CameraCanvasEdgeCases)
{
    UseCamera(480, 640);
    Camera* camera = MakeSceneCamera("Cam");
    Canvas* canvas = MakeCanvas("C", UI::kCanvasInFrontOfCamera);
    canvas->SetCameraReference(PPtr<Camera>(camera));
    canvas->SetScaleFactor(3.0f);
    // A viewport of no height: the scale is the scale factor.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 0));
    // The scale is normally a world height divided by the pixel height, which is 0 here.
    canvas->UpdateScreenPlacement(true);
    EXPECT_EQ(RectOf(*canvas).GetLocalScale(), Vector3f(3, 3, 3));

    // A camera below the canvas is sized but not moved or turned.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    // With the camera as the canvas's child, moving the canvas would move the camera it is being
    // placed against.
    TransformOf(*camera).SetParent(&TransformOf(*canvas), kKeepLocalValues);
    TransformOf(*canvas).SetLocalPosition(Vector3f(7, 8, 9));
    canvas->UpdateScreenPlacement(true);
    // The size still follows the view: 480 / 3 = 160 and 640 / 3 = 213.33.
    EXPECT_EQ(RectOf(*canvas).GetSizeDelta(), Vector2f(160, 640.0f / 3.0f));
    EXPECT_EQ(canvas->PlaceInFrontOfCamera(), 0);
    ExpectNear(TransformOf(*canvas).GetWorldPosition(), Vector3f(7, 8, 9));
}

// World canvases and nested canvases keep what the scene gives them; a canvas whose plane distance
// or scale factor is not finite keeps its place (nothing of it reaches its transform or bounds).
TEST_F(CanvasFrameTest, WhatIsNotPlaced)
{
    Canvas* world = MakeCanvas("World", UI::kCanvasInWorld);
    UI::RectTransform& worldRect = RectOf(*world);
    worldRect.SetSizeDelta(Vector2f(30, 40));
    // Overlay mode on its own would fill the screen. Being nested is what leaves the size to the
    // scene.
    Canvas* nested = MakeCanvas("Nested", UI::kCanvasOverlay, &worldRect);
    RectOf(*nested).SetSizeDelta(Vector2f(5, 6));
    GetPlayerLoopHooks().Call(UI::kCanvasPlacementHook);
    EXPECT_EQ(worldRect.GetSizeDelta(), Vector2f(30, 40));
    EXPECT_EQ(RectOf(*nested).GetSizeDelta(), Vector2f(5, 6));

    UseCamera(480, 640);
    Camera* camera = MakeSceneCamera("Cam");
    for (float distance : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        Canvas* canvas = MakeCanvas("Far", UI::kCanvasInFrontOfCamera);
        canvas->SetCameraReference(PPtr<Camera>(camera));
        UI::RectTransform& rect = RectOf(*canvas);
        // A size that placement in a 480 x 640 view would overwrite, so any placement shows.
        rect.SetSizeDelta(Vector2f(11, 12));
        canvas->SetPlaneDistance(distance);
        // Tried both by direct call and through the hook, since either could let the bad value in.
        canvas->UpdateScreenPlacement(true);
        GetPlayerLoopHooks().Call(UI::kCanvasCameraPlacementHook);
        EXPECT_EQ(rect.GetSizeDelta(), Vector2f(11, 12)) << distance;
        EXPECT_EQ(rect.GetLocalScale(), Vector3f(1, 1, 1)) << distance;
        ExpectNear(rect.GetWorldPosition(), Vector3f(0, 0, 0));
        DestroyObjectImmediate(&canvas->GetGameObject());
    }
    Canvas* overlay = MakeCanvas("Overlay", UI::kCanvasOverlay);
    RectOf(*overlay).SetSizeDelta(Vector2f(13, 14));
    // The setter places at once, as seen above, so the size is checked straight away.
    overlay->SetScaleFactor(std::numeric_limits<float>::infinity());
    EXPECT_EQ(RectOf(*overlay).GetSizeDelta(), Vector2f(13, 14));
    Element("E", TransformOf(*overlay), Rectf(0, 0, 10, 10));
    WillRender();
    // Nothing is compared here: the point is that batching and drawing get through with an
    // infinite scale factor.
    Manager().DrawOverlayCanvases(0);
}

// Bad stored values: a mode outside 0-2 draws nowhere, a target display of -1 on no display.
TEST_F(CanvasFrameTest, BadStoredModesAndDisplaysDrawNowhere)
{
    Canvas* seven = CanvasWithElement("Seven", 7);
    Canvas* minusOne = CanvasWithElement("Minus one", UI::kCanvasOverlay);
    minusOne->SetStoredTargetDisplay(-1);
    // The stored value is returned as it is, not clamped to display 0.
    EXPECT_EQ(minusOne->GetTargetDisplay(), -1);
    WillRender();
    // Both canvases have an element and built batches, so a missing draw comes from the mode or
    // the display, not from a lack of content.
    device.ClearCalls();
    for (int display = 0; display < 8; ++display)
        Manager().DrawOverlayCanvases(display);
    Manager().EmitWorldCanvases();
    Manager().EmitCameraCanvases();
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(GetRendererScene().GetIntermediateCount(), 0u);
    // The mode is not corrected on reading either.
    EXPECT_EQ(seven->GetRenderMode(), 7);
    EXPECT_EQ(seven->GetDrawData().GetDrawGroups().size(), 1u) << "built, drawn by nothing";
}
