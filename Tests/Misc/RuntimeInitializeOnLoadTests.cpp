#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
// The script host as the manager sees it: classes are "Namespace.Class" texts, methods are
// "Namespace.Class::Method" texts; invoking records the method.
std::vector<std::string> g_Classes;
std::vector<std::string> g_Methods;
std::vector<std::string> g_Invoked;
std::vector<std::string> g_ClassLookups;

void* FindClass(const std::string&, const std::string& nameSpace, const std::string& className)
{
    const std::string full = nameSpace + "." + className;
    g_ClassLookups.push_back(full);
    for (std::string& known : g_Classes)
    {
        if (known == full)
            return &known;
    }
    return nullptr;
}
void* FindMethod(void* managedClass, const std::string& name)
{
    const std::string full = *static_cast<std::string*>(managedClass) + "::" + name;
    for (std::string& known : g_Methods)
    {
        if (known == full)
            return &known;
    }
    return nullptr;
}
void Invoke(void* method)
{
    g_Invoked.push_back(*static_cast<std::string*>(method));
}

class RuntimeInitializeTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        g_Classes = {"Game.Boot", "Game.Late"};
        g_Methods = {"Game.Boot::First", "Game.Boot::Second", "Game.Late::After"};
        g_Invoked.clear();
        g_ClassLookups.clear();
        SetRuntimeInitializeScriptingHooks(&m_Hooks);
        manager = NewObjectWithInstanceID<RuntimeInitializeOnLoadManager>(kMemBaseObject);
    }
    void TearDown() override
    {
        SetManagerByIndex(kRuntimeInitializeOnLoadManager, nullptr);
        SetRuntimeInitializeScriptingHooks(nullptr);
        ObjectModelTest::TearDown();
    }
    RuntimeInitializeScriptingHooks m_Hooks{&FindClass, &FindMethod, &Invoke};
    RuntimeInitializeOnLoadManager* manager = nullptr;
};

// Assemblies "A.dll"; namespaces "Game", "Other"; classes Boot (Game), Late (Game), Gone (Other);
// methods 0 Boot::First, 1 Boot::Second, 2 Late::After, 3 Gone::X, 4 Boot::Missing, 5 with
// class index 9. Before-Palvo [1], after-Palvo [2], before [0, 3, 4, 5, 0, 42], after [2].
ByteFixture StoredManager()
{
    ByteFixture f;
    f.Int(1).String("A.dll");
    f.Int(2).String("Game").String("Other");
    f.Int(3);
    f.Int(0).Int(0).String("Boot").Int(2).Int(0).Bool(true).Align();
    f.Int(0).Int(0).String("Late").Int(1).Int(2).Bool(false).Align();
    f.Int(0).Int(1).String("Gone").Int(1).Int(3).Bool(false).Align();
    f.Int(6);
    f.Int(0).String("First").Int(10);
    f.Int(0).String("Second").Int(20);
    f.Int(1).String("After").Int(30);
    f.Int(2).String("X").Int(40);
    f.Int(0).String("Missing").Int(50);
    f.Int(9).String("Nowhere").Int(60);
    f.Int(1).Int(1);
    f.Int(1).Int(2);
    f.Int(6).Int(0).Int(3).Int(4).Int(5).Int(0).Int(42);
    f.Int(1).Int(2);
    return f;
}
}

TEST_F(RuntimeInitializeTest, StoredListsReadWithBothReaders)
{
    const Bytes bytes = StoredManager().bytes;
    RuntimeInitializeOnLoadManager* checked = NewObjectWithInstanceID<RuntimeInitializeOnLoadManager>(kMemBaseObject);
    ReadObjectStreamed(*manager, bytes);
    ReadObjectAgainstTree(*checked, TreeOf(*checked), bytes);
    for (RuntimeInitializeOnLoadManager* m : {manager, checked})
    {
        EXPECT_EQ(m->m_NamespaceNames.size(), 2u);
        ASSERT_EQ(m->m_ClassInfos.size(), 3u);
        EXPECT_EQ(m->m_ClassInfos[1].m_ClassName, "Late");
        EXPECT_EQ(m->m_ClassInfos[1].m_MethodIndex, 2);
        EXPECT_TRUE(m->m_ClassInfos[0].m_IsPalvoClass);
        ASSERT_EQ(m->m_ClassMethodInfos.size(), 6u);
        EXPECT_EQ(m->m_ClassMethodInfos[2].m_MethodName, "After");
        EXPECT_EQ(m->m_ClassMethodInfos[2].m_OrderNumber, 30);
        EXPECT_EQ(m->m_BeforeMethodExecutionOrders.size(), 6u);
        EXPECT_EQ(m->m_AfterMethodExecutionOrders.size(), 1u);
    }

    // A stored tree without the last list leaves it empty.
    RuntimeInitializeOnLoadManager* partial = NewObjectWithInstanceID<RuntimeInitializeOnLoadManager>(kMemBaseObject);
    const TypeTree full = TreeOf(*partial);
    Bytes shorter = bytes;
    shorter.resize(bytes.size() - 8);
    ReadObjectAgainstTree(*partial, WithoutNode(full, FindNode(full, "m_AfterMethodExecutionOrders")), shorter);
    EXPECT_EQ(partial->m_BeforeMethodExecutionOrders.size(), 6u);
    EXPECT_TRUE(partial->m_AfterMethodExecutionOrders.empty());
}

TEST_F(RuntimeInitializeTest, MethodsRunAroundTheFirstSceneWakeInListOrder)
{
    ReadObjectStreamed(*manager, StoredManager().bytes);
    SetManagerByIndex(kRuntimeInitializeOnLoadManager, manager);

    // Modes other than 2 and 4 run nothing.
    for (int mode : {0, 1, 3, 5})
    {
        GetGlobalCallbacks().beforeSceneAwake.Invoke(nullptr, nullptr, mode);
        GetGlobalCallbacks().afterSceneAwake.Invoke(nullptr, nullptr, mode);
    }
    EXPECT_TRUE(g_Invoked.empty());
    EXPECT_TRUE(g_ClassLookups.empty());

    GetGlobalCallbacks().beforeSceneAwake.Invoke(nullptr, nullptr, 2);
    // Palvo list first; missing classes and methods and indices outside their lists are skipped,
    // and a method listed twice runs twice.
    EXPECT_EQ(g_Invoked, (std::vector<std::string>{"Game.Boot::Second", "Game.Boot::First", "Game.Boot::First"}));
    EXPECT_EQ(g_ClassLookups,
              (std::vector<std::string>{"Game.Boot", "Game.Boot", "Other.Gone", "Game.Boot", "Game.Boot"}));

    g_Invoked.clear();
    GetGlobalCallbacks().afterSceneAwake.Invoke(nullptr, nullptr, 4);
    EXPECT_EQ(g_Invoked, (std::vector<std::string>{"Game.Late::After", "Game.Late::After"}));
}

TEST_F(RuntimeInitializeTest, EmptyListsOrNoScriptHostRunNothing)
{
    SetManagerByIndex(kRuntimeInitializeOnLoadManager, manager);
    GetGlobalCallbacks().beforeSceneAwake.Invoke(nullptr, nullptr, 2);
    EXPECT_TRUE(g_ClassLookups.empty());

    ReadObjectStreamed(*manager, StoredManager().bytes);
    SetRuntimeInitializeScriptingHooks(nullptr);
    manager->RunMethods(true);
    manager->RunMethods(false);
    EXPECT_TRUE(g_Invoked.empty());
}

TEST_F(RuntimeInitializeTest, ClassShutdownRemovesBothCallbacks)
{
    const uint32_t before = GetGlobalCallbacks().beforeSceneAwake.count;
    const uint32_t after = GetGlobalCallbacks().afterSceneAwake.count;
    RuntimeInitializeOnLoadManager::CleanupClass();
    EXPECT_EQ(GetGlobalCallbacks().beforeSceneAwake.count, before - 1);
    EXPECT_EQ(GetGlobalCallbacks().afterSceneAwake.count, after - 1);
    RuntimeInitializeOnLoadManager::InitializeClass();
}
