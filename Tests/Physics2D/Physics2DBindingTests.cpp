// The 2D physics calls of the scripts through the runtime over test colliders in the world: the
// managed hit records, a collider's body, the managed Collision2D as each side sees it, the 2D
// messages a script hears, and the camera's 2D picking through the module.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Physics2DScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace
{
using namespace kovra::vm::translated;

// Serves as a ray length and, with its negation, as the two open bounds handed to
// Internal_Raycast.
constexpr float kEndless = std::numeric_limits<float>::infinity();

// Puts the scripting runtime on top of the collider world, so a test can make native colliders,
// call the managed entry points and compare what comes back with the wrappers of those same
// colliders. The probe lines and the log are shared state outside the fixture, which is why SetUp
// empties them.
class Physics2DCalls : public ScriptingHostTestOn<Collider2DTestBase>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<Collider2DTestBase>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // The manager table points at this object until TearDown empties the slot again.
        tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        tags->ResetToDefaults();
        SetManagerByIndex(kTagManager, tags);
        // Both lists are emptied last, so nothing written while the assemblies load counts for a
        // test. The class cache test relies on this when it expects an empty log.
        ProbeLines().clear();
        LoggedLines().clear();
    }
    void TearDown() override
    {
        ProbeLines().clear();
        // The slot is emptied before the base tears the world down, so the table keeps no pointer
        // to this fixture's tag manager.
        SetManagerByIndex(kTagManager, nullptr);
        ScriptingHostTestOn<Collider2DTestBase>::TearDown();
    }

    // The tests compare wrappers by address, which works because asking twice for one object gives
    // the same managed object. The cast to T is unchecked: the caller must name the managed type
    // that fits the object.
    template<class T>
    static T* Wrapper(Object* object)
    {
        return static_cast<T*>(GetOrCreateManagedWrapper(object));
    }
    // The name matters where a script probe writes it into its lines; elsewhere it just tells the
    // objects apart.
    Palvo::GameObject* Named(const char* name, const Vector3f& position)
    {
        Palvo::GameObject* go = MakeObject(position);
        go->SetName(name);
        return go;
    }
    static PalvoEngine_Vector2 V(float x, float y) { return PalvoEngine_Vector2{x, y}; }
    // A mask of -1 has every bit set, so no layer is left out of the cast.
    static KovraArray* CastAll(PalvoEngine_Vector2 origin, PalvoEngine_Vector2 direction, float distance = 100.0f)
    {
        return PalvoEngine_Physics2D_RaycastAll(origin, direction, distance, -1, nullptr);
    }
    // Gives a reference into the array's own storage, found from the index and the record's size.
    // The index has to lie below the array's length, so the tests assert the length first.
    static PalvoEngine_RaycastHit2D& Element(KovraArray* array, int32_t i)
    {
        return *static_cast<PalvoEngine_RaycastHit2D*>(ScriptingArrayElementAddress(array, i, sizeof(PalvoEngine_RaycastHit2D)));
    }
    // Finds a class just in the script test assembly, which SetUp must have loaded before.
    static ScriptingClass* TestClass(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    TagManager* tags = nullptr;
};
}  // namespace

TEST_F(Physics2DCalls, RaycastAllOverNothingIsAnEmptyArrayAndHitsComeNearestFirst)
{
    KovraArray* none = CastAll(V(0.0f, 5.0f), V(0.0f, -1.0f));
    ASSERT_NE(none, nullptr) << "never null";
    EXPECT_EQ(ScriptingArrayLength(none), 0);

    // The farther box is added first, so an answer in order of creation would put Low at the front
    // and fail the checks below.
    TestBoxCollider2D* low = AddCollider(Named("Low", Vector3f(0.0f, -2.0f, 0.0f)));
    TestBoxCollider2D* high = AddCollider(Named("High", Vector3f(0.0f, 0.0f, 0.0f)));
    // The direction is 2 long on purpose. A fraction of 4.5 / 10 = 0.45 shows that the distance
    // alone sets the ray's length; a direction used as it stands would make the ray 20 long and
    // give 0.225.
    KovraArray* all = CastAll(V(0.0f, 5.0f), V(0.0f, -2.0f), 10.0f);
    ASSERT_EQ(ScriptingArrayLength(all), 2);
    const PalvoEngine_RaycastHit2D& first = Element(all, 0);
    EXPECT_EQ(first.m_Collider, Wrapper<PalvoEngine_Collider2D>(high));
    EXPECT_FLOAT_EQ(first.m_Fraction, 0.45f);  // the top face at 0.5 from 5 over 10
    EXPECT_FLOAT_EQ(first.m_Distance, 4.5f);
    EXPECT_FLOAT_EQ(first.m_Point.y, 0.5f);
    EXPECT_FLOAT_EQ(first.m_Centroid.y, 0.5f);
    EXPECT_EQ(first.m_Normal.y, 1.0f);
    EXPECT_EQ(Element(all, 1).m_Collider, Wrapper<PalvoEngine_Collider2D>(low));
    // Low's top face lies at -1.5, which is 6.5 below the origin: 6.5 / 10 = 0.65.
    EXPECT_FLOAT_EQ(Element(all, 1).m_Fraction, 0.65f);

    // Dividing by an infinite length would give a fraction of 0. The expected value is the
    // distance itself, 4.5, and the wider tolerance allows for the precision lost in scaling a
    // very small fraction back up.
    KovraArray* endless = CastAll(V(0.0f, 5.0f), V(0.0f, -1.0f), kEndless);
    ASSERT_EQ(ScriptingArrayLength(endless), 2);
    EXPECT_NEAR(Element(endless, 0).m_Fraction, 4.5f, 1e-3f) << "scaled by 100000";
}

TEST_F(Physics2DCalls, InternalRaycastOverNothingLeavesTheCallersHitAsItWas)
{
    // The record starts with recognisable values, so a call that cleared or rewrote it on a miss
    // would show.
    PalvoEngine_RaycastHit2D hit{};
    hit.m_Distance = 7.0f;
    hit.m_Fraction = 0.25f;
    hit.m_Point = V(3.0f, 4.0f);
    PalvoEngine_Vector2 origin = V(0.0f, 5.0f), down = V(0.0f, -1.0f);
    PalvoEngine_Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &down, 100.0f, -1, -kEndless, kEndless, &hit, nullptr);
    EXPECT_EQ(hit.m_Distance, 7.0f);
    EXPECT_EQ(hit.m_Fraction, 0.25f);
    EXPECT_EQ(hit.m_Point.x, 3.0f);
    EXPECT_EQ(hit.m_Collider, nullptr);

    TestBoxCollider2D* box = AddCollider(Named("Box", Vector3f(0.0f, 0.0f, 0.0f)));
    // The same record goes in again, now with a box in the way, and its old values have to give
    // way: 4.5 along a ray of 100 is a fraction of 0.045.
    PalvoEngine_Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &down, 100.0f, -1, -kEndless, kEndless, &hit, nullptr);
    EXPECT_EQ(hit.m_Collider, Wrapper<PalvoEngine_Collider2D>(box));
    EXPECT_FLOAT_EQ(hit.m_Distance, 4.5f);
    EXPECT_FLOAT_EQ(hit.m_Fraction, 0.045f);
    // The managed overload starts from a zeroed record and answers it.
    const PalvoEngine_RaycastHit2D miss = PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32(V(9.0f, 5.0f), down, 100.0f, -1, nullptr);
    // The ray at x = 9 passes well beside the box, which spans -0.5 to 0.5. Unlike the
    // by-reference call, this one has no earlier values to keep, so a miss reads as zeros.
    EXPECT_EQ(miss.m_Collider, nullptr);
    EXPECT_EQ(miss.m_Fraction, 0.0f);
}

TEST_F(Physics2DCalls, AttachedRigidbodySearchesTheHierarchyAndADestroyedColliderRaises)
{
    TestBoxCollider2D* loose = AddCollider(Named("Loose", Vector3f(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(PalvoEngine_Collider2D_get_attachedRigidbody(Wrapper<PalvoEngine_Collider2D>(loose), nullptr), nullptr);

    Rigidbody2D* body = MakeBody(Vector3f(5.0f, 0.0f, 0.0f), b2_kinematicBody);
    Palvo::GameObject* child = Named("Child", Vector3f(5.0f, 0.0f, 0.0f));
    // The child has no body of its own, so the getter can find one only by going up to the parent.
    TransformOf(child).SetParent(&TransformOf(&body->GetGameObject()));
    TestBoxCollider2D* carried = AddCollider(child);
    EXPECT_EQ(PalvoEngine_Collider2D_get_attachedRigidbody(Wrapper<PalvoEngine_Collider2D>(carried), nullptr), Wrapper<PalvoEngine_Rigidbody2D>(body));

    // The wrapper is fetched while the collider still lives, because afterwards there is no native
    // object to ask with. The managed object outlives it, and using it has to raise a managed
    // exception.
    PalvoEngine_Collider2D* managed = Wrapper<PalvoEngine_Collider2D>(loose);
    DestroyObjectImmediate(loose);
    EXPECT_EQ(RaisedBy([managed] { PalvoEngine_Collider2D_get_attachedRigidbody(managed, nullptr); }).className, "NullReferenceException");
}

TEST_F(Physics2DCalls, ACollisionSeenFromASideHoldsTheOtherSideWithVelocityAndNormalTurned)
{
    TestBoxCollider2D* a = AddCollider(Named("A", Vector3f(0.0f, 0.0f, 0.0f)));
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 1.0f, 0.0f));
    body->GetGameObject().SetName("B");
    TestBoxCollider2D* b = AddCollider(&body->GetGameObject());
    // The record is filled by hand instead of by a simulation step, so each field has an exact
    // value and both views can be made from the same data.
    ContactRecord2D record;
    record.bodyA = nullptr;
    record.bodyB = body;
    record.colliderA = a;
    record.colliderB = b;
    record.pointCount = 2;
    record.normal = Vector2f(0.0f, 1.0f);
    record.points[0] = Vector2f(-0.5f, 0.5f);
    record.points[1] = Vector2f(0.5f, 0.5f);
    record.relativeVelocity = Vector2f(1.0f, -3.0f);
    record.enabled = 1;

    // Set, the flag means that side A is looking, so the other side is B. The velocity (1, -3)
    // turns into (-1, 3) and the normal (0, 1) into (0, -1), while the contact points stay where
    // they are.
    record.swapped = 1;
    auto* fromA = reinterpret_cast<PalvoEngine_Collision2D*>(GetIPhysics2D()->ConvertCollisionToManaged(&record));
    ASSERT_NE(fromA, nullptr);
    EXPECT_EQ(kovra_class_of_object(reinterpret_cast<KovraObject*>(fromA)), Get2DManagedClassCache().collision2D);
    EXPECT_EQ(fromA->m_Rigidbody, Wrapper<PalvoEngine_Rigidbody2D>(body));
    EXPECT_EQ(fromA->m_Collider, Wrapper<PalvoEngine_Collider2D>(b));
    EXPECT_EQ(fromA->m_RelativeVelocity.x, -1.0f);
    EXPECT_EQ(fromA->m_RelativeVelocity.y, 3.0f);
    EXPECT_TRUE(fromA->m_Enabled);
    ASSERT_EQ(ScriptingArrayLength(fromA->m_Contacts), 2);
    const auto& point = *static_cast<PalvoEngine_ContactPoint2D*>(ScriptingArrayElementAddress(fromA->m_Contacts, 1, sizeof(PalvoEngine_ContactPoint2D)));
    EXPECT_EQ(point.m_Point.x, 0.5f);
    EXPECT_EQ(point.m_Point.y, 0.5f);
    EXPECT_EQ(point.m_Normal.y, -1.0f);
    // A contact point names its colliders by instance ID, not by wrapper, and the pair is turned
    // too: the other side's collider comes first.
    EXPECT_EQ(point.m_Collider, b->GetInstanceID());
    EXPECT_EQ(point.m_OtherCollider, a->GetInstanceID());

    // With the flag cleared the record is seen from B, and velocity and normal come through as
    // stored.
    record.swapped = 0;
    record.enabled = 0;
    // The second point is still filled in; the count alone decides how long the managed array
    // gets.
    record.pointCount = 1;
    auto* fromB = reinterpret_cast<PalvoEngine_Collision2D*>(GetIPhysics2D()->ConvertCollisionToManaged(&record));
    ASSERT_NE(fromB, nullptr);
    EXPECT_EQ(fromB->m_Rigidbody, nullptr) << "A has no body";
    EXPECT_EQ(fromB->m_Collider, Wrapper<PalvoEngine_Collider2D>(a));
    EXPECT_EQ(fromB->m_RelativeVelocity.y, -3.0f);
    EXPECT_FALSE(fromB->m_Enabled);
    ASSERT_EQ(ScriptingArrayLength(fromB->m_Contacts), 1);
    const auto& only = *static_cast<PalvoEngine_ContactPoint2D*>(ScriptingArrayElementAddress(fromB->m_Contacts, 0, sizeof(PalvoEngine_ContactPoint2D)));
    EXPECT_EQ(only.m_Normal.y, 1.0f);
    EXPECT_EQ(only.m_Collider, a->GetInstanceID());

    // A null record converts to null instead of raising.
    EXPECT_EQ(GetIPhysics2D()->ConvertCollisionToManaged(nullptr), nullptr);
}

TEST_F(Physics2DCalls, AScriptHearsEachMessageWithTheManagedFields)
{
    Palvo::GameObject* ground = Named("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    AddCollider(ground);
    std::string error;
    ASSERT_NE(AddComponentWithScriptClass(*ground, MonoBehaviour::kClassID, TestClass("Contact2DProbe"), &error), nullptr) << error;
    // The box's underside is at 0.48 and the ground's top at 0.5, so the two overlap by 0.02 and
    // touch in the first step.
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.98f, 0.0f));
    body->GetGameObject().SetName("Box");
    AddCollider(&body->GetGameObject());
    body->GetBody()->SetLinearVelocity(b2Vec2(0.0f, -2.0f));
    // The zone spans 1.0 to 2.0 in height: it overlaps the box, which reaches 1.48, but stays
    // clear of the ground. The box carries no probe, so ground and zone are the two that write
    // lines.
    Palvo::GameObject* zone = Named("Zone", Vector3f(0.0f, 1.5f, 0.0f));
    AddCollider(zone, true);
    ASSERT_NE(AddComponentWithScriptClass(*zone, MonoBehaviour::kClassID, TestClass("Contact2DProbe"), &error), nullptr) << error;

    Manager().StepFixed();
    // The ground is fixture A and sees the record turned: the box's body and collider, the box
    // coming at it at 2 m/s (A's velocity minus B's), the normal down toward itself, both corners
    // of the face, the first one midway between the two skins (0.52 and 0.46).
    std::vector<std::string> lines = TakeProbeLines();
    // Sorting makes the check independent of which pair is delivered first. The detail line moves
    // to the front because its extra spaces sort before letters.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Contact2DProbe   body Box relative (0.00, 2.00) enabled True contacts 2 collider Box other Ground point (-0.50, 0.49) normal (0.00, -1.00)",
                         "Contact2DProbe OnCollisionEnter2D Box",
                         "Contact2DProbe OnTriggerEnter2D Box",
                     }));
    Manager().StepFixed();
    lines = TakeProbeLines();
    // Counting one exact line leaves room for other probe output and still catches a message sent
    // twice.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Contact2DProbe OnCollisionStay2D Box"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Contact2DProbe OnTriggerStay2D Box"), 1);

    // One move ends both pairs at once, the collision with the ground and the overlap with the
    // zone.
    body->GetBody()->SetTransform(b2Vec2(50.0f, 0.98f), 0.0f);
    Manager().StepFixed();
    lines = TakeProbeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Contact2DProbe OnCollisionExit2D Box"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Contact2DProbe OnTriggerExit2D Box"), 1);
}

TEST_F(Physics2DCalls, TheCamerasTwoDimensionalPickingReachesTheWorld)
{
    // The screen manager, its factory and the camera registry are global, so this test sets them
    // up itself and puts them back at its end.
    SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
    CreateScreenManager();
    GetCameraRegistry() = CameraRegistry();
    Palvo::GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    auto* camera = static_cast<Camera*>(eye->FindComponentOfExactClass(Camera::kClassID));
    // With every bit set, no layer is hidden from the camera, so a null answer below comes from
    // the geometry or the length.
    camera->SetCullingMask(0xFFFFFFFFu);
    // The body stands at z = 2 and the rays start at z = -10, which makes the 12 that decides
    // between the lengths 100 and 5.
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 1.0f, 2.0f), b2_kinematicBody);
    body->GetGameObject().SetName("Carrier");
    AddCollider(&body->GetGameObject());
    TestBoxCollider2D* flat = AddCollider(Named("Flat", Vector3f(3.0f, 0.0f, 0.0f)));

    auto* managed = Wrapper<PalvoEngine_Camera>(camera);
    // Into the screen through (3, 0): the static box's own object; through (0, 1): the body's.
    const PalvoEngine_Ray atFlat{{3.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry2D(managed, atFlat, 100.0f, -1, nullptr), Wrapper<PalvoEngine_GameObject>(&flat->GetGameObject()));
    const PalvoEngine_Ray atBody{{0.0f, 1.0f, -10.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry2D(managed, atBody, 100.0f, -1, nullptr), Wrapper<PalvoEngine_GameObject>(&body->GetGameObject()));
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry2D(managed, atBody, 5.0f, -1, nullptr), nullptr) << "the body's plane lies 12 away";
    // At x = 1.5 the ray runs between the carrier, which ends at 0.5, and the flat box, which
    // begins at 2.5.
    const PalvoEngine_Ray between{{1.5f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry2D(managed, between, 100.0f, -1, nullptr), nullptr);

    // The registry is emptied and the screen manager destroyed before its factory is dropped, so
    // no later test finds this one's screen or camera list.
    GetCameraRegistry() = CameraRegistry();
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);
}

TEST_F(Physics2DCalls, TheClassCacheHoldsTheThreeClasses)
{
    const Physics2DScriptingClasses& classes = Get2DManagedClassCache();
    // Each cached class is compared with a fresh lookup by name, so a slot filled with the wrong
    // class fails here.
    EXPECT_EQ(classes.collision2D, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "Collision2D"));
    EXPECT_EQ(classes.contactPoint2D, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "ContactPoint2D"));
    EXPECT_EQ(classes.raycastHit2D, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "RaycastHit2D"));
    EXPECT_TRUE(LoggedLines().empty());
}
