#pragma once
// The runtime started on the test set's data folder, or on a patched copy of it; what a managed
// exception was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Tests/KovraGen/TestSupport.h"
#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Runtime.h"

namespace kovra_vm_tests
{
    using kovragen_tests::ReadBytes;
    using kovragen_tests::RunCommand;
    using kovragen_tests::RunResult;
    using kovragen_tests::TempDir;

    inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Appended piece by piece: GCC 12 warns falsely on the "+" chain for some folder lengths.
    inline std::string TestSetMetadata()
    {
        std::string path = KOVRA_TEST_DATA;
        path += "/Metadata/global-metadata.dat";
        return path;
    }

    inline KovraMetadataFileHeader HeaderOf(const std::vector<uint8_t>& bytes)
    {
        KovraMetadataFileHeader h{};
        std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }

    inline void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    inline int32_t GetInt(const std::vector<uint8_t>& bytes, size_t at)
    {
        int32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    using Patch = std::function<void(std::vector<uint8_t>&, const KovraMetadataFileHeader&)>;

    // A data folder whose metadata file is the test set's with the patch applied (null: no file).
    inline std::string PatchedDataDir(const std::string& name, const Patch& patch, bool writeFile = true)
    {
        std::string dir = TempDir("vm-" + name);
        std::filesystem::create_directories(dir + "/Metadata");
        if (writeFile)
        {
            std::vector<uint8_t> bytes = ReadBytes(TestSetMetadata());
            if (patch) patch(bytes, HeaderOf(bytes));
            WriteBytes(dir + "/Metadata/global-metadata.dat", bytes);
        }
        return dir;
    }

    inline void StartRuntime(const std::string& dataDir = KOVRA_TEST_DATA)
    {
        kovra::vm::Runtime::StoreDataDirectory(dataDir.c_str());
        ASSERT_TRUE(kovra::vm::Runtime::Init(kovra::vm::Runtime::kRootDomainName));
    }

    class VmTest : public testing::Test
    {
    protected:
        void SetUp() override { StartRuntime(); }
    };

    // Starts the runtime only when no start is in place yet: one start per test process.
    class StartedOnce : public testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!kovra::vm::g_CoreClasses.corlib) StartRuntime();
        }
    };

    struct Raised
    {
        std::string type;  // Namespace.Name, empty when nothing was raised
        std::string message;
    };

    inline std::string Utf8(const KovraString* s) { return s ? kovra::utils::ConvertUtf16ToUtf8(s->chars) : std::string(); }

    template <typename F>
    Raised RaisedBy(F&& f)
    {
        try
        {
            f();
        }
        catch (const KovraExceptionWrapper& w)
        {
            KovraObject* e = w.exception();
            return {std::string(e->klass->namespaze) + "." + e->klass->name, Utf8(kovra::vm::Exception::GetMessage(e))};
        }
        return {};
    }
}
