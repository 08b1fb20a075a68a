/*
 * Checks the file, directory, socket and random-number calls against real files in temporary
 * folders and a connected socket pair. Most calls report through an answer and an error
 * out-parameter, so error is often set to -1 beforehand to show that the call wrote it. Transfers
 * take an array with an offset and a count, and files and sockets are held to the same range
 * rules. Handles travel as integers, which lets the tests pass closed or invented ones.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Tests/Kovra/ClassLibrary/ClassLibraryTestSupport.h"
#include "libkovra/os/File.h"
#include "libkovra/os/Socket.h"

using namespace classlib_tests;
using kovra::vm::g_CoreClasses;
namespace files = mscorlib::System::IO::FileCalls;
namespace sockets = mscorlib::System::Net::Sockets::SocketCalls;
namespace randomness = mscorlib::System::Security::Cryptography::RandomSource;

namespace
{
    using FileCalls = RuntimeTest;

    KovraArray* Bytes(int32_t count) { return kovra::vm::Array::New(g_CoreClasses.byteClass, count); }

    TEST_F(FileCalls, Separators)
    {
        EXPECT_EQ(files::GetDirectorySeparator(), u'/');
        EXPECT_EQ(files::GetAlternateSeparator(), u'/');
        EXPECT_EQ(files::GetVolumeSeparator(), u'/');
        EXPECT_EQ(files::GetPathListSeparator(), u':');
        EXPECT_EQ(files::GetOutputConsoleHandle(), reinterpret_cast<intptr_t>(kovra::os::File::GetStdOutput()));
    }

    TEST_F(FileCalls, ReadWriteAndRanges)
    {
        const std::string dir = kovra_vm_tests::TempDir("classlib-files");
        const std::string path = dir + "/data.bin";
        int32_t error = -1;
        intptr_t handle = files::OpenFile(Text(path.c_str()), 2, 3, 0, 0, &error);
        ASSERT_EQ(error, 0);
        KovraArray* out = ArrayOf<uint8_t>(g_CoreClasses.byteClass, {1, 2, 3, 4, 5});
        // Skips the first element, so the file then holds 2, 3, 4, 5.
        EXPECT_EQ(files::WriteFromArray(handle, out, 1, 4, &error), 4);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(files::GetFileLength(handle, &error), 4);
        EXPECT_EQ(files::SeekFile(handle, 0, 0, &error), 0);
        EXPECT_EQ(files::GetHandleKind(handle, &error), 1);

        struct Range
        {
            int32_t length, offset, count;
            int32_t answer, error;
        };
        // Offset plus count may not exceed the length: 11 + 4 = 15 just fits, 10 + 10 = 20 does
        // not. A range past the end transfers nothing and reports error 0, while a negative offset
        // or count reports 87. In 32 bits 0x7FFFFFFF + 2 would turn negative and look as if it
        // were in range.
        const Range ranges[] = {
            {15, 10, 10, 0, 0},          // past the end of the array: nothing read
            {15, -1, 2, 0, 87},          // a negative offset reads nothing
            {15, 0, -1, 0, 87},          // a negative count reads nothing
            {15, 0x7FFFFFFF, 2, 0, 0},   // the sum must not wrap
            {15, 11, 4, 4, 0},
        };
        for (const Range& r : ranges)
        {
            KovraArray* in = Bytes(r.length);
            // Rewinds so that each case reads from the first byte, wherever an earlier one left
            // the position.
            files::SeekFile(handle, 0, 0, &error);
            error = -1;
            EXPECT_EQ(files::ReadIntoArray(handle, in, r.offset, r.count, &error), r.answer) << r.offset << " " << r.count;
            EXPECT_EQ(error, r.error) << r.offset << " " << r.count;
            // The file's first byte, 2, must land at the offset, index 11.
            if (r.answer) { EXPECT_EQ(ElementsOf<uint8_t>(in)[11], 2); }
            error = -1;
            // Writing follows the same range rules. The valid case writes four bytes behind the
            // four just read, so the file grows to eight before SetFileLength cuts it to two.
            EXPECT_EQ(files::WriteFromArray(handle, in, r.offset, r.count, &error), r.answer == 0 ? 0 : r.count) << r.offset << " " << r.count;
        }
        EXPECT_EQ(files::SetFileLength(handle, 2, &error), 1);
        EXPECT_EQ(files::GetFileLength(handle, &error), 2);
        EXPECT_EQ(files::CloseFile(handle, &error), 1);

        // A closed or made-up handle answers error 6 and is never dereferenced.
        int made = 0;
        // The address of an int is readable memory, so a mere test for null would not catch it.
        for (intptr_t bad : {handle, reinterpret_cast<intptr_t>(&made), intptr_t(0), intptr_t(-1)})
        {
            KovraArray* in = Bytes(4);
            error = -1;
            EXPECT_EQ(files::ReadIntoArray(bad, in, 0, 4, &error), 0);
            EXPECT_EQ(error, 6);
            error = -1;
            EXPECT_EQ(files::WriteFromArray(bad, in, 0, 4, &error), 0);
            EXPECT_EQ(error, 6);
            error = -1;
            EXPECT_EQ(files::CloseFile(bad, &error), 0);
            EXPECT_EQ(error, 6);
            error = -1;
            files::GetFileLength(bad, &error);
            EXPECT_EQ(error, 6);
        }
    }

    TEST_F(FileCalls, PathsAndDirectories)
    {
        const std::string dir = kovra_vm_tests::TempDir("classlib-paths");
        // Each temporary stream closes at the end of its statement, so the one byte is written
        // before the status is read. B.txt and b.txt need a file system that tells case apart.
        for (const char* name : {"b.txt", "a.txt", "c.dat", "B.txt"}) std::ofstream(dir + "/" + name) << "x";
        int32_t error = -1;
        KovraArray* names = files::ListMatchingEntries(Text(dir.c_str()), Text("*.txt"), 0, 0, &error);
        // Entries come back with the folder in front and sorted by character code: 'B' (0x42)
        // precedes 'a' (0x61).
        EXPECT_EQ(StringsOf(names), (std::vector<std::string>{dir + "/B.txt", dir + "/a.txt", dir + "/b.txt"}));
        System_IO_FileStatus status{};
        ASSERT_EQ(files::GetPathStatus(Text((dir + "/a.txt").c_str()), &status, &error), 1);
        EXPECT_EQ(status.Length, 1);
        // Bit 0x10 marks a directory: clear for the file, set for the folder.
        EXPECT_EQ(status.Attributes & 0x10, 0);
        EXPECT_EQ(files::GetPathAttributes(Text(dir.c_str()), &error) & 0x10, 0x10);
        EXPECT_EQ(files::MakeDirectory(Text((dir + "/sub").c_str()), &error), 1);
        EXPECT_TRUE(std::filesystem::is_directory(dir + "/sub"));
        EXPECT_EQ(files::DeleteFile(Text((dir + "/c.dat").c_str()), &error), 1);
        EXPECT_FALSE(std::filesystem::exists(dir + "/c.dat"));
        EXPECT_EQ(Utf8(files::GetWorkingDirectory(&error)), std::filesystem::current_path().string());

        // A zero unit would cut the path short and name another file; null is no path.
        const std::u16string cut = kovra::utils::ConvertUtf8ToUtf16(dir + "/a.txt") + std::u16string(1, u'\0') + u"x";
        error = -1;
        // The file still existing afterwards shows that the path was refused and not cut to a.txt.
        EXPECT_EQ(files::DeleteFile(Text16(cut), &error), 0);
        EXPECT_EQ(error, 87);
        EXPECT_TRUE(std::filesystem::exists(dir + "/a.txt"));
        error = -1;
        // A refused path gives the os layer's kInvalidHandle together with error 87.
        EXPECT_EQ(files::OpenFile(Text16(cut), 3, 1, 3, 0, &error), reinterpret_cast<intptr_t>(kovra::os::File::kInvalidHandle));
        EXPECT_EQ(error, 87);
        error = -1;
        EXPECT_EQ(files::OpenFile(nullptr, 3, 1, 3, 0, &error), reinterpret_cast<intptr_t>(kovra::os::File::kInvalidHandle));
        EXPECT_EQ(error, 87);
    }

    TEST_F(FileCalls, SocketTransfersOverALoopbackPair)
    {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        // Both ends go into the handle table, because the calls take table handles and not
        // descriptors.
        const uint32_t a = kovra::os::SocketHandleTable::Insert(new kovra::os::Socket(fds[0], AF_UNIX, SOCK_STREAM, 0));
        const uint32_t b = kovra::os::SocketHandleTable::Insert(new kovra::os::Socket(fds[1], AF_UNIX, SOCK_STREAM, 0));
        int32_t error = -1;
        KovraArray* out = ArrayOf<uint8_t>(g_CoreClasses.byteClass, {9, 8, 7, 6});
        // Elements 1 to 3, which are 8, 7, 6, go out and arrive from index 2 on; the two bytes
        // before them stay zero.
        EXPECT_EQ(sockets::SendFromArray(a, out, 1, 3, 0, &error), 3);
        EXPECT_EQ(error, 0);
        KovraArray* in = Bytes(5);
        EXPECT_EQ(sockets::ReceiveIntoArray(b, in, 2, 3, 0, &error), 3);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(ElementsOf<uint8_t>(in), (std::vector<uint8_t>{0, 0, 8, 7, 6}));

        struct Bad
        {
            int32_t offset, count, error;
        };
        // Each range is wrong for both arrays: 3 + 3 = 6 exceeds the four elements of out and the
        // five of in. As with files, running past the end gives error 0 and a negative number
        // gives 87.
        for (const Bad& bad : {Bad{3, 3, 0}, Bad{-1, 1, 87}, Bad{0, -1, 87}, Bad{0x7FFFFFFF, 2, 0}})
        {
            error = -1;
            EXPECT_EQ(sockets::SendFromArray(a, out, bad.offset, bad.count, 0, &error), 0);
            EXPECT_EQ(error, bad.error);
            error = -1;
            EXPECT_EQ(sockets::ReceiveIntoArray(b, in, bad.offset, bad.count, 0, &error), 0);
            EXPECT_EQ(error, bad.error);
        }
        // Numbers that stand for no open socket must give error 6, as unknown file handles do.
        for (intptr_t never : {intptr_t(0), intptr_t(987654)})
        {
            error = -1;
            EXPECT_EQ(sockets::ReceiveIntoArray(never, in, 0, 1, 0, &error), 0);
            EXPECT_EQ(error, 6);
            error = -1;
            EXPECT_EQ(sockets::SendFromArray(never, out, 0, 1, 0, &error), 0);
            EXPECT_EQ(error, 6);
        }
        kovra::os::SocketHandleTable::Release(a);
        kovra::os::SocketHandleTable::Release(b);
    }

    TEST_F(FileCalls, RandomBytes)
    {
        EXPECT_EQ(randomness::OpenSource(), 1);
        const intptr_t plain = randomness::CreateProvider(nullptr);
        const intptr_t seeded = randomness::CreateProvider(ArrayOf<uint8_t>(g_CoreClasses.byteClass, {1, 2, 3}));
        EXPECT_EQ(seeded, plain);  // the same kind of provider: a seed changes nothing
        KovraArray* first = Bytes(64);
        KovraArray* second = Bytes(64);
        EXPECT_EQ(randomness::FillBytes(plain, first), plain);
        EXPECT_EQ(randomness::FillBytes(seeded, second), seeded);
        // Buffers left unwritten, or filled alike for the same provider, would be equal; 64 random
        // bytes match by chance once in 2^512.
        EXPECT_NE(ElementsOf<uint8_t>(first), ElementsOf<uint8_t>(second));
        // plain and seeded are the same value, so it is released once.
        randomness::ReleaseProvider(plain);
    }
}
