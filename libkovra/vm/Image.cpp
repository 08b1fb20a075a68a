#include "libkovra/vm/Image.h"

#include <cstring>
#include <unordered_set>

#include "libkovra/os/Threading.h"
#include "libkovra/vm/Runtime.h"

// Top-level types of one image by (namespace, name); the first definition of a name stays.
struct ImageNameIndex
{
    struct Entry
    {
        const char* namespaze;
        const char* name;
        int32_t typeIndex;
    };

    struct Hash
    {
        static uint64_t Djb2(const char* text)
        {
            uint64_t h = 5381;
            for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) h = h * 33 + *p;
            return h;
        }
        size_t operator()(const Entry& e) const { return size_t(Djb2(e.namespaze) * 486187739u + Djb2(e.name)); }
    };

    struct Equal
    {
        bool operator()(const Entry& a, const Entry& b) const { return !std::strcmp(a.name, b.name) && !std::strcmp(a.namespaze, b.namespaze); }
    };

    std::unordered_set<Entry, Hash, Equal> entries;
};

namespace kovra::vm::Image
{
    namespace
    {
        os::FastMutex& IndexMutex()
        {
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
        }

        ImageNameIndex* BuildIndex(const KovraImageRecord* image)
        {
            auto* index = new ImageNameIndex();
            index->entries.max_load_factor(1.0f);
            index->entries.reserve(image->typeCount);
            for (uint32_t i = 0; i < image->typeCount; ++i)
            {
                int32_t typeIndex = image->typeStart + int32_t(i);
                const KovraTypeDefinition* def = MetadataCache::TypeDefinitionAt(typeIndex);
                if (def->declaringTypeIndex != -1) continue;
                index->entries.insert({MetadataCache::IdentifierAt(def->namespaceIndex), MetadataCache::IdentifierAt(def->nameIndex), typeIndex});
            }
            return index;
        }
    }

    KovraClass* TypeAt(const KovraImageRecord* image, uint32_t position)
    {
        return MetadataCache::ClassForDefinition(image->typeStart + int32_t(position));
    }

    KovraClass* ClassFromName(KovraImageRecord* image, const char* namespaze, const char* name)
    {
        ImageNameIndex* index = __atomic_load_n(&image->nameIndex, __ATOMIC_ACQUIRE);
        if (!index)
        {
            os::FastMutexLock lock(IndexMutex());
            index = image->nameIndex;
            if (!index)
            {
                index = BuildIndex(image);
                __atomic_store_n(&image->nameIndex, index, __ATOMIC_RELEASE);
            }
        }
        auto found = index->entries.find({namespaze, name, -1});
        return found == index->entries.end() ? nullptr : MetadataCache::ClassForDefinition(found->typeIndex);
    }

    const KovraImageRecord* GetCorlib() { return g_CoreClasses.corlib; }

    void ReleaseNameIndex(KovraImageRecord* image)
    {
        delete image->nameIndex;
        image->nameIndex = nullptr;
    }
}
