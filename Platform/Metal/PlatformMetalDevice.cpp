/*
 * Puts a Metal-style device, buffers, samplers, command buffers and drawables on top of an OpenGL
 * ES context. A device's context is current on one worker thread; other threads post work to it,
 * or run it there and wait. A command buffer collects closures, and commit sends them to that
 * thread, which runs them, creates an EGL fence and passes it to a second worker. The second
 * worker waits for the fence, presents drawables, runs handlers and wakes waiters. Objects hold a
 * counted reference on the device and post the deletion of their GL names before they release it.
 */
#include <dlfcn.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <future>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Platform/Metal/PlatformMetalInternal.h"

namespace plat::mtl
{
namespace
{
// Filled once, on the first device thread that gets a context, and then read without a lock. Later
// devices reuse the same pointers.
MetalGL s_MetalGL;
std::once_flag s_MetalGLOnce;
std::atomic<void (*)(const char*)> s_MetalMessageHandler{nullptr};
std::atomic<DecompressTextureImageFn> s_MetalDecompress{nullptr};

// Asks the context's loader first, then the symbols already loaded in the process. The result is
// null when neither knows the name, so entries that may be absent are tested before use.
void* MetalProc(const char* name)
{
    if (void* p = PlatformGetGLProcAddress(name))
        return p;
    return dlsym(RTLD_DEFAULT, name);
}

void LoadMetalGL()
{
// Each list entry becomes one lookup: GetIntegerv is fetched as "glGetIntegerv" and cast to its
// own function type.
#define PALVO_MTL_GL_LOAD(name, type) s_MetalGL.name = reinterpret_cast<type>(MetalProc("gl" #name));
    PALVO_MTL_GL_ENTRIES(PALVO_MTL_GL_LOAD)
    PALVO_MTL_GL_EXT_ENTRIES(PALVO_MTL_GL_LOAD)
#undef PALVO_MTL_GL_LOAD
}

// Needs a current context and a loaded table. If the count query fails, count stays 0 and the
// answer is false.
bool MetalHasExtension(const char* name)
{
    const MetalGL& gl = s_MetalGL;
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* ext = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // Compares whole names, so an extension whose name merely begins with the wanted one does
        // not match.
        if (ext != nullptr && std::strcmp(ext, name) == 0)
            return true;
    }
    return false;
}
}  // namespace

const MetalGL& GetMetalGL() { return s_MetalGL; }

void MetalMessage(const char* format, ...)
{
    // Longer messages are cut to 511 characters; vsnprintf still ends them with a zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The pointer is loaded once into a local, so another thread clearing the handler cannot turn
    // it null between the test and the call.
    if (auto handler = s_MetalMessageHandler.load())
        handler(text);
    else
        std::fprintf(stderr, "%s\n", text);
}

void SetMessageHandler(void (*handler)(const char* message)) { s_MetalMessageHandler.store(handler); }
void SetDecompressTextureImage(DecompressTextureImageFn fn) { s_MetalDecompress.store(fn); }
DecompressTextureImageFn GetDecompressTextureImage() { return s_MetalDecompress.load(); }

// ---- worker threads

namespace
{
// A worker released on its own thread is detached and may still be tearing down its context when
// the process exits; the exit waits for those, so the display's own teardown never overlaps them.
struct DetachedMetalWorkers
{
    std::mutex mutex;
    std::condition_variable done;
    // Workers that were detached and have not finished yet. The destructor raises it and the
    // thread itself lowers it as its last step.
    int running = 0;
};
DetachedMetalWorkers& GetDetachedMetalWorkers()
{
    static auto* workers = new DetachedMetalWorkers();  // outlives every static destructor
    return *workers;
}
void WaitForDetachedMetalWorkers()
{
    DetachedMetalWorkers& workers = GetDetachedMetalWorkers();
    std::unique_lock<std::mutex> lock(workers.mutex);
    // A hang guard only: a worker stuck in the driver must not keep the process alive.
    workers.done.wait_for(lock, std::chrono::seconds(30), [&] { return workers.running == 0; });
}
}  // namespace

namespace
{
// A caller waiting for the device thread spins this long before sleeping: the device thread is
// running its work, and a texture's levels take a few hundred microseconds, after which a sleeping
// caller would wait again for the scheduler.
constexpr std::chrono::microseconds kWaitSpin(1000);

// Polls `ready` for up to `limit`; true once it holds.
template <typename Ready>
bool SpinUntil(const Ready& ready, std::chrono::microseconds limit = std::chrono::microseconds(50))
{
    // The deadline is looked at only after each batch of 64 polls, which keeps clock reads rare.
    // Because the loop tests at its end, even a limit of zero polls one full batch.
    const auto until = std::chrono::steady_clock::now() + limit;
    do
    {
        for (int i = 0; i < 64; ++i)
        {
            if (ready())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// The driver's per-frame memory on the device thread (its command scene) is freed at the end of
// each frame; the allocator then gives the top of the thread's heap back to the kernel, and the
// next frame faults the pages in again. Blocks taken and freed below one block that stays keep
// that much of the heap with the thread: freed memory below the top is reused, not returned.
void* ReserveThreadHeap()
{
    constexpr size_t kBlock = 96 * 1024, kBlocks = 256;  // 24 MiB of address space, under the size that is mapped alone
    void* blocks[kBlocks];
    for (void*& b : blocks)
        b = std::malloc(kBlock);
    // Taken while all the blocks are still held, so that it lands above them. Once they are freed,
    // this small block alone holds the top of the heap in place. The caller must free it when the
    // thread ends.
    void* keep = std::malloc(16);
    for (void* b : blocks)
        std::free(b);
    return keep;
}
}  // namespace

// The thread owns a share of the queue, not a pointer to this object, so it can go on draining
// after the MetalWorker is gone. The constructor returns only when the thread has reported its id,
// so m_Id is set before anyone can post work or ask whether they are on this thread.
MetalWorker::MetalWorker(const char* name, std::function<void()> onExit, bool reserveHeap) : m_Queue(std::make_shared<Queue>())
{
    static std::once_flag s_ExitWaitOnce;
    std::call_once(s_ExitWaitOnce, [] { std::atexit(WaitForDetachedMetalWorkers); });
    std::promise<std::thread::id> started;
    auto startedId = started.get_future();
    m_Thread = std::thread([queue = m_Queue, onExit = std::move(onExit), &started, name, reserveHeap]() {
        pthread_setname_np(pthread_self(), name);
        void* const heapReserve = reserveHeap ? ReserveThreadHeap() : nullptr;
        started.set_value(std::this_thread::get_id());
        // The value of posted that this thread has accounted for; a different value in the queue
        // means there is work it has not taken.
        uint32_t seen = 0;
        for (;;)
        {
            std::function<void()> work;
            // Work comes in bursts (a texture's levels, a frame): a short spin before sleeping
            // saves the wake-up of the next item, which costs more than the item on a busy machine.
            SpinUntil([&] { return queue->posted.load(std::memory_order_acquire) != seen; });
            {
                std::unique_lock<std::mutex> lock(queue->mutex);
                queue->wake.wait(lock, [&] { return queue->stop || !queue->work.empty(); });
                // The wait ends on stop or on work, so an empty queue here means stop. Work still
                // queued at shutdown is therefore run before the thread leaves the loop.
                if (queue->work.empty())
                    break;
                work = std::move(queue->work.front());
                queue->work.pop_front();
                // Example: with 5 posts and 2 items left after the pop, seen becomes 3, which
                // differs from 5, so the next spin ends at once. With nothing left, seen is 5 and
                // the spin waits for a sixth post. Relaxed order is enough because Post raises the
                // counter under this same mutex.
                seen = queue->posted.load(std::memory_order_relaxed) - static_cast<uint32_t>(queue->work.size());
            }
            // Runs with the queue unlocked, so the work can post more items to its own worker.
            work();
        }
        // Runs on the worker's own thread after the queue has drained, which lets a GL context be
        // released on the thread where it is current.
        if (onExit)
            onExit();
        std::free(heapReserve);
        // The flag is written by the destructor only when that runs on this very thread, so the
        // plain read needs no lock.
        if (queue->detached)
        {
            DetachedMetalWorkers& workers = GetDetachedMetalWorkers();
            std::lock_guard<std::mutex> lock(workers.mutex);
            --workers.running;
            workers.done.notify_all();
        }
    });
    m_Id = startedId.get();
}

// Stop is set under the mutex so that a worker between testing its condition and falling asleep
// cannot miss the wake-up. Called from another thread, the destructor blocks until the queue has
// drained; on the worker itself a join would wait for itself, so it detaches instead.
MetalWorker::~MetalWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_Queue->mutex);
        m_Queue->stop = true;
    }
    m_Queue->wake.notify_all();
    // The last reference to the device can drop on one of its own threads: that thread finishes
    // its queue on its own.
    if (IsCurrent())
    {
        {
            DetachedMetalWorkers& workers = GetDetachedMetalWorkers();
            std::lock_guard<std::mutex> lock(workers.mutex);
            // Counted before the detach, so an exiting process cannot read zero while this thread
            // still has work to finish.
            ++workers.running;
        }
        m_Queue->detached = true;
        m_Thread.detach();
    }
    else
        m_Thread.join();
}

void MetalWorker::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_Queue->mutex);
        m_Queue->work.push_back(std::move(work));
        // Raised after the push and inside the lock, so a worker that sees the new count and then
        // takes the mutex finds the item in the queue.
        m_Queue->posted.fetch_add(1, std::memory_order_release);
    }
    m_Queue->wake.notify_one();
}

// ---- device

Device::Device() : m_Internals(std::make_unique<Internals>()) {}

// A buffer or sampler posts its GL deletion before it releases the device, so that deletion is
// already queued when the last reference drops. The completion worker goes first because its
// remaining work can still need the GL worker.
Device::~Device()
{
    // Both threads drain first: pending deletions and completions still run.
    m_Internals->completion.reset();
    m_Internals->gl.reset();
}

// Setup runs as the first job on the new GL thread and reports through a string, where empty means
// success. On failure the local reference drops, and the device's destructor stops the worker,
// whose exit step destroys any context that was made.
Ref<Device> Device::CreateSystemDefaultDevice()
{
    Ref<Device> device(new Device());
    Internals& in = *device->m_Internals;
    std::promise<std::string> ready;
    auto readyResult = ready.get_future();
    // The thread may outlive the device record (when the last reference drops on it).
    auto contextSlot = std::make_shared<PlatformGLContext*>(nullptr);
    in.gl = std::make_unique<MetalWorker>("mtl-device", [contextSlot]() {
        if (*contextSlot != nullptr)
        {
            // Unbound before it is destroyed, on the thread where it is current. Deletions posted
            // earlier have run by now, since the exit step follows the drained queue.
            PlatformMakeGLContextCurrent(nullptr);
            PlatformDestroyGLContext(*contextSlot);
            *contextSlot = nullptr;
        }
    }, /*reserveHeap=*/true);
    Device* raw = device.get();
    // Capturing ready by reference and the device as a raw pointer works because the creator holds
    // both while it waits for the result.
    in.gl->Post([raw, &ready, contextSlot]() {
        Internals& i = *raw->m_Internals;
        std::string error;
        // Asks for 3.2, while the version check further down accepts 3.1.
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        i.context = PlatformCreateHeadlessGLContext(request, error);
        *contextSlot = i.context;
        if (i.context == nullptr || !PlatformMakeGLContextCurrent(i.context))
        {
            ready.set_value(error.empty() ? "no GL context" : error);
            return;
        }
        std::call_once(s_MetalGLOnce, LoadMetalGL);
        const MetalGL& gl = s_MetalGL;
        // The checks below call these two entries themselves, so they are tested before anything
        // else.
        if (gl.GetIntegerv == nullptr || gl.GetStringi == nullptr)
        {
            ready.set_value("GL entries missing");
            return;
        }
        GLint major = 0, minor = 0;
        gl.GetIntegerv(GL_MAJOR_VERSION, &major);
        gl.GetIntegerv(GL_MINOR_VERSION, &minor);
        gl.GetError();  // an ES 2.0 context refuses the version queries
        // Versions compare as one number: 3.1 gives 31 and passes, 3.0 gives 30 and fails. If the
        // queries are refused, both stay 0 and fail too.
        if (major * 10 + minor < 31)
        {
            ready.set_value("OpenGL ES 3.1 needed");
            return;
        }
        // Both tests are needed: a loader can return a non-null pointer for a function the context
        // does not support.
        if (!MetalHasExtension("GL_EXT_clip_control") || gl.ClipControlEXT == nullptr)
        {
            ready.set_value("GL_EXT_clip_control needed");
            return;
        }
        if (!MetalHasExtension("GL_EXT_buffer_storage") || gl.BufferStorageEXT == nullptr)
        {
            ready.set_value("GL_EXT_buffer_storage needed");
            return;
        }
        // The current display is known only on this thread, where the context was just made
        // current. It is stored so the completion thread can wait on fences without a context.
        auto getDisplay = reinterpret_cast<EGLDisplay (*)()>(MetalProc("eglGetCurrentDisplay"));
        i.createSync = reinterpret_cast<void* (*)(void*, unsigned, const int*)>(MetalProc("eglCreateSyncKHR"));
        i.clientWaitSync = reinterpret_cast<int (*)(void*, void*, int, uint64_t)>(MetalProc("eglClientWaitSyncKHR"));
        i.destroySync = reinterpret_cast<unsigned (*)(void*, void*)>(MetalProc("eglDestroySyncKHR"));
        i.eglDisplay = getDisplay != nullptr ? getDisplay() : nullptr;
        if (i.eglDisplay == nullptr || i.createSync == nullptr || i.clientWaitSync == nullptr || i.destroySync == nullptr)
        {
            ready.set_value("EGL_KHR_fence_sync needed");
            return;
        }
        // Metal's conventions: row 0 at the top, depth 0 to 1.
        gl.ClipControlEXT(GL_UPPER_LEFT_EXT, GL_ZERO_TO_ONE_EXT);
        gl.GetIntegerv(GL_MAX_SAMPLES, &i.maxSamples);
        GLint blockBytes = 0;
        gl.GetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
        // Doubles from the minimum while the next size fits both the maximum and the driver's
        // uniform block limit. With a limit of 65536 bytes, a window of 16384 would grow to 32768
        // and then 65536, if the maximum allows. The 64-bit product keeps the comparison from
        // overflowing, and a small limit leaves the minimum in place.
        uint32_t window = kMetalConstantWindowMin;
        while (window * 2 <= kMetalConstantWindowMax && static_cast<int64_t>(window) * 2 <= blockBytes)
            window *= 2;
        SetMetalConstantWindow(window);
        // Rows are packed without padding. At GL's default alignment of 4, a row of 5 bytes would
        // advance by 8 and shift the rows after it.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.Enable(GL_FRAMEBUFFER_SRGB_EXT);
        gl.GetError();  // the sRGB switch is optional on ES: writes encode either way
        raw->m_Name = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
        ready.set_value(std::string());
    });
    std::string error = readyResult.get();
    if (!error.empty())
    {
        MetalMessage("MTLCreateSystemDefaultDevice: %s", error.c_str());
        return Ref<Device>();
    }
    // Started only once the context is ready, so a device whose setup failed has no completion
    // worker.
    in.completion = std::make_unique<MetalWorker>("mtl-completion", nullptr);
    return device;
}

namespace
{
// One value for the whole process. It starts at the minimum, so a reader gets a usable size even
// before a device is set up.
std::atomic<uint32_t> s_MetalConstantWindow{kMetalConstantWindowMin};
}
uint32_t MetalConstantWindow() { return s_MetalConstantWindow.load(std::memory_order_relaxed); }
void SetMetalConstantWindow(uint32_t bytes) { s_MetalConstantWindow.store(bytes, std::memory_order_relaxed); }

uint32_t Device::maxSamples() const { return static_cast<uint32_t>(m_Internals->maxSamples); }
// GL keeps errors per context, so the query must run on the device thread. Reading an error also
// clears it.
uint32_t Device::takeGLError() const
{
    uint32_t error = 0;
    runOnDevice([&]() { error = GetMetalGL().GetError(); });
    return error;
}

bool Device::isDeviceThread() const { return m_Internals->gl->IsCurrent(); }
void Device::postToDevice(std::function<void()> work) const { m_Internals->gl->Post(std::move(work)); }

// Returns when the work has run. On the device thread it runs at once, ahead of anything queued,
// because waiting there for a posted job would never end. From other threads it takes its turn
// after all work posted earlier.
void Device::runOnDevice(const std::function<void()>& work) const
{
    if (isDeviceThread())
    {
        work();
        return;
    }
    // Shared: the worker still touches the flag after the waiter may have seen it and returned.
    auto done = std::make_shared<std::atomic<uint32_t>>(0);
    // The work is captured by reference, which holds because the caller stays in this function
    // until the flag is set.
    m_Internals->gl->Post([&work, done]() {
        work();
        done->store(1, std::memory_order_release);
        done->notify_one();
    });
    SpinUntil([&] { return done->load(std::memory_order_acquire) != 0; }, kWaitSpin);
    // Returns immediately if the spin already saw the flag, since it sleeps only while the value
    // is still 0.
    done->wait(0, std::memory_order_acquire);
}

void Device::waitUntilIdle() const
{
    // A commit runs on the GL thread, which hands the completion to the completion thread, whose
    // releases hand deletions back to the GL thread: both are drained in turn, once per step.
    for (int round = 0; round < 3; ++round)
    {
        runOnDevice([] {});
        // When called from the completion thread, that half of the round is skipped, as the thread
        // would otherwise wait for itself.
        if (m_Internals->completion == nullptr || m_Internals->completion->IsCurrent())
            continue;
        auto done = std::make_shared<std::atomic<uint32_t>>(0);
        m_Internals->completion->Post([done]() {
            done->store(1, std::memory_order_release);
            done->notify_one();
        });
        done->wait(0, std::memory_order_acquire);
    }
}

Ref<CommandQueue> Device::newCommandQueue() { return Ref<CommandQueue>(new CommandQueue(this)); }

// ---- resources

Resource::Resource(Device* device) : m_Device(device) { m_Device->retain(); }
// A base destructor runs after the derived one, so a derived resource can still post its deletion
// through the device.
Resource::~Resource() { m_Device->release(); }

Buffer::Buffer(Device* device, size_t length) : Resource(device), m_Length(length) {}

Buffer::~Buffer()
{
    if (m_Name != 0)
    {
        // The name is copied because the buffer object is gone by the time the posted job runs.
        GLuint name = m_Name;
        m_Device->postToDevice([name]() {
            const MetalGL& gl = GetMetalGL();
            gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
            gl.DeleteBuffers(1, &name);  // unmaps as well
        });
    }
}

// The storage stays mapped for the buffer's whole life, so contents can be read and written from
// the CPU without a GL call or a trip to the device thread.
Ref<Buffer> Device::newBufferWithLength(size_t length, uint32_t options)
{
    (void)options;  // one memory: every buffer is shared
    if (length == 0)
    {
        MetalMessage("newBufferWithLength: zero length");
        return Ref<Buffer>();
    }
    Ref<Buffer> buffer(new Buffer(this, length));
    runOnDevice([&]() {
        const MetalGL& gl = GetMetalGL();
        GLuint name = 0;
        gl.GenBuffers(1, &name);
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
        // The same flags go to the storage and to the mapping: GL allows a persistent, coherent
        // mapping only of storage created with those bits.
        const GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT_EXT | GL_MAP_COHERENT_BIT_EXT;
        gl.BufferStorageEXT(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(length), nullptr, flags);
        void* mapped = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(length), flags);
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
        buffer->m_Name = name;
        buffer->m_Contents = mapped;
        if (mapped == nullptr)
            gl.GetError();
    });
    // Dropping the reference here runs the destructor, which posts the deletion of the GL name
    // that was already generated.
    if (buffer->m_Contents == nullptr)
    {
        MetalMessage("newBufferWithLength: no memory for %zu bytes", length);
        return Ref<Buffer>();
    }
    // Storage created from a null pointer has undefined contents, so it is cleared through the
    // mapping.
    std::memset(buffer->m_Contents, 0, length);
    return buffer;
}

Ref<Buffer> Device::newBufferWithBytes(const void* bytes, size_t length, uint32_t options)
{
    Ref<Buffer> buffer = newBufferWithLength(length, options);
    // Null bytes are accepted and leave the buffer filled with zeros.
    if (buffer && bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

// ---- sampler states

SamplerState::SamplerState(Device* device, const SamplerDescriptor& desc) : m_Device(device), m_Desc(desc) { m_Device->retain(); }

SamplerState::~SamplerState()
{
    if (m_Name != 0)
    {
        const GLuint names[2] = {m_Name, m_CompareName};
        m_Device->postToDevice([a = names[0], b = names[1]]() {
            const GLuint both[2] = {a, b};
            // Zero is not a sampler name, so without a compare sampler only the first entry is
            // deleted.
            GetMetalGL().DeleteSamplers(b != 0 ? 2 : 1, both);
        });
    }
    m_Device->release();
}

// Makes two GL samplers with the same filters and wrap modes; the second also compares against a
// reference depth. The choice between them is left to the code that binds them.
Ref<SamplerState> Device::newSamplerStateWithDescriptor(const SamplerDescriptor& desc)
{
    if (desc.maxAnisotropy == 0 || desc.maxAnisotropy > 16)
    {
        MetalMessage("newSamplerState: max anisotropy %u not in 1 to 16", desc.maxAnisotropy);
        return Ref<SamplerState>();
    }
    Ref<SamplerState> state(new SamplerState(this, desc));
    state->setLabel(desc.label);
    runOnDevice([&]() {
        const MetalGL& gl = GetMetalGL();
        GLuint names[2] = {};
        gl.GenSamplers(2, names);
        const bool linear = desc.minFilter == SamplerMinMagFilterLinear;
        // GL folds the minifying and mip filters into one value: linear with nearest mips becomes
        // GL_LINEAR_MIPMAP_NEAREST. With no mip filter the plain value stays, and only the base
        // level is sampled.
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (desc.mipFilter == SamplerMipFilterNearest)
            minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (desc.mipFilter == SamplerMipFilterLinear)
            minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        // Address modes other than repeat and mirrored repeat are clamped to the edge.
        auto wrap = [](SamplerAddressMode mode) {
            return static_cast<GLint>(mode == SamplerAddressModeRepeat ? GL_REPEAT : mode == SamplerAddressModeMirrorRepeat ? GL_MIRRORED_REPEAT
                                                                                                                          : GL_CLAMP_TO_EDGE);
        };
        // Indexed by the descriptor's compare function, so the order matters: 1 selects GL_LESS
        // and 7 selects GL_ALWAYS.
        static const GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
        for (GLuint name : names)
        {
            gl.SamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
            gl.SamplerParameteri(name, GL_TEXTURE_MAG_FILTER, desc.magFilter == SamplerMinMagFilterLinear ? GL_LINEAR : GL_NEAREST);
            gl.SamplerParameteri(name, GL_TEXTURE_WRAP_S, wrap(desc.sAddressMode));
            gl.SamplerParameteri(name, GL_TEXTURE_WRAP_T, wrap(desc.tAddressMode));
            gl.SamplerParameteri(name, GL_TEXTURE_WRAP_R, wrap(desc.rAddressMode));
            // Anisotropy is an extension on ES: without it the sampler filters as asked, isotropically.
            if (desc.maxAnisotropy > 1 && MetalHasExtension("GL_EXT_texture_filter_anisotropic"))
                gl.SamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLfloat>(desc.maxAnisotropy));
        }
        // GL compares only through shadow samplers, and plain samples of a comparing sampler are undefined.
        gl.SamplerParameteri(names[1], GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // The mask keeps the index within the eight entries.
        gl.SamplerParameteri(names[1], GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(kCompare[desc.compareFunction & 7u]));
        state->m_Name = names[0];
        state->m_CompareName = names[1];
    });
    return state;
}

// ---- queues and command buffers

CommandQueue::CommandQueue(Device* device) : m_Device(device) { m_Device->retain(); }
CommandQueue::~CommandQueue() { m_Device->release(); }

Ref<CommandBuffer> CommandQueue::commandBuffer() { return Ref<CommandBuffer>(new CommandBuffer(m_Device)); }

struct CommandBuffer::Waiter
{
    std::mutex mutex;
    std::condition_variable done;
    // Kept apart from the buffer's status, which turns completed before the handlers run; this one
    // is set after them.
    bool finished = false;
};

CommandBuffer::CommandBuffer(Device* device) : m_Device(device), m_Waiter(std::make_unique<Waiter>()) { m_Device->retain(); }

CommandBuffer::~CommandBuffer()
{
    // Emptied by hand because members are destroyed only after this body, and what they hold
    // should go while the device reference is still held.
    m_Commands.clear();
    m_Kept.clear();
    m_Drawables.clear();
    m_Device->release();
}

// The command is only stored here. It runs on the device thread after commit, so whatever it
// captures must stay valid until then.
void CommandBuffer::record(std::function<void()> command)
{
    if (status() != CommandBufferStatusNotEnqueued)
    {
        MetalMessage("command buffer already committed: command ignored");
        return;
    }
    m_Commands.push_back(std::move(command));
}

// Hands out raw memory from chunks that last until the committed commands have run; no destructors
// are called on it. Earlier records do not move when a chunk is added, as only the owning pointers
// are shifted. After commit the result is null, so callers must test it.
void* CommandBuffer::allocateRecord(size_t bytes)
{
    if (status() != CommandBufferStatusNotEnqueued)
        return nullptr;
    constexpr size_t kAlign = alignof(std::max_align_t), kChunk = 64 * 1024;
    // Rounds up to the strictest basic alignment: where that is 16, a request for 20 bytes takes
    // 32, and the next record starts aligned.
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    if (m_RecordChunks.empty() || m_RecordChunkSize - m_RecordChunkUsed < bytes)
    {
        // Records larger than a chunk get one of their own.
        m_RecordChunkSize = std::max(kChunk, bytes);
        m_RecordChunks.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[m_RecordChunkSize]));
        m_RecordChunkUsed = 0;
    }
    void* at = m_RecordChunks.back().get() + m_RecordChunkUsed;
    m_RecordChunkUsed += bytes;
    return at;
}

// Holds the object until the buffer completes. The short list of recent objects saves repeated
// references when the same one is bound again and again; an older duplicate is simply held twice.
// Its bare pointers stay valid because m_Kept holds the same objects.
void CommandBuffer::keep(Object* object)
{
    if (object == nullptr || std::find(std::begin(m_RecentlyKept), std::end(m_RecentlyKept), object) != std::end(m_RecentlyKept))
        return;
    m_Kept.push_back(Ref<Object>::retained(object));
    m_RecentlyKept[m_RecentlyKeptNext++ % 4] = object;
}

// Only notes the drawable; it is presented when the GPU work has completed.
void CommandBuffer::presentDrawable(Drawable* drawable)
{
    if (drawable != nullptr && status() == CommandBufferStatusNotEnqueued)
        m_Drawables.push_back(Ref<Drawable>::retained(drawable));
}

void CommandBuffer::addCompletedHandler(Handler handler)
{
    if (status() != CommandBufferStatusNotEnqueued)
    {
        MetalMessage("addCompletedHandler: command buffer already committed");
        return;
    }
    m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::commit()
{
    if (m_OpenEncoder && status() == CommandBufferStatusNotEnqueued)
    {
        MetalMessage("commit: an encoder was left open: ended now");
        m_OpenEncoder->endEncoding();
    }
    // The exchange lets exactly one caller move the buffer out of its initial state, so two
    // threads committing at once cannot queue it twice.
    CommandBufferStatus expected = CommandBufferStatusNotEnqueued;
    if (!m_Status.compare_exchange_strong(expected, CommandBufferStatusCommitted))
    {
        MetalMessage("commit: command buffer already committed");
        return;
    }
    // Both jobs carry this reference, so the caller may drop its own right after commit.
    Ref<CommandBuffer> self = Ref<CommandBuffer>::retained(this);
    m_Device->postToDevice([self]() {
        Device::Internals& in = self->m_Device->internals();
        for (auto& command : self->m_Commands)
            command();
        // Commands go before the record chunks, since they may point into that memory.
        self->m_Commands.clear();
        self->m_RecordChunks.clear();
        self->m_Status.store(CommandBufferStatusScheduled, std::memory_order_release);
        // Created after all of this buffer's commands, so it signals once the GPU has passed them.
        void* fence = in.createSync(in.eglDisplay, EGL_SYNC_FENCE_KHR, nullptr);
        // The flush must happen here: the flush flag on the later wait acts only on a context
        // current on the waiting thread.
        GetMetalGL().Flush();
        in.completion->Post([self, fence]() {
            Device::Internals& inner = self->m_Device->internals();
            // Without a fence there is nothing to wait for, and completion follows directly.
            if (fence != nullptr)
            {
                inner.clientWaitSync(inner.eglDisplay, fence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
                inner.destroySync(inner.eglDisplay, fence);
            }
            self->complete();
        });
    });
}

// Runs on the completion thread. Drawables are presented before the status changes, so a handler
// already finds them presented.
void CommandBuffer::complete()
{
    for (auto& drawable : m_Drawables)
    {
        drawable->m_Presented = true;
        drawable->m_Layer->presented(drawable->m_Texture.get());
    }
    m_Status.store(CommandBufferStatusCompleted, std::memory_order_release);
    for (auto& handler : m_Handlers)
        handler(this);
    // A handler may itself hold a reference to this buffer, and clearing the list lets that go.
    m_Handlers.clear();
    m_Drawables.clear();
    m_Kept.clear();
    // Must be cleared along with m_Kept: a new object could reuse an old address and would then be
    // taken for one already held.
    std::fill(std::begin(m_RecentlyKept), std::end(m_RecentlyKept), nullptr);
    // Waiters return after the handlers, as callers that wait expect their effects.
    {
        std::lock_guard<std::mutex> lock(m_Waiter->mutex);
        m_Waiter->finished = true;
    }
    m_Waiter->done.notify_all();
}

// Returns at once if the buffer has already finished. It must not be called from one of this
// buffer's completed handlers, as finished is set on that same thread only after they return.
void CommandBuffer::waitUntilCompleted()
{
    if (status() == CommandBufferStatusNotEnqueued)
    {
        MetalMessage("waitUntilCompleted: command buffer not committed");
        return;
    }
    std::unique_lock<std::mutex> lock(m_Waiter->mutex);
    m_Waiter->done.wait(lock, [this] { return m_Waiter->finished; });
}


// ---- layers and drawables

struct MetalLayer::Slots
{
    std::mutex mutex;
    std::condition_variable freed;
    // A slot is held from nextDrawable until its drawable is destroyed, not merely until it is
    // presented.
    bool held[kDrawableCount] = {};
    int next = 0;  // drawables are handed out in turn: the one just presented is on screen
    Ref<Texture> textures[kDrawableCount];
    Ref<Texture> lastPresented;
    PresentHandler onPresent;
};

MetalLayer::MetalLayer() : m_Slots(std::make_unique<Slots>()) {}
MetalLayer::~MetalLayer() = default;
Ref<MetalLayer> MetalLayer::layer() { return Ref<MetalLayer>(new MetalLayer()); }

void MetalLayer::setDevice(Device* device) { m_Device = Ref<Device>::retained(device); }

void MetalLayer::setDrawableSize(uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> lock(m_Slots->mutex);
    // Setting the same size again keeps the textures, so a caller can do it every frame without
    // new allocations.
    if (width == m_Width && height == m_Height)
        return;
    m_Width = width;
    m_Height = height;
    // Drawables still held keep their textures; new ones get the new size.
    for (auto& texture : m_Slots->textures)
        texture = Ref<Texture>();
}

void MetalLayer::setPresentHandler(PresentHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Slots->mutex);
    m_Slots->onPresent = std::move(handler);
}

Ref<Texture> MetalLayer::lastPresentedTexture() const
{
    std::lock_guard<std::mutex> lock(m_Slots->mutex);
    return m_Slots->lastPresented;
}

// Blocks for up to m_TimeoutMs when all slots are held. The result is null without a device or a
// size, on timeout, or when the texture cannot be made.
Ref<Drawable> MetalLayer::nextDrawable()
{
    if (!m_Device || m_Width == 0 || m_Height == 0)
        return Ref<Drawable>();
    int slot = -1;
    {
        std::unique_lock<std::mutex> lock(m_Slots->mutex);
        auto findFree = [&]() {
            for (int k = 0; k < kDrawableCount; ++k)
            {
                // The search starts at next and wraps around: with three slots and next at 2, it
                // tries 2, 0, then 1.
                const int i = (m_Slots->next + k) % kDrawableCount;
                if (!m_Slots->held[i])
                {
                    slot = i;
                    return true;
                }
            }
            return false;
        };
        if (!m_Slots->freed.wait_for(lock, std::chrono::milliseconds(m_TimeoutMs), findFree))
            return Ref<Drawable>();
        m_Slots->held[slot] = true;
        m_Slots->next = (slot + 1) % kDrawableCount;
    }
    Ref<Texture>& texture = m_Slots->textures[slot];
    // Textures are made on first use and replaced when the size or pixel format no longer matches.
    if (!texture || texture->width() != m_Width || texture->height() != m_Height || texture->pixelFormat() != m_PixelFormat)
    {
        TextureDescriptor desc = TextureDescriptor::texture2DDescriptor(m_PixelFormat, m_Width, m_Height, false);
        texture = m_Device->newTextureWithDescriptor(desc);
        if (!texture)
        {
            // No drawable exists yet to give the slot back, so it is freed here.
            freeSlot(slot);
            return Ref<Drawable>();
        }
    }
    return Ref<Drawable>(new Drawable(this, slot, texture));
}

void MetalLayer::freeSlot(int slot)
{
    {
        std::lock_guard<std::mutex> lock(m_Slots->mutex);
        m_Slots->held[slot] = false;
    }
    m_Slots->freed.notify_all();
}

void MetalLayer::presented(Texture* texture)
{
    PresentHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_Slots->mutex);
        m_Slots->lastPresented = Ref<Texture>::retained(texture);
        // The handler is copied under the lock and called outside it, so it may call back into the
        // layer without blocking on the same mutex.
        handler = m_Slots->onPresent;
    }
    if (handler)
        handler(texture);
}

Drawable::Drawable(MetalLayer* layer, int slot, Ref<Texture> texture) : m_Layer(layer), m_Slot(slot), m_Texture(std::move(texture))
{
    // The layer is a plain pointer, so the reference is counted by hand; the drawable can outlive
    // the caller's hold on the layer.
    m_Layer->retain();
}

Drawable::~Drawable()
{
    // The slot is freed first because the release may destroy the layer.
    m_Layer->freeSlot(m_Slot);
    m_Layer->release();
}
// Knows a single path and returns null for any other. The bundle is a static object, so callers
// get a pointer they do not own.
Bundle* Bundle::bundleWithPath(const char* path)
{
    static Bundle s_Metal("/System/Library/Frameworks/Metal.framework");
    return path != nullptr && s_Metal.m_Path == path ? &s_Metal : nullptr;
}

// Only records the state; no library is opened, and unload likewise just clears the flag.
bool Bundle::load()
{
    m_Loaded.store(true);
    return true;
}

bool Bundle::unload()
{
    m_Loaded.store(false);
    return true;
}
}  // namespace plat::mtl

// C linkage and default visibility keep the symbol's plain name exported, so it can be found by
// name at run time. The caller takes over the reference that detach gives up.
extern "C" __attribute__((visibility("default"))) void* MTLCreateSystemDefaultDevice()
{
    return plat::mtl::Device::CreateSystemDefaultDevice().detach();
}
