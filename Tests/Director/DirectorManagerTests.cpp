// The director: players and their bindings, the manager's lists, clocks advanced per frame and
// per fixed step, the seven phases with their preparation and evaluation, topology changes, the
// released-playables queue, and preparation on a worker for graphs without callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/Director/DirectorTestSupport.h"

namespace director_tests
{
class Director : public DirectorTest
{
};

TEST_F(Director, TheNineFrameLoopSlotsAreTakenAndGiveBack)
{
    // Called for its effect alone: the first use creates the manager, and the slots must be filled
    // from then on.
    DirectorManager::Get();
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    for (int slot : {23, 24, 25, 26, 27, 28, 29, 30, 31})
        EXPECT_NE(hooks.hooks[slot], nullptr) << slot;
    DirectorManager::Teardown();
    for (int slot : {23, 24, 25, 26, 27, 28, 29, 30, 31})
        EXPECT_EQ(hooks.hooks[slot], nullptr) << slot;
}

// Without a binding there is no clock to write to, so SetTime hands back its argument, 3.25, while
// GetTime stays at 0.
TEST_F(Director, APlayerThatIsNotPlayingHasNoTime)
{
    TestPlayer* player = NewPlayer();
    EXPECT_EQ(player->GetTime(), 0.0);
    EXPECT_EQ(player->SetTime(3.25), 3.25);
    EXPECT_EQ(player->GetTime(), 0.0);
    EXPECT_EQ(player->GetBinding(), nullptr);
}

TEST_F(Director, PlayingBindsTheRootToThePlayerAndRegisters)
{
    Owned root(New());
    TestPlayer* player = NewPlayer();
    player->Play(root.get(), nullptr);
    DirectorBinding* binding = player->GetBinding();
    ASSERT_NE(binding, nullptr);
    // The root has no parent playable; the marker in its output says that a player consumes it,
    // and just its pointer value is compared here.
    EXPECT_EQ(root->GetOutputs()[0].playable, kPlayerMarker);
    EXPECT_EQ(binding->timeUpdateMode, 1);
    EXPECT_EQ(binding->updateKind, 2);
    EXPECT_TRUE(binding->registered);
    ASSERT_EQ(binding->outputPorts.size(), 1u);
    EXPECT_EQ(binding->outputPorts[0], 0);
    EXPECT_EQ(binding->frameInfo.updateId, 0u);
    // A plain playable can prepare on a worker, so the flag is still true after the bind and the
    // binding goes on the worker list checked below.
    EXPECT_TRUE(binding->frameInfo.threadSafe);
    DirectorManager& director = DirectorManager::Get();
    EXPECT_EQ(director.GetFrameList(), std::vector<DirectorBinding*>{binding});
    EXPECT_EQ(director.GetWorkerPrepareList(2).size(), 1u);
    ASSERT_EQ(director.GetCallbackGroups(2).size(), 1u);
    EXPECT_EQ(director.GetCallbackGroups(2)[0].records.size(), 1u);
    EXPECT_EQ(player->SetTime(1.5), 1.5);
    EXPECT_EQ(player->GetTime(), 1.5);
    player->Stop();
    EXPECT_EQ(player->GetBinding(), nullptr);
}

TEST_F(Director, PlayingTwiceFreesTheFirstBindingAtTheNextPhase)
{
    Owned first(New()), second(New());
    TestPlayer* player = NewPlayer();
    player->Play(first.get(), nullptr);
    // Kept for comparison alone: the binding behind it is freed by the phase below, so it must not
    // be dereferenced after that.
    DirectorBinding* old = player->GetBinding();
    player->Play(second.get(), nullptr);
    DirectorManager& director = DirectorManager::Get();
    EXPECT_EQ(director.GetFrameList().size(), 2u) << "the old one is only queued";
    // Phase 0 is enough although both bindings have update kind 2: the queue of released bindings
    // is emptied even by a phase of another kind.
    director.RunPhase(0);
    ASSERT_EQ(director.GetFrameList().size(), 1u);
    EXPECT_EQ(director.GetFrameList()[0], player->GetBinding());
    EXPECT_NE(player->GetBinding(), old);
    ASSERT_EQ(director.GetCallbackGroups(2).size(), 1u);
    ASSERT_EQ(director.GetCallbackGroups(2)[0].records.size(), 1u);
    EXPECT_EQ(director.GetCallbackGroups(2)[0].records[0].root, second.get());
}

TEST_F(Director, ADestroyedPlayerLeavesTheListsAtOnce)
{
    Owned root(Recording("root"));
    TestPlayer* player = NewPlayer();
    player->Play(root.get(), nullptr);
    DirectorManager& director = DirectorManager::Get();
    ASSERT_EQ(director.GetMainPrepareList(2).size(), 1u);
    // No phase runs between this and the checks, unlike after a second Play, because a binding
    // left in the lists would still refer to the dead player.
    DestroyObjectLowLevel(player);
    EXPECT_TRUE(director.GetFrameList().empty());
    EXPECT_TRUE(director.GetMainPrepareList(2).empty());
    // The group itself stays and its records go, so index 0 is still valid here.
    EXPECT_TRUE(director.GetCallbackGroups(2)[0].records.empty());
    Calls().clear();
    director.AdvanceFrameBindings();
    director.RunPhase(2);
    EXPECT_TRUE(Calls().empty());
}

// One frame as the loop runs it: the advance, then phase 2 prepares before it evaluates.
TEST_F(Director, EachFramePreparesThenProcessesWithOneUpdateId)
{
    Owned root(Recording("root")), input(Recording("input"));
    ASSERT_TRUE(Playable::Connect(input.get(), root.get(), -1, -1));
    TestPlayer* player = NewPlayer();
    player->Play(root.get(), nullptr);
    // Binding runs a preparation at once, with update id 0 as no advance has happened yet, and
    // stops short of ProcessFrame. The walk goes from the root down to its input.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"root.PrepareFrame 0", "input.PrepareFrame 0"})) << "bind prepares once";
    DirectorManager& director = DirectorManager::Get();
    for (int frame = 1; frame <= 2; ++frame)
    {
        Calls().clear();
        const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        // Slot 30 is the advance and has to come first: it raises the update id from 0 to 1, and
        // in the second round from 1 to 2, so both passes of a frame report the same number.
        hooks.Call(30);
        // Seven phases run, yet the binding belongs to phase 2 alone, so a frame must record four
        // calls and no more.
        for (int slot : {25, 28, 23, 26, 27, 24, 29})
            hooks.Call(slot);
        const std::string id = std::to_string(frame);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"root.PrepareFrame " + id, "input.PrepareFrame " + id, "root.ProcessFrame " + id,
                                                     "input.ProcessFrame " + id}));
    }
    EXPECT_EQ(director.GetMainPrepareList(2).size(), 1u);
    EXPECT_EQ(player->GetBinding()->topologyHashes.size(), 1u);
}

TEST_F(Director, ManualTimeIsNeverAdvancedByTheManager)
{
    Owned root(New());
    TestPlayer* player = NewPlayer();
    // Set before Play, which reads the mode when it makes the binding; mode 3 keeps the binding
    // off the frame list although it counts as registered.
    player->mode = 3;
    player->Play(root.get(), nullptr);
    DirectorBinding* binding = player->GetBinding();
    DirectorManager& director = DirectorManager::Get();
    EXPECT_TRUE(director.GetFrameList().empty());
    EXPECT_TRUE(binding->registered);
    director.AdvanceFrameBindings();
    director.AdvanceFixedBindings();
    EXPECT_EQ(binding->frameInfo.updateId, 0u);
    // An explicit step of 0.25 moves the time from 0 to 0.25, leaves the old time 0 in lastTime
    // and counts as an update, so the id becomes 1.
    AdvanceTime(*binding, 0.25f);
    EXPECT_EQ(binding->frameInfo.updateId, 1u);
    EXPECT_EQ(binding->frameInfo.time, 0.25);
    EXPECT_EQ(binding->frameInfo.lastTime, 0.0);
    // Setting the time is a jump and not a step: lastTime and the update id stay as the advance
    // left them.
    SetBindingTime(*binding, 2.0);
    EXPECT_EQ(binding->frameInfo.time, 2.0);
    EXPECT_EQ(binding->frameInfo.lastTime, 0.0);
    EXPECT_EQ(binding->frameInfo.updateId, 1u);
}

TEST_F(Director, AReplacedSlotReportsOneTopologyChange)
{
    Owned root(New()), a(New()), b(New());
    ASSERT_TRUE(Playable::Connect(a.get(), root.get(), -1, -1));
    TestPlayer* player = NewPlayer();
    player->Play(root.get(), nullptr);
    DirectorManager& director = DirectorManager::Get();
    DirectorBinding* binding = player->GetBinding();
    director.AdvanceFrameBindings();
    director.RunPhase(2);
    EXPECT_EQ(player->topologyChanges, 0) << "the bind's hash is the first reference";

    // b takes over slot 0, so the input count is 1 before and after; the change shows because the
    // hash mixes in the address of the playable in the slot.
    Playable::Disconnect(root.get(), 0);
    ASSERT_TRUE(Playable::Connect(b.get(), root.get(), -1, 0));
    director.AdvanceFrameBindings();
    director.RunPhase(2);
    EXPECT_EQ(player->topologyChanges, 1);
    // The player copied the flags inside its callback, so this shows that bit 0 was set before the
    // player was told.
    EXPECT_EQ(player->flagsSeen & 1u, 1u);
    EXPECT_EQ(binding->frameInfo.flags & 1u, 1u);

    // The advance clears the bit. The phase after it compares with the new hash, which became the
    // reference when the change was reported, so the count stays at 1.
    director.AdvanceFrameBindings();
    EXPECT_EQ(binding->frameInfo.flags, 0u);
    director.RunPhase(2);
    EXPECT_EQ(player->topologyChanges, 1);
    EXPECT_EQ(binding->frameInfo.flags, 0u);
}

TEST_F(Director, ANullRootIsReportedAndStillRegisters)
{
    TestPlayer* player = NewPlayer();
    player->Play(nullptr, nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"The playable you are trying to bind is null."});
    DirectorBinding* binding = player->GetBinding();
    ASSERT_NE(binding, nullptr);
    EXPECT_TRUE(binding->roots.empty());
    DirectorManager& director = DirectorManager::Get();
    EXPECT_EQ(director.GetFrameList(), std::vector<DirectorBinding*>{binding});
    director.AdvanceFrameBindings();
    EXPECT_EQ(binding->frameInfo.updateId, 1u) << "its clock runs";
    director.RunPhase(2);

    // Made by hand so that the player can be null; no player owns this binding, so the test
    // releases it itself.
    DirectorBinding* lone = CreateDirectorBinding();
    Owned root(New());
    LoggedLines().clear();
    Bind(*lone, root.get(), nullptr, -1, nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"The player you are trying to bind is null."});
    ReleaseBinding(*lone);
}

TEST_F(Director, ARootAlreadyFeedingAPlayableStillBinds)
{
    Owned root(New()), parent(New());
    ASSERT_TRUE(Playable::Connect(root.get(), parent.get(), -1, -1));
    TestPlayer* player = NewPlayer();
    LoggedLines().clear();
    // The root's output is taken by the parent, so marking it as feeding the player fails and
    // logs, but the bind goes on and keeps the root.
    player->Play(root.get(), nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first"});
    ASSERT_NE(player->GetBinding(), nullptr);
    EXPECT_EQ(player->GetBinding()->roots.size(), 1u);
}

TEST_F(Director, AGraphWithoutCallbacksPreparesOnAWorker)
{
    CreateJobQueue(2);
    // Both playables have to agree to a worker; one refusal in the walked graph would put the
    // binding on the main list.
    Owned root(Recording("root", true)), input(Recording("input", true));
    ASSERT_TRUE(Playable::Connect(input.get(), root.get(), -1, -1));
    TestPlayer* player = NewPlayer();
    player->Play(root.get(), nullptr);
    DirectorManager& director = DirectorManager::Get();
    ASSERT_EQ(director.GetWorkerPrepareList(2).size(), 1u);
    EXPECT_TRUE(director.GetMainPrepareList(2).empty());
    // Frames until a worker took the job (the waiting main thread may run it itself); the time
    // limit only guards against a hang.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!static_cast<RecordingPlayable*>(root.get())->preparedOnWorker.load() && std::chrono::steady_clock::now() < limit)
    {
        director.AdvanceFrameBindings();
        director.RunPhase(2);
    }
    EXPECT_TRUE(static_cast<RecordingPlayable*>(root.get())->preparedOnWorker.load());
    // Stop merely queues the binding; the phase after it frees it while the job queue still
    // exists.
    player->Stop();
    director.RunPhase(2);
    DestroyJobQueue();
}

TEST_F(Director, AFixedStepBindingAdvancesInTheFixedAdvance)
{
    Owned root(New());
    TestPlayer* player = NewPlayer();
    player->Play(root.get(), nullptr);
    DirectorBinding* binding = player->GetBinding();
    DirectorManager& director = DirectorManager::Get();
    director.AdvanceFixedBindings();
    EXPECT_EQ(binding->frameInfo.updateId, 0u) << "update kind 2 is on the frame list";
    DirectorBinding* fixed = CreateDirectorBinding();
    // Kind 0 is set before the binding is bound and registered, since it decides which advance and
    // which phase's lists will hold it.
    SetUpdateKind(*fixed, 0);
    Bind(*fixed, root.get(), player, -1, nullptr);
    RegisterBinding(*fixed);
    EXPECT_EQ(director.GetFixedList(), std::vector<DirectorBinding*>{fixed});
    director.AdvanceFixedBindings();
    EXPECT_EQ(fixed->frameInfo.updateId, 1u);
    EXPECT_EQ(director.GetMainPrepareList(0).size() + director.GetWorkerPrepareList(0).size(), 1u);
    ReleaseBinding(*fixed);
    director.RunPhase(0);
    EXPECT_TRUE(director.GetFixedList().empty());
}

// Script playables join the live list at the next phase and go at the phase after their
// release, leaving no slot that points at them.
TEST_F(Director, ReleasedScriptPlayablesGoAtTheNextPhase)
{
    FakeClass klass{nullptr, false, {}};
    FakeObject o1{&klass, "one"}, o2{&klass, "two"};
    DirectorManager& director = DirectorManager::Get();
    Playable* parent = Script(&o1);
    Playable* child = Script(&o2);
    // Playables still waiting to join the live list are counted too, so the number is 2 before the
    // phase as well as after it.
    EXPECT_EQ(director.GetLivePlayableCount(), 2u);
    ASSERT_TRUE(Playable::Connect(child, parent, -1, -1));
    director.RunPhase(3);
    EXPECT_EQ(director.GetLivePlayableCount(), 2u);
    DirectorManager::DestroyPlayableLater(child);
    EXPECT_EQ(parent->GetInputs()[0].playable, child) << "still there until the phase";
    director.RunPhase(3);
    EXPECT_EQ(director.GetLivePlayableCount(), 1u);
    ASSERT_EQ(parent->GetInputCount(), 1);
    EXPECT_EQ(parent->GetInputs()[0].playable, nullptr);

    // A refused second parent still holds the input; it is emptied too.
    Playable* a = Script(&o2);
    Playable* first = Script(&o1);
    Playable* second = Script(&o1);
    ASSERT_TRUE(Playable::Connect(a, first, -1, -1));
    // The output of a names first alone, so second's slot cannot be found by following it; the
    // release has to empty that slot as well.
    EXPECT_FALSE(Playable::Connect(a, second, -1, -1));
    director.RunPhase(3);
    DirectorManager::DestroyPlayableLater(a);
    director.RunPhase(3);
    EXPECT_EQ(first->GetInputs()[0].playable, nullptr);
    EXPECT_EQ(second->GetInputs()[0].playable, nullptr);

    // Released from another thread, as a finaliser does.
    std::thread([&] { DirectorManager::DestroyPlayableLater(parent); }).join();
    director.RunPhase(3);
    // Five were made in this test, and child, a and parent are gone, which leaves first and
    // second.
    EXPECT_EQ(director.GetLivePlayableCount(), 2u);
    director.Reset();
    EXPECT_EQ(director.GetLivePlayableCount(), 0u);
    EXPECT_EQ(director.GetCallbackTableSize(), 0u);
}

// A scene load that unloaded the previous scene, and leaving play mode, take every script playable.
TEST_F(Director, UnloadingALevelOrLeavingPlayModeResetsTheDirector)
{
    FakeClass klass{nullptr, false, {"ProcessFrame"}};
    FakeObject o{&klass, "one"};
    DirectorManager& director = DirectorManager::Get();
    // The second round shows that the director is usable after a reset: the same class is entered
    // again and the table counts 1, not 2.
    for (int round = 0; round < 2; ++round)
    {
        Script(&o);
        Script(&o);
        EXPECT_EQ(director.GetLivePlayableCount(), 2u);
        EXPECT_EQ(director.GetCallbackTableSize(), 1u);
        if (round == 0)
            GetGlobalCallbacks().didUnloadLevel.Invoke();
        else
            GetGlobalCallbacks().exitPlayMode.Invoke();
        EXPECT_EQ(director.GetLivePlayableCount(), 0u) << round;
        EXPECT_EQ(director.GetCallbackTableSize(), 0u) << round;
    }
}

TEST_F(Director, TheTeardownLeavesNothingAndTheNextUseStartsAfresh)
{
    FakeClass klass{nullptr, false, {"PrepareFrame"}};
    FakeObject o{&klass, "one"};
    Script(&o);
    TestPlayer* player = NewPlayer();
    {
        // The inner scope destroys the root before the teardown, which would otherwise take the
        // node pool away from under it.
        Owned root(New());
        player->Play(root.get(), nullptr);
        player->Stop();
    }
    // At this point the script playable was never released and the stopped binding is still
    // queued, as no phase has run; the teardown has to take both.
    DirectorManager::Teardown();
    EXPECT_EQ(DirectorManager::GetIfCreated(), nullptr);
    EXPECT_FALSE(PlayableNodePool::IsCreated());
    Owned again(New());
    EXPECT_EQ(DirectorManager::Get().GetLivePlayableCount(), 0u);
    EXPECT_EQ(PlayableNodePool::GetInUseCount(0), 1);
}
}  // namespace director_tests
