#include "Tools/kovra-metadump/MetadataDump.h"
#include "libkovra/metadata/MetadataCheck.h"
#include "libkovra/metadata/MetadataFormat.h"

#include <cstdarg>
#include <cstring>

namespace kovra::metadump
{
    namespace
    {
        class Dumper
        {
        public:
            Dumper(const std::vector<uint8_t>& file, bool full, bool check) : m_File(file), m_Full(full), m_Check(check) {}

            Report Run()
            {
                Print("file: %zu bytes\n", m_File.size());
                if (m_File.size() < sizeof(KovraMetadataFileHeader))
                {
                    Error("file is shorter than the 192-byte header");
                    return Finish();
                }
                std::memcpy(&m_Header, m_File.data(), sizeof(m_Header));
                Print("header: magic 0x%08X version %d\n", uint32_t(m_Header.magic), m_Header.version);
                Print("%-24s %10s %10s %8s\n", "table", "offset", "size", "count");
                for (const metadata::TableInfo& t : metadata::kTables)
                {
                    KovraMetadataTableLocation loc = Location(t);
                    int64_t count = t.recordSize > 1 && loc.size >= 0 ? loc.size / t.recordSize : loc.size;
                    Print("%-24s %10d %10d %8lld\n", t.name, loc.offset, loc.size, (long long)count);
                }
                // Records are printed only from whole tables that lie inside the file.
                if (!metadata::CheckMetadataFile(m_File.data(), m_File.size(), metadata::CheckDepth::kTables, {}, m_Report.errors, true))
                    return Finish();
                Assemblies();
                Types();
                if (m_Full) Records();
                if (m_Check) CheckRecords();
                return Finish();
            }

        private:
            KovraMetadataTableLocation Location(const metadata::TableInfo& t) const
            {
                KovraMetadataTableLocation loc;
                std::memcpy(&loc, m_File.data() + t.headerOffset, sizeof loc);
                return loc;
            }

            template <typename T>
            int32_t Count(const KovraMetadataTableLocation& loc) const { return loc.size / int32_t(sizeof(T)); }

            template <typename T>
            T At(const KovraMetadataTableLocation& loc, int32_t index) const
            {
                T record;
                std::memcpy(&record, m_File.data() + loc.offset + size_t(index) * sizeof(T), sizeof(T));
                return record;
            }

            int32_t ReadInt(const KovraMetadataTableLocation& loc, int32_t index) const { return At<int32_t>(loc, index); }

            // An identifier, or a marker when the index is out of range (never reads past the table).
            std::string Identifier(int32_t index) const
            {
                const KovraMetadataTableLocation& loc = m_Header.identifiers;
                if (index < 0 || index >= loc.size) return "<bad identifier " + std::to_string(index) + ">";
                const char* start = reinterpret_cast<const char*>(m_File.data() + loc.offset + index);
                size_t max = size_t(loc.size - index);
                size_t len = strnlen(start, max);
                return std::string(start, len);
            }

            void Assemblies()
            {
                int32_t n = Count<KovraAssemblyDefinition>(m_Header.assemblies);
                Print("assemblies: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto a = At<KovraAssemblyDefinition>(m_Header.assemblies, i);
                    Print("  [%d] %s %d.%d.%d.%d image %d attributes %d\n", i, Identifier(a.aname.nameIndex).c_str(), a.aname.major,
                          a.aname.minor, a.aname.build, a.aname.revision, a.imageIndex, a.customAttributeIndex);
                }
                n = Count<KovraImageDefinition>(m_Header.images);
                Print("images: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto im = At<KovraImageDefinition>(m_Header.images, i);
                    Print("  [%d] %s assembly %d types %d+%u entry %d\n", i, Identifier(im.nameIndex).c_str(), im.assemblyIndex, im.typeStart,
                          im.typeCount, im.entryPointIndex);
                }
            }

            void Types()
            {
                int32_t n = Count<KovraTypeDefinition>(m_Header.typeDefinitions);
                Print("types: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto t = At<KovraTypeDefinition>(m_Header.typeDefinitions, i);
                    std::string ns = Identifier(t.namespaceIndex);
                    Print("  [%d] %s%s%s parent %d flags 0x%08X bits 0x%X fields %d+%u methods %d+%u vtable %d+%u interfaces %d+%u offsets %d+%u "
                          "nested %d+%u properties %d+%u events %d+%u\n",
                          i, ns.c_str(), ns.empty() ? "" : ".", Identifier(t.nameIndex).c_str(), t.parentIndex, t.flags, t.bitfield, t.fieldStart,
                          t.fieldCount, t.methodStart, t.methodCount, t.vtableStart, t.vtableCount, t.interfacesStart, t.interfacesCount,
                          t.interfaceOffsetsStart, t.interfaceOffsetsCount, t.nestedTypesStart, t.nestedTypeCount, t.propertyStart,
                          t.propertyCount, t.eventStart, t.eventCount);
                }
            }

            void Records()
            {
                int32_t n = Count<KovraMethodDefinition>(m_Header.methods);
                Print("methods: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto m = At<KovraMethodDefinition>(m_Header.methods, i);
                    Print("  [%d] %s type %d return %d params %d+%u code %d invoker %d flags 0x%04X iflags 0x%04X slot %u token 0x%08X attributes %d\n",
                          i, Identifier(m.nameIndex).c_str(), m.declaringType, m.returnType, m.parameterStart, m.parameterCount, m.methodIndex,
                          m.invokerIndex, m.flags, m.iflags, m.slot, m.token, m.customAttributeIndex);
                }
                n = Count<KovraParameterDefinition>(m_Header.parameters);
                Print("parameters: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto p = At<KovraParameterDefinition>(m_Header.parameters, i);
                    Print("  [%d] %s type %d token 0x%08X\n", i, Identifier(p.nameIndex).c_str(), p.typeIndex, p.token);
                }
                n = Count<KovraFieldDefinition>(m_Header.fields);
                Print("fields: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto f = At<KovraFieldDefinition>(m_Header.fields, i);
                    Print("  [%d] %s type %d attributes %d\n", i, Identifier(f.nameIndex).c_str(), f.typeIndex, f.customAttributeIndex);
                }
                n = Count<KovraPropertyDefinition>(m_Header.properties);
                Print("properties: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto p = At<KovraPropertyDefinition>(m_Header.properties, i);
                    Print("  [%d] %s get %d set %d\n", i, Identifier(p.nameIndex).c_str(), p.get, p.set);
                }
                n = Count<KovraEventDefinition>(m_Header.events);
                Print("events: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto e = At<KovraEventDefinition>(m_Header.events, i);
                    Print("  [%d] %s type %d add %d remove %d raise %d\n", i, Identifier(e.nameIndex).c_str(), e.typeIndex, e.add, e.remove, e.raise);
                }
                n = Count<KovraStringLiteralRecord>(m_Header.stringLiterals);
                Print("string literals: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto l = At<KovraStringLiteralRecord>(m_Header.stringLiterals, i);
                    std::string text = "<out of range>";
                    if (l.dataOffset >= 0 && l.length >= 0 && int64_t(l.dataOffset) + l.length <= m_Header.stringLiteralData.size)
                        text.assign(reinterpret_cast<const char*>(m_File.data() + m_Header.stringLiteralData.offset + l.dataOffset), size_t(l.length));
                    Print("  [%d] \"%s\"\n", i, text.c_str());
                }
                n = Count<KovraFieldDefaultValue>(m_Header.fieldDefaultValues);
                Print("field defaults: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto d = At<KovraFieldDefaultValue>(m_Header.fieldDefaultValues, i);
                    Print("  [%d] field %d type %d data %d\n", i, d.fieldIndex, d.typeIndex, d.dataIndex);
                }
                n = Count<KovraParameterDefaultValue>(m_Header.parameterDefaultValues);
                Print("parameter defaults: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto d = At<KovraParameterDefaultValue>(m_Header.parameterDefaultValues, i);
                    Print("  [%d] parameter %d type %d data %d\n", i, d.parameterIndex, d.typeIndex, d.dataIndex);
                }
                n = Count<uint32_t>(m_Header.vtableMethods);
                Print("vtable methods: %d\n", n);
                for (int32_t i = 0; i < n; ++i) Print("  [%d] %u\n", i, At<uint32_t>(m_Header.vtableMethods, i));
                n = Count<KovraInterfaceOffsetEntry>(m_Header.interfaceOffsets);
                Print("interface offsets: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto p = At<KovraInterfaceOffsetEntry>(m_Header.interfaceOffsets, i);
                    Print("  [%d] interface %d offset %d\n", i, p.interfaceTypeIndex, p.offset);
                }
            }

            void CheckRecords()
            {
                size_t before = m_Report.errors.size();
                metadata::CheckMetadataFile(m_File.data(), m_File.size(), metadata::CheckDepth::kRecords, {}, m_Report.errors, true);
                if (m_Report.errors.size() != before) return;
                // The runtime reads packing codes 9 to 15 as the default; the generator never writes them.
                for (int32_t i = 0; i < Count<KovraTypeDefinition>(m_Header.typeDefinitions); ++i)
                    if ((At<KovraTypeDefinition>(m_Header.typeDefinitions, i).bitfield >> kovra::metadata::kTypeBitPackingShift & 0xF) > 8)
                        Error("type %d: packing code above 8", i);
            }

            void Print(const char* format, ...) __attribute__((format(printf, 2, 3)))
            {
                char buffer[2048];
                va_list args;
                va_start(args, format);
                vsnprintf(buffer, sizeof buffer, format, args);
                va_end(args);
                m_Report.text += buffer;
            }

            void Error(const char* format, ...) __attribute__((format(printf, 2, 3)))
            {
                char buffer[512];
                va_list args;
                va_start(args, format);
                vsnprintf(buffer, sizeof buffer, format, args);
                va_end(args);
                m_Report.errors.push_back(buffer);
            }

            Report Finish()
            {
                if (m_Check)
                {
                    for (const std::string& e : m_Report.errors) m_Report.text += "error: " + e + "\n";
                    m_Report.text += m_Report.errors.empty() ? "check: ok\n" : "check: " + std::to_string(m_Report.errors.size()) + " errors\n";
                }
                return std::move(m_Report);
            }

            const std::vector<uint8_t>& m_File;
            bool m_Full, m_Check;
            KovraMetadataFileHeader m_Header{};
            Report m_Report;
        };
    }

    Report Dump(const std::vector<uint8_t>& file, bool full, bool check)
    {
        Dumper d(file, full, check);
        return d.Run();
    }
}
