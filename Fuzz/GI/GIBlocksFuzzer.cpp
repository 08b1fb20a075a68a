// The GI block readers over any bytes. Byte 0 picks the reader (low three bits: input workspace,
// visibility, material data, system core, probe-set core, directionality image, chart index map,
// probe positions) and the stream (bit 3 set: the engine's windowed stream over a file in memory;
// clear: the kit's memory stream); the rest is the block. A block that reads must fit its own
// counts. With PALVO_FUZZ_WRITE_SEEDS set to a folder, the program writes its seeds there (the
// builder's blocks of a small scene, each through both streams) and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Radiosity/RadiosityPrecompute.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Fuzz/Common/FuzzSeeds.h"

namespace
{
// Mounted once before the first input and kept for the whole run; it holds the block file that the
// windowed stream reads.
MemoryFileSystem* s_Memory = nullptr;

// Aborts so that a broken count ends the run as a finding, instead of passing as a refused block.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Row r covers the entries from rowStart[r] up to rowStart[r + 1], so rowStart needs one element
// more than there are rows. With 5 entries, starts 0, 2, 5 pass, while 0, 3, 2 fail at row 1. No
// rows at all also pass.
bool RowsFit(const Radiosity::SparseRows& rows)
{
    for (uint32_t r = 0; r < rows.RowCount(); ++r)
        if (rows.rowStart[r] > rows.rowStart[r + 1] || rows.rowStart[r + 1] > rows.entries.Size())
            return false;
    return true;
}

// Expects `kind` in 0 to 7; the default case serves 7. Blocks returned by pointer are freed here,
// so nothing is carried from one input to the next. Where the contents are checked, the pointer is
// tested first, because a refused block is a normal outcome and not a finding.
void Read(int kind, Radiosity::IStream& s)
{
    switch (kind)
    {
        case 0: Radiosity::FreeBlock(Radiosity::ReadInputWorkspace(s)); break;
        case 1:
            if (Radiosity::VisibilityData* v = Radiosity::ReadVisibilityData(s))
            {
                Check(RowsFit(v->bounce));
                Radiosity::FreeBlock(v);
            }
            break;
        case 2: Radiosity::FreeBlock(Radiosity::ReadMaterialData(s)); break;
        case 3:
            if (Radiosity::SystemCore* c = Radiosity::ReadSystemCore(s, Radiosity::kCoreSectionEnvironment))
            {
                // Besides sound row bounds, `gather` must have exactly one row for each texel.
                Check(RowsFit(c->gather) && c->gather.RowCount() == c->texels.Size());
                Radiosity::FreeBlock(c);
            }
            break;
        case 4: Radiosity::FreeBlock(Radiosity::ReadProbeSetCore(s)); break;
        case 5:
        {
            Radiosity::RGBXTexture t;
            if (t.Read(s, -1))
                Check(t.pixels.Size() == static_cast<size_t>(t.width) * t.height * 4);
            break;
        }
        case 6:
        {
            ChartIndexMap map;
            if (ReadChartIndexMap(s, map) && map.values != nullptr)
                Check(static_cast<int64_t>(map.width) * map.height > 0);
            break;
        }
        default:
        {
            ProbeSetPositions p;
            // The result is not looked at: this case exercises only the read itself.
            ReadProbeSetPositions(s, p);
            break;
        }
    }
}

// Setting bit 3 of the selector gives the second file: "vis" with selector 1 becomes vis-memory
// starting with byte 1 and vis-file starting with byte 9.
void WriteSeed(const char* folder, const std::string& name, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    for (uint8_t stream : {uint8_t(0), uint8_t(8)})
    {
        WriteFuzzSeed(std::string(folder) + "/" + name + (stream != 0 ? "-file" : "-memory"), static_cast<uint8_t>(selector | stream), bytes);
    }
}

void WriteSeeds(const char* folder)
{
    Radiosity::PrecomputeScene scene;
    Radiosity::PrecomputeSystem s;
    s.guid.words[0] = 1;
    s.outputWidth = 2;
    s.outputHeight = 2;
    // The two quads share the 2 by 2 output, `a` in texel row 0 and `b` in row 1. They lie 0.5
    // apart in z, and the swapped edges of `b` turn edgeU x edgeV from +z to -z, so these
    // directions point at each other.
    Radiosity::PrecomputeQuad a;
    a.edgeU = {0.25f, 0, 0};
    a.edgeV = {0, 0.25f, 0};
    a.texelWidth = 2;
    a.texelHeight = 1;
    Radiosity::PrecomputeQuad b = a;
    b.origin = {0, 0, 0.5f};
    b.edgeU = {0, 0.25f, 0};
    b.edgeV = {0.25f, 0, 0};
    b.texelY = 1;
    b.emission[0] = 1;
    s.quads = {a, b};
    scene.systems.push_back(s);
    Radiosity::PrecomputeProbeSet probes;
    probes.guid.words[0] = 2;
    // Halfway between the planes of the two quads.
    probes.positions.push_back({0.1f, 0.1f, 0.25f});
    scene.probeSets.push_back(probes);
    Radiosity::PrecomputedScene out;
    std::string error;
    if (!Radiosity::Precompute(scene, out, error))
        std::exit(1);
    const Radiosity::PrecomputedSystem& blocks = out.systems[0];
    WriteSeed(folder, "iws", 0, blocks.inputWorkspace);
    WriteSeed(folder, "vis", 1, blocks.visibility);
    WriteSeed(folder, "caw", 2, blocks.materials);
    WriteSeed(folder, "rsc", 3, blocks.core);
    WriteSeed(folder, "rpc", 4, out.probeSets[0]);
    WriteSeed(folder, "rgb", 5, blocks.directionality);
    // The last two seeds are written out by hand; those before them come from the precompute
    // output.
    WriteSeed(folder, "ecm", 6, {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    WriteSeed(folder, "pos", 7, {1, 0, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f});
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        // Seed writing ends the program before the file system is created, as it needs neither
        // that nor the mount.
        WriteSeeds(seeds);
        std::exit(0);
    }
    CreateFileSystem();
    s_Memory = new MemoryFileSystem("mem:");
    GetFileSystem().Mount(s_Memory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no selector. A single byte is still run, as an empty block.
    if (size < 1)
        return 0;
    // Bits 4 to 7 are ignored. For example, 0x0B picks reader 3 through the file stream.
    const int kind = data[0] & 7;
    if ((data[0] & 8) == 0)
    {
        Radiosity::MemoryStream stream(data + 1, size - 1);
        Read(kind, stream);
        return 0;
    }
    {
        // The block goes to the same path for each input, and the writer is closed before the file
        // is opened again for reading.
        FileAccessor out;
        if (!out.Open("mem:/fuzz/block", kWritePermission))
            return 0;
        uint64_t written = 0;
        out.Write(size - 1, data + 1, &written);
        out.Close();
    }
    FileAccessor in;
    if (!in.Open("mem:/fuzz/block", kReadPermission))
        return 0;
    {
        // The inner scope destroys the stream before the accessor it was built on is closed.
        PalvoGeoStream stream(in);
        Read(kind, stream);
    }
    in.Close();
    return 0;
}
