/*
 * Checks the quality and graphics settings from their stored bytes to their effect on other
 * systems. Hand-built bytes are read by a streamed reader and by one that follows a type tree,
 * older layouts included, and are written back. A level is then clamped, chosen by a stored
 * preference, or applied, which pushes values to the global texture state, the LOD group manager
 * and the screen manager's pending request. These targets are shared by the whole process, so each
 * test has to put them back. The remaining tests cover built-in shader materials, preloaded shader
 * collections and the camera registry.
 */
#include <new>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Tests/Shaders/RecordingShaderFixture.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Platform/System/PlatformSystem.h"
#include "Platform/System/PlatformUserDefaults.h"

namespace
{
class CameraSettingsTest : public ObjectModelTest
{
protected:
    void TearDown() override
    {
        // The slots hold plain pointers to objects of the test, so they are emptied before the
        // object model is torn down.
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
            SetManagerByIndex(slot, nullptr);
        // The preference lives outside the object model. Left in place, it would choose the level
        // in a later test that loads quality settings.
        PalvoDeletePreference("PalvoGraphicsQuality");
        ObjectModelTest::TearDown();
    }
    // The object has no levels yet; a test must read bytes, call ResetToDefaults or run
    // CheckConsistency before it asks for the current one.
    QualitySettings* MakeQuality() { return NewObjectWithInstanceID<QualitySettings>(kMemBaseObject); }
};

// Appends one quality level in stored field order. Both readers depend on this exact order and
// padding, so a new field has to be added here at its stored place.
void Level(ByteFixture& f, const char* name, int32_t vSync, int32_t antiAliasing)
{
    // Names vary in length, so the string is padded: the three bytes of "Low" take four, and the
    // next number starts on a boundary.
    f.String(name).Align();
    f.Int(2).Int(1).Int(2).Int(1).Int(4);                    // lights, shadows, resolution, projection, cascades
    f.Float(50.0f).Float(3.0f).Float(0.25f);                 // distance, near offset, 2-split
    f.Float(0.1f).Float(0.3f).Float(0.6f);                   // 4-split
    f.Int(2).Int(1).Int(2).Int(antiAliasing);                // blend weights, texture, aniso, AA
    f.Bool(true).Bool(false).Bool(true).Bool(false).Align(); // soft particles .. billboards
    // Six values of 4 bytes, 24 in all, beginning with the vertical-sync count. The conversion
    // test finds that count by going back 24 bytes from the end.
    f.Int(vSync).Float(1.25f).Int(1).Int(64).Int(3).Int(16);
}
}

TEST_F(CameraSettingsTest, QualityLevelsReadWithBothReadersAndGiveTheVSyncCount)
{
    ByteFixture f;
    // Current index 1, then the number of levels. After the levels comes one more number, the
    // stripped maximum LOD level.
    f.Int(1).Int(2);
    Level(f, "Low", 0, 0);
    Level(f, "High", 2, 4);
    f.Int(3);
    QualitySettings* streamed = MakeQuality();
    // The same bytes go through both readers, and the loop below holds the two objects to the same
    // values.
    ReadObjectStreamed(*streamed, f.bytes);
    QualitySettings* checked = MakeQuality();
    ReadObjectAgainstTree(*checked, TreeOf(*checked), f.bytes);
    for (QualitySettings* q : {streamed, checked})
    {
        EXPECT_EQ(q->GetCurrentIndex(), 1);
        ASSERT_EQ(q->GetLevelCount(), 2);
        EXPECT_EQ(q->GetCurrent().name, "High");
        EXPECT_EQ(q->GetCurrent().shadowCascades, 4);
        EXPECT_EQ(q->GetCurrent().shadowCascade4Split.z, 0.6f);
        EXPECT_EQ(q->GetCurrent().antiAliasing, 4);
        EXPECT_TRUE(q->GetCurrent().realtimeReflectionProbes);
        EXPECT_EQ(q->GetCurrent().asyncUploadBufferSize, 16);
        EXPECT_EQ(q->m_StrippedMaximumLODLevel, 3);
    }
    // Writing gives back the input byte for byte, padding included, so reading and writing agree
    // on the layout.
    EXPECT_EQ(WriteObject(*streamed), f.bytes);

    EXPECT_EQ(GetCurrentVSyncCount(), 0) << "no quality settings";
    SetManagerByIndex(kQualitySettings, streamed);
    EXPECT_EQ(GetCurrentVSyncCount(), 2);
    // The count is looked up at each call, so changing the index takes effect without applying the
    // settings.
    streamed->m_CurrentQuality = 0;
    EXPECT_EQ(GetCurrentVSyncCount(), 0);
    streamed->m_CurrentQuality = 7;
    EXPECT_EQ(GetCurrentVSyncCount(), 0) << "an index naming no level";
}

TEST_F(CameraSettingsTest, DefaultsAndTheConsistencyCheck)
{
    QualitySettings* q = MakeQuality();
    q->ResetToDefaults();
    ASSERT_EQ(q->GetLevelCount(), 6);
    EXPECT_EQ(q->GetCurrentIndex(), 5);
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    const int32_t vSync[] = {0, 0, 0, 1, 1, 1};
    const float lodBias[] = {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(q->m_QualitySettings[i].name, names[i]);
        EXPECT_EQ(q->m_QualitySettings[i].vSyncCount, vSync[i]);
        EXPECT_EQ(q->m_QualitySettings[i].lodBias, lodBias[i]);
    }
    // Compared exactly, so the literals carry enough digits to name the float nearest to 1/3 and,
    // below, to 1/15.
    EXPECT_EQ(q->m_QualitySettings[0].shadowCascade2Split, 0.33333334f);
    EXPECT_EQ(q->m_QualitySettings[5].shadowCascade4Split.x, 0.06666667f);
    EXPECT_EQ(q->m_QualitySettings[4].particleRaycastBudget, 1024);

    // An empty list gets one copy of "Good".
    QualitySettings* empty = MakeQuality();
    // The index 4 is out of range even after one level has been added, so the check has to bring
    // it back to 0.
    empty->m_CurrentQuality = 4;
    empty->CheckConsistency();
    ASSERT_EQ(empty->GetLevelCount(), 1);
    EXPECT_EQ(empty->GetCurrent().name, "Good");
    EXPECT_EQ(empty->GetCurrentIndex(), 0);

    // Values round down to the next supported one: 0, 2, 4 or 8 for anti-aliasing and 1, 2 or 4
    // for cascades and blend weights. So 5 samples become 4, a single sample becomes 0, and 0
    // cascades are raised to 1.
    const struct
    {
        int32_t antiAliasing, expectedAA, cascades, expectedCascades, weights, expectedWeights;
    } cases[] = {{3, 2, 3, 2, 3, 2}, {5, 4, 0, 1, 0, 1}, {16, 8, 9, 4, 7, 4}, {1, 0, 2, 2, 1, 1}};
    for (const auto& c : cases)
    {
        // The list already has its level, so the check adds none and this reference stays valid
        // across it.
        QualitySetting& level = empty->m_QualitySettings[0];
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        level.blendWeights = c.weights;
        level.shadowDistance = -1.0f;
        // Above the range, and cut to 2; the negative distance and LOD bias are raised to 0.
        level.vSyncCount = 5;
        level.lodBias = -2.0f;
        empty->CheckConsistency();
        EXPECT_EQ(level.antiAliasing, c.expectedAA);
        EXPECT_EQ(level.shadowCascades, c.expectedCascades);
        EXPECT_EQ(level.blendWeights, c.expectedWeights);
        EXPECT_EQ(level.shadowDistance, 0.0f);
        EXPECT_EQ(level.vSyncCount, 2);
        EXPECT_EQ(level.lodBias, 0.0f);
    }
    // The setter limits the value itself, without a call of CheckConsistency.
    empty->SetShadowDistance(-5.0f);
    EXPECT_EQ(empty->GetShadowDistance(), 0.0f);
}

TEST_F(CameraSettingsTest, ThePreferenceChoosesTheLevelAfterLoading)
{
    QualitySettings* q = MakeQuality();
    // The preference is an integer number; text (even of digits) reads as absent.
    const struct
    {
        PlatformDefaultsValue preference;
        int32_t loaded;
        int expected;
    } cases[] = {{PlatformDefaultsValue::Integer(9), 2, 5},      {PlatformDefaultsValue::Integer(-1), 2, 0},
                 {PlatformDefaultsValue(), 2, 2},                {PlatformDefaultsValue(), 8, 5},
                 {PlatformDefaultsValue::Integer(3, 'i'), 0, 3}, {PlatformDefaultsValue::String("3"), 1, 1}};
    for (const auto& c : cases)
    {
        q->ResetToDefaults();
        q->m_CurrentQuality = c.loaded;
        // Must be set before OnAfterLoad, which is the call that reads it.
        PlatformUserDefaults::Standard().SetValue("PalvoGraphicsQuality", c.preference);
        q->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(q->GetCurrentIndex(), c.expected) << c.preference.kind << " " << c.preference.integer << " " << c.loaded;
    }
    // Stripped maximum LOD level applies in play mode, which the player always is in.
    q->m_QualitySettings[q->m_CurrentQuality].maximumLODLevel = 1;
    // The larger of the two limits wins: 1 from the level and 2 here give 2.
    q->m_StrippedMaximumLODLevel = 2;
    EXPECT_EQ(q->GetEffectiveMaximumLODLevel(), 2);
}

TEST_F(CameraSettingsTest, OlderQualityDataIsConverted)
{
    // Version 4: the per-platform defaults come first; the mobile one becomes current, and six
    // levels get the standard names.
    QualitySettings* q = MakeQuality();
    TypeTree tree = TreeOf(*q);
    TypeTree older;
    // Only the root is copied at first. Its version is what makes the reader take the conversion
    // path.
    older.AddNode(tree[0]);
    older[0].version = 4;
    // These four numbers take the place of the single current index, as direct children of the
    // root.
    for (const char* field : {"m_DefaultStandaloneQuality", "m_DefaultWebPlayerQuality", "m_DefaultMobileQuality", "m_EditorQuality"})
    {
        TypeTreeNode node;
        node.level = 1;
        node.type = "int";
        node.name = field;
        node.byteSize = 4;
        older.AddNode(node);
    }
    // Nodes are stored parent first, so copying from here to the end brings the whole level list
    // with its children and the fields after it.
    const int levels = FindNode(tree, "m_QualitySettings");
    for (int i = levels; i < tree.NodeCount(); ++i)
        older.AddNode(tree[i]);
    ByteFixture f;
    // The third number, 4, is the mobile default and becomes the current index; the 6 after the
    // four defaults is the level count.
    f.Int(0).Int(1).Int(4).Int(5).Int(6);
    for (int i = 0; i < 6; ++i)
        Level(f, "Custom", 1, 0);
    f.Int(0);
    ReadObjectAgainstTree(*q, older, f.bytes);
    EXPECT_EQ(q->GetCurrentIndex(), 4);
    ASSERT_EQ(q->GetLevelCount(), 6);
    EXPECT_EQ(q->m_QualitySettings[0].name, "Fastest");
    EXPECT_EQ(q->m_QualitySettings[5].name, "Fantastic");
    // Conversion replaces the names alone: the distance is still the stored 50.
    EXPECT_EQ(q->m_QualitySettings[5].shadowDistance, 50.0f);

    // A level of version 1 stored a vertical-sync switch in place of the count.
    QualitySettings* v1 = MakeQuality();
    TypeTree levelTree = TreeOf(*v1);
    // Goes down step by step from the level list to its array and to the element, so that a node
    // called "data" elsewhere in the tree is not taken. The index found in the first tree fits, as
    // both trees describe the same class.
    const int element = FindNode(levelTree, "data", FindNode(levelTree, "Array", levels));
    ASSERT_GT(element, 0);
    // The version is set on the element and not on the root, so only the conversion of a single
    // level is exercised.
    levelTree[element].version = 1;
    const int vSyncNode = FindNode(levelTree, "vSyncCount", element);
    // Turns the 4-byte count into a 1-byte switch. The align flag makes the reader skip three
    // bytes of padding, without which the fields after it would be read from the wrong place.
    levelTree[vSyncNode].name = "syncToVBL";
    levelTree[vSyncNode].type = "bool";
    levelTree[vSyncNode].byteSize = 1;
    levelTree[vSyncNode].metaFlags |= kMetaFlagAlignBytes;
    ByteFixture g;
    g.Int(0).Int(1);
    Level(g, "Old", 0, 0);
    // Replace the 4-byte count by a true byte padded to 4.
    const size_t at = g.bytes.size() - 24;
    g.bytes[at] = 1;
    g.Int(0);
    ReadObjectAgainstTree(*v1, levelTree, g.bytes);
    ASSERT_EQ(v1->GetLevelCount(), 1);
    EXPECT_EQ(v1->GetCurrent().vSyncCount, 1);
    // The LOD bias is stored right after the switch, so a correct 1.25 shows that the padding was
    // skipped.
    EXPECT_EQ(v1->GetCurrent().lodBias, 1.25f);
}

TEST_F(CameraSettingsTest, GraphicsSettingsFieldsAndRecords)
{
    GraphicsSettings* graphics = NewObjectWithInstanceID<GraphicsSettings>(kMemBaseObject);
    // The mode is 1 before reading, so the 0 read below is a real change.
    EXPECT_EQ(graphics->m_Deferred.m_Mode, 1);
    ByteFixture f;
    // Each record is a mode followed by a shader reference. The IDs belong to no object; only the
    // stored numbers are compared.
    f.Int(0).Ref(11);                // m_Deferred: off
    f.Int(1).Ref(12);                // m_DeferredReflections
    f.Int(2).Ref(0);                 // m_LegacyDeferred
    f.Int(2).Ref(21).Ref(22);        // always-included shaders
    f.Int(1).Ref(31);                // preloaded collections
    f.Bool(true).Align();            // useScreenSpaceShadows
    ReadObjectStreamed(*graphics, f.bytes);
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(0).m_Mode, 0);
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(0).m_Shader.GetInstanceID(), 11);
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(1).m_Shader.GetInstanceID(), 12);
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(2).m_Mode, 2);
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(7).m_Shader.GetInstanceID(), 11) << "other kinds give the deferred record";
    EXPECT_EQ(graphics->m_AlwaysIncludedShaders.size(), 2u);
    EXPECT_EQ(graphics->m_PreloadedShaders[0].GetInstanceID(), 31);
    EXPECT_TRUE(graphics->m_ShaderSettings.useScreenSpaceShadows);
    EXPECT_EQ(WriteObject(*graphics), f.bytes);

    // A stored form without the shader settings leaves the switch off.
    GraphicsSettings* partial = NewObjectWithInstanceID<GraphicsSettings>(kMemBaseObject);
    const TypeTree full = TreeOf(*partial);
    Bytes shorter = f.bytes;
    // Cuts off the padded switch, 4 bytes at the very end. The bytes and the reduced tree must
    // lose the same field to stay in step.
    shorter.resize(shorter.size() - 4);
    ReadObjectAgainstTree(*partial, WithoutNode(full, FindNode(full, "m_ShaderSettings")), shorter);
    EXPECT_FALSE(partial->m_ShaderSettings.useScreenSpaceShadows);
    EXPECT_EQ(partial->m_AlwaysIncludedShaders.size(), 2u);

    // The reset restores the modes and the switch, and keeps the references.
    graphics->ResetFromContext();
    // The modes had been read as 0 and 2, so a 1 in both shows that the reset wrote them.
    EXPECT_EQ(graphics->m_Deferred.m_Mode, 1);
    EXPECT_EQ(graphics->m_LegacyDeferred.m_Mode, 1);
    EXPECT_FALSE(graphics->m_ShaderSettings.useScreenSpaceShadows);
    EXPECT_EQ(graphics->m_Deferred.m_Shader.GetInstanceID(), 11);
}

namespace
{
// Counts what the texture-wide pushes ask of every live texture.
class CountingTexture : public Texture
{
public:
    CountingTexture(int32_t label, ObjectCreationMode mode) : Texture(label, mode) {}
    int GetDimension() const override { return 2; }
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 4; }
    void ApplySettings() override { ++applied; }
    // Unload and upload are counted apart, since a change of the mip skip needs one of each, while
    // a change of the anisotropic mode only applies the settings again.
    void UnloadFromGfxDevice(bool) override { ++unloaded; }
    void UploadToGfxDevice() override { ++uploaded; }
    int applied = 0, unloaded = 0, uploaded = 0;
};

// Does by hand what NewObjectWithInstanceID does for the other classes here: labelled memory,
// construction in place, then an instance ID. The allocation and the constructor get the same
// label.
CountingTexture* MakeCountingTexture()
{
    void* memory = NewLabelled(sizeof(CountingTexture), kMemTexture, kDefaultMemoryAlignment, __FILE__, __LINE__);
    CountingTexture* texture = new (memory) CountingTexture(kMemTexture, kCreateObjectDefault);
    Object::AssignNewInstanceID(texture);
    return texture;
}

// Records the requests a display reset makes.
class ResetRecordingScreen : public ScreenManager
{
public:
    // Fixed values that the test can recognise in a request: 320 by 480, full screen, at 30.
    ResetRecordingScreen() : ScreenManager(320, 480) {}
    bool IsFullscreen() const override { return true; }
    Resolution GetCurrentResolution() const override { return Resolution{320, 480, 30}; }
};
}

TEST_F(CameraSettingsTest, ApplyingALevelPushesTextureAndLODGlobals)
{
    // The manager must exist before a level is applied, or its LOD values have nowhere to go.
    CreateLODGroupManager();
    CountingTexture* texture = MakeCountingTexture();
    QualitySettings* q = MakeQuality();
    q->ResetToDefaults();
    // The order of the rows matters, because the counts checked after the loop depend on the
    // change from each level to the next. Mode 0 gives the limits 1 and 1, mode 1 gives 1 and 16,
    // and mode 2 gives 9 and 16.
    const struct
    {
        int level;
        int minAniso, maxAniso, mipSkip;
        float lodBias;
    } cases[] = {{0, 1, 1, 1, 0.3f}, {2, 1, 16, 0, 0.7f}, {5, 9, 16, 0, 2.0f}, {1, 1, 1, 0, 0.4f}};
    for (const auto& c : cases)
    {
        q->m_CurrentQuality = c.level;
        // With the comparison off, no display reset is requested, so this test needs no screen
        // manager.
        q->ApplySettings(-1, false);
        int minimum = 0, maximum = 0;
        Texture::GetGlobalAnisoLimits(minimum, maximum);
        EXPECT_EQ(minimum, c.minAniso) << c.level;
        EXPECT_EQ(maximum, c.maxAniso) << c.level;
        EXPECT_EQ(GetTextureQualityMipSkip(), c.mipSkip) << c.level;
        EXPECT_EQ(GetLODGroupManager()->GetLODBias(), c.lodBias) << c.level;
    }
    // Every step changed the anisotropic mode (1 at start, then 0, 1, 2, 0); the mip skip twice (1, 0).
    EXPECT_EQ(texture->applied, 4);
    EXPECT_EQ(texture->unloaded, 2);
    EXPECT_EQ(texture->uploaded, 2);
    q->ApplySettings(-1, false);
    EXPECT_EQ(texture->applied, 4) << "an unchanged level re-applies nothing";
    EXPECT_EQ(texture->uploaded, 2);

    // The stripped maximum raises the level's in play mode, which the player always is in.
    q->m_QualitySettings[1].maximumLODLevel = 1;
    // Level 1 is still current from the last row of the loop, so this is the level whose limit was
    // just raised.
    q->ApplySettings(-1, false);
    EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), 1);
    q->m_StrippedMaximumLODLevel = 2;
    q->ApplySettings(-1, false);
    EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), 2);
    // Without the stripped limit the level's own 1 applies again, so the larger value was never
    // written into the level.
    q->m_StrippedMaximumLODLevel = 0;
    q->ApplySettings(-1, false);
    EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), 1);

    // The texture goes before the globals are put back to mode 1 and mip skip 0, so those last
    // pushes do not reach it.
    DestroyObjectLowLevel(texture);
    Texture::SetAnisotropicFilteringMode(1, true);
    Texture::SetTextureQualityMipSkip(0, false);
    DestroyLODGroupManager();
    // Without the manager the push is skipped.
    q->ApplySettings(-1, false);
}

TEST_F(CameraSettingsTest, AComparedChangeOfAntiAliasingOrVSyncResetsTheDisplay)
{
    // The factory has to be in place before the manager is created, and is removed after the
    // manager is destroyed.
    SetScreenManagerFactory([]() -> ScreenManager* { return new ResetRecordingScreen(); });
    CreateScreenManager();
    ScreenManager& screen = GetScreenManager();
    QualitySettings* q = MakeQuality();
    q->ResetToDefaults();
    // Levels 2 -> 3 differ in vSync, 3 -> 4 in anti-aliasing, 4 -> 5 in neither.
    const struct
    {
        int previous, current;
        bool compare, reset;
    } cases[] = {{2, 3, true, true}, {3, 4, true, true}, {4, 5, true, false}, {2, 3, false, false}, {9, 3, true, false}};
    for (const auto& c : cases)
    {
        q->m_CurrentQuality = c.current;
        q->ApplySettings(c.previous, c.compare);
        EXPECT_EQ(screen.GetRequestedWidth(), c.reset ? 320 : -1) << c.previous << " " << c.current;
        EXPECT_EQ(screen.GetRequestedHeight(), c.reset ? 480 : -1);
        EXPECT_EQ(screen.GetRequestedFullScreen(), c.reset ? 1 : -1);
        EXPECT_EQ(screen.GetRequestedRefreshRate(), c.reset ? 30 : -1);
        // Uses up the pending request, so that the next row starts from -1 and does not see the
        // values of this one.
        screen.ApplyRequestedResolution();
    }
    // A pending request keeps its values, full screen 0 included; the others come from the screen.
    screen.RequestResolution(-1, 200, 0, -1);
    // A field counts as missing at -1, not at 0; the pending 0 is a real wish for a window and
    // survives although the screen is full screen.
    QualitySettings::RequestDisplayReset();
    EXPECT_EQ(screen.GetRequestedWidth(), 320);
    EXPECT_EQ(screen.GetRequestedHeight(), 200);
    EXPECT_EQ(screen.GetRequestedFullScreen(), 0);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 30);
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);
}

namespace
{
// Runs on a recording GLES3 device, so shaders and materials can be made without a graphics
// context.
class BuiltinShaderMaterialTest : public RecordingShaderFixture<Gles3RecordingDevice>
{
protected:
    // Builds a shader with the given number of passes. The programs are trivial, because only the
    // pass count matters to the code under test.
    Shader* MakeShader(const char* name, int passes)
    {
        std::string text = std::string("Shader \"") + name + "\" { SubShader {";
        for (int i = 0; i < passes; ++i)
            text += R"( Pass { Program "vp" { SubProgram "gles3 " { "void main() {}" } } Program "fp" { SubProgram "gles3 " { "" } } })";
        text += " } }";
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        shader->SetScript(text);
        return shader;
    }
};
}

TEST_F(BuiltinShaderMaterialTest, TheSlotGetsAMaterialOfTheShaderOnlyWithEnoughPasses)
{
    Shader* onePass = MakeShader("Test/Deferred One", 1);
    Shader* twoPasses = MakeShader("Test/Deferred Two", 2);
    Shader* otherTwoPasses = MakeShader("Test/Deferred Other", 2);
    BuiltinShaderSettings settings;
    PPtr<Material> slot;
    // Clears what the setup and the shader parsing may have logged, so the later counts and
    // indices start from here.
    LoggedLines().clear();
    // Having no shader is a valid state: the slot stays empty and nothing is logged.
    settings.CreateMaterial(slot, 2);
    EXPECT_EQ(static_cast<Material*>(slot), nullptr) << "no shader";
    EXPECT_TRUE(LoggedLines().empty());

    settings.m_Shader.SetInstanceID(onePass->GetInstanceID());
    settings.CreateMaterial(slot, 2);
    EXPECT_EQ(static_cast<Material*>(slot), nullptr);
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0], "This custom render path shader needs to have at least 2 passes.");
    // The message carries the shader's ID, so it points at the asset to blame and not at the
    // settings.
    EXPECT_EQ(LoggedLines()[0].instanceID, onePass->GetInstanceID());

    settings.m_Shader.SetInstanceID(twoPasses->GetInstanceID());
    settings.CreateMaterial(slot, 2);
    Material* made = slot;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetShader(), twoPasses);
    EXPECT_EQ(made->GetHideFlags(), 61);
    // The slot already has a material of this shader, so the call keeps it and makes no second
    // one.
    settings.CreateMaterial(slot, 2);
    EXPECT_EQ(static_cast<Material*>(slot), made);

    // Another shader switches the material rather than replacing it.
    settings.m_Shader.SetInstanceID(otherTwoPasses->GetInstanceID());
    settings.CreateMaterial(slot, 2);
    EXPECT_EQ(static_cast<Material*>(slot), made);
    EXPECT_EQ(made->GetShader(), otherTwoPasses);

    // A refused shader leaves the material made earlier as it was, and says so every time.
    LoggedLines().clear();
    settings.m_Shader.SetInstanceID(onePass->GetInstanceID());
    // The outcome of a refusal is not remembered: each of the two calls checks the passes again
    // and logs its own error.
    settings.CreateMaterial(slot, 2);
    settings.CreateMaterial(slot, 2);
    EXPECT_EQ(LoggedErrors().size(), 2u);
    EXPECT_EQ(made->GetShader(), otherTwoPasses);
    // The same shader is accepted once a single pass is enough, and the existing material is
    // switched to it.
    settings.CreateMaterial(slot, 1);
    EXPECT_EQ(made->GetShader(), onePass);
}

TEST_F(BuiltinShaderMaterialTest, PreloadingWarmsTheListedCollectionsAndSkipsTheUnknown)
{
    GraphicsSettings* graphics = NewObjectWithInstanceID<GraphicsSettings>(kMemBaseObject);
    // Both collections are local objects known to the registry by address, so they must be
    // unregistered before the test ends.
    ShaderVariantCollection first, second;
    ShaderVariantCollection::Register(41, &first);
    ShaderVariantCollection::Register(43, &second);
    // The unknown 42 sits between the two known IDs, so a warmed second collection shows that the
    // loop went on past it.
    for (int32_t id : {41, 42, 43})
    {
        PPtr<ShaderVariantCollectionReference> reference;
        reference.SetInstanceID(id);
        graphics->m_PreloadedShaders.push_back(reference);
    }
    graphics->PreloadShaders();
    EXPECT_TRUE(first.IsWarmedUp());
    EXPECT_TRUE(second.IsWarmedUp());
    ShaderVariantCollection::Unregister(41);
    ShaderVariantCollection::Unregister(43);
}

TEST_F(CameraSettingsTest, TheGraphicsSettingsClassOwnsTheCameraRegistry)
{
    GraphicsSettings::InitializeClass();
    // The Ptr form answers null when no registry exists, which is why the check after the cleanup
    // uses it and not the reference form.
    CameraRegistry* registry = GetCameraRegistryPtr();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(&GetCameraRegistry(), registry);
    GraphicsSettings::CleanupClass();
    EXPECT_EQ(GetCameraRegistryPtr(), nullptr);
}
