#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/GameCode/GameCodeTestSupport.h"

namespace
{
class BehaviourTest : public GameCodeTest
{
protected:
    std::vector<std::string> UpdatePass()
    {
        Calls().clear();
        GetBehaviourManagerInstance()->Update();
        return Calls();
    }
};
}

TEST_F(BehaviourTest, QueuesRunInAscendingOrderAndMembersInTheOrderTheyJoined)
{
    Palvo::GameObject* go = MakeGameObject("g");
    Palvo::GameObject* late = MakeGameObject("late");
    Palvo::GameObject* first = MakeGameObject("first");
    Palvo::GameObject* second = MakeGameObject("second");
    Palvo::GameObject* early = MakeGameObject("early");
    AddBehaviour(*late, 100);
    AddBehaviour(*first, 0);
    AddBehaviour(*second, 0);
    AddBehaviour(*early, -100);
    (void)go;
    EXPECT_EQ(UpdatePass(), (std::vector<std::string>{"early.Update", "first.Update", "second.Update", "late.Update"}));
    Calls().clear();
    GetFixedBehaviourManagerInstance()->Update();
    GetLateBehaviourManagerInstance()->Update();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"early.FixedUpdate", "first.FixedUpdate", "second.FixedUpdate", "late.FixedUpdate",
                                                 "early.LateUpdate", "first.LateUpdate", "second.LateUpdate", "late.LateUpdate"}));
}

TEST_F(BehaviourTest, ChangesDuringAPassTakeEffectSafely)
{
    Palvo::GameObject* a = MakeGameObject("a");
    Palvo::GameObject* b = MakeGameObject("b");
    Palvo::GameObject* c = MakeGameObject("c");
    Palvo::GameObject* d = MakeGameObject("d");
    TestBehaviour* ba = AddBehaviour(*a);
    TestBehaviour* bb = AddBehaviour(*b);
    TestBehaviour* bc = AddBehaviour(*c);
    TestBehaviour* bd = AddBehaviour(*d);
    Palvo::GameObject* added = MakeGameObject("added");

    // a disables c and adds a new member; b disables itself; d destroys its own game object.
    ba->onUpdate = [&] {
        if (added->GetComponentCount() > 1)
            return;
        bc->SetEnabled(false);
        AddBehaviour(*added);
    };
    bb->onUpdate = [&] { bb->SetEnabled(false); };
    const int32_t dID = d->GetInstanceID();
    bd->onUpdate = [&] { DestroyObjectImmediate(d); };

    EXPECT_EQ(UpdatePass(), (std::vector<std::string>{"a.Update", "b.Update", "d.Update"}));
    EXPECT_FALSE(IsAlive(dID));
    EXPECT_FALSE(bb->IsListed());
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 2) << "a and the behaviour added during the pass";
    EXPECT_EQ(UpdatePass(), (std::vector<std::string>{"a.Update", "added.Update"}));

    // Enabling again joins at the tail, from the next pass on.
    bc->SetEnabled(true);
    EXPECT_EQ(UpdatePass(), (std::vector<std::string>{"a.Update", "added.Update", "c.Update"}));
}

// One member of a..e, while it runs, disables others (or itself); the pass goes on in place with
// the members still listed, and the next pass keeps their order.
TEST_F(BehaviourTest, RemovalsDuringAPassSkipExactlyTheRemovedMembers)
{
    struct Case
    {
        int runner;
        std::vector<int> removed;
        std::vector<std::string> pass;
        std::vector<std::string> next;
        std::vector<int> rejoined = {};  // enabled again by the runner after the removals
    };
    const Case cases[] = {
        {1, {1}, {"a", "b", "c", "d", "e"}, {"a", "c", "d", "e"}},                 // itself
        {1, {2}, {"a", "b", "d", "e"}, {"a", "b", "d", "e"}},                       // the next one
        {1, {2, 3}, {"a", "b", "e"}, {"a", "b", "e"}},                              // the next two, nearest first
        {1, {3, 2}, {"a", "b", "e"}, {"a", "b", "e"}},                              // the next two, farthest first
        {1, {1, 2}, {"a", "b", "d", "e"}, {"a", "d", "e"}},                        // itself, then the next one
        {2, {0}, {"a", "b", "c", "d", "e"}, {"b", "c", "d", "e"}},                 // one already run
        {3, {4}, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},                       // the last one
        {4, {4}, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d"}},                 // the last one, itself
        {0, {1, 2, 3, 4}, {"a"}, {"a"}},                                            // every other one
        {1, {2}, {"a", "b", "d", "e"}, {"a", "b", "d", "e", "c"}, {2}},              // the next one, rejoining
        {1, {1}, {"a", "b", "c", "d", "e"}, {"a", "c", "d", "e", "b"}, {1}},         // itself, rejoining
    };
    for (const Case& c : cases)
    {
        std::vector<TestBehaviour*> members;
        for (const char* name : {"a", "b", "c", "d", "e"})
            members.push_back(AddBehaviour(*MakeGameObject(name)));
        UpdatePass();   // joins the active list
        members[size_t(c.runner)]->onUpdate = [&] {
            for (int index : c.removed)
                members[size_t(index)]->SetEnabled(false);
            for (int index : c.rejoined)
                members[size_t(index)]->SetEnabled(true);
        };
        std::vector<std::string> pass;
        for (const std::string& call : UpdatePass())
            pass.push_back(call.substr(0, call.find('.')));
        EXPECT_EQ(pass, c.pass) << "runner " << c.runner;
        members[size_t(c.runner)]->onUpdate = nullptr;
        std::vector<std::string> next;
        for (const std::string& call : UpdatePass())
            next.push_back(call.substr(0, call.find('.')));
        EXPECT_EQ(next, c.next) << "runner " << c.runner;
        for (TestBehaviour* member : members)
            DestroyObjectImmediate(member->GetGameObjectPtr());
    }
}

// A pass fetches members ahead from where each node pointed at its last pass, and writes those
// pointers for members it has already run: members destroyed behind or ahead of a running pass,
// in a pass that records them and in one that does not, must be neither called nor touched (the
// sanitizer build sees a write to a destroyed node).
TEST_F(BehaviourTest, MembersDestroyedAroundARunningPassAreNeitherCalledNorTouched)
{
    std::vector<TestBehaviour*> members;
    for (int i = 0; i < 40; ++i)
        members.push_back(AddBehaviour(*MakeGameObject(("m" + std::to_string(i)).c_str())));
    const auto names = [](const std::vector<std::string>& calls) {
        std::string text;
        for (const std::string& call : calls)
            text += call.substr(1, call.find('.') - 1) + " ";
        return text;
    };
    const auto destroy = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            DestroyObjectImmediate(members[size_t(i)]->GetGameObjectPtr());
    };
    // The first pass records: member 20 destroys 4-19, the 16 it ran last, and 21-23, not yet run.
    members[20]->onUpdate = [&] { destroy(4, 19); destroy(21, 23); };
    EXPECT_EQ(names(UpdatePass()), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 ");
    members[20]->onUpdate = nullptr;
    const std::string rest = "0 1 2 3 20 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 ";
    EXPECT_EQ(names(UpdatePass()), rest);
    EXPECT_EQ(names(UpdatePass()), rest);

    // The list has not changed since: member 30 destroys members on both sides of it.
    members[30]->onUpdate = [&] { destroy(24, 29); destroy(31, 35); };
    EXPECT_EQ(names(UpdatePass()), "0 1 2 3 20 24 25 26 27 28 29 30 36 37 38 39 ");
    members[30]->onUpdate = nullptr;
    EXPECT_EQ(names(UpdatePass()), "0 1 2 3 20 30 36 37 38 39 ");

    // Members that join later run after the others, in the order they joined.
    AddBehaviour(*MakeGameObject("m40"));
    AddBehaviour(*MakeGameObject("m41"));
    EXPECT_EQ(names(UpdatePass()), "0 1 2 3 20 30 36 37 38 39 40 41 ");
    EXPECT_EQ(names(UpdatePass()), "0 1 2 3 20 30 36 37 38 39 40 41 ");
}

namespace
{
std::vector<std::string> s_ClaimedByPassHandler;

// Claims what a member named "b" raises, as the script host claims managed exceptions.
bool ClaimRaisedByB(Behaviour& member)
{
    if (std::string(member.GetName()) != "b")
        return false;
    s_ClaimedByPassHandler.push_back(member.GetName());
    return true;
}
}

// What a member raises goes to the installed handler; a claimed exception lets the pass go on from
// where its cursor is (past members the raising one removed), anything else leaves the pass.
TEST_F(BehaviourTest, WhatAMemberRaisesIsHandledAndThePassGoesOnOrPropagates)
{
    TestBehaviour* ba = AddBehaviour(*MakeGameObject("a"));
    TestBehaviour* bb = AddBehaviour(*MakeGameObject("b"));
    TestBehaviour* bc = AddBehaviour(*MakeGameObject("c"));
    AddBehaviour(*MakeGameObject("d"));
    bb->onUpdate = [&] {
        bc->SetEnabled(false);
        throw std::runtime_error("b fails");
    };
    s_ClaimedByPassHandler.clear();
    SetBehaviourPassExceptionHandler(&ClaimRaisedByB);
    EXPECT_EQ(UpdatePass(), (std::vector<std::string>{"a.Update", "b.Update", "d.Update"}));
    EXPECT_EQ(s_ClaimedByPassHandler, (std::vector<std::string>{"b"}));

    // Unclaimed, the exception leaves the pass; the next pass runs as usual.
    ba->onUpdate = [] { throw std::runtime_error("a fails"); };
    Calls().clear();
    EXPECT_THROW(GetBehaviourManagerInstance()->Update(), std::runtime_error);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Update"}));
    SetBehaviourPassExceptionHandler(nullptr);
    ba->onUpdate = nullptr;
    bb->onUpdate = nullptr;
    EXPECT_EQ(UpdatePass(), (std::vector<std::string>{"a.Update", "b.Update", "d.Update"}));
    EXPECT_THROW(
        {
            bb->onUpdate = [] { throw std::runtime_error("b fails"); };
            GetBehaviourManagerInstance()->Update();
        },
        std::runtime_error)
        << "without a handler nothing is claimed";
    bb->onUpdate = nullptr;
}

TEST_F(BehaviourTest, JoinsExactlyWhileEnabledAndActive)
{
    Palvo::GameObject* go = MakeGameObject("g");
    TestBehaviour* b = AddBehaviour(*go);
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ(b->registrations, 1);

    // Loading again on an active object, or enabling an enabled behaviour, adds nothing.
    b->OnAfterLoad(kDefaultAwakeFromLoad);
    b->SetEnabled(true);
    EXPECT_EQ(b->registrations, 1);
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 1);

    go->Deactivate(0);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_FALSE(b->IsListed());

    // On an inactive object the flag is only stored.
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_EQ(b->registrations, 1);

    go->Activate();
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ(b->registrations, 2);

    // A behaviour without a game object counts as inactive.
    TestBehaviour* loose = NewObjectWithInstanceID<TestBehaviour>(kMemBaseObject);
    loose->OnAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(loose->IsAddedToManager());
}

namespace
{
struct FlagRecorder : FieldRecorder
{
    int aligns = 0;
    std::vector<int> metaFlags;
    template<class T>
    void Transfer(T&, const char* name, int flags = 0)
    {
        fields.push_back(name);
        metaFlags.push_back(flags);
    }
    void Align() { ++aligns; }
};
}

TEST_F(BehaviourTest, SerializesTheEnabledFlagAfterTheComponentPartAndAligns)
{
    FlagRecorder recorder;
    Palvo::GameObject* go = MakeGameObject("g");
    AddBehaviour(*go)->Transfer(recorder);
    EXPECT_EQ(recorder.fields, (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
    EXPECT_EQ(recorder.metaFlags[1], 257);
    EXPECT_EQ(recorder.aligns, 1);
}

namespace
{
double g_Now;
double FakeClock() { return g_Now; }

void RecordDelayed(Object* object, void*) { Calls().push_back(std::string(object->GetName()) + ".delayed"); }
}

TEST_F(BehaviourTest, ThePlayerLoopRunsBehavioursAndDelayedCallsAtTheirPoints)
{
    TimeManager::SetRealtimeSource(&FakeClock);
    TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    time->ResetToDefaults();
    time->OnAfterLoad(kDefaultAwakeFromLoad);
    SetManagerByIndex(kTimeManager, time);
    DelayedCallManager* calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
    SetManagerByIndex(kDelayedCallManager, calls);
    time->ResetTime(true);

    Palvo::GameObject* go = MakeGameObject("b");
    AddBehaviour(*go);
    const int32_t id = go->GetInstanceID();
    calls->ScheduleCall(&RecordDelayed, id, nullptr, nullptr, kRunStartupFrame, 0.0f, 0.0f);
    calls->ScheduleCall(&RecordDelayed, id, nullptr, nullptr, kEndOfFrame, 0.0f, 0.0f);
    calls->ScheduleCall(&RecordDelayed, id, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);

    g_Now = 0.0;
    PlayerLoop(false, true, nullptr);  // the first frame runs one immediate fixed step
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b.delayed", "b.FixedUpdate", "b.Update", "b.delayed", "b.LateUpdate",
                                                 "b.delayed"}));

    // A fixed-step call runs inside the fixed-step loop, after FixedUpdate.
    Calls().clear();
    calls->ScheduleCall(&RecordDelayed, id, nullptr, nullptr, kRunFixedFrameRate, 0.0f, 0.0f);
    g_Now = 0.02;
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b.FixedUpdate", "b.delayed", "b.Update", "b.LateUpdate"}));

    // Without the delayed-call manager in its slot the frame runs without delayed calls.
    SetManagerByIndex(kDelayedCallManager, nullptr);
    calls->ScheduleCall(&RecordDelayed, id, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    Calls().clear();
    g_Now = 0.04;
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b.FixedUpdate", "b.Update", "b.LateUpdate"}));

    SetManagerByIndex(kTimeManager, nullptr);
    TimeManager::SetRealtimeSource(nullptr);
}
