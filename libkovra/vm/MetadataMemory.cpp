/*
 * Owns the process-wide metadata mutex and the three memory pools guarded by it. CreatePools must
 * run before anything is taken, since the Take functions use the pool pointers unchecked, and
 * ReleasePools ends the life of every block at once. TakeText builds on Take, while the other
 * takers go straight to a pool's zeroed allocation.
 */
#include "libkovra/vm/MetadataMemory.h"

#include <cstring>

#include "libkovra/os/Threading.h"
#include "libkovra/utils/Memory.h"
#include "libkovra/vm/MetadataLock.h"

namespace kovra::vm
{
    namespace
    {
        // Built on first use and never deleted, so the lock still works while static objects are
        // destroyed at exit.
        os::FastMutex& LockObject()
        {
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
        }

        constexpr size_t kGeneralPoolSize = 0x80000;
        constexpr size_t kGenericPoolSize = 16 * 1024;

        utils::RegionPool* g_General;
        utils::RegionPool* g_GenericClasses;
        utils::RegionPool* g_GenericMethods;
    }

    void MetadataLock::Lock() { LockObject().Lock(); }
    void MetadataLock::Unlock() { LockObject().Unlock(); }

    namespace MetadataMemory
    {
        void CreatePools()
        {
            MetadataLockScope lock;
            g_General = new utils::RegionPool(kGeneralPoolSize);
            g_GenericClasses = new utils::RegionPool(kGenericPoolSize);
            g_GenericMethods = new utils::RegionPool(kGenericPoolSize);
        }

        // Every pointer obtained from the pools dangles after this. The pointers are nulled so
        // that PoolsExist turns false.
        void ReleasePools()
        {
            MetadataLockScope lock;
            delete g_General;
            delete g_GenericClasses;
            delete g_GenericMethods;
            g_General = g_GenericClasses = g_GenericMethods = nullptr;
        }

        // The general pool stands for all three, as they are created and released together.
        bool PoolsExist() { return g_General != nullptr; }

        // The pools have no lock of their own: every caller goes through the metadata lock.
        void* Take(size_t size)
        {
            // The mutex is recursive, so a caller already holding the metadata lock may allocate
            // here.
            MetadataLockScope lock;
            return g_General->Allocate(size);
        }

        void* TakeZeroed(size_t count, size_t size)
        {
            MetadataLockScope lock;
            return g_General->AllocateZeroed(count, size);
        }

        KovraGenericClassInstance* TakeGenericClass()
        {
            MetadataLockScope lock;
            return static_cast<KovraGenericClassInstance*>(g_GenericClasses->AllocateZeroed(1, sizeof(KovraGenericClassInstance)));
        }

        KovraGenericMethodInstance* TakeGenericMethod()
        {
            MetadataLockScope lock;
            return static_cast<KovraGenericMethodInstance*>(g_GenericMethods->AllocateZeroed(1, sizeof(KovraGenericMethodInstance)));
        }

        // The length excludes the terminator and the source needs none: "abc" with length 3 takes
        // 4 bytes, and the zero goes to index 3.
        const char* TakeText(const char* text, size_t length)
        {
            char* copy = static_cast<char*>(Take(length + 1));
            std::memcpy(copy, text, length);
            copy[length] = 0;
            return copy;
        }
    }
}
