/*
 * Loads the precomputed lighting blocks of a scene from hash-named files and keeps them in memory
 * per system and per probe set. RadiosityDataManager builds a file name, opens it through the
 * virtual file system and hands a PalvoGeoStream to the reader for that tag, which fills one
 * pointer of the map entry. Hashes whose required blocks arrived wait in a "new" set until
 * MergeNewlyLoaded moves them to the loaded set, and UnloadUnused works from that loaded set. The
 * working buffers of a system are not read from files: they are made on first request from its
 * already loaded blocks.
 */
#include "Runtime/GI/Enlighten/RadiosityData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

// Index -1 selects "neo", the same string as index 5; an index outside the table, such as 6,
// yields "nil" and never reads past the array.
const char* GIPlatformSuffix(int index)
{
    static const char* const kSuffixes[] = {"ref", "sse", "nil", "ps3", "nil", "neo"};
    if (index == -1)
        return "neo";
    return index >= 0 && index < 6 ? kSuffixes[index] : "nil";
}

// The first two hex digits also serve as a subfolder: a hash beginning with byte 0x3f gives
// "3f/3f....vis". The tags iws, rsc and rpc get a platform suffix as well, so they end in, for
// example, ".iws.neo".
std::string GIDataFileName(const Hash128& hash, const char* tag)
{
    // 32 digits and a terminator. Each snprintf writes two digits and a null that the next one
    // overwrites; the last null lands on index 32.
    char digits[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(digits + i * 2, 3, "%02hhx", hash.bytes[i]);
    std::string name(digits, 2);
    name += "/";
    name += digits;
    name += ".";
    name += tag;
    if (std::strcmp(tag, "iws") == 0 || std::strcmp(tag, "rsc") == 0 || std::strcmp(tag, "rpc") == 0)
    {
        name += ".";
        name += GIPlatformSuffix(-1);
    }
    return name;
}

// Paths that no handler claims, or that belong to the root handler or the local file system, are
// made absolute before opening. Any other handler gets the path unchanged.
static bool OpenForReading(FileAccessor& accessor, std::string path)
{
    FileSystem& fs = GetFileSystem();
    FileSystemHandler* handler = fs.GetHandlerForPath(path.c_str());
    if (handler == nullptr || handler == fs.GetRootHandler() || handler == static_cast<FileSystemHandler*>(&fs.GetLocalFileSystem()))
        path = fs.ToAbsolutePath(path.c_str());
    return accessor.Open(path.c_str(), kReadPermission);
}

// Tries the given folder first. For a folder inside an archive it then tries a "Lightmaps" folder
// placed two levels up. `quiet` silences only the message; the result is the same.
bool OpenGIDataFile(FileAccessor& accessor, const std::string& folder, const std::string& name, bool quiet)
{
    if (OpenForReading(accessor, JoinPath(folder, name)))
        return true;
    if (folder.compare(0, 9, "archive:/") == 0)
    {
        const std::string lightmaps = JoinPath(JoinPath(GetParentPath(GetParentPath(folder)), "Lightmaps"), name);
        if (OpenForReading(accessor, lightmaps))
            return true;
    }
    if (!quiet)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Failed opening GI file: '%s'.\n", name.c_str());
        ErrorString(message);
    }
    return false;
}

// ---- PalvoGeoStream

PalvoGeoStream::~PalvoGeoStream()
{
    // Buffered writes are not lost when the stream goes.
    FlushWrites();
}

int64_t PalvoGeoStream::GetLength()
{
    return static_cast<int64_t>(m_Accessor.Size());
}

bool PalvoGeoStream::FlushWrites()
{
    if (!m_WindowDirty)
        return true;
    // Cleared before the write, so a failed flush is not tried again: those bytes are dropped and
    // m_Ok stays 0 for the rest of the stream's life.
    m_WindowDirty = false;
    uint64_t written = 0;
    if (!m_Accessor.WriteAt(m_WindowStart, m_WindowLength, m_Buffer, &written) || written != m_WindowLength)
    {
        m_Ok = 0;
        return false;
    }
    return true;
}

// Small requests are served from the 4096-byte window and the others go straight to the file.
// Returns the number of whole elements read, as fread does; a request of zero bytes returns 0
// without touching the state.
size_t PalvoGeoStream::Read(void* destination, size_t size, size_t count)
{
    // The product below must not wrap, or a huge request would pass as a small one.
    if (size != 0 && count > SIZE_MAX / size)
    {
        m_Ok = 0;
        return 0;
    }
    const uint64_t n = static_cast<uint64_t>(size) * count;
    if (n == 0)
        return 0;
    // Both paths below read from the file, and refilling the window overwrites the buffer, so
    // pending writes have to reach the file first.
    if (!FlushWrites())
        return 0;
    auto inside = [&] { return m_Position >= m_WindowStart && m_Position + n <= m_WindowStart + m_WindowLength; };
    if (!inside())
    {
        // Rounds down to a multiple of 4096. A read of 100 bytes at 5000 loads the block at 4096;
        // a read of 10 bytes at 4090 ends at 4100, crosses into the next block and leaves the
        // window as it is.
        const uint64_t block = m_Position & ~uint64_t(4095);
        if (m_Position + n <= block + 4096)
        {
            uint64_t read = 0;
            if (!m_Accessor.ReadAt(block, 4096, m_Buffer, &read))
            {
                // The buffer may be partly overwritten by now, so the window is emptied and no
                // later read can be served from it.
                m_WindowLength = 0;
                m_Ok = 0;
                return 0;
            }
            m_WindowStart = block;
            // Near the end of the file the block can be shorter than 4096 bytes; only the bytes
            // that arrived count as inside the window.
            m_WindowLength = read;
        }
    }
    // Still outside when the request crosses a block boundary or reaches beyond the bytes the
    // window received.
    if (!inside())
    {
        uint64_t read = 0;
        ++m_DirectReads;
        const bool ok = m_Accessor.ReadAt(m_Position, n, destination, &read);
        if (!ok || read < n)
        {
            m_Ok = 0;
            m_AtEnd = 1;
            // Counts complete elements only: 10 bytes obtained for three elements of 4 bytes give
            // 2.
            return static_cast<size_t>(std::min<uint64_t>(read, n) / size);
        }
    }
    else
        std::memcpy(destination, m_Buffer + (m_Position - m_WindowStart), static_cast<size_t>(n));
    m_Position += n;
    return count;
}

size_t PalvoGeoStream::Write(const void* source, size_t size, size_t count)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        m_Ok = 0;
        return 0;
    }
    const uint64_t n = static_cast<uint64_t>(size) * count;
    if (n == 0)
        return 0;
    // The window must stay one unbroken run of valid bytes, because a flush writes it whole. It
    // restarts at the current position if the write begins before it, would pass its 4096 bytes,
    // or would leave a gap: with 100 bytes held from offset 0, a write at 200 would otherwise
    // flush 100 bytes never set.
    if (m_Position < m_WindowStart || m_Position + n > m_WindowStart + 4096 || m_Position > m_WindowStart + m_WindowLength)
    {
        if (!FlushWrites())
            return 0;
        m_WindowStart = m_Position;
        m_WindowLength = 0;
    }
    // After the restart above this fails only for more than 4096 bytes. Such a write goes directly
    // to the file, with the window already flushed and empty, so no older bytes can land on top of
    // it later.
    if (m_Position + n <= m_WindowStart + 4096)
    {
        std::memcpy(m_Buffer + (m_Position - m_WindowStart), source, static_cast<size_t>(n));
        // Overwriting bytes in the middle of the window must not shorten it, hence the maximum.
        m_WindowLength = std::max(m_WindowLength, m_Position + n - m_WindowStart);
        m_WindowDirty = true;
        m_Position += n;
        return count;
    }
    uint64_t written = 0;
    if (!m_Accessor.WriteAt(m_Position, n, source, &written) || written != n)
    {
        m_Ok = 0;
        return 0;
    }
    m_Position += n;
    return count;
}

// ---- engine blocks

ChartIndexMap::~ChartIndexMap()
{
    PALVO_FREE(kMemGI, values);
}

// Layout: width, height, then one 32-bit value per texel. A map without area is a valid result and
// ends after the two sizes.
bool ReadChartIndexMap(Radiosity::IStream& stream, ChartIndexMap& map)
{
    int32_t width = 0, height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return false;
    map.width = width;
    map.height = height;
    // Widened before multiplying, since two large 32-bit sizes would overflow an int.
    const int64_t count = static_cast<int64_t>(width) * height;
    if (width <= 0 || height <= 0 || count <= 0)
        return true;
    // Never more values than the file holds.
    const int64_t left = stream.GetLength() - stream.Tell();
    // Dividing the remaining bytes avoids overflowing count * 4, and a damaged header cannot cause
    // a huge allocation.
    if (left < 0 || count > left / 4)
        return false;
    PALVO_FREE(kMemGI, map.values);
    map.values = static_cast<uint32_t*>(PALVO_MALLOC_ALIGNED(kMemGI, static_cast<size_t>(count) * 4, 16));
    if (map.values == nullptr)
        return false;
    return stream.Read(map.values, 4, static_cast<size_t>(count)) == static_cast<size_t>(count);
}

// A count of zero is valid. Otherwise the count must fit the rest of the file at 16 bytes a
// record: 160 bytes left allow at most 10 probes.
bool ReadProbeSetPositions(Radiosity::IStream& stream, ProbeSetPositions& positions)
{
    uint32_t count = 0;
    if (stream.Read(&count, 4, 1) != 1)
        return false;
    const int64_t left = stream.GetLength() - stream.Tell();
    if (left < 0 || count > static_cast<uint64_t>(left) / sizeof(ProbePosition))
        return false;
    if (!positions.positions.Resize(count))
        return false;
    return count == 0 || stream.Read(positions.positions.Data(), sizeof(ProbePosition), count) == count;
}

// ---- tag readers

namespace
{
// Runs `read` only once the file is open, so a missing file leaves the manager's maps untouched.
template<class Read>
bool ReadGIBlockFile(const std::string& folder, const Hash128& hash, const char* tag, bool quiet, Read read)
{
    const std::string name = GIDataFileName(hash, tag);
    FileAccessor accessor;
    if (!OpenGIDataFile(accessor, folder, name, quiet))
        return false;
    bool ok;
    {
        // The inner scope ends the stream before Close, because its destructor may still write
        // through the accessor.
        PalvoGeoStream stream(accessor);
        ok = read(stream);
    }
    accessor.Close();
    if (!ok && !quiet)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Failed reading from: '%s'.\n", name.c_str());
        ErrorString(message);
    }
    return ok;
}

// Nulling the pointer lets the loaders release the old block before reading: if the read then
// fails, the entry holds null and not a dangling pointer.
template<class T>
void Release(T*& block)
{
    Radiosity::FreeBlock(block);
    block = nullptr;
}
}  // namespace

// All five buffers exist afterwards, or none. The sizes come from the materials, input workspace
// and system core, so those three must be loaded first. The getters in the header call this when
// their buffer is null.
bool RadiosityData::EnsureBuffers()
{
    if (systemCore == nullptr || materials == nullptr || inputWorkspace == nullptr)
        return false;
    FreeBuffers();
    const size_t workspace = Radiosity::GetMaterialWorkspaceSize(*materials);
    const size_t input = Radiosity::GetInputBufferSize(*inputWorkspace);
    dynamicMaterialWorkspace = Radiosity::Allocate(workspace, 16, "dynamicMaterialWorkspace");
    albedoBuffer = Radiosity::Allocate(input, 16, "albedoBuffer");
    emissiveBuffer = Radiosity::Allocate(input, 16, "emissiveBuffer");
    // Four bytes per albedo texel: 64 x 32 texels take 8192 bytes.
    const size_t texture = static_cast<size_t>(systemCore->albedoWidth) * systemCore->albedoHeight * 4;
    albedoTextureData = static_cast<uint8_t*>(Radiosity::Allocate(texture, 16, "albedoTextureData"));
    emissiveTextureData = static_cast<uint8_t*>(Radiosity::Allocate(texture, 16, "emissiveTextureData"));
    if (dynamicMaterialWorkspace == nullptr || albedoBuffer == nullptr || emissiveBuffer == nullptr ||
        albedoTextureData == nullptr || emissiveTextureData == nullptr)
    {
        FreeBuffers();
        return false;
    }
    Radiosity::InitMaterialWorkspace(*materials, dynamicMaterialWorkspace);
    Radiosity::InitAlbedoBuffer(*inputWorkspace, albedoBuffer);
    Radiosity::InitEmissiveBuffer(*inputWorkspace, emissiveBuffer);
    std::memset(albedoTextureData, 0, texture);
    std::memset(emissiveTextureData, 0, texture);
    return true;
}

void RadiosityData::FreeBuffers()
{
    Radiosity::Free(dynamicMaterialWorkspace, "dynamicMaterialWorkspace");
    Radiosity::Free(albedoBuffer, "albedoBuffer");
    Radiosity::Free(emissiveBuffer, "emissiveBuffer");
    Radiosity::Free(albedoTextureData, "albedoTextureData");
    Radiosity::Free(emissiveTextureData, "emissiveTextureData");
    dynamicMaterialWorkspace = albedoBuffer = emissiveBuffer = nullptr;
    albedoTextureData = emissiveTextureData = nullptr;
}

// ---- RadiosityDataManager

RadiosityDataManager::~RadiosityDataManager()
{
    UnloadAll();
}

// Returns true only if every file was read, but the hash is registered as new on the strength of
// rsc, rgb and ecm alone.
bool RadiosityDataManager::LoadSystem(const std::string& folder, const Hash128& hash)
{
    // Creates the map entry on first use; called only inside the readers, after their file has
    // opened.
    auto node = [&]() -> RadiosityData& { return m_Systems[hash]; };
    bool ok = true;
    ok &= ReadGIBlockFile(folder, hash, "iws", false, [&](Radiosity::IStream& s) {
        RadiosityData& d = node();
        Release(d.inputWorkspace);
        d.inputWorkspace = Radiosity::ReadInputWorkspace(s);
        return d.inputWorkspace != nullptr;
    });
    ok &= ReadGIBlockFile(folder, hash, "vis", false, [&](Radiosity::IStream& s) {
        RadiosityData& d = node();
        Release(d.visibility);
        d.visibility = Radiosity::ReadVisibilityData(s);
        return d.visibility != nullptr;
    });

    bool group = ReadGIBlockFile(folder, hash, "rsc", false, [&](Radiosity::IStream& s) {
        RadiosityData& d = node();
        Release(d.systemCore);
        d.systemCore = Radiosity::ReadSystemCore(s, Radiosity::kCoreSectionEnvironment | Radiosity::kCoreSectionAlbedoClusters);
        return d.systemCore != nullptr;
    });
    if (group)
    {
        const bool rgb = ReadGIBlockFile(folder, hash, "rgb", false, [&](Radiosity::IStream& s) {
            RadiosityData& d = node();
            Release(d.directionality);
            Radiosity::RGBXTexture* texture = Radiosity::New<Radiosity::RGBXTexture>("RGBXTexture");
            if (texture == nullptr || !texture->Read(s, -1))
            {
                Radiosity::FreeBlock(texture);
                return false;
            }
            // Stored only after a complete read, so the entry never points at a half-read texture.
            d.directionality = texture;
            return true;
        });
        const bool ecm = rgb && ReadGIBlockFile(folder, hash, "ecm", false, [&](Radiosity::IStream& s) {
            RadiosityData& d = node();
            if (d.chartIndexMap == nullptr)
                d.chartIndexMap = PALVO_NEW(ChartIndexMap, kMemGI);
            return ReadChartIndexMap(s, *d.chartIndexMap);
        });
        if (!rgb || !ecm)
        {
            UnloadSystem(hash);
            group = false;
        }
        else
            m_NewSystems.insert(hash);
    }
    ok &= group;
    ok &= ReadGIBlockFile(folder, hash, "caw", false, [&](Radiosity::IStream& s) {
        RadiosityData& d = node();
        Release(d.materials);
        d.materials = Radiosity::ReadMaterialData(s);
        return d.materials != nullptr;
    });
    return ok;
}

// The positions decide: without them the whole set is dropped, core included. With positions but
// no core the set is registered, and the result is still false.
bool RadiosityDataManager::LoadProbeSet(const std::string& folder, const Hash128& hash)
{
    bool ok = ReadGIBlockFile(folder, hash, "rpc", false, [&](Radiosity::IStream& s) {
        ProbeSetData& d = m_ProbeSets[hash];
        Release(d.core);
        d.core = Radiosity::ReadProbeSetCore(s);
        return d.core != nullptr;
    });
    const bool pos = ReadGIBlockFile(folder, hash, "pos", false, [&](Radiosity::IStream& s) {
        ProbeSetData& d = m_ProbeSets[hash];
        if (d.positions == nullptr)
            d.positions = Radiosity::New<ProbeSetPositions>("ProbeSetPositions");
        return d.positions != nullptr && ReadProbeSetPositions(s, *d.positions);
    });
    if (!pos)
    {
        UnloadProbeSet(hash);
        return false;
    }
    m_NewProbeSets.insert(hash);
    return ok;
}

void RadiosityDataManager::UnloadSystem(const Hash128& key)
{
    const Hash128 hash = key;  // the key may be the node's own
    auto it = m_Systems.find(hash);
    if (it != m_Systems.end())
    {
        RadiosityData& d = it->second;
        Release(d.inputWorkspace);
        Release(d.visibility);
        Release(d.systemCore);
        Release(d.materials);
        Release(d.directionality);
        PALVO_DELETE(d.chartIndexMap, kMemGI);
        d.chartIndexMap = nullptr;
        d.FreeBuffers();
        m_Systems.erase(it);
    }
    // UnloadAll passes a reference to the key inside the map node erased above, so these lookups
    // must use the copy.
    m_LoadedSystems.erase(hash);
    m_NewSystems.erase(hash);
}

void RadiosityDataManager::UnloadProbeSet(const Hash128& key)
{
    const Hash128 hash = key;
    auto it = m_ProbeSets.find(hash);
    if (it != m_ProbeSets.end())
    {
        Release(it->second.core);
        Radiosity::Delete(it->second.positions, "ProbeSetPositions");
        m_ProbeSets.erase(it);
    }
    m_LoadedProbeSets.erase(hash);
    m_NewProbeSets.erase(hash);
}

void RadiosityDataManager::MergeNewlyLoaded()
{
    m_LoadedSystems.insert(m_NewSystems.begin(), m_NewSystems.end());
    m_NewSystems.clear();
    m_LoadedProbeSets.insert(m_NewProbeSets.begin(), m_NewProbeSets.end());
    m_NewProbeSets.clear();
}

// Merging first makes blocks loaded since the last merge subject to the same test, so callers must
// list those as wanted too.
void RadiosityDataManager::UnloadUnused(const Hash128Set& wantedSystems, const Hash128Set& wantedProbeSets)
{
    MergeNewlyLoaded();
    // Iterates over a copy, since UnloadSystem erases from m_LoadedSystems and would invalidate
    // the loop's iterator.
    const Hash128Set systems = m_LoadedSystems;
    for (const Hash128& h : systems)
        if (wantedSystems.count(h) == 0)
            UnloadSystem(h);
    const Hash128Set probeSets = m_LoadedProbeSets;
    for (const Hash128& h : probeSets)
        if (wantedProbeSets.count(h) == 0)
            UnloadProbeSet(h);
}

// Drains the maps and not the hash sets, because an entry can exist without its hash being
// registered. Each unload erases the first node, which ends the loop.
void RadiosityDataManager::UnloadAll()
{
    while (!m_Systems.empty())
        UnloadSystem(m_Systems.begin()->first);
    while (!m_ProbeSets.empty())
        UnloadProbeSet(m_ProbeSets.begin()->first);
    m_LoadedSystems.clear();
    m_NewSystems.clear();
    m_LoadedProbeSets.clear();
    m_NewProbeSets.clear();
}

// Unlike operator[], a lookup adds no entry; an unknown hash gives null. The pointer stays valid
// while other systems come and go, until this one is unloaded.
RadiosityData* RadiosityDataManager::GetSystem(const Hash128& hash)
{
    auto it = m_Systems.find(hash);
    return it != m_Systems.end() ? &it->second : nullptr;
}

ProbeSetData* RadiosityDataManager::GetProbeSet(const Hash128& hash)
{
    auto it = m_ProbeSets.find(hash);
    return it != m_ProbeSets.end() ? &it->second : nullptr;
}
