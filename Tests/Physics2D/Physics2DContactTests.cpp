// Contact collection and delivery over real Box2D contacts: the pair records' life, who hears
// which message, the filter, and the contact map's hash and growth.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <box2d/b2_contact.h>
#include <box2d/b2_contact_manager.h>

#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Physics2D/Physics2DContacts.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace
{
// Hears the six 2D messages and writes down who heard what; may run an action on a message.
class ContactRecorder2D : public Palvo::Component
{
    PALVO_DECLARE_CLASS(ContactRecorder2D, Palvo::Component, 318)

public:
    ContactRecorder2D(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}

    // The record is copied at the moment of the message, because the two sides see it with a
    // different swapped flag and a pointer would not keep what the first one saw.
    struct Heard
    {
        std::string line;  // "<game object> <message> <other collider's game object>"
        ContactRecord2D entry;
    };
    // One list serves all recorders, which is what keeps the order of messages across game
    // objects. It outlives a single test, so the fixture empties it before and after each one.
    static std::vector<Heard>& Log()
    {
        static std::vector<Heard> log;
        return log;
    }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const Heard& h : Log())
            lines.push_back(h.line);
        return lines;
    }
    // Run on this recorder's "OnCollisionEnter2D", once per message.
    void (*onEnter)(ContactRecorder2D& self) = nullptr;

    // The last argument declares what a message carries. The collision messages bring a contact
    // record and the trigger messages a collider, and the handlers below cast their data
    // accordingly.
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnCollisionEnter2D, &Collision<0>, kMessageDataCollision2D);
        RegisterClassMessage(kClassID, kOnCollisionStay2D, &Collision<1>, kMessageDataCollision2D);
        RegisterClassMessage(kClassID, kOnCollisionExit2D, &Collision<2>, kMessageDataCollision2D);
        RegisterClassMessage(kClassID, kOnTriggerEnter2D, &Trigger<0>, Collider2D::kClassID);
        RegisterClassMessage(kClassID, kOnTriggerStay2D, &Trigger<1>, Collider2D::kClassID);
        RegisterClassMessage(kClassID, kOnTriggerExit2D, &Trigger<2>, Collider2D::kClassID);
    }

private:
    // The cast goes through Component first, because a void pointer may only be turned back into
    // the type it was made from; the step down to the recorder comes after.
    static ContactRecorder2D& Self(void* receiver) { return *static_cast<ContactRecorder2D*>(static_cast<Palvo::Component*>(receiver)); }
    // Gives "null" for a missing collider as well as for one without a game object, so a recorder
    // can still write its line.
    static const char* Name(const Palvo::Component* c) { return c != nullptr && c->GetGameObjectPtr() != nullptr ? c->GetGameObject().GetName() : "null"; }

    template<int Kind>
    static void Collision(void* receiver, int, MessageData& data)
    {
        static const char* const kNames[] = {"OnCollisionEnter2D", "OnCollisionStay2D", "OnCollisionExit2D"};
        ContactRecorder2D& self = Self(receiver);
        const ContactRecord2D& entry = *static_cast<const ContactRecord2D*>(data.data);
        // A set flag means the receiver is on side A, so the other collider is B; cleared, it is
        // A.
        const Collider2D* other = entry.swapped ? entry.colliderB : entry.colliderA;
        // The line is written before the action runs, so whatever the action sets off appears
        // after it in the log.
        Log().push_back({std::string(self.GetGameObject().GetName()) + " " + kNames[Kind] + " " + Name(other), entry});
        if (Kind == 0 && self.onEnter != nullptr)
            self.onEnter(self);
    }
    template<int Kind>
    static void Trigger(void* receiver, int, MessageData& data)
    {
        static const char* const kNames[] = {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"};
        // A trigger message carries just the other collider, so the stored record is a default one
        // and its fields mean nothing.
        const Collider2D* other = static_cast<const Collider2D*>(data.data);
        Log().push_back({std::string(Self(receiver).GetGameObject().GetName()) + " " + kNames[Kind] + " " + Name(other), ContactRecord2D()});
    }
};

// Sets a game object's stored layer as a read of stored data would, past SetLayer's range check.
struct StoredLayerTransfer
{
    uint32_t layer;
    void SetVersion(int) {}
    int GetFlags() const { return kTransferNoGameObjectLinks; }
    // Posing as a read makes the object take the value in instead of handing its own out.
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    void Align() {}
    template<class T>
    void Transfer(T& data, const char* name, int = 0)
    {
        // The type test happens at compile time, since the assignment would not compile for each
        // type the object transfers. Fields of other types or names keep their values.
        if constexpr (std::is_same_v<T, uint32_t>)
        {
            if (std::strcmp(name, "m_Layer") == 0)
                data = layer;
        }
    }
};

// A contact handler that keeps what it was told.
struct TestContactHandler2D : ContactHandler2D
{
    // Does nothing, so the entries a test looks at are as the listener left them.
    void StepContacts(float) override {}
    // With no collider set this compares against null, so no real collider is excluded.
    bool IsExcluded(const Collider2D* other) const override { return other == excluded; }
    void ContactBegun(const ContactHandlerEntry2D&) override { ++begun; }
    const Collider2D* excluded = nullptr;
    int begun = 0;
};

// Builds small scenes of named boxes whose game objects carry a recorder, steps the world and
// compares the lines heard in order. Boxes are 1 wide and high, so two of them 0.99 apart overlap
// by 0.01 and touch at once.
class Contact2DTest : public Collider2DTestBase
{
protected:
    void RegisterTestClasses() override
    {
        Collider2DTestBase::RegisterTestClasses();
        RegisterClassIDFor<ContactRecorder2D>();
    }
    void SetUp() override
    {
        Collider2DTestBase::SetUp();
        // The recorded entries hold raw collider pointers, so they must not be carried from one
        // test's world into the next.
        ContactRecorder2D::Log().clear();
    }
    void TearDown() override
    {
        ContactRecorder2D::Log().clear();
        Collider2DTestBase::TearDown();
    }

    Palvo::GameObject* Named(const char* name, const Vector3f& position)
    {
        Palvo::GameObject* go = MakeObject(position);
        go->SetName(name);
        return go;
    }
    // Returns the recorder so that a test can hang an action on its enter message.
    static ContactRecorder2D* Listen(Palvo::GameObject* go)
    {
        ContactRecorder2D* recorder = NewObjectWithInstanceID<ContactRecorder2D>(kMemBaseObject);
        go->AddComponentInternal(recorder);
        return recorder;
    }
    // A static test box (no body component) that hears its messages.
    TestBoxCollider2D* Ground(const char* name, const Vector3f& position, bool trigger = false)
    {
        Palvo::GameObject* go = Named(name, position);
        Listen(go);
        return AddCollider(go, trigger);
    }
    // A test box on a body of that type on one game object that hears its messages.
    TestBoxCollider2D* Box(const char* name, const Vector3f& position, b2BodyType type = b2_dynamicBody, bool trigger = false)
    {
        // The body is made first and its game object then takes the recorder and the collider, so
        // body and collider share one receiver.
        Rigidbody2D* body = MakeBody(position, type);
        body->GetGameObject().SetName(name);
        Listen(&body->GetGameObject());
        return AddCollider(&body->GetGameObject(), trigger);
    }
    // One fixed step both simulates and delivers the messages, so the lines can be read right
    // after it.
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            Manager().StepFixed();
    }
    // Takes the lines and empties the log, so the next check covers just what was heard since.
    static std::vector<std::string> TakeLines()
    {
        std::vector<std::string> lines = ContactRecorder2D::Lines();
        ContactRecorder2D::Log().clear();
        return lines;
    }
    // A read-only view of the listener's live map, in which the tests look at a record's state
    // between deliveries.
    static const ContactMap2D& Contacts() { return GetCollisionListener2D()->GetContacts(); }
    using Lines = std::vector<std::string>;
};
}  // namespace

TEST_F(Contact2DTest, APairTouchingFromTheFirstStepHearsEnterThenStayAndExitWhenItParts)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    Step();
    // The ground's fixture came first: it is fixture A and hears first. The body sits on its
    // collider's game object: one send reaches both.
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionEnter2D Box", "Box OnCollisionEnter2D Ground"}));
    Step();
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionStay2D Box", "Box OnCollisionStay2D Ground"}));
    box->GetShapeBody()->SetTransform(b2Vec2(50.0f, 0.99f), 0.0f);
    Step();
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionExit2D Box", "Box OnCollisionExit2D Ground"}));
    // The record lives until its exit has been delivered and is erased with it, so the step after
    // has nothing to send.
    EXPECT_EQ(Contacts().size(), 0u);
    Step();
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(Contact2DTest, BeginAndEndBeforeADeliveryGiveEnterThenExitInOneDeliveryAndEraseTheRecord)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    // The broad phase makes the pair's contact; the listener hears it begin and end at once.
    const_cast<b2ContactManager&>(GetBox2DWorld()->GetContactManager()).FindNewContacts();
    b2Contact* contact = GetBox2DWorld()->GetContactList();
    ASSERT_NE(contact, nullptr);
    CollisionListener2D& listener = *GetCollisionListener2D();
    // Both calls are made by hand, with no step between them, so no delivery can come between
    // begin and end.
    listener.BeginContact(contact);
    listener.EndContact(contact);
    ASSERT_EQ(Contacts().size(), 1u);
    // The state keeps both events. Were the end to replace the begin, a touch this short would be
    // lost or give an exit without an enter.
    EXPECT_EQ(Contacts().begin()->second.state, kContactEnterExit);
    listener.DeliverContacts();
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionEnter2D Box", "Box OnCollisionEnter2D Ground", "Ground OnCollisionExit2D Box",
                                  "Box OnCollisionExit2D Ground"}));
    EXPECT_EQ(Contacts().size(), 0u);
}

TEST_F(Contact2DTest, AColliderRebuiltWhileTouchingKeepsHearingStay)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    Step();
    TakeLines();
    box->RecreateShapes(true, 0);
    // The old fixture is gone but the record stays, marked as removed. When the new fixture
    // touches in the next step the record goes back to stay, so the pair hears no exit and no
    // second enter.
    EXPECT_EQ(Contacts().begin()->second.state, kContactRemoved);
    Step();
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionStay2D Box", "Box OnCollisionStay2D Ground"}));
    EXPECT_EQ(Contacts().begin()->second.state, kContactStay);

    // Dropped for good: the exit follows at the next delivery.
    box->DestroyShapes(true);
    Step();
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionExit2D Box", "Box OnCollisionExit2D Ground"}));
}

TEST_F(Contact2DTest, AColliderDisabledOrDeactivatedWhileTouchingHearsNoExit)
{
    enum Change
    {
        kDisableCollider,
        kDeactivateObject,
        kDisableThenRebuild,
    };
    for (Change change : {kDisableCollider, kDeactivateObject, kDisableThenRebuild})
    {
        // The enum's value also places the scene: 0, 100 and 200. The boxes moved 50 aside in one
        // round therefore stay clear of the next round's.
        const float x = 100.0f * static_cast<float>(change);
        TestBoxCollider2D* ground = Ground("Ground", Vector3f(x, 0.0f, 0.0f));
        TestBoxCollider2D* box = Box("Box", Vector3f(x, 0.99f, 0.0f));
        // The body is fetched before the change, since it is reached through the collider's shape
        // and the collider may have none afterwards.
        b2Body* body = box->GetShapeBody();
        Step();
        ASSERT_EQ(TakeLines().size(), 2u) << change;
        if (change == kDisableCollider)
            ground->SetEnabled(false);
        else if (change == kDeactivateObject)
            ground->GetGameObject().Deactivate(0);
        else
        {
            // Rebuilding a disabled collider must not bring the pair's record back to life or owe
            // it an exit.
            box->SetEnabled(false);
            box->RecreateShapes(true, 0);
        }
        body->SetTransform(b2Vec2(x + 50.0f, 0.99f), 0.0f);
        // The second step shows that no exit comes late. Other messages are allowed, but the map
        // has to be empty.
        Step(2);
        for (const std::string& line : TakeLines())
            EXPECT_EQ(line.find("Exit"), std::string::npos) << change << ": " << line;
        EXPECT_EQ(Contacts().size(), 0u) << change;
    }
}

TEST_F(Contact2DTest, APairWithoutAnAwakeBodyHearsEnterAndExitButNoStay)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    Step();
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionEnter2D Box", "Box OnCollisionEnter2D Ground"}));
    // The ground has no body and the box's sleeps: nothing is awake.
    b2Body* body = box->GetShapeBody();
    // The touch goes on while the body sleeps; it is the stay message that needs an awake body on
    // one side.
    body->SetAwake(false);
    Step(3);
    EXPECT_TRUE(TakeLines().empty());
    // Box2D skips contacts that have no awake, non-static body, so the body is woken for the
    // parting to be noticed.
    body->SetAwake(true);
    body->SetTransform(b2Vec2(50.0f, 0.99f), 0.0f);
    Step();
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionExit2D Box", "Box OnCollisionExit2D Ground"}));
}

TEST_F(Contact2DTest, AColliderOnAChildOfItsBodyHearsApartFromTheBody)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* body = MakeBody(Vector3f(0.0f, 0.99f, 0.0f));
    body->GetGameObject().SetName("Body");
    Listen(&body->GetGameObject());
    Palvo::GameObject* child = Named("Child", Vector3f(0.0f, 0.99f, 0.0f));
    // The child has no body component, so its collider belongs to the parent's body and the two
    // receivers are different game objects.
    TransformOf(child).SetParent(&TransformOf(&body->GetGameObject()));
    Listen(child);
    AddCollider(child);
    Step();
    // The ground is told of the child, the collider's own object, and not of the body. On the
    // other side the body hears first and the child after it.
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionEnter2D Child", "Body OnCollisionEnter2D Ground", "Child OnCollisionEnter2D Ground"}));
}

TEST_F(Contact2DTest, ChangeStopsCallbacksEndsAnEntryWhoseColliderDroppedItsShapes)
{
    for (bool stops : {true, false})
    {
        // The setting decides whether a change made inside a callback ends the remaining sends of
        // the entry being delivered.
        settings->m_ChangeStopsCallbacks = stops;
        const float x = stops ? 0.0f : 100.0f;
        // The falling box's fixture is made first: it is fixture A of both pairs and hears first.
        TestBoxCollider2D* box = Box("Box", Vector3f(x, 0.99f, 0.0f));
        ContactRecorder2D* recorder = static_cast<ContactRecorder2D*>(box->GetGameObject().FindComponentOfExactClass(ContactRecorder2D::kClassID));
        // The action drops the box's shapes in the middle of a delivery, while the second pair
        // still waits for its enter. It fires once, because that second pair then arrives as a
        // stay.
        recorder->onEnter = [](ContactRecorder2D& self) {
            static_cast<Collider2D*>(self.GetGameObject().FindComponentOfExactClass(TestBoxCollider2D::kClassID))->DestroyShapes(true);
        };
        // Each of the two grounds overlaps the box by 0.4 in width, and a gap of 0.2 keeps them
        // apart, so there are exactly two pairs.
        Ground("Left", Vector3f(x - 0.6f, 0.0f, 0.0f));
        Ground("Right", Vector3f(x + 0.6f, 0.0f, 0.0f));
        Step();
        const Lines lines = TakeLines();
        ASSERT_GE(lines.size(), 2u) << stops;
        // Which pair is delivered first is not fixed, so it is read from the last word of the
        // first line: "Box OnCollisionEnter2D Left" gives "Left".
        const std::string first = lines[0].substr(lines[0].rfind(' ') + 1);
        const std::string second = first == "Left" ? "Right" : "Left";
        if (stops)
        {
            // The first entry stops after its first send; the second makes one, as a stay.
            EXPECT_EQ(lines, (Lines{"Box OnCollisionEnter2D " + first, "Box OnCollisionStay2D " + second}));
        }
        else
        {
            EXPECT_EQ(lines, (Lines{"Box OnCollisionEnter2D " + first, first + " OnCollisionEnter2D Box", "Box OnCollisionStay2D " + second,
                                    second + " OnCollisionStay2D Box"}));
        }
        // The shapes went with exit messages wanted: both pairs hear their exit next.
        Step();
        const Lines exits = TakeLines();
        // Two pairs with two listening sides each make four exits, whichever way the setting
        // stands.
        EXPECT_EQ(exits.size(), 4u) << stops;
        for (const std::string& line : exits)
            EXPECT_NE(line.find("OnCollisionExit2D"), std::string::npos) << line;
    }
}

TEST_F(Contact2DTest, ALayerOutOfRangeAtTheFilterLogsAndThePairCollides)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    // Layer 40 lies outside 0 to 31 and would not get past SetLayer, so it is written through the
    // transfer. The filter then has to log and let the pair collide instead of indexing the matrix
    // with it.
    StoredLayerTransfer stored{40};
    box->GetGameObject().Transfer(stored);
    ASSERT_EQ(box->GetGameObject().GetLayer(), 40u);
    LoggedLines().clear();
    Step();
    ASSERT_FALSE(LoggedLines().empty());
    EXPECT_EQ(LoggedLines()[0].message, "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionEnter2D Box", "Box OnCollisionEnter2D Ground"}));
}

TEST_F(Contact2DTest, IgnoredLayersAndPairsMakeNoContact)
{
    TestBoxCollider2D* ground = Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    box->GetGameObject().SetLayer(3);
    // The matrix holds each pair of layers twice, as bit 3 of row 0 and as bit 0 of row 3, and
    // both are cleared to keep it symmetric.
    settings->m_LayerCollisionMatrix[0] &= ~(1u << 3);
    settings->m_LayerCollisionMatrix[3] &= ~(1u << 0);
    Step();
    EXPECT_TRUE(TakeLines().empty());
    // The filter refuses the pair before a contact is made; it does not merely keep its messages
    // back.
    EXPECT_EQ(GetBox2DWorld()->GetContactCount(), 0);

    // All layers collide again, so from here the ignored pair is the one reason left for silence.
    settings->m_LayerCollisionMatrix.assign(32, 0xFFFFFFFFu);
    // The key is ordered, with the collider of the lower instance ID first. An entry stored the
    // other way round would not be the one looked up.
    const Collider2D* low = ground->GetInstanceID() < box->GetInstanceID() ? static_cast<Collider2D*>(ground) : box;
    const Collider2D* high = low == ground ? static_cast<Collider2D*>(box) : ground;
    Manager().m_IgnoredPairs[Collider2DPair{low, high}] = 1;
    box->LayersChanged();
    Step();
    EXPECT_TRUE(TakeLines().empty());
    // The query takes the colliders in any order, while a collider paired with itself or with null
    // does not count as ignored.
    EXPECT_TRUE(IsPairIgnored(&Manager(), box, ground));
    EXPECT_FALSE(IsPairIgnored(&Manager(), box, box));
    EXPECT_FALSE(IsPairIgnored(&Manager(), box, nullptr));
    // The keys are collider pointers, so the map is emptied before these colliders go.
    Manager().m_IgnoredPairs.clear();
}

TEST_F(Contact2DTest, StaticAgainstKinematicTouchesOnlyThroughATrigger)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    // The boxes overlap by 0.1, so the silence comes from the kinds of body and not from a gap.
    Box("Mover", Vector3f(0.0f, 0.9f, 0.0f), b2_kinematicBody);
    Step(2);
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_EQ(GetBox2DWorld()->GetContactCount(), 0);

    // The same arrangement 10 units aside, with the static box now a trigger: this alone makes the
    // pair count.
    Ground("Zone", Vector3f(10.0f, 0.0f, 0.0f), true);
    Box("Visitor", Vector3f(10.0f, 0.9f, 0.0f), b2_kinematicBody);
    Step();
    EXPECT_EQ(TakeLines(), (Lines{"Zone OnTriggerEnter2D Visitor", "Visitor OnTriggerEnter2D Zone"}));
}

TEST_F(Contact2DTest, TheRecordHoldsTheManifoldAndTheRelativeVelocityFromAToB)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    // Set before the step, so the record's velocity has a known value to show.
    box->GetShapeBody()->SetLinearVelocity(b2Vec2(0.0f, -2.0f));
    Step();
    const std::vector<ContactRecorder2D::Heard> heard = ContactRecorder2D::Log();
    ASSERT_EQ(heard.size(), 2u);
    // The ground is fixture A and hears from side A, swapped; the body hears the same record unswapped.
    const ContactRecord2D& entry = heard[0].entry;
    EXPECT_EQ(entry.colliderB, box);
    // A static collider without a body component leaves its side's body null, so a reader of the
    // record must expect that.
    EXPECT_EQ(entry.bodyA, nullptr);
    EXPECT_EQ(entry.bodyB, box->GetAttachedRigidbody(false));
    EXPECT_EQ(entry.swapped, 1);
    EXPECT_EQ(heard[1].entry.swapped, 0);
    // The boxes rest face to face, which gives one contact point at each end of the shared edge.
    EXPECT_EQ(entry.pointCount, 2);
    EXPECT_EQ(entry.isTrigger, 0);
    EXPECT_EQ(entry.enabled, 1);
    // Normal from A to B: up. Before the solver runs the box still falls at 2 m/s onto the
    // ground at rest: B's velocity minus A's.
    EXPECT_NEAR(entry.normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(entry.normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(entry.relativeVelocity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(entry.relativeVelocity.y, -2.0f, 1e-5f);
    // The touching faces lie at 0.49 and 0.5, and the tolerance of 0.02 covers a point set
    // anywhere between them.
    EXPECT_NEAR(entry.points[0].y, 0.5f, 0.02f);
}

TEST_F(Contact2DTest, TheKeyHashIsJenkinsFirstFourStepsWithTheSecondIDAtTheSecond)
{
    // Worked by hand: 2 -> 0x7ed57d18 -> 0xb9b4b0fa (with 4 XORed in) -> 0x06a137eb -> 0x982c4a57.
    EXPECT_EQ(ContactPairHash(2, 4), 0x982c4a57u);
    // Swapping the two IDs changes the hash, so both sides of a pair must be looked up with the
    // IDs in one fixed order.
    EXPECT_NE(ContactPairHash(2, 4), ContactPairHash(4, 2));
}

TEST_F(Contact2DTest, TheSeventeenthPairGrowsTheMapFrom32To64Buckets)
{
    // One wide weightless body over a row of trigger boxes: one pair per trigger, none moves.
    Rigidbody2D* body = MakeBody(Vector3f(8.5f, 0.9f, 0.0f));
    body->GetBody()->SetGravityScale(0.0f);
    // The scale is set before the collider is added, so that the shape is built 20 wide. Centred
    // on 8.5 it reaches from -1.5 to 18.5, over every trigger in the row.
    TransformOf(&body->GetGameObject()).SetLocalScale(Vector3f(20.0f, 1.0f, 1.0f));
    AddCollider(&body->GetGameObject());
    for (int i = 0; i < 16; ++i)
        AddCollider(MakeObject(Vector3f(static_cast<float>(i) + 0.1f * i, 0.0f, 0.0f)), true);
    EXPECT_EQ(Contacts().bucket_count(), 32u);
    Step();
    EXPECT_EQ(Contacts().size(), 16u);
    // Sixteen records in 32 buckets is the fullest the map gets without growing; one more doubles
    // the buckets.
    EXPECT_EQ(Contacts().bucket_count(), 32u);
    // The triggers stand 1.1 apart, so the seventeenth belongs at 16 * 1.1 = 17.6, still under the
    // wide body.
    AddCollider(MakeObject(Vector3f(17.6f, 0.0f, 0.0f)), true);
    Step();
    EXPECT_EQ(Contacts().size(), 17u);
    EXPECT_EQ(Contacts().bucket_count(), 64u);
}

TEST_F(Contact2DTest, AMaskedContactHandlerDecidesItsCollidersPairsAndKeepsTheirContacts)
{
    // The four cases are a mask with all layers, one with none, all layers but with the box
    // excluded by the handler, and all layers except 0, the box's own. Just the first lets the
    // pair touch.
    const struct
    {
        int32_t mask;
        bool excludes;
        bool touches;
    } cases[] = {{-1, false, true}, {0, false, false}, {-1, true, false}, {~1, false, false}};
    float x = 0.0f;
    for (const auto& c : cases)
    {
        TestContactHandler2D handler;
        handler.m_UseColliderMask = 1;
        handler.m_ColliderMask = c.mask;
        TestBoxCollider2D* ground = Ground("Ground", Vector3f(x, 0.0f, 0.0f));
        ground->m_UsesContactHandler = 1;
        // The handler is local to the loop's body, so the collider must let go of its pointer
        // before the round ends.
        ground->m_ContactHandler = &handler;
        TestBoxCollider2D* box = Box("Box", Vector3f(x, 0.99f, 0.0f));
        if (c.excludes)
            handler.excluded = box;
        // The handler was attached after the collider's fixture existed, so the filter has to be
        // asked again with the handler in place.
        ground->LayersChanged();
        Step();
        EXPECT_EQ(TakeLines().size(), c.touches ? 2u : 0u) << c.mask << " " << c.excludes;
        EXPECT_EQ(handler.begun, c.touches ? 1 : 0);
        ASSERT_EQ(handler.m_Entries.size(), c.touches ? 1u : 0u);
        if (c.touches)
        {
            EXPECT_EQ(handler.m_Entries[0].collider, ground);
            EXPECT_EQ(handler.m_Entries[0].otherCollider, box);
            // The ground's fixture was made before the box's, which makes it fixture A of the
            // contact.
            EXPECT_TRUE(handler.m_Entries[0].isFixtureA);
        }
        box->GetShapeBody()->SetTransform(b2Vec2(x + 50.0f, 0.99f), 0.0f);
        Step();
        EXPECT_TRUE(handler.m_Entries.empty()) << "an ended contact leaves the handler's list";
        TakeLines();
        // Detached before the handler goes out of scope; the colliders themselves live on into the
        // later rounds.
        ground->m_UsesContactHandler = 0;
        ground->m_ContactHandler = nullptr;
        x += 100.0f;
    }
}

TEST_F(Contact2DTest, ADestroyedCollidersRecordIsDroppedWithoutReadingIt)
{
    // Sixteen pairs fill the map to its growth bound; one collider goes; two more pairs make it
    // grow before the next delivery drops the gone one's record.
    Rigidbody2D* body = MakeBody(Vector3f(8.5f, 0.9f, 0.0f));
    body->GetBody()->SetGravityScale(0.0f);
    TransformOf(&body->GetGameObject()).SetLocalScale(Vector3f(20.0f, 1.0f, 1.0f));
    AddCollider(&body->GetGameObject());
    std::vector<TestBoxCollider2D*> triggers;
    for (int i = 0; i < 16; ++i)
        triggers.push_back(AddCollider(MakeObject(Vector3f(static_cast<float>(i) * 1.1f, 0.0f, 0.0f)), true));
    Step();
    ASSERT_EQ(Contacts().size(), 16u);
    Palvo::GameObject* gone = &triggers[3]->GetGameObject();
    // The collider is freed while its record is still in the map, so from here the record's
    // pointer must not be followed.
    DestroyObjectImmediate(gone);
    EXPECT_EQ(Contacts().size(), 16u) << "kept, without state, until the delivery";
    // With these two the map holds 18 records and has to rehash while the dead one is among them.
    // That works only if moving a record needs nothing from its colliders.
    AddCollider(MakeObject(Vector3f(17.6f, 0.0f, 0.0f)), true);
    AddCollider(MakeObject(Vector3f(18.0f, 0.0f, 0.0f)), true);
    Step();
    // 16 + 2 records less the dropped one leave 17, and the buckets stay at the 64 they grew to.
    EXPECT_EQ(Contacts().size(), 17u);
    EXPECT_EQ(Contacts().bucket_count(), 64u);
}

TEST_F(Contact2DTest, AnExitOutlivingItsBodyGoesToTheColliderAlone)
{
    Ground("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    TestBoxCollider2D* box = Box("Box", Vector3f(0.0f, 0.99f, 0.0f));
    Step();
    TakeLines();
    // The shapes go with an exit wanted, then the body goes before the delivery.
    box->DestroyShapes(true);
    // The body component is looked up on the game object, since the collider has no shape left to
    // lead to it.
    Rigidbody2D* body = static_cast<Rigidbody2D*>(box->GetGameObject().FindComponentOfExactClass(Rigidbody2D::kClassID));
    body->DestroyBody();
    DestroyObjectImmediate(body);
    Step();
    // The box still hears its exit once, through its collider, and the record's lost body is
    // passed over.
    EXPECT_EQ(TakeLines(), (Lines{"Ground OnCollisionExit2D Box", "Box OnCollisionExit2D Ground"}));
}
