// The GUI clip on the GLES device of real headless contexts: the clip texture's texels, and a quad
// drawn through the clip shader on a repaint, cut at the clip's edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Used for both the screen and the render target, so GUI points, target pixels and the probes
// share one coordinate range.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

class GUIClipScreen : public ScreenManager
{
public:
    GUIClipScreen() : ScreenManager(kWidth, kHeight) {}
};

class GUIClipGLES : public ObjectModelTest
{
protected:
    // A failed assertion leaves SetUp early and skips the test body, but TearDown still runs,
    // which is why it checks the device for null.
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): " << context.error;
        ObjectModelTest::SetUp();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        // The factory has to be in place before CreateScreenManager, which is to build the 200 x
        // 100 screen through it.
        SetScreenManagerFactory([]() -> ScreenManager* { return new GUIClipScreen(); });
        CreateScreenManager();
        std::string text;
        Bytes blob;
        ASSERT_TRUE(GetBakedShader("Hidden/Internal-GUITextureClip", text, blob));
        shader = LoadStoredShader(text, blob);
        ASSERT_TRUE(shader->IsSupported());
        material = Material::CreateMaterial(shader, 61);
        ASSERT_NE(material, nullptr);
        InitializeBuiltinTextures();
    }
    // The surfaces go first and the device last, because destroying a surface needs a live device.
    // The screen factory is reset so that later tests do not get this fixed-size screen.
    void TearDown() override
    {
        if (device != nullptr)
        {
            device->DestroyRenderSurface(color);
            device->DestroyRenderSurface(depth);
        }
        ReleaseGUIClipResources();
        CleanupBuiltinTextures();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        if (device != nullptr)
            DestroyTestDeviceGLES(device);
    }

    void BindTarget()
    {
        color = device->CreateRenderColorSurface(device->CreateTextureID(), kWidth, kHeight, 1, 1, kTexDim2D, 0, 0);
        depth = device->CreateRenderDepthSurface(0, kWidth, kHeight, 1, kTexDim2D, 2, 0);
        RenderSurfaceSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        // After the memset this field would be 0, itself the index of a cube face; -1 says that
        // the target is not a cube map.
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, kWidth, kHeight});
        // Blue is the background the probes look for wherever the quad must not reach.
        device->Clear(7, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    }
    // The target's pixels, rows from the top.
    std::vector<uint8_t> Read()
    {
        device->BeforeDrawCall();
        // The 0xCD fill makes a failed read visible: bytes left untouched show up as 205,205,205,
        // neither red nor blue.
        std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4, 0xCD);
        device->CaptureScreenshot(0, 0, kWidth, kHeight, bottomUp.data());
        std::vector<uint8_t> pixels(bottomUp.size());
        // The capture delivers the bottom row first, as GL does, so target row 0 is copied from
        // row 99. GUI coordinates count from the top.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * kWidth * 4], &bottomUp[static_cast<size_t>(kHeight - 1 - y) * kWidth * 4], kWidth * 4);
        return pixels;
    }
    // Returns a name or the raw values, so a failed comparison prints the colour that was really
    // there. Alpha is not looked at.
    static std::string At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        // Within 2 of pure red or pure blue, else the values.
        if (p[0] >= 253 && p[1] <= 2 && p[2] <= 2)
            return "red";
        if (p[0] <= 2 && p[1] <= 2 && p[2] >= 253)
            return "blue";
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    GfxDeviceGLES* device = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

TEST_F(GUIClipGLES, ClipTextureIsOpaqueInsideATransparentBorder)
{
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->GetName(), std::string("PalvoGUIClip"));
    EXPECT_EQ(texture->GetHideFlags(), 61);
    const uint8_t* data = texture->GetSharedData()->GetData();
    struct Texel
    {
        int x, y, alpha;
    };
    // Probes all four sides and two corners of the border, then the inner square at its extremes,
    // 1 and 14. The GUI's clip matrix relies on this border: whatever maps outside the inner 14
    // texels gets alpha 0 and disappears.
    const Texel texels[] = {{0, 0, 0}, {0, 7, 0}, {15, 7, 0}, {7, 0, 0}, {7, 15, 0}, {15, 15, 0}, {1, 1, 255}, {14, 14, 255}, {1, 14, 255}, {7, 7, 255}};
    for (const Texel& t : texels)
        EXPECT_EQ(data[t.y * 16 + t.x], t.alpha) << t.x << "," << t.y;
    EXPECT_EQ(GetGUIClipTexture(), texture) << "made once";
}

// A repaint with the clip (50, 20, 100, 60) pushed: the white texture tinted red over (-30, 10,
// 200, 30) in the clip's coordinates reaches (20, 30)-(220, 60) and is cut to x 50-150, y 30-60.
TEST_F(GUIClipGLES, AQuadThroughTheClipShaderIsCutAtTheClipEdges)
{
    BindTarget();
    GetGUIClipTexture();
    GUIEventData repaint(0);
    repaint.type = kGUIRepaint;
    GUIClipStack clip;
    // The clip stack is handed the address of this variable, so it has to stay alive until the
    // pass has ended.
    float pixelsPerPoint = 1.0f;
    clip.SetPixelsPerPointSource(&pixelsPerPoint);
    clip.BeginClipPass(repaint);
    // The rect's corner becomes the origin for what is drawn next: (-30, 10) in clip coordinates
    // is (20, 30) on the target.
    clip.PushClip(repaint, Rectf(50, 20, 100, 60), Vector2f(0, 0), Vector2f(0, 0));
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity);
    DrawGUITexture(Rectf(-30, 10, 200, 30), GetBuiltinWhiteTexture(), ColorRGBA32(255, 0, 0, 255), material);
    // The clip is popped before the pass ends, so pushes and pops balance within it.
    clip.PopClip(repaint);
    clip.EndClipPass(repaint);
    const std::vector<uint8_t> pixels = Read();
    struct Probe
    {
        int x, y;
        const char* want;
    };
    // The clip spans y 20 to 80 and the quad only 30 to 60, so only the sides show the clip at
    // work. The probes keep one or two pixels away from an edge, so rounding there cannot decide
    // the result.
    const Probe probes[] = {
        {51, 45, "red"},   {148, 45, "red"},  {100, 31, "red"},  {100, 58, "red"},   // inside both
        {48, 45, "blue"},  {152, 45, "blue"},                                      // cut at the clip's sides
        {100, 28, "blue"}, {100, 62, "blue"},                                      // the quad's own top and bottom
        {30, 45, "blue"},  {190, 45, "blue"},                                      // quad, outside the clip
        {100, 90, "blue"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(At(pixels, p.x, p.y), p.want) << p.x << "," << p.y;
    // The shared GUI texture material is asked for even when a material is given; the test has no
    // resource file.
    for (const std::string& error : LoggedErrors())
        EXPECT_EQ(error, "The resource Internal-GUITexture.shader could not be loaded from the resource file!");
}
}  // namespace
