#pragma once
// The global metadata lock: one process-wide recursive mutex under which classes are set up and
// the class caches and metadata pools change. Readers of published records take no lock.
namespace kovra::vm
{
    class MetadataLock
    {
    public:
        static void Lock();
        static void Unlock();
    };

    class MetadataLockScope
    {
    public:
        MetadataLockScope() { MetadataLock::Lock(); }
        ~MetadataLockScope() { MetadataLock::Unlock(); }
        MetadataLockScope(const MetadataLockScope&) = delete;
        MetadataLockScope& operator=(const MetadataLockScope&) = delete;
    };
}
