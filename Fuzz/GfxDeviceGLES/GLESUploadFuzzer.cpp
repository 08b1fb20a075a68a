// Damaged serialized files as the player would load them, up to the GLES device: the input is a
// whole serialized file (seeded with the sample's files that hold textures and meshes); every
// Texture2D, Cubemap, Texture3D and Mesh in it is read through the file's own type trees (so a
// damaged tree shifts the fields after it), then uploaded to a GLES device on a headless context
// with its sampling settings applied, and each mesh's sub-meshes drawn. The last byte of the input
// also sets a filter and a wrap mode from script, and draws the first mesh with a topology from the
// input, straight through the device, so that every table the device takes those through is
// reached with any value.
// With PALVO_FUZZ_WRITE_SEEDS set to a folder and PALVO_FUZZ_SAMPLE to a built sample's Data
// folder, the program copies the sample's serialized files that hold such objects there and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileRead.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
bool IsUploaded(int32_t classID)
{
    return classID == Texture2D::kClassID || classID == Cubemap::kClassID || classID == Texture3D::kClassID || classID == Mesh::kClassID;
}

bool Start()
{
    fuzz::StartObjectModel();
    SetupArgv(0, nullptr);
    GetGraphicsCaps() = GraphicsCapabilities();
    CreateGfxTextureMap();
    // The device makes its own headless context of the level when none is current.
    GfxDevice* device = CreateGfxDeviceGLES(kGfxLevelES3);
    if (device == nullptr)
    {
        std::fprintf(stderr, "GLESUploadFuzzer: no GLES device on a headless context\n");
        std::abort();
    }
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    return true;
}

void UploadTexture(Texture& texture, uint8_t control)
{
    texture.UploadToGfxDevice();
    texture.ApplySettings();
    // Scripts set the modes unclamped: the device must check them itself.
    texture.SetFilterMode(static_cast<int8_t>(control));
    texture.SetWrapMode(static_cast<int8_t>(control) >> 2);
}

void DrawMesh(Mesh& mesh, uint8_t control, bool first)
{
    mesh.CreateMeshBuffers();
    VertexChannelBindings channels;
    channels.Clear();
    for (int i = 0; i < mesh.GetSubMeshCount() && i < 8; ++i)
        DrawMeshRaw(channels, mesh, i, nullptr);
    if (!first)
        return;
    MeshBuffers buffers;
    buffers.Clear();
    if (!mesh.GetMeshBuffers(buffers, channels.sourceMask) || mesh.GetSubMeshCount() == 0)
        return;
    DrawBuffersRange range = mesh.GetSubMeshDrawRange(0, false);
    range.topology = static_cast<int8_t>(control);
    GetGfxDevice().DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration, channels);
}

int WriteSeeds(const char* folder, const char* sample)
{
    DIR* dir = ::opendir(sample);
    if (dir == nullptr)
        return 1;
    int written = 0;
    while (dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name[0] == '.')
            continue;
        const std::string path = std::string(sample) + "/" + name;
        FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr)
            continue;
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(in);
        SerializedFile* file = new SerializedFile();
        bool wanted = false;
        if (file->OpenFromReader(std::make_unique<MemoryCacheReader>(bytes.data(), bytes.size(), 4096), ResourceImageSlots(), 0) ==
            kSerializedFileOpened)
        {
            for (const ObjectEntry& object : file->GetObjects())
                wanted = wanted || IsUploaded(object.classID);
        }
        file->Release();
        if (!wanted)
            continue;
        if (FILE* out = std::fopen((std::string(folder) + "/seed-" + name).c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
            ++written;
        }
    }
    ::closedir(dir);
    return written != 0 ? 0 : 1;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = std::getenv("PALVO_FUZZ_WRITE_SEEDS");
    const char* sample = std::getenv("PALVO_FUZZ_SAMPLE");
    if (folder != nullptr && sample != nullptr)
        std::exit(WriteSeeds(folder, sample));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size == 0)
        return 0;
    const uint8_t control = data[size - 1];
    SerializedFile* file = new SerializedFile();
    if (file->OpenFromReader(std::make_unique<MemoryCacheReader>(data, size, 4096), ResourceImageSlots(), 0) != kSerializedFileOpened)
    {
        file->Release();
        return 0;
    }
    bool firstMesh = true;
    int uploaded = 0;
    for (const ObjectEntry& entry : file->GetObjects())
    {
        if (!IsUploaded(entry.classID) || uploaded == 16)
            continue;
        ++uploaded;
        Object* object = Object::Produce(entry.classID, 0, kMemBaseObject, kCreateObjectFromNonMainThread);
        if (object == nullptr)
            continue;
        ReadObject(*file, entry.pathID, 0, false, nullptr, nullptr, *object);
        if (entry.classID == Mesh::kClassID)
        {
            DrawMesh(static_cast<Mesh&>(*object), control, firstMesh);
            firstMesh = false;
        }
        else
        {
            UploadTexture(static_cast<Texture&>(*object), control);
            static_cast<Texture&>(*object).UnloadFromGfxDevice(true);
        }
        DestroyObjectLowLevel(object);
    }
    file->Release();
    return 0;
}
