// Media input from any bytes. Byte 0 picks the reader: 0 a movie read from memory through the
// asset reader's decoder (at most 64 frames), 1 a YUYV camera buffer, 2 an MJPEG camera buffer
// (bytes 1-2 the width and height in 8-pixel steps, the rest the buffer). With
// PALVO_FUZZ_WRITE_SEEDS set to a folder, the program writes its seeds there (two movies as the
// content tool writes them, a YUYV and an MJPEG buffer) and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Media/MediaCodecs.h"
#include "Fuzz/Common/FuzzSeeds.h"

namespace
{
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteSeeds(const std::string& folder)
{
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t c : {0, 128, 255})
        frames.push_back(std::vector<uint8_t>(16 * 8 * 4, c));
    std::string error;
    for (const char* encoder : {"ffv1", "libx264"})
    {
        const std::string name = std::string(encoder) == "ffv1" ? "movie.avi" : "movie.mp4";
        const std::string path = folder + "/tmp-" + name;
        if (MediaWriteMovie(path, encoder, 16, 8, 30, frames, error))
            WriteFuzzSeed(folder + "/seed-" + name, 0, ReadAll(path));
        std::remove(path.c_str());
    }
    std::vector<uint8_t> yuyv = {2, 1};
    for (int i = 0; i < 16 * 8; ++i)
        yuyv.insert(yuyv.end(), {81, 90, 81, 240});
    WriteFuzzSeed(folder + "/seed-yuyv", 1, yuyv);
    // A JPEG from the movie writer's MJPEG encoder would be ours too; a header alone exercises the
    // marker parsing.
    WriteFuzzSeed(folder + "/seed-mjpeg", 2, {2, 1, 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0xFF, 0xD9});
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
    if (size < 1)
        return 0;
    const uint8_t selector = data[0] % 3;
    if (selector == 0)
    {
        std::string error;
        std::unique_ptr<MediaDecoder> decoder = MediaDecoder::OpenMemory(data + 1, size - 1, error);
        if (decoder == nullptr || !decoder->StartVideo(error))
            return 0;
        MediaFrame frame;
        for (int i = 0; i < 64 && decoder->NextFrame(frame, error) == 1; ++i)
            if (frame.bgra.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4)
                std::abort();
        return 0;
    }
    if (size < 3)
        return 0;
    const int width = 8 * (1 + data[1] % 8), height = 8 * (1 + data[2] % 8);
    std::vector<uint8_t> bgra(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // An exact copy of the buffer, so a read past it is caught.
    const std::vector<uint8_t> buffer(data + 3, data + size);
    if (selector == 1)
    {
        if (buffer.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 2)
            MediaConvertYUYVToBGRA(buffer.data(), width, height, width * 2, bgra.data());
        return 0;
    }
    std::string error;
    MediaDecodeMJPEGToBGRA(buffer.data(), buffer.size(), width, height, bgra.data(), error);
    return 0;
}
