// The class library's file-system entry points over the OS layer; failures are error numbers.
#include <algorithm>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/os/ErrorCodes.h"
#include "libkovra/os/File.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

namespace kovra::icalls::mscorlib::System::IO::FileCalls
{
    namespace
    {
        os::FileHandle* Handle(intptr_t h) { return reinterpret_cast<os::FileHandle*>(h); }

        // A null path or one holding a zero unit would name another file once cut: refused.
        bool PathOf(System_String* path, std::string& out, int32_t* error)
        {
            if (!path)
            {
                *error = os::kErrorInvalidParameter;
                return false;
            }
            for (int32_t i = 0; i < path->length; ++i)
                if (CharsOf(path)[i] == 0)
                {
                    *error = os::kErrorInvalidParameter;
                    return false;
                }
            out = utils::ConvertUtf16ToUtf8(CharsOf(path));
            return true;
        }

        System_String* Managed(const std::string& text)
        {
            return reinterpret_cast<System_String*>(vm::String::NewFromUtf8(text.data(), uint32_t(text.size())));
        }

        // Offset and count must be non-negative and lie inside the array.
        bool InRange(KovraArray* array, int32_t offset, int32_t count, int32_t* error)
        {
            if (!array || offset < 0 || count < 0)
            {
                *error = os::kErrorInvalidParameter;
                return false;
            }
            return int64_t(offset) + count <= int64_t(array->length);
        }
    }

    char16_t GetDirectorySeparator() { return u'/'; }
    char16_t GetAlternateSeparator() { return u'/'; }
    char16_t GetVolumeSeparator() { return u'/'; }
    char16_t GetPathListSeparator() { return u':'; }
    intptr_t GetInputConsoleHandle() { return reinterpret_cast<intptr_t>(os::File::GetStdInput()); }
    intptr_t GetOutputConsoleHandle() { return reinterpret_cast<intptr_t>(os::File::GetStdOutput()); }
    intptr_t GetErrorConsoleHandle() { return reinterpret_cast<intptr_t>(os::File::GetStdError()); }

    intptr_t OpenFile(System_String* path, int32_t mode, int32_t access, int32_t share, int32_t options, int32_t* error)
    {
        std::string utf8;
        if (!PathOf(path, utf8, error)) return reinterpret_cast<intptr_t>(os::File::kInvalidHandle);
        return reinterpret_cast<intptr_t>(os::File::Open(utf8, mode, access, share, uint32_t(options), reinterpret_cast<uint32_t*>(error)));
    }

    int32_t CloseFile(intptr_t handle, int32_t* error) { return os::File::Close(Handle(handle), reinterpret_cast<uint32_t*>(error)); }

    int32_t ReadIntoArray(intptr_t handle, KovraArray* dest, int32_t offset, int32_t count, int32_t* error)
    {
        *error = 0;
        if (!InRange(dest, offset, count, error)) return 0;
        return os::File::Read(Handle(handle), dest->elements + offset, count, reinterpret_cast<uint32_t*>(error));
    }

    int32_t WriteFromArray(intptr_t handle, KovraArray* src, int32_t offset, int32_t count, int32_t* error)
    {
        *error = 0;
        if (!InRange(src, offset, count, error)) return 0;
        return os::File::Write(Handle(handle), src->elements + offset, count, reinterpret_cast<uint32_t*>(error));
    }

    int64_t SeekFile(intptr_t handle, int64_t offset, int32_t origin, int32_t* error)
    {
        return os::File::Seek(Handle(handle), offset, origin, reinterpret_cast<uint32_t*>(error));
    }

    int64_t GetFileLength(intptr_t handle, int32_t* error) { return os::File::GetLength(Handle(handle), reinterpret_cast<uint32_t*>(error)); }

    int32_t SetFileLength(intptr_t handle, int64_t length, int32_t* error)
    {
        return os::File::SetLength(Handle(handle), length, reinterpret_cast<uint32_t*>(error));
    }

    // The error is left as the caller had it.
    int32_t GetHandleKind(intptr_t handle, int32_t*) { return os::File::GetFileType(Handle(handle), nullptr); }

    int32_t GetPathAttributes(System_String* path, int32_t* error)
    {
        std::string utf8;
        if (!PathOf(path, utf8, error)) return int32_t(os::kAttributeInvalid);
        return int32_t(os::File::GetFileAttributes(utf8, reinterpret_cast<uint32_t*>(error)));
    }

    int32_t GetPathStatus(System_String* path, System_IO_FileStatus* status, int32_t* error)
    {
        std::string utf8;
        if (!PathOf(path, utf8, error)) return 0;
        os::FileStat stat;
        if (!os::File::GetFileStat(utf8, &stat, reinterpret_cast<uint32_t*>(error))) return 0;
        status->Name = Managed(stat.name);
        status->Attributes = int32_t(stat.attributes);
        status->Length = stat.length;
        status->CreationTime = stat.creationTime;
        status->LastAccessTime = stat.lastAccessTime;
        status->LastWriteTime = stat.lastWriteTime;
        return 1;
    }

    int32_t DeleteFile(System_String* path, int32_t* error)
    {
        std::string utf8;
        if (!PathOf(path, utf8, error)) return 0;
        return os::File::DeleteFile(utf8, reinterpret_cast<uint32_t*>(error));
    }

    int32_t MakeDirectory(System_String* path, int32_t* error)
    {
        std::string utf8;
        if (!PathOf(path, utf8, error)) return 0;
        return os::Directory::Create(utf8, reinterpret_cast<uint32_t*>(error));
    }

    System_String* GetWorkingDirectory(int32_t* error) { return Managed(os::Directory::GetCurrent(reinterpret_cast<uint32_t*>(error))); }

    // Names in byte order, whatever order the directory lists them in.
    KovraArray* ListMatchingEntries(System_String* path, System_String* pattern, int32_t attributes, int32_t mask, int32_t* error)
    {
        std::string directory, wildcard;
        if (!PathOf(path, directory, error) || !PathOf(pattern, wildcard, error)) return vm::Array::New(vm::g_CoreClasses.stringClass, 0);
        std::string joined = directory;
        if (!joined.empty() && joined.back() != '/') joined += '/';
        joined += wildcard;
        std::vector<std::string> names = os::Directory::GetFileSystemEntries(joined, uint32_t(attributes), uint32_t(mask), reinterpret_cast<uint32_t*>(error));
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        KovraArray* result = vm::Array::New(vm::g_CoreClasses.stringClass, int32_t(names.size()));
        for (size_t i = 0; i < names.size(); ++i) reinterpret_cast<System_String**>(result->elements)[i] = Managed(names[i]);
        return result;
    }
}
