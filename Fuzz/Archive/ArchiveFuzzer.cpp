#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

// Archive headers and directories of any kind (format 6 and the legacy forms), then a few reads
// of the data space, from bytes in memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        SetLogPreprocessCallback([](const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) {});
        return true;
    }();
    (void)quiet;
    std::vector<uint8_t> copy(data, data + size);
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    if (reader->OpenEntry(CreateMemoryFileEntry(kMemFile, kReadPermission, copy.data(), copy.size(), false)) == 0)
    {
        uint8_t buffer[4096];
        const uint64_t total = reader->GetUncompressedTotal();
        uint64_t count = 0;
        reader->Read(0, sizeof(buffer), buffer, &count);
        if (total > 0)
            reader->Read(total / 2, sizeof(buffer), buffer, &count);
        // The node list may be walked while reads complete a streamed directory: it is empty
        // until then and never changes after.
        for (const ArchiveNode& node : reader->GetNodes())
            if (node.size > 0)
                reader->Read(node.offset, node.size < sizeof(buffer) ? node.size : sizeof(buffer), buffer, &count);
        // Reads may have completed it: its nodes are read once more.
        for (const ArchiveNode& node : reader->GetNodes())
            if (node.size > 0)
                reader->Read(node.offset + node.size / 2, 64, buffer, &count);
    }
    reader->Release();
    return 0;
}
