/*
 * Turns errno values into Windows codes through switch tables, one for files and one for sockets.
 * TranslatePathError refines the file table by checking the parent directory, and
 * DescribeFileError turns some of the resulting codes into text. No state is kept.
 */
#include "libkovra/os/ErrorCodes.h"

#include <cerrno>
#include <sys/stat.h>

#include "libkovra/utils/PathUtils.h"

namespace kovra::os
{
// Several errno values share one code, so the original cannot be recovered from the result. Zero
// maps to success, which lets File::SetLength pass its saved error without a separate test.
uint32_t TranslateFileError(int e)
{
    switch (e)
    {
        case 0: return kErrorSuccess;
        case EPERM:
        case EACCES:
        case EROFS: return kErrorAccessDenied;
        case ENOENT:
        case ENOTDIR: return kErrorFileNotFound;
        case EINTR:
        case EINPROGRESS: return kErrorIoPending;
        case EIO:
        case EBADF: return kErrorInvalidHandle;
        case ENOEXEC: return kErrorBadFormat;
        case EBUSY: return kErrorLockViolation;
        case EEXIST: return kErrorFileExists;
        case EISDIR: return kErrorCannotMake;
        case EINVAL:
        case ESPIPE: return kErrorSeek;
        case ENFILE:
        case EMFILE: return kErrorTooManyOpenFiles;
        case ENOSPC: return kErrorHandleDiskFull;
        case EPIPE: return kErrorWriteFault;
        case EAGAIN: return kErrorSharingViolation;
        case ENAMETOOLONG: return kErrorFileNameTooLong;
        case ENOTEMPTY: return kErrorDirectoryNotEmpty;
        case ENOSYS: return kErrorNotSupported;
        default: return kErrorGeneralFailure;
    }
}

uint32_t TranslatePathError(int e, const std::string& path)
{
    // If "/a/b/c.txt" is missing, the result is 3 when "/a/b" cannot be read by stat and 2 when it
    // can. An empty parent skips the check. The error arrives by value, so this stat call may
    // change errno freely.
    if (e == ENOENT)
    {
        struct stat status;
        std::string parent = utils::PathParent(path);
        if (!parent.empty() && stat(parent.c_str(), &status) != 0)
            return kErrorPathNotFound;
    }
    return TranslateFileError(e);
}

const char* DescribeFileError(uint32_t code)
{
    switch (code)
    {
        case kErrorFileNotFound:
        case kErrorPathNotFound: return "No such file or directory";
        case kErrorAccessDenied: return "Permission denied";
        case kErrorTooManyOpenFiles: return "Too many open files";
        // The text speaks of input and output because EIO is translated to this code as well as
        // EBADF.
        case kErrorInvalidHandle: return "Input/output error";
        case kErrorCannotMake: return "Is a directory";
        case kErrorFileNameTooLong: return "File name too long";
        case kErrorBadFileType: return "Not a regular file";
        default: return nullptr;
    }
}

// Uses the Winsock numbering, so its results must not be mixed with file codes: EAGAIN gives 10035
// here but kErrorSharingViolation in TranslateFileError. Unlisted errors give 10107.
uint32_t TranslateSocketError(int e)
{
    switch (e)
    {
        case 0: return 0;
        case EPERM:
        case EACCES: return 10013;
        case ENOENT:
        case ECONNREFUSED: return 10061;
        case EINTR: return 10004;
        case ENXIO: return 11001;
        case EBADF:
        case ENOTTY:
        case ENOTSOCK: return 10038;
        case ENOMEM:
        case ENOBUFS: return 10055;
        case EFAULT: return 10014;
        case ENODEV:
        case ECONNABORTED:
        case ENOSR: return 10050;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EPIPE: return 10058;
        case EAGAIN: return 10035;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETUNREACH: return 10051;
        case ECONNRESET: return 10054;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ETIMEDOUT: return 10060;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        case EOPNOTSUPP: return 10045;
        default: return 10107;
    }
}
}
