#pragma once
// Windows system and socket error codes, translated from POSIX error numbers.
#include <cstdint>
#include <string>

namespace kovra::os
{
enum ErrorCode : uint32_t
{
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorBadFormat = 11,
    kErrorSeek = 25,
    kErrorWriteFault = 29,
    kErrorGeneralFailure = 31,
    kErrorSharingViolation = 32,
    kErrorLockViolation = 33,
    kErrorHandleDiskFull = 39,
    kErrorNotSupported = 50,
    kErrorFileExists = 80,
    kErrorCannotMake = 82,
    kErrorInvalidParameter = 87,
    kErrorDirectoryNotEmpty = 145,
    kErrorFileNameTooLong = 206,
    kErrorBadFileType = 222,
    kErrorIoPending = 997,
};

uint32_t TranslateFileError(int posixError);
// As TranslateFileError, but a missing path whose parent directory is missing too gives 3.
uint32_t TranslatePathError(int posixError, const std::string& path);
uint32_t TranslateSocketError(int posixError);
// A file error code in words, for messages a person reads; null for codes without them.
const char* DescribeFileError(uint32_t code);
}
