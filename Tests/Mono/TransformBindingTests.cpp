// Transform and RectTransform internal calls, reached through the managed set's generated
// wrappers as translated code reaches them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "KovraSet/Methods.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"

namespace
{
// Joins the transform scene helpers to a scripting host, so a test can change a transform natively
// and check it through its managed wrapper, or the other way round.
class TransformBindings : public ScriptingHostTestOn<TransformTest>
{
protected:
    // The base set-up has to come first, as the engine assembly is loaded into the host it
    // prepares. Lines logged on the way are dropped, so a test starts with an empty log.
    void SetUp() override
    {
        ScriptingHostTestOn<TransformTest>::SetUp();
        LoadManager({"PalvoEngine.dll"});
        LoggedLines().clear();
    }

    // An existing wrapper is returned rather than a second one, which is why the tests can compare
    // wrapper pointers to tell whether two calls mean the same transform. The downcast is
    // unchecked.
    static PalvoEngine_Transform* Managed(Transform* transform)
    {
        return static_cast<PalvoEngine_Transform*>(GetOrCreateManagedWrapper(transform));
    }
    // Chosen by the static type of the argument: a RectTransform held as a plain Transform pointer
    // would take the other overload.
    static PalvoEngine_RectTransform* Managed(UI::RectTransform* transform)
    {
        return static_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(transform));
    }
};

// For values that pass through a division by the parent's scale. The tolerance of 1e-5 is absolute
// and applies to each component on its own; the label tells which step failed.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Copies the managed struct into the engine's vector, so that both sides of a comparison have one
// type.
Vector3f Native(const PalvoEngine_Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

TEST_F(TransformBindings, EveryCallIsDeclaredAndRegistered)
{
    // A name holds namespace, class and method but no parameter list, so SetParent here is the
    // call that the parenting test reaches as SetParent_Transform_Boolean.
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.Transform::INTERNAL_get_position",
        "PalvoEngine.Transform::INTERNAL_set_position",
        "PalvoEngine.Transform::INTERNAL_get_localPosition",
        "PalvoEngine.Transform::INTERNAL_set_localPosition",
        "PalvoEngine.Transform::INTERNAL_get_rotation",
        "PalvoEngine.Transform::INTERNAL_set_rotation",
        "PalvoEngine.Transform::INTERNAL_get_localRotation",
        "PalvoEngine.Transform::INTERNAL_set_localRotation",
        "PalvoEngine.Transform::INTERNAL_get_localScale",
        "PalvoEngine.Transform::INTERNAL_set_localScale",
        "PalvoEngine.Transform::get_parentInternal",
        "PalvoEngine.Transform::set_parentInternal",
        "PalvoEngine.Transform::SetParent",
        "PalvoEngine.Transform::INTERNAL_get_worldToLocalMatrix",
        "PalvoEngine.Transform::INTERNAL_get_localToWorldMatrix",
        "PalvoEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
        "PalvoEngine.Transform::INTERNAL_CALL_TransformPoint",
        "PalvoEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
        "PalvoEngine.Transform::get_root",
        "PalvoEngine.Transform::get_childCount",
        "PalvoEngine.Transform::SetAsFirstSibling",
        "PalvoEngine.Transform::Find",
        "PalvoEngine.Transform::INTERNAL_get_lossyScale",
        "PalvoEngine.Transform::IsChildOf",
        "PalvoEngine.Transform::GetChild",
        "PalvoEngine.RectTransform::INTERNAL_get_rect",
        "PalvoEngine.RectTransform::INTERNAL_get_anchorMin",
        "PalvoEngine.RectTransform::INTERNAL_get_anchorMax",
        "PalvoEngine.RectTransform::INTERNAL_get_anchoredPosition",
        "PalvoEngine.RectTransform::INTERNAL_get_sizeDelta",
        "PalvoEngine.RectTransform::INTERNAL_get_pivot",
        "PalvoEngine.RectTransform::INTERNAL_set_anchorMin",
        "PalvoEngine.RectTransform::INTERNAL_set_anchorMax",
        "PalvoEngine.RectTransform::INTERNAL_set_anchoredPosition",
        "PalvoEngine.RectTransform::INTERNAL_set_sizeDelta",
        "PalvoEngine.RectTransform::INTERNAL_set_pivot",
    });
}

TEST_F(TransformBindings, PositionPropertyReadsAndWritesTheWorldPositionUnderAParent)
{
    Transform* parent = Make("Parent");
    parent->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    parent->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Transform* child = Make("Child", parent);
    child->SetLocalPosition(Vector3f(1.0f, 0.5f, 0.0f));
    PalvoEngine_Transform* managed = Managed(child);

    // Parent position plus scale times local position: 10 + 2 * 1 = 12 and 0 + 2 * 0.5 = 1.
    EXPECT_EQ(Native(PalvoEngine_Transform_get_position(managed, nullptr)), Vector3f(12.0f, 1.0f, 0.0f));
    // The setter has to undo the parent's transform before it stores: (14 - 10) / 2 = 2, 1 / 2 =
    // 0.5 and 3 / 2 = 1.5.
    PalvoEngine_Transform_set_position(managed, PalvoEngine_Vector3{14.0f, 1.0f, 3.0f}, nullptr);
    ExpectNear(child->GetLocalPosition(), Vector3f(2.0f, 0.5f, 1.5f), "local after a world write");
    ExpectNear(Native(PalvoEngine_Transform_get_position(managed, nullptr)), Vector3f(14.0f, 1.0f, 3.0f), "read back");
}

TEST_F(TransformBindings, ANullOrDestroyedReceiverRaisesANullReferenceWithAnEmptyMessage)
{
    Transform* t = Make("Gone");
    // Taken while the transform is alive, because the wrapper is looked up from the native object.
    PalvoEngine_Transform* managed = Managed(t);
    Transform* other = Make("Other");
    PalvoEngine_Transform* live = Managed(other);
    // From here on the first wrapper has no native transform behind it, while the second one stays
    // usable.
    DestroyObjectImmediate(t->GetGameObjectPtr());
    // The cast gives both entries one type; a bare nullptr would stop the list type from being
    // deduced.
    for (PalvoEngine_Transform* receiver : {static_cast<PalvoEngine_Transform*>(nullptr), managed})
    {
        PalvoEngine_Vector3 v{};
        const auto raised = RaisedBy([&] { PalvoEngine_Transform_INTERNAL_get_position(receiver, &v, nullptr); });
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "");
        // IsChildOf resolves its parent like a receiver.
        EXPECT_EQ(RaisedBy([&] { PalvoEngine_Transform_IsChildOf(live, receiver, nullptr); }).className, "NullReferenceException");
    }
}

TEST_F(TransformBindings, LocalWritesNotifyOnlyOnChangeAndAZeroRotationStoresTheIdentity)
{
    Transform* parent = Make("Parent");
    // A quarter turn about y. With an unrotated parent, local and world rotation would be equal
    // and the world setter below would prove nothing.
    parent->SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    Transform* t = Make("T", parent, true);
    PalvoEngine_Transform* managed = Managed(t);

    // Equal to the position the transform already has, so the write must pass without a
    // notification.
    PalvoEngine_Vector3 same{0.0f, 0.0f, 0.0f};
    PalvoEngine_Transform_INTERNAL_set_localPosition(managed, &same, nullptr);
    EXPECT_TRUE(Heard().empty());
    PalvoEngine_Vector3 moved{0.0f, 1.0f, 0.0f};
    PalvoEngine_Transform_INTERNAL_set_localPosition(managed, &moved, nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"T changed 0x1"}));

    // Local and world writes alike; the world one would otherwise carry the parent's rotation.
    for (auto set : {&PalvoEngine_Transform_INTERNAL_set_localRotation, &PalvoEngine_Transform_INTERNAL_set_rotation})
    {
        // Each pass starts from a half turn about x, so a setter that merely ignored the zero
        // quaternion would fail the checks below.
        t->SetLocalRotation(Quaternionf(1.0f, 0.0f, 0.0f, 0.0f));
        PalvoEngine_Quaternion zero{0.0f, 0.0f, 0.0f, 0.0f};
        set(managed, &zero, nullptr);
        PalvoEngine_Quaternion stored{};
        PalvoEngine_Transform_INTERNAL_get_localRotation(managed, &stored, nullptr);
        // Exact comparison is intended. If the world setter had taken the parent's rotation out of
        // an identity, y would be about -0.707 and w about 0.707.
        EXPECT_EQ(stored.x, 0.0f);
        EXPECT_EQ(stored.y, 0.0f);
        EXPECT_EQ(stored.z, 0.0f);
        EXPECT_EQ(stored.w, 1.0f);
    }
}

TEST_F(TransformBindings, ParentingKeepsWorldOrLocalValuesAndRefusesADescendant)
{
    Transform* a = Make("A");
    a->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    Transform* b = Make("B");
    b->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // C hangs below B, so putting B under C later would close a loop.
    Transform* c = Make("C", b);
    PalvoEngine_Transform *ma = Managed(a), *mb = Managed(b), *mc = Managed(c);

    // Keeps the world position: B stays at x = 1, which under A at x = 5 makes its local x 1 - 5 =
    // -4.
    PalvoEngine_Transform_set_parentInternal(mb, ma, nullptr);
    EXPECT_EQ(PalvoEngine_Transform_get_parentInternal(mb, nullptr), ma);
    EXPECT_EQ(b->GetLocalPosition(), Vector3f(-4.0f, 0.0f, 0.0f));
    // A null parent detaches B. With false the local value is kept instead, so local x stays -4
    // and it is the world position that moves.
    PalvoEngine_Transform_SetParent_Transform_Boolean(mb, nullptr, false, nullptr);
    EXPECT_EQ(PalvoEngine_Transform_get_parentInternal(mb, nullptr), nullptr);
    EXPECT_EQ(b->GetLocalPosition(), Vector3f(-4.0f, 0.0f, 0.0f));
    // Local x is again kept at -4, which under A gives a world x of 5 - 4 = 1.
    PalvoEngine_Transform_SetParent_Transform_Boolean(mb, ma, false, nullptr);
    EXPECT_EQ(b->GetWorldPosition(), Vector3f(1.0f, 0.0f, 0.0f));

    // Under its own child, or its own parent again: nothing changes.
    PalvoEngine_Transform_SetParent_Transform_Boolean(mb, mc, true, nullptr);
    PalvoEngine_Transform_set_parentInternal(mb, ma, nullptr);
    // The chain A, B, C is as it was before the two calls, so the refused move did not detach B
    // first.
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(c->GetParent(), b);
    // The walk goes from C over B to A. A transform without a parent is its own root, never null.
    EXPECT_EQ(PalvoEngine_Transform_get_root(mc, nullptr), ma);
    EXPECT_EQ(PalvoEngine_Transform_get_root(ma, nullptr), ma);
}

TEST_F(TransformBindings, ChildrenByIndexAndPathAndTheChildOfQuery)
{
    Transform* root = Make("Root");
    Transform* first = Make("First", root);
    Transform* second = Make("Second", root);
    Transform* deep = Make("Deep", second);
    deep->GetGameObjectPtr()->Deactivate(0);
    PalvoEngine_Transform* managed = Managed(root);

    // Counts direct children only: Deep sits below Second and is left out.
    EXPECT_EQ(PalvoEngine_Transform_get_childCount(managed, nullptr), 2);
    EXPECT_EQ(PalvoEngine_Transform_GetChild(managed, 1, nullptr), Managed(second));
    // Valid indexes are 0 and 1, so these are the first value past the end and the first below the
    // start.
    for (int32_t index : {2, -1})
    {
        const auto raised = RaisedBy([&] { PalvoEngine_Transform_GetChild(managed, index, nullptr); });
        EXPECT_EQ(raised.className, "PalvoException") << index;
        EXPECT_EQ(raised.message, "Transform child out of bounds") << index;
    }
    // Inactive children are found too.
    auto* path = reinterpret_cast<System_String*>(ScriptingStringNew("Second/Deep"));
    EXPECT_EQ(PalvoEngine_Transform_Find(managed, path, nullptr), Managed(deep));
    // A path that leads nowhere gives null and raises nothing, unlike an index out of range.
    EXPECT_EQ(PalvoEngine_Transform_Find(managed, reinterpret_cast<System_String*>(ScriptingStringNew("Nope")), nullptr), nullptr);

    // Second moves to index 0 and First shifts to 1; the native order is read directly to confirm
    // it.
    PalvoEngine_Transform_SetAsFirstSibling(Managed(second), nullptr);
    EXPECT_EQ(&root->GetChild(0), second);
    EXPECT_EQ(&root->GetChild(1), first);

    // A transform counts as a child of itself.
    EXPECT_TRUE(PalvoEngine_Transform_IsChildOf(managed, managed, nullptr));
    // Any depth counts, here two levels, but the relation does not hold in reverse.
    EXPECT_TRUE(PalvoEngine_Transform_IsChildOf(Managed(deep), managed, nullptr));
    EXPECT_FALSE(PalvoEngine_Transform_IsChildOf(managed, Managed(deep), nullptr));
}

TEST_F(TransformBindings, PointsMatricesScaleAndRotationAboutAnAxis)
{
    Transform* parent = Make("Parent");
    parent->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The zero on y makes the transform impossible to invert on that axis.
    parent->SetLocalScale(Vector3f(2.0f, 0.0f, 4.0f));
    PalvoEngine_Transform* managed = Managed(parent);

    PalvoEngine_Vector3 point{1.0f, 1.0f, 1.0f}, out{};
    PalvoEngine_Transform_INTERNAL_CALL_TransformPoint(managed, &point, &out, nullptr);
    // Scale, then translate: 1 * 2 + 1 = 3, 1 * 0 + 2 = 2 and 1 * 4 + 3 = 7.
    EXPECT_EQ(Native(out), Vector3f(3.0f, 2.0f, 7.0f));
    // A zero scale axis gives 0 on the way back.
    PalvoEngine_Vector3 world{3.0f, 5.0f, 7.0f};
    PalvoEngine_Transform_INTERNAL_CALL_InverseTransformPoint(managed, &world, &out, nullptr);
    // x is (3 - 1) / 2 = 1 and z is (7 - 3) / 4 = 1. On y, 5 - 2 would be divided by the zero
    // scale, and the result is 0 instead of an infinity.
    EXPECT_EQ(Native(out), Vector3f(1.0f, 0.0f, 1.0f));
    PalvoEngine_Transform_INTERNAL_get_lossyScale(managed, &out, nullptr);
    EXPECT_EQ(Native(out), Vector3f(2.0f, 0.0f, 4.0f));

    PalvoEngine_Matrix4x4 m{};
    PalvoEngine_Transform_INTERNAL_get_localToWorldMatrix(managed, &m, nullptr);
    // Fields are named row first, then column: the scale lies on the diagonal and the translation
    // in column 3.
    EXPECT_EQ(m.m00, 2.0f);
    EXPECT_EQ(m.m22, 4.0f);
    EXPECT_EQ(m.m03, 1.0f);
    EXPECT_EQ(m.m13, 2.0f);
    EXPECT_EQ(m.m23, 3.0f);
    EXPECT_EQ(m.m33, 1.0f);
    // Every axis needs a scale other than zero before the inverse is checked. Its translation is
    // then the negated position divided by 2: -0.5, -1 and -1.5.
    parent->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    PalvoEngine_Transform_INTERNAL_get_worldToLocalMatrix(managed, &m, nullptr);
    EXPECT_FLOAT_EQ(m.m00, 0.5f);
    EXPECT_FLOAT_EQ(m.m03, -0.5f);
    EXPECT_FLOAT_EQ(m.m13, -1.0f);
    EXPECT_FLOAT_EQ(m.m23, -1.5f);

    // A quarter turn about world y; a zero axis changes nothing.
    PalvoEngine_Vector3 zero{0.0f, 0.0f, 0.0f}, up{0.0f, 3.0f, 0.0f};
    PalvoEngine_Transform_INTERNAL_CALL_RotateAroundInternal(managed, &zero, 1.0f, nullptr);
    EXPECT_EQ(parent->GetLocalRotation(), Quaternionf::Identity());
    // The axis has length 3, so the result also shows that it is normalized. The angle is in
    // radians: half of it is 45 degrees, whose sine and cosine are both about 0.7071.
    PalvoEngine_Transform_INTERNAL_CALL_RotateAroundInternal(managed, &up, static_cast<float>(M_PI / 2), nullptr);
    const Quaternionf q = parent->GetLocalRotation();
    EXPECT_NEAR(q.y, 0.70710678f, 1e-6f);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-6f);
    PalvoEngine_Quaternion world_rotation{};
    PalvoEngine_Transform_INTERNAL_get_rotation(managed, &world_rotation, nullptr);
    // Without a parent, world and local rotation are the same value.
    EXPECT_EQ(world_rotation.y, q.y);
}

TEST_F(TransformBindings, RectTransformSettersIgnoreTinyChangesAndAZeroRectIsRecomputed)
{
    // Never laid out: the cached rectangle is still all zero.
    PalvoEngine_RectTransform* managed = Managed(Make<UI::RectTransform>("Panel"));
    PalvoEngine_Rect r{};
    PalvoEngine_RectTransform_INTERNAL_get_rect(managed, &r, nullptr);
    // The rectangle is 100 wide and starts at -50, so its coordinates are counted from its centre.
    EXPECT_EQ(r.m_XMin, -50.0f);
    EXPECT_EQ(r.m_YMin, -50.0f);
    EXPECT_EQ(r.m_Width, 100.0f);
    EXPECT_EQ(r.m_Height, 100.0f);

    struct Case
    {
        float x;
        float stored;
    };
    // The cases run in order on one object. A change of 0.00005 is dropped and one of 0.0001 is
    // kept. The last case is measured against the stored 1.0, not against the dropped 1.00005,
    // from which it would be only 0.00005 away.
    const Case cases[] = {{1.0f, 1.0f}, {1.00005f, 1.0f}, {1.0001f, 1.0001f}};
    for (const Case& c : cases)
    {
        PalvoEngine_Vector2 value{c.x, 1.0f};
        PalvoEngine_RectTransform_INTERNAL_set_anchoredPosition(managed, &value, nullptr);
        PalvoEngine_Vector2 read{};
        PalvoEngine_RectTransform_INTERNAL_get_anchoredPosition(managed, &read, nullptr);
        EXPECT_EQ(read.x, c.stored) << c.x;
    }
    // A stored change lays the element out again.
    PalvoEngine_Vector2 size{40.0f, 20.0f};
    PalvoEngine_RectTransform_INTERNAL_set_sizeDelta(managed, &size, nullptr);
    // Read again through the same call as at the start, so a rectangle still cached at 100 by 100
    // would show up here.
    PalvoEngine_RectTransform_INTERNAL_get_rect(managed, &r, nullptr);
    EXPECT_EQ(r.m_Width, 40.0f);
    EXPECT_EQ(r.m_Height, 20.0f);
}
}
