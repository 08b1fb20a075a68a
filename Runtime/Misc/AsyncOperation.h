#pragma once

#include <atomic>
#include <cstdint>

class Object;

// The shared base of long-running operations whose progress scripts can watch. Its holders
// (creator, preload queue, waiting coroutine, managed wrapper) each keep a reference and release
// it on their own thread; the last release deletes the operation. One completion callback runs
// at most once.
class AsyncOperation
{
public:
    typedef void (*CompletionCallback)(Object* object, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int priority) { (void)priority; }
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool allow) { (void)allow; }

    void Retain();
    // Deletes the operation when this was the last reference.
    void Release();
    int GetRetainCount() const { return m_RefCount.load(); }

    // With all arguments null the callbacks are cleared.
    void SetCompletionCallback(CompletionCallback completion, Object* target, void* userData, CleanupCallback cleanup);
    void InvokeCompletionCallback();
    void CancelCompletionCallback();
    bool HasCompletionCallback() const { return m_Completion != nullptr; }

private:
    std::atomic<int32_t> m_RefCount{1};
    CompletionCallback m_Completion = nullptr;
    CleanupCallback m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_TargetID = 0;
};
