#include "Platform/System/PlatformFileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
PlatformFileReadResult FileReadFailure(int error)
{
    PlatformFileReadResult result;
    result.missing = error == ENOENT;
    result.reason = std::strerror(error);
    return result;
}

PlatformFileReadResult FileReadRefusal(const std::string& reason)
{
    PlatformFileReadResult result;
    result.reason = reason;
    return result;
}
}

std::string PalvoDescribeByteLimit(size_t limit)
{
    if (limit >= (size_t(1) << 20) && limit % (size_t(1) << 20) == 0)
        return std::to_string(limit >> 20) + " MiB";
    if (limit >= 1024 && limit % 1024 == 0)
        return std::to_string(limit >> 10) + " KiB";
    return std::to_string(limit) + " bytes";
}

PlatformFileReadResult PalvoReadRegularFile(const std::string& path, size_t limit, std::string& text)
{
    text.clear();
    // Non-blocking, so that opening a FIFO with no writer returns at once; the type is checked
    // on the open descriptor, so a path swapped meanwhile changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return FileReadFailure(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0)
    {
        const int error = errno;
        ::close(fd);
        return FileReadFailure(error);
    }
    if (S_ISDIR(st.st_mode))
    {
        ::close(fd);
        return FileReadFailure(EISDIR);
    }
    if (!S_ISREG(st.st_mode))
    {
        ::close(fd);
        return FileReadRefusal("not a regular file");
    }
    const std::string tooLarge = "larger than the limit of " + PalvoDescribeByteLimit(limit);
    if (static_cast<unsigned long long>(st.st_size) > limit)
    {
        ::close(fd);
        return FileReadRefusal(tooLarge);
    }
    // The file may grow while it is read: one byte past the limit is enough to tell.
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    for (;;)
    {
        if (done == text.size())
        {
            if (text.size() > limit)
                break;
            text.resize(text.size() + 4096 < limit + 1 ? text.size() + 4096 : limit + 1);
        }
        const ssize_t n = ::read(fd, &text[done], text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            const int error = errno;
            ::close(fd);
            text.clear();
            return FileReadFailure(error);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done > limit)
    {
        text.clear();
        return FileReadRefusal(tooLarge);
    }
    text.resize(done);
    PlatformFileReadResult result;
    result.ok = true;
    return result;
}
