// Transform's managed surface over the engine: Rotate in its own and in world space under a turned
// parent, RotateAround, the reparenting warning of layout rectangles and the child enumerator.
#include <gtest/gtest.h>

#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace
{
using namespace kovra::vm::translated;
using ManagedTransform = EngineApiTest;

Transform* TransformOf(Palvo::GameObject* go)
{
    return static_cast<Transform*>(go->GetComponentPtrAtIndex(0));
}

void ExpectQuaternion(const PalvoEngine_Quaternion& q, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(q.x, x, 1e-5f) << what;
    EXPECT_NEAR(q.y, y, 1e-5f) << what;
    EXPECT_NEAR(q.z, z, 1e-5f) << what;
    EXPECT_NEAR(q.w, w, 1e-5f) << what;
}

void ExpectVector(const PalvoEngine_Vector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

constexpr float kHalfRoot2 = 0.70710678f;

// The parent is turned 90 degrees about x: p = (s, 0, 0, s) with s = sqrt(1/2); q = Euler(0, 90, 0)
// = (0, s, 0, s). In its own space the child's world rotation becomes p * q = (1/2, 1/2, 1/2, 1/2);
// in world space it becomes q * p = (1/2, 1/2, -1/2, 1/2).
TEST_F(ManagedTransform, RotateTurnsAboutTheObjectsOwnUpOrTheWorldsUp)
{
    for (int space : {1, 0})
    {
        auto* parent = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Parent")));
        auto* child = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Child")));
        PalvoEngine_Transform_set_rotation(parent, PalvoEngine_Quaternion{kHalfRoot2, 0.0f, 0.0f, kHalfRoot2}, nullptr);
        PalvoEngine_Transform_SetParent_Transform_Boolean(child, parent, false, nullptr);
        if (space == 1)
        {
            PalvoEngine_Transform_Rotate_Single_Single_Single(child, 0.0f, 90.0f, 0.0f, nullptr);
            ExpectQuaternion(PalvoEngine_Transform_get_localRotation(child, nullptr), 0.0f, kHalfRoot2, 0.0f, kHalfRoot2, "own local");
            ExpectQuaternion(PalvoEngine_Transform_get_rotation(child, nullptr), 0.5f, 0.5f, 0.5f, 0.5f, "own world");
        }
        else
        {
            PalvoEngine_Transform_Rotate_Single_Single_Single_Space(child, 0.0f, 90.0f, 0.0f, space, nullptr);
            ExpectQuaternion(PalvoEngine_Transform_get_rotation(child, nullptr), 0.5f, 0.5f, -0.5f, 0.5f, "world");
        }
    }
}

// From (0, 0.5, 0) about the point (0, 0.5, -1.5) and the up axis by 90 degrees: the offset (0, 0, 1.5)
// turns to (1.5, 0, 0), and the object turns by a quarter about y, (0, s, 0, s).
TEST_F(ManagedTransform, RotateAroundMovesThenTurnsAndAZeroAngleChangesNothing)
{
    auto* cube = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Cube")));
    PalvoEngine_Transform_set_position(cube, PalvoEngine_Vector3{0.0f, 0.5f, 0.0f}, nullptr);
    PalvoEngine_Transform_RotateAround(cube, PalvoEngine_Vector3{0.0f, 0.5f, -1.5f}, PalvoEngine_Vector3{0.0f, 1.0f, 0.0f}, 90.0f, nullptr);
    ExpectVector(PalvoEngine_Transform_get_position(cube, nullptr), 1.5f, 0.5f, -1.5f, "moved");
    ExpectQuaternion(PalvoEngine_Transform_get_rotation(cube, nullptr), 0.0f, kHalfRoot2, 0.0f, kHalfRoot2, "turned");
    ExpectVector(PalvoEngine_Transform_get_forward(cube, nullptr), 1.0f, 0.0f, 0.0f, "forward");

    const PalvoEngine_Vector3 before = PalvoEngine_Transform_get_position(cube, nullptr);
    const PalvoEngine_Quaternion turned = PalvoEngine_Transform_get_rotation(cube, nullptr);
    PalvoEngine_Transform_RotateAround(cube, PalvoEngine_Vector3{3.0f, -2.0f, 7.0f}, PalvoEngine_Vector3{1.0f, 0.0f, 0.0f}, 0.0f, nullptr);
    ExpectVector(PalvoEngine_Transform_get_position(cube, nullptr), before.x, before.y, before.z, "zero angle position");
    ExpectQuaternion(PalvoEngine_Transform_get_rotation(cube, nullptr), turned.x, turned.y, turned.z, turned.w, "zero angle rotation");
}

// position is the world position, for a root and for a child. The parent stands at (1, 2, 3),
// turned 90 degrees about y (which takes (x, y, z) to (z, y, -x)) and scaled by 2: the world point
// (3, 2, 3) is (2, 0, 0) from it, which is the turn of 2 * (0, 0, 1), so the child's local position
// is (0, 0, 1). A root's local position is the point itself.
TEST_F(ManagedTransform, PositionIsTheWorldPositionOfRootsAndChildren)
{
    auto* parent = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Parent")));
    PalvoEngine_Transform_set_position(parent, PalvoEngine_Vector3{1.0f, 2.0f, 3.0f}, nullptr);
    PalvoEngine_Transform_set_rotation(parent, PalvoEngine_Quaternion{0.0f, kHalfRoot2, 0.0f, kHalfRoot2}, nullptr);
    PalvoEngine_Transform_set_localScale(parent, PalvoEngine_Vector3{2.0f, 2.0f, 2.0f}, nullptr);
    auto* child = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Child")));
    PalvoEngine_Transform_SetParent_Transform_Boolean(child, parent, false, nullptr);
    struct PositionCase
    {
        PalvoEngine_Transform* transform;
        PalvoEngine_Vector3 world, local;
        const char* what;
    };
    // The child first: moving the root afterwards leaves its case as worked out.
    for (const PositionCase& c : {PositionCase{child, {3.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, "child"},
                                  PositionCase{parent, {4.0f, 5.0f, 6.0f}, {4.0f, 5.0f, 6.0f}, "root"}})
    {
        PalvoEngine_Transform_set_position(c.transform, c.world, nullptr);
        ExpectVector(PalvoEngine_Transform_get_localPosition(c.transform, nullptr), c.local.x, c.local.y, c.local.z, c.what);
        ExpectVector(PalvoEngine_Transform_get_position(c.transform, nullptr), c.world.x, c.world.y, c.world.z, c.what);
    }
}

TEST_F(ManagedTransform, SettingTheParentOfALayoutRectangleWarnsOnceAndStillReparents)
{
    auto* parent = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Parent")));
    auto* plain = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Plain")));
    Palvo::GameObject* rectObject = CreateGameObject("Rect", "RectTransform", nullptr);
    auto* rect = Wrapper<PalvoEngine_Transform>(TransformOf(rectObject));
    ASSERT_EQ(reinterpret_cast<KovraObject*>(rect)->klass, ClassOf(kovra::ids::kType_PalvoEngine_RectTransform));

    LoggedLines().clear();
    PalvoEngine_Transform_set_parent(plain, parent, nullptr);
    EXPECT_TRUE(LoggedLines().empty());
    EXPECT_EQ(PalvoEngine_Transform_get_parent(plain, nullptr), parent);

    PalvoEngine_Transform_set_parent(rect, parent, nullptr);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_NE(LoggedLines()[0].message.find("SetParent"), std::string::npos) << LoggedLines()[0].message;
    EXPECT_EQ(LoggedLines()[0].instanceID, rectObject->GetComponentPtrAtIndex(0)->GetInstanceID());
    EXPECT_EQ(PalvoEngine_Transform_get_parent(rect, nullptr), parent);
}

TEST_F(ManagedTransform, TheChildEnumeratorReadsTheCountAtEveryStep)
{
    auto* empty = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Empty")));
    auto* none = As<PalvoEngine_Transform_Enumerator>(PalvoEngine_Transform_GetEnumerator(empty, nullptr));
    EXPECT_EQ(none->currentIndex, -1);
    EXPECT_FALSE(PalvoEngine_Transform_Enumerator_MoveNext(none, nullptr));
    EXPECT_EQ(none->currentIndex, 0);

    auto* parent = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Parent")));
    auto* a = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("A")));
    auto* b = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("B")));
    auto* late = Wrapper<PalvoEngine_Transform>(TransformOf(NewGameObject("Late")));
    PalvoEngine_Transform_SetParent_Transform(a, parent, nullptr);
    PalvoEngine_Transform_SetParent_Transform(b, parent, nullptr);

    auto* children = As<PalvoEngine_Transform_Enumerator>(PalvoEngine_Transform_GetEnumerator(parent, nullptr));
    std::vector<std::string> seen;
    while (PalvoEngine_Transform_Enumerator_MoveNext(children, nullptr))
    {
        auto* child = reinterpret_cast<PalvoEngine_Object*>(PalvoEngine_Transform_Enumerator_get_Current(children, nullptr));
        seen.push_back(Text(PalvoEngine_Object_get_name(child, nullptr)));
        // A child added during the loop is reached by it.
        if (seen.size() == 1)
            PalvoEngine_Transform_SetParent_Transform(late, parent, nullptr);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "Late"}));

    PalvoEngine_Transform_Enumerator_Reset(children, nullptr);
    ASSERT_TRUE(PalvoEngine_Transform_Enumerator_MoveNext(children, nullptr));
    EXPECT_EQ(Text(PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(PalvoEngine_Transform_Enumerator_get_Current(children, nullptr)),
                                               nullptr)),
              "A");

    auto* orphan = As<PalvoEngine_Transform_Enumerator>(PalvoEngine_Transform_GetEnumerator(nullptr, nullptr));
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Transform_Enumerator_MoveNext(orphan, nullptr); }).className, "NullReferenceException");
}
}
