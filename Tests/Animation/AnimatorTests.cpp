// The Animator component: its stored form, binding with the default avatar, visibility culling,
// triggers and their status codes, and the frame pipeline's prepare and process steps over
// controllers the test controller builds (values worked out by hand).
#include <gtest/gtest.h>

#include "Managed/ScriptTests/TestAnimatorController.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/SampleHuman.h"
#include "Runtime/Animation/Dezedaz/Skeleton.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace animator_tests
{
using namespace dezedaz;
using namespace test_controller;

// A float the clips animate, and a script-like taker of "OnAnimatorMove".
class MoveProbe : public Palvo::Component
{
    PALVO_DECLARE_CLASS(MoveProbe, Palvo::Component, 325)
    PALVO_DECLARE_TRANSFERS()

public:
    // The probe starts with x at 0, so a test can tell a frame that wrote the clip's 0.7 from one
    // that wrote nothing.
    MoveProbe(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // The name given here is what ConstantClip hashes into its binding. Renaming one without
        // the other leaves the curve without a field to drive.
        transfer.Transfer(x, "x");
    }
    // The mask follows takesMove, so a test sets the flag first and then calls UpdateMessageMask
    // on the game object.
    int GetMessageMask() const override { return takesMove ? 0x40 : 0; }
    // A void pointer has to be cast back to the type it was made from, so the cast goes through
    // Palvo::Component before it narrows to MoveProbe.
    static void OnMove(void* receiver, int, MessageData&) { ++static_cast<MoveProbe*>(static_cast<Palvo::Component*>(receiver))->moves; }
    // The handler is registered once for the class, while GetMessageMask lets each probe decide
    // whether it takes the message.
    static void InitializeClass() { RegisterClassMessage(kClassID, kOnAnimatorMove, &OnMove, 0); }
    float x = 0.0f;
    bool takesMove = false;
    int moves = 0;
};
PALVO_IMPLEMENT_TRANSFERS(MoveProbe)

class Animators : public TransformTest
{
protected:
    void RegisterTestClasses() override
    {
        TransformTest::RegisterTestClasses();
        RegisterClassIDFor<MoveProbe>();
    }
    void SetUp() override
    {
        TransformTest::SetUp();
        CreateJobQueue(3);
    }
    void TearDown() override
    {
        // The base tears down while the director and the job queue still stand. The queue goes
        // last, after the DirectorManager.
        TransformTest::TearDown();
        DirectorManager::Teardown();
        DestroyJobQueue();
    }

    // A clip of length 1 whose one curve holds the probe's x at `value`.
    AnimationClip* ConstantClip(const char* name, float value)
    {
        // A clip is built in memory in the form a loaded one has: baked data for evaluation, a
        // binding that names the target, and an editable curve. OnAfterLoad comes last, when all
        // of these are filled in.
        AnimationClip* clip = NewObjectWithInstanceID<AnimationClip>(kMemAnimation);
        clip->SetName(name);
        // The size is set before the muscle clip is asked for. The baked pieces below are then
        // carved from the clip's own arena, so this helper frees nothing.
        clip->m_MuscleClipSize = 4096;
        ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
        memory::ChainedAllocator& arena = clip->GetMuscleClipMemory();
        Clip* curves = new (arena.Allocate(sizeof(Clip), 16)) Clip();
        float* data = static_cast<float*>(arena.Allocate(sizeof(float), 4));
        *data = value;
        curves->m_ConstantClip.data.Set(data);
        curves->m_ConstantClip.m_DataCount = 1;
        muscle->m_Clip.Set(curves);
        // Start and stop are equal because a constant curve gains nothing over the length of the
        // clip.
        ValueDelta* delta = new (arena.Allocate(sizeof(ValueDelta), 4)) ValueDelta();
        delta->m_Start = value;
        delta->m_Stop = value;
        muscle->m_ValueArrayDelta.Set(delta);
        muscle->m_ValueArrayDeltaCount = 1;
        GenericBinding binding;
        // Path 0 is the Animator's own object, so the probe must sit on the same game object as
        // the Animator.
        binding.path = 0;
        binding.attribute = CRC32OfText("x");
        binding.classID = MoveProbe::kClassID;
        clip->m_ClipBindingConstant.genericBindings = {binding};
        // Two equal keys at 0 and 1 give the curve its length of 1 without changing the value
        // between them.
        FloatCurve range;
        range.attribute = "x";
        range.classID = MoveProbe::kClassID;
        range.curve.m_Curve.push_back(Keyframe(0.0f, value));
        range.curve.m_Curve.push_back(Keyframe(1.0f, value));
        clip->m_FloatCurves.push_back(range);
        clip->OnAfterLoad(0);
        return clip;
    }

    static Description OneState(bool withBool = true)
    {
        Description d;
        // "Flag" has to stay first, since withBool == false removes the first entry. "Speed"
        // starts at 1.
        d.parameters = {{"Flag", kBoolType}, {"Speed", kFloatType, 1.0f}};
        if (!withBool)
            d.parameters.erase(d.parameters.begin());
        test_controller::Machine m;
        m.states = {{"Hold", 0}};
        d.machines = {m};
        d.layers = {{0, 0, 1.0f}};
        return d;
    }

    Animator* AddAnimator(Transform* t, int32_t culling = 0, RuntimeAnimatorController* controller = nullptr)
    {
        Animator* animator = NewObjectWithInstanceID<Animator>(kMemBaseObject);
        // The fields are set before the component is added, because adding it is what binds it: a
        // test with a controller finds IsBound() true straight afterwards. Tests that need another
        // field or a built avatar at bind time spell these steps out themselves.
        animator->m_CullingMode = culling;
        animator->m_Controller = PPtr<RuntimeAnimatorController>(controller);
        t->GetGameObject().AddComponentInternal(animator);
        return animator;
    }

    // One frame of the director's two Animator phases for these Animators.
    void Frame(const std::vector<Animator*>& animators, float delta = 0.02f)
    {
        // Stands in for the director: it advances each binding's clock, prepares the Animator's
        // own controller playable, and then runs the prepare and process phases over all records
        // together.
        std::vector<EvaluateRecord> records;
        for (Animator* a : animators)
        {
            DirectorBinding* binding = a->GetBinding();
            // A fatal assertion leaves only this helper, so after an unbound Animator the calling
            // test carries on with its own checks.
            ASSERT_NE(binding, nullptr);
            // The old time is kept before the clock moves, so lastTime and time span exactly this
            // frame. With the default delta, a clock at 0.02 goes to lastTime 0.02 and time 0.04.
            binding->frameInfo.lastTime = binding->frameInfo.time;
            binding->frameInfo.time += delta;
            binding->frameInfo.updateId++;
            if (a->GetOwnControllerPlayable() != nullptr)
                a->GetOwnControllerPlayable()->PrepareFrame(binding->frameInfo);
            // A binding without roots still gets a record, with a null root.
            records.push_back(EvaluateRecord{binding, a, -1, binding->roots.empty() ? nullptr : binding->roots[0]});
        }
        // Prepare finishes for the whole list before any record is processed, so Animators passed
        // together share one pass of each phase.
        Animator::PrepareCallback(records);
        Animator::ProcessCallback(records);
    }
};

TEST_F(Animators, StoredFormByHandAndVersionTwoReadsAnimatePhysics)
{
    Animator* animator = AddAnimator(Make("Stored"));
    // Only an instance ID is needed, as the test checks the stored reference and never follows it.
    // In little-endian order 0x1234 becomes 34 12 00 00.
    animator->m_Controller.SetInstanceID(0x1234);
    animator->m_CullingMode = 2;
    animator->m_UpdateMode = 1;
    animator->m_ApplyRootMotion = true;
    animator->m_HasTransformHierarchy = false;
    // The layout comes to 44 bytes: 4 for the enabled flag, 12 for each of the two references, 4
    // for each of the two modes, and two pairs of bools padded to 4 each. The game object link is
    // left out by the transfer flag, so the stream begins at m_Enabled.
    const Bytes expected = {
        0x01, 0, 0, 0,                              // m_Enabled, aligned
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,         // m_Avatar: none
        0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // m_Controller: instance ID, path ID 0
        2, 0, 0, 0,                                 // m_CullingMode
        1, 0, 0, 0,                                 // m_UpdateMode
        1, 0, 0, 0,                                 // m_ApplyRootMotion, m_LinearVelocityBlending, aligned
        0, 1, 0, 0,                                 // m_HasTransformHierarchy, m_AllowConstantClipSamplingOptimization, aligned
    };
    EXPECT_EQ(WriteObjectStream(*animator, kTransferNoGameObjectLinks), expected);
    Animator* read = AddAnimator(Make("Read"));
    ReadObjectStream<StreamedReadTransfer>(*read, expected, kTransferNoGameObjectLinks);
    EXPECT_EQ(read->m_Controller.GetInstanceID(), 0x1234);
    EXPECT_EQ(read->m_CullingMode, 2);
    EXPECT_EQ(read->m_UpdateMode, 1);
    EXPECT_TRUE(read->m_ApplyRootMotion);
    EXPECT_FALSE(read->m_HasTransformHierarchy);
    EXPECT_TRUE(read->m_AllowConstantClipSamplingOptimization);

    for (bool physics : {true, false})
    {
        Animator* old = AddAnimator(Make("Old"));
        // The mode starts as the opposite of what the read should give, so a read that skips the
        // old bool fails in both rounds.
        old->m_UpdateMode = physics ? 0 : 1;
        // The stored tree has the old field m_AnimatePhysics and no m_UpdateMode. Reading it must
        // turn true into update mode 1 and false into 0.
        const TypeTree stored = MakeStoredTree({{0, "Animator", "Base", -1, 0, false, 2},
                                                {1, "int", "m_CullingMode", 4, 0},
                                                {1, "bool", "m_AnimatePhysics", 1, 0x4000}});
        // Four bytes hold culling mode 1, the fifth holds the bool, and three more pad the data to
        // 8.
        const Bytes bytes = {1, 0, 0, 0, static_cast<uint8_t>(physics ? 1 : 0), 0, 0, 0};
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        CheckedReadTransfer transfer(0);
        transfer.GetCache().InitRead(source, 0, bytes.size());
        ReadObjectChecked(*old, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
        EXPECT_EQ(old->m_CullingMode, 1);
        EXPECT_EQ(old->m_UpdateMode, physics ? 1 : 0) << physics;
    }

    // Defaults leave the two sampling flags alone.
    animator->m_LinearVelocityBlending = true;
    animator->m_AllowConstantClipSamplingOptimization = false;
    animator->ResetToDefaults();
    EXPECT_EQ(animator->m_CullingMode, 0);
    EXPECT_EQ(animator->m_UpdateMode, 0);
    EXPECT_TRUE(animator->m_HasTransformHierarchy);
    EXPECT_TRUE(animator->m_LinearVelocityBlending);
    EXPECT_FALSE(animator->m_AllowConstantClipSamplingOptimization);
}

TEST_F(Animators, WithoutAControllerAnAnimatorStaysUnboundAndTriggersReport64)
{
    Animator* animator = AddAnimator(Make("Walker"));
    EXPECT_FALSE(animator->IsBound());
    EXPECT_NE(animator->GetAvatarConstant(), nullptr);  // the default avatar
    EXPECT_FALSE(animator->IsHuman());
    // The log is emptied first so that the check below sees only what these two calls write. This
    // status is reported without a message, unlike the ones in the next test.
    LoggedLines().clear();
    EXPECT_EQ(animator->SetTrigger(Animator::StringToHash("Go", 2)), kParameterNoControllerPlayable);
    animator->ReportParameterError(kParameterNoControllerPlayable, "Go");
    EXPECT_TRUE(LoggedLines().empty());
    // The length is passed separately, and a length of 0 gives 0 even for a null pointer.
    EXPECT_EQ(Animator::StringToHash("", 0), 0);
    EXPECT_EQ(Animator::StringToHash(nullptr, 0), 0);
    // The literal pins the hash, so a change of algorithm fails here.
    EXPECT_EQ(Animator::StringToHash("Go", 2), 602716148);
}

TEST_F(Animators, TriggersByParameterKindAndTheirMessages)
{
    Transform* walker = Make("Walker");
    // The probe is added before the Animator, so that it is already there when the clip's curve is
    // bound.
    walker->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<MoveProbe>(kMemBaseObject));
    TestAnimatorController* controller = TestAnimatorController::Create(OneState(), {ConstantClip("Hold", 0.7f)});
    Animator* animator = AddAnimator(walker, 0, controller);
    ASSERT_TRUE(animator->IsBound());
    ASSERT_NE(animator->GetOwnControllerPlayable(), nullptr);
    // A bool parameter takes a trigger call as a trigger would. "Speed" exists but is a float,
    // which gives a mismatch, and a name the controller lacks gives not found.
    EXPECT_EQ(animator->SetTrigger(NameHash("Flag")), kParameterDone);
    // Starting from false, the check also fails if GetBool leaves the variable untouched.
    bool flag = false;
    animator->GetOwnControllerPlayable()->GetBool(NameHash("Flag"), flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(animator->ResetTrigger(NameHash("Flag")), kParameterDone);
    EXPECT_EQ(animator->SetTrigger(NameHash("Speed")), kParameterTypeMismatch);
    EXPECT_EQ(animator->SetTrigger(NameHash("Nope")), kParameterNotFound);
    LoggedLines().clear();
    animator->ReportParameterError(kParameterTypeMismatch, "Speed");
    animator->ReportParameterError(kParameterNotFound, "Nope");
    // No curve drives "Flag" in this controller. The message follows from the status and name
    // passed in, not from the parameter's state.
    animator->ReportParameterError(kParameterDrivenByCurve, "Flag");
    ASSERT_EQ(LoggedLines().size(), 3u);
    EXPECT_EQ(LoggedLines()[0].message, "Parameter type 'Speed' does not match.");
    EXPECT_EQ(LoggedLines()[1].message, "Parameter 'Nope' does not exist.");
    EXPECT_EQ(LoggedLines()[2].message, "Parameter 'Flag' is controlled by a curve.");
    EXPECT_EQ(LoggedLines()[1].instanceID, animator->GetInstanceID());
}

TEST_F(Animators, CullingWithoutRenderersIsInvisibleUntilARendererIsAdded)
{
    // Modes 1 and 2 must agree here: they differ in what an invisible Animator still does, not in
    // how visibility is found.
    for (int32_t culling : {1, 2})
    {
        Transform* walker = Make("Walker");
        Transform* body = Make("Body", walker);
        Animator* animator = AddAnimator(walker, culling);
        EXPECT_FALSE(animator->IsVisible()) << culling;
        EXPECT_TRUE(animator->GetCullingRenderers().empty());
        std::string error;
        // A renderer on the Animator's own object joins the culling list as it is added, without
        // another call to SetupVisibilityCulling.
        Palvo::Component* renderer = AddComponentWithRequirements(walker->GetGameObject(), MeshRenderer::kClassID, nullptr, &error);
        ASSERT_NE(renderer, nullptr) << error;
        ASSERT_EQ(animator->GetCullingRenderers().size(), 1u) << culling;
        // The list holds instance IDs rather than pointers.
        EXPECT_EQ(animator->GetCullingRenderers()[0], renderer->GetInstanceID());
        // Registering makes nothing visible until the renderer says so.
        EXPECT_FALSE(animator->IsVisible());
        // The event is raised by hand, as nothing is drawn in this test. Event 0 is the one that
        // makes the Animator visible.
        Animator::OnRendererEvent(animator, renderer, 0);
        EXPECT_TRUE(animator->IsVisible());
        DestroyObjectImmediate(renderer);  // tells its listeners it goes
        EXPECT_TRUE(animator->GetCullingRenderers().empty());
        EXPECT_FALSE(animator->IsVisible());
        // A renderer further down is found when culling is set up again.
        ASSERT_NE(AddComponentWithRequirements(body->GetGameObject(), MeshRenderer::kClassID, nullptr, &error), nullptr);
        animator->SetupVisibilityCulling();
        EXPECT_EQ(animator->GetCullingRenderers().size(), 1u);
    }
    // Mode 0 ignores renderers, so an Animator without one counts as visible.
    EXPECT_TRUE(AddAnimator(Make("Always"), 0)->IsVisible());
}

TEST_F(Animators, TheFramePipelineByCullingMode)
{
    // Job counters 0 and 3 count evaluations and writes. Keeping them next to x tells a frame that
    // was evaluated but not written from one that was skipped.
    struct Result
    {
        uint32_t evaluations;
        uint32_t writes;
        float x;
        int moves;
    };
    // Each run builds its own objects, so counters and x start at zero. The walker has no
    // renderer, which makes it invisible in modes 1 and 2 for all three frames.
    auto run = [&](int32_t culling, bool takesMove) {
        Transform* walker = Make("Walker");
        MoveProbe* probe = NewObjectWithInstanceID<MoveProbe>(kMemBaseObject);
        probe->takesMove = takesMove;
        walker->GetGameObject().AddComponentInternal(probe);
        // The mask is refreshed after the probe is added with takesMove already set. Otherwise the
        // object could miss that it now takes the message.
        walker->GetGameObject().UpdateMessageMask();
        TestAnimatorController* controller = TestAnimatorController::Create(OneState(), {ConstantClip("Hold", 0.7f)});
        Animator* animator = AddAnimator(walker, culling, controller);
        walker->SetWorldPosition(Vector3f(1, 2, 3));
        for (int i = 0; i < 3; ++i)
            Frame({animator});
        return Result{animator->GetJobRuns(0), animator->GetJobRuns(3), probe->x, probe->moves};
    };
    // Always: evaluated and written every frame.
    Result always = run(0, false);
    EXPECT_EQ(always.evaluations, 3u);
    EXPECT_EQ(always.writes, 3u);
    EXPECT_FLOAT_EQ(always.x, 0.7f);
    // Culled updates: evaluated (events, messages, root motion) but never written.
    Result updates = run(1, false);
    EXPECT_EQ(updates.evaluations, 3u);
    EXPECT_EQ(updates.writes, 0u);
    EXPECT_FLOAT_EQ(updates.x, 0.0f);
    // Culled completely: evaluated while the first evaluation is pending, which only a processed
    // frame ends, so every frame; never processed.
    Result completely = run(2, false);
    EXPECT_EQ(completely.evaluations, 3u);
    EXPECT_EQ(completely.writes, 0u);
    EXPECT_FLOAT_EQ(completely.x, 0.0f);
    // A script taking "OnAnimatorMove" hears it every prepared frame.
    Result moved = run(0, true);
    EXPECT_EQ(moved.moves, 3);
    EXPECT_FLOAT_EQ(moved.x, 0.7f);
}

TEST_F(Animators, OnAnimatorMoveSuppressesTheBuiltInRootMotion)
{
    for (bool takesMove : {false, true})
    {
        Transform* walker = Make("Walker");
        MoveProbe* probe = NewObjectWithInstanceID<MoveProbe>(kMemBaseObject);
        probe->takesMove = takesMove;
        walker->GetGameObject().AddComponentInternal(probe);
        walker->GetGameObject().UpdateMessageMask();
        TestAnimatorController* controller = TestAnimatorController::Create(OneState(), {ConstantClip("Hold", 0.7f)});
        // Built by hand because m_ApplyRootMotion must be set before the component is added, and
        // AddAnimator has no parameter for it.
        Animator* animator = NewObjectWithInstanceID<Animator>(kMemBaseObject);
        animator->m_Controller = PPtr<RuntimeAnimatorController>(controller);
        animator->m_ApplyRootMotion = true;
        walker->GetGameObject().AddComponentInternal(animator);
        // This first frame gets the initial evaluation out of the way, so the second one measures
        // only the positions set below.
        Frame({animator});
        // The avatar's transform was taken at bind time; the object moved since.
        walker->SetWorldPosition(Vector3f(4, 0, 0));
        // The object stands at 4 and the avatar at 9, and the clip animates nothing but the
        // probe's x. The final position therefore shows which side won: 9 with built-in motion, 4
        // with a script's handler.
        animator->GetAvatarMemory()->m_AvatarX.t = float4(9, 0, 0, 0);
        Frame({animator});
        // Built in, the object is put where the avatar's integrated transform says; a script's
        // handler leaves it where it is.
        EXPECT_FLOAT_EQ(walker->GetWorldPosition().x, takesMove ? 4.0f : 9.0f) << takesMove;
        // Either way the avatar's transform is read back from the object.
        EXPECT_FLOAT_EQ(animator->GetAvatarMemory()->m_AvatarX.t.x, walker->GetWorldPosition().x);
    }
}

TEST_F(Animators, ClearingTheBindingsOnDestructionDropsTheOwnControllerPlayable)
{
    Transform* walker = Make("Walker");
    walker->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<MoveProbe>(kMemBaseObject));
    TestAnimatorController* controller = TestAnimatorController::Create(OneState(), {ConstantClip("Hold", 0.7f)});
    Animator* animator = AddAnimator(walker, 0, controller);
    Frame({animator});
    // The Animator goes after a processed frame, so its playable has already been in use when the
    // bindings are cleared.
    DestroyObjectImmediate(animator);
    // The controller still stands; a second Animator binds to it afresh.
    Animator* again = AddAnimator(walker, 0, controller);
    EXPECT_TRUE(again->IsBound());
    Frame({again});
    // Destroying the game object takes the second Animator down with its owner, a different route
    // from destroying the component alone.
    DestroyObjectImmediate(&walker->GetGameObject());
}
// A three-node chain: node 0 at the origin, node 1 one up, node 2 two ahead of node 1.
struct ChainAvatar
{
    // Builds the skeleton, then its pose, then the avatar that refers to both. The allocator is
    // kept by reference and must outlive this struct, so tests declare it first.
    explicit ChainAvatar(memory::Allocator& allocator) : allocator(allocator)
    {
        skeleton = CreateSkeleton(3, 0, allocator);
        const uint32_t ids[3] = {11, 22, 33};
        for (int i = 0; i < 3; ++i)
        {
            // Node 0 gets parent -1, which marks the root, and each later node hangs from the one
            // before it.
            skeleton->nodeList[i].parentNode = i - 1;
            skeleton->nodeHashes[i] = ids[i];
        }
        pose = CreateSkeletonPose(*skeleton, allocator);
        // Positions are relative to the parent. Node 2 therefore ends up at (0, 1, 2) from the
        // root: one up from node 1 and two ahead of its own.
        pose->transforms[1].t = float4(0, 1, 0, 0);
        pose->transforms[2].t = float4(0, 0, 2, 0);
        // One pose serves for both pose arguments, and there is no human.
        avatar = CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, xform(), allocator);
    }
    ~ChainAvatar()
    {
        // Torn down in the reverse order of construction, since the avatar refers to the pose and
        // the skeleton.
        DestroyAvatarConstant(avatar, allocator);
        DestroySkeletonPose(pose, allocator);
        DestroySkeleton(skeleton, allocator);
    }
    memory::Allocator& allocator;
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;
    AvatarConstant* avatar = nullptr;
};

TEST_F(Animators, SkinningBonesOfAnOptimisedHierarchyAndTheirBindPoseMatrices)
{
    memory::DezedazAllocator allocator(kMemAnimation);
    ChainAvatar chain(allocator);
    IAnimation* module = CreateAnimationModuleInterfaceForTesting();
    Transform* walker = Make("Walker");
    Animator* animator = NewObjectWithInstanceID<Animator>(kMemBaseObject);
    // The flag and the avatar are set before the component is added, so it binds as an optimised
    // hierarchy from the start.
    animator->m_HasTransformHierarchy = false;
    animator->SetBuiltAvatar(chain.avatar);
    walker->GetGameObject().AddComponentInternal(animator);

    // The filler value shows which entries a call has written.
    uint16_t indices[3] = {0x7777, 0x7777, 0x7777};
    // The IDs are out of node order on purpose: 33, 11 and 22 belong to nodes 2, 0 and 1, and the
    // result must follow the order of the input.
    const uint32_t present[3] = {33, 11, 22};
    EXPECT_TRUE(module->GetSkinningBoneIndices(animator, present, 3, indices));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], 1);
    // An empty list of bones succeeds.
    EXPECT_TRUE(module->GetSkinningBoneIndices(animator, present, 0, indices));

    // The search stops at the first ID the skeleton lacks. 22 gives node 1, 99 is marked 0xFFFF,
    // and the third entry keeps its filler although 11 exists.
    const uint32_t broken[3] = {22, 99, 11};
    std::fill(indices, indices + 3, 0x7777);
    LoggedLines().clear();
    EXPECT_FALSE(module->GetSkinningBoneIndices(animator, broken, 3, indices));
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 0xFFFF);
    EXPECT_EQ(indices[2], 0x7777);
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0],
              "The input bones do not match the skeleton of the Avatar(NULL).\nPlease check if the Avatar is generated in optimized mode, or "
              "if the Avatar is valid for the attached SkinnedMeshRenderer.");
    // The address is compared, so the module must hand out the Animator's own fence and not a
    // copy.
    EXPECT_EQ(module->GetAnimatorJobFence(animator), &animator->GetJobFence());

    // Nothing written this frame: the bind pose, as world matrices or relative to the root bone.
    const uint16_t bones[2] = {2, 1};
    Matrix4x4f out[2];
    ASSERT_TRUE(module->ComputeSkeletonMatrices(animator, bones, 2, 0, nullptr, true, out));
    EXPECT_FLOAT_EQ(out[0].GetPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(out[0].GetPosition().z, 2.0f);
    EXPECT_FLOAT_EQ(out[1].GetPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(out[0].Get(3, 3), 1.0f);
    Matrix4x4f bind[2];
    bind[0].SetIdentity();
    bind[1].SetIdentity();
    // Entry (0, 3) is the x translation. Only the second bind matrix moves, so a mix-up between
    // bones would show.
    bind[1].Get(0, 3) = 5.0f;
    // Relative to node 1, node 2 loses the step up and keeps (0, 0, 2). Node 1 becomes the
    // identity, so its result is just its bind matrix, with x at 5.
    ASSERT_TRUE(module->ComputeSkeletonMatrices(animator, bones, 2, 1, bind, false, out));
    EXPECT_FLOAT_EQ(out[0].GetPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(out[0].GetPosition().z, 2.0f);
    EXPECT_FLOAT_EQ(out[1].GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(out[1].GetPosition().y, 0.0f);

    // An Animator with Transforms for its skeleton has no skinning bones.
    Animator* plain = AddAnimator(Make("Plain"));
    EXPECT_FALSE(module->GetSkinningBoneIndices(plain, present, 3, indices));
    DestroyAnimationModuleInterfaceForTesting(module);
}

TEST_F(Animators, AnOptimisedHierarchyWritesItsMatrixPoseAndItsExposedTransforms)
{
    memory::DezedazAllocator allocator(kMemAnimation);
    ChainAvatar chain(allocator);
    // Node 1 is the root's child "Body", so it is exposed.
    uint32_t* paths = static_cast<uint32_t*>(allocator.Allocate(sizeof(uint32_t) * 3, 4));
    // The root has path hash 0, and the others hash their path below the Animator. "Body/Tip" has
    // no Transform here, so node 2 shows up only in the matrix pose.
    paths[0] = 0;
    paths[1] = CRC32OfText("Body");
    paths[2] = CRC32OfText("Body/Tip");
    chain.avatar->pathHashCount = 3;
    chain.avatar->pathHashes.Set(paths);
    Transform* walker = Make("Walker");
    Transform* body = Make("Body", walker);
    // The start position differs from node 1's (0, 1, 0) on all three axes, so each coordinate
    // checked below proves a write.
    body->SetLocalPosition(Vector3f(5, 5, 5));
    walker->SetWorldPosition(Vector3f(3, 0, 0));
    walker->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<MoveProbe>(kMemBaseObject));
    TestAnimatorController* controller = TestAnimatorController::Create(OneState(), {ConstantClip("Hold", 0.7f)});
    Animator* animator = NewObjectWithInstanceID<Animator>(kMemBaseObject);
    animator->m_HasTransformHierarchy = false;
    animator->SetBuiltAvatar(chain.avatar);
    animator->m_Controller = PPtr<RuntimeAnimatorController>(controller);
    walker->GetGameObject().AddComponentInternal(animator);
    Frame({animator});
    EXPECT_EQ(animator->GetJobRuns(3), 1u);
    EXPECT_TRUE(animator->GetAvatarMemory()->m_SkeletonPoseOutputReady);
    // Node 0 is the Animator's own transform; node 2 lies two ahead of node 1.
    const SkeletonMatrixPose& pose = *animator->GetAvatarOutput()->outputMatrixPose;
    // The walker's world x of 3 carries down the chain, which puts node 2 at (3, 1, 2).
    EXPECT_FLOAT_EQ(pose.matrices[0].t.x, 3.0f);
    EXPECT_FLOAT_EQ(pose.matrices[2].t.x, 3.0f);
    EXPECT_FLOAT_EQ(pose.matrices[2].t.y, 1.0f);
    EXPECT_FLOAT_EQ(pose.matrices[2].t.z, 2.0f);
    EXPECT_FLOAT_EQ(body->GetLocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(body->GetLocalPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(body->GetLocalPosition().z, 0.0f);
    EXPECT_FLOAT_EQ(body->GetLocalRotation().w, 1.0f);
    // The Animator is destroyed while its avatar is still whole. The path table was allocated by
    // this test, so it is then detached and freed here, before the destructor of chain destroys
    // the avatar.
    DestroyObjectImmediate(animator);
    chain.avatar->pathHashes.Set(nullptr);
    chain.avatar->pathHashCount = 0;
    allocator.Deallocate(paths);
}

TEST_F(Animators, AHumanWithoutIKLayersRunsOnePoseOneIKAndOneWriteJobAFrame)
{
    memory::DezedazAllocator allocator(kMemAnimation);
    SampleHuman body = CreateSampleHuman(SampleHumanOptions(), allocator);
    // Passing the sample's human is what makes IsHuman() true. The avatar also refers to the
    // sample's skeleton and pose, so the sample has to outlive it.
    AvatarConstant* avatar = CreateAvatarConstant(body.skeleton, body.defaultPose, body.defaultPose, body.human, nullptr, -1, xform(), allocator);
    Transform* walker = Make("Walker");
    walker->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<MoveProbe>(kMemBaseObject));
    TestAnimatorController* controller = TestAnimatorController::Create(OneState(), {ConstantClip("Hold", 0.7f)});
    Animator* animator = NewObjectWithInstanceID<Animator>(kMemBaseObject);
    animator->SetBuiltAvatar(avatar);
    animator->m_Controller = PPtr<RuntimeAnimatorController>(controller);
    walker->GetGameObject().AddComponentInternal(animator);
    ASSERT_TRUE(animator->IsHuman());
    // The counters add up over frames, so comparing them with the frame number proves one job of
    // each kind per frame rather than one in total.
    for (uint32_t frame = 1; frame <= 2; ++frame)
    {
        Frame({animator});
        EXPECT_EQ(animator->GetJobRuns(0), frame);
        EXPECT_EQ(animator->GetJobRuns(1), frame);
        EXPECT_EQ(animator->GetJobRuns(2), frame);
        EXPECT_EQ(animator->GetJobRuns(3), frame);
    }
    // Users go before what they use: the Animator, then the avatar, then the sample body the
    // avatar was built from.
    DestroyObjectImmediate(animator);
    DestroyAvatarConstant(avatar, allocator);
    DestroySampleHuman(body, allocator);
}
}  // namespace animator_tests
