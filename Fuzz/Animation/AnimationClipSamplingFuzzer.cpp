// A stored animation clip in the native byte order over any bytes, read with the streamed reader;
// whatever muscle clip it holds is sampled as the animator samples it: every curve at the clip's
// start, middle and stop (all at once and one by one), the human pose of those values, the
// human motion transforms, and the root motion from normalised time 0.9 to 1.1 (across the loop
// seam when the clip loops), forwards and backwards, and the clip evaluated as a human clip (plain
// and mirrored) and retargeted onto the sample body with its IK pass. The clip's bindings are then merged into an
// animation set, bound to a fixed three-level hierarchy with a light and renderers, and the values
// read from it written back. With PALVO_FUZZ_WRITE_SEEDS set to a folder,
// the program writes every clip of the serialized file it is given as a seed there and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Animation/Dezedaz/ClipMuscle.h"
#include "Runtime/Animation/Dezedaz/HumanClip.h"
#include "Runtime/Animation/Dezedaz/HumanRetarget.h"
#include "Runtime/Animation/Dezedaz/SampleHuman.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
void SampleMuscleClip(const dezedaz::ClipMuscleConstant& muscle)
{
    using namespace dezedaz;
    const Clip& clip = *muscle.m_Clip;
    memory::DezedazAllocator allocator(kMemAnimation);
    const uint32_t count = ClipCurveCount(muscle);
    ClipMemory* memory = CreateClipMemory(clip, count, allocator);
    ClipOutput* output = CreateClipOutputForClip(clip, allocator);
    const float times[3] = {muscle.m_StartTime, 0.5f * (muscle.m_StartTime + muscle.m_StopTime), muscle.m_StopTime};
    float sum = 0.0f;
    HumanPose pose;
    for (float time : times)
    {
        EvaluateClip(clip, time, *memory, output->m_Values);
        for (uint32_t i = 0; i < count; ++i)
            sum += EvaluateClipCurve(clip, time, *memory, i) - output->m_Values[i];
        HumanPoseFromCurveValues(muscle, output->m_Values, output->m_Count, pose);
    }
    HumanPoseFromDeltaStart(muscle, muscle.m_ValueArrayDelta.Get(), muscle.m_ValueArrayDeltaCount, pose);
    MotionOutput motion;
    for (float speed : {1.0f, -1.0f})
    {
        ClipEvalInput input;
        input.m_PreviousTime = 0.9f;
        input.m_Time = 1.1f;
        input.m_Speed = speed;
        EvaluateClipRootMotion(muscle, input, motion, *memory);
        SampleHumanMotionTransforms(muscle, input, motion, *memory);
    }
    SampleHuman body = CreateSampleHuman(SampleHumanOptions(), allocator);
    SkeletonPose* local = CreateSkeletonPose(*body.skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*body.skeleton, allocator);
    SkeletonPose* scratch = CreateSkeletonPose(*body.skeleton, allocator);
    for (bool mirror : {false, true})
    {
        ClipEvalInput input;
        input.m_PreviousTime = 0.4f;
        input.m_Time = 0.6f;
        input.m_Mirror = mirror;
        input.m_TargetIndex = 4;
        input.m_TargetTime = 0.5f;
        EvaluateClip(clip, muscle.m_StartTime + 0.6f * (muscle.m_StopTime - muscle.m_StartTime), *memory, output->m_Values);
        SampleHumanMotionTransforms(muscle, input, motion, *memory);
        EvaluateHumanClip(muscle, input, output->m_Values, output->m_Count, motion, pose, *memory);
        HumanPose work;
        HumanPoseToSkeletonPose(*body.human, pose, nullptr, xform(), work, *local, *global);
        work.m_GoalArray[0].m_WeightT = work.m_GoalArray[2].m_WeightR = work.m_GoalArray[3].m_HintWeightT = 1.0f;
        work.m_LookAtWeight = float4(0.5f, 0.5f, 0.5f, 0.5f);
        work.m_LookAtPosition = pose.m_RootX.t;
        ComputeGlobalPose(*body.skeleton, *local, *global);
        SolveHumanIK(*body.human, work, *local, *global, *scratch);
        sum += local->transforms[1].q.w;
    }
    DestroySkeletonPose(scratch, allocator);
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(local, allocator);
    DestroySampleHuman(body, allocator);
    // Keeps the sampling from being optimised away.
    if (sum == 12345.678f && motion.m_DeltaTime == 12345.678f)
        std::fputc(' ', stderr);
    DestroyClipOutput(output, allocator);
    DestroyClipMemory(memory, allocator);
}

// Root, its child "Body" (a light and a sprite renderer) and Body's child "Hand" (a mesh renderer).
Transform* s_Root = nullptr;

Transform& TransformOf(Palvo::GameObject& go)
{
    return *static_cast<Transform*>(go.FindTransform());
}

void BuildHierarchy()
{
    Palvo::GameObject* root = CreateGameObjectWithName("Root");
    Palvo::GameObject* body = CreateGameObjectWithName("Body");
    Palvo::GameObject* hand = CreateGameObjectWithName("Hand");
    TransformOf(*body).SetParent(&TransformOf(*root));
    TransformOf(*hand).SetParent(&TransformOf(*body));
    Light* light = static_cast<Light*>(Object::Produce(Light::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    light->ResetToDefaults();
    body->AddComponentInternal(light);
    light->OnAfterLoad(0);
    body->AddComponentInternal(static_cast<Palvo::Component*>(Object::Produce(SpriteRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    hand->AddComponentInternal(renderer);
    renderer->SetMaterialCount(2);
    s_Root = &TransformOf(*root);
}

// What the animator does with a clip's bindings: merged, bound with the defaults read, written.
void BindToHierarchy(AnimationClip& clip)
{
    dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
    AnimationClip* clips[1] = {&clip};
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, 1, allocator);
    const dezedaz::AvatarConstant avatar;
    for (bool trim : {true, false})
    {
        AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, *s_Root, avatar, nullptr, trim, allocator);
        const dezedaz::ValueArray& values = *bound->values->values;
        WriteBoundTransforms(*bound, values, nullptr);
        WriteRootTransformValues(*bound, values, *s_Root, false);
        WriteBoundFloats(*bound, values);
        WriteBoundObjectReferences(*bound, values);
        DestroyAnimatorBoundSet(bound, allocator);
    }
    DestroyAnimationSetBindings(set, allocator);
}

std::vector<uint8_t> ReadWholeFile(const char* path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb"))
    {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Each clip object's bytes of the serialized file at path, one seed each.
int WriteClipSeeds(const char* folder, const char* path)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    SerializedFile* file = new SerializedFile();
    std::unique_ptr<CacheReaderBase> source(new MemoryCacheReader(bytes.data(), bytes.size(), 4096));
    int written = 0;
    if (file->OpenFromReader(std::move(source), ResourceImageSlots(), 0) == kSerializedFileOpened && !file->IsSwapped())
    {
        for (const ObjectEntry& entry : file->GetObjects())
        {
            if (entry.classID != AnimationClip::kClassID)
                continue;
            const size_t start = size_t(file->GetStartOffset()) + entry.byteStart;
            if (start + entry.byteSize > bytes.size())
                continue;
            const std::string name = std::string(folder) + "/seed-clip-" + std::to_string(entry.pathID);
            if (FILE* out = std::fopen(name.c_str(), "wb"))
            {
                std::fwrite(bytes.data() + start, 1, entry.byteSize, out);
                std::fclose(out);
                ++written;
            }
        }
    }
    file->Release();
    return written;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The modules start before the classes, which register their animation bindings with them.
    RunModuleStartupCallbacks();
    fuzz::StartObjectModel();
    BuildHierarchy();
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
        std::exit(*argc >= 2 && WriteClipSeeds(seeds, (*argv)[1]) > 0 ? 0 : 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectFromNonMainThread));
    MemoryCacheReader source(data, size, 256);
    StreamedReadTransfer transfer(kTransferSerializedFile, kMemAnimation);
    transfer.GetCache().InitRead(source, 0, size);
    clip->TransferStreamedRead(transfer);
    transfer.GetCache().End();
    // What a read leaves, finished or not, is sampled.
    if (const dezedaz::ClipMuscleConstant* muscle = clip->GetMuscleClip())
    {
        if (!muscle->m_Clip.IsNull())
            SampleMuscleClip(*muscle);
    }
    BindToHierarchy(*clip);
    DestroyObjectLowLevel(clip);
    return 0;
}
