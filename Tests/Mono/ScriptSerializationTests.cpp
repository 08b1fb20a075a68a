/*
 * Checks how the fields of managed script classes become a list of transfer commands, and how such
 * a list drives streamed writes, streamed reads and cloning. The ScriptFields fixture loads the
 * engine and test assemblies, makes managed probe objects, and either inspects the command list of
 * a class or runs it over bytes. Writes are compared with hand-built streams; reads are judged by
 * the stored values, the final position and the failed flag. Later tests go through script
 * components on GameObjects, and the last one exercises the buffer template alone. The log is
 * shared state, so it is cleared after loading and then searched by text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptArrayBuffer.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFileRead.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Tests/GameCode/GameCodeTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

#include "KovraSet/Layouts.h"

namespace
{
// Matches by substring and keeps duplicates, so the size of the result tells how often a message
// was logged. No match gives an empty vector.
std::vector<std::string> ErrorsContaining(const char* text)
{
    std::vector<std::string> out;
    for (const std::string& e : LoggedErrors())
        if (e.find(text) != std::string::npos)
            out.push_back(e);
    return out;
}

// Fixture for tests that work on bare managed objects, with no GameObject or component around
// them.
class ScriptFields : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Cleared after loading, so that a check such as LoggedErrors().empty() speaks of the test
        // body and not of LoadManager.
        LoggedLines().clear();
    }

    static ScriptingClass* EngineClass(const char* name) { return FindScriptingClass("PalvoEngine.dll", "PalvoEngine", name); }

    // Allocation and construction are two steps. Values that a constructor sets, such as the a = 5
    // of Triple, come from the second one; tests that call ScriptingObjectNew alone do without
    // them. The cast is unchecked, so T must be the layout of the class called name.
    template<class T>
    static T* New(const char* name)
    {
        ScriptingClass* klass = TestClass(name);
        EXPECT_NE(klass, nullptr) << name;
        KovraObject* object = ScriptingObjectNew(klass);
        ScriptingObjectConstruct(object);
        return reinterpret_cast<T*>(object);
    }

    // Fills list as a caller without a MonoScriptCache would. walkedClass and builtClass start out
    // equal because the build begins at the class itself. The key has to be complete before the
    // build: kind picks the transfer and referencesOnly = 1 drops fields that cannot lead to an
    // object.
    static void BuildList(ScriptingClass* klass, uint8_t kind, uint8_t referencesOnly, FieldTransferCommandList& list)
    {
        CommandBuildContext context;
        context.walkedClass = context.builtClass = klass;
        context.common = &GetCommonScriptingClasses();
        context.key.kind = kind;
        context.key.referencesOnly = referencesOnly;
        BuildClassTransferCommands(context, list, false);
    }

    // The field name of every command; "<callback>" for the serialization callbacks.
    static std::vector<std::string> FieldNames(const char* className, uint8_t kind = kScriptTransferStreamedWrite, uint8_t referencesOnly = 0)
    {
        // The names come out in command order, and a nested class gives its own field name
        // followed by those of its fields. They are copied into strings because list dies with
        // this function.
        FieldTransferCommandList list;
        BuildList(TestClass(className), kind, referencesOnly, list);
        std::vector<std::string> names;
        for (const FieldTransferCommand& command : list)
            names.push_back(command.args.fieldName != nullptr ? command.args.fieldName : "<callback>");
        return names;
    }

    // What is left to check once the reader is gone: how far it got and whether it met corrupt
    // data.
    struct ReadResult
    {
        size_t position;
        bool failed;
    };

    // Runs a same-byte-order read of bytes into instance. The position counts from the start of
    // bytes, so a test can compare it with bytes.size() to prove that nothing was left over or
    // read twice.
    static ReadResult Read(const Bytes& bytes, void* instance, const char* className, MonoScriptCache* cache = nullptr)
    {
        // source is declared before reader and so outlives it; the reader pulls its blocks from
        // there during the transfer.
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        StreamedReadTransfer reader(0, kMemBaseObject);
        reader.GetCache().InitRead(source, 0, bytes.size());
        TransferScriptInstance(reader, static_cast<KovraObject*>(instance), TestClass(className), cache);
        return {reader.GetCache().GetPosition(), reader.GetCache().HasFailed()};
    }

    // ScriptingString and System_String are two C++ views of one managed string, so this cast
    // makes no copy.
    static System_String* String(const char* text) { return reinterpret_cast<System_String*>(ScriptingStringNew(text)); }
};

// ---- field selection -------------------------------------------------------------------------------
TEST_F(ScriptFields, SelectionKeepsPublicAndMarkedFieldsBaseFirst)
{
    // Base first, nothing of MonoBehaviour; static, readonly, [NonSerialized], unmarked private and
    // delegate fields are skipped; a field of the class's own type stays when it derives from Object.
    EXPECT_EQ(FieldNames("SelectionProbe"), (std::vector<std::string>{"baseValue", "kept", "marked", "self"}));
    // SerializePrivateVariables covers the class's own privates, not its base's.
    EXPECT_EQ(FieldNames("PrivateProbe"), (std::vector<std::string>{"baseValue", "own", "open"}));
    // A serializable class's field of its own type is dropped; in another class it nests.
    EXPECT_EQ(FieldNames("NodeHolder"), (std::vector<std::string>{"node", "value"}));
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(ScriptFields, AFieldNameWithAFullStopIsSkipped)
{
    CommandBuildContext context;
    context.walkedClass = context.builtClass = TestClass("SelectionProbe");
    context.common = &GetCommonScriptingClasses();
    FieldTransferCommandList list;
    ScriptFieldInfo info;
    // The info is taken from a real field that passes, and then just its name is changed. The
    // second answer can therefore differ for no other reason than the full stop.
    InitScriptFieldInfo(info, ScriptingClassGetFieldByName(context.walkedClass, "kept"), context);
    EXPECT_TRUE(ShouldSerializeScriptField(info, context, list));
    info.name = "kept.field";
    EXPECT_FALSE(ShouldSerializeScriptField(info, context, list));
}

TEST_F(ScriptFields, ACycleStopsAtDepthEightWithOneErrorPerTableBuild)
{
    // root, then eight nested levels of one int each, seven of them holding the next level.
    std::vector<std::string> expected = {"root"};
    // Odd levels hold "a" and even ones "b". Level 8 adds its int but no "inner", because the
    // field there is where the depth limit cuts in. That makes 1 + 8 + 7 = 16 names, and since 8
    // is even the class named in the error is CycleB.
    for (int level = 1; level <= 8; ++level)
    {
        expected.push_back(level % 2 == 1 ? "a" : "b");
        if (level < 8)
            expected.push_back("inner");
    }
    auto* cache = new MonoScriptCache();
    cache->klass = TestClass("CycleHolder");
    // Passed by reference: the build sets it to 1 when it logs the depth error, and a caller that
    // hands it on unchanged gets no second message.
    uint8_t logged = 0;
    const FieldTransferCommandList* list = GetScriptTransferCommands(*cache, ScriptFieldTransferKey{kScriptTransferStreamedWrite, 0}, logged);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    // There is no null test on the name here, so the cycle classes must have no serialization
    // callbacks, whose commands carry a null fieldName.
    for (const FieldTransferCommand& command : *list)
        names.push_back(command.args.fieldName);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(logged, 1);
    std::vector<std::string> errors = ErrorsContaining("Serialization depth limit exceeded");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Serialization depth limit exceeded at 'ScriptTests::CycleB'. There may be an object composition cycle in one or more "
                         "of your serialized classes.");
    // The table is published once: a second look finds it without another build.
    EXPECT_EQ(GetScriptTransferCommands(*cache, ScriptFieldTransferKey{kScriptTransferStreamedWrite, 0}, logged), list);
    // Another kind is asked for with logged still at 1. A table comes back all the same, and the
    // error count checked next stays at 1.
    EXPECT_EQ(GetScriptTransferCommands(*cache, ScriptFieldTransferKey{kScriptTransferStreamedReadSwapped, 0}, logged), nullptr);
    EXPECT_EQ(ErrorsContaining("Serialization depth limit exceeded").size(), 1u);
    // Released at the end, since list is still compared with the cache's table above. The cache is
    // given up through Release, not delete.
    cache->Release();
}

// ---- command selection -----------------------------------------------------------------------------
TEST_F(ScriptFields, BoolCharAndEnumFieldsTakeTheirCommandsAndMetaFlags)
{
    FieldTransferCommandList list;
    BuildList(TestClass("KindProbe"), kScriptTransferStreamedWrite, 0, list);
    ASSERT_EQ(list.size, 4);  // the long enum has none
    const struct
    {
        // The four flag values share 0x800. The bool adds 0x100 (0x800 + 0x100 = 0x900) and the
        // char adds 0x2000000; the enums add nothing, whatever their width.
        const char* name;
        int32_t metaFlags;
    } expected[] = {{"flag", 0x900}, {"letter", 0x2000800}, {"intMode", 0x800}, {"byteMode", 0x800}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(list.commands[i].args.fieldName, expected[i].name);
        EXPECT_EQ(list.commands[i].args.metaFlags, expected[i].metaFlags) << expected[i].name;
    }
    EXPECT_EQ(ErrorsContaining("Unsupported enum type"),
              (std::vector<std::string>{"Unsupported enum type 'ScriptTests.LongMode' used for field 'longMode' in class 'KindProbe'"}));

    // The bytes show which commands serve: bool and byte enum as UInt8, char as UInt16, int enum as SInt32.
    auto* probe = New<ScriptTests_KindProbe>("KindProbe");
    probe->flag = true;
    probe->letter = u'A';
    probe->intMode = 1;
    probe->byteMode = 1;
    // Set to a nonzero value although the field has no command: the 16 bytes below would grow if
    // it were written after all.
    probe->longMode = 1;
    // Each narrow value is padded to four bytes before the next field: 1 + 3 for the bool, 2 + 2
    // for the char, 4 for the int enum and 1 + 3 for the byte enum, 16 in all.
    EXPECT_EQ(Write(probe, "KindProbe"), (Bytes{0x01, 0, 0, 0, 0x41, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0}));
}

TEST_F(ScriptFields, ReferencesOnlyListsKeepOnlyFieldsThatMeetObjects)
{
    // number, text and point cannot hold an object, so with referencesOnly = 1 just target is left
    // of the four fields listed at the end of this test.
    EXPECT_EQ(FieldNames("PlainProbe", kScriptTransferStreamedWrite, 1), (std::vector<std::string>{"target"}));
    // Nested classes with no reference fields contribute nothing.
    EXPECT_TRUE(FieldNames("NestingProbe", kScriptTransferStreamedWrite, 1).empty());
    EXPECT_EQ(FieldNames("PlainProbe"), (std::vector<std::string>{"number", "text", "point", "target"}));
}

TEST_F(ScriptFields, ANestedClassCommandCarriesTheCountOfItsCommands)
{
    FieldTransferCommandList list;
    BuildList(TestClass("NestingProbe"), kScriptTransferStreamedWrite, 0, list);
    // The list is flat: triple at 0, its three fields at 1 to 3, empty at 4. nestedCount is what
    // ties them together, as the command after a nested class lies at its index + 1 + nestedCount,
    // here 0 + 1 + 3 = 4. An empty class still takes one command, with a count of 0.
    ASSERT_EQ(list.size, 5);
    EXPECT_STREQ(list.commands[0].args.fieldName, "triple");
    EXPECT_EQ(list.commands[0].args.nestedCount, 3);
    EXPECT_STREQ(list.commands[3].args.fieldName, "c");
    EXPECT_STREQ(list.commands[4].args.fieldName, "empty");
    EXPECT_EQ(list.commands[4].args.nestedCount, 0);
}

// The kind decides which functions the commands call, not which fields are listed. Remapping is
// built with referencesOnly = 1 and so yields the shorter list.
TEST_F(ScriptFields, EveryKindListsTheSameFieldsAndRemappingOnlyReferences)
{
    for (uint8_t kind : {kScriptTransferStreamedRead, kScriptTransferStreamedReadSwapped, kScriptTransferStreamedWrite, kScriptTransferCheckedRead,
                         kScriptTransferTypeTree})
        EXPECT_EQ(FieldNames("PlainProbe", kind), (std::vector<std::string>{"number", "text", "point", "target"})) << int(kind);
    EXPECT_EQ(FieldNames("PlainProbe", kScriptTransferRemap, 1), (std::vector<std::string>{"target"}));
}

// ---- streamed write --------------------------------------------------------------------------------
TEST_F(ScriptFields, WriteProducesTheStreamBytes)
{
    auto* probe = New<ScriptTests_WriteProbe>("WriteProbe");
    probe->flag = true;
    probe->number = 7;
    probe->text = String("hi");
    // The last argument is the number of floats per array element, so three floats make one
    // Vector3 and the stream holds a count of 1.
    probe->points = Array<float>("PalvoEngine", "Vector3", {1.0f, 2.0f, 3.0f}, 3);
    // In order: the bool and 3 padding bytes, the int 7, the length 2 with "hi" and 2 padding
    // bytes, the count 1, then 1.0f, 2.0f and 3.0f least significant byte first. That is 4 + 4 + 8
    // + 4 + 12 = 32 bytes.
    EXPECT_EQ(Write(probe, "WriteProbe"), (Bytes{0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00, 0x00,
                                                 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40}));
}

TEST_F(ScriptFields, WriteOfArraysAndNullFields)
{
    auto* probe = New<ScriptTests_ArrayProbe>("ArrayProbe");
    KovraArray* names = ScriptingArrayNew(FindScriptingClass("", "System", "String"), 0, 2);
    ScriptingArraySetElement(names, 0, reinterpret_cast<KovraObject*>(String("ab")));
    ScriptingArraySetElement(names, 1, reinterpret_cast<KovraObject*>(String("c")));
    probe->names = names;
    probe->ints = Array<int32_t>("System", "Int32", {1, 2, 3});
    ByteFixture expected;
    // Each string is padded by itself, not the array as a whole: "ab" takes 4 + 2 + 2 bytes and
    // "c" takes 4 + 1 + 3.
    expected.Int(2).Int(2).Byte('a').Byte('b').Byte(0).Byte(0).Int(1).Byte('c').Byte(0).Byte(0).Byte(0);
    expected.Int(0);                       // null byte[]
    expected.Int(3).Int(1).Int(2).Int(3);  // int[3]: no padding
    expected.Int(0);                       // null list
    expected.Int(0);                       // null array of a nested class
    EXPECT_EQ(Write(probe, "ArrayProbe"), expected.bytes);
    // Writing a null array puts out a count of 0 but leaves the field null. A null nested object
    // is treated differently: the writer constructs one and stores it in the field.
    EXPECT_EQ(probe->bytes, nullptr);
    EXPECT_EQ(probe->triples, nullptr);
}

TEST_F(ScriptFields, WriteConstructsANullNestedObjectAndCallsOnBeforeSerializeFirst)
{
    auto* nesting = New<ScriptTests_NestingProbe>("NestingProbe");
    ByteFixture triple;
    triple.Int(5).Float(0.0f).Int(0);  // the constructor's a = 5, b, an empty c
    // The whole stream is the 12 bytes of the triple. The empty class adds no bytes, yet its null
    // field is filled with an object too.
    EXPECT_EQ(Write(nesting, "NestingProbe"), triple.bytes);
    ASSERT_NE(nesting->triple, nullptr);
    EXPECT_EQ(nesting->triple->a, 5);
    EXPECT_NE(nesting->empty, nullptr);

    auto* callbacks = New<ScriptTests_CallbackProbe>("CallbackProbe");
    callbacks->value = 1;
    callbacks->last = 3;
    ByteFixture expected;
    // The 1 put in value above is gone from the stream: the outer callback has turned it into 99
    // before the first field was written. 11 is the n of the nested object, changed in the same
    // way by its own callback.
    expected.Int(99).Int(11).Int(0).Int(3);  // both OnBeforeSerialize ran before their fields were written
    EXPECT_EQ(Write(callbacks, "CallbackProbe"), expected.bytes);
    // order is set by OnAfterDeserialize, so 0 shows that the callback did not run.
    EXPECT_EQ(callbacks->order, 0);  // OnAfterDeserialize is not a writer's
}

TEST_F(ScriptFields, ArraysOfNestedClassesRunTheirCommandsPerElement)
{
    auto* probe = New<ScriptTests_StructArrayProbe>("StructArrayProbe");
    probe->single.x = 9;
    probe->single.y = 8;
    // Four ints at two per Pair make an array of two structs, written as the count 2 and then the
    // ints with nothing in between.
    probe->pairs = Array<int32_t>("ScriptTests", "Pair", {1, 2, 3, 4}, 2);
    probe->triples = ScriptingArrayNew(TestClass("Triple"), 0, 2);
    auto* first = New<ScriptTests_Triple>("Triple");
    // Differs from the 5 that the constructor sets, so the stream tells this element from the one
    // made for the empty slot.
    first->a = 1;
    ScriptingArraySetElement(probe->triples, 0, reinterpret_cast<KovraObject*>(first));
    ByteFixture expected;
    expected.Int(9).Int(8);                // a struct field in place
    expected.Int(2).Int(1).Int(2).Int(3).Int(4);
    expected.Int(2).Int(1).Float(0.0f).Int(0);
    expected.Int(5).Float(0.0f).Int(0);    // the null slot got a constructed object
    EXPECT_EQ(Write(probe, "StructArrayProbe"), expected.bytes);
    EXPECT_NE(ScriptingArrayGetElement(probe->triples, 1), nullptr);

    // Reading changes the struct elements inside the same array; no element objects are made.
    KovraArray* pairs = probe->pairs;
    ByteFixture stored;
    // single (0, 0), two pairs (10, 20) and (30, 40), and a count of 0 for triples: 8 + 4 + 16 + 4
    // = 32 bytes.
    stored.Int(0).Int(0).Int(2).Int(10).Int(20).Int(30).Int(40).Int(0);
    EXPECT_EQ(Read(stored.bytes, probe, "StructArrayProbe").position, stored.bytes.size());
    EXPECT_EQ(probe->pairs, pairs);
    EXPECT_EQ(Elements<int32_t>(pairs, 2), (std::vector<int32_t>{10, 20, 30, 40}));
    // The stored count of 0 wins over the two elements that the array had before the read.
    EXPECT_EQ(ScriptingArrayLength(probe->triples), 0);
}

// ---- streamed read ---------------------------------------------------------------------------------
TEST_F(ScriptFields, ReadStoresValuesAsStored)
{
    auto* probe = New<ScriptTests_WriteProbe>("WriteProbe");
    ByteFixture bytes;
    // The bool is stored as 2, the string as a length of 0 with no text, and the points as a count
    // of 1 with three floats.
    bytes.Byte(2).Align().Int(-4).Int(0).Int(1).Float(1.5f).Float(-2.0f).Float(8.0f);
    ReadResult result = Read(bytes.bytes, probe, "WriteProbe");
    EXPECT_EQ(result.position, bytes.bytes.size());
    EXPECT_FALSE(result.failed);
    // Looked at as a raw byte, because a comparison as bool could not tell 2 from 1.
    EXPECT_EQ(reinterpret_cast<uint8_t&>(probe->flag), 2);  // as read
    EXPECT_EQ(probe->number, -4);
    ASSERT_NE(probe->text, nullptr);  // an empty string, not null
    EXPECT_EQ(Text(probe->text), "");
    EXPECT_EQ(Elements<float>(probe->points, 3), (std::vector<float>{1.5f, -2.0f, 8.0f}));
}

TEST_F(ScriptFields, ReadOfArraysReusesOnlyArraysOfTheStoredLength)
{
    auto* probe = New<ScriptTests_ArrayProbe>("ArrayProbe");
    // The existing arrays differ on purpose: ints has the stored length 3 and is filled in place,
    // while bytes has 2 elements against 3 stored and is replaced by a new array.
    KovraArray* ints = Array<int32_t>("System", "Int32", {9, 9, 9});
    KovraArray* bytesBefore = Array<uint8_t>("System", "Byte", {1, 2});
    probe->ints = ints;
    probe->bytes = bytesBefore;
    ByteFixture bytes;
    bytes.Int(1).String("x");                         // names
    bytes.Int(3).Byte(10).Byte(11).Byte(12).Align();  // byte[3]: 4 + 3 + 1
    bytes.Int(3).Int(4).Int(5).Int(6);                // int[3]: 4 + 12
    bytes.Int(2).Int(7).Int(8);                       // list
    bytes.Int(1).Int(21).Float(0.5f).String("t");     // one nested element
    ReadResult result = Read(bytes.bytes, probe, "ArrayProbe");
    EXPECT_EQ(result.position, bytes.bytes.size());
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(probe->ints, ints);
    EXPECT_EQ(Elements<int32_t>(ints), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_NE(probe->bytes, bytesBefore);
    EXPECT_EQ(Elements<uint8_t>(probe->bytes), (std::vector<uint8_t>{10, 11, 12}));
    ASSERT_NE(probe->names, nullptr);
    EXPECT_EQ(Text(ScriptingArrayGetElement(probe->names, 0)), "x");
    // A null list is made by its constructor, then gets its items and size.
    ASSERT_NE(probe->list, nullptr);
    EXPECT_EQ(probe->list->_size, 2);
    EXPECT_EQ(Elements<int32_t>(reinterpret_cast<KovraArray*>(probe->list->_items)), (std::vector<int32_t>{7, 8}));
    ASSERT_NE(probe->triples, nullptr);
    auto* triple = reinterpret_cast<ScriptTests_Triple*>(ScriptingArrayGetElement(probe->triples, 0));
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->a, 21);
    EXPECT_EQ(Text(triple->c), "t");
}

TEST_F(ScriptFields, ReadReferencesKeepOnlyObjectsOfTheFieldsClass)
{
    TextAsset* text = NewObjectWithInstanceID<TextAsset>(kMemBaseObject);
    MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    auto* probe = New<ScriptTests_ReferenceProbe>("ReferenceProbe");
    ByteFixture bytes;
    // The same id goes into both fields. script takes a MonoScript and turns it down, any takes
    // it.
    bytes.Ref(text->GetInstanceID()).Ref(text->GetInstanceID());
    Read(bytes.bytes, probe, "ReferenceProbe");
    EXPECT_EQ(probe->script, nullptr);  // a TextAsset is no MonoScript
    EXPECT_EQ(reinterpret_cast<KovraObject*>(probe->any), GetOrCreateManagedWrapper(text));

    ByteFixture other;
    // The same probe is read again, so any still holds the wrapper from the first read. That it
    // ends up null shows that a stored 0 clears a field and does not skip it.
    other.Ref(script->GetInstanceID()).Ref(0);
    Read(other.bytes, probe, "ReferenceProbe");
    EXPECT_EQ(reinterpret_cast<KovraObject*>(probe->script), GetOrCreateManagedWrapper(script));
    EXPECT_EQ(probe->any, nullptr);
}

TEST_F(ScriptFields, OnAfterDeserializeRunsAfterTheLastFieldNestedObjectsFirst)
{
    auto* probe = New<ScriptTests_CallbackProbe>("CallbackProbe");
    ByteFixture bytes;
    bytes.Int(1).Int(2).Int(0).Int(3);
    Read(bytes.bytes, probe, "CallbackProbe");
    EXPECT_EQ(probe->value, 1);  // OnBeforeSerialize is not a reader's
    // The callback notes the value of last that it saw. 3 means that the final field had been
    // stored by then.
    EXPECT_EQ(probe->seenLast, 3);
    ASSERT_NE(probe->inner, nullptr);
    EXPECT_EQ(probe->inner->n, 2);
    EXPECT_GT(probe->inner->order, 0);
    // Just the difference of the two counters is checked, so the test does not depend on where the
    // counter stood before.
    EXPECT_EQ(probe->order, probe->inner->order + 1);
}

TEST_F(ScriptFields, WhatIsWrittenReadsBackEqual)
{
    auto* source = New<ScriptTests_PlainData>("PlainData");
    source->a = 1;
    source->b = -2;
    source->c = 3;
    source->d = 0x7FFFFFFF;
    source->e = 0.25f;
    source->f = -1e10f;
    source->v = PalvoEngine_Vector3{1.0f, 2.0f, 3.0f};
    source->values = Array<int32_t>("System", "Int32", {5, 6, 7});
    Bytes bytes = Write(source, "PlainData");
    auto* copy = New<ScriptTests_PlainData>("PlainData");
    // Equal sizes show that reader and writer agree on each width and each padding. The floats may
    // be compared exactly, as their bits are stored without conversion.
    EXPECT_EQ(Read(bytes, copy, "PlainData").position, bytes.size());
    EXPECT_EQ(copy->d, 0x7FFFFFFF);
    EXPECT_EQ(copy->f, -1e10f);
    EXPECT_EQ(copy->v.z, 3.0f);
    EXPECT_EQ(Elements<int32_t>(copy->values), (std::vector<int32_t>{5, 6, 7}));
}

// ---- bad input ---------------------------------------------------------------------------------------
TEST_F(ScriptFields, DataCutShortMarksTheReadCorruptWithoutReadingPastIt)
{
    struct Case
    {
        const char* what;
        const char* className;
        Bytes bytes;
    };
    // inString promises 5 characters and has 2, 14 bytes in all; inArray promises 5 bytes and has
    // 2, 10 in all. hugeCount puts its count in ints with no data behind it, and at four bytes
    // each it would ask for 0x1FFFFFFFC bytes, more than 32 bits can hold.
    ByteFixture inString, inArray, hugeCount;
    inString.Byte(1).Align().Int(7).Int(5).Byte('h').Byte('i');
    inArray.Int(0).Int(5).Byte(1).Byte(2);
    hugeCount.Int(0).Int(0).Int(0x7FFFFFFF);
    const Case cases[] = {{"cut inside a string", "WriteProbe", inString.bytes},
                          {"cut inside an array", "ArrayProbe", inArray.bytes},
                          {"a count of 0x7FFFFFFF", "ArrayProbe", hugeCount.bytes}};
    for (const Case& c : cases)
    {
        // Allocated but not constructed: the read has to cope with an object whose fields are
        // still zero.
        KovraObject* probe = ScriptingObjectNew(TestClass(c.className));
        ReadResult result = Read(c.bytes, probe, c.className);
        EXPECT_TRUE(result.failed) << c.what;
        EXPECT_LE(result.position, c.bytes.size()) << c.what;
    }
    // The impossible count reads as 0: an empty array, nothing allocated for the count.
    auto* probe = New<ScriptTests_ArrayProbe>("ArrayProbe");
    Read(hugeCount.bytes, probe, "ArrayProbe");
    ASSERT_NE(probe->ints, nullptr);
    EXPECT_EQ(ScriptingArrayLength(probe->ints), 0);
}

TEST_F(ScriptFields, TheSizeMismatchErrorNamesTheScriptWhenItResolves)
{
    TextAsset* object = NewObjectWithInstanceID<TextAsset>(kMemBaseObject);
    SetScriptBehaviourNameCallback([](Object&) { return std::string("ScriptTests.FieldProbe"); });
    // The expected size comes before the size that was read, while the message names them the
    // other way round. The object is a TextAsset, so the script name can come from nowhere but the
    // callback.
    ReportSizeMismatch(114, 40, 36, *object);
    // An empty name stands for a script that does not resolve, and picks the other wording.
    SetScriptBehaviourNameCallback([](Object&) { return std::string(); });
    ReportSizeMismatch(114, 40, 44, *object);
    // The callback is set through a free function and would stay in place for later tests.
    SetScriptBehaviourNameCallback(nullptr);
    std::vector<std::string> errors = ErrorsContaining("A script behaviour");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "A script behaviour (probably ScriptTests.FieldProbe?) has a different serialization layout when loading. (Read 36 "
                         "bytes but expected 40 bytes)\nDid you #ifdef PALVO_EDITOR a section of your serialized properties in any of your scripts?");
    EXPECT_NE(errors[1].find("(script unknown or not yet loaded)"), std::string::npos);
}

// ---- script components ---------------------------------------------------------------------------
using ScriptFieldComponents = ScriptFieldProbeTest;

TEST_F(ScriptFieldComponents, ACloneOfAGameObjectCarriesEqualFieldValues)
{
    Palvo::GameObject* crate = MakeGameObject("Crate");
    // Crate is not a child of Props, so cloning Props leaves the target of the reference alone.
    Palvo::GameObject* props = MakeGameObject("Props");
    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*props, MonoBehaviour::kClassID, TestClass("FieldProbe"), &error));
    ASSERT_NE(behaviour, nullptr) << error;
    auto* probe = reinterpret_cast<ScriptTests_FieldProbe*>(behaviour->GetInstance());
    ASSERT_NE(probe, nullptr);
    probe->count = 7;
    probe->speed = 2.5f;
    probe->label = reinterpret_cast<System_String*>(ScriptingStringNew("hi"));
    probe->mode = 1;
    // The constructor is not run here; n and name are set by hand.
    auto* inner = reinterpret_cast<ScriptTests_ProbeInner*>(ScriptingObjectNew(TestClass("ProbeInner")));
    inner->n = 4;
    inner->name = reinterpret_cast<System_String*>(ScriptingStringNew("x"));
    probe->inner = inner;
    probe->target = reinterpret_cast<PalvoEngine_Transform*>(GetOrCreateManagedWrapper(GetTransformOf(*crate)));
    probe->values = ScriptingArrayNew(FindScriptingClass("", "System", "Single"), 0, 2);
    *static_cast<float*>(ScriptingArrayElementAddress(probe->values, 1, sizeof(float))) = 1.5f;

    auto* clone = static_cast<Palvo::GameObject*>(CloneObjectAndRename(*props));
    ASSERT_NE(clone, nullptr);
    MonoBehaviour* copied = nullptr;
    // A GameObject holds other components as well, such as its Transform, so the copy is looked up
    // by class ID.
    for (int i = 0; i < clone->GetComponentCount(); ++i)
        if (clone->GetComponentClassIDAtIndex(i) == MonoBehaviour::kClassID)
            copied = static_cast<MonoBehaviour*>(&clone->GetComponentAtIndex(i));
    ASSERT_NE(copied, nullptr);
    // Without the checks for different objects, the value checks below would pass even if the
    // clone shared the source's instance.
    ASSERT_NE(copied, behaviour);
    auto* copy = reinterpret_cast<ScriptTests_FieldProbe*>(copied->GetInstance());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, probe);
    EXPECT_EQ(copy->count, 7);
    EXPECT_EQ(copy->speed, 2.5f);
    EXPECT_EQ(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(copy->label)), "hi");
    EXPECT_EQ(copy->mode, 1);
    ASSERT_NE(copy->inner, nullptr);
    EXPECT_NE(copy->inner, probe->inner);  // a new object with equal fields
    EXPECT_EQ(copy->inner->n, 4);
    EXPECT_EQ(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(copy->inner->name)), "x");
    EXPECT_EQ(copy->target, probe->target);  // outside the cloned hierarchy: the same object
    ASSERT_NE(copy->values, nullptr);
    EXPECT_EQ(ScriptingArrayLength(copy->values), 2);
    EXPECT_EQ(*static_cast<float*>(ScriptingArrayElementAddress(copy->values, 1, sizeof(float))), 1.5f);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(ScriptFieldComponents, TheSizeMismatchErrorOfABehaviourNamesItsScript)
{
    Palvo::GameObject* go = MakeGameObject("Probe");
    std::string error;
    Object* behaviour = AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, TestClass("FieldProbe"), &error);
    ASSERT_NE(behaviour, nullptr) << error;
    // The test installs no name callback itself; the name in the message has to be that of the
    // FieldProbe script on the behaviour.
    ReportSizeMismatch(MonoBehaviour::kClassID, 40, 36, *behaviour);
    EXPECT_EQ(ErrorsContaining("A script behaviour (probably ScriptTests.FieldProbe?) has a different serialization layout").size(), 1u);
}

// ---- buffers -----------------------------------------------------------------------------------------
TEST(ScriptArrayBuffers, TrimmedResizeLeavesTheCapacityAtTheCount)
{
    ScriptArrayBuffer<int32_t> buffer;
    buffer.ResizeTrimmed(0);
    EXPECT_EQ(buffer.data(), nullptr);  // nothing allocated
    buffer.ResizeTrimmed(3);
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(buffer.capacity(), 3u);
    EXPECT_EQ(buffer[2], 0);
    buffer[0] = 7;
    // 4 does not fit the capacity of 3, so it doubles to 6. Plain Resize leaves such slack,
    // ResizeTrimmed cuts it: the next call brings size and capacity down to 2 and keeps the
    // leading values.
    buffer.Resize(4);  // growth doubles
    EXPECT_EQ(buffer.capacity(), 6u);
    EXPECT_EQ(buffer[0], 7);
    buffer.ResizeTrimmed(2);
    EXPECT_EQ(buffer.capacity(), 2u);
    EXPECT_EQ(buffer[0], 7);

    ScriptArrayBuffer<std::string> strings;
    strings.Resize(2);
    // 40 characters exceed the inline storage of the common string implementations. A bytewise
    // copy of such elements followed by their destruction would leave a dangling text pointer.
    strings[1] = std::string(40, 'x');  // heap text moves with the storage
    strings.ResizeTrimmed(5);
    EXPECT_EQ(strings.capacity(), 5u);
    EXPECT_EQ(strings[1], std::string(40, 'x'));
    EXPECT_EQ(strings[4], "");
}
}  // namespace
