/*
 * Checks which launch picture a splash screen picks for a device, what it draws, and how it
 * behaves when its files are missing or damaged. The helpers build PNG and plist files in memory,
 * and the tests write them into a temporary folder that stands in for the application bundle. A
 * test writes its files first, then shows the splash in a window of a chosen size and scale, and
 * inspects the splash, its controller or the rendered pixels. The bundle path, device model,
 * information dictionary and current splash are process-wide state, so the fixture resets them
 * around the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/InfoDictionary.h"
#include "Platform/Application/PlatformApplication.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Platform/System/PlatformDevice.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
// Appends the highest byte first, as PNG requires: 320 is 0x140 and becomes 00 00 01 40.
void PutBE32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xff);
}

// The length field counts the data alone while the checksum covers type and data, which is why
// those two are joined first. The type must have at least four characters, since exactly four are
// read.
void Chunk(std::string& png, const char* type, const std::string& data)
{
    PutBE32(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    PutBE32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit RGB PNG of one colour, put together by hand: signature, IHDR, one IDAT of rows with
// filter 0, IEND.
std::string SolidPNG(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // two. The bytes are bit depth 8, colour type 2 (RGB), then compression, filter and interlace
    // methods of 0.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(png, "IHDR", ihdr);
    std::string raw;
    for (int y = 0; y < height; ++y)
    {
        // Every row starts with its own filter byte, so the raw data is height * (1 + 3 * width)
        // bytes: 26 for a 4x2 picture.
        raw += '\0';
        for (int x = 0; x < width; ++x)
            raw += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    }
    // compressBound gives the worst case. compress then overwrites size with the real length, and
    // the string must be cut to it or the chunk would carry trailing zeros.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

// The body is pasted in unescaped, so callers pass complete key and value elements.
std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

const char kAllOrientations[] = "<key>UISupportedInterfaceOrientations</key><array>"
                                "<string>UIInterfaceOrientationPortrait</string>"
                                "<string>UIInterfaceOrientationLandscapeRight</string>"
                                "<string>UIInterfaceOrientationLandscapeLeft</string></array>";

// A bundle in the test's folder and a window on a screen of the given size; no application runs.
class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is switched before the dictionary is reset, so nothing cached from another
        // bundle path carries over into the test.
        PalvoSetBundlePath(folder.Path());
        PlatformResetInfoDictionary();
    }
    void TearDown() override
    {
        // The indicator and splash sit inside the window, so they go before the window is
        // released. The global path and device model are then cleared for the next test.
        PalvoHideActivityIndicator();
        PalvoHideSplashScreen();
        window.reset();
        PlatformResetInfoDictionary();
        PalvoSetBundlePath("");
        PalvoSetDeviceModel("");
    }
    // Width and height are in points; the scale turns them into pixels. A test that calls this
    // again hides the previous splash first.
    void Show(double width, double height, double scale)
    {
        screen = std::make_unique<PlatformScreen>(PlatformSize{width, height}, scale, true);
        window = std::make_unique<PlatformWindow>(screen.get());
        PalvoShowSplashScreen(window.get());
        ASSERT_NE(SplashScreen::Instance(), nullptr);
    }
    // Members are destroyed in reverse order, so the window goes before the screen it points to,
    // and the folder goes last.
    TestFolder folder;
    std::unique_ptr<PlatformScreen> screen;
    std::unique_ptr<PlatformWindow> window;
};

TEST(SplashNames, LaunchImageFilesByDevice)
{
    // Several rows give a scale the name does not follow literally: a 667-point phone at 3 still
    // gets @2x, a 480-point phone at 4 gets @3x, and a pad at 3 gets @2x.
    const struct
    {
        bool pad;
        double width, height, scale;
        const char* orientation;
        const char* file;
    } kCases[] = {
        {false, 375, 667, 3, "", "LaunchImage-800-667h@2x.png"},
        {false, 414, 736, 3, "-Landscape", "LaunchImage-800-Landscape-736h@3x.png"},
        {true, 768, 1024, 2, "-Portrait", "LaunchImage-700-Portrait@2x~ipad.png"},
        {false, 320, 568, 2, "", "LaunchImage-700-568h@2x.png"},
        {false, 320, 480, 1, "", "LaunchImage-700.png"},
        {false, 320, 480, 4, "", "LaunchImage-700@3x.png"},
        {true, 768, 1024, 3, "-Landscape", "LaunchImage-700-Landscape@2x~ipad.png"},
        {true, 768, 1024, 1, "-Portrait", "LaunchImage-700-Portrait~ipad.png"},
        {false, 375, 667, 2, "", "LaunchImage-800-667h@2x.png"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SplashLaunchImageFileName(c.pad, c.width, c.height, c.scale, c.orientation), c.file) << c.file;
    EXPECT_EQ(SplashLaunchImageCatalogName(true, 768, 1024), "LaunchImage~iPad");
    // Width and height are swapped here, yet the name is still 568h: the longer side decides, not
    // the height.
    EXPECT_EQ(SplashLaunchImageCatalogName(false, 568, 320), "LaunchImage~568h");
    EXPECT_EQ(SplashLaunchImageCatalogName(false, 375, 667), "LaunchImage~667h");
    EXPECT_EQ(SplashLaunchImageCatalogName(false, 414, 736), "LaunchImage~736h");
    EXPECT_EQ(SplashLaunchImageCatalogName(false, 320, 480), "LaunchImage");
}

TEST_F(SplashTest, ThePhonesLaunchImageFillsTheWindow)
{
    WriteText(folder / "Info.plist", Plist(std::string(kAllOrientations) + "<key>Palvo_LoadingActivityIndicatorStyle</key><integer>2</integer>"));
    // The picture is one flat colour, so however it is scaled to the window, each pixel should
    // keep exactly 10, 20, 30.
    WriteText(folder / "LaunchImage-700-568h@2x.png", SolidPNG(4, 2, 10, 20, 30));
    Show(320, 568, 2);
    SplashScreen* splash = SplashScreen::Instance();
    EXPECT_EQ(splash->LaunchImageName(), "LaunchImage-700-568h@2x.png");
    ASSERT_NE(splash->ImageView(), nullptr);
    ASSERT_NE(splash->ImageView()->Image(), nullptr);
    EXPECT_EQ(splash->ImageView()->Image()->width, 4);
    EXPECT_EQ(window->RootViewController(), SplashScreenController::Instance());
    // The 568-point phone with portrait and both landscapes supports portrait only.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2u);

    PalvoShowActivityIndicator(splash, 2);
    ActivityIndicator* indicator = PalvoGetActivityIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->Style(), 2);
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(indicator->Superview(), splash);
    // The indicator is centred in the splash, in points: 320 / 2 = 160 and 568 / 2 = 284.
    EXPECT_DOUBLE_EQ(indicator->Frame().x + indicator->Frame().width / 2, 160.0);
    EXPECT_DOUBLE_EQ(indicator->Frame().y + indicator->Frame().height / 2, 284.0);

    PlatformImage picture;
    ASSERT_TRUE(window->RenderPicture(picture));
    // Rendering is in pixels: 320 * 2 = 640 and 568 * 2 = 1136.
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 1136);
    size_t other = 0;
    // Steps one RGBA pixel at a time. The whole condition adds 0 or 1, so a pixel wrong in several
    // channels counts once.
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        other += picture.rgba[i] != 10 || picture.rgba[i + 1] != 20 || picture.rgba[i + 2] != 30 || picture.rgba[i + 3] != 255;
    EXPECT_EQ(other, 0u);

    PalvoHideActivityIndicator();
    EXPECT_EQ(PalvoGetActivityIndicator(), nullptr);
    PalvoHideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_TRUE(window->Subviews().empty());
    // With its subviews gone the window has nothing to draw, and rendering reports that by
    // returning false.
    EXPECT_FALSE(window->RenderPicture(picture));
}

TEST_F(SplashTest, ImageNamesFollowTheDevice)
{
    // Landscape only on the 736-point phone: orientation-aware, in landscape.
    WriteText(folder / "Info.plist", Plist("<key>UISupportedInterfaceOrientations</key><array>"
                                           "<string>UIInterfaceOrientationLandscapeLeft</string></array>"));
    Show(414, 736, 3);
    EXPECT_EQ(SplashScreen::Instance()->LaunchImageName(), "LaunchImage-800-Landscape-736h@3x.png");
    // Nothing found: an image view without an image.
    ASSERT_NE(SplashScreen::Instance()->ImageView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->Image(), nullptr);
    PalvoHideSplashScreen();

    // The model string makes this a pad. The dictionary has to be reset after the rewrite, or the
    // landscape-only list read earlier could still be in use.
    PalvoSetDeviceModel("iPad4,4");
    WriteText(folder / "Info.plist", Plist(kAllOrientations));
    PlatformResetInfoDictionary();
    Show(768, 1024, 2);
    EXPECT_EQ(SplashScreen::Instance()->LaunchImageName(), "LaunchImage-700-Portrait@2x~ipad.png");
    PalvoHideSplashScreen();

    PalvoSetDeviceModel("iPhone7,2");
    // Info.plist still lists all three orientations, but the 667-point name has no orientation
    // part, and scale 3 again ends in @2x.
    Show(375, 667, 3);
    EXPECT_EQ(SplashScreen::Instance()->LaunchImageName(), "LaunchImage-800-667h@2x.png");
}

// The two pictures differ in width, 2 against 4, so the width shows which was loaded. A catalog
// picture leaves LaunchImageName empty.
TEST_F(SplashTest, ACatalogImageComesFirst)
{
    ASSERT_TRUE(CreateDirectoryRecursive(folder / "AssetCatalog"));
    WriteText(folder / "AssetCatalog/LaunchImage~568h.png", SolidPNG(2, 2, 1, 2, 3));
    WriteText(folder / "LaunchImage-700-568h@2x.png", SolidPNG(4, 2, 10, 20, 30));
    Show(320, 568, 2);
    EXPECT_EQ(SplashScreen::Instance()->LaunchImageName(), "");
    ASSERT_NE(SplashScreen::Instance()->ImageView()->Image(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->Image()->width, 2);
}

// The nib file exists, but the plist says "LaunchScreen" rather than "LaunchScreen-iPhone", so the
// splash falls back to the launch image.
TEST_F(SplashTest, TheNibIsUsedOnlyWhenTheStoryboardNamesIt)
{
    WriteText(folder / "LaunchScreen-iPhone.nib", Plist("<key>backgroundColor</key><string>200,100,50</string>"));
    WriteText(folder / "LaunchImage-700-568h@2x.png", SolidPNG(4, 2, 10, 20, 30));
    WriteText(folder / "Info.plist", Plist("<key>UILaunchStoryboardName</key><string>LaunchScreen</string>"));
    Show(320, 568, 2);
    EXPECT_EQ(SplashScreen::Instance()->XibView(), nullptr);
    ASSERT_NE(SplashScreen::Instance()->ImageView()->Image(), nullptr);
}

TEST_F(SplashTest, TheNibMakesOneView)
{
    WriteText(folder / "LaunchScreen-iPhone.nib", Plist("<key>backgroundColor</key><string>200,100,50</string>"));
    WriteText(folder / "Info.plist",
              Plist("<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string><key>UISupportedInterfaceOrientations</key>"
                    "<array><string>UIInterfaceOrientationPortrait</string></array>"));
    // At scale 1 points and pixels coincide, hence a picture 320 wide. The nib view replaces the
    // image view, so exactly one of the two exists.
    Show(320, 568, 1);
    ASSERT_NE(SplashScreen::Instance()->XibView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView(), nullptr);
    EXPECT_DOUBLE_EQ(SplashScreen::Instance()->XibView()->Frame().height, 568.0);
    PlatformImage picture;
    ASSERT_TRUE(window->RenderPicture(picture));
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(std::vector<uint8_t>(picture.rgba.begin(), picture.rgba.begin() + 4), (std::vector<uint8_t>{200, 100, 50, 255}));
    // Read once.
    WriteText(folder / "Info.plist", Plist(""));
    // Dropping the cached dictionary shows that the storyboard name is remembered separately: the
    // plist on disk no longer has the key.
    PlatformResetInfoDictionary();
    EXPECT_STREQ(PalvoGetLaunchStoryboardName(), "LaunchScreen-iPhone");
}

TEST_F(SplashTest, ALaunchImageThatIsNoPNGShowsNothing)
{
    // The file is found by its name but cannot be decoded, so the image view is created without an
    // image.
    WriteText(folder / "LaunchImage-700-568h@2x.png", "GIF89a not a png");
    ::testing::internal::CaptureStderr();
    Show(320, 568, 2);
    std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(SplashScreen::Instance()->ImageView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->Image(), nullptr);
    // The first newline must also be the last character, so a second line of output fails the
    // check.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    PlatformImage picture;
    EXPECT_FALSE(window->RenderPicture(picture));
}

TEST_F(SplashTest, ADamagedNibSaysSoOnceAndShowsNothing)
{
    WriteText(folder / "Info.plist", Plist("<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>"));
    // The first nib is cut off before its closing tags; the second is well formed but its colour
    // has two components instead of three. Both still give a nib view, only without a background
    // colour.
    for (const char* nib : {"<plist><dict>", "<plist><dict><key>backgroundColor</key><string>1,2</string></dict></plist>"})
    {
        WriteText(folder / "LaunchScreen-iPhone.nib", nib);
        ::testing::internal::CaptureStderr();
        Show(320, 568, 2);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(SplashScreen::Instance()->XibView(), nullptr);
        EXPECT_FALSE(SplashScreen::Instance()->XibView()->HasBackgroundColor());
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        // Hiding here lets the next pass build a new splash from the rewritten nib.
        PalvoHideSplashScreen();
    }
}

TEST_F(SplashTest, ANegativeStyleShowsNoIndicator)
{
    Show(320, 568, 2);
    // A negative style means no indicator, while 0 is a real style. A later call with another
    // style neither replaces nor restyles the existing indicator.
    PalvoShowActivityIndicator(SplashScreen::Instance(), -1);
    EXPECT_EQ(PalvoGetActivityIndicator(), nullptr);
    PalvoShowActivityIndicator(SplashScreen::Instance(), 0);
    ActivityIndicator* first = PalvoGetActivityIndicator();
    ASSERT_NE(first, nullptr);
    PalvoShowActivityIndicator(SplashScreen::Instance(), 1);  // one at a time
    EXPECT_EQ(PalvoGetActivityIndicator(), first);
    EXPECT_EQ(first->Style(), 0);
}

// No Info.plist is written here, so both answers are defaults: hidden, and style 0.
TEST_F(SplashTest, StatusBarKeysAbsentHideIt)
{
    PalvoPortraitOnlyViewController controller;
    EXPECT_TRUE(controller.PrefersStatusBarHidden());
    EXPECT_EQ(controller.PreferredStatusBarStyle(), 0);
}

TEST_F(SplashTest, StatusBarKeysDriveTheAnswers)
{
    // An explicit false differs from a missing key, which hides the bar. The black opaque style
    // name maps to 1.
    WriteText(folder / "Info.plist", Plist("<key>UIStatusBarHidden</key><false/><key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackOpaque</string>"));
    PalvoPortraitOnlyViewController controller;
    EXPECT_FALSE(controller.PrefersStatusBarHidden());
    EXPECT_EQ(controller.PreferredStatusBarStyle(), 1);
}
}
