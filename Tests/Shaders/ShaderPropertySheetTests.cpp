// Property sheets: kinds and offsets, colour-space conversion, texture properties and their
// companions, the flat record of the command stream, copies and clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureDecodeValues.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// The tests look names up afresh at each use and so rely on equal text giving equal ids.
int32_t SheetId(const char* name) { return FastPropertyName::FromString(name); }

// Compares each component within a few units in the last place, so an expected 0 leaves
// practically no slack. Where exact bits matter, the tests compare with EXPECT_EQ instead.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}

// The object model (textures are objects) and a recording device; the colour space is chosen by
// player settings as the engine chooses it.
class ShaderPropertySheetTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // The capabilities are global and UseColorSpace changes them, so the old value is kept
        // here and put back in TearDown.
        m_SRGBBefore = GetGraphicsCaps().hasSRGBReadWrite;
    }
    void TearDown() override
    {
        GetGraphicsCaps().hasSRGBReadWrite = m_SRGBBefore;
        // The settings object belongs to the object model, so its manager slot is emptied before
        // the base class tears that down. The device is a member of the fixture and is unset for
        // the same reason.
        SetManagerByIndex(kPlayerSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        ObjectModelTest::TearDown();
    }
    void UseColorSpace(bool linear)
    {
        GetGraphicsCaps().hasSRGBReadWrite = true;
        PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
        settings->m_ActiveColorSpace = linear ? 1 : 0;
        SetManagerByIndex(kPlayerSettings, settings);
        // A failed ASSERT leaves only this helper, not the test that called it. It confirms that
        // the capability and the setting together really give the space asked for.
        ASSERT_EQ(GetActiveColorSpace(), linear ? 1 : 0);
    }
    RecordingGfxDevice device{kRendererOpenGLES3};
    bool m_SRGBBefore = false;
};

TEST_F(ShaderPropertySheetTest, ColoursAreStoredLinearAndReadBackInGamma)
{
    UseColorSpace(true);
    struct Case
    {
        float set;
        float stored;
        float read;
    };
    // Three rules apply. Small and negative values are divided by 12.92, so -0.5 gives -0.0387.
    // Values up to 1 follow the sRGB curve: ((0.5 + 0.055) / 1.055)^2.4 = 0.214. Above 1 a plain
    // power is used: 2^2.2 = 4.595.
    const Case cases[] = {
        {0.5f, 0.21404114f, 0.5f},
        {-0.5f, -0.03869969f, 0.0f},  // divided like the small values, read back as 0
        {1.0f, 1.0f, 1.0f},
        {2.0f, 4.5947938f, 2.0f},
        {0.02f, 0.02f / 12.92f, 0.02f},
    };
    ShaderPropertySheet sheet;
    for (const Case& c : cases)
    {
        sheet.SetFloat(SheetId("_F"), c.set, ShaderPropertySheet::kColorFlag);
        // GetFloatAt takes a byte offset and returns the stored number, while GetFloat takes a
        // property index and converts back to gamma. _F is the only float, and floats come first,
        // so its index stays 0 even after _V is added.
        EXPECT_FLOAT_EQ(sheet.GetFloatAt(sheet.FindFloatOffset(SheetId("_F"))), c.stored) << c.set;
        EXPECT_NEAR(sheet.GetFloat(0), c.read, 2e-6f) << c.set;
        sheet.SetVector(SheetId("_V"), Vector4f(c.set, c.set, c.set, c.set), ShaderPropertySheet::kColorFlag);
        ExpectVector(sheet.GetVectorAt(sheet.FindVectorOffset(SheetId("_V"))), c.stored, c.stored, c.stored, c.set, "w is kept");
    }
    // A value set without the flag is not a colour; flag 1 marks it for good, flag 0 never clears.
    sheet.SetFloat(SheetId("_Plain"), 0.5f);
    EXPECT_FLOAT_EQ(sheet.GetFloatAt(sheet.FindFloatOffset(SheetId("_Plain"))), 0.5f);
    sheet.SetFloat(SheetId("_Plain"), 0.5f, ShaderPropertySheet::kColorFlag);
    sheet.SetFloat(SheetId("_Plain"), 0.5f);
    EXPECT_FLOAT_EQ(sheet.GetFloatAt(sheet.FindFloatOffset(SheetId("_Plain"))), 0.21404114f);
    // One component at a time, converted by the property's own mark.
    sheet.SetVectorComponent(SheetId("_V"), 1, Vector4f(), 0, 0.5f);
    // Flag 0 was passed, yet the value is converted because _V was marked as a colour in the loop
    // above.
    EXPECT_FLOAT_EQ(sheet.GetVectorAt(sheet.FindVectorOffset(SheetId("_V"))).y, 0.21404114f);
    // _New does not exist yet, so the default vector is added first, as a colour: x and y become
    // 0.214 and w stays 0.5. Then component 2, which is z, is replaced by 1, and 1 converts to
    // itself.
    sheet.SetVectorComponent(SheetId("_New"), 2, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), ShaderPropertySheet::kColorFlag, 1.0f);
    ExpectVector(sheet.GetVectorAt(sheet.FindVectorOffset(SheetId("_New"))), 0.21404114f, 0.21404114f, 1.0f, 0.5f, "added with its default");
}

TEST_F(ShaderPropertySheetTest, GammaRenderingConvertsNothing)
{
    UseColorSpace(false);
    ShaderPropertySheet sheet;
    sheet.SetFloat(SheetId("_F"), 0.5f, ShaderPropertySheet::kColorFlag);
    sheet.SetVector(SheetId("_V"), Vector4f(2.0f, 0.5f, -0.5f, 0.5f), ShaderPropertySheet::kColorFlag);
    EXPECT_FLOAT_EQ(sheet.GetFloat(0), 0.5f);
    // Index 1, because the float takes index 0. The colour flag is set on both properties, but
    // without linear rendering it changes no number, not even the negative one.
    ExpectVector(sheet.GetVector(1), 2.0f, 0.5f, -0.5f, 0.5f, "gamma");
}

TEST_F(ShaderPropertySheetTest, KindsKeepTheirRangesWhileValuesStayWhereTheyWere)
{
    ShaderPropertySheet sheet;
    sheet.SetVector(SheetId("_V"), Vector4f(1, 2, 3, 4));
    sheet.SetTextureFromID(SheetId("_T"), 7, kTexDim2D);
    sheet.SetMatrix(SheetId("_M"), Matrix4x4f());
    // Offsets are taken before the float is added, to show that adding a property moves indices
    // but not values.
    const int vector = sheet.FindVectorOffset(SheetId("_V"));
    const int texture = sheet.FindTextureOffset(SheetId("_T"));
    sheet.SetFloat(SheetId("_F"), 9.0f);
    // Floats, vectors, matrices, textures, buffers: the float comes first, the others move up one.
    EXPECT_EQ(sheet.GetKindBegin(ShaderPropertySheet::kVector), 1);
    EXPECT_EQ(sheet.GetKindBegin(ShaderPropertySheet::kMatrix), 2);
    EXPECT_EQ(sheet.GetKindBegin(ShaderPropertySheet::kTexture), 3);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_EQ(sheet.GetName(0), SheetId("_F"));
    EXPECT_EQ(sheet.GetName(3), SheetId("_T"));
    EXPECT_EQ(sheet.FindVectorOffset(SheetId("_V")), vector);
    EXPECT_EQ(sheet.FindTextureOffset(SheetId("_T")), texture);
    // Values lie in the order they were added: the vector at 0, the 28-byte texture value at 16,
    // the matrix at 44 and the float at 108. Only the index order follows the kinds.
    EXPECT_EQ(sheet.FindFloatOffset(SheetId("_F")), 16 + 28 + 64) << "the value buffer grew at its end";
    ExpectVector(sheet.GetVectorAt(vector), 1, 2, 3, 4, "kept");
    EXPECT_EQ(sheet.GetTextureAt(texture).textureID, 7);
    EXPECT_EQ(sheet.FindFloatOffset(SheetId("_V")), -1) << "each find looks only at its kind";
    EXPECT_TRUE(sheet.HasProperty(SheetId("_M")));
    EXPECT_FALSE(sheet.HasProperty(SheetId("_Absent")));
}

TEST_F(ShaderPropertySheetTest, ATextureComesWithItsThreeCompanionsAndTheTexturesSizes)
{
    ShaderPropertySheet sheet;
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    texture->SetWidth(64);
    texture->SetHeight(32);
    sheet.SetTexture(SheetId("_MainTex"), texture);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    for (const char* name : {"_MainTex", "_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"})
        EXPECT_TRUE(sheet.HasProperty(SheetId(name))) << name;
    EXPECT_EQ(sheet.GetKindEnd(ShaderPropertySheet::kVector) - sheet.GetKindBegin(ShaderPropertySheet::kVector), 3);
    // Besides the companions the sheet has no vectors, so this range covers exactly the three of
    // them.
    for (int i = sheet.GetKindBegin(ShaderPropertySheet::kVector); i < sheet.GetKindEnd(ShaderPropertySheet::kVector); ++i)
        EXPECT_EQ(sheet.GetFlags(i), ShaderPropertySheet::kCompanionFlag);
    const TexturePropertyValue& value = sheet.GetTextureAt(sheet.FindTextureOffset(SheetId("_MainTex")));
    EXPECT_EQ(value.textureID, texture->GetTextureID());
    EXPECT_EQ(value.dimension, kTexDim2D);
    // The texture was set without an earlier declaration, so any dimension is accepted and no
    // default name is known.
    EXPECT_EQ(value.requiredDimension, kTexDimAny);
    EXPECT_EQ(value.defaultName, -1);
    // The texture value holds the byte offsets of its companions. That works only because values
    // stay in place when properties are added.
    EXPECT_EQ(value.scaleOffset, sheet.FindVectorOffset(SheetId("_MainTex_ST")));
    ExpectVector(sheet.GetVectorAt(value.scaleOffset), 1, 1, 0, 0, "_ST");
    // The order is 1/width, 1/height, width, height.
    ExpectVector(sheet.GetVectorAt(value.texelSizeOffset), 1.0f / 64, 1.0f / 32, 64, 32, "_TexelSize");
    ExpectVector(sheet.GetVectorAt(value.hdrOffset), 1.0f, 0.01f, 0, 0, "_HDR of a plain texture");

    // A texture known only on the device comes alone; its companions come when first written.
    sheet.SetTextureFromID(SheetId("_Device"), 9, kTexDim2D);
    EXPECT_FALSE(sheet.HasProperty(SheetId("_Device_ST")));
    // Writing the scale creates the _ST vector alone, and the offset held in the texture value is
    // filled in, as the read through scaleOffset shows.
    sheet.SetTextureScaleAndOffset(SheetId("_Device"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    EXPECT_TRUE(sheet.HasProperty(SheetId("_Device_ST")));
    EXPECT_FALSE(sheet.HasProperty(SheetId("_Device_TexelSize")));
    ExpectVector(sheet.GetScaleAndOffset(sheet.GetTextureAt(sheet.FindTextureOffset(SheetId("_Device"))).scaleOffset), 2, 3, 0.5f, 0.25f, "stored");
    // An offset of -1 stands for a missing companion and reads as scale 1 and offset 0.
    ExpectVector(sheet.GetScaleAndOffset(-1), 1, 1, 0, 0, "no companion");
}

TEST_F(ShaderPropertySheetTest, ScalesAndOffsetsWithinAMillionthSnap)
{
    struct Case
    {
        Vector2f scale, offset;
        Vector4f stored;
    };
    // Scales snap to 1 and offsets to 0 as pairs, each pair on its own. 1.0000005 is only
    // 0.0000005 away from 1 but snaps only if the other scale is close too.
    const Case cases[] = {
        {{1.0000005f, 1.0f}, {0.3f, 0.4f}, {1.0f, 1.0f, 0.3f, 0.4f}},
        {{1.0000005f, 2.0f}, {0.3f, 0.4f}, {1.0000005f, 2.0f, 0.3f, 0.4f}},  // both scales must be close
        {{2.0f, 2.0f}, {0.0000005f, 0.0000005f}, {2.0f, 2.0f, 0.0f, 0.0f}},
        {{2.0f, 2.0f}, {0.0000005f, 0.5f}, {2.0f, 2.0f, 0.0000005f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet;
        sheet.SetTextureScaleAndOffset(SheetId("_T"), c.scale, c.offset);
        const Vector4f st = sheet.GetVectorAt(sheet.FindVectorOffset(SheetId("_T_ST")));
        // Exact comparison is needed: 1.0000005f is just four float steps from 1, which
        // EXPECT_FLOAT_EQ would accept as equal, so an unsnapped value would go unnoticed.
        EXPECT_EQ(st.x, c.stored.x);
        EXPECT_EQ(st.y, c.stored.y);
        EXPECT_EQ(st.z, c.stored.z);
        EXPECT_EQ(st.w, c.stored.w);
    }
}

TEST_F(ShaderPropertySheetTest, ADimensionMismatchIsReportedAndTheTextureStays)
{
    ShaderPropertySheet sheet;
    // Declares the property as a cube map with no default name, so the 2D render texture set below
    // does not match it.
    const ShaderTextureDeclaration cube = {kTexDimCube, -1};
    const int offset = sheet.AddTextureProperty(SheetId("_Cube"), &cube);
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    // Emptied so that the comparison sees just the one error from SetTexture.
    LoggedLines().clear();
    sheet.SetTexture(SheetId("_Cube"), texture);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"});
    EXPECT_EQ(sheet.GetTextureAt(offset).textureID, texture->GetTextureID());
}

// A sheet of three properties with 40 value bytes: a float, a vector and a 20-byte vector value.
void FillThree(ShaderPropertySheet& sheet)
{
    // The values take 4 + 16 + 20 = 40 bytes. The float is marked as a colour, but the tests using
    // this helper choose no linear space, so it stays 1.5.
    sheet.SetFloat(SheetId("_A"), 1.5f, ShaderPropertySheet::kColorFlag);
    sheet.SetVector(SheetId("_B"), Vector4f(1, 2, 3, 4));
    sheet.AddNewProperty(SheetId("_C"), ShaderPropertySheet::kVector, 20, 2);
    // The hash is not refreshed by the tests themselves, so this has to come after the last
    // change; the record carries the value along.
    sheet.UpdateHash();
}

TEST_F(ShaderPropertySheetTest, TheFlatRecordHoldsBoundsArraysValuesAndHashAndIsReadInPlace)
{
    ShaderPropertySheet sheet;
    FillThree(sheet);
    ASSERT_EQ(sheet.GetValueBufferSize(), 40u);
    ASSERT_NE(sheet.GetHash(), 0u);
    // Six bounds take 24 bytes, three names 12, three offsets 12, the flags 3 and a pad byte, the
    // values 40 and the hash 4. So names start at 24, offsets at 36, flags at 48, values at 52 and
    // the hash at 92.
    ASSERT_EQ(sheet.GetFlatSize(), 96u) << "40 + 4 + 24 + 28";
    // The filler is not zero, so a field that is never written cannot pass for one that holds 0.
    std::vector<uint8_t> record(96, 0xEE);
    sheet.WriteToCommandStream(record.data());
    // Bounds 0, 1, 3, 3, 3, 3; names _A _B _C; offsets 0, 4, 20; flags 1, 0, 2 and a pad byte.
    const int32_t head[12] = {0, 1, 3, 3, 3, 3, SheetId("_A"), SheetId("_B"), SheetId("_C"), 0, 4, 20};
    EXPECT_EQ(std::memcmp(record.data(), head, sizeof(head)), 0);
    EXPECT_EQ(record[48], 1);
    EXPECT_EQ(record[49], 0);
    EXPECT_EQ(record[50], 2);
    float a;
    std::memcpy(&a, &record[52], 4);
    EXPECT_EQ(a, 1.5f) << "values after the padded flags";
    uint32_t hash;
    std::memcpy(&hash, &record[92], 4);
    EXPECT_EQ(hash, sheet.GetHash());

    ShaderPropertySheet view(kMemTempAlloc);
    // The view points into the record instead of copying it, so the record has to outlive the view
    // and stay where it is.
    ASSERT_TRUE(view.ReadFromCommandStream(record.data(), record.size()));
    EXPECT_EQ(view.GetHash(), sheet.GetHash());
    EXPECT_EQ(view.GetKindBegin(ShaderPropertySheet::kMatrix), 3);
    EXPECT_EQ(view.GetValueBuffer(), record.data() + 52) << "the values are read where they lie";
    EXPECT_EQ(view.GetNames().data(), reinterpret_cast<const int32_t*>(record.data() + 24));
    EXPECT_FALSE(view.GetNames().owns_data());
    ExpectVector(view.GetVectorAt(view.FindVectorOffset(SheetId("_B"))), 1, 2, 3, 4, "read back");
    EXPECT_EQ(view.GetFlags(0), 1);
    view.UpdateHash();
    EXPECT_EQ(view.GetHash(), sheet.GetHash()) << "the same bytes hash the same";

    // Growing a read sheet copies it first: the record is not written.
    const std::vector<uint8_t> before = record;
    // Adding a property needs more room than the record has, so the arrays move to memory of the
    // sheet's own. The older values must come along, which the read of _A checks.
    view.SetFloat(SheetId("_D"), 2.0f);
    EXPECT_EQ(record, before);
    EXPECT_TRUE(view.GetNames().owns_data());
    EXPECT_EQ(view.GetPropertyCount(), 4);
    EXPECT_EQ(view.GetFloatAt(view.FindFloatOffset(SheetId("_A"))), 1.5f);

    // Clearing a read sheet frees nothing of the record (the sanitizer would see a bad free).
    ShaderPropertySheet again(kMemTempAlloc);
    ASSERT_TRUE(again.ReadFromCommandStream(record.data(), record.size()));
    again.Clear(false);
    EXPECT_EQ(again.GetPropertyCount(), 0);
    EXPECT_EQ(again.GetHash(), 0u);
    EXPECT_EQ(record, before);
}

TEST_F(ShaderPropertySheetTest, RecordsThatDoNotHoldASheetAreRefused)
{
    ShaderPropertySheet sheet;
    FillThree(sheet);
    std::vector<uint8_t> record(sheet.GetFlatSize());
    sheet.WriteToCommandStream(record.data());
    // Returns a copy of the good record with four bytes overwritten, so each case breaks one field
    // and leaves the rest valid.
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = record;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    struct Case
    {
        std::vector<uint8_t> bytes;
        size_t size;
        const char* what;
    };
    // Bytes 0 to 23 are the bounds and 36 to 47 the offsets. An empty sheet already takes 28
    // bytes, so 27 is too short, and 50 ends within the flags. An offset of 28 for the 16-byte
    // vector would end at 44, past the 40 value bytes. A count of 0x40000000 times 4 wraps to 0 in
    // 32 bits, so a size check must not be fooled by it.
    const Case cases[] = {
        {record, 27, "shorter than a record"},
        {record, 50, "cut inside the arrays"},
        {patched(0, 1), record.size(), "first bound not 0"},
        {patched(8, 0), record.size(), "bounds going down"},
        {patched(20, 0x40000000), record.size(), "a count past the record"},
        {patched(40, 28), record.size(), "a vector offset past the values"},
        {patched(44, -4), record.size(), "a negative offset"},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet view(kMemTempAlloc);
        // Gives the sheet something to lose: a refused record has to leave it empty, with neither
        // the old property nor part of the new ones.
        view.SetFloat(SheetId("_Old"), 1.0f);
        EXPECT_FALSE(view.ReadFromCommandStream(c.bytes.data(), c.size)) << c.what;
        EXPECT_EQ(view.GetPropertyCount(), 0) << c.what;
        EXPECT_EQ(view.FindFloatOffset(SheetId("_A")), -1) << c.what;
    }
}

TEST_F(ShaderPropertySheetTest, CopiesOwnTheirMemoryAndClearingCanKeepIt)
{
    ShaderPropertySheet sheet(kMemMaterial);
    FillThree(sheet);
    ShaderPropertySheet copy(sheet, kMemShader);
    EXPECT_EQ(copy.GetHash(), sheet.GetHash());
    EXPECT_EQ(copy.GetNames().label(), kMemShader);
    EXPECT_EQ(copy.GetFlagBytes().label(), kMemMaterial) << "the flags keep the source's label";
    ShaderPropertySheet assigned(kMemShader);
    // This property must vanish, since CopyFrom replaces the contents and does not merge them.
    assigned.SetMatrix(SheetId("_M"), Matrix4x4f());
    assigned.CopyFrom(sheet);
    EXPECT_EQ(assigned.GetPropertyCount(), 3);
    EXPECT_EQ(assigned.GetValueBufferSize(), 40u);
    EXPECT_EQ(assigned.FindMatrixOffset(SheetId("_M")), -1);

    const size_t capacity = assigned.GetValues().capacity();
    // With true the properties go but the memory stays for reuse; with false the memory is given
    // up too.
    assigned.Clear(true);
    EXPECT_EQ(assigned.GetPropertyCount(), 0);
    EXPECT_EQ(assigned.GetValues().capacity(), capacity);
    assigned.Clear(false);
    EXPECT_EQ(assigned.GetValues().capacity(), 0u);

    ShaderPropertySheet empty;
    empty.UpdateHash();
    EXPECT_EQ(empty.GetHash(), 0u);
    // Even without properties the record holds the six bounds and the hash: 24 + 4 = 28.
    EXPECT_EQ(empty.GetFlatSize(), 28u);
}

TEST(TextureDecodeValues, PerEncodingAndColourSpace)
{
    struct Case
    {
        int encoding;
        bool linear;
        Vector4f v;
    };
    // In linear space some multipliers are raised to the power 2.2: 2 becomes 4.5948 and 5 becomes
    // 34.4932. Encoding 4 keeps its 2 even there, and encoding 9 gives the same values as encoding
    // 0.
    const Case cases[] = {
        {0, false, {1, 0.01f, 0, 0}},       {1, false, {2, 0.01f, 0, 0}},     {1, true, {4.594794f, 0.01f, 0, 0}},
        {2, true, {34.493244f, 2.2f, 0, 0}}, {5, false, {5, 1, 0, 0}},         {4, true, {2, 0.01f, -1, 0}},
        {7, true, {4.594794f, 0.01f, 0, 0}}, {9, true, {1, 0.01f, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectVector(GetTextureDecodeValues(c.encoding, c.linear), c.v.x, c.v.y, c.v.z, c.v.w, "decode");
}
}
