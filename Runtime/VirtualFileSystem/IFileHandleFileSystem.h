#pragma once

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

// A file system whose open entries hold a file of type File (an IFile) as their handle: reads,
// writes and positioning go straight to that file. Opening, closing and sizes stay with the file
// system.
template<class File>
class IFileHandleFileSystem : public FileSystemHandler
{
public:
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) override
    {
        File* file = OpenFileOf(entry);
        return file != nullptr && file->ReadAt(position, count, buffer, bytesRead);
    }
    bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t* bytesRead) override
    {
        File* file = OpenFileOf(entry);
        return file != nullptr && file->Read(count, buffer, bytesRead);
    }
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten) override
    {
        File* file = OpenFileOf(entry);
        return file != nullptr && file->WriteAt(position, count, data, bytesWritten);
    }
    bool Write(FileEntry& entry, uint64_t count, const void* data, uint64_t* bytesWritten) override
    {
        File* file = OpenFileOf(entry);
        return file != nullptr && file->Write(count, data, bytesWritten);
    }
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override
    {
        File* file = OpenFileOf(entry);
        return file != nullptr && file->Seek(offset, origin);
    }
    uint64_t Tell(FileEntry& entry) override
    {
        File* file = OpenFileOf(entry);
        return file != nullptr ? file->Tell() : 0;
    }

protected:
    static File* OpenFileOf(FileEntry& entry) { return static_cast<File*>(entry.GetHandle()); }
};
