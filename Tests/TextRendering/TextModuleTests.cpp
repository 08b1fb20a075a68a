// The text module's cache of text meshes, its caret queries and its life, over DejaVu Sans at 16
// px ('I' 5 wide, lines 19 high snapped) and 64 px ('I' 19 wide).
#include <string>
#include <vector>

#include "Tests/TextRendering/FontTestSupport.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Time/TimeManager.h"

using namespace font_test;
using TextRendering::TextMeshGenerator;
using TextRendering::TextRenderingModule;

namespace
{
// Turns each byte into one 16-bit unit, so the indices the tests use match character positions for
// plain ASCII text alone.
std::vector<uint16_t> ModuleUnits(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

class TextModuleTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        SetManagerByIndex(kTimeManager, time);
        TextRendering::StartTextRenderingModule();
        font = NewDynamicFont();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the module stops while the time manager is still registered and
        // the font still exists. A test that stops the module itself starts it again before it
        // ends, so there is a running one here.
        TextRendering::StopTextRenderingModule();
        SetManagerByIndex(kTimeManager, nullptr);
        FontTest::TearDown();
    }
    // Dereferences the published pointer, which is null once the module has stopped, so call it
    // only between start and stop.
    ITextRendering& Module() { return *GetITextRendering(); }
    // Asks the cache for a generator with fixed layout arguments, among them a tab size of 4. The
    // units die on return. The result belongs to the cache, which may drop it on a flush or after
    // some unused frames, so don't keep it across those.
    TextMeshGenerator* Get(const std::string& text, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255), int anchor = 0, int size = 16)
    {
        const std::vector<uint16_t> units = ModuleUnits(text);
        return Module().GetTextMeshGenerator(units.data(), static_cast<int32_t>(units.size()), font, anchor, 3, false, true, color, 0.0f, 4.0f,
                                             1.0f, 1.0f, size, 0);
    }
    void NextFrames(int count)
    {
        for (int k = 0; k < count; ++k)
        {
            time->Update();
            // Hook 19 is the one the module installs, and it ages the cache. It runs after the
            // clock has moved, so ages are measured against the new frame count.
            GetPlayerLoopHooks().Call(19, 0);
        }
    }

    TimeManager* time = nullptr;
    TextRenderingPrivate::Font* font = nullptr;
};
}  // namespace

TEST_F(TextModuleTest, PublishedWithItsHooks)
{
    ASSERT_NE(GetITextRendering(), nullptr);
    EXPECT_NE(GetPlayerLoopHooks().hooks[19], nullptr);
    EXPECT_NE(GetFontNotificationHooks().flushTextMeshGenerators, nullptr);
    EXPECT_NE(GetFontNotificationHooks().textureRebuilt, nullptr);
    TextRendering::StopTextRenderingModule();
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().hooks[19], nullptr);
    EXPECT_EQ(GetFontNotificationHooks().flushTextMeshGenerators, nullptr);
    // TearDown stops the module again and expects one to be running.
    TextRendering::StartTextRenderingModule();
}

TEST_F(TextModuleTest, ColourAloneMakesASecondGeneratorAndTheSameRequestGetsTheFirst)
{
    TextMeshGenerator* white = Get("II");
    TextMeshGenerator* red = Get("II", ColorRGBA32(255, 0, 0, 255));
    ASSERT_NE(white, nullptr);
    EXPECT_NE(white, red);
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 2u);
    // Moves the clock on, so that the frame check below shows the cache hit renewed the stamp and
    // isn't just reading the one from creation.
    NextFrames(1);
    EXPECT_EQ(Get("II"), white);
    EXPECT_EQ(white->lastUsedFrame, time->GetFrameCount());
    // Anchor 9 matches any anchor.
    EXPECT_EQ(Get("II", ColorRGBA32(255, 255, 255, 255), 9), white);
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 2u);
}

TEST_F(TextModuleTest, TheMeshHoldsTheLaidOutQuads)
{
    TextMeshGenerator* g = Get("II");
    Mesh* mesh = g->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 61);
    EXPECT_EQ(mesh->GetVertexCount(), 12u);
    std::vector<uint32_t> indices;
    mesh->GetIndices(indices, 0);
    // A quad starting at vertex b gives b+1, b+2, b and b+2, b+3, b. The mesh has 12 vertices
    // because the end marker has a quad too, but vertices 8 to 11 get no indices and are never
    // drawn.
    const std::vector<uint32_t> expected = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    EXPECT_EQ(indices, expected);
    EXPECT_EQ(g->rect, Rectf(0.0f, 0.0f, 10.0f, 19.0f));
    // The box comes from the 10 x 19 rectangle: its centre is at 10 / 2 = 5, and the extent is
    // half the height, 19 / 2 = 9.5.
    EXPECT_EQ(mesh->GetLocalAABB().m_Center.x, 5.0f);
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent.y, 9.5f);
}

TEST_F(TextModuleTest, GeneratorsUnusedForMoreThanFiveFramesGo)
{
    TextMeshGenerator* kept = Get("kept");
    Get("gone");
    // The second request in the same frame finds the generator just made. The mesh's instance ID
    // is kept instead of a pointer because the mesh will be destroyed, and looking up a dead ID
    // gives null.
    const int32_t gone = Get("gone")->mesh.GetInstanceID();
    NextFrames(1);
    // Used one frame later than "gone", so at the last check "kept" is 5 frames old and stays
    // while "gone" is 6 and goes.
    Get("kept");
    // "gone" was last used 5 frames before, then 6.
    NextFrames(4);
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 2u);
    NextFrames(1);
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 1u);
    EXPECT_EQ(Object::IDToPointer(gone), nullptr);
    EXPECT_EQ(Get("kept"), kept);
}

TEST_F(TextModuleTest, SceneLoadAndShutdownEmptyTheCache)
{
    const int32_t mesh = Get("II")->mesh.GetInstanceID();
    Get("I");
    GetGlobalCallbacks().didLoadLevel.Invoke();
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 0u);
    // The mesh goes with its generator: emptying the cache must not leave mesh objects alive.
    EXPECT_EQ(Object::IDToPointer(mesh), nullptr);
    Get("II");
    // The player's shutdown step.
    GetITextRendering()->FlushTextMeshGenerators();
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 0u);
    Get("II");
    TextRendering::StopTextRenderingModule();
    // The count is static, so it can be read with no module published.
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 0u);
    TextRendering::StartTextRenderingModule();
}

TEST_F(TextModuleTest, CursorIndexAndPosition)
{
    // Positions: (0, 0) (5, 0) (10, 0), then (0, 19) (5, 19) (10, 19).
    TextMeshGenerator* g = Get("II\nII");
    const Rectf rect(0.0f, 0.0f, 100.0f, 100.0f);
    EXPECT_EQ(Module().GetCursorIndex(*g, rect, Vector2f(-50.0f, 5.0f)), 0);
    // Far to the right stays on the line the y picks: index 2 is the line break at x = 10, not the
    // end of the text.
    EXPECT_EQ(Module().GetCursorIndex(*g, rect, Vector2f(500.0f, 5.0f)), 2);
    EXPECT_EQ(Module().GetCursorIndex(*g, rect, Vector2f(500.0f, 25.0f)), 5);
    // y = 25 lies past 19, so the second line, which starts at index 3; x = 6 is nearest to the
    // position at 5, so index 4.
    EXPECT_EQ(Module().GetCursorIndex(*g, rect, Vector2f(6.0f, 25.0f)), 4);
    // The rectangle's corner is added to the stored position: (5, 19) + (10, 20) = (15, 39).
    const Vector2f p = Module().GetCursorPosition(*g, Rectf(10.0f, 20.0f, 100.0f, 100.0f), 4);
    EXPECT_EQ(p.x, 15.0f);
    EXPECT_EQ(p.y, 39.0f);
    // Indices outside the text are clamped: -3 to the first position, 99 to the last one, index 5
    // at x = 10.
    EXPECT_EQ(Module().GetCursorPosition(*g, rect, -3).x, 0.0f);
    EXPECT_EQ(Module().GetCursorPosition(*g, rect, 99).x, 10.0f);
}

TEST_F(TextModuleTest, CharacterIndexAtWidth)
{
    const std::vector<uint16_t> units = ModuleUnits("IIII");
    // Two characters take 38 and three take 57, so 50 gives 2. The answer is how many fit whole,
    // not the nearest edge, which would be 57. A width beyond the text's 76 gives its length, 4.
    EXPECT_EQ(Module().GetCharacterIndexAtWidth(font, units.data(), 4, 64, 0, 50.0f), 2);
    EXPECT_EQ(Module().GetCharacterIndexAtWidth(font, units.data(), 4, 64, 0, 500.0f), 4);
}

TEST_F(TextModuleTest, AFontRebuildFlushesTheCache)
{
    Get("II");
    // Loading the font again drops generators laid out with its old data, so pointers taken before
    // it must be fetched anew.
    font->OnAfterLoad(0);
    EXPECT_EQ(TextRenderingModule::GetCachedGeneratorCount(), 0u);
}

TEST_F(TextModuleTest, TabSizeZeroStopsOnePixelApart)
{
    const std::vector<uint16_t> units = ModuleUnits("I\tI");
    // Called directly because Get always passes a tab size of 4. The first 'I' ends at 5, the next
    // stop is at 6, and the second 'I' runs from there to 11.
    TextMeshGenerator* g = Module().GetTextMeshGenerator(units.data(), 3, font, 0, 0, false, true, ColorRGBA32(255, 255, 255, 255), 0.0f, 0.0f, 1.0f,
                                                         1.0f, 16, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->characterPositions.size(), 4u);
    EXPECT_EQ(g->characterPositions[2].x, 6.0f);
    EXPECT_EQ(g->characterPositions[3].x, 11.0f);
}

TEST_F(TextModuleTest, AFixedFontDropsSizeAndStyleWithAWarningOnce)
{
    font = NewFont();
    // Starts from an empty log so that the count below covers these two requests alone.
    LoggedLines().clear();
    TextMeshGenerator* g = Get("I", ColorRGBA32(255, 255, 255, 255), 0, 20);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->fontSize, 0);
    // Sizes 20 and 30 are both replaced by 0 before the lookup, so the second request matches the
    // first generator.
    EXPECT_EQ(Get("I", ColorRGBA32(255, 255, 255, 255), 0, 30), g);
    int warnings = 0;
    for (const LoggedLine& line : LoggedLines())
        warnings += line.message == "Font size and style overrides are only supported for dynamic fonts." ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}
