#include "Runtime/Graphics/GfxDevice.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
class PlayerSettingsTest : public ObjectModelTest
{
protected:
    PlayerSettings* Make() { return NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject); }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ObjectModelTest::TearDown();
    }
};

// Every field in stored order, with values unlike the defaults where the field is one a reader
// looks at. `submitAnalytics` is false, the cursor references instance 77.
ByteFixture StoredPlayerSettings()
{
    ByteFixture f;
    f.Bool(true).Align();                       // AndroidProfiler
    f.Int(2).Int(1);                            // defaultScreenOrientation, targetDevice
    f.Bool(true).Align();                       // useOnDemandResources
    f.Int(30);                                  // accelerometerFrequency
    f.String("Company").String("Product");
    f.Ref(77).Float(1.5f).Float(2.5f).Ref(0);   // defaultCursor, cursorHotspot, VR splash
    f.Int(800).Int(600).Int(640).Int(480);      // screen sizes
    f.Int(2).Int(0).Int(1);                     // rendering paths, colour space
    f.Bool(false).Bool(true).Bool(true).Align(); // MT, mobile MT, stereoscopic
    f.Int(3).Int(4).Int(1).Int(0);              // activity indicators, background behaviour, dialog
    f.Bool(false);                              // iosAllowHTTPDownload
    f.Bool(true).Bool(false).Bool(true).Bool(false);  // auto-rotation flags
    f.Bool(false).Bool(false).Bool(true).Align();     // OS autorotation, 32-bit buffer, no depth
    f.Bool(false).Bool(false).Bool(true).Bool(true);  // full screen, native, runInBackground, single screen
    f.Bool(true).Bool(true).Bool(false);              // iPod music, recording, submitAnalytics
    for (int i = 0; i < 12; ++i)                      // usePlayerLog .. visibleInBackground
        f.Bool(i % 2 == 1);
    f.Bool(false).Align();                            // allowFullscreenSwitch
    f.Int(5).Int(6).Int(7);                           // fullscreen modes
    f.UInt(0xDEADBEEF).Bool(true).Align().Bool(true).Align().Bool(true).Align();
    f.Bool(true).Bool(false).Bool(true).Bool(true).Bool(true).Align();  // 3DS flags .. ignoreAlphaClear
    f.Int(8).Ref(91).Int(9).Int(10).Bool(false).Align();                // xbox one .. psp2AcquireBGM
    f.Int(11).Int(12);
    for (int i = 0; i < 5; ++i)
        f.Bool(true);
    f.Bool(false).Align().Int(13);                                      // screen capture, controller count
    f.Bool(true).Bool(false).Bool(true).Bool(false).Bool(true).Align(); // aspect ratios
    f.String("org.palvo.app").String("2.0");
    f.Int(2).Ref(5).Ref(6);                                             // preloadedAssets
    f.Bool(true).Bool(true).Bool(true).Align().Bool(true).Align();
    f.String("cloud").String("proj").String("org").Bool(true);
    return f;
}
}

TEST_F(PlayerSettingsTest, StoredFieldsReadWithBothReadersAndWriteBackUnchanged)
{
    const Bytes bytes = StoredPlayerSettings().bytes;
    PlayerSettings* streamed = Make();
    ReadObjectStreamed(*streamed, bytes);
    PlayerSettings* checked = Make();
    ReadObjectAgainstTree(*checked, TreeOf(*checked), bytes);
    for (PlayerSettings* s : {streamed, checked})
    {
        EXPECT_TRUE(s->AndroidProfiler);
        EXPECT_EQ(s->defaultScreenOrientation, 2);
        EXPECT_EQ(s->accelerometerFrequency, 30);
        EXPECT_EQ(s->companyName, "Company");
        EXPECT_EQ(s->productName, "Product");
        EXPECT_EQ(s->defaultCursor.GetInstanceID(), 77);
        EXPECT_EQ(s->cursorHotspot, Vector2f(1.5f, 2.5f));
        EXPECT_EQ(s->defaultScreenWidth, 800);
        EXPECT_EQ(s->defaultScreenHeightWeb, 480);
        EXPECT_EQ(s->m_MobileRenderingPath, 0);
        EXPECT_EQ(s->m_ActiveColorSpace, 1);
        EXPECT_EQ(s->iosAppInBackgroundBehavior, 1);
        EXPECT_TRUE(s->GetAutoRotationAllowed(0));
        EXPECT_FALSE(s->GetAutoRotationAllowed(1));
        EXPECT_TRUE(s->GetAutoRotationAllowed(2));
        EXPECT_FALSE(s->GetAutoRotationAllowed(3));
        EXPECT_TRUE(s->disableDepthAndStencilBuffers);
        EXPECT_TRUE(s->runInBackground);
        EXPECT_TRUE(s->overrideIPodMusic);
        EXPECT_TRUE(s->prepareIOSForRecording);
        EXPECT_FALSE(s->GetSubmitAnalytics());
        EXPECT_FALSE(s->usePlayerLog);
        EXPECT_TRUE(s->gpuSkinning);
        EXPECT_EQ(s->xboxSpeechDB, 0xDEADBEEFu);
        EXPECT_EQ(s->ps3SplashScreen.GetInstanceID(), 91);
        EXPECT_EQ(s->wiiUControllerCount, 13);
        EXPECT_FALSE(s->m_SupportedAspectRatios.ratio5x4);
        EXPECT_TRUE(s->m_SupportedAspectRatios.others);
        EXPECT_EQ(s->bundleIdentifier, "org.palvo.app");
        EXPECT_EQ(s->bundleVersion, "2.0");
        ASSERT_EQ(s->preloadedAssets.size(), 2u);
        EXPECT_EQ(s->preloadedAssets[1].GetInstanceID(), 6);
        EXPECT_TRUE(s->virtualRealitySupported);
        EXPECT_EQ(s->cloudProjectId, "cloud");
        EXPECT_EQ(s->organizationId, "org");
        EXPECT_TRUE(s->cloudEnabled);
    }
    // Options for other platforms come back exactly as stored.
    EXPECT_EQ(WriteObject(*streamed), bytes);
    EXPECT_EQ(WriteObject(*checked), bytes);
}

TEST_F(PlayerSettingsTest, OlderFieldNamesAreReadIntoTheCurrentFields)
{
    PlayerSettings* settings = Make();
    TypeTree stored = TreeOf(*settings);
    const std::pair<const char*, const char*> renames[] = {{"submitAnalytics", "enableHWStatistics"},
                                                          {"bundleIdentifier", "iPhoneBundleIdentifier"},
                                                          {"defaultScreenWidthWeb", "defaultWebScreenWidth"}};
    for (const auto& [current, old] : renames)
        stored[FindNode(stored, current)].name = old;
    ByteFixture f = StoredPlayerSettings();
    ReadObjectAgainstTree(*settings, stored, f.bytes);
    EXPECT_FALSE(settings->submitAnalytics);
    EXPECT_EQ(settings->bundleIdentifier, "org.palvo.app");
    EXPECT_EQ(settings->defaultScreenWidthWeb, 640);

    // A field the stored tree lacks keeps its value.
    PlayerSettings* other = Make();
    other->productName = "kept";
    const TypeTree full = TreeOf(*other);
    ReadObjectAgainstTree(*other, WithoutNode(full, FindNode(full, "productName")), [] {
        ByteFixture g = StoredPlayerSettings();
        // Remove "Product" (4-byte length and 8 bytes) that follows "Company".
        const size_t at = 4 + 4 + 4 + 4 + 4 + 4 + 8;
        g.bytes.erase(g.bytes.begin() + static_cast<long>(at), g.bytes.begin() + static_cast<long>(at + 12));
        return g.bytes;
    }());
    EXPECT_EQ(other->productName, "kept");
    EXPECT_EQ(other->companyName, "Company");
    EXPECT_EQ(other->defaultCursor.GetInstanceID(), 77);
}

TEST_F(PlayerSettingsTest, AResetRestoresTheDefaultsButNotTheNames)
{
    PlayerSettings* settings = Make();
    ReadObjectStreamed(*settings, StoredPlayerSettings().bytes);
    settings->ResetToDefaults();
    EXPECT_EQ(settings->defaultScreenOrientation, 4);
    for (uint32_t orientation = 0; orientation < 4; ++orientation)
        EXPECT_TRUE(settings->GetAutoRotationAllowed(orientation));
    EXPECT_EQ(settings->defaultScreenWidth, 1024);
    EXPECT_EQ(settings->defaultScreenHeight, 768);
    EXPECT_EQ(settings->accelerometerFrequency, 60);
    EXPECT_EQ(settings->bundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(settings->bundleVersion, "1.0");
    EXPECT_EQ(settings->defaultCursor.GetInstanceID(), 0);
    EXPECT_TRUE(settings->submitAnalytics);
    EXPECT_FALSE(settings->runInBackground);
    // Not reset.
    EXPECT_EQ(settings->companyName, "Company");
    EXPECT_EQ(settings->productName, "Product");
    EXPECT_EQ(settings->ps3SplashScreen.GetInstanceID(), 91);
    EXPECT_FALSE(settings->m_SupportedAspectRatios.ratio5x4);
    EXPECT_EQ(settings->preloadedAssets.size(), 2u);
    EXPECT_EQ(settings->cloudProjectId, "cloud");
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColourSpace)
{
    PlayerSettings* settings = Make();
    const struct
    {
        int32_t path, space, expectedPath, expectedSpace;
    } cases[] = {{-2, 5, 0, 1}, {7, -3, 3, 0}, {2, 1, 2, 1}};
    for (const auto& c : cases)
    {
        settings->m_RenderingPath = c.path;
        settings->m_ActiveColorSpace = c.space;
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_RenderingPath, c.expectedPath);
        EXPECT_EQ(settings->m_ActiveColorSpace, c.expectedSpace);
    }
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(PlayerSettingsTest, AnOrientationOutOfRangeIsReportedAndRefused)
{
    PlayerSettings* settings = Make();
    for (uint32_t orientation : {4u, 0xFFFFFFFFu})
    {
        LoggedLines().clear();
        EXPECT_FALSE(settings->GetAutoRotationAllowed(orientation));
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"orientation out of range"});
    }
}

TEST_F(PlayerSettingsTest, ColourSpaceIsGammaWithoutSRGBSupportAndUnknownWithoutSettings)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), -1);
    PlayerSettings* settings = Make();
    settings->m_ActiveColorSpace = 1;
    SetManagerByIndex(kPlayerSettings, settings);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // No device reports sRGB support yet, so the stored linear space is not used.
    EXPECT_EQ(settings->GetDesiredColorSpace(), 0);
    EXPECT_EQ(GetActiveColorSpace(), 0);
    EXPECT_EQ(GetCachedActiveColorSpace(), 0);
    SetManagerByIndex(kPlayerSettings, nullptr);
}
