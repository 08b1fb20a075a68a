// The per-frame write-back of a bound animation set: 200 transform positions and 200 float fields
// of one component written from the value array, against the same writes through the transform's
// setter that skips unchanged values and plain stores to the fields (with the one change
// notification the component gets).
#include <benchmark/benchmark.h>

#include <new>
#include <string>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kCount = 200;

const std::vector<std::string>& FieldNames()
{
    // Built once and never changed, so the c_str pointers handed out in Transfer stay valid. The
    // same strings are hashed for the bindings, which keeps field and binding names in step.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < kCount; ++i)
            n.push_back("f" + std::to_string(i));
        return n;
    }();
    return names;
}

// 200 animatable floats and a count of the notifications it was sent.
class FloatHolder : public Palvo::Component
{
    PALVO_DECLARE_CLASS(FloatHolder, Palvo::Component, 321)
    PALVO_DECLARE_TRANSFERS()
public:
    FloatHolder(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Each float is transferred under its own name, not as one array, so that a binding can
        // address it by the hash of that name.
        Super::Transfer(transfer);
        for (int i = 0; i < kCount; ++i)
            transfer.Transfer(values[i], FieldNames()[i].c_str());
    }
    // Only counts, so a notification costs little more than the virtual call itself.
    void OnAfterLoad(int) override { ++notifications; }
    float values[kCount] = {};
    int notifications = 0;
};
PALVO_IMPLEMENT_TRANSFERS(FloatHolder)

GenericBinding Binding(uint32_t path, uint32_t attribute, uint16_t classID)
{
    // Fields not set here keep what the GenericBinding constructor gives them.
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = classID;
    return b;
}

// Frame k's values: positions and floats differ between the two frames.
void Fill(dezedaz::ValueArray& values, int frame)
{
    // Float 5 is 0.05 in frame 0 and 1.05 in frame 1; position 5 has x = 0.005 and then 1.005. At
    // any index the two frames differ by about 1, so neither side gains from skipping equal values
    // when they alternate. In the positions only x changes, and w is not used by the setter loop.
    for (uint32_t i = 0; i < values.m_PositionCount; ++i)
        values.m_PositionValues.Get()[i] = dezedaz::float4(float(frame & 1) + 0.001f * float(i), 1.0f, 2.0f, 0.0f);
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        values.m_FloatValues.Get()[i] = float(frame & 1) + 0.01f * float(i);
}

struct Fixture
{
    dezedaz::memory::DezedazAllocator allocator{kMemAnimation};
    Transform* root = nullptr;
    std::vector<Transform*> children;
    FloatHolder* holder = nullptr;
    AnimationClip* clip = nullptr;
    AnimationSetBindings* set = nullptr;
    AnimatorBoundSet* bound = nullptr;
    // What the plain side writes, in the bound set's slot order.
    std::vector<Transform*> transformOrder;
    std::vector<float*> fieldOrder;
    // Two frames of values, taken in turn so that every write stores.
    dezedaz::ValueArray* frames[2] = {};

    Fixture()
    {
        // FloatHolder is local to this benchmark, so it is registered through the start-up
        // callback; Produce looks it up by class ID a few lines below.
        BenchStartup::StartObjectModel([] { RegisterClassIDFor<FloatHolder>(); });
        Palvo::GameObject* go = CreateGameObjectWithName("Root");
        root = static_cast<Transform*>(go->FindTransform());
        holder = static_cast<FloatHolder*>(Object::Produce(FloatHolder::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        go->AddComponentInternal(holder);
        std::vector<GenericBinding> bindings;
        for (int i = 0; i < kCount; ++i)
        {
            const std::string name = "T" + std::to_string(i);
            Palvo::GameObject* child = CreateGameObjectWithName(name.c_str());
            Transform* t = static_cast<Transform*>(child->FindTransform());
            // Each child hangs directly under the root, so its path from there is just its name,
            // and that name is what the binding's path hash is made from.
            t->SetParent(root);
            children.push_back(t);
            bindings.push_back(Binding(dezedaz::CRC32OfText(name.c_str()), 1, 4));
        }
        // These have path 0 because the holder sits on the root object itself; the attribute is
        // the hash of the field's name.
        for (int i = 0; i < kCount; ++i)
            bindings.push_back(Binding(0, dezedaz::CRC32OfText(FieldNames()[i].c_str()), FloatHolder::kClassID));
        clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->m_MuscleClipSize = 4096;
        dezedaz::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
        dezedaz::Clip* curves = new (clip->GetMuscleClipMemory().Allocate(sizeof(dezedaz::Clip), 16)) dezedaz::Clip();
        // 800 curves: three for each of the 200 positions (600) and one for each of the 200
        // floats. No samples are stored, since the clip is only used to build bindings and is not
        // evaluated here.
        curves->m_DenseClip.m_CurveCount = 4 * kCount;
        muscle->m_Clip.Set(curves);
        clip->m_ClipBindingConstant.genericBindings = bindings;
        AnimationClip* clips[1] = {clip};
        set = CreateAnimationSetBindings(clips, 1, allocator);
        const dezedaz::AvatarConstant avatar;
        // The hierarchy and the holder must be complete by now, because binding resolves the paths
        // and attributes to the objects that exist under the root.
        bound = BindAnimationSetToHierarchy(*set, *root, avatar, nullptr, true, allocator);
        // Taken from the bound set and not from the order of creation: the plain loops write value
        // i to entry i, so both sides must agree on which target a slot belongs to.
        for (uint32_t i = 0; i < bound->transformCount; ++i)
            transformOrder.push_back(bound->transforms[i].transform);
        // These point straight into the holder's values array and are good only as long as the
        // holder lives.
        for (uint32_t i = 0; i < bound->floatCount; ++i)
            fieldOrder.push_back(reinterpret_cast<float*>(bound->floats[i].target));
        // Both frames are filled once, up front; the timed loops only read them.
        for (int k = 0; k < 2; ++k)
        {
            frames[k] = dezedaz::CreateValueArray(set->clipSet->valueLayout, set->clipSet->valueLayout->m_Count, allocator);
            Fill(*frames[k], k);
        }
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The plain loops start on a 64-byte line, as the bound writes' do: a loop that straddles two
// runs at a fraction of the speed, and where it would land moves with any change of the code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("align-loops=64")
#endif
void BM_WriteBoundTransforms(benchmark::State& state)
{
    Fixture& f = Shared();
    int frame = 0;
    for (auto _ : state)
    {
        // The increment comes before the mask, so the loop takes frames 1, 0, 1, 0 and so on.
        const dezedaz::ValueArray& values = *f.frames[++frame & 1];
        WriteBoundTransforms(*f.bound, values, nullptr);
    }
}

void BM_TransformSetters(benchmark::State& state)
{
    Fixture& f = Shared();
    int frame = 0;
    for (auto _ : state)
    {
        const dezedaz::ValueArray& values = *f.frames[++frame & 1];
        const dezedaz::float4* positions = values.m_PositionValues.Get();
        // x moves by about 1 between frames, so the setter has a new value to store and its early
        // exit does not flatter this side.
        for (size_t i = 0; i < f.transformOrder.size(); ++i)
            f.transformOrder[i]->SetLocalPositionWithoutNotification(Vector3f(positions[i].x, positions[i].y, positions[i].z));
    }
}

void BM_WriteBoundFloats(benchmark::State& state)
{
    Fixture& f = Shared();
    int frame = 0;
    for (auto _ : state)
    {
        const dezedaz::ValueArray& values = *f.frames[++frame & 1];
        WriteBoundFloats(*f.bound, values);
    }
}

void BM_PlainFloatStores(benchmark::State& state)
{
    Fixture& f = Shared();
    int frame = 0;
    for (auto _ : state)
    {
        const dezedaz::ValueArray& values = *f.frames[++frame & 1];
        const float* floats = values.m_FloatValues.Get();
        for (size_t i = 0; i < f.fieldOrder.size(); ++i)
            *f.fieldOrder[i] = floats[i];
        // One call for the whole frame however many fields were stored, to match the single
        // notification the component gets from the bound write.
        f.holder->OnAfterLoad(16);
        // Makes the stores count as observed; otherwise the compiler could treat those the next
        // frame overwrites as dead.
        benchmark::ClobberMemory();
    }
}

// Plain stores that also tell whether a value changed, as the bound write must: compared up to
// the first change, stored after it.
void BM_PlainFloatStoresTellingChanges(benchmark::State& state)
{
    Fixture& f = Shared();
    int frame = 0;
    for (auto _ : state)
    {
        const dezedaz::ValueArray& values = *f.frames[++frame & 1];
        const float* floats = values.m_FloatValues.Get();
        bool changed = false;
        size_t i = 0;
        // Stops after the first difference. With these frames field 0 already differs, so this
        // loop normally runs once and leaves i at 1 for the loop below to store the other 199.
        for (; i < f.fieldOrder.size() && !changed; ++i)
        {
            // The comparison has to come before the store, or the field would be compared with the
            // value just put there.
            changed = *f.fieldOrder[i] != floats[i];
            *f.fieldOrder[i] = floats[i];
        }
        // Goes on from where the first loop stopped; i is not reset, so every field is stored
        // exactly once.
        for (; i < f.fieldOrder.size(); ++i)
            *f.fieldOrder[i] = floats[i];
        // A frame equal to what the fields hold sends no notification.
        if (changed)
            f.holder->OnAfterLoad(16);
        benchmark::ClobberMemory();
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
}  // namespace

BENCHMARK(BM_WriteBoundTransforms);
BENCHMARK(BM_TransformSetters);
BENCHMARK(BM_WriteBoundFloats);
BENCHMARK(BM_PlainFloatStores);
BENCHMARK(BM_PlainFloatStoresTellingChanges);

int main(int argc, char** argv)
{
    // The first two rows carry a limit of 1.2; the last is only reported, as it sets the bound
    // write against a loop that also detects changes.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"200 bound transform positions written / the same through the transform setter", "BM_WriteBoundTransforms", "BM_TransformSetters", "<= 1.2"},
         {"200 bound float fields written / plain stores and one notification", "BM_WriteBoundFloats", "BM_PlainFloatStores", "<= 1.2"},
         {"200 bound float fields written / plain stores telling changes and one notification", "BM_WriteBoundFloats",
          "BM_PlainFloatStoresTellingChanges", "report"}});
}
