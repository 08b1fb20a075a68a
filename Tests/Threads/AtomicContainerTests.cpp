/*
 * Exercises a stack and a queue that link nodes supplied by the caller. Single-threaded tests fix
 * the order and identity of the nodes that come out; threaded ones pass a limited set of nodes
 * around and count the results after joining. The queue hands out its former dummy carrying the
 * next item's payload, so a node put in is not the one that comes out with its data. The queue
 * tests therefore return the queue's own node to it before destroying it.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Threads/AtomicContainers.h"

namespace
{
struct Node : AtomicStackNode
{
    int value;
};

// The containers keep the addresses of these nodes, so the vector must not grow or go away while
// any of them is linked.
std::vector<Node> MakeNodes(int count)
{
    std::vector<Node> nodes(count);
    for (int i = 0; i < count; ++i)
        nodes[i].value = i;
    return nodes;
}

uintptr_t Word(const AtomicNode* node, int i)
{
    return reinterpret_cast<uintptr_t>(node->data[i]);
}
}

TEST(AtomicStack, EmptyPopsAnswerNoneAndKeepTheTag)
{
    AtomicStack* stack = CreateAtomicStack();
    EXPECT_TRUE(stack->IsEmpty());
    // Read before the failed pops, so that one which altered the tag would show.
    const uint64_t tag = stack->GetTag();
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);
    EXPECT_EQ(stack->GetTag(), tag);
    DestroyAtomicStack(stack);
}

TEST(AtomicStack, LastInFirstOutAndWholeChains)
{
    AtomicStack* stack = CreateAtomicStack();
    std::vector<Node> nodes = MakeNodes(5);
    stack->Push(&nodes[0]);
    stack->Push(&nodes[1]);
    // A chain 2 -> 3 -> 4 goes on top as it is.
    nodes[2].next = &nodes[3];
    nodes[3].next = &nodes[4];
    // The caller links only the inside of the chain. PushAll joins its last node to the old top,
    // which is why 1 and 0 follow 4.
    stack->PushAll(&nodes[2], &nodes[4]);
    std::vector<int> popped;
    while (AtomicStackNode* n = stack->Pop())
        popped.push_back(static_cast<Node*>(n)->value);
    EXPECT_EQ(popped, (std::vector<int>{2, 3, 4, 1, 0}));

    stack->Push(&nodes[0]);
    stack->Push(&nodes[1]);
    AtomicStackNode* chain = stack->PopAll();
    ASSERT_EQ(chain, &nodes[1]);
    EXPECT_EQ(chain->next, &nodes[0]);
    // The chain ends in null, which the contended test relies on to find the last node.
    EXPECT_EQ(nodes[0].next, nullptr);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyAtomicStack(stack);
}

// Threads keep taking nodes and putting them back; a lost or doubled node shows at the end.
TEST(AtomicStack, NodesSurviveContendedPopAndPush)
{
    AtomicStack* stack = CreateAtomicStack();
    std::vector<Node> nodes = MakeNodes(64);
    for (Node& n : nodes)
        stack->Push(&n);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([stack, t] {
            for (int i = 0; i < 20000; ++i)
            {
                if (t == 0 && i % 100 == 0)
                {
                    // Everything at once, then back in one step.
                    AtomicStackNode* all = stack->PopAll();
                    // The stack can be empty here, because the other threads may hold nodes or
                    // have emptied it.
                    if (all != nullptr)
                    {
                        // PushAll needs both ends of the chain, and PopAll returns only the first,
                        // so the last is found by walking the links.
                        AtomicStackNode* last = all;
                        while (AtomicNodeLink(last) != nullptr)
                            last = AtomicNodeLink(last);
                        stack->PushAll(all, last);
                    }
                    continue;
                }
                // Null only means that nothing was there at this moment; the round still counts,
                // so the loop always ends.
                if (AtomicStackNode* n = stack->Pop())
                    stack->Push(n);
            }
        });
    for (std::thread& t : threads)
        t.join();
    // A multiset keeps duplicates, so a doubled node shows as a count of 2 where a plain set would
    // hide it.
    std::multiset<int> seen;
    while (AtomicStackNode* n = stack->Pop())
        seen.insert(static_cast<Node*>(n)->value);
    ASSERT_EQ(seen.size(), 64u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(seen.count(i), 1u) << i;
    DestroyAtomicStack(stack);
}

TEST(AtomicQueue, DequeuedNodeIsTheFormerDummyCarryingThePayload)
{
    AtomicQueue* queue = CreateAtomicQueue();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // A new queue already holds one node of its own, and the first successful Dequeue gives that
    // one away.
    AtomicNode* firstDummy = queue->GetDummy();

    AtomicNode a{}, b{}, c{};
    a.data[0] = reinterpret_cast<void*>(0xA0);
    a.data[2] = reinterpret_cast<void*>(0xA2);
    b.data[0] = reinterpret_cast<void*>(0xB0);
    c.data[0] = reinterpret_cast<void*>(0xC0);
    queue->Enqueue(&a);
    b.next = &c;
    queue->EnqueueAll(&b, &c);
    EXPECT_FALSE(queue->IsEmpty());

    // The payload of a moves into the first dummy, and a itself stays behind as the new dummy.
    // Node a must therefore stay alive until a later Dequeue returns it.
    AtomicNode* out = queue->Dequeue();
    EXPECT_EQ(out, firstDummy);
    EXPECT_EQ(Word(out, 0), 0xA0u);
    EXPECT_EQ(Word(out, 2), 0xA2u);
    EXPECT_EQ(queue->GetDummy(), &a);
    out = queue->Dequeue();
    EXPECT_EQ(out, &a);
    EXPECT_EQ(Word(out, 0), 0xB0u);
    out = queue->Dequeue();
    EXPECT_EQ(out, &b);
    EXPECT_EQ(Word(out, 0), 0xC0u);
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    // c is the dummy now: put the queue's own node back in its place before destroying it.
    queue->Enqueue(firstDummy);
    // a, b and c are local variables, so the queue must hold none of them when it is destroyed.
    EXPECT_EQ(queue->Dequeue(), &c);
    DestroyAtomicQueue(queue);
}

// Several producers and consumers at once: every item arrives exactly once, and each consumer sees
// one producer's items in the order they were sent. Dequeued nodes go back to their producer's pool.
TEST(AtomicQueue, ManyProducersAndConsumers)
{
    // 60000 items pass through 512 nodes, so nodes are reused many times over.
    constexpr int kProducers = 3, kConsumers = 3, kItems = 20000;
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicStack* pool = CreateAtomicStack();
    std::vector<AtomicNode> nodes(512);
    for (AtomicNode& n : nodes)
        pool->Push(reinterpret_cast<AtomicStackNode*>(&n));
    std::atomic<int> consumed{0};
    std::vector<std::vector<uintptr_t>> received(kConsumers);
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < kItems; ++i)
            {
                AtomicNode* n;
                // An empty pool makes the producer wait until consumers return nodes, which also
                // bounds the length of the queue.
                while ((n = reinterpret_cast<AtomicNode*>(pool->Pop())) == nullptr)
                    std::this_thread::yield();
                // Producer in the upper 32 bits, index in the lower: producer 2, item 5 becomes
                // 0x200000005. This needs 64-bit pointers.
                n->data[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(p) << 32 | static_cast<uintptr_t>(i));
                // Repeats the producer in a second word, so that a payload mixed from two items is
                // caught by the consumer's comparison.
                n->data[1] = reinterpret_cast<void*>(static_cast<uintptr_t>(p));
                queue->Enqueue(n);
            }
        });
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&, c] {
            // The shared total ends the loop, because an empty queue may only mean that the
            // producers are behind.
            while (consumed.load() < kProducers * kItems)
            {
                AtomicNode* n = queue->Dequeue();
                if (n == nullptr)
                {
                    std::this_thread::yield();
                    continue;
                }
                ASSERT_EQ(Word(n, 0) >> 32, Word(n, 1));
                received[c].push_back(Word(n, 0));
                // What goes back is the former dummy, so the node the queue allocated itself also
                // ends up circulating through the pool.
                pool->Push(reinterpret_cast<AtomicStackNode*>(n));
                consumed.fetch_add(1);
            }
        });
    for (std::thread& t : threads)
        t.join();

    std::set<uintptr_t> all;
    for (const std::vector<uintptr_t>& list : received)
    {
        // Starts at -1 so that index 0 passes. Gaps are allowed, since other consumers took the
        // items between; only going backwards is an error.
        std::vector<long> last(kProducers, -1);
        for (uintptr_t item : list)
        {
            const int producer = static_cast<int>(item >> 32);
            const long index = static_cast<long>(item & 0xFFFFFFFF);
            EXPECT_GT(index, last[producer]);
            last[producer] = index;
            all.insert(item);
        }
    }
    // A repeated item would collapse in the set and leave it short of 60000.
    EXPECT_EQ(all.size(), static_cast<size_t>(kProducers * kItems));
    // One node is the queue's dummy and may be one of ours; free the first dummy only if it is not.
    AtomicNode* dummy = queue->GetDummy();
    bool dummyIsOurs = dummy >= nodes.data() && dummy < nodes.data() + nodes.size();
    if (dummyIsOurs)
    {
        // Give the queue a node of its own again so that destroying it frees memory it allocated.
        AtomicNode* original = nullptr;
        // The producers have finished and the queue is drained, so the queue's original node is in
        // the pool. It is recognised by its address lying outside the array.
        while (AtomicStackNode* n = pool->Pop())
        {
            AtomicNode* node = reinterpret_cast<AtomicNode*>(n);
            if (node < nodes.data() || node >= nodes.data() + nodes.size())
                original = node;
        }
        ASSERT_NE(original, nullptr);
        queue->Enqueue(original);
        queue->Dequeue();  // hands out our node; the original is the dummy again
    }
    DestroyAtomicQueue(queue);
    DestroyAtomicStack(pool);
}
