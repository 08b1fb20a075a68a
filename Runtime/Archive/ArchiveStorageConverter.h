/*
 * Declares a converter that is fed an archive piece by piece, and the listener it calls as the
 * header and node list become known. An output has to be opened with OpenOutput, normally from
 * OnHeaderRead, before data can be processed. Finish marks the end of the input and completes the
 * file.
 */
#pragma once

#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class RingBufferMemoryFileData;

// Called on whichever thread runs the step: the worker, or the caller of Feed or Finish.
class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() {}
    // False from either call aborts the conversion. The first is where the output is opened.
    virtual bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    virtual bool OnNodeListReady(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
};

// Turns an archive that arrives as a byte stream into a file: an exact copy of the bytes, or a
// recompressed "PalvoFS" archive. Works in bounded memory: input is released once consumed.
class ArchiveStorageConverter
{
public:
    static constexpr uint64_t kInputBlockSize = 0x10000;
    static constexpr uint64_t kCopyPieceSize = 32 * 1024;

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool useWorkerThread);
    ~ArchiveStorageConverter();
    // The worker holds a pointer to this object, and the raw pointers below are owned by it.
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // 0 accepted, 1 waiting for more input, -1 failed.
    int Feed(const void* data, uint64_t length);
    bool OpenOutput(const char* path, uint32_t compression, uint32_t blockSize);
    bool Finish(uint32_t* crc);
    void SetThreadPriority(int priority);

    float GetProgress(uint64_t* total) const;
    const ArchiveNodeList* GetNodes() const;
    uint64_t GetArchiveSize() const;
    uint64_t GetExpectedOutputSize() const;
    int GetThreadPriority() const { return m_ThreadPriority; }

private:
    int ProcessStep();
    int ParseHeader();
    int CopyExactly();
    int Recompress();
    bool BlockInputArrived(uint64_t dataPosition);
    void WorkerMain();
    static void* WorkerEntry(void* converter);
    void StopThread();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Input;
    FileAccessor m_InputReader;
    // Total bytes fed so far, which is also the offset where the next Feed writes.
    std::atomic<uint64_t> m_Received{0};
    // Null until the directory could be read; released by the destructor.
    ArchiveStorageReader* m_Reader = nullptr;
    // 0 while the header has not yet told the size.
    uint64_t m_BytesNeeded = 0;
    // Counts file bytes in an exact copy and uncompressed bytes in a recompression, as does
    // m_DataTotal.
    std::atomic<uint64_t> m_DataPosition{0};
    std::atomic<uint64_t> m_DataTotal{0};
    // Always an offset in the archive file, whichever way the data is converted.
    std::atomic<uint64_t> m_ProgressPosition{0};
    std::atomic<bool> m_HeaderParsed{false};
    bool m_NodesReported = false;
    std::atomic<bool> m_InputComplete{false};
    std::atomic<bool> m_Error{false};

    FileAccessor m_CopyOutput;
    bool m_CopyOutputOpen = false;
    // At most one of this and m_CopyOutput is in use.
    ArchiveStorageWriter* m_Writer = nullptr;
    uint32_t m_OutputBlockSize = 0;
    std::vector<uint8_t> m_WorkBuffer;

    bool m_UseThread;
    Thread m_Thread;
    bool m_ThreadStarted = false;
    std::atomic<bool> m_Quit{false};
    PlatformSemaphore m_Wake;
    int m_ThreadPriority = 0;
};
