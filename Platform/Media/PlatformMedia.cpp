/*
 * Loads movies, plays them against a stepped clock and reads their frames. An asset opens its
 * movie on a worker thread and publishes the results through an atomic status; an item reads that
 * status from the main queue and becomes ready or failed, and a player counts ticks only while its
 * item is ready. Workers and queued calls share one mutex, while players belong to the main
 * thread. The reader works apart from players: it opens its own decoder and hands out
 * reference-counted buffers, which it fills again once nobody else holds them.
 */
#include "Platform/Media/PlatformMedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Platform/Media/MediaCodecs.h"

PlatformMediaTime PlatformMediaTimeMake(int64_t value, int32_t timescale)
{
    PlatformMediaTime t;
    t.value = value;
    t.timescale = timescale;
    t.flags = timescale > 0 ? kPlatformMediaTimeValid : 0;
    return t;
}

PlatformMediaTime PlatformMediaTimeMakeWithSeconds(double seconds, int32_t timescale)
{
    if (!std::isfinite(seconds) || timescale <= 0)
        return PlatformMediaTime();
    return PlatformMediaTimeMake(static_cast<int64_t>(std::trunc(seconds * timescale)), timescale);
}

int PlatformMediaTimeCompare(const PlatformMediaTime& a, const PlatformMediaTime& b)
{
    const bool av = PlatformMediaTimeIsValid(a), bv = PlatformMediaTimeIsValid(b);
    if (!av || !bv)
        return av == bv ? 0 : (av ? -1 : 1);
    // Cross-multiplying avoids rounding: 1/30 against 33/1000 compares 1000 with 990, so the first
    // is later. This needs positive timescales, which validity guarantees, and 128 bits so that
    // the products cannot overflow.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

double PlatformMediaTimeGetSeconds(const PlatformMediaTime& t)
{
    return PlatformMediaTimeIsValid(t) ? static_cast<double>(t.value) / t.timescale : NAN;
}

PlatformPixelBuffer* PlatformPixelBuffer::Create(int width, int height)
{
    if (width < 1 || height < 1 || width > kMediaMaxFrameEdge || height > kMediaMaxFrameEdge)
        return nullptr;
    return new PlatformPixelBuffer(width, height);
}

PlatformPixelBuffer* PlatformPixelBuffer::Adopt(int width, int height, std::vector<uint8_t>&& bytes)
{
    // The byte count must match exactly, as users of BaseAddress rely on width * height * 4 bytes.
    // On a refusal nothing has been moved, so the caller still has its pixels.
    if (width < 1 || height < 1 || width > kMediaMaxFrameEdge || height > kMediaMaxFrameEdge ||
        bytes.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    return new PlatformPixelBuffer(width, height, std::move(bytes));
}

void PlatformPixelBuffer::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference has just
    // gone.
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

void PlatformPixelBuffer::Lock()
{
    if (onLock)
        onLock(*this);
}

PlatformSampleBuffer* PlatformSampleBuffer::Create(PlatformPixelBuffer* image, const PlatformMediaTime& pts)
{
    PlatformSampleBuffer* sample = new PlatformSampleBuffer();
    sample->m_Image = image;
    // The sample takes its own reference; the caller keeps its one and still has to release it. A
    // null image is allowed.
    if (image != nullptr)
        image->Retain();
    sample->m_Time = pts;
    return sample;
}

void PlatformSampleBuffer::Release()
{
    if (m_References.fetch_sub(1) == 1)
    {
        if (m_Image != nullptr)
            m_Image->Release();
        delete this;
    }
}

namespace
{
// Guards s_MainQueue and s_Workers. It is not held while threads are joined or queued work runs,
// since both may need it.
std::mutex s_QueueLock;
std::deque<std::function<void()>> s_MainQueue;
// Finished threads stay here until JoinWorkers, because destroying a std::thread that was not
// joined ends the program.
std::vector<std::thread> s_Workers;
int64_t s_Ticks = 0;
std::vector<PlatformPlayer*> s_Players;  // main thread only

void JoinWorkers()
{
    for (;;)
    {
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(s_QueueLock);
            // Taking the list out lets the joins run without the lock. A worker that posts work or
            // starts another load needs that lock, so joining under it would deadlock. The outer
            // loop then picks up threads started meanwhile.
            workers.swap(s_Workers);
        }
        if (workers.empty())
            return;
        for (std::thread& t : workers)
            t.join();
    }
}

void StartWorker(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(s_QueueLock);
    s_Workers.emplace_back(std::move(work));
}
}

void PlatformMediaPostToMain(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(s_QueueLock);
    s_MainQueue.push_back(std::move(work));
}

void PlatformMediaFinishPendingWork()
{
    for (;;)
    {
        // Joining before each queued call, not just once, means that a load started by one call is
        // finished before the next call runs.
        JoinWorkers();
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(s_QueueLock);
            if (s_MainQueue.empty())
            {
                // A worker may have been started between the join and this lock. It can still post
                // work, so it is joined before returning.
                if (s_Workers.empty())
                    return;
                continue;
            }
            work = std::move(s_MainQueue.front());
            s_MainQueue.pop_front();
        }
        work();
    }
}

void PlatformMediaRunLoopTick()
{
    PlatformMediaFinishPendingWork();
    ++s_Ticks;
    // An end notice may create or destroy players and so change s_Players. The copy keeps the
    // iteration valid, and the lookup skips a player that an earlier notice destroyed. A player
    // created here waits for the next tick.
    const std::vector<PlatformPlayer*> players = s_Players;
    for (PlatformPlayer* player : players)
        if (std::find(s_Players.begin(), s_Players.end(), player) != s_Players.end())
            player->Tick();
}

int64_t PlatformMediaClockTicks()
{
    return s_Ticks;
}

void PlatformMediaReset()
{
    // Must come before the lock below: JoinWorkers takes the same non-recursive mutex, and a
    // running worker may still post work that the clear has to drop.
    JoinWorkers();
    std::lock_guard<std::mutex> lock(s_QueueLock);
    s_MainQueue.clear();
    s_Ticks = 0;
}

// Assets

std::shared_ptr<PlatformMediaAsset> PlatformMediaAsset::CreateWithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    std::shared_ptr<PlatformMediaAsset> asset(new PlatformMediaAsset());
    asset->m_URL = url;
    if (url.rfind("file://", 0) == 0)
    {
        asset->m_File = true;
        asset->m_Path = url.substr(7);
    }
    else if (url[0] == '/')
    {
        asset->m_File = true;
        asset->m_Path = url;
        asset->m_URL = "file://" + url;
    }
    return asset;
}

std::shared_ptr<PlatformMediaAsset> PlatformMediaAsset::CreateWithBytes(const uint8_t* data, size_t size)
{
    std::shared_ptr<PlatformMediaAsset> asset(new PlatformMediaAsset());
    // Only a label: m_Path stays empty, so code that opens the asset has to test InMemory before
    // it uses Path.
    asset->m_URL = "file:///memory";
    asset->m_File = true;
    asset->m_InMemory = true;
    asset->m_Bytes.assign(data, data + size);
    return asset;
}

void PlatformMediaAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    int expected = kMediaValueUnknown;
    // Only the call that moves the status from unknown to loading runs Load, so the fields are
    // written by one thread. Later calls wait on their own worker until that load ends; a failed
    // load is not tried again, and their completion still runs.
    const bool first = m_Status.compare_exchange_strong(expected, kMediaValueLoading);
    // The worker keeps the asset alive until it is done.
    std::shared_ptr<PlatformMediaAsset> self = shared_from_this();
    StartWorker([this, self, first, completion = std::move(completion)] {
        if (first)
            Load();
        else
            while (m_Status.load() == kMediaValueLoading)
                std::this_thread::yield();
        if (completion)
            completion();
    });
}

void PlatformMediaAsset::Load()
{
    if (!m_File)
    {
        // A stream is played as it comes: nothing of it is known before.
        m_Playable = true;
        m_Status = kMediaValueLoaded;
        return;
    }
    std::string reason;
    std::unique_ptr<MediaDecoder> decoder = m_InMemory ? MediaDecoder::OpenMemory(m_Bytes.data(), m_Bytes.size(), reason) : MediaDecoder::OpenFile(m_Path, reason);
    if (decoder == nullptr)
    {
        m_Error.domain = "PlatformMediaErrorDomain";
        m_Error.code = -11800;
        if (reason.find("4096") != std::string::npos)
            m_Error.description = reason;
        else
        {
            m_Error.description = "Cannot open the movie " + (m_InMemory ? std::string("in memory") : m_Path);
            m_Error.failureReason = reason;
        }
        m_Status = kMediaValueFailed;
        return;
    }
    const MediaStreamInfo& info = decoder->Info();
    m_HasVideo = info.hasVideo;
    m_Width = info.width;
    m_Height = info.height;
    // The video track takes id 1 when there is one: two audio tracks then get 2 and 3, and without
    // video 1 and 2.
    for (int i = 0; i < info.audioTracks; ++i)
        m_AudioTracks.push_back(i + 1 + (info.hasVideo ? 1 : 0));
    // An unknown duration stays an invalid time, which keeps PlatformPlayer::Tick from ever
    // finding an end.
    m_Duration = info.durationTimescale > 0 ? PlatformMediaTimeMake(info.durationValue, info.durationTimescale) : PlatformMediaTime();
    m_Playable = info.hasVideo ? info.decodable : info.audioTracks > 0;
    // Stored after the other fields, so a thread that sees the loaded status also sees their
    // values. The failure path sets m_Error before its status for the same reason.
    m_Status = kMediaValueLoaded;
}

int PlatformMediaAsset::StatusOfValue(const std::string& key, PlatformMediaError* error) const
{
    if (key != "tracks" && key != "playable" && key != "duration")
    {
        if (error != nullptr)
        {
            error->domain = "PlatformMediaErrorDomain";
            error->code = -11800;
            error->description = "Unknown key " + key;
        }
        return kMediaValueFailed;
    }
    const int status = m_Status.load();
    // For a known key the error is written only after a failed load. PlatformPlayerItem::Create
    // relies on this to choose its own error.
    if (status == kMediaValueFailed && error != nullptr)
        *error = m_Error;
    return status;
}

// Items

std::shared_ptr<PlatformPlayerItem> PlatformPlayerItem::Create(const std::shared_ptr<PlatformMediaAsset>& asset)
{
    std::shared_ptr<PlatformPlayerItem> item(new PlatformPlayerItem());
    item->m_Asset = asset;
    // Weak, so the queued call does not keep alive an item its owner has dropped.
    std::weak_ptr<PlatformPlayerItem> weak = item;
    // Ready on a later turn of the main queue, as the item reads what it needs of the asset.
    PlatformMediaPostToMain([weak] {
        std::shared_ptr<PlatformPlayerItem> i = weak.lock();
        if (i == nullptr)
            return;
        PlatformMediaError error;
        if (i->m_Asset->StatusOfValue("playable", &error) == kMediaValueLoaded && i->m_Asset->IsPlayable())
            i->SetStatus(kPlayerItemStatusReadyToPlay);
        else
        {
            // An empty description means the load did not fail: the asset is loaded but not
            // playable, or not loaded yet. The error is set before the status so that the observer
            // can read it.
            i->m_Error = error.description.empty() ? PlatformMediaError{"PlatformMediaErrorDomain", -11828, "Cannot Open", "This media format is not supported."} : error;
            i->SetStatus(kPlayerItemStatusFailed);
        }
    });
    return item;
}

void PlatformPlayerItem::ObserveStatus(std::function<void(int)> observer)
{
    m_StatusObserver = std::move(observer);
    if (m_StatusObserver)
        m_StatusObserver(m_Status);
}

void PlatformPlayerItem::ObserveDidPlayToEnd(std::function<void()> observer)
{
    m_EndObserver = std::move(observer);
}

void PlatformPlayerItem::DidPlayToEnd()
{
    if (m_EndObserver)
    {
        // The copy is called because the observer may replace or clear m_EndObserver, which would
        // destroy the function while it runs. SetStatus does the same.
        std::function<void()> observer = m_EndObserver;
        observer();
    }
}

void PlatformPlayerItem::SetStatus(int status)
{
    m_Status = status;
    if (m_StatusObserver)
    {
        std::function<void(int)> observer = m_StatusObserver;
        observer(status);
    }
}

// Players

std::shared_ptr<PlatformPlayer> PlatformPlayer::Create(const std::shared_ptr<PlatformPlayerItem>& item)
{
    std::shared_ptr<PlatformPlayer> player(new PlatformPlayer());
    player->m_Item = item;
    // A plain pointer that does not own the player; the destructor removes it. Both belong on the
    // main thread, as the list has no lock.
    s_Players.push_back(player.get());
    return player;
}

PlatformPlayer::~PlatformPlayer()
{
    s_Players.erase(std::remove(s_Players.begin(), s_Players.end(), this), s_Players.end());
}

void PlatformPlayer::ReplaceCurrentItem(const std::shared_ptr<PlatformPlayerItem>& item)
{
    m_Item = item;
    m_Base = PlatformMediaTimeZero();
    m_Ticks = 0;
    m_Ended = false;
    if (m_ItemObserver)
    {
        std::function<void(PlatformPlayerItem*)> observer = m_ItemObserver;
        observer(m_Item.get());
    }
}

void PlatformPlayer::ObserveCurrentItem(std::function<void(PlatformPlayerItem*)> observer)
{
    m_ItemObserver = std::move(observer);
    if (m_ItemObserver)
        m_ItemObserver(m_Item.get());
}

void PlatformPlayer::Rebase()
{
    // Played ticks are folded into the base while the old rate still holds. Otherwise a pause
    // after 60 ticks at rate 1 would value them at rate 0 and lose the second played.
    m_Base = CurrentTime();
    m_Ticks = 0;
}

void PlatformPlayer::SetRate(float rate)
{
    if (rate == m_Rate)
        return;
    Rebase();
    m_Rate = rate;
}

PlatformMediaTime PlatformPlayer::CurrentTime() const
{
    if (m_Ticks == 0)
        return m_Base;
    const int64_t base = m_Base.timescale > 0 ? m_Base.value : 0;
    const int64_t timescale = m_Base.timescale > 0 ? m_Base.timescale : 1;
    if (m_Rate == 1.0f)
        return PlatformMediaTimeMake(base * 60 + m_Ticks * timescale, static_cast<int32_t>(timescale * 60));
    // Other rates at a millisecond's grain.
    const double seconds = static_cast<double>(base) / timescale + m_Ticks * static_cast<double>(m_Rate) / 60.0;
    // At rate 0.5, 90 ticks from zero are 0.75 s, stored as 45000/60000.
    return PlatformMediaTimeMakeWithSeconds(seconds, 60000);
}

void PlatformPlayer::Seek(const PlatformMediaTime& time)
{
    // An invalid time seeks to zero. Clearing m_Ended allows another end notice, but the rate is
    // unchanged, so a player stopped at its end also needs Play.
    m_Base = PlatformMediaTimeIsValid(time) ? time : PlatformMediaTimeZero();
    m_Ticks = 0;
    m_Ended = false;
}

void PlatformPlayer::Tick()
{
    if (m_Rate == 0.0f || m_Item == nullptr || m_Item->Status() != kPlayerItemStatusReadyToPlay)
        return;
    ++m_Ticks;
    const PlatformMediaTime duration = m_Item->Duration();
    // Reaching the duration exactly is the end: from zero at rate 1, a 1 s movie ends on its 60th
    // tick, 60/60 against 1/1.
    if (!m_Ended && PlatformMediaTimeIsValid(duration) && PlatformMediaTimeCompare(CurrentTime(), duration) >= 0)
    {
        // Playback stops at the end and says so once.
        m_Ended = true;
        // Using the duration itself hides any overshoot of the last tick. Position and rate are
        // settled before the notice, so the observer can seek and play again from inside it.
        m_Base = duration;
        m_Ticks = 0;
        m_Rate = 0.0f;
        // Keeps the item alive if its observer replaces it or destroys the player; no member is
        // used after the call.
        std::shared_ptr<PlatformPlayerItem> item = m_Item;
        item->DidPlayToEnd();
    }
}

// Reader

struct PlatformAssetReader::State
{
    ~State()
    {
        for (PlatformPixelBuffer* buffer : pool)
            buffer->Release();
    }
    std::shared_ptr<PlatformMediaAsset> asset;
    std::unique_ptr<MediaDecoder> decoder;
    PlatformMediaTime start = PlatformMediaTimeZero();
    PlatformMediaTime duration;
    bool output = false;
    // Buffers handed out, one reference each kept here: a frame takes one nobody else holds, so
    // playback allocates (and clears) no frame-sized block once the first few are made.
    std::vector<PlatformPixelBuffer*> pool;
    // Kept between calls but without pixels: by then its bytes have gone into a buffer or been
    // cleared.
    MediaFrame frame;
};

namespace
{
// The shown frame, the sample read ahead and one being decoded, with one to spare.
constexpr size_t kReaderPoolSize = 4;
}

std::unique_ptr<PlatformAssetReader> PlatformAssetReader::Create(const std::shared_ptr<PlatformMediaAsset>& asset, PlatformMediaError& error)
{
    std::unique_ptr<PlatformAssetReader> reader(new PlatformAssetReader());
    reader->m_State.reset(new State());
    reader->m_State->asset = asset;
    std::string reason;
    // Opens the movie anew, so the asset's values need not be loaded and readers do not share a
    // position. Streams and null assets are refused.
    if (asset != nullptr && asset->IsFileURL())
        reader->m_State->decoder = asset->InMemory() ? MediaDecoder::OpenMemory(asset->Bytes().data(), asset->Bytes().size(), reason) : MediaDecoder::OpenFile(asset->Path(), reason);
    else
        reason = "Not a file";
    if (reader->m_State->decoder == nullptr)
    {
        error = PlatformMediaError{"PlatformMediaErrorDomain", -11800, "Cannot read the movie", reason};
        return nullptr;
    }
    return reader;
}

// Defined here because State is complete only in this file, and the unique_ptr needs the full type
// to delete it.
PlatformAssetReader::PlatformAssetReader() {}
PlatformAssetReader::~PlatformAssetReader() {}

void PlatformAssetReader::SetTimeRange(const PlatformMediaTime& start, const PlatformMediaTime& duration)
{
    // An invalid duration means no end. An invalid start compares later than every valid time, so
    // frames with valid times are all skipped.
    m_State->start = start;
    m_State->duration = duration;
}

bool PlatformAssetReader::CanAddVideoOutput(uint32_t pixelFormat) const
{
    return !m_State->output && m_Status == kAssetReaderUnknown && pixelFormat == kPlatformPixelFormatBGRA && m_State->decoder->Info().hasVideo;
}

bool PlatformAssetReader::AddVideoOutput(uint32_t pixelFormat)
{
    if (!CanAddVideoOutput(pixelFormat))
        return false;
    m_State->output = true;
    return true;
}

bool PlatformAssetReader::StartReading()
{
    std::string reason;
    // Without an earlier AddVideoOutput the reader becomes failed, and an output can no longer be
    // added.
    if (!m_State->output)
        reason = "No output";
    else if (m_State->decoder->StartVideo(reason))
    {
        m_Status = kAssetReaderReading;
        return true;
    }
    m_Error = PlatformMediaError{"PlatformMediaErrorDomain", -11800, "Cannot decode the video track", reason};
    m_Status = kAssetReaderFailed;
    return false;
}

void PlatformAssetReader::CancelReading()
{
    if (m_Status == kAssetReaderReading || m_Status == kAssetReaderUnknown)
        m_Status = kAssetReaderCancelled;
}

PlatformSampleBuffer* PlatformAssetReader::CopyNextSampleBuffer()
{
    if (m_Status != kAssetReaderReading)
        return nullptr;
    State& state = *m_State;
    MediaFrame& frame = state.frame;
    // The decoder converts into a free buffer's own bytes (it keeps a vector of the right size).
    PlatformPixelBuffer* reused = nullptr;
    // One reference means only the pool holds the buffer. The swap lends its bytes to the frame
    // and leaves the buffer empty, so each way out has to return them or drop the buffer.
    for (PlatformPixelBuffer* buffer : state.pool)
        if (buffer->HasOneReference())
        {
            reused = buffer;
            frame.bgra.swap(reused->m_Data);
            break;
        }
    // Gives the free buffer its bytes back when no frame of its size went into them.
    auto giveBack = [&] {
        if (reused == nullptr)
            return;
        // A pooled buffer must hold its full width * height * 4 bytes. If the decoder left another
        // size behind, the buffer leaves the pool instead.
        if (frame.bgra.size() == static_cast<size_t>(reused->m_Width) * static_cast<size_t>(reused->m_Height) * 4)
            reused->m_Data.swap(frame.bgra);
        else
        {
            state.pool.erase(std::find(state.pool.begin(), state.pool.end(), reused));
            reused->Release();
        }
        frame.bgra.clear();
        reused = nullptr;
    };
    std::string reason;
    for (;;)
    {
        const int got = state.decoder->NextFrame(frame, reason);
        if (got <= 0)
        {
            giveBack();
            if (got < 0)
                m_Error = PlatformMediaError{"PlatformMediaErrorDomain", -11829, "Cannot decode a frame", reason};
            m_Status = got < 0 ? kAssetReaderFailed : kAssetReaderCompleted;
            return nullptr;
        }
        const PlatformMediaTime pts = PlatformMediaTimeMake(frame.ptsValue, frame.ptsTimescale);
        // Earlier frames are decoded and dropped, as the reader does not seek. The borrowed bytes
        // stay in the frame for the next round.
        if (PlatformMediaTimeCompare(pts, m_State->start) < 0)
            continue;
        if (PlatformMediaTimeIsValid(m_State->duration))
        {
            // The end is exclusive, and both sides are multiplied by all three timescales. With
            // start 1/1, duration 1/2 and a frame at 45/30, the sides are 90 and 60 + 30, so that
            // frame is already outside.
            const PlatformMediaTime& s = m_State->start;
            const PlatformMediaTime& d = m_State->duration;
            // end = start + duration, compared as rationals
            const __int128 lhs = static_cast<__int128>(pts.value) * s.timescale * d.timescale;
            const __int128 rhs = static_cast<__int128>(s.value) * d.timescale * pts.timescale + static_cast<__int128>(d.value) * s.timescale * pts.timescale;
            if (lhs >= rhs)
            {
                giveBack();
                m_Status = kAssetReaderCompleted;
                return nullptr;
            }
        }
        PlatformPixelBuffer* image = nullptr;
        if (reused != nullptr && reused->m_Width == frame.width && reused->m_Height == frame.height)
        {
            reused->m_Data.swap(frame.bgra);
            // The caller's reference, as a new buffer starts with; the pool keeps its own.
            reused->Retain();
            image = reused;
            reused = nullptr;
        }
        else
        {
            giveBack();
            // The decoded pixels become the buffer's: no copy.
            image = PlatformPixelBuffer::Adopt(frame.width, frame.height, std::move(frame.bgra));
            frame.bgra.clear();
            if (image == nullptr)
            {
                m_Status = kAssetReaderFailed;
                return nullptr;
            }
            // When the pool is full, a further buffer is not kept and goes away with its last
            // outside reference.
            if (state.pool.size() < kReaderPoolSize)
            {
                image->Retain();
                state.pool.push_back(image);
            }
        }
        PlatformSampleBuffer* sample = PlatformSampleBuffer::Create(image, pts);
        // Leaves the sample as the only outside holder. A new pooled image counts 1, then 2 with
        // the pool, 3 with the sample and 2 after this line; releasing the sample brings it to 1,
        // which marks it free for reuse.
        image->Release();
        return sample;
    }
}
