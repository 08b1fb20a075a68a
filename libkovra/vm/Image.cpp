#include "libkovra/vm/Image.h"

#include <cstring>
#include <unordered_set>

#include "libkovra/os/Threading.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/StackTrace.h"
#include "libkovra/vm/TypeName.h"

#include "libkovra/utils/StringUtils.h"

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

    KovraClass* ClassFromParsedName(const KovraImageRecord* image, const TypeNameParseInfo& name, bool ignoreCase)
    {
        auto equal = [ignoreCase](const char* a, const std::string& b) {
            return ignoreCase ? utils::EqualsIgnoringCase(a, b.c_str()) : b == a;
        };
        for (uint32_t i = 0; i < image->typeCount; ++i)
        {
            int32_t typeIndex = image->typeStart + int32_t(i);
            const KovraTypeDefinition* def = MetadataCache::TypeDefinitionAt(typeIndex);
            if (def->declaringTypeIndex != -1) continue;
            if (!equal(MetadataCache::IdentifierAt(def->namespaceIndex), name.namespaze) || !equal(MetadataCache::IdentifierAt(def->nameIndex), name.name))
                continue;
            KovraClass* klass = MetadataCache::ClassForDefinition(typeIndex);
            for (const std::string& nested : name.nestedNames)
            {
                Class::SetupNestedTypes(klass);
                KovraClass* inner = nullptr;
                for (uint16_t n = 0; n < klass->nestedTypeCount && !inner; ++n)
                    if (nested == klass->nestedTypes[n]->name) inner = klass->nestedTypes[n];
                if (!inner) return nullptr;
                klass = inner;
            }
            return klass;
        }
        return nullptr;
    }

    const KovraImageRecord* CallingImage()
    {
        const std::vector<const KovraMethodInfo*>& frames = StackTrace::GetStackFrames();
        for (size_t i = frames.size(); i-- > 0;)
        {
            const KovraClass* declaring = frames[i]->declaringClass;
            if (!declaring || !declaring->image) continue;
            if (!std::strcmp(declaring->namespaze, "System") && !std::strcmp(declaring->name, "Type")) continue;
            if (!std::strcmp(declaring->namespaze, "System.Reflection") && !std::strcmp(declaring->name, "Assembly")) continue;
            return declaring->image;
        }
        return g_CoreClasses.corlib;
    }

    const KovraImageRecord* GetCorlib() { return g_CoreClasses.corlib; }

    void ReleaseNameIndex(KovraImageRecord* image)
    {
        delete image->nameIndex;
        image->nameIndex = nullptr;
    }
}
