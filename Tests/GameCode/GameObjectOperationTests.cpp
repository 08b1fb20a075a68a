/*
 * Checks how components and game objects are added, refused, destroyed and looked up, mainly by
 * comparing an object's component list and the exact text that was logged. The tests build objects
 * through the fixture, act on them through the engine's free functions, and then ask by instance
 * ID whether they still exist, since a pointer is of no use once its object is gone. A refused
 * operation has to log its reason and leave the object as it was. Several tests read the log by
 * position, so the order of calls inside them matters.
 */
#include <string>
#include <vector>

#include "Runtime/GameCode/UserAuthorizationDialog.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Tests/GameCode/GameCodeTestSupport.h"

namespace
{
using namespace rules;

class GameObjectOperationTest : public GameCodeTest
{
protected:
    // Lists the type names in component index order, so a comparison also catches a wrong order, a
    // duplicate or a component that replaced another.
    std::vector<std::string> ComponentNames(const Palvo::GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            names.push_back(Object::GetTypeName(go.GetComponentPtrAtIndex(i)));
        return names;
    }
};
}

TEST_F(GameObjectOperationTest, AddingFollowsTheRequirementRules)
{
    struct Case
    {
        // Added first, in this order, and expected to succeed; only the component in the next
        // field may be refused.
        std::vector<int32_t> existing;
        int32_t added;
        const char* error;  // empty: succeeds
        std::vector<std::string> components;
    };
    // The object starts with a Transform alone. Adding Canvas is expected to give RectTransform at
    // index 0 rather than a second transform, so that row shows a replacement. BoxCollider may
    // appear twice while a second Camera is refused. A refused row expects the list it had before
    // the call.
    const Case cases[] = {
        {{}, Camera::kClassID, "", {"Transform", "Camera"}},
        {{}, Canvas::kClassID, "", {"RectTransform", "Canvas"}},
        {{MeshFilter::kClassID}, SpriteRenderer::kClassID,
         "Can't add component 'SpriteRenderer' to g because it conflicts with the existing 'MeshFilter' derived component!",
         {"Transform", "MeshFilter"}},
        {{Camera::kClassID}, Camera::kClassID, "Can't add component 'Camera' to g because such a component is already added to the game object!",
         {"Transform", "Camera"}},
        {{BoxCollider::kClassID}, BoxCollider::kClassID, "", {"Transform", "BoxCollider", "BoxCollider"}},
        {{}, Collider::kClassID,
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead.",
         {"Transform"}},
        {{}, TestAsset::kClassID, "Can't add component because 'TestAsset' is not derived from Component.", {"Transform"}},
    };
    for (const Case& c : cases)
    {
        Palvo::GameObject* go = MakeGameObject("g");
        // No error text is asked for here; a null result already stops the test, because the
        // expected lists would mean nothing without the existing components.
        for (int32_t existing : c.existing)
            ASSERT_NE(AddComponentWithRequirements(*go, existing, nullptr, nullptr), nullptr);
        std::string error;
        Palvo::Component* added = AddComponentWithRequirements(*go, c.added, nullptr, &error);
        EXPECT_EQ(error, c.error) << Object::GetClassNameByID(c.added);
        // The returned pointer and the error text have to agree: non-null exactly when the text is
        // empty.
        EXPECT_EQ(added != nullptr, *c.error == '\0');
        EXPECT_EQ(ComponentNames(*go), c.components) << Object::GetClassNameByID(c.added);
        DestroyObjectImmediate(go);
    }
}

TEST_F(GameObjectOperationTest, AddingByNameAndCreatingWithComponents)
{
    std::string error;
    // The names are a variable argument list, so the closing nullptr is what ends it. FlareLayer
    // pulls in the Camera it requires, which therefore comes before it, and its namespace prefix
    // is accepted. The two unusable names are logged in the order given and do not stop the rest.
    Palvo::GameObject* go = CreateGameObject("made", "Transform", "PalvoEngine.FlareLayer", "NoSuchClass", "TestAsset", nullptr);
    EXPECT_TRUE(go->IsActive());
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "Camera", "FlareLayer"}));
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Can't add component because class 'NoSuchClass' doesn't exist!",
                                                        "Can't add component because 'TestAsset' is not derived from Component."}));
    Palvo::GameObject* hidden = CreateGameObjectWithHideFlags("hidden", false, kHideFlagsDontSave, "Transform", nullptr);
    EXPECT_FALSE(hidden->IsActive());
    // The flags have to reach the components too, here the transform at index 0, not only the game
    // object.
    EXPECT_EQ(hidden->GetComponentPtrAtIndex(0)->GetHideFlags(), kHideFlagsDontSave);
}

TEST_F(GameObjectOperationTest, ScriptsCreateGameObjectsByName)
{
    // A null name is valid input and gives the default name.
    const char* names[] = {"Player", nullptr};
    const char* expected[] = {"Player", "New Game Object"};
    for (int i = 0; i < 2; ++i)
    {
        Palvo::GameObject* go = CreateGameObjectWithName(names[i]);
        EXPECT_STREQ(go->GetName(), expected[i]);
        EXPECT_TRUE(go->IsActive());
        EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform"}));
    }
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(GameObjectOperationTest, TheAuthorizationDialogExistsOnlyWhileRequested)
{
    UserAuthorizationDialogState state;
    EXPECT_EQ(state.unused, 3);
    // Asking before a request makes nothing and leaves the stored instance ID at 0.
    EXPECT_EQ(GetUserAuthorizationDialog(state), nullptr);
    EXPECT_EQ(state.dialogInstanceID, 0);

    // Requested: the object is made once; its script needs the script host, so no component.
    state.request = 1;
    // The result is null both with and without a request here, so the object has to be found
    // through the instance ID kept in the state.
    EXPECT_EQ(GetUserAuthorizationDialog(state), nullptr);
    const int32_t dialog = state.dialogInstanceID;
    Palvo::GameObject* go = dynamic_cast<Palvo::GameObject*>(Object::IDToPointer(dialog));
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "");
    EXPECT_EQ(go->GetHideFlags(), 1);
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform"}));
    // A second call while still requested must find the stored object again; a new one would
    // change the ID.
    GetUserAuthorizationDialog(state);
    EXPECT_EQ(state.dialogInstanceID, dialog);

    // No longer requested: the object goes.
    state.request = 0;
    EXPECT_EQ(GetUserAuthorizationDialog(state), nullptr);
    EXPECT_FALSE(IsAlive(dialog));
}

TEST_F(GameObjectOperationTest, RemovalRefusalsAreLoggedAndChangeNothing)
{
    Palvo::GameObject* go = MakeGameObject("g");
    Camera* camera = Add<Camera>(*go);
    Add<FlareLayer>(*go);
    LoggedLines().clear();

    DestroyObjectImmediate(camera);
    DestroyObjectImmediate(GetTransformOf(*go));
    ASSERT_EQ(LoggedLines().size(), 2u);
    EXPECT_EQ(LoggedLines()[0].message, "Can't remove Camera because FlareLayer depends on it");
    // The line carries the refused component's ID, not that of its game object or of the
    // FlareLayer.
    EXPECT_EQ(LoggedLines()[0].instanceID, camera->GetInstanceID());
    EXPECT_EQ(LoggedLines()[1].message,
              "Can't destroy Transform component of 'g'. If you want to destroy the game object, please call 'Destroy' on the "
              "game object instead. Destroying the transform component is not allowed.");
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "Camera", "FlareLayer"}));

    // With the skip flag (engine code removing what it made) the dependency is not checked.
    const int32_t id = camera->GetInstanceID();
    DestroyObjectImmediate(camera, true);
    EXPECT_FALSE(IsAlive(id));
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "FlareLayer"}));

    // An object made with a RectTransform keeps it as its transform, and the refusal names that
    // type in both places of the message.
    Palvo::GameObject* rect = CreateGameObject("r", "RectTransform", nullptr);
    DestroyObjectImmediate(GetTransformOf(*rect));
    EXPECT_EQ(LoggedErrors().back(),
              "Can't destroy RectTransform component of 'r'. If you want to destroy the game object, please call 'Destroy' on "
              "the game object instead. Destroying the RectTransform component is not allowed.");
}

TEST_F(GameObjectOperationTest, DestroyingAComponentDeactivatesAndDetachesIt)
{
    Palvo::GameObject* go = MakeGameObject("g");
    TestBehaviour* b = AddBehaviour(*go);
    const int32_t id = b->GetInstanceID();
    // The count goes from 1 to 0 across the destruction, which shows that the behaviour was taken
    // off the manager and not just freed.
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 1);
    DestroyObjectImmediate(b);
    EXPECT_FALSE(IsAlive(id));
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 0);
    EXPECT_EQ(go->GetComponentCount(), 1);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(GameObjectOperationTest, DestroyingAHierarchyDeletesEverythingOnTheDeletionThread)
{
    StartBatchDeleteThread();
    Palvo::GameObject* parent = MakeGameObject("parent");
    Palvo::GameObject* root = MakeGameObject("root", parent);
    // IDs are gathered before the destruction because the pointers are dead after it. The list
    // holds two for the root and two for each child; the children's transforms are destroyed as
    // well but not tracked here.
    std::vector<int32_t> ids{root->GetInstanceID(), GetTransformOf(*root)->GetInstanceID()};
    // More than one batch: 200 children with a transform and a behaviour each.
    for (int i = 0; i < 200; ++i)
    {
        Palvo::GameObject* child = MakeGameObject("child", root);
        ids.push_back(child->GetInstanceID());
        ids.push_back(AddBehaviour(*child)->GetInstanceID());
    }
    // The counter is a running total, so only the difference across the destruction is meaningful.
    const uint64_t batches = GetSubmittedDeleteBatchCount();
    DestroyObjectImmediate(root);
    // The root gives 2 objects and the 200 children 3 each: 2 + 600 = 602. Full batches of 256
    // leave 602 - 512 = 90 for the third.
    EXPECT_EQ(GetSubmittedDeleteBatchCount() - batches, 3u) << "602 objects: 256, 256 and 90";
    for (int32_t id : ids)
        EXPECT_FALSE(IsAlive(id));
    // The surviving parent must not keep a link to the destroyed root.
    EXPECT_EQ(GetTransformOf(*parent)->GetChildCount(), 0);
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 0);
    StopBatchDeleteThread();
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(GameObjectOperationTest, DestroyingDuringActivationOrTwiceIsRefused)
{
    Palvo::GameObject* parent = MakeGameObject("parent");
    Palvo::GameObject* child = MakeGameObject("child", parent);
    TestBehaviour* b = AddBehaviour(*child);
    const int32_t childID = child->GetInstanceID();

    // The child's behaviour destroys its game object while the parent is being deactivated.
    b->onUnregister = [&] { DestroyObjectImmediate(child); };
    // Deactivating the parent reaches the child's behaviour, whose callback tries to destroy the
    // child in the middle of the walk.
    parent->Deactivate(0);
    // Cleared so that unregistering the behaviour later does not run the destroying callback
    // again.
    b->onUnregister = nullptr;
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Cannot destroy GameObject while it is being activated or deactivated."}));
    EXPECT_TRUE(IsAlive(childID));

    // Set and cleared around the single call, since the setting is not tied to the object and
    // would refuse the later destructions as well.
    SetDisallowImmediateDestroy(1);
    DestroyObjectImmediate(child);
    SetDisallowImmediateDestroy(0);
    EXPECT_EQ(LoggedErrors().back(),
              "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or "
              "OnValidate. You must use Destroy instead.");
    EXPECT_TRUE(IsAlive(childID));

    child->WillDestroyGameObject();  // as during its own destruction
    // Once the game object is marked, destroying it and destroying one of its components are both
    // refused, with the same message.
    DestroyObjectImmediate(child);
    DestroyObjectImmediate(b);
    // One refusal during deactivation, one while immediate destruction was disallowed and two for
    // the marked object make four, so the last pair sits at indices 2 and 3.
    EXPECT_EQ(LoggedErrors().size(), 4u);
    EXPECT_EQ(LoggedErrors()[2], LoggedErrors()[3]);
    EXPECT_EQ(LoggedErrors()[2],
              "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.");
    EXPECT_TRUE(IsAlive(childID));
    EXPECT_TRUE(IsAlive(b->GetInstanceID()));
}

TEST_F(GameObjectOperationTest, LookUpsAndDescriptions)
{
    Palvo::GameObject* root = MakeGameObject("Root");
    Palvo::GameObject* mid = MakeGameObject("Mid", root);
    Palvo::GameObject* leaf = MakeGameObject("Leaf", mid);
    Camera* camera = Add<Camera>(*root);
    // A component's path is the path of its game object, so the collider itself adds nothing to
    // it.
    EXPECT_EQ(GetHierarchyPath(Add<BoxCollider>(*leaf)), "Root/Mid/Leaf");
    EXPECT_EQ(GetHierarchyPathMessage(leaf), "Scene hierarchy path \"Root/Mid/Leaf\"");
    EXPECT_EQ(GetHierarchyPath(nullptr), "");
    EXPECT_EQ(FindComponentOfClassInParents(*leaf, Camera::kClassID), camera);
    EXPECT_EQ(FindComponentOfClassInParents(*leaf, Canvas::kClassID), nullptr);
    // Asking for the base class Collider finds the BoxCollider, which sits at index 1 behind the
    // transform.
    EXPECT_EQ(FindComponentOfClassOrScript(*leaf, Collider::kClassID, nullptr), leaf->GetComponentPtrAtIndex(1));

    root->SetName("Main");
    EXPECT_EQ(GetObjectDescription(camera), "Main (PalvoEngine.Camera)");
    EXPECT_EQ(GetObjectDescription(nullptr), "null");

    EXPECT_EQ(FindMainCamera(), nullptr);
    // The camera has existed since the start of the test; only the tag turns it into the main
    // camera, and disabling it takes it out again although the tag stays.
    root->SetTag(5);
    EXPECT_EQ(FindMainCamera(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
}
