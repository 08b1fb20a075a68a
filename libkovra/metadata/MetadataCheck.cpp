/*
 * Checks a metadata file held in memory before its indices are relied on, and reports what is
 * wrong as lines of text. The work has two stages: first the header and the placement of the
 * tables, then, at the records depth, the indices and ranges inside the records. The second stage
 * reads through the locations the first has verified, so it does not start when a table lies
 * outside the file. When a registration is supplied, the file is also compared with the tables in
 * the compiled code, and the links between classes are followed to find cycles and overlong parent
 * chains. Faults go into the caller's list, and checking ends at the first one unless all are
 * asked for.
 */
#include "libkovra/metadata/MetadataCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/metadata/Records.h"

namespace kovra::metadata
{
    // Each row gives a name for messages, the byte offset of the table's location within the
    // header, and the size of one record. A record size of 1 marks plain bytes, which have no
    // alignment or whole-record rule. The other sizes have to agree with the record structures,
    // because Count and At work with sizeof.
    const TableInfo kTables[21] = {
        {"stringLiterals", 8, 8}, {"stringLiteralData", 16, 1}, {"identifiers", 24, 1}, {"events", 32, 24},
        {"properties", 40, 20}, {"methods", 48, 56}, {"parameterDefaultValues", 56, 12}, {"fieldDefaultValues", 64, 12},
        {"defaultValueData", 72, 1}, {"parameters", 88, 16}, {"fields", 96, 12}, {"genericParameters", 104, 16},
        {"genericContainers", 120, 16}, {"nestedTypes", 128, 4}, {"interfaces", 136, 4}, {"vtableMethods", 144, 4},
        {"interfaceOffsets", 152, 8}, {"typeDefinitions", 160, 108}, {"genericContextEntries", 168, 8}, {"images", 176, 20},
        {"assemblies", 184, 60},
    };

    namespace
    {
        // Holds the state of one check: the bytes, the optional registration, the record counts
        // and the stop flag. The check methods report through Fault instead of returning a result,
        // and Run reads the outcome from the growth of the fault list.
        class Checker
        {
        public:
            Checker(const uint8_t* bytes, size_t size, const Registration& registration, std::vector<std::string>& faults, bool allFaults)
                : m_Bytes(bytes), m_Size(size), m_Code(registration.code), m_Tables(registration.metadata), m_Faults(faults),
                  m_AllFaults(allFaults)
            {
                // The two halves of a registration are used together or not at all. After this
                // line, a test of either pointer answers for both.
                if (!m_Code || !m_Tables) m_Code = nullptr, m_Tables = nullptr;
            }

            bool Run(CheckDepth depth)
            {
                size_t before = m_Faults.size();
                if (!CheckTables()) return false;
                if (depth == CheckDepth::kRecords)
                {
                    // The counts are the limits for all the checks that follow and are zero until
                    // this call, so it has to come first.
                    Counts();
                    CheckTypes();
                    CheckMethods();
                    CheckMembers();
                    CheckGenerics();
                    CheckTablesOfIndices();
                    CheckDefaults();
                    CheckImagesAndAssemblies();
                    if (m_Tables) CheckRegistration();
                    // The last two checks follow type links through the registration's type table,
                    // which is why they need m_Tables.
                    if (m_Tables && !Stopped()) CheckClassOrder();
                    if (m_Tables && !Stopped()) CheckHierarchyDepth();
                }
                // The list may already hold entries from the caller, and with all faults requested
                // the checks carry on after a failure. Comparing the length with the one at the
                // start covers both cases.
                return m_Faults.size() == before;
            }

        private:
            // Becomes true after the first fault when one fault is enough. The record loops test
            // it so that they end early.
            bool Stopped() const { return m_Stop; }

            // Once stopped, further faults are dropped, so a check may report several times in a
            // row without testing in between. The format attribute counts the hidden this as
            // argument 1, which makes the format string argument 2.
            void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)))
            {
                if (m_Stop) return;
                char buffer[512];
                va_list args;
                va_start(args, format);
                // Text beyond 511 characters is cut off; the result is still terminated.
                vsnprintf(buffer, sizeof buffer, format, args);
                va_end(args);
                m_Faults.push_back(buffer);
                if (!m_AllFaults) m_Stop = true;
            }

            // Copies the location out of the raw bytes, so the buffer needs no particular
            // alignment. The caller must have made sure that the whole header is present.
            KovraMetadataTableLocation Location(size_t headerOffset) const
            {
                KovraMetadataTableLocation loc;
                std::memcpy(&loc, m_Bytes + headerOffset, sizeof loc);
                return loc;
            }

            bool CheckTables()
            {
                // This comes before the header copy and the calls to Location, both of which read
                // the header without a length test.
                if (m_Size < sizeof(KovraMetadataFileHeader))
                {
                    Fault("file is shorter than the 192-byte header");
                    return false;
                }
                std::memcpy(&m_Header, m_Bytes, sizeof m_Header);
                bool inside = true;
                for (const TableInfo& t : kTables)
                {
                    KovraMetadataTableLocation loc = Location(t.headerOffset);
                    // The signs are tested first, so the casts to 64 bits keep the values. The
                    // wider sum matters: offset 2147483632 with size 32 would overflow 32 bits,
                    // but here gives 2147483664 and is compared correctly with the file size.
                    if (loc.offset < 0 || loc.size < 0 || uint64_t(loc.offset) + uint64_t(loc.size) > m_Size)
                    {
                        Fault("table %s lies outside the file", t.name);
                        inside = false;
                        continue;
                    }
                    // An empty table may carry a small offset such as 0, since it has no bytes
                    // that could overlap the header.
                    if (loc.offset < int32_t(sizeof(KovraMetadataFileHeader)) && loc.size > 0) Fault("table %s overlaps the header", t.name);
                    if (t.recordSize > 1 && loc.offset % 4 != 0) Fault("table %s is not 4-byte aligned", t.name);
                    // The 56-byte method records show the rule: a size of 112 holds two of them,
                    // while 120 leaves 8 bytes over and is a fault.
                    if (t.recordSize > 1 && loc.size % t.recordSize != 0)
                        Fault("table %s: size %d is not a multiple of the record size %d", t.name, loc.size, t.recordSize);
                }
                // A table outside the file ends the check even when all faults are wanted, because
                // later steps would read through its location. Wrong alignment or a partial last
                // record does not: At copies bytes, and Count rounds down to whole records.
                if (!inside) return false;
                // The tables lie side by side: one that reaches into another has a damaged place
                // or size, and would read the other's bytes as its own.
                struct Placed
                {
                    int32_t offset, size;
                    const char* name;
                };
                std::vector<Placed> placed;
                for (const TableInfo& t : kTables)
                {
                    KovraMetadataTableLocation loc = Location(t.headerOffset);
                    // Empty tables occupy no bytes and may share an offset with another table, so
                    // they are left out of the comparison.
                    if (loc.size > 0) placed.push_back({loc.offset, loc.size, t.name});
                }
                // Once the tables are sorted by offset, comparing neighbours is enough to find out
                // whether there is an overlap. Tables may touch: one at 192 with 80 bytes ends at
                // 272, where the next may begin.
                std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
                for (size_t i = 1; i < placed.size(); ++i)
                {
                    if (int64_t(placed[i - 1].offset) + placed[i - 1].size > placed[i].offset)
                        Fault("tables %s and %s overlap", placed[i - 1].name, placed[i].name);
                }
                const KovraMetadataTableLocation& ids = m_Header.identifiers;
                // With this last zero byte, a name that starts inside the table also ends inside
                // it. That is why Name needs to check just the start. The size test comes first,
                // as an empty table has no last byte to look at.
                if (ids.size == 0 || m_Bytes[size_t(ids.offset) + size_t(ids.size) - 1] != 0)
                    Fault("the identifier table does not end with a zero byte");
                return !Stopped();
            }

            template <typename T>
            int32_t Count(const KovraMetadataTableLocation& loc) const { return loc.size / int32_t(sizeof(T)); }

            // Returns a copy of one record and does no range check: the caller must already know
            // that the index is below the table's count. Method record 3, for example, starts 3 *
            // 56 = 168 bytes into its table.
            template <typename T>
            T At(const KovraMetadataTableLocation& loc, int32_t index) const
            {
                T record;
                std::memcpy(&record, m_Bytes + loc.offset + size_t(index) * sizeof(T), sizeof(T));
                return record;
            }

            void Counts()
            {
                const auto& h = m_Header;
                m_Types = Count<KovraTypeDefinition>(h.typeDefinitions);
                m_Methods = Count<KovraMethodDefinition>(h.methods);
                m_Fields = Count<KovraFieldDefinition>(h.fields);
                m_Params = Count<KovraParameterDefinition>(h.parameters);
                m_Props = Count<KovraPropertyDefinition>(h.properties);
                m_Events = Count<KovraEventDefinition>(h.events);
                m_Containers = Count<KovraGenericContainerRecord>(h.genericContainers);
                m_GenericParams = Count<KovraGenericParameterRecord>(h.genericParameters);
                m_Nested = Count<int32_t>(h.nestedTypes);
                m_Interfaces = Count<int32_t>(h.interfaces);
                m_VTable = Count<uint32_t>(h.vtableMethods);
                m_Offsets = Count<KovraInterfaceOffsetEntry>(h.interfaceOffsets);
                m_ContextEntries = Count<KovraGenericContextEntry>(h.genericContextEntries);
                m_Images = Count<KovraImageDefinition>(h.images);
                m_Assemblies = Count<KovraAssemblyDefinition>(h.assemblies);
                m_Literals = Count<KovraStringLiteralRecord>(h.stringLiterals);
                // Here -1 stands for no registration, which turns the type usage checks off. A
                // registered table with 0 types is different: it makes every usage index a fault,
                // apart from a permitted -1.
                m_TypeUsages = m_Tables ? int64_t(m_Tables->typesCount) : -1;
            }

            // True when the range is good: only then may its records be read.
            bool Range(const char* what, int32_t i, const char* field, int64_t start, int64_t count, int64_t limit, bool allowNone)
            {
                // An empty range may start at -1 or anywhere from 0 to the limit itself, so a type
                // without fields can point just past the last field.
                if (count == 0 && (start == -1 || (start >= 0 && start <= limit))) return true;
                if (allowNone && start == -1 && count == 0) return true;
                // The sum is formed in 64 bits, so 32-bit values from a record cannot overflow it.
                // With a limit of 10, start 8 and count 2 pass, while start 9 and count 2 reach 11
                // and fail.
                if (start >= 0 && start + count <= limit) return true;
                Fault("%s %d: %s %lld+%lld outside 0..%lld", what, i, field, (long long)start, (long long)count, (long long)limit);
                return false;
            }

            // The limit is a count, so the largest good value is one below it, and that is what
            // the message prints. Where allowNone is set, -1 means that the record has no such
            // link.
            bool Index(const char* what, int32_t i, const char* field, int64_t value, int64_t limit, bool allowNone)
            {
                if ((allowNone && value == -1) || (value >= 0 && value < limit)) return true;
                Fault("%s %d: %s %lld outside 0..%lld", what, i, field, (long long)value, (long long)limit - 1);
                return false;
            }

            // A type-usage index: checked against the registration's type table when there is one.
            void TypeUsage(const char* what, int32_t i, const char* field, int64_t value, bool allowNone)
            {
                // Without a registration there is no type table to compare with, and the index is
                // accepted unseen.
                if (m_TypeUsages >= 0) Index(what, i, field, value, m_TypeUsages, allowNone);
            }

            // A custom-attribute index: 0 or -1 for none, else a generator of the code registration.
            void Attributes(const char* what, int32_t i, int32_t index)
            {
                if (!m_Code || index == 0 || index == -1) return;
                // The negative test comes before the cast to unsigned. In the message, a count of
                // 0 is handled separately because 0 - 1 would wrap round to a huge number.
                if (index < 0 || uint32_t(index) >= m_Code->attributeGeneratorsCount)
                    Fault("%s %d: custom attributes %d outside 0..%u", what, i, index,
                          m_Code->attributeGeneratorsCount ? m_Code->attributeGeneratorsCount - 1 : 0u);
            }

            void Name(const char* what, int32_t i, int32_t index)
            {
                if (index < 0 || index >= m_Header.identifiers.size) Fault("%s %d: name %d outside the identifier table", what, i, index);
            }

            // The type definition a type usage names, or -1.
            int32_t DefinitionOf(int32_t usage) const
            {
                if (!m_Tables || usage < 0 || int64_t(usage) >= m_TypeUsages) return -1;
                const KovraType* type = m_Tables->types[usage];
                uint8_t code = type->ElementType();
                if (code != kElementClass && code != kElementValueType) return -1;
                int32_t def = type->data.typeDefinitionIndex;
                return def >= 0 && def < m_Types ? def : -1;
            }

            // Checks each type record and, through its ranges, the properties, events, nested
            // types and interface offsets that belong to it.
            void CheckTypes()
            {
                const auto& h = m_Header;
                for (int32_t i = 0; i < m_Types && !Stopped(); ++i)
                {
                    auto t = At<KovraTypeDefinition>(h.typeDefinitions, i);
                    Name("type", i, t.nameIndex);
                    Name("type", i, t.namespaceIndex);
                    Attributes("type", i, t.customAttributeIndex);
                    Range("type", i, "fields", t.fieldStart, t.fieldCount, m_Fields, true);
                    // Some of the range results are kept because the loops below read records from
                    // those ranges. With all faults wanted, a bad range is reported once and its
                    // loop is skipped, while the rest of the type is still checked.
                    bool methods = Range("type", i, "methods", t.methodStart, t.methodCount, m_Methods, true);
                    bool events = Range("type", i, "events", t.eventStart, t.eventCount, m_Events, true);
                    bool props = Range("type", i, "properties", t.propertyStart, t.propertyCount, m_Props, true);
                    bool nested = Range("type", i, "nested types", t.nestedTypesStart, t.nestedTypeCount, m_Nested, true);
                    Range("type", i, "interfaces", t.interfacesStart, t.interfacesCount, m_Interfaces, true);
                    Range("type", i, "vtable", t.vtableStart, t.vtableCount, m_VTable, true);
                    bool offsets = Range("type", i, "interface offsets", t.interfaceOffsetsStart, t.interfaceOffsetsCount, m_Offsets, true);
                    Range("type", i, "context entries", t.contextEntryStart, t.contextEntryCount, m_ContextEntries, true);
                    Index("type", i, "generic container", t.genericContainerIndex, m_Containers, true);
                    TypeUsage("type", i, "by-value type", t.byvalTypeIndex, false);
                    TypeUsage("type", i, "by-reference type", t.byrefTypeIndex, false);
                    TypeUsage("type", i, "declaring type", t.declaringTypeIndex, true);
                    TypeUsage("type", i, "parent", t.parentIndex, true);
                    TypeUsage("type", i, "element type", t.elementTypeIndex, true);
                    if (m_Code) Index("type", i, "marshalling functions", t.marshalingFunctionsIndex, m_Code->marshalFunctionsCount, true);
                    for (int32_t k = 0; nested && k < t.nestedTypeCount; ++k)
                        Index("nested type of type", i, "entry", At<int32_t>(h.nestedTypes, t.nestedTypesStart + k), m_Types, false);
                    // This is one direction of the ownership rule: a method listed by a type has
                    // to name that type. CheckMethods tests the other direction, from the method
                    // back to the type's range.
                    for (int32_t k = 0; methods && k < t.methodCount; ++k)
                        if (At<KovraMethodDefinition>(h.methods, t.methodStart + k).declaringType != i)
                            Fault("method %d: declaring type is not type %d that lists it", t.methodStart + k, i);
                    for (int32_t k = 0; props && k < t.propertyCount; ++k)
                    {
                        auto p = At<KovraPropertyDefinition>(h.properties, t.propertyStart + k);
                        Name("property", t.propertyStart + k, p.nameIndex);
                        Attributes("property", t.propertyStart + k, p.customAttributeIndex);
                        // Accessors are numbered within the type's own methods, hence the limit
                        // methodCount instead of the size of the whole method table. A type with 4
                        // methods allows 0 to 3, or -1 for a missing accessor.
                        Index("property", t.propertyStart + k, "get", p.get, t.methodCount, true);
                        Index("property", t.propertyStart + k, "set", p.set, t.methodCount, true);
                    }
                    for (int32_t k = 0; events && k < t.eventCount; ++k)
                    {
                        auto e = At<KovraEventDefinition>(h.events, t.eventStart + k);
                        Name("event", t.eventStart + k, e.nameIndex);
                        Attributes("event", t.eventStart + k, e.customAttributeIndex);
                        TypeUsage("event", t.eventStart + k, "type", e.typeIndex, false);
                        Index("event", t.eventStart + k, "add", e.add, t.methodCount, true);
                        Index("event", t.eventStart + k, "remove", e.remove, t.methodCount, true);
                        Index("event", t.eventStart + k, "raise", e.raise, t.methodCount, true);
                    }
                    // Dispatch reads vtable[offset + slot]: every interface's slots lie inside the class's vtable,
                    // and a class's vtable holds at least its parent's slots.
                    for (int32_t k = 0; offsets && k < t.interfaceOffsetsCount; ++k)
                    {
                        auto io = At<KovraInterfaceOffsetEntry>(h.interfaceOffsets, t.interfaceOffsetsStart + k);
                        TypeUsage("interface offset of type", i, "interface", io.interfaceTypeIndex, false);
                        int32_t def = DefinitionOf(io.interfaceTypeIndex);
                        // When the interface does not lead to a definition, it counts as 0 slots,
                        // and just the offset itself is checked.
                        int64_t slots = def >= 0 ? At<KovraTypeDefinition>(h.typeDefinitions, def).vtableCount : 0;
                        // An interface with 3 slots at offset 6 uses slots 6, 7 and 8, so the
                        // class needs at least 9.
                        if (io.offset < 0 || io.offset + slots > t.vtableCount)
                            Fault("type %d: interface offset %d with %lld slots outside its %u vtable slots", i, io.offset, (long long)slots,
                                  t.vtableCount);
                    }
                    if (int32_t parent = DefinitionOf(t.parentIndex); parent >= 0)
                        if (At<KovraTypeDefinition>(h.typeDefinitions, parent).vtableCount > t.vtableCount)
                            Fault("type %d: fewer vtable slots than its parent %d", i, parent);
                }
            }

            void CheckMethods()
            {
                const auto& h = m_Header;
                for (int32_t i = 0; i < m_Methods && !Stopped(); ++i)
                {
                    auto m = At<KovraMethodDefinition>(h.methods, i);
                    Name("method", i, m.nameIndex);
                    Attributes("method", i, m.customAttributeIndex);
                    Index("method", i, "declaring type", m.declaringType, m_Types, false);
                    Range("method", i, "parameters", m.parameterStart, m.parameterCount, m_Params, true);
                    Range("method", i, "context entries", m.contextEntryStart, m.contextEntryCount, m_ContextEntries, true);
                    Index("method", i, "generic container", m.genericContainerIndex, m_Containers, true);
                    TypeUsage("method", i, "return type", m.returnType, false);
                    if (m_Code)
                    {
                        Index("method", i, "method pointer", m.methodIndex, m_Code->methodPointersCount, true);
                        Index("method", i, "invoker", m.invokerIndex, m_Code->invokersCount, true);
                    }
                    // With all faults wanted, a bad declaring type has been reported but the loop
                    // is still running. The index has to be good before the type record can be
                    // read with it.
                    if (Stopped() || m.declaringType < 0 || m.declaringType >= m_Types) continue;
                    auto t = At<KovraTypeDefinition>(h.typeDefinitions, m.declaringType);
                    if (i < t.methodStart || i >= t.methodStart + t.methodCount)
                        Fault("method %d: not among the methods of its declaring type %d", i, m.declaringType);
                    else if (m.slot != 0xFFFF && m.slot >= t.vtableCount)
                        Fault("method %d: slot %u outside the %u vtable slots of type %d", i, m.slot, t.vtableCount, m.declaringType);
                }
            }

            void CheckMembers()
            {
                const auto& h = m_Header;
                for (int32_t i = 0; i < m_Params && !Stopped(); ++i)
                {
                    auto p = At<KovraParameterDefinition>(h.parameters, i);
                    Name("parameter", i, p.nameIndex);
                    Attributes("parameter", i, p.customAttributeIndex);
                    TypeUsage("parameter", i, "type", p.typeIndex, false);
                }
                for (int32_t i = 0; i < m_Fields && !Stopped(); ++i)
                {
                    auto f = At<KovraFieldDefinition>(h.fields, i);
                    Name("field", i, f.nameIndex);
                    Attributes("field", i, f.customAttributeIndex);
                    TypeUsage("field", i, "type", f.typeIndex, false);
                }
            }

            void CheckGenerics()
            {
                const auto& h = m_Header;
                for (int32_t i = 0; i < m_GenericParams && !Stopped(); ++i)
                {
                    auto g = At<KovraGenericParameterRecord>(h.genericParameters, i);
                    Name("generic parameter", i, g.nameIndex);
                    Index("generic parameter", i, "owner", g.ownerIndex, m_Containers, false);
                }
                for (int32_t i = 0; i < m_Containers && !Stopped(); ++i)
                {
                    auto c = At<KovraGenericContainerRecord>(h.genericContainers, i);
                    // The isMethod flag decides which table the owner index refers to, and so
                    // which count limits it.
                    Index("generic container", i, "owner", c.ownerIndex, c.isMethod ? m_Methods : m_Types, false);
                    Range("generic container", i, "parameters", c.genericParameterStart, c.typeArgc, m_GenericParams, false);
                }
                for (int32_t i = 0; i < m_ContextEntries && !Stopped(); ++i)
                {
                    auto e = At<KovraGenericContextEntry>(h.genericContextEntries, i);
                    // The kind decides what the entry's data refers to: a type usage for the type
                    // and class kinds, a method specialisation for the method kind. Both
                    // comparisons depend on the registration.
                    if (e.kind == kContextType || e.kind == kContextClass) TypeUsage("context entry", i, "type", e.data, false);
                    else if (e.kind == kContextMethod && m_Tables) Index("context entry", i, "method specialisation", e.data, m_Tables->methodSpecsCount, false);
                }
            }

            void CheckTablesOfIndices()
            {
                const auto& h = m_Header;
                for (int32_t i = 0; i < m_Interfaces && !Stopped(); ++i) TypeUsage("interface entry", i, "type", At<int32_t>(h.interfaces, i), false);
                uint32_t usages = m_Tables ? m_Tables->methodUsagesCount : 0;
                for (int32_t i = 0; i < m_VTable && !Stopped(); ++i)
                {
                    uint32_t v = At<uint32_t>(h.vtableMethods, i);
                    if (!(v & kMethodUsageGenericBit) && v > uint32_t(m_Methods))
                        Fault("vtable entry %d: method usage %u beyond %d methods", i, v, m_Methods);
                    else if (m_Tables && (v & ~kMethodUsageGenericBit) >= usages)
                        Fault("vtable entry %d: method usage %u beyond %u usages", i, v & ~kMethodUsageGenericBit, usages);
                }
                for (int32_t i = 0; i < m_Literals && !Stopped(); ++i)
                {
                    auto l = At<KovraStringLiteralRecord>(h.stringLiterals, i);
                    // A literal is given by offset and length, and its end is computed in 64 bits.
                    // An empty literal may sit exactly at the end of the data.
                    if (l.length < 0 || l.dataOffset < 0 || int64_t(l.dataOffset) + l.length > h.stringLiteralData.size)
                        Fault("string literal %d: %d+%d outside the literal data", i, l.dataOffset, l.length);
                }
            }

            // Bytes of a constant of that element type in the default-value data; -1 when it has none.
            static int ConstantSize(uint8_t code)
            {
                switch (code)
                {
                case kElementBoolean: case kElementI1: case kElementU1: return 1;
                case kElementChar: case kElementI2: case kElementU2: return 2;
                case kElementI4: case kElementU4: case kElementR4: return 4;
                case kElementI8: case kElementU8: case kElementR8: return 8;
                case kElementString: return 4;  // the length; its bytes follow
                // With 0, the end computed in Constant equals the start, so for the remaining
                // types the start of the data is what gets checked.
                default: return 0;
                }
            }

            // Checks that a constant lies wholly inside the default-value data. How many bytes it
            // takes depends on its type, so without a registration the check stops at the start
            // index. A data index of -1 means no constant.
            void Constant(const char* what, int32_t i, int32_t typeIndex, int32_t dataIndex)
            {
                const int64_t limit = m_Header.defaultValueData.size;
                Index(what, i, "data", dataIndex, limit, true);
                // The type index is tested again because TypeUsage reports a bad one without
                // telling the caller, and the next line uses it to read the type table.
                if (!m_Tables || dataIndex < 0 || Stopped() || typeIndex < 0 || int64_t(typeIndex) >= m_TypeUsages) return;
                uint8_t code = m_Tables->types[typeIndex]->ElementType();
                int64_t end = int64_t(dataIndex) + ConstantSize(code);
                // The length may be read just when its 4 bytes fit. With 100 bytes of data and a
                // string at 90, the length ends at 94: a length of 6 ends at 100 and passes, 7
                // ends at 101 and is a fault.
                if (end <= limit && code == kElementString)
                {
                    int32_t length;
                    std::memcpy(&length, m_Bytes + m_Header.defaultValueData.offset + dataIndex, sizeof length);
                    // A negative length would move the end backwards and seem to fit, so it is
                    // turned into an end just past the limit.
                    end = length < 0 ? limit + 1 : end + length;
                }
                if (end > limit) Fault("%s %d: constant at %d runs past the default-value data", what, i, dataIndex);
            }

            void CheckDefaults()
            {
                const auto& h = m_Header;
                for (int32_t i = 0; i < Count<KovraFieldDefaultValue>(h.fieldDefaultValues) && !Stopped(); ++i)
                {
                    auto d = At<KovraFieldDefaultValue>(h.fieldDefaultValues, i);
                    Index("field default", i, "field", d.fieldIndex, m_Fields, false);
                    TypeUsage("field default", i, "type", d.typeIndex, false);
                    Constant("field default", i, d.typeIndex, d.dataIndex);
                }
                for (int32_t i = 0; i < Count<KovraParameterDefaultValue>(h.parameterDefaultValues) && !Stopped(); ++i)
                {
                    auto d = At<KovraParameterDefaultValue>(h.parameterDefaultValues, i);
                    Index("parameter default", i, "parameter", d.parameterIndex, m_Params, false);
                    TypeUsage("parameter default", i, "type", d.typeIndex, false);
                    Constant("parameter default", i, d.typeIndex, d.dataIndex);
                }
            }

            void CheckImagesAndAssemblies()
            {
                const auto& h = m_Header;
                for (int32_t i = 0; i < m_Images && !Stopped(); ++i)
                {
                    auto im = At<KovraImageDefinition>(h.images, i);
                    Name("image", i, im.nameIndex);
                    // Images and assemblies refer to each other by index. Each link is checked
                    // from its own side for range.
                    Index("image", i, "assembly", im.assemblyIndex, m_Assemblies, false);
                    Range("image", i, "types", im.typeStart, im.typeCount, m_Types, false);
                    Index("image", i, "entry point", im.entryPointIndex, m_Methods, true);
                }
                for (int32_t i = 0; i < m_Assemblies && !Stopped(); ++i)
                {
                    auto a = At<KovraAssemblyDefinition>(h.assemblies, i);
                    Index("assembly", i, "image", a.imageIndex, m_Images, false);
                    Name("assembly", i, a.aname.nameIndex);
                    Attributes("assembly", i, a.customAttributeIndex);
                    // A culture of -1 means the assembly has none, a value that Name would report
                    // as a fault.
                    if (a.aname.cultureIndex != -1) Name("assembly", i, a.aname.cultureIndex);
                }
            }

            // The registration and the file must come from one managed set.
            void CheckRegistration()
            {
                const KovraMetadataTables& r = *m_Tables;
                // These tables run parallel to the file's records, one entry per type and one per
                // field, so the counts must be equal and not merely large enough.
                if (int64_t(r.typeDefinitionSizesCount) != m_Types)
                    Fault("the code registers %u type sizes for %d type definitions", r.typeDefinitionSizesCount, m_Types);
                if (int64_t(r.fieldOffsetsCount) != m_Fields)
                    Fault("the code registers %u field offsets for %d fields", r.fieldOffsetsCount, m_Fields);
                for (uint32_t i = 0; i < r.typesCount && !Stopped(); ++i)
                {
                    const KovraType* type = r.types[i];
                    uint8_t code = type->ElementType();
                    // The data of a type record is read according to its element code: as a
                    // definition index, as a generic parameter index, or, for the remaining codes,
                    // not at all here.
                    if (DefinedByIndex(code)) Index("registered type", int32_t(i), "definition", type->data.typeDefinitionIndex, m_Types, false);
                    else if (code == kElementVar || code == kElementMVar)
                        Index("registered type", int32_t(i), "generic parameter", type->data.genericParameterIndex, m_GenericParams, false);
                }
                for (uint32_t i = 0; i < r.genericClassesCount && !Stopped(); ++i)
                    Index("registered generic class", int32_t(i), "definition", r.genericClasses[i]->typeDefinitionIndex, m_Types, true);
                for (uint32_t i = 0; i < r.methodSpecsCount && !Stopped(); ++i)
                    Index("registered method specialisation", int32_t(i), "method", r.methodSpecs[i].methodDefinitionIndex, m_Methods, false);
                // A usage names a method definition, or a method specialisation when the caller sets the top bit.
                int64_t usageLimit = std::max<int64_t>(m_Methods, r.methodSpecsCount);
                for (uint32_t i = 0; i < r.methodUsagesCount && !Stopped(); ++i)
                    Index("registered method usage", int32_t(i), "method", r.methodUsages[i], usageLimit, false);
            }

            // Building a class builds its parent, its declaring class and an enumeration's underlying
            // class first: those links must not come back to the class.
            void CheckClassOrder()
            {
                std::vector<uint8_t> state(size_t(m_Types), 0);  // 0 new, 1 on the path, 2 done
                std::vector<std::pair<int32_t, int>> path;
                for (int32_t root = 0; root < m_Types && !Stopped(); ++root)
                {
                    if (state[size_t(root)] != 0) continue;
                    path.push_back({root, 0});
                    state[size_t(root)] = 1;
                    while (!path.empty() && !Stopped())
                    {
                        // Both names refer into the vector's last element, so they must not be
                        // used after the push or pop below, which may move or remove it.
                        auto& [type, edge] = path.back();
                        auto t = At<KovraTypeDefinition>(m_Header.typeDefinitions, type);
                        // The element type counts as a link just for enumerations, where it is the
                        // underlying type that has to be built first.
                        int32_t links[3] = {t.parentIndex, t.declaringTypeIndex, (t.bitfield & kTypeBitEnum) ? t.elementTypeIndex : -1};
                        // All three links have been followed, so the type is done and the walk
                        // returns to the one that led here.
                        if (edge == 3)
                        {
                            state[size_t(type)] = 2;
                            path.pop_back();
                            continue;
                        }
                        // The edge counter advances before a new type is pushed, so the walk
                        // resumes with the next link when it comes back.
                        int32_t next = ClassDefinitionOf(links[edge++]);
                        if (next < 0 || state[size_t(next)] == 2) continue;
                        // The type is reported but not pushed again, so the walk also ends when
                        // all faults are wanted and the file contains cycles.
                        if (state[size_t(next)] == 1)
                            Fault("type %d: its parents, declaring types and underlying types lead back to type %d", type, next);
                        else
                        {
                            state[size_t(next)] = 1;
                            path.push_back({next, 0});
                        }
                    }
                }
            }

            // Hierarchy depths are kept in a byte.
            void CheckHierarchyDepth()
            {
                std::vector<int32_t> depth(size_t(m_Types), 0);
                for (int32_t i = 0; i < m_Types && !Stopped(); ++i)
                {
                    int32_t levels = 0;
                    // The bound on levels also ends the walk when parents form a cycle, which can
                    // still be present here if all faults are wanted.
                    for (int32_t t = i; t >= 0 && levels <= kMaxAncestors; t = ClassDefinitionOf(At<KovraTypeDefinition>(m_Header.typeDefinitions, t).parentIndex))
                    {
                        // Zero means not computed yet. A finished depth is at least 1, because the
                        // type counts itself.
                        if (depth[size_t(t)] > 0)
                        {
                            levels += depth[size_t(t)];
                            break;
                        }
                        ++levels;
                    }
                    depth[size_t(i)] = levels;
                    // A depth of exactly 200 is accepted, and 201 is the first to be reported.
                    if (levels > kMaxAncestors) Fault("type %d: more than %d classes deep", i, kMaxAncestors);
                }
            }

            // Stays below 255, the largest value a byte can hold.
            static constexpr int32_t kMaxAncestors = 200;

            // The type definition whose class the runtime builds for a type usage, or -1.
            int32_t ClassDefinitionOf(int32_t usage) const
            {
                // Without a registration m_TypeUsages is -1, so this line returns before m_Tables
                // is used. It also covers the -1 of a missing link.
                if (usage < 0 || int64_t(usage) >= m_TypeUsages) return -1;
                const KovraType* type = m_Tables->types[usage];
                // Other codes, such as generic parameters, do not hold a definition index in their
                // data, so the field must not be read for them.
                if (!DefinedByIndex(type->ElementType())) return -1;
                int32_t def = type->data.typeDefinitionIndex;
                return def >= 0 && def < m_Types ? def : -1;
            }

            static bool DefinedByIndex(uint8_t code)
            {
                // The first comparison relies on the codes from kElementVoid to kElementString
                // being consecutive.
                return (code >= kElementVoid && code <= kElementString) || code == kElementValueType || code == kElementClass ||
                       code == kElementTypedByRef || code == kElementI || code == kElementU || code == kElementObject;
            }

            // The bytes, both registration tables and the fault list belong to the caller and must
            // outlive the checker.
            const uint8_t* m_Bytes;
            size_t m_Size;
            const KovraCodeTables* m_Code;
            const KovraMetadataTables* m_Tables;
            std::vector<std::string>& m_Faults;
            bool m_AllFaults;
            bool m_Stop = false;
            // Filled by CheckTables once the file is known to be long enough; the record checks
            // take their table locations from this copy.
            KovraMetadataFileHeader m_Header{};
            int32_t m_Types = 0, m_Methods = 0, m_Fields = 0, m_Params = 0, m_Props = 0, m_Events = 0, m_Containers = 0, m_GenericParams = 0,
                    m_Nested = 0, m_Interfaces = 0, m_VTable = 0, m_Offsets = 0, m_ContextEntries = 0, m_Images = 0, m_Assemblies = 0,
                    m_Literals = 0;
            int64_t m_TypeUsages = -1;
        };
    }

    // Adds to the fault list without clearing it and returns true when this call added nothing. An
    // incomplete registration is allowed: the file is then checked on its own.
    bool CheckMetadataFile(const uint8_t* bytes, size_t size, CheckDepth depth, const Registration& registration,
                           std::vector<std::string>& faults, bool allFaults)
    {
        Checker checker(bytes, size, registration, faults, allFaults);
        return checker.Run(depth);
    }
}
