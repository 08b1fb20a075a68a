// A camera rendering its culled scene on the recording device: per-camera built-in values, path
// and HDR choices, clears, the order of its command-buffer events, a render from inside a render,
// and the explicit render that scripts ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Camera/RenderLoopTestSupport.h"

namespace
{
// Renders through a camera on a device that records its calls, then checks the recorded calls, the
// built-in shader values and the order of events. Callbacks during a render are plain functions
// without state of their own, so they append to this one static list, which outlives a test and is
// cleared by the fixture. Command buffers placed on the camera's events report each event's number
// there. Values computed at the start of a render appear only after SetupRender or Render has run,
// so tests change the camera first and read the device afterwards.
std::vector<int>& Events()
{
    static std::vector<int> events;
    return events;
}

// Runs when the device executes a command buffer written by WatchEvents, so the list shows the
// order of execution, not of registration.
void RecordEvent(int eventID)
{
    Events().push_back(eventID);
}

// "OnRenderObject" noted as -1 among the events.
void RecordRenderObject()
{
    Events().push_back(-1);
}

// The tolerance grows with the expected value: 3333.3 may be off by about 0.33, while anything of
// magnitude 1 or less gets a fixed 0.0001.
void ExpectParamNear(const Vector4f& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f * std::max(1.0f, std::fabs(x))) << what;
    EXPECT_NEAR(v.y, y, 1e-4f * std::max(1.0f, std::fabs(y))) << what;
    EXPECT_NEAR(v.z, z, 1e-4f * std::max(1.0f, std::fabs(z))) << what;
    EXPECT_NEAR(v.w, w, 1e-4f * std::max(1.0f, std::fabs(w))) << what;
}

class CameraRenderTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        Events().clear();
        // The 300 x 400 view gives the aspect of 0.75 that the expected values rest on.
        UseCamera(300, 400);
        camera = MakeSceneCamera("Main Camera");
    }
    // The renderers and managers that tests registered are taken out before the base class tears
    // down the object model.
    void TearDown() override
    {
        for (RenderingCommandBuffer* buffer : buffers)
            buffer->Release();
        RendererScene& scene = GetRendererScene();
        // Removes from the end, so the indices of the renderers still in the scene do not change.
        while (scene.GetCount() > 0)
            scene.RemoveRenderer(static_cast<int32_t>(scene.GetCount()) - 1);
        SetManagerByIndex(kRenderSettings, nullptr);
        SetManagerByIndex(kQualitySettings, nullptr);
        RenderLoopTest::TearDown();
    }
    // A reference into the device's current values, so a later SetupRender changes what it shows.
    Vector4f& Builtin(int index) { return device.GetBuiltinParamValues().GetVector(index); }
    Transform& CameraTransform() { return *static_cast<Transform*>(camera->GetGameObject().FindTransform()); }

    // A command buffer on every camera event that reports the event's number.
    void WatchEvents()
    {
        // Writes one command by hand: the kind in bytes 0 to 3, padding in 4 to 7, the callback in
        // 8 to 15, then the event number and a zero, 24 bytes in all.
        for (int event = 0; event < kCameraEventCount; ++event)
        {
            RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
            std::vector<uint8_t>& stream = buffer->GetStream();
            const int32_t kind = kRenderCommandIssuePluginEventCallback;
            // Growing to 8 zero-fills the padding, so the callback that is appended next starts at
            // offset 8.
            stream.resize(8);
            std::memcpy(stream.data(), &kind, 4);
            // Widened to 64 bits so that the field takes 8 bytes whatever the size of a pointer.
            const uint64_t callback = reinterpret_cast<uintptr_t>(&RecordEvent);
            const int32_t record[2] = {event, 0};
            stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(&callback), reinterpret_cast<const uint8_t*>(&callback) + 8);
            stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 8);
            camera->GetCommandBuffers().Add(event, buffer);
            // Kept so that TearDown can release the reference taken by creating the buffer.
            buffers.push_back(buffer);
        }
    }
    // Sets every quality level alike, so it makes no difference which one is current. Each call
    // installs a new object in place of the one before.
    QualitySettings& UseQuality(int antiAliasing)
    {
        QualitySettings* quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
        quality->ResetToDefaults();
        for (QualitySetting& level : quality->m_QualitySettings)
            level.antiAliasing = antiAliasing;
        SetManagerByIndex(kQualitySettings, quality);
        return *quality;
    }

    Camera* camera = nullptr;
    std::vector<RenderingCommandBuffer*> buffers;
};

// What a render from inside the render finds.
Camera* s_Reentrant = nullptr;
// Has to point at live results before s_Reentrant is set, because RenderAgain checks only the
// camera.
CullResults* s_ReentrantResults = nullptr;
// Runs from the callback before a camera renders. The nested Render must be refused before it
// reaches that callback, otherwise the two would call each other without end.
void RenderAgain(Camera*)
{
    if (s_Reentrant != nullptr)
        s_Reentrant->Render(*s_ReentrantResults, GetGlobalShaderState(), nullptr, kRenderFlagSetupTarget);
}
}  // namespace

// The depth values follow from r and f in the note below: 1 - r, r, (1 - r) * f and r * f. The
// view matrices are tested with a pure translation, so any rotation or flip left in them stands
// out.
TEST_F(CameraRenderTest, BuiltinValuesOfOneCamera)
{
    CameraTransform().SetWorldPosition(Vector3f(1, 2, 3));
    camera->SetupRender(GetGlobalShaderState(), kRenderFlagSetupTarget);
    // Perspective, 60 degrees, 0.3 to 1000, a 300 x 400 viewport.
    ExpectParamNear(Builtin(36), 1, 2, 3, 0, "_WorldSpaceCameraPos");
    // The near and far planes, then 1 / far = 0.001.
    ExpectParamNear(Builtin(38), 1, 0.3f, 1000, 0.001f, "_ProjectionParams");
    // Width and height, then 1 + 1 / 300 = 1.0033333 and 1 + 1 / 400 = 1.0025.
    ExpectParamNear(Builtin(39), 300, 400, 1.0033333f, 1.0025f, "_ScreenParams");
    // r = 1000 / 0.3 = 3333.333; f = 0.001.
    ExpectParamNear(Builtin(40), -3332.3333f, 3333.3333f, -3.3323333f, 3.3333333f, "_ZBufferParams");
    ExpectParamNear(Builtin(41), 3.75f, 5, 0, 0, "palvo_OrthoParams: size 5 x aspect 0.75, perspective");
    // _WorldToCamera undoes the camera space's z flip: the plain world-to-local translation.
    const Matrix4x4f& worldToCamera = device.GetBuiltinParamValues().GetMatrix(3);
    // Stored column by column, so the translation sits in elements 12 to 14; it is negative
    // because world to camera takes the position away.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(worldToCamera[i], expected[i]) << i;
    const Matrix4x4f& cameraToWorld = device.GetBuiltinParamValues().GetMatrix(4);
    EXPECT_FLOAT_EQ(cameraToWorld[12], 1.0f);
    EXPECT_FLOAT_EQ(cameraToWorld[14], 3.0f);
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 300, 400}));

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.0f);
    // Values are worked out anew on each SetupRender. The half height 2 at aspect 0.75 gives a
    // half width of 1.5, and the last component turns to 1.
    camera->SetupRender(GetGlobalShaderState(), 0);
    ExpectParamNear(Builtin(41), 1.5f, 2, 0, 1, "orthographic");
}

TEST_F(CameraRenderTest, RenderingPathAndHDR)
{
    GraphicsCapabilities& caps = GetGraphicsCaps();
    caps.hasPrePassRenderLoop = true;
    // With deferred shading off, path 3 falls back to 1 in the table below.
    caps.hasDeferredShading = false;
    PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
    // The path -1 asks for the player setting, so this 0 is what the first row expects.
    settings->m_MobileRenderingPath = 0;
    SetManagerByIndex(kPlayerSettings, settings);
    const struct
    {
        int path;
        bool orthographic;
        int expected;
    } paths[] = {{-1, false, 0}, {0, false, 0}, {1, false, 1}, {2, false, 2}, {2, true, 1}, {3, false, 1}};
    for (const auto& p : paths)
    {
        camera->SetRenderingPath(p.path);
        camera->SetOrthographic(p.orthographic);
        EXPECT_EQ(camera->CalculateRenderingPath(), p.expected) << p.path << (p.orthographic ? " orthographic" : "");
    }
    camera->SetOrthographic(false);

    // Path 1 loses HDR once anti-aliasing is on (third row), whereas path 2 keeps it with the same
    // 4 samples (last row).
    const struct
    {
        bool hdr;
        int path;
        int antiAliasing;
        bool expected;
    } hdr[] = {{false, 1, 0, false}, {true, 1, 0, true}, {true, 1, 4, false}, {true, 2, 4, true}};
    for (const auto& h : hdr)
    {
        UseQuality(h.antiAliasing);
        camera->SetHDR(h.hdr);
        camera->SetRenderingPath(h.path);
        EXPECT_EQ(camera->CalculateUsingHDR(), h.expected) << "HDR " << h.hdr << " path " << h.path << " AA " << h.antiAliasing;
    }
    // HDR is still on and the anti-aliasing still 4 from the last row, where path 2 gave true, so
    // the missing format alone turns the answer to false.
    caps.supportsRenderTextureFormat[device.GetDefaultHDRRTFormat()] = false;
    camera->SetRenderingPath(2);
    EXPECT_FALSE(camera->CalculateUsingHDR()) << "without the HDR format";
}

TEST_F(CameraRenderTest, ClearMasksOfTheClearFlags)
{
    camera->SetupRender(GetGlobalShaderState(), kRenderFlagSetupTarget);
    // Indexed by flags - 1: flags 1 and 2 clear everything, 3 leaves out the colour bit. Flags 4
    // has no entry, and the loop moves on before it would look one up.
    const int masks[] = {7, 7, 6};
    for (int flags = 1; flags <= 4; ++flags)
    {
        device.ClearCalls();
        camera->SetClearFlags(flags);
        camera->Clear(false);
        const std::vector<GfxCall> clears = device.CallsOf(kGfxOpClear);
        if (flags == 4)
        {
            EXPECT_TRUE(clears.empty()) << "clear flags 4 clear nothing";
            continue;
        }
        ASSERT_EQ(clears.size(), 1u) << flags;
        EXPECT_EQ(clears[0].Int(0), masks[flags - 1]) << flags;
        // Limited to the render rectangle, the scissor off afterwards.
        ASSERT_EQ(device.CallsOf(kGfxOpSetScissorRect).size(), 1u);
        EXPECT_EQ(device.CallsOf(kGfxOpDisableScissor).size(), 1u);
    }
    device.ClearCalls();
    camera->SetClearFlags(3);
    // The mask for flags 3 is 6, which has no colour bit; limited to colour, nothing is left and
    // no clear is issued.
    camera->Clear(true);
    EXPECT_TRUE(device.CallsOf(kGfxOpClear).empty()) << "colour only of a depth-only clear: nothing";
}

TEST_F(CameraRenderTest, ALinearBackgroundOfHalfClearsToItsLinearValue)
{
    UseLinearColorSpace();
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.75f));
    camera->SetupRender(GetGlobalShaderState(), kRenderFlagSetupTarget);
    camera->Clear(false);
    const std::vector<GfxCall> clears = device.CallsOf(kGfxOpClear);
    ASSERT_EQ(clears.size(), 1u);
    const std::vector<uint8_t>& color = clears[0].Bytes(1);
    // The recorded call holds the colour as raw bytes, so the size is checked before they are
    // copied into a ColorRGBAf.
    ASSERT_EQ(color.size(), sizeof(ColorRGBAf));
    ColorRGBAf c;
    std::memcpy(&c, color.data(), sizeof(c));
    // ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.21404
    EXPECT_NEAR(c.r, 0.21404f, 1e-4f);
    EXPECT_NEAR(c.b, 0.21404f, 1e-4f);
    EXPECT_FLOAT_EQ(c.a, 0.75f) << "alpha kept";
}

// The first render has both depth textures and a solid clear, and its list begins with 0 to 3. The
// second has no depth textures but a skybox, so those four drop out and 14 and 15 appear between
// 11 and 12.
TEST_F(CameraRenderTest, TheEventsOfAForwardCameraWithBothDepthTextures)
{
    MakePassShader("Hidden/Camera-DepthNormalTexture", {""}, "\"RenderType\"=\"Opaque\"");
    // The ShadowCaster pass is there for the depth texture, the RenderType tag so that the
    // depth-normals shader has a match.
    Material* material = MakeMaterial(MakePassShader("Test/Drawn", {"", "ShadowCaster"}, "\"RenderType\"=\"Opaque\""));
    AddRenderer("r", Vector3f(0, 0, 5), {material});
    camera->SetDepthTextureMode(3);
    camera->SetClearFlags(2);
    WatchEvents();
    ScriptingHooks hooks{};
    hooks.callRenderObjectBehaviours = &RecordRenderObject;
    SetScriptingHooks(&hooks);
    camera->Render(MakeResults(), GetGlobalShaderState(), nullptr, kRenderFlagSetupTarget);
    // The hooks are a local variable, so they are withdrawn before it goes out of scope. The
    // second render therefore records no -1.
    SetScriptingHooks(nullptr);
    EXPECT_EQ(Events(), (std::vector<int>{0, 1, 2, 3, 10, 11, 12, 13, 16, 17, -1, 18, 19, 20})) << "the scripts' render objects before the image filters";
    EXPECT_EQ(camera->GetDepthTexture(), nullptr) << "both depth textures go back to the pool after the render";
    EXPECT_EQ(GetTempBufferPool()->GetTakenCount(), 0u);

    // Cleared with a skybox that is set: its events follow the opaque objects.
    Events().clear();
    RenderSettings* settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
    settings->ResetToDefaults();
    settings->m_SkyboxMaterial = MakeMaterial(MakePassShader("Test/Sky", {""}));
    SetManagerByIndex(kRenderSettings, settings);
    camera->SetClearFlags(1);
    camera->SetDepthTextureMode(0);
    camera->Render(MakeResults(), GetGlobalShaderState(), nullptr, kRenderFlagSetupTarget);
    EXPECT_EQ(Events(), (std::vector<int>{10, 11, 14, 15, 12, 13, 16, 17, 18, 19, 20}));
}

// Uses one camera and one set of results for both renders. The refusal must neither disturb the
// outer render nor leave the camera marked as rendering.
TEST_F(CameraRenderTest, ARenderFromInsideTheRenderIsRefusedAndTheOuterOneDraws)
{
    AddRenderer("r", Vector3f(0, 0, 5), {MakeMaterial(MakePassShader("Test/Drawn", {""}))});
    CullResults& results = MakeResults();
    s_Reentrant = camera;
    s_ReentrantResults = &results;
    GetGlobalCallbacks().beforeCameraRender.Register(&RenderAgain);
    LoggedLines().clear();
    camera->Render(results, GetGlobalShaderState(), nullptr, kRenderFlagSetupTarget);
    // The callback list is global, so the function is taken out again before other renders could
    // trigger it.
    GetGlobalCallbacks().beforeCameraRender.Unregister(&RenderAgain);
    s_Reentrant = nullptr;
    int warnings = 0;
    for (const LoggedLine& line : LoggedLines())
        if (line.message ==
            "Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) if you wish to do this.")
        {
            ++warnings;
            EXPECT_EQ(line.instanceID, camera->GetInstanceID());
        }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render r 0"})) << "drawn once, by the outer render";
    EXPECT_FALSE(camera->GetIsRendering());
}

TEST_F(CameraRenderTest, AnExplicitRenderOfADisabledCameraLeavesTheRenderStateAsItWas)
{
    TestRenderer& r = AddRenderer("r", Vector3f(0, 0, 5), {MakeMaterial(MakePassShader("Test/Drawn", {""}))});
    // StandaloneRender is given no culling results and finds its renderers in the scene, so the
    // renderer has to be registered there and updated first.
    GetRendererScene().AddRenderer(&r);
    UpdateAllRenderers();
    camera->SetEnabled(false);

    RenderTexture* target = GetTempBufferPool()->GetTempBuffer(32, 16, 0, 0, 0, 1, 1);
    ASSERT_NE(target, nullptr);
    RenderTexture::SetActive(target, 0, -1, 0);
    // Neither the 32 x 16 target nor this viewport resembles the camera's own 300 x 400, so state
    // left over from the render would be noticed.
    const RectInt viewport{1, 2, 30, 10};
    device.SetViewport(viewport);
    Matrix4x4f view, world, projection;
    // Three different matrices, so that one restored in the place of another fails as well.
    view.SetTranslate(Vector3f(5, 6, 7));
    world.SetTranslate(Vector3f(-1, 0, 2));
    projection.SetOrtho(-1, 1, -1, 1, 0.5f, 9.0f);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);

    camera->StandaloneRender(kRenderFlagSetupTarget, nullptr, "");
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render r 0"})) << "a disabled camera draws when asked";
    EXPECT_EQ(device.GetViewport(), viewport);
    EXPECT_EQ(RenderTexture::GetActive(0), target);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(device.GetViewMatrix()[i], view[i]) << i;
        EXPECT_FLOAT_EQ(device.GetWorldMatrix()[i], world[i]) << i;
        EXPECT_FLOAT_EQ(device.GetProjectionMatrix()[i], projection[i]) << i;
    }
    // Returned by hand: the test took it from the pool, and the render only made it active again.
    GetTempBufferPool()->ReleaseTempBuffer(target);
}
