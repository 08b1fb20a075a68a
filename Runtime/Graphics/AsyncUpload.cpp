/*
 * Loads texture data from files in the background and uploads it in short slices on the device's
 * side. A command is taken from a pool, filled in by its user and queued; each update then moves
 * commands along: finished reads are polled, converted where needed and queued for upload, uploads
 * run until the time is spent, and new reads are issued. Read data and converted images share one
 * block of a ring buffer, given back after the upload. A command's counter changes when it
 * finishes, which is how waiters recognise the end.
 */
#include "Runtime/Graphics/AsyncUpload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Preload/PreloadHooks.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUpload.h"

namespace
{
StaticObject<AsyncUploadManager> s_Manager("AsyncUploadManager", "", kMemDefault, 16, kStaticObjectCreateOnDemand);

// Texture sampling set on every uploaded texture: bilinear, repeat, no anisotropy.
void SetUploadedTextureParams(GfxDevice& device, int32_t texture, int dimension, int32_t mipCount)
{
    device.SetTextureParams(texture, dimension, 1, 0, 1, 0.0f, mipCount > 1, 0, 2);
}

// The padding is added once behind all the faces, not after each one.
uint32_t ImageBytes(const AsyncUploadImage& image)
{
    return image.bytesPerFace * image.faceCount + GetPixelPaddingBytes(image.format);
}

// Rounds up, so 5 becomes 8 and 8 stays 8; 0 gives 1. The check against the top bit stops the
// loop, since another shift would give 0 and never end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result != 0x80000000u)
        result <<= 1;
    return result;
}

// Converts one face of the read data into a converted image (single level).
bool ConvertFace(const AsyncUploadCommand& command, uint32_t face, AsyncUploadImage& image, int blitMode, bool allowBlockCopy)
{
    // An image that was not asked for counts as success, so it does not fail the whole command.
    if (image.data == nullptr || image.width <= 0 || image.height <= 0)
        return true;
    const int32_t format = command.GetFormat();
    // Faces lie blockSize apart in the read data, where a face includes all its levels, but
    // bytesPerFace apart in the converted image.
    const uint8_t* levelData = command.data + static_cast<size_t>(face) * command.blockSize;
    uint8_t* destination = image.data + static_cast<size_t>(face) * image.bytesPerFace;
    if (allowBlockCopy && IsCompressedTextureFormat(image.format))
    {
        // Blocks are copied, never re-encoded, so the compressed target must have the source's own
        // format.
        if (image.format != format || GetBlockBytes(format) == 0)
            return false;
        // The source level whose size fits the destination best (at most the last one).
        int32_t w = command.width, h = command.height;
        // Each step skips one level while the next is still at least as large as the target in
        // either direction. From 256x256 to 64x64 it passes 256 and 128 and stops at 64, because
        // 32 would be too small. The pointer must advance by the old level's size before the size
        // is halved.
        for (int32_t level = 0; level + 1 < command.mipCount && (w / 2 >= image.width || h / 2 >= image.height); ++level)
        {
            levelData += CalculateImageSize(w, h, format);
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
        CopyCompressedBlocks(format, levelData, w, h, destination, image.width, image.height, true);
        return true;
    }
    if (command.width <= 0 || command.height <= 0)
        return true;
    // Mode 0 writes only the area both share: the rest of the ring's block would go up as it was left.
    if (blitMode == 0)
        std::memset(destination, 0, image.bytesPerFace);
    if (IsCompressedTextureFormat(format))
    {
        // Decompressed through a temporary image with edges rounded up to whole blocks.
        const int32_t w = (command.width + 3) & ~3, h = (command.height + 3) & ~3;
        // A 30x30 image is decoded as 32x32 at four bytes per pixel, and the clip then hides the
        // added edge from the blit.
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        if (!DecompressImage(format, w, h, levelData, pixels.data()))
            return false;
        ImageReference source = ImageReference(w, h, w * 4, kTexFormatRGBA32, pixels.data()).ClipImage(command.width, command.height);
        ImageReference target(image.width, image.height, image.width * static_cast<int32_t>(GetBytesFromTextureFormat(image.format)), image.format,
                              destination);
        return target.BlitImage(source, blitMode);
    }
    ImageReference source(command.width, command.height, command.width * static_cast<int32_t>(GetBytesFromTextureFormat(format)), format,
                          const_cast<uint8_t*>(levelData));
    ImageReference target(image.width, image.height, image.width * static_cast<int32_t>(GetBytesFromTextureFormat(image.format)), image.format,
                          destination);
    return target.BlitImage(source, blitMode);
}

void PrepareTextureDataJob(void* argument)
{
    AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(argument);
    bool ok = true;
    const uint32_t faces = std::max(command.faceCount, 1u);
    for (uint32_t face = 0; face < faces; ++face)
    {
        // ConvertFace stands to the left of the && so that it runs even after an earlier face has
        // failed. Kind 6 has no use for imageA, since Upload sends imageB in its place.
        if (command.GetKindValue() != 6 && face < command.imageA.faceCount)
            ok = ConvertFace(command, face, command.imageA, 2, false) && ok;
        if (face < command.imageB.faceCount)
            ok = ConvertFace(command, face, command.imageB, 0, true) && ok;
    }
    command.conversionFailed = !ok;
}

// The counter is deliberately left alone: a waiter may still hold a value from the command's
// previous use, and resetting the counter could make that old upload look unfinished.
void ClearCommand(AsyncUploadCommand& command)
{
    command.textureID = 0;
    command.secondTextureID = 0;
    command.blockSize = 0;
    command.secondSize = 0;
    command.faceCount = 0;
    command.width = 0;
    command.height = 0;
    command.mipCount = 0;
    command.uploadFlags = 0;
    command.packedFlags = 0;
    command.data = nullptr;
    command.convertedData = nullptr;
    command.imageA = AsyncUploadImage{};
    command.imageB = AsyncUploadImage{};
    command.fileOffset = 0;
    command.reservedBytes = 0;
    command.jobFence.Clear();
    command.jobStarted = false;
    command.conversionFailed = false;
    command.filePath.clear();
    command.textureName.clear();
}
}

// --- The ring ---

AsyncUploadRingBuffer::AsyncUploadRingBuffer(uint32_t capacity)
    : m_Data(static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemGfxDevice, capacity, 16))), m_OwnsData(true), m_Label(kMemGfxDevice), m_Capacity(capacity)
{
}

AsyncUploadRingBuffer::~AsyncUploadRingBuffer()
{
    if (m_OwnsData)
        PALVO_FREE(m_Label, m_Data);
}

// Returns one unbroken block or null, and changes nothing when it returns null. The lap count
// tells whether the writer has wrapped and is now behind the reader in the buffer.
uint8_t* AsyncUploadRingBuffer::Take(uint32_t bytes)
{
    const uint32_t read = m_Read.load();
    const uint32_t write = m_Write.load();
    if (m_Lap.load() != 0)
    {
        // One byte is kept free so the writer cannot catch up with the reader. With the reader at
        // 100 and the writer at 40, at most 59 bytes are available.
        const int64_t free = static_cast<int64_t>(read) - static_cast<int64_t>(write) - 1;
        if (free < static_cast<int64_t>(bytes))
            return nullptr;
        m_Write.fetch_add(bytes);
        return m_Data + write;
    }
    if (m_Capacity - write >= bytes)
    {
        m_Write.fetch_add(bytes);
        return m_Data + write;
    }
    // Equal positions in the same lap mean an empty ring, so the whole buffer can be used from the
    // start. With capacity 1024 and both at 800, a request for 600 does not fit in the last 224
    // bytes but does fit at 0.
    const uint32_t before = read == write ? m_Capacity : read;
    if (before < bytes)
        return nullptr;
    // The writer wraps and runs a lap ahead of the reader.
    if (write != 0)
    {
        // The marker records where valid data ends before the unused tail. It is stored before the
        // lap count rises, because Give relies on it whenever the lap count is not 0.
        m_EndMarker.store(write);
        m_Write.store(0);
        m_Lap.fetch_add(1);
    }
    m_Write.fetch_add(bytes);
    return m_Data;
}

// Blocks are not identified here: the reader simply advances by the byte count, so each count must
// equal what was passed to Take.
void AsyncUploadRingBuffer::Give(uint32_t bytes)
{
    // Having reached the marker, the reader skips the tail and joins the writer's lap. With marker
    // and reader at 800 and the writer at 600, giving 600 first moves the reader to 0 and then to
    // 600, which leaves the ring empty.
    if (m_Lap.load() != 0 && m_Read.load() == m_EndMarker.load() && m_Write.load() != 0)
    {
        m_Read.store(0);
        m_Lap.fetch_sub(1);
    }
    const uint32_t limit = m_Lap.load() != 0 ? m_EndMarker.load() : m_Write.load();
    uint32_t expected = m_Read.load();
    // The reader is clamped so it does not pass the marker or the writer. A failed exchange
    // reloads `expected`, and the new position is then computed again from it.
    while (!m_Read.compare_exchange_weak(expected, std::min(expected + bytes, std::max(limit, expected))))
    {
    }
}

// --- The manager ---

AsyncUploadManager& GetAsyncUploadManager()
{
    return *s_Manager.Get();
}

AsyncUploadManager::AsyncUploadManager()
    : m_ReadQueue(CreateAtomicQueue()), m_UploadQueue(CreateAtomicQueue()), m_ReadNodes(CreateAtomicStack()), m_UploadNodes(CreateAtomicStack()),
      m_CommandPool(CreateAtomicStack())
{
    for (int i = 0; i < kPooledNodes; ++i)
    {
        FreeNode(*m_ReadNodes, NewNode(*m_ReadNodes));
        FreeNode(*m_UploadNodes, NewNode(*m_UploadNodes));
        AsyncUploadCommand* command = PALVO_NEW(AsyncUploadCommand, kMemGfxDevice);
        // The list keeps every command ever made, whether it is pooled or in use, and the
        // destructor deletes them through it.
        m_AllCommands.push_back(command);
        m_CommandPool->Push(command);
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads and conversions still running write into the ring: they end first.
    for (AsyncReadCommand& slot : m_Slots)
    {
        if (slot.GetStatus() == kAsyncReadInProgress)
            AsyncReadWaitDone(&slot);
    }
    for (AsyncUploadCommand* command : m_AllCommands)
    {
        // A conversion may still be using the command and its buffers, so its job has to end
        // before either is freed.
        SyncJobFence(command->jobFence);
        if (command->convertedData != nullptr)
            PALVO_FREE(kMemTempJobAlloc, command->convertedData);
        PALVO_DELETE(command, kMemGfxDevice);
    }
    // Every node is in a pool, a queue or waiting; the queues free their dummies themselves.
    while (AtomicNode* node = m_ReadQueue->Dequeue())
        FreeNode(*m_ReadNodes, node);
    while (AtomicNode* node = m_UploadQueue->Dequeue())
        FreeNode(*m_UploadNodes, node);
    if (m_WaitingNode != nullptr)
        FreeNode(*m_ReadNodes, m_WaitingNode);
    DestroyAtomicQueue(m_ReadQueue);
    DestroyAtomicQueue(m_UploadQueue);
    for (AtomicStack* pool : {m_ReadNodes, m_UploadNodes})
    {
        // NewNode allocates under kMemThread, and the free has to name the same label.
        while (AtomicStackNode* node = pool->Pop())
            FreeLabelled(node, kMemThread);
        DestroyAtomicStack(pool);
    }
    // The pooled commands were already deleted through m_AllCommands, so this stack is not popped
    // first.
    DestroyAtomicStack(m_CommandPool);
    if (m_Ring != nullptr)
        PALVO_DELETE(m_Ring, kMemGfxDevice);
}

// Nodes move between the queues and the pools, so they are made like the queues' own dummies.
AtomicNode* AsyncUploadManager::NewNode(AtomicStack& pool)
{
    // The same memory serves as a stack node in the pool and as a queue node outside it. A reused
    // node is not cleared, so the caller must set its data.
    if (AtomicStackNode* node = pool.Pop())
        return reinterpret_cast<AtomicNode*>(node);
    AtomicNode* node = static_cast<AtomicNode*>(AllocateLabelled(sizeof(AtomicNode), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__));
    std::memset(static_cast<void*>(node), 0, sizeof(AtomicNode));
    return node;
}

void AsyncUploadManager::FreeNode(AtomicStack& pool, AtomicNode* node)
{
    pool.Push(reinterpret_cast<AtomicStackNode*>(node));
}

AsyncUploadCommand* AsyncUploadManager::GetFreeCommand()
{
    AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(m_CommandPool->Pop());
    if (command == nullptr)
    {
        command = PALVO_NEW(AsyncUploadCommand, kMemGfxDevice);
        // The pool can be popped without a lock, but the list of all commands is a plain container
        // and needs one.
        Mutex::AutoLock lock(m_AllocationLock);
        m_AllCommands.push_back(command);
    }
    ClearCommand(*command);
    // A counter at 0 is moved to 1, because 0 is the value GetTextureAsyncUploadCommand reports
    // when there is no command.
    if (command->counter.load() == 0)
        command->counter.store(1);
    return command;
}

uint32_t AsyncUploadManager::QueueUpload(AsyncUploadCommand* command)
{
    AtomicNode* node = NewNode(*m_ReadNodes);
    node->data[0] = command;
    // The value must be read before the command is queued. Afterwards the upload may finish at any
    // moment, and a waiter given the raised counter would wait for the command's next use.
    const uint32_t value = command->counter.load();
    // Counting before queueing keeps the total from lagging behind the reads issued, which
    // ResizeRingBuffer compares with it.
    m_CommandsQueued.fetch_add(1);
    m_ReadQueue->Enqueue(node);
    return value;
}

bool AsyncUploadManager::IsUploadDone(const AsyncUploadCommand* command, uint32_t value)
{
    // The test is for a different value, not a larger one. A command queued at 5 is done once the
    // counter is 6, and the answer still holds after the command has been reused and has moved on.
    // The acquire pairs with the release in FinishCommand.
    return command == nullptr || command->counter.load(std::memory_order_acquire) != value;
}

void AsyncUploadManager::FinishCommand(AsyncUploadCommand& command)
{
    ++m_CommandsFinished;
    // The counter rises before the command returns to the pool, since another thread may take it
    // from there at once. After the push the command must not be touched.
    command.counter.fetch_add(1, std::memory_order_acq_rel);
    m_CommandPool->Push(&command);
}

// Runs one round of the pipeline. The time limit covers the uploads alone: with a slice of 0 none
// runs, but reads are still polled and issued. Time is checked between uploads, so a single large
// one can exceed the slice.
void AsyncUploadManager::TimeSlicedUpdate(GfxDevice& device, int timeSliceMS, int bufferSizeMB)
{
    const double start = PalvoGetTimeSinceStartup();
    const double budget = timeSliceMS / 1000.0;
    PollReadSlots();
    double elapsed = PalvoGetTimeSinceStartup() - start;
    while (elapsed < budget)
    {
        AtomicNode* node = m_UploadQueue->Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(node->data[0]);
        if (command.jobStarted)
            SyncJobFence(command.jobFence);
        const uint32_t result = Upload(device, command);
        // This block is allocated apart from the ring, so it needs its own free once the upload
        // has used it.
        if (command.convertedData != nullptr)
        {
            PALVO_FREE(kMemTempJobAlloc, command.convertedData);
            command.convertedData = nullptr;
        }
        // Bit 0 of the result means success. A failed upload is logged and then finished like any
        // other, because its ring space must come back and waiters must not hang.
        if ((result & 1u) == 0)
            LogDebugMessage("AsyncResourceUpload failed.", 0, __FILE__, __LINE__, kLogError, 0, 0);
        if (!command.textureName.empty())
            device.SetTextureName(command.textureID, command.textureName.c_str());
        // The space is given back after Upload has read from it, and before FinishCommand, after
        // which a new user may clear reservedBytes.
        if (m_Ring != nullptr)
            m_Ring->Give(command.reservedBytes);
        FinishCommand(command);
        FreeNode(*m_UploadNodes, node);
        elapsed = PalvoGetTimeSinceStartup() - start;
    }
    // Resizing comes before issuing: with no ring yet, it creates one, and the first reads can
    // start in this same update.
    ResizeRingBuffer(bufferSizeMB);
    IssueReads();
}

uint32_t AsyncUploadManager::Upload(GfxDevice& device, AsyncUploadCommand& command)
{
    // Returning 0 leaves bit 0 clear, so the caller reports the failed conversion as a failed
    // upload.
    if (command.conversionFailed)
        return 0;
    const int32_t mipSkip = GetTextureQualityMipSkip();
    const int32_t kindValue = static_cast<int32_t>(command.GetKindValue());
    const int32_t twoBit = static_cast<int32_t>(command.GetTwoBitValue());
    auto upload2D = [&](int32_t texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t format, int32_t mips) {
        const uint32_t result = UploadTexture2DData(texture, data, size, width, height, format, mips, command.uploadFlags, kindValue, twoBit,
                                                    mipSkip, device);
        SetUploadedTextureParams(device, texture, kTexDim2D, mips);
        return result;
    };
    auto uploadImage = [&](int32_t texture, const AsyncUploadImage& image) {
        // Converted images have a single level, whatever the source's level count was.
        return upload2D(texture, image.data, image.bytesPerFace, image.width, image.height, image.format, 1);
    };
    switch (command.GetKind())
    {
        case kTexDim2D:
        {
            if (!command.NeedsConversion())
            {
                const uint8_t* data = command.convertedData != nullptr ? command.convertedData : command.data;
                const int32_t format = command.GetFormat();
                uint32_t result = upload2D(command.textureID, data, command.blockSize, command.width, command.height, format, command.mipCount);
                if (command.packedFlags & kAsyncUploadSecondTexture)
                    result = upload2D(command.secondTextureID, data, command.blockSize, command.width, command.height, format, command.mipCount);
                return result;
            }
            // For kind 6 the job left imageA unconverted, so the command's first texture receives
            // imageB.
            if (kindValue == 6)
                return uploadImage(command.textureID, command.imageB);
            uint32_t result = uploadImage(command.textureID, command.imageA);
            if (command.packedFlags & kAsyncUploadSecondTexture)
                result = uploadImage(command.secondTextureID, command.imageB);
            return result;
        }
        case kTexDimCube:
        {
            // Cube faces go up directly from the read block; imageA and imageB are not consulted
            // on this path.
            const uint32_t result = UploadTextureCubeData(command.textureID, command.data, command.blockSize, command.secondSize, command.width,
                                                          command.height, command.GetFormat(), command.mipCount, command.uploadFlags, device);
            SetUploadedTextureParams(device, command.textureID, kTexDimCube, command.mipCount);
            return result;
        }
        default: return 0;
    }
}

// Visits the slots in the order they were issued, at most one full round, and stops at the first
// that is idle or still reading. A later slot that finished early therefore waits its turn. The
// position is kept between calls.
void AsyncUploadManager::PollReadSlots()
{
    for (int n = 0; n < kReadSlots; ++n)
    {
        AsyncReadCommand& slot = m_Slots[m_NextSlotToComplete];
        const int32_t status = slot.GetStatus();
        AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(slot.userData);
        if (status == kAsyncReadCompleted)
        {
            if (command->NeedsConversion())
            {
                if (!command->jobStarted)
                {
                    // The same slot is polled again while its conversion runs, and this flag keeps
                    // the job from being scheduled twice.
                    command->jobStarted = true;
                    // With no worker threads the conversion runs right here, as no one else would
                    // pick it up.
                    if (GetJobQueueThreadCount() == 0)
                        PrepareTextureDataJob(command);
                    else
                        ScheduleJob(command->jobFence, &PrepareTextureDataJob, command);
                }
                // Slots complete in issue order: a conversion still running holds back the rest.
                if (!IsJobFenceDone(command->jobFence))
                    return;
            }
            AtomicNode* node = NewNode(*m_UploadNodes);
            node->data[0] = command;
            m_UploadQueue->Enqueue(node);
        }
        else if (status == kAsyncReadFailed)
        {
            if (m_Ring != nullptr)
                m_Ring->Give(command->reservedBytes);
            // The job must have ended before the command goes back to the pool, where its next
            // user clears it.
            if (command->jobStarted)
                SyncJobFence(command->jobFence);
            char message[1024];
            std::snprintf(message, sizeof(message), "async texture load: failed to load %s from %s\n", command->textureName.c_str(),
                          command->filePath.c_str());
            LogDebugMessage(message, 0, __FILE__, __LINE__, kLogError, 0, 0);
            // A failed read finishes its command too, so its counter moves and
            // SyncAsyncResourceUpload does not wait forever.
            FinishCommand(*command);
        }
        else
        {
            return;
        }
        slot.userData = nullptr;
        // The slot is marked idle last, after its user data is cleared, because IssueReads may
        // reuse an idle slot.
        slot.status.store(kAsyncReadIdle, std::memory_order_release);
        m_NextSlotToComplete = (m_NextSlotToComplete + 1) % kReadSlots;
    }
}

// Starts reads until the slots or the ring run out. A command that could not start is held in
// m_WaitingNode and tried first next time; putting it back in the queue would place it behind
// newer ones.
void AsyncUploadManager::IssueReads()
{
    if (m_Ring == nullptr)
        return;
    AtomicNode* node = m_WaitingNode != nullptr ? m_WaitingNode : m_ReadQueue->Dequeue();
    while (node != nullptr)
    {
        AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(node->data[0]);
        AsyncReadCommand& slot = m_Slots[m_NextSlotToIssue];
        // The slot is tested first because TryIssueRead takes ring space, which would have no read
        // to fill it if the slot were busy.
        if (slot.GetStatus() != kAsyncReadIdle || !TryIssueRead(command, slot))
        {
            m_WaitingNode = node;
            return;
        }
        FreeNode(*m_ReadNodes, node);
        m_NextSlotToIssue = (m_NextSlotToIssue + 1) % kReadSlots;
        m_WaitingNode = nullptr;
        node = m_ReadQueue->Dequeue();
    }
}

// Reserves one block for everything the command needs: the read data with its padding, then imageA
// with its own, then imageB with its own. False means the ring has no room now, and the command is
// left to be tried again.
bool AsyncUploadManager::TryIssueRead(AsyncUploadCommand& command, AsyncReadCommand& slot)
{
    const uint32_t readBytes = command.blockSize * command.faceCount;
    const uint32_t readArea = readBytes + GetPixelPaddingBytes(command.GetFormat());
    uint32_t needed = readArea;
    if (command.NeedsConversion())
        needed += ImageBytes(command.imageA) + ImageBytes(command.imageB);
    // Rounding to a multiple of four, such as 1001 to 1004, keeps the start of the next block
    // aligned to four bytes as well.
    needed = (needed + 3u) & ~3u;
    // A request larger than the ring can never be met by Take. Its size is noted here, the command
    // waits, and ResizeRingBuffer builds a larger ring once the commands in flight are finished.
    if (needed >= m_RingSize)
        m_WantedSize = needed;
    uint8_t* block = m_Ring->Take(needed);
    if (block == nullptr)
        return false;
    // Give must later receive this rounded total, not the number of bytes read.
    command.reservedBytes = needed;
    command.data = block;
    if (command.NeedsConversion())
    {
        command.imageA.data = block + readArea;
        command.imageB.data = command.imageA.data + ImageBytes(command.imageA);
    }
    slot.path = command.filePath;
    slot.buffer = block;
    slot.size = readBytes;
    slot.offset = command.fileOffset;
    slot.command = kAsyncReadBytes;
    slot.userData = &command;
    // The slot and the command must be complete before this call, as the read may begin at once.
    AsyncReadRequest(&slot);
    ++m_ReadsIssued;
    return true;
}

void AsyncUploadManager::ResizeRingBuffer(int bufferSizeMB)
{
    // Commands between issue and finish hold pointers into the ring, so it can be replaced only
    // when both counts agree.
    if (m_ReadsIssued != m_CommandsFinished)
        return;
    uint32_t expected = m_ReadsIssued;
    // The exchange succeeds only if nothing has been queued beyond the reads issued. With 5
    // queued, issued and finished, the total drops to 0 and the ring is freed. If another thread
    // has just queued a sixth, the exchange fails and the ring is kept or enlarged for it.
    if (m_CommandsQueued.compare_exchange_strong(expected, 0))
    {
        // Everything queued is done: the ring goes until work comes again.
        if (m_Ring != nullptr)
            PALVO_DELETE(m_Ring, kMemGfxDevice);
        m_Ring = nullptr;
        m_RingSize = 0;
        m_WantedSize = 0;
        m_ReadsIssued = 0;
        m_CommandsFinished = 0;
        return;
    }
    // With 4 MB configured the wish is 4194304 bytes. If a waiting command needs 5000000, that
    // wins, and the ring is made 8388608 bytes. A negative setting counts as 0.
    m_WantedSize = std::max(static_cast<uint32_t>(std::max(bufferSizeMB, 0)) << 20, m_WantedSize);
    if (m_WantedSize > m_RingSize)
    {
        if (m_Ring != nullptr)
            PALVO_DELETE(m_Ring, kMemGfxDevice);
        const uint32_t capacity = NextPowerOfTwo(m_WantedSize);
        m_Ring = PALVO_NEW(AsyncUploadRingBuffer, kMemGfxDevice, capacity);
        m_RingSize = capacity;
        m_PeakSize = std::max(m_PeakSize, capacity);
    }
}

// --- The device operations and the frame step ---

void GfxDevice::AsyncResourceUpload(int timeSliceMS, int bufferSizeMB)
{
    GetAsyncUploadManager().TimeSlicedUpdate(*this, timeSliceMS, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(int, AsyncUploadCommand* command, int completionValue, int bufferSizeMB)
{
    AsyncUploadManager& manager = GetAsyncUploadManager();
    // Waits by running updates itself, since the upload would otherwise need someone else to drive
    // it. Other commands ahead in the queues are uploaded along the way. The first parameter is
    // not used: each round has a slice of 2 ms.
    while (!AsyncUploadManager::IsUploadDone(command, static_cast<uint32_t>(completionValue)))
        manager.TimeSlicedUpdate(*this, 2, bufferSizeMB);
}

namespace
{
AsyncUploadQualityFunc s_QualitySource;
}

void SetAsyncUploadQualitySource(AsyncUploadQualityFunc source) { s_QualitySource = source; }

void AsyncUploadTimeSlicedUpdate()
{
    if (!IsGfxDevice())
        return;
    // A slice of 2 ms and a ring of 4 MB apply when no quality source has been set.
    int sliceMS = 2;
    int sizeMB = 4;
    if (s_QualitySource != nullptr)
        s_QualitySource(sliceMS, sizeMB);
    GetGfxDevice().AsyncResourceUpload(sliceMS, sizeMB);
}

// The completion value is written on every path, and is 0 whenever null is returned. IsUploadDone
// treats a null command as done, so callers may pass the pair on unchecked.
AsyncUploadCommand* GetTextureAsyncUploadCommand(const Object* object, uint32_t& completionValue)
{
    constexpr int32_t kTexture2DClassID = 28;
    completionValue = 0;
    if (object == nullptr || !object->IsDerivedFromClassID(kTexture2DClassID))
        return nullptr;
    const ITextureAsyncUpload* texture = dynamic_cast<const ITextureAsyncUpload*>(object);
    if (texture == nullptr)
        return nullptr;
    AsyncUploadCommand* command = texture->GetAsyncUploadCommand(completionValue);
    if (command == nullptr)
        completionValue = 0;
    return command;
}

namespace
{
const void* PreloadTextureUploadCommand(const Object* object, uint32_t& completionValue)
{
    return GetTextureAsyncUploadCommand(object, completionValue);
}

// The hooks pass commands as untyped pointers, so this must be given a pointer that came from
// PreloadTextureUploadCommand, or null.
bool PreloadIsUploadDone(const void* command, uint32_t value)
{
    return AsyncUploadManager::IsUploadDone(static_cast<const AsyncUploadCommand*>(command), value);
}

// Loading sits below the device and waits for the background uploads through its hooks.
struct PreloadUploadRegistrar
{
    PreloadUploadRegistrar()
    {
        // This runs during static initialisation, so the hooks must already be usable at that
        // point and should not be called before it.
        PreloadHooks& hooks = GetPreloadHooks();
        hooks.textureUploadCommand = &PreloadTextureUploadCommand;
        hooks.isUploadDone = &PreloadIsUploadDone;
        hooks.timeSlicedUploadUpdate = &AsyncUploadTimeSlicedUpdate;
    }
} s_PreloadUploadRegistrar;
}
