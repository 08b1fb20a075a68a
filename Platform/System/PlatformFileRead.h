#pragma once

// Reading small text files that a person or another program hands us (event scripts, the
// preferences file). Only regular files are read, and only up to a limit: a FIFO or a device
// would otherwise block or never end.

#include <cstddef>
#include <string>

struct PlatformFileReadResult
{
    bool ok = false;
    bool missing = false;  // the path names nothing
    std::string reason;    // why it was not read, for messages
};

// Reads the whole file at `path` into `text` when it is a regular file of at most `limit` bytes.
PlatformFileReadResult PalvoReadRegularFile(const std::string& path, size_t limit, std::string& text);

// "16 MiB", "512 KiB", "100 bytes": a limit for messages.
std::string PalvoDescribeByteLimit(size_t limit);
