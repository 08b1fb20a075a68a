// The foundation: the host's allocator and error callbacks, and Bullet's allocations routed to
// them; tasks and their hand-over to the host's dispatcher.
#include <cstdarg>
#include <cstdio>

#include "Platform/Physics3D/KitInternal.h"
#include "Platform/Physics3D/PhysicsKitTesting.h"

namespace physx
{
namespace
{
// Stays in force until set again: eFOUNDATION makes PxCreateFoundation fail, ePHYSICS makes
// PxCreatePhysics fail.
std::atomic<PxCreationFailure> s_KitCreationFailure{PxCreationFailure::eNONE};

// Keeps references to the host's two callbacks, so both must outlive it. It lives in a block from
// that same allocator.
class FoundationImpl final : public PxFoundation
{
public:
    FoundationImpl(PxAllocatorCallback& allocator, PxErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}

    void release() override;
    PxAllocatorCallback& getAllocatorCallback() override { return m_Allocator; }
    PxErrorCallback& getErrorCallback() override { return m_Errors; }
    // Relaxed order is enough, as no other data is published through the level.
    void setErrorLevel(PxU32 mask) override { m_ErrorLevel.store(mask, std::memory_order_relaxed); }
    PxU32 getErrorLevel() const override { return m_ErrorLevel.load(std::memory_order_relaxed); }
    void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) override
    {
        if ((static_cast<PxU32>(code) & getErrorLevel()) != 0)
            m_Errors.reportError(code, message, file, line);
    }

private:
    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_Errors;
    std::atomic<PxU32> m_ErrorLevel{PxErrorCode::eMASK_ALL};
};

// Read by Bullet's allocation hooks on whatever thread steps a world.
std::atomic<FoundationImpl*> s_KitFoundation{nullptr};

// The host's blocks are 16-byte aligned, which is what Bullet asks for.
constexpr int kKitHostAlignment = 16;

void* KitBulletAllocate(size_t size, int alignment)
{
    // A request for 32 bytes is reported and gets null; 16 or less goes on to the host.
    if (alignment > kKitHostAlignment)
    {
        kit::Report(PxErrorCode::eINTERNAL_ERROR, __FILE__, __LINE__, "an allocation asked for %d-byte alignment; the host gives 16", alignment);
        return nullptr;
    }
    return kit::Allocate(size, "Bullet");
}

void KitBulletFree(void* block)
{
    kit::Free(block);
}
}  // namespace

void FoundationImpl::release()
{
    // Bullet's own allocator again, for worlds made after the foundation.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    s_KitFoundation.store(nullptr, std::memory_order_release);
    // Copied out because the member can't be read after the destructor, yet the allocator is still
    // needed to take the block back. The object was built by placement new, hence the explicit
    // destructor call.
    PxAllocatorCallback& allocator = m_Allocator;
    this->~FoundationImpl();
    allocator.deallocate(this);
}

PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
{
    // One foundation at a time: a second call gives null until the first is released, as does a
    // version other than the header's.
    if (version != PX_PHYSICS_VERSION || s_KitFoundation.load(std::memory_order_acquire) != nullptr ||
        s_KitCreationFailure.load() == PxCreationFailure::eFOUNDATION)
        return nullptr;
    // Taken straight from the host, since kit::Allocate works only with a live foundation. For the
    // same reason a failure here is not reported.
    void* block = allocator.allocate(sizeof(FoundationImpl), "PxFoundation", __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    FoundationImpl* foundation = new (block) FoundationImpl(allocator, errorCallback);
    // Published only when fully built; the release store pairs with the acquire loads elsewhere.
    // It comes before Bullet's hooks are set, because they find the host's allocator through this
    // pointer.
    s_KitFoundation.store(foundation, std::memory_order_release);
    btAlignedAllocSetCustomAligned(&KitBulletAllocate, &KitBulletFree);
    return foundation;
}

PxFoundation* PxGetFoundation()
{
    return s_KitFoundation.load(std::memory_order_acquire);
}

void PxSetCreationFailureForTesting(PxCreationFailure failure)
{
    s_KitCreationFailure.store(failure);
}

bool PxInitExtensions(PxPhysics&)
{
    // The extensions need nothing set up beyond the physics object.
    return true;
}

void PxCloseExtensions()
{
}

PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, void*)
{
    // The foundation passed in must be the live one, as the kit's allocations go through that one.
    if (version != PX_PHYSICS_VERSION || &foundation != PxGetFoundation() || s_KitCreationFailure.load() == PxCreationFailure::ePHYSICS)
        return nullptr;
    // The negated test also refuses NaN, which would slip past a check for values of zero or less.
    if (!(scale.length > 0.0f && scale.mass > 0.0f && scale.speed > 0.0f))
    {
        foundation.reportError(PxErrorCode::eINVALID_PARAMETER, "PxCreatePhysics: the tolerance scale must be positive", __FILE__, __LINE__);
        return nullptr;
    }
    return kit::New<kit::PhysicsImpl>("PxPhysics", foundation, scale);
}

// ---------------------------------------------------------------------------------------------
void PxLightCpuTask::setContinuation(PxTaskManager& tm, PxBaseTask* continuation)
{
    mTm = &tm;
    // The task starts with one reference, the creator's; giving it up through removeReference is
    // what submits the task.
    mRefCount.store(1, std::memory_order_relaxed);
    mCont.store(continuation, std::memory_order_release);
    if (continuation != nullptr)
        continuation->addReference();
}

void PxLightCpuTask::addReference()
{
    mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void PxLightCpuTask::removeReference()
{
    // fetch_sub answers the count before the subtraction, so 1 marks the last reference. From two
    // references, the first call sees 2 and does nothing; the second sees 1 and submits.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && mTm != nullptr)
        mTm->submit(*this);
}

void PxLightCpuTask::release()
{
    if (PxBaseTask* continuation = mCont.load(std::memory_order_acquire))
        continuation->removeReference();
}

void PxTaskManager::submit(PxBaseTask& task)
{
    // A dispatcher takes over both the run and the release. Without one the task runs here on the
    // calling thread, and its release may submit the continuation before this call returns.
    if (mDispatcher != nullptr)
    {
        mDispatcher->submitTask(task);
        return;
    }
    task.run();
    task.release();
}

namespace kit
{
void Report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    PxFoundation* foundation = PxGetFoundation();
    // Tested before formatting, so a masked message costs no more than this check.
    if (foundation == nullptr || (static_cast<PxU32>(code) & foundation->getErrorLevel()) == 0)
        return;
    char message[512];
    va_list args;
    va_start(args, format);
    // Cuts a longer message to 511 characters and the terminator. The buffer is on the stack, so
    // even an out-of-memory report needs no allocation for its text.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    foundation->reportError(code, message, file, line);
}

void* Allocate(size_t size, const char* typeName)
{
    // Without a live foundation there is no host allocator, and the caller gets null with no
    // report.
    FoundationImpl* foundation = s_KitFoundation.load(std::memory_order_acquire);
    if (foundation == nullptr)
        return nullptr;
    void* block = foundation->getAllocatorCallback().allocate(size, typeName, __FILE__, __LINE__);
    // Reported here once for all callers, who only have to check for null.
    if (block == nullptr)
        Report(PxErrorCode::eOUT_OF_MEMORY, __FILE__, __LINE__, "out of memory allocating %zu bytes for %s", size, typeName);
    return block;
}

void Free(void* block)
{
    if (block == nullptr)
        return;
    FoundationImpl* foundation = s_KitFoundation.load(std::memory_order_acquire);
    // The block goes back through the live foundation, so whatever came from Allocate has to be
    // freed before the foundation is released.
    if (foundation != nullptr)
        foundation->getAllocatorCallback().deallocate(block);
}
}  // namespace kit
}  // namespace physx
