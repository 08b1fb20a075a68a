// Network views: the state message a view packs, who it is sent to and when, and what a receiver
// takes. Bytes typed by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/Networking/NetworkViewTestSupport.h"

using namespace palvo_net_test;

namespace
{
// The Transform at (1, 2, 3), identity, unit scale: ten floats.
const Bytes kTransformFloats = FloatBytes({0x3F800000, 0x40000000, 0x40400000, 0, 0, 0, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000});

// The header bytes after the 8-byte time: identifier, then scene ID 1 of prefix 0 (00 04).
void ExpectHeader(const Bytes& bytes, uint8_t identifier)
{
    // The size check guards the fixed indexes below. The header is 12 bytes: the 27, eight bytes
    // of time, the identifier at 9 and the two ID bytes at 10 and 11. A fatal failure here returns
    // from this helper only, and the calling test goes on.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 27);
    EXPECT_EQ(bytes[9], identifier);
    EXPECT_EQ(bytes[10], 0x00);
    EXPECT_EQ(bytes[11], 0x04);
}
}  // namespace

// Adds nothing to the session fixture. It gives these tests their suite name and is the base of
// the animation and rigidbody fixtures further down.
class StateTest : public NetworkSessionTest
{
};

// Calls PackState directly, with no session running: first without a reference, then with the
// state the previous call gave back. The return value tells whether anything differs from the
// reference.
TEST_F(StateTest, AMovedTransformSendsOnlyWhatChanged)
{
    NetworkView* view = MakeView("Beacon", Vector3f(1, 2, 3), NetworkViewID::Scene(1));
    RakNet::BitStream stream;
    Bytes state;
    // A null reference means there is nothing to compare with, so all ten floats go out whole and
    // without change bits.
    view->PackState(stream, &state, nullptr, kInitialStateMsg);
    Bytes bytes = BytesOf(stream);
    ExpectHeader(bytes, 128);
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()), kTransformFloats);
    EXPECT_EQ(state, kTransformFloats) << "the full state is the next reference";

    TransformOf(*view).SetLocalPosition(Vector3f(1.5f, 2, 3));
    Bytes next;
    // The stream still holds the first message. The bit count below is that of one message, so
    // PackState has to start the stream afresh on each call.
    EXPECT_TRUE(view->PackState(stream, &next, &state, kStateUpdateMsg));
    bytes = BytesOf(stream);
    ExpectHeader(bytes, 127);
    // 1, 1.5's bytes (00 00 C0 3F) and nine 0 bits: 42 bits after the 96 of the header.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 96u + 42);
    // The leading 1 moves every later bit one place right: 00 00 C0 3F becomes 80 00 60 1F 80. The
    // last two of the nine 0 bits open a sixth byte, and the rest of it is padding.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()), (Bytes{0x80, 0x00, 0x60, 0x1F, 0x80, 0x00}));

    Bytes unchanged;
    // The reference is now next, which holds x = 1.5. Against the older state, x would still count
    // as changed and the call would return true.
    EXPECT_FALSE(view->PackState(stream, &unchanged, &next, kStateUpdateMsg)) << "nothing moved";
}

// The server keeps track per player of who has had the initial state. One SendState call can
// therefore send a change to one player and the full state to another.
TEST_F(StateTest, PlayersGetTheInitialStateThenOnlyChangesWhileInScope)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    NetworkView* view = MakeView("Beacon", Vector3f(1, 2, 3), NetworkViewID::Scene(1));
    RawPeer first, second;
    Join(first);
    Join(second);
    // The player list is indexed with 1 below, so the test has to stop here if the second player
    // never arrives.
    ASSERT_TRUE(UpdateUntilPlayers(2));
    // The second player is out of scope from the start.
    view->SetScope(manager->GetPlayerList()[1].initIndex, false);

    view->SendState(manager->GetPeer()->GetInternalID(), true);
    Received got;
    ASSERT_TRUE(TakePacket(first, kInitialStateMsg, got));
    ExpectHeader(got.bytes, 128);
    EXPECT_EQ(Bytes(got.bytes.begin() + 12, got.bytes.end()), kTransformFloats);
    // A message that should not come is checked by order: nothing may reach the player ahead of
    // the marker.
    EXPECT_TRUE(NothingBefore(second, "the second player's marker")) << "out of scope: no initial state";

    // The first player has its initial state by now, so this call compares with the last state
    // sent, finds no difference and sends nothing.
    view->SendState(manager->GetPeer()->GetInternalID(), true);
    EXPECT_TRUE(NothingBefore(first, "the first player's marker")) << "unmoved: no update";

    TransformOf(*view).SetLocalPosition(Vector3f(1.5f, 2, 3));
    // The scope opens after the move and before the send, so the single SendState below has to
    // serve both players, each with its own kind of message.
    view->SetScope(manager->GetPlayerList()[1].initIndex, true);
    view->SendState(manager->GetPeer()->GetInternalID(), true);
    ASSERT_TRUE(TakePacket(first, kStateUpdateMsg, got));
    EXPECT_EQ(Bytes(got.bytes.begin() + 12, got.bytes.end()), (Bytes{0x80, 0x00, 0x60, 0x1F, 0x80, 0x00}));
    ASSERT_TRUE(TakePacket(second, kInitialStateMsg, got)) << "back in scope: the initial state";
    // The second player's full state starts with the current x, 1.5 (3FC00000), not with the 1
    // that the view had when the player joined.
    EXPECT_EQ(Bytes(got.bytes.begin() + 12, got.bytes.begin() + 16), FloatBytes({0x3FC00000}));
}

// Without change bits each message stands alone, so a lost one does not spoil the next. The price
// is ten floats per send even when nothing moves.
TEST_F(StateTest, AnUnreliableViewSendsEveryValueEachTime)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    // The last argument, 2, makes the view unreliable. The tests above leave it out and get change
    // bits.
    NetworkView* view = MakeView("Beacon", Vector3f(1, 2, 3), NetworkViewID::Scene(1), 2);
    RawPeer client;
    Join(client);
    ASSERT_TRUE(UpdateUntilPlayers(1));
    view->SendState(manager->GetPeer()->GetInternalID(), true);
    Received got;
    // The first message to a player has the initial-state identifier for an unreliable view too.
    // Only from the second on is it an update.
    ASSERT_TRUE(TakePacket(client, kInitialStateMsg, got));
    view->SendState(manager->GetPeer()->GetInternalID(), true);
    ASSERT_TRUE(TakePacket(client, kStateUpdateMsg, got)) << "unmoved, and still sent";
    EXPECT_EQ(Bytes(got.bytes.begin() + 12, got.bytes.end()), kTransformFloats) << "no change bits";
    // No reference is kept, since no later message is compared with this one.
    EXPECT_TRUE(view->GetLastStateSent().empty());
}

// Change bits mean something only against a reference. The reliable view has none before its
// initial state and has to refuse, while the unreliable view can apply a complete set of values at
// any time.
TEST_F(StateTest, AReliableViewRefusesAnUpdateBeforeItsInitialStateAndAnUnreliableOneTakesIt)
{
    NetworkView* reliable = MakeView("Beacon", Vector3f(0, 0, 0), NetworkViewID::Scene(1), 1);
    NetworkView* unreliable = MakeView("Other", Vector3f(0, 0, 0), NetworkViewID::Scene(2), 2);
    // The ten floats of (1, 2, 3), identity, unit scale, without change bits.
    for (NetworkView* view : {reliable, unreliable})
    {
        // Each view gets a stream of its own, because reading moves the read position and the
        // second view would find the first one's stream used up.
        RakNet::BitStream stream(kTransformFloats.data(), kTransformFloats.size(), true);
        NetworkMessageInfo info;
        view->UnpackState(stream, info, kStateUpdateMsg);
    }
    EXPECT_EQ(TransformOf(*reliable).GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_TRUE(Logged("Received state update for view ID SceneID: 1 Level Prefix: 0 but no initial state has ever been sent. Ignoring message.\n"));
    EXPECT_EQ(TransformOf(*unreliable).GetLocalPosition(), Vector3f(1, 2, 3));

    // The initial state, then an update of x to 1.5 against it.
    RakNet::BitStream initial(kTransformFloats.data(), kTransformFloats.size(), true);
    // Besides moving the Transform, the initial state becomes the reference for the update that
    // follows.
    reliable->UnpackState(initial, NetworkMessageInfo(), kInitialStateMsg);
    EXPECT_EQ(TransformOf(*reliable).GetLocalPosition(), Vector3f(1, 2, 3));
    // The same six bytes that the sending side packs for this move in the first test, so the two
    // directions are held to one format.
    const Bytes update{0x80, 0x00, 0x60, 0x1F, 0x80, 0x00};
    RakNet::BitStream moved(update.data(), update.size(), true);
    reliable->UnpackState(moved, NetworkMessageInfo(), kStateUpdateMsg);
    // Only x was in the message. The 2 and 3 come from the reference, because their change bits
    // are 0.
    EXPECT_EQ(TransformOf(*reliable).GetLocalPosition(), Vector3f(1.5f, 2, 3));
}

// A receiver has to read every value before it applies the first, or a short message would leave
// the object half updated.
TEST_F(StateTest, AStateCutInsideAValueChangesNothing)
{
    NetworkView* view = MakeView("Beacon", Vector3f(0, 0, 0), NetworkViewID::Scene(1), 2);
    // Thirteen bytes are three whole floats and one byte of the fourth. The position could be read
    // in full, and still it must not be applied because the rotation is cut.
    const Bytes cut(kTransformFloats.begin(), kTransformFloats.begin() + 13);
    RakNet::BitStream stream(cut.data(), cut.size(), true);
    view->UnpackState(stream, NetworkMessageInfo(), kInitialStateMsg);
    EXPECT_EQ(TransformOf(*view).GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_TRUE(LoggedStartingWith("Received state update for view ID SceneID: 1 Level Prefix: 0 ends inside a value"));
}

// The sender's address picks the player, and the view ID picks the owner. The state is applied
// only when the two agree.
TEST_F(StateTest, AServerTakesAViewsStateOnlyFromItsOwner)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    // Scene IDs belong to the server, player 0, so no client may send this view's state.
    NetworkView* scene = MakeView("Beacon", Vector3f(0, 0, 0), NetworkViewID::Scene(1), 2);
    RawPeer client;
    Join(client);
    ASSERT_TRUE(UpdateUntilPlayers(1));
    // Player 1 holds batches 0 and 1 (IDs 0-99): allocated ID 50 is its own.
    NetworkView* owned = MakeView("Ball", Vector3f(0, 0, 0), NetworkViewID::Allocated(50), 2);
    // Builds a whole initial-state message: the 27, eight zero bytes of time, identifier 128, the
    // two ID bytes given and then the ten floats of (1, 2, 3).
    auto message = [](uint8_t idHigh, uint8_t idLow) {
        Bytes bytes{27, 0, 0, 0, 0, 0, 0, 0, 0, 128, idHigh, idLow};
        bytes.insert(bytes.end(), kTransformFloats.begin(), kTransformFloats.end());
        return bytes;
    };
    // 00 04 is scene ID 1. The message is well formed and comes from a connected player, so
    // ownership is the only ground for refusing it.
    Dispatch(message(0x00, 0x04), client.Address());
    EXPECT_EQ(TransformOf(*scene).GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_TRUE(Logged("State update for view ID SceneID: 1 Level Prefix: 0 was received from player 1, who does not own it. Packet was ignored."));

    // Allocated 50: bits 0 1, then 50 (0x32) as 8 low bits and 6 high bits 0: 01 001100 | 10 000000.
    Dispatch(message(0x4C, 0x80), client.Address());
    EXPECT_EQ(TransformOf(*owned).GetLocalPosition(), Vector3f(1, 2, 3));
}

// A period of 1/15 s is 66.7 ms, so with 10 ms frames the seventh frame after a send, at 70 ms, is
// the first one late enough.
TEST_F(StateTest, TheSendRateOf15At10msFramesSendsEverySeventhFrame)
{
    // Being static, the clock can be read by a lambda without captures. It also outlives a run of
    // the test, so it is set back to 0 on the next line.
    static double now;
    now = 0.0;
    TimeManager::SetRealtimeSource([] { return now; });
    TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    time->ResetToDefaults();
    SetManagerByIndex(kTimeManager, time);
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    RawPeer client;
    Join(client);
    ASSERT_TRUE(UpdateUntilPlayers(1));
    // Counts the calls instead of sending, so the manager's timing is tested without any packets.
    struct CountingView : RecordingView
    {
        int sends = 0;
        void SendState(const RakNet::SystemAddress&, bool) override { ++sends; }
    } view;
    manager->RegisterView(view, true);
    std::vector<int> frames;
    for (int frame = 1; frame <= 21; ++frame)
    {
        // The jump to 100 s puts the last send far in the past, which makes frame 1 due at once.
        now = 100.0 + 0.01 * frame;
        const int before = view.sends;
        manager->NetworkUpdate();
        if (view.sends != before)
            frames.push_back(frame);
    }
    // The view is a local object, so the manager has to let go of it before the test returns. The
    // time source goes too, as it reads this test's clock.
    manager->UnregisterView(view);
    TimeManager::SetRealtimeSource(nullptr);
    // Each wait is counted from the last actual send. Frame 21 is only 60 ms after frame 15 and
    // stays silent.
    EXPECT_EQ(frames, (std::vector<int>{1, 8, 15}));
}

// Here the manager is the client and the raw peer plays the server, so what the manager sends can
// be read byte by byte.
TEST_F(StateTest, AClientSendsOnlyTheViewsItOwns)
{
    TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    time->ResetToDefaults();
    SetManagerByIndex(kTimeManager, time);
    RawPeer raw;
    JoinRawServer(raw);
    MakeView("Mine", Vector3f(1, 2, 3), NetworkViewID::Allocated(145));
    NetworkView* other = MakeView("Other", Vector3f(1, 2, 3), NetworkViewID::Allocated(165));
    // The client knows no owner for ID 165, so the view's owner address is the zero address and
    // its state must not be sent.
    EXPECT_TRUE(IsZeroAddress(other->GetOwnerAddress()));

    // One send period, then a marker behind it on the same ordered channel.
    const double before = manager->GetLastSendTime();
    // The last send time moves on when a send period has run, so after this wait the states of
    // that period are already ahead of the marker.
    ASSERT_TRUE(UpdateUntil("a send", [&] { return manager->GetLastSendTime() > before; }));
    RakNet::BitStream marker;
    marker.Write(static_cast<uint8_t>(200));
    ASSERT_TRUE(manager->GetPeer()->Send(&marker, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, manager->GetServerAddress(), false));
    Received got;
    ASSERT_TRUE(raw.WaitForPacket(200, got));
    std::vector<Bytes> states;
    // Other messages can be pending too. Only those with the leading 27 and a full header count,
    // and of these the identifier and the two ID bytes are kept.
    for (const Received& r : raw.Pending())
        if (r.bytes.size() >= 12 && r.bytes[0] == 27)
            states.push_back(Bytes(r.bytes.begin() + 9, r.bytes.begin() + 12));
    // 128, then allocated 145 (0x91): 0 1 | 10010001 | 000000 -> 64 40.
    EXPECT_EQ(states, std::vector<Bytes>{(Bytes{128, 0x64, 0x40})});
}

// A burst of states in one update finds each view as the lists' search would: the first view of
// a shared ID takes it, and a view given another ID since the last update is found by the new one.
TEST_F(StateTest, ABurstOfStatesReachesEachViewAndASharedIDItsFirstView)
{
    // The list index is one less than the scene ID: views[6] has ID 7 and views[19] has ID 20.
    RawPeer raw;
    JoinRawServer(raw);
    std::vector<NetworkView*> views;
    for (uint32_t id = 1; id <= 20; ++id)
        views.push_back(MakeView("Synced", Vector3f(0, 0, 0), NetworkViewID::Scene(id)));
    // Made after the list, so it is the second view with ID 7.
    NetworkView* twin = MakeView("Twin", Vector3f(0, 0, 0), NetworkViewID::Scene(7));
    // Initial states of scene IDs 1 to 20 at (x, 2, 3), identity, unit scale.
    auto burst = [&](uint32_t xBits) {
        for (uint32_t id = 1; id <= 20; ++id)
        {
            RakNet::BitStream header;
            header.Write(static_cast<uint8_t>(27));
            header.Write(static_cast<uint64_t>(0));
            header.Write(static_cast<uint8_t>(128));
            NetworkViewID::Scene(id).Write(header);
            // The header is 8 + 64 + 8 + 16 = 96 bits, a whole number of bytes, so the floats can
            // be appended as bytes. IDs 1 to 20 all fit the 16-bit form.
            Bytes message = BytesOf(header);
            const Bytes floats = FloatBytes({xBits, 0x40000000, 0x40400000, 0, 0, 0, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000});
            message.insert(message.end(), floats.begin(), floats.end());
            ASSERT_TRUE(raw.SendBytes(message, manager->GetPeer()->GetInternalID()));
        }
    };
    burst(0x3F800000);  // x = 1
    ASSERT_TRUE(UpdateUntil("the states", [&] {
        return std::all_of(views.begin(), views.end(), [](NetworkView* v) { return TransformOf(*v).GetLocalPosition() == Vector3f(1, 2, 3); });
    }));
    EXPECT_EQ(TransformOf(*twin).GetLocalPosition(), Vector3f(0, 0, 0)) << "the first view with ID 7 took its state";

    // From here on the twin is the only view with ID 7. A lookup kept from the first burst would
    // still lead to views[6].
    views[6]->SetViewID(NetworkViewID::Scene(40));
    burst(0x40800000);  // x = 4
    // ID 20 is sent last, so its new position stands for the whole burst. This relies on the
    // messages arriving in the order they were sent.
    ASSERT_TRUE(UpdateUntil("the second states", [&] { return TransformOf(*views[19]).GetLocalPosition() == Vector3f(4, 2, 3); }));
    EXPECT_EQ(TransformOf(*twin).GetLocalPosition(), Vector3f(4, 2, 3));
    EXPECT_EQ(TransformOf(*views[6]).GetLocalPosition(), Vector3f(1, 2, 3)) << "ID 40 got nothing";
}

namespace
{
// A legacy animation as a network view sees it: a component of class 111 whose states the
// provider double keeps.
class AnimationDouble : public Palvo::Component
{
    PALVO_DECLARE_CLASS(AnimationDouble, Palvo::Component, 111)
public:
    AnimationDouble(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    std::vector<AnimationStateNetworkData> states;
};

// Stands between the view and the animation. Each method casts the object to AnimationDouble
// without a check, so the view must observe no other type while this provider is set.
class ProviderDouble : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkStateCount(Object& animation) override { return static_cast<int>(static_cast<AnimationDouble&>(animation).states.size()); }
    void GetNetworkStates(Object& animation, AnimationStateNetworkData* states, int count) override
    {
        // Fills exactly count entries, so the caller's array must have room for them and count
        // must not exceed what GetNetworkStateCount returns.
        for (int i = 0; i < count; ++i)
            states[i] = static_cast<AnimationDouble&>(animation).states[static_cast<size_t>(i)];
    }
    void SetNetworkStates(Object& animation, const AnimationStateNetworkData* states, int count) override
    {
        // Replaces the whole list, so its new length is the count passed in.
        static_cast<AnimationDouble&>(animation).states.assign(states, states + count);
    }
};
}  // namespace

class AnimationStateTest : public StateTest
{
protected:
    void RegisterTestClasses() override
    {
        StateTest::RegisterTestClasses();
        RegisterClassIDFor<AnimationDouble>();
    }
};

// Packs two states, overwrites them and reads the same bytes back, so both directions pass through
// the provider.
TEST_F(AnimationStateTest, AnAnimationsStatesGoThroughItsProvider)
{
    ProviderDouble provider;
    SetIAnimationStateNetworkProvider(&provider);
    NetworkView* view = MakeView("Walker", Vector3f(0, 0, 0), NetworkViewID::Scene(1), 2);
    AnimationDouble* animation = NewObjectWithInstanceID<AnimationDouble>(kMemBaseObject);
    view->GetGameObject().AddComponentInternal(animation);
    animation->states = {{1, 0.5f, 2.0f}, {0, 1.0f, 0.25f}};
    // Switches the view from its Transform to the animation, and with that the layout of its
    // state.
    view->SetObserved(animation);
    RakNet::BitStream stream;
    view->PackState(stream, nullptr, nullptr, kStateUpdateMsg);
    // Per state: the flag's bit, the float (0.5, 1.0) and the time (2.0, 0.25): 2 x 65 bits.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 96u + 130);
    const Bytes bytes = BytesOf(stream);
    // The first flag shifts its two floats by one bit, the second flag shifts the next two by two
    // bits. So 1.0, bytes 00 00 80 3F, appears as 00 00 20 0F C0. The 130 bits fill 16 bytes and
    // two bits of the 17th.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()),
              (Bytes{0x80, 0x00, 0x00, 0x1F, 0x80, 0x00, 0x00, 0x20, 0x00, 0x00, 0x20, 0x0F, 0xC0, 0x00, 0x20, 0x0F, 0x80}));

    // The values change but the number of states stays 2. The message has no count in it, as its
    // 130 bits are all flags and floats, so the receiver needs the same number of states.
    animation->states = {{0, 0, 0}, {1, 0, 0}};
    // UnpackState starts behind the header, so the first 12 bytes are left out.
    RakNet::BitStream in(bytes.data() + 12, bytes.size() - 12, true);
    view->UnpackState(in, NetworkMessageInfo(), kStateUpdateMsg);
    // The provider is a local object. It is taken out before the ASSERT below, which could
    // otherwise return with the global still pointing to it.
    SetIAnimationStateNetworkProvider(nullptr);
    ASSERT_EQ(animation->states.size(), 2u);
    EXPECT_EQ(animation->states[0].enabled, 1);
    EXPECT_EQ(animation->states[0].weight, 0.5f);
    EXPECT_EQ(animation->states[1].time, 0.25f);
}

// Adds what a Rigidbody needs: its class, the time and physics managers and a physics module. The
// module is set globally, so the previous one is kept and put back.
class RigidbodyStateTest : public StateTest
{
protected:
    void RegisterTestClasses() override
    {
        StateTest::RegisterTestClasses();
        RegisterClassIDFor<Rigidbody>();
    }
    void SetUp() override
    {
        StateTest::SetUp();
        TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        SetManagerByIndex(kTimeManager, time);
        SetManagerByIndex(kPhysicsManager, NewObjectWithInstanceID<PhysicsManager>(kMemBaseObject));
        saved = GetIPhysics();
        SetIPhysics(&module);
    }
    void TearDown() override
    {
        // The module is a member of the fixture and dies with it, so the global must stop pointing
        // to it here.
        SetIPhysics(saved);
        StateTest::TearDown();
    }
    PhysicsModule module;
    IPhysics* saved = nullptr;
};

// The state is position, rotation, velocity and angular velocity, 3 + 4 + 3 + 3 floats, or 52
// bytes after the header.
TEST_F(RigidbodyStateTest, ABodysPositionRotationAndVelocitiesAreItsState)
{
    NetworkView* view = MakeView("Ball", Vector3f(1, 2, 3), NetworkViewID::Scene(1), 2);
    Rigidbody* body = NewObjectWithInstanceID<Rigidbody>(kMemBaseObject);
    view->GetGameObject().AddComponentInternal(body);
    body->SetVelocity(Vector3f(0, -2, 0));
    view->SetObserved(body);
    RakNet::BitStream stream;
    view->PackState(stream, nullptr, nullptr, kStateUpdateMsg);
    const Bytes bytes = BytesOf(stream);
    // (1, 2, 3), identity, velocity (0, -2, 0), no spin: thirteen floats.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()),
              FloatBytes({0x3F800000, 0x40000000, 0x40400000, 0, 0, 0, 0x3F800000, 0, 0xC0000000, 0, 0, 0, 0}));

    // Received: at (4, 5, 6), moving (1, 0, 0).
    const Bytes state = FloatBytes({0x40800000, 0x40A00000, 0x40C00000, 0, 0, 0, 0x3F800000, 0x3F800000, 0, 0, 0, 0, 0});
    RakNet::BitStream in(state.data(), state.size(), true);
    view->UnpackState(in, NetworkMessageInfo(), kStateUpdateMsg);
    EXPECT_EQ(body->GetPosition(), Vector3f(4, 5, 6));
    // The y velocity of -2 is gone: a received velocity replaces the old one and is not added to
    // it.
    EXPECT_EQ(body->GetVelocity(), Vector3f(1, 0, 0));
}
