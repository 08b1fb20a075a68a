// The runtime's records: avatar constants and their per-animator records, controller memories
// and workspaces, and value arrays with their masks and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Animation/Dezedaz/Avatar.h"
#include "Runtime/Animation/Dezedaz/Controller.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Tests/Animation/DezedazTestSupport.h"

using namespace dezedaz;

namespace
{
// Builds a single chain: node 0 has parent -1 and node i has parent i - 1. Ids may repeat, and an
// empty list gives a skeleton without nodes. The caller destroys the result with the same
// allocator.
Skeleton* SkeletonWithIds(ExactAllocator& allocator, std::vector<uint32_t> ids)
{
    Skeleton* skeleton = CreateSkeleton(static_cast<uint32_t>(ids.size()), 0, allocator);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        skeleton->nodeHashes[i] = ids[i];
        skeleton->nodeList[i].parentNode = static_cast<int32_t>(i) - 1;
    }
    return skeleton;
}

// Constructs a T in the arena's raw storage. Records made this way are not destroyed one by one;
// they last as long as the arena, which must therefore outlive whatever reads them.
template<class T>
T* Carve(dezedaz::memory::Allocator& arena)
{
    return new (arena.Allocate(sizeof(T), alignof(T))) T();
}

// Fills a counted list of offset pointers. The slots are set where they will stay, in the arena,
// because an offset pointer is tied to its own address. The items themselves are not copied, so
// they must live in the same arena if the whole is to be moved as one block.
template<class T>
void SetArray(dezedaz::memory::Allocator& arena, uint32_t& count, OffsetPtr<OffsetPtr<T>>& list, std::vector<T*> items)
{
    count = static_cast<uint32_t>(items.size());
    OffsetPtr<T>* slots = static_cast<OffsetPtr<T>*>(arena.Allocate(sizeof(OffsetPtr<T>) * items.size(), 8));
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The arena returns raw memory, so a slot has to be constructed before Set can be called
        // on it.
        new (slots + i) OffsetPtr<T>();
        slots[i].Set(items[i]);
    }
    // An empty list is stored as null with count 0, whatever the arena returned for zero bytes.
    list.Set(items.empty() ? nullptr : slots);
}

// Describes the layout of a value array. The entries are copied into the arena, so the vector may
// go away afterwards; with no entries the pointer is null and the count 0.
ValueArrayConstant* ConstantOf(dezedaz::memory::Allocator& arena, std::vector<ValueConstant> entries)
{
    ValueArrayConstant* constant = Carve<ValueArrayConstant>(arena);
    constant->m_Count = static_cast<uint32_t>(entries.size());
    ValueConstant* data = static_cast<ValueConstant*>(arena.Allocate(sizeof(ValueConstant) * entries.size(), 4));
    std::copy(entries.begin(), entries.end(), data);
    constant->m_ValueArray.Set(entries.empty() ? nullptr : data);
    return constant;
}

// The index counts within the group of the type, not over the whole list: a float 0 and an int 0
// can stand side by side. Bools and triggers share one group, so their indices must not collide.
// The id comes last here but first in the record.
ValueConstant Entry(uint32_t type, uint32_t index, uint32_t id = 0)
{
    return ValueConstant{id, 0, type, index};
}

// A machine without states, enough for tests that size or start memories. The start state is
// stored as given and need not name an existing state.
StateMachineConstant* Machine(dezedaz::memory::Allocator& arena, uint32_t motionSets, uint32_t startState = 0)
{
    StateMachineConstant* machine = Carve<StateMachineConstant>(arena);
    machine->motionSlotCount = motionSets;
    machine->startState = startState;
    return machine;
}
}  // namespace

TEST(AvatarRecords, HumanNodesMapToTheFirstAvatarNodeOfTheirIdOrToMinusOne)
{
    ExactAllocator allocator;
    // Id 20 occurs twice in the avatar, and id 40 further down exists in the body alone; these are
    // the duplicate and the missing case.
    Skeleton* avatar = SkeletonWithIds(allocator, {10, 20, 20, 30});
    Skeleton* body = SkeletonWithIds(allocator, {20, 40, 30});
    Human* human = CreateHuman(body, nullptr, allocator);
    AvatarConstant* constant = CreateAvatarConstant(avatar, nullptr, nullptr, human, nullptr, -1, xform(), allocator);
    ASSERT_TRUE(IsHuman(*constant));
    ASSERT_EQ(constant->bodyToAvatarCount, 3u);
    // Body node 0 has id 20 and takes avatar node 1, the first of the two; 40 has no partner; 30
    // is found at avatar node 3.
    const int32_t bodyToAvatar[3] = {1, -1, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(constant->bodyToAvatarNode[i], bodyToAvatar[i]) << i;
    ASSERT_EQ(constant->avatarToBodyCount, 4u);
    // The reverse map mirrors the forward one and does no search of its own. Avatar node 2 also
    // has id 20, but no body node was mapped to it, so it gets -1.
    const int32_t avatarToBody[4] = {-1, 0, -1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(constant->avatarToBodyNode[i], avatarToBody[i]) << i;
    EXPECT_EQ(constant->motionNodeIndex, -1);
    EXPECT_EQ(constant->motionChainToAvatarCount, 0u);

    // A human avatar with its skeleton: three body poses in the workspace, two human poses and a
    // motion output in the output.
    AvatarEvalWorkspace* workspace = CreateAvatarEvalWorkspace(*constant, allocator);
    ASSERT_NE(workspace->bodyLocalPose, nullptr);
    EXPECT_EQ(workspace->bodyGlobalPose->nodeCount, 3u);
    ASSERT_NE(workspace->bodyScratchPose, nullptr);
    // The last of the three body nodes, which shows that the pose is initialised to its end.
    ExpectIdentity(workspace->bodyScratchPose->transforms[2]);
    // The flags ask for a transform pose and no motion output. The motion output is made all the
    // same because the avatar is human.
    AvatarOutput* output = CreateAvatarOutput(*constant, true, false, allocator);
    ASSERT_NE(output->outputPose, nullptr);
    EXPECT_EQ(output->outputPose->nodeCount, 4u);
    EXPECT_EQ(output->outputMatrixPose, nullptr);
    EXPECT_NE(output->motion, nullptr);
    EXPECT_NE(output->basePose, nullptr);
    EXPECT_NE(output->finalPose, nullptr);
    // Records are given back in the reverse order of their making, so nothing is destroyed while a
    // record built on it is still alive.
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarEvalWorkspace(workspace, allocator);
    DestroyAvatarConstant(constant, allocator);
    DestroyHuman(human, allocator);
    DestroySkeleton(body, allocator);
    DestroySkeleton(avatar, allocator);
}

TEST(AvatarRecords, AHumanSkeletonWithoutNodesBehavesAsGeneric)
{
    ExactAllocator allocator;
    Skeleton* avatar = SkeletonWithIds(allocator, {10, 20});
    // The human record exists but its skeleton has no nodes, so having a human is not enough to
    // count as one.
    Skeleton* body = SkeletonWithIds(allocator, {});
    Human* human = CreateHuman(body, nullptr, allocator);
    AvatarConstant* constant = CreateAvatarConstant(avatar, nullptr, nullptr, human, nullptr, -1, xform(), allocator);
    EXPECT_FALSE(IsHuman(*constant));
    EXPECT_EQ(constant->bodyToAvatarCount, 0u);
    // Both maps are absent, not filled with -1, so a reader has to go by the counts.
    EXPECT_TRUE(constant->bodyToAvatarNode.IsNull());
    EXPECT_EQ(constant->avatarToBodyCount, 0u);
    EXPECT_TRUE(constant->avatarToBodyNode.IsNull());
    AvatarEvalWorkspace* workspace = CreateAvatarEvalWorkspace(*constant, allocator);
    EXPECT_EQ(workspace->bodyLocalPose, nullptr);
    EXPECT_EQ(workspace->bodyGlobalPose, nullptr);
    EXPECT_EQ(workspace->bodyScratchPose, nullptr);
    ExpectIdentity(workspace->nextAvatarTransform);
    // With the transform flag false the skeleton's pose comes out as matrices, and being treated
    // as generic it gets no human poses and no motion output.
    AvatarOutput* output = CreateAvatarOutput(*constant, false, false, allocator);
    EXPECT_EQ(output->basePose, nullptr);
    EXPECT_EQ(output->finalPose, nullptr);
    EXPECT_EQ(output->motion, nullptr);
    ASSERT_NE(output->outputMatrixPose, nullptr);
    // The second node's matrix has the x axis of an identity matrix, so the matrices are
    // initialised too.
    EXPECT_EQ(output->outputMatrixPose->matrices[1].x, float4(1, 0, 0, 0));
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarEvalWorkspace(workspace, allocator);
    DestroyAvatarConstant(constant, allocator);
    DestroyHuman(human, allocator);
    DestroySkeleton(body, allocator);
    DestroySkeleton(avatar, allocator);
}

TEST(AvatarRecords, TheDefaultAvatarHasNoSkeletonPoseAndAMotionOutputOnlyWhenAsked)
{
    ExactAllocator allocator;
    // All parts are null. The two loops below then show that the transform flag makes no
    // difference without a skeleton, while the motion flag alone decides about the motion output.
    AvatarConstant* constant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    EXPECT_TRUE(constant->m_AvatarSkeleton.IsNull());
    ExpectIdentity(constant->motionNodeTransform);
    for (bool transformPose : {false, true})
    {
        for (bool motion : {false, true})
        {
            AvatarOutput* output = CreateAvatarOutput(*constant, transformPose, motion, allocator);
            EXPECT_EQ(output->outputPose, nullptr);
            EXPECT_EQ(output->outputMatrixPose, nullptr);
            EXPECT_EQ(output->motion != nullptr, motion) << transformPose;
            if (motion)
                ExpectIdentity(output->motion->m_PrevMotionX);
            // The parts never made reach the allocator as null, which ignores them.
            const int before = allocator.nullDeallocations;
            DestroyAvatarOutput(output, allocator);
            // The allocator counts calls with null. Making the motion output turns one of the
            // three null calls into a real one, which leaves two.
            EXPECT_EQ(allocator.nullDeallocations - before, motion ? 2 : 3);
        }
    }
    AvatarMemory* memory = CreateAvatarMemory(*constant, allocator);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    // The avatar memory starts with this flag at 1, whereas a fresh controller memory starts with
    // its own at 0.
    EXPECT_EQ(memory->m_FirstEval, 1);
    EXPECT_EQ(memory->m_SkeletonPoseOutputReady, 0);
    ExpectIdentity(memory->m_RightFootX);
    AvatarInput* input = CreateAvatarInput(*constant, allocator);
    EXPECT_EQ(input->matchTargetIndex, -1);
    EXPECT_EQ(input->matchTargetTime, 1.0f);
    EXPECT_EQ(input->timeStep, 0.0f);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarConstant(constant, allocator);
    // Destroying null is allowed for both records, so callers need no check.
    DestroyAvatarConstant(nullptr, allocator);
    DestroyAvatarOutput(nullptr, allocator);
}

TEST(AvatarRecords, AGenericRootMotionNodeMapsItsChainOntoTheAvatar)
{
    ExactAllocator allocator;
    Skeleton* avatar = SkeletonWithIds(allocator, {10, 20, 30});
    // The chain shares ids 10 and 30 with the avatar, at nodes 0 and 2. Id 50 is unknown there and
    // maps to -1.
    Skeleton* chain = SkeletonWithIds(allocator, {10, 30, 50});
    xform nodeTransform;
    nodeTransform.t = float4(0, 1, 0, 0);
    // The node index 2 and its transform are handed over directly and stored unchanged; the
    // constant does not derive them from the chain.
    AvatarConstant* constant = CreateAvatarConstant(avatar, nullptr, nullptr, nullptr, chain, 2, nodeTransform, allocator);
    EXPECT_EQ(constant->motionNodeIndex, 2);
    EXPECT_EQ(constant->motionNodeTransform.t, float4(0, 1, 0, 0));
    ASSERT_EQ(constant->motionChainToAvatarCount, 3u);
    EXPECT_EQ(constant->motionChainToAvatarNode[0], 0);
    EXPECT_EQ(constant->motionChainToAvatarNode[1], 2);
    EXPECT_EQ(constant->motionChainToAvatarNode[2], -1);
    // A root-motion node gets a motion output without being asked.
    AvatarOutput* output = CreateAvatarOutput(*constant, false, false, allocator);
    EXPECT_NE(output->motion, nullptr);
    EXPECT_NE(output->outputMatrixPose, nullptr);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarConstant(constant, allocator);
    DestroySkeleton(chain, allocator);
    DestroySkeleton(avatar, allocator);
}

TEST(AvatarRecords, NodeStatesHoldWhatTheirFlagsAskAndCopyThroughTheMask)
{
    ExactAllocator allocator;
    ImageArena arena(1024);
    const ValueArrayConstant* constant = ConstantOf(arena, {Entry(kFloatType, 0), Entry(kFloatType, 1), Entry(kBoolType, 0)});
    // A row gives the arguments and then the parts expected from them. The motion part appears for
    // a nonzero flag or a human, the final pose for a human, and the extra pose for a human unless
    // the fourth argument forbids it.
    struct Case
    {
        uint32_t motionFlags;
        bool human;
        uint32_t noExtraPose;
        bool motion, finalPose, extraPose;
    } cases[] = {{0, false, 0, false, false, false}, {1, false, 0, true, false, false}, {0, true, 0, true, true, true}, {0, true, 1, true, true, false}};
    for (const Case& c : cases)
    {
        AnimationNodeState* state = CreateAnimationNodeState(constant, c.motionFlags, c.human, c.noExtraPose, allocator);
        // Values and written mask are both made from the same constant, so their float groups have
        // the same size.
        EXPECT_EQ(state->genericValues->m_FloatCount, 2u);
        EXPECT_EQ(state->writtenMask->m_FloatCount, 2u);
        EXPECT_EQ(state->motion != nullptr, c.motion);
        EXPECT_EQ(state->finalPose != nullptr, c.finalPose);
        EXPECT_EQ(state->extraPose != nullptr, c.extraPose);
        DestroyAnimationNodeState(state, allocator);
    }

    // These arguments give both states all the optional parts, so the copy below has a source and
    // a target for each.
    AnimationNodeState* source = CreateAnimationNodeState(constant, 1, true, 0, allocator);
    AnimationNodeState* destination = CreateAnimationNodeState(constant, 1, true, 0, allocator);
    source->genericValues->m_FloatValues[1] = 4.0f;
    source->writtenMask->m_FloatValues[1] = 1;
    source->motion->m_Velocity = float4(1, 0, 0, 0);
    source->finalPose->m_DoFArray[0] = 0.5f;
    source->finalPose->m_DoFArray[1] = 0.75f;
    source->extraPose->m_DoFArray[1] = 0.25f;
    HumanPoseMask mask = FullHumanPoseMask();
    // One degree of freedom is masked out. The source holds 0.5 there and the target must keep its
    // initial 0, while the next one, at 0.75, goes across.
    mask.Set(kMaskDoFStartIndex + 0, false);
    CopyAnimationNodeState(*source, *destination, 1, true, mask);
    EXPECT_EQ(destination->genericValues->m_FloatValues[1], 4.0f);
    // The written flags travel with the values, so the target knows that float 1 was written.
    EXPECT_EQ(destination->writtenMask->m_FloatValues[1], 1);
    EXPECT_EQ(destination->motion->m_Velocity, float4(1, 0, 0, 0));
    EXPECT_EQ(destination->finalPose->m_DoFArray[0], 0.0f);
    EXPECT_EQ(destination->finalPose->m_DoFArray[1], 0.75f);
    EXPECT_EQ(destination->extraPose->m_DoFArray[1], 0.25f);
    DestroyAnimationNodeState(source, allocator);
    DestroyAnimationNodeState(destination, allocator);
    DestroyAnimationNodeState(nullptr, allocator);
}

TEST(ControllerRecords, AControllerWithoutParametersHasSixEmptyGroupsAndNoTriggerArray)
{
    ExactAllocator allocator;
    ImageArena arena(4096);
    ControllerConstant* constant = Carve<ControllerConstant>(arena);
    // One machine with one motion set, but neither parameters nor layers are set on the constant.
    SetArray(arena, constant->machineCount, constant->machines, {Machine(arena, 1, 0)});
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    const ValueArray& values = *memory->m_Values;
    // The sum is 0 only if all six unsigned counts are 0. The value array itself exists even so,
    // and its group pointers are null.
    EXPECT_EQ(values.m_BoolCount + values.m_IntCount + values.m_FloatCount + values.m_PositionCount + values.m_QuaternionCount + values.m_ScaleCount, 0u);
    EXPECT_TRUE(values.m_BoolValues.IsNull());
    EXPECT_TRUE(values.m_ScaleValues.IsNull());
    EXPECT_EQ(memory->m_LayerCount, 0u);
    EXPECT_TRUE(memory->m_LayerWeights.IsNull());
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    EXPECT_EQ(workspace->triggersToReset, nullptr);
    EXPECT_EQ(workspace->machineCount, 1u);
    // This depends on the machine's motion set and not on parameters, so it is made although the
    // trigger array is not.
    ASSERT_NE(workspace->motionSlotWeights, nullptr);
    EXPECT_EQ(workspace->motionSlotWeights[0], 0.0f);
    EXPECT_EQ(workspace->machineOutputs[0]->leaveMessages, 128u);
    EXPECT_EQ(workspace->machineOutputs[0]->enterMessages, 128u);
    ControllerInput* input = CreateControllerInput(*constant, allocator);
    EXPECT_EQ(input->speed, 1.0f);
    // Goto requests are made per layer, and here there are no layers.
    EXPECT_EQ(input->gotoRequests, nullptr);
    DestroyControllerInput(input, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
}

TEST(ControllerRecords, StateMachineMemoriesStartAtTheirStartStateWithAnAutoWeightPerMotionSet)
{
    ExactAllocator allocator;
    ImageArena arena(4096);
    // Zero sets checks that the weight array is left null, two that both weights are there and
    // cleared.
    for (uint32_t motionSets : {0u, 2u})
    {
        StateMachineMemory* memory = CreateStateMachineMemory(*Machine(arena, motionSets, 3), allocator);
        EXPECT_EQ(memory->m_MotionSetCount, motionSets);
        EXPECT_EQ(memory->m_MotionSetAutoWeightArray.IsNull(), motionSets == 0);
        if (motionSets != 0)
        {
            EXPECT_EQ(memory->m_MotionSetAutoWeightArray[1], 0.0f);
        }
        // The start state becomes the current one, while both transition indices begin at -1, so
        // no transition is under way.
        EXPECT_EQ(memory->m_CurrentStateIndex, 3u);
        EXPECT_EQ(memory->m_TransitionIndex, -1);
        EXPECT_EQ(memory->m_TransitionSourceStateIndex, -1);
        EXPECT_EQ(memory->m_TransitionType, 1u);
        EXPECT_EQ(memory->m_InTransition, 0);
        DestroyStateMachineMemory(memory, allocator);
    }
    // No state machine with a motion set: no motion set weights.
    ControllerConstant* constant = Carve<ControllerConstant>(arena);
    // The machine is there but brings zero motion sets, so it adds nothing to the weight array.
    SetArray(arena, constant->machineCount, constant->machines, {Machine(arena, 0)});
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    EXPECT_EQ(workspace->motionSlotWeights, nullptr);
    DestroyControllerWorkspace(workspace, allocator);
}

TEST(ControllerRecords, FewerDefaultsThanParametersLeaveTheRestAtTheirGroupsInitialValue)
{
    ExactAllocator allocator;
    ImageArena arena(4096);
    ControllerConstant* constant = Carve<ControllerConstant>(arena);
    // Three floats, one quaternion and two entries in the bool group, the second of them a
    // trigger.
    constant->parameters.Set(ConstantOf(arena, {Entry(kFloatType, 0), Entry(kFloatType, 1), Entry(kFloatType, 2), Entry(kQuaternionType, 0),
                                                Entry(kBoolType, 0), Entry(kTriggerType, 1)}));
    // The defaults have their own, shorter layout: one float and one bool. They are made in the
    // arena since the constant refers to them by an offset pointer.
    ValueArray* defaults = CreateValueArray(ConstantOf(arena, {Entry(kFloatType, 0), Entry(kBoolType, 0)}), arena);
    defaults->m_FloatValues[0] = 5.0f;
    defaults->m_BoolValues[0] = 1;
    constant->defaultValues.Set(defaults);
    LayerConstant* base = Carve<LayerConstant>(arena);
    base->initialWeight = 1.0f;
    LayerConstant* upper = Carve<LayerConstant>(arena);
    upper->initialWeight = 0.25f;
    SetArray(arena, constant->m_LayerCount, constant->m_LayerArray, {base, upper});
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    const ValueArray& values = *memory->m_Values;
    ASSERT_EQ(values.m_FloatCount, 3u);
    // Float 0 has a default and takes 5; floats 1 and 2 have none and keep 0.
    EXPECT_EQ(values.m_FloatValues[0], 5.0f);
    EXPECT_EQ(values.m_FloatValues[1], 0.0f);
    EXPECT_EQ(values.m_FloatValues[2], 0.0f);
    ASSERT_EQ(values.m_QuaternionCount, 1u);
    // With no default a quaternion starts as the identity, not as zeros.
    EXPECT_EQ(values.m_QuaternionValues[0], float4(0, 0, 0, 1));
    ASSERT_EQ(values.m_BoolCount, 2u);
    EXPECT_EQ(values.m_BoolValues[0], 1);
    // This is the trigger, which had no default and so starts unset.
    EXPECT_EQ(values.m_BoolValues[1], 0);
    ASSERT_EQ(memory->m_LayerCount, 2u);
    // The weights are taken over from the layer constants in layer order.
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    EXPECT_EQ(memory->m_FirstEval, 0u);
    // The bool and the trigger each get a byte to reset; each layer a goto request.
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    ASSERT_NE(workspace->triggersToReset, nullptr);
    EXPECT_EQ(workspace->triggersToReset[1], 0);
    ControllerInput* input = CreateControllerInput(*constant, allocator);
    EXPECT_EQ(input->gotoRequestCount, 2u);
    EXPECT_EQ(input->gotoRequests[1].stateId, 0u);
    DestroyControllerInput(input, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
}

TEST(ControllerRecords, AMemoryImageCopiedToAnotherAlignedAddressReadsTheSame)
{
    ImageArena constants(4096);
    ControllerConstant* constant = Carve<ControllerConstant>(constants);
    constant->parameters.Set(ConstantOf(constants, {Entry(kFloatType, 0), Entry(kPositionType, 0)}));
    // The two machines differ in motion sets and start state, so a mix-up between their memories
    // would show.
    SetArray(constants, constant->machineCount, constant->machines, {Machine(constants, 2, 1), Machine(constants, 1, 4)});
    LayerConstant* layer = Carve<LayerConstant>(constants);
    layer->initialWeight = 0.5f;
    SetArray(constants, constant->m_LayerCount, constant->m_LayerArray, {layer});

    // The memory is built straight into an arena, which keeps all its parts in one block that can
    // be copied byte for byte.
    ImageArena image(4096);
    ControllerMemory* memory = CreateControllerMemory(*constant, image);
    memory->m_Values->m_FloatValues[0] = 2.5f;
    memory->m_Values->m_PositionValues[0] = float4(1, 2, 3, 0);
    memory->m_StateMachineMemory[1]->m_CurrentStatePreviousTime = 0.75f;
    // The record need not be the first thing in the block, so its distance from the base is kept
    // and applied to the copy.
    const size_t offset = static_cast<size_t>(reinterpret_cast<uint8_t*>(memory) - image.Base());

    ImageArena moved(4096);
    std::memcpy(moved.Base(), image.Base(), image.Used());
    // The old block is overwritten, so a pointer that still led back to it would read 0xEE bytes
    // instead of the expected values.
    std::memset(image.Base(), 0xEE, image.Used());
    const ControllerMemory& copy = *reinterpret_cast<const ControllerMemory*>(moved.Base() + offset);
    // Tells whether an address lies in the new block. The value tests alone could not prove that
    // the offset pointers moved along with the copy.
    const auto inside = [&moved](const void* p) { return p >= moved.Base() && p < moved.Base() + 4096; };
    ASSERT_EQ(copy.m_StateMachineCount, 2u);
    ASSERT_TRUE(inside(copy.m_StateMachineMemory.Get()));
    EXPECT_EQ(copy.m_StateMachineMemory[0]->m_CurrentStateIndex, 1u);
    EXPECT_EQ(copy.m_StateMachineMemory[0]->m_MotionSetCount, 2u);
    EXPECT_EQ(copy.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[1], 0.0f);
    EXPECT_EQ(copy.m_StateMachineMemory[1]->m_CurrentStateIndex, 4u);
    EXPECT_EQ(copy.m_StateMachineMemory[1]->m_CurrentStatePreviousTime, 0.75f);
    EXPECT_EQ(copy.m_LayerWeights[0], 0.5f);
    ASSERT_TRUE(inside(copy.m_Values.Get()));
    EXPECT_EQ(copy.m_Values->m_FloatValues[0], 2.5f);
    EXPECT_EQ(copy.m_Values->m_PositionValues[0], float4(1, 2, 3, 0));
    EXPECT_TRUE(inside(copy.m_Values->m_PositionValues.Get()));
    // Vectors need 16-byte alignment. A byte copy keeps their distance from the base, so this
    // holds when the new base is aligned like the old one.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.m_Values->m_PositionValues.Get()) % 16, 0u);
}

TEST(ControllerRecords, WorkspacesSizeTheirBlendTreeRecordsByTheLargestTree)
{
    ExactAllocator allocator;
    ImageArena arena(8192);
    // Makes a tree from the child counts of its nodes, listed in one flat array. The number of
    // nodes is the length of that list: {2, 0, 0} is a root with two leaves, three nodes in all.
    const auto tree = [&arena](std::vector<uint32_t> childCounts) {
        BlendTreeConstant* blendTree = Carve<BlendTreeConstant>(arena);
        std::vector<BlendTreeNodeConstant*> nodes;
        for (uint32_t children : childCounts)
        {
            BlendTreeNodeConstant* node = Carve<BlendTreeNodeConstant>(arena);
            node->childCount = children;
            nodes.push_back(node);
        }
        SetArray(arena, blendTree->nodeCount, blendTree->nodeList, nodes);
        return blendTree;
    };
    StateConstant* state = Carve<StateConstant>(arena);
    // Tree 0 has three nodes and tree 1 has five, so the size found below tells which of them was
    // counted.
    SetArray(arena, state->treeCount, state->treeList, {tree({2, 0, 0}), tree({4, 0, 0, 0, 0})});
    // Motion set 0 plays tree 0, set 1 none: tree 1 is not counted.
    int32_t* slots = static_cast<int32_t*>(arena.Allocate(8, 4));
    // Slot i holds the tree that motion set i plays, with -1 for none.
    slots[0] = 0;
    slots[1] = -1;
    state->treeSlots.Set(slots);
    state->treeSlotCount = 2;
    StateMachineConstant* machine = Machine(arena, 2);
    SetArray(arena, machine->stateCount, machine->stateList, {state});
    // 3 and not 5: the search goes through the slots of the state, not through its tree list.
    EXPECT_EQ(LargestBlendTreeNodeCount(*machine), 3u);
    ControllerConstant* constant = Carve<ControllerConstant>(arena);
    SetArray(arena, constant->machineCount, constant->machines, {machine});
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    const MotionSlotScratch& scratch = *workspace->machineWorkspaces[0]->slotScratch;
    ASSERT_EQ(scratch.motionSetCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // Both motion sets get room for three nodes, set 1 included, although it plays no tree.
        EXPECT_EQ(scratch.outputs[i]->capacity, 3u);
        EXPECT_EQ(scratch.outputs[i]->clips[2].timeScale, 1.0f);
        EXPECT_EQ(scratch.workspaces[i]->count, 3u);
        EXPECT_EQ(scratch.inputs[i]->values, nullptr);
    }
    DestroyControllerWorkspace(workspace, allocator);
}

TEST(ControllerRecords, AClipSetIsMadeEmptyAndGivesBackWhatItsEntriesOwn)
{
    ExactAllocator allocator;
    // The numbers ask for two clips, one mask and three index map entries.
    ControllerClipSet* set = CreateControllerClipSet(2, 1, 3, allocator);
    EXPECT_EQ(set->clipCount, 2u);
    EXPECT_EQ(set->clipEntries[1].clip, nullptr);
    EXPECT_EQ(set->clipEntries[1].curveCount, 0);
    ASSERT_EQ(set->indexMapCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(set->indexMap[i], -1);
    EXPECT_EQ(set->maskList[0], nullptr);
    EXPECT_EQ(set->valueLayout, nullptr);
    EXPECT_EQ(set->gravityWeightIndex, -1);
    EXPECT_EQ(set->integerStride, -1);
    EXPECT_EQ(set->flagBits, 0u);
    // What a filler hangs on it is given back with it: every map, the Euler ones too.
    set->clipEntries[0].positionMap = static_cast<int16_t*>(allocator.Allocate(12, 2));
    set->clipEntries[0].eulerRotationMap = static_cast<int16_t*>(allocator.Allocate(2, 2));
    set->clipEntries[0].eulerRotationOrder = static_cast<int16_t*>(allocator.Allocate(2, 2));
    set->clipEntries[1].objectReferenceMap = static_cast<int16_t*>(allocator.Allocate(12, 2));
    // The mask and the layout are records with blocks of their own, so the set has to release
    // these as well.
    set->maskList[0] = CreateValueArrayMask(nullptr, allocator);
    set->valueLayout = CreateValueArrayConstant(kFloatType, 2, allocator);
    DestroyControllerClipSet(set, allocator);
    // Checked right after the destroy call: a map, mask or layout left behind would show as a live
    // block.
    EXPECT_EQ(allocator.Live(), 0u);
    DestroyControllerClipSet(nullptr, allocator);
}

TEST(ValueArrays, BoolsAndTriggersShareTheBoolGroupWhichMasksLeaveEmpty)
{
    ExactAllocator allocator;
    ImageArena arena(1024);
    // Three entries fall into the bool group, two bools and one trigger between them. The last
    // entry has a type that adds to none of the groups checked below.
    const ValueArrayConstant* constant = ConstantOf(arena, {Entry(kBoolType, 0), Entry(kTriggerType, 1), Entry(kBoolType, 2), Entry(kPositionType, 0),
                                                            Entry(kScaleType, 0), Entry(kInt32Type, 0), Entry(10, 0)});
    ValueArray* values = CreateValueArray(constant, allocator);
    EXPECT_EQ(values->m_BoolCount, 3u);
    EXPECT_EQ(values->m_IntCount, 1u);
    EXPECT_EQ(values->m_FloatCount, 0u);
    EXPECT_TRUE(values->m_FloatValues.IsNull());
    EXPECT_EQ(values->m_PositionValues[0], float4(0, 0, 0, 0));
    // Scales start at 1 and positions at 0, so an untouched entry has no effect as a transform.
    EXPECT_EQ(values->m_ScaleValues[0], float4(1, 1, 1, 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_ScaleValues.Get()) % 16, 0u);
    ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
    EXPECT_EQ(mask->m_BoolCount, 0u);
    EXPECT_TRUE(mask->m_BoolValues.IsNull());
    EXPECT_EQ(mask->m_PositionCount, 1u);
    // A new mask starts with its flags cleared, so a masked copy copies nothing until they are
    // filled.
    EXPECT_EQ(mask->m_IntValues[0], 0);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
    EXPECT_EQ(weights->m_BoolCount, 0u);
    EXPECT_EQ(weights->m_ScaleCount, 1u);
    FillValueArrayWeight(*weights, 0.5f);
    EXPECT_EQ(weights->m_ScaleValues[0], 0.5f);
    // With no bool flags, a masked copy copies no bool.
    ValueArray* target = CreateValueArray(constant, allocator);
    values->m_BoolValues[0] = 1;
    values->m_IntValues[0] = 7;
    // All flags the mask has are set, yet bool 0 stays 0 in the target while the int arrives as 7.
    // Bools need a copy without a mask.
    FillValueArrayMask(*mask, true);
    CopyValueArrayMasked(*values, *target, *mask);
    EXPECT_EQ(target->m_BoolValues[0], 0);
    EXPECT_EQ(target->m_IntValues[0], 7);
    DestroyValueArray(target, allocator);
    DestroyValueArrayWeight(weights, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArray(nullptr, allocator);
}

TEST(ValueArrays, CopyingIntoASmallerArrayCopiesItsCountsOnly)
{
    ExactAllocator allocator;
    ImageArena arena(1024);
    // The two arrays differ in opposite directions: the source has more floats, the target more
    // ints.
    ValueArray* large = CreateValueArray(ConstantOf(arena, {Entry(kFloatType, 0), Entry(kFloatType, 1), Entry(kFloatType, 2), Entry(kInt32Type, 0)}), allocator);
    ValueArray* small = CreateValueArray(ConstantOf(arena, {Entry(kFloatType, 0), Entry(kFloatType, 1), Entry(kInt32Type, 0), Entry(kInt32Type, 1)}), allocator);
    for (int i = 0; i < 3; ++i)
        large->m_FloatValues[i] = static_cast<float>(i + 1);
    large->m_IntValues[0] = 4;
    small->m_IntValues[1] = 9;
    // The number copied is the smaller count of each group: two of three floats, and one int for
    // two places. The target's second int has no source and keeps its 9.
    CopyValueArray(*large, *small);
    EXPECT_EQ(small->m_FloatValues[0], 1.0f);
    EXPECT_EQ(small->m_FloatValues[1], 2.0f);
    EXPECT_EQ(small->m_IntValues[0], 4);
    EXPECT_EQ(small->m_IntValues[1], 9);
    DestroyValueArray(large, allocator);
    DestroyValueArray(small, allocator);
}

TEST(ValueArrays, GatherAndScatterSkipUnmappedMismatchedAndOutOfGroupEntries)
{
    ExactAllocator allocator;
    ImageArena arena(2048);
    const ValueArrayConstant* from = ConstantOf(arena, {Entry(kFloatType, 0), Entry(kInt32Type, 0), Entry(kPositionType, 0), Entry(kFloatType, 1)});
    // The last entry names a float 40 that its group does not have.
    const ValueArrayConstant* to = ConstantOf(arena, {Entry(kFloatType, 1), Entry(kFloatType, 0), Entry(kPositionType, 0), Entry(kFloatType, 40)});
    ValueArray* source = CreateValueArray(from, allocator);
    source->m_FloatValues[0] = 1.5f;
    source->m_FloatValues[1] = 2.5f;
    source->m_IntValues[0] = 3;
    source->m_PositionValues[0] = float4(1, 2, 3, 0);
    ValueArray* gathered = CreateValueArray(to, allocator);
    // A value that no source entry holds, so it is plain that the entry was left alone and not
    // cleared.
    gathered->m_FloatValues[0] = -1.0f;
    // Entry 1 maps onto the int (another type), entry 2 is unmapped, entry 3 leaves its group;
    // a map value past the source's entries is no entry.
    const int32_t gatherMap[4] = {0, 1, -1, 3};
    GatherValueArray(*from, *source, *to, *gathered, gatherMap);
    EXPECT_EQ(gathered->m_FloatValues[1], 1.5f);
    EXPECT_EQ(gathered->m_FloatValues[0], -1.0f);
    EXPECT_EQ(gathered->m_PositionValues[0], float4(0, 0, 0, 0));
    // Entry 0 now points at 7, but the source has four entries, so float 1 keeps the 1.5 of the
    // first gather. Entry 2 is mapped this time, position onto position.
    const int32_t pastMap[4] = {7, -1, 2, -1};
    GatherValueArray(*from, *source, *to, *gathered, pastMap);
    EXPECT_EQ(gathered->m_FloatValues[1], 1.5f);

    ValueArray* scattered = CreateValueArray(to, allocator);
    // Here the map is read from the source's side: position i is a source entry, its value the
    // target entry. Source entry 0 goes to entry 1, which is float 0. The int aimed at entry 0 has
    // the wrong type, so float 1 stays 0, and source entry 3 is aimed at the float outside its
    // group.
    const int32_t scatterMap[4] = {1, 0, 2, 3};
    ScatterValueArray(*from, *source, *to, *scattered, scatterMap);
    EXPECT_EQ(scattered->m_FloatValues[0], 1.5f);
    EXPECT_EQ(scattered->m_FloatValues[1], 0.0f);
    EXPECT_EQ(scattered->m_PositionValues[0], float4(1, 2, 3, 0));
    DestroyValueArray(scattered, allocator);
    DestroyValueArray(gathered, allocator);
    DestroyValueArray(source, allocator);
}

TEST(ValueArrays, MaskOperationsOverTheFiveMaskedGroups)
{
    ExactAllocator allocator;
    ImageArena arena(1024);
    const ValueArrayConstant* constant = ConstantOf(arena, {Entry(kFloatType, 0), Entry(kFloatType, 1), Entry(kQuaternionType, 0), Entry(kInt32Type, 0)});
    ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
    ValueArrayMask* other = CreateValueArrayMask(constant, allocator);
    // The mask now holds 0 and 1 for the floats, 1 for the quaternion and 0 for the int.
    mask->m_FloatValues[1] = 1;
    mask->m_QuaternionValues[0] = 1;
    InvertValueArrayMask(*mask);
    EXPECT_EQ(mask->m_FloatValues[0], 1);
    EXPECT_EQ(mask->m_FloatValues[1], 0);
    EXPECT_EQ(mask->m_QuaternionValues[0], 0);
    EXPECT_EQ(mask->m_IntValues[0], 1);
    // A second inversion must restore the first state, which works because the flags are just 0 or
    // 1.
    InvertValueArrayMask(*mask);
    EXPECT_EQ(mask->m_FloatValues[0], 0);
    EXPECT_EQ(mask->m_FloatValues[1], 1);
    EXPECT_EQ(mask->m_QuaternionValues[0], 1);
    EXPECT_EQ(mask->m_IntValues[0], 0);

    FillValueArrayMask(*other, true);
    // With float 1 cleared, the And has one flag to take away; the others it leaves as they were,
    // since a set flag changes nothing.
    other->m_FloatValues[1] = 0;
    AndValueArrayMask(*mask, *other);
    EXPECT_EQ(mask->m_FloatValues[1], 0);
    EXPECT_EQ(mask->m_QuaternionValues[0], 1);
    // The target comes first here, unlike CopyValueArray, where the source does. Float 0 of the
    // other mask was 1 and must now be 0, which proves the direction.
    CopyValueArrayMask(*other, *mask);
    EXPECT_EQ(other->m_FloatValues[0], 0);
    EXPECT_EQ(other->m_QuaternionValues[0], 1);
    ClearValueArrayMask(*other);
    EXPECT_EQ(other->m_QuaternionValues[0], 0);
    DestroyValueArrayMask(other, allocator);
    DestroyValueArrayMask(mask, allocator);
}
