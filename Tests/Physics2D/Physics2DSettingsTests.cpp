/*
 * Pins down the values of Physics2DSettings: defaults, clamping, layer matrix lookups and stored
 * form. StoredSettings builds the stored bytes field by field, and ExpectStoredSettings lists the
 * values those bytes must produce. The native, byte-swapped, tree-checked and file reads are all
 * compared against that one list. The two functions therefore have to change together, in the
 * stored order. Tests of loading start from an object without defaults, so a field that is not
 * read cannot pass by holding a default.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include <box2d/b2_common.h>

#include "Runtime/Serialize/SerializedFileRead.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/Serialize/SerializedFileFixture.h"

namespace
{
// One stored field: its little-endian bytes; the swapped form reverses each field on its own.
struct StoredField
{
    Bytes bytes;
};

// Fields are kept apart until the end because a byte swap must reverse the bytes inside each field
// and leave the order of the fields alone.
struct SettingsImage
{
    std::vector<StoredField> fields;

    // The size of T is the stored width, so callers spell out the type: a plain 0 would store an
    // int where a reference needs eight bytes or a flag one. The bytes are copied in host order.
    template<class T>
    SettingsImage& Add(T value)
    {
        StoredField f;
        f.bytes.resize(sizeof(T));
        std::memcpy(f.bytes.data(), &value, sizeof(T));
        fields.push_back(f);
        return *this;
    }
    SettingsImage& Pad(size_t count)
    {
        fields.push_back(StoredField{Bytes(count, 0)});
        return *this;
    }
    Bytes Native() const
    {
        Bytes out;
        for (const StoredField& f : fields)
            out.insert(out.end(), f.bytes.begin(), f.bytes.end());
        return out;
    }
    // An int32 of 6 is stored as 06 00 00 00 and comes out as 00 00 00 06. Single-byte flags and
    // zero padding are unchanged.
    Bytes Swapped() const
    {
        Bytes out;
        for (const StoredField& f : fields)
            out.insert(out.end(), f.bytes.rbegin(), f.bytes.rend());
        return out;
    }
};

// Settings that differ from the defaults in every field; the matrix clears bit b of entry b.
SettingsImage StoredSettings()
{
    SettingsImage image;
    image.Add(1.5f).Add(-3.0f);                     // gravity
    // The reference takes 4 + 8 = 12 bytes with no gap between its two parts.
    image.Add(int32_t(0)).Add(int64_t(0));          // default material: none
    image.Add(int32_t(6)).Add(int32_t(4));          // iterations
    // The order is the stored order, the one in which ExpectStoredSettings checks the fields. Each
    // value lies within the range the consistency check allows, so clamping would leave it as it
    // is.
    const float tuning[11] = {2.0f, 0.3f, 9.0f, 50.0f, 180.0f, 0.02f, 0.25f, 0.5f, 0.75f, 0.02f, 3.0f};
    for (float value : tuning)
        image.Add(value);
    // Three one-byte flags bring the offset to 75, and one byte of padding brings it to 76, a
    // multiple of four, for the count that follows.
    image.Add(uint8_t(0)).Add(uint8_t(1)).Add(uint8_t(1)).Pad(1);
    image.Add(int32_t(32));
    // Each entry differs from the others, so a shifted or repeated entry changes the result. The
    // unsigned 1 matters: bit 31 cannot be shifted into portably with a signed one.
    for (int i = 0; i < 32; ++i)
        image.Add(uint32_t(~(1u << i)));
    return image;
}

// Floats are compared exactly because they are copied as bits, with no arithmetic between.
void ExpectStoredSettings(const Physics2DSettings& s)
{
    EXPECT_EQ(s.m_Gravity, Vector2f(1.5f, -3.0f));
    EXPECT_EQ(s.m_VelocityIterations, 6);
    EXPECT_EQ(s.m_PositionIterations, 4);
    EXPECT_EQ(s.m_VelocityThreshold, 2.0f);
    EXPECT_EQ(s.m_MaxLinearCorrection, 0.3f);
    EXPECT_EQ(s.m_MaxAngularCorrection, 9.0f);
    EXPECT_EQ(s.m_MaxTranslationSpeed, 50.0f);
    EXPECT_EQ(s.m_MaxRotationSpeed, 180.0f);
    EXPECT_EQ(s.m_MinPenetrationForPenalty, 0.02f);
    EXPECT_EQ(s.m_BaumgarteScale, 0.25f);
    EXPECT_EQ(s.m_BaumgarteTimeOfImpactScale, 0.5f);
    EXPECT_EQ(s.m_TimeToSleep, 0.75f);
    EXPECT_EQ(s.m_LinearSleepTolerance, 0.02f);
    EXPECT_EQ(s.m_AngularSleepTolerance, 3.0f);
    EXPECT_FALSE(s.m_QueriesHitTriggers);
    EXPECT_TRUE(s.m_QueriesStartInColliders);
    EXPECT_TRUE(s.m_ChangeStopsCallbacks);
    // The fatal check guards the indexing below it. It leaves only this helper, so the calling
    // test carries on after a failure.
    ASSERT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(s.m_LayerCollisionMatrix[0], 0xFFFFFFFEu);
    EXPECT_EQ(s.m_LayerCollisionMatrix[31], 0x7FFFFFFFu);
}

// The ten tuning values clamped to [0.0001, 1000000].
std::array<float*, 10> ClampedTuningFields(Physics2DSettings& s)
{
    // m_MinPenetrationForPenalty is left out because its upper bound is 1, not 1000000. The
    // pointers lead into `s`, so the same list serves to set the values and to read them back.
    return {&s.m_VelocityThreshold, &s.m_MaxLinearCorrection, &s.m_MaxAngularCorrection, &s.m_MaxTranslationSpeed, &s.m_MaxRotationSpeed,
            &s.m_BaumgarteScale, &s.m_BaumgarteTimeOfImpactScale, &s.m_TimeToSleep, &s.m_LinearSleepTolerance, &s.m_AngularSleepTolerance};
}

class Physics2DSettingsTest : public Physics2DTest
{
protected:
    // Defaults are not applied here; a test that wants them calls ResetToDefaults itself.
    Physics2DSettings* Fresh() { return NewObjectWithInstanceID<Physics2DSettings>(kMemBaseObject); }
};
}

TEST_F(Physics2DSettingsTest, DefaultsLetEveryLayerCollide)
{
    Physics2DSettings* s = Fresh();
    EXPECT_TRUE(s->m_LayerCollisionMatrix.empty()) << "a new object starts with no matrix";
    s->ResetToDefaults();
    EXPECT_EQ(s->m_Gravity, Vector2f(0.0f, -9.81f));
    EXPECT_EQ(s->m_DefaultMaterial.GetInstanceID(), 0);
    EXPECT_EQ(s->m_VelocityIterations, 8);
    EXPECT_EQ(s->m_PositionIterations, 3);
    EXPECT_EQ(s->m_VelocityThreshold, 1.0f);
    EXPECT_EQ(s->m_MaxLinearCorrection, 0.2f);
    EXPECT_EQ(s->m_MaxAngularCorrection, 8.0f);
    EXPECT_EQ(s->m_MaxTranslationSpeed, 100.0f);
    EXPECT_EQ(s->m_MaxRotationSpeed, 360.0f);
    EXPECT_EQ(s->m_MinPenetrationForPenalty, 0.01f);
    EXPECT_EQ(s->m_BaumgarteScale, 0.2f);
    EXPECT_EQ(s->m_BaumgarteTimeOfImpactScale, 0.75f);
    EXPECT_EQ(s->m_TimeToSleep, 0.5f);
    EXPECT_EQ(s->m_LinearSleepTolerance, 0.01f);
    EXPECT_EQ(s->m_AngularSleepTolerance, 2.0f);
    EXPECT_TRUE(s->m_QueriesHitTriggers);
    EXPECT_TRUE(s->m_QueriesStartInColliders);
    EXPECT_FALSE(s->m_ChangeStopsCallbacks);
    ASSERT_EQ(s->m_LayerCollisionMatrix.size(), 32u);
    for (uint32_t entry : s->m_LayerCollisionMatrix)
        EXPECT_EQ(entry, 0xFFFFFFFFu);
    // All 1024 ordered pairs are asked, including a layer with itself. The fatal check stops at
    // the first bad pair instead of reporting hundreds.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_FALSE(s->GetIgnoreLayerCollision(a, b)) << a << " " << b;
}

TEST_F(Physics2DSettingsTest, ConsistencyCheckClampsEachSetting)
{
    // The rows cover zero, a negative value and a value above the top. A penetration of 2.5 drops
    // to 1 and one of 0 rises to 0.0001, while the 5 iterations and the 0.5 in the last row are
    // inside their ranges and must come back untouched.
    const struct
    {
        int32_t iterations, expectedIterations;
        float penetration, expectedPenetration;
        float tuning, expectedTuning;
    } cases[] = {
        {0, 1, 2.5f, 1.0f, 0.0f, 0.0001f},
        {-3, 1, 0.0f, 0.0001f, -1.0f, 0.0001f},
        {5, 5, 0.5f, 0.5f, 2000000.0f, 1000000.0f},
    };
    for (const auto& c : cases)
    {
        Physics2DSettings* s = Fresh();
        s->ResetToDefaults();
        s->m_VelocityIterations = s->m_PositionIterations = c.iterations;
        s->m_MinPenetrationForPenalty = c.penetration;
        for (float* v : ClampedTuningFields(*s))
            *v = c.tuning;
        s->CheckConsistency();
        EXPECT_EQ(s->m_VelocityIterations, c.expectedIterations);
        EXPECT_EQ(s->m_PositionIterations, c.expectedIterations);
        EXPECT_EQ(s->m_MinPenetrationForPenalty, c.expectedPenetration);
        for (float* v : ClampedTuningFields(*s))
            EXPECT_EQ(*v, c.expectedTuning);
    }
}

TEST_F(Physics2DSettingsTest, LayerQueriesCheckTheirRangeAndAShortMatrixCollides)
{
    // Bit b of entry a says that layers a and b collide. The pair is cleared in both rows, so the
    // answer is the same whichever layer is named first.
    settings->m_LayerCollisionMatrix[0] &= ~(1u << 31);
    settings->m_LayerCollisionMatrix[31] &= ~1u;
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(0, 31));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(31, 0));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 0));
    EXPECT_TRUE(LoggedErrors().empty());

    const int bad[][2] = {{32, 0}, {0, 32}, {-1, 0}, {0, -1}};
    for (const auto& pair : bad)
    {
        // Clearing the log for each pair makes the count of one below belong to this call alone.
        // An index out of range logs an error and then answers that the layers collide.
        LoggedLines().clear();
        EXPECT_FALSE(settings->GetIgnoreLayerCollision(pair[0], pair[1]));
        ASSERT_EQ(LoggedErrors().size(), 1u);
        EXPECT_EQ(LoggedErrors()[0], "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
    }

    // Stored data with fewer entries: the missing rows read as all bits set.
    settings->m_LayerCollisionMatrix.assign(2, 0u);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(1, 5));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(2, 5));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(31, 31));
    settings->m_LayerCollisionMatrix.clear();
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 0));
}

TEST_F(Physics2DSettingsTest, StreamedFormIs208BytesInEitherByteOrder)
{
    const SettingsImage image = StoredSettings();
    const Bytes native = image.Native();
    // 8 gravity + 12 material + 8 iterations + 44 (eleven floats) + 3 flags + 1 padding + 4 count + 128
    ASSERT_EQ(native.size(), 208u);

    Physics2DSettings* read = Fresh();
    ReadObjectStreamed(*read, native);
    ExpectStoredSettings(*read);
    // Writing the object back compares all 32 matrix entries and the padding byte, while
    // ExpectStoredSettings looks only at the first and last entry.
    EXPECT_EQ(WriteObject(*read), native);

    const Bytes swapped = image.Swapped();
    Physics2DSettings* readSwapped = Fresh();
    MemoryCacheReader source(swapped.data(), swapped.size(), 16);
    StreamedReadSwappedTransfer reader(0, kMemBaseObject);
    reader.GetCache().InitRead(source, 0, swapped.size());
    readSwapped->TransferStreamedReadSwapped(reader);
    // The reader must end exactly at the last byte; a skipped padding byte or a field of the wrong
    // width would leave it elsewhere.
    EXPECT_EQ(reader.GetCache().GetPosition(), swapped.size());
    ExpectStoredSettings(*readSwapped);
    // The byte order belongs to the reader, not to the object: after a swapped read it writes the
    // native form.
    EXPECT_EQ(WriteObject(*readSwapped), native);

    // The checked reader against our own tree gives the same.
    Physics2DSettings* checked = Fresh();
    ReadObjectAgainstTree(*checked, TreeOf(*checked), native);
    ExpectStoredSettings(*checked);
}

TEST_F(Physics2DSettingsTest, MatrixCountBeyondTheDataIsRefused)
{
    SettingsImage image = StoredSettings();
    // The matrix entries are the last 32 fields, so cutting them off leaves the count as the final
    // field.
    image.fields.resize(image.fields.size() - 32);  // the count stays, its entries are gone
    // In little-endian order this is 0x0FFFFFFF, a count of 268435455 entries or nearly 1 GiB,
    // with no data behind it. The count has to be checked against the bytes left before memory is
    // reserved for it.
    image.fields.back() = StoredField{Bytes{0xFF, 0xFF, 0xFF, 0x0F}};
    const Bytes bytes = image.Native();
    Physics2DSettings* s = Fresh();
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    StreamedReadTransfer reader(0, kMemBaseObject);
    reader.GetCache().InitRead(source, 0, bytes.size());
    s->TransferStreamedRead(reader);
    EXPECT_TRUE(s->m_LayerCollisionMatrix.empty());
}

TEST_F(Physics2DSettingsTest, TypeTreeNamesAndOlderStoredForms)
{
    Physics2DSettings* s = Fresh();
    const TypeTree tree = TreeOf(*s);
    EXPECT_EQ(tree[0].type, "Physics2DSettings");
    EXPECT_EQ(tree[0].version, 2);
    const int gravity = FindNode(tree, "m_Gravity");
    ASSERT_GE(gravity, 0);
    EXPECT_EQ(tree[gravity].type, "Vector2f");
    EXPECT_TRUE(tree[gravity].metaFlags & 0x200000u);
    const int material = FindNode(tree, "m_DefaultMaterial");
    ASSERT_GE(material, 0);
    EXPECT_EQ(tree[material].type, "PPtr<PhysicsMaterial2D>");
    const int last = FindNode(tree, "m_ChangeStopsCallbacks");
    ASSERT_GE(last, 0);
    EXPECT_EQ(tree[last].type, "bool");
    EXPECT_TRUE(tree[last].metaFlags & kMetaFlagAlignBytes);
    // Only the last of the three flags asks for alignment. Alignment on this one too would put
    // padding between the flags and break the 208-byte layout.
    EXPECT_FALSE(tree[FindNode(tree, "m_QueriesStartInColliders")].metaFlags & kMetaFlagAlignBytes);
    const int matrix = FindNode(tree, "m_LayerCollisionMatrix");
    ASSERT_GE(matrix, 0);
    EXPECT_EQ(tree[matrix].type, "vector");
    // Nodes are listed parent first, so the count and the element type follow the vector node at
    // fixed offsets.
    EXPECT_EQ(tree[matrix + 2].type, "int");
    EXPECT_EQ(tree[matrix + 3].type, "unsigned int");

    // Version 1 named the query flags after raycasts, and the callback flag after deletion.
    TypeTree old = tree;
    old[0].version = 1;
    old[FindNode(old, "m_QueriesHitTriggers")].name = "m_RaycastsHitTriggers";
    old[FindNode(old, "m_QueriesStartInColliders")].name = "m_RaycastsStartInColliders";
    old[FindNode(old, "m_ChangeStopsCallbacks")].name = "m_DeleteStopsCallbacks";
    Physics2DSettings* fromOld = Fresh();
    // The defaults have triggers hit and callbacks not stopped, the opposite of the stored values.
    // If a renamed field were not matched, its default would remain and the checks below would
    // fail.
    fromOld->ResetToDefaults();
    ReadObjectAgainstTree(*fromOld, old, StoredSettings().Native());
    EXPECT_FALSE(fromOld->m_QueriesHitTriggers);
    EXPECT_TRUE(fromOld->m_QueriesStartInColliders);
    EXPECT_TRUE(fromOld->m_ChangeStopsCallbacks);
}

// The stored settings as a serialized file holds them (type tree and all), read by the file reader.
TEST_F(Physics2DSettingsTest, ReadFromASerializedFile)
{
    OpenedFixture opened("v15-physics2d-settings.bin");
    ASSERT_NE(opened.file, nullptr) << opened.failure;
    Physics2DSettings* s = Fresh();
    // It starts as true so that the false expected below must have been written by the read, which
    // reports that the stored layout needed no conversion.
    bool converted = true;
    ReadObject(*opened.file, 1, 1, true, nullptr, &converted, *s);
    EXPECT_FALSE(converted);
    ExpectStoredSettings(*s);
    EXPECT_TRUE(LoggedErrors().empty());
}
