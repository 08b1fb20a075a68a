// One sample of a legacy animation component: 8 blending states of one layer over 64 bound curves
// (24 child positions, 24 child rotations, 16 float fields of one component), against a plain
// loop that evaluates the same curves at the same times with the same final weights into arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds one game object with 24 children, a component of 16 floats and 8 looping clips that drive
// them, then times sampling the animation component against evaluating the same curves by hand.
// Both sides work on one static fixture and set the state times through the same function, so they
// see the same states, clips and times. The fixture samples once while it is built, which settles
// the state order before anything is timed. The ratios in main come from the benchmark that runs
// the two sides in turns.
constexpr int kStates = 8;
constexpr int kChildren = 24;
constexpr int kFields = 16;

// Built once and kept for the whole run, so the c_str pointers handed to the transfer stay valid.
// The component's fields and the clips' float curves both take their names from here, which is
// what lets a curve find its field.
const std::vector<std::string>& FieldNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < kFields; ++i)
            n.push_back("f" + std::to_string(i));
        return n;
    }();
    return names;
}

// The target of the float curves: sixteen plain floats exposed by name through Transfer, so that
// the animation side has real component fields to write to.
class LegacyFloatHolder : public Palvo::Component
{
    PALVO_DECLARE_CLASS(LegacyFloatHolder, Palvo::Component, 321)
    PALVO_DECLARE_TRANSFERS()
public:
    LegacyFloatHolder(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        for (int i = 0; i < kFields; ++i)
            transfer.Transfer(values[i], FieldNames()[i].c_str());
    }
    // The callback costs a single increment, so it adds almost nothing to the sample that triggers
    // it.
    void OnAfterLoad(int) override { ++notifications; }
    float values[kFields] = {};
    int notifications = 0;
};
PALVO_IMPLEMENT_TRANSFERS(LegacyFloatHolder)

struct Fixture
{
    Animation* animation = nullptr;
    LegacyFloatHolder* holder = nullptr;
    std::vector<AnimationState*> states;
    std::vector<AnimationClip*> clips;
    // Two sets of state times, taken in turn.
    double times[2][kStates];
    // Results of the plain loop; the animation side writes to the transforms and the holder
    // instead.
    Vector3f positions[kChildren];
    Quaternionf rotations[kChildren];
    float floats[kFields];

    // The order matters: the object model and the holder's class come first, then the objects,
    // then the clips with their curves, then the animation that refers to them, and last the
    // states and the first sample.
    Fixture()
    {
        // The class has to be registered before Object::Produce is asked for it by ID below.
        BenchStartup::StartObjectModel([] { RegisterClassIDFor<LegacyFloatHolder>(); });
        Palvo::GameObject* go = CreateGameObjectWithName("Root");
        Transform* root = static_cast<Transform*>(go->FindTransform());
        holder = static_cast<LegacyFloatHolder*>(Object::Produce(LegacyFloatHolder::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        go->AddComponentInternal(holder);
        for (int i = 0; i < kChildren; ++i)
        {
            // The names C0 to C23 are the paths used by the position and rotation curves, so the
            // two loops must build them alike.
            Palvo::GameObject* child = CreateGameObjectWithName(("C" + std::to_string(i)).c_str());
            static_cast<Transform*>(child->FindTransform())->SetParent(root, kKeepLocalValues);
        }
        for (int k = 0; k < kStates; ++k)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
            clip->SetName(("S" + std::to_string(k)).c_str());
            clip->m_Legacy = true;
            clip->m_WrapMode = kAnimationWrapLoop;
            // Runs from 1 to 8 and scales the keys, so the clips give different values and the
            // blend is not a sum of equal terms.
            const float s = static_cast<float>(k + 1);
            for (int i = 0; i < kChildren; ++i)
            {
                const std::string path = "C" + std::to_string(i);
                Vector3Curve position;
                position.path = path;
                position.curve.m_Curve = {KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)), KeyframeTpl<Vector3f>(0.5f, Vector3f(s, 1, 2)),
                                          KeyframeTpl<Vector3f>(1.0f, Vector3f(0, s, 0))};
                clip->m_PositionCurves.push_back(position);
                QuaternionCurve rotation;
                rotation.path = path;
                // Half the turn angle, 0.1 to 0.8 rad; the keys made from its sine and cosine are
                // unit quaternions, first about y and then about x.
                const float a = 0.1f * s;
                rotation.curve.m_Curve = {KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)),
                                          KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, std::sin(a), 0, std::cos(a))),
                                          KeyframeTpl<Quaternionf>(1.0f, Quaternionf(std::sin(a), 0, 0, std::cos(a)))};
                clip->m_RotationCurves.push_back(rotation);
            }
            for (int j = 0; j < kFields; ++j)
            {
                FloatCurve field;
                // No path is set here, unlike for the children's curves, because the holder sits
                // on the root object itself.
                field.classID = LegacyFloatHolder::kClassID;
                field.attribute = FieldNames()[static_cast<size_t>(j)];
                field.curve.m_Curve = {Keyframe(0.0f, 0.0f), Keyframe(0.5f, s), Keyframe(1.0f, -s)};
                clip->m_FloatCurves.push_back(field);
            }
            // Called once all the curves are in place, so that the clip is loaded with its full
            // content.
            clip->OnAfterLoad(kDefaultAwakeFromLoad);
            clips.push_back(clip);
        }
        animation = static_cast<Animation*>(Object::Produce(Animation::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Playback is started by hand below, through the states' enabled flags and weights.
        animation->m_PlayAutomatically = false;
        for (AnimationClip* clip : clips)
            animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
        go->AddComponentInternal(animation);
        // Needs the clip list filled above, since the states are made from it.
        animation->BuildAnimationStates();
        for (int k = 0; k < kStates; ++k)
        {
            times[0][k] = 0.2 + 0.05 * k;
            times[1][k] = 0.6 + 0.05 * k;
        }
        states = animation->GetStates();
        for (AnimationState* state : states)
        {
            state->SetEnabled(true);
            // Eight states of weight 1 in one layer share it evenly, which is the 1 / 8 the plain
            // loop uses.
            state->SetWeightNow(1.0f, false);
        }
        // The first sample binds; the states keep the order it sorted them into.
        animation->Sample();
        // Fetched again because times are given out by position in this list. Both sides read the
        // same list, so a state gets the same time on either side.
        states = animation->GetStates();
    }

    // Odd frames take set 1 and even frames set 0, so consecutive frames move every state to a new
    // time. Both sides call this inside their timed frame, so its cost counts for both.
    void SetTimes(int frame)
    {
        for (int k = 0; k < kStates; ++k)
            states[static_cast<size_t>(k)]->SetTime(times[frame & 1][k]);
    }
};

// One fixture serves all three benchmarks and is built at the first call, ahead of the timed loop.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// One frame of each side; frame picks the set of state times.
void LegacyFrame(Fixture& f, int frame)
{
    f.SetTimes(frame);
    f.animation->Sample();
}

// Blends by hand what the animation component blends: weighted sums for positions and floats, and
// a weighted sum with a final normalization for rotations. It looks up clip and wrapped time
// inside the inner loop, once per curve and state.
void PlainLoopFrame(Fixture& f, int frame)
{
    const float w = 1.0f / kStates;
    f.SetTimes(frame);
    for (int i = 0; i < kChildren; ++i)
    {
        Vector3f v(0, 0, 0);
        Quaternionf q(0, 0, 0, 0);
        for (int k = 0; k < kStates; ++k)
        {
            AnimationState& s = *f.states[static_cast<size_t>(k)];
            AnimationClip& clip = *s.GetClip();
            const float t = s.GetWrappedTime();
            v = v + clip.m_PositionCurves[static_cast<size_t>(i)].curve.EvaluateClamped(t) * w;
            Quaternionf r = clip.m_RotationCurves[static_cast<size_t>(i)].curve.EvaluateClamped(t);
            // q and -q are the same rotation, but their sum cancels. With q = (0, 0, 0, 0.125) and
            // r = (0, 0, 0, -1) the dot product is -0.125, so r is flipped and w grows to 0.25
            // instead of falling to 0. For the first state q is zero, the dot product is 0 and
            // nothing is flipped.
            if (q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w < 0.0f)
                r = Quaternionf(-r.x, -r.y, -r.z, -r.w);
            q = Quaternionf(q.x + w * r.x, q.y + w * r.y, q.z + w * r.z, q.w + w * r.w);
        }
        // After the flips no term points away from the sum, so its length does not shrink as
        // states are added and the division below does not meet zero.
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        f.positions[i] = v;
        f.rotations[i] = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    }
    for (int j = 0; j < kFields; ++j)
    {
        float x = 0.0f;
        for (int k = 0; k < kStates; ++k)
        {
            AnimationState& s = *f.states[static_cast<size_t>(k)];
            x += s.GetClip()->m_FloatCurves[static_cast<size_t>(j)].curve.Evaluate(s.GetWrappedTime()) * w;
        }
        f.floats[j] = x;
    }
    // Makes the compiler treat the result arrays as read, so the stores above cannot be dropped.
    benchmark::ClobberMemory();
}

void BM_LegacySample(benchmark::State& state)
{
    Fixture& f = Shared();
    int frame = 0;
    for (auto _ : state)
        LegacyFrame(f, ++frame);
}

void BM_PlainCurveLoop(benchmark::State& state)
{
    Fixture& f = Shared();
    int frame = 0;
    for (auto _ : state)
        PlainLoopFrame(f, ++frame);
}

// The two sides taking turns inside one run, a turn being 8 frames (about 0.1 ms) of one side, the
// first of the two alternating: a frame of about 12 us is so short that a repetition of either
// side alone, 50 ms, could meet a loaded stretch of the machine the other side never sees. The
// counters are each side's median turn.
constexpr int kFramesPerTurn = 8;

void BM_LegacySampleBesideLoop(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            // Counting from 1 to 8 gives four frames of each time set. A turn ends on an even
            // frame and the next starts on an odd one, so the sets keep alternating across turns;
            // an odd kFramesPerTurn would break that.
            for (int frame = 1; frame <= kFramesPerTurn; ++frame)
            {
                if (side == 0)
                    LegacyFrame(f, frame);
                else
                    PlainLoopFrame(f, frame);
            }
        });
    // The order follows the side numbers tested above. main asks for counters that start with
    // these names, such as legacy_us and loop_cpu_us, so both places change together.
    static const char* const kSides[2] = {"legacy", "loop"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
}
}  // namespace

BENCHMARK(BM_LegacySample);
BENCHMARK(BM_PlainCurveLoop);
// 1,000 pairs of turns a repetition, whatever the minimum time asked: about 0.2 s.
BENCHMARK(BM_LegacySampleBesideLoop)->Unit(benchmark::kMillisecond)->Iterations(1000);

int main(int argc, char** argv)
{
    // Both halves of a ratio name the same benchmark and differ in the counter they take from it.
    // The wall time row carries a bound, the CPU time row is just reported.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"legacy sample of 8 blending states over 64 bound curves / a plain loop of the same curves and weights",
          "BM_LegacySampleBesideLoop", "BM_LegacySampleBesideLoop", "<= 1.3", "legacy_us", "loop_us"},
         {"the same, calling thread's CPU time", "BM_LegacySampleBesideLoop", "BM_LegacySampleBesideLoop", "report", "legacy_cpu_us",
          "loop_cpu_us"}});
}
