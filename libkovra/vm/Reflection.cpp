#include "libkovra/vm/Reflection.h"

#include <cstring>
#include <unordered_map>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::vm::Reflection
{
    namespace
    {
        os::FastMutex& CacheMutex()
        {
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
        }

        // Each object sits in a cell of fixed collector memory: the map itself is not scanned.
        std::unordered_map<const KovraType*, KovraObject**>* g_TypeObjects;

        // System.Type's own field holds the type record.
        int32_t HandleOffset()
        {
            const KovraFieldInfo* field = Class::GetFieldFromName(g_CoreClasses.typeClass, "_impl");
            return field ? field->offset : -1;
        }
    }

    KovraObject* GetTypeObject(const KovraType* type)
    {
        os::FastMutexLock lock(CacheMutex());
        if (!g_TypeObjects) g_TypeObjects = new std::unordered_map<const KovraType*, KovraObject**>();
        auto found = g_TypeObjects->find(type);
        if (found != g_TypeObjects->end()) return *found->second;
        KovraObject* object = Object::New(g_CoreClasses.monoTypeClass);
        int32_t offset = HandleOffset();
        if (offset > 0) std::memcpy(reinterpret_cast<uint8_t*>(object) + offset, &type, sizeof type);
        auto** cell = static_cast<KovraObject**>(gc::AllocateFixed(sizeof(KovraObject*), 0));
        *cell = object;
        g_TypeObjects->emplace(type, cell);
        return object;
    }

    const KovraType* TypeOf(KovraObject* typeObject)
    {
        int32_t offset = HandleOffset();
        const KovraType* type = nullptr;
        if (typeObject && offset > 0) std::memcpy(&type, reinterpret_cast<uint8_t*>(typeObject) + offset, sizeof type);
        return type;
    }

    void ReleaseCaches()
    {
        os::FastMutexLock lock(CacheMutex());
        if (!g_TypeObjects) return;
        for (auto& entry : *g_TypeObjects) gc::FreeFixed(entry.second);
        delete g_TypeObjects;
        g_TypeObjects = nullptr;
    }
}
