#pragma once

#include <string>

#include "Runtime/Serialize/SerializedFile.h"

// A fixture file of Tests/Serialize/fixtures, opened through the file system; null when it was
// refused (`result` holds the answer).
inline std::string FixturePath(const char* name)
{
    // Appended piece by piece: GCC 12 warns falsely on the "+" chain for some folder lengths.
    std::string path = PALVO_SOURCE_DIR;
    path += "/Tests/Serialize/fixtures/";
    path += name;
    return path;
}

struct OpenedFixture
{
    SerializedFile* file = nullptr;
    int result = 0;
    std::string failure;
    OpenedFixture(const char* name, uint32_t options = 0)
    {
        file = new SerializedFile();
        result = file->Open(FixturePath(name), ResourceImageSlots(), 7168, 0, options);
        failure = file->GetOpenFailure();
        if (result != kSerializedFileOpened)
        {
            file->Release();
            file = nullptr;
        }
    }
    ~OpenedFixture()
    {
        if (file != nullptr)
            file->Release();
    }
    OpenedFixture(const OpenedFixture&) = delete;
    OpenedFixture& operator=(const OpenedFixture&) = delete;
};
