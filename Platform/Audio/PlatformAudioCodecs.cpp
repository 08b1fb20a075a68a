// Decoding through libsndfile's virtual files (chained Ogg files through libvorbisfile, one
// stream per link), resampling through libsamplerate and the capture file; the libraries are
// opened on first use.
#include <samplerate.h>
#include <sndfile.h>
#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/Audio/PlatformAudioInternal.h"
#include "Platform/Library/PlatformLibrary.h"

namespace FMOD
{
namespace
{
PlatformLibrary s_SndFile("libsndfile.so.1");
PlatformLibrary s_SampleRate("libsamplerate.so.0");
PlatformLibrary s_VorbisFile("libvorbisfile.so.3");
PlatformLibrary s_OpenMPT("libopenmpt.so.0");

decltype(&sf_open_virtual) p_sf_open_virtual;
decltype(&sf_open) p_sf_open;
decltype(&sf_readf_float) p_sf_readf_float;
decltype(&sf_writef_float) p_sf_writef_float;
decltype(&sf_close) p_sf_close;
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

bool BindSndFile(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(p_sf_open_virtual, "sf_open_virtual", error) && library.Bind(p_sf_open, "sf_open", error) &&
        library.Bind(p_sf_readf_float, "sf_readf_float", error) && library.Bind(p_sf_writef_float, "sf_writef_float", error) &&
        library.Bind(p_sf_close, "sf_close", error);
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
constexpr uint64_t kMaxSamples = uint64_t(1) << 28;

// A file reached through the open/close/read/seek callbacks, or a block of memory.
struct VirtualFile
{
    const unsigned char* memory = nullptr;
    void* handle = nullptr;
    void* userData = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
    sf_count_t length = 0;
    sf_count_t position = 0;
    // Where the sound's bytes begin in the file (the create info's file offset).
    unsigned base = 0;
};

sf_count_t VirtualLength(void* user) { return static_cast<VirtualFile*>(user)->length; }

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user)
{
    VirtualFile& file = *static_cast<VirtualFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.length : 0;
    sf_count_t position = base + offset;
    if (position < 0 || position > file.length || position > 0xFFFFFFFFll)
        return -1;
    if (file.memory == nullptr && file.seek(file.handle, file.base + static_cast<unsigned>(position), file.userData) != FMOD_OK)
        return -1;
    file.position = position;
    return position;
}

sf_count_t VirtualRead(void* buffer, sf_count_t count, void* user)
{
    VirtualFile& file = *static_cast<VirtualFile*>(user);
    sf_count_t left = file.length - file.position;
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
    unsigned got = 0;
    FMOD_RESULT result = file.read(file.handle, buffer, static_cast<unsigned>(count), &got, file.userData);
    if (result != FMOD_OK && result != FMOD_ERR_FILE_EOF)
        return 0;
    if (got > count)
        got = static_cast<unsigned>(count);
    file.position += got;
    return got;
}

sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VirtualTell(void* user) { return static_cast<VirtualFile*>(user)->position; }

// The plain file callbacks used when the host installs none.
FMOD_RESULT PlainOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    FILE* file = fopen(name, "rb");
    if (file == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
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
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT PlainSeek(void* handle, unsigned position, void*) { return fseek(static_cast<FILE*>(handle), position, SEEK_SET) == 0 ? FMOD_OK : FMOD_ERR_FILE_BAD; }
}

bool OpenSoundLibraries(std::string& error)
{
    return s_SndFile.Open(error, &BindSndFile) && s_SampleRate.Open(error, &BindSampleRate);
}

namespace
{
size_t VorbisRead(void* buffer, size_t size, size_t count, void* user)
{
    if (size == 0)
        return 0;
    return static_cast<size_t>(VirtualRead(buffer, static_cast<sf_count_t>(size * count), user)) / size;
}
int VorbisSeek(void* user, ogg_int64_t offset, int whence) { return VirtualSeek(offset, whence, user) < 0 ? -1 : 0; }
long VorbisTell(void* user) { return static_cast<long>(VirtualTell(user)); }

void FreeStreams(std::vector<DecodedStream>& streams)
{
    for (DecodedStream& stream : streams)
        FreeAudioMemory(stream.samples, FMOD_MEMORY_SAMPLEDATA);
    streams.clear();
}

// Appends frames to a stream's sample memory, doubling it; false past the sample bound.
bool AppendFrames(DecodedStream& stream, uint64_t& capacity, float* const* channelData, long frames)
{
    const uint64_t needed = stream.sampleCount + uint64_t(frames) * uint64_t(stream.channels);
    if (needed > kMaxSamples)
        return false;
    if (needed > capacity)
    {
        capacity = std::min<uint64_t>(std::max<uint64_t>(needed, capacity * 2), kMaxSamples);
        stream.samples = static_cast<float*>(ReallocateAudioMemory(stream.samples, capacity * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
    }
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
    std::string error;
    if (!s_VorbisFile.Open(error, &BindVorbisFile))
        return FMOD_ERR_FORMAT;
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
        long got = p_ov_read_float(&vorbis, &pcm, 4096, &link);
        if (got == 0)
            break;
        if (got < 0 || link < 0 || link >= static_cast<int>(streams.size()))
        {
            result = FMOD_ERR_FORMAT;
            break;
        }
        if (!AppendFrames(streams[static_cast<size_t>(link)], capacities[static_cast<size_t>(link)], pcm, got))
            result = FMOD_ERR_FORMAT;
    }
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
    if (file.length <= 0 || file.length > kMaxTrackerBytes || VirtualSeek(0, SEEK_SET, &file) != 0)
        return FMOD_ERR_FORMAT;
    std::vector<unsigned char> bytes(static_cast<size_t>(file.length));
    if (VirtualRead(bytes.data(), file.length, &file) != file.length)
        return FMOD_ERR_FORMAT;
    int failure = 0;
    openmpt_module* module = p_openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, &failure, nullptr, nullptr);
    if (module == nullptr)
        return FMOD_ERR_FORMAT;
    p_openmpt_module_set_repeat_count(module, 0);
    DecodedStream stream;
    stream.channels = 2;
    stream.rate = kTrackerRate;
    uint64_t capacity = 0;
    std::vector<float> block(2 * 4096);
    FMOD_RESULT result = FMOD_OK;
    for (;;)
    {
        const size_t got = p_openmpt_module_read_interleaved_float_stereo(module, kTrackerRate, 4096, block.data());
        if (got == 0)
            break;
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
    if (result != FMOD_OK)
        FreeAudioMemory(stream.samples, FMOD_MEMORY_SAMPLEDATA);
    else
        streams.push_back(stream);
    return result;
}

bool IsTrackerType(int type) { return type == 10 || type == 12 || type == 17 || type == 21; }
}

FMOD_RESULT DecodeSound(SystemImpl& impl, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, std::vector<DecodedStream>& streams)
{
    streams.clear();
    std::string error;
    if (!OpenSoundLibraries(error))
        return FMOD_ERR_PLUGIN_MISSING;
    if (nameOrData == nullptr)
        return FMOD_ERR_INVALID_PARAM;

    VirtualFile file;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    if (mode & FMOD_OPENMEMORY)
    {
        if (exinfo == nullptr || exinfo->length == 0)
            return FMOD_ERR_INVALID_PARAM;
        file.memory = reinterpret_cast<const unsigned char*>(nameOrData);
        file.length = exinfo->length;
    }
    else
    {
        FMOD_FILE_OPENCALLBACK open = impl.fileOpen ? impl.fileOpen : &PlainOpen;
        close = impl.fileOpen ? impl.fileClose : &PlainClose;
        file.read = impl.fileOpen ? impl.fileRead : &PlainRead;
        file.seek = impl.fileOpen ? impl.fileSeek : &PlainSeek;
        if (exinfo != nullptr && exinfo->useropen != nullptr)
        {
            open = exinfo->useropen;
            close = exinfo->userclose;
            file.read = exinfo->userread;
            file.seek = exinfo->userseek;
            file.userData = exinfo->userdata;
        }
        if (open == nullptr || close == nullptr || file.read == nullptr || file.seek == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        unsigned size = 0;
        FMOD_RESULT result = open(nameOrData, 0, &size, &file.handle, &file.userData);
        if (result != FMOD_OK)
            return result;
        // A byte range of the file: it must lie inside the file, else nothing is read.
        const uint64_t offset = exinfo != nullptr ? exinfo->fileoffset : 0;
        const uint64_t length = exinfo != nullptr && exinfo->length != 0 ? exinfo->length : (offset <= size ? size - offset : 0);
        if (offset > size || length > size - offset || (offset != 0 && file.seek(file.handle, static_cast<unsigned>(offset), file.userData) != FMOD_OK))
        {
            close(file.handle, file.userData);
            return FMOD_ERR_FILE_NOTFOUND;
        }
        file.base = static_cast<unsigned>(offset);
        file.length = static_cast<sf_count_t>(length);
    }

    unsigned char magic[4] = {};
    if (VirtualRead(magic, 4, &file) == 4 && memcmp(magic, "OggS", 4) == 0 && VirtualSeek(0, SEEK_SET, &file) == 0)
    {
        FMOD_RESULT chained = DecodeChainedOgg(file, streams);
        if (chained == FMOD_OK)
        {
            if (close != nullptr)
                close(file.handle, file.userData);
            return FMOD_OK;
        }
    }
    if (VirtualSeek(0, SEEK_SET, &file) != 0)
    {
        if (close != nullptr)
            close(file.handle, file.userData);
        return FMOD_ERR_FORMAT;
    }

    // Modules are asked for (accurate time, or a tracker type suggested): no other decoder tries them.
    if ((mode & FMOD_ACCURATETIME) || (exinfo != nullptr && IsTrackerType(exinfo->suggestedsoundtype)))
    {
        FMOD_RESULT tracker = DecodeTracker(file, streams);
        if (close != nullptr)
            close(file.handle, file.userData);
        return tracker;
    }

    SF_VIRTUAL_IO io = {&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    SF_INFO info = {};
    SNDFILE* sound = p_sf_open_virtual(&io, SFM_READ, &info, &file);
    FMOD_RESULT result = FMOD_OK;
    if (sound == nullptr)
        result = FMOD_ERR_FORMAT;
    else if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1000 || info.samplerate > 192000)
        result = FMOD_ERR_FORMAT;
    else
    {
        const int channels = info.channels;
        // Decoded straight into sample memory: room for what the header claims, bounded by what
        // the input's bytes can plausibly hold, grown in place when it holds more.
        const uint64_t claimed = info.frames > 0 ? uint64_t(info.frames) * uint64_t(channels) : 0;
        uint64_t capacity = std::min<uint64_t>(std::min<uint64_t>(claimed, uint64_t(file.length) * 64), kMaxSamples);
        // A file's length may be an estimate (a download in progress): start small, grow with
        // what is actually decoded.
        capacity = std::min<uint64_t>(capacity, uint64_t(1) << 20);
        capacity = std::max<uint64_t>(capacity, 4096 * uint64_t(channels));
        float* buffer = static_cast<float*>(AllocateAudioMemory(capacity * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
        uint64_t count = 0;
        for (;;)
        {
            if (count == capacity)
            {
                if (capacity >= kMaxSamples)
                {
                    result = FMOD_ERR_FORMAT;
                    break;
                }
                capacity = std::min<uint64_t>(capacity * 2, kMaxSamples);
                buffer = static_cast<float*>(ReallocateAudioMemory(buffer, capacity * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
            }
            const sf_count_t room = static_cast<sf_count_t>((capacity - count) / uint64_t(channels));
            if (room == 0)
            {
                result = FMOD_ERR_FORMAT;
                break;
            }
            sf_count_t got = p_sf_readf_float(sound, buffer + count, room);
            if (got <= 0)
                break;
            count += uint64_t(got) * uint64_t(channels);
        }
        if (result == FMOD_OK && count == 0)
            result = FMOD_ERR_FORMAT;
        if (result != FMOD_OK)
            FreeAudioMemory(buffer, FMOD_MEMORY_SAMPLEDATA);
        else
        {
            DecodedStream stream;
            stream.samples = buffer;
            stream.sampleCount = count;
            stream.channels = channels;
            stream.rate = info.samplerate;
            streams.push_back(stream);
        }
    }
    if (sound != nullptr)
        p_sf_close(sound);
    if (close != nullptr)
        close(file.handle, file.userData);
    return result;
}

void* CreateResampler(int channels)
{
    int error = 0;
    return p_src_new(SRC_SINC_FASTEST, channels, &error);
}

void DestroyResampler(void* resampler)
{
    if (resampler != nullptr)
        p_src_delete(static_cast<SRC_STATE*>(resampler));
}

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
        used = inputFrames;
        produced = 0;
        return;
    }
    used = data.input_frames_used;
    produced = data.output_frames_gen;
}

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
    p_sf_writef_float(static_cast<SNDFILE*>(file), samples, frames);
}

void CloseCaptureFile(void* file)
{
    if (file != nullptr)
        p_sf_close(static_cast<SNDFILE*>(file));
}
}
