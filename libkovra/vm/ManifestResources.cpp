#include "libkovra/vm/ManifestResources.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "libkovra/os/File.h"
#include "libkovra/utils/PathUtils.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::vm
{
    namespace
    {
        int32_t ReadResourceInt(const uint8_t* at)
        {
            int32_t value;
            std::memcpy(&value, at, 4);
            return value;
        }

        // Recursive: a lookup holds it across its steps, each of which takes it again.
        std::recursive_mutex& ResourceMutex()
        {
            static auto* mutex = new std::recursive_mutex();
            return *mutex;
        }

        struct ResourceTables
        {
            std::vector<std::pair<KovraObject*, ResourceCache::MappedFile>> files;
            std::vector<std::pair<std::pair<const KovraImageRecord*, std::string>, const uint8_t*>> data;
        };

        ResourceTables& Tables()
        {
            static auto* tables = new ResourceTables();
            return *tables;
        }

        ResourceCache::MappedFile MapResourceFile(const KovraImageRecord* image)
        {
            ResourceCache::MappedFile mapping;
            std::string fileName = image->name;
            fileName.append("-resources.dat");
            const std::string path = utils::PathJoin(utils::PathJoin(Runtime::DataDirectory(), "Resources"), fileName);
            uint32_t error = 0;
            os::FileHandle* handle = os::File::Open(path, 3, 1, 1, os::kOptionRegularFileOnly, &error);
            if (handle && handle != os::File::kInvalidHandle)
            {
                const int64_t length = os::File::GetLength(handle, &error);
                void* address = length > 0 ? os::MemoryMappedFile::Map(handle, 0, 0) : nullptr;
                if (address)
                {
                    mapping.bytes = static_cast<const uint8_t*>(address);
                    mapping.size = size_t(length);
                }
                if (!os::File::Close(handle, &error) && address)
                {
                    os::MemoryMappedFile::Unmap(address, 0);
                    mapping = ResourceCache::MappedFile{};
                }
            }
            return mapping;
        }
    }

    namespace ResourceCache
    {
        void RememberFile(KovraObject* assemblyObject, MappedFile file)
        {
            std::lock_guard<std::recursive_mutex> lock(ResourceMutex());
            Tables().files.emplace_back(assemblyObject, file);
        }

        bool FindFile(KovraObject* assemblyObject, MappedFile* file)
        {
            std::lock_guard<std::recursive_mutex> lock(ResourceMutex());
            for (const auto& [owner, mapped] : Tables().files)
                if (owner == assemblyObject)
                {
                    *file = mapped;
                    return true;
                }
            return false;
        }

        void RememberData(const KovraImageRecord* image, std::string_view name, const uint8_t* address)
        {
            std::lock_guard<std::recursive_mutex> lock(ResourceMutex());
            Tables().data.push_back({{image, std::string(name)}, address});
        }

        const uint8_t* FindData(const KovraImageRecord* image, std::string_view name)
        {
            std::lock_guard<std::recursive_mutex> lock(ResourceMutex());
            for (const auto& [key, address] : Tables().data)
                if (key.first == image && key.second == name) return address;
            return nullptr;
        }

        void Clear()
        {
            std::lock_guard<std::recursive_mutex> lock(ResourceMutex());
            for (const auto& entry : Tables().files)
                if (entry.second.bytes) os::MemoryMappedFile::Unmap(const_cast<uint8_t*>(entry.second.bytes), 0);
            Tables().files.clear();
            Tables().data.clear();
        }
    }

    namespace ManifestResources
    {
        bool Find(const uint8_t* bytes, size_t size, std::string_view name, Entry& entry)
        {
            if (!bytes || size < 8) return false;
            const int32_t directorySize = ReadResourceInt(bytes);
            const int32_t count = ReadResourceInt(bytes + 4);
            if (directorySize < 4 || count < 0 || uint64_t(directorySize) + 4 > size) return false;
            const size_t directoryEnd = 4 + size_t(directorySize);
            // The whole directory is checked before any entry is used: a file that lies anywhere has
            // no resources.
            bool found = false;
            size_t cursor = 8;
            uint64_t dataOffset = directoryEnd;
            for (int32_t i = 0; i < count; ++i)
            {
                if (cursor + 8 > directoryEnd) return false;
                const int32_t dataSize = ReadResourceInt(bytes + cursor);
                const int32_t nameLength = ReadResourceInt(bytes + cursor + 4);
                cursor += 8;
                if (dataSize < 0 || nameLength < 0 || cursor + size_t(nameLength) > directoryEnd) return false;
                if (dataOffset + uint64_t(dataSize) > size) return false;
                const std::string_view entryName(reinterpret_cast<const char*>(bytes + cursor), size_t(nameLength));
                cursor += size_t(nameLength);
                if (!found && entryName == name)
                {
                    entry.offset = size_t(dataOffset);
                    entry.size = uint32_t(dataSize);
                    found = true;
                }
                dataOffset += uint64_t(dataSize);
            }
            return found;
        }

        const uint8_t* FindForAssembly(KovraObject* assemblyObject, const KovraImageRecord* image, std::string_view name, uint32_t* size)
        {
            if (!image) return nullptr;
            std::lock_guard<std::recursive_mutex> lock(ResourceMutex());
            ResourceCache::MappedFile mapping;
            if (!ResourceCache::FindFile(assemblyObject, &mapping))
            {
                mapping = MapResourceFile(image);
                ResourceCache::RememberFile(assemblyObject, mapping);
            }
            Entry entry{};
            if (!Find(mapping.bytes, mapping.size, name, entry)) return nullptr;
            if (size) *size = entry.size;
            if (const uint8_t* known = ResourceCache::FindData(image, name)) return known;
            const uint8_t* address = mapping.bytes + entry.offset;
            ResourceCache::RememberData(image, name, address);
            return address;
        }
    }
}
