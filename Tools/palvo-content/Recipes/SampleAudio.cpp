// Level0's shared assets gain two clips whose encoded bytes lie in "sharedassets0.resource": a
// short click (16-bit PCM WAV, preloaded and decompressed on load) and music (Ogg Vorbis written
// by libsndfile, streamed and loaded in the background).
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Tools/ContentLib/ResourceImageWriter.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
const double kPi = 3.14159265358979323846;

// Bytes go out lowest first, the order WAV headers use: 48000 (0xBB80) becomes 80 BB 00 00.
void PutU32(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Only the low 16 bits are written. A negative sample keeps its two's complement form: -16383 is
// 0xC001 and becomes 01 C0.
void PutU16(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int i = 0; i < 2; ++i)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 0.25 s of a 1 kHz sine at amplitude 0.5: 48,000 Hz mono 16-bit PCM.
std::vector<uint8_t> ClickWave()
{
    const int frames = 12000;
    std::vector<uint8_t> bytes;
    // Two bytes for each mono frame: 24,000 bytes of samples.
    const uint32_t data = frames * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 36 bytes of header plus 24,000 of samples,
    // 24,036 for a vector of 24,044 bytes.
    PutU32(bytes, 36 + data);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, 1);
    PutU32(bytes, 48000);
    // Bytes per second, 48,000 frames of 2 bytes. This and the frame size below must change with
    // the channel count or the sample width.
    PutU32(bytes, 96000);
    PutU16(bytes, 2);
    PutU16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutU32(bytes, data);
    // One period is 48 frames, so frame 12 gives 16383 and frame 36 gives -16383. The 12,000
    // frames hold 250 whole periods, so the clip ends close to zero.
    for (int f = 0; f < frames; ++f)
        PutU16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(16383.0 * std::sin(2.0 * kPi * 1000.0 * f / 48000.0)))));
    return bytes;
}

// libsndfile writes through these into memory.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};
sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
// A whence other than SEEK_CUR or SEEK_END counts from the start. A target before the start
// returns -1 and leaves the position alone; one past the end is accepted, and a later write fills
// the gap with zeros.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? static_cast<sf_count_t>(file.bytes.size()) : 0;
    if (base + offset < 0)
        return -1;
    file.position = base + offset;
    return file.position;
}
sf_count_t MemoryRead(void* buffer, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const sf_count_t left = static_cast<sf_count_t>(file.bytes.size()) - file.position;
    // At most what is left is read. After a seek past the end the remainder is negative, and the
    // count becomes 0.
    const sf_count_t n = count < left ? count : (left > 0 ? left : 0);
    if (n > 0)
        memcpy(buffer, file.bytes.data() + file.position, static_cast<size_t>(n));
    file.position += n;
    return n;
}
sf_count_t MemoryWrite(const void* buffer, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    // Writes overwrite in place and grow the vector only beyond its end: with 16 bytes held, 20
    // bytes written at position 10 make it 30 long.
    const size_t end = static_cast<size_t>(file.position + count);
    if (file.bytes.size() < end)
        file.bytes.resize(end);
    memcpy(file.bytes.data() + file.position, buffer, static_cast<size_t>(count));
    file.position += count;
    return count;
}
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// The Ogg pages' checksum: polynomial 0x04C11DB7, not reflected, starting from 0.
uint32_t OggChecksum(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // Each byte enters at the top of the register, so its highest bit is processed first, as
        // the unreflected polynomial needs.
        crc ^= static_cast<uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// libsndfile gives each stream a random serial number; a build must come out the same every time,
// so every page gets a fixed one (and its checksum again). False for bytes that are not pages.
bool FixOggSerial(std::vector<uint8_t>& bytes, uint32_t serial)
{
    size_t at = 0;
    while (at < bytes.size())
    {
        // A page header has 27 fixed bytes, the last being the number of segments. Since at is
        // below the size here, the subtraction cannot wrap.
        if (bytes.size() - at < 27 || memcmp(&bytes[at], "OggS", 4) != 0)
            return false;
        const size_t segments = bytes[at + 26];
        if (bytes.size() - at < 27 + segments)
            return false;
        // The segment table holds one length per segment, and their sum is the page's body:
        // lengths 255 and 10 give 265 bytes and a page of 27 + 2 + 265 = 294.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        const size_t pageSize = 27 + segments + body;
        if (bytes.size() - at < pageSize)
            return false;
        // The serial number lies at offset 14 and the checksum at 22, both lowest byte first. The
        // checksum is computed with its own field zero, so that field must be cleared before
        // OggChecksum runs.
        for (int i = 0; i < 4; ++i)
        {
            bytes[at + 14 + i] = static_cast<uint8_t>(serial >> (8 * i));
            bytes[at + 22 + i] = 0;
        }
        const uint32_t crc = OggChecksum(&bytes[at], pageSize);
        for (int i = 0; i < 4; ++i)
            bytes[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += pageSize;
    }
    return true;
}

// 4 s of 44,100 Hz stereo Ogg Vorbis: 440 Hz left, 660 Hz right, amplitude 0.25.
std::vector<uint8_t> MusicOgg()
{
    MemoryFile file;
    SF_VIRTUAL_IO io = {&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    SF_INFO info = {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // The file is handed back to each callback as its user pointer, so it must outlive the open
    // stream.
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sound == nullptr)
        return {};
    const int frames = 4 * 44100;
    // Samples are interleaved: frame f has left at 2f and right at 2f + 1.
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f)
    {
        samples[static_cast<size_t>(f) * 2] = static_cast<float>(0.25 * std::sin(2.0 * kPi * 440.0 * f / 44100.0));
        samples[static_cast<size_t>(f) * 2 + 1] = static_cast<float>(0.25 * std::sin(2.0 * kPi * 660.0 * f / 44100.0));
    }
    sf_writef_float(sound, samples.data(), frames);
    // Closing flushes the encoder's last pages into the file, so the serial numbers can only be
    // fixed after it.
    sf_close(sound);
    if (!FixOggSerial(file.bytes, 0x50414C56u))
        return {};
    return file.bytes;
}

AudioClip* MakeClip(const char* name, int channels, int frequency, float length, int loadType, bool background, int format, const StreamingInfo& where)
{
    AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemAudio);
    clip->SetName(name);
    clip->m_Channels = channels;
    clip->m_Frequency = frequency;
    clip->m_BitsPerSample = 16;
    clip->m_Length = length;
    clip->m_LoadType = loadType;
    clip->m_PreloadAudioData = true;
    clip->m_LoadInBackground = background;
    clip->m_CompressionFormat = format;
    // The clip holds no sound data itself, only the path, offset and size at which the encoded
    // bytes lie in the resource image.
    clip->m_Resource.m_Source = where.path;
    clip->m_Resource.m_Offset = where.offset;
    clip->m_Resource.m_Size = where.size;
    return clip;
}
}

// Both clips are encoded before anything is added, so a failed music encoding returns false with
// the file and the preload list untouched.
bool AddSampleAudio(RecipeFile& file, PreloadData& preload, int64_t firstPathID, const RecipeOptions& options)
{
    std::vector<uint8_t> click = ClickWave();
    std::vector<uint8_t> music = MusicOgg();
    if (music.empty())
    {
        std::fprintf(stderr, "palvo-content build: libsndfile could not write the music clip\n");
        return false;
    }
    // A damaged clip keeps its size; its bytes are no sound at all.
    for (auto& [name, bytes] : {std::pair<const char*, std::vector<uint8_t>*>{"Click", &click}, {"Music", &music}})
    {
        // The overwriting must come before the bytes are copied into the image. The pattern
        // depends only on the index (0xA5, 0xA2, ...), so damaged builds repeat too.
        if (options.damagedClips.count(name) != 0)
        {
            for (size_t i = 0; i < bytes->size(); ++i)
                (*bytes)[i] = static_cast<uint8_t>(0xA5 ^ (i * 7));
        }
    }
    ResourceImageWriter image("sharedassets0.resource");
    const StreamingInfo clickAt = image.Add(click.data(), click.size());
    const StreamingInfo musicAt = image.Add(music.data(), music.size());
    AudioClip* clips[] = {
        MakeClip("Click", 1, 48000, 0.25f, SampleClip::kDecompressOnLoad, false, 0, clickAt),
        MakeClip("Music", 2, 44100, 4.0f, SampleClip::kStreaming, true, 1, musicAt),
    };
    // Click takes firstPathID and Music the next one, in the order of the array.
    int64_t pathID = firstPathID;
    for (AudioClip* clip : clips)
    {
        file.Add(clip, pathID++);
        preload.m_Assets.push_back(PPtr<Object>(clip));
    }
    // The image's bytes are taken once both clips are in it, since the clips' offsets refer to the
    // complete image.
    file.companions.push_back(RecipeFile::Companion{image.GetFileName(), image.GetBytes()});
    return true;
}
