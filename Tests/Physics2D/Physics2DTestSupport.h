#pragma once

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Misc/SettingsTestSupport.h"

// The engine brought up as the player does it: the 2D module first, then the classes, whose
// settings class creates the world; the settings object sits in its manager slot.
class Physics2DTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RunModuleStartupCallbacks();
        RegisterClassIDFor<Rigidbody2D>();
        RegisterClassIDFor<Joint2D>();
    }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        scene = GetRuntimeSceneManager()->CreateInitialScene();
        settings = NewObjectWithInstanceID<Physics2DSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        SetManagerByIndex(kPhysics2DSettings, settings);
        LoggedLines().clear();
    }

    void TearDown() override
    {
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
            SetManagerByIndex(slot, nullptr);
        ObjectModelTest::TearDown();
        RunModuleShutdownCallbacks();
    }

    Physics2DManager& Manager() { return *GetPhysics2DManagerForWorld(); }

    // An active game object with a Transform at `position`.
    Palvo::GameObject* MakeObject(const Vector3f& position, const Quaternionf& rotation = Quaternionf::Identity())
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        t->SetWorldPositionAndRotation(position, rotation);
        return go;
    }

    static Transform& TransformOf(Palvo::GameObject* go) { return *static_cast<Transform*>(go->FindTransform()); }

    // A body component with a Box2D body of that type on a new object.
    Rigidbody2D* MakeBody(const Vector3f& position, b2BodyType type = b2_dynamicBody, const Quaternionf& rotation = Quaternionf::Identity())
    {
        Palvo::GameObject* go = MakeObject(position, rotation);
        Rigidbody2D* body = NewObjectWithInstanceID<Rigidbody2D>(kMemBaseObject);
        go->AddComponentInternal(body);
        body->CreateBody(type);
        return body;
    }

    static b2Fixture* AddBox(b2Body* body, float halfWidth, float halfHeight, float density, bool sensor = false)
    {
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        b2FixtureDef def;
        def.shape = &box;
        def.density = density;
        def.isSensor = sensor;
        return body->CreateFixture(&def);
    }

    RuntimeScene* scene = nullptr;
    Physics2DSettings* settings = nullptr;
};

// A unit box placed at the collider's pose relative to its body, scaled by that pose's axes; a
// trigger when `trigger` is set before it builds.
class TestBoxCollider2D : public Collider2D
{
    PALVO_DECLARE_CLASS(TestBoxCollider2D, Collider2D, 317)

public:
    TestBoxCollider2D(int32_t label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    // Enable and disable paths are the concrete class's: this one builds when it joins and
    // keeps its fixtures when disabled, so that a rebuild is what drops them.
    void RegisterWithManager() override { RecreateShapes(false, 0); }
    void UnregisterFromManager() override {}

    static int& Builds()
    {
        static int builds = 0;
        return builds;
    }

    void CreateShapes(int) override
    {
        ++Builds();
        b2Body* body = nullptr;
        Matrix4x4f pose;
        ComputePoseRelativeToBody(body, pose, nullptr);
        const Vector3f x = pose.GetAxisX();
        const Vector3f y = pose.GetAxisY();
        b2PolygonShape box;
        box.SetAsBox(0.5f * std::sqrt(x.x * x.x + x.y * x.y), 0.5f * std::sqrt(y.x * y.x + y.y * y.y), b2Vec2(pose[12], pose[13]),
                     std::atan2(x.y, x.x));
        b2FixtureDef def;
        def.shape = &box;
        def.density = 1.0f;
        def.isSensor = trigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        m_Shapes.push_back(body->CreateFixture(&def));
        m_PoseMatrix = pose;
        m_BodyScale = BodyScaleOf(body);
    }

    bool trigger = false;
};

// The 2D test engine with the test collider class registered and known to the manager.
class Collider2DTestBase : public Physics2DTest
{
protected:
    void RegisterTestClasses() override
    {
        Physics2DTest::RegisterTestClasses();
        RegisterClassIDFor<TestBoxCollider2D>();
    }
    void SetUp() override
    {
        Physics2DTest::SetUp();
        Manager().AddColliderClass(TestBoxCollider2D::kClassID);
    }

    // A test box on `go`, built at once; a trigger when asked.
    TestBoxCollider2D* AddCollider(Palvo::GameObject* go, bool trigger = false)
    {
        TestBoxCollider2D* c = NewObjectWithInstanceID<TestBoxCollider2D>(kMemBaseObject);
        c->trigger = trigger;
        go->AddComponentInternal(c);
        if (c->m_Shapes.empty())
            c->RecreateShapes(false, 0);
        TestBoxCollider2D::Builds() = 0;
        return c;
    }
};
