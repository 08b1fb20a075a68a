#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

// What the test behaviours were asked to do, as "<game object>.<call>".
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A behaviour that joins all three per-frame managers at its queue index and records each call;
// `onUpdate` runs inside its Update.
class TestBehaviour : public Behaviour
{
    PALVO_DECLARE_CLASS(TestBehaviour, Behaviour, 310)
public:
    TestBehaviour(int32_t label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this) {}

    int queue = 0;
    std::function<void()> onUpdate;
    std::function<void()> onUnregister;

    void Update() override
    {
        Calls().push_back(std::string(GetName()) + ".Update");
        if (onUpdate)
            onUpdate();
    }
    void FixedUpdate() override { Calls().push_back(std::string(GetName()) + ".FixedUpdate"); }
    void LateUpdate() override { Calls().push_back(std::string(GetName()) + ".LateUpdate"); }
    void RegisterWithManager() override
    {
        GetBehaviourManagerInstance()->AddBehaviour(m_UpdateNode, queue);
        GetFixedBehaviourManagerInstance()->AddBehaviour(m_FixedNode, queue);
        GetLateBehaviourManagerInstance()->AddBehaviour(m_LateNode, queue);
        ++registrations;
    }
    void UnregisterFromManager() override
    {
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
        if (onUnregister)
            onUnregister();
    }
    bool IsListed() const { return m_UpdateNode.IsInList(); }

    int registrations = 0;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

// The stream entry points of a test class, defined in the class (the header is shared by several files).
#define PALVO_TEST_TRANSFERS()                                                                                   \
public:                                                                                                          \
    void TransferStreamedWrite(StreamedWriteTransfer& stream) override { Transfer(stream); }                     \
    void TransferStreamedRead(StreamedReadTransfer& stream) override { Transfer(stream); }                       \
    void TransferRemap(RemapTransfer& stream) override { Transfer(stream); }                                     \
    void TransferTypeTree(TypeTreeTransfer& stream) override { Transfer(stream); }                               \
    void TransferStreamedReadSwapped(StreamedReadSwappedTransfer& stream) override { Transfer(stream); }         \
    void TransferChecked(CheckedReadTransfer& stream) override { Transfer(stream); }

// An asset that may reference another object.
class TestAsset : public NamedObject
{
    PALVO_DECLARE_CLASS(TestAsset, NamedObject, 311)
    PALVO_TEST_TRANSFERS()
public:
    TestAsset(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    PPtr<Object> reference;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(reference, "reference");
    }
};

// A component with references inside and outside its hierarchy and plain values.
class TestReferrer : public Palvo::Component
{
    PALVO_DECLARE_CLASS(TestReferrer, Palvo::Component, 312)
    PALVO_TEST_TRANSFERS()
public:
    TestReferrer(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    PPtr<Palvo::GameObject> sibling;
    PPtr<Object> asset;
    std::vector<PPtr<Palvo::Component>> list;
    float value = 0.0f;
    std::string label;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(sibling, "sibling");
        transfer.Transfer(asset, "asset");
        transfer.Transfer(list, "list");
        transfer.Transfer(value, "value");
        transfer.Transfer(label, "label");
    }
};

#undef PALVO_TEST_TRANSFERS

// Stand-ins for engine classes whose rules the game-object operations know by ClassID.
namespace rules
{
#define PALVO_TEST_BEHAVIOUR(Name, ID)                                                     \
    class Name : public Behaviour                                                         \
    {                                                                                      \
        PALVO_DECLARE_CLASS(Name, Behaviour, ID)                                           \
    public:                                                                                \
        Name(int32_t label, ObjectCreationMode mode) : Behaviour(label, mode) {}           \
        void RegisterWithManager() override {}                                             \
        void UnregisterFromManager() override {}                                           \
    };
#define PALVO_TEST_COMPONENT(Name, Base, ID, Abstract)                                     \
    class Name : public Base                                                               \
    {                                                                                      \
        PALVO_DECLARE_CLASS_COMMON(Name, Base, ID, Abstract)                               \
    public:                                                                                \
        Name(int32_t label, ObjectCreationMode mode) : Base(label, mode) {}                \
    };
PALVO_TEST_BEHAVIOUR(Camera, 20)
PALVO_TEST_BEHAVIOUR(FlareLayer, 124)
PALVO_TEST_BEHAVIOUR(Canvas, 223)
PALVO_TEST_COMPONENT(Renderer, Palvo::Component, 25, true)
PALVO_TEST_COMPONENT(MeshRenderer, Renderer, 23, false)
PALVO_TEST_COMPONENT(SpriteRenderer, Renderer, 212, false)
PALVO_TEST_COMPONENT(MeshFilter, Palvo::Component, 33, false)
PALVO_TEST_COMPONENT(Collider, Palvo::Component, 56, true)
PALVO_TEST_COMPONENT(BoxCollider, Collider, 65, false)
PALVO_TEST_COMPONENT(MeshCollider, Collider, 64, false)
#undef PALVO_TEST_BEHAVIOUR
#undef PALVO_TEST_COMPONENT
}

// The object model with the test classes and a scene for root transforms.
class GameCodeTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<TestBehaviour>();
        RegisterClassIDFor<TestAsset>();
        RegisterClassIDFor<TestReferrer>();
        RegisterClassIDFor<rules::Camera>();
        RegisterClassIDFor<rules::FlareLayer>();
        RegisterClassIDFor<rules::Canvas>();
        RegisterClassIDFor<rules::MeshRenderer>();
        RegisterClassIDFor<rules::SpriteRenderer>();
        RegisterClassIDFor<rules::MeshFilter>();
        RegisterClassIDFor<rules::BoxCollider>();
        RegisterClassIDFor<rules::MeshCollider>();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        GetRuntimeSceneManager()->CreateInitialScene();
        Calls().clear();
        LoggedLines().clear();
    }

    // An active game object with a transform, under `parent` when given.
    Palvo::GameObject* MakeGameObject(const char* name, Palvo::GameObject* parent = nullptr)
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            GetTransformOf(*go)->SetParent(GetTransformOf(*parent), kKeepLocalValues | kNoParentMessages);
        return go;
    }

    template<class T>
    T* Add(Palvo::GameObject& go, std::string* error = nullptr)
    {
        return static_cast<T*>(AddComponentWithRequirements(go, T::kClassID, nullptr, error));
    }

    TestBehaviour* AddBehaviour(Palvo::GameObject& go, int queue = 0)
    {
        // Created unregistered so the queue index is set before the behaviour joins.
        TestBehaviour* b = NewObjectWithInstanceID<TestBehaviour>(kMemBaseObject);
        b->queue = queue;
        go.AddComponentInternal(b);
        return b;
    }

    static bool IsAlive(int32_t id) { return Object::IDToPointer(id) != nullptr; }
};
