/*
 * Checks the game object's component list, its activation through a hierarchy, its layer, name,
 * tag and message mask, and the repairs made after loading. TestComponent writes each callback to
 * a shared log, and the tests compare that log with the expected order. The transform and its
 * hierarchy are simulated by two small classes and a set of hook functions, which the fixture
 * installs in SetUp and removes in TearDown. Most tests build their objects with MakeObject, which
 * puts the transform at index 0 and the test component at index 1. Since building already writes
 * to the log, a test clears it just before the step it examines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

using Palvo::Component;
using Palvo::GameObject;

namespace
{
// One log for all components, so that the order of callbacks across several game objects can be
// compared. It outlives a test and is cleared in SetUp.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A component that reports what the game object does to it.
class TestComponent : public Component
{
    PALVO_DECLARE_CLASS(TestComponent, Component, 314)
public:
    TestComponent(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    std::string tag = "c";
    // Runs inside the deactivation callback, which lets a test call back into the game object
    // while it is still being deactivated.
    std::function<void()> onDeactivated;
    int mask = 0;
    // Starts at -1, a value no union of the test masks gives, so a mask that was never delivered
    // can be told from a delivered 0.
    int receivedMask = -1;

    void OnAfterLoad(int mode) override { Calls().push_back(tag + " awake " + std::to_string(mode)); }
    void OnGameObjectDeactivated(int mode) override
    {
        // Logged before the callback runs, so whatever the callback triggers comes later in the
        // log.
        Calls().push_back(tag + " deactivated " + std::to_string(mode));
        if (onDeactivated)
            onDeactivated();
    }
    int GetMessageMask() const override { return mask; }
    void SetMessageMask(int m) override { receivedMask = m; }
    void WillDestroyComponent() override { Calls().push_back(tag + " will destroy"); }

    static void OnLayers(void* receiver, int, MessageData&)
    {
        Calls().push_back(static_cast<TestComponent*>(static_cast<Component*>(receiver))->tag + " layers");
    }
    // Called on the components that remain. The message data points to the removed component, and
    // the cast to TestComponent holds only if it is one, so a test must not call
    // RemoveComponentAtIndex on a transform while a TestComponent is still listed.
    static void OnRemoved(void* receiver, int, MessageData& data)
    {
        const Component* removed = static_cast<const Component*>(data.data);
        Calls().push_back(static_cast<TestComponent*>(static_cast<Component*>(receiver))->tag + " saw removal of " +
                          static_cast<const TestComponent*>(removed)->tag);
    }
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnLayersChanged, &OnLayers, 0);
        // The parameter type has to agree with the message's own and tells that the data is a
        // Component, which OnRemoved relies on.
        RegisterClassMessage(kClassID, kOnDidRemoveComponent, &OnRemoved, Component::kClassID);
    }
};

// Stand-ins for the transform and its hierarchy, which another module provides.
class TestTransform : public Component
{
    PALVO_DECLARE_CLASS(TestTransform, Component, 4)
public:
    TestTransform(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    // Links to other transforms are plain pointers without ownership. MakeObject sets both
    // directions, and the hierarchy hooks only read them.
    TestTransform* parent = nullptr;
    std::vector<TestTransform*> children;
};

// Derives from TestTransform so that the hook functions can cast either kind of transform to
// TestTransform.
class TestRectTransform : public TestTransform
{
    PALVO_DECLARE_CLASS(TestRectTransform, TestTransform, 224)
public:
    TestRectTransform(int32_t label, ObjectCreationMode mode) : TestTransform(label, mode) {}
};

// Gives class and instance, for example "4@-20" for a transform with the instance ID -20.
std::string Label(Component& c) { return std::to_string(c.GetClassID()) + "@" + std::to_string(c.GetInstanceID()); }

GameObject* ParentOf(Component& t)
{
    // A root has no parent transform, and null is then the answer that ends the walk upwards.
    TestTransform* p = static_cast<TestTransform&>(t).parent;
    return p != nullptr ? p->GetGameObjectPtr() : nullptr;
}
int ChildCount(Component& t) { return static_cast<int>(static_cast<TestTransform&>(t).children.size()); }
GameObject* ChildAt(Component& t, int i) { return static_cast<TestTransform&>(t).children[i]->GetGameObjectPtr(); }
// Only records the direction and whether values are carried over. Nothing is moved, so the tests
// see the decision of the repair and not its effect on the hierarchy.
void Merge(Component& from, Component& into, bool withValues)
{
    Calls().push_back("merge " + Label(from) + " into " + Label(into) + (withValues ? " with values" : ""));
}
// Called when a game object turns out to have no transform. The new one goes to the end of the
// list, so the repair itself still has to bring it to the front.
Component* AddTransform(GameObject& go, int32_t classID)
{
    EXPECT_EQ(classID, 4);
    TestTransform* t = NewObjectWithInstanceID<TestTransform>(kMemBaseObject);
    go.AddComponentInternal(t);
    return t;
}

const TransformHierarchyHooks kHierarchy{&ParentOf, &ChildCount, &ChildAt, &Merge};
const GameObjectOperationHooks kOperations{&AddTransform, nullptr};

class GameObjectTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<TestComponent>(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The hooks are installed by address, so they point to constants that outlive each
        // fixture.
        SetTransformHierarchyHooks(&kHierarchy);
        SetGameObjectOperationHooks(&kOperations);
        // Cleared last, so nothing that setup caused appears in a test's expectations.
        Calls().clear();
        LoggedLines().clear();
    }
    void TearDown() override
    {
        // Removed before the base class tears down, so neither the teardown nor a later test
        // reaches these functions.
        SetTransformHierarchyHooks(nullptr);
        SetGameObjectOperationHooks(nullptr);
        ObjectModelTest::TearDown();
    }

public:
    // An inactive game object with a transform and one test component tagged `name`.
    GameObject* MakeObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* go = NewObjectWithInstanceID<GameObject>(kMemBaseObject);
        go->SetName(name);
        TestTransform* t = NewObjectWithInstanceID<TestTransform>(kMemBaseObject);
        // Added before the test component, because the tests count on index 0 being the transform
        // and index 1 the component.
        go->AddTransformInternal(t);
        if (parent != nullptr)
        {
            // The parent must already have a transform of this kind, which holds for objects made
            // by this function. The result is used without a null check.
            TestTransform* pt = static_cast<TestTransform*>(parent->FindTransform());
            t->parent = pt;
            pt->children.push_back(t);
        }
        TestComponent* c = NewObjectWithInstanceID<TestComponent>(kMemBaseObject);
        c->tag = name;
        // The owner is still inactive, so this writes an entry such as "Hero awake 0" to the log.
        go->AddComponentInternal(c);
        return go;
    }
    // Returns a component without an owner. The test attaches it or uses it detached.
    TestComponent* MakeComponent(const char* tag)
    {
        TestComponent* c = NewObjectWithInstanceID<TestComponent>(kMemBaseObject);
        c->tag = tag;
        return c;
    }
};

TEST_F(GameObjectTest, ComponentsKeepTheirOrderAndAreFoundByClass)
{
    GameObject* go = MakeObject("go");
    TestComponent* second = MakeComponent("second");
    go->Activate();
    Calls().clear();
    go->AddComponentInternal(second);
    EXPECT_EQ(Calls(), std::vector<std::string>{"second awake 8"});  // the owner is active

    ASSERT_EQ(go->GetComponentCount(), 3);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), 4);
    EXPECT_EQ(go->GetComponentIndex(second), 2);
    EXPECT_EQ(&second->GetGameObject(), go);
    // With two components of class 314 the search returns the first in list order.
    EXPECT_EQ(go->FindComponentOfExactClass(314), go->GetComponentPtrAtIndex(1));
    EXPECT_EQ(go->FindComponentOfClass(2), go->GetComponentPtrAtIndex(0)) << "the transform class is a Component";
    // Class 18 is a base of every component here, so the first entry matches. An exact search does
    // not accept derived classes, as the lookup of class 1 below shows.
    EXPECT_EQ(go->FindComponentOfClass(18), go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(go->CountComponentsOfClass(314), 2);
    EXPECT_EQ(go->FindComponentOfExactClass(1), nullptr);
    EXPECT_EQ(go->FindTransform(), go->GetComponentPtrAtIndex(0));

    Calls().clear();
    go->RemoveComponentAtIndex(1);
    EXPECT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(go->GetComponentPtrAtIndex(1), second);
    // Only the remaining component is told, not the removed one. The entries behind it move up, so
    // the second component is now at index 1.
    EXPECT_EQ(Calls(), std::vector<std::string>{"second saw removal of go"});
    // An index past the end leaves the list as it is.
    go->RemoveComponentAtIndex(7);
    EXPECT_EQ(go->GetComponentCount(), 2);
}

TEST_F(GameObjectTest, InactiveOwnersWakeAddedComponentsWithTheDefaultMode)
{
    GameObject* go = NewObjectWithInstanceID<GameObject>(kMemBaseObject);
    // This game object has no transform, and the one entry comes from the added component. Mode 0
    // replaces the 8 that an active owner passes.
    go->AddComponentInternal(MakeComponent("x"));
    EXPECT_EQ(Calls(), std::vector<std::string>{"x awake 0"});
}

TEST_F(GameObjectTest, LayersOutsideTheRangeAreRefusedAndChangesAreSent)
{
    GameObject* go = MakeObject("go");
    struct Case
    {
        uint32_t layer;
        uint32_t expectedLayer;
        bool sent;
    };
    // Gives the object a layer that differs from the first case, so that setting 31 is a real
    // change.
    go->SetLayer(5);
    // The cases share one object and depend on their order: 31 is accepted, 32 and 1000 are
    // refused and leave 31 in place, then 0 is accepted.
    for (const Case& c : {Case{31, 31, true}, Case{32, 31, false}, Case{1000, 31, false}, Case{0, 0, true}})
    {
        Calls().clear();
        LoggedLines().clear();
        go->SetLayer(c.layer);
        EXPECT_EQ(go->GetLayer(), c.expectedLayer) << c.layer;
        // One entry per change, because the transform has no handler for the message and the test
        // component does.
        EXPECT_EQ(Calls().size(), c.sent ? 1u : 0u) << c.layer;
        if (!c.sent)
        {
            ASSERT_EQ(LoggedLines().size(), 1u);
            EXPECT_EQ(LoggedLines()[0].message, "A game object can only be in one layer. The layer needs to be in the range [0...31]");
            EXPECT_EQ(LoggedLines()[0].instanceID, go->GetInstanceID());
        }
    }
}

TEST_F(GameObjectTest, NamesAreSharedByComponentsAndCopiedState)
{
    GameObject* go = MakeObject("Hero");
    EXPECT_STREQ(go->GetComponentAtIndex(1).GetName(), "Hero");
    // A component has no name of its own: setting it renames the owner.
    go->GetComponentAtIndex(1).SetName("Villain");
    EXPECT_STREQ(go->GetName(), "Villain");
    TestComponent* detached = MakeComponent("d");
    // Without an owner the class name is returned, and SetName has nothing to change.
    EXPECT_STREQ(detached->GetName(), "TestComponent");
    detached->SetName("ignored");
    EXPECT_STREQ(detached->GetName(), "TestComponent");

    go->SetLayer(3);
    go->SetTag(7);
    go->Activate();
    GameObject* copy = NewObjectWithInstanceID<GameObject>(kMemBaseObject);
    go->CopyStateTo(*copy);
    EXPECT_EQ(copy->GetLayer(), 3u);
    EXPECT_EQ(copy->GetTag(), 7);
    EXPECT_TRUE(copy->IsActive());
    // Compares the two pointers and not the characters, so it fails if the copy holds equal text
    // in separate storage.
    EXPECT_EQ(copy->GetName(), go->GetName()) << "the copy shares the name text";
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject* go = MakeObject("go");
    go->SetHideFlags(0x45);
    // 0x45 is 0x40 plus 0x05. The high bit is dropped and 5 remains, on the game object and on its
    // components.
    EXPECT_EQ(go->GetHideFlags(), 5);
    for (int i = 0; i < go->GetComponentCount(); ++i)
        EXPECT_EQ(go->GetComponentAtIndex(i).GetHideFlags(), 5);
    go->AddComponentInternal(MakeComponent("late"));
    // A component added later takes over the flags its owner already has.
    EXPECT_EQ(go->GetComponentAtIndex(2).GetHideFlags(), 5);
}

// root -> (a, b -> c): children are handled before their parent, in child order.
TEST_F(GameObjectTest, HierarchiesActivateAndDeactivateChildrenFirst)
{
    GameObject* root = MakeObject("root");
    GameObject* a = MakeObject("a", root);
    GameObject* b = MakeObject("b", root);
    GameObject* c = MakeObject("c", b);
    // The root is still inactive, so this sets each object's own flag without making it active in
    // the hierarchy.
    for (GameObject* go : {a, b, c})
        go->SetActive(true);
    Calls().clear();
    EXPECT_FALSE(c->IsActiveInHierarchy());

    root->Activate();
    // c comes before b because it is b's child, and a comes before both because it is the root's
    // first child.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a awake 8", "c awake 8", "b awake 8", "root awake 8"}));
    EXPECT_TRUE(c->IsActiveInHierarchy());

    Calls().clear();
    root->Deactivate(3);
    // The mode given to the root is passed on unchanged to every object below it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a deactivated 3", "c deactivated 3", "b deactivated 3", "root deactivated 3"}));
    EXPECT_FALSE(root->IsActive());
    // Only the root's own flag was cleared. The child keeps its flag and is inactive because of
    // its parent, so activating the root again would bring it back.
    EXPECT_TRUE(c->IsActive());
    EXPECT_FALSE(c->IsActiveInHierarchy());
}

TEST_F(GameObjectTest, InactiveChildrenAndInactiveParentsAreLeftAlone)
{
    GameObject* root = MakeObject("root");
    GameObject* child = MakeObject("child", root);
    root->Activate();  // the child, inactive itself, is evaluated and stays inactive
    root->Deactivate(0);
    Calls().clear();

    root->Activate();
    // No entry for the child: the root's activation does not reach the components of a child whose
    // own flag is off.
    EXPECT_EQ(Calls(), std::vector<std::string>{"root awake 8"});

    // Deactivating below an inactive parent only clears the flag.
    root->Deactivate(0);
    child->SetActive(true);
    Calls().clear();
    child->Deactivate(0);
    // The child was not active in the hierarchy, so there is nothing to deactivate and its
    // component is not called.
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(child->IsActive());
}

TEST_F(GameObjectTest, PersistentGameObjectsAreNeverActive)
{
    GameObject* go = MakeObject("prefab");
    Object::SetIsPersistent(go, true);
    go->SetActive(true);
    // The flag itself can be set on a persistent object. Only the state in the hierarchy stays
    // false.
    EXPECT_TRUE(go->IsActive());
    EXPECT_FALSE(go->IsActiveInHierarchy());
}

TEST_F(GameObjectTest, ASecondActivationPassOnTheSameObjectIsRefused)
{
    GameObject* go = MakeObject("go");
    go->Activate();
    // Starts another pass on the same object from within its own deactivation.
    static_cast<TestComponent&>(go->GetComponentAtIndex(1)).onDeactivated = [go] { go->RefreshActivation(); };
    LoggedLines().clear();
    go->Deactivate(0);
    ASSERT_EQ(LoggedErrors(), std::vector<std::string>{"GameObject is already being activated or deactivated."});
    EXPECT_EQ(LoggedLines()[0].instanceID, go->GetInstanceID());
    // The nested call is refused with one error, and the outer deactivation still completes.
    EXPECT_FALSE(go->IsActiveInHierarchy());
}

TEST_F(GameObjectTest, ActiveListsFollowActivationAndTags)
{
    // The lists are circular around a sentinel that belongs to no game object. The walk starts
    // behind it and ends on reaching it again, so an empty list gives no names.
    auto listed = [](const Palvo::GameObjectListNode& sentinel) {
        std::vector<std::string> names;
        for (const Palvo::GameObjectListNode* n = sentinel.next; n != &sentinel; n = n->next)
            names.push_back(n->Owner()->GetName());
        return names;
    };
    Palvo::ActiveGameObjectLists& lists = *Palvo::GetActiveGameObjectLists();
    GameObject* first = MakeObject("first");
    GameObject* second = MakeObject("second");
    first->Activate();
    second->Activate();
    // Newly activated objects go to the front, so the last one activated is listed first.
    EXPECT_EQ(listed(lists.untagged), (std::vector<std::string>{"second", "first"}));
    // Tagging an active object moves it from the untagged to the tagged list at once, without a
    // new activation.
    first->SetTag(3);
    EXPECT_EQ(listed(lists.tagged), std::vector<std::string>{"first"});
    EXPECT_EQ(listed(lists.untagged), std::vector<std::string>{"second"});
    second->Deactivate(0);
    EXPECT_TRUE(listed(lists.untagged).empty());

    Calls().clear();
    MessageData none;
    Palvo::SendMessageToEveryActiveGameObject(kOnLayersChanged, none);
    // The second object was deactivated and is in neither list, so only the first one receives the
    // message.
    EXPECT_EQ(Calls(), std::vector<std::string>{"first layers"});

    DestroyObjectLowLevel(first);  // deleting a listed object unlinks it
    EXPECT_TRUE(listed(lists.tagged).empty());
}

TEST_F(GameObjectTest, TheMessageMaskIsTheUnionOfTheComponentsMasks)
{
    GameObject* go = NewObjectWithInstanceID<GameObject>(kMemBaseObject);
    TestComponent* a = MakeComponent("a");
    TestComponent* b = MakeComponent("b");
    a->mask = 1;
    b->mask = 4;
    go->AddComponentInternal(a);
    go->AddComponentInternal(b);
    // 1 | 4 = 5.
    EXPECT_EQ(go->GetMessageMask(), 5);
    // Adding b also updates a: each component is handed the combined mask, not its own.
    EXPECT_EQ(a->receivedMask, 5);
    go->WillDestroyGameObject();
    // The components are told in list order, so b comes last.
    EXPECT_EQ(Calls().back(), "b will destroy");
    go->UpdateMessageMask();
    // After WillDestroyGameObject the components no longer count, although their own masks are
    // still 1 and 4.
    EXPECT_EQ(go->GetMessageMask(), 0);
}

// Repairs after loading: each logs its one line and leaves one transform first in the list.
TEST_F(GameObjectTest, CheckConsistencyRepairsLoadedComponentLists)
{
    // Each setup damages the raw component list of a fresh object, which starts as transform plus
    // test component. The last number is the list's length after the repair. In the expected
    // calls, "first" and "second" are placeholders, because instance IDs are known only at run
    // time.
    struct Case
    {
        const char* what;
        std::function<void(GameObject&, GameObjectTest&)> setup;
        std::vector<std::string> errors;
        std::vector<std::string> calls;
        int components;
    };
    // An entry that is a duplicate, null or owned by another object is dropped, while a component
    // without an owner is adopted, which gives 3. Of two plain transforms the first stays. A rect
    // transform wins over a plain one even when it comes second, and then takes over the values
    // too. A transform that is merely out of place is moved without a message.
    const std::vector<Case> cases = {
        {"duplicate entry",
         [](GameObject& go, GameObjectTest&) { go.GetComponentsForLoading().push_back(go.GetComponentsForLoading()[1]); },
         {"Object GameObject (named 'Hero') has multiple entries of the same TestComponent component. Removing it!"}, {}, 2},
        {"unloadable component",
         [](GameObject& go, GameObjectTest&) { go.GetComponentsForLoading().push_back(Palvo::ComponentPair{314, nullptr}); },
         {"Component TestComponent could not be loaded when loading game object. Cleaning up!"}, {}, 2},
        {"component without owner",
         [](GameObject& go, GameObjectTest& t) { go.GetComponentsForLoading().push_back(Palvo::ComponentPair{314, t.MakeComponent("x")}); },
         {"Component (TestComponent) has a broken GameObject reference. Fixing!"}, {}, 3},
        {"component of another game object",
         [](GameObject& go, GameObjectTest& t) {
             // The other object still owns this component, so the entry here is removed and the
             // component is not taken over.
             GameObject* other = t.MakeObject("other");
             go.GetComponentsForLoading().push_back(Palvo::ComponentPair{314, &other->GetComponentAtIndex(1)});
         },
         {"Failed to load component (TestComponent)! Removing it!"}, {}, 2},
        {"no transform",
         [](GameObject& go, GameObjectTest&) { go.GetComponentsForLoading().erase(go.GetComponentsForLoading().begin()); },
         {"Transform component could not be found on game object. Adding one!"}, {}, 2},
        {"transform not first",
         [](GameObject& go, GameObjectTest&) { std::swap(go.GetComponentsForLoading()[0], go.GetComponentsForLoading()[1]); },
         {}, {}, 2},
        {"two transforms",
         [](GameObject& go, GameObjectTest&) { go.AddTransformInternal(NewObjectWithInstanceID<TestTransform>(kMemBaseObject)); },
         {"GameObject has multiple Transform components! Merged into single one."}, {"merge 4@second into 4@first"}, 2},
        {"transform then rect transform",
         [](GameObject& go, GameObjectTest&) { go.AddTransformInternal(NewObjectWithInstanceID<TestRectTransform>(kMemBaseObject)); },
         {"GameObject has multiple Transform components! Merged into single one."}, {"merge 4@first into 224@second with values"}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* go = MakeObject("Hero");
        // Read before the list is damaged, because the setup or the repair may take this transform
        // out.
        const int32_t firstTransform = go->GetComponentAtIndex(0).GetInstanceID();
        Calls().clear();
        LoggedLines().clear();
        c.setup(*go, *this);
        std::vector<std::string> expectedCalls;
        // Copies each string, since the placeholders are replaced in it and the cases are
        // constant.
        for (std::string call : c.calls)
        {
            // Resolve the placeholders to the transforms' instance IDs.
            if (call.find("second") != std::string::npos)
            {
                // The added transform is last only until the repair runs, so its ID has to be read
                // before CheckConsistency. With the IDs -14 and -20, "merge 4@second into 4@first"
                // becomes "merge 4@-20 into 4@-14".
                const int32_t secondID = go->GetComponentAtIndex(go->GetComponentCount() - 1).GetInstanceID();
                call.replace(call.find("second"), 6, std::to_string(secondID));
            }
            if (call.find("first") != std::string::npos)
                call.replace(call.find("first"), 5, std::to_string(firstTransform));
            expectedCalls.push_back(call);
        }
        // The setup may create and attach components, which also writes to the log. Only the calls
        // made by the repair should remain.
        Calls().clear();
        go->CheckConsistency();
        EXPECT_EQ(LoggedErrors(), c.errors);
        for (const LoggedLine& l : LoggedLines())
            EXPECT_EQ(l.instanceID, go->GetInstanceID());
        EXPECT_EQ(Calls(), expectedCalls);
        ASSERT_EQ(go->GetComponentCount(), c.components);
        EXPECT_EQ(go->FindTransform(), go->GetComponentPtrAtIndex(0));
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            EXPECT_EQ(go->GetComponentAtIndex(i).GetGameObjectPtr(), go);
            // The class ID stored in each list entry must agree with the component it points to.
            EXPECT_EQ(go->GetComponentClassIDAtIndex(i), go->GetComponentAtIndex(i).GetClassID());
        }
    }
}

// The transform kept beside the list follows every change of it, and a transform that is not
// first is still found.
TEST_F(GameObjectTest, TheTransformIsFoundThroughEveryChangeOfTheList)
{
    GameObject* go = NewObjectWithInstanceID<GameObject>(kMemBaseObject);
    TestComponent* component = MakeComponent("c");
    go->AddComponentInternal(component);
    EXPECT_EQ(go->FindTransform(), nullptr);
    TestTransform* late = NewObjectWithInstanceID<TestTransform>(kMemBaseObject);
    go->AddTransformInternal(late);
    EXPECT_EQ(go->FindTransform(), late) << "second in the list";
    // Removing an entry shifts the transform from index 1 to 0, so a remembered position would be
    // out of date here.
    go->RemoveComponentAtIndex(0);
    EXPECT_EQ(go->FindTransform(), late) << "now first";
    go->RemoveComponentAtIndex(0);
    EXPECT_EQ(go->FindTransform(), nullptr) << "list empty";
    // Removing a component from the list does not destroy it, so the same two objects can be
    // attached again.
    go->AddComponentInternal(component);
    EXPECT_EQ(go->FindTransform(), nullptr) << "a component first";
    go->AddTransformInternal(late);
    EXPECT_EQ(go->FindTransform(), late) << "second again";
}

TEST_F(GameObjectTest, APrefabWithTwoTransformsIsNotMerged)
{
    GameObject* go = MakeObject("Hero");
    go->AddTransformInternal(NewObjectWithInstanceID<TestTransform>(kMemBaseObject));
    Object::SetIsPersistent(go, true);
    LoggedLines().clear();
    Calls().clear();
    go->CheckConsistency();
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Prefab has multiple Transform components! Removing them automatically would not be safe."});
    // Both transforms and the test component are still there: for a persistent object the problem
    // is reported but not repaired.
    EXPECT_EQ(go->GetComponentCount(), 3);
    EXPECT_TRUE(Calls().empty());
    Object::SetIsPersistent(go, false);
}

TEST_F(GameObjectTest, AComponentMissingFromItsOwnersListIsAddedBack)
{
    GameObject* go = MakeObject("Hero");
    Component* c = &go->GetComponentAtIndex(1);
    // Breaks only one direction: the component still points to its owner, but the owner no longer
    // lists it.
    go->GetComponentsForLoading().pop_back();
    LoggedLines().clear();
    c->CheckConsistency();
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"CheckConsistency: GameObject does not reference component TestComponent. Fixing."});
    EXPECT_EQ(LoggedLines()[0].instanceID, go->GetInstanceID());
    // The repair starts from the component and appends it to the owner's list, which puts it back
    // at index 1 here.
    EXPECT_EQ(go->GetComponentIndex(c), 1);
}

TEST_F(GameObjectTest, TransferDescribesTheFieldsInOrder)
{
    GameObject* go = MakeObject("Hero");
    struct Case
    {
        unsigned flags;
        std::vector<std::string> gameObject;
        std::vector<std::string> component;
    };
    // The flag drops the links in both directions, m_Component on the game object and m_GameObject
    // on the component. The other fields keep their order.
    for (const Case& c : {Case{0, {"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"}, {"m_GameObject"}},
                          Case{kTransferNoGameObjectLinks, {"m_Layer", "m_Name", "m_Tag", "m_IsActive"}, {}}})
    {
        FieldRecorder goFields, componentFields;
        goFields.flags = componentFields.flags = c.flags;
        go->Transfer(goFields);
        static_cast<Component&>(go->GetComponentAtIndex(1)).Transfer(componentFields);
        EXPECT_EQ(goFields.fields, c.gameObject);
        EXPECT_EQ(goFields.version, 4);
        EXPECT_EQ(componentFields.fields, c.component);
    }
    // Data stored before version 4 marks a prefab's game object active.
    Object::SetIsPersistent(go, true);
    FieldRecorder old;
    // The object was never activated, so the flag found set below can only come from reading the
    // older version.
    old.storedVersion = 3;
    go->Transfer(old);
    EXPECT_TRUE(go->IsActive());
    Object::SetIsPersistent(go, false);
}
}  // namespace
