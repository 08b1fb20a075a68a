#pragma once

#include <cstdint>
#include <map>

class Behaviour;

// A behaviour's link in one manager's lists (circular, with a sentinel). A behaviour owns one
// node per manager it can join; unlinking the node is how it leaves.
struct BehaviourListNode
{
    BehaviourListNode* prev = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* owner = nullptr;
    // The node some members further on when a pass last recorded it: a pass fetches that node's
    // memory without walking the list to it. Only ever prefetched, so a stale value costs nothing
    // (and never null: fetching address 0 costs a failed page walk each time).
    const void* ahead = this;

    BehaviourListNode() = default;
    explicit BehaviourListNode(Behaviour* o) : owner(o) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList();
    void InsertBefore(BehaviourListNode& where);
    void MakeSentinel() { prev = next = this; }
    bool IsEmptySentinel() const { return next == this; }
};

// The per-frame list of behaviours of one kind: queues by execution order, each an active list
// and a pending list. Members added during a pass wait in the pending list for the next pass.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Moves the node to the tail of the pending list of the queue (created on first use).
    void AddBehaviour(BehaviourListNode& node, int32_t queueIndex);
    // Members of a queue (active and pending); 0 for a queue that does not exist.
    int CountMembers(int32_t queueIndex) const;

protected:
    struct Queue
    {
        BehaviourListNode active;
        BehaviourListNode pending;
        // The list change count when a pass last recorded every member's `ahead` unchanged; while
        // the count stays, passes need not record them again.
        uint64_t aheadRecordedAt = ~uint64_t(0);
    };
    typedef void (Behaviour::*BehaviourMethod)();

    void IntegrateLists();
    // The method is a template argument so the call is a plain virtual call, not a call through a
    // member pointer: the pass is per-frame work over every member.
    template <BehaviourMethod Method>
    void RunPass();

    std::map<int32_t, Queue*> m_Queues;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Called inside the pass's catch block for what escaped a member's call: answers true when it
// handled the exception (the pass goes on with the next member), false to let it propagate. The
// script host installs one, so that a script's per-frame call needs no catch of its own.
using BehaviourPassExceptionHandler = bool (*)(Behaviour& member);
void SetBehaviourPassExceptionHandler(BehaviourPassExceptionHandler handler);

// The process-wide managers: created by Behaviour's class initialisation, deleted by its clean-up;
// null outside that time.
BehaviourManager* GetBehaviourManagerInstance();
FixedBehaviourManager* GetFixedBehaviourManagerInstance();
LateBehaviourManager* GetLateBehaviourManagerInstance();
UpdateManager* GetUpdateManagerInstance();

void CreateBehaviourManagers();
void DestroyBehaviourManagers();
