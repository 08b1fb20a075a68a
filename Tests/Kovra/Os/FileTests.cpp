/*
 * Tests file and folder access against a real file system, with a new temporary folder for each
 * test. Calls report through a return value and an error number, and the tests pin both, since
 * callers tell failures apart by the number. Most tests open a FileHandle, use it and close it;
 * closing matters because an open handle's sharing claim affects later opens of the same path.
 * Attributes, stat records and listings are read by path, without a handle.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "libkovra/os/ErrorCodes.h"
#include "libkovra/os/File.h"

using namespace kovra::os;

namespace
{
class Files : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = getenv("PALVO_TEST_TMP");
        std::string root = base != nullptr ? base : "/tmp";
        // The result is ignored because the folder usually exists already; a real failure shows up
        // in mkdtemp.
        mkdir(root.c_str(), 0777);
        std::string pattern = root + "/kovra-files-XXXXXX";
        // mkdtemp replaces the six X characters in place, so the string must be writable and is
        // copied to m_Dir only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override
    {
        // Write permission is restored first, because rm cannot empty a folder that its owner may
        // not write to.
        std::string command = "chmod -R u+w '" + m_Dir + "' && rm -rf '" + m_Dir + "'";
        (void)system(command.c_str());
    }
    std::string PathOf(const std::string& name) const { return m_Dir + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text, mode_t mode = 0644) const
    {
        int fd = open(PathOf(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        close(fd);
        // The mode given to open is reduced by the umask, so chmod sets the exact bits that the
        // permission and attribute tests expect.
        chmod(PathOf(name).c_str(), mode);
    }
    bool Exists(const std::string& name) const { return access(PathOf(name).c_str(), F_OK) == 0; }
    std::string m_Dir;
};
}

TEST_F(Files, ReadWriteSeekAndLength)
{
    // Starting from 99 shows that a successful call writes 0 and does not merely leave the
    // variable alone.
    uint32_t error = 99;
    // The numbers after the path are open mode, access, sharing and options. As used in these
    // tests, mode 1 creates and fails if the file exists, and mode 3 needs an existing file.
    // Access 1 reads, 2 writes and 3 does both; sharing uses the same bits for what others may do.
    FileHandle* h = File::Open(PathOf("data"), 1, 3, 0, 0, &error);
    ASSERT_NE(h, File::kInvalidHandle);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(File::GetFileType(h, &error), 1);
    EXPECT_EQ(File::Write(h, "hello world", 11, &error), 11);
    EXPECT_EQ(File::GetLength(h, &error), 11);
    EXPECT_EQ(File::Seek(h, 6, 0, &error), 6);
    char buffer[16] = {};
    // From offset 6 only 5 of the 11 bytes remain, so a 16-byte request returns 5. The zeroed
    // buffer supplies the terminator for the string comparison.
    EXPECT_EQ(File::Read(h, buffer, sizeof(buffer), &error), 5);
    EXPECT_STREQ(buffer, "world");
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: 11 - 5 = 6,
    // then 6 + 1 = 7.
    EXPECT_EQ(File::Seek(h, -5, 2, &error), 6);
    EXPECT_EQ(File::Seek(h, 1, 1, &error), 7);

    // Set-length keeps the current position.
    EXPECT_TRUE(File::SetLength(h, 3, &error));
    EXPECT_EQ(File::GetLength(h, &error), 3);
    // Moving by 0 from the current position is a way to query it; 7 is now past the end of the
    // 3-byte file.
    EXPECT_EQ(File::Seek(h, 0, 1, &error), 7);

    // A target before the start and an unknown origin both return -1, with different error
    // numbers.
    EXPECT_EQ(File::Seek(h, -100, 0, &error), -1);
    EXPECT_EQ(error, 25u);
    EXPECT_EQ(File::Seek(h, 0, 3, &error), -1);
    EXPECT_EQ(error, 87u);
    EXPECT_TRUE(File::Close(h, &error));
}

TEST_F(Files, AccessIsCheckedBeforeTheCall)
{
    WriteFile("f", "abc");
    uint32_t error = 0;
    FileHandle* reader = File::Open(PathOf("f"), 3, 1, 3, 0, &error);
    ASSERT_NE(reader, File::kInvalidHandle);
    EXPECT_EQ(File::Write(reader, "x", 1, &error), 0);
    EXPECT_EQ(error, 5u);
    // Both handles can be open together because each shares reading and writing.
    FileHandle* writer = File::Open(PathOf("f"), 3, 2, 3, 0, &error);
    ASSERT_NE(writer, File::kInvalidHandle);
    char c;
    EXPECT_EQ(File::Read(writer, &c, 1, &error), 0);
    EXPECT_EQ(error, 5u);
    File::Close(reader, &error);
    File::Close(writer, &error);
}

TEST_F(Files, ConsoleHandlesAreNotDiskFiles)
{
    uint32_t error = 0;
    FileHandle* out = File::GetStdOutput();
    EXPECT_EQ(out, File::GetStdOutput());
    EXPECT_EQ(File::GetFileType(out, &error), 2);
    // On a console handle Seek and GetLength return 0, which is also a valid result, so the error
    // number is what tells the caller that the call failed.
    EXPECT_EQ(File::Seek(out, 0, 0, &error), 0);
    EXPECT_EQ(error, 6u);
    EXPECT_EQ(File::GetLength(File::GetStdError(), &error), 0);
    EXPECT_EQ(error, 6u);
    EXPECT_FALSE(File::SetLength(File::GetStdInput(), 0, &error));
    EXPECT_EQ(error, 6u);
    // Closing a console handle leaves the process's standard stream open.
    EXPECT_TRUE(File::Close(out, &error));
    // The same handle object is handed out after Close, and it still refers to descriptor 1.
    EXPECT_EQ(File::GetStdOutput(), out);
    EXPECT_EQ(File::GetDescriptor(out), 1);
}

TEST_F(Files, SharingRules)
{
    WriteFile("shared", "x");
    const std::string path = PathOf("shared");
    uint32_t error = 0;
    // An open must pass two checks: the newcomer's access must lie within what the first handle
    // shares, and the first handle's access within what the newcomer shares. In {1, 3, 1, 2} the
    // first check passes, but the newcomer shares only writing while a reader is there, so it is
    // refused.
    struct Case
    {
        int firstAccess, firstShare, secondAccess, secondShare;
        bool allowed;
    };
    const Case cases[] = {
        {1, 1, 2, 3, false}, // open for reading, others may only read: a writer is refused
        {1, 1, 1, 3, true},
        {1, 1, 3, 3, false},
        {1, 0, 1, 3, false}, // no sharing at all
        {2, 2, 2, 3, true},
        {2, 2, 1, 3, false},
        {1, 3, 2, 3, true},
        {1, 3, 1, 2, false}, // the newcomer refuses readers, but one is there
        {2, 3, 1, 1, false}, // the newcomer refuses writers, but one is there
        {3, 3, 3, 3, true},
    };
    for (const Case& c : cases)
    {
        FileHandle* first = File::Open(path, 3, c.firstAccess, c.firstShare, 0, &error);
        ASSERT_NE(first, File::kInvalidHandle);
        FileHandle* second = File::Open(path, 3, c.secondAccess, c.secondShare, 0, &error);
        if (c.allowed)
        {
            // The four digits printed on failure identify the row of the table.
            EXPECT_NE(second, File::kInvalidHandle) << c.firstAccess << c.firstShare << c.secondAccess << c.secondShare;
            File::Close(second, &error);
        }
        else
        {
            EXPECT_EQ(second, File::kInvalidHandle) << c.firstAccess << c.firstShare << c.secondAccess << c.secondShare;
            EXPECT_EQ(error, 32u);
        }
        // Closing drops the first handle's claim; left open, the no-sharing row would make the
        // next row's open fail.
        File::Close(first, &error);
    }
}

TEST_F(Files, OpenErrors)
{
    WriteFile("exists", "x");
    uint32_t error = 0;
    EXPECT_EQ(File::Open(PathOf("missing"), 3, 1, 3, 0, &error), File::kInvalidHandle);
    EXPECT_EQ(error, 2u);
    // A missing parent folder gives 3, while a missing last name gives 2.
    EXPECT_EQ(File::Open(PathOf("nodir/missing"), 3, 1, 3, 0, &error), File::kInvalidHandle);
    EXPECT_EQ(error, 3u);
    EXPECT_EQ(File::Open(PathOf("exists"), 1, 2, 3, 0, &error), File::kInvalidHandle);
    EXPECT_EQ(error, 80u);
    // Here the parent exists but is a plain file, and this counts as a missing name (2), not as a
    // missing folder.
    EXPECT_EQ(File::Open(PathOf("exists/below"), 3, 1, 3, 0, &error), File::kInvalidHandle);
    EXPECT_EQ(error, 2u);
}

// Data files (the metadata file and the like) are opened regular only: a FIFO without a writer
// is refused at once instead of blocking, and so is a device; the handle of a regular file reads
// blocking as before.
TEST_F(Files, RegularFileOnlyRefusesFIFOsAndDevices)
{
    // Nothing opens the write end, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    uint32_t error = 0;
    EXPECT_EQ(File::Open(PathOf("fifo"), 3, 1, 1, kOptionRegularFileOnly, &error), File::kInvalidHandle);
    EXPECT_EQ(error, uint32_t(kErrorBadFileType));
    EXPECT_STREQ(DescribeFileError(error), "Not a regular file");
    EXPECT_EQ(File::Open("/dev/zero", 3, 1, 1, kOptionRegularFileOnly, &error), File::kInvalidHandle);
    EXPECT_EQ(error, uint32_t(kErrorBadFileType));
    WriteFile("plain", "abc");
    FileHandle* h = File::Open(PathOf("plain"), 3, 1, 1, kOptionRegularFileOnly, &error);
    ASSERT_NE(h, File::kInvalidHandle);
    // The descriptor handed out must not carry O_NONBLOCK, whatever was used while opening.
    EXPECT_EQ(fcntl(File::GetDescriptor(h), F_GETFL) & O_NONBLOCK, 0);
    char bytes[3] = {};
    EXPECT_EQ(File::Read(h, bytes, 3, &error), 3);
    File::Close(h, &error);
}

TEST_F(Files, DirectoryOpensReadOnly)
{
    uint32_t error = 0;
    // Write access is asked for on purpose: the system refuses to open a folder for writing, so
    // the open has to end up read-only to succeed.
    FileHandle* h = File::Open(m_Dir, 3, 2, 3, 0, &error);
    ASSERT_NE(h, File::kInvalidHandle);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(fcntl(File::GetDescriptor(h), F_GETFL) & O_ACCMODE, O_RDONLY);
    File::Close(h, &error);
}

TEST_F(Files, CreatedFilePermissionsAndDeleteOnClose)
{
    uint32_t error = 0;
    FileHandle* h = File::Open(PathOf("private"), 2, 3, 3, kOptionOwnerOnly | kOptionDeleteOnClose, &error);
    ASSERT_NE(h, File::kInvalidHandle);
    struct stat status;
    // While the handle is open the file is still visible by name; it disappears at Close. The mask
    // with 0777 drops the file type bits from the mode.
    ASSERT_EQ(stat(PathOf("private").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    File::Close(h, &error);
    EXPECT_FALSE(Exists("private"));
}

TEST_F(Files, DeleteRefusesReadOnlyFiles)
{
    WriteFile("locked", "x", 0444);
    WriteFile("open", "x");
    uint32_t error = 0;
    // POSIX lets a file be unlinked when its folder is writable, whatever the file's own mode, so
    // this refusal has to come from a check of the file itself.
    EXPECT_FALSE(File::DeleteFile(PathOf("locked"), &error));
    EXPECT_EQ(error, 5u);
    EXPECT_TRUE(Exists("locked"));
    EXPECT_TRUE(File::DeleteFile(PathOf("open"), &error));
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(Exists("open"));
    EXPECT_FALSE(File::DeleteFile(PathOf("open"), &error));
    EXPECT_EQ(error, 2u);
    EXPECT_FALSE(File::DeleteFile(PathOf("gone/open"), &error));
    EXPECT_EQ(error, 3u);
}

TEST_F(Files, Attributes)
{
    WriteFile("plain", "x");
    WriteFile(".hidden", "x");
    WriteFile("readonly", "x", 0444);
    WriteFile(".readonly", "x", 0444);
    mkdir(PathOf("dir").c_str(), 0755);
    mkdir(PathOf(".dir").c_str(), 0755);
    mkdir(PathOf("rodir").c_str(), 0555);
    ASSERT_EQ(symlink(PathOf("plain").c_str(), PathOf("link").c_str()), 0);
    // A link may point to a name that does not exist; its attributes must still be readable.
    ASSERT_EQ(symlink(PathOf("nowhere").c_str(), PathOf("dangling").c_str()), 0);
    struct Case
    {
        const char* name;
        // Bits are combined: 0x1 for read-only, 0x2 for a leading dot, 0x10 for a folder and 0x400
        // for a link. 0x80 stands for a plain file with none of the first three, so ".readonly" is
        // 0x2 | 0x1 = 0x3 and "link" is 0x400 | 0x80 = 0x480.
        uint32_t attributes;
    };
    const Case cases[] = {
        {"plain", 0x80}, {".hidden", 0x2}, {"readonly", 0x1}, {".readonly", 0x3}, {"dir", 0x10},
        {".dir", 0x12},  {"rodir", 0x11},  {"link", 0x480},   {"dangling", 0x480},
    };
    for (const Case& c : cases)
    {
        uint32_t error = 99;
        EXPECT_EQ(File::GetFileAttributes(PathOf(c.name), &error), c.attributes) << c.name;
        EXPECT_EQ(error, 0u) << c.name;
    }
    uint32_t error = 0;
    // All bits set marks failure, so a caller must compare with it before testing single bits.
    EXPECT_EQ(File::GetFileAttributes(PathOf("missing"), &error), 0xFFFFFFFFu);
    EXPECT_EQ(error, 2u);
}

TEST_F(Files, StatRecordTimes)
{
    WriteFile("timed", "12345");
    // utimes takes the access time first and the write time second. The 999999 microseconds would
    // show up in the result if fractions were kept.
    timeval times[2] = {{1000000100, 0}, {1000000000, 999999}};
    ASSERT_EQ(utimes(PathOf("timed").c_str(), times), 0);
    FileStat stat;
    uint32_t error = 99;
    ASSERT_TRUE(File::GetFileStat(PathOf("timed"), &stat, &error));
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(stat.name, "timed");
    EXPECT_EQ(stat.attributes, 0x80u);
    EXPECT_EQ(stat.length, 5);
    // 100-ns units since 1601; sub-second parts dropped; creation is the earlier of write and change.
    EXPECT_EQ(stat.lastWriteTime, 126444736000000000LL);
    EXPECT_EQ(stat.lastAccessTime, 126444737000000000LL);
    EXPECT_EQ(stat.creationTime, 126444736000000000LL);

    mkdir(PathOf("d").c_str(), 0755);
    ASSERT_TRUE(File::GetFileStat(PathOf("d"), &stat, &error));
    // A folder reports length 0, whatever size the file system gives for it.
    EXPECT_EQ(stat.length, 0);
    EXPECT_FALSE(File::GetFileStat(PathOf("none"), &stat, &error));
    EXPECT_EQ(error, 2u);
}

TEST_F(Files, DirectoryListing)
{
    for (const char* name : {"a", "a.txt", "a.cs", "b.txt", "ab"})
        WriteFile(name, "x");
    mkdir(PathOf("sub").c_str(), 0755);
    struct Case
    {
        std::string pattern;
        // An entry is kept when its attributes, masked with mask, equal attributes. 0x10 with mask
        // 0x10 gives folders, 0 with mask 0x10 gives everything else, and mask 0 keeps both.
        uint32_t attributes, mask;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a.*", 0, 0, {"a", "a.cs", "a.txt"}},
        {"*.txt", 0, 0, {"a.txt", "b.txt"}},
        {"*", 0, 0, {"a", "a.cs", "a.txt", "ab", "b.txt", "sub"}},
        {"**", 0, 0, {"a", "a.cs", "a.txt", "ab", "b.txt", "sub"}},
        {"a?", 0, 0, {"ab"}},
        {"*", 0x10, 0x10, {"sub"}},
        {"*", 0, 0x10, {"a", "a.cs", "a.txt", "ab", "b.txt"}},
        {"", 0, 0, {}},
        {"zzz*", 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        uint32_t error = 99;
        std::vector<std::string> expected;
        for (const std::string& name : c.names)
            expected.push_back(PathOf(name));
        // Results are full paths, and the comparison also checks their order, by name. "a.*"
        // matches "a", which has no extension, but not "ab"; "a?" needs exactly one more
        // character.
        EXPECT_EQ(Directory::GetFileSystemEntries(PathOf(c.pattern), c.attributes, c.mask, &error), expected) << c.pattern;
        // Finding no match is not an error; a missing parent folder, checked below, is.
        EXPECT_EQ(error, 0u);
    }
    uint32_t error = 0;
    EXPECT_TRUE(Directory::GetFileSystemEntries(PathOf("nodir/deeper/*"), 0, 0, &error).empty());
    EXPECT_EQ(error, 3u);
}

TEST_F(Files, CreateDirectoryAndCurrent)
{
    uint32_t error = 99;
    EXPECT_TRUE(Directory::Create(PathOf("made"), &error));
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(File::GetFileAttributes(PathOf("made"), &error) & 0x10u, 0x10u);
    EXPECT_FALSE(Directory::Create(PathOf("made"), &error));
    EXPECT_EQ(error, 80u);
    // This changes the working folder of the whole process, and TearDown then deletes it, so later
    // tests must use absolute paths.
    ASSERT_EQ(chdir(PathOf("made").c_str()), 0);
    char real[1025];
    // The current folder is reported with symbolic links resolved, and the temporary root may
    // itself be reached through a link, so the expected path is resolved too.
    ASSERT_NE(realpath(PathOf("made").c_str(), real), nullptr);
    EXPECT_EQ(Directory::GetCurrent(&error), real);
}

TEST_F(Files, MemoryMap)
{
    WriteFile("mapped", "hello mapped world");
    uint32_t error = 0;
    FileHandle* h = File::Open(PathOf("mapped"), 3, 1, 3, 0, &error);
    ASSERT_NE(h, File::kInvalidHandle);
    // Length 0 maps the whole file, and 0 is passed to Unmap as well.
    const char* whole = static_cast<const char*>(MemoryMappedFile::Map(h, 0, 0));
    ASSERT_NE(whole, nullptr);
    // The length is given because nothing in the file's 18 bytes ends the string.
    EXPECT_EQ(std::string(whole, 18), "hello mapped world");
    MemoryMappedFile::Unmap(const_cast<char*>(whole), 0);
    EXPECT_EQ(MemoryMappedFile::Map(h, 4, 3), nullptr); // offset not page aligned
    File::Close(h, &error);
}
