/*
 * Keeps a single domain record in fixed collector memory and a pointer to it, made on first use
 * and dropped at shutdown. Readers take the pointer with an acquire load; creation and release go
 * through one mutex. The other functions fill the record's name and default context, or pass a
 * context to and from the current managed thread, doing nothing or giving null when there is none.
 */
#include "libkovra/vm/Domain.h"

#include <cstring>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Thread.h"

namespace kovra::vm::Domain
{
    namespace
    {
        KovraDomainRecord* g_Root;

        os::FastMutex& RootMutex()
        {
            // Allocated and never deleted, so calls made while static objects are destroyed at
            // exit still find a live mutex.
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
        }
    }

    KovraDomainRecord* Root()
    {
        if (KovraDomainRecord* root = __atomic_load_n(&g_Root, __ATOMIC_ACQUIRE)) return root;
        os::FastMutexLock lock(RootMutex());
        // Second look under the lock: two threads may both have read null above, and one of them
        // must not replace the other's record.
        if (!g_Root)
            __atomic_store_n(&g_Root, static_cast<KovraDomainRecord*>(gc::AllocateFixed(sizeof(KovraDomainRecord), 0)), __ATOMIC_RELEASE);
        return g_Root;
    }

    std::string FriendlyNameOf(const char* domainName)
    {
        const char* slash = std::strrchr(domainName, '/');
        return slash ? slash + 1 : domainName;
    }

    void SetFriendlyName(KovraDomainRecord* domain, const char* domainName)
    {
        // Copied before the old name is freed, so domainName may point into that old name.
        std::string name = FriendlyNameOf(domainName);
        // Fixed collector memory like the record that holds it: heap blocks reachable only from
        // collector memory look lost to the leak checker.
        gc::FreeFixed(domain->friendlyName);
        domain->friendlyName = static_cast<char*>(gc::AllocateFixed(name.size() + 1, 0));
        std::memcpy(domain->friendlyName, name.c_str(), name.size() + 1);
    }

    void MakeDefaultContext(KovraDomainRecord* domain)
    {
        KovraClass* contextClass = Class::FindByName(g_CoreClasses.corlib, "System.Runtime.Remoting.Contexts", "Context");
        if (!contextClass) return;
        KovraObject* context = Object::New(contextClass);
        // The first two 32-bit instance fields: the domain id, then the context id.
        const int32_t ids[2] = {domain->domainId, 0};
        int written = 0;
        for (uint16_t i = 0; i < contextClass->fieldCount && written < 2; ++i)
        {
            const KovraFieldInfo& f = contextClass->fields[i];
            // Static fields (attribute bit 0x10) are skipped without advancing written, so an id
            // is not used up on them.
            if (f.type->Attributes() & 0x10) continue;
            std::memcpy(reinterpret_cast<uint8_t*>(context) + f.offset, &ids[written++], sizeof(int32_t));
        }
        domain->defaultContext = context;
    }

    void AssignThreadContext(KovraObject* context)
    {
        if (KovraObject* thread = Thread::Current()) Thread::SetCurrentContext(thread, context);
    }

    KovraObject* ThreadContext()
    {
        KovraObject* thread = Thread::Current();
        return thread ? Thread::GetCurrentContext(thread) : nullptr;
    }

    // Record pointers that Root handed out earlier are dead after this.
    void Release()
    {
        os::FastMutexLock lock(RootMutex());
        if (!g_Root) return;
        gc::FreeFixed(g_Root->friendlyName);
        gc::FreeFixed(g_Root);
        __atomic_store_n(&g_Root, static_cast<KovraDomainRecord*>(nullptr), __ATOMIC_RELEASE);
    }
}
