#pragma once

// Audio sources and listeners on game objects of a scene, over a started audio manager whose
// output mixes exactly the frames a test asks for; what reaches the output is kept.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Audio/SoundTestSupport.h"

// A rigid body's ClassID on a component of the test's own: no physics class exists.
class TestRigidbody : public Palvo::Component
{
    PALVO_DECLARE_CLASS(TestRigidbody, Palvo::Component, 54)
public:
    TestRigidbody(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
};

inline std::mutex& SourceTapLock()
{
    static std::mutex lock;
    return lock;
}
inline std::vector<float>& SourceTapped()
{
    static std::vector<float> tapped;
    return tapped;
}
inline FMOD_RESULT SourceTapRead(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int)
{
    std::lock_guard<std::mutex> hold(SourceTapLock());
    SourceTapped().insert(SourceTapped().end(), in, in + length * static_cast<unsigned>(inChannels));
    memcpy(out, in, length * static_cast<unsigned>(inChannels) * sizeof(float));
    return FMOD_OK;
}

inline void SetSingleKeyCurve(AnimationCurve& curve, float value)
{
    curve.m_Curve.assign(1, Keyframe(0.0f, value));
    curve.InvalidateCaches();
}

inline int64_t& SourceTestTicks()
{
    static int64_t ticks;
    return ticks;
}
inline int64_t SourceTestTickClock() { return SourceTestTicks(); }

class SourceTest : public SoundTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<TestRigidbody>(); }
    void SetUp() override
    {
        SoundTest::SetUp();
        GetRuntimeSceneManager()->CreateInitialScene();
        SourceTestTicks() = 0;
        std::lock_guard<std::mutex> hold(SourceTapLock());
        SourceTapped().clear();
    }
    void TearDown() override
    {
        AudioManager::SetOutputTicks(nullptr, 0);
        TimeManager::SetRealtimeSource(nullptr);
        SoundTest::TearDown();
    }

    // The manager with an output counted in frames (one tick a frame at 48,000 Hz) and a unit on
    // the master group that keeps everything mixed from frame 0.
    AudioManager* StartExact()
    {
        AudioManager::SetOutputTicks(&SourceTestTickClock, 48000);
        AudioManager* manager = Start();
        FMOD_DSP_DESCRIPTION description = {};
        strcpy(description.name, "Tap");
        description.read = &SourceTapRead;
        FMOD::DSP* tap = nullptr;
        EXPECT_EQ(manager->GetFMODSystem()->createDSP(&description, &tap), FMOD_OK);
        EXPECT_EQ(manager->GetChannelGroup_FMODMaster()->addDSP(tap, nullptr), FMOD_OK);
        return manager;
    }

    // The output mixes `frames` more frames, then both managers' updates run.
    static void Advance(int64_t frames)
    {
        SourceTestTicks() += frames;
        GetAudioManager().Update();
        GetSoundManager().Update();
    }

    static std::vector<float> Mixed()
    {
        std::lock_guard<std::mutex> hold(SourceTapLock());
        return SourceTapped();
    }

    // The first mixed frame from `from` on with a sample that is not 0; -1 for none.
    static int64_t Onset(int64_t from = 0)
    {
        const std::vector<float> mixed = Mixed();
        for (size_t i = static_cast<size_t>(from) * 2; i < mixed.size(); ++i)
        {
            if (mixed[i] != 0.0f)
                return static_cast<int64_t>(i / 2);
        }
        return -1;
    }

    // `frames` of +8192, -8192... (+0.25, -0.25), 48,000 Hz mono, stored as `name`; a clip that
    // preloads it, decompressed on load.
    AudioClip* Tone(int frames, const std::string& name = "tone.wav")
    {
        std::vector<int16_t> tone;
        for (int i = 0; i < frames; ++i)
            tone.push_back(i % 2 == 0 ? 8192 : -8192);
        const std::vector<unsigned char> bytes = WaveBytes(tone, 1, 48000);
        Write(name, bytes);
        AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
        clip->SetName("Tone");
        clip->m_Resource = Resource(name, 0, bytes.size());
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = static_cast<float>(frames) / 48000.0f;
        clip->OnAfterLoad(0);
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
        return clip;
    }

    // A game object at `position` with a source (its defaults, not playing on awake).
    static AudioSource* Source(const char* name, AudioClip* clip, const Vector3f& position = Vector3f())
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        static_cast<Transform*>(go->FindTransform())->SetLocalPosition(position);
        AudioSource* source = static_cast<AudioSource*>(AddComponentByName(*go, "AudioSource", nullptr));
        EXPECT_NE(source, nullptr);
        source->m_PlayOnAwake = false;
        source->SetAudioClip(clip);
        return source;
    }

    static AudioListener* Listener(const char* name, const Vector3f& position = Vector3f(), Transform* parent = nullptr)
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        Transform* transform = static_cast<Transform*>(go->FindTransform());
        if (parent != nullptr)
            transform->SetParent(parent);
        transform->SetLocalPosition(position);
        AudioListener* listener = static_cast<AudioListener*>(AddComponentByName(*go, "AudioListener", nullptr));
        EXPECT_NE(listener, nullptr);
        return listener;
    }

    static Transform& TransformOf(Palvo::Component& component) { return *static_cast<Transform*>(component.GetGameObject().FindTransform()); }

    static FMOD::Channel* LayerChannel(AudioSource& source)
    {
        SoundChannelInstance* channel = source.GetChannel().Get();
        return channel != nullptr ? channel->GetFMODChannel() : nullptr;
    }

    static unsigned Position(AudioSource& source)
    {
        unsigned position = 0;
        if (FMOD::Channel* channel = LayerChannel(source))
            channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
        return position;
    }
};
