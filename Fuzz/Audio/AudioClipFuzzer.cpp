// A clip's stored fields followed by the data file they point into, from any bytes: the clip is
// read with the streamed reader, then its sound is asked of the sound manager with the clip's own
// mode (so tracker and chained-Ogg openers are reached) over the bytes after the fields, with the
// stored offset and size, whatever they are. Nothing may be read outside those bytes. With
// PALVO_FUZZ_WRITE_SEEDS set to a folder, the program writes its seeds there (a WAV clip, a
// tracker clip and a chained-Ogg clip with their data) and ends.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/Audio/AudioSeeds.h"
#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

namespace
{
// The data file every open reaches: the input's bytes after the clip's fields.
const uint8_t* s_File;
size_t s_FileSize;

struct MemoryHandle
{
    size_t position;
};

FMOD_RESULT FileOpen(const char*, int, unsigned* fileSize, void** handle, void**)
{
    *fileSize = static_cast<unsigned>(s_FileSize);
    *handle = new MemoryHandle{0};
    return FMOD_OK;
}
FMOD_RESULT FileClose(void* handle, void*)
{
    delete static_cast<MemoryHandle*>(handle);
    return FMOD_OK;
}
FMOD_RESULT FileRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    MemoryHandle& file = *static_cast<MemoryHandle*>(handle);
    const size_t count = file.position < s_FileSize ? std::min<size_t>(size, s_FileSize - file.position) : 0;
    if (count > 0)
        std::memcpy(buffer, s_File + file.position, count);
    file.position += count;
    *read = static_cast<unsigned>(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT FileSeek(void* handle, unsigned position, void*)
{
    if (position > s_FileSize)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    static_cast<MemoryHandle*>(handle)->position = position;
    return FMOD_OK;
}

SoundManager& Manager()
{
    static SoundManager* manager = [] {
        fuzz::StartObjectModel();
        FMOD::System* system = nullptr;
        if (FMOD::System_Create(&system) != FMOD_OK || system->setOutput(FMOD_OUTPUTTYPE_NOSOUND) != FMOD_OK ||
            system->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, nullptr, nullptr, -1) != FMOD_OK || system->init(32, 0, nullptr) != FMOD_OK)
            std::abort();
        return new SoundManager(system);
    }();
    return *manager;
}

std::vector<uint8_t> WriteClip(AudioClip& clip)
{
    std::vector<uint8_t> out;
    MemoryCacheWriter sink(out, 64);
    StreamedWriteTransfer writer(0);
    writer.GetCache().InitWrite(sink);
    clip.TransferStreamedWrite(writer);
    writer.GetCache().CompleteWriting();
    return out;
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void WriteSeeds(const std::string& folder)
{
    Manager();
    struct Seed
    {
        const char* name;
        int kind; // 0 a WAV, 1 a tracker module, 2 a chained Ogg (its second link played)
    };
    for (const Seed& seed : {Seed{"wave.clip", 0}, Seed{"module.clip", 1}, Seed{"chained.clip", 2}})
    {
        std::vector<uint8_t> data;
        if (seed.kind == 0)
        {
            // 64 frames of 16-bit mono at 22,050 Hz.
            data.insert(data.end(), {'R', 'I', 'F', 'F'});
            PutU32(data, 36 + 128);
            data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
            PutU32(data, 16);
            data.insert(data.end(), {1, 0, 1, 0});
            PutU32(data, 22050);
            PutU32(data, 44100);
            data.insert(data.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
            PutU32(data, 128);
            for (int i = 0; i < 64; ++i)
            {
                const int16_t v = static_cast<int16_t>(8000 * std::sin(i / 5.0));
                data.push_back(static_cast<uint8_t>(v));
                data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
            }
        }
        else if (seed.kind == 1)
            data = fuzz_audio::TrackerModule();
        else
            data = fuzz_audio::ChainedOgg();
        AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
        clip->m_Channels = seed.kind == 1 ? 4 : 1;
        clip->m_Frequency = 22050;
        clip->m_Length = 1.0f;
        clip->m_IsTrackerFormat = seed.kind == 1;
        clip->m_SubsoundIndex = seed.kind == 2 ? 1 : 0;
        clip->m_Resource.m_Source = "data.resource";
        clip->m_Resource.m_Offset = 0;
        clip->m_Resource.m_Size = data.size();
        std::vector<uint8_t> bytes = WriteClip(*clip);
        DestroyObjectLowLevel(clip);
        bytes.insert(bytes.end(), data.begin(), data.end());
        fuzz_audio::WriteSeedFile(folder + "/" + seed.name, bytes);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    SoundManager& manager = Manager();
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    MemoryCacheReader source(data, size, 16);
    StreamedReadTransfer reader(0);
    reader.GetCache().InitRead(source, 0, size);
    clip->TransferStreamedRead(reader);
    const size_t used = std::min(reader.GetCache().GetPosition(), size);
    // The rest is the data file; an owned copy, so that a read past it is an ASan finding.
    std::vector<uint8_t> file(data + used, data + size);
    s_File = file.data();
    s_FileSize = file.size();
    if (!clip->m_Resource.m_Source.empty())
    {
        const FMOD_MODE mode = clip->CalculateMode() & ~FMOD_NONBLOCKING;
        SoundHandle handle = manager.GetHandle(clip->m_Resource, clip->m_SubsoundIndex, mode, clip->CalculateHandleFlags(mode), nullptr, true);
        if (SoundHandle::Instance* instance = handle.GetInstance())
        {
            if (instance->GetLoadState() != SoundHandle::kLoadStateLoaded || instance->GetSound() == nullptr)
                std::abort();
            unsigned frames = 0;
            instance->GetSound()->getLength(&frames, FMOD_TIMEUNIT_PCM);
        }
        handle.Release();
        manager.Update();
    }
    DestroyObjectLowLevel(clip);
    return 0;
}
