// The binding of animated properties with the animation module started as the player starts it:
// the generic binder and its accessors, an animation set's merged bindings from hand-made clips,
// those bound to a hierarchy and written back, and the custom bindings reached through the
// registry.
#include <gtest/gtest.h>
#include <algorithm>

#include <new>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/Dezedaz/Avatar.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Utilities/Hashes.h"
#include "Tests/Animation/DezedazTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
uint32_t Crc(const char* text)
{
    return CRC32OfText(text);
}

// Two animatable floats, a flag and what it was told after animated writes.
class AnimatedProbe : public Palvo::Component
{
    // 321 is the class ID that the test curves carry; RegisterTestClasses must have registered the
    // class before a curve with that ID can find the component.
    PALVO_DECLARE_CLASS(AnimatedProbe, Palvo::Component, 321)
    PALVO_DECLARE_TRANSFERS()
public:
    AnimatedProbe(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The binder finds a field by the name given to Transfer: a curve with attribute Crc("a")
        // ends up at the address of this a. Renaming a string here unbinds the curves that hash
        // the old one.
        Super::Transfer(transfer);
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
    void OnAfterLoad(int mode) override
    {
        // Records the mode of each call, so a test can count notifications as well as check that
        // an animated write passes 16.
        notifications.push_back(mode);
        if (Object* victim = destroyOnNotify)
        {
            // The pointer is cleared before the object is destroyed, so a later notification does
            // not destroy it a second time.
            destroyOnNotify = nullptr;
            DestroyObjectImmediate(victim);
        }
    }
    float a = 0.0f;
    float b = 0.0f;
    bool flag = false;
    std::vector<int> notifications;
    Object* destroyOnNotify = nullptr;
};
PALVO_IMPLEMENT_TRANSFERS(AnimatedProbe)

// Float fields in three stretches, each bound in an order other than its own but the last.
class ScatteredProbe : public Palvo::Component
{
    PALVO_DECLARE_CLASS(ScatteredProbe, Palvo::Component, 322)
    PALVO_DECLARE_TRANSFERS()
public:
    ScatteredProbe(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // The names and the fields array run in parallel, so index 8 is e13 and index 9 is d13 in
        // both. Changing the order in one place alone would bind a name to another field.
        const char* names[] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "e13", "d13"};
        for (int i = 0; i < 10; ++i)
            transfer.Transfer(*fields[i], names[i]);
        transfer.Transfer(gap, "gap");
        transfer.Transfer(gap2, "gap2");
    }
    void OnAfterLoad(int mode) override { notifications.push_back(mode); }
    // The declaration order matters: the integers gap and gap2 split the floats into runs of 2, 6
    // and 2 in memory. The test that uses this class depends on those breaks to catch writes that
    // run on past a stretch.
    float c0 = 0.0f, c1 = 0.0f;
    int32_t gap = 0;
    float c2 = 0.0f, c3 = 0.0f, c4 = 0.0f, c5 = 0.0f, c6 = 0.0f, c7 = 0.0f;
    int32_t gap2 = 0;
    float e13 = 0.0f, d13 = 0.0f;
    float* const fields[10] = {&c0, &c1, &c2, &c3, &c4, &c5, &c6, &c7, &e13, &d13};
    std::vector<int> notifications;
};
PALVO_IMPLEMENT_TRANSFERS(ScatteredProbe)

GenericBinding Binding(uint32_t path, uint32_t attribute, uint16_t classID, uint8_t customType = 0, bool pptr = false)
{
    // A path of 0 means the animated root. The attribute is a name hash for ordinary fields, but
    // for class 4, the transform, it is a small number: 1 position, 2 quaternion, 3 scale, 4 Euler
    // angles. A customType of 0 leaves the lookup to the class itself, and pptr marks a curve of
    // object references, which goes through BindObjectReferenceCurve instead of BindValueCurve.
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = classID;
    b.customType = customType;
    b.isPPtrCurve = pptr ? 1 : 0;
    return b;
}

// A typical test builds transforms with Make, wraps curves in a clip with Clip, merges clips with
// Set, binds the result to the hierarchy, then changes the value store and writes it back. The
// bound set is destroyed before the animation set it came from, and both go back to the same
// allocator.
class AnimationBindingTest : public TransformTest
{
protected:
    void RegisterTestClasses() override
    {
        // The modules start before the classes set up, so these find the animation module.
        RunModuleStartupCallbacks();
        TransformTest::RegisterTestClasses();
        RegisterClassIDFor<AnimatedProbe>();
        RegisterClassIDFor<ScatteredProbe>();
    }
    void TearDown() override
    {
        // As the player stops: the modules, then the classes and the start-up rows.
        RunModuleShutdownCallbacks();
        TransformTest::TearDown();
        EXPECT_EQ(GetIAnimation(), nullptr);
        EXPECT_EQ(GetAnimationBindingRegistry(), nullptr);
    }

    // Dereferenced without a check, so this is valid only between the module start-up in
    // RegisterTestClasses and TearDown.
    AnimationBindingRegistry& Registry() { return *GetAnimationBindingRegistry(); }

    template<class T>
    T* Add(Transform* t)
    {
        T* c = NewObjectWithInstanceID<T>(kMemBaseObject);
        t->GetGameObject().AddComponentInternal(c);
        return c;
    }
    Light* AddLight(Transform* t)
    {
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        t->GetGameObject().AddComponentInternal(light);
        light->OnAfterLoad(0);
        return light;
    }

    // A clip with a muscle clip whose first `varying` curves are animated and the rest constant
    // with these values.
    AnimationClip* Clip(std::vector<GenericBinding> bindings, uint32_t varying, std::vector<float> constants = {})
    {
        AnimationClip* clip = NewObjectWithInstanceID<AnimationClip>(kMemAnimation);
        // The size is set before the muscle clip is created. The curves and constants below then
        // come from the clip's own arena, so the tests do not free them one by one.
        clip->m_MuscleClipSize = 4096;
        dezedaz::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
        dezedaz::memory::ChainedAllocator& arena = clip->GetMuscleClipMemory();
        dezedaz::Clip* curves = new (arena.Allocate(sizeof(dezedaz::Clip), 16)) dezedaz::Clip();
        // This counts curves, not bindings: a position, scale or Euler binding takes 3, a
        // quaternion 4 and a scalar 1. Curve numbers run on through the bindings in order, so with
        // two positions and varying = 3 the first is animated and the second reads constants 0 to
        // 2.
        curves->m_DenseClip.m_CurveCount = varying;
        if (!constants.empty())
        {
            // The vector is a parameter that dies on return, so its values are copied into the
            // arena before the clip points at them.
            float* data = static_cast<float*>(arena.Allocate(sizeof(float) * constants.size(), 4));
            std::copy(constants.begin(), constants.end(), data);
            curves->m_ConstantClip.data.Set(data);
            curves->m_ConstantClip.m_DataCount = static_cast<uint32_t>(constants.size());
        }
        muscle->m_Clip.Set(curves);
        clip->m_ClipBindingConstant.genericBindings = std::move(bindings);
        return clip;
    }

    AnimationSetBindings* Set(std::vector<AnimationClip*> clips)
    {
        // The merged set has one entry per clip passed in, null ones included. The caller destroys
        // it with DestroyAnimationSetBindings and the same allocator.
        return CreateAnimationSetBindings(clips.data(), static_cast<uint32_t>(clips.size()), allocator);
    }

    ExactAllocator allocator;
    dezedaz::AvatarConstant defaultAvatar;
};

// --- The binder ---

TEST_F(AnimationBindingTest, ActiveFlagBindsOnChildrenOnlyAndAnimatorFloatsStayWithoutTarget)
{
    Transform* root = Make("Root");
    Transform* child = Make("Child", root);
    const uint32_t isActive = Crc("m_IsActive");
    EXPECT_EQ(Registry().GetIsActiveHash(), isActive);

    BoundProperty onRoot;
    // Path 0 makes this the animated root, whose active flag is refused. A refusal is -1, with the
    // record left at kind 0 and no target.
    EXPECT_EQ(Registry().BindValueCurve(Binding(0, isActive, 1), *root, onRoot), -1);
    EXPECT_EQ(onRoot.kind, 0);
    EXPECT_EQ(onRoot.targetObject, nullptr);

    BoundProperty onChild;
    EXPECT_EQ(Registry().BindValueCurve(Binding(Crc("Child"), isActive, 1), *child, onChild), kBindingTypeBool);
    EXPECT_EQ(onChild.kind, 7);
    EXPECT_EQ(onChild.targetObject, child->GetGameObjectPtr());
    EXPECT_EQ(GetBoundFloat(onChild), 1.0f);
    // A value this close to zero means off, and -0.002 below means on, so the sign plays no part.
    // The setter returns false although the object did change state: for this kind the return
    // value cannot be used to detect a change.
    EXPECT_FALSE(SetBoundFloat(onChild, 0.0005f));
    EXPECT_FALSE(child->GetGameObject().IsActive());
    EXPECT_EQ(GetBoundFloat(onChild), 0.0f);
    EXPECT_FALSE(SetBoundFloat(onChild, -0.002f));
    EXPECT_TRUE(child->GetGameObject().IsActive());

    BoundProperty other;
    EXPECT_EQ(Registry().BindValueCurve(Binding(Crc("Child"), Crc("m_Layer"), 1), *child, other), -1);

    BoundProperty animator;
    // Class 95 is accepted as a float with no object behind it. A kind of 0 therefore does not
    // prove that binding failed; the returned type tells the two apart.
    EXPECT_EQ(Registry().BindValueCurve(Binding(0, Crc("Speed"), 95), *root, animator), kBindingTypeFloat);
    EXPECT_EQ(animator.kind, 0);
    EXPECT_EQ(animator.targetObject, nullptr);
}

TEST_F(AnimationBindingTest, OnOffAndFloatStoresTellWhetherTheValueChanged)
{
    // The target is the raw address of a byte, so the record needs no scene object here. Kind 6 is
    // the on/off byte and kind 5, used below, a float.
    uint8_t byte = 1;
    BoundProperty flag;
    flag.kind = 6;
    flag.target = reinterpret_cast<uintptr_t>(&byte);
    struct Case
    {
        float value;
        uint8_t stored;
        bool changed;
    };
    // The byte starts at 1 and carries over from case to case. 0.0005 switches it off and reports
    // a change; the same value again reports none; -0.002 switches it on, 0.002 leaves it on, and
    // -0.0005 switches it off. The limit thus lies on the magnitude, somewhere between 0.0005 and
    // 0.002.
    for (const Case& c : {Case{0.0005f, 0, true}, Case{0.0005f, 0, false}, Case{-0.002f, 1, true}, Case{0.002f, 1, false}, Case{-0.0005f, 0, true}})
    {
        EXPECT_EQ(SetBoundFloat(flag, c.value), c.changed) << c.value;
        EXPECT_EQ(byte, c.stored) << c.value;
        EXPECT_EQ(GetBoundFloat(flag), c.stored ? 1.0f : 0.0f);
    }

    float field = 2.5f;
    BoundProperty value;
    value.kind = 5;
    value.target = reinterpret_cast<uintptr_t>(&field);
    EXPECT_FALSE(SetBoundFloat(value, 2.5f));
    EXPECT_TRUE(SetBoundFloat(value, -1.0f));
    EXPECT_EQ(field, -1.0f);
    EXPECT_EQ(GetBoundFloat(value), -1.0f);
}

TEST_F(AnimationBindingTest, NativeFieldsBindByDottedPathHash)
{
    Transform* t = Make("P");
    AnimatedProbe* probe = Add<AnimatedProbe>(t);
    BoundProperty a, flag, missing, pptr;
    EXPECT_EQ(Registry().BindValueCurve(Binding(0, Crc("a"), 321), *t, a), kBindingTypeFloat);
    EXPECT_EQ(a.kind, 5);
    EXPECT_EQ(a.target, reinterpret_cast<uintptr_t>(&probe->a));
    EXPECT_EQ(a.targetObject, probe);
    EXPECT_EQ(Registry().BindValueCurve(Binding(0, Crc("flag"), 321), *t, flag), kBindingTypeBool);
    EXPECT_EQ(flag.kind, 6);
    EXPECT_TRUE(SetBoundFloat(flag, 1.0f));
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(Registry().BindValueCurve(Binding(0, Crc("c"), 321), *t, missing), -1);
    EXPECT_EQ(missing.kind, 0);
    // Built-in components give object references only through custom bindings.
    EXPECT_EQ(Registry().BindObjectReferenceCurve(Binding(0, Crc("a"), 321, 0, true), *t, pptr), -1);
    // A component the game object lacks.
    BoundProperty light;
    EXPECT_EQ(Registry().BindValueCurve(Binding(0, Crc("m_Intensity"), 108), *t, light), -1);
}

TEST_F(AnimationBindingTest, OutOfRangeClassesAndCustomTypesAndEmptySlotsStayUnbound)
{
    Transform* t = Make("P");
    Add<AnimatedProbe>(t);
    AddLight(t);
    struct Case
    {
        uint16_t classID;
        uint8_t customType;
        bool pptr;
    };
    // The light and the probe are both present, so a missing component is not what stops the
    // curves with class 108 or 321. Custom types 7 and 19 are slots with nothing registered, 26
    // and 30 lie above type 25, the highest one used here, 327 and 400 name no component of this
    // object, and the last row asks a light field for an object reference.
    const Case cases[] = {{327, 0, false}, {400, 0, false}, {108, 26, false}, {108, 30, false}, {327, 25, false}, {400, 0, true},
                          {108, 30, true}, {4, 7, false}, {321, 19, false}, {108, 0, true}};
    for (const Case& c : cases)
    {
        BoundProperty out;
        const GenericBinding b = Binding(0, Crc("m_Intensity"), c.classID, c.customType, c.pptr);
        const int32_t type = c.pptr ? Registry().BindObjectReferenceCurve(b, *t, out) : Registry().BindValueCurve(b, *t, out);
        EXPECT_EQ(type, -1) << c.classID << " " << int(c.customType);
        EXPECT_EQ(out.kind, 0);
        EXPECT_EQ(out.targetObject, nullptr);
    }
    EXPECT_EQ(Registry().GetCustomBinding(26), nullptr);
    EXPECT_EQ(Registry().GetCustomBinding(5), nullptr);
}

TEST_F(AnimationBindingTest, FieldTablesOfOneBaseClassNeverServeAnotherDerivedClass)
{
    // A curve on Renderer (25) that names a field only sprite renderers have.
    Transform* sprite = Make("Sprite");
    SpriteRenderer* spriteRenderer = Add<SpriteRenderer>(sprite);
    Transform* mesh = Make("Mesh");
    Add<MeshRenderer>(mesh);
    // The curve names the base class, while the component found is of a derived one. The sprite is
    // bound first, so its field table already exists when the mesh renderer asks.
    const GenericBinding red = Binding(0, Crc("m_Color.r"), 25);

    BoundProperty onSprite;
    ASSERT_EQ(Registry().BindValueCurve(red, *sprite, onSprite), kBindingTypeFloat);
    EXPECT_EQ(onSprite.targetObject, spriteRenderer);
    EXPECT_TRUE(SetBoundFloat(onSprite, 0.25f));
    EXPECT_EQ(spriteRenderer->GetColor().r, 0.25f);
    // The table is filed under the actual class, 212, and not under the 25 in the curve. Were it
    // filed under 25, the mesh renderer below would be given the sprite renderer's field positions
    // and the write would land in unrelated memory.
    ASSERT_NE(Registry().GetClassFieldTable(212), nullptr);
    EXPECT_EQ(Registry().GetClassFieldTable(25), nullptr);

    // The mesh renderer gets a table of its own, which has no colour.
    BoundProperty onMesh;
    EXPECT_EQ(Registry().BindValueCurve(red, *mesh, onMesh), -1);
    EXPECT_EQ(onMesh.kind, 0);
    ASSERT_NE(Registry().GetClassFieldTable(23), nullptr);
    EXPECT_NE(Registry().GetClassFieldTable(23), Registry().GetClassFieldTable(212));
}

TEST_F(AnimationBindingTest, PathsHashTheNamesBelowTheRoot)
{
    Transform* root = Make("Animated");
    Transform* hips = Make("Hips", root);
    Transform* spine = Make("Spine", hips);
    Transform* leg = Make("Leg", root);
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(*root, CRC32Begin(), entries, nullptr, 0);
    ASSERT_EQ(entries.size(), 4u);
    // Depth first, children in order; the root's own name is never hashed.
    EXPECT_EQ(entries[0].transform, root);
    EXPECT_EQ(entries[0].pathHash, 0u);
    EXPECT_EQ(entries[1].transform, hips);
    EXPECT_EQ(entries[1].pathHash, Crc("Hips"));
    EXPECT_EQ(entries[2].transform, spine);
    EXPECT_EQ(entries[2].pathHash, 2351022798u);
    EXPECT_EQ(entries[3].transform, leg);
    EXPECT_EQ(entries[3].nodeIndex, -1);
}

// --- Animation sets ---

TEST_F(AnimationBindingTest, QuaternionAndEulerCurvesOfOneTransformShareARotationSlot)
{
    const uint32_t path = Crc("Arm");
    AnimationClip* quaternion = Clip({Binding(path, 2, 4)}, 4);
    // Euler curves with order 4 (custom type 14), after a position.
    AnimationClip* euler = Clip({Binding(path, 1, 4), Binding(path, 4, 4, 14)}, 6);
    AnimationSetBindings* set = Set({quaternion, euler});
    // The two rotation curves fall into one slot because they drive the same transform; the
    // position has the other. The maps checked below are per clip: indexed by slot, they give the
    // first curve of that clip, or -1 where the clip has no such curve.
    ASSERT_EQ(set->transformBindingCount, 2u);
    EXPECT_EQ(set->animatedTransformCount, 2u);
    EXPECT_EQ(set->transformBindings[0].attribute, 1u);
    EXPECT_EQ(set->transformBindings[1].path, path);
    const dezedaz::ControllerClipEntry& a = set->clipSet->clipEntries[0];
    const dezedaz::ControllerClipEntry& b = set->clipSet->clipEntries[1];
    EXPECT_EQ(a.rotationMap[0], 0);
    EXPECT_EQ(a.eulerRotationMap[0], -1);
    EXPECT_EQ(a.positionMap[0], -1);
    EXPECT_EQ(b.rotationMap[0], -1);
    // The position takes curves 0 to 2, so the Euler angles begin at curve 3 and the clip has 6
    // curves. The quaternion map stays at -1, so the form of the rotation can be told from which
    // map is set.
    EXPECT_EQ(b.eulerRotationMap[0], 3);
    EXPECT_EQ(b.eulerRotationOrder[0], 4);
    EXPECT_EQ(b.positionMap[0], 0);
    EXPECT_EQ(a.curveCount, 4);
    EXPECT_EQ(b.curveCount, 6);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingTest, PositionsHeldAtOneValueInEveryClipComeLastWithTheirValues)
{
    // Paths by number: the constant one sorts before the animated one.
    const GenericBinding animated = Binding(200, 1, 4), held = Binding(100, 1, 4);
    struct Case
    {
        std::vector<float> second;
        uint32_t animatedCount;
        std::vector<float> constants;
    };
    // In both clips the position at path 200 has curves 0 to 2 and varies, while path 100 reads
    // the three constants. With equal constants it moves to the end and its values are stored
    // once. With 3.5 against 3 in z the value depends on the clip, so the position counts as
    // animated and no constants are kept.
    const Case cases[] = {
        {{1, 2, 3}, 1, {1, 2, 3}},
        {{1, 2, 3.5f}, 2, {}},
    };
    for (const Case& c : cases)
    {
        AnimationSetBindings* set = Set({Clip({animated, held}, 3, {1, 2, 3}), Clip({animated, held}, 3, c.second)});
        ASSERT_EQ(set->transformBindingCount, 2u);
        EXPECT_EQ(set->animatedTransformCount, c.animatedCount);
        EXPECT_EQ(std::vector<float>(set->constantValues, set->constantValues + set->constantValueCount), c.constants);
        if (c.animatedCount == 1)
        {
            EXPECT_EQ(set->transformBindings[0].path, 200u);
            EXPECT_EQ(set->transformBindings[1].path, 100u);
            // The constant's curves are not evaluated.
            EXPECT_EQ(set->clipSet->clipEntries[0].curveCount, 3);
        }
        else
            EXPECT_EQ(set->transformBindings[0].path, 100u);
        DestroyAnimationSetBindings(set, allocator);
    }
    // One clip animating it makes it animated.
    AnimationSetBindings* set = Set({Clip({animated, held}, 3, {1, 2, 3}), Clip({held, animated}, 6)});
    EXPECT_EQ(set->animatedTransformCount, 2u);
    EXPECT_EQ(set->constantValueCount, 0u);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingTest, HumanAnimatorCurvesTakeNoSlotAndTheGravityWeightIsFound)
{
    const uint32_t gravity = 2105523844u;
    EXPECT_EQ(Crc("GravityWeight"), gravity);
    // The curves are numbered in binding order: 0 the human curve, 1 the gravity weight, 2
    // attribute 5, 3 the object reference. Slots are sorted by attribute, so 5 gets slot 0 and
    // reads curve 2, while the gravity weight gets slot 1 and reads curve 1. The human curve with
    // custom type 8 still uses up curve 0, though it has no slot.
    AnimationSetBindings* set = Set({Clip({Binding(0, 77, 95, 8), Binding(0, gravity, 95), Binding(0, 5, 95), Binding(0, 6, 95, 0, true)}, 4)});
    ASSERT_EQ(set->floatBindingCount, 2u);
    EXPECT_EQ(set->floatBindings[0].attribute, 5u);
    EXPECT_EQ(set->floatBindings[1].attribute, gravity);
    EXPECT_EQ(set->objectReferenceBindingCount, 1u);
    // This is a slot in the float list, not a curve number, and -1 when no clip animates the
    // weight.
    EXPECT_EQ(set->clipSet->gravityWeightIndex, 1);
    const dezedaz::ControllerClipEntry& entry = set->clipSet->clipEntries[0];
    EXPECT_EQ(entry.floatMap[0], 2);
    EXPECT_EQ(entry.floatMap[1], 1);
    EXPECT_EQ(entry.objectReferenceMap[0], 3);
    ASSERT_EQ(set->clipSet->valueLayout->m_Count, 3u);
    DestroyAnimationSetBindings(set, allocator);

    AnimationSetBindings* without = Set({Clip({Binding(0, 5, 95)}, 1)});
    EXPECT_EQ(without->clipSet->gravityWeightIndex, -1);
    DestroyAnimationSetBindings(without, allocator);
}

TEST_F(AnimationBindingTest, OnlyNullClipsGiveEmptyLists)
{
    AnimationClip* noMuscle = NewObjectWithInstanceID<AnimationClip>(kMemAnimation);
    // A clip can carry bindings and still have no muscle clip to evaluate them. It is then treated
    // like a null clip: its position binding adds no slot.
    noMuscle->m_ClipBindingConstant.genericBindings = {Binding(1, 1, 4)};
    AnimationSetBindings* set = Set({nullptr, noMuscle, nullptr});
    EXPECT_EQ(set->floatBindingCount, 0u);
    EXPECT_EQ(set->objectReferenceBindingCount, 0u);
    EXPECT_EQ(set->transformBindingCount, 0u);
    EXPECT_EQ(set->constantValueCount, 0u);
    // The entries keep the places of the clips passed in, so an index into the input stays valid
    // here. The maps are null and not empty arrays, so they may be read only when the matching
    // list has slots.
    ASSERT_EQ(set->clipSet->clipCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const dezedaz::ControllerClipEntry& entry = set->clipSet->clipEntries[i];
        EXPECT_EQ(entry.clip, i == 1 ? noMuscle : nullptr);
        EXPECT_EQ(entry.positionMap, nullptr);
        EXPECT_EQ(entry.rotationMap, nullptr);
        EXPECT_EQ(entry.floatMap, nullptr);
        EXPECT_EQ(entry.objectReferenceMap, nullptr);
    }
    DestroyAnimationSetBindings(set, allocator);
    DestroyAnimationSetBindings(nullptr, allocator);
}

// --- Hierarchies ---

TEST_F(AnimationBindingTest, HumanBonesOfAFullHierarchyStayUnbound)
{
    Transform* root = Make("Root");
    Make("Hips", root);
    Transform* tail = Make("Tail", root);
    dezedaz::Skeleton* skeleton = dezedaz::CreateSkeleton(3, 0, allocator);
    const uint32_t ids[] = {0, Crc("Hips"), Crc("Tail")};
    std::copy(ids, ids + 3, skeleton->nodeHashes.Get());
    dezedaz::Skeleton* body = dezedaz::CreateSkeleton(1, 0, allocator);
    dezedaz::Human* human = dezedaz::CreateHuman(body, nullptr, allocator);
    dezedaz::AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(skeleton);
    avatar.humanInfo.Set(human);
    // Hips is body node 0 and the other two are no body nodes. The avatar points at this local
    // array, so the array has to outlive the binding call.
    int32_t avatarToBody[] = {-1, 0, -1};
    avatar.avatarToBodyCount = 3;
    avatar.avatarToBodyNode.Set(avatarToBody);

    AnimationSetBindings* set = Set({Clip({Binding(Crc("Hips"), 1, 4), Binding(Crc("Tail"), 1, 4)}, 6)});
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, avatar, nullptr, false, allocator);
    ASSERT_EQ(bound->transformCount, 2u);
    // Slots are sorted by path hash, so the test asks which bone came first instead of assuming
    // it.
    const bool hipsFirst = set->transformBindings[0].path == Crc("Hips");
    // The human bone keeps its slot, so slot numbers still match the animation set, but it has no
    // transform for a write to reach.
    EXPECT_EQ(bound->transforms[hipsFirst ? 0 : 1].transform, nullptr);
    EXPECT_EQ(bound->transforms[hipsFirst ? 1 : 0].transform, tail);
    EXPECT_EQ(bound->changeMask, 3);
    // The tail's node gets its slot.
    EXPECT_EQ(bound->values->nodeSlots[2].m_PositionIndex, hipsFirst ? 1 : 0);
    EXPECT_EQ(bound->values->nodeSlots[1].m_PositionIndex, -1);

    // Taken down from the top: the bound set before its animation set, and the human before the
    // body skeleton it was created with.
    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
    dezedaz::DestroyHuman(human, allocator);
    dezedaz::DestroySkeleton(body, allocator);
    dezedaz::DestroySkeleton(skeleton, allocator);
}

TEST_F(AnimationBindingTest, ConstantsTheSceneAlreadyHoldsAreTrimmed)
{
    Transform* root = Make("Root");
    Make("Arm", root);
    Transform* a = Make("A", root);
    Transform* b = Make("B", root);
    Transform* c = Make("C", root);
    for (Transform* t : {a, b, c})
        t->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    const std::vector<GenericBinding> bindings = {Binding(Crc("Arm"), 1, 4), Binding(Crc("A"), 1, 4), Binding(Crc("B"), 1, 4), Binding(Crc("C"), 1, 4)};
    struct Case
    {
        float offset;  // added to the y of the second constant in set order
        uint32_t kept;
        bool trimmed;
    };
    for (const Case& k : {Case{0.000005f, 1, true}, Case{0.001f, 3, false}})
    {
        // Arm's position takes the three varying curves; A, B and C share nine constants equal to
        // what their transforms hold. Index 4 below is 3 + 1, the y of the second constant.
        AnimationSetBindings* set = Set({Clip(bindings, 3, {0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0})});
        ASSERT_EQ(set->animatedTransformCount, 1u);
        ASSERT_EQ(set->constantValueCount, 9u);
        set->constantValues[4] += k.offset;
        // Trimming works from the end of the list and stops at the first constant that differs
        // from the scene. An offset of 0.000005 passes as equal, so all three go and Arm alone
        // stays. With 0.001 on the second, just the third goes: 4 - 1 = 3 stay, the equal first
        // one included. The flag is set when no constant is left, so it is false in that case
        // although one was dropped.
        AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
        EXPECT_EQ(bound->transformCount, k.kept) << k.offset;
        EXPECT_EQ(bound->constantsTrimmed != 0, k.trimmed);
        // The value store leaves out the trimmed constants.
        EXPECT_EQ(bound->values->values->m_PositionCount, k.kept);
        DestroyAnimatorBoundSet(bound, allocator);

        AnimatorBoundSet* whole = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, false, allocator);
        EXPECT_EQ(whole->transformCount, 4u);
        EXPECT_EQ(whole->constantsTrimmed, 0);
        DestroyAnimatorBoundSet(whole, allocator);
        DestroyAnimationSetBindings(set, allocator);
    }
}

TEST_F(AnimationBindingTest, DestroyingABoundLightForgetsItsRecords)
{
    Transform* root = Make("Root");
    Transform* lamp = Make("Lamp", root);
    Transform* other = Make("Other", root);
    Light* light = AddLight(lamp);
    AnimatedProbe* probe = Add<AnimatedProbe>(other);
    // The attribute is left at 0 because ParseAttribute fills it in from the property name; the
    // custom type 25 selects who parses it.
    GenericBinding intensity = Binding(Crc("Lamp"), 0, 108, 25);
    ASSERT_TRUE(Registry().GetCustomBinding(25)->ParseAttribute("m_Intensity", false, intensity));
    AnimationSetBindings* set = Set({Clip({intensity, Binding(Crc("Other"), Crc("a"), 321)}, 2)});
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
    ASSERT_EQ(bound->floatCount, 2u);
    const int lightSlot = bound->floats[0].targetObject == light ? 0 : 1;
    EXPECT_EQ(bound->floats[lightSlot].kind, 25);
    // The defaults are what the objects hold.
    EXPECT_EQ(bound->values->values->m_FloatValues.Get()[lightSlot], light->GetIntensity());

    float* values = bound->values->values->m_FloatValues.Get();
    // The store already holds the objects' own values after binding, so a slot that is not changed
    // writes back what was there.
    values[lightSlot] = 2.0f;
    values[1 - lightSlot] = 3.0f;
    WriteBoundFloats(*bound, *bound->values->values);
    EXPECT_EQ(light->GetIntensity(), 2.0f);
    EXPECT_EQ(probe->a, 3.0f);

    // Destroying the light has to reach into the bound set and clear its record. The light's slot
    // still holds 2.0, and the next write would otherwise go through a pointer to a destroyed
    // object.
    DestroyObjectImmediate(light);
    EXPECT_EQ(bound->floats[lightSlot].kind, 0);
    EXPECT_EQ(bound->floats[lightSlot].targetObject, nullptr);
    EXPECT_EQ(bound->floats[lightSlot].binding, nullptr);
    values[1 - lightSlot] = 4.0f;
    WriteBoundFloats(*bound, *bound->values->values);
    EXPECT_EQ(probe->a, 4.0f);

    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingTest, ChangedFloatsNotifyEachComponentOnce)
{
    Transform* root = Make("Root");
    AnimatedProbe* first = Add<AnimatedProbe>(root);
    Transform* child = Make("Child", root);
    AnimatedProbe* second = Add<AnimatedProbe>(child);
    AnimationSetBindings* set =
        Set({Clip({Binding(0, Crc("a"), 321), Binding(0, Crc("b"), 321), Binding(Crc("Child"), Crc("a"), 321)}, 3)});
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
    ASSERT_EQ(bound->floatCount, 3u);
    ASSERT_EQ(bound->floats[0].targetObject, first);
    ASSERT_EQ(bound->floats[1].targetObject, first);
    ASSERT_EQ(bound->floats[2].targetObject, second);
    first->notifications.clear();
    second->notifications.clear();

    float* values = bound->values->values->m_FloatValues.Get();
    // Both slots of first change in one write, yet it is told once: the call covers its whole run
    // of slots and is not made after each store.
    values[0] = 1.0f, values[1] = 2.0f, values[2] = 3.0f;
    WriteBoundFloats(*bound, *bound->values->values);
    EXPECT_EQ(first->notifications, std::vector<int>{16});
    EXPECT_EQ(second->notifications, std::vector<int>{16});
    // The sum is checked because which of a and b has slot 0 depends on their hashes; 1 + 2 is 3
    // either way.
    EXPECT_EQ(first->a + first->b, 3.0f);
    EXPECT_EQ(second->a, 3.0f);

    // The same values again change nothing and tell no one.
    WriteBoundFloats(*bound, *bound->values->values);
    EXPECT_EQ(first->notifications.size(), 1u);
    EXPECT_EQ(second->notifications.size(), 1u);

    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingTest, AChangeAnywhereAmongAComponentsFieldsNotifiesItOnce)
{
    Transform* root = Make("Root");
    AnimatedProbe* first = Add<AnimatedProbe>(root);
    Transform* child = Make("Child", root);
    AnimatedProbe* second = Add<AnimatedProbe>(child);
    AnimationSetBindings* set = Set({Clip({Binding(0, Crc("a"), 321), Binding(0, Crc("b"), 321), Binding(0, Crc("flag"), 321),
                                           Binding(Crc("Child"), Crc("a"), 321)},
                                          4)});
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
    ASSERT_EQ(bound->floatCount, 4u);
    // Finds a slot by the address it writes to. A field that was not bound gives floatCount, which
    // the ASSERT_LT below turns into a failure before it is used as an index.
    auto slotOf = [&](const void* field) {
        for (uint32_t i = 0; i < bound->floatCount; ++i)
            if (bound->floats[i].target == reinterpret_cast<uintptr_t>(field))
                return i;
        return bound->floatCount;
    };
    const uint32_t a = slotOf(&first->a), b = slotOf(&first->b), flag = slotOf(&first->flag), other = slotOf(&second->a);
    ASSERT_LT(std::max({a, b, flag, other}), 4u);
    first->notifications.clear();
    second->notifications.clear();
    float* values = bound->values->values->m_FloatValues.Get();
    values[a] = 1.0f, values[b] = 2.0f, values[flag] = 1.0f, values[other] = 3.0f;
    WriteBoundFloats(*bound, *bound->values->values);
    EXPECT_EQ(first->notifications, std::vector<int>{16});
    EXPECT_EQ(second->notifications, std::vector<int>{16});
    EXPECT_EQ(first->a, 1.0f);
    EXPECT_EQ(first->b, 2.0f);
    EXPECT_TRUE(first->flag);
    EXPECT_EQ(second->a, 3.0f);

    // One value changed, whichever of first's comes later in the walk, then the flag alone.
    values[std::max(a, b)] = 7.0f;
    WriteBoundFloats(*bound, *bound->values->values);
    EXPECT_EQ(first->notifications.size(), 2u);
    // The fields were 1 and 2. If a has the later slot, the sum is 7 + 2 = 9, otherwise 1 + 7 = 8.
    EXPECT_EQ(first->a + first->b, std::max(a, b) == a ? 9.0f : 8.0f);
    values[flag] = 0.0f;
    WriteBoundFloats(*bound, *bound->values->values);
    EXPECT_EQ(first->notifications.size(), 3u);
    EXPECT_FALSE(first->flag);
    EXPECT_EQ(second->notifications.size(), 1u);

    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingTest, FieldsBoundOutOfTheirOrderEachGetTheirOwnSlot)
{
    Transform* root = Make("Root");
    ScatteredProbe* probe = Add<ScatteredProbe>(root);
    std::vector<GenericBinding> bindings;
    for (const char* name : {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "e13", "d13"})
        bindings.push_back(Binding(0, Crc(name), 322));
    AnimationSetBindings* set = Set({Clip(bindings, 10)});
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
    ASSERT_EQ(bound->floatCount, 10u);
    // Slots by the attributes' CRC-32: c0 701504055, c4 784195118, c5 1505423032, c1 1591159457,
    // c3 2967030669, c7 3082063764, c6 3233005314, c2 3353246491, e13 3369121405, d13 3373456458.
    const float ScatteredProbe::*const slotFields[10] = {&ScatteredProbe::c0, &ScatteredProbe::c4, &ScatteredProbe::c5, &ScatteredProbe::c1,
                                                        &ScatteredProbe::c3, &ScatteredProbe::c7, &ScatteredProbe::c6, &ScatteredProbe::c2,
                                                        &ScatteredProbe::e13, &ScatteredProbe::d13};
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_EQ(bound->floats[i].target, reinterpret_cast<uintptr_t>(&(probe->*slotFields[i]))) << i;
    probe->notifications.clear();

    dezedaz::ValueArray& store = *bound->values->values;
    float* values = store.m_FloatValues.Get();
    for (int i = 0; i < 10; ++i)
        values[i] = float(i + 1);
    WriteBoundFloats(*bound, store);
    // Slot i writes i + 1. c1 has slot 3 and gets 4, c2 has slot 7 and gets 8, c7 has slot 5 and
    // gets 6.
    const float expected[10] = {1, 4, 8, 5, 2, 3, 7, 6, 9, 10};  // c0 .. c7, e13, d13
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(*probe->fields[i], expected[i]) << i;
    // The integers between the stretches must stay 0; a block store that bridged a gap would
    // overwrite them.
    EXPECT_EQ(probe->gap, 0);
    EXPECT_EQ(probe->gap2, 0);
    EXPECT_EQ(probe->notifications, std::vector<int>{16});

    // Unchanged: no notification. One change, in the last field of each stretch: one each.
    WriteBoundFloats(*bound, store);
    EXPECT_EQ(probe->notifications.size(), 1u);
    struct Case
    {
        int slot;
        float ScatteredProbe::*field;
    };
    // Slots 3, 5 and 9 belong to c1, c7 and d13, the last floats before gap, before gap2 and at
    // the end. A comparison that stopped one element short would miss these.
    for (const Case& c : {Case{3, &ScatteredProbe::c1}, Case{5, &ScatteredProbe::c7}, Case{9, &ScatteredProbe::d13}})
    {
        const size_t before = probe->notifications.size();
        values[c.slot] = 20.0f + float(c.slot);
        WriteBoundFloats(*bound, store);
        EXPECT_EQ(probe->*c.field, 20.0f + float(c.slot)) << c.slot;
        EXPECT_EQ(probe->notifications.size(), before + 1) << c.slot;
    }

    // Values for the first four slots only: c0, c4, c5 and c1 are written, the rest kept.
    for (int i = 0; i < 10; ++i)
        values[i] = float(30 + i);
    const uint32_t floatCount = store.m_FloatCount;
    // The write must respect the store's count even though the bound set has 10 slots. The real
    // count is put back right after, before the store is used or destroyed again.
    store.m_FloatCount = 4;
    WriteBoundFloats(*bound, store);
    store.m_FloatCount = floatCount;
    EXPECT_EQ(probe->c0, 30.0f);
    EXPECT_EQ(probe->c4, 31.0f);
    EXPECT_EQ(probe->c5, 32.0f);
    EXPECT_EQ(probe->c1, 33.0f);
    // Slots 4 and above keep older values: c3 has 5 and c2 has 8 from the first write, d13 has 20
    // + 9 = 29 from the loop.
    EXPECT_EQ(probe->c3, 5.0f);
    EXPECT_EQ(probe->c2, 8.0f);
    EXPECT_EQ(probe->d13, 29.0f);

    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingTest, ANotificationDestroyingTheNextChangedTargetEndsItsWrites)
{
    // The second target's field (a float field, then a flag) changes; notifying the first then
    // destroys the second.
    for (const char* field : {"a", "flag"})
    {
        SCOPED_TRACE(field);
        Transform* root = Make("Root");
        AnimatedProbe* first = Add<AnimatedProbe>(root);
        Transform* child = Make("Child", root);
        AnimatedProbe* second = Add<AnimatedProbe>(child);
        // Slot 0 belongs to the root's probe and slots 1 and 2 to the child's, in an order set by
        // their hashes. Both child slots are given nonzero values below, so both change whichever
        // field they hold.
        AnimationSetBindings* set =
            Set({Clip({Binding(0, Crc("a"), 321), Binding(Crc("Child"), Crc(field), 321), Binding(Crc("Child"), Crc("b"), 321)}, 3)});
        AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
        ASSERT_EQ(bound->floatCount, 3u);
        first->notifications.clear();
        // The first probe is told while the write is still under way, after which records 1 and 2
        // must read as unbound. A walk that kept a pointer to the second probe would store to it
        // or notify it after its destruction.
        first->destroyOnNotify = second;
        float* values = bound->values->values->m_FloatValues.Get();
        values[0] = 1.0f, values[1] = 1.0f, values[2] = 5.0f;
        WriteBoundFloats(*bound, *bound->values->values);
        EXPECT_EQ(first->notifications, std::vector<int>{16});
        EXPECT_EQ(first->a, 1.0f);
        EXPECT_EQ(bound->floats[1].kind, 0);
        EXPECT_EQ(bound->floats[2].kind, 0);
        // The next write runs clean.
        values[0] = 2.0f;
        // Slots 1 and 2 still hold values in the store but lead nowhere now, and destroyOnNotify
        // is null, so just the first probe is written and told.
        WriteBoundFloats(*bound, *bound->values->values);
        EXPECT_EQ(first->a, 2.0f);
        EXPECT_EQ(first->notifications.size(), 2u);
        DestroyAnimatorBoundSet(bound, allocator);
        DestroyAnimationSetBindings(set, allocator);
        DestroyObjectImmediate(root->GetGameObjectPtr());
    }
}

TEST_F(AnimationBindingTest, TransformsAreStoredOrSetThroughTheThresholdSettersOfRectTransforms)
{
    Transform* root = Make("Root");
    Transform* plain = Make("Plain", root);
    // The rect transform sits under a root of its own, so each set binds one kind of transform and
    // the rectTransform flag can be checked both ways.
    Transform* rootOfPanel = Make("UI");
    Transform* panel = Make<UI::RectTransform>("Panel", rootOfPanel);
    for (Transform* t : {plain, panel})
        t->SetLocalPosition(Vector3f(1, 2, 3));
    struct Case
    {
        Transform* root;
        Transform* target;
        bool rect;
    };
    for (const Case& c : {Case{root, plain, false}, Case{rootOfPanel, panel, true}})
    {
        AnimationSetBindings* set = Set({Clip({Binding(Crc(c.target->GetGameObject().GetName()), 1, 4), Binding(Crc(c.target->GetGameObject().GetName()), 2, 4)}, 7)});
        AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *c.root, defaultAvatar, nullptr, true, allocator);
        EXPECT_EQ(bound->rectTransform != 0, c.rect);
        dezedaz::ValueArray& values = *bound->values->values;
        EXPECT_EQ(values.m_PositionValues.Get()[0], dezedaz::float4(1, 2, 3, 0));
        // Clears what building the hierarchy left pending, so the flags checked below come from
        // WriteBoundTransforms.
        Transform::FlushChangeFlags(*c.target);
        // A step of 1e-6 (squared 1e-12) is below the threshold.
        values.m_PositionValues.Get()[0] = dezedaz::float4(1.000001f, 2, 3, 0);
        // (0, 0, 0, 2) becomes the identity after normalising. The plain transform stores it and
        // marks a rotation change although it already held that; the rect transform marks nothing,
        // as the step is below its threshold.
        values.m_QuaternionValues.Get()[0] = dezedaz::float4(0, 0, 0, 2);
        WriteBoundTransforms(*bound, values, nullptr);
        EXPECT_EQ(c.target->GetLocalPosition().x, c.rect ? 1.0f : 1.000001f);
        EXPECT_EQ((c.target->GetPendingChanges() & kPositionChanged) != 0, !c.rect);
        // Rotations are normalised; the identity is already stored.
        EXPECT_EQ(c.target->GetLocalRotation().w, 1.0f);
        EXPECT_EQ((c.target->GetPendingChanges() & kRotationChanged) != 0, !c.rect);
        values.m_PositionValues.Get()[0] = dezedaz::float4(5, 2, 3, 0);
        WriteBoundTransforms(*bound, values, nullptr);
        EXPECT_EQ(c.target->GetLocalPosition().x, 5.0f);
        // The excluded transform is left alone.
        values.m_PositionValues.Get()[0] = dezedaz::float4(6, 2, 3, 0);
        WriteBoundTransforms(*bound, values, c.target);
        EXPECT_EQ(c.target->GetLocalPosition().x, 5.0f);
        Transform::FlushChangeFlags(*c.target);
        DestroyAnimatorBoundSet(bound, allocator);
        DestroyAnimationSetBindings(set, allocator);
    }
}

TEST_F(AnimationBindingTest, RootSlotsWriteWithAndWithoutPositionAndRotation)
{
    Transform* root = Make("Root");
    Make("Arm", root);
    // 3 + 3 + 4 + 3 = 13 curves. Slots are counted separately for positions, rotations and scales,
    // which is why the root can have slot 0 in all three.
    AnimationSetBindings* set = Set({Clip({Binding(Crc("Arm"), 1, 4), Binding(0, 1, 4), Binding(0, 2, 4), Binding(0, 3, 4)}, 13)});
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
    // Positions by path: the root (0) first.
    EXPECT_EQ(bound->rootPositionSlot, 0);
    EXPECT_EQ(bound->rootRotationSlot, 0);
    EXPECT_EQ(bound->rootScaleSlot, 0);
    EXPECT_EQ(bound->changeMask, 11);
    EXPECT_TRUE(HasRootTransformValues(*bound, true));
    dezedaz::ValueArray& values = *bound->values->values;
    values.m_PositionValues.Get()[0] = dezedaz::float4(1, 2, 3, 0);
    values.m_QuaternionValues.Get()[0] = dezedaz::float4(0, 0, 2, 0);
    values.m_ScaleValues.Get()[0] = dezedaz::float4(2, 2, 2, 1);
    // With true, position and rotation are held back and the scale alone is written; with false,
    // below, all three are. The scale write leaves no change pending here.
    WriteRootTransformValues(*bound, values, *root, true);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(root->GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_EQ(root->GetPendingChanges(), 0);
    WriteRootTransformValues(*bound, values, *root, false);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(root->GetLocalRotation().z, 1.0f);
    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);

    AnimationSetBindings* positionOnly = Set({Clip({Binding(0, 1, 4)}, 3)});
    AnimatorBoundSet* positioned = BindAnimationSetToHierarchy(*positionOnly, *root, defaultAvatar, nullptr, true, allocator);
    // The same flag applies to the question: a root with only a position has nothing to write once
    // position and rotation are left out.
    EXPECT_FALSE(HasRootTransformValues(*positioned, true));
    EXPECT_TRUE(HasRootTransformValues(*positioned, false));
    DestroyAnimatorBoundSet(positioned, allocator);
    DestroyAnimationSetBindings(positionOnly, allocator);

    // Nothing on the root: no slots, and the root writes do nothing.
    AnimationSetBindings* armOnly = Set({Clip({Binding(Crc("Arm"), 1, 4)}, 3)});
    AnimatorBoundSet* arm = BindAnimationSetToHierarchy(*armOnly, *root, defaultAvatar, nullptr, true, allocator);
    EXPECT_EQ(arm->rootPositionSlot, -1);
    EXPECT_FALSE(HasRootTransformValues(*arm, false));
    WriteRootTransformValues(*arm, *arm->values->values, *root, false);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1, 2, 3));
    DestroyAnimatorBoundSet(arm, allocator);
    DestroyAnimationSetBindings(armOnly, allocator);
}

TEST_F(AnimationBindingTest, BindingsOfMissingPathsStayUnboundAndWritesSkipThem)
{
    Transform* root = Make("Root");
    AnimationSetBindings* set = Set({Clip({Binding(Crc("Gone"), 1, 4), Binding(Crc("Gone"), Crc("a"), 321), Binding(Crc("Gone"), 0, 212, 23, true)}, 5)});
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *root, defaultAvatar, nullptr, true, allocator);
    ASSERT_EQ(bound->transformCount, 1u);
    EXPECT_EQ(bound->transforms[0].transform, nullptr);
    EXPECT_EQ(bound->changeMask, 0);
    EXPECT_EQ(bound->floats[0].kind, 0);
    EXPECT_EQ(bound->objectReferences[0].kind, 0);
    // Unbound records stay in the lists, so each of the three writers has to step over a null
    // transform or a record of kind 0.
    WriteBoundTransforms(*bound, *bound->values->values, nullptr);
    WriteBoundFloats(*bound, *bound->values->values);
    WriteBoundObjectReferences(*bound, *bound->values->values);
    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
}

TEST_F(AnimationBindingTest, SkeletonNodesAndExposedTransformsBindByPath)
{
    Transform* root = Make("Root");
    Transform* hips = Make("Hips", root);
    Transform* spine = Make("Spine", hips);
    AnimatedProbe* probe = Add<AnimatedProbe>(hips);
    hips->SetLocalPosition(Vector3f(0, 1, 0));
    dezedaz::Skeleton* skeleton = dezedaz::CreateSkeleton(3, 0, allocator);
    const uint32_t ids[] = {0, Crc("Hips"), 2351022798u};
    std::copy(ids, ids + 3, skeleton->nodeHashes.Get());
    // Parents link Spine to Hips and Hips to the root; the binding follows them upwards to add
    // nodes that the avatar does not list as used.
    skeleton->nodeList.Get()[1].parentNode = 0;
    skeleton->nodeList.Get()[2].parentNode = 1;
    dezedaz::SkeletonPose* pose = dezedaz::CreateSkeletonPose(*skeleton, allocator);
    for (uint32_t n = 0; n < 3; ++n)
        pose->transforms.Get()[n] = dezedaz::xform();
    dezedaz::Skeleton* body = dezedaz::CreateSkeleton(1, 0, allocator);
    dezedaz::Human* human = dezedaz::CreateHuman(body, nullptr, allocator);
    dezedaz::AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(skeleton);
    avatar.defaultPose.Set(pose);
    avatar.humanInfo.Set(human);
    // Nodes 1 and 2 are used by the body. The root, node 0, is not listed and is bound as an
    // ancestor. The avatar points at these local arrays, so they must stay alive through the
    // binding calls.
    int32_t used[] = {1, 2};
    avatar.bodyToAvatarCount = 2;
    avatar.bodyToAvatarNode.Set(used);
    avatar.pathHashCount = 3;
    avatar.pathHashes.Set(const_cast<uint32_t*>(ids));

    // Full hierarchy: the used nodes and the first one's ancestors, posed from the transforms.
    SkeletonTransformBindings* nodes = BindSkeletonTransforms(*root, avatar, allocator);
    ASSERT_EQ(nodes->nodeCount, 3u);
    EXPECT_EQ(nodes->nodeTransforms[0], root);
    EXPECT_EQ(nodes->nodeTransforms[1], hips);
    EXPECT_EQ(nodes->nodeTransforms[2], spine);
    EXPECT_EQ(nodes->bindingFlags, 3u);
    EXPECT_EQ(nodes->gameObjectID, root->GetGameObject().GetInstanceID());
    EXPECT_EQ(nodes->pose->transforms.Get()[1].t, dezedaz::float4(0, 1, 0, 0));
    dezedaz::SkeletonPose* written = dezedaz::CreateSkeletonPose(*skeleton, allocator);
    for (uint32_t n = 0; n < 3; ++n)
        written->transforms.Get()[n] = dezedaz::xform();
    written->transforms.Get()[2].t = dezedaz::float4(0, 0, 3, 0);
    written->transforms.Get()[2].q = dezedaz::float4(0, 0, 0, 2);
    // The last argument keeps lower nodes out: node 1 of the written pose is a default xform, yet
    // Hips stays at (0, 1, 0) while node 2 takes its new position and a normalised rotation.
    WriteSkeletonPoseToTransforms(*nodes, *written, 2);
    EXPECT_EQ(spine->GetLocalPosition(), Vector3f(0, 0, 3));
    EXPECT_EQ(spine->GetLocalRotation().w, 1.0f);
    EXPECT_EQ(hips->GetLocalPosition(), Vector3f(0, 1, 0));
    Transform::FlushChangeFlags(*root);

    // Optimised hierarchy: only the root's children are exposed.
    SkeletonTransformBindings* exposed = BindExposedTransforms(*root, avatar, allocator);
    // Spine lies below Hips and so is not exposed, although it is a node of the skeleton. Hips is
    // entry 1 in the avatar's path hashes and also node 1.
    ASSERT_EQ(exposed->exposedCount, 1u);
    EXPECT_EQ(exposed->exposed[0].transform, hips);
    EXPECT_EQ(exposed->exposed[0].pathNodeIndex, 1);
    EXPECT_EQ(exposed->exposed[0].boundNodeIndex, 1);

    // A scale on Hips reaches Spine; it is animated, and a constant scale equal to the default pose
    // after it is trimmed.
    AnimationSetBindings* set = Set({Clip({Binding(Crc("Hips"), 3, 4), Binding(2351022798u, 3, 4), Binding(Crc("Hips"), Crc("a"), 321)}, 3, {1, 1, 1, 0})});
    // The scale of Hips takes the 3 varying curves. The constants are 1, 1, 1 for Spine's scale
    // and 0 for the probe's float.
    ASSERT_EQ(set->animatedTransformCount, 1u);
    AnimatorBoundSet* bound = BindAnimationSetToOptimizedHierarchy(*set, *root, avatar, nullptr, *exposed, true, allocator);
    // In an optimised hierarchy the skeleton's nodes take the values, so Hips is reached through
    // nodeSlots and there are no transform records. Its scale has slot 0; Spine's was trimmed and
    // reads -1.
    EXPECT_EQ(bound->transformCount, 0u);
    EXPECT_EQ(bound->constantsTrimmed, 1);
    ASSERT_EQ(bound->scaleInheritsCount, 1u);
    EXPECT_EQ(bound->scaleInheritsMask[0], 1);
    EXPECT_EQ(bound->values->nodeSlots[1].m_ScaleIndex, 0);
    EXPECT_EQ(bound->values->nodeSlots[2].m_ScaleIndex, -1);
    EXPECT_EQ(bound->floats[0].targetObject, probe);
    EXPECT_EQ(bound->values->values->m_ScaleCount, 1u);

    // Destroyed transforms are forgotten by both records.
    DestroyObjectImmediate(spine->GetGameObjectPtr());
    EXPECT_EQ(nodes->nodeTransforms[2], nullptr);
    EXPECT_EQ(nodes->nodeTransforms[1], hips);
    // Node 2 has no transform any more, so this write has to step over it.
    WriteSkeletonPoseToTransforms(*nodes, *written, 0);

    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
    DestroySkeletonTransformBindings(exposed, allocator);
    DestroySkeletonTransformBindings(nodes, allocator);
    dezedaz::DestroySkeletonPose(written, allocator);
    dezedaz::DestroyHuman(human, allocator);
    dezedaz::DestroySkeleton(body, allocator);
    dezedaz::DestroySkeletonPose(pose, allocator);
    dezedaz::DestroySkeleton(skeleton, allocator);
}

// --- Custom bindings through the registry ---

TEST_F(AnimationBindingTest, TheModulesBindingsAreRegisteredAtClassSetUp)
{
    for (int kind : {20, 21, 22, 23, 25})
        EXPECT_NE(Registry().GetCustomBinding(kind), nullptr) << kind;
    for (int kind = 0; kind < 20; ++kind)
        EXPECT_EQ(Registry().GetCustomBinding(kind), nullptr) << kind;
}

TEST_F(AnimationBindingTest, EachRendererAndLightBindingBindsAndWritesThroughTheRegistry)
{
    struct Parsed
    {
        GenericBinding binding;
        bool ok;
    };
    // Turns a property name into a complete binding by handing it to the custom binding of that
    // kind. ok says whether the name was accepted, and it is asserted before a binding is used.
    const auto parse = [&](const char* name, uint16_t classID, uint8_t kind, bool pptr) {
        GenericBinding b = Binding(0, 0, classID, kind, pptr);
        const bool ok = Registry().GetCustomBinding(kind)->ParseAttribute(name, pptr, b);
        return Parsed{b, ok};
    };

    // 20: a blend-shape weight of a skinned renderer.
    Transform* skinned = Make("Skinned");
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"Bulge", 0, 0, 1});
    mesh->m_Shapes.channels.push_back(MeshBlendShapeChannel{"Smile", 0xC34B2C0Bu, 0, 1});
    SkinnedMeshRenderer* skin = Add<SkinnedMeshRenderer>(skinned);
    // The mesh is set before binding, since the channel is looked up in it: Smile is the second
    // channel, which gives the index 1 found in the record's custom data.
    skin->SetMesh(mesh);
    const Parsed smile = parse("blendShape.Smile", 137, 20, false);
    ASSERT_TRUE(smile.ok);
    BoundProperty weight;
    EXPECT_EQ(Registry().BindValueCurve(smile.binding, *skinned, weight), kBindingTypeFloat);
    EXPECT_EQ(weight.kind, 20);
    EXPECT_EQ(weight.GetCustomData(), 1u);
    // The custom kinds used here return false even when the value was stored, as the active flag
    // does, so the test reads the value back instead of relying on the result.
    EXPECT_FALSE(SetBoundFloat(weight, 60.0f));
    EXPECT_EQ(skin->GetBlendShapeWeight(1), 60.0f);
    EXPECT_EQ(GetBoundFloat(weight), 60.0f);

    // 21 and 22: a material slot and a material property of a mesh renderer.
    Transform* meshObject = Make("Mesh");
    MeshRenderer* renderer = Add<MeshRenderer>(meshObject);
    renderer->SetMaterialCount(2);
    Material* material = NewObjectWithInstanceID<Material>(kMemBaseObject);
    const Parsed slot = parse("m_Materials.Array.data[1]", 25, 21, true);
    ASSERT_TRUE(slot.ok);
    BoundProperty materialSlot;
    EXPECT_EQ(Registry().BindObjectReferenceCurve(slot.binding, *meshObject, materialSlot), 21);
    EXPECT_FALSE(SetBoundObjectReference(materialSlot, material->GetInstanceID()));
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(GetBoundObjectReference(materialSlot), material->GetInstanceID());
    // The same curve marked as a float is refused: a material slot holds an object reference, not
    // a number.
    GenericBinding floatCurve = slot.binding;
    floatCurve.isPPtrCurve = 0;
    BoundProperty asFloat;
    EXPECT_EQ(Registry().BindValueCurve(floatCurve, *meshObject, asFloat), -1);

    FastPropertyName gloss;
    gloss.Init("_Gloss");
    const Parsed property = parse("material._Gloss", 25, 22, false);
    ASSERT_TRUE(property.ok);
    BoundProperty glossValue;
    EXPECT_EQ(Registry().BindValueCurve(property.binding, *meshObject, glossValue), kBindingTypeFloat);
    EXPECT_FALSE(SetBoundFloat(glossValue, 0.75f));
    EXPECT_EQ(GetBoundFloat(glossValue), 0.75f);

    // 23: the sprite of a sprite renderer.
    Transform* spriteObject = Make("Sprite");
    SpriteRenderer* spriteRenderer = Add<SpriteRenderer>(spriteObject);
    Sprite* sprite = NewObjectWithInstanceID<Sprite>(kMemBaseObject);
    const Parsed spriteCurve = parse("m_Sprite", 212, 23, true);
    ASSERT_TRUE(spriteCurve.ok);
    BoundProperty spriteSlot;
    // The result and the record's kind are different numbers: 213 is returned as the type, while
    // kind 23 selects the binding that writes it.
    EXPECT_EQ(Registry().BindObjectReferenceCurve(spriteCurve.binding, *spriteObject, spriteSlot), 213);
    EXPECT_EQ(spriteSlot.kind, 23);
    EXPECT_FALSE(SetBoundObjectReference(spriteSlot, sprite->GetInstanceID()));
    EXPECT_EQ(spriteRenderer->GetSpriteID(), sprite->GetInstanceID());
    EXPECT_EQ(GetBoundObjectReference(spriteSlot), sprite->GetInstanceID());
    // The name alone is not enough: asked for as a float curve, the sprite is turned down at
    // parsing, before a bind is tried.
    EXPECT_FALSE(parse("m_Sprite", 212, 23, false).ok);
    // A sprite curve finds no sprite renderer on the mesh.
    BoundProperty none;
    EXPECT_EQ(Registry().BindObjectReferenceCurve(spriteCurve.binding, *meshObject, none), -1);

    // 25: a light's intensity.
    Transform* lamp = Make("Lamp");
    Light* light = AddLight(lamp);
    const Parsed intensity = parse("m_Intensity", 108, 25, false);
    ASSERT_TRUE(intensity.ok);
    BoundProperty lightValue;
    EXPECT_EQ(Registry().BindValueCurve(intensity.binding, *lamp, lightValue), kBindingTypeFloat);
    EXPECT_FALSE(SetBoundFloat(lightValue, 1.5f));
    EXPECT_EQ(light->GetIntensity(), 1.5f);
    EXPECT_EQ(GetBoundFloat(lightValue), 1.5f);
}
}  // namespace
