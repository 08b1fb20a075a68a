#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/AtomicContainers.h"
#include "Runtime/Core/Mutex.h"

class GfxDevice;
class Object;

// Packed flags of an upload command.
enum AsyncUploadFlags : uint32_t
{
    kAsyncUploadFormatMask = 0xFFu,            // bits 0-7: texture format
    kAsyncUploadKindShift = 14,                // bits 14-17: 2 two-dimensional, 4 cube
    kAsyncUploadKindValueShift = 18,           // bits 18-21: handed to the upload; 6 takes the single-image path
    kAsyncUploadTwoBitShift = 27,              // bits 27-28: handed to the upload
    kAsyncUploadConvert = 1u << 29,            // convert on a job before upload
    kAsyncUploadSecondTexture = 1u << 30,      // also fill the second texture id
};

// One converted image of a command (filled by the conversion job).
struct AsyncUploadImage
{
    uint8_t* data = nullptr;
    uint32_t bytesPerFace = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t faceCount = 0;
    int32_t format = 0;
};

// A queued texture upload: which file, where, how large, which texture, which format. Its
// counter changes once each time the command is finished (uploaded or failed).
struct AsyncUploadCommand : AtomicStackNode
{
    AsyncUploadCommand() : AtomicStackNode{nullptr} {}

    int32_t textureID = 0;
    int32_t secondTextureID = 0;
    uint32_t blockSize = 0;   // bytes per face of the main data
    uint32_t secondSize = 0;  // handed to the cube upload
    uint32_t faceCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 0;
    uint32_t uploadFlags = 0;
    uint32_t packedFlags = 0;
    uint8_t* data = nullptr;           // where the file data lands in the ring
    uint8_t* convertedData = nullptr;  // separately allocated data, freed after upload
    AsyncUploadImage imageA;
    AsyncUploadImage imageB;
    uint64_t fileOffset = 0;
    std::atomic<uint32_t> counter{1};
    uint32_t reservedBytes = 0;
    JobFence jobFence;
    bool jobStarted = false;
    bool conversionFailed = false;
    std::string filePath;
    std::string textureName;

    int32_t GetFormat() const { return static_cast<int32_t>(packedFlags & kAsyncUploadFormatMask); }
    uint32_t GetKind() const { return (packedFlags >> kAsyncUploadKindShift) & 0xFu; }
    uint32_t GetKindValue() const { return (packedFlags >> kAsyncUploadKindValueShift) & 0xFu; }
    uint32_t GetTwoBitValue() const { return (packedFlags >> kAsyncUploadTwoBitShift) & 0x3u; }
    bool NeedsConversion() const { return (packedFlags & kAsyncUploadConvert) != 0; }
};

// The staging ring for file data: a power-of-two block taken from in order and given back in the
// order of the takes. The lap counter is 1 while the writer has wrapped and is a lap ahead of the
// reader; the end marker is where the writer's data ended before it wrapped.
class AsyncUploadRingBuffer
{
public:
    explicit AsyncUploadRingBuffer(uint32_t capacity);
    ~AsyncUploadRingBuffer();
    AsyncUploadRingBuffer(const AsyncUploadRingBuffer&) = delete;
    AsyncUploadRingBuffer& operator=(const AsyncUploadRingBuffer&) = delete;

    // A block of bytes, or null (nothing changes) when fewer are free.
    uint8_t* Take(uint32_t bytes);
    void Give(uint32_t bytes);

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_Read.load(); }
    uint32_t GetWritePosition() const { return m_Write.load(); }
    uint32_t GetLap() const { return m_Lap.load(); }
    uint32_t GetEndMarker() const { return m_EndMarker.load(); }
    uint8_t* GetData() const { return m_Data; }

private:
    uint8_t* m_Data;
    bool m_OwnsData;
    int32_t m_Label;
    uint32_t m_Capacity;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<uint32_t> m_Lap{0};
    std::atomic<uint32_t> m_EndMarker{0};
};

// Background texture uploads: commands are queued from the loading thread; once per frame, with
// a time budget, the render side hands file reads to the asynchronous reader (at most 32 in
// flight, completing in issue order), converts read data on job threads where asked, and uploads
// finished data through the device.
class AsyncUploadManager
{
public:
    static constexpr int kReadSlots = 32;
    static constexpr int kPooledNodes = 32;

    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // A command from the pool (or a new one) with its fields cleared and a counter that is not 0.
    AsyncUploadCommand* GetFreeCommand();
    // Queues the command for reading; answers the counter value the caller keeps.
    uint32_t QueueUpload(AsyncUploadCommand* command);
    static bool IsUploadDone(const AsyncUploadCommand* command, uint32_t value);
    void TimeSlicedUpdate(GfxDevice& device, int timeSliceMS, int bufferSizeMB);

    uint32_t GetRingSize() const { return m_RingSize; }
    uint32_t GetWantedSize() const { return m_WantedSize; }
    uint32_t GetPeakSize() const { return m_PeakSize; }
    uint32_t GetReadsIssued() const { return m_ReadsIssued; }
    uint32_t GetCommandsFinished() const { return m_CommandsFinished; }
    const AsyncUploadRingBuffer* GetRingBuffer() const { return m_Ring; }

private:
    void PollReadSlots();
    void IssueReads();
    bool TryIssueRead(AsyncUploadCommand& command, AsyncReadCommand& slot);
    void ResizeRingBuffer(int bufferSizeMB);
    uint32_t Upload(GfxDevice& device, AsyncUploadCommand& command);
    void FinishCommand(AsyncUploadCommand& command);
    AtomicNode* NewNode(AtomicStack& pool);
    void FreeNode(AtomicStack& pool, AtomicNode* node);

    uint32_t m_ReadsIssued = 0;
    uint32_t m_CommandsFinished = 0;
    std::atomic<uint32_t> m_CommandsQueued{0};
    uint32_t m_RingSize = 0;
    uint32_t m_WantedSize = 0;
    uint32_t m_NextSlotToComplete = 0;
    uint32_t m_NextSlotToIssue = 0;
    uint32_t m_PeakSize = 0;
    AtomicQueue* m_ReadQueue;
    AtomicQueue* m_UploadQueue;
    AtomicNode* m_WaitingNode = nullptr;
    AsyncReadCommand m_Slots[kReadSlots];
    AsyncUploadRingBuffer* m_Ring = nullptr;
    AtomicStack* m_ReadNodes;
    AtomicStack* m_UploadNodes;
    AtomicStack* m_CommandPool;
    Mutex m_AllocationLock;  // guards the list below
    std::vector<AsyncUploadCommand*> m_AllCommands;
};

AsyncUploadManager& GetAsyncUploadManager();

// One step per frame: the current device's upload with the current quality level's time slice
// and buffer size.
void AsyncUploadTimeSlicedUpdate();
// The current quality level's time slice (ms) and ring buffer size (MB) for the update above;
// false keeps 2 ms and 4 MB. Set by the quality settings at start-up (a file initialiser).
typedef bool (*AsyncUploadQualityFunc)(int& sliceMS, int& sizeMB);
void SetAsyncUploadQualitySource(AsyncUploadQualityFunc source);

// The texture class that loads its pixels in the background (Texture2D, ClassID 28, and the
// classes derived from it) answers with the upload it queued.
class ITextureAsyncUpload
{
public:
    virtual ~ITextureAsyncUpload() {}
    // The queued command and the counter value kept when it was queued; null when none.
    virtual AsyncUploadCommand* GetAsyncUploadCommand(uint32_t& completionValue) const = 0;
};

// The upload a texture object queued, with its counter value; null and 0 for a null object,
// an object of another class, or a texture with nothing queued.
AsyncUploadCommand* GetTextureAsyncUploadCommand(const Object* object, uint32_t& completionValue);
