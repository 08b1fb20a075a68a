#pragma once

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/PlayerLoopHooks.h"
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
