/*
 * Checks how text assets, scripts and the script manager are stored, and how a script finds its
 * class and the methods that the engine calls on it. The storage tests compare an object's type
 * tree and bytes with hand-written ones, then read the bytes into an object, so order, flags and
 * sizes are all pinned. The cache tests load the test assemblies, create scripts for probe classes
 * and look at the cache they get, the lines logged meanwhile and the manager's script set. They
 * share the log and that manager, so their fixture clears the log after loading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
// One node per line: level, type, name, byte size, meta flags (hex), array flag.
std::vector<std::string> TreeLines(const TypeTree& tree)
{
    std::vector<std::string> lines;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& n = tree[i];
        // Longer lines would be cut at 159 characters by snprintf, so the buffer cannot overflow.
        // An int field at level 1 gives, for example, "1 int m_ExecutionOrder 4 10".
        char line[160];
        std::snprintf(line, sizeof(line), "%d %s %s %d %x%s", n.level, n.type.c_str(), n.name.c_str(), n.byteSize, n.metaFlags,
                      n.isArray ? " array" : "");
        lines.push_back(line);
    }
    return lines;
}

// A string field's four nodes at level 1.
void AddString(std::vector<std::string>& lines, const char* name, const char* flags, const char* arrayFlags, const char* elementFlags)
{
    // The flags differ between the string, its array and the array's contents. The size and data
    // nodes carry the same flags, so one argument serves both.
    lines.push_back(std::string("1 string ") + name + " -1 " + flags);
    lines.push_back(std::string("2 Array Array -1 ") + arrayFlags + " array");
    lines.push_back(std::string("3 int size 4 ") + elementFlags);
    lines.push_back(std::string("3 char data 1 ") + elementFlags);
}

// Loads no assemblies, since these tests look only at stored data and resolve no class.
class ScriptAssets : public ScriptingHostTest
{
};

TEST_F(ScriptAssets, ATextAssetStoresItsTextBeforeItsPathAndKeepsZeroBytes)
{
    TextAsset* text = NewObjectWithInstanceID<TextAsset>(kMemBaseObject);
    EXPECT_EQ(text->GetScriptName(), "");
    std::vector<std::string> expected = {"0 TextAsset Base -1 8000"};
    AddString(expected, "m_Name", "c000", "4001", "1");
    AddString(expected, "m_Script", "400c001", "4004001", "4000001");
    AddString(expected, "m_PathName", "c001", "4001", "1");
    EXPECT_EQ(TreeLines(TreeOf(*text)), expected);

    // The length is given because the text holds zero bytes. Built from the literal alone, the
    // string would end after "a".
    const std::string withZeros("a\0b\0", 4);
    text->SetName("notes");
    EXPECT_TRUE(text->SetScriptTextAndUpdate(withZeros));
    text->SetPathName("Assets/notes.txt");
    ByteFixture stored;
    // Name, text, path: the order of the tree above.
    stored.String("notes").String(withZeros).String("Assets/notes.txt");
    EXPECT_EQ(WriteObject(*text), stored.bytes);

    // A second, fresh object shows that the values come from the bytes and not from the setters.
    TextAsset* read = NewObjectWithInstanceID<TextAsset>(kMemBaseObject);
    ReadObjectStreamed(*read, stored.bytes);
    EXPECT_EQ(read->GetScriptText(), withZeros);
    EXPECT_EQ(read->GetPathName(), "Assets/notes.txt");
}

TEST_F(ScriptAssets, AScriptStoresItsNamesOrderAndHashButNoText)
{
    MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    std::vector<std::string> expected = {"0 MonoScript Base -1 8000"};
    AddString(expected, "m_Name", "c000", "4001", "1");
    // Follows m_Name directly, where a text asset would have m_Script. This is where the missing
    // text shows in the layout.
    expected.push_back("1 int m_ExecutionOrder 4 10");
    expected.push_back("1 Hash128 m_PropertiesHash 16 10");
    // The hash is laid out as 16 separate one-byte nodes and not as an array, so it has no size in
    // front of it.
    for (int i = 0; i < 16; ++i)
        expected.push_back("2 UInt8 bytes[" + std::to_string(i) + "] 1 10");
    AddString(expected, "m_ClassName", "c010", "4011", "11");
    AddString(expected, "m_Namespace", "c010", "4011", "11");
    AddString(expected, "m_AssemblyName", "c010", "4011", "11");
    expected.push_back("1 bool m_IsEditorScript 1 1");
    const TypeTree tree = TreeOf(*script);
    EXPECT_EQ(TreeLines(tree), expected);
    EXPECT_EQ(tree[0].version, 4);

    // Same order as the tree: name, execution order, hash, class, namespace, assembly and the
    // editor flag.
    ByteFixture stored;
    stored.String("Probe").Int(-5);
    // The bytes run from 1 to 16, so they all differ and a shifted or reversed read would show.
    // Index 15 must hold 16.
    for (uint8_t b = 1; b <= 16; ++b)
        stored.Byte(b);
    stored.String("LifecycleProbe").String("ScriptTests").String("ScriptTests.dll").Bool(true);
    MonoScript* read = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    ReadObjectStreamed(*read, stored.bytes);
    EXPECT_EQ(read->m_ExecutionOrder, -5);
    EXPECT_EQ(read->m_PropertiesHash.hash.bytes[15], 16);
    EXPECT_EQ(read->GetScriptFullClassName(), "ScriptTests.LifecycleProbe");
    EXPECT_EQ(read->GetScriptName(), "LifecycleProbe");
    EXPECT_TRUE(read->m_IsEditorScript);
    // Writing back what was read must give identical bytes, so nothing is lost or reordered on the
    // way.
    EXPECT_EQ(WriteObject(*read), stored.bytes);
}

TEST_F(ScriptAssets, Version1DataNamesTheAssemblyByIdentifier)
{
    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* namespaze;
    };
    // The two special identifiers replace the stored namespace "Stored" with their own. An
    // ordinary one such as "Game" keeps it and becomes "Assembly - Game.dll".
    const Case cases[] = {
        {"Palvo Engine Special", "PalvoEngine.dll", "PalvoEngine"},
        {"Palvo Editor Special", "PalvoEditor.dll", "PalvoEditor"},
        {"Game", "Assembly - Game.dll", "Stored"},
    };
    MonoScript* model = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    // Version 1 is imitated by editing a copy of today's tree: only the root's version and one
    // field's name change, so the bytes below keep the present order.
    TypeTree stored = TreeOf(*model);
    stored[0].version = 1;
    stored[FindNode(stored, "m_AssemblyName")].name = "m_AssemblyIdentifier";
    for (const Case& c : cases)
    {
        ByteFixture bytes;
        bytes.String("s").Int(0);
        for (int i = 0; i < 16; ++i)
            bytes.Byte(0);
        bytes.String("Thing").String("Stored").String(c.identifier).Bool(false);
        MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
        // Reads by way of the stored tree and not by the current layout, as the renamed field and
        // the old version are known only from that tree.
        ReadObjectAgainstTree(*script, stored, bytes.bytes);
        EXPECT_EQ(script->m_AssemblyName, c.assembly) << c.identifier;
        EXPECT_EQ(script->m_Namespace, c.namespaze) << c.identifier;
        EXPECT_EQ(script->m_ClassName, "Thing") << c.identifier;
    }
}

TEST_F(ScriptAssets, TheManagerStoresItsScriptSetBeforeItsAssemblies)
{
    // Made by hand with no instance ID of its own choosing, and destroyed by hand at the end of
    // the test.
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->m_AssemblyNames = {"PalvoEngine.dll"};
    const TypeTree tree = TreeOf(*manager);
    EXPECT_EQ(tree[0].version, 2);
    EXPECT_EQ(tree[1].type, "set");
    EXPECT_EQ(tree[1].name, "m_Scripts");
    // Node 0 is the root and node 1 the set. The element type comes at 4, after the array and its
    // size, and the pointer's own two fields fill 5 and 6, so the next member starts at 7.
    EXPECT_EQ(tree[4].type, "PPtr<MonoScript>");
    EXPECT_EQ(tree[7].name, "m_AssemblyNames");

    // Stored out of order and twice; the set comes back ascending without the duplicate.
    ByteFixture stored;
    // Three references, 40, 12 and 40, then one assembly name. Two scripts are left after reading,
    // 12 before 40.
    stored.Int(3).Ref(40).Ref(12).Ref(40).Int(1).String("PalvoEngine.dll");
    ReadObjectStreamed(*manager, stored.bytes);
    ASSERT_EQ(manager->GetScripts().size(), 2u);
    EXPECT_EQ(manager->GetScripts()[0].GetInstanceID(), 12);
    EXPECT_EQ(manager->GetScripts()[1].GetInstanceID(), 40);
    EXPECT_EQ(manager->m_AssemblyNames, std::vector<std::string>{"PalvoEngine.dll"});
    DestroyObjectLowLevel(manager);
}

// Loads the test assemblies, so scripts can resolve real classes and get a method cache.
class ScriptCache : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // Loading may log, and the tests below compare the logged lines exactly.
        LoggedLines().clear();
    }
    ScriptingClass* TestClass(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }
    const ScriptingMethod* Declared(const char* className, const char* method, int count)
    {
        // Looks only at methods the class itself declares. A test can thus tell whether a slot
        // holds the derived method or the inherited one.
        return ScriptingFindMethodWithFlags(TestClass(className), method, count, kScriptingDoNotSearchBase);
    }
    // The table starts with the fixed slots, followed by one slot per engine message in ID order.
    // Message ID 3, for instance, lies three past the fixed count.
    int MessageSlot(const char* name) { return kFixedMessageSlotCount + GetEngineMessageTable()->GetMessageIDByName(name); }
};

TEST_F(ScriptCache, TheMessageTableKeepsWhatFitsAndLogsWhatIsDropped)
{
    MonoScript* script = MonoScript::CreateForClass(TestClass("MessageProbe"));
    ASSERT_NE(script->GetScriptCache(), nullptr);
    const MonoScriptCache& cache = *script->GetScriptCache();
    EXPECT_EQ(cache.scriptKind, kScriptKindBehaviour);
    EXPECT_EQ(script->m_AssemblyName, "ScriptTests.dll");
    // Each slot exists even when the class has no such method. It then holds null, so a slot
    // number can be used as an index without a lookup.
    ASSERT_EQ(cache.methods.size(), static_cast<size_t>(kFixedMessageSlotCount + GetEngineMessageTable()->GetMessageCount()));

    struct Slot
    {
        int slot;
        const ScriptingMethod* method;
    };
    const Slot slots[] = {
        {kSlotUpdate, Declared("MessageProbe", "Update", 0)},      // the derived class hides its base's
        {kSlotOnGUI, Declared("MessageBase", "OnGUI", 0)},         // inherited
        {kSlotLateUpdate, nullptr},                                // static only
        {kSlotOnEnable, Declared("MessageProbe", "OnEnable", 0)},  // the instance one beside a static one
        {kSlotStart, nullptr},                                     // a coroutine Start is not a message...
        {kSlotCoroutineStart, Declared("MessageProbe", "Start", 0)},  // ...but a coroutine
        {kSlotFixedUpdate, nullptr},
        {kSlotAwake, nullptr},
        {kSlotOnRenderImage, nullptr},
        {MessageSlot("OnCollisionEnter"), Declared("MessageProbe", "OnCollisionEnter", 1)},
        {MessageSlot("OnCollisionExit"), nullptr},
    };
    for (const Slot& s : slots)
        EXPECT_EQ(cache.GetMethod(s.slot), s.method) << s.slot;
    // If the lookup by name had failed, null would have matched null in the loop. This shows that
    // the Update slot was really filled.
    ASSERT_NE(cache.GetMethod(kSlotUpdate), nullptr);

    std::vector<std::string> errors;
    for (const LoggedLine& line : LoggedLines())
    {
        // The script's instance ID ties each message to the script that caused it.
        EXPECT_EQ(line.mode, 2052);
        EXPECT_EQ(line.instanceID, script->GetInstanceID());
        errors.push_back(line.message);
    }
    // Sorted because the order in which the methods are examined is not part of what is tested.
    // The static LateUpdate and the coroutine Start leave their slots empty without a message.
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Script error (MessageProbe): Awake() can not take parameters.",
                          "Script error (MessageProbe): FixedUpdate() can not be a coroutine.",
                          "Script error (MessageProbe): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored.",
                          "Script error: OnCollisionExit\nThis message parameter has to be of type: \nThe message will be ignored.",
                      }));
}

TEST_F(ScriptCache, InvalidKindsGetAnEmptyTable)
{
    struct Case
    {
        const char* className;
        int kind;
        const char* message;
    };
    const Case cases[] = {
        {"ProbeAsset", kScriptKindScriptableObject, ""},
        {"AbstractBehaviour", kScriptKindAbstract, "The class named 'AbstractBehaviour' is abstract. The script class can't be abstract!"},
        {"GenericBehaviour`1", kScriptKindGeneric, "The class named 'GenericBehaviour`1' is generic. Generic MonoBehaviours are not supported!"},
        {"Probe", kScriptKindNotDerived, "The class named 'Probe' is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const Case& c : cases)
    {
        ScriptingClass* klass = TestClass(c.className);
        ASSERT_NE(klass, nullptr) << c.className;
        MonoScript* script = MonoScript::CreateForClass(klass);
        EXPECT_EQ(script->GetScriptKind(), c.kind) << c.className;
        // The kinds that cannot be used as scripts are negative and get no methods. A scriptable
        // object is a valid kind and keeps its table.
        EXPECT_EQ(script->GetScriptCache()->methods.empty(), c.kind < 0) << c.className;
        EXPECT_EQ(GetScriptKindMessage(c.kind, c.className), c.message);
    }
    // The message for a missing class names no class, and an empty name is shown as 'Unknown' in
    // the others.
    EXPECT_EQ(GetScriptKindMessage(kScriptKindNoClass, ""), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(GetScriptKindMessage(kScriptKindAbstract, ""), "The class named 'Unknown' is abstract. The script class can't be abstract!");
    // Creating scripts for unusable classes logs nothing. The texts are only returned to a caller
    // that asks for them.
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(ScriptCache, AScriptWhoseClassIsMissingKeepsItsNames)
{
    MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    // Sets the names as if they had been read from a file. The class is looked up only in
    // OnAfterLoad, which finds none and must leave the names and the execution order as they are.
    script->Init("", "Nope", "ScriptTests", "ScriptTests.dll", false);
    script->m_ExecutionOrder = 7;
    script->OnAfterLoad(0);
    EXPECT_EQ(script->GetScriptKind(), kScriptKindNoClass);
    EXPECT_EQ(script->GetClass(), nullptr);
    EXPECT_TRUE(script->GetScriptCache()->methods.empty());
    EXPECT_EQ(script->GetScriptFullClassName(), "ScriptTests.Nope");
    EXPECT_EQ(script->m_ExecutionOrder, 7);
    // The search by name goes by the stored name, so it finds the script even without a class.
    EXPECT_EQ(FindMonoScriptByClassName("Nope"), script);
}

TEST_F(ScriptCache, ScriptsOfOneClassShareOneCacheFreedWithItsLastUser)
{
    ScriptingClass* klass = TestClass("LifecycleProbe");
    MonoScript* a = MonoScript::CreateForClass(klass);
    MonoScript* b = MonoScript::CreateForClass(klass);
    ASSERT_EQ(a->GetScriptCache(), b->GetScriptCache());
    // Copied now, because the cache and both scripts are gone when the key is last used.
    const int32_t key = a->GetScriptCache()->key;
    // The key text is assembly, namespace and class joined by colons, with the assembly's ".dll"
    // left off.
    EXPECT_EQ(key, GetScriptClassKey("ScriptTests:ScriptTests:LifecycleProbe"));
    EXPECT_EQ(GetScriptClassKeyString(klass), "ScriptTests:ScriptTests:LifecycleProbe");
    EXPECT_EQ(GetScriptClassKeyString(nullptr), "ClassNotFound");
    // The registry's reference and one per script.
    EXPECT_EQ(a->GetScriptCache()->refCount.load(), 3);
    // The set is walked by ascending instance ID.
    MonoScript* earlier = a->GetInstanceID() < b->GetInstanceID() ? a : b;
    // Which script has the lower ID is worked out here, so the test does not depend on how IDs are
    // handed out.
    MonoScript* later = earlier == a ? b : a;
    EXPECT_EQ(FindMonoScriptForClass(klass), earlier);
    EXPECT_EQ(FindMonoScriptByClassName("LifecycleProbe"), earlier);
    // The match by class name is case-sensitive.
    EXPECT_EQ(FindMonoScriptByClassName("lifecycleprobe"), nullptr);

    // References fall from 3 to 2, the registry's and the later script's, so the cache must still
    // be found.
    DestroyObjectLowLevel(earlier);
    EXPECT_NE(GetMonoManager().FindScriptCache(key), nullptr);
    EXPECT_EQ(FindMonoScriptForClass(klass), later);
    // The walk dropped the ID that no longer resolves.
    EXPECT_EQ(GetMonoManager().GetScripts().size(), 1u);
    // Only the registry's own reference would be left now, and it must not keep the cache alive:
    // the entry goes with the last script.
    DestroyObjectLowLevel(later);
    EXPECT_EQ(GetMonoManager().FindScriptCache(key), nullptr);
    EXPECT_EQ(FindMonoScriptForClass(klass), nullptr);
}
}
