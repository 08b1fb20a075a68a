#include "Tools/kovra-symbolmap/SymbolMap.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>

namespace kovra::symbolmap
{
    void Normalise(std::vector<Extent>& extents)
    {
        std::sort(extents.begin(), extents.end(),
                  [](const Extent& a, const Extent& b) { return a.start != b.start ? a.start < b.start : a.length > b.length; });
        std::vector<Extent> kept;
        kept.reserve(extents.size());
        for (const Extent& e : extents)
        {
            // Aliases share a start; the lookup needs records that do not overlap.
            if (!kept.empty() && e.start < kept.back().start + kept.back().length) continue;
            kept.push_back(e);
        }
        extents.swap(kept);
    }

    bool ReadFunctionExtents(const std::string& path, std::vector<Extent>& extents, std::string& error)
    {
        if (elf_version(EV_CURRENT) == EV_NONE)
        {
            error = "libelf is out of date";
            return false;
        }
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
        {
            error = "cannot open the file";
            return false;
        }
        Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
        bool ok = elf && elf_kind(elf) == ELF_K_ELF;
        if (!ok) error = "not an ELF file";
        bool sawSymbols = false;
        for (Elf_Scn* section = nullptr; ok && (section = elf_nextscn(elf, section)) != nullptr;)
        {
            GElf_Shdr header;
            if (!gelf_getshdr(section, &header) || header.sh_type != SHT_SYMTAB || header.sh_entsize == 0) continue;
            sawSymbols = true;
            Elf_Data* data = elf_getdata(section, nullptr);
            size_t count = data ? header.sh_size / header.sh_entsize : 0;
            for (size_t i = 0; i < count; ++i)
            {
                GElf_Sym symbol;
                if (!gelf_getsym(data, int(i), &symbol)) continue;
                if (GELF_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0 ||
                    symbol.st_size > UINT32_MAX)
                    continue;
                extents.push_back({symbol.st_value, uint32_t(symbol.st_size)});
            }
        }
        if (ok && !sawSymbols)
        {
            error = "no symbol table (stripped)";
            ok = false;
        }
        if (elf) elf_end(elf);
        close(fd);
        if (ok) Normalise(extents);
        return ok;
    }

    std::vector<uint8_t> Encode(const std::vector<Extent>& extents)
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(4 + 12 * extents.size());
        auto put = [&](uint64_t value, int width) {
            for (int i = 0; i < width; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
        };
        put(uint32_t(extents.size()), 4);
        for (const Extent& e : extents)
        {
            put(e.start, 8);
            put(e.length, 4);
        }
        return bytes;
    }
}
