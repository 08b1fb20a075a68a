#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The media framework for platforms without one: times as rationals, pixel and sample buffers,
// assets whose values load on a worker, player items, players on the run loop's clock, and a
// reader of an asset's first video track into BGRA samples. Decoding is FFmpeg's (MediaCodecs.h).
//
// Headless determinism: the run loop calls PlatformMediaRunLoopTick once per 1/60 s tick; it first
// finishes pending work (asset loads, then what they queued for the main thread), then moves the
// clock. Players advance by exactly one tick of 1/60 s.

struct PlatformMediaTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};
constexpr uint32_t kPlatformMediaTimeValid = 1;

PlatformMediaTime PlatformMediaTimeMake(int64_t value, int32_t timescale);
inline PlatformMediaTime PlatformMediaTimeZero() { return PlatformMediaTimeMake(0, 1); }
// Truncates toward zero: 0.9 s at timescale 1 is 0.
PlatformMediaTime PlatformMediaTimeMakeWithSeconds(double seconds, int32_t timescale);
inline bool PlatformMediaTimeIsValid(const PlatformMediaTime& t) { return (t.flags & kPlatformMediaTimeValid) != 0 && t.timescale > 0; }
// -1, 0 or 1, compared exactly as rationals; an invalid time is later than every valid one.
int PlatformMediaTimeCompare(const PlatformMediaTime& a, const PlatformMediaTime& b);
double PlatformMediaTimeGetSeconds(const PlatformMediaTime& t);

struct PlatformMediaError
{
    std::string domain;
    int code = 0;
    std::string description;
    std::string failureReason;  // empty when there is none
};

constexpr uint32_t kPlatformPixelFormatBGRA = 0x42475241;  // 'BGRA'

// A reference-counted BGRA image, rows top-down. Starts with one reference.
class PlatformPixelBuffer
{
public:
    // Null for a size outside 1..4096.
    static PlatformPixelBuffer* Create(int width, int height);
    // Takes `bytes` (width * height * 4 of them) as its pixels; null when the sizes disagree.
    static PlatformPixelBuffer* Adopt(int width, int height, std::vector<uint8_t>&& bytes);
    void Retain() { m_References.fetch_add(1); }
    void Release();
    // Whether the caller's is the only reference (nobody else can be reading the pixels).
    bool HasOneReference() const { return m_References.load() == 1; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int BytesPerRow() const { return m_Width * 4; }
    uint32_t PixelFormat() const { return kPlatformPixelFormatBGRA; }
    uint8_t* BaseAddress() { return m_Data.data(); }
    const uint8_t* BaseAddress() const { return m_Data.data(); }
    // Lock for reading: the buffer's owner (a texture cache) may bring its bytes up to date first.
    void Lock();
    void Unlock() {}
    // Called by Lock; set by whoever renders into the buffer's texture.
    std::function<void(PlatformPixelBuffer&)> onLock;

private:
    // The reader decodes straight into the bytes of buffers it handed out once nobody holds them.
    friend class PlatformAssetReader;
    PlatformPixelBuffer(int width, int height) : m_Width(width), m_Height(height), m_Data(static_cast<size_t>(width) * height * 4, 0) {}
    PlatformPixelBuffer(int width, int height, std::vector<uint8_t>&& bytes) : m_Width(width), m_Height(height), m_Data(std::move(bytes)) {}
    std::atomic<int> m_References{1};
    int m_Width;
    int m_Height;
    std::vector<uint8_t> m_Data;
};

// A decoded sample: its image and presentation time. Starts with one reference.
class PlatformSampleBuffer
{
public:
    static PlatformSampleBuffer* Create(PlatformPixelBuffer* image, const PlatformMediaTime& pts);
    void Retain() { m_References.fetch_add(1); }
    void Release();
    PlatformPixelBuffer* ImageBuffer() const { return m_Image; }
    PlatformMediaTime PresentationTime() const { return m_Time; }

private:
    PlatformSampleBuffer() {}
    std::atomic<int> m_References{1};
    PlatformPixelBuffer* m_Image = nullptr;
    PlatformMediaTime m_Time;
};

// Work for the main thread, posted from any thread.
void PlatformMediaPostToMain(std::function<void()> work);
// Waits for the workers' loads, then runs what is queued for the main thread (also what those
// calls queue). Main thread.
void PlatformMediaFinishPendingWork();
// One tick of the clock (main thread): pending work first, then players advance 1/60 s and items
// that reach their end post their notice.
void PlatformMediaRunLoopTick();
int64_t PlatformMediaClockTicks();
// Waits for the workers and drops what is queued; the clock goes back to 0 (tests).
void PlatformMediaReset();

enum PlatformMediaValueStatus
{
    kMediaValueUnknown = 0,
    kMediaValueLoading = 1,
    kMediaValueLoaded = 2,
    kMediaValueFailed = 3,
    kMediaValueCancelled = 4,
};

class PlatformMediaAsset : public std::enable_shared_from_this<PlatformMediaAsset>
{
public:
    // "file://PATH", an absolute path (taken as a file URL) or another URL (a stream, which this
    // layer plays without tracks). Null for an empty URL.
    static std::shared_ptr<PlatformMediaAsset> CreateWithURL(const std::string& url);
    // A movie in memory (a file URL for the reader's purposes).
    static std::shared_ptr<PlatformMediaAsset> CreateWithBytes(const uint8_t* data, size_t size);

    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const { return m_File; }
    const std::string& Path() const { return m_Path; }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    bool InMemory() const { return m_InMemory; }

    // Loads "tracks", "playable" and "duration" on a worker; `completion` runs on that worker.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    int StatusOfValue(const std::string& key, PlatformMediaError* error) const;

    bool IsPlayable() const { return m_Playable; }
    bool HasVideoTrack() const { return m_HasVideo; }
    int NaturalWidth() const { return m_Width; }
    int NaturalHeight() const { return m_Height; }
    // Audio tracks by id (1, 2, ... in file order).
    const std::vector<int>& AudioTrackIDs() const { return m_AudioTracks; }
    PlatformMediaTime Duration() const { return m_Duration; }

private:
    void Load();
    std::string m_URL;
    std::string m_Path;
    bool m_File = false;
    bool m_InMemory = false;
    std::vector<uint8_t> m_Bytes;
    std::atomic<int> m_Status{kMediaValueUnknown};
    PlatformMediaError m_Error;
    bool m_Playable = false;
    bool m_HasVideo = false;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<int> m_AudioTracks;
    PlatformMediaTime m_Duration;
};

enum PlatformPlayerItemStatus
{
    kPlayerItemStatusUnknown = 0,
    kPlayerItemStatusReadyToPlay = 1,
    kPlayerItemStatusFailed = 2,
};

class PlatformPlayerItem
{
public:
    // The asset's values must be loaded. The status becomes ready (or failed) on the main queue.
    static std::shared_ptr<PlatformPlayerItem> Create(const std::shared_ptr<PlatformMediaAsset>& asset);
    const std::shared_ptr<PlatformMediaAsset>& Asset() const { return m_Asset; }
    int Status() const { return m_Status; }
    const PlatformMediaError& Error() const { return m_Error; }
    PlatformMediaTime Duration() const { return m_Asset->Duration(); }

    // Called with the current status at once and on every change (main thread); null to stop.
    void ObserveStatus(std::function<void(int)> observer);
    // Called when playback reaches the end (main thread); null to stop.
    void ObserveDidPlayToEnd(std::function<void()> observer);
    void DidPlayToEnd();

    // The audio mix: volume per audio track id, silent until an audio output plays them.
    struct VolumeEntry
    {
        int trackID;
        float volume;
    };
    void SetAudioMix(const std::vector<VolumeEntry>& mix) { m_AudioMix = mix; }
    const std::vector<VolumeEntry>& AudioMix() const { return m_AudioMix; }

private:
    void SetStatus(int status);
    std::shared_ptr<PlatformMediaAsset> m_Asset;
    int m_Status = kPlayerItemStatusUnknown;
    PlatformMediaError m_Error;
    std::function<void(int)> m_StatusObserver;
    std::function<void()> m_EndObserver;
    std::vector<VolumeEntry> m_AudioMix;
};

class PlatformPlayer
{
public:
    static std::shared_ptr<PlatformPlayer> Create(const std::shared_ptr<PlatformPlayerItem>& item);
    ~PlatformPlayer();
    const std::shared_ptr<PlatformPlayerItem>& CurrentItem() const { return m_Item; }
    void ReplaceCurrentItem(const std::shared_ptr<PlatformPlayerItem>& item);
    // Called with the current item at once and on every change; null to stop.
    void ObserveCurrentItem(std::function<void(PlatformPlayerItem*)> observer);

    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // Exact: the time played from, plus the ticks since at the rate (1/60 s each at rate 1).
    PlatformMediaTime CurrentTime() const;
    void Seek(const PlatformMediaTime& time);
    bool allowsExternalPlayback = true;

    // One tick of the clock (PlatformMediaRunLoopTick).
    void Tick();

private:
    PlatformPlayer() {}
    void Rebase();
    std::shared_ptr<PlatformPlayerItem> m_Item;
    std::function<void(PlatformPlayerItem*)> m_ItemObserver;
    float m_Rate = 0.0f;
    PlatformMediaTime m_Base = PlatformMediaTimeZero();
    int64_t m_Ticks = 0;  // ticks played since m_Base
    bool m_Ended = false;
};

enum PlatformAssetReaderStatus
{
    kAssetReaderUnknown = 0,
    kAssetReaderReading = 1,
    kAssetReaderCompleted = 2,
    kAssetReaderFailed = 3,
    kAssetReaderCancelled = 4,
};

// Reads the asset's first video track as BGRA samples in presentation order, within the time range.
class PlatformAssetReader
{
public:
    // Null, with the error, when the asset cannot be opened for reading.
    static std::unique_ptr<PlatformAssetReader> Create(const std::shared_ptr<PlatformMediaAsset>& asset, PlatformMediaError& error);
    ~PlatformAssetReader();
    void SetTimeRange(const PlatformMediaTime& start, const PlatformMediaTime& duration);
    // The track output of the first video track with pixel format 'BGRA'; false when the asset has
    // no video track or the format is another.
    bool CanAddVideoOutput(uint32_t pixelFormat) const;
    bool AddVideoOutput(uint32_t pixelFormat);
    bool alwaysCopiesSampleData = true;
    bool StartReading();
    int Status() const { return m_Status; }
    const PlatformMediaError& Error() const { return m_Error; }
    void CancelReading();
    // The next sample (one reference for the caller), or null at the end or on an error. Its image
    // is one of a few buffers the reader reuses once every other reference to them is gone.
    PlatformSampleBuffer* CopyNextSampleBuffer();

private:
    PlatformAssetReader();
    struct State;
    std::unique_ptr<State> m_State;
    int m_Status = kAssetReaderUnknown;
    PlatformMediaError m_Error;
};
