#pragma once

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <type_traits>

#include "Runtime/Core/MainThread.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

// Stands for a slow file: a GatedAsset's read waits here until the test opens the gate, and
// records which thread read it.
struct ReadGate
{
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = true;
    bool readOnMainThread = true;
    std::string threadName;

    void Pass()
    {
        std::unique_lock<std::mutex> hold(lock);
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadName = name;
        readOnMainThread = CurrentThreadIsMainThread();
        entered = true;
        changed.notify_all();
        changed.wait(hold, [&] { return open; });
    }
    void Reset()
    {
        std::lock_guard<std::mutex> hold(lock);
        entered = false;
        open = true;
    }
    void Close()
    {
        std::lock_guard<std::mutex> hold(lock);
        entered = false;
        open = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return entered; });
    }
};

inline ReadGate& Gate()
{
    static ReadGate gate;
    return gate;
}

// A stored asset whose read passes the gate; it records being woken like the stored test assets.
class GatedAsset : public NamedObject
{
    PALVO_DECLARE_CLASS(GatedAsset, NamedObject, 302)
    PALVO_DECLARE_TRANSFERS()
public:
    GatedAsset(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if constexpr (std::is_same_v<TransferFunction, StreamedReadTransfer>)
            Gate().Pass();
    }
    void OnAfterLoad(int mode) override { Events().push_back(std::string("awake ") + GetName() + " " + std::to_string(mode)); }
};
