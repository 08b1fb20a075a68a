/*
 * Builds game objects with transforms for the tests and records the transform messages they
 * receive. A listener component registers one static handler per message, and the handlers share
 * one function that appends a line to a single list. Making an object empties that list at the
 * end, so a test must read what it heard before it makes another.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

// The tolerance is absolute and applies to each component, so large coordinates may need a wider
// one.
inline void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// What the listeners heard: "<game object> <message>[ <bits in hex>]".
inline std::vector<std::string>& Heard()
{
    // A local static of an inline function is one object for the whole program, so files that
    // include this header share the list. It outlives a test, which is why the fixture clears it.
    static std::vector<std::string> heard;
    return heard;
}

// A component that records the transform messages its game object receives.
class TransformListener : public Palvo::Component
{
    PALVO_DECLARE_CLASS(TransformListener, Palvo::Component, 316)
public:
    TransformListener(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}

    static void Record(void* receiver, const char* what, const MessageData& data)
    {
        // The receiver arrives untyped; the cast holds because the handlers are registered for
        // this class alone.
        std::string line = std::string(static_cast<Component*>(receiver)->GetName()) + " " + what;
        // Of the messages registered below, the change message is the one declared with int data;
        // the others give a line without bits.
        if (data.type == kMessageDataInt && data.data != nullptr)
        {
            // The longest text is a space, "0x", eight digits and the terminator: 12 bytes. Zero
            // prints as plain " 0", without the prefix.
            char bits[16];
            std::snprintf(bits, sizeof(bits), " %#x", *static_cast<const int*>(data.data));
            line += bits;
        }
        Heard().push_back(line);
    }
    static void OnChanged(void* r, int, MessageData& d) { Record(r, "changed", d); }
    static void OnParent(void* r, int, MessageData& d) { Record(r, "parent", d); }
    static void OnBeforeParent(void* r, int, MessageData& d) { Record(r, "before-parent", d); }
    static void OnChildren(void* r, int, MessageData& d) { Record(r, "children", d); }
    static void OnDimensions(void* r, int, MessageData& d) { Record(r, "dimensions", d); }
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnTransformChanged, &OnChanged, kMessageDataInt);
        RegisterClassMessage(kClassID, kOnTransformParentChanged, &OnParent, 0);
        RegisterClassMessage(kClassID, kOnBeforeTransformParentChanged, &OnBeforeParent, 0);
        RegisterClassMessage(kClassID, kOnTransformChildrenChanged, &OnChildren, 0);
        RegisterClassMessage(kClassID, kOnRectTransformDimensionsChange, &OnDimensions, 0);
    }
};

// The object model with a scene to hold root transforms.
class TransformTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<TransformListener>(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        scene = GetRuntimeSceneManager()->CreateInitialScene();
        // Cleared last, so that nothing said during set-up reaches the test.
        Heard().clear();
        LoggedLines().clear();
    }

    // A game object with a transform of class T under `parent` (local values kept), optionally
    // with a listener, active.
    template<class T = Transform>
    T* Make(const char* name, Transform* parent = nullptr, bool listen = false)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        T* t = NewObjectWithInstanceID<T>(kMemBaseObject);
        // Defaults are in place before the game object gets the transform.
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        if (listen)
            go->AddComponentInternal(NewObjectWithInstanceID<TransformListener>(kMemBaseObject));
        // The listener is added before activation, and the parent is set after it, without parent
        // messages.
        go->Activate();
        if (parent != nullptr)
            t->SetParent(parent, kNoParentMessages);
        // Empties the whole list, not just the lines of this object.
        Heard().clear();
        return t;
    }

    std::vector<Transform*> Roots() const
    {
        std::vector<Transform*> out;
        const SceneRootNode& sentinel = scene->GetRootListSentinel();
        // The root list is a ring through the sentinel, so the walk ends on returning to it; with
        // no roots it ends at once and the result is empty.
        for (const SceneRootNode* n = sentinel.next; n != &sentinel; n = n->next)
            out.push_back(n->owner);
        return out;
    }

    // Null until SetUp has run; Roots needs it set.
    RuntimeScene* scene = nullptr;
};
