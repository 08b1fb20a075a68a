#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
// Where each running pass goes on: the node it calls next. A node leaving its list moves the
// cursors that point at it on to its successor, so a pass walks the list in place.
struct BehaviourPassCursor
{
    BehaviourListNode* next;
    BehaviourPassCursor* outer;
};
BehaviourPassCursor* s_PassCursors;   // the innermost running pass first
// Counts every link and unlink of a node: the `ahead` values of a list that has not changed since
// they were recorded still hold, and a pass that remembers nodes learns when one may be gone.
uint64_t s_ListChanges;

BehaviourPassExceptionHandler s_PassExceptionHandler;

// Out of line and cold: the pass's loop keeps only the table entry of its catch.
[[gnu::noinline, gnu::cold]] void HandlePassException(Behaviour& member)
{
    if (s_PassExceptionHandler == nullptr || !s_PassExceptionHandler(member))
        throw;
}

BehaviourManager* s_BehaviourManager;
FixedBehaviourManager* s_FixedBehaviourManager;
LateBehaviourManager* s_LateBehaviourManager;
UpdateManager* s_UpdateManager;

// Moves every node of `from` to the tail of `to`, in order; `from` becomes empty.
void SpliceToTail(BehaviourListNode& from, BehaviourListNode& to)
{
    if (from.IsEmptySentinel())
        return;
    ++s_ListChanges;
    BehaviourListNode* first = from.next;
    BehaviourListNode* last = from.prev;
    first->prev = to.prev;
    to.prev->next = first;
    last->next = &to;
    to.prev = last;
    from.MakeSentinel();
}
}

void BehaviourListNode::RemoveFromList()
{
    if (next == nullptr)
        return;
    for (BehaviourPassCursor* cursor = s_PassCursors; cursor != nullptr; cursor = cursor->outer)
    {
        if (cursor->next == this) [[unlikely]]
            cursor->next = next;
    }
    ++s_ListChanges;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void BehaviourListNode::InsertBefore(BehaviourListNode& where)
{
    RemoveFromList();
    ++s_ListChanges;
    next = &where;
    prev = where.prev;
    where.prev->next = this;
    where.prev = this;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The members' nodes are not touched: detach the sentinels' neighbours from them only.
    for (auto& entry : m_Queues)
    {
        for (BehaviourListNode* sentinel : {&entry.second->active, &entry.second->pending})
        {
            while (!sentinel->IsEmptySentinel())
                sentinel->next->RemoveFromList();
        }
        entry.second->active.prev = entry.second->active.next = nullptr;
        entry.second->pending.prev = entry.second->pending.next = nullptr;
        PALVO_DELETE(entry.second, kMemBaseObject);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t queueIndex)
{
    std::map<int32_t, Queue*>::iterator it = m_Queues.find(queueIndex);
    if (it == m_Queues.end())
    {
        Queue* queue = PALVO_NEW(Queue, kMemBaseObject);
        queue->active.MakeSentinel();
        queue->pending.MakeSentinel();
        it = m_Queues.emplace(queueIndex, queue).first;
    }
    node.InsertBefore(it->second->pending);
}

int BaseBehaviourManager::CountMembers(int32_t queueIndex) const
{
    std::map<int32_t, Queue*>::const_iterator it = m_Queues.find(queueIndex);
    if (it == m_Queues.end())
        return 0;
    int count = 0;
    for (const BehaviourListNode* sentinel : {&it->second->active, &it->second->pending})
    {
        for (const BehaviourListNode* n = sentinel->next; n != sentinel; n = n->next)
            ++count;
    }
    return count;
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Queues)
        SpliceToTail(entry.second->pending, entry.second->active);
}

template <BaseBehaviourManager::BehaviourMethod Method>
void BaseBehaviourManager::RunPass()
{
    IntegrateLists();
    // Members removed during the pass unlink themselves and are not called; members added wait in
    // the pending list. The list stays as it is: the cursor keeps the walk's place.
    struct Scope
    {
        BehaviourPassCursor cursor{nullptr, s_PassCursors};
        Scope() { s_PassCursors = &cursor; }
        ~Scope() { s_PassCursors = cursor.outer; }
    } scope;
    BehaviourPassCursor& cursor = scope.cursor;
    // Walking from node to node, each node's memory must arrive before the next one is known. So
    // each node keeps the node kAhead places on (`ahead`), fetched when the walk reaches it. A pass
    // writes `ahead` into the member kAhead places back (of the nodes it remembers, forgotten at
    // any change of a list, as one may be gone), unless no list changed since the last pass that
    // wrote every one of them.
    constexpr unsigned kAhead = 16;
    for (auto& entry : m_Queues)
    {
        Queue& queue = *entry.second;
        BehaviourListNode& active = queue.active;
        const bool record = queue.aheadRecordedAt != s_ListChanges;
        uint64_t changes = s_ListChanges;
        bool recordedAll = record;
        BehaviourListNode* behind[kAhead] = {};
        unsigned slot = 0;
        BehaviourListNode* node = active.next;
        // The catch sits outside the walk, which stays one loop for each value of `record`; after
        // a member raised, the walk goes on where the cursor says.
        while (node != &active)
        {
            try
            {
                while (node != &active)
                {
                    BehaviourListNode* const next = node->next;
                    cursor.next = next;
                    const uint64_t changesBefore = s_ListChanges;
                    // Both ends: a node may straddle two lines.
                    __builtin_prefetch(node->ahead);
                    __builtin_prefetch(static_cast<const char*>(node->ahead) + sizeof(BehaviourListNode) - 1);
                    if (record)
                    {
                        if (changes != s_ListChanges) [[unlikely]]
                        {
                            for (BehaviourListNode*& remembered : behind)
                                remembered = nullptr;
                            changes = s_ListChanges;
                            recordedAll = false;
                        }
                        // Written only when it changed: a line kept clean is not written back.
                        if (behind[slot] != nullptr && behind[slot]->ahead != node)
                            behind[slot]->ahead = node;
                        behind[slot] = node;
                        slot = (slot + 1) % kAhead;
                    }
                    (node->owner->*Method)();
                    // Read back through memory only when some list changed: the cursor's store and reload
                    // would otherwise sit between one node's load and the next on every member.
                    if (s_ListChanges != changesBefore) [[unlikely]]
                        node = cursor.next;
                    else
                        node = next;
                }
            }
            catch (...)
            {
                HandlePassException(*node->owner);
                node = cursor.next;
            }
        }
        if (recordedAll && changes == s_ListChanges)
            queue.aheadRecordedAt = s_ListChanges;
    }
}

void BehaviourManager::Update() { RunPass<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { RunPass<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { RunPass<&Behaviour::LateUpdate>(); }
void UpdateManager::Update() { RunPass<&Behaviour::Update>(); }

void SetBehaviourPassExceptionHandler(BehaviourPassExceptionHandler handler) { s_PassExceptionHandler = handler; }

BehaviourManager* GetBehaviourManagerInstance() { return s_BehaviourManager; }
FixedBehaviourManager* GetFixedBehaviourManagerInstance() { return s_FixedBehaviourManager; }
LateBehaviourManager* GetLateBehaviourManagerInstance() { return s_LateBehaviourManager; }
UpdateManager* GetUpdateManagerInstance() { return s_UpdateManager; }

void CreateBehaviourManagers()
{
    // Classes derived from Behaviour inherit its initialisation: create once.
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager = PALVO_NEW(BehaviourManager, kMemBaseObject);
    s_FixedBehaviourManager = PALVO_NEW(FixedBehaviourManager, kMemBaseObject);
    s_LateBehaviourManager = PALVO_NEW(LateBehaviourManager, kMemBaseObject);
    s_UpdateManager = PALVO_NEW(UpdateManager, kMemBaseObject);
}

void DestroyBehaviourManagers()
{
    if (s_BehaviourManager == nullptr)
        return;
    PALVO_DELETE(s_BehaviourManager, kMemBaseObject);
    PALVO_DELETE(s_FixedBehaviourManager, kMemBaseObject);
    PALVO_DELETE(s_LateBehaviourManager, kMemBaseObject);
    PALVO_DELETE(s_UpdateManager, kMemBaseObject);
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}
