// The physics calls of the scripts through the runtime over real colliders in the physics world:
// the direction check, the managed hit records, a collider's switch and body, a mesh collider's
// mesh, destroyed colliders, the camera's mouse ray through the registered queries and the
// physics module's class cache.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KovraSet/InternalCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/PhysicsScriptingClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace physics_binding_tests
{
using namespace kovra::vm::translated;

// The tests call the script-facing physics functions directly and compare what they return with
// the native colliders behind them. The fixtures build on each other: the first sets up the
// manager, the module and small helpers for placing boxes and casting rays, the second adds a
// screen and an empty camera registry, and the third adds bodies, joints and a managed probe. Ray
// tests need no simulation step, since the colliders can be queried as soon as they are added to
// their objects. Contact, trigger and joint tests step the world by hand and then read the text
// lines the probe wrote. Each set-up runs its base first and each tear-down runs its base last.
constexpr int32_t kAll = -1;

class PhysicsCalls : public EngineApiTest
{
protected:
    // The base set-up has to come first because the scene it provides is checked at once. The
    // manager goes into its global slot before a test creates a collider.
    void SetUp() override
    {
        EngineApiTest::SetUp();
        ASSERT_NE(GetPhysicsScene(), nullptr);
        manager = NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject);
        SetManagerByIndex(kPhysicsManager, manager);
        // Mesh colliders cook through the module.
        savedModule = GetIPhysics();
        // The module is a member of the fixture, so the global pointer to it holds only for one
        // test; TearDown puts the saved one back before the fixture is gone.
        SetIPhysics(&module);
    }
    void TearDown() override
    {
        SetIPhysics(savedModule);
        SetManagerByIndex(kPhysicsManager, nullptr);
        EngineApiTest::TearDown();
    }

    // Places the object before any collider is added, so a collider added afterwards starts out at
    // its final position.
    static Palvo::GameObject* At(const char* name, const Vector3f& position)
    {
        Palvo::GameObject* go = NewGameObject(name);
        static_cast<Transform*>(go->FindTransform())->SetWorldPosition(position);
        return go;
    }
    // The box keeps its default size of one unit. One centred at z = 5 therefore spans 4.5 to 5.5,
    // which is where the distances of 4.5 in the ray tests come from.
    static BoxCollider* Box(const char* name, const Vector3f& position)
    {
        Palvo::GameObject* go = At(name, position);
        BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
        go->AddComponentInternal(box);
        return box;
    }
    static PalvoEngine_Vector3 V(float x, float y, float z) { return PalvoEngine_Vector3{x, y, z}; }

    // Returns whether something was hit and writes the details into the caller's record. A miss
    // writes to the record too, so a value put there earlier does not survive the call.
    static bool Cast(PalvoEngine_Vector3 origin, PalvoEngine_Vector3 direction, PalvoEngine_RaycastHit& hit, float distance = 100.0f, int32_t mask = kAll)
    {
        return PalvoEngine_Physics_Internal_Raycast(origin, direction, &hit, distance, mask, 0, nullptr);
    }
    // Takes the same ray as Cast but returns a managed array of hits. Its length has to be checked
    // before Element is used.
    static KovraArray* CastAll(PalvoEngine_Vector3 origin, PalvoEngine_Vector3 direction, float distance = 100.0f)
    {
        return PalvoEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(origin, direction, distance, kAll, 0, nullptr);
    }
    // Gives a reference into the array's own storage, stepping by the size of the native record.
    // That size must match the managed element's, and the index must lie below the array's length.
    static PalvoEngine_RaycastHit& Element(KovraArray* array, int32_t i)
    {
        return *static_cast<PalvoEngine_RaycastHit*>(ScriptingArrayElementAddress(array, i, sizeof(PalvoEngine_RaycastHit)));
    }

    PhysicsManager* manager = nullptr;
    PhysicsModule module;
    IPhysics* savedModule = nullptr;
};

TEST_F(PhysicsCalls, TheDirectionIsCheckedAndNormalised)
{
    BoxCollider* crate = Box("Crate", Vector3f(0, 0, 5));
    // A direction of length 1e-6 is too short to normalise, so the query finds nothing although
    // the crate lies that way.
    KovraArray* none = CastAll(V(0, 0, 0), V(0, 0, 1e-6f));
    ASSERT_NE(none, nullptr) << "never null";
    EXPECT_EQ(ScriptingArrayLength(none), 0);
    // The empty result must have the same array class as one with a hit in it, so that a script
    // can treat both alike.
    EXPECT_EQ(kovra_class_of_object(reinterpret_cast<KovraObject*>(none)), kovra_class_of_object(reinterpret_cast<KovraObject*>(CastAll(V(0, 0, 0), V(0, 0, 1)))));

    // (0, 0, 5) casts as (0, 0, 1): the distance is measured along the unit direction.
    PalvoEngine_RaycastHit hit{};
    ASSERT_TRUE(Cast(V(0, 0, 0), V(0, 0, 5), hit));
    EXPECT_EQ(hit.m_Collider, Wrapper<PalvoEngine_Collider>(crate));
    EXPECT_FLOAT_EQ(hit.m_Distance, 4.5f);
    EXPECT_FLOAT_EQ(hit.m_Point.z, 4.5f);
    EXPECT_EQ(hit.m_Normal.z, -1.0f);
    // A box has no triangles to number, so the face is -1; the mesh collider test below gets a
    // real index.
    EXPECT_EQ(hit.m_FaceID, -1);
    // If the limit were scaled by the direction's length, 4.4 times 5 would be 22 and the crate at
    // 4.5 would be hit.
    EXPECT_FALSE(Cast(V(0, 0, 0), V(0, 0, 5), hit, 4.4f)) << "4.4 along the unit direction falls short";

    KovraArray* all = CastAll(V(0, 0, 0), V(0, 0, 5));
    ASSERT_EQ(ScriptingArrayLength(all), 1);
    EXPECT_EQ(Element(all, 0).m_Collider, Wrapper<PalvoEngine_Collider>(crate));
    EXPECT_FLOAT_EQ(Element(all, 0).m_Distance, 4.5f);
}

TEST_F(PhysicsCalls, AMissClearsTheRecordsCollider)
{
    BoxCollider* crate = Box("Crate", Vector3f(0, 0, 5));
    PalvoEngine_RaycastHit hit{};
    // The record starts with a live collider in it, so a call that left the record alone on a miss
    // would be noticed.
    hit.m_Collider = Wrapper<PalvoEngine_Collider>(crate);
    EXPECT_FALSE(Cast(V(0, 0, 0), V(0, 1, 0), hit));
    EXPECT_EQ(hit.m_Collider, nullptr);
    hit.m_Collider = Wrapper<PalvoEngine_Collider>(crate);
    // A zero direction ends the query early, and that path has to clear the collider as well.
    EXPECT_FALSE(Cast(V(0, 0, 0), V(0, 0, 0), hit)) << "a zero direction";
    EXPECT_EQ(hit.m_Collider, nullptr);
}

TEST_F(PhysicsCalls, BadRaysHitNothingWithOneErrorAtMost)
{
    Box("Crate", Vector3f(0, 0, 5));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Origins and directions are used in pairs: the first two have a bad origin with a good
    // direction, the third a good origin with a NaN in the direction.
    const PalvoEngine_Vector3 origins[] = {V(nan, 0, 0), V(0, 0, inf), V(0, 0, 0)};
    const PalvoEngine_Vector3 directions[] = {V(0, 0, 1), V(0, 0, 1), V(0, nan, 1)};
    for (int i = 0; i < 3; ++i)
    {
        LoggedLines().clear();
        PalvoEngine_RaycastHit hit{};
        EXPECT_FALSE(Cast(origins[i], directions[i], hit)) << i;
        EXPECT_EQ(ScriptingArrayLength(CastAll(origins[i], directions[i])), 0) << i;
        // Each pass makes two queries, one through Cast and one through CastAll, and the log was
        // emptied at its start; two lines is therefore the limit.
        EXPECT_LE(LoggedLines().size(), 2u) << "one for each query at most";
    }
}

TEST_F(PhysicsCalls, EnabledAndAttachedBody)
{
    BoxCollider* crate = Box("Crate", Vector3f(0, 0, 5));
    PalvoEngine_Collider* managed = Wrapper<PalvoEngine_Collider>(crate);
    EXPECT_EQ(PalvoEngine_Collider_get_attachedRigidbody(managed, nullptr), nullptr) << "a static collider has no body";
    // Switching the collider off removes its shape rather than just marking it, so the ray at once
    // passes through. Switching it on must build a shape again, which the last cast proves without
    // a simulation step in between.
    PalvoEngine_Collider_set_enabled(managed, false, nullptr);
    EXPECT_FALSE(crate->GetEnabled());
    EXPECT_EQ(crate->GetShape(), nullptr);
    PalvoEngine_RaycastHit hit{};
    EXPECT_FALSE(Cast(V(0, 0, 0), V(0, 0, 1), hit));
    PalvoEngine_Collider_set_enabled(managed, true, nullptr);
    EXPECT_TRUE(Cast(V(0, 0, 0), V(0, 0, 1), hit));
}

TEST_F(PhysicsCalls, ANullSharedMeshHandsInstanceIDZeroAndTheShapeGoes)
{
    Mesh* quad = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    quad->SetVertices(positions, 4);
    // The quad is split along the diagonal from corner 0 to corner 2. Triangle 0 is the half where
    // x is greater than y, so the ray at (0.25, -0.25) should meet face 0.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    quad->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    Palvo::GameObject* go = At("Barrel", Vector3f(0, 0, 3));
    MeshCollider* collider = NewObjectWithInstanceID<MeshCollider>(kMemBaseObject);
    // The collider is added while it has no mesh, so the shape checked below must come from
    // setting the mesh.
    go->AddComponentInternal(collider);
    PalvoEngine_MeshCollider* managed = Wrapper<PalvoEngine_MeshCollider>(collider);
    PalvoEngine_MeshCollider_set_sharedMesh(managed, Wrapper<PalvoEngine_Mesh>(quad), nullptr);
    EXPECT_EQ(collider->GetMeshID(), quad->GetInstanceID());
    ASSERT_NE(collider->GetShape(), nullptr);
    PalvoEngine_RaycastHit hit{};
    ASSERT_TRUE(Cast(V(0.25f, -0.25f, 0), V(0, 0, 1), hit));
    EXPECT_EQ(hit.m_FaceID, 0);
    // The quad is flat and its object stands at z = 3, so the distance is exactly 3, with no half
    // thickness to take off as for a box.
    EXPECT_FLOAT_EQ(hit.m_Distance, 3.0f);

    // A null mesh is a valid argument: it stores ID 0 and drops the shape, and no exception is
    // expected.
    PalvoEngine_MeshCollider_set_sharedMesh(managed, nullptr, nullptr);
    EXPECT_EQ(collider->GetMeshID(), 0);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_FALSE(Cast(V(0.25f, -0.25f, 0), V(0, 0, 1), hit));
}

TEST_F(PhysicsCalls, ADestroyedColliderRaisesNullReferenceAndNothingElse)
{
    BoxCollider* crate = Box("Crate", Vector3f(0, 0, 5));
    // The managed wrappers are fetched while the colliders still live, because the test needs
    // wrappers that outlast their native objects.
    PalvoEngine_Collider* managed = Wrapper<PalvoEngine_Collider>(crate);
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    Palvo::GameObject* go = At("Barrel", Vector3f(0, 0, 3));
    MeshCollider* meshCollider = NewObjectWithInstanceID<MeshCollider>(kMemBaseObject);
    go->AddComponentInternal(meshCollider);
    PalvoEngine_MeshCollider* managedMesh = Wrapper<PalvoEngine_MeshCollider>(meshCollider);
    DestroyObjectImmediate(crate);
    DestroyObjectImmediate(meshCollider);
    // Emptied after the destruction, so that the final check covers only what the failing calls
    // log.
    LoggedLines().clear();
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Collider_set_enabled(managed, false, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Collider_get_attachedRigidbody(managed, nullptr); }).className, "NullReferenceException");
    // The mesh passed here is still alive, so the exception can only be due to the destroyed
    // collider.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_MeshCollider_set_sharedMesh(managedMesh, Wrapper<PalvoEngine_Mesh>(mesh), nullptr); }).className,
              "NullReferenceException");
    // Destroying the colliders must also take their static actors out of the scene.
    EXPECT_EQ(GetPhysicsScene()->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC), 0u);
    EXPECT_TRUE(LoggedLines().empty());
}

// The mouse events' ray reaches the physics world through the registered queries.
class PhysicsCameraCalls : public PhysicsCalls
{
protected:
    // The factory must be set before the screen manager is created, since creation goes through
    // it. The registry is replaced by an empty one so that only the test's own camera is in it.
    void SetUp() override
    {
        PhysicsCalls::SetUp();
        SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
        CreateScreenManager();
        GetCameraRegistry() = CameraRegistry();
    }
    // Undoes the set-up in reverse; the screen manager goes while its factory is still set, and
    // the physics side is taken down last.
    void TearDown() override
    {
        GetCameraRegistry() = CameraRegistry();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        PhysicsCalls::TearDown();
    }
};

TEST_F(PhysicsCameraCalls, RaycastTryReturnsTheHitObjectAndNothingWithEventMaskZero)
{
    BoxCollider* crate = Box("Crate", Vector3f(0, 0, 5));
    Palvo::GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    Camera* camera = static_cast<Camera*>(eye->FindComponentOfExactClass(Camera::kClassID));
    camera->SetCullingMask(0xFFFFFFFFu);
    camera->SetEventMask(0xFFFFFFFFu);
    PalvoEngine_Camera* managed = Wrapper<PalvoEngine_Camera>(camera);
    // The direction is 3 long on purpose. With a limit of 4 the crate's face at 4.5 must be
    // missed; a limit scaled by that length would reach 12 and hit it.
    const PalvoEngine_Ray ray{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    // The camera call answers with the game object, not with the collider as the plain raycast
    // does.
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry(managed, ray, 100.0f, -1, nullptr), Wrapper<PalvoEngine_GameObject>(crate->GetGameObjectPtr()));
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry(managed, ray, 4.0f, -1, nullptr), nullptr) << "short of the crate";
    // The ray and its limit are those of the first call that hit, so the event mask alone turns
    // the answer to null.
    camera->SetEventMask(0);
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry(managed, ray, 100.0f, -1, nullptr), nullptr);
}

TEST_F(PhysicsCalls, TheClassCacheFindsItsClassesAndIsRebuiltAfterAClear)
{
    LoggedLines().clear();
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    EXPECT_EQ(classes.raycastHit, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "RaycastHit"));
    EXPECT_NE(classes.raycastHit, nullptr);
    EXPECT_NE(classes.collision, nullptr);
    EXPECT_NE(classes.contactPoint, nullptr);
    EXPECT_NE(classes.controllerColliderHit, nullptr);
    EXPECT_EQ(classes.clothSphereColliderPair, nullptr) << "optional: no class of that name";
    EXPECT_FALSE(Logged("Unable to find type")) << "optional classes are missed quietly";
    ClearScriptingCaches();
    // The table is fetched again after the clear instead of going on with the earlier reference,
    // and it must hold the looked-up class once more.
    const PhysicsScriptingClasses& again = GetPhysicsScriptingClasses();
    EXPECT_EQ(again.raycastHit, FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "RaycastHit"));
    // The common table's culling-group callback is found at start-up too.
    EXPECT_NE(GetCommonScriptingClasses().Method("CullingGroup", "SendEvents"), nullptr);
}

// Bodies registered: ScriptTests.ContactProbe hears the collisions and triggers with the managed
// Collision and Collider objects the host builds.
class ContactCalls : public PhysicsCalls
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<Rigidbody>();
        RegisterClassIDFor<Joint>();
    }
    void SetUp() override
    {
        PhysicsCalls::SetUp();
        frames.Install();
        ProbeLines().clear();
    }
    // Bodies are destroyed before the base tear-down. The IDs are gathered first because
    // destroying objects changes the set being walked, and each ID is looked up again because its
    // object may have gone in the meantime.
    void TearDown() override
    {
        frames.Uninstall();
        std::vector<int32_t> ids;
        CollectAllLiveInstanceIDs(ids);
        for (int32_t id : ids)
            if (Object* object = Object::IDToPointer(id); object != nullptr && object->GetClassID() == Rigidbody::kClassID)
                DestroyObjectImmediate(object);
        PhysicsCalls::TearDown();
    }
    // Attaches the managed probe by its class name. The assertion leaves only this helper, so a
    // failure here is recorded but the calling test runs on.
    void Probe(Palvo::GameObject* go)
    {
        std::string error;
        AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "ContactProbe"), &error);
        ASSERT_TRUE(error.empty()) << error;
    }
    // The fields line: impulse, relative velocity, body, contacts, the first contact.
    struct Fields
    {
        float impulse[3], relative[3], normal[3];
        char body[32], self[32], other[32];
        int contacts;
    };
    // True only if all 13 values were read: three each for impulse, relative velocity and normal,
    // plus the body, the count and two names. The width of 31 leaves room for the terminator in
    // the 32-byte buffers, and a name ends at its first space.
    static bool Parse(const std::string& line, Fields& f)
    {
        return std::sscanf(line.c_str(), "ContactProbe   impulse (%f, %f, %f) relative (%f, %f, %f) body %31s contacts %d this %31s other %31s normal (%f, %f, %f)",
                           &f.impulse[0], &f.impulse[1], &f.impulse[2], &f.relative[0], &f.relative[1], &f.relative[2], f.body, &f.contacts, f.self,
                           f.other, &f.normal[0], &f.normal[1], &f.normal[2]) == 13;
    }

    ScriptFrameManagers frames;
};

TEST_F(ContactCalls, TheProbeHearsTheLandingFromEachSideWithTheManagedFields)
{
    // The floor is one unit high around y = 0.5, so its top is at 1. The crate's underside starts
    // at 2.5, which leaves 1.5 units to fall.
    BoxCollider* floor = Box("Floor", Vector3f(0.0f, 0.5f, 0.0f));
    floor->SetSize(Vector3f(4.0f, 1.0f, 4.0f));
    Palvo::GameObject* crate = At("Crate", Vector3f(0.0f, 3.0f, 0.0f));
    crate->AddComponentInternal(NewObjectWithInstanceID<BoxCollider>(kMemBaseObject));
    Rigidbody* body = NewObjectWithInstanceID<Rigidbody>(kMemBaseObject);
    crate->AddComponentInternal(body);
    body->SetDrag(0.0f);
    Probe(crate);
    Probe(floor->GetGameObjectPtr());
    ASSERT_NE(GetManagedCollisionConverter(), nullptr) << "installed with the host's calls";
    float speed = 0.0f;
    std::vector<std::string> lines;
    for (int i = 0; i < 60 && lines.empty(); ++i)
    {
        // Read before each step, so when the loop ends this is the speed just before the landing;
        // afterwards the contact has already changed it.
        speed = -body->GetVelocity().y;
        GetPhysicsManager().StepFixed();
        lines = TakeProbeLines();
    }
    // Each of the two objects writes an event line followed by a fields line.
    ASSERT_EQ(lines.size(), 4u);
    // Whichever side the kit put first, each object hears the other once.
    const bool crateFirst = lines[0] == "ContactProbe OnCollisionEnter Floor";
    const std::vector<std::string> names = crateFirst ? std::vector<std::string>{"Floor", "Crate"} : std::vector<std::string>{"Crate", "Floor"};
    EXPECT_EQ(lines[0], "ContactProbe OnCollisionEnter " + names[0]);
    EXPECT_EQ(lines[2], "ContactProbe OnCollisionEnter " + names[1]);
    Fields crateView{}, floorView{};
    ASSERT_TRUE(Parse(lines[crateFirst ? 1 : 3], crateView)) << lines[1];
    ASSERT_TRUE(Parse(lines[crateFirst ? 3 : 1], floorView)) << lines[3];
    // The crate sees the static floor: no body, its contact from itself to the floor, the normal
    // up out of the floor; the floor sees the crate's body and the normal turned.
    EXPECT_STREQ(crateView.body, "null");
    EXPECT_STREQ(floorView.body, "Crate");
    EXPECT_GE(crateView.contacts, 1);
    EXPECT_EQ(crateView.contacts, floorView.contacts);
    EXPECT_STREQ(crateView.self, "Crate");
    EXPECT_STREQ(crateView.other, "Floor");
    EXPECT_STREQ(floorView.self, "Floor");
    EXPECT_STREQ(floorView.other, "Crate");
    EXPECT_NEAR(crateView.normal[1], 1.0f, 0.01f);
    EXPECT_NEAR(floorView.normal[1], -1.0f, 0.01f);
    // Side 0's relative velocity is the second's minus the first's; seen from either side the
    // crate's view is the floor's turned round. The impulse stops the crate: m v, m = 1.
    const float v = body->GetVelocity().y;
    EXPECT_NEAR(crateView.relative[1], -v, 0.01f);
    EXPECT_NEAR(floorView.relative[1], v, 0.01f);
    // Only the size is compared. The speed was taken before the step, so the tenth of tolerance
    // takes up what that step itself added.
    EXPECT_NEAR(std::fabs(crateView.impulse[1]), speed, 0.1f * speed);
    EXPECT_EQ(crateView.impulse[1], floorView.impulse[1]) << "copied as stored";

    // The probe asks for stay; lifted, both hear the exit.
    GetPhysicsManager().StepFixed();
    lines = TakeProbeLines();
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the order of the two sides is left open.
    EXPECT_EQ(lines[0].rfind("ContactProbe OnCollisionStay ", 0), 0u) << lines[0];
    // At 8 the crate's underside is at 7.5, far above the floor's top at 1, so the next step must
    // end the contact.
    body->SetPosition(Vector3f(0.0f, 8.0f, 0.0f));
    GetPhysicsManager().StepFixed();
    lines = TakeProbeLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ContactProbe OnCollisionExit " + names[0]);
    EXPECT_EQ(lines[2], "ContactProbe OnCollisionExit " + names[1]);
}

TEST_F(ContactCalls, TheProbeHearsTriggersAndTheirStay)
{
    BoxCollider* gate = Box("Gate", Vector3f(0.0f, 1.0f, 0.0f));
    gate->SetIsTrigger(true);
    Palvo::GameObject* ball = At("Ball", Vector3f(0.0f, 1.0f, 0.0f));
    ball->AddComponentInternal(NewObjectWithInstanceID<BoxCollider>(kMemBaseObject));
    Rigidbody* body = NewObjectWithInstanceID<Rigidbody>(kMemBaseObject);
    ball->AddComponentInternal(body);
    // Without gravity the ball stays inside the gate, so the overlap does not depend on how far it
    // would fall in a step.
    body->SetUseGravity(false);
    Probe(ball);
    GetPhysicsManager().StepFixed();
    // The probe's OnTriggerStay puts the pair in the stay map: Enter and Stay in one step.
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"ContactProbe OnTriggerEnter Gate", "ContactProbe OnTriggerStay Gate"}));
    body->SetPosition(Vector3f(10.0f, 1.0f, 0.0f));
    GetPhysicsManager().StepFixed();
    // Only the ball carries a probe, so a single line is expected, and leaving must not bring
    // another stay.
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"ContactProbe OnTriggerExit Gate"}));
    EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(ContactCalls, TheProbeHearsItsJointBreakAndTheJointGoes)
{
    Palvo::GameObject* hanging = At("Hanging", Vector3f(0.0f, 20.0f, 0.0f));
    hanging->AddComponentInternal(NewObjectWithInstanceID<BoxCollider>(kMemBaseObject));
    hanging->AddComponentInternal(NewObjectWithInstanceID<Rigidbody>(kMemBaseObject));
    Joint* joint = NewObjectWithInstanceID<Joint>(kMemBaseObject);
    hanging->AddComponentInternal(joint);
    ASSERT_TRUE(joint->Connect(nullptr));
    // Hanging from the joint, a body of mass 1 pulls with about 9.81, above the limit of 5, so the
    // first step breaks it. The second limit is so high that it plays no part.
    joint->SetBreakForce(5.0f, 1e9f);
    // The ID is kept because the joint is destroyed when it breaks; afterwards it may be looked up
    // by ID but not reached through the pointer.
    const int32_t id = joint->GetInstanceID();
    Probe(hanging);
    GetPhysicsManager().StepFixed();
    const std::vector<std::string> lines = TakeProbeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ContactProbe OnJointBreak ", 0), 0u) << lines[0];
    // The prefix up to and including its last space is 26 characters long, so the number starts
    // there.
    EXPECT_GT(std::stof(lines[0].substr(26)), 5.0f) << "the force that broke it";
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}
}  // namespace physics_binding_tests
