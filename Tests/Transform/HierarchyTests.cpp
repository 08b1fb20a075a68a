/*
 * Checks how transforms keep their hierarchy, local values and change messages in step. Most tests
 * build a small tree with Make, act on it and compare the log from Heard(), to which the
 * transforms made as listeners add a line per message, in order. The log is shared by all of them,
 * so a test clears it before the step it wants to judge. Change masks are compared as hex text, so
 * a bit added or lost shows as a failure. The later tests cover path search, the repair of damaged
 * links and values, activation and the serialized fields.
 */
#include <vector>
#include <cmath>

#include "Tests/Transform/TransformTestSupport.h"

using Heard_t = std::vector<std::string>;

TEST_F(TransformTest, EachSetterAnnouncesItsChangeOnceToTheSubtree)
{
    Transform* parent = Make("p", nullptr, true);
    Make("c", parent, true);
    Transform* quiet = Make("q", parent);  // no listener: no change message reaches it
    EXPECT_TRUE(parent->HasChangeReceivers());
    EXPECT_FALSE(quiet->HasChangeReceivers());

    struct Case
    {
        const char* name;
        void (*change)(Transform&);
        Heard_t heard;
    };
    // The rows run in order on one parent, each starting from the values the last one left: the
    // TRS row has no scale bit (0x8) because the scale is already 2. The child hears 0x100 as
    // well, which these lists show on a transform that did not change itself. A parent's rotation
    // also moves its children, so 0x2 above becomes 0x103 below.
    const Case cases[] = {
        {"position", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); }, {"p changed 0x1", "c changed 0x101"}},
        {"same position", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); }, {}},
        {"rotation", [](Transform& t) { t.SetLocalRotation(Quaternionf(0, 1, 0, 1)); }, {"p changed 0x2", "c changed 0x103"}},
        {"scale", [](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); }, {"p changed 0xb", "c changed 0x10b"}},
        {"TRS, scale kept", [](Transform& t) { t.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(), Vector3f(2, 2, 2)); },
         {"p changed 0x3", "c changed 0x103"}},
        {"TRS unchanged", [](Transform& t) { t.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(), Vector3f(2, 2, 2)); }, {}},
        {"world position and rotation", [](Transform& t) { t.SetWorldPositionAndRotation(Vector3f(5, 0, 0), Quaternionf(1, 0, 0, 0)); },
         {"p changed 0x3", "c changed 0x103"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m;
        // Fills the quiet child's cached matrix in every round. Without that the cache would stay
        // invalid after the first change, and the check below could not tell a dropped cache from
        // an empty one.
        quiet->GetCachedLocalToWorld(m);
        Heard().clear();
        c.change(*parent);
        EXPECT_EQ(Heard(), c.heard);
        EXPECT_EQ(quiet->IsCacheValid(), c.heard.empty()) << "caches below are dropped with every change and only then";
    }
}

TEST_F(TransformTest, PendingChangesAreAnnouncedOncePerSubtree)
{
    Transform* root = Make("r", nullptr, true);
    Transform* child = Make("c", root, true);
    Transform* leaf = Make("l", child, true);
    EXPECT_EQ(root->GetPendingChanges(), 0) << "creation announced its pending bits";

    // These setters only note the change in the transform's pending bits and send nothing until
    // SendPendingChanges is called.
    root->SetLocalPositionWithoutNotification(Vector3f(1, 0, 0));
    child->SetLocalRotationWithoutNotification(Quaternionf(0, 0, 1, 0));
    leaf->SetLocalPositionWithoutNotification(Vector3f(0, 0, 5e-6f));  // within the tolerance: ignored
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(leaf->GetPendingChanges(), 0);
    // One walk from the root, one message each. The child joins its own rotation bit 0x2 with the
    // 0x1 coming from above to 0x3; the leaf has no change of its own, so it hears the same bits
    // with 0x100 added.
    Transform::SendPendingChanges(*root);
    EXPECT_EQ(Heard(), (Heard_t{"r changed 0x1", "c changed 0x3", "l changed 0x103"}));
    Heard().clear();
    // Sending clears the pending bits, so a second walk finds nothing to announce.
    Transform::SendPendingChanges(*root);
    EXPECT_TRUE(Heard().empty());

    // Pending bits below an unchanged root: the walk finds them.
    leaf->SetLocalScaleWithoutNotification(Vector3f(3, 3, 3));
    Transform::SendPendingChanges(*root);
    EXPECT_EQ(Heard(), (Heard_t{"l changed 0x8"}));
    // The leaf's tiny move was ignored, so it sits at the child's origin, which the root's move
    // put at (1, 0, 0).
    ExpectNear(leaf->GetWorldPosition(), Vector3f(1, 0, 0));
}

TEST_F(TransformTest, ReparentingRefusesCyclesAndIgnoresTheSameParent)
{
    Transform* a = Make("a", nullptr, true);
    Transform* b = Make("b", a, true);
    Transform* c = Make("c", b, true);
    // Putting a under its own grandchild would close a loop and cut all three off from any root.
    // The call returns false, and so does making a transform its own parent.
    EXPECT_FALSE(a->SetParent(c));
    EXPECT_FALSE(a->SetParent(a));
    // Asking for the parent it already has counts as success but sends no messages.
    EXPECT_TRUE(c->SetParent(b));
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetChildCount(), 1);
    EXPECT_TRUE(c->IsDescendantOf(*a));
    EXPECT_EQ(&c->GetRoot(), a);

    // Only marks the object as being destroyed; the refusal below comes from that mark.
    c->GetGameObject().WillDestroyGameObject();
    EXPECT_FALSE(c->SetParent(a)) << "an object being destroyed stays where it is";
    EXPECT_EQ(c->GetParent(), b);
}

TEST_F(TransformTest, ReparentingSendsItsMessagesInOrder)
{
    Transform* oldParent = Make("old", nullptr, true);
    Transform* newParent = Make("new", nullptr, true);
    Transform* moved = Make("m", oldParent, true);
    Make("k", moved, true);
    // Gives the transform a local position that is not zero, so that kKeepLocalValues can be seen
    // to keep it.
    moved->SetLocalPosition(Vector3f(1, 0, 0));
    Heard().clear();

    ASSERT_TRUE(moved->SetParent(newParent, kKeepLocalValues));
    // First the whole subtree hears that the parent will change, while it is still in its old
    // place. Then each transform, top down, gets its change and its parent message, and the old
    // and new parents come last. The bit 0x20 in 0x2b belongs to the parent change; it stands
    // alone when the world pose is kept.
    EXPECT_EQ(Heard(), (Heard_t{"m before-parent", "k before-parent", "m changed 0x2b", "m parent", "k changed 0x12b", "k parent",
                                "old children", "new children"}));
    EXPECT_EQ(oldParent->GetChildCount(), 0);
    ASSERT_EQ(newParent->GetChildCount(), 1);
    EXPECT_EQ(&newParent->GetChild(0), moved);
    EXPECT_EQ(moved->GetLocalPosition(), Vector3f(1, 0, 0));

    Heard().clear();
    Matrix4x4f m;
    // Fills the cache of the child below. With kNoParentMessages nothing is sent, but the cached
    // matrices under the moved transform must still be dropped.
    moved->GetChild(0).GetCachedLocalToWorld(m);
    ASSERT_TRUE(moved->SetParent(oldParent, kNoParentMessages));
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(moved->GetChild(0).IsCacheValid());
}

TEST_F(TransformTest, KeepingTheWorldPoseAdjustsTheLocalValues)
{
    const float s = std::sqrt(0.5f);
    Transform* target = Make("target");
    // A quarter turn about y, a scale of 2 and an offset, so all three local values of the moved
    // transform have to be worked out anew.
    target->SetLocalTRS(Vector3f(10, 0, 0), Quaternionf(0, s, 0, s), Vector3f(2, 2, 2));
    Transform* moved = Make("m", nullptr, true);
    moved->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(s, 0, 0, s), Vector3f(4, 6, 8));
    const Vector3f position = moved->GetWorldPosition();
    const Quaternionf rotation = moved->GetWorldRotation();
    Heard().clear();

    ASSERT_TRUE(moved->SetParent(target, kKeepWorldPose));
    // Only the parent bit is sent: position, rotation and scale in the world are the same as
    // before.
    EXPECT_EQ(Heard(), (Heard_t{"m before-parent", "m changed 0x20", "m parent"}));
    ExpectNear(moved->GetWorldPosition(), position);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; its
    // absolute value is compared.
    EXPECT_NEAR(std::fabs(Dot(moved->GetWorldRotation(), rotation)), 1.0f, 1e-5f);
    ExpectNear(moved->GetLossyScale(), Vector3f(4, 6, 8));
    // World scale divided by the parent's: (4, 6, 8) / 2 = (2, 3, 4).
    ExpectNear(moved->GetLocalScale(), Vector3f(2, 3, 4));

    // Under a parent of zero world scale the local scale becomes zero.
    Transform* flat = Make("flat");
    flat->SetLocalScale(Vector3f(0, 0, 0));
    ASSERT_TRUE(moved->SetParent(flat, kKeepWorldPose));
    EXPECT_EQ(moved->GetLocalScale(), Vector3f(0, 0, 0));
}

TEST_F(TransformTest, RootsMoveBetweenTheSceneListAndParents)
{
    Transform* a = Make("a");
    Transform* b = Make("b");
    // The newest root comes first in the scene's list.
    EXPECT_EQ(Roots(), (std::vector<Transform*>{b, a}));
    EXPECT_EQ(a->GetScene(), scene);
    b->SetParent(a);
    EXPECT_EQ(Roots(), (std::vector<Transform*>{a}));
    EXPECT_EQ(b->GetScene(), nullptr);

    RuntimeScene* other = GetRuntimeSceneManager()->CreateInitialScene();  // becomes the active scene
    // A transform that loses its parent joins the scene active at that moment, not the one it was
    // made in, so the first scene's list still holds just a.
    b->SetParent(nullptr);
    EXPECT_EQ(Roots(), (std::vector<Transform*>{a}));
    EXPECT_EQ(b->GetScene(), other);
    EXPECT_TRUE(b->GetRootNode().IsInList());
    // Detaching unlinks the root's list node; the transform itself lives on.
    other->DetachAllRoots();
    EXPECT_FALSE(b->GetRootNode().IsInList());
}

TEST_F(TransformTest, SiblingIndexMoves)
{
    struct Case
    {
        int index;
        const char* order;
        bool announced;
    };
    // Only an index that already names the transform is a no-op; a clamped one re-inserts it.
    const Case cases[] = {{0, "bac", true}, {-1, "acb", true}, {7, "acb", true}, {2, "acb", false}, {1, "abc", true}, {1, "abc", false}};
    Transform* p = Make("p", nullptr, true);
    Make("a", p);
    // Both p and b listen, so the expected lists also show that the parent hears nothing of a
    // reorder.
    Transform* b = Make("b", p, true);
    Make("c", p);
    // The order carries over from row to row, starting at "abc". Index 0 gives "bac"; -1 and 7
    // both mean the end and give "acb", the second time with a message although nothing moved; 2
    // is then b's own place and is ignored.
    for (const Case& c : cases)
    {
        Heard().clear();
        b->SetSiblingIndex(c.index, true);
        const std::string order = std::string(p->GetChild(0).GetName()) + p->GetChild(1).GetName() + p->GetChild(2).GetName();
        EXPECT_EQ(order, c.order) << c.index;
        EXPECT_EQ(Heard(), c.announced ? (Heard_t{"b changed 0x80", "b parent"}) : Heard_t{}) << c.index;
    }
    Transform* lone = Make("lone");
    lone->SetSiblingIndex(3, true);  // no parent: nothing
    EXPECT_EQ(lone->GetParent(), nullptr);
}

TEST_F(TransformTest, PathSearch)
{
    Transform* root = Make("root");
    Transform* arm = Make("arm", root);
    Transform* hand = Make("hand", arm);
    Transform* leg = Make("leg", root);
    Transform* other = Make("arm");  // a second root named like root's child
    Transform* twin = Make("arm", root);
    Transform* finger = Make("finger", twin);
    // Puts the inactive twin before the first arm, so a search for "arm" meets it first. That is
    // why "arm/" gives the twin and "arm/hand" has to go on to the next match.
    twin->SetSiblingIndex(0, false);
    twin->GetGameObject().SetActive(false);

    struct Case
    {
        Transform* from;
        const char* path;
        bool activeOnly;
        Transform* expected;
    };
    const Case cases[] = {
        {arm, "", false, arm},
        {arm, "..", false, root},
        {root, "..", false, nullptr},
        {hand, "../../leg", false, leg},
        {arm, "../leg", false, leg},
        {root, "arm/hand", false, hand},           // the first "arm" has no "hand": the next one is tried
        {root, "arm/finger", false, finger},
        {root, "arm/finger", true, nullptr},       // the inactive twin is skipped
        {root, "arm/", false, twin},
        {root, "Arm", false, nullptr},
        {root, "leg/..", false, root},
        {root, "..arm", false, nullptr},           // a name that merely begins with ".."
        {leg, "/root/arm/hand", false, hand},
        {leg, "/arm", false, other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->FindChildByPath(c.path, c.activeOnly), c.expected) << c.path;

    EXPECT_EQ(FindTransformFromRoots("hand"), hand) << "without '/' any active game object may start the path";
    // A leading '/' ties the first name to a root, and hand is not one.
    EXPECT_EQ(FindTransformFromRoots("/hand"), nullptr);
    EXPECT_EQ(FindTransformFromRoots("/"), nullptr);
    // The path leaves out the transform it is relative to. With null it starts at the root's own
    // name, and relative to itself it is empty.
    EXPECT_EQ(hand->GetPathRelativeTo(root), "arm/hand");
    EXPECT_EQ(hand->GetPathRelativeTo(nullptr), "root/arm/hand");
    EXPECT_EQ(hand->GetPathRelativeTo(hand), "");
}

TEST_F(TransformTest, DeeplyNestedPathsGiveUp)
{
    Transform* t = Make("0");
    Transform* top = t;
    std::string path;
    // Each level is named "n", so a path of k names has 2k - 1 characters. The prefix of 2 * 1990
    // - 1 = 3979 characters therefore names 1990 levels and is found; the full 2100 levels are
    // not.
    for (int i = 1; i <= 2100; ++i)
    {
        t = Make("n", t);
        path += i == 1 ? "n" : "/n";
    }
    EXPECT_EQ(top->FindChildByPath(path.substr(0, 2 * 1990 - 1).c_str(), false) != nullptr, true);
    EXPECT_EQ(top->FindChildByPath(path.c_str(), false), nullptr);
}

TEST_F(TransformTest, ConsistencyRepairsLoadedValuesAndLinks)
{
    Transform* p = Make("p");
    Transform* a = Make("a", p);
    Transform* b = Make("b", p);
    Transform* stranger = Make("s");
    Transform* orphan = Make("o");

    // The setters without notification put the bad values in as a loaded file would, with no
    // messages sent.
    p->SetLocalPositionWithoutNotification(Vector3f(NAN, 1, INFINITY));
    p->SetLocalRotationWithoutNotification(Quaternionf(0, 0, 0, 0));
    // Loaded links, as a broken file might hold them.
    auto& children = const_cast<Transform::TransformList&>(p->GetChildrenInternal());
    // The array now holds a, b, a, null, stranger, a. Two extra links to the same child still give
    // only one log line.
    children.push_back(ImmediatePtr<Transform>(a));
    children.push_back(ImmediatePtr<Transform>(nullptr));
    children.push_back(ImmediatePtr<Transform>(stranger));
    children.push_back(ImmediatePtr<Transform>(a));
    LoggedLines().clear();

    p->CheckConsistency();
    // Only the components that are not finite become 0; the y of 1 is kept. A zero quaternion has
    // no direction to normalise, so it becomes the identity.
    EXPECT_EQ(p->GetLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(p->GetLocalRotation(), Quaternionf::Identity());
    ASSERT_EQ(p->GetChildCount(), 2);
    EXPECT_EQ(&p->GetChild(0), a);
    EXPECT_EQ(&p->GetChild(1), b);
    ASSERT_EQ(LoggedLines().size(), 3u);
    EXPECT_EQ(LoggedLines()[0].message, "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
    EXPECT_EQ(LoggedLines()[0].instanceID, a->GetInstanceID());
    EXPECT_EQ(LoggedLines()[1].message, "CheckConsistency: Transform child can't be loaded");
    EXPECT_EQ(LoggedLines()[1].instanceID, p->GetInstanceID());
    EXPECT_EQ(LoggedLines()[2].message, "CheckConsistency: Transform child has another parent");
    EXPECT_EQ(LoggedLines()[2].instanceID, stranger->GetInstanceID());

    // A child whose parent does not list it is listed again, silently.
    children.clear();
    LoggedLines().clear();
    // The check also works from the child's side: each one looks for itself in its parent's array
    // and adds itself when it is not there.
    a->CheckConsistency();
    b->CheckConsistency();
    EXPECT_EQ(p->GetChildCount(), 2);
    EXPECT_TRUE(LoggedLines().empty());
    (void)orphan;
}

// A loaded parent of many children: repeats anywhere in the array are still found, and children
// checked in any order find themselves (or join the array once when missing).
TEST_F(TransformTest, ConsistencyOfAParentOfManyChildren)
{
    Transform* p = Make("p");
    std::vector<Transform*> kids;
    for (int i = 0; i < 40; ++i)
        kids.push_back(Make("k", p));
    auto& children = const_cast<Transform::TransformList&>(p->GetChildrenInternal());
    // Appends a null and repeats of children 37 and 2 behind the 40 good links, so the repeats lie
    // far from their first places.
    children.push_back(ImmediatePtr<Transform>(nullptr));
    children.push_back(ImmediatePtr<Transform>(kids[37]));
    children.push_back(ImmediatePtr<Transform>(kids[2]));
    LoggedLines().clear();

    p->CheckConsistency();
    ASSERT_EQ(p->GetChildCount(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(&p->GetChild(i), kids[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(LoggedLines().size(), 3u);
    // Repeats are logged by the child's first place in the array, so child 2 comes before child 37
    // although its extra link was added later.
    EXPECT_EQ(LoggedLines()[0].instanceID, kids[2]->GetInstanceID());
    EXPECT_EQ(LoggedLines()[1].instanceID, kids[37]->GetInstanceID());
    EXPECT_EQ(LoggedLines()[2].message, "CheckConsistency: Transform child can't be loaded");

    // Checked backwards, then forwards, with one child missing from the array.
    children.erase(children.begin() + 20);
    LoggedLines().clear();
    // Child 20 finds itself missing in this pass and joins at the end, which is index 39. The
    // forward pass must then find it there and not add it again, so the count stays 40.
    for (int i = 39; i >= 0; --i)
        kids[static_cast<size_t>(i)]->CheckConsistency();
    for (Transform* kid : kids)
        kid->CheckConsistency();
    ASSERT_EQ(p->GetChildCount(), 40);
    EXPECT_EQ(&p->GetChild(39), kids[20]);
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(TransformTest, ObjectModelFindsParentsAndChildrenThroughTheHooks)
{
    Transform* p = Make("p");
    Transform* c = Make("c", p);
    // Made a root first, so that the parent can be switched off while the child is not under it.
    c->SetParent(nullptr, kKeepLocalValues);
    p->GetGameObject().SetActive(false);
    c->SetParent(p, kKeepLocalValues);
    EXPECT_FALSE(c->GetGameObject().IsActiveInHierarchy()) << "re-parenting refreshes activation";
    // The child was never switched off itself, so it is active again as soon as its parent is.
    p->GetGameObject().SetActive(true);
    EXPECT_TRUE(c->GetGameObject().IsActiveInHierarchy());
}

TEST_F(TransformTest, TheSerializedFieldsInOrder)
{
    Transform* t = Make("t");
    // The recorder notes each field's name as Transfer visits it. Serialized data depends on this
    // order, so moving a field in Transfer has to fail here.
    FieldRecorder recorder;
    t->Transfer(recorder);
    EXPECT_EQ(recorder.fields, (std::vector<std::string>{"m_GameObject", "m_LocalRotation", "m_LocalPosition", "m_LocalScale",
                                                          "m_Children", "m_Father"}));
    FieldRecorder withoutHierarchy;
    withoutHierarchy.flags = kTransferIgnoreHierarchy;
    t->Transfer(withoutHierarchy);
    // With the flag the links m_Children and m_Father are left out, which makes the scale the last
    // field.
    EXPECT_EQ(withoutHierarchy.fields.back(), "m_LocalScale");
}
