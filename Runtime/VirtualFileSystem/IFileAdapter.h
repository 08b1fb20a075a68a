#pragma once

#include "Runtime/VirtualFileSystem/FileSystem.h"

class IFile;

// Lets an IFile be opened through a FileAccessor. It serves one open and one close: closing frees
// the adapter (and the file when it owns it).
class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(int32_t label, IFile* file, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}

    bool Open(FileEntry& entry, FilePermission permission, uint32_t behaviour) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Tell(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

private:
    IFile* m_File;
    int32_t m_Label;
    bool m_OwnsFile;
};

// An entry with an empty path and no file-system handler, read and written through a new adapter.
FileEntry CreateFileEntryForFile(int32_t label, IFile* file, bool ownsFile);
