/*
 * Reads and writes the stored radiosity blocks and fills the host's buffers from them. Each block
 * reader runs a BlockReader over the caller's stream and returns a new block the caller frees, or
 * null; a block that fails partway goes through Reject. Its writer sends the same fields in the
 * same order through a BlockWriter, so a field changed on one side has to change on the other, and
 * the version with it where the block has one. A failed read does not rewind the stream. For the
 * buffers, the caller asks for the size, allocates, then calls the matching Init function.
 */
#include "Platform/Radiosity/RadiosityBlocks.h"

#include <cmath>
#include <cstring>

namespace Radiosity
{
namespace
{
// Holds a reference to the stream, which must outlive the reader. After a false result the
// position stays wherever the last read stopped and the target may be partly filled, so callers
// drop the whole block.
class BlockReader
{
public:
    explicit BlockReader(IStream& stream) : m_Stream(stream) {}

    // Bytes left; a stream of unknown length has none to spare for arrays.
    uint64_t Remaining()
    {
        const int64_t length = m_Stream.GetLength();
        const int64_t position = m_Stream.Tell();
        return length >= 0 && position >= 0 && position <= length ? static_cast<uint64_t>(length - position) : 0;
    }

    // Copies raw bytes over the value, so T has to be trivially copyable and its memory layout is
    // the stored layout.
    template<class T>
    bool Value(T& value)
    {
        return m_Stream.Read(&value, sizeof(T), 1) == 1;
    }

    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from wrapping
    // past the check. With 100 bytes left and 12-byte weight entries, 8 pass and 9 fail before
    // anything is resized.
    template<class T>
    bool Array(KitArray<T>& array, uint64_t count)
    {
        if (count > Remaining() / sizeof(T))
            return false;
        if (!array.Resize(static_cast<size_t>(count)))
            return false;
        return count == 0 || m_Stream.Read(array.Data(), sizeof(T), static_cast<size_t>(count)) == count;
    }

    // The bound comes first because a seek alone may accept a position past the end, as
    // MemoryStream's does.
    bool Skip(uint64_t bytes)
    {
        if (bytes > Remaining())
            return false;
        return m_Stream.Seek(m_Stream.Tell() + static_cast<int64_t>(bytes));
    }

    // The version must match exactly; neither older nor newer blocks are converted.
    bool Header(uint32_t version)
    {
        uint32_t tag = 0, stored = 0;
        return Value(tag) && tag == kBlockTag && Value(stored) && stored == version;
    }

    bool GuidValue(Guid& guid)
    {
        uint8_t bytes[16];
        if (m_Stream.Read(bytes, 1, 16) != 16)
            return false;
        guid = Guid::FromBytes(bytes);
        return true;
    }

    // A u32 count, then 16 bytes per guid.
    bool Guids(KitArray<Guid>& guids)
    {
        uint32_t count = 0;
        if (!Value(count) || count > Remaining() / 16 || !guids.Resize(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!GuidValue(guids[i]))
                return false;
        return true;
    }

    // Rows over `columns` dependencies; the first entry of each row start is 0 and the starts rise
    // to the entry count.
    template<class Entry>
    bool Rows(KitArray<uint32_t>& rowStart, KitArray<Entry>& entries, uint32_t dependencies)
    {
        uint32_t rows = 0, count = 0;
        if (!Value(rows) || !Value(count))
            return false;
        // The sum is taken in 64 bits: a stored row count of 0xFFFFFFFF would wrap to 0 in 32
        // bits, leaving rowStart empty when its first element is read below.
        if (!Array(rowStart, static_cast<uint64_t>(rows) + 1) || !Array(entries, count))
            return false;
        // Together with the rising order checked next, fixed ends keep every row inside the
        // entries. Starts 0, 2, 2, 5 with 5 entries give rows of 2, 0 and 3; equal neighbours are
        // legal and mean an empty row.
        if (rowStart[0] != 0 || rowStart[rows] != count)
            return false;
        for (uint32_t r = 0; r < rows; ++r)
            if (rowStart[r] > rowStart[r + 1])
                return false;
        // Lets later code index the dependency list with an entry's value without checking again.
        for (uint32_t e = 0; e < count; ++e)
            if (entries[e].dependency >= dependencies)
                return false;
        return true;
    }

private:
    IStream& m_Stream;
};

// Failure is sticky: once a write falls short, m_Ok stays false and later calls write nothing.
// Callers can therefore chain writes and test Ok once at the end, though the stream may by then
// hold part of a block.
class BlockWriter
{
public:
    explicit BlockWriter(IStream& stream) : m_Stream(stream) {}

    template<class T>
    void Value(const T& value)
    {
        m_Ok = m_Ok && m_Stream.Write(&value, sizeof(T), 1) == 1;
    }
    // Writes the elements only; the caller writes the count first.
    template<class T>
    void Array(const KitArray<T>& array)
    {
        if (array.Size() > 0)
            m_Ok = m_Ok && m_Stream.Write(array.Data(), sizeof(T), array.Size()) == array.Size();
    }
    void Header(uint32_t version)
    {
        Value(kBlockTag);
        Value(version);
    }
    void GuidValue(const Guid& guid)
    {
        uint8_t bytes[16];
        guid.ToBytes(bytes);
        m_Ok = m_Ok && m_Stream.Write(bytes, 1, 16) == 16;
    }
    void Guids(const KitArray<Guid>& guids)
    {
        Value(static_cast<uint32_t>(guids.Size()));
        for (size_t i = 0; i < guids.Size(); ++i)
            GuidValue(guids[i]);
    }
    template<class Entry>
    void Rows(const KitArray<uint32_t>& rowStart, const KitArray<Entry>& entries)
    {
        const uint32_t rows = rowStart.Size() > 0 ? static_cast<uint32_t>(rowStart.Size() - 1) : 0;
        Value(rows);
        Value(static_cast<uint32_t>(entries.Size()));
        // The reader expects one more start than there are rows, so an array that was never filled
        // is stored as zero rows with the single start 0. It comes back with one element instead
        // of none, and RowCount is 0 either way.
        if (rowStart.Size() == 0)
            Value(uint32_t(0));
        Array(rowStart);
        Array(entries);
    }
    bool Ok() const { return m_Ok; }

private:
    IStream& m_Stream;
    bool m_Ok = true;
};

// Frees a half-read block and gives the reader its null result in one expression. The readers also
// come here when New returned null, so FreeBlock has to accept null.
template<class T>
T* Reject(T* block)
{
    FreeBlock(block);
    return nullptr;
}
}  // namespace

InputWorkspace* ReadInputWorkspace(IStream& stream)
{
    BlockReader in(stream);
    if (!in.Header(kInputWorkspaceVersion))
        return nullptr;
    InputWorkspace* block = New<InputWorkspace>("InputWorkspace");
    uint32_t count = 0;
    if (block == nullptr || !in.GuidValue(block->system) || !in.Value(count) || !in.Array(block->clusters, count))
        return Reject(block);
    return block;
}

bool WriteInputWorkspace(IStream& stream, const InputWorkspace& block)
{
    BlockWriter out(stream);
    out.Header(kInputWorkspaceVersion);
    out.GuidValue(block.system);
    out.Value(static_cast<uint32_t>(block.clusters.Size()));
    out.Array(block.clusters);
    return out.Ok();
}

// This block has no tag or version; a u32 byte length stands in front instead and is the check on
// its form.
VisibilityData* ReadVisibilityData(IStream& stream)
{
    BlockReader in(stream);
    uint32_t length = 0;
    if (!in.Value(length) || length > in.Remaining())
        return nullptr;
    // Taken after the length word was read, since the length does not count itself.
    const int64_t end = stream.Tell() + length;
    VisibilityData* block = New<VisibilityData>("VisibilityData");
    if (block == nullptr || !in.GuidValue(block->system) || !in.Guids(block->dependencies) ||
        !in.Rows(block->bounce.rowStart, block->bounce.entries, static_cast<uint32_t>(block->dependencies.Size())))
        return Reject(block);
    // The length must cover exactly what was read.
    if (stream.Tell() != end)
        return Reject(block);
    return block;
}

bool WriteVisibilityData(IStream& stream, const VisibilityData& block)
{
    // The length precedes the content but is known only once the content is written, so the body
    // is built in memory first. One dependency, two rows and three entries make 16 + 20 + 8 + 12 +
    // 36 = 92 bytes.
    MemoryStream body;
    BlockWriter inner(body);
    inner.GuidValue(block.system);
    inner.Guids(block.dependencies);
    inner.Rows(block.bounce.rowStart, block.bounce.entries);
    BlockWriter out(stream);
    out.Value(static_cast<uint32_t>(body.GetBytes().size()));
    const bool wrote = stream.Write(body.GetBytes().data(), 1, body.GetBytes().size()) == body.GetBytes().size();
    return inner.Ok() && out.Ok() && wrote;
}

MaterialData* ReadMaterialData(IStream& stream)
{
    BlockReader in(stream);
    if (!in.Header(kMaterialDataVersion))
        return nullptr;
    MaterialData* block = New<MaterialData>("MaterialData");
    uint32_t count = 0;
    if (block == nullptr || !in.GuidValue(block->system) || !in.Value(count) || !in.Array(block->clusters, count))
        return Reject(block);
    return block;
}

bool WriteMaterialData(IStream& stream, const MaterialData& block)
{
    BlockWriter out(stream);
    out.Header(kMaterialDataVersion);
    out.GuidValue(block.system);
    out.Value(static_cast<uint32_t>(block.clusters.Size()));
    out.Array(block.clusters);
    return out.Ok();
}

// The order of the reads matters beyond the stored layout: the dependencies come before the gather
// rows, whose entries are checked against their number.
SystemCore* ReadSystemCore(IStream& stream, uint32_t sectionMask)
{
    BlockReader in(stream);
    if (!in.Header(kSystemCoreVersion))
        return nullptr;
    SystemCore* block = New<SystemCore>("SystemCore");
    uint32_t texels = 0, sections = 0;
    if (block == nullptr || !in.GuidValue(block->system) || !in.Value(block->outputWidth) ||
        !in.Value(block->outputHeight) || !in.Value(block->albedoWidth) || !in.Value(block->albedoHeight) ||
        !in.Value(block->clusterCount) || !in.Guids(block->dependencies) || !in.Value(texels) ||
        !in.Array(block->texels, texels) ||
        !in.Rows(block->gather.rowStart, block->gather.entries, static_cast<uint32_t>(block->dependencies.Size())) ||
        !in.Value(sections))
        return Reject(block);
    // Texel coordinates are 16 bits, which caps the output size. Each texel needs its own gather
    // row, and dependency 0 must be the system itself because weight entries use index 0 for it.
    if (block->outputWidth > 0xFFFF || block->outputHeight > 0xFFFF || block->gather.RowCount() != texels ||
        block->dependencies.Size() == 0 || block->dependencies[0] != block->system)
        return Reject(block);
    for (uint32_t t = 0; t < texels; ++t)
        if (block->texels[t].x >= block->outputWidth || block->texels[t].y >= block->outputHeight)
            return Reject(block);
    // Optional sections in bit order, each with its byte length first.
    for (uint32_t bit = 1; bit != 0 && bit <= sections; bit <<= 1)
    {
        // An absent section has no length word, so nothing is read for it. The loop's test for
        // zero ends it when the top bit is set and the shift runs out.
        if ((sections & bit) == 0)
            continue;
        uint32_t length = 0;
        if (!in.Value(length) || length > in.Remaining())
            return Reject(block);
        // Sections outside the mask, and bits with no case here such as 2, are passed over by
        // their length. With stored sections 5 and mask 4, the debug bytes are skipped, the
        // environment is loaded, and block->sections ends as 4: it records what is in memory, not
        // what was stored.
        const bool wanted = (sectionMask & bit) != 0;
        if (bit == kCoreSectionEnvironment && wanted)
        {
            // Six floats per texel make 24 bytes, so 100 texels need a length of exactly 2400. The
            // product is taken in 64 bits so it cannot wrap to match a small length.
            if (length != static_cast<uint64_t>(texels) * kEnvironmentFaces * sizeof(float) ||
                !in.Array(block->environment, static_cast<uint64_t>(texels) * kEnvironmentFaces))
                return Reject(block);
            block->sections |= bit;
        }
        else if (bit == kCoreSectionAlbedoClusters && wanted)
        {
            const uint64_t count = static_cast<uint64_t>(block->albedoWidth) * block->albedoHeight;
            if (length != count * sizeof(uint32_t) || !in.Array(block->albedoClusters, count))
                return Reject(block);
            // Each value must be a cluster of this system or the kNoCluster mark, so users of the
            // map need to test only for the mark.
            for (size_t t = 0; t < block->albedoClusters.Size(); ++t)
                if (block->albedoClusters[t] != kNoCluster && block->albedoClusters[t] >= block->clusterCount)
                    return Reject(block);
            block->sections |= bit;
        }
        else if (bit == kCoreSectionDebug && wanted)
        {
            if (!in.Array(block->debug, length))
                return Reject(block);
            block->sections |= bit;
        }
        else if (!in.Skip(length))
            return Reject(block);
    }
    return block;
}

bool WriteSystemCore(IStream& stream, const SystemCore& block)
{
    BlockWriter out(stream);
    out.Header(kSystemCoreVersion);
    out.GuidValue(block.system);
    out.Value(block.outputWidth);
    out.Value(block.outputHeight);
    out.Value(block.albedoWidth);
    out.Value(block.albedoHeight);
    out.Value(block.clusterCount);
    out.Guids(block.dependencies);
    out.Value(static_cast<uint32_t>(block.texels.Size()));
    out.Array(block.texels);
    out.Rows(block.gather.rowStart, block.gather.entries);
    // Masking keeps the stored bits in step with the sections written below; a bit without its
    // length word would make the reader misread what follows. The sections must stay in rising bit
    // order, as the reader walks them.
    out.Value(block.sections & (kCoreSectionDebug | kCoreSectionEnvironment | kCoreSectionAlbedoClusters));
    if (block.sections & kCoreSectionDebug)
    {
        out.Value(static_cast<uint32_t>(block.debug.Size()));
        out.Array(block.debug);
    }
    if (block.sections & kCoreSectionEnvironment)
    {
        out.Value(static_cast<uint32_t>(block.environment.Size() * sizeof(float)));
        out.Array(block.environment);
    }
    if (block.sections & kCoreSectionAlbedoClusters)
    {
        out.Value(static_cast<uint32_t>(block.albedoClusters.Size() * sizeof(uint32_t)));
        out.Array(block.albedoClusters);
    }
    return out.Ok();
}

ProbeSetCore* ReadProbeSetCore(IStream& stream)
{
    BlockReader in(stream);
    if (!in.Header(kProbeSetCoreVersion))
        return nullptr;
    ProbeSetCore* block = New<ProbeSetCore>("ProbeSetCore");
    // Guids has to run before Rows, which checks each entry against the number of dependencies
    // just read.
    if (block == nullptr || !in.GuidValue(block->probeSet) || !in.Guids(block->dependencies) ||
        !in.Rows(block->rowStart, block->entries, static_cast<uint32_t>(block->dependencies.Size())))
        return Reject(block);
    return block;
}

bool WriteProbeSetCore(IStream& stream, const ProbeSetCore& block)
{
    BlockWriter out(stream);
    out.Header(kProbeSetCoreVersion);
    out.GuidValue(block.probeSet);
    out.Guids(block.dependencies);
    out.Rows(block.rowStart, block.entries);
    return out.Ok();
}

bool RGBXTexture::Read(IStream& stream, int layout)
{
    if (layout != -1)
        return false;
    BlockReader in(stream);
    uint32_t w = 0, h = 0;
    if (!in.Value(w) || !in.Value(h))
        return false;
    const uint64_t bytes = static_cast<uint64_t>(w) * h * 4;
    if (!in.Array(pixels, bytes))
    {
        pixels.Reset();
        return false;
    }
    // The size is taken over only once all the pixels have arrived.
    width = w;
    height = h;
    return true;
}

bool RGBXTexture::Write(IStream& stream) const
{
    BlockWriter out(stream);
    out.Value(width);
    out.Value(height);
    out.Array(pixels);
    return out.Ok();
}
}  // namespace Radiosity

namespace Radiosity
{
// 24 bytes per cluster, so 100 clusters need 2400.
size_t GetMaterialWorkspaceSize(const MaterialData& materials)
{
    return materials.clusters.Size() * sizeof(ClusterMaterial);
}

// The workspace must hold GetMaterialWorkspaceSize bytes. With no clusters it is not touched and
// may be null. It is a copy, so later changes to the materials do not reach it.
void InitMaterialWorkspace(const MaterialData& materials, void* workspace)
{
    if (materials.clusters.Size() > 0)
        std::memcpy(workspace, materials.clusters.Data(), GetMaterialWorkspaceSize(materials));
}

// Serves both the albedo and the emission buffer: 16 bytes per cluster.
size_t GetInputBufferSize(const InputWorkspace& input)
{
    return input.clusters.Size() * 4 * sizeof(float);
}

void InitAlbedoBuffer(const InputWorkspace& input, void* buffer)
{
    // Albedo starts at one: the material workspace's values apply until the host renders its own.
    float* out = static_cast<float*>(buffer);
    // The fourth float of each cluster is set to one as well.
    for (size_t i = 0; i < input.clusters.Size() * 4; ++i)
        out[i] = 1.0f;
}

void InitEmissiveBuffer(const InputWorkspace& input, void* buffer)
{
    // All-zero bytes are 0.0f, so clusters emit nothing through this buffer at first.
    if (input.clusters.Size() > 0)
        std::memset(buffer, 0, GetInputBufferSize(input));
}
}  // namespace Radiosity
