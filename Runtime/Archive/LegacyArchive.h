#pragma once

#include "Runtime/Archive/ArchiveFormat.h"

// The older archive layouts, mapped onto the format-6 model (header, blocks, nodes).

// "PalvoWeb" and "PalvoRaw": what follows the signature. One streamed block (LZMA for the web
// form, stored for the raw one); the data starts at the stated header size.
int ReadLegacyWebHeader(FileAccessor& stream, ArchiveHeader& header, ArchiveBlockList& blocks);
// The node list at the start of their data space.
int ReadLegacyNodes(FileAccessor& stream, ArchiveNodeList& nodes);
// "PalvoArchive" (format 5): header, nodes and blocks.
int ReadLegacyArchiveHeader(FileAccessor& stream, ArchiveHeader& header, ArchiveNodeList& nodes, ArchiveBlockList& blocks);

// Paths without an extension and the "assets" and "sharedAssets" extensions hold serialized files.
bool IsSerializedFileExtension(const std::string& path);
