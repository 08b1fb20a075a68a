/*
 * Checks directory lookup, start-up, the state of the first domain and thread, and shutdown, then
 * starts a separate program on damaged metadata files. Directories, arguments and pool limits are
 * stored in static runtime state, so a test stores the values it depends on before it reads a
 * result. The damaged-file cases run as a child command because a refused file ends the process
 * with exit code 1, which would otherwise end the test program. There a patch edits the file's
 * bytes, PatchedDataDir supplies the directory, and the command's exit code and output are
 * compared.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

#include "Tests/Common/WaitFor.h"
#include "libkovra/os/Environment.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/MetadataMemory.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/ThreadPool.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    TEST(Directories, Resolution)
    {
        // A stored directory wins over the executable path. Without one, the last path component
        // is replaced by Data, so "/x/y/app" gives "/x/y/Data".
        EXPECT_EQ(Runtime::DataDirectoryFor("/stored", "/x/y/app"), "/stored");
        EXPECT_EQ(Runtime::DataDirectoryFor("", "/x/y/app"), "/x/y/Data");
        // The directory part of "/app" is "/" itself, and "/Data" is still appended to it, hence
        // the two slashes.
        EXPECT_EQ(Runtime::DataDirectoryFor("", "/app"), "//Data");
        Runtime::StoreDataDirectory("/a/b");
        // An empty config directory means that it is derived as "etc" under the data directory.
        // Storing "" also clears a value that an earlier test may have left.
        Runtime::StoreConfigDirectory("");
        EXPECT_EQ(Runtime::ConfigDirectory(), "/a/b/etc");
        EXPECT_EQ(Runtime::MetadataDirectory(), "/a/b/Metadata");
        Runtime::StoreConfigDirectory("/conf");
        EXPECT_EQ(Runtime::ConfigDirectory(), "/conf");
    }

    TEST(Directories, FirstArgumentWithoutAnExecutablePath)
    {
        char program[] = "bin/tool";
        char* argv[] = {program, nullptr};
        // With neither a stored directory nor an executable path, the directory part of the first
        // argument is used as it is: "bin/tool" gives "bin", with no "/Data" added.
        Runtime::StoreArguments(argv, 1);
        EXPECT_EQ(Runtime::DataDirectoryFor("", ""), "bin");
        // The buffer now reads "Xin/tool", so deriving the directory from it again would give
        // "Xin".
        program[0] = 'X';  // computed once
        EXPECT_EQ(Runtime::DataDirectoryFor("", ""), "bin");
    }

    TEST(Directories, NoArgumentsGiveEmpty)
    {
        // When this runs after the previous test in the same process, it also shows that storing
        // arguments replaces the "bin" computed there.
        Runtime::StoreArguments(nullptr, 0);
        EXPECT_EQ(Runtime::DataDirectoryFor("", ""), "");
    }

    TEST(Domain, FriendlyName)
    {
        // The name is the text after the last slash, or the whole text if there is none. A
        // trailing slash leaves nothing after it and gives an empty name.
        EXPECT_EQ(Domain::FriendlyNameOf("a/b/c"), "c");
        EXPECT_EQ(Domain::FriendlyNameOf("abc"), "abc");
        EXPECT_EQ(Domain::FriendlyNameOf("abc/"), "");
    }

    TEST(ThreadPoolLimits, FromTheProcessorCount)
    {
        // Both pools get the same limits from one call: for 2 processors, a minimum of 2 and a
        // maximum of 40.
        ThreadPool::ConfigureLimits(2);
        for (const ThreadPool::Limits* pool : {&ThreadPool::WorkerLimits(), &ThreadPool::IOLimits()})
        {
            EXPECT_EQ(pool->minimum, 2);
            EXPECT_EQ(pool->maximum, 40);
        }
        EXPECT_STREQ(ThreadPool::WorkerLimits().name, "Worker Pool");
        EXPECT_STREQ(ThreadPool::IOLimits().name, "Async I/O Pool");
    }

    TEST(StartUp, BuildsTheDomainAndTheMainThread)
    {
        // The variable holds "no" beforehand, so reading "yes" further down proves that start-up
        // overwrites an existing value and does not merely fill in an absent one.
        setenv("MONO_REFLECTION_SERIALIZER", "no", 1);
        StartRuntime(KOVRA_TEST_DATA, "/apps/Player");
        EXPECT_EQ(Runtime::CoreClassesFound(), 63);
        EXPECT_STREQ(Image::GetCorlib()->name, "mscorlib.dll");
        EXPECT_EQ(kovra::os::Environment::GetEnvironmentVariable("MONO_REFLECTION_SERIALIZER"), "yes");

        KovraDomainRecord* domain = Domain::Root();
        EXPECT_EQ(Domain::Current(), domain);
        EXPECT_EQ(Domain::Root(), domain);
        EXPECT_STREQ(domain->friendlyName, "Player");
        EXPECT_EQ(domain->domainId, 1);
        // This has to be an ASSERT, because the next lines read through the pointer and a null
        // would crash the whole test program.
        ASSERT_NE(domain->domain, nullptr);
        EXPECT_EQ(domain->domain->klass, g_CoreClasses.appDomainClass);
        EXPECT_EQ(domain->setup->klass, g_CoreClasses.appDomainSetupClass);
        // The AppDomain object points back at its record from its own first field.
        KovraDomainRecord* linked;
        // The 24 is the byte offset of that field within the managed object, so a change to the
        // object's layout must be followed here. Copying the bytes avoids reading the object
        // through an unrelated pointer type.
        std::memcpy(&linked, reinterpret_cast<uint8_t*>(domain->domain) + 24, sizeof linked);
        EXPECT_EQ(linked, domain);
        ASSERT_NE(domain->defaultContext, nullptr);
        // Two neighbouring 32-bit fields, at byte offsets 16 and 20 of the context object, are
        // read in one copy and must hold 1 and 0.
        int32_t ids[2];
        std::memcpy(ids, reinterpret_cast<uint8_t*>(domain->defaultContext) + 16, sizeof ids);
        EXPECT_EQ(ids[0], 1);
        EXPECT_EQ(ids[1], 0);
        EXPECT_EQ(Domain::ThreadContext(), domain->defaultContext);

        KovraObject* thread = Thread::Current();
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->klass, g_CoreClasses.threadClass);
        // Attaching a thread that is already attached returns its existing object. The count of 2
        // on the next line would show a second entry if the call had added one.
        EXPECT_EQ(Thread::Attach(domain), thread);
        EXPECT_EQ(Thread::ListedCount(), 2);  // this thread and the finalizer thread

        // The directories are replaced after start-up, so the path below must be built from the
        // values stored now and not from those StartRuntime was given.
        Runtime::StoreConfigDirectory("");
        Runtime::StoreDataDirectory("/a/b");
        EXPECT_EQ(Utf8(Runtime::MachineConfigPath()), "/a/b/etc/mono/2.0/machine.config");
    }

    // Linux lists each thread of the process as a directory under /proc/self/task, with the
    // thread's name in its comm file. The kernel keeps at most 15 characters of a name, which "GC
    // Finalizer" fits, so a longer name could not be compared whole.
    bool FinalizerThreadRuns()
    {
        bool found = false;
        DIR* dir = opendir("/proc/self/task");
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.') continue;
            // A thread may end between the listing and this open. The stream then fails, name
            // stays empty and the entry simply does not match.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            found |= name == "GC Finalizer";
        }
        closedir(dir);
        return found;
    }

    TEST(Shutdown, JoinsTheFinalizerThreadAndFreesThePools)
    {
        StartRuntime();
        EXPECT_TRUE(FinalizerThreadRuns());
        // Asks for the one-dimensional string array class, so that shutdown is tested with an
        // array class requested after start-up.
        Class::GetArrayClass(g_CoreClasses.stringClass, 1);
        Runtime::Terminate();
        // A joined thread can stay listed by the kernel for a moment after it ended.
        EXPECT_TRUE(palvo_test::WaitFor("the finalizer thread to leave the kernel's list", [] { return !FinalizerThreadRuns(); }));
        EXPECT_FALSE(MetadataMemory::PoolsExist());
        EXPECT_EQ(Thread::Current(), nullptr);
        EXPECT_EQ(Thread::ListedCount(), 0);
        // The core class pointer is null again, so code that runs after Terminate needs a new
        // StartRuntime before it can use it.
        EXPECT_EQ(g_CoreClasses.stringClass, nullptr);
    }

    // ---- a damaged or foreign metadata file stops start-up with one line ----------------------

    // A metadata file of another managed set, written by the generator from its test fixtures.
    std::vector<uint8_t> ForeignFile()
    {
        std::string dir = TempDir("vm-foreign-set");
        RunResult r = kovragen_tests::Generate(dir, {kovragen_tests::Fixture("Golden.cs")});
        // An EXPECT, not an ASSERT: the ASSERT macros return without a value and so do not compile
        // in a function that returns one.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return ReadBytes(dir + "/global-metadata.dat");
    }

    struct BadFile
    {
        // Serves as both the test name suffix and part of the directory name, so it must be unique
        // and made of letters, digits or underscores, as GoogleTest requires.
        const char* name;
        Patch patch;  // null: no file at all
        // Text that must occur somewhere in the first line of output. It may be just a part of the
        // message.
        const char* fault;
    };

    // The patches find tables through the offsets in the header h, so they don't depend on where a
    // table happens to lie. TableBeyondEnd writes a size of file length minus table offset plus
    // 108: with 1000 bytes and a table at 400 that is 708, so the table would end at 1108, 108
    // bytes past the end. IdentifierOutOfRange writes the identifier table's own size, the first
    // index that is no longer valid.
    const BadFile kBadFiles[] = {
        {"NoFile", nullptr, "cannot be opened (No such file or directory)"},
        {"Empty", [](auto& b, auto&) { b.clear(); }, "file is shorter than the 192-byte header"},
        {"CutAt100", [](auto& b, auto&) { b.resize(100); }, "file is shorter than the 192-byte header"},
        {"CutAtHalf", [](auto& b, auto&) { b.resize(b.size() / 2); }, "lies outside the file"},
        {"TableBeyondEnd", [](auto& b, auto& h) { PutInt(b, 160 + 4, int32_t(b.size()) - h.typeDefinitions.offset + 108); },
         "table typeDefinitions lies outside the file"},
        {"IdentifierOutOfRange", [](auto& b, auto& h) { PutInt(b, size_t(h.typeDefinitions.offset), h.identifiers.size); },
         "type 0: name"},
        {"ForeignSet", [](auto& b, auto&) { b = ForeignFile(); }, "type sizes for 17 type definitions"},
        // Custom-attribute indices are bounded at open, not at first use: a type's (at +8 of its
        // record), a method's (+16), a field's (+8).
        {"TypeAttributesOutOfRange", [](auto& b, auto& h) { PutInt(b, size_t(h.typeDefinitions.offset) + 8, 99999); },
         "type 0: custom attributes 99999 outside"},
        {"MethodAttributesOutOfRange", [](auto& b, auto& h) { PutInt(b, size_t(h.methods.offset) + 16, -5); },
         "method 0: custom attributes -5 outside"},
        {"FieldAttributesOutOfRange", [](auto& b, auto& h) { PutInt(b, size_t(h.fields.offset) + 8, 1 << 20); },
         "field 0: custom attributes 1048576 outside"},
        // -1 means none, as 0 does; the next value down is refused.
        {"TypeAttributesMinusTwo", [](auto& b, auto& h) { PutInt(b, size_t(h.typeDefinitions.offset) + 8, -2); },
         "type 0: custom attributes -2 outside"},
        {"NoCoreLibrary",
         [](auto& b, auto& h) {
             // The core image renamed: "mscorlib.dll" becomes "mscorlib.dlx".
             int32_t name = GetInt(b, size_t(h.images.offset));
             // Index 11 is the last letter of the 12-character name. Changing it in place keeps
             // the length, so no other offset in the file moves. This relies on the first image
             // record being the core library's.
             b[size_t(h.identifiers.offset + name) + 11] = 'x';
         },
         "no assembly mscorlib.dll"},
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
    // BadFile. Without it a failing case would be printed as raw bytes.
    void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

    class BadMetadata : public testing::TestWithParam<BadFile>
    {
    };

    TEST_P(BadMetadata, StopsStartUpWithOneLine)
    {
        const BadFile& c = GetParam();
        // The last argument is false only for the row without a patch, which must leave the
        // directory without a metadata file.
        std::string dir = PatchedDataDir(std::string("bad-") + c.name, c.patch, c.patch != nullptr);
        RunResult r = RunCommand(std::string(KOVRA_E2E_START) + " --data " + dir);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        std::string first = "kovra: " + dir + "/Metadata/global-metadata.dat: ";
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test. Anything printed before the message fails it.
        ASSERT_EQ(r.output.rfind(first, 0), 0u) << r.output;
        size_t end = r.output.find('\n');
        EXPECT_NE(r.output.substr(0, end).find(c.fault), std::string::npos) << r.output;
        // The whole rest of the output is compared, not searched, so a second message or a missing
        // final newline fails the case.
        EXPECT_EQ(r.output.substr(end + 1), "   KOVRA intialization failed\n");
    }

    // The row's name replaces the default numeric suffix, so a single case can be picked by name,
    // such as one ending in "/CutAt100".
    INSTANTIATE_TEST_SUITE_P(Cases, BadMetadata, testing::ValuesIn(kBadFiles),
                             [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

    // A custom-attribute index of -1 is "none", like 0: such a file opens and the runtime starts,
    // whether the index is a type's, a method's, a field's or all of them at once.
    TEST(GoodMetadata, CustomAttributeIndexMinusOneMeansNone)
    {
        struct Case
        {
            const char* name;
            Patch patch;
        };
        const Case cases[] = {
            {"type", [](auto& b, auto& h) { PutInt(b, size_t(h.typeDefinitions.offset) + 8, -1); }},
            {"method", [](auto& b, auto& h) { PutInt(b, size_t(h.methods.offset) + 16, -1); }},
            {"field", [](auto& b, auto& h) { PutInt(b, size_t(h.fields.offset) + 8, -1); }},
            {"all",
             [](auto& b, auto& h) {
                 // These are the same three record positions that kBadFiles fills with values that
                 // are refused, here all set in one file.
                 PutInt(b, size_t(h.typeDefinitions.offset) + 8, -1);
                 PutInt(b, size_t(h.methods.offset) + 16, -1);
                 PutInt(b, size_t(h.fields.offset) + 8, -1);
             }},
        };
        for (const Case& c : cases)
        {
            std::string dir = PatchedDataDir(std::string("attributes-none-") + c.name, c.patch);
            RunResult r = RunCommand(std::string(KOVRA_E2E_START) + " --data " + dir);
            // EXPECT lets the remaining cases run after a failure. As they share one test, c.name
            // in the message is what tells them apart.
            EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.output;
            EXPECT_EQ(r.output.rfind("kovra: started, ", 0), 0u) << c.name << ": " << r.output;
            // An exit code of 0 is not enough: the shutdown line must appear too, which shows that
            // the program got through its whole run.
            EXPECT_NE(r.output.find("kovra: shut down\n"), std::string::npos) << c.name << ": " << r.output;
            std::filesystem::remove_all(dir);
        }
    }
}
