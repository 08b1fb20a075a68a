/*
 * Plays recorded graphics commands from a stream on the real device, normally on a worker thread
 * of its own. Startup makes the device and may start the thread, which takes the device over and
 * executes one command after another from the current stream until a quit command arrives. A
 * command is a 32-bit code followed by its items and sometimes a payload; nothing marks where it
 * ends, so a case must read what was written, in the same order. Create commands fill in the real
 * object behind a client proxy, and later commands look it up there. Display lists run by swapping
 * the current stream, while answers go back through client pointers, semaphores, counters and a
 * locked copy of the statistics.
 */
#include "Runtime/Graphics/Threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/Threaded/GfxCommands.h"
#include "Runtime/Graphics/Threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/Threaded/ThreadedResources.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/ComputeKernel.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSharedObject.h"

namespace
{
// The code executed last by any worker; only the not-handled message reads it.
std::atomic<uint32_t> s_LastCommand{0};

// The bytes are copied rather than the item being cast, so the result is a proper Matrix4x4f
// whatever the alignment of the item. The size is taken from the item, so Matrix4x4f must be at
// least that large.
Matrix4x4f ToMatrix(const GfxCmdMatrix& item)
{
    Matrix4x4f m;
    std::memcpy(m.GetPtr(), item.m, sizeof(item.m));
    return m;
}

// A reference in a command is an untyped const pointer. The caller names the type behind it and
// nothing checks the choice, so it must match what the writer of the command stored.
template<class Entry>
const Entry* EntryOf(GfxRef ref)
{
    return static_cast<const Entry*>(ref);
}

// Yields the real surface behind a client one, for handing to the device. The pointer goes from
// void straight to the base class, while ClientSurface goes to the derived one; both agree only as
// long as the base lies at the start of ClientRenderSurface.
RenderSurfaceBase* Surface(GfxRef ref) { return RealSurface(static_cast<const RenderSurfaceBase*>(ref)); }
// Stays with the client wrapper, for the commands that set its real pointer or flags, or that free
// it.
ClientRenderSurface* ClientSurface(GfxRef ref) { return static_cast<ClientRenderSurface*>(const_cast<void*>(ref)); }
// Gives the proxy itself, not the buffer behind it: create commands write its realBuffer and the
// delete command destroys the proxy.
ThreadedBuffer* Proxy(GfxRef ref) { return static_cast<ThreadedBuffer*>(const_cast<void*>(ref)); }
}

// A relaxed load is enough because the number is for diagnosis and orders no other data. The code
// is stored when a command has finished, so during a command this still gives an earlier one.
uint32_t GfxDeviceWorker::GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }

// Prepares everything except the device and the thread, which Startup adds. The live stream
// belongs to the caller and is not deleted by the destructor. The number of playback levels is the
// deepest nesting of display lists, with one stream and one list slot for each level.
GfxDeviceWorker::GfxDeviceWorker(int playbackLevels, CommandStreamBuffer* liveStream)
    : m_CurrentStream(liveStream), m_LiveStream(liveStream), m_Levels(playbackLevels)
{
    for (PlatformSemaphore& semaphore : m_Semaphores)
        semaphore.Create();
    m_Completion.Create();
    // Gives GetLastFrameStats defined numbers to copy even before the first kGfxCmdFetchFrameStats
    // has run.
    m_StatsCopy.ResetDrawStats();
    for (int i = 0; i < playbackLevels; ++i)
        m_PlaybackStreams.push_back(PALVO_NEW(CommandStreamBuffer, kMemGfxThread));
    m_PlayingLists.assign(static_cast<size_t>(playbackLevels), nullptr);
    // One signal is put in up front, so one wait on this semaphore can pass before anybody else
    // has signalled it.
    m_Semaphores[1].Signal();
}

// The order matters: the thread uses both the device and the playback streams, so it has to end
// before either goes. The wait does not ask the thread to stop. Run leaves its loop only after a
// kGfxCmdQuit, so that command must be in the stream beforehand or this waits forever.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        PALVO_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
    }
    if (m_RealDevice != nullptr)
    {
        // The worker has let go of the device by now, so the thread running this destructor takes
        // it before destroying it.
        SetRealGfxDeviceThreadOwnership();
        // The global pointer may have been set to another device since Startup.
        // DestroyRealGfxDevice takes no argument, so it serves when the global device is this one;
        // otherwise our device is deleted directly and the global one is left alone.
        if (GetRealGfxDevicePtr() == m_RealDevice)
            DestroyRealGfxDevice();
        else
            PALVO_DELETE(m_RealDevice, kMemGfxDevice);
        m_RealDevice = nullptr;
    }
    for (CommandStreamBuffer* stream : m_PlaybackStreams)
        PALVO_DELETE(stream, kMemGfxThread);
}

// The fixed text has 42 characters and two ints need at most 11 each, so 65 bytes with the
// terminator fit into the 96. The codes are printed as signed numbers: 0xFFFFFFFF appears as -1.
void GfxDeviceWorker::ReportUnhandledCommand(uint32_t lastCommand, uint32_t command)
{
    char message[96];
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", static_cast<int>(command), static_cast<int>(lastCommand));
    LogDebugMessage(message, 0, "", 0, kLogError, 0, 0);
}

// Returns null if the device cannot be created; m_RealDevice then stays as it was and no thread is
// started. Without threading the device stays with the calling thread and Run is not entered.
GfxDevice* GfxDeviceWorker::Startup(int32_t renderer, bool threaded, uint32_t flags)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, flags);
    if (device == nullptr)
        return nullptr;
    m_RealDevice = device;
    // Set before the thread starts, so that code on the worker which asks for the global device
    // already finds this one.
    SetRealGfxDevice(device);
    if (threaded)
        StartThread();
    return device;
}

// Needs m_RealDevice to be set, since both this method and the new thread use it without a check.
void GfxDeviceWorker::StartThread()
{
    m_Thread = PALVO_NEW(Thread, kMemGfxThread);
    m_Thread->SetName("PalvoGfxDeviceWorker");
    // Has to come before Launch. The new thread acquires the device as its first step, and
    // something like a GL context can be current on one thread at a time.
    m_RealDevice->ReleaseThreadOwnership();
    m_Thread->Launch(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadProcessor());
    m_Thread->SetPriority(GetThreadPriority());
}

// The argument is the `this` pointer given to Launch. The device is acquired before anything else
// touches it and is given up after Run, unless a kGfxCmdAcquireThreadOwnership has already handed
// it to the client, in which case m_OwnsDevice is false.
void* GfxDeviceWorker::ThreadEntry(void* argument)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(argument);
    worker->m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // The cast is unchecked, so a threaded start needs a device that derives from
    // GfxThreadableDevice.
    static_cast<GfxThreadableDevice*>(worker->m_RealDevice)->SetRenderThreadActive(true);
    worker->Run();
    // Let go of the device as it was taken above: a GL context stays bound to a thread that has
    // ended, and the thread that destroys the device must be able to take it.
    if (worker->m_OwnsDevice)
        worker->m_RealDevice->ReleaseThreadOwnership();
    return nullptr;
}

// m_CurrentStream is looked up again for each command because a command can replace it, as display
// list calls and kGfxCmdSwitchStream do. The stop flag is tested between commands, so the command
// that sets it still finishes.
void GfxDeviceWorker::Run()
{
    while (!m_StopRequested)
        ExecuteCommand(*m_CurrentStream);
}

// Blocks until the worker has executed at least `fence` fence commands. The acquire pairs with the
// release in kGfxCmdInsertCPUFence, so work done before that fence is visible on return.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The signed difference keeps the test right when the counter wraps: fence 2 with 0xFFFFFFFF
    // executed gives 3, so it waits, and with 2 executed it gives 0 and returns. The loop is
    // needed because the semaphore may still hold signals from earlier fences, so one wake-up does
    // not prove that this fence was reached.
    while (static_cast<int32_t>(fence - m_FencesExecuted.load(std::memory_order_acquire)) > 0)
        m_Semaphores[2].WaitForSignal();
}

// Answers one WaitForCompletion. Whatever the command returns must be written before this call:
// the release on the counter makes it visible to the waiting thread, which may read the answer and
// reuse its memory at once.
void GfxDeviceWorker::SignalCompletion()
{
    m_CompletionsSignalled.fetch_add(1, std::memory_order_release);
    m_Completion.Signal();
}

// Waits and signals are matched by count alone, so a thread may call this once for each command
// that signals completion. One call too many blocks; one too few leaves a signal that lets a later
// wait return early.
void GfxDeviceWorker::WaitForCompletion()
{
    // The worker usually answers within microseconds. Sleeping at once would hand the wake-up to
    // the scheduler, which on a busy machine can take milliseconds; the semaphore is still taken
    // afterwards (then without blocking), so its count stays what it always was.
    constexpr int kSpins = 2000;
    // The ticket is the number of the completion this call waits for. The first call gets 1 and
    // spins while the signalled counter is 0. Comparing the signed difference keeps this correct
    // when both counters wrap.
    const uint32_t awaited = m_CompletionsAwaited.fetch_add(1, std::memory_order_relaxed) + 1;
    for (int spin = 0; spin < kSpins && static_cast<int32_t>(m_CompletionsSignalled.load(std::memory_order_acquire) - awaited) < 0; ++spin)
    {
#if defined(__x86_64__) || defined(__i386__)
        // Tells the processor that this is a spin loop. The thread keeps its time slice, unlike
        // with a yield to the scheduler.
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    m_Completion.WaitForSignal();
}

// Gives the numbers of the latest kGfxCmdFetchFrameStats, not the live ones of the device. That
// command holds the same mutex while it writes the copy, so a caller never sees it half updated.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& destination)
{
    Mutex::AutoLock lock(m_StatsMutex);
    GfxDeviceStats::CopyDrawStats(destination, m_StatsCopy);
}

// Finds the bytes that follow a command in one of three ways: through an address stored in the
// stream, gathered into m_PayloadBuffer, or in place inside the stream. The writer must have
// chosen by the same rules. The pointer lasts until the buffer is next resized or freed, or until
// the stream releases the bytes, so it must not be kept after the command.
const uint8_t* GfxDeviceWorker::ReadPayload(CommandStreamBuffer& stream, size_t size, bool handOver)
{
    if (handOver)
    {
        // The stream carries just the address, and `size` is not used. The address is copied out
        // first, so its place in the stream can be released before the data is used.
        const GfxRef address = stream.ReadItem<GfxRef>();
        stream.ReadReleaseData();
        return static_cast<const uint8_t*>(address);
    }
    // A payload this large is received piece by piece while the writer is still adding to it. With
    // a half capacity of 1000 bytes, 1000 are read in place and 1001 in pieces. The other tests
    // leave out display lists, and also a stream chosen by kGfxCmdSwitchStream, which runs at
    // depth 0 too.
    if (size > stream.GetHalfCapacity() && m_Depth == 0 && &stream == m_LiveStream)
    {
        m_PayloadBuffer.resize(size);
        stream.ReadChunked(m_PayloadBuffer.data(), size);
        return m_PayloadBuffer.data();
    }
    // Gives back everything read so far, which makes room for a writer that may still be waiting
    // to add the payload. The payload itself is not covered, so it needs a later release, after
    // its last use.
    stream.ReadReleaseData();
    if (size == 0)
        return nullptr;
    return static_cast<const uint8_t*>(stream.ReadData(static_cast<uint32_t>(size), 4));
}

// Swapping with an empty vector returns the memory, where clear() would keep the capacity. Texture
// uploads call this so that one large texture does not hold its size for good. A pointer from
// ReadPayload may be dead afterwards.
void GfxDeviceWorker::FreePayloadBuffer()
{
    std::vector<uint8_t>().swap(m_PayloadBuffer);
}

// Takes over one reference to the list from the caller. PopDisplayList gives it back at the end of
// the list, or this method does so when it refuses the call. No command runs here; the list
// becomes the stream from which the next command is read.
bool GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    if (m_Depth >= m_Levels)
    {
        // Deeper than the playback levels: refused rather than written past the arrays; the
        // reference the call took is given back.
        ErrorString("Display lists are nested too deeply; the call is skipped");
        list->Release();
        return false;
    }
    // The slot is the depth before it is raised. With two levels, calls at depth 0 and 1 use slots
    // 0 and 1, and a third call, at depth 2, has been refused above.
    m_PlayingLists[static_cast<size_t>(m_Depth)] = list;
    CommandStreamBuffer* playback = m_PlaybackStreams[static_cast<size_t>(m_Depth)];
    playback->CreateReadOnly(list->GetData(), static_cast<uint32_t>(list->GetSize()));
    m_CurrentStream = playback;
    ++m_Depth;
    return true;
}

// Undoes one PushDisplayList and lets the caller go on behind its call command. An end command
// outside any list changes nothing.
void GfxDeviceWorker::PopDisplayList()
{
    if (m_Depth <= 0)
        return;
    --m_Depth;
    ThreadedDisplayList* list = m_PlayingLists[static_cast<size_t>(m_Depth)];
    m_PlayingLists[static_cast<size_t>(m_Depth)] = nullptr;
    m_PlaybackStreams[static_cast<size_t>(m_Depth)]->Destroy();
    // The depth is already lowered here. Coming from 2 it is now 1, so the stream in slot 0
    // resumes where it stopped; coming from 1 it is 0 and the live stream takes over.
    m_CurrentStream = m_Depth >= 1 ? m_PlaybackStreams[static_cast<size_t>(m_Depth - 1)] : m_LiveStream;
    // Last of all, because this may be the final reference and the playback stream was set up over
    // the list's data.
    if (list != nullptr)
        list->Release();
}

// Runs a list to its end before returning, on the calling thread, whereas a kGfxCmdDisplayListCall
// just switches streams. The reference added here is the one that PushDisplayList takes over.
void GfxDeviceWorker::CallDisplayListImmediate(ThreadedDisplayList* list)
{
    list->AddRef();
    const int startDepth = m_Depth;
    if (!PushDisplayList(list))
        return;
    // Lists called from this one go deeper and come back, so the depth tells when the outer list
    // is done. Started at depth 1, it may go 2, 3, 2, and the loop ends at 1. The list must finish
    // with kGfxCmdDisplayListEnd, since nothing else lowers the depth.
    while (m_Depth > startDepth)
        ExecuteCommand(*m_CurrentStream);
}

// Reads one command and carries it out. `stream` stays the stream the command came from even if
// the command changes m_CurrentStream, so the release at the end goes to the right one. A new
// command needs a case here that consumes everything its writer put in the stream.
void GfxDeviceWorker::ExecuteCommand(CommandStreamBuffer& stream)
{
    stream.ReadMarkBoundary();
    const uint32_t code = stream.ReadItem<uint32_t>();
    GfxDevice& device = *m_RealDevice;
    // Set by cases after which the consumed bytes may go back to the writer. Where it stays false
    // and the case does not release by itself, the bytes wait for the release of a later command.
    bool release = false;

// Decodes the items that belong to the given code and moves the stream past them, so it is used
// once per case and before any trailing data is read. It declares a local variable, which is why
// the cases using it have braces.
#define ITEMS(c) auto items = ReadGfxCommand<c>(stream)
#define ITEM(i) std::get<i>(items)

    switch (code)
    {
        case kGfxCmdInvalidateState: device.InvalidateState(); break;
        case kGfxCmdSetDeviceSetting: { ITEMS(kGfxCmdSetDeviceSetting); device.SetDeviceSetting(ITEM(0)); break; }
        case kGfxCmdClear:
        {
            ITEMS(kGfxCmdClear);
            const GfxCmdClear& c = ITEM(0);
            device.Clear(c.flags, ColorRGBAf(c.color[0], c.color[1], c.color[2], c.color[3]), c.depth, c.stencil);
            release = true;
            break;
        }
        case kGfxCmdSetUserBackfaceMode: { ITEMS(kGfxCmdSetUserBackfaceMode); device.SetUserBackfaceMode(ITEM(0) != 0); break; }
        case kGfxCmdSetForceCullMode: { ITEMS(kGfxCmdSetForceCullMode); device.SetForceCullMode(ITEM(0)); break; }
        case kGfxCmdSetInvertProjectionMatrix: { ITEMS(kGfxCmdSetInvertProjectionMatrix); device.SetInvertProjectionMatrix(ITEM(0) != 0); break; }
        case kGfxCmdBlendBarrier: device.BlendBarrier(); break;
        case kGfxCmdCreateBlendState:
        {
            ITEMS(kGfxCmdCreateBlendState);
            ClientBlendStateEntry* entry = const_cast<ClientBlendStateEntry*>(EntryOf<ClientBlendStateEntry>(ITEM(0)));
            // The client fills in the description and does not wait for the real state. Later
            // commands reach it through the same entry, and stream order ensures that it has been
            // created by then. Depth, stencil and raster states work the same way.
            entry->real = device.CreateBlendState(entry->desc);
            release = true;
            break;
        }
        case kGfxCmdCreateDepthState:
        {
            ITEMS(kGfxCmdCreateDepthState);
            ClientDepthStateEntry* entry = const_cast<ClientDepthStateEntry*>(EntryOf<ClientDepthStateEntry>(ITEM(0)));
            entry->real = device.CreateDepthState(entry->desc);
            release = true;
            break;
        }
        case kGfxCmdCreateStencilState:
        {
            ITEMS(kGfxCmdCreateStencilState);
            ClientStencilStateEntry* entry = const_cast<ClientStencilStateEntry*>(EntryOf<ClientStencilStateEntry>(ITEM(0)));
            entry->real = device.CreateStencilState(entry->desc);
            release = true;
            break;
        }
        case kGfxCmdCreateRasterState:
        {
            ITEMS(kGfxCmdCreateRasterState);
            ClientRasterStateEntry* entry = const_cast<ClientRasterStateEntry*>(EntryOf<ClientRasterStateEntry>(ITEM(0)));
            entry->real = device.CreateRasterState(entry->desc);
            release = true;
            break;
        }
        // The entry must come from an earlier kGfxCmdCreateBlendState, since its real state is
        // passed on without a check.
        case kGfxCmdSetBlendState: { ITEMS(kGfxCmdSetBlendState); device.SetBlendState(EntryOf<ClientBlendStateEntry>(ITEM(0))->real); break; }
        case kGfxCmdSetDepthState: { ITEMS(kGfxCmdSetDepthState); device.SetDepthState(EntryOf<ClientDepthStateEntry>(ITEM(0))->real); break; }
        case kGfxCmdSetStencilState:
        {
            ITEMS(kGfxCmdSetStencilState);
            device.SetStencilState(EntryOf<ClientStencilStateEntry>(ITEM(0))->real, ITEM(1));
            break;
        }
        case kGfxCmdSetRasterState: { ITEMS(kGfxCmdSetRasterState); device.SetRasterState(EntryOf<ClientRasterStateEntry>(ITEM(0))->real); break; }
        case kGfxCmdSetSRGBWrite: { ITEMS(kGfxCmdSetSRGBWrite); device.SetSRGBWrite(ITEM(0) != 0); break; }
        case kGfxCmdSetWorldMatrix: { ITEMS(kGfxCmdSetWorldMatrix); device.SetWorldMatrix(ToMatrix(ITEM(0))); break; }
        case kGfxCmdSetViewMatrix: { ITEMS(kGfxCmdSetViewMatrix); device.SetViewMatrix(ToMatrix(ITEM(0))); break; }
        case kGfxCmdSetProjectionMatrix: { ITEMS(kGfxCmdSetProjectionMatrix); device.SetProjectionMatrix(ToMatrix(ITEM(0))); break; }
        case kGfxCmdSetLODFadeValue: { ITEMS(kGfxCmdSetLODFadeValue); device.SetLODFadeValue(ITEM(0)); break; }
        // The low byte alone decides: 0x01 is true, while 0x100 counts as false.
        case kGfxCmdSetNegativeScaleWinding: { ITEMS(kGfxCmdSetNegativeScaleWinding); device.SetNegativeScaleWinding((ITEM(0) & 0xFF) != 0); break; }
        case kGfxCmdSetViewport: { ITEMS(kGfxCmdSetViewport); device.SetViewport(ITEM(0)); break; }
        case kGfxCmdSetScissorRect: { ITEMS(kGfxCmdSetScissorRect); device.SetScissorRect(ITEM(0)); break; }
        case kGfxCmdDisableScissor: device.DisableScissor(); break;
        case kGfxCmdSetTextures:
        {
            ITEMS(kGfxCmdSetTextures);
            const GfxCmdSetTextures head = ITEM(0);
            // As many bindings are read as the writer added, because the next command starts right
            // behind them. A negative count reads none, though the device still gets the count as
            // it was sent.
            const GfxTextureBinding* bindings = stream.ReadArray<GfxTextureBinding>(static_cast<size_t>(std::max(head.count, 0)));
            device.SetTextures(head.stage, head.count, bindings);
            break;
        }
        case kGfxCmdSetTextureParams:
        {
            ITEMS(kGfxCmdSetTextureParams);
            const GfxCmdTextureParams& p = ITEM(0);
            device.SetTextureParams(p.texture, p.dimension, p.filter, p.wrap, p.anisoLevel, p.mipBias, p.hasMipMap != 0, p.colorSpace, p.shadowSampling);
            release = true;
            break;
        }
        case kGfxCmdApplyShaderProperties:
        {
            ITEMS(kGfxCmdApplyShaderProperties);
            const uint64_t size = ITEM(0);
            const uint8_t* flat = static_cast<const uint8_t*>(stream.ReadData(static_cast<uint32_t>(size), 4));
            // A temporary sheet rebuilt from the flat bytes. It ends with this case, so the device
            // must be finished with it when ApplyShaderProperties returns.
            ShaderPropertySheet sheet(kMemTempAlloc);
            sheet.ReadFromCommandStream(flat, size);
            device.ApplyShaderProperties(sheet);
            break;
        }
        case kGfxCmdApplySharedShaderProperties:
        {
            ITEMS(kGfxCmdApplySharedShaderProperties);
            ShaderPropertySheet* sheet = static_cast<ShaderPropertySheet*>(const_cast<void*>(ITEM(0)));
            device.ApplySharedShaderProperties(*sheet);
            // The command carries a reference to the shared sheet, and it is dropped once the
            // device has applied the sheet. The client must therefore add one reference for each
            // such command it writes.
            sheet->Release(kMemShader);
            break;
        }
        case kGfxCmdCreateGpuProgram:
        {
            ITEMS(kGfxCmdCreateGpuProgram);
            const GfxCmdCreateGpuProgram c = ITEM(0);
            // The given length does not include a terminator, so the text is copied and one is
            // appended. For "abc" the buffer holds four characters while the device is told 3. A
            // negative length becomes an empty text.
            std::vector<char> source(c.source, c.source + std::max(c.length, 0));
            source.push_back('\0');
            GpuProgram* program = device.CreateGpuProgram(c.type, source.data(), static_cast<size_t>(std::max(c.length, 0)), *c.output);
            *c.result = program;  // published by the completion signal below
            // The space is given back before the signal, so the client finds it available as soon
            // as it wakes. The source, output and result pointers belong to the client, which must
            // keep them valid until then.
            stream.ReadReleaseData();
            SignalCompletion();
            break;
        }
        case kGfxCmdSetShaders:
        {
            ITEMS(kGfxCmdSetShaders);
            const GfxCmdSetShaders record = ITEM(0);
            const uint8_t* values[kShaderTypeCount] = {};
            // A stage without a program has nothing in the stream. For the others a byte count
            // comes first and then, if it is above zero, that many bytes. With programs in stages
            // 0 and 2, the stream holds count, bytes, count, bytes. An absent or empty block
            // leaves a null entry in `values`.
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                if (record.programs[stage] == nullptr)
                    continue;
                const int32_t count = stream.ReadItem<int32_t>();
                values[stage] = count > 0 ? static_cast<const uint8_t*>(stream.ReadData(static_cast<uint32_t>(count), 4)) : nullptr;
            }
            // The cast is unchecked, so this command also requires a device derived from
            // GfxThreadableDevice.
            static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(record.programs, record.parameters, values);
            break;
        }
        case kGfxCmdDestroySubProgram:
        {
            ITEMS(kGfxCmdDestroySubProgram);
            device.DestroySubProgram(static_cast<VozoreVar::SubProgram*>(const_cast<void*>(ITEM(0))));
            break;
        }
        case kGfxCmdAddConstantBuffer: { ITEMS(kGfxCmdAddConstantBuffer); device.AddConstantBuffer(ITEM(0), ITEM(1)); break; }
        case kGfxCmdWaitOnAllGeometryJobs: device.WaitOnAllGeometryJobs(); release = true; break;
        case kGfxCmdWaitOnGeometryJobFence: { ITEMS(kGfxCmdWaitOnGeometryJobFence); device.WaitOnGeometryJobFence(ITEM(0)); break; }
        case kGfxCmdScheduleGeometryJobs:
        {
            ITEMS(kGfxCmdScheduleGeometryJobs);
            const uint32_t count = ITEM(1);
            // The instructions are copied because the data in the stream is const and the buffers
            // in them have to be replaced below. With a count of zero nothing follows the items
            // and no data is read.
            std::vector<GeometryJobInstruction> jobs(count);
            if (count != 0)
                std::memcpy(static_cast<void*>(jobs.data()), stream.ReadData(static_cast<uint32_t>(sizeof(GeometryJobInstruction) * count), 8),
                            sizeof(GeometryJobInstruction) * count);
            for (GeometryJobInstruction& job : jobs)
            {
                // Proxies are swapped for real buffers here, behind the commands that created
                // them, so the scheduled jobs receive real buffers and need not look into a proxy.
                job.vertexBuffer = RealBuffer(job.vertexBuffer);
                job.indexBuffer = RealBuffer(job.indexBuffer);
            }
            device.ScheduleGeometryJobs(reinterpret_cast<GeometryJobFunc>(const_cast<void*>(ITEM(0))), jobs.data(), count);
            release = true;
            break;
        }
        case kGfxCmdScheduleDynamicVBOGeometryJobs:
        {
            ITEMS(kGfxCmdScheduleDynamicVBOGeometryJobs);
            const uint32_t count = ITEM(1);
            std::vector<DynamicVBOGeometryJobInstruction> jobs(count);
            if (count != 0)
                std::memcpy(static_cast<void*>(jobs.data()), stream.ReadData(static_cast<uint32_t>(sizeof(DynamicVBOGeometryJobInstruction) * count), 8),
                            sizeof(DynamicVBOGeometryJobInstruction) * count);
            // Topology and chunk handle come behind the instructions, so they can be read only
            // once the whole array has been passed.
            const int32_t topology = stream.ReadItem<int32_t>();
            // The device is given the address of this local copy, so anything it writes into the
            // handle is gone at the end of the case.
            DynamicVBOChunkHandle chunk = stream.ReadItem<DynamicVBOChunkHandle>();
            device.ScheduleDynamicVBOGeometryJobs(reinterpret_cast<GeometryJobFunc>(const_cast<void*>(ITEM(0))), jobs.data(), count, topology, &chunk);
            release = true;
            break;
        }
        case kGfxCmdBeginDynamicBatching:
        {
            ITEMS(kGfxCmdBeginDynamicBatching);
            const GfxCmdBeginDynamicBatching& b = ITEM(0);
            device.BeginDynamicBatching(b.bindings, b.channelMask, b.stride, RealDeclaration(b.declaration), b.vertexCount, b.indexCount, b.topology);
            break;
        }
        case kGfxCmdAddBatchedDrawStats: { ITEMS(kGfxCmdAddBatchedDrawStats); device.AddBatchedDrawStats(ITEM(0).a, ITEM(0).b, ITEM(0).c); release = true; break; }
        case kGfxCmdDynamicBatchMesh:
        {
            ITEMS(kGfxCmdDynamicBatchMesh);
            const GfxCmdDynamicBatchMesh& m = ITEM(0);
            // Vertices and indices are pointers to client memory, not part of the stream. The
            // client has to keep that memory unchanged until this command has run.
            device.DynamicBatchMesh(ToMatrix(m.matrix), *m.vertices, m.firstVertex, m.vertexCount, m.indices, m.indexCount, m.transformFlags);
            release = true;
            break;
        }
        case kGfxCmdEndDynamicBatching: { ITEMS(kGfxCmdEndDynamicBatching); device.EndDynamicBatching(ITEM(0)); release = true; break; }
        case kGfxCmdAddDrawCallStats: { ITEMS(kGfxCmdAddDrawCallStats); device.AddDrawCallStats(ITEM(0).a, ITEM(0).b, ITEM(0).c); release = true; break; }
        case kGfxCmdAddSetPassCall: device.AddSetPassCall(); break;
        case kGfxCmdReleaseSharedMeshData:
        {
            ITEMS(kGfxCmdReleaseSharedMeshData);
            // Sending the release through the stream puts it behind the commands already written,
            // so draws that use the data come first.
            device.ReleaseSharedMeshData(static_cast<ThreadSharedObject*>(const_cast<void*>(ITEM(0))));
            break;
        }
        case kGfxCmdReleaseSharedTextureData:
        {
            ITEMS(kGfxCmdReleaseSharedTextureData);
            device.ReleaseSharedTextureData(static_cast<ThreadSharedObject*>(const_cast<void*>(ITEM(0))));
            break;
        }
        case kGfxCmdReleaseSharedRenderNodeData:
        {
            ITEMS(kGfxCmdReleaseSharedRenderNodeData);
            device.ReleaseSharedRenderNodeData(static_cast<ThreadSharedObject*>(const_cast<void*>(ITEM(0))));
            break;
        }
        case kGfxCmdCreateGPUSkinPoseBuffer:
        {
            ITEMS(kGfxCmdCreateGPUSkinPoseBuffer);
            static_cast<ThreadedGPUSkinPoseBuffer*>(const_cast<void*>(ITEM(0)))->realPoseBuffer = device.CreateGPUSkinPoseBuffer();
            break;
        }
        case kGfxCmdDeleteGPUSkinPoseBuffer:
        {
            ITEMS(kGfxCmdDeleteGPUSkinPoseBuffer);
            ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(const_cast<void*>(ITEM(0)));
            // The real buffer is missing if the create command did not yield one. The proxy is
            // destroyed here rather than by the client, because commands before this one may still
            // have needed it; none written later may name it.
            if (proxy->realPoseBuffer != nullptr)
                device.DeleteGPUSkinPoseBuffer(proxy->realPoseBuffer);
            PALVO_DELETE(proxy, kMemGfxThread);
            break;
        }
        case kGfxCmdUpdateSkinPoseBuffer:
        {
            ITEMS(kGfxCmdUpdateSkinPoseBuffer);
            ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(const_cast<void*>(ITEM(0)));
            const int32_t bones = ITEM(1);
            // A pose matrix takes 64 bytes, sixteen floats, so 3 bones mean a payload of 192
            // bytes. A negative count is treated as zero for the payload and the copy.
            const uint8_t* bytes = ReadPayload(stream, static_cast<size_t>(std::max(bones, 0)) * 64, false);
            // The payload is aligned to just 4 bytes, so it is copied into real Matrix4x4f objects
            // before the device reads it.
            std::vector<Matrix4x4f> matrices(static_cast<size_t>(std::max(bones, 0)));
            if (!matrices.empty())
                std::memcpy(static_cast<void*>(matrices.data()), bytes, matrices.size() * 64);
            device.UpdateSkinPoseBuffer(proxy->realPoseBuffer, matrices.data(), bones);
            break;
        }
        case kGfxCmdSkinOnGPU:
        {
            ITEMS(kGfxCmdSkinOnGPU);
            const GfxCmdSkinOnGPU& s = ITEM(0);
            device.SkinOnGPU(VertexStreamSource{RealBuffer(s.sourceBuffer), s.sourceStride}, RealBuffer(s.secondBuffer), RealPoseBuffer(s.poseBuffer),
                             RealBuffer(s.destination), s.vertexCount, s.bonesPerVertex, s.channelMask, s.lastThisFrame != 0);
            release = true;
            break;
        }
        case kGfxCmdCreateColorSurface:
        case kGfxCmdCreateDepthSurface:
        {
            // Both commands have the same items.
            ITEMS(kGfxCmdCreateColorSurface);
            ClientRenderSurface* client = ClientSurface(ITEM(0));
            // The real surface comes from an earlier kGfxCmdAllocRenderSurface. If there is none,
            // the device is not called and the creation counts as failed.
            RenderSurfaceBase* real = client->real;
            bool ok = false;
            if (real != nullptr)
            {
                // Brings the description that the client filled in over to the real surface. Just
                // the shared base part is copied, so what the derived types add, such as the
                // client's `real` pointer, stays untouched.
                std::memcpy(static_cast<void*>(real), static_cast<const RenderSurfaceBase*>(client), sizeof(RenderSurfaceBase));
                ok = code == kGfxCmdCreateColorSurface ? device.CreateColorSurfacePlatform(real, ITEM(1)) : device.CreateDepthSurfacePlatform(real, ITEM(1));
                // Marked after the copy above, which would otherwise overwrite the flag. The
                // client's surface is marked below as well, so both sides show that no device
                // object exists.
                if (!ok)
                    real->flags |= kSurfaceNoDeviceObject;
            }
            if (!ok)
                client->flags |= kSurfaceNoDeviceObject;
            release = true;
            break;
        }
        case kGfxCmdDestroyRenderSurface: { ITEMS(kGfxCmdDestroyRenderSurface); device.DestroyRenderSurfacePlatform(Surface(ITEM(0))); release = true; break; }
        case kGfxCmdDiscardContents: { ITEMS(kGfxCmdDiscardContents); device.DiscardContents(Surface(ITEM(0))); release = true; break; }
        case kGfxCmdSetRenderTargets:
        {
            ITEMS(kGfxCmdSetRenderTargets);
            // A copy, because the client surfaces in it are replaced by real ones before the
            // device sees it.
            RenderSurfaceSetup setup = ITEM(0);
            const int count = std::min<int>(std::max(setup.colorCount, 0), RenderSurfaceSetup::kMaxColorSurfaces);
            for (int i = 0; i < count; ++i)
            {
                RenderSurfaceBase* real = RealSurface(setup.color[i]);
                // A slot with no real surface stands for the back buffer. With two colours of
                // which the second has none, the device gets the first surface and the back
                // buffer's colour surface; depth follows the same rule.
                setup.color[i] = real != nullptr ? real : device.GetBackBufferColorSurface();
            }
            RenderSurfaceBase* depth = RealSurface(setup.depth);
            setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
            device.SetRenderTargets(setup);
            release = true;
            break;
        }
        case kGfxCmdResolveColorSurface:
        {
            ITEMS(kGfxCmdResolveColorSurface);
            device.ResolveColorSurface(Surface(ITEM(0)), Surface(ITEM(1)));
            release = true;
            break;
        }
        case kGfxCmdResolveDepthIntoTexture:
        {
            ITEMS(kGfxCmdResolveDepthIntoTexture);
            device.ResolveDepthIntoTexture(RealSurface(ITEM(0).first), RealSurface(ITEM(0).second));
            release = true;
            break;
        }
        case kGfxCmdSetSurfaceHint:
        {
            ITEMS(kGfxCmdSetSurfaceHint);
            device.SetSurfaceHint(RealSurface(ITEM(0).surface), ITEM(0).hintA, ITEM(0).hintB);
            release = true;
            break;
        }
        case kGfxCmdRegisterNativeTexture:
        {
            ITEMS(kGfxCmdRegisterNativeTexture);
            device.RegisterNativeTexture(ITEM(0).texture, reinterpret_cast<void*>(ITEM(0).nativeTexture), ITEM(0).extra);
            break;
        }
        case kGfxCmdUnregisterNativeTexture: { ITEMS(kGfxCmdUnregisterNativeTexture); device.UnregisterNativeTexture(ITEM(0)); break; }
        case kGfxCmdUploadTexture2D:
        {
            ITEMS(kGfxCmdUploadTexture2D);
            const GfxCmdUploadTexture2D u = ITEM(0);
            // Bit 0 of the upload flags says that the stream holds an address instead of the
            // bytes, so the writer must set it in exactly that case.
            const uint8_t* data = ReadPayload(stream, u.dataSize, (u.uploadFlags & 1) != 0);
            device.UploadTexture2D(u.texture, u.dimension, data, u.dataSize, u.width, u.height, u.format, u.mipCount, u.uploadFlags, u.extraA, u.extraB);
            // Only now, after the upload, may this space be reused: the data can lie in the stream
            // itself, and an earlier release would let the writer overwrite it while the device
            // still reads.
            stream.ReadReleaseData();
            FreePayloadBuffer();
            break;
        }
        case kGfxCmdUploadTextureSubData2D:
        {
            ITEMS(kGfxCmdUploadTextureSubData2D);
            const GfxCmdUploadTextureSubData2D u = ITEM(0);
            const uint8_t* data = ReadPayload(stream, u.dataSize, false);
            device.UploadTextureSubData2D(u.texture, data, u.dataSize, u.mipLevel, u.x, u.y, u.width, u.height, u.format, u.colorSpace);
            stream.ReadReleaseData();
            FreePayloadBuffer();
            break;
        }
        case kGfxCmdUploadTextureCube:
        {
            ITEMS(kGfxCmdUploadTextureCube);
            const GfxCmdUploadTextureCube u = ITEM(0);
            // The size is per face, so six times as much follows. Widening before the
            // multiplication keeps the product from wrapping at 32 bits in a 64-bit build: six
            // faces of 1 GiB make 6 GiB.
            const uint8_t* data = ReadPayload(stream, static_cast<size_t>(u.faceDataSize) * 6, (u.uploadFlags & 1) != 0);
            device.UploadTextureCube(u.texture, data, u.faceDataSize, u.size, u.format, u.mipCount, u.uploadFlags, u.colorSpace);
            stream.ReadReleaseData();
            FreePayloadBuffer();
            break;
        }
        case kGfxCmdUploadTexture3D:
        {
            ITEMS(kGfxCmdUploadTexture3D);
            const GfxCmdUploadTexture3D u = ITEM(0);
            const uint8_t* data = ReadPayload(stream, u.dataSize, (u.uploadFlags & 1) != 0);
            device.UploadTexture3D(u.texture, data, u.dataSize, u.width, u.height, u.depth, u.format, u.mipCount, u.uploadFlags);
            stream.ReadReleaseData();
            FreePayloadBuffer();
            break;
        }
        case kGfxCmdDeleteTexture: { ITEMS(kGfxCmdDeleteTexture); device.DeleteTexture(ITEM(0)); break; }
        case kGfxCmdCreateSparseTexture:
        {
            ITEMS(kGfxCmdCreateSparseTexture);
            const GfxCmdCreateSparseTexture c = ITEM(0);
            *c.result = device.CreateSparseTexture(c.texture, c.width, c.height, c.format, c.mipCount, c.colorSpace);
            stream.ReadReleaseData();
            SignalCompletion();
            break;
        }
        case kGfxCmdUploadSparseTextureTile:
        {
            ITEMS(kGfxCmdUploadSparseTextureTile);
            const GfxCmdUploadSparseTile u = ITEM(0);
            // With no data there is nothing to read from the stream, and the device is given a
            // null pointer.
            const uint8_t* data = u.dataSize != 0 ? ReadPayload(stream, u.dataSize, false) : nullptr;
            device.UploadSparseTextureTile(u.texture, u.tileX, u.tileY, u.mip, data, u.dataSize, u.rowPitch);
            stream.ReadReleaseData();
            FreePayloadBuffer();
            break;
        }
        case kGfxCmdBeginFrame: device.BeginFrame(); break;
        case kGfxCmdEndFrame: device.EndFrame(); break;
        case kGfxCmdPresentFrame:
        {
            ITEMS(kGfxCmdPresentFrame);
            const GfxCmdPresent p = ITEM(0);
            if (p.hasSurface)
            {
                // This record follows only when the present names a surface, so it must be read
                // under the same condition.
                const GfxCmdPresentSurface head = stream.ReadItem<GfxCmdPresentSurface>();
                // The surface travels by value, so the client's own may change before this runs.
                // The bytes that the record does not cover stay zero.
                alignas(16) uint8_t surface[sizeof(ClientRenderSurface)] = {};
                std::memcpy(surface, head.bytes, sizeof(head.bytes));
                device.PresentFrameToSurface(reinterpret_cast<RenderSurfaceBase*>(surface));
            }
            else
                device.PresentFrame();
            // Signalled after the present call has returned, which lets a client waiting on this
            // semaphore keep pace with presentation.
            if (p.signalPresent)
                m_Semaphores[0].Signal();
            // Stored with release after the present call: a thread that reads this number with
            // acquire knows that the call for that frame has returned.
            m_LastPresent.store(p.presentNumber, std::memory_order_release);
            release = true;
            break;
        }
        case kGfxCmdHandleInvalidState:
        {
            ITEMS(kGfxCmdHandleInvalidState);
            *static_cast<uint8_t*>(const_cast<void*>(ITEM(0))) = device.HandleInvalidState() ? 1 : 0;
            // The answer, one byte of 0 or 1, is already in the client's memory at this point, so
            // the waiting thread reads a finished result.
            SignalCompletion();
            break;
        }
        case kGfxCmdFinishRendering: device.FinishRendering(); SignalCompletion(); break;
        case kGfxCmdInsertCPUFence:
            // Released first, so a client woken by the fence can use the space of everything
            // before it.
            stream.ReadReleaseData();
            // The counter goes up before the semaphore. The other way round, a waiter could wake,
            // find the old count and go back to sleep with its signal already used up.
            m_FencesExecuted.fetch_add(1, std::memory_order_release);
            m_Semaphores[2].Signal();
            break;
        case kGfxCmdImmediateVertex: { ITEMS(kGfxCmdImmediateVertex); device.ImmediateVertex(ITEM(0).x, ITEM(0).y, ITEM(0).z); release = true; break; }
        case kGfxCmdImmediateNormal: { ITEMS(kGfxCmdImmediateNormal); device.ImmediateNormal(ITEM(0).x, ITEM(0).y, ITEM(0).z); release = true; break; }
        case kGfxCmdImmediateColor: { ITEMS(kGfxCmdImmediateColor); device.ImmediateColor(ITEM(0).x, ITEM(0).y, ITEM(0).z, ITEM(0).w); release = true; break; }
        case kGfxCmdImmediateTexCoordAll: { ITEMS(kGfxCmdImmediateTexCoordAll); device.ImmediateTexCoordAll(ITEM(0).x, ITEM(0).y, ITEM(0).z); release = true; break; }
        case kGfxCmdImmediateTexCoord:
        {
            ITEMS(kGfxCmdImmediateTexCoord);
            device.ImmediateTexCoord(ITEM(0).unit, ITEM(0).x, ITEM(0).y, ITEM(0).z);
            release = true;
            break;
        }
        case kGfxCmdImmediateBegin:
        {
            ITEMS(kGfxCmdImmediateBegin);
            VertexChannelBindings bindings;
            // The low byte tells whether bindings follow in the stream. They are read only in that
            // case, and otherwise the device gets a null pointer.
            const bool given = (ITEM(0).bindingsGiven & 0xFF) != 0;
            if (given)
                bindings = stream.ReadItem<VertexChannelBindings>();
            device.ImmediateBegin(ITEM(0).primitiveKind, given ? &bindings : nullptr);
            break;
        }
        case kGfxCmdImmediateEnd: device.ImmediateEnd(); release = true; break;
        case kGfxCmdCaptureScreenshot:
        {
            ITEMS(kGfxCmdCaptureScreenshot);
            const GfxCmdCaptureScreenshot c = ITEM(0);
            *c.result = device.CaptureScreenshot(c.x, c.y, c.width, c.height, c.destination) ? 1 : 0;
            stream.ReadReleaseData();
            SignalCompletion();
            break;
        }
        case kGfxCmdReadbackImage:
        {
            // The image and the result are client memory. They stay usable because the client is
            // expected to wait for the completion signalled below.
            ITEMS(kGfxCmdReadbackImage);
            const GfxCmdReadbackImage c = ITEM(0);
            *c.result = device.ReadbackImage(*c.image, c.x, c.y, c.width, c.height, c.destX, c.destY) ? 1 : 0;
            SignalCompletion();
            break;
        }
        case kGfxCmdGrabIntoRenderTexture:
        {
            ITEMS(kGfxCmdGrabIntoRenderTexture);
            const GfxCmdGrab g = ITEM(0);
            device.GrabIntoRenderTexture(RealSurface(g.color), RealSurface(g.depth), g.x, g.y, g.width, g.height);
            release = true;
            break;
        }
        // The items are not used but are read all the same, since the stream has to stand at the
        // next code afterwards.
        case kGfxCmdRefreshContextState: { ReadGfxCommand<kGfxCmdRefreshContextState>(stream); device.RefreshContextState(); SignalCompletion(); break; }
        case kGfxCmdResetFrameStats: device.ResetFrameStats(); break;
        case kGfxCmdBeginRenderTiming:
            device.GetFrameStats().BeginRenderTiming();
            // Starts the stream's wait time from zero together with the timing, so both cover the
            // same span.
            stream.SetReaderWaitTime(0.0);
            break;
        case kGfxCmdEndRenderTiming: device.GetFrameStats().EndRenderThreadTiming(); break;
        case kGfxCmdSaveFrameStats: device.SaveFrameStats(); break;
        case kGfxCmdRestoreFrameStats: device.RestoreFrameStats(); break;
        case kGfxCmdFetchFrameStats:
        {
            // Keeps GetLastFrameStats out while the copy is replaced. The lock ends with the
            // braces of this case.
            Mutex::AutoLock lock(m_StatsMutex);
            device.GetFrameStats().Unused();
            m_StatsCopy = device.GetFrameStats();
            break;
        }
        case kGfxCmdSetGlobalDepthBias: { ITEMS(kGfxCmdSetGlobalDepthBias); device.SetGlobalDepthBias(ITEM(0), ITEM(1)); break; }
        case kGfxCmdSetWireframe: { ITEMS(kGfxCmdSetWireframe); device.SetWireframe(ITEM(0) != 0); break; }
        case kGfxCmdQuit:
            // Run sees the flag when this command returns and ends its loop, so anything behind
            // the quit command stays unread.
            m_StopRequested = true;
            SignalCompletion();
            break;
        // The client keeps the proxy and may use it in commands straight away. They run after this
        // one, when realBuffer is set.
        case kGfxCmdCreateIndexBuffer: { ITEMS(kGfxCmdCreateIndexBuffer); Proxy(ITEM(0))->realBuffer = device.CreateIndexBuffer(); break; }
        case kGfxCmdCreateVertexBuffer: { ITEMS(kGfxCmdCreateVertexBuffer); Proxy(ITEM(0))->realBuffer = device.CreateVertexBuffer(); break; }
        case kGfxCmdDeleteBuffer:
        {
            ITEMS(kGfxCmdDeleteBuffer);
            ThreadedBuffer* proxy = Proxy(ITEM(0));
            // As with pose buffers, the proxy goes together with the real buffer, so this must be
            // the last command that names it.
            if (proxy->realBuffer != nullptr)
                device.DeleteBuffer(proxy->realBuffer);
            PALVO_DELETE(proxy, kMemGfxThread);
            break;
        }
        case kGfxCmdUpdateBuffer:
        {
            ITEMS(kGfxCmdUpdateBuffer);
            const GfxCmdUpdateBuffer u = ITEM(0);
            // Without data the stream holds no payload and the device gets null. With data, bit 0
            // of the flags says that an address was stored in place of the bytes.
            const uint8_t* data = u.dataGiven ? ReadPayload(stream, u.size, (u.flags & 1) != 0) : nullptr;
            device.UpdateBuffer(Proxy(u.buffer)->realBuffer, u.usage, u.mode, u.size, data, u.flags);
            break;
        }
        case kGfxCmdEndBufferWrite:
        {
            ITEMS(kGfxCmdEndBufferWrite);
            const GfxCmdBufferWrite w = ITEM(0);
            // The payload is read before any check. A refused write must still move the stream
            // past its bytes, or the next code would be read from the middle of them.
            const uint8_t* data = ReadPayload(stream, w.size, false);
            GfxBuffer* real = Proxy(w.buffer)->realBuffer;
            // A buffer that does not exist counts as size zero and is refused below. For a buffer
            // of 100 bytes, offset 60 with size 40 passes, while size 50 would end at 110 and is
            // turned away.
            const uint64_t bufferSize = real != nullptr ? real->GetBufferSize() : 0;
            // 64-bit bounds: offset + size cannot wrap.
            if (real == nullptr || w.offset > bufferSize || w.size > bufferSize || w.offset + w.size > bufferSize)
            {
                ErrorString("Illegal offset/size in BeginBufferWrite()");
                break;
            }
            void* target = device.BeginBufferWrite(real, w.offset, w.size);
            // The device gave no memory to write to, so there is nothing to copy and no write to
            // end.
            if (target == nullptr)
                break;
            if (w.size != 0)
                std::memcpy(target, data, w.size);
            device.EndBufferWrite(real, w.size);
            break;
        }
        case kGfxCmdGetVertexDeclaration:
        {
            ITEMS(kGfxCmdGetVertexDeclaration);
            static_cast<ThreadedVertexDeclaration*>(const_cast<void*>(ITEM(0)))->realDeclaration = device.GetVertexDeclaration(ITEM(1));
            break;
        }
        case kGfxCmdDrawBuffers:
        {
            ITEMS(kGfxCmdDrawBuffers);
            const GfxCmdDrawBuffers d = ITEM(0);
            VertexStreamSource streams[8];
            const int streamCount = std::max(d.streamCount, 0);
            for (int i = 0; i < streamCount; ++i)
            {
                // Streams past the eighth are read too, although not kept, because the ranges lie
                // behind them. Of ten streams written, ten are read and eight reach the device.
                const GfxCmdVertexStream s = stream.ReadItem<GfxCmdVertexStream>();
                if (i < 8)
                    streams[i] = VertexStreamSource{RealBuffer(s.buffer), s.stride};
            }
            const DrawBuffersRange* ranges = stream.ReadArray<DrawBuffersRange>(static_cast<size_t>(std::max(d.rangeCount, 0)));
            device.DrawBuffers(RealBuffer(d.indexBuffer), streams, std::min(streamCount, 8), ranges, d.rangeCount, RealDeclaration(d.declaration), d.bindings);
            release = true;
            break;
        }
        case kGfxCmdDynVBOChunkData:
        {
            ITEMS(kGfxCmdDynVBOChunkData);
            const GfxCmdDynVBOChunk c = ITEM(0);
            DynamicVBO& vbo = device.GetDynamicVBO();
            // A copy of the client's handle, since GetChunk may change it and the pointers for the
            // copying below are taken from it.
            DynamicVBOChunkHandle handle = c.handle;
            const bool ok = vbo.GetChunk(c.stride, c.vertexCount, c.indexCount, static_cast<int32_t>(c.renderMode), handle);
            if (!ok)
                handle.vbPtr = handle.ibPtr = nullptr;
            // Both reads are made whether or not a chunk was obtained, because the data is in the
            // stream either way. Vertices come first, then indices of two bytes: 100 vertices of
            // stride 24 and 150 indices make 2400 and then 300 bytes.
            stream.ReadChunked(handle.vbPtr, static_cast<size_t>(c.stride) * c.vertexCount);
            if (c.indexCount != 0)
                stream.ReadChunked(handle.ibPtr, static_cast<size_t>(c.indexCount) * 2);
            // Closes the chunk once it is filled. This is done only for a chunk that GetChunk
            // really handed out.
            if (ok)
                vbo.ReleaseChunk(handle, c.vertexCount, c.indexCount);
            release = true;
            break;
        }
        case kGfxCmdDynVBODrawChunk:
        {
            ITEMS(kGfxCmdDynVBODrawChunk);
            const GfxCmdDynVBODraw d = ITEM(0);
            // The record has these fields even when no range was given; paramsGiven then decides
            // that the device gets null instead of them.
            const DynamicVBOChunkRange range{d.stride, d.firstVertex, d.vertexCount, d.firstIndex, d.indexCount};
            device.GetDynamicVBO().DrawChunk(d.handle, d.bindings, d.channelMask, RealDeclaration(d.declaration), d.paramsGiven ? &range : nullptr);
            release = true;
            break;
        }
        case kGfxCmdSetDynamicVBOFrame:
        {
            ITEMS(kGfxCmdSetDynamicVBOFrame);
            // Cut to 16 bits, so frame 65536 arrives as 0.
            device.SetDynamicVBOFrame(static_cast<uint16_t>(ITEM(0)));
            release = true;
            break;
        }
        case kGfxCmdDisplayListCall:
        {
            ITEMS(kGfxCmdDisplayListCall);
            ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(const_cast<void*>(ITEM(0)));
            // The patch values stand behind the call in the calling stream. They are taken before
            // the switch, so that the list has them when it starts and the caller later resumes at
            // its next command.
            list->ReadPatchValues(stream);
            // A call read from a list's own bytes takes a reference for this replay; a call in the
            // live stream brings the one the client took when it wrote it.
            if (m_Depth > 0)
                list->AddRef();
            // Just makes the list the current stream; the loop in Run or CallDisplayListImmediate
            // executes its commands. A nested call thus uses another level instead of deeper
            // recursion.
            PushDisplayList(list);
            break;
        }
        // `stream` is usually the playback stream that this call has just destroyed, so `release`
        // must stay false here.
        case kGfxCmdDisplayListEnd: PopDisplayList(); break;
        case kGfxCmdAllocRenderSurface:
        {
            ITEMS(kGfxCmdAllocRenderSurface);
            // Provides the surface object that the create commands fill in later, so it must come
            // before them in the stream.
            ClientSurface(ITEM(0))->real = device.AllocRenderSurface((ITEM(1) & 0xFF) != 0);
            release = true;
            break;
        }
        case kGfxCmdCopyRenderSurfaceDesc:
        {
            ITEMS(kGfxCmdCopyRenderSurfaceDesc);
            RenderSurfaceBase* destination = Surface(ITEM(0));
            RenderSurfaceBase* source = Surface(ITEM(1));
            if (destination != nullptr && source != nullptr)
                device.CopyRenderSurfaceDesc(destination, source);
            release = true;
            break;
        }
        case kGfxCmdDeallocRenderSurface:
        {
            ITEMS(kGfxCmdDeallocRenderSurface);
            ClientRenderSurface* client = ClientSurface(ITEM(0));
            // The real surface goes first, as the pointer to it is in the client wrapper. The
            // wrapper is then freed as well, so no later command may name this surface.
            if (client->real != nullptr)
                device.DeallocRenderSurface(client->real);
            PALVO_FREE(kMemGfxDevice, client);
            release = true;
            break;
        }
        // The name is from the client's side: the client has let go, so the worker takes the
        // device. The signal comes after that, so a waiting client goes on only when the change is
        // complete.
        case kGfxCmdReleaseThreadOwnership:
            device.AcquireThreadOwnership();
            SetRealGfxDeviceThreadOwnership();
            m_OwnsDevice = true;
            SignalCompletion();
            break;
        case kGfxCmdAcquireThreadOwnership:
            // The worker must let go before it signals, because the client takes the device as
            // soon as it wakes. Until ownership is handed back, commands that need the device must
            // not follow.
            device.ReleaseThreadOwnership();
            m_OwnsDevice = false;
            SignalCompletion();
            break;
        case kGfxCmdIssuePluginEvent: { ITEMS(kGfxCmdIssuePluginEvent); device.IssuePluginEvent(ITEM(0)); break; }
        case kGfxCmdIssuePluginEventCallback:
        {
            ITEMS(kGfxCmdIssuePluginEventCallback);
            device.IssuePluginEventCallback(reinterpret_cast<GfxPluginRenderEvent>(const_cast<void*>(ITEM(0))), ITEM(1));
            break;
        }
        case kGfxCmdSetComputeBufferData:
        {
            ITEMS(kGfxCmdSetComputeBufferData);
            // Data for compute commands goes through m_PayloadBuffer whatever its size. The buffer
            // keeps its capacity for the next command, unlike after a texture upload.
            m_PayloadBuffer.resize(ITEM(1));
            stream.ReadChunked(m_PayloadBuffer.data(), ITEM(1));
            device.SetComputeBufferData(ITEM(0), m_PayloadBuffer.data(), ITEM(1));
            break;
        }
        case kGfxCmdGetComputeBufferData:
        {
            ITEMS(kGfxCmdGetComputeBufferData);
            // The device writes straight into client memory, which has to stay valid until the
            // completion is signalled.
            device.GetComputeBufferData(ITEM(0), const_cast<void*>(ITEM(2)), ITEM(1));
            stream.ReadReleaseData();
            SignalCompletion();
            break;
        }
        case kGfxCmdSetComputeUniform:
        {
            ITEMS(kGfxCmdSetComputeUniform);
            m_PayloadBuffer.resize(ITEM(7));
            stream.ReadChunked(m_PayloadBuffer.data(), ITEM(7));
            // Items 1 to 6 fill the fields by position, so their order must match the order of the
            // members in ComputeUniformParam.
            const ComputeUniformParam param{ITEM(1), ITEM(2), ITEM(3), ITEM(4), ITEM(5), ITEM(6)};
            ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(const_cast<void*>(ITEM(0)));
            device.SetComputeUniform(cell->program, param, ITEM(7), m_PayloadBuffer.data());
            break;
        }
        case kGfxCmdCopyComputeBufferCount: { ITEMS(kGfxCmdCopyComputeBufferCount); device.CopyComputeBufferCount(ITEM(0), ITEM(1), ITEM(2)); break; }
        case kGfxCmdSetRandomWriteTargetTexture: { ITEMS(kGfxCmdSetRandomWriteTargetTexture); device.SetRandomWriteTargetTexture(ITEM(0), ITEM(1)); break; }
        case kGfxCmdSetRandomWriteTargetBuffer: { ITEMS(kGfxCmdSetRandomWriteTargetBuffer); device.SetRandomWriteTargetBuffer(ITEM(0), ITEM(1)); break; }
        case kGfxCmdClearRandomWriteTargets: device.ClearRandomWriteTargets(); break;
        case kGfxCmdCreateComputeProgram:
        {
            ITEMS(kGfxCmdCreateComputeProgram);
            ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(const_cast<void*>(ITEM(0)));
            m_PayloadBuffer.resize(ITEM(1));
            stream.ReadChunked(m_PayloadBuffer.data(), ITEM(1));
            // The client already holds the cell and may have written further commands with it.
            // They read the program from the cell when they run, which is after this.
            cell->program = device.CreateComputeProgram(m_PayloadBuffer.data(), ITEM(1));
            break;
        }
        case kGfxCmdDestroyComputeProgram:
        {
            ITEMS(kGfxCmdDestroyComputeProgram);
            ComputeProgramCell* cell = static_cast<ComputeProgramCell*>(const_cast<void*>(ITEM(0)));
            if (cell->program != nullptr)
                device.DestroyComputeProgram(cell->program);
            // The cell goes even if the program was never created, so this has to be the last
            // command that uses it.
            PALVO_FREE(kMemGfxThread, cell);
            break;
        }
        case kGfxCmdResolveComputeProgramResources:
        {
            ITEMS(kGfxCmdResolveComputeProgramResources);
            const GfxCmdResolveCompute r = ITEM(0);
            device.ResolveComputeProgramResources(r.cell != nullptr ? r.cell->program : nullptr,
                                                  *reinterpret_cast<ComputeConstantBufferList*>(r.constantBuffers),
                                                  *reinterpret_cast<ComputeUniformList*>(r.uniforms), *reinterpret_cast<ComputeResourceList*>(r.resources),
                                                  r.flag != 0);
            // The lists being filled belong to the client, so it has to wait for this signal
            // before reading them.
            SignalCompletion();
            break;
        }
        case kGfxCmdCreateComputeConstantBuffers:
        {
            ITEMS(kGfxCmdCreateComputeConstantBuffers);
            const uint32_t count = std::min<uint32_t>(ITEM(0), 16);
            ComputeConstantBufferCell* cells[16] = {};
            uint32_t sizes[16] = {};
            // The loop covers the full count although at most 16 cells are kept, since the rest
            // must also leave the stream. With 20 cells, 20 are read and 16 buffers are created.
            for (uint32_t i = 0; i < ITEM(0); ++i)
            {
                ComputeConstantBufferCell* cell = static_cast<ComputeConstantBufferCell*>(const_cast<void*>(stream.ReadItem<GfxRef>()));
                if (i < 16)
                {
                    cells[i] = cell;
                    sizes[i] = cell->size;
                }
            }
            ComputeConstantBufferHandle handles[16] = {};
            device.CreateComputeConstantBuffers(count, sizes, handles);
            // The handles are stored in the cells on this thread, so later commands that name a
            // cell find its buffer.
            for (uint32_t i = 0; i < count; ++i)
                cells[i]->buffer = handles[i];
            release = true;
            break;
        }
        case kGfxCmdDestroyComputeConstantBuffers:
        {
            ITEMS(kGfxCmdDestroyComputeConstantBuffers);
            const uint32_t count = std::min<uint32_t>(ITEM(0), 16);
            ComputeConstantBufferHandle handles[16] = {};
            for (uint32_t i = 0; i < ITEM(0); ++i)
            {
                ComputeConstantBufferCell* cell = static_cast<ComputeConstantBufferCell*>(const_cast<void*>(stream.ReadItem<GfxRef>()));
                if (cell != nullptr && i < 16)
                {
                    // The handle is taken out before the cell is freed; the device call below
                    // works from the copied handles. A null cell leaves a null handle in its
                    // place, so the positions do not shift.
                    handles[i] = cell->buffer;
                    PALVO_FREE(kMemGfxThread, cell);
                }
            }
            device.DestroyComputeConstantBuffers(count, handles);
            release = true;
            break;
        }
        case kGfxCmdCreateComputeBuffer: { ITEMS(kGfxCmdCreateComputeBuffer); device.CreateComputeBuffer(ITEM(0), ITEM(1), ITEM(2), ITEM(3)); break; }
        case kGfxCmdDestroyComputeBuffer: { ITEMS(kGfxCmdDestroyComputeBuffer); device.DestroyComputeBuffer(ITEM(0)); break; }
        case kGfxCmdUpdateComputeConstantBuffers:
        {
            ITEMS(kGfxCmdUpdateComputeConstantBuffers);
            const uint32_t count = std::min<uint32_t>(ITEM(0), 16);
            ComputeConstantBufferHandle handles[16] = {};
            ComputeConstantBufferCell* cells[16] = {};
            uint32_t bindPoints[16] = {}, sizes[16] = {}, dirty[16] = {};
            for (uint32_t i = 0; i < ITEM(0); ++i)
            {
                const GfxCmdConstantBufferUpdate u = stream.ReadItem<GfxCmdConstantBufferUpdate>();
                // Updates beyond the sixteenth have been read, which moves the stream on, but are
                // dropped.
                if (i >= 16)
                    continue;
                cells[i] = u.cell;
                handles[i] = u.cell != nullptr ? u.cell->buffer : nullptr;
                bindPoints[i] = u.bindPoint;
                sizes[i] = u.size;
                dirty[i] = u.dirtyMask;
            }
            // The data of all buffers follows as one block with its own size, after the last
            // update record.
            const uint64_t dataSize = stream.ReadItem<uint64_t>();
            m_PayloadBuffer.resize(dataSize);
            stream.ReadChunked(m_PayloadBuffer.data(), dataSize);
            device.UpdateComputeConstantBuffers(count, handles, bindPoints, sizes, m_PayloadBuffer.data(), dirty);
            // The device replaces a buffer still in use by the GPU.
            for (uint32_t i = 0; i < count; ++i)
            {
                if (cells[i] != nullptr)
                    cells[i]->buffer = handles[i];
            }
            release = true;
            break;
        }
        case kGfxCmdBindComputeProgram:
        {
            ITEMS(kGfxCmdBindComputeProgram);
            device.BindComputeProgram(static_cast<ComputeProgramCell*>(const_cast<void*>(ITEM(0)))->program);
            break;
        }
        case kGfxCmdUpdateComputeResources:
        {
            // Each list is copied out, at most 16 entries.
            GfxTextureBinding textures[16];
            uint32_t samplers[16];
            ComputeBufferBinding buffers[16], others[16];
            // Reads one list: a count, then that many entries. The tag serves only to name the
            // entry type. For a count of 20 the stream moves past 20 entries, while 16 are copied
            // and 16 is returned.
            auto readList = [&stream](auto* out, auto tag) {
                typedef decltype(tag) T;
                const uint32_t count = stream.ReadItem<uint32_t>();
                const T* items = stream.ReadArray<T>(count);
                const uint32_t kept = std::min<uint32_t>(count, 16);
                if (kept != 0)
                    std::memcpy(static_cast<void*>(out), items, sizeof(T) * kept);
                return kept;
            };
            // The four lists stand one behind the other in the stream, so these calls must keep
            // this order.
            const uint32_t textureCount = readList(textures, GfxTextureBinding{});
            const uint32_t samplerCount = readList(samplers, uint32_t{});
            const uint32_t bufferCount = readList(buffers, ComputeBufferBinding{});
            const uint32_t otherCount = readList(others, ComputeBufferBinding{});
            device.UpdateComputeResources(textureCount, textures, samplerCount, samplers, bufferCount, buffers, otherCount, others);
            release = true;
            break;
        }
        case kGfxCmdDispatchComputeProgram:
        {
            ITEMS(kGfxCmdDispatchComputeProgram);
            device.DispatchComputeProgram(static_cast<ComputeProgramCell*>(const_cast<void*>(ITEM(0)))->program, ITEM(1), ITEM(2), ITEM(3));
            break;
        }
        case kGfxCmdDrawNullGeometry: { ITEMS(kGfxCmdDrawNullGeometry); device.DrawNullGeometry(ITEM(0), ITEM(1), ITEM(2)); break; }
        case kGfxCmdDrawNullGeometryIndirect: { ITEMS(kGfxCmdDrawNullGeometryIndirect); device.DrawNullGeometryIndirect(ITEM(0), ITEM(1), ITEM(2)); break; }
        case kGfxCmdDestroyGpuProgram:
        {
            ITEMS(kGfxCmdDestroyGpuProgram);
            // GPU programs have no proxy. The client received the real pointer from
            // kGfxCmdCreateGpuProgram and sends it back unchanged.
            device.DestroyGpuProgram(static_cast<GpuProgram*>(const_cast<void*>(ITEM(0))));
            break;
        }
        case kGfxCmdSetStereoTarget: { ITEMS(kGfxCmdSetStereoTarget); device.SetStereoTarget(ITEM(0)); break; }
        case kGfxCmdNotifyStereoDeviceA: { ITEMS(kGfxCmdNotifyStereoDeviceA); device.NotifyStereoDeviceA(ITEM(0)); break; }
        case kGfxCmdNotifyStereoDeviceB: { ITEMS(kGfxCmdNotifyStereoDeviceB); device.NotifyStereoDeviceB(ITEM(0)); break; }
        case kGfxCmdNotifyStereoDeviceC: { ITEMS(kGfxCmdNotifyStereoDeviceC); device.NotifyStereoDeviceC(ITEM(0)); break; }
        case kGfxCmdSwitchStream:
        {
            ITEMS(kGfxCmdSwitchStream);
            // A null reference leaves the current stream in place. Otherwise the next command
            // comes from the given stream until a kGfxCmdBackToLiveStream is met in it.
            if (ITEM(0) != nullptr)
                m_CurrentStream = static_cast<CommandStreamBuffer*>(const_cast<void*>(ITEM(0)));
            break;
        }
        case kGfxCmdBackToLiveStream:
        {
            ITEMS(kGfxCmdBackToLiveStream);
            // `release` stays false in this case, so nothing here touches the old stream once it
            // has been completed.
            CompleteStream(ITEM(0));
            m_CurrentStream = m_LiveStream;
            break;
        }
        case kGfxCmdSetTextureName:
        {
            ITEMS(kGfxCmdSetTextureName);
            // The text stands in the stream behind the record, so it has to be read even if a
            // device makes no use of names.
            device.SetTextureName(static_cast<TextureID>(ITEM(0).texture), ReadGfxText(stream, ITEM(0).length));
            break;
        }
        case kGfxCmdSetRenderSurfaceName:
        {
            ITEMS(kGfxCmdSetRenderSurfaceName);
            const GfxCmdNamedObject n = ITEM(0);
            device.SetRenderSurfaceName(Surface(n.object), ReadGfxText(stream, static_cast<uint32_t>(n.length)));
            break;
        }
        case kGfxCmdSetBufferName:
        {
            ITEMS(kGfxCmdSetBufferName);
            const GfxCmdNamedObject n = ITEM(0);
            // The real buffer is looked up when the command runs, so a name may be written right
            // behind the create command.
            device.SetBufferName(Proxy(n.object)->realBuffer, ReadGfxText(stream, static_cast<uint32_t>(n.length)));
            break;
        }
        case kGfxCmdSetGpuProgramName:
        {
            ITEMS(kGfxCmdSetGpuProgramName);
            const GfxCmdNamedObject n = ITEM(0);
            device.SetGpuProgramName(static_cast<GpuProgram*>(const_cast<void*>(n.object)), ReadGfxText(stream, static_cast<uint32_t>(n.length)));
            break;
        }
        case kGfxCmdSelectDisplay: { ITEMS(kGfxCmdSelectDisplay); device.SelectDisplay(ITEM(0)); break; }
        case kGfxCmdAsyncResourceUpload: { ITEMS(kGfxCmdAsyncResourceUpload); device.AsyncResourceUpload(ITEM(0), ITEM(1)); break; }
        case kGfxCmdSyncAsyncResourceUpload:
        {
            ITEMS(kGfxCmdSyncAsyncResourceUpload);
            // The completion value arrives as 64 bits and is passed on as an int, so it must fit
            // into one.
            device.SyncAsyncResourceUpload(ITEM(0), reinterpret_cast<AsyncUploadCommand*>(ITEM(1).command),
                                           static_cast<int>(static_cast<int64_t>(ITEM(1).completionValue)), ITEM(2));
            break;
        }
        case kGfxCmdSetBackBufferColorDepthSurface:
        {
            ITEMS(kGfxCmdSetBackBufferColorDepthSurface);
            device.SetBackBufferColorDepthSurface(Surface(ITEM(0)), Surface(ITEM(1)));
            break;
        }
        // An unknown code often means that the command before it read too few or too many bytes.
        // The last code in the message is therefore a good place to start looking.
        default:
            // Outside the table or without a handler: nothing after the code can be read.
            ReportUnhandledCommand(s_LastCommand.load(std::memory_order_relaxed), code);
            break;
    }
#undef ITEMS
#undef ITEM
    // Comes after the device call because items and arrays may be used in place. From here on the
    // writer may overwrite them, so no pointer into the stream may be kept.
    if (release)
        stream.ReadReleaseData();
    // Stored at the very end, so that a report made during a command names the one before it.
    s_LastCommand.store(code, std::memory_order_relaxed);
}
