#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Graphics/AsyncUpload.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// One call on the ring and the full state expected after it. The steps run on a single ring, so
// each row builds on the rows above it, and adding or changing one shifts the expectations below.
// takenAt is only compared for takes.
struct RingStep
{
    char op;  // 't' take, 'g' give
    uint32_t bytes;
    int64_t takenAt;  // take: offset of the block, -1 refused
    uint32_t read, write, lap, endMarker;
};

// The local file system for one file whose reads wait until the test releases them: a slow
// disk under the read manager's thread.
class HeldFileSystem : public LocalFileSystemPosix
{
public:
    explicit HeldFileSystem(std::string path) : m_Path(std::move(path)) {}
    // Claims the one exact path, so the other files of a test are not held.
    bool IsPathHandled(const char* path) override { return m_Path == path; }
    const char* GetName() const override { return "Held"; }
    // m_Reading is set before the wait, which lets a test see that the read has arrived and is
    // blocked. The inner scope drops the lock before the real read, so IsReading() and Release()
    // do not have to wait for the disk.
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) override
    {
        {
            std::unique_lock<std::mutex> hold(m_Lock);
            m_Reading = true;
            // The wait gives up the lock while it sleeps, otherwise Release() could never get in.
            // Since m_Released is not reset, a read that starts after the release passes straight
            // through.
            m_Changed.wait(hold, [&] { return m_Released; });
        }
        return LocalFileSystemPosix::ReadAt(entry, position, count, buffer, bytesRead);
    }
    bool IsReading()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Reading;
    }
    // The flag changes under the lock, so a reader cannot check it, find it false and then miss
    // the notification before it sleeps.
    void Release()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Released = true;
        m_Changed.notify_all();
    }

private:
    std::string m_Path;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    // This flag and m_Released are shared between the test's thread and the reading thread and are
    // touched only with m_Lock held.
    bool m_Reading = false;
    bool m_Released = false;
};

class AsyncUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The result is ignored on purpose of use: when the folder already exists the call fails
        // and the folder is used as it is.
        mkdir(base != nullptr ? base : "/tmp", 0755);
        // The process ID keeps test processes that run at the same time out of each other's files.
        m_Folder = std::string(base != nullptr ? base : "/tmp") + "/asyncupload-" + std::to_string(getpid());
        mkdir(m_Folder.c_str(), 0755);
        InitializeAsyncReadManager();
        CreateJobQueue(2);
        GetGraphicsCaps().maxTextureSize = 4096;
        m_Device = std::make_unique<RecordingGfxDevice>();
    }
    void TearDown() override
    {
        // The device goes first, while the job queue and the read manager that its uploads use are
        // still there.
        m_Device.reset();
        DestroyJobQueue();
        // A held read is let through first, so the read manager's thread can stop; the handler
        // goes only once the thread has closed its files.
        if (m_Held != nullptr)
            m_Held->Release();
        CleanupAsyncReadManager();
        if (m_Held != nullptr)
            GetFileSystem().Unmount(m_Held.get());
        m_Held.reset();
        // rmdir removes only an empty folder, so each file that WriteFile noted is deleted before
        // it.
        for (const std::string& path : m_Files)
            unlink(path.c_str());
        rmdir(m_Folder.c_str());
    }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_Files.push_back(path);
        return path;
    }

    // A two-dimensional RGBA32 upload of one level.
    AsyncUploadCommand* Command2D(const std::string& path, int32_t texture, int32_t width, int32_t height, uint64_t offset = 0)
    {
        AsyncUploadCommand* command = GetAsyncUploadManager().GetFreeCommand();
        command->filePath = path;
        command->fileOffset = offset;
        command->textureID = texture;
        command->width = width;
        command->height = height;
        command->mipCount = 1;
        command->faceCount = 1;
        // The size of the one level at 4 bytes a pixel: 2 x 2 gives 16 bytes and 768 x 512 gives
        // 1572864. A test with another source format has to overwrite it.
        command->blockSize = static_cast<uint32_t>(width * height * 4);
        // The low bits carry the format, 4, which the recorded upload reports again. The kind, 2,
        // sits above them and comes back in the texture parameters call; the cube command uses 4
        // there.
        command->packedFlags = 4u | (2u << kAsyncUploadKindShift);
        return command;
    }

    // Steps until the command is done.
    ::testing::AssertionResult RunUntilDone(AsyncUploadCommand* command, uint32_t value, int sliceMS = 100, int sizeMB = 1)
    {
        return palvo_test::WaitFor("the upload to be done", [&] {
            // The check comes before the step, so a command that is already done causes no more
            // device calls, and the step that completes the command is the last one made. A test
            // that needs a step after completion must make it itself.
            if (AsyncUploadManager::IsUploadDone(command, value))
                return true;
            m_Device->AsyncResourceUpload(sliceMS, sizeMB);
            return false;
        });
    }

    // Argument 0 of the recorded call is the texture. Cube uploads are a separate operation and do
    // not show up here.
    std::vector<GfxCall> UploadsOf(int32_t texture) const
    {
        std::vector<GfxCall> result;
        for (const GfxCall& call : m_Device->CallsOf(kGfxOpUploadTexture2D))
            if (call.Int(0) == texture)
                result.push_back(call);
        return result;
    }

    std::string m_Folder;
    std::vector<std::string> m_Files;
    std::unique_ptr<RecordingGfxDevice> m_Device;
    // Stays null unless a test holds a read. The file system is mounted by raw pointer, so this
    // object must live until it has been unmounted.
    std::unique_ptr<HeldFileSystem> m_Held;
};
}

TEST(AsyncUploadRingBufferTest, TakesAndGivesWrapWithTheLapAndEndMarker)
{
    AsyncUploadRingBuffer ring(16);
    // After the third step the reader is at 8 and the writer at 12 of 16. Taking 6 does not fit in
    // the last 4 bytes, so the block starts at 0, the lap becomes 1 and the marker keeps 12 as the
    // end of the older data. The refused take of 2 changes nothing. Once the reader has passed the
    // marker the lap is 0 again, but the marker stays at 12 until the next wrap sets it to 16.
    const std::vector<RingStep> steps = {
        {'t', 8, 0, 0, 8, 0, 0},
        {'t', 4, 8, 0, 12, 0, 0},
        {'g', 8, 0, 8, 12, 0, 0},
        {'t', 6, 0, 8, 6, 1, 12},   // 4 left at the end, 8 before the reader: the writer wraps
        {'t', 2, -1, 8, 6, 1, 12},  // a lap ahead only read - write - 1 = 1 byte is free
        {'g', 4, 0, 12, 6, 1, 12},  // the reader stops at the end marker
        {'g', 6, 0, 6, 6, 0, 12},   // and restarts at 0, one lap less
        {'t', 10, 6, 6, 16, 0, 12},
        {'t', 1, 0, 6, 1, 1, 16},   // nothing left at the end: wraps again, the end marker moves to 16
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const RingStep& step = steps[i];
        if (step.op == 't')
        {
            uint8_t* block = ring.Take(step.bytes);
            // A null block becomes -1, the table's sign for a refused take; otherwise the distance
            // from the ring's start is compared.
            EXPECT_EQ(block == nullptr ? -1 : block - ring.GetData(), step.takenAt) << "step " << i;
        }
        else
        {
            ring.Give(step.bytes);
        }
        EXPECT_EQ(ring.GetReadPosition(), step.read) << "step " << i;
        EXPECT_EQ(ring.GetWritePosition(), step.write) << "step " << i;
        EXPECT_EQ(ring.GetLap(), step.lap) << "step " << i;
        EXPECT_EQ(ring.GetEndMarker(), step.endMarker) << "step " << i;
    }
}

TEST_F(AsyncUploadTest, FilesAreReadAndUploadedWithTheirBytesAndParameters)
{
    // A 2x2 RGBA32 image behind 4 bytes of header, and a cube of six 1x1 faces.
    std::vector<uint8_t> image = {0xEE, 0xEE, 0xEE, 0xEE};
    for (uint8_t i = 0; i < 16; ++i)
        image.push_back(static_cast<uint8_t>(0x10 + i));
    const std::string imagePath = WriteFile("image.bin", image);
    const std::vector<uint8_t> cube = {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 255};
    const std::string cubePath = WriteFile("cube.bin", cube);

    // The file offset of 4 skips the 0xEE header, so an upload that ignored it would start with
    // 0xEE and fail the byte comparison.
    AsyncUploadCommand* plain = Command2D(imagePath, 21, 2, 2, 4);
    plain->textureName = "Bricks";
    AsyncUploadCommand* twice = Command2D(imagePath, 22, 2, 2, 4);
    // The second ID goes with the flag set below it. Textures 22 and 23 must then both receive the
    // same 16 bytes from this one command.
    twice->secondTextureID = 23;
    twice->packedFlags |= kAsyncUploadSecondTexture;
    AsyncUploadCommand* cubeCommand = GetAsyncUploadManager().GetFreeCommand();
    cubeCommand->filePath = cubePath;
    cubeCommand->textureID = 24;
    cubeCommand->width = cubeCommand->height = 1;
    cubeCommand->mipCount = 1;
    cubeCommand->faceCount = 6;
    // For a cube this is the size of one face, 1 x 1 x 4 bytes. The six faces follow each other in
    // the file and make up its 24 bytes.
    cubeCommand->blockSize = 4;
    cubeCommand->packedFlags = 4u | (4u << kAsyncUploadKindShift);
    const uint32_t values[3] = {GetAsyncUploadManager().QueueUpload(plain), GetAsyncUploadManager().QueueUpload(twice),
                                GetAsyncUploadManager().QueueUpload(cubeCommand)};
    // Waiting for the command queued last is enough, because uploads are made in the order their
    // reads were issued. The next line confirms it for the two before.
    ASSERT_TRUE(RunUntilDone(cubeCommand, values[2]));
    EXPECT_TRUE(AsyncUploadManager::IsUploadDone(plain, values[0]) && AsyncUploadManager::IsUploadDone(twice, values[1]));

    const std::vector<uint8_t> pixels(image.begin() + 4, image.end());
    for (int32_t texture : {21, 22, 23})
    {
        const std::vector<GfxCall> uploads = UploadsOf(texture);
        ASSERT_EQ(uploads.size(), 1u) << texture;
        EXPECT_EQ(uploads[0].Int(1), kTexDim2D);
        // Argument 3 is the byte count, 2 x 2 x 4 = 16, and the next two are width and height. The
        // pixels themselves are in argument 11.
        EXPECT_EQ(uploads[0].Int(3), 16);
        EXPECT_EQ(uploads[0].Int(4), 2);
        EXPECT_EQ(uploads[0].Int(5), 2);
        EXPECT_EQ(uploads[0].Int(6), 4) << "format";
        EXPECT_EQ(uploads[0].Bytes(11), pixels);
    }
    const std::vector<GfxCall> cubes = m_Device->CallsOf(kGfxOpUploadTextureCube);
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_EQ(cubes[0].Int(0), 24);
    EXPECT_EQ(cubes[0].Int(2), 4) << "bytes per face";
    // The size argument is for one face, but the data argument holds all six, so it equals the
    // whole file.
    EXPECT_EQ(cubes[0].Bytes(8), cube);
    std::vector<std::pair<int64_t, int64_t>> params;
    for (const GfxCall& call : m_Device->CallsOf(kGfxOpSetTextureParams))
        params.emplace_back(call.Int(0), call.Int(1));
    // Each texture gets its parameters exactly once, in queue order and with the second texture
    // right after the first of its command. The second number is the kind from the packed flags.
    EXPECT_EQ(params, (std::vector<std::pair<int64_t, int64_t>>{{21, 2}, {22, 2}, {23, 2}, {24, 4}}));
    const std::vector<GfxCall> names = m_Device->CallsOf(kGfxOpSetTextureName);
    // Only the first command was given a name, and the two without one must not cause a naming
    // call.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].Int(0), 21);
    EXPECT_EQ(names[0].Text(1), "Bricks");
}

TEST_F(AsyncUploadTest, AZeroSliceUploadsNothingButStillPollsAndIssues)
{
    const std::string path = WriteFile("image.bin", std::vector<uint8_t>(16, 7));
    AsyncUploadCommand* command = Command2D(path, 31, 2, 2);
    const uint32_t value = GetAsyncUploadManager().QueueUpload(command);
    // A slice of 0 ms leaves no time for uploads, yet this step still creates the 1 MB ring and
    // issues the read.
    m_Device->AsyncResourceUpload(0, 1);
    EXPECT_EQ(GetAsyncUploadManager().GetRingSize(), 1u << 20);
    EXPECT_EQ(GetAsyncUploadManager().GetReadsIssued(), 1u);
    // The sleeps add up to at least 100 ms, ample for a 16-byte file to be read. That the command
    // is still open afterwards is then down to the zero slice and not to a slow read.
    for (int step = 0; step < 50; ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_Device->AsyncResourceUpload(0, 1);
    }
    EXPECT_FALSE(AsyncUploadManager::IsUploadDone(command, value));
    EXPECT_TRUE(UploadsOf(31).empty());
    // With a normal slice the same command completes, so the steps without time have not lost its
    // data.
    ASSERT_TRUE(RunUntilDone(command, value));
    EXPECT_EQ(UploadsOf(31).size(), 1u);
}

TEST_F(AsyncUploadTest, ACommandLargerThanTheRingWaitsAStepThenTheRingGrowsAndIsReleasedWhenAllIsDone)
{
    // 768 x 512 RGBA32: 1572864 bytes, more than the 1 MB ring.
    const std::string path = WriteFile("large.bin", std::vector<uint8_t>(1572864, 3));
    AsyncUploadCommand* command = Command2D(path, 41, 768, 512);
    const uint32_t value = GetAsyncUploadManager().QueueUpload(command);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    // The first step only notes the size that is wanted and leaves the ring at 1 MB. The ring
    // grows at the next step, and only then is the read issued.
    m_Device->AsyncResourceUpload(100, 1);
    EXPECT_EQ(manager.GetRingSize(), 1u << 20);
    EXPECT_EQ(manager.GetReadsIssued(), 0u) << "it waits";
    // 1572864 bytes plus 4 for one pixel is 1572868. The next power of two is 2097152, which is
    // the ring size expected after the second step.
    EXPECT_EQ(manager.GetWantedSize(), 1572868u) << "its bytes and one pixel";
    m_Device->AsyncResourceUpload(100, 1);
    EXPECT_EQ(manager.GetRingSize(), 1u << 21) << "the next power of two";
    EXPECT_EQ(manager.GetReadsIssued(), 1u);
    ASSERT_TRUE(RunUntilDone(command, value));
    // RunUntilDone makes no step once the command is done, so this one gives the manager a chance
    // to drop the idle ring. The peak size still remembers the 2 MB.
    m_Device->AsyncResourceUpload(100, 1);
    EXPECT_EQ(manager.GetRingBuffer(), nullptr);
    EXPECT_EQ(manager.GetRingSize(), 0u);
    EXPECT_EQ(manager.GetPeakSize(), 1u << 21);
}

TEST_F(AsyncUploadTest, ASlotStillReadingHoldsBackTheSlotsIssuedAfterIt)
{
    // The first file's read waits in its file system until the test releases it.
    const std::string held = WriteFile("held.bin", std::vector<uint8_t>(16, 8));
    const std::string path = WriteFile("image.bin", std::vector<uint8_t>(16, 9));
    m_Held = std::make_unique<HeldFileSystem>(held);
    // Mounted before the commands are queued, so the first file is already routed through the held
    // file system when its read is issued.
    GetFileSystem().Mount(m_Held.get());
    AsyncUploadCommand* first = Command2D(held, 51, 2, 2);
    AsyncUploadCommand* second = Command2D(path, 52, 2, 2);
    const uint32_t firstValue = GetAsyncUploadManager().QueueUpload(first);
    const uint32_t secondValue = GetAsyncUploadManager().QueueUpload(second);
    // Both conditions matter: two reads issued means the second command is past the queue, and
    // IsReading() means the first is really blocked. Without them the checks below could pass just
    // because nothing had started yet.
    ASSERT_TRUE(palvo_test::WaitFor("both reads to be issued and the first to be held", [&] {
        m_Device->AsyncResourceUpload(100, 1);
        return GetAsyncUploadManager().GetReadsIssued() == 2u && m_Held->IsReading();
    }));
    // More steps with plenty of time must still upload nothing, because the first slot is not
    // ready.
    for (int step = 0; step < 20; ++step)
        m_Device->AsyncResourceUpload(100, 1);
    EXPECT_FALSE(AsyncUploadManager::IsUploadDone(first, firstValue));
    EXPECT_FALSE(AsyncUploadManager::IsUploadDone(second, secondValue));
    EXPECT_TRUE(m_Device->CallsOf(kGfxOpUploadTexture2D).empty());

    m_Held->Release();
    // Only the second command is waited for; the first must be finished by then, as it comes
    // before it.
    ASSERT_TRUE(RunUntilDone(second, secondValue));
    EXPECT_TRUE(AsyncUploadManager::IsUploadDone(first, firstValue));
    std::vector<int64_t> uploaded;
    for (const GfxCall& call : m_Device->CallsOf(kGfxOpUploadTexture2D))
        uploaded.push_back(call.Int(0));
    EXPECT_EQ(uploaded, (std::vector<int64_t>{51, 52})) << "uploaded in the order they were issued";
}

TEST_F(AsyncUploadTest, SyncReturnsWhenItsCommandIsDone)
{
    const std::string path = WriteFile("image.bin", std::vector<uint8_t>(16, 5));
    AsyncUploadCommand* command = Command2D(path, 61, 2, 2);
    const uint32_t value = GetAsyncUploadManager().QueueUpload(command);
    // The test makes no steps of its own here, so this one call has to issue the read, wait for it
    // and upload before it returns.
    m_Device->SyncAsyncResourceUpload(0, command, static_cast<int>(value), 1);
    EXPECT_TRUE(AsyncUploadManager::IsUploadDone(command, value));
    EXPECT_EQ(UploadsOf(61).size(), 1u);
}

TEST_F(AsyncUploadTest, AMissingOrTruncatedFileFinishesOnlyItsOwnCommand)
{
    const std::string good = WriteFile("good.bin", std::vector<uint8_t>(16, 1));
    // The command asks for 2 x 2 x 4 = 16 bytes and the file has 10, so the read comes up short.
    const std::string shorter = WriteFile("short.bin", std::vector<uint8_t>(10, 1));
    const std::string missing = m_Folder + "/missing.bin";
    // The two failing commands are queued ahead of the good one, so the test also shows that a
    // failure does not block what follows.
    AsyncUploadCommand* commands[3] = {Command2D(missing, 71, 2, 2), Command2D(shorter, 72, 2, 2), Command2D(good, 73, 2, 2)};
    commands[0]->textureName = "Lost";
    commands[1]->textureName = "Cut";
    uint32_t values[3];
    for (int i = 0; i < 3; ++i)
        values[i] = GetAsyncUploadManager().QueueUpload(commands[i]);
    // Capturing starts before the first step, so it is in place when the failures are logged.
    ConsoleCapture console;
    ASSERT_TRUE(RunUntilDone(commands[2], values[2]));
    // A failed command reaches its completion value too, so a caller waiting for it is not left
    // hanging. The log and the absence of an upload tell the failure apart.
    EXPECT_TRUE(AsyncUploadManager::IsUploadDone(commands[0], values[0]) && AsyncUploadManager::IsUploadDone(commands[1], values[1]));
    EXPECT_NE(console.Text().find("async texture load: failed to load Lost from " + missing + "\n"), std::string::npos) << console.Text();
    EXPECT_NE(console.Text().find("async texture load: failed to load Cut from " + shorter + "\n"), std::string::npos) << console.Text();
    EXPECT_TRUE(UploadsOf(71).empty() && UploadsOf(72).empty());
    EXPECT_EQ(UploadsOf(73).size(), 1u);
}

TEST_F(AsyncUploadTest, ConversionRunsOnAJobAndACompressedSourceFailsItsCommand)
{
    // RGBA32 pixels converted to ARGB32 (image A), then a crunched source that no decoder reads.
    const std::string path = WriteFile("pixels.bin", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    AsyncUploadCommand* convert = Command2D(path, 81, 2, 1);
    convert->packedFlags |= kAsyncUploadConvert;
    // Describes the converted result: 8 bytes for 2 x 1 pixels, in format 5. The upload must then
    // report 5 instead of the source's 4.
    convert->imageA = AsyncUploadImage{nullptr, 8, 2, 1, 1, 5};
    const uint32_t convertValue = GetAsyncUploadManager().QueueUpload(convert);
    const std::string compressed = WriteFile("dxt.bin", std::vector<uint8_t>(8, 0));
    AsyncUploadCommand* failing = Command2D(compressed, 82, 4, 4);
    // Command2D worked out 64 bytes from 4 x 4 x 4, but this source is a single block of 8 bytes,
    // the size of the file.
    failing->blockSize = 8;
    // Assigned and not or-ed, because the format in the low bits has to change from 4 to 28.
    failing->packedFlags = 28u | (2u << kAsyncUploadKindShift) | kAsyncUploadConvert;
    failing->imageA = AsyncUploadImage{nullptr, 64, 4, 4, 1, 4};
    const uint32_t failingValue = GetAsyncUploadManager().QueueUpload(failing);
    ConsoleCapture console;
    ASSERT_TRUE(RunUntilDone(failing, failingValue));
    EXPECT_TRUE(AsyncUploadManager::IsUploadDone(convert, convertValue));

    const std::vector<GfxCall> uploads = UploadsOf(81);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].Int(6), 5) << "image A's format";
    // The alpha byte moves to the front of each pixel: 11 22 33 44 becomes 44 11 22 33.
    EXPECT_EQ(uploads[0].Bytes(11), (std::vector<uint8_t>{0x44, 0x11, 0x22, 0x33, 0x88, 0x55, 0x66, 0x77}));
    // The failing command counts as done although nothing was uploaded for it.
    EXPECT_TRUE(UploadsOf(82).empty());
    EXPECT_NE(console.Text().find("AsyncResourceUpload failed."), std::string::npos) << console.Text();
}

// Stand-ins of the texture classes: Texture (27), Texture2D (28) with the upload it queued, a
// class built on Texture2D, and another texture class that is not one.
class StandInTexture : public NamedObject
{
    PALVO_DECLARE_ABSTRACT_CLASS(StandInTexture, NamedObject, 27)
    PALVO_DECLARE_TRANSFERS()
public:
    StandInTexture(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
PALVO_IMPLEMENT_TRANSFERS(StandInTexture)

class StandInTexture2D : public StandInTexture, public ITextureAsyncUpload
{
    PALVO_DECLARE_CLASS(StandInTexture2D, StandInTexture, 28)
    PALVO_DECLARE_TRANSFERS()
public:
    StandInTexture2D(int32_t label, ObjectCreationMode mode) : StandInTexture(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    // The value is written even when no command is queued. The idle case relies on this to check
    // that the lookup does not pass such a value on.
    AsyncUploadCommand* GetAsyncUploadCommand(uint32_t& completionValue) const override
    {
        completionValue = queuedValue;
        return queued;
    }
    AsyncUploadCommand* queued = nullptr;
    uint32_t queuedValue = 0;
};
PALVO_IMPLEMENT_TRANSFERS(StandInTexture2D)

class StandInTextureArray : public StandInTexture2D
{
    // Has a class ID of its own, so a lookup that compared only with 28 would miss it; the test
    // expects descendants to be accepted.
    PALVO_DECLARE_CLASS(StandInTextureArray, StandInTexture2D, 323)
    PALVO_DECLARE_TRANSFERS()
public:
    StandInTextureArray(int32_t label, ObjectCreationMode mode) : StandInTexture2D(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
PALVO_IMPLEMENT_TRANSFERS(StandInTextureArray)

class StandInRenderTexture : public StandInTexture, public ITextureAsyncUpload
{
    // Implements the upload interface but derives from StandInTexture directly, so having the
    // interface is not enough to be asked.
    PALVO_DECLARE_CLASS(StandInRenderTexture, StandInTexture, 324)
    PALVO_DECLARE_TRANSFERS()
public:
    StandInRenderTexture(int32_t label, ObjectCreationMode mode) : StandInTexture(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    // Answers even though it is no Texture2D: it must never be asked.
    AsyncUploadCommand* GetAsyncUploadCommand(uint32_t& completionValue) const override
    {
        completionValue = 99;
        // A made-up address that is never read through. If the lookup did ask this class, the
        // result would differ from the expected null.
        return reinterpret_cast<AsyncUploadCommand*>(uintptr_t{0x1000});
    }
};
PALVO_IMPLEMENT_TRANSFERS(StandInRenderTexture)

class TextureUploadLookupTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<StandInTexture>();
        RegisterClassIDFor<StandInTexture2D>();
        RegisterClassIDFor<StandInTextureArray>();
        RegisterClassIDFor<StandInRenderTexture>();
    }
};

TEST_F(TextureUploadLookupTest, OnlyTexture2DAndItsDescendantsAnswerWithTheirUpload)
{
    // Only the address of this command is compared, so its fields need no values.
    AsyncUploadCommand command;
    StandInTexture2D* queued = NewObjectWithInstanceID<StandInTexture2D>(kMemBaseObject);
    queued->queued = &command;
    queued->queuedValue = 7;
    StandInTexture2D* idle = NewObjectWithInstanceID<StandInTexture2D>(kMemBaseObject);
    idle->queuedValue = 5;  // a value without a command is not handed on
    StandInTextureArray* derived = NewObjectWithInstanceID<StandInTextureArray>(kMemBaseObject);
    derived->queued = &command;
    derived->queuedValue = 3;
    StandInRenderTexture* other = NewObjectWithInstanceID<StandInRenderTexture>(kMemBaseObject);
    struct Case
    {
        const char* what;
        const Object* object;
        AsyncUploadCommand* command;
        uint32_t value;
    };
    const Case cases[] = {
        {"null", nullptr, nullptr, 0},
        {"Texture2D with a queued upload", queued, &command, 7},
        {"Texture2D with nothing queued", idle, nullptr, 0},
        {"derived from Texture2D", derived, &command, 3},
        {"another texture class", other, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at a number no case expects, so a 0 afterwards proves that the lookup writes the
        // value even when it finds no command.
        uint32_t value = 12345;
        EXPECT_EQ(GetTextureAsyncUploadCommand(c.object, value), c.command) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}
