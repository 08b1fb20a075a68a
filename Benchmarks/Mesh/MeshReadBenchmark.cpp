// Reading a stored mesh of 65,000 vertices (position, normal, tangent, uv0; three sub-meshes)
// with the streamed reader, against copying its arrays into buffers that are already the right
// size: what the reader adds to moving the bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Mesh/MeshTransfer.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

namespace
{
// Below 65,536, so a uint16_t index can reach each vertex; a larger count would make the casts in
// the index loop wrap.
constexpr uint32_t kMeshReadVertices = 65000;

// Built once and then only read: one mesh is filled, serialized into stream, and its raw vertex
// and index bytes are copied out. Both benchmarks thus work from the same mesh, one from its
// serialized form and the other from its plain arrays.
struct StoredMeshFixture
{
    std::vector<uint8_t> stream;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint8_t> indexBytes;

    StoredMeshFixture()
    {
        Mesh mesh;
        std::vector<Vector3f> positions(kMeshReadVertices), normals(kMeshReadVertices, Vector3f(0, 0, 1));
        std::vector<Vector4f> tangents(kMeshReadVertices, Vector4f(1, 0, 0, 1));
        std::vector<float> uvs(2 * kMeshReadVertices);
        for (uint32_t i = 0; i < kMeshReadVertices; ++i)
        {
            // A grid 255 vertices wide: vertex 300 lands at (45, 1, 0) with uv (45/255, 1/255),
            // and the last, 64,999, is in row 254.
            positions[i] = Vector3f(static_cast<float>(i % 255), static_cast<float>(i / 255), 0.0f);
            uvs[2 * i] = static_cast<float>(i % 255) / 255.0f;
            uvs[2 * i + 1] = static_cast<float>(i / 255) / 255.0f;
        }
        mesh.SetVertices(positions.data(), kMeshReadVertices);
        mesh.SetNormals(normals.data(), kMeshReadVertices);
        mesh.SetTangents(tangents.data(), kMeshReadVertices);
        mesh.SetUVs(0, uvs.data(), 2, kMeshReadVertices);
        mesh.SetSubMeshCount(3, false);
        for (int sub = 0; sub < 3; ++sub)
        {
            // 21,666 is divisible by 3, giving 7,222 whole triangles per sub-mesh. The three
            // ranges follow on from each other: sub-mesh 2 covers 43,332 to 64,997, so the modulo
            // never wraps at these sizes.
            std::vector<uint16_t> indices(21666);
            for (size_t i = 0; i < indices.size(); ++i)
                indices[i] = static_cast<uint16_t>((i + static_cast<size_t>(sub) * 21666) % kMeshReadVertices);
            mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), sub, kPrimitiveTriangles, true);
        }
        MemoryCacheWriter sink(stream, 1 << 16);
        StreamedWriteTransfer writer(0);
        writer.GetCache().InitWrite(sink);
        writer.Transfer(mesh, "Base");
        // Writing has to be completed before stream is used, since the reader takes its length
        // from stream.size().
        writer.GetCache().CompleteWriting();
        const VertexData& data = mesh.GetVertexData();
        vertexBytes.assign(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
        indexBytes = mesh.GetIndexBuffer();
    }
};

const StoredMeshFixture& GetStoredMeshFixture()
{
    // Constructed on the first call; both benchmarks call this before their loop, so building the
    // mesh stays out of the timings.
    static const StoredMeshFixture fixture;
    return fixture;
}

void BM_MeshStreamedRead(benchmark::State& state)
{
    const StoredMeshFixture& fixture = GetStoredMeshFixture();
    for (auto _ : state)
    {
        // A new mesh each iteration, so its construction, the storage it needs and its destruction
        // are timed along with the read.
        Mesh mesh;
        MemoryCacheReader source(fixture.stream.data(), fixture.stream.size(), 1 << 16);
        StreamedReadTransfer reader(0);
        reader.GetCache().InitRead(source, 0, fixture.stream.size());
        reader.Transfer(mesh, "Base");
        benchmark::DoNotOptimize(mesh.GetVertexData().GetDataPtr());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.stream.size()));
}

void BM_MeshArraysMemcpy(benchmark::State& state)
{
    const StoredMeshFixture& fixture = GetStoredMeshFixture();
    // Sized before the loop, so the timed part allocates nothing.
    std::vector<uint8_t> vertices(fixture.vertexBytes.size()), indices(fixture.indexBytes.size());
    for (auto _ : state)
    {
        std::memcpy(vertices.data(), fixture.vertexBytes.data(), vertices.size());
        std::memcpy(indices.data(), fixture.indexBytes.data(), indices.size());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        // With the DoNotOptimize calls, this keeps the compiler from dropping copies whose results
        // are never read.
        benchmark::ClobberMemory();
    }
    // Counts array bytes, whereas the streamed side counts serialized bytes, so the two throughput
    // figures have different bases.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(vertices.size() + indices.size()));
}
}

BENCHMARK(BM_MeshStreamedRead);
BENCHMARK(BM_MeshArraysMemcpy);

int main(int argc, char** argv)
{
    // The benchmarks are looked up by name: these strings must match the functions registered
    // above, so rename them together.
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"streamed read of a 65,000-vertex mesh / memcpy of its arrays", "BM_MeshStreamedRead", "BM_MeshArraysMemcpy", "<= 1.5"}});
}
