#include "Tools/kovra-metadump/MetadataDump.h"
#include "libkovra/metadata/MetadataFormat.h"

#include <cstdarg>
#include <cstring>

namespace kovra::metadump
{
    namespace
    {
        struct TableInfo
        {
            const char* name;
            size_t headerOffset;
            int recordSize;  // 1 for byte tables
        };

        const TableInfo kTables[] = {
            {"stringLiterals", 8, 8}, {"stringLiteralData", 16, 1}, {"identifiers", 24, 1}, {"events", 32, 24},
            {"properties", 40, 20}, {"methods", 48, 56}, {"parameterDefaultValues", 56, 12}, {"fieldDefaultValues", 64, 12},
            {"defaultValueData", 72, 1}, {"parameters", 88, 16}, {"fields", 96, 12}, {"genericParameters", 104, 16},
            {"genericContainers", 120, 16}, {"nestedTypes", 128, 4}, {"interfaces", 136, 4}, {"vtableMethods", 144, 4},
            {"interfaceOffsets", 152, 8}, {"typeDefinitions", 160, 108}, {"genericContextEntries", 168, 8}, {"images", 176, 20},
            {"assemblies", 184, 60},
        };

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
                bool tablesOk = true;
                for (const TableInfo& t : kTables)
                {
                    KovraMetadataTableLocation loc = Location(t);
                    int64_t count = t.recordSize > 1 && loc.size >= 0 ? loc.size / t.recordSize : loc.size;
                    Print("%-24s %10d %10d %8lld\n", t.name, loc.offset, loc.size, (long long)count);
                    if (loc.offset < 0 || loc.size < 0 || int64_t(loc.offset) + loc.size > int64_t(m_File.size()))
                    {
                        Error("table %s lies outside the file", t.name);
                        tablesOk = false;
                        continue;
                    }
                    if (loc.offset < int32_t(sizeof(KovraMetadataFileHeader)) && loc.size > 0) Error("table %s overlaps the header", t.name);
                    if (t.recordSize > 1 && loc.offset % 4 != 0) Error("table %s is not 4-byte aligned", t.name);
                    if (t.recordSize > 1 && loc.size % t.recordSize != 0)
                        Error("table %s: size %d is not a multiple of the record size %d", t.name, loc.size, t.recordSize);
                }
                if (!tablesOk) return Finish();
                if (m_Header.identifiers.size > 0 && m_File[size_t(m_Header.identifiers.offset + m_Header.identifiers.size - 1)] != 0)
                    Error("the identifier table does not end with a zero byte");
                Assemblies();
                Types();
                if (m_Full) Records();
                if (m_Check) CheckRecords();
                return Finish();
            }

        private:
            KovraMetadataTableLocation Location(const TableInfo& t) const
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
                n = Count<KovraInterfaceOffsetPair>(m_Header.interfaceOffsets);
                Print("interface offsets: %d\n", n);
                for (int32_t i = 0; i < n; ++i)
                {
                    auto p = At<KovraInterfaceOffsetPair>(m_Header.interfaceOffsets, i);
                    Print("  [%d] interface %d offset %d\n", i, p.interfaceTypeIndex, p.offset);
                }
            }

            void Range(const char* what, int32_t i, const char* field, int64_t start, int64_t count, int64_t limit, bool allowNone)
            {
                if (count == 0 && (start == -1 || (start >= 0 && start <= limit))) return;
                if (allowNone && start == -1 && count == 0) return;
                if (start < 0 || start + count > limit)
                    Error("%s %d: %s %lld+%lld outside 0..%lld", what, i, field, (long long)start, (long long)count, (long long)limit);
            }

            void Index(const char* what, int32_t i, const char* field, int64_t value, int64_t limit, bool allowNone)
            {
                if (allowNone && value == -1) return;
                if (value < 0 || value >= limit) Error("%s %d: %s %lld outside 0..%lld", what, i, field, (long long)value, (long long)limit - 1);
            }

            void Name(const char* what, int32_t i, int32_t index)
            {
                if (index < 0 || index >= m_Header.identifiers.size) Error("%s %d: name %d outside the identifier table", what, i, index);
            }

            void CheckRecords()
            {
                const auto& h = m_Header;
                int32_t types = Count<KovraTypeDefinition>(h.typeDefinitions), methods = Count<KovraMethodDefinition>(h.methods),
                        fields = Count<KovraFieldDefinition>(h.fields), params = Count<KovraParameterDefinition>(h.parameters),
                        props = Count<KovraPropertyDefinition>(h.properties), events = Count<KovraEventDefinition>(h.events),
                        containers = Count<KovraGenericContainerRecord>(h.genericContainers),
                        gparams = Count<KovraGenericParameterRecord>(h.genericParameters), nested = Count<int32_t>(h.nestedTypes),
                        interfaces = Count<int32_t>(h.interfaces), vtable = Count<uint32_t>(h.vtableMethods),
                        offsets = Count<KovraInterfaceOffsetPair>(h.interfaceOffsets), images = Count<KovraImageDefinition>(h.images),
                        assemblies = Count<KovraAssemblyDefinition>(h.assemblies), literals = Count<KovraStringLiteralRecord>(h.stringLiterals);
                for (int32_t i = 0; i < types; ++i)
                {
                    auto t = At<KovraTypeDefinition>(h.typeDefinitions, i);
                    Name("type", i, t.nameIndex);
                    Name("type", i, t.namespaceIndex);
                    Range("type", i, "fields", t.fieldStart, t.fieldCount, fields, true);
                    Range("type", i, "methods", t.methodStart, t.methodCount, methods, true);
                    Range("type", i, "events", t.eventStart, t.eventCount, events, true);
                    Range("type", i, "properties", t.propertyStart, t.propertyCount, props, true);
                    Range("type", i, "nested types", t.nestedTypesStart, t.nestedTypeCount, nested, true);
                    Range("type", i, "interfaces", t.interfacesStart, t.interfacesCount, interfaces, true);
                    Range("type", i, "vtable", t.vtableStart, t.vtableCount, vtable, true);
                    Range("type", i, "interface offsets", t.interfaceOffsetsStart, t.interfaceOffsetsCount, offsets, true);
                    Index("type", i, "generic container", t.genericContainerIndex, containers, true);
                    for (int32_t k = 0; k < t.nestedTypeCount && t.nestedTypesStart >= 0 && t.nestedTypesStart + k < nested; ++k)
                        Index("nested type of type", i, "entry", ReadInt(h.nestedTypes, t.nestedTypesStart + k), types, false);
                    for (int32_t k = 0; k < t.methodCount && t.methodStart >= 0 && t.methodStart + k < methods; ++k)
                        if (At<KovraMethodDefinition>(h.methods, t.methodStart + k).declaringType != i)
                            Error("method %d: declaring type is not type %d that lists it", t.methodStart + k, i);
                    for (int32_t k = 0; k < t.propertyCount && t.propertyStart >= 0 && t.propertyStart + k < props; ++k)
                    {
                        auto p = At<KovraPropertyDefinition>(h.properties, t.propertyStart + k);
                        Name("property", t.propertyStart + k, p.nameIndex);
                        Index("property", t.propertyStart + k, "get", p.get, t.methodCount, true);
                        Index("property", t.propertyStart + k, "set", p.set, t.methodCount, true);
                    }
                    for (int32_t k = 0; k < t.eventCount && t.eventStart >= 0 && t.eventStart + k < events; ++k)
                    {
                        auto e = At<KovraEventDefinition>(h.events, t.eventStart + k);
                        Name("event", t.eventStart + k, e.nameIndex);
                        Index("event", t.eventStart + k, "add", e.add, t.methodCount, true);
                        Index("event", t.eventStart + k, "remove", e.remove, t.methodCount, true);
                        Index("event", t.eventStart + k, "raise", e.raise, t.methodCount, true);
                    }
                    if ((t.bitfield >> kovra::metadata::kTypeBitPackingShift & 0xF) > 8) Error("type %d: packing code above 8", i);
                }
                for (int32_t i = 0; i < methods; ++i)
                {
                    auto m = At<KovraMethodDefinition>(h.methods, i);
                    Name("method", i, m.nameIndex);
                    Index("method", i, "declaring type", m.declaringType, types, false);
                    Range("method", i, "parameters", m.parameterStart, m.parameterCount, params, true);
                    Index("method", i, "generic container", m.genericContainerIndex, containers, true);
                }
                for (int32_t i = 0; i < params; ++i) Name("parameter", i, At<KovraParameterDefinition>(h.parameters, i).nameIndex);
                for (int32_t i = 0; i < fields; ++i) Name("field", i, At<KovraFieldDefinition>(h.fields, i).nameIndex);
                for (int32_t i = 0; i < gparams; ++i)
                {
                    auto g = At<KovraGenericParameterRecord>(h.genericParameters, i);
                    Name("generic parameter", i, g.nameIndex);
                    Index("generic parameter", i, "owner", g.ownerIndex, containers, false);
                }
                for (int32_t i = 0; i < containers; ++i)
                {
                    auto c = At<KovraGenericContainerRecord>(h.genericContainers, i);
                    Index("generic container", i, "owner", c.ownerIndex, c.isMethod ? methods : types, false);
                    Range("generic container", i, "parameters", c.genericParameterStart, c.typeArgc, gparams, false);
                }
                for (int32_t i = 0; i < vtable; ++i)
                    if (uint32_t v = At<uint32_t>(h.vtableMethods, i); !(v & kovra::metadata::kMethodUsageGenericBit) && v > uint32_t(methods))
                        Error("vtable entry %d: method usage %u beyond %d methods", i, v, methods);
                for (int32_t i = 0; i < literals; ++i)
                {
                    auto l = At<KovraStringLiteralRecord>(h.stringLiterals, i);
                    if (l.length < 0 || l.dataOffset < 0 || int64_t(l.dataOffset) + l.length > h.stringLiteralData.size)
                        Error("string literal %d: %d+%d outside the literal data", i, l.dataOffset, l.length);
                }
                for (int32_t i = 0; i < Count<KovraFieldDefaultValue>(h.fieldDefaultValues); ++i)
                {
                    auto d = At<KovraFieldDefaultValue>(h.fieldDefaultValues, i);
                    Index("field default", i, "field", d.fieldIndex, fields, false);
                    Index("field default", i, "data", d.dataIndex, h.defaultValueData.size, true);
                }
                for (int32_t i = 0; i < Count<KovraParameterDefaultValue>(h.parameterDefaultValues); ++i)
                {
                    auto d = At<KovraParameterDefaultValue>(h.parameterDefaultValues, i);
                    Index("parameter default", i, "parameter", d.parameterIndex, params, false);
                    Index("parameter default", i, "data", d.dataIndex, h.defaultValueData.size, true);
                }
                for (int32_t i = 0; i < images; ++i)
                {
                    auto im = At<KovraImageDefinition>(h.images, i);
                    Name("image", i, im.nameIndex);
                    Index("image", i, "assembly", im.assemblyIndex, assemblies, false);
                    Range("image", i, "types", im.typeStart, im.typeCount, types, false);
                    Index("image", i, "entry point", im.entryPointIndex, methods, true);
                }
                for (int32_t i = 0; i < assemblies; ++i)
                {
                    auto a = At<KovraAssemblyDefinition>(h.assemblies, i);
                    Index("assembly", i, "image", a.imageIndex, images, false);
                    Name("assembly", i, a.aname.nameIndex);
                    if (a.aname.cultureIndex != -1) Name("assembly", i, a.aname.cultureIndex);
                }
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
