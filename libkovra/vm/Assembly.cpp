/*
 * Keeps the list of registered assemblies, finds them by assembly or image name, and formats
 * assembly names as display text. Load reads no file: it searches only what Register has added.
 * The list has no lock, so registration has to finish before other threads search it.
 */
#include "libkovra/vm/Assembly.h"

#include <cstring>
#include <vector>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/MetadataCache.h"

namespace kovra::vm
{
    namespace
    {
        // Written during start-up only, before other threads run managed code.
        std::vector<const KovraAssemblyDefinition*> g_Assemblies;

        const KovraAssemblyDefinition* ByImageName(const char* name)
        {
            for (const KovraAssemblyDefinition* a : g_Assemblies)
                if (!std::strcmp(MetadataCache::ImageAt(a->imageIndex)->name, name)) return a;
            return nullptr;
        }

        bool EndsWithImageSuffix(const char* name, size_t length)
        {
            // The length test keeps name + length - 4 from pointing before the start of the text.
            // The comparison is case-sensitive, so ".DLL" does not count as a suffix.
            return length > 3 && (!std::strcmp(name + length - 4, ".dll") || !std::strcmp(name + length - 4, ".exe"));
        }
    }

    namespace Assembly
    {
        // Stores the pointer only, so the definition must outlive its registration. Duplicates are
        // kept, and lookups return the first one added.
        void Register(const KovraAssemblyDefinition* assembly) { g_Assemblies.push_back(assembly); }

        const KovraAssemblyDefinition* GetLoadedAssembly(const char* name)
        {
            for (const KovraAssemblyDefinition* a : g_Assemblies)
                if (!std::strcmp(GetName(a), name)) return a;
            return nullptr;
        }

        // Tries the assembly name, then the image name. A name without a suffix is retried with
        // ".dll" and then ".exe"; the retried name has a suffix, so the recursion ends after one
        // level.
        const KovraAssemblyDefinition* Load(const char* name)
        {
            if (const KovraAssemblyDefinition* a = GetLoadedAssembly(name)) return a;
            size_t length = std::strlen(name);
            if (EndsWithImageSuffix(name, length)) return ByImageName(name);
            for (const char* suffix : {".dll", ".exe"})
                if (const KovraAssemblyDefinition* a = Load((std::string(name) + suffix).c_str())) return a;
            return nullptr;
        }

        KovraImageRecord* GetImage(const KovraAssemblyDefinition* assembly) { return MetadataCache::ImageAt(assembly->imageIndex); }
        const char* GetName(const KovraAssemblyDefinition* assembly) { return MetadataCache::IdentifierAt(assembly->aname.nameIndex); }
        size_t LoadedCount() { return g_Assemblies.size(); }
        void ForgetAll() { g_Assemblies.clear(); }
    }

    namespace AssemblyName
    {
        std::string AssemblyNameToString(const KovraAssemblyNameDefinition* name)
        {
            std::string text = MetadataCache::IdentifierAt(name->nameIndex);
            text += utils::FormatToString(", Version=%d.%d.%d.%d", name->major, name->minor, name->build, name->revision);
            text += ", Culture=";
            text += name->cultureIndex == -1 ? "neutral" : MetadataCache::IdentifierAt(name->cultureIndex);
            text += ", PublicKeyToken=";
            // A first byte of zero prints as "null"; otherwise each byte gives two lower-case hex
            // digits.
            if (name->publicKeyToken[0] != 0)
                for (uint8_t b : name->publicKeyToken) text += utils::FormatToString("%02x", b);
            else
                text += "null";
            if (name->flags & 0x100) text += ", Retargetable=Yes";
            return text;
        }
    }
}
