/*
 * Checks what the platform answers from the app's Info.plist and about the system version. The
 * fixture points the bundle path at a fresh folder; a test writes Info.plist there, and the first
 * question reads it. What was read is kept outside the fixture, so a test that rewrites the file
 * resets the dictionary before it expects new answers. The version test changes shared flags too,
 * and its closing check relies on the version its table set last.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Application/InfoDictionary.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
const char kInfo[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>
  <key>Palvo_LoadingActivityIndicatorStyle</key><integer>-1</integer>
  <key>UIStatusBarHidden</key><false/>
  <key>UISupportedInterfaceOrientations</key>
  <array>
    <string>UIInterfaceOrientationPortrait</string>
    <integer>3</integer>
    <string>UIInterfaceOrientationLandscapeLeft</string>
  </array>
</dict>
</plist>
)";

class InfoDictionaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is set before the reset, so that the next question finds nothing left from an
        // earlier test and looks in this folder.
        PalvoSetBundlePath(folder.Path());
        PlatformResetInfoDictionary();
    }
    void TearDown() override
    {
        PlatformResetInfoDictionary();
        PalvoSetBundlePath("");
    }
    TestFolder folder;
};

TEST_F(InfoDictionaryTest, ReadsTheBundlesInfoPlistOnce)
{
    WriteText(folder / "Info.plist", kInfo);
    std::string name;
    ASSERT_TRUE(PlatformInfoString("UILaunchStoryboardName", name));
    EXPECT_EQ(name, "LaunchScreen-iPhone");
    int64_t style = 0;
    ASSERT_TRUE(PlatformInfoInteger("Palvo_LoadingActivityIndicatorStyle", style));
    EXPECT_EQ(style, -1);
    // Starts as the opposite of the plist's value, so an answer that wrote nothing would show.
    bool hidden = true;
    ASSERT_TRUE(PlatformInfoBoolean("UIStatusBarHidden", hidden));
    EXPECT_FALSE(hidden);
    // The array's middle element is the integer 3; it is left out and the two strings keep their
    // order.
    EXPECT_EQ(PlatformInfoStringArray("UISupportedInterfaceOrientations"),
              (std::vector<std::string>{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}));
    // A key of another type, or absent, answers nothing.
    EXPECT_FALSE(PlatformInfoString("Palvo_LoadingActivityIndicatorStyle", name));
    EXPECT_FALSE(PlatformInfoInteger("UIStatusBarStyle", style));

    // Read once: a changed file is not seen until the dictionary is forgotten.
    WriteText(folder / "Info.plist", "<plist><dict/></plist>");
    EXPECT_TRUE(PlatformInfoString("UILaunchStoryboardName", name));
    PlatformResetInfoDictionary();
    EXPECT_FALSE(PlatformInfoString("UILaunchStoryboardName", name));
}

TEST_F(InfoDictionaryTest, MissingIsEmptyWithoutAMessage)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformInfoDictionary().dictionary.size(), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(InfoDictionaryTest, DamagedSaysSoOnceAndIsEmpty)
{
    // Cut off inside the dictionary, no XML, and a complete list whose root is an array instead of
    // a dictionary.
    for (const char* text : {"<plist><dict><key>a</key>", "not xml at all", "<plist><array><string>x</string></array></plist>"})
    {
        SCOPED_TRACE(text);
        WriteText(folder / "Info.plist", text);
        PlatformResetInfoDictionary();
        ::testing::internal::CaptureStderr();
        std::string value;
        EXPECT_FALSE(PlatformInfoString("UILaunchStoryboardName", value));
        // Asking again must add no second message: a failed read is remembered as well.
        EXPECT_FALSE(PlatformInfoString("UILaunchStoryboardName", value));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Info.plist"), std::string::npos) << said;
        // The first newline is the last character, so exactly one line was printed. An empty
        // string would pass here, npos on both sides, but not the check above.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

TEST(PropertyListTest, RefusesDeepNesting)
{
    std::string xml = "<plist>";
    for (int i = 0; i < 100; ++i)
        xml += "<array>";
    for (int i = 0; i < 100; ++i)
        xml += "</array>";
    xml += "</plist>";
    PlatformPropertyList list;
    std::string error;
    EXPECT_FALSE(PlatformParsePropertyList(xml, list, error));
    EXPECT_EQ(list.type, PlatformPropertyList::kNone);
}

TEST(SystemVersionTest, FlagsCompareNumerically)
{
    const struct
    {
        const char* version;
        bool flags[6];  // 7.0 8.0 8.1 8.2 9.0 9.1
    } kCases[] = {
        {"9.0", {true, true, true, true, true, false}},
        {"10.2", {true, true, true, true, true, true}},
        {"8.4", {true, true, true, true, false, false}},
        {"8.10", {true, true, true, true, false, false}},
        {"9", {true, true, true, true, true, false}},
        {"7.0", {true, false, false, false, false, false}},
        {"6.1.3", {false, false, false, false, false, false}},
        {"9.3", {true, true, true, true, true, true}},
    };
    // Parts compare as numbers: 8.10 is newer than 8.2 because 10 exceeds 2, though text order
    // says otherwise. A missing part counts as 0, so 9 reaches 9.0 but not 9.1.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(PlatformSetSystemVersion(c.version));
        const bool got[6] = {IsIOS70OrNewer, IsIOS80OrNewer, IsIOS81OrNewer, IsIOS82OrNewer, IsIOS90OrNewer, IsIOS91OrNewer};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.flags[i]) << i;
        EXPECT_STREQ(PlatformGetPhoneSystemVersion(), c.version);
    }
    for (const char* bad : {"", "x", "9.", ".9", "9..1", "9.3a", "-9"})
    {
        EXPECT_FALSE(PlatformIsSystemVersion(bad)) << bad;
        EXPECT_FALSE(PlatformSetSystemVersion(bad)) << bad;
    }
    // The table's last version is still in force; the refused ones changed nothing.
    EXPECT_STREQ(PlatformGetPhoneSystemVersion(), "9.3");
    // Twenty digits do not fit in 64 bits, yet the part must still rank above 10.
    EXPECT_EQ(PlatformCompareSystemVersions("99999999999999999999.0", "10.0"), 1);
}
}
