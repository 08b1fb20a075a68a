#pragma once

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "Runtime/VirtualFileSystem/FileSystem.h"

// A fresh folder for the running test under the build's test folder, removed afterwards. Without
// one (a program whose tests have no PALVO_TEST_TMP) it goes under /tmp, named by the process as
// well: other build trees on the machine may run the same test at the same time.
class TestFolder
{
public:
    TestFolder()
    {
        const char* base = std::getenv("PALVO_TEST_TMP");
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = std::string(base != nullptr ? base : "/tmp") + "/" + info->test_suite_name() + "." + info->name();
        if (base == nullptr)
            m_Path += "-" + std::to_string(::getpid());
        // The GL suites run each test once per context, possibly at the same time.
        if (const char* context = std::getenv("PALVO_TEST_GL_CONTEXT"))
        {
            m_Path += ".";
            m_Path += context;
        }
        DeleteFileOrDirectory(m_Path);
        CreateDirectoryRecursive(m_Path);
    }
    ~TestFolder() { DeleteFileOrDirectory(m_Path); }

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

inline void WriteText(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path)) << path;
}

inline std::string ReadText(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return text;
}
