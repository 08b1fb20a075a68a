// The mesh readers over any bytes. Byte 0 picks the reader: the streamed one, the byte-swapped
// one, the checked one against the mesh's own stored tree (either byte order), or a compressed
// record alone, read and decompressed into a mesh. Whatever was read is written again and, for a
// mesh, uploaded to no device but drawn through its triangle lists. With PALVO_FUZZ_WRITE_SEEDS
// set to a folder, the program writes its seeds there (the sample's quads in every reader's form)
// and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/MeshTransfer.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TypeTree.h"

namespace
{
int QuietMeshConsole(int, const char*, va_list)
{
    return 0;
}

template<class T>
std::vector<uint8_t> WriteMeshRecord(T& value)
{
    std::vector<uint8_t> out;
    MemoryCacheWriter sink(out, 256);
    StreamedWriteTransfer writer(0);
    writer.GetCache().InitWrite(sink);
    writer.Transfer(value, "Base");
    writer.GetCache().CompleteWriting();
    return out;
}

template<class Reader, class T>
void ReadMeshRecord(const uint8_t* data, size_t size, T& value)
{
    MemoryCacheReader source(data, size, 64);
    Reader reader(0);
    reader.GetCache().InitRead(source, 0, size);
    reader.Transfer(value, "Base");
}

void ReadMeshChecked(const uint8_t* data, size_t size, Mesh& mesh, bool swapped)
{
    Mesh shape;
    TypeTree tree;
    TypeTreeTransfer declare(0, tree, &shape, sizeof(shape));
    declare.BeginNode("Base", "Mesh", nullptr, 0);
    shape.Transfer(declare);
    declare.EndNode();
    const unsigned flags = swapped ? unsigned(kTransferSwapBytes) : 0u;
    MemoryCacheReader source(data, size, 64);
    CheckedReadTransfer reader(flags);
    reader.GetCache().InitRead(source, 0, size);
    reader.Setup(TypeTreeCursor{&tree, 0}, 0, size, flags, 0);
    reader.BeginNode("Base", "Mesh", nullptr, true);
    mesh.Transfer(reader);
    reader.EndNode();
}

// What a reader leaves must be usable: every sub-mesh's triangles, the bounds, a write.
void UseMesh(Mesh& mesh)
{
    std::vector<uint32_t> triangles;
    mesh.GetTriangles(triangles);
    for (uint32_t index : triangles)
    {
        if (index >= mesh.GetVertexCount())
            __builtin_trap();
    }
    mesh.RecalculateBounds();
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.GetVertices(positions.data());
    WriteMeshRecord(mesh);
}

// The sample bundle's quads ("Quad", "QuadStrip", "QuadCompressed" in sharedassets0.assets), made
// the way its builder makes them.
void MakeSeedQuad(Mesh& mesh, int32_t topology)
{
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    mesh.SetUVs(0, uvs, 2, 4);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t strip[4] = {0, 1, 3, 2};
    if (topology == kPrimitiveTriangleStrip)
        mesh.SetIndices(strip, 4, 0, topology, true);
    else
        mesh.SetIndices(triangles, 6, 0, topology, true);
    mesh.RecalculateBounds();
}

void WriteMeshSeed(const std::string& path, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fputc(selector, f) == EOF || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::exit(1);
    std::fclose(f);
}

void WriteMeshSeeds(const std::string& folder)
{
    Mesh quad, strip, compressed;
    quad.SetName("Quad");
    strip.SetName("QuadStrip");
    compressed.SetName("QuadCompressed");
    MakeSeedQuad(quad, kPrimitiveTriangles);
    MakeSeedQuad(strip, kPrimitiveTriangleStrip);
    MakeSeedQuad(compressed, kPrimitiveTriangles);
    compressed.m_MeshCompression = 3;
    const std::vector<uint8_t> quadBytes = WriteMeshRecord(quad);
    const std::vector<uint8_t> stripBytes = WriteMeshRecord(strip);
    const std::vector<uint8_t> compressedBytes = WriteMeshRecord(compressed);
    CompressedMesh record;
    record.Compress(quad, GetMeshCompressionBitSizes(3));
    const std::vector<uint8_t> recordBytes = WriteMeshRecord(record);
    WriteMeshSeed(folder + "/Quad.streamed", 0, quadBytes);
    WriteMeshSeed(folder + "/QuadStrip.streamed", 0, stripBytes);
    WriteMeshSeed(folder + "/QuadCompressed.streamed", 0, compressedBytes);
    WriteMeshSeed(folder + "/Quad.checked", 2, quadBytes);
    WriteMeshSeed(folder + "/QuadCompressed.checked", 2, compressedBytes);
    WriteMeshSeed(folder + "/QuadCompressed.record", 4, recordBytes);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleLogCallback(&QuietMeshConsole);
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteMeshSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0] % 5;
    ++data;
    --size;
    if (selector == 4)
    {
        CompressedMesh record;
        ReadMeshRecord<StreamedReadTransfer>(data, size, record);
        Mesh mesh;
        record.Decompress(mesh);
        UseMesh(mesh);
        return 0;
    }
    Mesh mesh;
    if (selector == 0)
        ReadMeshRecord<StreamedReadTransfer>(data, size, mesh);
    else if (selector == 1)
        ReadMeshRecord<StreamedReadSwappedTransfer>(data, size, mesh);
    else
        ReadMeshChecked(data, size, mesh, selector == 3);
    UseMesh(mesh);
    return 0;
}
