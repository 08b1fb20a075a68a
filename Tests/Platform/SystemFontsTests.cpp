/*
 * Checks a system font lookup against a font set that the tests control. Before each fixture test
 * two faces are copied into a temporary folder and FONTCONFIG_FILE is pointed at a configuration
 * naming just that folder, so the answers do not depend on what else is installed. A separate test
 * pins the order and the terminator of the fallback name table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/Fonts/SystemFonts.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
void CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    ASSERT_TRUE(in.good()) << from << " (fonts-dejavu-core)";
    std::ofstream out(to, std::ios::binary);
    // Inserting an empty stream buffer sets failbit, so an empty source file fails the check below
    // just as a write error does.
    out << in.rdbuf();
    ASSERT_TRUE(out.good()) << to;
}

// fontconfig sees only a folder with two faces of DejaVu Sans, through a configuration of our own.
class SystemFontsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryRecursive(folder / "fonts"));
        CopyFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder / "fonts/DejaVuSans.ttf");
        CopyFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", folder / "fonts/DejaVuSans-Bold.ttf");
        // The cache directory lies inside the folder too, so the machine's own font cache takes no
        // part.
        WriteText(folder / "fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n<dir>" +
                                             (folder / "fonts") + "</dir>\n<cachedir>" + (folder / "cache") + "</cachedir>\n</fontconfig>\n");
        ::setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
    }
    TestFolder folder;
};

TEST_F(SystemFontsTest, FacesAreChosenByTraitsWithinTheListedFamily)
{
    const SystemFontInfo bold = GetSystemFontInfo("DejaVu Sans", true, false);
    EXPECT_EQ(bold.fontName, "DejaVu Sans Bold");
    EXPECT_EQ(bold.familyName, "DejaVu Sans");
    EXPECT_EQ(bold.styleName, "Bold");
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_EQ(bold.filePath, folder / "fonts/DejaVuSans-Bold.ttf");

    // No italic face: the book face, and the record says what was found.
    const SystemFontInfo italic = GetSystemFontInfo("DejaVu Sans", false, true);
    EXPECT_EQ(italic.fontName, "DejaVu Sans");
    EXPECT_EQ(italic.styleName, "Book");
    EXPECT_FALSE(italic.bold);
    EXPECT_FALSE(italic.italic);
    EXPECT_EQ(italic.filePath, folder / "fonts/DejaVuSans.ttf");

    // Never a substitute: fontconfig's match would answer DejaVu Sans here.
    for (const char* missing : {"No Such Family", "", "DejaVu"})
    {
        // "DejaVu" is only the start of the installed family's name, so this case demands a
        // comparison of the whole name.
        const SystemFontInfo none = GetSystemFontInfo(missing, true, false);
        EXPECT_TRUE(none.Empty()) << missing << ": " << none.fontName;
    }
}

TEST(SystemFonts, FallbackNamesInTheirOrder)
{
    const char* const* names = PalvoGetFallbackFontNames();
    const char* const expected[] = {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "AppleSDGothic Neo", "Apple SD Gothic Neo",
                                    ".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew",
                                    "Kohinoor Devanagari", "Kohinoor Bangla", "Kohinoor Telugu", ".LastResort"};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        // The assertion stops at an early null, before the loop could read past the end of a
        // shorter table.
        ASSERT_NE(names[i], nullptr) << i;
        EXPECT_STREQ(names[i], expected[i]) << i;
    }
    // The 15 names fill indexes 0 to 14, so the terminating null is at 15.
    EXPECT_EQ(names[15], nullptr);
    // Pointers are compared, not texts: both functions must hand out the same table.
    EXPECT_EQ(GetFallbackFontNames(), names);
}
}
