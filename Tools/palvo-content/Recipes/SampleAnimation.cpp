// Level0's shared assets gain five animation clips with --animation-clips: "Slide" and "Spin" for
// the legacy component (Spin's rotation curve stored compressed; both get the default muscle clip
// when written), "Walk", "Hold", the looping root motion "Drift" and the humanoid "Nod" for the
// animator, with the muscle clips built here.
#include <cfloat>
#include <cstring>
#include <new>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ClipMuscle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
using dezedaz::memory::ChainedAllocator;

constexpr int32_t kMonoBehaviourClassID = 114;

template<class T>
T* CarveArray(ChainedAllocator& arena, uint32_t count)
{
    T* elements = static_cast<T*>(arena.Allocate(sizeof(T) * count, alignof(T)));
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// What to reserve for a muscle clip that took `used` bytes: the arena wants an allocation's
// alignment slack free beyond it.
uint32_t MuscleClipReservation(size_t used)
{
    return static_cast<uint32_t>((used + 15 + 15) & ~size_t(15));
}

// What a muscle clip takes when a write makes the default one: the record, an empty curve
// record and its empty value constant, carved as the write carves them.
uint32_t DefaultMuscleClipBytes()
{
    ChainedAllocator arena(65536);
    arena.Reserve(65536);
    const uint8_t* start = arena.GetCursor();
    arena.Allocate(sizeof(dezedaz::ClipMuscleConstant), alignof(dezedaz::ClipMuscleConstant));
    arena.Allocate(sizeof(dezedaz::Clip), alignof(dezedaz::Clip));
    arena.Allocate(sizeof(dezedaz::ValueArrayConstant), alignof(dezedaz::ValueArrayConstant));
    return MuscleClipReservation(static_cast<size_t>(arena.GetCursor() - start));
}

// Builds the muscle clip in the clip's arena, its arrays in the order a reader carves them, and
// stores what it took as the size to reserve.
struct MuscleClipBuilder
{
    AnimationClip& clip;
    dezedaz::ClipMuscleConstant* muscle;
    dezedaz::Clip* curves;
    const uint8_t* start;

    explicit MuscleClipBuilder(AnimationClip& owner) : clip(owner)
    {
        clip.m_MuscleClipSize = 65536;
        muscle = clip.GetOrCreateMuscleClip();
        start = reinterpret_cast<const uint8_t*>(muscle);
        curves = new (clip.GetMuscleClipMemory().Allocate(sizeof(dezedaz::Clip), alignof(dezedaz::Clip))) dezedaz::Clip();
        muscle->m_Clip.Set(curves);
    }
    // An empty value binding: the generic bindings say what the curves drive.
    void Binding() { curves->m_Binding.Set(dezedaz::CreateValueArrayConstant(0, 0, clip.GetMuscleClipMemory())); }
    void Constants(std::initializer_list<float> values)
    {
        float* data = CarveArray<float>(clip.GetMuscleClipMemory(), static_cast<uint32_t>(values.size()));
        std::copy(values.begin(), values.end(), data);
        curves->m_ConstantClip.data.Set(data);
        curves->m_ConstantClip.m_DataCount = static_cast<uint32_t>(values.size());
    }
    void Streamed(std::initializer_list<float> words, uint32_t curveCount)
    {
        uint32_t* data = CarveArray<uint32_t>(clip.GetMuscleClipMemory(), static_cast<uint32_t>(words.size()));
        uint32_t* out = data;
        for (float word : words)
            std::memcpy(out++, &word, 4);
        curves->m_StreamedClip.data.Set(data);
        curves->m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
        curves->m_StreamedClip.curveCount = curveCount;
    }
    // The curve that animates an attribute position (see ClipMuscleAttributes.h).
    void Index(int position, int32_t curve) { muscle->m_IndexArray[position] = curve; }
    void Deltas(std::initializer_list<dezedaz::ValueDelta> deltas)
    {
        dezedaz::ValueDelta* data = CarveArray<dezedaz::ValueDelta>(clip.GetMuscleClipMemory(), static_cast<uint32_t>(deltas.size()));
        std::copy(deltas.begin(), deltas.end(), data);
        muscle->m_ValueArrayDelta.Set(data);
        muscle->m_ValueArrayDeltaCount = static_cast<uint32_t>(deltas.size());
    }
    ~MuscleClipBuilder()
    {
        clip.m_MuscleClipSize = MuscleClipReservation(static_cast<size_t>(clip.GetMuscleClipMemory().GetCursor() - start));
    }
};

// The integer curve index words of a streamed frame, written as the float word they are.
float IndexWord(uint32_t index)
{
    float word;
    std::memcpy(&word, &index, 4);
    return word;
}

Vector3Curve Vector3Keys(const char* path, std::initializer_list<KeyframeTpl<Vector3f>> keys)
{
    Vector3Curve curve;
    curve.path = path;
    curve.curve.m_Curve.assign(keys.begin(), keys.end());
    return curve;
}

GenericBinding PositionBinding(const char* path)
{
    GenericBinding binding;
    binding.path = dezedaz::CRC32OfText(path);
    binding.attribute = 1;
    binding.classID = 4;
    return binding;
}

AnimationClip* NewSampleClip(const char* name)
{
    AnimationClip* clip = NewObjectWithInstanceID<AnimationClip>(kMemAnimation);
    clip->SetName(name);
    return clip;
}
}  // namespace

void AddSampleAnimationClips(RecipeFile& file, PreloadData* preload, const RecipeOptions& options)
{
    if (!BuildsAnimationClips(options))
        return;
    int64_t pathID = kSampleAnimationFirstPathID;
    const auto add = [&](AnimationClip* clip) {
        file.Add(clip, pathID++);
        if (preload != nullptr)
            preload->m_Assets.emplace_back(clip);
    };

    // Slide: the root from (-1.5, 0.5, -2) to (-0.5, 0.5, -2) in half a second, "Hit" half-way.
    AnimationClip* slide = NewSampleClip("Slide");
    slide->m_Legacy = true;
    slide->m_WrapMode = 1;
    const Vector3f slope(2, 0, 0);
    slide->m_PositionCurves.push_back(Vector3Keys("", {KeyframeTpl<Vector3f>(0.0f, Vector3f(-1.5f, 0.5f, -2.0f), slope, slope),
                                                       KeyframeTpl<Vector3f>(0.5f, Vector3f(-0.5f, 0.5f, -2.0f), slope, slope)}));
    AnimationEvent hit;
    hit.time = 0.25f;
    hit.functionName = "Hit";
    hit.data = "mid";
    hit.floatParameter = 0.5f;
    hit.intParameter = 7;
    slide->m_Events.push_back(hit);
    slide->m_MuscleClipSize = DefaultMuscleClipBytes();
    add(slide);

    // Spin: half a turn about y, stored compressed.
    AnimationClip* spin = NewSampleClip("Spin");
    spin->m_Legacy = true;
    spin->m_Compressed = true;
    QuaternionCurve turn;
    turn.curve.m_Curve = {KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)),
                          KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0.70710678f, 0, 0.70710678f)),
                          KeyframeTpl<Quaternionf>(1.25f, Quaternionf(0, 1, 0, 0))};
    spin->m_RotationCurves.push_back(turn);
    spin->m_MuscleClipSize = DefaultMuscleClipBytes();
    add(spin);

    // Walk: "Body" from (0.5, 0.5, 0) to (1.5, 0.5, 0) over a second, and the probe script's
    // "speed" at 2.5; "Step" half-way. Its muscle clip streams x and holds y, z and speed.
    AnimationClip* walk = NewSampleClip("Walk");
    const Vector3f pace(1, 0, 0);
    walk->m_PositionCurves.push_back(Vector3Keys("Body", {KeyframeTpl<Vector3f>(0.0f, Vector3f(0.5f, 0.5f, 0.0f), pace, pace),
                                                          KeyframeTpl<Vector3f>(1.0f, Vector3f(1.5f, 0.5f, 0.0f), pace, pace)}));
    FloatCurve speed;
    speed.attribute = "speed";
    speed.classID = kMonoBehaviourClassID;
    speed.curve.m_Curve = {Keyframe(0.0f, 2.5f), Keyframe(1.0f, 2.5f)};
    if (options.Allows("MonoScript"))
    {
        // An instance ID no live object has stands for the script while the file is written.
        const int32_t scriptID = Object::NextRuntimeInstanceIDNoLock();
        file.externals.push_back(RecipeFile::External{scriptID, "globalgamemanagers.assets", kAnimatorProbeScriptPathID});
        speed.script.SetInstanceID(scriptID);
    }
    if (options.clipVersion != 0 && options.clipVersion <= 4)
    {
        // What older clips stored as the root's height.
        FloatCurve height;
        height.attribute = "MotionT.y";
        height.classID = 95;
        height.curve.m_Curve = {Keyframe(0.0f, 0.5f)};
        walk->m_FloatCurves.push_back(height);
    }
    walk->m_FloatCurves.push_back(speed);
    AnimationEvent step;
    step.time = 0.5f;
    step.functionName = "Step";
    step.intParameter = 3;
    walk->m_Events.push_back(step);
    {
        MuscleClipBuilder built(*walk);
        // Frames of (time, key count, then per key the curve and its cubic c0..c3): x = 0.5 + t
        // from 0, 1.5 from 1, and the closing frame no time reaches.
        built.Streamed({0.0f, IndexWord(1), IndexWord(0), 0.0f, 0.0f, 1.0f, 0.5f,
                        1.0f, IndexWord(1), IndexWord(0), 0.0f, 0.0f, 0.0f, 1.5f,
                        FLT_MAX, IndexWord(1), IndexWord(0), 0.0f, 0.0f, 0.0f, 1.5f},
                       1);
        built.Constants({0.5f, 0.0f, 2.5f});
        built.Binding();
        built.Deltas({{0.5f, 1.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {2.5f, 2.5f}});
        built.muscle->m_StopTime = 1.0f;
    }
    GenericBinding speedBinding;
    speedBinding.attribute = dezedaz::CRC32OfText("speed");
    speedBinding.classID = kMonoBehaviourClassID;
    speedBinding.script = speed.script.GetInstanceID();
    walk->m_ClipBindingConstant.genericBindings = {PositionBinding("Body"), speedBinding};
    add(walk);

    // Hold: "Body" kept at (0.5, 0.5, 0) by one key; its muscle clip holds the three constants.
    AnimationClip* hold = NewSampleClip("Hold");
    hold->m_PositionCurves.push_back(Vector3Keys("Body", {KeyframeTpl<Vector3f>(0.0f, Vector3f(0.5f, 0.5f, 0.0f))}));
    {
        MuscleClipBuilder built(*hold);
        built.Constants({0.5f, 0.5f, 0.0f});
        built.Binding();
        built.Deltas({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}});
    }
    hold->m_ClipBindingConstant.genericBindings = {PositionBinding("Body")};
    add(hold);

    // Drift: the Animator's root from x 0 to 2 in a second, looping; no other root channel moves.
    // Its muscle clip streams "RootT.x" and holds the rest of the root as constants, curves 0-6
    // at attribute positions 7-13.
    AnimationClip* drift = NewSampleClip("Drift");
    const char* const rootAttributes[7] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w"};
    for (int k = 0; k < 7; ++k)
    {
        FloatCurve root;
        root.attribute = rootAttributes[k];
        root.classID = 95;
        if (k == 0)
            root.curve.m_Curve = {Keyframe(0.0f, 0.0f, 2.0f, 2.0f), Keyframe(1.0f, 2.0f, 2.0f, 2.0f)};
        else
            root.curve.m_Curve = {Keyframe(0.0f, k == 6 ? 1.0f : 0.0f), Keyframe(1.0f, k == 6 ? 1.0f : 0.0f)};
        drift->m_FloatCurves.push_back(root);
    }
    {
        MuscleClipBuilder built(*drift);
        // x = 2 t from 0, 2 from 1, and the closing frame.
        built.Streamed({0.0f, IndexWord(1), IndexWord(0), 0.0f, 0.0f, 2.0f, 0.0f,
                        1.0f, IndexWord(1), IndexWord(0), 0.0f, 0.0f, 0.0f, 2.0f,
                        FLT_MAX, IndexWord(1), IndexWord(0), 0.0f, 0.0f, 0.0f, 2.0f},
                       1);
        built.Constants({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
        built.Binding();
        for (int k = 0; k < 7; ++k)
            built.Index(dezedaz::kRootXIndex + k, k);
        built.Deltas({{0.0f, 2.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}});
        built.muscle->m_StopTime = 1.0f;
        built.muscle->m_LoopTime = true;
    }
    add(drift);

    // Nod: a humanoid clip holding the muscle "Head Tilt Left-Right" at 0.5; its muscle clip holds
    // that one constant, curve 0 at the muscle's attribute position.
    AnimationClip* nod = NewSampleClip("Nod");
    FloatCurve tilt;
    tilt.attribute = "Head Tilt Left-Right";
    tilt.classID = 95;
    tilt.curve.m_Curve = {Keyframe(0.0f, 0.5f)};
    nod->m_FloatCurves.push_back(tilt);
    {
        MuscleClipBuilder built(*nod);
        built.Constants({0.5f});
        built.Binding();
        built.Index(dezedaz::kMuscleDoFIndex + 10, 0);
        built.Deltas({{0.5f, 0.5f}});
    }
    add(nod);

    if (options.clipVersion != 0)
    {
        const int version = options.clipVersion;
        file.treeEdits.emplace_back(AnimationClip::kClassID, [version](TypeTree& tree) { tree[0].version = static_cast<int16_t>(version); });
    }
}
