// Opening sounds: files and memory through libsndfile's virtual files (decoded whole, kept
// encoded, or left open for a stream), user sounds through the create info's PCM callbacks,
// chained Ogg files through libvorbisfile (one stream per link) and tracker modules through
// libopenmpt; resampling through libsamplerate and the capture file. The libraries are opened on
// first use.
#include <samplerate.h>
#include <sndfile.h>
#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "Platform/Audio/PlatformAudioInternal.h"
#include "Platform/Library/PlatformLibrary.h"

namespace FMOD
{
namespace
{
// Each library object holds only a name until an Open call. s_SndFile and s_SampleRate are opened
// together by OpenSoundLibraries, while s_VorbisFile and s_OpenMPT are opened inside their own
// decode functions, so a host without those two can still open other sounds.
PlatformLibrary s_SndFile("libsndfile.so.1");
PlatformLibrary s_SampleRate("libsamplerate.so.0");
PlatformLibrary s_VorbisFile("libvorbisfile.so.3");
PlatformLibrary s_OpenMPT("libopenmpt.so.0");

// Typed from the library headers through decltype, which does not evaluate its operand, so no
// link-time dependency arises. These start null and are filled by the Bind functions below;
// calling one before its library has been opened jumps through a null pointer.
decltype(&sf_open_virtual) p_sf_open_virtual;
decltype(&sf_open) p_sf_open;
decltype(&sf_readf_float) p_sf_readf_float;
decltype(&sf_writef_float) p_sf_writef_float;
decltype(&sf_close) p_sf_close;
decltype(&sf_seek) p_sf_seek;
decltype(&src_new) p_src_new;
decltype(&src_delete) p_src_delete;
decltype(&src_process) p_src_process;
decltype(&ov_open_callbacks) p_ov_open_callbacks;
decltype(&ov_streams) p_ov_streams;
decltype(&ov_info) p_ov_info;
decltype(&ov_read_float) p_ov_read_float;
decltype(&ov_clear) p_ov_clear;
decltype(&ov_raw_seek) p_ov_raw_seek;
decltype(&openmpt_module_create_from_memory2) p_openmpt_module_create_from_memory2;
decltype(&openmpt_module_destroy) p_openmpt_module_destroy;
decltype(&openmpt_module_set_repeat_count) p_openmpt_module_set_repeat_count;
decltype(&openmpt_module_read_interleaved_float_stereo) p_openmpt_module_read_interleaved_float_stereo;

// Passed to PlatformLibrary::Open to fill the pointers above. The && chain stops at the first
// symbol that cannot be bound, so success means the whole set is usable.
bool BindSndFile(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(p_sf_open_virtual, "sf_open_virtual", error) && library.Bind(p_sf_open, "sf_open", error) &&
        library.Bind(p_sf_readf_float, "sf_readf_float", error) && library.Bind(p_sf_writef_float, "sf_writef_float", error) &&
        library.Bind(p_sf_close, "sf_close", error) && library.Bind(p_sf_seek, "sf_seek", error);
}

bool BindVorbisFile(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(p_ov_open_callbacks, "ov_open_callbacks", error) && library.Bind(p_ov_streams, "ov_streams", error) &&
        library.Bind(p_ov_info, "ov_info", error) && library.Bind(p_ov_read_float, "ov_read_float", error) &&
        library.Bind(p_ov_clear, "ov_clear", error) && library.Bind(p_ov_raw_seek, "ov_raw_seek", error);
}

bool BindOpenMPT(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(p_openmpt_module_create_from_memory2, "openmpt_module_create_from_memory2", error) &&
        library.Bind(p_openmpt_module_destroy, "openmpt_module_destroy", error) &&
        library.Bind(p_openmpt_module_set_repeat_count, "openmpt_module_set_repeat_count", error) &&
        library.Bind(p_openmpt_module_read_interleaved_float_stereo, "openmpt_module_read_interleaved_float_stereo", error);
}

bool BindSampleRate(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(p_src_new, "src_new", error) && library.Bind(p_src_delete, "src_delete", error) &&
        library.Bind(p_src_process, "src_process", error);
}

// Most channels and frames a sound may have: the decoder reads in pieces up to this, so a header
// that claims more does not make us allocate it.
constexpr int kMaxChannels = 8;
// Counts single values, not frames: 2^28 floats take 1 GiB, which is about 46 minutes of stereo at
// 48,000 Hz.
constexpr uint64_t kMaxSamples = uint64_t(1) << 28;
// Most bytes a compressed sample keeps in memory.
constexpr uint64_t kMaxEncodedBytes = uint64_t(256) << 20;

// A file reached through the open/close/read/seek callbacks, or a block of memory. A stream's
// file is read ahead in pieces of the stream buffer's size.
struct VirtualFile
{
    VirtualFile() = default;
    // Copying is forbidden because the destructor frees the buffer and closes the handle; a copy
    // would do both twice.
    VirtualFile(const VirtualFile&) = delete;
    VirtualFile& operator=(const VirtualFile&) = delete;
    // Closes the file only if `close` was set, which OpenFile does after the open callback has
    // succeeded. A memory block or a failed open therefore closes nothing. `memory` is borrowed
    // and is not freed here.
    ~VirtualFile()
    {
        FreeAudioMemory(buffer, FMOD_MEMORY_STREAM_FILE);
        if (close != nullptr)
            close(handle, userData);
    }

    // Non-null selects memory mode, in which the callbacks below stay null and must not be called.
    // The block has to outlive this object.
    const unsigned char* memory = nullptr;
    void* handle = nullptr;
    void* userData = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    // Length of the sound's bytes, not of the whole file: OpenFile sets it to the chosen byte
    // range.
    sf_count_t length = 0;
    // The position the decoding library sees, relative to `base`. It can differ from
    // `filePosition` because read-ahead moves the real file further on.
    sf_count_t position = 0;
    // Where the sound's bytes begin in the file (the create info's file offset).
    unsigned base = 0;
    // The read-ahead piece: `bufferCount` bytes of the file from `bufferStart`.
    unsigned char* buffer = nullptr;
    unsigned bufferSize = 0;
    sf_count_t bufferStart = 0;
    unsigned bufferCount = 0;
    // Where the callbacks' file stands, relative to `base`; -1 when not known.
    sf_count_t filePosition = 0;
};

sf_count_t VirtualLength(void* user) { return static_cast<VirtualFile*>(user)->length; }

// Shared by libsndfile directly and by libvorbisfile through VorbisSeek. A refused seek leaves
// `position` unchanged.
sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    VirtualFile& file = *static_cast<VirtualFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.length : 0;
    sf_count_t position = base + offset;
    // Seeking exactly to the end is allowed; the next read then gives 0. The upper bound exists
    // because the file callbacks take a 32-bit position.
    if (position < 0 || position > file.length || position > 0xFFFFFFFFll)
        return -1;
    // Without a read-ahead buffer the real file moves at once, so a failing callback is reported
    // as a failed seek. With a buffer only `position` changes: a short jump inside the loaded
    // piece costs no file access, and ReadFile seeks later if another piece is needed.
    if (file.memory == nullptr && file.buffer == nullptr)
    {
        if (file.seek(file.handle, file.base + static_cast<unsigned>(position), file.userData) != FMOD_OK)
            return -1;
        file.filePosition = position;
    }
    file.position = position;
    return position;
}

// Reads from the callbacks' file at `at`; the count read (0 on failure).
sf_count_t ReadFile(VirtualFile& file, sf_count_t at, void* buffer, sf_count_t count)
{
    // Sequential reads skip the seek callback, since the file already stands where the last read
    // ended.
    if (file.filePosition != at)
    {
        if (file.seek(file.handle, file.base + static_cast<unsigned>(at), file.userData) != FMOD_OK)
        {
            // `at` is not negative, so -1 cannot match it and the next read is forced to seek
            // again.
            file.filePosition = -1;
            return 0;
        }
        file.filePosition = at;
    }
    unsigned got = 0;
    FMOD_RESULT result = file.read(file.handle, buffer, static_cast<unsigned>(count), &got, file.userData);
    // A read that meets the end of the file still delivers bytes, so its count is kept. After
    // other errors the count is not to be relied on and becomes 0.
    if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        got = 0;
    // A callback may report more than it was asked for; without this clamp VirtualRead would take
    // bytes beyond the filled part of the buffer as data.
    if (got > count)
        got = static_cast<unsigned>(count);
    file.filePosition = at + got;
    return got;
}

// Serves a read from memory, straight from the callbacks, or through the read-ahead buffer,
// depending on which fields are set. It advances `position` by what it delivered; a short count
// means the end or a failed read.
sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user)
{
    VirtualFile& file = *static_cast<VirtualFile*>(user);
    sf_count_t left = file.length - file.position;
    // Keeps reads inside the sound's range even if the file goes on: with length 1000 and position
    // 990, a request for 100 bytes becomes 10.
    if (count > left)
        count = left;
    if (count <= 0)
        return 0;
    if (file.memory != nullptr)
    {
        memcpy(buffer, file.memory + file.position, static_cast<size_t>(count));
        file.position += count;
        return count;
    }
    // One callback call without buffering. It may return fewer bytes than asked, and callers see
    // that short count.
    if (file.buffer == nullptr)
    {
        sf_count_t got = ReadFile(file, file.position, buffer, count);
        file.position += got;
        return got;
    }
    unsigned char* out = static_cast<unsigned char*>(buffer);
    sf_count_t done = 0;
    while (done < count)
    {
        // Refill only when the position lies outside the loaded piece. An empty buffer has a count
        // of 0, so the first read lands here too.
        if (file.position < file.bufferStart || file.position >= file.bufferStart + file.bufferCount)
        {
            // The next piece of the file, never past the sound's bytes.
            const sf_count_t piece = std::min<sf_count_t>(file.bufferSize, file.length - file.position);
            file.bufferStart = file.position;
            file.bufferCount = static_cast<unsigned>(ReadFile(file, file.position, file.buffer, piece));
            // Nothing more could be read: leave with what was already copied instead of looping
            // for ever.
            if (file.bufferCount == 0)
                break;
        }
        const sf_count_t offset = file.position - file.bufferStart;
        // Takes what the piece still holds, then loops for the rest. With a 4096-byte piece
        // starting at 4096 and position 8000, a request for 500 bytes copies 192 from offset 3904,
        // reloads at 8192 and copies the other 308.
        const sf_count_t take = std::min<sf_count_t>(count - done, file.bufferCount - offset);
        memcpy(out + done, file.buffer + offset, static_cast<size_t>(take));
        done += take;
        file.position += take;
    }
    return done;
}

// The virtual files are opened for reading only; this fills the write slot of libsndfile's
// callback table.
sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VirtualTell(void* user) { return static_cast<VirtualFile*>(user)->position; }

// The plain file callbacks used when the host installs none.
FMOD_RESULT PlainOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    // Only regular files: opening a FIFO would block for ever.
    struct stat st;
    // A failing stat is not an answer here: fopen below then decides, and reports a missing file
    // as not found.
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode))
        return FMOD_ERR_FILE_BAD;
    FILE* file = fopen(name, "rb");
    if (file == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    // The size is found by seeking to the end. The return to the start matters, because OpenFile
    // assumes a freshly opened file stands at 0 and ReadFile skips the first seek on that basis.
    fseek(file, 0, SEEK_END);
    long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    *fileSize = size < 0 ? 0u : static_cast<unsigned>(size);
    *handle = file;
    return FMOD_OK;
}
FMOD_RESULT PlainClose(void* handle, void*) { return handle != nullptr && fclose(static_cast<FILE*>(handle)) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD; }
FMOD_RESULT PlainRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    size_t got = fread(buffer, 1, size, static_cast<FILE*>(handle));
    *read = static_cast<unsigned>(got);
    // A short read answers end of file but still sets the count, which ReadFile accepts as data.
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT PlainSeek(void* handle, unsigned position, void*) { return fseek(static_cast<FILE*>(handle), position, SEEK_SET) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD; }
}

// Must have succeeded before the libsndfile or libsamplerate pointers are used. OpenSound and
// OpenCaptureFile call it themselves; the resampler functions and OpenMemoryDecoder rely on an
// earlier call.
bool OpenSoundLibraries(std::string& error)
{
    return s_SndFile.Open(error, &BindSndFile) && s_SampleRate.Open(error, &BindSampleRate);
}

// Releases the sample memory the streams own and empties the list, so a failed decode leaves
// nothing behind for the next decoder to add to.
void FreeStreams(std::vector<DecodedStream>& streams)
{
    for (DecodedStream& stream : streams)
        FreeAudioMemory(stream.samples, FMOD_MEMORY_SAMPLEDATA);
    streams.clear();
}

namespace
{
// Follows fread's contract: the result counts whole items, not bytes. With size 4 and count 10, a
// read of 22 bytes answers 5. A size of 0 is answered early because of the division.
size_t VorbisRead(void* buffer, size_t size, size_t count, void* user)
{
    if (size == 0)
        return 0;
    return static_cast<size_t>(VirtualRead(buffer, static_cast<sf_count_t>(size * count), user)) / size;
}
// libvorbisfile expects 0 for success, not the new position that VirtualSeek returns.
int VorbisSeek(void* user, ogg_int64_t offset, int whence) { return VirtualSeek(offset, whence, user) < 0 ? -1 : 0; }
long VorbisTell(void* user) { return static_cast<long>(VirtualTell(user)); }

// Appends frames to a stream's sample memory, doubling it; false past the sample bound.
bool AppendFrames(DecodedStream& stream, uint64_t& capacity, float* const* channelData, long frames)
{
    // Counted in single values: 1000 stereo frames need 2000 more.
    const uint64_t needed = stream.sampleCount + uint64_t(frames) * uint64_t(stream.channels);
    if (needed > kMaxSamples)
        return false;
    if (needed > capacity)
    {
        // Takes the larger of the need and twice the old capacity, so repeated appends copy
        // little. With steps of 2000 values the capacity goes 2000, 4000, 8000; the third append
        // needs 6000 and leaves room for a fourth.
        capacity = std::min<uint64_t>(std::max<uint64_t>(needed, capacity * 2), kMaxSamples);
        stream.samples = static_cast<float*>(ReallocateAudioMemory(stream.samples, capacity * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
    }
    // libvorbisfile gives one array per channel, whereas the layer keeps samples interleaved: left
    // 0, right 0, left 1, right 1.
    for (long f = 0; f < frames; ++f)
    {
        for (int c = 0; c < stream.channels; ++c)
            stream.samples[stream.sampleCount++] = channelData[c][f];
    }
    return true;
}

// A chained Ogg Vorbis file: one stream per logical stream. Answers FMOD_ERR_FORMAT for a file of
// one link (libsndfile decodes those) or anything libvorbisfile refuses.
FMOD_RESULT DecodeChainedOgg(VirtualFile& file, std::vector<DecodedStream>& streams)
{
    // A missing libvorbisfile counts as "not chained", so the caller goes on to libsndfile. The
    // error text is dropped.
    std::string error;
    if (!s_VorbisFile.Open(error, &BindVorbisFile))
        return FMOD_ERR_FORMAT;
    // The close slot is null, so ov_clear leaves the VirtualFile open. The caller still owns it
    // and may hand it to libsndfile after a refusal.
    ov_callbacks callbacks = {&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
    OggVorbis_File vorbis;
    if (p_ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0)
        return FMOD_ERR_FORMAT;
    const long links = p_ov_streams(&vorbis);
    FMOD_RESULT result = FMOD_OK;
    // Opening scans every link and may leave the reader past the first: start from the top.
    if (links < 2 || links > 64 || p_ov_raw_seek(&vorbis, 0) != 0)
        result = FMOD_ERR_FORMAT;
    std::vector<uint64_t> capacities;
    // Creates one stream per link up front, in link order, so that the link number reported by the
    // read loop indexes both `streams` and `capacities`. Channels and rate may differ between
    // links, and one unsuitable link refuses the whole file.
    for (long link = 0; result == FMOD_OK && link < links; ++link)
    {
        vorbis_info* info = p_ov_info(&vorbis, static_cast<int>(link));
        if (info == nullptr || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1000 || info->rate > 192000)
            result = FMOD_ERR_FORMAT;
        else
        {
            DecodedStream stream;
            stream.channels = info->channels;
            stream.rate = static_cast<int>(info->rate);
            streams.push_back(stream);
            capacities.push_back(0);
        }
    }
    while (result == FMOD_OK)
    {
        float** pcm = nullptr;
        int link = 0;
        // Gives at most 4096 frames, all from one link, and sets `link` to the link they belong
        // to.
        long got = p_ov_read_float(&vorbis, &pcm, 4096, &link);
        if (got == 0)
            break;
        // A negative count is a gap or damage in the data. The index check keeps a link number
        // outside the prepared streams from being used.
        if (got < 0 || link < 0 || link >= static_cast<int>(streams.size()))
        {
            result = FMOD_ERR_FORMAT;
            break;
        }
        if (!AppendFrames(streams[static_cast<size_t>(link)], capacities[static_cast<size_t>(link)], pcm, got))
            result = FMOD_ERR_FORMAT;
    }
    // A link that gave no frames refuses the file, so on success each stream holds audio.
    for (const DecodedStream& stream : streams)
        result = result == FMOD_OK && stream.sampleCount == 0 ? FMOD_ERR_FORMAT : result;
    p_ov_clear(&vorbis);
    if (result != FMOD_OK)
        FreeStreams(streams);
    return result;
}

// The rate tracker modules are rendered at.
constexpr int kTrackerRate = 48000;
// Largest module file read into memory for the renderer.
constexpr sf_count_t kMaxTrackerBytes = sf_count_t(64) << 20;

// A tracker module (MOD, XM, IT, S3M) rendered once through libopenmpt into stereo floats.
FMOD_RESULT DecodeTracker(VirtualFile& file, std::vector<DecodedStream>& streams)
{
    std::string error;
    if (!s_OpenMPT.Open(error, &BindOpenMPT))
        return FMOD_ERR_PLUGIN_MISSING;
    // The size is checked before the vector below is allocated from it. The seek matters because
    // the magic check has already read from the file.
    if (file.length <= 0 || file.length > kMaxTrackerBytes || VirtualSeek(0, SEEK_SET, &file) != 0)
        return FMOD_ERR_FORMAT;
    std::vector<unsigned char> bytes(static_cast<size_t>(file.length));
    if (VirtualRead(bytes.data(), file.length, &file) != file.length)
        return FMOD_ERR_FORMAT;
    int failure = 0;
    openmpt_module* module = p_openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, &failure, nullptr, nullptr);
    if (module == nullptr)
        return FMOD_ERR_FORMAT;
    // Zero repeats means the module plays once. The loop below ends only when the renderer gives 0
    // frames or the sample bound is passed, so an endlessly repeating module would fill memory up
    // to the bound.
    p_openmpt_module_set_repeat_count(module, 0);
    DecodedStream stream;
    stream.channels = 2;
    stream.rate = kTrackerRate;
    uint64_t capacity = 0;
    // Room for 4096 stereo frames, the count asked for in each render call.
    std::vector<float> block(2 * 4096);
    FMOD_RESULT result = FMOD_OK;
    for (;;)
    {
        const size_t got = p_openmpt_module_read_interleaved_float_stereo(module, kTrackerRate, 4096, block.data());
        if (got == 0)
            break;
        // Same growth as AppendFrames, but the data is already interleaved and can be copied as a
        // block.
        const uint64_t needed = stream.sampleCount + uint64_t(got) * 2;
        if (needed > kMaxSamples)
        {
            result = FMOD_ERR_FORMAT;
            break;
        }
        if (needed > capacity)
        {
            capacity = std::min<uint64_t>(std::max<uint64_t>(needed, capacity * 2), kMaxSamples);
            stream.samples = static_cast<float*>(ReallocateAudioMemory(stream.samples, capacity * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
        }
        memcpy(stream.samples + stream.sampleCount, block.data(), got * 2 * sizeof(float));
        stream.sampleCount = needed;
    }
    p_openmpt_module_destroy(module);
    if (result == FMOD_OK && stream.sampleCount == 0)
        result = FMOD_ERR_FORMAT;
    // `stream` has no destructor call to rely on here: either its memory is freed or ownership
    // passes to `streams`.
    if (result != FMOD_OK)
        FreeAudioMemory(stream.samples, FMOD_MEMORY_SAMPLEDATA);
    else
        streams.push_back(stream);
    return result;
}

// Compares the create info's suggested type with the values that send a sound to DecodeTracker.
bool IsTrackerType(int type) { return type == 10 || type == 12 || type == 17 || type == 21; }

// A file or memory through libsndfile; the decoder owns its file.
struct SndFileDecoder : Decoder
{
    // The library handle is closed first because it holds a pointer to `file` for its callbacks.
    // `sound` is null when the open was refused, and then only the file is freed.
    ~SndFileDecoder() override
    {
        if (sound != nullptr)
            p_sf_close(sound);
        delete file;
    }
    // Counts are in frames, so `out` needs room for count times channels floats. 0 is the end of
    // the sound.
    long Read(float* out, long count) override
    {
        const sf_count_t got = p_sf_readf_float(sound, out, count);
        return got < 0 ? kReadFailed : static_cast<long>(got);
    }
    bool Seek(uint64_t frame) override { return p_sf_seek(sound, static_cast<sf_count_t>(frame), SEEK_SET) >= 0; }

    VirtualFile* file = nullptr;
    SNDFILE* sound = nullptr;
};

// Takes the file; null (and the file freed) when libsndfile refuses it or its format is beyond
// what the layer mixes.
SndFileDecoder* OpenSndFile(VirtualFile* file)
{
    SndFileDecoder* decoder = new SndFileDecoder();
    // Ownership passes before anything can fail, so deleting the decoder is enough to free the
    // file on refusal.
    decoder->file = file;
    SF_VIRTUAL_IO io = {&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    // libsndfile expects the format field to be zero when it is to detect the format of a file
    // opened for reading.
    SF_INFO info = {};
    decoder->sound = p_sf_open_virtual(&io, SFM_READ, &info, file);
    if (decoder->sound == nullptr || info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1000 || info.samplerate > 192000)
    {
        delete decoder;
        return nullptr;
    }
    decoder->channels = info.channels;
    decoder->rate = info.samplerate;
    // An unknown or negative length becomes 0. DecodeAll copes with that by growing, while a
    // compressed sample is refused.
    decoder->frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    return decoder;
}

// A user sound: the create info's callbacks give PCM of its format, converted to floats.
struct UserDecoder : Decoder
{
    long Read(float* out, long count) override
    {
        // `position` may lie past the end after a Seek; the min keeps the unsigned subtraction
        // from wrapping, so the read gives 0 instead.
        const uint64_t left = frames - std::min(position, frames);
        if (static_cast<uint64_t>(count) > left)
            count = static_cast<long>(left);
        if (count <= 0)
            return 0;
        const size_t values = static_cast<size_t>(count) * static_cast<size_t>(channels);
        // The callback fills `raw` in the user's format. The vector is kept between calls so that
        // equal-sized reads need no new allocation.
        raw.resize(values * static_cast<size_t>(bytesPerSample));
        const FMOD_RESULT result = read(owner, raw.data(), static_cast<unsigned>(raw.size()));
        // Not ready is kept apart from the end and from failure so that the reader can tell them
        // apart. None of these three moves `position`, so a retry asks for the same frames.
        if (result == FMOD_ERR_NOTREADY)
            return kReadNotReady;
        if (result == FMOD_ERR_FILE_EOF)
            return 0;
        if (result != FMOD_OK)
            return kReadFailed;
        if (bytesPerSample == 4)
            memcpy(out, raw.data(), values * sizeof(float));
        else
        {
            for (size_t i = 0; i < values; ++i)
            {
                int16_t value;
                // memcpy avoids an unaligned int16_t access. Dividing by 32768 maps -32768 to -1.0
                // and 16384 to 0.5; the largest value, 32767, stays just below 1.0.
                memcpy(&value, raw.data() + 2 * i, 2);
                out[i] = static_cast<float>(value) / 32768.0f;
            }
        }
        // The callback reports no count, so a successful call is taken to have filled the whole
        // request.
        position += static_cast<uint64_t>(count);
        return count;
    }
    bool Seek(uint64_t frame) override
    {
        // The callback is optional: without one only the frame counter moves. If it fails,
        // `position` stays as it was.
        if (setPosition != nullptr && setPosition(owner, 0, static_cast<unsigned>(frame), FMOD_TIMEUNIT_PCM) != FMOD_OK)
            return false;
        position = frame;
        return true;
    }

    Sound* owner = nullptr;
    FMOD_SOUND_PCMREADCALLBACK read = nullptr;
    FMOD_SOUND_PCMSETPOSCALLBACK setPosition = nullptr;
    int bytesPerSample = 0;
    uint64_t position = 0;
    std::vector<unsigned char> raw;
};

// Validates the create info and builds the decoder; no PCM is requested yet. On success the caller
// owns `decoder`, on failure it stays null or is reset to null.
FMOD_RESULT OpenUser(Sound& owner, const FMOD_CREATESOUNDEXINFO* exinfo, UserDecoder*& decoder)
{
    if (exinfo == nullptr || exinfo->pcmreadcallback == nullptr || exinfo->length == 0)
        return FMOD_ERR_INVALID_PARAM;
    // Only 16-bit and float PCM are taken; 0 marks other formats and is refused below, before it
    // could be used as a divisor.
    const int bytesPerSample = exinfo->format == FMOD_SOUND_FORMAT_PCM16 ? 2 : exinfo->format == FMOD_SOUND_FORMAT_PCMFLOAT ? 4 : 0;
    if (bytesPerSample == 0 || exinfo->numchannels < 1 || exinfo->numchannels > kMaxChannels || exinfo->defaultfrequency < 1000 ||
        exinfo->defaultfrequency > 192000)
        return FMOD_ERR_FORMAT;
    decoder = new UserDecoder();
    decoder->owner = &owner;
    decoder->read = exinfo->pcmreadcallback;
    decoder->setPosition = exinfo->pcmsetposcallback;
    decoder->bytesPerSample = bytesPerSample;
    decoder->channels = exinfo->numchannels;
    decoder->rate = exinfo->defaultfrequency;
    // `length` is in bytes and a trailing partial frame is dropped: 352,800 bytes of stereo PCM16
    // give 352800 / 4 = 88,200 frames. A length shorter than one frame gives 0 and is refused
    // below.
    decoder->frames = exinfo->length / (static_cast<unsigned>(bytesPerSample) * static_cast<unsigned>(exinfo->numchannels));
    // One read fills the decode buffer: its frames, or 16,384 bytes of the format.
    const long frames = exinfo->decodebuffersize != 0 ? static_cast<long>(exinfo->decodebuffersize) : 16384 / (bytesPerSample * exinfo->numchannels);
    // Stereo PCM16 without a decode buffer size gives 16384 / 4 = 4096 frames. The clamp keeps a
    // read between 1 and 65,536 frames.
    decoder->chunkFrames = std::clamp<long>(frames, 1, 1 << 16);
    if (decoder->frames == 0)
    {
        delete decoder;
        decoder = nullptr;
        return FMOD_ERR_FORMAT;
    }
    return FMOD_OK;
}

// Every frame of a decoder into sample memory: room for what it claims, bounded by what its input
// can plausibly hold (`inputBytes`, 0 when it has no file), grown in place when it gives more.
FMOD_RESULT DecodeAll(Decoder& decoder, uint64_t inputBytes, DecodedStream& stream)
{
    // From here capacities and counts are in single values, while `chunkFrames` and Read work in
    // frames.
    const uint64_t channels = static_cast<uint64_t>(decoder.channels);
    const uint64_t claimed = decoder.frames * channels;
    uint64_t capacity = std::min<uint64_t>(claimed, kMaxSamples);
    if (inputBytes != 0)
        capacity = std::min<uint64_t>(capacity, inputBytes * 64);
    // A file's length may be an estimate (a download in progress): start small, grow with what is
    // actually decoded.
    capacity = std::min<uint64_t>(capacity, uint64_t(1) << 20);
    // There must be room for at least one full read, even when the decoder claims no length at
    // all.
    capacity = std::max<uint64_t>(capacity, static_cast<uint64_t>(decoder.chunkFrames) * channels);
    float* buffer = static_cast<float*>(AllocateAudioMemory(capacity * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
    uint64_t count = 0;
    FMOD_RESULT result = FMOD_OK;
    for (;;)
    {
        // Grows whenever a full chunk no longer fits. A stereo user sound of 100,000 frames with
        // 4096-frame chunks starts at 200,000 values; after 24 reads 3392 are left, less than
        // 8192, so it doubles to 400,000 and the last 1696 frames follow.
        if (capacity - count < static_cast<uint64_t>(decoder.chunkFrames) * channels)
        {
            if (capacity >= kMaxSamples)
            {
                result = FMOD_ERR_FORMAT;
                break;
            }
            capacity = std::min<uint64_t>(capacity * 2, kMaxSamples);
            buffer = static_cast<float*>(ReallocateAudioMemory(buffer, capacity * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
        }
        // At the sample bound doubling may leave less room than a chunk, so the request is cut to
        // whole frames that fit.
        const long room = static_cast<long>(std::min<uint64_t>((capacity - count) / channels, static_cast<uint64_t>(decoder.chunkFrames)));
        if (room == 0)
        {
            result = FMOD_ERR_FORMAT;
            break;
        }
        const long got = decoder.Read(buffer + count, room);
        if (got == 0)
            break;
        if (got < 0)
        {
            // A user source that is not ready, or failed: what it gave so far is the sound.
            if (got == Decoder::kReadFailed && count == 0)
                result = FMOD_ERR_FORMAT;
            break;
        }
        count += uint64_t(got) * channels;
    }
    if (result == FMOD_OK && count == 0)
        result = FMOD_ERR_FORMAT;
    if (result != FMOD_OK)
    {
        FreeAudioMemory(buffer, FMOD_MEMORY_SAMPLEDATA);
        return result;
    }
    // Ownership of the buffer moves to `stream`, which later goes through FreeStreams or to the
    // sound. `sampleCount` is what was decoded, not the capacity.
    stream.samples = buffer;
    stream.sampleCount = count;
    stream.channels = decoder.channels;
    stream.rate = decoder.rate;
    return FMOD_OK;
}

// Opens the sound's bytes: a file through the callbacks (the create info's or the installed
// ones), limited to the create info's byte range, or memory.
FMOD_RESULT OpenFile(SystemImpl& impl, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, VirtualFile& file)
{
    if (mode & FMOD_OPENMEMORY)
    {
        // A memory block carries no size of its own, so the create info must give it. The block is
        // only pointed to here; OpenSound copies it when the sound is a stream.
        if (exinfo == nullptr || exinfo->length == 0)
            return FMOD_ERR_INVALID_PARAM;
        file.memory = reinterpret_cast<const unsigned char*>(nameOrData);
        file.length = exinfo->length;
        return FMOD_OK;
    }
    // Whether an open callback is installed decides the whole set, so a host's handle is not
    // passed to a plain function.
    FMOD_FILE_OPENCALLBACK open = impl.fileOpen ? impl.fileOpen : &PlainOpen;
    FMOD_FILE_CLOSECALLBACK close = impl.fileOpen ? impl.fileClose : &PlainClose;
    file.read = impl.fileOpen ? impl.fileRead : &PlainRead;
    file.seek = impl.fileOpen ? impl.fileSeek : &PlainSeek;
    // The create info's own callbacks take precedence over the installed ones, again as a complete
    // set.
    if (exinfo != nullptr && exinfo->useropen != nullptr)
    {
        open = exinfo->useropen;
        close = exinfo->userclose;
        file.read = exinfo->userread;
        file.seek = exinfo->userseek;
        file.userData = exinfo->userdata;
    }
    // Checked before opening, because a file opened without a usable close could not be released.
    if (open == nullptr || close == nullptr || file.read == nullptr || file.seek == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    unsigned size = 0;
    // The open callback also gets the address of `userData` and may replace it; the later calls
    // pass whatever it left there.
    FMOD_RESULT result = open(nameOrData, 0, &size, &file.handle, &file.userData);
    if (result != FMOD_OK)
        return result;
    // From here the VirtualFile's destructor closes the handle, which covers the error returns
    // below.
    file.close = close;
    // A byte range of the file: it must lie inside the file, else nothing is read.
    const uint64_t offset = exinfo != nullptr ? exinfo->fileoffset : 0;
    // A length of 0 means the rest of the file: size 1000 with offset 200 gives 800. An explicit
    // length of 900 there exceeds 800 and is refused. The offset is compared first because size -
    // offset would wrap around for a larger offset.
    const uint64_t length = exinfo != nullptr && exinfo->length != 0 ? exinfo->length : (offset <= size ? size - offset : 0);
    // The file is there: a range past its end means it is cut short.
    if (offset > size || length > size - offset)
        return FMOD_ERR_FILE_EOF;
    if (offset != 0 && file.seek(file.handle, static_cast<unsigned>(offset), file.userData) != FMOD_OK)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    file.base = static_cast<unsigned>(offset);
    // Positions are relative to `base`, so after the seek above the file stands at 0.
    file.filePosition = 0;
    file.length = static_cast<sf_count_t>(length);
    return FMOD_OK;
}

// The sound's bytes read into sample memory, grown with what arrives (a file's length may be an
// estimate) and bounded.
FMOD_RESULT ReadEncoded(VirtualFile& file, OpenedSound& opened)
{
    // Leaves the bytes in `opened`, which owns them from then on; on failure it sets nothing there
    // and frees what it had read.
    if (VirtualSeek(0, SEEK_SET, &file) != 0)
        return FMOD_ERR_FORMAT;
    size_t capacity = 0;
    size_t size = 0;
    unsigned char* bytes = nullptr;
    for (;;)
    {
        if (size == capacity)
        {
            if (capacity >= kMaxEncodedBytes)
                break;
            // Starts at 64 KiB and doubles up to the bound: 65,536, 131,072, 262,144 and so on.
            // Reading stops at the bound with what has been read.
            capacity = std::min<size_t>(capacity == 0 ? 65536 : capacity * 2, kMaxEncodedBytes);
            bytes = static_cast<unsigned char*>(ReallocateAudioMemory(bytes, capacity, FMOD_MEMORY_SAMPLEDATA));
        }
        const sf_count_t got = VirtualRead(bytes + size, static_cast<sf_count_t>(capacity - size), &file);
        // The end and a failed read look alike here; both keep the bytes that have arrived.
        if (got <= 0)
            break;
        size += static_cast<size_t>(got);
    }
    if (size == 0)
    {
        FreeAudioMemory(bytes, FMOD_MEMORY_SAMPLEDATA);
        return FMOD_ERR_FORMAT;
    }
    opened.encoded = bytes;
    opened.encodedSize = size;
    return FMOD_OK;
}

// Chained Ogg files and tracker modules, decoded whole; FMOD_ERR_FORMAT when it is neither (and
// the file is back at its start).
FMOD_RESULT DecodeWholeKinds(VirtualFile& file, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, OpenedSound& opened, bool& done)
{
    // `done` tells the caller whether a decoder was chosen here. It is also set when the tracker
    // decoder fails, so that libsndfile does not try the file after it.
    done = false;
    unsigned char magic[4] = {};
    // Only files with the Ogg mark are offered to libvorbisfile. A refusal is not an error: it
    // falls through to the rewind below, and DecodeChainedOgg has already emptied the stream list.
    if (VirtualRead(magic, 4, &file) == 4 && memcmp(magic, "OggS", 4) == 0 && VirtualSeek(0, SEEK_SET, &file) == 0 &&
        DecodeChainedOgg(file, opened.streams) == FMOD_OK)
    {
        done = true;
        return FMOD_OK;
    }
    if (VirtualSeek(0, SEEK_SET, &file) != 0)
        return FMOD_ERR_FORMAT;
    // Modules are asked for (accurate time, or a tracker type suggested): no other decoder tries them.
    if ((mode & FMOD_ACCURATETIME) || (exinfo != nullptr && IsTrackerType(exinfo->suggestedsoundtype)))
    {
        done = true;
        return DecodeTracker(file, opened.streams);
    }
    return FMOD_OK;
}
}

// Borrows the bytes: they must stay valid until the returned decoder is deleted. Null when
// libsndfile refuses them. OpenSoundLibraries must have succeeded before.
Decoder* OpenMemoryDecoder(const unsigned char* bytes, size_t size)
{
    VirtualFile* file = new VirtualFile();
    file->memory = bytes;
    file->length = static_cast<sf_count_t>(size);
    return OpenSndFile(file);
}

// Fills `opened` in one of three ways: decoded `streams`, a live `decoder` for a stream, or
// `encoded` bytes with an `info` decoder for a compressed sample. Chained Ogg files and modules
// end up in `streams` even when a stream or compressed sample was asked for. On failure the file,
// decoders and buffers created here are released.
FMOD_RESULT OpenSound(SystemImpl& impl, Sound& owner, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, OpenedSound& opened)
{
    std::string error;
    if (!OpenSoundLibraries(error))
        return FMOD_ERR_PLUGIN_MISSING;

    if (mode & FMOD_OPENUSER)
    {
        UserDecoder* user = nullptr;
        FMOD_RESULT result = OpenUser(owner, exinfo, user);
        if (result != FMOD_OK)
            return result;
        // A user stream reads nothing yet; the callback is first called when the decoder is read.
        if (mode & FMOD_CREATESTREAM)
        {
            opened.decoder = user;
            return FMOD_OK;
        }
        // A sample: read whole now, on the calling thread.
        DecodedStream stream;
        // 0 input bytes, since there is no file size to bound the claimed length with.
        result = DecodeAll(*user, 0, stream);
        delete user;
        if (result == FMOD_OK)
            opened.streams.push_back(stream);
        return result;
    }
    if (nameOrData == nullptr)
        return FMOD_ERR_INVALID_PARAM;

    VirtualFile* file = new VirtualFile();
    FMOD_RESULT result = OpenFile(impl, nameOrData, mode, exinfo, *file);
    // The stream flag wins when both it and the compressed flag are set.
    const bool stream = (mode & FMOD_CREATESTREAM) != 0;
    const bool compressed = !stream && (mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0;
    if (result == FMOD_OK && (compressed || (stream && file->memory != nullptr)))
    {
        // The bytes are kept (memory given to a stream is copied: the caller may free it).
        result = ReadEncoded(*file, opened);
        // The copy is complete, so the source is closed now and decoding continues from
        // `opened.encoded`. If ReadEncoded failed, the replacement is an empty file that the error
        // branch below deletes.
        delete file;
        file = new VirtualFile();
        file->memory = opened.encoded;
        file->length = static_cast<sf_count_t>(opened.encodedSize);
    }
    else if (result == FMOD_OK && stream)
    {
        // Only streams from a file get the read-ahead buffer. It is attached before the first
        // read, so the format checks go through it too.
        file->bufferSize = impl.streamBufferBytes;
        file->buffer = static_cast<unsigned char*>(AllocateAudioMemory(file->bufferSize, FMOD_MEMORY_STREAM_FILE));
    }
    bool done = false;
    if (result == FMOD_OK)
        result = DecodeWholeKinds(*file, mode, exinfo, opened, done);
    if (result != FMOD_OK || done)
    {
        // Decoded whole: the bytes are not needed.
        delete file;
        FreeAudioMemory(opened.encoded, FMOD_MEMORY_SAMPLEDATA);
        opened.encoded = nullptr;
        opened.encodedSize = 0;
        if (result != FMOD_OK)
            FreeStreams(opened.streams);
        return result;
    }
    // Taken before OpenSndFile, which frees the file when it refuses it.
    const uint64_t inputBytes = static_cast<uint64_t>(file->length);
    SndFileDecoder* decoder = OpenSndFile(file);
    if (decoder == nullptr)
        result = FMOD_ERR_FORMAT;
    else if (stream)
        opened.decoder = decoder;
    else if (compressed)
    {
        // A compressed sample needs a known length that fits in 32 bits. The decoder is stored in
        // `opened.info` even when it fails this test, so that the cleanup below deletes it.
        if (decoder->frames == 0 || decoder->frames > 0xFFFFFFFFu)
            result = FMOD_ERR_FORMAT;
        opened.info = decoder;
    }
    else
    {
        DecodedStream whole;
        result = DecodeAll(*decoder, inputBytes, whole);
        // The samples are in `whole` now; deleting the decoder also closes the file.
        delete decoder;
        if (result == FMOD_OK)
            opened.streams.push_back(whole);
    }
    if (result != FMOD_OK)
    {
        // Decoders go before the encoded bytes, because their virtual file may point into them.
        delete opened.info;
        opened.info = nullptr;
        delete opened.decoder;
        opened.decoder = nullptr;
        FreeAudioMemory(opened.encoded, FMOD_MEMORY_SAMPLEDATA);
        opened.encoded = nullptr;
        opened.encodedSize = 0;
    }
    return result;
}

void* CreateResampler(int channels)
{
    int error = 0;
    // Channel count is fixed for the resampler's life. The result is null when libsamplerate
    // cannot create it; the error code is not passed on.
    return p_src_new(SRC_SINC_FASTEST, channels, &error);
}

void DestroyResampler(void* resampler)
{
    if (resampler != nullptr)
        p_src_delete(static_cast<SRC_STATE*>(resampler));
}

// `ratio` is output rate over input rate, so 24,000 to 48,000 Hz is 2.0. Counts are in frames. The
// library may take only part of the input, so the caller must carry on from `used`.
void Resample(void* resampler, const float* input, long inputFrames, float* output, long outputFrames, double ratio, bool endOfInput, long& used, long& produced)
{
    SRC_DATA data = {};
    data.data_in = input;
    data.input_frames = inputFrames;
    data.data_out = output;
    data.output_frames = outputFrames;
    data.end_of_input = endOfInput ? 1 : 0;
    data.src_ratio = ratio;
    if (p_src_process(static_cast<SRC_STATE*>(resampler), &data) != 0)
    {
        // On an error the input is reported as consumed with nothing produced, so a caller that
        // advances by `used` moves on instead of offering the same frames for ever.
        used = inputFrames;
        produced = 0;
        return;
    }
    used = data.input_frames_used;
    produced = data.output_frames_gen;
}

// Returns null when the libraries or the file cannot be opened. The file is a WAV of 32-bit
// floats, so the mixer's values are stored without conversion to integers.
void* OpenCaptureFile(const char* path, int rate, int channels)
{
    std::string error;
    if (!OpenSoundLibraries(error))
        return nullptr;
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    return p_sf_open(path, SFM_WRITE, &info);
}

void WriteCaptureFile(void* file, const float* samples, unsigned frames)
{
    // The count is in frames: `samples` must hold frames times the channel count given at opening,
    // interleaved.
    p_sf_writef_float(static_cast<SNDFILE*>(file), samples, frames);
}

// Closing lets libsndfile finish the file, including the lengths in the WAV header. Null, as from
// a failed OpenCaptureFile, is accepted.
void CloseCaptureFile(void* file)
{
    if (file != nullptr)
        p_sf_close(static_cast<SNDFILE*>(file));
}
}
