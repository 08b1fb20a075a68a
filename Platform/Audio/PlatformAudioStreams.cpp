// Streams: the stream thread ("Palvo Audio Stream") decodes every stream ahead of its channel into
// a ring, and runs user sounds' PCM read and set-position callbacks; the mixer takes from the ring
// and never waits for a decoder.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Platform/Audio/PlatformAudioInternal.h"

namespace FMOD
{
namespace
{
// True only on the thread that runs StreamLoop, which sets it on entry; each other thread sees its
// own false.
thread_local bool t_OnStreamThread = false;
std::atomic<bool> s_HoldStreams{false};
std::atomic<int> s_RenderWaits{0};
// A user source that had nothing is asked again after this long.
constexpr auto kNotReadyRetry = std::chrono::milliseconds(10);
}

bool StreamsHeld() { return s_HoldStreams.load(std::memory_order_relaxed); }
void CountRenderWait() { s_RenderWaits.fetch_add(1, std::memory_order_relaxed); }

// The stream must already be out of the stream thread's list, which is why RemoveStream comes
// before each delete.
StreamState::~StreamState()
{
    delete decoder;
    FreeAudioMemory(ring, FMOD_MEMORY_STREAM_DECODE);
}

// Called by the consumer of the ring. It waits at most for the lock, which DoWork gives up while
// it decodes. With a capacity of 16384 and head at 16380, taking 10 frames copies slots 16380 to
// 16383 and then 0 to 5, and leaves head at 6.
unsigned StreamState::Take(float* out, unsigned frames, bool& ended)
{
    std::lock_guard<std::mutex> hold(lock);
    const unsigned channels = static_cast<unsigned>(decoder->channels);
    const unsigned taken = std::min(frames, count);
    for (unsigned f = 0; f < taken; ++f)
    {
        memcpy(out + size_t(f) * channels, ring + size_t((head + f) % capacity) * channels, channels * sizeof(float));
    }
    head = (head + taken) % capacity;
    count -= taken;
    // A looping stream at its end goes back to the start instead, unless its decoder failed.
    ended = count == 0 && !seekPending && (failed || (eof && !loop));
    return taken;
}

// Empties the ring at once, so no frame from before the seek can be taken any more. The decoder
// itself is moved later by the stream thread; this only records the request and wakes nobody. A
// second request before then simply replaces the first target.
void StreamState::RequestSeek(uint64_t frame)
{
    std::lock_guard<std::mutex> hold(lock);
    seekPending = true;
    seekTarget = frame;
    ++generation;
    head = 0;
    count = 0;
    eof = false;
    failed = false;
}

void SystemImpl::AddStream(StreamState* stream)
{
    std::lock_guard<std::mutex> hold(streamLock);
    // The new thread blocks on streamLock until this returns, so it finds the stream in the list
    // on its first round. No thread is started while StopStreams is under way.
    if (!streamThread.joinable() && !streamStop)
        streamThread = std::thread([this] { StreamLoop(); });
    streams.push_back(stream);
    ++streamWakes;
    streamWake.notify_all();
}

// Once this returns, the stream thread holds no pointer to the stream and the caller may delete
// it. Calling it from that stream's own work would wait forever, as streamBusy is cleared only
// after the work.
void SystemImpl::RemoveStream(StreamState* stream)
{
    std::unique_lock<std::mutex> hold(streamLock);
    streamIdle.wait(hold, [&] { return streamBusy != stream; });
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}

void SystemImpl::WakeStreams()
{
    {
        std::lock_guard<std::mutex> hold(streamLock);
        // The sleeping loop compares this counter with the value it saw, so a notification without
        // the increment would put it back to sleep.
        ++streamWakes;
    }
    streamWake.notify_all();
}

void SystemImpl::StopStreams()
{
    {
        std::lock_guard<std::mutex> hold(streamLock);
        streamStop = true;
    }
    streamWake.notify_all();
    // Joined without streamLock, which the loop needs in order to leave its wait and see
    // streamStop.
    if (streamThread.joinable())
        streamThread.join();
    std::lock_guard<std::mutex> hold(streamLock);
    // Reset so that a later AddStream can start a new thread. The stream list is left as it is.
    streamStop = false;
}

namespace
{
enum class Work
{
    kNone,
    kSeek,
    kLoop,
    kRead,
};

// What the stream needs next; its lock held.
Work NextWork(StreamState& stream, std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point& retry)
{
    // A seek goes before everything else, since it makes the end and the failure of the old
    // position irrelevant.
    if (stream.seekPending)
        return Work::kSeek;
    if (stream.failed)
        return Work::kNone;
    // At the end, only a looping stream with a channel attached is rewound; the others rest until
    // a seek.
    if (stream.eof)
        return stream.loop && stream.channel != nullptr ? Work::kLoop : Work::kNone;
    // Reads only when a whole chunk fits, so DoWork cannot overwrite frames not yet taken. With
    // 16384 slots and chunks of 4096, 12288 buffered frames allow a read and 12289 do not.
    if (stream.capacity - stream.count < static_cast<unsigned>(stream.decoder->chunkFrames))
        return Work::kNone;
    if (now < stream.retryAt)
    {
        // Keeps the earliest retry time over all streams, which is how long StreamLoop may sleep.
        retry = std::min(retry, stream.retryAt);
        return Work::kNone;
    }
    return Work::kRead;
}

// One piece of work, outside the system's locks; the decoder is this thread's alone.
void DoWork(StreamState& stream)
{
    std::unique_lock<std::mutex> hold(stream.lock);
    auto retry = std::chrono::steady_clock::time_point::max();
    // Asked again because the stream was unlocked after StreamLoop chose it, and a seek may have
    // come in since.
    const Work work = NextWork(stream, std::chrono::steady_clock::now(), retry);
    const uint64_t generation = stream.generation;
    if (work == Work::kSeek || work == Work::kLoop)
    {
        const uint64_t target = work == Work::kSeek ? stream.seekTarget : 0;
        // Cleared before unlocking, so a seek requested while the decoder moves sets it again and
        // is served next.
        stream.seekPending = false;
        hold.unlock();
        const bool moved = stream.decoder->Seek(target);
        hold.lock();
        if (stream.generation == generation)
        {
            // A failed move sets both flags: with eof alone, a looping stream would be rewound
            // again and again. A successful loop keeps the frames still in the ring, so the start
            // follows the end without a gap.
            stream.eof = !moved;
            stream.failed = !moved;
        }
        return;
    }
    if (work != Work::kRead)
        return;
    const long chunk = stream.decoder->chunkFrames;
    hold.unlock();
    // Decodes into scratch with the lock released, so Take can go on emptying the ring meanwhile.
    const long got = stream.decoder->Read(stream.scratch.data(), chunk);
    hold.lock();
    // A seek while reading: what was read belongs before it.
    if (stream.generation != generation)
        return;
    if (got > 0)
    {
        const unsigned channels = static_cast<unsigned>(stream.decoder->channels);
        for (long f = 0; f < got; ++f)
        {
            // Worked out after locking again, because Take may have moved head during the read. It
            // can only have made more room, so the chunk still fits.
            const unsigned at = (stream.head + stream.count) % stream.capacity;
            memcpy(stream.ring + size_t(at) * channels, stream.scratch.data() + size_t(f) * channels, channels * sizeof(float));
            ++stream.count;
        }
    }
    else if (got == 0)
        stream.eof = true;
    else if (got == Decoder::kReadNotReady)
        stream.retryAt = std::chrono::steady_clock::now() + kNotReadyRetry;
    else
    {
        stream.eof = true;
        stream.failed = true;
    }
}
}

void SystemImpl::StreamLoop()
{
    t_OnStreamThread = true;
    // The system keeps 15 characters of the name.
    static const char kName[] = "Palvo Audio Stream";
    // Copying 15 bytes into the zeroed 16 leaves the terminator, and the thread is named "Palvo
    // Audio Str". A longer name would be refused, not shortened.
    char name[16] = {};
    memcpy(name, kName, sizeof(name) - 1);
    pthread_setname_np(pthread_self(), name);
    std::unique_lock<std::mutex> guard(streamLock);
    while (!streamStop)
    {
        const auto now = std::chrono::steady_clock::now();
        auto retry = std::chrono::steady_clock::time_point::max();
        StreamState* next = nullptr;
        if (StreamsHeld())
        {
            // Looked at again soon: the hold is a test's and ends without telling this thread.
            streamWake.wait_for(guard, std::chrono::milliseconds(1));
            continue;
        }
        // Round the streams from the one after the last served, so that none waits on the others.
        for (size_t i = 0; i < streams.size() && next == nullptr; ++i)
        {
            // With three streams and streamNext at 2, the order is 2, 0, 1; if 0 has work, the
            // next round starts at 1. An empty list never reaches the modulo.
            StreamState* stream = streams[(streamNext + i) % streams.size()];
            std::lock_guard<std::mutex> hold(stream->lock);
            if (NextWork(*stream, now, retry) != Work::kNone)
            {
                next = stream;
                streamNext = (streamNext + i + 1) % streams.size();
            }
        }
        if (next != nullptr)
        {
            // Set before streamLock is released, so RemoveStream cannot let this stream be deleted
            // during the work or the notification after it.
            streamBusy = next;
            guard.unlock();
            DoWork(*next);
            next->changed.notify_all();
            guard.lock();
            streamBusy = nullptr;
            streamIdle.notify_all();
            continue;
        }
        const uint64_t seen = streamWakes;
        auto woken = [&] { return streamStop || streamWakes != seen; };
        if (retry == std::chrono::steady_clock::time_point::max())
            streamWake.wait(guard, woken);
        else
            streamWake.wait_until(guard, retry, woken);
    }
}
}

namespace PlatformAudioTesting
{
bool OnStreamThread() { return FMOD::t_OnStreamThread; }
void HoldStreams(bool hold) { FMOD::s_HoldStreams.store(hold, std::memory_order_relaxed); }
int RenderWaits() { return FMOD::s_RenderWaits.load(std::memory_order_relaxed); }

// Copies the buffered frames in playing order without consuming them. Here `ended` is the
// decoder's eof, so unlike in Take it can be true while frames are still waiting.
std::vector<float> StreamBuffered(FMOD::Sound* sound, bool* ended)
{
    std::vector<float> out;
    if (ended != nullptr)
        *ended = false;
    if (sound == nullptr || sound->m_Stream == nullptr)
        return out;
    FMOD::StreamState& stream = *sound->m_Stream;
    std::lock_guard<std::mutex> hold(stream.lock);
    const unsigned channels = static_cast<unsigned>(stream.decoder->channels);
    for (unsigned f = 0; f < stream.count; ++f)
    {
        const float* frame = stream.ring + size_t((stream.head + f) % stream.capacity) * channels;
        out.insert(out.end(), frame, frame + channels);
    }
    if (ended != nullptr)
        *ended = stream.eof;
    return out;
}
}
