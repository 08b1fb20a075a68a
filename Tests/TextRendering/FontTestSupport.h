/*
 * Builds the surroundings a font test runs in and puts them back afterwards. The fixture replaces
 * process-wide state (graphics device, capabilities, system font lookup) in SetUp and restores or
 * clears it in TearDown. While a test runs, texture uploads end in the fixture's device, which
 * copies the bytes, and system font lookups end in a list that the test can read. A font from
 * NewFont is filled by hand and needs RebuildCharacterLookup or OnAfterLoad before its records can
 * be looked up; NewDynamicFont does its own loading.
 */
#pragma once
// Fonts in tests: the object model up with the recording device, DejaVu Sans's bytes, and the
// system font lookup replaced by one that finds nothing and counts what it was asked.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace font_test
{
struct SystemQuery
{
    std::string name;
    bool bold, italic;
};
// The lookup is installed as a plain function pointer and can carry no state, so its queries go
// into this one shared list, which SetUp empties before each test.
inline std::vector<SystemQuery>& SystemQueries()
{
    static std::vector<SystemQuery> queries;
    return queries;
}
inline FontRasterizer::SystemFontRecord FindNothing(const char* name, bool bold, bool italic)
{
    // The name is copied into a std::string and therefore must not be null.
    SystemQueries().push_back(SystemQuery{name, bold, italic});
    return FontRasterizer::SystemFontRecord{};
}

// A file that cannot be opened gives an empty vector and no error, so a font built from it simply
// has no data.
inline std::vector<char> ReadFontFile(const char* name)
{
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps what each sub-rectangle upload handed the device.
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    UploadRecordingDevice() : RecordingGfxDevice(kRendererOpenGLES3) {}
    struct SubUpload
    {
        int x, y, width, height, format;
        std::vector<uint8_t> bytes;
    };
    std::vector<SubUpload> subUploads;
    std::vector<std::pair<int, int>> createdSizes;

    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height,
                                int format, int colorSpace) override
    {
        // The pixels belong to the caller, so they are copied here; the base class gets the same
        // size and rectangle but a null data pointer.
        subUploads.push_back(SubUpload{x, y, width, height, format, std::vector<uint8_t>(data, data + dataSize)});
        RecordingGfxDevice::UploadTextureSubData2D(texture, nullptr, dataSize, mipLevel, x, y, width, height, format, colorSpace);
    }
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t*, size_t dataSize, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int extraA, int extraB) override
    {
        createdSizes.emplace_back(width, height);
        RecordingGfxDevice::UploadTexture2D(texture, dimension, nullptr, dataSize, width, height, format, mipCount, uploadFlags, extraA, extraB);
    }
};

class FontTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        SystemQueries().clear();
        FontRasterizer::SetFindSystemFontFunction(&FindNothing);
        // Has to be copied before the two lines below change the capabilities, or TearDown would
        // restore the test's values.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = 2;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // Runs first, while the device and the lookup are still installed, so that objects
        // released here still find them. The device is a member of the fixture, so both global
        // pointers to it must be cleared before the fixture is destroyed.
        ObjectModelTest::TearDown();
        FontRasterizer::SetFindSystemFontFunction(nullptr);
        GetFontNotificationHooks() = FontNotificationHooks{};
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    TextRenderingPrivate::Font* NewFont()
    {
        TextRenderingPrivate::Font* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
        font->ResetToDefaults();
        return font;
    }
    // A dynamic font over DejaVu Sans at 16 px named "Arial", with its own texture, loaded.
    TextRenderingPrivate::Font* NewDynamicFont(const char* file = "DejaVuSans.ttf", int mode = 0)
    {
        TextRenderingPrivate::Font* font = NewFont();
        font->SetName("Arial");
        font->m_ConvertCase = -2;
        font->m_FontSize = 16;
        font->m_FontNames = {"Arial"};
        font->m_FontData = ReadFontFile(file);
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        font->m_Texture = PPtr<Texture>(texture);
        // Comes last, because loading works from the fields and the texture set above.
        font->OnAfterLoad(mode);
        return font;
    }

    UploadRecordingDevice device;
    GraphicsCapabilities m_SavedCaps;
};
}  // namespace font_test
