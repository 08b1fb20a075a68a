// Styles on the recording device: which state draws, the nine-part background and its colour,
// image and text placement, clipping, the text-editing quads; measuring over DejaVu Sans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tests/Shaders/RecordingShaderFixture.h"
#include "Tests/TextRendering/FontTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Slot of the clip texture's matrix among the device's built-in matrices; the recorder copies it
// at each draw, and the clipping test reads it again to see that the clip was put back.
constexpr int kClipMatrix = 13;

// Mirrors the byte layout of one GUI vertex as it is written to the dynamic chunk. Quads() copies
// raw bytes into it and divides by its size, so field order and size have to follow the vertex
// format the drawing code writes; otherwise both counts and positions come out wrong.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// Keeps, per draw, the clip texture's matrix and the view matrix it ran under.
class StyleRecordingDevice : public RecordingGfxDevice
{
public:
    StyleRecordingDevice() : RecordingGfxDevice(kRendererOpenGLES3) {}
    struct Draw
    {
        Matrix4x4f clip;
        Matrix4x4f view;
    };
    std::vector<Draw> draws;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration, const VertexChannelBindings& bindings) override
    {
        // The matrices are copied at the moment of the draw, because the code under test changes
        // them again afterwards: a clipping style puts the outer clip back once its text is drawn.
        draws.push_back(Draw{GetBuiltinParamValues().matrices[kClipMatrix], GetViewMatrix()});
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
    }
};

// Widens each char to one 16-bit unit with no decoding, which gives proper UTF-16 only for ASCII
// text.
std::vector<uint16_t> Units(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

class GUIStyleTest : public RecordingShaderFixture<StyleRecordingDevice>
{
protected:
    // The order matters. The two shaders are loaded first because ByFileID answers with their ids,
    // and the persistence hooks are set before the built-in resources are built. The clip pass
    // opens under a layout event, and the event then becomes a repaint, the type under which the
    // label and button draw.
    void SetUp() override
    {
        RecordingShaderFixture::SetUp();
        // With a lookup that finds nothing, the font name "Arial" cannot pull in an installed
        // font, so the measured widths do not depend on the machine.
        FontRasterizer::SetFindSystemFontFunction(&font_test::FindNothing);
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = 2;
        s_ClipShader = ShippedShader("Hidden/Internal-GUITextureClip")->GetInstanceID();
        s_TextShader = ShippedShader("Hidden/Internal-GUITextureClipText")->GetInstanceID();
        SetResourcePersistenceHooks(&m_Persistence);
        GetBuiltinResources().Build();
        InitializeBuiltinTextures();
        TextRendering::StartTextRenderingModule();
        StartupIMGUI();
        state = GetGUIDisplayState(0);
        // The display state keeps a pointer to the fixture's own event, so a test changes what the
        // GUI code sees just by writing event.type.
        state->SetCurrentEvent(&event, false);
        event.type = kGUILayout;
        state->clipStack.BeginClipPass(event);
        event.type = kGUIRepaint;
        font = NewDynamicFont();
        style.m_Font.SetInstanceID(font->GetInstanceID());
        // Overrides the font's own size of 16. The expected sizes follow from it: at 64 an "I" is
        // 19 wide and a line is 74.5 high.
        style.m_FontSize = 64;
        // Setup may have drawn or written chunks itself; emptying the logs lets the tests count
        // from zero.
        device.ClearCalls();
        device.chunkWrites.clear();
        device.draws.clear();
    }
    // Undoes the setup, with the clip pass closed while its event is still current. The display
    // state, the hooks and the font lookup outlive the fixture, so what points into it or was
    // replaced by it is reset here.
    void TearDown() override
    {
        state->clipStack.EndClipPass(event);
        state->SetCurrentEvent(nullptr, false);
        ShutdownIMGUI();
        TextRendering::StopTextRenderingModule();
        CleanupBuiltinTextures();
        SetResourcePersistenceHooks(nullptr);
        GetBuiltinResources().UnloadAll();
        FontRasterizer::SetFindSystemFontFunction(nullptr);
        GetFontNotificationHooks() = FontNotificationHooks{};
        RecordingShaderFixture::TearDown();
    }
    // Resolves the two file ids to the shaders loaded in SetUp and answers 0 for any other, which
    // is why the built-in font is missing in these tests. The ids are static because a plain
    // function pointer carries no fixture.
    static int32_t ByFileID(const std::string&, int64_t fileID) { return fileID == 9000 ? s_ClipShader : fileID == 9001 ? s_TextShader : 0; }
    // The test for 0 matters while the static ids are still 0: without it, id 0 would match them
    // and be reported as a shader.
    static int32_t ClassOf(int32_t id) { return id != 0 && (id == s_ClipShader || id == s_TextShader) ? 48 : -1; }
    static inline int32_t s_ClipShader = 0, s_TextShader = 0;
    ResourcePersistenceHooks m_Persistence{&ByFileID, &ClassOf};

    static Shader* ShippedShader(const char* name)
    {
        std::string text;
        Bytes blob;
        EXPECT_TRUE(GetBakedShader(name, text, blob)) << name;
        return LoadStoredShader(text, blob);
    }
    // DejaVu Sans at 16 px as a dynamic font.
    TextRenderingPrivate::Font* NewDynamicFont()
    {
        // The glyphs come from the font file's bytes in m_FontData, whatever the names say.
        // OnAfterLoad comes last, when size, names, data and texture are all in place for it.
        TextRenderingPrivate::Font* f = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
        f->ResetToDefaults();
        f->SetName("Arial");
        f->m_ConvertCase = -2;
        f->m_FontSize = 16;
        f->m_FontNames = {"Arial"};
        f->m_FontData = font_test::ReadFontFile("DejaVuSans.ttf");
        f->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
        f->OnAfterLoad(0);
        return f;
    }
    static Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1, nullptr));
        return texture;
    }
    // A null texture gives a reference with instance id 0, which the state selection treats as
    // having no background.
    static PPtr<GUIStyleReferenceTypes::Texture2D> Background(Texture2D* texture)
    {
        PPtr<GUIStyleReferenceTypes::Texture2D> p;
        p.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
        return p;
    }
    // The record borrows its characters from m_Units instead of owning them. A second call
    // replaces that buffer, so only the record made last may still be used, and none may outlive
    // the fixture.
    GUIContentRecord Text(const std::string& text)
    {
        m_Units = Units(text);
        GUIContentRecord content;
        content.text.BorrowFrom(m_Units.data(), static_cast<int32_t>(m_Units.size()));
        return content;
    }
    // One entry per DrawGUITexture: its vertices.
    std::vector<std::vector<GUIVertex>> Quads()
    {
        std::vector<std::vector<GUIVertex>> out;
        for (const RecordedChunkWrite& write : device.chunkWrites)
        {
            std::vector<GUIVertex> v(write.vertexBytes.size() / sizeof(GUIVertex));
            std::memcpy(v.data(), write.vertexBytes.data(), v.size() * sizeof(GUIVertex));
            out.push_back(v);
        }
        return out;
    }
    // (x, y, width, height) of a plain quad: vertex 2 is the top left, vertex 1 the bottom right.
    static Rectf QuadRect(const std::vector<GUIVertex>& v) { return Rectf(v[2].x, v[2].y, v[1].x - v[2].x, v[1].y - v[2].y); }
    // Counts exact matches of the whole message, not lines that merely contain the text.
    static int CountLogged(const std::string& text)
    {
        int count = 0;
        for (const LoggedLine& line : LoggedLines())
            count += line.message == text ? 1 : 0;
        return count;
    }

    GUIEventData event{0};
    GUIDisplayState* state = nullptr;
    TextRenderingPrivate::Font* font = nullptr;
    GUIStyle style;
    std::vector<uint16_t> m_Units;
};
}  // namespace

TEST_F(GUIStyleTest, OnlyStatesWithABackgroundApply)
{
    Texture2D* t = MakeTexture(4, 4);
    // The order has to match the indices of GUIStyle::GetState, since the values serve both as bit
    // numbers in the background mask and as the index of the expected state.
    enum Pick { Normal, Hover, Active, Focused, OnNormal, OnHover, OnActive, OnFocused };
    struct Case
    {
        const char* what;
        unsigned backgrounds;  // bit per state index
        bool hover, active, on, focus, disabled;
        int expected;
    };
    const unsigned all = 0xFF;
    // A press counts only together with hover, and disabling ignores hover. Where a wanted state
    // has no background the choice falls back: the mask 0xFF without bit 1 sends hover to Normal,
    // focus without a background ends at Hover even though the mouse is not over it, and "on"
    // without an on-normal background ends at Normal.
    const Case cases[] = {
        {"hovered, hover without background", all & ~(1u << Hover), true, false, false, false, false, Normal},
        {"hovered", all, true, false, false, false, false, Hover},
        {"hovered and pressed", all, true, true, false, false, false, Active},
        {"pressed without hover", all, false, true, false, false, false, Normal},
        {"focused", all, false, false, false, true, false, Focused},
        {"focused, focus without background falls to hover", all & ~(1u << Focused), false, false, false, true, false, Hover},
        {"disabled hovered", all, true, false, false, false, true, Normal},
        {"on", all, false, false, true, false, false, OnNormal},
        {"on hovered", all, true, false, true, false, false, OnHover},
        {"on focused and pressed", all, true, true, true, true, false, OnActive},
        {"on, disabled and hovered", all, true, false, true, false, true, OnNormal},
        {"on without on-normal background", all & ~(1u << OnNormal), false, false, true, false, false, Normal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUIStyle s;
        for (int i = 0; i < 8; ++i)
            s.GetState(i)->background = Background((c.backgrounds >> i) & 1u ? t : nullptr);
        state->enabled = c.disabled ? 0 : 1;
        // Addresses are compared, so the function has to return the style's own state object; an
        // equal copy would fail.
        EXPECT_EQ(&GetStyleState(s, *state, c.hover, c.active, c.on, c.focus), s.GetState(c.expected));
    }
    state->enabled = 1;
    // There are eight states, 0 to 7, and an index past either end gives null instead of a
    // neighbouring field.
    EXPECT_EQ(style.GetState(8), nullptr);
    EXPECT_EQ(style.GetOffset(4), nullptr);
    EXPECT_EQ(style.GetOffset(-1), nullptr);
}

TEST_F(GUIStyleTest, BackgroundIsANinePartImageOverTheOverflowAndHalvedWhenDisabled)
{
    Texture2D* normal = MakeTexture(16, 16);
    Texture2D* onNormal = MakeTexture(32, 32);
    style.m_Normal.background = Background(normal);
    style.m_OnNormal.background = Background(onNormal);
    style.m_Border = RectOffset{4, 4, 4, 4};
    // Left, right, top, bottom. The rect grows outwards by these: x 10 - 1 = 9, y 20 - 3 = 17,
    // width 50 + 1 + 2 = 53, height 30 + 3 + 4 = 37.
    style.m_Overflow = RectOffset{1, 2, 3, 4};
    state->backgroundColor = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);
    GUIContentRecord none;
    // The x of 10.2 checks the snapping to whole pixels: the left edge at 9.2 lands on 9 and the
    // right edge at 62.2 on 62.
    DrawStyle(style, *state, Rectf(10.2f, 20.0f, 50.0f, 30.0f), none, false, false, false, false);
    state->enabled = 0;
    // Hover is passed as true as well, yet the disabled state must win and leave only "on" to
    // choose the background.
    DrawStyle(style, *state, Rectf(10.0f, 20.0f, 50.0f, 30.0f), none, true, false, true, false);
    state->enabled = 1;
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    // Nine parts share a grid of 4 x 4 vertices, stored row by row from the bottom. Vertex 0 is
    // therefore the bottom left, 3 the bottom right and 12 the top left, while vertex 1 lies on
    // the left border line and carries its u.
    ASSERT_EQ(quads[0].size(), 16u);
    // Corners (9, 17) and (9 + 53, 17 + 37); the border is 4 / 16 of the texture's width.
    EXPECT_EQ(quads[0][12].x, 9.0f);
    EXPECT_EQ(quads[0][12].y, 17.0f);
    EXPECT_EQ(quads[0][3].x, 62.0f);
    EXPECT_EQ(quads[0][3].y, 54.0f);
    EXPECT_EQ(quads[0][1].u, 0.25f);
    // The 0.5 green becomes 0.5 * 255 = 127.5, rounded up to 128. The disabled draw gets the same
    // 128 in its alpha.
    EXPECT_EQ(quads[0][0].color, ColorRGBA32(255, 128, 255, 255));
    // Disabled and on: on-normal (4 / 32), alpha halved.
    EXPECT_EQ(quads[1][1].u, 0.125f);
    EXPECT_EQ(quads[1][0].color, ColorRGBA32(255, 128, 255, 128));
}

TEST_F(GUIStyleTest, ContentRectsForTheFourImagePositions)
{
    struct Case
    {
        const char* what;
        Rectf padded;
        Vector2f image, text;
        // Position 0 puts the image left of the text, 1 above it, 2 shows the image alone and 3
        // the text alone. Of the alignments used here, 0 is upper left, 4 the middle and 8 lower
        // right.
        int32_t position, alignment;
        Vector2f offset;
        Rectf imageRect, textRect;
        Vector2f total;
    };
    // In the first case the text starts at 10 + 16 + 1 = 27 and is centred on the image, 20 + (16
    // - 14) / 2 = 21; the total of 56 leaves the one-pixel gap out. In the second, the text takes
    // 20 of 30, so the image shrinks to 10 x 10. In the third, a 40 x 30 block is centred at (40,
    // 25), which puts the image at 40 + (40 - 16) / 2 = 52 and the text at y 25 + 16 = 41.
    const Case cases[] = {
        {"image left of text, one pixel apart", Rectf(10, 20, 100, 40), Vector2f(16, 16), Vector2f(40, 14), 0, 0, Vector2f(0, 0),
         Rectf(10, 20, 16, 16), Rectf(27, 21, 40, 14), Vector2f(56, 16)},
        {"image left, shrunk to the room the text leaves", Rectf(0, 0, 30, 40), Vector2f(16, 16), Vector2f(20, 14), 0, 0, Vector2f(0, 0),
         Rectf(0, 2, 10, 10), Rectf(11, 0, 20, 14), Vector2f(30, 14)},
        {"image above text, middle centre", Rectf(10, 20, 100, 40), Vector2f(16, 16), Vector2f(40, 14), 1, 4, Vector2f(0, 0),
         Rectf(52, 25, 16, 16), Rectf(40, 41, 40, 14), Vector2f(40, 30)},
        {"image only, shrunk to fit", Rectf(0, 0, 100, 20), Vector2f(64, 32), Vector2f(40, 14), 2, 0, Vector2f(0, 0), Rectf(0, 0, 40, 20),
         Rectf(), Vector2f(40, 20)},
        {"text only, lower right with an offset", Rectf(0, 0, 100, 20), Vector2f(64, 32), Vector2f(40, 14), 3, 8, Vector2f(3, 4), Rectf(),
         Rectf(63, 10, 40, 14), Vector2f(40, 14)},
        {"an unknown position lays out nothing", Rectf(0, 0, 100, 20), Vector2f(64, 32), Vector2f(40, 14), 4, 0, Vector2f(0, 0), Rectf(), Rectf(),
         Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The image-only case scales by 20 / 32, so 64 x 32 becomes 40 x 20 with its proportions
        // kept. For the lower right text, 100 - 40 + 3 = 63 and 20 - 14 + 4 = 10: the offset is
        // added after the alignment and may push the text out of the padded rect.
        const GUIContentRects r = CalcContentRects(c.padded, c.image, c.text, c.position, c.alignment, c.offset);
        EXPECT_EQ(r.image, c.imageRect);
        EXPECT_EQ(r.text, c.textRect);
        EXPECT_EQ(r.total.x, c.total.x);
        EXPECT_EQ(r.total.y, c.total.y);
    }
}

TEST_F(GUIStyleTest, TextIsDrawnAtItsOriginAndAClippingStyleOnlyInsideItsRect)
{
    const GUIContentRecord content = Text("II");
    // Two characters of 19 make 38. The measured height is the 74.5 line height rounded up to a
    // whole pixel, while GetStyleLineHeight returns it unrounded.
    const Vector2f size = CalcStyleSize(style, *state, content);
    EXPECT_EQ(size.x, 38.0f);
    EXPECT_EQ(size.y, 75.0f);
    EXPECT_EQ(GetStyleLineHeight(style), 74.5f);

    // Overflow: the clip texture covers the visible rect (-10000, -10000, 40000, 40000).
    DrawStyle(style, *state, Rectf(200, 540, 20, 90), content, false, false, false, false);
    ASSERT_EQ(device.draws.size(), 1u);
    // The text's origin travels in the view matrix's translation, not in the vertices.
    EXPECT_EQ(device.draws[0].view.Get(0, 3), 200.0f);
    EXPECT_EQ(device.draws[0].view.Get(1, 3), 540.0f);
    // The clip texture is 16 texels wide with a one-texel transparent border, so the clip rect
    // spans the inner 14 / 16 = 0.875 of it.
    EXPECT_FLOAT_EQ(device.draws[0].clip.Get(0, 0), 0.875f / 40000.0f);

    style.m_TextClipping = 1;
    style.m_Padding = RectOffset{1, 1, 0, 0};
    device.draws.clear();
    DrawStyle(style, *state, Rectf(300, 540, 20, 90), content, false, false, false, false);
    ASSERT_EQ(device.draws.size(), 1u);
    // The padded rect (301, 540, 18, 90).
    EXPECT_FLOAT_EQ(device.draws[0].clip.Get(0, 0), 0.875f / 18.0f);
    // The offset maps the clip's left edge, x 301, to 1 / 16 = 0.0625, just inside the border; the
    // right edge at 319 then lands on 0.9375.
    EXPECT_FLOAT_EQ(device.draws[0].clip.Get(0, 3), 0.0625f - 301.0f * 0.875f / 18.0f);
    EXPECT_FLOAT_EQ(device.draws[0].clip.Get(1, 1), 0.875f / 90.0f);
    EXPECT_FLOAT_EQ(GetGfxDevice().GetBuiltinParamValues().matrices[kClipMatrix].Get(0, 0), 0.875f / 40000.0f) << "put back after the text";

    // Outside the visible rect vertically nothing is drawn; a clip that leaves nothing draws nothing.
    device.draws.clear();
    // The visible rect starts at -10000 and is 40000 high, so it ends at y 30000, above this text.
    DrawStyle(style, *state, Rectf(0, 40000, 20, 90), content, false, false, false, false);
    // The offset moves the text to about y 50540, again past the end of the visible rect.
    style.m_ContentOffset = Vector2f(0, 50000);
    DrawStyle(style, *state, Rectf(300, 540, 20, 90), content, false, false, false, false);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(GUIStyleTest, CursorAndSelectionQuads)
{
    InitializeBuiltinTextures();
    // "II" fills a 38-wide rect: the cursor after it is drawn one pixel inside.
    const GUIContentRecord filled = Text("II");
    // Equal first and last positions mean a bare cursor and no selection. The text ends at 10 + 38
    // = 48, the rect's right edge, so the cursor moves back to 47.
    DrawStyleWithTextSelection(style, *state, Rectf(10, 20, 38, 80), filled, false, false, false, true, 2, 2, false, ColorRGBAf(1, 1, 1, 1),
                               ColorRGBAf(0.5f, 0.5f, 1, 1));
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(QuadRect(quads[0]).x, 47.0f);
    EXPECT_EQ(QuadRect(quads[0]).y, 20.0f);
    EXPECT_EQ(QuadRect(quads[0]).width, 1.0f);

    // Composition over "II": an underline at 0.95 lh - t (t = 0.03 lh = 2.235) below the line top,
    // from the first character to one pixel past the last, snapped to (10, 89, 39, 2); then the
    // cursor after it.
    device.chunkWrites.clear();
    DrawStyleWithTextSelection(style, *state, Rectf(10, 20, 38, 80), filled, false, false, false, true, 0, 2, true, ColorRGBAf(1, 1, 1, 1),
                               ColorRGBAf(0.5f, 0.5f, 1, 1));
    quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    // The underline's top is 20 + 0.95 * 74.5 - 2.235 = 88.54, which snaps to 89.
    EXPECT_EQ(QuadRect(quads[0]), Rectf(10, 89, 39, 2));
    EXPECT_EQ(QuadRect(quads[1]).x, 47.0f);

    // A selection from the first line's start to the second line's start: the first line and
    // the (empty) middle band, no last-line piece.
    device.chunkWrites.clear();
    const GUIContentRecord lines = Text("I\nI");
    // Position 2 is the second "I", since the line break counts as a character. The first line's
    // piece runs to the rect's right edge, 100 wide, and not just to the end of the 19-wide "I";
    // no cursor quad is added to a selection.
    DrawStyleWithTextSelection(style, *state, Rectf(10, 20, 100, 200), lines, false, false, false, true, 0, 2, false, ColorRGBAf(1, 1, 1, 1),
                               ColorRGBAf(0.5f, 0.5f, 1, 1));
    quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(QuadRect(quads[0]), Rectf(10, 20, 100, 75));
    EXPECT_EQ(quads[0][0].color, ColorRGBA32(128, 128, 255, 255));
    EXPECT_EQ(QuadRect(quads[1]).x, 10.0f);

    // Ending inside the second line adds the piece up to the cursor; without focus nothing.
    device.chunkWrites.clear();
    DrawStyleWithTextSelection(style, *state, Rectf(10, 20, 100, 200), lines, false, false, false, true, 0, 3, false, ColorRGBAf(1, 1, 1, 1),
                               ColorRGBAf(0.5f, 0.5f, 1, 1));
    ASSERT_EQ(Quads().size(), 3u);
    // The "I" is 19 wide and the piece reaches one pixel past it.
    EXPECT_EQ(QuadRect(Quads()[2]).width, 20.0f);
    device.chunkWrites.clear();
    // Only the focus argument differs from the call before.
    DrawStyleWithTextSelection(style, *state, Rectf(10, 20, 100, 200), lines, false, false, false, false, 0, 3, false, ColorRGBAf(1, 1, 1, 1),
                               ColorRGBAf(0.5f, 0.5f, 1, 1));
    EXPECT_TRUE(Quads().empty());
}

TEST_F(GUIStyleTest, Measuring)
{
    GUIContentRecord empty;
    const GUIContentRecord longText = Text("IIIIIIIIII");
    // Adds 1 + 2 = 3 to widths and 3 + 4 = 7 to heights.
    style.m_Padding = RectOffset{1, 2, 3, 4};

    // Only a fixed width: the height is the content's.
    style.m_FixedWidth = 100;
    EXPECT_EQ(CalcStyleSize(style, *state, longText).x, 100.0f);
    EXPECT_EQ(CalcStyleSize(style, *state, longText).y, 75.0f + 7.0f);
    // A fixed size is final: the padding is not added to it, and the width passed to
    // CalcStyleHeight no longer matters.
    style.m_FixedHeight = 20;
    EXPECT_EQ(CalcStyleSize(style, *state, longText).y, 20.0f);
    EXPECT_EQ(CalcStyleHeight(style, *state, longText, 10.0f), 20.0f);
    style.m_FixedWidth = style.m_FixedHeight = 0;

    // No text, no image: one line height plus the vertical padding.
    EXPECT_EQ(CalcStyleSize(style, *state, empty).y, 74.5f + 7.0f);
    EXPECT_EQ(CalcStyleSize(style, *state, empty).x, 3.0f);

    float minWidth = -1, maxWidth = -1;
    CalcStyleMinMaxWidth(style, *state, longText, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 190.0f + 3.0f);
    EXPECT_EQ(maxWidth, 190.0f + 3.0f);
    style.m_WordWrap = true;
    CalcStyleMinMaxWidth(style, *state, longText, minWidth, maxWidth);
    // With wrapping, the minimum is 32 unless the text itself is narrower, so the single "I" below
    // gives 19. The maximum stays the unwrapped width.
    EXPECT_EQ(minWidth, 32.0f + 3.0f);
    EXPECT_EQ(maxWidth, 190.0f + 3.0f);
    // From here on longText must not be used, as this call replaces the characters it borrows.
    const GUIContentRecord shortText = Text("I");
    CalcStyleMinMaxWidth(style, *state, shortText, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 19.0f + 3.0f);
    style.m_WordWrap = false;

    // A 64 x 32 image left of "I" (19 wide) at a maximum width of 52: the image takes the 33
    // left, 33 x 16.5, the total 52. Image only ignores the constraints.
    Texture2D* picture = MakeTexture(64, 32);
    GUIContentRecord withImage = Text("I");
    withImage.image = picture->GetInstanceID();
    style.m_Padding = RectOffset{};
    // The 0 leaves the height unconstrained. The 75-high text is taller than the 16.5-high image
    // and so decides the height.
    Vector2f size = CalcStyleSizeWithConstraints(style, *state, withImage, Vector2f(52, 0));
    EXPECT_EQ(size.x, 52.0f);
    EXPECT_EQ(size.y, 75.0f);
    style.m_FontSize = 0;
    withImage.text = UTF16String();
    // With an image present, empty text adds no line height: the picture is halved to 32 x 16 and
    // that is the whole size.
    size = CalcStyleSizeWithConstraints(style, *state, withImage, Vector2f(32, 0));
    EXPECT_EQ(size.x, 32.0f);
    EXPECT_EQ(size.y, 16.0f);
    style.m_ImagePosition = 2;
    size = CalcStyleSizeWithConstraints(style, *state, withImage, Vector2f(10, 10));
    EXPECT_EQ(size.x, 64.0f);
    EXPECT_EQ(size.y, 32.0f);
}

TEST_F(GUIStyleTest, LineHeightIsCappedAtFiveHundredPixels)
{
    TextRenderingPrivate::Font* plain = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
    plain->ResetToDefaults();
    plain->m_FontSize = 16;
    plain->m_LineSpacing = 18;
    GUIStyle s;
    s.m_Font.SetInstanceID(plain->GetInstanceID());
    s.m_FontSize = 1000;
    // The cap applies to the font size, not to the result: 1000 becomes 500, and 18 * 500 / 16 =
    // 562.5. A size of 0 means the font's own, giving its spacing of 18 unscaled.
    EXPECT_EQ(GetStyleLineHeight(s), 562.5f);
    s.m_FontSize = 0;
    EXPECT_EQ(GetStyleLineHeight(s), 18.0f);
}

TEST_F(GUIStyleTest, FontFallbacksAndAMissingFont)
{
    // No font of its own: the default font, then the built-in one, which is missing here.
    GUIStyle s;
    s.m_FontSize = 64;
    SetStyleDefaultFont(font->GetInstanceID());
    EXPECT_EQ(GetStyleFont(s), font);
    EXPECT_EQ(GetStyleLineHeight(s), 74.5f);
    SetStyleDefaultFont(0);
    LoggedLines().clear();
    EXPECT_EQ(GetStyleFont(s), nullptr);
    EXPECT_EQ(GetStyleLineHeight(s), 0.0f);
    // The font lookup and the line height each log once, so a failed lookup is tried again on
    // every request.
    EXPECT_EQ(CountLogged("Couldn't load default font or font material!"), 2);

    // Nothing drawn, text measured as empty; the background still draws.
    Texture2D* bg = MakeTexture(16, 16);
    s.m_Normal.background = Background(bg);
    const GUIContentRecord content = Text("II");
    DrawStyle(s, *state, Rectf(0, 0, 50, 50), content, false, false, false, false);
    EXPECT_EQ(Quads().size(), 1u);
    EXPECT_EQ(device.draws.size(), 1u) << "the background only";
    EXPECT_EQ(CalcStyleSize(s, *state, content).x, 0.0f);

    // A background whose texture is gone is not drawn.
    device.chunkWrites.clear();
    // The style still holds the destroyed texture's instance id; it is resolved at draw time and
    // finds nothing.
    DestroyObjectLowLevel(bg);
    DrawStyle(s, *state, Rectf(0, 0, 50, 50), content, false, false, false, false);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(GUIStyleTest, TheNativeLabelAndButtonDrawOnlyOnRepaint)
{
    style.m_Normal.background = Background(MakeTexture(16, 16));
    const GUIContentRecord content = Text("I");
    event.type = kGUILayout;
    DoLabel(*state, Rectf(0, 0, 50, 50), &content, &style);
    EXPECT_TRUE(Quads().empty());
    event.type = kGUIRepaint;
    DoLabel(*state, Rectf(0, 0, 50, 50), &content, &style);
    EXPECT_EQ(Quads().size(), 1u);
    // On a repaint the button draws itself but reports no click.
    EXPECT_FALSE(DoButton(*state, Rectf(0, 60, 50, 50), &content, &style));
    EXPECT_EQ(Quads().size(), 2u);
    EXPECT_EQ(device.draws.size(), 4u) << "two backgrounds, two texts";
}
