// Script properties bound by the animation binder with the managed runtime running: fields of a
// script's class found through its type tree, their tables shared per class and dropped with the
// classes, and the script binding of the enabled flag through the registry.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hashes.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

namespace
{
// The script of CheckedProbe, in the manager's set.
MonoScript* s_Script = nullptr;

// The object model with the modules started first, as the player starts them.
class ModulesFirstTest : public ObjectModelTest
{
protected:
    // Module startup has to run before the object model is set up, so the callbacks come before
    // the base call.
    void SetUp() override
    {
        RunModuleStartupCallbacks();
        ObjectModelTest::SetUp();
    }
    // The modules shut down while the object model is still there, then the base takes it down.
    void TearDown() override
    {
        RunModuleShutdownCallbacks();
        ObjectModelTest::TearDown();
    }
};

// Stacks the managed runtime on top of ModulesFirstTest and gives each test a fresh script asset
// for CheckedProbe. Tests describe a property with Field, resolve it with Bind and then read or
// write through the resulting BoundProperty.
class AnimationScriptBindingTest : public ScriptingHostTestOn<ModulesFirstTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn::SetUp();
        MonoManager& manager = LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        // The bindings name the script by this object's instance ID, so it is created and added to
        // the manager before a test calls Field.
        s_Script = MonoScript::CreateForClass(ProbeClass());
        manager.AddScript(*s_Script);
    }
    void TearDown() override
    {
        ScriptingHostTestOn::TearDown();
        // Only the pointer is cleared, so the next test cannot pick up a script from a runtime
        // that has already been taken down.
        s_Script = nullptr;
    }

    static ScriptingClass* ProbeClass() { return FindScriptingClass("ScriptTests.dll", "ScriptTests", "CheckedProbe"); }

    // A game object with a CheckedProbe (float speed, bool flag, Transform target).
    MonoBehaviour* Probe(const char* name, Palvo::GameObject** go = nullptr)
    {
        Palvo::GameObject* object = CreateGameObjectWithName(name);
        std::string error;
        // The error text is not passed on; a failure shows up as a null result, which the caller
        // can check.
        MonoBehaviour* probe = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*object, MonoBehaviour::kClassID, ProbeClass(), &error));
        if (go != nullptr)
            *go = object;
        return probe;
    }

    static Transform& TransformOf(MonoBehaviour* probe) { return *static_cast<Transform*>(probe->GetGameObject().FindTransform()); }

    // Builds the binding as a clip would store it: the field name as its CRC32, and the script as
    // an instance ID. Custom type 0 looks up a plain script field, 24 goes to the script binding
    // for the enabled flag.
    static GenericBinding Field(const MonoBehaviour*, const char* name, bool pptr, uint8_t customType = 0)
    {
        GenericBinding b;
        b.attribute = dezedaz::CRC32OfText(name);
        b.classID = 114;
        b.customType = customType;
        b.isPPtrCurve = pptr ? 1 : 0;
        b.script = s_Script->GetInstanceID();
        return b;
    }

    // Chooses the registry call by the binding's curve kind, so one helper covers both. The result
    // is the binding type, or -1 if nothing was bound.
    int32_t Bind(const GenericBinding& b, MonoBehaviour* probe, BoundProperty& out)
    {
        AnimationBindingRegistry& registry = *GetAnimationBindingRegistry();
        return b.isPPtrCurve != 0 ? registry.BindObjectReferenceCurve(b, TransformOf(probe), out) : registry.BindValueCurve(b, TransformOf(probe), out);
    }
};

TEST_F(AnimationScriptBindingTest, ScriptFieldsBindByKindAndCurveKind)
{
    MonoBehaviour* probe = Probe("Walker");
    ASSERT_NE(probe, nullptr);

    BoundProperty speed;
    EXPECT_EQ(Bind(Field(probe, "speed", false), probe, speed), kBindingTypeFloat);
    EXPECT_EQ(speed.kind, 5);
    EXPECT_EQ(speed.targetObject, probe);
    EXPECT_TRUE(SetBoundFloat(speed, 2.5f));
    // The setter returns whether the value changed: the first 2.5 replaces 0.0 and gives true, the
    // second finds 2.5 already there and gives false.
    EXPECT_FALSE(SetBoundFloat(speed, 2.5f));
    EXPECT_EQ(GetBoundFloat(speed), 2.5f);

    BoundProperty flag;
    EXPECT_EQ(Bind(Field(probe, "flag", false), probe, flag), kBindingTypeBool);
    EXPECT_EQ(flag.kind, 6);

    // The wrong curve kind for the field: unbound and left clear.
    struct Case
    {
        const char* field;
        bool pptr;
    };
    // A reference field with a value curve, float and bool fields with a reference curve, a field
    // that neither kind of value can drive, and a name the class does not have.
    for (const Case& c : {Case{"target", false}, Case{"speed", true}, Case{"label", false}, Case{"missing", false}, Case{"flag", true}})
    {
        BoundProperty out;
        EXPECT_EQ(Bind(Field(probe, c.field, c.pptr), probe, out), -1) << c.field;
        EXPECT_EQ(out.kind, 0);
        EXPECT_EQ(out.targetObject, nullptr);
    }

    // An object-reference field takes objects of its class only.
    BoundProperty target;
    EXPECT_EQ(Bind(Field(probe, "target", true), probe, target), 4);
    EXPECT_EQ(target.kind, 9);
    Transform& self = TransformOf(probe);
    EXPECT_EQ(GetBoundObjectReference(target), 0);
    EXPECT_TRUE(SetBoundObjectReference(target, self.GetInstanceID()));
    EXPECT_FALSE(SetBoundObjectReference(target, self.GetInstanceID()));
    EXPECT_EQ(GetBoundObjectReference(target), self.GetInstanceID());
    // The game object exists but is not a Transform, so the field ends up null. The call still
    // returns true because the field changed from the Transform to nothing, and the following
    // write of 0 returns false because it is null already.
    EXPECT_TRUE(SetBoundObjectReference(target, probe->GetGameObject().GetInstanceID()));
    EXPECT_EQ(GetBoundObjectReference(target), 0);
    EXPECT_FALSE(SetBoundObjectReference(target, 0));
}

// The table depends on the script class, not on the component, so two probes add only one. It is
// built on the first bind and dropped by the reload callback.
TEST_F(AnimationScriptBindingTest, AScriptClassSharesOneTableUntilTheClassesGo)
{
    MonoBehaviour* first = Probe("First");
    MonoBehaviour* second = Probe("Second");
    AnimationBindingRegistry& registry = *GetAnimationBindingRegistry();
    EXPECT_EQ(registry.GetScriptFieldTableCount(), 0u);
    BoundProperty a, b;
    EXPECT_EQ(Bind(Field(first, "speed", false), first, a), kBindingTypeFloat);
    EXPECT_EQ(Bind(Field(second, "speed", false), second, b), kBindingTypeFloat);
    EXPECT_EQ(registry.GetScriptFieldTableCount(), 1u);
    // The table is shared but the resolved addresses are not: each probe has its own field, so
    // writing 4.0 through b leaves a at 0.0.
    EXPECT_NE(a.target, b.target);
    EXPECT_TRUE(SetBoundFloat(b, 4.0f));
    EXPECT_EQ(GetBoundFloat(a), 0.0f);

    GetGlobalCallbacks().scriptClassesReloaded.Invoke();
    EXPECT_EQ(registry.GetScriptFieldTableCount(), 0u);
    BoundProperty again;
    EXPECT_EQ(Bind(Field(first, "speed", false), first, again), kBindingTypeFloat);
    // The rebuilt table leads to the same address, because the component itself was not replaced
    // by the callback.
    EXPECT_EQ(again.target, a.target);
    EXPECT_EQ(registry.GetScriptFieldTableCount(), 1u);
}

TEST_F(AnimationScriptBindingTest, ANonScriptAsScriptOrNoScriptIsUnbound)
{
    Palvo::GameObject* go = nullptr;
    MonoBehaviour* probe = Probe("Walker", &go);
    // No script at all, two live objects that are not scripts (a game object and the behaviour
    // itself), and an ID the test gave to nothing.
    for (int32_t script : {0, go->GetInstanceID(), probe->GetInstanceID(), 987654})
    {
        // Both routes are tried, the plain field lookup and the custom script binding, since each
        // has to resolve the script.
        for (uint8_t customType : {uint8_t(0), uint8_t(24)})
        {
            GenericBinding b = Field(probe, customType != 0 ? "m_Enabled" : "speed", false, customType);
            b.script = script;
            BoundProperty out;
            EXPECT_EQ(Bind(b, probe, out), -1) << script;
            EXPECT_EQ(out.kind, 0);
        }
    }
    // Failed binds must not leave an empty table behind.
    EXPECT_EQ(GetAnimationBindingRegistry()->GetScriptFieldTableCount(), 0u);
}

TEST_F(AnimationScriptBindingTest, TheEnabledFlagBindsThroughTheScriptBinding)
{
    MonoBehaviour* probe = Probe("Walker");
    IAnimationBinding* binding = GetAnimationBindingRegistry()->GetCustomBinding(24);
    ASSERT_NE(binding, nullptr);
    // The name is left empty here because ParseAttribute fills the binding in from "m_Enabled".
    GenericBinding enabled = Field(probe, "", false, 24);
    ASSERT_TRUE(binding->ParseAttribute("m_Enabled", false, enabled));
    BoundProperty out;
    EXPECT_EQ(Bind(enabled, probe, out), kBindingTypeBool);
    EXPECT_EQ(out.kind, 24);
    EXPECT_EQ(out.binding, binding);
    EXPECT_EQ(GetBoundFloat(out), 1.0f);
    // Through this binding the setter returns false even when the flag flips, so its result cannot
    // be used to detect a change. A tiny 0.0005 switches the script off, while -1.0 switches it
    // on, so the sign does not matter.
    EXPECT_FALSE(SetBoundFloat(out, 0.0005f));
    EXPECT_FALSE(probe->GetEnabled());
    EXPECT_EQ(GetBoundFloat(out), 0.0f);
    EXPECT_FALSE(SetBoundFloat(out, -1.0f));
    EXPECT_TRUE(probe->GetEnabled());
}
}  // namespace
