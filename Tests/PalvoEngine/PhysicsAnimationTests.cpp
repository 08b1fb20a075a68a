// The physics and animator wrappers, their records and the animation event through the runtime.
// The physics modules' and the animator's calls are not built yet: doubles registered under their
// names in this program only answer them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Hashes.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace physics_animation_tests
{
using namespace kovra::vm::translated;

// Shared between the doubles and the tests: the doubles append to it and answer from it, a test
// sets the answers and then compares what was logged. It is static, so the fixture resets it
// around each test.
struct Doubles
{
    // One text per engine call, in call order. Tests compare the whole vector, so an extra,
    // missing or reordered call fails them too.
    std::vector<std::string> calls;
    // Null stands for a collider without a body. Attached2D gives this pointer back whichever
    // collider is asked about, so a test switches the answer by assigning it.
    PalvoEngine_Rigidbody2D* attached2D = nullptr;
    PalvoEngine_Rigidbody* attached = nullptr;
    PalvoEngine_Vector3 origin{}, direction{};
};
Doubles& D()
{
    static Doubles doubles;
    return doubles;
}

// Registered as Animator.StringToHash, and also called directly by the tests to fill state and
// transition records. Both sides thus hash alike, and IsName can match. The value is the CRC-32 of
// the UTF-8 text, or 0 for a null name.
int32_t Hash(System_String* name)
{
    if (name == nullptr)
        return 0;
    // Only the address of the first UTF-16 unit is passed, without a length, so the text has to
    // end at its terminating zero.
    const std::string text = kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&name->start_char));
    return int32_t(CRC32End(CRC32Update(CRC32Begin(), text.data(), text.size())));
}
int32_t Raycast(PalvoEngine_Vector3* origin, PalvoEngine_Vector3* direction, PalvoEngine_RaycastHit*, float distance, int32_t mask, int32_t mode)
{
    // Saved before the x below is overwritten; the other way round D().origin.x would read -99
    // instead of what the wrapper passed.
    D().origin = *origin;
    D().direction = *direction;
    origin->x = -99.0f;  // the wrappers pass copies
    // The distance is cut to an integer for the log, so 10.0f appears as 10; tests should use
    // whole distances.
    D().calls.push_back("raycast " + std::to_string(int(distance)) + " " + std::to_string(mask) + " mode " + std::to_string(mode));
    // 0 reports a miss, and the hit record is left as the wrapper handed it over.
    return 0;
}
KovraArray* RaycastAll(PalvoEngine_Vector3*, PalvoEngine_Vector3*, float, int32_t, int32_t mode)
{
    D().calls.push_back("all mode " + std::to_string(mode));
    // No hits is an array of length 0, not null.
    return NewArray(ClassOf(kovra::ids::kType_PalvoEngine_RaycastHit), 0);
}
void Raycast2D(PalvoEngine_Vector2*, PalvoEngine_Vector2*, float, int32_t, float minDepth, float maxDepth, PalvoEngine_RaycastHit2D*)
{
    // An infinity has no integer value, so the depths are logged by kind: -inf only for a negative
    // infinite minimum, inf only for a positive infinite maximum, and ? for whatever else arrives.
    D().calls.push_back(std::string("2d ") + (std::isinf(minDepth) && minDepth < 0 ? "-inf" : "?") + " " + (std::isinf(maxDepth) && maxDepth > 0 ? "inf" : "?"));
}
PalvoEngine_Rigidbody2D* Attached2D(PalvoEngine_Collider2D*) { return D().attached2D; }
PalvoEngine_Rigidbody* Attached(PalvoEngine_Collider*) { return D().attached; }
void SetTrigger(PalvoEngine_Animator*, System_String* name)
{
    // The name is dereferenced without a null test, so the trigger tests have to pass a real
    // string.
    D().calls.push_back("set " + kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&name->start_char)));
}
void ResetTrigger(PalvoEngine_Animator*, System_String* name)
{
    D().calls.push_back("reset " + kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&name->start_char)));
}

// Each entry ties a managed name to its wrapper symbol and a double. Physics and Physics2D both
// have an INTERNAL_CALL_Internal_Raycast, so the class part of the name tells the two apart.
void RegisterPhysicsAndAnimatorDoubles()
{
    ScriptingAddInternalCall("PalvoEngine.Physics::INTERNAL_CALL_Internal_Raycast", PalvoEngine_Physics_INTERNAL_CALL_Internal_Raycast, &Raycast);
    ScriptingAddInternalCall("PalvoEngine.Physics::INTERNAL_CALL_RaycastAll", PalvoEngine_Physics_INTERNAL_CALL_RaycastAll, &RaycastAll);
    ScriptingAddInternalCall("PalvoEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", PalvoEngine_Physics2D_INTERNAL_CALL_Internal_Raycast, &Raycast2D);
    ScriptingAddInternalCall("PalvoEngine.Collider2D::get_attachedRigidbody", PalvoEngine_Collider2D_get_attachedRigidbody, &Attached2D);
    ScriptingAddInternalCall("PalvoEngine.Collider::get_attachedRigidbody", PalvoEngine_Collider_get_attachedRigidbody, &Attached);
    ScriptingAddInternalCall("PalvoEngine.Animator::StringToHash", PalvoEngine_Animator_StringToHash, &Hash);
    ScriptingAddInternalCall("PalvoEngine.Animator::SetTriggerString", PalvoEngine_Animator_SetTriggerString, &SetTrigger);
    ScriptingAddInternalCall("PalvoEngine.Animator::ResetTriggerString", PalvoEngine_Animator_ResetTriggerString, &ResetTrigger);
}
// Hands the function over during static initialization, before any test body runs; nothing else
// here calls it.
EngineCallRegistrar s_PhysicsAndAnimatorDoubles(&RegisterPhysicsAndAnimatorDoubles);

// The log's error entries as dispatched.
std::vector<std::string>& Errors()
{
    static std::vector<std::string> lines;
    return lines;
}
// Keeps only entries of log type 0, so warnings and plain messages do not disturb the counts. The
// list is not reset by the fixture: a test that registers this callback clears the list and
// unregisters the callback itself.
void RecordError(const char* message, const char*, int logType, bool)
{
    if (logType == 0)
        Errors().push_back(message);
}

// Runs each test with an empty call log and no attached bodies, inside the runtime that
// EngineApiTest sets up and takes down.
class PhysicsAndAnimation : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        D() = Doubles();
    }
    // No managed pointer outlives the runtime in a static.
    void TearDown() override
    {
        D() = Doubles();
        EngineApiTest::TearDown();
    }
    // The managed side only asks the engine objects standing in for colliders and bodies whether
    // they live and for their transform and game object: any component serves.
    template<class T>
    static T* Stand(const char* name)
    {
        // The wrapper is really that of the new object's Transform, seen as a T. Its name is the
        // game object's, which is how tests tell a collider from a body.
        return Wrapper<T>(NewGameObject(name)->FindTransform());
    }
    static System_String* S(const char* text) { return Str(text); }
    // A null object reads as the text null, so a wrong result shows up as a failed comparison
    // rather than a crash.
    static std::string NameOf(PalvoEngine_Object* o) { return o != nullptr ? Text(PalvoEngine_Object_get_name(o, nullptr)) : "null"; }
};

// A miss leaves the record zero: collider, transform and rigidbody are null. The depths default to
// the infinities.
TEST_F(PhysicsAndAnimation, A2DMissGivesNoColliderTransformOrRigidbody)
{
    // This overload takes no depths, so the two infinities the double logs must come from the
    // wrapper. The double writes no hit, so the getters below read the record as the wrapper
    // prepared it.
    PalvoEngine_RaycastHit2D hit = PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32({0, 0}, {1, 0}, 5.0f, -1, nullptr);
    EXPECT_EQ(D().calls, (std::vector<std::string>{"2d -inf inf"}));
    EXPECT_EQ(PalvoEngine_RaycastHit2D_get_collider(&hit, nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_RaycastHit2D_get_transform(&hit, nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_RaycastHit2D_get_rigidbody(&hit, nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_RaycastHit2D_get_fraction(&hit, nullptr), 0.0f);
}

// The rigidbody's transform before the collider's.
TEST_F(PhysicsAndAnimation, A2DHitsTransformPrefersTheRigidbodys)
{
    PalvoEngine_RaycastHit2D hit{};
    hit.m_Collider = Stand<PalvoEngine_Collider2D>("Collider");
    EXPECT_EQ(NameOf(PalvoEngine_RaycastHit2D_get_transform(&hit, nullptr)), "Collider");
    // Only the double's answer changes, not the hit: the body is looked up through the collider on
    // each call and is not stored in the record.
    D().attached2D = Stand<PalvoEngine_Rigidbody2D>("Body");
    EXPECT_EQ(NameOf(PalvoEngine_RaycastHit2D_get_transform(&hit, nullptr)), "Body");
    EXPECT_EQ(NameOf(PalvoEngine_RaycastHit2D_get_rigidbody(&hit, nullptr)), "Body");
}

// A collision names the rigidbody's transform and game object while it lives, else the collider's;
// without a collider it raises.
TEST_F(PhysicsAndAnimation, ACollisionFallsBackToTheColliderWhenTheRigidbodyIsMissingOrDestroyed)
{
    auto* collision = As<PalvoEngine_Collision>(NewObject(kovra::ids::kType_PalvoEngine_Collision));
    PalvoEngine_Collision__ctor(collision, nullptr);
    collision->m_Collider = Stand<PalvoEngine_Collider>("Collider");
    EXPECT_EQ(NameOf(PalvoEngine_Collision_get_transform(collision, nullptr)), "Collider");
    EXPECT_EQ(NameOf(PalvoEngine_Collision_get_gameObject(collision, nullptr)), "Collider");
    Palvo::GameObject* body = NewGameObject("Body");
    collision->m_Rigidbody = Wrapper<PalvoEngine_Rigidbody>(body->FindTransform());
    EXPECT_EQ(NameOf(PalvoEngine_Collision_get_transform(collision, nullptr)), "Body");
    EXPECT_EQ(NameOf(PalvoEngine_Collision_get_other(collision, nullptr)), "Body");
    // The native object dies but m_Rigidbody still points to its managed wrapper. A plain pointer
    // test would go on choosing the body; the getters have to ask whether it is alive.
    DestroyObjectImmediate(body);
    EXPECT_EQ(NameOf(PalvoEngine_Collision_get_gameObject(collision, nullptr)), "Collider");
    EXPECT_EQ(NameOf(PalvoEngine_Collision_get_other(collision, nullptr)), "Collider");
    const PalvoEngine_Vector3 zero = PalvoEngine_Collision_get_frictionForceSum(collision, nullptr);
    EXPECT_EQ((std::vector<float>{zero.x, zero.y, zero.z}), (std::vector<float>{0, 0, 0}));
    // The body is already destroyed, so with the collider gone too there is nothing left to name.
    collision->m_Collider = nullptr;
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Collision_get_transform(collision, nullptr); }).className, "NullReferenceException");
}

// The ray overloads without a trigger mode pass 0 and hand the query copies of their values.
TEST_F(PhysicsAndAnimation, RayOverloadsPassModeZeroAndCopies)
{
    PalvoEngine_Ray ray{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}};
    PalvoEngine_RaycastHit hit{};
    EXPECT_FALSE(PalvoEngine_Physics_Raycast_Ray_RaycastHit_ref_Single_Int32(ray, &hit, 10.0f, 5, nullptr));
    // The double wrote -99 through the pointer it was given; 1 here shows that pointer did not
    // lead to the caller's ray.
    EXPECT_EQ(ray.m_Origin.x, 1.0f);
    EXPECT_EQ((std::vector<float>{D().origin.x, D().origin.y, D().origin.z, D().direction.z}), (std::vector<float>{1, 2, 3, 1}));
    PalvoEngine_Physics_RaycastAll_Ray_Single_Int32(ray, 10.0f, 5, nullptr);
    PalvoEngine_Vector3 origin{4.0f, 0.0f, 0.0f};
    // This overload takes the trigger mode as an argument, and the 2 has to reach the query
    // unchanged.
    PalvoEngine_Physics_Raycast_Vector3_Vector3_RaycastHit_ref_Single_Int32_QueryTriggerInteraction(origin, {0, 1, 0}, &hit, 7.0f, 3, 2, nullptr);
    EXPECT_EQ(origin.x, 4.0f);
    EXPECT_EQ(D().calls, (std::vector<std::string>{"raycast 10 5 mode 0", "all mode 0", "raycast 7 3 mode 2"}));
}

// IsName takes the short name, the full path and the path; the loop flag is any non-zero value.
TEST_F(PhysicsAndAnimation, StateInfoMatchesNamesByTheirHashes)
{
    PalvoEngine_AnimatorStateInfo state{};
    state.m_Name = Hash(S("Idle"));
    state.m_Path = Hash(S("Base.Idle"));
    state.m_FullPath = Hash(S("Base Layer.Idle"));
    state.m_Tag = Hash(S("Calm"));
    // Neither 0 nor 1, so a getter that compared the flag with 1 would fail the check below.
    state.m_Loop = 5;
    for (const char* name : {"Idle", "Base Layer.Idle", "Base.Idle"})
        EXPECT_TRUE(PalvoEngine_AnimatorStateInfo_IsName(&state, S(name), nullptr)) << name;
    EXPECT_FALSE(PalvoEngine_AnimatorStateInfo_IsName(&state, S("Run"), nullptr));
    EXPECT_TRUE(PalvoEngine_AnimatorStateInfo_IsTag(&state, S("Calm"), nullptr));
    // Idle is the state's name and not its tag, so the two hashes must not be mixed up.
    EXPECT_FALSE(PalvoEngine_AnimatorStateInfo_IsTag(&state, S("Idle"), nullptr));
    EXPECT_TRUE(PalvoEngine_AnimatorStateInfo_get_loop(&state, nullptr));
}

// Transition bits 6 are an entry and an exit, 1 neither.
TEST_F(PhysicsAndAnimation, TransitionTypeBitsAreEntryAndExit)
{
    PalvoEngine_AnimatorTransitionInfo transition{};
    transition.m_Name = Hash(S("ToRun"));
    transition.m_UserName = Hash(S("Sprint"));
    // 6 is binary 110, so both the 2 bit and the 4 bit are set; 1 below has neither.
    transition.m_TransitionType = 6;
    EXPECT_TRUE(PalvoEngine_AnimatorTransitionInfo_get_entry(&transition, nullptr));
    EXPECT_TRUE(PalvoEngine_AnimatorTransitionInfo_get_exit(&transition, nullptr));
    transition.m_TransitionType = 1;
    EXPECT_FALSE(PalvoEngine_AnimatorTransitionInfo_get_entry(&transition, nullptr));
    EXPECT_FALSE(PalvoEngine_AnimatorTransitionInfo_get_exit(&transition, nullptr));
    EXPECT_TRUE(PalvoEngine_AnimatorTransitionInfo_IsName(&transition, S("ToRun"), nullptr));
    EXPECT_TRUE(PalvoEngine_AnimatorTransitionInfo_IsUserName(&transition, S("Sprint"), nullptr));
    EXPECT_FALSE(PalvoEngine_AnimatorTransitionInfo_IsUserName(&transition, S("ToRun"), nullptr));
}

// The public methods take a string and end in the String-suffixed engine calls; the log shows that
// the name and the order survive.
TEST_F(PhysicsAndAnimation, TriggersForwardTheirName)
{
    auto* animator = Stand<PalvoEngine_Animator>("Animated");
    PalvoEngine_Animator_SetTrigger(animator, S("Jump"), nullptr);
    PalvoEngine_Animator_ResetTrigger(animator, S("Jump"), nullptr);
    EXPECT_EQ(D().calls, (std::vector<std::string>{"set Jump", "reset Jump"}));
}

// A new event: time 0, empty texts, fired by nobody: its state getters log once each and return
// what they hold. The hash is the name's hash times 33 plus the time's bits.
TEST_F(PhysicsAndAnimation, AnimationEventsReportWhoFiredThem)
{
    GetGlobalCallbacks().logCallbacks.Register(&RecordError);
    // The list outlives a test, so entries from an earlier run have to go before anything is
    // counted.
    Errors().clear();
    auto* event = As<PalvoEngine_AnimationEvent>(NewObject(kovra::ids::kType_PalvoEngine_AnimationEvent));
    PalvoEngine_AnimationEvent__ctor(event, nullptr);
    EXPECT_EQ(PalvoEngine_AnimationEvent_get_time(event, nullptr), 0.0f);
    EXPECT_EQ(Text(PalvoEngine_AnimationEvent_get_functionName(event, nullptr)), "");
    EXPECT_EQ(Text(PalvoEngine_AnimationEvent_get_data(event, nullptr)), "");
    EXPECT_FALSE(PalvoEngine_AnimationEvent_get_isFiredByLegacy(event, nullptr));
    EXPECT_EQ(PalvoEngine_AnimationEvent_get_animationState(event, nullptr), nullptr);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"AnimationEvent was not fired by an Animation component."}));

    // Source 1 turns the two getters round: now animatorStateInfo logs the second error, while
    // animationState stays silent and the count remains 2.
    event->m_Source = 1;
    const PalvoEngine_AnimatorStateInfo info = PalvoEngine_AnimationEvent_get_animatorStateInfo(event, nullptr);
    EXPECT_EQ(info.m_FullPath, 0);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(PalvoEngine_AnimationEvent_get_isFiredByLegacy(event, nullptr));
    PalvoEngine_AnimationEvent_get_animationState(event, nullptr);
    EXPECT_EQ(Errors().size(), 2u) << "fired by the legacy animation: no error";

    // The string parameter and data share one text: what is set through the first is read through
    // the second.
    PalvoEngine_AnimationEvent_set_stringParameter(event, S("shared"), nullptr);
    EXPECT_EQ(Text(PalvoEngine_AnimationEvent_get_data(event, nullptr)), "shared");
    PalvoEngine_AnimationEvent_set_functionName(event, S("abc"), nullptr);
    PalvoEngine_AnimationEvent_set_time(event, 1.0f, nullptr);
    // 96354 is 97 * 31 * 31 + 98 * 31 + 99 for the letters of abc, and 0x3F800000 is the bit
    // pattern of 1.0f: 3179682 + 1065353216 = 1068532898, as the next line spells out.
    EXPECT_EQ(PalvoEngine_AnimationEvent_GetHash(event, nullptr), 96354 * 33 + 0x3F800000);
    EXPECT_EQ(PalvoEngine_AnimationEvent_GetHash(event, nullptr), 1068532898);
    // The hash starts from the function name, so without one it raises instead of counting null as
    // 0.
    PalvoEngine_AnimationEvent_set_functionName(event, nullptr, nullptr);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_AnimationEvent_GetHash(event, nullptr); }).className, "NullReferenceException");
    GetGlobalCallbacks().logCallbacks.Unregister(&RecordError);
}
}
