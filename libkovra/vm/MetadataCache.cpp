/*
 * Turns the indices held by translated code and by the runtime into classes, methods, type objects
 * and strings, by joining the metadata file with the registered code and metadata tables. The
 * shared state sits in one global, g: AcceptRegistration stores the two tables, OpenBytes checks
 * the bytes and points typed tables into them, and PrepareLiteralAndGenericMethodTables then adds
 * the caches held in collector memory. A cached lookup loads its slot and, on a miss, finds or
 * builds the record and publishes it for later callers. Method lookups by usage go through the
 * definition or spec lookups, which lead to ClassForDefinition, where classes are built under the
 * metadata lock. Release clears everything but the registration, so a later start can open the
 * metadata again.
 */
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/StackTrace.h"
#include "libkovra/vm/TranslatedCode.h"

#include <cstring>
#include <vector>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/metadata/MetadataCheck.h"
#include "libkovra/os/ErrorCodes.h"
#include "libkovra/os/File.h"
#include "libkovra/utils/PathUtils.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/MetadataLock.h"
#include "libkovra/vm/MetadataMemory.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

namespace kovra::vm
{
    using namespace kovra::metadata;

    namespace
    {
        // A view of one record table inside the mapped file. It owns nothing, so it is valid only
        // as long as the bytes it points into.
        template <typename T>
        struct Table
        {
            const T* records = nullptr;
            int32_t count = 0;
        };

        // Everything known about the open metadata. The default values describe the closed state,
        // and Release relies on that when it assigns a fresh State.
        struct State
        {
            const KovraCodeTables* code = nullptr;
            const KovraMetadataTables* tables = nullptr;
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            // A copy of the file's header, while the tables below point straight into the file's
            // bytes.
            KovraMetadataFileHeader header{};

            const char* identifiers = nullptr;
            const char* literalData = nullptr;
            const uint8_t* defaultData = nullptr;
            Table<KovraStringLiteralRecord> literals;
            Table<KovraEventDefinition> events;
            Table<KovraPropertyDefinition> properties;
            Table<KovraMethodDefinition> methods;
            Table<KovraParameterDefaultValue> parameterDefaults;
            Table<KovraFieldDefaultValue> fieldDefaults;
            Table<KovraParameterDefinition> parameters;
            Table<KovraFieldDefinition> fields;
            Table<KovraGenericParameterRecord> genericParameters;
            Table<KovraGenericContainerRecord> genericContainers;
            // Holds type-definition indices, which NestedTypeAt passes to ClassForDefinition. The
            // interfaces table beside it holds indices into the registration's type array instead,
            // so the two cannot be resolved the same way.
            Table<int32_t> nestedTypes;
            Table<int32_t> interfaces;
            Table<uint32_t> vtableMethods;
            Table<KovraInterfaceOffsetEntry> interfaceOffsets;
            Table<KovraTypeDefinition> types;
            Table<KovraGenericContextEntry> contextEntries;
            Table<KovraImageDefinition> imageDefinitions;
            Table<KovraAssemblyDefinition> assemblies;

            // Per-index caches; entries are published with release stores and read with acquire loads.
            KovraClass** classesByUsage = nullptr;
            // Indexed by type definition, while classesByUsage is indexed by the registration's
            // type array. Several usage slots can therefore lead to the one class stored here.
            KovraClass** classesByDefinition = nullptr;
            // Slot 0 stays empty, because GetMethodFromIndex treats index 0 as no method.
            const KovraMethodInfo** methodsByUsage = nullptr;
            const KovraMethodInfo** methodsByDefinition = nullptr;
            const KovraMethodInfo** genericMethodsBySpec = nullptr;
            KovraString** literalCache = nullptr;  // fixed collector memory: cached literals stay alive
            KovraObject** typeObjectsByUsage = nullptr;  // fixed collector memory, as the literals

            // One record per image definition, in the same order, so an image index works for both
            // arrays.
            KovraImageRecord* images = nullptr;
        };

        State g;

        // The acquire load pairs with the release store in CachePublish: a thread that sees a
        // pointer here also sees what was written to the record before it was published. A plain
        // read could find the pointer before the contents.
        template <typename T>
        T CacheLoad(T* slot)
        {
            return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
        }

        // Call this only once the value is ready for other threads to use, since they may pick it
        // up without taking a lock. Publishing null leaves the slot looking empty, so the next
        // lookup tries again.
        template <typename T>
        void CachePublish(T* slot, T value)
        {
            __atomic_store_n(slot, value, __ATOMIC_RELEASE);
        }

        // The location gives an offset and a size in bytes, and the count is the size divided by
        // the record size, rounded down. For example, 40 bytes of int32_t give 10 records. Nothing
        // is copied or checked here, so the file must have passed its check first.
        template <typename T>
        Table<T> TableAt(const KovraMetadataTableLocation& location)
        {
            return {reinterpret_cast<const T*>(g.bytes + location.offset), location.size / int32_t(sizeof(T))};
        }

        // Reads the header copy in g, so g.bytes and g.header must both be set before this runs.
        // The identifiers, literal data and default data are kept as bare base pointers because
        // they are addressed by byte offset and not by record number.
        void IndexTables()
        {
            const KovraMetadataFileHeader& h = g.header;
            g.identifiers = reinterpret_cast<const char*>(g.bytes + h.identifiers.offset);
            g.literalData = reinterpret_cast<const char*>(g.bytes + h.stringLiteralData.offset);
            g.defaultData = g.bytes + h.defaultValueData.offset;
            g.literals = TableAt<KovraStringLiteralRecord>(h.stringLiterals);
            g.events = TableAt<KovraEventDefinition>(h.events);
            g.properties = TableAt<KovraPropertyDefinition>(h.properties);
            g.methods = TableAt<KovraMethodDefinition>(h.methods);
            g.parameterDefaults = TableAt<KovraParameterDefaultValue>(h.parameterDefaultValues);
            g.fieldDefaults = TableAt<KovraFieldDefaultValue>(h.fieldDefaultValues);
            g.parameters = TableAt<KovraParameterDefinition>(h.parameters);
            g.fields = TableAt<KovraFieldDefinition>(h.fields);
            g.genericParameters = TableAt<KovraGenericParameterRecord>(h.genericParameters);
            g.genericContainers = TableAt<KovraGenericContainerRecord>(h.genericContainers);
            g.nestedTypes = TableAt<int32_t>(h.nestedTypes);
            g.interfaces = TableAt<int32_t>(h.interfaces);
            g.vtableMethods = TableAt<uint32_t>(h.vtableMethods);
            g.interfaceOffsets = TableAt<KovraInterfaceOffsetEntry>(h.interfaceOffsets);
            g.types = TableAt<KovraTypeDefinition>(h.typeDefinitions);
            g.contextEntries = TableAt<KovraGenericContextEntry>(h.genericContextEntries);
            g.imageDefinitions = TableAt<KovraImageDefinition>(h.images);
            g.assemblies = TableAt<KovraAssemblyDefinition>(h.assemblies);
        }

        // The first image, in image order, whose type range holds the index.
        const KovraImageRecord* ImageOfType(int32_t index)
        {
            for (int32_t i = 0; i < g.imageDefinitions.count; ++i)
            {
                const KovraImageRecord& image = g.images[i];
                // The end of the range is computed in 64 bits so that a large start plus count
                // cannot wrap. With a start of 10 and a count of 5, indices 10 to 14 match and 15
                // does not.
                if (index >= image.typeStart && int64_t(index) < int64_t(image.typeStart) + image.typeCount) return &image;
            }
            return nullptr;
        }

        // Decodes the packing field of a type's bit set: code 1 gives 1 byte, 2 gives 2, 3 gives
        // 4, and so on up to 8, which gives 128. Code 0 and codes above 8 give 0.
        uint8_t PackingSize(uint32_t bits)
        {
            uint32_t code = (bits & kTypeBitPackingMask) >> kTypeBitPackingShift;
            return code >= 1 && code <= 8 ? uint8_t(1u << (code - 1)) : 0;
        }

        // Builds the runtime record of one type definition. Only the counts of methods, fields and
        // other members are filled in here; the method array, for one, is left to
        // Class::SetupMethods. The caller holds the metadata lock and publishes the result. The
        // image records must already exist, because ImageOfType reads them.
        KovraClass* BuildClass(int32_t index)
        {
            const KovraTypeDefinition* def = &g.types.records[index];
            KovraClass* klass = MetadataMemory::TakeArray<KovraClass>(1);
            klass->image = ImageOfType(index);
            // The names point into the file's identifier data, so the class record depends on
            // those bytes staying in place.
            klass->name = g.identifiers + def->nameIndex;
            klass->namespaze = g.identifiers + def->namespaceIndex;
            klass->customAttributeIndex = def->customAttributeIndex;
            // These indices go into the registration's type array, unlike the parameter index,
            // which counts type definitions. The two are read without a -1 test, so each
            // definition must have both types.
            klass->byvalType = g.tables->types[def->byvalTypeIndex];
            klass->thisArgType = g.tables->types[def->byrefTypeIndex];
            klass->typeDefinition = def;
            klass->genericContainerIndex = def->genericContainerIndex;
            // Sizes come from the registered tables, which run parallel to the type definitions
            // and so use the same index.
            const KovraTypeDefinitionSizes& sizes = g.tables->typeDefinitionSizes[index];
            klass->instanceSize = uint32_t(sizes.instanceSize);
            klass->actualSize = uint32_t(sizes.instanceSize);
            klass->nativeSize = sizes.nativeSize;
            klass->staticFieldsSize = uint32_t(sizes.staticFieldsSize);
            klass->threadStaticFieldsSize = uint32_t(sizes.threadStaticFieldsSize);
            klass->threadStaticOffset = -1;
            klass->typeAttributes = def->flags;
            uint16_t flags = 0;
            if (def->bitfield & kTypeBitValueType) flags |= kClassValueType;
            if (def->bitfield & kTypeBitEnum) flags |= kClassEnum;
            if (def->genericContainerIndex != -1) flags |= kClassGenericDefinition;
            if (def->bitfield & kTypeBitHasFinalizer) flags |= kClassHasFinalizer;
            if (def->bitfield & kTypeBitHasStaticConstructor) flags |= kClassHasStaticConstructor;
            if (def->bitfield & kTypeBitBlittable) flags |= kClassBlittable;
            klass->flags = flags;
            klass->packingSize = PackingSize(def->bitfield);
            klass->methodCount = def->methodCount;
            klass->propertyCount = def->propertyCount;
            klass->fieldCount = def->fieldCount;
            klass->eventCount = def->eventCount;
            klass->nestedTypeCount = def->nestedTypeCount;
            klass->vtableCount = def->vtableCount;
            klass->interfacesCount = def->interfacesCount;
            klass->interfaceOffsetsCount = def->interfaceOffsetsCount;
            // A parent of -1 leaves the pointer as the allocation gave it, which is how a type
            // without a base class ends up with none.
            if (def->parentIndex != -1) klass->parent = Class::FromType(g.tables->types[def->parentIndex]);
            if (def->declaringTypeIndex != -1) klass->declaringType = Class::FromType(g.tables->types[def->declaringTypeIndex]);
            // A class starts as its own element and cast class. Only an enumeration with an
            // element type replaces both, so code that follows elementClass reaches the type
            // underneath.
            klass->elementClass = klass->castClass = klass;
            if ((flags & kClassEnum) && def->elementTypeIndex != -1)
                klass->elementClass = klass->castClass = Class::FromType(g.tables->types[def->elementTypeIndex]);
            return klass;
        }

        // Always returns false, so that a failing step can store its reason and leave in one
        // statement.
        bool Fail(std::string& fault, const std::string& text)
        {
            fault = text;
            return false;
        }
    }

    namespace MetadataFile
    {
        // The path is written before anything can fail, so the caller can name the file in its
        // message. The mapping is written only on success.
        bool Map(const char* fileName, Mapping& mapping, std::string& path, std::string& fault)
        {
            path = utils::PathJoin(Runtime::MetadataDirectory(), fileName);
            uint32_t error = 0;
            os::FileHandle* handle = os::File::Open(path, 3, 1, 1, os::kOptionRegularFileOnly, &error);
            if (handle == os::File::kInvalidHandle)
            {
                // This reason already quotes the path, and Open recognises the leading quote and
                // does not put the path in front a second time.
                if (error == os::kErrorBadFileType)
                    return Fail(fault, "'" + path + "' is not a regular file");
                const char* words = os::DescribeFileError(error);
                return Fail(fault, words ? utils::FormatToString("cannot be opened (%s)", words) : utils::FormatToString("cannot be opened (error %u)", error));
            }
            int64_t length = os::File::GetLength(handle, &error);
            void* address = nullptr;
            // An empty file is not mapped, since mapping zero bytes is an error on common
            // platforms. It still counts as success, with a null address and size 0, and is left
            // for the metadata check to judge.
            if (length > 0) address = os::MemoryMappedFile::Map(handle, 0, 0);
            bool mapped = length == 0 || address != nullptr;
            // The handle is closed whether or not the mapping worked, and the mapping is used
            // after that. If only the close failed, the mapping is undone so that a false result
            // leaves nothing mapped.
            if (!os::File::Close(handle, &error) || !mapped)
            {
                if (address) os::MemoryMappedFile::Unmap(address, 0);
                return Fail(fault, mapped ? utils::FormatToString("cannot be closed (error %u)", error) : std::string("cannot be mapped"));
            }
            mapping.bytes = static_cast<const uint8_t*>(address);
            mapping.size = size_t(length);
            return true;
        }
    }

    namespace
    {
        // The stack-trace method map: every method with code, by assembly, type and method order,
        // then the shared generic instances.
        void RegisterMethodAddresses()
        {
            std::vector<KovraMethodAddress> entries;
            for (int32_t a = 0; a < g.assemblies.count; ++a)
            {
                const KovraImageDefinition& image = g.imageDefinitions.records[g.assemblies.records[a].imageIndex];
                for (int32_t t = image.typeStart; t < image.typeStart + int32_t(image.typeCount); ++t)
                {
                    const KovraTypeDefinition& type = g.types.records[t];
                    for (int32_t m = type.methodStart; m < type.methodStart + int32_t(type.methodCount); ++m)
                    {
                        // A method pointer index of -1 means there is no code, and a table entry
                        // may also be null. Both are skipped, so the map holds only real
                        // addresses.
                        int32_t pointer = g.methods.records[m].methodIndex;
                        KovraMethodPointer code = pointer == -1 ? nullptr : g.code->methodPointers[pointer];
                        if (code) entries.push_back({reinterpret_cast<uint64_t>(code), m});
                    }
                }
            }
            for (uint32_t i = 0; i < g.tables->genericMethodTableCount; ++i)
            {
                const KovraGenericMethodTableEntry& entry = g.tables->genericMethodTable[i];
                KovraMethodPointer code = g.code->genericMethodPointers[entry.methodPointerIndex];
                // A shared generic body is recorded under the index of its method definition, not
                // its spec index, so both loops store the same kind of number. Specs that share
                // one body each add an entry with the same address.
                if (code) entries.push_back({reinterpret_cast<uint64_t>(code), g.tables->methodSpecs[entry.methodSpecIndex].methodDefinitionIndex});
            }
            StackTrace::RegisterMethods(entries.data(), entries.size());
        }
    }

    namespace MetadataCache
    {
        // Only stores the pointers, so the tables must outlive the cache. It has to come before
        // OpenBytes, which refuses to run without both.
        void AcceptRegistration(const KovraCodeTables* code, const KovraMetadataTables* metadata)
        {
            g.code = code;
            g.tables = metadata;
        }

        const KovraCodeTables* CodeRegistration() { return g.code; }
        const KovraMetadataTables* MetadataRegistration() { return g.tables; }

        bool Open(std::string& fault)
        {
            MetadataFile::Mapping mapping;
            std::string path, reason;
            // Both steps report through the same reason. It becomes, for example,
            // "dir/global-metadata.dat: cannot be mapped", unless it already starts with a quoted
            // path.
            if (!MetadataFile::Map(kFileName, mapping, path, reason) || !OpenBytes(mapping.bytes, mapping.size, reason))
                return Fail(fault, reason.compare(0, 1, "'") == 0 ? reason : path + ": " + reason);
            return true;
        }

        bool OpenBytes(const uint8_t* bytes, size_t size, std::string& fault)
        {
            if (!g.code || !g.tables) return Fail(fault, "no translated code registered for it");
            std::vector<std::string> faults;
            // The check comes before g is touched, so a rejected file leaves the state as it was.
            // It must not be skipped or moved later, because the lookups below index the tables
            // without testing ranges. Only the first fault is reported.
            if (!CheckMetadataFile(bytes, size, CheckDepth::kRecords, {g.code, g.tables}, faults, false)) return Fail(fault, faults.front());
            g.bytes = bytes;
            g.size = size;
            std::memcpy(&g.header, bytes, sizeof g.header);
            IndexTables();

            // Each assembly is registered by the address of its record in the file, which is
            // another reason the bytes have to stay where they are.
            for (int32_t i = 0; i < g.assemblies.count; ++i) Assembly::Register(&g.assemblies.records[i]);

            // The lookups read a null slot as not yet resolved, so these arrays have to start out
            // zeroed.
            g.classesByUsage = MetadataMemory::TakeArray<KovraClass*>(g.tables->typesCount);
            g.classesByDefinition = MetadataMemory::TakeArray<KovraClass*>(size_t(g.types.count));
            g.methodsByUsage = MetadataMemory::TakeArray<const KovraMethodInfo*>(g.tables->methodUsagesCount);
            // Read in place by translated code; a set without usages keeps every call on the checked path.
            if (g.tables->methodUsagesCount > 0) __atomic_store_n(&translated::g_MethodsByUsage, g.methodsByUsage, __ATOMIC_RELEASE);
            // Stored only after the array exists, with release order, so that translated code
            // which sees the pointer also sees the array. With no types the pointer is left alone.
            if (g.tables->typesCount > 0) __atomic_store_n(&translated::g_ClassesByUsage, g.classesByUsage, __ATOMIC_RELEASE);
            g.methodsByDefinition = MetadataMemory::TakeArray<const KovraMethodInfo*>(size_t(g.methods.count));
            g.genericMethodsBySpec = MetadataMemory::TakeArray<const KovraMethodInfo*>(g.tables->methodSpecsCount);

            g.images = MetadataMemory::TakeArray<KovraImageRecord>(size_t(g.imageDefinitions.count));
            for (int32_t i = 0; i < g.imageDefinitions.count; ++i)
            {
                const KovraImageDefinition& d = g.imageDefinitions.records[i];
                // The values are matched to the fields by position, so they must follow the order
                // in KovraImageRecord. The name index starts as null and is built later.
                g.images[i] = {g.identifiers + d.nameIndex, d.assemblyIndex, d.typeStart, d.typeCount, d.entryPointIndex, nullptr};
            }
            RegisterMethodAddresses();
            return true;
        }

        // Runs after OpenBytes, since it takes its sizes from the header and the registration.
        // GetStringLiteralFromIndex needs it to have run, while GetTypeObjectFromIndex can do
        // without.
        void PrepareLiteralAndGenericMethodTables()
        {
            // The size of the literal table in bytes, cut to a multiple of 8: 44 gives 40, room
            // for five 8-byte pointers. An empty table still gets one slot, so the allocation is
            // not asked for zero bytes.
            size_t bytes = size_t(g.header.stringLiterals.size) / 8 * 8;
            g.literalCache = static_cast<KovraString**>(gc::AllocateFixed(bytes ? bytes : sizeof(void*), 0));
            g.typeObjectsByUsage = static_cast<KovraObject**>(gc::AllocateFixed(sizeof(KovraObject*) * size_t(g.tables->typesCount > 0 ? g.tables->typesCount : 1), 0));
            PrepareGenericTables();
        }

        void Release()
        {
            // The name indices are released first, while g still has the image array and its
            // count. The null test covers a shutdown after an open that failed before the images
            // were built.
            for (int32_t i = 0; g.images && i < g.imageDefinitions.count; ++i) Image::ReleaseNameIndex(&g.images[i]);
            if (g.literalCache) gc::FreeFixed(g.literalCache);
            if (g.typeObjectsByUsage) gc::FreeFixed(g.typeObjectsByUsage);
            ReleaseGenericTables();
            // The mapping stays for the life of the process; the registration stays for a later start.
            __atomic_store_n(&translated::g_MethodsByUsage, static_cast<const KovraMethodInfo**>(nullptr), __ATOMIC_RELEASE);
            __atomic_store_n(&translated::g_ClassesByUsage, static_cast<KovraClass**>(nullptr), __ATOMIC_RELEASE);
            // Saved across the reset, because assigning a fresh State would clear the registration
            // as well.
            const KovraCodeTables* code = g.code;
            const KovraMetadataTables* tables = g.tables;
            g = State();
            g.code = code;
            g.tables = tables;
        }

        KovraClass* GetClassFromTypeIndex(int32_t index)
        {
            if (index == -1) return nullptr;
            if (KovraClass* klass = CacheLoad(&g.classesByUsage[index])) return klass;
            KovraClass* klass = Class::FromType(g.tables->types[index]);
            // Published before set-up: set-up is idempotent and serialised by the metadata lock.
            CachePublish(&g.classesByUsage[index], klass);
            // Set-up is reached only on a miss; later calls return the cached class at once.
            if (klass) Class::Init(klass);
            return CacheLoad(&g.classesByUsage[index]);
        }

        const KovraType* GetTypeFromIndex(int32_t index) { return index == -1 ? nullptr : g.tables->types[index]; }

        // Reflection makes one object per type and never drops it while the metadata is open.
        KovraObject* GetTypeObjectFromIndex(int32_t index)
        {
            if (index == -1) return nullptr;
            // Before the type object cache is allocated, the object comes straight from Reflection
            // and is not cached here.
            if (!g.typeObjectsByUsage) return Reflection::GetTypeObject(g.tables->types[index]);
            if (KovraObject* object = CacheLoad(&g.typeObjectsByUsage[index])) return object;
            KovraObject* object = Reflection::GetTypeObject(g.tables->types[index]);
            CachePublish(&g.typeObjectsByUsage[index], object);
            return object;
        }

        // The value is a usage index with one flag bit that selects the table. If usage 5 holds
        // 12, the value 5 gives method definition 12, and 5 with the bit set gives method spec 12.
        // Both forms share cache slot 5, and a hit returns before the bit is looked at, so a given
        // usage must always carry the same flag.
        const KovraMethodInfo* GetMethodFromIndex(uint32_t value)
        {
            uint32_t index = value & ~kMethodUsageGenericBit;
            if (index == 0) return nullptr;
            if (const KovraMethodInfo* method = CacheLoad(&g.methodsByUsage[index])) return method;
            uint32_t n = g.tables->methodUsages[index];
            const KovraMethodInfo* method =
                (value & kMethodUsageGenericBit) ? GenericMethodForSpec(int32_t(n)) : MethodForDefinition(int32_t(n));
            CachePublish(&g.methodsByUsage[index], method);
            return method;
        }

        // Decodes the literal on first use and keeps the string in the fixed cache. The length is
        // passed on because the bytes carry no terminator.
        KovraString* GetStringLiteralFromIndex(int32_t index)
        {
            if (index == -1) return nullptr;
            if (KovraString* literal = CacheLoad(&g.literalCache[index])) return literal;
            uint32_t length;
            const char* bytes = StringLiteralAt(index, &length);
            KovraString* literal = String::NewFromUtf8(bytes, length);
            CachePublish(&g.literalCache[index], literal);
            return literal;
        }

        const KovraMethodInfo* MethodForDefinition(int32_t index)
        {
            if (const KovraMethodInfo* method = CacheLoad(&g.methodsByDefinition[index])) return method;
            const KovraMethodDefinition& def = g.methods.records[index];
            KovraClass* klass = ClassForDefinition(def.declaringType);
            Class::SetupMethods(klass);
            // Methods lie in definition order within their class, so the position is the index
            // less the class's first method: with a methodStart of 40, index 43 is methods[3].
            // SetupMethods must come first, since it fills that array.
            const KovraMethodInfo* method = klass->methods[index - klass->typeDefinition->methodStart];
            CachePublish(&g.methodsByDefinition[index], method);
            return method;
        }

        const KovraMethodInfo* GenericMethodForSpec(int32_t index)
        {
            if (const KovraMethodInfo* method = CacheLoad(&g.genericMethodsBySpec[index])) return method;
            const KovraMethodSpec& specialisation = g.tables->methodSpecs[index];
            // An index of -1 stands for no type arguments at that level. A generic method on a
            // plain class thus has no class list, and a plain method on a generic class has no
            // method list.
            auto list = [](int32_t i) { return i == -1 ? nullptr : g.tables->genericInstances[i]; };
            const KovraMethodInfo* method = GenericMethod::MethodRecord(
                InternGenericMethod(MethodForDefinition(specialisation.methodDefinitionIndex), list(specialisation.classInstanceIndex), list(specialisation.methodInstanceIndex)));
            CachePublish(&g.genericMethodsBySpec[index], method);
            return method;
        }

        KovraClass* ClassForDefinition(int32_t index)
        {
            if (index == -1) return nullptr;
            if (KovraClass* klass = CacheLoad(&g.classesByDefinition[index])) return klass;
            MetadataLockScope lock;
            // Tested again under the lock, because another thread may have built the class while
            // this one waited. Without it one type could get two class records, and comparing
            // classes by pointer would fail.
            if (KovraClass* klass = CacheLoad(&g.classesByDefinition[index])) return klass;
            KovraClass* klass = BuildClass(index);
            CachePublish(&g.classesByDefinition[index], klass);
            return klass;
        }

        // The index is a byte offset into the identifier data, not a record number.
        const char* IdentifierAt(int32_t index) { return g.identifiers + index; }

        const char* StringLiteralAt(int32_t index, uint32_t* length)
        {
            const KovraStringLiteralRecord& record = g.literals.records[index];
            *length = uint32_t(record.length);
            return g.literalData + record.dataOffset;
        }

        int32_t StringLiteralCount() { return g.literals.count; }
        KovraImageRecord* ImageAt(int32_t index) { return index == -1 ? nullptr : &g.images[index]; }
        const KovraAssemblyDefinition* AssemblyDefinitionAt(int32_t index) { return index == -1 ? nullptr : &g.assemblies.records[index]; }
        const KovraTypeDefinition* TypeDefinitionAt(int32_t index) { return index == -1 ? nullptr : &g.types.records[index]; }
        // From here on, accessors without a -1 test expect a real index, so callers must deal with
        // absent records themselves.
        const KovraMethodDefinition* MethodDefinitionAt(int32_t index) { return &g.methods.records[index]; }
        const KovraParameterDefinition* ParameterDefinitionAt(int32_t index) { return &g.parameters.records[index]; }
        const KovraFieldDefinition* FieldDefinitionAt(int32_t index) { return &g.fields.records[index]; }
        const KovraPropertyDefinition* PropertyDefinitionAt(int32_t index) { return &g.properties.records[index]; }
        const KovraEventDefinition* EventDefinitionAt(int32_t index) { return &g.events.records[index]; }
        const KovraGenericContainerRecord* GenericContainerAt(int32_t index) { return index == -1 ? nullptr : &g.genericContainers.records[index]; }
        const KovraGenericParameterRecord* GenericParameterAt(int32_t index) { return index == -1 ? nullptr : &g.genericParameters.records[index]; }
        const KovraGenericContextEntry* ContextEntryAt(int32_t index) { return &g.contextEntries.records[index]; }
        uint32_t VTableEntryAt(int32_t index) { return g.vtableMethods.records[index]; }
        KovraInterfaceOffsetEntry InterfaceOffsetAt(int32_t index) { return g.interfaceOffsets.records[index]; }
        KovraClass* NestedTypeAt(int32_t index) { return ClassForDefinition(g.nestedTypes.records[index]); }
        const KovraType* InterfaceTypeAt(int32_t index) { return GetTypeFromIndex(g.interfaces.records[index]); }
        // The offset counts bytes into the default-value data, which fields and parameters share.
        // An offset of -1 means no data is stored and gives null, while 0 is a valid position.
        const uint8_t* FieldDefaultDataAt(int32_t offset) { return offset == -1 ? nullptr : g.defaultData + offset; }
        const uint8_t* ParameterDefaultDataAt(int32_t offset) { return offset == -1 ? nullptr : g.defaultData + offset; }

        int32_t ImageCount() { return g.imageDefinitions.count; }
        int32_t AssemblyCount() { return g.assemblies.count; }
        int32_t TypeDefinitionCount() { return g.types.count; }

        KovraMethodPointer MethodCodeAt(int32_t index) { return index == -1 ? nullptr : g.code->methodPointers[index]; }
        KovraInvoker InvokerAt(int32_t index) { return index == -1 ? nullptr : g.code->invokers[index]; }
        const KovraMarshalFunctions* MarshalFunctionsAt(int32_t index) { return index == -1 ? nullptr : &g.code->marshalFunctions[index]; }

        // Takes the index of the field in the whole file, not its position within its class.
        int32_t FieldOffsetAt(int32_t fieldIndex) { return g.tables->fieldOffsets[fieldIndex]; }
        const KovraTypeDefinitionSizes& TypeSizesAt(int32_t index) { return g.tables->typeDefinitionSizes[index]; }

        const KovraFieldDefaultValue* FieldDefaultRecordFor(const KovraFieldInfo* field)
        {
            const KovraClass* parent = field->parent;
            if (!parent->typeDefinition || !parent->fields) return nullptr;
            // The field's place in its class's array gives its index in the file: with a
            // fieldStart of 100, the third field is 102. The field pointer must therefore point
            // into parent->fields and not at a copy.
            int32_t index = parent->typeDefinition->fieldStart + int32_t(field - parent->fields);
            // A linear search through the whole table on every call, with nothing cached, so it is
            // better kept off frequently used paths.
            for (int32_t i = 0; i < g.fieldDefaults.count; ++i)
                if (g.fieldDefaults.records[i].fieldIndex == index) return &g.fieldDefaults.records[i];
            return nullptr;
        }

        const KovraParameterDefaultValue* ParameterDefaultRecordFor(const KovraMethodInfo* method, int32_t position)
        {
            // Inflated methods are turned away before definitionData is read as a method
            // definition. The cast below is meant only for methods that are not inflated.
            if (method->isInflated || !method->definitionData) return nullptr;
            // With a parameterStart of 20, position 1 looks for parameter 21. Positions count from
            // zero.
            int32_t index = static_cast<const KovraMethodDefinition*>(method->definitionData)->parameterStart + position;
            for (int32_t i = 0; i < g.parameterDefaults.count; ++i)
                if (g.parameterDefaults.records[i].parameterIndex == index) return &g.parameterDefaults.records[i];
            return nullptr;
        }

        // The reverse of TypeDefinitionAt, by pointer subtraction. It works only for a pointer
        // into the mapped type table; null is not turned into -1.
        int32_t TypeDefinitionIndexOf(const KovraTypeDefinition* definition) { return int32_t(definition - g.types.records); }
        int32_t GenericParameterIndexOf(const KovraGenericParameterRecord* parameter)
        {
            return int32_t(parameter - g.genericParameters.records);
        }
    }
}
