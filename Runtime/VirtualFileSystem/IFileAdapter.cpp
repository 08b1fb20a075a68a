/*
 * Forwards an entry's reads, writes and positioning to an IFile that already exists.
 * CreateFileEntryForFile installs a new adapter as the entry's accessor, Open stores the file as
 * the entry's handle, and Close frees the adapter. The transfer calls ignore the entry and work on
 * the file directly.
 */
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

bool IFileAdapter::Open(FileEntry& entry, FilePermission, uint32_t)
{
    entry.SetHandle(m_File);
    return true;
}

bool IFileAdapter::ReadAt(FileEntry&, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    return m_File->ReadAt(position, count, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry&, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    return m_File->Read(count, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntry&, uint64_t position, uint64_t count, const void* data, uint64_t* bytesWritten)
{
    return m_File->WriteAt(position, count, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry&, uint64_t count, const void* data, uint64_t* bytesWritten)
{
    return m_File->Write(count, data, bytesWritten);
}

bool IFileAdapter::Seek(FileEntry&, int64_t offset, FileOrigin origin)
{
    return m_File->Seek(offset, origin);
}

uint64_t IFileAdapter::Tell(FileEntry&)
{
    return m_File->Tell();
}

bool IFileAdapter::SetLength(FileEntry&, uint64_t length)
{
    return m_File->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntry&)
{
    return m_File->Size();
}

bool IFileAdapter::Close(FileEntry& entry)
{
    bool result = true;
    // Copied to a local because members cannot be read once this object is freed.
    const int32_t label = m_Label;
    if (m_OwnsFile)
    {
        result = m_File->Close();
        PALVO_DELETE(m_File, label);
    }
    // The entry lets go of adapter and file before the adapter deletes itself, so it keeps no
    // pointer to freed memory. No member may be used after that delete.
    entry.SetHandlers(entry.GetFileSystemHandler(), nullptr);
    entry.SetHandle(nullptr);
    PALVO_DELETE(this, label);
    return result;
}

FileEntry CreateFileEntryForFile(int32_t label, IFile* file, bool ownsFile)
{
    FileEntry entry;
    entry.SetHandlers(nullptr, PALVO_NEW(IFileAdapter, label, label, file, ownsFile));
    return entry;
}
