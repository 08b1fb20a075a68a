/*
 * Turns Box2D contact callbacks into enter, stay and exit messages, and decides which fixtures may
 * touch. BeginContact, PreSolve and EndContact run during the step and merge the contacts of two
 * colliders into one record per pair, whose state says what is owed. DeliverContacts later copies
 * the due records into m_Pending and sends them from there. Colliders that route contacts to a
 * handler also have entries added to and removed from it in the same callbacks.
 * MarkColliderContacts and ForgetBody keep both the map and the queue free of work for objects
 * that are going away.
 */
#include "Runtime/Physics2D/Physics2DContacts.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace Physics2DContactsDetail
{
Collider2D* ColliderOf(const b2Fixture* fixture)
{
    // Fixtures carry their collider in the user data; the result is null for a null fixture or one
    // with no collider, and the callbacks test for that.
    return fixture != nullptr ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer) : nullptr;
}

bool UsesHandler(const Collider2D* collider)
{
    return collider != nullptr && collider->m_UsesContactHandler != 0 && collider->m_ContactHandler != nullptr;
}

bool UsesMaskHandler(const Collider2D* collider)
{
    return UsesHandler(collider) && collider->m_ContactHandler->m_UseColliderMask != 0;
}

int LayerOf(const Collider2D* collider)
{
    return collider->GetGameObjectPtr() != nullptr ? collider->GetGameObject().GetLayer() : 0;
}

// A collider that routes its contacts to a handler passes when that handler takes the other one.
bool PassesHandler(const Collider2D* self, const Collider2D* other)
{
    if (self->m_UsesContactHandler == 0)
        return true;
    const ContactHandler2D* handler = self->m_ContactHandler;
    // A collider set to route its contacts but lacking a handler refuses the pair.
    if (handler == nullptr || handler->IsExcluded(other))
        return false;
    // One mask bit per layer: a collider on layer 3 needs bit 1 << 3 = 8. The default mask of -1
    // has every bit set and takes all layers.
    if ((handler->m_ColliderMask & (1 << LayerOf(other))) == 0)
        return false;
    // The other collider must also have fixtures on a body that is not static.
    return !other->m_Shapes.empty() && other->m_Shapes[0]->GetBody()->GetType() != b2_staticBody;
}

// BeginContact calls this once per side, so when both colliders use handlers, each gets an entry
// with itself as the collider and the opposite one as the other.
void BeginHandlerContact(b2Contact* contact, bool sideA)
{
    b2Fixture* self = sideA ? contact->GetFixtureA() : contact->GetFixtureB();
    b2Fixture* other = sideA ? contact->GetFixtureB() : contact->GetFixtureA();
    Collider2D* collider = ColliderOf(self);
    if (!UsesHandler(collider))
        return;
    ContactHandler2D& handler = *collider->m_ContactHandler;
    ContactHandlerEntry2D entry;
    entry.body = collider->GetAttachedRigidbody(false);
    entry.collider = collider;
    entry.fixture = self;
    entry.childIndex = sideA ? contact->GetChildIndexA() : contact->GetChildIndexB();
    entry.otherCollider = ColliderOf(other);
    entry.otherBody = entry.otherCollider != nullptr ? entry.otherCollider->GetAttachedRigidbody(false) : nullptr;
    entry.otherFixture = other;
    entry.otherChildIndex = sideA ? contact->GetChildIndexB() : contact->GetChildIndexA();
    entry.contact = contact;
    entry.isFixtureA = sideA;
    // AcceptContact decides just whether the entry is kept; an enabled handler hears of the
    // contact either way.
    if (handler.AcceptContact(entry))
        handler.m_Entries.push_back(entry);
    if (handler.m_Enabled)
        handler.ContactBegun(entry);
}

void RemoveHandlerEntries(Collider2D* collider, const b2Contact* contact)
{
    if (!UsesHandler(collider))
        return;
    // Entries hold the raw b2Contact pointer, which Box2D may free and reuse after the contact
    // ends, so they have to go during EndContact.
    std::vector<ContactHandlerEntry2D>& entries = collider->m_ContactHandler->m_Entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [contact](const ContactHandlerEntry2D& e) { return e.contact == contact; }),
                  entries.end());
}

b2Vec2 PointVelocity(const b2Body* body, const b2Vec2& p)
{
    // Linear velocity plus spin times the arm from the centre of mass. With velocity (1, 0), spin
    // 2 and a point one unit above the centre, the spin adds (-2, 0) and the point moves at (-1,
    // 0).
    return body->GetLinearVelocity() + b2Cross(body->GetAngularVelocity(), p - body->GetWorldCenter());
}

bool IsAwake(const Rigidbody2D* body)
{
    return body != nullptr && body->GetBody() != nullptr && body->GetBody()->IsAwake();
}

// Null when the body sits on the collider's own game object: the body's send reaches it already.
Collider2D* SeparateTarget(Collider2D* collider, const Rigidbody2D* body)
{
    if (body != nullptr && collider != nullptr && body->GetGameObjectPtr() == collider->GetGameObjectPtr())
        return nullptr;
    return collider;
}
}  // namespace Physics2DContactsDetail

using namespace Physics2DContactsDetail;

uint32_t ContactPairHash(uint32_t a, uint32_t b)
{
    // Unsigned arithmetic, so overflow wraps. The two ids enter at different stages, so swapping
    // them generally changes the hash, and callers need the fixed order KeyOf gives.
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu ^ b) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    return a;
}

size_t ContactPairKeyHash::operator()(const ContactPairKey& key) const
{
    return ContactPairHash(static_cast<uint32_t>(key.firstID), static_cast<uint32_t>(key.secondID));
}

CollisionListener2D::CollisionListener2D()
{
    // The map reserves two key values, one for unused slots and one for erased slots. Both must be
    // set before the map is used, and neither may equal a real pair: null and all-ones are not
    // addresses of colliders.
    m_Contacts.set_empty_key(ContactPairKey{nullptr, nullptr});
    const Collider2D* allOnes = reinterpret_cast<const Collider2D*>(~uintptr_t(0));
    m_Contacts.set_deleted_key(ContactPairKey{allOnes, allOnes});
}

CollisionListener2D::~CollisionListener2D() = default;

ContactPairKey CollisionListener2D::KeyOf(const Collider2D* a, const Collider2D* b)
{
    int32_t idA = a->GetInstanceID();
    int32_t idB = b->GetInstanceID();
    // The smaller instance id goes first, so both orders of a pair find the same record: ids 12
    // and -4 give (-4, 12) either way.
    if (idB < idA)
    {
        std::swap(a, b);
        std::swap(idA, idB);
    }
    return ContactPairKey{a, b, idA, idB};
}

void CollisionListener2D::Refill(ContactRecord2D& record, b2Contact* contact, int32_t state)
{
    const b2Fixture* fixtureA = contact->GetFixtureA();
    const b2Fixture* fixtureB = contact->GetFixtureB();
    // A and B follow the contact's fixtures, not the key's id order. Both colliders are
    // dereferenced, so the caller must have ruled out null.
    record.colliderA = ColliderOf(fixtureA);
    record.colliderB = ColliderOf(fixtureB);
    record.bodyA = record.colliderA->GetAttachedRigidbody(false);
    record.bodyB = record.colliderB->GetAttachedRigidbody(false);
    // The contact that caused the refill is the first one counted. `delivered` is left alone, and
    // the geometry stays empty until PreSolve, which Box2D does not call for sensors.
    record.touchingCount = 1;
    record.swapped = 0;
    record.isTrigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    record.enabled = contact->IsEnabled();
    record.state = state;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    BeginHandlerContact(contact, true);
    BeginHandlerContact(contact, false);
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    const ContactPairKey key = KeyOf(a, b);
    ContactMap2D::iterator found = m_Contacts.find(key);
    if (found == m_Contacts.end())
    {
        ContactRecord2D record;
        Refill(record, contact, kContactEnter);
        m_Contacts.insert(std::make_pair(key, record));
        return;
    }
    ContactRecord2D& record = found->second;
    record.enabled = contact->IsEnabled();
    switch (record.state)
    {
    case kContactEnter:
    case kContactStay:
        // Colliders can have several fixtures, hence several contacts per pair. With two touching,
        // the count is 2, and the pair ends when the second one does.
        ++record.touchingCount;
        return;
    case kContactRemoved:
        // Touching again before the exit went out: the pair stays.
        Refill(record, contact, kContactStay);
        return;
    // Whatever remains (exit, enter-exit or none) starts over as an enter that has not been sent.
    default:
        Refill(record, contact, kContactEnter);
        record.delivered = 0;
        return;
    }
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (contact->IsDisabledUntilEnd())
    {
        // Box2D enables a contact again each time it updates it, so the lasting refusal has to be
        // applied anew here. Handlers are not asked about such a contact.
        contact->SetEnabled(false);
    }
    else
    {
        for (Collider2D* collider : {a, b})
        {
            if (UsesHandler(collider) && collider->m_ContactHandler->m_Enabled)
                collider->m_ContactHandler->PreSolve(contact, collider == a);
        }
    }
    if (a == nullptr || b == nullptr)
        return;
    ContactMap2D::iterator found = m_Contacts.find(KeyOf(a, b));
    if (found == m_Contacts.end())
        return;
    ContactRecord2D& record = found->second;
    // Read after the handlers have run, because they may have disabled the contact.
    record.enabled = contact->IsEnabled();
    if (record.state != kContactEnter && record.state != kContactStay && record.state != kContactRemoved)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    record.pointCount = manifold->pointCount;
    const b2Body* bodyA = contact->GetFixtureA()->GetBody();
    const b2Body* bodyB = contact->GetFixtureB()->GetBody();
    b2WorldManifold world;
    // The manifold is in local coordinates; both transforms and shape radii are needed to get
    // world points, normal and separations. When a pair has several contacts, the last one solved
    // overwrites the others.
    world.Initialize(manifold, bodyA->GetTransform(), contact->GetFixtureA()->GetShape()->m_radius, bodyB->GetTransform(),
                     contact->GetFixtureB()->GetShape()->m_radius);
    record.normal = Vector2f(world.normal.x, world.normal.y);
    // Both slots are copied, but just the first pointCount of them hold meaningful values.
    for (int i = 0; i < 2; ++i)
    {
        record.points[i] = Vector2f(world.points[i].x, world.points[i].y);
        record.separations[i] = world.separations[i];
    }
    // Velocity of B as seen from A at the first contact point, including the part due to spin.
    const b2Vec2 velocity = PointVelocity(bodyB, world.points[0]) - PointVelocity(bodyA, world.points[0]);
    record.relativeVelocity = Vector2f(velocity.x, velocity.y);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    RemoveHandlerEntries(a, contact);
    RemoveHandlerEntries(b, contact);
    // The refusal lasts for one touch: the flags are restored so that the contact starts fresh if
    // its fixtures meet again.
    contact->SetDisabledUntilEnd(false);
    contact->SetEnabled(true);
    if (a == nullptr || b == nullptr)
        return;
    ContactMap2D::iterator found = m_Contacts.find(KeyOf(a, b));
    if (found == m_Contacts.end())
        return;
    ContactRecord2D& record = found->second;
    // A record without state stays so, and a collider going away marked it before its fixtures
    // went: its game object may already be gone.
    if (--record.touchingCount > 0 || record.state == kContactNone)
        return;
    // An inactive or disabled collider gets no exit. Otherwise the state depends on whether the
    // enter went out: if so, an exit is owed; if not, enter-exit makes the next delivery send
    // both. A removed record keeps its state.
    if (!a->IsActiveAndEnabled() || !b->IsActiveAndEnabled())
        record.state = kContactNone;
    else if (record.state != kContactRemoved)
        record.state = record.delivered ? kContactExit : kContactEnterExit;
}

void CollisionListener2D::MarkColliderContacts(const Collider2D* collider, int32_t state)
{
    for (ContactMap2D::iterator it = m_Contacts.begin(); it != m_Contacts.end(); ++it)
    {
        // Records already set to none are not revived, so a pair silenced once cannot gain an exit
        // from a later call.
        if (it->second.state != kContactNone && (it->first.first == collider || it->first.second == collider))
            it->second.state = state;
    }
    // Queued copies become none whatever `state` is; the delivery loop looks for that between
    // sends.
    for (ContactRecord2D& entry : m_Pending)
    {
        if (entry.colliderA == collider || entry.colliderB == collider)
            entry.state = kContactNone;
    }
}

// Clears the pointer but keeps the record, so the colliders of the pair still get their messages
// after the body component has gone.
void CollisionListener2D::ForgetBody(const Rigidbody2D* body)
{
    for (ContactMap2D::iterator it = m_Contacts.begin(); it != m_Contacts.end(); ++it)
    {
        if (it->second.bodyA == body)
            it->second.bodyA = nullptr;
        if (it->second.bodyB == body)
            it->second.bodyB = nullptr;
    }
    for (ContactRecord2D& entry : m_Pending)
    {
        if (entry.bodyA == body)
            entry.bodyA = nullptr;
        if (entry.bodyB == body)
            entry.bodyB = nullptr;
    }
}

// Works in two passes because messages run scripts that may destroy colliders and so change
// records. The map is fully walked before the first send, and the sends read just the queue.
void CollisionListener2D::DeliverContacts()
{
    for (ContactMap2D::iterator it = m_Contacts.begin(); it != m_Contacts.end(); ++it)
    {
        ContactRecord2D& record = it->second;
        switch (record.state)
        {
        case kContactEnterExit:
            m_Pending.push_back(record);
            // The queue holds copies, so this one can say enter while the fall-through queues a
            // second as exit. A touch that began and ended between deliveries thus sends both, in
            // that order.
            m_Pending.back().state = kContactEnter;
            [[fallthrough]];
        case kContactRemoved:
        case kContactExit:
            record.state = kContactExit;
            m_Pending.push_back(record);
            // Erasing through the iterator: the map leaves a marked slot and never rehashes here,
            // and the colliders of the key may be gone.
            m_Contacts.erase(it);
            break;
        case kContactNone:
            m_Contacts.erase(it);
            break;
        case kContactEnter:
        case kContactStay:
        default:
            // From now on, the end of this pair counts as an exit instead of an enter-exit.
            record.delivered = 1;
            // An enter is queued in any case, a stay just while at least one of the bodies is
            // awake. The state moves on to stay after the copy, so the queued record still says
            // enter.
            if (record.state == kContactEnter || IsAwake(record.bodyA) || IsAwake(record.bodyB))
                m_Pending.push_back(record);
            record.state = kContactStay;
            break;
        }
    }

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool changeStops = settings != nullptr && settings->m_ChangeStopsCallbacks;
    // Scripts may mark entries of the queue while it is walked, so it is indexed, not iterated.
    for (size_t index = 0; index < m_Pending.size(); ++index)
    {
        // When body and collider share a game object the collider's target is null, which keeps
        // that object from getting the same message twice.
        Collider2D* targetA = SeparateTarget(m_Pending[index].colliderA, m_Pending[index].bodyA);
        Collider2D* targetB = SeparateTarget(m_Pending[index].colliderB, m_Pending[index].bodyB);
        const int32_t state = m_Pending[index].state;
        const bool trigger = m_Pending[index].isTrigger != 0;
        const MessageIdentifier& message = trigger ? (state == kContactEnter ? kOnTriggerEnter2D : state == kContactExit ? kOnTriggerExit2D : kOnTriggerStay2D)
                                                   : (state == kContactEnter ? kOnCollisionEnter2D : state == kContactExit ? kOnCollisionExit2D : kOnCollisionStay2D);
        struct Send
        {
            Palvo::Component* receiver;
            bool swapped;
            const Collider2D* other;
        };
        // Side A comes before side B, and the body before its separate collider. Each send names
        // the collider of the opposite side as the other.
        Send sends[4] = {{m_Pending[index].bodyA, true, m_Pending[index].colliderB},
                         {targetA, true, m_Pending[index].colliderB},
                         {m_Pending[index].bodyB, false, m_Pending[index].colliderA},
                         {targetB, false, m_Pending[index].colliderA}};
        // Trailing empty targets are trimmed so that the stop check below is skipped after the
        // last real send.
        int last = 3;
        while (last >= 0 && sends[last].receiver == nullptr)
            --last;
        for (int i = 0; i <= last; ++i)
        {
            if (sends[i].receiver == nullptr || sends[i].receiver->GetGameObjectPtr() == nullptr)
                continue;
            if (trigger)
            {
                MessageData data(Collider2D::kClassID, sends[i].other);
                sends[i].receiver->GetGameObject().SendEngineMessage(message, data);
            }
            else
            {
                m_Pending[index].swapped = sends[i].swapped ? 1 : 0;
                // The message points at a local copy, so a mark made on the queue during the send
                // does not alter what the receiver is reading.
                ContactRecord2D entry = m_Pending[index];
                MessageData data(kMessageDataCollision2D, &entry);
                sends[i].receiver->GetGameObject().SendEngineMessage(message, data);
            }
            if (i == last || !changeStops)
                continue;
            // Read again from the queue, since the script just run may have destroyed or disabled
            // a collider. With the setting on, the remaining receivers of this entry are then
            // skipped.
            const int32_t now = m_Pending[index].state;
            if (now == kContactNone || now == kContactRemoved)
                break;
        }
    }
    // Swapping with an empty vector gives the storage back, which clear() would keep.
    std::vector<ContactRecord2D>().swap(m_Pending);
}

// ---------------------------------------------------------------------------------------------
bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two bodies that are not dynamic do not push each other, so their pair is dropped unless a
    // sensor is involved, which needs just the overlap.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor())
        return false;
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    if (!a->GetEnabled() || !b->GetEnabled())
        return false;
    // Layer settings apply when neither collider has a handler with a mask. As soon as one has,
    // the handler test replaces them and must pass in both directions.
    if (!UsesMaskHandler(a) && !UsesMaskHandler(b))
    {
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (settings != nullptr && settings->GetIgnoreLayerCollision(LayerOf(a), LayerOf(b)))
            return false;
    }
    else if (!PassesHandler(a, b) || !PassesHandler(b, a))
    {
        return false;
    }
    return !IsPairIgnored(GetPhysics2DManagerForWorld(), a, b);
}

bool IsPairIgnored(const Physics2DManager* manager, const Collider2D* a, const Collider2D* b)
{
    if (manager == nullptr || a == nullptr || b == nullptr || a == b || manager->m_IgnoredPairs.empty())
        return false;
    // The set is searched with the smaller instance id first, so pairs have to be stored in that
    // order to be found.
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    return manager->m_IgnoredPairs.find(Collider2DPair{a, b}) != manager->m_IgnoredPairs.end();
}
