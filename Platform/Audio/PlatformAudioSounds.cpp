// Sounds: samples decoded whole into floats at creation, compressed samples that keep their
// encoded bytes, and streams decoded ahead on the stream thread; non-blocking opens run on a
// loader thread. A chained Ogg file becomes a container whose logical streams are its sub-sounds.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/Audio/PlatformAudioInternal.h"

namespace FMOD
{
namespace
{
// s_HoldLock guards s_HoldLoads. Loader threads sleep on s_HoldChanged until the flag is false,
// before they touch their source.
std::mutex s_HoldLock;
std::condition_variable s_HoldChanged;
bool s_HoldLoads = false;

// What a non-blocking open decodes from: its own copy of the name or bytes and of the info.
struct PendingOpen
{
    // The thread reads the name, bytes and info through a pointer to this object, so ~Sound joins
    // it before deleting the object.
    std::thread thread;
    std::string name;
    std::vector<unsigned char> bytes;
    FMOD_CREATESOUNDEXINFO info{};
    // When false, the loader passes a null info to FillSound instead of the zeroed one above.
    bool hasInfo = false;
};

// The new sound takes over the stream's sample buffer and frees it in its destructor. sampleCount
// counts single floats over all channels, so 96000 samples in 2 channels give 48000 frames. The
// stream must have at least one channel, or the division fails.
Sound* MakeSound(System* system, const DecodedStream& stream, FMOD_MODE mode)
{
    Sound* sound = new Sound();
    sound->m_System = system;
    sound->m_Samples = stream.samples;
    sound->m_Channels = stream.channels;
    sound->m_Rate = stream.rate;
    sound->m_Frames = static_cast<unsigned>(stream.sampleCount / static_cast<uint64_t>(stream.channels));
    sound->m_Mode = mode;
    return sound;
}

// A decoder that reports 0 frames, or more than 32 bits can hold, counts as 0xFFFFFFFF frames. A
// plain cast would turn 5000000000 frames into 705032704.
unsigned FramesOf(const Decoder& decoder) { return decoder.frames == 0 || decoder.frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(decoder.frames); }

// A stream's ring holds four reads of its decode buffer (the create info's, or the decoder's).
FMOD_RESULT StartStream(SystemImpl& impl, Sound& sound, Decoder* decoder, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo)
{
    sound.m_Kind = Sound::kStream;
    sound.m_Channels = decoder->channels;
    sound.m_Rate = decoder->rate;
    sound.m_Frames = FramesOf(*decoder);
    // The caller's size is capped at 65536 frames, so 100000 becomes 65536, while 0 keeps the
    // decoder's own chunk. A user source keeps the chunk its decoder came with.
    if (exinfo != nullptr && exinfo->decodebuffersize != 0 && !(mode & FMOD_OPENUSER))
        decoder->chunkFrames = static_cast<long>(std::min<unsigned>(exinfo->decodebuffersize, 1u << 16));
    StreamState* stream = new StreamState();
    stream->sound = &sound;
    stream->decoder = decoder;
    const unsigned chunk = static_cast<unsigned>(decoder->chunkFrames);
    stream->scratch.resize(static_cast<size_t>(chunk) * static_cast<size_t>(decoder->channels));
    stream->capacity = 4 * chunk;
    // Capacity is in frames, so the bytes also depend on the channels: a chunk of 4096 frames in
    // stereo gives 16384 frames, or 131072 bytes.
    stream->ring = static_cast<float*>(AllocateAudioMemory(size_t(stream->capacity) * size_t(decoder->channels) * sizeof(float), FMOD_MEMORY_STREAM_DECODE));
    sound.m_Stream = stream;
    // From here on the stream thread may work on the stream, so its decoder, scratch and ring have
    // to be complete by now.
    impl.AddStream(stream);
    // A user source may have nothing to give yet, which sets neither count nor eof, so waiting for
    // its first piece could go on without limit.
    if (mode & FMOD_OPENUSER)
        return FMOD_OK;
    // A file stream opens with its first piece decoded; one that cannot give it is refused.
    std::unique_lock<std::mutex> hold(stream->lock);
    // A failed read sets eof as well, so this wait also ends when the decoder breaks at once.
    stream->changed.wait(hold, [stream] { return stream->count > 0 || stream->eof; });
    const bool empty = stream->count == 0;
    // The lock must go before RemoveStream: that waits for the stream thread to finish with this
    // stream, and the thread needs this same lock to finish.
    hold.unlock();
    if (!empty)
        return FMOD_OK;
    impl.RemoveStream(stream);
    delete stream;
    // Cleared so that ~Sound does not remove and delete the stream a second time. Deleting the
    // stream has already deleted its decoder.
    sound.m_Stream = nullptr;
    return FMOD_ERR_FORMAT;
}

// Runs on the caller's thread for a blocking open and on the loader thread otherwise. What
// OpenSound returns decides the kind: a decoder makes a stream, an info decoder a compressed
// sample, and anything else is audio already decoded whole.
FMOD_RESULT FillSound(SystemImpl& impl, Sound& sound, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo)
{
    OpenedSound opened;
    FMOD_RESULT result = OpenSound(impl, sound, nameOrData, mode, exinfo, opened);
    if (result != FMOD_OK)
        return result;
    // Handed to the sound before anything below can fail, so deleting the sound also frees the
    // bytes.
    sound.m_Encoded = opened.encoded;
    sound.m_EncodedSize = opened.encodedSize;
    if (opened.decoder != nullptr)
        return StartStream(impl, sound, opened.decoder, mode, exinfo);
    if (opened.info != nullptr)
    {
        sound.m_Kind = Sound::kCompressed;
        sound.m_Channels = opened.info->channels;
        sound.m_Rate = opened.info->rate;
        sound.m_Frames = FramesOf(*opened.info);
        // This decoder only supplied the format and length; each channel opens its own over the
        // encoded bytes.
        delete opened.info;
        return FMOD_OK;
    }
    const std::vector<DecodedStream>& streams = opened.streams;
    sound.m_Channels = streams[0].channels;
    sound.m_Rate = streams[0].rate;
    if (streams.size() == 1)
    {
        sound.m_Samples = streams[0].samples;
        sound.m_Frames = static_cast<unsigned>(streams[0].sampleCount / static_cast<uint64_t>(streams[0].channels));
        return FMOD_OK;
    }
    // Several logical streams make a container. It shows the first stream's channels and rate but
    // holds no samples itself; each sub-sound owns its own.
    sound.m_SubSounds = new Sound*[streams.size()];
    for (const DecodedStream& stream : streams)
    {
        Sound* sub = MakeSound(sound.m_System, stream, mode);
        sub->m_Parent = &sound;
        // The count grows with each stored entry, so it matches the filled part of the array that
        // the destructor walks.
        sound.m_SubSounds[sound.m_SubSoundCount++] = sub;
    }
    return FMOD_OK;
}
}

// The loader is joined first because it may still be writing the members freed below. The stream
// goes before the encoded bytes, so its decoder is gone by the time they are freed.
Sound::~Sound()
{
    if (m_Loader != nullptr)
    {
        PendingOpen* pending = static_cast<PendingOpen*>(m_Loader);
        pending->thread.join();
        delete pending;
    }
    if (m_Stream != nullptr)
    {
        // Waits until the stream thread is off this stream; deleting it earlier would pull the
        // decoder and ring from under a running read.
        m_System->m_Impl->RemoveStream(m_Stream);
        delete m_Stream;
    }
    for (int i = 0; i < m_SubSoundCount; ++i)
        delete m_SubSounds[i];
    delete[] m_SubSounds;
    FreeAudioMemory(m_Samples, FMOD_MEMORY_SAMPLEDATA);
    FreeAudioMemory(m_Encoded, FMOD_MEMORY_SAMPLEDATA);
}

// A blocking open decodes before it returns and reports its failure directly, leaving the caller's
// pointer null. A non-blocking one returns FMOD_OK with the sound still loading, and a failure
// shows only later as FMOD_OPENSTATE_ERROR from getOpenState.
FMOD_RESULT System::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    FMOD_FAULT("System::createSound");
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    if (!m_Impl->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // A user sound needs no name: its create info says what it is.
    if ((nameOrData == nullptr && !(mode & FMOD_OPENUSER)) || ((mode & FMOD_OPENMEMORY) && (exinfo == nullptr || exinfo->length == 0)))
        return FMOD_ERR_INVALID_PARAM;
    Sound* made = new Sound();
    made->m_System = this;
    made->m_Mode = mode;
    if (exinfo != nullptr)
        made->m_UserData = exinfo->userdata;
    if (mode & FMOD_NONBLOCKING)
    {
        PendingOpen* pending = new PendingOpen();
        // The bytes or the name are copied because the caller may free or reuse them as soon as
        // this call returns, while the loader still reads.
        if ((mode & FMOD_OPENMEMORY) && !(mode & FMOD_OPENUSER))
            pending->bytes.assign(reinterpret_cast<const unsigned char*>(nameOrData), reinterpret_cast<const unsigned char*>(nameOrData) + exinfo->length);
        else if (nameOrData != nullptr)
            pending->name = nameOrData;
        if (exinfo != nullptr)
        {
            pending->info = *exinfo;
            pending->hasInfo = true;
        }
        // Stored before the thread starts; the other way round, a fast loader's READY could be
        // overwritten with LOADING and the sound would never become ready.
        made->m_OpenState.store(FMOD_OPENSTATE_LOADING, std::memory_order_release);
        made->m_Loader = pending;
        SystemImpl* impl = m_Impl;
        pending->thread = std::thread([impl, made, pending, mode] {
            {
                std::unique_lock<std::mutex> hold(s_HoldLock);
                s_HoldChanged.wait(hold, [] { return !s_HoldLoads; });
            }
            const char* source = (mode & FMOD_OPENMEMORY) ? reinterpret_cast<const char*>(pending->bytes.data()) : pending->name.c_str();
            // A user sound without a name gets a null source, as in a blocking open, not a pointer
            // to an empty string.
            if ((mode & FMOD_OPENUSER) && pending->name.empty())
                source = nullptr;
            FMOD_RESULT result = FillSound(*impl, *made, source, mode, pending->hasInfo ? &pending->info : nullptr);
            // The release store pairs with the acquire loads in the query methods: a thread that
            // sees READY also sees every field FillSound wrote.
            made->m_OpenState.store(result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR, std::memory_order_release);
        });
    }
    else
    {
        FMOD_RESULT result = FillSound(*m_Impl, *made, nameOrData, mode, exinfo);
        if (result != FMOD_OK)
        {
            delete made;
            return result;
        }
    }
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    m_Impl->sounds.push_back(made);
    *sound = made;
    return FMOD_OK;
}

// Detaches every channel from the sound and then deletes it. All of it runs under the system lock,
// which Pull also takes to mix, so no block is mixed from a half-released sound.
FMOD_RESULT Sound::release()
{
    FMOD_FAULT("Sound::release");
    // A sub-sound goes with its container.
    if (m_Parent != nullptr)
        return FMOD_OK;
    JournalLifetime("Sound::release %u", m_Frames);
    SystemImpl& impl = *m_System->m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    for (Channel* channel : impl.channels)
    {
        // A channel may be playing a sub-sound of this container, and those are deleted with it,
        // so they are matched too.
        bool ours = channel->m_Sound == this;
        for (int i = 0; i < m_SubSoundCount; ++i)
            ours = ours || channel->m_Sound == m_SubSounds[i];
        if (ours)
        {
            channel->stop();
            channel->m_Sound = nullptr;
            // Its decoder reads the bytes that go with the sound.
            delete channel->m_Decoder;
            channel->m_Decoder = nullptr;
        }
    }
    impl.sounds.erase(std::remove(impl.sounds.begin(), impl.sounds.end(), this), impl.sounds.end());
    delete this;
    return FMOD_OK;
}

// Each output pointer may be null. The fill level means something only for a ready stream; other
// sounds report 0 percent while loading and 100 once the load has ended, even in error.
FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* state, unsigned* percent, bool* starving, bool* diskBusy)
{
    FMOD_FAULT("Sound::getOpenState");
    int open = m_OpenState.load(std::memory_order_acquire);
    // A rendered output sees every load finished at its first question, however slow the
    // loader; the limit only ends a hang.
    if (open == FMOD_OPENSTATE_LOADING && m_System != nullptr && m_System->m_Impl->exactTarget.load(std::memory_order_relaxed))
    {
        CountRenderWait();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // If the limit passes first, the state is still LOADING and is reported as such.
        while ((open = m_OpenState.load(std::memory_order_acquire)) == FMOD_OPENSTATE_LOADING && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (state != nullptr)
        *state = static_cast<FMOD_OPENSTATE>(open);
    // A stream tells how full its ring is, and starves when it is empty before the end.
    unsigned full = open == FMOD_OPENSTATE_LOADING ? 0 : 100;
    bool empty = false;
    if (open == FMOD_OPENSTATE_READY && m_Stream != nullptr)
    {
        std::lock_guard<std::mutex> hold(m_Stream->lock);
        // With 4096 of 16384 frames buffered this gives 25.
        full = static_cast<unsigned>(uint64_t(m_Stream->count) * 100 / m_Stream->capacity);
        empty = m_Stream->count == 0 && !m_Stream->eof;
    }
    if (percent != nullptr)
        *percent = full;
    if (starving != nullptr)
        *starving = empty;
    if (diskBusy != nullptr)
        *diskBusy = open == FMOD_OPENSTATE_LOADING;
    return FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Until the state is READY the loader may still be filling the sub-sound array, so neither the
    // count nor the entries are given out. A failed open also answers FMOD_ERR_NOTREADY.
    if (m_OpenState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    *count = m_SubSoundCount;
    return FMOD_OK;
}

FMOD_RESULT Sound::getSubSound(int index, Sound** subSound)
{
    if (subSound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subSound = nullptr;
    if (m_OpenState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (index < 0 || index >= m_SubSoundCount)
        return FMOD_ERR_INVALID_PARAM;
    *subSound = m_SubSounds[index];
    return FMOD_OK;
}

// Only PCM frames are accepted as the unit. Equal start and end pass the check; a start after the
// end is refused and the old points stay.
FMOD_RESULT Sound::setLoopPoints(unsigned start, FMOD_TIMEUNIT startUnit, unsigned end, FMOD_TIMEUNIT endUnit)
{
    FMOD_FAULT("Sound::setLoopPoints");
    if (startUnit != FMOD_TIMEUNIT_PCM || endUnit != FMOD_TIMEUNIT_PCM || start > end)
        return FMOD_ERR_INVALID_PARAM;
    m_LoopStart = start;
    m_LoopEnd = end;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned* start, FMOD_TIMEUNIT startUnit, unsigned* end, FMOD_TIMEUNIT endUnit)
{
    if (start == nullptr || end == nullptr || startUnit != FMOD_TIMEUNIT_PCM || endUnit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    *start = m_LoopStart;
    *end = m_LoopEnd;
    return FMOD_OK;
}
}

namespace PlatformAudioTesting
{
void HoldLoads(bool hold)
{
    {
        // Changing the flag under the lock keeps a loader from missing the change between testing
        // it and going to sleep.
        std::lock_guard<std::mutex> guard(FMOD::s_HoldLock);
        FMOD::s_HoldLoads = hold;
    }
    FMOD::s_HoldChanged.notify_all();
}
}
