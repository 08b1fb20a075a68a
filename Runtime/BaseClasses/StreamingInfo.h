#pragma once

#include <cstdint>
#include <string>

// Where data kept outside an object lies: `size` bytes at `offset` of the file `path` names (an
// empty path: none). Every stream kind transfers it as "offset", "size" and "path", the path
// aligned after it like every string field.
struct StreamingInfo
{
    static constexpr const char* kTransferTypeName = "StreamingInfo";

    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }

    bool operator==(const StreamingInfo& other) const { return offset == other.offset && size == other.size && path == other.path; }
};
