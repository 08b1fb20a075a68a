// The physics manager's settings: defaults, the layer matrix, the contact offset, and the stored
// form read and written by every stream, with values and bytes typed by hand.
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Physics/PhysicsTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// The tests build the stored form of the physics settings from plain values and check it against
// what the manager reads and writes. One set of values is turned into bytes, optionally with every
// field's byte order reversed, and then read into a fresh manager by the streamed, the swapped and
// the tree-checked reader, with the same checks after each. Other tests edit the bytes or the type
// tree to imitate older, short or damaged data. The last fixture runs without the physics kit,
// where some settings are read but not taken over.
struct StoredSettings
{
    // These values equal those of a fresh manager, so the bytes of an unchanged record can be
    // compared directly with what such a manager writes. A test changes just the fields it is
    // about.
    float gravity[3] = {0.0f, -9.81f, 0.0f};
    int32_t material = 0;
    float bounce = 2.0f;
    float sleep = 0.005f;
    float offset = 0.01f;
    int32_t iterations = 6;
    bool queriesHitTriggers = true;
    bool adaptiveForce = false;
    std::vector<uint32_t> rows = std::vector<uint32_t>(32, 0xFFFFFFFFu);
};

// The stored form: 12 gravity, 12 material reference, 16 floats and count, 2 bools, 2 padding,
// then the row count and the rows.
Bytes StoredBytes(const StoredSettings& s)
{
    // By offset: gravity is at 0, the material at 12, bounce at 24, sleep at 28, the contact
    // offset at 32, iterations at 36, the bools at 40, the row count at 44 and the rows from 48.
    // Tests below patch bytes at 32 and 44, so a change of layout must be carried over to them.
    ByteFixture f;
    f.Float(s.gravity[0]).Float(s.gravity[1]).Float(s.gravity[2]);
    f.Ref(s.material);
    f.Float(s.bounce).Float(s.sleep).Float(s.offset).Int(s.iterations);
    f.Bool(s.queriesHitTriggers).Bool(s.adaptiveForce).Align();
    f.Int(static_cast<int32_t>(s.rows.size()));
    for (uint32_t row : s.rows)
        f.UInt(row);
    return f.bytes;
}

// The same settings stored in the other byte order: every value reversed, the bools and padding kept.
Bytes SwappedBytes(const StoredSettings& s)
{
    // Field sizes in stored order, adding up to the 48 bytes ahead of the rows. The material
    // reference is a 4-byte and an 8-byte value, each reversed as a whole. This list must be kept
    // in step with StoredBytes.
    std::vector<size_t> fields = {4, 4, 4, 4, 8, 4, 4, 4, 4, 1, 1, 1, 1, 4};
    fields.insert(fields.end(), s.rows.size(), 4);
    Bytes bytes = StoredBytes(s);
    size_t at = 0;
    for (size_t size : fields)
    {
        // Four bytes 06 00 00 00 become 00 00 00 06, while a field of one byte is left as it was.
        std::reverse(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + size));
        at += size;
    }
    return bytes;
}

void ReadSwapped(Object& object, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    StreamedReadSwappedTransfer reader(0, kMemBaseObject);
    reader.GetCache().InitRead(source, 0, bytes.size());
    object.TransferStreamedReadSwapped(reader);
    // The reader must end exactly at the last byte; stopping short or running over would mean a
    // field was read with the wrong size.
    EXPECT_EQ(reader.GetCache().GetPosition(), bytes.size());
}

// Reads the settings three ways: streamed in both byte orders and checked against a stored tree.
template<class Check>
void ReadEveryWay(PhysicsTest& test, const StoredSettings& stored, const TypeTree* tree, Check check)
{
    (void)test;
    for (int way = 0; way < 3; ++way)
    {
        // Each way starts from a fresh manager, so a value left by the previous reader cannot hide
        // a field that this one missed.
        PhysicsManager* m = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
        if (way == 0)
            ReadObjectStreamed(*m, StoredBytes(stored));
        else if (way == 1)
            ReadSwapped(*m, SwappedBytes(stored));
        else
            ReadObjectAgainstTree(*m, tree != nullptr ? *tree : TreeOf(*m), StoredBytes(stored));
        SCOPED_TRACE(way == 0 ? "streamed" : (way == 1 ? "swapped" : "checked"));
        check(*m);
    }
}

class PhysicsSettingsTest : public PhysicsTest
{
};
}  // namespace

TEST_F(PhysicsSettingsTest, AFreshManagerHasTheDefaultSettings)
{
    ASSERT_NE(GetPhysicsSdk(), nullptr);
    PhysicsManager* m = MakeManager();
    EXPECT_EQ(m->m_Gravity.x, 0.0f);
    EXPECT_EQ(m->m_Gravity.y, -9.81f);
    EXPECT_EQ(m->m_Gravity.z, 0.0f);
    EXPECT_EQ(m->m_BounceThreshold, 2.0f);
    EXPECT_EQ(m->GetSleepThreshold(), 0.005f);
    EXPECT_EQ(m->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(m->m_SolverIterationCount, 6);
    EXPECT_TRUE(m->m_QueriesHitTriggers);
    EXPECT_FALSE(m->m_EnableAdaptiveForce);
    EXPECT_EQ(m->m_LayerCollisionMatrix, std::vector<uint32_t>(32, 0xFFFFFFFFu));

    // Defaults put back gravity, bounce and iterations; 32 rows stay as they are.
    m->m_Gravity = Vector3f(1.0f, 2.0f, 3.0f);
    m->m_BounceThreshold = 7.0f;
    m->m_SolverIterationCount = 40;
    // Row 3 differs from the default on purpose: the reset must leave an existing row alone.
    m->m_LayerCollisionMatrix[3] = 0x0000FFFFu;
    m->ResetToDefaults();
    EXPECT_EQ(m->m_Gravity.y, -9.81f);
    EXPECT_EQ(m->m_BounceThreshold, 2.0f);
    EXPECT_EQ(m->m_SolverIterationCount, 6);
    ASSERT_EQ(m->m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(m->m_LayerCollisionMatrix[3], 0x0000FFFFu);
    // A short matrix grows back to 32 rows with the new ones letting everything through.
    m->m_LayerCollisionMatrix = {0x1u, 0x2u};
    m->ResetToDefaults();
    ASSERT_EQ(m->m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(m->m_LayerCollisionMatrix[1], 0x2u);
    EXPECT_EQ(m->m_LayerCollisionMatrix[31], 0xFFFFFFFFu);
}

TEST_F(PhysicsSettingsTest, IgnoreLayerCollisionReadsTheMatrixAndRefusesOtherLayerNumbers)
{
    PhysicsManager* m = MakeManager();
    // The first layer picks the row and the second the bit. Row 0 lacks bit 31 and row 31 lacks
    // bit 0, so the pair 0 and 31 is ignored in both orders while their neighbours still collide.
    m->m_LayerCollisionMatrix[0] = 0x7FFFFFFFu;
    m->m_LayerCollisionMatrix[31] = 0xFFFFFFFEu;
    const struct
    {
        int a, b;
        bool ignored;
        // The last four cases have one number outside 0 to 31. Each must answer false and log a
        // single error.
        bool error;
    } cases[] = {{0, 31, true, false}, {0, 30, false, false}, {31, 0, true, false}, {31, 1, false, false},
                 {3, 40, false, true},  {-1, 0, false, true},  {32, 0, false, true}, {0, -5, false, true}};
    for (const auto& c : cases)
    {
        PhysicsLog().clear();
        EXPECT_EQ(m->GetIgnoreLayerCollision(c.a, c.b), c.ignored) << c.a << ", " << c.b;
        EXPECT_EQ(Errors(), c.error ? std::vector<std::string>{"layer numbers must be between 0 and 31"} : std::vector<std::string>{})
            << c.a << ", " << c.b;
    }
    // Stored data may hold fewer rows: a missing row lets every layer through, and nothing is
    // read past the three rows there are.
    PhysicsLog().clear();
    m->m_LayerCollisionMatrix = {0x0u, 0x0u, 0x0u};
    // Asks for the spare capacity to be given back, so that a read past the third row would leave
    // the allocation instead of landing in unused space.
    m->m_LayerCollisionMatrix.shrink_to_fit();
    // Row 5 is missing, so the answer is false although row 1 is all zero; the two layers are not
    // swapped to find a row that exists.
    EXPECT_FALSE(m->GetIgnoreLayerCollision(5, 1));
    EXPECT_TRUE(m->GetIgnoreLayerCollision(2, 1));
    EXPECT_EQ(m->GetLayerCollisionMask(31), 0xFFFFFFFFu);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsSettingsTest, TheDefaultContactOffsetMustBeAboveZero)
{
    PhysicsManager* m = MakeManager();
    // Zero itself is refused, not just negative values, and the previous offset stays in force.
    for (float refused : {0.0f, -1.0f})
    {
        PhysicsLog().clear();
        m->SetDefaultContactOffset(refused);
        EXPECT_EQ(m->GetDefaultContactOffset(), 0.01f);
        EXPECT_EQ(Errors(), std::vector<std::string>{"The default contact offset must be greater than zero"});
    }
    m->SetDefaultContactOffset(0.25f);
    EXPECT_EQ(m->GetDefaultContactOffset(), 0.25f);
}

TEST_F(PhysicsSettingsTest, TheStoredFormIsTheTypedBytesInBothOrders)
{
    PhysicsManager* m = MakeManager();
    const Bytes bytes = StoredBytes(StoredSettings());
    // That is 48 bytes ahead of the rows plus 32 rows of 4 bytes.
    ASSERT_EQ(bytes.size(), 176u);
    EXPECT_EQ(WriteObject(*m), bytes);

    // Each changed value differs from the default, so a skipped field would show. The floats are
    // exact in binary, which allows comparing them with plain equality.
    StoredSettings stored;
    stored.gravity[1] = -3.5f;
    stored.bounce = 1.25f;
    stored.sleep = 0.25f;
    stored.offset = 0.125f;
    stored.iterations = 12;
    stored.queriesHitTriggers = false;
    stored.adaptiveForce = true;
    stored.rows[5] = 0x0F0F0F0Fu;
    ReadEveryWay(*this, stored, nullptr, [&stored](PhysicsManager& r) {
        EXPECT_EQ(r.m_Gravity.y, -3.5f);
        EXPECT_EQ(r.m_BounceThreshold, 1.25f);
        EXPECT_EQ(r.GetSleepThreshold(), 0.25f);
        EXPECT_EQ(r.GetDefaultContactOffset(), 0.125f);
        EXPECT_EQ(r.m_SolverIterationCount, 12);
        EXPECT_FALSE(r.m_QueriesHitTriggers);
        EXPECT_TRUE(r.m_EnableAdaptiveForce);
        ASSERT_EQ(r.m_LayerCollisionMatrix.size(), 32u);
        EXPECT_EQ(r.m_LayerCollisionMatrix[5], 0x0F0F0F0Fu);
        // Writing gives the plain byte order again, whichever of the three ways the settings were
        // read.
        EXPECT_EQ(WriteObject(r), StoredBytes(stored));
    });
}

TEST_F(PhysicsSettingsTest, TheTypeTreeHasVersionTwoAndTheFieldFlags)
{
    PhysicsManager* m = MakeManager();
    const TypeTree tree = TreeOf(*m);
    EXPECT_EQ(tree[0].type, "PhysicsManager");
    EXPECT_EQ(tree[0].version, 2);
    const struct
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
        int32_t byteSize;
    } fields[] = {
        {"m_Gravity", "Vector3f", 0x200800, 12},         {"m_DefaultMaterial", "PPtr<PhysicMaterial>", 0x800, 12},
        {"m_BounceThreshold", "float", 0x800, 4},        {"m_SleepThreshold", "float", 0, 4},
        {"m_DefaultContactOffset", "float", 0, 4},       {"m_SolverIterationCount", "int", 0, 4},
        {"m_QueriesHitTriggers", "bool", 0, 1},          {"m_EnableAdaptiveForce", "bool", 0x4000, 1},
        {"m_LayerCollisionMatrix", "vector", 1, -1},
    };
    int previous = 0;
    for (const auto& f : fields)
    {
        const int node = FindNode(tree, f.name);
        // Each field must come after the one before it in the tree, so this checks the stored
        // order as well as the names.
        ASSERT_GT(node, previous) << f.name << " in order";
        EXPECT_EQ(tree[node].type, f.type) << f.name;
        // Bit 0x8000 is masked out of the comparison; every other bit must match the table
        // exactly.
        EXPECT_EQ(tree[node].metaFlags & ~uint32_t(0x8000), f.metaFlags) << f.name;
        // The matrix has no fixed size and so reports -1.
        EXPECT_EQ(tree[node].byteSize, f.byteSize) << f.name;
        previous = node;
    }
    const int array = FindNode(tree, "Array", FindNode(tree, "m_LayerCollisionMatrix"));
    ASSERT_GT(array, 0);
    EXPECT_EQ(tree[FindNode(tree, "size", array)].type, "int");
    EXPECT_EQ(tree[FindNode(tree, "data", array)].type, "unsigned int");
}

TEST_F(PhysicsSettingsTest, IterationCountsAreClampedAndAShortMatrixReplacesTheRows)
{
    const struct
    {
        // Loaded counts are held between 1 and 100: 0 and -3 become 1, 250 becomes 100, and both
        // limits pass unchanged.
        int32_t stored, loaded;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {100, 100}, {250, 100}};
    for (const auto& c : cases)
    {
        StoredSettings stored;
        stored.iterations = c.stored;
        // Loading replaces all the rows with the three stored ones and does not fill up to 32;
        // only ResetToDefaults does that.
        stored.rows = {0x1u, 0x2u, 0x3u};
        ReadEveryWay(*this, stored, nullptr, [&c](PhysicsManager& r) {
            EXPECT_EQ(r.m_SolverIterationCount, c.loaded) << c.stored;
            EXPECT_EQ(r.m_LayerCollisionMatrix, (std::vector<uint32_t>{0x1u, 0x2u, 0x3u}));
        });
    }
}

TEST_F(PhysicsSettingsTest, OlderDataIsReadUnderItsOldNames)
{
    PhysicsManager* probe = MakeManager();
    const TypeTree current = TreeOf(*probe);

    // The misspelt bounce field of older data.
    TypeTree misspelt = current;
    // Only the name in the tree changes. The bytes keep their layout, so the same stored form
    // serves for each variant.
    misspelt[FindNode(misspelt, "m_BounceThreshold")].name = "m_BounceTreshold";
    // Version 1 named the trigger setting after raycasts.
    TypeTree version1 = current;
    // The version is set on the root node; the old trigger name is accepted only together with it,
    // as the version 2 case below shows.
    version1[0].version = 1;
    version1[FindNode(version1, "m_QueriesHitTriggers")].name = "m_RaycastsHitTriggers";

    StoredSettings stored;
    stored.bounce = 4.5f;
    stored.queriesHitTriggers = false;
    PhysicsManager* a = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
    ReadObjectAgainstTree(*a, misspelt, StoredBytes(stored));
    EXPECT_EQ(a->m_BounceThreshold, 4.5f);
    PhysicsManager* b = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
    ReadObjectAgainstTree(*b, version1, StoredBytes(stored));
    EXPECT_FALSE(b->m_QueriesHitTriggers);
    // Version 2 data does not answer to the old name.
    TypeTree wrongName = current;
    wrongName[FindNode(wrongName, "m_QueriesHitTriggers")].name = "m_RaycastsHitTriggers";
    PhysicsManager* c = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
    ReadObjectAgainstTree(*c, wrongName, StoredBytes(stored));
    // The stored value is false, so true here is the fresh manager's own default, left in place
    // because the name was not matched.
    EXPECT_TRUE(c->m_QueriesHitTriggers);

    // A stored offset of 0 is refused and the old value kept.
    stored.offset = 0.0f;
    PhysicsLog().clear();
    PhysicsManager* d = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
    ReadObjectStreamed(*d, StoredBytes(stored));
    EXPECT_EQ(d->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(Errors(), std::vector<std::string>{"The default contact offset must be greater than zero"});
    // A field the stored tree lacks keeps its value, and says nothing.
    PhysicsLog().clear();
    PhysicsManager* e = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
    const TypeTree noOffset = WithoutNode(current, FindNode(current, "m_DefaultContactOffset"));
    Bytes withoutOffset = StoredBytes(StoredSettings());
    // Takes out the four bytes of the contact offset, which start after 12 of gravity, 12 of
    // material and two floats. The bytes must lose the same field as the tree, or everything after
    // it would be read from the wrong place.
    withoutOffset.erase(withoutOffset.begin() + 32, withoutOffset.begin() + 36);
    ReadObjectAgainstTree(*e, noOffset, withoutOffset);
    EXPECT_EQ(e->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(e->m_SolverIterationCount, 6);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsSettingsTest, AMatrixCountBeyondTheBytesLeftIsRefusedBeforeAllocating)
{
    // 128 bytes follow the count.
    for (int32_t count : {129, 0x40000000, 0x7FFFFFFF, -1})
    {
        Bytes bytes = StoredBytes(StoredSettings());
        // The row count sits at offset 44, after 24 bytes of gravity and material, 16 of numbers
        // and 4 of bools with padding.
        std::memcpy(&bytes[44], &count, 4);
        PhysicsManager* streamed = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        // The reader is set up by hand here because the test has to ask its cache afterwards
        // whether the read failed.
        StreamedReadTransfer reader(0, kMemBaseObject);
        reader.GetCache().InitRead(source, 0, bytes.size());
        streamed->TransferStreamedRead(reader);
        EXPECT_TRUE(reader.GetCache().HasFailed()) << count;
        EXPECT_TRUE(streamed->m_LayerCollisionMatrix.empty()) << count;

        PhysicsManager* checked = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
        ReadObjectAgainstTree(*checked, TreeOf(*checked), bytes);
        // The checked reader skips the refused array: the rows made at construction stay.
        EXPECT_EQ(checked->m_LayerCollisionMatrix, std::vector<uint32_t>(32, 0xFFFFFFFFu)) << count;
    }
}

namespace
{
class PhysicsSettingsWithoutKitTest : public PhysicsTest
{
protected:
    // Tells the base fixture to make the creation of the foundation fail, so the test runs with no
    // physics SDK.
    PhysicsSettingsWithoutKitTest() : PhysicsTest(physx::PxCreationFailure::eFOUNDATION) {}
};
}  // namespace

TEST_F(PhysicsSettingsWithoutKitTest, WithoutPhysicsTheKitSettingsAreNotTaken)
{
    ASSERT_EQ(GetPhysicsSdk(), nullptr);
    StoredSettings stored;
    stored.gravity[1] = -1.0f;
    stored.bounce = 3.0f;
    stored.sleep = 0.5f;
    stored.offset = 0.5f;
    stored.iterations = 20;
    stored.queriesHitTriggers = false;
    // Gravity, bounce and the trigger setting are plain values and are taken; sleep threshold,
    // contact offset and iterations keep their defaults. Their bytes must still be consumed, since
    // the swapped read checks that it ends at the last byte.
    ReadEveryWay(*this, stored, nullptr, [](PhysicsManager& r) {
        EXPECT_EQ(r.m_Gravity.y, -1.0f);
        EXPECT_EQ(r.m_BounceThreshold, 3.0f);
        EXPECT_FALSE(r.m_QueriesHitTriggers);
        EXPECT_EQ(r.GetSleepThreshold(), 0.005f);
        EXPECT_EQ(r.GetDefaultContactOffset(), 0.01f);
        EXPECT_EQ(r.m_SolverIterationCount, 6);
    });
    // Defaults need physics too.
    PhysicsManager* m = MakeManager();
    m->m_BounceThreshold = 9.0f;
    // Without the SDK the reset changes nothing, so the 9 set just before must remain.
    m->ResetToDefaults();
    EXPECT_EQ(m->m_BounceThreshold, 9.0f);
}
