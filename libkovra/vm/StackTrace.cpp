/*
 * Maps code addresses to method-definition indexes and collects the managed methods on the calling
 * thread's stack. GetStackFrames passes return addresses through GetMethodForAddress to
 * MethodIndexForAddress, which loads the symbol map on first use and then searches either the map
 * plus the method table or the table alone. The table, the map and its loaded flag are shared by
 * the whole process, while the frame list belongs to one thread. RegisterMethods has to run before
 * lookups can succeed, since both ways end in the table.
 */
#include "libkovra/vm/StackTrace.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "libkovra/os/Environment.h"
#include "libkovra/os/File.h"
#include "libkovra/utils/PathUtils.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::vm::StackTrace
{
    namespace
    {
        // A record is an 8-byte start followed directly by a 4-byte length. Packed this way, odd
        // records begin off an 8-byte boundary (record 1 at byte 12), so the readers below copy
        // with memcpy instead of casting the pointer.
        constexpr size_t kRecordSize = 12;

        // Null until RegisterMethods runs and again after ReleaseMethods; lookups then give -1.
        std::vector<KovraMethodAddress>* g_Methods;
        SymbolMap g_Map;
        bool g_MapTried;

        thread_local std::unique_ptr<std::vector<const KovraMethodInfo*>> t_Frames;

        // Clears the low two bits: 0x1003 and 0x1001 both give 0x1000. Sorting and searching must
        // use the same key, or the binary searches would run over a table out of order.
        inline uint64_t Key(uint64_t address) { return address & ~uint64_t(3); }

        // The start is an offset from the image slide, not an absolute address.
        inline uint64_t RecordStart(const SymbolMap& map, uint32_t i)
        {
            uint64_t start;
            std::memcpy(&start, map.records + kRecordSize * i, sizeof start);
            return start;
        }

        inline uint32_t RecordLength(const SymbolMap& map, uint32_t i)
        {
            uint32_t length;
            std::memcpy(&length, map.records + kRecordSize * i + 8, sizeof length);
            return length;
        }

        // The first lookup loads the map, once, whether it is found or not.
        void LoadSymbolMapOnce()
        {
            if (__atomic_load_n(&g_MapTried, __ATOMIC_ACQUIRE)) return;
            __atomic_store_n(&g_MapTried, true, __ATOMIC_RELEASE);
            uintptr_t slide = uintptr_t(os::Image::GetLoadSlide());
            SymbolMap map;
            std::string beside = utils::PathJoin(utils::PathParent(os::Path::GetExecutablePath()), kSymbolMapFileName);
            if (!MapSymbolFile(beside.c_str(), map, slide))
                MapSymbolFile(utils::PathJoin(Runtime::DataDirectory(), kSymbolMapFileName).c_str(), map, slide);
            g_Map = map;
        }

        // With exact set, target is the start of a function and must match an entry by key.
        // Otherwise it may lie anywhere inside a function, and the nearest entry at or below it is
        // taken.
        int32_t LookupInTable(uint64_t target, bool exact)
        {
            if (!g_Methods || g_Methods->empty()) return -1;
            const std::vector<KovraMethodAddress>& table = *g_Methods;
            if (exact)
            {
                // Among the entries of the same key the exact address wins: two functions of
                // unaligned code can start within four bytes of each other.
                auto it = std::lower_bound(table.begin(), table.end(), Key(target),
                                           [](const KovraMethodAddress& e, uint64_t a) { return Key(e.codeAddress) < a; });
                // With entries at 0x1001 and 0x1002, target 0x1002 returns the second at once,
                // while 0x1003 matches neither exactly and gets the last entry of that key.
                int32_t found = -1;
                for (; it != table.end() && Key(it->codeAddress) == Key(target); ++it)
                {
                    if (it->codeAddress == target) return it->methodIndex;
                    found = it->methodIndex;
                }
                return found;
            }
            // Finds the first entry that starts above the target; the one before it holds the
            // target. With methods at 0x1000, 0x1040 and 0x1080, 0x1050 gives the second, and
            // 0x1080 or more gives none.
            auto it = std::upper_bound(table.begin(), table.end(), target,
                                       [](uint64_t a, const KovraMethodAddress& e) { return a < Key(e.codeAddress); });
            // Below every method, or past the last one's start, where its end is not known.
            if (it == table.begin() || it == table.end()) return -1;
            return std::prev(it)->methodIndex;
        }
    }

    void RegisterMethods(const KovraMethodAddress* entries, size_t count)
    {
        ReleaseMethods();
        g_Methods = new std::vector<KovraMethodAddress>(entries, entries + count);
        std::sort(g_Methods->begin(), g_Methods->end(),
                  [](const KovraMethodAddress& a, const KovraMethodAddress& b) { return Key(a.codeAddress) < Key(b.codeAddress); });
    }

    void ReleaseMethods()
    {
        delete g_Methods;
        g_Methods = nullptr;
    }

    SymbolMap SymbolMapFromBytes(const uint8_t* bytes, size_t size, uintptr_t slide)
    {
        SymbolMap map;
        map.slide = slide;
        if (!bytes || size < 4) return map;
        int32_t count;
        std::memcpy(&count, bytes, sizeof count);
        // A map cut short keeps the records that fit.
        size_t fit = (size - 4) / kRecordSize;
        // The count in the file is capped by the bytes present: 40 bytes hold (40 - 4) / 12 = 3
        // records, so a count of 5 becomes 3. Zero or a negative count gives an empty map.
        map.count = count < 1 ? 0 : uint32_t(std::min<size_t>(size_t(count), fit));
        map.records = bytes + 4;
        return map;
    }

    // On failure the caller's map is left as it was, which lets LoadSymbolMapOnce try a second
    // place with the same variable.
    bool MapSymbolFile(const char* path, SymbolMap& map, uintptr_t slide)
    {
        uint32_t error = 0;
        os::FileHandle* handle = os::File::Open(path, 3, 1, 1, os::kOptionRegularFileOnly, &error);
        if (handle == os::File::kInvalidHandle) return false;
        int64_t length = os::File::GetLength(handle, &error);
        void* address = length > 0 ? os::MemoryMappedFile::Map(handle, 0, 0) : nullptr;
        os::File::Close(handle, &error);
        if (!address) return false;
        // The records point straight into the mapping, so it must stay mapped for as long as the
        // map is in use.
        map = SymbolMapFromBytes(static_cast<const uint8_t*>(address), size_t(length), slide);
        return true;
    }

    // The records are not copied: the bytes behind them must outlive the lookups that use this
    // map.
    void UseSymbolMap(const SymbolMap& map)
    {
        __atomic_store_n(&g_MapTried, true, __ATOMIC_RELEASE);
        g_Map = map;
    }

    void ReloadSymbolMap()
    {
        g_Map = SymbolMap{};
        __atomic_store_n(&g_MapTried, false, __ATOMIC_RELEASE);
    }

    int32_t MethodIndexForAddress(uintptr_t address)
    {
        LoadSymbolMapOnce();
        const SymbolMap& map = g_Map;
        // Without records or without a slide the map cannot be used, and the table alone decides.
        if (map.count >= 1 && map.slide != 0)
        {
            if (address < map.slide) return -1;
            uint64_t u = address - map.slide;
            // Finds the first record that ends above u, which needs records in ascending order
            // without overlap. With functions at 0x100 (length 0x40) and 0x200 (length 0x20), u =
            // 0x150 stops at the second, whose start lies above u, so the result is -1; u = 0x210
            // stops there too and is inside.
            uint32_t lo = 0, hi = map.count;
            while (lo < hi)
            {
                uint32_t mid = lo + (hi - lo) / 2;
                if (RecordStart(map, mid) + RecordLength(map, mid) > u) hi = mid;
                else lo = mid + 1;
            }
            if (lo == map.count || u < RecordStart(map, lo)) return -1;  // between two functions
            // Matched by key, the low two bits ignored, so code that is not 4-byte aligned
            // (unoptimised builds) still finds its method.
            return LookupInTable(map.slide + RecordStart(map, lo), true);
        }
        return LookupInTable(address, false);
    }

    const KovraMethodInfo* GetMethodForAddress(uintptr_t address)
    {
        int32_t index = MethodIndexForAddress(address);
        return index < 0 ? nullptr : MetadataCache::MethodForDefinition(index);
    }

    void InitializeStackFrames()
    {
        if (!t_Frames) t_Frames = std::make_unique<std::vector<const KovraMethodInfo*>>();
        t_Frames->reserve(64);
    }

    void CleanupStackFrames() { t_Frames.reset(); }

    const std::vector<const KovraMethodInfo*>& GetStackFrames()
    {
        // A thread that never set up its list gets one here. The reference returned below is dead
        // once CleanupStackFrames has run on this thread.
        InitializeStackFrames();
        std::vector<const KovraMethodInfo*>& frames = *t_Frames;
        frames.clear();
        os::StackWalker::Walk(
            [](void* returnAddress, void* user) {
                // A return address follows its call, which may be the last instruction of a
                // function: the byte before it lies inside the calling function.
                uintptr_t address = reinterpret_cast<uintptr_t>(returnAddress);
                // A null return address is skipped before the subtraction, which would wrap it to
                // the highest address. Frames that map to no method add nothing to the list.
                if (const KovraMethodInfo* method = address ? GetMethodForAddress(address - 1) : nullptr)
                    static_cast<std::vector<const KovraMethodInfo*>*>(user)->push_back(method);
                return true;
            },
            &frames, false);
        return frames;
    }
}
