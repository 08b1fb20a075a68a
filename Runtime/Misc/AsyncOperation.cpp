#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // Decrement and test in one step: exactly one holder sees zero.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCompletionCallback(CompletionCallback completion, Object* target, void* userData, CleanupCallback cleanup)
{
    m_Completion = completion;
    m_TargetID = target != nullptr ? target->GetInstanceID() : 0;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCompletionCallback()
{
    if (m_Completion == nullptr)
        return;
    // Cleared first, so a callback that completes the operation again runs nothing twice.
    const CompletionCallback completion = m_Completion;
    m_Completion = nullptr;
    if (Object* object = ResolveInstanceID(m_TargetID))
        completion(object, m_UserData);
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
}

void AsyncOperation::CancelCompletionCallback()
{
    if (m_Completion == nullptr)
        return;
    m_Completion = nullptr;
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
}
