/*
 * Feed appends incoming bytes to a ring buffer, and ProcessStep, run by the feeder or by a worker
 * thread, drives the conversion over them. It parses the header once enough bytes are there and
 * lets the listener open the output. After that it either copies the raw bytes or decodes them
 * through the storage reader and passes them to the writer. A step gives 0 when done, 1 when it
 * needs more input and -1 on failure, and after a 1 it is simply called again. Finish stops the
 * worker, runs the last step itself and completes the output.
 */
#include "Runtime/Archive/ArchiveStorageConverter.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/LegacyArchive.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

namespace
{
// Compared with a strict "greater than", so parsing starts at 13 bytes: the longest signature and
// its NUL.
constexpr uint64_t kSignatureBytesBeforeParsing = 12;
// The first bytes of a compressed stream carry its decoder's properties; a decoder cannot start
// on less.
constexpr uint64_t kStreamPropertiesSize = 5;

// Each call makes a new MemoryFile over the same ring, so the header parser, the storage reader
// and the copy loop do not disturb one another's position.
FileEntry InputEntry(RingBufferMemoryFileData* input)
{
    return CreateFileEntryForFile(kMemFile, PALVO_NEW(MemoryFile, kMemFile, kMemFile, input, kReadPermission), true);
}
}

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool useWorkerThread)
    : m_Listener(listener), m_UseThread(useWorkerThread)
{
    m_Input = PALVO_NEW(RingBufferMemoryFileData, kMemFile, kMemFile, kInputBlockSize);
    m_InputReader.Open(InputEntry(m_Input), kReadPermission);
    m_Wake.Create();
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // The worker uses all the members released below, so it has to be gone first; the input goes
    // last because the readers sit on top of it.
    StopThread();
    if (m_CopyOutputOpen)
        m_CopyOutput.Close();
    PALVO_DELETE(m_Writer, kMemFile);
    if (m_Reader != nullptr)
        m_Reader->Release();
    m_InputReader.Close();
    m_Input->Release();
}

// Quit is set before the signal, so a worker woken by it leaves its loop. A step in progress runs
// to its end first. A second call, such as the destructor's after Finish, does nothing.
void ArchiveStorageConverter::StopThread()
{
    if (!m_ThreadStarted)
        return;
    m_Quit.store(true);
    m_Wake.Signal();
    m_Thread.WaitForExit(false);
    m_ThreadStarted = false;
}

void ArchiveStorageConverter::SetThreadPriority(int priority)
{
    m_ThreadPriority = priority;
    m_Thread.SetPriority(priority);
}

// With a worker, 0 means only that the bytes were stored; a failure in the worker shows up in a
// later Feed or in Finish. Without one, the result is that of the step run here.
int ArchiveStorageConverter::Feed(const void* data, uint64_t length)
{
    const uint64_t at = m_Received.load();
    if (m_Input->Write(at, length, data) != length)
        return -1;
    // Raised only after the bytes are in the ring, so the worker never counts on bytes that are
    // not there yet.
    m_Received.store(at + length);
    if (!m_UseThread)
        return ProcessStep();
    if (m_Error.load())
        return -1;
    if (!m_ThreadStarted)
    {
        m_ThreadStarted = true;
        m_Thread.Launch(&ArchiveStorageConverter::WorkerEntry, this);
    }
    if (!m_InputComplete.load())
        m_Wake.Signal();
    return 0;
}

void* ArchiveStorageConverter::WorkerEntry(void* converter)
{
    static_cast<ArchiveStorageConverter*>(converter)->WorkerMain();
    return nullptr;
}

void ArchiveStorageConverter::WorkerMain()
{
    while (!m_Quit.load())
    {
        const int result = ProcessStep();
        if (result < 0)
        {
            // Set before blocking is switched off, so that a feeder released from its wait finds
            // the error when it checks for it.
            m_Error.store(true);
            // A feeder waiting for room must not wait for a reader that has stopped.
            m_Input->SetBlocking(false);
            return;
        }
        // Once everything is written there is nothing to do until more input or the end.
        const bool done = m_HeaderParsed.load() && m_DataPosition.load() >= m_DataTotal.load();
        // The semaphore keeps a signal sent between the step and this wait, so newly fed input is
        // not missed. Once the input is complete the loop no longer sleeps and runs until it is
        // told to quit.
        if ((result == 1 || done) && !m_InputComplete.load())
            m_Wake.WaitForSignal();
    }
}

int ArchiveStorageConverter::ProcessStep()
{
    if (!m_HeaderParsed.load())
    {
        const int result = ParseHeader();
        if (result != 0)
            return result;
    }
    // Reported at most once, and before any data is processed if the directory was already
    // readable when the archive was opened.
    if (!m_NodesReported && m_Reader->IsDirectoryComplete())
    {
        m_NodesReported = true;
        if (!m_Listener->OnNodeListReady(*this, *m_Reader))
            return -1;
    }
    if (m_CopyOutputOpen)
        return CopyExactly();
    if (m_Writer != nullptr)
        return Recompress();
    // Neither callback opened an output, so the data has nowhere to go.
    return -1;
}

// Works in two stages: first the header alone, to learn how many bytes reach to the end of the
// directory, then a real open once that many have arrived. The size is kept in m_BytesNeeded, so
// the first stage is not repeated after it succeeds.
int ArchiveStorageConverter::ParseHeader()
{
    if (m_BytesNeeded == 0 && m_Received.load() > kSignatureBytesBeforeParsing)
    {
        FileAccessor stream;
        stream.Open(InputEntry(m_Input), kReadPermission);
        ArchiveHeader header;
        ArchiveBlockList blocks;
        int result = ReadArchiveSignature(stream, header);
        if (result == kArchiveReadOK)
            result = header.IsWebOrRaw() ? ReadLegacyWebHeader(stream, header, blocks) : ReadArchiveHeader(stream, header);
        stream.Close();
        if (result != kArchiveReadOK)
            return result;
        m_BytesNeeded = header.GetBytesNeededForDirectory();
    }
    if (m_BytesNeeded == 0 || m_Received.load() < m_BytesNeeded)
        return 1;

    // A reader that finds its input truncated is dropped, and the next step tries again with a new
    // one.
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    const int result = reader->OpenEntry(InputEntry(m_Input));
    if (result != kArchiveReadOK)
    {
        reader->Release();
        return result;
    }
    m_Reader = reader;
    m_ProgressPosition.store(reader->GetFilePosition());
    m_DataPosition.store(0);
    m_DataTotal.store(reader->GetUncompressedTotal());
    // Stored after the reader and the totals, because the size and progress getters test this flag
    // before using them.
    m_HeaderParsed.store(true);
    // Without a worker the feeder is the consumer too, and must never wait for itself.
    if (m_UseThread)
        m_Input->SetBlocking(true);
    // The reader is already in place here, since OpenOutput refuses to work without it.
    return m_Listener->OnHeaderRead(*this, *m_Reader) ? 0 : -1;
}

// Positions here are offsets in the archive file, starting at 0, so header and directory are
// copied too. A total of 70000 bytes goes out as 32768, 32768 and 4464 when all of it has arrived.
int ArchiveStorageConverter::CopyExactly()
{
    m_WorkBuffer.resize(kCopyPieceSize);
    while (m_DataPosition.load() < m_DataTotal.load())
    {
        const uint64_t position = m_DataPosition.load();
        const uint64_t want = std::min<uint64_t>(kCopyPieceSize, m_DataTotal.load() - position);
        uint64_t read = 0;
        if (!m_InputReader.ReadAt(position, want, m_WorkBuffer.data(), &read))
            return -1;
        if (read == 0)
            return 1;
        uint64_t written = 0;
        if (!m_CopyOutput.Write(read, m_WorkBuffer.data(), &written) || written != read)
            return -1;
        m_DataPosition.store(position + read);
        m_ProgressPosition.store(position + read);
        m_Input->Discard(position + read);
    }
    return 0;
}

// Whether the compressed bytes that a read at the data position needs have arrived: all of a
// whole block, the start of a streamed one.
bool ArchiveStorageConverter::BlockInputArrived(uint64_t dataPosition)
{
    const ArchiveBlockList& blocks = m_Reader->GetBlocks();
    size_t index = 0;
    // Stops at the last block that starts at or before the position, which passes over empty
    // blocks: with sizes 100, 0 and 50, position 100 gives index 2.
    while (index + 1 < blocks.size() && m_Reader->GetUncompressedStart(index + 1) <= dataPosition)
        ++index;
    const ArchiveBlockInfo& block = blocks[index];
    // A stored block needs no check: missing bytes give a short or empty read, not a failure.
    if (block.GetCompression() == kCompressionNone)
        return true;
    // The reader reports a whole block with missing input as a failed read, so its full compressed
    // size is awaited. With data starting at file offset 100 and a first block of 1000 compressed
    // bytes, that is 1100 bytes received, but only 105 if the block is streamed.
    uint64_t rawEnd = m_Reader->GetCompressedStart(index + 1);
    if (block.IsStreamed())
        rawEnd = m_Reader->GetCompressedStart(index) + std::min<uint64_t>(block.compressedSize, kStreamPropertiesSize);
    return m_Received.load() >= m_Reader->GetFileOffsetOfRaw(rawEnd);
}

// Positions here count uncompressed bytes, unlike in CopyExactly. A short read is passed on as it
// is, and the next round continues from where it ended.
int ArchiveStorageConverter::Recompress()
{
    m_WorkBuffer.resize(m_OutputBlockSize);
    while (m_DataPosition.load() < m_DataTotal.load())
    {
        const uint64_t position = m_DataPosition.load();
        if (!BlockInputArrived(position))
            return 1;
        const uint64_t want = std::min<uint64_t>(m_OutputBlockSize, m_DataTotal.load() - position);
        uint64_t read = 0;
        if (!m_Reader->Read(position, want, m_WorkBuffer.data(), &read))
            return -1;
        if (read == 0)
            return 1;
        if (!m_Writer->AddData(m_WorkBuffer.data(), read))
            return -1;
        m_DataPosition.store(position + read);
        m_ProgressPosition.store(m_Reader->GetFilePosition());
        // The reader's file position, not the data position, tells how much of the compressed
        // input has been taken in.
        m_Input->Discard(m_ProgressPosition.load());
        // The node list of a web archive lies at the start of its data, so the reader may complete
        // it during the read above.
        if (!m_NodesReported && m_Reader->IsDirectoryComplete())
        {
            m_NodesReported = true;
            if (!m_Listener->OnNodeListReady(*this, *m_Reader))
                return -1;
        }
    }
    return 0;
}

// Chooses between copying and recompressing. A compressed streamed block forces recompression even
// if its kind matches; otherwise every block must have the requested kind, with LZ4 also accepting
// stored and LZ4HC blocks. A block size of 0 is refused because Recompress would then read nothing
// and wait without end.
bool ArchiveStorageConverter::OpenOutput(const char* path, uint32_t compression, uint32_t blockSize)
{
    if (m_CopyOutputOpen || m_Writer != nullptr || m_Reader == nullptr || blockSize == 0)
        return false;
    bool recompress = false;
    for (const ArchiveBlockInfo& block : m_Reader->GetBlocks())
    {
        const uint32_t kind = block.GetCompression();
        if (kind != kCompressionNone && block.IsStreamed())
            recompress = true;
        const bool acceptable = compression == kCompressionLz4
                                    ? (kind == kCompressionNone || kind == kCompressionLz4 || kind == kCompressionLz4HC)
                                    : kind == compression;
        if (!acceptable)
            recompress = true;
    }
    m_OutputBlockSize = blockSize;
    if (recompress)
    {
        m_Writer = PALVO_NEW(ArchiveStorageWriter, kMemFile);
        const bool opened = m_Writer->Open(path, false, false) &&
                            (compression != kCompressionNone
                                 ? m_Writer->BeginBlock(false, compression, 1, blockSize)
                                 : m_Writer->BeginBlock(true, kCompressionNone, 1, ArchiveStorageWriter::kStreamedBlockSize));
        if (!opened)
        {
            PALVO_DELETE(m_Writer, kMemFile);
            m_Writer = nullptr;
            return false;
        }
        return true;
    }
    if (!m_CopyOutput.Open(path, kWritePermission))
    {
        m_CopyOutput.Close();
        ErrorString(FormatString("Unable to open archive file for writing: '%s'", path).c_str());
        return false;
    }
    m_CopyOutputOpen = true;
    // A copy is measured in file bytes, so this replaces the uncompressed total set by
    // ParseHeader.
    m_DataTotal.store(m_Reader->GetHeader().totalSize);
    return true;
}

// The worker may have quit with input left over, so one more step runs on this thread. Any result
// but 0 fails, including 1, which now means that the input ended too early. An exact copy gives a
// crc of 0.
bool ArchiveStorageConverter::Finish(uint32_t* crc)
{
    m_InputComplete.store(true);
    StopThread();
    if (m_Error.load() || ProcessStep() != 0)
        return false;
    if (crc != nullptr)
        *crc = 0;
    if (m_CopyOutputOpen)
    {
        m_CopyOutputOpen = false;
        if (!m_CopyOutput.Close())
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        return true;
    }
    if (m_Writer == nullptr)
        return true;
    if (!m_Reader->IsDirectoryComplete())
        return false;
    // Offsets and sizes carry over unchanged, because recompression keeps the uncompressed bytes
    // and their order.
    for (const ArchiveNode& node : m_Reader->GetNodes())
        if (!m_Writer->AddNode(node.path.c_str(), node.flags, node.offset, node.size))
            return false;
    return m_Writer->Finish(crc);
}

float ArchiveStorageConverter::GetProgress(uint64_t* total) const
{
    const uint64_t all = m_DataTotal.load();
    if (total != nullptr)
        *total = m_HeaderParsed.load() ? all : 0;
    if (!m_HeaderParsed.load() || all == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_DataPosition.load()) / static_cast<double>(all));
}

const ArchiveNodeList* ArchiveStorageConverter::GetNodes() const
{
    if (m_Reader == nullptr || !m_Reader->IsDirectoryComplete())
        return nullptr;
    return &m_Reader->GetNodes();
}

uint64_t ArchiveStorageConverter::GetArchiveSize() const
{
    return m_HeaderParsed.load() ? m_Reader->GetHeader().totalSize : 0;
}

// An estimate: when recompressing, the data is counted at its uncompressed size.
uint64_t ArchiveStorageConverter::GetExpectedOutputSize() const
{
    if (!m_HeaderParsed.load())
        return 0;
    return m_DataTotal.load() + m_Reader->GetHeader().GetHeaderSize() + GetBlocksInfoSize(m_Reader->GetBlocks()) +
           GetNodesSize(m_Reader->GetNodes());
}
