/*
 * Gives the director's tests two ordered logs to compare against: one written by recording
 * playables when a traversal reaches them, the other by the fake script hooks when a callback is
 * called. Before each test the fixture empties both and installs the hook table; afterwards it
 * tears the director down and takes the table away. The fakes pass through the hooks as plain
 * pointers cast back and forth, so they must outlive the calls made through them.
 */
#pragma once
// The director's tests: the object model for players, a script host made of fakes (classes are
// tokens, methods are their names) and playables that record what reached them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/DirectorScripting.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace director_tests
{
// There is no lock, so appending is for the main thread alone.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

struct FakeClass
{
    FakeClass* parent;
    bool generic;
    // The address of an element is the method handle given to the director, so the vector must not
    // be changed once a lookup has succeeded.
    std::vector<std::string> methods;
};

struct FakeObject
{
    FakeClass* klass;
    const char* name;
};

struct FakeScriptingState
{
    FakeClass* playableClass = nullptr;
    size_t searches = 0;
    std::vector<std::string> calls;
};

inline FakeScriptingState& FakeScripting()
{
    static FakeScriptingState state;
    return state;
}

inline std::string Describe(const ManagedFrameInfo& info)
{
    std::ostringstream out;
    out << info.updateId << " " << info.time << " " << info.lastTime << " " << info.timeScale;
    return out.str();
}

inline const std::string& MethodName(const ScriptingMethod* method)
{
    return *reinterpret_cast<const std::string*>(method);
}

inline const char* NameOf(ScriptingObject* object)
{
    return reinterpret_cast<FakeObject*>(object)->name;
}

inline const DirectorScriptingHooks& FakeScriptingHooks()
{
    // The entries are matched to the hook struct by position, so their order must follow its
    // declaration; the table is static because its address is handed out.
    static const DirectorScriptingHooks hooks = {
        [](ScriptingObject* object) { return reinterpret_cast<ScriptingClass*>(reinterpret_cast<FakeObject*>(object)->klass); },
        [](ScriptingClass* klass) { return reinterpret_cast<ScriptingClass*>(reinterpret_cast<FakeClass*>(klass)->parent); },
        [](ScriptingClass* klass) { return reinterpret_cast<FakeClass*>(klass)->generic; },
        []() { return reinterpret_cast<ScriptingClass*>(FakeScripting().playableClass); },
        [](ScriptingClass* klass, const char* name) -> const ScriptingMethod* {
            // Counted before the search, so a miss counts too, which lets a test show that a class
            // without callbacks is not searched again.
            ++FakeScripting().searches;
            // Looks at the class itself and no further; inherited methods are found by the caller
            // going up through the parent hook.
            for (const std::string& method : reinterpret_cast<FakeClass*>(klass)->methods)
                if (method == name)
                    return reinterpret_cast<const ScriptingMethod*>(&method);
            return nullptr;
        },
        [](const ScriptingMethod* method, ScriptingObject* target, const ManagedFrameInfo& info) {
            FakeScripting().calls.push_back(std::string(NameOf(target)) + "." + MethodName(method) + " " + Describe(info));
        },
        [](const ScriptingMethod* method, ScriptingObject* target, const ManagedFrameInfo& info, ScriptingObject*) {
            FakeScripting().calls.push_back(std::string(NameOf(target)) + "." + MethodName(method) + " " + Describe(info));
        },
        [](const ScriptingMethod* method, ScriptingObject* target, float time) {
            // A stream writes 1.5 as "1.5", where std::to_string would give "1.500000".
            std::ostringstream out;
            out << NameOf(target) << "." << MethodName(method) << " " << time;
            FakeScripting().calls.push_back(out.str());
        },
        [](const ScriptingMethod* method, ScriptingObject* target, int32_t state) {
            FakeScripting().calls.push_back(std::string(NameOf(target)) + "." + MethodName(method) + " " + std::to_string(state));
        },
        [](ScriptingObject*) {},
    };
    return hooks;
}

// A playable that names what reached it; it cannot prepare on a worker unless asked.
class RecordingPlayable : public Playable
{
public:
    RecordingPlayable(const char* name, bool workerSafe) : Playable(nullptr), m_Name(name), m_WorkerSafe(workerSafe) {}
    bool CanPrepareOnWorker() const override { return m_WorkerSafe; }
    void PrepareFrame(const PlayableFrameInfo& info) override
    {
        // A worker leaves nothing but the atomic flag, as appending to the unlocked log from there
        // would race with the main thread.
        if (!CurrentThreadIsMainThread())
        {
            preparedOnWorker.store(true);
            return;
        }
        Calls().push_back(m_Name + ".PrepareFrame " + std::to_string(info.updateId));
    }
    void ProcessFrame(int32_t, const PlayableFrameInfo& info, DirectorPlayer*, intptr_t) override
    {
        Calls().push_back(m_Name + ".ProcessFrame " + std::to_string(info.updateId));
    }
    std::atomic<bool> preparedOnWorker{false};

private:
    std::string m_Name;
    bool m_WorkerSafe;
};

// Engine playables leave the graph and go at once; script ones are released to the director.
struct PlayableDeleter
{
    void operator()(Playable* p) const
    {
        if (p->GetManagedObject() != nullptr)
        {
            // The release is just queued, so the playable stays in the graph until a phase, a
            // reset or the teardown takes it.
            DirectorManager::DestroyPlayableLater(p);
            return;
        }
        // Must come before the delete, or neighbours in the graph would keep pointers to freed
        // memory.
        Playable::Detach(p);
        PALVO_DELETE(p, kMemDirector);
    }
};
using Owned = std::unique_ptr<Playable, PlayableDeleter>;

// A concrete player of the tests' own (a class ID no engine class takes).
class TestPlayer : public DirectorPlayer
{
    PALVO_DECLARE_CLASS(TestPlayer, DirectorPlayer, 301)
public:
    TestPlayer(int32_t label, ObjectCreationMode mode) : DirectorPlayer(label, mode) {}
    int32_t GetTimeUpdateMode() const override { return mode; }
    void OnGraphTopologyChanged(PlayableFrameInfo& info, Playable*, int32_t) override
    {
        ++topologyChanges;
        flagsSeen = info.flags;
    }
    int32_t mode = 1;
    int topologyChanges = 0;
    uint32_t flagsSeen = 0;
};

// Repeats the per-slot value of the traversal, so the two must change together. The address is
// multiplied and then rotated left by slot + 1: slot 0 rotates by 1 and slot 1 by 2, so one
// playable gives different values in the two slots. Tests join the values with XOR.
inline uint64_t SlotHash(const Playable* p, size_t slot)
{
    const uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x106689D45497FDB5ull;
    const unsigned s = static_cast<unsigned>((slot + 1) % 64);
    return (a << s) | (a >> (64 - s));
}

class DirectorTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<TestPlayer>(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        FakeScripting() = FakeScriptingState();
        SetDirectorScriptingHooks(&FakeScriptingHooks());
        Calls().clear();
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        // The director goes while the fake hooks are still installed; the table is removed last.
        DirectorManager::Teardown();
        SetDirectorScriptingHooks(nullptr);
    }

    static Playable* New() { return PALVO_NEW(Playable, kMemDirector, nullptr); }
    static Playable* Recording(const char* name, bool workerSafe = false)
    {
        return PALVO_NEW(RecordingPlayable, kMemDirector, name, workerSafe);
    }
    // The caller gets a raw pointer: hand it to Owned or DestroyPlayableLater, or leave it to the
    // director's reset. The FakeObject must outlive it.
    static Playable* Script(FakeObject* object)
    {
        return PALVO_NEW(Playable, kMemDirector, reinterpret_cast<ScriptingObject*>(object));
    }
    static TestPlayer* NewPlayer() { return NewObjectWithInstanceID<TestPlayer>(kMemBaseObject); }
};
}  // namespace director_tests
