// The GUI layer over a test element class (drawing order, hit tests, pending changes, layers) and
// GUI texture rectangles on the recording device (pixel snapping, nine parts, the null texture).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Camera/ShippedShaderSupport.h"

namespace
{
// One list shared by all elements, so that it shows their order relative to each other. It
// outlives a test, so SetUp empties it.
std::vector<int32_t>& Drawn()
{
    static std::vector<int32_t> drawn;
    return drawn;
}

// A screen-space element covering a fixed rectangle; drawing records its ID and whether sRGB
// writes were on.
class TestGUIElement : public Behaviour, public GUIElement
{
    PALVO_DECLARE_CLASS(TestGUIElement, Behaviour, 323)
public:
    TestGUIElement(int32_t label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}
    // Activating an element does not enter it in the registry here; MakeElement() does that
    // itself, which leaves the tests in control of when a change becomes pending.
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}
    void RenderGUIElement(const Rectf& cameraRect) override
    {
        Drawn().push_back(GetInstanceID());
        lastCameraRect = cameraRect;
        // Sampled during the draw, because the layer puts the device's state back before Render()
        // returns.
        srgbWhileDrawn = GetGfxDevice().GetSRGBWrite();
    }
    // The camera's rectangle is ignored, so hit tests depend on the fixed rectangle alone.
    Rectf GetScreenRect(const Rectf&) override { return rect; }

    Rectf rect;
    Rectf lastCameraRect;
    // Starts as true, so a test that expects false also fails when the element was never drawn.
    bool srgbWhileDrawn = true;
};

// Has to match the vertex bytes that the GUI texture code writes, since Vertices() reads the
// recorded chunks through it.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

class GUITest : public ShippedShaderFixture
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<TestGUIElement>(); }
    void SetUp() override
    {
        ShippedShaderFixture::SetUp();
        Drawn().clear();
        UseCamera(300.0f, 400.0f);
        // The built-in resources hold the shipped GUI texture shader at its file ID.
        s_GUIShaderID = UseShippedShader("Hidden/Internal-GUITexture")->GetInstanceID();
        // The hooks have to be in place before Build(), which finds the shader through them.
        SetResourcePersistenceHooks(&m_Persistence);
        GetBuiltinResources().Build();
    }
    void TearDown() override
    {
        // The hooks are a member of the fixture, so the global pointer to them must not outlast
        // it.
        SetResourcePersistenceHooks(nullptr);
        GetBuiltinResources().UnloadAll();
        ShippedShaderFixture::TearDown();
    }
    // The hooks are plain function pointers without a context, hence the static functions and the
    // static shader ID. File ID 9002 resolves to the shader and other IDs to 0, meaning no object.
    static int32_t ByFileID(const std::string&, int64_t fileID) { return fileID == 9002 ? s_GUIShaderID : 0; }
    static int32_t ClassOf(int32_t id) { return id == s_GUIShaderID ? 48 : -1; }
    static inline int32_t s_GUIShaderID = 0;
    ResourcePersistenceHooks m_Persistence{&ByFileID, &ClassOf};

    // A camera with a GUI layer over the whole 300 x 400 screen.
    GUILayer* MakeLayer(uint32_t cullingMask = 0xFFFFFFFFu)
    {
        // The camera is added before the layer and gets its mask before activation, so both are
        // complete when the object becomes active. The layer draws for the camera on its own
        // object.
        Palvo::GameObject* go = MakeGameObject(0, 0.0f);
        Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->SetCullingMask(cullingMask);
        go->AddComponentInternal(camera);
        GUILayer* layer = NewObjectWithInstanceID<GUILayer>(kMemBaseObject);
        go->AddComponentInternal(layer);
        go->Activate();
        camera->OnAfterLoad(0);
        return layer;
    }
    // The local z decides the drawing order of an element on this object, and the layer is what
    // the camera's culling mask tests.
    static Palvo::GameObject* MakeGameObject(int layer, float z)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        t->SetLocalPosition(Vector3f(0.0f, 0.0f, z));
        go->AddComponentInternal(t);
        go->SetLayer(layer);
        return go;
    }
    // A registered element on that layer at local z, covering the rectangle.
    TestGUIElement* MakeElement(int layer, float z, const Rectf& rect = Rectf(0, 0, 100, 100))
    {
        Palvo::GameObject* go = MakeGameObject(layer, z);
        TestGUIElement* element = NewObjectWithInstanceID<TestGUIElement>(kMemBaseObject);
        element->rect = rect;
        go->AddComponentInternal(element);
        go->Activate();
        // This queues the addition. The element is neither drawn nor hit until some layer's next
        // Render() applies it.
        GetGUIElementRegistry()->AddElement(element->GetInstanceID());
        return element;
    }
    static Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1, nullptr));
        return texture;
    }
    std::vector<GUIVertex> Vertices() { return ChunkVertices<GUIVertex>(); }
    // Joins the 16-bit indices of the recorded chunks in write order, without adding a base
    // vertex. Rounding the byte count down to an even number keeps the copy inside the resized
    // vector.
    std::vector<uint16_t> Indices()
    {
        std::vector<uint16_t> out;
        for (const RecordedChunkWrite& write : device.chunkWrites)
        {
            const size_t first = out.size();
            out.resize(first + write.indexBytes.size() / 2);
            std::memcpy(out.data() + first, write.indexBytes.data(), write.indexBytes.size() / 2 * 2);
        }
        return out;
    }
};
}

TEST_F(GUITest, NearerElementsAreDrawnLastAndHitFirst)
{
    GUILayer* layer = MakeLayer();
    TestGUIElement* far = MakeElement(0, 1.0f);
    TestGUIElement* near = MakeElement(0, 2.0f);
    TestGUIElement* back = MakeElement(0, -3.0f, Rectf(200, 200, 50, 50));
    // Turned on beforehand so that both effects can be seen: off while the elements draw, and on
    // again afterwards.
    device.SetSRGBWrite(true);
    layer->Render();
    // Creation order was z = 1, 2, -3, but drawing goes by rising z: -3, 1, 2. The highest z comes
    // last and so lies on top.
    EXPECT_EQ(Drawn(), (std::vector<int32_t>{back->GetInstanceID(), far->GetInstanceID(), near->GetInstanceID()}));
    EXPECT_FALSE(near->srgbWhileDrawn);
    EXPECT_TRUE(device.GetSRGBWrite()) << "put back afterwards";
    EXPECT_EQ(near->lastCameraRect, Rectf(0, 0, 300, 400));
    // Both overlapping elements contain this point, and the one drawn last wins.
    EXPECT_EQ(layer->HitTest(50.0f, 50.0f), near);
    EXPECT_EQ(layer->HitTest(210.0f, 210.0f), back);
    EXPECT_EQ(layer->HitTest(150.0f, 150.0f), nullptr);
    // Half-open rectangles: x 100 is past the first two.
    EXPECT_EQ(layer->HitTest(100.0f, 50.0f), nullptr);
    // The low edges belong to the rectangle, as opposed to the high edges tested above.
    EXPECT_EQ(layer->HitTest(0.0f, 0.0f), near);
    // Outside the viewport (vx = 1 exactly) nothing is hit.
    TestGUIElement* edge = MakeElement(0, 5.0f, Rectf(0, 0, 400, 400));
    // The new element is still pending, so it needs a render before it can be hit.
    layer->Render();
    EXPECT_EQ(layer->HitTest(299.0f, 10.0f), edge);
    // The element reaches to x = 400, so its rectangle would accept this point. The viewport
    // rejects it: 300 / 300 = 1, against 299 / 300 just inside.
    EXPECT_EQ(layer->HitTest(300.0f, 10.0f), nullptr);
}

TEST_F(GUITest, EqualDepthsHitTheLowestID)
{
    GUILayer* layer = MakeLayer();
    // Same z and same rectangle, which leaves the instance ID as the one thing that can decide the
    // hit.
    TestGUIElement* a = MakeElement(0, 1.0f);
    TestGUIElement* b = MakeElement(0, 1.0f);
    layer->Render();
    // Run-time instance IDs count down: whichever has the lower one.
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), a->GetInstanceID() < b->GetInstanceID() ? a : b);
}

TEST_F(GUITest, LayerTwoIsDrawnButNeverHitAndTheMaskChoosesWhatIsDrawn)
{
    // The mask has every bit set but bit 5, so the camera does not see layer 5.
    GUILayer* layer = MakeLayer(~(1u << 5));
    TestGUIElement* ignored = MakeElement(2, 3.0f);
    TestGUIElement* hidden = MakeElement(5, 4.0f);
    TestGUIElement* plain = MakeElement(0, 1.0f);
    layer->Render();
    EXPECT_EQ(Drawn(), (std::vector<int32_t>{plain->GetInstanceID(), ignored->GetInstanceID()}));
    // The ignored element lies on top at this point with z = 3. The hit test passes over it and
    // goes on to the one at z = 1 instead of stopping.
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), plain);
    (void)hidden;
}

TEST_F(GUITest, PendingChangesWaitForTheNextRender)
{
    GUILayer* layer = MakeLayer();
    TestGUIElement* a = MakeElement(0, 1.0f);
    TestGUIElement* b = MakeElement(0, 2.0f);
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), nullptr) << "nothing applied yet";
    layer->Render();
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), b);
    // The removal is queued in the same way as an addition, so drawing and hit tests keep agreeing
    // with each other until the next render.
    GetGUIElementRegistry()->RemoveElement(b->GetInstanceID());
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), b) << "a pending removal is still hit";
    layer->Render();
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), a);
    // Adding twice keeps one; an ID whose object is gone is skipped.
    GetGUIElementRegistry()->AddElement(a->GetInstanceID());
    TestGUIElement* gone = MakeElement(0, 9.0f);
    // The ID is read before the object is destroyed, since the pointer is of no use afterwards.
    const int32_t goneID = gone->GetInstanceID();
    DestroyObjectLowLevel(gone);
    Drawn().clear();
    layer->Render();
    // The registry keeps its IDs in ascending order and still lists the destroyed one; it is
    // passed over when drawing. Taking the minimum and maximum avoids assuming which object got
    // the lower ID.
    EXPECT_EQ(GetGUIElementRegistry()->GetElements(),
              (std::vector<int32_t>{std::min(a->GetInstanceID(), goneID), std::max(a->GetInstanceID(), goneID)}));
    EXPECT_EQ(Drawn(), std::vector<int32_t>{a->GetInstanceID()});
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), a);
}

TEST_F(GUITest, ALayerWithoutACameraDrawsAndHitsNothing)
{
    // This object has a transform and a layer but no camera, so the layer has neither a mask nor a
    // viewport to work with.
    Palvo::GameObject* go = MakeGameObject(0, 0.0f);
    GUILayer* layer = NewObjectWithInstanceID<GUILayer>(kMemBaseObject);
    go->AddComponentInternal(layer);
    go->Activate();
    MakeElement(0, 1.0f);
    layer->Render();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(layer->HitTest(10.0f, 10.0f), nullptr);
}

TEST_F(GUITest, RectanglesSnapToWholePixels)
{
    Texture2D* texture = MakeTexture(16, 16);
    // Snapping is floor(x + 0.5), so halves go up for negative values too: -0.5 gives 0, while
    // -1.7 gives floor(-1.2) = -2.
    struct Case
    {
        float x;
        float snapped;
    } cases[] = {{-0.5f, 0.0f}, {1.5f, 2.0f}, {-1.7f, -2.0f}, {0.49f, 0.0f}, {2.6f, 3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        device.ClearCalls();
        // The same value serves as x and y, so one case checks both axes. With all borders at 0
        // the rectangle is a single quad. The source starts at (0.25, 0.5) with size (0.5, 0.25)
        // and so ends at (0.75, 0.75).
        DrawGUITexture(Rectf(c.x, c.x, 10.0f, 20.0f), texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
        const std::vector<GUIVertex> v = Vertices();
        ASSERT_EQ(v.size(), 4u);
        // 0 (xMin, yMax) (uMin, vMin), 1 (xMax, yMax), 2 (xMin, yMin), 3 (xMax, yMin) (uMax, vMax).
        EXPECT_EQ(v[0].x, c.snapped);
        EXPECT_EQ(v[2].y, c.snapped);
        // The far edge is rounded from its own position: for 1.5 it is floor(1.5 + 10 + 0.5) = 12.
        EXPECT_EQ(v[1].x, std::floor(c.x + 10.0f + 0.5f));
        EXPECT_EQ(v[0].y, std::floor(c.x + 20.0f + 0.5f));
        EXPECT_EQ(v[0].u, 0.25f);
        EXPECT_EQ(v[0].v, 0.5f);
        EXPECT_EQ(v[3].u, 0.75f);
        EXPECT_EQ(v[3].v, 0.75f);
        EXPECT_EQ(v[0].z, 0.0f);
        EXPECT_EQ(v[0].color, ColorRGBA32(1, 2, 3, 4));
        // The two triangles share the diagonal from vertex 1 to vertex 2.
        EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
        EXPECT_EQ(Draws().size(), 1u);
    }
}

TEST_F(GUITest, FourPixelBordersOnSixteenTexels)
{
    Texture2D* texture = MakeTexture(16, 16);
    DrawGUITexture(Rectf(10.0f, 20.0f, 64.0f, 32.0f), texture, 4, 4, 4, 4, ColorRGBA32(255, 255, 255, 255), nullptr);
    const std::vector<GUIVertex> v = Vertices();
    ASSERT_EQ(v.size(), 16u);
    // Borders are 4 pixels on screen and 4 texels in the texture: x = 10 + 4 = 14 and 74 - 4 = 70,
    // u = 4 / 16 = 0.25 and 12 / 16 = 0.75. The middle column takes up the stretching.
    const float xs[4] = {10, 14, 70, 74}, us[4] = {0, 0.25f, 0.75f, 1};
    // Rows run from the high y edge down while v rises: 20 + 32 = 52 has v = 0, and 20 has v = 1.
    const float ys[4] = {52, 48, 24, 20}, vs[4] = {0, 0.25f, 0.75f, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUIVertex& p = v[row * 4 + column];
            EXPECT_EQ(p.x, xs[column]) << row << " " << column;
            EXPECT_EQ(p.u, us[column]) << row << " " << column;
            EXPECT_EQ(p.y, ys[row]) << row << " " << column;
            EXPECT_EQ(p.v, vs[row]) << row << " " << column;
        }
    const std::vector<uint16_t> indices = Indices();
    // The 4 x 4 vertices form 3 x 3 cells of 6 indices each.
    ASSERT_EQ(indices.size(), 54u);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 4, 1, 1, 4, 5}));
    // Index 18 begins the second row of cells, after 3 x 6. Its first vertex is 4, because a row
    // of vertices is 4 wide.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 18, indices.begin() + 24), (std::vector<uint16_t>{4, 8, 5, 5, 8, 9}));
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()), (std::vector<uint16_t>{10, 14, 11, 11, 14, 15}));
    const std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].indexCount, 54u);
}

TEST_F(GUITest, TheTextureIsBoundOnTheMaterialAndANullOneDrawsNothing)
{
    Texture2D* texture = MakeTexture(16, 16);
    // A material of the test's own lets it read the properties back after the draw, which passing
    // null would not allow.
    Material* own = Material::CreateMaterial(mapper->FindShaderByName("Hidden/Internal-GUITexture"), 0);
    DrawGUITexture(Rectf(0, 0, 8, 8), texture, ColorRGBA32(255, 255, 255, 255), own);
    const ShaderPropertySheet& sheet = own->GetWritableProperties();
    const int offset = sheet.FindTextureOffset(FastPropertyName::FromString("_MainTex"));
    // A negative offset means the property is absent, so it is checked before it is used to read
    // the sheet.
    ASSERT_GE(offset, 0);
    EXPECT_EQ(sheet.GetTextureAt(offset).textureID, texture->GetTextureID());
    EXPECT_EQ(Draws().size(), 1u);

    device.ClearCalls();
    LoggedLines().clear();
    DrawGUITexture(Rectf(0, 0, 8, 8), nullptr, ColorRGBA32(255, 255, 255, 255), nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"DrawGUITexture: texture is null"});
    EXPECT_TRUE(Draws().empty());
    // The null texture is refused before any geometry is written, so no chunk is left behind
    // without a draw.
    EXPECT_TRUE(device.chunkWrites.empty());
}
