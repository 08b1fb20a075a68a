#pragma once

class AtomicQueue;
class AtomicStack;

// A call that another thread asks the main thread to make. Created under the label MessageLoop;
// the queue destroys it after the call.
class MainThreadCall
{
public:
    virtual ~MainThreadCall() = default;
    virtual void Call() = 0;
};

// Calls queued from any thread, made by the main thread once per frame.
class MainThreadCallQueue
{
public:
    MainThreadCallQueue();
    ~MainThreadCallQueue();  // calls still queued are destroyed without being made
    MainThreadCallQueue(const MainThreadCallQueue&) = delete;
    MainThreadCallQueue& operator=(const MainThreadCallQueue&) = delete;

    // Takes ownership of call (allocated under kMemMessageLoop, e.g. with PALVO_NEW).
    void Enqueue(MainThreadCall* call);
    bool IsEmpty() const;

private:
    friend void RunMainThreadCalls(MainThreadCallQueue& queue);
    AtomicQueue* m_Queue;
    AtomicStack* m_Spare;
};

// Makes every queued call, in order.
void RunMainThreadCalls(MainThreadCallQueue& queue);
// The engine's queue; none before engine static start and after static clean-up.
MainThreadCallQueue* GetMainThreadCallQueue();
