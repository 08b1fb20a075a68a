/*
 * Passes accelerometer samples from whoever delivers them to subscribed handlers, which run on the
 * worker threads of operation queues. Starting updates on a manager adds an entry to one
 * process-wide list, and delivery walks that list and queues a call per entry. The list has its
 * own lock, taken before a queue's lock and not held while handlers run. The location delegate at
 * the end is a separate, unlocked pointer.
 */
#include "Platform/Motion/PlatformMotion.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
struct Subscription
{
    // Only compared as an identity, never dereferenced through this entry.
    const PlatformMotionManager* manager;
    // Not owned; it must outlive the entry, because delivery calls into it.
    PlatformOperationQueue* queue;
    PlatformAccelerometerHandler handler;
};

std::atomic<bool> s_AccelerometerAvailable{true};

// Both outlive the managers that statics of the application may still hold at exit.
std::mutex& SubscriptionLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

std::vector<Subscription>& Subscriptions()
{
    static auto* subscriptions = new std::vector<Subscription>();
    return *subscriptions;
}
}

// The thread may enter Run() at once, so m_Thread is declared last in the class: the lock,
// condition and flags it uses are initialised before it.
PlatformOperationQueue::PlatformOperationQueue() : m_Thread([this] { Run(); }) {}

PlatformOperationQueue::~PlatformOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void PlatformOperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Operations.push_back(std::move(operation));
    }
    // The worker and the threads waiting for completion share this condition, so waking just one
    // could pick the wrong kind of waiter.
    m_Changed.notify_all();
}

void PlatformOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // An empty list is not enough: the last operation has left it while it still executes. Called
    // from an operation of the same queue, this would never return.
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void PlatformOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        // Woken with nothing queued means stopping, so operations still queued at destruction run
        // first.
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        // Run unlocked, so the operation itself may add further operations.
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

PlatformMotionManager::~PlatformMotionManager()
{
    StopAccelerometerUpdates();
}

bool PlatformMotionManager::IsAccelerometerAvailable() const
{
    return s_AccelerometerAvailable.load();
}

void PlatformMotionManager::StartAccelerometerUpdates(PlatformOperationQueue* queue, PlatformAccelerometerHandler handler)
{
    // Replaces an earlier subscription, leaving at most one per manager when calls on it do not
    // overlap. It comes before the lock below because the mutex is not recursive. A null queue or
    // empty handler therefore just stops updates.
    StopAccelerometerUpdates();
    if (queue == nullptr || !handler)
        return;
    std::lock_guard<std::mutex> lock(SubscriptionLock());
    Subscriptions().push_back(Subscription{this, queue, std::move(handler)});
}

// Samples already queued are not withdrawn, so the handler may still run after this returns.
void PlatformMotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(SubscriptionLock());
    auto& all = Subscriptions();
    all.erase(std::remove_if(all.begin(), all.end(), [this](const Subscription& s) { return s.manager == this; }), all.end());
}

bool PlatformMotionManager::IsAccelerometerActive() const
{
    std::lock_guard<std::mutex> lock(SubscriptionLock());
    const auto& all = Subscriptions();
    return std::any_of(all.begin(), all.end(), [this](const Subscription& s) { return s.manager == this; });
}

void PlatformSetAccelerometerAvailable(bool available)
{
    s_AccelerometerAvailable.store(available);
}

void PlatformDeliverAcceleration(const PlatformAccelerometerData& sample)
{
    std::lock_guard<std::mutex> lock(SubscriptionLock());
    for (const Subscription& s : Subscriptions())
    {
        // The queued call owns copies of handler and sample, so it does not depend on the entry or
        // the caller's sample still existing.
        PlatformAccelerometerHandler handler = s.handler;
        s.queue->AddOperation([handler, sample] { handler(sample); });
    }
}

void PlatformWaitForMotionQueues()
{
    // The pointers are copied so that the wait happens without the subscription lock; a handler
    // that stops its updates needs that lock and would otherwise deadlock with the waiter.
    std::vector<PlatformOperationQueue*> queues;
    {
        std::lock_guard<std::mutex> lock(SubscriptionLock());
        for (const Subscription& s : Subscriptions())
            queues.push_back(s.queue);
    }
    for (PlatformOperationQueue* queue : queues)
        queue->WaitUntilAllOperationsAreFinished();
}

namespace
{
PlatformLocationDelegate* s_LocationDelegate;
}

void PlatformSetLocationDelegate(PlatformLocationDelegate* delegate)
{
    s_LocationDelegate = delegate;
}

PlatformLocationDelegate* PlatformGetLocationDelegate()
{
    return s_LocationDelegate;
}
