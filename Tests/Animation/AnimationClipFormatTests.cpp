// The stored form of a clip in every stream kind: bytes typed from the format, both byte orders,
// the older forms the checked reader converts, and damaged data.
#include "Runtime/Animation/Dezedaz/ValueNames.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

namespace
{
// The identity transform of the runtime: t 0, q (0, 0, 0, 1), s 1.
ByteFixture& ClipFormatIdentity(ByteFixture& f)
{
    // Twelve floats: t and s take four components here, so the stored transform is 48 bytes, with
    // the first 1 being q's w and the last four being s.
    return f.Float(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0).Float(1).Float(1).Float(1).Float(1).Float(1);
}

// Returns the fixture it was given, so a call can wrap another or be chained onto. Callers that
// store a counted array write the count first and pass the resulting fixture in.
ByteFixture& ClipFormatZeros(ByteFixture& f, int count)
{
    for (int i = 0; i < count; ++i)
        f.Float(0);
    return f;
}

// A default muscle clip with an empty curve record; m_IndexArray of indexCount entries whose
// values are -1 (or their positions), and the loop flags given.
ByteFixture& DefaultMuscleClipBytes(ByteFixture& f, int indexCount = 155, bool indexPositions = false, bool loopTime = false,
                                    bool loopBlend = false)
{
    // m_DeltaPose
    ClipFormatIdentity(f);                       // m_RootX
    ClipFormatZeros(f, 8);                       // m_LookAtPosition, m_LookAtWeight
    // The entry count precedes the four goals. A goal is 12 floats of transform and 7 further
    // floats, 19 in all, so a change to the goal record has to change the 7 below as well.
    f.Int(4);                                    // m_GoalArray
    for (int g = 0; g < 4; ++g)
        ClipFormatZeros(ClipFormatIdentity(f), 7); // m_X, weights, hint, hint weight
    for (int hand = 0; hand < 2; ++hand)
    {
        // The count 20 covers only the finger values. The loop's last line writes these 20 floats
        // together with the 4 that follow the array, which have no count of their own.
        ClipFormatIdentity(f).Int(20);           // m_GrabX, m_DoFArray
        ClipFormatZeros(f, 20 + 4);
    }
    ClipFormatZeros(f.Int(52), 52);              // m_DoFArray
    // Seven entries but 28 floats, because an entry of this array is stored as four floats.
    ClipFormatZeros(f.Int(7), 28);               // m_TDoFArray
    ClipFormatIdentity(ClipFormatIdentity(ClipFormatIdentity(f)));  // start transforms
    ClipFormatZeros(f, 4);                       // m_AverageSpeed
    // m_Clip: streamed (data, curveCount), dense (frames, curves, rate, begin, samples),
    // constant (data), m_Binding (m_ValueArray)
    f.Int(0).UInt(0).Int(0).UInt(0).Float(0).Float(0).Int(0).Int(0).Int(0);
    // Start 0 and stop 1 give the clip a duration of 1, which the tests check through m_StopTime
    // and GetDuration.
    f.Float(0).Float(1);                         // m_StartTime, m_StopTime
    ClipFormatZeros(f, 4);                       // orientation offset, level, cycle offset, angular speed
    // The count is written as given, even when it differs from the 155 entries the runtime record
    // holds. That is how the tests produce arrays that are too long or too short.
    f.Int(indexCount);
    for (int i = 0; i < indexCount; ++i)
        f.Int(indexPositions ? i : -1);
    f.Int(0).Int(0);                             // m_ValueArrayDelta, m_ValueArrayReferencePose
    // Ten one-byte flags, which Align pads to 12 bytes. The second is m_LoopTime, the third
    // m_LoopBlend, and the eighth, the only one fixed at true, is m_KeepOriginalPositionY. A
    // reader that loses its place in the arrays before them is likely to miss that true, so tests
    // use it as a marker.
    f.Bool(false).Bool(loopTime).Bool(loopBlend).Bool(false).Bool(false).Bool(false).Bool(false).Bool(true).Bool(false).Bool(false);
    return f.Align();
}

// A new clip's stored form up to (without) m_MuscleClipSize.
ByteFixture& EmptyClipHeadBytes(ByteFixture& f, const char* name = "")
{
    // The three flags share one four-byte group after the name. Tests that patch bytes by offset
    // depend on this layout: with the four-byte name count first, m_Legacy is byte 4 and
    // m_Compressed byte 5.
    f.String(name).Bool(false).Bool(false).Bool(true).Align();  // m_Legacy, m_Compressed, m_UseHighQualityCurve
    // These two counts sit at bytes 8 to 11 and 12 to 15 for a clip without a name. The compressed
    // clip test cuts out the second of them.
    f.Int(0).Int(0);                                             // rotation curves, compressed rotation curves
    f.Int(0).Int(0).Int(0).Int(0).Int(0);                        // Euler, position, scale, float, object-reference curves
    f.Float(60).Int(0);                                          // m_SampleRate, m_WrapMode
    return ClipFormatZeros(f, 6);                                // m_Bounds
}

Bytes EmptyClipBytes(uint32_t muscleClipSize = 0)
{
    ByteFixture f;
    // The size field sits between the head and the muscle clip, so tests that need another size,
    // or another index array, call the two helpers themselves instead of this function.
    EmptyClipHeadBytes(f).UInt(muscleClipSize);
    DefaultMuscleClipBytes(f);
    // Three zero counts, 12 bytes at the very end. The blob count test measures back from the end
    // of the data across them.
    f.Int(0).Int(0).Int(0);  // genericBindings, pptrCurveMapping, m_Events
    return f.bytes;
}

// Takes the clip by non-const reference because writing can change it: a clip without a muscle
// clip has one after the call.
Bytes WriteClip(AnimationClip& clip, unsigned flags = 0)
{
    Bytes out;
    MemoryCacheWriter sink(out, 64);
    StreamedWriteTransfer writer(flags);
    writer.GetCache().InitWrite(sink);
    clip.TransferStreamedWrite(writer);
    // Must run before the bytes are used, since it ends the write through the cache that InitWrite
    // bound to the sink.
    writer.GetCache().CompleteWriting();
    return out;
}

// Reads with the streamed reader of either byte order; false when the reader failed.
bool ReadClipStreamed(AnimationClip& clip, const Bytes& bytes, bool swapped = false, unsigned flags = 0)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 32);
    if (swapped)
    {
        StreamedReadSwappedTransfer reader(flags, kMemAnimation);
        reader.GetCache().InitRead(source, 0, bytes.size());
        clip.TransferStreamedReadSwapped(reader);
        // Success needs both conditions. A reader that did not fail but stopped short of the end,
        // for instance because it skipped a field, also counts as a failed read.
        return !reader.GetCache().HasFailed() && reader.GetCache().GetPosition() == bytes.size();
    }
    StreamedReadTransfer reader(flags, kMemAnimation);
    reader.GetCache().InitRead(source, 0, bytes.size());
    clip.TransferStreamedRead(reader);
    return !reader.GetCache().HasFailed() && reader.GetCache().GetPosition() == bytes.size();
}

// Reads through the type tree that describes the data instead of assuming the current layout, so a
// test can change the tree to present the same bytes as an older version. Unlike the streamed
// helper it reports only the cache's failure state and does not compare the end position.
bool ReadClipChecked(AnimationClip& clip, const TypeTree& tree, const Bytes& bytes, bool swapped = false)
{
    // The checked reader has one class for both byte orders and learns the order from this flag,
    // whereas the streamed reader has a separate class for swapped data.
    const unsigned flags = swapped ? unsigned(kTransferSwapBytes) : 0u;
    MemoryCacheReader source(bytes.data(), bytes.size(), 32);
    CheckedReadTransfer reader(flags, kMemAnimation);
    reader.GetCache().InitRead(source, 0, bytes.size());
    // The cursor starts at node 0, the root of the tree, and the object spans the whole buffer.
    ReadObjectChecked(clip, reader, TypeTreeCursor{&tree, 0}, 0, bytes.size(), flags);
    return !reader.GetCache().HasFailed();
}

// The flags matter here as they do for writing: an option that drops a field from the stored data
// drops its node too, so a tree must be made with the flags its data was written with.
TypeTree ClipTree(AnimationClip& clip, unsigned flags = 0)
{
    TypeTree tree;
    GenerateTypeTree(clip, tree, flags);
    return tree;
}

// The index of the first node of that name below `parent` at any depth, or -1.
int FindNodeBelow(const TypeTree& tree, const char* name, int parent = 0)
{
    // Nodes are stored depth first, so the subtree of `parent` is the run of following nodes with
    // a deeper level. The first node at the parent's level or above ends the search, which keeps a
    // field of the same name in a later record from being found.
    for (int i = parent + 1; i < tree.NodeCount() && tree[i].level > tree[parent].level; ++i)
        if (tree[i].name == name)
            return i;
    return -1;
}

// Looks through the log lines gathered so far, so a test that runs several reads has to clear them
// before each one or an earlier error would satisfy the check.
bool HasCorruptionError()
{
    for (const LoggedLine& line : LoggedLines())
        if ((line.mode & kLogError) != 0 && line.message.find("is corrupted!") != std::string::npos)
            return true;
    return false;
}

// Supplies one richly filled clip to the tests that need every part of the format at once. Its
// values are relied on elsewhere: the ids 4242 and 99 appear in the remap test, and the muscle
// clip size in the round trip.
class AnimationClipFormatTest : public AnimationTest
{
protected:
    // A clip with every kind of curve, events, a muscle clip with arrays, and bindings.
    AnimationClip* RichClip()
    {
        AnimationClip* clip = NewClip("rich");
        clip->m_Legacy = true;
        clip->m_WrapMode = 2;
        clip->m_SampleRate = 30.0f;
        QuaternionCurve rotation;
        rotation.path = "Arm";
        rotation.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1), Quaternionf(0.5f, 0, 0, 0), Quaternionf(0.25f, 0, 0, 0)));
        rotation.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 1, 0, 0)));
        clip->m_RotationCurves.push_back(rotation);
        clip->m_EulerCurves.push_back(PositionCurve("Arm/Hand", {{0.0f, {90, 0, 0}}}));
        // An empty path and two keys, next to one-key curves elsewhere, so that differing key
        // counts and string lengths are both present in the data.
        clip->m_PositionCurves.push_back(PositionCurve("", {{0.0f, {1, 2, 3}}, {0.5f, {4, 5, 6}}}));
        clip->m_ScaleCurves.push_back(PositionCurve("Arm", {{0.25f, {2, 2, 2}}}));
        FloatCurve speed = AnimatorCurve("speed", 114);
        speed.script.SetInstanceID(4242);
        clip->m_FloatCurves.push_back(speed);
        PPtrCurve sprite;
        sprite.attribute = "m_Sprite";
        sprite.classID = 212;
        // The first key stays a null reference and only the second gets an id. The remap test
        // expects both to be visited, as 0 and then 99.
        sprite.curve = {PPtrKeyframe{0.0f, {}}, PPtrKeyframe{0.5f, {}}};
        sprite.curve[1].value.SetInstanceID(99);
        clip->m_PPtrCurves.push_back(sprite);
        clip->m_Bounds = AABB(Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f));
        AnimationEvent hit = EventAt(0.25f, "Hit");
        hit.data = "mid";
        hit.floatParameter = 0.5f;
        hit.intParameter = 7;
        hit.messageOptions = 1;
        clip->m_Events = {hit, EventAt(0.75f, "End")};

        // The size is stored with the clip, and the round trip expects the arena of a clip read
        // back to start with a block of exactly this capacity.
        clip->m_MuscleClipSize = 4096;
        dezedaz::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
        dezedaz::memory::ChainedAllocator& arena = clip->GetMuscleClipMemory();
        muscle->m_StopTime = 0.5f;
        muscle->m_LoopTime = true;
        // Single entries in the middle or at the end of the fixed arrays are changed, so a reader
        // that is off by one position gives different bytes when the clip is written again.
        muscle->m_IndexArray[7] = 2;
        muscle->m_DeltaPose.m_DoFArray[3] = 0.5f;
        muscle->m_DeltaPose.m_GoalArray[2].m_WeightR = 0.25f;
        muscle->m_DeltaPose.m_RightHandPose.m_DoFArray[19] = -1.0f;
        // The curve record and its arrays are built in the clip's own arena, so nothing here is
        // freed one by one and the pointers stay good as long as that arena does.
        dezedaz::Clip* curves = new (arena.Allocate(sizeof(dezedaz::Clip), 8)) dezedaz::Clip();
        muscle->m_Clip.Set(curves);
        uint32_t* words = static_cast<uint32_t*>(arena.Allocate(8, 4));
        words[0] = 0x3F000000;
        words[1] = 3;
        curves->m_StreamedClip.data.Set(words);
        // The counts are set by hand beside the pointers and have to match what was allocated: 8
        // bytes for two words here, 12 bytes for three floats below.
        curves->m_StreamedClip.m_DataCount = 2;
        // Must not exceed the number of words. A read holds the curve count to the word count, so
        // a larger value would not come back as written and the round trip would fail.
        curves->m_StreamedClip.curveCount = 1;
        float* constants = static_cast<float*>(arena.Allocate(12, 4));
        constants[0] = 0.5f, constants[1] = 0.0f, constants[2] = 2.5f;
        curves->m_ConstantClip.data.Set(constants);
        curves->m_ConstantClip.m_DataCount = 3;
        curves->m_DenseClip.m_FrameCount = 1;
        curves->m_DenseClip.m_SampleRate = 30.0f;
        // Two values. The checked reader turns each into one more generic binding, with the ids 0
        // and 31 as their attributes.
        dezedaz::ValueArrayConstant* binding = dezedaz::CreateValueArrayConstant(6, 2, arena);
        binding->m_ValueArray[0].m_TypeID = 7;
        binding->m_ValueArray[1].m_ID = 31;
        curves->m_Binding.Set(binding);
        // Room for two entries of two floats, 16 bytes, matching the count set below.
        dezedaz::ValueDelta* deltas = static_cast<dezedaz::ValueDelta*>(arena.Allocate(16, 4));
        deltas[0] = dezedaz::ValueDelta{0.5f, 1.5f};
        deltas[1] = dezedaz::ValueDelta{2.5f, 2.5f};
        muscle->m_ValueArrayDelta.Set(deltas);
        muscle->m_ValueArrayDeltaCount = 2;
        // Its script stays 0 while the second binding has one, so the remap test sees a null and a
        // set script among the bindings.
        GenericBinding position;
        position.path = 0x1234;
        position.attribute = 1;
        position.classID = 4;
        GenericBinding scripted;
        scripted.attribute = 0x5678;
        scripted.classID = 114;
        scripted.script = 4242;
        scripted.customType = 24;
        clip->m_ClipBindingConstant.genericBindings = {position, scripted};
        clip->m_ClipBindingConstant.pptrCurveMapping.resize(1);
        clip->m_ClipBindingConstant.pptrCurveMapping[0].SetInstanceID(99);
        return clip;
    }
};
}  // namespace

TEST_F(AnimationClipFormatTest, ANewClipWritesTheTypedBytesWithADefaultMuscleClip)
{
    AnimationClip* clip = NewClip("");
    // Compares against bytes typed by hand instead of bytes read back, so a mistake made alike in
    // the writer and the reader still shows.
    EXPECT_EQ(WriteClip(*clip), EmptyClipBytes());
    // The write made the muscle clip it wrote.
    ASSERT_NE(clip->m_MuscleClip, nullptr);
    // Entry 154 is the last of the 155, so the default of -1 reaches the end of the array.
    EXPECT_EQ(clip->m_MuscleClip->m_IndexArray[154], -1);
    EXPECT_FALSE(clip->m_MuscleClip->m_Clip.IsNull());

    AnimationClip* read = NewClip("x");
    // Moves the fields away from their defaults first; otherwise the checks below would pass even
    // if the read left them untouched.
    read->m_UseHighQualityCurve = false;
    read->m_SampleRate = 1;
    ASSERT_TRUE(ReadClipStreamed(*read, EmptyClipBytes()));
    EXPECT_STREQ(read->GetName(), "");
    EXPECT_TRUE(read->m_UseHighQualityCurve);
    EXPECT_EQ(read->m_SampleRate, 60.0f);
    ASSERT_NE(read->m_MuscleClip, nullptr);
    EXPECT_EQ(read->m_MuscleClip->m_StopTime, 1.0f);
    EXPECT_TRUE(read->m_MuscleClip->m_KeepOriginalPositionY);
    // A stored count of 0 leaves the pointer null instead of pointing to an empty array.
    EXPECT_TRUE(read->m_MuscleClip->m_ValueArrayDelta.IsNull());
}

TEST_F(AnimationClipFormatTest, EveryReaderInEitherByteOrderGivesBackWhatWasWritten)
{
    AnimationClip* clip = RichClip();
    const Bytes bytes = WriteClip(*clip);
    const TypeTree tree = ClipTree(*clip);
    Bytes swapped = bytes;
    // The tree tells the swap how wide the values are, so it has to describe exactly these bytes.
    ASSERT_TRUE(SwapObjectData(tree, swapped));
    // Guards the swapped cases: if the swap changed nothing, they would only repeat the plain
    // ones.
    ASSERT_NE(swapped, bytes);

    struct Case
    {
        const char* name;
        bool checked, swapped;
    };
    const Case cases[] = {{"streamed", false, false}, {"streamed swapped", false, true}, {"checked", true, false}, {"checked swapped", true, true}};
    for (const Case& c : cases)
    {
        AnimationClip* read = NewClip("other");
        const Bytes& input = c.swapped ? swapped : bytes;
        ASSERT_TRUE(c.checked ? ReadClipChecked(*read, tree, input, c.swapped) : ReadClipStreamed(*read, input, c.swapped)) << c.name;
        if (c.checked)
        {
            // The checked reader adds a binding for each value of the muscle clip's binding.
            std::vector<GenericBinding>& bindings = read->m_ClipBindingConstant.genericBindings;
            // Two stored bindings and two made from the muscle clip's values, which follow the
            // stored ones.
            ASSERT_EQ(bindings.size(), 4u) << c.name;
            EXPECT_EQ(bindings[2].attribute, 0u);
            EXPECT_EQ(bindings[3].attribute, 31u);
            EXPECT_EQ(bindings[3].classID, 95);
            // The added bindings would be written too, so they are dropped before the bytes are
            // compared.
            bindings.resize(2);
        }
        const Bytes again = WriteClip(*read);
        // On a difference the message gives the offset of the first byte that differs, which can
        // be looked up against the field order.
        EXPECT_EQ(again, bytes) << c.name << " " << (std::mismatch(again.begin(), again.end(), bytes.begin(), bytes.end()).first - again.begin());
        EXPECT_EQ(read->m_Events[0].data, "mid") << c.name;
        EXPECT_EQ(read->m_MuscleClip->m_Clip->m_Binding->m_ValueArray[1].m_Index, 1u) << c.name;
        // The record, its curves and its arrays come from the arena the stored size reserved.
        EXPECT_EQ(read->GetMuscleClipMemory().GetFirstBlock(), read->GetMuscleClipMemory().GetLastBlock()) << c.name;
        EXPECT_EQ(read->GetMuscleClipMemory().GetFirstBlock()->capacity, 4096u) << c.name;
        DestroyObjectLowLevel(read);
    }
}

TEST_F(AnimationClipFormatTest, TheTypeTreeNamesTheRecordsAndTheirFlags)
{
    AnimationClip* clip = RichClip();
    const TypeTree tree = ClipTree(*clip);
    EXPECT_EQ(tree[0].type, "AnimationClip");
    EXPECT_EQ(tree[0].version, 6);
    const char* order[] = {"m_Name", "m_Legacy", "m_Compressed", "m_UseHighQualityCurve", "m_RotationCurves", "m_CompressedRotationCurves",
                           "m_EulerCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_PPtrCurves", "m_SampleRate",
                           "m_WrapMode", "m_Bounds", "m_MuscleClipSize", "m_MuscleClip", "m_ClipBindingConstant", "m_Events"};
    // Starts at the root's index, and each field must be found after the one before it, so the
    // loop checks the order as well as the presence of the names.
    int last = 0;
    for (const char* name : order)
    {
        const int at = FindNode(tree, name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_EQ(tree[FindNode(tree, "m_Compressed")].metaFlags & 0xFF, 16u);
    EXPECT_EQ(tree[FindNode(tree, "m_FloatCurves")].metaFlags & 1, 1u);
    EXPECT_EQ(tree[FindNode(tree, "m_MuscleClipSize")].type, "unsigned int");
    const int muscle = FindNode(tree, "m_MuscleClip");
    EXPECT_EQ(tree[muscle].type, "ClipMuscleConstant");
    EXPECT_EQ(tree[muscle].version, 2);
    // An array of fixed capacity inside the record is a staticvector, while one allocated to its
    // stored count is a plain vector.
    EXPECT_EQ(tree[FindNodeBelow(tree, "m_IndexArray", muscle)].type, "staticvector");
    EXPECT_EQ(tree[FindNodeBelow(tree, "m_ValueArrayDelta", muscle)].type, "vector");
    const int pointer = FindNodeBelow(tree, "m_Clip", muscle);
    EXPECT_EQ(tree[pointer].type, "OffsetPtr");
    // A pointer is described as a node with a child called data, which carries the type of the
    // record pointed to.
    EXPECT_EQ(tree[tree.FirstChild(pointer)].name, "data");
    EXPECT_EQ(tree[tree.FirstChild(pointer)].type, "Clip");
    EXPECT_EQ(tree[FindNodeBelow(tree, "m_Binding", muscle)].type, "OffsetPtr");
    const int positions = FindNode(tree, "m_PositionCurves");
    // Names such as value, curve and script occur under several curve lists, so they are looked up
    // below the list in question and not in the whole tree.
    const int value = FindNodeBelow(tree, "value", positions);
    EXPECT_EQ(tree[value].type, "Vector3f");
    EXPECT_EQ(tree[value].metaFlags & 0x200000, 0x200000u);
    const int curve = FindNodeBelow(tree, "curve", positions);
    EXPECT_EQ(tree[curve].type, "AnimationCurve");
    EXPECT_EQ(tree[curve].version, 2);
    const int floats = FindNode(tree, "m_FloatCurves");
    // The same bit that is set on the vector keys' value above must be clear on the float keys'
    // value.
    EXPECT_EQ(tree[FindNodeBelow(tree, "value", floats)].metaFlags & 0x200000, 0u);
    EXPECT_EQ(tree[FindNodeBelow(tree, "script", floats)].type, "PPtr<MonoScript>");
    const int bindings = FindNode(tree, "m_ClipBindingConstant");
    EXPECT_EQ(tree[FindNodeBelow(tree, "classID", bindings)].type, "UInt16");
    EXPECT_EQ(tree[FindNodeBelow(tree, "customType", bindings)].type, "UInt8");
}

TEST_F(AnimationClipFormatTest, ACompressedClipStoresNoPlainRotationCurvesAndTheOptionLeavesTheCompressedFormOut)
{
    AnimationClip* compressed = NewClip("");
    compressed->m_Compressed = true;
    for (int i = 0; i < 3; ++i)
    {
        QuaternionCurve curve;
        // The curves get their key at 0, 0.016 and 0.032, with the identity as rotation.
        curve.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.016f * float(i), Quaternionf(0, 0, 0, 1)));
        compressed->m_RotationCurves.push_back(curve);
    }
    const Bytes bytes = WriteClip(*compressed);
    ByteFixture head;
    head.String("").Bool(false).Bool(true).Bool(true).Align().Int(0).Int(3);
    // The first 16 bytes are the name count, the flags, a plain rotation count of 0 and a
    // compressed count of 3: the curves are stored only in the compressed form.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), head.bytes);
    AnimationClip* read = NewClip();
    ASSERT_TRUE(ReadClipStreamed(*read, bytes));
    ASSERT_EQ(read->m_RotationCurves.size(), 3u);
    // The key was at 0.016 * 2 = 0.032 and comes back at 0.03, so the compressed form does not
    // keep times exactly.
    EXPECT_EQ(read->m_RotationCurves[2].curve.m_Curve[0].time, 0.03f);

    // With the option the stored form is a plain clip's without the compressed curves' count.
    Bytes expected = EmptyClipBytes();
    // Byte 5 is m_Compressed. Bytes 12 to 15, removed next, are the compressed curves' count; the
    // plain count of 0 before them stays.
    expected[5] = 1;
    expected.erase(expected.begin() + 12, expected.begin() + 16);
    EXPECT_EQ(WriteClip(*compressed, kTransferNoCompressedRotationCurves), expected);
    const TypeTree tree = ClipTree(*compressed, kTransferNoCompressedRotationCurves);
    EXPECT_EQ(FindNode(tree, "m_CompressedRotationCurves"), -1);
    EXPECT_NE(FindNode(tree, "m_RotationCurves"), -1);
    EXPECT_NE(FindNode(ClipTree(*compressed), "m_CompressedRotationCurves"), -1);
    // Reading such data leaves the curves in memory as they were.
    ASSERT_TRUE(ReadClipStreamed(*read, expected, false, kTransferNoCompressedRotationCurves));
    // The data holds a plain rotation count of 0, yet the three curves from the earlier read
    // remain, because a compressed clip's plain list is not taken from such data.
    EXPECT_EQ(read->m_RotationCurves.size(), 3u);
    EXPECT_TRUE(read->m_Compressed);
}

TEST_F(AnimationClipFormatTest, OlderVersionsTakeTheirLegacyFlagFromTheAnimationType)
{
    AnimationClip* source = NewClip("");
    const TypeTree current = ClipTree(*source);
    const Bytes plain = EmptyClipBytes();

    TypeTree version5 = current;
    // Only the version number differs from the current tree. The bytes still hold a false
    // m_Legacy, so the true expected below can come only from the conversion, which treats a clip
    // without an animation type as legacy.
    version5[0].version = 5;
    AnimationClip* withoutType = NewClip();
    ASSERT_TRUE(ReadClipChecked(*withoutType, version5, plain));
    EXPECT_TRUE(withoutType->m_Legacy);

    // "m_AnimationType" 2 stored after the three flags.
    TypeTree typed = version5;
    const int after = FindNode(typed, "m_UseHighQualityCurve");
    TypeTreeNode type;
    // Level 1 makes the node a direct child of the root, like the flags it follows.
    type.level = 1;
    type.type = "int";
    type.name = "m_AnimationType";
    type.byteSize = 4;
    typed.Nodes().insert(typed.Nodes().begin() + after + 1, type);
    // Nodes and offsets are parallel arrays, so an insertion into one needs the same insertion
    // into the other or later fields would be matched to wrong offsets. This node has no field in
    // the clip, hence kNoFieldOffset.
    typed.Offsets().insert(typed.Offsets().begin() + after + 1, kNoFieldOffset);
    Bytes withType = plain;
    const int32_t two = 2;
    // Offset 8 is just past the name count and the aligned flags, the same place the new node has
    // in the tree.
    withType.insert(withType.begin() + 8, reinterpret_cast<const uint8_t*>(&two), reinterpret_cast<const uint8_t*>(&two) + 4);
    AnimationClip* generic = NewClip();
    // Set beforehand, so the false below shows that the read really assigned the flag.
    generic->m_Legacy = true;
    ASSERT_TRUE(ReadClipChecked(*generic, typed, withType));
    EXPECT_FALSE(generic->m_Legacy);

    // Version 6 reads the flag itself.
    AnimationClip* current6 = NewClip();
    ASSERT_TRUE(ReadClipChecked(*current6, current, plain));
    EXPECT_FALSE(current6->m_Legacy);
}

TEST_F(AnimationClipFormatTest, VersionFourGenericClipsCallTheirMotionCurvesRootCurves)
{
    AnimationClip* source = NewClip("");
    // The second curve has the same attribute as the first but class 114, to show that the
    // renaming looks at the class and not only at the name.
    source->m_FloatCurves = {AnimatorCurve("MotionT.y"), AnimatorCurve("MotionT.y", 114), AnimatorCurve("MotionQ.w")};
    const Bytes bytes = WriteClip(*source);
    TypeTree tree = ClipTree(*source);
    // Copied before the version is changed, for the control read further down.
    const TypeTree current = tree;
    tree[0].version = 4;

    AnimationClip* old = NewClip();
    ASSERT_TRUE(ReadClipChecked(*old, tree, bytes));
    ASSERT_EQ(old->m_FloatCurves.size(), 3u);
    EXPECT_EQ(old->m_FloatCurves[0].attribute, "RootT.y");
    EXPECT_EQ(old->m_FloatCurves[1].attribute, "MotionT.y");  // not the animator's
    EXPECT_EQ(old->m_FloatCurves[2].attribute, "RootQ.w");

    AnimationClip* kept = NewClip();
    ASSERT_TRUE(ReadClipChecked(*kept, current, bytes));
    EXPECT_EQ(kept->m_FloatCurves[0].attribute, "MotionT.y");

    // A humanoid clip keeps its motion curves.
    source->m_FloatCurves.push_back(AnimatorCurve("Spine Front-Back"));
    const Bytes human = WriteClip(*source);
    TypeTree humanTree = ClipTree(*source);
    humanTree[0].version = 4;
    AnimationClip* humanoid = NewClip();
    ASSERT_TRUE(ReadClipChecked(*humanoid, humanTree, human));
    EXPECT_EQ(humanoid->m_FloatCurves[0].attribute, "MotionT.y");
}

TEST_F(AnimationClipFormatTest, TheMuscleClipsValueBindingBecomesGenericBindingsOnACheckedRead)
{
    AnimationClip* source = NewClip("");
    source->m_MuscleClipSize = 512;
    dezedaz::ClipMuscleConstant* muscle = source->GetOrCreateMuscleClip();
    dezedaz::memory::ChainedAllocator& arena = source->GetMuscleClipMemory();
    dezedaz::Clip* curves = new (arena.Allocate(sizeof(dezedaz::Clip), 8)) dezedaz::Clip();
    muscle->m_Clip.Set(curves);
    // Position (3 values) of 11, rotation (4) of 12, scale (3) of 13, then a lone PositionY of 14.
    const int names[] = {92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 93};
    const uint32_t ids[] = {11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14};
    dezedaz::ValueArrayConstant* binding = dezedaz::CreateValueArrayConstant(1, 11, arena);
    for (int i = 0; i < 11; ++i)
    {
        binding->m_ValueArray[i].m_ID = ids[i];
        // The type is stored as the id of the value's name, not as the position in the name list.
        binding->m_ValueArray[i].m_TypeID = dezedaz::GetValueNameId(names[i]);
    }
    curves->m_Binding.Set(binding);
    GenericBinding stored;
    stored.path = 7;
    stored.attribute = 3;
    stored.classID = 4;
    source->m_ClipBindingConstant.genericBindings = {stored};
    const Bytes bytes = WriteClip(*source);

    AnimationClip* read = NewClip();
    ASSERT_TRUE(ReadClipChecked(*read, ClipTree(*source), bytes));
    const std::vector<GenericBinding>& got = read->m_ClipBindingConstant.genericBindings;
    struct Expected
    {
        uint32_t path, attribute;
        uint16_t classID;
    };
    // The 11 values give four bindings after the stored one. A full run becomes a class 4 binding
    // with the id as path and 1, 2 or 3 as attribute for position, rotation or scale. The lone
    // PositionY is no full position, so it becomes a class 95 binding with path 0 and the id 14 as
    // attribute.
    const Expected expected[] = {{7, 3, 4}, {11, 1, 4}, {12, 2, 4}, {13, 3, 4}, {0, 14, 95}};
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(got[i].path, expected[i].path) << i;
        EXPECT_EQ(got[i].attribute, expected[i].attribute) << i;
        EXPECT_EQ(got[i].classID, expected[i].classID) << i;
        EXPECT_EQ(got[i].script, 0) << i;
    }
    // The streamed readers take the bindings as stored.
    AnimationClip* streamed = NewClip();
    ASSERT_TRUE(ReadClipStreamed(*streamed, bytes));
    EXPECT_EQ(streamed->m_ClipBindingConstant.genericBindings.size(), 1u);
}

namespace
{
struct RecordedReference
{
    int32_t id;
    uint32_t flags;
    // Lets whole vectors be compared, so a missing, extra or misplaced visit fails the test as
    // well as a wrong flag.
    bool operator==(const RecordedReference& o) const { return id == o.id && flags == o.flags; }
};
// Records the references in the order they are asked for and answers with the id plus 1000, so a
// test can also tell that the answer was stored back: 4242 becomes 5242.
class RecordingIDFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t flags) override
    {
        seen.push_back(RecordedReference{id, flags});
        return id + 1000;
    }
    std::vector<RecordedReference> seen;
};
}  // namespace

TEST_F(AnimationClipFormatTest, TheRemapVisitsEachReferenceInOrderWithItsFlags)
{
    AnimationClip* clip = RichClip();
    clip->m_FloatCurves.push_back(AnimatorCurve("other", 114));  // a null script is visited too
    clip->m_Events[1].objectReferenceParameter.SetInstanceID(55);
    RecordingIDFunctor functor;
    RemapTransfer remap(0, true, &functor);
    clip->TransferRemap(remap);
    // The order follows the fields of the clip, with float curves first and events last.
    // References in curves and events carry flag 1, those in the bindings and the curve mapping
    // flag 0.
    const std::vector<RecordedReference> expected = {
        {4242, 1}, {0, 1},           // float curve scripts
        {0, 1}, {99, 1}, {0, 1},     // the object-reference curve's keys, then its script
        {0, 0}, {4242, 0},           // binding scripts
        {99, 0},                     // the curve mapping
        {0, 1}, {55, 1},             // event parameters
    };
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(clip->m_FloatCurves[0].script.GetInstanceID(), 5242);
    // A binding holds its script as a bare integer instead of a reference object, and it has to be
    // remapped all the same.
    EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings[1].script, 5242);
    EXPECT_EQ(clip->m_Events[1].objectReferenceParameter.GetInstanceID(), 1055);
}

TEST_F(AnimationClipFormatTest, FixedArraysKeepTheirCapacityAndOlderMuscleClipsLoopByTheirBlendFlag)
{
    AnimationClip* source = NewClip("");
    const TypeTree tree = ClipTree(*source);

    ByteFixture many;
    EmptyClipHeadBytes(many).UInt(0);
    // 45 entries more than the array holds, with their positions as values so a shifted read would
    // show.
    DefaultMuscleClipBytes(many, 200, true);
    many.Int(0).Int(0).Int(0);
    AnimationClip* read = NewClip();
    ASSERT_TRUE(ReadClipChecked(*read, tree, many.bytes));
    for (int i = 0; i < 155; ++i)
        ASSERT_EQ(read->m_MuscleClip->m_IndexArray[i], i);
    // The surplus entries have to be read past, not just left unstored: this flag comes after them
    // and would be wrong if the reader resumed at entry 155.
    EXPECT_TRUE(read->m_MuscleClip->m_KeepOriginalPositionY);

    // Fewer stored entries leave the rest as they were.
    ByteFixture few;
    EmptyClipHeadBytes(few).UInt(0);
    DefaultMuscleClipBytes(few, 3, true);
    few.Int(0).Int(0).Int(0);
    // A marker just behind the three stored entries. The clip already has a muscle clip from the
    // previous read, and its contents carry over into this one.
    read->m_MuscleClip->m_IndexArray[3] = -7;
    ASSERT_TRUE(ReadClipChecked(*read, tree, few.bytes));
    EXPECT_EQ(read->m_MuscleClip->m_IndexArray[2], 2);
    EXPECT_EQ(read->m_MuscleClip->m_IndexArray[3], -7);
    AnimationClip* streamed = NewClip();
    streamed->GetOrCreateMuscleClip()->m_IndexArray[3] = -7;
    ASSERT_TRUE(ReadClipStreamed(*streamed, few.bytes));
    EXPECT_EQ(streamed->m_MuscleClip->m_IndexArray[2], 2);
    EXPECT_EQ(streamed->m_MuscleClip->m_IndexArray[3], -7);

    ByteFixture blend;
    EmptyClipHeadBytes(blend).UInt(0);
    // The stored m_LoopTime is false and m_LoopBlend true, so the two flags can be told apart.
    DefaultMuscleClipBytes(blend, 155, false, false, true);
    blend.Int(0).Int(0).Int(0);
    for (int version : {1, 2})
    {
        TypeTree older = tree;
        // Only the muscle clip's node gets another version; the clip itself stays at its current
        // one.
        older[FindNode(older, "m_MuscleClip")].version = static_cast<int16_t>(version);
        AnimationClip* clip = NewClip();
        ASSERT_TRUE(ReadClipChecked(*clip, older, blend.bytes));
        EXPECT_TRUE(clip->m_MuscleClip->m_LoopBlend);
        // Version 1 takes the loop flag from m_LoopBlend and gives true, while version 2 takes the
        // stored false.
        EXPECT_EQ(clip->m_MuscleClip->m_LoopTime, version == 1) << version;
    }
}

TEST_F(AnimationClipFormatTest, AClipCutAnywhereFailsToReadClearly)
{
    const Bytes bytes = WriteClip(*RichClip());
    const TypeTree tree = ClipTree(*RichClip());
    // Covers the empty input and each shorter prefix, but not the full length, which would read
    // correctly.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        for (bool checked : {false, true})
        {
            LoggedLines().clear();
            AnimationClip* clip = NewClip();
            const bool read = checked ? ReadClipChecked(*clip, tree, cut) : ReadClipStreamed(*clip, cut);
            EXPECT_FALSE(read) << length << (checked ? " checked" : " streamed");
            // A false result alone is not enough, since the streamed helper also gives it for a
            // mere position mismatch. The logged error shows that the reader itself noticed the
            // missing data.
            EXPECT_TRUE(HasCorruptionError()) << length << (checked ? " checked" : " streamed");
            DestroyObjectLowLevel(clip);
        }
    }
}

TEST_F(AnimationClipFormatTest, TheStoredMuscleClipSizeOnlySizesABlockHeldToTheBytesLeft)
{
    ByteFixture f;
    EmptyClipHeadBytes(f);
    f.UInt(0xFFFFFFFFu);
    // Taken right after the size field, so `left` below counts the muscle clip and what follows
    // it, the bytes still unread when the block is sized.
    const size_t afterSize = f.bytes.size();
    DefaultMuscleClipBytes(f);
    f.Int(0).Int(0).Int(0);
    const size_t left = f.bytes.size() - afterSize;
    const TypeTree tree = ClipTree(*NewClip());
    for (bool checked : {false, true})
    {
        AnimationClip* clip = NewClip();
        ASSERT_TRUE(checked ? ReadClipChecked(*clip, tree, f.bytes) : ReadClipStreamed(*clip, f.bytes)) << checked;
        EXPECT_EQ(clip->m_MuscleClipSize, 0xFFFFFFFFu);
        ASSERT_NE(clip->GetMuscleClipMemory().GetFirstBlock(), nullptr);
        // The stored size asks for almost 4 GiB, but the block is held to 16 times the bytes left.
        // The field itself keeps the stored value, as checked above.
        EXPECT_EQ(clip->GetMuscleClipMemory().GetFirstBlock()->capacity, 16 * left) << checked;
        EXPECT_EQ(clip->GetMuscleClipMemory().GetFirstBlock(), clip->GetMuscleClipMemory().GetLastBlock());
        EXPECT_EQ(clip->GetDuration(), 1.0f);
    }
}

TEST_F(AnimationClipFormatTest, ABlobCountBeyondTheBytesLeftIsRefusedBeforeAnythingIsAllocated)
{
    Bytes bytes = EmptyClipBytes();
    // m_ValueArrayDelta's count: after the index array, before the last bools and the three counts.
    const size_t deltaCount = bytes.size() - 12 - 12 - 8;
    ASSERT_EQ(bytes[deltaCount], 0);
    // 0x10000000 entries of two floats would need 2 GiB, far more than the data holds.
    const uint32_t huge = 0x10000000u;
    std::memcpy(&bytes[deltaCount], &huge, 4);
    const TypeTree tree = ClipTree(*NewClip());
    for (bool checked : {false, true})
    {
        LoggedLines().clear();
        AnimationClip* clip = NewClip();
        EXPECT_FALSE(checked ? ReadClipChecked(*clip, tree, bytes) : ReadClipStreamed(*clip, bytes)) << checked;
        EXPECT_TRUE(HasCorruptionError()) << checked;
        ASSERT_NE(clip->m_MuscleClip, nullptr);
        // Count and pointer stay empty together, so code that walks the array by its count finds
        // nothing to read after the refused load.
        EXPECT_EQ(clip->m_MuscleClip->m_ValueArrayDeltaCount, 0u);
        EXPECT_TRUE(clip->m_MuscleClip->m_ValueArrayDelta.IsNull());
        // Still a single block of the default size, so the huge array did not make the arena grow.
        EXPECT_EQ(clip->GetMuscleClipMemory().GetFirstBlock(), clip->GetMuscleClipMemory().GetLastBlock()) << checked;
        EXPECT_EQ(clip->GetMuscleClipMemory().GetFirstBlock()->capacity, AnimationClip::kMuscleClipBlockSize);
    }
}

namespace
{
// Stands for an arena that is out of memory: a request gets null, and there is never anything to
// release.
class RefusingAllocator : public dezedaz::memory::Allocator
{
public:
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
};

// A curve record with three streamed words, 7 streamed curves and two constants.
Bytes ThreeWordClipBytes()
{
    ByteFixture f;
    // The word count, the three words, then a curve count of 7, which is more than three words can
    // carry.
    f.Int(3).UInt(10).UInt(20).UInt(30).UInt(7);
    // A dense part without frames, curves or samples.
    f.Int(0).UInt(0).Float(0).Float(0).Int(0);
    f.Int(2).Float(0.5f).Float(2.5f);
    f.Int(0);
    return f.bytes;
}
}  // namespace

TEST_F(AnimationClipFormatTest, BlobArraysComeFromTheStreamsAllocatorAndStayEmptyWithoutIt)
{
    const Bytes bytes = ThreeWordClipBytes();
    // Declared outside the loop, so it outlives the curve record whose arrays it owns.
    dezedaz::memory::ChainedAllocator arena(256);
    RefusingAllocator refusing;
    for (dezedaz::memory::Allocator* allocator : {static_cast<dezedaz::memory::Allocator*>(&arena), static_cast<dezedaz::memory::Allocator*>(&refusing)})
    {
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        StreamedReadTransfer reader(0, kMemAnimation);
        reader.GetCache().InitRead(source, 0, bytes.size());
        // Has to be set before the transfer, because the arrays are allocated while the record is
        // being read.
        reader.SetUserData(dezedaz::transfer::AsUserData(*allocator));
        dezedaz::Clip clip;
        reader.Transfer(clip, "m_Clip");
        // A refused allocation is not a read error. The reader still moves past the array's bytes
        // and ends at the same position as with the arena.
        EXPECT_FALSE(reader.GetCache().HasFailed());
        EXPECT_EQ(reader.GetCache().GetPosition(), bytes.size());
        // Seven curves cannot be streamed in three words (none without the words): the count is
        // held to them.
        EXPECT_EQ(clip.m_StreamedClip.curveCount, allocator == &arena ? 3u : 0u);
        EXPECT_EQ(clip.m_DenseClip.m_SampleArrayCount, 0u);
        EXPECT_TRUE(clip.m_DenseClip.m_SampleArray.IsNull());
        if (allocator == &arena)
        {
            ASSERT_EQ(clip.m_StreamedClip.m_DataCount, 3u);
            EXPECT_EQ(clip.m_StreamedClip.data[2], 30u);
            EXPECT_EQ(clip.m_ConstantClip.data[1], 2.5f);
            ASSERT_FALSE(clip.m_Binding.IsNull());
            // With memory available the binding record exists even though it has no values;
            // without it the pointer stays null, as the other branch checks.
            EXPECT_EQ(clip.m_Binding->m_Count, 0u);
        }
        else
        {
            EXPECT_EQ(clip.m_StreamedClip.m_DataCount, 0u);
            EXPECT_TRUE(clip.m_StreamedClip.data.IsNull());
            EXPECT_EQ(clip.m_ConstantClip.m_DataCount, 0u);
            EXPECT_TRUE(clip.m_Binding.IsNull());
        }
    }
}
