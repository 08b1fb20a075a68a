#include "libkovra/vm/ManifestResources.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "libkovra/os/File.h"
#include "libkovra/utils/PathUtils.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::vm::ManifestResources
{
    namespace
    {
        int32_t ReadInt(const uint8_t* at)
        {
            int32_t value;
            std::memcpy(&value, at, 4);
            return value;
        }

        struct Mapping
        {
            const uint8_t* bytes = nullptr;
            size_t size = 0;
        };

        std::mutex& ResourceMutex()
        {
            static std::mutex* mutex = new std::mutex();
            return *mutex;
        }

        // Per image the mapping, and per (image, name) the address handed out. Never unmapped.
        std::map<const KovraImageRecord*, Mapping>& Mappings()
        {
            static auto* mappings = new std::map<const KovraImageRecord*, Mapping>();
            return *mappings;
        }
        std::map<std::pair<const KovraImageRecord*, std::string>, const uint8_t*>& Addresses()
        {
            static auto* addresses = new std::map<std::pair<const KovraImageRecord*, std::string>, const uint8_t*>();
            return *addresses;
        }

        Mapping MapFor(const KovraImageRecord* image)
        {
            auto found = Mappings().find(image);
            if (found != Mappings().end()) return found->second;
            Mapping mapping;
            std::string fileName = image->name;
            fileName.append("-resources.dat");
            const std::string path = utils::PathJoin(utils::PathJoin(Runtime::DataDirectory(), "Resources"), fileName);
            uint32_t error = 0;
            os::FileHandle* handle = os::File::Open(path, 3, 1, 1, 0, &error);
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
                    mapping = Mapping{};
                }
            }
            Mappings()[image] = mapping;
            return mapping;
        }
    }

    bool Find(const uint8_t* bytes, size_t size, std::string_view name, Entry& entry)
    {
        if (!bytes || size < 8) return false;
        const int32_t directorySize = ReadInt(bytes);
        const int32_t count = ReadInt(bytes + 4);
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
            const int32_t dataSize = ReadInt(bytes + cursor);
            const int32_t nameLength = ReadInt(bytes + cursor + 4);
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

    const uint8_t* FindForImage(const KovraImageRecord* image, std::string_view name, uint32_t* size)
    {
        if (!image) return nullptr;
        std::lock_guard<std::mutex> lock(ResourceMutex());
        const Mapping mapping = MapFor(image);
        Entry entry{};
        if (!Find(mapping.bytes, mapping.size, name, entry)) return nullptr;
        if (size) *size = entry.size;
        auto key = std::make_pair(image, std::string(name));
        auto found = Addresses().find(key);
        if (found != Addresses().end()) return found->second;
        const uint8_t* address = mapping.bytes + entry.offset;
        Addresses().emplace(std::move(key), address);
        return address;
    }
}
